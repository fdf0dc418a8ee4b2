#pragma once
// The importers the forms panel calls by model, and their connection to its hooks.
#include "forms/enlaces_impreso.h"

namespace tesmira::import {

// Connects the three importers to the forms panel; called once at start-up.
void ConectarImportadores();

// The importers themselves, by the panel's rows of models.
forms::FinImportacion ImportarMod110_115_130_131_303_420(forms::ArgumentosImportacion& a, QString& pagoHipoteca);
forms::FinImportacion ImportarMod001_002_003_347_390_421_425(forms::ArgumentosImportacion& a);
forms::FinImportacion ImportarMod184_008_180_190(forms::ArgumentosImportacion& a);

// The VAT return: pages 1 and 4 from the period's entries and the earlier
// returns, and for a quarterly filer the simplified-regime pages and, in the
// fourth quarter, the year's information.
forms::FinImportacion Importar303(forms::ArgumentosImportacion& a);

// The income-tax instalments, for the taxpayer or for a partner of an entity; they
// may set the mortgage flag to "No".
forms::FinImportacion Importar130(forms::ArgumentosImportacion& a, QString& pagoHipoteca);
forms::FinImportacion Importar131(forms::ArgumentosImportacion& a, QString& pagoHipoteca);
// The withholdings on work and professional payments, and on rents.
forms::FinImportacion Importar110(forms::ArgumentosImportacion& a);
forms::FinImportacion Importar115(forms::ArgumentosImportacion& a);
// The Canary IGIC return: page 1 from the quarter's entries and the compensation
// the previous quarter left; a quarter without entries writes nothing.
forms::FinImportacion Importar420(forms::ArgumentosImportacion& a);

}  // namespace tesmira::import
