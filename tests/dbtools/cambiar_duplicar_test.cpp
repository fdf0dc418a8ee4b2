/*
 * Drives the window that renames a taxpayer code (Tag "C") or copies it to a second code (Tag
 * "D"), against real databases in a temporary home. The fixture gives A01 a full set of rows and
 * leaves one stale row under N01. The tests then type or set both codes and compare row snapshots
 * taken before and after. Message boxes are scripted through guion, so an expected message has to
 * be announced before the action that raises it. Error windows go to an observer that counts them.
 */
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include "dbtools/contribuyente_completo.h"
#include "dbtools/fichero_traspaso.h"
#include "dbtools/traspasar_codigos.h"
#include "dbtools/ventanas_bd.h"
#include "maintenance/borrar_contribuyente.h"
#include "maintenance/carpetas_mnt.h"
#include "shell/ajustes.h"
#include "shell/bases_datos.h"
#include "shell/errores.h"
#include "shell/hogar_temporal.h"
#include "shell/menus.h"
#include "shell/opciones.h"
#include "support/dialogos_guion.h"

using namespace tesmira;
using namespace tesmira::dbtools;
using tesmira::pruebas::DialogosGuion;
using tesmira::pruebas::HogarTemporal;
using tesmira::pruebas::InstalarDialogos;
using tesmira::pruebas::insertar;

namespace {

const QString kFin = QStringLiteral("El proceso ha finalizado correctamente.");

// Every table that can hold a code's rows, and its rows for the code.
QStringList tablasConCodigo() {
    // Starts from the transfer tables and adds the deletion tables not yet listed. The six
    // appended next come without that check, so a repeated name would only be counted twice over.
    QStringList t = TablasTraspaso();
    for (const QString& n : mnt::TablasBorrarContribuyente())
        if (!t.contains(n)) t << n;
    t << "Caratula184" << "RentasI184" << "RentasII184" << "Socios184" << "Avisos" << "Historico";
    return t;
}
// Three tables are looked up in DbGen and every other name in DbApl, so a further table of the
// general database has to be added to this condition.
db::Database& base(const QString& t) {
    return t == "Contribuyentes" || t == "Avisos" || t == "Historico" ? *shell::DbGen : *shell::DbApl;
}
// Liquidaciones stores its code with an "E" in front: the rows of A01 are found under "EA01".
QString clave(const QString& t, const QString& c) { return t == "Liquidaciones" ? "E" + c : c; }
qint64 cuenta(const QString& t, const QString& c) {
    db::Database& bd = base(t);
    db::Recordset rs = bd.openRecordset("SELECT count(*) FROM " + bd.table(t) + " WHERE Codigo = ?", {clave(t, c)},
                                        db::RecordsetType::Snapshot);
    return rs.value(0).toInt();
}
// Results follow the order of TablasTraspaso, so index t means the same table in two results.
// filasDe drops Codigo, which lets the rows of two different codes be compared directly.
std::vector<pruebas::Filas> quince(const QString& c) {
    std::vector<pruebas::Filas> r;
    for (const QString& t : TablasTraspaso()) r.push_back(pruebas::filasDe(base(t), t, clave(t, c)));
    return r;
}

class CambiarDuplicarTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The paths come first because CrearPathDatos and AbrirBDs depend on them, and the inserts
        // need the open DbGen and DbApl.
        shell::PathAplicacion = hogar.programa();
        shell::PathDatos = hogar.raiz() + "Datos/";
        ASSERT_TRUE(shell::CrearPathDatos(shell::PathDatos));
        ASSERT_EQ(shell::AbrirBDs(), -1);
        pruebas::contribuyenteCompleto(*shell::DbGen, *shell::DbApl, "A01");
        // contribuyenteCompleto fills only the fifteen transfer tables. Without rows in Historico,
        // Avisos and the 184 tables, the move test could not find at least one row of N01 in each.
        insertar(*shell::DbGen, "Historico", {{"Codigo", "A01"}, {"Modelo", "303"}});
        insertar(*shell::DbGen, "Avisos", {{"Codigo", "A01"}, {"Modelo", "130"}});
        insertar(*shell::DbApl, "ModelosPresentados", {{"Codigo", "A01"}, {"Modelo", "303"}});
        insertar(*shell::DbApl, "CodigosTraspasados", {{"Codigo", "A01"}, {"DiaHora", "ayer"}});
        for (const char* t : {"Caratula184", "RentasI184", "RentasII184", "Socios184"})
            insertar(*shell::DbApl, t, {{"Codigo", "A01"}});
        // B01 serves as a code already taken. ABC also has Apl3 set, so it counts as used by
        // another application: it may be duplicated but not changed.
        insertar(*shell::DbGen, "Contribuyentes", {{"Codigo", "B01"}, {"Apellido1", "Otro"}, {"Apl1", 1}});
        insertar(*shell::DbGen, "Contribuyentes", {{"Codigo", "ABC"}, {"Apellido1", "Tres"}, {"Apl1", 1}, {"Apl3", 1}});
        // Left behind under a code that no longer exists.
        insertar(*shell::DbApl, "Socios", {{"Codigo", "N01"}, {"Nif", "VIEJO"}});
        shell::ponerObservadorPresentarError([this](shell::PresentarError& v) {
            ++errores;
            v.reject();
        });
    }
    // The observer captures this fixture, so it is removed before the object goes away; the
    // databases are closed while the temporary home still exists.
    void TearDown() override {
        shell::ponerObservadorPresentarError(nullptr);
        shell::CerrarBDs();
        shell::CerrarBDTemp();
    }
    std::unique_ptr<CambiarDuplicarCodigo> abrir(const QString& tag) {
        auto v = std::make_unique<CambiarDuplicarCodigo>();
        // The Tag selects the mode and is set before show(), since the window title depends on it.
        // Waiting for the focus keeps later keystrokes from being lost.
        v->Tag = tag;
        v->show();
        EXPECT_TRUE(QTest::qWaitFor([&] { return v->Cmp[0]->hasFocus(); }));
        return v;
    }
    // Both codes typed with Enter between them; Enter in the second runs it.
    void teclear(CambiarDuplicarCodigo& v, const QString& actual, const QString& nuevo) {
        v.Cmp[0]->setFocus();
        QTest::keyClicks(v.Cmp[0], actual);
        QTest::keyClick(v.Cmp[0], Qt::Key_Return);
        // An ASSERT in a helper leaves only the helper, not the calling test. If the focus did not
        // move, the second code is never typed and the scripted message stays pending.
        ASSERT_TRUE(v.Cmp[1]->hasFocus());
        QTest::keyClicks(v.Cmp[1], nuevo);
        QTest::keyClick(v.Cmp[1], Qt::Key_Return);
    }
    // Declaration order matters: instalado keeps working with guion and so comes after it, and
    // hogar is built first and destroyed last.
    HogarTemporal hogar;
    DialogosGuion guion;
    InstalarDialogos instalado{guion};
    int errores = 0;
};

