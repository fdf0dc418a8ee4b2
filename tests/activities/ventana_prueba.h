#pragma once
// Support of the activity window tests: keys typed into a field as the user types
// them (the field focused, its text selected, then key by key), the text a box
// shows, and the taxpayer window with one taxpayer whose tab opens the window
// under test.
#include <functional>

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>

#include "activities/pickers.h"
#include "activities/ventanas_actividades.h"
#include "maintenance/carpetas_mnt.h"
#include "maintenance/entrada_datos.h"
#include "maintenance/mnt_prueba.h"
#include "maintenance/ventana_mnt.h"
#include "shell/ajustes.h"
#include "shell/hogar_temporal.h"
#include "shell/opciones.h"
#include "support/dialogos_guion.h"

namespace tesmira::pruebas {

inline QString caja(const mnt::VentanaMnt& v, int i) {
    auto* e = qobject_cast<QLineEdit*>(v.Cmp(i));
    return e ? e->text() : QString();
}

inline void entrar(QWidget* w) {
    w->setFocus();
    QApplication::processEvents();
    if (auto* e = qobject_cast<QLineEdit*>(w)) e->selectAll();
}

inline void enter(QWidget* w) {
    QTest::keyClick(w, Qt::Key_Return);
    QApplication::processEvents();
}

// The text typed over the field's and Enter after it.
inline void teclear(mnt::VentanaMnt& v, int i, const QString& texto) {
    entrar(v.Cmp(i));
    QTest::keyClicks(v.Cmp(i), texto);
    enter(v.Cmp(i));
}

// A coded field's value chosen from its drop list: Down into the list, the item,
// Enter.
inline void elegirDeLista(mnt::VentanaMnt& v, int i, const QString& valor) {
    entrar(v.Cmp(i));
    ASSERT_TRUE(v.LsCmp->isVisible()) << i;
    QTest::keyClick(v.Cmp(i), Qt::Key_Down);
    QApplication::processEvents();
    const QList<QListWidgetItem*> it = v.LsCmp->findItems(valor, Qt::MatchExactly);
    ASSERT_EQ(it.size(), 1) << valor.toStdString();
    v.LsCmp->setCurrentItem(it[0]);
    QTest::keyClick(v.LsCmp, Qt::Key_Return);
    QApplication::processEvents();
    ASSERT_EQ(v.texto(i), valor);
}

// What the next picker was opened with, and the item of the list it accepted.
struct Eleccion {
    QString picker, tag, textoPublico, elegido;
};

// On the next picker: the first item that starts with `inicio`, accepted with
// Enter (none found: the picker is cancelled).
inline void elegirEnPicker(const QString& inicio, Eleccion& e) {
    alAbrirseModal([inicio, &e](QWidget* w) {
        auto* p = qobject_cast<act::Picker*>(w);
        if (!p) {
            ADD_FAILURE() << "no picker: " << w->objectName().toStdString();
            w->close();
            return;
        }
        e.picker = p->objectName();
        e.tag = p->tagLlamada();
        e.textoPublico = p->textoPublico();
        QListWidgetItem* it = p->List1->findItems(inicio, Qt::MatchStartsWith).value(0);
        if (!it) {
            p->reject();
            return;
        }
        e.elegido = it->text();
        p->List1->setCurrentItem(it);
        QTest::keyClick(p->List1, Qt::Key_Return);
    });
}

// Opens the tab of the taxpayer window with a left click and runs `cuerpo` on the
// window it opens once that window is up; the window is closed afterwards (Esc),
// so a failed check cannot leave it open.
template <class Ventana>
void enCarpeta(int carpeta, const std::function<void(Ventana&)>& cuerpo) {
    mnt::ventanas::EntradaDatos entrada;
    entrada.Cargar();
    activar(entrada);
    bool abierta = false;
    alAbrirseModal([&](QWidget* w) {
        QApplication::processEvents();
        auto* v = qobject_cast<Ventana*>(w);
        abierta = v != nullptr;
        if (v) {
            QApplication::setActiveWindow(v);
            QApplication::processEvents();
            cuerpo(*v);
        }
        if (w->isVisible()) {
            if (auto* m = qobject_cast<mnt::VentanaMnt*>(w))
                m->Descargar();
            else
                w->close();
        }
    });
    QTest::mousePress(entrada.LbMnt[std::size_t(carpeta)], Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_TRUE(abierta) << "tab " << carpeta;
    entrada.Descargar();
}

// Taxpayer C1 in a private data and program folder (with the look-up files
// named), the activity windows connected.
class CarpetaActividad : public ::testing::Test {
protected:
    explicit CarpetaActividad(QStringList ficheros = {}) : ficheros_(std::move(ficheros)) {}

    void SetUp() override {
        shell::PathAplicacion = hogar.programa();
        QDir().mkpath(shell::PathAplicacion + "2024");
        for (const QString& f : ficheros_) {
            QFile::remove(shell::PathAplicacion + "2024/" + f);
            ASSERT_TRUE(QFile::copy(QStringLiteral(TESMIRA_SOURCE_DIR) + "/tests/fixtures/consultas/" + f,
                                    shell::PathAplicacion + "2024/" + f));
        }
        act::ConectarVentanasActividades();
        insertar(entorno.datos.gen(), "Contribuyentes",
                 {{"Codigo", "C1"}, {"Apellido1", "GARCIA"}, {"Nif", "12345678Z"}, {"SociedadCivil", "No"},
                  {"Apl1", 1}, {"Apl2", 0}, {"Apl3", 0}, {"Apl4", 0}, {"Apl5", 0}});
    }
    void TearDown() override {
        for (const char* n : {"Directa", "Agrarias", "BInversion", "ModulosEmpre"})
            mnt::DesconectarVentana(QString::fromLatin1(n));
        for (act::ClasePicker c : {act::ClasePicker::Epigrafe, act::ClasePicker::Admon, act::ClasePicker::Via,
                                   act::ClasePicker::Muni, act::ClasePicker::Pais, act::ClasePicker::Prov})
            mnt::DesconectarVentana(act::NombrePicker(c));
        shell::restablecerEntornoOpciones();
    }

    // A row of taxpayer C1 in a table of the year database; its Contador.
    qint64 fila(const QString& tabla, Columnas columnas) {
        const qint64 c = insertar(entorno.datos.apl(), tabla, {{"Codigo", "C1"}});
        db::Recordset rs = entorno.datos.apl().openRecordset(
            QStringLiteral("SELECT * FROM ") + entorno.datos.apl().table(tabla) + QStringLiteral(" WHERE Contador = ?"),
            {c});
        rs.edit();
        for (const auto& [col, v] : columnas) rs.setValue(QString::fromUtf8(col), v);
        rs.update();
        return c;
    }

    HogarTemporal hogar;
    DialogosGuion guion;
    InstalarDialogos instalado{guion};
    EntornoMnt entorno;

private:
    QStringList ficheros_;
};

}  // namespace tesmira::pruebas
