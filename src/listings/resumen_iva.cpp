/*
 * Adds up the VAT bases, quotas and surcharges of one activity by side, quarter and rate, and
 * prints them as four quarter blocks and a year block. ListadoResumenIVA hands the query, the sums
 * and the report to ListadoActividadDirecta; the sums travel to the report in a captured
 * ResumenIva. The quarters alone are stored, and the year is added up while the labels are filled.
 * CrearRptResumenIVA and ImportesRptResumenIVA build the label names separately, so a change to a
 * name in one must be made in the other.
 */
#include "listings/resumen_iva.h"

#include "listings/entorno_qor.h"
#include "listings/marco_listado.h"
#include "listings/marco_resumen.h"
#include "platform/db/error_bd.h"
#include "platform/report/report.h"
#include "platform/text/formato.h"
#include "shell/temas.h"

namespace tesmira::listados {

namespace {

using report::Alignment;
using report::Report;
using report::Section;

// Rate indexes (1..5) in the order the rows stand on the page: 0, 4, 5, 10, 21.
constexpr std::array<int, 5> kOrdenFilas = {5, 1, 4, 2, 3};
// In the order of kTiposResumen: 4, 10, 21, 5 and 0 per cent. These are fixed texts on the page;
// the amounts beside them come from the movements.
const char* const kRecargoFijo[] = {"0,5", "1,4", "5,2", "0", "0"};
const QString kImporte = QStringLiteral("#,##0.00");

QString n(int v) { return QString::number(v); }

// Year-total label of a column, by the rate ("TDevBase21") or, for the
// surcharge, by the rate index with the 0 per cent row as 0 ("TRecargo3").
QString etiquetaAnual(const char* prefijo, int indice) {
    // Used both to create the labels and to fill them, which keeps the two in step. Index 3 gives
    // "TDedCuota21" for a rate column, and index 5 gives "TRecargo0" for the surcharge.
    const QString p = QString::fromLatin1(prefijo);
    if (p == QLatin1String("TRecargo")) return p + n(indice == 5 ? 0 : indice);
    return p + n(kTiposResumen[indice - 1]);
}

}  // namespace

db::Recordset ConsultaResumenIva(db::Database& apl, const QString& codigo, long contador) {
    // Two single columns and six groups numbered 1 to 5, 32 in all. SumarResumenIva builds the
    // same names to find them.
    QStringList columnas = {QStringLiteral("Fecha"), QStringLiteral("TipoIG")};
    for (const char* c : {"BaseImponible", "IvaDeducible", "PorcentajeIva", "CuotaIva", "PorcentajeEquiva",
                          "CuotaEquivalencia"})
        for (int i = 1; i <= 5; ++i) columnas << QString::fromLatin1(c) + n(i);
    // The activity counter numbers rows of three tables: the type keeps out a
    // module activity that shares it.
    return apl.openRecordset(QStringLiteral("SELECT ") + columnas.join(QStringLiteral(", ")) + QStringLiteral(" FROM ") +
                                 apl.table(QStringLiteral("Movimientos")) +
                                 QStringLiteral(" WHERE Codigo = ? AND NumeroActividad = ? AND TipoActividad = 'D'"),
                             {codigo, static_cast<long long>(contador)}, db::RecordsetType::Snapshot);
}

// An empty recordset gives zeros before any column is looked up; otherwise the rows are read
// through to the end.
ResumenIva SumarResumenIva(db::Recordset& rs) {
    ResumenIva r;
    if (rs.eof()) return r;
    // A missing column throws with its name, before anything has been added.
    auto at = [&](const QString& c) {
        const int i = rs.fieldIndex(c);
        if (i < 0) throw db::DbError(db::err::kItemNotFound, QStringLiteral("No existe el campo ") + c, c);
        return i;
    };
    const int fecha = at(QStringLiteral("Fecha")), tipoIG = at(QStringLiteral("TipoIG"));
    struct Linea {
        int base, deducible, porcentaje, cuota, porcentajeEq, cuotaEq;
    };
    // One entry for each of the five VAT lines that a movement carries, resolved once so that the
    // loop reads by position.
    std::array<Linea, 5> lineas{};
    for (int i = 0; i < 5; ++i)
        lineas[i] = {at(QStringLiteral("BaseImponible") + n(i + 1)), at(QStringLiteral("IvaDeducible") + n(i + 1)),
                     at(QStringLiteral("PorcentajeIva") + n(i + 1)), at(QStringLiteral("CuotaIva") + n(i + 1)),
                     at(QStringLiteral("PorcentajeEquiva") + n(i + 1)), at(QStringLiteral("CuotaEquivalencia") + n(i + 1))};
    const QString si = QString::fromUtf8("Sí");
    for (; !rs.eof(); rs.moveNext()) {
        // Any type other than "I" goes to the deductible side.
        const int lado = rs.value(tipoIG).toString() == QLatin1String("I") ? 0 : 1;
        const int mes = rs.value(fecha).toDate().month();
        // January to September give 0 to 2, for example August (8 - 1) / 3 = 2; every other month
        // number gives 3.
        const int trimestre = mes >= 1 && mes <= 9 ? (mes - 1) / 3 : 3;
        for (const Linea& l : lineas) {
            // The flag must read exactly "Sí", and it is tested on income lines as well as on
            // expenses.
            if (rs.value(l.deducible).toString() != si) continue;
            const db::Value tipo = rs.value(l.porcentaje);
            // A line without a rate is left out before the conversion, so it reaches no row, not
            // even the 0 per cent one.
            if (tipo.isNull()) continue;
            const Moneda t = tipo.toMoneda();
            int indice = -1;
            // The rate must equal one of the table's exactly. The table's rates are all different,
            // so at most one index matches: 21 gives 2, while 7 gives none.
            for (int k = 0; k < 5; ++k)
                if (t == Moneda::desdeEntero(kTiposResumen[k])) indice = k;
            if (indice < 0) continue;  // a rate the summary has no row for adds nothing
            ResumenIva::Celda& c = r.celdas[lado][trimestre][indice];
            c.base += rs.value(l.base).toMoneda();
            c.cuota += rs.value(l.cuota).toMoneda();
            // The 5 per cent row is printed with a surcharge rate of 0, and no surcharge is added
            // to it. For the others the line's own surcharge percentage must be above zero. The
            // deductible side keeps this sum too, but ImportesRptResumenIVA prints it only for the
            // accrued one.
            if (kTiposResumen[indice] != 5 && rs.value(l.porcentajeEq).toMoneda() > Moneda())
                c.recargo += rs.value(l.cuotaEq).toMoneda();
        }
    }
    return r;
}

// Builds the page with its rates already written and its amounts empty. It must run before
// ImportesRptResumenIVA, which looks the labels up by name.
std::unique_ptr<Report> CrearRptResumenIVA() {
    auto r = std::make_unique<Report>();
    r->setCaption(QStringLiteral("RptResumenIVA"));
    Section& cab = r->pageHeader();
    cab.setHeight(2500);
    TituloResumen(cab, 900, QStringLiteral("Resumen de I.V.A."));
    CabeceraActividad(cab, QStringLiteral("Código postal"));

    Section& det = r->detail();
    // A block holds its titles and, from 300 down, five rows of 240, which end at 1500; the
    // remaining 140 separate it from the next.
    constexpr int kFila = 240, kBloque = 1640, kArriba = 360;
    det.setHeight(kArriba + 5 * kBloque);
    // Columns: accrued base, %, quota, %Rg, surcharge quota; deductible base, %, quota.
    struct Col {
        int x, ancho;
        const char* titulo;
    };
    // The code below picks columns by position: 0 to 4 are the accrued side, 5 to 7 the deductible
    // one. Inserting a column shifts those numbers.
    const Col cols[] = {{1250, 1300, "B. Imponible"}, {2600, 400, "%"},  {3050, 1200, "Cuota IVA"},
                        {4300, 450, "%Rg"},           {4800, 1200, "Cuo. Recargo"}, {6300, 1500, "B. Imponible"},
                        {7850, 400, "%"},             {8300, 1500, "Cuota IVA"}};
    det.addLabel(QStringLiteral("Label1"), QStringLiteral("I V A     DEVENGADO"), {1250, 40, 4750, 260})
        .setAlignment(Alignment::Center)
        .setBold(true);
    det.addLabel(QStringLiteral("Label2"), QStringLiteral("I V A    DEDUCIBLE"), {6300, 40, 3500, 260})
        .setAlignment(Alignment::Center)
        .setBold(true);
    const char* const bloques[] = {"Primer      Trimestre", "Segundo      Trimestre", "Tercer     Trimestre",
                                   "Cuarto     Trimestre", "Total    Ejercicio"};
    // ImportesRptResumenIVA repeats these names, the lower-case one included, to colour the
    // labels.
    const char* const nombresBloque[] = {"Label3", "Label4", "Label5", "Label6", "label7"};
    // Runs on across the blocks: 5 blocks of 8 columns give Tit1 to Tit40, the range that is
    // coloured later.
    int tit = 1;
    for (int b = 0; b < 5; ++b) {
        const int y = kArriba + b * kBloque;
        det.addLabel(QString::fromLatin1(nombresBloque[b]), QString::fromLatin1(bloques[b]), {0, y, 1150, kBloque - 160})
            .setWordWrap(true)
            .setAlignment(Alignment::Center)
            .setBold(true);
        for (const Col& c : cols)
            det.addLabel(QStringLiteral("Tit") + n(tit++), QString::fromLatin1(c.titulo), {c.x, y + 20, c.ancho, 240})
                .setAlignment(Alignment::Right)
                .setBold(true);
        for (int f = 0; f < 5; ++f) {
            // The page order affects only the position. Names keep the rate index, so the first
            // row, 0 per cent, is still index 5 in them.
            const int indice = kOrdenFilas[f];
            const int yf = y + 300 + f * kFila;
            const QString tipo = n(kTiposResumen[indice - 1]);
            const QString q = b < 4 ? QStringLiteral("T") + n(b + 1) : QString();
            auto importe = [&](const QString& nombre, const Col& c) {
                det.addLabel(nombre, QString(), {c.x, yf, c.ancho, kFila}).setAlignment(Alignment::Right);
            };
            auto fijo = [&](const QString& nombre, const QString& texto, const Col& c) {
                det.addLabel(nombre, texto, {c.x, yf, c.ancho, kFila}).setAlignment(Alignment::Right);
            };
            // Quarter names end in the rate index and a column digit: 1 base, 2 quota, 3 the fixed
            // surcharge rate, 4 the surcharge. T2Dev31 is therefore the second quarter's accrued
            // base at 21 per cent.
            const QString dev = q + QStringLiteral("Dev") + n(indice), ded = q + QStringLiteral("Ded") + n(indice);
            if (b < 4) {
                importe(dev + QLatin1Char('1'), cols[0]);
                importe(dev + QLatin1Char('2'), cols[2]);
                importe(dev + QLatin1Char('4'), cols[4]);
                importe(ded + QLatin1Char('1'), cols[5]);
                importe(ded + QLatin1Char('2'), cols[7]);
                fijo(dev + QLatin1Char('3'), QString::fromLatin1(kRecargoFijo[indice - 1]), cols[3]);
            } else {
                importe(etiquetaAnual("TDevBase", indice), cols[0]);
                importe(etiquetaAnual("TDevCuota", indice), cols[2]);
                importe(etiquetaAnual("TRecargo", indice), cols[4]);
                importe(etiquetaAnual("TDedBase", indice), cols[5]);
                importe(etiquetaAnual("TDedCuota", indice), cols[7]);
                fijo(QStringLiteral("TRg") + n(indice), QString::fromLatin1(kRecargoFijo[indice - 1]), cols[3]);
            }
            // Block and rate index make the name unique: Tipo43 is the 21 per cent text of the
            // year block.
            fijo(QStringLiteral("Tipo") + n(b) + n(indice), tipo, cols[1]);
            fijo(QStringLiteral("TipoDed") + n(b) + n(indice), tipo, cols[6]);
        }
    }

    PieResumen(*r, true);
    return r;
}

void ImportesRptResumenIVA(Report& r, const ResumenIva& resumen) {
    Section& det = r.detail();
    auto poner = [&](const QString& nombre, Moneda m) { det.control(nombre).setCaption(texto::formatear(m, kImporte)); };
    // Gathered while the quarters are written, so the year's labels can be filled only after that
    // loop.
    std::array<std::array<ResumenIva::Celda, 5>, 2> anual{};
    for (int q = 0; q < 4; ++q)
        for (int i = 1; i <= 5; ++i) {
            const ResumenIva::Celda& dev = resumen.celdas[0][q][i - 1];
            const ResumenIva::Celda& ded = resumen.celdas[1][q][i - 1];
            const QString t = QStringLiteral("T") + n(q + 1);
            poner(t + QStringLiteral("Dev") + n(i) + QLatin1Char('1'), dev.base);
            poner(t + QStringLiteral("Dev") + n(i) + QLatin1Char('2'), dev.cuota);
            poner(t + QStringLiteral("Dev") + n(i) + QLatin1Char('4'), dev.recargo);
            poner(t + QStringLiteral("Ded") + n(i) + QLatin1Char('1'), ded.base);
            poner(t + QStringLiteral("Ded") + n(i) + QLatin1Char('2'), ded.cuota);
            anual[0][i - 1].base += dev.base;
            anual[0][i - 1].cuota += dev.cuota;
            anual[0][i - 1].recargo += dev.recargo;
            anual[1][i - 1].base += ded.base;
            anual[1][i - 1].cuota += ded.cuota;
        }
    // Here the names carry the rate itself except for the surcharge, hence etiquetaAnual.
    for (int i = 1; i <= 5; ++i) {
        poner(etiquetaAnual("TDevBase", i), anual[0][i - 1].base);
        poner(etiquetaAnual("TDevCuota", i), anual[0][i - 1].cuota);
        poner(etiquetaAnual("TRecargo", i), anual[0][i - 1].recargo);
        poner(etiquetaAnual("TDedBase", i), anual[1][i - 1].base);
        poner(etiquetaAnual("TDedCuota", i), anual[1][i - 1].cuota);
    }
    for (const char* l : {"Label1", "Label2", "Label3", "Label4", "Label5", "Label6", "label7"})
        det.control(QString::fromLatin1(l))
            .setBorderColor(shell::ColorResalte)
            .setBackColor(shell::ColorFondo4)
            .setBackStyle(report::BackStyle::Opaque)
            .setBorderStyle(report::BorderStyle::Solid)
            .setForeColor(shell::ColorTexto3);
    // The bound is the number of column titles created, 5 * 8; a new block or column changes it.
    for (int t = 1; t <= 40; ++t)
        det.control(QStringLiteral("Tit") + n(t))
            .setBackStyle(report::BackStyle::Transparent)
            .setBorderStyle(report::BorderStyle::None)
            .setForeColor(shell::ColorTexto2);
}

// `resumen` is captured by reference: the sums step replaces it whole and the report step reads
// it, so they must run in that order and within this call.
void ListadoResumenIVA() {
    ResumenIva resumen;
    PasosResumenActividad pasos;
    pasos.movimientos = ConsultaResumenIva;
    pasos.sumar = [&](db::Database&, const QString&, db::Recordset& movimientos) {
        resumen = SumarResumenIva(movimientos);
    };
    pasos.informe = [&](db::Database&, const QString& codigo, const db::Recordset&) {
        std::unique_ptr<Report> informe = CrearRptResumenIVA();
        informe->setDataSource(deQor().ListadosAux(codigo));
        ImportesRptResumenIVA(*informe, resumen);
        return informe;
    };
    // The same command that the report step uses for its data source.
    pasos.datos = Comando::ListadosAux;
    ListadoActividadDirecta(QStringLiteral("ListadoResumenIVA()"), pasos);
}

}  // namespace tesmira::listados
