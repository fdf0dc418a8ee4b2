// The validation service against a local HTTPS server of a test authority: the
// request as it leaves, the answer kept byte for byte and opened, and every way
// of getting nothing back.
#include <gtest/gtest.h>

#include <unistd.h>

#include <QFile>
#include <QFileInfo>
#include <QUrl>

#include "fixtures/services/servidores_prueba.h"
#include "output/validacion_aeat.h"
#include "shell/ajustes.h"
#include "shell/hogar_temporal.h"
#include "shell/hosts_aeat.h"
#include "support/dialogos_guion.h"
#include "support/escritorio_guion.h"

namespace tesmira::pruebas {
namespace {

using output::ValidacionAEAT;
using output::ValidacionAEATIdioma;
using output::ValidacionAEATSinvl;

// The text is only part of what the user sees: after an HTTP error the same message must also
// contain the status, so esperarMensaje is given a fragment here, not the whole message.
const QString kSinRespuesta = "No se ha recibido respuesta del servicio de validación de la AEAT.";

// A PDF-like answer above 4096 bytes, with bytes a text write would change.
QByteArray pdfDePrueba() {
    // The header takes 16 bytes, the 700 rounds 8290 (nine bytes each plus the digits of i) and
    // the trailer 9, so the answer has 8315 bytes. It mixes NUL, CR LF, bytes above 0x7F and
    // blanks before the last line end, so cutting, trimming or re-encoding it would show in the
    // comparison.
    QByteArray b = "%PDF-1.4\r\n%\xE2\xE3\xCF\xD3\n";
    for (int i = 0; i < 700; ++i) {
        b += "obj " + QByteArray::number(i);
        // The NUL goes in as a single char, because a C string literal appended with += would end
        // at it and add nothing.
        b.append('\0');
        b += "\r\n\x80\xFF";
    }
    b += "%%EOF  \r\n";
    return b;
}

// Gives an empty array when the file can't be opened, so a missing file fails a comparison with a
// non-empty answer without a separate check.
QByteArray leerBytes(const QString& ruta) {
    QFile f(ruta);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class ValidacionPrueba : public ::testing::Test {
protected:
    void SetUp() override {
        // The client is given the file of the same authority the server is built with, which lets
        // it verify the local HTTPS connection.
        opciones.ficheroCa = ca.ficheroCa();
        opciones.segundos = 10;
        opciones.segundosConexion = 5;
        // The entry points take no host argument. They read it from the ini file, so a test
        // redirects the service by rewriting this key before the call.
        shell::GrabarIni(shell::FicheroIni, "General", shell::ini::kHostValidacion, servidor.host());
        // Answers are kept under fixed names in the program's temporary directory. A file left
        // there by an earlier run would make the checks for existence and absence meaningless.
        for (const char* n : {"303.pdf", "349.pdf", "390.pdf", "Errores.htm", "Errores.html"})
            QFile::remove(temporal(n));
        fichero = hogar.tmp() + "/A01.303";
    }
    QString temporal(const char* nombre) const { return shell::DirectorioTemporal() + QString::fromLatin1(nombre); }
    // A file of records, written as the writers write them (Windows-1252, CR LF).
    void escribir(const QStringList& registros) {
        // For the letters used here toLatin1 gives the same bytes as Windows-1252, Ñ being D1. A
        // character outside Latin-1, such as the euro sign, would not survive it. The ASSERT
        // leaves only this helper, so the calling test goes on after a failure.
        QByteArray b;
        for (const QString& r : registros) b += r.toLatin1() + "\r\n";
        ASSERT_TRUE(escribirFichero(fichero, b));
    }
    QString abiertoLocal(int i) const { return escritorio.abiertos.at(i).toLocalFile(); }

    // Declaration order matters: instalado holds on to guion and servidor is built from ca, so
    // each must come after the object it uses and is destroyed before it.
    HogarTemporal hogar;
    DialogosGuion guion;
    InstalarDialogos instalado{guion};
    EscritorioGuion escritorio;
    AutoridadPrueba ca;
    ServidorPostPrueba servidor{ca};
    net::OpcionesRed opciones;
    QString fichero;
};

TEST_F(ValidacionPrueba, TheRecordsGoAsOneEncodedValueAndThePdfIsWrittenByteForByteAndOpened) {
    // The opening tag, a blank and ESPAÑA make 18 characters, and 482 more fill the record to 500.
    // The third record is 12 characters of closing tag and 488 blanks.
    const QString r1 = QString("<T30301000> ESPAÑA") + QString(482, u'A');
    const QString r2 = QString(500, u'0');
    const QString r3 = QString("</T30301000>") + QString(500 - 12, u' ');
    ASSERT_EQ(r1.size(), 500);
    escribir({r1, r2, r3});
    const QByteArray pdf = pdfDePrueba();
    ASSERT_GT(pdf.size(), 4096);
    servidor.responder(200, pdf);

    ValidacionAEATSinvl("303", fichero, true, "ES", opciones);

    const auto ps = servidor.peticiones();
    ASSERT_EQ(ps.size(), 1u);
    EXPECT_EQ(ps[0].linea, "POST /wlpl/PFTW-PICW/ServVali HTTP/1.1");
    EXPECT_TRUE(ps[0].cabeceras.toLower().contains("content-type: application/x-www-form-urlencoded"));
    // Ñ travels as the single byte %D1, not as the two bytes of UTF-8, and blanks become plus
    // signs. The CR LF after each record in the file is not sent.
    const QByteArray fic = "%3CT30301000%3E+ESPA%D1A" + QByteArray(482, 'A') + QByteArray(500, '0') +
                           "%3C%2FT30301000%3E" + QByteArray(488, '+');
    EXPECT_EQ(ps[0].cuerpo, "MOD=303&EJF=2024&FIC=" + fic + "&IDI=ES");
    EXPECT_FALSE(ps[0].cuerpo.contains("SINVL"));
    // Decoded, the value is the three records back to back.
    const QByteArray valor = ps[0].cuerpo.mid(21, ps[0].cuerpo.indexOf("&IDI=") - 21);
    // 21 is the length of "MOD=303&EJF=2024&FIC=". Three records of 500 give 1500, so one stray
    // line end would already break the count.
    EXPECT_EQ(QByteArray::fromPercentEncoding(QByteArray(valor).replace('+', ' ')).size(), 1500);

    EXPECT_EQ(leerBytes(temporal("303.pdf")), pdf);
    ASSERT_EQ(escritorio.abiertos.size(), 1);
    // canonicalFilePath is empty for a file that doesn't exist, and it resolves symbolic links, so
    // the opened path must be the resolved one.
    EXPECT_EQ(abiertoLocal(0), QFileInfo(temporal("303.pdf")).canonicalFilePath());
    EXPECT_TRUE(guion.mostrados().empty());
}

TEST_F(ValidacionPrueba, AnErrorPageIsKeptAsItCameUnderTheEntryPointsName) {
    escribir({"<T34901000>"});
    // The leading blanks, the lone F1 byte, which is not valid UTF-8, and the final line feed
    // reveal trimming or conversion of the page.
    const QByteArray pagina = "  <html><body>Error 1: NIF incorrecto\xF1</body></html>\n";
    struct Caso {
        void (*entrada)(const QString&, const QString&, bool, const QString&, const net::OpcionesRed&);
        const char* nombre;
        const char* otro;
    };
    const Caso casos[] = {{&ValidacionAEAT, "Errores.htm", "Errores.html"},
                          {&ValidacionAEATSinvl, "Errores.htm", "Errores.html"},
                          {&ValidacionAEATIdioma, "Errores.html", "Errores.htm"}};
    servidor.responder(200, pagina);
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        // Both names are cleared in each round, because the first two entry points write the same
        // file and a leftover would pass for a new answer.
        QFile::remove(temporal("Errores.htm"));
        QFile::remove(temporal("Errores.html"));
        escritorio.abiertos.clear();
        c.entrada("349", fichero, true, "ES", opciones);
        EXPECT_EQ(leerBytes(temporal(c.nombre)), pagina);
        EXPECT_FALSE(QFile::exists(temporal(c.otro)));
        EXPECT_FALSE(QFile::exists(temporal("349.pdf")));
        ASSERT_EQ(escritorio.abiertos.size(), 1);
        EXPECT_EQ(abiertoLocal(0), QFileInfo(temporal(c.nombre)).canonicalFilePath());
    }
    EXPECT_EQ(servidor.peticiones().size(), 3u);
}

TEST_F(ValidacionPrueba, NothingBackIsToldAndWritesNothing) {
    escribir({"<T30301000>"});
    // A refused connection: a port nobody listens on.
    int puertoCerrado = 0;
    // The port is really opened and then closed at once, which gives a number that was free a
    // moment ago, so connecting to it is refused.
    const int fd = escucharEnLocal(puertoCerrado);
    ::close(fd);
    // A server that accepts and never answers.
    int puertoMudo = 0;
    const int mudo = escucharEnLocal(puertoMudo);
    ASSERT_GE(mudo, 0);
    // The silent server uses up the whole time limit, so 2 seconds instead of 10 keep that round
    // short.
    opciones.segundos = 2;

    struct Caso {
        const char* que;
        QString host;
        int estado;
        QByteArray cuerpo;
    };
    // An answer of blanks counts as none, and a status of 500 wins over a body that begins like a
    // PDF. In the last two cases the host points away from the test server, so its prepared answer
    // is not used.
    const Caso casos[] = {
        {"empty answer", servidor.host(), 200, "   \r\n"},
        {"HTTP error", servidor.host(), 500, "%PDF-1.4 not really"},
        {"refused", QString("127.0.0.1:%1").arg(puertoCerrado), 200, {}},
        {"no answer", QString("127.0.0.1:%1").arg(puertoMudo), 200, {}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.que);
        shell::GrabarIni(shell::FicheroIni, "General", shell::ini::kHostValidacion, c.host);
        servidor.responder(c.estado, c.cuerpo);
        guion.esperarMensaje(kSinRespuesta);
        ValidacionAEAT("303", fichero, true, "ES", opciones);
        EXPECT_EQ(guion.pendientes(), 0);
        EXPECT_FALSE(QFile::exists(temporal("303.pdf")));
        EXPECT_FALSE(QFile::exists(temporal("Errores.htm")));
    }
    ::close(mudo);
    EXPECT_TRUE(escritorio.abiertos.isEmpty());
    ASSERT_EQ(guion.mostrados().size(), 4u);
    EXPECT_TRUE(guion.mostrados()[1].texto.contains("500"));
}

TEST_F(ValidacionPrueba, AnEmptyValidationHostSendsNothing) {
    escribir({"<T30301000>"});
    shell::GrabarIni(shell::FicheroIni, "General", shell::ini::kHostValidacion, "");
    guion.esperarMensaje("HostValidacion");
    ValidacionAEAT("303", fichero, true, "ES", opciones);
    // A host with scheme and path is refused like an empty one: the setting takes only host and
    // port. Both messages name the setting to be corrected.
    shell::GrabarIni(shell::FicheroIni, "General", shell::ini::kHostValidacion, "https://" + servidor.host() + "/x");
    guion.esperarMensaje("HostValidacion");
    ValidacionAEAT("303", fichero, true, "ES", opciones);
    EXPECT_TRUE(servidor.peticiones().empty());
    EXPECT_TRUE(escritorio.abiertos.isEmpty());
}

// SINVL is sent with an empty value, after the other fields, when the third argument is false.
// With true the field is left out altogether.
TEST(PeticionValidacion, TheNoValidationFieldOnlyWhenAskedFor) {
    EXPECT_EQ(output::PeticionValidacion("390", "a b", true, "ES"), "MOD=390&EJF=2024&FIC=a+b&IDI=ES");
    EXPECT_EQ(output::PeticionValidacion("390", "a b", false, "ES"), "MOD=390&EJF=2024&FIC=a+b&IDI=ES&SINVL=");
}

}  // namespace
}  // namespace tesmira::pruebas
