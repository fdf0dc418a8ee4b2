/*
 * Writes one taxpayer code's rows to a line-based transfer file and reads them back into the
 * databases. The file has six header lines, one descriptor line per table, the value lines and a
 * closing "Fin=" line with row counts. Going out, a value is turned into text, escaped, joined
 * with "|" and passed through a character substitution; coming in, the steps are undone in reverse
 * order. LectorTraspaso checks the header and descriptors on construction, then yields one row per
 * call and counts it. The import runs that reader inside a transaction, so an anomaly found late
 * undoes the rows already written.
 */
#include "dbtools/fichero_traspaso.h"

#include <cfloat>
#include <cmath>
#include <limits>

#include <QBuffer>

#include "maintenance/consultas.h"
#include "platform/text/codec.h"
#include "platform/text/patron.h"
#include "shell/ajustes.h"
#include "shell/errores.h"
#include "shell/utilidades.h"

namespace tesmira::dbtools {

namespace {

// Stands for a CR LF inside a value. It cannot be taken for an escaped byte, which has two
// hexadecimal digits between the brackets, as in "]0D[".
const QString kSaltoEscapado = QStringLiteral("]:[");
const QString kCrLf = QStringLiteral("\r\n");
// Each marker is exactly two characters long; the reader relies on it when it splits an item with
// left(2) and mid(2).
const QString kMarcaN = QStringLiteral("N\u00B7");
const QString kMarcaF = QStringLiteral("F\u00B7");
const QString kMarcaA = QStringLiteral("A\u00B7");
const QString kMarcaM = QStringLiteral("M\u00B7");

const QString kFormato = QStringLiteral("Formato=");
const QString kFin = QStringLiteral("Fin=");

// The five bytes Windows-1252 leaves undefined, as the codec decodes them.
bool indefinido(QChar c) {
    const char16_t u = c.unicode();
    return u == 0x81 || u == 0x8D || u == 0x8F || u == 0x90 || u == 0x9D;
}
bool control(QChar c) { return c.unicode() < 0x20; }

// Such a sign in the data has to be escaped: left as it is, a real "™" would come back from
// DesencriptarASC as "e".
bool esSustituto(QChar c) {
    for (const auto& p : ParesSustitucion())
        if (p.second[0] == c) return true;
    return false;
}

QString numeroLinea(qint64 n) { return QString::number(n); }

QString caracterNoAdmitido() {
    return QStringLiteral("un carácter que no se admite (de control, o que no existe en Windows-1252)");
}

// Table 3 gives "03-". The reader cuts three characters off the line, so the width must stay at
// two digits and the dash.
QString prefijo(int numero) { return QStringLiteral("%1-").arg(numero, 2, 10, QLatin1Char('0')); }

bool esNumero(db::FieldType t) { return db::isNumericType(t); }

// "N·", "F·", "A·", "M·"; "" for a kind the file does not carry.
QString marcador(db::FieldType t) {
    if (esNumero(t)) return kMarcaN;
    if (t == db::FieldType::DateTime) return kMarcaF;
    if (t == db::FieldType::Text) return kMarcaA;
    if (t == db::FieldType::Memo) return kMarcaM;
    return {};
}

QString coma(QString s) { return s.replace(QLatin1Char('.'), QLatin1Char(',')); }

// Null becomes 0, so a null number does not survive the trip. True is -1. A Double takes the
// shortest digits that read back as the same value, without an exponent because formaNumero
// accepts none: 1234.5 gives "1234,5".
QString textoNumero(const db::Value& v) {
    switch (v.kind()) {
    case db::Value::Kind::Null: return QStringLiteral("0");
    case db::Value::Kind::Bool: return v.toBool() ? QStringLiteral("-1") : QStringLiteral("0");
    case db::Value::Kind::Int: return QString::number(v.toInt());
    case db::Value::Kind::Money: return coma(v.toMoneda().aTextoDecimal());
    case db::Value::Kind::Double: return coma(QString::number(v.toDouble(), 'f', QLocale::FloatingPointShortest));
    default: return coma(v.toString());
    }
}

// Null gives an empty text. The time is written only when it is not midnight, so a date takes 10
// characters and a date with time 19; leerFecha tells them apart by that length.
QString textoFecha(const db::Value& v) {
    if (v.isNull()) return {};
    if (v.kind() == db::Value::Kind::DateTime) {
        const QDateTime d = v.toDateTime();
        if (d.time() != QTime(0, 0)) return d.toString(QStringLiteral("dd/MM/yyyy hh:mm:ss"));
        return d.date().toString(QStringLiteral("dd/MM/yyyy"));
    }
    // Read once: every movement carries several dates.
    static const texto::PatronFecha diaMesAnio(QStringLiteral("dd/mm/yyyy"));
    return diaMesAnio(v.toDate());
}

// Strict "-123" or "-123,45" (the file's own form).
bool formaNumero(const QString& t, QString& entero, QString& decimales) {
    // "-12,50" gives "-12" and "50"; "+5", ",5", "5," and "1.000" are refused. The test below 128
    // is needed because isDigit() also accepts the digits of other scripts.
    int i = 0;
    if (t.startsWith(QLatin1Char('-'))) i = 1;
    const int inicio = i;
    while (i < t.size() && t[i].isDigit() && t[i].unicode() < 128) ++i;
    if (i == inicio) return false;
    entero = t.mid(0, i);
    decimales.clear();
    if (i == t.size()) return true;
    if (t[i] != QLatin1Char(',')) return false;
    const int d = ++i;
    while (i < t.size() && t[i].isDigit() && t[i].unicode() < 128) ++i;
    if (i == d || i != t.size()) return false;
    decimales = t.mid(d);
    return true;
}

std::optional<db::Value> leerNumero(const QString& t, db::FieldType tipo) {
    QString entero, decimales;
    if (!formaNumero(t, entero, decimales)) return std::nullopt;
    switch (tipo) {
    case db::FieldType::Currency: {
        auto m = Moneda::desdeTexto(t);
        if (!m) return std::nullopt;
        return db::Value(*m);
    }
    case db::FieldType::Single:
    case db::FieldType::Double: {
        bool ok = false;
        const double d = QString(t).replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
        if (!ok || !std::isfinite(d)) return std::nullopt;
        if (tipo == db::FieldType::Single && std::fabs(d) > FLT_MAX) return std::nullopt;
        return db::Value(d);
    }
    default: break;
    }
    // Whole numbers take no fraction.
    for (QChar c : decimales)
        if (c != QLatin1Char('0')) return std::nullopt;
    bool ok = false;
    // Zeros after the comma are harmless: "5,00" is read as 5, while "5,01" has already been
    // refused above.
    const qlonglong n = entero.toLongLong(&ok);
    if (!ok) return std::nullopt;
    // The 32-bit range serves the whole-number types not named below, and the others narrow it:
    // 256 is refused for a Byte and accepted for a Short. A YesNo takes 1 as well as the -1 that
    // textoNumero writes.
    qlonglong minimo = std::numeric_limits<qint32>::min(), maximo = std::numeric_limits<qint32>::max();
    if (tipo == db::FieldType::Byte) minimo = 0, maximo = 255;
    if (tipo == db::FieldType::Short) minimo = -32768, maximo = 32767;
    if (tipo == db::FieldType::YesNo) minimo = -1, maximo = 1;
    if (n < minimo || n > maximo) return std::nullopt;
    if (tipo == db::FieldType::YesNo) return db::Value(n != 0);
    return db::Value(static_cast<long long>(n));
}

// The length picks the format, and an impossible date such as 31/02/2024 is refused. An empty text
// is not handled here; LeerValorCampo turns it into Null beforehand.
std::optional<db::Value> leerFecha(const QString& t) {
    if (t.size() == 10) {
        const QDate d = QDate::fromString(t, QStringLiteral("dd/MM/yyyy"));
        if (d.isValid()) return db::Value(d);
    } else if (t.size() == 19) {
        const QDateTime d = QDateTime::fromString(t, QStringLiteral("dd/MM/yyyy hh:mm:ss"));
        if (d.isValid()) return db::Value(d);
    }
    return std::nullopt;
}

void escribirLinea(QIODevice& f, const QString& linea) {
    // The line ending is written out as bytes because LectorTraspaso::linea accepts nothing but CR
    // LF.
    const QByteArray b = texto::aWindows1252(linea) + "\r\n";
    if (f.write(b) != b.size())
        throw shell::ErrorApl(db::err::kDiskFull, QStringLiteral("No se ha podido escribir el fichero: ") +
                                                      f.errorString());
}

// The columns of the table as the file carries them (kinds it has no marker
// for left out).
std::vector<const db::FieldDef*> camposEnFichero(const db::TableDef& def) {
    // The result points into `def`, which must outlive it. Descriptor and value lines both take
    // their columns from here, and that common order is all that ties a value to its field.
    std::vector<const db::FieldDef*> c;
    for (const db::FieldDef& f : def.fields)
        if (!marcador(f.type).isEmpty()) c.push_back(&f);
    return c;
}

}  // namespace

// Contains shell::Ejercicio4(), and the reader compares the whole text, so a file loads only while
// that value is the one it was written with.
QString IdentificadorTraspaso() { return QStringLiteral("..QOR") + shell::Ejercicio4() + QStringLiteral(".."); }

QStringList TablasTraspaso() {
    QStringList t;
    mnt::CargarTablasCodigo(t);
    // The position in this list is the table number in the file, so changing the order would
    // change the meaning of the prefixes.
    return t.mid(0, kTablasTraspaso);
}

// Writer, reader and import all choose the database through this function, which keeps them in
// agreement about where a table lives.
db::Database& BaseDeTabla(db::Database& gen, db::Database& apl, const QString& tabla) {
    return tabla.compare(QLatin1String("CONTRIBUYENTES"), Qt::CaseInsensitive) == 0 ? gen : apl;
}

// From one to nine characters. The code also serves as a file name, code + ".QOR", so path
// separators and control characters are refused.
bool CodigoValido(const QString& codigo) {
    if (codigo.isEmpty() || codigo.size() > 9) return false;
    for (QChar c : codigo)
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.category() == QChar::Other_Control) return false;
    return true;
}

