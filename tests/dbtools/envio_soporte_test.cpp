// What the support export sends: the upload name, the incident line, and the
// review window that shows the file before it goes.
#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

#include "dbtools/envio_soporte.h"
#include "platform/text/codec.h"
#include "support/al_aparecer.h"

using namespace tesmira;
using tesmira::dbtools::DatosEnvioSoporte;

namespace {

TEST(EnvioSoporte, NombreDeSubida) {
    struct Caso {
        const char* empresa;
        const char* codigo;
        const char* nombre;
    };
    // The name is the company and the code in capitals, joined by "_". A comma becomes a space,
    // which explains the two spaces before "S.L.". Separators and control characters become "_":
    // the tab, CR and LF of "Tab\tuno\r\n" give one each, and with the joining one there are three
    // before the 1. A blank company gets a fixed name.
    const Caso casos[] = {
        {"Asesoría Pérez, S.L.", "abc", "ASESORÍA PÉREZ  S.L._ABC.QOR"},
        {"", "abc", "CLIENTE DESCONOCIDO_ABC.QOR"},
        {"   ", "abc", "CLIENTE DESCONOCIDO_ABC.QOR"},
        {"A/B", "abc", "A_B_ABC.QOR"},
        {"..\\..\\etc", "1", ".._.._ETC_1.QOR"},
        {"Tab\tuno\r\n", "1", "TAB_UNO___1.QOR"},
        {"ñandú,güe", "x", "ÑANDÚ GÜE_X.QOR"},
        {"Łukasz", "1", "_UKASZ_1.QOR"},       // outside Windows-1252
        {"µ tienda", "1", "_ TIENDA_1.QOR"},  // its capital is outside Windows-1252
        {"Empresa", "a/b", "EMPRESA_A_B.QOR"},
    };
    for (const Caso& c : casos) {
        const QString n = dbtools::NombreSubida(QString::fromUtf8(c.empresa), QString::fromUtf8(c.codigo));
        EXPECT_EQ(n, QString::fromUtf8(c.nombre)) << c.empresa;
        EXPECT_TRUE(texto::representableEnWindows1252(n));
    }
}

TEST(EnvioSoporte, TextoDeLaIncidencia) {
    // CR LF, a lone LF and a lone CR each become a single "¬", so the text fits on one line of the
    // file. The version and an empty line go in front.
    EXPECT_EQ(dbtools::TextoIncidencia("PERSONA:  Ana\r\nEMAIL:    a@b.es\r\n\r\nNo cuadra\nel IVA\rya"),
              "Versión 1.02¬¬PERSONA:  Ana¬EMAIL:    a@b.es¬¬No cuadra¬el IVA¬ya");
    // Other control characters would make the file refused on import.
    EXPECT_EQ(dbtools::TextoIncidencia(QString("a\tb\x1B") + QChar(0x81)), "Versión 1.02¬¬a b  ");
}

TEST(EnvioSoporte, LaIncidenciaVaSoloEnLaCabecera) {
    // The text "Incidencia=" stands twice here: on the fourth line, which is the header, and again
    // after a row. Only the first may be filled.
    const QByteArray fichero = "[Control]\r\nIdentificador=..QOR2024..\r\nNombre=ANA\r\nIncidencia=\r\n15\r\n"
                               "00-desc\r\n00-x|\r\nIncidencia=\r\n";
    EXPECT_EQ(dbtools::PonerIncidencia(fichero, "Versión 1.02¬¬PERSONA:  Ñu"),
              "[Control]\r\nIdentificador=..QOR2024..\r\nNombre=ANA\r\nIncidencia=" +
                  texto::aWindows1252("Versión 1.02¬¬PERSONA:  Ñu") + "\r\n15\r\n00-desc\r\n00-x|\r\nIncidencia=\r\n");
    // A file without the header line is left as it is, even when a row holds the text.
    const QByteArray sinCabecera = "[Control]\r\na\r\nb\r\nc\r\n15\r\nIncidencia=\r\n";
    // Here the fourth line is "c" and "Incidencia=" stands sixth, among the rows, so the bytes
    // must come back unchanged.
    EXPECT_EQ(dbtools::PonerIncidencia(sinCabecera, "x"), sinCabecera);
}

// A small transfer file: header, three descriptors, rows of tables 0 and 2.
// Its rows carry "#" where the real ones carry a substitute; the decoder here
// turns it back into "|".
QByteArray ficheroPrueba() {
    // The line "3" announces the number of descriptors. Each descriptor and row starts with its
    // table number, and "Fin=1;0;2" repeats the row counts: one for table 0, none for table 1, two
    // for table 2.
    return texto::aWindows1252("[Control]\r\nIdentificador=..QOR2024..\r\nNombre=GARCÍA LUIS\r\n"
                               "Incidencia=Versión 1.02¬¬PERSONA:  Ana¬¬Falla¬el IVA\r\nFormato=2\r\n3\r\n"
                               "00-A·Codigo#A·Nif\r\n01-A·Codigo\r\n02-A·Codigo#N·Importe\r\n"
                               "00-00042#12345678Z\r\n02-00042#1,5\r\n02-00042#2\r\nFin=1;0;2\r\n");
}

// Works on a copy, because replace changes the string in place and l is const.
QString descifrar(const QString& l) { return QString(l).replace(u'#', u'|'); }

TEST(EnvioSoporte, Resumen) {
    const dbtools::ResumenEnvio r = dbtools::ResumirEnvio(ficheroPrueba(), "soporte.example:21",
                                                         "/docroot/exportar/A_1.QOR", descifrar);
    EXPECT_EQ(r.servidor, "soporte.example:21");
    EXPECT_EQ(r.incidencia, "Versión 1.02¬¬PERSONA:  Ana¬¬Falla¬el IVA");
    // The file describes only three tables, yet the summary lists all fifteen.
    ASSERT_EQ(r.tablas.size(), 15u);
    EXPECT_EQ(r.tablas[0].nombre, "Contribuyentes");
    EXPECT_EQ(r.tablas[0].filas, 1);
    EXPECT_EQ(r.tablas[1].filas, 0);
    EXPECT_EQ(r.tablas[2].nombre, "Bienes Inversion");
    EXPECT_EQ(r.tablas[2].filas, 2);
    // Six header lines, three descriptors, three rows and the closing line make 13. The final line
    // break adds no empty line. Index 6 is therefore the first descriptor and index 11 the last
    // row.
    ASSERT_EQ(r.lineas.size(), 13);
    EXPECT_EQ(r.lineas[3], "Incidencia=Versión 1.02¬¬PERSONA:  Ana¬¬Falla¬el IVA");
    EXPECT_EQ(r.lineas[6], "00-A·Codigo|A·Nif");
    EXPECT_EQ(r.lineas[11], "02-00042|2");
}

TEST(EnvioSoporte, VentanaDeRevision) {
    const QByteArray bytes = ficheroPrueba();
    DatosEnvioSoporte w(bytes, dbtools::ResumirEnvio(bytes, "127.0.0.1:2121", "/docroot/exportar/A_1.QOR", descifrar));
    EXPECT_EQ(w.windowTitle(), "Datos que se enviarán al soporte");
    EXPECT_EQ(w.bytes(), bytes);
    EXPECT_EQ(w.LbServidor->text(), "127.0.0.1:2121");
    EXPECT_EQ(w.LbFichero->text(), "/docroot/exportar/A_1.QOR");
    // For reading, each "¬" is shown as a line break again, while bytes() keeps the content
    // untouched.
    EXPECT_EQ(w.TxIncidencia->toPlainText(), "Versión 1.02\n\nPERSONA:  Ana\n\nFalla\nel IVA");
    EXPECT_TRUE(w.TxIncidencia->isReadOnly());
    EXPECT_TRUE(w.TxContenido->isReadOnly());
    EXPECT_EQ(w.TxContenido->toPlainText().split(u'\n').size(), 13);
    EXPECT_TRUE(w.TxContenido->toPlainText().contains("02-00042|1,5"));
    EXPECT_EQ(w.TbTablas->rowCount(), 15);
    EXPECT_EQ(w.TbTablas->item(2, 1)->text(), "2");
    EXPECT_EQ(w.CmEnviar->text(), "&Enviar");
    EXPECT_EQ(w.CmCancelar->text(), "&Cancelar");

    // Typing into the contents changes nothing.
    w.show();
    // The keys go straight to the contents box, so this checks that the box itself refuses them.
    QTest::keyClicks(w.TxContenido, "cambio");
    EXPECT_EQ(w.TxContenido->toPlainText().split(u'\n').size(), 13);
    EXPECT_FALSE(w.TxContenido->toPlainText().contains("cambio"));

    const QString png = QDir::temp().filePath("datos_envio_soporte.png");
    // Reading the image back proves that the window could be drawn and saved; a file that failed
    // to load would have width 0.
    ASSERT_TRUE(w.grab().save(png));
    EXPECT_GT(QImage(png).width(), 400);
}

TEST(EnvioSoporte, EnviarYCancelarConElTeclado) {
    const QByteArray bytes = ficheroPrueba();
    struct Caso {
        Qt::Key tecla;
        Qt::KeyboardModifiers mods;
        int resultado;
    };
    // One key for each way out: the two button mnemonics and Escape, which has to count as
    // cancelling.
    for (const Caso& c : {Caso{Qt::Key_E, Qt::AltModifier, QDialog::Accepted},
                          Caso{Qt::Key_C, Qt::AltModifier, QDialog::Rejected},
                          Caso{Qt::Key_Escape, Qt::NoModifier, QDialog::Rejected}}) {
        DatosEnvioSoporte w(bytes, dbtools::ResumirEnvio(bytes, "h", "/r", descifrar));
        bool cerrada = false;
        // Registered before exec(), which blocks until the window closes; the handler runs inside
        // it.
        tesmira::pruebas::alAparecer<DatosEnvioSoporte>([c, &cerrada](DatosEnvioSoporte& v) {
            QApplication::setActiveWindow(&v);
            // A key goes to the widget with the focus, or to the window itself when none has it.
            QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &v, c.tecla, c.mods);
            // A mnemonic presses its button and releases it a moment later.
            for (int k = 0; k < 50 && v.isVisible(); ++k) QTest::qWait(10);
            cerrada = !v.isVisible();
            // After up to 50 waits of 10 ms the window is closed by force. The -1 is neither
            // Accepted nor Rejected, so a key without effect fails the test instead of hanging it.
            if (!cerrada) v.done(-1);
        });
        EXPECT_EQ(w.exec(), c.resultado) << c.tecla;
        EXPECT_TRUE(cerrada) << c.tecla;
    }
}

}  // namespace
