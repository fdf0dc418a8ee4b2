/*
 * Lays out the window for agricultural activities and handles its events. A heading typed and
 * confirmed with Enter, or picked from the list, goes through ComprobarEpigrafe, which looks it up
 * in legal_, shows its description and remembers it in aceptado_. Other edits reach Cmp_Change,
 * which recalculates the row unless recalculation is switched off. Activation, operations and
 * record moves load aceptado_ again from the current row, so that it follows the record shown.
 */
#include "activities/agrarias.h"

#include <QLabel>

#include "activities/agrarias_calculo.h"
#include "activities/ventana_actividad.h"
#include "maintenance/carpetas_mnt.h"
#include "maintenance/consultas.h"
#include "platform/ui/cursor_espera.h"
#include "platform/ui/dialogos.h"

namespace tesmira::act {

namespace {

// Field indexes, which must agree with the numbers given to colocarCampo in the constructor.
constexpr int kEpigrafe = 0;
constexpr int kDescripcion = 1;
constexpr int kPoblacion = 4;

}  // namespace

Agrarias::Agrarias(QWidget* padre)
    : VentanaMnt(QStringLiteral("Agrarias"), padre,
                 mnt::DisenoMnt{.operaciones = {0, 1, 2, 3, 4, 6}, .imBrw = true, .ancho = kAnchoActividad,
                                .alto = kAltoActividad}) {
    setWindowTitle(QStringLiteral("Actividades Agrícolas"));
    AjustarPieActividad(*this);

    etiqueta(this, QStringLiteral("LbTitulo"), QStringLiteral("Actividades agrícolas en Estimación Objetiva"), 120,
             1080, 9000, 285);
    int y = 1450;
    etiqueta(this, QStringLiteral("LbEpigrafe"), QStringLiteral("Epígrafe"), 120, y + 20, 1100);
    colocarCampo(0, 1300, y, 800, 300);
    etiqueta(this, QStringLiteral("LbDescripcion"), QStringLiteral("Descripción"), 2550, y + 20, 1000);
    colocarCampo(1, 3600, y, 5600, 300);
    etiqueta(this, QStringLiteral("LbJovenes"), QStringLiteral("Jóvenes"), 9600, y + 20, 900);
    colocarCampo(6, 10500, y, 700, 300);
    y += 360;
    etiqueta(this, QStringLiteral("LbDomicilio"), QStringLiteral("Domicilio"), 120, y + 20, 1100);
    colocarCampo(2, 1300, y, 5600, 300);
    etiqueta(this, QStringLiteral("LbCodigoPostal"), QStringLiteral("Código postal"), 7200, y + 20, 1200);
    colocarCampo(3, 8450, y, 800, 300);
    y += 360;
    etiqueta(this, QStringLiteral("LbPoblacion"), QStringLiteral("Población"), 120, y + 20, 1100);
    colocarCampo(4, 1300, y, 4000, 300);
    etiqueta(this, QStringLiteral("LbProvincia"), QStringLiteral("Provincia"), 5750, y + 20, 900);
    colocarCampo(5, 6700, y, 4000, 300);

    // The quarters in columns; the stored reductions have no caption of their own.
    y += 600;
    // Columns start every 1560 units and are 1500 wide, which leaves a gap of 60: 1700, 3260, 4820
    // and 6380.
    const int xCampos = 1700, ancho = 1500, paso = 1560;
    for (int t = 0; t < 4; ++t)
        etiqueta(this, QStringLiteral("LbTrimestre_%1").arg(t + 1), QStringLiteral("%1T").arg(t + 1),
                 xCampos + t * paso, y, ancho, 270, Qt::AlignCenter);
    y += 300;
    // Each entry gives the first of four consecutive fields, one per quarter: 7 covers 7 to 10 and
    // 27 covers 27 to 30. The next free index, 31, is the single field below the grid.
    const std::pair<int, const char*> filas[] = {{7, "Ingresos"},      {11, "Tipo 2%"},   {15, ""},
                                                 {19, "Red. Jóvenes"}, {23, "Retención"}, {27, "Cuota"}};
    for (const auto& [primero, titulo] : filas) {
        FilaColumnas(*this, QString::fromUtf8(titulo), primero, 4, 120, y, xCampos, ancho, paso);
        y += 330;
    }
    y += 200;
    etiqueta(this, QStringLiteral("LbNetoAnterior"), QStringLiteral("Rendimiento neto del ejercicio anterior"), 120,
             y + 20, 3800);
    colocarCampo(31, 4000, y, 1500, 300);
}

Agrarias::~Agrarias() { Form_Unload(); }

// The base files open first; if that fails, the legal table is not tried and the result is false.
bool Agrarias::AbrirFicheros() { return VentanaMnt::AbrirFicheros() && AbrirLegalModulos(*this, legal_); }

void Agrarias::alCargar() {
    // These are the four quarters of the Cuota row.
    PintarFondo2(*this, {27, 28, 29, 30});
    IconoBuscar(*this);
}

// Also called from the destructor, where an escaping exception would end the program, so errors
// from closing are swallowed.
void Agrarias::Form_Unload() {
    try {
        legal_.close();
    } catch (...) {
    }
}

void Agrarias::Form_Activate() {
    VentanaMnt::Form_Activate();
    // The base activation can leave the window unloaded, and then its fields must not be read.
    if (descargada()) return;
    aceptado_ = EpigrafeDeFila(*this);
    ui::cursorNormal();
}

// On success legal_ stands on the heading found, which PresentarEpigrafe then reads. On failure
// aceptado_ keeps the last accepted heading and the field keeps its text.
bool Agrarias::ComprobarEpigrafe(const QString& epigrafe) {
    if (!legal_.isOpen() ||
        !mnt::BuscarEpigrafe(mnt::MonedaLegal(), QStringLiteral("R"), QStringLiteral("A"), epigrafe, legal_)) {
        ui::informar(QStringLiteral("El epígrafe ") + epigrafe + QStringLiteral(" no existe."));
        return false;
    }
    PresentarEpigrafe();
    aceptado_ = epigrafe;
    return true;
}

void Agrarias::PresentarEpigrafe() {
    // Writing the description must not start a recalculation, so Cmp_Change is silenced meanwhile.
    // The earlier state is restored instead of true, as a caller may already have switched it off.
    const bool antes = recalculo();
    ponerRecalculo(false);
    ponerTexto(kDescripcion, legal_.value(QStringLiteral("Descripcion")).toString().trimmed());
    ponerRecalculo(antes);
}

void Agrarias::Cmp_KeyDown(int i, int& tecla, Qt::KeyboardModifiers mods) {
    if (i == kEpigrafe && (tecla == Qt::Key_Return || tecla == Qt::Key_Enter) &&
        !EnterEnEpigrafe(*this, kEpigrafe, aceptado_, [this](const QString& e) { return ComprobarEpigrafe(e); })) {
        // A zero key marks the Enter as used, and returning here keeps the base class from acting
        // on it.
        tecla = 0;
        return;
    }
    VentanaMnt::Cmp_KeyDown(i, tecla, mods);
}

void Agrarias::ImBrw_Click(int i) {
    if (i == kEpigrafe) {
        const QString clave = mnt::LlamarBrw(QStringLiteral("LegalModulos"), QStringLiteral("R"), QStringLiteral("A"),
                                             mnt::MonedaLegal(), texto(kEpigrafe));
        // An empty key means nothing was chosen, and the row stays as it was.
        if (clave.isEmpty()) return;
        // Taken before the field is overwritten, to tell a real change from picking the same
        // heading again.
        const QString antes = texto(kEpigrafe);
        ponerTexto(kEpigrafe, clave);
        if (!ComprobarEpigrafe(clave)) return;
        // A heading picked is an edit of the row, as one typed is.
        if (clave != antes) ponerMarcaCambios(true);
        focoCampo(kDescripcion);
    } else if (i == kPoblacion) {
        PickerMunicipio(*this, kPoblacion, QStringLiteral("AGR"));
    }
}

void Agrarias::Cmp_Change(int i) {
    if (!recalculo()) return;
    // Passes on the index of the edited field, so the calculation knows which value was changed.
    RecalcularEnVentana(*this, QStringLiteral("CalAgrarias()"), [this, i] { return RecalcularAgrarias(modelo(), i); });
}

void Agrarias::LbOp_Click(int i) {
    VentanaMnt::LbOp_Click(i);
    // The operation may have unloaded the window or left it without a recordset, so both are
    // checked before the row is read.
    if (!descargada() && rs()) aceptado_ = EpigrafeDeFila(*this);
}

void Agrarias::LbMov_Click(int i) {
    VentanaMnt::LbMov_Click(i);
    if (!descargada()) aceptado_ = EpigrafeDeFila(*this);
}

}  // namespace tesmira::act
