// Loading, storing and deleting returns against a real year database and a
// reference database made from the "999E" fixture.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QTemporaryDir>

#include "forms/calculos.h"
#include "forms/liquidaciones.h"
#include "forms/recalculo.h"
#include "impreso_prueba.h"
#include "platform/db/fuente_esquema.h"
#include "shell/errores.h"
#include "support/datos_prueba.h"
#include "support/dialogos_guion.h"

namespace tesmira::pruebas {
namespace {

using namespace forms;

const QString kFixture = QStringLiteral(TESMIRA_SOURCE_DIR "/tests/fixtures/forms/modelo_999E.schema");

// Fixture for a return over real files: a scratch year database from DatosPrueba and a reference
// database generated in a temporary folder. The three databases are opened on one Workspace under
// the names gen, apl and legal, so a statement run on `ws` can name a table as apl.Liquidaciones,
// as the failing-save trigger does.
class ImpresoBd : public ::testing::Test {
protected:
    void SetUp() override {
        rutaLegal = dir.path() + "/_LEGAL24.MDB";
        // The reference file has to be generated before it is opened below, because it is opened
        // read-only and nothing could be created through that connection.
        db::generarBaseDatos(db::leerFuenteEsquema(kFixture), rutaLegal);
        ws = std::make_unique<db::Workspace>();
        gen = &ws->openDatabase(datos.rutaGen(), "gen");
        apl = &ws->openDatabase(datos.rutaApl(), "apl");
        legal = &ws->openDatabase(rutaLegal, "legal", {.readOnly = true});
        db::Recordset c = gen->openTable("Contribuyentes", "Principal");
        c.addNew();
        c.setValue("Codigo", "A01");
        c.setValue("Apellido1", "GARCIA");
        c.setValue("Apellido2", "LOPEZ");
        c.setValue("Nombre", "ANA");
        c.setValue("Nif", "12345678Z");
        c.setValue("Domicilio", "CALLE MAYOR");
        c.setValue("Numero", "5");
        c.setValue("IVAMensual", "No");
        c.setValue("IvaTrimestre4", "C");
        c.update();
        // A fatal failure here makes gtest skip the test body, so the tests can use `f` without
        // checking that it was opened.
        ASSERT_TRUE(AbrirFicheros(*apl, *legal, f));
    }

    // Builds the context the form would work with. The label is "T999" for a quarter or month and
    // "A999" for period "A". The taxpayer row is A01 whatever `clave` says, so a test that saves
    // under "B02" or "123" changes the storage key and not the personal data. The date is fixed to
    // keep results independent of the clock.
    ContextoImpreso contexto(const QString& periodo, const QString& tipo = "E", const QString& clave = "A01") {
        ContextoImpreso ctx;
        ctx.Modelo = "999";
        ctx.EtiquetaModelo = (periodo == "A" ? "A" : "T") + ctx.Modelo;
        ctx.Periodo = periodo;
        ctx.TipoDeclarante = tipo;
        ctx.Clave = clave;
        // Pads the key with spaces to nine characters, so "A01" gets six after it. leftJustified
        // does not cut by default, so the ten-character key of the too-long test passes through
        // whole.
        ctx.Seleccion = tipo + "," + periodo + "," + clave.leftJustified(9);
        db::Recordset c = gen->openTable("Contribuyentes", "Principal");
        c.seek("=", {QStringLiteral("A01")});
        ctx.Contribuyente = FilaDatos::desde(c);
        ctx.Hoy = QDate(2024, 3, 5);
        return ctx;
    }

    // Puts one stored cell in place without going through OpAceptar, so the loading tests do not
    // depend on the saving code. `codigo` is the declarant type and the key joined ("E" and "A01"
    // give "EA01"), and `modelo` carries its final "E". TipoCampo is written as 'N' even for a row
    // that holds text.
    void guardar(const QString& codigo, const QString& tipo, int hoja, int casilla, double nume,
                 const QString& alfa = QString(), const QString& modelo = "999E") {
        apl->execute("INSERT INTO " + apl->table("Liquidaciones") +
                         " (Codigo, Modelo, Tipo, Hoja, IndexCampo, TipoCampo, ValorNume, ValorAlfa)"
                         " VALUES (?, ?, ?, ?, ?, 'N', ?, ?)",
                     {codigo, modelo, tipo, hoja, casilla, nume, alfa});
    }

