/*
 * Edits the single row of concepts that a taxpayer has, twenty of income and twenty of expense.
 * Form_Activate shows it through PresentaValores, which offers to create a missing row, and
 * unloads the window if the user declines. Accepting, listing, previewing and changing to another
 * tab all go through GrabarConcepto, which writes the model's values in one transaction. situar is
 * the step they share: it puts the window's recordset on the taxpayer's row before that row is
 * read, changed or deleted.
 */
#include "activities/conceptos.h"

#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>

#include "activities/ventana_actividad.h"
#include "maintenance/carpetas_mnt.h"
#include "maintenance/ciclo_registro.h"
#include "maintenance/listas.h"
#include "maintenance/validaciones.h"
#include "platform/ui/cursor_espera.h"
#include "platform/ui/dialogos.h"
#include "shell/errores.h"
#include "shell/temas.h"

namespace tesmira::act {

namespace {

constexpr int kAncho = 13200;
constexpr int kAlto = 9750;
constexpr int kBloque = 6400;   // width of the income or expense block
constexpr int kFila = 315;
constexpr int kPrimeraFila = 1750;

// Column offsets within a block: number, description, three flags, key.
constexpr int kXNumero = 0;
constexpr int kXDescripcion = 330;
constexpr int kAnchoDescripcion = 1700;
constexpr int kXFlag = 2090;
constexpr int kAnchoFlag = 500;
constexpr int kXClave = 3700;
constexpr int kAnchoClave = 2700;

// Stems of field names, completed with the numbers 1 to 20 when PresentaValores creates a row.
const char* const kFlagsSi[] = {"RentaIngreso", "RentaGasto", "IVAIngreso", "IVAGasto", "347Ingreso", "347Gasto"};

void pintar(QLabel* l) {
    // Without this a label does not paint its Window colour, and the palette set below would
    // change only the text.
    l->setAutoFillBackground(true);
    QPalette p = l->palette();
    p.setColor(QPalette::Window, shell::ColorFondo4);
    p.setColor(QPalette::WindowText, shell::ColorTexto3);
    l->setPalette(p);
}

}  // namespace

Conceptos::Conceptos(QWidget* padre)
    : VentanaMnt(QStringLiteral("Conceptos"), padre,
                 mnt::DisenoMnt{.operaciones = {0, 1, 2, 4, 6}, .imMovActivos = false, .ancho = kAncho, .alto = kAlto}) {
    setWindowTitle(QStringLiteral("Conceptos"));
    AjustarPieActividad(*this, kAncho, kAlto);
    // One row per taxpayer: only the inert "Primero" of the design is left.
    for (int i = 1; i < kNavegaciones; ++i) {
        if (LbMov[i]) LbMov[i]->hide();
        if (ImMov[i]) ImMov[i]->hide();
    }
    for (int b = 0; b < 2; ++b) {
        const int x = 120 + b * (kBloque + 240);
        QLabel* titulo = etiqueta(this, b == 0 ? QStringLiteral("LbIngresos") : QStringLiteral("LbGastos"),
                                  b == 0 ? QStringLiteral("VENTAS  o  INGRESOS") : QStringLiteral("COMPRAS  o  GASTOS"),
                                  x, 1130, kBloque, 285, Qt::AlignCenter);
        (b == 0 ? LbIngresos_ : LbGastos_) = titulo;
        const int yc = 1450;
        etiqueta(this, QStringLiteral("LbCol_%1_0").arg(b), QStringLiteral("Descripción"), x + kXDescripcion, yc,
                 kAnchoDescripcion, 270, Qt::AlignCenter);
        const char* const flags[] = {"IRPF", "IVA", "347"};
        for (int k = 0; k < 3; ++k)
            etiqueta(this, QStringLiteral("LbCol_%1_%2").arg(b).arg(k + 1), QString::fromLatin1(flags[k]),
                     x + kXFlag + k * (kAnchoFlag + 30), yc, kAnchoFlag, 270, Qt::AlignCenter);
        etiqueta(this, QStringLiteral("LbCol_%1_4").arg(b), QStringLiteral("Clave"), x + kXClave, yc, kAnchoClave, 270,
                 Qt::AlignCenter);
        // Field numbers go by column, twenty to each: within a block 0 to 19 are the descriptions,
        // 20 to 79 the three flags and 80 to 99 the keys; expenses add 100. Concept 3 of the
        // expenses has 102, 122, 142, 162 and 182. Cmp_Change relies on these ranges.
        const int base = 100 * b;
        for (int n = 1; n <= 20; ++n) {
            const int y = kPrimeraFila + (n - 1) * kFila;
            etiqueta(this, QStringLiteral("LbNum_%1_%2").arg(b).arg(n), QString::number(n), x + kXNumero, y, 300, 300,
                     Qt::AlignRight | Qt::AlignVCenter);
            colocarCampo(base + n - 1, x + kXDescripcion, y, kAnchoDescripcion, 300);
            for (int k = 0; k < 3; ++k)
                colocarCampo(base + n + 19 + 20 * k, x + kXFlag + k * (kAnchoFlag + 30), y, kAnchoFlag, 300);
            colocarCampo(base + n + 79, x + kXClave, y, kAnchoClave, 300);
        }
    }
}

void Conceptos::alCargar() {
    pintar(LbIngresos_);
    pintar(LbGastos_);
}

void Conceptos::Form_Activate() {
    // Only the first activation does anything. The flag is set before the rest, so an activation
    // that arrives while PresentaValores is asking its question returns at once.
    if (activadaPropia_) return;
    activadaPropia_ = true;
    if (!ficherosAbiertos()) {
        Descargar();
        return;
    }
    update();
    if (LbCod) LbCod->setText(mnt::TituloContribuyente());
    if (!PresentaValores()) {
        Descargar();
        return;
    }
    ui::cursorNormal();
}

// False without a recordset or without a row for the taxpayer. The seek can throw, so the callers
// run it inside Reintentando or a try.
bool Conceptos::situar() {
    db::Recordset* r = rs();
    if (!r) return false;
    r->seek(QStringLiteral("="), {codigoContribuyente()});
    return !r->noMatch();
}

// False only when the user declines to create the row, which makes Form_Activate unload the
// window. A failure gives true as well, so the window then stays open without a row shown.
bool Conceptos::PresentaValores() {
    db::Recordset* r = rs();
    if (!r) return true;
    const QString rutina = QStringLiteral("PresentaValores%()");
    // Once created, the row is shown; a second pass never asks again.
    for (int pasada = 0; pasada < 2; ++pasada) {
        bool hallado = false;
        if (shell::Reintentando(Name(), rutina, r->name(), [&] { hallado = situar(); }) != shell::kHecho) return true;
        if (hallado) {
            mnt::RegPresentar(*this, r);
            mnt::PresentaHayReg(codigoContribuyente(), *this);
            return true;
        }
        // The row has been created and still is not found: it stops here instead of creating
        // another.
        if (pasada > 0) return true;
        ui::cursorNormal();
        if (ui::dialogos().mensaje({QStringLiteral("Nuevo"), QStringLiteral("No existen registros. ¿Crear un registro ahora?"),
                                    ui::Icono::Pregunta, ui::Botones::SiNo, ui::Respuesta::Si}) != ui::Respuesta::Si)
            return false;
        const int hecho = shell::Reintentando(Name(), rutina, r->name(), [&] {
            // A new row left pending by a failed attempt is dropped first, so that the block can
            // be run again from the start.
            if (r->editMode() != db::EditMode::None) r->cancelUpdate();
            r->addNew();
            // The value situar seeks by; without it the second pass would not find the row.
            r->setValue(QStringLiteral("Codigo"), codigoContribuyente());
            // Six flags for each of the twenty concepts, 120 fields in all, start as "Sí".
            for (int i = 1; i <= 20; ++i)
                for (const char* tallo : kFlagsSi) r->setValue(QString::fromLatin1(tallo) + QString::number(i), QStringLiteral("Sí"));
            mnt::RellenarNulos(*r);
            r->update();
        });
        if (hecho != shell::kHecho) {
            try {
                // A row that could not be stored is cancelled, so that the recordset is not left
                // in the middle of an edit.
                if (r->editMode() != db::EditMode::None) r->cancelUpdate();
            } catch (...) {
            }
            return true;
        }
    }
    return true;
}

bool Conceptos::GrabarConcepto() {
    // Comes before the values are gathered; if the field being edited cannot be finished, nothing
    // is saved.
    if (!TerminarCampo()) return false;
    db::Recordset* r = rs();
    db::Database* bd = baseDatos();
    if (!r || !bd) return false;
    // Checked before the transaction is opened, so a bad value needs only its message and the
    // focus, with nothing to undo.
    const mnt::ResultadoGrabar valores = modelo().valoresParaGrabar();
    if (!valores.ok()) {
        ui::informar(valores.mensaje);
        focoCampo(valores.campoError);
        return false;
    }
    ui::CursorEspera espera;
    const QString rutina = QStringLiteral("GrabarConcepto%()");
    db::Workspace& ws = bd->workspace();
    try {
        ws.beginTrans();
    } catch (...) {
        shell::TratarError(Name(), rutina, shell::errorDe(std::current_exception()), r->name());
        return false;
    }
    // Cancels the pending edit before rolling back, and serves a failed write and a failed commit
    // alike. Its own errors are swallowed, since the save already ends in false.
    auto deshacer = [&] {
        try {
            if (r->editMode() != db::EditMode::None) r->cancelUpdate();
            ws.rollback();
        } catch (...) {
        }
    };
    if (shell::Reintentando(Name(), rutina, r->name(), [&] {
            if (r->editMode() != db::EditMode::None) r->cancelUpdate();
            // The row is looked up within each attempt: one that exists is edited, otherwise a new
            // one is added and given the taxpayer's code, by which situar finds it later.
            if (situar()) {
                r->edit();
            } else {
                r->addNew();
                r->setValue(QStringLiteral("Codigo"), codigoContribuyente());
            }
            mnt::EscribirCampos(*r, valores.escrituras);
            mnt::RellenarNulos(*r);
            r->update();
        }) != shell::kHecho) {
        deshacer();
        return false;
    }
    if (shell::Reintentando(Name(), rutina, r->name(), [&] { ws.commitTrans(); }) != shell::kHecho) {
        deshacer();
        return false;
    }
    // Cleared only after the commit, so a failed save keeps the changes marked as pending.
    ponerMarcaCambios(false);
    try {
        // Puts the recordset on the saved row again; the preview, for one, receives this
        // recordset. The data is already committed, so an error here does not turn the result into
        // false.
        situar();
    } catch (...) {
    }
    return true;
}

void Conceptos::BorrarConcepto() {
    try {
        // Removes the taxpayer's whole row, income and expenses together, and does nothing when
        // there is none. An error is reported but not returned, so LbOp_Click unloads the window
        // in that case too.
        if (situar()) rs()->deleteRecord();
    } catch (...) {
        shell::TratarError(Name(), QStringLiteral("BorrarConcepto()"), shell::errorDe(std::current_exception()));
    }
}

void Conceptos::Cmp_Change(int i) {
    // Only the key columns of the two blocks show a list text in place of their code.
    if (!((i >= 80 && i <= 99) || (i >= 180 && i <= 199))) return;
    auto* caja = qobject_cast<QLineEdit*>(Cmp(i));
    const mnt::DefinicionCampo* d = modelo().definicion(i);
    const QString codigo = texto(i).trimmed();
    if (!caja || !d || codigo.isEmpty()) return;
    for (const mnt::ParLista& p : d->lista.pares()) {
        // Compares the code with the start of each list text, as many characters as the field
        // type's prefix has; the first match wins. With a prefix of 2, the code "07" finds a text
        // that begins with "07". Without a match the box stays as it is.
        if (p.texto.left(d->tipo.anchoPrefijo()) != codigo) continue;
        // Only the box: the field's value stays the code.
        const QSignalBlocker sin(caja);
        caja->setText(p.texto);
        return;
    }
}

bool Conceptos::validar() {
    const mnt::ResultadoValidacion r = mnt::ValidarValores(modelo(), false, *this);
    refrescarCampos();
    // True lets the caller's action go on. Otherwise the focus goes to the field named in the
    // result, where a negative number means there is none.
    if (mnt::MostrarValidaciones(r)) return true;
    if (r.campoFoco >= 0) focoCampo(r.campoFoco);
    return false;
}

void Conceptos::LbOp_Click(int i) {
    // An index out of range, or an operation for which the window has no label, is ignored.
    if (i < 0 || i >= kOperaciones || !LbOp[std::size_t(i)]) return;
    try {
        switch (i) {
        case 0:
            // True from SalirDelDialogo means that the window stays open.
            if (!mnt::SalirDelDialogo(*this, rs())) Descargar();
            break;
        case 1:
            if (ui::dialogos().mensaje({QStringLiteral("Eliminar"), QStringLiteral("¿Eliminar Concepto?"),
                                        ui::Icono::Pregunta, ui::Botones::SiNo, ui::Respuesta::No}) ==
                ui::Respuesta::Si) {
                BorrarConcepto();
                Descargar();
            }
            break;
        case 2:
            // The window closes only after a successful save; if validation or saving fails it
            // stays, with the values still on screen.
            if (validar() && GrabarConcepto()) {
                mnt::MensajeActualizando(*this);
                Descargar();
            }
            break;
        case 4:
            // Saved first, so that the stored row matches the screen when it is listed; the window
            // stays open afterwards.
            if (validar() && GrabarConcepto())
                mnt::RegListar(*this, codigoContribuyente(), LbCod ? LbCod->text() : QString());
            break;
        case 6:
            // Goes without validar: here the only check of the values is the one GrabarConcepto
            // makes before its transaction.
            if (GrabarConcepto()) mnt::MostrarVistaPrevia(*this, rs());
            break;
        default:
            break;
        }
    } catch (...) {
    }
}

void Conceptos::LbMnt_MouseDown(int i, Qt::MouseButton boton) {
    // The tab changes only after a valid save; otherwise the user stays on this one.
    if (!validar() || !GrabarConcepto()) return;
    mnt::CambiarCarpeta(*this, i, nullptr, boton);
}

}  // namespace tesmira::act
