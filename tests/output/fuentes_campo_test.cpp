// The special value sources of layout fields over a small open return and
// taxpayer rows given by the test, without a window or a database.
#include <gtest/gtest.h>

#include "forms/impreso_prueba.h"
#include "output/colocar_campos.h"
#include "output/fuentes_campo.h"
#include "shell/errores.h"
#include "support/dialogos_guion.h"

namespace tesmira::pruebas {
namespace {

using namespace output;

// Runs the value sources of layout fields against a small return built in memory. For each row of
// a table, the first test fills boxes, builds one field and calls ValorFuente, then compares the
// returned text and the code and class left in the field, since a source may rewrite both. The
// second test checks which codes are recognised. The last one places five fields in turn on one
// record through ColocadorCampos, where the order matters: the mark fields depend on the amounts
// already written.
struct Valor {
    int hoja;
    int casilla;
    double numero;
    // Number boxes leave this out; text boxes usually give 0 as their number. Both values are
    // stored in the box either way.
    const char* texto = "";
};

using Columnas = std::vector<std::pair<const char*, const char*>>;

// Page 1: text boxes 1 to 8, 45 to 47 and 77, number boxes 10, 19, 49, 56; page 2:
// text box 1, number box 25; page 3: number boxes 5 and 79; page 5: text boxes 8 and
// 57, number box 6; page 7: text boxes 19 and 21.
forms::ImpresoAbierto formulario() {
    // Each entry holds the page, an index that starts again at 0 on each page, the box number and
    // its kind. Index and box number differ: box 10 of page 1 has index 8. Some rows need a box to
    // be absent, such as box 6 of page 3, so adding boxes here can break them.
    return impresoDe(7, {{1, 0, 1, "A"},  {1, 1, 2, "A"},  {1, 2, 3, "A"},  {1, 3, 4, "A"},  {1, 4, 5, "A"},
                         {1, 5, 6, "A"},  {1, 6, 7, "A"},  {1, 7, 8, "A"},  {1, 8, 10, "N"}, {1, 9, 19, "N"},
                         {1, 10, 45, "A"}, {1, 11, 46, "A"}, {1, 12, 47, "A"}, {1, 13, 49, "N"}, {1, 14, 56, "N"},
                         {1, 15, 77, "A"}, {2, 0, 1, "A"},  {2, 1, 25, "N"}, {3, 0, 5, "N"},  {3, 1, 79, "N"},
                         {5, 0, 6, "N"},  {5, 1, 8, "A"},  {5, 2, 57, "A"}, {7, 0, 19, "A"}, {7, 1, 21, "A"}});
}

// Every column the sources read, empty unless a case gives it.
forms::FilaDatos fila(const Columnas& dados, std::initializer_list<const char*> todas) {
    // The blanks go in first and the given values second, so that a given value stands over its
    // blank. A column outside the list stays missing, which is not the same as empty: a source
    // that reads a missing column fails.
    forms::FilaDatos f;
    for (const char* c : todas) f.poner(QString::fromUtf8(c), db::Value(QString()));
    for (const auto& [c, v] : dados) f.poner(QString::fromUtf8(c), db::Value(QString::fromUtf8(v)));
    return f;
}

// The members from codigoDespues on have defaults, so a plain row can stop at esperado. A row that
// needs a late member, such as error, must fill in every one before it.
struct Caso {
    const char* codigo;
    const char* modelo;
    int casilla;
    int auxiliar;
    std::vector<Valor> valores;
    const char* esperado;
    const char* codigoDespues = "";  // CodigoOrigen afterwards; "" = unchanged
    // The field starts as class "A", so an "N" here shows that the source changed the class, as
    // Prov, Muni and C004 do.
    const char* claseDespues = "A";
    Columnas contribuyente = {};
    Columnas socio = {};
    // The two Comp rows for model 303 differ only in this: with 4 the sixteen digits come back,
    // with 0 nothing does.
    int modo = 4;
    // Some sources fill to this width, as C002 turns " 42 " into 000000042. Others have a width of
    // their own: Comp for model 190 gives thirteen characters with a length of 9.
    int longitud = 9;
    // When this is set, the call must throw with exactly this message, and esperado only serves as
    // part of the trace.
    const char* error = "";
};

// The role of casilla depends on the code. For F001 it picks a part of the date: with 5 March
// 2024, 1 gives the day, 2 the month's name, 3 the year and 4 its last two digits. A008 looks for
// its auxiliary box on page 3, so 5 is found and 6 ends in the error that names that page.
const std::vector<Caso>& casos() {
    // Rows of the same code often differ in one input to show what decides the result. Muni passes
    // over the four-digit CodigoPoblacion "5001" and takes the postal code 50012, but uses "50297"
    // as it is; with box 1 blank it gives 0. Etiq takes LetrasEtiqueta, or the partner's when
    // SociedadCivil is "Sí", and falls back on up to four letters of Apellido1. Comp for model 347
    // puts 347 before the box's 12 written with ten digits: 3470000000012.
    static const std::vector<Caso> c{
        {"A001", "111", 1, 0, {{1, 1, 0, "GARCIA, ANA"}}, "GARCIA"},
        {"A002", "111", 1, 0, {{1, 1, 0, "GARCIA,   ANA "}}, "ANA "},
        {"A001", "111", 1, 0, {{1, 1, 0, "GARCIA ANA"}}, "GARCIA ANA"},
        {"A002", "111", 1, 0, {{1, 1, 0, "GARCIA ANA"}}, ""},
        {"A033", "111", 1, 0, {{1, 1, 0, " 12.345 B "}}, "12345B"},
        {"A003", "111", 1, 2, {{1, 1, 0, " . "}, {1, 2, 0, "ES 12.34"}}, "ES1234"},
        {"DosC", "111", 1, 2, {{1, 2, 0, " 9.8 "}}, "98"},
        {"DosJ", "111", 1, 2, {{1, 1, 0, " CALLE "}, {1, 2, 0, " 5 "}}, "CALLE 5"},
        {"C002", "111", 1, 0, {{1, 1, 0, " 42 "}}, "000000042"},
        {"C003", "425", 1, 0, {}, "0", "C001"},
        {"Ejer", "111", 1, 0, {{1, 1, 0, "24"}}, "2024"},
        {"Ejer", "111", 1, 0, {{1, 1, 0, "2.024"}}, "2024"},
        {"0001", "303", 1, 10, {{1, 1, 15, "F"}, {1, 10, 7}}, "15"},
        {"0001", "303", 1, 10, {{1, 1, 15, "1.2 3"}}, "0"},
        {"Prov", "111", 1, 0, {{1, 1, 0, "50012"}}, "50", "C001", "N"},
        {"Mes", "111", 1, 0, {{1, 1, 0, " marzo "}}, "03", "C001"},
        {"Mes", "111", 1, 0, {{1, 1, 0, "MARÇ"}}, "03", "C001"},
        {"Mes", "111", 1, 0, {{1, 1, 0, "desembre"}}, "12", "C001"},
        {"Mes", "111", 1, 0, {{1, 1, 0, "decembre"}}, "12", "C001"},
        {"Mes", "111", 1, 0, {}, "00", "C001"},
        {"Mes", "111", 1, 0, {{1, 1, 0, "X"}}, "", "C001", "A", {}, {}, 4, 9,
         "\"X\" en la casilla 1 de la página 1 del modelo 111 no es un mes."},
        {"Tele", "111", 1, 0, {{1, 1, 0, "(976) 12-34.56"}}, "976123456", "C001"},
        {"qq", "111", 1, 0, {{1, 1, 0, " x"}}, "X"},
        {"q", "111", 1, 0, {}, "0", "C001"},
        {"Sin", "111", 1, 0, {}, "N"},
        {"A007", "111", 1, 0, {{1, 1, 0, "a"}}, "1"},
        {"A004", "309", 1, 0, {{1, 1, 0, "a"}}, "X"},
        {"A004", "036", 1, 0, {}, ""},
        {"012", "111", 1, 2, {{1, 2, 0, "a"}}, "2"},
        {"SNN", "111", 1, 2, {}, ""},
        {"309A", "309", 3, 0, {{1, 5, 0, "x"}}, "3"},
        {"309A", "309", 3, 0, {}, "6"},
        {"A009", "111", 1, 0, {{1, 1, 0, "722"}}, "1"},
        {"C001", "111", 10, 0, {{1, 10, 1234.5}}, "         1235"},
        {"C004", "111", 10, 0, {{1, 10, 12.345}}, "12,35", "", "N"},
        {"C005", "111", 10, 0, {{1, 10, 0}}, ""},
        {"Hipo", "111", 10, 0, {{1, 10, 5}}, "X", "", "A", {{"PagoHipoteca", "GE"}}},
        {"Hipo", "111", 10, 0, {{1, 10, 5}}, " ", "", "A", {{"PagoHipoteca", "No"}}},
        {"C006", "111", 10, 49, {{1, 19, 3}}, "D"},
        {"A008", "111", 10, 5, {}, "3"},
        {"A008", "111", 10, 5, {{1, 10, 1}, {2, 25, 1}}, "2"},
        {"A008", "111", 10, 6, {}, "", "", "A", {}, {}, 4, 9,
         "La casilla 6 de la página 3 del modelo 111 no existe en el impreso."},
        {"303A", "303", 10, 0, {{1, 10, 0}, {7, 19, 0, "x"}}, "0"},
        {"303A", "303", 10, 0, {{1, 10, 9}, {7, 19, 0, "x"}}, "2"},
        {"303A", "303", 10, 0, {{1, 10, 9}, {7, 19, 0, "x"}, {7, 21, 0, "x"}}, "3"},
        {"303B", "303", 1, 0, {{2, 1, 0, "4191"}, {1, 46, 0, "T"}, {1, 45, 0, "4"}}, "366"},
        {"303B", "303", 1, 0, {{2, 1, 0, "6443"}, {1, 46, 0, "T"}, {1, 45, 0, "2"}}, "0"},
        {"303B", "303", 1, 0, {{2, 1, 0, "6442"}, {1, 45, 0, "0"}, {1, 46, 0, "5"}}, "366"},
        {"303B", "303", 1, 0, {{2, 1, 0, "7000"}}, "0"},
        // Each way through A010.
        {"A010", "303", 1, 8, {{1, 46, 0, "T"}, {1, 45, 0, "1"}, {1, 1, 0, "x"}}, "0", "C001"},
        {"A010", "303", 1, 8, {{1, 46, 0, "T"}, {1, 45, 0, "4"}, {1, 1, 0, "x"}}, "1", "C001"},
        {"A010", "303", 77, 6, {{1, 46, 0, "T"}, {1, 45, 0, "4"}}, "0", "C001"},
        {"A010", "303", 77, 6, {{1, 46, 0, "T"}, {1, 45, 0, "4"}, {5, 57, 0, "x"}}, "2", "C001"},
        {"A010", "303", 77, 6, {{1, 46, 0, "T"}, {1, 45, 0, "4"}, {5, 6, 1}}, "1", "C001"},
        {"A010", "303", 1, 8, {{1, 46, 0, "T"}, {1, 45, 0, "4"}, {5, 8, 0, "x"}}, "1", "C001"},
        {"A010", "303", 1, 8, {{1, 46, 0, "T"}, {1, 45, 0, "4"}}, "2", "C001"},
        {"A010", "303", 1, 8, {{1, 45, 0, "1"}, {1, 46, 0, "2"}, {1, 1, 0, "x"}}, "1", "C001"},
        {"A010", "303", 1, 8, {{1, 45, 0, "1"}, {1, 46, 0, "2"}}, "2", "C001"},
        {"A010", "303", 1, 8, {{1, 45, 0, "0"}, {1, 46, 0, "3"}, {1, 1, 0, "x"}}, "0", "C001"},
        {"Mode", "130", 1, 0, {}, "130"},
        {"0000", "130", 1, 0, {}, "0", "C001"},
        {"bbbb", "130", 1, 0, {}, " "},
        {"C202", "303", 1, 0, {{1, 1, 0, "2"}}, "2T"},
        {"C202", "130", 1, 0, {{1, 1, 0, "4"}}, "4T"},
        {"C202", "202", 10, 0, {{1, 10, 1}}, "1P"},
        {"Comp", "190", 10, 0, {{1, 10, 5}}, "1900000000005", "C001"},
        {"Comp", "190", 10, 0, {{1, 10, 0}}, "0000000000000", "C001"},
        {"Comp", "347", 10, 0, {{1, 10, 12}}, "3470000000012", "C001"},
        {"Comp", "349", 1, 3, {}, "3490000000000"},
        {"Comp", "349", 1, 0, {}, "0000000000000"},
        {"Comp", "303", 1, 0, {{1, 1, 0, "3031234567890123"}}, "3031234567890123", "", "A", {}, {}, 4, 16},
        {"Comp", "303", 1, 0, {{1, 1, 0, "3031234567890123"}}, "", "", "A", {}, {}, 0, 16},
        {"F001", "111", 1, 0, {}, "5"},
        {"F001", "111", 2, 0, {}, "MARZO"},
        {"F001", "111", 3, 0, {}, "2024"},
        {"F001", "111", 4, 0, {}, "24"},
        {"F001", "111", 5, 0, {}, "4"},
        {"F001", "111", 6, 0, {}, ""},
        {"Muni", "111", 1, 0, {{1, 1, 0, "x"}}, "50012", "C001", "N",
         {{"CodigoPoblacion", "5001"}, {"CodigoPostal", "50012"}}},
        {"Muni", "111", 1, 0, {{1, 1, 0, "x"}}, "50297", "C001", "N",
         {{"CodigoPoblacion", "50297"}, {"CodigoPostal", "50012"}}},
        {"Muni", "111", 1, 0, {}, "0", "C001", "N", {{"CodigoPoblacion", "50297"}}},
        {"CAdm", "111", 1, 0, {}, "00123", "", "A", {{"CodigoAdministracion", " 123 "}}},
        {"Adm", "111", 1, 0, {}, " 123 ", "", "A", {{"CodigoAdministracion", " 123 "}}},
        {"Etiq", "111", 1, 0, {}, "MART", "", "A", {{"Apellido1", "MARTINEZ"}}},
        {"Etiq", "111", 1, 0, {}, "GIL", "", "A", {{"Apellido1", "GIL"}}},
        {"Etiq", "111", 1, 0, {}, "SOCI", "", "A",
         {{"LetrasEtiqueta", "GARC"}, {"SociedadCivil", "Sí"}}, {{"LetrasEtiqueta", "SOCI"}}},
        {"Etiq", "115", 1, 0, {}, "", "", "A", {{"LetrasEtiqueta", "GARC"}, {"Nif", "B12345678"}}},
        {"Etiq", "111", 1, 0, {}, "GARC", "", "A", {{"LetrasEtiqueta", "GARC"}, {"Nif", "B12345678"}}},
        {"Movi", "111", 1, 0, {}, "600111222", "", "A", {{"Movil", "600111222"}}},
        {"Pers", "190", 1, 0, {{1, 1, 0, " LUIS  PEREZ  G "}}, "LUIS PEREZ  G", "", "A", {{"Nif", "12345678Z"}}},
        {"Pers", "347", 1, 0, {}, "ANA RUIZ", "", "A", {{"PersonaContacto", " ANA  RUIZ "}}},
        {"Telc", "111", 1, 0, {}, "976123456", "C001", "A", {{"TelefonoContacto", "976 12 34 56"}}},
        {"Telc", "111", 1, 0, {{1, 1, 0, "976 12"}}, "         ", "C001"},
        {"Zzzz", "111", 1, 0, {{1, 1, 0, "x"}}, ""},
        {"a001", "111", 1, 0, {{1, 1, 0, "x"}}, ""},
        {"Etiq", "111", 1, 0, {}, "", "", "A", {}, {}, 4, 9, "No se encuentra el campo LetrasEtiqueta del contribuyente."},
    };
    return c;
}

TEST(FuentesCampo, EachCodeGivesItsValue) {
    for (const Caso& k : casos()) {
        SCOPED_TRACE(std::string(k.codigo) + " " + k.modelo + " → " + k.esperado);
        // A new return for each case, so that no box keeps a value from the case before.
        forms::ImpresoAbierto im = formulario();
        for (const Valor& v : k.valores) {
            forms::CampoImpreso* c = im.celda(v.hoja, v.casilla);
            // A null here means that the table names a box formulario() does not have, which is a
            // mistake in the row and not in a source.
            ASSERT_NE(c, nullptr);
            c->ValorNume = v.numero;
            c->ValorAlfa = QString::fromUtf8(v.texto);
        }
        EntornoColocacion entorno;
        entorno.impreso = &im;
        // The date is given as a function returning a fixed day, so the F001 rows do not depend on
        // when the tests run.
        entorno.hoy = [] { return QDate(2024, 3, 5); };
        // A row whose expected error speaks of the taxpayer leaves contribuyente unset, so the
        // column lookup itself fails. The other error rows, Mes and A008, still get the full set
        // of columns.
        if (!*k.error || !QString::fromUtf8(k.error).contains("contribuyente"))
            entorno.contribuyente =
                fila(k.contribuyente, {"PagoHipoteca", "CodigoPoblacion", "CodigoPostal", "CodigoAdministracion",
                                       "LetrasEtiqueta", "Apellido1", "SociedadCivil", "Nif", "Movil", "Email",
                                       "Observaciones", "PersonaContacto", "TelefonoContacto"});
        entorno.socio = fila(k.socio, {"LetrasEtiqueta"});
        CampoDiseno d;
        d.Marca = 1;
        d.CodigoOrigen = QString::fromUtf8(k.codigo);
        d.ClaseValor = QStringLiteral("A");
        d.Casilla = k.casilla;
        d.CasillaAuxiliar = k.auxiliar;
        d.Inicio = 1;
        d.Longitud = k.longitud;
        // The record starts blank and is compared again at the end: a source returns its value and
        // must leave writing it to its caller.
        QString registro(40, QLatin1Char(' '));
        int marca = 0;
        const QString formato = QStringLiteral("0.000");
        const QString modelo = QString::fromUtf8(k.modelo);
        QString marca193;
        // The placement works on d itself and not on a copy, which is why the checks after the
        // call can read the rewritten code and class from d.
        output::detalle::Colocacion c{d, entorno, 1, 1, registro, marca, formato, modelo, k.modo, marca193, 2};
        if (*k.error) {
            try {
                output::detalle::ValorFuente(d.CodigoOrigen, c);
                // Reached only when the call returns normally, which would otherwise let an error
                // row pass unnoticed.
                ADD_FAILURE() << "no error";
            } catch (const output::detalle::FalloColocacion& e) {
                EXPECT_EQ(e.mensaje().toStdString(), std::string(k.error));
            }
            continue;
        }
        EXPECT_EQ(output::detalle::ValorFuente(d.CodigoOrigen, c).toStdString(), std::string(k.esperado));
        // An empty codigoDespues stands for the code the row began with, so rows that expect no
        // rewrite are checked too.
        EXPECT_EQ(d.CodigoOrigen.toStdString(), *k.codigoDespues ? std::string(k.codigoDespues) : std::string(k.codigo));
        EXPECT_EQ(d.ClaseValor.toStdString(), std::string(k.claseDespues));
        EXPECT_EQ(registro, QString(40, QLatin1Char(' ')));
        EXPECT_EQ(marca, 0);
    }
}

TEST(FuentesCampo, ListedCodesOnlyAndCaseMatters) {
    for (const char* codigo : {"A001", "Mes", "0001", "bbbb", "Telc", "E193", "B193", "F001"})
        EXPECT_TRUE(EsFuenteConocida(QString::fromUtf8(codigo))) << codigo;
    // ValorFuente gives an empty text for "a001" instead of failing, so a mistyped code does not
    // show there; this lookup is what tells it apart from a source with nothing to give.
    for (const char* codigo : {"a001", "MES", "", "C007", "mode"})
        EXPECT_FALSE(EsFuenteConocida(QString::fromUtf8(codigo))) << codigo;
}

// The 190 detail record: an amount at 220, then the mark fields.
TEST(FuentesCampo, MarkOf193FollowsTheAmountsOfTheRecord) {
    DialogosGuion guion;
    InstalarDialogos instalado(guion);
    forms::ImpresoAbierto im = formulario();
    im.celda(1, 10)->ValorNume = 150.25;
    TablaDiseno tabla;
    tabla.dimensionar(kUltimaFilaDiseno, 1);
    // The lines are in order of placing, not of position: the amount at 220 comes third, between
    // two pairs of mark fields at 250 to 253. Moving it would change which marks see an amount.
    const char* lineas[] = {"1,0,0,E193,A,1,,0,0,0,,,250,1,", "2,0,0,B193,A,1,,0,0,0,,,251,1,",
                            "3,0,0,,N,10,,0,0,0,,,220,15,", "4,0,0,E193,A,1,,0,0,0,,,252,1,",
                            "5,0,0,B193,A,1,,0,0,0,,,253,1,"};
    // The fields go into rows 2 to 6 of column 1, the same rows that the placing loop below
    // visits.
    for (int i = 0; i < 5; ++i) tabla(i + 2, 1) = *LeerCampoDiseno(QString::fromUtf8(lineas[i]));
    EntornoColocacion entorno;
    entorno.impreso = &im;
    ColocadorCampos colocador(tabla, entorno);
    // Dots make untouched positions visible, and 260 of them reach past the last field at 253.
    QString registro(260, QLatin1Char('.'));
    // Two stretches of fifteen places, from positions 175 and 220, start as zeros, meaning no
    // amount yet. Only the second receives one in this test.
    registro.replace(174, 15, QString(15, QLatin1Char('0')));
    registro.replace(219, 15, QString(15, QLatin1Char('0')));
    int marca = 0;
    // One record and one colocador serve all five fields, because each mark depends on what the
    // earlier steps left. ASSERT stops at the first field that fails, as the later results would
    // mean nothing.
    for (int i = 2; i < 7; ++i)
        ASSERT_TRUE(colocador.ColocarCamposRegistro(1, i, registro, marca, "0.000", "190", 4)) << i;
    // Layout positions count from 1 and mid() from 0, hence 219 for position 220. The amount
    // 150,25 becomes 15025 with two implied decimals, filled with zeros to fifteen places.
    EXPECT_EQ(registro.mid(219, 15).toStdString(), "000000000015025");
    // Before the amount: "S" and its repetition; after it: a blank twice.
    EXPECT_EQ(registro.mid(249, 4).toStdString(), "SS  ");
    // The remembered mark is the one from the latest E193 field, so the blank has replaced the
    // earlier "S". It is one blank character and not an empty text.
    EXPECT_EQ(colocador.Marca193().toStdString(), " ");
}

}  // namespace
}  // namespace tesmira::pruebas
