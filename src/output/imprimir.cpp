/*
 * Runs the print dialog for a tax return, from the request a form raises to the writer that
 * produces the file. AbrirDialogoImprimir stores the request, Form_Activate splits its parameters
 * and sets the controls for the model, and Op_Click turns the chosen option into a print mode.
 * CmOp_Click checks the file, folder and certificate fields before despachar calls the draft
 * printer or the model's writer. The controls copy their values into estado, which is what the
 * writers receive. Imprimir2 is a small second dialog that asks for the active sheet or all sheets
 * and answers through the shell's shared return value.
 */
#include "output/imprimir.h"

#include <functional>

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFocusEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>

#include "forms/impresos_pan184.h"
#include "maintenance/consultas.h"
#include "output/borrador.h"
#include "output/escritores.h"
#include "platform/ui/cursor_espera.h"
#include "platform/ui/dialogos.h"
#include "platform/ui/impresora.h"
#include "platform/ui/twips.h"
#include "shell/ajustes.h"
#include "shell/certificados.h"
#include "shell/estado_dialogos.h"
#include "shell/opciones.h"
#include "shell/selec_dir.h"
#include "shell/teclas.h"
#include "shell/temas.h"

namespace tesmira::output {

namespace {
// Serves both as the dialog's object name and as the window name OpBorrador puts in the draft job,
// so the two stay equal.
const QString kVentana = QStringLiteral("Imprimir");
const QString kGeneral = QStringLiteral("General");

// Matches whole model codes only: "11" does not match an entry "110".
bool en(const QString& m, std::initializer_list<const char*> lista) {
    for (const char* x : lista)
        if (m == QLatin1String(x)) return true;
    return false;
}
// Models that Form_Activate prints by itself, without waiting for the user. The same test keeps
// CmOp_Click from saving the certificate fields on such a run.
bool esCertificado(const QString& m) { return en(m, {"001", "002", "003", "007", "008"}); }

// Built afresh on each call, so a label set before the user picks another printer must be set
// again afterwards.
QString impresoraActiva() { return QStringLiteral("La impresora activa es: ") + ui::nombreImpresoraActual(); }

// Both dialogs: Esc cancels, Ctrl+P picks the printer. False for any other key.
bool teclaDialogo(QKeyEvent* e, const std::function<void()>& cancelar, const std::function<void()>& impresora) {
    if (e->key() == Qt::Key_Escape) cancelar();
    else if (e->key() == Qt::Key_P && (e->modifiers() & Qt::ControlModifier)) impresora();
    else return false;
    return true;
}

// Position and size are in twips. The label belongs to padre, so callers that need no later access
// can drop the pointer.
QLabel* etiqueta(QWidget* padre, const QString& texto, int x, int y, int ancho, int alto = 255) {
    auto* l = new QLabel(texto, padre);
    ui::fijarGeometriaTwips(*l, x, y, ancho, alto);
    return l;
}
}  // namespace

// Rejects a slash, two dots in a row anywhere, a leading dot and control characters: "25.111"
// passes, "a..b" and ".111" do not. An empty name passes here, so comprobarFichero tests for that
// first.
bool nombreFicheroValido(const QString& n) {
    if (n.contains(QLatin1Char('/')) || n.contains(QLatin1String("..")) || n.startsWith(QLatin1Char('.')))
        return false;
    for (QChar c : n)
        if (c.unicode() < 32 || c.unicode() == 127) return false;
    return true;
}

namespace {
// The dialog built last, not owned. The constructor sets it and the destructor clears it, so it
// can be read only while that dialog lives.
Imprimir* abierto = nullptr;
}  // namespace

// Null when no dialog is open. The pointer leads into the dialog itself, so it must not be kept
// after the dialog is destroyed.
EstadoImprimir* EstadoImprimirAbierto() { return abierto ? &abierto->estado : nullptr; }

Imprimir::~Imprimir() {
    // If a newer dialog has registered itself meanwhile, its pointer must survive the destruction
    // of this one.
    if (abierto == this) abierto = nullptr;
}

// ---- Imprimir2 --------------------------------------------------------------------------

Imprimir2::Imprimir2(QWidget* padre) : QDialog(padre) {
    setObjectName(QStringLiteral("Imprimir2"));
    setWindowTitle(QStringLiteral("Tipo de impresión"));
    ui::fijarTamanoTwips(*this, 4800, 2400);
    setFixedSize(size());
    const char* textos[] = {"Imprimir &SÓLO la hoja activa", "Imprimir &TODAS las hojas"};
    for (int i = 0; i < 2; ++i) {
        Op[i] = new QRadioButton(QString::fromUtf8(textos[i]), this);
        Op[i]->setObjectName(QStringLiteral("Op_%1").arg(i));
        ui::fijarGeometriaTwips(*Op[i], 360, 240 + 360 * i, 3600, 300);
        connect(Op[i], &QRadioButton::clicked, this, [this] {
            // CmOp[1] is created further down, but this body runs only on a click, when the
            // constructor has long finished.
            if (CmOp[1]->isEnabled()) CmOp[1]->setFocus();
        });
    }
    LbPrinter = etiqueta(this, QString(), 360, 1080, 3600, 255);
    LbPrinter->setObjectName(QStringLiteral("LbPrinter"));
    ImPrn = new QToolButton(this);
    ImPrn->setObjectName(QStringLiteral("ImPrn"));
    ImPrn->setText(QStringLiteral("…"));
    ImPrn->setToolTip(QStringLiteral(" Ctrl+P  Ver impresoras instaladas "));
    ui::fijarGeometriaTwips(*ImPrn, 4080, 1050, 330, 300);
    connect(ImPrn, &QToolButton::clicked, this, [this] { ImPrn_Click(); });
    const char* botones[] = {"&Cancelar", "&Aceptar"};
    // The index is the meaning CmOp_Click gives the button, 0 cancel and 1 accept, while the x
    // position puts accept on the left.
    for (int i = 0; i < 2; ++i) {
        CmOp[i] = new QPushButton(QString::fromUtf8(botones[i]), this);
        CmOp[i]->setObjectName(QStringLiteral("CmOp_%1").arg(i));
        CmOp[i]->setAutoDefault(false);
        ui::fijarGeometriaTwips(*CmOp[i], i == 1 ? 1080 : 2760, 1680, 1400, 375);
        connect(CmOp[i], &QPushButton::clicked, this, [this, i] { CmOp_Click(i); });
    }
    shell::FormatoFormulario(this, 0, 0, true, true);
    LbPrinter->setText(impresoraActiva());
}

void Imprimir2::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    Form_Activate();
}

