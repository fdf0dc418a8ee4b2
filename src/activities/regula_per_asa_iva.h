#pragma once
// The staff-hours dialog of the VAT modules (RegulaPerAsaIva): the units of the
// staff module from the hours of employees and of the owner's household, and
// where the dialog reads and writes them by its tag ("1": the VAT window's hours
// of the year and its first module; "2": the fourth-quarter hours and the first
// regularised unit of the regularisation window).
#include <array>
#include <optional>

#include <QString>

#include "activities/destino_campos.h"
#include "platform/text/moneda.h"

namespace tesmira::act {

// The quotient truncated, not rounded, to cents, exactly and whatever its size.
// Raises DesbordamientoMoneda beyond the range of the type; the divisor must not
// be 0.
Moneda TruncarCociente(Moneda dividendo, Moneda divisor);

// Texts of the dialog's fields by index: 0 employees aged 19 or more, 1 under 19,
// 2 disabled, 3 owner, 4 spouse, 5 minor children, 6 agreement hours.
using HorasPerAsaIva = std::array<QString, 7>;

// Units: the salaried units (19 or more + 0,6 × under 19 + 0,4 × disabled, over
// the agreement hours) and the household units (owner + spouse + children over
// the agreement hours), each truncated to cents. Each member of the household
// counts at most one person; spouse and children count half when the owner is a
// full person and the salaried units are below 1,01; a disability of the
// taxpayer above 32 counts the owner at 0,75. nullopt when the agreement hours
// read 0. The disability is the taxpayer's, as DatosContribuyenteIndices reads it.
std::optional<Moneda> RegularizacionPerAsa(const HorasPerAsaIva& horas, long long discapacidad);

// The VAT window's fields of each dialog field, and the units' target: field 12
// of the VAT window (tag "1") or field 13 of the regularisation window (tag "2").
struct GrupoPerAsaIva {
    std::array<int, 7> campos{};
    int unidades = 0;
    bool enRegularizacion = false;
};
std::optional<GrupoPerAsaIva> GrupoDePerAsaIva(const QString& tag);

// The dialog's fields as it opens: the VAT window's hours as plain numbers, the
// agreement hours 1800 when they read 0 or are blank.
HorasPerAsaIva AbrirPerAsaIva(const QString& tag, const DestinoCampos& iva);

// "&Aceptar": the units (LbIncen's caption) into the tag's target while its
// window computes, then the hours into the VAT window with its recalculation off,
// the switch on again and the VAT window marked changed. False for an unknown tag
// or tag "2" without its regularisation window.
bool AceptarPerAsaIva(const QString& tag, const QString& unidades, const HorasPerAsaIva& horas, DestinoCampos& iva,
                      DestinoCampos* regula);

}  // namespace tesmira::act
