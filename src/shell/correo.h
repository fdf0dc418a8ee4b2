#pragma once
// E-mail through the user's mail program (the desktop's xdg-email, started with
// an argument list), "mailto:" links, and web pages or documents opened with the
// desktop's handler. The program never sends mail by itself.
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

namespace tesmira::shell {

// Recipient classes of a message.
inline constexpr int kCorreoPara = 1;
inline constexpr int kCorreoCopia = 2;
inline constexpr int kCorreoCopiaOculta = 3;

struct DestinatarioCorreo {
    int clase = kCorreoPara;
    QString nombre;
    QString direccion;  // "SMTP:" in front is accepted
};

struct AdjuntoCorreo {
    QString ruta;
    QString nombre;
};

// Opens a new message in the mail program for the user to edit and send.
void EnviarCorreo(const QList<AdjuntoCorreo>& adjuntos, const QList<DestinatarioCorreo>& destinatarios,
                  const QString& asunto, const QString& cuerpo);
// The same with an attachment count (the first `numeroAdjuntos` go). A failure
// is shown as the text of TextoErrorMAPI, titled "Información".
void EnviarCorreoMAPI(const QList<AdjuntoCorreo>& adjuntos, const QList<DestinatarioCorreo>& destinatarios,
                      int numeroAdjuntos, const QString& asunto, const QString& cuerpo);

// The Spanish text of a mail result code followed by " [" + code + "]".
QString TextoErrorMAPI(long codigo);
// The mail result code of an xdg-email exit code (0 success; -1 when it did not end
// normally). 999 stands for "no mail program" and is not an exit code.
long codigoCorreoDeSalida(int salida);
inline constexpr long kCorreoSinPrograma = 999;

// The argument list for xdg-email. Addresses that are empty, hold blanks or
// control characters, or begin with '-' are left out.
QStringList argumentosCorreo(const QList<AdjuntoCorreo>& adjuntos, const QList<DestinatarioCorreo>& destinatarios,
                             const QString& asunto, const QString& cuerpo);
// The mail program (a bare desktop helper name or an absolute path).
void ponerProgramaCorreo(const QString& programa);
QString programaCorreo();

// "mailto:" + to + "?cc=" + cc + "&bcc=" + bcc + "&subject=" + subject + "&body=" +
// body, every value percent-encoded (UTF-8), so no value can add a field.
QUrl urlMailto(const QString& para, const QString& cc, const QString& cco, const QString& asunto,
               const QString& cuerpo);
// Opens that link with the desktop's mail handler; false when it could not.
bool AbrirMailto(const QString& para, const QString& cc, const QString& cco, const QString& asunto,
                 const QString& cuerpo);

// A web page (https, http, mailto) or a local document; nothing for an empty
// address. Anything the desktop would run is refused, and a failure is told.
void AbrirPaginaWeb(const QString& direccion);

}  // namespace tesmira::shell
