/*
 * Fills the Movimientos table of a scratch year for taxpayer A1, on top of the databases its base
 * class sets up. The constructor builds one INSERT text and opens a transaction, each asiento call
 * adds a row with it, and terminar commits. All entries therefore have to be added before
 * terminar, which is called once.
 */
#pragma once
// The scratch year of the VAT import benchmarks: the import setting with the
// year's entries added in one transaction.
#include <array>

#include "entorno_importacion.h"

namespace tesmira::bench {

struct EntornoIva : EntornoImportacion {
    // A default line writes zero amounts yet counts as deducible.
    struct Linea {
        Moneda base;
        double tipo = 0, recargo = 0;
        bool deducible = true;
    };

    EntornoIva(int hojas, const char* columnas, const char* valores) : EntornoImportacion(hojas, columnas, valores) {
        QStringList cols{"Codigo", "TipoIG", "RegimenIva", "ClaseMov", "Fecha", "ClaveCriterioCaja",
                         "FechaCobroCriterioCaja"};
        // 7 leading columns plus 5 groups of 6 make 37; asiento must supply its values in this
        // order.
        for (int n = 1; n <= 5; ++n)
            for (const char* c : {"BaseImponible", "PorcentajeIva", "CuotaIva", "PorcentajeEquiva", "CuotaEquivalencia",
                                  "IvaDeducible"})
                cols << QString::fromLatin1(c) + QString::number(n);
        QStringList marcas;
        for (int i = 0; i < cols.size(); ++i) marcas << QStringLiteral("?");
        insertar_ = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                        .arg(apl->table(QStringLiteral("Movimientos")), cols.join(','), marcas.join(','));
        ws.beginTrans();
    }

    // An entry of the year; the quotas are the bases at their rates.
    void asiento(bool ingreso, bool simplificado, const char* clase, const QDate& fecha, bool caja,
                 const db::Value& cobro, const std::array<Linea, 5>& lineas) {
        db::Params p{QStringLiteral("A1"), ingreso ? QStringLiteral("I") : QStringLiteral("G"),
                     simplificado ? QStringLiteral("S") : QStringLiteral("G"), QString::fromLatin1(clase), fecha,
                     caja ? QStringLiteral("Z") : QString(), cobro};
        for (const Linea& l : lineas) {
            p.emplace_back(l.base);
            p.emplace_back(Moneda::desdeDouble(l.tipo));
            // Rates are percentages: a base of 100 at 21 gives a quota of 21.
            p.emplace_back(l.base.por(l.tipo / 100));
            p.emplace_back(Moneda::desdeDouble(l.recargo));
            p.emplace_back(l.base.por(l.recargo / 100));
            p.emplace_back(l.deducible ? QStringLiteral("Sí") : QStringLiteral("No"));
        }
        apl->execute(insertar_, p);
    }

    // Commits what was added.
    void terminar() { ws.commitTrans(); }

private:
    QString insertar_;
};

}  // namespace tesmira::bench
