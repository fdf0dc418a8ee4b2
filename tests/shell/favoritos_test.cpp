/*
 * Checks the favourites list, from adding an option to running it from the menu. AgregarFavorito
 * puts entries at the front of the global LsFav, GuardarFavoritos and CargarFavoritos carry them
 * through the settings file, and MenuFavoritos shows them in the "MnFav" menu. An entry is a
 * three-digit option index followed by its text, and the index is what a triggered menu entry uses
 * to find its option.
 */
#include "shell/favoritos.h"

#include <QAction>
#include <QFile>
#include <gtest/gtest.h>

#include "shell/ajustes.h"
#include "shell/hogar_temporal.h"
#include "shell/menus.h"
#include "shell/opciones.h"
#include "support/dialogos_guion.h"

using namespace tesmira::shell;
using tesmira::pruebas::DialogosGuion;
using tesmira::pruebas::HogarTemporal;
using tesmira::pruebas::InstalarDialogos;

namespace {

class FavoritosTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The list is global and outlives each test, so it is emptied here and again in TearDown.
        LsFav().clear();
        restablecerEntornoOpciones();
        // Reports one contributor, so an empty database cannot be the reason an option fails to
        // open.
        entornoOpciones().contarContribuyentes = [] { return 1L; };
        ConectarVentana(ventana::ImpresosPan, [this](const PeticionVentana& p) { tags << p.tag; });
    }
    void TearDown() override {
        DesconectarVentana(ventana::ImpresosPan);
        restablecerEntornoOpciones();
        LsFav().clear();
    }
    HogarTemporal hogar;
    DialogosGuion guion;
    // Built from guion, so it has to be declared after it.
    InstalarDialogos instalado{guion};
    QStringList tags;
};

// The index is the position in LsFav, so 0 is the newest favourite.
QAction* favorito(int i) { return MenusPrincipal::instancia().entrada("MnFav", i); }

}  // namespace

TEST_F(FavoritosTest, LaEntradaEsElIndiceConTresCifrasYElTexto) {
    AgregarFavorito(26);
    AgregarFavorito(0);
    AgregarFavorito(113);
    // The last one added comes first, and 26 is padded to 026.
    EXPECT_EQ(LsFav(), (QStringList{"113Actualizar versión", "000Entrada de datos", "026Modelo 303"}));
}

TEST_F(FavoritosTest, RepetirUnaOpcionLaSubeSinDuplicarla) {
    for (int i : {26, 33, 45})
        AgregarFavorito(i);
    // The list was 45, 33, 26 before this call; 26 moves to the front and the other two keep their
    // order.
    AgregarFavorito(26);
    EXPECT_EQ(LsFav(), (QStringList{"026Modelo 303", "045Modelo 308", "033Modelo 390"}));
    // An entry loaded with other spacing and case is the same favourite.
    LsFav() = QStringList{" 033MODELO 390 ", "026Modelo 303"};
    AgregarFavorito(33);
    // The loaded spelling is gone: the moved entry carries the option's own text.
    EXPECT_EQ(LsFav(), (QStringList{"033Modelo 390", "026Modelo 303"}));
}

TEST_F(FavoritosTest, LaUndecimaOpcionDistintaEchaLaMasAntigua) {
    // Eleven different options. Adding 41 pushes out 2, the first one added, and leaves 4 as the
    // oldest.
    const int opciones[] = {2, 4, 6, 9, 10, 11, 12, 26, 32, 33, 41};
    for (int i : opciones)
        AgregarFavorito(i);
    ASSERT_EQ(LsFav().size(), kMaxFavoritos);
    EXPECT_EQ(LsFav().first(), "041Modelo 420");
    EXPECT_EQ(LsFav().last(), "004Modelo 190");
    EXPECT_FALSE(LsFav().contains("002Modelo 180"));
    // With the list full, a repeat only moves.
    AgregarFavorito(10);
    EXPECT_EQ(LsFav().size(), kMaxFavoritos);
    EXPECT_EQ(LsFav().first(), "010Modelo 115");
    EXPECT_EQ(LsFav().last(), "004Modelo 190");
}

