/*
 * Runs three modal dialogs around filing a return electronically. The first copies a generated
 * file from the temporary folder to a chosen one and can hand the copy on for sending or for a
 * PDF. The second turns the answers stored for a taxpayer into "|"-joined lines, splits them into
 * a grid and lays a PDF button over the current row when its address passes the host check. The
 * third lists the installed certificates and leaves the chosen line in the shell's return value.
 * The shell builds them on request through the handlers connected at the end, and each fills
 * itself when shown, so its inputs must be set before exec().
 */
#include "output/dialogos_presentacion.h"

#include <algorithm>

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>
#include <QUrl>

#include "maintenance/carpetas_mnt.h"
#include "maintenance/consultas.h"
#include "output/escritores.h"
#include "output/imprimir.h"
#include "output/modulos_impresion.h"
#include "platform/db/basedatos.h"
#include "platform/text/formato.h"
#include "platform/ui/cursor_espera.h"
#include "platform/ui/dialogos.h"
#include "platform/ui/twips.h"
#include "shell/ajustes.h"
#include "shell/certificados.h"
#include "shell/correo.h"
#include "shell/errores.h"
#include "shell/estado_dialogos.h"
#include "shell/hosts_aeat.h"
#include "shell/opciones.h"
#include "shell/selec_dir.h"
#include "shell/teclas.h"
#include "shell/temas.h"

