/*
 * Exercises the program updater along two roads, a download over the network and an update file
 * picked by hand in a window, both of which need a good signature from the configured public key
 * before a program is started. The fixture makes a fresh key pair, writes its public half into a
 * temporary home and replaces connection, download, launch, web page and shut-down with lambdas
 * that record what was asked of them. A test fills an in-memory server or writes files, queues the
 * dialogs it expects, runs the updater and compares the recorded lists. One test puts the real
 * process runner back and waits for the restored program to leave its mark.
 */
#include "shell/actualizacion.h"

#include <unistd.h>

#include <atomic>
#include <memory>
#include <thread>

#include <openssl/evp.h>
#include <openssl/pem.h>

#include <QCryptographicHash>
#include <QDir>
#include <QLineEdit>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <gtest/gtest.h>

#include "shell/ajustes.h"
#include "shell/estado_dialogos.h"
#include "shell/hogar_temporal.h"
#include "support/dialogos_guion.h"

using namespace tesmira::shell;
using tesmira::pruebas::DialogosGuion;
using tesmira::pruebas::HogarTemporal;
using tesmira::pruebas::InstalarDialogos;
using tesmira::pruebas::Respuesta;

namespace {

// A key pair made for the test.
class ParDeClaves {
public:
    // "RSA" gives a 2048-bit key and other values give an EC key on P-256. The size is written as
    // size_t{2048} because EVP_PKEY_Q_keygen is variadic and reads a size_t there; a plain int
    // could have the wrong width.
    explicit ParDeClaves(const char* tipo = "EC") {
        clave_.reset(std::string(tipo) == "RSA" ? EVP_PKEY_Q_keygen(nullptr, nullptr, "RSA", size_t{2048})
                                                : EVP_PKEY_Q_keygen(nullptr, nullptr, "EC", "P-256"));
    }
    // A failed generation does not throw, it leaves the pointer null, so SetUp asserts this before
    // the key is used.
    bool valida() const { return clave_ != nullptr; }
    QByteArray publicaPem() const {
        std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new(BIO_s_mem()), &BIO_free);
        PEM_write_bio_PUBKEY(bio.get(), clave_.get());
        char* datos = nullptr;
        // The pointer returned here looks into the BIO's own buffer. The QByteArray built below
        // copies those bytes, which has to happen before bio is freed on return.
        const long n = BIO_get_mem_data(bio.get(), &datos);
        return QByteArray(datos, static_cast<int>(n));
    }
    // Signs with SHA-256 in two passes: the first call has no output buffer and only asks for the
    // largest possible size, the second writes the signature. A failure gives an empty array, so a
    // test that needs a real signature checks for that first.
    QByteArray firmar(const QByteArray& datos) const {
        std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
        size_t n = 0;
        const auto* d = reinterpret_cast<const unsigned char*>(datos.constData());
        if (EVP_DigestSignInit(ctx.get(), nullptr, EVP_sha256(), nullptr, clave_.get()) != 1 ||
            EVP_DigestSign(ctx.get(), nullptr, &n, d, datos.size()) != 1)
            return {};
        QByteArray firma(static_cast<int>(n), '\0');
        if (EVP_DigestSign(ctx.get(), reinterpret_cast<unsigned char*>(firma.data()), &n, d, datos.size()) != 1)
            return {};
        // The first pass gives an upper bound. ECDSA signatures vary in length, so a P-256 one may
        // fill 70 or 71 bytes of the 72 reserved, and without this cut the padding zeros would
        // count as part of the signature.
        firma.resize(static_cast<int>(n));
        return firma;
    }

private:
    // The deleter is a function pointer, so it has to be named here; a unique_ptr of this type has
    // no default constructor.
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> clave_{nullptr, &EVP_PKEY_free};
};

// Makes the parent folders as needed and replaces earlier content. A failed ASSERT here marks the
// test as failed but returns only from this helper, so the calling test runs on.
void escribir(const QString& ruta, const QByteArray& datos) {
    QDir().mkpath(QFileInfo(ruta).absolutePath());
    QFile f(ruta);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(datos);
}