// The four two-character sources must stay in front: EncriptarASC tries indexes 0 to 3 as pairs
// and 4 onwards as single characters. Every substitute must be one character above 127, since
// DesencriptarASC copies anything lower unchanged.
const std::array<std::pair<QString, QString>, 13>& ParesSustitucion() {
    // Substitutes are rare signs above 127, none of "¦" and "·", which the
    // lines themselves use.
    static const std::array<std::pair<QString, QString>, 13> pares = {{
        {QStringLiteral("de"), QStringLiteral("\u2020")},  // †
        {QStringLiteral("la"), QStringLiteral("\u2021")},  // ‡
        {QStringLiteral("os"), QStringLiteral("\u2030")},  // ‰
        {QStringLiteral("es"), QStringLiteral("\u2039")},  // ‹
        {QStringLiteral("a"), QStringLiteral("\u203A")},   // ›
        {QStringLiteral("e"), QStringLiteral("\u2122")},   // ™
        {QStringLiteral("o"), QStringLiteral("\u00A4")},   // ¤
        {QStringLiteral("0"), QStringLiteral("\u00A5")},   // ¥
        {QStringLiteral("1"), QStringLiteral("\u00A8")},   // ¨
        {QStringLiteral("|"), QStringLiteral("\u00AF")},   // ¯
        {QStringLiteral(" "), QStringLiteral("\u00B8")},   // ¸
        {QStringLiteral("i"), QStringLiteral("\u00B9")},   // ¹
        {QStringLiteral("n"), QStringLiteral("\u00BE")},   // ¾
    }};
    return pares;
}