void Imprimir2::Form_Activate() {
    // Show events can come more than once; without this guard a later one would reset the option
    // the user had already chosen.
    if (activado_) return;
    activado_ = true;
    shell::ponerValorRetorno(QStringLiteral("7"));
    Op[0]->setChecked(true);
}

// The answer travels as text in the shared return value: "6" for all sheets, "7" for the active
// one, "2" for cancel. SelecTipoImpresion reads that value and ignores the result code given to
// done.
void Imprimir2::CmOp_Click(int boton) {
    if (boton == 1) shell::ponerValorRetorno(Op[1]->isChecked() ? QStringLiteral("6") : QStringLiteral("7"));
    else shell::ponerValorRetorno(QStringLiteral("2"));
    done(boton == 1 ? QDialog::Accepted : QDialog::Rejected);
}

void Imprimir2::ImPrn_Click() {
    ui::elegirImpresoraActual(this);
    LbPrinter->setText(impresoraActiva());
}

void Imprimir2::keyPressEvent(QKeyEvent* e) {
    // Escape has to pass through CmOp_Click(0): QDialog's own handling would close the dialog
    // without writing "2" and leave the "7" set on activation.
    if (!teclaDialogo(e, [this] { CmOp_Click(0); }, [this] { ImPrn_Click(); })) QDialog::keyPressEvent(e);
}

// Asks which sheets to print and returns the number Imprimir2 left. The shared value is cleared
// before, so no older answer is read, and after, so this one does not reach the next user of it.
int SelecTipoImpresion(QWidget* padre) {
    shell::limpiarValorRetorno();
    {
        Imprimir2 d(padre);
        d.exec();
    }
    // The leading "0" makes an unset value read as 0, while "7" becomes "07" and still gives 7.
    const int r = (QStringLiteral("0") + shell::ValorRetorno().toString()).toInt();
    shell::limpiarValorRetorno();
    return r;
}

// ---- Imprimir ---------------------------------------------------------------------------

