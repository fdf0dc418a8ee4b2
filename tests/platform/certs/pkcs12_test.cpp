/*
 * Checks how certificates are read from PKCS#12 containers and which of them can be used. Most
 * tests build a container in memory with p12, open it with abrirPkcs12 and look at the resulting
 * state and data, which utilizable then judges against a given moment. The last test writes
 * containers to a temporary folder and lets certificadosPersonales choose among them, with a
 * callback supplying passwords. Validity in the built certificates is set in seconds relative to
 * the present, so the results don't depend on the day the tests run.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include "fixtures/services/certificados_prueba.h"
#include "platform/certs/pkcs12.h"

using namespace tesmira::certs;
using namespace tesmira::pruebas;

namespace {

constexpr long kDia = 24 * 3600;

// Passing a null key yields a container with the certificate alone. The key and certificate stay
// owned here and are released on return, while the result is a byte array of its own.
QByteArray p12(const DatosCertificadoPrueba& d, bool conClave = true, const QByteArray& contrasena = QByteArray()) {
    ClaveP k = nuevaClave();
    CertP c = nuevoCertificado(d, k.get());
    return pkcs12De(c.get(), conClave ? k.get() : nullptr, contrasena);
}

}  // namespace

TEST(Pkcs12, AbreSinContrasenaYLeeNombreFechasYClave) {
    DatosCertificadoPrueba d;
    d.cn = QStringLiteral("MUÑOZ PÉREZ JOSÉ - 12345678Z");
    d.o = QStringLiteral("Organización");
    // The default validity runs from one hour before creation to 365 days after it. The margin of
    // 5 seconds covers the time spent making the key and the whole seconds in which certificates
    // store dates.
    const QDateTime antes = QDateTime::currentDateTimeUtc();
    const Apertura a = abrirPkcs12(p12(d), QByteArray());
    ASSERT_EQ(a.estado, EstadoApertura::Abierto);
    EXPECT_EQ(a.datos.nombre, d.cn);
    EXPECT_TRUE(a.datos.conClavePrivada);
    EXPECT_LE(qAbs(a.datos.validoDesde.secsTo(antes.addSecs(-3600))), 5);
    EXPECT_LE(qAbs(a.datos.validoHasta.secsTo(antes.addSecs(365 * kDia))), 5);
    EXPECT_TRUE(utilizable(a.datos, QDateTime::currentDateTimeUtc()));
}

// With no common name the organization serves as the name. The first test sets both, and there the
// common name wins.
TEST(Pkcs12, SinNombreComunTomaLaOrganizacion) {
    DatosCertificadoPrueba d;
    d.o = QStringLiteral("EMPRESA SL");
    const Apertura a = abrirPkcs12(p12(d), QByteArray());
    ASSERT_EQ(a.estado, EstadoApertura::Abierto);
    EXPECT_EQ(a.datos.nombre, QStringLiteral("EMPRESA SL"));
}

TEST(Pkcs12, Contrasena) {
    DatosCertificadoPrueba d;
    d.cn = QStringLiteral("TITULAR - 00000000T");
    const QByteArray fichero = p12(d, true, "secreto");
    // A missing password and a wrong one give the same state, distinct from Ilegible, so a caller
    // can tell a file worth asking about again from one that is not a container.
    EXPECT_EQ(abrirPkcs12(fichero, QByteArray()).estado, EstadoApertura::ClaveIncorrecta);
    EXPECT_EQ(abrirPkcs12(fichero, "mala").estado, EstadoApertura::ClaveIncorrecta);
    const Apertura a = abrirPkcs12(fichero, "secreto");
    ASSERT_EQ(a.estado, EstadoApertura::Abierto);
    EXPECT_EQ(a.datos.nombre, d.cn);
    EXPECT_TRUE(a.datos.conClavePrivada);
}

TEST(Pkcs12, SinClavePrivadaONoEsUnCertificado) {
    DatosCertificadoPrueba d;
    d.cn = QStringLiteral("SOLO CERTIFICADO - 11111111H");
    const Apertura a = abrirPkcs12(p12(d, false), QByteArray());
    ASSERT_EQ(a.estado, EstadoApertura::Abierto);
    EXPECT_EQ(a.datos.nombre, d.cn);
    EXPECT_FALSE(a.datos.conClavePrivada);
    // The dates are good, so it is the lack of a private key alone that rules the certificate out,
    // although it opens without error.
    EXPECT_FALSE(utilizable(a.datos, QDateTime::currentDateTimeUtc()));

    EXPECT_EQ(abrirPkcs12("no es un certificado", QByteArray()).estado, EstadoApertura::Ilegible);
    EXPECT_EQ(abrirPkcs12(QByteArray(), QByteArray()).estado, EstadoApertura::Ilegible);
}

TEST(Pkcs12, UtilizableSoloDentroDeSusFechas) {
    DatosCertificado d;
    d.conClavePrivada = true;
    d.validoDesde = QDateTime(QDate(2024, 1, 1), QTime(0, 0), Qt::UTC);
    d.validoHasta = QDateTime(QDate(2025, 1, 1), QTime(0, 0), Qt::UTC);
    // Both ends of the period count as inside: the exact first and last moments pass, and one
    // second beyond either fails.
    EXPECT_FALSE(utilizable(d, d.validoDesde.addSecs(-1)));
    EXPECT_TRUE(utilizable(d, d.validoDesde));
    EXPECT_TRUE(utilizable(d, d.validoHasta));
    EXPECT_FALSE(utilizable(d, d.validoHasta.addSecs(1)));
    d.conClavePrivada = false;
    EXPECT_FALSE(utilizable(d, d.validoDesde.addDays(3)));
}

TEST(Pkcs12, CertificadosDeUnaCarpeta) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    auto ruta = [&](const char* n) { return dir.filePath(QString::fromLatin1(n)); };
    DatosCertificadoPrueba valido;
    valido.cn = QStringLiteral("VALIDO - 12345678Z");
    DatosCertificadoPrueba caducado;
    caducado.cn = QStringLiteral("CADUCADO - 12345678Z");
    // Valid from 400 days ago until yesterday. The start is moved too, because the default start
    // of an hour ago would lie after the end.
    caducado.desdeSegundos = -400 * kDia;
    caducado.hastaSegundos = -kDia;
    DatosCertificadoPrueba futuro;
    futuro.cn = QStringLiteral("FUTURO - 12345678Z");
    futuro.desdeSegundos = kDia;
    DatosCertificadoPrueba protegido;
    protegido.cn = QStringLiteral("PROTEGIDO - 12345678Z");
    DatosCertificadoPrueba mayusculas;
    mayusculas.cn = QStringLiteral("MAYUSCULAS - 12345678Z");
    ASSERT_TRUE(escribirFichero(ruta("a_valido.p12"), p12(valido)));
    ASSERT_TRUE(escribirFichero(ruta("b_caducado.p12"), p12(caducado)));
    ASSERT_TRUE(escribirFichero(ruta("c_futuro.p12"), p12(futuro)));
    ASSERT_TRUE(escribirFichero(ruta("d_sinclave.p12"), p12(valido, false)));
    ASSERT_TRUE(escribirFichero(ruta("e_protegido.p12"), p12(protegido, true, "secreto")));
    // The extension is matched without regard to case and .pfx counts as well as .p12. The next
    // entries must be passed over: a good container named .txt, a broken file and a folder with a
    // matching name.
    ASSERT_TRUE(escribirFichero(ruta("f_MAYUSCULAS.PFX"), p12(mayusculas)));
    ASSERT_TRUE(escribirFichero(ruta("g_otro.txt"), p12(valido)));
    ASSERT_TRUE(escribirFichero(ruta("h_roto.p12"), "basura"));
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("i_carpeta.p12")));

    std::vector<std::pair<QString, bool>> preguntas;
    auto respuestas = std::vector<std::optional<QString>>{QStringLiteral("mala"), QStringLiteral("secreto")};
    const auto lista = certificadosPersonales(dir.path(), QDateTime::currentDateTimeUtc(),
        [&](const QString& fichero, bool repetir) -> std::optional<QString> {
            // The question is recorded before the answer is chosen, hence the index size - 1: the
            // first question gets "mala", the second "secreto", and a third would get nullopt.
            preguntas.emplace_back(QFileInfo(fichero).fileName(), repetir);
            if (preguntas.size() > respuestas.size()) return std::nullopt;
            return respuestas[preguntas.size() - 1];
        });
    // Of nine entries three remain, in order of file name: a_valido, e_protegido once its password
    // is right, and f_MAYUSCULAS.
    ASSERT_EQ(lista.size(), 3u);
    EXPECT_EQ(lista[0].nombre, valido.cn);
    EXPECT_EQ(lista[0].fichero, ruta("a_valido.p12"));
    EXPECT_EQ(lista[1].nombre, protegido.cn);
    EXPECT_EQ(lista[2].nombre, mayusculas.cn);
    ASSERT_EQ(preguntas.size(), 2u);
    EXPECT_EQ(preguntas[0], std::make_pair(QStringLiteral("e_protegido.p12"), false));
    // The flag is false on the first question and true after a wrong password, so the dialog can
    // say that the last one failed.
    EXPECT_EQ(preguntas[1], std::make_pair(QStringLiteral("e_protegido.p12"), true));

    // Giving up skips the file and asks nothing more about it.
    int veces = 0;
    const auto sinClave = certificadosPersonales(dir.path(), QDateTime::currentDateTimeUtc(),
        [&](const QString&, bool) -> std::optional<QString> { ++veces; return std::nullopt; });
    EXPECT_EQ(veces, 1);
    ASSERT_EQ(sinClave.size(), 2u);
    EXPECT_EQ(sinClave[1].nombre, mayusculas.cn);
}