// One pass over the line gives what the thirteen replacements one after
// another give: no two-character source ends with the first character of one
// that comes before it in the table, and no substitute is a source.
QString EncriptarASC(const QString& linea) {
    const auto& pares = ParesSustitucion();
    const qsizetype n = linea.size();
    const QChar* e = linea.constData();
    // A replacement is never longer than its source, so a buffer of the line's own length is
    // enough; it is cut to the real length at the end.
    QString s(n, Qt::Uninitialized);
    QChar* d = s.data();
    qsizetype j = 0;
    for (qsizetype i = 0; i < n;) {
        const QChar c = e[i];
        if (i + 1 < n) {
            // Pairs are tried before single characters, so "desde" becomes "†s†". Trying single
            // characters first would replace the "e" on its own.
            int k = 0;
            while (k < 4 && !(c == pares[k].first[0] && e[i + 1] == pares[k].first[1])) ++k;
            if (k < 4) {
                d[j++] = pares[k].second[0];
                i += 2;
                continue;
            }
        }
        // No pair starts here, so the character stands alone: "casas 10" becomes "c›s›s¸¨¥". One
        // without a substitute is copied.
        QChar r = c;
        for (size_t k = 4; k < pares.size(); ++k)
            if (c == pares[k].first[0]) {
                r = pares[k].second[0];
                break;
            }
        d[j++] = r;
        ++i;
    }
    s.truncate(j);
    return s;
}

// Each sign above 127 is looked up by itself, so "†s†" gives "desde" again, and one that is no
// substitute, such as "ñ", is kept. This is unambiguous because EscaparTexto has already turned
// substitutes found in the data into hexadecimal.
QString DesencriptarASC(const QString& linea) {
    const auto& pares = ParesSustitucion();
    QString s;
    s.reserve(linea.size() + linea.size() / 4);
    for (const QChar c : linea) {
        if (c.unicode() < 128) {
            s += c;
            continue;
        }
        bool hecho = false;
        for (const auto& [origen, sustituto] : pares)
            if (c == sustituto[0]) {
                s += origen;
                hecho = true;
                break;
            }
        if (!hecho) s += c;
    }
    return s;
}

// A text field Nombre followed by a date field Fecha gives "A·Nombre|F·Fecha". The table number is
// added by the caller.
QString DescriptorTabla(const db::TableDef& tabla) {
    QStringList items;
    for (const db::FieldDef* f : camposEnFichero(tabla)) items << marcador(f->type) + f->name;
    return items.join(QLatin1Char('|'));
}

// Has to run before the values are joined and substituted. "A|B" becomes "A]7C[B", so splitting at
// "|" later finds only real separators. A "]" is itself written as "]5D["; a "[" needs no escape
// because nothing starts with it.
QString EscaparTexto(const QString& texto) {
    static const char kHex[] = "0123456789ABCDEF";
    QString s;
    s.reserve(texto.size() + 8);
    const qsizetype n = texto.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = texto[i];
        if (c == QLatin1Char('\r') && i + 1 < n && texto[i + 1] == QLatin1Char('\n')) {
            s += kSaltoEscapado;
            ++i;
        } else if (c == QLatin1Char(']') || c == QLatin1Char('|') || control(c) || indefinido(c) || esSustituto(c)) {
            // Takes the first byte of the conversion, so the character must exist in Windows-1252;
            // TablaMdbAsc checks that beforehand with TextoTraspasable. "™" gives "]99[".
            const auto b = static_cast<unsigned char>(texto::aWindows1252(QString(c))[0]);
            s += QLatin1Char(']');
            s += QLatin1Char(kHex[b >> 4]);
            s += QLatin1Char(kHex[b & 15]);
            s += QLatin1Char('[');
        } else {
            s += c;
        }
    }
    return s;
}

