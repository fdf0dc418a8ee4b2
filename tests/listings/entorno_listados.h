#pragma once
// The databases a listing test works on: a temporary home, a data folder from
// the templates, the scratch database, and the shell's shared pointers and
// taxpayer recordset set to them for the test's lifetime.
#include <functional>

#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include "listings/entorno_qor.h"
#include "listings/limites_mov.h"
#include "maintenance/brw_mnt.h"
#include "maintenance/consultas.h"
#include "shell/bases_datos.h"
#include "shell/estado_dialogos.h"
#include "shell/opciones.h"
#include "support/datos_prueba.h"
#include "support/dialogos_guion.h"
#include "../shell/hogar_temporal.h"

namespace tesmira::pruebas {

class EntornoListados : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(shell::AbrirBDTemp(shell::RutaBdTemp()));
        shell::DbGen = &datos.gen();
        shell::DbApl = &datos.apl();
        shell::DbLegal = &datos.legal();
    }
    void TearDown() override {
        listados::deQor().cerrar();
        mnt::ponerBasesDatosMnt({});
        shell::RsContribuyentes.close();
        shell::DbGen = shell::DbApl = shell::DbLegal = nullptr;
        shell::CerrarBDTemp();
        shell::limpiarValorRetorno();
        shell::restablecerEntornoOpciones();
    }
    // After the fixture's rows are in: the shared taxpayer recordset.
    void abrirContribuyentes() {
        shell::RsContribuyentes = datos.gen().openTable(QStringLiteral("Contribuyentes"), QStringLiteral("Principal"));
    }
    void sql(db::Database& bd, const QString& texto, const db::Params& p = {}) { bd.execute(texto, p); }

    HogarTemporal hogar;
    DatosPrueba datos;
    DialogosGuion guion;
    InstalarDialogos instalado{guion};
};

// Runs `accion` on the first modal window of class W once it is up (polling),
// while the caller's code runs that window's exec().
template <class W>
void alAparecer(std::function<void(W&)> accion, int intentos = 300, int espera = 0) {
    QTimer::singleShot(espera, [accion, intentos] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* v = qobject_cast<W*>(w); v && v->isVisible()) {
                accion(*v);
                return;
            }
        if (intentos > 0)
            alAparecer<W>(accion, intentos - 1, 10);
        else
            ADD_FAILURE() << "La ventana esperada no apareció";
    });
}

// Fills the dialog by keys: code, activity, blank concept and NIF, the days.
// Keys go to the boxes themselves: inside the listing's modal loops the
// offscreen platform does not move the activation back and forth.
inline void rellenarLimites(listados::LimitesMov& d, const QString& desde, const QString& hasta) {
    QTest::keyClick(d.Cmp(0), Qt::Key_Return);
    alAparecer<mnt::BrwMnt>([](mnt::BrwMnt& b) {
        b.situarEn(0);
        b.RetornaValor();
    });
    QTest::keyClick(d.Cmp(1), Qt::Key_Return);
    EXPECT_EQ(d.Cmp(7)->text(), "TIENDA");
    for (int i : {2, 3}) QTest::keyClick(d.Cmp(i), Qt::Key_Return);
    QTest::keyClicks(d.Cmp(4), desde);
    QTest::keyClick(d.Cmp(4), Qt::Key_Return);
    QTest::keyClicks(d.Cmp(5), hasta);
    QTest::keyClick(d.Cmp(5), Qt::Key_Return);
    QTest::keyClick(d.CmOp[1], Qt::Key_Space);
}

}  // namespace tesmira::pruebas
