/*
 * Prepares one taxpayer's transfer file for support, lets the user describe the incident and look
 * over the content, and uploads it. ExportarCodigo drives the path: the file is written in a
 * throwaway folder and read into memory, the incident goes into its header, the preview shows the
 * result, and the same byte array is handed to the upload. The upload ways differ only in
 * transport; two of them share a helper that keeps a private local copy during the transfer.
 * Afterwards the server is asked for the stored size, which becomes the result. The network
 * options and the file writer are single shared objects that callers may change through a
 * reference.
 */
#include "dbtools/exportar_codigo.h"

#include <memory>

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>
#include <QUrl>

#include "dbtools/envio_soporte.h"
#include "dbtools/fichero_traspaso.h"
#include "dbtools/traspaso_codigos.h"
#include "maintenance/entrada_datos.h"
#include "maintenance/notas.h"
#include "maintenance/ventana_mnt.h"
#include "platform/text/codec.h"
#include "platform/ui/cursor_espera.h"
#include "platform/ui/dialogos.h"
#include "platform/ui/twips.h"
#include "shell/ajustes.h"
#include "shell/errores.h"
#include "shell/estado_dialogos.h"
#include "shell/internet.h"
#include "shell/opciones.h"
#include "shell/utilidades.h"

namespace tesmira::dbtools {

namespace {

const QString kIncidencia = QStringLiteral("Incidencia=");
const QString kCarpetaRemota = QStringLiteral("/docroot/exportar/");
const QString kInformacion = QStringLiteral("Información");
constexpr int kArribaPanel = 4000;  // twips from the top of the window
constexpr int kAnchoPanel = 3000;
constexpr int kAltoPanel = 600;

QString rutaRemota(const QString& nombreSubida) { return kCarpetaRemota + nombreSubida; }

// Writes the bytes as a 0600 file, replacing what was there.
bool grabarPrivado(const QString& ruta, const QByteArray& bytes) {
    // NewOnly refuses a path that already exists, so the old file has to go first. If something
    // appears at that path in between, the open fails instead of writing into it. The permissions
    // are set while the file is still empty, before the content goes in.
    QFile::remove(ruta);
    QFile f(ruta);
    if (!f.open(QIODevice::WriteOnly | QIODevice::NewOnly)) return false;
    f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    const bool ok = f.write(bytes) == bytes.size();
    f.close();
    // The error state is read after close() because closing flushes what write() had only
    // buffered; a full disk may show up only then.
    return ok && f.error() == QFileDevice::NoError;
}

// Deletes the local file whatever way the upload ends.
struct BorrarAlFinal {
    QString ruta;
    ~BorrarAlFinal() { QFile::remove(ruta); }
};

// The upload of a way that stores a local copy first.
bool subirConCopiaLocal(const QString& ficheroLocal, const QString& nombreSubida, const QByteArray& contenido) {
    // Declared before the write, so that a half-written file is deleted too when grabarPrivado
    // fails. The upload below sends the bytes from memory and does not read this file back.
    BorrarAlFinal borrar{ficheroLocal};
    if (!grabarPrivado(ficheroLocal, contenido)) return false;
    net::CredencialesFtp servidor;
    shell::DatosServidorFtp(servidor.host, servidor.usuario, servidor.clave);
    const net::Resultado r = net::subirFtps(servidor, rutaRemota(nombreSubida), contenido, opcionesRedSoporte());
    servidor.clave.fill(QChar(0));
    return r.ok;
}

// The code goes into the window title, for example "Información (-8888)". The pointer is reset
// first because callers still hold a wait cursor.
void mensajeFallo(int resultado) {
    ui::cursorNormal();
    const QString crlf = QStringLiteral("\r\n");
    ui::informar(QStringLiteral("Hay una incidencia al exportar el código.") + crlf + crlf +
                     QStringLiteral("Con la opción de 'Gestión de códigos-Exportar'") + crlf +
                     QStringLiteral("puede generar el fichero y enviarlo por correo a ") + crlf +
                     shell::CorreoSoporteZeb(),
                 QStringLiteral("Información (%1)").arg(resultado));
}

// "Exportando ..." over the taxpayer window while the upload runs.
class PanelExportar {
public:
    explicit PanelExportar(QWidget& ventana) : panel_(new QLabel(QStringLiteral("Exportando ..."), &ventana)) {
        panel_->setObjectName(QStringLiteral("PcExportar"));
        panel_->setAlignment(Qt::AlignCenter);
        panel_->setFrameStyle(QFrame::Panel | QFrame::Raised);
        panel_->setAutoFillBackground(true);
        // Centres the label in twips: a window 9000 wide puts it at (9000 - 3000) / 2 = 3000, and
        // one narrower than the panel puts it at 0.
        const int ancho = ui::aTwips(ventana.width());
        ui::fijarGeometriaTwips(*panel_, qMax(0, (ancho - kAnchoPanel) / 2), kArribaPanel, kAnchoPanel, kAltoPanel);
        panel_->show();
        panel_->raise();
        // repaint() draws the label at once; show() alone would leave it for the next turn of the
        // event loop, after the upload has begun.
        panel_->repaint();
    }
    // The label is a child of the taxpayer window, which outlives the export, so it is deleted
    // here and not left to its parent.
    ~PanelExportar() { delete panel_; }
    void ocultar() { panel_->hide(); }
    PanelExportar(const PanelExportar&) = delete;
    PanelExportar& operator=(const PanelExportar&) = delete;

private:
    QLabel* panel_;
};

// The characters of the text that Windows-1252 cannot hold, each once.
QString fueraDeWindows1252(const QString& texto) {
    QString r;
    // Goes by whole code points, so a character made of two UTF-16 units is tested and reported as
    // one sign and not as two halves.
    for (char32_t u : texto.toUcs4()) {
        const QString c = QString::fromUcs4(&u, 1);
        if (!texto::representableEnWindows1252(c) && !r.contains(c)) r += c;
    }
    return r;
}

}  // namespace

QString DireccionWebSoporte() {
    QString web = shell::LeerIni(shell::FicheroIni, QString::fromLatin1(shell::ini::kSoporte),
                                 QString::fromLatin1(shell::ini::kServidorWeb))
                      .trimmed();
    if (web.isEmpty()) return {};
    if (!web.contains(QStringLiteral("://"))) web = QStringLiteral("https://") + web;
    if (QUrl(web).scheme().toLower() != QLatin1String("https")) return {};
    while (web.endsWith(u'/')) web.chop(1);
    return web;
}

net::OpcionesRed& opcionesRedSoporte() {
    static net::OpcionesRed o;
    return o;
}

// Starts as an empty function, which ExportarCodigo tests to fall back on TraspasoMdbAsc.
EscritorTraspaso& escritorTraspasoSoporte() {
    static EscritorTraspaso e;
    return e;
}

int ExportarCodigo(mnt::VentanaMnt& entradaDatos) {
    int resultado = 0;
    try {
        ui::CursorEspera espera;
        const QString codigo = entradaDatos.texto(0).trimmed();
        // A folder of its own in the private temporary folder: a file the user
        // exported to the transfer folder stays as it was.
        const QString temporal = shell::DirectorioTemporal();
        // Lives until the try block is left, so the folder and what it holds are removed on each
        // early return and on an exception as well.
        std::unique_ptr<QTemporaryDir> trabajo;
        if (!temporal.isEmpty()) trabajo = std::make_unique<QTemporaryDir>(temporal + QStringLiteral("soporte-XXXXXX"));
        const QString carpeta = trabajo && trabajo->isValid() ? shell::ConBarraFinal(trabajo->path()) : QString();
        if (carpeta.isEmpty()) {
            resultado = -7777;
            mensajeFallo(resultado);
            return resultado;
        }
        const EscritorTraspaso& escritor = escritorTraspasoSoporte();
        if (!(escritor ? escritor(codigo, carpeta) : TraspasoMdbAsc(codigo, carpeta, 0, 0))) return resultado;
        const QString local = carpeta + codigo + QStringLiteral(".QOR");
        if (!shell::ExisteFichero(local)) return resultado;
        QFile f(local);
        if (f.size() == 0) {
            resultado = -8888;
            mensajeFallo(resultado);
            return resultado;
        }
        if (!f.open(QIODevice::ReadOnly)) return resultado;
        // Read once: the preview and the upload both work on bytes derived from this array, not on
        // a second reading of the file.
        const QByteArray fichero = f.readAll();
        f.close();
        const QString nombre = NombreSubida(
            shell::LeerIni(shell::FicheroIni, QString::fromLatin1(shell::ini::kGeneral),
                           QString::fromLatin1(shell::ini::kNombreEmpresa)),
            codigo);

        const QString web = DireccionWebSoporte();
        if (web.isEmpty() || !shell::HayConexionInternet(web, opcionesRedSoporte())) {
            ui::cursorNormal();
            ui::informar(QStringLiteral("Para realizar la exportación del código se necesita tener conexión a Internet."));
            return resultado;
        }

        QString respuesta;
        {
            ui::CursorEspera esperaNotas;
            mnt::Notas notas(&entradaDatos);
            notas.setWindowTitle(QStringLiteral("Exportar los datos del Contribuyente - ") + codigo);
            notas.ponerTag(QStringLiteral("EXPO"));
            notas.exec();
            // The answer comes back through a shared return value, read after exec() and then
            // cleared so that a later dialog does not find it. A blank answer ends the export
            // silently with 0.
            respuesta = shell::ValorRetorno().toString().trimmed();
            shell::limpiarValorRetorno();
        }
        if (respuesta.isEmpty()) return resultado;

        const QString incidencia = TextoIncidencia(respuesta);
        // Checked before the text goes into the file, whose lines are Windows-1252: the user is
        // told which characters to change instead of losing them in the conversion.
        if (const QString fuera = fueraDeWindows1252(incidencia); !fuera.isEmpty()) {
            ui::cursorNormal();
            ui::informar(QStringLiteral("El texto de la incidencia tiene caracteres que no se pueden enviar: ") +
                             fuera + QStringLiteral("\r\nCámbielos y vuelva a exportar el código."));
            return resultado;
        }
        const QByteArray contenido = PonerIncidencia(fichero, incidencia);

        QString servidor, usuario, clave;
        shell::DatosServidorFtp(servidor, usuario, clave);
        // The preview needs only the host, so the password is blanked at once; the upload asks for
        // the credentials again.
        clave.fill(QChar(0));
        {
            // DesencriptarASC undoes the character substitution, so the user reads the table lines
            // in clear.
            DatosEnvioSoporte revision(contenido, ResumirEnvio(contenido, servidor, rutaRemota(nombre), DesencriptarASC),
                                       &entradaDatos);
            ui::cursorNormal();
            if (revision.exec() != QDialog::Accepted) return resultado;
        }

        ui::CursorEspera esperaSubida;
        PanelExportar panel(entradaDatos);
        // `local` still holds the file without the incident; this way overwrites it with the final
        // content and deletes it when the upload ends.
        if (!ExportarCodigoUpLoad(nombre, contenido, QStringLiteral("NET"), local)) {
            panel.ocultar();
            resultado = 0;
            mensajeFallo(resultado);
            return resultado;
        }
        shell::Esperar(1);
        resultado = -9999;
        qint64 tamano = resultado;
        if (!shell::FtpExisteFicheroWeb(rutaRemota(nombre), tamano, opcionesRedSoporte())) {
            panel.ocultar();
            mensajeFallo(resultado);
            return resultado;
        }
        // The size is cut to what an int holds: 3,000,000,000 bytes give 2,147,483,647, where a
        // plain conversion could turn negative and look like a failure. A stored size of 0 is
        // reported as a failure.
        resultado = int(qMin<qint64>(tamano, std::numeric_limits<int>::max()));
        panel.ocultar();
        if (resultado > 0) {
            ui::cursorNormal();
            ui::informar(QStringLiteral("La exportación del código a finalizado correctamente."));
        } else {
            mensajeFallo(resultado);
        }
    } catch (...) {
        // The result keeps what it held when the exception came: 0 before the upload has finished,
        // -9999 if the size query itself throws.
        ui::cursorNormal();
        shell::TratarError(entradaDatos.Name(), QStringLiteral("ExportarCodigo()"),
                           shell::errorDe(std::current_exception()));
    }
    ui::cursorNormal();
    return resultado;
}

bool ExportarCodigoUpLoad(const QString& nombreSubida, const QByteArray& contenido, const QString& via,
                          const QString& ficheroLocal) {
    if (via == QLatin1String("NET")) return ExportarCodigoUpLoad_NET(ficheroLocal, nombreSubida, contenido);
    if (via == QLatin1String("GET")) return ExportarCodigoUpLoad_GET(nombreSubida, contenido);
    if (via == QLatin1String("FTP")) return ExportarCodigoUpLoad_FTP(nombreSubida, contenido);
    return false;
}

bool ExportarCodigoUpLoad_NET(const QString& ficheroLocal, const QString& nombreSubida, const QByteArray& contenido) {
    return subirConCopiaLocal(ficheroLocal, nombreSubida, contenido);
}

bool ExportarCodigoUpLoad_FTP(const QString& nombreSubida, const QByteArray& contenido) {
    const QString temporal = shell::DirectorioTemporal();
    if (temporal.isEmpty()) return false;
    // Must outlive the upload, as the local copy is written inside it. The upload name is joined
    // to the folder as it is, so it has to be a plain file name.
    QTemporaryDir trabajo(temporal + QStringLiteral("soporte-XXXXXX"));
    if (!trabajo.isValid()) return false;
    return subirConCopiaLocal(shell::ConBarraFinal(trabajo.path()) + nombreSubida, nombreSubida, contenido);
}

bool ExportarCodigoUpLoad_GET(const QString& nombreSubida, const QByteArray& contenido) {
    const QString web = DireccionWebSoporte();
    if (web.isEmpty()) return false;
    // Percent-encoding turns "&", "=" and "+" in the content into %26, %3D and %2B, so they cannot
    // split the form. The name is converted first, so "Ñ" travels as the single byte %D1.
    const QByteArray cuerpo = "codigocli=" + texto::aWindows1252(nombreSubida).toPercentEncoding() +
                              "&contenido=" + contenido.toPercentEncoding();
    const net::Resultado r =
        net::EnviarPostHTTPS(web, QStringLiteral("/exportar/exportar.php"), cuerpo, opcionesRedSoporte());
    // Only a failure without any response code gets the connection message; one with a code
    // returns false and leaves the message to the caller.
    if (!r.ok && r.codigoRespuesta == 0) {
        ui::cursorNormal();
        ui::informar(QStringLiteral("No se puede acceder a la conexión de Internet."),
                     QStringLiteral("Información (InternetOpenUrl)"));
        return false;
    }
    return r.ok && r.respuesta.trimmed().contains("OK");
}

void ConectarExportarCodigoSoporte() {
    // The result code is dropped here because ExportarCodigo has already shown its own messages.
    mnt::ConectarExportarCodigo([](mnt::VentanaMnt& v) { ExportarCodigo(v); });
}

}  // namespace tesmira::dbtools
