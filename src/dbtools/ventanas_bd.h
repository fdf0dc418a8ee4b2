#pragma once
// Connects the database utilities' windows to their ids of the main window's
// registry.
namespace tesmira::dbtools {

void ConectarVentanasUtilidadesBD();

}  // namespace tesmira::dbtools
