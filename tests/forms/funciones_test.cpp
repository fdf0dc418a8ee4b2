// Numeric and text functions, data cells and the recalculation pass over returns
// built in memory.
#include <gtest/gtest.h>

#include <memory>

#include "forms/calculos.h"
#include "forms/recalculo.h"
#include "impreso_prueba.h"
#include "shell/errores.h"
#include "support/dialogos_guion.h"

namespace tesmira::pruebas {
namespace {

using namespace forms;

// The defaults describe a quarterly filer whose fourth-quarter choice is "C", so a test names only
// what it varies. The period is written twice, in Periodo and inside Seleccion, and the two must
// agree; a test that changes ctx.Periodo later leaves Seleccion as it was built here.
ContextoImpreso contexto(const QString& periodo, const QString& mensual = "No", const QString& trimestre4 = "C") {
    ContextoImpreso ctx;
    ctx.EtiquetaModelo = "T303";
    ctx.Modelo = "303";
    ctx.Periodo = periodo;
    ctx.TipoDeclarante = "E";
    ctx.Clave = "A01";
    ctx.Seleccion = "E," + periodo + ",A01      ";
    ctx.Contribuyente.poner("IVAMensual", mensual);
    ctx.Contribuyente.poner("IvaTrimestre4", trimestre4);
    return ctx;
}

// Page 1: boxes 1..9 numbers, 10 and 11 texts. Page 5 exists for function 052.
ImpresoAbierto paginas() {
    // Each row gives page, slot, box number, type and, where present, a formula. Slots start at 0
    // and boxes at 1, so box 10 of page 1 sits in slot 9, while page 5 has gaps: box 70 is in slot
    // 4. Pages 2 to 4 exist without boxes, which the missing-argument test relies on.
    return impresoDe(5, {{1, 0, 1, "N"}, {1, 1, 2, "N"}, {1, 2, 3, "N"}, {1, 3, 4, "N"}, {1, 4, 5, "N"},
                         {1, 5, 6, "N"}, {1, 6, 7, "N"}, {1, 7, 8, "N"}, {1, 8, 9, "N"}, {1, 9, 10, "A"},
                         {1, 10, 11, "A"}, {5, 0, 57, "A"}, {5, 1, 58, "N"}, {5, 2, 61, "N"}, {5, 3, 64, "N"},
                         {5, 4, 70, "N"}});
}

// Fills page 1 from box 1 upwards in list order. Boxes beyond the end of the list keep their
// earlier value, so a second call on the same return must list each box it wants reset. More than
// nine values would run on into the text boxes 10 and 11.
void valores(ImpresoAbierto& im, std::initializer_list<double> v) {
    int i = 1;
    for (double x : v) celda(im, 1, i++).ValorNume = x;
}

// A reference is two digits of page and three of box, so 01001 is box 1 of page 1. Function 001
// gives the amount carried forward and 002 the refund, both as positive figures taken from a
// negative result. A refund needs "D" and, for a quarterly filer, period 4; a monthly filer with
// "D" gets it in period 05 too. Results of 0 or more give 0 in both.
TEST(CalcularFuncionNumerica, CarryForwardAndRefundByPeriodAndFiler) {
    struct Caso {
        const char* periodo;
        const char* mensual;
        const char* trimestre4;
        double resultado;
        double compensar, devolver;
    } casos[] = {
        {"2", "No", "C", -150, 150, 0},
        {"2", "", "D", -150, 150, 0},   // a blank counts as quarterly
        {"4", "No", "D", -150, 0, 150},
        {"4", "No", "C", -150, 150, 0},
        {"05", "Sí", "C", -150, 150, 0},
        {"05", "Sí", "D", -150, 0, 150},
        {"2", "No", "C", 150, 0, 0},
        {"4", "No", "D", 0, 0, 0},
    };
    // Return and context are rebuilt for each case, because these functions may write into cells
    // and a leftover value would leak into the next row.
    for (const Caso& k : casos) {
        ImpresoAbierto im = paginas();
        valores(im, {k.resultado});
        const ContextoImpreso ctx = contexto(k.periodo, k.mensual, k.trimestre4);
        EXPECT_DOUBLE_EQ(CalcularFuncionNumerica(im, ctx, "001,01001,01002"), k.compensar) << k.periodo << k.mensual;
        EXPECT_DOUBLE_EQ(CalcularFuncionNumerica(im, ctx, "002,01001"), k.devolver) << k.periodo << k.mensual;
    }
}

// With the arguments lettered A, B, C and so on, the rows fit these sums: 006 is (A - B) * C, and
// 007 is (A - E) * B / 100 * C + D, so (1000 - 100) * 21 % * 2 + 5 = 383. 008 takes the larger
// value. 011 lowers a positive A - B by C but not below 0, and leaves a negative one alone. 013 is
// A * B / 100 * C + D. An unknown code gives 0, not an error.
TEST(CalcularFuncionNumerica, ArithmeticCodes) {
    struct Caso {
        const char* cuerpo;
        // The list owns no numbers; it refers to arrays that live as long as casos does. A Caso
        // copied out of this scope would be left pointing at nothing.
        std::initializer_list<double> casillas;
        double esperado;
    } casos[] = {
        {"006,01001,01002,01003", {100, 30, 0}, 70},        // C = 0 counts as 1
        {"006,01001,01002,01003", {100, 30, 0.5}, 35},
        {"012,01001,01002,01003", {10.005, 0, 1}, 10.01},
        {"007,01001,01002,01003,01004,01005", {1000, 21, 0, 5, 100}, 194},
        {"007,01001,01002,01003,01004,01005", {1000, 21, 2, 5, 100}, 383},
        {"007,01001,01002,01003,00004,01005", {1000, 21, 0, 5, 100}, 189},  // page 00 adds nothing
        {"008,01001,01002", {3, 8}, 8},
        {"008,01001,01002", {-3, -8}, -3},
        {"010,01001,01002", {1000, 200}, 0},
        {"010,01001,01002", {1000, 100}, 80},
        {"011,01001,01002,01003", {100, 0, 30}, 70},
        {"011,01001,01002,01003", {100, 0, 150}, 0},
        {"011,01001,01002,01003", {0, 5, 30}, -5},
        {"013,01001,01002,01003,01004", {1000, 15, 0, 7}, 157},
        {"013,01001,01002,01003,00004", {1000, 15, 0, 7}, 150},
        {"013,01001,01002,01003,01004", {1000, 15, 3, 7}, 457},
        {"077,01001", {5}, 0},
        {"abc,01001", {5}, 0},
    };
    for (const Caso& k : casos) {
        ImpresoAbierto im = paginas();
        valores(im, k.casillas);
        EXPECT_DOUBLE_EQ(CalcularFuncionNumerica(im, contexto("1"), k.cuerpo), k.esperado) << k.cuerpo;
    }
}

// The third field of 009 is a selector, not an amount: page 1 has no box 16, 17 or 18. 01016 goes
// with "C" and 01017 with "D"; another pairing gives 0. On a match the sum is -100 + 30 - 5 - 2 =
// -77, reached here in period 1, so it does not wait for the last quarter.
TEST(CalcularFuncionNumerica, SelectorOf009) {
    struct Caso {
        const char* selector;
        const char* trimestre4;
        double esperado;
    } casos[] = {{"01016", "C", -100 + 30 - 5 - 2}, {"01017", "D", -100 + 30 - 5 - 2}, {"01016", "D", 0},
                 {"01017", "C", 0}, {"01018", "C", 0}};
    for (const Caso& k : casos) {
        ImpresoAbierto im = paginas();
        valores(im, {100, 0, 30, 5, 2});
        const QString cuerpo = QStringLiteral("009,01001,%1,01003,01004,01005").arg(k.selector);
        EXPECT_DOUBLE_EQ(CalcularFuncionNumerica(im, contexto("1", "No", k.trimestre4), cuerpo), k.esperado)
            << k.selector << k.trimestre4;
    }
}

// Functions 050 and 051 complement each other: the period read from boxes 10 and 11 lets one of
// them give a figure and holds the other at 0. "4" with "T", or "1" with "2" for month 12, is the
// last period. Outside it 050 gives (1000 - 250) * 20 / 100 = 150; inside it 051 gives 1000 - 250
// - 50 = 700.
TEST(CalcularFuncionNumerica, AnnualFiguresInAndOutsideTheLastPeriod) {
    struct Caso {
        const char* p10;
        const char* p11;
        double fuera, dentro;
    } casos[] = {{"4", "T", 0, 700}, {"1", "2", 0, 700}, {"3", "T", 150, 0}, {"05", "", 150, 0}};
    for (const Caso& k : casos) {
        // Box 9 stays at 0 in these cases and is passed as E to 050, where 0 leaves the product
        // unchanged instead of wiping it out.
        ImpresoAbierto im = paginas();
        // C = 1000, D = 250, E = 50, F (rate) = 20 for 050, 1 for 051.
        valores(im, {0, 0, 1000, 250, 50, 20, 1});
        celda(im, 1, 10).ValorAlfa = k.p10;
        celda(im, 1, 11).ValorAlfa = k.p11;
        EXPECT_DOUBLE_EQ(CalcularFuncionNumerica(im, contexto("1"), "050,01010,01011,01003,01004,01009,01006"),
                         k.fuera)
            << k.p10 << k.p11;
        EXPECT_DOUBLE_EQ(CalcularFuncionNumerica(im, contexto("1"), "051,01010,01011,01003,01004,01005,01009"),
                         k.dentro)
            << k.p10 << k.p11;
    }
    ImpresoAbierto im = paginas();
    // Box 3 is passed twice here, as C and as F, so the sum is (1000 - 250) * 3 * 1000 / 100 =
    // 22500. Box 9 now holds the 3 that acts as E.
    valores(im, {0, 0, 1000, 250, 50, 0, 0, 0, 3});
    celda(im, 1, 10).ValorAlfa = "3";
    celda(im, 1, 11).ValorAlfa = "T";
    // E above 0 multiplies; u = F / 100.
    EXPECT_DOUBLE_EQ(CalcularFuncionNumerica(im, contexto("1"), "050,01010,01011,01003,01004,01009,01003"), 22500);
}

// Function 003 names its own cell first and then the cells it watches. While those are all 0 it
// opens its cell for typing, sets it to 0 and returns 0. Once one of them holds a value it closes
// the cell and returns the number already there.
TEST(CalcularFuncionNumerica, TypeableWhileOthersAreZero) {
    ImpresoAbierto im = paginas();
    valores(im, {55, 0, 0, 7});
    CampoImpreso& a = celda(im, 1, 1);
    a.Accesible = false;
    EXPECT_DOUBLE_EQ(CalcularFuncionNumerica(im, contexto("1"), "003,01001,01002,01003"), 0);
    EXPECT_TRUE(a.Accesible);
    EXPECT_DOUBLE_EQ(a.ValorNume, 0);

    // The call above set box 1 to 0, so its number has to be put back before checking that it
    // survives.
    a.ValorNume = 55;
    celda(im, 1, 3).ValorNume = 9;
    EXPECT_DOUBLE_EQ(CalcularFuncionNumerica(im, contexto("1"), "003,01001,01002,01003"), 55);
    EXPECT_FALSE(a.Accesible);
    // A formula after the bar replaces the kept number once the cell is closed: 9 + 7 = 16, not
    // 55. Box 4 takes part in the formula but is not one of the watched cells.
    EXPECT_DOUBLE_EQ(CalcularFuncionNumerica(im, contexto("1"), "003,01001,01002,01003|F=+01003+01004"), 16);
    EXPECT_FALSE(a.Accesible);
}

// Function 004 returns the lower bound of the bracket and writes four cells: the quota up to that
// bound, the remainder, the rate, and the quota on the remainder. For 15000.01 the bracket starts
// at 12450, which leaves 2550.01, and 24 % of that is 612.0024, stored as 612.00.
TEST(CalcularFuncionNumerica, ProgressiveScaleWritesFourCells) {
    ImpresoAbierto im = paginas();
    im.EscalaImpreso = {{Moneda(), Moneda(), Moneda::desdeEntero(19), {}},
                        {Moneda::desdeEntero(12450), Moneda::desdeDouble(2365.5), Moneda::desdeEntero(24), {}},
                        {}};
    const QString cuerpo = "004,01001,01002,01003,01004,01005";
    valores(im, {15000.01});
    EXPECT_DOUBLE_EQ(CalcularFuncionNumerica(im, contexto("1"), cuerpo), 12450);
    EXPECT_DOUBLE_EQ(celda(im, 1, 2).ValorNume, 2365.5);
    EXPECT_DOUBLE_EQ(celda(im, 1, 3).ValorNume, 2550.01);
    EXPECT_DOUBLE_EQ(celda(im, 1, 4).ValorNume, 24);
    EXPECT_DOUBLE_EQ(celda(im, 1, 5).ValorNume, 612);  // 612.0024

    // The 1s in boxes 2 to 5 show that the function really writes its zeros. A negative base picks
    // no bracket: it passes whole into the remainder, and the quota, rate and returned bound are
    // 0.
    valores(im, {-300, 1, 1, 1, 1});
    EXPECT_DOUBLE_EQ(CalcularFuncionNumerica(im, contexto("1"), cuerpo), 0);
    EXPECT_DOUBLE_EQ(celda(im, 1, 2).ValorNume, 0);
    EXPECT_DOUBLE_EQ(celda(im, 1, 3).ValorNume, -300);
    EXPECT_DOUBLE_EQ(celda(im, 1, 4).ValorNume, 0);
    EXPECT_DOUBLE_EQ(celda(im, 1, 5).ValorNume, 0);

    // Without scale rows the function throws instead of returning 0, so a return whose scale was
    // not loaded cannot pass for one with nothing to pay.
    im.EscalaImpreso.clear();
    EXPECT_THROW(CalcularFuncionNumerica(im, contexto("1"), cuerpo), shell::ErrorApl);
    EXPECT_THROW(CalcularFuncionNumerica(im, contexto("1"), "004,01001,01002"), shell::ErrorApl);
}

// Function 005 counts the cells before the bar whose text is more than blanks: "x" and "y" count,
// three spaces do not, hence 2. The count is both returned and stored in each cell listed after
// the bar.
TEST(CalcularFuncionNumerica, CountOfFilledTextsGoesToTheCellsAfterTheBar) {
    ImpresoAbierto im = paginas();
    celda(im, 1, 10).ValorAlfa = "x";
    celda(im, 1, 11).ValorAlfa = "   ";
    celda(im, 5, 57).ValorAlfa = "y";
    EXPECT_DOUBLE_EQ(CalcularFuncionNumerica(im, contexto("1"), "005,01010,01011,05057|01001,01002"), 2);
    EXPECT_DOUBLE_EQ(celda(im, 1, 1).ValorNume, 2);
    EXPECT_DOUBLE_EQ(celda(im, 1, 2).ValorNume, 2);
    // Cells after the bar are never counted.
    EXPECT_DOUBLE_EQ(CalcularFuncionNumerica(im, contexto("1"), "005,01010|05057"), 1);
    // The count lands in ValorNume even though box 57 of page 5 is a text cell, so the numeric
    // side is the one to read.
    EXPECT_DOUBLE_EQ(celda(im, 5, 57).ValorNume, 1);
}

// Function 052 gives 0 and clears its own cell when box 57 of page 5 is blank or box 58 holds 1
// instead of 3. Outside the last period, or when the accumulated amount is 999999, it returns the
// 40 already in its cell. In period 4 or 12 it returns 1000 + 1 + 2 + 3 = 1006 but leaves writing
// that to the caller, so the cell still reads 40.
TEST(CalcularFuncionNumerica, AnnualTotalOf303) {
    struct Caso {
        const char* clave57;
        const char* periodo;
        double acumulado;
        double clase58;
        double esperado;
        double propia;  // the function's own cell afterwards
    } casos[] = {
        {"", "4", 1000, 3, 0, 0},
        {"  ", "2", 1000, 3, 0, 0},
        {"A01", "2", 1000, 3, 40, 40},
        {"A01", "4", 999999, 3, 40, 40},
        {"A01", "4", 1000, 3, 1006, 40},
        {"A01", "12", 1000, 3, 1006, 40},
        {"A01", "4", 1000, 1, 0, 0},
    };
    for (const Caso& k : casos) {
        ImpresoAbierto im = paginas();
        valores(im, {1, 2, 3});
        celda(im, 5, 57).ValorAlfa = k.clave57;
        celda(im, 5, 58).ValorNume = k.clase58;
        celda(im, 5, 70).ValorNume = 40;
        im.ImporteAcumulado303 = Moneda::desdeDouble(k.acumulado);
        EXPECT_DOUBLE_EQ(CalcularFuncionNumerica(im, contexto(k.periodo), "052,05070,01001,01002,01003"), k.esperado)
            << k.clave57 << " " << k.periodo << " " << k.acumulado;
        EXPECT_DOUBLE_EQ(celda(im, 5, 70).ValorNume, k.propia) << k.clave57 << " " << k.periodo;
    }
    // The return lacks page 5: an error of the pass.
    ImpresoAbierto corto = impresoDe(1, {{1, 0, 1, "N"}});
    EXPECT_THROW(CalcularFuncionNumerica(corto, contexto("4"), "052,01001,01001,01001,01001"), shell::ErrorApl);
}

// Two faults throw: too few arguments for the code, and a page the return does not have, such as 9
// in a five-page return.
TEST(CalcularFuncionNumerica, MissingArgumentIsAnError) {
    ImpresoAbierto im = paginas();
    EXPECT_THROW(CalcularFuncionNumerica(im, contexto("1"), "006,01001,01002"), shell::ErrorApl);
    EXPECT_THROW(CalcularFuncionNumerica(im, contexto("1"), "008,01001,09001"), shell::ErrorApl);
    // A box its page does not define reads 0.
    valores(im, {-4});
    // Page 2 exists but has no box 1, so the comparison is between -4 and 0. Getting 0 proves that
    // the absent box took part as a value, as skipping it would have given -4.
    EXPECT_DOUBLE_EQ(CalcularFuncionNumerica(im, contexto("1"), "008,01001,02001"), 0);
}

// A filer with a blank first name, as a company has, commas inside the surname field, and a null
// town. Each oddity serves a data-cell case; the direct debit mark is "Sí" but no bank account is
// filled in, which the payment method test depends on.
ContextoImpreso conDeclarante() {
    ContextoImpreso ctx = contexto("3");
    ctx.EtiquetaModelo = "T130";
    ctx.Modelo = "130";
    FilaDatos& f = ctx.Contribuyente;
    f.poner("Nombre", "");
    f.poner("Apellido1", "ACME,S.L.,TALLER");
    f.poner("Apellido2", "X");
    f.poner("Domicilio", "CALLE MAYOR");
    f.poner("Numero", "5");
    f.poner("Nif", "B12345678");
    f.poner("Poblacion", db::Value());
    f.poner("DomiciliaPago", "Sí");
    return ctx;
}

// In a data cell "+" joins parts and "@" starts literal text, while a name without "@" is a field,
// matched without regard to case. The joined text is cut to numCar and loses trailing blanks: 14
// characters of "CALLE MAYOR   5" leave "CALLE MAYOR". Null and unknown fields read as empty.
// Conditions after bars must all hold: X wants text in the box, P a positive number.
TEST(CalcularCampoDato, NamesPeriodMarksJoinsAndConditions) {
    ImpresoAbierto im = paginas();
    celda(im, 1, 10).ValorAlfa = "si";
    ContextoImpreso ctx = conDeclarante();
    struct Caso {
        const char* cuerpo;
        int numCar;
        const char* esperado;
    } casos[] = {
        {"098", 5, "ACME S.L.,TALLER"},
        {"Domicilio+@, +Numero", 40, "CALLE MAYOR, 5"},
        {"Domicilio+@, +Numero", 10, "CALLE MAYO"},
        {"Domicilio+@   +Numero", 14, "CALLE MAYOR"},
        {"Nif", 40, "B12345678"},
        {"nif", 3, "B12"},
        {"Poblacion", 40, ""},
        {"NoExiste", 40, ""},
        {"NoExiste+@x", 40, "x"},
        {"Nif|01010X", 40, "B12345678"},
        {"Nif|01011X", 40, ""},
        {"Nif|01010X|01001P", 40, ""},
        {"45", 40, ""},  // marks only for 303, 340 and 115
    };
    for (const Caso& k : casos)
        EXPECT_EQ(CalcularCampoDato(im, ctx, k.numCar, QString::fromUtf8(k.cuerpo)), QString::fromUtf8(k.esperado))
            << k.cuerpo;

    // With a first name present, 098 switches to "surnames, name"; without one it turned only the
    // first comma of the surname into a blank. Neither form is cut to numCar, here 3.
    ctx.Contribuyente.poner("Nombre", "ANA");
    ctx.Contribuyente.poner("Apellido1", "GARCIA");
    ctx.Contribuyente.poner("Apellido2", "LOPEZ");
    EXPECT_EQ(CalcularCampoDato(im, ctx, 3, "098"), "GARCIA LOPEZ, ANA");

    // A partner's return reads the partner's record.
    ctx.TipoDeclarante = "S";
    ctx.Socio.poner("Nif", "12345678Z");
    EXPECT_EQ(CalcularCampoDato(im, ctx, 40, "Nif"), "12345678Z");
}

// Codes 65 and 66 put an X for a monthly or a quarterly filer, and a blank monthly setting counts
// as quarterly. Codes 45 and 46 are the two characters of the period: quarter 3 splits into "3"
// and "T", month 05 into "0" and "5", and a monthly "4" is padded to "0" and "4".
TEST(CalcularCampoDato, PeriodMarksOfQuarterlyAndMonthlyFilers) {
    ImpresoAbierto im = paginas();
    struct Caso {
        const char* etiqueta;
        const char* mensual;
        const char* periodo;
        const char* m65;
        const char* m66;
        const char* m45;
        const char* m46;
    } casos[] = {
        {"T303", "No", "3", "", "X", "3", "T"},   {"T303", "", "3", "", "X", "3", "T"},
        {"T340", "Sí", "05", "X", "", "0", "5"},  {"T115", "Sí", "11", "X", "", "1", "1"},
        {"T303", "Sí", "4", "X", "", "0", "4"},
    };
    for (const Caso& k : casos) {
        ContextoImpreso ctx = contexto(k.periodo, k.mensual);
        ctx.EtiquetaModelo = k.etiqueta;
        EXPECT_EQ(CalcularCampoDato(im, ctx, 1, "65"), k.m65) << k.etiqueta << k.periodo;
        EXPECT_EQ(CalcularCampoDato(im, ctx, 1, "66"), k.m66) << k.etiqueta << k.periodo;
        EXPECT_EQ(CalcularCampoDato(im, ctx, 1, "45"), k.m45) << k.etiqueta << k.periodo;
        EXPECT_EQ(CalcularCampoDato(im, ctx, 1, "46"), k.m46) << k.etiqueta << k.periodo;
    }
}

// Function 099 names the payment method: nothing for an amount of 0, cash when no account is
// filled in even if direct debit is "Sí", and after that direct debit or account charge according
// to DomiciliaPago. An unknown code gives empty text.
TEST(CalcularFuncionAlfa, TextCopyPaymentMethodAndAccount) {
    ImpresoAbierto im = paginas();
    ContextoImpreso ctx = conDeclarante();
    celda(im, 1, 10).ValorAlfa = "texto";
    EXPECT_EQ(CalcularFuncionAlfa(im, ctx, "000,01010"), "texto");
    EXPECT_EQ(CalcularFuncionAlfa(im, ctx, "123,01010"), "");

    valores(im, {0});
    EXPECT_EQ(CalcularFuncionAlfa(im, ctx, "099,01001"), "");
    valores(im, {10});
    EXPECT_EQ(CalcularFuncionAlfa(im, ctx, "099,01001"), "Efectivo");
    ctx.Contribuyente.poner("BancoIBAN", "ES91");
    ctx.Contribuyente.poner("BancoEntidad", "2100");
    ctx.Contribuyente.poner("BancoOficina", "0418");
    ctx.Contribuyente.poner("BancoDC", "45");
    ctx.Contribuyente.poner("BancoCuenta", "0200051332");
    EXPECT_EQ(CalcularFuncionAlfa(im, ctx, "099,01001"), "Domicilia pago");
    ctx.Contribuyente.poner("DomiciliaPago", "No");
    EXPECT_EQ(CalcularFuncionAlfa(im, ctx, "099,01001"), "Adeudo en cuenta");

    // Function 999 gives the account when its sign condition holds. Box 11 is still empty, so the
    // five bank fields are joined with blanks; text already in that box wins over them, as the
    // next check shows. With N the amount of 10 fails the condition and the result is empty.
    EXPECT_EQ(CalcularFuncionAlfa(im, ctx, "999,01001P,01011"), "ES91 2100 0418 45 0200051332");
    celda(im, 1, 11).ValorAlfa = "ES00 1111";
    EXPECT_EQ(CalcularFuncionAlfa(im, ctx, "999,01001P,01011"), "ES00 1111");
    EXPECT_EQ(CalcularFuncionAlfa(im, ctx, "999,01001N,01011"), "");
    EXPECT_THROW(CalcularFuncionAlfa(im, ctx, "999,01001P"), shell::ErrorApl);
}

// Records what the pass draws.
struct DibujoGrabado : DibujoCampos {
    std::vector<QString> textos;
    std::vector<unsigned> colores;
    int cajas = 0;
    // Checks that the corners come in order and enclose some area, so a box drawn inside out or
    // without width fails the test that is drawing.
    void cajaBlanca(int x1, int y1, int x2, int y2) override {
        ++cajas;
        EXPECT_LT(x1, x2);
        EXPECT_LT(y1, y2);
    }
    void color(unsigned c) override { colores.push_back(c); }
    // Stores the text as formatted at the moment of drawing, so later changes to the cell do not
    // alter the record. The position is ignored.
    void imprimirCampo(const CampoImpreso& c, int, int) override { textos.push_back(FormatearCampo(c)); }
};

// Cells are laid out so that formulas read themselves or earlier cells, which one forward pass can
// resolve. The exception is 052 on page 2, which looks ahead to box 57 of page 5; that box has no
// formula, and the return needs five pages because of it.
ImpresoAbierto paraPasada() {
    return impresoDe(5, {
                            {1, 0, 1, "N"},
                            {1, 1, 2, "N", "F=+01001+01001"},
                            {1, 2, 3, "N", "E=003,01003,01001"},
                            {1, 3, 4, "N", "D=%01002N0,5"},
                            {1, 4, 5, "A", "C=Nif|01001P"},
                            {1, 5, 6, "A", "C=Apellido1"},
                            {1, 6, 7, "A", "D=T"},
                            {1, 7, 8, "A", "D=Literal"},
                            {1, 8, 9, "N", "F=-01002"},
                            {2, 0, 1, "N", "F=+01002+01004"},
                            {2, 1, 2, "N", "E=052,02002,01001,01001,01001"},
                            {5, 0, 57, "A"},
                        });
}

// The pass takes a page and a slot to start from and runs on through later pages, each formula
// reading values already renewed. From 10, box 2 becomes 20, box 4 half of that, box 9 -20, and
// box 1 of page 2 gives 20 + 10 = 30.
TEST(RecalcularModelo, ForwardPassFromTheStartCell) {
    ImpresoAbierto im = paraPasada();
    ContextoImpreso ctx = conDeclarante();
    ctx.EtiquetaModelo = "T349";
    ctx.Periodo = "2";
    celda(im, 1, 1).ValorNume = 10;
    bool redibujar = false;
    RecalcularModelo(im, ctx, 1, 0, redibujar, nullptr, 0, 0);
    EXPECT_DOUBLE_EQ(celda(im, 1, 2).ValorNume, 20);
    EXPECT_DOUBLE_EQ(celda(im, 1, 4).ValorNume, 10);
    EXPECT_EQ(celda(im, 1, 5).ValorAlfa, "B12345678");
    EXPECT_EQ(celda(im, 1, 6).ValorAlfa, "ACME,S.L.,TALLER");
    EXPECT_EQ(celda(im, 1, 7).ValorAlfa, "2T");
    EXPECT_EQ(celda(im, 1, 8).ValorAlfa, "Literal");
    EXPECT_DOUBLE_EQ(celda(im, 1, 9).ValorNume, -20);
    EXPECT_DOUBLE_EQ(celda(im, 2, 1).ValorNume, 30);

    // Typing box 1 again recalculates from its slot: cells before a later start keep their values.
    celda(im, 1, 1).ValorNume = 1;
    // Slot 3 is box 4. Box 2 is not renewed, so boxes 4 and 9 are worked out again from the old 20
    // and do not change, although box 1 is now 1.
    RecalcularModelo(im, ctx, 1, 3, redibujar, nullptr, 0, 0);
    EXPECT_DOUBLE_EQ(celda(im, 1, 2).ValorNume, 20);  // before the start
    EXPECT_DOUBLE_EQ(celda(im, 1, 4).ValorNume, 10);
    EXPECT_DOUBLE_EQ(celda(im, 1, 9).ValorNume, -20);

    // The data cell with a condition is re-read and empties; the one without keeps what it shows.
    celda(im, 1, 1).ValorNume = 0;
    celda(im, 1, 6).ValorAlfa = "TECLEADO";
    RecalcularModelo(im, ctx, 1, 0, redibujar, nullptr, 0, 0);
    EXPECT_EQ(celda(im, 1, 5).ValorAlfa, "");
    EXPECT_EQ(celda(im, 1, 6).ValorAlfa, "TECLEADO");
    celda(im, 1, 6).ValorAlfa = "";
    RecalcularModelo(im, ctx, 1, 0, redibujar, nullptr, 0, 0);
    EXPECT_EQ(celda(im, 1, 6).ValorAlfa, "ACME,S.L.,TALLER");

    // The cell already shows "2T", so this also proves that the period default is written over
    // existing text.
    ctx.Periodo = "A";
    RecalcularModelo(im, ctx, 1, 0, redibujar, nullptr, 0, 0);
    EXPECT_EQ(celda(im, 1, 7).ValorAlfa, "0A");
}

// Typing into a cell starts a pass at that same cell, and the pass must not wipe out what was just
// typed. Functions 003 and 052 would both set their cell to 0 here, so they are left out when they
// are the starting cell and applied when the pass starts earlier.
TEST(RecalcularModelo, StartCellOfTypeableFunctionsAndTypedOverPercentages) {
    ImpresoAbierto im = paraPasada();
    ContextoImpreso ctx = conDeclarante();
    bool redibujar = false;
    // Box 3 (E=003) is typeable while box 1 is 0: a pass starting at it keeps the typing.
    celda(im, 1, 3).ValorNume = 77;
    RecalcularModelo(im, ctx, 1, 2, redibujar, nullptr, 0, 0);
    EXPECT_DOUBLE_EQ(celda(im, 1, 3).ValorNume, 77);
    RecalcularModelo(im, ctx, 1, 0, redibujar, nullptr, 0, 0);
    EXPECT_DOUBLE_EQ(celda(im, 1, 3).ValorNume, 0);

    // The same for E=052: kept when the pass starts at it, set to 0 (box 57 of page 5
    // being empty) by a pass that starts before it.
    celda(im, 2, 2).ValorNume = 12;
    RecalcularModelo(im, ctx, 2, 1, redibujar, nullptr, 0, 0);
    EXPECT_DOUBLE_EQ(celda(im, 2, 2).ValorNume, 12);
    RecalcularModelo(im, ctx, 2, 0, redibujar, nullptr, 0, 0);
    EXPECT_DOUBLE_EQ(celda(im, 2, 2).ValorNume, 0);

    // A "%" default typed over keeps its number until it is set to 0.
    celda(im, 1, 1).ValorNume = 10;
    RecalcularModelo(im, ctx, 1, 0, redibujar, nullptr, 0, 0);
    EXPECT_DOUBLE_EQ(celda(im, 1, 4).ValorNume, 10);
    CampoImpreso& pct = celda(im, 1, 4);
    // In a numeric cell with a "%" default, ValorAlfa "F" marks a number typed over the default.
    // Without the mark the next pass would put back 50 % of 20. Assigning 0 removes the mark,
    // which is how the default returns.
    pct.ValorAlfa = "F";
    AsignarValorCampo(pct, QStringLiteral("33"));
    RecalcularModelo(im, ctx, 1, 0, redibujar, nullptr, 0, 0);
    EXPECT_DOUBLE_EQ(pct.ValorNume, 33);
    AsignarValorCampo(pct, QStringLiteral("0"));
    EXPECT_EQ(pct.ValorAlfa, "");
    RecalcularModelo(im, ctx, 1, 0, redibujar, nullptr, 0, 0);
    EXPECT_DOUBLE_EQ(pct.ValorNume, 10);
}

// While ActividadCeutaMelilla is 1 the pass keeps the number found and marks it "F". That mark
// would go on protecting 55 after the activity changes, so it is cleared by hand before expecting
// 20 % of 1000 = 200.
TEST(RecalcularModelo, CeutaMelillaKeepsTheImportedPercentage) {
    ImpresoAbierto im = impresoDe(1, {{1, 0, 3, "N"}, {1, 1, 4, "N", "D=%01003N0,2"}});
    celda(im, 1, 3).ValorNume = 1000;
    celda(im, 1, 4).ValorNume = 55;
    im.ActividadCeutaMelilla = 1;
    bool redibujar = false;
    RecalcularModelo(im, conDeclarante(), 1, 0, redibujar, nullptr, 0, 0);
    EXPECT_DOUBLE_EQ(celda(im, 1, 4).ValorNume, 55);
    EXPECT_EQ(celda(im, 1, 4).ValorAlfa, "F");
    im.ActividadCeutaMelilla = 0;
    celda(im, 1, 4).ValorAlfa.clear();
    RecalcularModelo(im, conDeclarante(), 1, 0, redibujar, nullptr, 0, 0);
    EXPECT_DOUBLE_EQ(celda(im, 1, 4).ValorNume, 200);
}

TEST(RecalcularModelo, APercentageDefaultOverAMarkedZeroDropsTheMarkAndTakesTheDefault) {
    // Box 4 is 20 % of box 3 (1.000).
    struct Caso {
        const char* marca;
        double numero;
        const char* marcaDespues;
        double numeroDespues;
    };
    // The mark protects a number only while it is not 0; a negative such as -3 counts as typed. An
    // unmarked 55 is replaced, so the mark and not the number decides there.
    const Caso casos[] = {
        {"F", 0, "", 200},    // the mark went with the value
        {"F", 55, "F", 55},   // typed over: left alone
        {"F", -3, "F", -3},
        {"", 0, "", 200},
        {"", 55, "", 200},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.marca) + " " + std::to_string(c.numero));
        ImpresoAbierto im = impresoDe(1, {{1, 0, 3, "N"}, {1, 1, 4, "N", "D=%01003N0,2"}});
        celda(im, 1, 3).ValorNume = 1000;
        celda(im, 1, 4).ValorNume = c.numero;
        celda(im, 1, 4).ValorAlfa = QString::fromLatin1(c.marca);
        bool redibujar = false;
        RecalcularModelo(im, conDeclarante(), 1, 0, redibujar, nullptr, 0, 0);
        EXPECT_EQ(celda(im, 1, 4).ValorAlfa, QString::fromLatin1(c.marcaDespues));
        EXPECT_DOUBLE_EQ(celda(im, 1, 4).ValorNume, c.numeroDespues);
    }
    // The way such a cell comes about: kept as imported while the activity was in
    // Ceuta or Melilla with nothing in it, then the activity moved.
    ImpresoAbierto im = impresoDe(1, {{1, 0, 3, "N"}, {1, 1, 4, "N", "D=%01003N0,2"}});
    celda(im, 1, 3).ValorNume = 1000;
    im.ActividadCeutaMelilla = 1;
    bool redibujar = false;
    RecalcularModelo(im, conDeclarante(), 1, 0, redibujar, nullptr, 0, 0);
    EXPECT_EQ(celda(im, 1, 4).ValorAlfa, "F");
    EXPECT_DOUBLE_EQ(celda(im, 1, 4).ValorNume, 0);
    im.ActividadCeutaMelilla = 0;
    // The "F" left by the previous pass is not cleared by hand here: with a value of 0 the pass
    // drops it by itself and applies the 20 %.
    RecalcularModelo(im, conDeclarante(), 1, 0, redibujar, nullptr, 0, 0);
    EXPECT_EQ(celda(im, 1, 4).ValorAlfa, "");
    EXPECT_DOUBLE_EQ(celda(im, 1, 4).ValorNume, 200);
}

