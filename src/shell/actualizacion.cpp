/*
 * Fetches, checks and hands over a new program version, by download or from a file the user picks.
 * The online path clears old downloads, fetches program and signature, verifies them, starts the
 * program and closes the main window. The manual path verifies the picked file, decodes it into a
 * temporary program and keeps its path and SHA-256 in one process-wide record. ActualizarVersion
 * must follow with that same path, because EjecutarActualizacionPendiente later hashes the file
 * again and compares it with the record. Network, program start and window closing go through
 * replaceable hooks.
 */
#include "shell/actualizacion.h"

#include <unistd.h>

#include <memory>

#include <openssl/evp.h>
#include <openssl/pem.h>

#include <QApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>

#include "platform/net/red.h"
#include "platform/system/carpetas.h"
#include "platform/ui/cursor_espera.h"
#include "platform/ui/dialogos.h"
#include "platform/ui/twips.h"
#include "shell/ajustes.h"
#include "shell/arranque.h"
#include "shell/correo.h"
#include "shell/errores.h"
#include "shell/estado_dialogos.h"
#include "shell/internet.h"
#include "shell/principal.h"
#include "shell/temas.h"
#include "shell/utilidades.h"

namespace tesmira::shell {
namespace {

// Read from the settings at each call and trimmed, so a host of blanks only counts as empty in the
// test ActualizarAutomatica makes.
QString servidor() {
    return LeerIni(FicheroIni, ini::kActualizaciones, ini::kServidorActualizaciones).trimmed();
}

// The program recorded for the shut-down and the digest of its bytes when its
// signature was checked.
struct Pendiente {
    QString programa;
    QByteArray sha256;
};
// One record for the whole process, created empty at first use. An empty digest means that no
// checked program is waiting.
Pendiente& pendiente() {
    static Pendiente p;
    return p;
}

// Feeds the open file to the hash piecewise instead of loading it whole. A file that cannot be
// read gives nullopt, which stays distinct from the valid digest of an empty file.
std::optional<QByteArray> sha256DeFichero(const QString& ruta) {
    QFile f(ruta);
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    QCryptographicHash h(QCryptographicHash::Sha256);
    if (!h.addData(&f))
        return std::nullopt;
    return h.result();
}

std::optional<QByteArray> leerBytes(const QString& ruta) {
    QFile f(ruta);
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    return f.readAll();
}

// Gives the first top-level window of that type, or nullptr when there is none; the manual dialog
// then has no parent and the closing hook does nothing.
Principal* ventanaPrincipal() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* p = qobject_cast<Principal*>(w))
            return p;
    return nullptr;
}

EntornoActualizacion entornoPorDefecto() {
    EntornoActualizacion e;
    e.hayConexion = [](const QString& url) { return HayConexionInternet(url); };
    e.descargar = [](const QString& url, const QString& destino) {
        const net::Resultado r = net::descargar(url, destino);
        if (r.ok)
            return 0;
        // The server's status when it answered (404 ...), otherwise a plain failure.
        return r.codigoRespuesta != 0 ? static_cast<int>(r.codigoRespuesta) : 1;
    };
    // A result of 0 from EjecutarPrograma counts as a failed start, any other value as started.
    e.ejecutar = [](const QString& programa, const QStringList& argumentos) {
        return EjecutarPrograma(programa, argumentos) != 0;
    };
    e.abrirPaginaWeb = [](const QString& url) { AbrirPaginaWeb(url); };
    e.mostrarProgreso = [] { MostrarEnProceso(); };
    e.cerrarProgreso = [] { CerrarEnProceso(); };
    e.cerrarParaActualizar = [](const QString& programa) {
        Principal* p = ventanaPrincipal();
        if (!p)
            return;
        // The marks must be in place before close(), which delivers the close event before it
        // returns.
        p->ActualizarAlSalir = true;
        // The online update passes an empty name because its program is already running;
        // ProgramaActualizacion then keeps the value it had.
        if (!programa.isEmpty())
            p->ProgramaActualizacion = programa;
        p->CierreSinPregunta = true;
        p->close();
    };
    return e;
}