namespace tesmira::output {

namespace {

const QString kGeneral = QStringLiteral("General");
const QString kInfo = QStringLiteral("Información");

// Coordinates are twips, with one fixed height; the parent widget owns the label.
QLabel* etiqueta(QWidget* padre, const QString& texto, int x, int y, int ancho) {
    auto* l = new QLabel(texto, padre);
    ui::fijarGeometriaTwips(*l, x, y, ancho, 255);
    return l;
}

// `i` goes into the object name and matches the index in the dialog's CmOp array. Auto-default is
// off so that Enter in a field or list does not press a button: the event filters decide what
// Enter does.
QPushButton* boton(QWidget* padre, const char* texto, int i, int x, int y, int ancho) {
    auto* b = new QPushButton(QString::fromUtf8(texto), padre);
    b->setObjectName(QStringLiteral("CmOp_%1").arg(i));
    b->setAutoDefault(false);
    ui::fijarGeometriaTwips(*b, x, y, ancho, 420);
    return b;
}

// It takes no focus, so a click leaves the focus in the field beside it. Callers set its geometry.
QToolButton* picBrw(QWidget* padre, const QString& nombre, const QString& ayuda) {
    auto* b = new QToolButton(padre);
    b->setObjectName(nombre);
    b->setText(QStringLiteral("…"));
    b->setToolTip(ayuda);
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

}  // namespace

// ---- GrabaTelema -------------------------------------------------------------------------------

GrabaTelema::GrabaTelema(EstadoImprimir* estado, QWidget* padre) : QDialog(padre), estado_(estado) {
    // `estado` may be null and is not owned: Form_Activate and CmOp_Click both allow for it.
    setObjectName(QStringLiteral("GrabaTelema"));
    setWindowTitle(QStringLiteral("Telemática"));
    ui::fijarTamanoTwips(*this, 6900, 2940);
    setFixedSize(size());
    auto* titulo = etiqueta(this, QStringLiteral("Soporte individual"), 240, 150, 4000);
    QFont negrita = titulo->font();
    negrita.setBold(true);
    titulo->setFont(negrita);
    ShCmp = NuevoMarcoCampo(this);
    etiqueta(this, QStringLiteral("Fichero"), 240, 630, 1100);
    etiqueta(this, QStringLiteral("Directorio"), 240, 1050, 1100);
    const int anchos[] = {2100, 4650};
    for (int i = 0; i < 2; ++i) {
        Cmp[i] = new QLineEdit(this);
        Cmp[i]->setObjectName(QStringLiteral("Cmp_%1").arg(i));
        ui::fijarGeometriaTwips(*Cmp[i], 1380, 600 + 420 * i, anchos[i], 300);
        Cmp[i]->installEventFilter(this);
    }
    // A code of up to 9 characters, a point and the model.
    Cmp[0]->setMaxLength(13);
    // The click handler calls the method without a row number, as there is one browse button here.
    ImBrw[0] = picBrw(this, QStringLiteral("ImBrw_0"), QStringLiteral(" Seleccionar directorio "));
    ui::fijarGeometriaTwips(*ImBrw[0], 6120, 1020, 360, 300);
    connect(ImBrw[0], &QToolButton::clicked, this, [this] { ImBrw_Click(); });
    ChPdf = new QCheckBox(QStringLiteral("Imprimir PDF (No válido para su presentación)"), this);
    ChPdf->setObjectName(QStringLiteral("ChPdf"));
    ui::fijarGeometriaTwips(*ChPdf, 1380, 1470, 5100, 300);
    ChPdf->hide();
    // Created in their left-to-right order, not by index, because Qt's default tab order follows
    // creation.
    CmOp[1] = boton(this, "&Enviar AEAT", 1, 240, 2100, 1900);
    CmOp[2] = boton(this, "&Grabar ", 2, 2460, 2100, 1900);
    CmOp[0] = boton(this, "&Salir", 0, 4680, 2100, 1900);
    // Sending stays hidden until Form_Activate finds a model that offers it.
    CmOp[1]->hide();
    for (int i = 0; i < 3; ++i) connect(CmOp[i], &QPushButton::clicked, this, [this, i] { CmOp_Click(i); });
    shell::FormatoFormulario(this, 0, 0, true, true);
}

void GrabaTelema::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    Form_Activate();
}

void GrabaTelema::Form_Activate() {
    // A dialog can be shown more than once, for instance after being minimised. Without this guard
    // a second show would overwrite the name and folder already typed.
    if (activado_) return;
    activado_ = true;
    // The source is the temporary folder plus Tag, so Tag must be set before the dialog is shown.
    origen_ = shell::DirectorioTemporal() + Tag;
    ChPdf->hide();
    const QString lbCod = estado_ ? estado_->LbCod : QString();
    // The taxpayer code starts after the first 7 characters of LbCod, so fewer than 8 means there
    // is none. The file then keeps the name in Tag, and Modelo keeps the caller's value unless Tag
    // is a 7-character name beginning with 190.
    if (lbCod.size() < 8) {
        Cmp[0]->setText(Tag);
        if (Tag.size() == 7 && Tag.startsWith(QLatin1String("190"))) {
            CmOp[1]->show();
            Modelo = QStringLiteral("190");
        }
        if (Tag.startsWith(QLatin1String("347"))) ChPdf->show();
    } else {
        // Drops 7 leading characters, trims, and keeps at most 9. If what follows them is " 00125
        // ", the code is "00125", and with a Tag beginning "303" the proposed name is "00125.303".
        const QString codigo = lbCod.mid(7).trimmed().left(9);
        const QString lbModelo = estado_->LbModelo;
        // The model is the last three characters of a longer text; a text of three or fewer gives
        // an empty model, which offers neither sending nor the PDF box.
        const QString modelo = lbModelo.size() > 3 ? lbModelo.right(3) : QString();
        static const QStringList conEnvio = {QStringLiteral("303"), QStringLiteral("110"), QStringLiteral("180"),
                                             QStringLiteral("190"), QStringLiteral("184")};
        // This model fixes its own extension, while the others take theirs from the first three
        // characters of Tag.
        if (modelo == QLatin1String("390")) {
            Cmp[0]->setText(codigo + QStringLiteral(".390"));
            CmOp[1]->show();
        } else {
            Cmp[0]->setText(codigo + QLatin1Char('.') + Tag.left(3));
            if (modelo == QLatin1String("347")) {
                CmOp[1]->show();
                ChPdf->show();
            } else if (conEnvio.contains(modelo)) {
                CmOp[1]->show();
            }
        }
        // Replaces whatever the caller put in Modelo; CmOp_Click decides by this value.
        Modelo = modelo;
    }
    // The folder used last time, written by CmOp_Click; the temporary folder serves when none is
    // stored.
    const QString carpeta = shell::LeerIniLargo(shell::FicheroIni, kGeneral, QStringLiteral("PathInternet"));
    Cmp[1]->setText(carpeta.trimmed().isEmpty() ? shell::DirectorioTemporal() : carpeta);
    Cmp[0]->setFocus();
    shell::SeleccionarTexto(Cmp[0]);
}

void GrabaTelema::ImBrw_Click() {
    // The shell's return value is cleared before and after the picker so that nothing left in it
    // reaches another dialog. The folder comes from SelecDir's own result, and an empty one leaves
    // the field as it was.
    shell::limpiarValorRetorno();
    const QString r = shell::SelecDir(QStringLiteral("Seleccionar la Partición donde se desea copiar el archivo"),
                                      shell::DirectorioTemporal(), QStringLiteral("*.*"));
    if (!r.isEmpty()) Cmp[1]->setText(shell::ConBarraFinal(r));
    shell::limpiarValorRetorno();
}

// Button 0 leaves, 1 saves and sends, 2 just saves. Both saving paths share the checks and the
// copy; a failed check returns without done(), so the dialog stays open for a correction.
void GrabaTelema::CmOp_Click(int b) {
    if (b == 0) {
        done(QDialog::Rejected);
        return;
    }
    const QString nombre = Cmp[0]->text().trimmed();
    if (nombre.isEmpty()) {
        ui::informar(QStringLiteral("El nombre del fichero debe estar informado."), kInfo);
        Cmp[0]->setFocus();
        return;
    }
    if (!nombreFicheroValido(nombre)) {
        ui::informar(QStringLiteral("El nombre del fichero no es válido."), kInfo);
        Cmp[0]->setFocus();
        return;
    }
    if (Cmp[1]->text().trimmed().isEmpty()) {
        ui::informar(QStringLiteral("El directorio debe estar informado."), kInfo);
        Cmp[1]->setFocus();
        return;
    }
    // The closing separator is needed because the name is appended as plain text on the next line.
    const QString carpeta = shell::ConBarraFinal(Cmp[1]->text().trimmed());
    const QString destino = carpeta + nombre;
    // Source and target may be the same file under two spellings, hence the canonical paths. Going
    // on would remove the target, and with it the source, before the copy. The existence test
    // comes first because the canonical path of a missing file is empty, and two missing files
    // would compare equal.
    if (QFile::exists(destino) && QFileInfo(destino).canonicalFilePath() == QFileInfo(origen_).canonicalFilePath())
        return;
    if (!QFileInfo(carpeta).isDir()) {
        if (!ui::preguntarSiNo(QStringLiteral("El Directorio no existe. ¿Desea crearlo ahora?"), kInfo)) {
            Cmp[1]->setFocus();
            return;
        }
        if (!shell::CrearDirectorio(carpeta)) return;
    }
    // Stored before the copy, so the folder is remembered even when the copy fails.
    shell::GrabarIni(shell::FicheroIni, kGeneral, QStringLiteral("PathInternet"), carpeta);
    // QFile::copy does not overwrite, so an older file has to go first. If it cannot be removed,
    // the copy fails and the message below reports it.
    if (QFile::exists(destino)) QFile::remove(destino);
    if (!QFile::copy(origen_, destino)) {
        ui::informar(QStringLiteral("No se ha podido copiar el fichero a ") + destino, kInfo, ui::Icono::Exclamacion);
        return;
    }
    // Opened without a print state, the dialog lends an empty one that lives until this method
    // ends, since ConectarAEAT needs a reference.
    EstadoImprimir vacio;
    EstadoImprimir& estado = estado_ ? *estado_ : vacio;
    // Hands on the copy in the chosen folder, not the temporary original. A false result means no
    // delivery took place, and the user is told.
    auto entregar = [&](const QString& modelo, int modo) {
        EntregaAEAT e;
        e.fichero = destino;
        e.modelo = modelo;
        e.modo = modo;
        if (!ConectarAEAT(e, estado)) ui::informar(MensajeNoDisponible(), kInfo);
    };
    // Both saving buttons take this path when the box is shown and ticked. isHidden() reads the
    // box's own hide flag, whatever the state of the window around it. Returning without done()
    // keeps the dialog open, so the same return can still be saved or sent with the box cleared.
    if (Modelo == QLatin1String("347") && !ChPdf->isHidden() && ChPdf->isChecked()) {
        entregar(QStringLiteral("347"), 0);
        return;
    }
    if (b == 1) entregar(Modelo, 4);
    else ui::informar(QStringLiteral("El proceso de grabación ha terminado."), kInfo);
    // Removing a file that does not exist just returns false, so no existence test is needed.
    if (Modelo != QLatin1String("425")) QFile::remove(shell::DirectorioTemporal() + QStringLiteral("340Pre.las"));
    done(QDialog::Accepted);
}

bool GrabaTelema::eventFilter(QObject* o, QEvent* e) {
    for (QLineEdit* c : Cmp) {
        if (o != c) continue;
        // Selecting is put off until the current event is over, because the mouse click that gave
        // the focus would otherwise place the cursor and undo the selection. With the field as
        // context, the call is dropped if the field is destroyed first.
        if (e->type() == QEvent::FocusIn) QTimer::singleShot(0, c, [c] { shell::SeleccionarTexto(c); });
        if (e->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->key() == Qt::Key_Escape) {
            // Escape takes the same way out as the exit button, and returning true keeps QDialog
            // from handling the key again.
            CmOp_Click(0);
            return true;
        }
        if (FiltrarCampoDialogo(c, ShCmp, e)) return true;
    }
    return QDialog::eventFilter(o, e);
}

// ---- ModelosPresentados --------------------------------------------------------------------------

QString ValorIdRespuesta(const QString& clave, const QString& respuesta) {
    // The answer is a text of CRLF-separated lines. The first line containing the key, in any
    // letter case and at any position, gives everything after it, untrimmed: "Hora=" on
    // "HORA=10:30" returns "10:30". No match gives an empty string.
    for (const QString& linea : respuesta.split(QStringLiteral("\r\n"))) {
        const int i = linea.indexOf(clave, 0, Qt::CaseInsensitive);
        if (i >= 0) return linea.mid(i + clave.size());
    }
    return {};
}

bool DireccionDeLaAgencia(const QString& direccion) {
    // Requires a strictly formed https address with a host. A user part is refused because text
    // before an "@" can look like the host while the real one follows it.
    const QUrl url(direccion.trimmed(), QUrl::StrictMode);
    if (!url.isValid() || url.scheme() != QLatin1String("https") || url.host().isEmpty() || !url.userInfo().isEmpty())
        return false;
    const auto sede = shell::HostPlano(
        shell::LeerIni(shell::FicheroIni, kGeneral, QString::fromLatin1(shell::ini::kHostSedeElectronica)).trimmed());
    // The configured e-office host rules when HostPlano accepts it, otherwise the built-in
    // default. Port and letter case are dropped so that it compares with QUrl's host, which
    // carries no port.
    QString base = sede ? *sede : QString::fromLatin1(shell::kSedePorDefecto);
    base = base.section(QLatin1Char(':'), 0, 0).toLower();
    const QString host = url.host().toLower();
    if (host == base) return true;
    // The agency's other hosts share the e-office's domain (its name less the first label).
    static const QRegularExpression ip(QStringLiteral("^\\d{1,3}(\\.\\d{1,3}){3}$"));
    // A numeric host has no parent domain: dropping its first number would leave a suffix that
    // unrelated machines share. For these only the equal host, tested above, passes.
    if (ip.match(base).hasMatch()) return false;
    const QStringList partes = base.split(QLatin1Char('.'));
    // With three labels or more the first is dropped: "a.b.c" gives "b.c". A two-label base stays
    // whole, since "c" alone would admit a whole top-level domain.
    const QString dominio = partes.size() > 2 ? partes.mid(1).join(QLatin1Char('.')) : base;
    // The added point makes the match fall on a label boundary: for "b.c", "x.b.c" passes and
    // "xb.c" does not.
    return host == dominio || host.endsWith(QLatin1Char('.') + dominio);
}

QString LineaModeloPresentado(const QString& modelo, const QString& periodo, long long contador,
                              const QString& respuesta) {
    // A date that fits none of the three patterns stays as it came; the first pattern that reads
    // it wins, and the date is rewritten in the program's format.
    QString fecha = ValorIdRespuesta(QStringLiteral("Fecha="), respuesta).trimmed();
    for (const char* patron : {"dd-mm-yyyy", "dd/mm/yyyy", "yyyy-mm-dd"})
        if (const auto d = texto::leerFecha(fecha, QString::fromLatin1(patron))) {
            fecha = texto::formatearFecha(*d);
            break;
        }
    // Nine fields in the order of the grid's columns. The seventh is empty because the PDF button
    // is laid over that cell, and the ninth holds the address that FilaCambiada and PcDg_Click
    // read back by index 8.
    const QStringList columnas{modelo,
                               periodo,
                               fecha + QStringLiteral("  ") + ValorIdRespuesta(QStringLiteral("Hora="), respuesta),
                               ValorIdRespuesta(QStringLiteral("Justificante="), respuesta),
                               ValorIdRespuesta(QStringLiteral("NRCPago="), respuesta),
                               ValorIdRespuesta(QStringLiteral("ImporteAIngresar="), respuesta),
                               QString(),
                               QString::number(contador),
                               ValorIdRespuesta(QStringLiteral("urlpdf="), respuesta)};
    return columnas.join(QLatin1Char('|'));
}

ModelosPresentados::ModelosPresentados(QWidget* padre) : QDialog(padre) {
    // CargarModelosPresentados also uses this object name as the module name it passes to
    // Reintentando.
    setObjectName(QStringLiteral("ModelosPresentados"));
    setWindowTitle(QStringLiteral("Modelos Presentados"));
    ui::fijarTamanoTwips(*this, 13200, 6600);
    etiqueta(this, QStringLiteral("Código"), 240, 270, 1000);
    etiqueta(this, QStringLiteral("N I F"), 3000, 270, 700);
    etiqueta(this, QStringLiteral(" Razón Social"), 5400, 270, 1300);
    const int xs[] = {1080, 3720, 6720}, anchos[] = {1300, 1500, 6240};
    for (int i = 0; i < 3; ++i) {
        Cmp[i] = new QLineEdit(this);
        Cmp[i]->setObjectName(QStringLiteral("Cmp_%1").arg(i));
        ui::fijarGeometriaTwips(*Cmp[i], xs[i], 240, anchos[i], 300);
        // The tax number and name are for display: they stay read-only even after CargarCodigo
        // enables them.
        if (i > 0) {
            Cmp[i]->setReadOnly(true);
            Cmp[i]->setEnabled(false);
        }
    }
    Cmp[0]->setMaxLength(9);
    Cmp[0]->installEventFilter(this);
    ImBrw = picBrw(this, QStringLiteral("ImBrw"), QStringLiteral(" Ctrl+L  Lista de Códigos "));
    ui::fijarGeometriaTwips(*ImBrw, 2430, 240, 360, 300);
    connect(ImBrw, &QToolButton::clicked, this, [this] { ImBrw_Click(); });

    DbGrid = new QTableWidget(0, 9, this);
    DbGrid->setObjectName(QStringLiteral("DbGrid"));
    // The headings must keep the field order of LineaModeloPresentado, as the lines are split into
    // cells by position.
    DbGrid->setHorizontalHeaderLabels({QStringLiteral("Modelo"), QStringLiteral("Periodo"),
                                       QStringLiteral("Fecha - Hora"), QStringLiteral("Justificante"),
                                       QStringLiteral("NCR"), QStringLiteral("Importe "), QStringLiteral("PDF"),
                                       QStringLiteral("Cont"), QStringLiteral("Ubicación del fichero PDF")});
    DbGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DbGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    DbGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    DbGrid->verticalHeader()->setDefaultSectionSize(ui::aPixeles(280));
    DbGrid->verticalHeader()->hide();
    DbGrid->horizontalHeader()->setStretchLastSection(true);
    const int anchosCol[] = {900, 900, 1900, 1900, 1700, 1300, 500, 600, 3200};
    for (int c = 0; c < 9; ++c) DbGrid->setColumnWidth(c, ui::aPixeles(anchosCol[c]));
    ui::fijarGeometriaTwips(*DbGrid, 240, 720, 12720, 5040);
    DbGrid->setEnabled(false);
    // The PDF button is a child of the dialog, not of the grid, so it does not move with the
    // cells. A change of row and either scroll bar must each place it again.
    connect(DbGrid, &QTableWidget::currentCellChanged, this, [this] { FilaCambiada(); });
    connect(DbGrid->horizontalScrollBar(), &QScrollBar::valueChanged, this, [this] { FilaCambiada(); });
    connect(DbGrid->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { FilaCambiada(); });

    PcDg = new QToolButton(this);
    PcDg->setObjectName(QStringLiteral("PcDg"));
    PcDg->setText(QStringLiteral("PDF"));
    PcDg->setToolTip(QStringLiteral("Ver PDF del modelo ... "));
    PcDg->setFocusPolicy(Qt::NoFocus);
    PcDg->hide();
    connect(PcDg, &QToolButton::clicked, this, [this] { PcDg_Click(); });

    CmOp[0] = boton(this, "&Salir", 0, 11400, 5940, 1560);
    connect(CmOp[0], &QPushButton::clicked, this, [this] { done(QDialog::Rejected); });
    DbGrid->installEventFilter(this);
    shell::FormatoFormulario(this, 0, 0, true, true);
}

void ModelosPresentados::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    Form_Activate();
}

