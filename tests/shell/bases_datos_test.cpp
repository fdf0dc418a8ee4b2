/*
 * Checks the opening, closing, verification and weekly backup of the databases on real files in a
 * temporary home. The fixture points the global paths at that home and fills the data folder from
 * the templates; the tests then remove a table, damage a file or lock one before calling the
 * function under test. Opening reports its outcome as a number: -1 for success, 1 when the user
 * gives up on a locked file, 2 for a damaged one. After a failure the databases opened earlier
 * stay open, so closing is still needed. The backup decision is tested first as a table of dates
 * and then on the files themselves.
 */
#include "shell/bases_datos.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include "platform/db/basedatos.h"
#include "shell/ajustes.h"
#include "shell/hogar_temporal.h"
#include "support/dialogos_guion.h"

using namespace tesmira::shell;
using tesmira::db::OpenOptions;
using tesmira::db::Workspace;
using tesmira::pruebas::DialogosGuion;
using tesmira::pruebas::HogarTemporal;
using tesmira::pruebas::InstalarDialogos;
using tesmira::ui::Respuesta;

namespace {

// Replaces the whole file with 8192 bytes that are no database. The file must not be open as a
// database at that moment, and it is closed again on return.
void estropear(const QString& ruta) {
    QFile f(ruta);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(QByteArray(8192, 'x'));
}

QByteArray contenido(const QString& ruta) {
    QFile f(ruta);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A data folder made from the build's templates in a temporary home.
class BasesDatosTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The program folder has to be set before CrearPathDatos, which makes the data files from
        // the templates.
        PathAplicacion = hogar.programa();
        PathDatos = hogar.raiz() + "Datos/";
        ASSERT_TRUE(CrearPathDatos(PathDatos));
    }
    void TearDown() override {
        CerrarBDs();
        CerrarBDTemp();
    }
    HogarTemporal hogar;
    DialogosGuion guion;
    InstalarDialogos instalado{guion};
};

TEST_F(BasesDatosTest, AbrirBDsAbreTodoYCerrarBDsLoCierra) {
    ASSERT_EQ(AbrirBDs(), -1);
    ASSERT_NE(DbGen, nullptr);
    EXPECT_EQ(DbGen->path(), PathDatos + "GEN24.MDB");
    EXPECT_EQ(DbApl->path(), PathDatos + "QOR24.MDB");
    EXPECT_TRUE(DbLegal->isReadOnly());
    EXPECT_EQ(RsContribuyentes.index(), "Principal");
    EXPECT_EQ(RsSocios.index(), "Principal");
    EXPECT_EQ(RsHistorico.index(), "Principal");
    EXPECT_EQ(Conexiones().ConGen, PathDatos + "GEN24.MDB");
    EXPECT_EQ(Conexiones().ConQor, PathDatos + "QOR24.MDB");
    // The temporary database's path is filled in although this test has not opened that database.
    EXPECT_EQ(Conexiones().ConTmp, DirectorioTemporal() + "ZebTemp.MDB");
    // One transaction spans the general and the year database.
    EXPECT_EQ(&DbGen->workspace(), &DbApl->workspace());
    CerrarBDs();
    EXPECT_EQ(DbGen, nullptr);
    EXPECT_EQ(DbApl, nullptr);
    EXPECT_EQ(DbLegal, nullptr);
    EXPECT_FALSE(RsContribuyentes.isOpen());
    EXPECT_FALSE(RsSocios.isOpen());
    EXPECT_FALSE(RsHistorico.isOpen());
    EXPECT_TRUE(Conexiones().ConGen.isEmpty());
    CerrarBDs();  // twice is harmless
}

TEST_F(BasesDatosTest, SinHistoricoSeCreaConSuIndicePrincipal) {
    {
        // The block ends the workspace, and with it its hold on the file, before AbrirBDs opens
        // the same database.
        Workspace ws;
        ws.openDatabase(PathDatos + "GEN24.MDB", "gen").deleteTable("Historico");
    }
    ASSERT_EQ(AbrirBDs(), -1);
    const auto def = DbGen->tableDef("Historico");
    ASSERT_EQ(def.fields.size(), 6u);
    EXPECT_EQ(def.field("Codigo")->size, 9);
    EXPECT_EQ(def.field("Modelo")->size, 9);
    EXPECT_EQ(def.field("Trimestre4")->type, tesmira::db::FieldType::Currency);
    const auto* principal = def.index("Principal");
    // Stops the test here when the index is missing, since the next lines dereference the pointer.
    ASSERT_NE(principal, nullptr);
    EXPECT_TRUE(principal->primary);
    ASSERT_EQ(principal->fields.size(), 2u);
    // The order of the two fields is part of the check: a compound key is searched as code first,
    // then model.
    EXPECT_EQ(principal->fields[0].name, "Codigo");
    EXPECT_EQ(principal->fields[1].name, "Modelo");
    EXPECT_TRUE(RsHistorico.isOpen());
}