// The marker for a file that cannot be opened keeps a missing file apart from an empty one in a
// failed comparison.
QByteArray leer(const QString& ruta) {
    QFile f(ruta);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<ausente>");
}

// Writes hecho.txt beside itself by way of $0, not in the working directory, so a test can tell
// both that it ran and from which folder.
const QByteArray kPrograma = "#!/bin/sh\necho actualizado > \"$(dirname \"$0\")/hecho.txt\"\n";

// Shared set-up for both roads. The order of the members matters: guion has to be built before
// instalado, which takes it in its initializer.
class ActualizacionTest : public ::testing::Test {
protected:
    // Starts from the default environment, then stores the key path and the server name in the
    // settings, and last swaps in the recording lambdas. The reset comes first because it would
    // throw away lambdas set before it.
    void SetUp() override {
        restablecerEntornoActualizacion();
        limpiarValorRetorno();
        ASSERT_TRUE(claves.valida());
        rutaClave = hogar.raiz() + "claves/actualizaciones.pem";
        escribir(rutaClave, claves.publicaPem());
        ASSERT_TRUE(GrabarIni(FicheroIni, "Actualizaciones", "ClavePublica", rutaClave));
        ASSERT_TRUE(GrabarIni(FicheroIni, "Actualizaciones", "ServidorActualizaciones", "actualiza.zeb.example"));
        auto& e = entornoActualizacion();
        // The address is noted even when the answer is going to be "not connected", so the offline
        // test can check which address was probed.
        e.hayConexion = [this](const QString& url) { conexiones << url; return conectado; };
        // Stands in for the network: 0 means the file was written to destino, another value is an
        // error code. An address missing from servidor gives 12007 and writes nothing, which is
        // also how a missing .sig looks to the updater.
        e.descargar = [this](const QString& url, const QString& destino) {
            descargas << url;
            const auto it = servidor.find(url);
            if (it == servidor.end())
                return 12007;
            escribir(destino, it->second);
            return 0;
        };
        // Reports a successful launch without starting a process.
        e.ejecutar = [this](const QString& p, const QStringList&) { ejecutados << p; return true; };
        e.abrirPaginaWeb = [this](const QString& u) { paginas << u; };
        // Notes the program handed over for the shut-down instead of closing, so the test process
        // lives on to check it.
        e.cerrarParaActualizar = [this](const QString& p) { cierres << p; };
    }
    // The lambdas hold this fixture's address, so they have to go before it is destroyed.
    void TearDown() override {
        restablecerEntornoActualizacion();
        limpiarValorRetorno();
    }
    // Puts the program at the update address and the signature, if there is one, at the same
    // address plus ".sig". Without a signature an older .sig entry stays in the map.
    void publicar(const QByteArray& programa, std::optional<QByteArray> firma) {
        servidor[UrlActualizacion()] = programa;
        if (firma)
            servidor[UrlActualizacion() + ".sig"] = *firma;
    }
    QString descargado() const { return DirectorioTemporal() + "zebqor.exe"; }

    HogarTemporal hogar;
    DialogosGuion guion;
    InstalarDialogos instalado{guion};
    ParDeClaves claves;
    QString rutaClave;
    bool conectado = true;
    // Address to content. An absent entry is a failed download, while an entry with no bytes is a
    // download that works and leaves an empty file.
    std::map<QString, QByteArray> servidor;
    QStringList conexiones, descargas, ejecutados, paginas, cierres;
};

}  // namespace

