/*
 * Recomputes a module activity's yield from regularised units and carries it down to the reduced
 * net yield. AbrirRegulaModulos loads fields and unit yields, RecalcularRegula multiplies them and
 * passes the total through label 19 to Calculo, and AceptarRegulaModulos sends the outcome back.
 * The labels are working storage as well as display: later steps parse what earlier ones wrote, so
 * the order of the calls matters. The heading, threshold and module-window indices travel
 * separately in ModuloParaRegula, read once at opening.
 */
#include "activities/regula_modulos.h"

#include "activities/modulos_calculo.h"
#include "platform/text/formato.h"

namespace tesmira::act {

namespace {

// Fields of the regularisation window.
constexpr int kUnidad1 = 13;
constexpr int kUnidad2 = 14;
constexpr int kRIrregular = 20;
constexpr int kEspecial = 23;
constexpr int kPequena = 24;
constexpr int kTemporada = 25;
constexpr int kInicio = 27;
// Its fields and the module window's, in write-back order.
constexpr std::array<std::pair<int, int>, 4> kIndices = {
    {{kEspecial, 68}, {kPequena, 69}, {kTemporada, 70}, {kInicio, 71}}};
// The year's indices in the module window, in the same order as kIndices because both are walked
// with one counter.
constexpr std::array<int, 4> kIndicesAnio = {38, 41, 42, 43};

Moneda etiqueta(const EtiquetasRegula& e, int i) { return texto::valorMoneda(e.LbImp[i]); }
QString importe(Moneda v) { return texto::formatearImporte(v); }

}  // namespace

ModuloParaRegula DatosModuloRegula(const mnt::ModeloCampos& m, Moneda umbral) {
    ModuloParaRegula d;
    d.epigrafe = m.texto(0);
    d.inversion = m.texto(37);
    d.exceso = texto::valorNumero(m.texto(40));
    d.pequena = texto::valorNumero(m.texto(41));
    d.umbral = umbral;
    return d;
}

bool RegularizacionGuardada(const mnt::ModeloCampos& m) {
    for (int i = 59; i <= 65; ++i)
        if (!m.numero(i).esCero()) return true;
    return false;
}

ModuloParaRegula AbrirRegulaModulos(mnt::ModeloCampos& r, EtiquetasRegula& e, DestinoCampos& modulo,
                                    db::Recordset& rsLegal) {
    const mnt::ModeloCampos& m = modulo.campos();
    for (int k = 0; k < 7; ++k) e.LbDes[k] = m.texto(13 + k);
    // Read in both cases, as this reduction has no counterpart among the year's fields.
    r.ponerTexto(kRIrregular, importe(m.numero(66)));
    if (!RegularizacionGuardada(m)) {
        for (int k = 0; k < 7; ++k) r.ponerTexto(kUnidad1 + k, m.texto(6 + k));
        for (int k = 0; k < 4; ++k) r.ponerTexto(kIndices[k].first, m.texto(kIndicesAnio[k]));
        // Fields 73 to 87 go to 88 to 102 only when no regularisation is stored; otherwise this
        // would overwrite the regularised values kept there.
        for (int k = 0; k < 15; ++k) modulo.escribir(88 + k, m.texto(73 + k));
    } else {
        for (int k = 0; k < 7; ++k) r.ponerTexto(kUnidad1 + k, m.texto(59 + k));
        for (const auto& [propio, delModulo] : kIndices) r.ponerTexto(propio, m.texto(delModulo));
    }
    // RecalcularRegula takes its unit yields from these labels, so they must be filled before it
    // runs.
    for (int k = 0; k < 7; ++k) e.LbImp[5 + k] = importe(m.numero(20 + k));
    e.LbImp[26] = m.texto(40);
    e.LbImp[21] = m.texto(37);
    const ModuloParaRegula datos = DatosModuloRegula(m, ExcesoDeEpigrafe(m.texto(0), rsLegal));
    RecalcularRegula(r, e, datos);
    return datos;
}

void RecalcularRegula(const mnt::ModeloCampos& r, EtiquetasRegula& e, const ModuloParaRegula& modulo) {
    Moneda suma;
    // Field i pairs with the unit yield in label i - 8 and puts its product in label i - 1: field
    // 13 times label 5 gives label 12.
    for (int i = kUnidad1; i < kUnidad1 + 7; ++i) {
        const Moneda rdto =
            Moneda::desdeDouble(r.numero(i).aDouble() * etiqueta(e, i - 8).aDouble()).aCentimos();
        e.LbImp[i - 1] = importe(rdto);
        suma += rdto;
    }
    e.LbImp[19] = importe(suma);
    Calculo(r, e, modulo);
}

void Calculo(const mnt::ModeloCampos& r, EtiquetasRegula& e, const ModuloParaRegula& modulo) {
    e.LbImp[21] = modulo.inversion;
    const Moneda previo = etiqueta(e, 19);
    const Moneda u1 = r.numero(kUnidad1);
    Moneda s = u1;
    Moneda n2;
    // Only bakery headings add the second module to the staff count; for the others n2 stays 0 and
    // the simple formula below applies.
    if (EsEpigrafePanaderia(modulo.epigrafe)) {
        n2 = r.numero(kUnidad2);
        s = u1 + n2;
    }
    const Moneda coef = CoeficienteEmpleo(s);
    Moneda incentivo;
    // One coefficient found for the joint staff is shared out by units. With 2 and 1 units
    // yielding 600 and 300 each, and a coefficient of 0.30, k is 0.10 and the incentive 120 + 30 =
    // 150. The test on s also protects the division.
    if (n2 > Moneda() && s > Moneda()) {
        const Moneda k = coef / s;
        incentivo = k * u1 * etiqueta(e, 5) + k * n2 * etiqueta(e, 6);
    } else {
        incentivo = coef * etiqueta(e, 5);
    }
    e.LbImp[20] = importe(incentivo.aCentimos());

    // Subtracts the incentive as shown, already in cents. The outcome may be negative here and in
    // label 22; it is raised to zero only after the indices.
    Moneda rdto = previo - etiqueta(e, 20) - etiqueta(e, 21);
    e.LbImp[22] = importe(rdto.aCentimos());
    const double especial = texto::valorNumero(r.texto(kEspecial));
    const double pequena = texto::valorNumero(r.texto(kPequena));
    const double temporada = texto::valorNumero(r.texto(kTemporada));
    const double inicio = texto::valorNumero(r.texto(kInicio));
    // An index of 0 means not applied, never a multiplication by zero. The small-size index gives
    // way to a special one, except for heading 65941, which can take both. Each step goes to
    // cents, so changing the order may move the last cent.
    if ((modulo.epigrafe.trimmed() == QLatin1String("65941") || especial == 0) && pequena > 0)
        rdto = rdto.por(pequena).aCentimos();
    if (temporada > 0) rdto = rdto.por(temporada).aCentimos();
    if (especial > 0) rdto = rdto.por(especial).aCentimos();
    // The excess rule only where the module window's own run found an excess; an
    // index of 0 there leaves the yield as it is.
    const Moneda d = rdto - modulo.umbral;
    // Only the part above the threshold is multiplied: 50,000 against 40,000 with an index of 1.30
    // gives 13,000 + 40,000 = 53,000. The small-size index tested is the module window's, not the
    // one typed here.
    if (modulo.umbral > Moneda() && d > Moneda() && modulo.pequena == 0 && modulo.exceso > 0)
        rdto = d.por(modulo.exceso).aCentimos() + modulo.umbral;
    // The start index comes after the excess and gives way to a season index.
    if (inicio > 0 && temporada == 0) rdto = rdto.por(inicio).aCentimos();
    if (rdto.esNegativa()) rdto = Moneda();
    e.LbImp[28] = importe(rdto);
    e.LbImp[29] = importe(rdto.por(0.05).aCentimos());
    // Takes off the five per cent before it goes to cents, not the amount in label 29: 20,000
    // leaves 19,000.
    const Moneda neto = (rdto - rdto.por(0.05)).aCentimos();
    e.LbImp[30] = importe(neto);
    Moneda reducido = neto - r.numero(kRIrregular);
    if (reducido.esNegativa()) reducido = Moneda();
    e.LbImp[31] = importe(reducido);
}

void AceptarRegulaModulos(const mnt::ModeloCampos& r, const EtiquetasRegula& e, DestinoCampos& modulo,
                          const std::function<void()>& calculoModulo) {
    for (int k = 0; k < 7; ++k) modulo.escribir(59 + k, r.texto(kUnidad1 + k));
    modulo.escribir(66, r.texto(kRIrregular));
    modulo.escribir(67, e.LbImp[31]);
    for (const auto& [propio, delModulo] : kIndices) modulo.escribir(delModulo, r.texto(propio));
    // Runs after the writes so that it works on the regularised values. An empty function is
    // skipped, as calling it would throw; if the computation itself throws, the changed mark is
    // not set.
    if (calculoModulo) calculoModulo();
    modulo.marcarCambios();
}

}  // namespace tesmira::act
