/*
 * Lays out the activity form and keeps one of its two blocks of quarterly fields open. The type in
 * field 0 drives everything: activation, row moves, insertion, deletion and an edit of the type
 * all lead to TratarCampos, which opens one block and closes the other through activarBloque.
 * Other edits go from Cmp_Change to RecalcularDirecta, which reads and writes the field model. The
 * two paths share the recalculation flag, which is lowered while a block is being zeroed.
 */
#include "activities/directa.h"

#include <QLabel>
#include <QPalette>

#include "activities/directa_calculo.h"
#include "activities/ventana_actividad.h"
#include "maintenance/consultas.h"
#include "maintenance/listas.h"
#include "platform/ui/cursor_espera.h"

namespace tesmira::act {

namespace {

constexpr int kTipo = 0;
constexpr int kEpigrafe = 1;
// These numbers are positions in the window's field model and must match the ones the constructor
// passes to colocarCampo.
constexpr int kPoblacion = 5;
// The business block and the agrarian block.
constexpr int kEmpDesde = 9, kEmpHasta = 36;
// The two ranges adjoin, 9 to 36 and 37 to 52, and alCargar relies on that to walk both in one
// loop.
constexpr int kAgrDesde = 37, kAgrHasta = 52;

}  // namespace

Directa::Directa(QWidget* padre)
    : VentanaMnt(QStringLiteral("Directa"), padre,
                 mnt::DisenoMnt{.operaciones = {0, 1, 2, 3, 4, 6}, .imBrw = true, .ancho = kAnchoActividad,
                                .alto = kAltoActividad}) {
    setWindowTitle(QStringLiteral("Actividades en Estimación Directa"));
    AjustarPieActividad(*this);

    // The activity: left its place, right its regime and dates.
    int y = 1150;
    // Alt+T goes to the type.
    etiqueta(this, QStringLiteral("LbTipo"), QStringLiteral("&Tipo"), 120, y + 20, 1100)->setBuddy(Cmp(0));
    colocarCampo(0, 1300, y, 1800, 300);
    etiqueta(this, QStringLiteral("LbEpigrafe"), QStringLiteral("Epígrafe"), 3300, y + 20, 850);
    colocarCampo(1, 4200, y, 800, 300);
    etiqueta(this, QStringLiteral("LbDescripcion"), QStringLiteral("Descripción"), 5450, y + 20, 1000);
    colocarCampo(2, 6500, y, 4900, 300);
    y += 360;
    etiqueta(this, QStringLiteral("LbDomicilio"), QStringLiteral("Domicilio"), 120, y + 20, 1100);
    colocarCampo(3, 1300, y, 4400, 300);
    etiqueta(this, QStringLiteral("LbCodigoPostal"), QStringLiteral("Código postal"), 5900, y + 20, 1200);
    colocarCampo(4, 7150, y, 800, 300);
    etiqueta(this, QStringLiteral("LbRegimen"), QStringLiteral("Régimen"), 8300, y + 20, 800);
    colocarCampo(7, 9150, y, 2250, 300);
    y += 360;
    etiqueta(this, QStringLiteral("LbPoblacion"), QStringLiteral("Población"), 120, y + 20, 1100);
    colocarCampo(5, 1300, y, 3000, 300);
    etiqueta(this, QStringLiteral("LbProvincia"), QStringLiteral("Provincia"), 4750, y + 20, 900);
    colocarCampo(6, 5700, y, 3000, 300);
    y += 360;
    etiqueta(this, QStringLiteral("LbCoeficiente"), QStringLiteral("Coef.gastos"), 120, y + 20, 1100);
    colocarCampo(8, 1300, y, 900, 300);

    const int xD = 11800, xDc = 13500;
    y = 1150;
    etiqueta(this, QStringLiteral("LbRegimenIva"), QStringLiteral("Régimen IVA"), xD, y + 20, 1600);
    colocarCampo(53, xDc, y, 3700, 300);
    y += 360;
    etiqueta(this, QStringLiteral("LbFechaAlta"), QStringLiteral("Fecha de alta"), xD, y + 20, 1600);
    colocarCampo(54, xDc, y, 1300, 300);
    y += 360;
    etiqueta(this, QStringLiteral("LbFechaBaja"), QStringLiteral("Fecha de baja"), xD, y + 20, 1600);
    colocarCampo(55, xDc, y, 1300, 300);
    y += 360;
    etiqueta(this, QStringLiteral("LbNetoAnterior"), QStringLiteral("Rendimiento neto"), xD, y + 20, 1600);
    colocarCampo(56, xDc, y, 1500, 300);

    // The quarters in columns: the business block left, the agrarian one right.
    const int anchoT = 1500, pasoT = 1560;
    // One block of quarters: x is the left edge of the row titles and xCampos that of the first
    // quarter's column. Each row names only its first field; the other three quarters take the
    // next numbers, so "Gastos" at 13 has its third quarter in field 15.
    struct Bloque {
        const char* nombre;
        const char* titulo;
        int x, xCampos;
        std::initializer_list<std::pair<int, const char*>> filas;
    };
    const Bloque bloques[] = {
        {"Emp", "Actividad empresarial, profesional o artística", 120, 1500,
         {{9, "Ingresos"}, {13, "Gastos"}, {17, "% Gastos"}, {21, "Diferencia"}, {25, "Importe"},
          {29, "Retenciones"}, {33, "Cuota"}}},
        {"Agr", "Actividad agrícola, ganadera o forestal", 9000, 10400,
         {{37, "Ingresos"}, {41, "Importe 2%"}, {45, "Retenciones"}, {49, "Cuota"}}},
    };
    const int yBloques = 2950;
    for (const Bloque& b : bloques) {
        int yb = yBloques;
        etiqueta(this, QStringLiteral("LbBloque%1").arg(QLatin1String(b.nombre)), QString::fromUtf8(b.titulo), b.x, yb,
                 7000);
        yb += 330;
        // Column headings use the same origin and step as the fields below them: in the left block
        // the third quarter starts at 1500 + 2 × 1560 = 4620.
        for (int t = 0; t < 4; ++t)
            etiqueta(this, QStringLiteral("LbTrimestre%1_%2").arg(QLatin1String(b.nombre)).arg(t + 1),
                     QStringLiteral("%1T").arg(t + 1), b.xCampos + t * pasoT, yb, anchoT, 270, Qt::AlignCenter);
        yb += 300;
        for (const auto& [primero, titulo] : b.filas) {
            FilaColumnas(*this, QString::fromUtf8(titulo), primero, 4, b.x, yb, b.xCampos, anchoT, pasoT);
            yb += 330;
        }
    }
}

void Directa::alCargar() {
    // The amounts to pay stand out.
    PintarFondo2(*this, {33, 34, 35, 36, 49, 50, 51, 52});
    // The closed block looks closed.
    for (int i = kEmpDesde; i <= kAgrHasta; ++i) {
        if (QWidget* w = Cmp(i)) {
            QPalette p = w->palette();
            // Only the Disabled group changes, so one pass at load time is enough: a field takes
            // the window colour whenever activarBloque disables it and regains its own when
            // enabled.
            p.setColor(QPalette::Disabled, QPalette::Base, palette().color(QPalette::Window));
            w->setPalette(p);
        }
    }
    IconoBuscar(*this);
}

void Directa::Form_Activate() {
    VentanaMnt::Form_Activate();
    // The base activation can end with the window unloaded, and its fields must not be touched
    // then.
    if (descargada()) return;
    TratarCampos();
    ui::cursorNormal();
}

// The field shows the list's text, so it is first translated to its code. Only "A" opens the
// agrarian block; another code, or a missing definition, opens the business one.
void Directa::TratarCampos() {
    const mnt::DefinicionCampo* d = modelo().definicion(kTipo);
    const QString codigo = d ? mnt::CodigoDeLista(d->lista.texto(), texto(kTipo)) : QString();
    const bool agraria = codigo == QLatin1String("A");
    ActivarAgr(agraria);
    ActivarEmp(!agraria);
}

// Closing a block also writes "0,00" in its fields, while opening one leaves the texts as they
// are. The flag is lowered so that Cmp_Change ignores these writes, and then put back to its
// earlier value, not simply to true, so a caller that had already suspended recalculation keeps it
// suspended.
void Directa::activarBloque(int desde, int hasta, bool activar) {
    const bool antes = recalculo();
    ponerRecalculo(false);
    for (int i = desde; i <= hasta; ++i) {
        if (QWidget* w = Cmp(i)) w->setEnabled(activar);
        if (!activar) ponerTexto(i, QStringLiteral("0,00"));
    }
    ponerRecalculo(antes);
}

void Directa::ActivarEmp(bool activar) { activarBloque(kEmpDesde, kEmpHasta, activar); }
void Directa::ActivarAgr(bool activar) { activarBloque(kAgrDesde, kAgrHasta, activar); }

void Directa::Cmp_Change(int i) {
    if (!recalculo()) return;
    if (i == kTipo) {
        TratarCampos();
        return;
    }
    // The block only selects the routine name here; what is computed depends on the field number.
    // Field 55, for example, carries the agrarian name, but RecalcularDirecta matches no range for
    // it and returns false.
    RecalcularEnVentana(*this, i >= kAgrDesde ? QStringLiteral("CalCuotaAgr()") : QStringLiteral("CalActEmp()"),
                        [this, i] { return RecalcularDirecta(modelo(), i); });
}

// The town always has a picker. The heading has one unless the type maps to 3, a condition
// ImBrw_Click tests again before opening it.
bool Directa::ofrecePicker(int i) const {
    if (i == kPoblacion) return true;
    return i == kEpigrafe && mnt::TipoEpigrafeActividad(texto(kTipo)) != 3;
}

void Directa::ImBrw_Click(int i) {
    if (i == kEpigrafe) {
        const int tipo = mnt::TipoEpigrafeActividad(texto(kTipo));
        if (tipo != 3) PickerEpigrafe(*this, tipo);
    } else if (i == kPoblacion) {
        PickerMunicipio(*this, kPoblacion, QStringLiteral("DIR"));
    }
}

void Directa::LbOp_Click(int i) {
    VentanaMnt::LbOp_Click(i);
    // A new row, or the one shown after a deletion, opens the block of its type.
    if ((i == 1 || i == 3) && !descargada() && rs()) TratarCampos();
}

void Directa::LbMov_Click(int i) {
    VentanaMnt::LbMov_Click(i);
    // The row reached may have another type, so the open block is chosen again after each move.
    if (!descargada()) TratarCampos();
}

}  // namespace tesmira::act
