#pragma once
// The print dialog worked in a test: taxpayer A01 in scratch databases, the
// scripted dialog service, every writer and the hand-over replaced by recording
// stand-ins, and the settings file in a temporary home.
#include <array>
#include <memory>
#include <optional>
#include <vector>

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "maintenance/consultas.h"
#include "maintenance/mnt_prueba.h"
#include "output/escritores.h"
#include "forms/liquidaciones.h"
#include "output/imprimir.h"
#include "shell/ajustes.h"
#include "shell/errores.h"
#include "shell/hogar_temporal.h"
#include "support/dialogos_guion.h"

namespace tesmira::output {
inline void PrintTo(const LlamadaEscritor& l, std::ostream* os) {
    *os << l.escritor.toStdString() << "(modelo " << l.modelo.toStdString() << ", tipo " << l.tipo.toStdString()
        << ", copia '" << l.copia.toStdString() << "', periodo " << l.periodo.toStdString() << ", codigo "
        << l.codigo.toStdString() << ", modo " << l.modo << ", boton " << l.boton << ")";
}
}  // namespace tesmira::output

namespace tesmira::pruebas {

inline const QStringList kTodosLosModelos = {"110", "111", "115", "130", "131", "180", "184", "190", "303", "308",
                                             "309", "347", "349", "370", "371", "390", "420", "421", "425"};
inline const char* const kTodosLosEscritores[] = {
    output::escritor::PDFImprime,    output::escritor::PDFImprime303,        output::escritor::PDFImprime32,
    output::escritor::PDFImprime390, output::escritor::GenerarTelematica184, output::escritor::GenerarXML425,
    output::escritor::ImprimirAcrobat390};

// A loaded return written from the print dialog as the adviser does it: the option
// (0 "P D &F", 4 "Presentación &Telemática"), the file name and folder typed, then the
// button (1 "&Aceptar", 2 "&Enviar AEAT"). True when the dialog finished.
inline bool imprimirDesdeDialogo(const forms::ImpresoAbierto& impreso, const forms::ContextoImpreso& contexto,
                                 const QString& tag, const QString& parametros, int opcion, const QString& nombre,
                                 const QString& carpeta, int boton) {
    output::Imprimir d;
    forms::PeticionImprimir p;
    p.tag = tag;
    p.parametros = parametros;
    p.impreso = &impreso;
    p.contexto = &contexto;
    d.ponerPeticion(p);
    d.Form_Activate();
    d.Op[opcion]->click();
    d.Cmp[0]->setText(nombre);
    d.Cmp[1]->setText(carpeta);
    d.CmOp[boton]->click();
    return d.terminado();
}

// Trimestre1..4 of a taxpayer's row of a model in Historico; nullopt when there is none.
inline std::optional<std::array<Moneda, 4>> historicoDe(db::Database& gen, const QString& codigo,
                                                        const QString& modelo) {
    db::Recordset rs = gen.openTable("Historico", "Principal");
    rs.seek("=", {codigo, modelo});
    if (rs.noMatch()) return std::nullopt;
    std::array<Moneda, 4> t;
    for (int i = 0; i < 4; ++i) t[i] = rs.value(QStringLiteral("Trimestre%1").arg(i + 1)).toMoneda();
    return t;
}

// The ground of a telematic writer's tests: a home of their own, scripted
// dialogs, the taxpayers' databases and the forms' files open, an output folder
// set, the hand-overs and the error reports caught. A test's SetUp adds its
// taxpayers, then calls abrirEntorno().
class EntornoEscritor : public ::testing::Test {
protected:
    EntornoEscritor() : programa_(shell::PathAplicacion) {
        shell::PathAplicacion = QStringLiteral(TESMIRA_PROGRAMA_DIR "/");
    }

