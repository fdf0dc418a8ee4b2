#pragma once
// Spanish formatting and reading of amounts and dates, independent of the system
// locale: decimal comma, '.' grouping from four integer digits, halves rounded away
// from zero on the decimal value.
#include <optional>
#include <QDate>
#include <QString>

#include "platform/text/moneda.h"

namespace tesmira::texto {

// Number patterns used by the program: "#,##0.00", "#,##0", "0.00", "0", "00", "000",
// "#,##0.0000" ... (',' in the pattern = grouping, '.' = decimal point, '0' = forced
// digit, '#' = optional digit). The output uses '.' for grouping and ',' for decimals.
// Sections "positive;negative;zero" as in "#,##0.00;-#,##0.00;#" (a lone "#" shows zero
// as ""); a decimal point with no digits after it is still shown ("#,##0." → "1.234,").
// A negative value that rounds to zero shows without sign. Characters other than
// 0 # , . are copied before or after the number ("\x" and "text" quote them).
QString formatear(Moneda valor, const QString& patron);
QString formatear(double valor, const QString& patron);
// "#,##0.00"
QString formatearImporte(Moneda valor);

// Date patterns: "dd-mm-yyyy", "mm-dd-yyyy", "dd/mm/yyyy", "mm/dd/yyyy", "yyyymmdd",
// "ddmmyyyy", "yyyy-mm-dd", and the long date "d \"de\" mmmm \"de\" yyyy" written as
// "largo" ("5 de febrero de 2024"). An invalid date gives "".
QString formatearFecha(const QDate& fecha, const QString& patron = QStringLiteral("dd-mm-yyyy"));
// The long date with the weekday as Spanish regional settings write it ("jueves,
// 26 de diciembre de 2024"), whatever locale the session runs under.
QString fechaLargaConDia(const QDate& fecha);
// Spanish month name in small letters ("febrero"); "" outside 1..12.
QString nombreMes(int mes);

// The one meaning of "the value of a text" for typed amounts: empty or blank → 0,
// an optional leading sign, '.' grouping dots ignored, ',' decimal comma; anything
// after the number is ignored. Rounded to four decimals; a text beyond the range of
// Moneda raises DesbordamientoMoneda (it is never read as 0).
Moneda valorMoneda(const QString& texto);
// Same reading as a double, at full precision (rates, coefficients).
double valorNumero(const QString& texto);
// Whole number by the same rules (decimals dropped toward zero).
long long valorEntero(const QString& texto);
// Strict: true when the whole text is a number by the rules above.
bool esNumero(const QString& texto);

// Strict date reading in the given pattern (same patterns as formatearFecha);
// nullopt for anything that is not exactly a real date ("31-02-2024").
std::optional<QDate> leerFecha(const QString& texto, const QString& patron = QStringLiteral("dd-mm-yyyy"));

}  // namespace tesmira::texto
