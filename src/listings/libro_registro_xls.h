#pragma once
// The book workbooks in the agency's electronic book layout: one workbook per
// book with one sheet, two heading rows and one row per scratch book row, and
// the routines the other workbook exports share (CrearExcel, LimpiarNombreFichero).
#include <array>
#include <functional>
#include <memory>
#include <optional>

#include <QString>

#include "listings/marco_listado.h"
#include "platform/db/basedatos.h"
#include "platform/office/libro_xlsx.h"
#include "platform/text/moneda.h"

namespace tesmira::listados {

// The spreadsheet side of one export: the workbook writer's work folder.
struct AplicacionXlsx {
    QString carpetaTrabajo;
};

// The three objects of one export, released together when it goes out of scope.
struct ExportacionExcel {
    std::optional<AplicacionXlsx> AplicacionExcel;
    std::unique_ptr<office::LibroXlsx> LibroExcel;
    bool HojaExcel = false;  // the workbook's one sheet has been added
};

// Starts the workbook writer into `aplicacion`: false when its work folder
// cannot take a file.
bool CrearExcel(std::optional<AplicacionXlsx>& aplicacion);

// A file name of the characters a folder takes everywhere: accented letters
// made plain, "/" and anything unknown dropped, blanks single.
QString LimpiarNombreFichero(const QString& texto);

// The agency keys of the taxpayer's concepts 1 to 20 (index 0 and the unfilled
// ones empty): income keys for side "I", expense keys otherwise. No row: the
// array is left as it was.
using ClavesConceptos = std::array<QString, 21>;
void CargarConceptos(const QString& codigo, const QString& lado, ClavesConceptos& claves);

// The names of those concepts (DescripcionIngreso / DescripcionGasto), read
// the same way; errors go under `rutina`.
void CargarNombresConceptos(const QString& codigo, const QString& lado, ClavesConceptos& nombres,
                            const QString& rutina);

// The type code and epigraph of the listed activity (limits fields 0 to 2).
void CargarEpigrafeAct(const ResultadoLimites& limites, QString& tipo, QString& epigrafe);

// Writes the book's workbook from the scratch rows and opens it; book "IVA" or
// "IRPF", side from LadoListado.
void ListadoLibroRegistroIG_XLS(const ResultadoLimites& limites, const QString& libro);

// The frame of the workbooks saved under the taxpayer's name: "2024" + NIF +
// `letra` + surnames and name, in PathInternet or the temporary folder, after
// the confirmation (titled `tituloPregunta`); a workbook open in the office suite
// is refused; the old file stays until the new one is complete; then it is
// opened. `celdas` writes the sheets (none written: one empty sheet `hojaVacia`).
// False when nothing was written.
bool LibroXlsNombrado(const QString& letra, const QString& tituloPregunta, const QString& rutina,
                      const QString& hojaVacia, const std::function<void(ExportacionExcel&)>& celdas);

// The sheet of the issued invoices / income (E) and of the received invoices /
// expenses (R), on the export's workbook.
void ListadoLibroRegistroIG_XLS_CeldasE(ExportacionExcel& excel, const ResultadoLimites& limites,
                                        const QString& hoja);
void ListadoLibroRegistroIG_XLS_CeldasR(ExportacionExcel& excel, const ResultadoLimites& limites,
                                        const QString& hoja);

// The withholding of an invoice spread over one of its VAT lines in proportion
// to its base: the line's rate (a whole number) and amount.
struct RetencionLinea {
    Moneda tipo, importe;
};
RetencionLinea RepartoRetencion(Moneda retencion, Moneda base, Moneda totalBI);

}  // namespace tesmira::listados
