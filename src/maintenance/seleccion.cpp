/*
 * Small modal dialogs that ask for a taxpayer, a partner, a period or a VAT activity and hand the
 * choice back as one string. The rules and answer formats are free functions without widgets; the
 * dialogs call them and keep only the screen state. DialogoSeleccion routes focus, keys and the
 * search icon to hooks that three of the dialogs fill in, while SelecIVA stands apart. Validation
 * moves the shared taxpayer recordset to the typed code, and later reads depend on that position.
 * The functions at the end set the tag, run the dialog and return its answer, which is empty on
 * cancel except for SelecIVA, where closing by any means answers.
 */
#include "maintenance/seleccion.h"

#include <QApplication>
#include <QCheckBox>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include "maintenance/brw_llamada.h"
#include "maintenance/consultas.h"
#include "maintenance/validaciones.h"
#include "platform/ui/cursor_espera.h"
#include "platform/ui/dialogos.h"
#include "platform/ui/twips.h"
#include "shell/ajustes.h"
#include "shell/errores.h"
#include "shell/estado_dialogos.h"
#include "shell/teclas.h"
#include "shell/temas.h"

namespace tesmira::mnt {

namespace {

// One ini entry serves all the dialogs here: a code accepted in SelecCodigo or SelecSocio is
// offered next time in the others too.
const QString kUltimoCodigo = QStringLiteral("UltimoCodigoQOR");
const QString kNoSocCivil = QStringLiteral("(no es Soc.Civil)");
const QString kErrorPeriodo = QStringLiteral("- El valor del período ha de ser  1, 2, 3 ó 4.");
const QString kTooltipBrw = QStringLiteral(" Ctrl+L  Lista de Códigos ");

QString leerUltimoCodigo() {
    return shell::LeerIni(shell::FicheroIni, QString::fromLatin1(shell::ini::kGeneral), kUltimoCodigo);
}

void grabarUltimoCodigo(const QString& codigo) {
    shell::GrabarIni(shell::FicheroIni, QString::fromLatin1(shell::ini::kGeneral), kUltimoCodigo, codigo.trimmed());
}

bool esUnoDe(const QString& valor, std::initializer_list<const char*> lista) {
    for (const char* v : lista)
        if (valor == QLatin1String(v)) return true;
    return false;
}

// A text field of the shared taxpayer row (the recordset stands on it).
QString campoContribuyente(const char* campo) {
    // Meaningful only after SituarContribuyente has returned true for the wanted code; before that
    // the row may belong to another taxpayer. Without a recordset the result is "".
    db::Recordset* rs = basesDatosMnt().rsContribuyentes;
    return rs ? rs->value(QString::fromLatin1(campo)).toString().trimmed() : QString();
}

QLabel* etiqueta(QWidget* padre, int i, const QString& texto, int x, int y, int ancho) {
    auto* l = new QLabel(texto, padre);
    l->setObjectName(QStringLiteral("Lb%1").arg(i));
    ui::fijarGeometriaTwips(*l, x, y, ancho, 285);
    return l;
}

QLineEdit* caja(QWidget* padre, int i, int longitud, int x, int y, int ancho) {
    auto* c = new QLineEdit(padre);
    c->setObjectName(QStringLiteral("Cmp%1").arg(i));
    c->setMaxLength(longitud);
    ui::fijarGeometriaTwips(*c, x, y, ancho, 315);
    return c;
}

QPushButton* boton(QWidget* padre, int i, const QString& texto, int x, int y) {
    auto* b = new QPushButton(texto, padre);
    b->setObjectName(QStringLiteral("CmOp%1").arg(i));
    // Keeps the button from becoming the default one when Enter is pressed; Enter in a box is
    // decided by intro.
    b->setAutoDefault(false);
    ui::fijarGeometriaTwips(*b, x, y, 1300, 400);
    return b;
}

QFrame* marco(QWidget* padre) {
    auto* f = new QFrame(padre);
    f->setObjectName(QStringLiteral("ShCmp"));
    f->setFrameShape(QFrame::Box);
    f->hide();
    return f;
}

}  // namespace

// ------------------------------------------------------------------ rules

QString TagSeleccionImpreso(const QString& etiquetaModelo, bool cambioCodigo) {
    // The first letter wins over cambioCodigo: a label starting with "A" gives "A" even after a
    // change of code.
    if (etiquetaModelo.startsWith(QLatin1Char('A'))) return QStringLiteral("A");
    if (cambioCodigo) return QStringLiteral("1");
    // The label is one letter followed by the model, so the model starts at position 1: "T311"
    // gives "311" and so the tag "4", while "T303" gives an empty tag.
    const QString modelo = etiquetaModelo.mid(1);
    return modelo == QLatin1String("311") || modelo == QLatin1String("371") ? QStringLiteral("4") : QString();
}

bool PideSocio(const QString& modelo) {
    const QString m = modelo.trimmed();
    return m == QLatin1String("130") || m == QLatin1String("131");
}

// The same tag is also the initial text of the period box. "4" is thus shown but cannot be
// changed, "A" is kept in a hidden box, and other tags, the empty one included, leave the box open
// for typing.
CajaPeriodo EstadoCajaPeriodo(const QString& tag) {
    if (tag == QLatin1String("A")) return CajaPeriodo::Oculta;
    if (tag == QLatin1String("4")) return CajaPeriodo::Deshabilitada;
    return CajaPeriodo::Visible;
}

// One character for a quarter, two for a month. Only an empty value or exactly "No" counts as
// quarterly here.
int LongitudPeriodo349(const QString& ivaMensual) {
    const QString t = ivaMensual.trimmed();
    return t.isEmpty() || t == QLatin1String("No") ? 1 : 2;
}

// Returns the period to leave in the box and an error, empty when it is valid. Models outside the
// list of five take quarters only; for the five, the taxpayer's IVAMensual decides between months
// and quarters.
PeriodoComprobado ComprobarPeriodo(const QString& modelo, const QString& periodo, const QString& ivaMensual) {
    const QString m = modelo.trimmed();
    const QString p = periodo.trimmed();
    if (!esUnoDe(m, {"303", "340", "110", "349", "115"})) {
        if (!esUnoDe(p, {"1", "2", "3", "4"})) return {periodo, kErrorPeriodo};
        // Models 310 and 370 have three quarters, so a "4" that passed the general check is
        // refused here.
        if (p == QLatin1String("4") && (m == QLatin1String("310") || m == QLatin1String("370")))
            return {periodo, QStringLiteral("- El 4º período no existe para este modelo.")};
        return {periodo, {}};
    }
    if (ivaMensual.trimmed() == QStringLiteral("Sí")) {
        // Pads to two digits: "3" becomes "003" and then "03", and "12" stays "12". An empty
        // period becomes "00" and is refused. The padded month is returned even with an error, so
        // the box shows it.
        const QString mes = (QStringLiteral("00") + p).right(2);
        const bool bien = esUnoDe(mes, {"01", "02", "03", "04", "05", "06", "07", "08", "09", "10", "11", "12"});
        return {mes, bien ? QString() : QStringLiteral("- El valor del mes ha de ser 1 a 12.")};
    }
    // Besides the four quarters, these five models also accept "A" as period.
    if (!esUnoDe(p, {"1", "2", "3", "4", "A"})) return {periodo, kErrorPeriodo};
    return {periodo, {}};
}

QString ComprobarTrimestre(const QString& trimestre) {
    const QString t = trimestre.trimmed();
    // Compares as text, not as a number, and relies on the trimester box holding a single
    // character. An empty value sorts before "1" and is refused.
    if (t.compare(QLatin1String("1")) >= 0 && t.compare(QLatin1String("4")) <= 0) return {};
    return QStringLiteral("- El valor del trimestre ha de ser  1,2,3 ó 4.");
}

QString RespuestaSelecCodigo(const QString& periodo, const QString& codigo) {
    // The period goes before the code: period "03" and code "125" give "E,03,125".
    return QStringLiteral("E,") + periodo + QLatin1Char(',') + codigo;
}

QString RespuestaSelecSocio(bool socio, const QString& trimestre, const QString& empresa, const QString& nif,
                            const QString& fechaValidez) {
    // The first letter tells the reader whether the fourth field is a partner: with "E" it holds
    // whatever the disabled box shows, which can be kNoSocCivil. The company is padded to nine
    // characters, so "125" takes six blanks, and the date comes last, possibly empty.
    return QStringList{socio ? QStringLiteral("S") : QStringLiteral("E"), trimestre,
                       empresa.trimmed().leftJustified(9, QLatin1Char(' ')), nif, fechaValidez}
        .join(QLatin1Char(','));
}

QString RespuestaSelecUnCodigo(const QString& tag, bool excel, const QString& codigo) {
    // Only the "BI" tag carries the Excel choice in front, as in "1|125"; with other tags the
    // answer is the bare code.
    if (tag == QLatin1String("BI")) return (excel ? QStringLiteral("1|") : QStringLiteral("0|")) + codigo;
    return codigo;
}

std::vector<ActividadSeleccion> ActividadesDeTag(const QString& tagCm340) {
    const QStringList piezas = tagCm340.split(QLatin1Char('|'));
    std::vector<ActividadSeleccion> v;
    // The tag is a flat run of three pieces per activity. "12|Comercio|3|845|Hotel|7" gives two
    // entries: "12" padded to eight, two blanks and "Comercio" with counter "3", then "845" with
    // "7". A first piece longer than eight is cut, and an incomplete group at the end is dropped.
    for (qsizetype i = 0; i + 2 < piezas.size(); i += 3)
        v.push_back({piezas[i].leftJustified(8, QLatin1Char(' '), true) + QStringLiteral("  ") + piezas[i + 1],
                     piezas[i + 2]});
    return v;
}

// ------------------------------------------------------------------ shared behaviour

DialogoSeleccion::DialogoSeleccion(QWidget* padre) : QDialog(padre) {
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setWindowTitle(QStringLiteral("Seleccionar ..."));
}

// Registers a box under the index that the hooks alEntrar and intro will receive. The two vectors
// grow together, so an index valid in one is valid in the other. esCodigo marks the boxes where
// Ctrl+L opens a list.
void DialogoSeleccion::prepararCaja(QLineEdit* c, int indice, bool esCodigo) {
    if (static_cast<int>(cajas_.size()) <= indice) {
        cajas_.resize(indice + 1, nullptr);
        esCodigo_.resize(indice + 1, false);
    }
    cajas_[indice] = c;
    esCodigo_[indice] = esCodigo;
    QPalette pal = c->palette();
    pal.setColor(QPalette::Text, shell::ColorTexto2);
    pal.setColor(QPalette::Base, shell::ColorFondo3);
    c->setPalette(pal);
    c->installEventFilter(this);
}

void DialogoSeleccion::prepararImBrw(QLabel* icono) {
    iconoBrw_ = icono;
    icono->setObjectName(QStringLiteral("ImBrw"));
    icono->setPixmap(shell::MenuConIconos::instancia().imagen(shell::ImagenTema::ImBuscar));
    icono->setToolTip(kTooltipBrw);
    icono->setCursor(Qt::PointingHandCursor);
    // A label has no click signal, so its mouse events reach ImBrwClick through the event filter.
    icono->installEventFilter(this);
}

// True means there was nothing to report, so callers use the result directly as "valid".
bool DialogoSeleccion::mostrarLineas(const QStringList& lineas) {
    if (lineas.isEmpty()) return true;
    ui::informar(TextoValidaciones(lineas), QStringLiteral("Validaciones"));
    return false;
}

void DialogoSeleccion::alEntrar(int) {}

void DialogoSeleccion::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    // The first load waits for the show because the tag is set after construction and
    // primeraActivacion is a virtual hook, which the base constructor could not reach in the
    // derived class. Showing again does not reset the boxes.
    if (primeraVez_) {
        primeraVez_ = false;
        primeraActivacion();
        ui::cursorNormal();
    }
}

