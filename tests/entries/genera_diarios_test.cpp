/*
 * Checks the row generators and the arithmetic under them against amounts worked out by hand. The
 * daily cases with exact figures feed a fixed random draw; others use a seeded source, which
 * repeats from run to run, and check totals, tolerances or relations between fields. Daily
 * parameters go in as one aggregate whose order matters: start, end, total, VAT rate, surcharge
 * rate, marked days and the seven weekday percentages, Monday first. No window or database takes
 * part.
 */
#include "entries/genera_diarios.h"

#include <gtest/gtest.h>

using namespace tesmira;
using namespace tesmira::entries;

namespace {

// The parse result is dereferenced unchecked, so the literal must be a valid amount, with a point
// for the decimals.
Moneda m(const char* t) { return *Moneda::desdeTexto(QString::fromLatin1(t)); }
// Day first, then month, the reverse of QDate's order. The year is 2024 by the dates expected
// below, a leap year.
QDate dia(int d, int mes) { return {kAnyoGenerador, mes, d}; }
FuenteAzar fijo(double x) {
    return [x]() { return x; };
}
// The same share for each weekday: with 14.2857, seven of them make 99.9999, just short of the
// whole.
Porcentajes cadaDia(const char* p) {
    Porcentajes r;
    r.fill(m(p));
    return r;
}

Moneda suma(const std::vector<FilaGenerada>& filas) {
    Moneda s;
    for (const auto& f : filas) s += f.importe;
    return s;
}

}  // namespace

TEST(FactorVariacion, DaCentesimasDeUnoPorCientoHastaTres) {
    // The cases fit floor(x × 301) ten-thousandths: 0.5 gives 150.5, cut to 150, so 0.0150;
    // 0.9999999 gives 300.99, cut to 300, so 0.03. The values over 301 sit in the middle of a
    // step, away from its edges.
    struct Caso {
        double x;
        const char* f;
    } casos[] = {{0.0, "0"}, {0.5, "0.015"}, {1.5 / 301, "0.0001"}, {0.9999999, "0.03"}, {300.5 / 301, "0.03"}};
    for (const auto& c : casos) EXPECT_EQ(FactorVariacion(c.x), m(c.f)) << c.x;
    FuenteAzar azar = AzarConSemilla(7);
    bool vistoCero = false, vistoTope = false;
    for (int i = 0; i < 20000; ++i) {
        const std::int64_t k = FactorVariacion(azar()).diezmilesimas();
        ASSERT_GE(k, 0);
        ASSERT_LE(k, 300);
        // Both ends must turn up: 20,000 draws over 301 values give about 66 of each, so a range
        // one step short would show.
        vistoCero |= k == 0;
        vistoTope |= k == 300;
    }
    EXPECT_TRUE(vistoCero && vistoTope);
}

TEST(RepartirImporte, SeparaBaseYCuotasQueSumanElImporte) {
    struct Caso {
        // The field final is the amount after the split, which may differ from importe. For 10 at
        // 21 and 5.2 the divisor is 1.262 and the base 7.92; its quotas 1.66 and 0.41 make 9.99.
        // One cent more on the base gives 7.93 + 1.67 + 0.41 = 10.01, and the steps end there.
        const char *importe, *iva, *rec, *base, *cuota, *cuotaRec, *final;
    } casos[] = {
        {"121", "21", "0", "100", "21", "0", "121"},
        {"100", "0", "0", "100", "0", "0", "100"},
        // 9,99 and 10,01 alternate until the steps run out: the amount moves a cent.
        {"10", "21", "5.2", "7.93", "1.67", "0.41", "10.01"},
        {"0.01", "21", "0", "0.01", "0", "0", "0.01"},
    };
    for (const auto& c : casos) {
        FilaGenerada f;
        f.importe = m(c.importe);
        RepartirImporte(f, DivisorTipos(m(c.iva), m(c.rec)), m(c.iva), m(c.rec));
        EXPECT_EQ(f.base, m(c.base)) << c.importe;
        EXPECT_EQ(f.cuotaIva, m(c.cuota)) << c.importe;
        EXPECT_EQ(f.cuotaRecargo, m(c.cuotaRec)) << c.importe;
        EXPECT_EQ(f.importe, m(c.final)) << c.importe;
        EXPECT_EQ(f.base + f.cuotaIva + f.cuotaRecargo, f.importe) << c.importe;
    }
}

TEST(GenerarDiarios, FebreroTieneVeintinueveDias) {
    ParametrosDiarios p{dia(1, 2), dia(1, 3), m("3000"), m("21"), m("0"), {}, cadaDia("14.2857")};
    const auto filas = GenerarDiarios(p, fijo(0.3));
    // Both ends count: 29 days of February and 1 March make 30 rows, so index 28 is the 29th.
    ASSERT_EQ(filas.size(), 30u);
    EXPECT_EQ(filas[28].fecha, dia(29, 2));
    EXPECT_EQ(filas.back().fecha.toString(QStringLiteral("dd/MM/yyyy")), QStringLiteral("01/03/2024"));
}

