/*
 * Writes one taxpayer whose values are hard to carry through a text file, and reads any code's
 * rows back in a form that can be compared. contribuyenteCompleto inserts through insertar into
 * two databases the caller has already opened. filasDe reads the columns generically, so a test
 * can take a snapshot, run an operation and compare, even between two codes.
 */
#pragma once
// A taxpayer with rows in all fifteen code tables (values that a transfer
// file has to carry with care), and a row-by-row reading of a code's tables.
#include <vector>

#include <QString>

#include "dbtools/ejercicio_anterior.h"
#include "dbtools/fichero_traspaso.h"

namespace tesmira::pruebas {

inline void contribuyenteCompleto(db::Database& gen, db::Database& apl, const QString& c) {
    // The surnames hold "|", which also separates the fields of a transfer row, plus accents and a
    // euro sign; the notes hold a line break and Fiestas is null. 123456 ten-thousandths are
    // 12.3456.
    insertar(gen, "Contribuyentes", {{"Codigo", c}, {"Apellido1", "Peña|Ibáñez €"}, {"Apellido2", "Núñez"},
                                     {"Nombre", "Ana"}, {"Notas", "línea uno\r\nlínea dos"}, {"Apl1", 1},
                                     {"Discapacidad", 33}, {"Porcentaje1", Moneda::desdeDiezmilesimas(123456)},
                                     {"Fiestas", db::Value()}});
    // A leap day and a tiny negative amount: -5 ten-thousandths are -0.0005, which rounding to
    // cents would lose.
    insertar(apl, "Actividades Directas", {{"Codigo", c}, {"Epigrafe", "6531"}, {"FechaAlta", QDate(2024, 2, 29)},
                                           {"CoeficienteGastos", Moneda::desdeDiezmilesimas(-5)}});
    insertar(apl, "Bienes Inversion", {{"Codigo", c}, {"Descripcion", "Máquina"}, {"FechaUtilizacion", QDate(2023, 7, 1)},
                                       {"ValorCompra", Moneda::desdeEntero(12000)}});
    // The counter of this new row is kept so that the second movement below can point to it; the
    // first movement carries a fixed 7 instead.
    const qint64 cp = insertar(apl, "ClientesProveedores", {{"Codigo", c}, {"Nif", "B11111111"}, {"Nombre", "Cliente ñ"}});
    insertar(apl, "Conceptos", {{"Codigo", c}, {"DescripcionIngreso1", "Ventas"}});
    insertar(apl, "Iva", {{"Codigo", c}, {"TipoActividad", "A"}, {"Epigrafe", "0101"}, {"IndiceAgricola", 0.12345}});
    insertar(apl, "Modulos Agrarios", {{"Codigo", c}});
    insertar(apl, "Modulos Empresariales", {{"Codigo", c}, {"Epigrafe", "6711"}, {"Descripcion", "Bar | café"}});
    insertar(apl, "Movimientos", {{"Codigo", c}, {"TipoActividad", "D"}, {"NumeroActividad", 1},
                                  {"Fecha", QDateTime(QDate(2024, 3, 5), QTime(13, 45, 7))},
                                  {"FechaFactura", QDate(2024, 3, 4)}, {"ContadorClienteProveedor", 7},
                                  {"Concepto", db::Value()}});
    insertar(apl, "Movimientos", {{"Codigo", c}, {"TipoActividad", "D"}, {"NumeroActividad", 1},
                                  {"ContadorClienteProveedor", cp}});
    insertar(apl, "Socios", {{"Codigo", c}, {"Nif", "S1"}});
    // This table keys its rows with "E" before the code, so reading them back needs the same
    // prefix.
    insertar(apl, "Liquidaciones", {{"Codigo", "E" + c}, {"Modelo", "303"}, {"Tipo", "E"}, {"Hoja", 1},
                                    {"IndexCampo", 1}, {"ValorNume", 5.0}});
    insertar(apl, "Datos 214", {{"Codigo", c}});
    insertar(apl, "IGIC", {{"Codigo", c}, {"IndiceAgricola", 1.00001}});
    insertar(apl, "Representantes", {{"Codigo", c}, {"Nif", "R1"}, {"Apellido1", "Rep"}});
    insertar(apl, "Perceptores190", {{"Codigo", c}, {"Nif", "P1"}, {"AñoNacimiento", 1980}});
}

using Filas = std::vector<std::vector<db::Value>>;

// The rows of `codigo` in the table, in counter order (Codigo left out, so two
// codes' rows compare).
inline Filas filasDe(db::Database& bd, const QString& tabla, const QString& codigo) {
    const db::TableDef def = bd.tableDef(tabla);
    // fieldPosition is negative when the table has no Contador. Ordering by a missing column would
    // fail, so such rows come in whatever order the database gives.
    const bool contador = def.fieldPosition("Contador") >= 0;
    db::Recordset rs = bd.openRecordset("SELECT * FROM " + bd.table(tabla) + " WHERE Codigo = ?" +
                                            (contador ? QString(" ORDER BY Contador") : QString()),
                                        {codigo}, db::RecordsetType::Snapshot);
    Filas f;
    for (; !rs.eof(); rs.moveNext()) {
        std::vector<db::Value> fila;
        // Columns keep the order of the table, so position i means the same field in each row.
        // Null values are kept as they are and take part in the comparison.
        for (int i = 0; i < rs.fieldCount(); ++i)
            if (rs.fields()[i].name != "Codigo") fila.push_back(rs.value(i));
        f.push_back(fila);
    }
    return f;
}

}  // namespace tesmira::pruebas
