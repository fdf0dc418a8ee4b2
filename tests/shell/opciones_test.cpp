/*
 * Checks the panel of numbered options from its tables to its pixels: which action an index stands
 * for, where each option and title sits, and what happens when an option is run by call, click or
 * key. The free tests read the tables directly, while the fixture swaps the global hooks, window
 * connections and menu shower for recorders, so running an option leaves a trace in the fixture's
 * lists. Dialogs are answered by a script: a test queues the message it expects before running the
 * option, then looks at what was shown. Because the hooks are global and point into the fixture,
 * they are set before each test and removed after it.
 */
#include "shell/opciones.h"

#include <set>

#include <QApplication>
#include <QDir>
#include <QDate>
#include <QFile>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QThread>
#include <gtest/gtest.h>

#include "platform/ui/twips.h"
#include "shell/ajustes.h"
#include "shell/bases_datos.h"
#include "shell/favoritos.h"
#include "shell/hogar_temporal.h"
#include "shell/menus.h"
#include "shell/principal.h"
#include "shell/reformatear.h"
#include "shell/temas.h"
#include "support/dialogos_guion.h"

using namespace tesmira::shell;
using tesmira::pruebas::DialogosGuion;
using tesmira::pruebas::HogarTemporal;
using tesmira::pruebas::InstalarDialogos;

namespace {

// Compared letter for letter with the dialog's text, so a change to the message shown by the
// options needs the same change here.
const QString kNoHayRegistros =
    "No hay ningún registro en la dase de datos. Utilice la opción 'Entrada de Datos' del menú "
    "principal para añadir algún Código y poder trabajar.";

// One recorded opening: the id of the window that was asked for and the request handed to it.
struct Apertura {
    QString id;
    PeticionVentana peticion;
};

// Records every window the options open, every program they start and every
// menu they pop up.
class OpcionesTest : public ::testing::Test {
protected:
    // The reset comes first because it would otherwise wipe the recorders set below it. The list
    // of favourites is global too, so it is emptied to make value(0) the entry of the current
    // test.
    void SetUp() override {
        restablecerEntornoOpciones();
        LsFav().clear();
        auto& e = entornoOpciones();
        // The member is read at each call, so a test can set contribuyentes to 0 after SetUp and
        // still take the path without taxpayers.
        e.contarContribuyentes = [this] { return contribuyentes; };
        // Returning true tells the caller that the program started, though no process is launched.
        e.iniciarPrograma = [this](const QString& p, const QStringList& a) {
            programas.push_back({p, a});
            return true;
        };
        // A close without an option is stored as -1, which cannot be confused with an option index
        // such as 101.
        e.cerrarPrincipal = [this](std::optional<int> opcion) { cierres.push_back(opcion.value_or(-1)); };
        e.existeLibroRegistro = [this] { return libroRegistro; };
        // Deleting also clears the flag, so the next query finds no table. That is how a test can
        // tell one deletion followed by skipped ones from a deletion on every listing.
        e.borrarLibroRegistro = [this] { libroRegistro = false; ++borrados; };
        e.mostrarAyuda = [this] { ++ayudas; };
        e.cambiarDirectorioDatos = [this] { ++cambiosCarpeta; };
        e.abrirPaginaWeb = [this](const QString& u) { paginas << u; };
        e.abrirCorreo = [this](const QString& u) { correos << u; };
        // The id is captured by value for each connection, so the shared list tells the windows
        // apart and keeps the order in which they were opened.
        for (const char* id : ids)
            ConectarVentana(id, [this, id](const PeticionVentana& p) { abiertas.push_back({id, p}); });
        // The object name is noted in place of popping the menu up, so no test waits for somebody
        // to close it.
        ponerMostradorMenus([this](QMenu* m, const QPoint&) { menus << m->objectName(); });
    }
    // The recorders hold a pointer to this fixture and live in global state. Left in place, they
    // would be called after the fixture is destroyed.
    void TearDown() override {
        for (const char* id : ids)
            DesconectarVentana(id);
        ponerMostradorMenus({});
        restablecerEntornoOpciones();
        LsFav().clear();
    }

    // Both SetUp and TearDown walk this list, so a window added here is recorded and also
    // released. An option that opens a window not listed leaves nothing in abiertas.
    static constexpr const char* ids[] = {
        ventana::EntradaDatos, ventana::Movimientos, ventana::ImpresosPan, ventana::ImpresosPan184,
        ventana::LimitesRenum, ventana::ModelosPresentados, ventana::TraspasoEjer,
        ventana::ListadoDiario, ventana::ListadoSuplidosFondos, ventana::ListadoBienesInversion,
        ventana::ImprimirFichasSeleccionadas};

