/*
 * Runs the program's start-up and shut-down against a temporary home, with scripted answers in
 * place of real dialogs and replaceable hooks in place of repair, folder change, favourites and
 * updates. A typical test prepares a data folder from the templates, writes the settings, scripts
 * the expected prompts in the order they appear, starts, and then inspects the global databases,
 * recordsets and paths. Those globals outlive the object that opened them, so a second start
 * within one test must be preceded by closing the databases. The later tests drive the same
 * sequence through the main window, whose first activation triggers it, and check the exit
 * question and the progress notice.
 */
#include "shell/arranque.h"

#include <QDir>
#include <QFile>
#include <QApplication>
#include <QCoreApplication>
#include <QLineEdit>
#include <QTimer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <gtest/gtest.h>

#include "platform/db/basedatos.h"
#include "shell/ajustes.h"
#include "shell/bases_datos.h"
#include "shell/errores.h"
#include "shell/estado_dialogos.h"
#include "shell/hogar_temporal.h"
#include "shell/cambiar_dir.h"
#include "shell/principal.h"
#include "support/dialogos_guion.h"

using namespace tesmira::shell;
using tesmira::db::Workspace;
using tesmira::pruebas::DialogosGuion;
using tesmira::pruebas::HogarTemporal;
using tesmira::pruebas::InstalarDialogos;
using tesmira::ui::Respuesta;

namespace {

const QString kPicker = "Seleccionar la Partición del Programa: Qor2024";
const QString kRepararla = "¿desea repararla ahora?";
const QString kOtroDirectorio = "¿Desea seleccionar un nuevo directorio de datos para poder trabajar?";

// A taxpayer row straight into a general database file.
void anadirContribuyente(const QString& ruta, const QString& codigo) {
    // The workspace is local so that the file is released on return, before the start under test
    // opens it; bd is a reference obtained from ws and must not outlive it.
    Workspace ws;
    auto& bd = ws.openDatabase(ruta, "gen");
    auto rs = bd.openTable("Contribuyentes", "Principal");
    rs.addNew();
    rs.setValue("Codigo", codigo);
    rs.setValue("Apellido1", "Apellido de " + codigo);
    rs.update();
}

// Looks the code up through the global recordset, so it needs a start that has opened the
// databases, and it moves that recordset's position.
bool hayContribuyente(const QString& codigo) {
    RsContribuyentes.seek("=", {codigo});
    return !RsContribuyentes.noMatch();
}

// A file that cannot be opened gives the same empty array as an empty file, so callers that care
// about existence check it separately.
QByteArray contenido(const QString& ruta) {
    QFile f(ruta);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Common ground for the start-up tests: a temporary home, a dialog script and a set of hooks that
// a test may replace before it starts the program.
class ArranqueTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The display name belongs to the whole process, so the earlier one is kept here and put
        // back in TearDown.
        titulo_ = QGuiApplication::applicationDisplayName();
        QGuiApplication::setApplicationDisplayName("Tesmira 2024");
        programa = hogar.programa();
        datos = hogar.raiz() + "Datos/";
        g.hoy = [] { return QDate(2024, 2, 6); };  // a Tuesday
        // The default repair hook only counts calls and mends nothing; a test that expects a
        // successful reopening has to supply a hook that restores the file.
        g.repararBD = [this] { ++reparaciones; };
        g.cambiarDir = [] { return QString(); };
        g.abrirPestanaContribuyente = [this](int n) { pestanas.push_back(n); };
    }
    // The databases are process-wide and would leak into the next test. They are closed here,
    // while the temporary home still exists, because members are destroyed only after TearDown.
    // Tests that have already closed them can pass through here again.
    void TearDown() override {
        CerrarBDs();
        CerrarBDTemp();
        QGuiApplication::setApplicationDisplayName(titulo_);
    }
    // With the program folder already in the settings, the start does not show the folder picker.
    // An empty argument leaves PathDatos unwritten instead of storing an empty value.
    void ajustes(const QString& datosIni) {
        GrabarIni(FicheroIni, "General", "PathAplicacion", programa);
        if (!datosIni.isEmpty()) GrabarIni(FicheroIni, "General", "PathDatos", datosIni);
    }
    // The data folder made from the templates, as a first start makes it.
    void prepararDatos(const QString& carpeta) {
        // The global program folder is set only for the call that creates the data and then put
        // back, so the start under test does not profit from a value left by the preparation.
        const QString antes = PathAplicacion;
        PathAplicacion = programa;
        ASSERT_TRUE(CrearPathDatos(carpeta));
        PathAplicacion = antes;
    }
    // The Arranque object is gone on return, but what it opened stays in the globals, so tests can
    // inspect the result afterwards. Hooks in g must be set before this call.
    FinArranque iniciar(const QString& linea = QString()) {
        Arranque a(g);
        return a.iniciar("Tesmira 2024", linea);
    }

