// The agrarian modules window opened from tab 2 of the taxpayer window over a
// legal module table of its own: the quarters as typed, the young-farmer
// switch, the heading check, the browse pick and the delete of its movements.
#include <gtest/gtest.h>


#include "activities/agrarias.h"
#include "modulos_prueba.h"
#include "shell/bases_datos.h"
#include "ventana_prueba.h"

namespace tesmira::pruebas {
namespace {

using act::Agrarias;

// Swaps the global legal database for one with two agrarian headings, and puts the former pointer
// back afterwards.
class AgrariasPrueba : public CarpetaActividad {
protected:
    void SetUp() override {
        // The base fixture is set up first and torn down last, so its environment surrounds the
        // swap of the legal database.
        CarpetaActividad::SetUp();
        db::Recordset rs = legal.bd().openTable(QStringLiteral("LegalModulos"));
        // Both rows share the currency E, register R and type A. The browse test expects these
        // same three values as its filter.
        for (const auto& [epigrafe, descripcion] : {std::pair{"012", "GANADERIA BOVINA DE CARNE"},
                                                    std::pair{"013", "OLIVAR"}}) {
            rs.addNew();
            rs.setValue(QStringLiteral("Moneda"), "E");
            rs.setValue(QStringLiteral("Registro"), "R");
            rs.setValue(QStringLiteral("Tipo"), "A");
            rs.setValue(QStringLiteral("Epigrafe"), epigrafe);
            rs.setValue(QStringLiteral("Descripcion"), descripcion);
            rs.update();
        }
        rs.close();
        antes_ = shell::DbLegal;
        shell::DbLegal = &legal.bd();
    }
    void TearDown() override {
        // The pointer has to be restored while legal still exists, since that member is destroyed
        // with the fixture.
        shell::DbLegal = antes_;
        CarpetaActividad::TearDown();
    }

    // Returns the number of the new activity, which movements carry in NumeroActividad.
    qint64 actividad(Columnas columnas) { return fila("Modulos Agrarios", columnas); }
    void enAgrarias(const std::function<void(Agrarias&)>& cuerpo) { enCarpeta<Agrarias>(2, cuerpo); }