TEST_F(CambiarDuplicarTest, ComprobarCodigos) {
    auto v = abrir("C");
    EXPECT_EQ(v->windowTitle(), "Cambiar de Código");
    struct Caso { const char* actual; const char* nuevo; const char* mensaje; };
    // Each row is a pair the check must refuse, all with Tag "C". For example "a01" and " A01 "
    // both become A01 and count as the same code, while " abc " becomes ABC, which exists but has
    // Apl3 set.
    const Caso casos[] = {
        {"  ", "N01", "Se ha de informar el código actual."},
        {"A01", "", "Se ha de informar el nuevo código."},
        {"a01", " A01 ", "El código nuevo y el actual no puede ser el mismo."},
        {"Z99", "N01", "No existe el código actual seleccionado."},
        {"A01", "b01", "El nuevo código seleccionado ya existe."},
        {" abc ", "N02", "El código actual está siendo utilizado en otras aplicaciones.\rNo se permite cambiarlo sólo duplicarlo."},
        {"A01", "N/1", "El código sólo puede tener"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.actual);
        v->Cmp[0]->setText(QString::fromUtf8(c.actual));
        v->Cmp[1]->setText(QString::fromUtf8(c.nuevo));
        // The expected text may be just a part of the message, as in the last case. pendientes()
        // at 0 afterwards proves that the message really appeared.
        guion.esperarMensaje(QString::fromUtf8(c.mensaje));
        EXPECT_FALSE(v->ComprobarCodigos());
        EXPECT_EQ(guion.pendientes(), 0);
    }
    EXPECT_EQ(v->Cmp[0]->text(), "A01");  // trimmed and in capitals
    v->Cmp[0]->setText(" abc ");
    v->Cmp[1]->setText("n02");
    // The pair refused above for a change is accepted for a duplicate. The Tag is read when the
    // check runs, so switching it on the open window is enough.
    v->Tag = "D";
    EXPECT_TRUE(v->ComprobarCodigos());
    EXPECT_EQ(v->Cmp[0]->text(), "ABC");
    EXPECT_EQ(v->Cmp[1]->text(), "N02");
}

