/*
 * Runs the module computation on bare field models, without its window, and compares the texts it
 * leaves with expected figures. Inputs go in by field number; CalRdtoModulo turns units and price
 * into a yield and renews the sum, and Calculo goes on to the incentive, the corrections, the
 * excess and the quarterly payments. Results come back in the same model and in EstadoModulos,
 * which carries the net yield and the threshold. Two tests run the steps inside EjecutarCalculo to
 * see how a failure is reported and what stays written.
 */
#include <gtest/gtest.h>

#include <map>

#include <QLabel>
#include <vector>

#include "activities/ejecutar_calculo.h"
#include "activities/modulos_calculo.h"
#include "modulos_prueba.h"
#include "shell/errores.h"
#include "support/dialogos_guion.h"

namespace tesmira::act {
namespace {

using pruebas::LegalPrueba;
using pruebas::poner;

// One run of the computation: field numbers with their texts before and after. Only the fields
// named in esperado are compared, and a null rdtoNetoModulos leaves the net yield unchecked.
struct Caso {
    const char* nombre;
    std::vector<std::pair<int, const char*>> entradas;
    std::vector<std::pair<int, const char*>> esperado;
    const char* rdtoNetoModulos = nullptr;
};

std::map<int, QString> todos(const mnt::ModeloCampos& c) {
    std::map<int, QString> t;
    for (int i : c.indices()) t[i] = c.texto(i);
    return t;
}

// The window's run after a change of the units: every module, then the full
// computation with the index of the first.
void calcularComoVentana(mnt::ModeloCampos& c, EstadoModulos& e, db::Recordset& rs, int indice = 6) {
    // Module i has its units in field i, its price in i + 14 and its yield in i + 21: for module 8
    // that is 22 and 29. The yields come first because Calculo builds on their sum.
    for (int i = 6; i <= 12; ++i) CalRdtoModulo(c, i);
    Calculo(c, indice, e, rs);
}

// With one person, 1.000,00 less the incentive of 100,00 gives 900,00; the 5% reduction leaves
// 855,00 in field 103, and 3% of that is the 25,65 of a quarter. Under heading 6912 the threshold
// is 500, so 900,00 becomes 500 + 400 × 1,3 = 1.020,00. The bakery spreads one coefficient over
// three units in two modules: 2.500,00 × 0,40 / 3 = 333,33.
TEST(CalculoModulos, CasosDelCalculo) {
    LegalPrueba legal;
    // Every case: heading 6911 (threshold 100.000), 1.000,00 per salaried person,
    // the case's own inputs on top.
    const Caso casos[] = {
        {"sin personal", {{6, "0"}}, {{36, "0,00"}, {104, "2"}, {48, "0,00"}, {52, "0,00"}}, "0,00"},
        {"personal 0,5", {{6, "0,5"}}, {{27, "500,00"}, {36, "50,00"}, {104, "3"}}, "450,00"},
        {"personal 1",
         {{6, "1"}},
         {{27, "1.000,00"}, {34, "1.000,00"}, {36, "100,00"}, {40, "0"}, {103, "855,00"}, {104, "3"},
          {48, "855,00"}, {49, "855,00"}, {50, "855,00"}, {51, "855,00"},
          {52, "25,65"}, {53, "25,65"}, {54, "25,65"}, {55, "25,65"}},
         "900,00"},
        {"personal 2", {{6, "2"}}, {{36, "250,00"}, {104, "4"}}, "1750,00"},
        {"personal 10", {{6, "10"}}, {{36, "2.150,00"}, {104, "4"}}, "7850,00"},
        {"personal negativo", {{6, "-2"}}, {{36, "0,00"}, {104, "3"}}, "-2000,00"},
        {"panadería 2 + 1 reparte el coeficiente",
         {{0, "6441"}, {6, "2"}, {7, "1"}, {21, "500,00"}},
         {{28, "500,00"}, {34, "2.500,00"}, {36, "333,33"}, {104, "4"}},
         "2166,67"},
        {"especial sin pequeña dimensión", {{6, "1"}, {38, "0,8"}, {41, "0,9"}}, {}, "720,00"},
        {"65941 aplica los dos", {{0, "65941"}, {6, "1"}, {38, "0,8"}, {41, "0,9"}}, {}, "648,00"},
        {"exceso 1,3", {{0, "6912"}, {6, "1"}}, {{40, "1,3"}, {103, "969,00"}}, "1020,00"},
        {"exceso suprimido por pequeña dimensión", {{0, "6912"}, {6, "1"}, {41, "0,9"}}, {{40, "0"}}, "810,00"},
        {"umbral 0 sin exceso", {{0, "ZZ01"}, {6, "1"}}, {{40, "0"}, {103, "855,00"}}, "900,00"},
        {"umbral nulo sin exceso", {{0, "ZZ02"}, {6, "1"}}, {{40, "0"}}, "900,00"},
        {"temporada suprime inicio", {{6, "1"}, {42, "1,5"}, {43, "0,8"}}, {}, "1350,00"},
        {"inicio sin temporada", {{6, "1"}, {43, "0,8"}}, {{103, "684,00"}}, "720,00"},
        {"días 45/0/92/99",
         {{6, "1"}, {44, "45"}, {46, "92"}, {47, "99"}},
         {{48, "422,80"}, {52, "12,68"}, {49, "855,00"}, {53, "25,65"}, {50, "855,00"}, {54, "25,65"},
          {51, "0,00"}, {55, "0,00"}}},
        {"temporada de 120 días",
         {{6, "1"}, {39, "120"}, {44, "30"}, {45, "90"}},
         {{48, "213,75"}, {52, "6,41"}, {49, "641,25"}, {53, "19,24"}, {50, "855,00"}, {51, "855,00"}}},
        {"rendimiento negativo",
         {{6, "0"}, {8, "1"}, {22, "100,00"}, {37, "500,00"}},
         {{29, "100,00"}, {103, "-380,00"}, {48, "-400,00"}, {52, "0,00"}, {51, "-400,00"}, {55, "0,00"}},
         "-400,00"},
        {"Ceuta y Melilla", {{3, "51001"}, {6, "2"}}, {{104, "1,6"}, {48, "1.662,50"}, {52, "26,60"}}},
        {"código postal de una cifra", {{3, "5"}, {6, "2"}}, {{104, "4"}}},
        {"porcentaje forzado", {{6, "2"}, {35, "1"}}, {{104, "1"}, {52, "16,63"}}},
        {"forzado con Melilla", {{3, "52001"}, {6, "2"}, {35, "1"}}, {{104, "0,4"}, {52, "6,65"}}},
    };
    // The quarters scale the yield by days: 45 of the 91 days of the first quarter of 2024 give
    // 855,00 × 45 / 91 = 422,80, an empty count gives the full 855,00 and 99 gives zero. With a
    // season of 120 days the divisor is 120, so 30 days give 213,75. A loss enters the quarters
    // unreduced, -400,00, with a payment of 0,00. Postal codes of Ceuta and Melilla take 0,4 of
    // the percentage: 4 becomes 1,6.
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nombre);
        mnt::ModeloCampos c(QStringLiteral("ModulosEmpre"));
        // The common inputs go in first, so a case can replace the heading by naming field 0
        // again.
        poner(c, {{0, "6911"}, {20, "1.000,00"}});
        for (const auto& [i, t] : caso.entradas) c.ponerTexto(i, QString::fromUtf8(t));
        EstadoModulos estado;
        calcularComoVentana(c, estado, legal.rs());
        for (const auto& [i, t] : caso.esperado) EXPECT_EQ(c.texto(i), QString::fromUtf8(t)) << "campo " << i;
        if (caso.rdtoNetoModulos) { EXPECT_EQ(estado.RdtoNetoModulos, QString::fromUtf8(caso.rdtoNetoModulos)); }

