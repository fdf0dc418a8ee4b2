/*
 * Turns exceptions into a number and a description, asks or tells the user about them, and says
 * how the caller should go on. Reintentando runs a step and passes whatever it throws through
 * errorDe to TratarError, which sorts the number with ClasificarErrorJet. Changed and locked
 * records offer a retry, a damaged database gets a notice, and the rest opens the PresentarError
 * window. That window keeps the report in its labels, from which the e-mail text is built. An
 * optional observer, shared by all windows, is called after each one is shown.
 */
#include "shell/errores.h"

#include <array>
#include <QApplication>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

#include "platform/db/error_bd.h"
#include "platform/text/moneda.h"
#include "platform/ui/cursor_espera.h"
#include "platform/ui/dialogos.h"
#include "platform/ui/twips.h"
#include "shell/ajustes.h"
#include "shell/correo.h"
#include "shell/opciones.h"
#include "shell/temas.h"

namespace tesmira::shell {

namespace {

// Jet numbers of locks and of damage; those the database layer raises are named
// by it, the rest are Jet's own (reserved, table or record locked, in use).
constexpr std::array<long, 14> kBloqueos = {3000, 3006, 3008, 3009, db::err::kFileInUse, 3185, 3186, 3187,
                                            3188, 3189, db::err::kLocked, 3261, db::err::kTableInUse, 3356};
// Numbers that mean the database file itself cannot be used; TratarError offers no retry for them.
constexpr std::array<long, 3> kDefectos = {db::err::kDamaged, db::err::kCannotOpen, db::err::kUnrecognisedFormat};

std::function<void(PresentarError&)>& observador() {
    // An empty function means that nobody is watching.
    static std::function<void(PresentarError&)> o;
    return o;
}

}  // namespace

// The base class holds the text as UTF-8, the encoding errorDe expects when it reads what().
ErrorApl::ErrorApl(long numero, const QString& descripcion)
    : std::runtime_error(descripcion.toStdString()), numero_(numero) {}

ErrorInfo errorDe(std::exception_ptr e) {
    try {
        // Rethrowing is the way to get the type back from an exception_ptr. A null pointer throws
        // nothing and falls through to the empty ErrorInfo at the end.
        if (e) std::rethrow_exception(e);
    } catch (const db::DbError& x) {
        return {x.number(), x.description()};
    } catch (const ErrorApl& x) {
        // Must stand before the std::exception branch: ErrorApl derives from runtime_error and
        // would otherwise lose its own number and come out as 51.
        return {x.numero(), x.descripcion()};
    } catch (const DesbordamientoMoneda&) {
        return {kErrorDesbordamiento, QStringLiteral("Desbordamiento")};
    } catch (const std::exception& x) {
        return {51, QString::fromUtf8(x.what())};
    } catch (...) {
        return {51, QStringLiteral("Error interno")};
    }
    return {};
}

long ClasificarErrorJet(long numero) {
    // Three classes replace their numbers and any other number comes back unchanged: 3186 gives
    // kClaseBloqueo, while 51 stays 51 and ends in the error window. The class values must
    // therefore differ from the numbers that pass through.
    for (long n : kBloqueos)
        if (n == numero) return kClaseBloqueo;
    for (long n : kDefectos)
        if (n == numero) return kClaseDefectuosa;
    if (numero == db::err::kDataChanged) return kClaseModificado;
    return numero;
}

int TratarError(const QString& modulo, const QString& rutina, const ErrorInfo& error,
                const std::optional<QString>& fichero) {
    // Done first, so that the questions below do not appear under a wait cursor left by the
    // interrupted work.
    ui::cursorNormal();
    const long clase = ClasificarErrorJet(error.numero);
    if (clase == kClaseModificado) {
        // Not a lock: a retry only succeeds because the layer reads the row again,
        // and it then writes over the other user's change, so it is not the default.
        const QString nombre = (fichero && !fichero->isEmpty()) ? *fichero : QStringLiteral("Fichero");
        ui::Mensaje m;
        m.titulo = QStringLiteral("Información");
        m.texto = QStringLiteral("Otro usuario ha modificado este registro de ") + nombre +
                  QStringLiteral(" después de que usted lo leyera.\n\n"
                                 "Reintentar: se vuelve a leer el registro y se graba con sus datos.\n"
                                 "Cancelar: no se graba.");
        m.icono = ui::Icono::Pregunta;
        m.botones = ui::Botones::ReintentarCancelar;
        m.porDefecto = ui::Respuesta::Cancelar;
        // Only Retry leads to another attempt; any other answer returns kErrorModificado, which
        // tells the caller that this record was not written.
        return ui::dialogos().mensaje(m) == ui::Respuesta::Reintentar ? kErrorReintentar : kErrorModificado;
    }
    if (clase == kClaseBloqueo) {
        // Here a missing name and an empty one both become "Fichero".
        const QString nombre = (fichero && !fichero->isEmpty()) ? *fichero : QStringLiteral("Fichero");
        ui::Mensaje m;
        m.titulo = QStringLiteral("Información");
        m.texto = nombre + QStringLiteral(" bloqueado(a) en estos momentos.");
        m.icono = ui::Icono::Pregunta;
        m.botones = ui::Botones::ReintentarCancelar;
        // The opposite default to the changed-record question: waiting for a lock to go does not
        // by itself discard another user's change.
        m.porDefecto = ui::Respuesta::Reintentar;
        return ui::dialogos().mensaje(m) == ui::Respuesta::Reintentar ? kErrorReintentar
                                                                      : kErrorBloqueoCancelado;
    }
    if (clase == kClaseDefectuosa) {
        // An empty argument stays empty; only a missing one becomes "Fichero".
        const QString nombre = fichero ? *fichero : QStringLiteral("Fichero");
        ui::Mensaje m;
        // The title is the routine's name, which is how this notice shows where the error arose.
        m.titulo = rutina;
        m.texto = nombre + QStringLiteral(" está defectuosa o el formato de la base de datos es incorrecto.") +
                  QStringLiteral("\n\n") +
                  QStringLiteral("Salga de esta aplicación y vuelva a iniciarla: el programa le ofrecerá "
                                 "repararla en la ventana \"Reparar Bases de Datos\". Si el problema "
                                 "persiste anote este error y contacte con Zeb.");
        m.icono = ui::Icono::Informacion;
        ui::dialogos().mensaje(m);
        return kErrorDefectuosa;
    }
    // Covers the building of the window; its showEvent brings the normal cursor back before the
    // user has to act.
    ui::CursorEspera espera;
    // With no active window the parent is null and the dialog stands on its own.
    PresentarError ventana(QApplication::activeWindow());
    QString descripcion;
    // The file name goes on a line of its own above the description. An argument that is present
    // but empty still produces the "Fichero: " line.
    if (fichero) descripcion = QStringLiteral("Fichero: ") + *fichero + QStringLiteral("\r\n");
    descripcion += error.descripcion;
    ventana.rellenar(IdAplicacion + QStringLiteral(" - Versión ") + VersionPrograma(), modulo, rutina,
                     QString::number(error.numero), descripcion);
    ventana.exec();
    return kErrorOtro;
}

int Reintentando(const QString& modulo, const QString& rutina, const std::optional<QString>& fichero,
                 const std::function<void()>& paso) {
    // There is no limit on attempts: the loop ends when the step succeeds or the user stops
    // choosing Retry. Each attempt runs paso from its beginning, so whatever it did before
    // throwing must be fit to be done again.
    for (;;) {
        try {
            paso();
            return kHecho;
        } catch (...) {
            // current_exception() is valid only inside the handler, so the conversion happens
            // here.
            const int r = TratarError(modulo, rutina, errorDe(std::current_exception()), fichero);
            if (r != kErrorReintentar) return r;
        }
    }
}

// ---------------------------------------------------------------------------
// Error window

PresentarError::PresentarError(QWidget* padre) : QDialog(padre) {
    setObjectName(QStringLiteral("PresentarError"));
    setWindowTitle(QStringLiteral("Información"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
    setFont(QFont(QStringLiteral("Arial"), 9));

    auto* raiz = new QVBoxLayout(this);

    auto* banda = new QHBoxLayout;
    Im0 = new QLabel(this);
    Im0->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(32, 32));
    // Starts hidden; the timer's tick makes it blink.
    Im0->setVisible(false);
    Im0->setFixedSize(32, 32);
    Lb[0] = new QLabel(QStringLiteral("Se ha detectado algún problema en:"), this);
    QFont negrita = font();
    negrita.setBold(true);
    Lb[0]->setFont(negrita);
    Lb[0]->setAutoFillBackground(true);
    QPalette resalte = Lb[0]->palette();
    resalte.setColor(QPalette::Window, ColorResalte);
    resalte.setColor(QPalette::WindowText, ColorTexto3);
    Lb[0]->setPalette(resalte);
    banda->addWidget(Im0);
    banda->addWidget(Lb[0], 1);
    raiz->addLayout(banda);

    const char* titulos[4] = {"Aplicación", "Pantalla / Módulo", "Rutina", "Número de Error"};
    for (int i = 0; i < 5; ++i) {
        // The first four labels hold the values of the titled rows and the fifth the description.
        // Their text can be selected with the mouse for copying.
        LbMsg[i] = new QLabel(this);
        LbMsg[i]->setObjectName(QStringLiteral("LbMsg%1").arg(i));
        LbMsg[i]->setTextInteractionFlags(Qt::TextSelectableByMouse);
    }
    for (int i = 0; i < 4; ++i) {
        // Titles are shifted by one because Lb[0] is the heading: titulos[2], "Rutina", goes to
        // Lb[3] and stands beside LbMsg[2].
        Lb[i + 1] = new QLabel(QString::fromUtf8(titulos[i]), this);
        Lb[i + 1]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        auto* fila = new QHBoxLayout;
        Lb[i + 1]->setMinimumWidth(120);
        fila->addWidget(Lb[i + 1]);
        fila->addWidget(LbMsg[i], 1);
        raiz->addLayout(fila);
    }
    LbMsg[4]->setWordWrap(true);
    LbMsg[4]->setMinimumHeight(60);
    LbMsg[4]->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    raiz->addWidget(LbMsg[4]);

    Lb[5] = new QLabel(QStringLiteral("Informe en el recuadro de abajo lo que estaba haciendo antes de producirse el "
                                      "error. Su información puede ayudarnos a resolver más rápidamente el problema. "
                                      "Gracias."),
                       this);
    Lb[5]->setWordWrap(true);
    raiz->addWidget(Lb[5]);

    Cmp0 = new QPlainTextEdit(this);
    Cmp0->setObjectName(QStringLiteral("Cmp0"));
    Cmp0->setFrameShape(QFrame::NoFrame);
    Cmp0->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    raiz->addWidget(Cmp0, 1);

    auto* botones = new QHBoxLayout;
    Cm1 = new QPushButton(QStringLiteral("&Email ..."), this);
    auto* Label2 = new QLabel(QStringLiteral("<< - Pulse este botón si desea enviar un Email para informar del error."), this);
    Label2->setWordWrap(true);
    Cm0 = new QPushButton(QStringLiteral("&Cancelar"), this);
    botones->addWidget(Cm1);
    botones->addWidget(Label2, 1);
    botones->addWidget(Cm0);
    raiz->addLayout(botones);

    ui::fijarTamanoTwips(*this, 7065, 6735);
    // The twips call has set the size in pixels; fixing that size stops the layout and the user
    // from changing it.
    setFixedSize(size());
    // 8000 twips are about 533 pixels at 15 to the pixel. Above that the window is centred in the
    // area left free by the desktop's panels, otherwise it gets a set position.
    if (ui::tamanoPantallaTwips().height() > 8000) {
        if (const QScreen* pantalla = QGuiApplication::primaryScreen())
            move(pantalla->availableGeometry().center() - rect().center());
    } else {
        ui::fijarGeometriaTwips(*this, 8115, 2460, 7065, 6735);
    }

    // The theme's colours.
    auto colores = [](QWidget* w, const QColor& texto, const QColor& fondo) {
        // One helper serves three kinds of widget: labels use WindowText and Window, the edit box
        // Text and Base, and buttons Button. An invalid background colour leaves the background as
        // it was.
        QPalette p = w->palette();
        p.setColor(QPalette::WindowText, texto);
        p.setColor(QPalette::Text, texto);
        if (fondo.isValid()) {
            p.setColor(QPalette::Window, fondo);
            p.setColor(QPalette::Base, fondo);
            p.setColor(QPalette::Button, fondo);
            w->setAutoFillBackground(true);
        }
        w->setPalette(p);
    };
    // Starts at 1 because Lb[0] already has its highlight colours.
    for (int i = 1; i <= 5; ++i) colores(Lb[i], ColorTexto, QColor());
    for (QLabel* l : LbMsg) colores(l, ColorTexto2, ColorFondo2);
    colores(Cmp0, ColorTexto2, ColorFondo2);
    // The helper does not touch ButtonText, so the caption keeps its own colour and only the
    // background follows the theme.
    colores(Cm0, Cm0->palette().color(QPalette::ButtonText), ColorFondo);
    colores(Cm1, Cm1->palette().color(QPalette::ButtonText), ColorFondo);
    colores(Label2, ColorTexto3, ColorResalte);
    setWindowIcon(IconoPrincipal());

    Timer1 = new QTimer(this);
    Timer1->setInterval(500);
    connect(Timer1, &QTimer::timeout, this, &PresentarError::tick);
    connect(Cm0, &QPushButton::clicked, this, &QDialog::reject);
    // Sending does not close the window, so the user can still read the error or send again.
    connect(Cm1, &QPushButton::clicked, this, &PresentarError::OpEMail);
    Timer1->start();
}

void PresentarError::rellenar(const QString& aplicacion, const QString& modulo, const QString& rutina,
                              const QString& numero, const QString& descripcion) {
    // Call this before exec(). The labels are the only store of these values, and Mensaje() reads
    // them back from here.
    LbMsg[0]->setText(aplicacion);
    LbMsg[1]->setText(modulo);
    LbMsg[2]->setText(rutina);
    LbMsg[3]->setText(numero);
    LbMsg[4]->setText(descripcion);
}

QString PresentarError::Mensaje() const {
    const QString crlf = QStringLiteral("\r\n");
    QString t;
    t += QStringLiteral("Se ha detectado algún problema en:") + crlf + crlf;
    t += QStringLiteral("Aplicación ...  ") + LbMsg[0]->text() + crlf;
    t += QStringLiteral("Pantalla .....  ") + LbMsg[1]->text() + crlf;
    t += QStringLiteral("Rutina .......  ") + LbMsg[2]->text() + crlf + crlf + crlf;
    t += QStringLiteral("Nº Error .....  ") + LbMsg[3]->text() + crlf + crlf;
    t += LbMsg[4]->text() + crlf + crlf;
    // The comment is read at the moment of sending, so it holds what the user has typed so far.
    t += QStringLiteral("Comentario: ") + crlf + Cmp0->toPlainText();
    return t;
}

void PresentarError::OpEMail() {
    QList<DestinatarioCorreo> para;
    const QString direccion = CorreoSoporteZeb().trimmed();
    // Without a support address the list stays empty and the message opens with no addressee, for
    // the user to fill in.
    if (!direccion.isEmpty()) para.append({kCorreoPara, QString(), direccion});
    EnviarCorreo({}, para,
                 QStringLiteral("De ") + LeerIni(FicheroIni, ini::kGeneral, ini::kNombreEmpresa) +
                     QStringLiteral(" (Informar de un problema)"),
                 Mensaje());
}

void PresentarError::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    ui::cursorNormal();
    if (observador()) {
        auto o = observador();
        // A zero delay runs the observer from the event loop, after this event has been handled,
        // so it can act on a window already shown. The copy keeps the call valid if the observer
        // is replaced meanwhile, and the context object cancels it if the window is destroyed
        // first.
        QTimer::singleShot(0, this, [this, o] { o(*this); });
    }
}

void PresentarError::hideEvent(QHideEvent* e) {
    // The constructor is the only place that starts the timer. TratarError builds a new window for
    // each error, so every report begins with it running.
    Timer1->stop();
    QDialog::hideEvent(e);
}

// isHidden() reads the icon's own flag. isVisible() would also depend on whether the window is
// shown.
void PresentarError::tick() { Im0->setHidden(!Im0->isHidden()); }

void ponerObservadorPresentarError(std::function<void(PresentarError&)> observador_) {
    // Replaces the previous observer, and an empty function removes it. A call already queued by
    // showEvent still uses its own copy.
    observador() = std::move(observador_);
}

}  // namespace tesmira::shell
