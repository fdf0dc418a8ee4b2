// Filed results in Historico: one row per taxpayer and model, the quarter by period,
// a zero result told apart from a quarter not filed.
#include <gtest/gtest.h>

#include <array>

#include "maintenance/mnt_prueba.h"
#include "output/historico.h"
#include "output/imprimir_prueba.h"
#include "shell/hogar_temporal.h"
#include "support/dialogos_guion.h"

namespace tesmira::pruebas {
namespace {

class Historico : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* c : {"A01", "B02"}) insertar(entorno.datos.gen(), "Contribuyentes", {{"Codigo", c}});
        rc = entorno.datos.gen().openTable("Contribuyentes", "Principal");
        mnt::ponerBasesDatosMnt({&entorno.datos.gen(), &entorno.datos.apl(), &rc, nullptr});
    }
    void TearDown() override { mnt::ponerBasesDatosMnt({}); }

    void grabar(const char* codigo, const char* modelo, const char* periodo, double importe) {
        rc.seek("=", {QString::fromLatin1(codigo)});
        ASSERT_FALSE(rc.noMatch());
        output::GrabarHistorico(QString::fromLatin1(modelo), QString::fromLatin1(periodo), importe);
    }

    // Trimestre1..4 of the row; nullopt when there is none.
    std::optional<std::array<Moneda, 4>> fila(const char* codigo, const char* modelo) {
        return historicoDe(entorno.datos.gen(), QString::fromLatin1(codigo), QString::fromLatin1(modelo));
    }

    HogarTemporal hogar;
    DialogosGuion guion;
    InstalarDialogos instalado{guion};
    EntornoMnt entorno;
    db::Recordset rc;
};

Moneda m(double v) { return Moneda::desdeDouble(v); }

TEST_F(Historico, EachFilingLandsInItsQuarter) {
    struct Paso {
        const char* codigo;
        const char* modelo;
        const char* periodo;
        double importe;
        // The row of (codigo, modelo) afterwards.
        std::array<double, 4> trimestres;
    };
    const Paso pasos[] = {
        {"A01", "303", "2T", 0, {0, 99999, 0, 0}},            // a new row; zero filed as 99999
        {"A01", "303", "1", 150.25, {150.25, 99999, 0, 0}},
        {"A01", "303", "2T", -80.5, {150.25, -80.5, 0, 0}},   // the quarter filed again
        {"A01", "303", "3T", 12, {150.25, -80.5, 12, 0}},
        {"A01", "303", "A", 40, {150.25, -80.5, 12, 40}},
        {"A01", "303", "07", 41, {150.25, -80.5, 12, 41}},
        {"A01", "130", "4T", 0, {0, 0, 0, 99999}},            // another model: a row of its own
        {"B02", "303", "3", 7, {0, 0, 7, 0}},                 // another taxpayer
    };
    for (const Paso& p : pasos) {
        SCOPED_TRACE(std::string(p.codigo) + " " + p.modelo + " " + p.periodo);
        grabar(p.codigo, p.modelo, p.periodo, p.importe);
        const auto t = fila(p.codigo, p.modelo);
        ASSERT_TRUE(t);
        for (int i = 0; i < 4; ++i) EXPECT_EQ((*t)[i], m(p.trimestres[i])) << "Trimestre" << i + 1;
    }
    // The other rows kept what they held.
    EXPECT_EQ(fila("A01", "303").value()[3], m(41));
    EXPECT_EQ(fila("A01", "130").value()[3], m(99999));
    EXPECT_FALSE(fila("B02", "130"));
}

}  // namespace
}  // namespace tesmira::pruebas