// Gives no value when a "]" does not open a complete escape, so a damaged text is reported and not
// half decoded. Hexadecimal letters are accepted in capitals only, as EscaparTexto writes them.
std::optional<QString> DesescaparTexto(const QString& texto) {
    if (!texto.contains(QLatin1Char(']'))) return texto;
    auto hex = [](QChar c) -> int {
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) return c.unicode() - '0';
        if (c >= QLatin1Char('A') && c <= QLatin1Char('F')) return c.unicode() - 'A' + 10;
        return -1;
    };
    QString s;
    s.reserve(texto.size());
    const qsizetype n = texto.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = texto[i];
        if (c != QLatin1Char(']')) {
            s += c;
            continue;
        }
        if (i + 2 < n && texto[i + 1] == QLatin1Char(':') && texto[i + 2] == QLatin1Char('[')) {
            s += kCrLf;
            i += 2;
            continue;
        }
        // Three more characters must follow. In "A]7C[B" the "]" is at 1 and the "[" at 4; 7 and C
        // give 124, which is "|", and the loop goes on at 5 with "B".
        if (i + 3 >= n || texto[i + 3] != QLatin1Char('[')) return std::nullopt;
        const int alto = hex(texto[i + 1]), bajo = hex(texto[i + 2]);
        if (alto < 0 || bajo < 0) return std::nullopt;
        s += texto::desdeWindows1252(QByteArray(1, static_cast<char>(alto * 16 + bajo)));
        i += 3;
    }
    return s;
}

// Used on both sides, before writing and after decoding. A memo may hold CR and LF, together or
// alone; a tab is refused even there.
bool TextoTraspasable(const QString& texto, bool memo) {
    if (!texto::representableEnWindows1252(texto)) return false;
    for (const QChar c : texto) {
        if (indefinido(c)) return false;
        if (control(c) && !(memo && (c == QLatin1Char('\r') || c == QLatin1Char('\n')))) return false;
    }
    return true;
}

// A null text is written as one space and is read back as a space, not as Null. Only text is
// escaped; numbers and dates never contain a separator.
QString ValorDelCampo(const db::Value& valor, db::FieldType tipo) {
    if (esNumero(tipo)) return textoNumero(valor);
    if (tipo == db::FieldType::DateTime) return textoFecha(valor);
    if (valor.isNull()) return QStringLiteral(" ");
    return EscaparTexto(valor.toString());
}

// The marker tells how the file wrote the value, `destino` what the column is here, and the two
// may differ: the text "12" enters a numeric column as 12. No value in the result means the text
// does not fit, and the caller raises the anomaly.
std::optional<db::Value> LeerValorCampo(const QString& texto, const QString& marca, const db::FieldDef& destino) {
    const bool esTexto = marca == kMarcaA || marca == kMarcaM;
    QString t = texto;
    if (esTexto) {
        // An empty piece counts as one space, the same as a null text written by ValorDelCampo.
        if (t.isEmpty()) t = QStringLiteral(" ");
        auto d = DesescaparTexto(t);
        if (!d) return std::nullopt;
        t = std::move(*d);
    }
    if (esNumero(destino.type)) {
        // Only a numeric marker makes an empty piece 0; an empty piece from a date field is
        // refused by a numeric column.
        if (t.isEmpty() && marca == kMarcaN) t = QStringLiteral("0");
        return leerNumero(t, destino.type);
    }
    switch (destino.type) {
    case db::FieldType::DateTime:
        if (t.isEmpty()) return db::Value();
        return leerFecha(t);
    case db::FieldType::Text:
        // A text longer than the column is refused, not cut. A size of 0 sets no limit.
        if (destino.size > 0 && t.size() > destino.size) return std::nullopt;
        return db::Value(t);
    case db::FieldType::Memo: return db::Value(t);
    default: return std::nullopt;
    }
}

QString TextoNoTraspasable::mensaje() const {
    return QStringLiteral("El campo ") + campo + QStringLiteral(" de la tabla ") + tabla +
           QStringLiteral(" del código ") + codigo +
           QStringLiteral(" tiene caracteres que el fichero de traspaso no puede llevar (de control, o que no "
                          "existen en Windows-1252).\r\rEl código ") +
           codigo + QStringLiteral(" no se exportará.");
}

