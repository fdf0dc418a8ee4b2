#pragma once
// The period's bookkeeping entries of the general, agrarian and simplified regimes
// with their five tax lines, as the VAT and IGIC returns read them.
#include <array>
#include <cstdint>
#include <vector>

#include <QChar>
#include <QString>

#include "import/marco.h"
#include "platform/text/moneda.h"

namespace tesmira::import {

// A rate in ten-thousandths, compared exactly with the lines' rates.
constexpr Moneda tanto(std::int64_t diezmilesimas) { return Moneda::desdeDiezmilesimas(diezmilesimas); }

struct Linea {
    Moneda base, tipo, cuota, tipoRecargo, recargo;
    bool deducible = false;
};

struct Asiento {
    QChar regimen, tipoIG, clase;
    std::array<Linea, 5> lineas;
};

// Inside the caller's read transaction.
std::vector<Asiento> leerAsientos(const QString& codigo, const PeriodoImportacion& periodo);

}  // namespace tesmira::import