// The cursor goes back to normal first, since ActualizarAutomatica gets here while its wait cursor
// is still in force.
void informarNoEjecuta(const QString& motivo) {
    ui::cursorNormal();
    ui::informar(motivo + QStringLiteral("\nLa actualización no se ejecutará."));
}

}  // namespace

// With no host configured this still returns a text, but one without a host, so
// ActualizarAutomatica tests servidor() before using it.
QString UrlActualizacion() {
    return QStringLiteral("https://") + servidor() + QStringLiteral("/version/") + Ejercicio4() +
           QStringLiteral("/") + QString::fromLatin1(kFicheroDescarga);
}

QString PaginaClientes() { return QStringLiteral("https://") + servidor() + QStringLiteral("/clientes.html"); }

// The defaults are filled in once, at the first call. The caller gets the live object, so a
// replaced hook stays until restablecerEntornoActualizacion.
EntornoActualizacion& entornoActualizacion() {
    static EntornoActualizacion e = entornoPorDefecto();
    return e;
}

// Also forgets the pending program, so a digest recorded under the replaced hooks does not outlive
// them.
void restablecerEntornoActualizacion() {
    entornoActualizacion() = entornoPorDefecto();
    pendiente() = {};
}

bool VerificarFirma(const QByteArray& datos, const QByteArray& firma, const QByteArray& clavePem) {
    if (firma.isEmpty() || clavePem.isEmpty())
        return false;
    // The BIO reads straight from clavePem without copying it, so the array has to live as long as
    // the BIO; as a parameter it does. The unique_ptrs free each OpenSSL object on every return
    // below.
    std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new_mem_buf(clavePem.constData(), static_cast<int>(clavePem.size())),
                                                 &BIO_free);
    if (!bio)
        return false;
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> clave(
        PEM_read_bio_PUBKEY(bio.get(), nullptr, nullptr, nullptr), &EVP_PKEY_free);
    if (!clave)
        return false;
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    // The type of the PEM key selects the signature algorithm; only the digest, SHA-256, is fixed
    // here.
    if (!ctx || EVP_DigestVerifyInit(ctx.get(), nullptr, EVP_sha256(), nullptr, clave.get()) != 1)
        return false;
    // OpenSSL answers 1 for a match, 0 for a mismatch and may answer a negative number for other
    // errors. Comparing with 1 keeps a negative answer from being taken as true.
    return EVP_DigestVerify(ctx.get(), reinterpret_cast<const unsigned char*>(firma.constData()),
                            static_cast<size_t>(firma.size()),
                            reinterpret_cast<const unsigned char*>(datos.constData()),
                            static_cast<size_t>(datos.size())) == 1;
}

namespace {

// The check on bytes already read: what is verified is what is used afterwards.
bool comprobarFirma(const std::optional<QByteArray>& datos, const QString& fichero) {
    const QString rutaClave = LeerIni(FicheroIni, ini::kActualizaciones, ini::kClaveActualizaciones).trimmed();
    // An unset path, an unreadable file and an empty file all end in the same refusal: without a
    // key no update is accepted.
    const auto clave = rutaClave.isEmpty() ? std::nullopt : leerBytes(rutaClave);
    if (!clave || clave->isEmpty()) {
        informarNoEjecuta(QStringLiteral("No está configurada la clave pública con la que se "
                                         "comprueban las actualizaciones."));
        return false;
    }
    // The extension is added to the full name, not swapped: "zebqor.exe" is checked against
    // "zebqor.exe.sig".
    const auto firma = leerBytes(fichero + QString::fromLatin1(kExtensionFirma));
    // The order matters: the two optionals are tested before they are dereferenced. Unreadable
    // data, a missing signature and a wrong one share one message.
    if (!datos || !firma || !VerificarFirma(*datos, *firma, *clave)) {
        informarNoEjecuta(QStringLiteral("La firma del fichero de actualización no es válida o "
                                         "no se encuentra:  \"") +
                          QFileInfo(fichero).fileName().toUpper() + QStringLiteral("\""));
        return false;
    }
    return true;
}

}  // namespace