int TablaMdbAsc(db::Database& bd, QIODevice& fichero, const QString& codigo, int numero, const QString& tabla) {
    // Stored returns never travel (their key is not the bare code).
    if (numero == kTablaLiquidaciones || !bd.hasTable(tabla)) return 0;
    const db::TableDef def = bd.tableDef(tabla);
    const auto campos = camposEnFichero(def);
    if (campos.empty()) return 0;
    QStringList columnas;
    for (const db::FieldDef* f : campos) columnas << db::Database::quote(f->name);
    // The columns are named one by one in the order of `campos`, so that rs.value(i) belongs to
    // campos[i].
    db::Recordset rs = bd.openRecordset(QStringLiteral("SELECT ") + columnas.join(QStringLiteral(", ")) +
                                            QStringLiteral(" FROM ") + bd.table(tabla) +
                                            QStringLiteral(" WHERE Codigo = ?"),
                                        {codigo}, db::RecordsetType::Snapshot);
    const QString cabeza = prefijo(numero);
    QString linea;
    int filas = 0;
    for (; !rs.eof(); rs.moveNext()) {
        linea = cabeza;
        for (int i = 0; i < static_cast<int>(campos.size()); ++i) {
            if (i) linea += QLatin1Char('|');
            const db::Value v = rs.value(i);
            const db::FieldType tipo = campos[i]->type;
            // Must come before ValorDelCampo, whose escaping needs characters that fit in one
            // byte. The exception leaves the earlier lines in `fichero`, which is then incomplete
            // and without its closing line.
            if ((tipo == db::FieldType::Text || tipo == db::FieldType::Memo) && !v.isNull() &&
                !TextoTraspasable(v.toString(), tipo == db::FieldType::Memo))
                throw TextoNoTraspasable{tabla, codigo, campos[i]->name};
            linea += ValorDelCampo(v, tipo);
        }
        // The prefix is substituted along with the values: "03-" leaves as "¥3-". The reader
        // therefore has to undo the substitution before it looks at the table number.
        escribirLinea(fichero, EncriptarASC(linea));
        ++filas;
    }
    return filas;
}

void EscribirFicheroTraspaso(db::Database& gen, db::Database& apl, const QString& codigo, QIODevice& salida) {
    QString nombre;
    {
        db::Recordset rs = gen.openRecordset(QStringLiteral("SELECT Apellido1, Apellido2, Nombre FROM ") +
                                                 gen.table(QStringLiteral("Contribuyentes")) +
                                                 QStringLiteral(" WHERE Codigo = ?"),
                                             {codigo}, db::RecordsetType::Snapshot);
        // A code without a row in this table gives an empty name, and the file is still written.
        if (!rs.eof()) nombre = mnt::NombreCompleto(rs);
    }
    // The header is read line by line and checked like the rest: no control
    // characters in it.
    for (QChar& c : nombre)
        if (control(c) || indefinido(c)) c = QLatin1Char(' ');
    escribirLinea(salida, QStringLiteral("[Control]"));
    escribirLinea(salida, QStringLiteral("Identificador=") + IdentificadorTraspaso());
    escribirLinea(salida, QStringLiteral("Nombre=") + nombre);
    // Left empty for PonerIncidencia to fill. The reader finds the header lines by position, so
    // this has to stay the fourth.
    escribirLinea(salida, QStringLiteral("Incidencia="));
    escribirLinea(salida, kFormato + QString::number(kFormatoTraspaso));
    escribirLinea(salida, QString::number(kTablasTraspaso));
    const QStringList tablas = TablasTraspaso();
    for (int k = 0; k < kTablasTraspaso; ++k) {
        db::Database& bd = BaseDeTabla(gen, apl, tablas[k]);
        // A table that does not exist still gets its line, with just its name in capitals. This
        // keeps one descriptor per number, and the reader skips the name because it carries no
        // known marker.
        const QString d = bd.hasTable(tablas[k]) ? DescriptorTabla(bd.tableDef(tablas[k])) : tablas[k].toUpper();
        escribirLinea(salida, EncriptarASC(prefijo(k) + d));
    }
    QStringList filas;
    for (int k = 0; k < kTablasTraspaso; ++k)
        filas << QString::number(TablaMdbAsc(BaseDeTabla(gen, apl, tablas[k]), salida, codigo, k, tablas[k]));
    // One count per table, in table order and including the zeros. It is written last, so a file
    // cut short lacks it.
    escribirLinea(salida, kFin + filas.join(QLatin1Char(';')));
}

std::vector<db::Value> TablaAscMdb(const QString& valores, const QString& codigo,
                                   const FicheroTraspasoCodigo::Tabla& tabla, qint64 linea) {
    QStringList piezas;
    shell::TrocearTexto(valores, QLatin1Char('|'), piezas);
    // Data never contains a bare "|", so there must be exactly as many pieces as descriptor items.
    // Empty `campos` means the destination cannot take rows of this table, and a row for it is an
    // anomaly.
    if (piezas.size() != tabla.items.size() || tabla.campos.isEmpty()) throw AnomaliaTraspaso{tabla.nombre, {}};
    std::vector<db::Value> fila(tabla.campos.size());
    for (int i = 0; i < piezas.size(); ++i) {
        // With items "A·Codigo|A·Vieja|N·Total" and no Vieja in the destination, campoDeItem is 0,
        // -1, 1. The line "7|x|5" then fills position 1 with 5, drops "x", and leaves position 0
        // for the code set at the end.
        const int c = tabla.campoDeItem[i];
        if (c < 0 || c == tabla.campoCodigo) continue;
        const db::FieldDef& def = tabla.defs[c];
        auto v = LeerValorCampo(piezas[i], tabla.items[i].left(2), def);
        if (!v) throw AnomaliaTraspaso{tabla.nombre, {}};
        // Checking the raw line in linea() is not enough: an escape such as "]09[" looks harmless
        // there and becomes a control character only when decoded.
        if (v->kind() == db::Value::Kind::Text &&
            !TextoTraspasable(v->toString(), def.type == db::FieldType::Memo))
            throw AnomaliaTraspaso{tabla.nombre, QStringLiteral("La línea ") + numeroLinea(linea) +
                                                     QStringLiteral(" del fichero del código ") + codigo +
                                                     QStringLiteral(" tiene en el campo ") + def.name +
                                                     QStringLiteral(" de ") + tabla.nombre + QStringLiteral(" ") +
                                                     caracterNoAdmitido() + QStringLiteral(".")};
        if (def.isCounter() && !v->isNull() && v->toInt() >= kMaxContadorTraspaso)
            throw AnomaliaTraspaso{
                tabla.nombre, QStringLiteral("La línea ") + numeroLinea(linea) +
                                  QStringLiteral(" del fichero del código ") + codigo +
                                  QStringLiteral(" lleva en el campo ") + def.name + QStringLiteral(" de ") +
                                  tabla.nombre + QStringLiteral(" el valor ") + v->toString() +
                                  QStringLiteral(", fuera del rango de los contadores (hasta ") +
                                  QString::number(kMaxContadorTraspaso - 1) + QStringLiteral(").")};
        fila[c] = std::move(*v);
    }
    // A row always belongs to the code being imported.
    fila[tabla.campoCodigo] = db::Value(codigo);
    return fila;
}

