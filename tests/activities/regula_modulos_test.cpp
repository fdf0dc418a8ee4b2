/*
 * Checks the regularisation of module-based income from the arithmetic out to the round trip with
 * the module window. RecalcularRegula reads the form's fields, the unit prices in the labels and
 * the ModuloParaRegula, and leaves its results in LbImp. AbrirRegulaModulos prepares those inputs
 * from the year's data or from a stored regularisation, a choice that matches
 * RegularizacionGuardada, and AceptarRegulaModulos writes the outcome back before it asks the
 * window to compute.
 */
#include <gtest/gtest.h>

#include "activities/regula_modulos.h"
#include "modulos_prueba.h"

namespace tesmira::act {
namespace {

using pruebas::LegalPrueba;
using pruebas::poner;

// Ready-to-calculate state that bypasses the opening. LbImp[5], [6] and [7] price the units in
// fields 13, 14 and 15, so the single unit in 15 yields 1.000,00 until a case changes it. The high
// threshold keeps the excess index out by default.
struct Regula {
    mnt::ModeloCampos campos{QStringLiteral("RegulaModulos")};
    EtiquetasRegula etiquetas;
    ModuloParaRegula modulo;
    Regula() {
        modulo.epigrafe = "6911";
        modulo.umbral = Moneda::desdeEntero(100000);
        // Module 3 yields 1.000,00 a unit; 1.000,00 per salaried person.
        etiquetas.LbImp[5] = "1.000,00";
        etiquetas.LbImp[7] = "1.000,00";
        poner(campos, {{15, "1"}});
    }
    void calcular() { RecalcularRegula(campos, etiquetas, modulo); }
    const QString& lb(int i) const { return etiquetas.LbImp[i]; }
};

// Follows the labels in order: 1.000,00 accrued, nothing deducted, then 5 % = 50,00 off in label
// 29, leaving 950,00, and finally the 100,00 of field 20, leaving 850,00.
TEST(RegulaModulos, ReduccionGeneralYRendimientoReducido) {
    Regula r;
    poner(r.campos, {{20, "100,00"}});
    r.calcular();
    EXPECT_EQ(r.lb(14), "1.000,00");
    EXPECT_EQ(r.lb(12), "0,00");
    EXPECT_EQ(r.lb(19), "1.000,00");
    EXPECT_EQ(r.lb(20), "0,00");
    EXPECT_EQ(r.lb(22), "1.000,00");
    EXPECT_EQ(r.lb(28), "1.000,00");
    EXPECT_EQ(r.lb(29), "50,00");
    EXPECT_EQ(r.lb(30), "950,00");
    EXPECT_EQ(r.lb(31), "850,00");
}

// The excess index applies only above the threshold: 500 + 500 × 1,3 = 1.150,00. A zero index, a
// zero threshold or a small-business index in the module turns it off. Among the form's indices,
// the special one in 23 displaces 24, and the season in 25 displaces the start in 27. Labels 28
// and 31 stop at zero, while 22 may be negative.
TEST(RegulaModulos, CasosDelCalculo) {
    struct Caso {
        const char* nombre;
        pruebas::Textos campos;
        const char* inversion;
        double exceso, pequena;
        long long umbral;
        const char* lb22;
        const char* lb28;
        const char* lb31;
    };
    const Caso casos[] = {
        {"por debajo de las reducciones", {{20, "2.000,00"}}, "", 0, 0, 100000, "1.000,00", "1.000,00", "0,00"},
        {"rendimiento negativo", {}, "1.500,00", 0, 0, 100000, "-500,00", "0,00", "0,00"},
        {"exceso con índice 1,3", {}, "", 1.3, 0, 500, "1.000,00", "1.150,00", "1.092,50"},
        {"índice de exceso 0 no limita", {}, "", 0, 0, 500, "1.000,00", "1.000,00", "950,00"},
        {"pequeña dimensión de la ventana", {}, "", 1.3, 0.9, 500, "1.000,00", "1.000,00", "950,00"},
        {"sin umbral", {}, "", 1.3, 0, 0, "1.000,00", "1.000,00", "950,00"},
        {"pequeña dimensión regularizada", {{24, "0,9"}}, "", 0, 0, 100000, "1.000,00", "900,00", "855,00"},
        {"especial sin pequeña", {{23, "0,8"}, {24, "0,9"}}, "", 0, 0, 100000, "1.000,00", "800,00", "760,00"},
        {"temporada suprime inicio", {{25, "1,5"}, {27, "0,8"}}, "", 0, 0, 100000, "1.000,00", "1.500,00",
         "1.425,00"},
        {"inicio", {{27, "0,8"}}, "", 0, 0, 100000, "1.000,00", "800,00", "760,00"},
        {"personal", {{13, "2"}}, "", 0, 0, 100000, "2.750,00", "2.750,00", "2.612,50"},
    };
    // In the staff case two people and one unit accrue 3.000,00, and the deduction is 250,00, not
    // twice the 100,00 that one person gets in the opening test: the second person is deducted at
    // a higher rate.
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nombre);
        Regula r;
        poner(r.campos, caso.campos);
        r.modulo.inversion = QString::fromUtf8(caso.inversion);
        r.modulo.exceso = caso.exceso;
        r.modulo.pequena = caso.pequena;
        r.modulo.umbral = Moneda::desdeEntero(caso.umbral);
        r.calcular();
        EXPECT_EQ(r.lb(22), QString::fromUtf8(caso.lb22));
        EXPECT_EQ(r.lb(28), QString::fromUtf8(caso.lb28));
        EXPECT_EQ(r.lb(31), QString::fromUtf8(caso.lb31));
        EXPECT_EQ(r.lb(21), QString::fromUtf8(caso.inversion));
    }
}

