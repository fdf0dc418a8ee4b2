/*
 * Runs the imports of models 110, 115, 130 and 131 while another connection holds the data file,
 * then again once it is free. One set of rows feeds all four models, and each has one box expected
 * to reach 1000. The cancelled import must leave the sheet as it was, so the form is copied
 * beforehand and compared slot by slot.
 */
#include <gtest/gtest.h>

#include "prueba_fraccionados.h"

namespace tesmira::pruebas {
namespace {

class ErrorRetenciones : public Fraccionados {};

// A lock met while reading, given up: the form stays exactly as it was handed;
// once free, the same import runs.
TEST_F(ErrorRetenciones, AbandonadoNoEscribeNada) {
    fila("Actividades Directas", {{"IngresoTrimestre1", eur(1000)}, {"NetoAnterior", eur(20000)}});
    fila("Modulos Empresariales", {{"Epigrafe", "6731"}, {"NetoTrimestre1", eur(1000)},
                                   {"CuotaTrimestre1", eur(40)}, {"NetoAnterior", eur(20000)}});
    for (const char* clase : {"F", "A"})
        insertar(datos.apl(), "Movimientos",
                 {{"Codigo", "A01"}, {"TipoIG", "G"}, {"RegimenIva", "G"}, {"ClaseMov", clase},
                  {"Fecha", QDate(2024, 2, 2)}, {"BaseImponible1", eur(1000)}, {"Retencion", eur(150)},
                  {"ClaveCriterioCaja", ""}});
    const std::pair<const char*, int> casos[] = {{"110", 8}, {"115", 2}, {"130", 1}, {"131", 28}};
    for (const auto& [modelo, casilla] : casos) {
        SCOPED_TRACE(modelo);
        const auto& m = fuenteDe(modelo);
        forms::ImpresoAbierto im = formaDe(m, "1");
        // The 5 differs from both empty and the final 1000, so clearing the box early would show
        // as clearly as writing it.
        im.celda(1, casilla)->ValorNume = 5;
        const forms::ImpresoAbierto antes = im;

        QString c = "A01", p = "1", mo = modelo, tipo = "E", nif = "A01", hipoteca = "Sí";
        {
            // The lock lives only in this block; it must be gone before the second import.
            const BloqueoExterno bloqueo(datos.rutaApl());
            // A short wait makes the blocked read give up quickly; 2000 is set again before the
            // retry.
            datos.ws().setBusyTimeout(20);
            guion.esperarMensaje("bloqueado(a) en estos momentos.", Respuesta::Cancelar);
            Moneda part = Moneda::desdeEntero(100);
            forms::ArgumentosImportacion a{c, p, mo, part, im, tipo, nif};
            EXPECT_EQ(forms::ImportarMod110_115_130_131_303_420(a, hipoteca), forms::FinImportacion::Abandonada);
        }
        EXPECT_EQ(hipoteca, "Sí");
        for (int s = 0; s < forms::kSlotsHoja; ++s) {
            EXPECT_EQ(im.hoja(1).Campos[s].ValorNume, antes.hoja(1).Campos[s].ValorNume) << s;
            EXPECT_EQ(im.hoja(1).Campos[s].ValorAlfa, antes.hoja(1).Campos[s].ValorAlfa) << s;
        }
        // Giving up must also close any transaction it opened.
        EXPECT_EQ(datos.ws().transactionLevel(), 0);

        datos.ws().setBusyTimeout(2000);
        const Importado r = importarModelo(modelo);
        EXPECT_EQ(r.fin, forms::FinImportacion::Completa);
        EXPECT_DOUBLE_EQ(r.n(casilla), 1000);
    }
}

}  // namespace
}  // namespace tesmira::pruebas
