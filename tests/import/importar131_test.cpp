/*
 * Checks what importing form 131 writes for activities taxed by modules and for agrarian ones,
 * from rows seeded in a test database. The fixture's modulo() and agraria() insert one activity
 * each; tests add ledger entries, partners or earlier settlements where needed, run importarModelo
 * and compare boxes by number. Unlike form 130, the module figures are read from the columns of
 * the quarter being imported, so modulo() must be given the same quarter as the period.
 */
#include <gtest/gtest.h>

#include "pendientes_fraccionados.h"
#include "prueba_fraccionados.h"

namespace tesmira::pruebas {
namespace {

// Ends in two blanks, which the exact comparison of the message needs; the text for direct
// activities ends in three.
const QString kAvisoModulos = QStringLiteral(
    "No ha informado el rdto. neto de la actividad del ejercicio anterior en la pantalla de datos de las actividades "
    "en modulos.\r\rEl programa aplicara la minoración del art. 110.3 c) del reglamento.  ");

class Importar131 : public Fraccionados {
protected:
    struct Modulo {
        const char* epigrafe = "6731";
        int dias = 0;
        double rdto = 0, cuota = 0, neto = 0, porcentaje = 0, anterior = 20000;
        int q = 1;
    };
    // Column names are built from m.q: with q = 3 the yield goes to NetoTrimestre3. The byte
    // arrays behind those names die at the end of the return statement, so the list can't be moved
    // into a variable that keeps bare pointers. The result is the row's number, which boxes 57 to
    // 60 are checked against.
    qint64 modulo(const Modulo& m) {
        const QString t = QString::number(m.q);
        return fila("Modulos Empresariales",
                    {{"Epigrafe", m.epigrafe}, {"Descripcion", "BAR"},
                     {("DiasTrimestre" + t).toUtf8().constData(), m.dias},
                     {("NetoTrimestre" + t).toUtf8().constData(), eur(m.rdto)},
                     {("CuotaTrimestre" + t).toUtf8().constData(), eur(m.cuota)},
                     {"NetoActividad", eur(m.neto)}, {"PorcentajeAplicado", eur(m.porcentaje)},
                     {"NetoAnterior", eur(m.anterior)}});
    }
    struct Agraria {
        const char* epigrafe = "A0112";
        const char* jovenes = "No";
        const char* cp = "42001";
        double ingresos = 0, retencion = 0, anterior = 20000;
    };
    void agraria(const Agraria& a) {
        fila("Modulos Agrarios",
             {{"Epigrafe", a.epigrafe}, {"Descripcion", "CEREAL"}, {"IndiceJovenes", a.jovenes}, {"CodigoPostal", a.cp},
              {"IngresosTrimestre1", eur(a.ingresos)}, {"RetencionTrimestre1", eur(a.retencion)},
              {"NetoAnterior", eur(a.anterior)}});
    }
};

TEST_F(Importar131, SeisActividadesEnCuatroBloques) {
    // Put in out of order: the blocks follow the headings.
    const qint64 c6 = modulo({.epigrafe = "7213", .rdto = 6000, .cuota = 60});
    // The one activity with days: its block shows NetoActividad and PorcentajeAplicado, while box
    // 30 is the stored quota of 10 and not 4 % of 1000.
    const qint64 c1 = modulo({.epigrafe = "453 1", .dias = 40, .cuota = 10, .neto = 1000, .porcentaje = 4});
    const qint64 c4 = modulo({.epigrafe = "7211", .rdto = 4000, .cuota = 40});
    const qint64 c2 = modulo({.epigrafe = "65941", .rdto = 2000, .cuota = 50});
    const qint64 c3 = modulo({.epigrafe = "69191", .rdto = 3000, .cuota = 30});
    modulo({.epigrafe = "7212", .rdto = 5000, .cuota = 50});
    (void)c6;
    const Importado r = importarModelo("131");
    ASSERT_EQ(r.fin, forms::FinImportacion::Completa);
    EXPECT_EQ(r.t(27), "453 ");
    EXPECT_EQ(r.t(31), "6594");
    EXPECT_EQ(r.t(35), "6919");
    // Headings are cut to four characters. The last block adds up 7211, 7212 and 7213 and shows
    // the heading of the last, while box 60 holds the number of the first. Box 1 is then 10 + 50 +
    // 30 + 150 = 240.
    EXPECT_EQ(r.t(39), "7213");
    const std::map<int, double> esperadas = {
        {28, 1000}, {29, 4}, {30, 10},    // days: the activity's own yield and percentage
        {32, 2000}, {33, 2.5}, {34, 50},  // without days: quota / yield
        {36, 3000}, {37, 1}, {38, 30},
        {40, 15000}, {41, 1}, {42, 150},  // the fourth to the sixth
        {1, 240}, {6, 240}, {8, 240}, {10, 240}, {12, 240}, {13, 240}, {56, 0}, {49, 0}};
    for (const auto& [b, v] : esperadas) EXPECT_DOUBLE_EQ(r.n(b), v) << "casilla " << b;
    EXPECT_DOUBLE_EQ(r.n(57), c1);
    EXPECT_DOUBLE_EQ(r.n(58), c2);
    EXPECT_DOUBLE_EQ(r.n(59), c3);
    EXPECT_DOUBLE_EQ(r.n(60), c4);
    EXPECT_EQ(r.im.celda(1, 62), nullptr);
}

TEST_F(Importar131, TiposAgrarios) {
    struct Caso {
        const char* jovenes;
        const char* cp;
        int casilla;
        double cuota;
        bool ceuta;
    };
    // The rates on 10000 are 2 %, 1.5 % for young farmers, and 0.8 % and 0.6 % for the same two in
    // Ceuta or Melilla. Each has its own base box, and the others must stay at zero.
    const Caso casos[] = {{"No", "42001", 52, 200, false},
                          {"Sí", "42001", 53, 150, false},
                          {"No", "52001", 54, 80, true},
                          {"Sí", "51001", 55, 60, true}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.casilla);
        vaciar();
        agraria({.jovenes = c.jovenes, .cp = c.cp, .ingresos = 10000, .retencion = 25});
        const Importado r = importarModelo("131");
        for (int b = 52; b <= 55; ++b) EXPECT_DOUBLE_EQ(r.n(b), b == c.casilla ? 10000 : 0) << b;
        EXPECT_DOUBLE_EQ(r.n(4), 10000);
        EXPECT_DOUBLE_EQ(r.n(5), c.cuota);
        EXPECT_DOUBLE_EQ(r.n(7), 25);
        EXPECT_DOUBLE_EQ(r.n(6), c.cuota);
        EXPECT_DOUBLE_EQ(r.n(12), c.cuota - 25);
        EXPECT_EQ(r.im.ActividadCeutaMelilla, c.ceuta ? 1 : 0);
    }
}

TEST_F(Importar131, FilasDeOtraClaseYRetencionesDeLosAsientos) {
    modulo({.rdto = 1000, .cuota = 40});
    // A row of the agrarian table with this heading is not treated as agrarian: its 5000 goes to
    // box 2 and pays 2 %, so box 6 is 40 + 100.
    agraria({.epigrafe = "9999", .ingresos = 5000, .retencion = 50, .anterior = 0});
    const auto ingreso = [&](const char* tipoActividad, const char* tipoIG, const char* clase, const QDate& fecha,
                             double retencion, const char* caja = "", QDate cobro = {}) {
        const db::Value cobrado = cobro.isValid() ? db::Value(cobro) : db::Value(nullptr);
        insertar(datos.apl(), "Movimientos",
                 {{"Codigo", "A01"}, {"TipoActividad", tipoActividad}, {"TipoIG", tipoIG}, {"ClaseMov", clase},
                  {"RegimenIva", "S"}, {"Fecha", fecha}, {"Retencion", eur(retencion)}, {"ClaveCriterioCaja", caja},
                  {"FechaCobroCriterioCaja", cobrado}});
    };
    // Only 7 and 11 join the 50 withheld on the activity row. The others each fail one condition:
    // collected after the quarter (13), another activity type (17), an expense (19), class F (23),
    // dated after the quarter (29). The entry of 11 is dated in April but counts by its collection
    // date.
    ingreso("E", "I", "+", QDate(2024, 2, 1), 7);
    ingreso("E", "I", "+", QDate(2024, 4, 1), 11, "Z", QDate(2024, 3, 20));  // collected in the quarter
    ingreso("E", "I", "+", QDate(2024, 3, 1), 13, "Z", QDate(2024, 4, 2));   // collected after it
    ingreso("D", "I", "+", QDate(2024, 2, 1), 17);
    ingreso("E", "G", "+", QDate(2024, 2, 1), 19);
    ingreso("E", "I", "F", QDate(2024, 2, 1), 23);
    ingreso("E", "I", "+", QDate(2024, 5, 1), 29);
    const Importado r = importarModelo("131");
    EXPECT_DOUBLE_EQ(r.n(2), 5000);
    EXPECT_DOUBLE_EQ(r.n(3), 100);
    EXPECT_DOUBLE_EQ(r.n(7), 50 + 7 + 11);
    EXPECT_DOUBLE_EQ(r.n(6), 140);
    EXPECT_DOUBLE_EQ(r.n(8), 140 - 68);
}

TEST_F(Importar131, SocioConDiasRecalculaLaCuota) {
    struct Caso {
        int q, dias;
        double cuota;
    };
    // 10000 × (50 × 45 / d / 100) × 4 %: d is 90 in the third quarter, 91 otherwise.
    const Caso casos[] = {{3, 45, 100}, {2, 45, 98.90}, {2, 0, 200}};
    insertar(datos.apl(), "Socios", {{"Codigo", "A01"}, {"Nif", "11111111H"}, {"Apellido1", "PEREZ"}});
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::to_string(c.q) + " " + std::to_string(c.dias));
        // Empties this table alone, so the partner inserted once before the loop stays for each
        // case.
        datos.apl().execute("DELETE FROM " + datos.apl().table("Modulos Empresariales"));
        modulo({.dias = c.dias, .rdto = 10000, .cuota = 400, .neto = 10000, .porcentaje = 4, .q = c.q});
        const Importado r = importarModelo(
            "131", {.periodo = QString::number(c.q), .tipo = "S", .nif = "11111111H", .participacion = 50});
        EXPECT_DOUBLE_EQ(r.n(28), 5000);
        EXPECT_DOUBLE_EQ(r.n(29), 4);
        // With 45 days in the third quarter the share falls to 50 × 45 / 90 = 25 %, and 10000 × 25
        // % × 4 % is 100; over 91 days it comes to 98.90. With no days the stored quota is just
        // halved, 400 to 200.
        EXPECT_DOUBLE_EQ(r.n(30), c.cuota);
        EXPECT_DOUBLE_EQ(r.n(1), 200);  // the quota scaled; the layout's sum follows the blocks
        EXPECT_DOUBLE_EQ(r.n(51), 50);
    }
}