    HogarTemporal hogar;
    DialogosGuion guion;
    // Must be declared after guion, because it is initialised with it; members are built in this
    // order and destroyed in reverse, so the script outlives its installation.
    InstalarDialogos instalado{guion};
    Arranque::Ganchos g;
    QString programa;
    QString datos;
    int reparaciones = 0;
    std::vector<int> pestanas;

private:
    QString titulo_;
};

// A cancelled picker ends the start before anything is written: no settings file, no default data
// folder and no open database, temporary one included.
TEST_F(ArranqueTest, PrimerArranqueCanceladoTerminaSinDejarNada) {
    guion.esperarCarpeta(kPicker, std::nullopt);
    EXPECT_EQ(iniciar(), FinArranque::TerminarYa);
    EXPECT_TRUE(QDir(hogar.carpetaIni()).entryList(QDir::Files).isEmpty());
    EXPECT_FALSE(QFileInfo::exists(programa + "Datos"));
    EXPECT_EQ(DbGen, nullptr);
    EXPECT_EQ(DbTemp, nullptr);
}

TEST_F(ArranqueTest, PrimerArranqueAceptadoCreaLosDatosYAbreLasBases) {
    guion.esperarCarpeta(kPicker, programa.chopped(1));  // the picker answers without "/"
    EXPECT_EQ(iniciar(), FinArranque::EnMarcha);
    const QString datosPorDefecto = programa + "Datos/";
    // The picker's answer lacked the final slash, yet the stored setting equals programa, which
    // has it: the start completes the path before saving it. The data path is then built as
    // programa plus "Datos/".
    EXPECT_EQ(LeerIni(FicheroIni, "General", "PathAplicacion"), programa);
    EXPECT_EQ(LeerIni(FicheroIni, "General", "PathDatos"), datosPorDefecto);
    EXPECT_EQ(PathDatos, datosPorDefecto);
    EXPECT_TRUE(QFileInfo::exists(datosPorDefecto + "GEN24.MDB"));
    EXPECT_TRUE(QFileInfo::exists(datosPorDefecto + "QOR24.MDB"));
    ASSERT_NE(DbGen, nullptr);
    ASSERT_NE(DbApl, nullptr);
    ASSERT_NE(DbLegal, nullptr);
    EXPECT_TRUE(DbLegal->isReadOnly());
    EXPECT_TRUE(RsContribuyentes.isOpen());
    EXPECT_TRUE(RsSocios.isOpen());
    EXPECT_TRUE(RsHistorico.isOpen());
    ASSERT_NE(DbTemp, nullptr);
    const QString temporal = DirectorioTemporal() + "ZebTemp.MDB";
    EXPECT_TRUE(QFileInfo::exists(temporal));
    EXPECT_EQ(FicheroIniAyudas, programa + "2024/QOR24.INI");
    // The first start finds no backup folder: it is made at once.
    EXPECT_TRUE(QFileInfo::exists(datosPorDefecto + "Seguridad/GEN24.MDB.Zeb"));
    EXPECT_TRUE(QFileInfo::exists(datosPorDefecto + "Seguridad/QOR24.MDB.Zeb"));

    // A second Arranque can close what the first one opened, because the open databases are global
    // and not held by the object.
    Arranque a(g);
    a.cerrar();
    EXPECT_EQ(DbGen, nullptr);
    EXPECT_EQ(DbTemp, nullptr);
    EXPECT_FALSE(RsContribuyentes.isOpen());
    EXPECT_FALSE(QFileInfo::exists(temporal));
    // Closing without a pending update leaves EjecutarEXE present but empty. The raw bytes are
    // compared, so the CRLF line ends and the absence of spaces around the equals sign are part of
    // what is checked.
    EXPECT_TRUE(contenido(hogar.carpetaIni() + "ZEB.INI").contains("[Actualizaciones]\r\nEjecutarEXE=\r\n"));
}

