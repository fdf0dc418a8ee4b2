// Notices of returns still to file: the due quarter of each month, the lines for
// quarterly and annual models with and without filed quarters, and the list left
// alone outside the due months.
#include <gtest/gtest.h>

#include <QListWidget>

#include "maintenance/avisos.h"
#include "mnt_prueba.h"
#include "shell/hogar_temporal.h"
#include "support/dialogos_guion.h"

namespace tesmira::pruebas {
namespace {

QStringList textos(const QListWidget& l) {
    QStringList t;
    for (int i = 0; i < l.count(); ++i) t << l.item(i)->text();
    return t;
}

class Avisos : public ::testing::Test {
protected:
    void SetUp() override {
        db::Database& gen = entorno.datos.gen();
        // Inserted as 303, 111, 390, while the lines are expected as 111, 303, 390: the order of
        // insertion does not show.
        for (const char* m : {"303", "111", "390"}) insertar(gen, "Avisos", {{"Codigo", "A01"}, {"Modelo", m}});
        // 303: the first quarter filed (a zero result is kept as 99999), the others not.
        insertar(gen, "Historico",
                 {{"Codigo", "A01"}, {"Modelo", "303"}, {"Trimestre1", Moneda::desdeEntero(99999)},
                  {"Trimestre2", Moneda()}, {"Trimestre3", Moneda()}, {"Trimestre4", Moneda()}});
        // Zeros in the four quarters mean that nothing is filed for 390, an annual model that is
        // expected in the January list alone.
        insertar(gen, "Historico",
                 {{"Codigo", "A01"}, {"Modelo", "390"}, {"Trimestre1", Moneda()}, {"Trimestre2", Moneda()},
                  {"Trimestre3", Moneda()}, {"Trimestre4", Moneda()}});
        // Another taxpayer's filed 111 says nothing about A01's.
        insertar(gen, "Historico", {{"Codigo", "B02"}, {"Modelo", "111"}, {"Trimestre1", Moneda::desdeEntero(5)}});
    }
    // The clock is shared by the whole program, so it is reset for the tests that follow.
    void TearDown() override { mnt::ponerRelojAvisos({}); }

    void enMes(int mes) {
        // The lambda keeps its own copy of mes, since it is called after enMes has returned.
        mnt::ponerRelojAvisos([mes] { return QDate(2024, mes, 15); });
    }

    HogarTemporal hogar;
    DialogosGuion guion;
    // Declared after guion, so it is destroyed before the script it refers to.
    InstalarDialogos instalado{guion};
    EntornoMnt entorno;
};

TEST(AvisosTrimestre, DueQuarterOfEachMonth) {
    // Index 0 only fills the place before January; a 0 elsewhere means that no quarter is due.
    // January gives 4, the last quarter of the year before.
    const int esperado[13] = {0, 4, 0, 0, 1, 0, 0, 2, 0, 0, 3, 0, 0};
    for (int mes = 1; mes <= 12; ++mes) EXPECT_EQ(mnt::TrimestreVencido(mes), esperado[mes]) << mes;
}

TEST_F(Avisos, LinesOfEachDueMonthInTheOrderOfTheRows) {
    struct Caso {
        int mes;
        QStringList lineas;
    };
    // Open quarters are listed from the due one backwards: October gives 3 and 2 for model 303 and
    // leaves out 1, which is filed. A01 has no Historico row for 111, so a single line covers all
    // its quarters.
    const Caso casos[] = {
        {4, {"  Modelo 111, faltan todos los trimestres"}},
        {7, {"  Modelo 111, faltan todos los trimestres", "  Modelo 303, falta el trimestre 2"}},
        {10,
         {"  Modelo 111, faltan todos los trimestres", "  Modelo 303, falta el trimestre 3",
          "  Modelo 303, falta el trimestre 2"}},
        {1,
         {"  Modelo 111, faltan todos los trimestres", "  Modelo 303, falta el trimestre 4",
          "  Modelo 303, falta el trimestre 3", "  Modelo 303, falta el trimestre 2",
          "  Modelo 390, falta el resumen anual"}},
    };
    for (const Caso& c : casos) {
        enMes(c.mes);
        QListWidget lista;
        mnt::AvisosMostrar("A01", &lista);
        EXPECT_EQ(textos(lista), c.lineas) << "mes " << c.mes;
        EXPECT_FALSE(lista.isHidden()) << c.mes;
        EXPECT_EQ(lista.currentRow(), 0) << c.mes;
    }
}

TEST_F(Avisos, JulyWithTheFirstQuarterFiledAsksForTheSecondOnly) {
    db::Database& gen = entorno.datos.gen();
    insertar(gen, "Avisos", {{"Codigo", "C03"}, {"Modelo", "303"}});
    // Only two quarters are stored, as July looks no further than the second.
    insertar(gen, "Historico", {{"Codigo", "C03"}, {"Modelo", "303"}, {"Trimestre1", Moneda::desdeEntero(120)},
                                {"Trimestre2", Moneda()}});
    EXPECT_EQ(mnt::LineasAvisos(gen, "C03", 7), QStringList{"  Modelo 303, falta el trimestre 2"});
    // Both quarters open: the second, then the first.
    gen.execute("UPDATE " + gen.table("Historico") + " SET Trimestre1 = 0 WHERE Codigo = ?", {"C03"});
    // Both quarters are open, yet each gets its own line, because a Historico row exists here,
    // unlike for A01's 111.
    EXPECT_EQ(mnt::LineasAvisos(gen, "C03", 7),
              (QStringList{"  Modelo 303, falta el trimestre 2", "  Modelo 303, falta el trimestre 1"}));
}

TEST_F(Avisos, OutsideTheDueMonthsTheListIsHiddenAndKept) {
    // The eight months for which TrimestreVencido gives 0.
    for (int mes : {2, 3, 5, 6, 8, 9, 11, 12}) {
        enMes(mes);
        QListWidget lista;
        lista.addItem("anterior");
        // A widget that was never shown counts as hidden, so without this call the check on
        // isHidden() would prove nothing.
        lista.show();
        mnt::AvisosMostrar("A01", &lista);
        EXPECT_TRUE(lista.isHidden()) << mes;
        EXPECT_EQ(textos(lista), QStringList{"anterior"}) << mes;
    }
}

TEST_F(Avisos, NothingMissingLeavesTheListHiddenAndEmpty) {
    enMes(4);
    QListWidget lista;
    lista.addItem("anterior");
    lista.show();
    mnt::AvisosMostrar("B02", &lista);  // no Avisos rows
    EXPECT_TRUE(lista.isHidden());
    // In a due month the old line is removed as well; outside those months it stays.
    EXPECT_EQ(lista.count(), 0);
}

}  // namespace
}  // namespace tesmira::pruebas
