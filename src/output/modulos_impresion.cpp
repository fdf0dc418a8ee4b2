/*
 * Prints, shows or hands over for filing a telematic file already written to the temporary folder.
 * A comma-separated tag names the model, a copy flag and a mode digit; PDF32Trim or PDF32 carries
 * it in a modal window whose work starts once the window is shown. ListarBlanco32 runs the
 * agency's Java module, learns of errors from an .ERR file, copies the .LAS file to the output
 * folder and then goes by the mode. The print dialog's state is passed by reference and supplies
 * the file name and the screen or printer choice. Module errors are rewritten as INCID.TXT and
 * shown in PresentaInf.
 */
#include "output/modulos_impresion.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QKeySequence>
#include <QPushButton>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTimer>

#include "output/escritores.h"
#include "output/fichero_telematico.h"
#include "output/imprimir.h"
#include "platform/system/escritorio.h"
#include "platform/system/procesos.h"
#include "platform/ui/cursor_espera.h"
#include "platform/ui/dialogos.h"
#include "platform/ui/impresora.h"
#include "platform/ui/twips.h"
#include "shell/ajustes.h"
#include "shell/correo.h"
#include "shell/opciones.h"
#include "shell/temas.h"
#include "shell/utilidades.h"

namespace tesmira::output {

namespace {

const QString kGeneral = QStringLiteral("General");
const QString kInfo = QStringLiteral("Información");
constexpr int kDiezMinutos = 10 * 60 * 1000;
// Shared by the whole process: ListarBlanco32 reads it as the module's time limit and again for
// the minutes in its message.
int limiteMs = kDiezMinutos;

bool en(const QString& m, std::initializer_list<const char*> lista) {
    for (const char* x : lista)
        if (m == QLatin1String(x)) return true;
    return false;
}

// The written file copied to the output folder under the print dialog's name;
// the destination, or "" after telling the user.
QString copiarASalida(const QString& origen, const EstadoImprimir& estado) {
    const QString nombre = estado.Cmp[0].trimmed();
    // An empty name must stop here, because the destination would then be the output folder
    // itself.
    if (nombre.isEmpty() || !nombreFicheroValido(nombre)) {
        ui::informar(QStringLiteral("El nombre del fichero no es válido."), kInfo);
        return {};
    }
    const QString destino = CarpetaSalida() + nombre;
    // QFile::copy refuses to overwrite, so an older destination is removed first. Comparing
    // canonical paths keeps that removal from deleting the source when both names lead to the same
    // file. A missing file has an empty canonical path, so two missing files compare equal; the
    // second test still sends that case to the copy, which fails and tells the user.
    if (QFileInfo(destino).canonicalFilePath() != QFileInfo(origen).canonicalFilePath() || !QFile::exists(destino)) {
        if (QFile::exists(destino)) QFile::remove(destino);
        if (!QFile::copy(origen, destino)) {
            ui::informar(QStringLiteral("No se ha podido copiar el fichero a ") + destino, kInfo, ui::Icono::Exclamacion);
            return {};
        }
    }
    return destino;
}

void entregar(const QString& fichero, const QString& modelo, int modo, EstadoImprimir& estado) {
    EntregaAEAT e;
    e.fichero = fichero;
    e.modelo = modelo;
    e.modo = modo;
    if (!ConectarAEAT(e, estado)) ui::informar(MensajeNoDisponible(), kInfo);
}

void mostrarIncidencias(const QString& errores, const QString& modelo) {
    const QString incid = shell::DirectorioTemporal() + QStringLiteral("INCID.TXT");
    // The previous list goes first, so a failed write cannot bring an older run's incidents to the
    // screen.
    QFile::remove(incid);
    if (!EscribirIncidencias(errores, incid, modelo) || !QFile::exists(incid)) return;
    // The model has to stay at the end of this tag: PresentaInf takes its last three characters to
    // find the help document, so a caption ending in "130" leads to M130.PDF.
    shell::AbrirVentana(QString::fromLatin1(ventana::PresentaInf),
                        {.tag = QStringLiteral("INCIDENCIAS MODULO DE IMPRESION DEL MODELO : ") + modelo,
                         .textoPublico = incid,
                         .helpContextId = {}});
}

// The PDF sent to the printer with the system's print command.
void imprimirPdf(const QString& pdf) {
    const QString lp = QStandardPaths::findExecutable(QStringLiteral("lp"));
    if (lp.isEmpty()) {
        ui::informar(QStringLiteral("No se encuentra la orden de impresión del sistema (lp)."), kInfo);
        return;
    }
    // The file is the sole argument, so lp sends it to the system's default printer.
    const auto r = sistema::ejecutarYEsperar(lp, {pdf}, 60000);
    if (!r.terminado || r.codigo != 0) ui::informar(QStringLiteral("No se ha podido imprimir ") + pdf, kInfo);
}

}  // namespace

// Splits by position. "130,A,4" gives model 130, copy "A" and mode "4": the copy flag is the one
// character after the first comma and the mode is the last character of the text. A tag without a
// comma is taken whole as the model and has no copy flag, which lets ListarPapelBlancoJava accept
// a bare model; its mode is then just the model's last digit.
EntregaModulo EntregaModulo::De(const QString& tag) {
    const int coma = tag.indexOf(QLatin1Char(','));
    EntregaModulo e;
    e.modelo = coma < 0 ? tag : tag.left(coma);
    e.copia = coma < 0 ? QString() : tag.mid(coma + 1, 1);
    e.modo = tag.right(1);
    return e;
}

QString ProgramaJava() {
    const QString valor = shell::LeerIniLargo(shell::FicheroIni, kGeneral, QString::fromLatin1(kClaveProgramaJava));
    // A setting that is blank or not absolute falls back to the search path. An absolute one is
    // final: if it names no executable file the answer is empty, and java is not looked up
    // elsewhere.
    const QString ruta = QDir::isAbsolutePath(valor) ? valor : QStandardPaths::findExecutable(QStringLiteral("java"));
    if (ruta.isEmpty()) return {};
    const QFileInfo fi(ruta);
    return fi.isFile() && fi.isExecutable() ? fi.absoluteFilePath() : QString();
}

// The module's folder matters beyond the jar itself: ListarBlanco32 and PDF32Trim::trabajo both
// derive the place of the .ERR file from this path.
QString JarModuloImpresion() { return shell::FicheroPrograma(shell::Ejercicio4() + QStringLiteral("/TRIM/MIPF14PDF.jar")); }

int LimiteModuloMs() { return limiteMs; }
// Zero or a negative value restores the ten minutes.
void ponerLimiteModuloMs(int ms) { limiteMs = ms > 0 ? ms : kDiezMinutos; }

// Up to Java 8 versions were written 1.x, so a leading 1 is judged by its second number:
// "1.8.0_392" gives 8, which is at least 6. From 2 upwards the first number is enough, as in
// "17.0.9" or "21". A bare "1" has an empty second capture, which counts as 0 and fails, and text
// that does not begin with a digit fails too.
bool VersionJavaSuficiente(const QString& version) {
    static const QRegularExpression re(QStringLiteral("^(\\d+)(?:\\.(\\d+))?"));
    const auto m = re.match(version.trimmed());
    if (!m.hasMatch()) return false;
    const int mayor = m.captured(1).toInt();
    return mayor == 1 ? m.captured(2).toInt() >= 6 : mayor > 1;
}

// False covers both an unknown version and one that is too old. The text tells them apart: it
// stays empty when Java is missing, does not finish or prints no quoted version, and holds the
// version found when that is merely too old.
bool VersionJava(QString& version) {
    version.clear();
    const QString java = ProgramaJava();
    if (java.isEmpty()) return false;
    QByteArray salida;
    sistema::OpcionesEspera o;
    o.limiteMs = 30000;
    // java -version writes to the error stream, so its output has to be collected from there as
    // well.
    o.conErrores = true;
    if (!sistema::ejecutarYEsperar(java, {QStringLiteral("-version")}, o, &salida).terminado) return false;
    static const QRegularExpression re(QStringLiteral("version \"([^\"]+)\""));
    const auto m = re.match(QString::fromLocal8Bit(salida));
    if (!m.hasMatch()) return false;
    version = m.captured(1);
    return VersionJavaSuficiente(version);
}

bool EscribirIncidencias(const QString& ficheroErrores, const QString& incidencias, const QString& modelo) {
    const auto texto = shell::LeerFichero(ficheroErrores);
    if (!texto) return false;
    QStringList lineas{QString(), QStringLiteral("LOS ERRORES GENERADOS AL LISTAR EL MODELO ") + modelo +
                                      QStringLiteral(" SON LOS SIGUIENTES :"),
                       QString()};
    // A sequential field read: items end at commas and line ends; a quoted item
    // keeps its commas and loses its quotes.
    QString item;
    bool comillas = false, conItem = false;
    // Closes the current item. conItem tells an empty item from no item: a comma always ends one,
    // even an empty one, while a line end after a comma or another line end adds nothing. Thus CR
    // LF does not produce a blank entry.
    auto cerrar = [&] {
        if (conItem) lineas << QStringLiteral("   ") + item.trimmed();
        item.clear();
        conItem = false;
    };
    // For 12,"a, b" followed by CR LF, the comma closes "12", the quoted comma stays inside "a,
    // b", CR closes that item and LF finds nothing open. Line ends inside quotes are kept as well,
    // so a quote that is never closed takes in the rest of the text.
    for (QChar c : *texto) {
        if (comillas) {
            if (c == QLatin1Char('"')) comillas = false;
            else item += c;
        } else if (c == QLatin1Char('"')) {
            comillas = true;
            conItem = true;
        } else if (c == QLatin1Char(',')) {
            conItem = true;
            cerrar();
        } else if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            cerrar();
        } else {
            item += c;
            if (!c.isSpace()) conItem = true;
        }
    }
    // The last item may have no comma or line end after it.
    cerrar();
    return shell::GrabarFicheroTexto(incidencias, lineas.join(QStringLiteral("\r\n")));
}