TEST_F(ArranqueTest, LaGeneralDelAnoAnteriorPasaAEsteAno) {
    // The templates go to a separate folder, so that the data folder holds only GEN23.MDB when the
    // start runs. Finding A01 afterwards proves that this year's general database was made from
    // last year's.
    prepararDatos(hogar.raiz() + "Plantilla/");
    // QFile::copy does not create missing folders, so the target folder has to exist first.
    QDir().mkpath(datos);
    QFile::copy(hogar.raiz() + "Plantilla/GEN24.MDB", datos + "GEN23.MDB");
    anadirContribuyente(datos + "GEN23.MDB", "A01");
    ajustes(datos);
    EXPECT_EQ(iniciar(), FinArranque::EnMarcha);
    EXPECT_TRUE(hayContribuyente("A01"));
}

TEST_F(ArranqueTest, UnaCarpetaDeDatosExistenteNoSeSobrescribe) {
    prepararDatos(datos);
    anadirContribuyente(datos + "GEN24.MDB", "B02");
    // The copy is taken before Z99 is added, so Z99 exists only in the 2023 file. Finding it after
    // the start would mean that the existing GEN24.MDB had been replaced.
    QFile::copy(datos + "GEN24.MDB", datos + "GEN23.MDB");
    anadirContribuyente(datos + "GEN23.MDB", "Z99");
    ajustes(datos);
    EXPECT_EQ(iniciar(), FinArranque::EnMarcha);
    EXPECT_TRUE(hayContribuyente("B02"));
    EXPECT_FALSE(hayContribuyente("Z99"));
}

// A configured data folder that is missing: the user decides, and only then is
// the setting written.
struct CasoCarpetaAusente {
    const char* nombre;
    Respuesta respuesta;
    const char* esperada;  // relative to the home; "*" = the default
};

// Each case pairs an answer to the missing-folder question with the data folder that must result:
// Yes creates the configured one, No asks for another, Cancel falls back to the default under the
// program folder.
class CarpetaAusente : public ArranqueTest, public ::testing::WithParamInterface<CasoCarpetaAusente> {};

TEST_P(CarpetaAusente, SePreguntaQueHacer) {
    // The parent folder "disco" does not exist either, so answering Yes must create the whole path
    // and not just its last step.
    const QString ausente = hogar.raiz() + "disco/Datos/";
    // Given without a final slash, as a picker returns it; the case expects "Otra/", so the slash
    // must be added before the path is used and stored.
    const QString otra = hogar.raiz() + "Otra";
    QDir().mkpath(otra);
    ajustes(ausente);
    guion.esperarMensaje("No se encuentra el directorio de datos:\n\n" + ausente, GetParam().respuesta);
    // Only No leads to the picker, so the extra answer is scripted for that case alone.
    if (GetParam().respuesta == Respuesta::No) guion.esperarCarpeta("Seleccionar el directorio de datos", otra);
    EXPECT_EQ(iniciar(), FinArranque::EnMarcha);
    const QString esperada =
        QString(GetParam().esperada) == "*" ? programa + "Datos/" : hogar.raiz() + GetParam().esperada;
    EXPECT_EQ(PathDatos, esperada);
    EXPECT_EQ(LeerIni(FicheroIni, "General", "PathDatos"), esperada);
    EXPECT_TRUE(QFileInfo::exists(esperada + "GEN24.MDB"));
    EXPECT_EQ(guion.mostrados()[0].botones, tesmira::ui::Botones::SiNoCancelar);
}

INSTANTIATE_TEST_SUITE_P(Tabla, CarpetaAusente,
                         ::testing::Values(CasoCarpetaAusente{"Crear", Respuesta::Si, "disco/Datos/"},
                                           CasoCarpetaAusente{"Otra", Respuesta::No, "Otra/"},
                                           CasoCarpetaAusente{"PorDefecto", Respuesta::Cancelar, "*"}),
                         [](const auto& info) { return std::string(info.param.nombre); });

