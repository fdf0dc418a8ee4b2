// The layouts of the partner, representative, payee, counterpart, concept and
// quarterly windows: every box and caption inside the window, none over
// another, and the window within a 1280 × 800 screen.
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>

#include "activities/conceptos.h"
#include "activities/terceros.h"
#include "activities/ventana_importes_trimestrales.h"
#include "maintenance/mnt_prueba.h"

namespace tesmira::pruebas {
namespace {

// Boxes and captions the user sees (lists, frames and hidden boxes aside).
QList<QWidget*> visibles(QWidget& v) {
    QList<QWidget*> r;
    for (QWidget* w : v.findChildren<QWidget*>()) {
        if (w->isHidden() || w->geometry().isEmpty()) continue;
        if (qobject_cast<QLineEdit*>(w) || qobject_cast<QLabel*>(w)) r << w;
    }
    return r;
}

void comprobar(QWidget& v) {
    SCOPED_TRACE(v.objectName().toStdString());
    // The frame and title bar take about 40 pixels of the height.
    EXPECT_LE(v.width(), 1280);
    EXPECT_LE(v.height(), 760);
    const QList<QWidget*> ws = visibles(v);
    EXPECT_GT(ws.size(), 10);
    for (int a = 0; a < ws.size(); ++a) {
        EXPECT_TRUE(v.rect().contains(ws[a]->geometry())) << ws[a]->objectName().toStdString();
        for (int b = a + 1; b < ws.size(); ++b)
            EXPECT_FALSE(ws[a]->geometry().intersects(ws[b]->geometry()))
                << ws[a]->objectName().toStdString() << " / " << ws[b]->objectName().toStdString();
    }
}

TEST(DisposicionTerceros, NothingOverlapsAndEveryWindowFitsTheScreen) {
    act::Socios socios;
    act::Representantes representantes;
    act::Perceptores perceptores;
    act::CliPro clipro;
    act::Conceptos conceptos;
    for (QWidget* v : std::initializer_list<QWidget*>{&socios, &representantes, &perceptores, &clipro, &conceptos})
        comprobar(*v);
    act::ImportesTrimestrales desglose(clipro.destino(), 16);
    comprobar(desglose);
}

}  // namespace
}  // namespace tesmira::pruebas
