#pragma once
// The windows of the activities, regimes and master data: connected once, before
// the main window opens, beside the taxpayer window's.
//
//     ConectarVentanasContribuyente();
//     ConectarVentanasActividades();
namespace tesmira::act {

// The look-up pickers into the maintenance window registry, the business
// modules window with its dialogs, and the heading rate tables editor behind
// "Mantenimiento de Epígrafes".
void ConectarVentanasActividades();
// The business modules window (tab 1), its "Datos previos" dialog, the unit
// dialogs and the regularisation, by name.
void ConectarVentanasModulos();
// The VAT and IGIC windows (tabs 4 and 9), their regularisations and the VAT
// unit dialogs, by name.
void ConectarVentanasIva();

}  // namespace tesmira::act