// What is left of the general database: bytes that are no database, or an
// empty file (no tables at all, as a cut-short copy leaves it).
class BaseDefectuosa : public ArranqueTest, public ::testing::WithParamInterface<int> {};

// The parameter is the number of junk bytes written over GEN24.MDB: 8192 gives a file that is no
// database, 0 an empty one. Both must take the same route: notice, repair question, repair,
// reopening.
TEST_P(BaseDefectuosa, OfreceRepararYVuelveAAbrir) {
    prepararDatos(datos);
    // The good bytes are saved before the damage so that the repair hook can put them back.
    const QByteArray buena = contenido(datos + "GEN24.MDB");
    {
        // The inner block closes the file before the start runs; otherwise the junk could still
        // sit in the write buffer.
        QFile f(datos + "GEN24.MDB");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(QByteArray(GetParam(), 'x'));
    }
    ajustes(datos);
    bool cerradasAlReparar = false;
    g.repararBD = [&] {
        ++reparaciones;
        // Recorded inside the hook because repair rewrites the file: the general database and its
        // recordset must already be closed when it is called, and after the start they are open
        // again.
        cerradasAlReparar = DbGen == nullptr && !RsContribuyentes.isOpen();
        QFile f(datos + "GEN24.MDB");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(buena);
    };
    guion.esperarMensaje("GEN24.MDB está defectuosa");
    guion.esperarMensaje(kRepararla, Respuesta::Si);
    EXPECT_EQ(iniciar(), FinArranque::EnMarcha);
    // One repair is enough: the second opening finds the restored bytes and raises no further
    // question.
    EXPECT_EQ(reparaciones, 1);
    EXPECT_TRUE(cerradasAlReparar);
    EXPECT_NE(DbGen, nullptr);
}

INSTANTIATE_TEST_SUITE_P(Contenido, BaseDefectuosa, ::testing::Values(8192, 0),
                         [](const auto& info) { return info.param ? std::string("Basura") : std::string("Vacia"); });

// Here the year database is the damaged one. Refusing both the repair and another folder gives
// Cerrar, and the repair hook is not called.
TEST_F(ArranqueTest, SinRepararNiOtraCarpetaSeCierraSinPregunta) {
    prepararDatos(datos);
    {
        QFile f(datos + "QOR24.MDB");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(QByteArray(8192, 'x'));
    }
    ajustes(datos);
    guion.esperarMensaje("QOR24.MDB está defectuosa");
    guion.esperarMensaje(kRepararla, Respuesta::No);
    guion.esperarMensaje(kOtroDirectorio, Respuesta::No);
    EXPECT_EQ(iniciar(), FinArranque::Cerrar);
    EXPECT_EQ(reparaciones, 0);
}

TEST_F(ArranqueTest, OtraCarpetaDeDatosElegidaSeAbre) {
    prepararDatos(datos);
    {
        QFile f(datos + "GEN24.MDB");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(QByteArray(8192, 'x'));
    }
    ajustes(datos);
    const QString otra = hogar.raiz() + "Otra/";
    bool cerradasAntes = false;
    // Plays the part of the folder dialog: it creates the new data folder, points PathDatos at it
    // and leaves the path as return value. It also notes whether the databases had been closed
    // before it was called.
    g.cambiarDir = [&] {
        cerradasAntes = DbGen == nullptr;
        PathAplicacion = programa;
        EXPECT_TRUE(CrearPathDatos(otra));
        PathDatos = otra;
        ponerValorRetorno(otra);
        return otra;
    };
    guion.esperarMensaje("GEN24.MDB está defectuosa");
    guion.esperarMensaje(kRepararla, Respuesta::No);
    guion.esperarMensaje(kOtroDirectorio, Respuesta::Si);
    EXPECT_EQ(iniciar(), FinArranque::EnMarcha);
    EXPECT_TRUE(cerradasAntes);
    ASSERT_NE(DbGen, nullptr);
    EXPECT_EQ(DbGen->path(), otra + "GEN24.MDB");
    // The hook left a return value behind; the start must clear it so that a later dialog does not
    // pick up a stale answer.
    EXPECT_FALSE(ValorRetorno().isValid());
}

