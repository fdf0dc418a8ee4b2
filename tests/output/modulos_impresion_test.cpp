// The agency's print modules with a stand-in Java program that records its
// arguments and folder and, on request, writes an error file, writes the
// declaration's PDF or never ends; the incident viewer on screen and on paper.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QPushButton>

#include <gtest/gtest.h>

#include "ficheros_prueba.h"
#include "forms/principal_prueba.h"
#include "output/escritores.h"
#include "output/imprimir.h"
#include "output/modulos_impresion.h"
#include "platform/ui/impresora.h"
#include "shell/ajustes.h"
#include "shell/hogar_temporal.h"
#include "shell/opciones.h"
#include "support/al_aparecer.h"
#include "support/dialogos_guion.h"
#include "support/escritorio_guion.h"
#include "support/leer_pdf.h"

namespace tesmira::pruebas {
namespace {

using output::EstadoImprimir;

// The stand-in: $JAVA_PRUEBA says what to do ("errores", "pdf", "colgado").
const char* const kJavaPrueba = R"(#!/bin/sh
if [ "$1" = "-version" ]; then
  echo "java version \"${JAVA_PRUEBA_VERSION:-17.0.9}\" 2023-10-17" >&2
  exit 0
fi
: > "@REG@"
for a in "$@"; do printf '%s\n' "$a" >> "@REG@"; done
pwd > "@REG@.pwd"
for a in "$@"; do
  case "$a" in
    /E:*) las="${a#/E:}" ;;
    /R:*) err="${a#/R:}" ;;
  esac
done
case "$JAVA_PRUEBA" in
  errores) printf '"Falta el NIF, casilla 01",Casilla 02 vacia\r\n  Importe no valido  \r\n' > "$err" ;;
  pdf) printf '%%PDF-1.4\n' > "$las.PDF" ;;
  colgado) exec sleep 30 ;;
esac
exit 0
)";

class ModulosImpresion : public ::testing::Test {
protected:
    void SetUp() override {
        // These paths end in "/" because file names are appended to them as plain text.
        shell::PathAplicacion = hogar.raiz() + "programa/";
        trim = shell::PathAplicacion + "2024/TRIM/";
        ASSERT_TRUE(escribir(trim + "MIPF14PDF.jar", "jar"));
        java = hogar.raiz() + "bin/java";
        registro = hogar.raiz() + "argumentos.txt";
        // The script writes its arguments to the file put in place of @REG@ and its folder to the
        // same name plus ".pwd". Neither file appears for a mere "-version" query, so a missing
        // registro means that the module was not run.
        ASSERT_TRUE(escribir(java, QByteArray(kJavaPrueba).replace("@REG@", registro.toUtf8()), true));
        shell::GrabarIni(shell::FicheroIni, "General", "ProgramaJava", java);
        salida = hogar.raiz() + "salida/";
        QDir().mkpath(salida);
        shell::GrabarIni(shell::FicheroIni, "General", "PathInternet", salida);
        temporal = shell::DirectorioTemporal();
        estado.Cmp[0] = "A01.130";
        output::ConectarEntregaAEAT([this](const output::EntregaAEAT& e, EstadoImprimir&) { entregas.push_back(e); });
        // Each opened window becomes one text of the form name|tag|public text, so a test can
        // compare the whole sequence at once.
        for (const char* id : {output::ventana::PresentaInf, output::ventana::GrabaTelema})
            shell::ConectarVentana(QString::fromLatin1(id), [this, id](const shell::PeticionVentana& p) {
                ventanas << QString::fromLatin1(id) + "|" + p.tag + "|" + p.textoPublico;
            });
        qunsetenv("JAVA_PRUEBA");
        qunsetenv("JAVA_PRUEBA_VERSION");
    }
    void TearDown() override {
        // The hooks and windows registered in SetUp capture this. They are removed here so that
        // nothing calls into a fixture that has been destroyed.
        output::ConectarEntregaAEAT(nullptr);
        shell::DesconectarVentana(QString::fromLatin1(output::ventana::PresentaInf));
        shell::DesconectarVentana(QString::fromLatin1(output::ventana::GrabaTelema));
        // The limit is shared by the tests as well; without this the 400 ms of
        // UnModuloQueNoTerminaSeDetiene would remain for those that follow.
        output::ponerLimiteModuloMs(0);
        qunsetenv("JAVA_PRUEBA");
        qunsetenv("JAVA_PRUEBA_VERSION");
    }
    // The model is part of the contents, so a copy found in the output folder can be traced to its
    // own source file.
    void escribirLas(const QString& modelo) { ASSERT_TRUE(escribir(temporal + modelo + ".LAS", "registro " + modelo.toLatin1())); }
    // The script ends every argument with a line break, so splitting leaves an empty text at the
    // end: "-jar\nx.jar\n" gives three parts, the last one empty and dropped here.
    QStringList argumentos() const {
        QStringList l = leerTexto(registro).split('\n');
        if (!l.isEmpty() && l.last().isEmpty()) l.removeLast();
        return l;
    }

