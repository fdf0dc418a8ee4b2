/*
 * Tests the field table of the movement entry window and the helpers around it: choice lists,
 * resetting and enabling fields, the initial 340 values and date parsing. A field is addressed by
 * its index, which is not its position in DefinicionesMov, and the five VAT lines each own a block
 * of eight indexes reached through BaseLinea. The other entry code relies on these offsets, so a
 * shifted field would break it.
 */
#include "entries/campos_mov.h"

#include <gtest/gtest.h>

#include "support/dialogos_guion.h"

using namespace tesmira;
using namespace tesmira::entries;

TEST(AsignaListaMov, ListasDeLaVentanaSinBarraFinal) {
    pruebas::DialogosGuion guion;
    pruebas::InstalarDialogos instalado(guion);
    const QString clases = AsignaListaMov("clasemov");
    // 16 pairs of label and code. A closing bar would add an empty 33rd piece.
    EXPECT_EQ(clases.split('|').size(), 32);
    EXPECT_TRUE(clases.startsWith("Inversión|I|Suplidos|S|"));
    EXPECT_TRUE(clases.endsWith("Operac. no sujeta (Información adicional)|L"));
    EXPECT_EQ(AsignaListaMov("Regimen"),
              "General|G|Simplificado|S|Agricultura y pesca|A|Recargo equivalencia|R|Exento|E");
    // The list opens with a blank pair, so that "nothing chosen" is a valid choice.
    EXPECT_EQ(AsignaListaMov("MedioCriterioCaja"), " | |Cuenta|C|Cheque|T|Otros|O");
    EXPECT_TRUE(guion.mostrados().empty());

    guion.esperarMensaje("Lista Nada no encontrada.");
    EXPECT_EQ(AsignaListaMov("Nada"), "");
    EXPECT_EQ(guion.mostrados().back().titulo, "Información");
}

TEST(DefinicionesMov, SetentaYSeisCamposConLasLineasEnSusDesplazamientos) {
    const auto& d = DefinicionesMov();
    ASSERT_EQ(d.size(), kCamposMov);
    EXPECT_EQ(d[10].indice, 53);  // bound between the NIF and the counterpart's name
    EXPECT_EQ(d[10].ayuda, 0);
    for (int n = 1; n <= 5; ++n)
        for (int k = 0; k < 8; ++k) {
            // Use BaseLinea instead of counting in eights from 28: a fourth block would then start
            // at 52, which is the activity description.
            const int i = BaseLinea(n) + k;
            auto it = std::find_if(d.begin(), d.end(), [i](const mnt::DefinicionCampo& c) { return c.indice == i; });
            ASSERT_NE(it, d.end()) << i;
            EXPECT_EQ(it->ayuda, 28 + k) << i;  // lines 2-5 share line 1's help
            EXPECT_TRUE(it->columna.endsWith(QString::number(n))) << it->columna.toStdString();
        }
    mnt::ModeloCampos m = ModeloMov();
    EXPECT_EQ(m.definicion(22)->tag().left(11), "LA1  ****16");
    EXPECT_EQ(m.definicion(33)->columna, "IvaDeducible1");
    EXPECT_EQ(m.definicion(75)->columna, "C3475");
    EXPECT_EQ(m.definicion(17)->columna, "CPostal");
}

TEST(IniCmp, UnMovimientoMasGuardaNifYActividadUnCodigoNuevoBorraTodo) {
    mnt::ModeloCampos m = ModeloMov();
    // Every field gets its own text, so a value kept in the wrong place would show.
    for (int i = 0; i < kCamposMov; ++i) m.ponerTexto(i, "x" + QString::number(i));
    bool tecleado = true;
    IniCmp(m, false, tecleado);
    EXPECT_FALSE(tecleado);
    EXPECT_EQ(m.texto(0), "x0");
    EXPECT_EQ(m.texto(6), "x6");
    EXPECT_EQ(m.texto(7), "");
    EXPECT_EQ(m.texto(cmp::Nif), "x9");
    EXPECT_EQ(m.texto(cmp::NombreCli), "");
    EXPECT_EQ(m.texto(cmp::DesActividad), "x52");
    EXPECT_EQ(m.texto(cmp::ContadorCli), "0");
    EXPECT_EQ(m.texto(cmp::Metalico), "No");
    EXPECT_EQ(m.texto(cmp::Clase), "Resto Movimientos");

    for (int i = 0; i < kCamposMov; ++i) m.ponerTexto(i, "y");
    IniCmp(m, true, tecleado);
    // Even a full reset spares field 0 and the NIF; what it clears in addition is, among others, 2
    // to 6 and the activity.
    EXPECT_EQ(m.texto(0), "y");
    for (int i : {2, 3, 4, 5, 6, 22, 52}) EXPECT_EQ(m.texto(i), "") << i;
    EXPECT_EQ(m.texto(cmp::Nif), "y");
}

TEST(IniCamposMov, NombreYActividadNuncaSeHabilitan) {
    HabilitadosMov h;
    // Fields 1 and 52 lie inside the range and still stay disabled. Field 0 lies outside and is
    // not touched.
    IniCamposMov(h, true, 1, 75);
    EXPECT_FALSE(h[1]);
    EXPECT_FALSE(h[52]);
    EXPECT_TRUE(h[53]);
    EXPECT_FALSE(h[0]);
    IniCamposMov(h, false, 4, 10);
    EXPECT_FALSE(h[4]);
    EXPECT_TRUE(h[11]);
}

TEST(Var340, ValoresFijos) {
    const Variables340 v = Var340Inicializar();
    EXPECT_EQ(v.ClaveNif, "1");
    EXPECT_EQ(v.TipoOperacion, "A");
    EXPECT_EQ(v.ClaveDeclarado, "D");
    EXPECT_TRUE(v.NifPais.isEmpty());
    EXPECT_TRUE(v.FechaUtilizacion.isEmpty());
    EXPECT_TRUE(v.BaseACoste.esCero());
    EXPECT_EQ(v.PlazoOperacion, 0);
}

TEST(FechasDelMovimiento, DiaYMesDelEjercicioYAniosDeDosCifras) {
    struct Caso { const char* texto; std::optional<QDate> fecha; };
    // The year comes from the caller, so 29/02 is accepted only because 2024 is a leap year.
    // Without a separator, four digits are read as day and month: "0511" is 5 November.
    const Caso dm[] = {
        {"29/02", QDate(2024, 2, 29)}, {"31/02", std::nullopt}, {"1/3", QDate(2024, 3, 1)},
        {"05-11", QDate(2024, 11, 5)}, {"0511", QDate(2024, 11, 5)}, {"5/113", std::nullopt},
        {"", std::nullopt}, {"ab/cd", std::nullopt},
    };
    for (const Caso& c : dm) EXPECT_EQ(FechaDiaMes(c.texto, 2024), c.fecha) << c.texto;
    // Two-digit years are split between centuries: 24 becomes 2024, but 30 becomes 1930. A
    // three-digit year is refused.
    const Caso completas[] = {
        {"15/03/2024", QDate(2024, 3, 15)}, {"15-03-24", QDate(2024, 3, 15)}, {"1/1/30", QDate(1930, 1, 1)},
        {"31/04/2024", std::nullopt}, {"15/03/202", std::nullopt},
    };
    for (const Caso& c : completas) EXPECT_EQ(FechaCompleta(c.texto), c.fecha) << c.texto;
}
