/*
 * Runs single blocking network operations over libcurl: a connection check, a download to disk, an
 * FTP size query, an FTP upload and an HTTPS POST. Each public function first validates its
 * address, then builds a Sesion on the stack, applies the common options with preparar, adds its
 * own and calls ejecutar, which turns libcurl's outcome into a Resultado. The callbacks move bytes
 * between libcurl and memory or a file through the pointer registered beside them. Buffers handed
 * over by pointer have to stay alive until ejecutar returns, so the session or the calling
 * function holds them.
 */
#include "platform/net/red.h"

#include <cstring>
#include <memory>
#include <mutex>

#include <QSaveFile>
#include <QUrl>

#include <curl/curl.h>

#include "platform/text/codec.h"

namespace tesmira::net {

namespace {

// Runs the library's global set-up once per process, even when several threads open their first
// session together.
void iniciarCurl() {
    static std::once_flag hecho;
    std::call_once(hecho, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// Reporting the full size tells libcurl that the data was consumed; a smaller count would abort
// the transfer.
size_t descartar(char*, size_t tam, size_t n, void*) { return tam * n; }

// libcurl delivers a body in pieces of its own choosing, so each call appends to the QByteArray
// given as CURLOPT_WRITEDATA.
size_t anadirARespuesta(char* datos, size_t tam, size_t n, void* destino) {
    static_cast<QByteArray*>(destino)->append(datos, qsizetype(tam * n));
    return tam * n;
}

// FTP replies come through the header callback; only the last one is kept.
size_t guardarUltimaLinea(char* datos, size_t tam, size_t n, void* destino) {
    // Trimming removes the line ending, and a line left empty does not overwrite the reply kept so
    // far.
    const QByteArray linea = QByteArray(datos, qsizetype(tam * n)).trimmed();
    if (!linea.isEmpty()) *static_cast<QByteArray*>(destino) = linea;
    return tam * n;
}

// Read position over a buffer it does not own: `hecho` counts the bytes already handed to libcurl,
// and the array must outlive the transfer.
struct Lectura {
    const QByteArray* datos;
    qsizetype hecho = 0;
};

// Copies the smaller of the room offered and the bytes left. With 100000 bytes and room for 65536,
// successive calls return 65536, 34464 and then 0, which libcurl takes as the end of the data.
size_t leerDeMemoria(char* destino, size_t tam, size_t n, void* origen) {
    auto* l = static_cast<Lectura*>(origen);
    const qsizetype cabe = qMin(qsizetype(tam * n), l->datos->size() - l->hecho);
    memcpy(destino, l->datos->constData() + l->hecho, size_t(cabe));
    l->hecho += cabe;
    return size_t(cabe);
}

// Owns one easy handle together with the buffers that its options refer to. `curl` can be null, so
// callers test it before calling preparar.
struct Sesion {
    CURL* curl;
    char error[CURL_ERROR_SIZE] = {};
    QByteArray url, ca, usuario, clave, respuesta, ultimaLinea;
    CertificadoCliente cliente;
    curl_slist* cabeceras = nullptr;

    // The comma expression makes the global initialisation come before the handle is created.
    Sesion() : curl((iniciarCurl(), curl_easy_init())) {}
    ~Sesion() {
        // The handle goes first because it still refers to the header list, the error buffer and
        // the certificate bytes released or overwritten afterwards.
        if (curl) curl_easy_cleanup(curl);
        curl_slist_free_all(cabeceras);
        // The copies of passwords and keys are wiped before they are given back.
        clave.fill('\0');
        cliente.clave.fill('\0');
        cliente.pkcs12.fill('\0');
    }
    // A copy would free the same handle and header list twice.
    Sesion(const Sesion&) = delete;
    Sesion& operator=(const Sesion&) = delete;

    // Sets what all operations share. `protocolos` limits the schemes libcurl accepts for this
    // URL, a second barrier behind the callers' own checks.
    void preparar(const QString& direccion, const char* protocolos, const OpcionesRed& o) {
        url = direccion.toUtf8();
        ca = o.ficheroCa.toLocal8Bit();
        curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, error);
        curl_easy_setopt(curl, CURLOPT_URL, url.constData());
        curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, protocolos);
        // This matters where redirects are followed, as in descargar: a hop to plain http then
        // fails.
        curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "https");
        curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
        // The value 2 demands that the certificate match the host name, besides the chain check of
        // the previous option.
        curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
        if (!ca.isEmpty()) curl_easy_setopt(curl, CURLOPT_CAINFO, ca.constData());
        // Whole seconds for the entire operation, connecting included; libcurl reads 0 as no
        // limit.
        curl_easy_setopt(curl, CURLOPT_TIMEOUT, long(o.segundos));
        curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, long(o.segundosConexion));
        // Keeps libcurl from using signals for its timeouts, which would be unsuitable in a
        // program with several threads.
        curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(curl, CURLOPT_USERAGENT, "Tesmira");
    }

