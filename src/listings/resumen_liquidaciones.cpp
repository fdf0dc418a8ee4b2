/*
 * Shows which tax returns of a taxpayer are stored: results by quarter for the periodic models,
 * and a done or pending mark for the informative ones. ListadoLiquidaciones lets the user choose
 * the taxpayer, LeerResumenLiquidaciones collects everything as texts, and TextosRptLiquidaciones
 * sets them on the page built by CrearRptLiquidaciones. Models 130 and 131 are read from the
 * partners' returns unless SociedadCivil is "No". Label names formed from the model number, such
 * as M303T2, tie reading and page together.
 */
#include "listings/resumen_liquidaciones.h"

#include "listings/entorno_qor.h"
#include "listings/marco_listado.h"
#include "listings/marco_resumen.h"
#include "maintenance/brw_llamada.h"
#include "maintenance/consultas.h"
#include "platform/db/error_bd.h"
#include "platform/report/report.h"
#include "platform/text/formato.h"
#include "platform/ui/cursor_espera.h"
#include "shell/errores.h"
#include "shell/temas.h"

namespace tesmira::listados {

// Models 310 and 311 share the year: the first covers quarters 1 to 3 and the second only the
// fourth, so their other cells stay empty. The number 110 is what the stored returns and the label
// names use, while its caption reads "Modelo 111".
const std::array<FilaPeriodica, 7> kFilasPeriodicas = {{
    {110, 1, 4, 1, 24, "Modelo 111", "I R P F"},
    {115, 1, 4, 1, 6, "Modelo 115", "I R P F"},
    {303, 1, 4, 4, 34, "Modelo 303", "I V A"},
    {310, 1, 3, 1, 26, "Modelo 310", "I V A"},
    {311, 4, 4, 1, 16, "Modelo 311", "I V A"},
    {420, 1, 4, 1, 20, "Modelo 420", "I G I C"},
    {421, 1, 4, 1, 17, "Modelo 421", "I G I C"},
}};

namespace {

using report::Alignment;
using report::Report;
using report::Section;

constexpr int kAncho = kAnchoResumen;
// The results: [19] of the 130, [15] of the 131.
constexpr int kCasilla130 = 15, kCasilla131 = 12;
// Also serves as a marker: LeerResumenLiquidaciones compares the partners' sums with it to learn
// whether there is anything to detail.
const QString kNoRealizado = QStringLiteral("No realizado");

QString n(int v) { return QString::number(v); }

// Rows of the quarter grid: the periodic table with 130 and 131 after the
// withholdings rows, as they stand on the page under their groups.
struct FilaRejilla {
    // The number builds the label names and must match a key of ResumenLiquidaciones::periodicas;
    // the text is only the caption.
    int modelo;
    const char* etiqueta;
};
// The order is tied to the group titles in CrearRptLiquidaciones, which span rows 0 to 3, 4 to 6
// and 7 to 8. A row added here means adjusting those spans and the row counts of 9.
constexpr FilaRejilla kRejilla[] = {{110, "Modelo 111"}, {115, "Modelo 115"}, {130, "Modelo 130"},
                                    {131, "Modelo 131"}, {303, "Modelo 303"}, {310, "Modelo 310"},
                                    {311, "Modelo 311"}, {420, "Modelo 420"}, {421, "Modelo 421"}};

// Quarter-grid geometry (detail section).
constexpr int kFila = 300, kArribaRejilla = 620, kXGrupo = 150, kXFila = 1400, kXTrimestre = 3000,
              kAnchoTrimestre = 1850;

}  // namespace

// Needs a recordset opened on the index whose key parts are given to seek, and quarters within 1
// to 4. Each quarter ends in one of three texts: no row, a row with a null or zero result, or the
// formatted amount. Quarters outside the range keep an empty text.
TextosTrimestre LeerResultadosLiquidacion(db::Recordset& tabla, const QString& clave, int modelo, int primero,
                                          int ultimo, int casilla) {
    TextosTrimestre textos;
    // The result of model 303 is looked up on sheet 4, that of the other models on sheet 1.
    const int hoja = modelo == 303 ? 4 : 1;
    for (int q = primero; q <= ultimo; ++q) {
        // The parts follow the index order. For the second quarter of model 303 they are the key,
        // "303E", "2", 4 and the box.
        tabla.seek(QStringLiteral("="), {clave, n(modelo) + QLatin1Char('E'), n(q), hoja, casilla});
        if (tabla.noMatch()) {
            textos[q - 1] = kNoRealizado;
            continue;
        }
        const db::Value v = tabla[QStringLiteral("ValorNume")];
        // Null is tested first, so the value is converted only when there is one.
        textos[q - 1] = v.isNull() || v.toDouble() == 0 ? QStringLiteral("Sin actividad")
                                                        : texto::formatear(v.toDouble(), QStringLiteral("#,##0.00"));
    }
    return textos;
}

// One row of any period is enough, hence LIMIT 1. The pair is the done mark followed by the
// pending mark, and exactly one of them is "X".
std::array<QString, 2> ExisteLiquidacion(db::Database& apl, const QString& clave, int modelo) {
    db::Recordset rs = apl.openRecordset(QStringLiteral("SELECT Codigo FROM ") + apl.table(QStringLiteral("Liquidaciones")) +
                                             QStringLiteral(" WHERE Codigo = ? AND Modelo = ? LIMIT 1"),
                                         {clave, n(modelo) + QLatin1Char('E')}, db::RecordsetType::Snapshot);
    const bool hay = !rs.eof();
    rs.close();
    return hay ? std::array<QString, 2>{QStringLiteral("X"), QStringLiteral(" ")}
               : std::array<QString, 2>{QStringLiteral(" "), QStringLiteral("X")};
}

// Reads each partner's own results and returns their sum by quarter. `tabla` is the caller's open
// table; its current row moves with every search.
TextosTrimestre ListarSociosLiquidacion(db::Database& apl, db::Recordset& tabla, const QString& clave, int modelo,
                                        int primero, int ultimo, int casilla, std::vector<SocioLiquidacion>& socios) {
    socios.clear();
    // The caller's key is "E" plus the taxpayer's code, and mid(1) takes the letter off, because
    // Socios is searched by the bare code.
    db::Recordset rs = apl.openRecordset(QStringLiteral("SELECT Nif, Apellido1, Apellido2, Nombre FROM ") +
                                             apl.table(QStringLiteral("Socios")) +
                                             QStringLiteral(" WHERE Codigo = ? ORDER BY Contador"),
                                         {clave.mid(1)}, db::RecordsetType::Snapshot);
    for (; !rs.eof(); rs.moveNext()) {
        SocioLiquidacion s;
        s.nif = rs[QStringLiteral("Nif")].toString();
        s.nombre = (rs[QStringLiteral("Apellido1")].toString() + QLatin1Char(' ') + rs[QStringLiteral("Apellido2")].toString() +
                    QLatin1Char(' ') + rs[QStringLiteral("Nombre")].toString())
                       .trimmed();
        // A partner's returns are stored under "S" and the NIF, not under the partnership's code.
        s.textos = LeerResultadosLiquidacion(tabla, QStringLiteral("S") + s.nif, modelo, primero, ultimo, casilla);
        socios.push_back(std::move(s));
    }
    rs.close();
    TextosTrimestre suma;
    // A quarter keeps this text unless at least one partner has an amount in it.
    suma.fill(kNoRealizado);
    for (int q = 0; q < 4; ++q) {
        Moneda total;
        bool alguno = false;
        for (const SocioLiquidacion& s : socios) {
            const QString& t = s.textos[q];
            // The sum is taken from the formatted texts, so texts that are not numbers are passed
            // over. One partner with 100,00 and another without a return give 100, not "No
            // realizado".
            if (t.trimmed().isEmpty() || !texto::esNumero(t)) continue;
            total += texto::valorMoneda(t);
            alguno = true;
        }
        // The decimal point becomes a comma, as on the rest of the page.
        if (alguno) suma[q] = total.aTextoDecimal().replace(QLatin1Char('.'), QLatin1Char(','));
    }
    return suma;
}

// Fills the nine rows of the quarter grid and the state of each informative model. The table stays
// open through the periodic part, since the partners' results are searched in it too.
ResumenLiquidaciones LeerResumenLiquidaciones(db::Database& apl, const QString& codigo, const QString& sociedadCivil) {
    ResumenLiquidaciones r;
    const QString clave = QStringLiteral("E") + codigo;
    // Opened as a table on the index Principal, which the searches by key rely on.
    db::Recordset tabla = apl.openTable(QStringLiteral("Liquidaciones"), QStringLiteral("Principal"));
    for (const FilaPeriodica& f : kFilasPeriodicas)
        r.periodicas[f.modelo] = LeerResultadosLiquidacion(tabla, clave, f.modelo, f.primero, f.ultimo, f.casilla);
    for (const auto& [modelo, casilla] : {std::pair{130, kCasilla130}, std::pair{131, kCasilla131}}) {
        // Only the exact text "No" reads the taxpayer's own returns; any other value, an empty one
        // included, goes to the partners.
        if (sociedadCivil == QLatin1String("No")) {
            r.periodicas[modelo] = LeerResultadosLiquidacion(tabla, clave, modelo, 1, 4, casilla);
            continue;
        }
        std::vector<SocioLiquidacion> socios;
        const TextosTrimestre suma = ListarSociosLiquidacion(apl, tabla, clave, modelo, 1, 4, casilla, socios);
        // Stored before the test below, so the model's row shows "No realizado" even when there is
        // no partner detail.
        r.periodicas[modelo] = suma;
        if (std::all_of(suma.begin(), suma.end(), [](const QString& t) { return t == kNoRealizado; })) continue;
        // A second model in the block replaces the first one's texts.
        r.modeloSocios = modelo;
        // Moving the list is harmless to the next model, because `socios` is declared anew in each
        // pass.
        r.socios = std::move(socios);
        // Both models can be in this list and get their mark on the page, while the detail block
        // belongs to one of them.
        r.conSocios.push_back(modelo);
    }
    tabla.close();
    for (int modelo : kModelosInformativos) r.informativas[modelo] = ExisteLiquidacion(apl, clave, modelo);
    return r;
}

// Lays out the page without data, running down with `y` once the quarter grid is placed. Amount
// and mark labels start empty, and the partner block starts hidden, for TextosRptLiquidaciones to
// complete.
std::unique_ptr<Report> CrearRptLiquidaciones() {
    auto r = std::make_unique<Report>();
    r->setCaption(QStringLiteral("RptLiquidaciones"));
    Section& cab = r->pageHeader();
    cab.setHeight(1200);
    TituloResumen(cab, 1100, QStringLiteral("Resumen de Liquidaciones"));
    cab.addLabel(QStringLiteral("Etiqueta4"), QString::fromUtf8("Código"), {200, 620, 700, 260}).setBold(true);
    cab.addLabel(QStringLiteral("LbCodigo"), QString(), {900, 620, 1200, 260});
    cab.addLabel(QStringLiteral("LbNif"), QString(), {2200, 620, 1400, 260});
    cab.addLabel(QStringLiteral("LbNombre"), QString(), {3700, 620, kAncho - 3900, 260});

    Section& det = r->detail();
    const int altoRejilla = kArribaRejilla + 9 * kFila;
    // The frame holds the quarters and the informative returns below them.
    report::Control& marco = det.addBox(QStringLiteral("Shape2"), {0, 60, kAncho, altoRejilla + 40});
    const char* const trimestres[] = {"Primer      Trimestre", "Segundo   Trimestre", "Tercer      Trimestre",
                                      "Cuarto      Trimestre"};
    for (int q = 0; q < 4; ++q)
        det.addLabel(QStringLiteral("Tit") + n(q + 1), QString::fromLatin1(trimestres[q]),
                     {kXTrimestre + q * (kAnchoTrimestre + 50), 120, kAnchoTrimestre, 440})
            .setWordWrap(true)
            .setAlignment(Alignment::Center)
            .setBold(true);
    struct Grupo {
        const char *nombre, *texto;
        int desde, filas;
    };
    // Each group gives its first row and its number of rows in kRejilla: 4 + 3 + 2 make the nine
    // rows. Tit5 to Tit7 continue the quarter titles Tit1 to Tit4, so one loop colours all seven.
    const Grupo grupos[] = {{"Tit5", "I R P F", 0, 4}, {"Tit6", "I V A", 4, 3}, {"Tit7", "I G I C", 7, 2}};
    for (const Grupo& g : grupos)
        det.addLabel(QString::fromLatin1(g.nombre), QString::fromLatin1(g.texto),
                     {kXGrupo, kArribaRejilla + g.desde * kFila + 20, kXFila - kXGrupo - 100, g.filas * kFila - 40})
            .setAlignment(Alignment::Center)
            .setBold(true);
    for (int f = 0; f < 9; ++f) {
        const int y = kArribaRejilla + f * kFila + 30;
        // The row title is M130, for example, and its quarters M130T1 to M130T4.
        const QString m = QStringLiteral("M") + n(kRejilla[f].modelo);
        det.addLabel(m, QString::fromLatin1(kRejilla[f].etiqueta), {kXFila, y, kXTrimestre - kXFila - 100, 240}).setBold(true);
        for (int q = 0; q < 4; ++q)
            det.addLabel(m + QLatin1Char('T') + n(q + 1), QString(),
                         {kXTrimestre + q * (kAnchoTrimestre + 50), y, kAnchoTrimestre - 100, 240})
                .setAlignment(Alignment::Right);
    }

    int y = altoRejilla + 300;
    det.addLabel(QStringLiteral("Label15"), QStringLiteral("Otras    Declaraciones    Informativas"),
                 {kXGrupo, y, 6000, 280})
        .setFont({QStringLiteral("Arial"), 10, true});
    y += 380;
    det.addLabel(QStringLiteral("Label19"), QString::fromUtf8("Estado de la Declaración :"), {kXFila, y + 30, 3000, 240})
        .setBold(true);
    constexpr int kXRealizada = 4700, kXPendiente = 6500, kAnchoEstado = 1600;
    det.addLabel(QStringLiteral("Label16"), QStringLiteral("REALIZADA"), {kXRealizada, y, kAnchoEstado, 280})
        .setAlignment(Alignment::Center)
        .setBold(true);
    det.addLabel(QStringLiteral("Label18"), QStringLiteral("PENDIENTE"), {kXPendiente, y, kAnchoEstado, 280})
        .setAlignment(Alignment::Center)
        .setBold(true);
    y += 340;
    // R holds the done mark and P the pending one, in the order of the pair from
    // ExisteLiquidacion. Each model adds 270 to the page, so a longer list pushes down what
    // follows.
    for (int modelo : kModelosInformativos) {
        const QString m = QStringLiteral("M") + n(modelo);
        det.addLabel(m, QStringLiteral("Modelo ") + n(modelo), {kXFila, y, 2000, 240}).setBold(true);
        det.addLabel(m + QLatin1Char('R'), QString(), {kXRealizada, y, kAnchoEstado, 240}).setAlignment(Alignment::Center);
        det.addLabel(m + QLatin1Char('P'), QString(), {kXPendiente, y, kAnchoEstado, 240}).setAlignment(Alignment::Center);
        y += 270;
    }

    // Set only now because it depends on how many informative models were listed: the frame ends
    // 60 below the last of them.
    marco.setHeight(y + 60 - marco.top());

    // The partner block, shown only for a partnership whose partners stored instalments.
    y += 250;
    // Every label of the partner block is created through this, so that it stays out of sight
    // unless TextosRptLiquidaciones turns it on.
    auto oculta = [&](const QString& nombre, const QString& texto, QRect g) -> report::Control& {
        return det.addLabel(nombre, texto, g).setVisible(false);
    };
    oculta(QStringLiteral("LbSeparador"), QString(118, QLatin1Char('=')), {0, y, kAncho, 240});
    y += 320;
    oculta(QStringLiteral("SDetalle"), QString(), {kXGrupo, y, 6000, 260}).setBold(true);
    y += 340;
    // Four amounts of 1330 with gaps of 20 end at 5300 + 3 * 1350 + 1330 = 10680, inside the page
    // width of 10700.
    constexpr int kXNif = 150, kXNom = 1450, kXImp = 5300, kAnchoImp = 1330;
    oculta(QStringLiteral("SDni"), QStringLiteral("CIF / DNI"), {kXNif, y, 1250, 240}).setBold(true);
    oculta(QStringLiteral("SNom"), QString::fromUtf8("Apellidos y Nombre / Razón Social"), {kXNom, y, 3800, 240})
        .setBold(true);
    for (int q = 1; q <= 4; ++q)
        oculta(QStringLiteral("ST") + n(q), QStringLiteral("Trimestre ") + n(q),
               {kXImp + (q - 1) * (kAnchoImp + 20), y, kAnchoImp, 240})
            .setAlignment(Alignment::Right)
            .setBold(true);
    y += 300;
    // Five slots for partners, numbered 0 to 4; TextosRptLiquidaciones limits its list to the same
    // number.
    for (int k = 0; k < 5; ++k, y += 260) {
        oculta(QStringLiteral("SDni") + n(k), QString(), {kXNif, y, 1250, 240});
        oculta(QStringLiteral("SNom") + n(k), QString(), {kXNom, y, 3800, 240});
        for (int q = 1; q <= 4; ++q)
            oculta(QStringLiteral("SImp") + n(k) + QLatin1Char('T') + n(q), QString(),
                   {kXImp + (q - 1) * (kAnchoImp + 20), y, kAnchoImp, 240})
                .setAlignment(Alignment::Right);
    }
    // Includes the partner block even when it is hidden, so the section has the same height in
    // both cases.
    det.setHeight(y + 100);

    PieResumen(*r, true);
    return r;
}

// Expects a newly built report: the partner mark is put in front of the caption already there, and
// a second call would repeat it.
void TextosRptLiquidaciones(Report& r, const ResumenLiquidaciones& resumen) {
    Section& det = r.detail();
    // Every model in the map needs its row in kRejilla, since the label is found by the name made
    // from its number.
    for (const auto& [modelo, textos] : resumen.periodicas)
        for (int q = 0; q < 4; ++q)
            det.control(QStringLiteral("M") + n(modelo) + QLatin1Char('T') + n(q + 1)).setCaption(textos[q]);
    for (const auto& [modelo, estados] : resumen.informativas) {
        det.control(QStringLiteral("M") + n(modelo) + QLatin1Char('R')).setCaption(estados[0]);
        det.control(QStringLiteral("M") + n(modelo) + QLatin1Char('P')).setCaption(estados[1]);
    }
    // The asterisks point to the detail block, whose title ends in the same mark.
    for (int modelo : resumen.conSocios) {
        report::Control& fila = det.control(QStringLiteral("M") + n(modelo));
        fila.setCaption(QStringLiteral("** ") + fila.caption());
    }
    // Zero means that no model had partner amounts; the block then stays hidden as it was created.
    if (resumen.modeloSocios != 0) {
        for (const char* c : {"LbSeparador", "SDetalle", "SDni", "SNom", "ST1", "ST2", "ST3", "ST4"})
            det.control(QString::fromLatin1(c)).setVisible(true);
        det.control(QStringLiteral("SDetalle"))
            .setCaption(QStringLiteral("Detalle Modelo ") + n(resumen.modeloSocios) + QStringLiteral(" **"));
        // The page has five slots. Further partners are not listed, although their amounts are in
        // the sums of the model's row.
        const int listados = std::min<int>(static_cast<int>(resumen.socios.size()), 5);
        for (int k = 0; k < listados; ++k) {
            const SocioLiquidacion& s = resumen.socios[k];
            det.control(QStringLiteral("SDni") + n(k)).setCaption(s.nif).setVisible(true);
            det.control(QStringLiteral("SNom") + n(k)).setCaption(s.nombre).setVisible(true);
            for (int q = 0; q < 4; ++q)
                det.control(QStringLiteral("SImp") + n(k) + QLatin1Char('T') + n(q + 1))
                    .setCaption(s.textos[q])
                    .setVisible(true);
        }
    }
    // Sets the background to opaque and the border to solid along with the colours, and returns
    // the control so that calls can be chained.
    auto resaltar = [](report::Control& c, const QColor& fondo, const QColor& texto) -> report::Control& {
        return c.setBorderColor(shell::ColorResalte)
            .setBackColor(fondo)
            .setBackStyle(report::BackStyle::Opaque)
            .setBorderStyle(report::BorderStyle::Solid)
            .setForeColor(texto);
    };
    for (int t = 1; t <= 7; ++t) resaltar(det.control(QStringLiteral("Tit") + n(t)), shell::ColorFondo4, shell::ColorTexto3);
    // The frame gets the same treatment as the titles but no text colour, as it carries no text.
    det.control(QStringLiteral("Shape2"))
        .setBorderColor(shell::ColorResalte)
        .setBackColor(shell::ColorFondo4)
        .setBackStyle(report::BackStyle::Opaque)
        .setBorderStyle(report::BorderStyle::Solid);
    det.control(QStringLiteral("Label15")).setForeColor(shell::ColorTexto3);
    for (const char* c : {"Label16", "Label18"})
        resaltar(det.control(QString::fromLatin1(c)), shell::ColorFondo, shell::ColorTexto2);
    det.control(QStringLiteral("LbSeparador"))
        .setBackColor(shell::ColorFondo4)
        .setBackStyle(report::BackStyle::Opaque)
        .setForeColor(shell::ColorTexto3);
}

// Runs the listing from the choice of taxpayer to the report on screen. Leaving the choice empty,
// or failing to find the taxpayer, ends it without a message from here.
void ListadoLiquidaciones() {
    static const QString rutina = QStringLiteral("ListadoLiquidaciones()");
    try {
        const QString codigo = mnt::BrwLlamada(QStringLiteral("EntradaDatos"));
        if (codigo.isEmpty()) return;
        if (!mnt::SituarContribuyente(codigo)) return;
        // Read only after SituarContribuyente has succeeded, because the name, NIF and
        // SociedadCivil below are taken from its current row.
        const db::Recordset& rs = *mnt::basesDatosMnt().rsContribuyentes;
        db::Database* apl = mnt::basesDatosMnt().apl;
        // Thrown inside the try, so a closed database is reported through the same handler as any
        // other error.
        if (!apl) throw db::DbError(db::err::kObjectClosed, QStringLiteral("El objeto está cerrado."), QStringLiteral("DbApl"));
        std::unique_ptr<Report> informe = CrearRptLiquidaciones();
        {
            // The block limits the wait cursor to the reading and filling; its object is destroyed
            // before the report is shown.
            ui::CursorEspera espera;
            const ResumenLiquidaciones resumen =
                LeerResumenLiquidaciones(*apl, codigo, rs[QStringLiteral("SociedadCivil")].toString());
            informe->setDataSource(deQor().ListadosAux(codigo));
            Section& cab = informe->pageHeader();
            cab.control(QStringLiteral("LbCodigo")).setCaption(codigo);
            cab.control(QStringLiteral("LbNif")).setCaption(rs[QStringLiteral("Nif")].toString());
            cab.control(QStringLiteral("LbNombre"))
                .setCaption(rs[QStringLiteral("Apellido1")].toString() + QLatin1Char(' ') +
                            rs[QStringLiteral("Apellido2")].toString() + QLatin1Char(' ') +
                            rs[QStringLiteral("Nombre")].toString());
            TextosRptLiquidaciones(*informe, resumen);
        }
        // The title is taken from the page's own label, so it is written in one place only.
        const QString titulo = informe->pageHeader().control(QStringLiteral("LbTitulo")).caption();
        // Passes on the closing of the auxiliary data, since the report still has it as its data
        // source.
        MostrarInformeListado(*informe, titulo, false, [] { deQor().cerrar(Comando::ListadosAux); });
    } catch (...) {
        // An error may arrive before or after the data was opened, so the command is closed and
        // the cursor restored in either case, before the error is handed on.
        deQor().cerrar(Comando::ListadosAux);
        ui::cursorNormal();
        shell::TratarError(kRutinasImpreso, rutina, shell::errorDe(std::current_exception()));
    }
}

}  // namespace tesmira::listados
