/*
 * Checks what is verified before a maintenance record is saved, using field models built in memory
 * instead of windows. Each model goes through ValidarValores, which returns message lines, the
 * field to focus and a flag for opening the corrector indices, and which may also rewrite fields
 * of the model. A small context class supplies the one outside value, and a dialog script answers
 * the questions that bank digits can raise. The last tests call the bank helpers and the summary
 * box directly.
 */
#include <initializer_list>
#include <map>
#include <utility>

#include <gtest/gtest.h>

#include "maintenance/modelo_campos.h"
#include "maintenance/validaciones.h"
#include "support/dialogos_guion.h"

namespace tesmira::mnt {
namespace {

using pruebas::DialogosGuion;
using pruebas::InstalarDialogos;
using ui::Respuesta;

// Only item 6 has a value; other items read as empty. The default "3" satisfies the
// corrector-index rule, so the table tests never meet it, and a test that wants it sets "0" or an
// empty string.
class Contexto : public ContextoValidacion {
public:
    QString habitantes = QStringLiteral("3");
    QString DatoPrevio(int item) const override { return item == 6 ? habitantes : QString(); }
};

// Sets the listed fields only, so a case shows just the texts that matter to it. The texts are
// read as UTF-8 because some may hold accented letters.
ModeloCampos modelo(const char* ventana, std::initializer_list<std::pair<int, const char*>> textos) {
    ModeloCampos m(QString::fromLatin1(ventana));
    for (const auto& [i, t] : textos) m.ponerTexto(i, QString::fromUtf8(t));
    return m;
}

QString rango100(const char* columna) {
    return QStringLiteral("=> El campo ") + QString::fromLatin1(columna) + QStringLiteral(" ha de tener un valor entre 0 y 100.");
}
// The column name is read as UTF-8, unlike in rango100, because "IndicePequeñaDimension" passes
// through here and Latin-1 would garble its ñ.
QString rango10(const char* columna) {
    return QStringLiteral("=> El campo ") + QString::fromUtf8(columna) + QStringLiteral(" ha de tener un valor entre 0 y 9,99.");
}

// One table row: the window, its field texts, the expected lines in order, and the expected focus,
// which is -1 when no line is expected. The initializer_list does not own its pairs; it points to
// an array that lives as long as the table, so a Caso must not be filled from a shorter-lived
// list.
struct Caso {
    const char* nombre;
    const char* ventana;
    std::initializer_list<std::pair<int, const char*>> textos;
    QStringList lineas;
    int foco;
};

// A valid business-module row: heading, units, hours and a municipality size.
const std::initializer_list<std::pair<int, const char*>> kModulo = {
    {0, "6441"}, {6, "2"}, {73, "1800"}, {16, "KILOVATIOS"}, {9, "5"}};

// In the failing rows the focus is the field of the first line, even when several lines follow.
// The rows sit at the edges of the rules: 190 season days pass and 200 fail, and 29-02-2023 fails
// because 2023 is no leap year. For a partner, "", "0" and "0,00" all count as no share, so four
// of them together are refused with the focus on 29. A date typed without separators, 1022024, is
// accepted.
TEST(ValidarValores, ReglasDeCadaVentana) {
    const Caso casos[] = {
        {"taxpayer without NIF", "EntradaDatos", {}, {"=> Se ha de informar el NIF."}, 19},
        {"taxpayer valid", "EntradaDatos", {{19, "12345678Z"}}, {}, -1},
        {"partner 0,0,0,150", "Socios", {{0, "1"}, {29, "0"}, {30, "0"}, {31, "0"}, {32, "150"}},
         {rango100("PorcentajeParticipacion4T")}, 32},
        {"partner all 0", "Socios", {{0, "1"}, {29, "0"}, {30, ""}, {31, "0,00"}, {32, "0"}},
         {"=> Se ha de informar algún porcentaje de participación."}, 29},
        {"partner without NIF", "Socios", {{29, "100"}},
         {"=> Se ha de informar el Dni."}, 0},
        {"partner negative share", "Socios", {{0, "1"}, {29, "-5"}}, {rango100("PorcentajeParticipacion1T")}, 29},
        {"partner share not a number", "Socios", {{0, "1"}, {29, "50"}, {30, "abc"}}, {rango100("PorcentajeParticipacion2T")}, 30},
        {"VAT heading and days", "IVA", {{11, "200"}},
         {"=> Se ha de informar un Epígrafe.", "=> Los Días de temporada no pueden superar los 190 días."}, 1},
        {"VAT 190 days", "IVA", {{1, "721.1"}, {11, "190"}}, {}, -1},
        {"VAT percentages", "IVA", {{1, "721"}, {57, "100,01"}, {8, "100"}, {9, "9,9999"}, {10, "10"}},
         {rango100("PorcentajeTrimestre"), rango10("IndiceTemporada")}, 57},
        {"VAT dates", "IVA", {{1, "721"}, {74, "31-02-2024"}, {75, "1022024"}}, {"=> La fecha de alta es incorrecta."}, 74},
        {"VAT end date", "IVA", {{1, "721"}, {75, "32-01-2024"}}, {"=> La fecha de baja es incorrecta."}, 75},
        {"IGIC", "IGIC", {{9, "10"}}, {rango10("IndiceAgricola"), "=> Se ha de informar un Epígrafe."}, 9},
        {"direct estimation", "Directa", {{8, "101"}, {54, "01-02-2024"}, {55, "x"}},
         {rango100("CoeficienteGastos"), "=> Se ha de informar la descripción de la actividad.",
          "=> La fecha de baja es incorrecta."}, 8},
        {"agrarian", "Agrarias", {{1, "  "}}, {"=> Indicar la descripción de la actividad."}, 1},
        {"agrarian valid", "Agrarias", {{1, "Cereal"}}, {}, -1},
        {"customer", "CliPro", {{0, "B1"}, {1, "Uno"}, {21, "21"}, {22, "200"}},
         {rango100("PorcentajeRecargo"), "=> Indicar las siglas del domicilio.", "=> Indicar el código postal."}, 22},
        {"customer empty", "CliPro", {},
         {"=> Se ha de informar el Dni.", "=> Indicar la razón social o nombre.",
          "=> Indicar las siglas del domicilio.", "=> Indicar el código postal."}, 0},
        {"investment good write-off without cause", "BInversion", {{34, "EMPRESARIAL"}, {19, "30-06-2024"}, {43, " "}},
         {"=> Se ha de informar la causa de la baja."}, 43},
        {"investment good bad dates", "BInversion", {{34, "EMPRESARIAL"}, {7, "31-04-2024"}, {19, "x"}, {44, "1.2.2024"}, {11, "120"}},
         {"=> La fecha de compra es incorrecta.", "=> La fecha de baja es incorrecta.",
          "=> La fecha de venta es incorrecta.", rango100("PorcentajeAmortizacion")}, 7},
        {"investment good without activity", "BInversion", {{38, "21"}}, {"=> Se ha de informar un tipo de actividad."}, 34},
        {"representative", "Representantes", {{18, "29-02-2023"}},
         {"=> Se ha de informar el Nif.", "=> Se ha de informar el campo clase", "=> La fecha de poder es incorrecta."}, 0},
        {"payee", "Perceptores", {{0, "1"}}, {"=> Se ha de informar una Clave de Percepción."}, 11},
        {"concepts never fail", "Conceptos", {{0, ""}}, {}, -1},
        {"headings never fail", "Epigrafes", {}, {}, -1},
    };
    DialogosGuion guion;  // no rule of these rows may ask anything
    InstalarDialogos instalado(guion);
    Contexto contexto;
    for (const Caso& c : casos) {
        // The checks are shared by all rows, so a failure needs the row name to be traced.
        SCOPED_TRACE(c.nombre);
        ModeloCampos m = modelo(c.ventana, c.textos);
        // False is the ordinary save; true stands for the call from the indices icon and is tested
        // further down.
        const ResultadoValidacion r = ValidarValores(m, false, contexto);
        // Lists are compared item by item, so the order of the messages is part of the rule.
        EXPECT_EQ(r.lineas, c.lineas);
        EXPECT_EQ(r.campoFoco, c.foco);
        EXPECT_EQ(r.valido(), c.lineas.isEmpty());
        EXPECT_FALSE(r.abrirIndicesCorrectores);
    }
}

// For the special index 9,99 passes and 10 fails, and for the forced percentage 100 passes and
// 100,01 fails. Two units in field 6 need some hours, and the rest hours in 77 are enough on their
// own. A table count in 9 needs a breakdown from 84 on when the definition in 16 speaks of tables,
// in upper or lower case.
TEST(ValidarValores, ModulosEmpresariales) {
    const Caso casos[] = {
        {"valid", "ModulosEmpre", kModulo, {}, -1},
        {"special index 9,99", "ModulosEmpre", {{0, "6441"}, {38, "9,99"}, {35, "100"}}, {}, -1},
        {"special index 10", "ModulosEmpre", {{0, "6441"}, {38, "10"}, {35, "100,01"}},
         {rango100("ForzarPorcentaje"), rango10("IndiceEspecial")}, 35},
        {"indexes", "ModulosEmpre", {{0, "6441"}, {40, "10"}, {41, "12"}, {42, "1"}, {43, "10"}},
         {rango10("Exceso"), rango10("IndicePequeñaDimension"), rango10("IndiceInicioActividad")}, 40},
        {"dates", "ModulosEmpre", {{0, "6441"}, {56, "31-02-2024"}, {57, ""}}, {"=> La fecha de alta es incorrecta."}, 56},
        {"units without hours", "ModulosEmpre", {{0, "6441"}, {6, "2"}},
         {"=> Debe reflejar el desglose de las horas trabajadas."}, 6},
        {"units with rest hours", "ModulosEmpre", {{0, "6441"}, {6, "2"}, {77, "300"}}, {}, -1},
        {"tables without breakdown", "ModulosEmpre", {{0, "676"}, {16, "mesas"}, {9, "4"}},
         {"=> Debe reflejar el desglose de las mesas."}, 9},
        {"tables with breakdown", "ModulosEmpre", {{0, "676"}, {16, "MESAS"}, {9, "4"}, {84, "4"}}, {}, -1},
        {"no heading", "ModulosEmpre", {}, {"=> Se ha de informar un Epígrafe."}, 0},
    };
    DialogosGuion guion;
    InstalarDialogos instalado(guion);
    Contexto contexto;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        ModeloCampos m = modelo(c.ventana, c.textos);
        const ResultadoValidacion r = ValidarValores(m, false, contexto);
        EXPECT_EQ(r.lineas, c.lineas);
        EXPECT_EQ(r.campoFoco, c.foco);
    }
}

// The model is corrected even when the save is refused. Empty units count as none, so field 6
// becomes "0" and the hours in 73 to 76 are cleared; a zero table count does the same to 84 to 87.
// The missing heading is the only message.
TEST(ValidarValores, ModulosPonenACeroHorasYMesasAunqueFalleOtraRegla) {
    Contexto contexto;
    ModeloCampos m = modelo("ModulosEmpre", {{0, ""}, {6, ""}, {73, "1800"}, {74, "10"}, {75, "5"}, {76, "1750"}, {77, "9"},
                                             {16, "MESA EXTERIOR"}, {9, "0"}, {84, "4"}, {85, "2"}, {86, "6"}, {87, "1"}});
    const ResultadoValidacion r = ValidarValores(m, false, contexto);
    EXPECT_EQ(r.lineas, QStringList{"=> Se ha de informar un Epígrafe."});
    EXPECT_EQ(m.texto(6), QStringLiteral("0"));
    for (int i = 73; i <= 76; ++i) EXPECT_EQ(m.texto(i), QStringLiteral("0")) << i;
    // The rest hours in 77 are not part of the reset and keep their 9.
    EXPECT_EQ(m.texto(77), QStringLiteral("9"));
    for (int i = 84; i <= 87; ++i) EXPECT_EQ(m.texto(i), QStringLiteral("0")) << i;

    // With units the hours stay; a definition that is not tables keeps its counts.
    ModeloCampos conUnidades = modelo("ModulosEmpre", {{0, "6441"}, {6, "2"}, {73, "1800"}, {74, "10"}, {16, "KW"}, {84, "4"}});
    // The result is ignored because only the effect on the fields is of interest. This row has
    // units, and KW is not a table definition, so 74 and 84 stay as they were.
    ValidarValores(conUnidades, false, contexto);
    EXPECT_EQ(conUnidades.texto(74), QStringLiteral("10"));
    EXPECT_EQ(conUnidades.texto(84), QStringLiteral("4"));
}

// The corrector-index line depends on item 6 of the context and comes only when no other rule has
// failed. The blocks share one context, so a value set in one still holds in the next.
TEST(ValidarValores, IndicesCorrectoresSoloCuandoTodoLoDemasPasa) {
    Contexto sinHabitantes;
    sinHabitantes.habitantes = QStringLiteral("0");
    {
        ModeloCampos m = modelo("ModulosEmpre", kModulo);
        const ResultadoValidacion r = ValidarValores(m, false, sinHabitantes);
        // The row that passes the table test with "3" inhabitants fails here with "0". The focus
        // goes to the units field, and the flag tells the caller to open the indices.
        EXPECT_EQ(r.lineas, QStringList{"=> Debe informar datos en el apartado de índices correctores."});
        EXPECT_EQ(r.campoFoco, 6);
        EXPECT_TRUE(r.abrirIndicesCorrectores);
    }
    {
        // An empty item must act like "0". It stays empty for the remaining blocks.
        sinHabitantes.habitantes = QString();  // a new activity: the item is still empty
        ModeloCampos m = modelo("ModulosEmpre", kModulo);
        EXPECT_TRUE(ValidarValores(m, false, sinHabitantes).abrirIndicesCorrectores);
    }
    {
        ModeloCampos m = modelo("ModulosEmpre", kModulo);
        // Same row and same empty item as above; only the second argument differs, and it lifts
        // the requirement.
        const ResultadoValidacion r = ValidarValores(m, true, sinHabitantes);  // from the indices icon
        EXPECT_TRUE(r.valido());
        EXPECT_FALSE(r.abrirIndicesCorrectores);
    }
    {
        // A heading of dashes does not bring the missing-heading line, and with zero units the row
        // passes although item 6 is still empty.
        ModeloCampos m = modelo("ModulosEmpre", {{0, " --- "}, {6, "0"}});
        EXPECT_TRUE(ValidarValores(m, false, sinHabitantes).valido());
    }
    {
        ModeloCampos m = modelo("ModulosEmpre", {{0, "6441"}, {6, "2"}, {73, "1800"}, {57, "31-13-2024"}});
        const ResultadoValidacion r = ValidarValores(m, false, sinHabitantes);
        // There is no month 13, so the date line appears alone: the index line is held back and
        // the flag stays off.
        EXPECT_EQ(r.lineas, QStringList{"=> La fecha de baja es incorrecta."});
        EXPECT_FALSE(r.abrirIndicesCorrectores);
    }
}

// Fields 15, 22, 23 and 24 are entity, office, control digits and account, and 41 takes the
// prefix. ES91 belongs to the account with 45 in place, so the digits have to be filled in before
// the prefix is worked out.
TEST(ValidarValores, BancoDelContribuyenteYPrefijoIban) {
    DialogosGuion guion;
    InstalarDialogos instalado(guion);
    Contexto contexto;
    // No NIF: the save is refused, but control digits and IBAN prefix are written.
    ModeloCampos m = modelo("EntradaDatos", {{15, "2100"}, {22, "0418"}, {23, ""}, {24, "0200051332"}, {41, ""}});
    const ResultadoValidacion r = ValidarValores(m, false, contexto);
    EXPECT_EQ(r.lineas, QStringList{"=> Se ha de informar el NIF."});
    EXPECT_EQ(m.texto(23), QStringLiteral("45"));
    EXPECT_EQ(m.texto(41), QStringLiteral("ES91"));
    // Empty control digits are completed without a question.
    EXPECT_TRUE(guion.mostrados().empty());
}

// The account calls for 06, so the typed 00 raises a question. Answering No keeps 00 and is not a
// validation failure: the result is still valid and the prefix is written. For a partner it goes
// to field 28, not 41.
TEST(ValidarValores, BancoDelSocioPreguntaAntesDelResumen) {
    DialogosGuion guion;
    InstalarDialogos instalado(guion);
    // The script is given only part of the message; the real text goes on with the question about
    // replacing the digits.
    guion.esperarMensaje(QStringLiteral("El dígito de control 00 de la cuenta bancaria no es correcto."), Respuesta::No);
    Contexto contexto;
    ModeloCampos m = modelo("Socios", {{0, "1"}, {29, "50"}, {15, "1234"}, {22, "5678"}, {23, "00"}, {24, "1234567890"}});
    EXPECT_TRUE(ValidarValores(m, false, contexto).valido());
    EXPECT_EQ(m.texto(23), QStringLiteral("00"));
    EXPECT_EQ(m.texto(28).left(2), QStringLiteral("ES"));
    EXPECT_EQ(m.texto(28).size(), 4);
}

TEST(ValidarDCBanco, DigitosCalculadosYPregunta) {
    // Each digit is a weighted sum taken modulo 11 and subtracted from 11. Entity and office give
    // 231, remainder 0, so 11, which is written as 0. The account gives 280, remainder 5, so 6.
    EXPECT_EQ(DigitosControlCCC(QStringLiteral("1234"), QStringLiteral("5678"), QStringLiteral("1234567890")), QStringLiteral("06"));
    // Here the sums are 95 and 105, with remainders 7 and 6, which give 4 and 5.
    EXPECT_EQ(DigitosControlCCC(QStringLiteral("2100"), QStringLiteral("0418"), QStringLiteral("0200051332")), QStringLiteral("45"));
    // A short entity counts as filled with zeros on the right.
    EXPECT_EQ(DigitosControlCCC(QStringLiteral(" 21 "), QStringLiteral("0418"), QStringLiteral("0200051332")),
              DigitosControlCCC(QStringLiteral("2100"), QStringLiteral("0418"), QStringLiteral("0200051332")));
    // An entity with no text is not padded with zeros like a short one; there is no result at all.
    EXPECT_EQ(DigitosControlCCC(QString(), QStringLiteral("0418"), QStringLiteral("0200051332")), std::nullopt);

    DialogosGuion guion;
    InstalarDialogos instalado(guion);
    const QString e = QStringLiteral("1234"), o = QStringLiteral("5678"), c = QStringLiteral("1234567890");
    // Missing, blank and already correct digits all end as 06 without a box. Only digits that
    // differ from the calculated ones lead to a question.
    EXPECT_EQ(ValidarDCBanco(e, o, QString(), c), QStringLiteral("06"));
    EXPECT_EQ(ValidarDCBanco(e, o, QStringLiteral(" "), c), QStringLiteral("06"));
    EXPECT_EQ(ValidarDCBanco(e, o, QStringLiteral("06"), c), QStringLiteral("06"));
    EXPECT_TRUE(guion.mostrados().empty());

    guion.esperarMensaje(QStringLiteral("¿Desea reemplazarlo por 06?"), Respuesta::No);
    // No keeps the typed 00, and the same call answered with Si below returns the calculated 06.
    EXPECT_EQ(ValidarDCBanco(e, o, QStringLiteral("00"), c), QStringLiteral("00"));
    guion.esperarMensaje(QStringLiteral("¿Desea reemplazarlo por 06?"), Respuesta::Si);
    EXPECT_EQ(ValidarDCBanco(e, o, QStringLiteral("00"), c), QStringLiteral("06"));
    // Fatal on purpose, because the next lines index the list and must not read past its end.
    ASSERT_EQ(guion.mostrados().size(), 2u);
    EXPECT_EQ(guion.mostrados()[0].texto,
              QStringLiteral("El dígito de control 00 de la cuenta bancaria no es correcto.\n¿Desea reemplazarlo por 06?"));
    EXPECT_EQ(guion.mostrados()[0].titulo, QStringLiteral("Información"));
    EXPECT_EQ(guion.mostrados()[0].botones, ui::Botones::SiNo);
}

TEST(ValidarDCBanco, CuentaNoNumerica) {
    DialogosGuion guion;
    InstalarDialogos instalado(guion);
    // Not a number at all: the digits come back as received, nothing is shown.
    EXPECT_EQ(ValidarDCBanco(QStringLiteral("12a4"), QStringLiteral("5678"), QStringLiteral("45"), QStringLiteral("1")),
              QStringLiteral("45"));
    EXPECT_EQ(ValidarDCBanco(QStringLiteral("1234"), QString(), QStringLiteral("45"), QStringLiteral("1")), QStringLiteral("45"));
    EXPECT_TRUE(guion.mostrados().empty());
    // Reads as a number but holds a separator: told, and the typed digits are kept.
    guion.esperarMensaje(QStringLiteral("La cuenta corriente ha de ser numérica."));
    EXPECT_EQ(ValidarDCBanco(QStringLiteral("1234"), QStringLiteral("5678"), QStringLiteral("45"), QStringLiteral("12.5")),
              QStringLiteral("45"));
    guion.esperarMensaje(QStringLiteral("La cuenta corriente ha de ser numérica."));
    // A minus sign also reads as a number, so the box appears. The digits were empty and come back
    // empty, not calculated.
    EXPECT_EQ(ValidarDCBanco(QStringLiteral("-123"), QStringLiteral("5678"), QString(), QStringLiteral("1234567890")), QString());
}

// The text is a heading, a blank line and then the messages, each ended by a line break, the last
// one too.
TEST(MostrarValidaciones, ResumenEnUnaCaja) {
    const QStringList lineas = {"=> Se ha de informar un Epígrafe.", "=> Los Días de temporada no pueden superar los 190 días."};
    EXPECT_EQ(TextoValidaciones(lineas),
              QStringLiteral("Verificar los siguientes datos:\n\n=> Se ha de informar un Epígrafe.\n"
                             "=> Los Días de temporada no pueden superar los 190 días.\n"));
    DialogosGuion guion;
    InstalarDialogos instalado(guion);
    // A result without lines lets the save go on. Nothing has been scripted yet, and the final
    // count of one box shows that this call opened none.
    EXPECT_TRUE(MostrarValidaciones(ResultadoValidacion{}));
    guion.esperarMensaje(QStringLiteral("Verificar los siguientes datos:"));
    ResultadoValidacion r;
    r.lineas = lineas;
    r.campoFoco = 1;
    // False tells the caller to stop the save; all the lines go into a single box.
    EXPECT_FALSE(MostrarValidaciones(r));
    ASSERT_EQ(guion.mostrados().size(), 1u);
    EXPECT_EQ(guion.mostrados()[0].titulo, QStringLiteral("Validaciones"));
    EXPECT_EQ(guion.mostrados()[0].icono, ui::Icono::Informacion);
    EXPECT_EQ(guion.mostrados()[0].texto, TextoValidaciones(lineas));
}

}  // namespace
}  // namespace tesmira::mnt