TEST_F(ArranqueTest, LaLineaDeComandosED3AbreLaPestana3) {
    prepararDatos(datos);
    ajustes(datos);
    EXPECT_EQ(iniciar("ED3"), FinArranque::EnMarcha);
    EXPECT_EQ(pestanas, std::vector<int>{3});
    // The second start runs in the same process, so the databases of the first are closed, and the
    // recorded tabs are cleared to show that lower-case "ed3" opens none.
    CerrarBDs();
    CerrarBDTemp();
    pestanas.clear();
    EXPECT_EQ(iniciar("ed3"), FinArranque::EnMarcha);
    EXPECT_TRUE(pestanas.empty());
}

TEST_F(ArranqueTest, SinFicheroDeAyudasDelAnoSeCopiaElDelAnterior) {
    prepararDatos(datos);
    ajustes(datos);
    // With this year's help file gone and only the 2023 one available, the start must copy that
    // one under the 2024 name, byte for byte, and use the new path.
    QFile::remove(programa + "2024/QOR24.INI");
    QDir().mkpath(programa + "2023");
    {
        QFile f(programa + "2023/QOR23.INI");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[EntradaDatos]\r\n1=Código del contribuyente\r\n");
    }
    EXPECT_EQ(iniciar(), FinArranque::EnMarcha);
    EXPECT_EQ(FicheroIniAyudas, programa + "2024/QOR24.INI");
    EXPECT_EQ(contenido(FicheroIniAyudas), contenido(programa + "2023/QOR23.INI"));
}

// A refused permission skips the step; any other failure is reported and
// closes the program through the shut-down.
TEST_F(ArranqueTest, UnPermisoDenegadoSaltaElPasoYOtroErrorCierra) {
    prepararDatos(datos);
    ajustes(datos);
    g.cargarFavoritos = [] { throw ErrorApl(kErrPermisoDenegado, "Permiso denegado"); };
    EXPECT_EQ(iniciar(), FinArranque::EnMarcha);
    EXPECT_NE(DbGen, nullptr);
    // Closes the first start's databases, so that the null DbGen checked at the end comes from the
    // second start's own shut-down.
    CerrarBDs();
    CerrarBDTemp();

    g.cargarFavoritos = [] { throw ErrorApl(13, "No coinciden los tipos"); };
    QString modulo, rutina;
    // The error window's texts are read while it is open, and reject() then dismisses it so that
    // the start can go on to close.
    ponerObservadorPresentarError([&](PresentarError& v) {
        modulo = v.LbMsg[1]->text();
        rutina = v.LbMsg[2]->text();
        v.reject();
    });
    EXPECT_EQ(iniciar(), FinArranque::Cerrar);
    EXPECT_EQ(modulo, "Tesmira 2024");
    EXPECT_EQ(rutina, "Form_Activate()");
    EXPECT_EQ(DbGen, nullptr);
}

struct CasoLinea {
    const char* linea;
    std::optional<int> pestana;
};

// Needs no temporary home, since the parsing is tested as a plain function from text to an
// optional tab number.
class LineaComandos : public ::testing::TestWithParam<CasoLinea> {};

TEST_P(LineaComandos, SoloEDSeguidoDeUnNumero) {
    EXPECT_EQ(PestanaLineaComandos(GetParam().linea), GetParam().pestana) << GetParam().linea;
}

// The prefix must be upper case, stand at the very beginning and be followed by a number: "ED12"
// gives 12 with both digits, while "XED3", "EDx" and a bare "ED" give nothing.
INSTANTIATE_TEST_SUITE_P(Tabla, LineaComandos,
                         ::testing::Values(CasoLinea{"ED3", 3}, CasoLinea{"ED12", 12}, CasoLinea{"ed3", std::nullopt},
                                           CasoLinea{"EDx", std::nullopt}, CasoLinea{"ED", std::nullopt},
                                           CasoLinea{"", std::nullopt}, CasoLinea{"XED3", std::nullopt}));

