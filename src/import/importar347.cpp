/*
 * Turns the taxpayer's customer and supplier rows into declared parties and leased premises, then
 * puts them on the form or into a file. Importar347 passes each row as it is read to anadir, which
 * weighs the row's totals against the thresholds and appends to a Relacion347. Relacion347De
 * applies the same rules to rows already in memory; the overloads of texto and importe hide the
 * difference between the two kinds of row. Once the reading is over, the size of the relation
 * decides the output: a copy of the form that replaces the caller's at the end, or
 * Genera347Directo with the form left untouched.
 */
#include "import/importar347.h"

#include <array>
#include <iterator>

#include "import/marco.h"
#include "platform/ui/dialogos.h"
#include "shell/ajustes.h"
#include "shell/errores.h"
#include "shell/utilidades.h"

namespace tesmira::import {

using forms::ArgumentosImportacion;
using forms::FilaDatos;
using forms::FinImportacion;
using forms::ImpresoAbierto;

namespace {

// Follows from the page layout: four parties a page fill pages 1 to 30, and party 121 would land
// on page 31, where the premises begin.
constexpr int kMaxDeclarados = 120;
// Four premises on page 31 and four on page 32; page 33 holds the return's own data.
constexpr int kMaxInmuebles = 8;
// Above this number a notice is shown; the form is still filled in.
constexpr int kSoporteObligatorio = 25;

Moneda absoluto(Moneda v) { return v.esNegativa() ? -v : v; }
// Compares by size and strictly: a total of -4000 exceeds 3005.06, while exactly 3005.06 does not.
bool supera(Moneda v, const Moneda& limite) { return absoluto(v) > limite; }

// 3005.06, compared in anadir with sums of volumes and not with a single amount.
const Moneda kUmbral = Moneda::desdeCentimos(300506);
const Moneda kUmbralMetalico = Moneda::desdeEntero(6000);
// 300.51, for the collections of class C alone.
const Moneda kUmbralCobros = Moneda::desdeCentimos(30051);

// The party's province: its postal code's first two digits; a foreign party
// ("99…") takes 99, as its two-digit field holds.
QString provinciaDe(const QString& codigoPostal) {
    const QString cp = codigoPostal.trimmed();
    // "00" later becomes 0 on the form, where the province is written as a number; "28013" gives
    // "28".
    if (cp.isEmpty()) return QStringLiteral("00");
    if (cp.startsWith(QLatin1String("99"))) return QStringLiteral("99");
    return cp.left(2);
}

// Zero for blank text and for text that is not wholly a number: " 12 " gives 12, "12B" gives 0.
int numero(const QString& t) {
    bool ok = false;
    const int n = t.trimmed().toInt(&ok);
    return ok ? n : 0;
}

// The columns of ClientesProveedores the relation reads; each volume is followed
// by its four quarters.
namespace col {
// Amounts are reached by arithmetic on these values: the quarters of VolumenVentas are
// VolumenVentas + 1 to VolumenVentas + 4. A new column must not split such a group, and Total must
// stay last because it sizes the arrays.
enum Columna : int {
    Nombre, Nif, NifRepresentante, CodigoPostal, CodigoPais, Poblacion,
    VolumenCompras, VolumenCompras1T, VolumenCompras2T, VolumenCompras3T, VolumenCompras4T,
    VolumenVentas, VolumenVentas1T, VolumenVentas2T, VolumenVentas3T, VolumenVentas4T,
    ArrendadoGastos, ArrendadoGastos1T, ArrendadoGastos2T, ArrendadoGastos3T, ArrendadoGastos4T,
    ArrendadoIngresos, ArrendadoIngresos1T, ArrendadoIngresos2T, ArrendadoIngresos3T, ArrendadoIngresos4T,
    ImporteInmueble, ImporteInmueble1T, ImporteInmueble2T, ImporteInmueble3T, ImporteInmueble4T,
    ImporteMetalico, ArrendadoRetencion, PagosMediante, ReferenciaCatastral, CodigoSituacion, ArrendadoSiglas,
    ArrendadoDomicilio, TipoNumero, ArrendadoNumero, Calificacion, Bloque, Portal, ArrendadoEscalera, ArrendadoPiso,
    ArrendadoPuerta, ComplementoDom, Municipio, ArrendadoPoblacion, CodigoMunicipio, ArrendadoProvincia,
    ArrendadoCodigoPostal, Total
};
}  // namespace col

// The names stand in the order of col::Columna, which indexes this array directly.
constexpr const char* kColumnas[] = {
    "Nombre", "Nif", "NifRepresentante", "CodigoPostal", "CodigoPais", "Poblacion",
    "VolumenCompras", "VolumenCompras1T", "VolumenCompras2T", "VolumenCompras3T", "VolumenCompras4T",
    "VolumenVentas", "VolumenVentas1T", "VolumenVentas2T", "VolumenVentas3T", "VolumenVentas4T",
    "ArrendadoGastos", "ArrendadoGastos1T", "ArrendadoGastos2T", "ArrendadoGastos3T", "ArrendadoGastos4T",
    "ArrendadoIngresos", "ArrendadoIngresos1T", "ArrendadoIngresos2T", "ArrendadoIngresos3T", "ArrendadoIngresos4T",
    "ImporteInmueble", "ImporteInmueble1T", "ImporteInmueble2T", "ImporteInmueble3T", "ImporteInmueble4T",
    "ImporteMetalico", "ArrendadoRetencion", "PagosMediante", "ReferenciaCatastral", "CodigoSituacion",
    "ArrendadoSiglas", "ArrendadoDomicilio", "TipoNumero", "ArrendadoNumero", "Calificacion", "Bloque", "Portal",
    "ArrendadoEscalera", "ArrendadoPiso", "ArrendadoPuerta", "ComplementoDom", "Municipio", "ArrendadoPoblacion",
    "CodigoMunicipio", "ArrendadoProvincia", "ArrendadoCodigoPostal",
};
// Catches a name missing or left over, but not two names swapped.
static_assert(std::size(kColumnas) == col::Total);

// The current row of the import's query: the columns above read in place, by
// position, so that thousands of customers are neither copied nor kept.
struct FilaConsulta {
    // Both members are references, so the struct must not outlive the recordset or the array of
    // positions. Its values change with each moveNext; whatever has to last is copied out by
    // anadir.
    const db::Recordset& rs;
    const std::array<int, col::Total>& posiciones;
    db::Value valor(int c) const {
        // A negative position, for a column the query does not have, gives a default value instead
        // of reading the row.
        const int i = posiciones[static_cast<size_t>(c)];
        return i < 0 ? db::Value() : rs.value(i);
    }
};

// These overloads and the FilaDatos pair below let the templates work on either kind of row; the
// column number is a position here and an index into the names there.
QString texto(const FilaConsulta& f, int c) { return f.valor(c).toString(); }
// The amount as ImporteDe reads it from the value's text; a stored amount as it is.
Moneda importe(const FilaConsulta& f, int c) {
    const db::Value v = f.valor(c);
    if (v.kind() == db::Value::Kind::Money) return v.toMoneda();
    if (v.isNull()) return Moneda();
    // Text that cannot be read as an amount counts as zero, like a null.
    return Moneda::desdeTexto(v.toString()).value_or(Moneda());
}
QString texto(const FilaDatos& f, int c) { return TextoDe(f, kColumnas[c]); }
Moneda importe(const FilaDatos& f, int c) { return ImporteDe(f, kColumnas[c]); }

// `volumen`: the amount column, its quarters after it; -1 for none.
template <class Fila>
Declarado347 declarado(const Fila& f, const QChar clave, const QString& arrendamiento, int volumen) {
    // With volumen at col::VolumenCompras, importe takes that column and trimestre the four after
    // it. With -1 the amounts stay at their defaults and the caller sets them, as anadir does for
    // class C.
    Declarado347 d;
    d.nombre = texto(f, col::Nombre);
    d.nif = texto(f, col::Nif);
    d.nifRepresentante = texto(f, col::NifRepresentante);
    d.provincia = provinciaDe(texto(f, col::CodigoPostal));
    d.codigoPais = texto(f, col::CodigoPais);
    d.poblacion = texto(f, col::Poblacion);
    d.clave = clave;
    d.arrendamiento = arrendamiento;
    if (volumen >= 0) {
        d.importe = importe(f, volumen);
        for (int q = 0; q < 4; ++q) d.trimestre[q] = importe(f, volumen + 1 + q);
    }
    return d;
}

// The sales or purchases party: cash and property transfers with its volume.
template <class Fila>
void conTransmisiones(Declarado347& d, const Fila& f) {
    const Moneda metalico = importe(f, col::ImporteMetalico);
    // Cash is declared when it passes 6000: 6000.00 leaves zero, 6000.01 is kept whole.
    d.metalico = supera(metalico, kUmbralMetalico) ? metalico : Moneda();
    d.transmisiones = importe(f, col::ImporteInmueble);
    for (int q = 0; q < 4; ++q) d.transmisionesTrimestre[q] = importe(f, col::ImporteInmueble1T + q);
}

template <class Fila>
Inmueble347 inmueble(const Fila& f) {
    // The premises carry the rental income column and its quarters, the same amounts as the class
    // B party marked X that anadir makes from the same row.
    Inmueble347 i;
    i.nif = texto(f, col::Nif);
    i.nifRepresentante = texto(f, col::NifRepresentante);
    i.nombre = texto(f, col::Nombre);
    i.importe = importe(f, col::ArrendadoIngresos);
    for (int q = 0; q < 4; ++q) i.trimestre[q] = importe(f, col::ArrendadoIngresos1T + q);
    i.referenciaCatastral = texto(f, col::ReferenciaCatastral);
    // The situation is the first character of the text, and 0 when that is not a digit.
    i.situacion = numero(texto(f, col::CodigoSituacion).left(1));
    i.siglas = texto(f, col::ArrendadoSiglas);
    i.domicilio = texto(f, col::ArrendadoDomicilio);
    i.tipoNumero = texto(f, col::TipoNumero);
    const QString n = texto(f, col::ArrendadoNumero).trimmed();
    // A blank number stays blank; passing it through numero would turn it into "0".
    i.numero = n.isEmpty() ? QString() : QString::number(numero(n));
    i.calificacion = texto(f, col::Calificacion);
    i.bloque = texto(f, col::Bloque);
    i.portal = texto(f, col::Portal);
    i.escalera = texto(f, col::ArrendadoEscalera);
    i.piso = texto(f, col::ArrendadoPiso);
    i.puerta = texto(f, col::ArrendadoPuerta);
    i.complementoDom = texto(f, col::ComplementoDom);
    i.municipio = texto(f, col::Municipio);
    i.poblacion = texto(f, col::ArrendadoPoblacion);
    i.codigoMunicipio = texto(f, col::CodigoMunicipio);
    i.provinciaNombre = texto(f, col::ArrendadoProvincia);
    i.codigoPostal = texto(f, col::ArrendadoCodigoPostal);
    // A number here, not the text of provinciaDe: "08001" gives 8 and a blank code 0.
    i.provincia = numero(i.codigoPostal.trimmed().left(2));
    return i;
}

// The parties and premises of one row, added to r.
template <class Fila>
void anadir(Relacion347& r, const Fila& f) {
    // One row can give several parties, since purchases, sales, rentals and collections are
    // declared apart. Each threshold is tested on the sum, not on each part: purchases of 2000 and
    // rental expenses of 1500 make 3500, above 3005.06, so with no retention both an A party of
    // 2000 and an A party of 1500 marked X are added, though neither passes the limit alone.
    const QString x = QStringLiteral("X");
    const Moneda compras = importe(f, col::VolumenCompras), ventas = importe(f, col::VolumenVentas);
    const Moneda gastos = importe(f, col::ArrendadoGastos), ingresos = importe(f, col::ArrendadoIngresos);
    const Moneda inmuebles = importe(f, col::ImporteInmueble), cobros = importe(f, col::PagosMediante);
    // A retention drops the rental parties and the premises, but the rental amounts still count
    // towards the sums compared with the threshold.
    const bool sinRetencion = importe(f, col::ArrendadoRetencion).esCero();
    if (sinRetencion && !ingresos.esCero() && supera(ventas + ingresos, kUmbral)) r.inmuebles.push_back(inmueble(f));
    if (supera(compras + gastos, kUmbral)) {
        if (!compras.esCero()) {
            r.declarados.push_back(declarado(f, QLatin1Char('A'), QString(), col::VolumenCompras));
            // Cash and property transfers go to the party without the rental mark; the X party
            // below does not repeat them.
            conTransmisiones(r.declarados.back(), f);
        }
        if (sinRetencion && !gastos.esCero())
            r.declarados.push_back(declarado(f, QLatin1Char('A'), x, col::ArrendadoGastos));
    }
    if (supera(ventas + ingresos + inmuebles, kUmbral)) {
        // A property transfer is enough for a B party even with no sales; its own amount is then
        // zero and the transfer shows in its separate fields.
        if (!inmuebles.esCero() || !ventas.esCero()) {
            r.declarados.push_back(declarado(f, QLatin1Char('B'), QString(), col::VolumenVentas));
            conTransmisiones(r.declarados.back(), f);
        }
        if (sinRetencion && !ingresos.esCero())
            r.declarados.push_back(declarado(f, QLatin1Char('B'), x, col::ArrendadoIngresos));
    }
    if (supera(cobros, kUmbralCobros)) {
        // Class C has no quarter columns, so declarado gets -1 and the whole amount is put in the
        // first quarter as well as in the total.
        Declarado347 d = declarado(f, QLatin1Char('C'), QString(), -1);
        d.importe = cobros;
        d.trimestre[0] = cobros;
        r.declarados.push_back(d);
    }
}

}  // namespace

// Takes the rows as given: the filter on Baja and the ordering belong to Importar347's query, so
// the caller must have applied them.
Relacion347 Relacion347De(const std::vector<FilaDatos>& filas) {
    Relacion347 r;
    for (const FilaDatos& f : filas) anadir(r, f);
    return r;
}

namespace {

void escribirDeclarado(ImpresoAbierto& im, int k, const Declarado347& d) {
    // k counts from 1. Party 6 goes to page (6 + 3) / 4 = 2 and to its second block, which starts
    // at box 2 + 25 * 1 = 27; party 4 is the last on page 1, starting at box 77.
    const int hoja = (k + 3) / 4;
    const int b = 2 + 25 * ((k - 1) % 4);
    EscribirTexto(im, hoja, b, d.nif);
    EscribirTexto(im, hoja, b + 3, d.nifRepresentante);
    EscribirTexto(im, hoja, b + 4, d.nombre);
    // Written as a number, so "08" becomes 8.
    EscribirNumero(im, hoja, b + 5, d.provincia.toInt());
    EscribirTexto(im, hoja, b + 6, d.codigoPais);
    EscribirTexto(im, hoja, b + 7, d.clave);
    EscribirTexto(im, hoja, b + 8, d.arrendamiento);
    EscribirNumero(im, hoja, b + 12, d.metalico.aDouble());
    if (d.metalico > Moneda()) EscribirNumero(im, hoja, b + 13, 2024);
    EscribirNumero(im, hoja, b + 14, d.importe.aDouble());
    EscribirNumero(im, hoja, b + 15, d.transmisiones.aDouble());
    // The two groups of quarters take offsets 17 to 20 and 21 to 24; the latter ends the block of
    // 25 boxes, just before the next party's start.
    for (int q = 0; q < 4; ++q) {
        EscribirNumero(im, hoja, b + 17 + q, d.trimestre[q].aDouble());
        EscribirNumero(im, hoja, b + 21 + q, d.transmisionesTrimestre[q].aDouble());
    }
}

void escribirInmueble(ImpresoAbierto& im, int k, const Inmueble347& i) {
    // Same scheme as the parties, with blocks of 23 boxes from box 4: premises 6 go to page 32,
    // starting at box 4 + 23 * 1 = 27. The quarters held in Inmueble347 are not written here.
    const int hoja = k <= 4 ? 31 : 32;
    const int b = 4 + 23 * ((k - 1) % 4);
    const QString textos[] = {i.nif, i.nifRepresentante, i.nombre};
    for (int j = 0; j < 3; ++j) EscribirTexto(im, hoja, b + j, textos[j]);
    EscribirNumero(im, hoja, b + 3, i.importe.aDouble());
    EscribirTexto(im, hoja, b + 4, i.referenciaCatastral);
    EscribirNumero(im, hoja, b + 5, i.situacion);
    // The order of this list is the order of the boxes: its 17 texts fill offsets 6 to 22, the end
    // of the block. Adding or moving one shifts all those after it into other boxes.
    const QString resto[] = {i.siglas,   i.domicilio,     i.tipoNumero, i.numero,     i.calificacion,
                             i.bloque,   i.portal,        i.escalera,   i.piso,       i.puerta,
                             i.complementoDom, i.municipio, i.poblacion, i.codigoMunicipio, i.provinciaNombre,
                             QString::number(i.provincia), i.codigoPostal};
    for (int j = 0; j < 17; ++j) EscribirTexto(im, hoja, b + 6 + j, resto[j]);
}

// The month is not written here; Importar347 puts it in words in box 19 when it fills the form.
void escribirFecha(ImpresoAbierto& im, const QDate& hoy) {
    EscribirNumero(im, 33, 20, hoy.year());
    EscribirNumero(im, 33, 18, hoy.day());
}

}  // namespace

// Completa covers both a filled form and a taxpayer with no rows, where just the date changes.
// Abandonada means either that the reading failed or that the relation did not fit and went to the
// file; in both cases a.impreso is left as it came.
FinImportacion Importar347(ArgumentosImportacion& a) {
    qsizetype filas = 0;
    Relacion347 r;
    FilaDatos contribuyente;
    Declarante500 declarante;
    std::optional<QString> tabla;
    db::Database& apl = baseApl();
    db::Workspace& ws = apl.workspace();
    const bool leido = LeerParaImportar(tabla, [&] {
        // The count and the relation are emptied on entry, so that running the reading again does
        // not add the same rows twice.
        filas = 0;
        r = Relacion347();
        tabla = QStringLiteral("Contribuyentes");
        contribuyente = LeerContribuyente(a.codigo);
        {
            db::Database& gen = baseGen();
            // The table belongs to the general database but is queried through apl's workspace,
            // under the name gen.table gives. The inner block ends this recordset before the next
            // table is read.
            db::Recordset rs = ws.openRecordset(
                QStringLiteral("SELECT * FROM %1 WHERE Codigo = ?").arg(gen.table(QStringLiteral("Contribuyentes"))),
                {a.codigo});
            // Used by Genera347Directo alone; without a row the declarant is a default one and the
            // reading goes on.
            declarante = rs.eof() ? Declarante500() : Declarante500::DesdeFila(rs);
        }
        tabla = QStringLiteral("ClientesProveedores");
        {
            // ifnull matters: comparing a null Baja with 'No' would give null in SQL and drop the
            // row. Contador sets the order in which parties take their places on the form.
            db::Recordset rs = ws.openRecordset(
                QStringLiteral("SELECT * FROM %1 WHERE Codigo = ? AND ifnull(Baja,'') <> 'No' ORDER BY Contador")
                    .arg(apl.table(QStringLiteral("ClientesProveedores"))),
                {a.codigo});
            // The names are looked up once for the query, not for each row; FilaConsulta then
            // reads by position.
            std::array<int, col::Total> posiciones{};
            for (int c = 0; c < col::Total; ++c)
                posiciones[static_cast<size_t>(c)] = rs.fieldIndex(QLatin1String(kColumnas[c]));
            // Gathered as the rows are read.
            for (; !rs.eof(); rs.moveNext(), ++filas) anadir(r, FilaConsulta{rs, posiciones});
        }
    });
    if (!leido) return FinImportacion::Abandonada;

    const QDate hoy = QDate::currentDate();
    ImpresoAbierto copia = a.impreso;
    // filas counts the rows read, not the parties found: a taxpayer whose rows all stay under the
    // thresholds skips this notice and goes on with an empty relation.
    if (filas == 0) {
        AvisarSinDatos();
        escribirFecha(copia, hoy);
        a.impreso = std::move(copia);
        return FinImportacion::Completa;
    }
    const int n = static_cast<int>(r.declarados.size()), m = static_cast<int>(r.inmuebles.size());
    // Exceeding either limit sends the whole relation to the file, never a part of it to the form.
    if (n > kMaxDeclarados || m > kMaxInmuebles) {
        ui::informar(QStringLiteral("ATENCION. La relación de declarados es superior a 120 o los locales exceden de 8 "
                                    "por lo que no se visualizaran en pantalla. Se genera el fichero para su envio "
                                    "telemático. "),
                     kTituloImportacion);
        // The heading data the user has already entered on page 33 goes along with the file; it is
        // taken from the form handed in.
        Portada347 portada;
        portada.complementaria = a.impreso.texto(33, 10);
        portada.sustitutiva = a.impreso.texto(33, 11);
        portada.prefijoAnterior = static_cast<long long>(a.impreso.numero(33, 12));
        portada.numeroAnterior = static_cast<long long>(a.impreso.numero(33, 13));
        const ResultadoDirecto hecho =
            Genera347Directo(declarante, portada, r.declarados, r.inmuebles, shell::DirectorioTemporal(), hoy);
        // A message appears when the file could not be made; the notice above has already said
        // that it would be generated.
        if (!hecho.correcto()) ui::informar(hecho.mensaje, kTituloImportacion);
        // The form on screen is left as it was: the parties are in the file.
        return FinImportacion::Abandonada;
    }
    if (n > kSoporteObligatorio)
        ui::informar(QStringLiteral("ATENCION. Es obligatorio la presentación en soporte magnético ya que\r"
                                    "la relación incluye más de 25 declarados. "),
                     kTituloImportacion);
    // The writers count from 1 for their page arithmetic, the vectors from 0.
    for (int k = 1; k <= n; ++k) escribirDeclarado(copia, k, r.declarados[static_cast<size_t>(k - 1)]);
    for (int k = 1; k <= m; ++k) escribirInmueble(copia, k, r.inmuebles[static_cast<size_t>(k - 1)]);
    escribirFecha(copia, hoy);
    EscribirTexto(copia, 33, 19, shell::MesEnLetra(hoy.month()));
    const QString contacto = contribuyente.texto(QStringLiteral("TelefonoContacto")).trimmed();
    // The contact telephone is preferred, with the general one used when it is blank.
    EscribirTexto(copia, 33, 8, contacto.isEmpty() ? contribuyente.texto(QStringLiteral("Telefono")) : contacto);
    a.impreso = std::move(copia);
    return FinImportacion::Completa;
}

}  // namespace tesmira::import
