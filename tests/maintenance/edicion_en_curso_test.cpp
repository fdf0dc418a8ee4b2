// What is being typed when the user acts: the first taxpayer of an empty data
// folder goes on in the first field, and an edit still in the focused field is
// finished before every operation, navigation, tab, shortcut and close, on the
// taxpayer window and on a tab window of the framework. Keys go to the widget
// that has the keyboard focus, clicks to the labels, as the user gives them.
#include <gtest/gtest.h>

#include <functional>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTest>

#include "maintenance/entrada_datos.h"
#include "maintenance/ventana_mnt.h"
#include "mnt_prueba.h"
#include "shell/ajustes.h"
#include "shell/hogar_temporal.h"
#include "shell/opciones.h"
#include "support/dialogos_guion.h"

namespace tesmira::pruebas {
namespace {

using mnt::VentanaMnt;
using mnt::ventanas::EntradaDatos;

const QString kCrear = "No existen registros. ¿Crear un registro ahora?";
const QString kGrabarSalir = "¿ Grabar antes de Salir ?";

QWidget* foco() { return QApplication::focusWidget(); }

// A key typed on the keyboard: it goes to whatever has the focus.
void tecla(int k, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QWidget* w = foco();
    ASSERT_NE(w, nullptr) << "nothing has the keyboard focus";
    QTest::keyClick(w, Qt::Key(k), mods);
    QApplication::processEvents();
}

void escribir(const QString& texto) {
    for (QChar c : texto) {
        QWidget* w = foco();
        ASSERT_NE(w, nullptr) << "nothing has the keyboard focus";
        QTest::keyClick(w, c.toLatin1());
        QApplication::processEvents();
    }
}

// A click as the mouse gives it (a click into a box gives it the focus).
void clic(QWidget* w, Qt::MouseButton boton = Qt::LeftButton) {
    ASSERT_NE(w, nullptr);
    QTest::mouseClick(w, boton, Qt::NoModifier, QPoint(3, 3));
    QApplication::processEvents();
}

// Clicks into a field and types at the end of its text.
void teclearEn(QWidget* campo, const QString& texto) {
    clic(campo);
    ASSERT_EQ(foco(), campo);
    tecla(Qt::Key_End);
    escribir(texto);
}

class Taxpayer : public ::testing::Test {
protected:
    void TearDown() override { shell::restablecerEntornoOpciones(); }

    db::Database& gen() { return entorno.datos.gen(); }

    void contribuyente(const QString& codigo) {
        insertar(gen(), "Contribuyentes",
                 {{"Codigo", codigo}, {"Apellido1", QStringLiteral("APELLIDO ") + codigo}, {"Nif", "12345678Z"},
                  {"SociedadCivil", "No"}, {"Apl1", 1}, {"Apl2", 0}, {"Apl3", 0}, {"Apl4", 0}, {"Apl5", 0}});
    }
    QString apellido(const QString& codigo) {
        return leer(gen(), "Contribuyentes", "Apellido1", "Codigo = ?", {codigo}).toString();
    }
    qint64 contribuyentes() { return contar(gen(), "Contribuyentes", "1 = 1", {}); }