bool DialogoSeleccion::eventFilter(QObject* objeto, QEvent* evento) {
    if (objeto == iconoBrw_ && evento->type() == QEvent::MouseButtonRelease) {
        ImBrwClick();
        return true;
    }
    int indice = -1;
    for (size_t i = 0; i < cajas_.size(); ++i)
        if (cajas_[i] == objeto) indice = static_cast<int>(i);
    // The buttons and other widgets are not registered as boxes and keep their normal key
    // handling.
    if (indice < 0) return QDialog::eventFilter(objeto, evento);
    QLineEdit* c = cajas_[indice];
    switch (evento->type()) {
        case QEvent::FocusIn:
            shell::SeleccionarTexto(c);
            // SelecUnCodigo sets no frame, so the frame is optional here and in FocusOut.
            if (marcoFoco_) {
                const QRect r = ui::aTwips(c->geometry());
                ui::fijarGeometriaTwips(*marcoFoco_, r.x() - 15, r.y() - 15, r.width() + 30, r.height() + 30);
                marcoFoco_->show();
                marcoFoco_->lower();
            }
            alEntrar(indice);
            break;
        case QEvent::FocusOut:
            if (marcoFoco_) marcoFoco_->hide();
            break;
        case QEvent::KeyPress: {
            auto* k = static_cast<QKeyEvent*>(evento);
            // Enter is consumed here and each dialog decides in intro whether it moves on or
            // accepts.
            if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
                intro(indice);
                return true;
            }
            if (k->key() == Qt::Key_Escape) {
                reject();
                return true;
            }
            // The key is consumed in every box, but opens the list only where the box holds a
            // code.
            if (k->key() == Qt::Key_L && k->modifiers() == Qt::ControlModifier) {
                if (esCodigo_[indice]) ImBrwClick();
                return true;
            }
            int tecla = k->key();
            switch (shell::ProcesarTecla(tecla, k->modifiers())) {
                case shell::AccionTecla::Siguiente: shell::moverFoco(qobject_cast<QWidget*>(objeto), true); return true;
                case shell::AccionTecla::Anterior: shell::moverFoco(qobject_cast<QWidget*>(objeto), false); return true;
                case shell::AccionTecla::Ayuda: shell::MostrarAyuda(); return true;
                case shell::AccionTecla::Ninguna: break;
            }
            break;
        }
        default: break;
    }
    return QDialog::eventFilter(objeto, evento);
}

