/*
 * Writes workbooks with LibroXlsx into a temporary folder, closes them and reads the stored cells,
 * styles and page settings back with leerXlsx. Writing takes zero-based row and column numbers
 * while reading uses sheet names, so (0, 4) is checked as E1. The workbook is put together in a
 * separate file and reaches its final path when cerrar succeeds, so a test must close before it
 * reads. The last test relies on that same order to show that an abandoned or failed workbook does
 * not disturb an earlier one.
 */
#include <gtest/gtest.h>

#include <QDate>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "fixtures/services/xlsx_leido.h"
#include "platform/office/libro_xlsx.h"

using namespace tesmira::office;

// Passes an integer, a real, a text, a date, a styled blank and an empty text through the same
// escribir call and checks how the first five are stored.
TEST(LibroXlsx, TiposDeValor) {
    QTemporaryDir dir;
    const QString ruta = dir.filePath(QStringLiteral("l.xlsx"));
    LibroXlsx libro(ruta, dir.path());
    ASSERT_TRUE(libro.nuevaHoja(QStringLiteral("Datos")));
    EXPECT_TRUE(libro.escribir(0, 0, 42));
    EXPECT_TRUE(libro.escribir(0, 1, 2.5));
    EXPECT_TRUE(libro.escribir(0, 2, QStringLiteral("texto con ñ")));
    EXPECT_TRUE(libro.escribir(0, 3, QDate(2024, 2, 29)));
    EstiloCelda conFondo;
    conFondo.negrita = true;
    conFondo.fondo = QColor(0x12, 0x34, 0x56);
    // A null value with a style still has to produce a cell, since the fill and the bold are read
    // back from E1.
    EXPECT_TRUE(libro.escribir(0, 4, QVariant(), conFondo));
    EXPECT_TRUE(libro.escribir(1, 0, QStringLiteral("")));
    EXPECT_TRUE(libro.anchoColumna(2, 30));
    ASSERT_TRUE(libro.cerrar()) << libro.error().toStdString();

    const auto x = tesmira::pruebas::leerXlsx(ruta);
    ASSERT_TRUE(x.has_value());
    EXPECT_EQ(x->hojas, QStringList{QStringLiteral("Datos")});
    EXPECT_EQ(x->valor("A1"), QStringLiteral("42"));
    EXPECT_EQ(x->valor("B1"), QStringLiteral("2.5"));
    EXPECT_EQ(x->valor("C1"), QStringLiteral("texto con ñ"));
    // A date is stored as a plain number; what makes it look like a date is the cell's format.
    EXPECT_EQ(x->celdas.at("D1").tipo, QStringLiteral("n"));
    EXPECT_EQ(x->valor("D1"), QStringLiteral("45351"));  // the sheet's serial day of 29-02-2024
    EXPECT_TRUE(x->negrita("E1"));
    // The colour gains an opaque alpha byte in front: 12 34 56 becomes FF123456.
    EXPECT_EQ(x->relleno("E1"), QStringLiteral("FF123456"));
    // The reader numbers columns from 1, so column 2 of the writer is found under 3.
    EXPECT_DOUBLE_EQ(x->anchos.at(3), 30.0 + 0.7109375);  // the format stores the padded width
}

// A slash, square brackets and a name of 35 characters, over the limit of 31, are refused by
// nuevaHoja itself and not left to surface when closing.
TEST(LibroXlsx, NombresDeHojaQueElFormatoRechaza) {
    QTemporaryDir dir;
    for (const char* nombre : {"a/b", "con [corchetes]", "una hoja con un nombre de más de 31"}) {
        LibroXlsx libro(dir.filePath(QStringLiteral("x.xlsx")));
        EXPECT_FALSE(libro.nuevaHoja(QString::fromUtf8(nombre))) << nombre;
        EXPECT_FALSE(libro.error().isEmpty());
        // With the sheet refused there is nowhere to put a cell, so writing reports failure too.
        EXPECT_FALSE(libro.escribir(0, 0, 1));
    }
}

// Pins the estimate by its limits and comparisons instead of exact widths: 8.43 for an empty text,
// 255 as the ceiling, and wider results for capitals than for lower case.
TEST(LibroXlsx, AnchoParaTexto) {
    EXPECT_DOUBLE_EQ(anchoParaTexto(QString()), 8.43);
    EXPECT_GT(anchoParaTexto(QStringLiteral("0123456789012345")), 16.0);
    EXPECT_GT(anchoParaTexto(QStringLiteral("ABCDEFGHIJ")), anchoParaTexto(QStringLiteral("abcdefghij")));
    EXPECT_GT(anchoParaTexto(QStringLiteral("abcdefghij"), true), anchoParaTexto(QStringLiteral("abcdefghij")));
    EXPECT_DOUBLE_EQ(anchoParaTexto(QString(400, u'x')), 255.0);
    // The text spans two lines, the longer of them 28 characters, and the width has to stay below
    // 40.
    EXPECT_LT(anchoParaTexto(QStringLiteral("corto\nuna línea bastante más larga")), 40.0);
}

