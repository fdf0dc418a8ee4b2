// Direct presentation against two local HTTPS servers of a test authority: the
// validation service and the presentation service, the latter requiring the
// presenter's client certificate (a PKCS#12 file of the certificate folder).
#include <gtest/gtest.h>

#include <unistd.h>

#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include "fixtures/services/servidores_prueba.h"
#include "maintenance/mnt_prueba.h"
#include "output/entrega_aeat.h"
#include "output/presentacion_directa.h"
#include "shell/ajustes.h"
#include "shell/certificados.h"
#include "shell/hogar_temporal.h"
#include "shell/hosts_aeat.h"
#include "support/al_aparecer.h"
#include "support/dialogos_guion.h"
#include "support/escritorio_guion.h"

namespace tesmira::pruebas {
namespace {

using output::PresentacionDir;

const QString kPresentador = "GARCIA LOPEZ ANA - 12345678Z";
// Five name=value lines with CR LF between them and none after the last, one of them with no
// value. The stored answer is compared with it character by character, and the scripted messages
// quote its Justificante, so changing it changes those too.
const QByteArray kRespuesta =
    "Fecha=27-12-2024\r\nHora=08:00:00\r\nJustificante=3030000012345\r\nNRCPago=\r\nurlpdf=https://sede/x.pdf";

TEST(PeticionPresentacionDirecta, IsOneObjectWithoutBlanksInTheAgencysKeyOrder) {
    // In F01 the CR LF goes, Ñ and ñ become N and n, the tab becomes \t, and quotes and
    // backslashes are escaped. FIRNOMBRE keeps its Ñ, as the UTF-8 bytes C3 91: the replacement is
    // for the file's text only.
    const QByteArray j = output::PeticionPresentacionDirecta(
        "303", "1T", "NRC1", "<T303> ESPAÑA\r\nmuñoz \"x\" a\\b\tc", "B12345674", "TALLERES Ñ, S.L.");
    EXPECT_EQ(j, QByteArray("{\"MODELO\":\"303\",\"EJERCICIO\":\"2024\",\"PERIODO\":\"1T\",\"NRC\":\"NRC1\","
                            "\"IDI\":\"ES\",\"F01\":\"<T303> ESPANAmunoz \\\"x\\\" a\\\\b\\tc\",\"FIR\":\"FirmaBasica\","
                            "\"FIRNIF\":\"B12345674\",\"FIRNOMBRE\":\"TALLERES \xC3\x91, S.L.\"}"));
}

TEST(FormaPago, EachResultLetterHasItsTextAndOnlyBankEntryAsksTheNrc) {
    const std::tuple<const char*, const char*, bool> casos[] = {
        {"U", "Domiciliación bancaria", false}, {"I", "Ingreso en cuenta", true},
        {" I ", "Ingreso en cuenta", true},     {"C", "Compensación", false},
        {"N", "Negativa", false},               {"G", "Ingreso (Cuenta corriente tributaria)", false},
        {"B", "Resultado a deducir", false},    {"D", "Devolución", false},
        {"X", "X", false},
    };
    for (const auto& [letra, texto, nrc] : casos) {
        // The letter is trimmed before it is looked up, so " I " gives the same as "I". An unknown
        // letter such as X is its own text and asks no NRC.
        const output::FormaPago f = output::FormaPagoDe(letra);
        EXPECT_EQ(f.texto, QString::fromUtf8(texto)) << letra;
        EXPECT_EQ(f.pideNrc, nrc) << letra;
    }
}

TEST(LineasRespuesta, NameValueLinesAsTheyCameJsonOneLinePerMemberElseNothing) {
    EXPECT_EQ(output::LineasRespuesta(kRespuesta), kRespuesta);
    // Members come out sorted by name, not in the order received: Justificante arrives first and
    // ends last. The number 1234.1 is written as it stands.
    EXPECT_EQ(output::LineasRespuesta("{\"Justificante\":\"303001\",\"Hora\":\"08:00\",\"ImporteAIngresar\":1234.1}"),
              QByteArray("Hora=08:00\r\nImporteAIngresar=1234.1\r\nJustificante=303001"));
    // One bad part refuses the whole: a good line followed by one without "=" gives no value, and
    // so does JSON that is cut short, an array, or an object with a nested object.
    for (const char* malo : {"", "<html>Error</html>", "{\"Justificante\":", "Fecha=1\r\nbasura", "[1,2]",
                             "{\"a\":{\"b\":1}}"})
        EXPECT_FALSE(output::LineasRespuesta(malo).has_value()) << malo;
}

// Sets up a full hand-over: a taxpayer row, the ini entries that point at the two local servers,
// the presenter's certificate and a model 303 with a result to pay. Each test changes what it
// needs, scripts the dialogs it expects, and then calls entregar().
class PresentacionPrueba : public ::testing::Test {
protected:
    void SetUp() override {
        opciones.ficheroCa = ca.ficheroCa();
        opciones.segundos = 10;
        opciones.segundosConexion = 5;
        insertar(entorno.datos.gen(), "Contribuyentes", {{"Codigo", "A01"}, {"Nif", "12345678Z"}, {"Apl1", 1}});
        rc = entorno.datos.gen().openTable("Contribuyentes", "Principal");
        // The addresses of fixture members are handed over here, so TearDown() replaces them
        // before those members are destroyed.
        mnt::ponerBasesDatosMnt({&entorno.datos.gen(), &entorno.datos.apl(), &rc, nullptr});
        shell::GrabarIni(shell::FicheroIni, "General", shell::ini::kHostValidacion, validacion.host());
        shell::GrabarIni(shell::FicheroIni, "General", shell::ini::kHostSedeElectronica, sede.host());
        // The presenter's certificate, issued by the test authority, protected by a password.
        const QString carpeta = hogar.tmp() + "/certificados/";
        QDir().mkpath(carpeta);
        shell::GrabarIni(shell::FicheroIni, "General", shell::kClavePathCertificados, carpeta);
        claveCliente = nuevaClave();
        DatosCertificadoPrueba d;
        d.cn = kPresentador;
        certCliente = nuevoCertificado(d, claveCliente.get(), ca.certificadoCa(), ca.claveCa());
        ASSERT_TRUE(escribirFichero(carpeta + "presentador.p12", pkcs12De(certCliente.get(), claveCliente.get(), "secreto")));

        fichero = hogar.tmp() + "/A01.303";
        // Latin-1 bytes: D1 is Ñ and F1 is ñ. The literal is split after \xD1 because the A that
        // follows is a hexadecimal digit and would be read as part of the escape.
        ASSERT_TRUE(escribirFichero(fichero, "<T30301000> ESPA\xD1" "A\r\nmu\xF1oz\r\n"));
        validacion.responder(200, "%PDF-1.4 borrador");
        sede.responder(200, kRespuesta);
        estado.Tag = "EA01";
        estado.Cmp[2] = "12345678Z";
        estado.Cmp[3] = "GARCIA LOPEZ ANA";
        estado.Cmp[4] = kPresentador + "  ";
        // The mark asks for the direct road and lasts for one hand-over: ConectarAEAT clears it,
        // so a test that wants a second direct attempt sets it again.
        estado.TagPresentacionDirecta = "1";
        entrega.fichero = fichero;
        entrega.modelo = "303";
        entrega.periodo = "1T";
        entrega.modo = 4;
        entrega.TipoDeclaracion = "I";
        entrega.ImporteDeclaracion = Moneda::desdeCentimos(123450);
    }
    void TearDown() override { mnt::ponerBasesDatosMnt({}); }

