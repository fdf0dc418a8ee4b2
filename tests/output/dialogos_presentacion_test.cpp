// The filing dialogs: the file name GrabaTelema proposes and what its buttons
// copy and hand over, the presented returns of a taxpayer with their receipts,
// and the choice of the presenter's certificate.
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include "ficheros_prueba.h"
#include "fixtures/services/certificados_prueba.h"
#include "forms/principal_prueba.h"
#include "maintenance/consultas.h"
#include "maintenance/mnt_prueba.h"
#include "output/dialogos_presentacion.h"
#include "output/escritores.h"
#include "output/imprimir.h"
#include "output/modulos_impresion.h"
#include "shell/ajustes.h"
#include "shell/certificados.h"
#include "shell/estado_dialogos.h"
#include "shell/hogar_temporal.h"
#include "shell/opciones.h"
#include "support/al_aparecer.h"
#include "support/dialogos_guion.h"
#include "support/escritorio_guion.h"

namespace tesmira::pruebas {
namespace {

using output::EstadoImprimir;

// ASSERT can only be used in a function that returns nothing. This wrapper lets abrir, which
// returns a dialog, make the check as well.
void escribirOk(const QString& ruta, const QByteArray& datos) { ASSERT_TRUE(escribir(ruta, datos)); }

QString capturas(const HogarTemporal& hogar) { return carpetaCapturas(hogar.raiz() + "capturas"); }

// Replaces the delivery to the agency with a list, so that a test can see what would have been
// handed over. The output folder is set in the test's own settings, and abrir leaves a file in the
// temporary folder for the dialog to copy.
class Presentacion : public ::testing::Test {
protected:
    void SetUp() override {
        temporal = shell::DirectorioTemporal();
        salida = hogar.raiz() + "salida/";
        QDir().mkpath(salida);
        shell::GrabarIni(shell::FicheroIni, "General", "PathInternet", salida);
        output::ConectarEntregaAEAT([this](const output::EntregaAEAT& e, EstadoImprimir&) { entregas.push_back(e); });
    }
    // The connected function keeps a pointer to this fixture and must not outlast it.
    void TearDown() override { output::ConectarEntregaAEAT(nullptr); }

    // The dialog as a print module opens it, activated.
    std::unique_ptr<output::GrabaTelema> abrir(const QString& tag, const QString& modelo, EstadoImprimir* e) {
        // The content names its own tag, "fichero 303.LAS" for instance, so a copy can be told
        // from any other file.
        escribirOk(temporal + tag, "fichero " + tag.toLatin1());
        auto d = std::make_unique<output::GrabaTelema>(e);
        d->Tag = tag;
        d->Modelo = modelo;
        // Activation works out the proposed name and the visible buttons from Tag, Modelo and the
        // print state, so these have to be set first.
        d->Form_Activate();
        return d;
    }

