#pragma once
// The taxpayer's record card ("ficha"): one report per kind of data, filled from
// the rows of that kind and printed or previewed; and the three routines that
// give every listing of the program its common look, preview window and export
// formats (FormatearInforme, AjustarVentanaInforme, AgregarFormatosExportacion).
#include <memory>
#include <vector>

#include <QString>
#include <QVariantMap>

class QPrinter;
class QWidget;

namespace tesmira::report {
class Report;
}

namespace tesmira::mnt {

// The rows of a section's table for one taxpayer, column → value as the databases
// hold them (coded columns with their stored codes). Section 0 is the taxpayer's
// Contribuyentes row; the display texts ("v" + column) are added here.
using FilasFicha = std::vector<QVariantMap>;

// Sections with a report: 0 to 8, 10 and 11. Any other number prints nothing.
bool SeccionConInforme(int seccion);

// Steps 1 to 5 of ListarSubFicha: the section's report with its rows, the texts
// of its page header and footer and the common look. nullptr for a section
// without a report. `titulo` is the caller's title text (code + " - " + name from
// the record-card dialog, the code label of a tab window).
std::unique_ptr<report::Report> PrepararSubFicha(int seccion, const QString& codigo, const QString& titulo,
                                                 const FilasFicha& filas, const QString& nombreEmpresa);

// Fills one section and previews it (modally) or prints it, with or without the
// printer dialog, on `impresora` (the default printer when null). A failing step
// goes to the error reporter with retry; when the retry is declined nothing more
// is printed.
void ListarSubFicha(int seccion, const QString& codigo, const QString& titulo, bool dialogoImpresora,
                    bool vistaPrevia, const FilasFicha& filas, const QString& nombreEmpresa,
                    QPrinter* impresora = nullptr, QWidget* padre = nullptr);

// The theme's colours on the report's named sections and controls; names the
// report lacks are skipped.
void FormatearInforme(report::Report& informe);
// Size and place of the report's preview window (twips).
void AjustarVentanaInforme(report::Report& informe, int offsetArriba, int offsetIzquierda, bool ancho);
// The page footer every listing shares: the print date and the firm's name
// (LbEmpresa, for the caller to fill).
void PonerPieComun(report::Report& informe);
// The program's two export formats: "RptXls" (workbook) and "RptDoc" (text).
void AgregarFormatosExportacion(report::Report& informe);

}  // namespace tesmira::mnt