        // A second run, full or from the incentive it wrote, changes no text.
        const auto antes = todos(c);
        const EstadoModulos estadoAntes = estado;
        Calculo(c, 1, estado, legal.rs());
        Calculo(c, 36, estado, legal.rs());
        EXPECT_EQ(todos(c), antes);
        EXPECT_EQ(estado.RdtoNetoModulos, estadoAntes.RdtoNetoModulos);
        EXPECT_EQ(estado.ExcesoEpigrafe, estadoAntes.ExcesoEpigrafe);
    }
}

TEST(CalculoModulos, ElUmbralDelEpigrafeQuedaEnElEstado) {
    LegalPrueba legal;
    mnt::ModeloCampos c(QStringLiteral("ModulosEmpre"));
    poner(c, {{0, "6912"}, {6, "1"}, {20, "1.000,00"}});
    EstadoModulos estado;
    calcularComoVentana(c, estado, legal.rs());
    // The fixture holds heading 6912 twice, with threshold 500 under Tipo E and 1 under Tipo A;
    // the 500 here and the E below show which row the look-up took.
    EXPECT_EQ(estado.ExcesoEpigrafe, Moneda::desdeEntero(500));
    EXPECT_EQ(legal.rs().value("Epigrafe").toString(), "6912");
    EXPECT_EQ(legal.rs().value("Tipo").toString(), "E");
}

TEST(CalculoModulos, ElIncentivoTecleadoSeConservaHastaQueCambianLasUnidades) {
    LegalPrueba legal;
    mnt::ModeloCampos c(QStringLiteral("ModulosEmpre"));
    poner(c, {{0, "6911"}, {6, "1"}, {20, "1.000,00"}});
    EstadoModulos estado;
    calcularComoVentana(c, estado, legal.rs());
    ASSERT_EQ(c.texto(36), "100,00");
    c.ponerTexto(36, "300,00");
    // Index 36 stands for an edit of the incentive itself, so it is kept as typed: 1.000,00 -
    // 300,00 = 700,00, and 700,00 × 0,95 = 665,00 for the quarter.
    Calculo(c, 36, estado, legal.rs());
    EXPECT_EQ(c.texto(36), "300,00");
    EXPECT_EQ(estado.RdtoNetoModulos, "700,00");
    EXPECT_EQ(c.texto(48), "665,00");
    // A later change of the units computes it again.
    c.ponerTexto(6, "2");
    calcularComoVentana(c, estado, legal.rs());
    EXPECT_EQ(c.texto(36), "250,00");
    EXPECT_EQ(estado.RdtoNetoModulos, "1750,00");
}