    // The login goes only through libcurl's own options, never into the URL.
    void ftpsObligatorio(const CredencialesFtp& servidor) {
        usuario = servidor.usuario.toUtf8();
        clave = servidor.clave.toUtf8();
        // The URL keeps the ftp scheme; this option makes libcurl upgrade the connection to TLS
        // and fail if the server will not.
        curl_easy_setopt(curl, CURLOPT_USE_SSL, long(CURLUSESSL_ALL));
        curl_easy_setopt(curl, CURLOPT_USERNAME, usuario.constData());
        curl_easy_setopt(curl, CURLOPT_PASSWORD, clave.constData());
        curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, guardarUltimaLinea);
        curl_easy_setopt(curl, CURLOPT_HEADERDATA, &ultimaLinea);
    }

    // `ok` reflects libcurl's result alone, so an HTTP error status still counts as success here
    // unless CURLOPT_FAILONERROR was set. The response code is read after failures too.
    Resultado ejecutar() {
        Resultado r;
        const CURLcode c = curl_easy_perform(curl);
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &r.codigoRespuesta);
        r.ok = c == CURLE_OK;
        // The error buffer carries the more specific message; when libcurl left it empty, the
        // generic text for the code is used.
        if (!r.ok) r.error = QString::fromUtf8(error[0] ? error : curl_easy_strerror(c));
        return r;
    }
};

// A failure decided before any transfer: `codigoRespuesta` stays 0 and `respuesta` empty.
Resultado rechazo(const QString& texto) {
    Resultado r;
    r.error = texto;
    return r;
}

// A short write, for instance on a full disk, returns 0, and the mismatch makes libcurl stop with
// a write error.
size_t escribirEnFichero(char* datos, size_t tam, size_t n, void* destino) {
    auto* f = static_cast<QSaveFile*>(destino);
    const qint64 bytes = qint64(tam * n);
    return f->write(datos, bytes) == bytes ? tam * n : 0;
}

// Carriage return and line feed fall in this range; inside a host or path they could break a
// protocol line in two.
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
    // perform ends once the connection is up, so no request goes out and `codigoRespuesta` has no
    // HTTP status to report.
    curl_easy_setopt(s.curl, CURLOPT_CONNECT_ONLY, 1L);
    return s.ejecutar();
}

Resultado descargar(const QString& url, const QString& destino, const OpcionesRed& opciones) {
    if (QUrl(url).scheme().toLower() != QLatin1String("https"))
        return rechazo(QStringLiteral("Dirección no admitida: ") + url);
    // QSaveFile writes to a temporary file and replaces `destino` at commit, so the old contents
    // survive until then.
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
    // A sixth redirect ends the download with an error, which also stops loops.
    curl_easy_setopt(s.curl, CURLOPT_MAXREDIRS, 5L);
    // Without this, the page sent with a 404 would be committed as if it were the file.
    curl_easy_setopt(s.curl, CURLOPT_FAILONERROR, 1L);
    curl_easy_setopt(s.curl, CURLOPT_WRITEFUNCTION, escribirEnFichero);
    curl_easy_setopt(s.curl, CURLOPT_WRITEDATA, &fichero);
    Resultado r = s.ejecutar();
    // Data is put in place after a complete transfer, and a failed commit turns the result into a
    // failure.
    if (r.ok && !fichero.commit()) {
        r.ok = false;
        r.error = QStringLiteral("No se ha podido grabar el fichero ") + destino;
    }
    if (!r.ok) fichero.cancelWriting();
    return r;
}

// Builds the address piece by piece so that the separators stay literal and the names are encoded:
// "/a b//ñ.txt" ends up as "/%2Fa%20b/%F1.txt", the doubled slash being dropped. A "/" in the host
// would spill into the path, and an "@" would be read as a login.
QString urlFtp(const QString& host, const QString& rutaRemota) {
    const QString h = host.trimmed();
    if (h.isEmpty() || rutaRemota.isEmpty() || tieneControles(h) || tieneControles(rutaRemota) ||
        h.contains(u'/') || h.contains(u'@'))
        return {};
    // "%2F" makes the path absolute from the server's root instead of the login folder.
    QString r = QStringLiteral("ftp://") + h + QStringLiteral("/%2F");
    const QStringList piezas = rutaRemota.split(u'/', Qt::SkipEmptyParts);
    // A path made only of slashes names no file.
    if (piezas.isEmpty()) return {};
    QStringList codificadas;
    for (const QString& p : piezas) {
        // One unrepresentable character refuses the whole path, since a substitute would name a
        // different file.
        if (!texto::representableEnWindows1252(p)) return {};
        codificadas << QString::fromLatin1(texto::aWindows1252(p).toPercentEncoding());
    }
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
    s.ftpsObligatorio(servidor);
    // Asks about the file without transferring its contents.
    curl_easy_setopt(s.curl, CURLOPT_NOBODY, 1L);
    // Without a body libcurl hands the size on as header text; it is read from the info instead.
    curl_easy_setopt(s.curl, CURLOPT_WRITEFUNCTION, descartar);
    t.resultado = s.ejecutar();
    t.resultado.respuesta = s.ultimaLinea;
    curl_off_t largo = -1;
    curl_easy_getinfo(s.curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &largo);
    // libcurl reports -1 when it learnt no size, so existence needs both a successful call and a
    // size. An empty file gives `existe` true with `tamano` 0, the same size a missing one shows;
    // callers must look at `existe`.
    t.existe = t.resultado.ok && largo >= 0;
    t.tamano = t.existe ? qint64(largo) : 0;
    return t;
}

