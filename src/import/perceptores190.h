#pragma once
// The payees of the model 190 stored for the year, one entry per NIF with the
// sums the work (002) and activity (003) certificates show. The stored rows must
// come ordered by page and box: a line's payee is the one of the NIF box read last.
#include <array>
#include <vector>

#include <QString>

#include "platform/text/moneda.h"

namespace tesmira::db { class Recordset; }

namespace tesmira::import {

struct PerceptorCertificado {
    QString Nif, Nombre;
    QString Clave;     // of the last line read for this NIF
    QString Subclave;  // "3", "4" ...

    // Work: current-year sums of the lines with keys A to F, by box.
    Moneda Casilla10, Casilla11, Casilla13, Casilla14, Casilla15, Casilla24, Casilla25;
    Moneda Casilla10ClaveL;
    // Lines of earlier years (box 12 above zero), four at most.
    struct Atraso {
        double ejercicio = 0;  // box 12
        Moneda importe10, importe11;
        double valor24 = 0, valor25 = 0;
    };
    std::array<Atraso, 4> Atrasos{};
    // The page-level boxes of the payee's line (150, 151, 152, 159, 160 for line 1).
    std::array<Moneda, 5> Adicionales{};

    // Activities: rows boxes 10, 11, 13, 14, 15; columns G, H (other subkeys),
    // H subkey 4, H subkey 3, I to K.
    std::array<std::array<Moneda, 5>, 5> Actividades{};
};

// 104 entries, filled from the first without gaps; an empty Nif ends it.
inline constexpr int kPerceptoresCertificado = 104;
using TablaPerceptores = std::vector<PerceptorCertificado>;

// Both fill `tabla` anew (emptying it first) from the rows of `liquidacion`
// (columns Hoja, IndexCampo, ValorNume, ValorAlfa), which is left open; `texto`
// receives box 26 of the pages after the payee pages (the last one read).
void CargarPerceptoresTrabajo(db::Recordset& liquidacion, TablaPerceptores& tabla, QString& texto);
void CargarPerceptoresActividades(db::Recordset& liquidacion, TablaPerceptores& tabla, QString& texto);

}  // namespace tesmira::import