TEST_F(ArranqueTest, ElCierreGuardaFavoritosYArrancaLoPendiente) {
    prepararDatos(datos);
    ajustes(datos);
    int favoritos = 0;
    int opcion = -1;
    QString actualizacion;
    g.guardarFavoritos = [&] { ++favoritos; };
    g.ejecutarOpcionAlSalir = [&](int i) { opcion = i; };
    g.ejecutarActualizacion = [&](const QString& p) { actualizacion = p; };
    Arranque a(g);
    ASSERT_EQ(a.iniciar("Tesmira 2024", ""), FinArranque::EnMarcha);
    // Written after the start, so that the value is there when the program closes; a close without
    // an update would leave this key empty.
    GrabarIni(FicheroIni, "Actualizaciones", "EjecutarEXE", "pendiente");
    a.cerrar(101, true, "/opt/actualizar");
    EXPECT_EQ(favoritos, 1);
    EXPECT_EQ(opcion, 101);
    EXPECT_EQ(actualizacion, "/opt/actualizar");
    // With an update pending the restart setting stays.
    EXPECT_EQ(LeerIni(FicheroIni, "Actualizaciones", "EjecutarEXE"), "pendiente");
}

// The main window runs all this on its first activation.
class PrincipalTest : public ArranqueTest {
protected:
    // The base fixture comes first, then the start on activation is enabled. The default observer
    // turns an unexpected exit question into a failure, and still clicks "No" so that the dialog
    // does not stay open.
    void SetUp() override {
        ArranqueTest::SetUp();
        Principal::activarArranque(true);
        ponerObservadorZebSalir([](ZebSalir& d) {
            ADD_FAILURE() << "Pregunta de salida inesperada";
            d.CmdOp[1]->click();
        });
    }
    void TearDown() override {
        ponerObservadorZebSalir(nullptr);
        // The switch is static and therefore applies to later windows as well; it is turned off so
        // that tests outside this fixture do not run a start by showing one.
        Principal::activarArranque(false);
        ArranqueTest::TearDown();
    }
    // Several rounds are made because handling one event can queue another, which a single round
    // might leave waiting.
    static void procesar() {
        for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
    }
    // Replaces the failing default observer when a question is expected. Index 0 is "Sí" and 1 is
    // "No"; each question shown is counted.
    void responderSalir(int boton) {
        ponerObservadorZebSalir([this, boton](ZebSalir& d) {
            ++preguntas;
            d.CmdOp[boton]->click();
        });
    }
    int preguntas = 0;
};

TEST_F(PrincipalTest, ArrancaUnaVezYSoloSaleTrasElSi) {
    prepararDatos(datos);
    ajustes(datos);
    Principal p(Principal::Entorno{9000, QDate(2024, 2, 6)});
    // The hooks must be in place before show(), because the first activation runs the start.
    p.GanchosArranque = g;
    p.show();
    procesar();
    ASSERT_NE(DbGen, nullptr);
    EXPECT_FALSE(p.CierreSinPregunta);
    EXPECT_EQ(p.LbPathDatos->text(), "Directorio de Datos en  " + datos);
    // The pointer is kept to prove that hiding and showing the window leaves the same database
    // open instead of running the start a second time.
    tesmira::db::Database* abierta = DbGen;
    p.hide();
    p.show();
    procesar();
    EXPECT_EQ(DbGen, abierta);  // not opened again

    responderSalir(1);  // "No"
    p.close();
    EXPECT_EQ(preguntas, 1);
    EXPECT_TRUE(p.isVisible());
    EXPECT_NE(DbGen, nullptr);

    responderSalir(0);  // "Sí"
    p.close();
    EXPECT_EQ(preguntas, 2);
    EXPECT_FALSE(p.isVisible());
    EXPECT_EQ(DbGen, nullptr);
    EXPECT_EQ(DbTemp, nullptr);
    EXPECT_FALSE(QFileInfo::exists(DirectorioTemporal() + "ZebTemp.MDB"));
}

