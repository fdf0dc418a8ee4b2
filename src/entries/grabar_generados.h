#pragma once
// Stores a batch of generated movements: every row or none, in one transaction,
// so a retry after a failure makes no duplicates.
#include <functional>
#include <vector>
#include <QString>

#include "entries/conceptos_mov.h"
#include "entries/genera_diarios.h"
#include "platform/db/basedatos.h"

namespace tesmira::entries {

// What every row of a batch shares: read from the window at "G&rabar".
struct CabeceraGenerados {
    QString codigo;
    QString tipoActividad;       // "D", "E", "A"
    qint64 numeroActividad = 0;
    QString tipoIG;              // "I" or "G"
    int numConcepto = 0;
    QString concepto;
    QString claseMov;
    QString comentario;
    QString regimenIva;
    Moneda tipoIva;
    Moneda tipoRecargo;
    QString nif;                 // counterpart, looked up among the taxpayer's
};

// Writes the rows; throws on any failure after undoing the whole batch.
// `antesDeFila` (tests) runs before each row with its number.
void GrabarGenerados(db::Database& apl, const CabeceraGenerados& c, const std::vector<FilaGenerada>& filas,
                     const ConceptosMov& conceptos, const std::function<void(std::size_t)>& antesDeFila = {});

}  // namespace tesmira::entries
