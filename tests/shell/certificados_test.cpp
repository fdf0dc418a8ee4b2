/*
 * Checks how certificate names are split and filtered, and then how a folder of PKCS#12 files
 * becomes a list. The folder tests generate keys and certificates on the spot inside a temporary
 * home, and scripted dialogs answer the password questions. The list is a single text with one
 * name per line, each ended by CR LF, and is empty when there is no folder.
 */
#include <gtest/gtest.h>

#include <QDir>

#include "fixtures/services/certificados_prueba.h"
#include "shell/ajustes.h"
#include "shell/certificados.h"
#include "shell/hogar_temporal.h"
#include "support/dialogos_guion.h"

using namespace tesmira::shell;
using namespace tesmira::pruebas;

// A name with "(R: ...)" takes the NIF from the brackets, and that mark wins over a dash, so
// "ASOCIACIÓN - EL PINO" stays whole. Otherwise " - " separates holder and NIF. With neither mark
// both come back empty.
TEST(Certificados, TrocearCertificado) {
    struct Caso {
        const char* nombre;
        const char* titular;
        const char* nif;
    } casos[] = {
        {"12345678Z EMPRESA SL (R: B12345678)", "EMPRESA SL", "B12345678"},
        {"APELLIDO1 APELLIDO2 NOMBRE - 12345678Z", "APELLIDO1 APELLIDO2 NOMBRE", "12345678Z"},
        {"MUÑOZ PÉREZ JOSÉ - 12345678Z", "MUÑOZ PÉREZ JOSÉ", "12345678Z"},
        {"00000000T ASOCIACIÓN - EL PINO (R: G00000000 )", "ASOCIACIÓN - EL PINO", "G00000000"},
        {"SIN MARCAS 12345678Z", "", ""},
        {"", "", ""},
        {"CORTO (R: B1)", "", "B1"},
    };
    for (const Caso& c : casos) {
        // Both outputs start as "x" to prove that they are overwritten even when nothing is found.
        QString nif = QStringLiteral("x"), titular = QStringLiteral("x");
        TrocearCertificado(QString::fromUtf8(c.nombre), nif, titular);
        EXPECT_EQ(titular, QString::fromUtf8(c.titular)) << c.nombre;
        EXPECT_EQ(nif, QString::fromUtf8(c.nif)) << c.nombre;
    }
}

// Web suffixes count in upper or lower case, but only with their dot: "ESPAÑA SA" stays listed.
TEST(Certificados, NombresQueSeDejanFuera) {
    struct Caso {
        const char* nombre;
        bool listado;
    } casos[] = {
        {"PEREZ JUAN - 12345678Z", true},
        {"ESPAÑA SA - A00000000", true},
        {"SEDE.AGENCIA.ES", false},
        {"www.ejemplo.com", false},
        {"servidor.org", false},
        {"web.cat", false},
        {"portal.EU", false},
        {"AC FNMT Usuarios", false},
        {"GlobalSign Root", false},
        {"Prueba do_not_trust", false},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(CertificadoListable(QString::fromUtf8(c.nombre)), c.listado) << c.nombre;
}

namespace {

void guardarP12(const QString& carpeta, const QString& fichero, const QString& cn, long hasta,
                bool conClave = true, const QByteArray& contrasena = QByteArray()) {
    DatosCertificadoPrueba d;
    d.cn = cn;
    d.hastaSegundos = hasta;
    // An expired certificate also needs a start before its end. For -86400, one day ago, the start
    // becomes -8726400, a hundred days earlier.
    if (hasta < 0) d.desdeSegundos = hasta - 100 * 24 * 3600;
    ClaveP k = nuevaClave();
    CertP c = nuevoCertificado(d, k.get());
    // ASSERT_TRUE returns from this helper only; the test that called it goes on.
    ASSERT_TRUE(escribirFichero(carpeta + fichero, pkcs12De(c.get(), conClave ? k.get() : nullptr, contrasena)));
}

}  // namespace

// Of the five files only 1 and 5 are listed: 2 has expired, 3 has no private key and 4 carries a
// web name. The first four have an empty password and open without a question.
TEST(Certificados, ListaDeLaCarpetaDeCertificados) {
    HogarTemporal hogar;
    const QString carpeta = CarpetaCertificados();
    EXPECT_EQ(carpeta, hogar.datosXdg() + QStringLiteral("/zeb/certificados/"));
    EXPECT_EQ(ListaCertificados(), QString());  // no folder yet
    ASSERT_TRUE(QDir().mkpath(carpeta));
    const long anio = 365L * 24 * 3600;
    guardarP12(carpeta, QStringLiteral("1.p12"), QStringLiteral("VALIDO - 12345678Z"), anio);
    guardarP12(carpeta, QStringLiteral("2.p12"), QStringLiteral("CADUCADO - 12345678Z"), -24 * 3600);
    guardarP12(carpeta, QStringLiteral("3.p12"), QStringLiteral("SIN CLAVE - 12345678Z"), anio, false);
    guardarP12(carpeta, QStringLiteral("4.p12"), QStringLiteral("sede.agencia.ES"), anio);
    guardarP12(carpeta, QStringLiteral("5.pfx"), QStringLiteral("12345678Z EMPRESA SL (R: B12345678)"), anio,
               true, "clave de prueba");

    DialogosGuion guion;
    InstalarDialogos instalado(guion);
    // The wrong answer brings a second question that says so, hence two dialogs for one file.
    guion.esperarEntrada(QStringLiteral("5.pfx"), QStringLiteral("otra"));
    guion.esperarEntrada(QStringLiteral("no es correcta"), QStringLiteral("clave de prueba"));
    EXPECT_EQ(ListaCertificados(),
              QStringLiteral("VALIDO - 12345678Z\r\n12345678Z EMPRESA SL (R: B12345678)\r\n"));
    ASSERT_EQ(guion.mostrados().size(), 2u);
    EXPECT_EQ(guion.mostrados()[0].titulo, QStringLiteral("Certificado digital"));

    // Cancelling the question leaves that certificate out.
    guion.esperarEntrada(QStringLiteral("5.pfx"), std::nullopt);
    // The password accepted in the earlier listing is not remembered; the file is asked about
    // again.
    EXPECT_EQ(ListaCertificados(), QStringLiteral("VALIDO - 12345678Z\r\n"));
}

TEST(Certificados, LaCarpetaPuedeSerOtra) {
    HogarTemporal hogar;
    const QString otra = hogar.raiz() + QStringLiteral("mis certificados");
    ASSERT_TRUE(QDir().mkpath(otra));
    // The folder is stored without a final slash, and CarpetaCertificados adds it.
    ASSERT_TRUE(GrabarIni(FicheroIni, QString::fromLatin1(ini::kGeneral),
                          QString::fromLatin1(kClavePathCertificados), otra));
    EXPECT_EQ(CarpetaCertificados(), otra + QStringLiteral("/"));
    guardarP12(otra + QStringLiteral("/"), QStringLiteral("a.p12"), QStringLiteral("OTRA - 12345678Z"), 3600);
    EXPECT_EQ(ListaCertificados(), QStringLiteral("OTRA - 12345678Z\r\n"));
}
