#pragma once
// The import benchmarks' setting: scratch general and year databases from the
// templates, one quarterly taxpayer "A1", the importers reading them, and an
// empty form whose first pages hold every box up to 199.
#include <QTemporaryDir>

#include "forms/impreso.h"
#include "import/marco.h"
#include "platform/db/basedatos.h"
#include "soporte.h"

namespace tesmira::bench {

struct EntornoImportacion {
    QTemporaryDir dir;
    db::Workspace ws;
    db::Database* gen = nullptr;
    db::Database* apl = nullptr;
    forms::ImpresoAbierto vacio;

    // `columnas` and `valores`: the taxpayer's row after its code.
    explicit EntornoImportacion(int hojas, const char* columnas = "Nif, Apellido1, IVAMensual",
                                const char* valores = "'12345678Z', 'GARCIA', 'No'") {
        gen = &ws.openDatabase(copiarPlantilla(QStringLiteral("GEN24.MDB"), dir.path()), QStringLiteral("gen"));
        apl = &ws.openDatabase(copiarPlantilla(QStringLiteral("QOR24.MDB"), dir.path()), QStringLiteral("apl"));
        gen->execute(QStringLiteral("INSERT INTO %1 (Codigo, %2) VALUES ('A1', %3)")
                         .arg(gen->table(QStringLiteral("Contribuyentes")), QString::fromLatin1(columnas),
                              QString::fromUtf8(valores)));
        import::ponerBasesImportacion({gen, apl, dir.path() + QStringLiteral("/QOR23.MDB")});
        vacio.reiniciar();
        for (int h = 0; h < hojas; ++h)
            for (int b = 0; b < forms::kSlotsVisitados; ++b) {
                vacio.Hojas[h].Campos[b].TipoCampo = QStringLiteral("N");
                vacio.MapaCampos[h][b] = static_cast<std::int16_t>(b);
                vacio.MapaInverso[h][b] = static_cast<std::int16_t>(b);
            }
        vacio.recortar(hojas, 1, 1);
    }
    ~EntornoImportacion() { import::ponerBasesImportacion({}); }
    EntornoImportacion(const EntornoImportacion&) = delete;
    EntornoImportacion& operator=(const EntornoImportacion&) = delete;
};

}  // namespace tesmira::bench