    HogarTemporal hogar;
    // Declared before instalado, which refers to it. Members are destroyed in reverse order, so
    // the script is still there when it is uninstalled.
    DialogosGuion guion;
    InstalarDialogos instalado{guion};
    EstadoImprimir estado;
    QString trim, java, registro, salida, temporal;
    std::vector<output::EntregaAEAT> entregas;
    QStringList ventanas;
};

// The tag holds model, copy mark and mode. "111,A,5" gives /C:S for the A, /V:S, no message, and a
// delivery whose mode is 4 instead of 5. Mode 4 itself reports the end of the recording and hands
// nothing over, and the 180 is not handed over in either of its modes.
TEST_F(ModulosImpresion, ArgumentosCopiaYEntregaPorModeloYModo) {
    struct Caso {
        const char* tag;
        QStringList opciones;  // after "/R:<model>.ERR"
        const char* mensaje;   // "" none
        int entrega;           // mode handed to the agency, -1 none
    } casos[] = {
        {"130,A,4", {"/C:S", "/V:S"}, "El proceso de grabación ha terminado.", -1},
        {"180, ,0", {}, "", -1},
        {"111, ,0", {"/V:S"}, "", 0},
        {"111,A,5", {"/C:S", "/V:S"}, "", 4},
        {"115, ,5", {"/V:S"}, "", 4},
        {"180, ,5", {"/V:S"}, "", -1},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.tag);
        const QString modelo = QString::fromLatin1(c.tag).left(3);
        escribirLas(modelo);
        // A stale list of an earlier run is not this run's errors.
        ASSERT_TRUE(escribir(trim + modelo + ".ERR", "Error viejo"));
        // The earlier cases leave a copy under the same name. Removing it makes sure that the copy
        // read below comes from this run.
        QFile::remove(salida + estado.Cmp[0]);
        entregas.clear();
        // The script keeps the messages of all the cases, so the count is taken as a difference.
        const size_t antes = guion.mostrados().size();
        if (*c.mensaje) guion.esperarMensaje(QString::fromUtf8(c.mensaje));
        output::ListarBlanco32(QString::fromLatin1(c.tag), estado);

        const QStringList a = argumentos();
        // The error file is passed without a folder while the .LAS has its full path. That works
        // because the module runs in the TRIM folder, which the next check confirms.
        QStringList esperados{"-jar", trim + "MIPF14PDF.jar", "/E:" + temporal + modelo + ".LAS", "/R:" + modelo + ".ERR"};
        esperados << c.opciones;
        EXPECT_EQ(a, esperados);
        // Compared in canonical form because pwd may give the path with its symbolic links already
        // resolved.
        EXPECT_EQ(leerTexto(registro + ".pwd").trimmed(), QFileInfo(trim).canonicalFilePath());
        EXPECT_EQ(leerTexto(salida + estado.Cmp[0]), "registro " + modelo);
        EXPECT_EQ(guion.mostrados().size() - antes, *c.mensaje ? 1u : 0u);
        if (c.entrega < 0) {
            EXPECT_TRUE(entregas.empty());
        } else {
            ASSERT_EQ(entregas.size(), 1u);
            EXPECT_EQ(entregas[0].fichero, salida + estado.Cmp[0]);
            EXPECT_EQ(entregas[0].modelo, modelo);
            EXPECT_EQ(entregas[0].modo, c.entrega);
        }
    }
    EXPECT_TRUE(ventanas.isEmpty());
}

