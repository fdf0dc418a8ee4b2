/*
 * Exercises the repair of a SQLite data file, both through the window and through the bare
 * function. The fixture builds a fresh database in a temporary home before each test, and a dialog
 * script supplies the answers and records what was shown. Repairs are judged from disk: the
 * integrity check, the row count and the list of files left in the folder. Expected dialogs have
 * to be scripted before the click that opens them.
 */
#include "shell/reparar_bd.h"

#include <sqlite3.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolButton>
#include <gtest/gtest.h>

#include "platform/db/basedatos.h"
#include "platform/db/cerrojo_carpeta.h"
#include "platform/db/mantenimiento.h"
#include "shell/hogar_temporal.h"
#include "support/dialogos_guion.h"

using namespace tesmira::shell;
using namespace tesmira::db;
using tesmira::pruebas::DialogosGuion;
using tesmira::pruebas::HogarTemporal;
using tesmira::pruebas::InstalarDialogos;

namespace {

constexpr int kFilas = 3000;

// A database with one table of many rows and an index on it.
void crearBase(const QString& ruta) {
    Workspace::createDatabase(ruta);
    Workspace ws;
    Database& bd = ws.openDatabase(ruta, "bd");
    TableDef t;
    t.name = "Clientes";
    t.fields = {FieldDef::counter("Contador"), FieldDef::text("Nombre", 60), FieldDef::text("Poblacion", 40)};
    t.indexes = {IndexDef("Principal", {"Contador"}, true), IndexDef("PorNombre", {"Nombre"})};
    bd.createTable(t);
    // One transaction around the loop spares SQLite a separate commit to disk for each of the 3000
    // inserts.
    ws.beginTrans();
    for (int i = 0; i < kFilas; ++i)
        bd.execute("INSERT INTO " + bd.table("Clientes") + " (Nombre, Poblacion) VALUES (?, ?)",
                   {QString("Cliente número %1").arg(i, 5, 10, QChar('0')), QString("Población %1").arg(i % 50)});
    ws.commitTrans();
}

// Overwrites the root page of the name index, so the rows stay readable but
// the file fails its check.
void estropearIndice(const QString& ruta) {
    sqlite3* h = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(ruta).constData(), &h), SQLITE_OK);
    sqlite3_stmt* st = nullptr;
    int pagina = 0, tamano = 0;
    sqlite3_prepare_v2(h, "PRAGMA page_size", -1, &st, nullptr);
    if (sqlite3_step(st) == SQLITE_ROW) tamano = sqlite3_column_int(st, 0);
    sqlite3_finalize(st);
    // Automatic indexes have a NULL sql, which LIKE never matches, so only an index whose
    // definition mentions Nombre gives its root page here.
    sqlite3_prepare_v2(h,
                       "SELECT rootpage FROM sqlite_schema WHERE type = 'index' AND tbl_name = 'Clientes' "
                       "AND sql LIKE '%Nombre%'",
                       -1, &st, nullptr);
    if (sqlite3_step(st) == SQLITE_ROW) pagina = sqlite3_column_int(st, 0);
    sqlite3_finalize(st);
    sqlite3_close(h);
    // Page 1 belongs to the schema, so an index root is at least 2; 0 would mean that the query
    // found no index.
    ASSERT_GT(pagina, 1);
    ASSERT_GT(tamano, 0);
    QFile f(ruta);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    // SQLite numbers pages from 1. With root page 5 and 4096-byte pages the write starts at 4 *
    // 4096 + 8 = 16392 and covers 4080 bytes, so the first and last 8 bytes of the page stay as
    // they were.
    f.seek(qint64(pagina - 1) * tamano + 8);
    f.write(QByteArray(tamano - 16, char(0x5A)));
}

std::int64_t filas(const QString& ruta) {
    Workspace ws;
    Database& bd = ws.openDatabase(ruta, "bd");
    auto rs = bd.openRecordset("SELECT COUNT(*) AS n FROM " + bd.table("Clientes"));
    return rs["n"].toInt();
}

