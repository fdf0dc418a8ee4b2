#pragma once
// The annual VAT summary's import: the year's activities, stored quarterly or
// monthly returns, movements and representatives into pages 1 to 7 of the open 390.
#include <vector>

#include "forms/enlaces_impreso.h"
#include "import/asientos_iva.h"
#include "import/marco.h"

namespace tesmira::import {

// Working tables, one amount per box of their page.
struct Tablas390 {
    AcumuladorCasillas hoja2{116};
    AcumuladorCasillas hoja3{99};
    AcumuladorCasillas hoja4{84};
    AcumuladorCasillas hoja7{89};
};

// Output VAT and surcharge of the year's income entries into the page-2 table:
// with any entry the table is first emptied, its stored-return rows included.
void AcumularIvaDevengado390(const std::vector<AsientoIva>& asientos, AcumuladorCasillas& hoja2);
// Deductible VAT of the year's expense entries: with any entry the rows it fills
// on pages 3 and 4 are first set to zero, the others keep what they hold.
void AcumularIvaDeducible390(const std::vector<AsientoIva>& asientos, AcumuladorCasillas& hoja3,
                             AcumuladorCasillas& hoja4);

forms::FinImportacion Importar390(forms::ArgumentosImportacion& a);

}  // namespace tesmira::import
