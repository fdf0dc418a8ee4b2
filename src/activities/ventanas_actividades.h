#pragma once
// The windows of the activities, regimes and master data: connected once, before
// the main window opens, beside the taxpayer window's.
//
//     ConectarVentanasContribuyente();
//     ConectarVentanasActividades();
namespace tesmira::act {

// The look-up pickers into the maintenance window registry, the business
// modules window with its dialogs, the direct-estimation, agrarian and
// investment goods windows, the VAT and IGIC windows with theirs, and the
// heading rate tables editor behind
// "Mantenimiento de Epígrafes".
void ConectarVentanasActividades();
// The business modules window (tab 1), its "Datos previos" dialog, the unit
// dialogs and the regularisation, by name.
void ConectarVentanasModulos();
// The VAT and IGIC windows (tabs 4 and 9), their regularisations and the VAT
// unit dialogs, by name.
void ConectarVentanasIva();
// The direct-estimation (tab 3), agrarian modules (tab 2) and investment goods
// (tab 7) windows, by name.
void ConectarVentanasEstimacion();

}  // namespace tesmira::act
