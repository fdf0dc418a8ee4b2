#include "shell/bases_datos.h"

#include <memory>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>

#include "platform/db/cerrojo_carpeta.h"
#include "platform/db/mantenimiento.h"
#include "platform/system/carpetas.h"
#include "platform/ui/cursor_espera.h"
#include "platform/ui/dialogos.h"
#include "shell/ajustes.h"
#include "shell/errores.h"
#include "shell/opciones.h"
#include "shell/principal.h"
#include "shell/reformatear.h"

namespace tesmira::shell {

namespace {

const QString kRutinasGenerales = QStringLiteral("Rutinas Generales");

// Declared before the recordsets, so that at exit the recordsets go first.
std::unique_ptr<db::Workspace> espacio;
// Held while the data folder's databases are open, so that no other instance
// compacts or repairs them meanwhile.
std::unique_ptr<db::FolderLock> cerrojoDatos;
std::unique_ptr<db::Workspace> espacioTemp;
ConexionesInforme conexiones;

std::function<void()>& liberarInformes() {
    static std::function<void()> f;
    return f;
}

std::function<void()>& liberarListados() {
    static std::function<void()> f;
    return f;
}

template <typename F>
void ignorando(F&& f) {
    try {
        f();
    } catch (...) {
    }
}

void mostrarPathDatos(const QString& texto) {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* p = qobject_cast<Principal*>(w); p && p->LbPathDatos) p->LbPathDatos->setText(texto);
}

}  // namespace

db::Database* DbGen = nullptr;
db::Database* DbApl = nullptr;
db::Database* DbLegal = nullptr;
db::Database* DbTemp = nullptr;
db::Recordset RsContribuyentes;
db::Recordset RsSocios;
db::Recordset RsHistorico;

db::Workspace* EspacioBDs() { return espacio.get(); }
const ConexionesInforme& Conexiones() { return conexiones; }

QString RutaBdGen() { return PathDatos + FicheroBdGen; }
QString RutaBdApl() { return PathDatos + IdAplicacion + QStringLiteral(".MDB"); }
QString RutaBdLegal() {
    return FicheroPrograma(Ejercicio4() + QStringLiteral("/_LEGAL") + Ejercicio2() + QStringLiteral(".MDB"));
}
QString RutaBdTemp() {
    const QString carpeta = DirectorioTemporal();
    return carpeta.isEmpty() ? QString() : carpeta + QStringLiteral("ZebTemp.MDB");
}

namespace {

// A data file without a single table (one left empty by a crash, say) is no
// database of the program: damaged, so that the repair is offered.
db::Database& conCatalogo(db::Database& bd) {
    if (bd.tableDefs().empty())
        throw db::DbError(db::err::kDamaged, db::descripcionError(db::err::kDamaged) + QStringLiteral(" (no tiene tablas)"),
                          bd.path());
    return bd;
}

}  // namespace

