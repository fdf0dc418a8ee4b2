// Placing the fields of a page record from the layout's descriptors over a small
// open return, without a window.
#include <gtest/gtest.h>

#include <QLocale>

#include "forms/impreso_prueba.h"
#include "output/colocar_campos.h"
#include "shell/errores.h"
#include "support/dialogos_guion.h"

namespace tesmira::pruebas {
namespace {

using namespace output;

// A cell value put into the fixture return before a case.
struct Valor {
    // Both values are written to the cell, numero as its amount and texto as its text, and the
    // kind in the descriptor decides which one is used. A case with only an amount leaves the text
    // empty.
    int hoja;
    int casilla;
    double numero;
    const char* texto = "";
};

// Pages 1, 3 and 6: text boxes 1 and 10, amounts 2 to 5, 49 and 56 on page 1;
// box 2 on page 3 and box 1 on page 6.
forms::ImpresoAbierto formulario() {
    // Each entry gives page, slot, box and kind. Box 2 is at slot 1 on page 1 but at slot 0 on
    // page 3, so a descriptor that takes its value from page 3 fails if it is looked up with the
    // map of page 1. Pages 2, 4 and 5 have no boxes.
    return impresoDe(6, {{1, 0, 1, "A"},
                         {1, 1, 2, "N"},
                         {1, 2, 3, "N"},
                         {1, 3, 4, "N"},
                         {1, 4, 5, "N"},
                         {1, 5, 10, "A"},
                         {1, 6, 49, "N"},
                         {1, 7, 56, "N"},
                         {3, 0, 2, "N"},
                         {6, 0, 1, "A"}});
}

// One placement from start to end: the descriptors and cell values going in, the record and flag
// before, and the same two after. The flag is 0 while nothing worth declaring has been placed and
// -1 once something has. An empty error means that the placement must succeed without any report.
struct Caso {
    const char* nombre;
    const char* modelo;
    int hoja;
    int indice;                        // line of the first descriptor; the rest follow
    std::vector<const char*> lineas;   // the descriptors, as the layout writes them
    std::vector<Valor> valores;
    const char* antes;                 // the record before
    int marcaAntes;
    const char* despues;               // the record after, blanks to its length left out
    int marcaDespues;
    const char* error = "";            // the report, when the placement fails
    int inicioDespues = 0;             // the first descriptor's Inicio afterwards, when checked
};

// Record of 30 characters unless the case says otherwise.
const char* const k30 = "                              ";

// In a descriptor the fifth value is the kind, the sixth the box, the tenth the auxiliary mark,
// and the last three are start, length and source page. An empty source page means the record's
// own page. Starts count from 1.
const std::vector<Caso>& casos() {
    // Some results worked out: -2.345 rounds to 2.35 and gives an N and nine digits, N000000235.
    // In the overlap, 123.45 first writes 0000012345, then the text puts XY and a blank over
    // positions 5 to 7, leaving 0000XY 345. Writing at 4 in a record of five characters keeps only
    // AB. On page 6 of 131, a start of 14 becomes 12.
    static const std::vector<Caso> c{
        {"empty text leaves record and flag", "111", 1, 2, {"1,0,0,,A,1,,0,0,0,,,3,10,"}, {}, k30, 0, k30, 0},
        {"only the first pair of blanks is reduced", "111", 1, 2, {"1,0,0,,A,1,,0,0,0,,,1,12,"},
         {{1, 1, 0, "  a  b  c "}}, k30, 0, "A B  C                        ", -1},
        {"text with the auxiliary box loses blanks and dots", "111", 1, 2, {"1,0,0,,A,1,,0,0,1,,,1,12,"},
         {{1, 1, 0, "B-12.345 678"}}, k30, 0, "B-12345678                    ", -1},
        {"zero amount is zeros and no flag", "111", 1, 2, {"1,0,0,,N,2,,0,0,0,,,1,10,"}, {{1, 2, 0}}, k30, 0,
         "0000000000                    ", 0},
        {"one cent raises the flag", "111", 1, 2, {"1,0,0,,N,2,,0,0,0,,,1,10,"}, {{1, 2, 0.01}}, k30, 0,
         "0000000001                    ", -1},
        {"zero percentage is zeros and no flag", "111", 1, 2, {"1,0,0,,P,2,,0,0,0,,,1,5,"}, {{1, 2, 0}}, k30, 0,
         "00000                         ", 0},
        {"a percentage raises the flag", "111", 1, 2, {"1,0,0,,P,2,,0,0,0,,,1,5,"}, {{1, 2, 21}}, k30, 0,
         "02100                         ", -1},
        {"a third decimal rounds the cents", "111", 1, 2, {"1,0,0,,N,2,,0,0,0,,,1,10,"}, {{1, 2, 1.996}}, k30, 0,
         "0000000200                    ", -1},
        {"a half cent rounds away from zero", "111", 1, 2, {"1,0,0,,N,2,,0,0,0,,,1,10,"}, {{1, 2, -2.345}}, k30, 0,
         "N000000235                    ", -1},
        {"just under a thousand million fits", "111", 1, 2, {"1,0,0,,N,2,,0,0,0,,,1,13,"}, {{1, 2, 999999999.99}},
         k30, 0, "0099999999999                 ", -1},
        {"a thousand million does not", "111", 1, 2, {"1,0,0,,N,2,,0,0,0,,,1,13,"}, {{1, 2, 1000000000}}, k30, 0,
         k30, 0, "El importe de la casilla 2 de la página 1 del modelo 111 no cabe en el fichero."},
        {"the first two fields only flag amounts", "111", 1, 1, {"1,0,0,,A,1,,0,0,0,,,1,3,"},
         {{1, 1, 0, "abc"}}, k30, 0, "ABC                           ", 0},
        {"signed amount", "111", 1, 2, {"1,0,0,,Y,3,,0,0,0,,,1,8,"}, {{1, 3, 12.5}}, k30, 0,
         " 0001250                      ", -1},
        {"five decimals", "111", 1, 2, {"1,0,0,,X,4,,0,0,0,,,1,7,"}, {{1, 4, 0.123456}}, k30, 0,
         "0012346                       ", -1},
        {"five decimals of zero do not flag", "111", 1, 2, {"1,0,0,,X,4,,0,0,0,,,1,7,"}, {{1, 4, 0}}, k30, 0,
         "0000000                       ", 0},
        {"ten or more does not fit five decimals", "111", 1, 2, {"1,0,0,,X,4,,0,0,0,,,1,7,"}, {{1, 4, 10}}, k30,
         0, k30, 0, "El importe de la casilla 4 de la página 1 del modelo 111 no cabe en el fichero."},
        {"percentage", "111", 1, 2, {"1,0,0,,P,5,,0,0,0,,,1,5,"}, {{1, 5, 21}}, k30, 0,
         "02100                         ", -1},
        {"six decimals of 303", "303", 1, 2, {"1,0,0,,Z,5,,0,0,0,,,1,10,"}, {{1, 5, 0.1234567}}, k30, 0,
         " 000123457                    ", -1},
        {"source page 3 through its own map", "111", 1, 2, {"1,0,0,,N,2,,0,0,0,,,1,10,3"},
         {{1, 2, 5}, {3, 2, 7}}, k30, 0, "0000000700                    ", -1},
        {"source page that is no number", "111", 1, 2, {"1,0,0,,N,2,,0,0,0,,,1,10,x"}, {}, k30, 0, k30, 0,
         "La página de origen \"x\" de la casilla 2 de la página 1 del modelo 111 no es un número."},
        {"kind B writes nothing", "111", 1, 2, {"1,0,0,,B,2,,0,0,0,,,1,10,"}, {{1, 2, 5}}, k30, 0, k30, 0},
        {"the later of two overlapping fields wins", "111", 1, 2,
         {"1,0,0,,N,2,,0,0,0,,,1,10,", "2,0,0,,A,1,,0,0,0,,,5,3,"}, {{1, 2, 123.45}, {1, 1, 0, "xy"}}, k30, 0,
         "0000XY 345                    ", -1},
        {"a long value is cut at its length", "111", 1, 2, {"1,0,0,,A,1,,0,0,0,,,1,3,"},
         {{1, 1, 0, "abcdef"}}, k30, 0, "ABC                           ", -1},
        {"never past the record's end", "111", 1, 2, {"1,0,0,,A,1,,0,0,0,,,4,10,"}, {{1, 1, 0, "abcdef"}},
         "12345", 0, "123AB", -1},
        {"131 page 6 starts two earlier and flags", "131", 6, 0, {"1,0,0,,A,1,,0,0,0,,,14,2,"},
         {{6, 1, 0, "ab"}}, k30, 0, "           AB                 ", -1, "", 12},
        {"attribution code from box 49", "131", 1, 2, {"1,0,0,,A,10,,0,0,0,,,1,1,B001"},
         {{1, 10, 0, "x"}, {1, 49, 75}, {1, 56, 0}}, k30, 0, "2                             ", -1},
        {"attribution rule off when box 56 is set", "131", 1, 2, {"1,0,0,,A,10,,0,0,0,,,1,1,B001"},
         {{1, 10, 0, "x"}, {1, 49, 75}, {1, 56, 2}}, k30, 0, "X                             ", -1},
        {"a box the page lacks", "111", 1, 2, {"1,0,0,,N,77,,0,0,0,,,1,10,"}, {}, k30, 0, k30, 0,
         "La casilla 77 de la página 1 del modelo 111 no existe en el impreso."},
        {"a source page the return lacks", "111", 1, 2, {"1,0,0,,N,2,,0,0,0,,,1,10,9"}, {}, k30, 0, k30, 0,
         "La casilla 2 de la página 9 del modelo 111 no existe en el impreso."},
        {"an unknown source code gives an empty value", "111", 1, 2, {"1,0,0,Zzzz,N,2,,0,0,0,,,1,4,"},
         {{1, 2, 5}}, k30, 0, "0000                          ", 0},
    };
    return c;
}

// Runs one case on a form and a table of its own, so nothing passes from one case to the next. The
// trace adds the case's name to each failure.
void probar(const Caso& k) {
    SCOPED_TRACE(k.nombre);
    DialogosGuion guion;
    InstalarDialogos instalado(guion);
    QStringList informes;
    // Collects the reports and closes each one at once, so a failing placement neither waits for a
    // user nor goes unseen.
    shell::ponerObservadorPresentarError([&](shell::PresentarError& v) {
        informes << v.Mensaje();
        v.reject();
    });
    forms::ImpresoAbierto im = formulario();
    for (const Valor& v : k.valores) {
        // A null cell here means that the case names a box the form does not have, a slip in the
        // table and not in the placer.
        forms::CampoImpreso* c = im.celda(v.hoja, v.casilla);
        ASSERT_NE(c, nullptr);
        c->ValorNume = v.numero;
        c->ValorAlfa = QString::fromUtf8(v.texto);
    }
    TablaDiseno tabla;
    tabla.dimensionar(kUltimaFilaDiseno, 6);
    for (std::size_t i = 0; i < k.lineas.size(); ++i) {
        QString error;
        const auto d = LeerCampoDiseno(QString::fromUtf8(k.lineas[i]), &error);
        ASSERT_TRUE(d.has_value()) << error.toStdString();
        // The descriptors go to consecutive rows of the page's column, starting at indice. The row
        // matters: text placed from row 1 leaves the flag alone, while from row 2 it raises it.
        tabla(k.indice + static_cast<int>(i), k.hoja) = *d;
    }
    EntornoColocacion entorno;
    // The database is left unset, as none of these cases reads from it.
    entorno.impreso = &im;
    ColocadorCampos colocador(tabla, entorno);
    QString registro = QString::fromUtf8(k.antes);
    int marca = k.marcaAntes;
    bool bien = true;
    // The call stands to the left of the &&, so every descriptor is placed even after one has
    // failed. The record and flag pass from one to the next, which is how a later field can
    // overwrite an earlier one.
    for (std::size_t i = 0; i < k.lineas.size(); ++i)
        bien = colocador.ColocarCamposRegistro(k.hoja, k.indice + static_cast<int>(i), registro, marca,
                                               QStringLiteral("0.000"), QString::fromUtf8(k.modelo), 4) &&
               bien;
    // The expected text is padded to the length the record had before, so the comparison also
    // catches a record that has grown or shrunk.
    const QString esperado = QString::fromUtf8(k.despues).leftJustified(QString::fromUtf8(k.antes).size());
    EXPECT_EQ(registro.toStdString(), esperado.toStdString());
    EXPECT_EQ(marca, k.marcaDespues);
    if (*k.error) {
        EXPECT_FALSE(bien);
        // Exactly one report per failure, naming the box, page and model as well as where it
        // arose.
        ASSERT_EQ(informes.size(), 1);
        EXPECT_TRUE(informes[0].contains(QString::fromUtf8(k.error))) << informes[0].toStdString();
        EXPECT_TRUE(informes[0].contains(QStringLiteral("Rutinas Impreso")));
        EXPECT_TRUE(informes[0].contains(QStringLiteral("Generar PDF")));
    } else {
        EXPECT_TRUE(bien);
        EXPECT_TRUE(informes.isEmpty()) << informes.join("\n").toStdString();
    }
    // The placer changes the start in this same table, so the shift can be read back from it. A
    // zero, the default, means that the case does not check it.
    if (k.inicioDespues) { EXPECT_EQ(tabla(k.indice, k.hoja).Inicio, k.inicioDespues); }
    shell::ponerObservadorPresentarError(nullptr);
}

TEST(ColocarCampos, EachCaseWritesItsBytes) {
    for (const Caso& k : casos()) probar(k);
}

// German writes a comma for decimals and a dot for thousands. Formatting or reading a number with
// the default locale would change the bytes, and the file must not depend on the user's settings.
TEST(ColocarCampos, SameBytesUnderAGermanLocale) {
    // A QLocale built without arguments is a copy of the current default, kept to be put back at
    // the end. A failed check in probar ends at most that case, so the last line is still reached.
    const QLocale antes;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    for (const Caso& k : casos()) probar(k);
    QLocale::setDefault(antes);
}

}  // namespace
}  // namespace tesmira::pruebas
