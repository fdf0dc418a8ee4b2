// The hand-over of a written file: the road of each model and print option, and
// each road taken against a local validation server and the desktop stand-in.
#include <gtest/gtest.h>

#include <QFile>
#include <QUrl>

#include "fixtures/services/servidores_prueba.h"
#include "output/entrega_aeat.h"
#include "shell/ajustes.h"
#include "shell/hogar_temporal.h"
#include "shell/hosts_aeat.h"
#include "support/dialogos_guion.h"
#include "support/escritorio_guion.h"

namespace tesmira::pruebas {
namespace {

using output::Camino;
using output::DestinoAEAT;
using output::DestinoDe;

// Compares the whole destination, road and page path together, so a road that opens no page must
// also leave the path empty.
TEST(DestinoAEAT, EachModelAndPrintOptionHasItsRoad) {
    const DestinoAEAT subida{Camino::Subida, {}};
    const DestinoAEAT sinvl{Camino::ValidacionAEATSinvl, {}};
    const DestinoAEAT validacion{Camino::ValidacionAEAT, {}};
    const DestinoAEAT error{Camino::Error, {}};
    auto pagina = [](const char* r) { return DestinoAEAT{Camino::Pagina, QString::fromLatin1(r)}; };
    // One row per model: the first destination is for print option 0, the second for the other
    // options tried.
    struct Caso {
        const char* modelo;
        DestinoAEAT conPdf, conTelematica;
    };
    // 390 has no validation road and opens the same page under either option. 308 and 309 share
    // their kind of page but differ under option 0: 308 is validated and 309 uploaded. An empty
    // model is an error like an unsupported one.
    const Caso casos[] = {
        {"110", subida, pagina("/wlpl/OV17-M111/index.zul")},
        {"111", subida, pagina("/wlpl/OV17-M111/index.zul")},
        {"115", subida, pagina("/wlpl/OV17-M115/index.zul")},
        {"130", subida, pagina("/wlpl/PAMW-M130/E2024/CONT/index.zul")},
        {"131", subida, pagina("/wlpl/A131-APWB/E2024/CONT/index.zul")},
        {"303", sinvl, pagina("/wlpl/BUGC-JDIT/VentanaCensalIva?forigen=pre303")},
        {"349", sinvl, pagina("/wlpl/PAIN-M349/E2024/index.zul")},
        {"180", validacion, pagina("/wlpl/PAIN-M180/E2024/index.zul")},
        {"184", validacion, pagina("/wlpl/PAIN-M184/E2024/index.zul")},
        {"190", validacion, pagina("/wlpl/PAIN-M190/E2024/index.zul")},
        {"347", validacion, pagina("/wlpl/PAIN-M347/E2024/index.zul")},
        {"308", validacion, pagina("/wlpl/FWME-FIVA/308/V1/CONT/index.zul")},
        {"309", subida, pagina("/wlpl/FWME-FIVA/309/V1/CONT/index.zul")},
        {"390", pagina("/wlpl/PAIV-M390/E2024/CONT/index.zul?EDFI"), pagina("/wlpl/PAIV-M390/E2024/CONT/index.zul?EDFI")},
        {"425", error, error},
        {"370", error, error},
        {"371", error, error},
        {"", error, error},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.modelo);
        EXPECT_EQ(DestinoDe(c.modelo, 0), c.conPdf);
        // The writers also pass 5, 6 and 9: every option but 0 is the filing column.
        for (int modo : {4, 5, 6, 9}) EXPECT_EQ(DestinoDe(c.modelo, modo), c.conTelematica) << modo;
    }
}

// The order of the members matters, as they are built from top to bottom and destroyed in reverse:
// guion must exist before the object that installs it, and ca before the server that is built from
// it.
class EntregaPrueba : public ::testing::Test {
protected:
    void SetUp() override {
        // The client gets the authority file of the same ca the server is built from.
        opciones.ficheroCa = ca.ficheroCa();
        opciones.segundos = 10;
        // Sends the validation roads to the local server. The host of the filing pages is left at
        // its default, which the first test expects in the addresses.
        shell::GrabarIni(shell::FicheroIni, "General", shell::ini::kHostValidacion, servidor.host());
        fichero = hogar.tmp() + "/A01.130";
        ASSERT_TRUE(escribirFichero(fichero, "<T13001000>\r\n"));
        // Clears results left by an earlier run, so that a PDF opened later can only come from
        // this test's answer.
        for (const char* n : {"130.pdf", "349.pdf", "Errores.htm"}) QFile::remove(shell::DirectorioTemporal() + n);
        servidor.responder(200, "%PDF-1.4 borrador");
    }
    // The same file goes out under any model, since the road depends on model and option and not
    // on what the file holds.
    void entregar(const char* modelo, int modo) {
        output::EntregaAEAT e;
        e.fichero = fichero;
        e.modelo = QString::fromLatin1(modelo);
        e.modo = modo;
        output::ConectarAEAT(e, estado, opciones);
    }

