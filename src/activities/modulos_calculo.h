#pragma once
// The arithmetic of a business-module activity (window ModulosEmpre): module
// yields, employment incentive, corrective indices, excess rule, the net yield
// after the general 5% reduction and the four quarterly nets and instalments.
// It reads and writes the texts of the window's field model; the only database
// read is the heading's row of the legal module rates.
#include <QString>

#include "maintenance/modelo_campos.h"
#include "platform/db/basedatos.h"
#include "platform/text/moneda.h"

namespace tesmira::act {

// What the window keeps between runs.
struct EstadoModulos {
    // Net yield of the modules after every index and the excess rule, rounded to
    // cents, as text ("1234,50").
    QString RdtoNetoModulos;
    // Excess threshold of the heading at the last run.
    Moneda ExcesoEpigrafe;
};

// Bakery headings: module 2 is salaried staff too.
bool EsEpigrafePanaderia(const QString& epigrafe);
// Module definitions that offer the tables and the non-salaried staff dialogs.
// The rate tables spell them in any case ("Mesas"), so case is not compared.
bool EsDefinicionMesas(const QString& definicion);
bool EsDefinicionNoAsalariado(const QString& definicion);
// Employment coefficient of a staff figure (0 without staff or with a negative one).
Moneda CoeficienteEmpleo(Moneda personal);
// A plain number with a decimal comma and no grouping: 0,75 / 1 / 1,6 / 0.
QString TextoNumero(Moneda valor);

// The staff dialogs' hours. The agreement hours count as a whole number, the
// typed value rounded ("99,6" is 100, "0,4" is 0, which computes nothing).
long long HorasConvenio(const QString& texto);
// Hours over the agreement hours as units: the quotient taken to four decimals,
// then truncated to cents (215,8 / 1799 is 0,1200 and gives 0,12). `convenio`
// must not be 0.
Moneda UnidadesDeHoras(Moneda horas, long long convenio);

// The yield of module `indice` (units field 6..12) and the previous net yield
// (fields 27..34).
void CalRdtoModulo(mnt::ModeloCampos& campos, int indice);
// The full computation; `indice` is the field whose change started it (1 for a
// full run, 36 keeps a typed employment incentive). Raises on overflow and when
// the heading is not in the rate table (see EjecutarCalculo).
void Calculo(mnt::ModeloCampos& campos, int indice, EstadoModulos& estado, db::Recordset& rsLegalModulos);

// The excess threshold of a heading (0 when the row has none); raises 3021 when
// the heading is not in the table.
Moneda ExcesoDeEpigrafe(const QString& epigrafe, db::Recordset& rsLegalModulos);

}  // namespace tesmira::act
