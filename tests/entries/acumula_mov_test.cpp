/*
 * Runs AcumulaMov against a temporary year database and checks the totals it leaves in the
 * activity, VAT, counterpart and payee tables. The usual path is to build a Banco, insert rows
 * with its helpers, call the driver on its context, then read single columns back or compare
 * whole-table dumps. Many rows are seeded with odd amounts such as 5, 9 or 99, so that a column
 * left alone can be told from one rewritten to zero. Dialogs are answered from a script that must
 * be filled before the driver runs. The later tests cover repeat runs, rollback, locking, overflow
 * and volume.
 */
#include "entries/acumula_mov.h"

#include <map>

#include <QApplication>
#include <QLabel>
#include <QTimer>
#include <gtest/gtest.h>

#include "shell/errores.h"
#include "support/datos_prueba.h"
#include "support/dialogos_guion.h"

using namespace tesmira;
using namespace tesmira::entries;
using pruebas::Respuesta;

namespace {

using Columnas = std::map<QString, db::Value>;

// Dereferences the parse result without checking it, so pass only literals that Moneda can read,
// such as "26.2" or "-2000".
Moneda eur(const char* t) { return *Moneda::desdeTexto(QString::fromLatin1(t)); }

// A year database from the template, a direct activity 7 of taxpayer "A1" and the
// driver's context as the entry window fills it.
struct Banco {
    // Member order matters here: instalado is built from guion, so guion must be declared before
    // it and is destroyed after it.
    pruebas::DatosPrueba datos;
    pruebas::DialogosGuion guion;
    pruebas::InstalarDialogos instalado{guion};
    ContextoAcumula ctx;
    // Counts the calls to the VAT activity selector. Tests use it to prove both that the user was
    // asked and that the user was not asked.
    int elecciones = 0;
    QString tagElegido;
    QString respuestaEleccion;

    Banco() {
        ctx.apl = &datos.apl();
        ctx.Codigo = "A1";
        ctx.LetraActividad = "D";
        ctx.ContadorActividad = 7;
        ctx.DesActividad = "Comercio menor";
        // The callback stands in for the selection dialog and captures this, so a Banco must stay
        // where it was built; the helpers take it by reference for that reason.
        ctx.ElegirActividadIva = [this](const QString& tag) {
            ++elecciones;
            tagElegido = tag;
            return respuestaEleccion;
        };
    }

    // Inserts one row, with quoted column names and bound values. The three lists are filled in
    // one walk over the map, so each placeholder lines up with its column.
    qint64 insertar(const QString& tabla, const Columnas& c) {
        QStringList nombres, marcas;
        db::Params valores;
        for (const auto& [n, v] : c) {
            nombres << db::Database::quote(n);
            marcas << "?";
            valores.push_back(v);
        }
        datos.apl().execute("INSERT INTO " + datos.apl().table(tabla) + " (" + nombres.join(", ") + ") VALUES (" +
                                marcas.join(", ") + ")",
                            valores);
        // The highest Contador is taken as the new row's. That holds only while new rows get a
        // higher number than those already there, so explicit counters have to be inserted in
        // ascending order, as 1234 and then 1240 are.
        return datos.apl().openRecordset("SELECT max(Contador) FROM " + datos.apl().table(tabla)).value(0).toInt();
    }

    // A movement of the activity: an income in the general regime by default,
    // nothing flagged for income tax, 347 "Sí", not in cash.
    qint64 mov(Columnas c) {
        Columnas base{{"Codigo", "A1"},      {"TipoActividad", "D"}, {"NumeroActividad", 7},
                      {"TipoIG", "I"},       {"RegimenIva", "G"},    {"ClaseMov", "+"},
                      {"C3471", "Sí"},       {"Metalico", "No"},     {"NumAdqIntracomunitaria", 0},
                      {"ContadorClienteProveedor", 0}, {"NifClienteProveedor", ""}};
        // All five invoice lines start unflagged, so a test switches on just the lines it wants
        // counted.
        for (int n = 1; n <= 5; ++n) {
            base[QString("IRPF%1").arg(n)] = "No";
            base[QString("IvaDeducible%1").arg(n)] = "No";
        }
        // The caller's columns are applied last and replace the defaults, which is how a case
        // changes the activity, the class or the regime.
        for (auto& [n, v] : c) base[n] = v;
        return insertar("Movimientos", base);
    }

    qint64 cliente(const QString& nif, const QString& nombre, qint64 contador = 0) {
        Columnas c{{"Codigo", "A1"}, {"Nif", nif}, {"Nombre", nombre}};
        // With counter 0 the column is left out of the INSERT altogether instead of being written
        // as 0.
        if (contador) c["Contador"] = contador;
        return insertar("ClientesProveedores", c);
    }

    // Returns the first matching row's column, or null when nothing matches. The where text goes
    // into the SQL as it is, and values can be bound through p.
    db::Value valor(const QString& tabla, const QString& columna, const QString& where, const db::Params& p = {}) {
        db::Recordset rs = datos.apl().openRecordset(
            "SELECT " + db::Database::quote(columna) + " FROM " + datos.apl().table(tabla) + " WHERE " + where, p);
        return rs.eof() ? db::Value::null() : rs.value(0);
    }
    Moneda importe(const QString& tabla, const QString& columna, const QString& where, const db::Params& p = {}) {
        return valor(tabla, columna, where, p).toMoneda();
    }
    // The default condition "1" is true for every row in SQLite, so leaving it out counts the
    // whole table.
    std::int64_t cuenta(const QString& tabla, const QString& where = "1") {
        return datos.apl()
            .openRecordset("SELECT count(*) FROM " + datos.apl().table(tabla) + " WHERE " + where)
            .value(0)
            .toInt();
    }

