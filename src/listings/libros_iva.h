#pragma once
// The VAT record books: issued invoices (side "I") and received invoices (side
// "G") of one activity of one taxpayer for a range of days, as the report
// RptLibroRegistro or, ticked, as the workbook in the agency's book layout.
#include <functional>
#include <memory>
#include <vector>

#include "listings/libro_registro.h"
#include "listings/marco_listado.h"
#include "platform/db/basedatos.h"

namespace tesmira::report {
class Report;
}

namespace tesmira::listados {

// The movements of one activity and side within the limits (their concept,
// counterpart number or NIF when given) that pass `seleccion` (fixed SQL over
// the movement "m."; an empty side takes both), with the counterpart as the NIF look-up finds it
// (NombreCliPro, PaisCliPro, NifCliPro; Null when none), ordered by `orden`.
db::Recordset ConsultaMovimientosLibro(db::Database& apl, const LimitesMovimientos& l, const QString& lado,
                                       const QStringList& columnas, const QString& seleccion, const QString& orden);

// The movements of the book with their counterpart's Nombre and CodigoPais (as
// NombreCliPro and PaisCliPro), in the book's order.
db::Recordset ConsultaLibroIva(db::Database& apl, const LimitesMovimientos& l, const QString& lado);

// The scratch rows of the movements of a query of ConsultaLibroIva, from its
// current row to its end. `libro`: a workbook run (every row carries the invoice
// columns and TotalBI) rather than a report run.
std::vector<FilaLibro> FilasLibroIva(db::Recordset& movimientos, const QString& lado, bool libro, const QString& id);
// The same rows handed to `salida` one by one, in the same order.
void FilasLibroIva(db::Recordset& movimientos, const QString& lado, bool libro, const QString& id,
                   const SalidaFilas& salida);

// RptLibroRegistro as designed.
std::unique_ptr<report::Report> CrearRptLibroRegistro();
// Its run-time texts for a side and the taxpayer.
void TextosRptLibroRegistro(report::Report& r, const QString& lado, const QString& nif, const QString& nombre,
                            const LimitesMovimientos& l);
QString TituloLibroIva(const QString& lado);  // "Facturas Emitidas" / "Facturas Recibidas"

// The whole listing: limits, rows, report or workbook.
void ListadoLibroRegistro();

// The workbook writer of the books, (limits, "IVA" or "IRPF"): the book
// workbook export unless a test put another (nullptr puts it back).
using EscritorLibroXls = std::function<void(const ResultadoLimites&, const QString&)>;
void ponerListadoLibroRegistroIG_XLS(EscritorLibroXls escritor);
// Hands the scratch rows to that writer.
void EscribirLibroXls(const ResultadoLimites& limites, const QString& libro);

// The main window's listing ids served here.
void ConectarListados();

}  // namespace tesmira::listados
