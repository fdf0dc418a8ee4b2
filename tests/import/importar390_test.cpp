// The 390 import on the shipped layout, over scratch year databases.
#include <algorithm>

#include <QLabel>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include "prueba_importar.h"
#include "shell/errores.h"

namespace tesmira::pruebas {
namespace {

// Checks the 390 import against scratch databases. A test first stores its source data:
// activities, boxes of saved 303 returns through declarado, and entries through asiento. Then
// importado builds a form, runs the import and hands the form back for its boxes to be read by
// page and number. At least one activity is needed, since without one nothing is written, and
// general gives the plainest. Saved returns supply the figures first; where entries exist, they
// replace the part that can be worked out from them. The last tests check the filled cells against
// the layout itself.
const forms::fuente::ModeloFuente& fuente390() { return fuenteDe(QStringLiteral("390")); }

class Importar390 : public ImportacionPrueba {
protected:
    // Uses EXPECT because ASSERT cannot be used in a function that returns a value. A failed
    // import is therefore reported, but the form still reaches the caller.
    forms::ImpresoAbierto importado(const QString& codigo = "A01") {
        forms::ImpresoAbierto im = formaDe(fuente390(), QStringLiteral("A"));
        EXPECT_EQ(importarAnual(im, QStringLiteral("390"), QStringLiteral("0A"), codigo), forms::FinImportacion::Completa);
        return im;
    }
    void general() { actividad({{"ActividadPrincipal", "Sí"}, {"Regimen", "G"}, {"TipoActividad", "E"}, {"Epigrafe", "6531"}}); }
    // Stores one box of one saved return. tipo is the period, "1" to "4" or "01" to "12", and
    // codigo is the taxpayer's code with an "E" in front.
    void declarado(const QString& tipo, int hoja, int casilla, double v, const QString& codigo = "EA01") {
        liquidacion(datos.apl(), codigo, QStringLiteral("303E"), tipo, hoja, casilla, v);
    }
    static double n(const forms::ImpresoAbierto& im, int hoja, int casilla) { return im.numero(hoja, casilla); }
};

TEST_F(Importar390, ActividadesEnLineasYHuecosDelSimplificado) {
    actividad({{"ActividadPrincipal", "Sí"}, {"Regimen", "G"}, {"TipoActividad", "T"}, {"Epigrafe", ""},
               {"Descripcion", "ALQUILER"}});
    // This activity has a value for nearly each box of a simplified-regime slot. Module 7 has
    // units but no price, which is what lets the lotteries take its amount.
    actividad({{"Regimen", "S"}, {"TipoActividad", "E"}, {"Epigrafe", "722 1"}, {"Descripcion", "TRANSPORTE"},
               {"UnidadRegularizada1", eur(2)}, {"Precio1", eur(1000.005)}, {"UnidadRegularizada7", eur(1)},
               {"Loterias1P", eur(30)}, {"Loterias2P", eur(20)}, {"CuotaDevengadaLoterias", eur(5)},
               {"CuotaDevengada", eur(900)}, {"CuotaSoportada", eur(100)}, {"Por1Devengada", eur(9)},
               {"IndiceTemporada", eur(0)}, {"Resultado", eur(791)}, {"PorcentajeMinimo", eur(20)},
               {"CuotaOtrosPaises", eur(3)}, {"CuotaMinima", eur(180)}, {"CuotaDerivada", eur(791)}});
    actividad({{"Regimen", "S"}, {"TipoActividad", "A"}, {"Epigrafe", "0911"}, {"Descripcion", "HUERTA"},
               {"IngresosTrimestre1", eur(1000)}, {"IngresosTrimestre4", eur(2000)}, {"CuotaDevengada", eur(100)},
               {"CuotaSoportada", eur(40)}, {"Por1Devengada", eur(1)}, {"CuotaDerivada", eur(61)}});
    actividad({{"Regimen", "G"}, {"TipoActividad", "P"}, {"Epigrafe", "861.1"}, {"Descripcion", "PINTOR"}});
    // The epigraph has five digits and is expected cut to four, "6919", the same as the next
    // activity's, so the two are told apart by slot and not by epigraph.
    actividad({{"Regimen", "S"}, {"TipoActividad", "E"}, {"Epigrafe", "69191"}, {"Descripcion", "REPARACION"},
               {"IndiceTemporada", eur(1.25)}});
    actividad({{"Regimen", "S"}, {"TipoActividad", "E"}, {"Epigrafe", "6919"}, {"Descripcion", "SIN CUOTAS"}});
    actividad({{"Regimen", "S"}, {"TipoActividad", "E"}, {"Epigrafe", "453 1"}, {"Descripcion", "SEPTIMA"}});
    // The fifth activity of this kind, one more than the four slots on pages 5 and 6, so it must
    // not show up on either page.
    actividad({{"Regimen", "S"}, {"TipoActividad", "E"}, {"Epigrafe", "7221"}, {"Descripcion", "OCTAVA"}});
    const forms::ImpresoAbierto im = importado();
    EXPECT_EQ(guion.pendientes(), 0);

    struct Linea {
        int inicio;
        const char *descripcion, *codigo, *epigrafe;
    };
    // Six lines of three boxes, from box 19 to 36. The epigraph drops its dot ("861.1" gives
    // "8611") and stops at a blank ("722 1" gives "722"). The agrarian activity shows a code but
    // no epigraph.
    for (const Linea& l : {Linea{19, "ALQUILER", "", ""}, Linea{22, "TRANSPORTE", "A03", "722"},
                           Linea{25, "HUERTA", "B01", ""}, Linea{28, "PINTOR", "A01", "8611"},
                           Linea{31, "REPARACION", "A03", "6919"}, Linea{34, "SIN CUOTAS", "A03", "6919"}}) {
        SCOPED_TRACE(l.descripcion);
        EXPECT_EQ(im.texto(1, l.inicio), l.descripcion);
        EXPECT_EQ(im.texto(1, l.inicio + 1), l.codigo);
        EXPECT_EQ(im.texto(1, l.inicio + 2), l.epigrafe);
    }
    // A seventh line would start at box 37, which the layout does not have.
    EXPECT_EQ(im.celda(1, 37), nullptr);

    // Page 5 slot 1: the 722 1 activity.
    EXPECT_EQ(im.texto(5, 2), "722");
    EXPECT_EQ(im.texto(5, 88), "2");
    EXPECT_DOUBLE_EQ(n(im, 5, 3), 2);
    // 2 units at 1000.005 make 2000.01. The price has to keep its third decimal: rounded to
    // 1000.01 first, the product would be 2000.02.
    EXPECT_DOUBLE_EQ(n(im, 5, 4), 2000.01);
    EXPECT_EQ(im.texto(5, 4), "F");
    EXPECT_DOUBLE_EQ(n(im, 5, 15), 50);  // module 7 without an amount: the lotteries
    // The lottery quota is shown by itself here and is also part of the next box: 900 + 5 = 905.
    EXPECT_DOUBLE_EQ(n(im, 5, 16), 5);
    EXPECT_DOUBLE_EQ(n(im, 5, 17), 905);
    // 100 of input quota plus the 9 stored in Por1Devengada.
    EXPECT_DOUBLE_EQ(n(im, 5, 18), 109);
    EXPECT_DOUBLE_EQ(n(im, 5, 19), 1);   // no season index: 1
    // The stored result is carried over as it is; 905 - 109 would give 796 instead.
    EXPECT_DOUBLE_EQ(n(im, 5, 20), 791);
    EXPECT_DOUBLE_EQ(n(im, 5, 21), 20);
    EXPECT_DOUBLE_EQ(n(im, 5, 22), 3);
    EXPECT_DOUBLE_EQ(n(im, 5, 23), 180);
    EXPECT_DOUBLE_EQ(n(im, 5, 24), 791);
    // Slot 2 and page 6.
    EXPECT_EQ(im.texto(5, 25), "6919");
    EXPECT_EQ(im.texto(5, 89), "2");
    // The stored index is used when there is one; only the unset or zero index becomes 1.
    EXPECT_DOUBLE_EQ(n(im, 5, 42), 1.25);
    EXPECT_EQ(im.texto(6, 2), "6919");  // zero quotas still take the slot
    EXPECT_EQ(im.texto(6, 88), "1");
    EXPECT_DOUBLE_EQ(n(im, 6, 19), 1);
    EXPECT_EQ(im.texto(6, 25), "453");  // the seventh activity has no line but a slot
    EXPECT_EQ(im.texto(6, 89), "");
    for (int h : {5, 6})
        for (int b : {2, 25}) EXPECT_NE(im.texto(h, b), "7221");
    // The agrarian activity.
    EXPECT_DOUBLE_EQ(n(im, 5, 48), 11);
    // Income is the sum of the quarters, 1000 + 2000.
    EXPECT_DOUBLE_EQ(n(im, 5, 49), 3000);
    // The ratio is worked out from the quota and the income, 100 / 3000, and rounded to five
    // decimals.
    EXPECT_DOUBLE_EQ(n(im, 5, 50), 0.03333);
    EXPECT_DOUBLE_EQ(n(im, 5, 51), 100);
    // 40 of input quota plus 1. The 61 in the next box is the stored figure, not 100 - 41.
    EXPECT_DOUBLE_EQ(n(im, 5, 52), 41);
    EXPECT_DOUBLE_EQ(n(im, 5, 53), 61);
    EXPECT_DOUBLE_EQ(n(im, 5, 54), 0);
    // No cash accounting, no insolvency.
    for (int b : {53, 55, 57}) EXPECT_EQ(im.texto(1, b), "2") << b;
}

TEST_F(Importar390, SinActividadesNadaSeEscribe) {
    // A saved return is present on purpose: it shows that the missing activity, and not missing
    // figures, keeps the form empty.
    declarado("1", 1, 1, 500);
    // A second form built the same way is the reference, so whatever formaDe fills by itself is
    // equal on both sides.
    const forms::ImpresoAbierto antes = formaDe(fuente390(), QStringLiteral("A"));
    const forms::ImpresoAbierto im = importado();
    EXPECT_EQ(guion.pendientes(), 0);
    for (int p = 1; p <= im.numHojas(); ++p)
        for (int s = 0; s < forms::kSlotsHoja; ++s) {
            EXPECT_EQ(im.hoja(p).Campos[s].ValorNume, antes.hoja(p).Campos[s].ValorNume);
            EXPECT_EQ(im.hoja(p).Campos[s].ValorAlfa, antes.hoja(p).Campos[s].ValorAlfa);
        }
}

TEST_F(Importar390, SoloSimplificadoYArrendamientoAvisaYRellena) {
    // No activity is in the general regime, which brings up the notice. The form is filled all the
    // same.
    actividad({{"Regimen", "S"}, {"TipoActividad", "E"}, {"Epigrafe", "6531"}, {"Descripcion", "BAR"}});
    actividad({{"Regimen", "L"}, {"TipoActividad", "E"}, {"Epigrafe", "861.2"}, {"Descripcion", "LOCAL"}});
    // The entry carries a collection date within the year, so its base of 100 counts on page 2. A
    // "Z" entry without one adds nothing there, as a later test shows.
    asiento({.clase = "+", .lineas = {{100, 21, 21}}, .claveCaja = "Z", .cobro = QDate(2024, 3, 1)});
    guion.esperarMensaje(QStringLiteral("                                 AVISO IMPORTANTE  \r\rNo tiene la obligación de "
                                        "presentar este modelo porque cumple con los requisitos : \r\r a) Actividades "
                                        "que tributen exclusivamente en régimen simplicado, y/o\r b) Arrendamiento de "
                                        "bienes inmuebles urbanos."));
    const forms::ImpresoAbierto im = importado();
    EXPECT_EQ(guion.pendientes(), 0);
    EXPECT_EQ(im.texto(1, 19), "BAR");
    EXPECT_EQ(im.texto(1, 23), "A01");
    EXPECT_EQ(im.texto(1, 24), "8612");
    EXPECT_EQ(im.texto(1, 53), "2");
    EXPECT_EQ(im.texto(1, 55), "1");  // a cash-accounting entry in the year
    EXPECT_EQ(im.texto(1, 57), "2");
    EXPECT_DOUBLE_EQ(n(im, 2, 5), 100);
}

TEST_F(Importar390, RepresentantesPorClase) {
    general();
    insertar(datos.apl(), "Representantes",
             {{"Codigo", "A01"}, {"Clase", "2-Representante (persona fisica)"}, {"Nif", "11111111H"},
              {"Apellido1", "PRIMERO"}, {"Apellido2", "VIEJO"}, {"Nombre", ""}});
    // The second row of class 2. The form has one block for this class, and the later row is the
    // one expected in it.
    insertar(datos.apl(), "Representantes",
             {{"Codigo", "A01"}, {"Clase", "2-Representante (persona fisica)"}, {"Nif", "22222222J"},
              {"Apellido1", "LOPEZ"}, {"Apellido2", "RUIZ"}, {"Nombre", "EVA"}, {"Siglas", "CL"},
              {"Domicilio", "AVENIDA DE LOS REYES CATOLICOS"}, {"Numero", "12"}, {"Telefono", "975000000"},
              {"Poblacion", "SAN ESTEBAN DE GORMAZ NORTE"}, {"Provincia", "SORIA"}, {"CodigoPostal", "42330"}});
    insertar(datos.apl(), "Representantes",
             {{"Codigo", "A01"}, {"Clase", "3-Otros representantes (persona juridica)"}, {"Nif", "33333333P"},
              {"Apellido1", "ASESORES DEL DUERO"}, {"Apellido2", "SL"}, {"Notaria", "MARTIN GOMEZ SO"},
              {"FechaPoder", QDate(2019, 5, 7)}});
    // Class 3 rows take successive blocks of seven boxes, from 59 and from 66. This one has no
    // date of power, to show what its date boxes hold then.
    insertar(datos.apl(), "Representantes",
             {{"Codigo", "A01"}, {"Clase", "3-Otros representantes (persona juridica)"}, {"Nif", "44444444A"},
              {"Apellido1", "SIN"}, {"Apellido2", "PODER"}, {"Notaria", "PEREZ"}});
    insertar(datos.apl(), "Representantes",
             {{"Codigo", "A01"}, {"Clase", "4-Administrador"}, {"Nif", "55555555K"}, {"Apellido1", "NO"}});
    const forms::ImpresoAbierto im = importado();
    EXPECT_EQ(im.texto(1, 40), "22222222J");
    EXPECT_EQ(im.texto(1, 41), "EVA LOPEZ RUIZ");
    EXPECT_EQ(im.texto(1, 42), "CL");
    // Given name first, then both surnames.
    EXPECT_EQ(im.texto(1, 43), "AVENIDA DE LOS RE");
    EXPECT_EQ(im.texto(1, 44), "12");
    // Long texts are cut to fit their boxes: 17 characters for the street here and 20 for the town
    // below.
    EXPECT_EQ(im.texto(1, 48), "975000000");
    EXPECT_EQ(im.texto(1, 49), "SAN ESTEBAN DE GORMA");
    EXPECT_EQ(im.texto(1, 50), "SORIA");
    EXPECT_EQ(im.texto(1, 51), "42330");
    // The second surname belongs to the name, as "SIN PODER" shows below, so "ASESORES DEL DUERO
    // SL" has lost its ending to the box's width.
    EXPECT_EQ(im.texto(1, 59), "ASESORES DEL DUERO");
    EXPECT_EQ(im.texto(1, 61), "33333333P");
    // The date of the power is split into day, month and year.
    EXPECT_DOUBLE_EQ(n(im, 1, 62), 7);
    EXPECT_DOUBLE_EQ(n(im, 1, 63), 5);
    EXPECT_DOUBLE_EQ(n(im, 1, 64), 2019);
    EXPECT_EQ(im.texto(1, 65), "MARTIN GOMEZ");
    EXPECT_EQ(im.texto(1, 66), "SIN PODER");
    EXPECT_EQ(im.texto(1, 68), "44444444A");
    // No date leaves zeros in the three boxes.
    for (int b : {69, 70, 71}) EXPECT_DOUBLE_EQ(n(im, 1, b), 0) << b;
    EXPECT_EQ(im.texto(1, 72), "PEREZ");
    // The next class 3 block would begin here. It is empty, so the class 4 row was not taken for
    // another representative.
    EXPECT_EQ(im.texto(1, 73), "");
}

TEST_F(Importar390, DeclaracionesGuardadasSinMovimientos) {
    // Every box the import reads, the year's new rates by their rate boxes; no
    // fourth-quarter choice stored for the taxpayer: a refund.
    general();
    declarado("1", 1, 1, 1000);   // 21 % base
    declarado("2", 1, 1, 500);
    declarado("1", 1, 3, 210);
    declarado("1", 1, 7, 100);    // 4 %
    declarado("1", 1, 9, 4);
    declarado("1", 1, 19, 300);   // intra-community
    declarado("1", 1, 33, -50);   // rectifications
    declarado("1", 1, 84, 200);   // the 5 % line
    declarado("1", 1, 85, 5);
    declarado("1", 1, 86, 10);
    // Boxes 84 to 86 carry a different rate in different quarters, so the rate box decides where
    // the amounts go: 5 leads to boxes 52 and 53 of page 2, and 7.5 to boxes 27 and 28.
    declarado("4", 1, 84, 400);   // the same line at 7.5 % in the fourth quarter
    declarado("4", 1, 85, 7.5);
    declarado("4", 1, 86, 30);
    declarado("4", 1, 165, 100);  // 2 %
    declarado("4", 1, 166, 2);
    declarado("4", 1, 167, 2);
    // The surcharge line is shared in the same way: 0.5, 0.62 and 1 each end up in cells of their
    // own.
    declarado("1", 1, 16, 80);    // surcharges by rate
    declarado("1", 1, 17, 0.5);
    declarado("1", 1, 18, 0.4);
    declarado("2", 1, 16, 60);
    declarado("2", 1, 17, 0.62);
    declarado("2", 1, 18, 0.37);
    declarado("3", 1, 16, 40);
    declarado("3", 1, 17, 1);
    declarado("3", 1, 18, 0.4);
    declarado("3", 1, 168, 70);
    declarado("3", 1, 169, 0.26);
    declarado("3", 1, 170, 0.18);
    declarado("4", 1, 16, 90);
    // A rate of zero has its own cell as well: the base of 90 is expected in box 81 and must not
    // join another surcharge.
    declarado("4", 1, 17, 0);
    declarado("1", 1, 43, 600);   // deductible
    declarado("1", 1, 22, 126);
    declarado("2", 1, 59, 700);
    declarado("1", 1, 40, -20);
    declarado("1", 1, 41, -4.2);
    declarado("1", 1, 52, 33);
    declarado("1", 1, 39, 12);
    declarado("1", 3, 82, 15);    // simplified-regime quotas
    declarado("1", 4, 12, 250);   // carried in
    declarado("2", 4, 12, 999);   // only the first period's counts
    // Results are split by sign and period: the 800 to pay goes to box 14, and the -500 of the
    // last period goes to the refund box as 500.
    declarado("1", 4, 34, 800);
    declarado("4", 4, 34, -500);
    // The last period's figure, expected in box 40 of page 7.
    declarado("4", 4, 15, 40);
    declarado("1", 4, 2, 60);
    declarado("1", 4, 1, 70);
    declarado("1", 2, 1, 12345);  // page 2 is not read
    const forms::ImpresoAbierto im = importado();
    struct Caso {
        int hoja, casilla;
        double valor;
    };
    // Quarters of the same line add up, 1000 + 500 = 1500. Turnover in box 18 of page 7 is the sum
    // of the bases, rectifications included, or 2550. The surcharge bases (80, 60, 40, 70 and 90)
    // are left out because they repeat sales already counted.
    const Caso casos[] = {
        {2, 5, 1500}, {2, 6, 210}, {2, 1, 100}, {2, 2, 4}, {2, 19, 300}, {2, 23, -50}, {2, 52, 200}, {2, 53, 10},
        {2, 27, 400}, {2, 28, 30}, {2, 25, 100}, {2, 26, 2}, {2, 29, 80}, {2, 30, 0.4}, {2, 83, 60}, {2, 84, 0.37},
        {2, 113, 40}, {2, 114, 0.4}, {2, 111, 70}, {2, 112, 0.18}, {2, 81, 90}, {3, 34, 600}, {3, 35, 126},
        {3, 6, 700}, {4, 84, -20}, {4, 56, -4.2}, {4, 71, 33}, {4, 55, 12}, {5, 80, 15}, {7, 3, 250},
        {7, 14, 800}, {7, 17, 500}, {7, 16, 0}, {7, 40, 40}, {7, 22, 60}, {7, 29, 70},
        {7, 18, 1500 + 100 + 300 - 50 + 200 + 400 + 100}};
    for (const Caso& c : casos) EXPECT_DOUBLE_EQ(n(im, c.hoja, c.casilla), c.valor) << c.hoja << "/" << c.casilla;
    EXPECT_EQ(im.texto(2, 5), "F");
    // No amount reached this box, so it has no mark either.
    EXPECT_EQ(im.texto(2, 7), "");
    EXPECT_EQ(im.texto(3, 34), "F");
    EXPECT_EQ(im.texto(7, 17), "");  // page 7 is not marked
}

TEST_F(Importar390, ConMovimientosLaHoja2SeRehaceYLas3y4ConservanLoDemas) {
    general();
    // Saved figures that the entries below must push out. If page 2 were added to and not rebuilt,
    // box 5 would still show 1000.
    declarado("1", 1, 1, 1000);
    declarado("1", 1, 16, 80);
    declarado("1", 1, 17, 0.5);
    declarado("1", 1, 18, 0.4);
    declarado("1", 1, 43, 600);   // deductible interior 21 %: replaced
    declarado("1", 1, 22, 126);
    declarado("1", 1, 39, 12);    // agrarian compensation: kept
    declarado("1", 1, 42, 5);     // investment regularisation: kept
    asiento({.clase = "+", .lineas = {{2000, 10, 200}}});
    // tipoIG "G" puts the entry on the deductible side, so its 300 at 4 % lands on page 3 and not
    // in the turnover.
    asiento({.tipoIG = "G", .clase = "+", .lineas = {{300, 4, 12}}});
    // Without a collection date the 50 stays out of page 2 and of the turnover, yet the entry is
    // enough to set box 55 of page 1 to "1".
    asiento({.clase = "+", .lineas = {{50, 21, 10.5}}, .claveCaja = "Z"});  // not collected
    // Belongs to another taxpayer, so its 70 must not appear in any sum for A01.
    asiento({.clase = "+", .lineas = {{70, 21, 14.7}}, .codigo = "B02"});
    const forms::ImpresoAbierto im = importado();
    EXPECT_DOUBLE_EQ(n(im, 2, 3), 2000);
    EXPECT_DOUBLE_EQ(n(im, 2, 4), 200);
    EXPECT_DOUBLE_EQ(n(im, 2, 5), 0);
    // The saved surcharge is gone too, although no entry carries one to put in its place.
    EXPECT_DOUBLE_EQ(n(im, 2, 29), 0);
    EXPECT_DOUBLE_EQ(n(im, 3, 34), 0);
    EXPECT_DOUBLE_EQ(n(im, 3, 35), 0);
    EXPECT_DOUBLE_EQ(n(im, 3, 2), 300);
    EXPECT_DOUBLE_EQ(n(im, 3, 3), 12);
    // Agrarian compensation and regularisation survive because the import keeps the saved values
    // of these boxes, while the deductible lines around them come from the entries.
    EXPECT_DOUBLE_EQ(n(im, 4, 55), 12);
    EXPECT_DOUBLE_EQ(n(im, 4, 57), 5);
    // Just the 2000 collected by A01; with the other two sales it would be 2120.
    EXPECT_DOUBLE_EQ(n(im, 7, 18), 2000);
    EXPECT_EQ(im.texto(1, 55), "1");
}

TEST_F(Importar390, ResultadoNegativoDelUltimoPeriodo) {
    struct Caso {
        const char* nombre;
        const char* codigo;
        const char* ultimo;
        const char* trimestre4;
        int casilla, otra;
    };
    // Each case names the box that must hold the 500 and the one that must stay at zero. "C" leads
    // to box 16 and "D" to box 17, for quarterly and monthly taxpayers alike.
    const Caso casos[] = {{"trimestral a compensar", "A01", "4", "C", 16, 17},
                          {"trimestral a devolver", "A01", "4", "D", 17, 16},
                          {"mensual a compensar", "B02", "12", "C", 16, 17},
                          {"mensual a devolver", "B02", "12", "D", 17, 16}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        // Returns and activities of the previous case would mix with this one, so both tables are
        // emptied before each import.
        datos.ws().execute("DELETE FROM apl.Liquidaciones");
        datos.ws().execute("DELETE FROM apl.Iva");
        // The fourth-quarter choice is read for the monthly taxpayer too, although its last period
        // is "12".
        datos.ws().execute(QStringLiteral("UPDATE gen.Contribuyentes SET IvaTrimestre4 = '%1'").arg(c.trimestre4));
        // The activity is inserted for the case's own taxpayer. Without it the import would write
        // nothing.
        insertar(datos.apl(), "Iva", {{"Codigo", c.codigo}, {"Regimen", "G"}, {"TipoActividad", "E"}, {"Epigrafe", "6531"}});
        const QString clave = QStringLiteral("E") + c.codigo;
        const bool mensual = QString::fromLatin1(c.codigo) == QLatin1String("B02");
        declarado(mensual ? "01" : "1", 4, 12, 75, clave);
        // A negative result in an earlier period goes nowhere: box 14 stays at 0, and the 500 does
        // not become 590.
        declarado(mensual ? "04" : "3", 4, 34, -90, clave);  // not the last period
        declarado(c.ultimo, 4, 34, -500, clave);
        declarado(c.ultimo, 4, 15, 30, clave);
        // The period before the last one also has a value in this box. The expected 30 shows that
        // the last one is taken alone, not 20 and not the sum of 50.
        declarado(mensual ? "11" : "3", 4, 15, 20, clave);
        const forms::ImpresoAbierto im = importado(c.codigo);
        EXPECT_DOUBLE_EQ(n(im, 7, c.casilla), 500);
        EXPECT_DOUBLE_EQ(n(im, 7, c.otra), 0);
        EXPECT_DOUBLE_EQ(n(im, 7, 3), 75);
        EXPECT_DOUBLE_EQ(n(im, 7, 40), 30);
        EXPECT_DOUBLE_EQ(n(im, 7, 14), 0);
    }
}

TEST_F(Importar390, IngresosDelSimplificadoYBasesEspeciales) {
    general();
    // The saved 999 and 888 would show in boxes 29 and 31 of page 7 if the entries did not replace
    // them. Box 31 drops to 0 because no entry has the class that feeds it.
    declarado("1", 4, 1, 999);  // replaced by the entries of classes L, X, H and K
    declarado("1", 4, 24, 888);
    asiento({.regimen = "S", .clase = "+", .lineas = {{100, 21, 21}, {50, 10, 5}}});
    // The "No" on the first line leaves out the whole entry, its second line of 60 included, so
    // box 19 holds only 100 + 50.
    asiento({.regimen = "S", .clase = "+", .lineas = {{40, 21, 8.4, 0, 0, "No"}, {60, 21, 12.6}}});  // first line decides
    // Here the "No" does not leave the entry out: its 300 still reaches box 29.
    asiento({.clase = "L", .lineas = {{300, 0, 0, 0, 0, "No"}}});
    asiento({.clase = "H", .lineas = {{200, 0, 0}}});
    // Both lines count, 150 + 10 = 160.
    asiento({.clase = "K", .lineas = {{150, 0, 0}, {10, 0, 0}}});
    const forms::ImpresoAbierto im = importado();
    EXPECT_DOUBLE_EQ(n(im, 7, 19), 150);
    EXPECT_DOUBLE_EQ(n(im, 7, 29), 300);
    EXPECT_DOUBLE_EQ(n(im, 7, 31), 0);
    EXPECT_DOUBLE_EQ(n(im, 7, 22), 200);
    EXPECT_DOUBLE_EQ(n(im, 7, 23), 160);
}

// An entry read that fails is reported under its sum's own title; given up, the
// import goes on with what the stored returns gave.
TEST_F(Importar390, UnFalloAlLeerLosMovimientosSeInformaYLaImportacionSigue) {
    general();
    declarado("1", 1, 1, 1000);
    declarado("1", 1, 43, 600);
    // Dropping a column that the entry queries read makes them fail, without touching the saved
    // returns.
    datos.ws().execute("ALTER TABLE apl.Movimientos DROP COLUMN CuotaEquivalencia1");
    QStringList vistos;
    // The observer stands in for the user: it notes two labels of the error dialog and rejects it,
    // which gives up on that read.
    shell::ponerObservadorPresentarError([&](shell::PresentarError& v) {
        vistos << v.LbMsg[1]->text() << v.LbMsg[2]->text();
        v.reject();
    });
    const forms::ImpresoAbierto im = importado();
    // The observer holds a reference to vistos, so it is removed before that list goes out of
    // scope and before another test can raise an error.
    shell::ponerObservadorPresentarError(nullptr);
    // Two dialogs are expected, output tax first and deductible tax second: the first failure does
    // not stop the second read.
    EXPECT_EQ(vistos, (QStringList{"IVA DEVENGADO 390", "ICargarValImportar()", "IVA Deducible 390",
                                   "ICargarValImportar()"}));
    EXPECT_DOUBLE_EQ(n(im, 2, 5), 1000);
    EXPECT_DOUBLE_EQ(n(im, 3, 34), 600);
    // A read that fails must not leave a transaction open on the shared workspace.
    EXPECT_EQ(datos.ws().transactionLevel(), 0);
}

// Every box the import fills on the shipped form is a cell tied to a field of the
// agency's design, and every rate line lands in the cells captioned with its rate:
// each line's base is 100,000 plus a thousand times its rate, its quota the rate.
class Importar390Ligado : public Importar390 {
protected:
    // Gives each rate a base that belongs to it alone: 21 gives 121000 and 7.5 gives 107500. An
    // amount in the wrong cell, or two lines added together, cannot match the caption.
    static double baseDe(double tipo) { return 100000 + 1000 * tipo; }
    // Checks every filled cell; `hojas` are the pages whose rate captions are held.
    void comprobarLigadas(const forms::ImpresoAbierto& im, std::initializer_list<int> hojas, int minimo) {
        // Finds a rate at the end of a caption, with a decimal comma if it has one, such as "
        // 7,5%".
        static const QRegularExpression tasa(QStringLiteral(" ([0-9]+(,[0-9]+)?)%$"));
        int escritas = 0, porTipo = 0;
        for (const auto* h : fuente390().hojasDe(QStringLiteral("A")))
            for (const auto& c : h->celdas) {
                const forms::CampoImpreso* campo = im.celda(h->numero, c.casilla);
                // An "F" without an amount counts as empty, because it is only a mark beside a
                // number.
                if (!campo || (campo->ValorNume == 0 && (campo->ValorAlfa.isEmpty() || campo->ValorAlfa == "F")))
                    continue;
                if (h->numero == 1 && c.casilla <= 3) continue;  // the taxpayer, from the form's own data
                ++escritas;
                const std::string donde = std::to_string(h->numero) + "/" + std::to_string(c.casilla) + " " +
                                          c.texto.toStdString();
                EXPECT_TRUE(c.ligada()) << donde;
                // Other pages are held only to the tie with the design; their captions are not
                // compared with amounts.
                if (std::find(hojas.begin(), hojas.end(), h->numero) == hojas.end()) continue;
                const auto m = tasa.match(c.texto);
                if (!m.hasMatch()) continue;
                ++porTipo;
                const double tipo = m.captured(1).replace(QLatin1Char(','), QLatin1Char('.')).toDouble();
                // A caption that starts with "Base" must hold the base made for its rate; the
                // others hold the quota, which the tests set equal to the rate.
                if (c.texto.startsWith(QLatin1String("Base")))
                    EXPECT_DOUBLE_EQ(campo->ValorNume, baseDe(tipo)) << donde;
                else
                    EXPECT_DOUBLE_EQ(campo->ValorNume, tipo) << donde;
            }
        EXPECT_GT(escritas, minimo);
        // Guards against captions that no longer fit the pattern, in which case no rate would be
        // compared and the test would still pass.
        EXPECT_GT(porTipo, 0);
    }
};

TEST_F(Importar390Ligado, LoEscritoVaACeldasLigadasAlDiseno) {
    general();
    // The activities and the representative fill boxes on pages 1 and 5, so the tie with the
    // design is checked there too.
    actividad({{"Regimen", "S"}, {"TipoActividad", "E"}, {"Epigrafe", "722"}, {"CuotaDevengada", eur(10)}});
    actividad({{"Regimen", "S"}, {"TipoActividad", "A"}, {"Epigrafe", "0912"}, {"IngresosTrimestre1", eur(10)}});
    insertar(datos.apl(), "Representantes",
             {{"Codigo", "A01"}, {"Clase", "3-Otros"}, {"Nif", "33333333P"}, {"Apellido1", "X"},
              {"Notaria", "N"}, {"FechaPoder", QDate(2019, 5, 7)}});
    // Each class gets the same seven rates, once as output and once as deductible. Quotas equal
    // the rate, so at 0 % only the base can be seen.
    for (const char* clase : {"+", "D", "B"})
        for (double t : {0.0, 2.0, 4.0, 5.0, 7.5, 10.0, 21.0}) {
            asiento({.clase = clase, .lineas = {{baseDe(t), t, t}}});
            asiento({.tipoIG = "G", .clase = clase, .lineas = {{baseDe(t), t, t}}});
        }
    // Surcharges on a class without an output line of its own.
    for (double r : {0.26, 0.5, 1.0, 1.4, 1.75, 5.2}) asiento({.clase = "M", .lineas = {{baseDe(r), 21, 21, r, r}}});
    // This negative amount must stay out of the rate lines: added to a base at 21 %, it would turn
    // 121000 into 120990 and the comparison would fail.
    asiento({.tipoIG = "G", .lineas = {{-10, 21, -2.1}}});
    asiento({.clase = "L", .lineas = {{70, 0, 0, 0, 0, "No"}}});
    // A negative last period and an amount carried in, to fill result boxes of page 7 as well.
    declarado("4", 4, 34, -10);
    declarado("1", 4, 12, 30);
    comprobarLigadas(importado(), {2, 3}, 60);
}

TEST_F(Importar390Ligado, LasDeclaracionesGuardadasVanALasCeldasDeSuTipo) {
    general();
    struct Linea {
        const char* periodo;
        int base, tipo, cuota;
        double porcentaje;
    };
    // Base, rate and quota boxes of the saved 303. Lines that share boxes are stored in different
    // quarters, since one return holds a single rate for them: 84 to 86 carry 5 in the second and
    // 7.5 in the fourth.
    for (const Linea& l : {Linea{"1", 7, 8, 9, 4}, Linea{"1", 4, 5, 6, 10}, Linea{"1", 1, 2, 3, 21},
                           Linea{"2", 84, 85, 86, 5}, Linea{"4", 84, 85, 86, 7.5}, Linea{"4", 165, 166, 167, 2},
                           Linea{"1", 16, 17, 18, 0.5}, Linea{"2", 16, 17, 18, 0.62}, Linea{"3", 16, 17, 18, 1},
                           Linea{"3", 168, 169, 170, 0.26}, Linea{"3", 10, 11, 12, 5.2}, Linea{"3", 13, 14, 15, 1.4},
                           Linea{"3", 87, 88, 89, 1.75}}) {
        declarado(l.periodo, 1, l.base, baseDe(l.porcentaje));
        declarado(l.periodo, 1, l.tipo, l.porcentaje);
        declarado(l.periodo, 1, l.cuota, l.porcentaje);
    }
    // The 0 % line is stored as a base alone, 100000, without rate or quota boxes.
    declarado("1", 1, 81, baseDe(0));
    // No deductible figures are stored here, so only the captions of page 2 are compared and the
    // minimum is lower.
    comprobarLigadas(importado(), {2}, 20);
}

}  // namespace
}  // namespace tesmira::pruebas
