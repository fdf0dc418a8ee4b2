/*
 * Checks how amounts, doubles and dates become Spanish-style text and how such text is read back.
 * Tables fix the expected output, and two tests compare one route with another: Moneda against
 * double, and redondeado against formatting, rereading and formatting again. Reading comes in two
 * kinds: valorMoneda, valorNumero and valorEntero take the number they can find, while leerFecha
 * and esNumero want the whole text to fit.
 */
#include "platform/text/formato.h"

#include <gtest/gtest.h>

#include <cmath>

#include "platform/text/patron.h"

using tesmira::Moneda;
using namespace tesmira::texto;

namespace {
// Dereferences the optional unchecked, so the text must be a valid amount, written with a decimal
// point and no grouping.
Moneda m(const char* t) { return *Moneda::desdeTexto(QString::fromLatin1(t)); }
}

TEST(Formato, PatronesNumericos) {
    // In a pattern "." marks the decimals and "," the grouping, whereas the output swaps them:
    // 1234.5 with "#,##0.00" gives "1.234,50".
    struct Caso { const char* valor; const char* patron; const char* esperado; };
    // Halves round away from zero, so 2.345 gives 2,35 and -2.345 gives -2,35, and a value that
    // rounds to zero loses its sign. Up to three sections serve positive, negative and zero
    // values; a negative section writes its own sign, as in "(12,50)". "#" shows nothing for 0,
    // "%" multiplies by 100, and an empty pattern prints just the decimals the value has.
    const Caso casos[] = {
        {"2.345", "#,##0.00", "2,35"},
        {"-2.345", "#,##0.00", "-2,35"},
        {"2.344", "#,##0.00", "2,34"},
        {"1234.5", "#,##0.00", "1.234,50"},
        {"999.999", "#,##0.00", "1.000,00"},
        {"123", "#,##0.00", "123,00"},
        {"-1234567.891", "#,##0.00", "-1.234.567,89"},
        {"123456789012.3456", "#,##0.00", "123.456.789.012,35"},
        {"0", "#,##0.00", "0,00"},
        {"-0.004", "#,##0.00", "0,00"},
        {"1234.5", "#,##0", "1.235"},
        {"-1234.5", "#,##0", "-1.235"},
        {"1234.5", "0.00", "1234,50"},
        {"0.125", "0.00", "0,13"},
        {"7", "00", "07"},
        {"7.5", "00", "08"},
        {"123", "00", "123"},
        {"5", "000", "005"},
        {"3.14159", "0.000", "3,142"},
        {"0", "#", ""},
        {"12", "#", "12"},
        {"0", "#,##0.00;-#,##0.00;#", ""},
        {"-5", "#,##0.00;-#,##0.00;#", "-5,00"},
        {"5", "#,##0.00;-#,##0.00;#", "5,00"},
        {"0", "#,##0.00;-#,##0.00;0.00", "0,00"},
        {"-12.5", "0.00;(0.00)", "(12,50)"},
        {"1234", "#,##0.", "1.234,"},
        {"1.5", "0.0#", "1,5"},
        {"1.555", "0.0#", "1,56"},
        {"-1234.5", "", "-1234,5"},
        {"7", "", "7"},
        {"0", "0.00;-0.00;\"cero\"", "cero"},
        {"12.5", "#,##0.00 \"EUR\"", "12,50 EUR"},
        {"0.215", "0.0%", "21,5%"},
    };
    for (const auto& c : casos)
        EXPECT_EQ(formatear(m(c.valor), QString::fromLatin1(c.patron)), QString::fromLatin1(c.esperado))
            << c.valor << " " << c.patron;
}

// Amounts are formatted on their integer form, doubles through their decimal
// digits: both must give the same text for every value a double holds exactly.
TEST(Formato, ImporteYDoubleDanElMismoTexto) {
    // "0;(0.0)" gives each sign a different number of decimals, so rounding depends on the section
    // chosen.
    const char* patrones[] = {"#,##0.00", "#,##0.00;-#,##0.00;#", "#,##0", "0.00", "0.000", "0.0#", "00",
                              "000", "#", "#,##0.", "0.00;(0.00)", "0.00;-0.00;\"cero\"", "#,##0.00 \"EUR\"",
                              "0.0000", "#,##0.000000", "0;(0.0)", ""};
    // No value has more than four decimals, so a Moneda holds it exactly. Several sit on a
    // rounding edge: with two decimals 0.0049 goes down, 0.005 goes up, and 999.999 carries into a
    // new thousands group.
    const char* valores[] = {"0", "0.0001", "0.004", "0.005", "0.0049", "0.5", "0.9999", "1", "7.5", "9.995",
                             "99.995", "999.999", "1000", "1234.5", "12345.6789", "999999.9999", "1000000",
                             "123456789.05", "9999999999.9999"};
    for (const char* patron : patrones)
        for (const char* valor : valores)
            for (const char* signo : {"", "-"}) {
                const Moneda importe = m((QString::fromLatin1(signo) + QString::fromLatin1(valor)).toLatin1().constData());
                EXPECT_EQ(formatear(importe, QString::fromLatin1(patron)), formatear(importe.aDouble(), QString::fromLatin1(patron)))
                    << signo << valor << " " << patron;
            }
}