TEST_F(Importar131, RendimientoAnteriorYDiscapacidad) {
    struct Caso {
        double anterior;
        int tramo;
        double minoracion;
        int discapacidad;
        const char* marca;
    };
    // Box 56 numbers the bracket from 1, the lowest yields, to 4, and is 0 above 12000. The
    // disability mark starts at 33: 32 leaves box 50 blank.
    const Caso casos[] = {{0, 1, 100, 33, "X"}, {9500, 2, 75, 32, ""}, {10500, 3, 50, 0, ""},
                          {11500, 4, 25, 65, "X"}, {12000.01, 0, 0, 0, ""}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.anterior);
        vaciar();
        datos.gen().execute("UPDATE " + datos.gen().table("Contribuyentes") + " SET Discapacidad = ? WHERE Codigo='A01'",
                            {static_cast<qint64>(c.discapacidad)});
        modulo({.rdto = 1000, .cuota = 400, .anterior = c.anterior});
        if (c.anterior == 0) guion.esperarMensaje(kAvisoModulos);
        const Importado r = importarModelo("131");
        EXPECT_DOUBLE_EQ(r.n(49), c.minoracion);
        EXPECT_DOUBLE_EQ(r.n(56), c.tramo);
        EXPECT_DOUBLE_EQ(r.n(8), 400 - c.minoracion);
        EXPECT_EQ(r.t(50), c.marca);
    }
    // The warning comes from the first case and is still listed here, so vaciar() must not clear
    // the messages.
    ASSERT_EQ(mensajes().size(), 1);
    EXPECT_EQ(mensajes()[0], kAvisoModulos);
}

