/*
 * Puts the program's questions, inputs and file or printer choices on screen with Qt's modal
 * dialogs, behind a service that can be swapped at run time. The shorthands build a message and
 * hand it to the current service; the Qt one turns it into a box, runs it and reads the answer
 * back from the button that closed it. The answer travels as a property on each button, so box
 * building and answer reading must agree on it. The pointer to the installed service is shared by
 * every caller and has no lock.
 */
#include "platform/ui/dialogos.h"

#include <QApplication>
#include <QFileDialog>
#include <QInputDialog>
#include <QLibraryInfo>
#include <QTranslator>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPushButton>

#include "platform/ui/dialogos_qt.h"

namespace tesmira::ui {
namespace {

// Key under which each button keeps its answer as an int: crearCajaMensaje writes it and
// respuestaDe reads it.
const char* const kPropiedadRespuesta = "tesmiraRespuesta";

// Built on the first call, so nothing is constructed while another service is installed from the
// start.
DialogosQt& servicioQt() {
    static DialogosQt servicio;
    return servicio;
}

// Not owned; null selects the Qt service.
ServicioDialogos* instalado = nullptr;

QMessageBox::Icon iconoQt(Icono i) {
    switch (i) {
    case Icono::Ninguno: return QMessageBox::NoIcon;
    case Icono::Informacion: return QMessageBox::Information;
    case Icono::Pregunta: return QMessageBox::Question;
    case Icono::Exclamacion: return QMessageBox::Warning;
    case Icono::Critico: return QMessageBox::Critical;
    }
    return QMessageBox::NoIcon;
}

// Two answers may share a role because the role only guides button placement and behaviour; the
// answer itself is read from the button's property.
QMessageBox::ButtonRole papel(Respuesta r) {
    switch (r) {
    case Respuesta::Aceptar: return QMessageBox::AcceptRole;
    case Respuesta::Cancelar: return QMessageBox::RejectRole;
    case Respuesta::Si: return QMessageBox::YesRole;
    case Respuesta::No: return QMessageBox::NoRole;
    case Respuesta::Reintentar: return QMessageBox::AcceptRole;
    }
    return QMessageBox::AcceptRole;
}

// Texts arrive with CR LF line ends; the label wants LF.
QString saltosQt(QString texto) {
    // The pair goes first: "a\r\nb" becomes "a\nb", whereas replacing lone CRs first would leave a
    // blank line between them.
    texto.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    texto.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return texto;
}

// Empty answers of the Qt pickers mean "cancelled".
std::optional<QString> siNoVacio(const QString& s) {
    if (s.isEmpty())
        return std::nullopt;
    return s;
}

}  // namespace

// Order matters: the first answer becomes the default button when the requested one is not in the
// set.
QList<Respuesta> respuestasDe(Botones botones) {
    switch (botones) {
    case Botones::Aceptar: return {Respuesta::Aceptar};
    case Botones::AceptarCancelar: return {Respuesta::Aceptar, Respuesta::Cancelar};
    case Botones::SiNo: return {Respuesta::Si, Respuesta::No};
    case Botones::SiNoCancelar: return {Respuesta::Si, Respuesta::No, Respuesta::Cancelar};
    case Botones::ReintentarCancelar: return {Respuesta::Reintentar, Respuesta::Cancelar};
    }
    return {Respuesta::Aceptar};
}

QString textoBoton(Respuesta r) {
    switch (r) {
    case Respuesta::Aceptar: return QStringLiteral("Aceptar");
    case Respuesta::Cancelar: return QStringLiteral("Cancelar");
    case Respuesta::Si: return QStringLiteral("Sí");
    case Respuesta::No: return QStringLiteral("No");
    case Respuesta::Reintentar: return QStringLiteral("Reintentar");
    }
    return {};
}

// Cancelar wins over No, and No over Aceptar: SiNoCancelar gives Cancelar, SiNo gives No, and a
// lone Aceptar closes with Aceptar.
Respuesta respuestaEscape(Botones botones) {
    const auto rs = respuestasDe(botones);
    if (rs.contains(Respuesta::Cancelar))
        return Respuesta::Cancelar;
    if (rs.contains(Respuesta::No))
        return Respuesta::No;
    return Respuesta::Aceptar;
}

std::unique_ptr<QMessageBox> crearCajaMensaje(const Mensaje& m, QWidget* padre) {
    auto caja = std::make_unique<QMessageBox>(padre);
    caja->setWindowTitle(m.titulo);
    // Messages carry user data; never let it be read as markup.
    caja->setTextFormat(Qt::PlainText);
    caja->setText(saltosQt(m.texto));
    caja->setIcon(iconoQt(m.icono));
    const auto rs = respuestasDe(m.botones);
    const Respuesta escape = respuestaEscape(m.botones);
    // The first button unless the asked default is one of the set.
    QPushButton* porDefecto = nullptr;
    for (Respuesta r : rs) {
        QPushButton* b = caja->addButton(textoBoton(r), papel(r));
        b->setProperty(kPropiedadRespuesta, static_cast<int>(r));
        // With SiNo and a default of Aceptar, Si is taken first and stays; with a default of No,
        // the second pass replaces it.
        if (!porDefecto || r == m.porDefecto)
            porDefecto = b;
        if (r == escape)
            caja->setEscapeButton(b);
    }
    caja->setDefaultButton(porDefecto);
    return caja;
}

// Call it once the box has closed, and only on one from crearCajaMensaje: a button without the
// property would read as 0, which is Aceptar.
Respuesta respuestaDe(const QMessageBox& caja) {
    const QAbstractButton* b = caja.clickedButton();
    if (!b)
        b = caja.escapeButton();
    if (!b)
        return Respuesta::Cancelar;
    return static_cast<Respuesta>(b->property(kPropiedadRespuesta).toInt());
}

// An open modal window comes first because it blocks the others, so a new dialog must belong to
// it. Null when the application has no active window; the dialog then has no parent.
QWidget* ventanaActiva() {
    if (QWidget* w = QApplication::activeModalWidget())
        return w;
    return QApplication::activeWindow();
}

Respuesta DialogosQt::mensaje(const Mensaje& m) {
    auto caja = crearCajaMensaje(m, ventanaActiva());
    // The box must outlive exec(), since the answer is read from its buttons afterwards.
    caja->exec();
    return respuestaDe(*caja);
}

std::optional<QString> DialogosQt::entrada(const QString& titulo, const QString& texto,
                                           const QString& valorInicial) {
    QInputDialog dlg(ventanaActiva());
    dlg.setInputMode(QInputDialog::TextInput);
    dlg.setWindowTitle(titulo);
    dlg.setLabelText(saltosQt(texto));
    dlg.setTextValue(valorInicial);
    dlg.setOkButtonText(textoBoton(Respuesta::Aceptar));
    dlg.setCancelButtonText(textoBoton(Respuesta::Cancelar));
    if (dlg.exec() != QDialog::Accepted)
        return std::nullopt;
    // Accepting an empty field returns an empty string, which callers can tell apart from the
    // nullopt of a cancel.
    return dlg.textValue();
}

std::optional<QString> DialogosQt::entradaClave(const QString& titulo, const QString& texto) {
    QInputDialog dlg(ventanaActiva());
    dlg.setInputMode(QInputDialog::TextInput);
    // Only the display is masked; the text returned is what was typed.
    dlg.setTextEchoMode(QLineEdit::Password);
    dlg.setWindowTitle(titulo);
    dlg.setLabelText(saltosQt(texto));
    dlg.setOkButtonText(textoBoton(Respuesta::Aceptar));
    dlg.setCancelButtonText(textoBoton(Respuesta::Cancelar));
    if (dlg.exec() != QDialog::Accepted)
        return std::nullopt;
    return dlg.textValue();
}

std::optional<QString> DialogosQt::ficheroAbrir(const QString& titulo, const QString& carpeta,
                                                const QString& filtro) {
    return siNoVacio(QFileDialog::getOpenFileName(ventanaActiva(), titulo, carpeta, filtro));
}

std::optional<QString> DialogosQt::ficheroGuardar(const QString& titulo, const QString& inicial,
                                                  const QString& filtro) {
    return siNoVacio(QFileDialog::getSaveFileName(ventanaActiva(), titulo, inicial, filtro));
}

std::optional<QString> DialogosQt::carpeta(const QString& titulo, const QString& inicial) {
    return siNoVacio(QFileDialog::getExistingDirectory(ventanaActiva(), titulo, inicial,
                                                       QFileDialog::ShowDirsOnly));
}

bool DialogosQt::impresora(QPrinter& printer, QWidget* padre) {
    // The dialog works on the caller's printer, so the accepted choices are found there and not in
    // the result.
    QPrintDialog dlg(&printer, padre ? padre : ventanaActiva());
    return dlg.exec() == QDialog::Accepted;
}

void DialogosQt::pitido() { QApplication::beep(); }

// Looked up on each call, so a newly installed service takes effect from the next dialog.
ServicioDialogos& dialogos() { return instalado ? *instalado : servicioQt(); }

// The service must stay alive while installed; pass nullptr before destroying it.
void instalarDialogos(ServicioDialogos* servicio) { instalado = servicio; }

void informar(const QString& texto, const QString& titulo, Icono icono) {
    dialogos().mensaje({titulo, texto, icono, Botones::Aceptar, Respuesta::Aceptar});
}

// Any answer other than Si counts as false, including Escape in the Qt box, which gives No.
bool preguntarSiNo(const QString& texto, const QString& titulo, Respuesta porDefecto) {
    return dialogos().mensaje({titulo, texto, Icono::Pregunta, Botones::SiNo, porDefecto}) ==
           Respuesta::Si;
}

QTranslator* cargarTraduccionesQt() {
    // Needs the application object to exist already, as it becomes the owner.
    auto* qt = new QTranslator(QCoreApplication::instance());
    if (!qt->load(QStringLiteral("qtbase_es"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)) ||
        !QCoreApplication::installTranslator(qt)) {
        // Reached when loading or installing fails; deleting here avoids keeping an unused
        // translator until the application ends.
        delete qt;
        return nullptr;
    }
    return qt;
}

}  // namespace tesmira::ui
