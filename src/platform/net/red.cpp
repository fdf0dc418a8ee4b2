#include "platform/net/red.h"

#include <memory>
#include <mutex>

#include <QSaveFile>
#include <QUrl>

#include <curl/curl.h>

namespace tesmira::net {

namespace {

void iniciarCurl() {
    static std::once_flag hecho;
    std::call_once(hecho, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct Sesion {
    CURL* curl;
    char error[CURL_ERROR_SIZE] = {};
    QByteArray url, ca, usuario, clave;

    Sesion() : curl((iniciarCurl(), curl_easy_init())) {}
    ~Sesion() {
        if (curl) curl_easy_cleanup(curl);
        // The password's copy is wiped before it is given back.
        clave.fill('\0');
    }
    Sesion(const Sesion&) = delete;
    Sesion& operator=(const Sesion&) = delete;

    void preparar(const QString& direccion, const char* protocolos, const OpcionesRed& o) {
        url = direccion.toUtf8();
        ca = o.ficheroCa.toLocal8Bit();
        curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, error);
        curl_easy_setopt(curl, CURLOPT_URL, url.constData());
        curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, protocolos);
        curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "https");
        curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
        curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
        if (!ca.isEmpty()) curl_easy_setopt(curl, CURLOPT_CAINFO, ca.constData());
        curl_easy_setopt(curl, CURLOPT_TIMEOUT, long(o.segundos));
        curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, long(o.segundosConexion));
        curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(curl, CURLOPT_USERAGENT, "Tesmira");
    }

    Resultado ejecutar() {
        Resultado r;
        const CURLcode c = curl_easy_perform(curl);
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &r.codigoRespuesta);
        r.ok = c == CURLE_OK;
        if (!r.ok) r.error = QString::fromUtf8(error[0] ? error : curl_easy_strerror(c));
        return r;
    }
};

Resultado rechazo(const QString& texto) {
    Resultado r;
    r.error = texto;
    return r;
}

size_t escribirEnFichero(char* datos, size_t tam, size_t n, void* destino) {
    auto* f = static_cast<QSaveFile*>(destino);
    const qint64 bytes = qint64(tam * n);
    return f->write(datos, bytes) == bytes ? tam * n : 0;
}

bool tieneControles(const QString& s) {
    for (QChar c : s)
        if (c.unicode() < 0x20 || c.unicode() == 0x7f) return true;
    return false;
}

}  // namespace

Resultado comprobarConexion(const QString& url, const OpcionesRed& opciones) {
    const QString esquema = QUrl(url).scheme().toLower();
    if (esquema != QLatin1String("https") && esquema != QLatin1String("http"))
        return rechazo(QStringLiteral("Dirección no admitida: ") + url);
    Sesion s;
    if (!s.curl) return rechazo(QStringLiteral("No se ha podido iniciar la conexión."));
    s.preparar(url, "https,http", opciones);
    curl_easy_setopt(s.curl, CURLOPT_CONNECT_ONLY, 1L);
    return s.ejecutar();
}

Resultado descargar(const QString& url, const QString& destino, const OpcionesRed& opciones) {
    if (QUrl(url).scheme().toLower() != QLatin1String("https"))
        return rechazo(QStringLiteral("Dirección no admitida: ") + url);
    QSaveFile fichero(destino);
    if (!fichero.open(QIODevice::WriteOnly))
        return rechazo(QStringLiteral("No se ha podido crear el fichero ") + destino);
    Sesion s;
    if (!s.curl) {
        fichero.cancelWriting();
        return rechazo(QStringLiteral("No se ha podido iniciar la conexión."));
    }
    s.preparar(url, "https", opciones);
    curl_easy_setopt(s.curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(s.curl, CURLOPT_MAXREDIRS, 5L);
    curl_easy_setopt(s.curl, CURLOPT_FAILONERROR, 1L);
    curl_easy_setopt(s.curl, CURLOPT_WRITEFUNCTION, escribirEnFichero);
    curl_easy_setopt(s.curl, CURLOPT_WRITEDATA, &fichero);
    Resultado r = s.ejecutar();
    if (r.ok && !fichero.commit()) {
        r.ok = false;
        r.error = QStringLiteral("No se ha podido grabar el fichero ") + destino;
    }
    if (!r.ok) fichero.cancelWriting();
    return r;
}

QString urlFtp(const QString& host, const QString& rutaRemota) {
    const QString h = host.trimmed();
    if (h.isEmpty() || rutaRemota.isEmpty() || tieneControles(h) || tieneControles(rutaRemota) ||
        h.contains(u'/') || h.contains(u'@'))
        return {};
    // "%2F" makes the path absolute from the server's root instead of the login folder.
    QString r = QStringLiteral("ftp://") + h + QStringLiteral("/%2F");
    const QStringList piezas = rutaRemota.split(u'/', Qt::SkipEmptyParts);
    if (piezas.isEmpty()) return {};
    QStringList codificadas;
    for (const QString& p : piezas) codificadas << QString::fromLatin1(QUrl::toPercentEncoding(p));
    return r + codificadas.join(u'/');
}

TamanoRemoto tamanoFtps(const CredencialesFtp& servidor, const QString& rutaRemota, const OpcionesRed& opciones) {
    TamanoRemoto t;
    const QString url = urlFtp(servidor.host, rutaRemota);
    if (url.isEmpty()) {
        t.resultado = rechazo(QStringLiteral("Servidor o fichero no válido."));
        return t;
    }
    Sesion s;
    if (!s.curl) {
        t.resultado = rechazo(QStringLiteral("No se ha podido iniciar la conexión."));
        return t;
    }
    s.preparar(url, "ftp", opciones);
    s.usuario = servidor.usuario.toUtf8();
    s.clave = servidor.clave.toUtf8();
    curl_easy_setopt(s.curl, CURLOPT_USE_SSL, long(CURLUSESSL_ALL));
    curl_easy_setopt(s.curl, CURLOPT_USERNAME, s.usuario.constData());
    curl_easy_setopt(s.curl, CURLOPT_PASSWORD, s.clave.constData());
    curl_easy_setopt(s.curl, CURLOPT_NOBODY, 1L);
    t.resultado = s.ejecutar();
    curl_off_t largo = -1;
    curl_easy_getinfo(s.curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &largo);
    t.existe = t.resultado.ok && largo >= 0;
    t.tamano = t.existe ? qint64(largo) : 0;
    return t;
}

}  // namespace tesmira::net