// A module that writes an error file stops the rest: the list is rewritten and shown, and there is
// no copy, delivery or message, even though mode 4 would otherwise report the end of the
// recording.
TEST_F(ModulosImpresion, UnFicheroDeErroresDaLasIncidenciasYNadaMas) {
    escribirLas("130");
    qputenv("JAVA_PRUEBA", "errores");
    // Through the writers' hook, which shows PDF32Trim.
    output::ModuloImpresion("130,A,4", estado);
    const QString incid = temporal + "INCID.TXT";
    // The module separates errors by commas, but a comma within quotes belongs to the text. The
    // first line therefore gives two entries, "Falta el NIF, casilla 01" and "Casilla 02 vacia".
    // The blanks around an entry are trimmed and three are put in front.
    EXPECT_EQ(leerTexto(incid),
              "\r\nLOS ERRORES GENERADOS AL LISTAR EL MODELO 130 SON LOS SIGUIENTES :\r\n\r\n"
              "   Falta el NIF, casilla 01\r\n   Casilla 02 vacia\r\n   Importe no valido\r\n");
    EXPECT_EQ(ventanas, QStringList{"PresentaInf|INCIDENCIAS MODULO DE IMPRESION DEL MODELO : 130|" + incid});
    EXPECT_FALSE(QFile::exists(salida + estado.Cmp[0]));
    EXPECT_TRUE(entregas.empty());
    EXPECT_TRUE(guion.mostrados().empty());
    // The window deletes the module's error file when it closes.
    EXPECT_FALSE(QFile::exists(trim + "130.ERR"));
}

// For these three models the file name and the model go to the GrabaTelema window instead of to
// the module. The missing record of arguments proves that Java was not run.
TEST_F(ModulosImpresion, LosModelosDelFormularioVanAGrabaTelemaSinJava) {
    for (const char* m : {"303", "308", "309"}) {
        escribirLas(m);
        output::ListarBlanco32(QString::fromLatin1(m) + ", ,4", estado);
    }
    EXPECT_EQ(ventanas, (QStringList{"GrabaTelema|303.LAS|303", "GrabaTelema|308.LAS|308", "GrabaTelema|309.LAS|309"}));
    EXPECT_FALSE(QFile::exists(registro));
}

// The jar is checked before anything is done: without it there is neither a run nor a copy, and
// the message names the file that is lacking.
TEST_F(ModulosImpresion, SinModuloSeAvisaYNoSeEjecuta) {
    QFile::remove(trim + "MIPF14PDF.jar");
    escribirLas("130");
    guion.esperarMensaje("MIPF14PDF.JAR");
    output::ListarBlanco32("130,A,4", estado);
    EXPECT_FALSE(QFile::exists(registro));
    EXPECT_FALSE(QFile::exists(salida + estado.Cmp[0]));
}

// Tries a folder, a file that is not executable and an empty setting. In the three cases
// ProgramaJava gives an empty text and the message names the setting that has to be corrected.
TEST_F(ModulosImpresion, UnProgramaJavaQueNoSirveSeNombraEnElAviso) {
    const QString carpeta = hogar.raiz() + "bin";
    const QString noEjecutable = hogar.raiz() + "java.txt";
    ASSERT_TRUE(escribir(noEjecutable, "#!/bin/sh\n"));
    const QString vacio = hogar.raiz() + "vacio";
    QDir().mkpath(vacio);
    const QByteArray path = qgetenv("PATH");
    // PATH points to an empty folder, so that an empty setting cannot be rescued by a Java
    // installed on the machine where the test runs.
    qputenv("PATH", QFile::encodeName(vacio));
    for (const QString& valor : {carpeta, noEjecutable, QString()}) {
        SCOPED_TRACE(valor.toStdString());
        shell::GrabarIni(shell::FicheroIni, "General", "ProgramaJava", valor);
        EXPECT_EQ(output::ProgramaJava(), QString());
        escribirLas("130");
        guion.esperarMensaje("ProgramaJava");
        output::ListarBlanco32("130,A,4", estado);
    }
    // Restored for the tests that follow, since PATH belongs to the process.
    qputenv("PATH", path);
    EXPECT_FALSE(QFile::exists(registro));
    EXPECT_FALSE(QFile::exists(salida + estado.Cmp[0]));
}

TEST_F(ModulosImpresion, UnModuloQueNoTerminaSeDetiene) {
    escribirLas("130");
    qputenv("JAVA_PRUEBA", "colgado");
    output::ponerLimiteModuloMs(400);
    guion.esperarMensaje("no ha terminado");
    output::ListarBlanco32("130,A,4", estado);
    // The module did start, as its arguments were recorded. The copy and the delivery depend on
    // its finishing, so neither is made.
    EXPECT_TRUE(QFile::exists(registro));
    EXPECT_FALSE(QFile::exists(salida + estado.Cmp[0]));
    EXPECT_TRUE(entregas.empty());
}

