/*
 * Lets the user change the data and program folders. The boxes are filled from PathDatos and
 * PathAplicacion on the first show and can be edited by hand or through the folder picker.
 * AceptarDirectorios checks the program folder first, then the data folder, and only after both
 * have passed switches PathDatos, answers with it as the return value and closes the databases.
 * Nothing here opens them again. In the boxes and their tool buttons index 0 stands for data and 1
 * for programs, but among the push buttons 0 is Salir and 1 Aceptar.
 */
#include "shell/cambiar_dir.h"

#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "platform/ui/cursor_espera.h"
#include "platform/ui/dialogos.h"
#include "shell/ajustes.h"
#include "shell/bases_datos.h"
#include "shell/estado_dialogos.h"
#include "shell/selec_dir.h"
#include "shell/temas.h"

namespace tesmira::shell {

CambiarDir::CambiarDir(QWidget* padre) : QDialog(padre) {
    setObjectName(QStringLiteral("CambiarDir"));
    setWindowTitle(QStringLiteral("Cambiar Directorio de Datos"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);

    auto* raiz = new QVBoxLayout(this);
    auto* rejilla = new QGridLayout;
    const QString etiquetas[2] = {QStringLiteral("Directorio donde están los datos"),
                                  QStringLiteral("Directorio donde están instalados los programas")};
    for (int i = 0; i < 2; ++i) {
        Cmp[i] = new QLineEdit(this);
        Cmp[i]->setObjectName(QStringLiteral("Cmp%1").arg(i));
        Cmp[i]->setMinimumWidth(360);
        Cmp[i]->installEventFilter(this);
        auto* buscarBoton = new QToolButton(this);
        buscarBoton->setIcon(QIcon(MenuConIconos::instancia().imagen(ImagenTema::ImBuscar)));
        buscarBoton->setToolTip(QStringLiteral(" Buscar "));
        Img[i] = new QToolButton(this);
        Img[i]->setIcon(QIcon(MenuConIconos::instancia().imagen(ImagenTema::ImInfo)));
        QPalette pal = Cmp[i]->palette();
        pal.setColor(QPalette::Text, ColorTexto2);
        pal.setColor(QPalette::Base, ColorFondo3);
        Cmp[i]->setPalette(pal);
        rejilla->addWidget(new QLabel(etiquetas[i], this), i * 2, 0, 1, 3);
        rejilla->addWidget(Cmp[i], i * 2 + 1, 0);
        rejilla->addWidget(buscarBoton, i * 2 + 1, 1);
        rejilla->addWidget(Img[i], i * 2 + 1, 2);
        (i == 0 ? Image1 : Image2) = buscarBoton;
        connect(buscarBoton, &QToolButton::clicked, this, [this, i] { buscar(i); });
        connect(Img[i], &QToolButton::clicked, this, [this, i] { abrirCarpeta(i); });
    }
    raiz->addLayout(rejilla);
    auto* botones = new QHBoxLayout;
    CmOp[1] = new QPushButton(QStringLiteral("&Aceptar"), this);
    CmOp[0] = new QPushButton(QStringLiteral("&Salir"), this);
    // Without this a push button in a QDialog can become the default one, and Enter in a text box
    // would press it.
    CmOp[1]->setAutoDefault(false);
    CmOp[0]->setAutoDefault(false);
    botones->addStretch();
    botones->addWidget(CmOp[1]);
    botones->addWidget(CmOp[0]);
    raiz->addLayout(botones);

    ShCmp = new QFrame(this);
    ShCmp->setFrameShape(QFrame::Box);
    // The frame overlaps the box it outlines, so mouse clicks have to pass through it.
    ShCmp->setAttribute(Qt::WA_TransparentForMouseEvents);
    ShCmp->hide();

    connect(CmOp[0], &QPushButton::clicked, this, &QDialog::reject);
    connect(CmOp[1], &QPushButton::clicked, this, [this] { AceptarDirectorios(); });
    adjustSize();
    FormatoFormulario(this, 0, 0, true, true);
}

void CambiarDir::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    // A dialog can be shown more than once; loading only the first time keeps what the user has
    // typed since.
    if (activado_) return;
    activado_ = true;
    limpiarValorRetorno();
    Cmp[1]->setText(PathAplicacion);
    Cmp[0]->setText(PathDatos);
    ui::cursorNormal();
}

bool CambiarDir::eventFilter(QObject* objeto, QEvent* evento) {
    for (QLineEdit* caja : Cmp) {
        if (objeto != caja) continue;
        if (evento->type() == QEvent::FocusIn) {
            // Put off until the event loop runs again, because the mouse press that gave the focus
            // is handled after FocusIn and would clear the selection.
            QTimer::singleShot(0, caja, [caja] { caja->selectAll(); });
            // One pixel (15 twips) outside the box on every side.
            ShCmp->setGeometry(caja->geometry().adjusted(-1, -1, 1, 1));
            ShCmp->show();
            ShCmp->lower();
        } else if (evento->type() == QEvent::FocusOut) {
            ShCmp->hide();
        } else if (evento->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(evento)->key() == Qt::Key_F1) {
            MostrarAyuda();
            return true;
        }
    }
    return QDialog::eventFilter(objeto, evento);
}

void CambiarDir::buscar(int i) {
    QString tag = Cmp[i]->text();
    if (tag.isEmpty()) tag = i == 0 ? QDir::homePath() : CarpetaProgramaPropuesta();
    const QString elegida = SelecDir(QStringLiteral("Seleccionar un directorio"), tag);
    if (!elegida.isEmpty()) Cmp[i]->setText(elegida);
    // Only AceptarDirectorios may leave an answer, so whatever the picker left is wiped.
    limpiarValorRetorno();
    Cmp[i]->setFocus();
}

void CambiarDir::abrirCarpeta(int i) {
    // An exception must not leave a slot and reach Qt's event loop; failing to open the folder
    // just has no effect.
    try {
        AbrirCarpeta(Cmp[i]->text());
    } catch (...) {
    }
}

bool CambiarDir::AceptarDirectorios() {
    try {
        QString programas = Cmp[1]->text().trimmed();
        if (programas.isEmpty()) {
            ui::informar(QStringLiteral("Se ha de informar un directorio de programas."));
            Cmp[1]->setFocus();
            return false;
        }
        // The year folder is joined on directly, so the final separator matters: "D:/prog" and
        // "2024" would make "D:/prog2024".
        programas = ConBarraFinal(programas);
        Cmp[1]->setText(programas);
        // A program folder without the year's files would break the next start.
        if (!QFileInfo(programas + Ejercicio4()).isDir()) {
            ui::informar(QStringLiteral("El directorio de programas no contiene la carpeta del ejercicio ") +
                         Ejercicio4() + QStringLiteral("."));
            Cmp[1]->setFocus();
            return false;
        }
        QString datos = Cmp[0]->text().trimmed();
        if (datos.isEmpty()) {
            ui::informar(QStringLiteral("Se ha de informar el directorio de datos."));
            Cmp[0]->setFocus();
            return false;
        }
        datos = ConBarraFinal(datos);
        Cmp[0]->setText(datos);
        // Declining stops here with the dialog open; agreeing only lets the run go on to
        // CrearPathDatos, which is called for an existing folder too.
        if (!QFileInfo(datos).isDir() &&
            !ui::preguntarSiNo(QStringLiteral("El directorio de datos no existe. ¿Desea crearlo ahora?"))) {
            Cmp[0]->setFocus();
            return false;
        }
        if (!CrearPathDatos(datos)) return false;
        // Both settings only once the whole dialog has succeeded.
        GrabarIni(FicheroIni, ini::kGeneral, ini::kPathAplicacion, programas);
        // RutaBdGen and RutaBdApl build on PathDatos, so from here on the open databases belong to
        // the old folder and have to be closed. PathAplicacion is not assigned here; the new
        // program folder goes to the ini file.
        PathDatos = datos;
        ponerValorRetorno(datos);
        CerrarBDs();
        if (!QFileInfo(PathDatos + QStringLiteral("Imagenes")).isDir())
            CrearDirectorio(PathDatos + QStringLiteral("Imagenes/"));
        // Accepting comes last, so an exception in an earlier step ends in the catch below with
        // the dialog still open.
        accept();
        return true;
    } catch (...) {
        return false;
    }
}

}  // namespace tesmira::shell
