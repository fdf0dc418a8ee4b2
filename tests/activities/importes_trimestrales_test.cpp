/*
 * Exercises the quarterly breakdown dialog of a counterpart from opening to saving. The dialog
 * model holds rows of four quarters, row r in fields 4r to 4r+3, and a separate array holds one
 * total per row. AbrirDesglose copies quarters and totals in through DestinoModelo; the field the
 * dialog is opened from decides which row is enabled. An edit runs EntrarCampoDesglose, the new
 * text and SalirCampoDesglose, which formats the amount and recomputes the total of an enabled
 * row. The counterpart changes when GrabarRegistro writes the rows back, so closing without it
 * discards the edits.
 */
#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "activities/destino_campos.h"
#include "activities/importes_trimestrales.h"
#include "campos_prueba.h"
#include "maintenance/mnt_prueba.h"
#include "maintenance/modelo_campos.h"

namespace tesmira::act {
namespace {

// A counterpart with sales of 900 whose quarters add up to 1.000 (stale), and
// purchases of 40 in the first quarter.
mnt::ModeloCampos contraparte() {
    // Field 16 is the sales total and 50 to 53 its quarters, here 250 + 250 + 1.000,50 + 0 =
    // 1.500,50 against 900,00. The loose formats and the empty quarter let the tests see what
    // opening normalises.
    mnt::ModeloCampos c(QStringLiteral("CliPro"));
    c.ponerTexto(0, QStringLiteral("B12345678"));
    c.ponerTexto(15, QStringLiteral("40,00"));
    c.ponerTexto(16, QStringLiteral("900,00"));
    c.ponerTexto(46, QStringLiteral("40"));
    c.ponerTexto(50, QStringLiteral("250"));
    c.ponerTexto(51, QStringLiteral("250"));
    c.ponerTexto(52, QStringLiteral("1.000,5"));
    c.ponerTexto(53, QString());
    c.ponerTexto(42, QStringLiteral("12,5"));
    return c;
}

// The user types into an enabled field and leaves it.
void teclear(mnt::ModeloCampos& d, int i, const char* t, const HabilitadosDesglose& h, TotalesDesglose& totales) {
    // A fatal assertion leaves this helper but not the calling test, which goes on with the field
    // untyped.
    ASSERT_TRUE(h[i]) << "campo " << i;
    EntrarCampoDesglose(d, i);
    d.ponerTexto(i, QString::fromUtf8(t));
    SalirCampoDesglose(d, i, h, totales);
}

TEST(ImportesTrimestrales, FilaHabilitadaPorElCampoDelQueSeAbre) {
    // Each pair is the counterpart field that opens the dialog and the first of the four dialog
    // fields it enables: 16 enables 4 to 7.
    const std::vector<std::pair<int, int>> casos = {{15, 0}, {16, 4}, {19, 8}, {41, 12}, {42, 16}};
    for (const auto& [campo, primero] : casos) {
        const HabilitadosDesglose h = CamposHabilitadosDesglose(campo);
        for (int i = 0; i < kCamposDesglose; ++i)
            EXPECT_EQ(h[i], i >= primero && i < primero + 4) << "abierto en " << campo << ", campo " << i;
    }
    for (int campo : {0, 17, 46, 40}) {
        EXPECT_FALSE(FilaDeDesglose(campo)) << campo;
        for (bool b : CamposHabilitadosDesglose(campo)) EXPECT_FALSE(b) << campo;
    }
}

TEST(ImportesTrimestrales, AperturaLeeImportesDeLaContraparte) {
    mnt::ModeloCampos clipro = contraparte();
    DestinoModelo destino(clipro);
    mnt::ModeloCampos d(QStringLiteral("ImportesTrimestrales"));
    const TotalesDesglose totales = AbrirDesglose(d, destino);
    EXPECT_EQ(d.texto(0), "40,00");
    EXPECT_EQ(d.texto(1), "0,00");
    EXPECT_EQ(d.texto(4), "250,00");
    EXPECT_EQ(d.texto(6), "1.000,50");
    EXPECT_EQ(d.texto(7), "0,00");
    EXPECT_EQ(d.texto(19), "0,00");
    // Totals come from the counterpart's total fields, not from adding the quarters, hence 900,00
    // while the sales quarters make 1.500,50.
    EXPECT_EQ(totales, (TotalesDesglose{"40,00", "900,00", "0,00", "0,00", "12,50"}));
    EXPECT_FALSE(clipro.marcaCambios());
}

TEST(ImportesTrimestrales, VentasTecleadasVuelvenALaContraparte) {
    mnt::ModeloCampos clipro = contraparte();
    int cambios = 0;
    // The callback counts runs of the opener's computation; the count must still be zero after the
    // save.
    DestinoModelo destino(clipro, [&](int) { ++cambios; });
    mnt::ModeloCampos d(QStringLiteral("ImportesTrimestrales"));
    TotalesDesglose totales = AbrirDesglose(d, destino);
    const HabilitadosDesglose h = CamposHabilitadosDesglose(16);

    // Editing shows the amount without grouping.
    EntrarCampoDesglose(d, 6);
    EXPECT_EQ(d.texto(6), "1000,50");
    SalirCampoDesglose(d, 6, h, totales);
    EXPECT_EQ(d.texto(6), "1.000,50");

    teclear(d, 4, "100", h, totales);
    teclear(d, 5, "200", h, totales);
    teclear(d, 6, "0", h, totales);
    teclear(d, 7, "50", h, totales);
    EXPECT_EQ(d.texto(4), "100,00");
    // 100 + 200 + 0 + 50; the 1.000,50 typed over with 0 no longer counts.
    EXPECT_EQ(totales[1], "350,00");
    // The other rows keep what they opened with.
    EXPECT_EQ(totales[0], "40,00");
    EXPECT_EQ(totales[4], "12,50");

    GrabarRegistro(d, totales, destino);
    EXPECT_EQ(clipro.texto(16), "350,00");
    EXPECT_EQ(clipro.texto(50), "100,00");
    EXPECT_EQ(clipro.texto(51), "200,00");
    EXPECT_EQ(clipro.texto(52), "0,00");
    EXPECT_EQ(clipro.texto(53), "50,00");
    // Every row goes back, as shown.
    EXPECT_EQ(clipro.texto(46), "40,00");
    EXPECT_EQ(clipro.texto(15), "40,00");
    EXPECT_EQ(clipro.texto(42), "12,50");
    EXPECT_EQ(clipro.texto(58), "0,00");
    EXPECT_EQ(clipro.texto(0), "B12345678");
    EXPECT_TRUE(clipro.marcaCambios());
    // Written with the opener's computation off, which is on again afterwards.
    EXPECT_EQ(cambios, 0);
    EXPECT_TRUE(clipro.recalculo());
}

TEST(ImportesTrimestrales, UnTotalAntiguoSeMantieneHastaSalirDeUnCampoDeSuFila) {
    mnt::ModeloCampos clipro = contraparte();
    DestinoModelo destino(clipro);
    mnt::ModeloCampos d(QStringLiteral("ImportesTrimestrales"));
    TotalesDesglose totales = AbrirDesglose(d, destino);
    EXPECT_EQ(totales[1], "900,00");
    // TotalDeFila adds up the row's fields and leaves the stored totals alone.
    EXPECT_EQ(TotalDeFila(d, 1), "1.500,50");

    // Leaving a field of a disabled row recomputes nothing.
    const HabilitadosDesglose compras = CamposHabilitadosDesglose(15);
    teclear(d, 1, "10", compras, totales);
    EXPECT_EQ(totales[0], "50,00");
    EXPECT_EQ(totales[1], "900,00");

    // Nothing was saved, so a second opening starts again from 900,00. Entering and leaving
    // without typing is enough to recompute an enabled row.
    mnt::ModeloCampos d2(QStringLiteral("ImportesTrimestrales"));
    TotalesDesglose t2 = AbrirDesglose(d2, destino);
    const HabilitadosDesglose ventas = CamposHabilitadosDesglose(16);
    EntrarCampoDesglose(d2, 4);
    SalirCampoDesglose(d2, 4, ventas, t2);
    EXPECT_EQ(t2[1], "1.500,50");
}

TEST(ImportesTrimestrales, SalirNoEscribeNada) {
    mnt::ModeloCampos clipro = contraparte();
    const auto antes = pruebas::textosDe(clipro);
    DestinoModelo destino(clipro);
    mnt::ModeloCampos d(QStringLiteral("ImportesTrimestrales"));
    TotalesDesglose totales = AbrirDesglose(d, destino);
    teclear(d, 4, "999", CamposHabilitadosDesglose(16), totales);
    // "&Salir" closes the dialog without GrabarRegistro.
    EXPECT_EQ(pruebas::textosDe(clipro), antes);
    EXPECT_FALSE(clipro.marcaCambios());
}

}  // namespace
}  // namespace tesmira::act