// Runs the same checks with both key types. otra takes the default type, so it is an EC key in
// both rounds: in the RSA round the wrong key is also of a different kind.
TEST(Firma, SoloUnaFirmaBuenaDeLaClaveConfiguradaVale) {
    for (const char* tipo : {"EC", "RSA"}) {
        SCOPED_TRACE(tipo);
        ParDeClaves buena(tipo), otra;
        const QByteArray datos = "programa de actualizacion";
        const QByteArray firma = buena.firmar(datos);
        ASSERT_FALSE(firma.isEmpty());
        EXPECT_TRUE(VerificarFirma(datos, firma, buena.publicaPem()));
        EXPECT_FALSE(VerificarFirma(datos + "x", firma, buena.publicaPem()));
        EXPECT_FALSE(VerificarFirma(datos, firma, otra.publicaPem()));
        QByteArray rota = firma;
        // A nonzero XOR mask changes the byte whatever its value was, so the signature is damaged
        // for certain while its length stays the same.
        rota[rota.size() / 2] = char(rota[rota.size() / 2] ^ 0x55);
        EXPECT_FALSE(VerificarFirma(datos, rota, buena.publicaPem()));
        EXPECT_FALSE(VerificarFirma(datos, {}, buena.publicaPem()));
        // Text that is not PEM has to give the same plain false as a bad signature.
        EXPECT_FALSE(VerificarFirma(datos, firma, "no es una clave"));
    }
}

TEST_F(ActualizacionTest, LaDireccionEsHttpsSobreElServidorConfigurado) {
    EXPECT_EQ(UrlActualizacion(), "https://actualiza.zeb.example/version/2024/zebqor.exe");
    EXPECT_EQ(PaginaClientes(), "https://actualiza.zeb.example/clientes.html");
}

// The probe goes to the bare server address, and a negative answer ends the update after one
// message: no download is tried and the program stays open.
TEST_F(ActualizacionTest, SinInternetSoloAvisa) {
    conectado = false;
    guion.esperarMensaje("Para acceder a esta opción el ordenador ha de estar conectado a Internet.");
    ActualizarAutomatica();
    EXPECT_EQ(conexiones, QStringList{"https://actualiza.zeb.example"});
    EXPECT_TRUE(descargas.isEmpty());
    EXPECT_TRUE(cierres.isEmpty());
}

// The good case of the download road: the older zebqor file is cleared from the temporary folder,
// the signed program is started and the application closes, with no dialog on the way.
TEST_F(ActualizacionTest, UnaDescargaBienFirmadaSeEjecutaYElProgramaCierra) {
    publicar(kPrograma, claves.firmar(kPrograma));
    escribir(DirectorioTemporal() + "zebqor_viejo.exe", "antiguo");
    ActualizarAutomatica();
    EXPECT_FALSE(QFile::exists(DirectorioTemporal() + "zebqor_viejo.exe"));
    EXPECT_EQ(ejecutados, QStringList{descargado()});
    // The fake download writes an ordinary file without execute permission, so this bit has to be
    // set by the updater.
    EXPECT_TRUE(QFileInfo(descargado()).isExecutable());
    EXPECT_EQ(cierres, QStringList{""});  // no program left for the shut-down on this road
    EXPECT_TRUE(guion.mostrados().empty());
}

// Each case breaks one thing: no .sig on the server, the right content signed by another key, and
// the right key over other content. All three end in the same message, with no launch and no
// shut-down.
TEST_F(ActualizacionTest, UnaDescargaSinFirmaOMalFirmadaNoSeEjecuta) {
    ParDeClaves otra;
    const std::pair<const char*, std::optional<QByteArray>> casos[] = {
        {"sin firma", std::nullopt},
        {"firma de otra clave", otra.firmar(kPrograma)},
        {"firma de otro contenido", claves.firmar(kPrograma + "#")},
    };
    for (const auto& [caso, firma] : casos) {
        SCOPED_TRACE(caso);
        // publicar does not remove an older .sig, so the map is emptied to keep one round's
        // signature out of the next.
        servidor.clear();
        publicar(kPrograma, firma);
        guion.esperarMensaje("La firma del fichero de actualización no es válida");
        ActualizarAutomatica();
        EXPECT_TRUE(ejecutados.isEmpty());
        EXPECT_TRUE(cierres.isEmpty());
    }
}