TEST(Formato, DoubleRedondeaSobreElValorDecimal) {
    EXPECT_EQ(formatear(2.345, "#,##0.00"), "2,35");
    EXPECT_EQ(formatear(-2.345, "#,##0.00"), "-2,35");
    // The nearest double to 1.005 lies slightly below it, so rounding the binary value would give
    // 1,00. Working on the decimal digits gives 1,01.
    EXPECT_EQ(formatear(1.005, "0.00"), "1,01");
    EXPECT_EQ(formatear(0.000015, "0.00000"), "0,00002");
    // Beyond the range of a 64-bit integer, so the digits cannot pass through one.
    EXPECT_EQ(formatear(1e20, "#,##0"), "100.000.000.000.000.000.000");
    // Half goes away from zero, not to the nearest even digit, which would give 0.
    EXPECT_EQ(formatear(0.5, "0"), "1");
    EXPECT_EQ(formatear(-0.5, "0"), "-1");
    EXPECT_EQ(formatearImporte(m("1234.5")), "1.234,50");
}

// Rounding to cents and formatting at once gives what the two steps through text
// gave: half away from zero on the decimal digits, no trace of a negative zero.
TEST(Formato, RedondeadoIgualQueFormatearYReleer) {
    // Includes a negative zero, halves, tiny values that print with an exponent by default, and
    // NaN and infinity, for which both routes must still agree.
    const double valores[] = {0.0, -0.0, 0.005, -0.005, 1.005, 2.675, -2.675, 0.004, -0.004, 1234.565,
                              999.995, -999.995, 99999999999.995, 1e-9, 1.5e-7, 123456789012.345, 7.0 / 3.0,
                              std::nan(""), HUGE_VAL};
    const char* patrones[] = {"0.000", "#,##0.00", "0", "00.00", "0.000000"};
    for (const double v : valores)
        for (const char* patron : patrones)
            for (const int decimales : {2, 6}) {
                const QString p = QString::fromLatin1(patron);
                // Builds the pattern of the first step: "0.00" for 2 decimals, "0.000000" for 6.
                const QString redondeo = QStringLiteral("0.") + QString(decimales, QLatin1Char('0'));
                const QString esperado = formatear(valorNumero(formatear(v, redondeo)), p);
                EXPECT_EQ(patronNumero(p).redondeado(v, decimales), esperado)
                    << v << " " << patron << " " << decimales;
            }
    // Two roundings in order: 1.005 becomes 1.01 at two decimals and is then printed with three.
    // Going straight to three decimals would give 1,005.
    EXPECT_EQ(patronNumero(QStringLiteral("0.000")).redondeado(1.005, 2), QStringLiteral("1,010"));
    EXPECT_EQ(patronNumero(QStringLiteral("0")).redondeado(-0.004, 2), QStringLiteral("0"));
}

TEST(Formato, Fechas) {
    // Day and month differ and are both below 10, so swapped fields and missing zeros both show.
    const QDate f(2024, 2, 5);
    struct Caso { const char* patron; const char* esperado; };
    const Caso casos[] = {
        {"dd-mm-yyyy", "05-02-2024"}, {"mm-dd-yyyy", "02-05-2024"}, {"dd/mm/yyyy", "05/02/2024"},
        {"mm/dd/yyyy", "02/05/2024"}, {"yyyymmdd", "20240205"},     {"ddmmyyyy", "05022024"},
        {"yyyy-mm-dd", "2024-02-05"}, {"largo", "5 de febrero de 2024"},
        {"d \"de\" mmmm \"de\" yyyy", "5 de febrero de 2024"},
    };
    for (const auto& c : casos) {
        EXPECT_EQ(formatearFecha(f, QString::fromLatin1(c.patron)), QString::fromUtf8(c.esperado)) << c.patron;
        // Each pattern must also read back the very text it produced.
        EXPECT_EQ(leerFecha(QString::fromUtf8(c.esperado), QString::fromLatin1(c.patron)), f) << c.patron;
    }
    EXPECT_EQ(formatearFecha(QDate()), "");
    EXPECT_EQ(formatearFecha(QDate(2024, 12, 31), "largo"), "31 de diciembre de 2024");
    EXPECT_EQ(formatearFecha(QDate(2024, 11, 9), "d/m/yy"), "9/11/24");
    EXPECT_EQ(formatearFecha(QDate(2005, 3, 15), "dd-mmm-yy"), "15-mar-05");
    // A four-digit year is padded with zeros.
    EXPECT_EQ(formatearFecha(QDate(999, 1, 2), "dd/mm/yyyy"), "02/01/0999");
}

