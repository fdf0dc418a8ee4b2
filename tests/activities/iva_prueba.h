/*
 * Gives each test object a private, writable legal database whose LegalIVA and IGIC tables hold
 * the rows declared here. The constructor copies the template into a temporary folder, opens the
 * copy, fills both tables through llenar and only then opens them on the index Principal, so a
 * test reads known rates instead of the shipped ones. The look-up filaIva moves the same recordset
 * that iva() hands out, so the last look-up decides which row a test sees.
 */
#pragma once
// Support of the VAT and IGIC module tests: a writable copy of the legal template
// whose VAT and IGIC module rates are rows of its own.
#include <optional>

#include <QFile>
#include <QTemporaryDir>

#include "maintenance/consultas.h"
#include "platform/db/basedatos.h"
#include "support/datos_prueba.h"

namespace tesmira::pruebas {

struct FilaIva {
    const char* tipo;
    const char* epigrafe;
    const char* descripcion;  // nullptr: Null
    // Both arrays have seven fixed slots for the numbered columns. An unused slot is written as an
    // empty text and a zero price, not as Null.
    const char* definiciones[7];
    double precios[7];
    std::optional<double> porMinimo;
    std::optional<double> porTrimestre;
    std::optional<double> porAgraria;
    std::optional<double> exceso;
};

// Restaurant of tables (a table heading), a heading with Null texts and rates, an
// agrarian row; IGIC has the restaurant with prices of three decimals.
inline const FilaIva kFilasLegalIva[] = {
    {"E", "6721", "Restaurantes de un tenedor", {"Personal empleado", "Potencia eléctrica", "Mesas", "", "", "", ""},
     {1234.567, 3.33, 12.5, 0, 0, 0, 0}, 20, 4, std::nullopt, 0},
    {"E", "6911", nullptr, {"Personal", "", "", "", "", "", ""}, {500, 0, 0, 0, 0, 0, 0},
     std::nullopt, std::nullopt, std::nullopt, std::nullopt},
    {"A", "012", "Ganadería", {"", "", "", "", "", "", ""}, {0, 0, 0, 0, 0, 0, 0}, 0, 2, 0.12345, 0.055},
};
inline const FilaIva kFilasIgic[] = {
    {"E", "6721", "Restaurantes de un tenedor", {"Personal empleado", "Potencia eléctrica", "Mesas", "", "", "", ""},
     {1234.567, 3.333, 12.5, 0, 0, 0, 0}, 15, 3, std::nullopt, 0},
};

class LegalIvaPrueba {
public:
    LegalIvaPrueba() {
        ruta_ = dir_.path() + QStringLiteral("/_LEGAL24.MDB");
        QFile::copy(DatosPrueba::rutaLegal(), ruta_);
        // QFile::copy carries over the permissions of its source, so a read-only template would
        // give a copy that DELETE and update could not write.
        QFile::setPermissions(ruta_, QFile::ReadOwner | QFile::WriteOwner);
        db::Database& legal = ws_.openDatabase(ruta_, QStringLiteral("legal"));
        bd_ = &legal;
        llenar(legal, QStringLiteral("LegalIVA"), kFilasLegalIva);
        llenar(legal, QStringLiteral("IGIC"), kFilasIgic);
        iva_ = legal.openTable(QStringLiteral("LegalIVA"), QStringLiteral("Principal"));
        igic_ = legal.openTable(QStringLiteral("IGIC"), QStringLiteral("Principal"));
    }
    db::Database& bd() { return *bd_; }
    db::Recordset& iva() { return iva_; }
    db::Recordset& igic() { return igic_; }
    // The VAT row of a heading, as the heading check finds it.
    db::Recordset& filaIva(const char* tipo, const char* epigrafe) {
        // Moves iva_ itself and keeps the outcome in found_. Ask encontrado() before reading the
        // row, because the reference comes back whether or not the heading was found; a later call
        // moves the same recordset under a reference still held.
        found_ = mnt::BuscarEpigrafe(mnt::MonedaLegal(), QStringLiteral("I"), QString::fromUtf8(tipo),
                                     QString::fromUtf8(epigrafe), iva_);
        return iva_;
    }
    bool encontrado() const { return found_; }

private:
    template <std::size_t N>
    static void llenar(db::Database& legal, const QString& tabla, const FilaIva (&filas)[N]) {
        // The shipped rates give way to the fixture's own.
        legal.execute(QStringLiteral("DELETE FROM ") + legal.table(tabla));
        db::Recordset rs = legal.openTable(tabla);
        auto numero = [](const std::optional<double>& v) {
            return v ? db::Value(Moneda::desdeDouble(*v)) : db::Value::null();
        };
        for (const FilaIva& f : filas) {
            rs.addNew();
            rs.setValue(QStringLiteral("Moneda"), "E");
            rs.setValue(QStringLiteral("Registro"), "I");
            rs.setValue(QStringLiteral("Tipo"), f.tipo);
            rs.setValue(QStringLiteral("Epigrafe"), f.epigrafe);
            rs.setValue(QStringLiteral("Descripcion"),
                        f.descripcion ? db::Value(QString::fromUtf8(f.descripcion)) : db::Value::null());
            for (int k = 0; k < 7; ++k) {
                // The column names count from 1: k = 0 fills Descrip1L and Precio1, k = 6 fills
                // Descrip7L and Precio7.
                const QString n = QString::number(k + 1);
                rs.setValue(QStringLiteral("Descrip") + n + QStringLiteral("L"), QString::fromUtf8(f.definiciones[k]));
                rs.setValue(QStringLiteral("Precio") + n, Moneda::desdeDouble(f.precios[k]));
            }
            rs.setValue(QStringLiteral("PorMinimo"), numero(f.porMinimo));
            rs.setValue(QStringLiteral("PorTrimestre"), numero(f.porTrimestre));
            // PorAgraria goes in as a plain double while the other rates pass through Moneda, so
            // 0.12345 is handed over without that conversion.
            rs.setValue(QStringLiteral("PorAgraria"), f.porAgraria ? db::Value(*f.porAgraria) : db::Value::null());
            rs.setValue(QStringLiteral("Exceso"), numero(f.exceso));
            rs.update();
        }
        rs.close();
    }

    // Declared first so that it is destroyed last: the recordsets and the workspace go before the
    // folder is removed with the file they had open.
    QTemporaryDir dir_;
    QString ruta_;
    db::Workspace ws_;
    db::Database* bd_ = nullptr;
    db::Recordset iva_;
    db::Recordset igic_;
    bool found_ = false;
};

}  // namespace tesmira::pruebas
