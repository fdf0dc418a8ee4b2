/*
 * Checks the VAT summary of one activity, by quarter and rate, together with the dialog that asks
 * for the taxpayer and the activity. The sums are tested by filling a report directly from stored
 * movements and reading its label captions, without laying out a page. The other tests work
 * through windows: replies to messages and to the activity browse are set up first, and then the
 * key or click that triggers them is sent. They cover the dialog's answer, the menu option up to
 * the page, and the return to the dialog when there is nothing to list.
 */
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "entorno_listados.h"
#include "opcion_actividad.h"
#include "listings/libros_iva.h"
#include "listings/limites_act_dir.h"
#include "listings/resumen_iva.h"
#include "maintenance/brw_mnt.h"
#include "platform/report/layout.h"
#include "platform/report/render.h"
#include "platform/report/report.h"
#include "shell/ajustes.h"

namespace tesmira::pruebas {
namespace {

using listados::LimitesActDir;

// A1 with the direct activity 3 (and a module activity that shares the
// counter); B2 without activities.
class ResumenIvaTest : public EntornoListados {
protected:
    // A1 has an activity to choose and B2 has none, which gives the dialog test both outcomes. The
    // last used code is stored as A1, and the dialog opens with it.
    void SetUp() override {
        EntornoListados::SetUp();
        db::Database& gen = datos.gen();
        db::Database& apl = datos.apl();
        sql(gen, "INSERT INTO " + gen.table("Contribuyentes") +
                     " (Codigo, Nif, Apellido1, Apellido2, Nombre, Apl1) VALUES ('A1', '12345678Z', 'GARCIA', "
                     "'LOPEZ', 'ANA', 1), ('B2', '87654321X', 'OTRO', ' ', ' ', 1)");
        sql(apl, "INSERT INTO " + apl.table("Actividades Directas") +
                     " (Codigo, Contador, Epigrafe, Descripcion, RegimenIVA, Domicilio, CodigoPostal, Poblacion, "
                     "Provincia, Regimen) VALUES ('A1', 3, '6519', 'TIENDA', 'G', 'CALLE MAYOR 1', '28001', "
                     "'MADRID', 'MADRID', 'S')");
        abrirContribuyentes();
        shell::GrabarIni(shell::FicheroIni, "General", "UltimoCodigoQOR", "A1");
    }
    // One movement with its first VAT line.
    void movimiento(const QString& tipoAct, const QString& ig, const QDate& fecha, double base, double tipo,
                    double cuota, double tipoEq, double cuotaEq, const QString& deducible) {
        sql(datos.apl(),
            "INSERT INTO " + datos.apl().table("Movimientos") +
                " (Codigo, TipoActividad, NumeroActividad, TipoIG, Fecha, BaseImponible1, PorcentajeIva1, CuotaIva1, "
                "PorcentajeEquiva1, CuotaEquivalencia1, IvaDeducible1, IvaDeducible2, IvaDeducible3, IvaDeducible4, "
                "IvaDeducible5) VALUES ('A1', ?, 3, ?, ?, ?, ?, ?, ?, ?, ?, ' ', ' ', ' ', ' ')",
            {tipoAct, ig, fecha, base, tipo, cuota, tipoEq, cuotaEq, deducible});
    }
    // Goes through query, sums and labels but stops before the layout, so captions can be read
    // straight from the detail section.
    std::unique_ptr<report::Report> informe() {
        db::Recordset rs = listados::ConsultaResumenIva(datos.apl(), "A1", 3);
        const listados::ResumenIva r = listados::SumarResumenIva(rs);
        auto rpt = listados::CrearRptResumenIVA();
        listados::ImportesRptResumenIVA(*rpt, r);
        return rpt;
    }
    static QString et(report::Report& r, const char* nombre) {
        return r.detail().control(QString::fromLatin1(nombre)).caption();
    }
    static QWidget* foco() { return QApplication::focusWidget(); }
    // Focus can only be checked once the window is active, so this waits for it. The assertion
    // leaves this helper, not the test that called it.
    void abrir(LimitesActDir& d) {
        d.show();
        d.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&d));
    }
};

