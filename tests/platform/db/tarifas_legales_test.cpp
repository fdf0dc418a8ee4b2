// The 2024 rate rows of the reference database (LegalModulos, LegalIVA):
// their source in LEGAL24.schema and the built "_LEGAL24.MDB", against the
// transcription of Orden HFP/1359/2023 kept in tests/fixtures/modulos-2024/.
#include <gtest/gtest.h>

#include <QFile>
#include <QRegularExpression>
#include <QStringList>
#include <map>
#include <set>

#include "platform/db/basedatos.h"
#include "platform/db/fuente_esquema.h"
#include "platform/text/formato.h"
#include "support/datos_prueba.h"

using namespace tesmira;
using namespace tesmira::db;
using tesmira::pruebas::DatosPrueba;

namespace {

// The tail "p. " is used twice: revisar matches the whole prefix, then cuts it three characters
// short, so the citation it compares starts at "p. 168598 (modules)". A change to those last three
// characters must be matched by the cut there.
const QString kCita = QStringLiteral("Orden HFP/1359/2023, BOE 21-12-2023, p. ");

// The environment variable wins over the directory compiled in, so a built test can run against
// another source tree. A variable set to an empty text counts as unset.
QString raiz() {
    QString r = qEnvironmentVariable("TESMIRA_SOURCE");
    return r.isEmpty() ? QStringLiteral(TESMIRA_SOURCE_DIR) : r;
}

// Throws when the file can't be opened. An empty text returned instead would hold no rows, and
// revisar would have nothing to report about it.
QString leer(const QString& ruta) {
    QFile f(ruta);
    if (!f.open(QIODevice::ReadOnly)) throw std::runtime_error(("no se puede leer " + ruta).toStdString());
    return QString::fromUtf8(f.readAll());
}

using Fila = std::map<QString, QString>;

// The first non-empty line names the columns, and each later one becomes a map from column name to
// cell. Empty lines are dropped but empty cells are kept, so a row with an empty heading still has
// its other cells under the right names. The file must have at least its header line.
std::vector<Fila> tsv(const QString& nombre) {
    const QStringList lineas = leer(raiz() + "/tests/fixtures/modulos-2024/" + nombre).split('\n', Qt::SkipEmptyParts);
    const QStringList cab = lineas.first().split('\t');
    std::vector<Fila> r;
    for (qsizetype i = 1; i < lineas.size(); ++i) {
        const QStringList c = lineas[i].split('\t');
        Fila f;
        // A row shorter than the header gets empty texts for the missing cells, so at() with a
        // header name doesn't throw on it. Cells beyond the header are ignored.
        for (qsizetype k = 0; k < cab.size(); ++k) f[cab[k]] = k < c.size() ? c[k] : QString();
        r.push_back(f);
    }
    return r;
}

// The figures of the order, by table.
struct Orden {
    // The irpf and iva lists hold one row per module, several for an activity, and are grouped by
    // actividades(). The other three are looked up per activity through deActividad().
    std::vector<Fila> irpf = tsv("irpf-modulos.tsv"), exceso = tsv("irpf-exceso.tsv"), iva = tsv("iva-cuotas.tsv"),
                      minima = tsv("iva-cuota-minima.tsv"), trimestral = tsv("iva-porcentaje-trimestral.tsv");
};
// Loaded at first use and kept until the program ends. The activities built from these lists hold
// pointers to their rows, so the vectors must not be changed or replaced afterwards.
const Orden& orden() {
    static const Orden o;
    return o;
}

// Punctuation becomes a space and is not simply removed, so "bares,cafés" gives two words and not
// one. Hyphens and accents stay, and therefore still count as differences.
QStringList palabras(const QString& s) {
    QString t = s.toLower();
    t.replace(QRegularExpression(QStringLiteral("[,;.()«»\"]")), QStringLiteral(" "));
    return t.split(' ', Qt::SkipEmptyParts);
}
QString normal(const QString& s) { return palabras(s).join(' '); }

// True when `corto` is `largo` with words left out.
bool abreviaDe(const QString& corto, const QString& largo) {
    // The position in the long text only moves forward: words must come in the same order, and one
    // word of the long text can't serve twice. "Reparación vehículos" abbreviates "Reparación de
    // vehículos", while "vehículos Reparación" does not.
    const QStringList l = palabras(largo);
    qsizetype i = 0;
    for (const QString& w : palabras(corto)) {
        while (i < l.size() && l[i] != w) ++i;
        if (i == l.size()) return false;
        ++i;
    }
    // An empty short text also ends here as true, which is why the test of the built rows checks
    // separately that descriptions are not empty.
    return true;
}

// The program's heading codes of an activity as the order prints its heading.
QStringList codigos(const QString& epigrafe, const QString& actividad) {
    if (epigrafe.isEmpty()) return {"---"};  // mussels in rafts: no IAE heading
    // The headings with a second activity come before the general rule, which would give both
    // activities the same code, here 6594. The activity worded "excepto en quioscos" holds the
    // same phrase about kiosks, so the second condition sends it on to the general rule.
    if (epigrafe == "659.4" && actividad.contains("quioscos situados en la vía pública") &&
        !actividad.contains("excepto en quioscos"))
        return {"65941"};
    if (epigrafe == "691.9" && actividad.startsWith("Reparación de otros bienes")) return {"69191"};
    // This code has a space inside, a form that the key pattern in revisar allows for.
    if (epigrafe == "722" && actividad.startsWith("Transporte de residuos")) return {"722 1"};
    QStringList r;
    QString grupo;
    // Splits a list of headings at commas and at "y". For "653.4 y 5", the first part sets the
    // group 653 and gives 6534, and the lone "5" is then joined to that group as 6535.
    for (QString t : epigrafe.split(QRegularExpression(QStringLiteral(",\\s*|\\s+y\\s+")))) {
        t = t.trimmed();
        if (t.contains('.')) {
            grupo = t.section('.', 0, 0);
            r << grupo + t.section('.', 1);
        } else if (!grupo.isEmpty() && t.size() == 1) {
            r << grupo + t;
        } else {
            // A heading without a dot ends the group. Without this, a single digit after it would
            // be joined to the group of an earlier heading.
            grupo.clear();
            r << t;
        }
    }
    return r;
}

// The modules of one activity, in order.
struct Actividad {
    QString epigrafe, actividad;
    // Position i holds module i + 1, the one compared with the column Precio(i + 1). The pointers
    // belong to the list given to actividades().
    std::vector<const Fila*> modulos;
};
// Groups neighbouring rows only: an activity whose rows were separated by another's would come out
// twice, each time with part of its modules. The list must outlive the result, which points into
// it, so a temporary can't be passed.
std::vector<Actividad> actividades(const std::vector<Fila>& filas) {
    std::vector<Actividad> r;
    for (const Fila& f : filas) {
        // Heading and wording are both compared, since one heading can cover several activities,
        // such as the two of 691.9.
        if (r.empty() || r.back().epigrafe != f.at("epigrafe") || r.back().actividad != f.at("actividad"))
            r.push_back({f.at("epigrafe"), f.at("actividad"), {}});
        r.back().modulos.push_back(&f);
    }
    return r;
}

// The row of a per-activity list for an activity: by heading, and by wording
// where one heading has several activities. Null when the list leaves it out.
const Fila* deActividad(const std::vector<Fila>& lista, const Actividad& a) {
    std::vector<const Fila*> c;
    for (const Fila& f : lista)
        if (f.at("epigrafe") == a.epigrafe) c.push_back(&f);
    // The wording counts only when the heading alone leaves several candidates. A single candidate
    // is accepted even if its list words the activity differently.
    if (c.size() > 1) {
        std::erase_if(c, [&](const Fila* f) { return normal(f->at("actividad")) != normal(a.actividad); });
    }
    // Two rows still matching give null just as none does, so callers can't tell an ambiguous list
    // from one that leaves the activity out.
    return c.size() == 1 ? c[0] : nullptr;
}

// Lists the distinct pages in the order they first appear. Three modules on page 168598 give
// "168598", and modules over two pages give both, separated by a comma. The prefix "Pág. " is cut
// by its length, so the cells must begin with it.
QString paginas(const std::vector<const Fila*>& filas) {
    QStringList r;
    for (const Fila* f : filas) {
        const QString p = f->at("pagina").mid(QStringLiteral("Pág. ").size());
        if (!r.contains(p)) r << p;
    }
    return r.join(QStringLiteral(", "));
}
QString pagina(const Fila* f) { return f->at("pagina").mid(QStringLiteral("Pág. ").size()); }

// Counts the characters after the point, trailing zeros included: "4157.08" has 2, "4157.080" has
// 3 and "0" has none. The figure must use a point and no thousands separator.
int decimales(const QString& numero) {
    const qsizetype p = numero.indexOf('.');
    return p < 0 ? 0 : static_cast<int>(numero.size() - p - 1);
}

// For figures of the fixtures, which must be numbers: value() throws on a text that can't be read,
// so a broken fixture stops the test and is not compared as zero.
Moneda importe(const QString& numero) { return Moneda::desdeTexto(numero).value(); }
// Amounts compared as their exact decimal text, which a failure prints readably.
std::string dec(const Moneda& m) { return m.aTextoDecimal().toStdString(); }

// The values inside "row (...)", quoted texts unquoted, numbers as written.
struct Valor {
    QString texto;
    // Kept because the content alone can't tell "0" from 0, and a figure written as quoted text is
    // reported by revisar.
    bool entrecomillado;
};
// Scans character by character because a plain split at commas would cut quoted texts. `row ("E",
// "a, b", 4157.08)` gives three values. Taking the last closing parenthesis as the end lets quoted
// texts contain parentheses of their own.
std::vector<Valor> valoresFila(const QString& linea) {
    const qsizetype a = linea.indexOf('('), b = linea.lastIndexOf(')');
    std::vector<Valor> r;
    QString actual;
    bool comillas = false, eraTexto = false;
    for (qsizetype i = a + 1; i < b; ++i) {
        const QChar c = linea[i];
        if (comillas) {
            // Two quotes in a row inside a text stand for one. The second is skipped so that it
            // doesn't close the text.
            if (c == '"' && i + 1 < b && linea[i + 1] == '"') {
                actual += '"';
                ++i;
            } else if (c == '"') {
                comillas = false;
            } else {
                actual += c;
            }
        } else if (c == '"') {
            // The second flag outlasts the closing quote, up to the next comma. It marks the value
            // as quoted and keeps the spaces at the ends of its text, which count towards the
            // column's size.
            comillas = eraTexto = true;
        } else if (c == ',') {
            r.push_back({eraTexto ? actual : actual.trimmed(), eraTexto});
            actual.clear();
            eraTexto = false;
        } else if (!c.isSpace()) {
            actual += c;
        }
    }
    // No comma follows the last value, so it is added here. A line without parentheses also
    // arrives here and gives one empty value, which revisar reports as a wrong number of values.
    r.push_back({eraTexto ? actual : actual.trimmed(), eraTexto});
    return r;
}

// The checker of the rate rows of a schema source: every row under a comment
// naming its heading, activity and the pages of its figures; keys unique and
// well formed; texts within their columns; every figure as the order prints it.
// Returns the faults found, each with its line.
QStringList revisar(const QString& texto) {
    QStringList fallos;
    // The parsed source serves only for the columns and their sizes. The rows are read again from
    // the raw text, where their comments, quotes and written decimals can still be seen.
    const FuenteEsquema fuente = analizarFuenteEsquema(texto, QStringLiteral("LEGAL24.schema"));
    const QRegularExpression claveBuena(QStringLiteral("^(\\d{3,5}|\\d{3} \\d|---)$"));
    const std::vector<Actividad> irpf = actividades(orden().irpf), iva = actividades(orden().iva);
    std::set<QString> claves;
    QString tabla;
    QStringList comentario;
    // Set once a row has used the comment block. The block then stays in force for the rows right
    // below it, so one comment can serve 6534 and 6535, and the next comment line starts a new
    // block.
    bool comentarioCerrado = false;
    const QStringList lineas = texto.split('\n');
    for (qsizetype n = 0; n < lineas.size(); ++n) {
        const QString l = lineas[n].trimmed();
        const QString donde = QStringLiteral("línea %1: ").arg(n + 1);
        if (l.startsWith(QLatin1String("table "))) {
            tabla = l.section(' ', 1);
            comentario.clear();
            continue;
        }
        if (l.startsWith('#')) {
            if (comentarioCerrado) comentario.clear();
            comentarioCerrado = false;
            comentario << l.mid(1).trimmed();
            continue;
        }
        if (!l.startsWith(QLatin1String("row ")) || (tabla != "LegalModulos" && tabla != "LegalIVA")) {
            // Blank lines leave the comment in force, but any other line that is not a rate row
            // drops it, so a row can't borrow a comment from further up.
            if (!l.isEmpty()) comentario.clear();
            continue;
        }
        // Done before the checks that may leave the row early. Otherwise the comment of the next
        // row would be added to this one's.
        comentarioCerrado = true;
        const bool modulos = tabla == "LegalModulos";
        const TableDef* def = fuente.tabla(tabla);
        const std::vector<Valor> v = valoresFila(l);
        // Later checks index the values by column position, so a row with too few or too many is
        // reported and left at this point.
        if (v.size() != def->fields.size()) {
            fallos << donde + "número de valores";
            continue;
        }
        auto campo = [&](const char* nombre) { return v[def->fieldPosition(QString::fromLatin1(nombre))]; };

        // Key.
        const QString epigrafe = campo("Epigrafe").texto;
        // Income tax rows carry register "R" and VAT rows "I". A dotted heading such as 691.2
        // fails the pattern, since the key must be written 6912.
        if (campo("Moneda").texto != "E" || campo("Registro").texto != (modulos ? "R" : "I") ||
            campo("Tipo").texto != "E" || !claveBuena.match(epigrafe).hasMatch())
            fallos << donde + "clave mal formada " + epigrafe;
        // The table is part of the entry because both tables may hold the same heading: 69191 is
        // in each of them.
        if (!claves.insert(tabla + '|' + epigrafe).second) fallos << donde + "clave repetida " + epigrafe;

        // Sizes.
        for (size_t k = 0; k < def->fields.size(); ++k) {
            const FieldDef& f = def->fields[k];
            if (f.isText() && v[k].texto.size() > f.size) fallos << donde + f.name + " más largo que su columna";
        }

        // The comment: "<heading>  <activity>", and the pages of the figures.
        const Actividad* act = nullptr;
        for (const QString& c : comentario) {
            for (const Actividad& a : modulos ? irpf : iva) {
                // The comment line must equal the heading, two spaces and the activity exactly as
                // the order words it. The description in the row may be shortened, so it can't
                // identify the activity.
                const QString cabeza = (a.epigrafe.isEmpty() ? QStringLiteral("(no IAE heading)") : a.epigrafe) +
                                       QStringLiteral("  ") + a.actividad;
                if (c == cabeza) act = &a;
            }
        }
        QString cita;
        for (const QString& c : comentario)
            if (c.startsWith(kCita)) cita = c.mid(kCita.size() - 3);
        // Everything below needs the activity, so without it or its citation the row gets this one
        // fault and no further checks.
        if (!act || cita.isEmpty()) {
            fallos << donde + "sin comentario de su fuente";
            continue;
        }
        if (!codigos(act->epigrafe, act->actividad).contains(epigrafe))
            fallos << donde + epigrafe + " no es un epígrafe de " + act->actividad;
        // The citation is rebuilt from the fixtures and compared as a whole, so a missing part,
        // another order or a different separator is a fault too. For 6912 it is "p. 168598
        // (modules); p. 168619-168626 (excess amount)".
        QStringList esperada{QStringLiteral("p. %1 (modules)").arg(paginas(act->modulos))};
        if (modulos) {
            const Fila* e = deActividad(orden().exceso, *act);
            esperada << (e ? QStringLiteral("p. %1 (excess amount)").arg(pagina(e))
                           : QStringLiteral("excess index: not applicable"));
        } else {
            const Fila* m = deActividad(orden().minima, *act);
            const Fila* t = deActividad(orden().trimestral, *act);
            esperada << QStringLiteral("p. %1 (minimum quota)").arg(m ? pagina(m) : QString())
                     << (t ? QStringLiteral("p. %1 (quarterly quotas)").arg(pagina(t))
                           : QStringLiteral("quarterly quotas: not listed"));
        }
        if (cita != esperada.join(QStringLiteral("; "))) fallos << donde + "páginas de la cita: " + cita;

        // Figures: as printed, no more decimals than the order; unused modules 0.
        auto cifra = [&](const QString& nombre, const QString& impreso) {
            const Valor& x = v[def->fieldPosition(nombre)];
            const std::optional<Moneda> m = Moneda::desdeTexto(x.texto);
            // Equal amounts are not enough: 4157.080 is worth the same as 4157.08 but has three
            // decimals against two, and is reported. Fewer decimals pass if the amount is equal.
            if (x.entrecomillado || !m || *m != importe(impreso) || decimales(x.texto) > decimales(impreso))
                fallos << donde + nombre + " " + x.texto + " en vez de " + impreso;
        };
        const QString columna = modulos ? QStringLiteral("rendimiento_euros") : QStringLiteral("cuota_euros");
        // Each row has seven price columns. The heading 6912 has three modules, so Precio4 to
        // Precio7 must be 0.
        for (size_t i = 0; i < 7; ++i) {
            const QString precio = QStringLiteral("Precio%1").arg(i + 1);
            cifra(precio, i < act->modulos.size() ? act->modulos[i]->at(columna) : QStringLiteral("0"));
        }
        if (modulos) {
            const Fila* e = deActividad(orden().exceso, *act);
            cifra(QStringLiteral("Exceso"), e ? e->at("cuantia_euros") : QStringLiteral("0"));
            cifra(QStringLiteral("PorMinimo"), QStringLiteral("0"));
            cifra(QStringLiteral("PorTrimestre"), QStringLiteral("0"));
        } else {
            const Fila* m = deActividad(orden().minima, *act);
            const Fila* t = deActividad(orden().trimestral, *act);
            cifra(QStringLiteral("Exceso"), QStringLiteral("0"));
            // A VAT activity without a minimum quota in the order is itself a fault. A missing
            // quarterly percentage, on the other hand, is accepted and must be 0 in the row.
            if (m)
                cifra(QStringLiteral("PorMinimo"), m->at("porcentaje"));
            else
                fallos << donde + "la orden no da la cuota mínima de " + act->actividad;
            cifra(QStringLiteral("PorTrimestre"), t ? t->at("porcentaje") : QStringLiteral("0"));
            cifra(QStringLiteral("PorCOVID"), QStringLiteral("0"));
        }
        cifra(QStringLiteral("PorAgraria"), QStringLiteral("0"));
    }
    return fallos;
}

QString fuenteLegal() { return leer(raiz() + "/data/2024/schema/LEGAL24.schema"); }

TEST(TarifasLegales, ShippedRowsPassTheChecker) {
    const QStringList fallos = revisar(fuenteLegal());
    EXPECT_TRUE(fallos.isEmpty()) << fallos.join('\n').toStdString();
}

// The checker itself: each fault planted in a copy of the source is reported.
TEST(TarifasLegales, CheckerReportsEachFault) {
    const QString original = fuenteLegal();
    // The register "R" picks the income tax row, as the VAT table has "I" in that place. The quote
    // and comma after 6912 keep longer codes from matching.
    const QString fila6912 = QStringLiteral("row (\"E\", \"R\", \"E\", \"6912\", ");
    ASSERT_TRUE(original.contains(fila6912));
    const QString linea6912 = original.split('\n').filter(fila6912).first();
    // One planted fault: `antes` is replaced by `despues`, and `fallo` is a piece of the message
    // the checker must then give.
    struct Caso {
        const char* que;
        QString antes, despues;
        const char* fallo;
    };
    // These texts quote the shipped source letter by letter, indentation included. Whoever edits
    // the 6912 row or its citation there must change them here as well.
    const std::vector<Caso> casos{
        {"duplicate key", linea6912, linea6912 + '\n' + linea6912, "clave repetida 6912"},
        {"bad key", fila6912, QStringLiteral("row (\"E\", \"R\", \"E\", \"691.2\", "), "clave mal formada 691.2"},
        {"wrong register", fila6912, QStringLiteral("row (\"E\", \"I\", \"E\", \"6912\", "), "clave mal formada 6912"},
        {"no source comment", "    #   " + kCita + "168598 (modules); p. 168619-168626 (excess amount)\n" + linea6912,
         "\n" + linea6912, "sin comentario de su fuente"},
        {"wrong page", "    #   " + kCita + "168598 (modules); p. 168619-168626 (excess amount)\n" + linea6912,
         "    #   " + kCita + "168599 (modules); p. 168619-168626 (excess amount)\n" + linea6912, "páginas de la cita"},
        {"long description", fila6912 + "\"Reparación de vehículos automóviles\"",
         fila6912 + "\"Reparación de vehículos automóviles, bicicletas y otros\"",
         "Descripcion más largo que su columna"},
        {"long definition", fila6912 + "\"Reparación de vehículos automóviles\", \"Personal asalariado\"",
         fila6912 + "\"Reparación de vehículos automóviles\", \"Personal asalariado de taller\"",
         "Descrip1L más largo que su columna"},
        {"more decimals than printed", "4157.08, 17094.42", "4157.080, 17094.42", "Precio1 4157.080 en vez de 4157.08"},
        {"changed figure", "4157.08, 17094.42", "4157.18, 17094.42", "Precio1 4157.18 en vez de 4157.08"},
        {"heading of another activity", fila6912, QStringLiteral("row (\"E\", \"R\", \"E\", \"6911\", "),
         "6911 no es un epígrafe de Reparación de vehículos"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.que);
        // With no match the replacement would change nothing and the case would run on the source
        // without its fault. With several, replace() would alter other rows too.
        ASSERT_EQ(original.count(c.antes), 1) << c.antes.toStdString();
        QString texto = original;
        texto.replace(c.antes, c.despues);
        const QStringList fallos = revisar(texto);
        // One message holding the piece is enough; other faults may come with it, as when a
        // changed key also repeats an existing one.
        EXPECT_FALSE(fallos.filter(QString::fromUtf8(c.fallo)).isEmpty()) << fallos.join('\n').toStdString();
    }
}

// The built file, row by row, against the order's figures: every activity of
// the order under each of its headings, nothing else, every figure equal.
TEST(TarifasLegales, BuiltRowsHoldTheOrdersFigures) {
    Workspace ws;
    Database& d = ws.openDatabase(DatosPrueba::rutaLegal(), "legal", {.readOnly = true});
    struct Tabla {
        const char* nombre;
        const char* registro;
        const std::vector<Fila>& filas;
        const char* columna;
    };
    for (const Tabla& t : {Tabla{"LegalModulos", "R", orden().irpf, "rendimiento_euros"},
                           Tabla{"LegalIVA", "I", orden().iva, "cuota_euros"}}) {
        SCOPED_TRACE(t.nombre);
        const bool modulos = QLatin1String(t.nombre) == QLatin1String("LegalModulos");
        // The codes derived from the order and those found in the file. Comparing the sets at the
        // end shows rows missing from the file as well as rows the order doesn't have.
        std::set<QString> esperadas, halladas;
        Recordset rs = d.openTable(t.nombre, "Principal");
        for (const Actividad& a : actividades(t.filas)) {
            for (const QString& codigo : codigos(a.epigrafe, a.actividad)) {
                SCOPED_TRACE(codigo.toStdString());
                esperadas.insert(codigo);
                // The key gives its four parts in index order: currency, register, type and
                // heading.
                rs.seek("=", {"E", t.registro, "E", codigo});
                ASSERT_FALSE(rs.noMatch());
                EXPECT_TRUE(abreviaDe(rs["Descripcion"].toString(), a.actividad))
                    << rs["Descripcion"].toString().toStdString();
                EXPECT_FALSE(rs["Descripcion"].toString().isEmpty());
                for (size_t i = 0; i < 7; ++i) {
                    const QString n = QString::number(i + 1);
                    if (i < a.modulos.size()) {
                        const QString def = rs["Descrip" + n + "L"].toString();
                        EXPECT_FALSE(def.isEmpty());
                        EXPECT_TRUE(abreviaDe(def, a.modulos[i]->at("definicion"))) << def.toStdString();
                        EXPECT_EQ(dec(rs["Precio" + n].toMoneda()), dec(importe(a.modulos[i]->at(t.columna)))) << i + 1;
                    } else {
                        // Columns beyond the activity's modules must be empty and zero, so a
                        // leftover from another row would show up.
                        EXPECT_EQ(rs["Descrip" + n + "L"].toString(), "");
                        EXPECT_EQ(dec(rs["Precio" + n].toMoneda()), dec(Moneda())) << i + 1;
                    }
                }
                EXPECT_EQ(rs["PorAgraria"].toDouble(), 0.0);
                if (modulos) {
                    const Fila* e = deActividad(orden().exceso, a);
                    // Only the taxi heading has no excess amount.
                    EXPECT_EQ(e == nullptr, codigo == "7212");
                    EXPECT_EQ(dec(rs["Exceso"].toMoneda()), dec(e ? importe(e->at("cuantia_euros")) : Moneda()));
                    EXPECT_EQ(dec(rs["PorMinimo"].toMoneda()), dec(Moneda()));
                    EXPECT_EQ(dec(rs["PorTrimestre"].toMoneda()), dec(Moneda()));
                } else {
                    const Fila* m = deActividad(orden().minima, a);
                    const Fila* q = deActividad(orden().trimestral, a);
                    // Stops the test here because the row is dereferenced below.
                    ASSERT_TRUE(m);
                    // The quarterly list leaves out just the two lottery activities.
                    EXPECT_EQ(q == nullptr, a.actividad.contains("loterías"));
                    EXPECT_EQ(dec(rs["PorMinimo"].toMoneda()), dec(importe(m->at("porcentaje"))));
                    EXPECT_EQ(dec(rs["PorTrimestre"].toMoneda()), dec(q ? importe(q->at("porcentaje")) : Moneda()));
                    EXPECT_EQ(dec(rs["Exceso"].toMoneda()), dec(Moneda()));
                    EXPECT_EQ(dec(rs["PorCOVID"].toMoneda()), dec(Moneda()));
                }
            }
        }
        // Walks the whole table, not just the codes sought above, so rows outside the order are
        // seen too.
        for (rs.moveFirst(); !rs.eof(); rs.moveNext()) {
            EXPECT_EQ(rs["Moneda"].toString(), "E");
            EXPECT_EQ(rs["Registro"].toString(), t.registro);
            EXPECT_EQ(rs["Tipo"].toString(), "E");
            halladas.insert(rs["Epigrafe"].toString());
        }
        EXPECT_EQ(halladas, esperadas);
        // A set merges repeated headings, so the number of rows is compared as well.
        EXPECT_EQ(rs.recordCount(), static_cast<std::int64_t>(esperadas.size()));
    }
}

// Figures read straight off the order's pages, as printed.
TEST(TarifasLegales, SpotChecksAgainstThePrintedPages) {
    struct Caso {
        const char* tabla;
        const char* registro;
        const char* epigrafe;
        std::vector<const char*> precios;  // modules 1.., the rest 0
        const char* minimo;
        const char* exceso;
        const char* descripcion;  // a word it must hold
    };
    // The figures are typed with the order's own punctuation, "4.157,08", and don't pass through
    // the fixtures. An error in the transcription, which the tests above would take as correct,
    // can therefore show here.
    const std::vector<Caso> casos{
        // p. 168598
        {"LegalModulos", "R", "6912", {"4.157,08", "17.094,42", "27,08"}, "0", "33.729,04", "vehículos"},
        {"LegalModulos", "R", "683", {"4.478,31", "14.587,57", "132,27"}, "0", "16.256,70", "fondas"},
        {"LegalModulos", "R", "6919", {"1.845,50", "10.014,78", "125,97"}, "0", "16.552,74", "calzado"},
        // p. 168607
        {"LegalIVA", "I", "6534", {"12.317,71", "239,74", "9,10"}, "13", "0", "construcción"},
        {"LegalIVA", "I", "6535", {"12.317,71", "239,74", "9,10"}, "13", "0", "construcción"},
        {"LegalIVA", "I", "6542", {"15.558,35", "272,80", "620,03"}, "13", "0", "vehículos"},
        // p. 168618
        {"LegalIVA", "I", "9733", {"13.136,13", "239,74"}, "30", "0", "fotocopiadoras"},
        // the second activity of a heading, and the codes with no IAE heading
        {"LegalModulos", "R", "69191", {"4.094,10", "16.187,42", "45,35"}, "0", "24.803,91", "otros bienes"},
        {"LegalModulos", "R", "65941", {"3.476,83", "17.220,39", "403,11", "844,02"}, "0", "28.860,22", "quioscos"},
        {"LegalModulos", "R", "---", {"5.500,00", "7.500,00", "6.700,00"}, "0", "40.000,00", "mejillón"},
        {"LegalModulos", "R", "7212", {"1.346,27", "7.656,89", "45,08"}, "0", "0", "autotaxis"},
        {"LegalIVA", "I", "722", {"4.149,99", "388,55"}, "10", "0", "excepto residuos"},
        {"LegalIVA", "I", "722 1", {"1.948,64", "181,58"}, "1", "0", "residuos"},
        {"LegalIVA", "I", "69191", {"5.381,76", "13,23"}, "48", "0", "otros bienes"},
    };
    Workspace ws;
    Database& d = ws.openDatabase(DatosPrueba::rutaLegal(), "legal", {.readOnly = true});
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.tabla) + " " + c.epigrafe);
        Recordset rs = d.openTable(c.tabla, "Principal");
        rs.seek("=", {"E", c.registro, "E", c.epigrafe});
        ASSERT_FALSE(rs.noMatch());
        for (size_t i = 0; i < c.precios.size(); ++i)
            EXPECT_EQ(dec(rs[QStringLiteral("Precio%1").arg(i + 1)].toMoneda()), dec(texto::valorMoneda(c.precios[i])))
                << i + 1;
        // The prices listed cover the first modules, and the remaining columns up to the seventh
        // must be zero.
        for (size_t i = c.precios.size(); i < 7; ++i)
            EXPECT_TRUE(rs[QStringLiteral("Precio%1").arg(i + 1)].toMoneda().esCero()) << i + 1;
        EXPECT_EQ(dec(rs["PorMinimo"].toMoneda()), dec(texto::valorMoneda(c.minimo)));
        EXPECT_EQ(dec(rs["Exceso"].toMoneda()), dec(texto::valorMoneda(c.exceso)));
        EXPECT_TRUE(rs["Descripcion"].toString().contains(QString::fromUtf8(c.descripcion)))
            << rs["Descripcion"].toString().toStdString();
    }
}

TEST(TarifasLegales, YieldOfTheVehicleRepairHeadingBySql) {
    Workspace ws;
    Database& d = ws.openDatabase(DatosPrueba::rutaLegal(), "legal", {.readOnly = true});
    Recordset q =
        ws.openRecordset("SELECT 1 * Precio1 + 1 * Precio2 + 100 * Precio3 AS r FROM " + d.table("LegalModulos") +
                             " WHERE Moneda = ? AND Registro = ? AND Tipo = ? AND Epigrafe = ?",
                         {"E", "R", "E", "6912"});
    ASSERT_FALSE(q.eof());
    // 4157.08 + 17094.42 + 100 × 27.08 = 21251.50 + 2708.00 = 23959.50. The sum is made by the
    // database, so this also covers arithmetic on the price columns inside a query.
    EXPECT_EQ(dec(q["r"].toMoneda()), dec(texto::valorMoneda("23.959,50")));
}

}  // namespace
