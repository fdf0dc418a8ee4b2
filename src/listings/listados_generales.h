#pragma once
// The lists of the main window's taxpayer options: the taxpayers of a range of
// codes (RptContribuyentes), one taxpayer's customers or suppliers with their
// quarterly volumes (RptClientes, RptProveedor) and the record card of a chosen
// taxpayer.
#include <memory>

#include <QString>

namespace tesmira::report {
class Report;
}

namespace tesmira::listados {

std::unique_ptr<report::Report> CrearRptContribuyentes();
std::unique_ptr<report::Report> CrearRptClientes();
std::unique_ptr<report::Report> CrearRptProveedor();

// The filter of the customers ("C") or suppliers ("P") for "T" or "M".
QString FiltroCliPro(const QString& lado, const QString& filtroImporte);

void ListadoContribuyentes();
void ListadoCliPro();
void ImprimirFichasSeleccionadas();

// Options 21, 22, 15, 23, 24 and 25 of the main window.
void ConectarListadosGenerales();

}  // namespace tesmira::listados
