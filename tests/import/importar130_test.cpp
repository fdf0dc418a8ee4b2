/*
 * Checks what importing form 130 writes on its first page, given activities, ledger entries and
 * earlier settlements put in a test database. A test seeds rows, announces any message it expects
 * with esperarMensaje, then runs importarModelo and compares boxes by number. Activities come in
 * two ways: directa() books entries and lets AcumulaMov fill the quarter columns, while
 * directaColumnas() writes those columns outright. Rows left from one case would be added into the
 * next, so most loops begin with vaciar().
 */
#include <gtest/gtest.h>

#include "entries/acumula_mov.h"
#include "prueba_fraccionados.h"
#include "pendientes_fraccionados.h"

namespace tesmira::pruebas {
namespace {

using Casillas = std::map<int, double>;

// The three blanks at the end belong to the text: a test compares the whole message, so trimming
// them here makes it fail.
const QString kAvisoDirecta = QStringLiteral(
    "No ha informado el rdto. neto de la actividad del ejercicio anterior en la pantalla de datos de la actividad "
    "directa.\r\rEl programa aplicara la minoración del art. 110.3 c) del reglamento.   ");

class Importar130 : public Fraccionados {
protected:
    // A direct activity whose quarter columns the entries fill as the entry window
    // leaves them: one income with its withholding and one expense, in February.
    struct Directa {
        const char* cp = "42001";
        // The default neto lies above 12000, the last bound of the reduction for a low previous
        // yield, so box 35 stays zero unless a test lowers it.
        double coeficiente = 0, neto = 20000, ingreso = 0, gasto = 0, retencion = 0;
        const char* tipo = "E";  // "A": agrarian
    };
    // The order matters: the new row gives the number n, the entries are tied to it through
    // NumeroActividad, and AcumulaMov adds them into that activity's columns, so the context must
    // carry the same code, letter and number. A failed ASSERT_TRUE leaves only this helper; the
    // calling test goes on.
    void directa(const Directa& d) {
        const qint64 n = fila("Actividades Directas",
                              {{"TipoActividad", d.tipo}, {"Epigrafe", "6591"}, {"Descripcion", "TIENDA"},
                               {"CodigoPostal", d.cp}, {"CoeficienteGastos", eur(d.coeficiente)},
                               {"NetoAnterior", eur(d.neto)}});
        const auto mov = [&](const char* tipoIG, double base, double retencion) {
            insertar(datos.apl(), "Movimientos",
                     {{"Codigo", "A01"}, {"TipoActividad", "D"}, {"NumeroActividad", n}, {"TipoIG", tipoIG},
                      {"RegimenIva", "G"}, {"ClaseMov", "+"}, {"Fecha", QDate(2024, 2, 10)}, {"IRPF1", "Sí"},
                      {"BaseImponible1", eur(base)}, {"ImporteFactura", eur(base - retencion)},
                      {"Retencion", eur(retencion)}, {"C3471", "Sí"}, {"Metalico", "No"},
                      {"NumAdqIntracomunitaria", 0}, {"ContadorClienteProveedor", 0}, {"ClaveCriterioCaja", ""}});
        };
        if (d.ingreso) mov("I", d.ingreso, d.retencion);
        if (d.gasto) mov("G", d.gasto, 0);
        entries::ContextoAcumula ctx;
        ctx.apl = &datos.apl();
        ctx.Codigo = "A01";
        ctx.LetraActividad = "D";
        ctx.ContadorActividad = n;
        ctx.DesActividad = "TIENDA";
        ASSERT_TRUE(entries::AcumulaMov(ctx));
    }
    // A direct activity with its columns as given.
    void directaColumnas(Columnas c) { fila("Actividades Directas", c); }