Imprimir::Imprimir(QWidget* padre) : QDialog(padre) {
    // From here on EstadoImprimirAbierto reaches this dialog's state, even while its controls are
    // still being built.
    abierto = this;
    setObjectName(kVentana);
    setWindowTitle(QStringLiteral("Tipo de impresión"));
    ui::fijarTamanoTwips(*this, 7200, 6450);
    setFixedSize(size());

    LbCod = etiqueta(this, QString(), 240, 150, 3000);
    LbCod->setObjectName(QStringLiteral("LbCod"));
    LbModelo = etiqueta(this, QString(), 3600, 150, 2700);
    LbModelo->setObjectName(QStringLiteral("LbModelo"));

    // The index i is the print mode that Op_Click stores, so it must not be renumbered; the order
    // on screen comes from y alone. No Op[1] is created, so a loop over Op cannot assume that each
    // entry has a button.
    struct Opcion { int i; const char* texto; int y; };
    const Opcion opciones[] = {{0, "P D &F", 540}, {3, "&Borrador", 840},
                               {4, "Presentación &Telemática", 1140}, {2, "&Acrobat de la AEAT", 1440}};
    for (const Opcion& o : opciones) {
        Op[o.i] = new QRadioButton(QString::fromUtf8(o.texto), this);
        Op[o.i]->setObjectName(QStringLiteral("Op_%1").arg(o.i));
        ui::fijarGeometriaTwips(*Op[o.i], 240, o.y, o.i == 0 ? 6700 : 3900, 300);
        connect(Op[o.i], &QRadioButton::clicked, this, [this, i = o.i] { Op_Click(i); });
    }
    // Form_Activate shows this option again for model 390 only.
    Op[2]->hide();

    ChPantalla = new QCheckBox(QStringLiteral("Ver por pantalla"), this);
    ChPantalla->setObjectName(QStringLiteral("ChPantalla"));
    ui::fijarGeometriaTwips(*ChPantalla, 4500, 840, 2500, 300);
    ChCopia = new QCheckBox(QStringLiteral("Copia a&dicional"), this);
    ChCopia->setObjectName(QStringLiteral("ChCopia"));
    ui::fijarGeometriaTwips(*ChCopia, 4500, 1140, 2500, 300);
    OpTipoDec = new QCheckBox(QStringLiteral("Domicilia el pago"), this);
    OpTipoDec->setObjectName(QStringLiteral("OpTipoDec"));
    ui::fijarGeometriaTwips(*OpTipoDec, 4500, 1440, 2500, 300);
    // ActivarTipoDecla is what enables it, and only in telematic mode when the request carries a
    // payment tag.
    OpTipoDec->setEnabled(false);

    ShCmp = NuevoMarcoCampo(this);

    // The indices are used throughout the class: 0 file name, 1 folder, 2 certificate NIF, 3 name,
    // 4 the full certificate text.
    struct Campo { int i; int x, y, ancho; };
    const Campo campos[] = {{0, 1500, 1950, 2700}, {1, 1500, 2370, 4950}, {2, 1500, 3180, 2100},
                            {3, 240, 3810, 6660}, {4, 240, 4440, 6210}};
    for (const Campo& c : campos) {
        Cmp[c.i] = new QLineEdit(this);
        Cmp[c.i]->setObjectName(QStringLiteral("Cmp_%1").arg(c.i));
        ui::fijarGeometriaTwips(*Cmp[c.i], c.x, c.y, c.ancho, 300);
        Cmp[c.i]->installEventFilter(this);
        // Text set by code arrives in estado as well as typed text, because the connection exists
        // before Form_Activate fills the fields.
        connect(Cmp[c.i], &QLineEdit::textChanged, this, [this, i = c.i](const QString& t) { estado.Cmp[i] = t; });
    }
    etiqueta(this, QStringLiteral("Fichero"), 240, 1980, 1200);
    etiqueta(this, QStringLiteral("Directorio"), 240, 2400, 1200);
    auto* datos = etiqueta(this, QStringLiteral("Datos del certificado"), 240, 2820, 6000);
    QFont negrita = datos->font();
    negrita.setBold(true);
    datos->setFont(negrita);
    etiqueta(this, QStringLiteral("NIF"), 240, 3210, 1200);
    etiqueta(this, QStringLiteral("Razón Social / Apellidos y nombre"), 240, 3540, 6000);
    etiqueta(this, QStringLiteral("Titular del certificado electrónico (Presentación directa)"), 240, 4170, 6150);
    // The certificate fields open only when Op_Click selects the telematic mode.
    for (int i = 2; i <= 4; ++i) Cmp[i]->setEnabled(false);

    ImBrw[0] = new QToolButton(this);
    ImBrw[0]->setObjectName(QStringLiteral("ImBrw_0"));
    ImBrw[0]->setText(QStringLiteral("…"));
    ImBrw[0]->setToolTip(QStringLiteral(" Seleccionar directorio "));
    ui::fijarGeometriaTwips(*ImBrw[0], 6540, 2370, 360, 300);
    connect(ImBrw[0], &QToolButton::clicked, this, [this] { ImBrw_Click(); });
    ImSel[0] = new QToolButton(this);
    ImSel[0]->setObjectName(QStringLiteral("ImSel_0"));
    ImSel[0]->setText(QStringLiteral("…"));
    ImSel[0]->setToolTip(QStringLiteral(" Seleccionar certificado "));
    ui::fijarGeometriaTwips(*ImSel[0], 6540, 4440, 360, 300);
    connect(ImSel[0], &QToolButton::clicked, this, [this] { ImSel_Click(); });
    ImSel[0]->hide();
    for (QToolButton* b : {ImBrw[0], ImSel[0]})
        b->setIcon(QIcon(shell::MenuConIconos::instancia().imagen(shell::ImagenTema::ImBuscar)));

    LbPrinter = etiqueta(this, QString(), 240, 4950, 6210);
    LbPrinter->setObjectName(QStringLiteral("LbPrinter"));
    ImPrn = new QToolButton(this);
    ImPrn->setObjectName(QStringLiteral("ImPrn"));
    ImPrn->setText(QStringLiteral("…"));
    ImPrn->setToolTip(QStringLiteral(" Ctrl+P  Ver impresoras instaladas "));
    ui::fijarGeometriaTwips(*ImPrn, 6540, 4920, 360, 300);
    connect(ImPrn, &QToolButton::clicked, this, [this] { ImPrn_Click(); });

    PcFondo = new QLabel(this);
    PcFondo->setObjectName(QStringLiteral("PcFondo"));
    PcFondo->hide();

    const char* botones[] = {"&Cancelar", "&Aceptar", "&Enviar AEAT", "&Presentación Directa"};
    const int xs[] = {240, 1800, 3360, 4920};
    // The index is the button number CmOp_Click receives: 0 cancel, 1 accept, 2 send, 3 direct
    // presentation.
    for (int i = 0; i < 4; ++i) {
        CmOp[i] = new QPushButton(QString::fromUtf8(botones[i]), this);
        CmOp[i]->setObjectName(QStringLiteral("CmOp_%1").arg(i));
        CmOp[i]->setAutoDefault(false);
        ui::fijarGeometriaTwips(*CmOp[i], xs[i], 5580, i == 3 ? 2040 : 1500, 420);
        connect(CmOp[i], &QPushButton::clicked, this, [this, i] { CmOp_Click(i); });
    }

    // toggled also fires when code changes the box, so unticking it in ActivarTipoDecla clears
    // estado.TipoDec too. A clicked signal would miss that.
    connect(OpTipoDec, &QCheckBox::toggled, this, [this](bool v) { estado.TipoDec = v; });
    connect(ChPantalla, &QCheckBox::toggled, this, [this](bool v) { estado.Pantalla = v; });
    connect(ChCopia, &QCheckBox::toggled, this, [this](bool v) { estado.Copia = v; });
    ImpresoraSeleccionada();
}

