#pragma once
// Rebuilding a taxpayer's derived totals from its movements when the entry window
// ends its work on a code: the mirror incomes of intra-community acquisitions, the
// counterpart volumes and payees, the activity's quarterly income-tax fields and
// the simplified-regime input VAT. Headless: the window hands over what it shows.
#include <array>
#include <functional>
#include <vector>

#include <QString>

#include "platform/db/basedatos.h"
#include "platform/text/moneda.h"

namespace tesmira::entries {

// One record of the quarter sums: records 1..4 hold a quarter's income, expenses
// and withholding; record 0 only the year's income.
struct AcumTrimestre {
    Moneda ingresos, gastos, retencion, ingresosAnio;
    bool operator==(const AcumTrimestre&) const = default;
};
using AcumTrimestresMov = std::array<AcumTrimestre, 5>;

// What the entry window gives the driver and gets back from it.
struct ContextoAcumula {
    db::Database* apl = nullptr;  // the year database
    QString Codigo;               // field 0
    QString LetraActividad;       // "D", "E", "A" from field 2; "" when empty
    qint64 ContadorActividad = 0; // activity last chosen in the window
    QString DesActividad;         // text of field 52
    QString TagDesActividad;      // out: tag of field 52 (the activity number)
    bool HayAdqIntracomunitaria = false;
    QString ActividadIva;         // out: Contador of the VAT activity that got the totals, "" = none chosen
    QString TagCm340;             // out: "Epigrafe|Descripcion|Contador|…" when the chooser was offered
    // Shows the VAT activities of the tag and answers the chosen Contador.
    std::function<QString(const QString& tagCm340)> ElegirActividadIva;
    AcumTrimestresMov AcumTrimestres{};  // out: the activity's quarter sums of the last run
    QString ventana = QStringLiteral("Movimientos");

    ContextoAcumula();
};

// Quarter of a month (1..12); 0 or any other value, a movement without date, is 4.
int TrimestreMes(int mes);

// The whole rebuild. The questions come first (mirror incomes, VAT activity); the
// writes then run in one transaction that an error undoes whole, reported under
// "Rutina de Acumulación Movimientos" and run again from the start on "Reintentar".
// True when the transaction committed.
bool AcumulaMov(ContextoAcumula& ctx);

// The pending intra-community acquisitions of the window's activity (expenses of
// classes "B"/"C" not yet mirrored), by Contador.
std::vector<qint64> AdquisicionesPendientes(const ContextoAcumula& ctx);
// Asks whether to mirror them; false when the flag is clear, none is pending or the
// answer is No.
bool PreguntaIntraComunitarias(const ContextoAcumula& ctx);
// Adds the mirror income of each pending acquisition and marks the acquisition; the
// caller holds the transaction. Answers how many were mirrored.
int IntraComunitarias(const ContextoAcumula& ctx);

}  // namespace tesmira::entries
