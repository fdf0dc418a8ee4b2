/*
 * Checks the taxpayer and the customer and supplier listings from their limits dialogs to the
 * printed text. A dialog leaves its answer in shell::ValorRetorno, the listing turns it into a
 * query and a report, and the presenter installed by the fixture lays that report out into
 * documentos, where the tests read it as a text dump. As the listings run their dialogs modally, a
 * handler must be armed with alAparecer before the listing is called. Other tests open the dialogs
 * directly, run the query without a dialog, or go through the option numbers of the main window.
 */
#include <QCheckBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include "entorno_listados.h"
#include "listings/libros_iva.h"
#include "listings/limites_cod.h"
#include "listings/listados_generales.h"
#include "maintenance/brw_mnt.h"
#include "maintenance/ficha.h"
#include "maintenance/ficha_listado.h"
#include "platform/report/layout.h"
#include "platform/report/preview.h"
#include "platform/report/render.h"
#include "platform/report/report.h"
#include "shell/ajustes.h"

namespace tesmira::pruebas {
namespace {

using listados::LimitesCliPro;
using listados::LimitesCod;

// Taxpayers: A1..C3 of this application (surnames out of code order), S9 of a
// sibling application only. A1 has customers and suppliers; B2 none.
class ListadosGeneralesTest : public EntornoListados {
protected:
    // The amounts sit on both sides of the 3005.06 threshold: customer 1 is exactly on it,
    // customer 2 one cent above, and customer 3 has the same amount as 2 but a different Baja.
    // Customer 4 has negative sales and some rental income. Suppliers 5 and 6 both bought for 100,
    // and only 5 has a rental expense. Changing any of these figures also changes the totals
    // expected further down.
    void SetUp() override {
        EntornoListados::SetUp();
        db::Database& gen = datos.gen();
        db::Database& apl = datos.apl();
        sql(gen, "INSERT INTO " + gen.table("Contribuyentes") +
                     " (Codigo, Nif, Apellido1, Apellido2, Nombre, Domicilio, Numero, CodigoPostal, Poblacion, "
                     "Telefono, Apl1) VALUES "
                     "('A1', '12345678Z', 'MARTIN', 'LOPEZ', 'ANA', 'CALLE MAYOR', '5', '28001', 'MADRID', "
                     "'910000001', 1), "
                     "('B2', '87654321X', 'ALONSO', 'RUIZ', 'LUIS', 'PLAZA', 'S/N', '08001', 'BARCELONA', '', 1), "
                     "('C3', '11111111H', 'ZAPATA', 'GIL', 'EVA', '', '', '', '', '', 1), "
                     "('S9', '22222222J', 'SOLO', 'OTRA', 'APP', '', '', '', '', '', 0)");
        // Customers (sales) and suppliers (purchases) of A1.
        sql(apl, "INSERT INTO " + apl.table("ClientesProveedores") +
                     " (Codigo, Contador, Nif, Nombre, VolumenVentas, VolumenVentas1T, ArrendadoIngresos, "
                     "VolumenCompras, ArrendadoGastos, ArrendadoAlquiler, Baja) VALUES "
                     "('A1', 1, 'C0000001', 'CLIENTE JUSTO', 3005.06, 3005.06, 0, 0, 0, 0, 'Sí'), "
                     "('A1', 2, 'C0000002', 'CLIENTE MAYOR', 3005.07, 3005.07, 0, 0, 0, 0, 'Sí'), "
                     "('A1', 3, 'C0000003', 'CLIENTE FUERA347', 3005.07, 3005.07, 0, 0, 0, 0, 'No'), "
                     "('A1', 4, 'C0000004', 'CLIENTE ABONOS', -150.00, -150.00, 20.00, 0, 0, 0, 'No'), "
                     "('A1', 5, 'P0000005', 'PROVEEDOR ALQUILER', 0, 0, 0, 100.00, 1.00, 0, 'Sí'), "
                     "('A1', 6, 'P0000006', 'PROVEEDOR PEQUE', 0, 0, 0, 100.00, 0, 0, 'Sí')");
        abrirContribuyentes();
        shell::GrabarIni(shell::FicheroIni, "General", "UltimoCodigoQOR", "A1");
        // The presenter receives each finished report and keeps its pages for the test to read.
        // The print time is fixed so that the date on the page, 02/04/2024, does not depend on the
        // day of the run.
        listados::ponerPresentadorListados([this](report::Report& r) {
            report::LayoutOptions o;
            o.printTime = QDateTime(QDate(2024, 4, 2), QTime(10, 0));
            documentos.push_back(report::layOut(r, o));
        });
    }
    void TearDown() override {
        // The presenter holds a pointer to this fixture, so it is removed before the fixture goes
        // away; a later listing would otherwise write into a destroyed object.
        listados::ponerPresentadorListados(nullptr);
        EntornoListados::TearDown();
    }
    static QWidget* foco() { return QApplication::focusWidget(); }
    template <class D>
    static void abrir(D& d) {
        // The focus checks need an active window, so this waits for it. A failed ASSERT ends this
        // helper only, not the test that called it.
        d.show();
        d.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&d));
    }
    static void escribir(QLineEdit* c, const QString& t) {
        c->selectAll();
        QTest::keyClick(c, Qt::Key_Backspace);
        QTest::keyClicks(c, t);
    }
    // A document that was never produced reads as an empty text, so a missing listing fails a
    // comparison instead of reading past the end of the vector.
    QString texto(size_t i = 0) const { return i < documentos.size() ? report::textDump(documentos[i]) : QString(); }
    // The detail texts of a dump that are taxpayer codes, in order.
    static QStringList codigos(const QString& dump) {
        // Takes all that follows the second space of a dump line and keeps it only if it is
        // exactly a code. A longer text that merely begins with a code, such as "A1 - MARTIN", is
        // therefore not counted.
        QStringList r;
        for (const QString& l : dump.split('\n')) {
            const QString t = l.section(' ', 2);
            if (t == "A1" || t == "B2" || t == "C3" || t == "S9") r << t;
        }
        return r;
    }
    // Saves the first page as an image and the document as a PDF in a folder beside the test
    // program, for looking at by eye. Only the image is checked for having been written; at()
    // throws if the document does not exist.
    void captura(size_t i, const QString& nombre) {
        const QString carpeta = QCoreApplication::applicationDirPath() + "/capturas";
        QDir().mkpath(carpeta);
        EXPECT_TRUE(report::renderPage(documentos.at(i), 0, 110).save(carpeta + "/" + nombre + ".png", "PNG"));
        report::writePdf(documentos.at(i), carpeta + "/" + nombre + ".pdf");
    }

