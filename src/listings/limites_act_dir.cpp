/*
 * Lets the user pick a taxpayer by code and one of its activities, then answers with both joined
 * by "|" through shell::ponerValorRetorno. The code starts from the value kept in the ini file or
 * comes from the browse icon. intro looks it up, shows the name and calls BuscaAct, which leaves
 * the chosen activity in field 2: its counter in the "Tag" property, its description and regime in
 * the text. Aceptar builds the answer from these, so it refuses until an activity has been chosen.
 */
#include "listings/limites_act_dir.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "entries/buscar_mov.h"
#include "listings/limites_mov.h"
#include "maintenance/brw_llamada.h"
#include "maintenance/brw_mnt.h"
#include "maintenance/consultas.h"
#include "platform/db/error_bd.h"
#include "platform/ui/cursor_espera.h"
#include "platform/ui/dialogos.h"
#include "platform/ui/twips.h"
#include "shell/ajustes.h"
#include "shell/errores.h"
#include "shell/estado_dialogos.h"
#include "shell/opciones.h"
#include "shell/temas.h"

namespace tesmira::listados {

namespace {

QLabel* etiqueta(QWidget* padre, const QString& texto, int x, int y, int ancho) {
    auto* l = new QLabel(texto, padre);
    ui::fijarGeometriaTwips(*l, x, y, ancho, 285);
    return l;
}

}  // namespace

LimitesActDir::LimitesActDir(QWidget* padre) : LimitesListado(QStringLiteral("LimitesActDir"), padre) {
    etiqueta(this, QString::fromUtf8("Código"), 240, 300, 800);
    etiqueta(this, QStringLiteral("Nombre"), 2700, 300, 800);
    etiqueta(this, QStringLiteral("Actividad"), 240, 750, 900);
    auto* icono = new QLabel(this);
    icono->setObjectName(QStringLiteral("ImBrw0"));
    ImBrw.push_back(icono);
    ui::fijarGeometriaTwips(*icono, 2300, 285, 300, 300);
    CmOp[1] = new QPushButton(QStringLiteral("&Aceptar"), this);
    CmOp[0] = new QPushButton(QStringLiteral("&Salir"), this);
    ui::fijarGeometriaTwips(*CmOp[1], 2700, 1300, 1300, 400);
    ui::fijarGeometriaTwips(*CmOp[0], 4200, 1300, 1300, 400);
    // QDialog makes its push buttons auto-default, so Enter in a field could click one of them;
    // here Enter has to stay with the fields.
    CmOp[1]->setAutoDefault(false);
    CmOp[0]->setAutoDefault(false);
    ui::fijarTamanoTwips(*this, 8400, 1950);
    setFixedSize(size());
    ponerIcono(0, 0);
    ponerOrden({0});
    ponerBotones(CmOp[1], CmOp[0]);
    connect(CmOp[1], &QPushButton::clicked, this, &LimitesActDir::Aceptar);
}

// The second argument numbers the fields 0, 1 and 2; the same numbers index Cmp, texto and the
// table in colocar, so a change of order must be made in all of them.
QList<mnt::DefinicionCampo> LimitesActDir::DefineCampos() {
    const QString sin = QStringLiteral("@");
    return {mnt::DefineCampo(0, 0, QStringLiteral("Codigo"), QStringLiteral("A09  "), sin),
            mnt::DefineCampo(0, 1, QStringLiteral("Nombre"), QStringLiteral("A50  "), sin),
            mnt::DefineCampo(0, 2, QStringLiteral("Actividad"), QStringLiteral("A50  "), sin)};
}

void LimitesActDir::colocar(int i, QLineEdit* caja) {
    struct G {
        int x, y, ancho;
    };
    // One entry per field number, in twips, so i must be 0 to 2. Fields 1 and 2 both end at 8200
    // (3500 + 4700 and 1100 + 7100), inside the dialog's width of 8400.
    static constexpr G kG[] = {{1100, 285, 1150}, {3500, 285, 4700}, {1100, 735, 7100}};
    ui::fijarGeometriaTwips(*caja, kG[i].x, kG[i].y, kG[i].ancho, 300);
}

void LimitesActDir::Form_Activate() {
    ponerTexto(0, shell::LeerIni(shell::FicheroIni, QString::fromLatin1(shell::ini::kGeneral),
                                 QStringLiteral("UltimoCodigoQOR")));
    Cmp(0)->setEnabled(true);
    ImBrw[0]->setPixmap(shell::MenuConIconos::instancia().imagen(shell::ImagenTema::ImBuscar2));
    ImBrw[0]->show();
    focoCampo(0);
}

// A character that CaracterCodigo refuses in the code field is replaced through the reference by a
// null one; the other fields are not filtered.
void LimitesActDir::Cmp_KeyPress(int i, QChar& c) {
    if (i == 0 && !CaracterCodigo(c)) c = QChar();
}

// Works on the code field whatever index it is given. An empty or unknown code beeps and ends
// here, before any activity search.
void LimitesActDir::intro(int) {
    const QString codigo = texto(0).trimmed();
    if (codigo.isEmpty()) {
        ui::dialogos().pitido();
        return;
    }
    try {
        if (!mnt::SituarContribuyente(codigo)) {
            ui::dialogos().pitido();
            ui::informar(QStringLiteral("El código no existe."));
            return;
        }
        // The name is read from the shared taxpayer recordset, so this has to follow a successful
        // SituarContribuyente.
        ponerTexto(1, NombreLimites(*mnt::basesDatosMnt().rsContribuyentes));
    } catch (...) {
        shell::TratarError(objectName(), QStringLiteral("Cmp_KeyDown"), shell::errorDe(std::current_exception()));
        return;
    }
    if (BuscaAct())
        CmOp[1]->setFocus(Qt::TabFocusReason);
    else
        focoCampo(0);
}

// The result tells whether the search was shown, not whether an activity was chosen: intro moves
// to the accept button even after a search left without a choice, and Aceptar does the refusing.
bool LimitesActDir::BuscaAct() {
    db::Database* apl = mnt::basesDatosMnt().apl;
    if (!apl) {
        // No exception is in flight here, so one is built to report the closed database through
        // the same handler as real database errors.
        shell::TratarError(objectName(), QStringLiteral("BuscaAct"),
                           shell::errorDe(std::make_exception_ptr(db::DbError(
                               db::err::kObjectClosed, QStringLiteral("El objeto está cerrado."), QStringLiteral("DbApl")))));
        return false;
    }
    const entries::BusquedaActividad r =
        entries::BuscarActividades(*apl, texto(0), QStringLiteral("Directa"), this, objectName());
    if (r.elegida) {
        Cmp(2)->setProperty("Tag", QString::number(r.elegida->contador));
        // The field carries the regime after the description; Aceptar answers both.
        ponerTexto(2, r.elegida->descripcion + QLatin1Char('|') + r.elegida->regimen);
    }
    return r.mostrada;
}

void LimitesActDir::Aceptar() {
    const QString codigo = texto(0).trimmed();
    bool existe = false;
    try {
        // Looked up again because the code can have been edited since intro checked it.
        existe = mnt::SituarContribuyente(codigo);
    } catch (...) {
        shell::TratarError(objectName(), QStringLiteral("CmOp_Click"), shell::errorDe(std::current_exception()));
        return;
    }
    // Every refusal goes back to the code field, even when only the activity is missing, because
    // the activity search starts from intro.
    auto rehusar = [this](const QString& mensaje) {
        ui::dialogos().pitido();
        ui::informar(mensaje, QStringLiteral("Validar"));
        focoCampo(0);
    };
    if (!existe) return rehusar(QStringLiteral("El código no existe."));
    if (texto(2).trimmed().isEmpty()) return rehusar(QStringLiteral("No se ha seleccionado ninguna actividad."));
    // Field 2 already holds two parts, so the answer has four: code 15, counter 7, description
    // "Comercio" and regime "X" give "15|7|Comercio|X". It is set before accept() so that it is
    // ready when the dialog closes.
    shell::ponerValorRetorno(codigo + QLatin1Char('|') + Cmp(2)->property("Tag").toString() + QLatin1Char('|') +
                             texto(2));
    accept();
}

// Fills in only the code; name and activity still need intro. An empty answer from the browser
// keeps the code already typed, and focus returns to it even after an error.
void LimitesActDir::ImBrw_Click(int) {
    try {
        if (shell::HayContribuyentes()) {
            const QString codigo = mnt::BrwLlamada(QStringLiteral("EntradaDatos"));
            if (!codigo.isEmpty()) ponerTexto(0, codigo);
        }
    } catch (...) {
        shell::TratarError(objectName(), QStringLiteral("ImBrw_Click"), shell::errorDe(std::current_exception()));
    }
    focoCampo(0);
}

}  // namespace tesmira::listados
