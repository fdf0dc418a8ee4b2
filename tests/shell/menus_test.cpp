/*
 * Checks the main window's menus: their texts and visibility, the window or program each entry
 * starts, and the steps around the database analysis. The MenusTest fixture replaces the actions
 * of entornoOpciones and connects a recorder to each window in ids, so running an entry leaves its
 * trace in abiertas, programas, pasos or cierres. MenusPrincipal is a single shared instance, and
 * entries are run either through ejecutar or by triggering their action.
 */
#include "shell/menus.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <gtest/gtest.h>

#include "shell/ajustes.h"
#include "shell/hogar_temporal.h"
#include "shell/opciones.h"
#include "support/dialogos_guion.h"

using namespace tesmira::shell;
using tesmira::pruebas::DialogosGuion;
using tesmira::pruebas::HogarTemporal;
using tesmira::pruebas::InstalarDialogos;

namespace {

const QString kNoHayRegistros =
    "No hay ningún registro en la dase de datos. Utilice la opción 'Entrada de Datos' del menú "
    "principal para añadir algún Código y poder trabajar.";

// What a window was asked to open with. The defaulted comparison lets a test check id, tag and
// public text in one step.
struct Abierta {
    QString id, tag, textoPublico;
    bool operator==(const Abierta&) const = default;
};

class MenusTest : public ::testing::Test {
protected:
    void SetUp() override {
        restablecerEntornoOpciones();
        auto& e = entornoOpciones();
        // This callback and several below capture the fixture, so TearDown must reset the
        // environment and disconnect the windows before the fixture goes away.
        e.contarContribuyentes = [this] { return contribuyentes; };
        e.iniciarPrograma = [this](const QString& p, const QStringList& a) {
            // Path, a space, then the arguments joined with '|'. A program started without
            // arguments therefore leaves a trailing space.
            programas << p + " " + a.join('|');
            return true;
        };
        e.cerrarPrincipal = [this](std::optional<int>) { ++cierres; };
        // Closing, analysing and opening all append to pasos, so one list shows their order.
        e.cerrarBDs = [this] { pasos << "cerrar"; };
        e.abrirBDs = [this] { pasos << "abrir"; return resultadoAbrir; };
        e.cambiarDirectorioDatos = [this] { pasos << "carpeta"; };
        e.mostrarAyuda = [this] { pasos << "ayuda"; };
        e.rutaBdGeneral = [] { return QStringLiteral("/datos/GEN24.MDB"); };
        for (const char* id : ids)
            ConectarVentana(id, [this, id](const PeticionVentana& p) {
                abiertas.push_back({id, p.tag, p.textoPublico});
                if (QString(id) == ventana::AnalizarBD)
                    pasos << "analizar";
            });
    }
    void TearDown() override {
        for (const char* id : ids)
            DesconectarVentana(id);
        restablecerEntornoOpciones();
    }
    // A window opened by a test must be listed here, or its request is not recorded. SetUp and
    // TearDown both walk this list.
    static constexpr const char* ids[] = {
        ventana::LimitesRenum, ventana::TelEmail, ventana::CambiarTipoIVA, ventana::TomaDeDatos,
        ventana::MovDiariosIng, ventana::MovPeriodicos, ventana::MovAmortizacion, ventana::Epigrafes,
        ventana::CambiarDuplicarCodigo, ventana::TraspasarCodigos, ventana::Buscar, ventana::AnalizarBD,
        ventana::GestionarMov, ventana::ListadoVentasCompras, ventana::ListadoLibroRegistro,
        ventana::ListadoSuplidosFondos, ventana::ListadoBienesInversion};

    HogarTemporal hogar;
    DialogosGuion guion;
    InstalarDialogos instalado{guion};
    long contribuyentes = 2;
    int resultadoAbrir = -1;
    int cierres = 0;
    std::vector<Abierta> abiertas;
    QStringList programas, pasos;
};

}  // namespace

