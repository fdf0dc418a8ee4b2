#pragma once
// The importers connected as the program connects them at start-up, reading the
// test's databases; disconnected again when it goes.
#include "forms/enlaces_impreso.h"
#include "import/importar.h"
#include "import/marco.h"
#include "support/datos_prueba.h"

namespace tesmira::pruebas {

class ImportadoresConectados {
public:
    explicit ImportadoresConectados(DatosPrueba& datos) {
        import::ConectarImportadores();
        import::ponerBasesImportacion({&datos.gen(), &datos.apl(), datos.carpeta() + QStringLiteral("QOR23.MDB")});
    }
    ~ImportadoresConectados() {
        import::ponerBasesImportacion({});
        forms::ConectarImportadorMod110_115_130_131_303_420({});
        forms::ConectarImportadorMod001_002_003_347_390_421_425({});
        forms::ConectarImportadorMod184_008_180_190({});
    }
    ImportadoresConectados(const ImportadoresConectados&) = delete;
    ImportadoresConectados& operator=(const ImportadoresConectados&) = delete;
};

}  // namespace tesmira::pruebas
