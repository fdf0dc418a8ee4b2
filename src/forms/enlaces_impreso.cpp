/*
 * Holds one replaceable callback for each group of importers and one for the print dialog, so the
 * panel can call code this library does not depend on. The Conectar functions store a callback and
 * the matching Importar or Abrir function looks it up at each call.
 */
#include "forms/enlaces_impreso.h"

#include "platform/ui/dialogos.h"

namespace tesmira::forms {

namespace {
// A local static is built on first use, so connecting works even during another file's static
// initialisation.
Importador& importador1() { static Importador f; return f; }
Importador& importador2() { static Importador f; return f; }
ImportadorHipoteca& importador3() { static ImportadorHipoteca f; return f; }
AbridorImprimir& imprimir() { static AbridorImprimir f; return f; }

FinImportacion sinImportador() {
    ui::informar(QStringLiteral("No existen datos para realizar la importación"), QStringLiteral("Importación"));
    return FinImportacion::SinImportador;
}
}  // namespace

// Connecting again replaces the earlier importer, and an empty function disconnects it.
void ConectarImportadorMod001_002_003_347_390_421_425(Importador f) { importador1() = std::move(f); }
void ConectarImportadorMod184_008_180_190(Importador f) { importador2() = std::move(f); }
void ConectarImportadorMod110_115_130_131_303_420(ImportadorHipoteca f) { importador3() = std::move(f); }
void ConectarImprimir(AbridorImprimir f) { imprimir() = std::move(f); }

FinImportacion ImportarMod001_002_003_347_390_421_425(ArgumentosImportacion& a) {
    return importador1() ? importador1()(a) : sinImportador();
}
FinImportacion ImportarMod184_008_180_190(ArgumentosImportacion& a) {
    return importador2() ? importador2()(a) : sinImportador();
}
FinImportacion ImportarMod110_115_130_131_303_420(ArgumentosImportacion& a, QString& pagoHipoteca) {
    return importador3() ? importador3()(a, pagoHipoteca) : sinImportador();
}

void AbrirImprimir(const PeticionImprimir& p) {
    if (imprimir()) imprimir()(p);
}

}  // namespace tesmira::forms
