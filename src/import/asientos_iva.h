#pragma once
// The VAT lines of entries of Movimientos as the VAT imports read them: regime,
// income or expense, class and the five tax lines.
#include <array>
#include <vector>

#include <QChar>
#include <QString>

#include "import/marco.h"
#include "platform/db/basedatos.h"
#include "platform/text/moneda.h"

namespace tesmira::import {

// A rate or percentage in ten-thousandths, compared exactly (21 % is 210000).
constexpr Moneda tanto(std::int64_t diezmilesimas) { return Moneda::desdeDiezmilesimas(diezmilesimas); }

struct LineaIva {
    Moneda base, tipo, cuota, tipoRecargo, recargo;
    bool deducible = false;  // IvaDeducible "Sí"
};

struct AsientoIva {
    QChar regimen, tipoIG, clase;  // upper case; null when blank
    std::array<LineaIva, 5> lineas;
};

// The entries of Movimientos matching `condicion` (its values in `p`), in table order.
std::vector<AsientoIva> LeerAsientosIva(db::Database& apl, const QString& condicion, const db::Params& p);

// The period's entries of the general, agrarian and simplified regimes of a taxpayer,
// inside the caller's read transaction.
std::vector<AsientoIva> leerAsientos(const QString& codigo, const PeriodoImportacion& periodo);

}  // namespace tesmira::import