// A plain test without the fixture, as it only looks at the entries and runs none of them.
TEST(Menus, EntradasConSusTextosYVisibilidad) {
    MenusPrincipal& m = MenusPrincipal::instancia();
    const std::tuple<const char*, int, const char*, bool> casos[] = {
        {"MnUti", 0, "Renumerar Facturas", false},
        {"MnUti", 1, "Generador de Movimientos", false},
        {"MnUti", 2, "Mantenimiento de Epígrafes", true},
        {"MnUti", 5, "Cambiar Directorio de Datos", true},
        {"MnUti", 10, "Gestión de Códigos", true},
        {"MnUti", 20, "Teléfonos y Email", true},
        {"MnUti", 25, "Edición de Cartas", true},
        {"MnUti", 30, "Etiquetas Postales", true},
        {"MnUti", 35, "Cambio Tipos IVA", true},
        {"MnUti", 45, "Utilidades para Base de Datos", true},
        {"MnUti", 47, "Toma previa de Datos", true},
        {"MnUti", 52, "Actualizador de Versiones", true},
        {"MnUti", 55, "Manual de Ayuda", true},
        {"MnUti", 60, "Acerca de Tesmira ...", true},
        {"MnGenMov", 0, "Movimiento Diario de Ingresos", true},
        {"MnGenMov", 10, "Movimientos Periódicos", true},
        {"MnGenMov", 20, "Movimientos de amortización", true},
        {"MnEpi", 0, "I.G.I.C.", true}, {"MnEpi", 5, "I.V.A.", true}, {"MnEpi", 10, "Módulos", true},
        {"MnCod", 0, "Duplicar", true}, {"MnCod", 5, "Cambiar", false},
        {"MnCod", 10, "Importar", true}, {"MnCod", 15, "Exportar", true},
        {"MnBD", 0, "Buscar un Valor", true}, {"MnBD", 5, "Copia de Seguridad", false},
        {"MnBD", 6, "Restaurar Copia Seguridad", false}, {"MnBD", 10, "Analizar la Base de Datos", true},
        {"MnBD", 20, "Gestión de Movimientos", true},
        {"MnLibros", 0, "I.V.A.", true}, {"MnLibros", 10, "Renta", true}, {"MnLibros", 20, "Suplidos", true},
        {"MnLibros", 30, "Provisiones", true}, {"MnLibros", 40, "Bienes de inversión", true},
    };
    for (const auto& [menu, indice, texto, visible] : casos) {
        // Names the menu and index in a failure, since all the cases share the same checks.
        SCOPED_TRACE(testing::Message() << menu << " " << indice);
        QAction* a = m.entrada(menu, indice);
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(a->text(), texto);
        EXPECT_EQ(a->isVisible(), visible);
    }
    EXPECT_TRUE(m.entrada("MnUti", 50)->isSeparator());
    EXPECT_TRUE(m.entrada("MnBD", 15)->isSeparator());
    // The submenu has to be the same object that menu() returns, not one with equal entries.
    EXPECT_EQ(m.entrada("MnUti", 2)->menu(), m.menu("MnEpi"));
    EXPECT_EQ(m.entrada("MnUti", 1)->menu(), m.menu("MnGenMov"));
    EXPECT_EQ(m.entrada("MnUti", 10)->menu(), m.menu("MnCod"));
    EXPECT_EQ(m.entrada("MnUti", 45)->menu(), m.menu("MnBD"));
    EXPECT_EQ(m.menu("MnLibros")->title(), "Listado libros oficiales");
    EXPECT_EQ(m.menu("MnFav")->title(), "FAVORITOS");
    // Entries 0 to 4 of "Exes anteriores" are filled as builds are found; the sixth never is.
    ASSERT_NE(m.entrada("MnExes", 0), nullptr);
    EXPECT_FALSE(m.entrada("MnExes", 5)->isVisible());
    // An unknown menu name gives null.
    EXPECT_EQ(m.menu("Otro"), nullptr);
}

TEST_F(MenusTest, CadaEntradaAbreSuVentana) {
    const std::tuple<const char*, int, Abierta> casos[] = {
        {"MnUti", 0, {ventana::LimitesRenum, "", ""}},
        {"MnUti", 20, {ventana::TelEmail, "", ""}},
        {"MnUti", 35, {ventana::CambiarTipoIVA, "M", ""}},
        {"MnUti", 47, {ventana::TomaDeDatos, "", ""}},
        {"MnGenMov", 0, {ventana::MovDiariosIng, "", ""}},
        {"MnGenMov", 10, {ventana::MovPeriodicos, "", ""}},
        {"MnGenMov", 20, {ventana::MovAmortizacion, "", ""}},
        {"MnEpi", 0, {ventana::Epigrafes, "C", ""}},
        {"MnEpi", 5, {ventana::Epigrafes, "I", ""}},
        {"MnEpi", 10, {ventana::Epigrafes, "R", ""}},
        {"MnCod", 0, {ventana::CambiarDuplicarCodigo, "D", ""}},
        {"MnCod", 5, {ventana::CambiarDuplicarCodigo, "C", ""}},
        {"MnCod", 10, {ventana::TraspasarCodigos, "T", "I"}},
        {"MnCod", 15, {ventana::TraspasarCodigos, "T", "E"}},
        {"MnBD", 0, {ventana::Buscar, "", ""}},
        {"MnBD", 20, {ventana::GestionarMov, "", ""}},
        {"MnLibros", 0, {ventana::ListadoLibroRegistro, "", ""}},
        {"MnLibros", 10, {ventana::ListadoVentasCompras, "", ""}},
        {"MnLibros", 20, {ventana::ListadoSuplidosFondos, "S", ""}},
        {"MnLibros", 30, {ventana::ListadoSuplidosFondos, "P", ""}},
        {"MnLibros", 40, {ventana::ListadoBienesInversion, "", ""}},
    };
    for (const auto& [menu, indice, esperada] : casos) {
        SCOPED_TRACE(testing::Message() << menu << " " << indice);
        // Emptied for each case, so the size check below means that this entry opened exactly one
        // window.
        abiertas.clear();
        // Runs by menu and index without going through the action, so hidden entries such as
        // "MnUti" 0 and "MnCod" 5 open their windows too.
        MenusPrincipal::instancia().ejecutar(menu, indice);
        ASSERT_EQ(abiertas.size(), 1u);
        EXPECT_EQ(abiertas[0], esperada);
    }
}

