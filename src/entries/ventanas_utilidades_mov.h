#pragma once
// Connects the movement utilities (manager, invoice renumbering, VAT-rate
// conversion, the periodic and depreciation entry generators) to the main
// window's menus and option panel.
namespace tesmira::entries {

void ConectarVentanasUtilidadesMov();

}  // namespace tesmira::entries
