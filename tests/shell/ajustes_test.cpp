/*
 * Tests the settings file, the program's folders, the preparation of the data folder and the
 * missing-manual warning, each in a temporary home. Most of the work goes into CrearPathDatos,
 * which fills a data folder with this year's two databases, taking the general one from a template
 * or from last year's data. The tests check which source was used, that existing data and a user's
 * own files survive, that a failure leaves the path setting unwritten, and that no work files
 * remain even after the process is killed halfway. File permissions are checked along the way,
 * because settings and databases are meant for their owner alone.
 */
#include "shell/ajustes.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include "platform/db/mantenimiento.h"
#include "shell/errores.h"
#include "shell/hogar_temporal.h"
#include "support/dialogos_guion.h"

using namespace tesmira::shell;
using tesmira::pruebas::DialogosGuion;
using tesmira::pruebas::HogarTemporal;
using tesmira::pruebas::InstalarDialogos;

namespace {

// Makes the parent folders first. They get the default permissions, which matters to the tests
// that check a folder's permissions afterwards.
void escribir(const QString& ruta, const QByteArray& contenido) {
    QDir().mkpath(QFileInfo(ruta).absolutePath());
    QFile f(ruta);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(contenido);
}

// The six permission bits of group and others. A file is private to its owner when permissions() &
// kOtros is 0.
constexpr auto kOtros = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther |
                       QFile::WriteOther | QFile::ExeOther;

// Returns plain files byte for byte, but for a SQLite file the text in its table t. A database
// copied through SQLite may differ in its bytes, so content is the fair thing to compare.
QByteArray leer(const QString& ruta) {
    QFile f(ruta);
    if (!f.open(QIODevice::ReadOnly)) return "<ausente>";
    const QByteArray todo = f.readAll();
    if (!todo.startsWith("SQLite format 3")) return todo;
    // A real database: the text of its one row.
    sqlite3* db = nullptr;
    // Stays as the answer if opening, preparing or stepping fails, so an unreadable database shows
    // up in the comparison.
    QByteArray r = "<ilegible>";
    if (sqlite3_open_v2(QFile::encodeName(ruta).constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* s = nullptr;
        // Joins all rows with a bar, so extra rows in a copy would change the text and fail the
        // comparison.
        if (sqlite3_prepare_v2(db, "SELECT group_concat(x, '|') FROM t", -1, &s, nullptr) == SQLITE_OK &&
            sqlite3_step(s) == SQLITE_ROW)
            r = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
        // The statement has to be finalized before the close, which would otherwise fail as busy.
        // Both calls accept a null pointer, so the failed paths need no branch.
        sqlite3_finalize(s);
    }
    sqlite3_close(db);
    return r;
}

// A database whose table t holds one row with `texto`.
void crearBase(const QString& ruta, const char* texto) {
    QDir().mkpath(QFileInfo(ruta).absolutePath());
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(ruta).constData(), &db), SQLITE_OK);
    // texto is placed between SQL quotes as it is, so it must not contain an apostrophe.
    const QByteArray sql = QByteArray("CREATE TABLE t (x TEXT); INSERT INTO t VALUES ('") + texto + "');";
    EXPECT_EQ(sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
}

TEST(Ini, GrabarRecortaYLeerDevuelveElValorEnteroDelFicheroDeWindows) {
    HogarTemporal hogar;
    EXPECT_EQ(LeerIni(FicheroIni, "General", "PathDatos"), "");
    // The blanks around the value are cut when it is stored, while the read below shows that
    // section and key are matched without regard to case.
    ASSERT_TRUE(GrabarIni(FicheroIni, "General", "NombreEmpresa", "  Asesoría Pérez  "));
    EXPECT_TRUE(QFileInfo::exists(hogar.carpetaIni() + "ZEB.INI"));
    EXPECT_EQ(DirectorioWindows(), hogar.carpetaIni());
    EXPECT_EQ(LeerIni(FicheroIni, "general", "nombreempresa"), "Asesoría Pérez");
    // 300 + 4 = 304 characters, long enough to show up a short fixed read buffer; both read
    // functions have to return it whole.
    const QString largo = QString(300, 'x') + "/fin";
    ASSERT_TRUE(GrabarIni(FicheroIni, "General", "PathInternet", largo));
    EXPECT_EQ(LeerIni(FicheroIni, "General", "PathInternet"), largo);
    EXPECT_EQ(LeerIniLargo(FicheroIni, "General", "PathInternet"), largo);
    EXPECT_EQ(LeerIni(FicheroIni, "General", "NoExiste"), "");
}

// Runs once with no settings file and once with a file and folder that others can read. One write
// has to close both to everyone but the owner.
TEST(Ini, ElFicheroDeAjustesYSuCarpetaSoloSonDelUsuario) {
    // Made by the program, left open by an older version, or by hand with a
    // loose umask: after a write, only the owner reads them.
    for (bool previos : {false, true}) {
        SCOPED_TRACE(previos);
        HogarTemporal hogar;
        const QString ini = hogar.carpetaIni() + "ZEB.INI";
        if (previos) {
            escribir(ini, "[Soporte]\r\nUsuarioFtp=soporte\r\n");
            ASSERT_TRUE(QFile::setPermissions(ini, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther));
            ASSERT_TRUE(QFile::setPermissions(hogar.carpetaIni(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                                                      QFile::ReadOther | QFile::ExeOther));
        }
        ASSERT_TRUE(GrabarIni(FicheroIni, "Soporte", "ClaveFtp", "secreta"));
        EXPECT_EQ(QFileInfo(ini).permissions() & kOtros, 0);
        EXPECT_TRUE(QFileInfo(ini).permissions() & QFile::ReadOwner);
        EXPECT_EQ(QFileInfo(hogar.carpetaIni()).permissions() & kOtros, 0);
        EXPECT_EQ(LeerIni(FicheroIni, "Soporte", "ClaveFtp"), "secreta");
        // Closing the permissions and adding a key must not lose what the file already held.
        if (previos) {
            EXPECT_EQ(LeerIni(FicheroIni, "Soporte", "UsuarioFtp"), "soporte");
        }
    }
}

// The counterpart of the test above: a settings file in some other folder is made private as well,
// but the folder keeps the permissions it had.
TEST(Ini, UnaCarpetaAjenaAlProgramaConservaSusPermisos) {
    HogarTemporal hogar;
    const QString carpeta = hogar.raiz() + "compartida/";
    QDir().mkpath(carpeta);
    const auto abierta = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadOther | QFile::ExeOther;
    ASSERT_TRUE(QFile::setPermissions(carpeta, abierta));
    ASSERT_TRUE(GrabarIni(carpeta + "OTRO.INI", "General", "Clave", "valor"));
    EXPECT_EQ(QFileInfo(carpeta + "OTRO.INI").permissions() & kOtros, 0);
    EXPECT_TRUE(QFileInfo(carpeta).permissions() & QFile::ReadOther);
}

// The temporary folder has to exist already when its path is returned, as callers append a file
// name and write straight away.
TEST(Carpetas, DevuelvenLasDelHogarConBarraFinal) {
    HogarTemporal hogar;
    EXPECT_EQ(DirectorioSistema(), hogar.datosXdg() + "/zeb/");
    const QString temporal = DirectorioTemporal();
    EXPECT_TRUE(temporal.startsWith(hogar.tmp() + "/tesmira-"));
    EXPECT_TRUE(temporal.endsWith('/'));
    EXPECT_TRUE(QFileInfo(temporal).isDir());
}

// Only a/ exists beforehand. Both b and c have to be made in one call, with b closed to group and
// others, and the file already in a/ left alone.
TEST(CrearDirectorio, CreaSoloLosNivelesQueFaltan) {
    HogarTemporal hogar;
    const QString base = hogar.raiz() + "a/";
    QDir().mkpath(base);
    escribir(base + "testigo", "x");
    EXPECT_TRUE(CrearDirectorio(base + "b/c/"));
    EXPECT_TRUE(QFileInfo(base + "b/c").isDir());
    EXPECT_EQ(leer(base + "testigo"), "x");
    EXPECT_EQ(QFileInfo(base + "b").permissions() & kOtros, 0);
}

// A plain file stands where a folder is needed, so the level below it cannot be made. The message
// quotes the full path asked for, not the level that failed.
TEST(CrearDirectorio, UnNivelQueEsUnFicheroAvisaYDevuelveFalso) {
    HogarTemporal hogar;
    DialogosGuion guion;
    InstalarDialogos instalado(guion);
    escribir(hogar.raiz() + "fichero", "x");
    const QString ruta = hogar.raiz() + "fichero/sub/";
    guion.esperarMensaje("Se ha producido un error al intentar crear el directorio:\n\n" + ruta);
    EXPECT_FALSE(CrearDirectorio(ruta));
}

// CrearPathDatos over a program folder with stand-in templates (their bytes tell
// which file was copied).
class PrepararDatos : public ::testing::Test {
protected:
    // Sets the global program path to a folder in the temporary home and puts both templates
    // there. The data folder is only named, not made, so a test can see whether CrearPathDatos
    // creates it.
    void SetUp() override {
        PathAplicacion = hogar.raiz() + "programa/";
        escribir(PathAplicacion + "2024/_GEN24.MDB", "plantilla general");
        escribir(PathAplicacion + "2024/_QOR24.MDB", "plantilla ejercicio");
        datos = hogar.raiz() + "Datos/";
    }
    HogarTemporal hogar;
    QString datos;
};

// One row of the table: whether last year's general database exists, whether the marker file is in
// the system folder, and what this year's general database must then contain.
struct CasoPreparar {
    const char* nombre;
    bool gen23;
    bool marca;
    QByteArray gen24Esperado;
};

class PrepararDatosTabla : public PrepararDatos, public ::testing::WithParamInterface<CasoPreparar> {};

// Last year's general database is used only when it exists and the marker does not; the other
// three combinations use the template. With gen23 true and marca false GEN24.MDB holds
// "contribuyentes de 2023", and with both true it holds "plantilla general". The year's own
// QOR24.MDB comes from its template in all four.
TEST_P(PrepararDatosTabla, LaGeneralVieneDeLaPlantillaODelAnoAnterior) {
    const CasoPreparar& c = GetParam();
    // A real database, because last year's file is copied through SQLite and not as plain bytes.
    if (c.gen23) crearBase(datos + "GEN23.MDB", "contribuyentes de 2023");
    if (c.marca) escribir(DirectorioSistema() + "ZEB2024.DLL", "");
    ASSERT_TRUE(CrearPathDatos(datos));
    EXPECT_EQ(leer(datos + "GEN24.MDB"), c.gen24Esperado);
    EXPECT_EQ(leer(datos + "QOR24.MDB"), "plantilla ejercicio");
    EXPECT_EQ(LeerIni(FicheroIni, "General", "PathDatos"), datos);
    EXPECT_EQ(QFileInfo(datos + "GEN24.MDB").permissions() & kOtros, 0);
    EXPECT_EQ(QFileInfo(datos + "QOR24.MDB").permissions() & kOtros, 0);
    // With last year's file present the test itself made the folder, so its permissions say
    // nothing about CrearPathDatos.
    if (!c.gen23) {
        EXPECT_EQ(QFileInfo(datos).permissions() & kOtros, 0);
    }
    // No work file is left beside the databases.
    EXPECT_EQ(QDir(datos).entryList(QDir::Files).filter(".tmp").size(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Tabla, PrepararDatosTabla,
    ::testing::Values(CasoPreparar{"SinAnterior", false, false, "plantilla general"},
                      CasoPreparar{"ConAnterior", true, false, "contribuyentes de 2023"},
                      CasoPreparar{"ConAnteriorYMarca", true, true, "plantilla general"},
                      CasoPreparar{"SoloMarca", false, true, "plantilla general"}),
    [](const auto& info) { return std::string(info.param.nombre); });

// GEN23.MDB is present without the marker, which would normally call for a copy. The existing
// GEN24.MDB has to win, and the call still succeeds.
TEST_F(PrepararDatos, NuncaSobrescribeUnaBaseExistente) {
    escribir(datos + "GEN24.MDB", "mis contribuyentes");
    escribir(datos + "GEN23.MDB", "contribuyentes de 2023");
    escribir(datos + "QOR24.MDB", "mis movimientos");
    ASSERT_TRUE(CrearPathDatos(datos));
    EXPECT_EQ(leer(datos + "GEN24.MDB"), "mis contribuyentes");
    EXPECT_EQ(leer(datos + "QOR24.MDB"), "mis movimientos");
}

// A copy taken now could pick up rows that are later rolled back, so the call has to give up with
// a message, leaving no database, no work file and no setting behind.
TEST_F(PrepararDatos, ElAnoAnteriorEnUsoAvisaYNoCopiaNada) {
    // Last year's program is in the middle of a write: its pages are already in
    // the file, uncommitted.
    crearBase(datos + "GEN23.MDB", "contribuyentes de 2023");
    sqlite3* otro = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(datos + "GEN23.MDB").constData(), &otro), SQLITE_OK);
    // 200 rows of over 500 bytes make more than 100 KB, far beyond a cache of one page, so SQLite
    // has to write changed pages to the file before any commit and holds the lock that shuts out
    // readers.
    ASSERT_EQ(sqlite3_exec(otro,
                           "PRAGMA cache_size = 1; BEGIN; "
                           "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 200) "
                           "INSERT INTO t SELECT 'sin confirmar' || randomblob(500) FROM n;",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    DialogosGuion guion;
    InstalarDialogos instalado(guion);
    guion.esperarMensaje("Se está ejecutando alguna aplicación de Zeb de ejercicios anteriores.\r\n"
                         "Cierre todos los aplicativos y repita la esta operación.");
    EXPECT_FALSE(CrearPathDatos(datos));
    // Ends the write and drops its rows, so the second attempt can read the file.
    sqlite3_exec(otro, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(otro);
    EXPECT_FALSE(QFileInfo::exists(datos + "GEN24.MDB"));
    EXPECT_EQ(QDir(datos).entryList(QDir::Files).filter(".tmp").size(), 0);
    EXPECT_EQ(LeerIni(FicheroIni, "General", "PathDatos"), "");
    // Once last year's program is done the copy goes through.
    ASSERT_TRUE(CrearPathDatos(datos));
    // Only the one committed row may appear; a "sin confirmar" row in the copy would lengthen this
    // text.
    EXPECT_EQ(leer(datos + "GEN24.MDB"), "contribuyentes de 2023");
}

TEST_F(PrepararDatos, UnAjusteQueNoSePuedeGrabarNoSeDaPorHecho) {
    DialogosGuion guion;
    InstalarDialogos instalado(guion);
    // A folder where the settings file should be: it cannot be written.
    ASSERT_TRUE(QDir().mkpath(DirectorioWindows() + FicheroIni));
    QString rutina;
    // Notes which routine reported the error and dismisses the window, which would otherwise wait
    // for a user.
    ponerObservadorPresentarError([&](PresentarError& v) {
        rutina = v.LbMsg[2]->text();
        v.reject();
    });
    EXPECT_FALSE(CrearPathDatos(datos));
    // The observer writes to a local variable, so it is removed before that variable goes.
    ponerObservadorPresentarError(nullptr);
    EXPECT_EQ(rutina, "CrearPathDatos%()");
}

TEST_F(PrepararDatos, LasPlantillasSeBuscanSinDistinguirMayusculas) {
    QFile::rename(PathAplicacion + "2024/_QOR24.MDB", PathAplicacion + "2024/_qor24.mdb");
    ASSERT_TRUE(CrearPathDatos(datos));
    EXPECT_EQ(leer(datos + "QOR24.MDB"), "plantilla ejercicio");
}

// The missing year folder has to be noticed before anything is made: there is a message, but
// neither the data folder nor the setting appears.
TEST_F(PrepararDatos, SinLaCarpetaDelEjercicioAvisaYNoCreaNada) {
    DialogosGuion guion;
    InstalarDialogos instalado(guion);
    QDir(PathAplicacion + "2024").removeRecursively();
    guion.esperarMensaje("Faltan algunos ficheros necesarios para el buen funcionamineto del programa.\n"
                         "Se recomienda reinstalar la Aplicación.");
    EXPECT_FALSE(CrearPathDatos(datos));
    EXPECT_EQ(guion.mostrados()[0].titulo, "Tesmira 2024");
    EXPECT_FALSE(QFileInfo::exists(datos));
    EXPECT_EQ(LeerIni(FicheroIni, "General", "PathDatos"), "");
}

// Here the year folder exists and one template is missing. That goes to the error reporter instead
// of a message, and the path must not be stored, since the data folder is incomplete.
TEST_F(PrepararDatos, UnaPlantillaQueFaltaSeInformaYNoSeGrabaElAjuste) {
    DialogosGuion guion;
    InstalarDialogos instalado(guion);
    QFile::remove(PathAplicacion + "2024/_QOR24.MDB");
    QString rutina;
    ponerObservadorPresentarError([&](PresentarError& v) {
        rutina = v.LbMsg[2]->text();
        v.reject();
    });
    EXPECT_FALSE(CrearPathDatos(datos));
    ponerObservadorPresentarError(nullptr);
    EXPECT_EQ(rutina, "CrearPathDatos%()");
    EXPECT_FALSE(QFileInfo::exists(datos + "QOR24.MDB"));
    EXPECT_EQ(LeerIni(FicheroIni, "General", "PathDatos"), "");
}

TEST(CrearPathDatos, UnaCreacionInterrumpidaNoDejaFicherosDeTrabajo) {
    // A child process makes the data folder over and over (last year's general
    // database through the backup, this year's from the template) and is
    // killed at some point of it; then the program starts normally.
    HogarTemporal hogar;
    // Uses the program's real templates, because the copies are checked as databases further down.
    PathAplicacion = hogar.programa();
    const QString datos = hogar.raiz() + "Datos/";
    QDir().mkpath(datos);
    ASSERT_TRUE(QFile::copy(PathAplicacion + "2024/_GEN24.MDB", datos + "GEN23.MDB"));
    // Left by an earlier version of the program.
    escribir(datos + "QOR24.MDB.3fa2b9c1.tmp", "resto");
    // Leftovers come in two shapes, .tmp and .tmp.copiando, and both have to be cleared.
    escribir(datos + "GEN24.MDB.0b1c2d3e.tmp.copiando", "resto");
    // A user's file that merely ends in .tmp. The clean-up has to go by the database names in
    // front, not by the ending alone.
    escribir(datos + "Notas.tmp", "del usuario");
    // Lists whatever is neither a database nor the user's note, hidden files included, so a work
    // file under an unexpected name is caught too.
    auto trabajo = [&] {
        QStringList r;
        for (const QString& f : QDir(datos).entryList(QDir::Files | QDir::Hidden))
            if (f != "GEN23.MDB" && f != "GEN24.MDB" && f != "QOR24.MDB" && f != "Notas.tmp") r << f;
        return r;
    };
    int interrumpidas = 0;
    // Stops after three kills that left something behind, or after 40 rounds. The child gets from
    // 20000 to 20000 + 7000 * 4 = 48000 microseconds, so the kills fall at different points of the
    // copy.
    for (int vuelta = 0; vuelta < 40 && interrumpidas < 3; ++vuelta) {
        const pid_t hijo = ::fork();
        ASSERT_GE(hijo, 0);
        // The child stays in this loop until it is killed, so it cannot return into the test
        // framework and run the remaining tests a second time.
        if (hijo == 0) {
            for (;;) {
                CrearPathDatos(datos);
                // An existing database is not overwritten, so both have to go for the next pass to
                // copy again.
                QFile::remove(datos + "GEN24.MDB");
                QFile::remove(datos + "QOR24.MDB");
            }
        }
        ::usleep(20000 + 7000 * (vuelta % 5));
        ::kill(hijo, SIGKILL);
        int estado = 0;
        ::waitpid(hijo, &estado, 0);
        // Counted only after waitpid, when the child is gone and can no longer change the folder.
        if (vuelta > 0 && !trabajo().isEmpty()) ++interrumpidas;  // the planted ones go at the first start
        // Whatever the child finished is removed, so the normal start below has to make both
        // databases anew as well as clear the remains.
        QFile::remove(datos + "GEN24.MDB");
        QFile::remove(datos + "QOR24.MDB");
        ASSERT_TRUE(CrearPathDatos(datos));
        EXPECT_EQ(trabajo(), QStringList()) << "vuelta " << vuelta;
        // A complete set of names is not enough: a half-written file under its final name would
        // fail this check.
        for (const char* f : {"GEN24.MDB", "QOR24.MDB"})
            EXPECT_TRUE(tesmira::db::integrityCheck(datos + f).ok) << f;
    }
    EXPECT_GT(interrumpidas, 0);  // some kill did land in the middle of a copy
    EXPECT_EQ(leer(datos + "Notas.tmp"), "del usuario");
}

TEST(MostrarAyuda, SinManualAvisaConLaRutaYDevuelveCero) {
    HogarTemporal hogar;
    DialogosGuion guion;
    InstalarDialogos instalado(guion);
    // Has to be set before the expected message is built, because both the message and the search
    // for the manual start from this path.
    PathAplicacion = hogar.raiz() + "programa/";
    guion.esperarMensaje("No se ha encontrado el fichero de ayudas:\n\n" + PathAplicacion + "2024/QOR24.htm");
    EXPECT_EQ(MostrarAyuda(), 0);
}

}  // namespace
