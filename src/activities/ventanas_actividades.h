#pragma once
// The windows of the activities, regimes and master data: connected once, before
// the main window opens, beside the taxpayer window's.
//
//     ConectarVentanasContribuyente();
//     ConectarVentanasActividades();
namespace tesmira::act {

// The look-up pickers into the maintenance window registry, and the heading
// rate tables editor behind "Mantenimiento de Epígrafes".
void ConectarVentanasActividades();

}  // namespace tesmira::act