TEST(LibroXlsx, EstilosCombinacionesFormulasYPagina) {
    QTemporaryDir dir;
    const QString ruta = dir.filePath(QStringLiteral("e.xlsx"));
    LibroXlsx libro(ruta, dir.path());
    ASSERT_TRUE(libro.nuevaHoja(QStringLiteral("BIENES-INVERSIÓN")));
    EstiloCelda e;
    e.fuente = QStringLiteral("Arial");
    e.tamano = 8;
    e.negrita = true;
    e.cursiva = true;
    e.color = QColor(0xFF, 0, 0);
    // The sections apply to positive, negative and zero values in that order; the lone # in the
    // third shows nothing for a zero.
    e.formatoNumero = QStringLiteral("#,##0.00;-#,##0.00;#");
    e.horizontal = AlineacionH::Derecha;
    e.vertical = AlineacionV::Centro;
    // The first and third flags are the left and bottom edges, as the borders read back from A1
    // show.
    e.bordes = {true, false, true, false};
    EXPECT_TRUE(libro.escribir(0, 0, -1.5, e));
    EXPECT_TRUE(libro.escribir(0, 1, 2.5, e));  // same style, same format entry
    EstiloCelda caja;
    caja.bordes = Bordes::todos();
    caja.horizontal = AlineacionH::Centro;
    // The corners are given as first row, first column, last row, last column: (1, 0) to (2, 2) is
    // A2:C3.
    EXPECT_TRUE(libro.combinar(1, 0, 2, 2, QStringLiteral("Grupo"), caja));
    // The leading = is accepted here but not stored. The last argument is the result saved beside
    // the formula, -1.5 + 2.5 = 1, which a reader can show without calculating.
    EXPECT_TRUE(libro.escribirFormula(3, 0, QStringLiteral("=A1+B1"), 1.0));
    EstiloCelda fecha;
    fecha.formatoNumero = QStringLiteral("@");
    // No number format is given, so the date receives dd/mm/yyyy, checked in B4.
    EXPECT_TRUE(libro.escribir(3, 1, QDate(2024, 2, 29), EstiloCelda{}));
    // The @ format marks the cell as text, and "2024" must stay a string instead of becoming a
    // number.
    EXPECT_TRUE(libro.escribir(3, 2, QStringLiteral("2024"), fecha));
    libro.apaisado();
    // nullopt keeps the default margin, read back as 0.7 on the left. The given values are in
    // points and are stored in inches, so 20 becomes 20/72.
    libro.margenes(std::nullopt, 0.0, 20.0, 0.0);
    ASSERT_TRUE(libro.cerrar()) << libro.error().toStdString();
    // Nothing of the work in progress is left beside the workbook.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("e.xlsx")});

    const auto x = tesmira::pruebas::leerXlsx(ruta);
    ASSERT_TRUE(x.has_value());
    EXPECT_EQ(x->hojas, QStringList{QStringLiteral("BIENES-INVERSIÓN")});
    const auto f = x->fuente(QStringLiteral("A1"));
    EXPECT_EQ(f.nombre, QStringLiteral("Arial"));
    EXPECT_EQ(f.tamano, 8.0);
    EXPECT_TRUE(f.negrita);
    EXPECT_TRUE(f.cursiva);
    EXPECT_EQ(f.color, QStringLiteral("FFFF0000"));
    EXPECT_EQ(x->formato(QStringLiteral("A1")), QStringLiteral("#,##0.00;-#,##0.00;#"));
    EXPECT_EQ(x->estiloDe(QStringLiteral("A1")).horizontal, QStringLiteral("right"));
    EXPECT_EQ(x->estiloDe(QStringLiteral("A1")).vertical, QStringLiteral("center"));
    const auto b = x->borde(QStringLiteral("A1"));
    EXPECT_EQ(b.izquierda, QStringLiteral("thin"));
    EXPECT_EQ(b.abajo, QStringLiteral("thin"));
    EXPECT_EQ(b.arriba, QString());
    EXPECT_EQ(b.derecha, QString());
    // Equal styles share one entry; a new entry per cell would make the style table grow with the
    // sheet.
    EXPECT_EQ(x->celda(QStringLiteral("A1"))->estilo, x->celda(QStringLiteral("B1"))->estilo);

    EXPECT_EQ(x->combinadas, QStringList{QStringLiteral("A2:C3")});
    EXPECT_EQ(x->valor(QStringLiteral("A2")), QStringLiteral("Grupo"));
    // The outline only: the middle cell of the lower row has just its bottom edge.
    EXPECT_EQ(x->borde(QStringLiteral("A2")).izquierda, QStringLiteral("thin"));
    EXPECT_EQ(x->borde(QStringLiteral("A2")).arriba, QStringLiteral("thin"));
    // A3 lies below A2 inside the merged block, so the edge between them is not drawn.
    EXPECT_EQ(x->borde(QStringLiteral("A2")).abajo, QString());
    const auto medio = x->borde(QStringLiteral("B3"));
    EXPECT_EQ(medio.abajo, QStringLiteral("thin"));
    // The joined text is empty when none of the three edges is set, so one comparison covers them.
    EXPECT_EQ(medio.izquierda + medio.derecha + medio.arriba, QString());
    EXPECT_EQ(x->borde(QStringLiteral("C2")).derecha, QStringLiteral("thin"));
    EXPECT_EQ(x->estiloDe(QStringLiteral("C3")).horizontal, QStringLiteral("center"));

    EXPECT_EQ(x->celda(QStringLiteral("A4"))->formula, QStringLiteral("A1+B1"));
    EXPECT_EQ(x->valor(QStringLiteral("A4")), QStringLiteral("1"));
    EXPECT_EQ(x->formato(QStringLiteral("B4")), QStringLiteral("dd/mm/yyyy"));
    EXPECT_EQ(x->formato(QStringLiteral("C4")), QStringLiteral("@"));
    EXPECT_EQ(x->celda(QStringLiteral("C4"))->tipo, QStringLiteral("s"));
    EXPECT_EQ(x->orientacion, QStringLiteral("landscape"));
    EXPECT_DOUBLE_EQ(x->margenes.at(QStringLiteral("right")), 0.0);
    EXPECT_DOUBLE_EQ(x->margenes.at(QStringLiteral("top")), 20.0 / 72.0);
    EXPECT_DOUBLE_EQ(x->margenes.at(QStringLiteral("left")), 0.7);
}

