/*
 * Lays out the taxpayer lists in code and runs the listings that fill them. A run clears
 * ValorRetorno, shows a limits dialog modally, cuts its text answer into limits, has deQor() open
 * the rows and passes the finished report to MostrarInformeListado with a callback that closes the
 * query. Control names tie the steps together: the runs and the shared frame look labels up by
 * name to fill in their captions, and detail fields carry the name of the column they show. The
 * last function connects the listings to the shell's window requests.
 */
#include "listings/listados_generales.h"

#include "listings/entorno_qor.h"
#include "listings/limites_cod.h"
#include "listings/marco_listado.h"
#include "listings/resumen_act_directa.h"
#include "listings/resumen_iva.h"
#include "listings/resumen_liquidaciones.h"
#include "maintenance/brw_llamada.h"
#include "maintenance/consultas.h"
#include "maintenance/ficha.h"
#include "platform/report/report.h"
#include "platform/ui/cursor_espera.h"
#include "platform/ui/dialogos.h"
#include "shell/errores.h"
#include "shell/estado_dialogos.h"
#include "shell/opciones.h"
#include "shell/utilidades.h"

namespace tesmira::listados {

namespace {

using report::Alignment;
using report::Report;
using report::Section;

// Equals the sum of the column widths in CrearRptContribuyentes
// (900+1000+3000+2300+400+750+1350+1000), so widening one column there means narrowing another or
// raising this.
constexpr int kAnchoVertical = 10700;
// The supplier layout is the widest user: 7000 of common columns, 3150 of own amounts and 5500 of
// volumes make 15650, which leaves 50 to spare. Customers need 13550.
constexpr int kAnchoApaisado = 15700;
const QString kImporte = QStringLiteral("#,##0.00");
// The part after the semicolon formats negative sums, so a negative total prints in parentheses
// while the detail lines, with kImporte, keep the minus sign.
const QString kSuma = QStringLiteral("#,##0.00;(#,##0.00)");

// Title, the listing's name at the top right and the frame around them.
void cabecera(Section& cab, int ancho, const QString& titulo, const QString& listado) {
    cab.addBox(QStringLiteral("Shape1"), {0, 0, ancho, 900});
    cab.addLabel(QStringLiteral("LbTitulo"), titulo, {200, 80, 8000, 360}).setFont({QStringLiteral("Arial"), 12, true});
    cab.addLabel(QStringLiteral("LbListado"), listado, {ancho - 2600, 60, 2500, 220})
        .setFontSize(6)
        .setAlignment(Alignment::Right);
}

// Print date, the firm's name and page x of y.
void pie(Report& r, int ancho) {
    Section& p = r.pageFooter();
    p.setHeight(400);
    p.addLine(QStringLiteral("Linea2"), {0, 40, ancho, 0});
    p.addLabel(QStringLiteral("LbFecha"), QStringLiteral("%D"), {0, 100, 1500, 240});
    p.addLabel(QStringLiteral("LbEmpresa"), QString(), {1600, 100, ancho - 4400, 240})
        .setAlignment(Alignment::Center)
        .setBold(true);
    // The run of blanks in this caption is the place of the page number: LbPag is laid over it 600
    // units from the label's left edge, and LbPags follows after "de". Changing the text, its font
    // or its position means moving those two labels as well.
    p.addLabel(QStringLiteral("LbPagina"), QStringLiteral("Página             de"), {ancho - 2500, 100, 1700, 240});
    p.addLabel(QStringLiteral("LbPag"), QStringLiteral("%p"), {ancho - 1900, 100, 550, 240})
        .setAlignment(Alignment::Center);
    p.addLabel(QStringLiteral("LbPags"), QStringLiteral("%P"), {ancho - 750, 100, 700, 240});
}

// One column of a listing. The title is read as UTF-8 because it may hold accents; the field name
// serves both as the control's name and as the bound column. The flag `importe` gives the column
// number format, right alignment and a sum, but only crearRptCliPro looks at it.
struct Columna {
    const char* titulo;
    const char* campo;
    int ancho;
    bool importe;
};

}  // namespace

std::unique_ptr<Report> CrearRptContribuyentes() {
    auto r = std::make_unique<Report>();
    r->setCaption(QStringLiteral("RptContribuyentes"));
    Section& cab = r->pageHeader();
    cab.setHeight(1400);
    cabecera(cab, kAnchoVertical, QStringLiteral("Contribuyentes"), QStringLiteral("Listado Contribuyentes"));
    const Columna columnas[] = {{"Código", "Codigo", 900, false},        {"N.I.F.", "Nif", 1000, false},
                                {"Apellidos y Nombre", "vNom", 3000, false}, {"Domicilio", "Domicilio", 2300, false},
                                {"Nº", "Numero", 400, false},             {"C.Postal", "CodigoPostal", 750, false},
                                {"Población", "Poblacion", 1350, false},  {"Teléfono", "Telefono", 1000, false}};
    Section& det = r->detail();
    det.setHeight(240);
    int x = 0;
    // Title and field share the same x and are 40 units narrower than their slot, which leaves a
    // gap between neighbours: the first column fills 0 to 860 and the second starts at 900.
    for (const Columna& c : columnas) {
        cab.addLabel(QStringLiteral("Tit") + QString::fromLatin1(c.campo), QString::fromUtf8(c.titulo),
                     {x, 1060, c.ancho - 40, 260})
            .setBold(true);
        det.addField(QString::fromLatin1(c.campo), QString::fromLatin1(c.campo), {x, 0, c.ancho - 40, 240});
        x += c.ancho;
    }
    cab.addLine(QStringLiteral("Linea1"), {0, 1360, kAnchoVertical, 0});
    pie(*r, kAnchoVertical);
    return r;
}

namespace {

// Builds both layouts, as they differ only in titles, in their own amount columns and in the
// volume field. Columns run from left to right: common data, own amounts, four quarters and the
// year, and each amount column gets a sum at the end of the report.
std::unique_ptr<Report> crearRptCliPro(bool clientes) {
    auto r = std::make_unique<Report>();
    r->setCaption(clientes ? QStringLiteral("RptClientes") : QStringLiteral("RptProveedor"));
    r->setOrientation(report::Orientation::Landscape);
    Section& cab = r->pageHeader();
    cab.setHeight(1900);
    cabecera(cab, kAnchoApaisado, clientes ? QStringLiteral("Listado de Clientes") : QStringLiteral("Listado de Proveedores"),
             QStringLiteral("Listado Clientes-Proveedores"));
    // Placeholder: MostrarInformeListado finds this label by name and puts the fiscal year in it.
    cab.addLabel(QStringLiteral("LbEjer"), QStringLiteral("Ejercicio 200X"), {200, 540, 2200, 260}).setBold(true);
    cab.addLabel(QStringLiteral("LbCodigo"), QString::fromUtf8("Código :"), {2600, 540, 12000, 260}).setBold(true);
    std::vector<Columna> columnas = {{"N.I.F.", "Nif", 950, false},
                                     {"Apellidos y Nombre", "Nombre", 2300, false},
                                     {"Domicilio", "Domicilio", 1700, false},
                                     {"Población", "Poblacion", 1200, false},
                                     {"Teléfono", "Telefono", 850, false}};
    if (clientes) {
        columnas.push_back({"Ingresos Alquiler ", "ArrendadoIngresos", 1050, true});
    } else {
        columnas.push_back({"Alquiler", "ArrendadoAlquiler", 1050, true});
        columnas.push_back({"Gastos", "ArrendadoGastos", 1050, true});
        columnas.push_back({"Retención", "ArrendadoRetencion", 1050, true});
    }
    const QString volumen = clientes ? QStringLiteral("VolumenVentas") : QStringLiteral("VolumenCompras");
    // Left edge of the volume columns, needed before they are placed because the grey band above
    // them is drawn first. It must match the x reached after the loop over `columnas`: 7000+1050 =
    // 8050 for customers, 7000+3150 = 10150 for suppliers.
    const int bloque = [&] {
        int x = 0;
        for (const Columna& c : columnas) x += c.ancho;
        return x;
    }();
    // The band spans five columns of 1100, the four quarters and the total; the 1100 used further
    // down has to change together with this one.
    cab.addBox(QStringLiteral("ShBanda"), {bloque, 1000, 5 * 1100, 260}).setBackColor(QColor(0xC0, 0xC0, 0xC0));
    cab.addLabel(QStringLiteral("LbBanda"),
                 clientes ? QStringLiteral("V  E  N  T  A  S") : QStringLiteral("C  O  M  P  R  A  S"),
                 {bloque, 1010, 5 * 1100, 240})
        .setAlignment(Alignment::Center)
        .setBold(true);
    Section& det = r->detail();
    det.setHeight(240);
    Section& tot = r->reportFooter();
    tot.setHeight(700);
    // Hidden by default; ListadoCliPro makes it visible when the filter is "M", the one that
    // applies this threshold. The figure in the text and those in FiltroCliPro must be kept equal.
    tot.addLabel(QStringLiteral("LbMayores"), QString::fromUtf8("NOTA: sólo mayores de 3.005,06 euros"),
                 {0, 120, 4000, 240})
        .setVisible(false);
    tot.addLabel(QStringLiteral("LbTotales"), QStringLiteral("Totales . . . . . . . . . . . . . . . ."),
                 {950, 380, 4000, 240})
        .setBold(true);
    // The amounts of the line and their sums: own columns, the quarters, the year.
    std::vector<std::pair<QString, int>> sumas;
    // Adds a column's title and detail field, and for an amount also notes its field and x in
    // `sumas`, so the totals later fall under their columns without a second table of positions.
    // It must therefore run for every column before the totals are made.
    auto columna = [&](const QString& titulo, const QString& campo, int x, int ancho, bool importe) {
        report::Control& t = cab.addLabel(QStringLiteral("Tit") + campo, titulo, {x, 1300, ancho - 40, 520});
        t.setBold(true).setWordWrap(true);
        report::Control& f = det.addField(campo, campo, {x, 0, ancho - 40, 240}, importe ? kImporte : QString());
        if (importe) {
            t.setAlignment(Alignment::Right);
            f.setAlignment(Alignment::Right);
            sumas.emplace_back(campo, x);
        }
    };
    int x = 0;
    for (const Columna& c : columnas) {
        columna(QString::fromUtf8(c.titulo), QString::fromLatin1(c.campo), x, c.ancho, c.importe);
        x += c.ancho;
    }
    // The quarter fields are the volume field plus number and "T", for example VolumenVentas1T to
    // VolumenVentas4T; the yearly total is the volume field alone.
    for (int t = 1; t <= 4; ++t) {
        columna(QStringLiteral("Trimestre ") + QString::number(t), volumen + QString::number(t) + QLatin1Char('T'), x,
                1100, true);
        x += 1100;
    }
    columna(QStringLiteral("TOTAL"), volumen, x, 1100, true);
    cab.addLine(QStringLiteral("Linea1"), {0, 1860, kAnchoApaisado, 0});
    // The rule above the totals starts at the first amount column, x 7000 in both layouts. Reading
    // front() is valid because each layout adds at least the volume columns.
    tot.addLine(QStringLiteral("Linea3"), {sumas.front().second, 340, kAnchoApaisado - sumas.front().second, 0});
    int n = 1;
    for (const auto& [campo, xs] : sumas) {
        // Sums are as wide as the detail field above them, so the right-aligned figures line up:
        // 1100-40 = 1060 for volumes, 1050-40 = 1010 for the own amounts.
        const int ancho = campo.startsWith(volumen) || campo == volumen ? 1060 : 1010;
        tot.addSum(QStringLiteral("Función") + QString::number(n++), campo, {xs, 380, ancho, 240}, kSuma)
            .setAlignment(Alignment::Right)
            .setBold(true);
    }
    pie(*r, kAnchoApaisado);
    return r;
}

}  // namespace

std::unique_ptr<Report> CrearRptClientes() { return crearRptCliPro(true); }
std::unique_ptr<Report> CrearRptProveedor() { return crearRptCliPro(false); }

// The parentheses are needed because `and` binds tighter than `or` in SQL; without them the Baja
// condition would apply to the last amount only. With "M", a customer with 100 of sales and 10 of
// rent is left out, while a supplier with 100 of purchases and 10 of rent is kept. The comparison
// is strict, so exactly 3005.06 does not count as over the threshold.
QString FiltroCliPro(const QString& lado, const QString& filtroImporte) {
    const bool mayores = filtroImporte == QLatin1String("M");
    if (lado == QLatin1String("C"))
        return mayores ? QStringLiteral("(VolumenVentas>3005.06 or ArrendadoIngresos>3005.06) and Baja<>'No'")
                       : QStringLiteral("(VolumenVentas>0 or ArrendadoIngresos>0)");
    // Suppliers: the threshold is on the purchases only; any rent lets one in.
    return mayores ? QStringLiteral("(ArrendadoGastos>0 or ArrendadoAlquiler>0 or VolumenCompras>3005.06) and Baja<>'No'")
                   : QStringLiteral("(ArrendadoGastos>0 or ArrendadoAlquiler>0 or VolumenCompras>0)");
}

void ListadoContribuyentes() {
    static const QString rutina = QStringLiteral("ListadoContribuyentes()");
    // Cleared first so that an answer left by an earlier dialog is not taken for this one's if the
    // user leaves without choosing.
    shell::limpiarValorRetorno();
    {
        LimitesCod d;
        d.exec();
    }
    const QString respuesta = shell::ValorRetorno().toString();
    if (respuesta.isEmpty()) return;
    shell::limpiarValorRetorno();
    ui::CursorEspera espera;
    // The answer has no separator: the first nine characters are the lower code and the last nine
    // the upper one, each padded with blanks that are trimmed here. "000012   000340   " gives
    // "000012" and "000340". The dialog must keep this width, since a shorter text would make the
    // two cuts overlap.
    const QString desde = respuesta.left(9).trimmed();
    const QString hasta = respuesta.right(9).trimmed();
    std::unique_ptr<Report> informe;
    try {
        informe = CrearRptContribuyentes();
        // The query is given the columns the detail fields are bound to, so a column added to the
        // layout is also requested here.
        informe->setDataSource(deQor().Contribuyentes(desde, hasta, informe->boundColumns()));
        ui::cursorNormal();
        MostrarInformeListado(*informe, QStringLiteral("Contribuyentes"), false,
                              [] { deQor().cerrar(Comando::Contribuyentes); });
    } catch (...) {
        // May follow the close already made by the callback, when the failure happens inside
        // MostrarInformeListado, or come before the query was opened; closing has to tolerate
        // both.
        deQor().cerrar(Comando::Contribuyentes);
        ui::cursorNormal();
        shell::TratarError(kRutinasImpreso, rutina, shell::errorDe(std::current_exception()));
    }
}

void ListadoCliPro() {
    static const QString rutina = QStringLiteral("ListadoCliPro()");
    // A pass that finds no rows repeats the dialog so the user can choose other limits. Leaving
    // the dialog, an unknown taxpayer, a shown report and a reported error all end the loop.
    for (;;) {
        shell::limpiarValorRetorno();
        LadoListado.clear();
        {
            LimitesCliPro d;
            d.exec();
        }
        const QString respuesta = shell::ValorRetorno().toString();
        if (respuesta.isEmpty()) return;
        const ResultadoLimites limites = ResultadoLimites::desdeTexto(respuesta);
        const QString codigo = limites.campo(0);
        const QString filtro = limites.campo(1);
        // The side does not travel in the answer text but in the global LadoListado, which is why
        // that is cleared before the dialog and copied straight after it.
        const QString lado = LadoListado;
        try {
            // Places the shared taxpayer recordset on this code; the name for the heading is read
            // from that row just below, so nothing may move the recordset in between.
            if (!mnt::SituarContribuyente(codigo)) return;
            ui::CursorEspera espera;
            const db::Recordset& rs = *mnt::basesDatosMnt().rsContribuyentes;
            const QString cabeceraTexto = codigo + QStringLiteral(" - ") + rs[QStringLiteral("Apellido1")].toString() +
                                          QLatin1Char(' ') + rs[QStringLiteral("Apellido2")].toString() +
                                          QLatin1Char(' ') + rs[QStringLiteral("Nombre")].toString();
            std::unique_ptr<Report> informe = lado == QLatin1String("P") ? CrearRptProveedor() : CrearRptClientes();
            if (filtro == QLatin1String("M"))
                informe->reportFooter().control(QStringLiteral("LbMayores")).setVisible(true);
            auto filas = deQor().ClientesPro(codigo, FiltroCliPro(lado, filtro));
            ui::cursorNormal();
            // The query is closed before the message because this path never reaches
            // MostrarInformeListado, whose callback would otherwise close it.
            if (filas->eof()) {
                deQor().cerrar(Comando::ClientesPro);
                ui::informar(QStringLiteral("No existe información para listar."));
                continue;
            }
            informe->setDataSource(filas);
            informe->pageHeader().control(QStringLiteral("LbCodigo")).setCaption(QString::fromUtf8("Código  ") +
                                                                                  cabeceraTexto);
            // The window title is taken from the layout's own heading, so the customer and
            // supplier texts are kept in one place, crearRptCliPro.
            const QString titulo = informe->pageHeader().control(QStringLiteral("LbTitulo")).caption();
            MostrarInformeListado(*informe, titulo, true, [] { deQor().cerrar(Comando::ClientesPro); });
        } catch (...) {
            deQor().cerrar(Comando::ClientesPro);
            ui::cursorNormal();
            shell::TratarError(kRutinasImpreso, rutina, shell::errorDe(std::current_exception()));
        }
        return;
    }
}

// Shows one card after another for the codes chosen in the browse window, which come joined by
// ";". A code that cannot be located is skipped, but an exception ends the whole series because
// the try surrounds the loop.
void ImprimirFichasSeleccionadas() {
    try {
        const QString respuesta = mnt::BrwLlamada(QStringLiteral("EntradaDatos"));
        if (respuesta.isEmpty()) return;
        QStringList codigos;
        shell::TrocearTexto(respuesta, QLatin1Char(';'), codigos);
        for (const QString& codigo : codigos) {
            if (!mnt::SituarContribuyente(codigo)) continue;
            const db::Recordset& rs = *mnt::basesDatosMnt().rsContribuyentes;
            mnt::Ficha ficha;
            // Code and name are handed over before exec(), which holds this loop until the card is
            // closed.
            ficha.ponerTag(codigo);
            ficha.ponerTextoPublico(rs[QStringLiteral("Apellido1")].toString() + QLatin1Char(' ') +
                                    rs[QStringLiteral("Apellido2")].toString() + QLatin1Char(' ') +
                                    rs[QStringLiteral("Nombre")].toString());
            ficha.exec();
        }
    } catch (...) {
        shell::TratarError(kRutinasImpreso, QStringLiteral("ImprimirFichasSeleccionadas()"),
                           shell::errorDe(std::current_exception()));
    }
}

// Must run before the main window asks for these listings. The request's own data is ignored,
// since each listing obtains its limits from its dialog.
void ConectarListadosGenerales() {
    shell::ConectarVentana(QString::fromLatin1(shell::ventana::ListadoContribuyentes),
                           [](const shell::PeticionVentana&) { ListadoContribuyentes(); });
    shell::ConectarVentana(QString::fromLatin1(shell::ventana::ListadoCliPro),
                           [](const shell::PeticionVentana&) { ListadoCliPro(); });
    shell::ConectarVentana(QString::fromLatin1(shell::ventana::ImprimirFichasSeleccionadas),
                           [](const shell::PeticionVentana&) { ImprimirFichasSeleccionadas(); });
    shell::ConectarVentana(QString::fromLatin1(shell::ventana::ListadoLiquidaciones),
                           [](const shell::PeticionVentana&) { ListadoLiquidaciones(); });
    shell::ConectarVentana(QString::fromLatin1(shell::ventana::ListadoActDirectas),
                           [](const shell::PeticionVentana&) { ListadoActDirectas(); });
    shell::ConectarVentana(QString::fromLatin1(shell::ventana::ListadoResumenIVA),
                           [](const shell::PeticionVentana&) { ListadoResumenIVA(); });
}

}  // namespace tesmira::listados