TEST_F(ModulosImpresion, ElPdfDelModuloSeAbreOFaltaPorLaVersion) {
    EscritorioGuion escritorio;
    escribirLas("130");
    qputenv("JAVA_PRUEBA", "pdf");
    // Asks for the PDF to be opened on screen once the module has made it.
    estado.Pantalla = true;
    output::ListarBlanco32("130, ,0", estado);
    ASSERT_EQ(escritorio.abiertos.size(), 1);
    // The module adds ".PDF" to the full name of its input, so 130.LAS gives 130.LAS.PDF.
    EXPECT_EQ(escritorio.abiertos[0].toLocalFile(), QFileInfo(temporal + "130.LAS.PDF").canonicalFilePath());

    // No PDF: an old Java is named; a recent one says nothing.
    qputenv("JAVA_PRUEBA", "");
    qputenv("JAVA_PRUEBA_VERSION", "1.5.0_22");
    guion.esperarMensaje("es \r\r1.5.0_22\r\ry el modulo de impresión");
    output::ListarBlanco32("130, ,0", estado);
    qputenv("JAVA_PRUEBA_VERSION", "1.8.0_392");
    output::ListarBlanco32("130, ,0", estado);
    // The one message is that of version 1.5.0_22; the run with 1.8.0_392 adds none although it
    // has no PDF either.
    EXPECT_EQ(guion.mostrados().size(), 1u);
    EXPECT_EQ(escritorio.abiertos.size(), 1);
    // The PDF of the first run must be gone. If it stayed, a later run that produced nothing could
    // open the old one as its own.
    EXPECT_FALSE(QFile::exists(temporal + "130.LAS.PDF"));
}

// The limit lies between 1.5 and 1.6. Versions without the leading "1.", such as 9 or 21, are
// enough, while a bare "1", an empty text and letters are not.
TEST(VersionJava, ComparadaComoNumero) {
    struct Caso { const char* version; bool basta; } casos[] = {
        {"1.5.0_22", false}, {"1.6.0_45", true}, {"1.8", true}, {"9", true}, {"11.0.2", true},
        {"17.0.9", true},    {"21", true},       {"", false},   {"1", false}, {"abc", false},
    };
    for (const Caso& c : casos) EXPECT_EQ(output::VersionJavaSuficiente(c.version), c.basta) << c.version;
}

// For these models the file is left ready to be presented and a message is shown, with no Java
// involved. Mode 4 makes the copy, first through the window and then, in mode 0, the direct call
// makes none.
TEST_F(ModulosImpresion, CanariasCopiaParaPresentarYNoEjecutaNada) {
    escribirLas("420");
    // A name with two dots, to see that the copy keeps it whole.
    estado.Cmp[0] = "A.B.420";
    guion.esperarMensaje("Canarias");
    {
        output::PDF32Trim w(estado);
        w.Tag = "420, ,4";
        w.exec();
    }
    EXPECT_EQ(leerTexto(salida + "A.B.420"), "registro 420");
    EXPECT_FALSE(QFile::exists(registro));
    // Other modes copy nothing.
    QFile::remove(salida + "A.B.420");
    guion.esperarMensaje("Canarias");
    output::ListarCanarias("425, ,0", estado);
    EXPECT_FALSE(QFile::exists(salida + "A.B.420"));
    EXPECT_TRUE(entregas.empty());
}

// Without an output folder the copy goes to the private temporary folder, as the
// writers' own copies do, never to the working folder.
TEST_F(ModulosImpresion, SinCarpetaDeSalidaCopiaALaCarpetaTemporal) {
    // With the setting empty, joining folder and name would give the relative path "A.B.420", that
    // is, a file in the working folder. The last check looks for exactly that.
    shell::GrabarIni(shell::FicheroIni, "General", "PathInternet", "");
    escribirLas("420");
    estado.Cmp[0] = "A.B.420";
    guion.esperarMensaje("Canarias");
    {
        output::PDF32Trim w(estado);
        w.Tag = "420, ,4";
        w.exec();
    }
    EXPECT_EQ(leerTexto(temporal + "A.B.420"), "registro 420");
    EXPECT_FALSE(QFile::exists("A.B.420"));
}

// No 190.LAS is written here: the window is given the name of the file and the model, and the file
// itself is not needed for that.
TEST_F(ModulosImpresion, PDF32LlevaElFicheroAGrabaTelema) {
    output::ConectarModulosImpresion();
    shell::AbrirVentana(QString::fromLatin1(shell::ventana::PDF32), {.tag = "190, ,4", .textoPublico = {}, .helpContextId = {}});
    EXPECT_EQ(ventanas, QStringList{"GrabaTelema|190.LAS|190"});
    // ConectarModulosImpresion registers these two windows and TearDown does not remove them, so
    // the test does it itself.
    shell::DesconectarVentana(QString::fromLatin1(shell::ventana::PDF32));
    shell::DesconectarVentana(QString::fromLatin1(output::ventana::PDF32Trim));
}

