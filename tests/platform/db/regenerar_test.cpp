// Rebuilding a database from a newer source while keeping the rows entered into
// the older file: rates entered or edited survive, shipped rows follow the new
// source, and tables outside the kept ones come from the source alone.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "platform/db/basedatos.h"
#include "platform/db/fuente_esquema.h"

using namespace tesmira;
using namespace tesmira::db;

namespace {

// Rows in `row` lines belong to the table above them.
FuenteEsquema fuente(const QString& tarifas, const QString& textos = {}) {
    return analizarFuenteEsquema("table Tarifas\n"
                                 "    Clave      TEXT(5)\n"
                                 "    Precio     CURRENCY\n"
                                 "    Nota       TEXT(10)\n"
                                 "    index Principal primary (Clave)\n" +
                                     tarifas +
                                     "\ntable Textos\n"
                                     "    Clave      TEXT(5)\n"
                                     "    Texto      TEXT(20)\n"
                                     "    index Principal primary (Clave)\n" +
                                     textos,
                                 "prueba");
}

std::map<QString, QString> filas(const QString& ruta, const QString& tabla) {
    Workspace ws;
    Database& d = ws.openDatabase(ruta, "d", {.readOnly = true});
    std::map<QString, QString> r;
    Recordset rs = d.openRecordset("SELECT * FROM " + d.table(tabla), {}, RecordsetType::Snapshot);
    for (; !rs.eof(); rs.moveNext()) r[rs.value(0).toString()] = rs.value(1).toString() + (rs.fieldCount() > 2 ? "|" + rs.value(2).toString() : QString());
    return r;
}

TEST(RegenerarConservando, KeepsEnteredRatesAndDropsStaleShippedRows) {
    QTemporaryDir dir;
    const QString ruta = dir.path() + "/ref.MDB";
    const FuenteEsquema vieja = fuente(R"(
    row ("A", 1, "a")
    row ("B", 2, "b")
    row ("E", 5, "e")
    row ("F", 6, "f")
)", R"(    row ("T1", "viejo"))");
    ASSERT_EQ(vieja.filas.size(), 5u);
    generarBaseDatos(vieja, ruta);
    {
        // The editor: B edited, C added, F deleted; a text edited in a table that is not kept.
        Workspace ws;
        Database& d = ws.openDatabase(ruta, "d");
        d.execute("UPDATE " + d.table("Tarifas") + " SET Precio = 2.5 WHERE Clave = 'B'");
        d.execute("INSERT INTO " + d.table("Tarifas") + " (Clave, Precio, Nota) VALUES ('C', 3.125, 'c')");
        d.execute("DELETE FROM " + d.table("Tarifas") + " WHERE Clave = 'F'");
        d.execute("UPDATE " + d.table("Textos") + " SET Texto = 'editado' WHERE Clave = 'T1'");
    }
    const FuenteEsquema nueva = fuente(R"(
    row ("A", 10, "a2")
    row ("B", 20, "b2")
    row ("D", 4, "d")
    row ("F", 60, "f2")
)", R"(    row ("T2", "nuevo"))");
    regenerarConservando(nueva, &vieja, ruta, {"Tarifas"});
    const std::map<QString, QString> esperado = {
        {"A", "10|a2"},    // shipped, not edited: the new value
        {"B", "2.5|b"},    // edited: kept
        {"C", "3.125|c"},  // added: kept
        {"D", "4|d"},      // new in the source
        {"F", "60|f2"},    // deleted in the file: the shipped row comes back
    };                     // E: shipped before, gone from the source: gone
    EXPECT_EQ(filas(ruta, "Tarifas"), esperado);
    EXPECT_EQ(filas(ruta, "Textos"), (std::map<QString, QString>{{"T2", "nuevo"}}));

    // A second rebuild from the same source changes nothing.
    regenerarConservando(nueva, &nueva, ruta, {"Tarifas"});
    EXPECT_EQ(filas(ruta, "Tarifas"), esperado);
}

TEST(RegenerarConservando, WithoutTheOldSourceEveryRowOfTheFileIsKept) {
    QTemporaryDir dir;
    const QString ruta = dir.path() + "/ref.MDB";
    generarBaseDatos(fuente(""), ruta);
    {
        Workspace ws;
        Database& d = ws.openDatabase(ruta, "d");
        d.execute("INSERT INTO " + d.table("Tarifas") + " (Clave, Precio, Nota) VALUES ('A', 1.234, 'mio')");
    }
    regenerarConservando(fuente(R"(
    row ("A", 9, "x")
    row ("B", 2, "b")
)"), nullptr, ruta, {"Tarifas"});
    EXPECT_EQ(filas(ruta, "Tarifas"), (std::map<QString, QString>{{"A", "1.234|mio"}, {"B", "2|b"}}));
}

TEST(RegenerarConservando, WithoutAnOldFileItIsAPlainBuild) {
    QTemporaryDir dir;
    const QString ruta = dir.path() + "/ref.MDB";
    regenerarConservando(fuente(R"(
    row ("A", 1, "a")
)"), nullptr, ruta, {"Tarifas"});
    EXPECT_EQ(filas(ruta, "Tarifas"), (std::map<QString, QString>{{"A", "1|a"}}));
}

}  // namespace
