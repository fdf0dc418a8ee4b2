// Option 23 "Resumen liquidaciones" over returns typed and saved in the real forms
// panel on the shipped layouts: each quarter shows the result the form holds.
#include <gtest/gtest.h>

#include <map>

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
    // A01 files its own instalments (not a civil partnership).
    void darDeAltaA01() override {
        insertar(entorno.datos.gen(), "Contribuyentes",
                 {{"Codigo", "A01"}, {"Nif", "12345678Z"}, {"Apellido1", "GARCIA"}, {"Apellido2", "LOPEZ"},
                  {"Nombre", "ANA"}, {"Poblacion", "SORIA"}, {"IVAMensual", "No"}, {"domiciliapago", "No"},
                  {"PagoHipoteca", "No"}, {"SociedadCivil", "No"}, {"Apl1", 1}});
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

    // Typed in the panel from the first accessible cell of page 1, saved, closed.
    void guardar(int opcion, const char* modelo, const std::map<int, QString>& valores) {
        SCOPED_TRACE(modelo);
        const forms::fuente::ModeloFuente m = pruebas::modelo(QString::fromLatin1(modelo));
        abrir(opcion, "1", [&](ImpresosPan& pan) {
            teclear(pan, teclasHasta(m, "1", 1, valores));
            grabarYSalir(pan);
        });
    }

    // The summary of A01 as option 23 builds it: label -> caption.
    std::map<QString, QString> listar(const QStringList& etiquetas) {
        std::map<QString, QString> r;
        int informes = 0;
        listados::ponerPresentadorListados([&](report::Report& rpt) {
            ++informes;
            for (const QString& e : etiquetas) r[e] = rpt.detail().control(e).caption();
        });
        alAparecer<mnt::BrwMnt>([](mnt::BrwMnt& b) {
            b.situarEn(0);  // A01
            b.RetornaValor();
        });
        shell::LlamarListado(23);
        EXPECT_EQ(informes, 1);
        return r;
    }
};

TEST_F(ResumenDesdeImpresos, EachQuarterShowsTheResultBoxOfTheSavedReturn) {
    // 130: [01] 40.000, [02] 10.000: [19] 6.000.
    guardar(11, "130", {{1, "40000"}, {2, "10000"}});
    // 131: [15] 500, and the partner share 50 beside it.
    guardar(12, "131", {{12, "500"}, {51, "50"}});
    // 110 (on the 111 design): the result 800; the payments on account box stays 0.
    guardar(9, "110", {{24, "800"}});
    // 115: 1.000 rented, 190 withheld, 40 from earlier returns: 150.
    guardar(10, "115", {{1, "2"}, {2, "1000"}, {3, "190"}, {4, "40"}});
    const std::map<QString, QString> esperado = {
        {"M130T1", "6.000,00"}, {"M130T2", "No realizado"}, {"M131T1", "500,00"},
        {"M110T1", "800,00"},   {"M115T1", "150,00"},       {"M303T1", "No realizado"},
        // Its own returns: no partner block.
        {"M130", "Modelo 130"}, {"M131", "Modelo 131"},
    };
    QStringList etiquetas;
    for (const auto& [e, t] : esperado) etiquetas << e;
    const auto r = listar(etiquetas);
    for (const auto& [e, t] : esperado) EXPECT_EQ(r.at(e), t) << e.toStdString();
}

TEST_F(ResumenDesdeImpresos, AReturnSavedWithAZeroResultIsWithoutActivity) {
    // [01] 5.000 and [02] 8.000: a loss, [03] -3.000, nothing to pay.
    guardar(11, "130", {{1, "5000"}, {2, "8000"}});
    guardar(12, "131", {{51, "50"}});
    const auto r = listar({"M130T1", "M131T1"});
    EXPECT_EQ(r.at("M130T1"), "Sin actividad");
    EXPECT_EQ(r.at("M131T1"), "Sin actividad");
}

}  // namespace
}  // namespace tesmira::pruebas
