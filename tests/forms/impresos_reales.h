#pragma once
// A tax form worked in the real forms panel, opened from an option of the main
// window: taxpayer A01 (12345678Z, GARCIA LOPEZ ANA) in scratch databases, the
// code dialog answered, the loaded panel handed to the test, screenshots saved.
#include <functional>

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTimer>

#include "forms/impresos_pan.h"
#include "maintenance/mnt_prueba.h"
#include "maintenance/seleccion.h"
#include "shell/ajustes.h"
#include "shell/hogar_temporal.h"
#include "shell/opciones.h"
#include "support/dialogos_guion.h"

namespace tesmira::pruebas {

class ImpresoDesdePrincipal : public ::testing::Test {
protected:
    void SetUp() override {
        shell::PathAplicacion = QStringLiteral(TESMIRA_PROGRAMA_DIR "/");
        insertar(entorno.datos.gen(), "Contribuyentes",
                 {{"Codigo", "A01"}, {"Nif", "12345678Z"}, {"Apellido1", "GARCIA"}, {"Apellido2", "LOPEZ"},
                  {"Nombre", "ANA"}, {"Poblacion", "SORIA"}, {"IVAMensual", "No"}, {"domiciliapago", "No"},
                  {"PagoHipoteca", "No"}, {"Apl1", 1}});
        rc = entorno.datos.gen().openTable("Contribuyentes", "Principal");
        rs = entorno.datos.apl().openTable("Socios", "Principal");
        mnt::ponerBasesDatosMnt({&entorno.datos.gen(), &entorno.datos.apl(), &rc, &rs});
        forms::ponerBasesImpreso({&entorno.datos.apl(), &entorno.datos.legal()});
        forms::ConectarImpresosPan();
        shell::entornoOpciones().contarContribuyentes = [] { return 1L; };
    }
    void TearDown() override {
        shell::DesconectarVentana(QString::fromLatin1(shell::ventana::ImpresosPan));
        shell::restablecerEntornoOpciones();
        forms::ponerBasesImpreso({});
    }

    // Runs the main window's option, answers the code dialog with A01 and the period,
    // and hands the loaded panel to `trabajo`.
    void abrir(int opcion, const QString& periodo, const std::function<void(forms::ImpresosPan&)>& trabajo) {
        bool hecho = false;
        QTimer t;
        t.setInterval(5);
        QObject::connect(&t, &QTimer::timeout, [&] {
            QWidget* w = QApplication::activeModalWidget();
            if (auto* s = qobject_cast<mnt::SelecCodigo*>(w); s && s->isVisible()) {
                s->Cmp[0]->setText("A01");
                s->Cmp[1]->setText(periodo);
                s->Aceptar();
            } else if (auto* pan = qobject_cast<forms::ImpresosPan*>(w); pan && pan->NumeroHojas > 0 && !hecho) {
                hecho = true;
                trabajo(*pan);
            }
        });
        t.start();
        shell::EjecutarOpcion(opcion);
        EXPECT_TRUE(hecho);
    }

    static const forms::CampoImpreso& celda(forms::ImpresosPan& p, int hoja, int casilla) {
        return *p.impreso.celda(hoja, casilla);
    }
    // The panel as it shows, into $TESMIRA_CAPTURAS (a scratch folder otherwise).
    void captura(forms::ImpresosPan& p, const QString& nombre) {
        const QImage img = p.grab().toImage();
        ASSERT_FALSE(img.isNull());
        const QString carpeta = qEnvironmentVariableIsSet("TESMIRA_CAPTURAS") ? qEnvironmentVariable("TESMIRA_CAPTURAS")
                                                                            : capturas.path();
        QDir().mkpath(carpeta);
        EXPECT_TRUE(img.save(carpeta + "/" + nombre));
    }

    HogarTemporal hogar;
    DialogosGuion guion;
    InstalarDialogos instalado{guion};
    EntornoMnt entorno;
    QTemporaryDir capturas;
    db::Recordset rc, rs;
};

}  // namespace tesmira::pruebas