    HogarTemporal hogar;
    DialogosGuion guion;
    InstalarDialogos instalado{guion};
    EntornoMnt entorno;
};

// Keys the window system hands to a window that it shows but has not made the
// active one (no window manager, a box just closed): they go to the window's
// focus child, whatever it is.
void teclearVentana(QWidget& ventana, const QString& texto, bool intro) {
    for (QChar c : texto) {
        QWidget* w = ventana.focusWidget();
        ASSERT_NE(w, nullptr);
        QTest::keyClick(w, c.toLatin1());
    }
    if (intro) {
        QWidget* w = ventana.focusWidget();
        ASSERT_NE(w, nullptr);
        QTest::keyClick(w, Qt::Key_Return);
    }
    QApplication::processEvents();
}

// After the new row exists the code box is hidden: the next keys belong to the
// first field, on the first-taxpayer path as on "Nuevo", whether the window has
// been made the active one or not.
TEST_F(Taxpayer, AfterANewTaxpayerTheKeyboardGoesOnInTheFirstField) {
    for (const bool vacia : {true, false}) {
        for (const bool activa : {false, true}) {
            SCOPED_TRACE(std::string(vacia ? "empty data folder" : "Nuevo") + (activa ? ", active" : ", not active"));
            gen().execute("DELETE FROM " + gen().table("Contribuyentes"));
            if (!vacia) contribuyente("1");
            EntradaDatos v;
            v.Cargar();
            if (vacia) guion.esperarMensaje(kCrear, Respuesta::Si);
            activar(v);
            if (!vacia) clic(v.LbOp[3]);
            // Another window has the keyboard meanwhile (the question box just
            // closed, no window manager to give it back).
            QWidget otra;
            if (!activa) {
                otra.show();
                QApplication::setActiveWindow(&otra);
                QApplication::processEvents();
                ASSERT_FALSE(v.isActiveWindow());
            }
            ASSERT_TRUE(v.entrandoCodigo());
            ASSERT_EQ(v.focusWidget(), v.Cmp(0));

            teclearVentana(v, "5", true);
            ASSERT_FALSE(v.entrandoCodigo());
            EXPECT_TRUE(v.Cmp(0)->isHidden());
            EXPECT_EQ(v.focusWidget(), v.Cmp(1));

            teclearVentana(v, "XYZ", true);
            EXPECT_EQ(contribuyentes(), vacia ? 1 : 2);  // no taxpayer "5XYZ"
            EXPECT_EQ(contar(gen(), "Contribuyentes", "Codigo = ?", {"5XYZ"}), 0);
            EXPECT_EQ(v.texto(0), "5");
            EXPECT_EQ(v.texto(1).trimmed(), "XYZ");  // after the blank of the null fill
            v.Descargar();
        }
    }
}

TEST_F(Taxpayer, AHiddenFieldTakesNoKeys) {
    contribuyente("A1");
    EntradaDatos v;
    v.Cargar();
    activar(v);
    ASSERT_TRUE(v.Cmp(0)->isHidden());
    QTest::keyClick(v.Cmp(0), 'Q');
    QTest::keyClick(v.Cmp(0), Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(v.texto(0), "A1");
    EXPECT_EQ(contribuyentes(), 1);
    v.Descargar();
}

// An edit still in the focused field of a shown taxpayer, then one action: the
// row stored afterwards.
TEST_F(Taxpayer, AnEditInTheFocusedFieldCountsForEveryAction) {
    struct Caso {
        const char* accion;
        std::function<void(EntradaDatos&)> hacer;
        const char* guardado;  // Apellido1 of A1 afterwards
    };
    const Caso casos[] = {
        {"Grabar", [](EntradaDatos& v) { clic(v.LbOp[2]); }, "APELLIDO A1WW"},
        {"Ctrl+G", [](EntradaDatos&) { tecla(Qt::Key_G, Qt::ControlModifier); }, "APELLIDO A1WW"},
        {"Siguiente", [](EntradaDatos& v) { clic(v.LbMov[3]); }, "APELLIDO A1WW"},
        {"F7", [](EntradaDatos&) { tecla(Qt::Key_F7); }, "APELLIDO A1WW"},
        {"tab 4", [](EntradaDatos& v) { clic(v.LbMnt[4]); }, "APELLIDO A1WW"},
        {"Nuevo", [](EntradaDatos& v) { clic(v.LbOp[3]); }, "APELLIDO A1WW"},
        {"SALIR, Sí", [this](EntradaDatos& v) {
             guion.esperarMensaje(kGrabarSalir, Respuesta::Si);
             clic(v.LbOp[0]);
         }, "APELLIDO A1WW"},
        {"close box, No", [this](EntradaDatos& v) {
             guion.esperarMensaje(kGrabarSalir, Respuesta::No);
             v.close();
         }, "APELLIDO A1"},
        {"Esc, Cancelar", [this](EntradaDatos&) {
             guion.esperarMensaje(kGrabarSalir, Respuesta::Cancelar);
             tecla(Qt::Key_Escape);
         }, "APELLIDO A1"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.accion);
        gen().execute("DELETE FROM " + gen().table("Contribuyentes"));
        contribuyente("A1");
        contribuyente("B2");
        shell::GrabarIni(shell::FicheroIni, "General", "UltimoCodigoQOR", "A1");
        EntradaDatos v;
        v.Cargar();
        activar(v);
        ASSERT_EQ(v.texto(0), "A1");
        teclearEn(v.Cmp(1), "WW");
        c.hacer(v);
        EXPECT_TRUE(guion.pendientes() == 0);
        EXPECT_EQ(apellido("A1"), c.guardado);
        v.Descargar();
    }
}

class TabWindow : public ::testing::Test {
protected:
    void SetUp() override {
        for (int k = 1; k <= 2; ++k)
            contador[k] = insertar(entorno.datos.apl(), kDirectas,
                                   {{"Codigo", "A01"}, {"TipoActividad", "E"}, {"Regimen", "S"},
                                    {"Descripcion", QStringLiteral("Tienda %1").arg(k)}});
    }

    std::unique_ptr<VentanaMnt> abrir() {
        auto v = std::make_unique<VentanaMnt>(QStringLiteral("Directa"));
        v->ponerCodigoContribuyente("A01");
        EXPECT_TRUE(v->Cargar());
        activar(*v);
        return v;
    }

    db::Value columna(int k, const char* col) {
        return leer(entorno.datos.apl(), kDirectas, QString::fromLatin1(col), "Codigo = ? AND Contador = ?",
                    {"A01", contador[k]});
    }

    const QString kDirectas = QStringLiteral("Actividades Directas");
    DialogosGuion guion;
    InstalarDialogos instalado{guion};
    EntornoMnt entorno;
    qint64 contador[3] = {};
};

TEST_F(TabWindow, AnEditInTheFocusedFieldIsSavedByTheLabelsAndShortcuts) {
    struct Caso {
        const char* accion;
        std::function<void(VentanaMnt&)> hacer;
        const char* mostrado;  // Descripcion shown afterwards
    };
    const Caso casos[] = {
        {"Grabar", [](VentanaMnt& v) { clic(v.LbOp[2]); }, "Tienda 1WW"},
        {"Siguiente", [](VentanaMnt& v) { clic(v.LbMov[3]); }, "Tienda 2"},
        {"F7", [](VentanaMnt&) { tecla(Qt::Key_F7); }, "Tienda 2"},
        {"Ctrl+G", [](VentanaMnt&) { tecla(Qt::Key_G, Qt::ControlModifier); }, "Tienda 1WW"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.accion);
        entorno.datos.apl().execute("UPDATE " + entorno.datos.apl().table(kDirectas) + " SET Descripcion = ?",
                                    {"Tienda 1"});
        entorno.datos.apl().execute("UPDATE " + entorno.datos.apl().table(kDirectas) +
                                        " SET Descripcion = ? WHERE Contador = ?",
                                    {"Tienda 2", contador[2]});
        auto v = abrir();
        ASSERT_EQ(v->texto(2), "Tienda 1");
        teclearEn(v->Cmp(2), "WW");
        c.hacer(*v);
        EXPECT_EQ(columna(1, "Descripcion").toString(), "Tienda 1WW");
        EXPECT_EQ(v->texto(2), c.mostrado);
        EXPECT_FALSE(v->MarcaCambios());
        // Leaving the field afterwards is no new change.
        tecla(Qt::Key_Tab);
        EXPECT_FALSE(v->MarcaCambios());
        v->Descargar();
    }
}

TEST_F(TabWindow, TheCloseBoxAsksAboutAnEditStillInTheField) {
    auto v = abrir();
    teclearEn(v->Cmp(2), "WW");
    guion.esperarMensaje(kGrabarSalir, Respuesta::Si);
    v->close();
    EXPECT_TRUE(guion.pendientes() == 0);
    EXPECT_TRUE(v->descargada());
    EXPECT_EQ(columna(1, "Descripcion").toString(), "Tienda 1WW");
}

// A field whose text does not convert stops the action with its message: nothing
// is written, the row shown stays, the focus goes back to the field.
TEST_F(TabWindow, AFieldThatDoesNotConvertStopsTheAction) {
    auto v = abrir();
    const QString mensaje = "La fecha del campo FechaAlta no es correcta.";
    const std::pair<const char*, std::function<void()>> acciones[] = {
        {"Grabar", [&] { clic(v->LbOp[2]); }},
        {"Siguiente", [&] { clic(v->LbMov[3]); }},
        {"Eliminar", [&] { clic(v->LbOp[1]); }},
        {"close box", [&] { v->close(); }},
    };
    clic(v->Cmp(54));
    escribir("31-02-2024");
    for (const auto& [nombre, hacer] : acciones) {
        SCOPED_TRACE(nombre);
        guion.esperarMensaje(mensaje);
        hacer();
        EXPECT_TRUE(guion.pendientes() == 0);
        EXPECT_EQ(foco(), v->Cmp(54));
        EXPECT_FALSE(v->descargada());
        EXPECT_EQ(v->texto(2), "Tienda 1");
    }
    EXPECT_TRUE(columna(1, "FechaAlta").isNull());
    EXPECT_EQ(contar(entorno.datos.apl(), kDirectas, "Codigo = ?", {"A01"}), 2);
    // Mended, the same click saves.
    for (int k = 0; k < 10; ++k) tecla(Qt::Key_Backspace);
    escribir("28-02-2024");
    clic(v->LbOp[2]);
    EXPECT_EQ(columna(1, "FechaAlta").toDate(), QDate(2024, 2, 28));
    v->Descargar();
}

}  // namespace
}  // namespace tesmira::pruebas
