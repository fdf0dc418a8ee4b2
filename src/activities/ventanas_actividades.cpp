/*
 * Registers, by name, the factories that build the activity windows, so that other code can open
 * them without knowing their classes. A factory gets the opener as a plain QWidget and casts it to
 * the type it needs; the window built then works on that opener's data. Where the cast fails the
 * factory returns null instead of a window. The names are the link with the callers, so a name
 * changed here must change in the calls that open the window too.
 */
#include "activities/ventanas_actividades.h"

#include <QApplication>

#include "activities/agrarias.h"
#include "activities/binversion.h"
#include "activities/dialogo_unidades.h"
#include "activities/directa.h"
#include "activities/epigrafes.h"
#include "activities/modulos_empre.h"
#include "activities/modulos_empre_indices.h"
#include "activities/pickers.h"
#include "activities/ventana_iva.h"
#include "activities/ventana_regula_iva.h"
#include "activities/ventana_regula_modulos.h"
#include "maintenance/carpetas_mnt.h"
#include "shell/opciones.h"

namespace tesmira::act {

namespace {

// A unit dialog over its opener: the module window, or the regularisation
// window over it.
std::unique_ptr<QDialog> dialogoUnidades(ClaseUnidades clase, QWidget* padre) {
    // Over the regularisation window the dialog gets two destinations, the module window's and the
    // regularisation's own; opened straight from the module window it gets null for the second.
    if (auto* r = qobject_cast<RegulaModulos*>(padre))
        return std::make_unique<DialogoUnidades>(clase, r->modulo().destino(), &r->destino(), padre);
    if (auto* m = qobject_cast<ModulosEmpre*>(padre))
        return std::make_unique<DialogoUnidades>(clase, m->destino(), nullptr, padre);
    // Any other opener, a null one included, has no fields to write to and gets no dialog.
    return nullptr;
}

// A unit dialog of the VAT window: over it, or over its regularisation.
std::unique_ptr<QDialog> dialogoUnidadesIva(ClaseUnidades clase, QWidget* padre) {
    // Same scheme as dialogoUnidades, with the activity window reached through actividad().
    if (auto* r = qobject_cast<Regula*>(padre))
        return std::make_unique<DialogoUnidades>(clase, r->actividad().destino(), &r->destino(), padre);
    if (auto* v = qobject_cast<IVA*>(padre))
        return std::make_unique<DialogoUnidades>(clase, v->destino(), nullptr, padre);
    return nullptr;
}

// A regularisation window over the VAT or IGIC window that opens it.
template <typename Ventana>
mnt::FabricaVentana regularizacion() {
    // One factory body serves several window classes; Ventana needs a constructor taking an IVA
    // reference and a parent. The opener must be an IVA or derive from it.
    return [](QWidget* padre) -> std::unique_ptr<QDialog> {
        auto* v = qobject_cast<IVA*>(padre);
        if (!v) return nullptr;
        return std::make_unique<Ventana>(*v, padre);
    };
}

}  // namespace

void ConectarVentanasModulos() {
    mnt::ConectarVentana(QStringLiteral("ModulosEmpre"),
                         [](QWidget* padre) { return std::make_unique<ModulosEmpre>(padre); });
    mnt::ConectarVentana(QStringLiteral("ModulosEmpreIndices"), [](QWidget* padre) -> std::unique_ptr<QDialog> {
        // Accepts any maintenance window as opener, unlike the regularisation below, which needs a
        // ModulosEmpre.
        auto* m = qobject_cast<mnt::VentanaMnt*>(padre);
        if (!m) return nullptr;
        return std::make_unique<ModulosEmpreIndices>(*m, padre);
    });
    mnt::ConectarVentana(QStringLiteral("RegulaModulos"), [](QWidget* padre) -> std::unique_ptr<QDialog> {
        auto* m = qobject_cast<ModulosEmpre*>(padre);
        if (!m) return nullptr;
        return std::make_unique<RegulaModulos>(*m, padre);
    });
    // These three names are the ones RegulaModulos::Icono_Click asks for, passing itself as
    // parent.
    mnt::ConectarVentana(QStringLiteral("RegulaPerAsa"),
                         [](QWidget* padre) { return dialogoUnidades(ClaseUnidades::PerAsa, padre); });
    mnt::ConectarVentana(QStringLiteral("RegulaPerNoAsa"),
                         [](QWidget* padre) { return dialogoUnidades(ClaseUnidades::PerNoAsa, padre); });
    mnt::ConectarVentana(QStringLiteral("RegulaMesas"),
                         [](QWidget* padre) { return dialogoUnidades(ClaseUnidades::Mesas, padre); });
}

void ConectarVentanasIva() {
    mnt::ConectarVentana(QStringLiteral("IVA"), [](QWidget* padre) { return std::make_unique<IVA>(padre); });
    mnt::ConectarVentana(QStringLiteral("IGIC"), [](QWidget* padre) { return std::make_unique<IGIC>(padre); });
    mnt::ConectarVentana(QStringLiteral("Regula"), regularizacion<Regula>());
    mnt::ConectarVentana(QStringLiteral("RegulaIGIC"), regularizacion<RegulaIGIC>());
    mnt::ConectarVentana(QStringLiteral("RegulaAgr"), regularizacion<RegulaAgr>());
    mnt::ConectarVentana(QStringLiteral("RegulaPerAsaIva"),
                         [](QWidget* padre) { return dialogoUnidadesIva(ClaseUnidades::PerAsaIva, padre); });
    mnt::ConectarVentana(QStringLiteral("RegulaMesasIva"),
                         [](QWidget* padre) { return dialogoUnidadesIva(ClaseUnidades::MesasIva, padre); });
    mnt::ConectarVentana(QStringLiteral("RegulaMesas4T"),
                         [](QWidget* padre) { return dialogoUnidadesIva(ClaseUnidades::Mesas4T, padre); });
}

void ConectarVentanasEstimacion() {
    mnt::ConectarVentana(QStringLiteral("Directa"), [](QWidget* padre) { return std::make_unique<Directa>(padre); });
    mnt::ConectarVentana(QStringLiteral("Agrarias"), [](QWidget* padre) { return std::make_unique<Agrarias>(padre); });
    mnt::ConectarVentana(QStringLiteral("BInversion"),
                         [](QWidget* padre) { return std::make_unique<BInversion>(padre); });
}

void ConectarVentanasActividades() {
    ConectarPickers();
    ConectarVentanasModulos();
    ConectarVentanasIva();
    ConectarVentanasEstimacion();
    // This one goes to the shell's own registry, whose handler runs the window itself rather than
    // returning it. The tag is set before Cargar, and exec blocks until the window closes, so a
    // local object is enough. The parent is whichever window is active at the time of the request.
    shell::ConectarVentana(QString::fromLatin1(shell::ventana::Epigrafes), [](const shell::PeticionVentana& p) {
        Epigrafes ventana(QApplication::activeWindow());
        ventana.ponerTag(p.tag);
        ventana.Cargar();
        ventana.exec();
    });
}

}  // namespace tesmira::act