    HogarTemporal hogar;
    DialogosGuion guion;
    InstalarDialogos instalado{guion};
    EscritorioGuion escritorio;
    AutoridadPrueba ca;
    ServidorPostPrueba servidor{ca};
    net::OpcionesRed opciones;
    output::EstadoImprimir estado;
    QString fichero;
};

TEST_F(EntregaPrueba, FilingPagesOpenOnTheEOfficeAndTheValidationRoadsPostTheFile) {
    entregar("349", 4);
    entregar("390", 0);
    entregar("390", 4);
    // Stops the test here if a page is missing, because the next lines index the list.
    ASSERT_EQ(escritorio.abiertos.size(), 3);
    EXPECT_EQ(escritorio.abiertos[0], QUrl("https://sede.agenciatributaria.gob.es/wlpl/PAIN-M349/E2024/index.zul"));
    EXPECT_EQ(escritorio.abiertos[1], QUrl("https://sede.agenciatributaria.gob.es/wlpl/PAIV-M390/E2024/CONT/index.zul?EDFI"));
    EXPECT_EQ(escritorio.abiertos[2], escritorio.abiertos[1]);
    // Opening a page sends nothing: up to here the file has not left through any request.
    EXPECT_TRUE(servidor.peticiones().empty());

    // The option 0 of 349 and the upload of 130 go to the validation service.
    entregar("349", 0);
    entregar("130", 0);
    const auto ps = servidor.peticiones();
    ASSERT_EQ(ps.size(), 2u);
    // The file's angle brackets travel as %3C and %3E, and its line break is not sent. For 349
    // only the start of the body is checked, for 130 all of it.
    EXPECT_TRUE(ps[0].cuerpo.startsWith("MOD=349&EJF=2024&FIC=%3CT13001000%3E&IDI=ES"));
    EXPECT_EQ(ps[1].cuerpo, "MOD=130&EJF=2024&FIC=%3CT13001000%3E&IDI=ES");
    ASSERT_EQ(escritorio.abiertos.size(), 5);
    // The saved PDF is named after the model, not after the file handed over, which is A01.130 in
    // both cases.
    EXPECT_TRUE(escritorio.abiertos[3].toLocalFile().endsWith("/349.pdf"));
    EXPECT_TRUE(escritorio.abiertos[4].toLocalFile().endsWith("/130.pdf"));
    EXPECT_TRUE(guion.mostrados().empty());
}

TEST_F(EntregaPrueba, ModelsTheAgencyTakesNoFileOfHereAreToldAndNothingHappens) {
    for (const char* m : {"425", "370"})
        for (int modo : {0, 4}) {
            // Queued before the call, as the dialog comes up during it. Two models under two
            // options make four messages, and none pending at the end proves that each was shown.
            guion.esperarMensaje("Error al conectar con la AEAT.");
            entregar(m, modo);
        }
    EXPECT_EQ(guion.pendientes(), 0);
    EXPECT_TRUE(escritorio.abiertos.isEmpty());
    EXPECT_TRUE(servidor.peticiones().empty());
}

// The slash makes the configured value more than a host name. The message has to name the setting,
// so the user knows which entry to correct, and no page is opened on a default host instead.
TEST_F(EntregaPrueba, AFilingHostThatIsNoPlainHostOpensNothing) {
    shell::GrabarIni(shell::FicheroIni, "General", shell::ini::kHostSedeElectronica, "sede.ejemplo.es/otra");
    guion.esperarMensaje("HostSedeElectronica");
    entregar("390", 4);
    EXPECT_TRUE(escritorio.abiertos.isEmpty());
}

TEST(EntregaPrograma, TheProgramConnectsTheWritersHook) {
    // The hook is global state, so the test starts by disconnecting it, whatever ran before, and
    // disconnects it again at the end.
    output::DesconectarEscritores();
    EXPECT_FALSE(output::EntregaConectada());
    output::ConectarEntregaPrograma();
    EXPECT_TRUE(output::EntregaConectada());
    output::DesconectarEscritores();
}

}  // namespace
}  // namespace tesmira::pruebas
