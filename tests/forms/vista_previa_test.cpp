// The preview of one taxpayer's sub-records: its lines, the row they open, the
// titles that open a browse, and a code that does not exist.
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include "eventos_prueba.h"
#include "forms/vista_previa.h"
#include "maintenance/entrada_datos.h"
#include "maintenance/mnt_prueba.h"
#include "platform/ui/twips.h"
#include "shell/errores.h"
#include "shell/hogar_temporal.h"
#include "support/dialogos_guion.h"

namespace tesmira::pruebas {
namespace {

using forms::VistaPrevia;

// Fills the tables of taxpayer A01 with rows that try the limits of the list format: three blanks,
// 150 characters of text, then the record key. The taxpayer window is a member because the preview
// writes its choice there.
class VistaPreviaPrueba : public ::testing::Test {
protected:
    void SetUp() override {
        insertar(gen(), "Contribuyentes",
                 {{"Codigo", "A01"}, {"Apellido1", "PÉREZ"}, {"Apellido2", "LÓPEZ"}, {"Nombre", "ANA"}, {"Apl1", 1}});
        socio = insertar(apl(), "Socios", {{"Codigo", "A01"}, {"Apellido1", "RUIZ"}, {"Nombre", "JUAN"}});
        // Two descriptions longer than the column allows (rows written by another
        // tool): only what lies after the padded 150 characters is the key.
        entorno.datos.ws().execute("PRAGMA ignore_check_constraints = ON");
        // Fixed keys, so the digits expected at the end of the two lines are known beforehand.
        largo1 = 71;
        largo2 = 72;
        // The second text is 149 N and 9999. Cut at 150 it ends in a 9 right before the key 72, so
        // code that collected trailing digits would read 972.
        apl().execute("INSERT INTO " + apl().table("Modulos Empresariales") +
                          " (Codigo, Contador, Descripcion) VALUES ('A01', ?, ?), ('A01', ?, ?)",
                      {largo1, QString(160, 'M'), largo2, QString(149, 'N') + QStringLiteral("9999")});
        // Switched back on so that the later inserts are checked again.
        entorno.datos.ws().execute("PRAGMA ignore_check_constraints = OFF");
        // A description of blanks only, to bring out the replacement text.
        iva = insertar(apl(), "Iva", {{"Codigo", "A01"}, {"Descripcion", "  "}});
        insertar(apl(), "Conceptos",
                 {{"Codigo", "A01"}, {"DescripcionIngreso1", "Ventas"}, {"DescripcionGasto1", "Compras"}});
        // Ten rows, more than the eight lines a list may grow to.
        for (int k = 0; k < 10; ++k) insertar(apl(), "ClientesProveedores", {{"Codigo", "A01"}, {"Nombre", "C"}});
        // Belongs to another code, so the single line expected in the first list proves the
        // filter.
        insertar(apl(), "Socios", {{"Codigo", "B02"}, {"Apellido1", "OTRO"}});
        // A value other than -1, so the tests can see that opening the preview resets it.
        ed.ponerHelpContextID(5);
    }
    void TearDown() override { mnt::ConectarBrwLlamada({}); }

    db::Database& gen() { return entorno.datos.gen(); }
    db::Database& apl() { return entorno.datos.apl(); }

    std::unique_ptr<VistaPrevia> abrir(const QString& codigo) {
        auto v = std::make_unique<VistaPrevia>();
        v->setProperty("Tag", codigo);
        activar(*v);
        return v;
    }

    static QPoint centroLinea(QListWidget* ls, int fila) { return ls->visualItemRect(ls->item(fila)).center(); }