int AbrirBDs() {
    CerrarBDs();
    const QString rutina = QStringLiteral("AbrirBDs%()");
    auto paso = [&](const QString& objeto, const std::function<void()>& f) {
        return Reintentando(kRutinasGenerales, rutina, objeto, f);
    };
    conexiones.ConGen = RutaBdGen();
    conexiones.ConQor = RutaBdApl();
    conexiones.ConTmp = RutaBdTemp();

    espacio = std::make_unique<db::Workspace>();
    int r = paso(RutaBdGen(), [] {
        cerrojoDatos = std::make_unique<db::FolderLock>(QFileInfo(RutaBdGen()).absolutePath(),
                                                        db::FolderLock::Mode::Shared);
    });
    if (r != kHecho) return r;
    r = paso(RutaBdGen(), [] { DbGen = &conCatalogo(espacio->openDatabase(RutaBdGen(), QStringLiteral("gen"))); });
    if (r != kHecho) return r;
    r = paso(RutaBdApl(), [] { DbApl = &conCatalogo(espacio->openDatabase(RutaBdApl(), QStringLiteral("apl"))); });
    if (r != kHecho) return r;
    r = paso(RutaBdLegal(), [] {
        db::OpenOptions soloLectura;
        soloLectura.readOnly = true;
        DbLegal = &espacio->openDatabase(RutaBdLegal(), QStringLiteral("legal"), soloLectura);
    });
    if (r != kHecho) return r;
    r = paso(QStringLiteral("Contribuyentes"), [] {
        RsContribuyentes = DbGen->openTable(QStringLiteral("Contribuyentes"), QStringLiteral("Principal"),
                                            db::LockEdits::Optimistic);
    });
    if (r != kHecho) return r;
    r = paso(QStringLiteral("Socios"), [] {
        RsSocios = DbApl->openTable(QStringLiteral("Socios"), QStringLiteral("Principal"), db::LockEdits::Pessimistic);
    });
    if (r != kHecho) return r;
    if (!ExisteTabla(*DbGen, QStringLiteral("Historico"))) {
        r = paso(QStringLiteral("Historico"), [] {
            db::TableDef t;
            t.name = QStringLiteral("Historico");
            t.fields = {db::FieldDef::text(QStringLiteral("Codigo"), 9), db::FieldDef::text(QStringLiteral("Modelo"), 9),
                        db::FieldDef(QStringLiteral("Trimestre1"), db::FieldType::Currency),
                        db::FieldDef(QStringLiteral("Trimestre2"), db::FieldType::Currency),
                        db::FieldDef(QStringLiteral("Trimestre3"), db::FieldType::Currency),
                        db::FieldDef(QStringLiteral("Trimestre4"), db::FieldType::Currency)};
            t.indexes = {db::IndexDef(QStringLiteral("Principal"), {QStringLiteral("Codigo"), QStringLiteral("Modelo")},
                                      true)};
            DbGen->createTable(t);
            DbGen->refresh();
        });
        if (r != kHecho) return r;
    }
    r = paso(QStringLiteral("Historico"), [] {
        RsHistorico = DbGen->openTable(QStringLiteral("Historico"), QStringLiteral("Principal"), db::LockEdits::Optimistic);
    });
    if (r != kHecho) return r;
    mostrarPathDatos(QStringLiteral("Directorio de Datos en  ") + PathDatos);
    return kHecho;
}

void CerrarBDs() {
    ignorando([] { RsContribuyentes.close(); });
    ignorando([] { RsSocios.close(); });
    ignorando([] { RsHistorico.close(); });
    DbGen = DbApl = DbLegal = nullptr;
    ignorando([] {
        if (espacio) espacio->close();
    });
    espacio.reset();
    cerrojoDatos.reset();
    LiberarInformesFicha();
    ignorando([] {
        if (liberarListados()) liberarListados()();
    });
    conexiones = ConexionesInforme{};
}

void LiberarInformesFicha() {
    ignorando([] {
        if (liberarInformes()) liberarInformes()();
    });
}

void ponerLiberarInformesFicha(std::function<void()> liberar) { liberarInformes() = std::move(liberar); }

void ponerLiberarEntornoListados(std::function<void()> liberar) { liberarListados() = std::move(liberar); }

bool AbrirBDTemp(const QString& path) {
    const QString rutina = QStringLiteral("AbrirBDTemp%()");
    CerrarBDTemp();
    for (;;) {
        int r = Reintentando(kRutinasGenerales, rutina, path, [&] {
            // A relative path would put the file in whatever folder we run in.
            if (path.isEmpty() || QFileInfo(path).isRelative())
                throw ErrorApl(kErrAccesoRuta, QStringLiteral("El directorio temporal no está disponible."));
            if (!QFileInfo::exists(path)) {
                try {
                    db::Workspace::createDatabase(path);
                } catch (const db::DbError& e) {
                    if (e.number() != db::err::kDatabaseExists) throw;
                }
            }
        });
        if (r == kHecho) {
            r = Reintentando(kRutinasGenerales, rutina, path, [&] {
                espacioTemp = std::make_unique<db::Workspace>();
                db::OpenOptions opciones;
                opciones.scratch = true;
                DbTemp = &espacioTemp->openDatabase(path, QStringLiteral("tmp"), opciones);
            });
        }
        if (r == kHecho) return true;
        CerrarBDTemp();
        if (r == kErrorBloqueoCancelado) {
            ui::informar(QStringLiteral("Por algún motivo el archivo ") + path + QStringLiteral(" se ha quedado bloqueado. ") +
                         QStringLiteral("Le aconsejamos que reinicialice el ordenador.") + QStringLiteral("\n\n") +
                         QStringLiteral("Si después de reiniciar el problema aún persiste anote este error y contacte con Zeb."));
            return false;
        }
        if (r != kErrorDefectuosa) return false;
        // A damaged scratch database is simply made again.
        if (QFileInfo::exists(path) && !QFile::remove(path)) return false;
    }
}