// A workbook that does not reach its end leaves the previous file as it was.
TEST(LibroXlsx, UnFalloDejaElLibroAnterior) {
    QTemporaryDir dir;
    const QString ruta = dir.filePath(QStringLiteral("v.xlsx"));
    // ASSERT_TRUE needs a function that returns nothing, and here it leaves just the lambda. The
    // file is flushed and closed when f goes out of scope.
    auto escribirViejo = [&] {
        QFile f(ruta);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("viejo");
    };
    auto contenido = [&] {
        QFile f(ruta);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    escribirViejo();
    {
        // This workbook is destroyed without cerrar, which has to discard it and leave the old
        // file alone.
        LibroXlsx libro(ruta, dir.path());
        ASSERT_TRUE(libro.nuevaHoja());
        ASSERT_TRUE(libro.escribir(0, 0, 1));
        EXPECT_EQ(contenido(), "viejo");  // still being put together
    }
    EXPECT_EQ(contenido(), "viejo");
    {
        // The file under construction cannot be written when the time comes.
        LibroXlsx libro(ruta, dir.path());
        ASSERT_TRUE(libro.nuevaHoja());
        ASSERT_TRUE(libro.escribir(0, 0, 1));
        // The working file sits beside the target under a name with a leading dot, so the listing
        // needs QDir::Hidden to find it.
        const QStringList provisionales = QDir(dir.path()).entryList({QStringLiteral(".v.xlsx.*")}, QDir::Files | QDir::Hidden);
        ASSERT_EQ(provisionales.size(), 1);
        ASSERT_TRUE(QFile::remove(dir.filePath(provisionales[0])));
        // A directory with the same name cannot be opened for writing, whatever rights the user
        // running the test has, so cerrar is sure to fail.
        ASSERT_TRUE(QDir(dir.path()).mkdir(provisionales[0]));
        EXPECT_FALSE(libro.cerrar());
        // Removed while libro still exists, so the final listing shows what the workbook itself
        // leaves behind.
        ASSERT_TRUE(QDir(dir.path()).rmdir(provisionales[0]));
        EXPECT_FALSE(libro.error().isEmpty());
    }
    EXPECT_EQ(contenido(), "viejo");
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("v.xlsx")});
    {
        // A missing folder is reported from construction onwards, and later calls return false
        // instead of working on a file that could not be created.
        LibroXlsx libro(dir.filePath(QStringLiteral("no-existe/x.xlsx")));
        EXPECT_FALSE(libro.error().isEmpty());
        EXPECT_FALSE(libro.nuevaHoja());
        EXPECT_FALSE(libro.cerrar());
    }
}