TEST_F(MenusTest, LasEntradasOcultasDeCopiaNoHacenNada) {
    // Backup and restore are hidden as well, but running them must leave no trace at all.
    MenusPrincipal::instancia().ejecutar("MnBD", 5);
    MenusPrincipal::instancia().ejecutar("MnBD", 6);
    EXPECT_TRUE(abiertas.empty());
    EXPECT_TRUE(pasos.isEmpty());
}

TEST_F(MenusTest, SinContribuyentesAvisanLasQueLosNecesitanYElRestoAbre) {
    contribuyentes = 0;
    for (const auto& [menu, indice] : {std::pair{"MnUti", 20}, {"MnUti", 25}, {"MnBD", 0}, {"MnCod", 0}}) {
        // One message is expected per entry, and it has to be scripted before the entry runs.
        guion.esperarMensaje(kNoHayRegistros);
        MenusPrincipal::instancia().ejecutar(menu, indice);
    }
    EXPECT_TRUE(abiertas.empty());
    EXPECT_TRUE(programas.isEmpty());
    // Importing codes and analysing the database must still work with no contributors.
    MenusPrincipal::instancia().ejecutar("MnCod", 10);
    MenusPrincipal::instancia().ejecutar("MnBD", 10);
    ASSERT_EQ(abiertas.size(), 2u);
    EXPECT_EQ(abiertas[0].id, ventana::TraspasarCodigos);
    EXPECT_EQ(abiertas[1].id, ventana::AnalizarBD);
}

TEST_F(MenusTest, ElAnalisisCierraYReabreLasBasesDeDatos) {
    MenusPrincipal::instancia().ejecutar("MnBD", 10);
    // The databases must be closed while the analysis window is open and opened again afterwards.
    EXPECT_EQ(pasos, (QStringList{"cerrar", "analizar", "abrir"}));
    EXPECT_EQ(cierres, 0);
    resultadoAbrir = 2;  // damaged: the program closes without the question
    MenusPrincipal::instancia().ejecutar("MnBD", 10);
    // The first run left the count at 0, so this one close comes from the result 2.
    EXPECT_EQ(cierres, 1);
}

TEST_F(MenusTest, CartasYEtiquetasArrancanConLaBaseDeDatosGeneral) {
    // The path ends in a slash because file names are appended to it directly.
    PathAplicacion = hogar.raiz() + "prog/";
    QDir().mkpath(PathAplicacion);
    for (const char* nombre : {"cartas.exe", "ETIQUETAS.EXE"}) {
        QFile f(PathAplicacion + nombre);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    MenusPrincipal::instancia().ejecutar("MnUti", 25);
    MenusPrincipal::instancia().ejecutar("MnUti", 30);
    // The text after the program is one argument, "1,/datos/GEN24.MDB"; two arguments would show a
    // '|' between them.
    EXPECT_EQ(programas, (QStringList{PathAplicacion + "cartas.exe 1,/datos/GEN24.MDB",
                                      PathAplicacion + "ETIQUETAS.EXE 1,/datos/GEN24.MDB"}));
}

TEST_F(MenusTest, CarpetaDeDatosYAyuda) {
    MenusPrincipal::instancia().ejecutar("MnUti", 5);
    MenusPrincipal::instancia().ejecutar("MnUti", 55);
    EXPECT_EQ(pasos, (QStringList{"carpeta", "ayuda"}));
}

TEST_F(MenusTest, UnEjercicioAnteriorElegidoSeArranca) {
    const QString programa = hogar.raiz() + "QOR2021.Exe";
    {
        // The inner block closes the file before the menu entry refers to it.
        QFile f(programa);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    // Fills slot 2 of "MnExes" with a text and a program path; triggering that same slot must
    // start the program.
    MenusPrincipal::instancia().ponerExeAnterior(2, "Tesmira 2021", programa);
    MenusPrincipal::instancia().entrada("MnExes", 2)->trigger();
    // Nothing follows the space because the program is started without arguments.
    EXPECT_EQ(programas, QStringList{programa + " "});
}

TEST_F(MenusTest, ElMenuDeLibrosSeMuestraDondeDiceLaVentana) {
    QString mostrado;
    QPoint donde;
    // Receives the menu in place of showing it, so the test does not have to wait for a choice.
    ponerMostradorMenus([&](QMenu* m, const QPoint& p) { mostrado = m->objectName(); donde = p; });
    MostrarMenuLibros(QPoint(120, 340));
    // The function above holds references to local variables, so it must be removed before the
    // test returns.
    ponerMostradorMenus({});
    EXPECT_EQ(mostrado, "MnLibros");
    EXPECT_EQ(donde, QPoint(120, 340));
}
