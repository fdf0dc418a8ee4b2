/*
 * Carries values between a database column and the text box bound to it, steered by the first
 * letter of the field's type code. FicheroToCampo turns a stored value into the text shown,
 * FormatearCampoMnt tidies that text while it is edited, and CampoToFichero turns it back into a
 * value, or into an error that names the column. Amounts pass through Moneda, and list fields swap
 * code and description by matching look-ups in both directions. No state is kept between calls;
 * filling nulls is a separate step.
 */
#include "maintenance/campos.h"

#include <QDateTime>

#include "platform/text/formato.h"
#include "platform/text/variante.h"

namespace tesmira::mnt {

namespace {

// Blanks and letters read as 0, which is how short codes work: in "A15  " the decimals are two
// blanks, and in "LA2  " longitud() sees "A2".
int numero(const QString& t) {
    bool ok = false;
    const int n = t.trimmed().toInt(&ok);
    return ok ? n : 0;
}

using texto::esEntero;
using texto::esMoneda;
using texto::esReal;

QString conComa(QString t) { return t.replace(QLatin1Char('.'), QLatin1Char(',')); }

// A typed amount read strictly: the whole text must be a number ("1.234,50",
// "-12", "7"); nullopt for anything else, or beyond the range of the type.
std::optional<Moneda> leerImporte(const QString& texto) {
    const QString t = texto.trimmed();
    // The shape is checked before the dots go, since afterwards a misplaced one could no longer be
    // noticed. Dots are taken as grouping, so "1.234,50" reaches Moneda as "1234,50".
    if (!texto::esNumero(t)) return std::nullopt;
    QString plano = t;
    plano.remove(QLatin1Char('.'));
    if (plano.startsWith(QLatin1Char('+'))) plano.remove(0, 1);
    if (plano.endsWith(QLatin1Char(','))) plano.chop(1);
    return Moneda::desdeTexto(plano);
}

std::optional<double> leerDoble(const QString& texto) {
    const QString t = texto.trimmed();
    if (!texto::esNumero(t)) return std::nullopt;
    return texto::valorNumero(t);
}

// The numeric value of a stored column for display; nullopt when it is no number.
std::optional<Moneda> importeDe(const QVariant& v) {
    if (esMoneda(v)) return v.value<Moneda>();
    if (esEntero(v)) return Moneda::desdeEntero(v.toLongLong());
    if (esReal(v)) return Moneda::desdeDouble(v.toDouble());
    if (v.metaType().id() == QMetaType::Bool) return Moneda::desdeEntero(v.toBool() ? -1 : 0);
    // The plain reading must come first: leerImporte drops every dot, so a stored "1234.5" would
    // risk being read as 12345.
    const QString t = ValorComoTexto(v).trimmed();
    if (auto m = Moneda::desdeTexto(t)) return m;  // plain "1234.5" / "1234,5"
    return leerImporte(t);                         // grouped "1.234,50"
}

// Typed values are taken directly, without their time. Text is tried in year-first form before
// day-first, and nullopt makes FicheroToCampo show what is stored.
std::optional<QDate> fechaDe(const QVariant& v) {
    if (v.metaType().id() == QMetaType::QDate) return v.toDate();
    if (v.metaType().id() == QMetaType::QDateTime) return v.toDateTime().date();
    const QString t = v.toString().trimmed();
    // The database layer's own text form, with or without a time.
    if (auto f = texto::leerFecha(t.left(10), QStringLiteral("yyyy-mm-dd")); f && (t.size() == 10 || t[10] == ' '))
        return f;
    return texto::leerFecha(t, QStringLiteral("dd-mm-yyyy"));
}

// Display and saving share this test, so a text found by a partial look-up is also turned back
// into its code by one.
bool esPrefijoConceptos(const DefinicionCampo& campo, const QString& ventana) {
    return !campo.lista.anchoDelCampo() && ventana == QLatin1String("Conceptos");
}

QString ceroDecimales(int dd) {
    return dd > 0 ? QStringLiteral("0,") + QString(dd, QLatin1Char('0')) : QStringLiteral("0");
}

}  // namespace

// Padding lets letra() and claseLista() index their characters even for an empty code. Longer
// codes are not cut.
TipoCampoMnt::TipoCampoMnt(const QString& codigo) : codigo_(codigo.leftJustified(5, QLatin1Char(' '))) {}

int TipoCampoMnt::longitud() const { return numero(codigo_.mid(1, 2)); }

int TipoCampoMnt::decimales() const { return numero(codigo_.mid(3, 2)); }

int TipoCampoMnt::anchoPrefijo() const { return numero(codigo_.mid(2, 1)); }

std::optional<int> TipoCampoMnt::maxLength() const {
    switch (letra().unicode()) {
    case 'M': case 'L': return 0;
    case 'A': case 'N': case 'n': case 'F': return longitud();
    // One more place for the decimal comma: "D1102" allows 11 + 2 + 1 = 14 characters. It is added
    // even when there are no decimals.
    case 'D': case 'S': case 'B': return longitud() + decimales() + 1;
    default: return std::nullopt;
    }
}

// "D1102" gives "#,##0.00" grouped and "0.00" ungrouped; with no decimals the dot is left out too.
// A lower-case n gets no pattern, so FicheroToCampo treats it apart.
QString TipoCampoMnt::patron(bool agrupar) const {
    const QString entero = agrupar ? QStringLiteral("#,##0") : QStringLiteral("0");
    switch (letra().unicode()) {
    case 'N': return entero;
    case 'D': case 'S': case 'B': {
        const int dd = decimales();
        return dd > 0 ? entero + QLatin1Char('.') + QString(dd, QLatin1Char('0')) : entero;
    }
    default: return QString();
    }
}

DefinicionCampo DefineCampo(int ayuda, int indice, const QString& columna, const QString& tipo,
                            const QString& lista) {
    DefinicionCampo d;
    d.ayuda = ayuda;
    d.indice = indice;
    d.columna = columna;
    d.tipo = TipoCampoMnt(tipo);
    d.lista = EspecLista(lista);
    return d;
}

bool EsNulo(const QVariant& valor) { return !valor.isValid() || valor.isNull(); }

QString ValorComoTexto(const QVariant& valor) {
    if (EsNulo(valor)) return QString();
    if (esMoneda(valor)) return conComa(valor.value<Moneda>().aTextoDecimal());
    if (esEntero(valor)) return QString::number(valor.toLongLong());
    // Fifteen significant digits hide binary rounding noise: 0.1 + 0.2 shows as "0,3".
    if (esReal(valor)) return conComa(QString::number(valor.toDouble(), 'g', 15));
    if (valor.metaType().id() == QMetaType::QDate)
        return texto::formatearFecha(valor.toDate(), QStringLiteral("dd-mm-yyyy"));
    if (valor.metaType().id() == QMetaType::QDateTime)
        return texto::formatearFecha(valor.toDateTime().date(), QStringLiteral("dd-mm-yyyy"));
    return valor.toString();
}

std::optional<QString> TextoListaDeCampo(const DefinicionCampo& campo, const QVariant& valor,
                                         const QString& ventana) {
    const QString v = ValorComoTexto(valor);
    if (esPrefijoConceptos(campo, ventana))
        return BuscarTextoDeListaParcial(campo.lista.texto(), v, campo.tipo.anchoPrefijo());
    return BuscarTextoDeLista(campo.lista.texto(), v);
}

std::optional<QString> FicheroToCampo(const DefinicionCampo& campo, const QVariant& valor,
                                      const QString& ventana) {
    const QChar letra = campo.tipo.letra();
    switch (letra.unicode()) {
    case 'A': case 'M':
        return ValorComoTexto(valor);
    case 'F': {
        if (ValorComoTexto(valor).isEmpty()) return QString();
        if (auto f = fechaDe(valor)) return texto::formatearFecha(*f, QStringLiteral("dd-mm-yyyy"));
        return ValorComoTexto(valor);  // not a date: shown as stored
    }
    case 'N': case 'D': case 'S': case 'B': {
        // Null and blank show a bare "0" here; it is FormatearCampoMnt that turns an empty D1102
        // text into "0,00".
        if (ValorComoTexto(valor).trimmed().isEmpty()) return QStringLiteral("0");
        const QString patron = campo.tipo.patron(true);
        // A double in a B field is formatted as it is; other numbers go through Moneda and take on
        // its precision.
        if (letra == QLatin1Char('B') && esReal(valor)) return texto::formatear(valor.toDouble(), patron);
        if (auto m = importeDe(valor)) return texto::formatear(*m, patron);
        return ValorComoTexto(valor);
    }
    case 'n': {
        if (ValorComoTexto(valor).trimmed().isEmpty()) return QStringLiteral("0");
        // No pattern is applied, so the number gets neither grouping nor the decimals of the type
        // code.
        if (auto m = importeDe(valor)) return conComa(m->aTextoDecimal());
        return ValorComoTexto(valor);
    }
    case 'L':
        // A code its list lacks is shown as stored, never as "".
        return TextoListaDeCampo(campo, valor, ventana).value_or(ValorComoTexto(valor));
    default:
        return std::nullopt;
    }
}

ValorAGrabar CampoToFichero(const DefinicionCampo& campo, const QString& texto, const QString& ventana,
                            const std::optional<QString>& codigoCrudo) {
    // Starts as NoEscribir, so a path that returns r untouched tells the caller to write nothing.
    ValorAGrabar r;
    auto escribir = [&r](QVariant v) {
        r.accion = ValorAGrabar::Accion::Escribir;
        r.valor = std::move(v);
        return r;
    };
    auto error = [&r](QString m) {
        r.accion = ValorAGrabar::Accion::Error;
        r.mensaje = std::move(m);
        return r;
    };
    const QString t = texto.trimmed();
    // letraGrabar() is upper case, so an n field is saved as N although it is displayed by its own
    // rule.
    switch (campo.tipo.letraGrabar().unicode()) {
    case 'N': case 'D': case 'S': {
        if (t.isEmpty()) return escribir(QVariant::fromValue(Moneda()));
        if (auto m = leerImporte(t)) return escribir(QVariant::fromValue(*m));
        return error(QStringLiteral("El valor del campo ") + campo.columna + QStringLiteral(" no es un número válido."));
    }
    case 'B': {
        if (t.isEmpty()) return escribir(0.0);
        if (auto d = leerDoble(t)) return escribir(*d);
        return error(QStringLiteral("El valor del campo ") + campo.columna + QStringLiteral(" no es un número válido."));
    }
    case 'A': case 'M':
        return escribir(t);
    case 'F': {
        // Empty means Null for a date, while the numeric fields above store zero. It is tested
        // first because LeerFechaCampo gives nullopt for empty and wrong dates alike.
        if (t.isEmpty()) return escribir(QVariant());
        if (auto f = LeerFechaCampo(t)) return escribir(*f);
        return error(QStringLiteral("La fecha del campo ") + campo.columna + QStringLiteral(" no es correcta."));
    }
    case 'L': {
        // A code missing from the list goes back as it was stored.
        std::optional<QString> codigo;
        if (codigoCrudo && texto == *codigoCrudo) codigo = *codigoCrudo;
        else if (esPrefijoConceptos(campo, ventana))
            codigo = BuscarCodigoDeListaParcial(campo.lista.texto(), texto, campo.tipo.anchoPrefijo());
        else
            codigo = BuscarCodigoDeLista(campo.lista.texto(), texto);
        const QString c = codigo.value_or(texto);
        const QChar clase = campo.tipo.claseLista();
        if (clase == QLatin1Char('A')) return escribir(c);
        // The leading zero makes an empty code read as 0 and leaves "12" as 12. A list class other
        // than A or N writes nothing.
        if (clase == QLatin1Char('N')) return escribir(QVariant::fromValue<qlonglong>(texto::valorEntero(QStringLiteral("0") + c)));
        return r;
    }
    default:
        return r;
    }
}

// The letter is compared as it stands, so B and n texts, like those of any letter without a case
// here, come back untouched.
QString FormatearCampoMnt(const DefinicionCampo& campo, const QString& texto, bool agrupar) {
    switch (campo.tipo.letra().unicode()) {
    case 'F':
        return NormalizarFecha(texto);
    case 'N': case 'D': case 'S': {
        const bool n = campo.tipo.letra() == QLatin1Char('N');
        if (texto.trimmed().isEmpty()) return n ? QStringLiteral("0") : ceroDecimales(campo.tipo.decimales());
        // A text that is no number keeps what was typed; the save reports it.
        if (auto m = leerImporte(texto)) return texto::formatear(*m, campo.tipo.patron(agrupar));
        return texto;
    }
    default:
        return texto;
    }
}

QString NormalizarFecha(const QString& texto) {
    const QString t = texto.trimmed();
    if (t.isEmpty() || texto.contains(QLatin1Char('/')) || texto.contains(QLatin1Char('-')) ||
        texto.contains(QLatin1Char('.')))
        return t;
    const qsizetype n = texto.size();
    // Only three to eight digits can be split into day, month and an optional year; other lengths
    // go back trimmed for LeerFechaCampo to judge.
    if (n >= 9 || n <= 2) return t;
    for (QChar c : texto)
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return t;
    QString d = texto;
    // An odd count means the day was typed with one digit: "10324" becomes "010324" and then
    // "01-03-24", and "103" ends as "01-03".
    if (n % 2 == 1) d.prepend(QLatin1Char('0'));
    if (d.size() == 4) return d.left(2) + QLatin1Char('-') + d.mid(2, 2);
    return d.left(2) + QLatin1Char('-') + d.mid(2, 2) + QLatin1Char('-') + d.mid(4);
}

std::optional<QDate> LeerFechaCampo(const QString& texto) {
    const QString t = NormalizarFecha(texto);
    if (t.isEmpty()) return std::nullopt;
    return texto::leerFecha(t, QStringLiteral("dd-mm-yyyy"));
}

QVariant RellenoNulo(int tipoJet) {
    switch (tipoJet) {
    case 1: case 2: case 3: case 4: return QVariant::fromValue<qlonglong>(0);  // YESNO BYTE SHORT LONG
    case 5: return QVariant::fromValue(Moneda());                              // CURRENCY
    case 6: case 7: return 0.0;                                                 // SINGLE DOUBLE
    case 10: case 12: return QStringLiteral(" ");                               // TEXT MEMO
    default: return QVariant();                                                 // DATETIME, binaries
    }
}

// Only nulls are replaced; an empty string already stored stays empty.
QVariant RellenarNulo(int tipoJet, const QVariant& valor) {
    return EsNulo(valor) ? RellenoNulo(tipoJet) : valor;
}

}  // namespace tesmira::mnt
