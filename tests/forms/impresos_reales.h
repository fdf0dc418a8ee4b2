#pragma once
// A tax form worked in the real forms panel, opened from an option of the main
// window: taxpayer A01 (12345678Z, GARCIA LOPEZ ANA unless a test gives another) in
// scratch databases, the code dialog answered, the loaded panel handed to the test,
// keys typed, screenshots saved. Also the layout sources as the tests read them, the
// cells and box references of a layout, and the keys that fill a page.
#include <functional>
#include <map>

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QTemporaryDir>

#include "eventos_prueba.h"
#include "forms/impresos_pan.h"
#include "forms/tools/fuente_impresos.h"
#include "maintenance/mnt_prueba.h"
#include "maintenance/seleccion.h"
#include "principal_prueba.h"
#include "shell/ajustes.h"
#include "shell/hogar_temporal.h"
#include "shell/opciones.h"
#include "support/dialogos_guion.h"
#include "support/extraccion_diseno.h"

namespace tesmira::pruebas {

inline const QString kFuentes = QStringLiteral(TESMIRA_SOURCE_DIR "/data/2024/impresos/");
inline const QString kPrograma = QStringLiteral(TESMIRA_PROGRAMA_DIR "/");

// A layout source, read and placed on its grid.
inline forms::fuente::ModeloFuente modelo(const QString& codigo) {
    forms::fuente::ModeloFuente m = forms::fuente::leerModelo(kFuentes + codigo + QStringLiteral(".txt"));
    forms::fuente::disponer(m);
    return m;
}

// The cell of a box on a page of the period's layout; null when the page has none.
inline const forms::fuente::CeldaFuente* celdaDe(const forms::fuente::ModeloFuente& m, const QString& periodo, int hoja,
                                                 int casilla) {
    for (const auto* h : m.hojasDe(periodo))
        if (h->numero == hoja)
            for (const auto& c : h->celdas)
                if (c.casilla == casilla) return &c;
    return nullptr;
}

// A box as the formulas name it: page in two digits, box in three ("01054").
inline QString ref(int hoja, int casilla) {
    return QStringLiteral("%1%2").arg(hoja, 2, 10, QLatin1Char('0')).arg(casilla, 3, 10, QLatin1Char('0'));
}

// The amounts to type, in the order Enter walks the accessible cells of a page of
// a layout: an empty entry for every cell passed over.
inline QStringList teclasHasta(const forms::fuente::ModeloFuente& m, const QString& periodo, int hoja, const std::map<int, QString>& valores) {
    QStringList r;
    size_t puestos = 0;
    for (const auto* h : m.hojasDe(periodo)) {
        if (h->numero != hoja) continue;
        for (const auto& c : h->celdas) {
            if (puestos == valores.size()) break;
            if (!c.accesible) continue;
            const auto it = valores.find(c.casilla);
            r << (it == valores.end() ? QString() : it->second);
            if (it != valores.end()) ++puestos;
        }
    }
    return r;
}

class ImpresoDesdePrincipal : public ::testing::Test {
protected:
    void SetUp() override {
        shell::PathAplicacion = kPrograma;
        darDeAltaA01();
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

    // Taxpayer A01, the one the returns are of: a person filing quarterly.
    virtual void darDeAltaA01() {
        insertar(entorno.datos.gen(), "Contribuyentes",
                 {{"Codigo", "A01"}, {"Nif", "12345678Z"}, {"Apellido1", "GARCIA"}, {"Apellido2", "LOPEZ"},
                  {"Nombre", "ANA"}, {"Poblacion", "SORIA"}, {"IVAMensual", "No"}, {"domiciliapago", "No"},
                  {"PagoHipoteca", "No"}, {"Apl1", 1}});
    }

    // Runs the main window's option, answers the code dialog with the code (A01) and
    // the period, or the partner's dialog with the code (and the partner's NIF when `socio`
    // gives one), and hands the loaded panel to `trabajo`.
    void abrir(int opcion, const QString& periodo, const std::function<void(forms::ImpresosPan&)>& trabajo,
               const QString& codigo = QStringLiteral("A01"), const QString& socio = QString()) {
        bool hecho = false;
        ejecutarAtendiendo(opcion, [&](QWidget* w) {
            if (auto* s = qobject_cast<mnt::SelecCodigo*>(w); s && s->isVisible()) {
                s->Cmp[0]->setText(codigo);
                s->Cmp[1]->setText(periodo);
                s->Aceptar();
            } else if (auto* s = qobject_cast<mnt::SelecSocio*>(w); s && s->isVisible()) {
                s->Cmp[0]->setText(codigo);
                if (!socio.isEmpty()) s->Cmp[1]->setText(socio);
                s->Cmp[2]->setText(periodo);
                s->Aceptar();
            } else if (auto* pan = qobject_cast<forms::ImpresosPan*>(w); pan && pan->NumeroHojas > 0 && !hecho) {
                hecho = true;
                trabajo(*pan);
            }
        });
        EXPECT_TRUE(hecho);
    }

    static const forms::CampoImpreso& celda(forms::ImpresosPan& p, int hoja, int casilla) {
        return *p.impreso.celda(hoja, casilla);
    }
    // The panel as it shows, into $TESMIRA_CAPTURAS (a scratch folder otherwise).
    void captura(forms::ImpresosPan& p, const QString& nombre) {
        const QImage img = p.grab().toImage();
        ASSERT_FALSE(img.isNull());
        EXPECT_TRUE(img.save(carpetaCapturas(capturas.path()) + "/" + nombre));
    }

    static QLineEdit* caja(forms::ImpresosPan& p) { return p.Cmp[p.cajaVisible()]; }
    // Typed from the cell the box is on, Enter after each; an empty entry passes a cell.
    static void teclear(forms::ImpresosPan& p, const QStringList& valores) {
        for (const QString& v : valores) {
            caja(p)->selectAll();
            escribir(caja(p), v);
            tecla(caja(p), Qt::Key_Return);
        }
    }
    // Saved, then closed: the close question is answered No, there is nothing left to save.
    void grabarYSalir(forms::ImpresosPan& pan) {
        pan.MGrabar->trigger();
        guion.esperarMensaje("¿Grabar los cambios realizados?", Respuesta::No);
        pan.MSalir->trigger();
    }
    // Closed, its close question answered No.
    void cerrarSinGrabar(forms::ImpresosPan& pan) {
        guion.esperarMensaje("¿Grabar los cambios realizados?", Respuesta::No);
        pan.close();
    }

    HogarTemporal hogar;
    DialogosGuion guion;
    InstalarDialogos instalado{guion};
    EntornoMnt entorno;
    QTemporaryDir capturas;
    db::Recordset rc, rs;
};

// The base with a second taxpayer (B02) and a table of quarterly returns; `ronda` is `abrir`.
class ImpresosReales : public ImpresoDesdePrincipal {
protected:
    void SetUp() override {
        // A monthly VAT filer, for the months.
        insertar(entorno.datos.gen(), "Contribuyentes",
                 {{"Codigo", "B02"}, {"Nif", "B12345674"}, {"Apellido1", "TALLERES SORIA, S.L."}, {"Nombre", ""},
                  {"Poblacion", "SORIA"}, {"IVAMensual", "Sí"}, {"domiciliapago", "No"}, {"PagoHipoteca", "No"},
                  {"Apl1", 1}});
        ImpresoDesdePrincipal::SetUp();
    }

