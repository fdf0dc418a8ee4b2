/*
 * Shows a small window in which the user names a database file, and repairs and compacts that
 * file. The button Inicio leads to RepararBaseDatos, which checks the path, shows the progress and
 * turns exceptions into messages. RepararFicheroBD does the work without touching the window, so
 * it can be called on its own. The work runs in the window's own thread, and the progress texts
 * get painted because events are processed by hand at each stage.
 */
#include "shell/reparar_bd.h"

#include <QEvent>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "platform/db/cerrojo_carpeta.h"
#include "platform/db/mantenimiento.h"
#include "platform/ui/cursor_espera.h"
#include "platform/ui/dialogos.h"
#include "platform/ui/twips.h"
#include "shell/errores.h"
#include "shell/temas.h"

namespace tesmira::shell {

RepararBD::RepararBD(QWidget* padre) : QDialog(padre) {
    setObjectName(QStringLiteral("RepararBD"));
    setWindowTitle(QStringLiteral("Zeb Informática - Reparar Bases de Datos"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);

    auto* raiz = new QVBoxLayout(this);
    Lb[0] = new QLabel(QStringLiteral("Partición y nombre de la base de datos a restaurar"), this);
    raiz->addWidget(Lb[0]);
    auto* fila = new QHBoxLayout;
    Cmp0 = new QLineEdit(this);
    Cmp0->setObjectName(QStringLiteral("Cmp0"));
    Cmp0->setMinimumWidth(380);
    Cmp0->installEventFilter(this);
    Image1 = new QToolButton(this);
    Image1->setIcon(QIcon(MenuConIconos::instancia().imagen(ImagenTema::ImBuscar)));
    Image1->setToolTip(QStringLiteral(" Buscar Fichero "));
    fila->addWidget(Cmp0, 1);
    fila->addWidget(Image1);
    raiz->addLayout(fila);
    Lb[1] = new QLabel(this);
    Lb[1]->hide();
    raiz->addWidget(Lb[1]);
    auto* botones = new QHBoxLayout;
    CmOp[1] = new QPushButton(QStringLiteral("Inicio"), this);
    CmOp[0] = new QPushButton(QStringLiteral("&Salir"), this);
    // An auto-default button of a QDialog can be clicked by pressing Enter elsewhere in the
    // window; with this off, Enter in the path box does not start a repair.
    CmOp[1]->setAutoDefault(false);
    CmOp[0]->setAutoDefault(false);
    botones->addStretch();
    botones->addWidget(CmOp[1]);
    botones->addWidget(CmOp[0]);
    raiz->addLayout(botones);

    connect(CmOp[0], &QPushButton::clicked, this, &QDialog::reject);
    connect(CmOp[1], &QPushButton::clicked, this, &RepararBD::RepararBaseDatos);
    connect(Image1, &QToolButton::clicked, this, &RepararBD::buscarFichero);

    QPalette caja = Cmp0->palette();
    caja.setColor(QPalette::Text, ColorTexto2);
    caja.setColor(QPalette::Base, ColorFondo3);
    Cmp0->setPalette(caja);
    for (QLabel* lb : Lb) {
        QPalette p = lb->palette();
        p.setColor(QPalette::WindowText, ColorTexto);
        lb->setPalette(p);
    }
    for (QPushButton* b : CmOp) {
        QPalette p = b->palette();
        p.setColor(QPalette::Button, ColorFondo);
        b->setPalette(p);
    }
    setWindowIcon(IconoPrincipal());
    adjustSize();
    // Centres the window only on screens taller than 8000 twips, about 533 pixels at 15 twips
    // each; on lower ones it is not moved.
    if (ui::tamanoPantallaTwips().height() > 8000) {
        if (const QScreen* pantalla = QGuiApplication::primaryScreen())
            move(pantalla->availableGeometry().center() - rect().center());
    }
}

bool RepararBD::eventFilter(QObject* objeto, QEvent* evento) {
    if (objeto == Cmp0) {
        if (evento->type() == QEvent::FocusIn) {
            // Deferred to the next turn of the event loop, since a mouse press that gives the
            // focus goes on to place the caret and would drop a selection made now.
            QTimer::singleShot(0, Cmp0, [this] { Cmp0->selectAll(); });
        } else if (evento->type() == QEvent::KeyPress) {
            const int tecla = static_cast<QKeyEvent*>(evento)->key();
            if (tecla == Qt::Key_Return || tecla == Qt::Key_Enter) {
                focusNextChild();
                return true;
            }
        }
    }
    return QDialog::eventFilter(objeto, evento);
}

void RepararBD::buscarFichero() {
    Cmp0->setFocus();
    const std::optional<QString> elegido = ui::dialogos().ficheroAbrir(
        windowTitle(), Cmp0->text(), QStringLiteral("Archivos MDB (*.Mdb *.mdb *.MDB);;Todos los archivos (*)"));
    // Cancelling leaves the typed path as it was.
    if (elegido) Cmp0->setText(*elegido);
}

void RepararFicheroBD(const QString& ruta, const std::function<void()>& alCompactar) {
    // Another instance with the folder open would go on with the replaced file.
    const db::FolderLock solo(QFileInfo(ruta).absolutePath(), db::FolderLock::Mode::Exclusive);
    // The lock object lives until the function returns, so it covers both stages and is released
    // by an exception too. Repair comes first, so that compaction reads the file in its repaired
    // state.
    db::repairDatabase(ruta);
    if (alCompactar) alCompactar();
    db::compactDatabase(ruta);
}

void RepararBD::RepararBaseDatos() {
    const QString ruta = Cmp0->text().trimmed();
    // isFile refuses a folder as well as a missing path.
    if (ruta.isEmpty() || !QFileInfo(ruta).isFile()) {
        ui::informar(QStringLiteral("No existe la base de datos en la partición informada."), windowTitle());
        Cmp0->setFocus();
        return;
    }
    auto terminar = [this] {
        Lb[1]->hide();
        ui::cursorNormal();
        CmOp[1]->setEnabled(true);
    };
    try {
        ui::CursorEspera espera;
        // Disabled before events are processed, so a second click on Inicio cannot start another
        // run inside this one.
        CmOp[1]->setEnabled(false);
        Lb[1]->setText(QStringLiteral("Analizando ..."));
        Lb[1]->show();
        QCoreApplication::processEvents();
        RepararFicheroBD(ruta, [this] {
            Lb[1]->setText(QStringLiteral("Compactando ..."));
            QCoreApplication::processEvents();
        });
    } catch (...) {
        // The wait cursor object is already destroyed here, its scope having ended with the try
        // block. The window is restored before the message, which would otherwise appear over a
        // running state.
        terminar();
        ui::informar(errorDe(std::current_exception()).descripcion, windowTitle());
        return;
    }
    terminar();
    ui::informar(QStringLiteral("Final del proceso de reparacón."), windowTitle());
    Cmp0->setFocus();
}

void RepararBD::closeEvent(QCloseEvent* e) {
    ui::cursorNormal();
    QDialog::closeEvent(e);
}

}  // namespace tesmira::shell
