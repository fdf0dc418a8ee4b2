/*
 * Splits five yearly totals into quarters: values are copied from the opener into a dialog model,
 * edited there as text and copied back on acceptance. A quarter's index is 4 * row + quarter in
 * enabling, summing and storing alike. The totals sit outside the model, in an array the caller
 * carries from opening through each field exit to the final write.
 */
#include "activities/importes_trimestrales.h"

#include "platform/text/formato.h"

namespace tesmira::act {

namespace {

constexpr std::array<int, kFilasDesglose> kTotalCliPro = {15, 16, 19, 41, 42};
constexpr int kPrimerTrimestreCliPro = 46;

}  // namespace

std::optional<int> FilaDeDesglose(int campo) {
    for (int f = 0; f < kFilasDesglose; ++f)
        if (kTotalCliPro[f] == campo) return f;
    return std::nullopt;
}

HabilitadosDesglose CamposHabilitadosDesglose(int campo) {
    HabilitadosDesglose h{};
    // Opener field 19 is row 2, so entries 8 to 11 become true; an unknown field leaves the whole
    // array false.
    if (const std::optional<int> fila = FilaDeDesglose(campo))
        for (int k = 0; k < 4; ++k) h[4 * *fila + k] = true;
    return h;
}

TotalesDesglose AbrirDesglose(mnt::ModeloCampos& dialogo, const DestinoCampos& clipro) {
    for (int i = 0; i < kCamposDesglose; ++i)
        dialogo.ponerTexto(i, texto::formatearImporte(clipro.numero(kPrimerTrimestreCliPro + i)));
    TotalesDesglose totales;
    for (int f = 0; f < kFilasDesglose; ++f) totales[f] = texto::formatearImporte(clipro.numero(kTotalCliPro[f]));
    return totales;
}

QString TotalDeFila(const mnt::ModeloCampos& dialogo, int fila) {
    Moneda suma;
    for (int k = 0; k < 4; ++k) suma += dialogo.numero(4 * fila + k);
    return texto::formatearImporte(suma);
}

void EntrarCampoDesglose(mnt::ModeloCampos& dialogo, int indice) { dialogo.formatear(indice, false); }

void SalirCampoDesglose(mnt::ModeloCampos& dialogo, int indice, const HabilitadosDesglose& habilitados,
                        TotalesDesglose& totales) {
    dialogo.formatear(indice, true);
    for (int f = 0; f < kFilasDesglose; ++f)
        if (habilitados[4 * f]) totales[f] = TotalDeFila(dialogo, f);
}

void GrabarRegistro(const mnt::ModeloCampos& dialogo, const TotalesDesglose& totales, DestinoCampos& clipro) {
    // The earlier switch value is kept and put back, so a caller that already had recalculation
    // off still finds it off.
    const bool recalculo = clipro.recalculo();
    clipro.ponerRecalculo(false);
    for (int i = 0; i < kCamposDesglose; ++i) clipro.escribir(kPrimerTrimestreCliPro + i, dialogo.texto(i));
    for (int f = 0; f < kFilasDesglose; ++f) clipro.escribir(kTotalCliPro[f], totales[f]);
    clipro.ponerRecalculo(recalculo);
    clipro.marcarCambios();
}

}  // namespace tesmira::act
