/*
 * Checks the fixed pick lists of the maintenance windows, first as a catalogue and then as a field
 * uses them. A list is a flat string of text and code pairs split by bars, with a six-character
 * header for width and rows in front; "@" means no list. Lookups go from shown text to stored code
 * and back. MostrarLista turns the string and the field's geometry into the place, size and
 * selection of the drop-down, and SeleccionarDeLista then writes the chosen entry into the field
 * model and marks the row as changed.
 */
#include <gtest/gtest.h>

#include "maintenance/campos.h"
#include "maintenance/listas.h"
#include "maintenance/modelo_campos.h"
#include "support/dialogos_guion.h"

namespace tesmira::mnt {
namespace {

using pruebas::DialogosGuion;
using pruebas::InstalarDialogos;

// The result is a whole specification, for example ****02No|No|Sí|Sí for the header ****02 and the
// list SINO. The lookups take this text with its header.
QString espec(const char* cabecera, const char* nombre) {
    return EspecLista::deCatalogo(QString::fromLatin1(cabecera), QString::fromLatin1(nombre)).texto();
}

TEST(Catalogo, VeintidosListasConSusEntradas) {
    struct Caso { const char* nombre; int pares; };
    const Caso casos[] = {
        {"SINO", 2},         {"EXENTO", 3},        {"IVA4TRI", 2},      {"MONEDA", 2},
        {"TIPOIG", 2},       {"TIPOACTI", 4},      {"TIPOAMOR", 3},     {"REGIMEN", 2},
        {"REGIVA", 6},       {"ORDEN", 3},         {"CLASEREPRE", 4},   {"HIPOTECA", 2},
        {"TIPOACTIBIEN", 5}, {"CLAVEINGRESO", 9},  {"CLAVEGASTO", 38},  {"CLASEBIEN", 20},
        {"TIPOBIEN", 20},    {"METODOBIEN", 10},   {"BAJABIEN", 8},     {"SITUACIONCLAVE", 5},
        {"CLAVEACTIVIDAD", 11}, {"TIPOID", 5},
    };
    // The count of 22 together with the 22 names in the table means that a list added to the
    // catalogue or removed from it fails here until the table follows.
    EXPECT_EQ(NombresListas().size(), 22);
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        EXPECT_TRUE(NombresListas().contains(QString::fromLatin1(c.nombre)));
        EXPECT_EQ(ParesDeLista(QString::fromLatin1(c.nombre)).size(), c.pares);
    }
}

TEST(Catalogo, TextosYCodigosSonLosDatosGuardados) {
    EXPECT_EQ(AsignaLista(QStringLiteral("SINO")), QStringLiteral("No|No|Sí|Sí"));
    EXPECT_EQ(AsignaLista(QStringLiteral("sino")), AsignaLista(QStringLiteral("SINO")));
    EXPECT_EQ(AsignaLista(QStringLiteral("SituacionClave")), AsignaLista(QStringLiteral("SITUACIONCLAVE")));
    // TIPOACTIBIEN is TIPOACTI with one more pair, 4 + 1 = 5, so a change to the shared entries
    // has to reach both.
    EXPECT_EQ(AsignaLista(QStringLiteral("TIPOACTIBIEN")),
              AsignaLista(QStringLiteral("TIPOACTI")) + QStringLiteral("|NO MERCANTIL|N"));
    EXPECT_EQ(AsignaLista(QStringLiteral("IVA4TRI")), QStringLiteral("A Compensar|C|Devolución|D"));
    EXPECT_EQ(AsignaLista(QStringLiteral("EXENTO")), QStringLiteral("No|No|Sí|Sí|Exento|Ex"));

    const QList<ParLista> gastos = ParesDeLista(QStringLiteral("CLAVEGASTO"));
    // Positions count from 0, so entry 21 is G22. The text is compared to the letter because in
    // this list it is also the code.
    EXPECT_EQ(gastos[21].texto, QStringLiteral("G22: Otros serviciios exteriores"));
    EXPECT_EQ(gastos[32].texto.left(3), QStringLiteral("G33"));
    // After G33 the list goes on with G38 and then G34, so from here on a position cannot be
    // worked out from the key.
    EXPECT_EQ(gastos[33].texto.left(3), QStringLiteral("G38"));
    EXPECT_EQ(gastos[34].texto.left(3), QStringLiteral("G34"));
    EXPECT_EQ(gastos[36].texto, QStringLiteral("G36 Incentivos al mecenazgo. Gastos en actividades de interés general"));
    for (const ParLista& p : gastos) EXPECT_EQ(p.texto, p.codigo);

    const QList<ParLista> bienes = ParesDeLista(QStringLiteral("CLASEBIEN"));
    // The headings are ordinary pairs with an empty code, and they count among the 20 entries of
    // the list.
    EXPECT_EQ(bienes[0], (ParLista{QStringLiteral("ESTIMACION OBJETIVA"), QString()}));
    EXPECT_EQ(bienes[9], (ParLista{QStringLiteral("ESTIMACION DIRECTA"), QString()}));
    EXPECT_EQ(bienes[1].codigo, QStringLiteral(" 5%-Edificios y otras construcciones"));
    // Text and code differ by a final s, so neither can be used in place of the other.
    EXPECT_EQ(ParesDeLista(QStringLiteral("TIPOBIEN"))[2],
              (ParLista{QStringLiteral("21-Maquinaria"), QStringLiteral("21-Maquinarias")}));
    EXPECT_EQ(ParesDeLista(QStringLiteral("BAJABIEN"))[0], (ParLista{QStringLiteral(" "), QStringLiteral("..")}));
    EXPECT_EQ(ParesDeLista(QStringLiteral("SITUACIONCLAVE"))[0], (ParLista{QStringLiteral(" "), QStringLiteral(".")}));
    EXPECT_EQ(ParesDeLista(QStringLiteral("CLAVEACTIVIDAD"))[10],
              (ParLista{QStringLiteral("C - Actividades no iniciadas"), QStringLiteral("C")}));
    EXPECT_EQ(ParesDeLista(QStringLiteral("CLASEREPRE"))[1].codigo, QStringLiteral("2-Representante (persona fisica)"));
}

TEST(Catalogo, ListaDesconocidaAvisaYDevuelveVacio) {
    DialogosGuion guion;
    InstalarDialogos instalado(guion);
    // For an unknown name AsignaLista tells the user and returns an empty string, while
    // BuscarLista gives nullopt, which a caller can test.
    guion.esperarMensaje(QStringLiteral("Lista xyz no encontrada."));
    EXPECT_EQ(AsignaLista(QStringLiteral("xyz")), QString());
    ASSERT_EQ(guion.mostrados().size(), 1u);
    EXPECT_EQ(guion.mostrados()[0].titulo, QStringLiteral("Información"));
    EXPECT_EQ(guion.mostrados()[0].icono, ui::Icono::Informacion);
    EXPECT_EQ(BuscarLista(QStringLiteral("xyz")), std::nullopt);
}

TEST(EspecLista, CabeceraYPiezas) {
    // The first four characters are the width in twips, 6000, and the next two the rows, 10. The
    // entries start right after them with no separator.
    const EspecLista fija(QStringLiteral("600010a|1|b|2"));
    EXPECT_FALSE(fija.anchoDelCampo());
    EXPECT_EQ(fija.anchoTwips(), 6000);
    EXPECT_EQ(fija.filas(), 10);
    // Asterisks in place of the width mean that it comes from the field. The four pieces include
    // the empty one after the last bar; dropping it would leave b without a code.
    const EspecLista campo(QStringLiteral("****02a||b|"));
    EXPECT_TRUE(campo.anchoDelCampo());
    EXPECT_EQ(campo.filas(), 2);
    EXPECT_EQ(campo.piezas(), (QStringList{"a", "", "b", ""}));
    EXPECT_EQ(campo.pares(), (QList<ParLista>{{"a", ""}, {"b", ""}}));
    EXPECT_TRUE(EspecLista(QStringLiteral("@")).sinLista());
    EXPECT_TRUE(EspecLista(QStringLiteral("@")).piezas().isEmpty());
    EXPECT_TRUE(EspecLista().sinLista());
}

TEST(Busquedas, TextoACodigoYCodigoATexto) {
    struct Caso { const char* lista; const char* texto; const char* codigo; };
    // Each case is looked up both ways, so its text and its code must lead back to each other. An
    // entry that shares its code with an earlier one cannot go in this table, because the code
    // finds the earlier one.
    const Caso casos[] = {
        {"HIPOTECA", "Transitorio", "Sí"},
        {"HIPOTECA", "No", "No"},
        {"TIPOBIEN", "21-Maquinaria", "21-Maquinarias"},
        {"CLASEBIEN", "ESTIMACION OBJETIVA", ""},
        {"BAJABIEN", " ", ".."},
        {"SITUACIONCLAVE", " ", "."},
        {"SITUACIONCLAVE", "Inmueble sin referencia catastral", "3-Inmueble sin referencia catastral"},
        {"CLAVEACTIVIDAD", "A03 - Resto de actividades empresariales no incluidas en los dos subtipos anteriores", "A03"},
        {"REGIVA", "Recargo de equivalencia", "R"},
        {"CLASEREPRE", "Administrador", "4-Administrador"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.texto);
        const QString e = espec("****05", c.lista);
        EXPECT_EQ(CodigoDeLista(e, QString::fromUtf8(c.texto)), QString::fromUtf8(c.codigo));
        EXPECT_EQ(TextoDeLista(e, QString::fromUtf8(c.codigo)), QString::fromUtf8(c.texto));
    }
    // "" as code: the first entry with an empty code, the heading.
    EXPECT_EQ(TextoDeLista(espec("****20", "CLASEBIEN"), QVariant()), QStringLiteral("ESTIMACION OBJETIVA"));
    // The way back is not symmetric: this second heading gives an empty code, and an empty code
    // gives the first heading.
    EXPECT_EQ(CodigoDeLista(espec("****20", "CLASEBIEN"), QStringLiteral("ESTIMACION DIRECTA")), QString());
}

TEST(Busquedas, EntradaAusente) {
    const QString sino = espec("****02", "SINO");
    // The plain lookups return an empty string when nothing matches, which looks the same as the
    // empty code of a heading. The Buscar forms tell them apart: nullopt for Quizá, and a present
    // but empty string for ESTIMACION DIRECTA.
    EXPECT_EQ(CodigoDeLista(sino, QStringLiteral("Quizá")), QString());
    EXPECT_EQ(BuscarCodigoDeLista(sino, QStringLiteral("Quizá")), std::nullopt);
    EXPECT_EQ(TextoDeLista(sino, QStringLiteral("S")), QString());
    EXPECT_EQ(BuscarTextoDeLista(sino, QStringLiteral("S")), std::nullopt);
    EXPECT_EQ(BuscarTextoDeLista(sino, QStringLiteral("sí")), std::nullopt);  // exact comparison
    EXPECT_EQ(BuscarCodigoDeLista(espec("****20", "CLASEBIEN"), QStringLiteral("ESTIMACION DIRECTA")), QString());
    EXPECT_EQ(CodigoDeLista(QString(), QStringLiteral("No")), QString());
    EXPECT_EQ(TextoDeLista(QStringLiteral("@"), QStringLiteral("No")), QString());
}

TEST(Busquedas, PorPrefijo) {
    const QString claves = espec("800009", "CLAVEINGRESO");
    // The number says how many leading characters are compared and also how many come back. "I0"
    // with 2 finds an entry and returns "I0", while "I1" with 3 finds none, since no entry's first
    // three characters are just those two.
    EXPECT_EQ(CodigoDeListaParcial(claves, QStringLiteral("I01"), 3), QStringLiteral("I01"));
    EXPECT_EQ(TextoDeListaParcial(claves, QStringLiteral("I09"), 3), QStringLiteral("I09"));
    EXPECT_EQ(CodigoDeListaParcial(claves, QStringLiteral("I10"), 3), QString());
    EXPECT_EQ(BuscarTextoDeListaParcial(claves, QStringLiteral("I1"), 3), std::nullopt);
    EXPECT_EQ(TextoDeListaParcial(claves, QStringLiteral("I0"), 2), QStringLiteral("I0"));
}

TEST(SelectValToLista, TextoDelCodigoEnLosListados) {
    EXPECT_EQ(SelectValToLista(QStringLiteral("IVA4TRI"), QStringLiteral("C")), QStringLiteral("A Compensar"));
    EXPECT_EQ(SelectValToLista(QStringLiteral("IVA4TRI"), QStringLiteral("D")), QStringLiteral("Devolución"));
    // Case is ignored here, unlike in TextoDeLista, which compares exactly.
    EXPECT_EQ(SelectValToLista(QStringLiteral("IVA4TRI"), QStringLiteral("c")), QStringLiteral("A Compensar"));
    EXPECT_EQ(SelectValToLista(QStringLiteral("IVA4TRI"), QStringLiteral("X")), QString());
    EXPECT_EQ(SelectValToLista(QStringLiteral("IVA4TRI"), QVariant()), QString());
    EXPECT_EQ(SelectValToLista(QStringLiteral("BAJABIEN"), QStringLiteral("..")), QString());  // text " " trimmed
    EXPECT_EQ(SelectValToLista(QStringLiteral("TIPOACTI"), QStringLiteral("T")), QStringLiteral("ARTISTA"));
    // A SQL-looking value is only a value compared with the list's codes.
    EXPECT_EQ(SelectValToLista(QStringLiteral("REGIMEN"), QStringLiteral("S' OR '1'='1")), QString());
}

TEST(MostrarLista, PosicionTamanoYSeleccion) {
    // The field is given as left, top, width and height in twips. For SINO the list then starts at
    // 2000 + 285 + 15 = 2300, with a width of 1200 + 15 = 1215 and a height of 2 * 195 + 30 = 420.
    const GeometriaCampo campo{1000, 2000, 1200, 285};
    const EstadoLista oculta = MostrarLista(EspecLista(QStringLiteral("@")), 5, QStringLiteral("x"), campo, 12000);
    EXPECT_FALSE(oculta.visible);

    const EstadoLista sino = MostrarLista(EspecLista(espec("****02", "SINO")), 27, QStringLiteral("Sí"), campo, 12000);
    EXPECT_TRUE(sino.visible);
    EXPECT_EQ(sino.indiceCampo, 27);
    EXPECT_EQ(sino.izquierda, 1000);
    EXPECT_EQ(sino.arriba, 2000 + 285 + 15);
    EXPECT_EQ(sino.ancho, 1200 + 15);
    EXPECT_EQ(sino.alto, 2 * 195 + 30);
    EXPECT_EQ(sino.textos, (QStringList{QStringLiteral("No"), QStringLiteral("Sí")}));
    EXPECT_EQ(sino.seleccion, 1);

    // Seven rows of eight entries: the height follows the rows, not the entries.
    EXPECT_EQ(MostrarLista(EspecLista(espec("****07", "BAJABIEN")), 43, QString(), campo, 12000).alto, 7 * 195 + 30);
    // When no entry matches, the first one is selected, both for an empty value and for one that
    // is foreign to the list.
    EXPECT_EQ(MostrarLista(EspecLista(espec("****02", "SINO")), 27, QString(), campo, 12000).seleccion, 0);
    EXPECT_EQ(MostrarLista(EspecLista(espec("****02", "SINO")), 27, QStringLiteral("Ex"), campo, 12000).seleccion, 0);
}

TEST(MostrarLista, UnaListaAnchaSeAlineaALaDerechaDelCampo) {
    const QString metodos = espec("600010", "METODOBIEN");
    const EstadoLista cabe = MostrarLista(EspecLista(metodos), 42, QString(), {1000, 0, 1500, 285}, 12000);
    EXPECT_EQ(cabe.izquierda, 1000);
    EXPECT_EQ(cabe.ancho, 6000);
    EXPECT_EQ(cabe.alto, 10 * 195 + 30);
    // At left 1000 the list ended at 7000 and kept the field's left edge. Here it would end at
    // 6000 + 6000 = 12000, and reaching the window's width already counts as not fitting. Its left
    // edge becomes 1515, so its right edge is at 7515, 15 past the field's.
    const EstadoLista justa = MostrarLista(EspecLista(metodos), 42, QString(), {6000, 0, 1500, 285}, 12000);
    EXPECT_EQ(justa.izquierda, 6000 + 1500 - 6000 + 15);
}

TEST(SeleccionarDeLista, CopiaLaEntradaYMarcaCambios) {
    ModeloCampos m(QStringLiteral("EntradaDatos"));
    const EstadoLista l = MostrarLista(EspecLista(m.definicion(37)->lista), 37, QString(), {}, 12000);
    EXPECT_EQ(SeleccionarDeLista(m, l, 1), 37);
    EXPECT_EQ(m.texto(37), QStringLiteral("Transitorio"));
    EXPECT_TRUE(m.marcaCambios());

    // Choosing again the value already shown still marks the row changed.
    m.ponerMarcaCambios(false);
    EXPECT_EQ(SeleccionarDeLista(m, l, 1), 37);
    EXPECT_TRUE(m.marcaCambios());

    // No entry selected: marked, field unchanged.
    m.ponerMarcaCambios(false);
    SeleccionarDeLista(m, l, -1);
    EXPECT_EQ(m.texto(37), QStringLiteral("Transitorio"));
    EXPECT_TRUE(m.marcaCambios());
}

TEST(SeleccionarDeLista, ClavesDeConceptosGuardanTresCaracteres) {
    ModeloCampos m(QStringLiteral("Conceptos"));
    const int clave = 179 + 7;  // ClaveGasto7
    const EstadoLista l = MostrarLista(EspecLista(m.definicion(clave)->lista), clave, QString(), {}, 12000);
    // Entry 11, counted from 0, is the one that begins with G12, and just those three characters
    // are stored in the field.
    SeleccionarDeLista(m, l, 11);
    EXPECT_EQ(m.texto(clave), QStringLiteral("G12"));
    // Reopened on "G12", no entry equals it: the first entry is selected.
    EXPECT_EQ(MostrarLista(EspecLista(m.definicion(clave)->lista), clave, m.texto(clave), {}, 12000).seleccion, 0);
    // The other coded fields of the window keep the whole entry.
    const EstadoLista exento = MostrarLista(EspecLista(m.definicion(40)->lista), 40, QString(), {}, 12000);
    // Entry 2 of this list is Exento, whose six characters show that the cut to three is not
    // applied to this field.
    SeleccionarDeLista(m, exento, 2);
    EXPECT_EQ(m.texto(40), QStringLiteral("Exento"));
}

TEST(TeclasLista, IntroEligeEscVuelve) {
    EXPECT_EQ(TeclasLista(Qt::Key_Return, Qt::NoModifier), AccionTeclaLista::Elegir);
    // The keypad's Enter arrives with a modifier of its own, which must not stop it from choosing
    // the entry.
    EXPECT_EQ(TeclasLista(Qt::Key_Enter, Qt::KeypadModifier), AccionTeclaLista::Elegir);
    EXPECT_EQ(TeclasLista(Qt::Key_Escape, Qt::NoModifier), AccionTeclaLista::VolverAlCampo);
    EXPECT_EQ(TeclasLista(Qt::Key_Down, Qt::NoModifier), AccionTeclaLista::Ninguna);
    EXPECT_EQ(IndiceEnLista({"No", "Sí"}, QStringLiteral("Sí")), 1);
    // A miss gives -1 here, whereas MostrarLista falls back to entry 0.
    EXPECT_EQ(IndiceEnLista({"No", "Sí"}, QStringLiteral("sí")), -1);
}

}  // namespace
}  // namespace tesmira::mnt
