// Option 23 "Resumen liquidaciones" over returns typed and saved in the real forms
// panel on the shipped layouts: each quarter shows the result the form holds.
#include <gtest/gtest.h>

#include <map>
#include <tuple>

#include "forms/impresos_reales.h"
#include "listings/entorno_qor.h"
#include "listings/libros_iva.h"
#include "listings/marco_listado.h"
#include "listings/resumen_liquidaciones.h"
#include "maintenance/brw_mnt.h"
#include "platform/report/report.h"
#include "shell/bases_datos.h"
#include "support/al_aparecer.h"

namespace tesmira::pruebas {
namespace {

using forms::ImpresosPan;

class ResumenDesdeImpresos : public ImpresoDesdePrincipal {
protected:
    // A01 files its own instalments, or is a civil partnership of two partners.
    bool sociedad = false;
    void darDeAltaA01() override {
        insertar(entorno.datos.gen(), "Contribuyentes",
                 {{"Codigo", "A01"}, {"Nif", "12345678Z"}, {"Apellido1", "GARCIA"}, {"Apellido2", "LOPEZ"},
                  {"Nombre", "ANA"}, {"Poblacion", "SORIA"}, {"IVAMensual", "No"}, {"domiciliapago", "No"},
                  {"PagoHipoteca", "No"}, {"SociedadCivil", sociedad ? QStringLiteral("Sí") : QStringLiteral("No")},
                  {"Apl1", 1}});
        if (!sociedad) return;
        for (const auto& [contador, nif, apellido] : {std::tuple{1, "11111111H", "PEREZ"}, std::tuple{2, "22222222J", "SANZ"}})
            insertar(entorno.datos.apl(), "Socios",
                     {{"Codigo", "A01"}, {"Contador", contador}, {"Nif", nif}, {"Apellido1", apellido},
                      {"Apellido2", "RUIZ"}, {"Nombre", "JUAN"}, {"PorcentajeParticipacion1T", "50"}});
    }
    void SetUp() override {
        ImpresoDesdePrincipal::SetUp();
        shell::DbGen = &entorno.datos.gen();
        shell::DbApl = &entorno.datos.apl();
        listados::ConectarListados();
    }
    void TearDown() override {
        listados::ponerPresentadorListados(nullptr);
        listados::deQor().cerrar();
        shell::DbGen = shell::DbApl = nullptr;
        ImpresoDesdePrincipal::TearDown();
    }

    // Typed in the panel from the first accessible cell of page 1, saved, closed;
    // a partner's return when `socio` names the partner's NIF.
    void guardar(int opcion, const char* modelo, const std::map<int, QString>& valores,
                 const QString& socio = QString()) {
        SCOPED_TRACE(modelo);
        const forms::fuente::ModeloFuente m = pruebas::modelo(QString::fromLatin1(modelo));
        abrir(opcion, "1", [&](ImpresosPan& pan) {
            teclear(pan, teclasHasta(m, "1", 1, valores));
            grabarYSalir(pan);
        }, QStringLiteral("A01"), socio);
    }

    // The summary of A01 as option 23 builds it, label by label.
    void comprobarResumen(const std::map<QString, QString>& esperado) {
        int informes = 0;
        listados::ponerPresentadorListados([&](report::Report& rpt) {
            ++informes;
            for (const auto& [e, t] : esperado) EXPECT_EQ(rpt.detail().control(e).caption(), t) << e.toStdString();
        });
        alAparecer<mnt::BrwMnt>([](mnt::BrwMnt& b) {
            b.situarEn(0);  // A01
            b.RetornaValor();
        });
        shell::LlamarListado(23);
        EXPECT_EQ(informes, 1);
    }
};

TEST_F(ResumenDesdeImpresos, EachQuarterShowsTheResultBoxOfTheSavedReturn) {
    // 130: [01] 40.000, [02] 10.000: [19] 6.000.
    guardar(11, "130", {{1, "40000"}, {2, "10000"}});
    // 131: activity 1's result 500 and [15] 500 (typed while the layout leaves it
    // typeable), the partner share 50 beside it.
    guardar(12, "131", {{30, "500"}, {12, "500"}, {51, "50"}});
    // 110 (on the 111 design): withholdings 150 and 30, the result 180 (typed while
    // typeable); the payments on account box stays 0.
    guardar(9, "110", {{1, "1"}, {2, "1000"}, {3, "150"}, {4, "1"}, {5, "200"}, {6, "30"}, {24, "180"}});
    // 115: 1.000 rented, 190 withheld, 40 from earlier returns: 150.
    guardar(10, "115", {{1, "2"}, {2, "1000"}, {3, "190"}, {4, "40"}});
    const std::map<QString, QString> esperado = {
        {"M130T1", "6.000,00"}, {"M130T2", "No realizado"}, {"M131T1", "500,00"},
        {"M110T1", "180,00"},   {"M115T1", "150,00"},       {"M303T1", "No realizado"},
        // Its own returns: no partner block.
        {"M130", "Modelo 130"}, {"M131", "Modelo 131"},
    };
    comprobarResumen(esperado);
}

TEST_F(ResumenDesdeImpresos, AReturnSavedWithAZeroResultIsWithoutActivity) {
    // [01] 5.000 and [02] 8.000: a loss, [03] -3.000, nothing to pay.
    guardar(11, "130", {{1, "5000"}, {2, "8000"}});
    guardar(12, "131", {{51, "50"}});
    comprobarResumen({{"M130T1", "Sin actividad"}, {"M131T1", "Sin actividad"}});
}

class ResumenSociosDesdeImpresos : public ResumenDesdeImpresos {
protected:
    void SetUp() override {
        sociedad = true;
        ResumenDesdeImpresos::SetUp();
    }
};

TEST_F(ResumenSociosDesdeImpresos, APartnershipAddsUpThePartnersResults) {
    // The partners' 130: [01] 500 and 1.252,50 give [19] 100 and 250,50.
    guardar(11, "130", {{1, "500"}}, "11111111H");
    guardar(11, "130", {{1, "1252,50"}}, "22222222J");
    // The first partner's 131: activity result and [15] 40, its share 50.
    guardar(12, "131", {{30, "40"}, {12, "40"}, {51, "50"}}, "11111111H");
    const std::map<QString, QString> esperado = {
        {"M130T1", "350,5"}, {"M131T1", "40"}, {"M130", "** Modelo 130"}, {"M131", "** Modelo 131"},
        // The block shows the second model, the 131.
        {"SDetalle", "Detalle Modelo 131 **"}, {"SDni0", "11111111H"}, {"SNom0", "PEREZ RUIZ JUAN"},
        {"SImp0T1", "40,00"}, {"SImp1T1", "No realizado"},
    };
    comprobarResumen(esperado);
}

}  // namespace
}  // namespace tesmira::pruebas