// ------------------------------------------------------------------ SelecCodigo

SelecCodigo::SelecCodigo(QWidget* padre) : DialogoSeleccion(padre) {
    setObjectName(QStringLiteral("SelecCodigo"));
    ShCmp = marco(this);
    marcoFoco_ = ShCmp;
    Lb[0] = etiqueta(this, 0, QStringLiteral("Código"), 300, 300, 900);
    Cmp[0] = caja(this, 0, 9, 1300, 270, 1500);
    ImBrw = new QLabel(this);
    ui::fijarGeometriaTwips(*ImBrw, 2880, 270, 315, 315);
    Lb[1] = etiqueta(this, 1, QStringLiteral("Período"), 300, 750, 900);
    // Two characters leave room for a month such as "12"; Validaciones may later narrow the box
    // for model 349.
    Cmp[1] = caja(this, 1, 2, 1300, 720, 500);
    Cmp[1]->setAlignment(Qt::AlignHCenter);
    CmOp[1] = boton(this, 1, QStringLiteral("&Aceptar"), 420, 1300);
    CmOp[0] = boton(this, 0, QStringLiteral("&Salir"), 1850, 1300);
    ui::fijarTamanoTwips(*this, 3600, 1900);
    setFixedSize(size());
    setTabOrder(Cmp[0], Cmp[1]);
    setTabOrder(Cmp[1], CmOp[1]);
    setTabOrder(CmOp[1], CmOp[0]);

    shell::FormatoFormulario(this, 0, 0, true, true);
    prepararCaja(Cmp[0], 0, true);
    prepararCaja(Cmp[1], 1, false);
    prepararImBrw(ImBrw);
    connect(CmOp[1], &QPushButton::clicked, this, &SelecCodigo::Aceptar);
    connect(CmOp[0], &QPushButton::clicked, this, &SelecCodigo::Salir);
}

