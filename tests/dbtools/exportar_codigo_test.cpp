// The support export of a taxpayer against local servers: a recording FTPS
// server for the upload and its size, an HTTPS server for the connection check
// and the form way. libcurl, TLS and the FTP command sequence are real.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QTimer>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

#include "dbtools/envio_soporte.h"
#include "dbtools/exportar_codigo.h"
#include "dbtools/fichero_traspaso.h"
#include "fixtures/services/servidores_prueba.h"
#include "maintenance/entrada_datos.h"
#include "maintenance/mnt_prueba.h"
#include "maintenance/notas.h"
#include "platform/certs/pkcs12.h"
#include "platform/text/codec.h"
#include "platform/ui/twips.h"
#include "shell/ajustes.h"
#include "shell/bases_datos.h"
#include "shell/certificados.h"
#include "shell/hogar_temporal.h"
#include "shell/internet.h"
#include "support/al_aparecer.h"
#include "support/dialogos_guion.h"

namespace tesmira::pruebas {
namespace {

using dbtools::DatosEnvioSoporte;
using mnt::Notas;
using mnt::ventanas::EntradaDatos;

const QString kCodigo = "00042";
// Follows from the company name set in SetUp and the code: capitals, and the comma turned into a
// space, hence the two spaces.
const QString kNombre = "ASESORÍA PÉREZ  S.L._00042.QOR";
const QString kRemota = "/docroot/exportar/" + kNombre;
const QString kCorrecto = "La exportación del código a finalizado correctamente.";
const QString kSinConexion = "Para realizar la exportación del código se necesita tener conexión a Internet.";
const QString kIncidencia = "Hay una incidencia al exportar el código.";
// Distinctive values, so that finding one in the upload, in a command or in a message can only
// mean that it leaked there.
const QString kClaveFtp = "clave-ftp-secreta";
const QString kClaveBd = "clave-bd-secreta";
const QByteArray kClaveP12 = "clave-del-certificado";

// Opens a listening socket to obtain a free port and closes it again, so a connection to that port
// is refused at once.
int puertoCerrado() {
    int puerto = 0;
    const int s = escucharEnLocal(puerto);
    ::close(s);
    return puerto;
}

// A file that cannot be opened gives the same empty result as an empty one.
QByteArray leer(const QString& ruta) {
    QFile f(ruta);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Types the text key by key; letters outside ASCII come as their text, as a
// keyboard layout gives them, and a line break as Return.
void teclear(QWidget* w, const QString& texto) {
    // Goes by whole code points, not UTF-16 units, so an emoji is sent as one key press and not as
    // two halves.
    for (char32_t c : texto.toUcs4()) {
        if (c == U'\n') {
            QTest::keyClick(w, Qt::Key_Return);
        } else if (c < 128) {
            QTest::keyClick(w, char(c));
        } else {
            const QString t = QString::fromUcs4(&c, 1);
            QKeyEvent pulsada(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, t);
            QKeyEvent soltada(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, t);
            QApplication::sendEvent(w, &pulsada);
            QApplication::sendEvent(w, &soltada);
        }
    }
}

// What the user answers in the notes window and sees in the review window.
struct Usuario {
    // The default user describes a problem in two lines and sends it; a test changes the flags to
    // leave earlier.
    QString texto = "No cuadra el IVA\nsegunda línea";
    bool salirDeNotas = false;
    bool cancelarRevision = false;
    // Seen in the review window.
    QByteArray bytesMostrados;
    QString contenidoMostrado, servidorMostrado, ficheroMostrado;
    std::vector<dbtools::ResumenEnvio::Tabla> tablas;
    bool revisionVista = false;
    QString tituloNotas, tagNotas;
    // "PcExportar" while the upload is confirmed: its text and place.
    bool mirarPanel = false;
    struct Panel {
        QString texto;
        QRect geometria;
    };
    // Shared, because the polling timer may still fire after this object is gone; the timer's
    // function holds its own reference.
    std::shared_ptr<Panel> panel = std::make_shared<Panel>();
};

// Prepares the answers and returns at once; the handlers run later, when the windows open during
// the export. They hold a reference to u, which must therefore outlive the export.
void responder(Usuario& u) {
    alAparecer<Notas>([&u](Notas& n) {
        // Leaving here registers nothing for the review window, since the export has to end before
        // it.
        if (u.salirDeNotas) {
            QTest::mouseClick(n.CmOp[0], Qt::LeftButton);
            return;
        }
        u.tituloNotas = n.windowTitle();
        u.tagNotas = n.Tag();
        teclear(n.Cmp0, u.texto);
        teclear(n.Cmp3, "Ana");
        teclear(n.Cmp2, "a@b.es");
        // Registered before the accepting click at the end, because that click is what leads to
        // the review window.
        alAparecer<DatosEnvioSoporte>([&u](DatosEnvioSoporte& r) {
            u.revisionVista = true;
            u.bytesMostrados = r.bytes();
            u.contenidoMostrado = r.TxContenido->toPlainText();
            u.servidorMostrado = r.LbServidor->text();
            u.ficheroMostrado = r.LbFichero->text();
            u.tablas = r.resumen().tablas;
            // The panel shows during the wait before the size is asked.
            QPointer<QWidget> ventana = r.parentWidget();
            // The function holds only a weak reference to itself, since a strong one would form a
            // cycle and never be freed. Each pending timer carries a strong one, so the function
            // lives exactly as long as there is another try. At most 200 tries of 20 ms follow the
            // first, about four seconds.
            auto mirar = std::make_shared<std::function<void(int)>>();
            *mirar = [panel = u.panel, ventana, yo = std::weak_ptr(mirar)](int veces) {
                if (!ventana) return;
                // isVisibleTo counts the label as shown even when the main window itself is not on
                // screen, as in this fixture.
                if (auto* p = ventana->findChild<QLabel*>("PcExportar"); p && p->isVisibleTo(ventana)) {
                    panel->texto = p->text();
                    panel->geometria = p->geometry();
                } else if (auto m = yo.lock(); m && veces > 0) {
                    QTimer::singleShot(20, [m, veces] { (*m)(veces - 1); });
                }
            };
            if (u.mirarPanel) QTimer::singleShot(0, [mirar] { (*mirar)(200); });
            // The click comes last, because it closes the window whose fields were read above.
            QTest::mouseClick(u.cancelarRevision ? r.CmCancelar : r.CmEnviar, Qt::LeftButton);
        });
        QTest::mouseClick(n.CmOp[1], Qt::LeftButton);
    });
}

// Puts the data entry window on a temporary database and points the support settings to local
// servers. SetUp writes the settings and the taxpayer first, because the window reads them while
// loading. A test registers its Usuario with responder, announces the expected message and starts
// the export, which blocks until those handlers have closed each window.
class ExportarCodigoTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_GT(web.puerto(), 0) << "openssl s_server did not start";
        ftp.carpeta("/docroot/exportar");
        // The client has to accept certificates of the test authority; the 20 seconds bound the
        // waiting when a server does not answer.
        dbtools::opcionesRedSoporte().ficheroCa = ca.ficheroCa();
        dbtools::opcionesRedSoporte().segundos = 20;
        carpeta = hogar.raiz() + "QOR/";
        ini("General", "PathTraspasos", carpeta);
        ini("General", "NombreEmpresa", "Asesoría Pérez, S.L.");
        ini("General", "EmailSoporte", "ayuda@soporte.example");
        ini("General", "PasswordBD", kClaveBd);
        ini("Soporte", "ServidorWeb", web.url(QString()));
        servidorFtp(ftp);
        insertar(entorno.datos.gen(), "Contribuyentes",
                 {{"Codigo", kCodigo}, {"Apellido1", "GARCÍA"}, {"Nombre", "LUIS"}, {"Nif", "12345678Z"},
                  {"SociedadCivil", "No"}, {"Apl1", 1}, {"Apl2", 0}, {"Apl3", 0}, {"Apl4", 0}, {"Apl5", 0}});
        insertar(entorno.datos.apl(), "Movimientos", {{"Codigo", kCodigo}, {"TipoActividad", "D"}, {"NumeroActividad", 1}});
        insertar(entorno.datos.apl(), "Movimientos", {{"Codigo", kCodigo}, {"TipoActividad", "D"}, {"NumeroActividad", 1}});
        // Makes Cargar open this taxpayer, which the assertion on the first field confirms. It has
        // to be written before the window loads.
        ini("General", "UltimoCodigoQOR", kCodigo);
        // Borrowed pointers: entorno owns the databases, so TearDown only sets them to null.
        shell::DbGen = &entorno.datos.gen();
        shell::DbApl = &entorno.datos.apl();
        ventana = std::make_unique<EntradaDatos>();
        ventana->Cargar();
        ventana->Form_Activate();
        ASSERT_EQ(ventana->texto(0), kCodigo);
        dbtools::ConectarExportarCodigoSoporte();
    }
    void TearDown() override {
        mnt::ConectarExportarCodigo({});
        shell::DbGen = nullptr;
        shell::DbApl = nullptr;
        // These settings and the replaceable writer are global, so they are put back to their
        // defaults and do not carry over into the next test.
        dbtools::opcionesRedSoporte() = {};
        dbtools::escritorTraspasoSoporte() = {};
    }

