#pragma once
// The Canary Islands tax returns' imports: the quarterly simplified-regime
// return 421 and the annual summary 425.
#include "forms/enlaces_impreso.h"

namespace tesmira::import {

forms::FinImportacion Importar421(forms::ArgumentosImportacion& a);
forms::FinImportacion Importar425(forms::ArgumentosImportacion& a);

}  // namespace tesmira::import
