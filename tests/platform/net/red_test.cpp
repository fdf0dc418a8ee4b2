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
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in dir{};
    dir.sin_family = AF_INET;
    dir.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t largo = sizeof dir;
    ::bind(s, reinterpret_cast<sockaddr*>(&dir), sizeof dir);
    ::getsockname(s, reinterpret_cast<sockaddr*>(&dir), &largo);
    ::close(s);
    return ntohs(dir.sin_port);
}

QByteArray leer(const QString& ruta) {
    QFile f(ruta);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class RedTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_GT(servidor.puerto(), 0) << "openssl s_server did not start";
        ASSERT_TRUE(escribirFichero(servidor.carpeta() + QStringLiteral("/datos.txt"), contenido));
        conCa.ficheroCa = ca.ficheroCa();
        conCa.segundos = 20;
        sinCa.ficheroCa = otra.ficheroCa();  // an authority that did not sign the server
        sinCa.segundos = 20;
    }
    AutoridadPrueba ca, otra;
    ServidorHttpsPrueba servidor{ca};
    QTemporaryDir dir;
    OpcionesRed conCa, sinCa;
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
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("viejo.txt")});
}

TEST_F(RedTest, SoloHttpsYServidorAusente) {
    const QString destino = dir.filePath(QStringLiteral("x.txt"));
    EXPECT_FALSE(descargar(QStringLiteral("http://127.0.0.1:%1/datos.txt").arg(servidor.puerto()), destino, conCa).ok);
    EXPECT_FALSE(descargar(QStringLiteral("file:///etc/hostname"), destino, conCa).ok);
    EXPECT_FALSE(descargar(QStringLiteral("https://127.0.0.1:%1/datos.txt").arg(puertoCerrado()), destino, conCa).ok);
    EXPECT_FALSE(QFile::exists(destino));
}

TEST_F(RedTest, ComprobarConexion) {
    EXPECT_TRUE(comprobarConexion(servidor.url(QString()), conCa).ok);
    EXPECT_FALSE(comprobarConexion(servidor.url(QString()), sinCa).ok);
    EXPECT_FALSE(comprobarConexion(servidor.url(QString()), OpcionesRed{}).ok);  // the system's authorities
    EXPECT_FALSE(comprobarConexion(QStringLiteral("https://127.0.0.1:%1/").arg(puertoCerrado()), conCa).ok);
    EXPECT_FALSE(comprobarConexion(QStringLiteral("ftp://127.0.0.1/"), conCa).ok);
}

TEST(Ftps, UrlDelFichero) {
    EXPECT_EQ(urlFtp(QStringLiteral("soporte.ejemplo"), QStringLiteral("/docroot/exportar/a b.txt")),
              QStringLiteral("ftp://soporte.ejemplo/%2Fdocroot/exportar/a%20b.txt"));
    EXPECT_EQ(urlFtp(QStringLiteral("127.0.0.1:2121"), QStringLiteral("/x?y#z")),
              QStringLiteral("ftp://127.0.0.1:2121/%2Fx%3Fy%23z"));
    EXPECT_EQ(urlFtp(QStringLiteral("h"), QStringLiteral("/a\r\nDELE b")), QString());
    EXPECT_EQ(urlFtp(QStringLiteral("u:p@h"), QStringLiteral("/a")), QString());
    EXPECT_EQ(urlFtp(QStringLiteral("h/otro"), QStringLiteral("/a")), QString());
    EXPECT_EQ(urlFtp(QString(), QStringLiteral("/a")), QString());
    EXPECT_EQ(urlFtp(QStringLiteral("h"), QStringLiteral("/")), QString());
}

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
    ASSERT_GE(ordenes.size(), 3);
    EXPECT_TRUE(ordenes[0].startsWith(QStringLiteral("AUTH")));
    EXPECT_TRUE(ordenes.contains(QStringLiteral("PROT P")));
    EXPECT_FALSE(ftp.recibioClaveSinCifrar());

    EXPECT_FALSE(tamanoFtps(bien, QStringLiteral("/docroot/exportar/OTRO.TXT"), o).existe);
    EXPECT_FALSE(tamanoFtps(bien, QStringLiteral("/otra/carpeta/B12345678.TXT"), o).existe);
    const CredencialesFtp mala{ftp.host(), QStringLiteral("soporte"), QStringLiteral("otra")};
    t = tamanoFtps(mala, QStringLiteral("/docroot/exportar/B12345678.TXT"), o);
    EXPECT_FALSE(t.existe);
    EXPECT_FALSE(t.resultado.error.contains(QStringLiteral("otra")));
}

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
