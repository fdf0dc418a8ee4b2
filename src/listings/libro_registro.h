#pragma once
// The scratch book table LibroRegistro of the scratch database: every book
// listing writes its rows there under the run's Id and its report or workbook
// reads that run's rows back in Contador order.
#include <array>
#include <vector>

#include <QString>
#include <QStringList>
#include <QTime>

#include "platform/db/basedatos.h"

namespace tesmira::listados {

inline constexpr const char* kLibroRegistro = "LibroRegistro";

// Positions of the table's columns, in its order.
enum ColumnaLibro : int {
    kId, kContador, kFecha, kFechaFactura, kNumero, kSerieFactura, kNumeroFactura, kNifClienteProveedor,
    kNombreClienteProveedor, kImporteFactura, kBaseImponible, kPorcentajeIva, kCuotaIva, kIvaDeducible,
    kPorcentajeEquiva, kCuotaEquivalencia, kConcepto, kComentario, kRetencion,
    kImporte1, kImporte15 = kImporte1 + 14,
    kFechaCobroCriterioCaja, kClaveCriterioCaja, kImporteCriterioCaja, kMedioCriterioCaja, kCuentaCriterioCaja,
    kCodigoPais, kNumConcepto, kTotalBI,
    kColumnasLibro
};

// The definition the table is created with (no index).
db::TableDef DefinicionLibroRegistro();

// (Re)creates the table in the scratch database: an old one is dropped first;
// one that cannot be dropped is kept with its rows. True when the table exists
// afterwards; false after an error the user did not retry (already reported).
bool CrearLibroRegistro(db::Database& temp);
bool CrearLibroRegistro();  // on DbTemp

// The key of one run: seconds since midnight with two decimals ("45296.12").
QString IdEjecucion(const QTime& hora = QTime::currentTime());

// One row; a Null value is a column the listing does not write. kContador is
// numbered by the table and ignored here.
using FilaLibro = std::array<db::Value, kColumnasLibro>;

// Writes the rows in one transaction of the scratch database's workspace,
// committed at the end; on failure everything is rolled back and the error is
// thrown on.
void EscribirLibroRegistro(db::Database& temp, const std::vector<FilaLibro>& filas);

}  // namespace tesmira::listados