TEST(GenerarDiarios, CuotaDelDiaSeReparteEntreSusDias) {
    // Four Mondays at 20 %: 5 % each when the variation is 0.
    Porcentajes p7{m("20"), m("20"), m("20"), m("20"), m("20"), m("0"), m("0")};
    // 1 January 2024 is a Monday, so these are four full weeks: 20 % of 1000 is 200 for the
    // Mondays, 50 each. The five working days add up to 100 %, which leaves nothing over for the
    // last Sunday.
    ParametrosDiarios p{dia(1, 1), dia(28, 1), m("1000"), m("0"), m("0"), {}, p7};
    const auto filas = GenerarDiarios(p, fijo(0.0));
    int lunes = 0;
    for (const auto& f : filas)
        if (f.fecha.dayOfWeek() == Qt::Monday) {
            ++lunes;
            EXPECT_EQ(f.importe, m("50")) << f.fecha.toString().toStdString();
        }
    EXPECT_EQ(lunes, 4);
    EXPECT_EQ(suma(filas), m("1000"));
}

TEST(GenerarDiarios, VariacionAlternaSubidaYBajada) {
    // 7 % of 100000 a day, f = 0,0150: 7105, 6895, 7105 … while what remains is larger.
    ParametrosDiarios p{dia(1, 4), dia(6, 4), m("100000"), m("0"), m("0"), {}, cadaDia("7")};
    // These days run from Monday to Saturday, so no weekday's share is divided. Five rows at 7105,
    // 6895, 7105, 6895 and 7105 make 35105, and the sixth is left with 64895.
    const auto filas = GenerarDiarios(p, fijo(0.5));
    ASSERT_EQ(filas.size(), 6u);
    const Moneda base = m("7000");  // 7 % of the total, one day of each weekday
    const Moneda v = m("105");
    EXPECT_EQ(filas[0].importe, base + v);
    EXPECT_EQ(filas[1].importe, base - v);
    EXPECT_EQ(filas[2].importe, base + v);
    EXPECT_EQ(filas[3].importe, base - v);
    // The last row takes whatever remains of the total.
    EXPECT_EQ(suma(filas), m("100000"));
}

TEST(GenerarDiarios, SumaElTotalConIvaYRecargo) {
    Porcentajes p7{m("15"), m("15"), m("15"), m("15"), m("20"), m("15"), m("5")};
    for (unsigned semilla : {1u, 2u, 3u, 99u}) {
        // The marked days are written as ddMM with a comma after each. 366 days less 1 January, 6
        // January and 25 December leave 363 rows.
        ParametrosDiarios p{dia(1, 1), dia(31, 12), m("123456.78"), m("21"), m("5.2"), QStringLiteral("0101,0601,2512,"), p7};
        const auto filas = GenerarDiarios(p, AzarConSemilla(semilla));
        ASSERT_EQ(filas.size(), 363u);
        EXPECT_LE((suma(filas) - m("123456.78")).abs(), m("0.01")) << semilla;
        for (const auto& f : filas) {
            EXPECT_NE(f.fecha, dia(25, 12));
            // A base step moves the sum by 1,262 cents: some rows stay that far off.
            EXPECT_LE((f.base + f.cuotaIva + f.cuotaRecargo - f.importe).abs(), m("0.02")) << f.fecha.toString().toStdString();
        }
    }
}

TEST(GenerarDiarios, SinIvaLaBaseEsElImporte) {
    ParametrosDiarios p{dia(1, 5), dia(31, 5), m("5000"), m("0"), m("0"), {}, cadaDia("14.28")};
    for (const auto& f : GenerarDiarios(p, AzarConSemilla(5))) {
        EXPECT_EQ(f.base, f.importe);
        EXPECT_TRUE(f.cuotaIva.esCero() && f.cuotaRecargo.esCero());
    }
}