class RepararBDTest : public ::testing::Test {
protected:
    void SetUp() override {
        ruta = hogar.raiz() + "Datos/QOR24.MDB";
        QDir().mkpath(hogar.raiz() + "Datos");
        crearBase(ruta);
    }
    // The data files, without the folder's lock file (it stays once made).
    QStringList ficherosDatos() const {
        QStringList f = QDir(hogar.raiz() + "Datos").entryList(QDir::Files);
        f.removeAll(QFileInfo(FolderLock::lockFile(hogar.raiz() + "Datos")).fileName());
        return f;
    }

    HogarTemporal hogar;
    // Declared before the installer that refers to it, so that it is destroyed after it.
    DialogosGuion guion;
    InstalarDialogos instalado{guion};
    QString ruta;
};

TEST_F(RepararBDTest, UnaCopiaDefectuosaConservaTodasLasFilasLegibles) {
    estropearIndice(ruta);
    // A failed assertion in the helper only leaves the helper, so this confirms that the damage
    // really took hold before the repair is tried.
    ASSERT_FALSE(integrityCheck(ruta).ok);
    RepararBD ventana;
    ventana.show();
    ventana.Cmp0->setText(ruta);
    guion.esperarMensaje("Final del proceso de reparacón.");
    ventana.CmOp[1]->click();
    EXPECT_EQ(guion.mostrados().at(0).titulo, "Zeb Informática - Reparar Bases de Datos");
    EXPECT_TRUE(integrityCheck(ruta).ok);
    EXPECT_EQ(filas(ruta), kFilas);
    EXPECT_TRUE(ventana.CmOp[1]->isEnabled());
    EXPECT_TRUE(ventana.Lb[1]->isHidden());
    // The damaged original is kept beside the file; no work file is left.
    QStringList esperados = {"QOR24.MDB", "QOR24.MDB.dañada"};
    QStringList hay = ficherosDatos();
    hay.sort();
    esperados.sort();
    EXPECT_EQ(hay, esperados);
}

// Calls the repair function without a window; a sound file leaves no kept original behind, unlike
// the damaged one.
TEST_F(RepararBDTest, UnaBaseSanaSeCompactaSinPerderFilas) {
    RepararFicheroBD(ruta);
    EXPECT_TRUE(integrityCheck(ruta).ok);
    EXPECT_EQ(filas(ruta), kFilas);
    EXPECT_EQ(ficherosDatos(), QStringList{"QOR24.MDB"});
}

TEST_F(RepararBDTest, SinFicheroAvisaYNoReparaNada) {
    RepararBD ventana;
    ventana.show();
    for (const QString& texto : {QString(), hogar.raiz() + "Datos/NOEXISTE.MDB"}) {
        ventana.Cmp0->setText(texto);
        guion.esperarMensaje("No existe la base de datos en la partición informada.");
        ventana.CmOp[1]->click();
    }
    // SQLite can create a file when it opens a missing path, so the listing also proves that
    // NOEXISTE.MDB was not made.
    EXPECT_EQ(ficherosDatos(), QStringList{"QOR24.MDB"});
}

TEST_F(RepararBDTest, UnFalloDelMotorSeMuestraYLaVentanaSigueUsable) {
    // Not a database at all: nothing can be recovered from it.
    QFile f(ruta);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(QByteArray(4096, 'x'));
    f.close();
    RepararBD ventana;
    ventana.show();
    ventana.Cmp0->setText(ruta);
    guion.esperarMensaje("");
    ventana.CmOp[1]->click();
    EXPECT_TRUE(ventana.CmOp[1]->isEnabled());
    EXPECT_TRUE(ventana.Lb[1]->isHidden());
    // The engine's wording is left open; it just must not be the message of a finished repair.
    EXPECT_NE(guion.mostrados().at(0).texto, "Final del proceso de reparacón.");
}

TEST_F(RepararBDTest, ElBuscadorDejaLaRutaElegidaTalCual) {
    RepararBD ventana;
    ventana.show();
    guion.esperarFicheroAbrir("", ruta);
    ventana.Image1->click();
    EXPECT_EQ(ventana.Cmp0->text(), ruta);
}

}  // namespace
