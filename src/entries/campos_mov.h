#pragma once
// The movement record as the entry window holds it: the 76 bound fields, their
// coded lists, the reset of a new entry and the fixed "340" columns.
#include <array>
#include <bitset>
#include <QList>
#include <QString>

#include "maintenance/campos.h"
#include "maintenance/modelo_campos.h"

namespace tesmira::entries {

inline constexpr int kCamposMov = 76;
inline const QString kVentanaMov = QStringLiteral("Movimientos");

// Field indices the entry logic names.
namespace cmp {
inline constexpr int Codigo = 0, Nombre = 1, TipoActividad = 2, FechaE = 3, TipoIG = 4, Regimen = 5, Fecha = 6,
                     NumConcepto = 7, Concepto = 8, Nif = 9, NombreCli = 10, Provincia = 19, Total = 20,
                     Retencion = 21, Clase = 22, FechaFactura = 23, Serie = 24, NumeroFactura = 25,
                     DesActividad = 52, ContadorCli = 53, Metalico = 54, FechaCobro = 55, ImporteCobro = 56,
                     ClaveCobro = 57, MedioCobro = 58, CuentaCobro = 59;
}

// First field of tax line n (1..5): rate; +1 base, +2 quota, +3 surcharge rate,
// +4 surcharge quota, +5 deductible flag, +6 income-tax flag, +7 347 flag.
int BaseLinea(int n);

// The bindings in the order they are made (field 53 between 9 and 10).
const QList<mnt::DefinicionCampo>& DefinicionesMov();
// A field model bound like the entry window.
mnt::ModeloCampos ModeloMov();

// Pairs text of a list of the entry window ("SINO", "CLASEMOV" …, any case); an
// unknown name shows "Lista <name> no encontrada." and gives "".
QString AsignaListaMov(const QString& nombre);

// The columns of the agency's record-book layout the window stores with fixed
// values; nothing on screen changes them.
struct Variables340 {
    QString NifRepresentante, ClaveNif, NifPais, IdFacturaRectificativa, FechaUtilizacion, IdentificacionBien,
        TipoOperacion, ClaveDeclarado, DescripcionBien, DomicilioOperador, PoblacionOperador, CodigoPostalOperador,
        Documentacion;
    Moneda BaseACoste, ProrrataAnual, RegulaAnualCuota, RegulaDedEfectuada;
    qint64 PlazoOperacion = 0;
};
Variables340 Var340Inicializar();
// Kept for the callers the entry window has; they do nothing.
inline void AsignaVAriables340() {}
inline int AsignaLista340(int) { return 0; }

// Clears the fields for a new movement: from field 2 (a new taxpayer code) or 7
// (another movement of the same activity) to 75, keeping the NIF and field 52.
// Also clears the typed-total flag of the line arithmetic.
void IniCmp(mnt::ModeloCampos& m, bool nouCodi, bool& totalFacturaTecleado);

// Enabled state of the 76 fields; 1 and 52 are never editable.
using HabilitadosMov = std::bitset<kCamposMov>;
void IniCamposMov(HabilitadosMov& habilitados, bool estado, int primero, int ultimo);

// Day-and-month fields ("dd/mm", "d/m", "dd-mm" or "ddmm") judged in the fiscal year.
std::optional<QDate> FechaDiaMes(const QString& texto, int anio);
QString TextoDiaMes(const QDate& fecha);  // "dd/mm"
// A full date typed "dd/mm/yyyy", "dd-mm-yyyy" or with a two-digit year (00-29 → 20xx).
std::optional<QDate> FechaCompleta(const QString& texto);

}  // namespace tesmira::entries
