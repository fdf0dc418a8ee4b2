// The print dialog from the running program: the connection the program makes
// at start-up, the forms panel's "I&mprimir" and the 184 panel's "Imprimir",
// each printing its draft to a PDF; and pictures of the dialogs.
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>

#include "forms/impresos_pan184.h"
#include "forms/impresos_reales.h"
#include "imprimir_prueba.h"
#include "maintenance/seleccion.h"
#include "output/imprimir.h"
#include "output/telematica184.h"
#include "output/telematica_informativas.h"
#include "platform/ui/impresora.h"
#include "support/al_aparecer.h"
#include "support/leer_pdf.h"

namespace tesmira::pruebas {
namespace {

void guardarCaptura(QWidget& w, const QString& carpeta, const QString& nombre) {
    const QImage img = w.grab().toImage();
    // An ASSERT leaves only this helper. The calling test goes on, already marked as failed.
    ASSERT_FALSE(img.isNull());
    EXPECT_TRUE(img.save(carpetaCapturas(carpeta) + "/" + nombre));
}

// Redirects printing to a PDF in the captures folder and connects the print dialog as the program
// does. The tests drive the panels from callbacks that run while the windows are open, and read
// the PDF or the written file once those windows have closed.
class ImprimirDesdePrincipal : public ImpresoDesdePrincipal {
protected:
    void SetUp() override {
        ImpresoDesdePrincipal::SetUp();
        shell::PathDatos = entorno.datos.carpeta();
        output::ConectarDialogoImprimir();
        pdf = capturas.path() + "/borrador.pdf";
        // From here on a draft goes to this file and not to a printer, and the file's path is what
        // the dialog shows as the printer's name.
        ui::imprimirEnPdf(pdf);
        // The dialog checks the output folder whatever the option.
        shell::GrabarIni(shell::FicheroIni, "General", "PathInternet", capturas.path() + "/");
    }
    void TearDown() override {
        // The connections outlive the fixture, so they are undone here or the next test would
        // start with them.
        forms::ConectarImprimir(nullptr);
        shell::DesconectarVentana(QString::fromLatin1(shell::ventana::ImpresosPan184));
        ImpresoDesdePrincipal::TearDown();
    }
    QString pdf;
};

TEST_F(ImprimirDesdePrincipal, TheFormsPanelPrintsTheDraftOfA130) {
    // These flags prove that the callbacks ran. Without them a dialog that never appeared would
    // skip its checks and go unnoticed.
    bool dialogo = false, paginas = false;
    abrir(11, "1", [&](forms::ImpresosPan& pan) {
        teclear(pan, {"4321,00"});
        // Arranged before the menu entry is triggered, because the dialog holds up the code below
        // until it closes.
        alAparecer<output::Imprimir>([&](output::Imprimir& d) {
            dialogo = true;
            EXPECT_EQ(d.windowTitle(), "Tipo de impresión");
            EXPECT_EQ(d.LbModelo->text(), "Modelo 130");
            EXPECT_EQ(d.LbCod->text(), "Código A01 ");
            EXPECT_TRUE(d.Op[4]->isChecked());
            EXPECT_EQ(d.Cmp[0]->text(), "A01.130");
            // The dialog works on the panel's own open return, so the amount just typed is printed
            // without having been saved.
            EXPECT_EQ(d.estado.impreso, &pan.impreso);
            // Must be waiting before the draft is accepted, since that click is what opens the
            // page choice.
            alAparecer<output::Imprimir2>([&](output::Imprimir2& w) {
                paginas = true;
                guardarCaptura(w, capturas.path(), "Imprimir2.png");
                w.Op[1]->click();
                w.CmOp[1]->click();
            });
            d.Op[3]->click();
            d.CmOp[1]->click();
            // A draft leaves the dialog open for another choice.
            EXPECT_TRUE(d.isVisible());
            // As the draft did not close the dialog, the test has to; otherwise the panel's menu
            // call would not return.
            d.CmOp[0]->click();
        });
        pan.MImprimir->trigger();
        cerrarSinGrabar(pan);
    });
    EXPECT_TRUE(dialogo);
    EXPECT_TRUE(paginas);
    const Pdf r = leerPdf(pdf);
    ASSERT_EQ(r.paginas, 1);
    // Typed as 4321,00 and printed with the separator for thousands.
    EXPECT_TRUE(r.textos[0].contains("4.321,00"));
}

TEST_F(ImprimirDesdePrincipal, The184PanelPrintsItsDraftThroughTheDialog) {
    forms::ConectarImpresosPan184();
    bool hecho = false;
    // The callback may be given a window more than once. The code selection is answered whenever
    // it is visible, while hecho lets the panel's part run a single time.
    ejecutarAtendiendo(3, [&](QWidget* w) {
        if (auto* s = qobject_cast<mnt::SelecCodigo*>(w); s && s->isVisible()) {
            s->Cmp[0]->setText("A01");
            s->Aceptar();
        } else if (auto* p = qobject_cast<forms::ImpresosPan184*>(w); p && p->HojaActual == 0 && !hecho) {
            // Set before the work starts, so that a further call while the print dialog is open
            // finds it done.
            hecho = true;
            ASSERT_EQ(forms::PanelAbierto184(), p);
            bool dialogo = false;
            alAparecer<output::Imprimir>([&](output::Imprimir& d) {
                dialogo = true;
                EXPECT_EQ(d.LbModelo->text(), "Modelo 184");
                EXPECT_EQ(d.Op[0]->text(), "PDF (No válido para su presentación)");
                guardarCaptura(d, capturas.path(), "Imprimir_184.png");
                // The answers are arranged before the click that raises the questions. Answering
                // No to printing every sheet is why the PDF has one page.
                guion.esperarMensaje("Pulse <Sí> para imprimir todas las hojas.", Respuesta::No);
                guion.esperarMensaje("El borrador ha sido enviado a la impresora '" + pdf + "'.");
                d.Op[3]->click();
                d.CmOp[1]->click();
                EXPECT_TRUE(d.isVisible());
                d.CmOp[0]->click();
            });
            p->CmOp[5]->click();
            EXPECT_TRUE(dialogo);
            // Closes the panel, which lets ejecutarAtendiendo come to its end.
            p->CmOp[0]->click();
        }
    });
    EXPECT_TRUE(hecho);
    const Pdf r = leerPdf(pdf);
    ASSERT_EQ(r.paginas, 1);
    EXPECT_TRUE(r.textos[0].contains("12345678Z"));
}

// Two payees typed into a 190 on the forms panel, then "Presentación &Telemática" and
// "&Aceptar": the file is written from the panel's open return, unsaved, and copied.
TEST_F(ImprimirDesdePrincipal, The190PanelWritesItsTelematicFileThroughTheDialog) {
    output::ConectarTelematicaInformativas();
    // A destructor does the disconnecting so that it also happens when an ASSERT leaves the test
    // early.
    struct Desconectar {
        ~Desconectar() { output::DesconectarEscritores(); }
    } desconectar;
    const forms::fuente::ModeloFuente m = modelo("190");
    bool dialogo = false;
    abrir(4, "A", [&](forms::ImpresosPan& pan) {
        // The pairs are a field and its text. Fields 6 and 94 are the names of two payees, who end
        // up in the second and third records.
        teclear(pan, teclasHasta(m, "A", 1, {{6, "PERCEPTOR UNO"}, {10, "1000"}, {94, "PERCEPTOR DOS"}}));
        alAparecer<output::Imprimir>([&](output::Imprimir& d) {
            dialogo = true;
            d.Op[4]->click();
            d.Cmp[0]->setText("A01.190");
            guion.esperarMensaje("El proceso de grabación ha terminado.");
            d.CmOp[1]->click();
        });
        pan.MImprimir->trigger();
        cerrarSinGrabar(pan);
    });
    EXPECT_TRUE(dialogo);
    QFile f(capturas.path() + "/A01.190");
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QList<QByteArray> r = f.readAll().split('\n');
    ASSERT_EQ(r.size(), 4);  // three records and nothing after the last line break
    // Record type 1, model 190, year 2024 and the NIF of nine characters: 1 + 3 + 4 + 9 = 17.
    EXPECT_EQ(r[0].left(17), "1190202412345678Z");
    EXPECT_EQ(r[1].mid(35, 40).trimmed(), "PERCEPTOR UNO");
    // A blank for the sign and thirteen digits in cents, so 1000 becomes 0000000100000.
    EXPECT_EQ(r[1].mid(80, 14), " 0000000100000");
    EXPECT_EQ(r[2].mid(35, 40).trimmed(), "PERCEPTOR DOS");
}

// A partner typed into the 184 panel, then "Presentación Telemática" and "&Aceptar":
// the file is written from the panel's tables and copied to the output folder.
TEST_F(ImprimirDesdePrincipal, The184PanelWritesItsTelematicFileThroughTheDialog) {
    forms::ConectarImpresosPan184();
    output::ConectarTelematica184();
    struct Desconectar {
        ~Desconectar() { output::DesconectarEscritores(); }
    } desconectar;
    bool hecho = false, dialogo = false;
    ejecutarAtendiendo(3, [&](QWidget* w) {
        if (auto* s = qobject_cast<mnt::SelecCodigo*>(w); s && s->isVisible()) {
            s->Cmp[0]->setText("A01");
            s->Aceptar();
        } else if (auto* p = qobject_cast<forms::ImpresosPan184*>(w); p && p->HojaActual == 0 && !hecho) {
            hecho = true;
            p->Cb->setCurrentIndex(3);
            // setCurrentIndex does not emit activated, which Qt keeps for a choice made by the
            // user, so the test emits it itself.
            emit p->Cb->activated(3);
            QApplication::processEvents();
            p->ponerTexto(170, "11111111H");
            p->ponerTexto(172, "PEREZ  RUIZ");
            p->ponerTexto(180, "1234,5");
            p->CmOp[7]->click();  // Grabar
            // The file is made from the tables, so the partner must have been saved before the
            // dialog opens.
            EXPECT_FALSE(p->HayCambios);
            alAparecer<output::Imprimir>([&](output::Imprimir& d) {
                dialogo = true;
                guion.esperarMensaje("El proceso de grabación ha terminado.");
                d.Op[4]->click();
                d.CmOp[1]->click();
                // Unlike a draft, a finished telematic file ends the dialog by itself.
                EXPECT_TRUE(d.terminado());
            });
            p->CmOp[5]->click();
            p->CmOp[0]->click();
        }
    });
    EXPECT_TRUE(hecho);
    EXPECT_TRUE(dialogo);
    QFile f(capturas.path() + "/A01.184");
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QList<QByteArray> lineas = f.readAll().split('\n');
    // Two records, each with its line break, and the empty piece that split leaves after the last
    // one.
    ASSERT_EQ(lineas.size(), 3);
    EXPECT_EQ(lineas[2], "");
    // 500 characters of record plus the carriage return that remains when splitting at the line
    // feed.
    EXPECT_EQ(lineas[0].size(), 501);
    EXPECT_TRUE(lineas[0].startsWith("1184202412345678Z")) << lineas[0].toStdString();
    // Nine digits that count the partners, here the one typed above.
    EXPECT_EQ(lineas[0].mid(135, 9), "000000001");
    EXPECT_EQ(lineas[1].mid(0, 26), "2184202412345678Z11111111H");
    // The two spaces typed between the surnames have become one.
    EXPECT_EQ(lineas[1].mid(35, 11), "PEREZ RUIZ ");
    // The key S, the code A01, a blank for the sign and twelve digits in cents: 1234,5 becomes
    // 000000123450.
    EXPECT_EQ(lineas[1].mid(75, 1) + lineas[1].mid(92, 16), "SA01 000000123450");
    EXPECT_EQ(lineas[1].right(1), "\r");
}

// Pictures of the dialog as a 303 and a 110 open it, for a look.
TEST_F(DialogoImprimir, PicturesOfTheDialog) {
    QTemporaryDir otra;
    for (const char* m : {"303", "110"}) {
        auto d = abrir(m, "1", "1", "EA01", true);
        guardarCaptura(*d, otra.path(), QStringLiteral("Imprimir_%1.png").arg(m));
        d->close();
    }
}

}  // namespace
}  // namespace tesmira::pruebas
