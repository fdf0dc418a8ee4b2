/*
 * Lists the outlays ("S") or the provisions of funds (any other class) of one taxpayer, either as
 * a landscape report or as an Excel sheet. ListadoSuplidosFondos drives the run: it asks for the
 * limits, queries the movements, has FilasSuplidos reshape them into register-book rows, and
 * stores these in the LibroRegistro table under a run id. Both outputs then read the stored rows
 * back through deQor(), not the movements themselves, so the table must be filled before either is
 * built. The LibroRegistro query they open there is shared state and has to be closed when the
 * output is done.
 */
#include "listings/suplidos.h"

#include "entries/movimientos.h"
#include "listings/diario_xls.h"
#include "listings/entorno_qor.h"
#include "listings/libros_iva.h"
#include "listings/limites_sup_prov.h"
#include "maintenance/consultas.h"
#include "platform/report/report.h"
#include "platform/text/formato.h"
#include "platform/ui/cursor_espera.h"
#include "platform/ui/dialogos.h"
#include "shell/bases_datos.h"
#include "shell/errores.h"
#include "shell/opciones.h"

namespace tesmira::listados {

namespace {

const QString kRutina = QStringLiteral("ListadoSuplidosFondos()");

// The class a listing runs for: provisions unless outlays were asked.
QString claseDe(const QString& clase) { return clase == QLatin1String("S") ? QStringLiteral("S") : QStringLiteral("P"); }

// Maps the answers of the limits dialog by position to the limits of the movements query, so the
// order of the dialog's fields is part of the contract. Position 1 is not used here. The two
// numeric limits become 0 when the field is blank or not a number, because toLong() yields 0 on
// failure.
LimitesMovimientos limitesMov(const ResultadoLimites& r) {
    LimitesMovimientos l;
    l.codigo = r.campo(0);
    l.tipoActividad = r.campo(2);
    l.numeroActividad = r.campo(3).trimmed().toLong();
    l.actividad = r.campo(4);
    l.nif = r.campo(5);
    l.contadorCliPro = r.campo(6).trimmed().toLong();
    l.desde = FechaLimite(r.campo(7));
    l.hasta = FechaLimite(r.campo(8));
    return l;
}

// The leading "0" makes a blank answer parse as 0 instead of failing: "1" becomes "01" and gives
// true, a blank becomes "0" and gives false.
bool excelDe(const ResultadoLimites& r) { return (QStringLiteral("0") + r.campo(9).trimmed()).toInt() == 1; }

}  // namespace

// Goes through claseDe, so a class other than "S" gets the provisions title, in step with the
// query and the report. The text also serves as window title, workbook title and sheet name.
QString TituloSuplidos(const QString& clase) {
    return claseDe(clase) == QLatin1String("S") ? QStringLiteral("Listado de Suplidos")
                                                : QStringLiteral("Provisión de Fondos");
}

// Builds the recordset that FilasSuplidos consumes. That function also needs NombreCliPro, which
// is not in this column list, so ConsultaMovimientosLibro has to supply it.
db::Recordset ConsultaSuplidos(db::Database& apl, const ResultadoLimites& limites, const QString& clase) {
    const bool suplidos = claseDe(clase) == QLatin1String("S");
    QStringList columnas;
    for (const char* c : {"Contador", "Fecha", "FechaFactura", "SerieFactura", "NumeroFactura", "NumeroRegistro",
                          "NifClienteProveedor", "ImporteFactura", "Comentario"})
        columnas << QString::fromLatin1(c);
    // Outlays are ordered by date, register number and counter; provisions by date and invoice
    // number. The invoice number is padded to nine characters because it is compared as text: "9"
    // and "12" become "000000009" and "000000012", which sort in numeric order, while unpadded
    // "12" would come before "9". Only the last nine characters count, so longer numbers are
    // ordered by their tail.
    return ConsultaMovimientosLibro(
        apl, limitesMov(limites), QString(), columnas,
        suplidos ? QStringLiteral("m.ClaseMov = 'S'") : QStringLiteral("m.ClaseMov = 'P'"),
        suplidos ? QStringLiteral("m.Fecha, m.NumeroRegistro, m.Contador")
                 : QStringLiteral("m.Fecha, substr('000000000' || m.NumeroFactura, -9)"));
}

// Reads from the current position to the end and leaves the recordset at eof, so it can be walked
// only once without repositioning. An empty recordset returns before the columns are looked up.
std::vector<FilaLibro> FilasSuplidos(db::Recordset& rs, const QString& id) {
    std::vector<FilaLibro> filas;
    if (rs.eof()) return filas;
    // Resolves each column once, ahead of the loop, and turns a missing one into a DbError naming
    // it, so that a negative index never reaches value().
    auto at = [&](const char* n) {
        const int i = rs.fieldIndex(QString::fromLatin1(n));
        if (i < 0) throw db::DbError(db::err::kItemNotFound, QStringLiteral("No existe el campo ") + QString::fromLatin1(n));
        return i;
    };
    const int fecha = at("Fecha"), fechaFactura = at("FechaFactura"), serie = at("SerieFactura"),
              numero = at("NumeroFactura"), registro = at("NumeroRegistro"), nif = at("NifClienteProveedor"),
              importe = at("ImporteFactura"), comentario = at("Comentario"), nombre = at("NombreCliPro");
    const db::Value blanco(QStringLiteral(" "));
    for (; !rs.eof(); rs.moveNext()) {
        FilaLibro f;
        f[kId] = id;
        f[kNumero] = rs.value(registro).toString();
        f[kComentario] = rs.value(comentario);
        f[kImporteFactura] = rs.value(importe);
        f[kNifClienteProveedor] = rs.value(nif).toString();
        const bool sinNif = rs.value(nif).toString().trimmed().isEmpty();
        // The name is shown only together with a NIF: a row whose NIF is blank gets a single space
        // even if a name came with it, and so does a null name.
        f[kNombreClienteProveedor] = sinNif || rs.value(nombre).isNull() ? blanco : rs.value(nombre);
        // Series and number share one column, split by a space: series "A" and number 12 give "A
        // 12". The heading of the report column is worded to match.
        f[kConcepto] = rs.value(serie).toString() + QLatin1Char(' ') + rs.value(numero).toString();
        // A movement without an invoice date is listed under its own date, so the date column is
        // null only when both are.
        f[kFechaFactura] = rs.value(fechaFactura).isNull() ? rs.value(fecha) : rs.value(fechaFactura);
        filas.push_back(std::move(f));
    }
    return filas;
}

// Builds the layout only. Labels created with an empty caption, and the "200X" year, are
// placeholders that TextosRptProvision fills by control name, so a renamed label must be changed
// there too. The data source is set later by the caller, which asks for exactly the columns bound
// here.
std::unique_ptr<report::Report> CrearRptProvision() {
    using namespace report;
    auto r = std::make_unique<Report>();
    r->setCaption(QStringLiteral("RptProvision"));
    r->setOrientation(Orientation::Landscape);
    Section& cab = r->pageHeader();
    cab.setHeight(1900);
    cab.addBox(QStringLiteral("Shape1"), {0, 420, 15700, 820});
    cab.addLabel(QStringLiteral("LbTitulo"), QString(), {0, 0, 9000, 360}).setFont({QStringLiteral("Arial"), 12, true});
    cab.addLabel(QStringLiteral("LbEjer"), QStringLiteral("Ejercicio 200X"), {12900, 180, 2800, 240})
        .setBold(true)
        .setAlignment(Alignment::Right);
    cab.addLabel(QStringLiteral("LbTitNif"), QStringLiteral("N.I.F. "), {200, 500, 650, 260}).setBold(true);
    cab.addLabel(QStringLiteral("LbNif"), QString(), {850, 500, 1400, 260});
    cab.addLabel(QStringLiteral("LbNombre"), QString(), {2400, 500, 9000, 260});
    cab.addLabel(QStringLiteral("LbTitAct"), QStringLiteral("Actividad"), {200, 880, 1000, 260}).setBold(true);
    cab.addLabel(QStringLiteral("LbAct"), QString(), {1250, 880, 13000, 260});
    cab.addBox(QStringLiteral("Forma5"), {0, 1300, 15700, 560}).setBackColor(QColor(224, 224, 224)).setBackStyle(BackStyle::Opaque);
    struct Col {
        const char* titulo;
        const char* control;
        const char* columna;
        const char* formato;
        int x, ancho;
        Alignment al;
    };
    // One table drives both the heading and the bound field of a column, so position, width and
    // alignment cannot drift apart. The last column ends at 13450 + 2250 = 15700, the width of the
    // header boxes and the footer line. The third member must be a column name of the
    // LibroRegistro rows.
    const Col cols[] = {
        {"Nº Anot.", "txtNumero", "Numero", "", 0, 900, Alignment::Left},
        {"Descripción ", "txtComentario", "Comentario", "", 950, 4200, Alignment::Left},
        {"Importe", "txtImporte", "ImporteFactura", "#,##0.00", 5200, 1300, Alignment::Right},
        {"N.I.F.", "txtNif", "NifClienteProveedor", "", 6700, 1100, Alignment::Left},
        {"Nombre", "txtNombre", "NombreClienteProveedor", "", 7850, 4100, Alignment::Left},
        {"Fecha Factura", "txtFecha", "FechaFactura", "dd/MM/yyyy", 12000, 1250, Alignment::Left},
        {"Serie   Nº Factura", "txtConcepto", "Concepto", "", 13450, 2250, Alignment::Left},
    };
    Section& det = r->detail();
    det.setHeight(240);
    int k = 0;
    for (const Col& c : cols) {
        // Headings are decoded as UTF-8 because they hold characters such as "º" and "ó"; the
        // control and column names below are plain ASCII.
        cab.addLabel(QStringLiteral("LbCol") + QString::number(++k), QString::fromUtf8(c.titulo), {c.x, 1400, c.ancho, 400})
            .setBold(true)
            .setAlignment(c.al);
        det.addField(QString::fromLatin1(c.control), QString::fromLatin1(c.columna), {c.x, 0, c.ancho, 240},
                     QString::fromLatin1(c.formato))
            .setAlignment(c.al);
    }
    Section& pie = r->pageFooter();
    pie.setHeight(400);
    pie.addLine(QStringLiteral("Forma1"), {0, 40, 15700, 0});
    pie.addLabel(QStringLiteral("LbFecha"), QStringLiteral("%D"), {0, 100, 1500, 240});
    // The run of spaces leaves a gap for the page number: this label starts at 13200, LbPag lies
    // over it at 13800, and LbPags follows at 14950, after the word "de".
    pie.addLabel(QStringLiteral("LbPagina"), QStringLiteral("Página             de"), {13200, 100, 1700, 240});
    pie.addLabel(QStringLiteral("LbPag"), QStringLiteral("%p"), {13800, 100, 550, 240}).setAlignment(Alignment::Center);
    pie.addLabel(QStringLiteral("LbPags"), QStringLiteral("%P"), {14950, 100, 700, 240});
    Section& tot = r->reportFooter();
    tot.setHeight(420);
    // The rule and the sum repeat the 5200 and 1300 of the "Importe" column by hand, so moving
    // that column in the table means moving both here.
    tot.addLine(QStringLiteral("Linea3"), {5200, 40, 1300, 0});
    tot.addLabel(QStringLiteral("LbTotal"), QStringLiteral("Total  . . . . . . ."), {950, 120, 4200, 240}).setBold(true);
    tot.addSum(QStringLiteral("Función1"), QStringLiteral("ImporteFactura"), {5200, 120, 1300, 240},
               QStringLiteral("#,##0.00"))
        .setBold(true)
        .setAlignment(Alignment::Right);
    return r;
}

// Sets the captions that depend on the run. Each is replaced outright, so calling it again on the
// same report does no harm. The controls are looked up by the names given in CrearRptProvision,
// inside the section called "Pagina".
void TextosRptProvision(report::Report& r, const QString& clase, const QString& nif, const QString& nombre,
                        const ResultadoLimites& limites) {
    report::Section& cab = r.section(QStringLiteral("Pagina"));
    cab.control(QStringLiteral("LbTitulo")).setCaption(TituloSuplidos(clase));
    cab.control(QStringLiteral("LbEjer")).setCaption(QStringLiteral("Ejercicio ") + QString::number(kEjercicio));
    cab.control(QStringLiteral("LbNif")).setCaption(nif);
    cab.control(QStringLiteral("LbNombre")).setCaption(nombre);
    cab.control(QStringLiteral("LbAct")).setCaption(limites.campo(4));
}

// Runs the listing from the dialog to the output. The loop repeats in one case only, a selection
// without movements, which brings the limits dialog back; cancelling, failing or finishing leaves
// the function.
void ListadoSuplidosFondos(const QString& claseDada) {
    const QString clase = claseDe(claseDada);
    for (;;) {
        // From the movement window's books menu: its taxpayer and activity type.
        PrefijoSupProv prefijo;
        // Read again on every turn, so the dialog gets the state of the movements window at that
        // moment. Without that window the prefix stays empty.
        if (const auto mov = entries::CamposVentanaMovimientos())
            prefijo = {mov->codigo, mov->nombre, mov->tipoActividad};
        const std::optional<ResultadoLimites> limites = PedirLimitesSupProv(clase, prefijo);
        if (!limites) return;
        const ResultadoLimites& l = *limites;
        ui::CursorEspera espera;
        db::Recordset movimientos;
        const Seleccion sel = SeleccionarMovimientos(
            kRutina, [&](db::Database& apl) { return ConsultaSuplidos(apl, l, clase); }, movimientos);
        if (sel == Seleccion::Fin) return;
        // The wait cursor is local to the loop body, so it is destroyed here before the dialog
        // appears again.
        if (sel == Seleccion::Vacia) continue;
        ProgresoListado progreso;
        // Stores the rows and answers the id of this run, which the report needs to pick out its
        // own rows. Without an id there is nothing to show.
        const std::optional<QString> ejecucion = LlenarLibroRegistro(
            kRutina, movimientos, [&](db::Recordset& m, const QString& id) { return FilasSuplidos(m, id); });
        if (!ejecucion) return;
        const QString& id = *ejecucion;
        QString nif, nombre;
        if (!DatosContribuyente(l.campo(0), kRutina, nif, nombre)) return;
        // The Excel branch comes after the table is filled because the export reads its rows from
        // there; it is not given the id and finds it by itself.
        if (excelDe(l)) {
            ListadoSuplidosFondos_XLS(clase, l);
            return;
        }
        std::unique_ptr<report::Report> informe = CrearRptProvision();
        // Captions and data source are set in one step, so any result but kHecho means the report
        // is incomplete: the query is closed and nothing is shown.
        if (shell::Reintentando(kRutinasImpreso, kRutina, QStringLiteral("LibroRegistro"), [&] {
                TextosRptProvision(*informe, clase, nif, nombre, l);
                informe->setDataSource(deQor().LibroRegistro(id, informe->boundColumns()));
            }) != shell::kHecho) {
            deQor().cerrar(Comando::LibroRegistro);
            return;
        }
        try {
            // The closing of LibroRegistro is handed over as a callback because the report still
            // reads from that query while it is being shown.
            MostrarInformeListado(*informe, TituloSuplidos(clase), true, [] { deQor().cerrar(Comando::LibroRegistro); });
        } catch (...) {
            shell::TratarError(kRutinasImpreso, kRutina, shell::errorDe(std::current_exception()),
                               QStringLiteral("LibroRegistro"));
        }
        return;
    }
}

void ListadoSuplidosFondos_XLS(const QString& clase, const ResultadoLimites& limites) {
    LibroTemporalXls(TituloSuplidos(clase), QStringLiteral("ListadoSuplidosFondos_XLS()"),
                     [&](ExportacionExcel& excel) { ListadoSuplidosFondos_XLS_Celdas(excel, clase, limites); });
}

// Writes the sheet cell by cell. Rows and columns count from 0 in the calls but from 1 in
// formulas, so row 6 here is row 7 in Excel. It takes its rows from the last run stored in
// LibroRegistro, so that table must be filled first.
void ListadoSuplidosFondos_XLS_Celdas(ExportacionExcel& excel, const QString& clase, const ResultadoLimites& limites) {
    if (!excel.LibroExcel) return;
    using office::AlineacionH;
    using office::EstiloCelda;
    office::LibroXlsx& libro = *excel.LibroExcel;
    const QString titulo = TituloSuplidos(clase);
    // The workbook calls report failure by their result; this turns false into an ErrorApl
    // carrying the workbook's own message, so the first failed write ends the export.
    auto comprobar = [&](bool bien) {
        if (!bien) throw shell::ErrorApl(shell::kErrAccesoRuta, libro.error());
    };
    const QColor negro(0, 0, 0), blanco(255, 255, 255), naranja(204, 102, 0), naranjaClaro(204, 153, 0);
    auto estilo = [](double tamano, bool negrita, QColor color, AlineacionH al = AlineacionH::General,
                     const QString& formato = {}) {
        EstiloCelda e;
        e.fuente = QStringLiteral("Arial");
        e.tamano = tamano;
        e.negrita = negrita;
        e.color = color;
        e.horizontal = al;
        e.formatoNumero = formato;
        return e;
    };
    comprobar(libro.nuevaHoja(titulo));
    // Set only once the sheet really exists, since comprobar throws before this line otherwise.
    excel.HojaExcel = true;
    libro.margenes(std::nullopt, 0.0, 20.0, 0.0);
    libro.apaisado();
    QString nif, nombre;
    // Name and NIF come from the record on which the maintenance recordset currently stands. They
    // stay blank when it is closed or stands before the first or after the last record.
    if (const db::Recordset* rs = mnt::basesDatosMnt().rsContribuyentes; rs && rs->isOpen() && !rs->eof() && !rs->bof()) {
        nif = (*rs)[QStringLiteral("Nif")].toString();
        nombre = mnt::NombreCompleto(*rs);
    }
    // The "@" format marks the cells as text, so Excel keeps a NIF with leading zeros as written.
    const EstiloCelda granate = estilo(11, false, kGranateXls, AlineacionH::General, QStringLiteral("@"));
    comprobar(libro.escribir(1, 1, titulo, estilo(14, true, kGrisOscuroXls)));
    comprobar(libro.escribir(1, 9, QStringLiteral("Ejercicio ") + QString::number(kEjercicio), estilo(11, true, kGrisOscuroXls)));
    comprobar(libro.escribir(3, 9, texto::fechaLargaConDia(QDate::currentDate()), estilo(9, false, negro)));
    comprobar(libro.escribir(3, 1, QStringLiteral("N.I.F."), estilo(11, true, kGrisOscuroXls, AlineacionH::Derecha)));
    comprobar(libro.escribirTexto(3, 2, nif, libro.estilo(granate)));
    comprobar(libro.escribirTexto(3, 3, nombre, libro.estilo(granate)));
    comprobar(libro.escribir(4, 1, QStringLiteral("Actividad"), estilo(11, true, kGrisOscuroXls, AlineacionH::Derecha)));
    comprobar(libro.escribirTexto(4, 2, limites.campo(4), libro.estilo(granate)));

    // Row 7: A, F, H to K and M in the first fill, B to E, G and L in the second.
    const char* rotulos[13] = {"Nº Anot.", "Descripción", "", "", "", "Importe", "N.I.F.", "Nombre", "", "", "", "Fecha Fac.",
                               "Serie NºFac."};
    for (int c = 0; c <= 12; ++c) {
        const bool claro = (c >= 1 && c <= 4) || c == 6 || c == 11;
        const bool izquierda = c == 1 || c == 7;
        EstiloCelda e = estilo(10, false, blanco, izquierda ? AlineacionH::Izquierda : AlineacionH::Centro);
        e.fondo = claro ? naranjaClaro : naranja;
        comprobar(libro.escribir(6, c, QString::fromUtf8(rotulos[c]), e));
    }

    const auto centro = libro.estilo(estilo(9, false, negro, AlineacionH::Centro));
    const auto izquierda = libro.estilo(estilo(9, false, negro, AlineacionH::Izquierda));
    // The third part of the format applies to zero, and a lone "#" shows no digit for it, so a
    // zero amount looks blank although the cell holds 0.
    const auto importe = libro.estilo(estilo(9, false, negro, AlineacionH::Derecha, QStringLiteral("#,##0.00;-#,##0.00;#")));
    const auto fecha = libro.estilo(estilo(9, false, negro, AlineacionH::Centro, QStringLiteral("dd-mm-yyyy")));
    // Serves as both counters: before the increment it is the 0-based index of the next row, after
    // it the Excel number of the row being written. Three movements go to indexes 7, 8 and 9,
    // which are rows 8 to 10, and leave it at 10.
    int ultima = 7;  // sheet row of the last data row
    Moneda suma;
    // Closes the shared query on every way out from here: the normal end, the early return below
    // and an exception from comprobar. The recordset behind rs belongs to that query, so rs must
    // not be used after this function.
    struct Cerrar {
        ~Cerrar() { deQor().cerrar(Comando::LibroRegistro); }
    } alSalir;
    db::Recordset* rs = nullptr;
    if (shell::Reintentando(kRutinasImpreso, QStringLiteral("ListadoSuplidosFondos_XLS_Celdas()"),
                            QString::fromLatin1(kLibroRegistro), [&] {
                                // A missing temporary database is raised as a DbError so that it
                                // takes the same error path as a failing query.
                                if (!shell::DbTemp)
                                    throw db::DbError(db::err::kObjectClosed, QStringLiteral("El objeto está cerrado."),
                                                      QStringLiteral("DbTemp"));
                                // The row with the highest Contador tells the run to export, so no
                                // other run may write to the table between filling it and this
                                // point.
                                db::Recordset u = shell::DbTemp->openRecordset(
                                    QStringLiteral("SELECT Id FROM ") +
                                        shell::DbTemp->table(QString::fromLatin1(kLibroRegistro)) +
                                        QStringLiteral(" ORDER BY Contador DESC LIMIT 1"),
                                    {}, db::RecordsetType::Snapshot);
                                const QString id = u.eof() ? QString() : u.value(0).toString();
                                u.close();
                                rs = &deQor().LibroRegistro(id)->recordset();
                            }) != shell::kHecho)
        return;
    const int iNumero = rs->fieldIndex(QStringLiteral("Numero")), iComentario = rs->fieldIndex(QStringLiteral("Comentario")),
              iImporte = rs->fieldIndex(QStringLiteral("ImporteFactura")),
              iNif = rs->fieldIndex(QStringLiteral("NifClienteProveedor")),
              iNombre = rs->fieldIndex(QStringLiteral("NombreClienteProveedor")),
              iFecha = rs->fieldIndex(QStringLiteral("FechaFactura")), iConcepto = rs->fieldIndex(QStringLiteral("Concepto"));
    for (; !rs->eof(); rs->moveNext()) {
        const int f = ultima;  // from 0
        ++ultima;
        for (int c = 0; c <= 12; ++c) {
            switch (c) {
            case 0: comprobar(libro.escribirTexto(f, c, rs->value(iNumero).toString(), centro)); break;
            case 1: comprobar(libro.escribirTexto(f, c, rs->value(iComentario).toString(), izquierda)); break;
            case 5: {
                // Rounded to cents before both the sum and the cell, so the total matches the
                // amounts on the sheet.
                const Moneda m = rs->value(iImporte).toMoneda().aCentimos();
                suma += m;
                comprobar(libro.escribirNumero(f, c, m.aDouble(), importe));
                break;
            }
            case 6: comprobar(libro.escribirTexto(f, c, rs->value(iNif).toString(), centro)); break;
            case 7: comprobar(libro.escribirTexto(f, c, rs->value(iNombre).toString(), izquierda)); break;
            case 11:
                // A null date leaves a blank cell in the date style instead of passing an invalid
                // date to the workbook.
                if (rs->value(iFecha).isNull())
                    comprobar(libro.escribirVacia(f, c, fecha));
                else
                    comprobar(libro.escribirFecha(f, c, rs->value(iFecha).toDate(), fecha));
                break;
            case 12: comprobar(libro.escribirTexto(f, c, rs->value(iConcepto).toString(), izquierda)); break;
            default: comprobar(libro.escribirVacia(f, c, centro)); break;
            }
        }
    }
    // The total two rows below the last data row, E and F framed together.
    const int filaTotal = ultima + 1;
    EstiloCelda e = estilo(9, true, negro);
    e.cursiva = true;
    e.bordes.arriba = e.bordes.abajo = e.bordes.izquierda = true;
    comprobar(libro.escribir(filaTotal, 4, QStringLiteral("TOTALES :"), e));
    EstiloCelda s;
    s.bordes.arriba = s.bordes.abajo = s.bordes.derecha = true;
    // With three movements ultima is 10: the formula is =SUM(F8:F10) and lands on index 11, Excel
    // row 12, leaving row 11 empty. The sum kept in Moneda goes along with the formula.
    comprobar(libro.escribirFormula(filaTotal, 5, QStringLiteral("=SUM(F8:F") + QString::number(ultima) + QLatin1Char(')'),
                                    suma.aDouble(), s));
}

// The window's tag carries the class, so one window name serves both listings: "S" opens the
// outlays and any other tag the provisions.
void ConectarSuplidos() {
    shell::ConectarVentana(QString::fromLatin1(shell::ventana::ListadoSuplidosFondos),
                           [](const shell::PeticionVentana& p) { ListadoSuplidosFondos(p.tag); });
}

}  // namespace tesmira::listados