TEST_F(CambiarDuplicarTest, CambioMueveTodoAlCodigoNuevo) {
    // Taken before the change, because afterwards A01 has no rows left to compare with.
    const auto antes = quince("A01");
    auto v = abrir("C");
    guion.esperarMensaje(kFin);
    teclear(*v, "a01", "n01");
    ASSERT_EQ(guion.pendientes(), 0);
    EXPECT_TRUE(v->Cmp[0]->hasFocus());
    EXPECT_TRUE(v->LbMsg->text().isEmpty());
    for (const QString& t : tablasConCodigo()) {
        SCOPED_TRACE(t.toStdString());
        EXPECT_EQ(cuenta(t, "A01"), 0);
        EXPECT_GE(cuenta(t, "N01"), 1);
    }
    // Counters and values kept; the leftover row of N01 is gone.
    const auto despues = quince("N01");
    // The sizes are asserted before the inner loop, so index i stays inside both lists.
    for (size_t t = 0; t < antes.size(); ++t) {
        ASSERT_EQ(antes[t].size(), despues[t].size()) << t;
        for (size_t i = 0; i < antes[t].size(); ++i) EXPECT_TRUE(antes[t][i] == despues[t][i]) << t;
    }
    // A01 brings one Socios row and N01 had one of its own. A result of 1 means the stale row was
    // replaced; merging them would give 2.
    EXPECT_EQ(pruebas::filasDe(*shell::DbApl, "Socios", "N01").size(), 1u);
    EXPECT_EQ(errores, 0);
    if (const QString c = qEnvironmentVariable("TESMIRA_CAPTURAS"); !c.isEmpty())
        v->grab().save(c + "/cambiar.png");
}

TEST_F(CambiarDuplicarTest, DuplicadoDejaAmbosConLasMismasFilas) {
    auto v = abrir("D");
    EXPECT_EQ(v->windowTitle(), "Duplicar un Código");
    // Replaces the free-space query with a fixed 5,000,000,000 bytes, so the result does not
    // depend on the disk of the machine.
    v->espacioLibre = [](const QString&) { return 5e9; };
    guion.esperarMensaje(kFin);
    teclear(*v, "A01", "N01");
    ASSERT_EQ(guion.pendientes(), 0);
    // Contador is among the compared columns, so the copy has to keep the counters too, and N01's
    // stale Socios row has to be gone.
    EXPECT_TRUE(quince("A01") == quince("N01"));
    EXPECT_EQ(pruebas::filasDe(*shell::DbApl, "Movimientos", "N01").size(), 2u);
    // Only the fifteen tables are copied.
    EXPECT_EQ(cuenta("Historico", "N01"), 0);
    EXPECT_EQ(cuenta("Historico", "A01"), 1);
    EXPECT_EQ(cuenta("Socios184", "N01"), 0);
}

TEST_F(CambiarDuplicarTest, FalloAMitadDejaAmbosCodigosComoEstaban) {
    // N01 is not empty here: it holds the stale Socios row. Comparing it as well shows that
    // clearing the new code is undone along with the rest.
    const auto a01 = quince("A01"), n01 = quince("N01");
    auto v = abrir("C");
    // The hook receives a table name and throws at Movimientos, which breaks the operation while
    // it is under way, as a full disk would.
    v->trasTabla = [](const QString& t) {
        if (t == "Movimientos") throw db::DbError(db::err::kDiskFull, "lleno", t);
    };
    v->Cmp[0]->setText("A01");
    v->Cmp[1]->setText("N01");
    QTest::mouseClick(v->CmOp[1], Qt::LeftButton);
    EXPECT_EQ(errores, 1);
    EXPECT_TRUE(quince("A01") == a01);
    EXPECT_TRUE(quince("N01") == n01);
    EXPECT_EQ(cuenta("Historico", "A01"), 1);
    // The failure is reported through the error window counted in errores, not through a scripted
    // message, so no final success message was shown either.
    EXPECT_TRUE(guion.mostrados().empty());
}

