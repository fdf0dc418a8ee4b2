#pragma once
// The certificates of withholdings the taxpayer hands out, one per page: 001 (rents
// of premises, from the lessors with withholding), 002 (work) and 003 (economic
// activities), both from the model 190 stored for the year. 003 with more payees
// than the form holds also prints every certificate straight away.
#include "forms/enlaces_impreso.h"

namespace tesmira::import {

forms::FinImportacion ImportarCertificados(forms::ArgumentosImportacion& a);

}  // namespace tesmira::import