void LectorTraspaso::anomalia(const QString& mensaje) const { throw AnomaliaTraspaso{codigo_, mensaje}; }

// Returns false only at the end of the file; a read error or a malformed line throws. The text
// comes back without its CR LF.
bool LectorTraspaso::linea(QString& texto) {
    // At most one byte more than a whole line of the largest size.
    const QByteArray b = entrada_.readLine(kMaxLineaTraspaso + 4);
    if (b.isEmpty()) {
        if (entrada_.atEnd()) return false;
        throw shell::ErrorApl(db::err::kDiskFull,
                              QStringLiteral("No se ha podido leer el fichero: ") + entrada_.errorString());
    }
    // Counted before the checks, so that the messages name the very line that fails, starting from
    // 1.
    ++numLinea_;
    leidos_ += b.size();
    auto enLinea = [this] {
        return QStringLiteral("La línea ") + numeroLinea(numLinea_) + QStringLiteral(" del fichero del código ") + codigo_;
    };
    // The order of these checks picks the message. An overlong line is read only in part and lacks
    // its CR LF, so the length goes first or it would be reported as cut off.
    if (b.size() > kMaxLineaTraspaso + 2) anomalia(enLinea() + QStringLiteral(" es demasiado larga."));
    if (b.endsWith('\n') && !b.endsWith("\r\n")) anomalia(enLinea() + QStringLiteral(" no termina en CR LF."));
    if (!b.endsWith("\r\n"))
        anomalia(QStringLiteral("El fichero del código ") + codigo_ + QStringLiteral(" está incompleto: su línea ") +
                 numeroLinea(numLinea_) + QStringLiteral(" está cortada."));
    // Control characters within values travel escaped, so one found in the raw line was not
    // written by EscaparTexto.
    texto = texto::desdeWindows1252(b.left(b.size() - 2));
    for (const QChar c : texto)
        if (control(c) || indefinido(c))
            anomalia(enLinea() + QStringLiteral(" tiene ") + caracterNoAdmitido() + QStringLiteral("."));
    return true;
}