TEST(Formato, LecturaEstrictaDeFechas) {
    struct Caso { const char* texto; const char* patron; };
    // Refused for days or months that do not exist, a missing digit, a short year, the wrong
    // separator, trailing text, an empty text or a misspelt month.
    const Caso rechazadas[] = {
        {"31-02-2024", "dd-mm-yyyy"}, {"29-02-2023", "dd-mm-yyyy"}, {"5-02-2024", "dd-mm-yyyy"},
        {"05-02-24", "dd-mm-yyyy"},   {"05/02/2024", "dd-mm-yyyy"}, {"05-02-2024x", "dd-mm-yyyy"},
        {"", "dd-mm-yyyy"},           {"00-01-2024", "dd-mm-yyyy"}, {"01-13-2024", "dd-mm-yyyy"},
        {"20241301", "yyyymmdd"},     {"5 de febrerito de 2024", "largo"},
    };
    for (const auto& c : rechazadas)
        EXPECT_FALSE(leerFecha(QString::fromLatin1(c.texto), QString::fromLatin1(c.patron)).has_value()) << c.texto;
    // Without a pattern the text is read as dd-mm-yyyy. 2024 is a leap year, unlike 2023 above.
    EXPECT_EQ(leerFecha("29-02-2024"), QDate(2024, 2, 29));
    // Outer spaces are the one liberty allowed.
    EXPECT_EQ(leerFecha(" 01-03-2024 "), QDate(2024, 3, 1));
}

TEST(Formato, LecturaIndulgenteDeImportes) {
    // Expected amounts are in ten-thousandths: 1.234,50 is 12345000.
    struct Caso { const char* texto; std::int64_t diezmilesimas; };
    // Reading stops at the first character that does not fit, so "1,2,3" is 1,2 and gives 12000,
    // and a text without a number gives 0. A fifth decimal rounds half away from zero: -1,23455
    // gives -12346. Leading zeros do not count towards the range.
    const Caso casos[] = {
        {"", 0}, {"   ", 0}, {"abc", 0}, {"-", 0},
        {"1.234,50", 12345000}, {"-1.234,50", -12345000}, {"+7", 70000},
        {"12,5 euros", 125000}, {",5", 5000}, {"1,23456", 12346}, {"-1,23455", -12346},
        {"999.999.999.999,99", 9999999999999900},
        {"1,2,3", 12000}, {"  42  ", 420000}, {"000000000000000000012,5", 125000},
    };
    for (const auto& c : casos)
        EXPECT_EQ(valorMoneda(QString::fromLatin1(c.texto)).diezmilesimas(), c.diezmilesimas) << c.texto;
    // The largest amount with four decimals formats rounded to cents; that text reads back.
    const Moneda mayor = *Moneda::desdeTexto("99999999999999.9999");
    EXPECT_EQ(formatearImporte(mayor), "100.000.000.000.000,00");
    EXPECT_EQ(valorMoneda(formatearImporte(mayor)), Moneda::desdeEntero(100000000000000));
    // The text has only cents, so the last two of the four decimals come back as 00.
    EXPECT_EQ(valorMoneda(formatearImporte(Moneda::maximo())).diezmilesimas(), 9223372036854775800);
    // Beyond the range a text is refused, never read as 0.
    EXPECT_THROW(valorMoneda("1.000.000.000.000.000"), tesmira::DesbordamientoMoneda);
    // In ten-thousandths this is -9223372036854780000, just past the lowest 64-bit integer.
    EXPECT_THROW(valorMoneda("-922.337.203.685.478"), tesmira::DesbordamientoMoneda);
    EXPECT_DOUBLE_EQ(valorNumero("1.234,56789"), 1234.56789);
    EXPECT_DOUBLE_EQ(valorNumero("-0,5"), -0.5);
    EXPECT_DOUBLE_EQ(valorNumero(""), 0.0);
    // The decimals are cut off, not rounded: -3,9 gives -3.
    EXPECT_EQ(valorEntero("-3,9"), -3);
    EXPECT_EQ(valorEntero("1.234.567"), 1234567);
    EXPECT_EQ(valorEntero("x"), 0);
}

TEST(Formato, EsNumero) {
    // Sign, grouping dots, a leading comma and outer spaces are all accepted.
    for (const char* t : {"0", "-1.234,50", "+3", ",5", " 12 ", "1.000"})
        EXPECT_TRUE(esNumero(QString::fromLatin1(t))) << t;
    // Unlike valorMoneda, which takes 1,2 from "1,2,3", this check needs the entire text to be one
    // number with at least one digit.
    for (const char* t : {"", "-", "12a", "1,2,3", "abc", ",", "1 2"})
        EXPECT_FALSE(esNumero(QString::fromLatin1(t))) << t;
}