// The download carries a good signature, so the refusal comes from the key setting alone, which is
// overwritten here after SetUp stored the real path.
TEST_F(ActualizacionTest, SinClaveConfiguradaNadaSeEjecuta) {
    ASSERT_TRUE(GrabarIni(FicheroIni, "Actualizaciones", "ClavePublica", ""));
    publicar(kPrograma, claves.firmar(kPrograma));
    guion.esperarMensaje("No está configurada la clave pública");
    ActualizarAutomatica();
    EXPECT_TRUE(ejecutados.isEmpty());
    EXPECT_TRUE(cierres.isEmpty());
}

// The code in the title tells the failures apart. With no entry on the server the downloader's
// 12007 is passed on; with an entry of no bytes the download returns 0, but the empty file is
// reported as 888.
TEST_F(ActualizacionTest, DescargaFallidaPreguntaConSuCodigo) {
    const std::pair<std::optional<QByteArray>, int> casos[] = {
        {std::nullopt, 12007},  // the downloader's own code
        {QByteArray(), 888},    // an empty file
    };
    for (const auto& [contenido, codigo] : casos) {
        SCOPED_TRACE(codigo);
        servidor.clear();
        if (contenido)
            servidor[UrlActualizacion()] = *contenido;
        guion.esperarMensaje("No se ha podido descargar el fichero de actualización:  \"ZEBQOR.EXE\"", Respuesta::No);
        ActualizarAutomatica();
        ASSERT_FALSE(guion.mostrados().empty());
        // The shown dialogs pile up over the rounds, so the last one belongs to this round.
        const auto& d = guion.mostrados().back();
        EXPECT_EQ(d.titulo, QString("Actualizar versión  (ID %1)").arg(codigo));
        EXPECT_TRUE(d.texto.contains("¿Desea descargar la actualización desde nuestra página Web?"));
        EXPECT_EQ(d.botones, tesmira::pruebas::Botones::SiNo);
        EXPECT_TRUE(cierres.isEmpty());  // "No": the program goes on
    }
    // servidor still holds the empty file of the last round, so this download fails too. Answering
    // yes opens the customer page and closes the program, still without launching anything.
    guion.esperarMensaje("No se ha podido descargar", Respuesta::Si);
    ActualizarAutomatica();
    EXPECT_EQ(paginas, QStringList{"https://actualiza.zeb.example/clientes.html"});
    EXPECT_EQ(cierres, QStringList{""});
    EXPECT_TRUE(ejecutados.isEmpty());
}

// A downloader that reports success but writes no file gets a code of its own, 999, apart from the
// 888 of an empty file.
TEST_F(ActualizacionTest, UnaDescargaQueNoDejaFicheroDa999) {
    entornoActualizacion().descargar = [](const QString&, const QString&) { return 0; };
    guion.esperarMensaje("No se ha podido descargar", Respuesta::No);
    ActualizarAutomatica();
    EXPECT_EQ(guion.mostrados().at(0).titulo, "Actualizar versión  (ID 999)");
}

// ---- The manual road ----

namespace {

QString ficheroZeb(const HogarTemporal& h) { return h.raiz() + "descargas/ZebQOR.Zeb"; }

}  // namespace

// The third name has the right form but no file behind it. FOOZEB is written to disk first, so its
// refusal comes from the name, which ends in ZEB without a dot.
TEST_F(ActualizacionTest, NombresDeFicheroRechazados) {
    escribir(hogar.raiz() + "descargas/FOOZEB", "x");
    const std::pair<QString, const char*> casos[] = {
        {"", "Se ha de informar el fichero de actualización."},
        {"  ZEB ", "Se ha de informar el fichero de actualización."},
        {hogar.raiz() + "descargas/ZEBNOHAY.ZEB", "No existe el fichero de actualización."},
        {hogar.raiz() + "descargas/FOOZEB", "No existe el fichero de actualización o el nombre es incorrecto."},
    };
    // One window serves every round, so a refusal has to leave it ready for another try.
    BuscarUpdate d;
    for (const auto& [texto, mensaje] : casos) {
        SCOPED_TRACE(texto.toStdString());
        guion.esperarMensaje(mensaje);
        d.Cmp0->setText(texto);
        EXPECT_FALSE(d.AceptarActualizacion());
        EXPECT_EQ(guion.mostrados().back().texto, mensaje);
    }
    // The caller learns the restored program's path from this value, so refusals must not leave a
    // path in it.
    EXPECT_TRUE(ValorRetorno().toString().isEmpty());
}

