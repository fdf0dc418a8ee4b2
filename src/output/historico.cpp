/*
 * Stores a filed result in one quarter of the Historico row for the open taxpayer and a model. The
 * period picks the column, a seek on taxpayer code and model finds the row or a new one is
 * started, and the amount goes in as Moneda. All database work runs inside the retry wrapper, so
 * the record set is opened and sought again on each attempt.
 */
#include "output/historico.h"

#include "maintenance/consultas.h"
#include "platform/db/basedatos.h"
#include "platform/text/moneda.h"
#include "shell/errores.h"

namespace tesmira::output {

namespace {

// Compares whole strings: "2T" matches at t = 1 and gives Trimestre2, while "02" matches nothing
// and gives Trimestre4.
QString columnaDe(const QString& periodo) {
    static const QString kTrimestres[] = {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")};
    for (int t = 0; t < 3; ++t)
        if (periodo == kTrimestres[t] || periodo == kTrimestres[t] + QLatin1Char('T'))
            return QStringLiteral("Trimestre%1").arg(t + 1);
    return QStringLiteral("Trimestre4");
}

}  // namespace

void GrabarHistorico(const QString& modelo, const QString& periodo, double importe) {
    const mnt::BasesDatosMnt bases = mnt::basesDatosMnt();
    const Moneda cantidad = Moneda::desdeDouble(importe);
    shell::Reintentando(QStringLiteral("Rutinas Grabación Histórico"), QStringLiteral("PDFImprime"),
                        QStringLiteral("Historico"), [&] {
        // Thrown inside the wrapped step, so that a missing database or taxpayer is reported like
        // any other failure of it.
        if (!bases.gen || !bases.rsContribuyentes)
            throw shell::ErrorApl(shell::kErrFicheroNoEncontrado, QStringLiteral("No hay ningún contribuyente abierto."));
        const QString codigo = bases.rsContribuyentes->value(QStringLiteral("Codigo")).toString();
        db::Recordset rs = bases.gen->openTable(QStringLiteral("Historico"), QStringLiteral("Principal"));
        rs.seek(QStringLiteral("="), {codigo, modelo});
        if (rs.noMatch()) {
            rs.addNew();
            rs.setValue(QStringLiteral("Codigo"), codigo);
            rs.setValue(QStringLiteral("Modelo"), modelo);
            // A quarter at 0 reads as not filed, so the new row needs all four set before the one
            // being recorded is overwritten.
            for (int t = 1; t <= 4; ++t) rs.setValue(QStringLiteral("Trimestre%1").arg(t), Moneda());
        } else {
            rs.edit();
        }
        // The zero test is made on the Moneda, not on the double, so an amount that vanishes in
        // the conversion is also stored as a filed zero.
        rs.setValue(columnaDe(periodo), cantidad.esCero() ? Moneda::desdeEntero(kHistoricoResultadoCero) : cantidad);
        rs.update();
        rs.close();
    });
}

}  // namespace tesmira::output
