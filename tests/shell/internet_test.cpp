/*
 * Checks the connection test, the web download and the support-server lookup against local HTTPS
 * and FTPS servers. The fixture creates a test authority, starts the web server with it and puts
 * the authority's file in opciones. Calls that pass opciones therefore accept the server, and
 * calls that leave it out must fail. The support server's host, user and password come from the
 * settings file.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "fixtures/services/servidores_prueba.h"
#include "shell/ajustes.h"
#include "shell/hogar_temporal.h"
#include "shell/internet.h"

using namespace tesmira::shell;
using namespace tesmira::pruebas;

namespace {

class InternetTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure in SetUp keeps the test body from running, so a missing server is
        // reported once, here.
        ASSERT_GT(web.puerto(), 0) << "openssl s_server did not start";
        ASSERT_TRUE(escribirFichero(web.carpeta() + QStringLiteral("/actualizacion.txt"), "version 1.03"));
        opciones.ficheroCa = ca.ficheroCa();
        opciones.segundos = 20;
    }
    HogarTemporal hogar;
    AutoridadPrueba ca;
    // Built from ca, so it must be declared after it.
    ServidorHttpsPrueba web{ca};
    tesmira::net::OpcionesRed opciones;
};

}  // namespace

TEST_F(InternetTest, HayConexion) {
    EXPECT_TRUE(HayConexionInternet(web.url(QString()), opciones));
    EXPECT_FALSE(HayConexionInternet(web.url(QString())));  // the test authority is not the system's
}

TEST_F(InternetTest, DescargarConYSinBorrar) {
    const QString local = hogar.tmp() + QStringLiteral("/bajado.txt");
    // With true the download still has to succeed, but the local file is deleted afterwards.
    EXPECT_TRUE(DescargarFicheroWeb(web.url(QStringLiteral("actualizacion.txt")), local, true, opciones));
    EXPECT_FALSE(QFile::exists(local));
    EXPECT_TRUE(DescargarFicheroWeb(web.url(QStringLiteral("actualizacion.txt")), local, false, opciones));
    QFile f(local);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("version 1.03"));
}

TEST_F(InternetTest, DescargaRechazadaNoDejaFichero) {
    const QString local = hogar.tmp() + QStringLiteral("/bajado.txt");
    // Without opciones the certificate is not accepted, and no partial file may remain.
    EXPECT_FALSE(DescargarFicheroWeb(web.url(QStringLiteral("actualizacion.txt")), local, false));
    EXPECT_FALSE(QFile::exists(local));
    // The authority is given this time, so it is the plain http address that gets refused.
    EXPECT_FALSE(DescargarFicheroWeb(QStringLiteral("http://127.0.0.1:%1/actualizacion.txt").arg(web.puerto()),
                                     local, false, opciones));
    EXPECT_FALSE(QFile::exists(local));
}

TEST_F(InternetTest, ServidorDeSoporteDesdeLosAjustes) {
    ServidorFtpsPrueba ftp(ca, QStringLiteral("usuario-soporte"), QStringLiteral("clave del soporte"));
    ftp.fichero(QStringLiteral("/docroot/exportar/00001.TXT"), 987);
    const QString s = QString::fromLatin1(ini::kSoporte);
    ASSERT_TRUE(GrabarIni(FicheroIni, s, QString::fromLatin1(ini::kServidorFtp), ftp.host()));
    ASSERT_TRUE(GrabarIni(FicheroIni, s, QString::fromLatin1(ini::kUsuarioFtp), QStringLiteral("usuario-soporte")));
    ASSERT_TRUE(GrabarIni(FicheroIni, s, QString::fromLatin1(ini::kClaveFtp), QStringLiteral("clave del soporte")));

    QString host, usuario, clave;
    DatosServidorFtp(host, usuario, clave);
    EXPECT_EQ(host, ftp.host());
    EXPECT_EQ(usuario, QStringLiteral("usuario-soporte"));
    EXPECT_EQ(clave, QStringLiteral("clave del soporte"));

    // A size no file can have, so the checks below can tell a value that was written from one left
    // alone. A failed lookup must not touch it.
    qint64 tamano = -9999;
    EXPECT_TRUE(FtpExisteFicheroWeb(QStringLiteral("/docroot/exportar/00001.TXT"), tamano, opciones));
    EXPECT_EQ(tamano, 987);
    tamano = -9999;
    EXPECT_FALSE(FtpExisteFicheroWeb(QStringLiteral("/docroot/exportar/00002.TXT"), tamano, opciones));
    EXPECT_EQ(tamano, -9999);

    // The file exists but the password is now wrong, so the lookup fails just as for a missing
    // file.
    ASSERT_TRUE(GrabarIni(FicheroIni, s, QString::fromLatin1(ini::kClaveFtp), QStringLiteral("otra")));
    EXPECT_FALSE(FtpExisteFicheroWeb(QStringLiteral("/docroot/exportar/00001.TXT"), tamano, opciones));
    EXPECT_EQ(tamano, -9999);
}

TEST_F(InternetTest, SinServidorDeSoporteConfigurado) {
    // The fresh home has no support server settings, so the lookup fails and leaves the size at 5.
    qint64 tamano = 5;
    EXPECT_FALSE(FtpExisteFicheroWeb(QStringLiteral("/docroot/exportar/00001.TXT"), tamano, opciones));
    EXPECT_EQ(tamano, 5);
}
