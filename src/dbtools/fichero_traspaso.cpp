#include "dbtools/fichero_traspaso.h"

#include <cfloat>
#include <cmath>
#include <limits>

#include "maintenance/consultas.h"
#include "platform/text/codec.h"
#include "shell/ajustes.h"
#include "shell/errores.h"
#include "shell/utilidades.h"

namespace tesmira::dbtools {

namespace {

const QString kSaltoEscapado = QStringLiteral("]:[");
const QString kBarraEscapada = QStringLiteral("]\u00A6[");
const QString kCrLf = QStringLiteral("\r\n");
const QString kMarcaN = QStringLiteral("N\u00B7");
const QString kMarcaF = QStringLiteral("F\u00B7");
const QString kMarcaA = QStringLiteral("A\u00B7");
const QString kMarcaM = QStringLiteral("M\u00B7");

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

QString textoFecha(const db::Value& v) {
    if (v.isNull()) return {};
    if (v.kind() == db::Value::Kind::DateTime) {
        const QDateTime d = v.toDateTime();
        if (d.time() != QTime(0, 0)) return d.toString(QStringLiteral("dd/MM/yyyy hh:mm:ss"));
        return d.date().toString(QStringLiteral("dd/MM/yyyy"));
    }
    return v.toDate().toString(QStringLiteral("dd/MM/yyyy"));
}

// Strict "-123" or "-123,45" (the file's own form).
bool formaNumero(const QString& t, QString& entero, QString& decimales) {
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
    const qlonglong n = entero.toLongLong(&ok);
    if (!ok) return std::nullopt;
    qlonglong minimo = std::numeric_limits<qint32>::min(), maximo = std::numeric_limits<qint32>::max();
    if (tipo == db::FieldType::Byte) minimo = 0, maximo = 255;
    if (tipo == db::FieldType::Short) minimo = -32768, maximo = 32767;
    if (tipo == db::FieldType::YesNo) minimo = -1, maximo = 1;
    if (n < minimo || n > maximo) return std::nullopt;
    if (tipo == db::FieldType::YesNo) return db::Value(n != 0);
    return db::Value(static_cast<long long>(n));
}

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
    const QByteArray b = texto::aWindows1252(linea) + "\r\n";
    if (f.write(b) != b.size())
        throw shell::ErrorApl(db::err::kDiskFull, QStringLiteral("No se ha podido escribir el fichero: ") +
                                                      f.errorString());
}

// The columns of the table as the file carries them (kinds it has no marker
// for left out).
std::vector<const db::FieldDef*> camposEnFichero(const db::TableDef& def) {
    std::vector<const db::FieldDef*> c;
    for (const db::FieldDef& f : def.fields)
        if (!marcador(f.type).isEmpty()) c.push_back(&f);
    return c;
}

}  // namespace

QString IdentificadorTraspaso() { return QStringLiteral("..QOR") + shell::Ejercicio4() + QStringLiteral(".."); }

QStringList TablasTraspaso() {
    QStringList t;
    mnt::CargarTablasCodigo(t);
    return t.mid(0, kTablasTraspaso);
}

db::Database& BaseDeTabla(db::Database& gen, db::Database& apl, const QString& tabla) {
    return tabla.compare(QLatin1String("CONTRIBUYENTES"), Qt::CaseInsensitive) == 0 ? gen : apl;
}

