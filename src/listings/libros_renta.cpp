/*
 * Produces two listings for one side of an activity, "I" or "G": the income-tax book of sales or
 * purchases, and the day-by-day journal. Both take limits from a dialog, query the movements, turn
 * them into scratch rows stored under an execution id, and then show a report bound to that id or
 * hand over to a workbook writer. Three things must agree along that path: the columns asked of
 * the query, the positions looked up for them, and the kind of run the row builder is told to
 * make. The sales and purchases report has thirteen amount columns for more concepts than that, so
 * a run with no concept chosen comes out as two reports.
 */
#include "listings/libros_renta.h"

#include <algorithm>

#include "listings/diario_xls.h"
#include "listings/entorno_qor.h"
#include "listings/libro_registro_xls.h"
#include "listings/libros_iva.h"
#include "listings/limites_mov.h"
#include "maintenance/consultas.h"
#include "platform/report/report.h"
#include "platform/ui/cursor_espera.h"
#include "platform/ui/dialogos.h"
#include "shell/bases_datos.h"
#include "shell/errores.h"
#include "shell/opciones.h"

namespace tesmira::listados {

namespace {

// Routine names passed to the retry and error calls below, so that a failure is reported under the
// listing it happened in.
const QString kRutinaVC = QStringLiteral("ListadoVentasCompras()");
const QString kRutinaDiario = QStringLiteral("ListadoDiario()");
// 8.99 as cents. The comparison in linea() is strict, so a rate of exactly 8.99 is left out as
// well.
const Moneda kLimiteRecargo = Moneda::desdeCentimos(899);
// The same 13 is written out elsewhere: in the concept limits of ConsultaVentasCompras, in
// DesplazamientoConceptos, in the column arithmetic of FilasVentasCompras, and as the 14 slots of
// the title arrays, whose slot 0 stays unused. Changing the number of columns means changing all
// of these together.
constexpr int kColumnasImporte = 13;

// The movement columns a book's rows read: every book reads its invoice's
// dates, numbers, amounts and bases; the report of sales and purchases only
// adds what picks its amount column (concept, regime, income-tax marks), the
// journal only the VAT lines and texts, the workbook both.
enum class Lectura { Informe, Diario, Libro };

// Gives 18 names for the report (8 plus 2 for each VAT line), 39 for the journal (9 plus 6) and 46
// for the workbook (11 plus 7). Their order does not matter, because Columnas finds them by name.
// The counterpart's columns are not listed here; they come with ConsultaMovimientosLibro.
QStringList columnasMovimiento(Lectura lectura) {
    QStringList c;
    for (const char* n : {"Fecha", "FechaFactura", "NumeroFactura", "NumeroRegistro", "ImporteFactura", "Retencion"})
        c << QString::fromLatin1(n);
    if (lectura != Lectura::Diario)
        for (const char* n : {"NumConcepto", "RegimenIva"}) c << QString::fromLatin1(n);
    if (lectura != Lectura::Informe)
        for (const char* n : {"SerieFactura", "Concepto", "Comentario"}) c << QString::fromLatin1(n);
    // An invoice holds up to five VAT lines side by side in one movement, told apart by the suffix
    // 1 to 5.
    for (int n = 1; n <= 5; ++n) {
        c << QStringLiteral("BaseImponible") + QString::number(n);
        if (lectura != Lectura::Informe)
            for (const char* k : {"PorcentajeIva", "CuotaIva", "PorcentajeEquiva", "CuotaEquivalencia", "IvaDeducible"})
                c << QString::fromLatin1(k) + QString::number(n);
        if (lectura != Lectura::Diario) c << QStringLiteral("IRPF") + QString::number(n);
    }
    return c;
}

// Positions of the columns the rows read, found once per query.
struct Columnas {
    int fecha, fechaFactura, serie, numero, registro, importe, retencion, numConcepto, concepto, comentario, regimen,
        nif, nombre, pais;
    struct Linea {
        int base, porcentaje, cuota, porcentajeEq, cuotaEq, deducible, irpf;
    };
    // Counted from zero: linea[0] holds the positions of the columns with suffix 1, linea[4] those
    // with suffix 5.
    Linea linea[5];