    void ini(const QString& seccion, const QString& clave, const QString& valor) {
        ASSERT_TRUE(shell::GrabarIni(shell::FicheroIni, seccion, clave, valor));
    }
    // Can be called again within a test to send the next export to another server; the user and
    // the password stay the same.
    void servidorFtp(const ServidorFtpsPrueba& s) {
        ini("Soporte", "ServidorFtp", s.host());
        ini("Soporte", "UsuarioFtp", "soporte");
        ini("Soporte", "ClaveFtp", kClaveFtp);
    }
    QString local() const { return carpeta + kCodigo + ".QOR"; }
    // Nothing of a support export is left in the private temporary folder.
    static bool sinCarpetasDeEnvio() {
        return QDir(shell::DirectorioTemporal()).entryList({"soporte-*"}, QDir::AllEntries | QDir::Hidden).isEmpty();
    }

    // The order of the members counts. The servers are built with ca, instalado works with guion,
    // and the window comes last so that it is destroyed before the databases it uses.
    HogarTemporal hogar;
    DialogosGuion guion;
    InstalarDialogos instalado{guion};
    EntornoMnt entorno;
    AutoridadPrueba ca, otra;
    ServidorHttpsPrueba web{ca};
    ServidorFtpsPrueba ftp{ca, "soporte", kClaveFtp};
    QString carpeta;
    std::unique_ptr<EntradaDatos> ventana;
};

TEST_F(ExportarCodigoTest, SeEnviaLoQueSeMuestraYNadaMas) {
    // A certificate opened earlier with its password: neither may travel.
    ClaveP clave = nuevaClave();
    DatosCertificadoPrueba d;
    d.cn = "ASESOR";
    CertP cert = nuevoCertificado(d, clave.get());
    const QByteArray p12 = pkcs12De(cert.get(), clave.get(), kClaveP12);
    ASSERT_TRUE(QDir().mkpath(shell::CarpetaCertificados()));
    ASSERT_TRUE(escribirFichero(shell::CarpetaCertificados() + "/asesor.p12", p12));
    // Opening it makes the program handle the certificate and its password before the export, so
    // the later search for both in the upload means something.
    ASSERT_EQ(certs::abrirPkcs12(p12, kClaveP12).estado, certs::EstadoApertura::Abierto);

    // A file the user exported earlier to the transfer folder.
    ASSERT_TRUE(QDir().mkpath(carpeta));
    // It has the very name an ordinary export of this code would use, so sending, overwriting or
    // deleting it by mistake would show.
    ASSERT_TRUE(escribirFichero(local(), "fichero del usuario"));

    Usuario u;
    u.mirarPanel = true;
    responder(u);
    guion.esperarMensaje(kCorrecto);
    // Blocks until the export has ended, so the answers and the expected message had to be set up
    // before this.
    ventana->LbOp_Click(8);  // "Exportar" saves the taxpayer and exports it
    ASSERT_TRUE(u.revisionVista);
    EXPECT_EQ(u.tituloNotas, "Exportar los datos del Contribuyente - 00042");
    EXPECT_EQ(u.tagNotas, "EXPO");
    EXPECT_EQ(u.panel->texto, "Exportando ...");
    EXPECT_EQ(u.panel->geometria.top(), ui::aPixeles(4000));
    // The label must be gone afterwards, not merely hidden, because findChild also finds hidden
    // children.
    EXPECT_EQ(ventana->findChild<QLabel*>("PcExportar"), nullptr);

    const QByteArray subido = ftp.recibido(kRemota);
    ASSERT_FALSE(subido.isEmpty()) << ftp.ordenes().join(u',').toStdString();
    EXPECT_EQ(subido, u.bytesMostrados);
    const QStringList lineas = texto::dividirLineas(texto::desdeWindows1252(subido));
    ASSERT_GT(lineas.size(), 5);
    EXPECT_EQ(lineas[0], "[Control]");
    // The lines come from the typed fields: the person from Cmp3, the address from Cmp2, then the
    // text. The Return typed in the text became "¬".
    EXPECT_EQ(lineas[3], "Incidencia=Versión 1.02¬¬PERSONA:  Ana¬EMAIL:    a@b.es¬¬No cuadra el IVA¬segunda línea");
    EXPECT_TRUE(subido.endsWith("\r\n"));
    // The window showed every line of it, decoded.
    const QStringList mostradas = u.contenidoMostrado.split(u'\n');
    ASSERT_EQ(mostradas.size(), lineas.size());
    // The first five lines travel as plain text, so they must match as they are. From index 5 on
    // the window shows the decoded form, and the comparison decodes each sent line in the same
    // way.
    for (int i = 0; i < lineas.size(); ++i)
        EXPECT_EQ(mostradas[i], i < 5 ? lineas[i] : dbtools::DesencriptarASC(lineas[i])) << i;
    EXPECT_EQ(u.servidorMostrado, ftp.host());
    EXPECT_EQ(u.ficheroMostrado, kRemota);
    ASSERT_EQ(u.tablas.size(), 15u);
    EXPECT_EQ(u.tablas[0].nombre, "Contribuyentes");
    EXPECT_EQ(u.tablas[0].filas, 1);
    EXPECT_EQ(u.tablas[8].nombre, "Movimientos");
    EXPECT_EQ(u.tablas[8].filas, 2);

    // No secret in what went.
    for (const QByteArray& secreto : {kClaveFtp.toUtf8(), kClaveBd.toUtf8(), kClaveP12, p12.mid(p12.size() / 2, 24),
                                      pemClave(clave.get()).mid(40, 24)})
        EXPECT_FALSE(subido.contains(secreto)) << secreto.toStdString();
    const auto claves = ftp.clavesRecibidas();
    // Without this check an empty list would let the following loop pass without having looked at
    // any login.
    ASSERT_FALSE(claves.empty());
    for (const auto& c : claves) EXPECT_TRUE(c.conTls);
    EXPECT_FALSE(ftp.ordenes().join(u' ').contains(kClaveFtp));
    for (const auto& m : guion.mostrados()) EXPECT_FALSE(m.texto.contains(kClaveFtp));
    EXPECT_EQ(ftp.almacenados(), QStringList{kRemota});

    // The file sent was the program's own, in the private temporary folder,
    // and went with the upload; the user's file is as it was.
    EXPECT_EQ(leer(local()), "fichero del usuario");
    EXPECT_EQ(QDir(carpeta).entryList(QDir::Files), QStringList{kCodigo + ".QOR"});
    EXPECT_TRUE(sinCarpetasDeEnvio());
}

TEST_F(ExportarCodigoTest, ResultadoEsElTamanoGuardado) {
    Usuario u;
    responder(u);
    guion.esperarMensaje(kCorrecto);
    const int r = dbtools::ExportarCodigo(*ventana);
    // The return value is the size the server reports for the stored file, so it equals the number
    // of bytes received.
    EXPECT_EQ(r, ftp.recibido(kRemota).size());
    EXPECT_GT(r, 0);
    EXPECT_EQ(guion.mostrados().back().titulo, "Información");
}

// A new server is set up for each case, and the user always confirms. Whatever goes wrong, the
// message is the same and only the number in its title tells the failures apart.
TEST_F(ExportarCodigoTest, FallosDelEnvio) {
    struct Caso {
        const char* nombre;
        QByteArray orden, respuesta;  // scripted on the support server
        int resultado;
        bool sinTls = false, otraAutoridad = false;
        int segundos = 20;
    };
    // A refused STOR gives 0. When the file was stored but SIZE is refused, the size is unknown
    // and the result is -9999. A reported size of 0 counts as a failure too. The empty answer in
    // the last case keeps the server silent, with a limit of 2 seconds so the test does not take
    // 20.
    const Caso casos[] = {
        {"STOR rechazado", "STOR", "553 No permitido", 0},
        {"guardado pero SIZE rechazado", "SIZE", "550 No existe", -9999},
        {"guardado vacío", "SIZE", "213 0", 0},
        {"servidor sin TLS", {}, {}, 0, true},
        {"certificado de otra autoridad", {}, {}, 0, false, true},
        {"servidor que se queda callado", "STOR", "", 0, false, false, 2},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        // With the other authority the server's certificate is valid in itself but not signed by
        // the one the client accepts.
        ServidorFtpsPrueba servidor(c.otraAutoridad ? otra : ca, "soporte", kClaveFtp, !c.sinTls);
        servidor.carpeta("/docroot/exportar");
        if (!c.orden.isEmpty()) servidor.responder(c.orden, c.respuesta);
        servidorFtp(servidor);
        dbtools::opcionesRedSoporte().segundos = c.segundos;
        Usuario u;
        responder(u);
        guion.esperarMensaje(kIncidencia);
        EXPECT_EQ(dbtools::ExportarCodigo(*ventana), c.resultado);
        const auto& m = guion.mostrados().back();
        // The result goes into the title in brackets, for example "Información (-9999)"; a success
        // has the plain title.
        EXPECT_EQ(m.titulo, QStringLiteral("Información (%1)").arg(c.resultado));
        EXPECT_EQ(m.texto, "Hay una incidencia al exportar el código.\r\n\r\nCon la opción de 'Gestión de "
                           "códigos-Exportar'\r\npuede generar el fichero y enviarlo por correo a \r\n"
                           "ayuda@soporte.example");
        EXPECT_FALSE(QFile::exists(local()));  // the upload ran: its local file is gone
        if (c.sinTls || c.otraAutoridad) {
            // The connection has to be given up before the login, so neither the user name nor the
            // password reaches a server that was not verified.
            for (const QString& o : servidor.ordenes()) EXPECT_FALSE(o.startsWith("USER")) << o.toStdString();
            EXPECT_TRUE(servidor.almacenados().isEmpty());
        }
    }
}

// Four stops on the way to the upload, in the order in which the export meets them. No user is
// registered with responder, because each one ends before the notes window opens.
TEST_F(ExportarCodigoTest, SinConexionCarpetaYFicheroVacio) {
    ini("Soporte", "ServidorWeb", QStringLiteral("https://127.0.0.1:%1").arg(puertoCerrado()));
    guion.esperarMensaje(kSinConexion);
    EXPECT_EQ(dbtools::ExportarCodigo(*ventana), 0);
    EXPECT_EQ(guion.mostrados().back().titulo, "Información");
    // A plain http address is never used.
    ini("Soporte", "ServidorWeb", QStringLiteral("http://127.0.0.1:%1").arg(web.puerto()));
    guion.esperarMensaje(kSinConexion);
    EXPECT_EQ(dbtools::ExportarCodigo(*ventana), 0);
    EXPECT_TRUE(ftp.ordenes().isEmpty());

    ini("Soporte", "ServidorWeb", web.url(QString()));
    // The private temporary folder is no longer private: no file to send is made.
    const QString temporal = shell::DirectorioTemporal();
    // Group read and execute are enough for the export to refuse the folder, with -7777.
    ASSERT_TRUE(QFile::setPermissions(temporal, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                                    QFile::ReadGroup | QFile::ExeGroup));
    guion.esperarMensaje(kIncidencia);
    EXPECT_EQ(dbtools::ExportarCodigo(*ventana), -7777);
    // Restored before the next step, which would otherwise stop at the same point and never reach
    // -8888.
    ASSERT_TRUE(QFile::setPermissions(temporal, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    EXPECT_EQ(guion.mostrados().back().titulo, "Información (-7777)");

    // A transfer file written empty.
    dbtools::escritorTraspasoSoporte() = [](const QString& codigo, const QString& destino) {
        // Reports success although the file has no bytes, so the failure can only be noticed from
        // its size.
        return escribirFichero(destino + codigo + ".QOR", QByteArray());
    };
    guion.esperarMensaje(kIncidencia);
    EXPECT_EQ(dbtools::ExportarCodigo(*ventana), -8888);
    EXPECT_EQ(guion.mostrados().back().titulo, "Información (-8888)");
    EXPECT_TRUE(ftp.ordenes().isEmpty());
}

TEST_F(ExportarCodigoTest, FinalesSilenciosos) {
    // Exactly one way of leaving is active in each round: first from the notes, then from the
    // review.
    for (bool enNotas : {true, false}) {
        SCOPED_TRACE(enNotas ? "sale de las notas" : "cancela la revisión");
        Usuario u;
        u.salirDeNotas = enNotas;
        u.cancelarRevision = !enNotas;
        responder(u);
        // guion keeps the messages of the whole test, so the count is compared before and after
        // each round.
        const size_t antes = guion.mostrados().size();
        EXPECT_EQ(dbtools::ExportarCodigo(*ventana), 0);
        EXPECT_EQ(guion.mostrados().size(), antes);  // no message
        EXPECT_EQ(u.revisionVista, !enNotas);
        EXPECT_TRUE(ftp.ordenes().isEmpty());  // nothing sent, not even a login
        EXPECT_FALSE(QFile::exists(local()));  // the transfer folder is left alone
        EXPECT_TRUE(sinCarpetasDeEnvio());
    }
}

TEST_F(ExportarCodigoTest, IncidenciaFueraDeWindows1252NoSeEnvia) {
    Usuario u;
    u.texto = "Error en Łódź 😀";
    responder(u);
    // The message names just the characters that do not fit. In "Łódź" these are "Ł" and "ź",
    // since "ó" exists in Windows-1252, and the emoji follows.
    guion.esperarMensaje("Łź😀");
    EXPECT_EQ(dbtools::ExportarCodigo(*ventana), 0);
    EXPECT_FALSE(u.revisionVista);
    EXPECT_TRUE(ftp.ordenes().isEmpty());
}

// Calls the upload directly, without windows, once for each way: "GET" sends a web form, "FTP" and
// "NET" store the file on the FTP server.
TEST_F(ExportarCodigoTest, Vias) {
    ServidorPostPrueba post(ca);
    ini("Soporte", "ServidorWeb", "https://" + post.host());
    const QByteArray contenido = "[Control]\r\nIncidencia=a b&c\r\n";
    // The blanks and the line break around OK must not matter. The "ERROR" answer further on also
    // comes with status 200, so the body decides and not the status.
    post.responder(200, "  OK\r\n");
    EXPECT_TRUE(dbtools::ExportarCodigoUpLoad(kNombre, contenido, "GET", local()));
    ASSERT_EQ(post.peticiones().size(), 1u);
    const auto p = post.peticiones()[0];
    EXPECT_EQ(p.linea, "POST /exportar/exportar.php HTTP/1.1");
    // The name is percent-encoded from its Windows-1252 bytes: "Í" gives %CD and "É" gives %C9,
    // one byte each, where UTF-8 would give two.
    EXPECT_EQ(p.cuerpo, "codigocli=ASESOR%CDA%20P%C9REZ%20%20S.L._00042.QOR&contenido=" + contenido.toPercentEncoding());
    post.responder(200, "ERROR");
    EXPECT_FALSE(dbtools::ExportarCodigoUpLoad(kNombre, contenido, "GET", local()));
    EXPECT_FALSE(dbtools::ExportarCodigoUpLoad(kNombre, contenido, "OTRA", local()));
    // The two requests are the OK and the ERROR one; an unknown way returns false without
    // contacting the server.
    EXPECT_EQ(post.peticiones().size(), 2u);
    // No server to answer.
    ini("Soporte", "ServidorWeb", QStringLiteral("https://127.0.0.1:%1").arg(puertoCerrado()));
    guion.esperarMensaje("No se puede acceder a la conexión de Internet.");
    EXPECT_FALSE(dbtools::ExportarCodigoUpLoad(kNombre, contenido, "GET", local()));
    EXPECT_EQ(guion.mostrados().back().titulo, "Información (InternetOpenUrl)");

    // The FTP way keeps its copy under the upload name in the private temporary
    // folder, then deletes it; the transfer folder is not touched.
    ASSERT_TRUE(QDir().mkpath(carpeta));
    EXPECT_TRUE(dbtools::ExportarCodigoUpLoad(kNombre, contenido, "FTP", local()));
    EXPECT_EQ(ftp.recibido(kRemota), contenido);
    EXPECT_FALSE(QFile::exists(carpeta + kNombre));
    EXPECT_TRUE(sinCarpetasDeEnvio());
    // NET: the local file given.
    EXPECT_TRUE(dbtools::ExportarCodigoUpLoad("OTRO.QOR", contenido, "NET", local()));
    EXPECT_EQ(ftp.recibido("/docroot/exportar/OTRO.QOR"), contenido);
    EXPECT_FALSE(QFile::exists(local()));
}

}  // namespace
}  // namespace tesmira::pruebas
