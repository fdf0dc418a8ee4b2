#pragma once
// The detail of the module computation of one business-module activity: layout
// FModEmp2 over the saved row, with the totals the window computed.
#include <memory>

#include <QString>

#include "activities/modulos_calculo.h"
#include "maintenance/modelo_campos.h"
#include "platform/db/basedatos.h"

class QWidget;

namespace tesmira::report {
class Report;
}
namespace tesmira::mnt {
class VentanaMnt;
}

namespace tesmira::act {

// The layout with its design captions and no data.
std::unique_ptr<report::Report> FModEmp2();

struct ListadoModulo {
    QString codigo;         // taxpayer code of the window
    qint64 contador = 0;    // Contador of the window's current row
    QString tituloCodigo;   // caption of the window's LbCod
    QString nombreEmpresa;  // NombreEmpresa of the settings
};

// Runs the full computation (errors through EjecutarCalculo), reads the saved
// row and fills the layout: everything but showing it.
std::unique_ptr<report::Report> PrepararListarModulo(mnt::ModeloCampos& campos, EstadoModulos& estado,
                                                     db::Recordset& rsLegalModulos, db::Database& apl,
                                                     const ListadoModulo& datos);

// ListarModulo of the module window: prepares the report for its current row
// and shows it modally.
void ListarModulo(mnt::VentanaMnt& ventana, EstadoModulos& estado, db::Recordset& rsLegalModulos);

}  // namespace tesmira::act