    // Laid-out listings in the order they were presented. Tests that run several listings either
    // clear it in between or index past the earlier ones.
    std::vector<report::Document> documentos;
};

// The answer is always 19 characters: two codes padded with spaces to nine each and a comma
// between them. "A1" takes seven spaces after it, and the leading space of " A1" is kept, so it
// takes six.
TEST_F(ListadosGeneralesTest, LimitesCodRespuestaPorTeclado) {
    struct Caso {
        const char *desde, *hasta, *respuesta;
    };
    // nullptr: the default left as it is.
    const Caso casos[] = {{nullptr, nullptr, "         ,ZZZZZZZZZ"},
                          {"A1", nullptr, "A1       ,ZZZZZZZZZ"},
                          {"", "B", "         ,B        "},
                          {"C", "", "C        ,         "},
                          {" A1", "123456789", " A1      ,123456789"}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.respuesta);
        // A leftover answer is planted first, so that finding it empty proves the constructor
        // cleared it.
        shell::ponerValorRetorno("antes");
        LimitesCod d;  // clears the answer at load
        EXPECT_TRUE(shell::ValorRetorno().toString().isEmpty());
        abrir(d);
        EXPECT_EQ(d.windowTitle(), "Seleccionar Contribuyentes ...");
        EXPECT_EQ(foco(), d.Cmp[0]);
        EXPECT_EQ(d.Cmp[1]->text(), "ZZZZZZZZZ");
        EXPECT_TRUE(d.ImBrw->isVisible());
        // The browse button is shared by both boxes. Its Tag holds the index of the one with the
        // focus, and so goes from 0 to 1 after Enter.
        EXPECT_EQ(d.ImBrw->property("Tag").toString(), "0");
        if (c.desde) QTest::keyClicks(d.Cmp[0], c.desde);
        QTest::keyClick(d.Cmp[0], Qt::Key_Return);
        ASSERT_EQ(foco(), d.Cmp[1]);
        EXPECT_EQ(d.ImBrw->property("Tag").toString(), "1");
        // The upper limit opens with its default text, so it has to be emptied before typing; the
        // lower one starts blank and can be typed into directly.
        if (c.hasta) escribir(d.Cmp[1], c.hasta);
        QTest::keyClick(d.Cmp[1], Qt::Key_Return);
        EXPECT_EQ(d.result(), QDialog::Accepted);
        EXPECT_EQ(shell::ValorRetorno().toString(), c.respuesta);
        EXPECT_EQ(shell::ValorRetorno().toString().size(), 19);
        shell::limpiarValorRetorno();
    }
    EXPECT_TRUE(guion.mostrados().empty());
}

