#pragma once
// The income-tax books of one activity of one taxpayer for a range of days:
// the book of sales and income (side "I") or of purchases and expenses ("G")
// with one line per movement in the column of its concept, and the income and
// expense journals with one line per VAT line of every movement booked.
#include <array>
#include <memory>
#include <vector>

#include "listings/libro_registro.h"
#include "listings/marco_listado.h"
#include "platform/db/basedatos.h"

namespace tesmira::report {
class Report;
}

namespace tesmira::listados {

// The twenty concept names of a side, numbered from 1 (0 unused).
using NombresConceptos = std::array<QString, 21>;

// The part of the book of sales and purchases a run lists.
enum class ParteLibroRenta {
    Todo,     // a chosen concept, or the workbook
    Primera,  // concepts below 14
    Segunda,  // concepts above 13
};

// The movements of the book: at least one of the first three lines not marked
// "No" for income tax, of the part given. `informe`: only the columns the rows
// of a report run read (FilasVentasCompras with `libro` false); otherwise those
// of a workbook run too.
db::Recordset ConsultaVentasCompras(db::Database& apl, const LimitesMovimientos& l, const QString& lado,
                                    ParteLibroRenta parte, bool informe = false);

// The report columns 1 to 13 show concepts 1 to 13, or 14 to 20 (concept k + 13)
// in the second listing and when a concept of 14 or more was chosen.
int DesplazamientoConceptos(const LimitesMovimientos& l, ParteLibroRenta parte);

// The rows of a run of the book from the query's current row to its end.
// Report run: one per movement that gives an amount, in the book's order
// (invoice date, then the number padded to fourteen), and `titulos` gets, for
// each column, the name of the last concept written into it. Workbook run: one
// per VAT line with a base, every row with the invoice columns and TotalBI.
struct FilasRenta {
    std::vector<FilaLibro> filas;
    std::array<QString, 14> titulos;  // 1..13
};
FilasRenta FilasVentasCompras(db::Recordset& movimientos, const QString& lado, bool libro, const QString& id,
                              const NombresConceptos& nombres);
// The same rows handed to `salida` in that order (a report run's once all its
// movements are read); returns `titulos`.
std::array<QString, 14> FilasVentasCompras(db::Recordset& movimientos, const QString& lado, bool libro,
                                           const QString& id, const NombresConceptos& nombres,
                                           const SalidaFilas& salida);

// RptLibroVentasCom as designed, and its texts set before the rows (formats,
// visible columns by the names of the concepts they show, empty headings),
// with the headings of the rows, and after them (titles, taxpayer, activity).
std::unique_ptr<report::Report> CrearRptLibroVentasCom();
void PrepararColumnasRenta(report::Report& r, const NombresConceptos& nombres, int desplazamiento);
void TitulosColumnasRenta(report::Report& r, const std::array<QString, 14>& titulos);
void TextosRptLibroVentasCom(report::Report& r, const QString& lado, const QString& nif, const QString& nombre,
                             const LimitesMovimientos& l);
QString TituloLibroRenta(const QString& lado);  // "Libro Registro de Ventas e Ingresos" / "... de Compras y Gastos"

// The journal's movements: every movement of the activity and side, income by
// booking date and invoice number padded to nine, expenses by booking date and
// registration number.
db::Recordset ConsultaDiario(db::Database& apl, const LimitesMovimientos& l, const QString& lado);
// One row per VAT line with a base; the movement's columns on its first row only.
std::vector<FilaLibro> FilasDiario(db::Recordset& movimientos, const QString& lado, const QString& id);
// The same rows handed to `salida` one by one, in the same order.
void FilasDiario(db::Recordset& movimientos, const QString& lado, const QString& id, const SalidaFilas& salida);

// RptDiarioIngresos (side "I") or RptDiarioGastos, and their run-time texts.
std::unique_ptr<report::Report> CrearRptDiario(const QString& lado);
void TextosRptDiario(report::Report& r, const QString& lado, const QString& nif, const QString& nombre,
                     const LimitesMovimientos& l);
QString TituloDiario(const QString& lado);  // "Diario de Ingresos" / "Diario de Gastos"

// The whole listings: limits, rows, report or workbook.
void ListadoVentasCompras();
void ListadoDiario();

// The main window's ids served here.
void ConectarLibrosRenta();

}  // namespace tesmira::listados