void LlamarWeb(const QString& ruta) {
    if (ruta.isEmpty()) return;
    if (!sistema::abrirDocumento(ruta)) ui::informar(QStringLiteral("No se ha podido acceder a ") + ruta, kInfo);
}

void ListarBlanco32(const QString& tag, EstadoImprimir& estado) {
    const EntregaModulo e = EntregaModulo::De(tag);
    const QString temporal = shell::DirectorioTemporal();
    const QString las = temporal + e.modelo + QStringLiteral(".LAS");
    const QString pdf = las + QStringLiteral(".PDF");
    // The PDF's existence is tested after the run to decide whether there is something to show or
    // print, so one from an earlier run must not remain.
    QFile::remove(pdf);
    ui::CursorEspera espera;

    // These three models skip the Java module and go to the GrabaTelema window, with no copy to
    // the output folder made here.
    if (en(e.modelo, {"308", "309", "303"})) {
        ListarPapelBlancoJava(e.modelo);
        return;
    }
    const QString jar = JarModuloImpresion();
    if (!shell::ExisteFichero(jar)) {
        shell::AvisarFaltaFichero(jar);
        return;
    }
    const QString java = ProgramaJava();
    if (java.isEmpty()) {
        ui::cursorNormal();
        ui::informar(QStringLiteral("No se encuentra el programa Java que necesita el módulo de impresión de la "
                                    "AEAT. Indique la ruta completa del programa en el ajuste %1 de la sección "
                                    "[General] del fichero ZEB.INI.")
                         .arg(QString::fromLatin1(kClaveProgramaJava)),
                     kInfo);
        return;
    }
    // The /R: argument carries a bare file name, while the error file is looked for in this
    // folder. Passing the same folder as o.carpeta is what makes the two agree.
    const QString trim = QFileInfo(jar).absolutePath() + QLatin1Char('/');
    const QString errores = trim + e.modelo + QStringLiteral(".ERR");
    QStringList argumentos{QStringLiteral("-jar"), jar, QStringLiteral("/E:") + las,
                           QStringLiteral("/R:") + e.modelo + QStringLiteral(".ERR")};
    if (e.copia == QLatin1String("A")) argumentos << QStringLiteral("/C:S");
    if (e.modo == QLatin1String("4") || e.modo == QLatin1String("5") || e.modelo == QLatin1String("111"))
        argumentos << QStringLiteral("/V:S");

    // A list left by an earlier run that did not end is not this run's.
    QFile::remove(errores);
    sistema::OpcionesEspera o;
    o.limiteMs = limiteMs;
    o.carpeta = trim;
    o.pintar = true;
    const auto r = sistema::ejecutarYEsperar(java, argumentos, o);
    if (!r.iniciado) {
        ui::cursorNormal();
        ui::informar(QStringLiteral("No se ha podido ejecutar el programa Java ") + java, kInfo);
        return;
    }
    // A timed-out run is dropped before the error file or the copy is considered, because the
    // module may have stopped halfway through its work.
    if (r.agotado) {
        ui::cursorNormal();
        // Whole minutes, never shown as less than one: 600000 ms gives 10, and a limit of 5000 ms
        // gives 0 and is shown as 1.
        ui::informar(QStringLiteral("El módulo de impresión de la AEAT no ha terminado en %1 minutos y se ha "
                                    "detenido. No se ha copiado ni enviado el fichero.")
                         .arg(limiteMs / 60000 > 0 ? limiteMs / 60000 : 1),
                     kInfo);
        return;
    }
    // The error file decides the outcome, not the exit code. It must be tested before the copy, so
    // that a file with errors does not reach the output folder.
    if (QFile::exists(errores)) {
        ui::cursorNormal();
        mostrarIncidencias(errores, e.modelo);
        return;
    }
    const QString destino = copiarASalida(las, estado);
    if (destino.isEmpty()) return;
    ui::cursorNormal();
    // Mode 4 ends with the copy; nothing is filed or printed.
    if (e.modo == QLatin1String("4")) {
        ui::informar(QStringLiteral("El proceso de grabación ha terminado."), kInfo);
        return;
    }
    // Mode 5 is handed over as 4. Since a tag with mode 4 has already returned above, a 4 from
    // here on means the tag said 5. Other digits pass unchanged.
    const int modo = e.modo == QLatin1String("5") ? 4 : e.modo.toInt();
    if (e.modelo == QLatin1String("111")) {
        entregar(destino, e.modelo, modo, estado);
        return;
    }
    // For models outside this list the work ends with the copied file.
    if (!en(e.modelo, {"130", "131", "115"})) return;
    if (modo == 4) {
        entregar(destino, e.modelo, 4, estado);
        return;
    }
    // Pantalla chooses between the desktop's viewer and the printer. Both use the PDF in the
    // temporary folder, not the copied .LAS file.
    if (QFile::exists(pdf)) {
        if (estado.Pantalla) LlamarWeb(pdf);
        else imprimirPdf(pdf);
        return;
    }
    // With neither an error list nor a PDF, an old Java is checked as the cause. The version in
    // the message is blank when it could not be read.
    QString version;
    if (!VersionJava(version))
        ui::informar(QStringLiteral("La versión de la maquina JAVA instalada en su ordenador es \r\r") + version +
                         QStringLiteral("\r\ry el modulo de impresión de la AEAT necesita como minimo la versión "
                                        "1.6.    \rEn nuestro CD, opción UTILIDADES encontrará esta versión."),
                     kInfo);
}