LectorTraspaso::LectorTraspaso(QIODevice& entrada, const QString& codigo, db::Database& gen, db::Database& apl)
    : entrada_(entrada), codigo_(codigo), filas_(kTablasTraspaso, 0) {
    const QString fichero = codigo;
    QString cabecera[6];
    for (int i = 0; i < 6; ++i)
        if (!linea(cabecera[i])) throw AnomaliaTraspaso{fichero, {}};
    const QString &primera = cabecera[0], &id = cabecera[1], &nombre = cabecera[2], &incidencia = cabecera[3];
    if (primera != QLatin1String("[Control]") || id != QStringLiteral("Identificador=") + IdentificadorTraspaso() ||
        !nombre.startsWith(QLatin1String("Nombre=")) || !incidencia.startsWith(QLatin1String("Incidencia=")))
        throw AnomaliaTraspaso{fichero, {}};
    // The key is checked before its value to give two messages: a fifth line that is not
    // "Formato=" means an older file, a different number another version.
    if (!cabecera[4].startsWith(kFormato))
        anomalia(QStringLiteral("El fichero del código ") + codigo +
                 QStringLiteral(" es de una versión anterior del programa y no se puede importar.\r\r"
                                "Expórtelo de nuevo con esta versión del programa."));
    if (cabecera[4] != kFormato + QString::number(kFormatoTraspaso))
        anomalia(QStringLiteral("El fichero del código ") + codigo +
                 QStringLiteral(" es de otra versión del programa y no se puede importar."));
    // 14, 7 and 11 are the lengths of "Identificador=", "Nombre=" and "Incidencia=", keys checked
    // above.
    f_.identificador = id.mid(14);
    f_.nombre = nombre.mid(7);
    f_.incidencia = incidencia.mid(11).trimmed();
    bool ok = false;
    // The "0" in front makes an empty line read as 0 instead of failing to parse; the comparison
    // then refuses it as a wrong count.
    f_.numTablas = (QStringLiteral("0") + cabecera[5]).toInt(&ok);
    if (!ok || f_.numTablas != kTablasTraspaso) throw AnomaliaTraspaso{fichero, {}};

    const QStringList tablas = TablasTraspaso();
    f_.tablas.resize(kTablasTraspaso);
    for (int k = 0; k < kTablasTraspaso; ++k) {
        QString l;
        if (!linea(l)) throw AnomaliaTraspaso{fichero, {}};
        const QString d = DesencriptarASC(l);
        if (!d.startsWith(prefijo(k))) throw AnomaliaTraspaso{tablas[k], {}};
        f_.descriptores << d.mid(3);
        FicheroTraspasoCodigo::Tabla& t = f_.tablas[k];
        t.nombre = tablas[k];
        db::Database& bd = BaseDeTabla(gen, apl, tablas[k]);
        // Such a table keeps an empty `campos`. Its descriptor is stored but not analysed, and a
        // value line for it is refused later.
        if (k == kTablaLiquidaciones || !bd.hasTable(tablas[k])) continue;
        const db::TableDef def = bd.tableDef(tablas[k]);
        shell::TrocearTexto(d.mid(3), QLatin1Char('|'), t.items);
        for (const QString& item : t.items) {
            const QString marca = item.left(2);
            int c = -1;
            // Fields are matched by name, so the destination may have its columns in another order
            // or have extra ones.
            const int pos = def.fieldPosition(item.mid(2));
            const bool conocida = marca == kMarcaN || marca == kMarcaF || marca == kMarcaA || marca == kMarcaM;
            // A field the destination lacks is skipped; a repeated one too.
            if (conocida && pos >= 0 && !t.campos.contains(def.fields[pos].name, Qt::CaseInsensitive)) {
                // The index of the new entry: `campos` and `defs` grow together, while campoDeItem
                // gets one entry for each item, -1 when it is skipped.
                c = static_cast<int>(t.campos.size());
                t.campos << def.fields[pos].name;
                t.defs.push_back(def.fields[pos]);
            }
            t.campoDeItem.push_back(c);
        }
        for (int c = 0; c < t.campos.size() && t.campoCodigo < 0; ++c)
            if (t.campos[c].compare(QLatin1String("Codigo"), Qt::CaseInsensitive) == 0) t.campoCodigo = c;
        // A file without the code column can still be loaded: the column is added at the end and
        // TablaAscMdb fills it with the code being imported.
        if (t.campoCodigo < 0 && def.fieldPosition(QStringLiteral("Codigo")) >= 0) {
            t.campoCodigo = static_cast<int>(t.campos.size());
            const db::FieldDef& fc = def.fields[def.fieldPosition(QStringLiteral("Codigo"))];
            t.campos << fc.name;
            t.defs.push_back(fc);
        }
        // Without a code column the table cannot hold the code's rows.
        if (t.campoCodigo < 0) {
            t.campos.clear();
            t.defs.clear();
        }
    }
}

void LectorTraspaso::comprobarFin(const QString& registro) {
    const QString inicio = QStringLiteral("El fichero del código ") + codigo_;
    const QStringList cuentas = registro.mid(kFin.size()).split(QLatin1Char(';'));
    if (cuentas.size() != kTablasTraspaso)
        anomalia(inicio + QStringLiteral(" tiene un registro final que no se entiende (línea ") +
                 numeroLinea(numLinea_) + QStringLiteral(")."));
    for (int k = 0; k < kTablasTraspaso; ++k) {
        bool ok = !cuentas[k].isEmpty();
        // Digits are checked one by one because toLongLong() would also accept forms such as "+3"
        // or "-1", which the writer never produces.
        for (const QChar c : cuentas[k]) ok = ok && c.unicode() >= '0' && c.unicode() <= '9';
        const qint64 n = ok ? cuentas[k].toLongLong(&ok) : -1;
        if (!ok)
            anomalia(inicio + QStringLiteral(" tiene un registro final que no se entiende (línea ") +
                     numeroLinea(numLinea_) + QStringLiteral(")."));
        // Catches lines lost or added in the middle: if one of twelve rows is missing, 11 were
        // counted against the 12 declared.
        if (n != filas_[k])
            anomalia(inicio + QStringLiteral(" está incompleto o alterado: la tabla ") + f_.tablas[k].nombre +
                     QStringLiteral(" tiene ") + QString::number(filas_[k]) +
                     QStringLiteral(" registros y su registro final indica ") + QString::number(n) +
                     QStringLiteral("."));
    }
    QString resto;
    // Empty lines may follow the closing one, but anything else is an anomaly. terminado_ is set
    // only when all of this has passed.
    while (linea(resto))
        if (!resto.isEmpty())
            anomalia(inicio + QStringLiteral(" tiene líneas después de su registro final (línea ") +
                     numeroLinea(numLinea_) + QStringLiteral(")."));
    terminado_ = true;
}