// One blank limit is accepted, as the keyboard cases show, but not both, and a box holding only
// spaces counts as blank. The dialog then stays open with the focus on the first box.
TEST_F(ListadosGeneralesTest, LimitesCodSinLimitesSeQuedaYSalirNoResponde) {
    LimitesCod d;
    abrir(d);
    escribir(d.Cmp[1], "  ");
    QTest::keyClicks(d.Cmp[0], " ");
    guion.esperarMensaje("Verificar los siguientes datos:\n\n- Se ha de informar algún límite.\n");
    QTest::mouseClick(d.CmOp[1], Qt::LeftButton);
    EXPECT_EQ(guion.pendientes(), 0);
    EXPECT_EQ(guion.mostrados().back().titulo, "Validaciones");
    EXPECT_TRUE(d.isVisible());
    EXPECT_EQ(foco(), d.Cmp[0]);
    // Escape leaves the dialog with Shift held down too, and no answer is set.
    QTest::keyClick(d.Cmp[0], Qt::Key_Escape, Qt::ShiftModifier);
    EXPECT_EQ(d.result(), QDialog::Rejected);
    EXPECT_TRUE(shell::ValorRetorno().toString().isEmpty());
}

// The first round ends on suppliers above the threshold. The second round shows that the dialog
// does not remember this and opens again on customers and all.
TEST_F(ListadosGeneralesTest, LimitesCliProAbreSiempreEnClientesYTodos) {
    for (int vez = 0; vez < 2; ++vez) {
        SCOPED_TRACE(vez);
        listados::LadoListado.clear();
        LimitesCliPro d;
        abrir(d);
        EXPECT_EQ(d.windowTitle(), "Límites listado - Clientes");
        EXPECT_TRUE(d.Op2[0]->isChecked());
        EXPECT_TRUE(d.Op[0]->isChecked());
        EXPECT_EQ(listados::LadoListado, "C");
        EXPECT_EQ(d.Cmp[0]->text(), "A1");
        EXPECT_EQ(foco(), d.Cmp[0]);
        // Suppliers above the threshold, chosen with the mouse; Enter names the taxpayer.
        QTest::mouseClick(d.Op[1], Qt::LeftButton);
        QTest::mouseClick(d.Op2[1], Qt::LeftButton);
        EXPECT_EQ(d.windowTitle(), "Límites listado - Proveedores");
        // Choosing an option sends the focus back to the code, so Enter there is still needed to
        // name the taxpayer and reach the accept button.
        EXPECT_EQ(foco(), d.Cmp[0]);
        QTest::keyClick(d.Cmp[0], Qt::Key_Return);
        EXPECT_EQ(d.Cmp[1]->text(), "MARTIN LOPEZ, ANA");
        EXPECT_EQ(foco(), d.CmOp[1]);
        QTest::keyClick(d.CmOp[1], Qt::Key_Space);
        // The answer carries the code and the filter letter only. The side travels apart, in
        // LadoListado, and a caller needs both.
        EXPECT_EQ(shell::ValorRetorno().toString(), "A1|M");
        EXPECT_EQ(listados::LadoListado, "P");
        shell::limpiarValorRetorno();
    }
}

