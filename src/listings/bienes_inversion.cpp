/*
 * Produces a taxpayer's investment-goods book in two forms, a landscape report and an Excel sheet.
 * ListadoBienesInversion is the way in: it takes the code from the movement window when there is
 * one, and otherwise asks in a dialog whose answer also picks the form. The report path builds a
 * fresh layout per code and binds it to a query that has to be closed on each way out. The sheet
 * path is driven by two tables, kColumnas for the data and rotulos for the headings, tied together
 * by column letters.
 */
#include "listings/bienes_inversion.h"

#include <QApplication>

#include "entries/movimientos.h"
#include "listings/entorno_qor.h"
#include "listings/marco_listado.h"
#include "maintenance/consultas.h"
#include "maintenance/ficha_listado.h"
#include "maintenance/seleccion.h"
#include "platform/report/report.h"
#include "platform/text/formato.h"
#include "platform/ui/cursor_espera.h"
#include "platform/ui/dialogos.h"
#include "shell/arranque.h"
#include "shell/bases_datos.h"
#include "shell/errores.h"
#include "shell/estado_dialogos.h"
#include "shell/opciones.h"
#include "shell/utilidades.h"

namespace tesmira::listados {

namespace {

// Routine name given to TratarError by the report path; the Excel path passes its own.
const QString kRutina = QStringLiteral("ListadoBienesInversion()");
const QString kHoja = QStringLiteral("BIENES-INVERSIÓN");

using office::AlineacionH;
using office::EstiloCelda;

// What a data cell of the sheet shows.
enum class Dato {
    // Vacio marks columns that have a heading but no stored value; they still get a styled, empty
    // cell.
    Ejercicio, Periodo, Tipo, Epigrafe, TipoBien, Identificador, Literal, FechaUso, Valor, Amortizable, Metodo,
    Porcentaje, Antes, Anual, Acumulada, Pendiente, FechaCompra, FacturaCompra, Anotacion, TipoId, Pais, Nif, Nombre,
    Base, Iva, Cuota, FechaBaja, CausaBaja, SerieVenta, NumeroVenta, Vacio
};

// One column of the sheet. `formato` does more than style the cell: under "0" a numeric text is
// written as a number. `rojo` has an effect just for amounts, since text and dates have no sign to
// test.
struct ColumnaBien {
    const char* columna;
    Dato dato;
    const char* formato;
    AlineacionH al;
    bool rojo = false;  // red when below 0
};

constexpr auto Ce = AlineacionH::Centro;
constexpr auto De = AlineacionH::Derecha;
constexpr auto Ge = AlineacionH::General;
// Three parts: positive, negative, zero. Zero amounts show as 0.00, whereas the percentage columns
// end in "#" and leave a zero blank.
const char* const kImporte = "#,##0.00;-#,##0.00;0.00";

// The letter, not the position in this array, decides where a value goes. Moving a column means
// changing its letter here and its heading in rotulos, since nothing checks one against the other.
const ColumnaBien kColumnas[] = {
    {"A", Dato::Ejercicio, "@", Ce},      {"B", Dato::Periodo, "@", Ce},        {"C", Dato::Tipo, "0", Ce},
    {"D", Dato::Epigrafe, "0", Ce},       {"E", Dato::TipoBien, "@", Ce},       {"F", Dato::Identificador, "@", Ge},
    {"G", Dato::Literal, "@", Ge},        {"H", Dato::FechaUso, "dd/mm/yyyy", Ce}, {"I", Dato::Valor, kImporte, De},
    {"J", Dato::Amortizable, kImporte, De, true}, {"K", Dato::Metodo, "@", Ce}, {"L", Dato::Porcentaje, "0.00;-0.00;#", Ce},
    {"M", Dato::Antes, kImporte, De},     {"N", Dato::Anual, kImporte, De},     {"O", Dato::Acumulada, kImporte, De},
    {"P", Dato::Pendiente, kImporte, De, true}, {"Q", Dato::FechaCompra, "dd/mm/yyyy", Ce},
    {"R", Dato::FacturaCompra, "@", Ge},  {"S", Dato::Vacio, "", Ge},           {"T", Dato::Anotacion, "@", Ce},
    {"U", Dato::Vacio, "", Ge},           {"V", Dato::TipoId, "@", Ce},         {"W", Dato::Pais, "@", Ce},
    {"X", Dato::Nif, "@", Ge},            {"Y", Dato::Nombre, "@", Ge},         {"Z", Dato::Base, kImporte, De, true},
    {"AA", Dato::Iva, "0.00;-0.00;#", Ce}, {"AB", Dato::Vacio, "", Ge},         {"AC", Dato::Cuota, kImporte, De},
    {"AD", Dato::Vacio, "", Ge},          {"AE", Dato::Vacio, "", Ge},          {"AF", Dato::Vacio, "", Ge},
    {"AG", Dato::FechaBaja, "dd/mm/yyyy", Ce}, {"AH", Dato::CausaBaja, "@", Ce}, {"AI", Dato::SerieVenta, "@", Ge},
    {"AJ", Dato::NumeroVenta, "@", Ge},   {"AK", Dato::Vacio, "", Ge},
};

// Heading captions: a group over its columns in row 1 with one caption a column
// in row 2, or one column with a caption in each row (E merged over both).
struct Rotulo {
    // `desde` and `hasta` are inclusive letters. A group needs exactly one `fila2` caption per
    // column, because the writer indexes it by column without checking; an empty `fila2` merges
    // both rows.
    const char* desde;
    const char* hasta;
    const char* fila1;
    std::vector<const char*> fila2;
};

// Built on the first call and shared afterwards. Captions are UTF-8 and must be read with
// fromUtf8, unlike the column letters.
const std::vector<Rotulo>& rotulos() {
    static const std::vector<Rotulo> r = {
        {"A", "B", "Autoliquidación", {"Ejercicio", "Periodo"}},
        {"C", "D", "Actividad", {"Tipo", "Epígrafe IAE"}},
        {"E", "E", "Tipo de Bien", {}},
        {"F", "G", "Descripción del Bien", {"Identificador", "Literal"}},
        {"H", "H", "Fecha Inicio", {"Utilización"}},
        {"I", "I", "Valor", {"Adquisición"}},
        {"J", "J", "Valor", {"Amortizable"}},
        {"K", "K", "Método de", {"Amortización"}},
        {"L", "L", "Porcentaje de", {"Amortización"}},
        {"M", "P", "Amortización", {"Acumulada al Inicio", "Cuota Resultante", "Acumulada al final", "Pendiente"}},
        {"Q", "Q", "Fecha de", {"Expedición"}},
        {"R", "S", "Identificación Factura del Expedidor", {"(Serie-Número)", "Número-Final"}},
        {"T", "T", "Número de", {"Recepción"}},
        {"U", "U", "Número de", {"Recepción Final"}},
        {"V", "X", "NIF Expedidor", {"Tipo", "Código País", "Identificación"}},
        {"Y", "Y", "Nombre", {"Expedidor"}},
        {"Z", "AC", "Año de Inicio Utilización", {"Base Imponible", "Tipo IVA", "Prorrata Definitiva", "Cuota Deducible"}},
        {"AD", "AF", "Regularización Anual", {"Prorrata Definitiva", "Cuota Deducible", "Cuota a Regularizar"}},
        {"AG", "AH", "Baja del Bien", {"Fecha", "Causa"}},
        {"AI", "AK", "Identificación Factura de Transmisión del Bien", {"Serie", "Número", "Número-Final"}},
    };
    return r;
}

// Turns letters into a zero-based column: "A" is 0, and "AK" is 1 x 26 + 11 = 37, less 1, so 36.
// Expects capitals; an empty string would give -1.
int indice(const char* letras) {
    int n = 0;
    for (const char* p = letras; *p; ++p) n = n * 26 + (*p - 'A' + 1);
    return n - 1;
}

// Maps the stored activity letter to the book's digit, "A" to "2" for instance. An unknown letter
// gives an empty text and so a blank cell.
QString tipoActividad(const QString& t) {
    static const std::pair<const char*, const char*> tipos[] = {{"E", "1"}, {"A", "2"}, {"N", "3"}, {"T", "4"}, {"P", "5"}};
    for (const auto& [letra, codigo] : tipos)
        if (t == QLatin1String(letra)) return QString::fromLatin1(codigo);
    return {};
}

// "Serie-Número" trimmed; a leading "-" dropped, a lone "-" nothing.
QString facturaCompra(const QString& serie, const QString& numero) {
    // Series "A" and number "15" give "A-15"; without a series "-15" becomes "15". With both empty
    // the dash is dropped and nothing is left. The last test catches a dash that remains after the
    // first is removed, as from a number stored as "-".
    QString r = (serie + QLatin1Char('-') + numero).trimmed();
    if (r.startsWith(QLatin1Char('-'))) r = r.mid(1);
    return r.trimmed() == QLatin1String("-") ? QString() : r;
}

}  // namespace

// Builds the layout without data. ListadoBienesInversionCodigos later finds LbEjer, LbNif and
// LbNom by name to fill them, so those names must not change on one side alone.
std::unique_ptr<report::Report> CrearRptBienesInv() {
    using namespace report;
    auto r = std::make_unique<Report>();
    r->setCaption(QStringLiteral("RptBienesInv"));
    r->setOrientation(Orientation::Landscape);
    Section& cab = r->pageHeader();
    cab.setHeight(1500);
    cab.addLabel(QStringLiteral("LbTitulo"), QStringLiteral("Bienes de Inversión "), {0, 0, 9000, 360})
        .setFont({QStringLiteral("Arial"), 12, true});
    cab.addLabel(QStringLiteral("LbListado"), QStringLiteral("Listado Libro Registro"), {13200, 0, 2500, 200})
        .setFontSize(6)
        .setForeColor(QColor(128, 128, 128))
        .setAlignment(Alignment::Right);
    // The year here is a placeholder, replaced with kEjercicio before the report is shown.
    cab.addLabel(QStringLiteral("LbEjer"), QStringLiteral("Ejercicio 200X"), {12900, 220, 2800, 240})
        .setBold(true)
        .setAlignment(Alignment::Right);
    cab.addBox(QStringLiteral("Shape1"), {0, 480, 15700, 420});
    cab.addLabel(QStringLiteral("LbTitNif"), QStringLiteral("N.I.F. "), {200, 560, 650, 260}).setBold(true);
    cab.addLabel(QStringLiteral("LbNif"), QString(), {850, 560, 1400, 260});
    cab.addLabel(QStringLiteral("LbNom"), QString(), {2400, 560, 9000, 260});
    // One entry places the heading, the detail field and, for amounts, the total, so the three
    // stay aligned. `columna` must be a column of the report's query.
    struct Col {
        const char* titulo;
        const char* columna;
        const char* formato;
        int x, ancho;
        Alignment al;
    };
    // Each column starts a little after the previous one ends: 0 + 750, then 770. The last ends at
    // 13450 + 2250 = 15700, the width of the box and of the lines, so widening one means moving
    // those to its right.
    const Col cols[] = {
        {"Nº Anota.", "NumeroAnotacion", "", 0, 750, Alignment::Left},
        {"Descripción del bien", "Descripcion", "", 770, 3300, Alignment::Left},
        {"F. Adquis.", "FechaCompra", "dd-MM-yyyy", 4090, 950, Alignment::Left},
        {"F. Utiliza.", "FechaUtilizacion", "dd-MM-yyyy", 5060, 950, Alignment::Left},
        {"Valor Compra", "ValorCompra", "#,##0.00", 6030, 1150, Alignment::Right},
        {"Val. Residual", "ValorResidual", "#,##0.00", 7200, 1100, Alignment::Right},
        {"%Amort.", "PorcentajeAmortizacion", "#,##0.00", 8320, 650, Alignment::Right},
        {"Amort.Anual", "AmortizacionAnual", "#,##0.00", 8990, 1100, Alignment::Right},
        {"A. Acumulada", "vAcumulada", "#,##0.00", 10110, 1150, Alignment::Right},
        {"Valor Actual", "AmortizacionTotal", "#,##0.00", 11280, 1150, Alignment::Right},
        {"Fecha Baja", "FechaBaja", "dd-MM-yyyy", 12480, 950, Alignment::Left},
        {"Motivo", "MotivoBaja", "", 13450, 2250, Alignment::Left},
    };
    Section& det = r->detail();
    det.setHeight(240);
    int k = 0;
    for (const Col& c : cols) {
        // Captions start at 1050 and are 400 high, so they end at 1450, just above the line at
        // 1460 and inside the header's 1500.
        cab.addLabel(QStringLiteral("LbCol") + QString::number(++k), QString::fromUtf8(c.titulo), {c.x, 1050, c.ancho, 400})
            .setBold(true)
            .setFontSize(7)
            .setAlignment(c.al);
        det.addField(QStringLiteral("Txt") + QString::fromLatin1(c.columna), QString::fromLatin1(c.columna),
                     {c.x, 0, c.ancho, 240}, QString::fromLatin1(c.formato))
            .setFontSize(7)
            .setAlignment(c.al);
    }
    cab.addLine(QStringLiteral("Linea1"), {0, 1460, 15700, 0});
    Section& pie = r->pageFooter();
    pie.setHeight(400);
    pie.addLine(QStringLiteral("Linea2"), {0, 40, 15700, 0});
    pie.addLabel(QStringLiteral("LbFecha"), QStringLiteral("%D"), {0, 100, 1500, 240});
    // The run of spaces leaves room for the page number, which LbPag draws over this label at
    // 13800.
    pie.addLabel(QStringLiteral("LbPagina"), QStringLiteral("Página             de"), {13200, 100, 1700, 240});
    pie.addLabel(QStringLiteral("LbPag"), QStringLiteral("%p"), {13800, 100, 550, 240}).setAlignment(Alignment::Center);
    pie.addLabel(QStringLiteral("LbPags"), QStringLiteral("%P"), {14950, 100, 700, 240});
    Section& tot = r->reportFooter();
    tot.setHeight(420);
    // Spans the totals: from 6030, where Valor Compra starts, 6400 wide to 12430, where Valor
    // Actual ends.
    tot.addLine(QStringLiteral("Linea3"), {6030, 40, 6400, 0});
    int n = 0;
    for (const Col& c : cols) {
        const QString col = QString::fromLatin1(c.columna);
        // The percentage lies among the amounts but has no total, because adding rates means
        // nothing. Skipped columns do not advance `n`, so the sums are named Función1 to Función5.
        if (col != u"ValorCompra" && col != u"ValorResidual" && col != u"AmortizacionAnual" && col != u"vAcumulada" &&
            col != u"AmortizacionTotal")
            continue;
        tot.addSum(QStringLiteral("Función") + QString::number(++n), col, {c.x, 120, c.ancho, 240},
                   QStringLiteral("#,##0.00"))
            .setFontSize(7)
            .setBold(true)
            .setAlignment(Alignment::Right);
    }
    return r;
}

// Shows one report per code of a ';' list; spaces and empty pieces are ignored, so "001; 002;"
// gives two. A code without goods, or one that cannot be located, does not stop the rest, but an
// exception does.
void ListadoBienesInversionCodigos(const QString& codigos) {
    if (codigos.trimmed().isEmpty()) return;
    QStringList piezas;
    shell::TrocearTexto(codigos, QLatin1Char(';'), piezas);
    for (const QString& pieza : piezas) {
        const QString codigo = pieza.trimmed();
        if (codigo.isEmpty()) continue;
        // A new report for each code, since its captions and data source are set for one taxpayer.
        std::unique_ptr<report::Report> informe = CrearRptBienesInv();
        try {
            // Has to come before the captions: it positions the taxpayer recordset they are read
            // from.
            if (!mnt::SituarContribuyente(codigo)) continue;
            const db::Recordset& c = *mnt::basesDatosMnt().rsContribuyentes;
            report::Section& cab = informe->pageHeader();
            cab.control(QStringLiteral("LbEjer")).setCaption(QStringLiteral("Ejercicio ") + QString::number(kEjercicio));
            cab.control(QStringLiteral("LbNif")).setCaption(c[QStringLiteral("Nif")].toString());
            cab.control(QStringLiteral("LbNom")).setCaption(mnt::NombreCompleto(c));
            // Opens the query behind the report. From here each way out closes it: the branch
            // without rows, the callback given to MostrarInformeListado, or the catch.
            auto datos = deQor().BienesInversion(codigo);
            if (datos->recordset().eof()) {
                deQor().cerrar(Comando::BienesInversion);
                // The wait cursor is taken off before the message, which waits for the user.
                ui::cursorNormal();
                ui::informar(QStringLiteral("No existen Bienes de Inversión del código seleccionado."));
                continue;
            }
            // The report shares ownership of nothing else here: its rows come from this query, so
            // closing is left to the callback and not done right after the call.
            informe->setDataSource(datos);
            MostrarInformeListado(*informe, QStringLiteral("Listado Bienes de Inversión"), true,
                                  [] { deQor().cerrar(Comando::BienesInversion); });
        } catch (...) {
            // Closes the query before reporting, so that the next listing does not find it open.
            deQor().cerrar(Comando::BienesInversion);
            shell::TratarError(kRutinasImpreso, kRutina, shell::errorDe(std::current_exception()));
            return;
        }
    }
}

void ListadoBienesInversion() {
    // From the movement window's books menu: the book of its taxpayer at once.
    if (const auto mov = entries::CamposVentanaMovimientos()) {
        // The movement window already fixes the taxpayer, so the dialog is skipped and the report
        // is the form shown, not the sheet.
        ui::cursorNormal();
        ListadoBienesInversionCodigos(mov->codigo);
        return;
    }
    // Cleared before the dialog so that an answer left by an earlier one is not taken for this
    // one's, and again afterwards so that this one does not linger.
    shell::limpiarValorRetorno();
    QString respuesta;
    {
        // The block ends the dialog's life before a listing is shown; its answer is copied out
        // first.
        mnt::SelecUnCodigo d(QApplication::activeWindow());
        d.setTag(QStringLiteral("BI"));
        d.exec();
        respuesta = shell::ValorRetorno().toString();
    }
    shell::limpiarValorRetorno();
    // The first character is the choice of form and the codes start at the third. An empty answer
    // gives no codes, and both branches then do nothing.
    const QString codigos = respuesta.mid(2);
    if (respuesta.startsWith(QLatin1Char('1'))) {
        // The sheet takes the text as a single code, while the report below splits it at ';'.
        if (!codigos.trimmed().isEmpty()) ListadoBienesInversion_XLS(codigos.trimmed());
        ui::cursorNormal();
        return;
    }
    ListadoBienesInversionCodigos(codigos);
}

void ListadoBienesInversion_XLS(const QString& codigo) {
    try {
        // Tested before a workbook is created, so an unknown taxpayer leaves none behind. The
        // catch covers just this step; the writing itself runs inside LibroXlsNombrado, which gets
        // the routine name for that.
        if (!mnt::SituarContribuyente(codigo)) return;
    } catch (...) {
        shell::TratarError(kRutinasImpreso, QStringLiteral("ListadoBienesInversion_XLS()"),
                           shell::errorDe(std::current_exception()));
        return;
    }
    ProgresoListado progreso;
    LibroXlsNombrado(QStringLiteral("W"), QString(), QStringLiteral("ListadoBienesInversion_XLS()"), kHoja,
                     [&](ExportacionExcel& excel) { ListadoBienesInversion_XLS_Celdas(excel, codigo); });
}

// Writes headings and rows into the workbook already open in `excel`. Errors leave as exceptions,
// both from the database and from the sheet, and are not caught here.
void ListadoBienesInversion_XLS_Celdas(ExportacionExcel& excel, const QString& codigo) {
    if (!excel.LibroExcel) return;
    office::LibroXlsx& libro = *excel.LibroExcel;
    // The workbook's calls report failure by returning false. Wrapping each one turns that into an
    // exception with the library's own message, so writing stops at the first cell that fails.
    auto comprobar = [&](bool bien) {
        if (!bien) throw shell::ErrorApl(shell::kErrAccesoRuta, libro.error());
    };
    comprobar(libro.nuevaHoja(kHoja));
    // Set once the sheet really exists, since a failure in nuevaHoja has already thrown.
    excel.HojaExcel = true;
    libro.margenes(std::nullopt, 0.0, 20.0, 0.0);
    libro.apaisado();
    // A common width for the 37 columns, A to AK; the list below then overrides some, so it must
    // come second.
    for (int c = 0; c <= indice("AK"); ++c) comprobar(libro.anchoColumna(c, 16));
    const std::pair<const char*, double> anchos[] = {{"A", 10}, {"B", 10}, {"C", 5},  {"E", 10}, {"F", 20}, {"G", 40},
                                                     {"K", 12}, {"L", 12}, {"V", 5},  {"W", 10}, {"Y", 40}, {"AA", 8},
                                                     {"AG", 10}, {"AH", 8}, {"AI", 7}};
    for (const auto& [col, ancho] : anchos) comprobar(libro.anchoColumna(indice(col), ancho));

    EstiloCelda cabecera;
    cabecera.fuente = QStringLiteral("Arial");
    cabecera.tamano = 9;
    cabecera.negrita = true;
    cabecera.horizontal = AlineacionH::Centro;
    cabecera.bordes = office::Bordes::todos();
    for (const Rotulo& r : rotulos()) {
        const int desde = indice(r.desde), hasta = indice(r.hasta);
        // Three kinds of heading: no second row, merged over both rows; one column with two
        // captions, stacked; and a group, merged in the first row with a caption under each
        // column.
        if (r.fila2.empty()) {
            // Changed on a copy, as `cabecera` serves the headings that follow.
            EstiloCelda e = cabecera;
            e.vertical = office::AlineacionV::Centro;
            comprobar(libro.combinar(0, desde, 1, hasta, QString::fromUtf8(r.fila1), e));
            continue;
        }
        if (desde == hasta) {
            // One box over both rows: no line between them.
            EstiloCelda arriba = cabecera, abajo = cabecera;
            arriba.bordes.abajo = false;
            abajo.bordes.arriba = false;
            comprobar(libro.escribir(0, desde, QString::fromUtf8(r.fila1), arriba));
            comprobar(libro.escribir(1, desde, QString::fromUtf8(r.fila2.front()), abajo));
            continue;
        }
        // For the group M to P, columns 12 to 15, column 14 takes fila2[14 - 12], "Acumulada al
        // final".
        comprobar(libro.combinar(0, desde, 0, hasta, QString::fromUtf8(r.fila1), cabecera));
        for (int c = desde; c <= hasta; ++c)
            comprobar(libro.escribir(1, c, QString::fromUtf8(r.fila2[size_t(c - desde)]), cabecera));
    }

    db::Database* apl = shell::DbApl;
    // A closed database is reported as the same kind of error a query on it would give, instead of
    // following a null pointer.
    if (!apl) throw db::DbError(db::err::kObjectClosed, QStringLiteral("El objeto está cerrado."), QStringLiteral("DbApl"));
    // The entry numbers in the order of their text, as the agency's book keeps them.
    db::Recordset rs = apl->openRecordset(QStringLiteral("SELECT * FROM ") + apl->table(QStringLiteral("Bienes Inversion")) +
                                              QStringLiteral(" WHERE Codigo = ? ORDER BY NumeroAnotacion"),
                                          {codigo}, db::RecordsetType::Snapshot);
    // Without goods the sheet keeps its headings and nothing else, and no message is shown.
    if (rs.eof()) return;
    struct Celda {
        const ColumnaBien* c;
        office::LibroXlsx::IdEstilo normal, rojo;
    };
    // Styles are registered once per column, normal and red, and reused by id for each row instead
    // of being created again per cell. The pointers refer to kColumnas, which lives as long as the
    // program.
    std::vector<Celda> celdas;
    for (const ColumnaBien& c : kColumnas) {
        EstiloCelda e;
        e.fuente = QStringLiteral("Arial");
        e.tamano = 8;
        e.formatoNumero = QString::fromLatin1(c.formato);
        e.horizontal = c.al;
        // Copied after the format and alignment are set, so that red cells differ in colour alone.
        EstiloCelda r = e;
        r.color = QColor(255, 0, 0);
        celdas.push_back({&c, libro.estilo(e), libro.estilo(r)});
    }
    // Despite this name, texto::esNumero further down still means the namespace: a name before ::
    // is not looked up among variables.
    auto texto = [&](const char* n) { return rs[QString::fromLatin1(n)].toString(); };
    auto moneda = [&](const char* n) { return rs[QString::fromLatin1(n)].toMoneda(); };
    // Rows count from 0 and the headings take 0 and 1, so the first good goes in the third row.
    int fila = 2;
    ProgresoListado progreso;
    if (shell::EnProceso* v = shell::EnProcesoAbierto()) v->setWindowTitle(QStringLiteral("Hoja de Excel"));
    for (; !rs.eof(); rs.moveNext(), ++fila) {
        progreso.texto(QStringLiteral("Generando línea  ") + QString::number(fila));
        // Amortizable starts from the tax base, not from ValorCompra. With a base of 10,000 and a
        // residual value of 1,000 it is 9,000; 3,000 from before plus 900 this year make 3,900
        // accumulated, and Pendiente shows 5,100.
        const Moneda amortizable = moneda("BaseImponible") - moneda("ValorResidual");
        const Moneda acumulada = moneda("AmortizacionAntes") + moneda("AmortizacionAnual");
        for (const Celda& k : celdas) {
            const int col = indice(k.c->columna);
            // The switch fills one of these and the block after it picks the writer: an amount
            // first, then a date, otherwise text. A new Dato just has to set the right one.
            std::optional<Moneda> numero;
            QString t;
            QDate fecha;
            // Kept apart from `fecha` because an empty date must still be treated as a date and
            // not fall through to the text branch.
            bool esFecha = false;
            switch (k.c->dato) {
            case Dato::Ejercicio: t = QString::number(kEjercicio); break;
            // The same for each row: the book covers the whole year and not a quarter.
            case Dato::Periodo: t = QStringLiteral("0T"); break;
            case Dato::Tipo: t = tipoActividad(texto("TipoActividad")); break;
            case Dato::Epigrafe: t = texto("Epigrafe"); break;
            // Keeps the first two characters of the stored text; Metodo, TipoIdentificacion and
            // CausaBaja are cut the same way.
            case Dato::TipoBien: t = texto("TipoBien").left(2); break;
            case Dato::Identificador: t = texto("Observaciones"); break;
            case Dato::Literal: t = texto("Descripcion"); break;
            case Dato::FechaUso: esFecha = true; fecha = rs[QStringLiteral("FechaUtilizacion")].toDate(); break;
            case Dato::Valor: numero = moneda("ValorCompra"); break;
            case Dato::Amortizable: numero = amortizable; break;
            case Dato::Metodo: t = texto("Metodo").left(2); break;
            case Dato::Porcentaje: numero = moneda("PorcentajeAmortizacion"); break;
            case Dato::Antes: numero = moneda("AmortizacionAntes"); break;
            case Dato::Anual: numero = moneda("AmortizacionAnual"); break;
            case Dato::Acumulada: numero = acumulada; break;
            case Dato::Pendiente: numero = amortizable - acumulada; break;
            case Dato::FechaCompra: esFecha = true; fecha = rs[QStringLiteral("FechaCompra")].toDate(); break;
            case Dato::FacturaCompra: t = facturaCompra(texto("SerieFacturaCompra"), texto("NumeroFacturaCompra")); break;
            case Dato::Anotacion: t = texto("NumeroAnotacion"); break;
            case Dato::TipoId: t = texto("TipoIdentificacion").left(2); break;
            case Dato::Pais: t = texto("CodigoPais"); break;
            case Dato::Nif: t = texto("NifProveedor"); break;
            case Dato::Nombre: t = texto("NombreProveedor"); break;
            case Dato::Base: numero = moneda("BaseImponible"); break;
            case Dato::Iva: numero = moneda("IVA"); break;
            case Dato::Cuota: numero = moneda("CuotaIva"); break;
            case Dato::FechaBaja: esFecha = true; fecha = rs[QStringLiteral("FechaBaja")].toDate(); break;
            case Dato::CausaBaja: t = texto("CausaBaja").left(2); break;
            case Dato::SerieVenta: t = texto("SerieFacturaVenta"); break;
            case Dato::NumeroVenta: t = texto("NumeroFacturaVenta"); break;
            // `t` stays empty, so the text branch writes a cell with style and no content.
            case Dato::Vacio: break;
            }
            // Exactly zero stays in the normal colour. Among the amounts, J, P and Z carry the
            // flag, so a negative quota in N is not red.
            const bool rojo = k.c->rojo && numero && *numero < Moneda();
            const auto estilo = rojo ? k.rojo : k.normal;
            if (numero) {
                // Amounts and percentages alike are reduced to céntimos before they become a
                // double, so the cell holds what its two-decimal format shows.
                comprobar(libro.escribirNumero(fila, col, numero->aCentimos().aDouble(), estilo));
            } else if (esFecha) {
                // A good still in use has no FechaBaja; its cell is left blank but styled.
                comprobar(fecha.isValid() ? libro.escribirFecha(fila, col, fecha, estilo) : libro.escribirVacia(fila, col, estilo));
            } else if (k.c->formato == QLatin1String("0") && !t.isEmpty() && texto::esNumero(t)) {
                // Under "0" a number reads as one, as the sheet takes it.
                comprobar(libro.escribirNumero(fila, col, t.toDouble(), estilo));
            } else {
                // Takes codes and numbers under "@" as they are, so leading zeros in an invoice
                // number or a NIF are kept.
                comprobar(libro.escribirTexto(fila, col, t, estilo));
            }
        }
    }
}

// Links the window's name to the listing and ignores the request's contents, since
// ListadoBienesInversion finds the taxpayer by itself. Has to run before that window is asked for.
void ConectarBienesInversion() {
    shell::ConectarVentana(QString::fromLatin1(shell::ventana::ListadoBienesInversion),
                           [](const shell::PeticionVentana&) { ListadoBienesInversion(); });
}

}  // namespace tesmira::listados