// Must run before Form_Activate, which reads Parametros once and does nothing on later calls. The
// form and the context may be null; OpBorrador and fijarContribuyente test for that.
void Imprimir::ponerPeticion(const forms::PeticionImprimir& p) {
    estado.Tag = p.tag;
    estado.Parametros = p.parametros;
    estado.TagTipoDec = p.tagTipoDec;
    estado.impreso = p.impreso;
    estado.contexto = p.contexto;
}

void Imprimir::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    Form_Activate();
}

// Sets the dialog up for its model. AbrirDialogoImprimir calls it while the dialog is still hidden
// and showEvent calls it again, so activado_ turns the second call into nothing.
void Imprimir::Form_Activate() {
    if (activado_) return;
    activado_ = true;
    // The order is period, model, type, sheet: "1,115,,2" gives period 1, model 115, an empty type
    // and sheet 2. Absent parts read as empty, and an absent sheet becomes 0.
    const QStringList p = estado.Parametros.split(QLatin1Char(','));
    estado.periodo = p.value(0).trimmed();
    estado.modelo = p.value(1).trimmed();
    estado.tipo = p.value(2).trimmed();
    estado.hoja = (QStringLiteral("0") + p.value(3).trimmed()).toInt();
    const QString& m = estado.modelo;

    estado.LbCod = QStringLiteral("Código ") + estado.codigo() + QLatin1Char(' ');
    estado.LbModelo = QStringLiteral("Modelo ") + m;
    if (esCertificado(m)) estado.LbModelo.clear();
    else shell::FormatoFormulario(this, 0, 0, true, true);
    LbCod->setText(estado.LbCod);
    LbModelo->setText(estado.LbModelo);

    if (en(m, {"425", "420", "421", "180", "190", "390", "110", "347", "184", "308", "303"})) {
        ChPantalla->hide();
        ChCopia->hide();
    }
    // The folder last accepted by comprobarDirectorio, which writes this same key.
    Cmp[1]->setText(shell::LeerIniLargo(shell::FicheroIni, kGeneral, QStringLiteral("PathInternet")));

    if (en(m, {"184", "390", "308"})) {
        Op[0]->setText(QStringLiteral("PDF (No válido para su presentación)"));
        if (m == QLatin1String("390")) Op[2]->show();
    } else if (m == QLatin1String("303")) {
        Op[0]->setText(QStringLiteral("Validar declaración (PDF - No válido para su presentación)"));
    } else if (esCertificado(m)) {
        // Disabled fields count as valid in comprobarFichero and comprobarDirectorio. That is what
        // lets the accept below go through with no file name or folder, so this must come before
        // CmOp_Click(1).
        Cmp[0]->setEnabled(false);
        Cmp[1]->setEnabled(false);
        Op[3]->setChecked(true);
        // setChecked does not emit clicked, so the handler is called by hand; otherwise the print
        // mode would not be set to 3.
        Op_Click(3);
        Op[0]->setEnabled(false);
        Op[4]->setEnabled(false);
        CmOp_Click(1);
        ui::cursorNormal();
        // The dialog is not visible at this point, so this only marks it as finished, and
        // AbrirDialogoImprimir then never runs it.
        cerrar();
        return;
    } else if (en(m, {"349", "180", "190", "347"})) {
        Op[0]->setText(QStringLiteral("PDF (No valido para su presentación)"));
        ChCopia->hide();
        ChPantalla->hide();
        CmOp[3]->setEnabled(false);
    } else if (m == QLatin1String("309")) {
        Op[0]->move(Op[0]->x(), Op[0]->y() + ui::aPixeles(100));
        ChCopia->hide();
        ChPantalla->hide();
    } else if (en(m, {"110", "111", "115", "130", "131"})) {
        Op[0]->setChecked(false);
        Op[0]->setEnabled(true);
        ChPantalla->hide();
        ChCopia->hide();
        Op[4]->setChecked(true);
        Op_Click(4);
        ActivarTipoDecla(true);
    } else {
        Op[0]->setChecked(true);
        Op_Click(0);
    }

    // The proposed name is the taxpayer code plus the model as extension. Model 110 takes 111
    // instead: code 25 gives "25.111" for 110 and "25.115" for 115.
    Cmp[0]->setText(estado.codigo() + QLatin1Char('.') + (m == QLatin1String("110") ? QStringLiteral("111") : m));
    // For models other than 110, the send and direct buttons depend on the telematic option being
    // checked: 115 arrives with it checked and gets both, while 303 has no option checked yet and
    // waits for Op_Click(4).
    if (m != QLatin1String("110")) {
        CmOp[2]->setEnabled(false);
        CmOp[3]->setEnabled(false);
        if (Op[4]->isChecked()) {
            CmOp[2]->setEnabled(true);
            CmOp[3]->setEnabled(true);
        }
    } else {
        for (int i = 1; i <= 3; ++i) CmOp[i]->setEnabled(true);
    }
    // Certificate data kept from the last accepted print; CmOp_Click stores it in capitals under
    // these three keys.
    Cmp[2]->setText(shell::LeerIni(shell::FicheroIni, kGeneral, QStringLiteral("PresentarDeclaCerNIF")));
    Cmp[3]->setText(shell::LeerIni(shell::FicheroIni, kGeneral, QStringLiteral("PresentarDeclaCerNOM")));
    Cmp[4]->setText(shell::LeerIni(shell::FicheroIni, kGeneral, QStringLiteral("PresentarDeclaCerTODO")));
    ui::cursorNormal();
    QPalette pal = LbCod->palette();
    pal.setColor(QPalette::WindowText, shell::ColorTexto);
    LbCod->setPalette(pal);
}

