// Tabs and the hand-over to the taxpayer window, the tab chain, the underlined
// tabs, title and caption texts, and the listing, regularisation and preview
// operations reaching the windows connected to them.
#include <gtest/gtest.h>

#include <QDialog>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>

#include "maintenance/carpetas_mnt.h"
#include "maintenance/ciclo_registro.h"
#include "mnt_prueba.h"
#include "shell/menus.h"
#include "shell/temas.h"
#include "support/dialogos_guion.h"

namespace tesmira::pruebas {
namespace {

using mnt::VentanaMnt;

// The taxpayer window as the tab windows see it: its fields and hand-over.
std::unique_ptr<VentanaMnt> entradaDatos(const QString& codigo, const QString& sociedadCivil) {
    // The operations listed are the indexes of the LbOp buttons this window offers. Number 5 is
    // absent, which matters to tests that go through the buttons.
    mnt::DisenoMnt d;
    d.lbCod = false;
    d.lbCodigo = true;
    d.operaciones = {0, 1, 2, 3, 4, 6, 7, 8};
    auto e = std::make_unique<VentanaMnt>(QStringLiteral("EntradaDatos"), nullptr, d);
    // Field 0 is the code, and fields 1 to 3 form the name in the titles, "GARCIA LOPEZ, ANA".
    // Field 27 decides whether the partners tab may be opened.
    e->ponerTexto(0, codigo);
    e->ponerTexto(1, QStringLiteral("GARCIA"));
    e->ponerTexto(2, QStringLiteral("LOPEZ"));
    e->ponerTexto(3, QStringLiteral("ANA"));
    e->ponerTexto(27, sociedadCivil);
    return e;
}

// A connected window that records how it was opened and then runs `accion` on itself.
struct Apertura {
    // The first four values come from the opened window's properties. The last one is filled in by
    // the tab chain test, where real maintenance windows are opened; plain dialogs leave it empty.
    QString nombre, tag, carpeta, publico, codigo;
};

// Gives each test a database with one activity and one client for taxpayer A01, plus a taxpayer
// window to receive the hand-over. Connected windows stand in for the real ones: they record how
// they were opened and close themselves, so no test waits for a user.
class CarpetasMnt : public ::testing::Test {
protected:
    void SetUp() override {
        db::Database& apl = entorno.datos.apl();
        directa = insertar(apl, QStringLiteral("Actividades Directas"), {{"Codigo", "A01"}, {"Descripcion", "Tienda"}});
        insertar(apl, QStringLiteral("ClientesProveedores"), {{"Codigo", "A01"}, {"Nif", "B1"}});
        entrada = entradaDatos("A01", "No");
        // -1 means that no tab has been asked for; tests compare against it to see whether a
        // hand-over took place.
        entrada->ponerHelpContextID(-1);
    }
    void TearDown() override {
        // The connections are kept outside the fixture and their factories capture it by pointer,
        // so they are removed before it is destroyed. The list covers the names the tests connect,
        // whether or not the current test used them.
        for (const char* n : {"Directa", "CliPro", "Modelos", "VistaPrevia", "Ficha", "Regula", "RegulaAgr",
                              "RegulaModulos", "RegulaIGIC"})
            mnt::DesconectarVentana(QString::fromLatin1(n));
    }

    // Opens a window on its tab without showing it, which is why loading and activation are called
    // by hand. The tab number is set before Cargar.
    std::unique_ptr<VentanaMnt> abrir(const QString& nombre, const QString& carpeta,
                                      const mnt::DisenoMnt& diseno = {}) {
        auto v = std::make_unique<VentanaMnt>(nombre, nullptr, diseno);
        v->setWindowTitle(nombre);
        v->ponerNumeroCarpeta(carpeta);
        EXPECT_TRUE(v->Cargar());
        v->Form_Activate();
        return v;
    }