// Period defaults, D=T and for T110 also 1 and 2, are written over whatever the cell shows. Under
// T303 "1x" is plain text, and like the other literals and the month name it fills only an empty
// cell. T349 adds "T" to a quarter and a leading 0 to "A", but leaves "05" alone.
TEST(RecalcularModelo, DefaultsByModelTagAndWhetherTheCellShowsSomething) {
    struct Caso {
        const char* etiqueta;
        const char* periodo;
        const char* formula;
        const char* antes;
        const char* despues;
    } casos[] = {
        {"T110", "3", "D=1x", "zz", "3"},     {"T110", "05", "D=1x", "", "0"},
        {"T110", "3", "D=2x", "zz", "T"},     {"T110", "05", "D=2x", "", "5"},
        {"T303", "3", "D=1x", "", "1x"},      {"T303", "3", "D=2x", "zz", "zz"},
        {"T303", "3", "D=M", "", "Marzo"},    {"T303", "3", "D=M", "Julio", "Julio"},
        {"T303", "3", "D=D", "", "5"},        {"T303", "3", "D=Z", "", "3"},
        {"T303", "3", "D=E2", "", "2  0  2  4"}, {"T303", "3", "D=ES", "", "2024"},
        {"T303", "05", "D=T", "zz", "05"},    {"T349", "3", "D=T", "zz", "3T"},
        {"T349", "05", "D=T", "", "05"},      {"T349", "A", "D=T", "", "0A"},
        {"T303", "3", "D=Hola", "", "Hola"},  {"T303", "3", "D=Hola", "otro", "otro"},
        {"T303", "3", "D=X01001P", "", " "},
    };
    for (const Caso& k : casos) {
        ImpresoAbierto im = impresoDe(1, {{1, 0, 1, "N"}, {1, 1, 2, "A", k.formula}});
        celda(im, 1, 2).ValorAlfa = k.antes;
        ContextoImpreso ctx = contexto(k.periodo);
        ctx.EtiquetaModelo = k.etiqueta;
        // A fixed date keeps the day, month and year defaults from depending on the day the tests
        // run.
        ctx.Hoy = QDate(2024, 3, 5);
        bool redibujar = false;
        RecalcularModelo(im, ctx, 1, 0, redibujar, nullptr, 0, 0);
        EXPECT_EQ(celda(im, 1, 2).ValorAlfa, QString::fromUtf8(k.despues))
            << k.etiqueta << " " << k.periodo << " " << k.formula << " '" << k.antes << "'";
    }
    // A numeric cell that shows nothing takes the default; one with a value keeps it.
    ImpresoAbierto im = impresoDe(1, {{1, 0, 1, "N", "D=7"}, {1, 1, 2, "N", "D=7"}});
    // A 0 counts as showing nothing, so box 1 takes the default 7, while 1234.5 is kept.
    celda(im, 1, 2).ValorNume = 1234.5;
    bool redibujar = false;
    RecalcularModelo(im, contexto("1"), 1, 0, redibujar, nullptr, 0, 0);
    EXPECT_DOUBLE_EQ(celda(im, 1, 1).ValorNume, 7);
    EXPECT_DOUBLE_EQ(celda(im, 1, 2).ValorNume, 1234.5);
}