// In the labels the digit after T is the quarter, the next one the row of the rate and the last
// one the column: base, quota, surcharge rate, surcharge quota. The February movement at 21 thus
// fills T1Dev31 to T1Dev34 with 200, 42, 5,2 and 10,40. TDevBase21 stays at 200, which shows that
// the 9000 of the module activity is left out.
TEST_F(ResumenIvaTest, SumasPorTrimestreYTipo) {
    const QString si = QString::fromUtf8("Sí");
    movimiento("D", "G", QDate(2024, 5, 10), 100, 21, 21, 0, 0, si);
    movimiento("D", "G", QDate(2024, 5, 11), 500, 21, 105, 0, 0, "No");  // not deductible: nothing
    movimiento("D", "I", QDate(2024, 2, 1), 200, 21, 42, 5.2, 10.4, si);
    movimiento("D", "I", QDate(2024, 3, 1), 50, 5, 2.5, 0.62, 0.31, si);       // the 5 per cent surcharge never
    movimiento("D", "I", QDate(2024, 10, 1), 30, 10, 3, 1.4, 0.42, si);        // October: fourth quarter
    movimiento("D", "I", QDate(2024, 12, 31), 80, 0, 0, 0, 0, si);
    movimiento("D", "I", QDate(2024, 1, 15), 1000, 7, 70, 1, 10, si);          // a rate of 7 adds nothing
    movimiento("E", "I", QDate(2024, 1, 15), 9000, 21, 1890, 0, 0, si);        // module activity, same counter
    auto r = informe();
    struct Caso {
        const char *etiqueta, *texto;
    };
    const Caso casos[] = {
        {"T2Ded31", "100,00"}, {"T2Ded32", "21,00"},   {"TDedBase21", "100,00"}, {"TDedCuota21", "21,00"},
        {"T1Dev31", "200,00"}, {"T1Dev32", "42,00"},   {"T1Dev34", "10,40"},     {"T1Dev33", "5,2"},
        {"T1Dev41", "50,00"},  {"T1Dev42", "2,50"},    {"T1Dev44", "0,00"},      {"TRecargo4", "0,00"},
        {"T4Dev21", "30,00"},  {"T4Dev24", "0,42"},    {"T3Dev21", "0,00"},      {"TRecargo2", "0,42"},
        {"T4Dev51", "80,00"},  {"TDevBase0", "80,00"}, {"TDevBase21", "200,00"}, {"TRecargo3", "10,40"},
        {"T1Dev11", "0,00"},   {"T1Dev14", "0,00"},    {"TRecargo1", "0,00"},    {"TRecargo0", "0,00"},
        {"TDevBase4", "0,00"}, {"TDevCuota21", "42,00"}, {"T2Ded11", "0,00"},    {"TDedBase10", "0,00"},
    };
    for (const Caso& c : casos) EXPECT_EQ(et(*r, c.etiqueta), QString::fromUtf8(c.texto)) << c.etiqueta;
    // No amount label is left without a figure.
    for (const auto& c : r->detail().controls()) {
        // Titles and other fixed texts are skipped, and so are seven-letter names ending in 3,
        // such as T1Dev33, which hold a surcharge rate and not an amount.
        if (c->name().startsWith('T') && !c->name().startsWith("Tit") && !c->name().startsWith("Tipo") &&
            !c->name().startsWith("TRg") && !(c->name().size() == 7 && c->name().endsWith('3'))) {
            EXPECT_FALSE(c->caption().isEmpty()) << c->name().toStdString();
        }
    }
}

