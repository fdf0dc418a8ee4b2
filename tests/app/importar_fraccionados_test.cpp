// "Imp&ortar" on the instalment and withholding returns, from their main-window
// options, with the importers connected as the program connects them at start-up:
// the return fills and the recalculated result shows.
#include <optional>

#include <gtest/gtest.h>

#include "forms/impresos_reales.h"
#include "importadores_conectados.h"

namespace tesmira::pruebas {
namespace {

// The import asks this before it clears the return. The text has to match what the panel shows,
// since importar scripts it with the answer Sí.
const QString kPregunta = QStringLiteral("Con la importación se inicializarán todos los campos. ¿Continuar?");

class FraccionadosDesdePrincipal : public ImpresosReales {
protected:
    // A01 is a civil partnership with one partner at 50 % in the first quarter; C03
    // a person filing its own instalments.
    void darDeAltaA01() override {
        insertar(entorno.datos.gen(), "Contribuyentes",
                 {{"Codigo", "C03"}, {"Nif", "00000001R"}, {"Apellido1", "MARTIN"}, {"Nombre", "LUIS"},
                  {"Poblacion", "SORIA"}, {"IVAMensual", "No"}, {"domiciliapago", "No"}, {"PagoHipoteca", "No"},
                  {"BancoIBAN", "ES76"}, {"BancoEntidad", "0049"}, {"BancoOficina", "1500"}, {"BancoDC", "05"},
                  {"BancoCuenta", "1234567890"}, {"Apl1", 1}});
        // A01 has an IBAN prefix of its own but no other bank data. The ES91 account expected in
        // the partner's returns can therefore only come from the Socios row below, not from the
        // entity.
        insertar(entorno.datos.gen(), "Contribuyentes",
                 {{"Codigo", "A01"}, {"Nif", "12345678Z"}, {"Apellido1", "GARCIA"}, {"Apellido2", "LOPEZ"},
                  {"Nombre", "ANA"}, {"Poblacion", "SORIA"}, {"IVAMensual", "No"}, {"domiciliapago", "No"},
                  {"PagoHipoteca", "No"}, {"SociedadCivil", "Sí"}, {"BancoIBAN", "ES12"}, {"Apl1", 1}});
        insertar(entorno.datos.apl(), "Socios",
                 {{"Codigo", "A01"}, {"Nif", "11111111H"}, {"Apellido1", "PEREZ"}, {"Nombre", "JUAN"},
                  {"PorcentajeParticipacion1T", "50"}, {"PagoHipoteca", "No"}, {"BancoIBAN", "ES91"},
                  {"BancoEntidad", "2100"}, {"BancoOficina", "0418"}, {"BancoDC", "45"},
                  {"BancoCuenta", "0200051332"}});
    }
    void SetUp() override {
        ImpresosReales::SetUp();
        // The importers read the databases of entorno, so they are connected once the base class
        // has set them up and released before it tears them down. The optional allows that late
        // construction of an object that cannot be copied.
        importadores.emplace(entorno.datos);
    }
    void TearDown() override {
        importadores.reset();
        ImpresosReales::TearDown();
    }
    std::optional<ImportadoresConectados> importadores;
    // Opens the option's return, imports and hands the panel over; the
    // entity's own or, with `socio`, the partner's.
    void importar(int opcion, const QString& periodo, const std::function<void(forms::ImpresosPan&)>& ver,
                  const QString& codigo = QStringLiteral("A01"), const QString& socio = QString()) {
        abrir(opcion, periodo, [&](forms::ImpresosPan& pan) {
            // The answer is scripted before the trigger because the question comes up during it.
            // The checks in ver run on the filled panel, which is then closed without saving, so
            // one import leaves no stored return behind for the next.
            guion.esperarMensaje(kPregunta, Respuesta::Si);
            pan.MImportar->trigger();
            ver(pan);
            cerrarSinGrabar(pan);
        }, codigo, socio);
    }
    void pago(const char* codigo, const char* clase, const QDate& fecha, double base, double retencion,
              const char* nif) {
        // Each call adds one expense of regime G. The tests vary the class, the date and the
        // amounts, which decide the return, the period and the box where the withholding ends up.
        insertar(entorno.datos.apl(), "Movimientos",
                 {{"Codigo", codigo}, {"TipoIG", "G"}, {"RegimenIva", "G"}, {"ClaseMov", clase}, {"Fecha", fecha},
                  {"BaseImponible1", Moneda::desdeDouble(base)}, {"Retencion", Moneda::desdeDouble(retencion)},
                  {"NifClienteProveedor", nif}, {"ClaveCriterioCaja", ""}});
    }
};

TEST_F(FraccionadosDesdePrincipal, El130DelContribuyenteYElDelSocio) {
    // The Ceuta activity's 8 % stays through the recalculation.
    for (const char* codigo : {"A01", "C03"}) {
    insertar(entorno.datos.apl(), "Actividades Directas",
             {{"Codigo", codigo}, {"Epigrafe", "6591"}, {"Descripcion", "TIENDA"}, {"CodigoPostal", "42001"},
              {"CoeficienteGastos", Moneda::desdeEntero(5)}, {"IngresoTrimestre1", Moneda::desdeEntero(40000)},
              {"GastosTrimestre1", Moneda::desdeEntero(10000)}, {"NetoAnterior", Moneda::desdeEntero(20000)}});
    // The postal code beginning with 51 places this activity in Ceuta, where the rate expected is
    // 8 % against the 20 % of the Soria one.
    insertar(entorno.datos.apl(), "Actividades Directas",
             {{"Codigo", codigo}, {"Epigrafe", "6592"}, {"Descripcion", "TIENDA"}, {"CodigoPostal", "51001"},
              {"CoeficienteGastos", Moneda::desdeEntero(5)}, {"IngresoTrimestre1", Moneda::desdeEntero(20000)},
              {"GastosTrimestre1", Moneda::desdeEntero(2000)}});
    }
    // The net amounts are 30000 and 18000, and 5 % of them would be 1500 + 900 = 2400. The
    // expected 46000 shows the deduction stopped at 2000, so 500 is left for the second activity:
    // 20 % of 28500 is 5700 and 8 % of 17500 is 1400, together 7100.
    importar(11, "1", [&](forms::ImpresosPan& pan) {
        EXPECT_DOUBLE_EQ(celda(pan, 1, 3).ValorNume, 46000);
        EXPECT_DOUBLE_EQ(celda(pan, 1, 4).ValorNume, 7100);
        EXPECT_DOUBLE_EQ(celda(pan, 1, 15).ValorNume, 7100);
        EXPECT_DOUBLE_EQ(celda(pan, 1, 13).ValorNume, 7100);
        EXPECT_EQ(celda(pan, 1, 23).ValorAlfa, "ES76  0049  1500  05  1234567890");
        captura(pan, QStringLiteral("ImpresosPan_130_importado.png"));
    }, QStringLiteral("C03"));
    // With half of each activity the income is 30000 and the net amounts are 15000 and 9000. Their
    // 5 % is 750 and 450, below the cap of 2000, so both are deducted whole: 20 % of 14250 is 2850
    // and 8 % of 8550 is 684.
    importar(11, "1", [&](forms::ImpresosPan& pan) {
        EXPECT_DOUBLE_EQ(celda(pan, 1, 1).ValorNume, 30000);
        // Half of each amount; what is left of the cap goes to Ceuta: 2850 + 684.
        EXPECT_DOUBLE_EQ(celda(pan, 1, 4).ValorNume, 3534);
        EXPECT_DOUBLE_EQ(celda(pan, 1, 15).ValorNume, 3534);
        EXPECT_EQ(celda(pan, 1, 23).ValorAlfa, "ES91  2100  0418  45  0200051332");
    }, QStringLiteral("A01"), QStringLiteral("11111111H"));
}

TEST_F(FraccionadosDesdePrincipal, El131DelContribuyenteYElDelSocio) {
    for (const char* codigo : {"A01", "C03"})
    for (const char* e : {"6731", "6732"})
        insertar(entorno.datos.apl(), "Modulos Empresariales",
                 {{"Codigo", codigo}, {"Epigrafe", e}, {"Descripcion", "BAR"},
                  {"NetoTrimestre1", Moneda::desdeEntero(5000)}, {"CuotaTrimestre1", Moneda::desdeEntero(200)},
                  {"NetoAnterior", Moneda::desdeEntero(20000)}});
    importar(12, "1", [&](forms::ImpresosPan& pan) {
        EXPECT_EQ(celda(pan, 1, 27).ValorAlfa, "6731");
        // The rate is the quota over the net amount, 200 / 5000 = 4 %. The two activities, 6731
        // and 6732, add up to the 400 checked below.
        EXPECT_DOUBLE_EQ(celda(pan, 1, 29).ValorNume, 4);
        EXPECT_DOUBLE_EQ(celda(pan, 1, 1).ValorNume, 400);
        EXPECT_DOUBLE_EQ(celda(pan, 1, 12).ValorNume, 400);
        captura(pan, QStringLiteral("ImpresosPan_131_importado.png"));
    }, QStringLiteral("C03"));
    // The partner's share halves each activity, 5000 to 2500 and 200 to 100, and the two halved
    // quotas give 200. Cell 51 holds the percentage itself, 50.
    importar(12, "1", [&](forms::ImpresosPan& pan) {
        EXPECT_DOUBLE_EQ(celda(pan, 1, 28).ValorNume, 2500);
        EXPECT_DOUBLE_EQ(celda(pan, 1, 30).ValorNume, 100);
        EXPECT_DOUBLE_EQ(celda(pan, 1, 12).ValorNume, 200);
        EXPECT_DOUBLE_EQ(celda(pan, 1, 51).ValorNume, 50);
        EXPECT_EQ(celda(pan, 1, 16).ValorAlfa, "ES91  2100  0418  45  0200051332");
    }, QStringLiteral("A01"), QStringLiteral("11111111H"));
}

TEST_F(FraccionadosDesdePrincipal, El110YEl115DeUnTrimestreYDeUnMes) {
    pago("C03", "F", QDate(2024, 2, 1), 1000, 150, "11111111H");
    pago("C03", "E", QDate(2024, 3, 1), 2000, 300, "22222222J");
    // The three payments of C03 fall in the same quarter and are told apart by class: F and E go
    // to the 110, 150 + 300 = 450, while A goes to the 115 with its base of 500 and its 95
    // withheld.
    pago("C03", "A", QDate(2024, 1, 5), 500, 95, "33333333P");
    pago("B02", "A", QDate(2024, 2, 5), 600, 114, "33333333P");
    pago("B02", "A", QDate(2024, 3, 5), 700, 133, "33333333P");
    importar(9, "1", [&](forms::ImpresosPan& pan) {
        EXPECT_DOUBLE_EQ(celda(pan, 1, 9).ValorNume, 150);
        EXPECT_DOUBLE_EQ(celda(pan, 1, 3).ValorNume, 300);
        EXPECT_DOUBLE_EQ(celda(pan, 1, 24).ValorNume, 450);
        captura(pan, QStringLiteral("ImpresosPan_110_importado.png"));
    }, QStringLiteral("C03"));
    importar(10, "1", [&](forms::ImpresosPan& pan) {
        EXPECT_DOUBLE_EQ(celda(pan, 1, 2).ValorNume, 500);
        EXPECT_DOUBLE_EQ(celda(pan, 1, 6).ValorNume, 95);
    }, QStringLiteral("C03"));
    // This is scripted ahead of importar because the notice about the previous period comes before
    // the import question. The monthly return for "03" then takes only the payment of 5 March, 700
    // and 133, and leaves out the one of February.
    guion.esperarMensaje("La declaración del periodo anterior no esta realizada", Respuesta::Si);
    importar(10, "03", [&](forms::ImpresosPan& pan) {
        EXPECT_DOUBLE_EQ(celda(pan, 1, 2).ValorNume, 700);
        EXPECT_DOUBLE_EQ(celda(pan, 1, 6).ValorNume, 133);
    }, QStringLiteral("B02"));
}

}  // namespace
}  // namespace tesmira::pruebas