// Drawing happens during the pass, so each text already has its new value: -4 in box 1 gives -8,00
// in box 2, drawn in red, and 8,00 in box 9. The flag is passed by reference and comes back false
// once the page is redrawn.
TEST(RecalcularModelo, RedrawsOnlyTheStartPageAndClearsTheFlag) {
    ImpresoAbierto im = paraPasada();
    celda(im, 1, 1).ValorNume = -4;
    DibujoGrabado d;
    bool redibujar = true;
    RecalcularModelo(im, conDeclarante(), 1, 1, redibujar, &d, 0, 0);
    EXPECT_FALSE(redibujar);
    // The formula cells of page 1 from slot 1: boxes 2..9 (8 cells), none of page 2.
    EXPECT_EQ(d.cajas, 8);
    // ASSERT ends the test at this point if the count is wrong; front() and back() on an empty
    // vector would be undefined behaviour.
    ASSERT_EQ(d.textos.size(), 8u);
    EXPECT_EQ(d.textos.front(), "-8,00");
    EXPECT_EQ(d.textos.back(), "8,00");
    ASSERT_FALSE(d.colores.empty());
    EXPECT_EQ(d.colores.front(), kColorRojo);
    EXPECT_EQ(d.colores.back(), kColorAzul);  // blue again at the end
}