    // Every row of the tables the driver writes, as text.
    QString volcado() {
        // There is no filter by taxpayer, so a stray write to someone else's row shows up too.
        // Contador is part of the text, so a row that was deleted and inserted again under a new
        // number also counts as a change.
        QString r;
        for (const char* t : {"Movimientos", "ClientesProveedores", "Perceptores190", "Actividades Directas",
                              "Modulos Agrarios", "Iva"}) {
            // The fixed order makes two dumps comparable as plain strings; without it SQLite
            // promises no row order.
            db::Recordset rs = datos.apl().openRecordset("SELECT * FROM " + datos.apl().table(t) +
                                                         " ORDER BY Codigo, Contador");
            r += QString(t) + "\n";
            for (; !rs.eof(); rs.moveNext()) {
                for (int i = 0; i < rs.fieldCount(); ++i) r += rs.value(i).toString() + "|";
                r += "\n";
            }
        }
        return r;
    }
};

// ---------------------------------------------------------------- activity quarters

struct CasoActividad {
    const char* nombre;
    const char* letra;
    // Runs on a fresh Banco after the activity letter is set and before the driver is called.
    std::function<void(Banco&)> preparar;
    const char* tabla;
    // Pairs of column and expected amount. Columns that are not listed are not checked.
    std::vector<std::pair<const char*, const char*>> esperado;
};

Columnas ingreso(const char* fecha, const char* base, Columnas mas = {}) {
    Columnas c{{"Fecha", QDate::fromString(fecha, Qt::ISODate)}, {"BaseImponible1", eur(base)},
               {"ImporteFactura", eur(base)}, {"IRPF1", "Sí"}};
    for (auto& [n, v] : mas) c[n] = v;
    return c;
}
Columnas gasto(const char* fecha, const char* base, Columnas mas = {}) {
    Columnas c = ingreso(fecha, base);
    c["TipoIG"] = "G";
    // Overrides go in after TipoIG, so a case could replace even that.
    for (auto& [n, v] : mas) c[n] = v;
    return c;
}

void directa(Banco& b, const char* coeficiente, const char* cp = "28001", const char* tipo = "G") {
    // The two quota columns start at 9, a value the cases do not produce. Finding 9 afterwards
    // means the row was not rewritten, and finding 0 means it was.
    b.insertar("Actividades Directas", {{"Codigo", "A1"},
                                        {"Contador", 7},
                                        {"TipoActividad", tipo},
                                        {"CoeficienteGastos", eur(coeficiente)},
                                        {"CodigoPostal", cp},
                                        {"AgrariasCuotaTrimestre1", eur("9")},
                                        {"CuotaTrimestre1", eur("9")}});
}

TEST(AcumulaAct, TrimestresDeLaActividad) {
    const std::vector<CasoActividad> casos = {
        {"coeficiente con tope anual", "D",
         [](Banco& b) {
             // The first quarter nets 100000 - 20000 = 80000. Five per cent would be 4000 but the
             // year's cap is 2000, which leaves 78000, and 20 % of that is 15600. The cap is then
             // used up, so the second quarter deducts 0 and keeps its full 80000.
             directa(b, "5");
             b.mov(ingreso("2024-02-10", "100000"));
             b.mov(gasto("2024-03-10", "20000"));
             b.mov(ingreso("2024-05-10", "100000"));
             b.mov(gasto("2024-06-10", "20000"));
         },
         "Actividades Directas",
         {{"ImpCoefGasTrim1", "2000"}, {"ImpCoefGasTrim2", "0"}, {"DifereEmpreTrim1", "78000"},
          {"ImporteTrimestre1", "15600"}, {"IngresoTrimestre1", "100000"}, {"GastosTrimestre1", "20000"},
          {"DifereEmpreTrim2", "80000"}, {"AgrariasCuotaTrimestre1", "0"}}},
        {"1500 y luego 800 dejan 500", "D",
         [](Banco& b) {
             // 5 % of 30000 is 1500 and 5 % of 16000 is 800, but only 2000 - 1500 = 500 of the
             // yearly cap is left for the second quarter.
             directa(b, "5");
             b.mov(ingreso("2024-01-10", "30000"));
             b.mov(ingreso("2024-04-10", "16000"));
         },
         "Actividades Directas", {{"ImpCoefGasTrim1", "1500"}, {"ImpCoefGasTrim2", "500"}, {"ImpCoefGasTrim3", "0"}}},
        {"trimestre con pérdida", "D",
         [](Banco& b) {
             // The net is 1000 - 3000 = -2000. A loss gives neither a percentage deduction nor a
             // negative amount due, yet the withholding is still subtracted, so the quota is 0 -
             // 50 = -50.
             directa(b, "5");
             b.mov(ingreso("2024-07-10", "1000", {{"Retencion", eur("50")}}));
             b.mov(gasto("2024-08-10", "3000"));
         },
         "Actividades Directas",
         {{"ImpCoefGasTrim3", "0"}, {"DifereEmpreTrim3", "-2000"}, {"ImporteTrimestre3", "0"},
          {"RetencionTrimestre3", "50"}, {"CuotaTrimestre3", "-50"}}},
        {"Ceuta y Melilla al 10 %", "D",
         [](Banco& b) {
             // Postal code 51001 brings the rate down to 10 %, so 1000 gives 100. The coefficient
             // is 0 to keep the deduction out of the sum.
             directa(b, "0", "51001");
             b.mov(ingreso("2024-01-10", "1000"));
         },
         "Actividades Directas", {{"ImporteTrimestre1", "100"}, {"CuotaTrimestre1", "100"}}},
        {"sin código postal al 20 %", "D",
         [](Banco& b) {
             directa(b, "0", "");
             b.mov(ingreso("2024-01-10", "1000"));
         },
         "Actividades Directas", {{"ImporteTrimestre1", "200"}}},
        {"recargo de equivalencia: importe bruto", "D",
         [](Banco& b) {
             directa(b, "0");
             // Under regime R the income is the invoice total plus the withholding, 1130 + 70 =
             // 1200, and not the base of 1000.
             b.mov(ingreso("2024-01-10", "1000",
                           {{"RegimenIva", "R"}, {"ImporteFactura", eur("1130")}, {"Retencion", eur("70")}}));
         },
         "Actividades Directas", {{"IngresoTrimestre1", "1200"}, {"RetencionTrimestre1", "70"}}},
        {"general: base de la línea 1 y retención", "D",
         [](Banco& b) {
             directa(b, "0");
             // The total of 1140 is there to be ignored: regime G takes the flagged base, 1000,
             // where the gross rule would give 1140 + 70 = 1210.
             b.mov(ingreso("2024-01-10", "1000", {{"ImporteFactura", eur("1140")}, {"Retencion", eur("70")}}));
         },
         "Actividades Directas", {{"IngresoTrimestre1", "1000"}, {"RetencionTrimestre1", "70"}}},
        {"general: sólo la línea 2 marcada, sin retención", "D",
         [](Banco& b) {
             directa(b, "0");
             b.mov(ingreso("2024-01-10", "1000",
                           {{"IRPF1", "No"}, {"IRPF2", "Sí"}, {"BaseImponible2", eur("400")}, {"Retencion", eur("70")}}));
         },
         "Actividades Directas", {{"IngresoTrimestre1", "400"}, {"RetencionTrimestre1", "0"}}},
        {"sin marca IRPF no cuenta", "D",
         [](Banco& b) {
             directa(b, "0");
             b.mov(ingreso("2024-01-10", "1000", {{"IRPF1", "No"}}));
             // The exempt expense is included because that regime works from the invoice total;
             // the missing flag must keep that out too.
             b.mov(gasto("2024-01-10", "1000", {{"IRPF1", "No"}, {"RegimenIva", "E"}}));
         },
         "Actividades Directas", {{"IngresoTrimestre1", "0"}, {"GastosTrimestre1", "0"}, {"CuotaTrimestre1", "0"}}},
        {"gasto exento: bruto; deducible Ex: bases", "D",
         [](Banco& b) {
             directa(b, "0");
             b.mov(gasto("2024-01-10", "100",
                         {{"RegimenIva", "E"}, {"ImporteFactura", eur("110")}, {"Retencion", eur("5")}}));
             b.mov(gasto("2024-04-10", "100",
                         {{"RegimenIva", "E"}, {"IvaDeducible1", "Ex"}, {"ImporteFactura", eur("110")}}));
         },
         "Actividades Directas", {{"GastosTrimestre1", "115"}, {"GastosTrimestre2", "100"}}},
        {"31 de diciembre y sin fecha en el cuarto", "D",
         [](Banco& b) {
             directa(b, "0");
             b.mov(ingreso("2024-12-31", "100"));
             Columnas c = ingreso("2024-01-01", "50");
             // The date is cleared after the movement is built. An undated movement falls in the
             // fourth quarter, so that quarter holds 100 + 50 = 150 and the first stays at 0.
             c["Fecha"] = db::Value::null();
             b.mov(c);
         },
         "Actividades Directas", {{"IngresoTrimestre4", "150"}, {"IngresoTrimestre1", "0"}}},
        {"estimación directa agraria al 2 %", "D",
         [](Banco& b) {
             // Type "A" sends the figures to the Agrarias columns: 2 % of 10000 is 200, less 100
             // withheld leaves 100. The ordinary columns are still rewritten, which is why
             // CuotaTrimestre1 goes from 9 to 0.
             directa(b, "5", "28001", "A");
             b.mov(ingreso("2024-01-10", "10000", {{"Retencion", eur("100")}}));
         },
         "Actividades Directas",
         {{"AgrariasIngresoTrimestre1", "10000"}, {"AgrariasImporteTrimestre1", "200"},
          {"AgrariasRetencionTrimestre1", "100"}, {"AgrariasCuotaTrimestre1", "100"}, {"IngresoTrimestre1", "0"},
          {"CuotaTrimestre1", "0"}}},
        {"módulo agrario con jóvenes", "A",
         [](Banco& b) {
             // 2 % of 10000 is 200. The reductions are 14 and, for the young-farmer flag, 50;
             // after the 100 withheld, 200 - 14 - 50 - 100 = 36.
             b.insertar("Modulos Agrarios", {{"Codigo", "A1"}, {"Contador", 7}, {"IndiceJovenes", "Sí"}});
             b.mov(ingreso("2024-02-10", "10000", {{"TipoActividad", "A"}, {"Retencion", eur("100")}}));
         },
         "Modulos Agrarios",
         {{"IngresosTrimestre1", "10000"}, {"Tipo2Trimestre1", "200"}, {"Reduccion1", "14"}, {"ReduccionJoven1", "50"},
          {"RetencionTrimestre1", "100"}, {"CuotaTrimestre1", "36"}, {"CuotaTrimestre2", "0"}}},
        {"módulo agrario sin jóvenes", "A",
         [](Banco& b) {
             // Without the flag only the first reduction applies and nothing is withheld, so 200 -
             // 14 = 186.
             b.insertar("Modulos Agrarios", {{"Codigo", "A1"}, {"Contador", 7}, {"IndiceJovenes", "No"}});
             b.mov(ingreso("2024-02-10", "10000", {{"TipoActividad", "A"}}));
         },
         "Modulos Agrarios", {{"ReduccionJoven1", "0"}, {"CuotaTrimestre1", "186"}}},
    };
    for (const CasoActividad& c : casos) {
        SCOPED_TRACE(c.nombre);
        // Each case gets its own database, so amounts cannot carry over from one case to the next.
        Banco b;
        // This letter has to match TipoActividad in the case's movements. mov() defaults to "D",
        // so the agrarian cases override it.
        b.ctx.LetraActividad = c.letra;
        c.preparar(b);
        ASSERT_TRUE(AcumulaMov(b.ctx));
        for (const auto& [col, texto] : c.esperado)
            EXPECT_EQ(b.importe(c.tabla, col, "Codigo = 'A1' AND Contador = 7"), eur(texto)) << col;
        // The driver also leaves the activity counter in the context, as text.
        EXPECT_EQ(b.ctx.TagDesActividad, "7");
    }
}

// For letter "E" the sums are computed and left in the context, but no table is touched. The
// direct activity and the income of 999 share the number 7, so they show that the letter is part
// of the key.
TEST(AcumulaAct, ModuloEmpresarialNoEscribeYDejaLasSumas) {
    Banco b;
    b.ctx.LetraActividad = "E";
    directa(b, "5");  // a direct activity with the same number must stay as it is
    b.mov(ingreso("2024-05-10", "300", {{"TipoActividad", "E"}, {"Retencion", eur("20")}}));
    b.mov(gasto("2024-11-10", "80", {{"TipoActividad", "E"}}));
    b.mov(ingreso("2024-05-10", "999"));  // activity D 7: not this one
    // The dump is taken after the last insert, so any difference later comes from the driver.
    const QString antes = b.volcado();
    ASSERT_TRUE(AcumulaMov(b.ctx));
    EXPECT_EQ(b.volcado(), antes);
    EXPECT_EQ(b.ctx.AcumTrimestres[2].ingresos, eur("300"));
    EXPECT_EQ(b.ctx.AcumTrimestres[2].retencion, eur("20"));
    EXPECT_EQ(b.ctx.AcumTrimestres[4].gastos, eur("80"));
    // Slots 1 to 4 of AcumTrimestres hold the quarters, and slot 0 carries the yearly total in
    // ingresosAnio while its own quarter field stays at zero.
    EXPECT_EQ(b.ctx.AcumTrimestres[0].ingresosAnio, eur("300"));
    EXPECT_EQ(b.ctx.AcumTrimestres[0].ingresos, Moneda());
}

TEST(AcumulaAct, ProvisionesYSuplidosNoCuentan) {
    Banco b;
    directa(b, "0");
    // Classes "P" and "S" are left out of the activity's income, so only the 7 remains of the 307
    // entered.
    b.mov(ingreso("2024-01-10", "100", {{"ClaseMov", "P"}}));
    b.mov(ingreso("2024-01-10", "200", {{"ClaseMov", "S"}}));
    b.mov(ingreso("2024-01-10", "7"));
    ASSERT_TRUE(AcumulaMov(b.ctx));
    EXPECT_EQ(b.importe("Actividades Directas", "IngresoTrimestre1", "Contador = 7"), eur("7"));
}

// ---------------------------------------------------------------- simplified-regime input VAT

Columnas gastoSimplificado(const char* fecha, Columnas mas = {}) {
    // One deductible line contributes its VAT plus the equivalence surcharge, 21 + 5.2 = 26.2, the
    // figure most of these cases expect.
    Columnas c{{"TipoIG", "G"}, {"RegimenIva", "S"}, {"Fecha", QDate::fromString(fecha, Qt::ISODate)},
               {"IvaDeducible1", "Sí"}, {"CuotaIva1", eur("21")}, {"CuotaEquivalencia1", eur("5.2")}};
    for (auto& [n, v] : mas) c[n] = v;
    return c;
}

qint64 filaIva(Banco& b, Columnas mas = {}) {
    // Contador is not set, so several rows can be added for one taxpayer. The three input VAT
    // columns start at 5 to show whether the driver replaced them.
    Columnas c{{"Codigo", "A1"}, {"TipoActividad", "E"}, {"Regimen", "S"}, {"Epigrafe", "6521"},
               {"Descripcion", "Farmacia"}, {"CuotaSoportada", eur("5")}, {"CuotaSoportada1Agr", eur("5")},
               {"CuotaSoportada2Agr", eur("5")}};
    for (auto& [n, v] : mas) c[n] = v;
    return b.insertar("Iva", c);
}

TEST(Acumula311, PeriodosDeLaCuotaSoportada) {
    struct Caso {
        const char* nombre;
        Columnas mov;
        const char* total;
        const char* p1;
        const char* p2;
    };
    const std::vector<Caso> casos = {
        {"9 de septiembre al segundo", gastoSimplificado("2024-09-09"), "26.2", "0", "26.2"},
        {"31 de agosto al primero", gastoSimplificado("2024-08-31"), "26.2", "26.2", "0"},
        {"sin fecha al segundo", gastoSimplificado("2024-01-01", {{"Fecha", db::Value::null()}}), "26.2", "0", "26.2"},
        {"la quinta línea cuenta",
         gastoSimplificado("2024-02-01", {{"IvaDeducible5", "Sí"}, {"CuotaIva5", eur("10")}, {"CuotaEquivalencia5", eur("1")}}),
         "37.2", "37.2", "0"},
        {"línea no deducible o Ex", gastoSimplificado("2024-02-01", {{"IvaDeducible1", "Ex"}, {"IvaDeducible2", "No"},
                                                                     {"CuotaIva2", eur("3")}}),
         "0", "0", "0"},
        {"clase suplidos cuenta", gastoSimplificado("2024-02-01", {{"ClaseMov", "S"}}), "26.2", "26.2", "0"},
        {"clase inversión no", gastoSimplificado("2024-02-01", {{"ClaseMov", "I"}}), "0", "0", "0"},
        {"régimen general no", gastoSimplificado("2024-02-01", {{"RegimenIva", "G"}}), "0", "0", "0"},
        {"un ingreso no", gastoSimplificado("2024-02-01", {{"TipoIG", "I"}}), "0", "0", "0"},
        {"otra actividad no", gastoSimplificado("2024-02-01", {{"NumeroActividad", 8}}), "0", "0", "0"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        Banco b;
        const qint64 iva = filaIva(b);
        // A row of another taxpayer. It must keep its 7, and it must not count as a second choice,
        // which would bring up the selector.
        const qint64 ajena = b.insertar("Iva", {{"Codigo", "B2"}, {"CuotaSoportada", eur("7")}});
        b.mov(c.mov);
        ASSERT_TRUE(AcumulaMov(b.ctx));
        EXPECT_EQ(b.elecciones, 0);
        // With a single candidate row the driver uses it directly and leaves this context field
        // unset.
        EXPECT_EQ(b.ctx.ActividadIva, "");
        const QString w = QString("Contador = %1").arg(iva);
        EXPECT_EQ(b.importe("Iva", "CuotaSoportada", w), eur(c.total));
        EXPECT_EQ(b.importe("Iva", "CuotaSoportada1Agr", w), eur(c.p1));
        EXPECT_EQ(b.importe("Iva", "CuotaSoportada2Agr", w), eur(c.p2));
        EXPECT_EQ(b.importe("Iva", "CuotaSoportada", QString("Contador = %1").arg(ajena)), eur("7"));
    }
}

TEST(Acumula311, ActividadAgrariaSimplificada) {
    Banco b;
    directa(b, "0");
    // With index 0.1 and a 2 % rate, 10000 becomes 1000 accrued and 20 due, and the 500 of October
    // becomes 50 and then 1. The seeds of 3 and 5 prove that old values are replaced and not added
    // to.
    const qint64 iva = filaIva(b, {{"TipoActividad", "A"}, {"IndiceAgricola", 0.1}, {"PorcentajeTrimestre", eur("2")},
                                   {"VolumenIngresos2Agr", eur("3")}, {"CuotaTrimestre4", eur("3")}});
    b.mov(ingreso("2024-03-01", "10000"));
    b.mov(ingreso("2024-10-01", "500"));
    ASSERT_TRUE(AcumulaMov(b.ctx));
    const QString w = QString("Contador = %1").arg(iva);
    EXPECT_EQ(b.importe("Iva", "IngresosTrimestre1", w), eur("10000"));
    EXPECT_EQ(b.importe("Iva", "CuotaDevengada1", w), eur("1000"));
    EXPECT_EQ(b.importe("Iva", "CuotaTrimestre1", w), eur("20"));
    EXPECT_EQ(b.importe("Iva", "IngresosTrimestre4", w), eur("500"));
    EXPECT_EQ(b.importe("Iva", "CuotaTrimestre4", w), eur("1"));
    // Both incomes, March and October, go into this first volume, 10000 + 500, and the second
    // volume is reset to zero.
    EXPECT_EQ(b.importe("Iva", "VolumenIngresos1Agr", w), eur("10500"));
    EXPECT_EQ(b.importe("Iva", "VolumenIngresos2Agr", w), Moneda());
    EXPECT_EQ(b.importe("Iva", "CuotaSoportada", w), Moneda());
}

TEST(Acumula311, ActividadIvaDesaparecidaNoEscribe) {
    Banco b;
    filaIva(b);
    filaIva(b);
    // Two rows force the selector, and its answer matches neither of them. The run still succeeds
    // but has no row to write to.
    b.respuestaEleccion = "999";
    b.mov(gastoSimplificado("2024-02-01"));
    const QString antes = b.volcado();
    ASSERT_TRUE(AcumulaMov(b.ctx));
    EXPECT_EQ(b.elecciones, 1);
    EXPECT_EQ(b.volcado(), antes);
}

// ---------------------------------------------------------------- intra-community mirrors

const char* kPreguntaIntra =
    "Ha informado adquisiciones intracomunitarios (gastos).\n\n"
    "¿Desea generar los movimientos de contraprestación automáticamente (ingresos)?. ";

Columnas adquisicion(const char* clase) {
    // NumAdqIntracomunitaria keeps its default of 0, which is what makes the acquisition pending.
    // The IRPF flags are on so that the mirror can be seen to switch them off.
    return {{"TipoIG", "G"},           {"ClaseMov", clase},        {"Fecha", QDate(2024, 4, 2)},
            {"NifClienteProveedor", "FR1234567"}, {"BaseImponible1", eur("1000")}, {"PorcentajeIva1", eur("21")},
            {"CuotaIva1", eur("210")}, {"ImporteFactura", eur("1000")}, {"IRPF1", "Sí"},
            {"IRPF3", "Sí"},           {"Comentario", "Compra UE"},  {"NumeroFactura", "F77"},
            {"C3471", "No"}};
}

TEST(IntraComunitarias, EspejosDeLasAdquisicionesPendientes) {
    Banco b;
    b.ctx.HayAdqIntracomunitaria = true;
    Columnas c1 = adquisicion("B"), c2 = adquisicion("C");
    // Counters are given explicitly and in ascending order, as insertar() needs. They are also far
    // from 1, so the processed mark on an original cannot be confused with a link to a movement.
    c1["Contador"] = 1234;
    c2["Contador"] = 1240;
    const qint64 a1 = b.mov(c1);
    const qint64 a2 = b.mov(c2);
    ASSERT_EQ(a1, 1234);
    ASSERT_EQ(a2, 1240);
    b.guion.esperarMensaje(kPreguntaIntra, Respuesta::Si);
    ASSERT_TRUE(AcumulaMov(b.ctx));
    ASSERT_EQ(b.guion.mostrados().size(), 1u);
    EXPECT_EQ(b.guion.mostrados()[0].titulo, "Operaciones Intracomunitarias");
    EXPECT_EQ(b.guion.mostrados()[0].texto, kPreguntaIntra);
    EXPECT_EQ(b.guion.mostrados()[0].icono, ui::Icono::Pregunta);
    EXPECT_EQ(b.guion.mostrados()[0].botones, ui::Botones::SiNo);
    EXPECT_EQ(b.cuenta("Movimientos"), 4);

    // The same column has two uses: in the original it becomes 1, meaning already mirrored, and in
    // the mirror it holds the original's counter, which is how the pair is found here.
    for (qint64 a : {a1, a2}) {
        EXPECT_EQ(b.valor("Movimientos", "NumAdqIntracomunitaria", QString("Contador = %1").arg(a)).toInt(), 1);
        db::Recordset orig = b.datos.apl().openRecordset("SELECT * FROM Movimientos WHERE Contador = ?", {a});
        db::Recordset espejo =
            b.datos.apl().openRecordset("SELECT * FROM Movimientos WHERE NumAdqIntracomunitaria = ?", {a});
        ASSERT_FALSE(espejo.eof());
        EXPECT_NE(espejo["Contador"].toInt(), a);
        EXPECT_EQ(espejo["TipoIG"].toString(), "I");
        // Walks whatever columns the table has, so a column added later is compared as well. Only
        // the key, the link, the income or expense type and the IRPF flags may differ.
        for (int i = 0; i < orig.fieldCount(); ++i) {
            const QString n = orig.fields()[i].name;
            if (n == "Contador" || n == "NumAdqIntracomunitaria" || n == "TipoIG") continue;
            if (n.startsWith("IRPF")) {
                EXPECT_EQ(espejo[n].toString(), "No") << n.toStdString();
                continue;
            }
            EXPECT_EQ(espejo[n].toString(), orig[n].toString()) << n.toStdString();
            // Nulls are compared separately because equal text alone need not tell a null from a
            // blank value.
            EXPECT_EQ(espejo[n].isNull(), orig[n].isNull()) << n.toStdString();
        }
    }
    // Nothing pending: no question the next time.
    ASSERT_TRUE(AcumulaMov(b.ctx));
    EXPECT_EQ(b.guion.mostrados().size(), 1u);
    EXPECT_EQ(b.cuenta("Movimientos"), 4);
}

TEST(IntraComunitarias, NoNoCambiaNadaYSeVuelveAPreguntar) {
    Banco b;
    b.ctx.HayAdqIntracomunitaria = true;
    b.mov(adquisicion("B"));
    const QString antes = b.volcado();
    // Two answers are queued because refusing leaves the acquisition pending, so the second run
    // has to ask again. No answers left over proves that both questions came up.
    b.guion.esperarMensaje(kPreguntaIntra, Respuesta::No);
    b.guion.esperarMensaje(kPreguntaIntra, Respuesta::No);
    ASSERT_TRUE(AcumulaMov(b.ctx));
    ASSERT_TRUE(AcumulaMov(b.ctx));
    EXPECT_EQ(b.volcado(), antes);
    EXPECT_EQ(b.guion.pendientes(), 0);
}

TEST(IntraComunitarias, SoloAdquisicionesDeLaActividadYSinBandera) {
    Banco b;
    b.ctx.HayAdqIntracomunitaria = true;
    // Four near misses: two other classes, another activity number and an income of class "B".
    // None of them may bring up the question.
    b.mov(adquisicion("D"));
    b.mov(adquisicion("G"));
    Columnas otra = adquisicion("B");
    otra["NumeroActividad"] = 8;
    b.mov(otra);
    Columnas ingresoB = adquisicion("B");
    ingresoB["TipoIG"] = "I";
    b.mov(ingresoB);
    ASSERT_TRUE(AcumulaMov(b.ctx));  // no question: an unexpected one fails the test
    EXPECT_EQ(b.cuenta("Movimientos"), 4);

    // With the flag off, even a fully eligible acquisition raises no question and gets no mirror,
    // so the count grows only by the row just inserted.
    b.ctx.HayAdqIntracomunitaria = false;
    b.mov(adquisicion("B"));
    ASSERT_TRUE(AcumulaMov(b.ctx));
    EXPECT_EQ(b.cuenta("Movimientos"), 5);
    EXPECT_TRUE(b.guion.mostrados().empty());
}

// ---------------------------------------------------------------- counterparts and payees

const char* kWhereCli = "Codigo = 'A1' AND Contador = ?";

TEST(Contrapartes, VolumenesDeLosMovimientos) {
    struct Caso {
        const char* nombre;
        Columnas mov;
        std::vector<std::pair<const char*, const char*>> esperado;
    };
    // Volumes use the gross amount, invoice total plus withholding: the rent gives 1020 + 190 =
    // 1210 and the purchase 80 + 20 = 100. A 347 mark of "No" excludes a movement unless its class
    // is "A". The last case matches the counterpart by NIF, ignoring letter case, because its
    // counter is 0.
    const std::vector<Caso> casos = {
        {"venta al contado del 15 de mayo",
         {{"Metalico", "Sí"}, {"ImporteFactura", eur("1210")}, {"Fecha", QDate(2024, 5, 15)}},
         {{"ImporteMetalico", "1210"}, {"VolumenVentas", "1210"}, {"VolumenVentas2T", "1210"},
          {"VolumenVentas1T", "0"}, {"VolumenCompras", "0"}}},
        {"gasto de alquiler del 3 de octubre, sea cual sea el 347",
         {{"TipoIG", "G"}, {"ClaseMov", "A"}, {"C3471", "No"}, {"Fecha", QDate(2024, 10, 3)},
          {"BaseImponible1", eur("1000")}, {"CuotaIva1", eur("210")}, {"Retencion", eur("190")},
          {"ImporteFactura", eur("1020")}},
         {{"ArrendadoAlquiler", "1000"}, {"ArrendadoGastos", "1210"}, {"ArrendadoGastos4T", "1210"},
          {"ArrendadoRetencion", "190"}, {"VolumenCompras", "0"}}},
        {"347 No: nada", {{"C3471", "No"}, {"ImporteFactura", eur("50")}, {"Fecha", QDate(2024, 1, 3)}},
         {{"VolumenVentas", "0"}, {"VolumenVentas1T", "0"}, {"ImporteMetalico", "0"}}},
        {"347 No con clase A: ingreso de alquiler",
         {{"C3471", "No"}, {"ClaseMov", "A"}, {"ImporteFactura", eur("50")}, {"Fecha", QDate(2024, 1, 3)}},
         {{"ArrendadoIngresos", "50"}, {"ArrendadoIngresos1T", "50"}, {"VolumenVentas", "0"}}},
        {"compra sin fecha en el cuarto trimestre",
         {{"TipoIG", "G"}, {"ImporteFactura", eur("80")}, {"Retencion", eur("20")}},
         {{"VolumenCompras", "100"}, {"VolumenCompras4T", "100"}}},
        {"provisión de fondos: nada", {{"ClaseMov", "P"}, {"ImporteFactura", eur("80")}}, {{"VolumenVentas", "0"}}},
        {"clave por el NIF cuando falta el contador",
         {{"ContadorClienteProveedor", 0}, {"NifClienteProveedor", "b12345678"}, {"ImporteFactura", eur("30")},
          {"Fecha", QDate(2024, 8, 1)}},
         {{"VolumenVentas", "30"}, {"VolumenVentas3T", "30"}}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        Banco b;
        const qint64 k = b.cliente("B12345678", "Cliente");
        // The 99s must be replaced, not added to: the rent case ends at 1000 and not at 1099.
        // PagosMediante is not one of the rebuilt columns, so its 42 has to survive.
        b.datos.apl().execute("UPDATE ClientesProveedores SET VolumenVentas = 99, VolumenCompras4T = 99, "
                              "ArrendadoAlquiler = 99, ArrendadoRetencion = 99, PagosMediante = 42");
        // The movement points at the counterpart by both keys, and the case's own columns then
        // replace either one.
        Columnas m{{"NifClienteProveedor", "B12345678"}, {"ContadorClienteProveedor", k}};
        for (auto& [n, v] : c.mov) m[n] = v;
        b.mov(m);
        ASSERT_TRUE(AcumulaMov(b.ctx));
        for (const auto& [col, texto] : c.esperado)
            EXPECT_EQ(b.importe("ClientesProveedores", col, kWhereCli, {k}), eur(texto)) << col;
        EXPECT_EQ(b.importe("ClientesProveedores", "PagosMediante", kWhereCli, {k}), eur("42"));
    }
}

TEST(Contrapartes, SinMovimientosVolumenesACeroYAlquilerSeConserva) {
    Banco b;
    const qint64 k = b.cliente("B12345678", "Arrendador");
    const qint64 m = b.mov({{"TipoIG", "G"}, {"ClaseMov", "A"}, {"NifClienteProveedor", "B12345678"},
                            {"ContadorClienteProveedor", k}, {"BaseImponible1", eur("1000")},
                            {"ImporteFactura", eur("1000")}, {"Retencion", eur("190")}, {"Fecha", QDate(2024, 2, 1)}});
    ASSERT_TRUE(AcumulaMov(b.ctx));
    EXPECT_EQ(b.importe("ClientesProveedores", "ArrendadoGastos1T", kWhereCli, {k}), eur("1190"));
    // Once the only movement is gone, the rental volumes go back to zero, but ArrendadoAlquiler
    // and ArrendadoRetencion keep their last values. A change to the reset must keep that
    // difference.
    b.datos.apl().execute("DELETE FROM Movimientos WHERE Contador = ?", {m});
    ASSERT_TRUE(AcumulaMov(b.ctx));
    EXPECT_EQ(b.importe("ClientesProveedores", "ArrendadoGastos", kWhereCli, {k}), Moneda());
    EXPECT_EQ(b.importe("ClientesProveedores", "ArrendadoGastos1T", kWhereCli, {k}), Moneda());
    EXPECT_EQ(b.importe("ClientesProveedores", "ArrendadoAlquiler", kWhereCli, {k}), eur("1000"));
    EXPECT_EQ(b.importe("ClientesProveedores", "ArrendadoRetencion", kWhereCli, {k}), eur("190"));
}

Columnas profesional(const char* nif, qint64 contador, const char* base, const char* retencion) {
    // The invoice total is the base less the withholding, so adding the withholding back returns
    // the base: 850 + 150 = 1000.
    return {{"TipoIG", "G"},
            {"ClaseMov", "F"},
            {"NifClienteProveedor", nif},
            {"ContadorClienteProveedor", contador},
            {"BaseImponible1", eur(base)},
            {"Retencion", eur(retencion)},
            {"ImporteFactura", eur(base) - eur(retencion)},
            {"Fecha", QDate(2024, 3, 1)}};
}

TEST(Perceptores, ProfesionalSeHacePerceptorCuandoExisteSuContraparte) {
    Banco b;
    // Counter 0 leaves only the NIF to find a counterpart by. None exists yet, so the first run
    // creates no payee.
    b.mov(profesional("12345678Z", 0, "1000", "150"));
    ASSERT_TRUE(AcumulaMov(b.ctx));
    EXPECT_EQ(b.cuenta("Perceptores190"), 0);

    // The padded name and address check that spaces are trimmed on the way into the payee row.
    b.insertar("ClientesProveedores", {{"Codigo", "A1"}, {"Nif", "12345678Z"}, {"Nombre", "  Abogada Pérez  "},
                                       {"Siglas", "CL"}, {"Domicilio", "Mayor  "}, {"Numero", "3"},
                                       {"CodigoPostal", "28001"}, {"Poblacion", "Madrid"}, {"Provincia", "Madrid"}});
    ASSERT_TRUE(AcumulaMov(b.ctx));
    ASSERT_EQ(b.cuenta("Perceptores190"), 1);
    db::Recordset p = b.datos.apl().openRecordset("SELECT * FROM Perceptores190");
    EXPECT_EQ(p["Codigo"].toString(), "A1");
    EXPECT_EQ(p["Nif"].toString(), "12345678Z");
    EXPECT_EQ(p["Nombre"].toString(), "Abogada Pérez");
    EXPECT_EQ(p["Domicilio"].toString(), "Mayor");
    EXPECT_EQ(p["Siglas"].toString(), "CL");
    EXPECT_EQ(p["Numero"].toString(), "3");
    EXPECT_EQ(p["CodigoPostal"].toString(), "28001");
    // A movement of class "F" gives key G with subkey 01; class "E", used in the next test, gives
    // key A with a subkey of one space.
    EXPECT_EQ(p["ClavePercepcion"].toString(), "G");
    EXPECT_EQ(p["SubClave"].toString(), "01");
    EXPECT_EQ(p["Percepcion"].toMoneda(), eur("1000"));
    EXPECT_EQ(p["Retencion"].toMoneda(), eur("150"));
    EXPECT_EQ(p["Escalera"].toString(), "");
    EXPECT_EQ(p["NifConyuge"].toString(), "");
    // The remaining columns of a new payee are filled with neutral values instead of being left
    // null.
    for (const char* c : {"ViviendaHabitual", "MovilidadGeografica", "ProlongacionLaboral", "CeutaMelilla"})
        EXPECT_EQ(p[c].toString(), "No") << c;
    for (const char* c : {"AñoNacimiento", "EjercicioDevengo", "HijosMenor3", "ComputoHijo3", "Valoracion"})
        EXPECT_EQ(p[c].toInt(), 0) << c;
    EXPECT_FALSE(p["Gastos"].isNull());
}

TEST(Perceptores, DosNifConUnContadorDanUnaFilaConElUltimo) {
    Banco b;
    const qint64 k = b.cliente("11111111H", "Empleado");
    Columnas m1 = profesional("11111111h", k, "500", "50");
    m1["ClaseMov"] = "E";
    m1["Fecha"] = QDate(2024, 1, 5);
    Columnas m2 = profesional("22222222j", k, "700", "70");
    m2["ClaseMov"] = "E";
    m2["Fecha"] = QDate(2024, 6, 5);
    // The later movement is inserted first, yet its NIF is the one kept, so insertion order does
    // not decide. Both share counter k and merge into one payee: 500 + 700 = 1200 paid and 50 + 70
    // = 120 withheld.
    b.mov(m2);
    b.mov(m1);
    ASSERT_TRUE(AcumulaMov(b.ctx));
    ASSERT_EQ(b.cuenta("Perceptores190"), 1);
    db::Recordset p = b.datos.apl().openRecordset("SELECT * FROM Perceptores190");
    EXPECT_EQ(p["Nif"].toString(), "22222222J");
    EXPECT_EQ(p["ClavePercepcion"].toString(), "A");
    EXPECT_EQ(p["SubClave"].toString(), " ");
    EXPECT_EQ(p["Percepcion"].toMoneda(), eur("1200"));
    EXPECT_EQ(p["Retencion"].toMoneda(), eur("120"));
    EXPECT_EQ(b.importe("ClientesProveedores", "VolumenCompras", kWhereCli, {k}), eur("1200"));
}

TEST(Perceptores, SeActualizaSoloLaPrimeraFilaYNuncaSeBorra) {
    Banco b;
    const qint64 k = b.cliente("12345678Z", "Profesional");
    const qint64 p1 = b.insertar("Perceptores190", {{"Codigo", "A1"}, {"Nif", "12345678Z"}, {"Nombre", "Uno"},
                                                    {"Percepcion", eur("1")}, {"Retencion", eur("1")}});
    // A second payee with the same NIF. Only the first row takes the new figures, and this one
    // keeps its 2.
    const qint64 p2 = b.insertar("Perceptores190", {{"Codigo", "A1"}, {"Nif", "12345678Z"}, {"Nombre", "Dos"},
                                                    {"Percepcion", eur("2")}, {"Retencion", eur("2")}});
    const qint64 m = b.mov(profesional("12345678Z", k, "1000", "150"));
    ASSERT_TRUE(AcumulaMov(b.ctx));
    EXPECT_EQ(b.importe("Perceptores190", "Percepcion", "Contador = ?", {p1}), eur("1000"));
    EXPECT_EQ(b.importe("Perceptores190", "Retencion", "Contador = ?", {p1}), eur("150"));
    EXPECT_EQ(b.valor("Perceptores190", "Nombre", "Contador = ?", {p1}).toString(), "Uno");
    EXPECT_EQ(b.importe("Perceptores190", "Percepcion", "Contador = ?", {p2}), eur("2"));

    // Unlike the counterpart volumes, payee figures are not reset when their movements disappear:
    // the row stays and keeps 1000 and 150.
    b.datos.apl().execute("DELETE FROM Movimientos WHERE Contador = ?", {m});
    ASSERT_TRUE(AcumulaMov(b.ctx));
    EXPECT_EQ(b.cuenta("Perceptores190"), 2);
    EXPECT_EQ(b.importe("Perceptores190", "Percepcion", "Contador = ?", {p1}), eur("1000"));
    EXPECT_EQ(b.importe("Perceptores190", "Retencion", "Contador = ?", {p1}), eur("150"));
}

TEST(Perceptores, ContraparteBorradaNoSumaAlPerceptor) {
    Banco b;
    b.mov(profesional("12345678Z", 55, "1000", "150"));  // counterpart 55 no longer exists
    ASSERT_TRUE(AcumulaMov(b.ctx));
    EXPECT_EQ(b.cuenta("Perceptores190"), 0);
}

// ---------------------------------------------------------------- driver

TEST(AcumulaMov, UnaActividadIvaSinSelectorYTresConSelector) {
    {
        Banco b;
        const qint64 iva = filaIva(b);
        b.mov(gastoSimplificado("2024-02-01"));
        ASSERT_TRUE(AcumulaMov(b.ctx));
        EXPECT_EQ(b.elecciones, 0);
        EXPECT_EQ(b.importe("Iva", "CuotaSoportada", "Contador = ?", {iva}), eur("26.2"));
    }
    {
        Banco b;
        const qint64 i1 = filaIva(b, {{"Epigrafe", "6521"}, {"Descripcion", "Farmacia"}});
        const qint64 i2 = filaIva(b, {{"Epigrafe", "6531"}, {"Descripcion", "Muebles"}});
        const qint64 i3 = filaIva(b, {{"Epigrafe", "6591"}, {"Descripcion", "Otros"}});
        b.mov(gastoSimplificado("2024-02-01"));
        // The middle row is chosen so that a driver falling back on the first or the last would
        // fail.
        b.respuestaEleccion = QString::number(i2);
        ASSERT_TRUE(AcumulaMov(b.ctx));
        EXPECT_EQ(b.elecciones, 1);
        // The selector receives one string with epigraph, description and counter for each row,
        // joined by bars in row order. The counter is the part that comes back as the answer.
        EXPECT_EQ(b.tagElegido, QString("6521|Farmacia|%1|6531|Muebles|%2|6591|Otros|%3").arg(i1).arg(i2).arg(i3));
        EXPECT_EQ(b.ctx.TagCm340, b.tagElegido);
        EXPECT_EQ(b.ctx.ActividadIva, QString::number(i2));
        EXPECT_EQ(b.importe("Iva", "CuotaSoportada", "Contador = ?", {i2}), eur("26.2"));
        EXPECT_EQ(b.importe("Iva", "CuotaSoportada", "Contador = ?", {i1}), eur("5"));
    }
}

TEST(AcumulaMov, CerrarElSelectorEligeLaPrimera) {
    Banco b;
    // Replacing the context removes the scripted selector, so the fields set by the constructor
    // have to be filled in again.
    b.ctx = ContextoAcumula();  // the real dialog
    b.ctx.apl = &b.datos.apl();
    b.ctx.Codigo = "A1";
    b.ctx.LetraActividad = "D";
    b.ctx.ContadorActividad = 7;
    b.ctx.DesActividad = "Comercio";
    const qint64 i1 = filaIva(b);
    const qint64 i2 = filaIva(b);
    const qint64 i3 = filaIva(b);
    b.mov(gastoSimplificado("2024-02-01"));
    bool cerrado = false;
    // The driver blocks inside the modal dialog, so the closing has to come from a timer. If no
    // modal window is up yet, the function schedules itself again 10 ms later.
    std::function<void()> cerrar = [&] {
        if (QWidget* w = QApplication::activeModalWidget()) {
            cerrado = true;
            w->close();
        } else {
            QTimer::singleShot(10, cerrar);
        }
    };
    // Scheduled before the call because control does not return here until the dialog has closed.
    QTimer::singleShot(0, cerrar);
    ASSERT_TRUE(AcumulaMov(b.ctx));
    EXPECT_TRUE(cerrado);
    // Closing the dialog without choosing counts as picking the first row; the other two keep
    // their 5.
    EXPECT_EQ(b.ctx.ActividadIva, QString::number(i1));
    EXPECT_EQ(b.importe("Iva", "CuotaSoportada", "Contador = ?", {i1}), eur("26.2"));
    EXPECT_EQ(b.importe("Iva", "CuotaSoportada", "Contador = ?", {i2}), eur("5"));
    EXPECT_EQ(b.importe("Iva", "CuotaSoportada", "Contador = ?", {i3}), eur("5"));
}

// A taxpayer with a bit of everything.
void surtido(Banco& b) {
    directa(b, "5");
    filaIva(b);
    for (int i = 0; i < 30; ++i) {
        const qint64 k = b.cliente(QString("B%1").arg(10000000 + i), QString("Cliente %1").arg(i));
        // Months follow i % 12, so the first quarter gets i = 0, 1, 2, 12, 13, 14, 24, 25 and 26:
        // nine incomes of 100, the 900 that later tests expect.
        b.mov({{"NifClienteProveedor", QString("B%1").arg(10000000 + i)}, {"ContadorClienteProveedor", k},
               {"ImporteFactura", eur("121")}, {"BaseImponible1", eur("100")}, {"IRPF1", "Sí"},
               {"Fecha", QDate(2024, 1 + i % 12, 10)}});
        // Every fifth client is also a professional, i = 0, 5, 10, 15, 20 and 25, hence six
        // payees. The qPrintable pointer lives only until the end of this statement, so it must be
        // used up within it.
        if (i % 5 == 0) b.mov(profesional(qPrintable(QString("B%1").arg(10000000 + i)), k, "300", "45"));
    }
    b.mov(gastoSimplificado("2024-10-01"));
}

TEST(AcumulaMov, DosPasadasDanLasMismasTablas) {
    Banco b;
    surtido(b);
    ASSERT_TRUE(AcumulaMov(b.ctx));
    const QString primera = b.volcado();
    EXPECT_EQ(b.cuenta("Perceptores190"), 6);
    EXPECT_EQ(b.importe("Actividades Directas", "IngresoTrimestre1", "Contador = 7"), eur("900"));
    ASSERT_TRUE(AcumulaMov(b.ctx));
    // Totals are rebuilt and not added to, so a second run must leave every dumped row the same,
    // including the payees created by the first.
    EXPECT_EQ(b.volcado(), primera);
}

TEST(AcumulaMov, UnFalloEnLaDecimaContraparteDejaTodoComoEstaba) {
    Banco b;
    surtido(b);
    // Nonzero values make the initial reset visible: if only the failed write were undone, these
    // 5s would come back as zeros.
    b.datos.apl().execute("UPDATE ClientesProveedores SET VolumenVentas = 5, ImporteMetalico = 5");
    // Offset 9 in counter order is the tenth counterpart, so nine have already been written when
    // the failure comes.
    const qint64 decima =
        b.datos.apl().openRecordset("SELECT Contador FROM ClientesProveedores ORDER BY Contador LIMIT 1 OFFSET 9")
            .value(0)
            .toInt();
    // The reset writes zeros; the tenth counterpart's own write is refused.
    b.datos.apl().execute(QString("CREATE TRIGGER apl.falla BEFORE UPDATE ON ClientesProveedores "
                                  "WHEN NEW.Contador = %1 AND NEW.VolumenVentas <> 0 "
                                  "BEGIN SELECT RAISE(ABORT, 'escritura rechazada'); END")
                              .arg(decima));
    const QString antes = b.volcado();
    QStringList rutinas;
    // The observer records the error window's texts and rejects it so that the test does not wait
    // for a user. It captures a local by reference, so it has to be removed before the test ends.
    shell::ponerObservadorPresentarError([&](shell::PresentarError& v) {
        rutinas << v.LbMsg[2]->text() + "/" + v.LbMsg[1]->text();
        v.reject();
    });
    EXPECT_FALSE(AcumulaMov(b.ctx));
    shell::ponerObservadorPresentarError(nullptr);
    EXPECT_EQ(rutinas, QStringList{"Rutina de Acumulación Movimientos/Movimientos"});
    // The whole pass is one unit: the reset and the counterparts already written are rolled back
    // along with the rest, and no transaction stays open.
    EXPECT_EQ(b.volcado(), antes);
    EXPECT_EQ(b.datos.ws().transactionLevel(), 0);
}

// Answers the lock question after letting the other user go.
class GuionQueLibera : public pruebas::DialogosGuion {
public:
    std::function<void()> alPreguntar;
    Respuesta mensaje(const ui::Mensaje& m) override {
        // The hook runs before the scripted answer is returned, so the other connection has let go
        // of the file by the time the driver retries.
        if (alPreguntar) alPreguntar();
        return DialogosGuion::mensaje(m);
    }
};

TEST(AcumulaMov, ReintentarVuelveAEjecutarTodoDesdeElPrincipio) {
    GuionQueLibera guion;
    Banco b;
    // Declared after the Banco so that this script replaces the one the Banco installed. The guion
    // comes first in the test because it has to outlive this object.
    pruebas::InstalarDialogos instalado(guion);
    surtido(b);
    // A short wait makes the lock show up as a question almost at once.
    b.datos.ws().setBusyTimeout(50);
    // surtido() adds one VAT row, and this second one forces the selector, which is where the lock
    // gets taken.
    filaIva(b);
    db::Workspace otro;
    otro.openDatabase(b.datos.rutaApl(), "apl");
    // Another user takes the file while the VAT activity is being chosen.
    b.ctx.ElegirActividadIva = [&](const QString&) {
        // SQLite grants this lock only while nobody else has a write transaction open, so the
        // driver must ask the user before starting its own.
        otro.execute("BEGIN EXCLUSIVE");
        return QString();
    };
    guion.alPreguntar = [&] {
        otro.execute("COMMIT");
        guion.alPreguntar = nullptr;
    };
    guion.esperarMensaje("bloqueado", Respuesta::Reintentar);
    ASSERT_TRUE(AcumulaMov(b.ctx));
    EXPECT_EQ(guion.pendientes(), 0);
    // These are the same figures as after a single clean run, so the failed attempt left nothing
    // behind that the retry could count twice.
    EXPECT_EQ(b.cuenta("Perceptores190"), 6);
    EXPECT_EQ(b.importe("Actividades Directas", "IngresoTrimestre1", "Contador = 7"), eur("900"));
}

TEST(AcumulaMov, SinLimiteDeContrapartes) {
    Banco b;
    // One transaction around the 5000 inserts spares SQLite a commit for each. It is closed before
    // the driver starts, so the driver manages its own.
    b.datos.ws().beginTrans();
    for (int i = 0; i < 2500; ++i) {
        const QString nif = QString("X%1").arg(1000000 + i);
        const qint64 k = b.cliente(nif, "C");
        b.mov({{"NifClienteProveedor", nif}, {"ContadorClienteProveedor", k}, {"ImporteFactura", eur("10")},
               {"Fecha", QDate(2024, 3, 1)}});
    }
    b.datos.ws().commitTrans();
    ASSERT_TRUE(AcumulaMov(b.ctx));
    // Each counterpart must hold exactly its own 10, so skipped rows and amounts credited to the
    // wrong one both lower the count.
    EXPECT_EQ(b.cuenta("ClientesProveedores", "VolumenVentas = 10 AND VolumenVentas1T = 10"), 2500);
}

TEST(AcumulaMov, SinActividadSeRehacenContrapartesYNoLaActividadNiElIva) {
    Banco b;
    directa(b, "5");
    const qint64 iva = filaIva(b);
    const qint64 k = b.cliente("B12345678", "Cliente");
    b.mov({{"NifClienteProveedor", "B12345678"}, {"ContadorClienteProveedor", k}, {"ImporteFactura", eur("60")},
           {"BaseImponible1", eur("60")}, {"IRPF1", "Sí"}, {"Fecha", QDate(2024, 1, 2)}});
    b.mov(gastoSimplificado("2024-02-01"));
    // Either a blank description or a counter of 0 means no activity. The second pass also shows
    // that the counterpart stays at 60 and does not grow to 120.
    for (int caso = 0; caso < 2; ++caso) {
        SCOPED_TRACE(caso);
        if (caso == 0) b.ctx.DesActividad = "";
        else {
            b.ctx.DesActividad = "Comercio";
            b.ctx.ContadorActividad = 0;
        }
        ASSERT_TRUE(AcumulaMov(b.ctx));
        EXPECT_EQ(b.importe("ClientesProveedores", "VolumenVentas", kWhereCli, {k}), eur("60"));
        // The seeds 5 and 9 are still there, although the movements would have given 26.2 of input
        // VAT and a new quota.
        EXPECT_EQ(b.importe("Iva", "CuotaSoportada", "Contador = ?", {iva}), eur("5"));
        EXPECT_EQ(b.importe("Actividades Directas", "CuotaTrimestre1", "Contador = 7"), eur("9"));
    }
}

TEST(AcumulaMov, SinCodigoNoEscribeNada) {
    Banco b;
    surtido(b);
    // The data belong to A1, so there is plenty to recalculate if the missing code were ignored.
    // The run still reports success and does not open the selector.
    b.ctx.Codigo = "";
    const QString antes = b.volcado();
    ASSERT_TRUE(AcumulaMov(b.ctx));
    EXPECT_EQ(b.volcado(), antes);
    EXPECT_EQ(b.elecciones, 0);
}

TEST(AcumulaMov, DesbordamientoEnLaActividadSoloDeshaceLaActividad) {
    Banco b;
    directa(b, "5");
    const qint64 k = b.cliente("B12345678", "Cliente");
    // About 0.6 of the largest 64-bit amount: one fits, but two in the same quarter add up to 1.2
    // times the limit and overflow. Dividing before multiplying keeps this expression itself in
    // range.
    const Moneda enorme = Moneda::desdeDiezmilesimas(INT64_MAX / 10 * 6);
    b.mov({{"NifClienteProveedor", "B12345678"}, {"ContadorClienteProveedor", k}, {"BaseImponible1", enorme},
           {"IRPF1", "Sí"}, {"ImporteFactura", eur("10")}, {"Fecha", QDate(2024, 1, 2)}});
    b.mov({{"BaseImponible1", enorme}, {"IRPF1", "Sí"}, {"Fecha", QDate(2024, 1, 3)}});
    QStringList rutinas;
    shell::ponerObservadorPresentarError([&](shell::PresentarError& v) {
        rutinas << v.LbMsg[2]->text();
        v.reject();
    });
    // An overflow in the activity step is reported but does not fail the run, unlike the refused
    // write above. The activity keeps its 9, while the counterpart, which uses the invoice total
    // of 10 and not the huge base, is still saved.
    EXPECT_TRUE(AcumulaMov(b.ctx));
    shell::ponerObservadorPresentarError(nullptr);
    EXPECT_EQ(rutinas, QStringList{"AcumulaAct()"});
    EXPECT_EQ(b.importe("Actividades Directas", "CuotaTrimestre1", "Contador = 7"), eur("9"));
    EXPECT_EQ(b.importe("ClientesProveedores", "VolumenVentas", kWhereCli, {k}), eur("10"));
}

}  // namespace