void ModelosPresentados::resizeEvent(QResizeEvent* e) {
    QDialog::resizeEvent(e);
    // A new window size can change which cells are in view, so the button is placed again.
    FilaCambiada();
}

void ModelosPresentados::Form_Activate() {
    if (activado_) return;
    activado_ = true;
    Cmp[0]->setText(shell::LeerIni(shell::FicheroIni, kGeneral, QStringLiteral("UltimoCodigoQOR")));
    ui::cursorNormal();
    // Gaining the focus runs vaciar() through the event filter; that leaves this field alone, so
    // the code just loaded survives.
    Cmp[0]->setFocus();
    shell::SeleccionarTexto(Cmp[0]);
}

// Returns the dialog to waiting for a code, undoing what CargarCodigo shows and enables. The code
// field and Ls are left as they are; the next load clears Ls.
void ModelosPresentados::vaciar() {
    ImBrw->show();
    Cmp[1]->clear();
    Cmp[2]->clear();
    Cmp[1]->setEnabled(false);
    Cmp[2]->setEnabled(false);
    DbGrid->setRowCount(0);
    DbGrid->setEnabled(false);
    PcDg->hide();
}

bool ModelosPresentados::CargarModelosPresentados(const QString& codigo) {
    // Cleared before anything can fail, so a failed load leaves no lines of the previous taxpayer.
    // CargarCodigo goes by whether Ls is empty, not by the result.
    Ls.clear();
    db::Database* apl = mnt::basesDatosMnt().apl;
    if (!apl) return false;
    const QString modulo = objectName();
    const QString rutina = QStringLiteral("CargarModelosPresentados%()");
    db::Recordset rs;
    if (shell::Reintentando(modulo, rutina, QStringLiteral("ModelosPresentados"), [&] {
            rs = apl->openRecordset(QStringLiteral("SELECT * FROM ") + apl->table(QStringLiteral("ModelosPresentados")) +
                                        QStringLiteral(" WHERE Codigo = ? ORDER BY Modelo, Tipo, Contador"),
                                    {codigo}, db::RecordsetType::Snapshot);
        }) != shell::kHecho)
        return false;
    while (!rs.eof()) {
        bool seguir = true;
        if (shell::Reintentando(modulo, rutina, QStringLiteral("ModelosPresentados"), [&] {
                const QString respuesta = rs[QStringLiteral("Respuesta")].toString();
                // Records with a blank answer add no line. moveNext stands outside this condition
                // so that they are still passed over.
                if (!respuesta.trimmed().isEmpty())
                    Ls << LineaModeloPresentado(rs[QStringLiteral("Modelo")].toString(),
                                                rs[QStringLiteral("Tipo")].toString(),
                                                rs[QStringLiteral("Contador")].toInt(), respuesta);
                rs.moveNext();
            }) != shell::kHecho)
            seguir = false;
        // A step that did not finish may not have advanced the record, so going on could loop for
        // ever. The lines read so far are kept and the method still returns true.
        if (!seguir) break;
    }
    // The list keeps its lines in text order, as a sorted list box does.
    std::stable_sort(Ls.begin(), Ls.end(),
                     [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    return true;
}

void ModelosPresentados::CargarCodigo() {
    const QString codigo = Cmp[0]->text().trimmed();
    // Must come before the taxpayer recordset is read below, since the tax number and name are
    // taken from its current record.
    if (!mnt::SituarContribuyente(codigo)) {
        ui::informar(QStringLiteral("El código no existe."), kInfo);
        return;
    }
    const db::Recordset* rc = mnt::basesDatosMnt().rsContribuyentes;
    Cmp[1]->setText(rc ? (*rc)[QStringLiteral("Nif")].toString() : QString());
    Cmp[2]->setText(rc ? mnt::NombreCompleto(*rc) : QString());
    {
        // The block ends the wait cursor before a message can appear.
        ui::CursorEspera espera;
        CargarModelosPresentados(codigo);
    }
    if (Ls.isEmpty()) {
        ui::cursorNormal();
        ui::informar(QStringLiteral("No existen modelos presentados del código ") + codigo, kInfo);
        return;
    }
    // Going through zero rows discards the old cells first; the table owns the new items.
    DbGrid->setRowCount(0);
    DbGrid->setRowCount(static_cast<int>(Ls.size()));
    for (int f = 0; f < Ls.size(); ++f) {
        const QStringList c = Ls[f].split(QLatin1Char('|'));
        // value() gives an empty text for a missing field, so a short line still fills nine cells.
        for (int col = 0; col < 9; ++col) DbGrid->setItem(f, col, new QTableWidgetItem(c.value(col)));
    }
    ImBrw->hide();
    Cmp[1]->setEnabled(true);
    Cmp[2]->setEnabled(true);
    // Enabling comes first: a disabled grid cannot take the focus, and FilaCambiada shows no
    // button over it.
    DbGrid->setEnabled(true);
    DbGrid->setFocus();
    DbGrid->setCurrentCell(0, 0);
    // Setting the current cell signals only when it changes, so this call covers a first cell that
    // was already current.
    FilaCambiada();
}

void ModelosPresentados::FilaCambiada() {
    // The grid's signals are connected before the button is created, so a call may come while one
    // of the two is still missing.
    if (!PcDg || !DbGrid) return;
    // Hidden first, so every early return below leaves no button over the wrong row.
    PcDg->hide();
    const int f = DbGrid->currentRow();
    if (f < 0 || !DbGrid->isEnabled()) return;
    const QTableWidgetItem* url = DbGrid->item(f, 8);
    if (!url || url->text().trimmed().isEmpty() || !DireccionDeLaAgencia(url->text())) return;
    const QRect celda = DbGrid->visualRect(DbGrid->model()->index(f, 6));
    // The PDF column may be scrolled out of view; the button would then lie over something else.
    if (!celda.isValid() || !DbGrid->viewport()->rect().intersects(celda)) return;
    // The cell's position is relative to the grid's viewport, while the button is placed in the
    // dialog's coordinates.
    const QPoint origen = DbGrid->viewport()->mapTo(this, celda.topLeft());
    PcDg->setGeometry(origen.x(), origen.y(), celda.width() + ui::aPixeles(15), celda.height());
    PcDg->show();
    PcDg->raise();
}

void ModelosPresentados::PcDg_Click() {
    const int f = DbGrid->currentRow();
    if (f < 0 || !DbGrid->item(f, 8)) return;
    const QString url = DbGrid->item(f, 8)->text().trimmed();
    // The address is checked again here because it is read from the row current at the click.
    if (DireccionDeLaAgencia(url)) shell::AbrirPaginaWeb(url);
}

void ModelosPresentados::ImBrw_Click() {
    if (!shell::HayContribuyentes()) return;
    ui::cursorNormal();
    const QString codigo = mnt::LlamarBrw(QString::fromLatin1(shell::ventana::EntradaDatos), QString());
    if (!codigo.isEmpty()) Cmp[0]->setText(codigo);
    // The focus returns to the code even when the list gave nothing; the user still has to press
    // Enter to load.
    Cmp[0]->setFocus();
}

bool ModelosPresentados::eventFilter(QObject* o, QEvent* e) {
    if (o == Cmp[0]) {
        if (e->type() == QEvent::FocusIn) {
            QTimer::singleShot(0, Cmp[0], [this] { shell::SeleccionarTexto(Cmp[0]); });
            // Coming back to the code field drops the results on show, so a list cannot remain
            // beside a code being changed.
            vaciar();
        } else if (e->type() == QEvent::KeyPress) {
            auto* ke = static_cast<QKeyEvent*>(e);
            if (ke->key() == Qt::Key_Escape) {
                done(QDialog::Rejected);
                return true;
            }
            if (ke->key() == Qt::Key_L && (ke->modifiers() & Qt::ControlModifier)) {
                ImBrw_Click();
                return true;
            }
            if (ke->key() == Qt::Key_Return || ke->key() == Qt::Key_Enter) {
                CargarCodigo();
                return true;
            }
        }
    } else if (o == DbGrid && e->type() == QEvent::KeyPress &&
               static_cast<QKeyEvent*>(e)->key() == Qt::Key_Escape) {
        // Escape works in two steps: from the grid it goes back to the code, which empties the
        // results, and from the code it closes the dialog.
        Cmp[0]->setFocus();
        return true;
    }
    return QDialog::eventFilter(o, e);
}

// ---- Certificados ------------------------------------------------------------------------------

Certificados::Certificados(QWidget* padre) : QDialog(padre) {
    setObjectName(QStringLiteral("Certificados"));
    setWindowTitle(QStringLiteral("Selecione un Certificado"));
    ui::fijarTamanoTwips(*this, 8400, 4200);
    setFixedSize(size());
    etiqueta(this, QStringLiteral("Lista de certificados electrónicos instalados"), 240, 150, 7800);
    List1 = new QListWidget(this);
    List1->setObjectName(QStringLiteral("List1"));
    // Rows stand in text order, whatever order the certificate list came in.
    List1->setSortingEnabled(true);
    QFont letra(QStringLiteral("Courier New"));
    letra.setPointSizeF(11.25);
    List1->setFont(letra);
    ui::fijarGeometriaTwips(*List1, 240, 480, 7920, 2820);
    List1->installEventFilter(this);
    connect(List1, &QListWidget::itemDoubleClicked, this, [this] { Aceptar(); });
    CmOp[1] = boton(this, "&Aceptar", 1, 4920, 3480, 1500);
    CmOp[0] = boton(this, "&Cancelar", 0, 6660, 3480, 1500);
    connect(CmOp[1], &QPushButton::clicked, this, [this] { Aceptar(); });
    connect(CmOp[0], &QPushButton::clicked, this, [this] { done(QDialog::Rejected); });
    shell::FormatoFormulario(this, 0, 0, true, true);
    ui::cursorNormal();
}

void Certificados::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    // Every activation; after the window is up, so that closing at once works.
    QTimer::singleShot(0, this, [this] { Form_Activate(); });
}

void Certificados::Form_Activate() {
    // There is no once-only guard here, so the list is read afresh on each show; without clearing,
    // the certificates would appear twice.
    List1->clear();
    const QString lista = shell::ListaCertificados();
    for (const QString& l : lista.split(QStringLiteral("\r\n")))
        if (!l.trimmed().isEmpty()) List1->addItem(l);
    if (List1->count() == 0) {
        ui::informar(QStringLiteral("No se ha encontrado ningún certificado electrónico."), kInfo);
        done(QDialog::Rejected);
        return;
    }
    // A current row lets Enter or the accept button work at once.
    List1->setCurrentRow(0);
    List1->setFocus();
}

void Certificados::Aceptar() {
    // The whole line shown goes into the shell's return value, where the opener finds it. With no
    // current row nothing is stored, though the dialog still closes as accepted.
    if (const QListWidgetItem* i = List1->currentItem()) shell::ponerValorRetorno(i->text());
    done(QDialog::Accepted);
}

bool Certificados::eventFilter(QObject* o, QEvent* e) {
    if (o == List1 && e->type() == QEvent::KeyPress) {
        const int k = static_cast<QKeyEvent*>(e)->key();
        // Only Enter is taken here; Escape passes on to QDialog, which rejects.
        if (k == Qt::Key_Return || k == Qt::Key_Enter) {
            Aceptar();
            return true;
        }
    }
    return QDialog::eventFilter(o, e);
}

// ---- Connections --------------------------------------------------------------------------------

void ConectarDialogosPresentacion() {
    shell::ConectarVentana(QString::fromLatin1(ventana::GrabaTelema), [](const shell::PeticionVentana& p) {
        // The print state is looked up at each opening and may be null. Modelo and Tag are set
        // before exec() because Form_Activate reads them on the first show.
        GrabaTelema w(EstadoImprimirAbierto(), QApplication::activeWindow());
        w.Modelo = p.textoPublico;
        w.Tag = p.tag;
        w.exec();
    });
    shell::ConectarVentana(QString::fromLatin1(shell::ventana::ModelosPresentados), [](const shell::PeticionVentana&) {
        ModelosPresentados w(QApplication::activeWindow());
        w.exec();
    });
    shell::ConectarVentana(QString::fromLatin1(ventana::Certificados), [](const shell::PeticionVentana&) {
        // The result of exec() is not passed back: the choice travels through the shell's return
        // value that Aceptar sets.
        Certificados w(QApplication::activeWindow());
        w.exec();
    });
}

}  // namespace tesmira::output