// With no .sig beside the update file, nothing may be restored, neither next to that file nor in
// the temporary folder.
TEST_F(ActualizacionTest, UnFicheroManualSinFirmaSeRechaza) {
    escribir(ficheroZeb(hogar), kPrograma.toBase64());
    BuscarUpdate d;
    d.Cmp0->setText(ficheroZeb(hogar));
    guion.esperarMensaje("La firma del fichero de actualización no es válida");
    EXPECT_FALSE(d.AceptarActualizacion());
    EXPECT_FALSE(QFile::exists(ficheroZeb(hogar) + ".exe"));
    EXPECT_FALSE(QFile::exists(DirectorioTemporal() + "ZebQOR.Zeb.exe"));
}

// Follows an accepted file from window to disk and settings, and then checks that the next window
// proposes the same file.
TEST_F(ActualizacionTest, UnFicheroManualFirmadoSeRestauraYSeProponeLaProximaVez) {
    const QByteArray zeb = kPrograma.toBase64();
    escribir(ficheroZeb(hogar), zeb);
    // The signature covers the base64 text as it stands in the file, not the program decoded from
    // it.
    escribir(ficheroZeb(hogar) + ".sig", claves.firmar(zeb));
    // A file already under the target name has to be replaced by the new program.
    escribir(DirectorioTemporal() + "ZebQOR.Zeb.exe", "restaurado antes");
    {
        BuscarUpdate d;
        d.show();
        // First start: the default proposal in the user's folder.
        EXPECT_EQ(d.Cmp0->text(), QDir::homePath() + "/ZebQOR.Zeb");
        // The blanks around the path have to be trimmed before the file is looked up.
        d.Cmp0->setText("  " + ficheroZeb(hogar) + " ");
        EXPECT_TRUE(d.AceptarActualizacion());
        EXPECT_EQ(d.result(), QDialog::Accepted);
    }
    // Restored into the private temporary folder, never beside the update file.
    const QString programa = DirectorioTemporal() + "ZebQOR.Zeb.exe";
    EXPECT_EQ(leer(programa), kPrograma);
    EXPECT_TRUE(QFileInfo(programa).isExecutable());
    // Qt gives each class of user one hex digit: 0x0070 is the group, 0x0007 the others. A file
    // only its owner can use shows 0x7700, and 0x7700 & 0x0077 is 0.
    EXPECT_EQ(QFileInfo(programa).permissions() & 0x0077, 0);  // nothing for group or others
    EXPECT_FALSE(QFile::exists(ficheroZeb(hogar) + ".exe"));
    EXPECT_EQ(ValorRetorno().toString(), programa);
    // The setting keeps the update file's path plus ".exe", although the program itself was
    // restored elsewhere. The next window takes the suffix off again: ZebQOR.Zeb.exe is proposed
    // as ZebQOR.Zeb.
    EXPECT_EQ(LeerIni(FicheroIni, "General", "PathActualizacionQOR"), ficheroZeb(hogar) + ".exe");

    BuscarUpdate otra;
    otra.show();
    EXPECT_EQ(otra.Cmp0->text(), ficheroZeb(hogar));
}

