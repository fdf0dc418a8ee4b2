#include "shell/arranque.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

#include "platform/ui/cursor_espera.h"
#include "platform/ui/dialogos.h"
#include "platform/ui/twips.h"
#include "shell/actualizacion.h"
#include "shell/ajustes.h"
#include "shell/bases_datos.h"
#include "shell/cambiar_dir.h"
#include "shell/errores.h"
#include "shell/favoritos.h"
#include "shell/opciones.h"
#include "shell/estado_dialogos.h"
#include "shell/reformatear.h"
#include "shell/reparar_bd.h"
#include "shell/selec_dir.h"
#include "shell/temas.h"

namespace tesmira::shell {

namespace {

const QString kInformacion = QStringLiteral("Información");

std::function<void(ZebSalir&)>& observadorSalir() {
    static std::function<void(ZebSalir&)> o;
    return o;
}

}  // namespace

std::optional<int> PestanaLineaComandos(const QString& linea) {
    if (!linea.startsWith(QStringLiteral("ED"))) return std::nullopt;
    bool ok = false;
    const int n = linea.mid(2).trimmed().toInt(&ok);
    if (!ok) return std::nullopt;
    return n;
}

Arranque::Arranque() : Arranque(Ganchos{}) {}

Arranque::Arranque(Ganchos ganchos) : g_(std::move(ganchos)) {
    if (!g_.repararBD) g_.repararBD = [] {
        RepararBD ventana(QApplication::activeWindow());
        ventana.exec();
    };
    if (!g_.cambiarDir) g_.cambiarDir = [] {
        CambiarDir ventana(QApplication::activeWindow());
        ventana.exec();
        return ValorRetorno().toString();
    };
    if (!g_.hoy) g_.hoy = [] { return QDate::currentDate(); };
    if (!g_.cargarFavoritos) g_.cargarFavoritos = [] { CargarFavoritos(); };
    if (!g_.guardarFavoritos) g_.guardarFavoritos = [] { GuardarFavoritos(); };
    if (!g_.abrirPestanaContribuyente)
        g_.abrirPestanaContribuyente = [](int n) { LlamarOpcion(QStringLiteral("E"), n); };
    if (!g_.ejecutarOpcionAlSalir)
        g_.ejecutarOpcionAlSalir = [](int i) { EjecutarExe(TituloHermana(i), ProgramaHermana(i), {}); };
    if (!g_.ejecutarActualizacion)
        // Only the program whose signature was checked, unchanged since.
        g_.ejecutarActualizacion = [](const QString& programa) { EjecutarActualizacionPendiente(programa); };
}

FinArranque Arranque::iniciar(const QString& caption, const QString& linea) {
    // Each step runs under one handler: a refused permission skips the step,
    // anything else is reported and closes the program through the shut-down.
    auto paso = [&](const std::function<Paso()>& f) -> Paso {
        try {
            return f();
        } catch (...) {
            const ErrorInfo e = errorDe(std::current_exception());
            if (e.numero == kErrPermisoDenegado) return Paso::Seguir;
            TratarError(caption, QStringLiteral("Form_Activate()"), e);
            return Paso::Cerrar;
        }
    };
    auto fin = [](Paso p) { return p == Paso::Terminar ? FinArranque::TerminarYa : FinArranque::Cerrar; };
    const std::function<Paso()> pasos[] = {
        [&] {
            const QString titulo = QGuiApplication::applicationDisplayName();
            if (titulo != caption)
                ui::informar(QStringLiteral("No coincide el Título de la aplicación con el Principal.Caption"),
                             QStringLiteral("Información Interna"));
            return Paso::Seguir;
        },
        [&] {
            IdAplicacion = QStringLiteral("QOR") + Ejercicio2();
            FicheroBdGen = QStringLiteral("GEN") + Ejercicio2() + QStringLiteral(".MDB");
            return Paso::Seguir;
        },
        [&] {
            if (g_.cargarFavoritos) g_.cargarFavoritos();
            return Paso::Seguir;
        },
        [&] { return carpetaPrograma(); },
        [&] {
            ficheroAyudas();
            return Paso::Seguir;
        },
        [&] { return carpetaDatos(); },
        [&] { return CrearPathDatos(PathDatos) ? Paso::Seguir : Paso::Terminar; },
        [&] { return AbrirBDTemp(DirectorioTemporal() + QStringLiteral("ZebTemp.MDB")) ? Paso::Seguir : Paso::Terminar; },
        [&] {
            CopiaSeguridadBD(g_.hoy());
            return Paso::Seguir;
        },
        [&] { return bucleBasesDatos(); },
        [&] {
            ReformatearDbApl();
            return Paso::Seguir;
        },
    };
    for (const auto& f : pasos) {
        const Paso p = paso(f);
        if (p != Paso::Seguir) return fin(p);
    }
    lineaComandos(linea);
    return FinArranque::EnMarcha;
}

Arranque::Paso Arranque::carpetaPrograma() {
    PathAplicacion = LeerIni(FicheroIni, ini::kGeneral, ini::kPathAplicacion);
    if (PathAplicacion.isEmpty()) {
        QString elegida;
        {
            ui::CursorEspera espera;
            elegida = SelecDir(QStringLiteral("Seleccionar la Partición del Programa: Qor") + Ejercicio4(),
                               CarpetaProgramaPropuesta());
        }
        if (elegida.isEmpty()) return Paso::Terminar;
        limpiarValorRetorno();
        PathAplicacion = ConBarraFinal(elegida);
        GrabarIni(FicheroIni, ini::kGeneral, ini::kPathAplicacion, PathAplicacion);
    }
    PathAplicacion = ConBarraFinal(PathAplicacion);
    return Paso::Seguir;
}

void Arranque::ficheroAyudas() {
    const QString nombre = Ejercicio4() + QStringLiteral("/QOR") + Ejercicio2() + QStringLiteral(".INI");
    FicheroIniAyudas = FicheroPrograma(nombre);
    if (QFileInfo::exists(FicheroIniAyudas)) return;
    const QString anterior = FicheroPrograma(EjercicioAnterior4() + QStringLiteral("/QOR") + EjercicioAnterior2() +
                                             QStringLiteral(".INI"));
    if (!QFileInfo::exists(anterior)) return;
    QDir().mkpath(QFileInfo(FicheroIniAyudas).absolutePath());
    if (!QFile::copy(anterior, FicheroIniAyudas))
        throw ErrorApl(kErrAccesoRuta, QStringLiteral("No se ha podido copiar ") + anterior);
}

Arranque::Paso Arranque::carpetaDatos() {
    const QString porDefecto = PathAplicacion + QStringLiteral("Datos/");
    PathDatos = LeerIni(FicheroIni, ini::kGeneral, ini::kPathDatos);
    if (PathDatos.isEmpty()) {
        PathDatos = porDefecto;
        return Paso::Seguir;
    }
    PathDatos = ConBarraFinal(PathDatos);
    // A configured folder that is missing (an unmounted disk, say) is not
    // silently swapped for an empty one: the user decides.
    while (!QFileInfo(PathDatos).isDir()) {
        ui::Mensaje m;
        m.titulo = kInformacion;
        m.icono = ui::Icono::Pregunta;
        m.botones = ui::Botones::SiNoCancelar;
        m.porDefecto = ui::Respuesta::Si;
        m.texto = QStringLiteral("No se encuentra el directorio de datos:\n\n") + PathDatos +
                  QStringLiteral("\n\nPulse «Sí» para crearlo, «No» para seleccionar otro directorio o "
                                 "«Cancelar» para trabajar con el directorio de datos por defecto:\n\n") +
                  porDefecto;
        const ui::Respuesta r = ui::dialogos().mensaje(m);
        if (r == ui::Respuesta::Si) break;
        if (r == ui::Respuesta::Cancelar) {
            PathDatos = porDefecto;
            break;
        }
        const QString elegida = SelecDir(QStringLiteral("Seleccionar el directorio de datos"), PathAplicacion);
        limpiarValorRetorno();
        if (!elegida.isEmpty()) PathDatos = ConBarraFinal(elegida);
    }
    return Paso::Seguir;
}

Arranque::Paso Arranque::bucleBasesDatos() {
    for (;;) {
        const int r = AbrirBDs();
        if (r == kHecho) {
            if (ReformatearBD()) return Paso::Seguir;
        } else if (r == kErrorDefectuosa) {
            ui::Mensaje m;
            m.titulo = kInformacion;
            m.icono = ui::Icono::Pregunta;
            m.botones = ui::Botones::SiNo;
            m.porDefecto = ui::Respuesta::Si;
            m.texto = QStringLiteral("Se ha detectado que alguna tabla o base de datos está defectuosa, "
                                     "¿desea repararla ahora?");
            if (ui::dialogos().mensaje(m) == ui::Respuesta::Si) {
                CerrarBDs();
                g_.repararBD();
                continue;
            }
        }
        if (!elegirOtroDirectorio()) return Paso::Cerrar;
    }
}

bool Arranque::elegirOtroDirectorio() {
    if (!ui::preguntarSiNo(QStringLiteral("¿Desea seleccionar un nuevo directorio de datos para poder trabajar?")))
        return false;
    CerrarBDs();
    const QString carpeta = g_.cambiarDir();
    if (carpeta.isEmpty()) return false;
    limpiarValorRetorno();
    return true;
}

void Arranque::lineaComandos(const QString& linea) {
    // Whatever goes wrong here is ignored.
    try {
        if (const std::optional<int> n = PestanaLineaComandos(linea); n && g_.abrirPestanaContribuyente)
            g_.abrirPestanaContribuyente(*n);
    } catch (...) {
    }
}

void Arranque::cerrar(int opcionAlSalir, bool actualizarAlSalir, const QString& programaActualizacion) {
    auto ignorando = [](const std::function<void()>& f) {
        try {
            f();
        } catch (...) {
        }
    };
    ignorando([] { CerrarBDs(); });
    ignorando([] { CerrarBDTemp(); });
    ignorando([&] {
        if (g_.guardarFavoritos) g_.guardarFavoritos();
    });
    ignorando([] { BorrarBDTemp(); });
    ignorando([&] {
        if (opcionAlSalir >= 0 && g_.ejecutarOpcionAlSalir) {
            ui::CursorEspera espera;
            g_.ejecutarOpcionAlSalir(opcionAlSalir);
        }
    });
    ignorando([&] {
        if (actualizarAlSalir) {
            // Only a program that was named is started.
            if (!programaActualizacion.isEmpty() && g_.ejecutarActualizacion)
                g_.ejecutarActualizacion(programaActualizacion);
        } else {
            GrabarIni(FicheroIni, ini::kActualizaciones, ini::kEjecutarEXE, QString());
        }
    });
}

// ---------------------------------------------------------------------------
// Exit dialog

ZebSalir::ZebSalir(QWidget* padre) : QDialog(padre) {
    setObjectName(QStringLiteral("ZebSalir"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::MSWindowsFixedSizeDialogHint);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);

    auto* raiz = new QVBoxLayout(this);
    auto* fila = new QHBoxLayout;
    Im0 = new QLabel(this);
    Im0->setPixmap(MenuConIconos::instancia().imagen(ImagenTema::ImApli));
    lbMsg = new QLabel(QStringLiteral("¿ Desea salir de la aplicación ?"), this);
    lbMsg->setObjectName(QStringLiteral("lbMsg"));
    fila->addWidget(Im0);
    fila->addWidget(lbMsg, 1);
    raiz->addLayout(fila);
    auto* botones = new QHBoxLayout;
    CmdOp[0] = new QPushButton(QStringLiteral("Sí"), this);
    CmdOp[1] = new QPushButton(QStringLiteral("No"), this);
    CmdOp[0]->setDefault(true);
    botones->addStretch();
    botones->addWidget(CmdOp[0]);
    botones->addWidget(CmdOp[1]);
    raiz->addLayout(botones);
    connect(CmdOp[0], &QPushButton::clicked, this, [this] {
        limpiarRespuestaDialogo();
        accept();
    });
    connect(CmdOp[1], &QPushButton::clicked, this, &ZebSalir::reject);
    setFixedSize(sizeHint());
    FormatoFormulario(this, 0, 0, true, true);
}

void ZebSalir::reject() {
    // "No", Esc and the window manager's close all keep the program running.
    ponerRespuestaDialogo(QStringLiteral("No"));
    QDialog::reject();
}

void ZebSalir::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    if (observadorSalir()) {
        auto o = observadorSalir();
        QTimer::singleShot(0, this, [this, o] { o(*this); });
    }
}