bool ComprobarFirmaActualizacion(const QString& fichero) { return comprobarFirma(leerBytes(fichero), fichero); }

// `codigo` carries the outcome through the steps: 0 goes on to the signature check, anything else
// to the offer of the Web page. A refused signature, a failed start or a "No" to that offer
// returns with the program still open; opening the page closes it just as a started update does.
void ActualizarAutomatica() {
    auto& e = entornoActualizacion();
    const QString url = UrlActualizacion();
    if (servidor().isEmpty() || !e.hayConexion || !e.hayConexion(QStringLiteral("https://") + servidor())) {
        ui::informar(QStringLiteral("Para acceder a esta opción el ordenador ha de estar conectado a Internet."));
        return;
    }
    ui::CursorEspera espera;
    const QString carpeta = DirectorioTemporal();
    const QString destino = carpeta + QString::fromLatin1(kFicheroDescarga);
    int codigo = 0;
    // Without a temporary folder `destino` would be a bare file name, so this is settled before
    // anything is deleted or downloaded.
    if (carpeta.isEmpty()) {
        codigo = static_cast<int>(kErrAccesoRuta);
    } else {
        // Earlier downloads (and their signatures) go first.
        QDir dir(carpeta);
        const QStringList viejos = dir.entryList(
            {QStringLiteral("zebqor*.exe"), QStringLiteral("zebqor*.exe.sig")}, QDir::Files | QDir::Hidden);
        // A failed removal counts only if the file is still there; one that vanished meanwhile is
        // no obstacle. A file that stays sets the error code, which skips the download.
        for (const QString& viejo : viejos)
            if (!QFile::remove(dir.filePath(viejo)) && QFileInfo::exists(dir.filePath(viejo))) {
                codigo = static_cast<int>(kErrPermisoDenegado);
                break;
            }
    }
    if (codigo == 0) {
        if (e.mostrarProgreso)
            e.mostrarProgreso();
        codigo = e.descargar ? e.descargar(url, destino) : -1;
        // A 0 from the downloader is not enough: a missing file becomes 999 and one of zero bytes
        // 888, and both take the failure path.
        if (codigo == 0) {
            const QFileInfo fi(destino);
            if (!fi.isFile())
                codigo = kDescargaNoExiste;
            else if (fi.size() == 0)
                codigo = kDescargaVacia;
        }
        // The signature comes from beside the program on the same host.
        if (codigo == 0 && e.descargar)
            e.descargar(url + QString::fromLatin1(kExtensionFirma), destino + QString::fromLatin1(kExtensionFirma));
        if (e.cerrarProgreso)
            e.cerrarProgreso();
    }
    if (codigo != 0) {
        ui::cursorNormal();
        ui::Mensaje m;
        // The code is shown to the user as it is: a 404 from the server gives "(ID 404)", an empty
        // download "(ID 888)".
        m.titulo = QStringLiteral("Actualizar versión  (ID ") + QString::number(codigo) + QStringLiteral(")");
        m.texto = QStringLiteral("No se ha podido descargar el fichero de actualización:  \"") +
                  QString::fromLatin1(kFicheroDescarga).toUpper() + QStringLiteral("\"\n\n") +
                  QStringLiteral("¿Desea descargar la actualización desde nuestra página Web?\n\n");
        m.icono = ui::Icono::Pregunta;
        m.botones = ui::Botones::SiNo;
        m.porDefecto = ui::Respuesta::Si;
        if (ui::dialogos().mensaje(m) != ui::Respuesta::Si)
            return;
        if (e.abrirPaginaWeb)
            e.abrirPaginaWeb(PaginaClientes());
    } else {
        // The result of the signature download was not looked at. Earlier signatures were deleted
        // above, so if none arrived this check finds no file and refuses.
        if (!ComprobarFirmaActualizacion(destino))
            return;
        // Gives the owner the right to execute, and only once the signature has held; group and
        // others get no access.
        QFile::setPermissions(destino, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        // The update starts before this program closes, so a failed start leaves the user with the
        // program open.
        if (!e.ejecutar || !e.ejecutar(destino, {})) {
            informarNoEjecuta(QStringLiteral("No se ha podido iniciar el programa de actualización."));
            return;
        }
    }
    ui::cursorNormal();
    if (e.cerrarParaActualizar)
        e.cerrarParaActualizar(QString());
}

void ActualizarManual() {
    {
        // The dialog is destroyed at the end of this block; its answer outlives it in
        // ValorRetorno. The dialog clears that value when first shown, so an empty one means it
        // was left without accepting.
        BuscarUpdate dialogo(ventanaPrincipal());
        dialogo.exec();
    }
    const QString valor = ValorRetorno().toString().trimmed();
    if (valor.isEmpty())
        return;
    // `valor` already holds a copy, so the shared return value is emptied before the closing
    // starts and no later reader finds the path there.
    limpiarValorRetorno();
    ActualizarVersion(valor);
}

void ActualizarVersion(const QString& programa) {
    // Only a program restored from a checked file keeps its digest; any other
    // is refused at the shut-down.
    if (pendiente().programa != programa)
        pendiente() = {programa, QByteArray()};
    // The program the update starts again when it has finished: this one.
    GrabarIni(FicheroIni, ini::kActualizaciones, ini::kEjecutarEXE, QCoreApplication::applicationFilePath());
    auto& e = entornoActualizacion();
    if (e.cerrarParaActualizar)
        e.cerrarParaActualizar(programa);
}

bool EjecutarActualizacionPendiente(const QString& programa) {
    if (programa.isEmpty())
        return false;
    const Pendiente p = pendiente();
    const auto ahora = sha256DeFichero(programa);
    // Four things must hold: the same path, a recorded digest, a readable file and equal hashes.
    // The file is hashed now, at the shut-down, so a change made since the restore is noticed. A
    // refusal leaves the record as it was.
    if (p.programa != programa || p.sha256.isEmpty() || !ahora || *ahora != p.sha256) {
        informarNoEjecuta(QStringLiteral("El programa de actualización ha cambiado desde que se "
                                         "comprobó su firma."));
        return false;
    }
    // Emptied before the start, so one check serves one start; a second call with the same program
    // is refused.
    pendiente() = {};
    auto& e = entornoActualizacion();
    return e.ejecutar && e.ejecutar(programa, {});
}

std::optional<ProgramaRestaurado> RestaurarActualizacion(const QByteArray& texto, const QString& nombre) {
    QByteArray limpio = texto;
    // Decoding below stops at any character outside the Base64 alphabet, so line breaks have to go
    // first: "QUJD\r\nREVG" becomes "QUJDREVG" and decodes to "ABCDEF". Other stray characters
    // still make the file invalid.
    limpio.replace('\r', QByteArray()).replace('\n', QByteArray());
    const auto programa = QByteArray::fromBase64Encoding(limpio, QByteArray::AbortOnBase64DecodingErrors);
    // An empty text decodes without error to zero bytes, hence the separate test.
    if (!programa || programa.decoded.isEmpty())
        return std::nullopt;
    std::unique_ptr<QFile> salida = sistema::crearFicheroTemporal(nombre);
    if (!salida)
        return std::nullopt;
    // All bytes must be accepted, then leave Qt's buffer, then reach the disk; fsync before flush
    // would miss what is still buffered.
    const bool escrito = salida->write(programa.decoded) == programa.decoded.size() && salida->flush() &&
                         ::fsync(salida->handle()) == 0;
    salida->close();
    // A program that is incomplete or cannot be made executable is deleted, so the caller gets
    // either a whole file or nothing.
    if (!escrito || !salida->setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner)) {
        salida->remove();
        return std::nullopt;
    }
    // The digest comes from the decoded bytes in memory, not from reading the file back, so the
    // later comparison is against the content that was verified. The file stays on disk when
    // `salida` is destroyed.
    return ProgramaRestaurado{salida->fileName(),
                              QCryptographicHash::hash(programa.decoded, QCryptographicHash::Sha256)};
}