    // Connects `nombre` to a plain dialog that records its properties and runs `accion`.
    void conectar(const QString& nombre, std::function<void(QDialog&)> accion = {}) {
        // The factory runs later, when the window is asked for, so the name and the action are
        // copied into it rather than referenced.
        mnt::ConectarVentana(nombre, [this, nombre, accion](QWidget* padre) {
            auto d = std::make_unique<QDialog>(padre);
            QDialog* p = d.get();
            // The handler is registered while the dialog is being built, because the modal call
            // blocks until the dialog ends. The properties are read inside it, once the opener has
            // set them on the dialog.
            alAbrirseModal([this, nombre, p, accion](QWidget*) {
                aperturas.push_back({nombre, p->property("Tag").toString(), p->property("NumeroCarpeta").toString(),
                                     p->property("TextoPublico").toString(), QString()});
                if (accion) accion(*p);
                // Ends the modal loop; without it the call that opened the dialog would not
                // return.
                p->reject();
            });
            return d;
        });
    }

    // Members are destroyed in reverse order, so the script outlives the installer that was given
    // a reference to it, and the taxpayer window goes before the environment it was set up with.
    DialogosGuion guion;
    InstalarDialogos instalado{guion};
    EntornoMnt entorno;
    std::unique_ptr<VentanaMnt> entrada;
    qint64 directa = 0;
    std::vector<Apertura> aperturas;
};

// The name is joined as first surname, blank, second surname, comma, first name, and empty parts
// keep their separators: "TALLERES SL" alone gives "TALLERES SL , ". With no name at all just the
// code remains. The row count replaces an earlier one, so "(3)" becomes "(2)" instead of being
// followed by it.
TEST(TitulosMnt, TitleLineAndRowCount) {
    EXPECT_EQ(mnt::TituloContribuyente("123", "GARCIA", "LOPEZ", "ANA"), "  123 - GARCIA LOPEZ, ANA");
    EXPECT_EQ(mnt::TituloContribuyente("123", "", "", ""), "  123");
    EXPECT_EQ(mnt::TituloContribuyente("B7", "TALLERES SL", "", ""), "  B7 - TALLERES SL , ");
    const QString una = mnt::TituloConCuenta("Socios - Registros", 3);
    EXPECT_EQ(una, "Socios - Registros (3)");
    EXPECT_EQ(mnt::TituloConCuenta(una, 2), "Socios - Registros (2)");
}

// Windows with no table of their own, such as Epigrafes and Modelos, give an empty name.
TEST(TitulosMnt, TableOfEveryWindow) {
    const std::pair<const char*, const char*> tablas[] = {
        {"EntradaDatos", "Contribuyentes"}, {"ModulosEmpre", "Modulos Empresariales"}, {"IVA", "Iva"},
        {"Socios", "Socios"}, {"Directa", "Actividades Directas"}, {"Agrarias", "Modulos Agrarios"},
        {"CliPro", "ClientesProveedores"}, {"Conceptos", "Conceptos"}, {"BInversion", "Bienes Inversion"},
        {"IGIC", "IGIC"}, {"Representantes", "Representantes"}, {"Perceptores", "Perceptores190"},
        {"Epigrafes", ""}, {"Modelos", ""}};
    for (const auto& [ventana, tabla] : tablas) EXPECT_EQ(mnt::TablaDelFormulario(ventana), tabla) << ventana;
}

// The tab number selects the browse class: 3 asks for Directa and 10 for Perceptores. Tabs 6 and
// 11 return an empty key without calling the browse at all, which the list of requests proves.
TEST_F(CarpetasMnt, BrwCarpetaAsksTheBrowseOfTheTabOnly) {
    QStringList pedidos;
    mnt::ConectarBrwLlamada([&](const QString& clase, const QString& codigo, const QString&, const QString&,
                                const QString&) {
        pedidos << clase + "|" + codigo;
        return QStringLiteral("17");
    });
    EXPECT_EQ(mnt::BrwCarpeta(3, "A01"), "17");
    EXPECT_EQ(mnt::BrwCarpeta(10, "A01"), "17");
    EXPECT_EQ(mnt::BrwCarpeta(6, "A01"), "");
    EXPECT_EQ(mnt::BrwCarpeta(11, "A01"), "");
    EXPECT_EQ(pedidos, QStringList({"Directa|A01", "Perceptores|A01"}));
}

// Tab 0 stands for Socios and tab 6 for Conceptos. Two partner rows underline their tab just as
// one would, and the loop also checks that the other eleven tabs stay plain.
TEST_F(CarpetasMnt, TabsWithRowsAreUnderlined) {
    db::Database& apl = entorno.datos.apl();
    insertar(apl, QStringLiteral("Socios"), {{"Codigo", "S1"}, {"Nif", "1"}});
    insertar(apl, QStringLiteral("Socios"), {{"Codigo", "S1"}, {"Nif", "2"}});
    insertar(apl, QStringLiteral("Conceptos"), {{"Codigo", "S1"}});
    mnt::PresentaHayReg("S1", *entrada);
    for (int i = 0; i <= 12; ++i)
        EXPECT_EQ(entrada->LbMnt[i]->font().underline(), i == 0 || i == 6) << "tab " << i;
    apl.execute("DELETE FROM " + apl.table("Socios") + " WHERE Codigo = ?", {"S1"});
    // The underlining follows the tables when PresentaHayReg runs, so it is called again after the
    // delete; it must clear an old underline as well as set a new one.
    mnt::PresentaHayReg("S1", *entrada);
    EXPECT_FALSE(entrada->LbMnt[0]->font().underline());
}

// Clicking the window's own tab or using the middle button does nothing. A left click on another
// tab saves pending changes, unloads the window and leaves the tab number in the taxpayer window's
// HelpContextID.
TEST_F(CarpetasMnt, ALeftClickOnAnotherTabSavesLeavesAndHandsTheTabOver) {
    auto v = abrir("Directa", "3");
    EXPECT_EQ(v->LbCod->text(), "  A01 - GARCIA LOPEZ, ANA");
    v->LbMnt_MouseDown(3, Qt::LeftButton);  // its own tab
    EXPECT_FALSE(v->descargada());
    v->ponerTexto(2, "Tienda nueva");
    v->ponerMarcaCambios(true);
    v->LbMnt_MouseDown(5, Qt::MiddleButton);
    EXPECT_FALSE(v->descargada());
    // A leftover row key must be cleared by the left click, otherwise the next tab would receive a
    // key that was not picked for it.
    entrada->ponerTag("7");
    v->LbMnt_MouseDown(5, Qt::LeftButton);
    EXPECT_TRUE(v->descargada());
    EXPECT_EQ(entrada->HelpContextID(), 5);
    EXPECT_EQ(entrada->Tag(), "");
    // Read back from the table by row key, since the text in the window would not prove that the
    // change was saved.
    EXPECT_EQ(leer(entorno.datos.apl(), "Actividades Directas", "Descripcion", "Contador = ?", {directa}).toString(),
              "Tienda nueva");
}

TEST_F(CarpetasMnt, ARightClickPicksTheRowFirstAndACancelledPickDoesNothing) {
    // Captured by reference so that the test can change the browse's answer between two clicks. An
    // empty answer stands for a cancelled pick.
    QString respuesta;
    mnt::ConectarBrwLlamada([&](const QString&, const QString&, const QString&, const QString&, const QString&) {
        return respuesta;
    });
    auto v = abrir("Directa", "3");
    v->ponerTexto(2, "Sin grabar");
    v->ponerMarcaCambios(true);
    v->LbMnt_MouseDown(5, Qt::RightButton);
    EXPECT_FALSE(v->descargada());
    EXPECT_TRUE(v->MarcaCambios());  // nothing was saved
    // With a row picked, the click goes on to leave the window, and the key travels in the
    // taxpayer window's Tag next to the tab number.
    respuesta = "42";
    v->LbMnt_MouseDown(5, Qt::RightButton);
    EXPECT_TRUE(v->descargada());
    EXPECT_EQ(entrada->Tag(), "42");
    EXPECT_EQ(entrada->HelpContextID(), 5);
}

// Tabs 0, 12 and 11 each end without unloading the window or setting a tab for the taxpayer
// window, which stays at -1 to the end.
TEST_F(CarpetasMnt, TabsThatKeepTheWindowOpen) {
    auto v = abrir("Directa", "3");
    // Partners of a taxpayer that is no civil partnership.
    guion.esperarMensaje("El contribuyente no es una Sociedad Civil.");
    v->LbMnt_MouseDown(0, Qt::LeftButton);
    EXPECT_FALSE(v->descargada());
    // The returns to file: shown with the code, the tab highlighted meanwhile.
    QColor durante;
    // The highlight lasts only while the dialog is open, so its colour is sampled from inside the
    // dialog and compared after the click returns.
    conectar("Modelos", [&](QDialog&) { durante = v->Carpeta[12]->palette().color(QPalette::Window); });
    v->LbMnt_MouseDown(12, Qt::LeftButton);
    ASSERT_EQ(aperturas.size(), 1u);
    EXPECT_EQ(aperturas[0].tag, "A01");
    EXPECT_EQ(durante, shell::ColorFondo3);
    EXPECT_EQ(v->Carpeta[12]->palette().color(QPalette::Window), shell::ColorApl);
    // Favourites: the menu pops up over the window.
    QMenu* mostrado = nullptr;
    // Takes the place of the real popup and just notes which menu would appear. It is reset after
    // the click because it refers to a local variable.
    shell::ponerMostradorMenus([&](QMenu* m, const QPoint&) { mostrado = m; });
    v->LbMnt_MouseDown(11, Qt::LeftButton);
    shell::ponerMostradorMenus({});
    EXPECT_EQ(mostrado, shell::MenusPrincipal::instancia().menu("MnFav"));
    EXPECT_FALSE(v->descargada());
    EXPECT_EQ(entrada->HelpContextID(), -1);
}

// The empty description makes the save fail, and the change mark is what makes the click try to
// save. The window must stay open with no tab handed over, or the unsaved edit would be lost.
TEST_F(CarpetasMnt, AFailedSaveKeepsTheWindowOnItsRow) {
    auto v = abrir("Directa", "3");
    v->ponerTexto(2, "");
    v->ponerMarcaCambios(true);
    guion.esperarMensaje("descripción de la actividad");
    v->LbMnt_MouseDown(5, Qt::LeftButton);
    EXPECT_FALSE(v->descargada());
    EXPECT_EQ(entrada->HelpContextID(), -1);
}

TEST_F(CarpetasMnt, TheChainOpensEachTabLeftThroughAnotherAndUnderlinesAfterwards) {
    std::vector<Apertura> abiertas;
    // Connects a real maintenance window, unlike conectar, because the chain depends on what its
    // tabs and buttons do. While it is open, its own tab must carry the text colour.
    auto ventanaDe = [&](const QString& nombre, std::function<void(VentanaMnt&)> accion) {
        mnt::ConectarVentana(nombre, [&abiertas, nombre, accion](QWidget* padre) {
            auto w = std::make_unique<VentanaMnt>(nombre, padre);
            w->setWindowTitle(nombre);
            VentanaMnt* p = w.get();
            alAbrirseModal([&abiertas, nombre, p, accion](QWidget*) {
                abiertas.push_back({nombre, p->Tag(), p->NumeroCarpeta(), QString(), p->codigoContribuyente()});
                EXPECT_EQ(p->LbMnt[p->NumeroCarpeta().toInt()]->palette().color(QPalette::WindowText), shell::ColorTexto);
                accion(*p);
            });
            return w;
        });
    };
    // Leaving Directa through tab 5 is what makes the chain continue with CliPro; button 0 there
    // closes the window without naming another tab, so the chain ends.
    ventanaDe("Directa", [](VentanaMnt& w) { w.LbMnt_MouseDown(5, Qt::LeftButton); });
    ventanaDe("CliPro", [](VentanaMnt& w) { w.LbOp_Click(0); });
    // The starting point is passed in the taxpayer window: the row key in its Tag and the tab,
    // here 3, in HelpContextID.
    entrada->ponerTag(QString::number(directa));
    entrada->ponerHelpContextID(3);
    mnt::AbrirCarpetas(*entrada);
    ASSERT_EQ(abiertas.size(), 2u);
    EXPECT_EQ(abiertas[0].nombre, "Directa");
    EXPECT_EQ(abiertas[0].tag, QString::number(directa));
    EXPECT_EQ(abiertas[0].carpeta, "3");
    EXPECT_EQ(abiertas[0].codigo, "A01");  // the code taken from the taxpayer window
    EXPECT_EQ(abiertas[1].nombre, "CliPro");
    // The left click in Directa picked no row, so the second window must not inherit the key that
    // opened the first.
    EXPECT_EQ(abiertas[1].tag, "");
    EXPECT_EQ(abiertas[1].carpeta, "5");
    EXPECT_EQ(entrada->HelpContextID(), -1);
    // The underlines are refreshed once the chain has ended. Taxpayer A01 has rows for tabs 3 and
    // 5 and none for tab 4.
    EXPECT_TRUE(entrada->LbMnt[3]->font().underline());
    EXPECT_TRUE(entrada->LbMnt[5]->font().underline());
    EXPECT_FALSE(entrada->LbMnt[4]->font().underline());
    // A tab whose window is not connected yet opens nothing.
    entrada->ponerHelpContextID(8);
    mnt::AbrirCarpetas(*entrada);
    EXPECT_EQ(abiertas.size(), 2u);
    EXPECT_EQ(entrada->HelpContextID(), -1);
}

// Activity type and regime choose the window together: type A with regime S opens RegulaAgr and
// type E with regime S opens Regula. The other combinations tried show a message and open nothing.
TEST_F(CarpetasMnt, RegularizarOpensTheRegularisationThatFitsTheActivity) {
    db::Database& apl = entorno.datos.apl();
    struct Caso {
        const char* tipo;
        const char* regimen;
        const char* abre;
    };
    const Caso casos[] = {{"A", "S", "RegulaAgr"}, {"A", "G", nullptr}, {"E", "S", "Regula"},
                          {"E", "G", nullptr},       {"P", "G", nullptr}};
    // Connecting all four windows means that a wrong choice would be recorded by name instead of
    // passing unnoticed as a window that did not open.
    for (const char* n : {"Regula", "RegulaAgr", "RegulaModulos", "RegulaIGIC"}) conectar(n);
    for (const Caso& c : casos) {
        // The table is emptied on each pass so that the window loads the row of the current case.
        apl.execute("DELETE FROM " + apl.table("Iva"));
        insertar(apl, "Iva", {{"Codigo", "A01"}, {"TipoActividad", c.tipo}, {"Regimen", c.regimen}, {"Epigrafe", "1"}});
        mnt::DisenoMnt d;
        d.operaciones = {0, 1, 2, 3, 4, 5, 6};
        auto v = abrir("IVA", "4", d);
        aperturas.clear();
        // The expected message has to be queued before the click, because it is shown while the
        // click is being handled.
        if (!c.abre) guion.esperarMensaje("No se permite REGULARIZAR en actividades que no sean simplificadas.");
        v->LbOp_Click(5);
        if (c.abre) {
            ASSERT_EQ(aperturas.size(), 1u) << c.tipo << c.regimen;
            EXPECT_EQ(aperturas[0].nombre, c.abre);
        } else {
            EXPECT_TRUE(aperturas.empty());
        }
    }
    insertar(apl, "Modulos Empresariales", {{"Codigo", "A01"}, {"Epigrafe", "6521"}, {"HabitantesMunicipio", 1}});
    aperturas.clear();
    // Called directly rather than through the button. The temporary window lives until the end of
    // the statement, and so for the whole call.
    mnt::RegRegularizar(*abrir("ModulosEmpre", "1"), "A01");
    ASSERT_EQ(aperturas.size(), 1u);
    EXPECT_EQ(aperturas[0].nombre, "RegulaModulos");
}

// After the preview closes, the taxpayer window's HelpContextID decides what happens: -1 keeps the
// current window open and visible, while a tab number unloads it so that the picked row can be
// opened.
TEST_F(CarpetasMnt, ThePreviewHandsOverAPickOrGivesTheWindowBack) {
    auto v = abrir("Directa", "3");
    v->show();
    v->LbOp_Click(6);  // no preview connected: nothing
    EXPECT_TRUE(v->isVisible());
    conectar("VistaPrevia", [this](QDialog&) { entrada->ponerHelpContextID(-1); });
    v->LbOp_Click(6);
    ASSERT_EQ(aperturas.size(), 1u);
    EXPECT_EQ(aperturas[0].tag, "A01");
    EXPECT_EQ(aperturas[0].carpeta, "3");
    EXPECT_TRUE(v->isVisible());
    EXPECT_FALSE(v->descargada());
    // Connecting the same name again replaces the earlier factory, so this preview behaves as if
    // the user had picked row 12 of tab 7.
    conectar("VistaPrevia", [this](QDialog&) {
        entrada->ponerHelpContextID(7);
        entrada->ponerTag("12");
    });
    v->LbOp_Click(6);
    EXPECT_TRUE(v->descargada());
    EXPECT_EQ(entrada->HelpContextID(), 7);
}

// From the taxpayer window the listing opens Ficha with the code in its Tag and the full name as
// public text. A blank code opens nothing, so the count stays at one.
TEST_F(CarpetasMnt, ListarShowsTheRecordCardOfTheTaxpayerOrTheSectionOfTheWindow) {
    conectar("Ficha");
    mnt::RegListar(*entrada, "A01", "");
    ASSERT_EQ(aperturas.size(), 1u);
    EXPECT_EQ(aperturas[0].nombre, "Ficha");
    EXPECT_EQ(aperturas[0].tag, "A01");
    EXPECT_EQ(aperturas[0].publico, "GARCIA LOPEZ, ANA");
    mnt::RegListar(*entrada, "  ", "");
    EXPECT_EQ(aperturas.size(), 1u);

    auto v = abrir("Directa", "3");
    QString titulo;
    // Set up before the click, which does not return until the listing closes. The title has to be
    // taken here, while that window still exists.
    alAbrirseModal([&](QWidget* w) {
        titulo = w->windowTitle();
        w->close();
    });
    v->LbOp_Click(4);
    EXPECT_EQ(titulo, "Ficha - Actividades Directas");
}

// Disabling the buttons must leave 0 and 3 usable, since on an empty table adding a row or leaving
// are the ways forward. Index 5 is skipped because the taxpayer window does not offer that
// operation.
TEST_F(CarpetasMnt, IniBotonesMntKeepsNuevoEnabled) {
    mnt::IniBotonesMnt(*entrada, false);
    for (auto* lb : entrada->LbMnt) EXPECT_FALSE(lb->isEnabled());
    for (auto* lb : entrada->LbMov) EXPECT_FALSE(lb->isEnabled());
    for (int i : {1, 2, 4, 6, 7, 8}) EXPECT_FALSE(entrada->LbOp[i]->isEnabled()) << i;
    EXPECT_TRUE(entrada->LbOp[3]->isEnabled());
    EXPECT_TRUE(entrada->LbOp[0]->isEnabled());
    mnt::IniBotonesMnt(*entrada, true);
    EXPECT_TRUE(entrada->LbOp[2]->isEnabled());
}

}  // namespace
}  // namespace tesmira::pruebas
