/*
 * Runs the taxpayer window around one current row of the recordset rs(): RegPresentar shows it,
 * and RegGrabar has to succeed before the window moves, searches, lists or opens a tab, so a
 * failed save keeps the user on the same taxpayer. Form_Activate makes the first display through
 * PresentarInicial. Typing a new code is a separate state kept in entrandoCodigo_: IniciarNuevo
 * enters it, ComprobarCodigoNuevo checks the code, and RegNuevo writes the row and leaves it.
 * Deleting partners is also split in two: Cmp_Change records the answer in sociosPorBorrar_ and
 * alGrabar carries it out with the save. The functions at the end open the window and register it
 * with the shell.
 */
#include "maintenance/entrada_datos.h"

#include <QApplication>
#include <QCheckBox>
#include <QCursor>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>

#include "maintenance/avisos.h"
#include "maintenance/borrar_contribuyente.h"
#include "maintenance/carpetas_mnt.h"
#include "maintenance/ciclo_registro.h"
#include "maintenance/consultas.h"
#include "maintenance/ficha.h"
#include "maintenance/modelos.h"
#include "maintenance/notas.h"
#include "maintenance/seleccion.h"
#include "maintenance/teclas_mnt.h"
#include "platform/text/formato.h"
#include "platform/ui/cursor_espera.h"
#include "platform/ui/dialogos.h"
#include "platform/ui/twips.h"
#include "shell/ajustes.h"
#include "shell/correo.h"
#include "shell/errores.h"
#include "shell/hosts_aeat.h"
#include "shell/opciones.h"
#include "shell/teclas.h"
#include "shell/temas.h"
#include "shell/utilidades.h"