// The same message appears under two titles: "Información" when Enter is pressed in the box,
// "Validar" when accepting. An unknown code does not beep, while a blank one gives a beep and no
// message.
TEST_F(ListadosGeneralesTest, LimitesCliProRehusaCodigosDesconocidos) {
    LimitesCliPro d;
    abrir(d);
    escribir(d.Cmp[0], "ZZ");
    guion.esperarMensaje("El código no existe.");
    QTest::keyClick(d.Cmp[0], Qt::Key_Return);
    EXPECT_EQ(guion.mostrados().back().titulo, "Información");
    EXPECT_EQ(foco(), d.Cmp[0]);
    // Characters a code cannot hold are not typed.
    QTest::keyClicks(d.Cmp[0], "*/");
    EXPECT_EQ(d.Cmp[0]->text(), "ZZ");
    guion.esperarMensaje("El código no existe.");
    QTest::mouseClick(d.CmOp[1], Qt::LeftButton);
    EXPECT_EQ(guion.mostrados().back().titulo, "Validar");
    EXPECT_TRUE(d.isVisible());
    EXPECT_EQ(guion.pitidos(), 0);
    escribir(d.Cmp[0], "");
    QTest::keyClick(d.Cmp[0], Qt::Key_Return);
    EXPECT_EQ(guion.pitidos(), 1);
    EXPECT_EQ(guion.pendientes(), 0);
}

// Runs ListadoContribuyentes with limits typed into its dialog.
void listarContribuyentes(const QString& desde, const QString& hasta) {
    // The handler is armed first because ListadoContribuyentes does not return until its dialog
    // has closed. The limits are set directly, without passing the key handling, and Enter in the
    // second box accepts them.
    alAparecer<LimitesCod>([desde, hasta](LimitesCod& d) {
        d.Cmp[0]->setText(desde);
        d.Cmp[1]->setText(hasta);
        QTest::keyClick(d.Cmp[1], Qt::Key_Return);
    });
    listados::ListadoContribuyentes();
}

// Codes are compared as text, so the range A to B takes in A1 but not B2, which sorts after B. The
// rows come out by surname, not by code. Limits given in reverse select the same rows and turn the
// order round.
TEST_F(ListadosGeneralesTest, ContribuyentesPorRangoEnCualquierOrden) {
    struct Caso {
        const char *desde, *hasta;
        QStringList esperados;
    };
    const Caso casos[] = {{"", "ZZZZZZZZZ", {"B2", "A1", "C3"}},  // ALONSO, MARTIN, ZAPATA
                          {"A", "B", {"A1"}},
                          {"C9", "A", {"C3", "A1", "B2"}},  // reversed: the same rows, descending
                          {"B", "A", {"A1"}},
                          {"X", "Y", {}}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.desde) + "-" + c.hasta);
        documentos.clear();
        listarContribuyentes(c.desde, c.hasta);
        ASSERT_EQ(documentos.size(), 1u);  // shown even when empty
        EXPECT_EQ(codigos(texto()), c.esperados) << texto().toStdString();
        // Once the listing is over, its query must no longer be open.
        EXPECT_EQ(listados::deQor().abierto(listados::Comando::Contribuyentes), nullptr);
    }
    documentos.clear();
    shell::GrabarIni(shell::FicheroIni, "General", "NombreEmpresa", "ASESORIA PRUEBA");
    listarContribuyentes("", "ZZZZZZZZZ");
    const QString t = texto();
    EXPECT_EQ(documentos[0].orientation, QPageLayout::Portrait);
    for (const char* esperado : {"Contribuyentes", "Listado Contribuyentes", "Apellidos y Nombre", "C.Postal",
                                 "MARTIN LOPEZ ANA", "CALLE MAYOR", "28001", "MADRID", "910000001", "S/N",
                                 "ASESORIA PRUEBA", "02/04/2024", "Página             de"})
        EXPECT_TRUE(t.contains(QString::fromUtf8(esperado))) << esperado << "\n" << t.toStdString();
    // SOLO is the surname of S9, whose code lies within the range; it stays out because it does
    // not belong to this application.
    EXPECT_FALSE(t.contains("SOLO"));
    captura(0, "contribuyentes");
}

// Runs the query on its own, so a wrong row here points to the filter and not to the dialog or the
// report. On the customers' side, "T" leaves out the two suppliers, which have neither sales nor
// rental income.
TEST_F(ListadosGeneralesTest, FiltrosDeClientesYProveedores) {
    struct Caso {
        const char *lado, *filtro;
        QStringList nifs;
    };
    const Caso casos[] = {
        {"C", "T", {"C0000001", "C0000002", "C0000003", "C0000004"}},  // whatever the Baja; rent income counts
        {"C", "M", {"C0000002"}},                                      // 3005.06 out, Baja "No" out
        {"P", "T", {"P0000005", "P0000006"}},
        {"P", "M", {"P0000005"}},  // purchases of 100 with a rental expense of 1
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.lado) + c.filtro);
        auto rs = listados::deQor().ClientesPro("A1", listados::FiltroCliPro(c.lado, c.filtro));
        QStringList nifs;
        const int k = rs->columns().indexOf("Nif");
        for (rs->moveFirst(); !rs->eof(); rs->moveNext()) nifs << rs->value(k).toString();
        EXPECT_EQ(nifs, c.nifs);
    }
}