// Couples the payment box to the telematic mode. An empty TagTipoDec leaves the box disabled, "1"
// enables and ticks it, and another value only enables it. Leaving the mode unticks it, so with
// "1" it is ticked again on return.
void Imprimir::ActivarTipoDecla(bool encender) {
    OpTipoDec->setEnabled(false);
    if (encender) {
        ChPantalla->setChecked(false);
        ChPantalla->setEnabled(false);
        if (!estado.TagTipoDec.isEmpty()) {
            OpTipoDec->setEnabled(true);
            if (estado.TagTipoDec == QLatin1String("1")) OpTipoDec->setChecked(true);
        }
    } else {
        OpTipoDec->setChecked(false);
        ChPantalla->setEnabled(true);
    }
}

// Makes option i the print mode and opens or closes the controls that depend on it. Form_Activate
// also calls it directly when it preselects an option.
void Imprimir::Op_Click(int i) {
    const QString& m = estado.modelo;
    ChCopia->setEnabled(i == 0 && m != QLatin1String("303"));
    estado.ModoImpresion = i;
    if (i == 4) {
        ActivarTipoDecla(true);
        // 420 and 421 get neither the send buttons nor the certificate fields in telematic mode.
        if (!en(m, {"420", "421"})) {
            CmOp[2]->setEnabled(true);
            CmOp[3]->setEnabled(true);
            for (int k = 2; k <= 4; ++k) Cmp[k]->setEnabled(true);
            ImSel[0]->show();
        }
        // Must follow the block above, which has just enabled this button: for 349 sending stays
        // available and direct presentation does not.
        if (en(m, {"349", "180", "190", "347", "184"})) CmOp[3]->setEnabled(false);
    } else {
        ActivarTipoDecla(false);
        for (int k = 2; k <= 4; ++k) Cmp[k]->setEnabled(false);
        CmOp[2]->setEnabled(false);
        CmOp[3]->setEnabled(false);
        ImSel[0]->hide();
    }
    // During the first Form_Activate the dialog is still hidden, so the focus is left alone.
    if (CmOp[1]->isEnabled() && CmOp[1]->isVisible()) CmOp[1]->setFocus();
}

