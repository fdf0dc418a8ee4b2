/*
 * Reads a line-based schema source into table definitions and rows, and builds database files from
 * them. fichas cuts each line into tokens; the line is then read as a table, index or row line or,
 * failing those, as a field of the last table named, and the first error throws with source and
 * line. generarBaseDatos and regenerarConservando work on a side file and rename it over the
 * destination as their last step, so a failure before that leaves the old file in place. The
 * second also carries rows of chosen tables over from the old file.
 */
#include "platform/db/fuente_esquema.h"

#include <sys/stat.h>

#include <cstdio>

#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include "platform/db/cotejo.h"
#include "platform/db/mantenimiento.h"

namespace tesmira::db {

namespace {

struct Linea {
    int numero;
    QStringList fichas;  // words, quoted words (with their quotes), ( ) ,
};

// [[noreturn]] matters to tipoCampo and valorFila, which end in a call to this without returning a
// value.
[[noreturn]] void fallo(const QString& fuente, int linea, const QString& que) {
    throw DbError(err::kSyntax, QStringLiteral("%1, línea %2: %3").arg(fuente).arg(linea).arg(que), fuente);
}

// Quoted words keep their outer quotes as a mark: a quoted "(" or "table" is not taken for
// punctuation or a keyword, and "12" stays text in a row.
QStringList fichas(const QString& l, const QString& fuente, int n) {
    QStringList r;
    qsizetype i = 0;
    while (i < l.size()) {
        QChar c = l[i];
        if (c.isSpace()) {
            ++i;
        } else if (c == '#') {
            break;
        } else if (c == '(' || c == ')' || c == ',') {
            r << QString(c);
            ++i;
        } else if (c == '"') {
            QString s = QStringLiteral("\"");
            ++i;
            for (;;) {
                if (i >= l.size()) fallo(fuente, n, QStringLiteral("comillas sin cerrar"));
                if (l[i] == '"') {
                    // A doubled quote stands for one: "a""b" in the source gives a"b between the
                    // outer quotes.
                    if (i + 1 < l.size() && l[i + 1] == '"') {
                        s += '"';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                s += l[i++];
            }
            r << s + '"';
        } else {
            QString w;
            int llaves = 0;
            while (i < l.size()) {
                QChar d = l[i];
                if (d == '{') ++llaves;
                if (d == '}') --llaves;
                // Inside braces separators belong to the word, so Dia{a,b} reaches expandir as one
                // token. The word's first character is never a separator, so each pass takes at
                // least one character and the outer loop advances.
                if (llaves == 0 && (d.isSpace() || d == '(' || d == ')' || d == ',' || d == '#' || d == '"')) break;
                w += d;
                ++i;
            }
            r << w;
        }
    }
    return r;
}

bool entrecomillada(const QString& f) { return f.size() >= 2 && f.startsWith('"') && f.endsWith('"'); }
QString sinComillas(const QString& f) { return entrecomillada(f) ? f.mid(1, f.size() - 2) : f; }

// "Importe{1..4}T" → Importe1T .. Importe4T; "{063..068}" keeps its width;
// "{a,b}" gives each word.
QStringList expandir(const QString& nombre, const QString& fuente, int n) {
    // Expands the first group and recurses on what follows it, so several groups multiply:
    // X{a,b}{1..2} gives Xa1, Xa2, Xb1, Xb2.
    qsizetype a = nombre.indexOf('{');
    if (a < 0) return {nombre};
    qsizetype b = nombre.indexOf('}', a);
    if (b < 0) fallo(fuente, n, QStringLiteral("llave sin cerrar en %1").arg(nombre));
    const QString dentro = nombre.mid(a + 1, b - a - 1);
    QStringList opciones;
    if (dentro.contains(QLatin1String(".."))) {
        const QString desde = dentro.section(QStringLiteral(".."), 0, 0), hasta = dentro.section(QStringLiteral(".."), 1);
        bool ok1 = false, ok2 = false;
        int x = desde.toInt(&ok1), y = hasta.toInt(&ok2);
        if (!ok1 || !ok2 || y < x) fallo(fuente, n, QStringLiteral("intervalo %1").arg(dentro));
        // A leading zero sets the width: 063 gives 3, while the start of {0..3} or {8..10} gives
        // 0, meaning no padding.
        const int ancho = desde.startsWith('0') && desde.size() > 1 ? static_cast<int>(desde.size()) : 0;
        for (int k = x; k <= y; ++k) opciones << QStringLiteral("%1").arg(k, ancho, 10, QChar('0'));
    } else {
        opciones = dentro.split(',');
    }
    QStringList r;
    for (const QString& o : opciones)
        for (const QString& resto : expandir(nombre.mid(b + 1), fuente, n)) r << nombre.left(a) + o + resto;
    return r;
}

// Advances i past the type and its size, leaving it at the field's options for the caller.
FieldDef tipoCampo(const QString& nombre, const QStringList& f, int& i, const QString& fuente, int n) {
    if (i >= f.size()) fallo(fuente, n, QStringLiteral("falta el tipo de %1").arg(nombre));
    QString t = f[i++].toUpper();
    int tam = 0;
    if (i < f.size() && f[i] == QLatin1String("(")) {
        bool ok = false;
        // With i at "(", TEXT(30) has its number at i + 1 and ")" at i + 2, hence the step of 3
        // below.
        if (i + 2 >= f.size() || f[i + 2] != QLatin1String(")")) fallo(fuente, n, QStringLiteral("tamaño de %1").arg(nombre));
        tam = f[i + 1].toInt(&ok);
        if (!ok) fallo(fuente, n, QStringLiteral("tamaño de %1").arg(nombre));
        i += 3;
    }
    if (t == QLatin1String("TEXT")) {
        // A TEXT without a size still has tam 0 and fails here, so the default of 255 in FieldDef
        // is not reached from a source.
        if (tam < 1 || tam > 255) fallo(fuente, n, QStringLiteral("TEXT de %1 sin tamaño válido").arg(nombre));
        return FieldDef::text(nombre, tam);
    }
    if (tam) fallo(fuente, n, QStringLiteral("sólo TEXT lleva tamaño (%1)").arg(nombre));
    if (t == QLatin1String("COUNTER")) return FieldDef::counter(nombre);
    static const std::pair<const char*, FieldType> tipos[] = {
        {"YESNO", FieldType::YesNo},       {"BYTE", FieldType::Byte},         {"SHORT", FieldType::Short},
        {"LONG", FieldType::Long},         {"CURRENCY", FieldType::Currency}, {"SINGLE", FieldType::Single},
        {"DOUBLE", FieldType::Double},     {"DATETIME", FieldType::DateTime}, {"MEMO", FieldType::Memo},
        {"LONGBINARY", FieldType::LongBinary}};
    for (const auto& [nom, tipo] : tipos)
        if (t == QLatin1String(nom)) return FieldDef(nombre, tipo);
    fallo(fuente, n, QStringLiteral("tipo desconocido %1").arg(t));
}

Value valorFila(const QString& f, const QString& fuente, int n) {
    if (entrecomillada(f)) return Value(sinComillas(f));
    if (f.compare(QLatin1String("null"), Qt::CaseInsensitive) == 0) return Value();
    bool ok = false;
    long long i = f.toLongLong(&ok);
    if (ok) return Value(i);
    double d = f.toDouble(&ok);
    if (ok) return Value(d);
    fallo(fuente, n, QStringLiteral("valor %1").arg(f));
}

}  // namespace

const TableDef* FuenteEsquema::tabla(const QString& nombre) const {
    for (const TableDef& t : tablas)
        if (sameName(t.name, nombre)) return &t;
    return nullptr;
}

FuenteEsquema analizarFuenteEsquema(const QString& texto, const QString& nombre) {
    FuenteEsquema r;
    r.nombre = nombre;
    TableDef* actual = nullptr;
    const QStringList lineas = texto.split('\n');
    for (int k = 0; k < lineas.size(); ++k) {
        const int n = k + 1;
        QString l = lineas[k];
        l.remove('\r');
        const QStringList f = fichas(l, nombre, n);
        if (f.isEmpty()) continue;
        const QString clave = f[0];
        if (clave == QLatin1String("table")) {
            if (f.size() != 2) fallo(nombre, n, QStringLiteral("table <nombre>"));
            const QString t = sinComillas(f[1]);
            if (r.tabla(t)) fallo(nombre, n, QStringLiteral("tabla repetida %1").arg(t));
            TableDef d;
            d.name = t;
            r.tablas.push_back(d);
            // The lines that follow add to the table through this pointer. push_back may move the
            // tables, so the pointer is set again right after it.
            actual = &r.tablas.back();
            continue;
        }
        if (!actual) fallo(nombre, n, QStringLiteral("fuera de una tabla"));
        if (clave == QLatin1String("index")) {
            if (f.size() < 4) fallo(nombre, n, QStringLiteral("index <nombre> [primary] [unique] [required] (campos)"));
            IndexDef ix;
            ix.name = sinComillas(f[1]);
            int i = 2;
            for (; i < f.size() && f[i] != QLatin1String("("); ++i) {
                if (f[i] == QLatin1String("primary")) ix.primary = true;
                else if (f[i] == QLatin1String("unique")) ix.unique = true;
                else if (f[i] == QLatin1String("required")) ix.required = true;
                else if (f[i] == QLatin1String("ignorenulls")) ix.ignoreNulls = true;
                else fallo(nombre, n, QStringLiteral("opción de índice %1").arg(f[i]));
            }
            // Reaching the end of the tokens means that the option loop found no "(".
            if (i >= f.size() || f.last() != QLatin1String(")")) fallo(nombre, n, QStringLiteral("faltan los campos del índice"));
            ++i;
            while (i < f.size() - 1) {
                IndexField c;
                c.name = sinComillas(f[i++]);
                // Only fields read so far are known, so an index line must come after the fields
                // it names.
                if (!actual->field(c.name)) fallo(nombre, n, QStringLiteral("campo %1 desconocido").arg(c.name));
                if (i < f.size() - 1 && f[i].compare(QLatin1String("DESC"), Qt::CaseInsensitive) == 0) {
                    c.descending = true;
                    ++i;
                }
                ix.fields.push_back(c);
                if (i < f.size() - 1) {
                    if (f[i] != QLatin1String(",")) fallo(nombre, n, QStringLiteral("se esperaba ','"));
                    ++i;
                }
            }
            if (ix.fields.empty()) fallo(nombre, n, QStringLiteral("índice sin campos"));
            if (actual->index(ix.name)) fallo(nombre, n, QStringLiteral("índice repetido %1").arg(ix.name));
            if (ix.primary && actual->primaryIndex()) fallo(nombre, n, QStringLiteral("segundo índice primario"));
            actual->indexes.push_back(ix);
            continue;
        }
        if (clave == QLatin1String("row")) {
            if (f.size() < 3 || f[1] != QLatin1String("(") || f.last() != QLatin1String(")"))
                fallo(nombre, n, QStringLiteral("row (valor, ...)"));
            FilaFuente fila;
            // The row keeps the table's name and not a pointer, so it stays valid while more
            // tables are added.
            fila.tabla = actual->name;
            for (int i = 2; i < f.size() - 1; ++i) {
                fila.valores.push_back(valorFila(f[i], nombre, n));
                // i moves onto the comma and the loop's own step goes on to the next value: in row
                // (1, 2) the values are tokens 2 and 4.
                if (i + 1 < f.size() - 1) {
                    if (f[i + 1] != QLatin1String(",")) fallo(nombre, n, QStringLiteral("se esperaba ','"));
                    ++i;
                }
            }
            // The count is taken against the fields read so far, so rows belong after all the
            // fields of their table. generarBaseDatos sets the values by position and relies on
            // this match.
            if (fila.valores.size() != actual->fields.size())
                fallo(nombre, n, QStringLiteral("la fila tiene %1 valores y la tabla %2 campos")
                                     .arg(fila.valores.size())
                                     .arg(actual->fields.size()));
            r.filas.push_back(fila);
            continue;
        }
        // A field.
        int i = 1;
        // Each name of a brace group gets the same type and options: j starts again at the type
        // while i stays put.
        for (const QString& campo : expandir(sinComillas(clave), nombre, n)) {
            int j = i;
            FieldDef fd = tipoCampo(campo, f, j, nombre, n);
            for (; j < f.size(); ++j) {
                if (f[j] == QLatin1String("nozerolength")) fd.allowZeroLength = false;
                else fallo(nombre, n, QStringLiteral("opción de campo %1").arg(f[j]));
            }
            // Each field is stored before the next name is checked, so a group that repeats
            // itself, such as A{1,1}, fails too.
            if (actual->field(campo)) fallo(nombre, n, QStringLiteral("campo repetido %1").arg(campo));
            if (!fd.isText()) fd.allowZeroLength = false;
            actual->fields.push_back(fd);
        }
    }
    for (const TableDef& t : r.tablas)
        if (t.fields.empty()) fallo(nombre, 0, QStringLiteral("la tabla %1 no tiene campos").arg(t.name));
    return r;
}

FuenteEsquema leerFuenteEsquema(const QString& ruta) {
    QFile f(ruta);
    if (!f.open(QIODevice::ReadOnly)) throw DbError(err::kFileNotFound, descripcionError(err::kFileNotFound), ruta);
    return analizarFuenteEsquema(QString::fromUtf8(f.readAll()), ruta);
}

void generarBaseDatos(const FuenteEsquema& fuente, const QString& destino) {
    const QString temporal = destino + QStringLiteral(".generando");
    // Clears what an interrupted run may have left under this name.
    QFile::remove(temporal);
    Workspace::createDatabase(temporal);
    try {
        {
            // ws lives only in this block, so it is gone before the integrity check and the
            // rename. One transaction covers all tables and rows; an exception skips the commit,
            // and the catch below deletes the file.
            Workspace ws;
            Database& d = ws.openDatabase(temporal, QStringLiteral("plantilla"));
            ws.beginTrans();
            for (const TableDef& t : fuente.tablas) d.createTable(t);
            for (const FilaFuente& fila : fuente.filas) {
                Recordset rs = d.openTable(fila.tabla);
                rs.addNew();
                for (size_t i = 0; i < fila.valores.size(); ++i) rs.setValue(static_cast<int>(i), fila.valores[i]);
                rs.update();
            }
            ws.commitTrans();
        }
        IntegrityResult c = integrityCheck(temporal);
        if (!c.ok)
            throw DbError(err::kDamaged, descripcionError(err::kDamaged) + ' ' + c.messages.join(QStringLiteral("; ")), temporal);
        ::chmod(QFile::encodeName(temporal).constData(), 0600);
        // Both names are in the same folder, so rename replaces an existing destination in one
        // step. The mode is set beforehand, while the file still has its temporary name.
        if (std::rename(QFile::encodeName(temporal).constData(), QFile::encodeName(destino).constData()) != 0)
            throw DbError(err::kDiskError, descripcionError(err::kDiskError), destino);
    } catch (...) {
        QFile::remove(temporal);
        throw;
    }
}

namespace {

using FilaLeida = std::vector<std::pair<QString, Value>>;

// The key of the table's primary index in the current row.
Params claveDe(const Recordset& rs, const IndexDef& p) {
    // The values follow the order of the index's fields, not that of the table's.
    Params k;
    for (const IndexField& f : p.fields) k.push_back(rs.value(f.name));
    return k;
}

// Fields are matched by name, so their order may differ; fields that only b has are not looked at.
// Nulls are compared apart from the text, so a null never equals an empty string.
bool mismaFila(const Recordset& a, const Recordset& b) {
    for (const FieldInfo& f : a.fields()) {
        if (b.fieldIndex(f.name) < 0) return false;
        const Value va = a.value(f.name);
        const Value vb = b.value(f.name);
        if (va.isNull() != vb.isNull() || va.toString() != vb.toString()) return false;
    }
    return true;
}

}  // namespace

// Works in two stages: rows to keep are read from the old file into memory, then a new file is
// built from fuente and they are put into it by primary key. Rows equal to those of the previous
// source are left out: if it gave key 5 the value "A" and the file now has "B", "B" is carried
// over, but if the file still has "A", the new source's row stands. Without anterior there is
// nothing to compare with, so each row of a listed table with a primary index is carried.
void regenerarConservando(const FuenteEsquema& fuente, const FuenteEsquema* anterior, const QString& destino,
                          const QStringList& conservar) {
    std::vector<std::pair<QString, std::vector<FilaLeida>>> llevadas;
    const QString previa = destino + QStringLiteral(".anterior");
    if (QFileInfo::exists(destino)) {
        QFile::remove(previa);
        if (anterior) generarBaseDatos(*anterior, previa);
        try {
            Workspace ws;
            Database& viejo = ws.openDatabase(destino, QStringLiteral("viejo"), {.readOnly = true});
            Database* base = anterior ? &ws.openDatabase(previa, QStringLiteral("fuente"), {.readOnly = true}) : nullptr;
            for (const QString& tabla : conservar) {
                if (!viejo.hasTable(tabla)) continue;
                const TableDef def = viejo.tableDef(tabla);
                const IndexDef* p = def.primaryIndex();
                // Without a primary index a row could be neither compared with its source row nor
                // found again in the new file.
                if (!p) continue;
                std::vector<FilaLeida> filas;
                Recordset rs = viejo.openTable(tabla);
                Recordset original;
                if (base && base->hasTable(tabla)) original = base->openTable(tabla, p->name);
                for (; !rs.eof(); rs.moveNext()) {
                    if (original.isOpen()) {
                        original.seek(QStringLiteral("="), claveDe(rs, *p));
                        if (!original.noMatch() && mismaFila(rs, original)) continue;  // as shipped
                    }
                    FilaLeida f;
                    // Values are stored with their field names because the new table may have
                    // other fields or another order.
                    for (const FieldInfo& c : rs.fields()) f.emplace_back(c.name, rs.value(c.name));
                    filas.push_back(std::move(f));
                }
                if (!filas.empty()) llevadas.emplace_back(tabla, std::move(filas));
            }
        } catch (...) {
            QFile::remove(previa);
            throw;
        }
        // ws ended with the try block, so the comparison file is deleted only after that workspace
        // is gone.
        QFile::remove(previa);
    }
    const QString nueva = destino + QStringLiteral(".nueva");
    QFile::remove(nueva);
    generarBaseDatos(fuente, nueva);
    try {
        {
            Workspace ws;
            Database& d = ws.openDatabase(nueva, QStringLiteral("nueva"));
            ws.beginTrans();
            for (const auto& [tabla, filas] : llevadas) {
                if (!d.hasTable(tabla)) continue;
                const TableDef def = d.tableDef(tabla);
                const IndexDef* p = def.primaryIndex();
                Recordset rs = d.openTable(tabla, p->name);
                for (const FilaLeida& f : filas) {
                    Params clave;
                    for (const IndexField& k : p->fields)
                        for (const auto& [nombre, valor] : f)
                            if (sameName(nombre, k.name)) clave.push_back(valor);
                    // The key follows the new table's index. A row that lacks one of its fields
                    // cannot be placed and is left out.
                    if (clave.size() != p->fields.size()) continue;
                    rs.seek(QStringLiteral("="), clave);
                    // A row that the new source also has is overwritten with the carried values;
                    // one that it lacks is added.
                    if (rs.noMatch())
                        rs.addNew();
                    else
                        rs.edit();
                    // Fields gone from the new table are skipped. In an edited row, fields that
                    // the old table did not have keep the value from the new source.
                    for (const auto& [nombre, valor] : f)
                        if (rs.fieldIndex(nombre) >= 0) rs.setValue(nombre, valor);
                    rs.update();
                }
            }
            ws.commitTrans();
        }
        ::chmod(QFile::encodeName(nueva).constData(), 0600);
        // Up to here the old file is unchanged: it was opened read-only and its rows were copied
        // into memory.
        if (std::rename(QFile::encodeName(nueva).constData(), QFile::encodeName(destino).constData()) != 0)
            throw DbError(err::kDiskError, descripcionError(err::kDiskError), destino);
    } catch (...) {
        QFile::remove(nueva);
        throw;
    }
}

}  // namespace tesmira::db