// Runs ListadoCliPro through its dialog: side, filter, code.
void elegirCliPro(LimitesCliPro& d, int lado, int filtro, const QString& codigo) {
    // Options are clicked before the code is written. In Op2, 0 is customers and 1 suppliers; in
    // Op, 0 is all and 1 those above the threshold. The code is never confirmed with Enter, so
    // accepting has to validate it by itself.
    d.Op2[lado]->click();
    d.Op[filtro]->click();
    d.Cmp[0]->setText(codigo);
    d.CmOp[1]->click();
}

TEST_F(ListadosGeneralesTest, ClientesConNotaYTotalesYProveedores) {
    alAparecer<LimitesCliPro>([](LimitesCliPro& d) { elegirCliPro(d, 0, 0, "A1"); });
    listados::ListadoCliPro();
    ASSERT_EQ(documentos.size(), 1u);
    const QString t = texto();
    EXPECT_EQ(documentos[0].orientation, QPageLayout::Landscape);
    // The total adds the four customers: 3005.06 + 3005.07 + 3005.07 - 150.00 = 8865.20. The
    // negative row itself is printed with a minus sign.
    for (const char* esperado :
         {"Listado de Clientes", "Listado Clientes-Proveedores", "Ejercicio 2024", "Código  A1 - MARTIN LOPEZ ANA",
          "V  E  N  T  A  S", "Trimestre 1", "TOTAL", "Ingresos Alquiler ", "CLIENTE ABONOS", "-150,00", "20,00",
          "3.005,07", "Totales . . . . . . . . . . . . . . . .", "8.865,20"})
        EXPECT_TRUE(t.contains(QString::fromUtf8(esperado))) << esperado << "\n" << t.toStdString();
    EXPECT_FALSE(t.contains("NOTA:"));
    EXPECT_FALSE(t.contains("PROVEEDOR"));
    captura(0, "clientes");

    // Sales summing below zero show in parentheses; "M" prints the note.
    sql(datos.apl(), "UPDATE " + datos.apl().table("ClientesProveedores") +
                         " SET VolumenVentas = -10000, VolumenVentas1T = -10000 WHERE Contador = 4");
    documentos.clear();
    alAparecer<LimitesCliPro>([](LimitesCliPro& d) { elegirCliPro(d, 0, 0, "A1"); });
    listados::ListadoCliPro();
    ASSERT_EQ(documentos.size(), 1u);
    // With customer 4 now at -10000, the other three add up to 9015.20 and the total is -984.80.
    // Unlike a row, the total shows this in parentheses.
    EXPECT_TRUE(texto().contains("(984,80)")) << texto().toStdString();

    documentos.clear();
    alAparecer<LimitesCliPro>([](LimitesCliPro& d) { elegirCliPro(d, 1, 1, "A1"); });
    listados::ListadoCliPro();
    ASSERT_EQ(documentos.size(), 1u);
    const QString p = texto();
    for (const char* esperado : {"Listado de Proveedores", "C  O  M  P  R  A  S", "Retención", "PROVEEDOR ALQUILER",
                                 "NOTA: sólo mayores de 3.005,06 euros"})
        EXPECT_TRUE(p.contains(QString::fromUtf8(esperado))) << esperado << "\n" << p.toStdString();
    EXPECT_FALSE(p.contains("PROVEEDOR PEQUE"));
    captura(0, "proveedores");
}

