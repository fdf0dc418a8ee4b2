#pragma once
// The import of model 184: the taxpayer's properties and partners of the previous
// exercise, or its partners, activities and the partners' instalment returns of
// the current one, written into RentasI184, RentasII184 and Socios184 (and two
// columns of the cover) in one transaction.
#include <functional>
#include <optional>

#include <QString>

#include "platform/db/basedatos.h"
#include "platform/text/moneda.h"

namespace tesmira::forms {

enum class ResultadoImportar184 {
    Anterior,    // the previous exercise was carried over
    Actual,      // the current exercise was imported
    SinSocios,   // no partner: nothing changed
    Error,       // reported and rolled back: nothing changed
};

struct PeticionImportar184 {
    QString codigo;
    // The previous exercise's year database; "" or a missing file: none.
    QString rutaAnterior;
    // Asked when the previous exercise holds properties of the taxpayer.
    std::function<bool()> preguntarAnterior;
};

// D1_062 from an activity's heading: blank 0, "722 1" 722, "861.1" 8611, digits as
// they are; nullopt for anything else.
std::optional<qint64> EpigrafeNumerico184(const QString& epigrafe);
// 7 % of the simplified share, rounded to cents, between 0 and 2000.
Moneda Reduccion184(Moneda parteSimplificada);

// Runs the import on the year database `apl` (its workspace carries the
// transaction). Failures go to the error reporter ("Importar", "Importar 184");
// the messages of "no partners" and of an unreadable heading are shown here.
ResultadoImportar184 Importar184(db::Database& apl, const PeticionImportar184& peticion);

}  // namespace tesmira::forms
