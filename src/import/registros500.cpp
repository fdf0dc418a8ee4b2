#include "import/registros500.h"

#include <array>

#include <QSaveFile>

#include "platform/text/codec.h"
#include "platform/text/formato.h"

namespace tesmira::import {

namespace {

constexpr int kLongitud = 500;

}  // namespace

bool AnadirImporteFijo(QString& destino, Moneda valor, QChar signo, int enteros, int decimales) {
    const bool conSigno = signo == u'S';
    const std::int64_t diezmil = valor.abs().diezmilesimas();
    // The integer digits, least significant first.
    char16_t cifras[24];
    int n = 0;
    for (std::int64_t e = diezmil / Moneda::kEscala; n == 0 || e > 0; e /= 10) cifras[n++] = u'0' + e % 10;
    const bool cero = n == 1 && cifras[0] == u'0';
    const int cabe = conSigno ? enteros - 1 : enteros;
    if (cabe < 0 || (n > cabe && !(cabe == 0 && cero))) return false;
    // Four stored decimals, of which the first `decimales` are kept (all four when
    // none is asked for by a negative count), then zeros.
    const int fraccion = static_cast<int>(diezmil % Moneda::kEscala);
    const int conDecimales = decimales < 0 ? 4 : decimales;
    const qsizetype inicio = destino.size();
    destino.resize(inicio + enteros + conDecimales);
    QChar* p = destino.data() + inicio;
    for (int i = 0; i < enteros; ++i) {
        const int k = enteros - 1 - i;
        p[i] = k < n ? cifras[k] : u'0';
    }
    if (conSigno && enteros > 0) p[0] = valor.esNegativa() ? u'N' : u' ';
    static constexpr int kPesos[] = {1000, 100, 10, 1};
    for (int j = 0; j < conDecimales; ++j) p[enteros + j] = j < 4 ? QChar(u'0' + fraccion / kPesos[j] % 10) : QChar(u'0');
    return true;
}

namespace {

std::optional<QString> formatear(Moneda valor, QChar signo, int enteros, int decimales) {
    QString r;
    if (!AnadirImporteFijo(r, valor, signo, enteros, decimales)) return std::nullopt;
    return r;
}

// ISO-8859-1 without its control block: what the designs' character set holds.
bool enJuegoDeCaracteres(char16_t c) { return c >= 0x20 && c <= 0xFF && !(c >= 0x7F && c <= 0x9F); }


// The caron S has no ISO-8859-1 byte (0x8A/0x9A are control codes there); any
// other character outside the set, a line break included, becomes a blank.
void plegar(QChar* c, QChar* fin) {
    for (; c != fin; ++c) {
        if (c->unicode() == 0x0160 || c->unicode() == 0x0161)
            *c = u'S';
        else if (!enJuegoDeCaracteres(c->unicode()))
            *c = u' ';
    }
}

}  // namespace

std::optional<QString> FormatearImporteFijo(Moneda valor, QChar signo, int enteros, int decimales) {
    return formatear(valor, signo, enteros, decimales);
}

std::optional<QString> FormatearImporteFijo(const QString& valor, QChar signo, int enteros, int decimales) {
    const QString t = valor.trimmed().toLower();
    if (t.isEmpty() || !texto::esNumero(t)) return QString(enteros + decimales, u' ');
    std::optional<Moneda> m;
    try {
        m = texto::valorMoneda(t);
    } catch (const DesbordamientoMoneda&) {
        return std::nullopt;
    }
    return formatear(*m, signo, enteros, decimales);
}

Registros500& ListaRegistros500() {
    static Registros500 lista;
    return lista;
}

void SustituirCaracter138(QString& texto) {
    const qsizetype i = texto.indexOf(QChar(0x0160));  // Š, byte 138 of Windows-1252
    if (i >= 0) texto[i] = QChar(0x0161);               // š, byte 154
}

void NormalizarRegistro500(QString& registro) {
    if (registro.size() > kLongitud)
        registro.truncate(kLongitud);
    else
        registro.resize(kLongitud, u' ');
    // Upper case, then the folds in their order, as one table over ISO-8859-1.
    static const std::array<char16_t, 256> kTabla = [] {
        std::array<char16_t, 256> t{};
        static const std::pair<char16_t, char16_t> kCambios[] = {
            {u'Ó', u'O'}, {u'Í', u'I'}, {u'Á', u'A'}, {u'É', u'E'}, {u'Ú', u'U'},
            {u'(', u' '}, {u'$', u' '}, {u')', u' '},
        };
        for (char16_t c = 0; c < 256; ++c) {
            // One character for one, so the record keeps its width; a capital outside
            // the character set (µ, ÿ) leaves the letter as it is.
            const QChar mayuscula = QChar(c).toUpper();
            char16_t m = mayuscula.unicode() <= 0xFF ? mayuscula.unicode() : c;
            for (const auto& [de, a] : kCambios)
                if (m == de) m = a;
            t[c] = enJuegoDeCaracteres(m) ? m : u' ';
        }
        return t;
    }();
    for (QChar& c : registro) {
        const char16_t u = c.unicode();
        if (u <= 0xFF) {
            c = kTabla[u];
        } else if (u == 0x0160 || u == 0x0161) {
            // The caron S, capital or small: "S" (its Windows-1252 bytes are ISO-8859-1
            // control codes). The euro sign and everything else outside the set: a blank.
            c = u'S';
        } else {
            const char16_t m = QChar(u).toUpper().unicode();
            c = m <= 0xFF ? kTabla[m] : u' ';
        }
    }
    ListaRegistros500().Agregar(registro);
}

QString EscribirLineasFijas(const QString& ruta, const QStringList& lineas) {
    qsizetype total = 0;
    for (const QString& linea : lineas) total += linea.size() + 2;
    QByteArray bytes;
    bytes.reserve(total);
    // One line at a time through the same buffer: a file of thousands of records
    // is never held twice as text.
    QString linea;
    for (const QString& original : lineas) {
        linea.resize(0);
        linea.append(original.constData(), original.size());
        // Every character is then ISO-8859-1 outside 0x80-0x9F, where Windows-1252 agrees.
        plegar(linea.data(), linea.data() + linea.size());
        linea.append(QLatin1String("\r\n"));
        bytes += texto::aWindows1252(linea);
    }
    QSaveFile fichero(ruta);
    if (!fichero.open(QIODevice::WriteOnly) || fichero.write(bytes) != bytes.size() || !fichero.commit())
        return QStringLiteral("No se ha podido grabar el fichero %1: %2").arg(ruta, fichero.errorString());
    return {};
}

QString EscribirRegistros500(const QString& ruta) { return EscribirLineasFijas(ruta, ListaRegistros500().Registros()); }

QString Nif9(const QString& nif) { return CerosIzquierda(nif, 9); }

QString CerosIzquierda(const QString& x, int n) { return x.rightJustified(n, u'0').right(n); }

QString Izquierda(const QString& x, int n) { return x.leftJustified(n, u' ', true); }

}  // namespace tesmira::import
