// "Imp&ortar" from the main window's options, with the importers connected as
// the program connects them at start-up.
#include <optional>

#include <gtest/gtest.h>

#include <QFile>

#include "forms/calculos.h"
#include "forms/impresos_reales.h"
#include "importadores_conectados.h"
#include "shell/ajustes.h"

namespace tesmira::pruebas {
namespace {

// Every import test queues this exact text with the answer Si before triggering MImportar, because
// the reply must already be in the script when the action asks its question.
const QString kPregunta = QStringLiteral("Con la importación se inicializarán todos los campos. ¿Continuar?");

// Base for the import tests. It keeps one set of connected importers alive for the length of a
// test, over the same test databases that the rows are inserted into, so what a test writes to
// Movimientos or Liquidaciones is what the import reads.
class ImportarDesdePrincipal : public ImpresosReales {
protected:
    void SetUp() override {
        ImpresosReales::SetUp();
        // The importers are built from entorno.datos, so they come after the base SetUp. The
        // optional exists for this: the member is constructed with the fixture but stays empty
        // until here.
        importadores.emplace(entorno.datos);
    }
    void TearDown() override {
        // Reverse of SetUp: the importers go first, while the databases they were built on have
        // not yet been through the base TearDown.
        importadores.reset();
        ImpresosReales::TearDown();
    }
    std::optional<ImportadoresConectados> importadores;
    // Inserts one movement with a single VAT line. tipo is the percentage and cuota the tax
    // amount; the helper stores both as given and does not derive one from the other, so callers
    // pass consistent figures such as 1000, 21, 210. clase goes to ClaveMov's neighbour ClaseMov
    // and is "+" unless the test needs another class.
    void venta(const char* codigo, const QDate& fecha, double base, double tipo, double cuota, const char* clase = "+") {
        insertar(entorno.datos.apl(), "Movimientos",
                 {{"Codigo", codigo}, {"TipoIG", "I"}, {"RegimenIva", "G"}, {"ClaseMov", clase}, {"Fecha", fecha},
                  {"BaseImponible1", Moneda::desdeDouble(base)}, {"PorcentajeIva1", Moneda::desdeDouble(tipo)},
                  {"CuotaIva1", Moneda::desdeDouble(cuota)}, {"IvaDeducible1", "Sí"}, {"ClaveCriterioCaja", ""}});
    }
};

// Three movements and one stored return meet in a second-quarter form. The May sale gives 1000, 21
// and 210 in the first row of sheet 1, and the class L movement of 400 lands on sheet 4 instead of
// joining that base. The sale of 31 March falls one day before the quarter, so a base of 6000
// would mean the date limit had slipped.
TEST_F(ImportarDesdePrincipal, La303TrimestralSeLlenaDeLosMovimientosYDelTrimestreAnterior) {
    venta("A01", QDate(2024, 5, 10), 1000, 21, 210);
    venta("A01", QDate(2024, 6, 1), 400, 0, 0, "L");
    venta("A01", QDate(2024, 3, 31), 5000, 21, 1050);  // the first quarter's
    // The previous quarter's saved return, Tipo "1". Saved returns are keyed "EA01" while the
    // movements of the same taxpayer use "A01". Its -300 at sheet 4, position 34 is expected back
    // as a positive 300 at sheet 4, position 12 of the new form.
    insertar(entorno.datos.apl(), "Liquidaciones",
             {{"Codigo", "EA01"}, {"Modelo", "303E"}, {"Tipo", "1"}, {"Hoja", 4}, {"IndexCampo", 34},
              {"TipoCampo", "N"}, {"ValorNume", -300.0}, {"ValorAlfa", ""}});
    ronda(26, "2", [&](forms::ImpresosPan& pan) {
        guion.esperarMensaje(kPregunta, Respuesta::Si);
        pan.MImportar->trigger();
        EXPECT_DOUBLE_EQ(celda(pan, 1, 1).ValorNume, 1000);
        EXPECT_DOUBLE_EQ(celda(pan, 1, 2).ValorNume, 21);
        EXPECT_DOUBLE_EQ(celda(pan, 1, 3).ValorNume, 210);
        EXPECT_EQ(celda(pan, 1, 1).ValorAlfa, "F");
        EXPECT_EQ(celda(pan, 1, 44).ValorAlfa, "2024");
        EXPECT_DOUBLE_EQ(celda(pan, 4, 12).ValorNume, 300);
        EXPECT_DOUBLE_EQ(celda(pan, 4, 1).ValorNume, 400);
        captura(pan, QStringLiteral("ImpresosPan_303_importado.png"));
        cerrarSinGrabar(pan);
    });
}

// The period "02" is a month here, not a quarter. The February sale at 10 % fills positions 4 and
// 6, and the one of 1 March, one day too late, would show up as 5000 at position 1, which has to
// stay at 0.
TEST_F(ImportarDesdePrincipal, La303MensualLeeSoloSuMes) {
    venta("B02", QDate(2024, 2, 10), 800, 10, 80);
    venta("B02", QDate(2024, 3, 1), 5000, 21, 1050);
    // This reply is queued ahead of ronda, unlike the import question, so that it is already in
    // the script while the form is being opened.
    guion.esperarMensaje("La declaración del periodo anterior no esta realizada", Respuesta::Si);
    ronda(26, "02", [&](forms::ImpresosPan& pan) {
        guion.esperarMensaje(kPregunta, Respuesta::Si);
        pan.MImportar->trigger();
        EXPECT_DOUBLE_EQ(celda(pan, 1, 4).ValorNume, 800);
        EXPECT_DOUBLE_EQ(celda(pan, 1, 6).ValorNume, 80);
        EXPECT_DOUBLE_EQ(celda(pan, 1, 1).ValorNume, 0);
        EXPECT_EQ(celda(pan, 1, 94).ValorAlfa, "X");  // monthly filer, from the taxpayer
        EXPECT_NE(celda(pan, 1, 65).ValorAlfa, "X");
        cerrarSinGrabar(pan);
    }, QStringLiteral("B02"));
}

// A Canary taxpayer's second quarter: the sale at 7 % reaches its row, the first
// quarter's negative result is carried in, and the form computes the result.
TEST_F(ImportarDesdePrincipal, La420SeLlenaDeLosMovimientosDelTrimestreYDeLaCompensacion) {
    venta("A01", QDate(2024, 4, 10), 1000, 7, 70);
    venta("A01", QDate(2024, 3, 31), 5000, 7, 350);  // the first quarter's
    // The first quarter's saved result, -50 at position 20. The import is expected to bring it in
    // with its sign turned, as 50 at position 19, which the form then subtracts.
    insertar(entorno.datos.apl(), "Liquidaciones",
             {{"Codigo", "EA01"}, {"Modelo", "420E"}, {"Tipo", "1"}, {"Hoja", 1}, {"IndexCampo", 20},
              {"TipoCampo", "N"}, {"ValorNume", -50.0}, {"ValorAlfa", ""}});
    ronda(41, "2", [&](forms::ImpresosPan& pan) {
        guion.esperarMensaje(kPregunta, Respuesta::Si);
        pan.MImportar->trigger();
        // The second number given to celda is a position within the sheet and need not be the
        // printed box number: further down, position 11 is the box printed as [25].
        EXPECT_DOUBLE_EQ(celda(pan, 1, 3).ValorNume, 1000);
        EXPECT_DOUBLE_EQ(celda(pan, 1, 23).ValorNume, 7);
        EXPECT_DOUBLE_EQ(celda(pan, 1, 8).ValorNume, 70);
        EXPECT_DOUBLE_EQ(celda(pan, 1, 19).ValorNume, 50);
        EXPECT_DOUBLE_EQ(celda(pan, 1, 33).ValorNume, 2024);
        // The quarter the document carries survives the boxes the import clears.
        EXPECT_EQ(forms::FormatearCampo(celda(pan, 1, 35)), "2");
        // [25] 70, [45] = 70 - 50.
        EXPECT_DOUBLE_EQ(celda(pan, 1, 11).ValorNume, 70);
        EXPECT_DOUBLE_EQ(celda(pan, 1, 20).ValorNume, 20);
        EXPECT_DOUBLE_EQ(celda(pan, 1, 26).ValorNume, 20);
        captura(pan, QStringLiteral("ImpresosPan_420_importado.png"));
        cerrarSinGrabar(pan);
    });
}

// Answering Si to the question is not enough for a model without an importer: a second message
// follows and the form must keep its contents. Both messages are queued before the trigger, in the
// order they appear.
TEST_F(ImportarDesdePrincipal, UnModeloSinImportacionSoloLoDice) {
    ronda(32, "1", [&](forms::ImpresosPan& pan) {
        // Copied before the trigger so that the text of every slot on every page can be compared
        // with its state before the import.
        const forms::ImpresoAbierto antes = pan.impreso;
        guion.esperarMensaje(kPregunta, Respuesta::Si);
        guion.esperarMensaje("No existen datos para realizar la importación");
        pan.MImportar->trigger();
        EXPECT_EQ(guion.pendientes(), 0);
        for (int p = 1; p <= antes.numHojas(); ++p)
            for (int s = 0; s < forms::kSlotsHoja; ++s)
                EXPECT_EQ(pan.impreso.hoja(p).Campos[s].ValorAlfa, antes.hoja(p).Campos[s].ValorAlfa);
        cerrarSinGrabar(pan);
    });
}

// Two annual forms, each filled from its own table. Payee n has 1000 * n paid and 100 * n
// withheld, so the amount found in a row tells which payee landed there.
TEST_F(ImportarDesdePrincipal, Los190Y180SeLlenanDeSusTablas) {
    for (int n = 1; n <= 4; ++n)
        insertar(entorno.datos.apl(), "Perceptores190",
                 {{"Codigo", "A01"}, {"Nif", QStringLiteral("0000000%1A").arg(n)}, {"Nombre", QStringLiteral("PERCEPTOR %1").arg(n)},
                  {"ClavePercepcion", "A"}, {"Percepcion", Moneda::desdeEntero(1000 * n)},
                  {"Retencion", Moneda::desdeEntero(100 * n)}});
    ronda(4, "A", [&](forms::ImpresosPan& pan) {
        guion.esperarMensaje(kPregunta, Respuesta::Si);
        pan.MImportar->trigger();
        EXPECT_EQ(guion.pendientes(), 0);
        EXPECT_EQ(celda(pan, 1, 4).ValorAlfa, "00000001A");
        // Payee rows lie 44 positions apart: the first name is at 6, the second at 50. The fourth
        // payee opens page 2, where its key and amount are back at positions 8 and 10, so a page
        // takes three.
        EXPECT_EQ(celda(pan, 1, 50).ValorAlfa, "PERCEPTOR 2");
        EXPECT_EQ(celda(pan, 2, 8).ValorAlfa, "A");
        EXPECT_DOUBLE_EQ(celda(pan, 2, 10).ValorNume, 4000);
        // The summary's totals are the form's own, after the import.
        EXPECT_DOUBLE_EQ(celda(pan, 35, 12).ValorNume, 10000);
        EXPECT_DOUBLE_EQ(celda(pan, 35, 14).ValorNume, 1000);
        captura(pan, QStringLiteral("ImpresosPan_190_importado.png"));
        cerrarSinGrabar(pan);
    });
    insertar(entorno.datos.apl(), "ClientesProveedores",
             {{"Codigo", "A01"}, {"Nif", "B42000001"}, {"Nombre", "INMUEBLES SORIA"}, {"CodigoSituacion", "3"},
              {"ArrendadoAlquiler", Moneda::desdeEntero(12000)}, {"ArrendadoRetencion", Moneda::desdeEntero(2280)}});
    ronda(2, "A", [&](forms::ImpresosPan& pan) {
        guion.esperarMensaje(kPregunta, Respuesta::Si);
        pan.MImportar->trigger();
        EXPECT_EQ(celda(pan, 1, 4).ValorAlfa, "INMUEBLES SORIA");
        EXPECT_DOUBLE_EQ(celda(pan, 1, 11).ValorNume, 4);
        // No rate is stored in the row; 19 is the withholding over the rent, 2280 / 12000.
        EXPECT_DOUBLE_EQ(celda(pan, 1, 8).ValorNume, 19);
        cerrarSinGrabar(pan);
    });
}

// The annual form is built from the quarterly returns already saved, not from Movimientos. The
// same box is added up over the quarters: 1000 + 500 = 1500 for the base and 210 + 105 = 315 for
// the tax. The activity's description comes from the Iva table.
TEST_F(ImportarDesdePrincipal, La390SeLlenaDeLas303GuardadasYCalculaSusResultados) {
    insertar(entorno.datos.apl(), "Iva",
             {{"Codigo", "A01"}, {"Regimen", "G"}, {"TipoActividad", "E"}, {"Epigrafe", "6531"},
              {"Descripcion", "COMERCIO"}, {"ActividadPrincipal", "Sí"}});
    // Stores one numeric box of a saved 303; tipo is the quarter, and hoja and casilla place the
    // box within that return.
    const auto guardada = [&](const char* tipo, int hoja, int casilla, double v) {
        insertar(entorno.datos.apl(), "Liquidaciones",
                 {{"Codigo", "EA01"}, {"Modelo", "303E"}, {"Tipo", tipo}, {"Hoja", hoja}, {"IndexCampo", casilla},
                  {"TipoCampo", "N"}, {"ValorNume", v}, {"ValorAlfa", ""}});
    };
    guardada("1", 1, 1, 1000);
    guardada("1", 1, 3, 210);
    guardada("2", 1, 1, 500);
    guardada("2", 1, 3, 105);
    guardada("1", 4, 12, 50);
    guardada("4", 4, 34, -500);
    ronda(33, "A", [&](forms::ImpresosPan& pan) {
        guion.esperarMensaje(kPregunta, Respuesta::Si);
        pan.MImportar->trigger();
        EXPECT_EQ(guion.pendientes(), 0);
        EXPECT_EQ(celda(pan, 1, 19).ValorAlfa, "COMERCIO");
        EXPECT_DOUBLE_EQ(celda(pan, 2, 5).ValorNume, 1500);
        EXPECT_DOUBLE_EQ(celda(pan, 2, 6).ValorNume, 315);
        EXPECT_EQ(celda(pan, 2, 5).ValorAlfa, "F");
        // The first quarter's 50 from sheet 4, position 12 arrives here unchanged, while the
        // fourth quarter's -500 from position 34 arrives below as a positive 500.
        EXPECT_DOUBLE_EQ(celda(pan, 7, 3).ValorNume, 50);
        EXPECT_DOUBLE_EQ(celda(pan, 7, 17).ValorNume, 500);
        EXPECT_DOUBLE_EQ(celda(pan, 7, 18).ValorNume, 1500);
        EXPECT_DOUBLE_EQ(celda(pan, 7, 84).ValorNume, 315);  // [84]
        // Computed by the form from the imported boxes: 315 of tax less the 50 carried in gives
        // 265.
        EXPECT_DOUBLE_EQ(celda(pan, 7, 86).ValorNume, 265);  // [86]
        captura(pan, QStringLiteral("ImpresosPan_390_importado.png"));
        cerrarSinGrabar(pan);
    });
}

// The activities certificate: one page per payee of keys G to K of the stored 190,
// on the shipped form.
TEST_F(ImportarDesdePrincipal, El003SeLlenaDeLa190Guardada) {
    // One box of the saved 190. tipo "A" means texto holds the value and "N" means numero does;
    // the other one is filled with 0 or an empty text.
    struct Guardada {
        int hoja, casilla;
        const char* tipo;
        double numero;
        const char* texto;
    };
    // Two payees on page 1, the second 44 positions after the first, with keys A and G at
    // positions 8 and 52. Page 35 adds a text of the summary that the certificate repeats at its
    // position 34.
    const Guardada filas[] = {
        {1, 4, "A", 0, "11111111H"}, {1, 6, "A", 0, "ASALARIADO"}, {1, 8, "A", 0, "A"}, {1, 10, "N", 900, ""},
        {1, 48, "A", 0, "22222222J"}, {1, 50, "A", 0, "PROFESIONAL"}, {1, 52, "A", 0, "G"}, {1, 54, "N", 2000, ""},
        {1, 55, "N", 300, ""}, {35, 26, "A", 0, "CERTIFICADO DEL EJERCICIO"}};
    for (const Guardada& g : filas)
        insertar(entorno.datos.apl(), "Liquidaciones",
                 {{"Codigo", "EA01"}, {"Modelo", "190E"}, {"Tipo", "A"}, {"Hoja", g.hoja}, {"IndexCampo", g.casilla},
                  {"TipoCampo", g.tipo}, {"ValorNume", g.numero}, {"ValorAlfa", g.texto}});
    ronda(18, "A", [&](forms::ImpresosPan& pan) {
        ASSERT_EQ(pan.NumeroHojas, 60);
        guion.esperarMensaje(kPregunta, Respuesta::Si);
        pan.MImportar->trigger();
        EXPECT_EQ(guion.pendientes(), 0);
        // The second payee of the 190 takes page 1: the key A payee is skipped without leaving a
        // blank page in its place.
        EXPECT_EQ(celda(pan, 1, 1).ValorAlfa, "22222222J");
        EXPECT_EQ(celda(pan, 1, 2).ValorAlfa, "PROFESIONAL");
        EXPECT_DOUBLE_EQ(celda(pan, 1, 15).ValorNume, 2000);
        EXPECT_DOUBLE_EQ(celda(pan, 1, 16).ValorNume, 300);
        EXPECT_EQ(celda(pan, 1, 34).ValorAlfa, "CERTIFICADO DEL EJERCICIO");
        // The work payee has no activities certificate.
        EXPECT_EQ(celda(pan, 2, 1).ValorAlfa, "");
        captura(pan, QStringLiteral("ImpresosPan_003_importado.png"));
        cerrarSinGrabar(pan);
    });
}

// The same import has two outcomes depending on the number of declared parties: with 5 it fills
// the sheets, with 121 it passes the limit of 120, leaves the form as it was and writes a file.
TEST_F(ImportarDesdePrincipal, La347LlenaSusHojasOGeneraElFichero) {
    const auto cliente = [&](int i, double ventas) {
        insertar(entorno.datos.apl(), "ClientesProveedores",
                 {{"Codigo", "A01"}, {"Nif", QStringLiteral("%1").arg(10000000 + i)}, {"Nombre", QStringLiteral("CLIENTE %1").arg(i)},
                  {"CodigoPostal", "42001"}, {"Baja", "Sí"}, {"VolumenVentas", Moneda::desdeDouble(ventas)}});
    };
    // Sales run from 4001 to 4005, so each amount identifies its client and the total is 5 * 4000
    // + 15 = 20015.
    for (int i = 1; i <= 5; ++i) cliente(i, 4000 + i);
    ronda(6, "A", [&](forms::ImpresosPan& pan) {
        guion.esperarMensaje(kPregunta, Respuesta::Si);
        pan.MImportar->trigger();
        EXPECT_EQ(guion.pendientes(), 0);
        EXPECT_EQ(celda(pan, 1, 2).ValorAlfa, "10000001");
        // The fifth client is at the position the first had on page 1, so a page takes four.
        EXPECT_EQ(celda(pan, 2, 2).ValorAlfa, "10000005");
        EXPECT_DOUBLE_EQ(celda(pan, 2, 16).ValorNume, 4005);
        EXPECT_DOUBLE_EQ(celda(pan, 33, 14).ValorNume, 5);
        EXPECT_DOUBLE_EQ(celda(pan, 33, 15).ValorNume, 20015);
        // The expected year is read from the system clock, not the 2024 used for the dates in
        // other tests.
        EXPECT_DOUBLE_EQ(celda(pan, 33, 20).ValorNume, QDate::currentDate().year());
        cerrarSinGrabar(pan);
    });
    // Adds 116 clients to the 5 already there, 121 in all: the smallest number that is over 120.
    for (int i = 6; i <= 121; ++i) cliente(i, 4000);
    const QString fichero = shell::DirectorioTemporal() + QStringLiteral("347.LAS");
    // Removes a file left by an earlier run, so that the one opened below can only come from this
    // import.
    QFile::remove(fichero);
    ronda(6, "A", [&](forms::ImpresosPan& pan) {
        const forms::ImpresoAbierto antes = pan.impreso;
        guion.esperarMensaje(kPregunta, Respuesta::Si);
        guion.esperarMensaje(QStringLiteral("ATENCION. La relación de declarados es superior a 120 o los locales "
                                            "exceden de 8 por lo que no se visualizaran en pantalla. Se genera el "
                                            "fichero para su envio telemático. "));
        pan.MImportar->trigger();
        EXPECT_EQ(guion.pendientes(), 0);
        for (int p = 1; p <= antes.numHojas(); ++p)
            for (int s = 0; s < forms::kSlotsHoja; ++s) {
                EXPECT_EQ(pan.impreso.hoja(p).Campos[s].ValorAlfa, antes.hoja(p).Campos[s].ValorAlfa);
                EXPECT_EQ(pan.impreso.hoja(p).Campos[s].ValorNume, antes.hoja(p).Campos[s].ValorNume);
            }
        cerrarSinGrabar(pan);
    });
    QFile f(fichero);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // One line for each of the 121 clients and one more, every one ended by CR LF.
    EXPECT_EQ(f.readAll().count("\r\n"), 122);
}


// The annual form is filled from saved 420 returns, here only the first and fourth quarters; the
// other two have no rows at all.
TEST_F(ImportarDesdePrincipal, La425SeLlenaDeLas420GuardadasDelAno) {
    const auto guardada = [&](const char* tipo, int casilla, double v) {
        insertar(entorno.datos.apl(), "Liquidaciones",
                 {{"Codigo", "EA01"}, {"Modelo", "420E"}, {"Tipo", tipo}, {"Hoja", 1}, {"IndexCampo", casilla},
                  {"TipoCampo", "N"}, {"ValorNume", v}, {"ValorAlfa", ""}});
    };
    // The first quarter pays 70.00 at 7 %, the fourth asks back 300.00.
    guardada("1", 3, 1000);
    guardada("1", 8, 70);
    guardada("1", 20, 70);
    guardada("4", 1, 500);
    guardada("4", 20, -300);
    ronda(43, "A", [&](forms::ImpresosPan& pan) {
        guion.esperarMensaje(kPregunta, Respuesta::Si);
        pan.MImportar->trigger();
        EXPECT_EQ(guion.pendientes(), 0);
        EXPECT_DOUBLE_EQ(celda(pan, 2, 5).ValorNume, 1000);   // base at 7 %
        EXPECT_DOUBLE_EQ(celda(pan, 2, 6).ValorNume, 70);
        // The rows hold only the base and the tax, yet the rate is expected in its own box too.
        EXPECT_DOUBLE_EQ(celda(pan, 2, 58).ValorNume, 7);
        EXPECT_DOUBLE_EQ(celda(pan, 2, 1).ValorNume, 500);    // exempt base
        EXPECT_DOUBLE_EQ(celda(pan, 3, 125).ValorNume, 70);   // paid in the year
        // The sign decides the box: the first quarter's 70 counts as paid, while the fourth
        // quarter's -300 goes to another box as a positive amount.
        EXPECT_DOUBLE_EQ(celda(pan, 3, 128).ValorNume, 300);  // asked back in the fourth quarter
        // 1000 at 7 % plus 500 exempt.
        EXPECT_DOUBLE_EQ(celda(pan, 4, 129).ValorNume, 1500); // the year's bases
        captura(pan, QStringLiteral("ImpresosPan_425_importado.png"));
        cerrarSinGrabar(pan);
    });
}

}  // namespace
}  // namespace tesmira::pruebas