TEST_F(FavoritosTest, GuardarYCargarPasanPorElFicheroDeAjustes) {
    for (int i : {26, 20, 44})
        AgregarFavorito(i);
    const QStringList antes = LsFav();
    GuardarFavoritos();
    // The key is the position in the list, so "0" holds 44, the last added, and "2" holds 26, the
    // first.
    EXPECT_EQ(LeerIni(FicheroIni, "Favoritos_QOR", "0"), "044Modelo 01");
    EXPECT_EQ(LeerIni(FicheroIni, "Favoritos_QOR", "2"), "026Modelo 303");
    QFile ini(hogar.carpetaIni() + "ZEB.INI");
    ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
    EXPECT_TRUE(ini.readAll().contains("[Favoritos_QOR]"));

    // Emptied so that the entries compared below can only come from the file.
    LsFav().clear();
    CargarFavoritos();
    EXPECT_EQ(LsFav(), antes);
}

TEST_F(FavoritosTest, CargarSaltaLasClavesVaciasYRespetaElOrden) {
    ASSERT_TRUE(GrabarIni(FicheroIni, "Favoritos_QOR", "0", "026Modelo 303"));
    ASSERT_TRUE(GrabarIni(FicheroIni, "Favoritos_QOR", "3", "033Modelo 390"));
    ASSERT_TRUE(GrabarIni(FicheroIni, "Favoritos_QOR", "9", "000Entrada de datos"));
    // Positions run from 0 to 9, so key 10 is not read. The gaps between 0, 3 and 9 close up in
    // the list.
    ASSERT_TRUE(GrabarIni(FicheroIni, "Favoritos_QOR", "10", "045Modelo 308"));
    CargarFavoritos();
    EXPECT_EQ(LsFav(), (QStringList{"026Modelo 303", "033Modelo 390", "000Entrada de datos"}));
}

TEST_F(FavoritosTest, MenuVacio) {
    MenuFavoritos();
    // With no favourites the first entry serves as a disabled placeholder and the other nine are
    // hidden.
    EXPECT_EQ(favorito(0)->text(), "(Vacio)");
    EXPECT_FALSE(favorito(0)->isEnabled());
    EXPECT_TRUE(favorito(0)->isVisible());
    for (int i = 1; i < 10; ++i)
        EXPECT_FALSE(favorito(i)->isVisible()) << i;
}

TEST_F(FavoritosTest, ElMenuMuestraCadaFavoritoYLoDespacha) {
    LsFav() = QStringList{"033Modelo 390", "026Modelo 303"};
    MenuFavoritos();
    EXPECT_EQ(favorito(0)->text(), "Modelo 390");
    EXPECT_EQ(TagEntrada(favorito(0)), "033");
    EXPECT_TRUE(favorito(0)->isEnabled());
    EXPECT_TRUE(favorito(1)->isVisible());
    EXPECT_FALSE(favorito(2)->isVisible());

    // The second entry has the tag 026, which leads to option 26 and opens the forms window with
    // T303.
    favorito(1)->trigger();
    EXPECT_EQ(tags, QStringList{"T303"});

    // A shorter list hides what a longer one showed.
    LsFav() = QStringList{"033Modelo 390"};
    MenuFavoritos();
    EXPECT_FALSE(favorito(1)->isVisible());
}

TEST_F(FavoritosTest, UnFavoritoNoNumericoNoHaceNada) {
    EXPECT_EQ(IndiceFavorito("026"), 26);
    EXPECT_EQ(IndiceFavorito("abc"), std::nullopt);
    // The whole text must be a number; "2a6" is not read as 2.
    EXPECT_EQ(IndiceFavorito("2a6"), std::nullopt);
    EXPECT_EQ(IndiceFavorito(""), std::nullopt);
    // The first three characters, "abc", give no index, so triggering the entry opens no window
    // and shows no message.
    LsFav() = QStringList{"abcX"};
    MenuFavoritos();
    favorito(0)->trigger();
    EXPECT_TRUE(tags.isEmpty());
    EXPECT_TRUE(guion.mostrados().empty());
}