bool CodigoValido(const QString& codigo) {
    if (codigo.isEmpty() || codigo.size() > 9) return false;
    for (QChar c : codigo)
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.category() == QChar::Other_Control) return false;
    return true;
}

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
    QString s(n, Qt::Uninitialized);
    QChar* d = s.data();
    qsizetype j = 0;
    for (qsizetype i = 0; i < n;) {
        const QChar c = e[i];
        if (i + 1 < n) {
            int k = 0;
            while (k < 4 && !(c == pares[k].first[0] && e[i + 1] == pares[k].first[1])) ++k;
            if (k < 4) {
                d[j++] = pares[k].second[0];
                i += 2;
                continue;
            }
        }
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

QString DescriptorTabla(const db::TableDef& tabla) {
    QStringList items;
    for (const db::FieldDef* f : camposEnFichero(tabla)) items << marcador(f->type) + f->name;
    return items.join(QLatin1Char('|'));
}

QString ValorDelCampo(const db::Value& valor, db::FieldType tipo) {
    if (esNumero(tipo)) return textoNumero(valor);
    if (tipo == db::FieldType::DateTime) return textoFecha(valor);
    if (valor.isNull()) return QStringLiteral(" ");
    QString s = valor.toString();
    s.replace(QLatin1Char('|'), kBarraEscapada);
    s.replace(kCrLf, kSaltoEscapado);
    return s;
}

std::optional<db::Value> LeerValorCampo(const QString& texto, const QString& marca, const db::FieldDef& destino) {
    const bool esTexto = marca == kMarcaA || marca == kMarcaM;
    QString t = texto;
    if (esTexto) {
        if (t.isEmpty()) t = QStringLiteral(" ");
        t.replace(kSaltoEscapado, kCrLf);
        t.replace(kBarraEscapada, QStringLiteral("|"));
    }
    if (esNumero(destino.type)) {
        if (t.isEmpty() && marca == kMarcaN) t = QStringLiteral("0");
        return leerNumero(t, destino.type);
    }
    switch (destino.type) {
    case db::FieldType::DateTime:
        if (t.isEmpty()) return db::Value();
        return leerFecha(t);
    case db::FieldType::Text:
        if (destino.size > 0 && t.size() > destino.size) return std::nullopt;
        return db::Value(t);
    case db::FieldType::Memo: return db::Value(t);
    default: return std::nullopt;
    }
}

void TablaMdbAsc(db::Database& bd, QIODevice& fichero, const QString& codigo, int numero, const QString& tabla) {
    // Stored returns never travel (their key is not the bare code).
    if (numero == kTablaLiquidaciones || !bd.hasTable(tabla)) return;
    const db::TableDef def = bd.tableDef(tabla);
    const auto campos = camposEnFichero(def);
    if (campos.empty()) return;
    QStringList columnas;
    for (const db::FieldDef* f : campos) columnas << db::Database::quote(f->name);
    db::Recordset rs = bd.openRecordset(QStringLiteral("SELECT ") + columnas.join(QStringLiteral(", ")) +
                                            QStringLiteral(" FROM ") + bd.table(tabla) +
                                            QStringLiteral(" WHERE Codigo = ?"),
                                        {codigo}, db::RecordsetType::Snapshot);
    const QString cabeza = prefijo(numero);
    QString linea;
    for (; !rs.eof(); rs.moveNext()) {
        linea = cabeza;
        for (int i = 0; i < static_cast<int>(campos.size()); ++i) {
            if (i) linea += QLatin1Char('|');
            linea += ValorDelCampo(rs.value(i), campos[i]->type);
        }
        escribirLinea(fichero, EncriptarASC(linea));
    }
}

void EscribirFicheroTraspaso(db::Database& gen, db::Database& apl, const QString& codigo, QIODevice& salida) {
    QString nombre;
    {
        db::Recordset rs = gen.openRecordset(QStringLiteral("SELECT Apellido1, Apellido2, Nombre FROM ") +
                                                 gen.table(QStringLiteral("Contribuyentes")) +
                                                 QStringLiteral(" WHERE Codigo = ?"),
                                             {codigo}, db::RecordsetType::Snapshot);
        if (!rs.eof()) nombre = mnt::NombreCompleto(rs);
    }
    // The header is read line by line: no breaks inside it.
    nombre.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    escribirLinea(salida, QStringLiteral("[Control]"));
    escribirLinea(salida, QStringLiteral("Identificador=") + IdentificadorTraspaso());
    escribirLinea(salida, QStringLiteral("Nombre=") + nombre);
    escribirLinea(salida, QStringLiteral("Incidencia="));
    escribirLinea(salida, QString::number(kTablasTraspaso));
    const QStringList tablas = TablasTraspaso();
    for (int k = 0; k < kTablasTraspaso; ++k) {
        db::Database& bd = BaseDeTabla(gen, apl, tablas[k]);
        const QString d = bd.hasTable(tablas[k]) ? DescriptorTabla(bd.tableDef(tablas[k])) : tablas[k].toUpper();
        escribirLinea(salida, EncriptarASC(prefijo(k) + d));
    }
    for (int k = 0; k < kTablasTraspaso; ++k)
        TablaMdbAsc(BaseDeTabla(gen, apl, tablas[k]), salida, codigo, k, tablas[k]);
}

void TablaAscMdb(const QString& valores, const QString& codigo, FicheroTraspasoCodigo::Tabla& tabla) {
    QStringList piezas;
    shell::TrocearTexto(valores, QLatin1Char('|'), piezas);
    if (piezas.size() != tabla.items.size() || tabla.campos.isEmpty()) throw AnomaliaTraspaso{tabla.nombre};
    std::vector<db::Value> fila(tabla.campos.size());
    for (int i = 0; i < piezas.size(); ++i) {
        const int c = tabla.campoDeItem[i];
        if (c < 0 || c == tabla.campoCodigo) continue;
        auto v = LeerValorCampo(piezas[i], tabla.items[i].left(2), tabla.defs[c]);
        if (!v) throw AnomaliaTraspaso{tabla.nombre};
        fila[c] = std::move(*v);
    }
    // A row always belongs to the code being imported.
    fila[tabla.campoCodigo] = db::Value(codigo);
    tabla.filas.push_back(std::move(fila));
}

FicheroTraspasoCodigo LeerFicheroTraspaso(const QByteArray& bytes, const QString& codigo, db::Database& gen,
                                          db::Database& apl) {
    const QString fichero = codigo;
    if (bytes.size() > kMaxFicheroTraspaso || !bytes.endsWith("\r\n")) throw AnomaliaTraspaso{fichero};
    std::vector<QByteArrayView> lineas;
    for (qsizetype desde = 0; desde < bytes.size();) {
        const qsizetype fin = bytes.indexOf("\r\n", desde);
        if (fin - desde > kMaxLineaTraspaso) throw AnomaliaTraspaso{fichero};
        lineas.emplace_back(bytes.constData() + desde, fin - desde);
        desde = fin + 2;
    }
    auto linea = [&](size_t i) { return texto::desdeWindows1252(lineas[i].toByteArray()); };
    FicheroTraspasoCodigo f;
    if (lineas.size() < 5 || linea(0) != QLatin1String("[Control]")) throw AnomaliaTraspaso{fichero};
    const QString id = linea(1), nombre = linea(2), incidencia = linea(3);
    if (id != QStringLiteral("Identificador=") + IdentificadorTraspaso() || !nombre.startsWith(QLatin1String("Nombre=")) ||
        !incidencia.startsWith(QLatin1String("Incidencia=")))
        throw AnomaliaTraspaso{fichero};
    f.identificador = id.mid(14);
    f.nombre = nombre.mid(7);
    f.incidencia = incidencia.mid(11).trimmed();
    bool ok = false;
    f.numTablas = (QStringLiteral("0") + linea(4)).toInt(&ok);
    if (!ok || f.numTablas != kTablasTraspaso || lineas.size() < 5 + static_cast<size_t>(kTablasTraspaso))
        throw AnomaliaTraspaso{fichero};

    const QStringList tablas = TablasTraspaso();
    f.tablas.resize(kTablasTraspaso);
    for (int k = 0; k < kTablasTraspaso; ++k) {
        const QString d = DesencriptarASC(linea(5 + k));
        if (!d.startsWith(prefijo(k))) throw AnomaliaTraspaso{tablas[k]};
        f.descriptores << d.mid(3);
        FicheroTraspasoCodigo::Tabla& t = f.tablas[k];
        t.nombre = tablas[k];
        db::Database& bd = BaseDeTabla(gen, apl, tablas[k]);
        if (k == kTablaLiquidaciones || !bd.hasTable(tablas[k])) continue;
        const db::TableDef def = bd.tableDef(tablas[k]);
        shell::TrocearTexto(d.mid(3), QLatin1Char('|'), t.items);
        for (const QString& item : t.items) {
            const QString marca = item.left(2);
            int c = -1;
            const int pos = def.fieldPosition(item.mid(2));
            const bool conocida = marca == kMarcaN || marca == kMarcaF || marca == kMarcaA || marca == kMarcaM;
            // A field the destination lacks is skipped; a repeated one too.
            if (conocida && pos >= 0 && !t.campos.contains(def.fields[pos].name, Qt::CaseInsensitive)) {
                c = static_cast<int>(t.campos.size());
                t.campos << def.fields[pos].name;
                t.defs.push_back(def.fields[pos]);
            }
            t.campoDeItem.push_back(c);
        }
        for (int c = 0; c < t.campos.size() && t.campoCodigo < 0; ++c)
            if (t.campos[c].compare(QLatin1String("Codigo"), Qt::CaseInsensitive) == 0) t.campoCodigo = c;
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

    for (size_t i = 5 + kTablasTraspaso; i < lineas.size(); ++i) {
        if (lineas[i].isEmpty()) continue;
        const QString l = DesencriptarASC(linea(i));
        bool esNum = false;
        const int t = l.left(2).toInt(&esNum);
        if (l.size() < 3 || !l[0].isDigit() || !l[1].isDigit() || l[2] != QLatin1Char('-') || !esNum || t < 0 ||
            t >= kTablasTraspaso)
            throw AnomaliaTraspaso{fichero};
        if (t == kTablaLiquidaciones) throw AnomaliaTraspaso{tablas[t]};
        TablaAscMdb(l.mid(3), codigo, f.tablas[t]);
    }
    return f;
}

void TraspasoAscMdbCodigo(const FicheroTraspasoCodigo& f, const QString& codigo, db::Database& gen,
                          db::Database& apl, const std::function<void(int)>& trasFila) {
    db::Workspace& ws = gen.workspace();
    ws.beginTrans();
    try {
        for (int k = 0; k < kTablasTraspaso; ++k) {
            if (k == kTablaLiquidaciones) continue;
            const QString& nombre = f.tablas[k].nombre;
            db::Database& bd = BaseDeTabla(gen, apl, nombre);
            if (!bd.hasTable(nombre)) continue;
            bd.execute(QStringLiteral("DELETE FROM ") + bd.table(nombre) + QStringLiteral(" WHERE Codigo = ?"), {codigo});
        }
        int hechas = 0;
        for (const FicheroTraspasoCodigo::Tabla& t : f.tablas) {
            if (t.filas.empty()) continue;
            db::Database& bd = BaseDeTabla(gen, apl, t.nombre);
            QStringList columnas, marcas;
            for (const QString& c : t.campos) {
                columnas << db::Database::quote(c);
                marcas << QStringLiteral("?");
            }
            const QString sql = QStringLiteral("INSERT INTO ") + bd.table(t.nombre) + QStringLiteral(" (") +
                                columnas.join(QStringLiteral(", ")) + QStringLiteral(") VALUES (") +
                                marcas.join(QStringLiteral(", ")) + QStringLiteral(")");
            for (const auto& fila : t.filas) {
                bd.execute(sql, fila);
                if (trasFila) trasFila(++hechas);
            }
        }
        ws.commitTrans();
    } catch (...) {
        try {
            ws.rollback();
        } catch (...) {
        }
        throw;
    }
}

}  // namespace tesmira::dbtools