void SelecCodigo::primeraActivacion() {
    Cmp[0]->setText(leerUltimoCodigo());
    // With tag "A" the period box is hidden but keeps this text, so Aceptar still answers "E,A,"
    // and the code.
    Cmp[1]->setText(tag_);
    switch (EstadoCajaPeriodo(tag_)) {
        case CajaPeriodo::Oculta:
            Cmp[1]->hide();
            Lb[1]->hide();
            break;
        case CajaPeriodo::Deshabilitada: Cmp[1]->setEnabled(false); break;
        case CajaPeriodo::Visible: break;
    }
    Cmp[0]->setFocus();
}

void SelecCodigo::alEntrar(int caja) { ImBrw->setVisible(caja == 0); }

void SelecCodigo::intro(int caja) {
    // Enter accepts from the last box that can be used. When the period is hidden or disabled,
    // that is already the code box.
    if (caja == 1 || Cmp[1]->isHidden() || !Cmp[1]->isEnabled())
        Aceptar();
    else
        shell::moverFoco(Cmp[caja], true);
}

void SelecCodigo::ImBrwClick() {
    const QString codigo = BrwCodigoContribuyente();
    // An empty result means nothing was chosen in the list, and the typed code stays.
    if (!codigo.isEmpty()) Cmp[0]->setText(codigo);
    Cmp[0]->setFocus();
}

// Stops at the first problem: the period is checked only when the code exists, since its rule
// needs the IVAMensual of that taxpayer's row.
bool SelecCodigo::Validaciones() {
    QStringList lineas;
    QLineEdit* foco = nullptr;
    try {
        const QString codigo = Cmp[0]->text();
        if (codigo.trimmed().isEmpty()) {
            lineas << QStringLiteral("- Se ha de informar un Código.");
            foco = Cmp[0];
        } else if (!SituarContribuyente(codigo.trimmed())) {
            lineas << QStringLiteral("- No existe el código ") + codigo + QLatin1Char('.');
            foco = Cmp[0];
        } else {
            const QString ivaMensual = campoContribuyente("IVAMensual");
            if (Modelo.trimmed() == QLatin1String("349")) {
                // Never below what is already typed: the period rule refuses it then.
                const int largo = LongitudPeriodo349(ivaMensual);
                // Shrinking the limit would cut the typed text: with "12" and a quarterly taxpayer
                // the box would become "1" and pass as the first quarter. With the limit left at
                // 2, ComprobarPeriodo sees "12" and refuses it. For a monthly taxpayer the limit
                // goes back to 2 before the padded month is written.
                if (Cmp[1]->text().size() <= largo) Cmp[1]->setMaxLength(largo);
            }
            if (tag_ != QLatin1String("A")) {
                const PeriodoComprobado p = ComprobarPeriodo(Modelo, Cmp[1]->text(), ivaMensual);
                // Aceptar reads the period from the box, so the padded form has to be stored there
                // first.
                if (p.periodo != Cmp[1]->text()) Cmp[1]->setText(p.periodo);
                if (!p.error.isEmpty()) {
                    lineas << p.error;
                    foco = Cmp[1];
                }
            }
        }
    } catch (...) {
        // A database failure counts as not valid: it is reported and the dialog stays open.
        shell::TratarError(objectName(), QStringLiteral("Validaciones()"), shell::errorDe(std::current_exception()));
        return false;
    }
    if (mostrarLineas(lineas)) return true;
    if (foco && foco->isEnabled() && !foco->isHidden()) foco->setFocus();
    return false;
}

