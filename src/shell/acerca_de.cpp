/*
 * Builds the About box and the texts it shows. The constructor lays out fixed controls in twips
 * and leaves the information panel empty; the first show fills it, because finding the default
 * browser may run desktop helpers and wait for them. That question goes through a replaceable
 * function shared by the whole process, which has to be set before the box is first shown to
 * affect its panel. Printing draws a picture of the box itself.
 */
#include "shell/acerca_de.h"

#include <QFrame>
#include <QLabel>
#include <QPainter>
#include <QPrinter>
#include <QPushButton>
#include <QStandardPaths>
#include <QSysInfo>
#include <QtGlobal>

#include "platform/system/procesos.h"
#include "platform/ui/cursor_espera.h"
#include "platform/ui/dialogos.h"
#include "platform/ui/twips.h"
#include "shell/ajustes.h"
#include "shell/temas.h"
#include "shell/utilidades.h"

namespace tesmira::shell {
namespace {

// Held in a function-local static, so it exists from the first call on, and returned by reference
// so that the same accessor serves for reading and replacing it. It starts empty, which tests as
// false.
ConsultaNavegador& consulta() {
    static ConsultaNavegador c;
    return c;
}

// An empty value counts as a missing one, so a setting cannot be blanked: the fallback appears
// instead.
QString ajuste(const char* clave, const char* porDefecto) {
    const QString v = LeerIni(FicheroIni, ini::kGeneral, QString::fromLatin1(clave));
    return v.isEmpty() ? QString::fromUtf8(porDefecto) : v;
}

// The first line a desktop helper prints for a question, "" when it prints none.
QString preguntarAlEscritorio(const QString& ayudante, const QStringList& argumentos) {
    // A helper that is not installed gives the same "" as one with no answer, so the caller simply
    // goes on to its next question.
    const QString ruta = QStandardPaths::findExecutable(ayudante);
    if (ruta.isEmpty())
        return {};
    QByteArray salida;
    const sistema::ResultadoEspera r = sistema::ejecutarYLeerSalida(ruta, argumentos, salida, 5000);
    // Output is dropped when the helper did not finish or returned a non-zero code, even if it had
    // printed something.
    if (!r.terminado || r.codigo != 0)
        return {};
    return QString::fromLocal8Bit(salida).section(QLatin1Char('\n'), 0, 0).trimmed();
}

}  // namespace

QString LineaEjercicioVersion() {
    return QStringLiteral("Ejercicio ") + Ejercicio4() + QStringLiteral(", versión ") + VersionPrograma();
}

QString LineasEmpresa() {
    return QStringLiteral("Teléfono  ") + ajuste("TelefonoZeb", "900 000 000") + QStringLiteral("\n") +
           ajuste("WebZeb", "www.zeb.example") + QStringLiteral("\n") + QStringLiteral("E-mail  ") +
           ajuste(ini::kEmailSoporte, "soporte@zeb.example");
}

bool NavegadorPredeterminado() {
    // A replacement answers alone: neither helper is run, whether it says true or false.
    if (consulta())
        return consulta()();
    if (!preguntarAlEscritorio(QStringLiteral("xdg-settings"),
                               {QStringLiteral("get"), QStringLiteral("default-web-browser")})
             .isEmpty())
        return true;
    // Reached only when the first helper named nothing, so a desktop that answers there costs one
    // process, not two.
    return !preguntarAlEscritorio(QStringLiteral("xdg-mime"),
                                  {QStringLiteral("query"), QStringLiteral("default"),
                                   QStringLiteral("x-scheme-handler/https")})
                .isEmpty();
}

void ponerConsultaNavegador(ConsultaNavegador c) { consulta() = std::move(c); }

QString PanelSistema(bool hayNavegador) {
    const QString crlf = QStringLiteral("\n");
    QString texto;
    // Each line brings its break in front, so the panel opens with a blank line and ends without a
    // break; a lone break before the next line leaves an empty row between groups.
    texto += crlf + NombreEquipo();
    texto += crlf;
    texto += crlf + QStringLiteral("Sistema operativo = ") + QSysInfo::prettyProductName() +
             QStringLiteral("  (") + QSysInfo::kernelType() + QStringLiteral(" ") +
             QSysInfo::kernelVersion() + QStringLiteral(")");
    texto += crlf + QStringLiteral("Versión de Qt = ") + QString::fromLatin1(qVersion());
    texto += crlf;
    texto += crlf + (hayNavegador ? QStringLiteral("Navegador web predeterminado   INSTALADO")
                                  : QStringLiteral("Navegador web predeterminado   NO INSTALADO"));
    return texto;
}

AcercaDe::AcercaDe(QWidget* padre) : QDialog(padre) {
    setObjectName(QStringLiteral("AcercaDe"));
    setWindowTitle(QStringLiteral("Acerca de Tesmira"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setWindowFlag(Qt::WindowMinMaxButtonsHint, false);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
    setAutoFillBackground(true);
    ui::fijarTamanoTwips(*this, 7200, 5400);
    // Must follow the resize, since it freezes the current size: 7200 by 5400 twips become 480 by
    // 360 pixels.
    setFixedSize(size());

    const MenuConIconos& store = MenuConIconos::instancia();
    Im = new QLabel(this);
    Im->setObjectName(QStringLiteral("Im"));
    Im->setPixmap(store.imagen(ImagenTema::ImNom));
    ui::fijarGeometriaTwips(*Im, 240, 240, 3000, 600);

    Lb[0] = new QLabel(LineaEjercicioVersion(), this);
    Lb[0]->setObjectName(QStringLiteral("Lb_0"));
    ui::fijarGeometriaTwips(*Lb[0], 3600, 300, 3400, 255);
    Lb[1] = new QLabel(LineasEmpresa(), this);
    Lb[1]->setObjectName(QStringLiteral("Lb_1"));
    ui::fijarGeometriaTwips(*Lb[1], 3600, 660, 3400, 800);

    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Label1->setWordWrap(true);
    Label1->setMargin(6);
    Label1->setAutoFillBackground(true);
    ui::fijarGeometriaTwips(*Label1, 240, 1620, 6720, 2400);

    Ln0 = new QFrame(this);
    Ln0->setObjectName(QStringLiteral("Ln_0"));
    Ln0->setFrameShape(QFrame::HLine);
    Ln0->setFrameShadow(QFrame::Plain);
    ui::fijarGeometriaTwips(*Ln0, 240, 4200, 6720, 30);

    Command1 = new QPushButton(QStringLiteral("Imprimir"), this);
    Command1->setObjectName(QStringLiteral("Command1"));
    ui::fijarGeometriaTwips(*Command1, 4260, 4500, 1260, 420);
    connect(Command1, &QPushButton::clicked, this, &AcercaDe::Imprimir);
    Cm = new QPushButton(QStringLiteral("Aceptar"), this);
    Cm->setObjectName(QStringLiteral("Cm"));
    Cm->setDefault(true);
    ui::fijarGeometriaTwips(*Cm, 5700, 4500, 1260, 420);
    connect(Cm, &QPushButton::clicked, this, &QDialog::accept);  // Esc rejects: the same close

    // The panel and line colours are set after this call so that they are the last ones applied.
    // The panel shows its Window colour because its background is auto-filled, and a plain line is
    // drawn in WindowText.
    FormatoFormulario(this, 0, 0, false, true);
    QPalette panel = Label1->palette();
    panel.setColor(QPalette::WindowText, ColorTexto2);
    panel.setColor(QPalette::Window, ColorFondo3);
    Label1->setPalette(panel);
    QPalette linea = Ln0->palette();
    linea.setColor(QPalette::WindowText, ColorTexto);
    Ln0->setPalette(linea);
}

// The flag makes the browser question run once per box: hiding and showing it again keeps the
// first text.
void AcercaDe::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    if (activada_)
        return;
    activada_ = true;
    Label1->setText(PanelSistema(NavegadorPredeterminado()));
}

void AcercaDe::Imprimir() {
    QPrinter impresora(QPrinter::HighResolution);
    if (!ui::dialogos().impresora(impresora, this))
        return;
    // Renders the widget, buttons included, rather than copying the screen, so windows lying over
    // it do not appear.
    const QPixmap imagen = grab();
    QPainter pintor;
    if (!pintor.begin(&impresora))
        return;
    const QRect pagina = pintor.viewport();
    QSize tamano = imagen.size();
    // Grows or shrinks the picture to the largest size that fits the page undistorted: 480 by 360
    // on a page of 4800 by 6600 becomes 4800 by 3600, drawn from the top left corner.
    tamano.scale(pagina.size(), Qt::KeepAspectRatio);
    pintor.drawPixmap(QRect(pagina.topLeft(), tamano), imagen);
    pintor.end();
}

// Accepting and rejecting both end here, so the cursor call runs for Aceptar, Esc and the title
// bar alike.
void AcercaDe::done(int r) {
    QDialog::done(r);
    ui::cursorNormal();
}

}  // namespace tesmira::shell