void ListarCanarias(const QString& tag, EstadoImprimir& estado) {
    const EntregaModulo e = EntregaModulo::De(tag);
    const QString temporal = shell::DirectorioTemporal();
    // Removed even though nothing is run, so no PDF of an earlier listing of this model stays
    // behind.
    QFile::remove(temporal + e.modelo + QStringLiteral(".pdf"));
    // The Canary module is a Windows batch: the copy for filing is still made,
    // nothing is run.
    if (e.modo == QLatin1String("4") && copiarASalida(temporal + e.modelo + QStringLiteral(".LAS"), estado).isEmpty())
        return;
    ui::informar(QStringLiteral("El módulo de impresión de Canarias del modelo %1 no está disponible en este "
                                "sistema.")
                     .arg(e.modelo),
                 kInfo);
}

// Takes either a full tag, as PDF32 passes it, or the bare model that ListarBlanco32 passes. The
// window receives the file name without a folder, such as "303.LAS".
void ListarPapelBlancoJava(const QString& tag) {
    const QString modelo = EntregaModulo::De(tag).modelo;
    ui::CursorEspera espera;
    shell::AbrirVentana(QString::fromLatin1(ventana::GrabaTelema),
                        {.tag = modelo + QStringLiteral(".LAS"), .textoPublico = modelo, .helpContextId = {}});
}

