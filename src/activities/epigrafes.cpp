/*
 * Edits the rows of one rate table, chosen by the window's Tag, through a recordset on a
 * connection the window owns. AbrirFicheros opens both, and the first Form_Activate fixes the
 * register and calls PresentarPrimero. From then on entrandoCodigo_ separates showing a row from
 * typing a new code: Nuevo enters the typing state, while RegNuevo or PresentarPrimero leaves it.
 * Rows are found by the key Moneda, Registro, Tipo, Epigrafe, in that order.
 */
#include "activities/epigrafes.h"

#include <QComboBox>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPointer>

#include "maintenance/carpetas_mnt.h"
#include "maintenance/ciclo_registro.h"
#include "maintenance/teclas_mnt.h"
#include "platform/ui/cursor_espera.h"
#include "platform/ui/dialogos.h"
#include "platform/ui/twips.h"
#include "shell/bases_datos.h"
#include "shell/errores.h"
#include "shell/estado_dialogos.h"
#include "shell/temas.h"

namespace tesmira::act {

namespace {

constexpr const char* kEmpresarial = "EMPRESARIAL";
// These are added to CbTipo in this order, and tipoElegido and RegPresentar2 depend on the
// positions: index 0 is "E" and index 1 is "A".
constexpr const char* kAgraria = "AGRARIA";

// The parent owns the label. Its object name matters, because alCargar finds some labels again by
// name to colour them.
QLabel* etiqueta(QWidget* padre, const QString& nombre, const QString& texto, int x, int y, int ancho, int alto) {
    auto* l = new QLabel(texto, padre);
    l->setObjectName(nombre);
    ui::fijarGeometriaTwips(*l, x, y, ancho, alto);
    return l;
}

// Three roles are set because labels and combo boxes draw their text with different ones. Null is
// accepted, as findChild may find nothing.
void colorTexto(QWidget* w, const QColor& c) {
    if (!w) return;
    QPalette p = w->palette();
    p.setColor(QPalette::WindowText, c);
    p.setColor(QPalette::Text, c);
    p.setColor(QPalette::ButtonText, c);
    w->setPalette(p);
}

}  // namespace

// Only builds and places the widgets; the table is opened later by AbrirFicheros, and the theme's
// colours and image arrive in alCargar.
Epigrafes::Epigrafes(QWidget* padre)
    : VentanaMnt(QStringLiteral("Epigrafes"), padre,
                 mnt::DisenoMnt{.operaciones = {0, 1, 2, 3, 4},
                                .lbCod = false,
                                .lbCodigo = true,
                                .ancho = 9600,
                                .alto = 6600}) {
    setWindowTitle(QStringLiteral("Epígrafes"));
    // No tabs in this window.
    for (QLabel* lb : LbMnt)
        if (lb) lb->hide();
    for (QFrame* f : Carpeta)
        if (f) f->hide();

    LbTitulo = etiqueta(this, QStringLiteral("LbTitulo_0"), QStringLiteral(" Tablas de epígrafes "), 120, 120, 9360, 330);
    etiqueta(this, QStringLiteral("LbCodigoTitulo"), QStringLiteral("Código"), 120, 620, 900, 285);
    colocarCampo(0, 1050, 580, 900, 315);
    // The code label lies over field 0. Only one of the two is meant to show: the label for an
    // existing row, the field while a new code is typed.
    if (LbCodigo) ui::fijarGeometriaTwips(*LbCodigo, 1050, 600, 900, 300);
    Im[0] = etiqueta(this, QStringLiteral("Im_0"), QString(), 2000, 580, 330, 330);
    Im[0]->setToolTip(QStringLiteral(" Ctrl+B  Buscar "));
    Im[0]->setCursor(Qt::PointingHandCursor);
    // A QLabel has no click signal, so the search image is served from eventFilter.
    Im[0]->installEventFilter(this);
    CbReg = new QComboBox(this);
    CbReg->setObjectName(QStringLiteral("CbReg"));
    ui::fijarGeometriaTwips(*CbReg, 2500, 580, 1800, 315);
    CbReg->installEventFilter(this);
    CbTipo = new QComboBox(this);
    CbTipo->setObjectName(QStringLiteral("CbTipo"));
    ui::fijarGeometriaTwips(*CbTipo, 4400, 580, 1800, 315);
    CbTipo->installEventFilter(this);

    etiqueta(this, QStringLiteral("LbDescripcion"), QStringLiteral("Descripción"), 120, 1040, 900, 285);
    colocarCampo(1, 1050, 1000, 5150, 315);

    auto* ln = new QFrame(this);
    ln->setObjectName(QStringLiteral("Ln_3"));
    ln->setFrameShape(QFrame::HLine);
    ui::fijarGeometriaTwips(*ln, 120, 1420, 9360, 30);

    etiqueta(this, QStringLiteral("LbDefinicion"), QStringLiteral("Definición"), 1050, 1500, 2600, 285);
    etiqueta(this, QStringLiteral("LbPrecio"), QStringLiteral("Precio Unidad"), 3800, 1500, 1700, 285);
    // Module k + 1 pairs definition field 2 + k with price field 9 + k, so module 3 uses fields 4
    // and 11. The definitions fill 2 to 8, the prices 9 to 15, and the loop below places 16 to 19.
    for (int k = 0; k < 7; ++k) {
        const int y = 1800 + k * 345;
        etiqueta(this, QStringLiteral("LbModulo_%1").arg(k + 1), QStringLiteral("Módulo %1").arg(k + 1), 120, y + 30,
                 900, 285);
        colocarCampo(2 + k, 1050, y, 2650, 315);
        colocarCampo(9 + k, 3800, y, 1700, 315);
    }
    etiqueta(this, QStringLiteral("LbOtros"), QStringLiteral("Otros Importes"), 6300, 1500, 3000, 285);
    const char* const titulos[] = {"Exceso", "Cuota Mínima", "Indice Agrícola", "% Trimestre"};
    for (int k = 0; k < 4; ++k) {
        const int y = 1800 + k * 345;
        etiqueta(this, QStringLiteral("LbOtro_%1").arg(k), QString::fromUtf8(titulos[k]), 6300, y + 30, 1400, 285);
        colocarCampo(16 + k, 7750, y, 1700, 315);
    }
}

// ws_ is destroyed after this body but before the base part, which holds the recordset, so the
// recordset must be closed here. Exceptions are swallowed because one leaving a destructor would
// end the program.
Epigrafes::~Epigrafes() {
    // The recordset goes before the connection it reads.
    try {
        if (db::Recordset* r = rs()) r->close();
    } catch (...) {
    }
}

// The comparison is exact and case-sensitive. An empty answer makes AbrirFicheros fail before it
// opens anything.
QString Epigrafes::TablaDeTag(const QString& tag) {
    if (tag == QLatin1String("C")) return QStringLiteral("IGIC");
    if (tag == QLatin1String("I")) return QStringLiteral("LegalIVA");
    if (tag == QLatin1String("R")) return QStringLiteral("LegalModulos");
    return {};
}

QString Epigrafes::RegistroDeTag(const QString& tag) {
    if (tag == QLatin1String("R")) return QStringLiteral("R");
    if (tag == QLatin1String("C") || tag == QLatin1String("I")) return QStringLiteral("I");
    return {};
}

db::Database* Epigrafes::baseEjercicio() const { return baseDatos(); }

bool Epigrafes::AbrirFicheros() {
    tabla_ = TablaDeTag(Tag());
    if (tabla_.isEmpty()) return false;
    const QString modulo = Name();
    const QString rutina = QStringLiteral("AbrirFicheros%()");
    // Its own connection, read-write and shared; the program's read-only one
    // stays open meanwhile.
    const QString ruta = shell::RutaBdLegal();
    // Points into the workspace that ws_ comes to own. Moving the unique_ptr does not move the
    // workspace itself, so the pointer stays valid.
    db::Database* bd = nullptr;
    if (shell::Reintentando(modulo, rutina, ruta, [&] {
            // The workspace stays local until the database has opened; a failed attempt destroys
            // it, and a retry starts with a fresh one.
            auto ws = std::make_unique<db::Workspace>();
            bd = &ws->openDatabase(ruta, QStringLiteral("legal"));
            ws_ = std::move(ws);
        }) != shell::kHecho)
        return false;
    db::Recordset rs;
    // The "Principal" index selected here is the one RegNuevo relies on when it seeks without
    // setting an index.
    if (shell::Reintentando(modulo, rutina, tabla_, [&] { rs = bd->openTable(tabla_, QStringLiteral("Principal")); }) !=
        shell::kHecho)
        return false;
    ponerRecordset(std::move(rs), *bd);
    return true;
}

void Epigrafes::alCargar() {
    const shell::MenuConIconos& iconos = shell::MenuConIconos::instancia();
    Im[0]->setPixmap(iconos.imagen(shell::ImagenTema::ImBuscar));
    QPalette pal = LbTitulo->palette();
    pal.setColor(QPalette::WindowText, shell::ColorTexto3);
    pal.setColor(QPalette::Window, shell::ColorResalte);
    // Without this a label does not paint its Window colour, and the heading band would not show.
    LbTitulo->setAutoFillBackground(true);
    LbTitulo->setPalette(pal);
    colorTexto(findChild<QLabel*>(QStringLiteral("LbCodigoTitulo")), shell::ColorResalte);
    colorTexto(CbTipo, shell::ColorResalte);
    if (auto* ln = findChild<QFrame*>(QStringLiteral("Ln_3"))) {
        QPalette p = ln->palette();
        p.setColor(QPalette::WindowText, shell::ColorFondo4);
        ln->setPalette(p);
    }
}

// The set-up runs once. Repeating it would append the mode to the title again and jump back to the
// first row each time the window regained the focus.
void Epigrafes::Form_Activate() {
    if (activadaPropia_) return;
    activadaPropia_ = true;
    if (!ficherosAbiertos()) {
        // Nothing to show: the window can only be closed.
        mnt::IniCampos(*this, false);
        mnt::IniBotonesMnt(*this, false);
        if (LbOp[3]) LbOp[3]->setEnabled(false);
        CbTipo->setEnabled(false);
        CbReg->setEnabled(false);
        ui::cursorNormal();
        return;
    }
    // Must be set before PresentarPrimero, which may lead to Nuevo and from there to a key built
    // with this register.
    registro_ = RegistroDeTag(Tag());
    const QString texto = Tag() == QLatin1String("C")   ? QStringLiteral("I.G.I.C.")
                          : Tag() == QLatin1String("I") ? QStringLiteral("I.V.A.")
                                                        : QStringLiteral("Módulos");
    CbReg->clear();
    CbReg->addItem(texto);
    CbReg->setCurrentIndex(0);
    CbReg->setEnabled(false);
    setWindowTitle(windowTitle() + ' ' + texto);
    CbTipo->clear();
    CbTipo->addItem(QString::fromLatin1(kEmpresarial));
    CbTipo->addItem(QString::fromLatin1(kAgraria));
    // Index 0 makes the business type the initial choice if the table is empty and a heading is
    // created at once.
    CbTipo->setCurrentIndex(0);
    if (!PresentarPrimero()) {
        Descargar();
        return;
    }
    ui::cursorNormal();
}

// False comes only from declining to create the first row, and both callers then close the window.
// An exception answers true, so the window stays open.
bool Epigrafes::PresentarPrimero() {
    try {
        db::Recordset* r = rs();
        if (r && r->recordCount() > 0) {
            entrandoCodigo_ = false;
            r->moveFirst();
            // The order matters: RegPresentar fills the fields, and only then can RegPresentar2
            // copy field 0 into the code label.
            mnt::RegPresentar(*this, r);
            RegPresentar2();
            mnt::IniCampos(*this, true);
            mnt::IniBotonesMnt(*this, true);
            if (LbCodigo) LbCodigo->show();
            if (QWidget* c = Cmp(0)) c->hide();
            // Field 0 has just been hidden, so the focus goes to the description.
            focoCampo(1);
            return true;
        }
        // The pointer is restored first, so that the question is not asked under a busy cursor.
        ui::cursorNormal();
        const ui::Respuesta resp =
            ui::dialogos().mensaje({QStringLiteral("Nuevo"), QStringLiteral("No existen registros. ¿Crear un registro ahora?"),
                                    ui::Icono::Pregunta, ui::Botones::SiNo, ui::Respuesta::Si});
        if (resp != ui::Respuesta::Si) return false;
        Nuevo();
        return true;
    } catch (...) {
        return true;
    }
}

// Completes mnt::RegPresentar with the parts outside the numbered fields. The type belongs to the
// row's key, so it is shown but locked while a row is on display.
void Epigrafes::RegPresentar2() {
    if (LbCodigo) LbCodigo->setText(texto(0));
    QString tipo;
    if (db::Recordset* r = rs(); r && !r->eof() && !r->bof()) tipo = r->value(QStringLiteral("Tipo")).toString();
    CbTipo->setCurrentIndex(tipo == QLatin1String("E") ? 0 : 1);
    CbTipo->setEnabled(false);
}

QString Epigrafes::tipoElegido() const { return CbTipo->currentIndex() == 1 ? QStringLiteral("A") : QStringLiteral("E"); }

void Epigrafes::Nuevo() {
    // New is disabled while a code is being typed and when the table could not be opened, so a
    // repeated request ends here.
    if (LbOp[3] && !LbOp[3]->isEnabled()) return;
    db::Recordset* r = rs();
    if (!r) return;
    // Pending edits of the shown row are saved before its fields are cleared, and a failed save
    // cancels the new heading. With an empty table, or a code already being typed, the fields
    // belong to no row and nothing is saved.
    if (r->recordCount() > 0 && !entrandoCodigo_ && !mnt::RegGrabar(*this, r)) return;
    // Raised before the focus moves: leaving a field calls Cmp_LostFocus, which uses this flag to
    // drop the change mark.
    entrandoCodigo_ = true;
    mnt::LimpiarCampos(*this);
    mnt::IniCampos(*this, false);
    mnt::IniBotonesMnt(*this, false);
    ponerMarcaCambios(false);
    if (LbOp[3]) LbOp[3]->setEnabled(false);
    CbTipo->setEnabled(true);
    if (LbCodigo) LbCodigo->hide();
    if (QWidget* c = Cmp(0)) {
        // Comes after IniCampos has disabled the fields; field 0 and the type are the only inputs
        // opened again.
        c->setEnabled(true);
        c->show();
        c->setFocus(Qt::OtherFocusReason);
    }
}

// An empty code, a failed lookup or an existing heading leaves the window in the typing state, so
// the user can correct the code or press Esc.
void Epigrafes::ComprobarCodigoNuevo() {
    const QString codigo = texto(0).trimmed();
    if (codigo.isEmpty()) {
        ui::dialogos().pitido();
        return;
    }
    db::Recordset* r = rs();
    if (!r) return;
    bool existe = false;
    try {
        // A copy of the position, so that the check does not move the window's row.
        db::Recordset c = r->clone();
        c.setIndex(QStringLiteral("Principal"));
        // The first "E" is the Moneda value RegNuevo writes, not the type. Agrarian code 12 in the
        // modules table is sought as E, R, A, 12, so the same code may exist once under each type.
        c.seek(QStringLiteral("="), {QStringLiteral("E"), registro_, tipoElegido(), codigo});
        existe = !c.noMatch();
    } catch (...) {
        shell::TratarError(Name(), QStringLiteral("RegNuevo%()"), shell::errorDe(std::current_exception()), tabla_);
        return;
    }
    if (existe) {
        ui::informar(QStringLiteral("El epígrafe ya existe."));
        return;
    }
    RegNuevo(codigo);
}

// Adds the row, then seeks it and shows it. entrandoCodigo_ falls only once the row is found, so a
// failure before that keeps the typing state.
bool Epigrafes::RegNuevo(const QString& codigo) {
    db::Recordset* r = rs();
    if (!r) return false;
    const QString tipo = tipoElegido();
    if (shell::Reintentando(Name(), QStringLiteral("RegNuevo%()"), tabla_, [&] {
            // The block may run again after a failure, and an attempt that stopped between addNew
            // and update leaves an edit open; it is dropped before a new one begins.
            if (r->editMode() != db::EditMode::None) r->cancelUpdate();
            r->addNew();
            r->setValue(QStringLiteral("Moneda"), QStringLiteral("E"));
            r->setValue(QStringLiteral("Registro"), registro_);
            r->setValue(QStringLiteral("Tipo"), tipo);
            r->setValue(QStringLiteral("Epigrafe"), codigo);
            mnt::RellenarNulos(*r);
            r->update();
        }) != shell::kHecho)
        return false;
    bool hallado = false;
    if (shell::Reintentando(Name(), QStringLiteral("RegNuevo%()"), tabla_, [&] {
            // Makes the new row the current one, so that presenting, saving and deleting work on
            // it.
            r->seek(QStringLiteral("="), {QStringLiteral("E"), registro_, tipo, codigo});
            hallado = !r->noMatch();
        }) != shell::kHecho)
        return false;
    if (!hallado) return false;
    entrandoCodigo_ = false;
    mnt::RegPresentar(*this, r);
    RegPresentar2();
    mnt::IniCampos(*this, true);
    mnt::IniBotonesMnt(*this, true);
    if (LbCodigo) {
        LbCodigo->setText(codigo);
        LbCodigo->show();
    }
    if (QWidget* c = Cmp(0)) c->hide();
    focoCampo(1);
    return true;
}

// Returns to the first row, not to the one shown before. If the table is empty the creation
// question appears again, and declining it closes the window.
void Epigrafes::abandonarNuevo() {
    if (!PresentarPrimero()) Descargar();
}

void Epigrafes::LbOp_Click(int i) {
    if (i < 0 || i >= kOperaciones) return;
    QLabel* lb = LbOp[std::size_t(i)];
    // Tested here as well, so a call that does not come from a click cannot run a disabled or
    // hidden operation.
    if (!lb || !lb->isEnabled() || lb->isHidden()) return;
    ui::CursorEspera espera;
    switch (i) {
    case 0:
        // A false answer means the window has to close, and the return keeps the code below from
        // using it afterwards. The same holds for the deletion.
        if (!mnt::SalirDelDialogo(*this, rs())) {
            Descargar();
            return;
        }
        // isHidden tells whether the field itself was hidden, which is how the typing state is
        // recognised here; the focus returns to whichever field is in use.
        if (QWidget* c = Cmp(0); c && !c->isHidden())
            focoCampo(0);
        else
            focoCampo(1);
        break;
    case 1:
        if (!mnt::RegEliminar(*this, rs())) {
            Descargar();
            return;
        }
        // After a deletion another row is on display, so its code and type are refreshed.
        RegPresentar2();
        break;
    case 2:
        if (mnt::RegGrabar(*this, rs())) mnt::MensajeActualizando(*this);
        break;
    case 3:
        Nuevo();
        break;
    default:
        break;  // "Listar" lists nothing here
    }
    ui::cursorNormal();
}

void Epigrafes::LbMov_Click(int i) {
    if (i < 0 || i >= kNavegaciones) return;
    QLabel* lb = LbMov[std::size_t(i)];
    if (!lb || !lb->isEnabled()) return;
    ui::CursorEspera espera;
    db::Recordset* r = rs();
    // The move happens only if the current row could be saved; otherwise the window stays on it.
    if (mnt::RegGrabar(*this, r)) {
        // The browse answers the whole key of the heading.
        shell::ponerValorRetorno(QStringLiteral("X"));
        mnt::RegSituar(i, r, Name());
        // Cleared straight after the move so that the value does not linger for a later browse.
        shell::limpiarValorRetorno();
        mnt::RegPresentar(*this, r);
        RegPresentar2();
        focoUltimoCampo();
    }
    ui::cursorNormal();
}

void Epigrafes::Cmp_KeyDown(int i, int& tecla, Qt::KeyboardModifiers mods) {
    // The keypad flag is removed so that it does not spoil the exact comparison with NoModifier
    // below.
    const Qt::KeyboardModifiers m = mods & ~Qt::KeypadModifier;
    const bool intro = tecla == Qt::Key_Return || tecla == Qt::Key_Enter;
    if (tecla == Qt::Key_Down && LsCmp && LsCmp->isVisible()) {
        // Setting the key to 0 marks it as consumed for the caller.
        tecla = 0;
        LsCmp->setFocus(Qt::OtherFocusReason);
        return;
    }
    // Field 0 accepts input only while a new code is typed, so Enter checks that code and Esc
    // abandons it. Both return at once, because abandoning may unload the window.
    if (i == 0) {
        if (intro && !(m & Qt::ShiftModifier)) {
            tecla = 0;
            ComprobarCodigoNuevo();
            return;
        }
        if (tecla == Qt::Key_Escape && m == Qt::NoModifier) {
            tecla = 0;
            abandonarNuevo();
            return;
        }
    }
    mnt::ProcesarTeclaMnt(*this, i, tecla, mods, rs());
}

void Epigrafes::Cmp_LostFocus(int i) {
    mnt::SalirCampo(*this, i);
    // The code being typed is no change of the heading shown before.
    if (entrandoCodigo_) ponerMarcaCambios(false);
}

// The rows are closed before their connection. If the close throws, the reset is skipped and ws_
// is released with the object.
void Epigrafes::Form_Unload() {
    try {
        if (db::Recordset* r = rs()) r->close();
        ws_.reset();
    } catch (...) {
    }
}

bool Epigrafes::eventFilter(QObject* objeto, QEvent* evento) {
    const QEvent::Type tipo = evento->type();
    if (objeto == Im[0] && tipo == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(evento)->button() == Qt::LeftButton) {
        operacion([this] { LbMov_Click(2); });
        return true;
    }
    // Enter walks from CbReg to CbTipo and on to field 0, and Esc abandons the new heading.
    // Returning true keeps the combo box from handling the key too.
    if ((objeto == CbReg || objeto == CbTipo) && tipo == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(evento);
        if (k->key() == Qt::Key_Escape) {
            abandonarNuevo();
            return true;
        }
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            if (objeto == CbReg)
                CbTipo->setFocus(Qt::OtherFocusReason);
            else
                focoCampo(0);
            return true;
        }
    }
    return VentanaMnt::eventFilter(objeto, evento);
}

}  // namespace tesmira::act
