#pragma once
// The import tests' setting: scratch year databases with taxpayers A01 (quarterly)
// and B02 (monthly), entries put in by the layer, and the 303 form of a period
// built from its shipped layout source, as the panel would hand it (cleared).
#include <map>

#include <sqlite3.h>

#include <gtest/gtest.h>

#include "forms/enlaces_impreso.h"
#include "forms/tools/fuente_impresos.h"
#include "import/importar.h"
#include "import/marco.h"
#include "maintenance/mnt_prueba.h"
#include "support/dialogos_guion.h"

// Entries are written with designated initializers that leave most members at
// their defaults.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace tesmira::pruebas {

// The shipped layout of a model, read once.
inline const forms::fuente::ModeloFuente& fuenteDe(const QString& modelo) {
    static std::map<QString, forms::fuente::ModeloFuente> leidos;
    auto it = leidos.find(modelo);
    if (it == leidos.end()) {
        auto r = forms::fuente::leerModelo(QStringLiteral(TESMIRA_SOURCE_DIR "/data/2024/impresos/") + modelo +
                                           QStringLiteral(".txt"));
        forms::fuente::disponer(r);
        it = leidos.emplace(modelo, std::move(r)).first;
    }
    return it->second;
}

inline forms::fuente::ModeloFuente fuente303() { return fuenteDe(QStringLiteral("303")); }

// The layout period that serves a period ("2" and "05" use "1").
inline QString disposicionDe(const forms::fuente::ModeloFuente& m, const QString& periodo) {
    return m.hojasDe(periodo).empty() ? QStringLiteral("1") : periodo;
}

// The cell of a box in a layout period; null when the page has none.
inline const forms::fuente::CeldaFuente* celdaFuente(const forms::fuente::ModeloFuente& m, const QString& disposicion,
                                                    int hoja, int casilla) {
    for (const auto* h : m.hojasDe(disposicion))
        if (h->numero == hoja)
            for (const auto& c : h->celdas)
                if (c.casilla == casilla) return &c;
    return nullptr;
}

// The empty form of a period: one slot per cell of the layout, in pass order, where
// the layout places it.
inline forms::ImpresoAbierto formaDe(const forms::fuente::ModeloFuente& m, const QString& periodo) {
    forms::ImpresoAbierto im;
    im.reiniciar();
    int hojas = 0;
    for (const auto* h : m.hojasDe(disposicionDe(m, periodo))) {
        hojas = std::max(hojas, h->numero);
        for (size_t i = 0; i < h->celdas.size(); ++i) {
            const auto& c = h->celdas[i];
            im.Hojas[h->numero - 1].Campos[i].TipoCampo = c.tipo;
            im.Hojas[h->numero - 1].Campos[i].NumCar = static_cast<std::int16_t>(c.numCar);
            im.Hojas[h->numero - 1].Campos[i].PCurrX = static_cast<std::int16_t>(c.x);
            im.Hojas[h->numero - 1].Campos[i].PCurrY = static_cast<std::int16_t>(c.y);
            im.Hojas[h->numero - 1].Campos[i].PAncho = static_cast<std::int16_t>(c.ancho);
            im.Hojas[h->numero - 1].Campos[i].PAlto = static_cast<std::int16_t>(c.alto);
            im.MapaCampos[h->numero - 1][c.casilla] = static_cast<std::int16_t>(i);
            im.MapaInverso[h->numero - 1][i] = static_cast<std::int16_t>(c.casilla);
        }
    }
    im.recortar(hojas, 1, 1);
    return im;
}

// What a box of an import stands for: a printed label, a design field (record
// and Nº) when the field has no label, or nothing on the 2024 form.
struct Sentido {
    const char* etiqueta = nullptr;
    const char* registro = nullptr;
    int numero = 0;
    static Sentido label(const char* e) { return {e, nullptr, 0}; }
    static Sentido campo(const char* r, int n) { return {nullptr, r, n}; }
    static Sentido ninguno() { return {}; }
};

