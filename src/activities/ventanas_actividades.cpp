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
#include "activities/ventana_regula_modulos.h"
#include "maintenance/carpetas_mnt.h"
#include "shell/opciones.h"

namespace tesmira::act {

namespace {

// A unit dialog over its opener: the module window, or the regularisation
// window over it.
std::unique_ptr<QDialog> dialogoUnidades(ClaseUnidades clase, QWidget* padre) {
    if (auto* r = qobject_cast<RegulaModulos*>(padre))
        return std::make_unique<DialogoUnidades>(clase, r->modulo().destino(), &r->destino(), padre);
    if (auto* m = qobject_cast<ModulosEmpre*>(padre))
        return std::make_unique<DialogoUnidades>(clase, m->destino(), nullptr, padre);
    return nullptr;
}

}  // namespace

void ConectarVentanasModulos() {
    mnt::ConectarVentana(QStringLiteral("ModulosEmpre"),
                         [](QWidget* padre) { return std::make_unique<ModulosEmpre>(padre); });
    mnt::ConectarVentana(QStringLiteral("ModulosEmpreIndices"), [](QWidget* padre) -> std::unique_ptr<QDialog> {
        auto* m = qobject_cast<mnt::VentanaMnt*>(padre);
        if (!m) return nullptr;
        return std::make_unique<ModulosEmpreIndices>(*m, padre);
    });
    mnt::ConectarVentana(QStringLiteral("RegulaModulos"), [](QWidget* padre) -> std::unique_ptr<QDialog> {
        auto* m = qobject_cast<ModulosEmpre*>(padre);
        if (!m) return nullptr;
        return std::make_unique<RegulaModulos>(*m, padre);
    });
    mnt::ConectarVentana(QStringLiteral("RegulaPerAsa"),
                         [](QWidget* padre) { return dialogoUnidades(ClaseUnidades::PerAsa, padre); });
    mnt::ConectarVentana(QStringLiteral("RegulaPerNoAsa"),
                         [](QWidget* padre) { return dialogoUnidades(ClaseUnidades::PerNoAsa, padre); });
    mnt::ConectarVentana(QStringLiteral("RegulaMesas"),
                         [](QWidget* padre) { return dialogoUnidades(ClaseUnidades::Mesas, padre); });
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
    ConectarVentanasEstimacion();
    shell::ConectarVentana(QString::fromLatin1(shell::ventana::Epigrafes), [](const shell::PeticionVentana& p) {
        Epigrafes ventana(QApplication::activeWindow());
        ventana.ponerTag(p.tag);
        ventana.Cargar();
        ventana.exec();
    });
}

}  // namespace tesmira::act