    HogarTemporal hogar;
    DialogosGuion guion;
    // Takes a reference to guion, so it must be declared after it. Members are destroyed in
    // reverse order, which removes the installation while the script still exists.
    InstalarDialogos instalado{guion};
    // Any count above zero lets the options that need taxpayers go through; tests of the warning
    // set it to 0.
    long contribuyentes = 3;
    bool libroRegistro = false;
    int borrados = 0, ayudas = 0, cambiosCarpeta = 0;
    std::vector<Apertura> abiertas;
    std::vector<std::pair<QString, QStringList>> programas;
    std::vector<int> cierres;
    QStringList menus, paginas, correos;
};

// Makes the parent folders first, since opening a QFile does not create them. The ASSERT leaves
// only this helper, so after a failure the calling test carries on.
void crearFichero(const QString& ruta, bool ejecutable = false) {
    QDir().mkpath(QFileInfo(ruta).absolutePath());
    QFile f(ruta);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("#!/bin/sh\nexit 0\n");
    f.close();
    // The execute bit is set on request only. Tests that merely look for a program by name do
    // without it.
    if (ejecutable)
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

}  // namespace

// Each index must give the form action together with its exact tag, for example 26 gives "T303".
// The index is streamed after the check so that a failure names the row of the table.
TEST(Despachador, TablaDeEtiquetasDeImpreso) {
    const std::pair<int, const char*> casos[] = {
        {2, "A180"},  {4, "A190"},  {6, "A347"},  {7, "A007"},  {8, "A008"},  {9, "T110"},
        {10, "T115"}, {11, "T130"}, {12, "T131"}, {16, "A001"}, {17, "A002"}, {18, "A003"},
        {26, "T303"}, {27, "T310"}, {28, "T311"}, {30, "T370"}, {31, "T371"}, {32, "T349"},
        {33, "A390"}, {41, "T420"}, {42, "T421"}, {43, "A425"}, {44, "A01"},  {45, "T308"},
        {49, "T309"}};
    for (const auto& [indice, tag] : casos)
        EXPECT_EQ(AccionDeOpcion(indice), (AccionOpcion{TipoAccion::Impreso, tag})) << indice;
}

// The second member of an action depends on its type: a window id, a menu name, or empty when the
// type says it all. Indexes without an action, including 999 and -1, must give Nada, so any
// integer tried here is accepted by the lookup.
TEST(Despachador, TablaDelRestoDeOpciones) {
    using T = TipoAccion;
    const std::pair<int, AccionOpcion> casos[] = {
        {0, {T::EntradaDatos, ""}},
        {1, {T::Movimientos, ""}},
        {3, {T::VentanaConContribuyentes, ventana::ImpresosPan184}},
        {5, {T::CambiarColor, ""}},
        {14, {T::LibroOficial, ""}}, {34, {T::LibroOficial, ""}}, {37, {T::LibroOficial, ""}},
        {15, {T::Listado, ""}}, {20, {T::Listado, ""}}, {25, {T::Listado, ""}},
        {19, {T::NoAprobado, ""}}, {46, {T::NoAprobado, ""}}, {48, {T::NoAprobado, ""}},
        {38, {T::Ventana, ventana::LimitesRenum}},
        {39, {T::Menu, "MnGenMov"}},
        {40, {T::Menu, "MnEpi"}},
        {51, {T::VentanaConReloj, ventana::ModelosPresentados}},
        {100, {T::Hermana, ""}}, {103, {T::Hermana, ""}},
        {110, {T::Menu, "MnUti"}},
        {111, {T::VentanaConReloj, ventana::TraspasoEjer}},
        {112, {T::ExesAnteriores, ""}},
        {113, {T::ActualizarVersion, ""}},
        {120, {T::PaginaWeb, ""}},
        {121, {T::CorreoSoporte, ""}},
        {13, {T::Nada, ""}}, {52, {T::Nada, ""}}, {29, {T::Nada, ""}}, {999, {T::Nada, ""}}, {-1, {T::Nada, ""}},
    };
    for (const auto& [indice, accion] : casos)
        EXPECT_EQ(AccionDeOpcion(indice), accion) << indice;
}

// Positions in this table are in twips, not pixels; the panel converts them when it places its
// labels.
TEST(Panel, OpcionesYTitulosComoEnElDiseno) {
    std::set<int> vistos;
    // insert reports false in second when the index was already in the set, so a repeated index
    // fails and is named.
    for (const OpcionPanel& o : OpcionesPanel())
        EXPECT_TRUE(vistos.insert(o.indice).second) << "repetida " << o.indice;
    const std::pair<int, const char*> textos[] = {
        {0, "Entrada de datos"}, {3, "Modelo 184"}, {102, "Sociedades y Cuentas Anuales"},
        {8, "Certificado socios"}, {20, "Diario Ingresos - Gastos"}, {26, "Modelo 303"},
        {37, "Bienes de inversión"}, {43, "Modelo 425"},
        {51, "Modelos enviados (presentación directa)"}, {5, "Cambiar de color"},
        {110, "UTILIDADES"}, {113, "Actualizar versión"}, {13, "Modelo 180"}, {44, "Modelo 01"},
        {103, "Contabilidad"}, {19, "Certificado 184"}};
    for (const auto& [i, t] : textos)
        EXPECT_EQ(TextoOpcion(i), t) << i;
    // An index that belongs to no option gives an empty text.
    EXPECT_EQ(TextoOpcion(29), "");

    // Two ways of not being seen are kept apart. Oculta options are hidden, while FueraDeVista
    // ones are placed at 10800 or lower, the height the panel tests give the window, so their
    // labels are not hidden but fall outside it.
    for (int i : {13, 27, 28, 30, 31, 44, 46, 47, 48, 103})
        EXPECT_EQ(BuscarOpcion(i)->presencia, Presencia::Oculta) << i;
    for (int i : {7, 19, 52}) {
        EXPECT_EQ(BuscarOpcion(i)->presencia, Presencia::FueraDeVista) << i;
        EXPECT_GE(BuscarOpcion(i)->arriba, 10800) << i;
    }
    // These six share one row along the bottom of the panel.
    for (int i : {110, 111, 112, 113, 120, 121})
        EXPECT_EQ(BuscarOpcion(i)->arriba, 9780) << i;

    // Each group's options run down under its title, in the order of the design.
    const int col303 = BuscarOpcion(26)->izquierda;
    for (int i : {32, 45, 49, 33})
        EXPECT_EQ(BuscarOpcion(i)->izquierda, col303);
    EXPECT_LT(BuscarOpcion(26)->arriba, BuscarOpcion(32)->arriba);
    EXPECT_LT(BuscarOpcion(49)->arriba, BuscarOpcion(33)->arriba);
    // 2370 is the top of the group's title, so its first option has to start below that.
    EXPECT_GT(BuscarOpcion(26)->arriba, 2370);

    // Index, text, left, top and visibility. The -1 positions of the invisible title are
    // placeholders and are not compared.
    const std::tuple<int, const char*, int, int, bool> titulos[] = {
        {0, "Datos generales", 1470, 2370, true}, {9, "Informativas", 1485, 4005, true},
        {3, "Acceder a ...", 1470, 6000, true}, {1, "Liquidaciones de I.R.P.F.", 4665, 2370, true},
        {8, "Otros listados", 4665, 6000, true}, {2, "Liquidaciones de I.V.A.", 8190, 2370, true},
        {7, "Listados libros oficiales", 8220, 6000, true}, {5, "Liquidaciones de I.G.I.C.", 11295, 2370, true},
        {10, "Otras opciones", 11295, 6000, true}, {6, "Otros impresos", -1, -1, false}};
    // The loop below looks only for the expected titles; the size check is what catches an extra
    // one. It also stops the test early if the two tables differ in length.
    ASSERT_EQ(TitulosPanel().size(), std::size(titulos));
    for (const auto& [i, t, x, y, visible] : titulos) {
        // Titles are found by their index and not by their place in the list. Before C++20 a
        // lambda cannot capture a structured binding by name, hence the i = i.
        const auto it = std::find_if(TitulosPanel().begin(), TitulosPanel().end(),
                                     [i = i](const TituloPanel& tp) { return tp.indice == i; });
        ASSERT_NE(it, TitulosPanel().end()) << i;
        EXPECT_EQ(it->texto, t);
        EXPECT_EQ(it->visible, visible);
        if (visible) {
            EXPECT_EQ(it->izquierda, x);
            EXPECT_EQ(it->arriba, y);
        }
    }
}

// The request carries the tag and also the option index written as text: option 26 arrives with
// tag "T303" and textoPublico "26".
TEST_F(OpcionesTest, ElImpresoRecibeLaEtiquetaYElIndice) {
    for (const auto& [indice, tag] : {std::pair{26, "T303"}, {33, "A390"}, {44, "A01"}, {45, "T308"}}) {
        // Emptied on each turn so that a size of 1 and element 0 refer to the option just run.
        abiertas.clear();
        EjecutarOpcion(indice);
        ASSERT_EQ(abiertas.size(), 1u) << indice;
        EXPECT_EQ(abiertas[0].id, ventana::ImpresosPan);
        EXPECT_EQ(abiertas[0].peticion.tag, tag);
        EXPECT_EQ(abiertas[0].peticion.textoPublico, QString::number(indice));
    }
    EXPECT_TRUE(guion.mostrados().empty());
}

// Covers an option that is hidden, one that lies out of view and an index with no option; none may
// open a window or show a message.
TEST_F(OpcionesTest, LasOpcionesSinAccionNoHacenNada) {
    for (int i : {13, 52, 999}) {
        EjecutarOpcion(i);
        EXPECT_TRUE(abiertas.empty()) << i;
    }
    EXPECT_TRUE(guion.mostrados().empty());
}

// A window nobody has connected is a normal case: AbrirVentana returns false, and the option that
// leads to it ends without a dialog.
TEST_F(OpcionesTest, UnaVentanaSinConectarNoHaceNadaNiDaError) {
    DesconectarVentana(ventana::LimitesRenum);
    EXPECT_FALSE(VentanaConectada(ventana::LimitesRenum));
    EXPECT_FALSE(AbrirVentana(ventana::LimitesRenum));
    EjecutarOpcion(38);
    EXPECT_TRUE(abiertas.empty());
    EXPECT_TRUE(guion.mostrados().empty());
}

// The check for taxpayers comes before anything else these options do. Option 46, whose form is
// not approved, therefore shows this message and not the one about approval.
TEST_F(OpcionesTest, SinContribuyentesLasOpcionesQueLosNecesitanAvisan) {
    contribuyentes = 0;
    for (int i : {26, 2, 3, 15, 20, 37, 14, 19, 46}) {
        // One expected message is queued for each option, just before it runs.
        guion.esperarMensaje(kNoHayRegistros);
        EjecutarOpcion(i);
    }
    EXPECT_TRUE(abiertas.empty());
    for (const auto& d : guion.mostrados()) {
        EXPECT_EQ(d.texto, kNoHayRegistros);
        EXPECT_EQ(d.titulo, "Información");
    }
    // The taxpayer window and the year roll-over still open.
    EjecutarOpcion(0);
    EjecutarOpcion(111);
    ASSERT_EQ(abiertas.size(), 2u);
    EXPECT_EQ(abiertas[0].id, ventana::EntradaDatos);
    // Opened from the panel, the request has no help context; LlamarOpcion is what can set one.
    EXPECT_FALSE(abiertas[0].peticion.helpContextId.has_value());
    EXPECT_EQ(abiertas[1].id, ventana::TraspasoEjer);
}

// With three taxpayers the first check passes, so option 47 goes on to the notice about approval.
TEST_F(OpcionesTest, ModelosNoAprobadosAvisanConContribuyentes) {
    guion.esperarMensaje("La opción no está disponible en esta versión hasta la aprobación del modelo.");
    EjecutarOpcion(47);
    EXPECT_TRUE(abiertas.empty());
}

// AbrirImpreso judges the index and not the tag: "A180" is the valid tag of option 2, but together
// with 13 it is refused.
TEST_F(OpcionesTest, UnIndiceQueNoEsDeImpresosAvisaDeModeloNoAprobado) {
    guion.esperarMensaje("La opción no está disponible en esta versión hasta la aprobación del modelo.");
    AbrirImpreso(13, "A180");
    EXPECT_TRUE(abiertas.empty());
}

// The letter picks the window and the number travels as the help context, so "E" with 3 asks for
// the data window with 3. An unknown letter such as "X" opens nothing, which is why three calls
// leave two openings.
TEST_F(OpcionesTest, LlamarOpcionConPestanaPendiente) {
    LlamarOpcion("E", 3);
    LlamarOpcion("M");
    LlamarOpcion("X");
    ASSERT_EQ(abiertas.size(), 2u);
    EXPECT_EQ(abiertas[0].peticion.helpContextId, 3);
    EXPECT_EQ(abiertas[1].id, ventana::Movimientos);
}

// A favourite is stored as the index padded to three digits followed by the option's text, so 20
// becomes "020Diario Ingresos - Gastos". The latest one goes to the front: after option 37 runs,
// value(0) starts with "037".
TEST_F(OpcionesTest, LosListadosAgreganFavoritoYBorranLaTablaDeTrabajo) {
    // Makes the work table exist for the first listing only; the recorder clears the flag when it
    // is deleted.
    libroRegistro = true;
    EjecutarOpcion(20);
    ASSERT_EQ(abiertas.size(), 1u);
    EXPECT_EQ(abiertas[0].id, ventana::ListadoDiario);
    EXPECT_EQ(LsFav().value(0), "020Diario Ingresos - Gastos");
    EXPECT_EQ(borrados, 1);

    EjecutarOpcion(14);  // provisions of funds: class "P"
    EjecutarOpcion(36);  // outlays: class "S"
    EjecutarOpcion(37);
    ASSERT_EQ(abiertas.size(), 4u);
    EXPECT_EQ(abiertas[1].id, ventana::ListadoSuplidosFondos);
    EXPECT_EQ(abiertas[1].peticion.tag, "P");
    EXPECT_EQ(abiertas[2].peticion.tag, "S");
    EXPECT_EQ(abiertas[3].id, ventana::ListadoBienesInversion);
    EXPECT_EQ(LsFav().value(0), "037Bienes de inversión");
    EXPECT_EQ(borrados, 1);  // only when the table is there
}

// The recorder keeps the order of the calls, so one comparison checks the three names and that
// each menu was popped up once.
TEST_F(OpcionesTest, LasOpcionesDeMenuLoMuestran) {
    EjecutarOpcion(39);
    EjecutarOpcion(40);
    EjecutarOpcion(110);
    EXPECT_EQ(menus, (QStringList{"MnGenMov", "MnEpi", "MnUti"}));
}

// The same ini values serve as the text of the options and as the target they open, so the label
// shown and the address used cannot differ.
TEST_F(OpcionesTest, WebYCorreoDelFabricante) {
    ASSERT_TRUE(GrabarIni(FicheroIni, "General", "WebZeb", "www.zeb.example/inicio"));
    ASSERT_TRUE(GrabarIni(FicheroIni, "General", "EmailSoporte", "ayuda@zeb.example"));
    EXPECT_EQ(TextoOpcion(120), "www.zeb.example/inicio");
    EXPECT_EQ(TextoOpcion(121), "ayuda@zeb.example");
    EjecutarOpcion(120);
    EjecutarOpcion(121);
    EXPECT_EQ(paginas, QStringList{"www.zeb.example/inicio"});
    EXPECT_EQ(correos, QStringList{"ayuda@zeb.example"});
}

// Choosing a sister program does not start it. The main window is closed with the option's index,
// and the start happens later, when EjecutarHermanaAlSalir is called with that index.
TEST_F(OpcionesTest, HermanaAusenteAvisaYHermanaPresenteCierraConSuIndice) {
    // Ends in a slash because file names are appended to it directly.
    PathAplicacion = hogar.raiz() + "programa/";
    guion.esperarMensaje("El aplicativo no se encuentra disponible hasta la publicación de los modelos oficiales.");
    EjecutarOpcion(101);
    EXPECT_TRUE(cierres.empty());
    EXPECT_EQ(guion.mostrados().at(0).titulo, "");

    crearFichero(PathAplicacion + "fac2024.exe");  // found without regard to case
    EjecutarOpcion(101);
    EXPECT_EQ(cierres, std::vector<int>{101});
    // ProgramaHermana gives the name in capitals, while the start further down uses the name as it
    // is on disk.
    EXPECT_EQ(ProgramaHermana(101), PathAplicacion + "FAC2024.EXE");

    // The shut-down then starts it.
    EjecutarHermanaAlSalir(101);
    ASSERT_EQ(programas.size(), 1u);
    EXPECT_EQ(programas[0].first, PathAplicacion + "fac2024.exe");
    EXPECT_TRUE(programas[0].second.isEmpty());
}

// The same call is made twice, first without the file and then with it. The warning must carry the
// full path that was looked for, and no start may be recorded.
TEST_F(OpcionesTest, EjecutarExeArrancaElProgramaOAvisaDeQueFalta) {
    const QString programa = hogar.raiz() + "programa/CARTAS.EXE";
    guion.esperarMensaje("No se encuentra el fichero: " + programa +
                         "\nReinstale la aplicación, y si el problema aún persiste póngase en contacto con Zeb.");
    EjecutarExe("Zeb - Edición de Cartas", programa, {"1,/datos/GEN24.MDB"});
    EXPECT_TRUE(programas.empty());

    crearFichero(programa, true);
    EjecutarExe("Zeb - Edición de Cartas", programa, {"1,/datos/GEN24.MDB"});
    ASSERT_EQ(programas.size(), 1u);
    EXPECT_EQ(programas[0].first, programa);
    EXPECT_EQ(programas[0].second, QStringList{"1,/datos/GEN24.MDB"});
}

// Restores the real launcher in place of the recorder. The script writes its first argument to the
// file named by the second, which shows exactly what the program received.
TEST_F(OpcionesTest, EjecutarExeConElLanzadorRealPasaLosArgumentosSinInterpretarlos) {
    restablecerEntornoOpciones();
    const QString marca = hogar.raiz() + "marca.txt";
    const QString programa = hogar.raiz() + "programa/QOR2022.Exe";
    QDir().mkpath(hogar.raiz() + "programa");
    {
        QFile f(programa);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("#!/bin/sh\nprintf '%s' \"$1\" > \"$2\"\n");
    }
    QFile::setPermissions(programa, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    EjecutarExe("Tesmira 2022", programa, {"a b; $(rm -rf x)", marca});
    // Started detached: wait for its file.
    for (int i = 0; i < 200 && !QFile::exists(marca); ++i)
        QThread::msleep(25);
    QFile f(marca);
    // The shell creates the file on redirection, before printf writes to it, so its existence is
    // not enough. A new QFileInfo on each turn avoids a cached size. Both waits end after 200
    // turns of 25 ms, about five seconds.
    for (int i = 0; i < 200 && QFileInfo(marca).size() == 0; ++i)
        QThread::msleep(25);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The argument arrives in one piece: a shell in between would have split it at the semicolon
    // and replaced the $( ) part.
    EXPECT_EQ(f.readAll(), "a b; $(rm -rf x)");
}

// Out of the years 2000 to 2024 found in the folder, 2024 is left out and the next five going back
// are kept, 2023 to 2019. 2018 and older fall off the end.
TEST_F(OpcionesTest, ExesAnterioresCincoComoMuchoDelMasRecienteHaciaAtras) {
    const QString carpeta = hogar.raiz() + "prog";
    ASSERT_TRUE(GrabarIni(FicheroIni, "General", "PathAplicacion", carpeta));
    for (int anio : {2024, 2023, 2021, 2020, 2019, 2018, 2017, 2016, 2000})
        crearFichero(carpeta + QString("/QOR%1.Exe").arg(anio));
    // Written in lower case, it must still be found between 2023 and 2021. Its title is built the
    // same way as the others, but its path keeps the spelling on disk.
    crearFichero(carpeta + "/qor2022.exe");
    const auto exes = ExesAnteriores();
    ASSERT_EQ(exes.size(), 5u);
    const char* esperados[] = {"Tesmira 2023", "Tesmira 2022", "Tesmira 2021", "Tesmira 2020", "Tesmira 2019"};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(exes[i].titulo, esperados[i]);
    EXPECT_EQ(exes[1].programa, carpeta + "/qor2022.exe");

    BuscarExesAnteriores();
    EXPECT_EQ(menus, QStringList{"MnExes"});
    // Entries count from 0, so the five programs fill 0 to 4 and entry 4 is the oldest, 2019.
    // Entry 5 exists but has to stay invisible.
    QAction* a = MenusPrincipal::instancia().entrada("MnExes", 4);
    ASSERT_NE(a, nullptr);
    EXPECT_TRUE(a->isVisible());
    EXPECT_EQ(a->text(), "Tesmira 2019");
    EXPECT_EQ(TagEntrada(a), carpeta + "/QOR2019.Exe");
    EXPECT_FALSE(MenusPrincipal::instancia().entrada("MnExes", 5)->isVisible());
}

TEST_F(OpcionesTest, SinExesAnterioresSeAvisa) {
    // With a folder configured the search does take place, so finding nothing is worth a message.
    // Without a folder, the next test expects silence.
    ASSERT_TRUE(GrabarIni(FicheroIni, "General", "PathAplicacion", hogar.raiz() + "vacia"));
    crearFichero(hogar.raiz() + "vacia/QOR2024.Exe");  // this build is never offered
    guion.esperarMensaje("No existen exes de ejercicios anteriores.");
    EjecutarOpcion(112);
    EXPECT_TRUE(menus.isEmpty());
}

// No program folder is written to the ini here, and the option ends without menu or message.
TEST_F(OpcionesTest, SinCarpetaDelProgramaNoSeBuscaNada) {
    EjecutarOpcion(112);
    EXPECT_TRUE(menus.isEmpty());
    EXPECT_TRUE(guion.mostrados().empty());
}

// ---- The panel on a window ----

namespace {

// The event goes to the container and not to the label under the point, so the panel has to work
// out the option from the position. sendEvent delivers at once, and the caller can check the fonts
// straight away.
void moverRaton(QWidget* contenedor, QPoint p) {
    QMouseEvent m(QEvent::MouseMove, QPointF(p), contenedor->mapToGlobal(QPointF(p)), Qt::NoButton,
                  Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(contenedor, &m);
}

// Delivered straight to the widget, so the test does not depend on which window has the keyboard
// focus.
void tecla(QWidget* w, int k, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QKeyEvent e(QEvent::KeyPress, k, mods);
    QApplication::sendEvent(w, &e);
}

}  // namespace

TEST_F(OpcionesTest, ElPanelColocaEtiquetasTitulosYPuntos) {
    QWidget principal;
    tesmira::ui::fijarTamanoTwips(principal, 15060, 10800);
    // Declared after the widget it is given, so it is destroyed while that widget still exists.
    PanelOpciones panel(&principal, &principal);
    QLabel* op26 = panel.LbOp(26);
    ASSERT_NE(op26, nullptr);
    EXPECT_EQ(op26->text(), "Modelo 303");
    const OpcionPanel* o = BuscarOpcion(26);
    // The label's rectangle must equal the option's twips rectangle after conversion to pixels,
    // width and height included.
    EXPECT_EQ(op26->geometry(), tesmira::ui::aPixeles(QRect(o->izquierda, o->arriba, o->ancho, o->alto)));
    ASSERT_NE(panel.LbPunto(26), nullptr);
    EXPECT_LT(panel.LbPunto(26)->x(), op26->x());
    EXPECT_EQ(panel.LbTit(2)->pos(), tesmira::ui::aPixeles(QPoint(8190, 2370)));
    EXPECT_TRUE(panel.LbOp(13)->isHidden());
    EXPECT_TRUE(panel.LbTit(6)->isHidden());
    // Option 52 is out of view through its position alone, so its label is not hidden, unlike that
    // of 13.
    EXPECT_FALSE(panel.LbOp(52)->isHidden());
    EXPECT_EQ(panel.LbOp(100)->toolTip(), "Renta");
    EXPECT_EQ(panel.LbOp(100)->property("Tag").toString(), "RTA");
    EXPECT_EQ(panel.LbOp(103)->toolTip(), "");
    // Options of the bottom row have no bullet, so the lookup gives null and callers have to check
    // it.
    EXPECT_EQ(panel.LbPunto(110), nullptr);
}

// At most one option is highlighted: moving from 26 to 0 must also take the bold off 26.
TEST_F(OpcionesTest, NegritaAlPasarPorEncimaYNormalSobreElFondo) {
    QWidget principal;
    tesmira::ui::fijarTamanoTwips(principal, 15060, 10800);
    PanelOpciones panel(&principal, &principal);
    moverRaton(&principal, panel.LbOp(26)->geometry().center());
    EXPECT_TRUE(panel.LbOp(26)->font().bold());
    EXPECT_EQ(panel.opcionResaltada(), 26);
    moverRaton(&principal, panel.LbOp(0)->geometry().center());
    EXPECT_TRUE(panel.LbOp(0)->font().bold());
    EXPECT_FALSE(panel.LbOp(26)->font().bold());
    // A point near the corner, where there is no option. The highlight goes away and
    // opcionResaltada returns to -1.
    moverRaton(&principal, QPoint(2, 2));
    EXPECT_FALSE(panel.LbOp(0)->font().bold());
    EXPECT_EQ(panel.opcionResaltada(), -1);
}

// Only the release of the left button is sent, without a press before it, and that is enough to
// run the option.
TEST_F(OpcionesTest, UnClicEnUnaOpcionLaDespacha) {
    QWidget principal;
    PanelOpciones panel(&principal, &principal);
    QLabel* lb = panel.LbOp(33);
    const QPointF c = QRectF(lb->rect()).center();
    QMouseEvent soltar(QEvent::MouseButtonRelease, c, lb->mapToGlobal(c), Qt::LeftButton, Qt::NoButton,
                       Qt::NoModifier);
    QApplication::sendEvent(lb, &soltar);
    ASSERT_EQ(abiertas.size(), 1u);
    EXPECT_EQ(abiertas[0].peticion.tag, "A390");
}

TEST_F(OpcionesTest, TeclasDeLaVentanaPrincipal) {
    QWidget principal;
    PanelOpciones panel(&principal, &principal);
    // Shown so that the last check means something: a window never shown would be invisible even
    // if Escape did nothing.
    principal.show();
    tecla(&principal, Qt::Key_F1);
    EXPECT_EQ(ayudas, 1);
    // The shifted keys go first, while the lists are still empty, to show that F2 and F3 act only
    // without Shift.
    tecla(&principal, Qt::Key_F2, Qt::ShiftModifier);
    tecla(&principal, Qt::Key_F3, Qt::ShiftModifier);
    EXPECT_TRUE(abiertas.empty());
    EXPECT_EQ(cambiosCarpeta, 0);
    tecla(&principal, Qt::Key_F2);
    tecla(&principal, Qt::Key_F3);
    ASSERT_EQ(abiertas.size(), 1u);
    EXPECT_EQ(abiertas[0].id, ventana::TraspasoEjer);
    EXPECT_EQ(cambiosCarpeta, 1);
    tecla(&principal, Qt::Key_Escape);
    EXPECT_FALSE(principal.isVisible());
}

// ---- The main window with its panel, rendered offscreen ----

TEST_F(OpcionesTest, LaVentanaPrincipalPintaSuPanelDeOpciones) {
    Principal p(Principal::Entorno{9000, QDate(2024, 2, 5)});
    p.show();
    // Lets the pending show and layout events run before labels are examined and the window is
    // grabbed.
    QApplication::processEvents();
    auto* panel = p.findChild<PanelOpciones*>("PanelOpciones");
    ASSERT_NE(panel, nullptr);
    QLabel* op = panel->LbOp(26);
    ASSERT_NE(op, nullptr);
    EXPECT_EQ(op->palette().color(QPalette::WindowText), ColorTexto);
    EXPECT_EQ(panel->LbTit(2)->palette().color(QPalette::WindowText), ColorFondo4);

    // The picture is saved and read back, and the checks use the copy that was read. PNG is
    // lossless, so exact colour comparisons still hold.
    const QImage imagen = p.grab().toImage();
    const QString png = hogar.raiz() + "principal.png";
    ASSERT_TRUE(imagen.save(png, "PNG"));
    const QImage leida(png);
    ASSERT_EQ(leida.size(), p.size() * p.devicePixelRatio());

    // Pixels in the text colour inside a shown option, none inside a hidden one.
    auto pixelesDeTexto = [&](const QRect& zona) {
        int n = 0;
        // QRect's bottom and right are the last row and column inside it, hence the <= in both
        // loops.
        for (int y = zona.top(); y <= zona.bottom(); ++y)
            for (int x = zona.left(); x <= zona.right(); ++x) {
                const QColor c = leida.pixelColor(x, y);
                // Smoothed letter edges are not the exact colour, so the three channel differences
                // are added up and must stay below 60. Differences of 20, 20 and 19 count; 20 in
                // each do not.
                if (std::abs(c.red() - ColorTexto.red()) + std::abs(c.green() - ColorTexto.green()) +
                        std::abs(c.blue() - ColorTexto.blue()) < 60)
                    ++n;
            }
        return n;
    };
    EXPECT_GT(pixelesDeTexto(op->geometry()), 20);
    EXPECT_GT(pixelesDeTexto(panel->LbOp(0)->geometry()), 20);
    EXPECT_EQ(pixelesDeTexto(panel->LbOp(28)->geometry()), 0);  // "Modelo 311" is hidden
    // The title of the VAT returns is painted in the theme's main colour.
    const QRect titulo = panel->LbTit(2)->geometry();
    int principal = 0;
    // Here the match is exact, so only the solid parts of the letters count and a low threshold is
    // enough.
    for (int y = titulo.top(); y <= titulo.bottom(); ++y)
        for (int x = titulo.left(); x <= titulo.right(); ++x)
            if (leida.pixelColor(x, y) == ColorFondo4)
                ++principal;
    EXPECT_GT(principal, 10);
}

TEST_F(OpcionesTest, ElListadoBorraLaTablaDeTrabajoDeLaBaseTemporal) {
    // The real scratch-table hooks, the recording ones for the rest.
    const EntornoOpciones grabado = entornoOpciones();
    restablecerEntornoOpciones();
    const auto existe = entornoOpciones().existeLibroRegistro;
    const auto borrar = entornoOpciones().borrarLibroRegistro;
    entornoOpciones() = grabado;
    entornoOpciones().existeLibroRegistro = existe;
    entornoOpciones().borrarLibroRegistro = borrar;
    ASSERT_TRUE(AbrirBDTemp(RutaBdTemp()));
    DbTemp->execute("CREATE TABLE LibroRegistro (Codigo TEXT)");
    ASSERT_TRUE(ExisteTabla(*DbTemp, "LibroRegistro"));
    // The table is found by its name, so one column is enough for the listing to drop it.
    EjecutarOpcion(35);
    EXPECT_FALSE(ExisteTabla(*DbTemp, "LibroRegistro"));
    // Without the table nothing is dropped and nothing is said.
    EjecutarOpcion(35);
    CerrarBDTemp();
    EXPECT_TRUE(guion.mostrados().empty());
}