void SelecCodigo::Aceptar() {
    if (!Validaciones()) return;
    // Built only after Validaciones, which may have rewritten the period box.
    seleccion_ = RespuestaSelecCodigo(Cmp[1]->text(), Cmp[0]->text());
    grabarUltimoCodigo(Cmp[0]->text());
    accept();
}

void SelecCodigo::Salir() {
    seleccion_.clear();
    reject();
}

// ------------------------------------------------------------------ SelecSocio

SelecSocio::SelecSocio(QWidget* padre) : DialogoSeleccion(padre) {
    setObjectName(QStringLiteral("SelecSocio"));
    ShCmp = marco(this);
    marcoFoco_ = ShCmp;
    Lb[0] = etiqueta(this, 0, QStringLiteral("Empresa"), 300, 300, 1000);
    Cmp[0] = caja(this, 0, 9, 1400, 270, 1500);
    Lb[1] = etiqueta(this, 1, QStringLiteral("Socio"), 300, 750, 1000);
    Cmp[1] = caja(this, 1, 20, 1400, 720, 2200);
    Lb[2] = etiqueta(this, 2, QStringLiteral(" Trimestre"), 300, 1200, 1000);
    Cmp[2] = caja(this, 2, 1, 1400, 1170, 400);
    Cmp[2]->setAlignment(Qt::AlignHCenter);
    ImBrw = new QLabel(this);
    ui::fijarGeometriaTwips(*ImBrw, 2945, 255, 315, 315);
    ImBrw->hide();
    CmOp[1] = boton(this, 1, QStringLiteral("&Aceptar"), 700, 1750);
    CmOp[0] = boton(this, 0, QStringLiteral("&Salir"), 2150, 1750);
    ui::fijarTamanoTwips(*this, 4300, 2350);
    setFixedSize(size());
    setTabOrder(Cmp[0], Cmp[1]);
    setTabOrder(Cmp[1], Cmp[2]);
    setTabOrder(Cmp[2], CmOp[1]);
    setTabOrder(CmOp[1], CmOp[0]);

    shell::FormatoFormulario(this, 0, 0, true, true);
    prepararCaja(Cmp[0], 0, true);
    // Both the company and the partner are codes with a list; the trimester is not.
    prepararCaja(Cmp[1], 1, true);
    prepararCaja(Cmp[2], 2, false);
    prepararImBrw(ImBrw);
    connect(CmOp[1], &QPushButton::clicked, this, &SelecSocio::Aceptar);
    connect(CmOp[0], &QPushButton::clicked, this, &SelecSocio::Salir);
}

void SelecSocio::primeraActivacion() {
    Cmp[0]->setText(leerUltimoCodigo());
    Cmp[2]->setText(tag_);
    switch (EstadoCajaPeriodo(tag_)) {
        case CajaPeriodo::Oculta:
            Cmp[2]->hide();
            Lb[2]->hide();
            break;
        case CajaPeriodo::Deshabilitada: Cmp[2]->setEnabled(false); break;
        case CajaPeriodo::Visible: break;
    }
    Cmp[0]->setFocus();
}

void SelecSocio::alEntrar(int caja) {
    if ((caja == 0 || caja == 1) && Cmp[caja]->isEnabled()) {
        const QRect r = ui::aTwips(Cmp[caja]->geometry());
        const QRect i = ui::aTwips(ImBrw->geometry());
        // The one icon follows the focused box: beside the company it stands at 1400 + 1500 + 45 =
        // 2945, beside the partner at 1400 + 2200 + 45 = 3645. cajaImBrw_ remembers which box it
        // serves, so ImBrwClick knows what list to open.
        ui::fijarGeometriaTwips(*ImBrw, r.x() + r.width() + 45, r.y() - 15, i.width(), i.height());
        ImBrw->show();
        cajaImBrw_ = caja;
    } else {
        ImBrw->hide();
    }
}

