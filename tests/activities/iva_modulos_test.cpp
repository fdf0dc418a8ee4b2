/*
 * Covers the module calculations of the VAT and IGIC windows, which share field numbers but round
 * and prorate differently. PresentarEpigrafe fills description, percentage, unit labels and
 * amounts from a legal row. CalRdtoAct multiplies units 12 to 18 by amounts 42 to 48 into 49 to 55
 * and totals them in 56; CalRdtoActAgr turns 56 and the percentage in 57 into the quarters 31 to
 * 34. The window model is the shared state between them. EjecutarCalculo wraps a calculation so
 * that an overflow becomes a message and a false result.
 */
#include <gtest/gtest.h>

#include <vector>

#include "activities/ejecutar_calculo.h"
#include "activities/iva_modulos.h"
#include "iva_prueba.h"
#include "maintenance/mnt_prueba.h"
#include "support/dialogos_guion.h"

namespace tesmira::act {
namespace {

using Textos = std::vector<std::pair<int, const char*>>;

mnt::ModeloCampos modelo(Impuesto impuesto) {
    return mnt::ModeloCampos(impuesto == Impuesto::Iva ? QStringLiteral("IVA") : QStringLiteral("IGIC"));
}
// Writes in list order, so a later call overrides an earlier one; the quarter table relies on this
// to lay a case over the common inputs.
void poner(mnt::ModeloCampos& c, const Textos& textos) {
    for (const auto& [i, t] : textos) c.ponerTexto(i, QString::fromUtf8(t));
}
const char* nombre(Impuesto i) { return i == Impuesto::Iva ? "IVA" : "IGIC"; }

struct CasoTrimestres {
    const char* nombre;
    Textos entradas;
    Textos iva;   // expected in the VAT window
    Textos igic;  // expected in the IGIC window
};

TEST(CuotasTrimestrales, TablaDeAmbosImpuestos) {
    // Every case: accrued 1.000,00 at 4 %, no season index, days, lotteries or
    // year's result unless the case says so.
    const Textos base = {{56, "1.000,00"}, {57, "4,00"}, {10, ""}, {11, ""}, {68, ""}};
    // A plain quarter is 1.000 × 4 % = 40,00. For 45 days VAT gives 40 × 45 / 91 = 19,78 and IGIC
    // 40 × 45 / 90 = 20,00; for 95 days VAT stays at 40,00 while IGIC gives 40 × 95 / 91 = 41,76.
    // In a 120-day season the third quarter's 30,66 fits a daily share of 0,3333 × 92. A lottery
    // of 100 adds 21,00 in VAT and 7,00 in IGIC. VAT rounds 1.000,03 × 1,5 to 1.500,05 before
    // halving; IGIC halves 1.500,045.
    const CasoTrimestres casos[] = {
        {"año entero",
         {},
         {{31, "40,00"}, {32, "40,00"}, {33, "40,00"}, {34, "0,00"}},
         {{31, "40,00"}, {32, "40,00"}, {33, "40,00"}, {34, "0,00"}}},
        {"índice de temporada 0 cuenta 1", {{10, "0"}}, {{31, "40,00"}}, {{31, "40,00"}}},
        {"45 días del primer trimestre", {{27, "45"}}, {{31, "19,78"}, {32, "40,00"}}, {{31, "20,00"}, {32, "40,00"}}},
        {"95 días en el segundo", {{28, "95"}}, {{32, "40,00"}}, {{32, "41,76"}}},
        {"temporada de 120 días, 91 en el primero",
         {{11, "120"}, {27, "91"}},
         {{31, "30,33"}, {32, "30,33"}, {33, "30,66"}},
         {{31, "30,00"}, {32, "30,33"}, {33, "30,66"}}},
        {"temporada de 120 días, primero entero", {{11, "120"}, {27, "0"}}, {{31, "30,33"}}, {{31, "30,00"}}},
        {"temporada con un trimestre inactivo", {{11, "120"}, {28, "99"}}, {{32, "0,00"}}, {{32, "0,00"}}},
        {"99 es inactivo", {{29, "99"}}, {{33, "0,00"}, {31, "40,00"}}, {{33, "0,00"}, {31, "40,00"}}},
        {"lotería del segundo trimestre", {{20, "100,00"}}, {{32, "61,00"}, {31, "40,00"}}, {{32, "47,00"}}},
        {"lotería del cuarto no cuenta",
         {{22, "100,00"}, {68, "500,00"}},
         {{34, "380,00"}},
         {{34, "380,00"}}},
        {"una o dos redondeos",
         {{56, "1.000,03"}, {10, "1,5"}, {57, "50,00"}},
         {{31, "750,03"}},
         {{31, "750,02"}}},
        {"resultado del año 500", {{56, "2.500,00"}, {68, "500,00"}}, {{34, "200,00"}}, {{34, "200,00"}}},
        {"resultado del año, 46 días del cuarto",
         {{56, "2.500,00"}, {68, "500,00"}, {30, "46"}},
         {{34, "100,00"}},
         {{34, "100,00"}}},
        {"resultado del año, cuarto inactivo",
         {{56, "2.500,00"}, {68, "500,00"}, {30, "99"}},
         {{34, "0,00"}},
         {{34, "0,00"}}},
        {"un cuarto de 99,00 exactos sigue en 99,00",
         {{56, "2.500,00"}, {68, "399,00"}},
         {{34, "99,00"}},
         {{34, "99,00"}}},
        {"cuarto negativo", {{56, "2.500,00"}, {68, "250,00"}}, {{34, "-50,00"}}, {{34, "-50,00"}}},
    };
    for (const CasoTrimestres& caso : casos) {
        for (Impuesto impuesto : {Impuesto::Iva, Impuesto::Igic}) {
            SCOPED_TRACE(std::string(caso.nombre) + " " + nombre(impuesto));
            mnt::ModeloCampos c = modelo(impuesto);
            poner(c, base);
            poner(c, caso.entradas);
            // The fourth quarter is the year's result less the other three: 500 − 3 × 100 = 200,
            // and 46 of 92 days leave 100. In the day fields 99 marks an inactive quarter, but an
            // amount of 99,00 is an ordinary one. An empty year's result gives 0,00.
            CalRdtoActAgr(c, impuesto);
            for (const auto& [i, t] : impuesto == Impuesto::Iva ? caso.iva : caso.igic)
                EXPECT_EQ(c.texto(i), QString::fromUtf8(t)) << "campo " << i;
        }
    }
}

TEST(CuotasTrimestrales, DesbordamientoDejaLoEscrito) {
    pruebas::DialogosGuion guion;
    pruebas::InstalarDialogos instalado(guion);
    guion.esperarMensaje(QString::fromUtf8(kMensajeDesbordamiento));
    mnt::ModeloCampos c = modelo(Impuesto::Iva);
    // The fourth quarter's proration leaves the range of the type.
    poner(c, {{56, "1.000,00"}, {57, "4,00"}, {68, "-900.000.000.000.000"}, {30, "98"}, {34, "x"}});
    // The first three quarters are already written when the fourth overflows. Nothing is rolled
    // back, and field 34 keeps its x because the error comes before its write.
    EXPECT_FALSE(EjecutarCalculo("IVA", kRutinaCalRdtoActAgr, [&] { CalRdtoActAgr(c, Impuesto::Iva); }));
    ASSERT_EQ(guion.mostrados().size(), 1u);
    EXPECT_EQ(guion.mostrados()[0].titulo, "Información");
    for (int i = 31; i <= 33; ++i) EXPECT_EQ(c.texto(i), "40,00") << i;
    EXPECT_EQ(c.texto(34), "x");
}

TEST(CuotaModulo, LaDevengadaSumaLoMostradoEnIvaYRecalculaEnIgic) {
    for (Impuesto impuesto : {Impuesto::Iva, Impuesto::Igic}) {
        SCOPED_TRACE(nombre(impuesto));
        mnt::ModeloCampos c = modelo(impuesto);
        poner(c, {{12, "0,5"}, {13, "0,5"}, {42, "3,33"}, {43, "3,330"}});
        CalRdtoAct(c, 12, impuesto);
        CalRdtoAct(c, 13, impuesto);
        EXPECT_EQ(c.texto(49), "1,67");
        EXPECT_EQ(c.texto(50), "1,67");
        // Each module is 0,5 × 3,33 = 1,665, shown as 1,67. VAT adds the shown amounts, 1,67 +
        // 1,67; IGIC adds the unrounded ones, 1,665 + 1,665.
        EXPECT_EQ(c.texto(56), impuesto == Impuesto::Iva ? "3,34" : "3,33");
    }
}

TEST(CuotaModulo, SoloLosCamposDeUnidades) {
    mnt::ModeloCampos c = modelo(Impuesto::Iva);
    poner(c, {{11, "5"}, {41, "2,00"}, {48, "1,00"}, {18, "3"}});
    // Field 11 is no unit field. Treated as one, the same offsets would put 11 × 41 into 48 and
    // overwrite the amount per unit of field 18 with 10,00.
    CalRdtoAct(c, 11, Impuesto::Iva);
    EXPECT_EQ(c.texto(48), "1,00");
    EXPECT_EQ(c.texto(56), "");
    CalRdtoAct(c, 18, Impuesto::Iva);
    EXPECT_EQ(c.texto(55), "3,00");
    EXPECT_EQ(c.texto(56), "3,00");
}

TEST(CuotaModulo, ElDesbordamientoLlegaAlAvisoDeLaVentana) {
    pruebas::DialogosGuion guion;
    pruebas::InstalarDialogos instalado(guion);
    guion.esperarMensaje(QString::fromUtf8(kMensajeDesbordamiento));
    mnt::ModeloCampos c = modelo(Impuesto::Igic);
    poner(c, {{12, "99.999.999.999"}, {42, "99.999.999,000"}});
    // The product has 19 digits before the comma, and the error arrives before field 49 is
    // written.
    EXPECT_FALSE(EjecutarCalculo("IGIC", kRutinaCalRdtoAct, [&] { CalRdtoAct(c, 12, Impuesto::Igic); }));
    EXPECT_EQ(guion.mostrados().size(), 1u);
    EXPECT_EQ(c.texto(49), "");
}

TEST(PresentarEpigrafe, EmpresarialSimplificado) {
    pruebas::LegalIvaPrueba legal;
    mnt::ModeloCampos c = modelo(Impuesto::Iva);
    poner(c, {{1, "6721"}, {9, "1,00000"}, {49, "5,00"}, {53, "6,00"}, {56, "11,00"}, {73, "0,5"}});
    db::Recordset& rs = legal.filaIva("E", "6721");
    ASSERT_TRUE(legal.encontrado());
    // The result tells whether the heading is one with tables, not whether the row was found;
    // encontrado answers that.
    EXPECT_TRUE(PresentarEpigrafe(c, rs, "E", "S"));
    EXPECT_TRUE(c.recalculo());
    EXPECT_EQ(c.texto(2), "Restaurantes de un tenedor");
    EXPECT_EQ(c.texto(57), "4,00");
    EXPECT_EQ(c.texto(35), "Personal empleado");
    EXPECT_EQ(c.texto(37), "Mesas");
    EXPECT_EQ(c.texto(41), "");
    EXPECT_EQ(c.texto(42), "1.234,57");
    EXPECT_EQ(c.texto(43), "3,33");
    EXPECT_EQ(c.texto(44), "12,50");
    EXPECT_EQ(c.texto(48), "0,00");
    // Results worked out for the previous heading are zeroed, since they no longer match the new
    // amounts.
    for (int i = 49; i <= 56; ++i) EXPECT_EQ(c.texto(i), "0,00") << i;
    EXPECT_EQ(c.texto(8), "20,00");
    EXPECT_EQ(c.texto(9), "0,00000");
    EXPECT_EQ(c.texto(73), "0,5");  // agrarian only
}

TEST(PresentarEpigrafe, OtroRegimenSoloDescripcionYPorcentaje) {
    pruebas::LegalIvaPrueba legal;
    mnt::ModeloCampos c = modelo(Impuesto::Iva);
    poner(c, {{1, "6721"}, {8, "7,00"}, {35, "Antes"}, {42, "9,00"}, {49, "5,00"}});
    c.ponerRecalculo(false);
    // With G instead of S, fields 2 and 57 are filled while labels and amounts stay, yet the
    // answer about tables is the same.
    EXPECT_TRUE(PresentarEpigrafe(c, legal.filaIva("E", "6721"), "E", "G"));
    EXPECT_FALSE(c.recalculo());  // put back as it was
    EXPECT_EQ(c.texto(2), "Restaurantes de un tenedor");
    EXPECT_EQ(c.texto(57), "4,00");
    EXPECT_EQ(c.texto(8), "7,00");
    EXPECT_EQ(c.texto(35), "Antes");
    EXPECT_EQ(c.texto(42), "9,00");
    EXPECT_EQ(c.texto(49), "5,00");
}

TEST(PresentarEpigrafe, NulosYAgrario) {
    pruebas::LegalIvaPrueba legal;
    mnt::ModeloCampos c = modelo(Impuesto::Iva);
    poner(c, {{1, "6911"}, {2, "Otra"}, {57, "9,00"}});
    EXPECT_FALSE(PresentarEpigrafe(c, legal.filaIva("E", "6911"), "E", "S"));
    // A null text becomes empty and a null number 0,00, replacing what the window held before.
    EXPECT_EQ(c.texto(2), "");
    EXPECT_EQ(c.texto(57), "0,00");
    EXPECT_EQ(c.texto(8), "0,00");
    EXPECT_EQ(c.texto(36), "");
    EXPECT_EQ(c.texto(42), "500,00");

    mnt::ModeloCampos a = modelo(Impuesto::Iva);
    poner(a, {{1, "012"}, {42, "9,00"}});
    EXPECT_FALSE(PresentarEpigrafe(a, legal.filaIva("A", "012"), "A", "S"));
    EXPECT_EQ(a.texto(2), "Ganadería");
    EXPECT_EQ(a.texto(57), "2,00");
    EXPECT_EQ(a.texto(9), "0,12345");
    EXPECT_EQ(a.texto(73), "0,055");
    // An agrarian row fills 9 and 73 but leaves the module amounts as they were.
    EXPECT_EQ(a.texto(42), "9,00");
}

TEST(PresentarEpigrafe, MesasSoloParaLosOchoEpigrafesDeMesas) {
    // Blanks around the code are ignored, but the whole code must match: 67 and 67211 both fail.
    for (const char* e : {"676", "6732", "6731", "6723", "6722", "6721", "6715", "6714", " 6721 "})
        EXPECT_TRUE(EsEpigrafeMesas(e)) << e;
    for (const char* e : {"", "67", "6720", "6761", "67211", "6911", "6713", "6724"})
        EXPECT_FALSE(EsEpigrafeMesas(e)) << e;
    // The answer follows the window's heading.
    pruebas::LegalIvaPrueba legal;
    mnt::ModeloCampos c = modelo(Impuesto::Iva);
    c.ponerTexto(1, "6911");
    // The row is 6721 in both calls and the answer changes with field 1 alone, so the window's
    // heading must be set before the call.
    EXPECT_FALSE(PresentarEpigrafe(c, legal.filaIva("E", "6721"), "E", "S"));
    c.ponerTexto(1, "6721");
    EXPECT_TRUE(PresentarEpigrafe(c, legal.filaIva("E", "6721"), "E", "S"));
}

}  // namespace
}  // namespace tesmira::act
