/*
 * Runs the network client against throwaway local servers and checks HTTPS downloads, connection
 * probes, FTPS size queries and uploads, and HTTPS form posts. A test creates a certificate
 * authority, starts a server from it, and points ficheroCa at that authority or at an unrelated
 * one to choose between success and a failed verification. Outcomes are judged from two sides: the
 * Resultado the client returns, and what the server or the disk holds afterwards. The second side
 * matters most in the failure tests, where no password, body or file may have got through.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "fixtures/services/servidores_prueba.h"
#include "platform/net/red.h"

using namespace tesmira::net;
using namespace tesmira::pruebas;

namespace {

// A port nobody listens on.
int puertoCerrado() {
    // The socket is bound but never put into listen, so a later connection to its port is refused.
    // Nothing reserves the number after close, so callers use it straight away.
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    // Zero initialisation leaves sin_port at 0, which asks the system to pick a free port;
    // getsockname then reads back the one it chose.
    sockaddr_in dir{};
    dir.sin_family = AF_INET;
    dir.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t largo = sizeof dir;
    ::bind(s, reinterpret_cast<sockaddr*>(&dir), sizeof dir);
    ::getsockname(s, reinterpret_cast<sockaddr*>(&dir), &largo);
    ::close(s);
    return ntohs(dir.sin_port);
}

// A file that cannot be opened gives the same empty array as an empty file, so comparing with
// non-empty content also proves that the file exists.
QByteArray leer(const QString& ruta) {
    QFile f(ruta);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Gives the HTTPS tests one server and two sets of options that differ in the authority they
// trust, so the same URL can be tried with a certificate that verifies and one that does not.
class RedTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure in SetUp keeps the test body from running, so a server that did not
        // start is reported here and not as a failed download.
        ASSERT_GT(servidor.puerto(), 0) << "openssl s_server did not start";
        ASSERT_TRUE(escribirFichero(servidor.carpeta() + QStringLiteral("/datos.txt"), contenido));
        conCa.ficheroCa = ca.ficheroCa();
        conCa.segundos = 20;
        sinCa.ficheroCa = otra.ficheroCa();  // an authority that did not sign the server
        sinCa.segundos = 20;
    }
    // Must be declared before servidor, which is built from ca; members are constructed in
    // declaration order and destroyed in reverse.
    AutoridadPrueba ca, otra;
    ServidorHttpsPrueba servidor{ca};
    QTemporaryDir dir;
    OpcionesRed conCa, sinCa;
    // 21 bytes repeated 500 times make 10500. The CRLF ends would expose a transfer or a write
    // that translated line endings.
    const QByteArray contenido = QByteArray("contenido de prueba\r\n").repeated(500);
};

}  // namespace

TEST_F(RedTest, DescargaVerificandoElCertificado) {
    const QString destino = dir.filePath(QStringLiteral("bajado.txt"));
    const Resultado r = descargar(servidor.url(QStringLiteral("datos.txt")), destino, conCa);
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_EQ(r.codigoRespuesta, 200);
    EXPECT_EQ(leer(destino), contenido);
}

// Verification has to fail before the destination is touched, whether or not a file is already
// there.
TEST_F(RedTest, CertificadoQueNoVerificaNoDejaFichero) {
    const QString nuevo = dir.filePath(QStringLiteral("nuevo.txt"));
    Resultado r = descargar(servidor.url(QStringLiteral("datos.txt")), nuevo, sinCa);
    EXPECT_FALSE(r.ok);
    EXPECT_FALSE(r.error.isEmpty());
    EXPECT_FALSE(QFile::exists(nuevo));
    // A file already there stays as it was.
    const QString viejo = dir.filePath(QStringLiteral("viejo.txt"));
    ASSERT_TRUE(escribirFichero(viejo, "anterior"));
    r = descargar(servidor.url(QStringLiteral("datos.txt")), viejo, sinCa);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(leer(viejo), QByteArray("anterior"));
    // The listing also shows that the failed attempts left no visible partial file, neither
    // nuevo.txt nor one under another name.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("viejo.txt")});
}

// Uses the options with the right authority throughout, so these failures cannot be put down to an
// untrusted certificate.
TEST_F(RedTest, SoloHttpsYServidorAusente) {
    const QString destino = dir.filePath(QStringLiteral("x.txt"));
    // The port is that of the running server, so the address is reachable and the scheme is what
    // differs from a good request.
    EXPECT_FALSE(descargar(QStringLiteral("http://127.0.0.1:%1/datos.txt").arg(servidor.puerto()), destino, conCa).ok);
    EXPECT_FALSE(descargar(QStringLiteral("file:///etc/hostname"), destino, conCa).ok);
    EXPECT_FALSE(descargar(QStringLiteral("https://127.0.0.1:%1/datos.txt").arg(puertoCerrado()), destino, conCa).ok);
    EXPECT_FALSE(QFile::exists(destino));
}

// The probe follows the same trust and scheme rules as a download, but takes no destination.
TEST_F(RedTest, ComprobarConexion) {
    EXPECT_TRUE(comprobarConexion(servidor.url(QString()), conCa).ok);
    EXPECT_FALSE(comprobarConexion(servidor.url(QString()), sinCa).ok);
    EXPECT_FALSE(comprobarConexion(servidor.url(QString()), OpcionesRed{}).ok);  // the system's authorities
    EXPECT_FALSE(comprobarConexion(QStringLiteral("https://127.0.0.1:%1/").arg(puertoCerrado()), conCa).ok);
    EXPECT_FALSE(comprobarConexion(QStringLiteral("ftp://127.0.0.1/"), conCa).ok);
}

// An empty string is how urlFtp refuses its input. The first slash of the path becomes %2F because
// a plain one would merely separate host from path, leaving the path relative to the login folder.
TEST(Ftps, UrlDelFichero) {
    EXPECT_EQ(urlFtp(QStringLiteral("soporte.ejemplo"), QStringLiteral("/docroot/exportar/a b.txt")),
              QStringLiteral("ftp://soporte.ejemplo/%2Fdocroot/exportar/a%20b.txt"));
    // An unescaped ? or # would end the path and start a query or fragment, so a file with those
    // characters in its name could not be reached.
    EXPECT_EQ(urlFtp(QStringLiteral("127.0.0.1:2121"), QStringLiteral("/x?y#z")),
              QStringLiteral("ftp://127.0.0.1:2121/%2Fx%3Fy%23z"));
    // FTP commands end at a line break, so this name would otherwise put a second command, DELE b,
    // on the control connection.
    EXPECT_EQ(urlFtp(QStringLiteral("h"), QStringLiteral("/a\r\nDELE b")), QString());
    // The host may carry a port, as above, but not credentials or a path: either would change
    // where the URL leads.
    EXPECT_EQ(urlFtp(QStringLiteral("u:p@h"), QStringLiteral("/a")), QString());
    EXPECT_EQ(urlFtp(QStringLiteral("h/otro"), QStringLiteral("/a")), QString());
    EXPECT_EQ(urlFtp(QString(), QStringLiteral("/a")), QString());
    // A bare slash names a folder root and no file.
    EXPECT_EQ(urlFtp(QStringLiteral("h"), QStringLiteral("/")), QString());
    // Names travel in Windows-1252, one byte per character.
    EXPECT_EQ(urlFtp(QStringLiteral("h"), QStringLiteral("/docroot/exportar/PÉREZ €_1.QOR")),
              QStringLiteral("ftp://h/%2Fdocroot/exportar/P%C9REZ%20%80_1.QOR"));
    // Ł and Ź have no byte in Windows-1252. The name is refused whole, since a substitute
    // character would point to a different file.
    EXPECT_EQ(urlFtp(QStringLiteral("h"), QStringLiteral("/docroot/ŁÓDŹ.QOR")), QString());
}

// Covers a found file, a missing name, a missing folder and a wrong password, against a server
// that offers TLS.
TEST(Ftps, TamanoDeUnFicheroConTlsObligatorio) {
    AutoridadPrueba ca;
    ServidorFtpsPrueba ftp(ca, QStringLiteral("soporte"), QStringLiteral("clave-ftp"));
    ftp.fichero(QStringLiteral("/docroot/exportar/B12345678.TXT"), 4321);
    OpcionesRed o;
    o.ficheroCa = ca.ficheroCa();
    o.segundos = 20;
    const CredencialesFtp bien{ftp.host(), QStringLiteral("soporte"), QStringLiteral("clave-ftp")};

    TamanoRemoto t = tamanoFtps(bien, QStringLiteral("/docroot/exportar/B12345678.TXT"), o);
    ASSERT_TRUE(t.existe) << t.resultado.error.toStdString();
    EXPECT_EQ(t.tamano, 4321);
    const QStringList ordenes = ftp.ordenes();
    // Guards the indexing of ordenes[0] below.
    ASSERT_GE(ordenes.size(), 3);
    EXPECT_TRUE(ordenes[0].startsWith(QStringLiteral("AUTH")));
    // AUTH protects the control connection; PROT P asks for the data connection to be encrypted as
    // well.
    EXPECT_TRUE(ordenes.contains(QStringLiteral("PROT P")));
    EXPECT_FALSE(ftp.recibioClaveSinCifrar());

    EXPECT_FALSE(tamanoFtps(bien, QStringLiteral("/docroot/exportar/OTRO.TXT"), o).existe);
    EXPECT_FALSE(tamanoFtps(bien, QStringLiteral("/otra/carpeta/B12345678.TXT"), o).existe);
    const CredencialesFtp mala{ftp.host(), QStringLiteral("soporte"), QStringLiteral("otra")};
    t = tamanoFtps(mala, QStringLiteral("/docroot/exportar/B12345678.TXT"), o);
    EXPECT_FALSE(t.existe);
    // The rejected password is "otra", and the path asked for does not contain that word, so the
    // check is about the password leaking into the message.
    EXPECT_FALSE(t.resultado.error.contains(QStringLiteral("otra")));
}

// The last constructor argument turns TLS off in the server. The client has to give up before
// logging in; falling back to plain FTP would expose the password.
TEST(Ftps, SinTlsNoSeEnviaLaClave) {
    AutoridadPrueba ca;
    ServidorFtpsPrueba ftp(ca, QStringLiteral("soporte"), QStringLiteral("clave-ftp"), false);
    ftp.fichero(QStringLiteral("/a.txt"), 1);
    OpcionesRed o;
    o.ficheroCa = ca.ficheroCa();
    o.segundos = 20;
    const TamanoRemoto t = tamanoFtps({ftp.host(), QStringLiteral("soporte"), QStringLiteral("clave-ftp")},
                                      QStringLiteral("/a.txt"), o);
    EXPECT_FALSE(t.existe);
    EXPECT_FALSE(ftp.recibioClaveSinCifrar());
    for (const QString& orden : ftp.ordenes()) {
        EXPECT_FALSE(orden.startsWith(QStringLiteral("USER"))) << orden.toStdString();
        EXPECT_NE(orden, QStringLiteral("PASS"));
    }
}

// Here the server does offer TLS, but its certificate comes from an authority the client was not
// given, so the session must end before PASS.
TEST(Ftps, CertificadoDelServidorQueNoVerifica) {
    AutoridadPrueba ca, otra;
    ServidorFtpsPrueba ftp(ca, QStringLiteral("soporte"), QStringLiteral("clave-ftp"));
    ftp.fichero(QStringLiteral("/a.txt"), 1);
    OpcionesRed o;
    o.ficheroCa = otra.ficheroCa();
    o.segundos = 20;
    EXPECT_FALSE(tamanoFtps({ftp.host(), QStringLiteral("soporte"), QStringLiteral("clave-ftp")},
                            QStringLiteral("/a.txt"), o).existe);
    EXPECT_FALSE(ftp.ordenes().contains(QStringLiteral("PASS")));
}

namespace {

// Shared setup for an upload that should succeed. ca precedes ftp because the server is built from
// it, and cred is filled in the constructor body because it needs the host of the running server.
struct FtpsConSubida {
    AutoridadPrueba ca;
    ServidorFtpsPrueba ftp{ca, QStringLiteral("soporte"), QStringLiteral("clave-ftp-secreta")};
    OpcionesRed o;
    CredencialesFtp cred;
    FtpsConSubida() {
        ftp.carpeta(QStringLiteral("/docroot/exportar"));
        o.ficheroCa = ca.ficheroCa();
        o.segundos = 20;
        cred = {ftp.host(), QStringLiteral("soporte"), QStringLiteral("clave-ftp-secreta")};
    }
};

}  // namespace

TEST(Ftps, SubidaConTlsEnLasDosConexiones) {
    FtpsConSubida s;
    QByteArray datos;
    // 40 rounds of 0 to 255 give 10240 bytes. They include NUL, CR and LF, so truncation at a zero
    // byte or a text-mode transfer would alter the result.
    for (int i = 0; i < 256 * 40; ++i) datos += char(i % 256);  // every byte value, past one buffer
    // The accents and the double space must reach the server unchanged, as the STOR check below
    // confirms.
    const QString ruta = QStringLiteral("/docroot/exportar/ASESORÍA PÉREZ  S.L._ABC.QOR");
    const Resultado r = subirFtps(s.cred, ruta, datos, s.o);
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_EQ(s.ftp.recibido(ruta), datos);
    // The server's closing reply is handed back without its line ending.
    EXPECT_EQ(r.respuesta, QByteArray("226 Transferido"));
    const QStringList ordenes = s.ftp.ordenes();
    ASSERT_FALSE(ordenes.isEmpty());
    EXPECT_TRUE(ordenes[0].startsWith(QStringLiteral("AUTH")));
    const qsizetype prot = ordenes.indexOf(QStringLiteral("PROT P"));
    // STOR carries the bare file name, without the folder part of the path.
    const qsizetype stor = ordenes.indexOf(QStringLiteral("STOR ASESORÍA PÉREZ  S.L._ABC.QOR"));
    // indexOf gives -1 for a missing entry. With prot known to be 0 or more, stor > prot proves
    // both that STOR was sent and that it came after PROT P.
    ASSERT_GE(prot, 0);
    EXPECT_GT(stor, prot) << ordenes.join(u',').toStdString();
    // The password went once, inside TLS, and nowhere else.
    const auto claves = s.ftp.clavesRecibidas();
    ASSERT_EQ(claves.size(), 1u);
    EXPECT_EQ(claves[0].clave, QByteArray("clave-ftp-secreta"));
    EXPECT_TRUE(claves[0].conTls);
    EXPECT_FALSE(ordenes.join(u' ').contains(QStringLiteral("secreta")));
    // The URL is built from host and path alone, so it can appear in a message without revealing
    // the password.
    EXPECT_FALSE(urlFtp(s.cred.host, ruta).contains(QStringLiteral("secreta")));

    // SIZE answers what was stored.
    const TamanoRemoto t = tamanoFtps(s.cred, ruta, s.o);
    ASSERT_TRUE(t.existe) << t.resultado.error.toStdString();
    EXPECT_EQ(t.tamano, datos.size());
}

// Runs one upload per row, changing one condition of an otherwise valid setup. Whatever the cause,
// the result must carry an error text without the password, and nothing may be stored.
TEST(Ftps, SubidasQueFallan) {
    struct Caso {
        const char* nombre;
        bool sinTls = false;
        bool otraAutoridad = false;
        // An empty orden leaves the server's normal behaviour in place. An orden with an empty
        // respuesta makes it stay silent at that command, as in the STOR row with a 2 second
        // limit.
        QByteArray orden = {}, respuesta = {};  // a scripted reply
        bool claveMala = false;
        int segundos = 20;
    };
    const Caso casos[] = {
        {"STOR rechazado", false, false, "STOR", "553 No permitido"},
        {"servidor sin TLS", true},
        {"certificado de otra autoridad", false, true},
        {"clave incorrecta", false, false, {}, {}, true},
        {"servidor que se queda callado", false, false, "STOR", "", false, 2},
        {"carpeta que no existe", false, false, "CWD", "550 No existe"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        // New authorities and a new server for each row keep recorded commands, passwords and
        // scripted replies from carrying over.
        AutoridadPrueba ca, otra;
        ServidorFtpsPrueba ftp(ca, QStringLiteral("soporte"), QStringLiteral("clave-ftp-secreta"), !c.sinTls);
        ftp.carpeta(QStringLiteral("/docroot/exportar"));
        if (!c.orden.isEmpty()) ftp.responder(c.orden, c.respuesta);
        OpcionesRed o;
        o.ficheroCa = (c.otraAutoridad ? otra : ca).ficheroCa();
        o.segundos = c.segundos;
        const CredencialesFtp cred{ftp.host(), QStringLiteral("soporte"),
                                   c.claveMala ? QStringLiteral("clave-equivocada") : QStringLiteral("clave-ftp-secreta")};
        QElapsedTimer reloj;
        reloj.start();
        const Resultado r = subirFtps(cred, QStringLiteral("/docroot/exportar/A.QOR"), "datos", o);
        EXPECT_FALSE(r.ok);
        EXPECT_FALSE(r.error.isEmpty());
        // Both the right and the wrong password contain "clave", so one check covers either of
        // them.
        EXPECT_FALSE(r.error.contains(QStringLiteral("clave")));
        EXPECT_TRUE(ftp.almacenados().isEmpty());
        // Lies between the 2 second limit of the silent server and the 20 seconds of the other
        // rows: a failure that was merely a timeout in those rows would not pass.
        EXPECT_LT(reloj.elapsed(), 15000);
        // Without a verified TLS session the login must not even begin, so the user name is held
        // back too.
        if (c.sinTls || c.otraAutoridad) {
            for (const QString& orden : ftp.ordenes()) EXPECT_FALSE(orden.startsWith(QStringLiteral("USER")));
            EXPECT_TRUE(ftp.clavesRecibidas().empty());
        }
        // A refusal from the server reaches the caller word for word; the silent row is left out
        // because it has no text to compare.
        if (c.orden == "STOR" && !c.respuesta.isEmpty()) { EXPECT_EQ(r.respuesta, c.respuesta); }
    }
    // Nobody listening.
    OpcionesRed o;
    o.segundos = 5;
    EXPECT_FALSE(subirFtps({QStringLiteral("127.0.0.1:%1").arg(puertoCerrado()), QStringLiteral("u"), QStringLiteral("c")},
                           QStringLiteral("/a"), "x", o).ok);
}

namespace {

// Returns the body of the latest request. The marker tells "no request arrived" apart from a
// request with an empty body, and avoids calling back() on an empty list.
QByteArray cuerpoDe(const ServidorPostPrueba& servidor) {
    const auto p = servidor.peticiones();
    return p.empty() ? QByteArray("<nada>") : p.back().cuerpo;
}

}  // namespace

TEST(PostHttps, EnviaElCuerpoYDevuelveLaRespuesta) {
    AutoridadPrueba ca;
    ServidorPostPrueba web(ca);
    web.responder(200, "respuesta OK del servidor");
    OpcionesRed o;
    o.ficheroCa = ca.ficheroCa();
    o.segundos = 20;
    // The body is already form-encoded. It must arrive byte for byte; encoding it again would turn
    // %5B into %255B.
    const QByteArray cuerpo = "codigocli=A_B.QOR&contenido=%5BControl%5D%0D%0A";
    // The host is accepted bare or as an https URL with a final slash. In the second form that
    // slash and the one opening the path must merge, which the request line checked below shows.
    for (const QString& host : {web.host(), QStringLiteral("https://") + web.host() + u'/'}) {
        const Resultado r = EnviarPostHTTPS(host, QStringLiteral("/exportar/exportar.php"), cuerpo, o);
        ASSERT_TRUE(r.ok) << r.error.toStdString();
        EXPECT_EQ(r.codigoRespuesta, 200);
        EXPECT_EQ(r.respuesta, QByteArray("respuesta OK del servidor"));
        // The server keeps its requests across both rounds, so the last one belongs to this round.
        const auto p = web.peticiones().back();
        EXPECT_EQ(p.linea, QByteArray("POST /exportar/exportar.php HTTP/1.1"));
        EXPECT_EQ(p.cuerpo, cuerpo);
        EXPECT_TRUE(p.cabeceras.contains("Content-Type: application/x-www-form-urlencoded"));
    }
    // An error status fails but keeps the body.
    web.responder(500, "fallo interno");
    const Resultado r = EnviarPostHTTPS(web.host(), QStringLiteral("/x"), "a=1", o);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.codigoRespuesta, 500);
    EXPECT_EQ(r.respuesta, QByteArray("fallo interno"));
}

// Checks that a request is refused before its body leaves, and that the time limit also holds when
// the server says nothing.
TEST(PostHttps, RechazosYLimiteDeTiempo) {
    AutoridadPrueba ca, otra;
    ServidorPostPrueba web(ca);
    OpcionesRed o;
    o.ficheroCa = otra.ficheroCa();
    o.segundos = 20;
    EXPECT_FALSE(EnviarPostHTTPS(web.host(), QStringLiteral("/x"), "secreto=1", o).ok);
    EXPECT_TRUE(web.peticiones().empty());
    // From here the authority is the right one, so the refusals that follow come from the host or
    // the path.
    o.ficheroCa = ca.ficheroCa();
    for (const QString& host : {QStringLiteral("http://") + web.host(), QStringLiteral("u:p@") + web.host(),
                                QStringLiteral("ftp://") + web.host(), QString()})
        EXPECT_FALSE(EnviarPostHTTPS(host, QStringLiteral("/x"), "secreto=1", o).ok) << host.toStdString();
    // A path without its leading slash would run into the port number when joined to the host.
    EXPECT_FALSE(EnviarPostHTTPS(web.host(), QStringLiteral("x"), "secreto=1", o).ok);
    EXPECT_TRUE(web.peticiones().empty());

    // A server that accepts and never answers.
    int puerto = 0;
    // Nobody accepts on this socket, yet the system completes the TCP connection for a listening
    // port. The client therefore connects and then waits for a TLS reply that never comes.
    const int mudo = escucharEnLocal(puerto);
    ASSERT_GE(mudo, 0);
    o.segundos = 2;
    QElapsedTimer reloj;
    reloj.start();
    EXPECT_FALSE(EnviarPostHTTPS(QStringLiteral("127.0.0.1:%1").arg(puerto), QStringLiteral("/x"), "a=1", o).ok);
    // The limit is 2 seconds; the wider bound leaves room for a slow machine.
    EXPECT_LT(reloj.elapsed(), 10000);
    ::close(mudo);
}

// The second constructor argument makes the server demand a client certificate, so the same post
// fails without one and succeeds with one.
TEST(PostHttps, CertificadoDeCliente) {
    AutoridadPrueba ca;
    ServidorPostPrueba web(ca, true);
    OpcionesRed o;
    o.ficheroCa = ca.ficheroCa();
    o.segundos = 20;
    EXPECT_FALSE(EnviarPostHTTPS(web.host(), QStringLiteral("/x"), "a=1", o).ok);
    EXPECT_TRUE(web.peticiones().empty());

    ClaveP clave = nuevaClave();
    DatosCertificadoPrueba d;
    d.cn = QStringLiteral("ASESOR DE PRUEBA");
    // Signed by the same authority that the server was built from.
    CertP cert = nuevoCertificado(d, clave.get(), ca.certificadoCa(), ca.claveCa());
    // The password that seals the PKCS#12 bundle travels with it, because the client has to open
    // the bundle before it can present the certificate.
    const CertificadoCliente cliente{pkcs12De(cert.get(), clave.get(), "clave-p12"), "clave-p12"};
    const Resultado r = EnviarPostHTTPS(web.host(), QStringLiteral("/x"), "a=1", o, &cliente);
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_EQ(cuerpoDe(web), QByteArray("a=1"));
    EXPECT_EQ(web.peticiones().back().clienteCn, QStringLiteral("ASESOR DE PRUEBA"));
    // Same bundle, wrong password: the key cannot be extracted, and the call must fail instead of
    // going on without a certificate.
    const CertificadoCliente malo{cliente.pkcs12, "otra"};
    EXPECT_FALSE(EnviarPostHTTPS(web.host(), QStringLiteral("/x"), "a=2", o, &malo).ok);
}