// Box 3 asks for page 9 of a one-page return, which raises the error. The pass reports it itself,
// and rejecting the report ends the pass without an exception reaching the caller; cells before
// the failure keep their new values.
TEST(RecalcularModelo, AnErrorGivenUpEndsThePassLeavingLaterCells) {
    ImpresoAbierto im = impresoDe(1, {{1, 0, 1, "N"}, {1, 1, 2, "N", "F=+01001"}, {1, 2, 3, "N", "E=008,09001,01001"},
                                      {1, 3, 4, "N", "F=+01001"}});
    celda(im, 1, 1).ValorNume = 5;
    // A run that went on past box 3 would put 5 here, so a surviving -1 proves that it stopped.
    celda(im, 1, 4).ValorNume = -1;
    int informes = 0;
    shell::ponerObservadorPresentarError([&](shell::PresentarError& v) {
        ++informes;
        v.reject();
    });
    bool redibujar = false;
    RecalcularModelo(im, conDeclarante(), 1, 0, redibujar, nullptr, 0, 0);
    // The observer is held outside this test and captures a local variable by reference, so it
    // must be removed before informes goes out of scope.
    shell::ponerObservadorPresentarError(nullptr);
    EXPECT_EQ(informes, 1);
    EXPECT_DOUBLE_EQ(celda(im, 1, 2).ValorNume, 5);
    EXPECT_DOUBLE_EQ(celda(im, 1, 4).ValorNume, -1);
}

}  // namespace
}  // namespace tesmira::pruebas