void Imprimir::ImpresoraSeleccionada() { LbPrinter->setText(impresoraActiva()); }

void Imprimir::ImPrn_Click() {
    ui::elegirImpresoraActual(this);
    ImpresoraSeleccionada();
}

void Imprimir::ImBrw_Click() {
    shell::limpiarValorRetorno();
    const QString r = shell::SelecDir(QStringLiteral("Seleccionar la Partición donde se desea copiar el archivo"),
                                      shell::DirectorioTemporal(), QStringLiteral("*.*"));
    // An empty answer keeps the present folder. The final slash matters because the file name is
    // later appended directly to this text.
    if (!r.isEmpty()) Cmp[1]->setText(shell::ConBarraFinal(r));
    shell::limpiarValorRetorno();
}

// The certificate window leaves its choice in the shared return value. Its pieces fill the NIF and
// the name, and the whole text goes to Cmp[4]; an empty choice changes nothing.
void Imprimir::ImSel_Click() {
    shell::limpiarValorRetorno();
    shell::AbrirVentana(QString::fromLatin1(ventana::Certificados));
    const QString r = shell::ValorRetorno().toString();
    if (!r.isEmpty()) {
        QString nif, titular;
        shell::TrocearCertificado(r, nif, titular);
        Cmp[2]->setText(nif);
        Cmp[3]->setText(titular);
        Cmp[4]->setText(r);
    }
    shell::limpiarValorRetorno();
}

// Validates the trimmed name but does not write it back to the field, which is why despachar184
// trims it again.
bool Imprimir::comprobarFichero() {
    if (!Cmp[0]->isEnabled()) return true;
    const QString n = Cmp[0]->text().trimmed();
    QString aviso;
    if (n.isEmpty()) aviso = QStringLiteral("El nombre del fichero debe estar informado.");
    else if (!nombreFicheroValido(n)) aviso = QStringLiteral("El nombre del fichero no es válido.");
    if (aviso.isEmpty()) return true;
    ui::informar(aviso, QStringLiteral("Información"));
    Cmp[0]->setFocus();
    return false;
}

// Completes the folder with a final slash, offers to create it if it does not exist, and returns
// false when the user declines or creation fails, which stops CmOp_Click.
bool Imprimir::comprobarDirectorio() {
    if (!Cmp[1]->isEnabled()) return true;
    if (Cmp[1]->text().trimmed().isEmpty()) {
        ui::informar(QStringLiteral("El directorio debe estar informado."), QStringLiteral("Información"));
        Cmp[1]->setFocus();
        return false;
    }
    if (!Cmp[1]->text().endsWith(QLatin1Char('/'))) Cmp[1]->setText(Cmp[1]->text() + QLatin1Char('/'));
    const QString carpeta = Cmp[1]->text();
    if (!QDir(carpeta).exists()) {
        if (!ui::preguntarSiNo(QStringLiteral("El Directorio no existe. ¿Desea crearlo ahora?"),
                               QStringLiteral("Información"))) {
            Cmp[1]->setFocus();
            return false;
        }
        if (!shell::CrearDirectorio(carpeta)) return false;
    }
    // Saved only once the folder exists, so a refused or failed one is not proposed next time.
    shell::GrabarIni(shell::FicheroIni, kGeneral, QStringLiteral("PathInternet"), carpeta);
    return true;
}

// Makes the return's taxpayer the current one before a writer runs. In a selection starting with S
// the code is the third comma field: "S,x,25" gives 25. An empty or unknown code gives a message
// and false.
bool Imprimir::fijarContribuyente() {
    QString codigo = estado.codigo();
    // A partner's return: the entity is the taxpayer, the tag holds the partner's NIF.
    if (estado.contexto && estado.contexto->Seleccion.startsWith(QLatin1Char('S')))
        codigo = estado.contexto->Seleccion.section(QLatin1Char(','), 2, 2).trimmed();
    if (!codigo.isEmpty() && mnt::SituarContribuyente(codigo)) return true;
    ui::informar(QStringLiteral("El código no existe."), QStringLiteral("Información"));
    return false;
}

void Imprimir::avisoNoDisponible() { ui::informar(MensajeNoDisponible(), QStringLiteral("Información")); }

