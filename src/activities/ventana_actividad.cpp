/*
 * Gives the activity windows their common layout, pickers, legal tables and calculations, as free
 * functions that work on the window passed in and keep no state of their own. A calculation runs
 * through EjecutarCalculo over the window's model, and its results then go to the boxes with the
 * recalculation switch off. The layout helpers work in twips and expect the base window to have
 * built its fields and operation labels already: they move those, and create captions alone.
 */
#include "activities/ventana_actividad.h"

#include <QLabel>
#include <QPalette>

#include "activities/ejecutar_calculo.h"
#include "maintenance/carpetas_mnt.h"
#include "maintenance/consultas.h"
#include "maintenance/ventana_mnt.h"
#include "platform/ui/cursor_espera.h"
#include "platform/ui/dialogos.h"
#include "shell/bases_datos.h"
#include "shell/errores.h"
#include "platform/ui/twips.h"
#include "shell/temas.h"

namespace tesmira::act {

namespace {

// The switch goes back to the value it had, not to on, so a call made while it is already off
// leaves it off for the caller.
void refrescarSinCalcular(mnt::VentanaMnt& v) {
    const bool antes = v.recalculo();
    v.ponerRecalculo(false);
    v.refrescarCampos();
    v.ponerRecalculo(antes);
}

}  // namespace

QLabel* etiqueta(QWidget* padre, const QString& nombre, const QString& texto, int x, int y, int ancho, int alto,
                 Qt::Alignment a) {
    auto* l = new QLabel(texto, padre);
    l->setObjectName(nombre);
    l->setAlignment(a);
    ui::fijarGeometriaTwips(*l, x, y, ancho, alto);
    return l;
}

void AjustarPieActividad(mnt::VentanaMnt& v, int ancho, int alto) {
    using mnt::VentanaMnt;
    ui::fijarTamanoTwips(v, ancho, alto);
    // With the default height of 11250 the foot starts at 9700: operations there, navigation at
    // 10150 and the help line at 10740.
    const int pie = alto - 1550;
    for (int i = 0; i < VentanaMnt::kOperaciones; ++i) {
        // A design may leave operations out, and their labels are then null. The others keep the
        // horizontal place the base gave them, so only their height on the window changes.
        if (!v.LbOp[i] || !v.ImOp[i]) continue;
        const QRect g = ui::aTwips(v.ImOp[i]->geometry());
        ui::fijarGeometriaTwips(*v.ImOp[i], g.left(), pie, 360, 360);
        ui::fijarGeometriaTwips(*v.LbOp[i], g.left() + 400, pie + 45, 950, 300);
    }
    for (int i = 0; i < VentanaMnt::kNavegaciones; ++i) {
        ui::fijarGeometriaTwips(*v.ImMov[i], 120 + i * 1380, pie + 450, 360, 360);
        ui::fijarGeometriaTwips(*v.LbMov[i], 120 + i * 1380 + 400, pie + 495, 950, 300);
    }
    if (v.ImInfo) ui::fijarGeometriaTwips(*v.ImInfo, 120, alto - 560, 330, 330);
    if (v.LbAyuda) ui::fijarGeometriaTwips(*v.LbAyuda, 120, alto - 510, ancho - 240, 450);
}

// With x 120, xCampos 1750 and paso 1710 the caption is 1570 wide, and the fields stand at 1750,
// 3460, 5170 and so on. `primero` also goes into the caption's object name, so two rows must not
// start on the same field.
void FilaColumnas(mnt::VentanaMnt& v, const QString& titulo, int primero, int campos, int x, int y, int xCampos,
                  int anchoCampo, int paso) {
    etiqueta(&v, QStringLiteral("LbFila_%1").arg(primero), titulo, x, y + 20, xCampos - x - 60);
    for (int k = 0; k < campos; ++k) v.colocarCampo(primero + k, xCampos + k * paso, y, anchoCampo, 300);
}

void PintarFondo2(mnt::VentanaMnt& v, std::initializer_list<int> campos) {
    for (int i : campos) {
        if (QWidget* w = v.Cmp(i)) {
            // A copy of the field's own palette is changed, so its text and other colours stay.
            QPalette p = w->palette();
            p.setColor(QPalette::Base, shell::ColorFondo2);
            w->setPalette(p);
        }
    }
}

void IconoBuscar(mnt::VentanaMnt& v) {
    if (v.ImBrw) v.ImBrw->setPixmap(shell::MenuConIconos::instancia().imagen(shell::ImagenTema::ImBuscar));
}

void PickerMunicipio(mnt::VentanaMnt& v, int campo, const QString& llamada) {
    {
        // The inner block ends the life of `espera` before the town is copied into the window.
        // AsignarMunicipio is called however the picker was left.
        ui::CursorEspera espera;
        mnt::MostrarVentanaModal(QStringLiteral("TipoMUNI"), &v, {.textoPublico = v.texto(campo)});
    }
    mnt::AsignarMunicipio(llamada, v);
}

void PickerEpigrafe(mnt::VentanaMnt& v, int tipoActividad) {
    ui::CursorEspera espera;
    mnt::MostrarVentanaModal(QStringLiteral("TipoEPIGRAFE"), &v,
                             {.tag = v.Name(), .textoPublico = QString::number(tipoActividad)});
}

bool AbrirTablaLegal(mnt::VentanaMnt& v, const QString& tabla, const QString& nombre, db::Recordset& legal) {
    // Without the reference database the answer is false before Reintentando is reached.
    if (!shell::DbLegal) return false;
    db::Database& bd = *shell::DbLegal;
    return shell::Reintentando(v.Name(), QStringLiteral("AbrirFicheros%()"), nombre, [&] {
               legal = bd.openTable(tabla, QStringLiteral("Principal"));
           }) == shell::kHecho;
}

bool AbrirLegalModulos(mnt::VentanaMnt& v, db::Recordset& legal) {
    return AbrirTablaLegal(v, QStringLiteral("LegalModulos"), QStringLiteral("LegalModulos"), legal);
}

QString EpigrafeDeFila(mnt::VentanaMnt& v, const QString& columna) {
    db::Recordset* r = v.rs();
    if (!r || r->eof() || r->bof()) return {};
    return r->value(columna).toString().trimmed();
}

bool EnterEnEpigrafe(mnt::VentanaMnt& v, int campo, const QString& aceptado,
                     const std::function<bool(const QString&)>& comprobar) {
    const QString e = v.texto(campo).trimmed();
    if (e != v.texto(campo)) v.ponerTexto(campo, e);
    if (e.isEmpty()) {
        ui::informar(QStringLiteral("Se ha de informar un epígrafe."));
        v.ponerTexto(campo, aceptado);
        return false;
    }
    return comprobar(e);
}

void CalcularEnVentana(mnt::VentanaMnt& v, const QString& rutina, const std::function<void()>& calculo) {
    // The outcome is ignored on purpose of the refresh: a calculation that failed halfway may have
    // changed part of the model, and the boxes must show what it holds.
    EjecutarCalculo(v.Name(), rutina, calculo);
    refrescarSinCalcular(v);
}

void RecalcularEnVentana(mnt::VentanaMnt& v, const QString& rutina, const std::function<bool()>& calculo) {
    // Stays false when the calculation fails before answering, which is why the failure is tested
    // apart from it.
    bool calculado = false;
    const bool bien = EjecutarCalculo(v.Name(), rutina, [&] { calculado = calculo(); });
    if (calculado || !bien) refrescarSinCalcular(v);
}

}  // namespace tesmira::act