Resultado subirFtps(const CredencialesFtp& servidor, const QString& rutaRemota, const QByteArray& datos,
                    const OpcionesRed& opciones) {
    const QString url = urlFtp(servidor.host, rutaRemota);
    if (url.isEmpty()) return rechazo(QStringLiteral("Servidor o fichero no válido."));
    Sesion s;
    if (!s.curl) return rechazo(QStringLiteral("No se ha podido iniciar la conexión."));
    s.preparar(url, "ftp", opciones);
    s.ftpsObligatorio(servidor);
    // Borrows the caller's array, which stays valid because ejecutar blocks until the upload ends.
    Lectura lectura{&datos};
    curl_easy_setopt(s.curl, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(s.curl, CURLOPT_READFUNCTION, leerDeMemoria);
    curl_easy_setopt(s.curl, CURLOPT_READDATA, &lectura);
    // Announces the length beforehand, letting libcurl detect an upload that stops short.
    curl_easy_setopt(s.curl, CURLOPT_INFILESIZE_LARGE, curl_off_t(datos.size()));
    Resultado r = s.ejecutar();
    r.respuesta = s.ultimaLinea;
    return r;
}

Resultado EnviarPostHTTPS(const QString& host, const QString& ruta, const QByteArray& cuerpo,
                          const OpcionesRed& opciones, const CertificadoCliente* cliente,
                          const QByteArray& tipoContenido) {
    QString h = host.trimmed();
    if (h.startsWith(QLatin1String("https://"), Qt::CaseInsensitive)) h = h.mid(8);
    while (h.endsWith(u'/')) h.chop(1);
    // `ruta` has to begin with "/", because otherwise its first characters would extend the host
    // name: "servidor" plus "x/y" would go to "servidorx".
    if (h.isEmpty() || h.contains(u'/') || h.contains(u'@') || h.contains(u' ') || tieneControles(h) ||
        !ruta.startsWith(u'/') || tieneControles(ruta) || ruta.contains(u' '))
        return rechazo(QStringLiteral("Dirección no admitida: ") + host + ruta);
    // StrictMode rejects malformed text instead of repairing it, and the parsed parts are then
    // checked again.
    const QUrl url(QStringLiteral("https://") + h + ruta, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty() || !url.userInfo().isEmpty())
        return rechazo(QStringLiteral("Dirección no admitida: ") + host + ruta);
    Sesion s;
    if (!s.curl) return rechazo(QStringLiteral("No se ha podido iniciar la conexión."));
    s.preparar(url.toString(QUrl::FullyEncoded), "https", opciones);
    // curl_slist_append copies the string, so the temporary may vanish; the session frees the
    // list.
    s.cabeceras = curl_slist_append(s.cabeceras, ("Content-Type: " + tipoContenido).constData());
    // No "100 continue" round trip: the body is small and sent at once.
    s.cabeceras = curl_slist_append(s.cabeceras, "Expect:");
    curl_easy_setopt(s.curl, CURLOPT_HTTPHEADER, s.cabeceras);
    curl_easy_setopt(s.curl, CURLOPT_POST, 1L);
    // libcurl keeps this pointer without copying, so `cuerpo` must remain unchanged until ejecutar
    // returns.
    curl_easy_setopt(s.curl, CURLOPT_POSTFIELDS, cuerpo.constData());
    // An explicit size lets the body contain zero bytes, which would otherwise end it early.
    curl_easy_setopt(s.curl, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(cuerpo.size()));
    curl_easy_setopt(s.curl, CURLOPT_WRITEFUNCTION, anadirARespuesta);
    curl_easy_setopt(s.curl, CURLOPT_WRITEDATA, &s.respuesta);
    if (cliente) {
        // The blob is passed without a copy, so its bytes live in the session, which outlasts the
        // handle's use of them.
        s.cliente = *cliente;
        curl_blob blob{s.cliente.pkcs12.data(), size_t(s.cliente.pkcs12.size()), CURL_BLOB_NOCOPY};
        curl_easy_setopt(s.curl, CURLOPT_SSLCERT_BLOB, &blob);
        curl_easy_setopt(s.curl, CURLOPT_SSLCERTTYPE, "P12");
        curl_easy_setopt(s.curl, CURLOPT_KEYPASSWD, s.cliente.clave.constData());
    }
    Resultado r = s.ejecutar();
    r.respuesta = s.respuesta;
    // The status is judged here rather than with CURLOPT_FAILONERROR, which would lose the body: a
    // 404 yields `ok` false with `respuesta` filled. A 302 is not followed and stays `ok`, with
    // the code telling them apart.
    if (r.ok && r.codigoRespuesta >= 400) {
        r.ok = false;
        r.error = QStringLiteral("El servidor ha respondido con el código %1.").arg(r.codigoRespuesta);
    }
    return r;
}

}  // namespace tesmira::net