    // What the confirmation showed.
    struct Visto {
        QStringList campos;
        bool nrcVisible = false;
        QString titulo;
    };
    // Hands the file over; the dialog, when it comes, is answered by `accion`.
    Visto entregar(std::function<void(PresentacionDir&)> accion) {
        // Filled through a reference captured by the queued lambdas, so the dialog has to be
        // answered before ConectarAEAT returns. With a null `accion` nothing is armed, for the
        // cases where no dialog is to come.
        Visto v;
        if (accion)
            alAparecer<PresentacionDir>([&v, accion](PresentacionDir& d) {
                // After its first activation, which comes queued behind the show.
                QTimer::singleShot(0, &d, [&v, accion, &d] {
                    for (int i = 0; i < 5; ++i) v.campos << d.texto(i);
                    v.nrcVisible = !d.Cmp(5)->isHidden();
                    v.titulo = d.windowTitle();
                    accion(d);
                });
            });
        output::ConectarAEAT(entrega, estado, opciones);
        return v;
    }
    int filas() { return contar(entorno.datos.apl(), "ModelosPresentados", "1 = 1", {}); }
    QString respuestaTxt() const { return shell::DirectorioTemporal() + "Respuesta.txt"; }

    // Members are built in this order and destroyed in reverse: the script before the installer
    // that refers to it, and the authority before the servers that take it.
    HogarTemporal hogar;
    DialogosGuion guion;
    InstalarDialogos instalado{guion};
    EscritorioGuion escritorio;
    EntornoMnt entorno;
    db::Recordset rc;
    AutoridadPrueba ca;
    ServidorPostPrueba validacion{ca};
    ServidorPostPrueba sede{ca, true};
    ClaveP claveCliente;
    CertP certCliente;
    net::OpcionesRed opciones;
    output::EstadoImprimir estado;
    output::EntregaAEAT entrega;
    QString fichero;
};

TEST_F(PresentacionPrueba, ABankEntryIsPresentedWithTheCertificateAndItsAnswerStored) {
    guion.esperarMensaje("Se ha de informar el valor del NCR.");
    guion.esperarEntrada("contraseña", QString("mala"));
    guion.esperarEntrada("no es correcta", QString("secreto"));
    guion.esperarMensaje("Justificante: 3030000012345");
    const Visto v = entregar([](PresentacionDir& d) {
        if (const QString destino = qEnvironmentVariable("TESMIRA_CAPTURAS"); !destino.isEmpty())
            d.grab().save(destino + "/presentacion_dir.png");
        // Every control the user sees lies inside the window.
        for (QWidget* w : d.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            // geometry() is relative to the parent, so only direct children can be compared with
            // the dialog's own rectangle.
            if (w->isVisible()) {
                EXPECT_TRUE(d.rect().contains(w->geometry())) << w->metaObject()->className();
            }
        }
        EXPECT_EQ(d.focusWidget(), d.Cmp(5));
        d.Presentar();  // the NRC is still blank: the dialog stays
        EXPECT_TRUE(d.isVisible());
        // The blanks around the NRC are cut: the body checked below carries ES0012345678.
        d.ponerTexto(5, "  ES0012345678  ");
        d.CmOp[1]->click();
    });
    EXPECT_EQ(v.titulo, "Presentacion Directa");
    // 123450 cents are shown as 1234,5: decimal comma, no closing zero.
    EXPECT_EQ(v.campos, QStringList({"2024", "303", "1T", "1234,5", "Ingreso en cuenta"}));
    EXPECT_TRUE(v.nrcVisible);
    EXPECT_TRUE(estado.TagPresentacionDirecta.isEmpty());

    // The validation got the file as presented, without CR LF and with N for Ñ.
    const auto pv = validacion.peticiones();
    ASSERT_EQ(pv.size(), 1u);
    // Form encoding: < and > become %3C and %3E and the blank becomes +. The two lines of the file
    // are joined, giving ESPANAmunoz.
    EXPECT_EQ(pv[0].cuerpo, "MOD=303&EJF=2024&FIC=%3CT30301000%3E+ESPANAmunoz&IDI=ES");
    const auto ps = sede.peticiones();
    ASSERT_EQ(ps.size(), 1u);
    EXPECT_EQ(ps[0].linea, "POST /wlpl/PFTW-PICW/PresBasicaDos HTTP/1.1");
    EXPECT_TRUE(ps[0].cabeceras.toLower().contains("content-type: application/json"));
    EXPECT_EQ(ps[0].clienteCn, kPresentador);
    EXPECT_EQ(ps[0].cuerpo, "{\"MODELO\":\"303\",\"EJERCICIO\":\"2024\",\"PERIODO\":\"1T\",\"NRC\":\"ES0012345678\","
                            "\"IDI\":\"ES\",\"F01\":\"<T30301000> ESPANAmunoz\",\"FIR\":\"FirmaBasica\","
                            "\"FIRNIF\":\"12345678Z\",\"FIRNOMBRE\":\"GARCIA LOPEZ ANA\"}");
    EXPECT_FALSE(ps[0].cuerpo.contains("secreto"));
    ASSERT_EQ(filas(), 1);
    EXPECT_EQ(leer(entorno.datos.apl(), "ModelosPresentados", "Respuesta", "Codigo = ? AND Modelo = ? AND Tipo = ?",
                   {"A01", "303", "1T"})
                  .toString(),
              QString::fromLatin1(kRespuesta));
    // No message, prompt or file holds the password.
    for (const DialogoMostrado& d : guion.mostrados()) EXPECT_FALSE(d.texto.contains("secreto"));
}

TEST_F(PresentacionPrueba, ARefundAsksNoNrcAndSendsItEmpty) {
    entrega.TipoDeclaracion = "D";
    entrega.ImporteDeclaracion = Moneda::desdeCentimos(-5000);
    guion.esperarEntrada("contraseña", QString("secreto"));
    guion.esperarMensaje("Justificante:");
    const Visto v = entregar([](PresentacionDir& d) { d.CmOp[1]->click(); });
    EXPECT_EQ(v.campos.value(4), "Devolución");
    EXPECT_EQ(v.campos.value(3), "-50");
    EXPECT_FALSE(v.nrcVisible);
    ASSERT_EQ(sede.peticiones().size(), 1u);
    EXPECT_TRUE(sede.peticiones()[0].cuerpo.contains(",\"NRC\":\"\","));
    EXPECT_EQ(filas(), 1);
}

TEST_F(PresentacionPrueba, CancellingOrGivingUpThePasswordSendsNothing) {
    // CmOp[0] cancels and CmOp[1] presents. No message or prompt is scripted for cancelling.
    entregar([](PresentacionDir& d) { d.CmOp[0]->click(); });
    EXPECT_TRUE(sede.peticiones().empty());

    estado.TagPresentacionDirecta = "1";
    guion.esperarEntrada("contraseña", std::nullopt);
    guion.esperarMensaje("no se ha presentado");
    entregar([](PresentacionDir& d) {
        d.ponerTexto(5, "NRC");
        d.CmOp[1]->click();
    });
    EXPECT_TRUE(sede.peticiones().empty());
    EXPECT_EQ(filas(), 0);
    // With the mark gone, the next hand-over takes the model's road again.
    output::ConectarAEAT(entrega, estado, opciones);
    // The count covers the whole test, so neither direct attempt opened an address; this one comes
    // from the third hand-over.
    ASSERT_EQ(escritorio.abiertos.size(), 1);
    EXPECT_TRUE(escritorio.abiertos[0].toString().endsWith("/wlpl/BUGC-JDIT/VentanaCensalIva?forigen=pre303"));
}

TEST_F(PresentacionPrueba, AWriterThatGaveNoResultLetterIsNotPresented) {
    // A blank letter stops the hand-over before the validation service is called, so no dialog is
    // armed.
    entrega.TipoDeclaracion = " ";
    guion.esperarMensaje("no indica el resultado de la declaración");
    entregar(nullptr);
    EXPECT_TRUE(validacion.peticiones().empty());
    EXPECT_TRUE(sede.peticiones().empty());
    EXPECT_TRUE(estado.TagPresentacionDirecta.isEmpty());
}

TEST_F(PresentacionPrueba, AFailedValidationPresentsNothing) {
    // Status 200 is not enough: a page instead of a PDF counts as a failed validation and is
    // opened as Errores.htm. The 503 below, with no body, ends in the message instead.
    validacion.responder(200, "<html>Errores</html>");
    entregar(nullptr);
    ASSERT_EQ(escritorio.abiertos.size(), 1);
    EXPECT_TRUE(escritorio.abiertos[0].toLocalFile().endsWith("/Errores.htm"));

    estado.TagPresentacionDirecta = "1";
    validacion.responder(503, "");
    guion.esperarMensaje("Error de validación en la Presentación Directa.");
    entregar(nullptr);
    EXPECT_TRUE(sede.peticiones().empty());
    EXPECT_EQ(filas(), 0);
}

TEST_F(PresentacionPrueba, AStaleAnswerIsDeletedSoAFailingServiceStoresNothing) {
    ASSERT_TRUE(escribirFichero(respuestaTxt(), "Justificante=VIEJO\r\n"));
    struct Caso {
        const char* que;
        int estado;
        QByteArray cuerpo;
    };
    // The first body is well formed and is refused by its status alone; the other two come with
    // status 200 and are refused by their content. The stale file exists only for the first turn.
    const Caso casos[] = {
        {"HTTP error", 500, "Fecha=1\r\nJustificante=NO"},
        {"refused answer", 200, "<html>Certificado no admitido</html>"},
        {"truncated JSON", 200, "{\"Justificante\":\"30"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.que);
        estado.TagPresentacionDirecta = "1";
        sede.responder(c.estado, c.cuerpo);
        guion.esperarEntrada("contraseña", QString("secreto"));
        guion.esperarMensaje("no se ha presentado");
        entregar([](PresentacionDir& d) {
            d.ponerTexto(5, "NRC");
            d.CmOp[1]->click();
        });
        EXPECT_FALSE(QFile::exists(respuestaTxt()));
        QFile errores(respuestaTxt() + ".Errores.Txt");
        ASSERT_TRUE(errores.open(QIODevice::ReadOnly));
        // A refused answer is kept byte for byte under this second name, and not as Respuesta.txt.
        EXPECT_EQ(errores.readAll(), c.cuerpo);
    }
    EXPECT_EQ(filas(), 0);
}

// Answers every request with a reply cut short: its length says more than comes.
class ServidorCortado {
public:
    // The thread starts last, once the context, the socket and the port are set; that also makes
    // host() valid as soon as the object is built.
    ServidorCortado(const AutoridadPrueba& ca, QByteArray parte) : parte_(std::move(parte)) {
        ctx_ = contextoServidor(ca);
        escucha_ = escucharEnLocal(puerto_);
        hilo_ = std::thread([this] {
            while (!parar_) {
                const int fd = aceptarEn(escucha_, 100);
                if (fd < 0) continue;
                SSL* ssl = SSL_new(ctx_);
                SSL_set_fd(ssl, fd);
                if (SSL_accept(ssl) > 0) {
                    // The request may come in several reads. Its body is one JSON object, so the
                    // first closing brace is taken as its end; a brace inside a value would bring
                    // the reply early.
                    QByteArray leido;
                    char b[4096];
                    int n = 0;
                    while (!leido.contains("}") && (n = SSL_read(ssl, b, sizeof b)) > 0) leido.append(b, n);
                    if (leido.contains("}")) {
                        // The header promises 500 bytes and `parte_` brings fewer, 33 in the test
                        // below; the connection then closes. A part of 500 bytes or more would no
                        // longer be a cut reply.
                        const QByteArray r = "HTTP/1.1 200 OK\r\nContent-Length: 500\r\n\r\n" + parte_;
                        SSL_write(ssl, r.constData(), int(r.size()));
                    }
                }
                // SSL_set_fd leaves the descriptor to the caller, so freeing the session does not
                // close it.
                SSL_free(ssl);
                ::close(fd);
            }
        });
    }
    ~ServidorCortado() {
        // The thread must be joined before the socket and the context go, since it uses both until
        // its loop ends.
        parar_ = true;
        hilo_.join();
        ::close(escucha_);
        SSL_CTX_free(ctx_);
    }
    QString host() const { return QStringLiteral("127.0.0.1:%1").arg(puerto_); }

private:
    QByteArray parte_;
    SSL_CTX* ctx_ = nullptr;
    int escucha_ = -1;
    int puerto_ = 0;
    std::atomic<bool> parar_{false};
    std::thread hilo_;
};

TEST_F(PresentacionPrueba, ATruncatedAnswerIsKeptRawAndNothingIsStored) {
    ServidorCortado cortado(ca, "Fecha=27-12-2024\r\nJustificante=30");
    shell::GrabarIni(shell::FicheroIni, "General", shell::ini::kHostSedeElectronica, cortado.host());
    guion.esperarEntrada("contraseña", QString("secreto"));
    guion.esperarMensaje("no se ha presentado");
    entregar([](PresentacionDir& d) {
        d.ponerTexto(5, "NRC");
        d.CmOp[1]->click();
    });
    EXPECT_EQ(filas(), 0);
    EXPECT_FALSE(QFile::exists(respuestaTxt()));
    QFile errores(respuestaTxt() + ".Errores.Txt");
    ASSERT_TRUE(errores.open(QIODevice::ReadOnly));
    EXPECT_EQ(errores.readAll(), "Fecha=27-12-2024\r\nJustificante=30");
}

TEST_F(PresentacionPrueba, AServiceThatNeverAnswersEndsWithTheMessageAndNothingFiled) {
    int puerto = 0;
    // The socket listens but no one accepts: the connection can be made, and the TLS handshake
    // never gets a reply. The limits are cut to two seconds to keep the wait short.
    const int mudo = escucharEnLocal(puerto);
    ASSERT_GE(mudo, 0);
    shell::GrabarIni(shell::FicheroIni, "General", shell::ini::kHostSedeElectronica, QString("127.0.0.1:%1").arg(puerto));
    opciones.segundos = 2;
    opciones.segundosConexion = 2;
    guion.esperarMensaje("conectado a Internet");
    entregar([](PresentacionDir& d) {
        d.ponerTexto(5, "NRC");
        d.CmOp[1]->click();
    });
    ::close(mudo);
    EXPECT_EQ(filas(), 0);
    EXPECT_FALSE(QFile::exists(respuestaTxt()));
}

TEST_F(PresentacionPrueba, InTestsThePresentationGoesToTheTestHost) {
    ServidorPostPrueba pruebas{ca, true};
    pruebas.responder(200, kRespuesta);
    shell::GrabarIni(shell::FicheroIni, "General", shell::ini::kPresentacionEnPruebas, "1");
    shell::GrabarIni(shell::FicheroIni, "General", shell::ini::kHostPruebasPresentacion, pruebas.host());
    // The notice of test mode comes before the password. The normal host is still in the ini, and
    // its server must get nothing.
    guion.esperarMensaje("Pruebas");
    guion.esperarEntrada("contraseña", QString("secreto"));
    guion.esperarMensaje("Justificante: 3030000012345");
    entregar([](PresentacionDir& d) {
        d.ponerTexto(5, "NRC");
        d.CmOp[1]->click();
    });
    EXPECT_TRUE(sede.peticiones().empty());
    ASSERT_EQ(pruebas.peticiones().size(), 1u);
    EXPECT_EQ(pruebas.peticiones()[0].clienteCn, kPresentador);
    EXPECT_EQ(filas(), 1);
}

}  // namespace
}  // namespace tesmira::pruebas
