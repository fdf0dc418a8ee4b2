/*
 * Produces the VAT book of issued or received invoices, either as a printed report or as a
 * workbook. ListadoLibroRegistro drives a run: it asks for limits, queries the movements, turns
 * them into scratch rows under a run id, and then hands over to the workbook writer or binds the
 * report to those rows. FilasLibroIva does the central work, splitting a movement with up to five
 * VAT lines into one row per listed line. The `libro` flag must be settled before the rows are
 * made, because workbook rows and printed rows are filled differently. The report is built without
 * data; its texts and its data source are set afterwards, with controls found by name.
 */
#include "listings/libros_iva.h"

#include <algorithm>
#include <unordered_set>

#include "listings/entorno_qor.h"
#include "listings/libro_registro_xls.h"
#include "listings/libros_renta.h"
#include "listings/suplidos.h"
#include "listings/bienes_inversion.h"
#include "listings/limites_mov.h"
#include "listings/listados_generales.h"
#include "maintenance/consultas.h"
#include "platform/report/report.h"
#include "platform/ui/cursor_espera.h"
#include "platform/ui/dialogos.h"
#include "shell/bases_datos.h"
#include "shell/errores.h"
#include "shell/opciones.h"

namespace tesmira::listados {

namespace {

const QString kRutina = QStringLiteral("ListadoLibroRegistro()");

// The writer sits in a function-local static, so it is built on first use and does not depend on
// the start-up order of other globals. Callers get a reference, which is how
// ponerListadoLibroRegistroIG_XLS replaces it.
EscritorLibroXls& escritorXls() {
    static EscritorLibroXls f = ListadoLibroRegistroIG_XLS;
    return f;
}

// Positions of the movement columns the rows read, found once per query.
struct ColumnasMov {
    int contador, fecha, fechaFactura, serie, numero, registro, nif, nombre, pais, importe, retencion, numConcepto,
        concepto, fechaCobro, claveCaja, importeCaja, medioCaja, cuentaCaja;
    struct Linea {
        int base, porcentaje, cuota, porcentajeEq, cuotaEq, deducible;
    };
    Linea linea[5];

