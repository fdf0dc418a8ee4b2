/*
 * Weighs the tax on the regularised units against a minimum quota and hands the larger of the two
 * to the activity. AbrirRegula gathers units, prices and percentages from the activity's fields,
 * CalculaCuotas turns them into labels, and GrabarRegistro stores those labels as they stand
 * without computing them again. The last CalculaCuotas must therefore match the fields at the
 * moment of accepting. Amounts live in the labels as formatted text and are parsed back at each
 * use.
 */
#include "activities/regula_iva.h"

#include <algorithm>

#include "activities/ejecutar_calculo.h"
#include "activities/regula_per_asa_iva.h"
#include "maintenance/diccionario.h"
#include "platform/text/formato.h"

namespace tesmira::act {

namespace {

// Fields of the regularisation windows.
constexpr int kHorasMas19 = 0;
constexpr int kHorasMenos19 = 1;
constexpr int kAprendiz = 2;
constexpr int kTitular = 3;
constexpr int kConyuge = 4;
// First of three pairs in fields 6 to 11, a quantity followed by its days, which CalculaHoras
// walks in steps of two.
constexpr int kCantidad1 = 6;
constexpr int kHorasConvenio = 12;
// Fields 13 to 19 hold one unit per module: module k has its unit in field 12 + k, its price in
// label k and its quota in label k + 7.
constexpr int kUnidad1 = 13;
constexpr int kLoterias = 20;
constexpr int kSoportada = 21;
constexpr int kOtrosPaises = 22;
constexpr int kCuota4T = 23;
constexpr int kCompensacion4T = 24;
constexpr int kPerAsa = 25;
constexpr int kDiasTemporada = 26;

// Fields of the activity windows.
constexpr int kActPorcentajeMinimo = 8;
constexpr int kActIndiceTemporada = 10;
constexpr int kActUnidad1 = 12;
constexpr int kActLoteria1 = 19;
constexpr int kActCuota1 = 31;
constexpr int kActDefinicion1 = 35;
constexpr int kActPrecio1 = 42;
constexpr int kActUnidadRegularizada1 = 58;
constexpr int kActCuotaMinima = 65;
constexpr int kActCuotaDevengada = 66;
constexpr int kActCuotaSoportada = 67;
constexpr int kActCuotaDerivada = 68;
constexpr int kActLoterias = 69;
constexpr int kActPor1 = 70;
constexpr int kActResultado = 71;
constexpr int kActOtrosPaises = 72;
constexpr int kActHayRegularizacionIva = 86;
constexpr int kActHayRegularizacionIgic = 74;
constexpr int kActMaxPAsalariados4T = 112;
constexpr int kActCuotasSoportadas4T = 113;
constexpr int kActCompensaciones4T = 114;
constexpr int kActDiasTemporada4T = 117;
// The VAT window's fourth-quarter tables and hours start from the year's:
// (fourth-quarter field, field of the year; -1 = the whole year, "365" days).
constexpr std::pair<int, int> kCopias4T[] = {{100, 88}, {101, 89}, {102, -1}, {103, 90},  {104, 91},  {105, -1},
                                            {106, 93}, {107, 94}, {108, 95}, {109, 97}, {110, 98}, {111, 99}};

constexpr int kModulos = 7;

QString importe(Moneda v) { return texto::formatearImporte(v); }
Moneda etiqueta(const EstadoRegulaIva& e, int i) { return texto::valorMoneda(e.LbImp[i]); }
// Blank and zero differ here: a blank unit is skipped and a blank stored value does not replace
// what the window has, while a typed 0 counts as a value.
bool vacio(const QString& t) { return t.trimmed().isEmpty(); }
Moneda unoSiCero(Moneda v) { return v.esCero() ? Moneda::desdeEntero(1) : v; }
// Takes whole per cents: 16 becomes 1600 ten-thousandths, a factor of 0.16.
Moneda porcentaje(int centesimas) { return Moneda::desdeDiezmilesimas(centesimas * 100); }

// The activity's quarterly quotas from its fields as they now stand; the results
// go in with its recalculation off, those computed before a failure included.
void recalcularTrimestres(DestinoCampos& actividad, Impuesto impuesto) {
    // The calculation works on a copy, so of all it may change only the four quarterly quotas,
    // fields 31 to 34, reach the activity.
    mnt::ModeloCampos copia = actividad.campos();
    auto devolver = [&] {
        const bool recalculo = actividad.recalculo();
        // Recalculation stays off during the four writes and then returns to its earlier setting,
        // which need not have been on.
        actividad.ponerRecalculo(false);
        for (int i = kActCuota1; i < kActCuota1 + 4; ++i) actividad.escribir(i, copia.texto(i));
        actividad.ponerRecalculo(recalculo);
    };
    EjecutarCalculo(copia.ventana(), QString::fromLatin1(kRutinaCalRdtoActAgr), [&] {
        try {
            CalRdtoActAgr(copia, impuesto);
        } catch (...) {
            devolver();
            // Rethrown so that EjecutarCalculo still meets the failure after the partial quotas
            // are in.
            throw;
        }
        devolver();
    });
}

}  // namespace

QList<mnt::DefinicionCampo> DefinicionesRegula() {
    QList<mnt::DefinicionCampo> d = mnt::DefineCamposMnt(QStringLiteral("Regula"));
    d.append(mnt::DefineCampo(0, kDiasTemporada, QString(), QStringLiteral("A03  "), QString()));
    return d;
}

void AbrirRegula(mnt::ModeloCampos& r, EstadoRegulaIva& e, DestinoCampos& actividad, Impuesto impuesto) {
    const bool igic = impuesto == Impuesto::Igic;
    const mnt::ModeloCampos& a = actividad.campos();
    for (int k = 0; k < kModulos; ++k) {
        e.LbDes[k] = a.texto(kActDefinicion1 + k);
        e.LbImp[1 + k] = a.texto(kActPrecio1 + k);
    }
    e.LbImp[20] = a.texto(kActIndiceTemporada);
    e.LbImp[21] = a.texto(kActPorcentajeMinimo);
    if (igic) {
        // The hours must be in place before CalculaHoras divides by them; a zero there would make
        // the divisor 1.
        r.ponerTexto(kHorasConvenio, QStringLiteral("1800"));
        EjecutarCalculo(QString(), QString::fromLatin1(kRutinaCalculaHoras), [&] { CalculaHoras(r, e); });
    }
    e.activa = false;

    if (a.numero(kActCuotaDerivada).esCero()) {
        // First regularisation: the year's units and the quota of its lotteries.
        auto loteria = [&](int q) { return a.numero(kActLoteria1 + q); };
        // IGIC applies 16 % to the four quarters together and goes to cents once. VAT applies 21 %
        // to each half-year and goes to cents twice, so its sum can differ by a cent from a single
        // pass over the year.
        const Moneda cuotaLoterias =
            igic ? ((loteria(0) + loteria(1) + loteria(2) + loteria(3)) * porcentaje(16)).aCentimos()
                 : ((loteria(0) + loteria(1)) * porcentaje(21)).aCentimos() +
                       ((loteria(2) + loteria(3)) * porcentaje(21)).aCentimos();
        r.ponerTexto(kLoterias, importe(cuotaLoterias));
        for (int k = 0; k < kModulos; ++k) r.ponerTexto(kUnidad1 + k, a.texto(kActUnidad1 + k));
        if (!igic)
            for (const auto& [cuarto, anual] : kCopias4T)
                actividad.escribir(cuarto, anual < 0 ? QStringLiteral("365") : a.texto(anual));
    } else {
        for (int k = 0; k < kModulos; ++k) r.ponerTexto(kUnidad1 + k, a.texto(kActUnidadRegularizada1 + k));
        r.ponerTexto(kLoterias, a.texto(kActLoterias));
        r.ponerTexto(kSoportada, a.texto(kActCuotaSoportada));
        r.ponerTexto(kOtrosPaises, a.texto(kActOtrosPaises));
    }
    // Matters on a first regularisation, where the branch above leaves this field alone: a
    // supported quota already in the activity is still brought in.
    if (!vacio(a.texto(kActCuotaSoportada))) r.ponerTexto(kSoportada, a.texto(kActCuotaSoportada));
    if (!igic) {
        if (!vacio(a.texto(kActMaxPAsalariados4T))) r.ponerTexto(kPerAsa, a.texto(kActMaxPAsalariados4T));
        if (!vacio(a.texto(kActDiasTemporada4T))) r.ponerTexto(kDiasTemporada, a.texto(kActDiasTemporada4T));
        r.ponerTexto(kCompensacion4T, QStringLiteral("0"));
        // Copies field 21, so it has to come after the lines that fill it.
        r.ponerTexto(kCuota4T, r.texto(kSoportada));
    }
    e.activa = true;
    // One explicit run once every field is in, since the quotas are not computed while the opening
    // fills them.
    EjecutarCalculo(r.ventana(), QString::fromLatin1(kRutinaCalculaCuotas), [&] { CalculaCuotas(r, e, impuesto); });
}

void CalculaCuotas(const mnt::ModeloCampos& r, EstadoRegulaIva& estado, Impuesto impuesto) {
    EstadoRegulaIva e = estado;
    // The season index is a multiplier, so an index of 0 is read as 1 and leaves the amounts
    // unchanged.
    const Moneda s = unoSiCero(etiqueta(e, 20));
    // The same replacement on a percentage means one per cent: with 0 stored, the minimum is 1 %
    // of the base and not nothing.
    const Moneda t = unoSiCero(etiqueta(e, 21));
    Moneda devengada;
    for (int k = 1; k <= kModulos; ++k) {
        // Cleared before the blank test, so that a unit the user has emptied does not keep its
        // former quota on show.
        e.LbImp[k + 7].clear();
        const int campo = kUnidad1 + k - 1;
        if (vacio(r.texto(campo))) continue;
        // Each module goes to cents before it is added, which keeps the accrued quota equal to the
        // sum of the module labels.
        const Moneda cuota =
            Moneda::desdeDouble(r.numero(campo).aDouble() * etiqueta(e, k).aDouble()).aCentimos();
        e.LbImp[k + 7] = importe(cuota);
        devengada += cuota;
    }
    e.LbImp[15] = importe(devengada);
    const Moneda loterias = r.numero(kLoterias);
    const Moneda soportada = r.numero(kSoportada);
    const Moneda otrosPaises = r.numero(kOtrosPaises);
    const Moneda base = devengada + loterias;
    const Moneda unoPorCiento = (base * porcentaje(1)).aCentimos();
    // With a base of 2,000.00, a supported quota of 500.00 and an index of 1, the one per cent is
    // 20.00 and the result 1,480.00. The result may be negative; the comparison with the minimum
    // settles that later.
    const Moneda resultado = ((base - soportada - unoPorCiento) * s).aCentimos();
    Moneda minima = (base * (t / Moneda::desdeEntero(100)) * s).aCentimos();
    // VAT adds the refund of other countries to the minimum; IGIC takes it off the
    // result before the comparison.
    Moneda derivada;
    // Take a result of 480.00, a minimum of 600.00 and 100.00 from other countries: VAT compares
    // 480.00 with 700.00 and gives 700.00, IGIC compares 380.00 with 600.00 and gives 600.00. The
    // refund enters after the season index, so the index does not scale it. Label 17 shows the
    // result before IGIC's subtraction.
    if (impuesto == Impuesto::Iva) {
        minima += otrosPaises;
        derivada = std::max(resultado, minima);
    } else {
        derivada = std::max(resultado - otrosPaises, minima);
    }
    e.LbImp[16] = importe(unoPorCiento);
    e.LbImp[17] = importe(resultado);
    e.LbImp[18] = importe(minima);
    e.LbImp[19] = importe(derivada);
    estado = e;
}

void CalculaHoras(const mnt::ModeloCampos& r, EstadoRegulaIva& estado) {
    EstadoRegulaIva e = estado;
    const Moneda maximo = Moneda::desdeEntero(1800);
    // The divisor is capped at 1800 and a zero becomes 1, which avoids a division by zero: 2000
    // gives 1800, 1700 stays as it is.
    const Moneda h = std::min(unoSiCero(r.numero(kHorasConvenio)), maximo);
    // The salaried units first: the household's halving depends on them.
    const Moneda empleados = TruncarCociente(r.numero(kHorasMas19), h) +
                             TruncarCociente(r.numero(kHorasMenos19).por(0.6), h) +
                             TruncarCociente(r.numero(kAprendiz), h);
    // The owner is one person at most; the spouse-and-children field holds the
    // hours of several.
    const Moneda horasTitular = r.numero(kTitular);
    const Moneda titular = TruncarCociente(std::min(horasTitular, h), h);
    Moneda familia = TruncarCociente(r.numero(kConyuge), h);
    // Halving needs an owner with the full hours and staff below 1.01 units. With 1800 as divisor,
    // 1800 hours each for owner and family and 1.00 staff units, the family counts 0.50 and the
    // total is 2.50; at 1.01 staff units the family keeps its whole 1.00. The test uses the
    // owner's hours as typed, before the cap.
    if (horasTitular >= h && empleados < Moneda::desdeCentimos(101))
        familia = (familia / Moneda::desdeEntero(2)).aCentimos();
    e.LbImp[0] = importe(empleados + titular + familia);
    for (int fila = 0; fila < 3; ++fila) {
        // A quantity of 2 held for 73 days gives 146 / 365 = 0.40 units.
        const Moneda cantidad = r.numero(kCantidad1 + 2 * fila);
        const Moneda dias = r.numero(kCantidad1 + 2 * fila + 1);
        e.LbImp[22 + fila] = importe(TruncarCociente(cantidad * dias, Moneda::desdeEntero(365)));
    }
    estado = e;
}

void GrabarRegistro(const mnt::ModeloCampos& r, const EstadoRegulaIva& e, DestinoCampos& a, Impuesto impuesto) {
    const bool igic = impuesto == Impuesto::Igic;
    // IGIC leaves the activity's own minimum percentage untouched, as it does the fourth-quarter
    // fields below.
    if (!igic) a.escribir(kActPorcentajeMinimo, e.LbImp[21]);
    for (int k = 0; k < kModulos; ++k) a.escribir(kActUnidadRegularizada1 + k, r.texto(kUnidad1 + k));
    a.escribir(kActCuotaMinima, e.LbImp[18]);
    a.escribir(kActCuotaDevengada, e.LbImp[15]);
    a.escribir(kActCuotaSoportada, r.texto(kSoportada));
    if (!igic) {
        a.escribir(kActCuotasSoportadas4T, r.texto(kCuota4T));
        a.escribir(kActCompensaciones4T, r.texto(kCompensacion4T));
        a.escribir(kActMaxPAsalariados4T, r.texto(kPerAsa));
        // A window without its days field leaves the stored days as they are.
        if (r.tieneCampo(kDiasTemporada)) a.escribir(kActDiasTemporada4T, r.texto(kDiasTemporada));
    }
    a.escribir(kActCuotaDerivada, e.LbImp[19]);
    a.escribir(kActLoterias, r.texto(kLoterias));
    a.escribir(kActPor1, e.LbImp[16]);
    a.escribir(kActResultado, e.LbImp[17]);
    a.escribir(kActOtrosPaises, r.texto(kOtrosPaises));
    a.escribir(igic ? kActHayRegularizacionIgic : kActHayRegularizacionIva, QStringLiteral("1"));
    // Has to follow the writes above, because the quarterly calculation starts from a copy of the
    // activity's fields taken at this point.
    recalcularTrimestres(a, impuesto);
    a.marcarCambios();
}

}  // namespace tesmira::act
