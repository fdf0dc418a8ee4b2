#pragma once
// The annual return of operations with third parties: the declared parties and the
// leased premises from the taxpayer's customers and suppliers, on the form or,
// when they do not fit, straight into the agency's file.
#include <vector>

#include "forms/enlaces_impreso.h"
#include "forms/impreso.h"
#include "import/genera_directo.h"

namespace tesmira::import {

struct Relacion347 {
    std::vector<Declarado347> declarados;
    std::vector<Inmueble347> inmuebles;
};

// The parties and premises of the rows of ClientesProveedores, in their order.
Relacion347 Relacion347De(const std::vector<forms::FilaDatos>& filas);

forms::FinImportacion Importar347(forms::ArgumentosImportacion& a);

}  // namespace tesmira::import
