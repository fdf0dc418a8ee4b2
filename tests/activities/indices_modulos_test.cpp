/*
 * Checks how the indices of a business activity are derived. calcularIndices reads the heading and
 * unit fields of the module window, eight earlier answers and two facts about the taxpayer, then
 * writes fields 38, 41, 42 and 43 and puts the number of persons into the answers. GuardarValores
 * first turns the dialog's replies into those eight texts and then runs the same calculation. The
 * option texts depend on the heading, and an option's position is the number stored as the answer,
 * so texts and rules must change together. The taxpayer's facts come from its open window or else
 * from its row.
 */
#include <gtest/gtest.h>

#include <vector>

#include "activities/indices_modulos.h"
#include "maintenance/ventana_mnt.h"
#include "modulos_prueba.h"

namespace tesmira::act {
namespace {

using pruebas::poner;

// One row of the rule table. Fields missing from esperado are not compared, so each case pins the
// indices it names and leaves the rest open.
struct CasoIndices {
    const char* nombre;
    const char* epigrafe;
    std::vector<std::pair<int, const char*>> campos;  // fields of the module window
    std::array<const char*, 8> datos;                 // DatosPrevios before
    bool sociedadCivil;
    long long discapacidad;
    std::vector<std::pair<int, const char*>> esperado;
    const char* personas = nullptr;  // DatosPrevios(1) after
};

// Year, persons, Ceuta, one premises, vehicles, load, inhabitants, rafts.
constexpr std::array<const char*, 8> kBase = {"0", "0", "No", "Sí", "1", "No", "3", "0"};

// Starts from a copy of kBase and overwrites the listed positions; the index is not checked, so it
// must lie between 0 and 7.
std::array<const char*, 8> con(std::initializer_list<std::pair<int, const char*>> cambios) {
    std::array<const char*, 8> d = kBase;
    for (const auto& [i, t] : cambios) d[i] = t;
    return d;
}

TEST(IndicesModulos, ReglasDeLosIndices) {
    // Field 43 follows the starting year: 2024 gives 0,8 and 2023 gives 0,9, each 0,2 lower from a
    // disability of 33, while 32 changes nothing. Field 42 follows the days in field 39: 60 gives
    // 1,5, 90 gives 1,35, 180 gives 1,25 and 200 gives 0; when it applies, 43 goes to 0. For 6911,
    // field 41 is 0,9 with one person, 0,7 to 0,8 by town size with none, and 0 with three
    // persons, a civil partnership, a heavy load or more vehicles. Field 38 applies to certain
    // headings.
    const CasoIndices casos[] = {
        {"inicio 2024 con discapacidad", "6911", {{6, "1"}}, con({{0, "2024"}}), false, 45, {{43, "0,6"}}},
        {"inicio 2024 sin discapacidad", "6911", {{6, "1"}}, con({{0, "2024"}}), false, 32, {{43, "0,8"}}},
        {"inicio 2023", "6911", {{6, "1"}}, con({{0, "2023"}}), false, 0, {{43, "0,9"}}},
        {"inicio 2023 con discapacidad", "6911", {{6, "1"}}, con({{0, "2023"}}), false, 33, {{43, "0,7"}}},
        {"inicio 2022", "6911", {{6, "1"}}, con({{0, "2022"}}), false, 0, {{43, "0"}}},
        {"90 días de temporada", "6911", {{6, "1"}, {39, "90"}}, con({{0, "2024"}}), false, 0,
         {{42, "1,35"}, {43, "0"}}},
        {"60 días", "6911", {{6, "1"}, {39, "60"}}, con({}), false, 0, {{42, "1,5"}}},
        {"180 días", "6911", {{6, "1"}, {39, "180"}}, con({{0, "2024"}}), false, 0, {{42, "1,25"}, {43, "0"}}},
        {"200 días", "6911", {{6, "1"}, {39, "200"}}, con({{0, "2024"}}), false, 0, {{42, "0"}, {43, "0,8"}}},
        {"pequeña dimensión", "6911", {{6, "1"}}, con({}), false, 0, {{41, "0,9"}, {38, "0"}}, "1"},
        {"tres personas", "6911", {{6, "3"}}, con({}), false, 0, {{41, "0"}}, "3"},
        {"dos o más vehículos", "6911", {{6, "1"}}, con({{4, "4"}}), false, 0, {{41, "0"}, {38, "0"}}},
        {"sociedad civil", "6911", {{6, "1"}}, con({}), true, 0, {{41, "0"}}},
        {"carga de más de 1000 kg", "6911", {{6, "1"}}, con({{5, "Sí"}}), false, 0, {{41, "0"}}},
        {"sin personal, hasta 2.000", "6911", {{6, "0"}}, con({{6, "1"}}), false, 0, {{41, "0,7"}}},
        {"sin personal, 2.001 a 5.000", "6911", {{6, ""}}, con({{6, "2"}}), false, 0, {{41, "0,75"}, {6, "0"}}},
        {"sin personal, más de 5.000", "6911", {{6, "0"}}, con({{6, "3"}}), false, 0, {{41, "0,8"}}},
        {"65941 sin personal, hasta 2.000", "65941", {{6, "0"}}, con({{6, "5"}}), false, 0,
         {{41, "0,7"}, {38, "0,8"}}},
        {"65941 Madrid o Barcelona", "65941", {{6, "0"}}, con({{6, "1"}}), false, 0, {{41, "0,8"}, {38, "1"}}},
        {"taxi de más de 100.000", "7212", {{6, "0"}}, con({{6, "1"}}), false, 0, {{38, "1"}, {41, "0"}}},
        {"taxi hasta 2.000", "7212", {{6, "0"}}, con({{6, "5"}}), false, 0, {{38, "0,75"}}},
        {"722 un tractocamión", "722", {{6, "1"}}, con({{4, "3"}}), false, 0, {{38, "0,75"}}},
        {"722 dos o más vehículos", "722", {{6, "1"}}, con({{4, "4"}}), false, 0, {{38, "0"}}},
        {"7211 un vehículo", "7211", {{6, "1"}}, con({{4, "1"}}), false, 0, {{38, "0,8"}}},
        {"bateas: dos y ningún barco", "---", {{6, "0"}}, con({{6, "0"}, {7, "5"}}), false, 0, {{38, "0,9"}}},
        {"bateas: otros", "---", {{6, "0"}}, con({{6, "0"}, {7, "7"}}), false, 0, {{38, "0"}}},
        {"panadería sin módulo 2", "6442", {{6, "2"}, {7, ""}}, con({}), false, 0, {{7, "0"}, {41, "0,9"}}, "2"},
        {"panadería 2 + 1", "6442", {{6, "2"}, {7, "1"}}, con({}), false, 0, {{41, "0"}}, "3"},
        {"panadería con decimales", "6441", {{6, "0,5"}, {7, "1,25"}}, con({}), false, 0, {{41, "0,9"}}, "1,75"},
    };
    for (const CasoIndices& caso : casos) {
        SCOPED_TRACE(caso.nombre);
        mnt::ModeloCampos c(QStringLiteral("ModulosEmpre"));
        c.ponerTexto(0, QString::fromUtf8(caso.epigrafe));
        for (const auto& [i, t] : caso.campos) c.ponerTexto(i, QString::fromUtf8(t));
        std::array<QString, 8> dp;
        // A fresh copy for each case, because calcularIndices writes the persons into element 1.
        // The bakery headings add fields 6 and 7 there: 0,5 + 1,25 = 1,75.
        for (int k = 0; k < 8; ++k) dp[k] = QString::fromUtf8(caso.datos[k]);
        calcularIndices(c, dp, caso.sociedadCivil, caso.discapacidad);
        for (const auto& [i, t] : caso.esperado) EXPECT_EQ(c.texto(i), QString::fromUtf8(t)) << "campo " << i;
        if (caso.personas) { EXPECT_EQ(dp[1], QString::fromUtf8(caso.personas)); }
    }
}

TEST(IndicesModulos, DevuelveLosCamposQueCambianEnElOrdenEscrito) {
    mnt::ModeloCampos c(QStringLiteral("ModulosEmpre"));
    poner(c, {{0, "722"}, {6, "1"}, {38, "0"}, {39, "90"}, {41, "0"}, {42, "0"}, {43, "0"}});
    std::array<QString, 8> dp = {"2024", "0", "No", "Sí", "1", "No", "3", "0"};
    // Field 43 is listed twice because it is written twice: first 0,8 for the start in 2024, then
    // 0 again, since 90 days in field 39 bring the season index in 42.
    EXPECT_EQ(calcularIndices(c, dp, false, 0), (QList<int>{43, 41, 42, 43, 38}));
    EXPECT_EQ(c.texto(38), "0,8");
    EXPECT_EQ(c.texto(41), "0,9");
    EXPECT_EQ(c.texto(42), "1,35");
    EXPECT_EQ(c.texto(43), "0");
    // Nothing changed: nothing to run.
    EXPECT_EQ(calcularIndices(c, dp, false, 0), (QList<int>{43, 43}));
}

TEST(IndicesModulos, GuardarValoresLeeLasRespuestas) {
    mnt::ModeloCampos c(QStringLiteral("ModulosEmpre"));
    poner(c, {{0, "722"}, {6, "0"}});
    std::array<QString, 8> dp = {"0", "0", "No", "Sí", "0", "No", "0", "6"};
    RespuestasIndices r;
    r.anoInicio = "2023";
    r.personas = "0";
    r.ceutaMelilla = true;
    r.local = false;
    r.capacidadCarga = true;
    r.vehiculos = 2;
    r.habitantes = 3;
    // No raft option selected: the element keeps its value.
    GuardarValores(r, c, dp, false, 0);
    EXPECT_EQ(dp, (std::array<QString, 8>{"2023", "0", "Sí", "No", "2", "Sí", "3", "6"}));
    EXPECT_EQ(c.texto(43), "0,9");
    // Two vehicles give heading 722 an index of 0,9, against 0,8 for one. The heavy load is enough
    // by itself to put field 41 at 0.
    EXPECT_EQ(c.texto(38), "0,9");
    EXPECT_EQ(c.texto(41), "0");
}

TEST(IndicesModulos, LiteralesDeHabitantesPorEpigrafe) {
    const OpcionesIndices otro = AsignarOpLiterales("6911 ");
    EXPECT_EQ(otro.habitantes[1], "Hasta 2.000 habitantes");
    EXPECT_EQ(otro.habitantes[3], "Más de 5.000 habitantes");
    EXPECT_FALSE(otro.habitantesVisibles[4]);
    EXPECT_FALSE(otro.habitantesVisibles[5]);
    EXPECT_EQ(otro.habitantes[4], "");
    EXPECT_FALSE(otro.bateas);
    // For 65941 and the taxi heading the options run from the largest places down, so answer 1
    // means Madrid or Barcelona here but up to 2.000 inhabitants for 6911.
    const OpcionesIndices kiosco = AsignarOpLiterales("65941");
    EXPECT_EQ(kiosco.habitantes[1], "Madrid o Barcelona");
    EXPECT_EQ(kiosco.habitantes[5], "Hasta 2.000 habitantes");
    EXPECT_TRUE(kiosco.habitantesVisibles[5]);
    const OpcionesIndices taxi = AsignarOpLiterales("7212");
    EXPECT_EQ(taxi.habitantes[2], "De 50.001 hasta 100.000 habitantes");
    EXPECT_EQ(taxi.habitantes[4], "De 2.001 hasta 10.000 habitantes");
    EXPECT_TRUE(AsignarOpLiterales("---").bateas);
    EXPECT_EQ(AsignarOpLiterales("---").habitantes[0], "Ninguno");
}

TEST(IndicesModulos, DatosDelContribuyenteDeSuVentanaODeSuFila) {
    pruebas::EntornoMnt entorno;
    pruebas::insertar(entorno.datos.gen(), "Contribuyentes",
                      {{"Codigo", "A01"}, {"SociedadCivil", "Sí"}, {"Discapacidad", 45}});
    pruebas::insertar(entorno.datos.gen(), "Contribuyentes", {{"Codigo", "B02"}, {"SociedadCivil", "No"}});
    DatosContribuyente a = DatosContribuyenteIndices("A01");
    EXPECT_TRUE(a.sociedadCivil);
    EXPECT_EQ(a.discapacidad, 45);
    // B02 has no value for Discapacidad and reads as 0; C03 below has no row and reads as no civil
    // partnership.
    DatosContribuyente b = DatosContribuyenteIndices("B02");
    EXPECT_FALSE(b.sociedadCivil);
    EXPECT_EQ(b.discapacidad, 0);
    EXPECT_FALSE(DatosContribuyenteIndices("C03").sociedadCivil);
    // With the taxpayer window open its fields count, typed changes included.
    mnt::VentanaMnt entrada("EntradaDatos");
    // The window differs from row A01 in both values, No against Sí and 33 against 45, so the
    // result shows which source was read.
    entrada.ponerTexto(27, "No");
    entrada.ponerTexto(38, "33");
    DatosContribuyente e = DatosContribuyenteIndices("A01");
    EXPECT_FALSE(e.sociedadCivil);
    EXPECT_EQ(e.discapacidad, 33);
}

}  // namespace
}  // namespace tesmira::act
