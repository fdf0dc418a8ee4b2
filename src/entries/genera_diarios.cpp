/*
 * Computes the rows of three generators and writes nothing: daily income over a date range, one
 * amount repeated in the ticked months, and the monthly depreciation of a taxpayer's goods. Daily
 * and periodic rows share the fitting of base and quotas in pasada; depreciation rows take the
 * whole amount as base and get no quotas. Amounts are read in ten-thousandths and rounded to
 * cents, so the constant divisors carry the change of scale.
 */
#include "entries/genera_diarios.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <random>

namespace tesmira::entries {

namespace {

// a·b / den in cents, halves away from zero; a and b in ten-thousandths.
Moneda centimos(__int128 numerador, __int128 denominador) {
    return Moneda::desdeCentimos(dividirRedondeando(numerador, denominador));
}

// Percentage of an amount in cents: v·t/100 with both in ten-thousandths.
Moneda porcentajeDe(Moneda v, Moneda tipo) {
    // 200,00 at 21 % is 2000000 · 210000 / 100000000 = 4200 cents, that is 42,00.
    return centimos(static_cast<__int128>(v.diezmilesimas()) * tipo.diezmilesimas(), 100000000);
}

const Moneda kCentimo = Moneda::desdeCentimos(1);

// One correction pass towards `objetivo`; answers base + quotas as they stand at
// its end. The quotas are computed whenever the base is positive, the steps only
// while the amount is.
Moneda pasada(FilaGenerada& f, Moneda objetivo, Moneda tipoIva, Moneda tipoRecargo) {
    Moneda s = f.base + f.cuotaIva + f.cuotaRecargo;
    // The sum can jump over the target. For 10,00 at 21 % the base swings between 8,26 (sum 9,99)
    // and 8,27 (sum 10,01), until turn 20 stops it at 8,27.
    for (int i = 1;; ++i) {
        if (f.base <= Moneda()) break;
        f.cuotaIva = porcentajeDe(f.base, tipoIva);
        f.cuotaRecargo = porcentajeDe(f.base, tipoRecargo);
        if (f.importe <= Moneda()) break;
        s = f.base + f.cuotaIva + f.cuotaRecargo;
        // Negative rates could make the steps run forever: both ways stop at 19.
        if (s < objetivo && i < 20) f.base += kCentimo;
        else if (s > objetivo && i < 20) f.base -= kCentimo;
        else break;
    }
    return s;
}

// Amount over the rates' divisor in cents; no divisor (rates adding up to -100 %)
// leaves a zero base.
Moneda baseDe(Moneda importe, Moneda divisor) {
    if (divisor.esCero()) return {};
    // 10,00 over 1,21 is 100000 · 100 / 12100 = 826 cents after rounding.
    return centimos(static_cast<__int128>(importe.diezmilesimas()) * 100, divisor.diezmilesimas());
}

}  // namespace

FuenteAzar AzarConSemilla(unsigned semilla) {
    auto motor = std::make_shared<std::mt19937>(semilla);
    // The engine is shared, so copies of the returned function continue one sequence instead of
    // each repeating it from the start.
    return [motor]() { return std::uniform_real_distribution<double>(0.0, 1.0)(*motor); };
}

FuenteAzar AzarDelReloj() {
    return AzarConSemilla(static_cast<unsigned>(std::chrono::steady_clock::now().time_since_epoch().count()));
}

Moneda FactorVariacion(double x) {
    // x = 0,5 gives ⌊150,5⌋ = 150, a factor of 0,0150. The two limits keep the factor in range
    // even for an x outside [0, 1).
    auto k = static_cast<std::int64_t>(std::floor(301.0 * x));
    if (k < 0) k = 0;
    if (k > 300) k = 300;
    return Moneda::desdeDiezmilesimas(k);
}

Moneda DivisorTipos(Moneda tipoIva, Moneda tipoRecargo) {
    const Moneda cien = Moneda::desdeEntero(100);
    return Moneda::desdeEntero(1) + tipoIva / cien + tipoRecargo / cien;
}

void RepartirImporte(FilaGenerada& f, Moneda divisor, Moneda tipoIva, Moneda tipoRecargo) {
    f.base = baseDe(f.importe, divisor);
    const Moneda s = pasada(f, f.importe, tipoIva, tipoRecargo);
    // In the 10,00 case of pasada the sum ends at 10,01, so the amount becomes 10,01 and the
    // second pass meets it with 8,27 + 1,74. A zero amount is never moved.
    if (s != f.importe && !f.importe.esCero()) {
        f.importe += s < f.importe ? -kCentimo : kCentimo;
        pasada(f, f.importe, tipoIva, tipoRecargo);
    }
}

std::vector<FilaGenerada> GenerarDiarios(const ParametrosDiarios& p, const FuenteAzar& azar) {
    std::vector<FilaGenerada> filas;
    if (!p.inicio.isValid() || !p.fin.isValid() || p.fin < p.inicio) return filas;
    MarcasCalendario marcas;
    marcas.CargarFiestas(p.fiestas);
    std::array<int, 8> porDia{};
    for (QDate d = p.inicio; d <= p.fin; d = d.addDays(1)) {
        if (marcas.marcado(d.day(), d.month())) continue;
        FilaGenerada f;
        f.fecha = d;
        // Qt numbers Monday 1 to Sunday 7: the shares start at index 0, while porDia uses 1..7
        // directly.
        f.porcentaje = p.porcentajes[d.dayOfWeek() - 1];
        filas.push_back(f);
        ++porDia[d.dayOfWeek()];
    }
    if (filas.empty()) return filas;

    for (std::size_t i = 0; i < filas.size(); ++i) {
        FilaGenerada& f = filas[i];
        const Moneda importe = porcentajeDe(p.total, f.porcentaje);
        // The weekday's share is split among its unmarked days: 1000,00 at 20 % over four Mondays
        // is 200,00 / 4 = 50,00. This needs the complete count in porDia, hence the second loop.
        f.importe = centimos(importe.diezmilesimas(), 100 * porDia[f.fecha.dayOfWeek()]);
        // 50,00 with factor 0,0150 varies by 0,75, added on even rows and taken off on odd ones.
        const Moneda v = centimos(static_cast<__int128>(f.importe.diezmilesimas()) *
                                      FactorVariacion(azar()).diezmilesimas(),
                                  1000000);
        f.importe += i % 2 == 0 ? v : -v;
    }

    const Moneda d = DivisorTipos(p.tipoIva, p.tipoRecargo);
    // What the total still has to give. A row below it keeps its amount; the first row to reach it
    // takes exactly the rest, which leaves zero for later rows with positive amounts.
    Moneda resto = p.total;
    for (std::size_t k = 0;; ++k) {
        enum { Queda, Tope, Resto } caso;
        FilaGenerada* f = nullptr;
        if (k < filas.size()) {
            f = &filas[k];
            if (f->importe < resto) {
                caso = Queda;
            } else {
                f->importe = resto;
                caso = Tope;
            }
        } else {
            // One turn past the last row: whatever is left is added to that row, which is then
            // fitted again.
            if (resto <= Moneda()) break;
            f = &filas.back();
            f->importe += resto;
            caso = Resto;
        }
        RepartirImporte(*f, d, p.tipoIva, p.tipoRecargo);
        // Subtracted after the fitting, because RepartirImporte may have moved the amount by a
        // cent.
        if (caso == Queda) resto -= f->importe;
        else if (caso == Tope) resto = Moneda();
        else break;
    }
    return filas;
}

std::vector<FilaGenerada> GenerarPeriodicos(const ParametrosPeriodicos& p) {
    std::vector<FilaGenerada> filas;
    if (p.dia <= 0) return filas;
    const Moneda d = DivisorTipos(p.tipoIva, p.tipoRecargo);
    // The amount is net of withholding, so base and quotas must add up to both: 1060,00 + 150,00
    // at 21 % gives base 1000,00 and quota 210,00.
    const Moneda objetivo = p.importe + p.retencion;
    for (int mes = 1; mes <= 12; ++mes) {
        if (!p.meses[mes - 1]) continue;
        const QDate primero(kAnyoGenerador, mes, 1);
        FilaGenerada f;
        f.fecha = QDate(kAnyoGenerador, mes, std::min(p.dia, primero.daysInMonth()));
        f.importe = p.importe;
        f.retencion = p.retencion;
        f.base = baseDe(objetivo, d);
        // The amount and withholding stay as typed whatever the pass reaches.
        if (f.base > Moneda()) pasada(f, objetivo, p.tipoIva, p.tipoRecargo);
        filas.push_back(f);
    }
    return filas;
}

std::optional<std::vector<FilaGenerada>> GenerarAmortizacion(db::Database& apl, const QString& codigo) {
    static const char* const kMeses[] = {"ImporteEnero",     "ImporteFebrero", "ImporteMarzo",    "ImporteAbril",
                                         "ImporteMayo",      "ImporteJunio",   "ImporteJulio",    "ImporteAgosto",
                                         "ImporteSetiembre", "ImporteOctubre", "ImporteNoviembre", "ImporteDiciembre"};
    db::Recordset bienes = apl.openRecordset(QStringLiteral("SELECT * FROM ") + apl.table(QStringLiteral("Bienes Inversion")) +
                                                 QStringLiteral(" WHERE Codigo = ? ORDER BY Contador"),
                                             {codigo.trimmed()}, db::RecordsetType::Snapshot);
    // Goods that exist but have no monthly amount give an empty list instead, so callers can tell
    // the two cases apart.
    if (bienes.eof()) return std::nullopt;
    std::vector<FilaGenerada> filas;
    for (; !bienes.eof(); bienes.moveNext()) {
        const db::Value desc = bienes.value(QStringLiteral("Descripcion"));
        const db::Value nif = bienes.value(QStringLiteral("NifProveedor"));
        for (int mes = 1; mes <= 12; ++mes) {
            const Moneda importe = bienes.value(QString::fromLatin1(kMeses[mes - 1])).toMoneda();
            if (importe.esCero()) continue;
            const QDate primero(kAnyoGenerador, mes, 1);
            FilaGenerada f;
            f.fecha = QDate(kAnyoGenerador, mes, primero.daysInMonth());
            f.importe = importe;
            f.base = importe;
            f.comentario = desc.isNull() ? QString() : desc.toString();
            f.nif = nif.isNull() ? QString() : nif.toString();
            filas.push_back(std::move(f));
        }
    }
    return filas;
}

}  // namespace tesmira::entries