    // The page-1 numbers are the expected ones and no other, but for the date of signing.
    static void comprobar(const Importado& r, const Casillas& esperadas) {
        const auto& im = r.im;
        // The walk takes the first empty slot as the end of the page. MapaInverso counts pages
        // from 0 and hoja() from 1, hence index 0 here.
        for (int s = 0; s < forms::kSlotsVisitados && !im.hoja(1).Campos[s].vacio(); ++s) {
            const int b = im.MapaInverso[0][s];
            if (b == 27 || b == 29) continue;
            const auto it = esperadas.find(b);
            EXPECT_DOUBLE_EQ(im.hoja(1).Campos[s].ValorNume, it == esperadas.end() ? 0.0 : it->second) << "casilla " << b;
        }
    }
};

TEST_F(Importar130, ActividadesDeLosMovimientos) {
    struct Caso {
        const char* nombre;
        std::vector<Directa> actividades;
        Casillas esperadas;
        bool ceuta = false;
    };
    // The coefficient adds 5 % of income less expenses to the expenses: 40000 - 10000 gives 1500,
    // so box 2 is 11500, the yield 28500 and 20 % of it 5700. All activities share a ceiling of
    // 2000: 70000 would give 3500 but adds 2000. In the Ceuta case the first activity uses 1500,
    // leaving 500 for the second; its 17500 at 8 % is 1400, and 5700 + 1400 = 7100. Agrarian
    // income pays 2 %. A loss leaves box 4 at zero.
    const std::vector<Caso> casos = {
        {"gastos de dificil justificacion",
         {{.coeficiente = 5, .ingreso = 40000, .gasto = 10000}},
         {{1, 40000}, {2, 11500}, {3, 28500}, {4, 5700}, {7, 5700}, {12, 5700}, {31, 5700}, {33, 5700}, {15, 5700}}},
        {"tope anual de 2000",
         {{.coeficiente = 5, .ingreso = 80000, .gasto = 10000}},
         {{1, 80000}, {2, 12000}, {3, 68000}, {4, 13600}, {7, 13600}, {12, 13600}, {31, 13600}, {33, 13600},
          {15, 13600}}},
        {"Ceuta al 8 % con lo que queda del tope",
         {{.coeficiente = 5, .ingreso = 40000, .gasto = 10000}, {.cp = "51001", .coeficiente = 5, .neto = 0,
                                                                 .ingreso = 20000, .gasto = 2000}},
         {{1, 60000}, {2, 14000}, {3, 46000}, {4, 7100}, {7, 7100}, {12, 7100}, {31, 7100}, {33, 7100}, {15, 7100}},
         true},
        {"retenciones", {{.ingreso = 10000, .retencion = 300}},
         {{1, 10000}, {3, 10000}, {4, 2000}, {6, 300}, {7, 1700}, {12, 1700}, {31, 1700}, {33, 1700}, {15, 1700}}},
        {"actividad agraria", {{.ingreso = 10000, .retencion = 50, .tipo = "A"}},
         {{8, 10000}, {9, 200}, {10, 50}, {11, 150}, {12, 150}, {31, 150}, {33, 150}, {15, 150}}},
        {"perdidas", {{.ingreso = 1000, .gasto = 3000}},
         {{1, 1000}, {2, 3000}, {3, -2000}}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        vaciar();
        for (const Directa& d : c.actividades) directa(d);
        const Importado r = importarModelo("130");
        ASSERT_EQ(r.fin, forms::FinImportacion::Completa);
        comprobar(r, c.esperadas);
        EXPECT_EQ(r.im.ActividadCeutaMelilla, c.ceuta ? 1 : 0);
    }
    EXPECT_TRUE(mensajes().isEmpty()) << mensajes().join("|").toStdString();
}

TEST_F(Importar130, MinoracionPorElRendimientoAnterior) {
    // Each bound belongs to the bracket below it: up to 9000 the reduction is 100, up to 10000 it
    // is 75, up to 11000 it is 50, up to 12000 it is 25, and a cent more gives nothing. The pairs
    // sit on both sides of the bounds to catch a < in place of <=.
    const std::pair<double, double> casos[] = {{10500, 50},    {12000.01, 0}, {12000, 25}, {11000.01, 25},
                                                {11000, 50},    {10000.01, 50}, {10000, 75}, {9000.01, 75},
                                                {9000, 100},    {0, 100}};
    for (const auto& [neto, minoracion] : casos) {
        SCOPED_TRACE(neto);
        vaciar();
        directaColumnas({{"CodigoPostal", "42001"}, {"IngresoTrimestre1", eur(5000)}, {"NetoAnterior", eur(neto)}});
        if (neto == 0) guion.esperarMensaje(kAvisoDirecta);
        const Importado r = importarModelo("130");
        EXPECT_DOUBLE_EQ(r.n(35), minoracion);
        EXPECT_DOUBLE_EQ(r.n(31), 1000 - minoracion);
    }
    // Only the neto of 0 warns, though it still gets the full 100. ASSERT stops the test here
    // before an empty list is indexed below.
    ASSERT_EQ(mensajes().size(), 1);
    EXPECT_EQ(mensajes()[0], kAvisoDirecta);  // to the last blank
    EXPECT_EQ(guion.mostrados()[0].titulo, "Importación");
}

TEST_F(Importar130, SocioConSuParteSusTrimestresYSuCuenta) {
    insertar(datos.apl(), "Socios",
             {{"Codigo", "A01"}, {"Nif", "11111111H"}, {"Apellido1", "PEREZ"}, {"BancoIBAN", "ES91"},
              {"BancoEntidad", "2100"}, {"BancoOficina", "0418"}, {"BancoDC", "45"}, {"BancoCuenta", "0200051332"}});
    datos.gen().execute("UPDATE " + datos.gen().table("Contribuyentes") +
                        " SET BancoIBAN='ES76', BancoEntidad='0049', BancoOficina='1500', BancoDC='05', "
                        "BancoCuenta='1234567890' WHERE Codigo='A01'");
    directaColumnas({{"CodigoPostal", "42001"}, {"IngresoTrimestre1", eur(1000)}, {"GastosTrimestre1", eur(400)},
                     {"NetoAnterior", eur(20000)}});
    liquidacion(datos.apl(), "S11111111H", "130E", "1", 1, 7, 40);
    // This row and the next are decoys. A partner's settlements are filed under S plus the NIF,
    // the taxpayer's under E plus the code, and a 131 must not count for a 130.
    liquidacion(datos.apl(), "EA01", "130E", "1", 1, 7, 999);
    liquidacion(datos.apl(), "S11111111H", "131E", "1", 1, 7, 500);
    const Llamada socio{.periodo = "2", .tipo = "S", .nif = "11111111H", .participacion = 50};
    const Importado r = importarModelo("130", socio);
    ASSERT_EQ(r.fin, forms::FinImportacion::Completa);
    // The second quarter takes in the first one's columns: half of 1000 less half of 400 is 300,
    // 20 % of it is 60, and the earlier 40 leaves 20 in box 7.
    EXPECT_DOUBLE_EQ(r.n(1), 500);
    EXPECT_DOUBLE_EQ(r.n(2), 200);
    EXPECT_DOUBLE_EQ(r.n(3), 300);
    EXPECT_DOUBLE_EQ(r.n(4), 60);
    EXPECT_DOUBLE_EQ(r.n(5), 40);  // the partner's own first quarter
    EXPECT_DOUBLE_EQ(r.n(7), 20);
    EXPECT_EQ(r.t(23), "ES91  2100  0418  45  0200051332");

    Llamada entero = socio;
    // Still a partner's call, but with the whole share the amounts are not cut and the account is
    // the taxpayer's.
    entero.participacion = 100;
    const Importado t = importarModelo("130", entero);
    EXPECT_DOUBLE_EQ(t.n(1), 1000);
    EXPECT_EQ(t.t(23), "ES76  0049  1500  05  1234567890");
    EXPECT_EQ(t.t(26), "SORIA");
    EXPECT_DOUBLE_EQ(t.n(29), QDate::currentDate().year());
}

TEST_F(Importar130, DeduccionPorViviendaYSuLimiteAnualizado) {
    struct Caso {
        const char* hipoteca;
        int q;
        double ingresos, gastos = 0, agrariasAntes = 0;
        double deduccion;
    };
    // The deduction is 2 % of the yield, granted while income stays within a yearly limit spread
    // over the quarters: 33007.20 for Sí, hence 8251.80 in the first, and 22000 for GE. It is also
    // capped at 2 % of that limit: negative expenses lift 30000 of income to a yield of 35000,
    // whose 700 is held at 660.14. In the third quarter 24755.41 still passes, a cent above three
    // quarters of the limit, so the comparison is not an exact one.
    const Caso casos[] = {
        {"Sí", 1, 8251.80, 0, 0, 165.04},   {"Sí", 1, 8251.81, 0, 0, 0},
        {"Sí", 2, 16503.60, 0, 0, 330.07},  {"Sí", 2, 16503.61, 0, 0, 0},
        {"Sí", 2, 16000, 0, 503.61, 0},     {"Sí", 3, 24755.41, 0, 0, 495.11},
        {"Sí", 3, 24755.43, 0, 0, 0},       {"Sí", 4, 33007.20, 0, 0, 660.14},
        {"Sí", 4, 33007.21, 0, 0, 0},       {"Sí", 4, 30000, -5000, 0, 660.14},
        {"GE", 4, 22000, 0, 0, 440},        {"GE", 4, 22000.01, 0, 0, 0},
        {"GE", 4, 20000, -5000, 0, 440},    {"No", 1, 8000, 0, 0, 0},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::to_string(c.q) + " " + std::to_string(c.ingresos) + " " + c.hipoteca);
        vaciar();
        directaColumnas({{"CodigoPostal", "42001"}, {"IngresoTrimestre1", eur(c.ingresos)},
                         {"GastosTrimestre1", eur(c.gastos)}, {"NetoAnterior", eur(20000)}});
        // Agrarian income of the earlier quarter counts towards the limit: 16000 + 503.61 is one
        // cent over 16503.60.
        if (c.agrariasAntes) liquidacion(datos.apl(), "EA01", "130E", "1", 1, 8, c.agrariasAntes);
        const Importado r = importarModelo("130", {.periodo = QString::number(c.q), .hipoteca = c.hipoteca});
        EXPECT_DOUBLE_EQ(r.n(36), c.deduccion);
        EXPECT_NEAR(r.n(33), r.n(4) - c.deduccion, 1e-9);
        EXPECT_EQ(r.hipoteca, c.hipoteca);
    }
}

TEST_F(Importar130, IngresosDeAmbasClasesQuitanLaHipoteca) {
    directaColumnas({{"CodigoPostal", "42001"}, {"IngresoTrimestre1", eur(10000)}, {"NetoAnterior", eur(20000)}});
    directaColumnas({{"CodigoPostal", "42001"}, {"AgrariasIngresoTrimestre1", eur(5000)}, {"NetoAnterior", eur(0)}});
    const Importado r = importarModelo("130", {.hipoteca = "Sí"});
    // Going over the income limit leaves the answer at Sí, as the previous test shows; it is the
    // mix of direct and agrarian activities that turns it to No.
    EXPECT_EQ(r.hipoteca, "No");
    EXPECT_DOUBLE_EQ(r.n(36), 0);
    EXPECT_DOUBLE_EQ(r.n(8), 5000);
}

TEST_F(Importar130, SinActividadesOFueraDeTrimestreSoloLoDice) {
    for (const char* periodo : {"1", "05"}) {
        SCOPED_TRACE(periodo);
        // The row is added only in the second round, so period 1 must come first to run without
        // activities. A month is no quarter, and finds nothing even with income there.
        if (QString(periodo) == "05") directaColumnas({{"IngresoTrimestre1", eur(5000)}});
        guion.esperarMensaje("No existen datos para realizar la importación");
        const Importado r = importarModelo("130", {.periodo = periodo});
        EXPECT_EQ(r.fin, forms::FinImportacion::Completa);
        EXPECT_DOUBLE_EQ(r.n(1), 0);
        EXPECT_DOUBLE_EQ(r.n(29), 0);
    }
}

TEST_F(Importar130, NegativosDeTrimestresAnteriores) {
    for (const CasoPendiente& c : casosPendientes()) {
        SCOPED_TRACE(c.nombre);
        vaciar();
        for (const auto& a : c.anteriores) {
            liquidacion(datos.apl(), "EA01", "130E", a.tipo, 1, 15, a.resultado);
            liquidacion(datos.apl(), "EA01", "130E", a.tipo, 1, 32, a.compensado);
        }
        // Box 31 is 20 % of the yield, or minus the reduction of 100 without any.
        if (c.neto >= 0)
            directaColumnas({{"IngresoTrimestre1", eur(c.neto * 5)}, {"NetoAnterior", eur(20000)}});
        else
            directaColumnas({{"NetoAnterior", eur(5000)}});
        // Income in the first quarter's column serves whatever quarter c.q is, because the form
        // adds up the year to date. A neto of 200 needs an income of 1000.
        const Importado r = importarModelo("130", {.periodo = QString::number(c.q)});
        EXPECT_DOUBLE_EQ(r.n(31), c.neto);
        EXPECT_DOUBLE_EQ(r.n(32), c.pendiente);
        EXPECT_DOUBLE_EQ(r.n(33), c.neto - c.pendiente);
    }
}

}  // namespace
}  // namespace tesmira::pruebas
