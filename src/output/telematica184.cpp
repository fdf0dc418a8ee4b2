/*
 * Builds the 184 file of one code from fixed-width records: the declarer's, then "E" records from
 * RentasI184 and RentasII184, then "S" records from Socios184. GenerarRegistros184 reads the cover
 * first, because the later prefixes take NIF and name from the shared header it fills. Rows travel
 * as Fila184; filled boxes decide which records exist, and Entidad or registroSocio lays them out
 * by position. Records gather in the shared list of the import module, the partner count is
 * patched into the first one, and the list goes to disk last. An amount or code too wide throws,
 * which ends the run before that write.
 */
#include "output/telematica184.h"

#include <QDate>
#include <QDir>
#include <QFile>

#include "import/registros500.h"
#include "maintenance/consultas.h"
#include "output/escritores.h"
#include "platform/text/formato.h"
#include "shell/ajustes.h"
#include "shell/bases_datos.h"
#include "shell/errores.h"
#include "shell/utilidades.h"

namespace tesmira::output {

using import::CerosIzquierda;
using import::Izquierda;
using import::NormalizarRegistro500;

namespace {

// Both labels go to TratarError with whatever error stopped the run, so they tell the user which
// process failed.
const QString kModulo = QStringLiteral("Procedimiento Generación Telematica 184 : Genera Entidad");
const QString kRutina = QStringLiteral("Generacion telematica 184");
// The error numbers of a value that does not fit its field and of a missing key.
constexpr long kErrorNoCabe = shell::kErrorDesbordamiento;
// Raised in two cases: the code has no cover row, or a partner row has an I/J amount without its
// letter in IJ_192.
constexpr long kErrorSinClave = 5;

// Does not return, so the callers need no value after it. `quien` names the row, which makes the
// message read like "Hoja de rentas I, registro 2: ..." and lets the user find the box to correct.
[[noreturn]] void parar(long numero, const QString& quien, const QString& motivo) {
    throw shell::ErrorApl(numero, quien + QStringLiteral(": ") + motivo);
}

// Column name from letter and box number, zero-filled to three digits: 'A' and 26 give "A_026".
// Sections D and E carry a digit after the letter ("D1_060", "E2_093") and build their names
// themselves.
QString columna(QChar letra, int caja) { return letra + QStringLiteral("_%1").arg(caja, 3, 10, QLatin1Char('0')); }

Moneda importe(const Fila184& f, const QString& col) { return f[col].toMoneda(); }
QString texto(const Fila184& f, const QString& col) { return f[col].toString(); }
bool blanco(const Fila184& f, const QString& col) { return texto(f, col).trimmed().isEmpty(); }
// The usual gate for writing a record. A negative amount is not zero, so it still gets its record.
bool cero(const Fila184& f, const QString& col) { return importe(f, col).esCero(); }
// A box of any type holding something: a text not blank, a number not zero.
bool lleno(const Fila184& f, const QString& col) {
    // The kind decides the test: a text "0" counts as filled while a number 0 does not, and a date
    // counts by being there. Null is sorted out first.
    const db::Value v = f[col];
    if (v.isNull()) return false;
    if (v.kind() == db::Value::Kind::Text) return !v.toString().trimmed().isEmpty();
    if (v.kind() == db::Value::Kind::Date || v.kind() == db::Value::Kind::DateTime) return true;
    return !v.toMoneda().esCero();
}

// An amount in its width; one that does not fit stops the file, never cut.
QString fijo(Moneda v, QChar signo, int enteros, int decimales, const QString& quien, const QString& campo) {
    // `enteros` includes the sign's place when `signo` is 'S'. With 'S', 12 and 2 the field is 14
    // wide: one sign, 11 digits and 2 decimals, which is why the message below reports one digit
    // less.
    if (const auto t = import::FormatearImporteFijo(v, signo, enteros, decimales)) return *t;
    parar(kErrorNoCabe, quien,
          QStringLiteral("«%1» (%2) no cabe en las %3 cifras enteras de su campo.")
              .arg(campo, texto::formatearImporte(v))
              .arg(signo == u'S' ? enteros - 1 : enteros));
}
QString fijo(const Fila184& f, const QString& col, QChar signo, int enteros, int decimales) {
    return fijo(importe(f, col), signo, enteros, decimales, f.quien, col);
}
// A whole number zero-filled in n digits.
QString numero(const Fila184& f, const QString& col, int n) {
    // Goes through the amount formatter for its width check: 7 in three digits is "007", and 1000
    // in three digits stops the file instead of losing a digit.
    return fijo(Moneda::desdeEntero(f[col].toInt()), u'D', n, 0, f.quien, col);
}
// A NIF, key or code: filled to n on the left (`relleno`), never cut.
QString codigo(const QString& quien, const QString& campo, const QString& valor, int n, QChar relleno) {
    // The length is tested before filling because rightJustified leaves a longer text whole, and
    // that would shift everything after it in the record. "123" in ten places with '0' becomes
    // "0000000123".
    if (valor.size() > n)
        parar(kErrorNoCabe, quien, QStringLiteral("«%1» (%2) tiene más de %3 caracteres.").arg(campo, valor).arg(n));
    return valor.rightJustified(n, relleno);
}
// The same left-aligned and blank-filled.
QString codigoIzq(const QString& quien, const QString& campo, const QString& valor, int n) {
    // Called for its width check alone; the right-aligned result is dropped. "ES" in nine places
    // then comes out as "ES" and seven blanks.
    codigo(quien, campo, valor, n, u' ');
    return Izquierda(valor, n);
}
QString codigoIzq(const Fila184& f, const QString& col, int n) { return codigoIzq(f.quien, col, texto(f, col).trimmed(), n); }
// The value is trimmed before it is measured, so blanks stored around a NIF neither count against
// the width nor end up inside the field.
QString codigo(const Fila184& f, const QString& col, int n, QChar relleno) {
    return codigo(f.quien, col, texto(f, col).trimmed(), n, relleno);
}
// One-character field: the last character of the trimmed text, `vacio` when blank.
QString ultimo(const QString& t, QChar vacio) {
    // One character comes back even for a blank box, which keeps the field's width. "A3" gives "3"
    // here and "A" in primero.
    const QString s = t.trimmed();
    return s.isEmpty() ? QString(vacio) : s.right(1);
}
QString primero(const QString& t, QChar vacio) {
    const QString s = t.trimmed();
    return s.isEmpty() ? QString(vacio) : s.left(1);
}
// Three characters as long as the ordinal stays below 100: 'F' and 3 give "F03". Ordinal 0 is a
// real value as well: the partner keys of C, D and E come out as "C00", "D00" and "E00".
QString clave(QChar letra, int ordinal) { return letra + QStringLiteral("%1").arg(ordinal, 2, 10, QLatin1Char('0')); }

// ---- The entity record frame --------------------------------------------------------------------

enum class Relleno { Blancos, Ceros, Signo };
// `desde` counts from 1, as record positions do. In the table below each field starts where the
// previous one ends (80 + 2 = 82, and so on to 498 + 3 = 501), and the defaults are joined in
// table order without separators, so a gap or overlap would displace the rest of the record.
struct CampoMarco {
    int desde;
    int ancho;
    Relleno relleno;
};

// Positions 80 to 500 of every entity record and what each holds by default; the
// first nine are the pieces (the last two alike).
constexpr CampoMarco kMarcoEntidad[] = {
    {80, 2, Relleno::Blancos},   {82, 1, Relleno::Ceros},     {83, 1, Relleno::Ceros},    {84, 4, Relleno::Ceros},
    {88, 9, Relleno::Blancos},   {97, 20, Relleno::Blancos},  {117, 8, Relleno::Ceros},   {125, 13, Relleno::Ceros},
    {138, 13, Relleno::Ceros},   {151, 14, Relleno::Signo},   {165, 12, Relleno::Ceros},  {177, 14, Relleno::Signo},
    {191, 5, Relleno::Ceros},    {196, 12, Relleno::Signo},   {208, 13, Relleno::Ceros},  {221, 12, Relleno::Ceros},
    {233, 12, Relleno::Ceros},   {245, 1, Relleno::Ceros},    {246, 20, Relleno::Blancos}, {266, 12, Relleno::Ceros},
    {278, 12, Relleno::Ceros},   {290, 12, Relleno::Ceros},   {302, 12, Relleno::Ceros},  {314, 12, Relleno::Ceros},
    {326, 12, Relleno::Ceros},   {338, 12, Relleno::Ceros},   {350, 12, Relleno::Ceros},  {362, 12, Relleno::Ceros},
    {374, 12, Relleno::Ceros},   {386, 10, Relleno::Ceros},   {396, 1, Relleno::Blancos}, {397, 11, Relleno::Ceros},
    {408, 11, Relleno::Ceros},   {419, 11, Relleno::Ceros},   {430, 10, Relleno::Ceros},  {440, 11, Relleno::Ceros},
    {451, 10, Relleno::Ceros},   {461, 10, Relleno::Ceros},   {471, 10, Relleno::Ceros},  {481, 8, Relleno::Ceros},
    {489, 9, Relleno::Ceros},    {498, 3, Relleno::Ceros},
};
// The pieces cover 80 to 137. The field at 138 is not counted because Entidad repeats the last
// piece for it, so the fields at 125 and 138 must keep the same width and filling.
constexpr int kPiezas = 8;

QString porDefecto(const CampoMarco& c) {
    switch (c.relleno) {
    case Relleno::Blancos: return QString(c.ancho, u' ');
    case Relleno::Ceros: return QString(c.ancho, u'0');
    // A signed field at zero: a blank in the sign's place, then zeros. Width 14 gives one blank
    // and 13 zeros.
    case Relleno::Signo: return u' ' + QString(c.ancho - 1, u'0');
    }
    return {};
}

// Looks for the exact start of a field; 152, inside the one at 151, is not found. The exception
// marks a mistake in the section code rather than in the data, and it ends in the catch of
// GenerarRegistros184 like any other error.
const CampoMarco& campoMarco(int desde) {
    for (const CampoMarco& c : kMarcoEntidad)
        if (c.desde == desde) return c;
    throw std::logic_error("posición fuera del marco de la entidad");
}

// One entity record: prefix, key, pieces and tail at their defaults; the writer
// puts its values on fields of the frame.
class Entidad {
public:
    // The record is complete from the start: prefix 1-76, key 77-79, pieces 80-137, the repeated
    // piece 138-150 and the tail 151-500. Later calls overwrite in place, so their order does not
    // matter and an untouched field keeps its default. The row is held by reference and must
    // outlive the object. Nothing is stored until guardar, which lets the Completar functions use
    // an Entidad as a scratch record.
    Entidad(const Fila184& f, const QString& clave) : f_(f) {
        PiezasEntidad184 piezas;
        PrefijoEntidad184(r_, piezas);
        // Must be exactly three characters, hence the padded keys such as "B  " and "H  "; a
        // shorter one would pull every later field to the left.
        r_ += clave;
        for (const QString& p : piezas) r_ += p;
        r_ += piezas[kPiezas - 1];
        r_ += colaPorDefecto();
    }
    // 151-500 at their defaults.
    static const QString& colaPorDefecto() {
        // Built on the first call and shared by all records afterwards. The fields from 151 on add
        // up to 350 characters.
        static const QString cola = [] {
            QString t;
            for (const CampoMarco& c : kMarcoEntidad)
                if (c.desde >= 151) t += porDefecto(c);
            return t;
        }();
        return cola;
    }
    void poner(int desde, const QString& valor) {
        const CampoMarco& c = campoMarco(desde);
        // A value of another width would move all the fields behind it, so the helpers below take
        // the width from the frame and fill the value to it. Direct callers have to bring the
        // exact width themselves, as the date at 117 does with eight characters.
        Q_ASSERT(valor.size() == c.ancho);
        r_.replace(desde - 1, c.ancho, valor);
    }
    // A text cut to its field.
    void texto(int desde, const QString& col) { poner(desde, Izquierda(output::texto(f_, col), campoMarco(desde).ancho)); }
    // A key or NIF, never cut.
    void codigo(int desde, const QString& col) { poner(desde, codigoIzq(f_, col, campoMarco(desde).ancho)); }
    // An amount of two decimals filling its field.
    void importe(int desde, const QString& col, QChar signo) { importe(desde, col, output::importe(f_, col), signo); }
    // The field's width fixes the number of digits: 12 unsigned leaves 10 whole digits and 2
    // decimals, while 14 signed leaves a sign, 11 digits and 2 decimals. `campo` serves the error
    // message alone, so sums of several boxes can pass a description in place of a column name.
    void importe(int desde, const QString& campo, Moneda v, QChar signo) {
        const int ancho = campoMarco(desde).ancho;
        poner(desde, fijo(v, signo, ancho - 2, 2, f_.quien, campo));
    }
    void numero(int desde, const QString& col) { poner(desde, output::numero(f_, col, campoMarco(desde).ancho)); }
    void caracter(int desde, const QString& col, QChar vacio) { poner(desde, primero(output::texto(f_, col), vacio)); }
    // To be called once per record, after the last field is set. Leaving it out loses the record
    // without any error.
    void guardar() { NormalizarRegistro500(r_); }
    // Gives the text itself and not a copy, because conPais lets its `completar` function rewrite
    // the record before it is stored.
    QString& registro() { return r_; }

private:
    const Fila184& f_;
    QString r_;
};

// The three amounts of an A or C record at 151-190: box p signed, p + 1 unsigned,
// q signed.
void importesTres(Entidad& e, QChar letra, int p, int q) {
    // With p = 26 and q = 161, A_026 goes to 151, A_027 to 165 and A_161 to 177.
    e.importe(151, columna(letra, p), u'S');
    e.importe(165, columna(letra, p + 1), u'D');
    e.importe(177, columna(letra, q), u'S');
}

// The property's situation and cadastral reference of every C record.
void inmuebleC(Entidad& e) {
    // A blank C_058 becomes "0", the default the frame already has at 245. The text is cut at 20
    // characters, unlike a key, which would stop the file.
    e.caracter(245, QStringLiteral("C_058"), u'0');
    e.texto(246, QStringLiteral("C_059"));
}

}  // namespace

db::Value Fila184::operator[](const QString& columna) const {
    // The index map saves a search by name for each of the many boxes read per row. A name that is
    // not in the map, or a row without one, falls back to the recordset's own lookup, so the
    // result does not depend on the map being there.
    if (indices)
        if (const auto it = indices->constFind(columna); it != indices->constEnd()) return rs.value(*it);
    return rs[columna];
}

std::shared_ptr<const QHash<QString, int>> IndicesColumnas184(const db::Recordset& rs) {
    // Numbers the columns in the order of fields(), which is the position rs.value expects. The
    // map is shared because all rows of one recordset use the same one; it must not be used with
    // another query's rows.
    auto r = std::make_shared<QHash<QString, int>>();
    int i = 0;
    for (const db::FieldInfo& c : rs.fields()) r->insert(c.name, i++);
    return r;
}

QStringList& ValoresCabecera184() {
    // One list for the whole process, handed out by reference so that callers fill it in place.
    // The size is restored on every call because a caller may assign a whole new list, and the
    // prefixes index it without checking. Slot 4 holds the declarer's NIF and slot 12 the name.
    static QStringList v(251);
    if (v.size() != 251) v.resize(251);
    return v;
}

// ---- Prefixes ----------------------------------------------------------------------------------

void PrefijoEntidad184(QString& registro, PiezasEntidad184& piezas) {
    const QStringList& cab = ValoresCabecera184();
    // 76 characters in all: 4 + 4 + 9 + 9 + 9 + 40 + 1. The NIF goes in twice, followed by nine
    // blanks. The header must be filled beforehand; with empty slots the record would still be
    // built, but without a NIF or name.
    registro = QStringLiteral("2184") + shell::Ejercicio4() + Izquierda(cab[4], 9) + Izquierda(cab[4], 9) +
               QString(9, u' ') + Izquierda(cab[12], 40) +
               QStringLiteral("E");
    for (int i = 0; i < kPiezas; ++i) piezas[i] = porDefecto(kMarcoEntidad[i]);
}

void PrefijoSocio184(const Fila184& f, QString& r) {
    // Every run of blanks in the name becomes one.
    QString nombre = texto(f, QStringLiteral("Id_172"));
    while (nombre.contains(QLatin1String("  "))) nombre = shell::ReemplazarTexto(nombre, QStringLiteral("  "), QStringLiteral(" "));
    // Runs up to position 92: 76 characters like the entity prefix, with "S" as the last, then 2 +
    // 2 + 1 + 1 + 3 + 7. The header NIF is joined as it stands, so it depends on having been
    // filled to nine digits from the cover. Blank Id_170 or Id_171 give nine blanks, and longer
    // ones stop the file.
    r = QStringLiteral("2184") + shell::Ejercicio4() + ValoresCabecera184()[4] +
        codigo(f, QStringLiteral("Id_170"), 9, u' ') + codigo(f, QStringLiteral("Id_171"), 9, u' ') +
        Izquierda(nombre, 40) + QStringLiteral("S") + codigo(f, QStringLiteral("Id_174"), 2, u'0') +
        Izquierda(texto(f, QStringLiteral("Id_175")), 2) + ultimo(texto(f, QStringLiteral("Id_176")), u'0') +
        Izquierda(texto(f, QStringLiteral("Id_177")), 1) + numero(f, QStringLiteral("Id_178"), 3) +
        fijo(f, QStringLiteral("Id_179"), u'D', 3, 4);
}

// ---- Sections A to E ---------------------------------------------------------------------------

void CompletarEntidad184A(const Fila184& f, QString& registro, int p, int q) {
    // A scratch record that is never stored, hence its blank key. Its part from 151 on is grafted
    // onto the first 150 positions of `registro`, which keeps the key and the country already
    // placed there. Anything set earlier beyond 150 is replaced.
    Entidad e(f, QStringLiteral("   "));
    importesTres(e, u'A', p, q);
    registro = registro.left(150) + e.registro().mid(150);
}

void CompletarEntidad184C(const Fila184& f, QString& registro, int p, int q) {
    Entidad e(f, QStringLiteral("   "));
    importesTres(e, u'C', p, q);
    // The graft replaces the whole tail, so the property has to be in the scratch record; placed
    // in `registro` beforehand it would be overwritten.
    inmuebleC(e);
    registro = registro.left(150) + e.registro().mid(150);
}

namespace {

// The two records of key "A02" or "C02": the country box, then boxes p, p + 1 and q.
struct ConPais {
    // Box numbers, not positions. {28, 29, 162} with letter 'A' reads the country from A_028 and
    // the amounts from A_029, A_030 and A_162.
    int pais, p, q;
};
void conPais(const Fila184& f, QChar letra, std::initializer_list<ConPais> registros,
             void (*completar)(const Fila184&, QString&, int, int)) {
    for (const ConPais& d : registros) {
        // Box q does not count here: without an amount in p or p + 1 there is no record. The
        // callers' own tests leave q out in the same way.
        if (cero(f, columna(letra, d.p)) && cero(f, columna(letra, d.p + 1))) continue;
        Entidad e(f, letra + QStringLiteral("02"));
        e.codigo(80, columna(letra, d.pais));
        // Comes after the country and before guardar, as `completar` keeps positions 1-150 and
        // renews the rest.
        completar(f, e.registro(), d.p, d.q);
        e.guardar();
    }
}

}  // namespace

void RegistrosSeccionA184(const Fila184& f) {
    // A row can give up to four records, one "A01", two "A02" and one "A03", each under its own
    // test, so a row with just A_035 yields the last one alone.
    if (!cero(f, QStringLiteral("A_026")) || !cero(f, QStringLiteral("A_027"))) {
        Entidad e(f, QStringLiteral("A01"));
        importesTres(e, u'A', 26, 161);
        e.guardar();
    }
    conPais(f, u'A', {{28, 29, 162}, {31, 32, 163}}, CompletarEntidad184A);
    if (!cero(f, QStringLiteral("A_035"))) {
        Entidad e(f, QStringLiteral("A03"));
        e.importe(191, QStringLiteral("A_034"), u'D');
        e.importe(196, QStringLiteral("A_035"), u'S');
        e.guardar();
    }
}

void GenerarEntidad184B(const Fila184& f) {
    // Each line of the table is one record: amount, country, NIF and name.
    const struct { const char *importe, *pais, *nif, *nombre; } partes[] = {
        {"B_038", "B_039", "B_036", "B_037"}, {"B_042", "B_043", "B_040", "B_041"}};
    // The whole section hangs on B_038, the same box RegistrosRentasI184 tests before calling;
    // B_042 is looked at after it.
    if (cero(f, QStringLiteral("B_038"))) return;
    for (const auto& p : partes) {
        if (cero(f, QLatin1String(p.importe))) continue;
        Entidad e(f, QStringLiteral("B  "));
        e.codigo(80, QLatin1String(p.pais));
        e.codigo(88, QLatin1String(p.nif));
        e.texto(97, QLatin1String(p.nombre));
        e.importe(151, QLatin1String(p.importe), u'S');
        e.guardar();
    }
}

void RegistrosSeccionC184(const Fila184& f) {
    if (!cero(f, QStringLiteral("C_044")) || !cero(f, QStringLiteral("C_045"))) {
        Entidad e(f, QStringLiteral("C01"));
        importesTres(e, u'C', 44, 164);
        inmuebleC(e);
        // Ten consecutive boxes, C_230 to C_239, go to fields of unequal width. The digits follow
        // the frame: the one at 397 takes 9 whole digits and 2 decimals, the one at 481 takes 6
        // and 2.
        const int desde[] = {397, 408, 419, 430, 440, 451, 461, 471, 481, 489};
        for (int i = 0; i < 10; ++i) e.importe(desde[i], columna(u'C', 230 + i), u'D');
        e.numero(498, QStringLiteral("C_229"));
        e.guardar();
    }
    conPais(f, u'C', {{46, 47, 165}, {49, 50, 166}}, CompletarEntidad184C);
    // Boxes go in pairs, the amount in the odd one and its companion in the box before: for 53,
    // C_052 goes to 191 with 3 whole digits and 2 decimals, and C_053 to 196 with its sign.
    for (int caja : {53, 55, 57}) {
        if (cero(f, columna(u'C', caja))) continue;
        Entidad e(f, QStringLiteral("C03"));
        e.importe(191, columna(u'C', caja - 1), u'D');
        e.importe(196, columna(u'C', caja), u'S');
        inmuebleC(e);
        e.guardar();
    }
}

void RegistrosSeccionD184(const Fila184& f) {
    const auto d = [](int caja) { return QStringLiteral("D1_%1").arg(caja, 3, 10, QLatin1Char('0')); };
    // The fields common to D01, D02 and D03. They are set on each record because each Entidad
    // starts again from the defaults.
    const auto comunes = [&](Entidad& e) {
        e.caracter(82, d(60), u'0');
        e.caracter(83, d(61), u'0');
        e.numero(84, d(62));
        e.poner(396, blanco(f, d(211)) ? QStringLiteral(" ") : QStringLiteral("X"));
    };
    const auto suma = [&](std::initializer_list<int> cajas) {
        Moneda s;
        for (int c : cajas) s += importe(f, d(c));
        return s;
    };
    // D1_069, the country, chooses between the two: blank gives a D01 with itemised expenses,
    // filled gives a D02 with a single expense amount. One of them is written even when its
    // amounts are zero, since the caller enters as soon as any box of the section holds something.
    if (blanco(f, d(69))) {
        Entidad e(f, QStringLiteral("D01"));
        comunes(e);
        e.importe(151, d(63), u'S');
        // The total at 165 adds 18 boxes, and the fields from 266 to 386 spread the same 18 with
        // no box repeated or left out. With D1_064 = 100, D1_065 = 20 and D1_220 = 5, the total is
        // 125, and 266 holds 20, 278 holds 100 and 386 holds 5. A box added to one side has to be
        // added to the other.
        Moneda gastos;
        for (int c = 64; c <= 67; ++c) gastos += importe(f, d(c));
        for (int c = 215; c <= 228; ++c) gastos += importe(f, d(c));
        e.importe(165, QStringLiteral("Total de gastos de D1"), gastos, u'D');
        e.importe(177, d(68), u'S');
        e.importe(266, QStringLiteral("D1_065 + D1_066 + D1_067 + D1_215"), suma({65, 66, 67, 215}), u'D');
        // Their order is that of the fields, each 12 wide: 278 takes D1_064, 290 takes D1_222, and
        // so on up to 374, which takes D1_228.
        const int cajas[] = {64, 222, 216, 217, 218, 219, 221, 223, 228};
        for (int i = 0; i < 9; ++i) e.importe(278 + 12 * i, d(cajas[i]), u'D');
        e.importe(386, QStringLiteral("D1_220 + D1_224 + D1_225 + D1_226 + D1_227"), suma({220, 224, 225, 226, 227}),
                  u'D');
        e.guardar();
    } else {
        Entidad e(f, QStringLiteral("D02"));
        comunes(e);
        e.codigo(80, d(69));
        e.importe(151, d(70), u'S');
        e.importe(165, d(71), u'D');
        e.importe(177, d(72), u'S');
        // The same amount as at 165: total and breakdown agree here too, with everything in the
        // first expense field.
        e.importe(278, d(71), u'D');
        e.guardar();
    }
    // Written in addition to the D01 or D02 above, not in its place.
    if (!cero(f, d(73))) {
        Entidad e(f, QStringLiteral("D03"));
        comunes(e);
        e.importe(196, d(73), u'S');
        e.guardar();
    }
}

void GenerarEntidad184E(const Fila184& f) {
    for (int primera : {87, 93, 99}) {
        // Boxes come in blocks of six: 87 gives n = 1, 93 gives 2 and 99 gives 3. For the second
        // block c(0) is "E2_093" and c(5) is "E2_098". The NIF in c(0) decides whether the block
        // has a record, whatever its amounts.
        const int n = (primera - 87) / 6 + 1;
        const auto c = [&](int k) { return QStringLiteral("E%1_%2").arg(n).arg(primera + k, 3, 10, QLatin1Char('0')); };
        if (blanco(f, c(0))) continue;
        Entidad e(f, QStringLiteral("E  "));
        e.codigo(88, c(0));
        e.texto(97, c(1));
        const QDate fecha = f[c(2)].toDate();
        // A missing or invalid date gives eight zeros, because an empty text would not fill the
        // field.
        e.poner(117, fecha.isValid() ? fecha.toString(QStringLiteral("yyyyMMdd")) : QString(8, u'0'));
        e.importe(125, c(3), u'D');
        e.importe(138, c(4), u'D');
        e.importe(177, c(5), u'S');
        e.guardar();
    }
}

// ---- Sections F to L ---------------------------------------------------------------------------

void GenerarEntidad184FG(const Fila184& f, int ordinal, int caja, QChar letra) {
    Entidad e(f, clave(letra, ordinal));
    e.importe(208, columna(letra, caja), u'D');
    e.guardar();
}

void GenerarEntidad184FGClave(const Fila184& f, int ordinal, int cajaClave, int cajaImporte, QChar letra) {
    // Differs from the function above in the key box placed at 80, which can take two characters
    // at most.
    Entidad e(f, clave(letra, ordinal));
    e.codigo(80, columna(letra, cajaClave));
    e.importe(208, columna(letra, cajaImporte), u'D');
    e.guardar();
}

void GenerarEntidad184H(const Fila184& f) {
    // H_134 goes along in the record but is not among the boxes that make RegistrosRentasII184
    // write one.
    Entidad e(f, QStringLiteral("H  "));
    e.importe(125, QStringLiteral("H_132"), u'D');
    e.importe(138, QStringLiteral("H_133"), u'D');
    e.importe(151, QStringLiteral("H_131"), u'S');
    e.importe(177, QStringLiteral("H_134"), u'S');
    e.guardar();
}

void GenerarEntidad184K(const Fila184& f, int caja, int ordinal) {
    Entidad e(f, clave(u'K', ordinal));
    e.importe(233, columna(u'K', caja), u'D');
    e.guardar();
}

void GenerarEntidad184IJ(const Fila184& f, int caja, int ordinal, QChar letra) {
    Entidad e(f, clave(letra, ordinal));
    e.importe(221, columna(letra, caja), u'D');
    e.guardar();
}

void GenerarEntidad184L(const Fila184& f, int cajaImporte) {
    // The three boxes are consecutive and end in the amount: for 153, L_151 completes the record
    // key, L_152 goes to 80 and L_153 to 165. The key box is filled to two characters, so the
    // record key stays at three even when it is blank.
    Entidad e(f, u'L' + codigoIzq(f, columna(u'L', cajaImporte - 2), 2));
    e.codigo(80, columna(u'L', cajaImporte - 1));
    e.importe(165, columna(u'L', cajaImporte), u'D');
    e.guardar();
}

// ---- Partners ----------------------------------------------------------------------------------

namespace {

// Positions 93-159 of every partner record: key, main amount, second amount, address.
QString medio(const Fila184& f, QChar letra, int ordinal, const QString& principal, Moneda valor,
              const QString& segunda) {
    // 3 + 13 + 11 + 40 = 67 characters. `valor` comes separately from the column name because the
    // K amounts are sums from another query; the name is used if the amount does not fit. An empty
    // `segunda` leaves zeros in the second amount.
    return clave(letra, ordinal) + fijo(valor, u'S', 11, 2, f.quien, principal) +
           (segunda.isEmpty() ? QString(11, u'0') : fijo(f, segunda, u'D', 9, 2)) +
           Izquierda(texto(f, QStringLiteral("Id_173")), 40);
}

// 172-229 of the records that carry no property and no activity.
const QString& restoSinInmueble() {
    // 58 characters, split so that callers can replace one end: up to 202 come the property
    // fields, 203-215 hold 13 zeros, 216 a blank sign and 217-229 zeros. GenerarSocio184C keeps
    // the last 27 and GenerarSocio184D the first 31.
    static const QString r = QStringLiteral("00") + QString(20, u' ') + QStringLiteral(" ") + QString(5 + 3 + 13, u'0') +
                             u' ' + QString(13, u'0');
    return r;
}

// One partner record: prefix, key and amounts, then `cola` (positions 160-229).
void registroSocio(const Fila184& f, QChar letra, int ordinal, const QString& principal, Moneda valor,
                   const QString& segunda, const QString& cola, int& contador) {
    // The prefix is the row's: built for its first record.
    if (f.prefijoSocio.isEmpty()) PrefijoSocio184(f, f.prefijoSocio);
    // Works on a copy, since the prefix kept in the row serves its following records. A row
    // without amounts never builds the prefix, so its codes are not checked either.
    QString r = f.prefijoSocio;
    ++contador;
    r += medio(f, letra, ordinal, principal, valor, segunda) + cola;
    NormalizarRegistro500(r);
}

}  // namespace

void GenerarSocio184(const QString& principal, const Fila184& f, QChar letra, int ordinal, const QString& segunda,
                     int& contador) {
    // D_210 fills 160-171 with 10 whole digits and 2 decimals. GenerarSocio184C and
    // GenerarSocio184K leave twelve zeros in that place.
    registroSocio(f, letra, ordinal, principal, importe(f, principal), segunda,
                  fijo(f, QStringLiteral("D_210"), u'D', 10, 2) + restoSinInmueble(), contador);
}

void GenerarSocio184C(const QString& principal, const Fila184& f, QChar letra, int ordinal, const QString& segunda,
                      int& contador) {
    // The property fills 172-202: 1 + 1 + 20 + 1 + 5 + 3 = 31 characters, and the 27 positions
    // left come from the shared default.
    registroSocio(f, letra, ordinal, principal, importe(f, principal), segunda,
                  QString(12, u'0') + primero(texto(f, QStringLiteral("C_207")), u'0') +
                      primero(texto(f, QStringLiteral("C_206")), u'0') + Izquierda(texto(f, QStringLiteral("C_145")), 20) +
                      Izquierda(texto(f, QStringLiteral("C_208")), 1) + fijo(f, QStringLiteral("C_209"), u'D', 3, 2) +
                      numero(f, QStringLiteral("C_240"), 3) + restoSinInmueble().right(229 - 203 + 1),
                  contador);
}

void GenerarSocio184D(const QString& principal, const Fila184& f, QChar letra, int ordinal, const QString& segunda,
                      int& contador) {
    // Keeps the property defaults in 172-202 and ends with D_241, 13 wide, and D_242, 14 wide with
    // its sign, which reach position 229 exactly.
    registroSocio(f, letra, ordinal, principal, importe(f, principal), segunda,
                  fijo(f, QStringLiteral("D_210"), u'D', 10, 2) + restoSinInmueble().left(203 - 172) +
                      fijo(f, QStringLiteral("D_241"), u'D', 11, 2) + fijo(f, QStringLiteral("D_242"), u'S', 12, 2),
                  contador);
}

void GenerarSocio184K(const QString& principal, const Fila184& f, const db::Recordset& sumas, QChar letra, int ordinal,
                      int& contador) {
    // The amount is read from the sums and the remaining data from the row `f`, the partner's
    // first, so prefix and address are those of that row.
    registroSocio(f, letra, ordinal, principal, sumas[principal].toMoneda(), QString(),
                  QString(12, u'0') + restoSinInmueble(), contador);
}

// ---- The file ----------------------------------------------------------------------------------

namespace {

QString declarante(const db::Recordset& c, const QString& cod) {
    const Fila184 f{c, QStringLiteral("La carátula del modelo 184 de %1").arg(cod)};
    // `codigo` stops the file if the NIF exceeds nine characters. GenerarRegistros184 runs this
    // before it fills the header, so the NIF stored there is known to fit.
    QString r = QStringLiteral("1184") + shell::Ejercicio4() + codigo(f, QStringLiteral("Nif"), 9, u'0') +
                Izquierda(texto(f, QStringLiteral("Nombre")), 40) + QStringLiteral("T") +
                codigo(f, QStringLiteral("Telefono"), 9, u'0') + Izquierda(texto(f, QStringLiteral("PersonaContacto")), 40) +
                QStringLiteral("184") + QString(10, u'0');
    // Complementaria wins when both boxes are filled. The mark is two characters in the three
    // cases, and what follows is 13: zeros without a mark, otherwise "184" and the previous number
    // filled to ten.
    QString marca = QStringLiteral("  ");
    if (!blanco(f, QStringLiteral("Complementaria"))) marca = QStringLiteral("C ");
    else if (!blanco(f, QStringLiteral("Sustitutiva"))) marca = QStringLiteral(" S");
    r += marca;
    if (marca.trimmed().isEmpty())
        r += QString(13, u'0');
    else
        r += QStringLiteral("184") + codigo(f, QStringLiteral("NumDeclaAnterior"), 10, u'0');
    // Positions 136-144. GenerarRegistros184 overwrites them by offset at the end, so a change of
    // width above has to be matched there.
    r += QString(9, u'0');  // the partner records, counted at the end
    r += ultimo(texto(f, QStringLiteral("TipoEntidad")), u'0') + ultimo(texto(f, QStringLiteral("Actividad")), u'0') +
         ultimo(texto(f, QStringLiteral("TipoEntidadEx")), u'0') + primero(texto(f, QStringLiteral("Objeto")), u' ') +
         Izquierda(texto(f, QStringLiteral("ClavePais")), 2) + fijo(f, QStringLiteral("PorRentaAtribuible"), u'D', 3, 2) +
         primero(texto(f, QStringLiteral("TributacionSoc")), u' ') + fijo(f, QStringLiteral("ImporteNeto"), u'D', 13, 2) +
         codigoIzq(f, QStringLiteral("NifR"), 9) +
         Izquierda(texto(f, QStringLiteral("NombreR")), 40);
    return r;
}

db::Recordset filas(db::Database& apl, const QString& tabla, const QString& codigo, const QString& orden) {
    // The code travels as a parameter; table and order are joined into the text and come from
    // literals in the callers.
    return apl.openRecordset(QStringLiteral("SELECT * FROM ") + apl.table(tabla) + QStringLiteral(" WHERE Codigo = ? ORDER BY ") +
                                 orden,
                             {codigo}, db::RecordsetType::Snapshot);
}

}  // namespace

void RegistrosRentasI184(const Fila184& f) {
    const auto algun = [&](QChar letra, std::initializer_list<int> cajas) {
        for (int c : cajas)
            if (!cero(f, columna(letra, c))) return true;
        return false;
    };
    // These lists repeat the tests made inside each section, so a box that can produce a record
    // has to appear in both places.
    if (algun(u'A', {26, 27, 29, 30, 32, 33, 35})) RegistrosSeccionA184(f);
    if (!cero(f, QStringLiteral("B_038"))) GenerarEntidad184B(f);
    if (algun(u'C', {44, 45, 47, 48, 50, 51, 53, 55, 57})) RegistrosSeccionC184(f);
    bool d = false;
    // Boxes of several types are mixed here, hence `lleno` and not `cero`: a lone text such as
    // D1_069 is enough to write the section.
    for (int caja : {60, 61, 211, 62, 63, 64, 65, 66, 67, 68, 69, 70, 71, 72, 73, 215, 216, 217, 218, 219, 220, 221,
                     222, 223, 224, 225, 226, 227, 228})
        d = d || lleno(f, QStringLiteral("D1_%1").arg(caja, 3, 10, QLatin1Char('0')));
    if (d) RegistrosSeccionD184(f);
    if (!blanco(f, QStringLiteral("E1_087")) || !blanco(f, QStringLiteral("E2_093")) || !blanco(f, QStringLiteral("E3_099")))
        GenerarEntidad184E(f);
}

void RegistrosRentasII184(const Fila184& f) {
    // Single and keyed amounts of F and G, in the order of their keys.
    const struct { QChar letra; int ordinal, clave, importe; } fg[] = {
        {u'F', 1, 0, 105},   {u'F', 2, 0, 106},   {u'F', 3, 107, 108}, {u'F', 3, 110, 111}, {u'F', 4, 107, 109},
        {u'F', 4, 110, 112}, {u'G', 1, 0, 113},   {u'G', 2, 0, 114},   {u'G', 3, 115, 116}, {u'G', 3, 118, 119},
        {u'G', 4, 115, 117}, {u'G', 4, 118, 120}, {u'G', 5, 0, 121},   {u'G', 6, 122, 123}, {u'G', 6, 124, 125},
        {u'G', 7, 0, 126},   {u'G', 8, 127, 128}, {u'G', 8, 129, 130},
    };
    // `clave` 0 means the amount has no key box. One key can serve two amounts: F_107 goes with
    // F_108 under "F03" and with F_109 under "F04".
    for (const auto& x : fg) {
        if (cero(f, columna(x.letra, x.importe))) continue;
        if (x.clave == 0) GenerarEntidad184FG(f, x.ordinal, x.importe, x.letra);
        else GenerarEntidad184FGClave(f, x.ordinal, x.clave, x.importe, x.letra);
    }
    if (!cero(f, QStringLiteral("H_131")) || !cero(f, QStringLiteral("H_132")) || !cero(f, QStringLiteral("H_133")))
        GenerarEntidad184H(f);
    // The listed order is the order in the file: 149 and 150 come first as "K04" and "K05", then
    // 146 to 148 as "K01" to "K03".
    for (int caja : {149, 150, 146, 147, 148})
        if (!cero(f, columna(u'K', caja))) GenerarEntidad184K(f, caja, caja - 145);
    for (int caja = 135; caja <= 140; ++caja)
        if (!cero(f, columna(u'I', caja))) GenerarEntidad184IJ(f, caja, caja - 134, u'I');
    for (int caja = 141; caja <= 144; ++caja)
        if (!cero(f, columna(u'J', caja))) GenerarEntidad184IJ(f, caja, caja - 140, u'J');
    for (int caja : {153, 156, 159})
        if (!cero(f, columna(u'L', caja))) GenerarEntidad184L(f, caja);
}

void RegistrosSocio184(const Fila184& f, const db::Recordset* sumas, int& contador) {
    // `tipo` picks the layout from position 160 on: 1 for the property of C, 2 for the extra
    // amounts of D, 0 for the plain one. The order of the table is the order of the partner's
    // records.
    const struct { const char* principal; char letra; int ordinal; const char* segunda; int tipo; } claves[] = {
        {"A01_180", 'A', 1, "", 0}, {"A02_181", 'A', 2, "A02_182", 0}, {"C_183", 'C', 0, "C_184", 1},
        {"D_185", 'D', 0, "D_186", 2}, {"E_187", 'E', 0, "", 0},      {"F01_188", 'F', 1, "", 0},
        {"F02_189", 'F', 2, "", 0},    {"G01_190", 'G', 1, "", 0},     {"G02_191", 'G', 2, "", 0},
    };
    for (const auto& c : claves) {
        const QString principal = QLatin1String(c.principal);
        if (cero(f, principal)) continue;
        const QChar letra = QLatin1Char(c.letra);
        const QString segunda = QLatin1String(c.segunda);
        if (c.tipo == 1) GenerarSocio184C(principal, f, letra, c.ordinal, segunda, contador);
        else if (c.tipo == 2) GenerarSocio184D(principal, f, letra, c.ordinal, segunda, contador);
        else GenerarSocio184(principal, f, letra, c.ordinal, segunda, contador);
    }
    static const QString kIJ[] = {QStringLiteral("IJ_193"), QStringLiteral("IJ_194"), QStringLiteral("IJ_195"),
                                   QStringLiteral("IJ_196"), QStringLiteral("IJ_197"), QStringLiteral("IJ_198")};
    static const QString kK[] = {QStringLiteral("wK_199"), QStringLiteral("wK_200"), QStringLiteral("wK_201"),
                                  QStringLiteral("wK_202"), QStringLiteral("wK_203")};
    for (int caja = 193; caja <= 198; ++caja) {
        const QString& principal = kIJ[caja - 193];
        if (cero(f, principal)) continue;
        // The six boxes share one letter per row, and the ordinal comes from the box: IJ_195 with
        // letter "J" gives "J03". The letter is required just when there is an amount, so a row
        // without them may leave it blank.
        const QString letra = texto(f, QStringLiteral("IJ_192")).trimmed();
        if (letra.isEmpty())
            parar(kErrorSinClave, f.quien,
                  QStringLiteral("«%1» tiene importe y falta su clave (I o J) en «IJ_192».").arg(principal));
        // The text is known to be longer than one character, so this call always throws; it is
        // used for its standard message.
        if (letra.size() > 1) codigo(f.quien, QStringLiteral("IJ_192"), letra, 1, u' ');
        GenerarSocio184(principal, f, letra.at(0), caja - 192, QString(), contador);
    }
    // Null on the partner's later rows. The K totals already cover all of them, and writing them
    // again would repeat the amounts.
    if (!sumas) return;
    for (int caja = 199; caja <= 203; ++caja) {
        const QString& principal = kK[caja - 199];
        if (!(*sumas)[principal].toMoneda().esCero()) GenerarSocio184K(principal, f, *sumas, u'K', caja - 198, contador);
    }
}

namespace {

// Rows of one partner are stepped together: the sums query and the rows are in the
// same order of Id_170, under the database's own comparison.
void socios(db::Database& apl, const QString& codigo, int& contador) {
    const QString t = apl.table(QStringLiteral("Socios184"));
    // One row per partner with the K boxes added up. It runs alongside the row query, which is why
    // both must start their order with Id_170.
    db::Recordset sumas = apl.openRecordset(
        QStringLiteral("SELECT Id_170, SUM(K_199) AS wK_199, SUM(K_200) AS wK_200, SUM(K_201) AS wK_201, "
                       "SUM(K_202) AS wK_202, SUM(K_203) AS wK_203 FROM ") +
            t + QStringLiteral(" WHERE Codigo = ? GROUP BY Id_170 ORDER BY Id_170"),
        {codigo}, db::RecordsetType::Snapshot);
    db::Recordset rs = filas(apl, QStringLiteral("Socios184"), codigo, QStringLiteral("Id_170, D_210, Contador"));
    const auto indices = IndicesColumnas184(rs);
    const int id170 = indices->value(QStringLiteral("Id_170"), -1), id172 = indices->value(QStringLiteral("Id_172"), -1);
    for (; !rs.eof(); rs.moveNext()) {
        const QString nif = rs.value(id170).toString();
        const Fila184 f{rs, QStringLiteral("Socio %1 (%2)").arg(nif.trimmed(), rs.value(id172).toString().trimmed()), indices};
        // The partner's first row takes its totals; its other rows find the next partner's.
        const bool totales =
            !sumas.eof() && sumas[QStringLiteral("Id_170")].toString().compare(nif, Qt::CaseInsensitive) == 0;
        RegistrosSocio184(f, totales ? &sumas : nullptr, contador);
        // Moved after the records are written, as the pointer passed above reads the current row
        // of the sums.
        if (totales) sumas.moveNext();
    }
}

}  // namespace

bool GenerarRegistros184(db::Database& apl, const QString& codigo, const QString& carpeta) {
    // The name is joined directly, so `carpeta` has to end in a separator.
    const QString ruta = carpeta + QStringLiteral("184.LAS");
    import::ListaRegistros500().Dimensionar();
    // Raised by each partner record on its way to the list; entity records are not counted.
    int contador = 0;
    try {
        // A file of an earlier run never stands for this one.
        if (QFile::exists(ruta) && !QFile::remove(ruta))
            throw shell::ErrorApl(shell::kErrPermisoDenegado, QStringLiteral("No se puede sustituir ") + ruta);
        {
            db::Recordset c = apl.openRecordset(QStringLiteral("SELECT * FROM ") + apl.table(QStringLiteral("Caratula184")) +
                                                    QStringLiteral(" WHERE Codigo = ?"),
                                                {codigo}, db::RecordsetType::Snapshot);
            // Without a cover there is neither a declarer record nor a header for the prefixes, so
            // the run stops here.
            if (c.eof())
                throw shell::ErrorApl(kErrorSinClave,
                                      QStringLiteral("El código %1 no tiene carátula del modelo 184.").arg(codigo));
            QString r1 = declarante(c, codigo);
            // Has to be the first record stored: the count is later written into Registro(0).
            NormalizarRegistro500(r1);
            QStringList& cab = ValoresCabecera184();
            // Fills the slots that the prefixes read, before any entity or partner record is
            // built. Both have their final width here, nine and forty.
            cab[4] = CerosIzquierda(c[QStringLiteral("Nif")].toString().trimmed(), 9);
            cab[12] = Izquierda(c[QStringLiteral("Nombre")].toString(), 40);
        }
        {
            db::Recordset rs = filas(apl, QStringLiteral("RentasI184"), codigo, QStringLiteral("Contador"));
            const auto indices = IndicesColumnas184(rs);
            for (int n = 1; !rs.eof(); rs.moveNext(), ++n)
                RegistrosRentasI184({rs, QStringLiteral("Hoja de rentas I, registro %1").arg(n), indices});
        }
        {
            db::Recordset rs = filas(apl, QStringLiteral("RentasII184"), codigo, QStringLiteral("Contador"));
            const auto indices = IndicesColumnas184(rs);
            for (int n = 1; !rs.eof(); rs.moveNext(), ++n)
                RegistrosRentasII184({rs, QStringLiteral("Hoja de rentas II, registro %1").arg(n), indices});
        }
        socios(apl, codigo, contador);
        import::ListaRegistros500().Registro(0).replace(135, 9, QString::number(contador).rightJustified(9, u'0'));
        if (const QString fallo = import::EscribirRegistros500(ruta); !fallo.isEmpty())
            throw shell::ErrorApl(shell::kErrAccesoRuta, fallo);
    } catch (...) {
        // Takes any exception, also those thrown while formatting a field. The user is told here
        // and the caller just gets false.
        shell::TratarError(kModulo, kRutina, shell::errorDe(std::current_exception()));
        return false;
    }
    return true;
}

void GenerarTelematica184(const QString& codigo, const QString&, const QString&, int) {
    // Empties the header first, so no NIF or name of an earlier run can reach this one's records.
    ValoresCabecera184() = QStringList(251);
    const auto b = mnt::basesDatosMnt();
    // The maintenance module's database goes first and the application's is the fallback. With
    // neither, nothing is written and no message is shown.
    db::Database* apl = b.apl ? b.apl : shell::DbApl;
    if (!apl) return;
    // The result can be ignored because a failure has already been reported inside.
    GenerarRegistros184(*apl, codigo, shell::DirectorioTemporal());
}

void ConectarTelematica184() {
    // Ties the writer's name and model "184" to the function above. The print state is not used,
    // so the caller learns nothing of the outcome through it.
    ConectarEscritor(QString::fromLatin1(escritor::GenerarTelematica184), {QStringLiteral("184")},
                     [](const LlamadaEscritor& l, EstadoImprimir&) {
                         GenerarTelematica184(l.codigo, l.modelo, l.copia, l.modo);
                     });
}

}  // namespace tesmira::output
