/*
 * Builds the two databases of the previous year and fills them with known taxpayers.
 * crearEjercicioAnterior copies the templates, opens the copies, turns three fields into texts and
 * then calls filasContribuyente once per code inside one transaction. All rows go in through
 * insertar, a general helper that other tests use on their own databases too.
 */
#pragma once
// Last year's "GEN23.MDB" and "QOR23.MDB" in a data folder, made from the
// program folder's templates, with rows for a few taxpayers in every table the
// roll-over carries and in those it must leave behind.
#include <initializer_list>
#include <utility>

#include <QFile>
#include <QString>

#include "platform/db/basedatos.h"

namespace tesmira::pruebas {

using Columnas = std::initializer_list<std::pair<const char*, db::Value>>;

// INSERT of the named columns; the Contador of the new row (0 without one).
inline qint64 insertar(db::Database& bd, const QString& tabla, Columnas columnas) {
    // Column names, placeholders and values grow in step, so the n-th "?" belongs to the n-th
    // name. {Codigo, A01} and {Modelo, 303} give two quoted names, "?, ?" and two parameters.
    QString nombres, marcas;
    db::Params p;
    for (const auto& [c, v] : columnas) {
        nombres += (nombres.isEmpty() ? "" : ", ") + db::Database::quote(QString::fromUtf8(c));
        marcas += marcas.isEmpty() ? "?" : ", ?";
        p.push_back(v);
    }
    // Without columns the statement becomes INSERT ... DEFAULT VALUES, as for ASESORIA below; an
    // empty pair of parentheses would not be valid SQL.
    bd.execute("INSERT INTO " + bd.table(tabla) +
                   (p.empty() ? QString(" DEFAULT VALUES") : " (" + nombres + ") VALUES (" + marcas + ")"),
               p);
    // The highest counter is taken as that of the row just added. This holds while counters grow
    // with each insert and nobody else writes to the table in between.
    if (bd.tableDef(tabla).fieldPosition("Contador") < 0) return 0;
    db::Recordset rs = bd.openRecordset("SELECT max(Contador) FROM " + bd.table(tabla), {}, db::RecordsetType::Snapshot);
    return rs.value(0).toInt();
}

// The taxpayer's rows in every carried table and in the excluded ones.
// `base` spreads the counters apart between taxpayers.
inline void filasContribuyente(db::Database& gen, db::Database& apl, const QString& c, const QString& apellido,
                               int apl1 = 1) {
    // The Nif takes the last character of the code: X09 gives 12345679Z. Codes ending in the same
    // character therefore share a Nif. apl1 at 0 marks a taxpayer that this application does not
    // use.
    insertar(gen, "Contribuyentes", {{"Codigo", c}, {"Apellido1", apellido}, {"Nif", "1234567" + c.right(1) + "Z"},
                                     {"Apl1", apl1}, {"TributacionIRPF", "Conjunta"},
                                     {"EstadoDeclaracionIRPF", "3-Presentada"}, {"PeriodoImpositivo", "0A"},
                                     {"Porcentaje1", Moneda::desdeEntero(7)}});
    insertar(gen, "Historico", {{"Codigo", c}, {"Modelo", "303"}, {"Trimestre1", Moneda::desdeEntero(10)}});
    insertar(apl, "Actividades Directas", {{"Codigo", c}, {"Epigrafe", "6531"}, {"Descripcion", "Tienda " + c},
                                           {"CoeficienteGastos", Moneda::desdeEntero(5)},
                                           {"IngresoTrimestre1", Moneda::desdeEntero(1000)}});
    insertar(apl, "Modulos Empresariales", {{"Codigo", c}, {"Epigrafe", "6711"}, {"Descripcion", "Bar"},
                                            {"Unidad1", Moneda::desdeEntero(3)}, {"Exceso", Moneda::desdeEntero(50)}});
    // Four Iva rows that differ in TipoActividad and Epigrafe. Two share the type "P", and only
    // the first of them carries amounts.
    insertar(apl, "Iva", {{"Codigo", c}, {"TipoActividad", "P"}, {"Epigrafe", "8612"},
                          {"PorcentajeTrimestre", Moneda::desdeEntero(2)}, {"Unidad1", Moneda::desdeEntero(4)}});
    insertar(apl, "Iva", {{"Codigo", c}, {"TipoActividad", "A"}, {"Epigrafe", "0101"}});
    insertar(apl, "Iva", {{"Codigo", c}, {"TipoActividad", "T"}, {"Epigrafe", "7211"}});
    insertar(apl, "Iva", {{"Codigo", c}, {"TipoActividad", "P"}, {"Epigrafe", "6711"}});
    // Three kinds of client: with Nif and volume, with volume but an empty Nif, and with Nif but
    // no volume.
    insertar(apl, "ClientesProveedores", {{"Codigo", c}, {"Nif", "B1111111" + c.right(1)}, {"Nombre", "Cliente"},
                                          {"VolumenVentas", Moneda::desdeEntero(5000)},
                                          {"PorcentajeIVA", Moneda::desdeEntero(21)}});
    insertar(apl, "ClientesProveedores", {{"Codigo", c}, {"Nif", ""}, {"Nombre", "Sin nif"},
                                          {"VolumenCompras", Moneda::desdeEntero(4000)}});
    insertar(apl, "ClientesProveedores", {{"Codigo", c}, {"Nif", "B2222222X"}, {"Nombre", "Sin volumen"}});
    // An asset in use since July 2023 with its amounts filled in; 60494 cents are 604.94. The one
    // after it has a FechaBaja within the year, so it had already left by the year's end.
    insertar(apl, "Bienes Inversion",
             {{"Codigo", c}, {"Descripcion", "Máquina"}, {"FechaUtilizacion", QDate(2023, 7, 1)},
              {"TipoAmortizacion", "M"}, {"PorcentajeAmortizacion", Moneda::desdeEntero(10)},
              {"ValorCompra", Moneda::desdeEntero(12000)}, {"BaseImponible", Moneda::desdeEntero(12000)},
              {"AmortizacionAntes", Moneda::desdeEntero(0)}, {"AmortizacionAnual", Moneda::desdeCentimos(60494)},
              {"ImporteEnero", Moneda::desdeEntero(99)}});
    insertar(apl, "Bienes Inversion", {{"Codigo", c}, {"Descripcion", "Vendida"}, {"FechaBaja", QDate(2023, 5, 1)},
                                       {"ValorCompra", Moneda::desdeEntero(500)}});
    // Three states of the bank account: S1 has all four parts and no IBAN given, S2 lacks office
    // and check digits and has a short account number, and S3 has all parts but an IBAN of a
    // single space.
    insertar(apl, "Socios", {{"Codigo", c}, {"Nif", "S1"}, {"BancoEntidad", "2100"}, {"BancoOficina", "0418"},
                             {"BancoDC", "45"}, {"BancoCuenta", "0200051332"},
                             {"PorcentajeParticipacion", Moneda::desdeEntero(50)}});
    insertar(apl, "Socios", {{"Codigo", c}, {"Nif", "S2"}, {"BancoEntidad", "2100"}, {"BancoCuenta", "12"}});
    insertar(apl, "Socios", {{"Codigo", c}, {"Nif", "S3"}, {"BancoIBAN", " "}, {"BancoEntidad", "2100"},
                             {"BancoOficina", "0418"}, {"BancoDC", "45"}, {"BancoCuenta", "0200051332"}});
    // "2,5", "3,5" and "abc" need the text fields that crearEjercicioAnterior puts in place before
    // calling this.
    insertar(apl, "Perceptores190", {{"Codigo", c}, {"Nif", "P1"}, {"SituacionFamiliar", "2,5"},
                                     {"Discapacidad", "3,5"}, {"TipoContrato", "abc"}, {"AñoNacimiento", 1980}});
    insertar(apl, "Representantes", {{"Codigo", c}, {"Nif", "R1"}, {"Apellido1", "Rep " + c}});
    insertar(apl, "Conceptos", {{"Codigo", c}, {"DescripcionIngreso1", "Ventas"}});
    // The two rows differ only in Asesor, 0 and 1, so a test can tell which of them was carried.
    insertar(apl, "INCIDENCIAS", {{"Codigo", c}, {"Asesor", 0}});
    insertar(apl, "INCIDENCIAS", {{"Codigo", c}, {"Asesor", 1}});
    insertar(apl, "Movimientos", {{"Codigo", c}, {"TipoActividad", "D"}, {"NumeroActividad", 1}});
    insertar(apl, "Liquidaciones", {{"Codigo", "E" + c}, {"Modelo", "303"}, {"Tipo", "E"}, {"Hoja", 1},
                                    {"IndexCampo", 1}, {"ValorNume", 5.0}});
    insertar(apl, "RentasI184", {{"Codigo", c}, {"A_026", Moneda::desdeEntero(1)}});
    insertar(apl, "Socios184", {{"Codigo", c}});
    insertar(apl, "Caratula184", {{"Codigo", c}});
    insertar(apl, "ModelosPresentados", {{"Codigo", c}, {"Modelo", "303"}, {"Respuesta", "recibo"}});
}

// The two files of last year in `carpeta` (ending in "/"), from the templates
// in `plantillas` ("…/2024/"). The payees' three family fields are texts there,
// as older files kept them.
inline void crearEjercicioAnterior(const QString& carpeta, const QString& plantillas, const QStringList& codigos) {
    // QFile::copy does not overwrite an existing file, so files from an earlier call have to go
    // first or their old rows would remain.
    QFile::remove(carpeta + "GEN23.MDB");
    QFile::remove(carpeta + "QOR23.MDB");
    QFile::copy(plantillas + "_GEN24.MDB", carpeta + "GEN23.MDB");
    QFile::copy(plantillas + "_QOR24.MDB", carpeta + "QOR23.MDB");
    // A copy takes over the permissions of its source. Setting owner write makes the files usable
    // even when the templates are read-only.
    QFile::setPermissions(carpeta + "GEN23.MDB", QFile::ReadOwner | QFile::WriteOwner);
    QFile::setPermissions(carpeta + "QOR23.MDB", QFile::ReadOwner | QFile::WriteOwner);
    // gen and apl are references obtained from ws, so they are used only while it lives.
    db::Workspace ws;
    db::Database& gen = ws.openDatabase(carpeta + "GEN23.MDB", "gen");
    db::Database& apl = ws.openDatabase(carpeta + "QOR23.MDB", "apl");
    // Done before any insert, because dropping a field also drops its values. The new fields hold
    // up to ten characters.
    for (const char* f : {"SituacionFamiliar", "Discapacidad", "TipoContrato"}) {
        apl.dropField("Perceptores190", f);
        apl.addField("Perceptores190", db::FieldDef::text(f, 10));
    }
    // The one transaction covers the inserts in both files, and no row is final until the commit.
    ws.beginTrans();
    insertar(apl, "ASESORIA", {});
    for (const QString& c : codigos) filasContribuyente(gen, apl, c, "Apellido " + c);
    // X09 is added on every call, whatever codigos holds, and has Apl1 at 0. Callers should not
    // list X09 themselves, or its rows would be inserted twice.
    filasContribuyente(gen, apl, "X09", "De otra aplicación", 0);
    ws.commitTrans();
}

}  // namespace tesmira::pruebas