TEST_F(ResumenIvaTest, LimitesActDirAceptarSinIntroYSinActividades) {
    LimitesActDir d;
    abrir(d);
    EXPECT_EQ(d.windowTitle(), "Limites Listado");
    EXPECT_EQ(d.texto(0), "A1");
    EXPECT_EQ(foco(), d.Cmp(0));
    // The code is already filled in, but no activity has been chosen with Enter, so accepting is
    // refused and the dialog stays open.
    guion.esperarMensaje("No se ha seleccionado ninguna actividad.");
    QTest::mouseClick(d.CmOp[1], Qt::LeftButton);
    EXPECT_EQ(guion.mostrados().back().titulo, "Validar");
    EXPECT_TRUE(d.isVisible());
    // A taxpayer without direct activities: the message and the code again.
    d.ponerTexto(0, "B2");
    guion.esperarMensaje("No existe información a presentar.");
    QTest::keyClick(d.Cmp(0), Qt::Key_Return);
    EXPECT_EQ(guion.mostrados().back().titulo, "Buscar");
    EXPECT_EQ(d.texto(1), "OTRO  ");
    EXPECT_EQ(foco(), d.Cmp(0));
    // Known code and activity: the four-field answer.
    d.ponerTexto(0, "A1");
    // The reply is registered before the key press, because that key press is what opens the
    // browse.
    alAparecer<mnt::BrwMnt>([](mnt::BrwMnt& b) {
        EXPECT_EQ(b.windowTitle(), "Búsqueda de Actividades");
        b.situarEn(0);
        b.RetornaValor();
    });
    QTest::keyClick(d.Cmp(0), Qt::Key_Return);
    // The browse took the focus, so the dialog is made active again before going on.
    d.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&d));
    EXPECT_EQ(d.texto(1), "GARCIA LOPEZ, ANA");
    EXPECT_EQ(d.texto(2), "TIENDA|G");
    QTest::mouseClick(d.CmOp[1], Qt::LeftButton);
    // The answer joins code, activity counter, description and VAT regime; the last two are
    // already together in field 2.
    EXPECT_EQ(shell::ValorRetorno().toString(), "A1|3|TIENDA|G");
    EXPECT_EQ(guion.pendientes(), 0);
    EXPECT_EQ(guion.pitidos(), 1);
}

TEST_F(ResumenIvaTest, DeLaOpcionAlInforme) {
    movimiento("D", "G", QDate(2024, 5, 10), 100, 21, 21, 0, 0, QString::fromUtf8("Sí"));
    // One deductible expense of 100 at 21 per cent is enough to see both the base and the quota on
    // the page.
    const std::vector<report::Document> docs = ListadoDeActividad(25);
    ASSERT_EQ(docs.size(), 1u);
    ASSERT_EQ(docs[0].pages.size(), 1u);
    const QString t = report::textDump(docs[0]);
    for (const char* esperado : {"Resumen de I.V.A.", "Ejercicio 2024", "12345678Z", "GARCIA LOPEZ ANA", "6519",
                                 "TIENDA", "Simplificada", "Primer      Trimestre", "Total    Ejercicio",
                                 "I V A     DEVENGADO", "Cuo. Recargo", "100,00", "21,00", "Página             de"})
        EXPECT_TRUE(t.contains(QString::fromUtf8(esperado))) << esperado << "\n" << t.toStdString();
    const QString carpeta = QCoreApplication::applicationDirPath() + "/capturas";
    QDir().mkpath(carpeta);
    EXPECT_TRUE(report::renderPage(docs[0], 0, 110).save(carpeta + "/resumen_iva.png", "PNG"));
    report::writePdf(docs[0], carpeta + "/resumen_iva.pdf");
    EXPECT_EQ(listados::deQor().abierto(listados::Comando::ListadosAux), nullptr);
}

// With no movements stored, accepting leads to a message and then to the dialog again. The second
// dialog is cancelled, which ends the loop, so the count must be exactly 2.
TEST_F(ResumenIvaTest, SinMovimientosElMensajeYElDialogoOtraVez) {
    int veces = 0;
    alAparecer<LimitesActDir>([&](LimitesActDir& d) {
        ++veces;
        alAparecer<mnt::BrwMnt>([](mnt::BrwMnt& b) {
            b.situarEn(0);
            b.RetornaValor();
        });
        QTest::keyClick(d.Cmp(0), Qt::Key_Return);
        guion.esperarMensaje("No existen registros entre los límites seleccionados.");
        // Registered from inside the first reply, before accepting, so that it meets the second
        // dialog and not the first.
        alAparecer<LimitesActDir>([&](LimitesActDir& otro) {
            ++veces;
            otro.CmOp[0]->click();
        });
        QTest::keyClick(d.CmOp[1], Qt::Key_Space);
    });
    listados::ListadoResumenIVA();
    EXPECT_EQ(veces, 2);
    EXPECT_EQ(guion.pendientes(), 0);
}

}  // namespace
}  // namespace tesmira::pruebas