TEST_F(BasesDatosTest, UnaBaseDefectuosaDa2TrasElAviso) {
    estropear(PathDatos + "QOR24.MDB");
    guion.esperarMensaje(PathDatos + "QOR24.MDB está defectuosa");
    // The general database is opened before the year one, so damage to the latter leaves DbGen
    // open and DbApl null; TearDown closes what remains.
    EXPECT_EQ(AbrirBDs(), 2);
    EXPECT_EQ(guion.mostrados()[0].titulo, "AbrirBDs%()");
    // What was opened before the failing step stays open.
    EXPECT_NE(DbGen, nullptr);
    EXPECT_EQ(DbApl, nullptr);
}

// A year database held by another program: the question names it, Retry tries
// that file again, Cancel answers 1 with the general database open.
TEST_F(BasesDatosTest, UnaBaseBloqueadaPreguntaYCancelarDa1) {
    // This workspace has to live until the end of the test, because it holds the exclusive lock
    // that both attempts run into.
    Workspace otro;
    OpenOptions exclusiva;
    exclusiva.exclusive = true;
    otro.openDatabase(PathDatos + "QOR24.MDB", "otro", exclusiva);
    const QString texto = PathDatos + "QOR24.MDB bloqueado(a) en estos momentos.";
    guion.esperarMensaje(texto, Respuesta::Reintentar);
    guion.esperarMensaje(texto, Respuesta::Cancelar);
    EXPECT_EQ(AbrirBDs(), 1);
    EXPECT_EQ(guion.mostrados().size(), 2u);
    EXPECT_NE(DbGen, nullptr);
    EXPECT_EQ(DbApl, nullptr);
}

TEST_F(BasesDatosTest, ComprobarBD) {
    EXPECT_TRUE(ComprobarBD(PathDatos + "GEN24.MDB"));
    // A missing file gives the same false as a damaged one, and neither case has a message
    // scripted.
    EXPECT_FALSE(ComprobarBD(PathDatos + "NOEXISTE.MDB"));
    estropear(PathDatos + "QOR24.MDB");
    EXPECT_FALSE(ComprobarBD(PathDatos + "QOR24.MDB"));
}

TEST_F(BasesDatosTest, LaBaseTemporalSeCreaYSiEstaDefectuosaSeRehace) {
    const QString ruta = RutaBdTemp();
    // An ASSERT, because the file at this path is overwritten and deleted further down; the test
    // must not go on with a path outside the temporary home.
    ASSERT_TRUE(ruta.startsWith(hogar.tmp()));
    ASSERT_TRUE(AbrirBDTemp(ruta));
    ASSERT_NE(DbTemp, nullptr);
    EXPECT_TRUE(QFileInfo::exists(ruta));
    CerrarBDTemp();
    estropear(ruta);
    // A damaged temporary database is reported but not fatal: the file is made anew and the call
    // still returns true, unlike the data databases, where AbrirBDs gives 2.
    guion.esperarMensaje("ZebTemp.MDB está defectuosa");
    ASSERT_TRUE(AbrirBDTemp(ruta));
    EXPECT_NE(DbTemp, nullptr);
    EXPECT_TRUE(ComprobarBD(ruta));
    CerrarBDTemp();
    BorrarBDTemp();
    EXPECT_FALSE(QFileInfo::exists(ruta));
}

// The weekly backup decision over an injected date. 5 February 2024 is a Monday.
struct CasoCopia {
    const char* nombre;
    const char* ajuste;
    bool carpeta;
    QDate marca;
    QDate hoy;
    DecisionCopia decision;
};

class DecisionCopiaTabla : public ::testing::TestWithParam<CasoCopia> {};