// Handles the four buttons. The order counts: the writer's availability is tested before the user
// is asked about files, and the certificate values are saved before the direct presentation can
// stop on an empty one.
void Imprimir::CmOp_Click(int boton) {
    if (boton == 0) {
        cerrar();
        return;
    }
    const QString& m = estado.modelo;
    const int modo = estado.ModoImpresion;
    if (modo == 2) {
        // Mode 2 goes straight to its writer, with no check of file or folder, and leaves the
        // dialog open.
        LlamadaEscritor l = LlamadaPara(estado, boton);
        if (!LlamarEscritor(l, estado)) avisoNoDisponible();
        return;
    }
    // Mode 3 is left out of this test because despachar sends it to the draft printing and not to
    // a writer.
    if ((modo == 0 || modo == 4) && !EscritorConectado(LlamadaPara(estado, boton).escritor, m)) {
        avisoNoDisponible();
        return;
    }
    const bool automatico = esCertificado(m);
    if (!comprobarFichero() || !comprobarDirectorio()) return;
    // In an automatic run the certificate fields have not been loaded yet, so saving them would
    // overwrite the stored values with empty text.
    if (!automatico) {
        const char* claves[] = {"PresentarDeclaCerNIF", "PresentarDeclaCerNOM", "PresentarDeclaCerTODO"};
        for (int k = 0; k < 3; ++k)
            shell::GrabarIni(shell::FicheroIni, kGeneral, QString::fromLatin1(claves[k]), Cmp[2 + k]->text().toUpper());
    }
    if (boton == 3) {
        const char* avisos[] = {"Para realizar la presentación directa debe informar el NIF del presentador.",
                                "Para realizar la presentación directa debe informar los apellidos y nombre del "
                                "presentador.",
                                "Para realizar la presentación directa debe elegir un certificado."};
        // Stops at the first empty field, in the order NIF, name, certificate, and puts the focus
        // there.
        for (int k = 0; k < 3; ++k) {
            if (!Cmp[2 + k]->text().trimmed().isEmpty()) continue;
            ui::informar(QString::fromUtf8(avisos[k]), QStringLiteral("Presentación directa"));
            Cmp[2 + k]->setFocus();
            return;
        }
        estado.TagPresentacionDirecta = QStringLiteral("1");
        CmOp[3]->setEnabled(false);
        // A direct presentation goes on as a send; the tag set above is what tells the two apart.
        boton = 2;
    }
    despachar(boton);
}

// Drafts return early and leave the dialog open. The other two modes run the writer, then the
// extra step of 184 or 425, and close the dialog whatever the result.
void Imprimir::despachar(int boton) {
    const QString& m = estado.modelo;
    const int modo = estado.ModoImpresion;
    if (modo == 3) {
        if (m == QLatin1String("184") && forms::PanelAbierto184()) forms::PanelAbierto184()->OpImprimirBorrador184();
        else OpBorrador();
        return;
    }
    if (modo != 0 && modo != 4) return;
    // Comes before the buttons are disabled, so after an unknown code the dialog can still be
    // used.
    if (!fijarContribuyente()) return;
    // With the buttons off, a click handled while the writer works cannot start it a second time.
    for (QPushButton* b : CmOp) b->setEnabled(false);
    const LlamadaEscritor l = LlamadaPara(estado, boton);
    // repaint draws at once, so the disabled buttons are seen before the writer holds up the event
    // loop.
    if (m == QLatin1String("390") || m == QLatin1String("184")) repaint();
    LlamarEscritor(l, estado);
    if (m == QLatin1String("184")) despachar184(boton);
    else if (m == QLatin1String("425")) despachar425();
    cerrar();
}

// Copies the finished 184 file from the temporary folder to the chosen one and, unless it was only
// to be saved, hands it over.
void Imprimir::despachar184(int boton) {
    const QString origen = shell::DirectorioTemporal() + QStringLiteral("184.LAS");
    // comprobarDirectorio has ensured the final slash: "/out/" and "25.184" give "/out/25.184".
    const QString destino = estado.Cmp[1] + estado.Cmp[0].trimmed();
    // The writer reports its own failure; without a file there is nothing to copy.
    if (!QFile::exists(origen)) return;
    // QFile::copy does not overwrite, so an earlier file of that name has to go first.
    if (QFile::exists(destino)) QFile::remove(destino);
    if (!QFile::copy(origen, destino)) {
        ui::informar(QStringLiteral("No se ha podido copiar el fichero a ") + destino, QStringLiteral("Información"),
                     ui::Icono::Exclamacion);
        return;
    }
    // Accepting in telematic mode ends with the saved file. A send, or the PDF mode with either
    // button, goes on to the delivery below.
    if (boton == 1 && estado.ModoImpresion == 4) {
        ui::informar(QStringLiteral("El proceso de grabación ha terminado."), QStringLiteral("Información"));
        return;
    }
    EntregaAEAT e;
    e.fichero = destino;
    e.modelo = QStringLiteral("184");
    e.modo = estado.ModoImpresion;
    if (!ConectarAEAT(e, estado)) avisoNoDisponible();
}

