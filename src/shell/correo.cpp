/*
 * Hands messages to the user's mail program and opens links and documents with the desktop. A
 * message travels from EnviarCorreo to EnviarCorreoMAPI, which resolves the program, builds its
 * argument list, waits a limited time and turns the exit code into a numbered Spanish text when
 * something failed. The mailto route is separate: urlMailto encodes the fields and AbrirMailto
 * only reports success or failure to its caller. The program name is the one piece of shared
 * state, read afresh for each message.
 */
#include "shell/correo.h"

#include <QFileInfo>

#include "platform/system/escritorio.h"
#include "platform/system/procesos.h"
#include "platform/ui/cursor_espera.h"
#include "platform/ui/dialogos.h"

namespace tesmira::shell {

namespace {

QString& programa() {
    // Created on first use, and handed out by reference so that ponerProgramaCorreo can replace it
    // for later messages.
    static QString p = QStringLiteral("xdg-email");
    return p;
}

// xdg-email hands the message to the mail program and may stay until that one
// ends; after this long it is let go (the mail program goes on by itself).
constexpr int kEsperaCorreoMs = 20000;

QString direccionValida(const QString& direccion) {
    // The tests run after the prefix is gone, so "SMTP:-x" is judged as "-x" and refused. An empty
    // result means the address is to be left out.
    QString d = direccion.trimmed();
    if (d.startsWith(QLatin1String("SMTP:"), Qt::CaseInsensitive)) d = d.mid(5).trimmed();
    // A leading '-' would make xdg-email take the address for an option.
    if (d.isEmpty() || d.startsWith(u'-')) return {};
    for (QChar c : d)
        if (c.isSpace() || c.unicode() < 0x20 || c.unicode() == 0x7f) return {};
    return d;
}

}  // namespace

QString TextoErrorMAPI(long codigo) {
    QString texto;
    switch (codigo) {
    case 1: texto = QStringLiteral("Cancelado por el usuario"); break;
    case 2: texto = QStringLiteral("Fallo enviando correo"); break;
    case 3: texto = QStringLiteral("Fallo conectando al servidor de correo"); break;
    case 4: texto = QStringLiteral("Disco lleno"); break;
    case 5: texto = QStringLiteral("Memoria insuficiente"); break;
    case 6: texto = QStringLiteral("Bloque demasiado pequeño"); break;
    case 8: texto = QStringLiteral("Demasiadas sesiones abiertas"); break;
    case 9: texto = QStringLiteral("Demasiados ficheros"); break;
    case 10: texto = QStringLiteral("Demasiados ficheros adjuntados"); break;
    case 11: texto = QStringLiteral("Fichero adjunto no encontrado"); break;
    case 12: texto = QStringLiteral("Fallo en la apertura del fichero adjunto"); break;
    case 13: texto = QStringLiteral("Fallo adjuntando fichero"); break;
    case 14: texto = QStringLiteral("Destinatario desconocido"); break;
    case 15: texto = QStringLiteral("Tipo incorrecto de destinatario"); break;
    case 16: texto = QStringLiteral("No existen mensajes"); break;
    case 17: texto = QStringLiteral("Mensaje incorrecto"); break;
    case 18: texto = QStringLiteral("Texto demasiado largo"); break;
    case 19: texto = QStringLiteral("Sesión no válida"); break;
    case 20: texto = QStringLiteral("Tipo no soportado"); break;
    case 21: texto = QStringLiteral("Destinatario ambiguo"); break;
    case 22: texto = QStringLiteral("Mensaje en edición"); break;
    case 23: texto = QStringLiteral("Fallo en la conexión de red"); break;
    case 24: texto = QStringLiteral("Campos editables incorrectos"); break;
    case 25: texto = QStringLiteral("Destinatarios incorrectos"); break;
    case 26: texto = QStringLiteral("No soportado"); break;
    case 998: texto = QStringLiteral("Parámetro incorrecto"); break;
    case 999: texto = QStringLiteral("No existe la librería"); break;
    default: break;
    }
    // A code without a text still shows its number: 7 gives " [7]", while 4 gives "Disco lleno
    // [4]".
    return texto + QStringLiteral(" [") + QString::number(codigo) + u']';
}

long codigoCorreoDeSalida(int salida) {
    switch (salida) {
    case 0: return 0;
    // Not passed on as 1, which is the user's own cancel in this numbering and shows no message.
    case 1: return 998;  // syntax error
    case 2: return 11;   // a file on the command line does not exist
    case 3: return 3;    // no mail program or helper tool
    case 4: return 2;    // the action failed
    case 5: return 12;   // no permission to read a file
    default: return 2;
    }
}

QStringList argumentosCorreo(const QList<AdjuntoCorreo>& adjuntos, const QList<DestinatarioCorreo>& destinatarios,
                             const QString& asunto, const QString& cuerpo) {
    QStringList a{QStringLiteral("--utf8")};
    if (!asunto.isEmpty()) a << QStringLiteral("--subject") << asunto;
    if (!cuerpo.isEmpty()) a << QStringLiteral("--body") << cuerpo;
    // Made absolute so that the path does not depend on the folder the mail program works in. Only
    // the path is passed; the attachment's nombre is not.
    for (const AdjuntoCorreo& f : adjuntos)
        if (!f.ruta.isEmpty()) a << QStringLiteral("--attach") << QFileInfo(f.ruta).absoluteFilePath();
    QStringList para;
    for (const DestinatarioCorreo& d : destinatarios) {
        const QString dir = direccionValida(d.direccion);
        if (dir.isEmpty()) continue;
        // A class other than the two copy ones counts as a main recipient.
        if (d.clase == kCorreoCopia) a << QStringLiteral("--cc") << dir;
        else if (d.clase == kCorreoCopiaOculta) a << QStringLiteral("--bcc") << dir;
        else para << dir;
    }
    // The main recipients have no option of their own, so they follow all the options. With none
    // left, the message opens without an addressee.
    return a + para;
}

void ponerProgramaCorreo(const QString& p) { programa() = p; }
QString programaCorreo() { return programa(); }

void EnviarCorreo(const QList<AdjuntoCorreo>& adjuntos, const QList<DestinatarioCorreo>& destinatarios,
                  const QString& asunto, const QString& cuerpo) {
    EnviarCorreoMAPI(adjuntos, destinatarios, int(adjuntos.size()), asunto, cuerpo);
}

void EnviarCorreoMAPI(const QList<AdjuntoCorreo>& adjuntos, const QList<DestinatarioCorreo>& destinatarios,
                      int numeroAdjuntos, const QString& asunto, const QString& cuerpo) {
    const QString ejecutable = sistema::resolverPrograma(programa());
    if (ejecutable.isEmpty()) {
        ui::informar(TextoErrorMAPI(kCorreoSinPrograma));
        return;
    }
    // A negative count sends no attachments and one beyond the list sends them all: of three
    // files, 2 sends the first two and 5 sends three.
    const QList<AdjuntoCorreo> enviados = adjuntos.mid(0, std::max(0, numeroAdjuntos));
    sistema::ResultadoEspera r;
    {
        // The inner block ends the wait cursor before a message can appear.
        ui::CursorEspera espera;
        r = sistema::ejecutarYEsperar(ejecutable, argumentosCorreo(enviados, destinatarios, asunto, cuerpo),
                                      kEsperaCorreoMs);
    }
    // The program was found but could not be started; the user gets the same text as when it is
    // not found.
    if (!r.iniciado) {
        ui::informar(TextoErrorMAPI(kCorreoSinPrograma));
        return;
    }
    if (r.agotado) return;  // still with the mail program: the message is open
    // An abnormal end has no useful exit code and counts as a failed send, 2.
    const long codigo = r.terminado ? codigoCorreoDeSalida(r.codigo) : 2;
    if (codigo != 0 && codigo != 1) ui::informar(TextoErrorMAPI(codigo));
}

QUrl urlMailto(const QString& para, const QString& cc, const QString& cco, const QString& asunto,
               const QString& cuerpo) {
    // '@' stays readable in addresses; other reserved characters are encoded, in the second helper
    // '@' too.
    const auto direccion = [](const QString& v) { return QUrl::toPercentEncoding(v, "@"); };
    const auto texto = [](const QString& v) { return QUrl::toPercentEncoding(v); };
    // The separators are added here, after encoding, so a subject "A&B" becomes "subject=A%26B"
    // and stays one field. Empty values keep their field name with nothing after it.
    const QByteArray enlace = "mailto:" + direccion(para) + "?cc=" + direccion(cc) + "&bcc=" + direccion(cco) +
                              "&subject=" + texto(asunto) + "&body=" + texto(cuerpo);
    // The text is already encoded, so it goes in as it is; a second encoding would turn "%26" into
    // "%2526".
    return QUrl::fromEncoded(enlace, QUrl::StrictMode);
}

bool AbrirMailto(const QString& para, const QString& cc, const QString& cco, const QString& asunto,
                 const QString& cuerpo) {
    ui::CursorEspera espera;
    return sistema::abrirUrl(urlMailto(para, cc, cco, asunto, cuerpo));
}

void AbrirPaginaWeb(const QString& direccion) {
    if (direccion.isEmpty()) return;
    bool abierta = false;
    // The length of the scheme decides the route: "https" has 5 letters and goes to abrirUrl,
    // while "C:" has 1 and a plain file name 0, so both go to abrirDocumento.
    const QUrl url(direccion, QUrl::StrictMode);
    // A single letter before ':' would be a drive, not a scheme.
    if (!direccion.startsWith(u'/') && url.isValid() && url.scheme().size() > 1)
        abierta = sistema::abrirUrl(url);
    else
        abierta = sistema::abrirDocumento(direccion);
    if (!abierta) ui::informar(QStringLiteral("No se ha podido acceder a la página ") + direccion);
}

}  // namespace tesmira::shell