void SelecSocio::intro(int caja) {
    if (caja == 2 || (caja == 1 && (Cmp[2]->isHidden() || !Cmp[2]->isEnabled()))) {
        Aceptar();
        return;
    }
    // The key works as a two-way flag: ComprobarEmpresa sets it to 0 when the company does not
    // exist or the read fails, and the focus then stays where it is.
    int tecla = Qt::Key_Return;
    ComprobarEmpresa(tecla);
    if (tecla != 0) shell::moverFoco(Cmp[caja], true);
}

void SelecSocio::ImBrwClick() {
    if (cajaImBrw_ == 0) {
        const QString codigo = BrwCodigoContribuyente();
        if (!codigo.isEmpty()) {
            Cmp[0]->setText(codigo);
            // Only the effect on the partner box matters here; the flag is not read afterwards.
            int tecla = 0;
            ComprobarEmpresa(tecla);
        }
        Cmp[0]->setFocus();
    } else if (cajaImBrw_ == 1) {
        const QString r = BrwLlamada(QStringLiteral("Socios1"), Cmp[0]->text().trimmed());
        if (!r.isEmpty()) {
            const qsizetype barra = r.indexOf(QLatin1Char('|'));
            // The list answers "nif|date". Without a bar the index is -1, left then returns the
            // whole text, and the date is left empty.
            Cmp[1]->setText(r.left(barra));
            fechaSocio_ = barra < 0 ? QString() : r.mid(barra + 1);
        }
        Cmp[1]->setFocus();
    }
}

// A disabled partner box is the dialog's record that no partner applies: Validaciones then skips
// the partner checks and Aceptar answers "E".
void SelecSocio::socioDeshabilitado(const QString& texto) {
    Cmp[1]->setText(texto);
    Cmp[1]->setEnabled(false);
    Lb[1]->setEnabled(false);
}

// Sets the partner box from the company: missing, not a civil partnership or without partners
// disables it; with partners it is enabled. Only a missing company or a failure clears tecla, so
// in the other cases Enter moves on.
void SelecSocio::ComprobarEmpresa(int& tecla) {
    try {
        const QString empresa = Cmp[0]->text();
        if (!SituarContribuyente(empresa.trimmed())) {
            ui::informar(QStringLiteral("No existe la empresa ") + empresa);
            socioDeshabilitado(QString());
            tecla = 0;
            return;
        }
        if (campoContribuyente("SociedadCivil") != QStringLiteral("Sí")) {
            socioDeshabilitado(kNoSocCivil);
            return;
        }
        if (ExisteSocio(empresa.trimmed())) {
            // A partner already typed is kept. The box is filled from the shared partner recordset
            // only when it is empty or still shows the text put there for a company that is not a
            // civil partnership.
            if (Cmp[1]->text().isEmpty() || Cmp[1]->text() == kNoSocCivil) {
                db::Recordset* rs = basesDatosMnt().rsSocios;
                Cmp[1]->setText(rs ? rs->value(QStringLiteral("Nif")).toString().trimmed() : QString());
            }
            Cmp[1]->setEnabled(true);
            Lb[1]->setEnabled(true);
        } else {
            socioDeshabilitado(QString());
            ui::informar(QStringLiteral("No existen socios de la empresa ") + empresa);
        }
    } catch (...) {
        shell::TratarError(objectName(), QStringLiteral("ComprobarEmpresa()"), shell::errorDe(std::current_exception()));
        tecla = 0;
    }
}

// Unlike SelecCodigo, this collects all the problems and shows them in one message; the focus then
// goes back to the company whatever failed.
bool SelecSocio::Validaciones() {
    QStringList lineas;
    try {
        const QString empresa = Cmp[0]->text();
        if (empresa.trimmed().isEmpty())
            lineas << QStringLiteral("- Se ha de informar una empresa.");
        else if (!SituarContribuyente(empresa.trimmed()))
            lineas << QStringLiteral("- No existe la empresa ") + empresa + QLatin1Char('.');
        // Relies on ComprobarEmpresa having set the enabled state for the company now in the box,
        // which is why Aceptar calls it first.
        if (Cmp[1]->isEnabled()) {
            const QString nif = Cmp[1]->text();
            db::Recordset* rs = basesDatosMnt().rsSocios;
            // ExisteNif receives the recordset whose FechaValidezNIF is read next, so a partner
            // typed by hand gets its date too, and one picked from the list has it read again. A
            // null recordset is reported as a partner that does not exist.
            if (nif.trimmed().isEmpty())
                lineas << QStringLiteral("- Se ha de informar un socio.");
            else if (rs && ExisteNif(empresa.trimmed(), nif.trimmed(), *rs))
                fechaSocio_ = rs->value(QStringLiteral("FechaValidezNIF")).toString().trimmed();
            else
                lineas << QStringLiteral("- No existe el socio ") + nif + QStringLiteral(" de la empresa ") + empresa +
                              QLatin1Char('.');
        }
        if (tag_ != QLatin1String("A")) {
            const QString e = ComprobarTrimestre(Cmp[2]->text());
            if (!e.isEmpty()) lineas << e;
        }
    } catch (...) {
        shell::TratarError(objectName(), QStringLiteral("Validaciones()"), shell::errorDe(std::current_exception()));
        return false;
    }
    if (mostrarLineas(lineas)) return true;
    if (Cmp[0]->isEnabled()) Cmp[0]->setFocus();
    return false;
}