// ---- PDF32Trim and PDF32 ------------------------------------------------------------------

PDF32Trim::PDF32Trim(EstadoImprimir& estado, QWidget* padre) : QDialog(padre), estado_(estado) {
    setObjectName(QStringLiteral("PDF32Trim"));
    setWindowTitle(QStringLiteral("Listando"));
    ui::fijarTamanoTwips(*this, 4200, 1500);
    setFixedSize(size());
    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setPixmap(windowIcon().pixmap(32, 32));
    ui::fijarGeometriaTwips(*Image1, 240, 360, 600, 600);
    Etiqueta = new QLabel(QStringLiteral("Listando Impreso ..."), this);
    Etiqueta->setObjectName(QStringLiteral("Etiqueta_0"));
    ui::fijarGeometriaTwips(*Etiqueta, 1080, 540, 3000, 300);
    QPalette p = Etiqueta->palette();
    p.setColor(QPalette::WindowText, shell::ColorTexto);
    Etiqueta->setPalette(p);
    Etiqueta->show();
}

void PDF32Trim::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    if (activado_) return;
    activado_ = true;
    // The work blocks, so it waits for the event loop to let the show event finish. Starting it
    // here and not in the constructor also lets callers set Tag first and lets the virtual call
    // reach PDF32's version. The window closes itself when the work returns.
    QTimer::singleShot(0, this, [this] {
        trabajo();
        done(QDialog::Accepted);
    });
}

