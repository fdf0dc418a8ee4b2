#include "shell/ajustes.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QRegularExpression>

#include "platform/db/error_bd.h"
#include "platform/db/mantenimiento.h"
#include "platform/system/carpetas.h"
#include "platform/system/escritorio.h"
#include "platform/system/perfil.h"
#include "platform/ui/cursor_espera.h"
#include "platform/ui/dialogos.h"
#include "shell/errores.h"

namespace tesmira::shell {

QString Ejercicio4() { return QString::number(kEjercicio); }
QString Ejercicio2() { return Ejercicio4().right(2); }
QString EjercicioAnterior4() { return QString::number(kEjercicioAnterior); }
QString EjercicioAnterior2() { return EjercicioAnterior4().right(2); }
QString VersionPrograma() { return QStringLiteral("1.02"); }

QString FicheroIni = QStringLiteral("ZEB.INI");
QString IdAplicacion = QStringLiteral("QOR24");
QString FicheroBdGen = QStringLiteral("GEN24.MDB");
QString PathAplicacion;
QString PathDatos;
QString FicheroIniAyudas;

QString ini::claveColor() { return QStringLiteral("Color") + Ejercicio4(); }

namespace {

// A bare name lives in the Windows folder, as the private-profile functions place it.
QString rutaIni(const QString& fichero) {
    if (fichero.contains(QLatin1Char('/'))) return fichero;
    return sistema::carpetaWindows() + fichero;
}

QString tituloPrograma() { return QStringLiteral("Tesmira ") + Ejercicio4(); }

// The work file of a copy into `destino`: one fixed name per target, so that
// what a copy cut short left is found (and removed) at the next start.
QString ficheroTrabajo(const QString& destino) { return destino + QStringLiteral(".creando"); }

// What a killed copy into `destino` may have left: the work file, the backup's
// own work file and journals, and the random names earlier versions used.
void quitarRestos(const QString& destino) {
    const QString trabajo = ficheroTrabajo(destino);
    for (const char* resto : {"", "-journal", ".copiando", ".copiando-journal"})
        QFile::remove(trabajo + QLatin1String(resto));
    const QFileInfo fi(destino);
    const QRegularExpression antiguo(QStringLiteral("^") + QRegularExpression::escape(fi.fileName()) +
                                     QStringLiteral("\\.[0-9a-f]{8}\\.tmp(\\.copiando)?(-journal)?$"));
    QDir carpeta(fi.absolutePath());
    for (const QString& nombre : carpeta.entryList(QDir::Files | QDir::Hidden))
        if (antiguo.match(nombre).hasMatch()) carpeta.remove(nombre);
}

// The work file goes to the database's name; rename() refuses an existing
// target, so a database is never overwritten. The folder is synced so that the
// new name survives a power cut.
void ponerEnSuSitio(const QString& trabajo, const QString& destino) {
    if (!QFile::rename(trabajo, destino)) {
        QFile::remove(trabajo);
        throw ErrorApl(kErrAccesoRuta, QStringLiteral("No se ha podido crear ") + destino);
    }
    sistema::sincronizarCarpetaDe(destino);
}

// Copies a database file to a name that must not exist yet: through a work file
// beside the target, so that a failed copy never leaves a half file under the
// database's name, and 0600 like every database.
void copiarBaseDatos(const QString& origen, const QString& destino) {
    if (!QFileInfo::exists(origen))
        throw ErrorApl(kErrFicheroNoEncontrado, QStringLiteral("No se encuentra el fichero ") + origen);
    const QString trabajo = ficheroTrabajo(destino);
    QFile::remove(trabajo);
    QString error;
    if (!sistema::copiarFichero(origen, trabajo, &error)) {
        const long numero = errno == EACCES || errno == EPERM ? kErrPermisoDenegado : kErrAccesoRuta;
        throw ErrorApl(numero, QStringLiteral("No se ha podido copiar ") + origen + QStringLiteral(": ") + error);
    }
    ponerEnSuSitio(trabajo, destino);
}

// Last year's general database may be open in last year's program: a byte copy
// could catch it half-written. SQLite's backup gives a consistent copy or a lock
// error, and the copy then goes to its name as above, never over a file.
void copiarBaseDatosEnUso(const QString& origen, const QString& destino) {
    const QString trabajo = ficheroTrabajo(destino);
    QFile::remove(trabajo);
    try {
        db::backupDatabase(origen, trabajo);
    } catch (const db::DbError& e) {
        QFile::remove(trabajo);
        if (e.isLocked())
            throw ErrorApl(kErrPermisoDenegado, QStringLiteral("El fichero ") + origen + QStringLiteral(" está en uso."));
        throw;
    }
    ponerEnSuSitio(trabajo, destino);
}

}  // namespace

QString LeerIni(const QString& fichero, const QString& seccion, const QString& clave) {
    return sistema::PrivateProfile(rutaIni(fichero)).read(seccion, clave);
}

QString LeerIniLargo(const QString& fichero, const QString& seccion, const QString& clave) {
    // Values are read whole either way; kept for the callers of long values.
    return LeerIni(fichero, seccion, clave);
}

bool GrabarIni(const QString& fichero, const QString& seccion, const QString& clave, const QString& valor) {
    const QString ruta = rutaIni(fichero);
    const bool hecho = sistema::PrivateProfile(ruta).write(seccion, clave, valor);
    // The program's own settings folder holds the support credentials: only its
    // owner may list it. A folder the user named elsewhere is left as it is.
    if (hecho && QFileInfo(ruta).absolutePath() + QLatin1Char('/') == sistema::carpetaWindows()) {
        const QByteArray carpeta = QFile::encodeName(sistema::carpetaWindows());
        struct stat st {};
        if (::lstat(carpeta.constData(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::getuid() &&
            (st.st_mode & 077) != 0)
            ::chmod(carpeta.constData(), 0700);
    }
    return hecho;
}

QString LeerPasswordBD() { return LeerIni(FicheroIni, ini::kGeneral, ini::kPasswordBD); }

QString DirectorioTemporal() { return sistema::carpetaTemporal(); }
QString DirectorioWindows() { return sistema::carpetaWindows(); }
QString DirectorioSistema() { return sistema::carpetaSistema(); }

QString ConBarraFinal(const QString& carpeta) {
    if (carpeta.isEmpty() || carpeta.endsWith(QLatin1Char('/'))) return carpeta;
    return carpeta + QLatin1Char('/');
}

bool CrearDirectorio(const QString& path) {
    bool hecho = false;
    {
        ui::CursorEspera espera;
        hecho = sistema::crearCarpeta(path);
    }
    if (!hecho)
        ui::informar(QStringLiteral("Se ha producido un error al intentar crear el directorio:\n\n") + path);
    return hecho;
}

bool CrearPathDatos(const QString& carpetaDada) {
    const QString carpeta = ConBarraFinal(carpetaDada);
    try {
        if (!QFileInfo(PathAplicacion + Ejercicio4()).isDir()) {
            ui::Mensaje m;
            m.titulo = tituloPrograma();
            m.texto = QStringLiteral("Faltan algunos ficheros necesarios para el buen funcionamineto del programa.\n"
                                     "Se recomienda reinstalar la Aplicación.");
            ui::dialogos().mensaje(m);
            return false;
        }
        if (!QFileInfo(carpeta).isDir() && !CrearDirectorio(carpeta)) return false;

        const QString general = carpeta + FicheroBdGen;
        const QString ejercicio = carpeta + IdAplicacion + QStringLiteral(".MDB");
        quitarRestos(general);
        quitarRestos(ejercicio);
        if (!QFileInfo::exists(general)) {
            const QString anterior = carpeta + QStringLiteral("GEN") + EjercicioAnterior2() + QStringLiteral(".MDB");
            const QString plantilla = FicheroPrograma(Ejercicio4() + QStringLiteral("/_") + FicheroBdGen);
            const QString marca = DirectorioSistema() + QStringLiteral("ZEB") + Ejercicio4() + QStringLiteral(".DLL");
            if (!QFileInfo::exists(anterior) || QFileInfo::exists(marca))
                copiarBaseDatos(plantilla, general);
            else
                copiarBaseDatosEnUso(anterior, general);  // the taxpayers carry over into the new year
        }
        if (!QFileInfo::exists(ejercicio))
            copiarBaseDatos(FicheroPrograma(Ejercicio4() + QStringLiteral("/_") + IdAplicacion + QStringLiteral(".MDB")),
                            ejercicio);
        // Unsaved, the next start would open another folder; a settings file that
        // cannot be written but already names this folder is no failure.
        if (!GrabarIni(FicheroIni, ini::kGeneral, ini::kPathDatos, carpeta) &&
            LeerIni(FicheroIni, ini::kGeneral, ini::kPathDatos) != carpeta)
            throw ErrorApl(kErrAccesoRuta, QStringLiteral("No se ha podido grabar el directorio de datos en ") +
                                               rutaIni(FicheroIni));
        return true;
    } catch (...) {
        const ErrorInfo e = errorDe(std::current_exception());
        if (e.numero == kErrPermisoDenegado)
            AvisarOtroEjercicio();
        else
            TratarError(QStringLiteral("Rutinas Generales"), QStringLiteral("CrearPathDatos%()"), e);
        return false;
    }
}

void AvisarOtroEjercicio() {
    ui::cursorNormal();
    ui::informar(QStringLiteral("Se está ejecutando alguna aplicación de Zeb de ejercicios anteriores.\r\n"
                                "Cierre todos los aplicativos y repita la esta operación."),
                 QStringLiteral("Información"), ui::Icono::Exclamacion);
}

int MostrarAyuda() {
    const QString manual = FicheroPrograma(Ejercicio4() + QStringLiteral("/") + IdAplicacion + QStringLiteral(".htm"));
    if (!QFileInfo(manual).isFile()) {
        ui::informar(QStringLiteral("No se ha encontrado el fichero de ayudas:\n\n") + manual);
        return 0;
    }
    try {
        return sistema::abrirDocumento(manual) ? 1 : 0;
    } catch (...) {
        return 0;
    }
}

void AbrirCarpeta(const QString& carpeta) { sistema::abrirCarpeta(carpeta); }

QString CarpetaProgramaPropuesta() {
    const QString junto = QCoreApplication::applicationDirPath() + QStringLiteral("/programa/");
    if (QFileInfo(junto).isDir()) return junto;
    return ConBarraFinal(QDir::homePath());
}

QString FicheroPrograma(const QString& relativo) {
    const QString hallado = sistema::buscarSinDistinguirMayusculas(PathAplicacion, relativo);
    return hallado.isEmpty() ? PathAplicacion + relativo : hallado;
}

}  // namespace tesmira::shell