void SelecSocio::Aceptar() {
    int tecla = 0;
    // Run again because the company may have been changed and the button pressed without Enter in
    // that box.
    ComprobarEmpresa(tecla);
    if (!Validaciones()) return;
    seleccion_ = RespuestaSelecSocio(Cmp[1]->isEnabled(), Cmp[2]->text(), Cmp[0]->text(), Cmp[1]->text(), fechaSocio_);
    grabarUltimoCodigo(Cmp[0]->text());
    accept();
}

void SelecSocio::Salir() {
    seleccion_.clear();
    reject();
}

// ------------------------------------------------------------------ SelecUnCodigo

SelecUnCodigo::SelecUnCodigo(QWidget* padre) : DialogoSeleccion(padre) {
    setObjectName(QStringLiteral("SelecUnCodigo"));
    Lb[0] = etiqueta(this, 0, QStringLiteral("Código"), 300, 300, 900);
    Cmp[0] = caja(this, 0, 9, 1300, 270, 1500);
    ImBrw = new QLabel(this);
    ui::fijarGeometriaTwips(*ImBrw, 2880, 270, 315, 315);
    ChExcel = new QCheckBox(QStringLiteral("Enviar el listado a &Excel"), this);
    ChExcel->setObjectName(QStringLiteral("ChExcel"));
    ui::fijarGeometriaTwips(*ChExcel, 300, 750, 3000, 300);
    // Shown only for the tag "BI", the one whose answer carries the choice.
    ChExcel->hide();
    CmOp[1] = boton(this, 1, QStringLiteral("&Aceptar"), 420, 1250);
    CmOp[0] = boton(this, 0, QStringLiteral("&Cancelar"), 1850, 1250);
    ui::fijarTamanoTwips(*this, 3600, 1850);
    setFixedSize(size());

    shell::FormatoFormulario(this, 0, 0, true, true);
    prepararCaja(Cmp[0], 0, true);
    prepararImBrw(ImBrw);
    QPalette pal = ChExcel->palette();
    pal.setColor(QPalette::WindowText, shell::ColorTexto);
    ChExcel->setPalette(pal);
    // Gives the focus back to the code, so that Enter there accepts straight after ticking.
    connect(ChExcel, &QCheckBox::clicked, this, [this] { Cmp[0]->setFocus(); });
    connect(CmOp[1], &QPushButton::clicked, this, &SelecUnCodigo::Aceptar);
    connect(CmOp[0], &QPushButton::clicked, this, &SelecUnCodigo::Cancelar);
}

void SelecUnCodigo::primeraActivacion() {
    // Other tags start with an empty code. The last code is only read by this dialog; its Aceptar
    // does not store a new one.
    if (tag_ == QLatin1String("BI")) {
        Cmp[0]->setText(leerUltimoCodigo());
        ChExcel->show();
        ChExcel->setChecked(true);
    }
    Cmp[0]->setFocus();
}

void SelecUnCodigo::intro(int) { Aceptar(); }

void SelecUnCodigo::ImBrwClick() {
    const QString codigo = BrwCodigoContribuyente();
    if (!codigo.isEmpty()) Cmp[0]->setText(codigo);
    Cmp[0]->setFocus();
}

bool SelecUnCodigo::Validaciones() {
    QStringList lineas;
    try {
        const QString codigo = Cmp[0]->text();
        if (codigo.trimmed().isEmpty())
            lineas << QStringLiteral("- Se ha de informar un Código.");
        else if (!SituarContribuyente(codigo.trimmed()))
            lineas << QStringLiteral("- No existe el código ") + codigo + QLatin1Char('.');
    } catch (...) {
        shell::TratarError(objectName(), QStringLiteral("Validaciones()"), shell::errorDe(std::current_exception()));
        return false;
    }
    if (mostrarLineas(lineas)) return true;
    Cmp[0]->setFocus();
    return false;
}

