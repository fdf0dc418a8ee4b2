/*
 * Turns the text of one box into the characters its field takes in the telematic file.
 * FormatearCampoTelematico first adjusts class and width to the model and format, answers empty
 * values with blanks, and then passes the text to the formatter of its class. Whole numbers and
 * implied decimals are worked on as digits, so size and binary rounding do not matter; percentages
 * go through Moneda. A value that cannot be written comes back as a FalloCampo, for which the
 * message functions at the end supply texts.
 */
#include "output/formato_telematico.h"

#include "platform/text/formato.h"
#include "platform/text/moneda.h"
#include "shell/utilidades.h"

namespace tesmira::output {

namespace {

// A number as esNumero accepts it, split into its digits: no sign, no grouping dots.
struct Numero {
    bool negativo = false;  // below zero (a "-0,00" is not)
    QString entero;         // without leading zeros; "" for zero
    QString fraccion;       // as written
};

// Expects text that esNumero has accepted. The comma separates the decimals and dots are only
// grouping: "-1.234,50" gives negative, "1234" and "50".
Numero partir(const QString& texto) {
    Numero n;
    QString t = texto.trimmed();
    bool menos = false;
    if (!t.isEmpty() && (t[0] == QLatin1Char('-') || t[0] == QLatin1Char('+'))) {
        menos = t[0] == QLatin1Char('-');
        t.remove(0, 1);
    }
    const qsizetype coma = t.indexOf(QLatin1Char(','));
    n.entero = coma < 0 ? t : t.left(coma);
    n.fraccion = coma < 0 ? QString() : t.mid(coma + 1);
    n.entero.remove(QLatin1Char('.'));
    qsizetype ceros = 0;
    while (ceros < n.entero.size() && n.entero[ceros] == QLatin1Char('0')) ++ceros;
    n.entero.remove(0, ceros);
    // Looks for a digit other than 0. Without it "-0,00" would count as negative and be refused by
    // an unsigned field.
    const auto hayCifra = [](const QString& s) {
        for (QChar c : s)
            if (c != QLatin1Char('0')) return true;
        return false;
    };
    n.negativo = menos && (!n.entero.isEmpty() || hayCifra(n.fraccion));
    return n;
}

// The whole number nearest to n, halves away from zero (on the digits, so no range limit).
QString enteroRedondeado(const Numero& n) {
    QString e = n.entero;
    // The first decimal decides alone: from 5 up the number grows, whatever follows.
    if (n.fraccion.isEmpty() || n.fraccion[0] < QLatin1Char('5')) return e;
    int i = static_cast<int>(e.size()) - 1;
    for (; i >= 0; --i) {
        if (e[i] == QLatin1Char('9')) {
            e[i] = QLatin1Char('0');
        } else {
            e[i] = QChar(e[i].unicode() + 1);
            break;
        }
    }
    // The carry ran off the front. "999,5" has become "000" and turns into "1000"; "0,5" starts
    // with no digits at all and gives "1".
    if (i < 0) e.prepend(QLatin1Char('1'));
    return e;
}

// The count is held at 0 because the class rules subtract from the width and may take it below
// zero.
QString ceros(int n) { return QString(qMax(n, 0), QLatin1Char('0')); }
QString blancos(int n) { return QString(qMax(n, 0), QLatin1Char(' ')); }

// Right-aligned, zero-filled to `ancho`; the caller has checked that it fits.
QString rellenar(const QString& cifras, int ancho) { return ceros(ancho - static_cast<int>(cifras.size())) + cifras; }

CampoFormateado bien(QString texto) { return {std::move(texto), FalloCampo::Ninguno}; }
CampoFormateado fallo(FalloCampo f) { return {QString(), f}; }

QChar letraPlana(QChar c) {
    // Only lower-case codes are listed, since the value arrives lower-cased; a capital accented
    // letter would end up as a blank. Each character gives exactly one, which keeps later
    // positions in place.
    switch (c.unicode()) {
    case 0xE1: case 0xE0: case 0xE4: case 0xE2: return QLatin1Char('a');
    case 0xE9: case 0xE8: case 0xEB: case 0xEA: return QLatin1Char('e');
    case 0xED: case 0xEC: case 0xEF: case 0xEE: return QLatin1Char('i');
    case 0xF3: case 0xF2: case 0xF6: case 0xF4: return QLatin1Char('o');
    case 0xFA: case 0xF9: case 0xFC: case 0xFB: return QLatin1Char('u');
    case 0xFD: case 0xFF: return QLatin1Char('y');
    case 0xF1: case 0xE7: return c;  // ñ, ç
    default: return c.unicode() >= 32 && c.unicode() <= 127 ? c : QLatin1Char(' ');
    }
}

CampoFormateado texto(const QString& t, int longitud) {
    QString r;
    r.reserve(t.size());
    for (QChar c : t) {
        // Dropped without leaving a blank, so "1º B" becomes "1 B".
        if (c == QChar(0xBA) || c == QChar(0xAA)) continue;  // º ª
        r += letraPlana(c);
    }
    r = r.toUpper();
    // The last argument cuts what is too long: "garcia" in 4 positions gives "GARC". Text never
    // fails for its length, unlike numbers.
    return bien(r.leftJustified(qMax(longitud, 0), QLatin1Char(' '), true));
}

CampoFormateado entero(const QString& t, int longitud, SignoCampo signo) {
    // Text that is not a number leaves the field blank instead of failing.
    if (!texto::esNumero(t)) return bien(blancos(longitud));
    const Numero n = partir(t);
    if (n.negativo && signo == SignoCampo::SinSigno) return fallo(FalloCampo::Negativo);
    const QString cifras = enteroRedondeado(n);
    // Measured after rounding, which can add a digit, and with one position kept for the sign.
    // "-12,5" in 5 positions rounds to 13 and gives "N0013".
    if (cifras.size() > longitud - (n.negativo ? 1 : 0)) return fallo(FalloCampo::NoCabe);
    QString r = rellenar(cifras, longitud);
    if (n.negativo) r[0] = QLatin1Char('N');
    return bien(r);
}

// "D", "Y", "X" and "C": implied decimals.
CampoFormateado conDecimales(const QString& t, const QString& clase, int longitud, int decimales, SignoCampo signo) {
    if (!texto::esNumero(t)) return bien(blancos(longitud + decimales));
    const Numero n = partir(t);
    if (n.negativo && signo == SignoCampo::SinSigno) return fallo(FalloCampo::Negativo);
    const bool esC = clase == QLatin1String("C");
    // These fields keep their first position blank for positive values, which leaves one digit
    // less. A "C" field with 4 whole positions and 6 decimals writes "5,5" as " 005500000", and
    // 1000 does not fit.
    const bool blancoDelante = clase == QLatin1String("Y") || (esC && (longitud == 13 || longitud == 4));
    const bool usaPrimera = n.negativo || blancoDelante;
    if (n.entero.size() > longitud - (usaPrimera ? 1 : 0)) return fallo(FalloCampo::NoCabe);
    QString r = rellenar(n.entero, longitud);
    if (n.negativo)
        r[0] = esC ? QLatin1Char('-') : QLatin1Char('N');
    else if (blancoDelante)
        r[0] = QLatin1Char(' ');
    const int d = qMax(decimales, 0);
    // Decimals are filled or cut, not rounded: with two of them "12,5" ends in "50" and "1,567" in
    // "56".
    return bien(r + n.fraccion.left(d).leftJustified(d, QLatin1Char('0')));
}

// The number read as an amount; nullopt when it is beyond any amount.
std::optional<Moneda> importe(const QString& t) {
    try {
        return texto::valorMoneda(t);
    } catch (const DesbordamientoMoneda&) {
        // An overflow becomes an empty result, which the percentage formatters return as NoCabe
        // instead of letting the exception out.
        return std::nullopt;
    }
}

CampoFormateado porcentaje(const QString& t) {
    if (!texto::esNumero(t)) return bien(blancos(5));
    const std::optional<Moneda> v = importe(t);
    if (!v) return fallo(FalloCampo::NoCabe);
    if (partir(t).negativo) return fallo(FalloCampo::Negativo);
    // Two digits, comma and two decimals: "7,5" gives "07,50". 100 needs six characters and is
    // refused.
    const QString s = texto::formatear(*v, QStringLiteral("00.00"));
    if (s.size() > 5) return fallo(FalloCampo::NoCabe);
    return bien(s);
}

CampoFormateado porcentajeSinComa(const QString& t, int longitud) {
    if (!texto::esNumero(t)) return bien(QStringLiteral("00000"));
    const std::optional<Moneda> v = importe(t);
    if (!v) return fallo(FalloCampo::NoCabe);
    if (partir(t).negativo) return fallo(FalloCampo::Negativo);
    QString s = texto::formatear(*v, QStringLiteral("00.00"));
    s.remove(QLatin1Char(','));  // "2100"; 100 gives "10000"
    // Without its comma 100 has five digits, so it is accepted only in a field of 5 positions.
    // There 21 becomes "2100" and then "02100".
    if (s.size() > 4) return s == QLatin1String("10000") && longitud == 5 ? bien(s) : fallo(FalloCampo::NoCabe);
    if (longitud == 5) return bien(QLatin1Char('0') + s);
    if (longitud == 3) return bien(s.mid(1));
    return bien(s);
}

CampoFormateado porcentajeEntero(const QString& t, int longitud, int decimales) {
    const int d = qBound(0, decimales, 4);  // amounts carry four decimals
    if (!texto::esNumero(t)) return bien(ceros(longitud + d));
    const std::optional<Moneda> v = importe(t);
    if (!v) return fallo(FalloCampo::NoCabe);
    if (partir(t).negativo) return fallo(FalloCampo::Negativo);
    QString patron = QStringLiteral("0");
    if (d > 0) patron += QLatin1Char('.') + ceros(d);
    // The formatted amount is split again to drop the comma and fill only the whole part: "7,5"
    // with 3 positions and 2 decimals gives "00750".
    const Numero n = partir(texto::formatear(*v, patron));
    if (n.entero.size() > longitud) return fallo(FalloCampo::NoCabe);
    return bien(rellenar(n.entero, longitud) + n.fraccion);
}

CampoFormateado telefono(QString t) {
    // Separators are removed before the number test: "91 555/12" becomes "9155512". The result
    // keeps its own length, without filling.
    for (const QChar c : QStringLiteral("- .*()/")) shell::QuitarCaracter(t, c);
    return bien(texto::esNumero(t) ? t : QStringLiteral("0"));
}

}  // namespace

CampoFormateado FormatearCampoTelematico(const QString& valor, const QString& claseIn, int longitud, int decimales,
                                         const QString& formato, const QString& modelo, SignoCampo signo) {
    QString clase = claseIn.trimmed();
    const bool formato3 = formato == QLatin1String("0.000");
    // Must come before the general "N" rule below, which would otherwise turn these fields into
    // "D". The two differ in the sign, "-" against "N", and in the blank "C" keeps at some widths.
    if ((modelo == QLatin1String("420") || modelo == QLatin1String("421") || modelo == QLatin1String("425")) &&
        clase == QLatin1String("N") && formato3) {
        clase = QStringLiteral("C");
        longitud -= 2;
        decimales = 2;
    }
    if (formato == QLatin1String("0.00") && clase == QLatin1String("N")) {
        clase = QStringLiteral("D");
        // This format sets the width itself, 10 whole digits and 2 decimals, and ignores the one
        // passed in.
        longitud = 10;
        decimales = 2;
    }
    if (formato3 && clase == QLatin1String("N")) {
        clase = QStringLiteral("D");
        // The decimals are taken out of the given width, so a field of 17 becomes 15 + 2 and still
        // fills 17. The "Y", "X" and "Z" rules do the same with 2, 5 and 6.
        longitud -= 2;
        decimales = 2;
    }
    if (formato3 && clase == QLatin1String("Y")) {
        longitud -= 2;
        decimales = 2;
    }
    if (formato3 && clase == QLatin1String("X")) {
        longitud -= 5;
        decimales = 5;
    }
    if (modelo == QLatin1String("303") && clase == QLatin1String("Z")) {
        clase = QStringLiteral("C");
        longitud -= 6;
        decimales = 6;
    }

    // Lower-cased for letraPlana; the text formatter raises it again at the end.
    const QString t = valor.trimmed().toLower();
    // Tested after the rules above, so the blanks cover the adjusted whole part and decimals
    // together.
    if (t.isEmpty()) return bien(blancos(longitud + decimales));

    if (clase == QLatin1String("A")) return texto(t, longitud);
    if (clase == QLatin1String("N")) return entero(t, longitud, signo);
    if (clase == QLatin1String("D") || clase == QLatin1String("Y") || clase == QLatin1String("X") ||
        clase == QLatin1String("C"))
        return conDecimales(t, clase, longitud, decimales, signo);
    if (clase == QLatin1String("%")) return porcentaje(t);
    if (clase == QLatin1String("P")) return porcentajeSinComa(t, longitud);
    if (clase == QLatin1String("P1")) return porcentajeEntero(t, longitud, decimales);
    if (clase == QLatin1String("T")) return telefono(t);
    return bien(t);
}

QString MensajeImporteNoCabe(const QString& modelo, int pagina, int casilla) {
    // The box fills %1 and the page %2, the reverse of the parameter order; both are int, so a
    // swap would compile. The three message functions share this order.
    return QStringLiteral("El importe de la casilla %1 de la página %2 del modelo %3 no cabe en el fichero.")
        .arg(QString::number(casilla), QString::number(pagina), modelo);
}

QString MensajeImporteNegativo(const QString& modelo, int pagina, int casilla) {
    return QStringLiteral("El importe de la casilla %1 de la página %2 del modelo %3 es negativo y su campo del "
                          "fichero no lleva signo.")
        .arg(QString::number(casilla), QString::number(pagina), modelo);
}

QString MensajeCasillaInexistente(const QString& modelo, int pagina, int casilla) {
    return QStringLiteral("La casilla %1 de la página %2 del modelo %3 no existe en el impreso.")
        .arg(QString::number(casilla), QString::number(pagina), modelo);
}

}  // namespace tesmira::output
