#pragma once
// The depreciation of an investment good (window BInversion): the years and end
// date of the depreciation, this year's amount spread over the twelve monthly
// fields by the periodicity, the value still to depreciate and the class's
// maximum and minimum. Plain over the field model, so the year roll-over runs it
// on a good's values without a window.
#include <QList>
#include <QString>

#include "maintenance/modelo_campos.h"

namespace tesmira::act {

inline constexpr int kEjercicioBienes = 2024;

// One row of the class table: the class text (without the blank that pads
// one-digit classes in the list) and its maximum years, as text.
struct ClaseBien {
    QString descripcion;
    QString anosMaximos;
};

// The 19 rows the window's class table is filled from, the last one empty.
QList<ClaseBien> TablaClasesBien();

// Recomputes the good shown in `campos`. A call made while another one runs on
// the same model returns at once (false), so the fields it writes never start it
// again. Unreadable amounts count 0; a first-use date that is not a date stops
// it after the years. Raises DesbordamientoMoneda for amounts out of range (run
// it through EjecutarCalculo); the guard is released in any case.
bool TotalesB(mnt::ModeloCampos& campos, const QList<ClaseBien>& clases, int ejercicio = kEjercicioBienes);

// The VAT split of the purchase value (field 6, VAT included) at the rate of
// field 38: the base, rounded to cents, into 37 and the VAT into 39. An empty
// field counts 0.
void CalculaIva(mnt::ModeloCampos& campos);

}  // namespace tesmira::act
