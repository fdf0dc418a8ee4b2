/*
 * Files a declaration with the tax agency in one go: the text is validated on the server, the user
 * confirms the data in a modal window, and a JSON request signed on with the chosen certificate is
 * sent. ValidacionAEAT_Presentacion_Directa leads the steps and passes the data to PresentacionDir
 * as lines of its Tag. The window answers through the shared ValorRetorno, which is cleared before
 * it opens and after it is read. EnvioJSON then sends the request, turns the reply into name=value
 * lines, writes them to a file and stores the filed model.
 */
#include "output/presentacion_directa.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QUrl>

#include "maintenance/campos.h"
#include "maintenance/consultas.h"
#include "output/validacion_aeat.h"
#include "platform/text/codec.h"
#include "platform/ui/cursor_espera.h"
#include "platform/ui/dialogos.h"
#include "platform/ui/twips.h"
#include "shell/ajustes.h"
#include "shell/certificados.h"
#include "shell/correo.h"
#include "shell/estado_dialogos.h"
#include "shell/hosts_aeat.h"
#include "shell/internet.h"
#include "shell/utilidades.h"

namespace tesmira::output {

namespace {

const QString kVentana = QStringLiteral("PresentacionDir");
// Index of the NRC field and, equally, the number of read-only fields before it; the Tag line with
// the same index says whether the NRC is asked for.
constexpr int kNrc = 5;

// The order is shared with the Tag lines and with the titles in the constructor: Form_Activate
// puts line i into field i.
QList<mnt::DefinicionCampo> definiciones() {
    const QString sin = QStringLiteral("@");
    return {
        mnt::DefineCampo(0, 0, QStringLiteral("Ejercicio"), QStringLiteral("A04  "), sin),
        mnt::DefineCampo(1, 1, QStringLiteral("Modelo"), QStringLiteral("A03  "), sin),
        mnt::DefineCampo(2, 2, QStringLiteral("Periodo"), QStringLiteral("A02  "), sin),
        mnt::DefineCampo(3, 3, QStringLiteral("Importe"), QStringLiteral("D1102"), sin),
        mnt::DefineCampo(4, 4, QStringLiteral("Pago"), QStringLiteral("A50  "), sin),
        mnt::DefineCampo(5, kNrc, QStringLiteral("NCR"), QStringLiteral("A50  "), sin),
    };
}

// Works on UTF-8 bytes. Every byte of a multibyte character is 0x80 or above, so accented letters
// pass through untouched and cannot be mistaken for a quote or a backslash.
void escaparJson(QByteArray& salida, const QString& valor) {
    for (const char c : valor.toUtf8()) {
        switch (c) {
        case '"': salida += "\\\""; break;
        case '\\': salida += "\\\\"; break;
        case '\b': salida += "\\b"; break;
        case '\f': salida += "\\f"; break;
        case '\n': salida += "\\n"; break;
        case '\r': salida += "\\r"; break;
        case '\t': salida += "\\t"; break;
        default:
            // The cast is needed because char may be signed, and a byte such as 0xC3 would then
            // count as below 0x20. Control bytes without a short form get two hex digits: 0x01
            // becomes "1", is padded to "01" and ends as 0001 after the u.
            if (static_cast<unsigned char>(c) < 0x20)
                salida += "\\u00" + QByteArray::number(static_cast<unsigned char>(c), 16).rightJustified(2, '0');
            else
                salida += c;
        }
    }
}

// The value after "Justificante=" at the start of a line.
QString justificanteDe(const QString& respuesta) {
    // The prefix is 13 characters long, so "Justificante=123" gives "123". The first matching line
    // wins, and the result is empty when there is none.
    for (const QString& l : respuesta.split(QStringLiteral("\r\n")))
        if (l.startsWith(QLatin1String("Justificante="))) return l.mid(13).trimmed();
    return {};
}

QString hostDe(const QString& direccion) {
    const QUrl u(direccion);
    // QUrl gives -1 when the address has no port, and the host then stands alone. A port such as
    // 8443 is kept after a colon.
    return u.port() > 0 ? u.host() + u':' + QString::number(u.port()) : u.host();
}

void noPresentada(const QString& causa) {
    ui::cursorNormal();
    ui::informar(QStringLiteral("La declaración no se ha presentado.") +
                 (causa.isEmpty() ? QString() : QStringLiteral("\r\n\r\n") + causa));
}

}  // namespace

// Only "I" asks the user for an NRC. The letters are compared in upper case as they stand, and an
// unknown one is shown as its own text, without an NRC.
FormaPago FormaPagoDe(const QString& letra) {
    const QString l = letra.trimmed();
    if (l == QLatin1String("U")) return {QStringLiteral("Domiciliación bancaria")};
    if (l == QLatin1String("I")) return {QStringLiteral("Ingreso en cuenta"), true};
    if (l == QLatin1String("C")) return {QStringLiteral("Compensación")};
    if (l == QLatin1String("N")) return {QStringLiteral("Negativa")};
    if (l == QLatin1String("G")) return {QStringLiteral("Ingreso (Cuenta corriente tributaria)")};
    if (l == QLatin1String("B")) return {QStringLiteral("Resultado a deducir")};
    if (l == QLatin1String("D")) return {QStringLiteral("Devolución")};
    return {l};
}

QString TextoPresentacion(const QString& texto) {
    QString t = TextoSinSaltos(texto);
    // One letter replaces one letter, so this step does not shift the position of anything after
    // it.
    return t.replace(u'Ñ', u'N').replace(u'ñ', u'n');
}

// The object is written by hand, which keeps the pairs in the order listed; QJsonObject would sort
// them by key. All values are strings, and an NRC that was not asked for is sent as an empty one.
// Keys are plain literals and need no escaping.
QByteArray PeticionPresentacionDirecta(const QString& modelo, const QString& periodo, const QString& nrc,
                                       const QString& texto, const QString& nif, const QString& nombre) {
    const std::pair<const char*, QString> pares[] = {
        {"MODELO", modelo},   {"EJERCICIO", shell::Ejercicio4()}, {"PERIODO", periodo},
        {"NRC", nrc},         {"IDI", QStringLiteral("ES")},      {"F01", TextoPresentacion(texto)},
        {"FIR", QStringLiteral("FirmaBasica")}, {"FIRNIF", nif},  {"FIRNOMBRE", nombre},
    };
    QByteArray j = "{";
    for (const auto& [clave, valor] : pares) {
        // Before the first pair the text is just the opening brace, so a size above 1 means a
        // comma is due.
        if (j.size() > 1) j += ',';
        j += '"';
        j += clave;
        j += "\":\"";
        escaparJson(j, valor);
        j += '"';
    }
    return j + '}';
}

// Brings both kinds of reply to name=value lines, or answers nothing when the reply cannot be read
// that way, which EnvioJSON treats as not filed. An empty reply and an empty JSON object are both
// refused.
std::optional<QByteArray> LineasRespuesta(const QByteArray& respuesta) {
    const QByteArray r = respuesta.trimmed();
    if (r.isEmpty()) return std::nullopt;
    if (r.startsWith('{')) {
        QJsonParseError e;
        const QJsonDocument d = QJsonDocument::fromJson(r, &e);
        if (e.error != QJsonParseError::NoError || !d.isObject() || d.object().isEmpty()) return std::nullopt;
        QStringList lineas;
        const QJsonObject o = d.object();
        for (auto it = o.begin(); it != o.end(); ++it) {
            // Only flat replies are accepted: one nested object or array rejects the whole answer.
            // A null becomes an empty value.
            const QJsonValue v = it.value();
            const QString valor = v.isString() ? v.toString()
                                  : v.isDouble() ? QString::number(v.toDouble(), 'g', QLocale::FloatingPointShortest)
                                  : v.isBool()   ? (v.toBool() ? QStringLiteral("true") : QStringLiteral("false"))
                                                 : QString();
            if (v.isObject() || v.isArray()) return std::nullopt;
            // A line break inside a value would look like the start of another pair, so CR is
            // dropped and LF becomes a space.
            lineas << it.key() + u'=' + QString(valor).remove(u'\r').replace(u'\n', u' ');
        }
        return texto::aWindows1252(lineas.join(QStringLiteral("\r\n")));
    }
    for (QByteArray l : r.split('\n')) {
        l = l.trimmed();
        if (l.isEmpty()) continue;
        // Each line that is not blank needs a name of letters, digits or underscores before the
        // first equals sign. This turns away HTML pages: "<html>" has no equals sign, and in a tag
        // with attributes the "<" fails the name check.
        const qsizetype i = l.indexOf('=');
        if (i <= 0) return std::nullopt;
        for (qsizetype k = 0; k < i; ++k)
            if (!std::isalnum(static_cast<unsigned char>(l[k])) && l[k] != '_') return std::nullopt;
    }
    // The reply is returned as it came, untrimmed; the trimmed copy served the checks.
    return respuesta;
}

PresentacionDir::PresentacionDir(QWidget* padre)
    : mnt::VentanaMnt(kVentana, definiciones(), padre, [] {
          mnt::DisenoMnt d;
          d.operaciones = {};
          d.lbCod = false;
          d.ancho = 6300;
          d.alto = 4200;
          return d;
      }()) {
    setWindowTitle(QStringLiteral("Presentacion Directa"));
    ocultarCarpetasYNavegacion();
    auto* cabecera =
        new QLabel(QStringLiteral("Se va a proceder al envio de la declaración con los siguientes datos"), this);
    cabecera->setWordWrap(true);
    ui::fijarGeometriaTwips(*cabecera, 240, 150, 5800, 450);
    const char* titulos[] = {"Ejercicio", "Modelo", "Periodo", "Importe", "Forma pago", "NRC"};
    for (int i = 0; i <= kNrc; ++i) {
        // Rows are 420 twips apart, so the NRC, row 5, sits at 700 + 5 * 420 = 2800, above the
        // buttons at 3600.
        const int y = 700 + i * 420;
        auto* lb = new QLabel(QString::fromUtf8(titulos[i]), this);
        ui::fijarGeometriaTwips(*lb, 240, y + 40, 1300, 260);
        colocarCampo(i, 1600, y, i == 4 || i == kNrc ? 4400 : 1300, 300);
        // The first five fields just show what will be sent. The NRC is the one the user can type
        // in, and its label is kept so that both can be hidden together.
        if (i < kNrc) {
            if (QWidget* w = Cmp(i)) {
                w->setEnabled(false);
                w->setFocusPolicy(Qt::NoFocus);
            }
        } else {
            LbNrc = lb;
        }
    }
    CmOp[1] = new QPushButton(QStringLiteral("&Presentar ..."), this);
    CmOp[0] = new QPushButton(QStringLiteral("&Cancelar"), this);
    ui::fijarGeometriaTwips(*CmOp[1], 2900, 3600, 1500, 400);
    ui::fijarGeometriaTwips(*CmOp[0], 4550, 3600, 1500, 400);
    for (QPushButton* b : CmOp) b->setAutoDefault(false);
    connect(CmOp[1], &QPushButton::clicked, this, [this] { operacion([this] { Presentar(); }); });
    connect(CmOp[0], &QPushButton::clicked, this, [this] { Cancelar(); });
}

void PresentacionDir::alCargar() {
    if (LbZeb) LbZeb->hide();
}

void PresentacionDir::Form_Activate() {
    const QStringList l = Tag().split(QStringLiteral("\r\n"));
    // value() gives an empty text for a missing line, so a short Tag leaves fields blank.
    for (int i = 0; i < kNrc; ++i) ponerTexto(i, l.value(i));
    const bool nrc = l.value(kNrc) == QLatin1String("?");
    ponerTexto(kNrc, QString());
    // Whether this field is hidden is also what Presentar goes by to know if an NRC is required.
    Cmp(kNrc)->setVisible(nrc);
    LbNrc->setVisible(nrc);
    ui::cursorNormal();
    if (nrc)
        focoCampo(kNrc);
    else
        CmOp[1]->setFocus(Qt::OtherFocusReason);
}

void PresentacionDir::Cmp_KeyDown(int i, int& tecla, Qt::KeyboardModifiers mods) {
    // Escape counts when pressed alone, with the keypad flag ignored. Setting the key to 0 marks
    // it as used, and the base class does not see it.
    if (tecla == Qt::Key_Escape && (mods & ~Qt::KeypadModifier) == Qt::NoModifier) {
        tecla = 0;
        Cancelar();
        return;
    }
    mnt::VentanaMnt::Cmp_KeyDown(i, tecla, mods);
}

void PresentacionDir::Cmp_KeyPress(int, QChar& caracter) {
    // Hyphens typed in a field are dropped.
    if (caracter == u'-') caracter = QChar();
}

void PresentacionDir::Presentar() {
    // isHidden tells whether the field itself was hidden by Form_Activate; isVisible would also
    // depend on the window being on screen.
    if (!Cmp(kNrc)->isHidden()) {
        const QString nrc = texto(kNrc).trimmed();
        if (nrc.isEmpty()) {
            ui::informar(QStringLiteral("Se ha de informar el valor del NCR."));
            focoCampo(kNrc);
            return;
        }
        shell::ponerValorRetorno(nrc);
    } else {
        // An empty answer means go ahead without an NRC, which is different from "Cancel".
        shell::ponerValorRetorno(QString());
    }
    done(QDialog::Accepted);
}

void PresentacionDir::Cancelar() {
    shell::ponerValorRetorno(QStringLiteral("Cancel"));
    done(QDialog::Rejected);
}

// QDialog also comes here when the window is closed from its frame. Without this, ValorRetorno
// would stay empty and the caller would take it as consent to file. Cancelar ends with done(), so
// it does not call back into reject().
void PresentacionDir::reject() { Cancelar(); }

void ValidacionAEAT_Presentacion_Directa(const EntregaAEAT& entrega, const EstadoImprimir& estado,
                                         const net::OpcionesRed& opciones) {
    ui::CursorEspera espera;
    // Checked before anything is sent, since the payment text and the need for an NRC both derive
    // from this letter.
    if (entrega.TipoDeclaracion.trimmed().isEmpty()) {
        ui::cursorNormal();
        ui::informar(QStringLiteral("El modelo ") + entrega.modelo +
                     QStringLiteral(" no indica el resultado de la declaración; no se puede presentar directamente."));
        return;
    }
    const std::optional<QString> hostValidacion = shell::HostAEAT(shell::ini::kHostValidacion);
    if (!hostValidacion) return;
    const std::optional<QString> leido = shell::LeerFichero(entrega.fichero);
    if (!leido) {
        ui::cursorNormal();
        ui::informar(QStringLiteral("No se puede leer el fichero ") + entrega.fichero);
        return;
    }
    // The same text is validated here and filed later, so the agency receives what it has already
    // checked.
    const QString texto = TextoPresentacion(*leido);
    const net::Resultado r = net::EnviarPostHTTPS(*hostValidacion, QString::fromLatin1(kRutaValidacion),
                                                  PeticionValidacion(entrega.modelo, texto, true, QStringLiteral("ES")),
                                                  opciones);
    if (!r.ok || r.respuesta.trimmed().isEmpty()) {
        ui::cursorNormal();
        ui::informar(QStringLiteral("Error de validación en la Presentación Directa."));
        return;
    }
    // A PDF means the declaration passed. Any other reply is taken as the page of errors, saved
    // and opened for the user, and the filing ends there.
    if (!EsRespuestaPdf(r.respuesta)) {
        const QString errores = shell::DirectorioTemporal() + QStringLiteral("Errores.htm");
        ui::cursorNormal();
        if (GrabarBytes(errores, r.respuesta)) shell::AbrirPaginaWeb(errores);
        return;
    }
    ui::cursorNormal();
    const FormaPago forma = FormaPagoDe(entrega.TipoDeclaracion);
    // Cleared so that an answer left by another window cannot be read as this one's.
    shell::limpiarValorRetorno();
    {
        PresentacionDir d;
        const QString crlf = QStringLiteral("\r\n");
        // Six lines in field order. The amount is shown with a decimal comma, 1234.50 as 1234,50,
        // and the last line is "?" when an NRC must be typed and empty otherwise.
        d.ponerTag(shell::Ejercicio4() + crlf + entrega.modelo + crlf + entrega.periodo + crlf +
                   entrega.ImporteDeclaracion.aTextoDecimal().replace(u'.', u',') + crlf + forma.texto + crlf +
                   (forma.pideNrc ? QStringLiteral("?") : QString()));
        if (!d.Cargar()) return;
        d.exec();
    }
    // Either "Cancel", the NRC typed, or empty when none was needed.
    const QString respuesta = shell::ValorRetorno().toString();
    shell::limpiarValorRetorno();
    if (respuesta == QLatin1String("Cancel")) return;

    std::optional<QString> host;
    // In test mode the user is told and the request goes to the test host; the path and the
    // request are the same in both cases.
    if (shell::PresentacionEnPruebas()) {
        ui::informar(QStringLiteral("Pruebas"), QString(), ui::Icono::Ninguno);
        host = shell::HostAEAT(shell::ini::kHostPruebasPresentacion);
    } else {
        host = shell::HostAEAT(shell::ini::kHostSedeElectronica);
    }
    if (!host) return;
    const mnt::BasesDatosMnt bd = mnt::basesDatosMnt();
    // The current taxpayer record gives the code under which the filing is stored; the print
    // dialog's code is used when there is no such record.
    const QString codigo = bd.rsContribuyentes && !bd.rsContribuyentes->eof()
                               ? bd.rsContribuyentes->value(QStringLiteral("Codigo")).toString().trimmed()
                               : estado.codigo();
    // From the print dialog come the certificate in Cmp[4], and the FIRNIF and FIRNOMBRE values in
    // Cmp[2] and Cmp[3].
    EnvioJSON(codigo, entrega.modelo, entrega.periodo, estado.Cmp[4].trimmed(),
              shell::DirectorioTemporal() + QStringLiteral("Respuesta.txt"),
              QStringLiteral("https://") + *host + QString::fromLatin1(kRutaPresentacion),
              PeticionPresentacionDirecta(entrega.modelo, entrega.periodo, respuesta, texto, estado.Cmp[2].trimmed(),
                                          estado.Cmp[3].trimmed()),
              opciones);
}

void EnvioJSON(const QString& codigo, const QString& modelo, const QString& periodo, const QString& certificado,
               const QString& ficheroRespuesta, const QString& direccion, const QByteArray& json,
               const net::OpcionesRed& opciones) {
    ui::cursorNormal();
    const QString ficheroErrores = ficheroRespuesta + QStringLiteral(".Errores.Txt");
    // An answer of an earlier run is never stored again.
    QFile::remove(ficheroRespuesta);
    // Both files are removed before the first check that can return, so whatever is found
    // afterwards belongs to this attempt.
    QFile::remove(ficheroErrores);
    const QUrl url(direccion);
    // The connection is tried against the very host that will receive the declaration, port
    // included.
    if (!shell::HayConexionInternet(QStringLiteral("https://") + hostDe(direccion), opciones)) {
        ui::informar(QStringLiteral("Para acceder a esta opción el ordenador ha de estar conectado a Internet."));
        return;
    }
    std::optional<net::CertificadoCliente> cliente = shell::CertificadoClienteDe(certificado);
    if (!cliente) {
        noPresentada(QStringLiteral("No se ha podido usar el certificado ") + certificado + QStringLiteral("."));
        return;
    }
    net::Resultado r;
    {
        ui::CursorEspera espera;
        r = net::EnviarPostHTTPS(hostDe(direccion), url.path(), json, opciones, &*cliente, "application/json");
    }
    // The key has no use after the request, whether it succeeded or not. It is overwritten before
    // the release, because freeing memory does not erase its content.
    cliente->clave.fill('\0');
    cliente.reset();
    const std::optional<QByteArray> lineas = r.ok ? LineasRespuesta(r.respuesta) : std::nullopt;
    if (!lineas) {
        // The raw reply is kept for inspection whenever there is one, even after an HTTP error.
        if (!r.respuesta.isEmpty()) GrabarBytes(ficheroErrores, r.respuesta);
        // Three causes are told apart: an HTTP status of 400 or more is reported by number,
        // another network failure by its own text, and a reply that arrived but could not be read
        // by the file where it was saved.
        noPresentada(!r.ok ? (r.codigoRespuesta >= 400 ? QStringLiteral("El servidor ha contestado con el error HTTP ") +
                                                             QString::number(r.codigoRespuesta) + QStringLiteral(".")
                                                       : r.error)
                           : QStringLiteral("La respuesta de la AEAT no se entiende; se ha guardado en ") +
                                 ficheroErrores + QStringLiteral("."));
        return;
    }
    if (!GrabarBytes(ficheroRespuesta, *lineas)) {
        noPresentada(QStringLiteral("No se puede escribir el fichero ") + ficheroRespuesta);
        return;
    }
    if (QFileInfo(ficheroRespuesta).size() <= 0) return;
    const std::optional<QString> texto = shell::LeerFichero(ficheroRespuesta);
    if (!texto) return;
    // The stored text is the one read back from the reply file, and the receipt number shown to
    // the user is taken from that same text.
    mnt::GuardarModeloPresentado(codigo, modelo, periodo, *texto);
    ui::informar(QStringLiteral("La declaración se ha presentado.\r\n\r\nJustificante: ") + justificanteDe(*texto));
}

}  // namespace tesmira::output