TEST_P(DecisionCopiaTabla, SegunAjusteCarpetaMarcaYDia) {
    const CasoCopia& c = GetParam();
    EXPECT_EQ(DecidirCopiaSeguridad(c.ajuste, c.carpeta, c.marca, c.hoy), c.decision);
}

const QDate kLunes(2024, 2, 5);
const QDate kMartes(2024, 2, 6);

// With a marker of 29 January, Monday 5 February copies but Tuesday 6 does not, so a missed Monday
// waits for the next one. Without a marker any day copies, and without a folder it is created too.
// "N" in either case overrides all of this, even a missing folder, while another value such as "S"
// acts like an empty setting.
INSTANTIATE_TEST_SUITE_P(
    Tabla, DecisionCopiaTabla,
    ::testing::Values(
        CasoCopia{"SinCarpeta", "", false, QDate(), kMartes, DecisionCopia::CrearCarpetaYCopiar},
        CasoCopia{"SinMarcaCualquierDia", "", true, QDate(), kMartes, DecisionCopia::Copiar},
        CasoCopia{"LunesConMarcaAntigua", "", true, QDate(2024, 1, 29), kLunes, DecisionCopia::Copiar},
        CasoCopia{"LunesYaCopiadoHoy", "", true, kLunes, kLunes, DecisionCopia::Ninguna},
        CasoCopia{"MartesTrasLunesPerdido", "", true, QDate(2024, 1, 29), kMartes, DecisionCopia::Ninguna},
        CasoCopia{"AjusteNMinuscula", "n", false, QDate(), kLunes, DecisionCopia::Ninguna},
        CasoCopia{"AjusteN", "N", true, QDate(), kLunes, DecisionCopia::Ninguna},
        CasoCopia{"OtroAjusteCopia", "S", true, QDate(2024, 1, 29), kLunes, DecisionCopia::Copiar}),
    [](const auto& info) { return std::string(info.param.nombre); });

TEST_F(BasesDatosTest, LaCopiaSemanalCopiaLasBasesBuenasUnaVezPorLunes) {
    // A sibling's file that is not a database is left out without a word.
    estropear(PathDatos + "RTA24.MDB");
    CopiaSeguridadBD(kLunes);
    const QString seguridad = PathDatos + "Seguridad/";
    EXPECT_TRUE(QFileInfo::exists(seguridad + "Seguridad.Zeb"));
    // The marker carries the date passed in and not the clock's, because its modification date is
    // what the next call compares with today.
    EXPECT_EQ(QFileInfo(seguridad + "Seguridad.Zeb").lastModified().date(), kLunes);
    EXPECT_TRUE(ComprobarBD(seguridad + "GEN24.MDB.Zeb"));
    EXPECT_TRUE(ComprobarBD(seguridad + "QOR24.MDB.Zeb"));
    EXPECT_FALSE(QFileInfo::exists(seguridad + "RTA24.MDB.Zeb"));

    // Later the same Monday nothing is copied again.
    const QByteArray primera = contenido(seguridad + "GEN24.MDB.Zeb");
    {
        Workspace ws;
        auto rs = ws.openDatabase(PathDatos + "GEN24.MDB", "gen").openTable("Contribuyentes", "Principal");
        rs.addNew();
        rs.setValue("Codigo", "NUEVO");
        rs.update();
    }
    CopiaSeguridadBD(kLunes);
    EXPECT_EQ(contenido(seguridad + "GEN24.MDB.Zeb"), primera);

    // Without the marker the next start copies on any day, replacing the copy.
    QFile::remove(seguridad + "Seguridad.Zeb");
    CopiaSeguridadBD(kMartes);
    Workspace ws;
    auto rs = ws.openDatabase(seguridad + "GEN24.MDB.Zeb", "copia").openTable("Contribuyentes", "Principal");
    rs.seek("=", {QString("NUEVO")});
    EXPECT_FALSE(rs.noMatch());
}

TEST_F(BasesDatosTest, SinCopiaConElAjusteN) {
    GrabarIni(FicheroIni, "General", "CopiaSeguridadBD", "n");
    // A Monday with neither folder nor marker would otherwise copy, so the missing folder shows
    // that the setting is read before anything is created.
    CopiaSeguridadBD(kLunes);
    EXPECT_FALSE(QFileInfo::exists(PathDatos + "Seguridad"));
}

}  // namespace