// ---- BuscarUpdate -----------------------------------------------------------------

BuscarUpdate::BuscarUpdate(QWidget* padre) : QDialog(padre) {
    setObjectName(QStringLiteral("BuscarUpdate"));
    setWindowTitle(QStringLiteral("Actualizador de Versiones - Manual"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
    setAutoFillBackground(true);
    // Measures are in twips, 1440 to the inch: 6600 by 2100 is about 4.6 by 1.5 inches. The size
    // is frozen on the next line, so it must be set first.
    ui::fijarTamanoTwips(*this, 6600, 2100);
    setFixedSize(size());

    auto* etiqueta = new QLabel(QStringLiteral("Nombre del fichero con la actualización"), this);
    etiqueta->setObjectName(QStringLiteral("Lb_0"));
    ui::fijarGeometriaTwips(*etiqueta, 240, 240, 5000, 255);
    Cmp0 = new QLineEdit(this);
    Cmp0->setObjectName(QStringLiteral("Cmp_0"));
    ui::fijarGeometriaTwips(*Cmp0, 240, 540, 5600, 315);
    Cmp0->installEventFilter(this);
    Image1 = new QToolButton(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setIcon(QIcon(MenuConIconos::instancia().imagen(ImagenTema::ImBuscar)));
    Image1->setToolTip(QStringLiteral(" Ctrl+B  Buscar Fichero "));
    Image1->setAutoRaise(true);
    ui::fijarGeometriaTwips(*Image1, 5940, 540, 360, 315);
    connect(Image1, &QToolButton::clicked, this, &BuscarUpdate::OpBuscar);

    CmOp[0] = new QPushButton(QStringLiteral("&Salir"), this);
    CmOp[0]->setObjectName(QStringLiteral("CmOp_0"));
    ui::fijarGeometriaTwips(*CmOp[0], 5040, 1320, 1260, 420);
    connect(CmOp[0], &QPushButton::clicked, this, &QDialog::reject);
    CmOp[1] = new QPushButton(QStringLiteral("&Aceptar"), this);
    CmOp[1]->setObjectName(QStringLiteral("CmOp_1"));
    CmOp[1]->setDefault(true);
    ui::fijarGeometriaTwips(*CmOp[1], 3660, 1320, 1260, 420);
    connect(CmOp[1], &QPushButton::clicked, this, [this] { AceptarActualizacion(); });

    FormatoFormulario(this, 0, 0, true, true);
    // "QOR24" gives "QOR", which makes the settings key "PathActualizacionQOR" and the default
    // file name.
    codigo_ = IdAplicacion.left(3).toUpper();
    if (codigo_.isEmpty())
        codigo_ = QStringLiteral("QOR");
    QPalette campo = Cmp0->palette();
    campo.setColor(QPalette::Base, ColorFondo3);
    campo.setColor(QPalette::Text, ColorTexto2);
    Cmp0->setPalette(campo);
}

void BuscarUpdate::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    // Show events can come more than once; the preparation runs for the first only, so a path
    // already typed is not overwritten.
    if (activada_)
        return;
    activada_ = true;
    limpiarValorRetorno();
    // AceptarActualizacion stores the path with ".exe" added, so "ZebQOR.Zeb.exe" is shown again
    // as "ZebQOR.Zeb".
    QString texto = LeerIni(FicheroIni, ini::kGeneral, QStringLiteral("PathActualizacion") + codigo_);
    if (texto.endsWith(QLatin1String(".EXE"), Qt::CaseInsensitive))
        texto.remove(QStringLiteral(".EXE"), Qt::CaseInsensitive);
    if (texto.isEmpty())
        texto = QDir::homePath() + QStringLiteral("/Zeb") + codigo_ + QStringLiteral(".Zeb");
    Cmp0->setText(texto);
    Cmp0->setFocus();
    Cmp0->selectAll();
    ui::cursorNormal();
}

bool BuscarUpdate::eventFilter(QObject* objeto, QEvent* evento) {
    if (objeto == Cmp0) {
        if (evento->type() == QEvent::FocusIn) {
            // Selecting waits until the current event is done, because the mouse click that gave
            // the focus would otherwise clear the selection.
            QTimer::singleShot(0, Cmp0, [this] { Cmp0->selectAll(); });
        } else if (evento->type() == QEvent::KeyPress) {
            auto* tecla = static_cast<QKeyEvent*>(evento);
            // Returning true consumes the key, so the line edit does not handle it as well.
            if (tecla->key() == Qt::Key_B && (tecla->modifiers() & Qt::ControlModifier)) {
                OpBuscar();
                return true;
            }
            if (tecla->key() == Qt::Key_F1) {
                MostrarAyuda();
                return true;
            }
        }
    }
    return QDialog::eventFilter(objeto, evento);
}

void BuscarUpdate::OpBuscar() {
    Cmp0->setFocus();
    const auto elegido = ui::dialogos().ficheroAbrir(
        QStringLiteral("Buscar Fichero"), Cmp0->text(),
        QStringLiteral("Archivos Zeb (*.Zeb *.zeb *.ZEB);;Todos los archivos (*)"));
    // No value means the picker was cancelled, and the typed text stays. A chosen file is judged
    // only on "&Aceptar".
    if (elegido)
        Cmp0->setText(*elegido);
}

bool BuscarUpdate::AceptarActualizacion() {
    // The path keeps its case: only the name rules compare in capitals.
    const QString texto = Cmp0->text().trimmed();
    Cmp0->setText(texto);
    Cmp0->setFocus();
    if (texto.size() <= 3) {
        ui::informar(QStringLiteral("Se ha de informar el fichero de actualización."));
        return false;
    }
    if (!ExisteFichero(texto)) {
        ui::informar(QStringLiteral("No existe el fichero de actualización."));
        return false;
    }
    // "ZebQOR.Zeb" becomes "ZEBQOR.ZEB" and passes both tests; "QOR.Zeb" fails the first.
    const QString nombre = QFileInfo(texto).fileName().toUpper();
    if (!nombre.startsWith(QLatin1String("ZEB")) || !texto.toUpper().endsWith(QLatin1String("ZEB"))) {
        ui::informar(QStringLiteral("No existe el fichero de actualización o el nombre es incorrecto."));
        return false;
    }
    // Read once: the bytes whose signature holds are the ones restored.
    const auto datos = leerBytes(texto);
    if (!comprobarFirma(datos, texto))
        return false;
    // `datos` holds a value here, since comprobarFirma refuses an empty optional. "ZebQOR.Zeb" is
    // restored under the name "ZebQOR.Zeb.exe".
    const auto programa = RestaurarActualizacion(*datos, QFileInfo(texto).fileName() + QStringLiteral(".exe"));
    if (!programa) {
        ui::informar(QStringLiteral("No se ha podido restaurar el programa de actualización."));
        return false;
    }
    // Recorded before the dialog closes: ActualizarVersion runs next and would store the path
    // without a digest if it were not here yet.
    pendiente() = {programa->ruta, programa->sha256};
    GrabarIni(FicheroIni, ini::kGeneral, QStringLiteral("PathActualizacion") + codigo_, texto + QStringLiteral(".exe"));
    ponerValorRetorno(programa->ruta);
    accept();
    return true;
}

}  // namespace tesmira::shell