void SelecUnCodigo::Aceptar() {
    if (!Validaciones()) return;
    // The answer goes through the shell's ValorRetorno and not through a member of the dialog, so
    // SeleccionarUnCodigo has to clear that value before and read it after.
    shell::ponerValorRetorno(RespuestaSelecUnCodigo(tag_, ChExcel->isChecked(), Cmp[0]->text()));
    accept();
}

void SelecUnCodigo::Cancelar() { reject(); }

// ------------------------------------------------------------------ SelecIVA

SelecIVA::SelecIVA(const QString& tagCm340, QWidget* padre) : QDialog(padre), tagCm340_(tagCm340) {
    setObjectName(QStringLiteral("SelecIVA"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setWindowTitle(QStringLiteral("Seleccionar actividad de IVA"));
    Lb[1] = etiqueta(this, 1, QStringLiteral("Informar la actividad de IVA a la que se acumularan los movimientos"), 200,
                     150, 6600);
    LsLimites = new QListWidget(this);
    LsLimites->setObjectName(QStringLiteral("LsLimites"));
    // A fixed-width font keeps the descriptions in one column, as ActividadesDeTag pads the first
    // piece to eight characters.
    LsLimites->setFont(QFont(QStringLiteral("Courier New"), 9));
    LsLimites->setEnabled(false);
    ui::fijarGeometriaTwips(*LsLimites, 200, 500, 6600, 2400);
    CmOp[0] = new QPushButton(QStringLiteral("&Aceptar"), this);
    CmOp[0]->setObjectName(QStringLiteral("CmOp0"));
    CmOp[0]->setDefault(true);
    ui::fijarGeometriaTwips(*CmOp[0], 2850, 3050, 1300, 400);
    ui::fijarTamanoTwips(*this, 7000, 3650);
    setFixedSize(size());

    shell::FormatoFormulario(this, 0, 0, true, true);
    QPalette pal = LsLimites->palette();
    pal.setColor(QPalette::Text, shell::ColorTexto2);
    pal.setColor(QPalette::Base, shell::ColorFondo3);
    LsLimites->setPalette(pal);
    connect(CmOp[0], &QPushButton::clicked, this, [this] {
        // Disabled before closing, so a second click cannot accept again.
        CmOp[0]->setEnabled(false);
        accept();
    });
}

void SelecIVA::CargarActividades() {
    LsLimites->clear();
    contadores_.clear();
    for (const ActividadSeleccion& a : ActividadesDeTag(tagCm340_)) {
        LsLimites->addItem(a.linea);
        // contadores_ runs parallel to the rows of the list: row n answers with counter n. Sorting
        // or removing rows on one side alone would return the wrong activity.
        contadores_ << a.contador;
    }
    LsLimites->setEnabled(true);
    LsLimites->setFocus();
    // The first row is highlighted from the start, so with at least one activity there is an
    // answer even if the user just closes the window.
    if (LsLimites->count() > 0) LsLimites->setCurrentRow(0);
}

void SelecIVA::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    if (primeraVez_) {
        primeraVez_ = false;
        // Paints the window before the list is loaded.
        repaint();
        CargarActividades();
        ui::cursorNormal();
    }
}

void SelecIVA::done(int r) {
    // Closing by any means answers with the highlighted activity.
    const int fila = LsLimites->currentRow();
    // With an empty list the current row is -1 and the answer is "". It has to be taken before
    // contadores_ is cleared.
    actividadIva_ = fila >= 0 && fila < contadores_.size() ? contadores_[fila] : QString();
    contadores_.clear();
    QDialog::done(r);
}

// ------------------------------------------------------------------ callers

QString SeleccionarCodigoPeriodo(const QString& tag, const QString& modelo) {
    SelecCodigo d(QApplication::activeWindow());
    // The tag, and the model below, must be in place before exec, because the first show reads the
    // tag and Validaciones the model.
    d.setTag(tag);
    d.Modelo = modelo;
    d.exec();
    return d.Seleccion();
}

QString SeleccionarSocio(const QString& tag) {
    SelecSocio d(QApplication::activeWindow());
    d.setTag(tag);
    d.exec();
    return d.Seleccion();
}

QString SeleccionarUnCodigo(const QString& tag) {
    // Without this, cancelling would return the value left by an earlier dialog.
    shell::limpiarValorRetorno();
    SelecUnCodigo d(QApplication::activeWindow());
    d.setTag(tag);
    d.exec();
    return shell::ValorRetorno().toString();
}

QString SeleccionarActividadIva(const QString& tagCm340) {
    SelecIVA d(tagCm340, QApplication::activeWindow());
    d.exec();
    return d.ActividadIva();
}

}  // namespace tesmira::mnt
