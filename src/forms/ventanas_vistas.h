#pragma once
// Connects the overview "VistaGeneral" and the preview "VistaPrevia" to the
// maintenance window registry, and the data-capture sheets to the main window's
// id "TomaDeDatos". Once, before the main window opens.
namespace tesmira::forms {

void ConectarVistasYTomaDeDatos();

}  // namespace tesmira::forms