    HogarTemporal hogar;
    DialogosGuion guion;
    InstalarDialogos instalado{guion};
    EntornoMnt entorno;
    // Declared after entorno, so it is destroyed before the databases are.
    mnt::ventanas::EntradaDatos ed;
    qint64 socio = 0, largo1 = 0, largo2 = 0, iva = 0;
};

TEST_F(VistaPreviaPrueba, ListsOneLinePerRowUnderTheTabCaptions) {
    auto v = abrir("A01");
    EXPECT_EQ(v->LbCmp[0]->text(), "A01");
    EXPECT_EQ(v->LbCmp[1]->text(), "PÉREZ LÓPEZ, ANA");
    // -1 means that nothing has been chosen yet. A choice replaces it with the index of the list,
    // which can be 0.
    EXPECT_EQ(ed.HelpContextID(), -1);
    ASSERT_EQ(v->Ls[0]->count(), 1);
    EXPECT_EQ(v->Ls[0]->item(0)->text(),
              QStringLiteral("   ") + QStringLiteral("RUIZ , JUAN").leftJustified(150) + QString::number(socio));
    ASSERT_EQ(v->Ls[1]->count(), 2);
    EXPECT_EQ(v->Ls[1]->item(0)->text(), QStringLiteral("   ") + QString(150, 'M') + QString::number(largo1));
    // Skips the three leading blanks and compares the 15 characters of the replacement text.
    EXPECT_EQ(v->Ls[4]->item(0)->text().mid(3, 15), "<< en blanco >>");
    // The concepts line joins the income and expense descriptions and carries 0 as its key.
    EXPECT_EQ(v->Ls[6]->item(0)->text(), QStringLiteral("   ") + QStringLiteral("Ventas / Compras").leftJustified(150) + "0");
    for (int i = 0; i < forms::kListasPrevia; ++i) {
        EXPECT_EQ(v->Lb[std::size_t(i)]->text(), ed.LbMnt[std::size_t(i)]->text()) << i;
        const bool conFilas = v->Ls[std::size_t(i)]->count() > 0;
        // A list without rows is hidden and its title disabled, so neither can be used to choose.
        EXPECT_EQ(v->Ls[std::size_t(i)]->isVisible(), conFilas) << i;
        EXPECT_EQ(v->Lb[std::size_t(i)]->isEnabled(), conFilas) << i;
        if (conFilas) {
            EXPECT_EQ(v->Ls[std::size_t(i)]->selectedItems().size(), 0) << i;
        }
    }
    EXPECT_FALSE(v->Ls[2]->isVisible());
    // Height by lines, eight at most.
    EXPECT_EQ(v->Ls[0]->height(), ui::aPixeles(195 + 30));
    // Ten rows still give the height of eight: 8 * 195 + 30 = 1590 twips, converted to pixels.
    EXPECT_EQ(v->Ls[5]->height(), ui::aPixeles(8 * 195 + 30));
    EXPECT_EQ(v->LbMsg->text(), QString());
    // Placed above the top edge of the window, where it cannot be seen.
    EXPECT_LT(v->CmpAux->y(), 0);
}

TEST_F(VistaPreviaPrueba, LinesCutAt150CharactersOpenTheirOwnRecord) {
    {
        auto v = abrir("A01");
        QListWidget* ls = v->Ls[1];
        // A single click only shows the text of the line and leaves the preview open.
        clic(ls->viewport(), centroLinea(ls, 1));
        // The first 149 characters of the line: three blanks and 146 of the text.
        EXPECT_EQ(v->LbMsg->text(), QString(146, 'N'));
        dobleClic(ls->viewport(), centroLinea(ls, 1));
        // The key is read from its fixed position after the 150 characters, which gives 72 and not
        // 972.
        EXPECT_EQ(ed.Tag(), QString::number(largo2));
        EXPECT_EQ(ed.HelpContextID(), 1);
        EXPECT_FALSE(v->isVisible());
    }
    {
        // Enter on a line, from the keyboard.
        auto v = abrir("A01");
        QListWidget* ls = v->Ls[1];
        ls->setFocus();
        ls->setCurrentRow(0);
        // Return must do the same as the double click: hand over key and list index, then close.
        tecla(ls, Qt::Key_Return);
        QApplication::processEvents();
        EXPECT_EQ(ed.Tag(), QString::number(largo1));
        EXPECT_EQ(ed.HelpContextID(), 1);
        EXPECT_FALSE(v->isVisible());
    }
}

TEST_F(VistaPreviaPrueba, ConceptLinesCarryKeyZero) {
    auto v = abrir("A01");
    QListWidget* ls = v->Ls[6];
    dobleClic(ls->viewport(), centroLinea(ls, 0));
    // The zero reaches the taxpayer window as an ordinary key. The choice is recognised by the
    // index 6.
    EXPECT_EQ(ed.Tag(), "0");
    EXPECT_EQ(ed.HelpContextID(), 6);
}

TEST_F(VistaPreviaPrueba, ACodeThatDoesNotExistShowsEmptyListsWithoutTitles) {
    auto v = abrir("ZZ9");
    EXPECT_EQ(ed.HelpContextID(), -1);
    EXPECT_EQ(v->LbCmp[0]->text(), QString());
    for (int i = 0; i < forms::kListasPrevia; ++i) {
        EXPECT_EQ(v->Ls[std::size_t(i)]->count(), 0) << i;
        EXPECT_FALSE(v->Ls[std::size_t(i)]->isVisible()) << i;
        // The titles stay empty too, unlike those of an existing code without rows, which are
        // shown but disabled.
        EXPECT_EQ(v->Lb[std::size_t(i)]->text(), QString()) << i;
    }
}

TEST_F(VistaPreviaPrueba, ATitleOpensTheBrowseAndHandsTabAndKeyBack) {
    std::vector<QStringList> llamadas;
    // Captured by reference: empty at first, which means leaving the browse without a choice, and
    // given a key later without connecting again.
    QString respuesta;
    mnt::ConectarBrwLlamada([&](const QString& nombre, const QString& codigo, const QString&, const QString&,
                                const QString&) {
        llamadas.push_back({nombre, codigo});
        return respuesta;
    });
    auto v = abrir("A01");
    // A title without rows is disabled.
    clic(v->Lb[2]);
    EXPECT_TRUE(llamadas.empty());
    // Left without a choice: the preview stays.
    clic(v->Lb[0]);
    ASSERT_EQ(llamadas.size(), 1u);
    EXPECT_EQ(llamadas[0], (QStringList{"Socios", "A01"}));
    EXPECT_TRUE(v->isVisible());
    // Still -1, so a cancelled browse leaves no trace in the taxpayer window.
    EXPECT_EQ(ed.HelpContextID(), -1);
    respuesta = QString::number(socio);
    clic(v->Lb[0]);
    EXPECT_EQ(ed.Tag(), QString::number(socio));
    // Index 0 is a real choice, the first list, and differs from the -1 checked above.
    EXPECT_EQ(ed.HelpContextID(), 0);
    EXPECT_FALSE(v->isVisible());
}

TEST_F(VistaPreviaPrueba, AListThatCannotBeReadIsReportedAndTheOthersAreFilled) {
    // Breaks the first list, so the filled ones after it show that loading goes on past the error.
    apl().deleteTable("Socios");
    int informes = 0;
    shell::ponerObservadorPresentarError([&](shell::PresentarError& ventana) {
        ++informes;
        ventana.reject();
    });
    auto v = abrir("A01");
    // Removed once the window is loaded, since the observer refers to a local counter.
    shell::ponerObservadorPresentarError(nullptr);
    EXPECT_EQ(informes, 1);
    EXPECT_FALSE(v->Ls[0]->isVisible());
    EXPECT_EQ(v->Ls[1]->count(), 2);
    EXPECT_EQ(v->Ls[6]->count(), 1);
}

TEST_F(VistaPreviaPrueba, SalirClosesWithoutAChoice) {
    auto v = abrir("A01");
    // Set after opening, so an unchanged value shows that closing with the button writes nothing.
    ed.ponerTag("sin tocar");
    clic(v->CmSalir);
    EXPECT_FALSE(v->isVisible());
    EXPECT_EQ(ed.Tag(), "sin tocar");
    EXPECT_EQ(ed.HelpContextID(), -1);
}

}  // namespace
}  // namespace tesmira::pruebas