TEST_F(Importar131, DeduccionPorVivienda) {
    struct Caso {
        const char* hipoteca;
        int q;
        double previas, deduccion;
    };
    // A yield of 20000 and 800 of quota: 0.5 % is 100, less what the year has taken.
    const Caso casos[] = {{"Sí", 1, 0, 100}, {"Sí", 2, 600, 60.14}, {"GE", 2, 440, 0}, {"No", 1, 0, 0}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::to_string(c.q) + c.hipoteca);
        vaciar();
        modulo({.rdto = 20000, .cuota = 800, .q = c.q});
        if (c.previas) liquidacion(datos.apl(), "EA01", "131E", "1", 1, 44, c.previas);
        const Importado r = importarModelo("131", {.periodo = QString::number(c.q), .hipoteca = c.hipoteca});
        EXPECT_DOUBLE_EQ(r.n(44), c.deduccion);
        // Box 61 carries the deduction taken earlier in the year, read from box 44 of the first
        // quarter. For Sí the year's ceiling is 660.14, so 600 taken leaves 60.14 of the 100; for
        // GE it is 440 and nothing is left. QString makes the comparison one of text, not of
        // pointers.
        EXPECT_DOUBLE_EQ(r.n(61), c.q >= 2 && c.hipoteca != QString("No") ? c.previas : 0);
        EXPECT_DOUBLE_EQ(r.n(12), 800 - c.deduccion);
    }
    // Module and agrarian income together: no deduction, and the caller learns it.
    vaciar();
    modulo({.rdto = 20000, .cuota = 800});
    agraria({.ingresos = 1000});
    // The same module activity alone gets 100 in the first case above, so it is the agrarian
    // income that removes the deduction.
    const Importado r = importarModelo("131", {.hipoteca = "Sí"});
    EXPECT_EQ(r.hipoteca, "No");
    EXPECT_DOUBLE_EQ(r.n(44), 0);
}

