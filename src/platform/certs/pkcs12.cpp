/*
 * Lists the personal certificates of a folder that can be used at a given moment.
 * certificadosPersonales() reads each file, hands its bytes to abrirPkcs12() with an empty
 * password and then with the ones its callback returns, and keeps what utilizable() accepts.
 * abrirPkcs12() copies the name and dates into Qt values, so no OpenSSL object outlives the call.
 * Two states are shared with the rest of the process: the OpenSSL providers, loaded once by the
 * first opening, and OpenSSL's error queue, emptied before returning so that a failure here is not
 * read later as another call's.
 */
#include "platform/certs/pkcs12.h"

#include <cstdlib>
#include <mutex>
#include <utility>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <openssl/bio.h>
#include <openssl/crypto.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pkcs12.h>
#include <openssl/provider.h>
#include <openssl/x509.h>

namespace tesmira::certs {

namespace {

// Files exported by older systems protect their certificates with algorithms that
// OpenSSL keeps in its legacy provider; loading a provider by hand stops the
// default one from loading by itself, so both are loaded.
// They are let go at exit, before OpenSSL's own clean-up, which does not
// release providers loaded by hand.
void cargarProveedores() {
    static std::once_flag hecho;
    static OSSL_PROVIDER* proveedores[2] = {};
    std::call_once(hecho, [] {
        proveedores[0] = OSSL_PROVIDER_load(nullptr, "default");
        proveedores[1] = OSSL_PROVIDER_load(nullptr, "legacy");
        // A provider that cannot be loaded leaves a null entry and an error in the queue; opening
        // goes on with whatever was loaded.
        ERR_clear_error();
        std::atexit([] {
            for (OSSL_PROVIDER*& p : proveedores)
                if (p) OSSL_PROVIDER_unload(std::exchange(p, nullptr));
        });
    });
}

struct Liberar {
    void operator()(BIO* p) const { BIO_free(p); }
    void operator()(PKCS12* p) const { PKCS12_free(p); }
    void operator()(EVP_PKEY* p) const { EVP_PKEY_free(p); }
    void operator()(X509* p) const { X509_free(p); }
    // Frees the certificates along with the stack; one taken out first with sk_X509_shift is no
    // longer in it and is not freed twice.
    void operator()(STACK_OF(X509)* p) const { sk_X509_pop_free(p, X509_free); }
};
template <class T>
using Puntero = std::unique_ptr<T, Liberar>;

QString textoDeCampo(const X509_NAME* nombre, int nid) {
    const int i = X509_NAME_get_index_by_NID(nombre, nid, -1);
    if (i < 0) return {};
    const ASN1_STRING* dato = X509_NAME_ENTRY_get_data(X509_NAME_get_entry(nombre, i));
    unsigned char* utf8 = nullptr;
    const int n = ASN1_STRING_to_UTF8(&utf8, dato);
    if (n < 0) return {};
    QString r = QString::fromUtf8(reinterpret_cast<const char*>(utf8), n);
    OPENSSL_free(utf8);
    return r;
}

QString nombreVisible(X509* cert) {
    const X509_NAME* sujeto = X509_get_subject_name(cert);
    QString r;
    // The first field with text wins: a subject with no CN but with OU "Ventas" and O "Taller"
    // shows "Ventas".
    for (int nid : {NID_commonName, NID_organizationalUnitName, NID_organizationName, NID_pkcs9_emailAddress}) {
        r = textoDeCampo(sujeto, nid);
        if (!r.isEmpty()) break;
    }
    // A field can carry a NUL inside; the name is cut there.
    const qsizetype nulo = r.indexOf(QChar(0));
    if (nulo >= 0) r.truncate(nulo);
    return r.left(128);
}

// tm counts years from 1900 and months from 0, so 124 and 0 become January 2024. A missing or
// unreadable time gives an invalid date, which utilizable() refuses.
QDateTime fechaDe(const ASN1_TIME* t) {
    struct tm tm {};
    if (!t || !ASN1_TIME_to_tm(t, &tm)) return {};
    return QDateTime(QDate(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday),
                     QTime(tm.tm_hour, tm.tm_min, tm.tm_sec), Qt::UTC);
}

std::optional<QByteArray> leerFichero(const QString& ruta) {
    QFile f(ruta);
    if (!f.open(QIODevice::ReadOnly) || f.size() > kTamanoMaximoPkcs12) return std::nullopt;
    // Asks for one byte over the limit, so a file that grew after the size check is still noticed
    // and refused.
    QByteArray datos = f.read(kTamanoMaximoPkcs12 + 1);
    if (datos.size() > kTamanoMaximoPkcs12) return std::nullopt;
    return datos;
}

}  // namespace

Apertura abrirPkcs12(const QByteArray& contenido, const QByteArray& clave) {
    cargarProveedores();
    Apertura r;
    // The BIO reads straight from `contenido` without copying it, so the array has to stay alive
    // and unchanged until parsing ends.
    Puntero<BIO> bio(BIO_new_mem_buf(contenido.constData(), int(contenido.size())));
    Puntero<PKCS12> p12(bio ? d2i_PKCS12_bio(bio.get(), nullptr) : nullptr);
    if (!p12) {
        ERR_clear_error();
        return r;
    }
    const char* pase = clave.constData();
    // PKCS#12 encodes an empty password and no password differently, so the form that passes the
    // MAC check is the one handed to PKCS12_parse below.
    if (PKCS12_mac_present(p12.get())) {
        if (PKCS12_verify_mac(p12.get(), clave.constData(), int(clave.size()))) {
            pase = clave.constData();
        } else if (clave.isEmpty() && PKCS12_verify_mac(p12.get(), nullptr, 0)) {
            pase = nullptr;
        } else {
            ERR_clear_error();
            r.estado = EstadoApertura::ClaveIncorrecta;
            return r;
        }
    }
    EVP_PKEY* clavePrivada = nullptr;
    X509* cert = nullptr;
    STACK_OF(X509)* otros = nullptr;
    const bool leido = PKCS12_parse(p12.get(), pase, &clavePrivada, &cert, &otros);
    // Ownership is taken before any return, so each way out below frees what the parse gave.
    Puntero<EVP_PKEY> k(clavePrivada);
    Puntero<X509> c(cert);
    Puntero<STACK_OF(X509)> resto(otros);
    ERR_clear_error();
    if (!leido) {
        // Without a MAC a wrong password only shows when the contents do not decrypt.
        r.estado = PKCS12_mac_present(p12.get()) ? EstadoApertura::Ilegible : EstadoApertura::ClaveIncorrecta;
        return r;
    }
    // A file without a key still carries its certificate among the others.
    if (!c && resto && sk_X509_num(resto.get()) > 0) c.reset(sk_X509_shift(resto.get()));
    if (!c) return r;

    r.estado = EstadoApertura::Abierto;
    r.datos.nombre = nombreVisible(c.get());
    r.datos.validoDesde = fechaDe(X509_get0_notBefore(c.get()));
    r.datos.validoHasta = fechaDe(X509_get0_notAfter(c.get()));
    r.datos.conClavePrivada = k && X509_check_private_key(c.get(), k.get()) == 1;
    ERR_clear_error();
    return r;
}

bool utilizable(const DatosCertificado& d, const QDateTime& ahora) {
    return d.conClavePrivada && d.validoDesde.isValid() && d.validoHasta.isValid() &&
           d.validoDesde <= ahora && ahora <= d.validoHasta;
}

QStringList ficherosCertificado(const QString& carpeta) {
    // QDir reads an empty path as the current directory, whose files must not be offered here.
    if (carpeta.isEmpty()) return {};
    QDir dir(carpeta);
    QStringList r;
    const auto lista = dir.entryInfoList({QStringLiteral("*.p12"), QStringLiteral("*.pfx")},
                                         QDir::Files | QDir::Readable, QDir::Name);
    for (const QFileInfo& f : lista)
        if (f.isFile()) r << f.absoluteFilePath();
    return r;
}

std::vector<CertificadoPersonal> certificadosPersonales(const QString& carpeta, const QDateTime& ahora,
                                                        const PedirClave& pedirClave) {
    std::vector<CertificadoPersonal> r;
    for (const QString& fichero : ficherosCertificado(carpeta)) {
        const auto contenido = leerFichero(fichero);
        if (!contenido) continue;
        Apertura a = abrirPkcs12(*contenido, QByteArray());
        bool repetir = false;
        // Only a wrong password asks again; a file that is unreadable for another reason leaves
        // the loop, and so does an empty callback.
        while (a.estado == EstadoApertura::ClaveIncorrecta && pedirClave) {
            std::optional<QString> respuesta = pedirClave(fichero, repetir);
            if (!respuesta) break;
            QByteArray clave = respuesta->toUtf8();
            // The text and its UTF-8 copy are both overwritten once they have served.
            respuesta->fill(QChar(0));
            a = abrirPkcs12(*contenido, clave);
            OPENSSL_cleanse(clave.data(), size_t(clave.size()));
            repetir = true;
        }
        if (a.estado == EstadoApertura::Abierto && utilizable(a.datos, ahora))
            r.push_back({a.datos.nombre, fichero});
    }
    return r;
}

}  // namespace tesmira::certs