bool PreguntarSalir(QWidget* padre) {
    limpiarRespuestaDialogo();
    ZebSalir dialogo(padre);
    dialogo.exec();
    const bool salir = RespuestaDialogo() != QStringLiteral("No");
    limpiarRespuestaDialogo();
    return salir;
}

void ponerObservadorZebSalir(std::function<void(ZebSalir&)> observador) {
    observadorSalir() = std::move(observador);
}

// ---------------------------------------------------------------------------
// Progress notice

namespace {
QPointer<EnProceso>& enProceso() {
    static QPointer<EnProceso> v;
    return v;
}
}  // namespace

EnProceso::EnProceso(QWidget* padre) : QDialog(padre) {
    setObjectName(QStringLiteral("EnProceso"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::MSWindowsFixedSizeDialogHint);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
    auto* marco = new QFrame(this);
    marco->setFrameShape(QFrame::Box);
    auto* fila = new QHBoxLayout(marco);
    auto* imagen = new QLabel(marco);
    imagen->setPixmap(style()->standardIcon(QStyle::SP_BrowserReload).pixmap(32, 32));
    LbMsg = new QLabel(marco);
    LbMsg->setObjectName(QStringLiteral("LbMsg"));
    fila->addWidget(imagen);
    fila->addWidget(LbMsg, 1);
    auto* raiz = new QVBoxLayout(this);
    raiz->addWidget(marco);
    adjustSize();
    FormatoFormulario(this, 0, 0, true, true);
}

void MostrarEnProceso() {
    try {
        if (!enProceso()) enProceso() = new EnProceso(QApplication::activeWindow());
        EnProceso* v = enProceso();
        v->LbMsg->setText(QStringLiteral("En proceso ..."));
        v->setWindowTitle(QString());
        v->adjustSize();
        v->setModal(false);
        v->show();
        QCoreApplication::processEvents();
    } catch (...) {
    }
}

void CerrarEnProceso() {
    if (EnProceso* v = enProceso()) {
        v->close();
        v->deleteLater();
        enProceso() = nullptr;
    }
}

EnProceso* EnProcesoAbierto() { return enProceso(); }

}  // namespace tesmira::shell
