#pragma once
// Support of the module-computation tests: a writable copy of the legal template
// whose module rates are rows of its own, and field models of the module window.
#include <initializer_list>
#include <optional>
#include <ostream>
#include <utility>

#include <QFile>
#include <QTemporaryDir>

#include "maintenance/mnt_prueba.h"
#include "maintenance/modelo_campos.h"
#include "platform/db/basedatos.h"
#include "support/datos_prueba.h"

namespace tesmira::pruebas {

// Headings of the fixture and their excess thresholds (nullopt: Null).
struct FilaLegal {
    const char* epigrafe;
    std::optional<long long> exceso;
};
inline constexpr FilaLegal kFilasLegales[] = {
    {"6911", 100000}, {"6912", 500}, {"6441", 100000}, {"6442", 100000}, {"65941", 100000},
    {"7212", 100000}, {"722", 100000}, {"---", 100000}, {"ZZ01", 0},    {"ZZ02", std::nullopt}};

class LegalPrueba {
public:
    LegalPrueba() {
        ruta_ = dir_.path() + QStringLiteral("/_LEGAL24.MDB");
        QFile::copy(DatosPrueba::rutaLegal(), ruta_);
        QFile::setPermissions(ruta_, QFile::ReadOwner | QFile::WriteOwner);
        db::Database& legal = ws_.openDatabase(ruta_, QStringLiteral("legal"));
        // The shipped rates give way to the fixture's own.
        legal.execute(QStringLiteral("DELETE FROM ") + legal.table(QStringLiteral("LegalModulos")));
        db::Recordset rs = legal.openTable(QStringLiteral("LegalModulos"));
        for (const FilaLegal& f : kFilasLegales) {
            rs.addNew();
            rs.setValue(QStringLiteral("Moneda"), "E");
            rs.setValue(QStringLiteral("Registro"), "R");
            rs.setValue(QStringLiteral("Tipo"), "E");
            rs.setValue(QStringLiteral("Epigrafe"), f.epigrafe);
            rs.setValue(QStringLiteral("Exceso"),
                        f.exceso ? db::Value(Moneda::desdeEntero(*f.exceso)) : db::Value::null());
            rs.update();
        }
        // A row of another register with the same heading, which must not be read.
        rs.addNew();
        rs.setValue(QStringLiteral("Moneda"), "E");
        rs.setValue(QStringLiteral("Registro"), "R");
        rs.setValue(QStringLiteral("Tipo"), "A");
        rs.setValue(QStringLiteral("Epigrafe"), "6912");
        rs.setValue(QStringLiteral("Exceso"), Moneda::desdeEntero(1));
        rs.update();
        rs.close();
        rs_ = legal.openTable(QStringLiteral("LegalModulos"), QStringLiteral("Principal"));
    }
    db::Recordset& rs() { return rs_; }

private:
    QTemporaryDir dir_;
    QString ruta_;
    db::Workspace ws_;
    db::Recordset rs_;
};

using Textos = std::initializer_list<std::pair<int, const char*>>;

inline void poner(mnt::ModeloCampos& c, Textos textos) {
    for (const auto& [i, t] : textos) c.ponerTexto(i, QString::fromUtf8(t));
}

}  // namespace tesmira::pruebas