// An exclusive lock another connection holds on a database file while it lives.
class BloqueoExterno {
public:
    explicit BloqueoExterno(const QString& ruta) {
        EXPECT_EQ(sqlite3_open(ruta.toUtf8().constData(), &otro_), SQLITE_OK);
        EXPECT_EQ(sqlite3_exec(otro_, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    }
    ~BloqueoExterno() {
        sqlite3_exec(otro_, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(otro_);
    }
    BloqueoExterno(const BloqueoExterno&) = delete;
    BloqueoExterno& operator=(const BloqueoExterno&) = delete;

private:
    sqlite3* otro_ = nullptr;
};

inline Moneda eur(double v) { return Moneda::desdeDouble(v); }

// One tax line of an entry.
struct LineaPrueba {
    double base = 0, tipo = 0, cuota = 0, tipoRecargo = 0, recargo = 0;
    const char* deducible = "Sí";
};
struct AsientoPrueba {
    const char* tipoIG = "I";
    const char* regimen = "G";
    const char* clase = "+";
    QDate fecha{2024, 2, 10};
    std::vector<LineaPrueba> lineas;
    const char* claveCaja = "";
    QDate cobro;
    const char* codigo = "A01";
};

class ImportacionPrueba : public ::testing::Test {
protected:
    void SetUp() override {
        import::ConectarImportadores();
        import::ponerBasesImportacion({&datos.gen(), &datos.apl(), datos.carpeta() + QStringLiteral("QOR23.MDB")});
        insertar(datos.gen(), "Contribuyentes",
                 {{"Codigo", "A01"}, {"Nif", "12345678Z"}, {"Apellido1", "GARCIA"}, {"Nombre", "ANA"},
                  {"Poblacion", "SORIA"}, {"IVAMensual", "No"}, {"Apl1", 1}});
        insertar(datos.gen(), "Contribuyentes",
                 {{"Codigo", "B02"}, {"Nif", "B12345674"}, {"Apellido1", "TALLERES SORIA, S.L."},
                  {"Poblacion", "SORIA"}, {"IVAMensual", "Sí"}, {"Apl1", 1}});
    }
    void TearDown() override { import::ponerBasesImportacion({}); }

    void asiento(const AsientoPrueba& a) {
        db::Recordset rs = datos.apl().openTable(QStringLiteral("Movimientos"));
        rs.addNew();
        rs.setValue(QStringLiteral("Codigo"), QString::fromUtf8(a.codigo));
        rs.setValue(QStringLiteral("TipoIG"), QString::fromUtf8(a.tipoIG));
        rs.setValue(QStringLiteral("RegimenIva"), QString::fromUtf8(a.regimen));
        rs.setValue(QStringLiteral("ClaseMov"), QString::fromUtf8(a.clase));
        rs.setValue(QStringLiteral("Fecha"), a.fecha);
        rs.setValue(QStringLiteral("ClaveCriterioCaja"), QString::fromUtf8(a.claveCaja));
        if (a.cobro.isValid()) rs.setValue(QStringLiteral("FechaCobroCriterioCaja"), a.cobro);
        for (size_t i = 0; i < a.lineas.size(); ++i) {
            const QString n = QString::number(i + 1);
            const LineaPrueba& l = a.lineas[i];
            rs.setValue("BaseImponible" + n, eur(l.base));
            rs.setValue("PorcentajeIva" + n, eur(l.tipo));
            rs.setValue("CuotaIva" + n, eur(l.cuota));
            rs.setValue("PorcentajeEquiva" + n, eur(l.tipoRecargo));
            rs.setValue("CuotaEquivalencia" + n, eur(l.recargo));
            rs.setValue("IvaDeducible" + n, QString::fromUtf8(l.deducible));
        }
        rs.update();
    }

    // A VAT activity of A01.
    void actividad(Columnas columnas) {
        db::Recordset rs = datos.apl().openTable(QStringLiteral("Iva"));
        rs.addNew();
        rs.setValue(QStringLiteral("Codigo"), QStringLiteral("A01"));
        for (const auto& [c, v] : columnas) rs.setValue(QString::fromUtf8(c), v);
        rs.update();
    }

    // A stored cell of a return.
    void liquidacion(db::Database& bd, const QString& codigo, const QString& modelo, const QString& tipo, int hoja,
                     int casilla, double valor) {
        insertar(bd, "Liquidaciones",
                 {{"Codigo", codigo}, {"Modelo", modelo}, {"Tipo", tipo}, {"Hoja", hoja}, {"IndexCampo", casilla},
                  {"TipoCampo", "N"}, {"ValorNume", valor}, {"ValorAlfa", ""}});
    }

    // Runs the importer of the model on the cleared form of the period.
    forms::FinImportacion importar(forms::ImpresoAbierto& im, const QString& periodo, const QString& codigo = "A01",
                                   const QString& modelo = "303") {
        QString c = codigo, p = periodo, m = modelo, tipo = QStringLiteral("E"), nif = codigo, hipoteca = "No";
        Moneda part = Moneda::desdeEntero(100);
        forms::ArgumentosImportacion a{c, p, m, part, im, tipo, nif};
        return forms::ImportarMod110_115_130_131_303_420(a, hipoteca);
    }
    // The same through the importer of the annual returns and certificates.
    forms::FinImportacion importarAnual(forms::ImpresoAbierto& im, const QString& modelo,
                                        const QString& periodo = QStringLiteral("0A"),
                                        const QString& codigo = QStringLiteral("A01")) {
        QString c = codigo, p = periodo, m = modelo, tipo = QStringLiteral("E"), nif = codigo;
        Moneda part = Moneda::desdeEntero(100);
        forms::ArgumentosImportacion a{c, p, m, part, im, tipo, nif};
        return forms::ImportarMod001_002_003_347_390_421_425(a);
    }

    DialogosGuion guion;
    InstalarDialogos instalado{guion};
    DatosPrueba datos;
};

}  // namespace tesmira::pruebas