    void ronda(int opcion, const QString& periodo, const std::function<void(forms::ImpresosPan&)>& trabajo,
               const QString& codigo = QStringLiteral("A01")) {
        abrir(opcion, periodo, trabajo, codigo);
    }

    struct Caso {
        int opcion;
        const char* modelo;
        QStringList teclas;                          // typed from the first accessible cell
        std::vector<std::pair<int, double>> numeros; // page-1 box and its amount after the pass
        std::vector<std::pair<int, const char*>> textos;
    };
    void trabajar(const Caso& c) {
        SCOPED_TRACE(c.modelo);
        ronda(c.opcion, "1", [&](forms::ImpresosPan& pan) {
            EXPECT_TRUE(pan.windowTitle().endsWith(QStringLiteral(" - Trimestre 1, hoja 1"))) << pan.windowTitle().toStdString();
            for (const auto& [casilla, texto] : c.textos) EXPECT_EQ(celda(pan, 1, casilla).ValorAlfa, texto) << casilla;
            teclear(pan, c.teclas);
            for (const auto& [casilla, valor] : c.numeros) EXPECT_DOUBLE_EQ(celda(pan, 1, casilla).ValorNume, valor) << casilla;
            captura(pan, QStringLiteral("ImpresosPan_%1.png").arg(c.modelo));
            grabarYSalir(pan);
        });
        ronda(c.opcion, "1", [&](forms::ImpresosPan& pan) {
            for (const auto& [casilla, valor] : c.numeros) EXPECT_DOUBLE_EQ(celda(pan, 1, casilla).ValorNume, valor) << casilla;
            cerrarSinGrabar(pan);
        });
        EXPECT_GT(contar(entorno.datos.apl(), "Liquidaciones", "Codigo = ? AND Modelo = ? AND Tipo = ?",
                         {"EA01", QString::fromLatin1(c.modelo) + "E", "1"}),
                  10);
    }
};

}  // namespace tesmira::pruebas