TEST(CalculoModulos, ConLasTarifasQueSeDistribuyenElTaxiNoTieneExceso) {
    db::Workspace ws;
    db::Database& legal = ws.openDatabase(pruebas::DatosPrueba::rutaLegal(), QStringLiteral("legal"), db::OpenOptions{true});
    db::Recordset rs = legal.openTable(QStringLiteral("LegalModulos"), QStringLiteral("Principal"));
    mnt::ModeloCampos c(QStringLiteral("ModulosEmpre"));
    poner(c, {{0, "7212"}, {7, "1"}, {8, "100"}, {20, "1.346,27"}, {21, "7.656,89"}, {22, "45,08"}});
    EstadoModulos estado;
    calcularComoVentana(c, estado, rs);
    // 1 × 7.656,89 + 100 × 45,08 = 12.164,89. The price in field 20 adds nothing, as field 6 has
    // no units.
    EXPECT_EQ(c.texto(34), "12.164,89");
    EXPECT_EQ(c.texto(40), "0");
    EXPECT_TRUE(estado.ExcesoEpigrafe.esCero());
    EXPECT_EQ(estado.RdtoNetoModulos, "12164,89");
}

TEST(CalculoModulos, LosRendimientosVaciosPasanACeroYElPrevioLosSuma) {
    mnt::ModeloCampos c(QStringLiteral("ModulosEmpre"));
    // The module calculated gives 2,5 × 1.234,56 = 3.086,40; the 7,00 already in field 31 is kept
    // and counts in the sum, 3.093,40.
    poner(c, {{8, "2,5"}, {22, "1.234,56"}, {31, "7,00"}});
    CalRdtoModulo(c, 8);
    EXPECT_EQ(c.texto(29), "3.086,40");
    EXPECT_EQ(c.texto(27), "0");
    EXPECT_EQ(c.texto(33), "0");
    EXPECT_EQ(c.texto(31), "7,00");
    EXPECT_EQ(c.texto(34), "3.093,40");
}

TEST(CalculoModulos, UnEpigrafeQueNoEstaEnLaTablaVaAlInformadorDeErrores) {
    LegalPrueba legal;
    mnt::ModeloCampos c(QStringLiteral("ModulosEmpre"));
    poner(c, {{0, "9999"}, {6, "1"}, {20, "1.000,00"}});
    EstadoModulos estado;
    QStringList vistos;
    shell::ponerObservadorPresentarError([&](shell::PresentarError& v) {
        for (QLabel* l : v.LbMsg) vistos << l->text();
        v.reject();
    });
    const bool ok = EjecutarCalculo("ModulosEmpre", "Calculo()", [&] { calcularComoVentana(c, estado, legal.rs()); });
    // The observer holds vistos by reference and outlives this block unless it is taken away, so
    // it must go before the list does.
    shell::ponerObservadorPresentarError(nullptr);
    EXPECT_FALSE(ok);
    ASSERT_EQ(vistos.size(), 5);
    EXPECT_EQ(vistos[1], "ModulosEmpre");
    EXPECT_EQ(vistos[2], "Calculo()");
    EXPECT_EQ(vistos[3], "3021");
    // What ran before the look-up stays.
    EXPECT_EQ(c.texto(36), "100,00");
    EXPECT_EQ(c.texto(40), "0");
    EXPECT_EQ(c.texto(48), "");
}

TEST(CalculoModulos, DesbordamientoDaElMensajeYConservaLoEscrito) {
    pruebas::DialogosGuion guion;
    pruebas::InstalarDialogos instalado(guion);
    mnt::ModeloCampos c(QStringLiteral("ModulosEmpre"));
    // The product is about 10 to the 18th, more than the field takes. Fields 28 and 34 start at
    // 5,00 so that a partial write would show.
    poner(c, {{6, "9.999.999,99"}, {20, "99.999.999.999,99"}, {28, "5,00"}, {34, "5,00"}});
    guion.esperarMensaje("El valor introducido o calculado es muy grande para el campo.");
    const bool ok = EjecutarCalculo("ModulosEmpre", "Calculo()", [&] { CalRdtoModulo(c, 6); });
    EXPECT_FALSE(ok);
    ASSERT_EQ(guion.mostrados().size(), 1u);
    EXPECT_EQ(guion.mostrados()[0].titulo, "Información");
    EXPECT_EQ(guion.mostrados()[0].icono, pruebas::Icono::Informacion);
    // The empty yield had already become 0 when the product failed; the sum in field 34 was not
    // renewed.
    EXPECT_EQ(c.texto(27), "0");
    EXPECT_EQ(c.texto(28), "5,00");
    EXPECT_EQ(c.texto(34), "5,00");
}

}  // namespace
}  // namespace tesmira::act
