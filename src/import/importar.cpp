/*
 * Sends each import request to the importer of its model and gives the forms panel the functions
 * it calls. The two routers here compare a.modelo with fixed codes and hand back the chosen
 * importer's result unchanged. A code that matches none ends in sinBloque, which tells the user
 * and returns SinImportador, so the form gets no figures. ConectarImportadores has to run before
 * the panel can reach the three routers through its hooks.
 */
#include "import/importar.h"

#include "import/certificados.h"
#include "import/importar347.h"
#include "import/importar390.h"
#include "import/importar_igic.h"
#include "import/marco.h"

namespace tesmira::import {

using forms::ArgumentosImportacion;
using forms::FinImportacion;

namespace {
FinImportacion sinBloque() {
    AvisarSinDatos();
    return FinImportacion::SinImportador;
}
}  // namespace

FinImportacion ImportarMod110_115_130_131_303_420(ArgumentosImportacion& a, QString& pagoHipoteca) {
    // Cleared on the caller's own form before any importer copies it, so a flag from an earlier
    // import does not linger. Importar130 and Importar131 set it to 1 again on their copies.
    a.impreso.ActividadCeutaMelilla = 0;
    if (a.modelo == QLatin1String("303")) return Importar303(a);
    if (a.modelo == QLatin1String("130")) return Importar130(a, pagoHipoteca);
    if (a.modelo == QLatin1String("131")) return Importar131(a, pagoHipoteca);
    if (a.modelo == QLatin1String("110")) return Importar110(a);
    if (a.modelo == QLatin1String("115")) return Importar115(a);
    if (a.modelo == QLatin1String("420")) return Importar420(a);
    return sinBloque();
}

FinImportacion ImportarMod001_002_003_347_390_421_425(ArgumentosImportacion& a) {
    if (a.modelo == QLatin1String("001") || a.modelo == QLatin1String("002") || a.modelo == QLatin1String("003"))
        return ImportarCertificados(a);
    if (a.modelo == QLatin1String("347")) return Importar347(a);
    if (a.modelo == QLatin1String("390")) return Importar390(a);
    if (a.modelo == QLatin1String("421")) return Importar421(a);
    if (a.modelo == QLatin1String("425")) return Importar425(a);
    return sinBloque();
}

void ConectarImportadores() {
    forms::ConectarImportadorMod110_115_130_131_303_420(&ImportarMod110_115_130_131_303_420);
    forms::ConectarImportadorMod001_002_003_347_390_421_425(&ImportarMod001_002_003_347_390_421_425);
    forms::ConectarImportadorMod184_008_180_190(&ImportarMod184_008_180_190);
}

}  // namespace tesmira::import