// The share per person is kept to four decimals before it is multiplied; an unrounded 0,40 / 3
// would give 333,33. Field 15 is set to 0 to cancel the unit from the constructor.
TEST(RegulaModulos, PanaderiaRepartePorPersona) {
    Regula r;
    r.modulo.epigrafe = "6443";
    r.etiquetas.LbImp[6] = "500,00";
    poner(r.campos, {{13, "2"}, {14, "1"}, {15, "0"}});
    r.calcular();
    // 0,40 / 3 = 0,1333 per person: 0,1333 × 2 × 1.000 + 0,1333 × 1 × 500.
    EXPECT_EQ(r.lb(20), "333,25");
    EXPECT_EQ(r.lb(19), "2.500,00");
}

TEST(RegulaModulos, RegularizacionGuardadaPorCualquierModulo) {
    // A zero here means that no field is filled. Neither "0,00" nor a blank, as in 64, counts as a
    // stored unit.
    const std::pair<int, bool> casos[] = {{59, true}, {60, true}, {61, true}, {65, true}, {0, false}};
    for (const auto& [campo, guardada] : casos) {
        mnt::ModeloCampos m(QStringLiteral("ModulosEmpre"));
        for (int i = 59; i <= 65; ++i) m.ponerTexto(i, "0,00");
        m.ponerTexto(64, "");
        if (campo) m.ponerTexto(campo, "1,50");
        EXPECT_EQ(RegularizacionGuardada(m), guardada) << campo;
    }
}

mnt::ModeloCampos moduloDePrueba() {
    mnt::ModeloCampos m(QStringLiteral("ModulosEmpre"));
    poner(m, {{0, "6912"},  {6, "1"},   {8, "2"},   {13, "Personal"}, {15, "Mesas"}, {20, "1.000,00"},
              {22, "300,00"}, {37, "50,00"}, {38, "0"}, {40, "1,3"},    {41, "0"},     {42, "0"},
              {43, "0,8"},  {66, "25"}});
    for (int i = 59; i <= 65; ++i) m.ponerTexto(i, "0");
    // Fields 73 to 87 get distinct values and 88 to 102 a constant 7, so the tests can tell a copy
    // of the first block, a shifted copy and an untouched block apart.
    for (int i = 73; i <= 87; ++i) m.ponerTexto(i, QString::number(i * 10));
    for (int i = 88; i <= 102; ++i) m.ponerTexto(i, "7");
    return m;
}

