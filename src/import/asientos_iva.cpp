/*
 * Reads the rows of Movimientos that meet the caller's condition and turns each into an AsientoIva
 * with three code letters and five VAT lines. The column list and the reading loop rely on one
 * shared order, so a change in either needs the same change in the other.
 */
#include "import/asientos_iva.h"

#include <QStringList>

namespace tesmira::import {

namespace {

QChar letra(const db::Value& v) {
    const QString t = v.isNull() ? QString() : v.toString().trimmed();
    return t.isEmpty() ? QChar() : t.at(0).toUpper();
}

const QString& columnas() {
    static const QString c = [] {
        QStringList l{QStringLiteral("RegimenIva"), QStringLiteral("TipoIG"), QStringLiteral("ClaseMov")};
        // Each name yields five adjacent columns after the three letters, so for n = 2 in the
        // reading loop the base is column 5 (BaseImponible3) and the deductible mark column 30
        // (IvaDeducible3).
        for (const char* nombre :
             {"BaseImponible", "PorcentajeIva", "CuotaIva", "PorcentajeEquiva", "CuotaEquivalencia", "IvaDeducible"})
            for (int n = 1; n <= 5; ++n) l << QString::fromLatin1(nombre) + QString::number(n);
        return l.join(QStringLiteral(", "));
    }();
    return c;
}

}  // namespace

std::vector<AsientoIva> LeerAsientosIva(db::Database& apl, const QString& condicion, const db::Params& p) {
    // The condition goes in as SQL text and cannot be empty, since WHERE is always written; its
    // parameter values come in p.
    db::Recordset rs = apl.workspace().openRecordset(
        QStringLiteral("SELECT %1 FROM %2 WHERE %3").arg(columnas(), apl.table(QStringLiteral("Movimientos")), condicion),
        p);
    std::vector<AsientoIva> r;
    for (; !rs.eof(); rs.moveNext()) {
        AsientoIva a;
        a.regimen = letra(rs.value(0));
        a.tipoIG = letra(rs.value(1));
        const db::Value clase = rs.value(2);
        a.clase = clase.isNull() || clase.toString().isEmpty() ? QChar() : clase.toString().at(0).toUpper();
        for (int n = 0; n < 5; ++n) {
            LineaIva& l = a.lineas[static_cast<size_t>(n)];
            l.base = rs.value(3 + n).toMoneda();
            l.tipo = rs.value(8 + n).toMoneda();
            l.cuota = rs.value(13 + n).toMoneda();
            l.tipoRecargo = rs.value(18 + n).toMoneda();
            l.recargo = rs.value(23 + n).toMoneda();
            const db::Value d = rs.value(28 + n);
            l.deducible = !d.isNull() && d.toString() == QStringLiteral("Sí");
        }
        r.push_back(a);
    }
    return r;
}

}  // namespace tesmira::import
