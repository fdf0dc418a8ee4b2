#pragma once
// The scratch year of the VAT import benchmarks: taxpayer "A1", its entries added
// in one transaction, and an open form whose pages hold every box up to 199.
#include <array>

#include <QTemporaryDir>

#include "forms/impreso.h"
#include "import/marco.h"
#include "platform/db/basedatos.h"
#include "soporte.h"

namespace tesmira::bench {

struct EntornoIva {
    QTemporaryDir dir;
    db::Workspace ws;
    db::Database* gen = nullptr;
    db::Database* apl = nullptr;
    forms::ImpresoAbierto vacio;

    struct Linea {
        Moneda base;
        double tipo = 0, recargo = 0;
        bool deducible = true;
    };

    // `columnas` and `valores`: the taxpayer's row after its code.
    EntornoIva(const char* columnas, const char* valores) {
        gen = &ws.openDatabase(copiarPlantilla(QStringLiteral("GEN24.MDB"), dir.path()), QStringLiteral("gen"));
        apl = &ws.openDatabase(copiarPlantilla(QStringLiteral("QOR24.MDB"), dir.path()), QStringLiteral("apl"));
        ws.beginTrans();
        gen->execute(QStringLiteral("INSERT INTO %1 (Codigo, %2) VALUES ('A1', %3)")
                         .arg(gen->table(QStringLiteral("Contribuyentes")), QString::fromLatin1(columnas),
                              QString::fromUtf8(valores)));
        QStringList cols{"Codigo", "TipoIG", "RegimenIva", "ClaseMov", "Fecha", "ClaveCriterioCaja",
                         "FechaCobroCriterioCaja"};
        for (int n = 1; n <= 5; ++n)
            for (const char* c : {"BaseImponible", "PorcentajeIva", "CuotaIva", "PorcentajeEquiva", "CuotaEquivalencia",
                                  "IvaDeducible"})
                cols << QString::fromLatin1(c) + QString::number(n);
        QStringList marcas;
        for (int i = 0; i < cols.size(); ++i) marcas << QStringLiteral("?");
        insertar_ = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                        .arg(apl->table(QStringLiteral("Movimientos")), cols.join(','), marcas.join(','));
    }
    ~EntornoIva() { import::ponerBasesImportacion({}); }

    // An entry of the year; the quotas are the bases at their rates.
    void asiento(bool ingreso, bool simplificado, const char* clase, const QDate& fecha, bool caja,
                 const db::Value& cobro, const std::array<Linea, 5>& lineas) {
        db::Params p{QStringLiteral("A1"), ingreso ? QStringLiteral("I") : QStringLiteral("G"),
                     simplificado ? QStringLiteral("S") : QStringLiteral("G"), QString::fromLatin1(clase), fecha,
                     caja ? QStringLiteral("Z") : QString(), cobro};
        for (const Linea& l : lineas) {
            p.emplace_back(l.base);
            p.emplace_back(Moneda::desdeDouble(l.tipo));
            p.emplace_back(l.base.por(l.tipo / 100));
            p.emplace_back(Moneda::desdeDouble(l.recargo));
            p.emplace_back(l.base.por(l.recargo / 100));
            p.emplace_back(l.deducible ? QStringLiteral("Sí") : QStringLiteral("No"));
        }
        apl->execute(insertar_, p);
    }

    // Commits what was added, points the imports at these databases and makes the
    // empty form of `hojas` pages.
    void terminar(int hojas) {
        ws.commitTrans();
        import::ponerBasesImportacion({gen, apl, dir.path() + QStringLiteral("/QOR23.MDB")});
        vacio.reiniciar();
        for (int h = 0; h < hojas; ++h)
            for (int b = 0; b < forms::kSlotsVisitados; ++b) {
                vacio.Hojas[h].Campos[b].TipoCampo = QStringLiteral("N");
                vacio.MapaCampos[h][b] = static_cast<std::int16_t>(b);
                vacio.MapaInverso[h][b] = static_cast<std::int16_t>(b);
            }
        vacio.recortar(hojas, 1, 1);
    }

private:
    QString insertar_;
};

}  // namespace tesmira::bench