void PDF32Trim::trabajo() {
    const EntregaModulo e = EntregaModulo::De(Tag);
    const bool canarias = en(e.modelo, {"420", "421", "425"});
    if (canarias) ListarCanarias(Tag, estado_);
    else ListarBlanco32(Tag, estado_);
    // This must name the same file as ListarBlanco32 does, that is, the model plus .ERR beside the
    // jar. Deleting it is possible by now because mostrarIncidencias has already turned its
    // content into INCID.TXT. The Canary models use a folder of their own, such as 420a/420.ERR
    // under the year.
    const QString errores = canarias ? shell::FicheroPrograma(shell::Ejercicio4() + QLatin1Char('/') + e.modelo +
                                                              QStringLiteral("a/") + e.modelo + QStringLiteral(".ERR"))
                                     : QFileInfo(JarModuloImpresion()).absolutePath() + QLatin1Char('/') + e.modelo +
                                           QStringLiteral(".ERR");
    QFile::remove(errores);
    ui::cursorNormal();
}

PDF32::PDF32(EstadoImprimir& estado, QWidget* padre) : PDF32Trim(estado, padre) { setObjectName(QStringLiteral("PDF32")); }

// Replaces the base work entirely: no Java run, no copy and no .ERR file to delete.
void PDF32::trabajo() {
    ListarPapelBlancoJava(Tag);
    ui::cursorNormal();
}

// ---- PresentaInf ---------------------------------------------------------------------------

PresentaInf::PresentaInf(QWidget* padre) : QDialog(padre) {
    setObjectName(QStringLiteral("PresentaInf"));
    setWindowTitle(QStringLiteral("Presentar Información"));
    ui::fijarTamanoTwips(*this, 9600, 6600);
    Cmp0 = new QPlainTextEdit(this);
    Cmp0->setObjectName(QStringLiteral("Cmp_0"));
    Cmp0->setReadOnly(true);
    Cmp0->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Cmp0->setLineWrapMode(QPlainTextEdit::NoWrap);
    ui::fijarGeometriaTwips(*Cmp0, 120, 120, 9360, 5520);
    const char* textos[] = {"&Cancelar", "&Imprimir", "&Ayuda"};
    const int xs[] = {7920, 6240, 4560};
    for (int i = 0; i < 3; ++i) {
        Cm[i] = new QPushButton(QString::fromUtf8(textos[i]), this);
        Cm[i]->setObjectName(QStringLiteral("Cm_%1").arg(i));
        Cm[i]->setAutoDefault(false);
        ui::fijarGeometriaTwips(*Cm[i], xs[i], 5820, 1560, 420);
    }
    Cm[0]->setShortcut(QKeySequence(Qt::Key_Escape));
    connect(Cm[0], &QPushButton::clicked, this, [this] { done(QDialog::Rejected); });
    connect(Cm[1], &QPushButton::clicked, this, [this] { ImprimirInf(); });
    // The path is read at the click, since Form_Activate fills it in after construction.
    connect(Cm[2], &QPushButton::clicked, this, [this] { shell::AbrirPaginaWeb(ayuda_); });
    shell::FormatoFormulario(this, 0, 0, true, true);
    Cmp0->clear();
}

void PresentaInf::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    if (activado_) return;
    activado_ = true;
    // Tag and Fichero are set after construction, so loading waits for the first showing.
    QTimer::singleShot(0, this, [this] { Form_Activate(); });
}