namespace tesmira::mnt {

namespace {

const QString kNombre = QStringLiteral("EntradaDatos");
const QString kUltimoCodigo = QStringLiteral("UltimoCodigoQOR");
const QString kSi = QStringLiteral("Sí");

// The function object is built on the first call, so connecting it does not depend on the order in
// which globals are initialised. It is returned by reference: ConectarExportarCodigo assigns
// through it, and it stays empty until then, which is why LbOp_Click tests it before calling.
FuncionExportarCodigo& exportarCodigo() {
    static FuncionExportarCodigo f;
    return f;
}

// Captions of the fields on the window.
struct TituloCampo {
    int indice;
    const char* texto;
};
// Each entry carries its own field index, so the order of the entries has no effect. The texts are
// narrow literals read with QString::fromUtf8, so the accents come out right only while the
// literals are UTF-8.
const TituloCampo kTitulos[] = {
    {0, "Código"},           {1, "Primer apellido / Razón Social"}, {2, "Segundo apellido"},
    {3, "Nombre"},           {4, "Teléfono"},                       {5, "Email"},
    {6, "Sigla"},            {7, "Domicilio"},                      {8, "Número"},
    {9, "Escalera"},         {10, "Piso"},                          {11, "Puerta"},
    {12, "Código postal"},   {13, "Población"},                     {14, "Provincia"},
    {15, "Nº Cuenta "},      {16, "Código Admin."},                 {17, "Administración"},
    {18, "Delegación"},      {19, "N I F"},                         {20, "Notas"},
    {21, "IVA 4ºT"},         {22, "Oficina"},                       {23, "D.C."},
    {24, "Cuenta"},          {25, "Fax"},                           {26, "Código población"},
    {27, "Sociedad Civil"},  {28, "Código de País"},                {29, "Persona cont."},
    {30, "Teléfono"},        {31, "Cód.Admin.IGIC"},                {32, "Cuenta Corriente Tributaria"},
    {33, "Observaciones:"},  {34, "Letras etiqueta"},               {35, "Domicilia pago"},
    {36, "Mensual"},         {37, "Préstamo vivienda"},             {38, "%Minusvalía"},
    {39, "Código población IGIC"}, {40, "Móvil"},                   {41, "IBAN"},
    {42, "Fecha de validez del NIF"}, {43, "Tiene certificado digital"},
};

// The defaults of a new taxpayer after the null fill, in this order.
struct Defecto {
    // RegNuevo converts the name with fromLatin1 and looks it up in the table, so it must match
    // the column name.
    const char* columna;
    db::Value valor;
};
// RegNuevo writes these one at a time, each as a step that can fail on its own, and skips a column
// the table does not have. Apl1 = 1 marks the row as belonging here; with 0, deOtraAplicacion
// would make the previous and next moves pass over it.
QList<Defecto> defectosNuevo() {
    return {{"IvaTrimestre4", QStringLiteral("C")},
            {"Siglas", QStringLiteral("CL")},
            {"SociedadCivil", QStringLiteral("No")},
            {"CuentaCorrienteTributaria", QStringLiteral("No")},
            {"Moneda", QStringLiteral("E")},
            {"Apl1", 1},
            {"DomiciliaPago", kSi},
            {"IVAMensual", QStringLiteral("No")},
            {"PagoHipoteca", QStringLiteral("No")}};
}

// The characters a taxpayer code may hold; the case typed is kept.
bool caracterDeCodigo(QChar c) {
    // Compares code ranges instead of using QChar::isLetter, which would also accept accented
    // letters: 'a' (97) passes, 'á' (225) does not. Spaces are refused too.
    const char16_t u = c.unicode();
    if ((u >= u'0' && u <= u'9') || (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z')) return true;
    return u == u'Ç' || u == u'ç' || u == u'Ñ' || u == u'ñ' || u == u'-';
}

bool esPicker(int i) {
    for (int p : ventanas::EntradaDatos::kCamposPicker)
        if (p == i) return true;
    return false;
}

// Another application of the maker uses the code (Apl2 to Apl5 = 1).
bool codigoEnOtrasApl(const db::Recordset& rs) {
    // Only an exact 1 counts. A missing column or a null is taken as not used, so a table without
    // Apl5 gives the same result as one where Apl5 is null.
    for (int k = 2; k <= 5; ++k) {
        const std::optional<db::Value> v = ValorColumna(rs, QStringLiteral("Apl%1").arg(k));
        if (v && !v->isNull() && v->toInt() == 1) return true;
    }
    return false;
}

// Apl1 = 0: the row belongs to another application (a null flag does not count).
bool deOtraAplicacion(const db::Recordset& rs) {
    // A missing column gives false as well, so in a table without Apl1 the moves stop at each row
    // in turn.
    const std::optional<db::Value> v = ValorColumna(rs, QStringLiteral("Apl1"));
    return v && !v->isNull() && v->toInt() == 0;
}

// Positions and sizes are in twips. The label belongs to padre, which deletes it, and nombre is
// what findChild looks for later, as alCargar does with "LbTitulo".
QLabel* etiqueta(QWidget* padre, const QString& nombre, const QString& texto, int x, int y, int ancho, int alto) {
    auto* l = new QLabel(texto, padre);
    l->setObjectName(nombre);
    ui::fijarGeometriaTwips(*l, x, y, ancho, alto);
    return l;
}

}  // namespace

namespace ventanas {

// Builds and wires the widgets; the body reads no row, which is left to Form_Activate, and the
// theme's colours and pictures wait for alCargar. The operation numbers given to the base are the
// ones LbOp_Click has a case for, so a new operation needs a change in both places.
EntradaDatos::EntradaDatos(QWidget* padre)
    : VentanaMnt(kNombre, padre,
                 DisenoMnt{.operaciones = {0, 1, 2, 3, 4, 6, 7, 8},
                           .lbCod = false,
                           .lbCodigo = true,
                           .chInterviene = true,
                           .imAeat = true,
                           .imBrw = true,
                           .ancho = 15300,
                           .alto = 8700}) {
    setWindowTitle(QStringLiteral("Entrada de Datos"));
    for (const TituloCampo& t : kTitulos) ponerTituloCampo(t.indice, QString::fromUtf8(t.texto));
    // The code is typed where it is shown.
    colocarCampo(0, 1500, 720, 1500, 330);
    // The box of field 0 and LbCodigo occupy the same rectangle, so one of them has to be hidden:
    // the label shows while a row is displayed, the box while a new code is typed.
    if (QWidget* c = Cmp(0)) c->hide();
    etiqueta(this, QStringLiteral("LbTitulo"), QStringLiteral(" Contribuyente "), 120, 700, 1300, 330);
    if (LbCodigo) ui::fijarGeometriaTwips(*LbCodigo, 1500, 720, 1500, 330);

    // This is a plain label acting as a button. QLabel has no clicked signal, so eventFilter
    // watches for the mouse release.
    Im[0] = etiqueta(this, QStringLiteral("Im_0"), QString(), 3100, 720, 330, 330);
    Im[0]->setToolTip(QStringLiteral(" Ctrl+U  Buscar por código "));
    Im[0]->setCursor(Qt::PointingHandCursor);
    LbAvisos = etiqueta(this, QStringLiteral("LbAvisos"), QStringLiteral("Avisos:"), 12700, 1000, 2400, 285);
    LsAvisos = new QListWidget(this);
    LsAvisos->setObjectName(QStringLiteral("LsAvisos"));
    ui::fijarGeometriaTwips(*LsAvisos, 12700, 1300, 2450, 3000);
    LsAvisos->hide();
    // Boxes 2 to 4 take their captions from the shell with the numbers 100 to 102 (k = 2 gives 98
    // + 2 = 100). Box 1 keeps the caption it already has.
    for (int k = 2; k <= 4; ++k)
        if (QCheckBox* ch = ChInterviene[std::size_t(k)]) ch->setText(shell::CodigoHermana(98 + k));

    MenuVista = new QMenu(QStringLiteral("Vista"), this);
    MenuVista->setObjectName(QStringLiteral("MnuVista"));
    // Only slots 0 and 5 of the array are filled; 1 to 4 stay null, so code that walks MnVista
    // must test each pointer.
    MnVista[0] = MenuVista->addAction(QStringLiteral("Vista Previa"));
    MnVista[5] = MenuVista->addAction(QStringLiteral("Vista General"));
    connect(MnVista[0], &QAction::triggered, this, [this] {
        if (ShOp) ShOp->hide();
        VistaPreviaContribuyente();
    });
    connect(MnVista[5], &QAction::triggered, this, [this] {
        if (ShOp) ShOp->hide();
        AbrirVistaGeneral();
    });

    // From here on the events of these widgets pass through eventFilter of this window before the
    // widgets see them. The pointers the base class provides are tested because they depend on the
    // design passed to it.
    Im[0]->installEventFilter(this);
    if (ImAeat) ImAeat->installEventFilter(this);
    for (int k = 1; k <= 4; ++k) {
        QCheckBox* ch = ChInterviene[std::size_t(k)];
        if (!ch) continue;
        ch->installEventFilter(this);
        // A changed flag must reach the database like a changed field.
        connect(ch, &QCheckBox::clicked, this, [this] { ponerMarcaCambios(true); });
    }
}

EntradaDatos::~EntradaDatos() = default;

void EntradaDatos::alCargar() {
    LsAvisos->hide();
    const shell::MenuConIconos& iconos = shell::MenuConIconos::instancia();
    Im[0]->setPixmap(iconos.imagen(shell::ImagenTema::ImBuscar));
    if (ImAeat) ImAeat->setPixmap(iconos.imagen(shell::ImagenFija::RegAEAT));
    if (auto* titulo = findChild<QLabel*>(QStringLiteral("LbTitulo"))) {
        QPalette pal = titulo->palette();
        pal.setColor(QPalette::WindowText, shell::ColorTexto3);
        pal.setColor(QPalette::Window, shell::ColorResalte);
        // Without this a QLabel paints no background of its own, and the highlight colour set in
        // the palette would not be seen.
        titulo->setAutoFillBackground(true);
        titulo->setPalette(pal);
    }
    for (int k = 1; k <= 4; ++k) {
        if (QCheckBox* ch = ChInterviene[std::size_t(k)]) {
            QPalette pal = ch->palette();
            pal.setColor(QPalette::WindowText, shell::ColorTexto);
            ch->setPalette(pal);
        }
    }
}

void EntradaDatos::Form_Activate() {
    // A window is activated again whenever it gets the focus back, for example after a dialog
    // closes. The flag is set before the work starts because the question in PresentarInicial can
    // itself cause another activation while this one is still running.
    if (activadaPropia_) return;
    activadaPropia_ = true;
    if (!ficherosAbiertos()) {
        Descargar();
        return;
    }
    repaint();
    if (!PresentarInicial()) {
        Descargar();
        return;
    }
    // Comes after the first display because the tab window works on the taxpayer that is current
    // by then.
    AbrirCarpetaPendiente();
    ui::cursorNormal();
}

// Must run after RegPresentar, since it copies the text of field 0. That box stays the source of
// the code even while hidden: the other methods read texto(0), not the label.
void EntradaDatos::mostrarCodigo() {
    if (LbCodigo) {
        LbCodigo->setText(texto(0));
        LbCodigo->show();
    }
    if (QWidget* c = Cmp(0)) c->hide();
}

// Also reached from Escape in the code box, where it serves to abandon the new code and go back to
// a stored taxpayer.
bool EntradaDatos::PresentarInicial() {
    db::Recordset* r = rs();
    if (!r) return false;
    // If the count fails, vacia stays false and the method goes on to show a row instead of
    // offering to create one.
    bool vacia = false;
    try {
        vacia = r->recordCount() == 0;
    } catch (...) {
    }
    if (vacia) {
        ui::cursorNormal();
        if (ui::dialogos().mensaje({QStringLiteral("Nuevo"), QStringLiteral("No existen registros. ¿Crear un registro ahora?"),
                                    ui::Icono::Pregunta, ui::Botones::SiNo, ui::Respuesta::Si}) != ui::Respuesta::Si)
            return false;
        // Uses the same path as a click on New, so a disabled or hidden label does nothing. The
        // true that follows keeps the window open on the empty code box.
        LbOp_Click(3);
        return true;
    }
    // Ends the entry of a new code when Escape led here. If the flag stayed set, Cmp_LostFocus
    // would discard the change mark and Cmp_Change would ignore field 27.
    entrandoCodigo_ = false;
    // Failing to find the last code is not fatal: the display goes on with whatever row the
    // recordset is on.
    try {
        SituarUltimoCodigo();
    } catch (...) {
    }
    RegPresentar(*this, r);
    IniCampos(*this, true);
    IniBotonesMnt(*this, true);
    mostrarCodigo();
    return true;
}

// Looks for the code Form_Unload stored at the last closing. If that taxpayer has been deleted
// since, or no code is stored, the first row is used.
void EntradaDatos::SituarUltimoCodigo() {
    db::Recordset* r = rs();
    if (!r) return;
    const QString ultimo =
        shell::LeerIni(shell::FicheroIni, QString::fromLatin1(shell::ini::kGeneral), kUltimoCodigo);
    if (!ultimo.isEmpty()) {
        r->seek(QStringLiteral("="), {ultimo});
        if (!r->noMatch()) return;
    }
    r->moveFirst();
}

// The tab number is put in HelpContextID before the window runs, as AbrirEntradaDatos does. An
// error while opening the tab is swallowed, so the window stays open on the taxpayer already
// shown.
void EntradaDatos::AbrirCarpetaPendiente() {
    try {
        db::Recordset* r = rs();
        if (r && r->recordCount() > 0 && HelpContextID() != -1) AbrirCarpetas(*this);
    } catch (...) {
    }
}

void EntradaDatos::IniciarNuevo() {
    db::Recordset* r = rs();
    // The row on screen is saved before its fields are cleared; if that fails, nothing changes and
    // the edits remain. An empty table has nothing to save.
    if (r && r->recordCount() > 0 && !RegGrabar(*this, r)) return;
    // Set before the fields are cleared, so that a change of field 27 caused by the clearing is
    // ignored by Cmp_Change and cannot raise the question about partners.
    entrandoCodigo_ = true;
    LimpiarCampos(*this);
    IniCampos(*this, false);
    IniBotonesMnt(*this, false);
    LsAvisos->hide();
    if (LbOp[3]) LbOp[3]->setEnabled(false);
    if (LbCodigo) LbCodigo->hide();
    // Clearing the fields is not an edit of a row, so whatever mark it left is removed here, after
    // the clearing.
    ponerMarcaCambios(false);
    if (QWidget* c = Cmp(0)) {
        c->setEnabled(true);
        c->show();
        // The box shares its place with LbCodigo; raising it keeps sibling widgets from covering
        // it.
        c->raise();
        c->setFocus(Qt::OtherFocusReason);
    }
}

bool EntradaDatos::situarContribuyente(const QString& codigo) {
    if (db::Recordset* compartido = basesDatosMnt().rsContribuyentes; compartido && compartido->isOpen())
        return SituarContribuyente(*compartido, codigo);
    db::Recordset* r = rs();
    if (!r) return false;
    // Searching on a copy leaves the window's own recordset on the taxpayer being shown.
    db::Recordset copia = r->clone();
    return SituarContribuyente(copia, codigo);
}

void EntradaDatos::ComprobarCodigoNuevo() {
    const QString codigo = texto(0).trimmed();
    // The trimmed code goes back into the box, so the user sees exactly the text that will be
    // looked up and stored.
    ponerTexto(0, codigo);
    if (codigo.isEmpty()) {
        ui::dialogos().pitido();
        return;
    }
    // A lookup that fails ends the method instead of counting as "not found", which could lead to
    // a second row with the same code. For a code already in use the box stays open, with
    // entrandoCodigo_ still set, to be corrected.
    bool existe = false;
    try {
        existe = situarContribuyente(codigo);
    } catch (...) {
        shell::TratarError(Name(), QStringLiteral("Cmp_KeyDown()"), shell::errorDe(std::current_exception()),
                           QStringLiteral("Contribuyentes"));
        return;
    }
    if (existe) {
        ui::informar(QStringLiteral("El código ya existe."));
        return;
    }
    RegNuevo();
}

// Works in steps: add the row with its code and null fill, write the defaults, update, then find
// the row again. Each step goes through paso, which succeeds only when Reintentando reports
// kHecho. entrandoCodigo_ is cleared only at the end, so after a failure the user is still in the
// code box and can press Enter again.
bool EntradaDatos::RegNuevo() {
    db::Recordset* r = rs();
    if (!r) return false;
    ui::CursorEspera espera;
    const QString codigo = texto(0).trimmed();
    const QString rutina = QStringLiteral("RegNuevo%()");
    const QString tabla = r->name();
    auto paso = [&](const std::function<void()>& f) {
        return shell::Reintentando(Name(), rutina, tabla, f) == shell::kHecho;
    };
    // Discards the row under construction, ignoring errors since the method is failing anyway. It
    // returns false so that "return abandonar()" both cleans up and gives the result.
    auto abandonar = [&] {
        try {
            if (r->editMode() != db::EditMode::None) r->cancelUpdate();
        } catch (...) {
        }
        ui::cursorNormal();
        return false;
    };
    if (!paso([&] {
            // Dropping an edit left open lets this step run again from the start without piling
            // one addNew on another.
            if (r->editMode() != db::EditMode::None) r->cancelUpdate();
            r->addNew();
            r->setValue(QStringLiteral("Codigo"), codigo);
            RellenarNulos(*r);
        }))
        return abandonar();
    for (const Defecto& d : defectosNuevo()) {
        const QString columna = QString::fromLatin1(d.columna);
        if (r->fieldIndex(columna) < 0) continue;  // a column the table lacks
        if (!paso([&] { r->setValue(columna, d.valor); })) return abandonar();
    }
    if (!paso([&] { r->update(); })) return abandonar();
    // Saving an added row does not by itself make it the current one; the seek does, and
    // RegPresentar depends on that. From here there is nothing to cancel, because the update is
    // already done, so a failure only restores the cursor.
    bool hallado = false;
    if (!paso([&] {
            r->seek(QStringLiteral("="), {codigo});
            hallado = !r->noMatch();
        }) ||
        !hallado) {
        ui::cursorNormal();
        return false;
    }
    // The flag goes down before the row is shown, so the window is back in its normal state when
    // the fields are filled.
    entrandoCodigo_ = false;
    IniCampos(*this, true);
    IniBotonesMnt(*this, true);
    RegPresentar(*this, r);
    mostrarCodigo();
    // The code box is hidden now: the keyboard goes on in the first field, whether
    // the window has the focus yet or not.
    focoPrimerCampo();
    ui::cursorNormal();
    return true;
}

bool EntradaDatos::RegEliminarM() {
    db::Recordset* r = rs();
    ui::cursorNormal();
    // With no current row there is nothing to delete; true keeps the window open.
    if (!r || r->eof() || r->bof()) return true;
    const QString prefijo = codigoEnOtrasApl(*r)
                                ? QStringLiteral("Este código se utiliza en otras aplicaciones de Zeb.\r"
                                                 "Si se elimina el resto de aplicaciones ya no podrá utilizarlo.\r\r")
                                : QString();
    if (ui::dialogos().mensaje({QStringLiteral("Eliminar"), prefijo + QStringLiteral("¿Eliminar el registro?"),
                                ui::Icono::Pregunta, ui::Botones::SiNo, ui::Respuesta::Si}) != ui::Respuesta::Si) {
        // ultimoCampo holds the index of the field as text. It is empty until one has been used,
        // and then field 1 is taken, because field 0 is hidden while a row is shown.
        if (ultimoCampo().isEmpty()) ponerUltimoCampo(QStringLiteral("1"));
        focoUltimoCampo();
        return true;
    }
    db::Database* gen = baseDatos();
    db::Database* apl = baseEjercicio();
    // BorrarContribuyente is given both databases, so both must be open and different. The false
    // returned otherwise makes LbOp_Click close the window.
    if (!gen || !apl || apl == gen) return false;
    try {
        ui::CursorEspera espera;
        BorrarContribuyente(*gen, *apl, *r, texto(0).trimmed());
    } catch (...) {
        shell::TratarError(Name(), QStringLiteral("RegEliminarM%()"), shell::errorDe(std::current_exception()));
        return false;
    }
    bool quedan = false;
    try {
        quedan = r->recordCount() > 0;
    } catch (...) {
    }
    if (!quedan) {
        LimpiarCampos(*this);
        ui::cursorNormal();
        ui::informar(QStringLiteral("Se han eliminado todos los registros."));
        return false;
    }
    // Leaves the place of the deleted row for the next one. With codes A, B and C, deleting B goes
    // on to C; deleting C runs past the end, and RegSituarM then falls back to the last row, B.
    RegSituarM(3, r, QString());
    RegPresentar(*this, r);
    mostrarCodigo();
    return true;
}

void EntradaDatos::RegSituarM(int paso, db::Recordset* r, const QString& brw) {
    if (!r || !r->isOpen()) return;
    try {
        switch (paso) {
        case 0:
            r->moveFirst();
            break;
        case 1:
            // Each turn moves one row back and stops at the first that is not of another
            // application. With A (Apl1 = 1), B (Apl1 = 0) and C, going back from C passes B and
            // stops at A. Running off the beginning returns to the first row, taken without the
            // Apl1 test, so the recordset does not stay without a current row; the count is
            // checked because an empty table has no first row.
            for (;;) {
                if (!r->bof()) r->movePrevious();
                if (r->bof()) {
                    if (r->recordCount() > 0) r->moveFirst();
                    break;
                }
                if (!deOtraAplicacion(*r)) break;
            }
            break;
        case 2:
            RegBuscar(r, brw);
            break;
        case 3:
            // The mirror of step 1: it goes forward, and running past the end returns to the last
            // row.
            for (;;) {
                if (!r->eof()) r->moveNext();
                if (r->eof()) {
                    if (r->recordCount() > 0) r->moveLast();
                    break;
                }
                if (!deOtraAplicacion(*r)) break;
            }
            break;
        case 4:
            r->moveLast();
            break;
        default:
            break;
        }
    } catch (...) {
        shell::TratarError(Name(), QStringLiteral("RegSituarM()"), shell::errorDe(std::current_exception()));
    }
}

void EntradaDatos::LbOp_Click(int i) {
    if (i < 0 || i >= kOperaciones) return;
    QLabel* lb = LbOp[std::size_t(i)];
    // The method is also called from code, as PresentarInicial does, so it makes the checks a real
    // click would meet. isHidden looks at the label itself, whereas isVisible would also be false
    // while the window is not on screen yet.
    if (!lb || !lb->isEnabled() || lb->isHidden()) return;
    ui::CursorEspera espera;
    switch (i) {
    case 0:
        // False means the window may close. Otherwise the focus returns to the code box if a new
        // code is being typed, or else to field 1.
        if (!SalirDelDialogo(*this, rs())) {
            Descargar();
            return;
        }
        if (QWidget* c = Cmp(0); c && !c->isHidden())
            c->setFocus(Qt::OtherFocusReason);
        else
            focoCampo(1);
        break;
    case 1:
        if (!RegEliminarM()) {
            Descargar();
            return;
        }
        break;
    case 2:
        if (RegGrabar(*this, rs())) MensajeActualizando(*this);
        break;
    case 3:
        IniciarNuevo();
        break;
    case 4:
        // The listing is for the stored taxpayer, so pending edits are saved first and a failed
        // save cancels it.
        if (RegGrabar(*this, rs())) RegListar(*this, texto(0).trimmed(), QString());
        break;
    case 6:
        ui::cursorNormal();
        // popup returns at once; the choice arrives later through the triggered signals connected
        // in the constructor.
        MenuVista->popup(QCursor::pos());
        break;
    case 7:
        AbrirNotas(texto(0));
        break;
    case 8:
        // The save happens even when no export is connected. The test is needed because calling an
        // empty std::function throws.
        if (RegGrabar(*this, rs()) && exportarCodigo()) exportarCodigo()(*this);
        break;
    default:
        break;
    }
    ui::cursorNormal();
}

void EntradaDatos::LbMov_Click(int i) {
    if (i < 0 || i >= kNavegaciones) return;
    QLabel* lb = LbMov[std::size_t(i)];
    if (!lb || !lb->isEnabled()) return;
    ui::CursorEspera espera;
    // Saving has to come before the move: afterwards the recordset is on another row, and the
    // edits would no longer belong to it.
    if (!RegGrabar(*this, rs())) return;
    // "EntradaDatosT": the browse lists the taxpayers of every application.
    RegSituarM(i, rs(), Name() + QLatin1Char('T'));
    RegPresentar(*this, rs());
    mostrarCodigo();
    if (ultimoCampo().isEmpty()) ponerUltimoCampo(QStringLiteral("1"));
    focoUltimoCampo();
    ui::cursorNormal();
}

void EntradaDatos::BuscarPorCodigo() {
    // Follows the state of the search label, so Ctrl+U and the icon do nothing when that label is
    // disabled.
    if (!LbMov[2] || !LbMov[2]->isEnabled()) return;
    db::Recordset* r = rs();
    if (!r || !RegGrabar(*this, r)) return;
    ui::CursorEspera espera;
    const QString codigo = SeleccionarUnCodigo(QString()).trimmed();
    if (!codigo.isEmpty()) {
        try {
            // A seek that finds nothing loses the current row, so the place is remembered first
            // and restored. At either end of the recordset there is no row to mark, and the empty
            // bookmark, not being valid, is not used. A picker left without a choice gives an
            // empty code and the row is not touched.
            const db::Bookmark antes = r->eof() || r->bof() ? db::Bookmark{} : r->bookmark();
            r->seek(QStringLiteral("="), {codigo});
            if (r->noMatch() && antes.valid) r->setBookmark(antes);
        } catch (...) {
        }
        RegPresentar(*this, r);
        mostrarCodigo();
    }
    if (ultimoCampo().isEmpty()) ponerUltimoCampo(QStringLiteral("1"));
    focoUltimoCampo();
    ui::cursorNormal();
}

void EntradaDatos::AbrirNotas(const QString& codigo) {
    if (codigo.trimmed().isEmpty()) return;
    {
        ui::CursorEspera espera;
        Notas notas(this);
        // The tag must be set before exec, which does not return until the notes are closed. The
        // inner block destroys the dialog and the wait cursor before the focus goes back to the
        // field.
        notas.ponerTag(QStringLiteral("NOTA"));
        notas.exec();
    }
    if (ultimoCampo().isEmpty()) ponerUltimoCampo(QStringLiteral("1"));
    focoUltimoCampo();
    ui::cursorNormal();
}

void EntradaDatos::VistaPreviaContribuyente() {
    const QString codigo = texto(0).trimmed();
    bool hallado = false;
    try {
        // A code that cannot be found, or a lookup that fails, opens nothing. This also covers a
        // new code that has been typed but not created yet.
        hallado = situarContribuyente(codigo);
    } catch (...) {
    }
    if (!hallado) return;
    {
        ui::CursorEspera espera;
        MostrarVentanaModal(QStringLiteral("VistaPrevia"), this, {.tag = codigo, .numeroCarpeta = QStringLiteral("-1")});
    }
    // After the preview closes, a tab number in HelpContextID opens that tab's window on the same
    // taxpayer; -1 stays here.
    if (HelpContextID() != -1) AbrirCarpetas(*this);
}

// Makes the general database's table reachable from the other one through a link, needed only when
// they are two different databases. It runs before the overview opens and changes nothing if the
// link already points to the right file.
void EntradaDatos::vincularContribuyentes() {
    db::Database* gen = baseDatos();
    db::Database* apl = baseEjercicio();
    if (!gen || !apl || gen == apl) return;
    const QString tabla = QStringLiteral("Contribuyentes");
    try {
        if (apl->hasTable(tabla)) {
            const db::TableDef d = apl->tableDef(tabla);
            // A local table is left alone; a link elsewhere is made again.
            if (!d.isLinked()) return;
            // Both sides are put in capitals, so a path that differs only in case still matches:
            // "c:\datos\gen" and "C:\Datos\Gen" count as the same file and the link is kept.
            if (d.connect.toUpper().contains((QStringLiteral(";DATABASE=") + gen->path()).toUpper())) return;
            // Only a linked table gets this far, so what is deleted is the link and not the
            // taxpayers' rows.
            apl->deleteTable(tabla);
        }
        apl->createLink(tabla, tabla, gen->path());
    } catch (...) {
        shell::TratarError(Name(), QStringLiteral("AtacharFichero()"), shell::errorDe(std::current_exception()), tabla);
    }
}

void EntradaDatos::AbrirVistaGeneral() {
    if (!shell::HayContribuyentes()) return;
    db::Recordset* r = rs();
    if (!r || !RegGrabar(*this, r)) return;
    vincularContribuyentes();
    {
        ui::CursorEspera espera;
        // Emptied before opening, so that an answer left by an earlier visit is not taken as the
        // new one when the overview is closed without a choice.
        Im[0]->setProperty("Tag", QString());
        MostrarVentanaModal(QStringLiteral("VistaGeneral"), this, {.tag = texto(0).trimmed()});
    }
    const QString respuesta = Im[0]->property("Tag").toString();
    if (!respuesta.isEmpty()) {
        // For "4,A12,7" the seek goes to A12, HelpContextID becomes 4, Tag becomes "7" and the
        // window of tab 4 opens. For "E,A12," the taxpayer is shown and the focus returns to the
        // field. QStringList::value gives an empty string for a missing part, so a short answer
        // does not read out of range.
        const QStringList p = respuesta.split(QLatin1Char(','));
        try {
            const db::Bookmark antes = r->eof() || r->bof() ? db::Bookmark{} : r->bookmark();
            r->seek(QStringLiteral("="), {p.value(1)});
            if (r->noMatch() && antes.valid) r->setBookmark(antes);
        } catch (...) {
        }
        RegPresentar(*this, r);
        mostrarCodigo();
        if (p.value(0) != QLatin1String("E")) {
            ponerHelpContextID(int(texto::valorEntero(p.value(0))));
            ponerTag(QString::number(texto::valorEntero(p.value(2))));
            AbrirCarpetas(*this);
            return;
        }
    }
    if (ultimoCampo().isEmpty()) ponerUltimoCampo(QStringLiteral("1"));
    focoUltimoCampo();
    ui::cursorNormal();
}

bool EntradaDatos::ofrecePicker(int i) const { return esPicker(i); }

// The cases are the fields listed in kCamposPicker; a new picker needs an entry there and a case
// here. Fields that share a window are told apart by the tag: 16 passes "D" and 31 passes "I" to
// TipoADMON. The municipality is assigned only when its window returns true, so leaving it without
// a choice keeps the fields as they were.
void EntradaDatos::ImBrw_Click(int campo) {
    ui::CursorEspera espera;
    switch (campo) {
    case 16:
        MostrarVentanaModal(QStringLiteral("TipoADMON"), this, {.tag = QStringLiteral("D")});
        break;
    case 31:
        MostrarVentanaModal(QStringLiteral("TipoADMON"), this, {.tag = QStringLiteral("I")});
        break;
    case 28:
        MostrarVentanaModal(QStringLiteral("TipoPAIS"), this, {.tag = QStringLiteral("D")});
        break;
    case 13:
    case 26:
        if (MostrarVentanaModal(QStringLiteral("TipoMUNI"), this, {.textoPublico = texto(campo)}))
            AsignarMunicipio(QStringLiteral("ENT"), *this);
        break;
    case 39:
        if (MostrarVentanaModal(QStringLiteral("TipoMUNI"), this,
                                {.tag = QStringLiteral("IGIC"), .textoPublico = texto(39)}))
            AsignarMunicipio(QStringLiteral("ENT_IGIC"), *this);
        break;
    default:
        break;
    }
}

void EntradaDatos::ImAeat_Click() {
    const std::optional<QString> sede = shell::HostAEAT(shell::ini::kHostSedeElectronica);
    // The setting holds the host alone, so the scheme is added here. Without a configured host
    // nothing opens.
    if (sede) shell::AbrirPaginaWeb(QStringLiteral("https://") + *sede);
}

void EntradaDatos::Cmp_GotFocus(int i) { EntrarCampo(*this, i); }

void EntradaDatos::Cmp_LostFocus(int i) {
    SalirCampo(*this, i);
    // The code being typed is no change of the row shown.
    if (entrandoCodigo_) ponerMarcaCambios(false);
}

// tecla is passed by reference, and setting it to 0 tells the caller the key has been used up. The
// order of the tests matters: the special keys of a field come first, and only what is left
// reaches MoverSegunTecla.
void EntradaDatos::Cmp_KeyDown(int i, int& tecla, Qt::KeyboardModifiers mods) {
    // Keys on the numeric pad carry an extra modifier; removing it lets them be compared like the
    // others.
    const Qt::KeyboardModifiers m = mods & ~Qt::KeypadModifier;
    const bool intro = tecla == Qt::Key_Return || tecla == Qt::Key_Enter;
    const DefinicionCampo* d = modelo().definicion(i);
    if (tecla == Qt::Key_Delete && d && d->tipo.letra() == QLatin1Char('L')) {
        tecla = 0;
        return;
    }
    if (tecla == Qt::Key_Down && LsCmp && LsCmp->isVisible()) {
        tecla = 0;
        LsCmp->setFocus(Qt::OtherFocusReason);
        return;
    }
    if (intro && !(m & Qt::ShiftModifier) && i == 0) {
        tecla = 0;
        ComprobarCodigoNuevo();
        return;
    }
    // Enter is not used up here: field 19 is rewritten with the result of ValidarDNI and the key
    // then goes on to MoverSegunTecla.
    if (intro && !(m & Qt::ShiftModifier) && i == 19) {
        QString nif = texto(19);
        ponerTexto(19, shell::ValidarDNI(nif));
    }
    if (tecla == Qt::Key_F4 && i == 5) shell::AbrirMailto(texto(5), QString(), QString(), QString(), QString());
    if (tecla == Qt::Key_Escape && !(m & Qt::ShiftModifier)) {
        tecla = 0;
        // In the code box Escape gives up the new code and returns to a stored taxpayer; in the
        // other fields it asks to leave the window.
        if (i == 0) {
            if (!PresentarInicial()) Descargar();
            return;
        }
        if (!SalirDelDialogo(*this, rs())) Descargar();
        return;
    }
    // The code field and Observaciones do not move on with the arrows.
    if (i == 0 || (i == 33 && !intro)) {
        // The remaining keys keep their value, so the box handles them itself. Enter in field 33
        // does not come this way and goes on to MoverSegunTecla.
        if (tecla == Qt::Key_Up || tecla == Qt::Key_Down) tecla = 0;
        return;
    }
    MoverSegunTecla(Cmp(i), tecla, mods);
}

// Partners are looked up in the second database; if it is not open, or is the same as the general
// one, the answer is no. Errors from opening the table are left to Cmp_Change, which reports them.
bool EntradaDatos::existenSocios(const QString& codigo) {
    db::Database* apl = baseEjercicio();
    if (!apl || apl == baseDatos()) return false;
    db::Recordset socios = apl->openTable(QStringLiteral("Socios"));
    return ExisteSocio(socios, codigo);
}

void EntradaDatos::pintarCarpetaSocios(bool sociedad) {
    if (QWidget* forma = Carpeta[0]) {
        QPalette pal = forma->palette();
        pal.setColor(QPalette::Window, sociedad ? shell::ColorApl : shell::ColorFondo3);
        forma->setAutoFillBackground(true);
        forma->setPalette(pal);
    }
}

// Reacts only to field 27. A value other than "No" enables tab 0 and withdraws a pending deletion.
// "No" disables the tab and, if partners exist, asks about them: Yes leaves the deletion for
// alGrabar, and No restores the field.
void EntradaDatos::Cmp_Change(int i) {
    // Only a value the user chose: never while a row is being shown.
    if (i != 27 || !recalculo() || entrandoCodigo_) return;
    if (texto(27) != QLatin1String("No")) {
        sociosPorBorrar_ = false;
        if (LbMnt[0]) LbMnt[0]->setEnabled(true);
        pintarCarpetaSocios(true);
        return;
    }
    if (LbMnt[0]) LbMnt[0]->setEnabled(false);
    bool hay = false;
    try {
        hay = existenSocios(texto(0).trimmed());
    } catch (...) {
        shell::TratarError(Name(), QStringLiteral("Cmp_Change()"), shell::errorDe(std::current_exception()),
                           QStringLiteral("Socios"));
    }
    if (!hay) {
        pintarCarpetaSocios(false);
        return;
    }
    if (ui::dialogos().mensaje({QStringLiteral("Información"),
                                QStringLiteral("Existen socios de esta empresa. ¿Desea eliminarlos?"),
                                ui::Icono::Pregunta, ui::Botones::SiNo, ui::Respuesta::No}) == ui::Respuesta::Si) {
        // They go with the taxpayer's next save, in its transaction.
        sociosPorBorrar_ = true;
        pintarCarpetaSocios(false);
        return;
    }
    // The user kept the partners, so the field goes back to "Sí"; otherwise the taxpayer would be
    // saved as no partnership while its partners still exist.
    ponerTexto(27, kSi);
}

void EntradaDatos::alPresentar(db::Recordset& r) {
    (void)r;
    // The flag does not say which taxpayer it was set for, so it must not outlive the row on
    // screen; carried over, it could delete the partners of the next one saved with "No".
    sociosPorBorrar_ = false;
    AvisosMostrar(texto(0), LsAvisos);
}

void EntradaDatos::alGrabar(db::Recordset& r) {
    (void)r;
    // Both conditions count, because the field may have changed after the question was answered.
    // The flag is not cleared here but in alPresentar, so if a save fails and is repeated, the
    // deletion is repeated with it.
    if (!sociosPorBorrar_ || texto(27) != QLatin1String("No")) return;
    db::Database* apl = baseEjercicio();
    if (!apl) return;
    // The code travels as a parameter, so its characters are not read as part of the statement.
    apl->execute(QStringLiteral("DELETE FROM ") + apl->table(QStringLiteral("Socios")) +
                     QStringLiteral(" WHERE Codigo = ?"),
                 {texto(0).trimmed()});
}

void EntradaDatos::LbMnt_MouseDown(int i, Qt::MouseButton boton) {
    if (i < 0 || i >= kCarpetas) return;
    QLabel* lb = LbMnt[std::size_t(i)];
    if (!lb || !lb->isEnabled()) return;
    db::Recordset* r = rs();
    QString clave;
    // The right button first lets the user choose a row of the tab, and its key goes into Tag; an
    // empty key means no choice and nothing opens. The left button opens the tab with no key, and
    // other buttons are ignored.
    if (boton == Qt::RightButton) {
        QString codigo;
        if (r && !r->eof() && !r->bof())
            if (const std::optional<db::Value> c = ValorColumna(*r, QStringLiteral("Codigo"))) codigo = c->toString();
        clave = BrwCarpeta(i, codigo);
        if (clave.isEmpty()) return;
        repaint();
    } else if (boton != Qt::LeftButton) {
        return;
    }
    ui::CursorEspera espera;
    if (!r || r->recordCount() == 0 || !RegGrabar(*this, r)) return;
    // Tab 0 needs a stored "Sí". The column is read after RegGrabar, so a value just changed on
    // screen counts.
    if (i == 0) {
        const std::optional<db::Value> sc = ValorColumna(*r, QStringLiteral("SociedadCivil"));
        if (!sc || sc->toString() != kSi) {
            ui::cursorNormal();
            ui::informar(QStringLiteral("El contribuyente no es una Sociedad Civil."));
            return;
        }
    }
    // The tab and key are handed over only after the checks have passed, so a refusal leaves no
    // tab pending.
    ponerHelpContextID(i);
    ponerTag(clave);
    AbrirCarpetas(*this);
}

void EntradaDatos::Form_KeyDown(int& tecla, Qt::KeyboardModifiers mods) {
    // The comparison is exact: Ctrl+U searches, but Ctrl+Shift+U goes on to the base class.
    if (tecla == Qt::Key_U && (mods & ~Qt::KeypadModifier) == Qt::ControlModifier) {
        tecla = 0;
        operacion([this] { BuscarPorCodigo(); });
        return;
    }
    VentanaMnt::Form_KeyDown(tecla, mods);
}

// The text of field 0 is stored as it stands. If the window closes while a new code is half typed,
// that text may match no taxpayer, and SituarUltimoCodigo then starts on the first row.
void EntradaDatos::Form_Unload() {
    // The next opening starts on this code.
    shell::GrabarIni(shell::FicheroIni, QString::fromLatin1(shell::ini::kGeneral), kUltimoCodigo, texto(0).trimmed());
}

void EntradaDatos::Cmp_KeyPress(int i, QChar& caracter) {
    // A null character tells the caller to drop what was typed; the other fields are not filtered
    // here.
    if (i == 0 && !caracterDeCodigo(caracter)) caracter = QChar();
}

// Gives the two icon labels a click, on release of the left button, and gives the check boxes the
// keyboard movement of the fields. Returning true stops the event there; the rest goes on to the
// base class.
bool EntradaDatos::eventFilter(QObject* objeto, QEvent* evento) {
    const QEvent::Type tipo = evento->type();
    if (tipo == QEvent::MouseButtonRelease && static_cast<QMouseEvent*>(evento)->button() == Qt::LeftButton) {
        if (objeto == Im[0]) {
            operacion([this] { BuscarPorCodigo(); });
            return true;
        }
        if (objeto == ImAeat) {
            ImAeat_Click();
            return true;
        }
    }
    for (int k = 1; k <= 4; ++k) {
        if (objeto != ChInterviene[std::size_t(k)]) continue;
        // Entering a check box closes the list of a field that is still open, so it does not stay
        // over the window after its field has lost the focus.
        if (tipo == QEvent::FocusIn && LsCmp && LsCmp->isVisible()) ocultarLista();
        if (tipo == QEvent::KeyPress) {
            int tecla = static_cast<QKeyEvent*>(evento)->key();
            switch (shell::ProcesarTecla(tecla, static_cast<QKeyEvent*>(evento)->modifiers())) {
            case shell::AccionTecla::Siguiente: shell::moverFoco(qobject_cast<QWidget*>(objeto), true); return true;
            case shell::AccionTecla::Anterior: shell::moverFoco(qobject_cast<QWidget*>(objeto), false); return true;
            case shell::AccionTecla::Ayuda: shell::MostrarAyuda(); return true;
            // The key is left to the base class and then to the check box itself.
            case shell::AccionTecla::Ninguna: break;
            }
        }
        break;
    }
    return VentanaMnt::eventFilter(objeto, evento);
}

}  // namespace ventanas

void AbrirEntradaDatos(std::optional<int> pestana) {
    ventanas::EntradaDatos ventana(QApplication::activeWindow());
    ventana.Cargar();
    // Has to be set before exec, because Form_Activate reads it during the first display. exec
    // blocks until the window closes, and the window, being a local object, is destroyed on
    // return.
    if (pestana) ventana.ponerHelpContextID(*pestana);
    ventana.exec();
}

void ConectarVentanasContribuyente() {
    shell::ConectarVentana(QString::fromLatin1(shell::ventana::EntradaDatos),
                           [](const shell::PeticionVentana& p) { AbrirEntradaDatos(p.helpContextId); });
    // What is registered is a function that builds the dialog, so a new one is made on each call
    // and the unique_ptr hands its ownership to the caller.
    ConectarVentana(QStringLiteral("Ficha"), [](QWidget* padre) { return std::make_unique<Ficha>(padre); });
    ConectarVentana(QStringLiteral("Modelos"), [](QWidget* padre) { return std::make_unique<Modelos>(padre); });
}

// A later call replaces the earlier function, and an empty one switches the export off again.
void ConectarExportarCodigo(FuncionExportarCodigo exportar) { exportarCodigo() = std::move(exportar); }

}  // namespace tesmira::mnt
