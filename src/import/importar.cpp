#include "import/importar.h"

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
    (void)pagoHipoteca;  // only the instalment returns change it
    a.impreso.ActividadCeutaMelilla = 0;
    if (a.modelo == QLatin1String("303")) return Importar303(a);
    return sinBloque();
}

FinImportacion ImportarMod001_002_003_347_390_421_425(ArgumentosImportacion& a) {
    if (a.modelo == QLatin1String("347")) return Importar347(a);
    if (a.modelo == QLatin1String("390")) return Importar390(a);
    if (a.modelo == QLatin1String("421")) return Importar421(a);
    if (a.modelo == QLatin1String("425")) return Importar425(a);
    return sinBloque();
}

FinImportacion ImportarMod184_008_180_190(ArgumentosImportacion& a) {
    (void)a;
    return sinBloque();
}

void ConectarImportadores() {
    forms::ConectarImportadorMod110_115_130_131_303_420(&ImportarMod110_115_130_131_303_420);
    forms::ConectarImportadorMod001_002_003_347_390_421_425(&ImportarMod001_002_003_347_390_421_425);
    forms::ConectarImportadorMod184_008_180_190(&ImportarMod184_008_180_190);
}

}  // namespace tesmira::import