void PresentaInf::Form_Activate() {
    setWindowTitle(Tag);
    ayuda_ = shell::FicheroPrograma(shell::Ejercicio4() + QStringLiteral("/M") + Tag.right(3) + QStringLiteral(".PDF"));
    // Help is offered only when the model's document is installed.
    Cm[2]->setVisible(shell::ExisteFichero(ayuda_));
    if (shell::ExisteFichero(Fichero)) {
        CargarInf();
        Cm[1]->setFocus();
        return;
    }
    ui::informar(QStringLiteral("No existe el fichero: \r\r") + Fichero, kInfo);
    done(QDialog::Rejected);
}

void PresentaInf::CargarInf() {
    const QString texto = shell::LeerFichero(Fichero).value_or(QString());
    // CR LF comes first in the pattern so that it counts as one break and not two. Text ending in
    // a line break yields an empty last piece, which is dropped: "a", CR LF, "b", CR LF becomes
    // two lines.
    QStringList lineas = texto.split(QRegularExpression(QStringLiteral("\r\n|\n|\r")));
    if (!lineas.isEmpty() && lineas.last().isEmpty()) lineas.removeLast();
    QString salida;
    for (const QString& l : lineas) salida += QStringLiteral("     ") + l + QLatin1Char('\n');
    Cmp0->setPlainText(salida);
}

void PresentaInf::ImprimirInf() {
    if (!ui::elegirImpresoraActual(this)) return;
    QPrinter& impresora = ui::impresoraActual();
    QPainter p;
    if (!p.begin(&impresora)) {
        ui::informar(QStringLiteral("No se ha podido imprimir en ") + ui::nombreImpresoraActual(), kInfo);
        return;
    }
    const QRect area = impresora.pageLayout().paintRectPixels(impresora.resolution());
    QFont letra(QStringLiteral("Arial"), 11);
    letra.setBold(true);
    p.setFont(letra);
    int y = 0;
    // y is the top of the next line, and the ascent moves it to the baseline that drawText
    // expects. The page is turned before a line that would cross the bottom: with 1000 pixels of
    // height and lines of 60, the 17th would end at 1020 and goes to a new page. The height is
    // measured on each call because the font changes after the heading.
    auto linea = [&](const QString& t) {
        const int alto = p.fontMetrics().height();
        if (y + alto > area.height()) {
            impresora.newPage();
            y = 0;
        }
        p.drawText(0, y + p.fontMetrics().ascent(), t);
        y += alto;
    };
    linea(QString());
    linea(QStringLiteral("     ") + windowTitle());
    linea(QString());
    linea(QString());
    letra.setPointSize(9);
    letra.setBold(false);
    p.setFont(letra);
    // The text comes from the viewer and not from the file, so the printout keeps the five-space
    // margin added by CargarInf.
    for (const QString& l : Cmp0->toPlainText().split(QLatin1Char('\n'))) linea(l);
    p.end();
}

// ---- Connections ------------------------------------------------------------------------------

void ModuloImpresion(const QString& tag, EstadoImprimir& estado) {
    PDF32Trim w(estado, QApplication::activeWindow());
    w.Tag = tag;
    w.exec();
}

namespace {
// The print dialog's state when one is open; a blank one otherwise.
template <class W>
void mostrarModulo(const shell::PeticionVentana& p) {
    // Declared before the window, which holds a reference to it, so that it is destroyed after the
    // window.
    EstadoImprimir vacio;
    EstadoImprimir* estado = EstadoImprimirAbierto();
    W w(estado ? *estado : vacio, QApplication::activeWindow());
    w.Tag = p.tag;
    w.exec();
}
}  // namespace

void ConectarModulosImpresion() {
    shell::ConectarVentana(QString::fromLatin1(ventana::PDF32Trim), &mostrarModulo<PDF32Trim>);
    shell::ConectarVentana(QString::fromLatin1(shell::ventana::PDF32), &mostrarModulo<PDF32>);
    // The viewer needs no print state; textoPublico carries the path of the file to show.
    shell::ConectarVentana(QString::fromLatin1(ventana::PresentaInf), [](const shell::PeticionVentana& p) {
        PresentaInf w(QApplication::activeWindow());
        w.Tag = p.tag;
        w.Fichero = p.textoPublico;
        w.exec();
    });
}

}  // namespace tesmira::output