    HogarTemporal hogar;
    DialogosGuion guion;
    InstalarDialogos instalado{guion};
    QString temporal, salida;
    std::vector<output::EntregaAEAT> entregas;
};

// Builds the labels of the print dialog, from whose text GrabaTelema takes the code and the model:
// "Código 12345 " with "Modelo 303" proposes 12345.303.
EstadoImprimir conCodigo(const QString& lbCod, const QString& modelo) {
    EstadoImprimir e;
    e.LbCod = lbCod;
    e.LbModelo = "Modelo " + modelo;
    return e;
}

// The proposed name is the code, a dot and the model. A code longer than nine characters is cut,
// ABCDEFGHIJK giving ABCDEFGHI.184. With no code in the label, or no print dialog at all, the name
// of the file itself is proposed. The same table shows when sending and the PDF box are offered.
TEST_F(Presentacion, GrabaTelemaProponeElNombreYLosBotones) {
    struct Caso {
        const char* lbCod;  // nullptr: no print dialog open
        const char* modeloDialogo;
        const char* tag;
        const char* nombre;
        bool enviar, pdf;
        const char* modelo;
    } casos[] = {
        {"Código 12345 ", "390", "390.LAS", "12345.390", true, false, "390"},
        {"Código 12345 ", "349", "349.LAS", "12345.349", false, false, "349"},
        {"Código 12345 ", "347", "347.LAS", "12345.347", true, true, "347"},
        {"Código 12345 ", "303", "303.LAS", "12345.303", true, false, "303"},
        {"Código ABCDEFGHIJK ", "184", "184.LAS", "ABCDEFGHI.184", true, false, "184"},
        {"Código", "303", "303.LAS", "303.LAS", false, false, "303"},
        {nullptr, "", "190.LAS", "190.LAS", true, false, "190"},
        {nullptr, "", "347.LAS", "347.LAS", false, true, "347"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.tag + std::string(" ") + (c.lbCod ? c.lbCod : "-"));
        EstadoImprimir e = conCodigo(c.lbCod ? QString::fromUtf8(c.lbCod) : QString(), c.modeloDialogo);
        auto d = abrir(c.tag, QString::fromLatin1(c.tag).left(3), c.lbCod ? &e : nullptr);
        EXPECT_EQ(d->Cmp[0]->text(), c.nombre);
        EXPECT_EQ(d->Cmp[1]->text(), salida);
        // The dialog is never shown in this test, so isVisible would be false for every button.
        // isHidden tells whether it was hidden on purpose.
        EXPECT_EQ(!d->CmOp[1]->isHidden(), c.enviar);
        EXPECT_EQ(!d->ChPdf->isHidden(), c.pdf);
        EXPECT_EQ(d->Modelo, c.modelo);
        EXPECT_EQ(d->origen(), temporal + c.tag);
    }
    // No output folder: the temporary one.
    shell::GrabarIni(shell::FicheroIni, "General", "PathInternet", "");
    EXPECT_EQ(abrir("190.LAS", "190", nullptr)->Cmp[1]->text(), temporal);
}

TEST_F(Presentacion, GrabarCopiaYEnviarEntrega) {
    EstadoImprimir e = conCodigo("Código 12345 ", "303");
    // A file left from before, there to show that sending removes it.
    escribirOk(temporal + "340Pre.las", "x");
    auto d = abrir("303.LAS", "303", &e);
    QSignalSpy cerrado(d.get(), &QDialog::finished);
    // Button 1 copies the file and then delivers it; button 2, used further on, only copies.
    d->CmOp_Click(1);
    EXPECT_EQ(leerTexto(salida + "12345.303"), "fichero 303.LAS");
    ASSERT_EQ(entregas.size(), 1u);
    // What is delivered is the copy in the output folder, not the temporary original.
    EXPECT_EQ(entregas[0].fichero, salida + "12345.303");
    EXPECT_EQ(entregas[0].modelo, "303");
    EXPECT_EQ(entregas[0].modo, 4);
    EXPECT_FALSE(QFile::exists(temporal + "340Pre.las"));
    EXPECT_EQ(cerrado.count(), 1);

    // "Grabar" into a folder that does not exist yet, typed without its final slash.
    const QString nueva = hogar.raiz() + "Nueva Carpeta";
    auto g = abrir("349.LAS", "349", &e);
    g->Cmp[1]->setText(nueva);
    // The two messages are arranged in the order they appear: the question about the folder, then
    // the end of the copy.
    guion.esperarMensaje("El Directorio no existe. ¿Desea crearlo ahora?", Respuesta::Si);
    guion.esperarMensaje("El proceso de grabación ha terminado.");
    g->CmOp_Click(2);
    EXPECT_EQ(leerTexto(nueva + "/12345.349"), "fichero 349.LAS");
    // The folder chosen becomes the stored output folder, and its final slash is added.
    EXPECT_EQ(shell::LeerIniLargo(shell::FicheroIni, "General", "PathInternet"), nueva + "/");
    // Still the single delivery of the first dialog: saving alone hands nothing over.
    EXPECT_EQ(entregas.size(), 1u);

    // Refused: nothing is made.
    auto n = abrir("349.LAS", "349", &e);
    n->Cmp[1]->setText(hogar.raiz() + "otra");
    guion.esperarMensaje("El Directorio no existe.", Respuesta::No);
    n->CmOp_Click(2);
    EXPECT_FALSE(QFileInfo::exists(hogar.raiz() + "otra"));
}

TEST_F(Presentacion, GrabarSobreElPropioFicheroNoHaceNada) {
    auto d = abrir("190.LAS", "190", nullptr);
    // With the proposed name untouched, the target is now the very file to be copied.
    d->Cmp[1]->setText(temporal);
    QSignalSpy cerrado(d.get(), &QDialog::finished);
    d->CmOp_Click(2);
    d->CmOp_Click(1);
    EXPECT_EQ(cerrado.count(), 0);
    EXPECT_TRUE(guion.mostrados().empty());
    EXPECT_TRUE(entregas.empty());
    // The file must survive: clearing the target before copying would have destroyed the source.
    EXPECT_EQ(leerTexto(temporal + "190.LAS"), "fichero 190.LAS");
}

TEST_F(Presentacion, GrabaTelemaAvisaDeLoQueNoSePuede) {
    auto d = abrir("190.LAS", "190", nullptr);
    QSignalSpy cerrado(d.get(), &QDialog::finished);
    // The first two cases give a folder "x" that was never made, yet only the name is complained
    // about, so the name is checked before the folder. A folder of one blank counts as not given.
    struct Caso { const char* nombre; const char* carpeta; const char* mensaje; } casos[] = {
        {"", "x", "El nombre del fichero debe estar informado."},
        {"../190", "x", "El nombre del fichero no es válido."},
        {"190.LAS", " ", "El directorio debe estar informado."},
    };
    for (const Caso& c : casos) {
        d->Cmp[0]->setText(c.nombre);
        d->Cmp[1]->setText(c.carpeta);
        guion.esperarMensaje(QString::fromUtf8(c.mensaje));
        d->CmOp_Click(2);
    }
    // A copy that fails (a folder stands in the target's place) names the target.
    QDir().mkpath(salida + "190.LAS");
    d->Cmp[0]->setText("190.LAS");
    d->Cmp[1]->setText(salida);
    guion.esperarMensaje("No se ha podido copiar el fichero a " + salida + "190.LAS");
    // Uses the sending button, to show that a failed copy delivers nothing and leaves the dialog
    // open.
    d->CmOp_Click(1);
    EXPECT_EQ(cerrado.count(), 0);
    EXPECT_TRUE(entregas.empty());
}

TEST_F(Presentacion, El347ConPdfValidaYSigueAbierto) {
    EstadoImprimir e = conCodigo("Código 12345 ", "347");
    auto d = abrir("347.LAS", "347", &e);
    QSignalSpy cerrado(d.get(), &QDialog::finished);
    // With the PDF box ticked, button 2 hands the file over with mode 0 and keeps the dialog open
    // for the real filing. Unticked, button 1 delivers with mode 4 and closes it.
    d->ChPdf->setChecked(true);
    d->CmOp_Click(2);
    ASSERT_EQ(entregas.size(), 1u);
    EXPECT_EQ(entregas[0].modelo, "347");
    EXPECT_EQ(entregas[0].modo, 0);
    EXPECT_EQ(cerrado.count(), 0);
    d->ChPdf->setChecked(false);
    d->CmOp_Click(1);
    ASSERT_EQ(entregas.size(), 2u);
    EXPECT_EQ(entregas[1].modo, 4);
    EXPECT_EQ(cerrado.count(), 1);
}

TEST_F(Presentacion, GrabaTelemaConElTecladoYCaptura) {
    EstadoImprimir e = conCodigo("Código 12345 ", "347");
    escribirOk(temporal + "347.LAS", "fichero");
    // Built here and not through abrir because exec shows the dialog, which then activates as it
    // does for a user.
    output::GrabaTelema d(&e);
    d.Tag = "347.LAS";
    d.Modelo = "347";
    guion.esperarMensaje("El proceso de grabación ha terminado.");
    alAparecer<output::GrabaTelema>([&](output::GrabaTelema& v) {
        // Keyboard focus can only be checked in the active window.
        QApplication::setActiveWindow(&v);
        EXPECT_TRUE(v.Cmp[0]->hasFocus());
        // The typed text replaces the proposed name instead of adding to it: the copy at the end
        // is called just B7.
        QTest::keyClicks(v.Cmp[0], "B7");
        QTest::keyClick(v.Cmp[0], Qt::Key_Return);
        QApplication::processEvents();
        EXPECT_TRUE(v.Cmp[1]->hasFocus());
        EXPECT_TRUE(v.ShCmp->isVisible());
        EXPECT_TRUE(v.grab().toImage().save(capturas(hogar) + "/GrabaTelema.png"));
        // The shortcut of the "Grabar" button. It ends the dialog, and so the exec below returns.
        QTest::keyClick(&v, Qt::Key_G, Qt::AltModifier);
    });
    d.exec();
    EXPECT_EQ(leerTexto(salida + "B7"), "fichero");
}

// ---- ModelosPresentados ------------------------------------------------------------------------

TEST(ValorIdRespuesta, LaPrimeraLineaQueTieneLaClave) {
    // The PDF key appears twice with different capitals. Case is ignored and the first line wins,
    // so both the order and the spelling matter in this text.
    const QString r = "Fecha=01-02-2025\r\nJustificante=3030000000001\r\nURLPDF=https://x/1\r\nurlpdf=https://x/2";
    // A key that no line has gives an empty text and not an error.
    struct Caso { const char* clave; const char* valor; } casos[] = {
        {"Justificante=", "3030000000001"}, {"fecha=", "01-02-2025"}, {"urlpdf=", "https://x/1"}, {"Hora=", ""},
    };
    for (const Caso& c : casos) EXPECT_EQ(output::ValorIdRespuesta(c.clave, r), c.valor) << c.clave;
}

TEST(DireccionDeLaAgencia, SoloHttpsDelDominioDeLaSede) {
    // Gives the test settings of its own, since the host is changed below.
    HogarTemporal hogar;
    // The address must use https, name no user and have a host within the agency's domain. A host
    // that merely starts with that domain is refused.
    struct Caso { const char* direccion; bool vale; } casos[] = {
        {"https://sede.agenciatributaria.gob.es/a.pdf", true},
        {"https://www2.agenciatributaria.gob.es/wlpl/x?y=1", true},
        {"http://sede.agenciatributaria.gob.es/a.pdf", false},
        {"https://agenciatributaria.gob.es.ejemplo.net/a.pdf", false},
        {"https://usuario@sede.agenciatributaria.gob.es/a.pdf", false},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"", false},
    };
    for (const Caso& c : casos) EXPECT_EQ(output::DireccionDeLaAgencia(c.direccion), c.vale) << c.direccion;
    // A configured host takes the place of the agency's domain and is not added to it, so the
    // agency's own address is refused afterwards. The port is part of the comparison.
    shell::GrabarIni(shell::FicheroIni, "General", "HostSedeElectronica", "127.0.0.1:8443");
    EXPECT_TRUE(output::DireccionDeLaAgencia("https://127.0.0.1:8443/r.pdf"));
    EXPECT_FALSE(output::DireccionDeLaAgencia("https://sede.agenciatributaria.gob.es/a.pdf"));
}

// Adds a taxpayer A01 with four stored answers and B02 with none. One answer of A01 is blank and
// gives no row, so the window lists three.
class Presentados : public Presentacion {
protected:
    void SetUp() override {
        // The base goes first because it sets up the folders and the settings.
        Presentacion::SetUp();
        insertar(entorno.datos.gen(), "Contribuyentes",
                 {{"Codigo", "A01"}, {"Nif", "12345678Z"}, {"Apellido1", "GARCIA"}, {"Nombre", "ANA"}, {"Apl1", 1}});
        insertar(entorno.datos.gen(), "Contribuyentes", {{"Codigo", "B02"}, {"Nif", "B12345674"}, {"Apl1", 1}});
        rc = entorno.datos.gen().openTable("Contribuyentes", "Principal");
        mnt::ponerBasesDatosMnt({&entorno.datos.gen(), &entorno.datos.apl(), &rc, nullptr});
        auto guardar = [&](const char* modelo, const char* periodo, const QString& r) {
            mnt::GuardarModeloPresentado(entorno.datos.apl(), "A01", modelo, periodo, r);
        };
        // Stored with the date as year, month and day, which the window turns round, and before
        // the other 303 although it is later. Its receipt is on a foreign host, so the row offers
        // no PDF.
        guardar("303", "1T", "Fecha=2025-01-20\r\nHora=10:15\r\nJustificante=3030000000002\r\nNRCPago=NRC2\r\n"
                             "ImporteAIngresar=12,50\r\nurlpdf=https://evil.example.net/r.pdf");
        guardar("303", "1T", "Fecha=05-02-2025\r\nHora=09:00\r\nJustificante=3030000000001\r\n"
                             "ImporteAIngresar=100,00\r\nurlpdf=https://www2.agenciatributaria.gob.es/r/1.pdf");
        // Only blanks: this answer is saved but must not appear in the list.
        guardar("130", "1T", "   ");
        // No date, time, amount or address, to see how the columns look without them.
        guardar("111", "2T", "Justificante=1110000000009");
    }
    EntornoMnt entorno;
    db::Recordset rc;
};

TEST_F(Presentados, LasFilasEnElOrdenDeSuTextoConSusColumnas) {
    output::ModelosPresentados w;
    // The window is shown and made active because the focus and the visibility of the picture are
    // checked below.
    w.show();
    QApplication::setActiveWindow(&w);
    w.Cmp[0]->setText("A01");
    w.CargarCodigo();
    ASSERT_EQ(w.DbGrid->rowCount(), 3);
    auto celda = [&](int f, int c) { return w.DbGrid->item(f, c)->text(); };
    EXPECT_EQ(w.Cmp[1]->text(), "12345678Z");
    EXPECT_EQ(w.Cmp[2]->text(), "GARCIA  ANA");
    EXPECT_EQ(celda(0, 0), "111");
    EXPECT_EQ(celda(0, 3), "1110000000009");
    // Date and time are joined by two blanks, which are all that remains when both are missing.
    EXPECT_EQ(celda(0, 2), "  ");
    // Both 303 of the first quarter: 05-02-2025 before 20-01-2025, by their text.
    EXPECT_EQ(celda(1, 2), "05-02-2025  09:00");
    EXPECT_EQ(celda(2, 2), "20-01-2025  10:15");
    // The last text is the PDF column, empty here as it is the picture that marks it.
    const QStringList fila2 = {"303", "1T", "20-01-2025  10:15", "3030000000002", "NRC2", "12,50", ""};
    for (int c = 0; c < fila2.size(); ++c) EXPECT_EQ(celda(2, c), fila2[c]) << c;
    // The address is kept in column 8 as received, even though no picture is offered for it.
    EXPECT_EQ(celda(2, 8), "https://evil.example.net/r.pdf");
    EXPECT_TRUE(w.ImBrw->isHidden());
    EXPECT_TRUE(w.DbGrid->hasFocus());

    // The PDF picture only on the row whose receipt is at the agency.
    const int filas[] = {0, 1, 2};
    // Row 0 has no address, row 1 one at the agency and row 2 one elsewhere.
    const bool visible[] = {false, true, false};
    for (int f : filas) {
        w.DbGrid->setCurrentCell(f, 0);
        EXPECT_EQ(w.PcDg->isVisible(), visible[f]) << f;
    }
    w.DbGrid->setCurrentCell(1, 0);
    const QRect celdaPdf = w.DbGrid->visualRect(w.DbGrid->model()->index(1, 6));
    // The picture is placed in the window's coordinates, not the grid's, so the corner of the cell
    // is converted before comparing.
    EXPECT_EQ(w.PcDg->geometry().topLeft(), w.DbGrid->viewport()->mapTo(&w, celdaPdf.topLeft()));
    EXPECT_TRUE(w.grab().toImage().save(capturas(hogar) + "/ModelosPresentados.png"));

    // Back on the code field: everything emptied.
    w.Cmp[0]->setFocus();
    // Lets the change of focus, and the clearing it causes, take place before the checks.
    QApplication::processEvents();
    EXPECT_EQ(w.DbGrid->rowCount(), 0);
    EXPECT_TRUE(w.Cmp[1]->text().isEmpty());
    EXPECT_FALSE(w.PcDg->isVisible());
}

TEST_F(Presentados, ElPdfSeAbreEnElNavegador) {
    // Records the addresses that would be opened, so that no browser starts.
    EscritorioGuion escritorio;
    output::ModelosPresentados w;
    w.show();
    w.Cmp[0]->setText("A01");
    w.CargarCodigo();
    // The picture belongs to the current row, so the row with the agency's receipt is chosen
    // first.
    w.DbGrid->setCurrentCell(1, 0);
    ASSERT_TRUE(w.PcDg->isVisible());
    w.PcDg->click();
    EXPECT_EQ(escritorio.abiertos, QList<QUrl>{QUrl("https://www2.agenciatributaria.gob.es/r/1.pdf")});
}

TEST_F(Presentados, CodigoDesconocidoOSinPresentaciones) {
    output::ModelosPresentados w;
    w.show();
    // One code that does not exist and one that does but has no returns: each has its own message,
    // and in both cases the grid ends empty and disabled.
    struct Caso { const char* codigo; const char* mensaje; } casos[] = {
        {"Z99", "El código no existe."},
        {"B02", "No existen modelos presentados del código B02"},
    };
    for (const Caso& c : casos) {
        w.Cmp[0]->setText(c.codigo);
        guion.esperarMensaje(QString::fromUtf8(c.mensaje));
        w.CargarCodigo();
        EXPECT_EQ(w.DbGrid->rowCount(), 0) << c.codigo;
        EXPECT_FALSE(w.DbGrid->isEnabled());
    }
    // One message for each code, none of them repeated.
    ASSERT_EQ(guion.mostrados().size(), 2u);
    EXPECT_EQ(guion.mostrados()[0].titulo, "Información");
}

// Goes through the window by keyboard alone: it opens with the last code used, Ctrl+L brings
// another from the search, Return loads its returns, the first Escape goes back to the code and
// the second closes the window.
TEST_F(Presentados, DesdeLaOpcion51ConElTeclado) {
    output::ConectarDialogosPresentacion();
    shell::GrabarIni(shell::FicheroIni, "General", "UltimoCodigoQOR", "B02");
    // Answers in place of the search window, and only to the search the code field is expected to
    // ask for.
    mnt::ConectarBrwLlamada([](const QString& brw, const QString&, const QString&, const QString&, const QString&) {
        return brw == "EntradaDatos" ? QString("A01") : QString();
    });
    shell::entornoOpciones().contarContribuyentes = [] { return 2L; };
    // A value that no grid can have, so the last check fails if the window never appeared.
    int filas = -1;
    alAparecer<output::ModelosPresentados>([&](output::ModelosPresentados& v) {
        QApplication::setActiveWindow(&v);
        EXPECT_EQ(v.Cmp[0]->text(), "B02");
        EXPECT_TRUE(v.Cmp[0]->hasFocus());
        QTest::keyClick(v.Cmp[0], Qt::Key_L, Qt::ControlModifier);
        EXPECT_EQ(v.Cmp[0]->text(), "A01");
        QTest::keyClick(v.Cmp[0], Qt::Key_Return);
        // Counted before Escape, because going back to the code field empties the grid.
        filas = v.DbGrid->rowCount();
        QTest::keyClick(v.DbGrid, Qt::Key_Escape);
        EXPECT_TRUE(v.Cmp[0]->hasFocus());
        QTest::keyClick(v.Cmp[0], Qt::Key_Escape);
    });
    shell::EjecutarOpcion(51);
    // The replaced counter and the connected windows belong to the whole program, so they are put
    // back for the tests that follow.
    shell::restablecerEntornoOpciones();
    EXPECT_EQ(filas, 3);
    for (const char* id : {output::ventana::GrabaTelema, output::ventana::Certificados, shell::ventana::ModelosPresentados})
        shell::DesconectarVentana(QString::fromLatin1(id));
}

// ---- Certificados ------------------------------------------------------------------------------

void guardarP12(const QString& carpeta, const QString& fichero, const QString& cn) {
    DatosCertificadoPrueba d;
    d.cn = cn;
    ClaveP k = nuevaClave();
    CertP c = nuevoCertificado(d, k.get());
    QDir().mkpath(carpeta);
    ASSERT_TRUE(escribirFichero(carpeta + fichero, pkcs12De(c.get(), k.get(), QByteArray())));
}

TEST_F(Presentacion, CertificadosSinNingunoNoContesta) {
    // The answer is a shared value. It is emptied first so that what is read at the end can only
    // come from this dialog.
    shell::limpiarValorRetorno();
    guion.esperarMensaje("No se ha encontrado ningún certificado electrónico.");
    output::Certificados w;
    w.exec();
    EXPECT_TRUE(shell::ValorRetorno().toString().isEmpty());
}

// The three ways out of the dialog: accepting, cancelling and pressing Enter on the list. The file
// of the second name is written first, so the order of the list is not simply the order of
// writing.
TEST_F(Presentacion, CertificadosEligeElPrimeroOCancela) {
    const QString carpeta = shell::CarpetaCertificados();
    guardarP12(carpeta, "b.p12", "ZAPATA LUIS - 11111111H");
    guardarP12(carpeta, "a.p12", "ALONSO MARIA - 22222222J");
    struct Caso { const char* boton; const char* respuesta; } casos[] = {
        {"&Aceptar", "ALONSO MARIA - 22222222J"}, {"&Cancelar", ""}, {"Enter", "ALONSO MARIA - 22222222J"}};
    for (const Caso& c : casos) {
        // Emptied in each round, or "&Cancelar" would seem to return the answer of the round
        // before.
        shell::limpiarValorRetorno();
        output::Certificados w;
        alAparecer<output::Certificados>([&](output::Certificados& v) {
            // Waits a moment so that the dialog can fill its list. With the dialog as its context,
            // the timer does not fire once the dialog is gone.
            QTimer::singleShot(30, &v, [&v, &c, this] {
                ASSERT_EQ(v.List1->count(), 2);
                EXPECT_EQ(v.List1->currentRow(), 0);
                if (QString(c.boton) == "Enter") {
                    QTest::keyClick(v.List1, Qt::Key_Return);
                    return;
                }
                if (QString(c.boton) == "&Aceptar") {
                    EXPECT_TRUE(v.grab().toImage().save(capturas(hogar) + "/Certificados.png"));
                }
                // The button is found by its text, so the table does not depend on the order of
                // the buttons.
                for (QPushButton* b : v.CmOp)
                    if (b->text() == c.boton) b->click();
            });
        });
        w.exec();
        EXPECT_EQ(shell::ValorRetorno().toString(), c.respuesta) << c.boton;
    }
    shell::limpiarValorRetorno();
}

TEST_F(Presentacion, ElDialogoDeImpresionTomaElCertificadoElegido) {
    guardarP12(shell::CarpetaCertificados(), "a.p12", "ALONSO MARIA - 22222222J");
    output::ConectarDialogosPresentacion();
    output::Imprimir d;
    alAparecer<output::Certificados>([](output::Certificados& v) {
        // Accepts with the first certificate selected, after the same short wait.
        QTimer::singleShot(30, &v, [&v] { v.CmOp[1]->click(); });
    });
    // Returns once the certificate dialog has closed, so the fields can be read straight away.
    d.ImSel_Click();
    // The answer is split at " - ": the NIF after it goes to field 2, the name before it to field
    // 3, and field 4 keeps the whole text.
    EXPECT_EQ(d.Cmp[2]->text(), "22222222J");
    EXPECT_EQ(d.Cmp[3]->text(), "ALONSO MARIA");
    EXPECT_EQ(d.Cmp[4]->text(), "ALONSO MARIA - 22222222J");
    // Undoes what ConectarDialogosPresentacion registered, window by window.
    for (const char* id : {output::ventana::GrabaTelema, output::ventana::Certificados, shell::ventana::ModelosPresentados})
        shell::DesconectarVentana(QString::fromLatin1(id));
}

}  // namespace
}  // namespace tesmira::pruebas