    // Throws on the first column the query lacks, so a renamed or forgotten column stops the run
    // before any row goes out. A column added here must also be in the list of ConsultaLibroIva,
    // or be one of the counterpart aliases of ConsultaMovimientosLibro.
    explicit ColumnasMov(const db::Recordset& rs) {
        auto at = [&](const QString& n) {
            const int i = rs.fieldIndex(n);
            if (i < 0) throw db::DbError(db::err::kItemNotFound, QStringLiteral("No existe el campo ") + n, n);
            return i;
        };
        contador = at(QStringLiteral("Contador"));
        fecha = at(QStringLiteral("Fecha"));
        fechaFactura = at(QStringLiteral("FechaFactura"));
        serie = at(QStringLiteral("SerieFactura"));
        numero = at(QStringLiteral("NumeroFactura"));
        registro = at(QStringLiteral("NumeroRegistro"));
        nif = at(QStringLiteral("NifClienteProveedor"));
        nombre = at(QStringLiteral("NombreCliPro"));
        pais = at(QStringLiteral("PaisCliPro"));
        importe = at(QStringLiteral("ImporteFactura"));
        retencion = at(QStringLiteral("Retencion"));
        numConcepto = at(QStringLiteral("NumConcepto"));
        concepto = at(QStringLiteral("Concepto"));
        fechaCobro = at(QStringLiteral("FechaCobroCriterioCaja"));
        claveCaja = at(QStringLiteral("ClaveCriterioCaja"));
        importeCaja = at(QStringLiteral("ImporteCriterioCaja"));
        medioCaja = at(QStringLiteral("MedioCriterioCaja"));
        cuentaCaja = at(QStringLiteral("CuentaCriterioCaja"));
        // The array counts from 0 and the column names from 1: linea[0] holds the positions of
        // BaseImponible1, CuotaIva1 and so on, linea[4] those of BaseImponible5.
        for (int n = 0; n < 5; ++n) {
            const QString s = QString::number(n + 1);
            linea[n] = {at(QStringLiteral("BaseImponible") + s),    at(QStringLiteral("PorcentajeIva") + s),
                        at(QStringLiteral("CuotaIva") + s),         at(QStringLiteral("PorcentajeEquiva") + s),
                        at(QStringLiteral("CuotaEquivalencia") + s), at(QStringLiteral("IvaDeducible") + s)};
        }
    }
};

// This is 8.99 in the units of a rate. The comparison in FilasLibroIva is strict, so 5.20 is
// written to the row while 8.99 itself is not.
const Moneda kLimiteRecargo = Moneda::desdeCentimos(899);

}  // namespace

// Any side other than "I" counts as received invoices; the other tests of the side here follow the
// same rule.
QString TituloLibroIva(const QString& lado) {
    return lado == QLatin1String("I") ? QStringLiteral("Facturas Emitidas") : QStringLiteral("Facturas Recibidas");
}

// Builds the movement query for one activity and date range, with optional filters for side,
// concept and counterpart. `columnas`, `seleccion` and `orden` become part of the SQL text, so
// they must be fragments written in code; values typed by the user go through the parameters.
// `columnas` takes bare names, while the other two need the "m." prefix themselves where a name
// exists in both tables.
db::Recordset ConsultaMovimientosLibro(db::Database& apl, const LimitesMovimientos& l, const QString& lado,
                                       const QStringList& columnas, const QString& seleccion, const QString& orden) {
    const QString mov = apl.table(QStringLiteral("Movimientos"));
    const QString cp = apl.table(QStringLiteral("ClientesProveedores"));
    // The counterpart as the NIF look-up finds it: the first of the code's rows
    // with that NIF. A movement without one is still listed, once.
    QStringList lista;
    for (const QString& c : columnas) lista << QStringLiteral("m.") + c;
    // The three texts are filled in by one arg() call, in a single pass, so a "%" inside one of
    // them is not taken for another marker. When the inner SELECT finds nothing, the LEFT JOIN
    // leaves the counterpart's name, country and NIF null, which the row code has to expect.
    QString sql = QStringLiteral(
                      "SELECT %3, c.Nombre AS NombreCliPro, c.CodigoPais AS PaisCliPro, c.Nif AS NifCliPro "
                      "FROM %1 AS m "
                      "LEFT JOIN %2 AS c ON c.rowid = (SELECT c2.rowid FROM %2 AS c2 "
                      "WHERE c2.Codigo = m.Codigo AND c2.Nif = m.NifClienteProveedor LIMIT 1) "
                      "WHERE m.Codigo = ? AND m.TipoActividad = ? AND m.NumeroActividad = ? "
                      "AND m.Fecha BETWEEN ? AND ?")
                      .arg(mov, cp, lista.join(QStringLiteral(", ")));
    // An empty side lists both. This marker comes sixth in the text, so its value has to be added
    // right after the five fixed ones and before the concept and counterpart values.
    if (!lado.isEmpty()) sql += QStringLiteral(" AND m.TipoIG = ?");
    // The parentheses keep an OR inside the selection from escaping the conditions before it;
    // without them "a OR b" would let in movements of other taxpayers or dates.
    if (!seleccion.isEmpty()) sql += QStringLiteral(" AND (") + seleccion + QLatin1Char(')');
    db::Params p;
    // Eight is the most there can be: five fixed values, the side, the concept and one counterpart
    // filter.
    p.reserve(8);
    p.emplace_back(l.codigo);
    p.emplace_back(l.tipoActividad);
    p.emplace_back(static_cast<long long>(l.numeroActividad));
    p.emplace_back(l.desde);
    p.emplace_back(l.hasta);
    if (!lado.isEmpty()) p.emplace_back(lado);
    // From here each condition is added together with its value, which keeps markers and
    // parameters in the same order. A concept text that is not a number converts to 0 and so
    // filters on concept 0.
    if (!l.concepto.isEmpty()) {
        sql += QStringLiteral(" AND m.NumConcepto = ?");
        p.emplace_back(l.concepto.toInt());
    }
    // The counterpart's counter wins over the NIF: when both are given, only the counter filters.
    if (l.contadorCliPro != 0) {
        sql += QStringLiteral(" AND m.ContadorClienteProveedor = ?");
        p.emplace_back(static_cast<long long>(l.contadorCliPro));
    } else if (!l.nif.isEmpty()) {
        sql += QStringLiteral(" AND m.NifClienteProveedor = ?");
        p.emplace_back(l.nif);
    }
    sql += QStringLiteral(" ORDER BY ") + orden;
    return apl.openRecordset(sql, p, db::RecordsetType::Snapshot);
}

// Runs the shared query with the columns and the selection of the VAT book. An 'Ex' in the first
// line's flag leaves out the whole movement, whatever its other lines say; a null there does too,
// since comparing null with 'Ex' is not true in SQL.
db::Recordset ConsultaLibroIva(db::Database& apl, const LimitesMovimientos& l, const QString& lado) {
    QStringList columnas;
    for (const char* c : {"Contador", "Fecha", "FechaFactura", "SerieFactura", "NumeroFactura", "NumeroRegistro",
                          "NifClienteProveedor", "ImporteFactura", "Retencion", "NumConcepto", "Concepto",
                          "FechaCobroCriterioCaja", "ClaveCriterioCaja", "ImporteCriterioCaja", "MedioCriterioCaja",
                          "CuentaCriterioCaja"})
        columnas << QString::fromLatin1(c);
    for (int n = 1; n <= 5; ++n)
        for (const char* c : {"BaseImponible", "PorcentajeIva", "CuotaIva", "PorcentajeEquiva", "CuotaEquivalencia",
                              "IvaDeducible"})
            columnas << QString::fromLatin1(c) + QString::number(n);
    // Issued invoices sort by date and then by number padded to nine places: 12 becomes 000000012
    // and comes before 000000100, whereas as plain text 100 would come first. Beyond nine
    // characters only the last nine count for the order. Received invoices sort by their
    // registration number within the date.
    return ConsultaMovimientosLibro(
        apl, l, lado, columnas,
        QStringLiteral("(m.IvaDeducible1 <> 'No' OR m.IvaDeducible2 <> 'No' OR m.IvaDeducible3 <> 'No' "
                       "OR m.IvaDeducible4 <> 'No') AND m.IvaDeducible1 <> 'Ex'"),
        lado == QLatin1String("I") ? QStringLiteral("m.FechaFactura, substr('000000000' || m.NumeroFactura, -9)")
                                   : QStringLiteral("m.FechaFactura, m.NumeroRegistro"));
}

// Collects the rows of the streaming form below into a vector, for callers that want them all at
// once. The record count is only a size hint, and it is held at 0 or more because a negative count
// would turn into a huge size.
std::vector<FilaLibro> FilasLibroIva(db::Recordset& rs, const QString& lado, bool libro, const QString& id) {
    std::vector<FilaLibro> filas;
    if (rs.eof()) return filas;
    // At least one row a movement; most have one.
    filas.reserve(static_cast<std::size_t>(std::max<std::int64_t>(rs.recordCount(), 0)));
    FilasLibroIva(rs, lado, libro, id, [&](const FilaLibro& f) { filas.push_back(f); });
    return filas;
}

// Reads from the recordset's current position to its end and does not rewind, so a second call on
// the same recordset gives nothing. Each movement is gone through twice: first to find its listed
// lines and their total base, then to send out the rows.
void FilasLibroIva(db::Recordset& rs, const QString& lado, bool libro, const QString& id, const SalidaFilas& salida) {
    if (rs.eof()) return;
    const ColumnasMov c(rs);
    const bool emitidas = lado == QLatin1String("I");
    const db::Value blanco(QStringLiteral(" "));
    const db::Value idFila(id);
    // Counters of the movements without a counterpart NIF that have already been seen. If the
    // recordset brings one of them again it is skipped; movements with a NIF are not checked.
    std::unordered_set<std::int64_t> sinNif;
    // Each value of the movement is read once; its rows share it.
    struct Linea {
        db::Value base, porcentaje, cuota, porcentajeEq, cuotaEq, deducible;
        Moneda mBase;
        bool listada;
    };
    // Reused from one movement to the next. The first pass refreshes the flag, the base and
    // `listada` of all five entries; rates and amounts are refreshed only for listed lines, so
    // those of an unlisted entry may belong to an earlier movement and must not be read.
    Linea lineas[5];
    for (; !rs.eof(); rs.moveNext()) {
        const db::Value nifValor = rs.value(c.nif);
        const QString nif = nifValor.toString();
        const bool sinContrapartida = nif.trimmed().isEmpty();
        if (sinContrapartida && !sinNif.insert(rs.value(c.contador).toInt()).second) continue;
        Moneda totalBI;
        bool alguna = false;
        // This pass has to finish before any row is sent, because the first row already carries
        // the total of all the listed bases.
        for (int n = 0; n < 5; ++n) {
            Linea& ln = lineas[n];
            ln.deducible = rs.value(c.linea[n].deducible);
            ln.base = rs.value(c.linea[n].base);
            ln.mBase = ln.base.toMoneda();
            // A line is listed when its flag is not "No" and its base is not zero, so a line with
            // a tax amount but a zero base gives no row and adds nothing to the total.
            ln.listada = ln.deducible.toString() != QLatin1String("No") && !ln.mBase.esCero();
            if (ln.listada) totalBI += ln.mBase;
            alguna = alguna || ln.listada;
        }
        if (!alguna) continue;
        const db::Value fecha = rs.value(c.fecha), fechaFactura = rs.value(c.fechaFactura), serie = rs.value(c.serie),
                        numero = rs.value(c.numero), importe = rs.value(c.importe), retencion = rs.value(c.retencion),
                        numConcepto = rs.value(c.numConcepto), concepto = rs.value(c.concepto);
        const Moneda mImporte = importe.toMoneda(), mRetencion = retencion.toMoneda();
        bool cabecera = true;
        for (Linea& ln : lineas) {
            if (!ln.listada) continue;
            // The distance from the start of the array is the line number from 0, which picks the
            // matching column positions; this holds only while the loop variable is a reference
            // into `lineas`.
            const auto& cl = c.linea[&ln - lineas];
            ln.porcentaje = rs.value(cl.porcentaje);
            ln.cuota = rs.value(cl.cuota);
            ln.porcentajeEq = rs.value(cl.porcentajeEq);
            ln.cuotaEq = rs.value(cl.cuotaEq);
            // One row at a time: a run's rows are never all held at once.
            FilaLibro f;
            f[kId] = idFila;
            // On paper only the first row of an invoice carries its heading data, so the report's
            // totals count the invoice once: 363.00 over two lines prints and adds up as 363.00,
            // where repeating it would give 726.00. In the workbook each row must stand alone, so
            // the heading data is repeated.
            if (cabecera || libro) {
                f[kFechaFactura] = fechaFactura.isNull() ? fecha : fechaFactura;
                f[kFecha] = fecha;
                f[kNumero] = emitidas ? serie.toString() + QLatin1Char(' ') + numero.toString()
                                      : rs.value(c.registro).toString();
                f[kSerieFactura] = serie;
                f[kNumeroFactura] = numero;
                // A missing NIF, name or country is written as one space, not left null. Without a
                // NIF the name and country are not looked at.
                if (sinContrapartida) {
                    f[kNifClienteProveedor] = f[kNombreClienteProveedor] = f[kCodigoPais] = blanco;
                } else {
                    f[kNifClienteProveedor] = nifValor;
                    const db::Value nombre = rs.value(c.nombre);
                    f[kNombreClienteProveedor] = nombre.isNull() ? blanco : nombre;
                    const db::Value pais = rs.value(c.pais);
                    f[kCodigoPais] = pais.isNull() ? blanco : pais;
                }
                f[kImporteFactura] = importe;
                f[kRetencion] = retencion;
                // The collection date is stored as text, and only when it is a valid date;
                // otherwise the field stays unset.
                const QDate cobro = rs.value(c.fechaCobro).toDate();
                if (cobro.isValid()) f[kFechaCobroCriterioCaja] = cobro.toString(QStringLiteral("dd-MM-yyyy"));
                f[kClaveCriterioCaja] = rs.value(c.claveCaja);
                f[kImporteCriterioCaja] = rs.value(c.importeCaja);
                f[kMedioCriterioCaja] = rs.value(c.medioCaja);
                f[kCuentaCriterioCaja] = rs.value(c.cuentaCaja);
            }
            f[kBaseImponible] = ln.base;
            f[kPorcentajeIva] = ln.porcentaje;
            f[kCuotaIva] = ln.cuota;
            f[kIvaDeducible] = ln.deducible;
            // A rate at or over the limit is left out of the row, but its amount is still written
            // below, so the column totals keep it.
            if (ln.porcentajeEq.toMoneda() < kLimiteRecargo) f[kPorcentajeEquiva] = ln.porcentajeEq;
            f[kCuotaEquivalencia] = ln.cuotaEq;
            f[kNumConcepto] = numConcepto;
            f[kConcepto] = concepto;
            if (libro) {
                // The base of all listed lines goes on each row; it is the figure against which
                // RepartoRetencion sets one line's base to share out the withholding.
                f[kTotalBI] = totalBI;
                const Moneda propio = ln.mBase + ln.cuota.toMoneda() + ln.cuotaEq.toMoneda();
                if (propio - mRetencion != mImporte) f[kImporteFactura] = propio;
            }
            cabecera = false;
            // The row is destroyed at the end of this turn of the loop, so a receiver that needs
            // it later must copy it, as the vector form does.
            salida(f);
        }
    }
}

// Lays out the report with fixed positions and no data. TextosRptLibroRegistro looks up several of
// these controls by name, so renaming one here means changing it there too.
std::unique_ptr<report::Report> CrearRptLibroRegistro() {
    using namespace report;
    auto r = std::make_unique<Report>();
    r->setCaption(QStringLiteral("RptLibroRegistro"));
    r->setOrientation(Orientation::Landscape);
    Section& cab = r->pageHeader();
    cab.setHeight(2050);
    cab.addBox(QStringLiteral("Shape1"), {0, 0, 15700, 1280});
    cab.addLabel(QStringLiteral("LbTitulo"), QString(), {200, 80, 9000, 360}).setFont({QStringLiteral("Arial"), 12, true});
    cab.addLabel(QStringLiteral("LbListado"), QStringLiteral("Listado Libro Registro"), {13200, 60, 2400, 220})
        .setFontSize(6)
        .setAlignment(Alignment::Right);
    cab.addLabel(QStringLiteral("LbEjer"), QStringLiteral("Ejercicio 200X"), {200, 500, 2800, 260}).setBold(true);
    cab.addLabel(QStringLiteral("LbTitNif"), QStringLiteral("N.I.F. "), {3200, 500, 650, 260}).setBold(true);
    cab.addLabel(QStringLiteral("LbNif"), QString(), {3850, 500, 1400, 260});
    cab.addLabel(QStringLiteral("LbNombre"), QString(), {5400, 500, 9000, 260});
    cab.addLabel(QStringLiteral("LbTitAct"), QStringLiteral("Actividad"), {200, 880, 1000, 260}).setBold(true);
    cab.addLabel(QStringLiteral("LbAct"), QString(), {1250, 880, 13000, 260});
    struct Titulo {
        const char* nombre;
        const char* texto;
        int x, ancho;
        Alignment al;
    };
    // Positions and widths mostly repeat those of the fields in `campos`, so a column has to be
    // moved in both tables and, if it has a total, in `sumas` as well. LbNum starts empty because
    // its heading depends on the side.
    const Titulo titulos[] = {
        {"LbCol1", "Fecha", 0, 850, Alignment::Left},
        {"LbNum", "", 870, 1150, Alignment::Left},
        {"LbCol3", " N. I .F.", 2040, 850, Alignment::Left},
        {"LbCol4", "Nombre", 2910, 3000, Alignment::Left},
        {"lbSerieFac", "Serie   Nº Factura", 7820, 1200, Alignment::Left},
        {"LbCol6", "Total Factura", 9540, 1050, Alignment::Right},
        {"LbCol7", "Retención", 10610, 880, Alignment::Right},
        {"LbCol8", "Base Imponible", 11510, 1050, Alignment::Right},
        {"LbCol9", "%IVA", 12580, 480, Alignment::Right},
        {"LbCol10", "Cuota IVA", 13080, 950, Alignment::Right},
        {"LbCol11", "Ded.", 14050, 330, Alignment::Center},
        {"LbCol12", "%Rec. Equiv.", 14400, 450, Alignment::Right},
        {"LbCol13", "Cuota   Rec. Equiv.", 14870, 830, Alignment::Right},
    };
    for (const Titulo& t : titulos)
        cab.addLabel(QString::fromLatin1(t.nombre), QString::fromUtf8(t.texto), {t.x, 1340, t.ancho, 640})
            .setBold(true)
            .setWordWrap(true)
            .setAlignment(t.al);
    cab.addLine(QStringLiteral("Linea1"), {0, 2000, 15700, 0});

    Section& det = r->detail();
    det.setHeight(240);
    struct Campo {
        const char* nombre;
        const char* columna;
        int x, ancho;
        const char* formato;
        Alignment al;
    };
    // The second text is the scratch column that the field shows. The name field ends at 2910 +
    // 4886 = 7796, just short of the series field at 7820.
    const Campo campos[] = {
        {"Texto2", "FechaFactura", 0, 850, "dd/MM/yyyy", Alignment::Left},
        {"txtNumero", "Numero", 870, 1150, "", Alignment::Left},
        {"Texto5", "NifClienteProveedor", 2040, 850, "", Alignment::Left},
        {"txtApe1", "NombreClienteProveedor", 2910, 4886, "", Alignment::Left},
        {"txtSerie", "SerieFactura", 7820, 380, "", Alignment::Left},
        {"txtFactura", "NumeroFactura", 8220, 800, "", Alignment::Left},
        {"ImporteFactura", "ImporteFactura", 9540, 1050, "#,##0.00", Alignment::Right},
        {"Text1", "Retencion", 10610, 880, "#,##0.00", Alignment::Right},
        {"BaseImponible", "BaseImponible", 11510, 1050, "#,##0.00", Alignment::Right},
        {"Texto1", "PorcentajeIva", 12580, 480, "#,##0.00", Alignment::Right},
        {"CuotaIva", "CuotaIva", 13080, 950, "#,##0.00", Alignment::Right},
        {"txtPuerta", "IvaDeducible", 14050, 330, "", Alignment::Center},
        {"Texto3", "PorcentajeEquiva", 14400, 450, "0.00", Alignment::Right},
        {"Texto4", "CuotaEquivalencia", 14870, 830, "#,##0.00", Alignment::Right},
    };
    for (const Campo& c : campos)
        det.addField(QString::fromLatin1(c.nombre), QString::fromLatin1(c.columna), {c.x, 0, c.ancho, 240},
                     QString::fromLatin1(c.formato))
            .setAlignment(c.al);

    Section& pie = r->pageFooter();
    pie.setHeight(400);
    pie.addLine(QStringLiteral("Linea2"), {0, 40, 15700, 0});
    pie.addLabel(QStringLiteral("LbFecha"), QStringLiteral("%D"), {0, 100, 1500, 240});
    pie.addLabel(QStringLiteral("LbPagina"), QStringLiteral("Página             de"), {13200, 100, 1700, 240});
    pie.addLabel(QStringLiteral("LbPag"), QStringLiteral("%p"), {13800, 100, 550, 240}).setAlignment(Alignment::Center);
    pie.addLabel(QStringLiteral("LbPags"), QStringLiteral("%P"), {14950, 100, 700, 240});

    Section& tot = r->reportFooter();
    tot.setHeight(420);
    tot.addLine(QStringLiteral("Linea3"), {9540, 40, 6160, 0});
    tot.addLabel(QStringLiteral("LbTotales"), QStringLiteral("Totales . . . . . . . . . . . . . . . ."),
                 {2910, 120, 5000, 240})
        .setBold(true);
    struct Suma {
        const char* nombre;
        const char* columna;
        int x, ancho;
    };
    // Only amounts are added up, not rates. Each total takes the position and width of its column
    // so that the figures line up; the names contain accents, hence the UTF-8 conversion below.
    const Suma sumas[] = {{"Función1", "ImporteFactura", 9540, 1050}, {"Function1", "Retencion", 10610, 880},
                          {"Función2", "BaseImponible", 11510, 1050}, {"Función3", "CuotaIva", 13080, 950},
                          {"Función4", "CuotaEquivalencia", 14870, 830}};
    for (const Suma& s : sumas)
        tot.addSum(QString::fromUtf8(s.nombre), QString::fromLatin1(s.columna), {s.x, 120, s.ancho, 240},
                   QStringLiteral("#,##0.00"))
            .setAlignment(Alignment::Right)
            .setBold(true);
    return r;
}

// Fills in the texts that depend on the run and fits the columns to the side. It only sets
// properties to fixed results, so repeating it on the same report with the same arguments does no
// harm. It does not show again what the issued side hides, so a report should not be switched from
// one side to the other.
void TextosRptLibroRegistro(report::Report& r, const QString& lado, const QString& nif, const QString& nombre,
                            const LimitesMovimientos& l) {
    report::Section& cab = r.section(QStringLiteral("Pagina"));
    report::Section& det = r.section(QStringLiteral("Detalle"));
    cab.control(QStringLiteral("LbTitulo")).setCaption(TituloLibroIva(lado));
    // For issued invoices series and number are already joined in the Numero column, so their
    // separate columns are hidden and the name takes the space: 2910 + 6600 = 9510, just before
    // the invoice amount at 9540.
    if (lado == QLatin1String("I")) {
        cab.control(QStringLiteral("LbNum")).setCaption(QStringLiteral("Serie NºFac."));
        cab.control(QStringLiteral("lbSerieFac")).setVisible(false);
        det.control(QStringLiteral("txtSerie")).setVisible(false);
        det.control(QStringLiteral("txtFactura")).setVisible(false);
        det.control(QStringLiteral("txtApe1")).setWidth(6600);
    } else {
        cab.control(QStringLiteral("LbNum")).setCaption(QStringLiteral("Nº Reg."));
    }
    cab.control(QStringLiteral("LbEjer")).setCaption(QStringLiteral("Ejercicio ") + QString::number(kEjercicio));
    cab.control(QStringLiteral("LbNif")).setCaption(nif);
    cab.control(QStringLiteral("LbNombre")).setCaption(nombre);
    cab.control(QStringLiteral("LbAct")).setCaption(l.epigrafe + QStringLiteral(" - ") + l.actividad);
}

void EscribirLibroXls(const ResultadoLimites& limites, const QString& libro) {
    if (escritorXls()) escritorXls()(limites, libro);
}

// Replaces the workbook writer; an empty function brings back the standard one, so the stored
// writer is not left empty.
void ponerListadoLibroRegistroIG_XLS(EscritorLibroXls escritor) {
    escritorXls() = escritor ? std::move(escritor) : EscritorLibroXls(ListadoLibroRegistroIG_XLS);
}

// One pass of the loop is one request. Only an empty selection goes round again to ask for new
// limits; cancelling, a failure or a finished listing leaves the routine.
void ListadoLibroRegistro() {
    for (;;) {
        const std::optional<LimitesMovimientos> limites = PedirLimitesMov(QStringLiteral("LR"));
        if (!limites) return;
        const LimitesMovimientos& l = *limites;
        // Copied once per pass, so that the query, the rows and the titles all use the same side
        // even if the global changes meanwhile.
        const QString lado = LadoListado;
        // Decided before the rows are made, since it changes what they hold; the same flag later
        // chooses the output, so rows and output match.
        const bool libro = l.excel && escritorXls();
        ui::CursorEspera espera;
        db::Recordset movimientos;
        const Seleccion sel = SeleccionarMovimientos(
            kRutina, [&](db::Database& apl) { return ConsultaLibroIva(apl, l, lado); }, movimientos);
        if (sel == Seleccion::Fin) return;
        if (sel == Seleccion::Vacia) continue;
        // The run's id outlives the inner block, while the progress object ends with it, before
        // the workbook or the report is opened.
        std::optional<QString> ejecucion;
        {
            ProgresoListado progreso;
            // The rows go straight from the movement reader to the scratch table through `salida`,
            // without a list in between. An empty result means there is no run to show, and the
            // routine ends.
            ejecucion = LlenarLibroRegistro(kRutina, movimientos,
                                            [&](db::Recordset& m, const QString& id, const SalidaFilas& salida) {
                                                FilasLibroIva(m, lado, libro, id, salida);
                                            });
        }
        if (!ejecucion) return;
        const QString& id = *ejecucion;
        QString nif, nombre;
        // Fetched for the report's heading, but also run ahead of the workbook: if the taxpayer's
        // data cannot be had, neither output is made.
        if (!DatosContribuyente(l.codigo, kRutina, nif, nombre)) return;
        if (libro) {
            escritorXls()(l.resultado(), QStringLiteral("IVA"));
            return;
        }
        std::unique_ptr<report::Report> informe = CrearRptLibroRegistro();
        // The report is created outside the retried step, so another attempt sets the texts and
        // opens the data again on the same object. The columns asked for come from the report's
        // own bound fields and so follow the `campos` and `sumas` tables. Any result other than
        // kHecho closes the query before leaving.
        if (shell::Reintentando(kRutinasImpreso, kRutina, QStringLiteral("LibroRegistro"), [&] {
                TextosRptLibroRegistro(*informe, lado, nif, nombre, l);
                informe->setDataSource(deQor().LibroRegistro(id, informe->boundColumns()));
            }) != shell::kHecho) {
            deQor().cerrar(Comando::LibroRegistro);
            return;
        }
        // The query has to stay open while the report reads from it, so closing it is handed over
        // as a callback instead of being done after the call. An exception is reported here and
        // does not reach the window that asked for the listing.
        try {
            MostrarInformeListado(*informe, TituloLibroIva(lado), true,
                                  [] { deQor().cerrar(Comando::LibroRegistro); });
        } catch (...) {
            shell::TratarError(kRutinasImpreso, kRutina, shell::errorDe(std::current_exception()),
                               QStringLiteral("LibroRegistro"));
        }
        return;
    }
}

// Links the listings to the shell's windows and must run before one of them is requested. The VAT
// book takes nothing from the request, as it asks for its own limits.
void ConectarListados() {
    ConectarListadosGenerales();
    ConectarLibrosRenta();
    ConectarSuplidos();
    ConectarBienesInversion();
    shell::ConectarVentana(QString::fromLatin1(shell::ventana::ListadoLibroRegistro),
                           [](const shell::PeticionVentana&) { ListadoLibroRegistro(); });
}

}  // namespace tesmira::listados