void CerrarBDTemp() {
    DbTemp = nullptr;
    ignorando([] {
        if (espacioTemp) espacioTemp->close();
    });
    espacioTemp.reset();
}

void BorrarBDTemp() {
    const QString ruta = RutaBdTemp();
    if (!ruta.isEmpty() && QFileInfo::exists(ruta)) QFile::remove(ruta);
}

bool ComprobarBD(const QString& path) {
    if (!QFileInfo(path).isFile()) return false;
    try {
        return db::integrityCheck(path, /*rapida=*/true).ok;
    } catch (...) {
        return false;
    }
}

DecisionCopia DecidirCopiaSeguridad(const QString& ajuste, bool carpetaExiste, const QDate& fechaMarca,
                                    const QDate& hoy) {
    if (ajuste.toUpper() == QStringLiteral("N")) return DecisionCopia::Ninguna;
    if (!carpetaExiste) return DecisionCopia::CrearCarpetaYCopiar;
    if (!fechaMarca.isValid()) return DecisionCopia::Copiar;
    if (hoy.dayOfWeek() == Qt::Monday && fechaMarca < hoy) return DecisionCopia::Copiar;
    return DecisionCopia::Ninguna;
}

QStringList FicherosCopiaSeguridad() {
    const QString anio = Ejercicio2() + QStringLiteral(".Mdb");
    return {FicheroBdGen, CodigoHermana(100) + anio, CodigoHermana(101) + anio, QStringLiteral("Qor") + anio,
            CodigoHermana(102) + anio};
}

void CopiaSeguridadBD(const QDate& hoy) {
    try {
        const QString carpeta = PathDatos + QStringLiteral("Seguridad/");
        const QString marca = carpeta + QStringLiteral("Seguridad.Zeb");
        const QFileInfo infoMarca(marca);
        const DecisionCopia d =
            DecidirCopiaSeguridad(LeerIni(FicheroIni, ini::kGeneral, ini::kCopiaSeguridadBD), QFileInfo(carpeta).isDir(),
                                  infoMarca.exists() ? infoMarca.lastModified().date() : QDate(), hoy);
        if (d == DecisionCopia::Ninguna) return;
        if (d == DecisionCopia::CrearCarpetaYCopiar && !CrearDirectorio(carpeta)) return;
        ui::CursorEspera espera;
        {
            QFile f(marca);
            if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return;
            // Dated by the same clock the decision reads.
            f.setFileTime(QDateTime(hoy, QTime::currentTime()), QFileDevice::FileModificationTime);
        }
        for (const QString& nombre : FicherosCopiaSeguridad()) {
            // Names as the other programs write them; the file found whatever its case.
            const QString origen = sistema::buscarSinDistinguirMayusculas(PathDatos, nombre);
            if (origen.isEmpty() || !ComprobarBD(origen)) continue;
            try {
                db::backupDatabase(origen, carpeta + QFileInfo(origen).fileName() + QStringLiteral(".Zeb"));
            } catch (const db::DbError& e) {
                // A file in use is simply not copied; anything else ends the backup.
                if (!e.isLocked()) return;
            }
        }
    } catch (...) {
    }
}

}  // namespace tesmira::shell