TEST_F(CambiarDuplicarTest, SinEspacioNoSeDuplicaNada) {
    const auto n01 = quince("N01");
    auto v = abrir("D");
    // One byte short of a million, so the message also shows how the number is grouped: 999.999.
    v->espacioLibre = [](const QString&) { return 999999.0; };
    guion.esperarMensaje("para poder duplicar el código.\rEl espacio disponible es sólo de 999.999 bytes.");
    teclear(*v, "A01", "N01");
    EXPECT_EQ(guion.pendientes(), 0);
    EXPECT_TRUE(guion.mostrados()[0].texto.startsWith("Falta espacio en la unidad  /"));
    // Not even the leftover row of the new code was touched.
    EXPECT_TRUE(quince("N01") == n01);
}

TEST_F(CambiarDuplicarTest, ListaDeCodigosParaElCampoConElFoco) {
    QStringList pedidas;
    // Stands in for the list window and picks B01 whichever list is asked for, while noting its
    // name. Both fields have to ask for "EntradaDatos".
    mnt::ConectarBrwLlamada([&pedidas](const QString& brw, const QString&, const QString&, const QString&,
                                       const QString&) {
        pedidas << brw;
        return QStringLiteral("B01");
    });
    auto v = abrir("D");
    QTest::keyClick(v->Cmp[0], Qt::Key_L, Qt::ControlModifier);
    EXPECT_EQ(v->Cmp[0]->text(), "B01");
    QTest::keyClick(v->Cmp[0], Qt::Key_Return);
    ASSERT_TRUE(v->Cmp[1]->hasFocus());
    EXPECT_TRUE(v->ImBrw->isVisible());
    QTest::keyClick(v->Cmp[1], Qt::Key_L, Qt::ControlModifier);
    EXPECT_EQ(v->Cmp[1]->text(), "B01");
    EXPECT_EQ(pedidas, QStringList({"EntradaDatos", "EntradaDatos"}));
    // The connected function refers to the local pedidas, so it must be disconnected before the
    // test returns.
    mnt::ConectarBrwLlamada({});
}

TEST_F(CambiarDuplicarTest, ElMenuDeCodigosAbreLasVentanas) {
    ConectarVentanasUtilidadesBD();
    QString visto;
    // ejecutar does not return until the modal window closes, so the timer has to be running
    // beforehand. It fires inside the window's own event loop, waits until the window is ready,
    // notes it and presses Escape.
    auto* reloj = new QTimer;
    reloj->setInterval(10);
    QObject::connect(reloj, &QTimer::timeout, [&visto, reloj] {
        QWidget* w = QApplication::activeModalWidget();
        if (!w || !w->isVisible()) return;
        if (auto* t = qobject_cast<TraspasarCodigos*>(w)) {
            if (t->CmOp[1]->text() != "Sele&ccionar...") return;
            visto = t->Modo + t->windowTitle();
        } else if (auto* c = qobject_cast<CambiarDuplicarCodigo*>(w)) {
            if (!c->Cmp[0]->hasFocus()) return;
            visto = c->Tag + c->windowTitle();
        } else {
            return;
        }
        // Stopped before the key is sent, so that no further tick can act on the closing window.
        // deleteLater is needed because the timer is still inside its own signal.
        reloj->stop();
        reloj->deleteLater();
        QTest::keyClick(w, Qt::Key_Escape);
    });
    reloj->start();
    shell::MenusPrincipal::instancia().ejecutar("MnCod", 15);
    // Modo "E" followed by the title, whose trailing space belongs to it.
    EXPECT_EQ(visto, "EExportar Códigos ");
    visto.clear();
    reloj = new QTimer;
    reloj->setInterval(10);
    QObject::connect(reloj, &QTimer::timeout, [&visto, reloj] {
        auto* c = qobject_cast<CambiarDuplicarCodigo*>(QApplication::activeModalWidget());
        if (!c || !c->Cmp[0]->hasFocus()) return;
        visto = c->Tag + c->windowTitle();
        reloj->stop();
        reloj->deleteLater();
        QTest::keyClick(c, Qt::Key_Escape);
    });
    reloj->start();
    shell::MenusPrincipal::instancia().ejecutar("MnCod", 5);
    EXPECT_EQ(visto, "CCambiar de Código");
    // The connections are global, so they are undone here and do not reach the tests that follow.
    shell::DesconectarVentana(shell::ventana::TraspasarCodigos);
    shell::DesconectarVentana(shell::ventana::CambiarDuplicarCodigo);
}

}  // namespace
