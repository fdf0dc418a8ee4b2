/*
 * Writes a batch of generated rows as movements in a single transaction, so either the whole batch
 * is stored or none of it. The header supplies what the rows share, and each row brings its date,
 * its amounts and, optionally, its own comment and NIF. The deductibility flags are settled once
 * from the concept before the transaction starts, while counterparts are looked up as rows need
 * them and remembered.
 */
#include "entries/grabar_generados.h"

#include <QHash>

#include "entries/grabar_mov.h"
#include "shell/reformatear.h"

namespace tesmira::entries {

void GrabarGenerados(db::Database& apl, const CabeceraGenerados& c, const std::vector<FilaGenerada>& filas,
                     const ConceptosMov& conceptos, const std::function<void(std::size_t)>& antesDeFila) {
    if (filas.empty()) return;
    // Counterparts by NIF, looked up once each: the batch may name one or many.
    db::Recordset cli = apl.openTable(QStringLiteral("ClientesProveedores"), QStringLiteral("Principal"));
    QHash<QString, std::pair<QString, qint64>> vistos;
    // Returns the stored NIF and counter of a counterpart, or an empty NIF and 0 when the NIF is
    // blank or not found. The trimmed text is the cache key, so surrounding spaces cause no second
    // lookup.
    auto contrapartida = [&](const QString& nifTecleado) {
        const QString clave = nifTecleado.trimmed();
        auto it = vistos.constFind(clave);
        if (it != vistos.cend()) return *it;
        std::pair<QString, qint64> r{QString(), 0};
        QString buscado = clave;
        qint64 ninguno = 0;
        if (!buscado.isEmpty() && ExisteNifMov(c.codigo.trimmed(), buscado, cli, ninguno, QStringLiteral("N"), {}))
            r = {cli.value(QStringLiteral("Nif")).toString(), cli.value(QStringLiteral("Contador")).toInt()};
        // Misses are stored too, so an unknown NIF repeated over many rows is searched for once.
        vistos.insert(clave, r);
        return r;
    };
    // Any value other than "G" takes the income side of the concept.
    const bool gasto = c.tipoIG == QLatin1String("G");
    // These values stand when the concept has no number, that is, when numConcepto is below 1.
    QString iva = QStringLiteral("Sí"), renta = iva, c347 = iva;
    if (c.numConcepto >= 1) {
        // A number beyond the entries is refused by the window before this point.
        const ConceptoMov& k = conceptos.at(static_cast<std::size_t>(c.numConcepto));
        iva = gasto ? k.IVAGasto : k.IVAIngreso;
        renta = gasto ? k.RentaGasto : k.RentaIngreso;
        c347 = gasto ? k.Gasto347 : k.Ingreso347;
    }

    db::Workspace& ws = apl.workspace();
    ws.beginTrans();
    try {
        // Opened inside the try so that a failure here also ends the transaction.
        db::Recordset movs = apl.openTable(QStringLiteral("Movimientos"));
        for (std::size_t i = 0; i < filas.size(); ++i) {
            // Called with the zero-based index before the row is begun. An exception thrown from
            // it undoes the rows already written.
            if (antesDeFila) antesDeFila(i);
            const FilaGenerada& f = filas[i];
            movs.addNew();
            // Has to come before the assignments, which then replace the initial values of the
            // fields they name.
            shell::IniCamposRegistro(movs);
            movs.setValue(QStringLiteral("Codigo"), c.codigo.trimmed());
            movs.setValue(QStringLiteral("TipoActividad"), c.tipoActividad);
            movs.setValue(QStringLiteral("NumeroActividad"), static_cast<long long>(c.numeroActividad));
            movs.setValue(QStringLiteral("Fecha"), f.fecha);
            movs.setValue(QStringLiteral("FechaFactura"), f.fecha);
            movs.setValue(QStringLiteral("TipoIG"), c.tipoIG);
            movs.setValue(QStringLiteral("NumConcepto"), c.numConcepto);
            movs.setValue(QStringLiteral("Concepto"), c.concepto.trimmed());
            movs.setValue(QStringLiteral("ClaseMov"), c.claseMov);
            // A comment present in the row wins even if it is empty. Only a row without one takes
            // the header's.
            movs.setValue(QStringLiteral("Comentario"), f.comentario.value_or(c.comentario).trimmed());
            movs.setValue(QStringLiteral("RegimenIVA"), c.regimenIva);
            movs.setValue(QStringLiteral("ImporteFactura"), f.importe);
            movs.setValue(QStringLiteral("SerieFactura"), QString());
            movs.setValue(QStringLiteral("NumeroFactura"), QString());
            movs.setValue(QStringLiteral("BaseImponible1"), f.base);
            movs.setValue(QStringLiteral("PorcentajeIva1"), c.tipoIva);
            movs.setValue(QStringLiteral("PorcentajeEquiva1"), c.tipoRecargo);
            movs.setValue(QStringLiteral("Retencion"), f.retencion);
            movs.setValue(QStringLiteral("CuotaIva1"), f.cuotaIva);
            movs.setValue(QStringLiteral("CuotaEquivalencia1"), f.cuotaRecargo);
            // The amounts above fill slot 1 only, but the flags are written to all five, from
            // IvaDeducible1 to IvaDeducible5.
            for (int n = 1; n <= 5; ++n) {
                movs.setValue(QStringLiteral("IvaDeducible%1").arg(n), iva);
                movs.setValue(QStringLiteral("IRPF%1").arg(n), renta);
                movs.setValue(QStringLiteral("C347%1").arg(n), c347);
            }
            const auto [nif, contador] = contrapartida(f.nif.value_or(c.nif));
            movs.setValue(QStringLiteral("NifClienteProveedor"), nif);
            movs.setValue(QStringLiteral("ContadorClienteProveedor"), static_cast<long long>(contador));
            movs.update();
        }
        ws.commitTrans();
    } catch (...) {
        try {
            // An error during the rollback is swallowed, so the caller receives the exception that
            // stopped the batch.
            if (ws.transactionLevel() > 0) ws.rollback();
        } catch (...) {
        }
        throw;
    }
}

}  // namespace tesmira::entries