    void abrirEntorno() {
        rc = entorno.datos.gen().openTable("Contribuyentes", "Principal");
        mnt::ponerBasesDatosMnt({&entorno.datos.gen(), &entorno.datos.apl(), &rc, nullptr});
        ASSERT_TRUE(AbrirFicheros(entorno.datos.apl(), entorno.datos.legal(), ficheros));
        salida = hogar.tmp() + "/salida/";
        QDir().mkpath(salida);
        shell::GrabarIni(shell::FicheroIni, "General", "PathInternet", salida);
        output::ConectarEntregaAEAT(
            [this](const output::EntregaAEAT& e, output::EstadoImprimir&) { entregas.push_back(e); });
        shell::ponerObservadorPresentarError([this](shell::PresentarError& v) {
            informes << v.Mensaje();
            v.reject();
        });
    }
    void TearDown() override {
        shell::ponerObservadorPresentarError(nullptr);
        output::DesconectarEscritores();
        ficheros.cerrar();
        rc.close();
        mnt::ponerBasesDatosMnt({});
        shell::PathAplicacion = programa_;
    }

    HogarTemporal hogar;
    DialogosGuion guion;
    InstalarDialogos instalado{guion};
    EntornoMnt entorno;
    db::Recordset rc;
    forms::FicherosImpreso ficheros;
    QString salida;
    std::vector<output::EntregaAEAT> entregas;
    QStringList informes;

private:
    QString programa_;
};

class DialogoImprimir : public ::testing::Test {
protected:
    void SetUp() override {
        insertar(entorno.datos.gen(), "Contribuyentes",
                 {{"Codigo", "A01"}, {"Nif", "12345678Z"}, {"Apellido1", "GARCIA"}, {"Nombre", "ANA"}, {"Apl1", 1}});
        insertar(entorno.datos.gen(), "Contribuyentes",
                 {{"Codigo", "B02"}, {"Nif", "B12345674"}, {"Apellido1", "TALLERES"}, {"Apl1", 1}});
        rc = entorno.datos.gen().openTable("Contribuyentes", "Principal");
        mnt::ponerBasesDatosMnt({&entorno.datos.gen(), &entorno.datos.apl(), &rc, nullptr});
        salida = hogar.tmp() + "/salida/";
        QDir().mkpath(salida);
        shell::GrabarIni(shell::FicheroIni, "General", "PathInternet", salida);
    }
    void TearDown() override {
        output::DesconectarEscritores();
        mnt::ponerBasesDatosMnt({});
    }

    // Every writer of every model records its call (and the taxpayer it found).
    void conectarTodos() {
        for (const char* e : kTodosLosEscritores)
            output::ConectarEscritor(QString::fromLatin1(e), kTodosLosModelos,
                                     [this](const output::LlamadaEscritor& l, output::EstadoImprimir& est) {
                                         llamadas.push_back(l);
                                         fichero.push_back(est.Cmp[0]);
                                         contribuyente.push_back(rc.value("Codigo").toString());
                                     });
        output::ConectarEntregaAEAT([this](const output::EntregaAEAT& e, output::EstadoImprimir& est) {
            entregas.push_back(e);
            tagPresentacion.push_back(est.TagPresentacionDirecta);
        });
    }

    // The dialog for a model as a panel asks it, activated; not shown unless asked.
    std::unique_ptr<output::Imprimir> abrir(const QString& modelo, const QString& tagTipoDec = {},
                                            const QString& periodo = "1", const QString& tag = "EA01",
                                            bool mostrar = false) {
        auto d = std::make_unique<output::Imprimir>();
        forms::PeticionImprimir p;
        p.tag = tag;
        p.parametros = periodo + "," + modelo + ",E,1, , ,";
        p.tagTipoDec = tagTipoDec;
        d->ponerPeticion(p);
        if (mostrar) {
            activar(*d);
        } else {
            d->Form_Activate();
        }
        return d;
    }

    HogarTemporal hogar;
    DialogosGuion guion;
    InstalarDialogos instalado{guion};
    EntornoMnt entorno;
    db::Recordset rc;
    QString salida;
    std::vector<output::LlamadaEscritor> llamadas;
    std::vector<QString> fichero, contribuyente;
    std::vector<output::EntregaAEAT> entregas;
    std::vector<QString> tagPresentacion;
    QStringList ventanas;  // tags of the windows the dialog opened
};

}  // namespace tesmira::pruebas