TEST(GenerarDiarios, CasosSinFilasOConUnaSola) {
    // Every day of the range marked.
    ParametrosDiarios todas{dia(1, 6), dia(3, 6), m("100"), m("21"), m("0"), QStringLiteral("0106,0206,0306,"), cadaDia("10")};
    EXPECT_TRUE(GenerarDiarios(todas, fijo(0.2)).empty());
    // End before start.
    ParametrosDiarios alReves{dia(3, 6), dia(1, 6), m("100"), m("21"), m("0"), {}, cadaDia("10")};
    EXPECT_TRUE(GenerarDiarios(alReves, fijo(0.2)).empty());
    // A single day takes the whole total whatever the variation.
    for (double x : {0.0, 0.99}) {
        ParametrosDiarios uno{dia(15, 3), dia(15, 3), m("242"), m("21"), m("0"), {}, cadaDia("14.28")};
        const auto filas = GenerarDiarios(uno, fijo(x));
        ASSERT_EQ(filas.size(), 1u);
        EXPECT_EQ(filas[0].importe, m("242"));
        EXPECT_EQ(filas[0].base, m("200"));
        EXPECT_EQ(filas[0].cuotaIva, m("42"));
    }
}

TEST(GenerarDiarios, SinPorcentajesElUltimoDiaTomaElTotal) {
    // The percentages start at 0, so the first nine rows get nothing and the tenth takes 550: at
    // 10 %, 550 / 1.10 = 500 and 50 of VAT.
    ParametrosDiarios p{dia(1, 7), dia(10, 7), m("550"), m("10"), m("0"), {}, Porcentajes{}};
    const auto filas = GenerarDiarios(p, fijo(0.7));
    ASSERT_EQ(filas.size(), 10u);
    for (std::size_t i = 0; i + 1 < filas.size(); ++i) EXPECT_TRUE(filas[i].importe.esCero());
    EXPECT_EQ(filas.back().importe, m("550"));
    EXPECT_EQ(filas.back().base, m("500"));
    EXPECT_EQ(filas.back().cuotaIva, m("50"));
}

TEST(GenerarDiarios, TrasElTopeLasFilasQuedanACero) {
    // Monday alone holds 100 %: it reaches the total and the later days keep 0.
    Porcentajes p7{m("100"), m("0"), m("0"), m("0"), m("0"), m("0"), m("0")};
    // With the draw at 0.5 Monday would come to 100 × 1.015 = 101.50; it is held at the total.
    ParametrosDiarios p{dia(1, 1), dia(3, 1), m("100"), m("0"), m("0"), {}, p7};
    const auto filas = GenerarDiarios(p, fijo(0.5));
    ASSERT_EQ(filas.size(), 3u);
    EXPECT_EQ(filas[0].importe, m("100"));
    EXPECT_TRUE(filas[1].importe.esCero() && filas[2].importe.esCero());
}

TEST(GenerarPeriodicos, DiaTopadoAlLargoDelMes) {
    ParametrosPeriodicos p;
    p.dia = 31;
    p.meses.fill(true);
    p.importe = m("121");
    p.tipoIva = m("21");
    const auto filas = GenerarPeriodicos(p);
    ASSERT_EQ(filas.size(), 12u);
    const int dias[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    for (int i = 0; i < 12; ++i) EXPECT_EQ(filas[i].fecha, dia(dias[i], i + 1));
    p.meses = {};
    // The month array counts from 0, so these are February and November.
    p.meses[1] = p.meses[10] = true;
    p.dia = 5;
    const auto dos = GenerarPeriodicos(p);
    ASSERT_EQ(dos.size(), 2u);
    EXPECT_EQ(dos[0].fecha, dia(5, 2));
    EXPECT_EQ(dos[1].fecha, dia(5, 11));
    // Both months are still marked here: the day alone stops the rows.
    p.dia = 0;
    EXPECT_TRUE(GenerarPeriodicos(p).empty());
}

TEST(GenerarPeriodicos, BaseDeImporteMasRetencion) {
    struct Caso {
        // The base comes from amount plus withholding: (85 + 15) / 1.21 = 82.64. With 82.65 the
        // VAT is 17.36 and the sum 100.01. The row's amount stays at 85, where RepartirImporte
        // would have moved it.
        const char *importe, *retencion, *iva, *base, *cuota;
    } casos[] = {
        {"121", "0", "21", "100", "21"},
        // 82,64 + 17,35 = 99,99; the steps alternate until the counter ends at 82,65.
        {"85", "15", "21", "82.65", "17.36"},
        // No amount: the base comes from the withholding alone, without correction.
        {"0", "12.1", "21", "10", "2.1"},
    };
    for (const auto& c : casos) {
        ParametrosPeriodicos p;
        p.dia = 10;
        p.meses[5] = true;
        p.importe = m(c.importe);
        p.retencion = m(c.retencion);
        p.tipoIva = m(c.iva);
        const auto filas = GenerarPeriodicos(p);
        ASSERT_EQ(filas.size(), 1u);
        EXPECT_EQ(filas[0].base, m(c.base)) << c.importe;
        EXPECT_EQ(filas[0].cuotaIva, m(c.cuota)) << c.importe;
        EXPECT_EQ(filas[0].importe, m(c.importe));
        EXPECT_EQ(filas[0].retencion, m(c.retencion));
    }
}