    // The stored rows of a return as "page/box=number|text", in key order.
    QStringList filas(const QString& codigo, const QString& tipo, const QString& modelo = "999E") {
        // The type letter stands between the box and the equals sign: page 1, box 5, type N,
        // amount 10.5 and no text give "1/5N=10.5|". The fixed order lets tests compare whole
        // lists and index into them.
        QStringList r;
        db::Recordset q = apl->openRecordset(
            "SELECT Hoja, IndexCampo, TipoCampo, ValorNume, ValorAlfa FROM " + apl->table("Liquidaciones") +
                " WHERE Codigo = ? AND Modelo = ? AND Tipo = ? ORDER BY Hoja, IndexCampo",
            {codigo, modelo, tipo}, db::RecordsetType::Snapshot);
        for (; !q.eof(); q.moveNext())
            r << QStringLiteral("%1/%2%3=%4|%5")
                     .arg(q["Hoja"].toInt())
                     .arg(q["IndexCampo"].toInt())
                     .arg(q["TipoCampo"].toString())
                     .arg(q["ValorNume"].toDouble())
                     .arg(q["ValorAlfa"].toString());
        return r;
    }

    // Members are destroyed in reverse order, so `f` goes first, then the workspace with its
    // connections, and the folders holding the files last. Keep `ws` below `dir` and `datos`, and
    // `f` below `ws`.
    QTemporaryDir dir;
    DatosPrueba datos{false};
    QString rutaLegal;
    std::unique_ptr<db::Workspace> ws;
    db::Database* gen = nullptr;
    db::Database* apl = nullptr;
    db::Database* legal = nullptr;
    FicherosImpreso f;
};

// The other tests read the small fixture in place of the shipped reference database, so their
// results carry over while the two agree. Three tables are compared field by field, by position,
// name and type.
TEST_F(ImpresoBd, FixtureTablesAreThoseOfTheShippedReferenceDatabase) {
    const db::FuenteEsquema fixture = db::leerFuenteEsquema(kFixture);
    const db::FuenteEsquema enviada =
        db::leerFuenteEsquema(QStringLiteral(TESMIRA_SOURCE_DIR "/data/2024/schema/LEGAL24.schema"));
    for (const char* nombre : {"Posiciones", "Ayudas", "Escalas"}) {
        const db::TableDef* a = fixture.tabla(nombre);
        const db::TableDef* b = enviada.tabla(nombre);
        ASSERT_TRUE(a && b) << nombre;
        // Fatal on purpose: the loop below indexes both field lists by the same position and would
        // run past the shorter one.
        ASSERT_EQ(a->fields.size(), b->fields.size()) << nombre;
        for (std::size_t i = 0; i < a->fields.size(); ++i) {
            EXPECT_EQ(a->fields[i].name, b->fields[i].name) << nombre;
            EXPECT_EQ(a->fields[i].type, b->fields[i].type) << nombre;
        }
    }
}

TEST_F(ImpresoBd, ThirdQuarterUsesTheFirstLayoutAndItsOwnStoredValues) {
    guardar("EA01", "2", 1, 1, 0, "2");  // the previous quarter exists
    guardar("EA01", "3", 1, 1, 0, "XX");
    guardar("EA01", "3", 1, 5, 123.45);
    guardar("EA01", "1", 1, 6, 999);  // another period: never read
    DialogosGuion guion;
    InstalarDialogos instalado(guion);
    ImpresoAbierto im;
    QStringList imagenes;
    int fondos = 0;
    // The first hook collects the image files the loader asks to show, the second counts its
    // calls. This model must leave the list empty and call the second hook once.
    const EnganchesCarga enganches{[&](const QString& fichero) { imagenes << fichero; }, [&] { ++fondos; }};
    ASSERT_TRUE(CargarImpreso(im, contexto("3"), f, enganches));
    EXPECT_TRUE(imagenes.isEmpty());  // only model 303 shows its page while loading
    EXPECT_EQ(fondos, 1);
    ASSERT_EQ(im.numHojas(), 3);
    // Quarter 2 holds "2" in this same box, so "XX" proves the value came from the rows of quarter
    // 3.
    EXPECT_EQ(im.texto(1, 1), "XX");
    EXPECT_DOUBLE_EQ(im.numero(1, 5), 123.45);
    EXPECT_DOUBLE_EQ(im.numero(1, 6), 0);
    // Cells of a page with stored rows but without their own row take their default or data value.
    EXPECT_EQ(im.texto(1, 2), "GARCIA LOPEZ, ANA");
    EXPECT_EQ(im.texto(1, 3), "12345678Z");
    EXPECT_EQ(im.texto(1, 12), "CALLE MAYOR, 5");
    EXPECT_EQ(im.texto(1, 13), "12345678Z");  // its condition reads box 5, loaded before it
    EXPECT_EQ(im.texto(1, 11), "2024");
    EXPECT_DOUBLE_EQ(im.numero(1, 14), 3);
    // Loading evaluates no "F=" or "E=" cell.
    EXPECT_DOUBLE_EQ(im.numero(1, 7), 0);
    EXPECT_DOUBLE_EQ(im.numero(3, 5), 0);
    // Maps, lists and flags.
    EXPECT_EQ(im.MapaCampos[0][5], 3);
    // The two maps are inverse and take the page counted from zero. MapaCampos goes from box to
    // slot: box 5 of page 1 is in slot 3. MapaInverso goes from slot to box: slot 6 of page 2
    // holds box 7. A box number with no cell gives kSinCasilla, and celda() then returns null.
    EXPECT_EQ(im.MapaCampos[0][4], kSinCasilla);
    EXPECT_EQ(im.celda(1, 4), nullptr);
    EXPECT_EQ(im.MapaInverso[1][6], 7);
    EXPECT_TRUE(im.celda(1, 5)->Accesible);
    EXPECT_FALSE(im.celda(1, 7)->Accesible);
    EXPECT_EQ(im.celda(2, 7)->TipoCampo, "L");
    EXPECT_EQ(im.ListaCalculos.size(), 21u);  // 20 formulas and the closing empty entry
    EXPECT_TRUE(im.ListaCalculos.back().isEmpty());
    // A formula names a cell with two digits of page and three of box, so this one adds boxes 5
    // and 6 of page 1. The cell keeps an index into ListaCalculos, not the text.
    EXPECT_EQ(im.ListaCalculos[im.celda(1, 7)->IndiceCalculo], "F=+01005+01006");
    // Help: the help table before the definitions' own text.
    const auto ayuda = [&](int h, int c) {
        // A negative index means the cell has no help. The null string returned then compares
        // equal to "", which is what box 6 of page 1 expects.
        const int i = im.celda(h, c)->IndiceAyuda;
        return i < 0 ? QString() : im.ListaAyudas[i];
    };
    EXPECT_EQ(ayuda(1, 5), "Importe de las ventas");
    EXPECT_EQ(ayuda(1, 7), "Total según tabla de ayudas");
    EXPECT_EQ(ayuda(1, 8), "Veinte por ciento del total");
    EXPECT_EQ(ayuda(2, 6), "Forma de pago");
    EXPECT_EQ(ayuda(1, 6), "");
    EXPECT_EQ(guion.mostrados().size(), 0u);
}

// Periods "2" and "12" ask because nothing is stored for "1" or "11"; answering No makes the load
// return false, answering Yes lets it go on. "1" and "01" have no earlier period in the year, so
// they load without asking.
TEST_F(ImpresoBd, PreviousPeriodQuestion) {
    struct Caso {
        const char* periodo;
        bool pregunta;
        Respuesta respuesta;
        bool cargado;
    } casos[] = {
        {"2", true, Respuesta::Si, true},  {"2", true, Respuesta::No, false},  {"12", true, Respuesta::No, false},
        {"1", false, Respuesta::Si, true}, {"01", false, Respuesta::Si, true},
    };
    for (const Caso& k : casos) {
        // A new script for every case keeps the count of dialogs shown below to that case alone.
        DialogosGuion guion;
        InstalarDialogos instalado(guion);
        if (k.pregunta)
            guion.esperarMensaje("La declaración del periodo anterior no esta realizada, desea continuar.",
                                 k.respuesta);
        ImpresoAbierto im;
        EXPECT_EQ(CargarImpreso(im, contexto(k.periodo), f), k.cargado) << k.periodo;
        if (k.pregunta) {
            ASSERT_EQ(guion.mostrados().size(), 1u);
            EXPECT_EQ(guion.mostrados()[0].titulo, "Información");
            EXPECT_EQ(guion.mostrados()[0].botones, Botones::SiNo);
            EXPECT_EQ(guion.mostrados()[0].icono, Icono::Pregunta);
        }
    }
    // With the previous quarter's page 1 stored, no question.
    guardar("EA01", "1", 1, 1, 0);
    // One stored row on page 1 of quarter 1 is enough to count as done. The script expects no
    // message this time.
    DialogosGuion guion;
    InstalarDialogos instalado(guion);
    ImpresoAbierto im;
    EXPECT_TRUE(CargarImpreso(im, contexto("2"), f));
}

// Model 999 has no cells for "A", and period "A" has no previous one, so the single dialog is the
// notice about positions and the load returns false.
TEST_F(ImpresoBd, AnnualPeriodHasNoLayoutOfItsOwnAndNoQuestion) {
    DialogosGuion guion;
    InstalarDialogos instalado(guion);
    guion.esperarMensaje("No hay posiciones para el modelo 999E");
    ImpresoAbierto im;
    EXPECT_FALSE(CargarImpreso(im, contexto("A"), f));
}

// The text of box 1 depends on the taxpayer's monthly flag: "Sí" turns period 1 into "01", while
// "No" and an empty value both give "1T". The annual period gives "0A".
TEST_F(ImpresoBd, PeriodDefaultOf349AtLoading) {
    struct Caso {
        const char* mensual;
        const char* periodo;
        const char* esperado;
    } casos[] = {{"No", "1", "1T"}, {"", "1", "1T"}, {"Sí", "1", "01"}, {"No", "A", "0A"}, {"", "A", "0A"}};
    for (const Caso& k : casos) {
        DialogosGuion guion;
        InstalarDialogos instalado(guion);
        ContextoImpreso ctx = contexto(k.periodo);
        ctx.Modelo = "349";
        // Set for the annual case too, where contexto() would have built a label starting with
        // "A", because the annual 349 is loaded with the layout of period 1.
        ctx.EtiquetaModelo = "T349";
        ctx.Contribuyente.poner("IvaMensual", k.mensual);
        ImpresoAbierto im;
        ASSERT_TRUE(CargarImpreso(im, ctx, f)) << k.periodo;  // "A" uses the layout of "1"
        EXPECT_EQ(im.texto(1, 1), QString::fromUtf8(k.esperado)) << k.mensual << " " << k.periodo;
    }
}

TEST_F(ImpresoBd, DefinitionsOutsideTheLimitsAreReported) {
    DialogosGuion guion;
    InstalarDialogos instalado(guion);
    QStringList informes;
    // The observer receives each error report, keeps its text and rejects the dialog so the test
    // does not wait for a user. It captures `informes` by reference and must be removed before
    // that list goes out of scope.
    shell::ponerObservadorPresentarError([&](shell::PresentarError& v) {
        informes << v.Mensaje();
        v.reject();
    });
    ContextoImpreso ctx = contexto("1");
    ctx.Modelo = "998";
    ImpresoAbierto im;
    EXPECT_FALSE(CargarImpreso(im, ctx, f));
    ASSERT_EQ(informes.size(), 1);
    EXPECT_TRUE(informes[0].contains("CargarImpreso%()"));
    EXPECT_TRUE(informes[0].contains("Posiciones"));

    // A reference database without the tables: the scale and the panel's tables are reported.
    const QString vacia = dir.path() + "/vacia.MDB";
    db::Workspace::createDatabase(vacia);
    db::Database& otra = ws->openDatabase(vacia, "otra", {.readOnly = true});
    std::vector<TramoEscala> escala;
    // Even when the table cannot be read the scale is left with two entries, the same size that
    // "214E" gives on the fixture database in the recalculation test.
    EscalaGraCargar(otra, escala, "214E");
    EXPECT_EQ(escala.size(), 2u);
    FicherosImpreso g;
    EXPECT_FALSE(AbrirFicheros(*apl, otra, g));
    shell::ponerObservadorPresentarError(nullptr);
    // One report per failed call, in the order made: the load of model 998, the scale, and the
    // opening of the tables.
    ASSERT_EQ(informes.size(), 3);
    EXPECT_TRUE(informes[1].contains("EscalaGraCargar()") && informes[1].contains("Escalas"));
    EXPECT_TRUE(informes[2].contains("AbrirFicheros%()") && informes[2].contains("Posiciones"));
}

// For 303 the previous quarter counts as done when page 4 has rows. With page 1 alone stored the
// question still appears; once a page 4 row is added it does not. Both loads return false because
// the fixture has no positions for 303E, which does not affect what is tested here.
TEST_F(ImpresoBd, Model303ShowsItsPageWhileLoadingAndChecksPage4OfThePreviousQuarter) {
    ContextoImpreso ctx = contexto("2");
    ctx.Modelo = "303";
    ctx.EtiquetaModelo = "T303";
    guardar("EA01", "1", 1, 1, 0, QString(), "303E");
    QStringList imagenes;
    const EnganchesCarga enganches{[&](const QString& fichero) { imagenes << fichero; }, {}};
    {
        DialogosGuion guion;
        InstalarDialogos instalado(guion);
        guion.esperarMensaje("La declaración del periodo anterior no esta realizada", Respuesta::Si);
        guion.esperarMensaje("No hay posiciones para el modelo 303E");
        ImpresoAbierto im;
        EXPECT_FALSE(CargarImpreso(im, ctx, f, enganches));
    }
    // Checked before the second load, which gets the same hook and may add to the list.
    EXPECT_EQ(imagenes, QStringList({"303E201.JPG"}));
    guardar("EA01", "1", 4, 1, 0, QString(), "303E");
    DialogosGuion guion;
    InstalarDialogos instalado(guion);
    guion.esperarMensaje("No hay posiciones para el modelo 303E");
    ImpresoAbierto im;
    EXPECT_FALSE(CargarImpreso(im, ctx, f, enganches));
}

// The annual 349 borrows the layout of period 1, while the annual 390 keeps its own. The previous
// period keeps the width of the one given: "4" gives "3" and "10" gives "09". The first period,
// the annual one and numbers out of range ("5", "13") give an empty text.
TEST(PeriodoDiseno, AnnualOf349AndPreviousPeriods) {
    EXPECT_EQ(PeriodoDiseno("349", "A"), "1");
    EXPECT_EQ(PeriodoDiseno("390", "A"), "A");
    EXPECT_EQ(PeriodoDiseno("349", "2"), "2");
    const char* pares[][2] = {{"2", "1"}, {"4", "3"}, {"02", "01"}, {"12", "11"}, {"10", "09"},
                              {"1", ""},  {"01", ""}, {"A", ""},    {"5", ""},    {"13", ""}};
    for (const auto& p : pares) EXPECT_EQ(PeriodoAnterior(p[0]), p[1]) << p[0];
}

TEST_F(ImpresoBd, LoadedReturnRecalculates) {
    DialogosGuion guion;
    InstalarDialogos instalado(guion);
    ImpresoAbierto im;
    ContextoImpreso ctx = contexto("1");
    ASSERT_TRUE(CargarImpreso(im, ctx, f));
    // Loading leaves formula cells unevaluated, so the two inputs are set by hand and then
    // recalculated. Box 7 becomes 1000 + 250 = 1250, and cells of pages 2 and 3 that refer to page
    // 1 follow in the same call.
    im.celda(1, 5)->ValorNume = 1000;
    im.celda(1, 6)->ValorNume = 250;
    bool redibujar = false;
    RecalcularModelo(im, ctx, 1, 3, redibujar, nullptr, 0, 0);
    EXPECT_DOUBLE_EQ(im.numero(1, 7), 1250);
    EXPECT_DOUBLE_EQ(im.numero(1, 8), 250);
    EXPECT_EQ(im.texto(1, 9), "X");
    EXPECT_EQ(im.texto(1, 13), "12345678Z");  // condition now holds
    EXPECT_DOUBLE_EQ(im.numero(2, 1), 1000);
    EXPECT_DOUBLE_EQ(im.numero(2, 2), 1000);  // (1250 - 250) x 1, the rate box being 0
    EXPECT_EQ(im.texto(2, 5), "12345678Z");
    EXPECT_EQ(im.texto(2, 6), "Efectivo");
    EXPECT_FALSE(im.celda(2, 4)->Accesible);
    EXPECT_DOUBLE_EQ(im.numero(3, 1), 0);
    EXPECT_DOUBLE_EQ(im.numero(3, 3), 2);
    EXPECT_DOUBLE_EQ(im.numero(3, 4), 2);
    EXPECT_DOUBLE_EQ(im.numero(3, 5), 1000);  // box 99 of page 1 is not defined: it adds 0

    EscalaGraCargar(*legal, im.EscalaImpreso, "999E");
    ASSERT_EQ(im.EscalaImpreso.size(), 4u);
    EXPECT_EQ(im.EscalaImpreso[1].Base, Moneda::desdeEntero(12450));
    EXPECT_EQ(im.EscalaImpreso[2].Cuota, Moneda::desdeDouble(4225.5));
    EXPECT_TRUE(im.EscalaImpreso[3].Base.esCero());
    std::vector<TramoEscala> otra;
    EscalaGraCargar(*legal, otra, "214E");
    EXPECT_EQ(otra.size(), 2u);
}

// Saving is a replacement, not a merge: rows of the period that no longer have a cell must
// disappear. The first save writes 27 rows, repeating it must give the same 27, and a smaller form
// must leave fewer.
TEST_F(ImpresoBd, SavingReplacesTheWholePeriod) {
    DialogosGuion guion;
    InstalarDialogos instalado(guion);
    ImpresoAbierto im;
    ContextoImpreso ctx = contexto("1");
    ASSERT_TRUE(CargarImpreso(im, ctx, f));
    im.celda(1, 5)->ValorNume = 10.5;
    im.celda(1, 7)->ValorNume = 99;
    im.celda(1, 7)->ValorAlfa = "F";
    int cambios = 1;
    ASSERT_TRUE(OpAceptar(im, ctx, f, cambios));
    EXPECT_EQ(cambios, 0);
    const QStringList primera = filas("EA01", "1");
    ASSERT_EQ(primera.size(), 27);
    EXPECT_TRUE(primera.contains("1/5N=10.5|"));
    EXPECT_TRUE(primera.contains("1/7N=99|F"));
    EXPECT_TRUE(primera.contains("1/1A=0|1"));
    EXPECT_TRUE(primera.contains("2/7L=0|"));
    cambios = 1;
    ASSERT_TRUE(OpAceptar(im, ctx, f, cambios));
    EXPECT_EQ(filas("EA01", "1"), primera);

    // Fewer cells: page 3 and the last slots of page 1 gone.
    im.recortar(2, static_cast<int>(im.ListaCalculos.size()), static_cast<int>(im.ListaAyudas.size()));
    // An empty type marks the end of a page, so clearing slot 10 leaves slots 0 to 9 to be stored.
    // With page 3 cut off above, the second save writes 10 rows for page 1 and 7 for page 2.
    im.Hojas[0].Campos[10].TipoCampo.clear();
    ASSERT_TRUE(OpAceptar(im, ctx, f, cambios));
    const QStringList segunda = filas("EA01", "1");
    EXPECT_EQ(segunda.size(), 10 + 7);
    for (const QString& s : segunda) EXPECT_FALSE(s.startsWith("3/") || s.startsWith("1/12") || s.startsWith("1/13") ||
                     s.startsWith("1/14"));

    // Presence: rows on page 2 at most.
    EXPECT_TRUE(HayValores(f, "EA01", "999E", "1", 1));
    EXPECT_TRUE(HayValores(f, "EA01", "999E", "1", 2));
    EXPECT_FALSE(HayValores(f, "EA01", "999E", "1", 3));
    EXPECT_FALSE(HayValores(f, "EA01", "999E", "2", 1));
    EXPECT_FALSE(HayValores(f, "EA01", "998E", "1", 1));
}

// A taxpayer and a partner may share the key "123"; the type letter in front keeps them apart as
// "E123" and "S123". Saving or deleting one must leave the other's rows as they were.
TEST_F(ImpresoBd, TaxpayerAndPartnerReturnsNeverMix) {
    ImpresoAbierto im = impresoDe(1, {{1, 0, 1, "N"}, {1, 1, 2, "A"}});
    im.celda(1, 1)->ValorNume = 5;
    int cambios = 1;
    ASSERT_TRUE(OpAceptar(im, contexto("1", "E", "123"), f, cambios));
    im.celda(1, 1)->ValorNume = 7;
    im.celda(1, 2)->ValorAlfa = "socio";
    ASSERT_TRUE(OpAceptar(im, contexto("1", "S", "123"), f, cambios));
    EXPECT_EQ(filas("E123", "1"), QStringList({"1/1N=5|", "1/2A=0|"}));
    EXPECT_EQ(filas("S123", "1"), QStringList({"1/1N=7|", "1/2A=0|socio"}));
    EXPECT_TRUE(HayValores(f, "S123", "999E", "1", 1));
    // The code is matched whole: "S123" has rows, but "S1234" does not find them.
    EXPECT_FALSE(HayValores(f, "S1234", "999E", "1", 1));

    DialogosGuion guion;
    InstalarDialogos instalado(guion);
    guion.esperarMensaje("¿Eliminar los datos de este trimestre?", Respuesta::No);
    // Answering No returns false and leaves both the rows and the change flag alone. Answering Yes
    // sets the flag to kCerrarSinPreguntar.
    cambios = 1;
    EXPECT_FALSE(OpEliminar(contexto("1", "S", "123"), f, cambios));
    EXPECT_EQ(cambios, 1);
    EXPECT_EQ(filas("S123", "1").size(), 2);
    guion.esperarMensaje("¿Eliminar los datos de este trimestre?", Respuesta::Si);
    EXPECT_TRUE(OpEliminar(contexto("1", "S", "123"), f, cambios));
    EXPECT_EQ(cambios, kCerrarSinPreguntar);
    EXPECT_TRUE(filas("S123", "1").isEmpty());
    EXPECT_EQ(filas("E123", "1").size(), 2);
    const DialogoMostrado& d = guion.mostrados()[0];
    EXPECT_EQ(d.titulo, "Eliminar");
    EXPECT_EQ(d.porDefecto, Respuesta::No);
    EXPECT_EQ(d.icono, Icono::Pregunta);

    im.celda(1, 1)->ValorNume = 1;
    // Period "A" is asked about with the word "modelo" instead of "trimestre", yet only the rows
    // of that period go: the two of quarter 1 are still there at the end.
    ASSERT_TRUE(OpAceptar(im, contexto("A", "E", "123"), f, cambios));
    guion.esperarMensaje("¿Eliminar los datos de este modelo?", Respuesta::Si);
    EXPECT_TRUE(OpEliminar(contexto("A", "E", "123"), f, cambios));
    EXPECT_TRUE(filas("E123", "A").isEmpty());
    EXPECT_EQ(filas("E123", "1").size(), 2);
}

TEST_F(ImpresoBd, APageStoresSlotsUpToTheFirstGapAndAtMost200) {
    ImpresoAbierto im;
    im.reiniciar();
    for (int s = 0; s < kSlotsHoja; ++s) {
        im.Hojas[0].Campos[s].TipoCampo = "N";
        im.Hojas[0].Campos[s].ValorNume = s;
        // Box numbers are made equal to slot numbers here, so a stored row tells directly which
        // slot it came from.
        im.MapaInverso[0][s] = static_cast<std::int16_t>(s);
        im.MapaCampos[0][s] = static_cast<std::int16_t>(s);
    }
    // Page 2: a gap after slot 1; the cell after it is never visited.
    im.Hojas[1].Campos[0].TipoCampo = "N";
    im.Hojas[1].Campos[1].TipoCampo = "N";
    im.Hojas[1].Campos[3].TipoCampo = "N";
    im.MapaInverso[1][1] = 1;
    im.MapaInverso[1][3] = 3;
    im.recortar(2, 1, 1);
    int cambios = 1;
    ASSERT_TRUE(OpAceptar(im, contexto("1", "E", "B02"), f, cambios));
    const QStringList r = filas("EB02", "1");
    // 200 rows from page 1, slots 0 to 199, plus slots 0 and 1 of page 2. Slot 0 of page 2 was
    // given no box number, so it is stored as box 0.
    ASSERT_EQ(r.size(), 202);
    EXPECT_EQ(r[199], "1/199N=199|");
    EXPECT_FALSE(r.contains("1/200N=200|"));
    EXPECT_EQ(r[200], "2/0N=0|");
    EXPECT_EQ(r[201], "2/1N=0|");
}

TEST_F(ImpresoBd, AFailedSaveKeepsTheStoredReturnAndTheUnsavedFlag) {
    ImpresoAbierto im;
    im.reiniciar();
    for (int s = 0; s < 80; ++s) {
        im.Hojas[0].Campos[s].TipoCampo = "N";
        im.Hojas[0].Campos[s].ValorNume = 1;
        im.MapaInverso[0][s] = static_cast<std::int16_t>(s);
    }
    im.recortar(1, 1, 1);
    int cambios = 1;
    ASSERT_TRUE(OpAceptar(im, contexto("1"), f, cambios));
    const QStringList antes = filas("EA01", "1");
    // Eighty rows are needed so that the failure at the 50th insert falls in the middle of the
    // save, after the old rows have been removed and part of the new ones written.
    ASSERT_EQ(antes.size(), 80);

    // The 50th insert of the next save fails.
    ws->execute("CREATE TEMP TRIGGER falla50 BEFORE INSERT ON apl.Liquidaciones "
                "WHEN (SELECT COUNT(*) FROM apl.Liquidaciones WHERE Codigo = NEW.Codigo) = 49 "
                "BEGIN SELECT RAISE(ABORT, 'fallo provocado'); END");
    // The amounts change from 1 to 2 so that the final comparison can tell the old rows from new
    // ones.
    for (int s = 0; s < 80; ++s) im.Hojas[0].Campos[s].ValorNume = 2;
    DialogosGuion guion;
    InstalarDialogos instalado(guion);
    int informes = 0;
    shell::ponerObservadorPresentarError([&](shell::PresentarError& v) {
        ++informes;
        EXPECT_TRUE(v.Mensaje().contains("OpAceptar()"));
        v.reject();
    });
    cambios = 1;
    EXPECT_FALSE(OpAceptar(im, contexto("1"), f, cambios));
    shell::ponerObservadorPresentarError(nullptr);
    EXPECT_EQ(informes, 1);
    EXPECT_EQ(cambios, 1);
    // ABORT in SQLite undoes the failing statement but leaves the transaction open, so the save
    // has to roll back itself. Level 0 shows that nothing is left open, and the rows equal to
    // `antes` show that the deletion was undone too.
    EXPECT_EQ(ws->transactionLevel(), 0);
    EXPECT_EQ(filas("EA01", "1"), antes);
}

TEST_F(ImpresoBd, AKeyTooLongForTheTableIsRefusedWhole) {
    ImpresoAbierto im = impresoDe(1, {{1, 0, 1, "N"}, {1, 1, 2, "N"}});
    int cambios = 1;
    ASSERT_TRUE(OpAceptar(im, contexto("1", "S", "123456789"), f, cambios));  // ten characters fit
    EXPECT_EQ(filas("S123456789", "1").size(), 2);
    DialogosGuion guion;
    InstalarDialogos instalado(guion);
    int informes = 0;
    shell::ponerObservadorPresentarError([&](shell::PresentarError& v) {
        ++informes;
        v.reject();
    });
    cambios = 1;
    // "S" and ten digits make eleven characters, one too many. Cutting the code would give
    // "S123456789", the key of the return stored just before, so the save must fail with one
    // report and keep the change flag at 1.
    EXPECT_FALSE(OpAceptar(im, contexto("1", "S", "1234567890"), f, cambios));
    shell::ponerObservadorPresentarError(nullptr);
    EXPECT_EQ(informes, 1);
    EXPECT_EQ(cambios, 1);
    EXPECT_TRUE(filas("S1234567890", "1").isEmpty());
}

// A dialog service that frees a lock held by another connection when the
// reporter asks whether to retry.
class LiberaAlPreguntar : public DialogosGuion {
public:
    std::function<void()> liberar;
    int preguntas = 0;
    ui::Respuesta mensaje(const ui::Mensaje& m) override {
        // The retry question is answered here, after running `liberar`, so the lock is gone before
        // the caller tries again. Other messages go to the scripted answers of the base class.
        if (m.botones == ui::Botones::ReintentarCancelar) {
            ++preguntas;
            if (liberar) liberar();
            return ui::Respuesta::Reintentar;
        }
        return DialogosGuion::mensaje(m);
    }
};

TEST_F(ImpresoBd, ALockedTableIsRetriedInsideTheSave) {
    ImpresoAbierto im = impresoDe(1, {{1, 0, 1, "N"}});
    im.celda(1, 1)->ValorNume = 3;
    db::Workspace otro;
    otro.openDatabase(datos.rutaApl(), "apl");
    // BEGIN IMMEDIATE takes the write lock at once, without having to write anything, so the save
    // on the other connection meets a locked database.
    otro.execute("BEGIN IMMEDIATE");
    // A short wait makes the blocked write give up after about 50 milliseconds and reach the retry
    // question quickly.
    ws->setBusyTimeout(50);
    LiberaAlPreguntar guion;
    InstalarDialogos instalado(guion);
    guion.liberar = [&] { otro.execute("ROLLBACK"); };
    int cambios = 1;
    EXPECT_TRUE(OpAceptar(im, contexto("1"), f, cambios));
    EXPECT_GE(guion.preguntas, 1);
    EXPECT_EQ(cambios, 0);
    EXPECT_EQ(filas("EA01", "1"), QStringList({"1/1N=3|"}));
}

// The reminder needs four things together: "4" in box 45 and "T" in box 46 of page 1, a box 58 of
// page 5 that is not blank, and a zero box 84 on that page. The first case meets them; each of the
// others breaks one, a single space counting as blank. The save succeeds with six rows either way.
TEST_F(ImpresoBd, FourthQuarterReminderOf303NeverBlocksTheSave) {
    struct Caso {
        const char* p45;
        const char* p46;
        const char* clave58;
        double volumen84;
        bool aviso;
    } casos[] = {{"4", "T", "A01", 0, true},  {"4", "T", "A01", 5, false}, {"4", "T", " ", 0, false},
                 {"3", "T", "A01", 0, false}, {"4", "", "A01", 0, false}};
    for (const Caso& k : casos) {
        ImpresoAbierto im = impresoDe(5, {{1, 0, 45, "A"}, {1, 1, 46, "A"}, {5, 0, 58, "A"}, {5, 1, 84, "N"},
                                          {4, 0, 58, "N"}, {4, 1, 84, "N"}});
        im.celda(1, 45)->ValorAlfa = k.p45;
        im.celda(1, 46)->ValorAlfa = k.p46;
        im.celda(5, 58)->ValorAlfa = k.clave58;
        im.celda(5, 84)->ValorNume = k.volumen84;
        // Page 4 has boxes 58 and 84 as well. Giving them 7 and 0 would raise the reminder in the
        // blank-key case if the check read page 4 instead of page 5.
        im.celda(4, 58)->ValorNume = 7;
        ContextoImpreso ctx = contexto("4");
        ctx.Modelo = "303";
        ctx.EtiquetaModelo = "T303";
        DialogosGuion guion;
        InstalarDialogos instalado(guion);
        if (k.aviso) guion.esperarMensaje("Recuerde que ha de informar el volumen de operaciones");
        int cambios = 1;
        EXPECT_TRUE(OpAceptar(im, ctx, f, cambios));
        EXPECT_EQ(filas("EA01", "4", "303E").size(), 6);
        if (k.aviso) {
            ASSERT_EQ(guion.mostrados().size(), 1u);
            EXPECT_EQ(guion.mostrados()[0].titulo, "Información");
            EXPECT_TRUE(guion.mostrados()[0].texto.startsWith("ATENCIÓN : \n\n"));
        }
    }
}

TEST(MostrarActualizando, ShowsTheNoticeForFourTenthsOfASecond) {
    QStringList visto;
    QElapsedTimer t;
    t.start();
    MostrarActualizando([&](bool visible, const QString& texto) { visto << (visible ? "+" : "-") + texto; });
    // The lower bound sits 10 milliseconds under the nominal 400 to leave room for timer rounding.
    // There is no upper bound, so a slow machine does not fail the test.
    EXPECT_GE(t.elapsed(), 390);
    EXPECT_EQ(visto, QStringList({"+   Actualizando ...", "-   Actualizando ..."}));
    // An exception thrown by the callback must not leave the function: a notice that cannot be
    // shown does not interrupt its caller.
    EXPECT_NO_THROW(MostrarActualizando([](bool, const QString&) { throw std::runtime_error("sin panel"); }));
}

}  // namespace
}  // namespace tesmira::pruebas
