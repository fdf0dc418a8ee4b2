/*
 * Prints the calculation sheet of one module activity. ListarModulo checks that there is a current
 * record and gathers the heading data; PrepararListarModulo recalculates the window, has FModEmp2
 * build the layout, binds the stored row and fills the captions. Controls are found again by
 * section and name, so a name changed in the layout must change in the filling code too. Bound
 * cells take the database row, while the computed labels take the window's fields, estado and the
 * legal row.
 */
#include "activities/listar_modulo.h"

#include <QLabel>

#include "activities/ejecutar_calculo.h"
#include "maintenance/ciclo_registro.h"
#include "maintenance/ficha_listado.h"
#include "maintenance/ventana_mnt.h"
#include "platform/report/report.h"
#include "platform/text/formato.h"
#include "shell/ajustes.h"

namespace tesmira::act {

using report::Alignment;
using report::Report;
using report::Section;

namespace {

constexpr const char* kFormatoModulos = "#,##0.00;-#,##0.00;#;#";
constexpr const char* kImporte = "#,##0.00";

// Height of a row in twips and also the usual step of y, so consecutive rows touch without
// overlapping.
constexpr int kFila = 250;

void titulo(Section& s, const QString& nombre, const QString& texto, int x, int y, int ancho, bool negrita = false) {
    s.addLabel(nombre, texto, {x, y, ancho, kFila}).setBold(negrita);
}

void campo(Section& s, const QString& nombre, const QString& columna, int x, int y, int ancho,
           const QString& formato = {}, Alignment a = Alignment::Left) {
    s.addField(nombre, columna, {x, y, ancho, kFila}, formato).setAlignment(a);
}

// Created empty because its figure is not a column of the row; PrepararListarModulo sets it later,
// and the label prints blank if that step fails.
void etiquetaValor(Section& s, const QString& nombre, int x, int y, int ancho) {
    s.addLabel(nombre, QString(), {x, y, ancho, kFila}).setAlignment(Alignment::Right);
}

// Runs one label step; a failing step leaves its label as it was.
template <typename F>
void saltandoErrores(F&& paso) {
    // The exception ends here, so the caller cannot tell that a step failed. Steps that depend on
    // an earlier result need their own flag, as hayNeto and hayReduccion show.
    try {
        paso();
    } catch (...) {
    }
}

// An unreadable field counts as zero, so a subtraction can go on with its other terms instead of
// losing the whole label.
Moneda leible(const mnt::ModeloCampos& c, int i) {
    try {
        return c.numero(i);
    } catch (...) {
        return Moneda();
    }
}

}  // namespace

std::unique_ptr<Report> FModEmp2() {
    auto r = std::make_unique<Report>();
    r->setCaption(QStringLiteral("Módulos Empresariales"));
    // Printable width. Positions written relative to it follow the paper and margins; the fixed
    // columns below do not.
    const int ancho = r->paperTwips().width() - r->margins().left() - r->margins().right();

    Section& cab = r->pageHeader();
    cab.setHeight(1100);
    cab.addBox(QStringLiteral("Shape1"), {0, 0, ancho, 950});
    cab.addLabel(QStringLiteral("LbTitulo"), QStringLiteral("Módulos Empresariales"), {120, 90, 4800, 400})
        .setFont({QStringLiteral("Arial"), 14, true});
    // Starts at ancho - 4200 and is 4080 wide, so it ends 120 short of the right edge, matching
    // the left inset of 120.
    cab.addLabel(QStringLiteral("LbEjer"), QStringLiteral("Ejercicio 200X"), {ancho - 4200, 380, 4080, 300})
        .setAlignment(Alignment::Right)
        .setBold(true);
    cab.addLabel(QStringLiteral("LbCodigo"), QStringLiteral("Código :"), {120, 580, 8000, 300}).setBold(true);

    Section& d = r->detail();
    // Left edges for the address block: c1 and c2 hold caption and value on the left, c3 and c4
    // the pair on the right, which is shifted further by 800 and 1000.
    const int c1 = 120, c2 = 2000, c3 = 5600, c4 = 7400;
    int y = 0;
    titulo(d, "Etiqueta1", QStringLiteral("DATOS  IDENTIFICATIVOS"), c1, y, 4000, true);
    y += 300;
    titulo(d, "Etiqueta2", QStringLiteral("Epígrafe"), c1, y, 1800);
    campo(d, "txtEpigrafe", "Epigrafe", c2, y, 900);
    // The width takes up the rest of the row: starting at c2 + 1000, it ends at ancho - 100, as
    // the province field below does.
    campo(d, "txtDescripcion", "Descripcion", c2 + 1000, y, ancho - c2 - 1100);
    y += kFila;
    titulo(d, "Etiqueta3", QStringLiteral("Domicilio"), c1, y, 1800);
    campo(d, "txtDomicilio", "Domicilio", c2, y, 4000);
    titulo(d, "Etiqueta4", QStringLiteral("Código Postal"), c3 + 800, y, 1500);
    campo(d, "txtCodigoPostal", "CodigoPostal", c4 + 1000, y, 900);
    y += kFila;
    titulo(d, "Etiqueta5", QStringLiteral("Población"), c1, y, 1800);
    campo(d, "txtPoblacion", "Poblacion", c2, y, 4000);
    titulo(d, "Etiqueta6", QStringLiteral("Provincia"), c3 + 800, y, 1500);
    campo(d, "txtProvincia", "Provincia", c4 + 1000, y, ancho - c4 - 1100);

    // Module grid.
    y += 400;
    // Left edges of the three number columns and their common width. Units end at 4200 + 1800 =
    // 6000, exactly where the unit yield begins; the module yield starts 300 after that one ends.
    const int u = 4200, p = 6000, m = 8100, w = 1800;
    titulo(d, "Etiqueta7", QStringLiteral("Definición"), c1, y, 3000, true);
    d.addLabel(QStringLiteral("Etiqueta8"), QStringLiteral("Unidades"), {u, y, w, kFila})
        .setBold(true)
        .setAlignment(Alignment::Right);
    d.addLabel(QStringLiteral("Etiqueta9"), QStringLiteral("Rdto. Unidad"), {p, y, w, kFila})
        .setBold(true)
        .setAlignment(Alignment::Right);
    d.addLabel(QStringLiteral("Etiqueta10"), QStringLiteral("Rdto. Módulo"), {m, y, w, kFila})
        .setBold(true)
        .setAlignment(Alignment::Right);
    // The number is part of both names: the third row binds txtUni3 to Unidad3.
    // PrepararListarModulo relies on this numbering when it sets the formats, which are left empty
    // here.
    for (int i = 1; i <= 7; ++i) {
        y += kFila;
        const QString n = QString::number(i);
        campo(d, "txDef" + n, "Definicion" + n, c1, y, 3900);
        campo(d, "txtUni" + n, "Unidad" + n, u, y, w, {}, Alignment::Right);
        campo(d, "txtPrecio" + n, "Precio" + n, p, y, w, {}, Alignment::Right);
        campo(d, "txtRdto" + n, "Rendimiento" + n, m, y, w, {}, Alignment::Right);
    }
    y += 350;
    titulo(d, "Etiqueta11", QStringLiteral("RENDIMIENTO NETO PREVIO"), c1, y, 5000, true);
    campo(d, "txtRendimientoPrevio", "RendimientoPrevio", m, y, w, kImporte, Alignment::Right);
    y += 350;
    titulo(d, "Etiqueta12", QStringLiteral("Incentivos al empleo"), c1, y, 5000);
    campo(d, "txtIncentivosEmpleo", "IncentivosEmpleo", m, y, w, kImporte, Alignment::Right);
    y += kFila;
    titulo(d, "Etiqueta13", QStringLiteral("Incentivos a la inversión"), c1, y, 5000);
    campo(d, "txtIncentivosInversion", "IncentivosInversion", m, y, w, kImporte, Alignment::Right);
    y += 350;
    titulo(d, "Etiqueta14", QStringLiteral("RENDIMIENTO NETO MINORADO"), c1, y, 5000, true);
    etiquetaValor(d, "LbRdtoNetoMin", m, y, w);

    // Corrective indices.
    y += 400;
    titulo(d, "Etiqueta15", QStringLiteral("INDICES CORRECTORES"), c1, y, 5000, true);
    // Each pair holds the printed text and the column name, and the control is called txt plus the
    // column. One name contains ñ, hence the UTF-8 conversion when the names are built.
    const std::pair<const char*, const char*> indices[] = {
        {"1.- Especiales", "IndiceEspecial"},
        {"2.- Empresa pequeña dimensión", "IndicePequeñaDimension"},
        {"3.- De temporada", "IndiceTemporada"},
        {"4.- Por exceso", "Exceso"},
        {"5.- De inicio de nueva actividad", "IndiceInicioActividad"}};
    // The five rows take Etiqueta16 to Etiqueta20, and the totals carry on with 21. Another index
    // would collide with that name unless the later numbers move.
    int k = 16;
    for (const auto& [texto, columna] : indices) {
        y += kFila;
        titulo(d, "Etiqueta" + QString::number(k++), QString::fromUtf8(texto), c1 + 200, y, 3800);
        campo(d, "txt" + QString::fromUtf8(columna), QString::fromUtf8(columna), u, y, w, {}, Alignment::Right);
        // The season and excess rows get an extra label to the right of their index, filled later
        // with the number of days and the legal excess in brackets.
        if (QLatin1String(columna) == QLatin1String("IndiceTemporada"))
            d.addLabel(QStringLiteral("LbDiasTemporada"), QString(), {p + 200, y, 2400, kFila});
        if (QLatin1String(columna) == QLatin1String("Exceso"))
            d.addLabel(QStringLiteral("LbExceso"), QString(), {p + 200, y, 2400, kFila});
    }

    // Totals.
    y += 400;
    titulo(d, "Etiqueta21", QStringLiteral("RENDIMIENTO NETO DE MODULOS"), c1, y, 5000, true);
    etiquetaValor(d, "LbRdtoNetoMod", m, y, w);
    y += kFila;
    titulo(d, "Etiqueta22", QStringLiteral("Reducción General  5%"), c1, y, 5000);
    etiquetaValor(d, "LbRedGen5", m, y, w);
    y += kFila;
    titulo(d, "Etiqueta23", QStringLiteral("RENDIMIENTO NETO REDUCIDO"), c1, y, 5000, true);
    etiquetaValor(d, "LbRdtoNetoRed", m, y, w);

    // Quarters.
    y += 400;
    // Quarter q starts at 3600 + 1700 * q, so the fourth begins at 8700 and ends at 10400. The
    // headings and the values share this arithmetic and stay aligned.
    const int t0 = 3600, tw = 1700;
    const char* trimestres[] = {"Trimestre 1 ", "Trimestre 2", "Trimestre 3", "Trimestre 4"};
    for (int q = 0; q < 4; ++q)
        d.addLabel("Etiqueta" + QString::number(24 + q), QString::fromUtf8(trimestres[q]),
                   {t0 + q * tw, y, tw, kFila})
            .setBold(true)
            .setAlignment(Alignment::Right);
    const std::pair<const char*, const char*> filas[] = {
        {"Rdto. neto a afectos pago frac.", "NetoTrimestre"}, {"Días", "DiasTrimestre"}, {"Cuota", "CuotaTrimestre"}};
    // Numbering resumes after the quarter headings, which took 24 to 27; the three rows become 28
    // to 30.
    k = 28;
    for (const auto& [texto, prefijo] : filas) {
        y += kFila;
        titulo(d, "Etiqueta" + QString::number(k++), QString::fromUtf8(texto), c1, y, 3400);
        // Days are counts and get no format, while the two amount rows print with two decimals.
        const bool dias = QLatin1String(prefijo) == QLatin1String("DiasTrimestre");
        for (int q = 1; q <= 4; ++q) {
            const QString col = QString::fromUtf8(prefijo) + QString::number(q);
            campo(d, "txt" + col, col, t0 + (q - 1) * tw, y, tw, dias ? QString() : QString::fromLatin1(kImporte),
                  Alignment::Right);
        }
    }
    // The closing line lies 60 below the last row and the section ends 120 further down. Both
    // derive from the final y, so rows added above move them along.
    d.addLine(QStringLiteral("Linea1"), {0, y + kFila + 60, ancho, 0});
    d.setHeight(y + kFila + 180);

    mnt::PonerPieComun(*r);
    return r;
}

std::unique_ptr<Report> PrepararListarModulo(mnt::ModeloCampos& campos, EstadoModulos& estado,
                                             db::Recordset& rsLegal, db::Database& apl, const ListadoModulo& datos) {
    // Runs before anything is read, since the labels below use fields and estado values that have
    // to reflect the current calculation.
    EjecutarCalculo(QStringLiteral("ModulosEmpre"), QStringLiteral("Calculo()"),
                    [&] { Calculo(campos, 1, estado, rsLegal); });

    auto r = FModEmp2();
    db::Recordset fila = apl.openRecordset(QStringLiteral("SELECT * FROM ") +
                                               apl.table(QStringLiteral("Modulos Empresariales")) +
                                               QStringLiteral(" WHERE Codigo = ? AND Contador = ?"),
                                           {datos.codigo, static_cast<long long>(datos.contador)},
                                           db::RecordsetType::Snapshot);
    // The column names come from the result itself, so value k belongs to name k whatever the
    // table's order, and the layout can bind by name.
    QStringList columnas;
    for (const db::FieldInfo& f : fila.fields()) columnas << f.name;
    auto origen = std::make_shared<report::RowList>(columnas);
    // At most one row is added. When no record matches, the source keeps its columns but has no
    // rows.
    if (!fila.eof()) {
        QVariantList valores;
        for (int k = 0; k < columnas.size(); ++k) valores << mnt::VariantDeValor(fila.value(k));
        origen->add(valores);
    }
    r->setDataSource(origen);

    const QString tituloInforme = QStringLiteral("Detalle del Cálculo");
    // The layout's own title, year and code texts are placeholders, replaced from here on.
    r->control(QStringLiteral("Pagina"), QStringLiteral("LbTitulo")).setCaption(tituloInforme);
    r->control(QStringLiteral("Pagina"), QStringLiteral("LbEjer"))
        .setCaption(QStringLiteral("Ejercicio  ") + shell::Ejercicio4());
    r->control(QStringLiteral("Pagina"), QStringLiteral("LbCodigo"))
        .setCaption(QStringLiteral("Código  ") + datos.tituloCodigo);
    r->control(QStringLiteral("PiePagina"), QStringLiteral("LbEmpresa")).setCaption(datos.nombreEmpresa);
    r->setCaption(tituloInforme);
    // Gives the number format to the twenty-one grid cells that FModEmp2 created without one.
    for (int i = 1; i <= 7; ++i)
        for (const char* prefijo : {"txtUni", "txtPrecio", "txtRdto"})
            r->control(QStringLiteral("Detalle"), QString::fromLatin1(prefijo) + QString::number(i))
                .setDataFormat(QString::fromLatin1(kFormatoModulos));

    Section& d = r->detail();
    // Field 34 less fields 36 and 37: 10.000,00 less 1.000,00 and 500,00 prints 8.500,00.
    saltandoErrores([&] {
        d.control(QStringLiteral("LbRdtoNetoMin"))
            .setCaption(texto::formatearImporte(leible(campos, 34) - leible(campos, 36) - leible(campos, 37)));
    });
    // Declared outside the step because the two labels after it reuse the value. The flag is set
    // once the text has been converted and before the caption is written, so trouble with the
    // label does not stop the reduction.
    Moneda neto;
    bool hayNeto = false;
    saltandoErrores([&] {
        neto = texto::valorMoneda(estado.RdtoNetoModulos);
        hayNeto = true;
        d.control(QStringLiteral("LbRdtoNetoMod")).setCaption(texto::formatearImporte(neto));
    });
    Moneda reduccion;
    bool hayReduccion = false;
    saltandoErrores([&] {
        // Without a net yield the reduction stays blank instead of printing 5 % of zero.
        if (!hayNeto) return;
        // Taken to cents before it is subtracted, so the printed figures agree: 1.000,00 less
        // 50,00 leaves 950,00.
        reduccion = neto.por(0.05).aCentimos();
        hayReduccion = true;
        d.control(QStringLiteral("LbRedGen5")).setCaption(texto::formatearImporte(reduccion));
    });
    saltandoErrores([&] {
        if (!hayReduccion) return;
        d.control(QStringLiteral("LbRdtoNetoRed")).setCaption(texto::formatearImporte(neto - reduccion));
    });
    saltandoErrores([&] {
        d.control(QStringLiteral("LbDiasTemporada"))
            .setCaption(QStringLiteral("(Nº días: ") + campos.texto(39) + QStringLiteral(")"));
    });
    saltandoErrores([&] {
        // Read from the legal row that the caller passes, not from the activity's stored row; a
        // value that cannot be converted leaves the label empty.
        d.control(QStringLiteral("LbExceso"))
            .setCaption(QStringLiteral("(") +
                        texto::formatearImporte(rsLegal.value(QStringLiteral("Exceso")).toMoneda()) +
                        QStringLiteral(")"));
    });
    saltandoErrores([&] {
        // The tag copies the caption, so this must come after setCaption above. The four calls
        // share one step: if one throws, those after it are skipped and the report is still
        // returned.
        r->setTag(r->caption());
        mnt::FormatearInforme(*r);
        mnt::AgregarFormatosExportacion(*r);
        mnt::AjustarVentanaInforme(*r, 0, 0, false);
    });
    return r;
}

void ListarModulo(mnt::VentanaMnt& v, EstadoModulos& estado, db::Recordset& rsLegal) {
    db::Database* apl = v.baseDatos();
    db::Recordset* rs = v.rs();
    // With no database, no recordset or no current record there is nothing to identify the row by,
    // and the function returns without recalculating or printing.
    if (!apl || !rs || rs->eof() || rs->bof()) return;
    ListadoModulo datos;
    datos.codigo = v.codigoContribuyente();
    // The counter comes from the record the window stands on; with the taxpayer code it selects
    // the row that is printed.
    datos.contador = rs->value(QStringLiteral("Contador")).toInt();
    // The label pointer may be null, in which case the code line prints without a title.
    datos.tituloCodigo = v.LbCod ? v.LbCod->text() : QString();
    datos.nombreEmpresa = shell::LeerIni(shell::FicheroIni, QString::fromLatin1(shell::ini::kGeneral),
                                         QString::fromLatin1(shell::ini::kNombreEmpresa));
    std::unique_ptr<Report> r = PrepararListarModulo(v.modelo(), estado, rsLegal, *apl, datos);
    // Errors while showing end here, but those raised while preparing the report, outside the
    // guarded label steps, still reach the caller.
    saltandoErrores([&] { r->show(&v); });
}

}  // namespace tesmira::act