    // A column the query left out reads as -1, and reading it raises 3265.
    explicit Columnas(const db::Recordset& rs) {
        auto at = [&](const QString& n) { return rs.fieldIndex(n); };
        fecha = at(QStringLiteral("Fecha"));
        fechaFactura = at(QStringLiteral("FechaFactura"));
        serie = at(QStringLiteral("SerieFactura"));
        numero = at(QStringLiteral("NumeroFactura"));
        registro = at(QStringLiteral("NumeroRegistro"));
        importe = at(QStringLiteral("ImporteFactura"));
        retencion = at(QStringLiteral("Retencion"));
        numConcepto = at(QStringLiteral("NumConcepto"));
        concepto = at(QStringLiteral("Concepto"));
        comentario = at(QStringLiteral("Comentario"));
        regimen = at(QStringLiteral("RegimenIva"));
        nif = at(QStringLiteral("NifCliPro"));
        nombre = at(QStringLiteral("NombreCliPro"));
        pais = at(QStringLiteral("PaisCliPro"));
        for (int n = 0; n < 5; ++n) {
            const QString s = QString::number(n + 1);
            // The values are matched to the members of Linea by position alone. They are all plain
            // integers, so a swapped pair would still compile and would put, say, a rate where a
            // quota belongs.
            linea[n] = {at(QStringLiteral("BaseImponible") + s),     at(QStringLiteral("PorcentajeIva") + s),
                        at(QStringLiteral("CuotaIva") + s),          at(QStringLiteral("PorcentajeEquiva") + s),
                        at(QStringLiteral("CuotaEquivalencia") + s), at(QStringLiteral("IvaDeducible") + s),
                        at(QStringLiteral("IRPF") + s)};
        }
    }
};

// The counterpart's columns as the NIF look-up gives them: a single blank each
// when there is none.
void contrapartida(db::Value& nif, db::Value& nombre, db::Value* pais, const db::Recordset& rs, const Columnas& c) {
    const db::Value blanco(QStringLiteral(" "));
    db::Value leido = rs.value(c.nif);
    // Taken before the NIF is moved out below. The NIF alone decides whether there is a
    // counterpart: if it is there but the name is Null, the name stays Null and does not become a
    // blank.
    const bool hay = !leido.isNull();
    nif = hay ? std::move(leido) : blanco;
    nombre = hay ? rs.value(c.nombre) : blanco;
    // The report run passes no place for the country, since its rows do not carry it.
    if (pais) *pais = hay ? rs.value(c.pais) : blanco;
}
// Fills the row's own fields directly; with `pais` false the country column is left Null, as the
// journal wants it.
void contrapartida(FilaLibro& f, const db::Recordset& rs, const Columnas& c, bool pais) {
    contrapartida(f[kNifClienteProveedor], f[kNombreClienteProveedor], pais ? &f[kCodigoPais] : nullptr, rs, c);
}

// The line's own columns, the surcharge rate only below 8.99.
void linea(FilaLibro& f, const db::Recordset& rs, const Columnas::Linea& ln) {
    f[kBaseImponible] = rs.value(ln.base);
    f[kPorcentajeIva] = rs.value(ln.porcentaje);
    f[kCuotaIva] = rs.value(ln.cuota);
    f[kCuotaEquivalencia] = rs.value(ln.cuotaEq);
    f[kIvaDeducible] = rs.value(ln.deducible);
    // At or above the limit the rate column stays Null, while the surcharge quota written above is
    // kept. A rate of 5.20 is written; 8.99 or 10.00 is not.
    if (rs.value(ln.porcentajeEq).toMoneda() < kLimiteRecargo) f[kPorcentajeEquiva] = rs.value(ln.porcentajeEq);
}

// Numbers compared as the book orders them: left-padded with zeros to fourteen
// (the last fourteen characters of a longer one), compared as UTF-16 code units.
using NumeroOrden = std::array<char16_t, 14>;
// Gives keys of one fixed length, so comparing two arrays compares the numbers digit by digit.
// "45" sorts before "123" because both are padded, whereas as plain text "123" would come first.
// An empty number becomes fourteen zeros and sorts ahead of the rest of its day.
NumeroOrden numeroOrden(const db::Value& v) {
    const QString t = v.toString();
    NumeroOrden r;
    r.fill(u'0');
    const qsizetype n = std::min<qsizetype>(t.size(), 14);
    // Aligned to the right: for "123", n is 3 and the characters land in positions 11 to 13. For a
    // text of sixteen characters n is 14 and copying starts at its third character.
    for (qsizetype i = 0; i < n; ++i) r[static_cast<std::size_t>(14 - n + i)] = t[t.size() - n + i].unicode();
    return r;
}

// The current taxpayer positioned on the code: its NIF and full name. False
// after an error already reported.
report::Control& etiqueta(report::Section& s, const char* nombre, const char* texto, QRect g) {
    // Decoded as UTF-8 because captions such as "Retención" or "Nº Fra." are not plain ASCII. The
    // control is returned so that callers can chain its font and alignment.
    return s.addLabel(QString::fromUtf8(nombre), QString::fromUtf8(texto), g);
}

// The page header, page footer and report footer both kinds of books share:
// title, year, taxpayer, activity; date and pages.
void marcoInforme(report::Report& r, const char* titulo, int altoCabecera) {
    using namespace report;
    // Sets up what is common and leaves the taxpayer's texts empty for textosCabecera, which finds
    // the controls by the names given here. Renaming a control in one place requires the same
    // change in the other.
    r.setOrientation(Orientation::Landscape);
    Section& cab = r.pageHeader();
    cab.setHeight(altoCabecera);
    cab.addBox(QStringLiteral("Shape1"), {0, 420, 15700, 820});
    etiqueta(cab, "LbTitulo", titulo, {0, 0, 9000, 360}).setFont({QStringLiteral("Arial"), 12, true});
    etiqueta(cab, "LbEjer", "Ejercicio 200X", {12900, 180, 2800, 240}).setBold(true).setAlignment(Alignment::Right);
    etiqueta(cab, "LbTitNif", "N.I.F. ", {200, 500, 650, 260}).setBold(true);
    etiqueta(cab, "LbNif", "", {850, 500, 1400, 260});
    etiqueta(cab, "LbNombre", "", {2400, 500, 9000, 260});
    etiqueta(cab, "LbTitAct", "Actividad", {200, 880, 1000, 260}).setBold(true);
    etiqueta(cab, "LbAct", "", {1250, 880, 13000, 260});
    // The band behind the column titles ends 40 units above the bottom of the header: with a
    // height of 1900 it runs from 1300 to 1860. The titles each report adds must fit inside it.
    cab.addBox(QStringLiteral("Forma5"), {0, 1300, 15700, altoCabecera - 1340}).setBackColor(QColor(224, 224, 224))
        .setBackStyle(BackStyle::Opaque);

    Section& pie = r.pageFooter();
    pie.setHeight(400);
    pie.addLine(QStringLiteral("Linea2"), {0, 40, 15700, 0});
    pie.addLabel(QStringLiteral("LbFecha"), QStringLiteral("%D"), {0, 100, 1500, 240});
    // The run of spaces in this caption is the gap where LbPag, placed on top of it at 13800,
    // prints the page number; the total follows to the right of "de".
    pie.addLabel(QStringLiteral("LbPagina"), QStringLiteral("Página             de"), {13200, 100, 1700, 240});
    pie.addLabel(QStringLiteral("LbPag"), QStringLiteral("%p"), {13800, 100, 550, 240}).setAlignment(Alignment::Center);
    pie.addLabel(QStringLiteral("LbPags"), QStringLiteral("%P"), {14950, 100, 700, 240});
}

// Works on a report whose header came from marcoInforme, and replaces the "Ejercicio 200X" of the
// design with the year in use.
void textosCabecera(report::Report& r, const QString& nif, const QString& nombre, const QString& actividad) {
    report::Section& cab = r.section(QStringLiteral("Pagina"));
    cab.control(QStringLiteral("LbEjer")).setCaption(QStringLiteral("Ejercicio ") + QString::number(kEjercicio));
    cab.control(QStringLiteral("LbNif")).setCaption(nif);
    cab.control(QStringLiteral("LbNombre")).setCaption(nombre);
    cab.control(QStringLiteral("LbAct")).setCaption(actividad);
}

// Amount columns of the book of sales and purchases: left edge and width.
constexpr int kXImportes = 5200;
// Thirteen columns of 805 starting at 5200 end at 15665, just inside the page width of 15700.
// Column 1 starts at 5200 and column 13 at 14860, so there is no room for another at this width.
constexpr int kAnchoImporte = 805;
int xImporte(int k) { return kXImportes + (k - 1) * kAnchoImporte; }

}  // namespace

// ---------------------------------------------------------------- sales and purchases

QString TituloLibroRenta(const QString& lado) {
    // Tests for "I", while the query and the row builder test for "G". The two agree as long as
    // the side is one of those letters; any other value would get the purchases title with the
    // sales order.
    return lado == QLatin1String("I") ? QStringLiteral("Libro Registro de Ventas e Ingresos")
                                      : QStringLiteral("Libro Registro de Compras y Gastos");
}

db::Recordset ConsultaVentasCompras(db::Database& apl, const LimitesMovimientos& l, const QString& lado,
                                    ParteLibroRenta parte, bool informe) {
    // Takes an invoice in when at least one of its first three lines has an income-tax mark other
    // than 'No'.
    QString seleccion = QStringLiteral("m.IRPF1 <> 'No' OR m.IRPF2 <> 'No' OR m.IRPF3 <> 'No'");
    // The brackets matter: AND binds tighter than OR, so without them the concept limit would
    // apply to the IRPF3 test alone and the other two would let in movements of both halves.
    if (parte == ParteLibroRenta::Primera) seleccion = QLatin1Char('(') + seleccion + QStringLiteral(") AND m.NumConcepto < 14");
    if (parte == ParteLibroRenta::Segunda) seleccion = QLatin1Char('(') + seleccion + QStringLiteral(") AND m.NumConcepto > 13");
    // Purchases follow their register number; sales follow the invoice number padded to nine
    // characters, so that 45 comes before 123. The workbook keeps this order, whereas the report
    // run sorts its rows again in FilasVentasCompras.
    return ConsultaMovimientosLibro(
        apl, l, lado, columnasMovimiento(informe ? Lectura::Informe : Lectura::Libro), seleccion,
        lado == QLatin1String("G") ? QStringLiteral("m.FechaFactura, m.NumeroRegistro")
                                   : QStringLiteral("m.FechaFactura, substr('000000000' || m.NumeroFactura, -9)"));
}

// What must be added to a column number to get its concept: 0 for concepts 1 to 13, 13 for those
// from 14 on. It has to mirror the column arithmetic in FilasVentasCompras, or the columns shown
// would not be those holding the amounts.
int DesplazamientoConceptos(const LimitesMovimientos& l, ParteLibroRenta parte) {
    if (parte == ParteLibroRenta::Segunda) return 13;
    // The integer value of "0" + the trimmed field.
    const int elegido = (QStringLiteral("0") + l.concepto.trimmed()).toInt();
    return elegido > 13 ? 13 : 0;
}

// Reads from the current row to the end and has two separate ways out. A workbook run sends one
// row per VAT line as it goes; a report run sends one row per invoice, after collecting and
// sorting them. `libro` must match the columns queried, because each run reads columns the other
// kind of query does not ask for. The titles returned are indexed by column 1 to 13 and stay null
// for a workbook run or an empty query.
std::array<QString, 14> FilasVentasCompras(db::Recordset& rs, const QString& lado, bool libro, const QString& id,
                                           const NombresConceptos& nombres, const SalidaFilas& salida) {
    std::array<QString, 14> titulos;
    if (rs.eof()) return titulos;
    const Columnas c(rs);
    const bool gastos = lado == QLatin1String("G");
    auto moneda = [&](int i) { return rs.value(i).toMoneda(); };
    // A report run's rows go out in the book's order once all are known: only
    // what differs from row to row is kept, with each row's key made once.
    struct Linea {
        QDate fecha;
        NumeroOrden numero;
        db::Value valorFecha, valorNumero, nif, nombre;
        Moneda importe;
        int columna;
    };
    std::vector<Linea> lineas;
    // A negative count is taken as zero; cast to an unsigned size it would ask for an impossible
    // amount of memory.
    if (!libro) lineas.reserve(static_cast<std::size_t>(std::max<std::int64_t>(rs.recordCount(), 0)));
    for (; !rs.eof(); rs.moveNext()) {
        const int concepto = rs.value(c.numConcepto).toInt();
        if (libro) {
            Moneda totalBI;
            // Added up before any row goes out, because every row of the invoice carries the same
            // total. Bases of 100 and 50 give two rows, both with TotalBI 150.
            for (const auto& ln : c.linea) totalBI += moneda(ln.base);
            for (const auto& ln : c.linea) {
                // Unused lines have a zero base and give no row, so an invoice with all five bases
                // at zero does not appear in the workbook.
                if (moneda(ln.base).esCero()) continue;
                FilaLibro f;
                f[kId] = id;
                f[kFechaFactura] = rs.value(c.fechaFactura);  // Null leaves the column unwritten
                f[kFecha] = rs.value(c.fecha);
                // Purchases are numbered by their register entry, sales by their own invoice
                // number. The supplier's number is still kept in kNumeroFactura below.
                f[kNumero] = gastos ? rs.value(c.registro) : rs.value(c.numero);
                f[kSerieFactura] = rs.value(c.serie);
                f[kNumeroFactura] = rs.value(c.numero);
                contrapartida(f, rs, c, true);
                f[kNumConcepto] = rs.value(c.numConcepto);
                f[kConcepto] = rs.value(c.concepto);
                f[kComentario] = rs.value(c.comentario);
                f[kRetencion] = rs.value(c.retencion);
                f[kImporteFactura] = rs.value(c.importe);
                linea(f, rs, ln);
                f[kTotalBI] = totalBI;
                const Moneda propio = moneda(ln.base) + moneda(ln.cuota) + moneda(ln.cuotaEq);
                // A single-line invoice normally matches its total and keeps it: 100 + 21 less 15
                // withheld is 106. With several lines each row shows its own share: lines of 100 +
                // 21 and 50 + 5, with nothing withheld, make an invoice of 176, and the rows carry
                // 121 and 55.
                if (propio - moneda(c.retencion) != moneda(c.importe)) f[kImporteFactura] = propio;
                salida(f);
            }
            continue;
        }
        const QString regimen = rs.value(c.regimen).toString();
        // Under these regimes the amount booked is the whole invoice rather than the taxable
        // bases.
        const bool total = regimen == QLatin1String("R") || regimen == QLatin1String("A") || regimen == QLatin1String("E");
        Moneda importe;
        for (const auto& ln : c.linea) {
            // Lines not marked "Sí" for income tax add nothing; an invoice with bases of 100 and
            // 50 where only the first is marked counts as 100.
            if (rs.value(ln.irpf).toString() != QStringLiteral("Sí")) continue;
            if (total) {
                // Adding the withholding back gives the invoice before it was deducted: 106 with
                // 15 withheld counts as 121. One marked line is enough, and the loop stops there
                // because the next one would bring in the same total again.
                importe = moneda(c.importe) + moneda(c.retencion);
                break;
            }
            importe += moneda(ln.base);
        }
        // Only a sum of exactly zero is dropped; a negative one, such as a credit note's, is
        // listed and lowers the column total.
        if (concepto <= 0 || importe.esCero()) continue;
        // Concepts 1 to 13 keep their number and later ones start again at 1: 14 goes to column 1
        // and 15 to column 2. Concept 27 would give 14, past the last column, and is skipped on
        // the next line.
        const int columna = concepto < 14 ? concepto : concepto - 13;
        if (columna < 1 || columna > kColumnasImporte) continue;
        Linea& l = lineas.emplace_back();
        // An invoice without its own date is listed under the movement's date. The query sorted by
        // the bare invoice date, which is one reason the rows need sorting again afterwards.
        l.valorFecha = rs.value(c.fechaFactura).isNull() ? rs.value(c.fecha) : rs.value(c.fechaFactura);
        l.valorNumero = gastos ? rs.value(c.registro) : rs.value(c.numero);
        contrapartida(l.nif, l.nombre, nullptr, rs, c);
        l.importe = importe;
        l.columna = columna;
        l.fecha = l.valorFecha.toDate();
        l.numero = numeroOrden(l.valorNumero);
        // Concepts 2 and 15 would both write title 2, so a report run must be limited to one half
        // of the concepts or to a single one. A concept beyond the list of names leaves a null
        // title.
        titulos[size_t(columna)] = concepto < int(nombres.size()) ? nombres[size_t(concepto)] : QString();
    }
    if (libro) return titulos;
    // The report reads the rows in the order they are written.
    std::vector<std::size_t> orden(lineas.size());
    for (std::size_t i = 0; i < orden.size(); ++i) orden[i] = i;
    // Positions are sorted instead of the lines themselves, which are costly to move. Being
    // stable, the sort keeps the query's order for invoices with the same date and number.
    std::stable_sort(orden.begin(), orden.end(), [&](std::size_t a, std::size_t b) {
        if (lineas[a].fecha != lineas[b].fecha) return lineas[a].fecha < lineas[b].fecha;
        return lineas[a].numero < lineas[b].numero;
    });
    // One row filled in turn with each line's columns: the rest stay Null.
    FilaLibro f;
    f[kId] = id;
    int anterior = 0;
    for (const std::size_t i : orden) {
        Linea& l = lineas[i];
        // The values can be moved out because each position appears once in `orden` and the line
        // is not read again.
        f[kFechaFactura] = std::move(l.valorFecha);
        f[kNumero] = std::move(l.valorNumero);
        f[kNifClienteProveedor] = std::move(l.nif);
        f[kNombreClienteProveedor] = std::move(l.nombre);
        // Clears the amount of the row before, which would otherwise be printed and added up a
        // second time in its own column. It must come before the new amount is set: when both rows
        // use the same column, the reverse order would erase the new one. Zero means that no row
        // has gone out yet, as columns start at 1.
        if (anterior) f[kImporte1 + anterior - 1] = db::Value();
        f[kImporte1 + l.columna - 1] = l.importe;
        anterior = l.columna;
        // The same row object is passed every time, so a receiver that wants to keep it has to
        // copy it.
        salida(f);
    }
    return titulos;
}

FilasRenta FilasVentasCompras(db::Recordset& rs, const QString& lado, bool libro, const QString& id,
                              const NombresConceptos& nombres) {
    FilasRenta r;
    // Collects copies of the rows, which the report run needs because it reuses a single row
    // object.
    r.titulos = FilasVentasCompras(rs, lado, libro, id, nombres, [&](const FilaLibro& f) { r.filas.push_back(f); });
    return r;
}

// Serves both sides, so the title is left empty and the number heading is provisional until
// TextosRptLibroVentasCom sets them. The numbered controls lbTitulo, Importe and Función are
// looked up again by name in PrepararColumnasRenta and TitulosColumnasRenta.
std::unique_ptr<report::Report> CrearRptLibroVentasCom() {
    using namespace report;
    auto r = std::make_unique<Report>();
    r->setCaption(QStringLiteral("RptLibroVentasCom"));
    marcoInforme(*r, "", 1900);
    Section& cab = r->pageHeader();
    struct Titulo {
        const char* nombre;
        const char* texto;
        int x, ancho;
    };
    const Titulo titulos[] = {
        {"LbCol1", "Fecha", 0, 850}, {"LbNum", "Nº Fra.", 870, 1000}, {"LbCol3", "N.I.F.", 1890, 950},
        {"LbCol4", "Nombre", 2860, 2300}};
    for (const Titulo& t : titulos)
        etiqueta(cab, t.nombre, t.texto, {t.x, 1380, t.ancho, 440}).setBold(true);
    for (int k = 1; k <= kColumnasImporte; ++k)
        cab.addLabel(QStringLiteral("lbTitulo") + QString::number(k), QString(), {xImporte(k), 1340, kAnchoImporte - 20, 520})
            .setBold(true)
            .setFontSize(6)
            .setWordWrap(true)
            .setAlignment(Alignment::Center);

    Section& det = r->detail();
    det.setHeight(240);
    det.addField(QStringLiteral("Texto2"), QStringLiteral("FechaFactura"), {0, 0, 850, 240}, QStringLiteral("dd/MM/yyyy"));
    det.addField(QStringLiteral("txtNumero"), QStringLiteral("Numero"), {870, 0, 1000, 240});
    det.addField(QStringLiteral("Texto5"), QStringLiteral("NifClienteProveedor"), {1890, 0, 950, 240});
    det.addField(QStringLiteral("txtApe1"), QStringLiteral("NombreClienteProveedor"), {2860, 0, 2300, 240});
    for (int k = 1; k <= kColumnasImporte; ++k)
        det.addField(QStringLiteral("Importe") + QString::number(k), QStringLiteral("Importe") + QString::number(k),
                     {xImporte(k), 0, kAnchoImporte - 20, 240})
            .setFontSize(7)
            .setAlignment(Alignment::Right);

    Section& tot = r->reportFooter();
    tot.setHeight(640);
    tot.addLine(QStringLiteral("Linea3"), {kXImportes, 40, 15700 - kXImportes, 0});
    tot.addLabel(QStringLiteral("LbTotales"), QStringLiteral("Totales . . . . . . . . . . . . . . . ."),
                 {1890, 120, 3200, 240})
        .setBold(true);
    for (int k = 1; k <= kColumnasImporte; ++k) {
        // Odd sums on the first line, even ones on the second, each under its column.
        const int y = k % 2 == 1 ? 120 : 380;
        // Half a column wider to the left than the amounts, for larger figures, yet with the same
        // right edge: x - 402 plus a width of 1187 is x + 785, where the detail field ends too.
        // Neighbours would overlap at that width, but sums on the same line are two columns, 1610
        // units, apart.
        tot.addSum(QStringLiteral("Función") + QString::number(k), QStringLiteral("Importe") + QString::number(k),
                   {xImporte(k) - kAnchoImporte / 2, y, kAnchoImporte + kAnchoImporte / 2 - 20, 240})
            .setFontSize(7)
            .setBold(true)
            .setAlignment(Alignment::Right);
    }
    return r;
}

// Hides the amount and the total of columns whose concept has no name. With an offset of 13,
// column 2 stands for concept 15; if `nombres` had 21 entries, columns 8 to 13 would fall beyond
// it and be hidden.
void PrepararColumnasRenta(report::Report& r, const NombresConceptos& nombres, int desplazamiento) {
    report::Section& cab = r.section(QStringLiteral("Pagina"));
    report::Section& det = r.section(QStringLiteral("Detalle"));
    report::Section& tot = r.reportFooter();
    for (int k = 1; k <= kColumnasImporte; ++k) {
        const int concepto = k + desplazamiento;
        const bool visible = concepto < int(nombres.size()) && !nombres[size_t(concepto)].trimmed().isEmpty();
        const QString n = QString::number(k);
        det.control(QStringLiteral("Importe") + n).setDataFormat(QStringLiteral("#,##0.00")).setVisible(visible);
        tot.control(QStringLiteral("Función") + n).setDataFormat(QStringLiteral("#,##0.00")).setVisible(visible);
        // Blanks every heading, so this must run before TitulosColumnasRenta; the other way round
        // the titles would be lost.
        cab.control(QStringLiteral("lbTitulo") + n).setCaption(QString());
    }
}

void TitulosColumnasRenta(report::Report& r, const std::array<QString, 14>& titulos) {
    report::Section& cab = r.section(QStringLiteral("Pagina"));
    // Null marks a column that no row used, and its heading stays blank even if the concept has a
    // name.
    for (int k = 1; k <= kColumnasImporte; ++k)
        if (!titulos[size_t(k)].isNull())
            cab.control(QStringLiteral("lbTitulo") + QString::number(k)).setCaption(titulos[size_t(k)]);
}

void TextosRptLibroVentasCom(report::Report& r, const QString& lado, const QString& nif, const QString& nombre,
                             const LimitesMovimientos& l) {
    report::Section& cab = r.section(QStringLiteral("Pagina"));
    cab.control(QStringLiteral("LbTitulo")).setCaption(TituloLibroRenta(lado));
    // Purchases print the register number in this column, matching what FilasVentasCompras puts in
    // kNumero.
    cab.control(QStringLiteral("LbNum"))
        .setCaption(lado == QLatin1String("I") ? QStringLiteral("Nº Fra.") : QStringLiteral("Nº Reg."));
    textosCabecera(r, nif, nombre, l.actividad);
}

namespace {

// One listing of the book (the whole, or one of the two parts of a split one):
// shown, empty and passed over quietly (`callarVacia`), or ended by an error.
enum class FinParte { Mostrada, Vacia, Fin };

// Runs one part from query to output, with an execution id of its own, so the two halves of a
// split book do not mix their rows. The caller goes on to the second half only if this does not
// return Fin.
FinParte listarParte(const LimitesMovimientos& l, const QString& lado, ParteLibroRenta parte,
                     const NombresConceptos& nombres, bool callarVacia) {
    db::Database* apl = mnt::basesDatosMnt().apl;
    db::Recordset movimientos;
    if (shell::Reintentando(kRutinasImpreso, kRutinaVC, QStringLiteral("Movimientos"), [&] {
            // Thrown inside the retried block so that a database that is not open is handled like
            // any other failure of the query.
            if (!apl) throw db::DbError(db::err::kObjectClosed, QStringLiteral("El objeto está cerrado."), QStringLiteral("DbApl"));
            // The workbook needs more columns than the report. The last argument here and the
            // `l.excel` given to FilasVentasCompras below must stay opposites of each other.
            movimientos = ConsultaVentasCompras(*apl, l, lado, parte, !l.excel);
        }) != shell::kHecho)
        return FinParte::Fin;
    // Checked before any scratch rows are written. When the caller does not ask for silence, an
    // empty part goes on and is listed without rows.
    if (movimientos.eof() && callarVacia) return FinParte::Vacia;
    std::array<QString, 14> titulos;
    using PorFilas = std::function<void(db::Recordset&, const QString&, const SalidaFilas&)>;
    const std::optional<QString> ejecucion = LlenarLibroRegistro(
        kRutinaVC, movimientos, PorFilas([&](db::Recordset& m, const QString& id, const SalidaFilas& salida) {
            // The titles are only known once the rows have been read, so they are kept here for
            // the report that is built afterwards.
            titulos = FilasVentasCompras(m, lado, l.excel, id, nombres, salida);
        }));
    if (!ejecucion) return FinParte::Fin;
    const QString& id = *ejecucion;
    QString nif, nombre;
    if (!DatosContribuyente(l.codigo, kRutinaVC, nif, nombre)) return FinParte::Fin;
    if (l.excel) {
        EscribirLibroXls(l.resultado(), QStringLiteral("IRPF"));
        return FinParte::Mostrada;
    }
    std::unique_ptr<report::Report> informe = CrearRptLibroVentasCom();
    if (shell::Reintentando(kRutinasImpreso, kRutinaVC, QStringLiteral("LibroRegistro"), [&] {
            // The offset depends on the part being listed: 13 for the second half, otherwise the
            // one that suits the chosen concept.
            PrepararColumnasRenta(*informe, nombres, DesplazamientoConceptos(l, parte));
            TitulosColumnasRenta(*informe, titulos);
            TextosRptLibroVentasCom(*informe, lado, nif, nombre, l);
            // The columns to read are taken from the report's own controls, so a field added to
            // the design is asked for without a change here.
            informe->setDataSource(deQor().LibroRegistro(id, informe->boundColumns()));
        }) != shell::kHecho) {
        // The row source may already be open when a step of the block fails. On the normal path it
        // is closed by the callback given to MostrarInformeListado.
        deQor().cerrar(Comando::LibroRegistro);
        return FinParte::Fin;
    }
    try {
        MostrarInformeListado(*informe, TituloLibroRenta(lado), true, [] { deQor().cerrar(Comando::LibroRegistro); });
    } catch (...) {
        shell::TratarError(kRutinasImpreso, kRutinaVC, shell::errorDe(std::current_exception()),
                           QStringLiteral("LibroRegistro"));
        return FinParte::Fin;
    }
    return FinParte::Mostrada;
}

// Whether the book has any movement (nullopt after an error already reported).
std::optional<bool> haySeleccion(const LimitesMovimientos& l, const QString& lado) {
    db::Database* apl = mnt::basesDatosMnt().apl;
    bool hay = false;
    if (shell::Reintentando(kRutinasImpreso, kRutinaVC, QStringLiteral("Movimientos"), [&] {
            if (!apl) throw db::DbError(db::err::kObjectClosed, QStringLiteral("El objeto está cerrado."), QStringLiteral("DbApl"));
            // Asks about the whole book, not one half, so a split book is turned away only when
            // both halves are empty.
            hay = !ConsultaVentasCompras(*apl, l, lado, ParteLibroRenta::Todo).eof();
        }) != shell::kHecho)
        return std::nullopt;
    return hay;
}

}  // namespace

// Comes back to the limits dialog when nothing was found and ends in every other case: dialog
// cancelled, listing done or error already reported.
void ListadoVentasCompras() {
    for (;;) {
        const std::optional<LimitesMovimientos> limites = PedirLimitesMov(QStringLiteral("VC"));
        if (!limites) return;
        const LimitesMovimientos& l = *limites;
        // Copied once after the dialog, so that the check, the names and both halves work on the
        // same side.
        const QString lado = LadoListado;
        ui::CursorEspera espera;
        // Two concepts never share a column: with no concept chosen the report
        // lists concepts 1 to 13 and then 14 to 20.
        const bool partida = l.concepto.trimmed().isEmpty() && !l.excel;
        // Only this side is checked beforehand; purchases go straight to the listing.
        if (lado != QLatin1String("G")) {
            const std::optional<bool> hay = haySeleccion(l, lado);
            if (!hay) return;
            if (!*hay) {
                // The wait cursor object lives until the end of this round, so the normal pointer
                // has to be restored by hand before the message waits for the user.
                ui::cursorNormal();
                ui::informar(QStringLiteral("No existen registros entre los límites seleccionados."));
                continue;
            }
        }
        NombresConceptos nombres;
        CargarNombresConceptos(l.codigo, lado, nombres, kRutinaVC);
        ProgresoListado progreso;
        const FinParte primera =
            listarParte(l, lado, partida ? ParteLibroRenta::Primera : ParteLibroRenta::Todo, nombres, false);
        // An error in the first half also cancels the second; a listing that was not split is
        // complete here.
        if (primera == FinParte::Fin || !partida) return;
        // The second half is passed over in silence when empty, since the first report has already
        // been shown. Its result changes nothing, as no step follows.
        listarParte(l, lado, ParteLibroRenta::Segunda, nombres, true);
        return;
    }
}

// ---------------------------------------------------------------- journals

QString TituloDiario(const QString& lado) {
    return lado == QLatin1String("I") ? QStringLiteral("Diario de Ingresos") : QStringLiteral("Diario de Gastos");
}

// Takes every movement within the limits, with no income-tax or concept filter, and orders by the
// movement's date instead of the invoice's. FilasDiario does not sort again, so this is the order
// printed.
db::Recordset ConsultaDiario(db::Database& apl, const LimitesMovimientos& l, const QString& lado) {
    return ConsultaMovimientosLibro(
        apl, l, lado, columnasMovimiento(Lectura::Diario), QString(),
        lado == QLatin1String("G") ? QStringLiteral("m.Fecha, m.NumeroRegistro")
                                   : QStringLiteral("m.Fecha, substr('000000000' || m.NumeroFactura, -9)"));
}

std::vector<FilaLibro> FilasDiario(db::Recordset& rs, const QString& lado, const QString& id) {
    std::vector<FilaLibro> filas;
    if (rs.eof()) return filas;
    // The count is of movements, while each may give up to five rows, so this is a starting size
    // and the list can still grow.
    filas.reserve(static_cast<std::size_t>(std::max<std::int64_t>(rs.recordCount(), 0)));
    FilasDiario(rs, lado, id, [&](const FilaLibro& f) { filas.push_back(f); });
    return filas;
}

// Writes one row per VAT line with a base. The invoice's own data goes on the first of them only:
// bases of 100, 0 and 50 give two rows, the second with just the line's base, rates and quotas.
// Report and workbook runs get the same rows.
void FilasDiario(db::Recordset& rs, const QString& lado, const QString& id, const SalidaFilas& salida) {
    if (rs.eof()) return;
    const Columnas c(rs);
    const db::Value idFila(id);
    const bool gastos = lado == QLatin1String("G");
    for (; !rs.eof(); rs.moveNext()) {
        bool escrito = false;
        for (const auto& ln : c.linea) {
            if (rs.value(ln.base).toMoneda().esCero()) continue;
            FilaLibro f;
            f[kId] = idFila;
            if (!escrito) {
                f[kFechaFactura] = rs.value(c.fechaFactura);  // Null leaves the column unwritten
                f[kFecha] = rs.value(c.fecha);
                f[kNumero] = gastos ? rs.value(c.registro) : rs.value(c.numero);
                // For expenses kNumero holds the register number, so the supplier's series and
                // number need columns of their own. For income kNumero is already the invoice
                // number.
                if (gastos) {
                    f[kSerieFactura] = rs.value(c.serie);
                    f[kNumeroFactura] = rs.value(c.numero);
                }
                contrapartida(f, rs, c, false);
                f[kConcepto] = rs.value(c.concepto);
                f[kComentario] = rs.value(c.comentario);
                // Written once per invoice, because the report footer adds up this column and the
                // withholding; repeating them on each line would count the same invoice several
                // times.
                f[kImporteFactura] = rs.value(c.importe);
                f[kRetencion] = rs.value(c.retencion);
            }
            linea(f, rs, ln);
            escrito = true;
            salida(f);
        }
    }
}

// Unlike the sales and purchases report, this one is laid out for a side from the start, because
// the expense journal has two columns more.
std::unique_ptr<report::Report> CrearRptDiario(const QString& lado) {
    using namespace report;
    const bool gastos = lado == QLatin1String("G");
    auto r = std::make_unique<Report>();
    r->setCaption(gastos ? QStringLiteral("RptDiarioGastos") : QStringLiteral("RptDiarioIngresos"));
    marcoInforme(*r, gastos ? "Diario de Gastos" : "Diario de Ingresos", 1900);
    Section& cab = r->pageHeader();
    if (gastos)
        etiqueta(cab, "LbListado", "Listado Libro Registro", {13200, 0, 2500, 200}).setFontSize(6).setAlignment(Alignment::Right);
    struct Col {
        const char* control;
        const char* columna;
        const char* formato;
        int x, ancho;
        Alignment al;
    };
    // Income: the name runs wider where the expense journal shows series and number.
    const int anchoNombre = gastos ? 2000 : 2900;
    // Follows from the widths before it, with gaps of 20. For income the name runs from 4930 to
    // 7830, so the date starts at 7850. For expenses it ends at 6930, then come the series and
    // number up to 8030, and the date starts at 8050.
    const int xFac = gastos ? 8050 : 7850;
    std::vector<Col> cols = {
        {"Texto2", "Fecha", "dd/MM", 0, 500, Alignment::Left},
        {"Texto5", "Concepto", "", 520, 1500, Alignment::Left},
        {"txtApe1", "Comentario", "", 2040, 1900, Alignment::Left},
        {"Texto7", "NifClienteProveedor", "", 3960, 950, Alignment::Left},
        {"Texto8", "NombreClienteProveedor", "", 4930, anchoNombre, Alignment::Left},
    };
    if (gastos) {
        cols.push_back({"Text1", "SerieFactura", "", 6950, 300, Alignment::Left});
        cols.push_back({"Text2", "NumeroFactura", "", 7270, 760, Alignment::Left});
    }
    const Col resto[] = {
        {"Texto9", "FechaFactura", "dd/MM/yyyy", xFac, 850, Alignment::Left},
        {"txtNumero", "Numero", "", xFac + 870, 700, Alignment::Left},
        {"txtImpCoefGasTrim2", "ImporteFactura", "#,##0.00", 9520, 950, Alignment::Right},
        {"Texto6", "Retencion", "#,##0.00", 10490, 850, Alignment::Right},
        {"txtImpCoefGasTrim3", "BaseImponible", "#,##0.00", 11360, 950, Alignment::Right},
        {"Texto1", "PorcentajeIva", "#,##0.00", 12330, 480, Alignment::Right},
        {"txtImpCoefGasTrim4", "CuotaIva", "#,##0.00", 12830, 900, Alignment::Right},
        {"txtPuerta", "IvaDeducible", "", 13750, 350, Alignment::Center},
        {"Texto3", "PorcentajeEquiva", "0.00", 14120, 500, Alignment::Right},
        {"Texto4", "CuotaEquivalencia", "#,##0.00", 14640, 1060, Alignment::Right},
    };
    cols.insert(cols.end(), std::begin(resto), std::end(resto));
    Section& det = r->detail();
    det.setHeight(240);
    for (const Col& c : cols)
        det.addField(QString::fromLatin1(c.control), QString::fromLatin1(c.columna), {c.x, 0, c.ancho, 240},
                     QString::fromLatin1(c.formato))
            .setFontSize(7)
            .setAlignment(c.al);

    struct Tit {
        const char* nombre;
        const char* texto;
        int x, ancho;
        Alignment al;
    };
    std::vector<Tit> tits = {
        {"LbCol1", "Fecha", 0, 500, Alignment::Left},
        {"LbCol2", "Concepto", 520, 1500, Alignment::Left},
        {"LbCol3", gastos ? "Comentario" : "Descripción", 2040, 1900, Alignment::Left},
        {"LbCol4", gastos ? "Proveedor               N.I.F.           Nombre"
                          : "Cliente                    N.I.F.          Nombre   ",
         3960, 950 + 20 + anchoNombre, Alignment::Left},
    };
    if (gastos) tits.push_back({"LbCol5", "Serie NºFactura", 6950, 1080, Alignment::Left});
    const Tit restoT[] = {
        {"LbCol6", "Fecha  Factura", xFac, 850, Alignment::Left},
        {"LbNum", gastos ? "Nº Reg" : "Nº Fac.", xFac + 870, 700, Alignment::Left},
        {"LbCol8", "Total Factura", 9520, 950, Alignment::Right},
        {"LbCol9", "Retención", 10490, 850, Alignment::Right},
        {"LbCol10", "Base Imponible", 11360, 950, Alignment::Right},
        {"LbCol11", "%IVA", 12330, 480, Alignment::Right},
        {"LbCol12", "Cuota IVA", 12830, 900, Alignment::Right},
        {"LbCol13", "Ded.", 13750, 350, Alignment::Center},
        {"LbCol14", "%Rec. Equiv.", 14120, 500, Alignment::Right},
        {"LbCol15", "Cuota rec. Equiv.", 14640, 1060, Alignment::Right},
    };
    tits.insert(tits.end(), std::begin(restoT), std::end(restoT));
    for (const Tit& t : tits)
        etiqueta(cab, t.nombre, t.texto, {t.x, 1360, t.ancho, 480}).setBold(true).setFontSize(7).setWordWrap(true).setAlignment(t.al);

    Section& tot = r->reportFooter();
    tot.setHeight(420);
    tot.addLine(QStringLiteral("Linea3"), {9520, 40, 6180, 0});
    tot.addLabel(QStringLiteral("LbTotales"), QStringLiteral("Totales . . . . . . . . . . . . . . . ."),
                 {4930, 120, 4000, 240})
        .setBold(true);
    struct Suma {
        const char* nombre;
        const char* columna;
        int x, ancho;
    };
    // Rates are left out, as adding them would mean nothing. The invoice and withholding sums are
    // right only because FilasDiario fills those columns once per invoice.
    const Suma sumas[] = {{"Función1", "ImporteFactura", 9520, 950}, {"Función5", "Retencion", 10490, 850},
                          {"Función2", "BaseImponible", 11360, 950}, {"Función3", "CuotaIva", 12830, 900},
                          {"Función4", "CuotaEquivalencia", 14640, 1060}};
    // The control names contain "ó" and are decoded as UTF-8; the column names are plain ASCII.
    for (const Suma& s : sumas)
        tot.addSum(QString::fromUtf8(s.nombre), QString::fromLatin1(s.columna), {s.x, 120, s.ancho, 240},
                   QStringLiteral("#,##0.00"))
            .setFontSize(7)
            .setBold(true)
            .setAlignment(Alignment::Right);
    return r;
}

void TextosRptDiario(report::Report& r, const QString& lado, const QString& nif, const QString& nombre,
                     const LimitesMovimientos& l) {
    if (lado == QLatin1String("G"))
        r.section(QStringLiteral("Pagina")).control(QStringLiteral("LbNum")).setCaption(QStringLiteral("Nº Reg."));
    // The journal shows the activity with its epigraph in front, where the sales and purchases
    // book shows the activity alone.
    textosCabecera(r, nif, nombre, l.epigrafe + QStringLiteral(" - ") + l.actividad);
}

void ListadoDiario() {
    for (;;) {
        const std::optional<LimitesMovimientos> limites = PedirLimitesMov(QStringLiteral("D"));
        if (!limites) return;
        const LimitesMovimientos& l = *limites;
        const QString lado = LadoListado;
        ui::CursorEspera espera;
        db::Recordset movimientos;
        const Seleccion sel = SeleccionarMovimientos(
            kRutinaDiario, [&](db::Database& apl) { return ConsultaDiario(apl, l, lado); }, movimientos);
        if (sel == Seleccion::Fin) return;
        // Nothing within the limits: the dialog opens again for another choice.
        if (sel == Seleccion::Vacia) continue;
        ProgresoListado progreso;
        const std::optional<QString> ejecucion =
            LlenarLibroRegistro(kRutinaDiario, movimientos, [&](db::Recordset& m, const QString& id, const SalidaFilas& salida) {
                FilasDiario(m, lado, id, salida);
            });
        if (!ejecucion) return;
        const QString& id = *ejecucion;
        QString nif, nombre;
        // Fetched before the two outputs part, so a failure here stops the workbook as well as the
        // report.
        if (!DatosContribuyente(l.codigo, kRutinaDiario, nif, nombre)) return;
        if (l.excel) {
            ListadoDiarioIG_XLS(l.resultado());
            return;
        }
        std::unique_ptr<report::Report> informe = CrearRptDiario(lado);
        if (shell::Reintentando(kRutinasImpreso, kRutinaDiario, QStringLiteral("LibroRegistro"), [&] {
                TextosRptDiario(*informe, lado, nif, nombre, l);
                informe->setDataSource(deQor().LibroRegistro(id, informe->boundColumns()));
            }) != shell::kHecho) {
            // Closes the row source in case it was opened before the failure; once the report is
            // shown, the callback below does this.
            deQor().cerrar(Comando::LibroRegistro);
            return;
        }
        try {
            MostrarInformeListado(*informe, TituloDiario(lado), true, [] { deQor().cerrar(Comando::LibroRegistro); });
        } catch (...) {
            shell::TratarError(kRutinasImpreso, kRutinaDiario, shell::errorDe(std::current_exception()),
                               QStringLiteral("LibroRegistro"));
        }
        // A failure while showing the report has been dealt with above, and the listing ends the
        // same way as a successful one.
        return;
    }
}

// Ties the two window ids to their listings. The request itself is not used, because each listing
// asks for its own limits.
void ConectarLibrosRenta() {
    shell::ConectarVentana(QString::fromLatin1(shell::ventana::ListadoVentasCompras),
                           [](const shell::PeticionVentana&) { ListadoVentasCompras(); });
    shell::ConectarVentana(QString::fromLatin1(shell::ventana::ListadoDiario),
                           [](const shell::PeticionVentana&) { ListadoDiario(); });
}

}  // namespace tesmira::listados