TEST_F(ActualizacionTest, LaActualizacionPendienteSoloArrancaSinCambios) {
    const QByteArray zeb = kPrograma.toBase64();
    escribir(ficheroZeb(hogar), zeb);
    escribir(ficheroZeb(hogar) + ".sig", claves.firmar(zeb));
    BuscarUpdate d;
    d.Cmp0->setText(ficheroZeb(hogar));
    ASSERT_TRUE(d.AceptarActualizacion());
    const QString programa = ValorRetorno().toString();
    // Records the program in the settings and asks for the shut-down. The launch is a later,
    // separate step, which leaves time for the file to change in between.
    ActualizarVersion(programa);
    EXPECT_EQ(cierres, QStringList{programa});
    EXPECT_FALSE(LeerIni(FicheroIni, "Actualizaciones", "EjecutarEXE").isEmpty());

    // Swapped between the check and the shut-down.
    escribir(programa, kPrograma + "rm -rf ~\n");
    guion.esperarMensaje("ha cambiado desde que se comprobó su firma");
    EXPECT_FALSE(EjecutarActualizacionPendiente(programa));
    EXPECT_TRUE(ejecutados.isEmpty());
    // Nothing recorded, nothing started.
    EXPECT_FALSE(EjecutarActualizacionPendiente(""));
    EXPECT_TRUE(ejecutados.isEmpty());
    // A program that never went through the check is no pending update.
    const QString otro = hogar.raiz() + "otro.exe";
    // The bytes equal those of the signed program, so the refusal shows that good content is not
    // enough: the file must have come through the window's check.
    escribir(otro, kPrograma);
    ActualizarVersion(otro);
    guion.esperarMensaje("ha cambiado desde que se comprobó su firma");
    EXPECT_FALSE(EjecutarActualizacionPendiente(otro));
    EXPECT_TRUE(ejecutados.isEmpty());
}

// The check and the restore must work on the same bytes. If the file were read once to verify and
// again to decode, a swap between the two reads would let the unsigned version through.
TEST_F(ActualizacionTest, UnFicheroCambiadoDuranteLaComprobacionNoSeAcepta) {
    // Another process keeps putting an unsigned update file in place of the
    // signed one while the window checks and restores it.
    const QByteArray zeb = kPrograma.toBase64();
    const QByteArray malo = (kPrograma + "rm -rf ~\n").toBase64();
    escribir(ficheroZeb(hogar), zeb);
    escribir(ficheroZeb(hogar) + ".sig", claves.firmar(zeb));
    // These two copies are the sources of the links. The rename below moves only the temporary
    // name, so both last through the whole loop.
    escribir(ficheroZeb(hogar) + ".bueno", zeb);
    escribir(ficheroZeb(hogar) + ".malo", malo);
    std::atomic<bool> parar{false};
    std::thread cambiador([&] {
        const QByteArray bueno = QFile::encodeName(ficheroZeb(hogar) + ".bueno");
        const QByteArray falso = QFile::encodeName(ficheroZeb(hogar) + ".malo");
        const QByteArray destino = QFile::encodeName(ficheroZeb(hogar));
        const QByteArray copia = destino + ".tmp";
        // The versions have to alternate: rename does nothing when both names already belong to
        // the same file, so a repeat would leave the .tmp name behind and make the next link fail.
        for (bool b = false; !parar; b = !b) {
            // An atomic swap: a link of one version renamed over the file.
            ::link(b ? bueno.constData() : falso.constData(), copia.constData());
            ::rename(copia.constData(), destino.constData());
        }
    });
    int aceptadas = 0;
    for (int i = 0; i < 60; ++i) {
        BuscarUpdate d;
        d.Cmp0->setText(ficheroZeb(hogar));
        // An accepted round shows no message and leaves the queued one unused, so a new one is
        // added only when the queue is empty.
        if (guion.pendientes() == 0)
            guion.esperarMensaje("La firma del fichero de actualización no es válida");
        if (!d.AceptarActualizacion())
            continue;
        // Each accepted round also runs the pending update, so this count has to equal the number
        // of recorded launches at the end.
        ++aceptadas;
        const QString programa = ValorRetorno().toString();
        ASSERT_EQ(leer(programa), kPrograma) << "vuelta " << i;
        ActualizarVersion(programa);
        ASSERT_TRUE(EjecutarActualizacionPendiente(programa)) << "vuelta " << i;
    }
    parar = true;
    // The other thread has to be finished before the file is written again, or it could put the
    // signed version back.
    cambiador.join();
    // The unsigned version itself, once more, with the refusal still queued.
    escribir(ficheroZeb(hogar), malo);
    if (guion.pendientes() == 0)
        guion.esperarMensaje("La firma del fichero de actualización no es válida");
    BuscarUpdate ultima;
    ultima.Cmp0->setText(ficheroZeb(hogar));
    EXPECT_FALSE(ultima.AceptarActualizacion());
    // Without one accepted round the loop would have proved nothing about what gets restored.
    EXPECT_GT(aceptadas, 0);
    EXPECT_EQ(ejecutados.size(), aceptadas);
}

