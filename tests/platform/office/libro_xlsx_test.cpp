#include <gtest/gtest.h>

#include <QDate>
#include <QTemporaryDir>

#include "fixtures/services/xlsx_leido.h"
#include "platform/office/libro_xlsx.h"

using namespace tesmira::office;

TEST(LibroXlsx, TiposDeValor) {
    QTemporaryDir dir;
    const QString ruta = dir.filePath(QStringLiteral("l.xlsx"));
    LibroXlsx libro(ruta, dir.path());
    ASSERT_TRUE(libro.nuevaHoja(QStringLiteral("Datos")));
    EXPECT_TRUE(libro.escribir(0, 0, 42));
    EXPECT_TRUE(libro.escribir(0, 1, 2.5));
    EXPECT_TRUE(libro.escribir(0, 2, QStringLiteral("texto con ñ")));
    EXPECT_TRUE(libro.escribir(0, 3, QDate(2024, 2, 29)));
    EXPECT_TRUE(libro.escribir(0, 4, QVariant(), EstiloCelda{true, QColor(0x12, 0x34, 0x56)}));
    EXPECT_TRUE(libro.escribir(1, 0, QStringLiteral("")));
    EXPECT_TRUE(libro.anchoColumna(2, 30));
    ASSERT_TRUE(libro.cerrar()) << libro.error().toStdString();

    const auto x = tesmira::pruebas::leerXlsx(ruta);
    ASSERT_TRUE(x.has_value());
    EXPECT_EQ(x->hojas, QStringList{QStringLiteral("Datos")});
    EXPECT_EQ(x->valor("A1"), QStringLiteral("42"));
    EXPECT_EQ(x->valor("B1"), QStringLiteral("2.5"));
    EXPECT_EQ(x->valor("C1"), QStringLiteral("texto con ñ"));
    EXPECT_EQ(x->celdas.at("D1").tipo, QStringLiteral("n"));
    EXPECT_EQ(x->valor("D1"), QStringLiteral("45351"));  // the sheet's serial day of 29-02-2024
    EXPECT_TRUE(x->negrita("E1"));
    EXPECT_EQ(x->relleno("E1"), QStringLiteral("FF123456"));
    EXPECT_DOUBLE_EQ(x->anchos.at(3), 30.0 + 0.7109375);  // the format stores the padded width
}

TEST(LibroXlsx, NombresDeHojaQueElFormatoRechaza) {
    QTemporaryDir dir;
    for (const char* nombre : {"a/b", "con [corchetes]", "una hoja con un nombre de más de 31"}) {
        LibroXlsx libro(dir.filePath(QStringLiteral("x.xlsx")));
        EXPECT_FALSE(libro.nuevaHoja(QString::fromUtf8(nombre))) << nombre;
        EXPECT_FALSE(libro.error().isEmpty());
        EXPECT_FALSE(libro.escribir(0, 0, 1));
    }
}

TEST(LibroXlsx, AnchoParaTexto) {
    EXPECT_DOUBLE_EQ(anchoParaTexto(QString()), 8.43);
    EXPECT_GT(anchoParaTexto(QStringLiteral("0123456789012345")), 16.0);
    EXPECT_GT(anchoParaTexto(QStringLiteral("ABCDEFGHIJ")), anchoParaTexto(QStringLiteral("abcdefghij")));
    EXPECT_GT(anchoParaTexto(QStringLiteral("abcdefghij"), true), anchoParaTexto(QStringLiteral("abcdefghij")));
    EXPECT_DOUBLE_EQ(anchoParaTexto(QString(400, u'x')), 255.0);
    EXPECT_LT(anchoParaTexto(QStringLiteral("corto\nuna línea bastante más larga")), 40.0);
}