TEST_F(PrincipalTest, CambiarDirectorioDatosReabreLasBasesEnLaNuevaCarpeta) {
    prepararDatos(datos);
    ajustes(datos);
    Principal p(Principal::Entorno{9000, QDate(2024, 2, 6)});
    p.GanchosArranque = g;
    p.show();
    procesar();
    ASSERT_NE(DbGen, nullptr);
    const QString nueva = hogar.raiz() + "Nueva/";
    guion.esperarMensaje("¿Desea crearlo ahora?", Respuesta::Si);
    bool visto = false;
    // CambiarDirectorioDatos blocks in a modal dialog, so the answer is queued beforehand and runs
    // inside that dialog's event loop. A failed ASSERT leaves only the lambda, which is why visto
    // is checked afterwards.
    QTimer::singleShot(0, [&] {
        auto* d = qobject_cast<CambiarDir*>(QApplication::activeModalWidget());
        ASSERT_NE(d, nullptr);
        visto = true;
        d->Cmp[0]->setText(nueva);
        d->CmOp[1]->click();
    });
    p.CambiarDirectorioDatos();
    EXPECT_TRUE(visto);
    ASSERT_NE(DbGen, nullptr);
    EXPECT_EQ(DbGen->path(), nueva + "GEN24.MDB");
    EXPECT_EQ(p.LbPathDatos->text(), "Directorio de Datos en  " + nueva);
    EXPECT_TRUE(p.isVisible());
    EXPECT_FALSE(ValorRetorno().isValid());
    CerrarBDs();
}

TEST_F(PrincipalTest, SinCarpetaDeProgramaTerminaEnSeguidaSinCierre) {
    guion.esperarCarpeta(kPicker, std::nullopt);
    Principal p(Principal::Entorno{9000, QDate(2024, 2, 6)});
    p.GanchosArranque = g;
    int terminado = 0;
    // Counts the request to end the process instead of carrying it out, which would take the test
    // run with it. It has to be set before show().
    p.TerminarProceso = [&] { ++terminado; };
    p.show();
    procesar();
    EXPECT_EQ(terminado, 1);
    EXPECT_EQ(DbGen, nullptr);
    EXPECT_TRUE(QDir(hogar.carpetaIni()).entryList(QDir::Files).isEmpty());
}

TEST_F(PrincipalTest, SinBasesUtilizablesSeCierraSinPreguntar) {
    prepararDatos(datos);
    {
        QFile f(datos + "GEN24.MDB");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(QByteArray(8192, 'x'));
    }
    ajustes(datos);
    guion.esperarMensaje("GEN24.MDB está defectuosa");
    guion.esperarMensaje(kRepararla, Respuesta::No);
    guion.esperarMensaje(kOtroDirectorio, Respuesta::No);
    int favoritos = 0;
    // Must be set before g is assigned to the window. The count shows that this exit still passes
    // through the shut-down, while the fixture's default observer would fail the test if the exit
    // question appeared.
    g.guardarFavoritos = [&] { ++favoritos; };
    Principal p(Principal::Entorno{9000, QDate(2024, 2, 6)});
    p.GanchosArranque = g;
    p.show();
    procesar();
    EXPECT_FALSE(p.isVisible());
    EXPECT_TRUE(p.CierreSinPregunta);
    EXPECT_EQ(favoritos, 1);  // the normal shut-down ran
    EXPECT_EQ(DbTemp, nullptr);
}

// The exit dialog: "Sí" leaves, "No" and Esc stay.
TEST(ZebSalir, SiSaleYNoOEscapeSeQuedan) {
    // The value 2 is no button index: it stands for Esc, played by reject(). Only 0 may make
    // PreguntarSalir return true.
    for (int boton : {0, 1, 2}) {
        ponerObservadorZebSalir([boton](ZebSalir& d) {
            EXPECT_EQ(d.lbMsg->text(), "¿ Desea salir de la aplicación ?");
            if (boton == 2) d.reject();
            else d.CmdOp[boton]->click();
        });
        EXPECT_EQ(PreguntarSalir(nullptr), boton == 0) << boton;
        // The dialog's answer is global, so it must be empty again after each question, whichever
        // way it was closed.
        EXPECT_TRUE(RespuestaDialogo().isEmpty());
    }
    ponerObservadorZebSalir(nullptr);
}

// The notice is not modal, so the call returns at once and the caller can go on working.
// EnProcesoAbierto gives the open window, or null once it has been closed.
TEST(EnProceso, MuestraElAvisoSinBloquearYSeQuita) {
    MostrarEnProceso();
    ASSERT_NE(EnProcesoAbierto(), nullptr);
    EXPECT_TRUE(EnProcesoAbierto()->isVisible());
    EXPECT_FALSE(EnProcesoAbierto()->isModal());
    EXPECT_EQ(EnProcesoAbierto()->LbMsg->text(), "En proceso ...");
    CerrarEnProceso();
    EXPECT_EQ(EnProcesoAbierto(), nullptr);
}

}  // namespace