// With no rows the listing gives a message and opens its dialog again, until the user cancels. No
// document may be presented and no query may stay open.
TEST_F(ListadosGeneralesTest, SinClientesElMensajeYElDialogoOtraVez) {
    int dialogos = 0;
    alAparecer<LimitesCliPro>([&](LimitesCliPro& d) {
        ++dialogos;
        guion.esperarMensaje("No existe información para listar.");
        elegirCliPro(d, 0, 0, "B2");
        // The handler for the second dialog is armed from inside the first, so that it is in place
        // when the listing reopens the dialog. Cancelling there is what lets ListadoCliPro return.
        alAparecer<LimitesCliPro>([&](LimitesCliPro& otro) {
            ++dialogos;
            EXPECT_TRUE(otro.Op2[0]->isChecked());
            otro.CmOp[0]->click();
        });
    });
    listados::ListadoCliPro();
    EXPECT_EQ(dialogos, 2);
    EXPECT_TRUE(documentos.empty());
    EXPECT_EQ(guion.pendientes(), 0);
    EXPECT_EQ(listados::deQor().abierto(listados::Comando::ClientesPro), nullptr);
}

// The choices of the customers' dialog show their whole texts, side by side.
TEST_F(ListadosGeneralesTest, LimitesCliProTextosEnteros) {
    LimitesCliPro d;
    abrir(d);
    // Each pair is checked in three ways: every option is at least as wide as its text asks for,
    // none runs past the right edge of the dialog, and the first ends before the second begins.
    // Positions are mapped to the dialog so that they can be compared whatever the parent of each
    // option.
    for (const auto& par : {d.Op2, d.Op}) {
        for (QRadioButton* o : par) {
            EXPECT_LE(o->sizeHint().width(), o->width()) << o->text().toStdString();
            EXPECT_LE(o->mapTo(&d, QPoint(o->width(), 0)).x(), d.width()) << o->text().toStdString();
        }
        EXPECT_LE(par[0]->mapTo(&d, QPoint(par[0]->width(), 0)).x(), par[1]->mapTo(&d, QPoint(0, 0)).x());
    }
}

// The common look colours the page header's taxpayer labels; the column
// headings are not among them.
TEST_F(ListadosGeneralesTest, CabecerasDeColumnaSinColorDeDatos) {
    for (auto crear : {&listados::CrearRptContribuyentes, &listados::CrearRptClientes, &listados::CrearRptProveedor}) {
        auto r = crear();
        // FormatearInforme applies the common look to the report in place, so the controls are
        // examined after it.
        mnt::FormatearInforme(*r);
        for (const auto& c : r->pageHeader().controls())
            if (c->caption() == "N.I.F." || c->caption() == "Apellidos y Nombre" || c->caption() == QString::fromUtf8("Código")) {
                EXPECT_EQ(c->backStyle(), report::BackStyle::Transparent) << c->name().toStdString();
            }
    }
}

TEST_F(ListadosGeneralesTest, OpcionesDeLaVentanaPrincipal) {
    // Links the listings to the option numbers, and so must come before any LlamarListado.
    listados::ConectarListados();
    // Accepting the default limits covers all codes, so the three taxpayers of this application
    // are listed by surname.
    alAparecer<LimitesCod>([](LimitesCod& d) { QTest::keyClick(d.Cmp[1], Qt::Key_Return); });
    shell::LlamarListado(21);
    ASSERT_EQ(documentos.size(), 1u);
    EXPECT_EQ(codigos(texto()), (QStringList{"B2", "A1", "C3"}));

    alAparecer<LimitesCliPro>([](LimitesCliPro& d) { elegirCliPro(d, 1, 0, "A1"); });
    shell::LlamarListado(22);
    ASSERT_EQ(documentos.size(), 2u);
    // The first document was not cleared, so this listing is at index 1. The small supplier
    // appears because the filter chosen is "all".
    EXPECT_TRUE(texto(1).contains("PROVEEDOR PEQUE"));

    // 15: the taxpayer browse, then the record card of the one chosen.
    QString tag, nombre;
    // The handler for the card is armed inside the one for the browse, before RetornaValor,
    // because taking the row is what opens the card. Closing the card with reject lets the option
    // finish, and only then are tag and nombre read.
    alAparecer<mnt::BrwMnt>([&](mnt::BrwMnt& b) {
        b.situarEn(1);  // by code: B2
        alAparecer<mnt::Ficha>([&](mnt::Ficha& f) {
            tag = f.Tag();
            nombre = f.TextoPublico();
            f.reject();
        });
        b.RetornaValor();
    });
    shell::LlamarListado(15);
    EXPECT_EQ(tag, "B2");
    EXPECT_EQ(nombre, "ALONSO RUIZ LUIS");
}

}  // namespace
}  // namespace tesmira::pruebas
