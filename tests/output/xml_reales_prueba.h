#pragma once
// An IGIC return stored in Liquidaciones, loaded through the shipped form as the forms
// panel loads it, written with the shipped template, and the written document held
// against the agency's schema (tests/fixtures/atc-2024/) with xmllint.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>

#include "forms/liquidaciones.h"
#include "maintenance/mnt_prueba.h"
#include "output/estado_imprimir.h"
#include "platform/text/codec.h"
#include "shell/hogar_temporal.h"
#include "support/dialogos_guion.h"

namespace tesmira::pruebas {

// xmllint's verdict on a written document against the agency's schema of the model
// (tests/fixtures/atc-2024/<model>/); empty when valid.
inline QString esquemaInvalido(const QString& modelo, const QString& ruta) {
    const QString xmllint = QStandardPaths::findExecutable("xmllint");
    if (xmllint.isEmpty()) return "xmllint is not installed (libxml2-utils)";
    const QString esquema = QStringLiteral(TESMIRA_SOURCE_DIR "/tests/fixtures/atc-2024/%1/Presentacion-%1-XMLSchema.xsd").arg(modelo);
    if (!QFile::exists(esquema)) return "no schema " + esquema;
    QProcess p;
    p.start(xmllint, {"--noout", "--schema", esquema, ruta});
    if (!p.waitForFinished(30000)) return "xmllint did not end";
    return p.exitCode() == 0 ? QString() : QString::fromLocal8Bit(p.readAllStandardError());
}

// A box of a page and what it holds.
struct DatoXml {
    int hoja;
    int casilla;
    double nume;
    const char* alfa = "";
};

class DeclaracionXmlReal : public ::testing::Test {
protected:
    void SetUp() override {
        shell::PathAplicacion = QStringLiteral(TESMIRA_PROGRAMA_DIR "/");
        insertar(entorno.datos.gen(), "Contribuyentes",
                 {{"Codigo", "A01"}, {"Nif", "B35000001"}, {"Apellido1", "TALLERES CANARIOS SL"}, {"Nombre", ""},
                  {"Siglas", "CL"}, {"Domicilio", "MAYOR"}, {"Numero", "1"}, {"CodigoPoblacion", "35016"},
                  {"CodigoPostal", "35001"}, {"IVAMensual", "No"}});
        rc = entorno.datos.gen().openTable("Contribuyentes", "Principal");
        rc.seek("=", {QStringLiteral("A01")});
        ASSERT_FALSE(rc.noMatch());
        mnt::ponerBasesDatosMnt({&entorno.datos.gen(), &entorno.datos.apl(), &rc, nullptr});
        ASSERT_TRUE(forms::AbrirFicheros(entorno.datos.apl(), entorno.datos.legal(), ficheros));
        salida = hogar.tmp() + "/salida/";
        QDir().mkpath(salida);
        shell::GrabarIni(shell::FicheroIni, "General", "PathInternet", salida);
    }
    void TearDown() override { mnt::ponerBasesDatosMnt({}); }

    // The return of `modelo` for `periodo` ("1" a quarter, "A" the year), stored
    // afresh with `datos` and loaded; the dialog's state for it.
    void cargar(const QString& modelo, const QString& periodo, const std::vector<DatoXml>& datos) {
        db::Database& apl = entorno.datos.apl();
        apl.execute("DELETE FROM " + apl.table("Liquidaciones"));
        for (const DatoXml& d : datos)
            apl.execute("INSERT INTO " + apl.table("Liquidaciones") +
                            " (Codigo, Modelo, Tipo, Hoja, IndexCampo, TipoCampo, ValorNume, ValorAlfa)"
                            " VALUES ('EA01', ?, ?, ?, ?, 'N', ?, ?)",
                        {modelo + "E", periodo, d.hoja, d.casilla, d.nume, QString::fromUtf8(d.alfa)});
        forms::ContextoImpreso ctx;
        ctx.Modelo = modelo;
        ctx.EtiquetaModelo = (periodo == "A" ? "A" : "T") + modelo;
        ctx.Periodo = periodo;
        ctx.TipoDeclarante = "E";
        ctx.Clave = "A01";
        ctx.Seleccion = "E,1," + QStringLiteral("A01").leftJustified(9);
        ctx.Contribuyente = forms::FilaDatos::desde(rc);
        ctx.Hoy = QDate(2025, 1, 20);
        contexto = ctx;
        impreso = forms::ImpresoAbierto();
        ASSERT_TRUE(forms::CargarImpreso(impreso, contexto, ficheros));
        estado.Tag = "EA01";
        estado.modelo = modelo;
        estado.periodo = periodo;
        estado.impreso = &impreso;
        estado.contexto = &contexto;
    }

    static QString leer(const QString& ruta) {
        QFile f(ruta);
        return f.open(QIODevice::ReadOnly) ? texto::desdeXmlDeclarado(f.readAll()) : QString();
    }

    static QString invalido(const QString& modelo, const QString& ruta) { return esquemaInvalido(modelo, ruta); }

    HogarTemporal hogar;
    DialogosGuion guion;
    InstalarDialogos instalado{guion};
    EntornoMnt entorno;
    db::Recordset rc;
    forms::FicherosImpreso ficheros;
    forms::ContextoImpreso contexto;
    forms::ImpresoAbierto impreso;
    output::EstadoImprimir estado;
    QString salida;
};

}  // namespace tesmira::pruebas
