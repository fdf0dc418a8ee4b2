/*
 * Converts text between UTF-16 and Windows-1252, and builds form encoding and XML handling around
 * that, with line splitting beside them. One table, kAlto, serves both directions: decoding
 * indexes it by byte and encoding searches it for the character, so a change there keeps the two
 * in step. The XML pair shares codificacionDeclarada, so a document goes back to bytes in the
 * encoding it was read with as long as its declaration is unchanged.
 */
#include "platform/text/codec.h"

#include <QStringList>

namespace tesmira::texto {

namespace {

// 0x80..0x9F. The five bytes Windows-1252 leaves undefined map to the C1 control
// of the same value, so any byte string survives a decode and encode unchanged.
constexpr char16_t kAlto[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// Byte for a code point, or -1.
int byteDe(char32_t u) {
    // Outside 0x80..0x9F byte and code point are equal; the rest is searched, so U+20AC, at index
    // 0, gives 0x80. U+0080 itself is in neither and gives -1.
    if (u < 0x80 || (u >= 0xA0 && u <= 0xFF)) return static_cast<int>(u);
    for (int i = 0; i < 32; ++i)
        if (kAlto[i] == u) return 0x80 + i;
    return -1;
}

}  // namespace

QByteArray aWindows1252(const QString& texto) {
    // Written in place: whole files go through here.
    QByteArray r(texto.size(), Qt::Uninitialized);
    // Each UTF-16 unit yields at most one byte, so the text's length is room enough and n never
    // passes i.
    char* d = r.data();
    qsizetype n = 0;
    const QChar* s = texto.constData();
    const qsizetype largo = texto.size();
    constexpr qsizetype kBloque = 16;
    auto propio = [](char16_t c) { return (c < 0x80) | ((c >= 0xA0) & (c <= 0xFF)); };
    for (qsizetype i = 0; i < largo; ++i) {
        // Most characters are their own byte: a block of them is copied at once.
        while (i + kBloque <= largo) {
            bool todos = true;
            for (qsizetype k = 0; k < kBloque; ++k) todos &= propio(s[i + k].unicode());
            if (!todos) break;
            for (qsizetype k = 0; k < kBloque; ++k) d[n + k] = static_cast<char>(s[i + k].unicode());
            i += kBloque;
            n += kBloque;
        }
        // The block loop may stop exactly at the end: 32 plain characters are two blocks and leave
        // i at 32, with nothing to read.
        if (i >= largo) break;
        char32_t u = s[i].unicode();
        if (propio(static_cast<char16_t>(u))) {
            d[n++] = static_cast<char>(u);
            continue;
        }
        // A pair stands for one character; a lone half has no byte.
        if (s[i].isHighSurrogate() && i + 1 < largo && s[i + 1].isLowSurrogate()) {
            u = QChar::surrogateToUcs4(s[i], s[i + 1]);
            ++i;
        } else if (s[i].isSurrogate()) {
            // U+FFFD has no byte either, so it comes out as '?' below.
            u = 0xFFFD;
        }
        const int b = byteDe(u);
        d[n++] = static_cast<char>(b < 0 ? '?' : b);
    }
    r.truncate(n);
    return r;
}

QString desdeWindows1252(const QByteArray& bytes) {
    QString r;
    r.resize(bytes.size());
    QChar* d = r.data();
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        // Through unsigned char, since a signed char would make bytes from 0x80 up negative and
        // break the range test and the index.
        auto b = static_cast<unsigned char>(bytes[i]);
        d[i] = (b >= 0x80 && b < 0xA0) ? QChar(kAlto[b - 0x80]) : QChar(b);
    }
    return r;
}

bool representableEnWindows1252(const QString& texto) {
    for (char32_t u : texto.toUcs4())
        if (byteDe(u) < 0) return false;
    return true;
}

QStringList dividirLineas(const QString& texto) {
    QStringList r;
    qsizetype inicio = 0;
    const qsizetype n = texto.size();
    for (qsizetype i = 0; i < n; ++i) {
        if (texto[i] == '\r' || texto[i] == '\n') {
            r << texto.mid(inicio, i - inicio);
            // CR LF is taken as one break; otherwise each would add an empty line.
            if (texto[i] == '\r' && i + 1 < n && texto[i + 1] == '\n') ++i;
            inicio = i + 1;
        }
    }
    if (inicio < n) r << texto.mid(inicio);
    return r;
}

QString codificarFormulario(const QString& texto) {
    static const char kHex[] = "0123456789ABCDEF";
    QString r;
    for (char c : aWindows1252(texto)) {
        // "Año 1" becomes "A%F1o+1"; a character without a byte arrives here as '?' and leaves as
        // "%3F".
        auto b = static_cast<unsigned char>(c);
        if (b == ' ') r += '+';
        else if ((b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || (b >= '0' && b <= '9')) r += QChar(b);
        else { r += '%'; r += QChar(kHex[b >> 4]); r += QChar(kHex[b & 15]); }
    }
    return r;
}

QString escaparXml(const QString& texto) {
    // One pass over the source, so the '&' of an entity just written is not escaped again.
    QString r;
    r.reserve(texto.size());
    for (QChar c : texto) {
        switch (c.unicode()) {
        case '&': r += QStringLiteral("&amp;"); break;
        case '<': r += QStringLiteral("&lt;"); break;
        case '>': r += QStringLiteral("&gt;"); break;
        case '"': r += QStringLiteral("&quot;"); break;
        case '\'': r += QStringLiteral("&apos;"); break;
        default: r += c;
        }
    }
    return r;
}

namespace {
enum class CodificacionXml { Utf8, Latin1, Windows1252 };
CodificacionXml codificacionDeclarada(const QByteArray& inicio) {
    // Without "?>" in the bytes given, the declaration counts as empty and UTF-8 is taken. The
    // encoding's name is looked for anywhere in the declaration, in either case of letters.
    const qsizetype fin = inicio.indexOf("?>");
    const QByteArray declaracion = inicio.left(fin < 0 ? 0 : fin).toLower();
    if (!declaracion.startsWith("<?xml")) return CodificacionXml::Utf8;
    if (declaracion.contains("iso-8859-1") || declaracion.contains("latin1")) return CodificacionXml::Latin1;
    if (declaracion.contains("windows-1252")) return CodificacionXml::Windows1252;
    return CodificacionXml::Utf8;
}
}  // namespace

QString desdeXmlDeclarado(const QByteArray& bytes) {
    switch (codificacionDeclarada(bytes.left(200))) {
    case CodificacionXml::Latin1: return QString::fromLatin1(bytes);
    case CodificacionXml::Windows1252: return desdeWindows1252(bytes);
    case CodificacionXml::Utf8: break;
    }
    return QString::fromUtf8(bytes);
}

QByteArray aXmlDeclarado(const QString& documento) {
    // Only the first 200 characters are turned to Latin-1 here, to find the declaration; the
    // document itself is encoded from the original text.
    switch (codificacionDeclarada(documento.left(200).toLatin1())) {
    case CodificacionXml::Latin1: return documento.toLatin1();
    case CodificacionXml::Windows1252: return aWindows1252(documento);
    case CodificacionXml::Utf8: break;
    }
    return documento.toUtf8();
}

}  // namespace tesmira::texto
