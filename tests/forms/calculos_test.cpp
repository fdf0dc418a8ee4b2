// Formula terms, defaults, storing a value by cell type, display text, colour and
// the scale look-up.
#include <gtest/gtest.h>

#include "forms/calculos.h"
#include "impreso_prueba.h"
#include "shell/errores.h"

namespace tesmira::pruebas {
namespace {

using namespace forms;

// Builds one page with numeric boxes 1 to 4, text box 5 and numeric box 6. A row gives page, slot,
// box number and type; slots start at 0 and boxes at 1.
ImpresoAbierto cuatroImportes(double a, double b, double c, double d) {
    ImpresoAbierto im = impresoDe(1, {{1, 0, 1, "N"}, {1, 1, 2, "N"}, {1, 2, 3, "N"}, {1, 3, 4, "N"},
                                      {1, 4, 5, "A"}, {1, 5, 6, "N"}});
    // The values are written straight into the cells, skipping the rounding of AsignarValorCampo,
    // so 10.12671 reaches the formula whole.
    celda(im, 1, 1).ValorNume = a;
    celda(im, 1, 2).ValorNume = b;
    celda(im, 1, 3).ValorNume = c;
    celda(im, 1, 4).ValorNume = d;
    return im;
}

// A term is an operator, two digits of page and three of box, so "+01002" adds box 2 of page 1. A
// leading N turns a negative result into 0: 5 - 8 gives 0 with it and -3 without. The % operator
// takes a percentage of the running total: 10 x 3 = 30, and 50% of that is 15. The target type
// sets the rounding: D keeps 10.12671, while N and X give 10.13, with halves going away from zero.
TEST(CalcularFormular, TermsLeftToRightWithRoundingByCellType) {
    struct Caso {
        const char* cuerpo;
        const char* tipo;
        double a, b, c;
        double esperado;
    } casos[] = {
        {"N+01001-01002", "N", 5, 8, 0, 0},
        {"+01001-01002", "N", 5, 8, 0, -3},
        {"+01001%01002", "N", 200, 21, 0, 42},
        // No precedence: (2 + 3) x 4.
        {"+01001+01002*01003", "N", 2, 3, 4, 20},
        {"+01001*01002%01003", "N", 10, 3, 50, 15},
        // An unknown operator changes nothing; the terms after it still apply.
        {"+01001/01002+01003", "N", 5, 8, 1, 6},
        {"+01001", "D", 10.12671, 0, 0, 10.12671},
        {"+01001", "N", 10.12671, 0, 0, 10.13},
        {"+01001", "X", 10.12671, 0, 0, 10.13},
        {"+01001", "N", 2.345, 0, 0, 2.35},
        {"+01001", "N", -2.345, 0, 0, -2.35},
        // Box 99 is not defined on the page: it reads 0, not the page's slot 0.
        {"+01001+01099", "N", 5, 0, 0, 5},
        {"", "N", 5, 0, 0, 0},
    };
    for (const Caso& k : casos) {
        ImpresoAbierto im = cuatroImportes(k.a, k.b, k.c, 0);
        EXPECT_DOUBLE_EQ(CalcularFormular(im, QString::fromUtf8(k.cuerpo), QString::fromUtf8(k.tipo)), k.esperado)
            << k.cuerpo << " in " << k.tipo;
    }
}

// The bodies name a page the form lacks, a letter inside the box number, a term one digit short,
// and box 201. That last one is an error, unlike the undefined box 99, which reads as 0.
TEST(CalcularFormular, MalformedTermsAndMissingPagesAreReportedAndGiveZero) {
    ImpresoAbierto im = cuatroImportes(1, 2, 3, 4);
    QStringList informes;
    // The observer notes the text and rejects the error window at once, so the test does not wait
    // for a user.
    shell::ponerObservadorPresentarError([&](shell::PresentarError& v) {
        informes << v.Mensaje();
        v.reject();
    });
    for (const char* cuerpo : {"+02001", "+01A01", "+01001+0100", "+01201"})
        EXPECT_DOUBLE_EQ(CalcularFormular(im, cuerpo, "N"), 0) << cuerpo;
    // The observer holds a reference to the local list, so it is removed before the ASSERT below
    // can leave the test.
    shell::ponerObservadorPresentarError(nullptr);
    ASSERT_EQ(informes.size(), 4);
    for (const QString& m : informes) {
        EXPECT_TRUE(m.contains("Calcular formula")) << m.toStdString();
        EXPECT_TRUE(m.contains("Calcular Formular()")) << m.toStdString();
    }
}

// The first character is the mark to print; the tests after it are joined by "|" and name page,
// box and condition. X wants text other than blanks, B wants none, P a positive number, N a
// negative one and 0 a zero; D accepts 0.5 but not 0. An unknown letter such as Q fails. With
// "abc" and 3, "X01005X|01006P" gives "X"; with "abc" and 0 it gives a single space, not an empty
// string.
TEST(CalcularMarcaX, EveryTestOfTheChainMustHold) {
    struct Caso {
        const char* cuerpo;
        const char* texto5;
        double numero6;
        const char* esperado;
    } casos[] = {
        {"X01005X|01006P", "abc", 3, "X"},
        {"X01005X|01006P", "", 3, " "},
        {"X01005X|01006P", "   ", 3, " "},
        {"X01005X|01006P", "abc", 0, " "},
        {"X01005B", "", 0, "X"},
        {"X01005B", "a", 0, " "},
        {"*01006N", "", -1, "*"},
        {"X01006N", "", 1, " "},
        {"X01006000", "", 0, "X"},
        {"X010060", "", 0, "X"},
        {"X010060", "", 0.5, " "},
        {"X01006D", "", 0.5, "X"},
        {"X01006D", "", 0, " "},
        {"X01006Q", "", 1, " "},
        {"X01005X|01006P|01006D", "a", 2, "X"},
        {"X01005X|01006P|01006N", "a", 2, " "},
        // An undefined box reads an empty text and 0.
        {"X01099B|010990", "a", 1, "X"},
    };
    for (const Caso& k : casos) {
        ImpresoAbierto im = cuatroImportes(0, 0, 0, 0);
        celda(im, 1, 5).ValorAlfa = QString::fromUtf8(k.texto5);
        celda(im, 1, 6).ValorNume = k.numero6;
        EXPECT_EQ(CalcularMarcaX(im, QString::fromUtf8(k.cuerpo)), QString::fromUtf8(k.esperado)) << k.cuerpo;
    }
}

// After the base cell, N turns a negative base into 0 and S keeps its sign: -50 x 0,2 gives 0 or
// -10. A written factor multiplies directly, 1000 x 0,2 = 200, but a factor taken from a cell
// counts as a percentage: 1000 with 21 gives 210.
TEST(CalcularPorcentajeDefecto, FactorWrittenOrTakenFromACell) {
    struct Caso {
        const char* cuerpo;
        double casilla3, casilla4;
        double esperado;
    } casos[] = {
        {"%01003N0,2", -50, 0, 0},
        {"%01003S0,2", -50, 0, -10},
        {"%01003N0,2", 1000, 0, 200},
        {"%01003NC01004", 1000, 21, 210},
        {"%01003N0,5", 10.01, 0, 5.01},   // 5.005 rounds away from zero
        {"%01003S0,5", -10.01, 0, -5.01},
        {"%01003NC01004", -1000, 21, 0},
    };
    for (const Caso& k : casos) {
        ImpresoAbierto im = cuatroImportes(0, 0, k.casilla3, k.casilla4);
        EXPECT_DOUBLE_EQ(CalcularPorcentajeDefecto(im, QString::fromUtf8(k.cuerpo)).aDouble(), k.esperado)
            << k.cuerpo;
    }
    ImpresoAbierto im = cuatroImportes(0, 0, 10, 0);
    // A factor that is not a number throws, whereas CalcularFormular reports its malformed terms
    // and returns 0.
    EXPECT_THROW(CalcularPorcentajeDefecto(im, "%01003Nabc"), shell::ErrorApl);
}

TEST(ObtenerAnioDefecto, ByItsCharacter) {
    // The date's year differs from the fixed 2024, so the rows show which characters follow the
    // date. The letter s does, in either case; a digit gives 2024 with that many spaces between
    // its figures, and x gives nothing.
    const QDate hoy(2031, 5, 7);
    EXPECT_EQ(ObtenerAñoDefecto('s', hoy), "2031");
    EXPECT_EQ(ObtenerAñoDefecto('S', hoy), "2031");
    EXPECT_EQ(ObtenerAñoDefecto('0', hoy), "2024");
    EXPECT_EQ(ObtenerAñoDefecto('1', hoy), "2 0 2 4");
    EXPECT_EQ(ObtenerAñoDefecto('2', hoy), "2  0  2  4");
    EXPECT_EQ(ObtenerAñoDefecto('9', hoy), "2" + QString(9, ' ') + "0" + QString(9, ' ') + "2" + QString(9, ' ') + "4");
    EXPECT_EQ(ObtenerAñoDefecto('x', hoy), "");
}

// Blank text stores 0, but text that is no number leaves the old value alone. Dots group thousands
// and the comma marks decimals, so "1.234,56" is 1234.56. N and P round to four decimals, while X
// keeps all five of 12,34567. Type A stores the text with its trailing space, and L and Z store
// nothing.
TEST(AsignarValorCampo, StoresByTheCellsType) {
    struct Caso {
        const char* tipo;
        const char* valor;
        double numeroAntes;
        double numero;
        const char* alfa;
    } casos[] = {
        {"N", "12,5", 7, 12.5, ""},
        {"N", "", 7, 0, ""},
        {"N", "   ", 7, 0, ""},
        {"N", "abc", 7, 7, ""},  // no number: the cell keeps its value
        {"N", "1.234,56", 7, 1234.56, ""},
        {"N", "-3,5", 7, -3.5, ""},
        {"N", "12,34567", 7, 12.3457, ""},  // four decimals first
        {"P", "12,34564", 7, 12.3456, ""},
        {"X", "12,34567", 7, 12.34567, ""},
        {"n", "42", 7, 42, ""},
        {"L", "5", 7, 7, ""},
        {"A", "hola ", 7, 7, "hola "},
        {"Z", "5", 7, 7, ""},
    };
    for (const Caso& k : casos) {
        CampoImpreso c;
        c.TipoCampo = QString::fromUtf8(k.tipo);
        // Starting from 7 makes an untouched cell distinguishable from one set to 0.
        c.ValorNume = k.numeroAntes;
        AsignarValorCampo(c, QString::fromUtf8(k.valor));
        EXPECT_DOUBLE_EQ(c.ValorNume, k.numero) << k.tipo << " '" << k.valor << "'";
        EXPECT_EQ(c.ValorAlfa, QString::fromUtf8(k.alfa)) << k.tipo << " '" << k.valor << "'";
    }
}

TEST(AsignarValorCampo, TypedOverMarkGoesWithTheValue) {
    CampoImpreso conFormula;
    conFormula.TipoCampo = "N";
    // Index 0 already points to a formula; a cell without one keeps the default index, as
    // sinFormula does below.
    conFormula.IndiceCalculo = 0;
    conFormula.ValorAlfa = "F";
    AsignarValorCampo(conFormula, QStringLiteral("3"));
    EXPECT_EQ(conFormula.ValorAlfa, "F");
    // Storing 0 clears the mark of a cell with a formula, while the 3 stored before left it in
    // place. This call passes a number and the earlier one text, so both overloads are covered.
    AsignarValorCampo(conFormula, 0.0);
    EXPECT_EQ(conFormula.ValorAlfa, "");

    CampoImpreso sinFormula;
    sinFormula.TipoCampo = "N";
    sinFormula.ValorAlfa = "F";
    AsignarValorCampo(sinFormula, QStringLiteral("0"));
    EXPECT_EQ(sinFormula.ValorAlfa, "F");
}

// N and P go blank when the amount rounds to 0,00: 0.004 shows nothing, 0.005 shows "0,01". Type n
// does the same with whole numbers, so 0.4 is blank, but D always shows its zero. X has five
// decimals and L shows nothing. Type F rewrites several date spellings as day-month-year and
// returns text that is no real date, such as 31-02-2024, unchanged.
TEST(FormatearCampo, DisplayTextByType) {
    struct Caso {
        const char* tipo;
        double numero;
        const char* alfa;
        const char* esperado;
    } casos[] = {
        {"N", 0, "", ""},       {"N", 1234.5, "", "1.234,50"}, {"N", -5, "", "-5,00"},
        {"P", 0.004, "", ""},   {"P", -0.004, "", ""},         {"N", 0.005, "", "0,01"},
        {"n", 0.4, "", ""},     {"n", -3, "", "-3"},           {"D", 0, "", "0,00"},          {"D", -5, "", "-5,00"},
        {"X", 1.5, "", "1,50000"}, {"n", 0, "", ""},           {"n", 42, "", "42"},
        {"A", 0, "  x ", "x"},  {"L", 5, "z", ""},             {"F", 0, "no es fecha", "no es fecha"},
        {"F", 0, "31-02-2024", "31-02-2024"}, {"F", 0, "05/03/2024", "05-03-2024"},
        {"F", 0, "05032024", "05-03-2024"},   {"F", 0, "2024-03-05", "05-03-2024"},
    };
    for (const Caso& k : casos) {
        CampoImpreso c;
        c.TipoCampo = QString::fromUtf8(k.tipo);
        c.ValorNume = k.numero;
        c.ValorAlfa = QString::fromUtf8(k.alfa);
        EXPECT_EQ(FormatearCampo(c), QString::fromUtf8(k.esperado)) << k.tipo << " " << k.numero << " " << k.alfa;
    }
}

TEST(FormatearCampo, DateCellsSurviveEveryRoundTrip) {
    // Days up to 12 are the ones a day-month swap would turn into another date.
    for (int dia = 1; dia <= 12; ++dia) {
        for (int mes = 1; mes <= 12; ++mes) {
            // Both numbers are padded to two digits, so day 5 of month 3 gives "05-03-2024".
            const QString fecha = QStringLiteral("%1-%2-2024").arg(dia, 2, 10, QChar('0')).arg(mes, 2, 10, QChar('0'));
            CampoImpreso c;
            c.TipoCampo = "F";
            AsignarValorCampo(c, fecha);
            // Shown and stored text are compared on each turn, so a swap that undid itself on the
            // next one would still fail.
            for (int vuelta = 0; vuelta < 3; ++vuelta) {
                const QString mostrado = FormatearCampo(c);
                ASSERT_EQ(mostrado, fecha);
                AsignarValorCampo(c, mostrado);  // Enter in the edit box stores the shown text
                ASSERT_EQ(c.ValorAlfa, fecha);
            }
        }
    }
}

// The type counts as well as the sign: -5 is red in N and P but blue in D, and a negative X is
// blue too.
TEST(AsignarColorCampo, RedOnlyForNegativeAmounts) {
    struct Caso {
        const char* tipo;
        double numero;
        unsigned color;
    } casos[] = {{"P", -5, kColorRojo}, {"N", -5, kColorRojo}, {"D", -5, kColorAzul},
                 {"N", 5, kColorAzul},  {"X", -1, kColorAzul}, {"N", 0, kColorAzul}};
    for (const Caso& k : casos) {
        CampoImpreso c;
        c.TipoCampo = k.tipo;
        c.ValorNume = k.numero;
        EXPECT_EQ(AsignarColorCampo(c), k.color) << k.tipo << " " << k.numero;
    }
}

// A row holds the lower bound, the amount due up to it and the rate. One blank row is added at the
// end, which the look-up must not take for a bracket starting at 0.
std::vector<TramoEscala> escala(std::initializer_list<std::array<double, 3>> filas) {
    std::vector<TramoEscala> e;
    for (const auto& f : filas)
        e.push_back({Moneda::desdeDouble(f[0]), Moneda::desdeDouble(f[1]), Moneda::desdeDouble(f[2]), {}});
    e.push_back({});
    return e;
}

// The bracket chosen is the one with the highest lower bound not above the amount. The bound
// itself belongs to the upper bracket: 12449.99 still gets rate 19, 12450 gets 24. The 1e6 row
// shows that the blank last row is passed over.
TEST(BuscarTramoEscala, BracketThatHoldsTheAmount) {
    const auto e = escala({{0, 0, 19}, {12450, 2365.5, 24}, {20200, 4225.5, 30}});
    struct Caso {
        double importe;
        double base, cuota, tipo;
    } casos[] = {
        {0, 0, 0, 19},
        {12449.99, 0, 0, 19},
        {12450, 12450, 2365.5, 24},
        {15000, 12450, 2365.5, 24},
        {1e6, 20200, 4225.5, 30},
    };
    for (const Caso& k : casos) {
        Moneda b, c, t;
        BuscarTramoEscala(e, Moneda::desdeDouble(k.importe), b, c, t);
        EXPECT_DOUBLE_EQ(b.aDouble(), k.base) << k.importe;
        EXPECT_DOUBLE_EQ(c.aDouble(), k.cuota) << k.importe;
        EXPECT_DOUBLE_EQ(t.aDouble(), k.tipo) << k.importe;
    }
}

TEST(BuscarTramoEscala, NegativeBelowFirstEmptyAndMissingScales) {
    const auto e = escala({{0, 0, 19}, {12450, 2365.5, 24}});
    Moneda b = Moneda::desdeEntero(1), c = Moneda::desdeEntero(2), t = Moneda::desdeEntero(3);
    // A negative amount leaves the three outputs as the caller set them, so callers must give them
    // a value first.
    BuscarTramoEscala(e, Moneda::desdeEntero(-5), b, c, t);
    EXPECT_EQ(b, Moneda::desdeEntero(1));
    EXPECT_EQ(c, Moneda::desdeEntero(2));
    EXPECT_EQ(t, Moneda::desdeEntero(3));

    // An amount below the first bound, 50 against 100, does overwrite them: the outputs still held
    // 1, 2 and 3 and become 0.
    BuscarTramoEscala(escala({{100, 10, 5}}), Moneda::desdeEntero(50), b, c, t);
    EXPECT_TRUE(b.esCero() && c.esCero() && t.esCero());

    // The nines make sure that the zeros checked below are written by the call.
    b = c = t = Moneda::desdeEntero(9);
    const std::vector<TramoEscala> sinFilas(2);  // what a model without rows loads
    BuscarTramoEscala(sinFilas, Moneda::desdeEntero(500), b, c, t);
    EXPECT_TRUE(b.esCero() && c.esCero() && t.esCero());

    // A scale without even a blank row is an error, unlike one that holds only blank rows.
    EXPECT_THROW(BuscarTramoEscala({}, Moneda::desdeEntero(500), b, c, t), shell::ErrorApl);
}

// The text after "C=" is compared whole and on all pages, so "Nif" reaches box 1 of both pages but
// neither "Nif2" nor "Nif+Apellido1".
TEST(PropagarValorDato, OnlyCellsWithExactlyThatPayload) {
    ImpresoAbierto im = impresoDe(2, {{1, 0, 1, "A", "C=Nif"}, {1, 1, 2, "A", "C=Nif+Apellido1"},
                                      {1, 2, 3, "A", "F=+01004"}, {2, 0, 1, "A", "C=Nif"}, {2, 1, 7, "A", "C=Nif2"}});
    PropagarValorDato(im, "Nif", "12345678Z");
    EXPECT_EQ(celda(im, 1, 1).ValorAlfa, "12345678Z");
    EXPECT_EQ(celda(im, 2, 1).ValorAlfa, "12345678Z");
    EXPECT_EQ(celda(im, 1, 2).ValorAlfa, "");
    EXPECT_EQ(celda(im, 2, 7).ValorAlfa, "");
    // A joined name is not written even to the cell whose payload equals it.
    PropagarValorDato(im, "Nif+Apellido1", "otro");
    EXPECT_EQ(celda(im, 1, 2).ValorAlfa, "");

    // The origin is still reported for a joined payload, while a formula cell, marked "F=", has
    // none.
    EXPECT_EQ(ObtenerOrigenDato(im, celda(im, 1, 2)), "Nif+Apellido1");
    EXPECT_EQ(ObtenerOrigenDato(im, celda(im, 1, 3)), "");
}

}  // namespace
}  // namespace tesmira::pruebas
