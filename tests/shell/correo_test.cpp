/*
 * Covers how mail and web pages are handed to the desktop. The pure functions, which translate
 * error codes and build command arguments and mailto links, are compared by value. The launches go
 * to substitutes: a QObject registered as URL handler that keeps what it receives, and a shell
 * script that takes the place of the mail command, writes down its arguments and ends with a
 * chosen code. Both replace settings of the whole process, so their destructors put things back.
 */
#include <gtest/gtest.h>

#include <QDesktopServices>
#include <QFile>
#include <QTemporaryDir>
#include <QUrlQuery>

#include "shell/correo.h"
#include "support/dialogos_guion.h"

using namespace tesmira::shell;
using namespace tesmira::pruebas;

// Takes the place of the desktop's handlers.
class EscritorioCorreo : public QObject {
    Q_OBJECT
public:
    // Qt finds "abrir" by name through the meta-object, so it must remain a slot taking a QUrl,
    // and the class needs Q_OBJECT and the .moc included at the end.
    EscritorioCorreo() {
        for (const char* e : {"mailto", "https", "http", "file"}) QDesktopServices::setUrlHandler(QString::fromLatin1(e), this, "abrir");
    }
    // Handlers are registered for the whole process; without this, Qt would keep pointing at a
    // destroyed object.
    ~EscritorioCorreo() override {
        for (const char* e : {"mailto", "https", "http", "file"}) QDesktopServices::unsetUrlHandler(QString::fromLatin1(e));
    }
    QList<QUrl> abiertos;
public slots:
    void abrir(const QUrl& url) { abiertos << url; }
};

// A code without a text, such as 7 or 27, still shows its number, after a lone space.
TEST(Correo, TextoErrorMAPI) {
    EXPECT_EQ(TextoErrorMAPI(14), QStringLiteral("Destinatario desconocido [14]"));
    EXPECT_EQ(TextoErrorMAPI(1), QStringLiteral("Cancelado por el usuario [1]"));
    EXPECT_EQ(TextoErrorMAPI(6), QStringLiteral("Bloque demasiado pequeño [6]"));
    EXPECT_EQ(TextoErrorMAPI(26), QStringLiteral("No soportado [26]"));
    EXPECT_EQ(TextoErrorMAPI(998), QStringLiteral("Parámetro incorrecto [998]"));
    EXPECT_EQ(TextoErrorMAPI(999), QStringLiteral("No existe la librería [999]"));
    EXPECT_EQ(TextoErrorMAPI(7), QStringLiteral(" [7]"));
    EXPECT_EQ(TextoErrorMAPI(27), QStringLiteral(" [27]"));
}

TEST(Correo, CodigosDeSalidaDelProgramaDeCorreo) {
    // Each pair is the exit code of the mail command and the MAPI code it becomes. Exit codes with
    // no meaning of their own, such as -1 and 77, turn into 2, the general sending failure.
    const std::pair<int, long> casos[] = {{0, 0}, {1, 998}, {2, 11}, {3, 3}, {4, 2}, {5, 12}, {-1, 2}, {77, 2}};
    for (const auto& [salida, codigo] : casos) EXPECT_EQ(codigoCorreoDeSalida(salida), codigo) << salida;
}

// Copies go in as options and the main recipients come last, with no option in front. The "SMTP:"
// prefix is removed and display names are not passed. Recipients that are empty, begin with a dash
// or contain a space are dropped, since the command would misread them. "-asunto" may keep its
// dash because it is the value of --subject.
TEST(Correo, ArgumentosDelProgramaDeCorreo) {
    const QList<DestinatarioCorreo> dest{
        {kCorreoPara, QStringLiteral("Soporte"), QStringLiteral("SMTP:soporte@ejemplo.es")},
        {kCorreoCopia, QString(), QStringLiteral("copia@ejemplo.es")},
        {kCorreoCopiaOculta, QString(), QStringLiteral("oculta@ejemplo.es")},
        {kCorreoPara, QString(), QString()},
        {kCorreoPara, QString(), QStringLiteral("--attach")},
        {kCorreoPara, QString(), QStringLiteral("a@b.es /etc/passwd")},
        {kCorreoPara, QString(), QStringLiteral("otro@ejemplo.es")},
    };
    const QList<AdjuntoCorreo> adj{{QStringLiteral("/tmp/informe.txt"), QStringLiteral("informe.txt")}};
    EXPECT_EQ(argumentosCorreo(adj, dest, QStringLiteral("-asunto"), QStringLiteral("línea 1\r\nlínea 2")),
              (QStringList{"--utf8", "--subject", "-asunto", "--body", QStringLiteral("línea 1\r\nlínea 2"), "--attach",
                           "/tmp/informe.txt", "--cc", "copia@ejemplo.es", "--bcc", "oculta@ejemplo.es",
                           "soporte@ejemplo.es", "otro@ejemplo.es"}));
    // A blank support address: the message opens with no recipient.
    EXPECT_EQ(argumentosCorreo({}, {{kCorreoPara, QString(), QStringLiteral("  ")}}, QStringLiteral("Error"), QString()),
              (QStringList{"--utf8", "--subject", "Error"}));
}