// Goes from a signed file to a running program without a fake launcher; only the shut-down is
// still recorded.
TEST_F(ActualizacionTest, DeFicheroManualFirmadoAProgramaEnMarchaAlCerrar) {
    restablecerEntornoActualizacion();  // the real process runner
    // The reset dropped every lambda of SetUp, so the recording one for the shut-down has to be
    // set again.
    entornoActualizacion().cerrarParaActualizar = [this](const QString& p) { cierres << p; };
    ASSERT_TRUE(GrabarIni(FicheroIni, "Actualizaciones", "ClavePublica", rutaClave));
    const QByteArray zeb = kPrograma.toBase64();
    escribir(ficheroZeb(hogar), zeb);
    escribir(ficheroZeb(hogar) + ".sig", claves.firmar(zeb));

    // The window answers, then ActualizarManual records and closes.
    BuscarUpdate d;
    d.Cmp0->setText(ficheroZeb(hogar));
    ASSERT_TRUE(d.AceptarActualizacion());
    const QString programa = ValorRetorno().toString();
    // With the return value cleared, the steps below can rely only on the path passed to them.
    limpiarValorRetorno();
    ActualizarVersion(programa);
    ASSERT_EQ(cierres, QStringList{programa});

    ASSERT_TRUE(EjecutarActualizacionPendiente(programa));
    const QString hecho = DirectorioTemporal() + "hecho.txt";
    // The program runs on its own, so its result is polled for up to 200 * 25 ms = 5 seconds. The
    // size is tested, not the existence, because the shell creates the file before echo writes to
    // it.
    for (int i = 0; i < 200 && QFileInfo(hecho).size() == 0; ++i)
        QThread::msleep(25);
    EXPECT_EQ(leer(hecho), "actualizado\n");
}

TEST_F(ActualizacionTest, RestaurarRechazaLoQueNoEsUnFicheroDeActualizacion) {
    const QString destino = DirectorioTemporal() + "Zeb.exe";
    EXPECT_FALSE(RestaurarActualizacion("esto no es base64 ***", "Zeb.exe"));
    EXPECT_FALSE(QFile::exists(destino));
    // Line breaks inside the base64 text are skipped: lines of 12 and 8 characters decode to 9 + 6
    // = 15 bytes, the length of the script expected below.
    const auto r = RestaurarActualizacion("IyEvYmluL3No\r\nCmVjaG8K\r\n", "Zeb.exe");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->ruta, destino);
    EXPECT_EQ(leer(destino), "#!/bin/sh\necho\n");
    // The digest is that of the decoded program, not of the base64 text.
    EXPECT_EQ(r->sha256, QCryptographicHash::hash("#!/bin/sh\necho\n", QCryptographicHash::Sha256));
    // A planted link under that name is replaced, never written through.
    const QString victima = hogar.raiz() + "victima.txt";
    escribir(victima, "intacto");
    // QFile::link does not replace an existing file, so the one restored above has to go first.
    QFile::remove(destino);
    ASSERT_TRUE(QFile::link(victima, destino));
    ASSERT_TRUE(RestaurarActualizacion("IyEvYmluL3No\r\nCmVjaG8K\r\n", "Zeb.exe"));
    EXPECT_EQ(leer(victima), "intacto");
    EXPECT_FALSE(QFileInfo(destino).isSymLink());
}