// The fixture's own state says A01.130 and the dialog's says A01.425. Finding the copy under the
// second name shows that the state was taken from the open dialog.
TEST_F(ModulosImpresion, ElDialogoDeImpresionAbiertoDaElNombreDelFichero) {
    output::ConectarModulosImpresion();
    escribirLas("425");
    {
        // The dialog is not shown; that it exists is enough for its state to be found.
        output::Imprimir d;
        d.estado.Cmp[0] = "A01.425";
        guion.esperarMensaje("Canarias");
        shell::AbrirVentana(QString::fromLatin1(output::ventana::PDF32Trim), {.tag = "425, ,4", .textoPublico = {}, .helpContextId = {}});
    }
    EXPECT_EQ(leerTexto(salida + "A01.425"), "registro 425");
    // Once the dialog is destroyed its state must no longer be offered, or the next window would
    // use a pointer to a dead object.
    EXPECT_EQ(output::EstadoImprimirAbierto(), nullptr);
    shell::DesconectarVentana(QString::fromLatin1(shell::ventana::PDF32));
    shell::DesconectarVentana(QString::fromLatin1(output::ventana::PDF32Trim));
}

// ---- The incident viewer -------------------------------------------------------------------------

TEST_F(ModulosImpresion, PresentaInfSinFicheroAvisaYSeCierra) {
    const QString falta = temporal + "INCID.TXT";
    guion.esperarMensaje("No existe el fichero: \r\r" + falta);
    output::PresentaInf w;
    w.Tag = "INCIDENCIAS MODULO DE IMPRESION DEL MODELO : 130";
    w.Fichero = falta;
    // exec returns at once with Rejected after the message, with nobody pressing a button in the
    // viewer.
    EXPECT_EQ(w.exec(), QDialog::Rejected);
    EXPECT_EQ(guion.pendientes(), 0);
}

TEST_F(ModulosImpresion, PresentaInfMuestraEImprimeLasIncidencias) {
    const QString errores = hogar.raiz() + "130.ERR";
    ASSERT_TRUE(escribir(errores, "Casilla 01 sin valor,Casilla 02 sin valor\r\n"));
    const QString incid = temporal + "INCID.TXT";
    // Uses the real conversion from error list to incident file, so the viewer is tested with the
    // format it will receive.
    ASSERT_TRUE(output::EscribirIncidencias(errores, incid, "130"));
    ASSERT_TRUE(escribir(shell::PathAplicacion + "2024/m130.pdf", "%PDF-1.4\n"));
    const QString pdf = hogar.raiz() + "incidencias.pdf";
    // Sends what is printed to a PDF file, which can then be read back, instead of to a printer.
    ui::imprimirEnPdf(pdf);
    guion.esperarImpresora(true);

    output::PresentaInf w;
    w.Tag = "INCIDENCIAS MODULO DE IMPRESION DEL MODELO : 130";
    w.Fichero = incid;
    // Prepared before exec, which does not return until the viewer closes; the checks have to run
    // from inside its event loop.
    alAparecer<output::PresentaInf>([&](output::PresentaInf& v) {
        // The short delay lets the window finish appearing before it is read and captured. Passing
        // v as the context cancels the call if the window is destroyed first.
        QTimer::singleShot(50, &v, [&v, this] {
            EXPECT_EQ(v.windowTitle(), "INCIDENCIAS MODULO DE IMPRESION DEL MODELO : 130");
            EXPECT_TRUE(v.Cm[2]->isVisible());
            // The viewer puts five blanks before each line. The entries already had three from the
            // incident file, so they show eight, and an empty line shows five.
            EXPECT_EQ(v.Cmp0->toPlainText(),
                      "     \n     LOS ERRORES GENERADOS AL LISTAR EL MODELO 130 SON LOS SIGUIENTES :\n     \n"
                      "        Casilla 01 sin valor\n        Casilla 02 sin valor\n");
            const QImage img = v.grab().toImage();
            EXPECT_TRUE(img.save(carpetaCapturas(hogar.raiz() + "capturas") + "/PresentaInf.png"));
            // Prints first and closes afterwards; the second click is what lets exec return.
            v.Cm[1]->click();
            v.Cm[0]->click();
        });
    });
    w.exec();
    const Pdf leido = leerPdf(pdf);
    EXPECT_EQ(leido.paginas, 1);
    ASSERT_FALSE(leido.textos.isEmpty());
    EXPECT_TRUE(leido.textos[0].contains("INCIDENCIAS MODULO DE IMPRESION DEL MODELO : 130"));
    EXPECT_TRUE(leido.textos[0].contains("Casilla 02 sin valor"));
}

}  // namespace
}  // namespace tesmira::pruebas