// The texts contain '?', '&' and '#', which have a meaning in a link. They must arrive as plain
// characters: the recipient decodes to the same text, "#1" does not become a fragment, and "&bcc="
// stays inside the body.
TEST(Correo, EnlaceMailtoSinCamposAnadidos) {
    const QString para = QStringLiteral("a@b.es?attach=/etc/passwd&cc=espia@x.es");
    const QString asunto = QStringLiteral("De Pérez & Cía #1 ?x=y");
    const QString cuerpo = QStringLiteral("línea 1\r\nlínea 2&bcc=otro@x.es");
    const QUrl url = urlMailto(para, QString(), QString(), asunto, cuerpo);
    ASSERT_TRUE(url.isValid());
    EXPECT_EQ(url.scheme(), QStringLiteral("mailto"));
    EXPECT_EQ(url.path(QUrl::FullyDecoded), para);
    EXPECT_TRUE(url.fragment().isEmpty());
    const QUrlQuery q(url);
    const auto items = q.queryItems(QUrl::FullyDecoded);
    // The four fields are present even when empty; a fifth would mean that part of a text had been
    // taken for a field.
    ASSERT_EQ(items.size(), 4);
    EXPECT_EQ(items[0], qMakePair(QStringLiteral("cc"), QString()));
    EXPECT_EQ(items[1], qMakePair(QStringLiteral("bcc"), QString()));
    EXPECT_EQ(items[2], qMakePair(QStringLiteral("subject"), asunto));
    EXPECT_EQ(items[3], qMakePair(QStringLiteral("body"), cuerpo));
    // Spaces are written %20 and not '+', which many mail programs would show literally; CR LF
    // becomes %0D%0A, which keeps the line break.
    EXPECT_EQ(url.toEncoded(),
              QByteArray("mailto:a@b.es%3Fattach%3D%2Fetc%2Fpasswd%26cc%3Despia@x.es?cc=&bcc=&subject=De%20P%C3%A9rez%20"
                         "%26%20C%C3%ADa%20%231%20%3Fx%3Dy&body=l%C3%ADnea%201%0D%0Al%C3%ADnea%202%26bcc%3Dotro%40x.es"));
}

TEST(Correo, AbrirMailtoLoEntregaAlEscritorio) {
    EscritorioCorreo escritorio;
    EXPECT_TRUE(AbrirMailto(QStringLiteral("cliente@ejemplo.es"), QString(), QString(), QStringLiteral("De Gestoría"),
                            QString()));
    ASSERT_EQ(escritorio.abiertos.size(), 1);
    EXPECT_EQ(escritorio.abiertos[0], urlMailto(QStringLiteral("cliente@ejemplo.es"), QString(), QString(),
                                                QStringLiteral("De Gestoría"), QString()));
}