TEST(RegulaModulos, LaPrimeraAperturaPartDeLosDatosDelAno) {
    LegalPrueba legal;
    mnt::ModeloCampos m = moduloDePrueba();
    DestinoModelo destino(m);
    Regula r;
    // Clears the constructor's prices. LbImp[5] is expected to be 1.000,00, the very value preset
    // there, and would pass even if the opening never filled it.
    r.etiquetas = {};
    const ModuloParaRegula datos = AbrirRegulaModulos(r.campos, r.etiquetas, destino, legal.rs());
    EXPECT_EQ(datos.umbral, Moneda::desdeEntero(500));
    EXPECT_EQ(r.etiquetas.LbDes[0], "Personal");
    EXPECT_EQ(r.etiquetas.LbDes[2], "Mesas");
    EXPECT_EQ(r.campos.texto(13), "1");
    EXPECT_EQ(r.campos.texto(15), "2");
    EXPECT_EQ(r.campos.texto(20), "25,00");
    EXPECT_EQ(r.campos.texto(27), "0,8");
    EXPECT_EQ(r.etiquetas.LbImp[5], "1.000,00");
    EXPECT_EQ(r.etiquetas.LbImp[26], "1,3");
    for (int i = 88; i <= 102; ++i) EXPECT_EQ(m.texto(i), QString::number((i - 15) * 10)) << i;
    // 1.000 + 600 − 100 − 50 = 1.450; start 0,8 after the excess: (950 × 1,3 + 500) × 0,8.
    EXPECT_EQ(r.etiquetas.LbImp[19], "1.600,00");
    EXPECT_EQ(r.etiquetas.LbImp[20], "100,00");
    EXPECT_EQ(r.etiquetas.LbImp[22], "1.450,00");
    EXPECT_EQ(r.etiquetas.LbImp[28], "1.388,00");
}

// The 4 units in 61 are enough to resume the stored data as a whole. Its zeros win over the year's
// values: field 13 shows 0 and not the 1 in field 6, and 27 shows 0 and not the 0,8 in field 43.
// The block from 88 is not copied again.
TEST(RegulaModulos, UnaRegularizacionGuardadaSeContinua) {
    LegalPrueba legal;
    mnt::ModeloCampos m = moduloDePrueba();
    poner(m, {{61, "4"}, {68, "0,9"}, {71, "0"}});
    DestinoModelo destino(m);
    Regula r;
    AbrirRegulaModulos(r.campos, r.etiquetas, destino, legal.rs());
    EXPECT_EQ(r.campos.texto(13), "0");
    EXPECT_EQ(r.campos.texto(15), "4");
    EXPECT_EQ(r.campos.texto(23), "0,9");
    EXPECT_EQ(r.campos.texto(27), "0");
    for (int i = 88; i <= 102; ++i) EXPECT_EQ(m.texto(i), "7") << i;
}

TEST(RegulaModulos, AceptarDevuelveLosValoresYRecalculaLaVentana) {
    mnt::ModeloCampos m = moduloDePrueba();
    QList<int> cambios;
    DestinoModelo destino(m, [&](int i) { cambios << i; });
    Regula r;
    poner(r.campos, {{13, "1,5"}, {20, "10,00"}, {23, "0"}, {24, "0,9"}, {25, "0"}, {27, "0,8"}});
    // Needed before accepting, which copies LbImp[31] into field 67 as it stands.
    r.calcular();
    bool calculado = false;
    AceptarRegulaModulos(r.campos, r.etiquetas, destino, [&] {
        calculado = true;
        // The module window computes on the values written back.
        EXPECT_EQ(m.texto(67), r.etiquetas.LbImp[31]);
    });
    EXPECT_TRUE(calculado);
    EXPECT_TRUE(m.marcaCambios());
    EXPECT_EQ(m.texto(59), "1,5");
    EXPECT_EQ(m.texto(61), "1");
    EXPECT_EQ(m.texto(66), "10,00");
    EXPECT_EQ(m.texto(67), r.etiquetas.LbImp[31]);
    // Two blank texts would also satisfy the equality above.
    EXPECT_FALSE(m.texto(67).isEmpty());
    EXPECT_EQ(m.texto(69), "0,9");
    EXPECT_EQ(m.texto(71), "0,8");
    EXPECT_TRUE(cambios.contains(59));
    // With 1,5 in field 59 the next opening will continue this regularisation.
    EXPECT_TRUE(RegularizacionGuardada(m));
}

}  // namespace
}  // namespace tesmira::act
