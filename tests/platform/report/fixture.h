/*
 * Builds the sample report and its rows for the report tests, and picks the printed texts of one
 * control out of a laid-out document. A test passes a new Report to montarLibro, changes it if
 * need be, lays it out and reads the result through apariciones or textos. The tests depend on the
 * exact heights, positions and values set here, so a change to one of them can shift the expected
 * pages, coordinates and sums.
 */
#pragma once
// A small book listing grouped by activity and quarter, on a 6 × 4 inch card so
// that fifteen rows make three pages:
//   page 1: activity A (quarters 1 and 2, rows 1-5);
//   page 2: activity B, forced onto a new page (quarter 1, rows 6-9; quarter 2,
//           rows 10-13);
//   page 3: rows 14-15, the footers and the report total.
// Row k has Numero "<activity>-<k>" and Importe k × 10,25.
#include <memory>
#include <vector>

#include <QPageSize>

#include "platform/report/layout.h"
#include "platform/report/report.h"
#include "platform/text/moneda.h"

namespace tesmira::report::prueba {

inline std::shared_ptr<RowList> filasLibro() {
    auto d = std::make_shared<RowList>(QStringList{"Actividad", "Trimestre", "Numero", "Importe", "Fecha"});
    struct Tramo { const char* act; int tri; int desde, hasta; };
    // Both ends of a range are included. The date is day k of month tri × 3 and the amount is 1025
    // × k hundredths, so row 14 reads B-14, 14/06/2024, 143,50.
    for (const Tramo& t : {Tramo{"A", 1, 1, 3}, Tramo{"A", 2, 4, 5}, Tramo{"B", 1, 6, 9}, Tramo{"B", 2, 10, 15}})
        for (int k = t.desde; k <= t.hasta; ++k)
            d->add({QString::fromLatin1(t.act), t.tri, QStringLiteral("%1-%2").arg(t.act).arg(k),
                    QVariant::fromValue(Moneda::desdeCentimos(1025 * k)), QDate(2024, t.tri * 3, k)});
    return d;
}

// The report should be new, as a control name repeated within a section throws. Other rows can be
// passed in, but they need the same five columns, since a field bound to an absent column makes
// layOut throw.
inline void montarLibro(Report& r, std::shared_ptr<DataSource> datos = filasLibro()) {
    r.setCaption(QStringLiteral("Libro"));
    // In twips, 1440 to the inch, the card is 8640 × 5760. Less the margins, the 720 header and
    // the 360 footer, 3960 are left for the other bands of a page.
    r.setPageSize(QPageSize(QSizeF(6, 4), QPageSize::Inch, QStringLiteral("Ficha")));
    r.setMargins(QMargins(360, 360, 360, 360));
    r.setDataSource(std::move(datos));

    Section& cab = r.pageHeader();
    cab.setHeight(720);
    cab.addLabel("LbTitulo", "Título", {0, 0, 4000, 300}).setFontSize(12);
    cab.addLabel("LbEjer", "Ejercicio 200X", {5000, 0, 2000, 300});
    cab.addLabel("Etiqueta1", "Número", {400, 400, 1200, 250});
    cab.addLabel("Etiqueta2", "Importe", {4000, 400, 1500, 250}).setAlignment(Alignment::Right);

    // Groups nest in the order they are added, so Actividad is the outer level and Trimestre
    // breaks inside it.
    Group& act = r.addGroup("Actividad", "CabActividad", "PieActividad");
    act.header().setHeight(400).setForceNewPage(NewPage::Before);
    act.header().addField("TxtActividad", "Actividad", {0, 50, 3000, 300});
    act.footer().setHeight(400);
    act.footer().addLabel("LbTotalAct", "Total actividad", {0, 50, 3000, 300});
    act.footer().addSum("SumAct", "Importe", {4000, 50, 1500, 300}, "#,##0.00").setAlignment(Alignment::Right);

    Group& tri = r.addGroup("Trimestre", "CabTrimestre", "PieTrimestre");
    tri.header().setHeight(300);
    tri.header().addField("TxtTrimestre", "Trimestre", {200, 0, 1000, 300});
    tri.footer().setHeight(300);
    tri.footer().addLabel("LbTotalTri", "Total trimestre", {200, 0, 2500, 300});
    tri.footer().addSum("SumTri", "Importe", {4000, 0, 1500, 300}, "#,##0.00").setAlignment(Alignment::Right);
    tri.footer().addFunction("CuentaTri", FunctionKind::Count, "Numero", {6000, 0, 800, 300});

    Section& det = r.detail();
    det.setHeight(300);
    det.addField("TxtNumero", "Numero", {400, 0, 1200, 300});
    det.addField("TxtFecha", "Fecha", {1700, 0, 1400, 300}, "dd/MM/yyyy");
    det.addField("Importe", "Importe", {4000, 0, 1500, 300}, "#,##0.00").setAlignment(Alignment::Right);

    Section& pie = r.pageFooter();
    pie.setHeight(360);
    pie.addLabel("LbPagina", "Página %p de %P", {0, 0, 2500, 300});
    pie.addSum("SumaPagina", "Importe", {4000, 0, 1500, 300}, "#,##0.00").setAlignment(Alignment::Right);

    Section& fin = r.reportFooter();
    fin.setHeight(400);
    fin.addLabel("LbTotales", "Totales . . . .", {0, 50, 3000, 300});
    fin.addSum("Función1", "Importe", {4000, 50, 1500, 300}, "#,##0.00;(#,##0.00)").setAlignment(Alignment::Right);
}

// Every text run of a control, in page order, with its page (from 0).
struct Aparicion {
    int pagina;
    // Refers to a run of the document, so keep the document alive while this is in use.
    const TextItem* item;
};

inline std::vector<Aparicion> apariciones(const Document& doc, const QString& control) {
    std::vector<Aparicion> v;
    for (std::size_t p = 0; p < doc.pages.size(); ++p)
        for (const TextItem* t : doc.pages[p].texts())
            if (t->control.compare(control, Qt::CaseInsensitive) == 0)
                v.push_back({static_cast<int>(p), t});
    return v;
}

// Returns the texts themselves, so it can be called on a temporary document.
inline QStringList textos(const Document& doc, const QString& control) {
    QStringList s;
    for (const Aparicion& a : apariciones(doc, control))
        s << a.item->text;
    return s;
}

}  // namespace tesmira::report::prueba