    LegalPrueba legal;

private:
    db::Database* antes_ = nullptr;
};

// A quarter's fields sit at a fixed distance from each other: quarter 1 uses 7, 11, 19, 23 and 27,
// quarter 2 the next number up. The instalment is 2 % of the income, the young-farmer reduction 25
// % of the instalment, and the result is what remains after the reduction and the withholdings.
TEST_F(AgrariasPrueba, QuartersAsTypedAndTheYoungFarmerSwitchRewritesAllFour) {
    actividad({{"Epigrafe", "012"}, {"Descripcion", "VACAS"}, {"IndiceJovenes", "No"},
               {"Reduccion1", Moneda::desdeEntero(33)}});
    enAgrarias([&](Agrarias& v) {
        EXPECT_TRUE(v.windowTitle().startsWith("Actividades Agrícolas - Registros"));
        EXPECT_EQ(v.epigrafeAceptado(), "012");
        teclear(v, 7, "12000");
        teclear(v, 23, "100");
        // 2 % of 12.000 is 240. Without the reduction, 240 - 100 withheld leaves 140.
        EXPECT_EQ(caja(v, 11), "240,00");
        EXPECT_EQ(caja(v, 19), "0,00");
        EXPECT_EQ(caja(v, 27), "140,00");
        // Quarter 2 written by the program with the switch off: not computed yet.
        v.ponerRecalculo(false);
        v.ponerTexto(8, "5000");
        v.ponerRecalculo(true);
        EXPECT_TRUE(v.modelo().numero(12).esCero());

        // The list choice recomputes every quarter, so it also picks up the 5.000 that was written
        // silently: 100 of instalment less 25 leaves 75. In quarter 1 the reduction is 60, and 240
        // - 60 - 100 = 80.
        elegirDeLista(v, 6, "Sí");
        EXPECT_EQ(caja(v, 11), "240,00");
        EXPECT_EQ(caja(v, 19), "60,00");
        EXPECT_EQ(caja(v, 27), "80,00");
        EXPECT_EQ(caja(v, 12), "100,00");
        EXPECT_EQ(caja(v, 20), "25,00");
        EXPECT_EQ(caja(v, 28), "75,00");
        // Withholdings above the instalment.
        teclear(v, 24, "500");
        // 100 - 25 - 500 is negative, and the result stops at zero.
        EXPECT_EQ(caja(v, 28), "0,00");
        // The stored reductions are shown, never written.
        EXPECT_EQ(caja(v, 15), "33,00");
        EXPECT_TRUE(v.modelo().numero(16).esCero());

        // Turning the switch back must clear the reduction and return quarter 1 to its first
        // result.
        elegirDeLista(v, 6, "No");
        EXPECT_EQ(caja(v, 19), "0,00");
        EXPECT_EQ(caja(v, 27), "140,00");
        if (qEnvironmentVariableIsSet("TESMIRA_CAPTURAS"))
            v.grab().save(qEnvironmentVariable("TESMIRA_CAPTURAS") + "/Agrarias.png");
    });
    // None of these edits may raise a dialog.
    EXPECT_TRUE(guion.mostrados().empty());
}

// A refused heading keeps the focus on field 0 and leaves the description and the last accepted
// heading as they were.
TEST_F(AgrariasPrueba, EmptyAndUnknownHeadings) {
    actividad({{"Epigrafe", "012"}, {"Descripcion", "VACAS"}, {"IndiceJovenes", "No"}});
    enAgrarias([&](Agrarias& v) {
        // Messages are announced before the keys that cause them, because the dialog comes up
        // while the key is being handled.
        guion.esperarMensaje("Se ha de informar un epígrafe.");
        teclear(v, 0, "   ");
        // A heading of blanks is replaced by the last accepted one.
        EXPECT_EQ(v.texto(0), "012");
        EXPECT_EQ(QApplication::focusWidget(), v.Cmp(0));

        // A heading of the business modules is not an agrarian one.
        for (const char* h : {"999", "6911"}) {
            guion.esperarMensaje(QStringLiteral("El epígrafe %1 no existe.").arg(QLatin1String(h)));
            teclear(v, 0, QString::fromLatin1(h));
            EXPECT_EQ(QApplication::focusWidget(), v.Cmp(0)) << h;
            EXPECT_EQ(v.texto(1), "VACAS");
            EXPECT_EQ(v.epigrafeAceptado(), "012");
        }
        // Every announced message, the one for blanks and the two for unknown headings, must have
        // been shown.
        EXPECT_EQ(guion.pendientes(), 0);
        EXPECT_EQ(guion.mostrados().back().titulo, "Información");

        // An existing heading overwrites the description, becomes the accepted one and lets the
        // focus move on.
        teclear(v, 0, "013");
        EXPECT_EQ(v.texto(1), "OLIVAR");
        EXPECT_EQ(v.epigrafeAceptado(), "013");
        EXPECT_EQ(QApplication::focusWidget(), v.Cmp(1));
    });
}

TEST_F(AgrariasPrueba, ABrowsePickFillsTheDescriptionAndMovesToFieldOne) {
    actividad({{"Epigrafe", "012"}, {"Descripcion", "VACAS"}, {"IndiceJovenes", "No"}});
    QStringList llamada;
    // Replaces the browse with a function that records its arguments and answers with heading 013.
    mnt::ConectarBrwLlamada([&](const QString& n, const QString& c, const QString& t, const QString& m,
                                const QString& e) {
        llamada = {n, c, t, m, e};
        return QStringLiteral("013");
    });
    enAgrarias([&](Agrarias& v) {
        entrar(v.Cmp(0));
        ASSERT_TRUE(v.ImBrw->isVisible());
        pulsar(v.Cmp(0), Qt::Key_L, Qt::ControlModifier);
        // The browse receives the table, the register, type and currency of the legal rows, and
        // the heading currently in the field.
        EXPECT_EQ(llamada, QStringList({"LegalModulos", "R", "A", "E", "012"}));
        // The picked heading goes through the same steps as a typed one: description, accepted
        // heading and focus all follow.
        EXPECT_EQ(v.texto(0), "013");
        EXPECT_EQ(v.texto(1), "OLIVAR");
        EXPECT_EQ(v.epigrafeAceptado(), "013");
        EXPECT_EQ(QApplication::focusWidget(), v.Cmp(1));
        EXPECT_TRUE(v.MarcaCambios());
        // The browse icon belongs to the field with the focus, and field 2 offers none.
        entrar(v.Cmp(2));
        EXPECT_FALSE(v.ImBrw->isVisible());
    });
    EXPECT_TRUE(guion.mostrados().empty());
}

TEST_F(AgrariasPrueba, TheTownPickerFillsTownAndProvince) {
    actividad({{"Epigrafe", "012"}, {"Descripcion", "VACAS"}, {"IndiceJovenes", "No"}, {"CodigoPostal", "28001"}});
    enAgrarias([&](Agrarias& v) {
        entrar(v.Cmp(4));
        ASSERT_TRUE(v.ImBrw->isVisible());
        Eleccion e;
        // The answer is prepared before the click, since the picker opens and is answered while
        // the click is processed.
        elegirEnPicker("28079", e);
        QTest::mouseClick(v.ImBrw, Qt::LeftButton);
        QApplication::processEvents();
        EXPECT_EQ(e.picker, "TipoMUNI");
        EXPECT_EQ(v.texto(4), "MADRID");
        EXPECT_EQ(v.texto(5), "MADRID");
        // The postal code was already filled in, and the pick leaves it alone.
        EXPECT_EQ(v.texto(3), "28001");
    });
}

// A movement belongs to the activity only if taxpayer, activity type and number all match, so the
// data includes near misses in each of the three.
TEST_F(AgrariasPrueba, DeletingTheActivityRemovesExactlyItsMovements) {
    const qint64 primera = actividad({{"Epigrafe", "012"}, {"Descripcion", "VACAS"}, {"IndiceJovenes", "No"}});
    const qint64 otra = actividad({{"Epigrafe", "013"}, {"Descripcion", "OLIVOS"}, {"IndiceJovenes", "No"}});
    db::Database& apl = entorno.datos.apl();
    // Two movements match. The others differ in number (otra) or in type (D and E).
    for (const auto& [tipo, numero] : {std::pair{"A", primera}, std::pair{"A", primera}, std::pair{"A", otra},
                                       std::pair{"D", primera}, std::pair{"E", primera}})
        insertar(apl, "Movimientos", {{"Codigo", "C1"}, {"TipoActividad", tipo}, {"NumeroActividad", numero}});
    // Same type and number, but another taxpayer.
    insertar(apl, "Movimientos", {{"Codigo", "C2"}, {"TipoActividad", "A"}, {"NumeroActividad", primera}});
    enAgrarias([&](Agrarias& v) {
        // The first activity has to be the one on screen, because Ctrl+E deletes the current row.
        ASSERT_EQ(v.texto(0), "012");
        guion.esperarMensaje("Al eliminar esta actividad se borrarán los movimientos asociados.", Respuesta::Si);
        pulsar(v.Cmp(0), Qt::Key_E, Qt::ControlModifier);
        EXPECT_EQ(guion.pendientes(), 0);
        // After the deletion the window moves to the remaining activity and accepts its heading.
        EXPECT_EQ(v.texto(0), "013");
        EXPECT_EQ(v.epigrafeAceptado(), "013");
    });
    EXPECT_EQ(contar(apl, "Modulos Agrarios", "Codigo = ?", {"C1"}), 1);
    EXPECT_EQ(contar(apl, "Movimientos", "Codigo = ? AND TipoActividad = 'A' AND NumeroActividad = ?", {"C1", primera}),
              0);
    // Six movements were inserted and two removed, which leaves four.
    EXPECT_EQ(contar(apl, "Movimientos", "1 = 1", {}), 4);
}

}  // namespace
}  // namespace tesmira::pruebas