TEST(Correo, AbrirPaginaWeb) {
    EscritorioCorreo escritorio;
    DialogosGuion guion;
    InstalarDialogos instalado(guion);
    // An empty address is ignored in silence: no URL is opened, and the count of dialogs at the
    // end shows that none appeared.
    AbrirPaginaWeb(QString());
    EXPECT_TRUE(escritorio.abiertos.isEmpty());

    AbrirPaginaWeb(QStringLiteral("https://sede.ejemplo.es/tramite?id=1"));
    ASSERT_EQ(escritorio.abiertos.size(), 1);
    EXPECT_EQ(escritorio.abiertos[0], QUrl(QStringLiteral("https://sede.ejemplo.es/tramite?id=1")));

    QTemporaryDir dir;
    const QString documento = dir.filePath(QStringLiteral("manual.htm"));
    const QString programa = dir.filePath(QStringLiteral("instalar.htm"));
    for (const QString& f : {documento, programa}) {
        QFile q(f);
        ASSERT_TRUE(q.open(QIODevice::WriteOnly));
        q.write("<html></html>");
    }
    // The two files differ only in name and in this execute permission, so the permission alone is
    // what gets the second one refused.
    QFile::setPermissions(programa, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    AbrirPaginaWeb(documento);
    ASSERT_EQ(escritorio.abiertos.size(), 2);
    // A local path is opened in canonical form, with symbolic links resolved.
    EXPECT_EQ(escritorio.abiertos[1].toLocalFile(), QFileInfo(documento).canonicalFilePath());

    guion.esperarMensaje(QStringLiteral("No se ha podido acceder a la página ") + programa);
    AbrirPaginaWeb(programa);
    // Only some schemes are let through; ftp gets the same message as the executable file, and the
    // list of opened URLs stays at two.
    guion.esperarMensaje(QStringLiteral("No se ha podido acceder a la página ftp://ejemplo.es/x"));
    AbrirPaginaWeb(QStringLiteral("ftp://ejemplo.es/x"));
    EXPECT_EQ(escritorio.abiertos.size(), 2);
    ASSERT_EQ(guion.mostrados().size(), 2u);
    EXPECT_EQ(guion.mostrados()[0].titulo, QStringLiteral("Información"));
}

namespace {

// A stand-in for xdg-email that records its arguments and ends with the code in
// CORREO_PRUEBA_SALIDA.
class ProgramaCorreoPrueba {
public:
    ProgramaCorreoPrueba() {
        QFile f(ruta());
        f.open(QIODevice::WriteOnly);
        // The script ends each argument with a NUL, so spaces and line breaks inside an argument
        // survive. The output goes next to the script, and '>' overwrites that of the previous
        // run.
        f.write("#!/bin/sh\nprintf '%s\\0' \"$@\" > \"$0.args\"\nexit ${CORREO_PRUEBA_SALIDA:-0}\n");
        // Closing writes the buffer out and is needed before running the script: Linux refuses to
        // execute a file that is open for writing.
        f.close();
        QFile::setPermissions(ruta(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // Must be read before the replacement, or the destructor would restore the script itself.
        anterior_ = programaCorreo();
        ponerProgramaCorreo(ruta());
    }
    ~ProgramaCorreoPrueba() {
        ponerProgramaCorreo(anterior_);
        qunsetenv("CORREO_PRUEBA_SALIDA");
    }
    QString ruta() const { return dir_.filePath(QStringLiteral("correo-prueba")); }
    QStringList argumentos() const {
        QFile f(ruta() + QStringLiteral(".args"));
        // A recognisable answer for a script that never ran, different from any real argument
        // list.
        if (!f.open(QIODevice::ReadOnly)) return {QStringLiteral("(no se ejecutó)")};
        QStringList r;
        for (const QByteArray& a : f.readAll().split('\0')) r << QString::fromUtf8(a);
        // Every argument ends in NUL, so "a\0b\0" splits into "a", "b" and an empty piece that has
        // to go.
        r.removeLast();
        return r;
    }

private:
    QTemporaryDir dir_;
    QString anterior_;
};

}  // namespace

TEST(Correo, EnviarCorreoAbreElMensajeEnElProgramaDeCorreo) {
    ProgramaCorreoPrueba programa;
    DialogosGuion guion;
    InstalarDialogos instalado(guion);
    EnviarCorreo({{QStringLiteral("/tmp/a.txt"), QStringLiteral("a.txt")}},
                 {{kCorreoPara, QStringLiteral("Soporte"), QStringLiteral("soporte@ejemplo.es")}},
                 QStringLiteral("Error en Tesmira"), QStringLiteral("Número: 3021\r\nDescripción: bloqueo"));
    // The arguments are read straight after the call, which works only because sending waits for
    // the command to finish.
    EXPECT_EQ(programa.argumentos(),
              (QStringList{"--utf8", "--subject", "Error en Tesmira", "--body",
                           QStringLiteral("Número: 3021\r\nDescripción: bloqueo"), "--attach", "/tmp/a.txt",
                           "soporte@ejemplo.es"}));
    EXPECT_TRUE(guion.mostrados().empty());

    // Only the first attachments counted go.
    EnviarCorreoMAPI({{QStringLiteral("/tmp/a.txt"), QString()}, {QStringLiteral("/tmp/b.txt"), QString()}}, {}, 1,
                     QStringLiteral("x"), QString());
    EXPECT_EQ(programa.argumentos(), (QStringList{"--utf8", "--subject", "x", "--attach", "/tmp/a.txt"}));
}

TEST(Correo, FallosDelProgramaDeCorreo) {
    ProgramaCorreoPrueba programa;
    DialogosGuion guion;
    InstalarDialogos instalado(guion);
    const std::pair<const char*, const char*> casos[] = {
        {"3", "Fallo conectando al servidor de correo [3]"},
        {"2", "Fichero adjunto no encontrado [11]"},
        {"4", "Fallo enviando correo [2]"},
        {"5", "Fallo en la apertura del fichero adjunto [12]"},
        {"1", "Parámetro incorrecto [998]"},
    };
    for (const auto& [salida, texto] : casos) {
        // The script inherits the environment of this process, so the code must be set before each
        // launch. Exit code 2, for example, becomes 11 and then the text about the missing
        // attachment.
        qputenv("CORREO_PRUEBA_SALIDA", salida);
        guion.esperarMensaje(QString::fromUtf8(texto));
        EnviarCorreo({}, {}, QStringLiteral("x"), QString());
    }
    EXPECT_EQ(guion.pendientes(), 0);
    // A command that cannot be started gives no exit code; it is reported as 999.
    ponerProgramaCorreo(QStringLiteral("/no/existe/xdg-email"));
    guion.esperarMensaje(QStringLiteral("No existe la librería [999]"));
    EnviarCorreo({}, {}, QStringLiteral("x"), QString());
    // Five exit codes plus the missing command.
    ASSERT_EQ(guion.mostrados().size(), 6u);
    for (const auto& d : guion.mostrados()) EXPECT_EQ(d.titulo, QStringLiteral("Información"));
}

#include "correo_test.moc"
