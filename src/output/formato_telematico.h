#pragma once
// The one formatter of every value written into a fixed-width telematic file:
// a cell value becomes exactly the characters of a field of the record design.
//
// Pure: no state, no locale. Numbers are read and written the Spanish way ("," for
// decimals, "." for thousands, "-" in front) whatever the machine's settings.
//
// Numbers arrive rounded half away from zero to the field's decimals (the caller
// rounds once, to cents, before turning the number into text), so cutting the
// decimals past the field's drops nothing. Integer digits are never cut: a value
// that does not fit the field, or a negative value in a field without a sign, comes
// back as a failure, and the writer stops with MensajeImporteNoCabe naming model,
// page and box instead of filing a changed amount:
//
//     const CampoFormateado f = FormatearCampoTelematico(valor, clase, longitud, 0, "0.000", modelo);
//     if (!f.valido()) { avisar(MensajeImporteNoCabe(modelo, pagina, casilla)); return false; }
//     registro.replace(inicio - 1, f.texto.size(), f.texto);
//
// Kind "A" texts are the exception: they are cut to the field, as a name or an
// address too long for its field is. Their result holds only ASCII letters, digits
// and signs plus "Ñ" and "Ç", so the record's Windows-1252 bytes (platform/text/
// codec.h) carry those two as 0xD1 and 0xC7, the code the record designs name.
#include <QString>

namespace tesmira::output {

enum class FalloCampo {
    Ninguno,
    NoCabe,    // more integer digits than the field holds (a sign takes one position)
    Negativo,  // a negative value in a field without a sign
};

struct CampoFormateado {
    QString texto;  // the field's characters; empty when there is a failure
    FalloCampo fallo = FalloCampo::Ninguno;
    bool valido() const { return fallo == FalloCampo::Ninguno; }
};

// Whether the record design gives the field a sign. Kinds "N", "D", "Y", "X" and "C"
// write one ("N" or "-" in the first position) unless the design marks the field
// unsigned; "P", "%" and "P1" never have one, so a negative value in them is always
// a failure.
enum class SignoCampo { ConSigno, SinSigno };

// valor: the cell value as text (numbers as Spanish text, "-1234,56"), trimmed and
// lower-cased before anything else.
// clase: the field kind ("A", "T", "N", "Y", "Z", "X", "P", "P1", "%", "D", "C" ...).
// longitud: the field's width; decimales: implied decimals (0 from the placement).
// formato: the pattern the caller turned the number into text with: "0.000" from the
// writers, "#" for whole numbers; "0.00" is known too. modelo: "303", "420" ...
//
// Widths and decimals first change by kind, format and model:
//   420/421/425 "N" with "0.000" → "C", width − 2, 2 decimals;
//   "N" with "0.00" → "D", width 10, 2 decimals; "N" with "0.000" → "D", width − 2, 2;
//   "Y" with "0.000" → width − 2, 2; "X" with "0.000" → width − 5, 5;
//   303 "Z" → "C", width − 6, 6.
// An empty value gives width + decimals blanks, whatever the kind. Then:
//   "A": 8-bit codes 32–127 kept, "ñ" "ç" kept, accented vowels and "ý" "ÿ" plain,
//       "º" "ª" dropped, anything else a blank; upper case, blank-filled, cut to width.
//   "N": a whole number (a decimal part rounded half away from zero), zero-filled,
//       "N" in the first position when negative; not a number: blanks.
//   "D" "Y" "X" "C": integer part zero-filled to the width and the first `decimales`
//       decimals without separator; first position "N" when negative ("-" for "C"),
//       a blank when not for "Y" and for "C" of width 13 or 4; not a number: blanks.
//   "%": two integer and two decimal digits with the comma ("21,00"); else 5 blanks.
//   "P": up to 100, "2100" for 21 (width 4), "02100" (width 5), "100" (width 3, the
//       units digit and the decimals); 100 is "10000" and only fits width 5; above
//       100 never fits. Not a number: "00000".
//   "P1": rounded to `decimales`, integer part zero-filled to the width, then the
//       decimals; not a number: zeros.
//   "T": "-", " ", ".", "*", "(", ")" and "/" removed, "0" when the rest is not a
//       number; not padded.
//   any other kind: the trimmed, lower-cased text.
CampoFormateado FormatearCampoTelematico(const QString& valor, const QString& clase, int longitud, int decimales,
                                         const QString& formato, const QString& modelo,
                                         SignoCampo signo = SignoCampo::ConSigno);

// "El importe de la casilla <casilla> de la página <pagina> del modelo <modelo> no
// cabe en el fichero."
QString MensajeImporteNoCabe(const QString& modelo, int pagina, int casilla);
// "El importe de la casilla <casilla> de la página <pagina> del modelo <modelo> es
// negativo y su campo del fichero no lleva signo."
QString MensajeImporteNegativo(const QString& modelo, int pagina, int casilla);
// "La casilla <casilla> de la página <pagina> del modelo <modelo> no existe en el impreso."
QString MensajeCasillaInexistente(const QString& modelo, int pagina, int casilla);

}  // namespace tesmira::output