bool LectorTraspaso::siguiente(int& t, std::vector<db::Value>& fila) {
    // Once the closing line has been verified, further calls return false without touching the
    // device.
    if (terminado_) return false;
    QString l;
    for (;;) {
        if (!linea(l))
            anomalia(QStringLiteral("El fichero del código ") + codigo_ +
                     QStringLiteral(" está incompleto: le falta el registro final."));
        if (l.isEmpty()) continue;
        // Compared before the substitution is undone, since the writer leaves this line in plain
        // text. A value line starts with its table number, so the two cannot be confused.
        if (l.startsWith(kFin)) {
            comprobarFin(l);
            return false;
        }
        const QString d = DesencriptarASC(l);
        bool esNum = false;
        t = d.left(2).toInt(&esNum);
        // The length test protects the three indexes that follow. Both digits are tested because
        // toInt() alone would accept "+5" as a number.
        if (d.size() < 3 || !d[0].isDigit() || !d[1].isDigit() || d[2] != QLatin1Char('-') || !esNum || t < 0 ||
            t >= kTablasTraspaso)
            throw AnomaliaTraspaso{codigo_, {}};
        if (t == kTablaLiquidaciones) throw AnomaliaTraspaso{f_.tablas[t].nombre, {}};
        fila = TablaAscMdb(d.mid(3), codigo_, f_.tablas[t], numLinea_);
        // Counted only once the row has been read in full; comprobarFin compares these totals with
        // the closing line.
        ++filas_[t];
        return true;
    }
}

FicheroTraspasoCodigo LeerFicheroTraspaso(const QByteArray& bytes, const QString& codigo, db::Database& gen,
                                          db::Database& apl) {
    QBuffer b;
    b.setData(bytes);
    b.open(QIODevice::ReadOnly);
    LectorTraspaso lector(b, codigo, gen, apl);
    int t = 0;
    std::vector<db::Value> fila;
    // The rows are thrown away: the loop is there to carry every line through the checks of a real
    // import, closing counts included, without writing to the databases.
    while (lector.siguiente(t, fila)) {
    }
    return lector.fichero();
}

void TraspasoAscMdbCodigo(QIODevice& entrada, const QString& codigo, db::Database& gen, db::Database& apl,
                          const std::function<void(qint64)>& progreso, const std::function<void(int)>& trasFila) {
    // Built before the transaction starts, so a bad header or descriptor throws with nothing
    // deleted.
    LectorTraspaso lector(entrada, codigo, gen, apl);
    const FicheroTraspasoCodigo& f = lector.fichero();
    std::vector<QString> sql(kTablasTraspaso);
    for (int k = 0; k < kTablasTraspaso; ++k) {
        const FicheroTraspasoCodigo::Tabla& t = f.tablas[k];
        if (t.campos.isEmpty()) continue;
        db::Database& bd = BaseDeTabla(gen, apl, t.nombre);
        QStringList columnas, marcas;
        for (const QString& c : t.campos) {
            columnas << db::Database::quote(c);
            marcas << QStringLiteral("?");
        }
        // Columns follow the order of `campos`, which is also that of the row siguiente() returns,
        // so the row is bound as it comes. The text stays empty for a table without columns, and
        // TablaAscMdb refuses rows for those.
        sql[k] = QStringLiteral("INSERT INTO ") + bd.table(t.nombre) + QStringLiteral(" (") +
                 columnas.join(QStringLiteral(", ")) + QStringLiteral(") VALUES (") +
                 marcas.join(QStringLiteral(", ")) + QStringLiteral(")");
    }
    db::Workspace& ws = gen.workspace();
    ws.beginTrans();
    try {
        for (int k = 0; k < kTablasTraspaso; ++k) {
            // This table never travels in the file, so deleting its rows would lose them with
            // nothing to replace them.
            if (k == kTablaLiquidaciones) continue;
            const QString& nombre = f.tablas[k].nombre;
            db::Database& bd = BaseDeTabla(gen, apl, nombre);
            if (!bd.hasTable(nombre)) continue;
            // Also done for tables with no rows in the file: after the import the code has the
            // rows of the file and no older ones.
            bd.execute(QStringLiteral("DELETE FROM ") + bd.table(nombre) + QStringLiteral(" WHERE Codigo = ?"), {codigo});
        }
        // Rows are written as they are read: a later anomaly rolls them back.
        int hechas = 0;
        int t = 0;
        std::vector<db::Value> fila;
        // One notice per 1,048,576 bytes read. The next threshold counts from the current
        // position, so a row that crosses several gives a single notice.
        constexpr qint64 kCadaProgreso = qint64(1) << 20;
        qint64 aviso = kCadaProgreso;
        while (lector.siguiente(t, fila)) {
            BaseDeTabla(gen, apl, f.tablas[t].nombre).execute(sql[t], fila);
            if (trasFila) trasFila(++hechas);
            if (progreso && lector.leidos() >= aviso) {
                progreso(lector.leidos());
                aviso = lector.leidos() + kCadaProgreso;
            }
        }
        // Reached only after siguiente() has returned false, which requires a closing line whose
        // counts match; a truncated file throws before this point.
        ws.commitTrans();
    } catch (...) {
        try {
            // A failure of the rollback itself is swallowed so that the caller receives the
            // exception that stopped the import.
            ws.rollback();
        } catch (...) {
        }
        throw;
    }
}

}  // namespace tesmira::dbtools
