/*
 * Exercises the yearly regularisation of VAT and IGIC: AbrirRegula turns the activity's numbered
 * texts into form fields and the labels of an EstadoRegulaIva, CalculaCuotas and CalculaHoras
 * refresh labels, and GrabarRegistro writes fields and labels back into the activity. The fields
 * hold what is typed, while LbImp carries prices, indices and results from one call to the next,
 * so a test that skips the opening has to fill the labels it needs. The last test goes through a
 * window and the database; the others use in-memory models.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "activities/regula_iva.h"
#include "maintenance/ciclo_registro.h"
#include "maintenance/mnt_prueba.h"
#include "support/dialogos_guion.h"

namespace tesmira::act {
namespace {

using pruebas::EntornoMnt;
using pruebas::insertar;
using Textos = std::vector<std::pair<int, const char*>>;

// Texts are set in list order and a later one replaces an earlier one for the same field, which is
// how the tests lay a case over kActividad or over a default. Setting them this way does not raise
// marcaCambios: PrimeraRegularizacion still finds it false.
void poner(mnt::ModeloCampos& c, const Textos& textos) {
    for (const auto& [i, t] : textos) c.ponerTexto(i, QString::fromUtf8(t));
}
const char* nombre(Impuesto i) { return i == Impuesto::Iva ? "IVA" : "IGIC"; }

// The activity window as the regularisation sees it, and the regularisation's
// own fields.
struct Regularizacion {
    // Only the VAT form is built with DefinicionesRegula(); the IGIC form gets just its name. The
    // callback captures this, so a copy of it would keep reporting to the original object's
    // cambios.
    explicit Regularizacion(Impuesto i)
        : impuesto(i),
          actividad(QString::fromLatin1(nombre(i))),
          regula(i == Impuesto::Iva ? mnt::ModeloCampos(QStringLiteral("Regula"), DefinicionesRegula())
                                    : mnt::ModeloCampos(QStringLiteral("RegulaIGIC"))),
          destino(actividad, [this](int c) { cambios.push_back(c); }) {}
    void abrir() { AbrirRegula(regula, estado, destino, impuesto); }

    // Initialisation follows this declaration order. Keep actividad and cambios above destino,
    // which writes to the first and reports to the second.
    Impuesto impuesto;
    mnt::ModeloCampos actividad;
    mnt::ModeloCampos regula;
    std::vector<int> cambios;
    DestinoModelo destino;
    EstadoRegulaIva estado;
};

// A declared activity: two modules, lotteries of 100,00 each quarter, the year's
// tables and hours.
const Textos kActividad = {
    {8, "20,00"},   {10, ""},        {12, "2"},       {13, "0,5"},      {19, "100,00"}, {20, "100,00"},
    {21, "100,00"}, {22, "100,00"},  {35, "Personal"}, {36, "Mesas"},    {42, "1.000,00"}, {43, "3,33"},
    {56, "2.500,00"}, {57, "4,00"},  {68, ""},        {88, "4"},        {89, "10"},     {90, "6"},
    {91, "2"},      {93, "1800"},    {94, "900"},     {95, "0"},        {96, "1750"},   {97, "1800"},
    {98, "900"},    {99, "450"},
};

TEST(AbrirRegula, PrimeraRegularizacion) {
    for (Impuesto impuesto : {Impuesto::Iva, Impuesto::Igic}) {
        SCOPED_TRACE(nombre(impuesto));
        Regularizacion r(impuesto);
        poner(r.actividad, kActividad);
        r.abrir();
        EXPECT_TRUE(r.estado.activa);
        EXPECT_EQ(r.estado.LbDes[0], "Personal");
        EXPECT_EQ(r.estado.LbDes[1], "Mesas");
        EXPECT_EQ(r.estado.LbImp[1], "1.000,00");
        // The minimum percentage comes from the activity's field 8. It lives in a label, not in a
        // form field, so tests that want another minimum assign LbImp[21] directly.
        EXPECT_EQ(r.estado.LbImp[21], "20,00");
        // 21 % of each half year (42,00 + 42,00), or 16 % of the year.
        EXPECT_EQ(r.regula.texto(20), impuesto == Impuesto::Iva ? "84,00" : "64,00");
        EXPECT_EQ(r.regula.texto(13), "2");
        EXPECT_EQ(r.regula.texto(14), "0,5");
        EXPECT_EQ(r.regula.texto(15), "");
        // 2 × 1.000,00 + 0,5 × 3,33.
        EXPECT_EQ(r.estado.LbImp[8], "2.000,00");
        EXPECT_EQ(r.estado.LbImp[9], "1,67");
        EXPECT_EQ(r.estado.LbImp[10], "");
        EXPECT_EQ(r.estado.LbImp[15], "2.001,67");
        // The opening writes no result into the activity and does not mark it.
        for (int i = 58; i <= 72; ++i) EXPECT_EQ(r.actividad.texto(i), "") << i;
        EXPECT_FALSE(r.actividad.marcaCambios());
        if (impuesto == Impuesto::Iva) {
            // The VAT opening does write these fields, still without marking the activity. 88 and
            // 89 are copied to 100 and 101, 90 and 91 to 103 and 104, 93 to 95 to 106 to 108, and
            // 97 to 99 to 109 to 111. Field 96, with its 1750, is not copied, and 102 and 105
            // receive 365.
            const Textos cuarto = {{100, "4"},    {101, "10"},  {102, "365"}, {103, "6"},   {104, "2"},  {105, "365"},
                                   {106, "1800"}, {107, "900"}, {108, "0"},   {109, "1800"}, {110, "900"}, {111, "450"}};
            for (const auto& [i, t] : cuarto) EXPECT_EQ(r.actividad.texto(i), t) << i;
            EXPECT_EQ(r.actividad.texto(86), "");
            EXPECT_EQ(r.regula.texto(24), "0");
        } else {
            // The divisor for the hours is 1800 here even though field 96 of the activity holds
            // 1750.
            EXPECT_EQ(r.regula.texto(12), "1800");
            EXPECT_EQ(r.estado.LbImp[0], "0,00");
            EXPECT_EQ(r.actividad.texto(74), "");
        }
    }
}

// The stored input tax in field 67 fills both 21 and 23 of the form, and the fourth quarter's 112
// and 117 come back in 25 and 26. None of this needs stored units in 58 to 64.
TEST(AbrirRegula, SoportadaYCuartoTrimestreGuardados) {
    Regularizacion r(Impuesto::Iva);
    poner(r.actividad, kActividad);
    poner(r.actividad, {{67, "300,00"}, {112, "3"}, {117, "120"}});
    r.abrir();
    EXPECT_EQ(r.regula.texto(21), "300,00");
    EXPECT_EQ(r.regula.texto(23), "300,00");
    EXPECT_EQ(r.regula.texto(25), "3");
    EXPECT_EQ(r.regula.texto(26), "120");
}

// One row of input with separate expectations for each tax. The lists name only the labels worth
// checking in that row; a label left out is not asserted, whatever its value.
struct CasoCuotas {
    const char* nombre;
    Textos regula;      // fields of the regularisation
    const char* temporada;
    const char* minimo;
    Textos iva;   // labels expected in Regula
    Textos igic;  // labels expected in RegulaIGIC
};

// The sum of accrued tax and field 20 is the base: 1 % of it and the input tax in 21 are taken off
// to give label 17, and the minimum percentage of it gives 18. With 300,00 of input tax, 1.000,00
// − 300,00 − 10,00 = 690,00 beats 20 % = 200,00. The season index multiplies both sides: at 1,5
// they become 1.035,00 and 300,00. Label 19 takes the larger one.
TEST(CalculaCuotas, TablaDeAmbosImpuestos) {
    // Every case: one module of 1.000,00 per unit, one unit (accrued 1.000,00).
    const CasoCuotas casos[] = {
        {"resultado sobre el mínimo",
         {{21, "300,00"}}, "1", "20,00",
         {{15, "1.000,00"}, {16, "10,00"}, {17, "690,00"}, {18, "200,00"}, {19, "690,00"}},
         {{15, "1.000,00"}, {16, "10,00"}, {17, "690,00"}, {18, "200,00"}, {19, "690,00"}}},
        {"mínimo sobre el resultado",
         {{21, "900,00"}}, "1", "20,00",
         {{17, "90,00"}, {18, "200,00"}, {19, "200,00"}},
         {{17, "90,00"}, {18, "200,00"}, {19, "200,00"}}},
        {"devolución de otros países",
         {{21, "900,00"}, {22, "50,00"}}, "1", "20,00",
         {{17, "90,00"}, {18, "250,00"}, {19, "250,00"}},
         {{17, "90,00"}, {18, "200,00"}, {19, "200,00"}}},
        {"otros países sobre un resultado mayor",
         {{21, "300,00"}, {22, "50,00"}}, "", "20,00",
         {{18, "250,00"}, {19, "690,00"}},
         {{18, "200,00"}, {19, "640,00"}}},
        {"mínimo vacío es el 1 %",
         {{20, "100,00"}, {21, "1.100,00"}}, "", "",
         {{16, "11,00"}, {17, "-11,00"}, {18, "11,00"}, {19, "11,00"}},
         {{16, "11,00"}, {17, "-11,00"}, {18, "11,00"}, {19, "11,00"}}},
        {"índice de temporada",
         {{21, "300,00"}}, "1,5", "20,00",
         {{17, "1.035,00"}, {18, "300,00"}, {19, "1.035,00"}},
         {{17, "1.035,00"}, {18, "300,00"}, {19, "1.035,00"}}},
        {"índice de temporada 0 cuenta 1",
         {{21, "300,00"}}, "0", "20,00",
         {{17, "690,00"}},
         {{17, "690,00"}}},
        {"módulo sin unidades no cuenta",
         {{13, ""}, {14, "0,5"}}, "1", "20,00",
         {{8, ""}, {9, "1,67"}, {15, "1,67"}},
         {{8, ""}, {9, "1,67"}, {15, "1,67"}}},
    };
    // Field 22, the refund from other countries, separates the taxes. VAT adds it to the minimum:
    // 200,00 + 50,00 = 250,00. IGIC subtracts it from the result before comparing, leaving label
    // 17 as it was: 690,00 − 50,00 = 640,00, while 90,00 − 50,00 = 40,00 loses to the minimum of
    // 200,00.
    for (const CasoCuotas& caso : casos) {
        for (Impuesto impuesto : {Impuesto::Iva, Impuesto::Igic}) {
            SCOPED_TRACE(std::string(caso.nombre) + " " + nombre(impuesto));
            Regularizacion r(impuesto);
            r.estado.LbImp[1] = "1.000,00";
            r.estado.LbImp[2] = "3,33";
            r.estado.LbImp[20] = caso.temporada;
            r.estado.LbImp[21] = caso.minimo;
            // Module 3 has no units in these cases, so its amount has to be blanked. The old text
            // shows whether the calculation clears the label or merely skips it.
            r.estado.LbImp[10] = "viejo";
            // The default single unit goes in first so that a case can override it, as the one
            // with an empty field 13 does.
            poner(r.regula, {{13, "1"}});
            poner(r.regula, caso.regula);
            CalculaCuotas(r.regula, r.estado, impuesto);
            EXPECT_EQ(r.estado.LbImp[10], "");
            for (const auto& [i, t] : impuesto == Impuesto::Iva ? caso.iva : caso.igic)
                EXPECT_EQ(r.estado.LbImp[i], QString::fromUtf8(t)) << "LbImp " << i;
        }
    }
}

TEST(CalculaCuotas, UnDesbordamientoDejaLasEtiquetasAnteriores) {
    Regularizacion r(Impuesto::Iva);
    r.estado.LbImp[1] = "1.000,00";
    r.estado.LbImp[21] = "20,00";
    poner(r.regula, {{13, "1"}});
    CalculaCuotas(r.regula, r.estado, Impuesto::Iva);
    ASSERT_EQ(r.estado.LbImp[19], "990,00");
    // As a season index this would turn 990,00 into 8.910.000.000.000.000,00. The calculation has
    // to throw before it stores a label, so that the form never shows a mix of old and new
    // amounts.
    r.estado.LbImp[20] = "9.000.000.000.000";
    // Copied after the index is changed, otherwise LbImp[20] itself would differ in the comparison
    // below.
    const EstadoRegulaIva antes = r.estado;
    EXPECT_THROW(CalculaCuotas(r.regula, r.estado, Impuesto::Iva), DesbordamientoMoneda);
    EXPECT_EQ(r.estado.LbImp, antes.LbImp);
}

// Hours are divided by the agreement's hours in field 12, capped at 1800, and the units are cut to
// two decimals: 1799 / 1800 gives 0,99. Under-19s count 60 %, so 900 hours make 0,30. The owner in
// field 3 counts at most one unit, but field 4 may exceed one because it can cover several people.
TEST(CalculaHoras, UnidadesDePersonalYOtrosModulos) {
    struct Caso {
        const char* nombre;
        Textos campos;
        const char* personal;
    };
    // Field 4 is halved when the owner counts a whole unit and there are few employees: 0,50 +
    // 1,00 + 0,50 / 2 = 1,75. With 1,01 employees it counts in full, 1,01 + 1,00 + 0,50 = 2,51,
    // and so it does with no owner's hours, where 3600 gives 2,00.
    const Caso casos[] = {
        {"convenio 2000 cuenta 1800", {{0, "1800"}, {12, "2000"}}, "1,00"},
        {"convenio 0 cuenta 1", {{0, "3"}, {12, "0"}}, "3,00"},
        {"menor de 19 al 60 %", {{1, "900"}, {12, "1800"}}, "0,30"},
        {"aprendiz entero", {{2, "900"}, {12, "1800"}}, "0,50"},
        {"truncado", {{0, "1799"}, {12, "1800"}}, "0,99"},
        {"cónyuge e hijos a medias", {{0, "900"}, {3, "1800"}, {4, "900"}, {12, "1800"}}, "1,75"},
        {"con 1,01 asalariados enteros", {{0, "1818"}, {3, "1800"}, {4, "900"}, {12, "1800"}}, "2,51"},
        {"titular por encima del convenio cuenta uno", {{3, "2500"}, {12, "1800"}}, "1,00"},
        {"cónyuge e hijos son varias personas", {{4, "3600"}, {12, "1800"}}, "2,00"},
        {"titular por encima de un convenio de 2000", {{3, "1900"}, {4, "900"}, {12, "2000"}}, "1,25"},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nombre);
        Regularizacion r(Impuesto::Igic);
        poner(r.regula, caso.campos);
        CalculaHoras(r.regula, r.estado);
        EXPECT_EQ(r.estado.LbImp[0], caso.personal);
    }
    Regularizacion r(Impuesto::Igic);
    poner(r.regula, {{6, "10"}, {7, "100"}, {8, "1,5"}, {9, "365"}, {12, "1800"}});
    CalculaHoras(r.regula, r.estado);
    // 10 × 100 / 365 is 2,739…, cut to 2,73 where rounding would give 2,74. The next label is 1,5
    // × 365 / 365.
    EXPECT_EQ(r.estado.LbImp[22], "2,73");
    EXPECT_EQ(r.estado.LbImp[23], "1,50");
    EXPECT_EQ(r.estado.LbImp[24], "0,00");
    // Nothing but labels.
    for (int i = 13; i <= 22; ++i) EXPECT_EQ(r.regula.texto(i), "") << i;
}

// Whether field 4 is halved depends on the other fields, so the units must be recomputed from the
// texts and not added up as they arrive. Typing 4, 3 and 0 in turn gives 0,50, then 1,25, then
// 1,75.
TEST(CalculaHoras, ElOrdenDeTecleoNoCambiaLasUnidades) {
    const Textos horas = {{0, "900"}, {3, "1800"}, {4, "900"}};
    std::vector<QString> finales;
    for (const std::vector<int>& orden : {std::vector<int>{0, 1, 2}, std::vector<int>{2, 1, 0}, std::vector<int>{1, 2, 0}}) {
        Regularizacion r(Impuesto::Igic);
        r.regula.ponerTexto(12, "1800");
        // The window recomputes after every field typed.
        for (int k : orden) {
            r.regula.ponerTexto(horas[k].first, horas[k].second);
            CalculaHoras(r.regula, r.estado);
        }
        finales.push_back(r.estado.LbImp[0]);
    }
    EXPECT_EQ(finales[0], "1,75");
    EXPECT_EQ(finales[1], finales[0]);
    EXPECT_EQ(finales[2], finales[0]);
}

TEST(GrabarRegistro, EscribeLaRegularizacionEnLaActividad) {
    for (Impuesto impuesto : {Impuesto::Iva, Impuesto::Igic}) {
        SCOPED_TRACE(nombre(impuesto));
        Regularizacion r(impuesto);
        // Quarters of 100,00 from an accrued 2.500,00 at 4 %.
        poner(r.actividad, kActividad);
        // Leaves only the fourth quarter's 100,00 of lotteries, so the form's field 20 becomes
        // 21,00 or 16,00.
        poner(r.actividad, {{19, ""}, {20, ""}, {21, ""}});
        CalRdtoActAgr(r.actividad, impuesto);
        ASSERT_EQ(r.actividad.texto(33), "100,00");
        ASSERT_EQ(r.actividad.texto(34), "0,00");
        r.abrir();
        poner(r.regula, {{13, "2,5"}, {14, "0"}, {21, "700,00"}, {22, "10,00"}, {25, "4"}, {26, "200"}});
        // Has to come after the opening, which sets this label from field 8, and before
        // CalculaCuotas, because the save stores the labels as they stand. Only VAT writes the
        // percentage back; under IGIC field 8 keeps 20,00.
        r.estado.LbImp[21] = "15,00";
        CalculaCuotas(r.regula, r.estado, impuesto);
        // Drops earlier notifications, so the counts below concern the save alone.
        r.cambios.clear();
        GrabarRegistro(r.regula, r.estado, r.destino, impuesto);

        const bool iva = impuesto == Impuesto::Iva;
        // 2,5 × 1.000,00 = 2.500,00 accrued; the fourth quarter's lottery 21,00
        // (VAT) or 16,00; one per cent; result D + L − 700,00 − U; minimum 15 %
        // (+ 10,00 in VAT; IGIC takes the 10,00 off the result).
        const Textos esperado =
            iva ? Textos{{58, "2,5"}, {59, "0"}, {60, ""}, {65, "388,15"}, {66, "2.500,00"}, {67, "700,00"},
                         {68, "1.795,79"}, {69, "21,00"}, {70, "25,21"}, {71, "1.795,79"}, {72, "10,00"},
                         {86, "1"}, {8, "15,00"}, {112, "4"}, {113, ""}, {114, "0"}, {117, "200"}}
                : Textos{{58, "2,5"}, {59, "0"}, {60, ""}, {65, "377,40"}, {66, "2.500,00"}, {67, "700,00"},
                         {68, "1.780,84"}, {69, "16,00"}, {70, "25,16"}, {71, "1.790,84"}, {72, "10,00"},
                         {74, "1"}, {8, "20,00"}};
        for (const auto& [i, t] : esperado) EXPECT_EQ(r.actividad.texto(i), QString::fromUtf8(t)) << i;
        // The fourth quarter settles the year's result against the three paid.
        EXPECT_EQ(r.actividad.texto(34), iva ? "1.495,79" : "1.480,84");
        EXPECT_EQ(r.actividad.texto(31), "100,00");
        // The quarters go in with the recalculation off.
        for (int i = 31; i <= 34; ++i) EXPECT_EQ(std::count(r.cambios.begin(), r.cambios.end(), i), 0) << i;
        // The save must switch recalculation back on, or later edits in the activity would no
        // longer be recomputed.
        EXPECT_TRUE(r.actividad.recalculo());
        EXPECT_TRUE(r.actividad.marcaCambios());

        // A second opening shows the stored regularisation, not the declared units.
        Regularizacion otra(impuesto);
        // Only the model is assigned, in place, so otra.destino keeps pointing at its own
        // activity.
        otra.actividad = r.actividad;
        otra.abrir();
        EXPECT_EQ(otra.regula.texto(13), "2,5");
        EXPECT_EQ(otra.regula.texto(14), "0");
        EXPECT_EQ(otra.regula.texto(20), iva ? "21,00" : "16,00");
        EXPECT_EQ(otra.regula.texto(21), "700,00");
        EXPECT_EQ(otra.regula.texto(22), "10,00");
        EXPECT_EQ(otra.estado.LbImp[19], iva ? "1.795,79" : "1.780,84");
        if (iva) {
            EXPECT_EQ(otra.regula.texto(25), "4");
            EXPECT_EQ(otra.regula.texto(26), "200");
            EXPECT_EQ(otra.estado.LbImp[21], "15,00");
        }
    }
}

// Round trip through the table: the amount typed in field 22 must reach the CuotaOtrosPaises
// column and return to a new window. The inner block ends the first window, so the second can only
// get its values from the database.
TEST(GrabarRegistro, OtrosPaisesDeIgicSeGuardanYVuelven) {
    EntornoMnt entorno;
    pruebas::DialogosGuion guion;
    // Declared after guion, so the installation is undone before the script it uses is destroyed.
    // The check at the end requires that no dialogue was shown.
    pruebas::InstalarDialogos instalado(guion);
    insertar(entorno.datos.apl(), "IGIC",
             {{"Codigo", "A01"}, {"Epigrafe", "6721"}, {"TipoActividad", "E"}, {"Regimen", "S"},
              {"Unidad1", Moneda::desdeEntero(1)}, {"Precio1", Moneda::desdeEntero(1000)},
              {"PorcentajeMinimo", Moneda::desdeEntero(20)}});
    {
        mnt::VentanaMnt v(QStringLiteral("IGIC"));
        v.ponerCodigoContribuyente("A01");
        ASSERT_TRUE(v.Cargar());
        v.Form_Activate();
        ASSERT_EQ(v.texto(42), "1.000,000");
        DestinoVentana destino(v);
        mnt::ModeloCampos regula(QStringLiteral("RegulaIGIC"));
        EstadoRegulaIva estado;
        AbrirRegula(regula, estado, destino, Impuesto::Igic);
        regula.ponerTexto(21, "100,00");
        regula.ponerTexto(22, "50,00");
        CalculaCuotas(regula, estado, Impuesto::Igic);
        GrabarRegistro(regula, estado, destino, Impuesto::Igic);
        EXPECT_EQ(v.texto(72), "50,00");
        EXPECT_TRUE(v.MarcaCambios());
        ASSERT_TRUE(mnt::RegGrabar(v, v.rs()));
        v.Descargar();
    }
    EXPECT_EQ(pruebas::leer(entorno.datos.apl(), "IGIC", "CuotaOtrosPaises", "Codigo = ?", {"A01"}).toMoneda(),
              Moneda::desdeEntero(50));
    mnt::VentanaMnt v(QStringLiteral("IGIC"));
    v.ponerCodigoContribuyente("A01");
    ASSERT_TRUE(v.Cargar());
    v.Form_Activate();
    EXPECT_EQ(v.texto(72), "50,00");
    // The mark that a regularisation exists must be stored too, along with its amounts.
    EXPECT_EQ(v.texto(74), "1");
    DestinoVentana destino(v);
    mnt::ModeloCampos regula(QStringLiteral("RegulaIGIC"));
    EstadoRegulaIva estado;
    AbrirRegula(regula, estado, destino, Impuesto::Igic);
    EXPECT_EQ(regula.texto(22), "50,00");
    EXPECT_EQ(regula.texto(21), "100,00");
    // 1.000,00 − 100,00 − 10,00 = 890,00, less the 50,00 of other countries.
    EXPECT_EQ(estado.LbImp[19], "840,00");
    v.Descargar();
    EXPECT_TRUE(guion.mostrados().empty());
}

}  // namespace
}  // namespace tesmira::act
