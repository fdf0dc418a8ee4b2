// "Imp&ortar" on the shipped 130, worked in the real panel: the return on screen
// changes only when an importer ran to its end.
#include <gtest/gtest.h>

#include <optional>
#include <utility>
#include <vector>

#include "forms/enlaces_impreso.h"
#include "impresos_reales.h"

namespace tesmira::pruebas {
namespace {

using namespace forms;

const QString kPregunta = QStringLiteral("Con la importación se inicializarán todos los campos. ¿Continuar?");
// Queued below only for the case with no importer connected. An importer that answers
// SinImportador or Abandonada is expected to end without this message.
const QString kSinDatos = QStringLiteral("No existen datos para realizar la importación");

// Every cell's number and text, page by page.
std::vector<std::pair<double, QString>> valores(const ImpresoAbierto& im) {
    std::vector<std::pair<double, QString>> r;
    // Pages count from 1. Page and slot order is fixed, so two snapshots compare position by
    // position with exact equality, and a change in a single cell makes them differ.
    for (int p = 1; p <= im.numHojas(); ++p)
        for (const CampoImpreso& c : im.hoja(p).Campos) r.emplace_back(c.ValorNume, c.ValorAlfa);
    return r;
}

// Connects importers as lambdas that capture a test's locals by reference, and supplies the saved
// starting return that both tests import over.
class ImportarReal : public ImpresosReales {
protected:
    void TearDown() override {
        // An empty function disconnects the importer. Left connected, it would hold references to
        // locals of a test that has ended. This runs even when an assertion cut the test short.
        ConectarImportadorMod110_115_130_131_303_420({});
        ImpresosReales::TearDown();
    }
    // [01] 40.000 and [02] 10.000 typed: [03] 30.000, [19] (box 15) 6.000.
    void teclearYGrabar(ImpresosPan& pan) {
        teclear(pan, {"40000", "10000"});
        ASSERT_DOUBLE_EQ(celda(pan, 1, 1).ValorNume, 40000);
        ASSERT_DOUBLE_EQ(celda(pan, 1, 15).ValorNume, 6000);
        // Saving brings Cambios to 0, so a later nonzero count can only come from the import. A
        // failed ASSERT here leaves this helper only, and the calling test goes on.
        pan.MGrabar->trigger();
        ASSERT_EQ(pan.Cambios, 0);
    }
};

TEST_F(ImportarReal, WithoutAnImporterOrAnAbandonedImportTheReturnStaysAsItWas) {
    // The stand-in importer: what it answers; writes box 1 of the copy it is given.
    std::optional<FinImportacion> fin;
    int llamadas = 0;
    ronda(11, "1", [&](ImpresosPan& pan) {
        teclearYGrabar(pan);
        const auto antes = valores(pan.impreso);
        struct Caso {
            const char* nombre;
            std::optional<FinImportacion> fin;  // nullopt: no importer connected
        };
        // One case with nothing connected, then two where the importer runs and writes but does
        // not report Completa.
        const Caso casos[] = {
            {"sin importador", std::nullopt},
            {"modelo sin bloque", FinImportacion::SinImportador},
            {"abandonada", FinImportacion::Abandonada},
        };
        for (const Caso& c : casos) {
            SCOPED_TRACE(c.nombre);
            // The lambda reads this outer variable when it is called. It is dereferenced only in
            // cases that hold a value, since the others connect no importer.
            fin = c.fin;
            if (c.fin)
                ConectarImportadorMod110_115_130_131_303_420([&](ArgumentosImportacion& a, QString&) {
                    ++llamadas;
                    EXPECT_DOUBLE_EQ(a.impreso.numero(1, 1), 0) << "the importer gets a cleared return";
                    // A mark that must not reach the panel: if the working copy were adopted, box
                    // 1 would show 777 instead of 40000.
                    a.impreso.celda(1, 1)->ValorNume = 777;
                    return *fin;
                });
            else
                ConectarImportadorMod110_115_130_131_303_420({});
            // Answers are queued before the trigger, because the dialogs open while it runs. The
            // pending count of 0 afterwards proves that each expected message appeared.
            guion.esperarMensaje(kPregunta, Respuesta::Si);
            if (!c.fin) guion.esperarMensaje(kSinDatos);
            pan.MImportar->trigger();
            EXPECT_EQ(guion.pendientes(), 0);
            EXPECT_DOUBLE_EQ(celda(pan, 1, 1).ValorNume, 40000);
            EXPECT_DOUBLE_EQ(celda(pan, 1, 15).ValorNume, 6000);
            EXPECT_TRUE(valores(pan.impreso) == antes) << "every cell as before";
            EXPECT_EQ(pan.Cambios, 0) << "not marked changed";
        }
        // The close question stores what is on screen: the typed return.
        guion.esperarMensaje("¿Grabar los cambios realizados?", Respuesta::Si);
        pan.MSalir->trigger();
    });
    // Two of the three cases connect an importer, and each runs once. Without this count, an
    // importer that was never called would also leave the return unchanged.
    EXPECT_EQ(llamadas, 2);
    ronda(11, "1", [&](ImpresosPan& pan) {
        EXPECT_DOUBLE_EQ(celda(pan, 1, 1).ValorNume, 40000);
        EXPECT_DOUBLE_EQ(celda(pan, 1, 15).ValorNume, 6000);
        cerrarSinGrabar(pan);
    });
}

TEST_F(ImportarReal, AnImportThatRanToItsEndReplacesTheReturnAndIsRecalculated) {
    ronda(11, "1", [&](ImpresosPan& pan) {
        teclearYGrabar(pan);
        ConectarImportadorMod110_115_130_131_303_420([&](ArgumentosImportacion& a, QString&) {
            // A working copy: the panel's return is untouched while the importer writes.
            EXPECT_NE(&a.impreso, &pan.impreso);
            EXPECT_DOUBLE_EQ(pan.impreso.numero(1, 1), 40000);
            EXPECT_DOUBLE_EQ(a.impreso.numero(1, 2), 0);
            a.impreso.celda(1, 1)->ValorNume = 50000;
            return FinImportacion::Completa;
        });
        guion.esperarMensaje(kPregunta, Respuesta::Si);
        pan.MImportar->trigger();
        EXPECT_EQ(guion.pendientes(), 0);
        // [02] was cleared; [03] = 50.000, 20 % of it in [04] and [19].
        EXPECT_DOUBLE_EQ(celda(pan, 1, 1).ValorNume, 50000);
        EXPECT_DOUBLE_EQ(celda(pan, 1, 2).ValorNume, 0);
        EXPECT_DOUBLE_EQ(celda(pan, 1, 3).ValorNume, 50000);
        // 50000 − 0 = 50000, and 20 % of that is 10000. Had the typed 10000 survived in [02], this
        // would be 8000.
        EXPECT_DOUBLE_EQ(celda(pan, 1, 15).ValorNume, 10000);
        // The count stays 0 although the cells changed, so it cannot tell whether an import took
        // place. The second opening shows that the imported values were stored.
        EXPECT_EQ(pan.Cambios, 0);
        grabarYSalir(pan);
    });
    ronda(11, "1", [&](ImpresosPan& pan) {
        EXPECT_DOUBLE_EQ(celda(pan, 1, 1).ValorNume, 50000);
        EXPECT_DOUBLE_EQ(celda(pan, 1, 15).ValorNume, 10000);
        cerrarSinGrabar(pan);
    });
}

}  // namespace
}  // namespace tesmira::pruebas
