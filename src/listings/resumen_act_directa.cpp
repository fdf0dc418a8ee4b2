/*
 * Sums the movements of one activity by concept and quarter, lays the result out as numbered rows
 * of plain values and writes those rows onto a fixed grid of labels. ListadoActDirectas supplies
 * the steps that ListadoActividadDirecta runs: the query, then the sums, then the report. The last
 * two share one DatosActDirecta: the sums step resets and fills it, and the report step adds the
 * coefficient and the stored instalments, so their order matters. Row numbers from FilasActDirecta
 * and label names from CrearRptActDirecta must agree, because ImportesRptActDirecta finds each
 * label by name.
 */
#include "listings/resumen_act_directa.h"

#include "listings/entorno_qor.h"
#include "listings/marco_listado.h"
#include "listings/marco_resumen.h"
#include "platform/db/error_bd.h"
#include "platform/report/report.h"
#include "platform/text/formato.h"

namespace tesmira::listados {

namespace {

using report::Alignment;
using report::Report;
using report::Section;

constexpr int kAncho = kAnchoResumen;
constexpr int kArribaFilas = 2850, kAltoFila = 230;
// Five columns with a gap of 50: the last one starts at 4300 + 4 * 1280 = 9420 and ends at 10650,
// just inside the page width of 10700.
constexpr int kXImporte = 4300, kAnchoImporte = 1230;
const QString kImporte = QStringLiteral("#,##0.00");

QString n(int v) { return QString::number(v); }

// The match is exact, accent and capital included; any other text leaves the line out of the sums.
bool esSi(const db::Value& v) { return v.toString() == QString::fromUtf8("Sí"); }

}  // namespace

// SumarActDirecta looks these columns up by name, so one dropped here makes it throw as soon as
// there is a row to read.
db::Recordset ConsultaActDirecta(db::Database& apl, const QString& codigo, long contador) {
    // The activity counter numbers rows of three tables: the type keeps out a
    // module activity that shares it.
    return apl.openRecordset(
        QStringLiteral("SELECT Fecha, TipoIG, NumConcepto, RegimenIva, ImporteFactura, Retencion, "
                       "BaseImponible1, BaseImponible2, BaseImponible3, BaseImponible4, BaseImponible5, "
                       "IRPF1, IRPF2, IRPF3, IRPF4, IRPF5 FROM ") +
            apl.table(QStringLiteral("Movimientos")) +
            QStringLiteral(" WHERE Codigo = ? AND NumeroActividad = ? AND TipoActividad = 'D'"),
        {codigo, static_cast<long long>(contador)}, db::RecordsetType::Snapshot);
}

// Leaves the recordset at its end. Without rows it returns zeros before any column is looked up.
SumasActDirecta SumarActDirecta(db::Recordset& rs) {
    SumasActDirecta s;
    if (rs.eof()) return s;
    // Positions are resolved once, ahead of the loop, and a missing column stops the listing with
    // its name instead of being read at index -1.
    auto at = [&](const QString& c) {
        const int i = rs.fieldIndex(c);
        if (i < 0) throw db::DbError(db::err::kItemNotFound, QStringLiteral("No existe el campo ") + c, c);
        return i;
    };
    const int fecha = at(QStringLiteral("Fecha")), tipoIG = at(QStringLiteral("TipoIG")),
              concepto = at(QStringLiteral("NumConcepto")), regimen = at(QStringLiteral("RegimenIva")),
              factura = at(QStringLiteral("ImporteFactura")), retencion = at(QStringLiteral("Retencion"));
    std::array<int, 5> base{}, irpf{};
    for (int i = 0; i < 5; ++i) {
        base[i] = at(QStringLiteral("BaseImponible") + n(i + 1));
        irpf[i] = at(QStringLiteral("IRPF") + n(i + 1));
    }
    for (; !rs.eof(); rs.moveNext()) {
        // Whatever is not "I" counts as an expense.
        const int lado = rs.value(tipoIG).toString() == QLatin1String("I") ? 0 : 1;
        const int mes = rs.value(fecha).toDate().month();
        // Months 1 to 9 divide into quarters 0 to 2, so May gives (5 - 1) / 3 = 1; any other month
        // number goes to quarter 3.
        const int q = mes >= 1 && mes <= 9 ? (mes - 1) / 3 : 3;
        // Withholdings are added for income whatever its IRPF flags say.
        if (lado == 0) s.retenciones[q] += rs.value(retencion).toMoneda();
        const QString reg = rs.value(regimen).toString().toUpper();
        const bool facturaEntera = reg == QLatin1String("E") || reg == QLatin1String("R");
        Moneda importe;
        if (esSi(rs.value(irpf[0])))
            importe = facturaEntera ? rs.value(factura).toMoneda() + rs.value(retencion).toMoneda()
                                    : rs.value(base[0]).toMoneda();
        if (!facturaEntera)
            for (int i = 1; i < 5; ++i)
                if (esSi(rs.value(irpf[i]))) importe += rs.value(base[i]).toMoneda();
        const db::Value c = rs.value(concepto);
        // A movement without a concept goes to slot 0, which FilasActDirecta does not print; its
        // amount still reaches the side's total.
        const long long num = c.isNull() ? 0 : c.toInt();
        // A concept outside the table counts in the side's totals only.
        if (num >= 0 && num <= 60) {
            s.conceptos[lado][num][q] += importe;
            s.conceptos[lado][num][4] += importe;
        }
        // Only quarters are kept here; FilasActDirecta adds up the year.
        s.totales[lado][q] += importe;
    }
    return s;
}

// The year is worked out from its own difference, so it need not equal the sum of the quarters: at
// 5 per cent, quarters of 10000 and -10000 give 500 and 0, but the year gives 0.
std::array<Moneda, 5> GastosDificilJustificacion(Moneda coeficiente, const std::array<Moneda, 5>& diferencia) {
    std::array<Moneda, 5> gastos{};
    if (coeficiente <= Moneda()) return gastos;
    const Moneda tope = Moneda::desdeEntero(kTopeGastosDificil);
    // Worked through for 10000 at 5 per cent: 100,000,000 * 50,000 / 100,000,000 = 50,000 cents,
    // that is 500.00. The 128-bit product leaves room that 64 bits might not.
    auto porcentaje = [&](Moneda d) {
        // The percentage rounded to cents once, from the exact product (in 1e-8
        // units; a percentage takes two digits more).
        const Moneda g = Moneda::desdeCentimos(
            dividirRedondeando(static_cast<__int128>(d.diezmilesimas()) * coeficiente.diezmilesimas(), 100'000'000));
        // A negative difference ends as 0 here, so a loss earns no allowance.
        return std::clamp(g, Moneda(), tope);
    };
    Moneda acumulado;
    for (int q = 0; q < 4; ++q) {
        Moneda g = porcentaje(diferencia[q]);
        // The quarter that crosses the cap gets only what is left. With 900, 800 and 600 the third
        // one reaches 2300, so it is cut by 300 to 300, and a later quarter gets nothing.
        if (acumulado + g > tope) {
            g -= acumulado + g - tope;
            acumulado = tope;
        } else {
            acumulado += g;
        }
        if (g > Moneda()) gastos[q] = g;
    }
    // The year column on its own, with its own cap.
    if (const Moneda g = porcentaje(diferencia[4]); g > Moneda()) gastos[4] = g;
    return gastos;
}

// Instalments are stored under "E" plus the taxpayer's code. The order by Hoja matters to
// FilasActDirecta: among rows with the same Tipo, the last one read is the one shown.
std::vector<Pago130> LeerPagos130(db::Database& apl, const QString& codigo) {
    db::Recordset rs = apl.openRecordset(QStringLiteral("SELECT ValorNume, IndexCampo, Tipo FROM ") +
                                             apl.table(QStringLiteral("Liquidaciones")) +
                                             QStringLiteral(" WHERE Codigo = ? AND Modelo = '130E' AND IndexCampo = 15 "
                                                            "ORDER BY Tipo, Hoja"),
                                         {QStringLiteral("E") + codigo}, db::RecordsetType::Snapshot);
    std::vector<Pago130> pagos;
    for (; !rs.eof(); rs.moveNext()) {
        bool ok = false;
        // The range check also keeps periodo - 1 a valid column index in FilasActDirecta.
        const int periodo = rs[QStringLiteral("Tipo")].toString().trimmed().toInt(&ok);
        // Monthly or yearly rows have no column of their own.
        if (!ok || periodo < 1 || periodo > 4) continue;
        pagos.emplace_back(periodo, rs[QStringLiteral("ValorNume")].toDouble());
    }
    rs.close();
    return pagos;
}

std::vector<FilaActDirecta> FilasActDirecta(const DatosActDirecta& d) {
    std::vector<FilaActDirecta> filas;
    int r = 0;
    // Moves down `salto` rows, so 2 leaves one blank. The reference points into the vector and may
    // dangle after the next call; finish one row before asking for another.
    auto fila = [&](int salto, const QString& texto) -> FilaActDirecta& {
        r += salto;
        filas.push_back({r, texto, {}});
        return filas.back();
    };
    // Zero becomes an empty cell, not a printed 0.
    auto siNoCero = [](Moneda m) { return m.esCero() ? std::nullopt : std::optional<Moneda>(m); };
    const auto& s = d.sumas;
    auto conceptos = [&](int lado, const std::array<QString, 21>& textos) {
        for (int c = 1; c <= 20; ++c) {
            // The test is on the year's sum, so a concept whose quarters cancel out, such as 100
            // and -100, gets no row.
            if (s.conceptos[lado][c][4].esCero()) continue;
            FilaActDirecta& f = fila(1, textos[c]);
            for (int k = 0; k < 5; ++k) f.importes[k] = siNoCero(s.conceptos[lado][c][k]);
        }
    };
    // Filled by `total` and read for the difference, so both total rows must come first.
    std::array<Moneda, 2> anual{};
    auto total = [&](int lado, const QString& texto) {
        FilaActDirecta& f = fila(2, texto);
        for (int q = 0; q < 4; ++q) {
            f.importes[q] = siNoCero(s.totales[lado][q]);
            anual[lado] += s.totales[lado][q];
        }
        f.importes[4] = siNoCero(anual[lado]);
    };
    conceptos(0, d.ingresos);
    total(0, QStringLiteral("TOTAL INGRESOS"));
    // One more blank row before the expenses. With three income concepts the total stands on row 5
    // and the expenses start on row 7. With all 40 concepts and both optional rows the last row is
    // 52, exactly kFilasActDirecta.
    r += 1;
    conceptos(1, d.gastos);
    total(1, QStringLiteral("TOTAL GASTOS"));

    std::array<Moneda, 5> diferencia{};
    for (int q = 0; q < 4; ++q) diferencia[q] = s.totales[0][q] - s.totales[1][q];
    diferencia[4] = anual[0] - anual[1];
    FilaActDirecta& dif = fila(2, QStringLiteral("DIFERENCIA"));
    for (int k = 0; k < 5; ++k) dif.importes[k] = siNoCero(diferencia[k]);

    const std::array<Moneda, 5> gastos = GastosDificilJustificacion(d.coeficiente, diferencia);
    FilaActDirecta& gd = fila(1, d.coeficiente.aTextoDecimal().replace(QLatin1Char('.'), QLatin1Char(',')) +
                                     QStringLiteral("% Gastos dif. just."));
    for (int k = 0; k < 5; ++k)
        if (gastos[k] > Moneda()) gd.importes[k] = gastos[k];

    FilaActDirecta& neto = fila(2, QStringLiteral("RDTO. NETO PREVIO"));
    // A loss passes through unchanged; only a positive difference is reduced by the allowance.
    for (int k = 0; k < 5; ++k)
        neto.importes[k] = diferencia[k] > Moneda() ? diferencia[k] - gastos[k] : diferencia[k];

    if (!d.pagos.empty()) {
        FilaActDirecta& p = fila(1, QStringLiteral("PAGOS FRACCIONADOS"));
        Moneda suma;
        for (const auto& [periodo, valor] : d.pagos) {
            const Moneda m = Moneda::desdeDouble(valor);
            p.importes[periodo - 1] = m;  // a later row of the period is the one shown
            suma += m;
        }
        p.importes[4] = siNoCero(suma);
    }
    // The row appears only if some quarter is above zero, and only such quarters are shown and
    // added.
    if (std::any_of(s.retenciones.begin(), s.retenciones.end(), [](Moneda m) { return m > Moneda(); })) {
        FilaActDirecta& ret = fila(1, QStringLiteral("RETENCIONES"));
        Moneda suma;
        for (int q = 0; q < 4; ++q)
            if (s.retenciones[q] > Moneda()) {
                ret.importes[q] = s.retenciones[q];
                suma += s.retenciones[q];
            }
        ret.importes[4] = siNoCero(suma);
    }
    return filas;
}

// The whole summary sits in the page header and the detail has no height. The column titles start
// at 2520, below the activity frame that ends at 2400.
std::unique_ptr<Report> CrearRptActDirecta() {
    auto r = std::make_unique<Report>();
    r->setCaption(QStringLiteral("RptActDirecta"));
    Section& cab = r->pageHeader();
    TituloResumen(cab, 900, QStringLiteral("Rendimiento Actividad Directa"));
    CabeceraActividad(cab, QStringLiteral("Cod.Postal"));
    const char* const columnas[] = {"1º Trimestre ", "2º Trimestre ", "3º Trimestre ", "4º Trimestre ", "Total Anual"};
    for (int c = 0; c < 5; ++c)
        cab.addLabel(QStringLiteral("Lb") + n(c + 1), QString::fromUtf8(columnas[c]),
                     {kXImporte + c * (kAnchoImporte + 50), kArribaFilas - 330, kAnchoImporte, 260})
            .setAlignment(Alignment::Right)
            .setBold(true);
    cab.addLine(QStringLiteral("Linea1"), {0, kArribaFilas - 50, kAncho, 0});
    // The grid: design captions are the labels' own names, emptied when unused.
    for (int f = 1; f <= kFilasActDirecta; ++f) {
        const int y = kArribaFilas + (f - 1) * kAltoFila;
        const QString literal = QStringLiteral("LbLiteral") + n(f);
        cab.addLabel(literal, literal, {100, y, kXImporte - 200, kAltoFila});
        for (int c = 1; c <= 5; ++c) {
            // The column is a single digit, so names stay unique: LbImporte111 is row 11, column
            // 1.
            const QString importe = QStringLiteral("LbImporte") + n(f) + n(c);
            cab.addLabel(importe, importe, {kXImporte + (c - 1) * (kAnchoImporte + 50), y, kAnchoImporte, kAltoFila})
                .setAlignment(Alignment::Right);
        }
    }
    cab.setHeight(kArribaFilas + kFilasActDirecta * kAltoFila + 60);
    r->detail().setHeight(0);

    PieResumen(*r, false);
    return r;
}

// Emptying comes first because the labels start with their own names as captions; a row left
// unused would otherwise print them. Row numbers must lie within 1 to kFilasActDirecta to have a
// label.
void ImportesRptActDirecta(Report& r, const std::vector<FilaActDirecta>& filas) {
    Section& cab = r.pageHeader();
    for (int f = 1; f <= kFilasActDirecta; ++f) {
        cab.control(QStringLiteral("LbLiteral") + n(f)).setCaption(QString());
        for (int c = 1; c <= 5; ++c) cab.control(QStringLiteral("LbImporte") + n(f) + n(c)).setCaption(QString());
    }
    for (const FilaActDirecta& fila : filas) {
        cab.control(QStringLiteral("LbLiteral") + n(fila.fila)).setCaption(fila.texto);
        for (int c = 0; c < 5; ++c)
            if (fila.importes[c])
                cab.control(QStringLiteral("LbImporte") + n(fila.fila) + n(c + 1))
                    .setCaption(texto::formatear(*fila.importes[c], kImporte));
    }
}

// The steps capture the local `datos` by reference, so they must not be kept beyond this call.
void ListadoActDirectas() {
    DatosActDirecta datos;
    PasosResumenActividad pasos;
    pasos.movimientos = ConsultaActDirecta;
    pasos.sumar = [&](db::Database& apl, const QString& codigo, db::Recordset& movimientos) {
        // Starts from nothing, so no description or amount of an earlier run remains.
        datos = {};
        db::Recordset conceptos = apl.openRecordset(QStringLiteral("SELECT * FROM ") + apl.table(QStringLiteral("Conceptos")) +
                                                        QStringLiteral(" WHERE Codigo = ?"),
                                                    {codigo}, db::RecordsetType::Snapshot);
        // Without a Conceptos row the descriptions stay empty, and concept rows show amounts
        // alone.
        if (!conceptos.eof())
            for (int i = 1; i <= 20; ++i) {
                datos.ingresos[i] = conceptos[QStringLiteral("DescripcionIngreso") + n(i)].toString().trimmed().toUpper();
                datos.gastos[i] = conceptos[QStringLiteral("DescripcionGasto") + n(i)].toString().trimmed().toUpper();
            }
        conceptos.close();
        datos.sumas = SumarActDirecta(movimientos);
    };
    pasos.informe = [&](db::Database& apl, const QString& codigo, const db::Recordset& actividad) {
        datos.coeficiente = actividad[QStringLiteral("CoeficienteGastos")].toMoneda();
        datos.pagos = LeerPagos130(apl, codigo);
        std::unique_ptr<Report> informe = CrearRptActDirecta();
        informe->setDataSource(deQor().Contribuyentes(codigo));
        ImportesRptActDirecta(*informe, FilasActDirecta(datos));
        return informe;
    };
    // Must name the command that the report step opens as its data source.
    pasos.datos = Comando::Contribuyentes;
    ListadoActividadDirecta(QStringLiteral("Listado Act. Directas()"), pasos);
}

}  // namespace tesmira::listados