TEST_F(Importar131, SinActividadesNiAgrariasPropias) {
    // Next to a module activity such a row counts in box 2, as an earlier test shows; alone it is
    // not enough for the import to find data.
    agraria({.epigrafe = "9999", .ingresos = 5000});
    guion.esperarMensaje("No existen datos para realizar la importación");
    const Importado r = importarModelo("131");
    EXPECT_EQ(r.fin, forms::FinImportacion::Completa);
    EXPECT_DOUBLE_EQ(r.n(2), 0);
}

TEST_F(Importar131, NegativosDeTrimestresAnteriores) {
    for (const CasoPendiente& c : casosPendientes()) {
        SCOPED_TRACE(c.nombre);
        vaciar();
        for (const auto& a : c.anteriores) {
            // On this form the result is box 12 and the amount already compensated box 9, where
            // form 130 has 15 and 32; the cases themselves are shared by both.
            liquidacion(datos.apl(), "EA01", "131E", a.tipo, 1, 12, a.resultado);
            liquidacion(datos.apl(), "EA01", "131E", a.tipo, 1, 9, a.compensado);
        }
        // Box 8 is the quota, or minus the reduction of 100 without any.
        if (c.neto >= 0) modulo({.rdto = 1000, .cuota = c.neto, .q = c.q});
        else modulo({.rdto = 1000, .anterior = 5000, .q = c.q});
        const Importado r = importarModelo("131", {.periodo = QString::number(c.q)});
        EXPECT_DOUBLE_EQ(r.n(8), c.neto);
        EXPECT_DOUBLE_EQ(r.n(9), c.pendiente);
        EXPECT_DOUBLE_EQ(r.n(10), c.neto - c.pendiente);
    }
}

}  // namespace
}  // namespace tesmira::pruebas