void Imprimir::despachar425() {
    // The mode is the third field, so telematic printing gives "425, ,4".
    const QString tag = QStringLiteral("425, ,") + QString::number(estado.ModoImpresion);
    if (!shell::AbrirVentana(QString::fromLatin1(ventana::PDF32Trim), {.tag = tag, .textoPublico = {}, .helpContextId = {}})) avisoNoDisponible();
}

// Prints the draft of the form held in estado, or does nothing if the request brought none.
void Imprimir::OpBorrador() {
    if (!estado.impreso) return;
    const int eleccion = SelecTipoImpresion(this);
    // The page choice may have changed the printer.
    ImpresoraSeleccionada();
    // An answer other than the two page choices ends here without printing.
    if (eleccion != kTodasLasHojas && eleccion != kHojaActiva) return;
    TrabajoBorrador t;
    t.impreso = estado.impreso;
    t.modelo = estado.modelo;
    t.periodo = estado.periodo;
    t.hojaActiva = estado.hoja;
    t.eleccion = eleccion;
    t.carpeta = shell::PathAplicacion + shell::Ejercicio4() + QLatin1Char('/');
    t.ventana = kVentana;
    ImprimirBorrador(t);
}

// Works both before and after the dialog is shown. A hidden dialog is only marked as finished; a
// visible one also ends its exec, with Rejected even after a successful print, a result nobody
// here reads.
void Imprimir::cerrar() {
    if (isVisible()) done(QDialog::Rejected);
    terminado_ = true;
}

// QDialog's accept and reject end in done as well, so closing the window also sets terminado_.
void Imprimir::done(int r) {
    terminado_ = true;
    QDialog::done(r);
}

void Imprimir::keyPressEvent(QKeyEvent* e) {
    if (!teclaDialogo(e, [this] { CmOp_Click(0); }, [this] { ImPrn_Click(); })) QDialog::keyPressEvent(e);
}

// One frame serves all the fields of a dialog and stays hidden until one gets the focus. The style
// selects it by object name, so changing the name would lose the red border.
QFrame* NuevoMarcoCampo(QWidget* padre) {
    auto* sh = new QFrame(padre);
    sh->setObjectName(QStringLiteral("ShCmp"));
    sh->setFrameShape(QFrame::Box);
    sh->setStyleSheet(QStringLiteral("QFrame#ShCmp { border: 1px solid #c00000; }"));
    sh->hide();
    return sh;
}

// Returns true only for a key that moved the focus, which the field must then not process. Focus
// events move or hide the frame and still reach the field.
bool FiltrarCampoDialogo(QLineEdit* c, QFrame* marco, QEvent* e) {
    if (e->type() == QEvent::FocusIn) {
        const int d = ui::aPixeles(15);
        // The frame takes the field's coordinates with a margin of 15 twips on each side, so both
        // need the same parent widget.
        marco->setGeometry(c->geometry().adjusted(-d, -d, d, d));
        marco->show();
        // Placed behind its siblings so that it does not cover the field it surrounds.
        marco->lower();
    } else if (e->type() == QEvent::FocusOut) {
        marco->hide();
    } else if (e->type() == QEvent::KeyPress) {
        auto* ke = static_cast<QKeyEvent*>(e);
        int tecla = ke->key();
        const shell::AccionTecla a = shell::ProcesarTecla(tecla, ke->modifiers());
        if (a == shell::AccionTecla::Siguiente || a == shell::AccionTecla::Anterior) {
            shell::moverFoco(c, a == shell::AccionTecla::Siguiente);
            return true;
        }
    }
    return false;
}

bool Imprimir::eventFilter(QObject* o, QEvent* e) {
    for (QLineEdit* c : Cmp)
        if (o == c && FiltrarCampoDialogo(c, ShCmp, e)) return true;
    return QDialog::eventFilter(o, e);
}

// The dialog lives on this stack frame, so its state stops being reachable through
// EstadoImprimirAbierto on return. The request must be stored before the activation that reads it.
void AbrirDialogoImprimir(const forms::PeticionImprimir& p) {
    Imprimir d(QApplication::activeWindow());
    d.ponerPeticion(p);
    // Activate before showing: the certificate models print and end there, unseen.
    d.Form_Activate();
    if (!d.terminado()) d.exec();
}

// Has to run before a form asks to print, since the forms reach this dialog through the function
// registered here.
void ConectarDialogoImprimir() { forms::ConectarImprimir(&AbrirDialogoImprimir); }

}  // namespace tesmira::output
