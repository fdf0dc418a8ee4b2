// The IGIC imports on small forms holding the boxes they write: 421 of a quarter
// and the annual 425.
#include <algorithm>
#include <set>
#include <variant>

#include <gtest/gtest.h>

#include <QFile>

#include "forms/impreso_prueba.h"
#include "prueba_importar.h"

namespace tesmira::pruebas {
namespace {

// Cells of one page in slot order; texts at the given boxes, numbers elsewhere.
void pagina(std::vector<CeldaPrueba>& c, int hoja, std::initializer_list<std::pair<int, int>> tramos,
            const std::vector<int>& textos) {
    // Slots restart at 0 in each call, so a page has to be built with a single call; a second one
    // would reuse the same slots. Both ends of a range are included.
    int slot = 0;
    for (const auto& [desde, hasta] : tramos)
        for (int b = desde; b <= hasta; ++b) {
            const bool texto = std::find(textos.begin(), textos.end(), b) != textos.end();
            c.push_back({hoja, slot++, b, texto ? "A" : "N"});
        }
}

// Boxes 1 to 63 take slots 0 to 62 and box 79 takes slot 63. The text boxes 24, 32, 40, 48 and 56
// are 8 apart and hold the codes of the five activities; 79 holds the bank account.
forms::ImpresoAbierto forma421() {
    std::vector<CeldaPrueba> c;
    pagina(c, 1, {{1, 63}, {79, 79}}, {24, 32, 40, 48, 56, 79});
    return impresoDe(1, c);
}

// The boxes the 425 import addresses, with their kind, as the agency's 2024
// instructions number them.
struct Casilla425 {
    int hoja, casilla;
    bool texto;
};
// Reads page, box and kind from columns 0, 1 and 3 of the tab-separated list, after skipping its
// header line. File order is kept, and forma425 turns it into slot order.
std::vector<Casilla425> casillas425() {
    QFile f(QStringLiteral(TESMIRA_SOURCE_DIR "/tests/fixtures/forms/425-casillas-importacion.tsv"));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly | QIODevice::Text));
    std::vector<Casilla425> r;
    f.readLine();
    while (!f.atEnd()) {
        const QStringList c = QString::fromUtf8(f.readLine()).trimmed().split(QLatin1Char('\t'));
        // Blank lines and rows with fewer than four columns are passed over, since c[3] is read
        // below.
        if (c.size() < 4) continue;
        const Casilla425 x{c[0].toInt(), c[1].toInt(), c[3] == QLatin1String("text")};
        // A box listed more than once is kept once, with the kind of its first row; otherwise
        // forma425 would give it two cells.
        if (std::none_of(r.begin(), r.end(), [&](const Casilla425& y) { return y.hoja == x.hoja && y.casilla == x.casilla; }))
            r.push_back(x);
    }
    return r;
}

// A 425 holding exactly those boxes.
forms::ImpresoAbierto forma425() {
    std::vector<CeldaPrueba> c;
    // One slot counter per page, indexed by the page number itself, so element 0 stays unused.
    // at() throws if the list names a page above 4.
    std::array<int, 5> ranuras{};
    for (const Casilla425& x : casillas425()) {
        const int slot = ranuras.at(static_cast<size_t>(x.hoja))++;
        c.push_back(CeldaPrueba{x.hoja, slot, x.casilla, x.texto ? "A" : "N"});
    }
    return impresoDe(4, c);
}

// Every box of pages 1 to 4 up to 150, numbers and texts: a write anywhere shows.
forms::ImpresoAbierto forma425Completa() {
    std::vector<CeldaPrueba> c;
    // Box b sits in slot b - 1, and with no text boxes named each cell is created with kind "N".
    for (int h = 1; h <= 4; ++h) pagina(c, h, {{1, 150}}, {});
    return impresoDe(4, c);
}

// Every cell of the form: its number and text as expected, zero and empty
// otherwise; from page `marcasDesde` on, a number other than 0 carries the mark.
using Esperado = std::map<std::pair<int, int>, std::variant<double, QString>>;
void comprobar(const forms::ImpresoAbierto& im, const Esperado& e, int marcasDesde = 0) {
    for (int p = 1; p <= im.numHojas(); ++p)
        for (int s = 0; s < forms::kSlotsHoja; ++s) {
            const forms::CampoImpreso& c = im.hoja(p).Campos[s];
            // Empty slots are skipped instead of ending the page, so cells behind a gap are
            // compared too.
            if (c.vacio()) continue;
            const int b = im.MapaInverso[p - 1][s];
            const auto it = e.find({p, b});
            double n = 0;
            QString t;
            if (it != e.end()) {
                // A box is expected to hold either a number or a text: with a number expected the
                // text must be empty, and with a text expected the number must be 0.
                if (std::holds_alternative<double>(it->second)) n = std::get<double>(it->second);
                else t = std::get<QString>(it->second);
            }
            // With marcasDesde at 2, a 100 expected in 3/125 must carry "F", while a number on
            // page 1 must have no text. At 0 no marks are expected on any page.
            if (marcasDesde && p >= marcasDesde && n != 0) t = QStringLiteral("F");
            EXPECT_DOUBLE_EQ(c.ValorNume, n) << p << "/" << b;
            EXPECT_EQ(c.ValorAlfa, t) << p << "/" << b;
        }
    // Expected boxes absent from the form are never met by the loop above, so they are looked up
    // here.
    for (const auto& [pc, v] : e) EXPECT_NE(im.celda(pc.first, pc.second), nullptr) << pc.first << "/" << pc.second;
}

// Fixture for both forms. Tests put activities in the IGIC table with igic and stored returns in
// with guardada, run importar on a small form, and compare its cells with comprobar. Messages the
// import should show are announced through guion beforehand, and pendientes at 0 afterwards tells
// that they appeared.
class ImportarIgic : public ImportacionPrueba {
protected:
    void SetUp() override {
        // The base set-up runs first because the update below needs its data.
        ImportacionPrueba::SetUp();
        datos.ws().execute("UPDATE gen.Contribuyentes SET BancoIBAN = 'ES12', BancoEntidad = '2100', BancoOficina = "
                           "'0001', BancoDC = '12', BancoCuenta = '1234567890'");
    }
    // The model comes before the period here, unlike the importar call of the 420 tests, where the
    // period comes first.
    forms::FinImportacion importar(forms::ImpresoAbierto& im, const char* modelo, const char* periodo) {
        return importarAnual(im, QString::fromLatin1(modelo), QString::fromLatin1(periodo));
    }
    // Adds one activity for code A01. Columns that a test does not name are not set, and several
    // tests rely on that, for instance when CuotaDevengada is left out.
    void igic(Columnas columnas) {
        db::Recordset rs = datos.apl().openTable(QStringLiteral("IGIC"));
        rs.addNew();
        rs.setValue(QStringLiteral("Codigo"), QStringLiteral("A01"));
        for (const auto& [c, v] : columnas) rs.setValue(QString::fromUtf8(c), v);
        rs.update();
    }
    // Stores one box of a return under EA01; tipo is the quarter. Boxes of the same return are
    // stored by repeated calls.
    void guardada(const char* modelo, const char* tipo, int hoja, int casilla, double v) {
        liquidacion(datos.apl(), QStringLiteral("EA01"), QString::fromLatin1(modelo), QString::fromLatin1(tipo), hoja,
                    casilla, v);
    }
    // The five bank fields from SetUp joined in order, with one leading space and two spaces
    // between them; the comparison is exact.
    const QString banco = QStringLiteral(" ES12  2100  0001  12  1234567890");
    // Taken from the clock, unlike the fixed 2024 of the 420 tests. It is a double so that it fits
    // the number side of Esperado.
    const double anio = QDate::currentDate().year();
};

TEST_F(ImportarIgic, El421SinActividadesSoloLlevaElAnioYLaCuenta) {
    // Regime "G" is not the simplified one, so neither the code nor the 100 may reach the form.
    igic({{"Regimen", "G"}, {"Epigrafe", "6531"}, {"RendimientoPrevio", eur(100)}});
    forms::ImpresoAbierto im = forma421();
    ASSERT_EQ(importar(im, "421", "1"), forms::FinImportacion::Completa);
    EXPECT_EQ(guion.pendientes(), 0);
    comprobar(im, {{{1, 22}, anio}, {{1, 79}, banco}});
}

TEST_F(ImportarIgic, El421CompensaLoDeLosTrimestresAnteriores) {
    struct Caso {
        const char* nombre;
        const char* periodo;
        std::vector<std::pair<const char*, double>> guardadas;  // quarter, box 17
        int casilla;
        double valor;
    };
    // In quarters 2 and 3 a negative box 17 of the quarter just before goes to box 16 with its
    // sign turned: -150 gives 150, and the -40 from two quarters back is ignored. Quarter 4
    // instead puts the sum of the first three in box 10 and keeps the sign: -100 + 50 - 30 = -80.
    const Caso casos[] = {{"tercero tras un segundo negativo", "3", {{"2", -150}, {"1", -40}}, 16, 150},
                          {"tercero tras un segundo positivo", "3", {{"2", 150}}, 16, 0},
                          {"tercero sin el segundo", "3", {{"1", -150}}, 16, 0},
                          {"segundo tras el primero", "2", {{"1", -20.5}}, 16, 20.5},
                          {"cuarto con la suma del año", "4", {{"1", -100}, {"2", 50}, {"3", -30}}, 10, -80},
                          {"cuarto que suma cero", "4", {{"1", -50}, {"2", 50}}, 10, 0},
                          {"primero", "1", {{"4", -70}}, 16, 0}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        datos.ws().execute("DELETE FROM apl.Liquidaciones");
        for (const auto& [t, v] : c.guardadas) guardada("421E", t, 1, 17, v);
        // Both decoys sit in quarter 2, which the imports of quarters 3 and 4 look at. If the box
        // or the model were not filtered, the -999 would show in box 16 or 10.
        guardada("421E", "2", 1, 16, -999);  // another box
        guardada("420E", "2", 1, 17, -999);  // another model
        forms::ImpresoAbierto im = forma421();
        ASSERT_EQ(importar(im, "421", c.periodo), forms::FinImportacion::Completa);
        Esperado e{{{1, 22}, anio}, {{1, 79}, banco}};
        // When the value is 0 the box is left out of the map, and comprobar then requires 0 there.
        if (c.valor != 0) e[{1, c.casilla}] = c.valor;
        comprobar(im, e);
    }
}

TEST_F(ImportarIgic, El421LlevaLasActividadesDelSimplificado) {
    // The 999 of another quarter and the UnidadRegularizada1 of 9 are there to be ignored by the
    // import of quarter 3.
    igic({{"Regimen", "S"}, {"Epigrafe", "722 1"}, {"RendimientoPrevio", eur(1200)}, {"Unidad1", eur(2)},
          {"Unidad7", eur(1.5)}, {"CuotaTrimestre3", eur(300)}, {"CuotaTrimestre2", eur(999)},
          {"UnidadRegularizada1", eur(9)}, {"HayRegularizacion", 1}});
    igic({{"Regimen", "S"}, {"Epigrafe", "6531"}, {"RendimientoPrevio", eur(800)}, {"Unidad2", eur(4)},
          {"CuotaTrimestre3", eur(120.25)}, {"CuotaDevengada", eur(1000)}, {"CuotaSoportada", eur(50)},
          {"CuotaDerivada", eur(940)}, {"UnidadRegularizada2", eur(5)}, {"HayRegularizacion", 1}});
    forms::ImpresoAbierto im = forma421();
    ASSERT_EQ(importar(im, "421", "3"), forms::FinImportacion::Completa);
    // Unit k of activity j goes to box 24 + 8(j - 1) + k: Unidad7 of the first lands in 31,
    // Unidad2 of the second in 34. Box 6 adds the quotas of quarter 3, 300 + 120.25 = 420.25. The
    // code "722 1" is cut to four characters, which leaves a trailing space.
    comprobar(im, {{{1, 1}, 1200.0}, {{1, 2}, 800.0}, {{1, 6}, 420.25}, {{1, 24}, QStringLiteral("722 ")},
                   {{1, 25}, 2.0}, {{1, 31}, 1.5}, {{1, 32}, QStringLiteral("6531")}, {{1, 34}, 4.0},
                   {{1, 22}, anio}, {{1, 79}, banco}});

    forms::ImpresoAbierto cuarto = forma421();
    ASSERT_EQ(importar(cuarto, "421", "4"), forms::FinImportacion::Completa);
    // Quarter 4 reads the regularised columns: units come from UnidadRegularizada (9 and 5), and
    // box 2 holds the CuotaDevengada of 1000 instead of the 800. Box 8 is 60, not the stored
    // CuotaSoportada of 50, and matches the difference 1000 - 940.
    comprobar(cuarto, {{{1, 2}, 1000.0}, {{1, 7}, 1000.0}, {{1, 8}, 60.0}, {{1, 9}, 940.0},
                       {{1, 24}, QStringLiteral("722 ")}, {{1, 25}, 9.0}, {{1, 32}, QStringLiteral("6531")},
                       {{1, 34}, 5.0}, {{1, 22}, anio}, {{1, 79}, banco}});
}

TEST_F(ImportarIgic, El421DelCuartoSinRegularizarNoEscribeNada) {
    igic({{"Regimen", "S"}, {"Epigrafe", "6531"}, {"HayRegularizacion", 0}, {"CuotaDevengada", eur(10)}});
    igic({{"Regimen", "S"}, {"Epigrafe", "6532"}, {"HayRegularizacion", 1}});
    // In a normal quarter 4 import this result would give -10 in box 10, so the empty form below
    // shows that the carry-over is dropped as well.
    guardada("421E", "1", 1, 17, -10);
    guion.esperarMensaje(QStringLiteral("ATENCION!!!\r\rExisten actividades en las que no se han realizado la "
                                        "regularización.\r\rRevise dichas actividades y vuelva a realizar la "
                                        "importación."));
    forms::ImpresoAbierto im = forma421();
    // The import still ends as Completa although it wrote nothing; the message and the empty form
    // are what tell this case apart.
    ASSERT_EQ(importar(im, "421", "4"), forms::FinImportacion::Completa);
    EXPECT_EQ(guion.pendientes(), 0);
    // An empty map requires 0 and no text in each cell, the year and the bank account included.
    comprobar(im, {});
}

TEST_F(ImportarIgic, El421TomaCincoActividadesYDiceCuantasQuedanFuera) {
    for (int i = 1; i <= 7; ++i)
        igic({{"Regimen", "S"}, {"Epigrafe", QStringLiteral("65%1").arg(i)}, {"RendimientoPrevio", eur(i)},
              {"CuotaTrimestre1", eur(1)}});
    guion.esperarMensaje(QStringLiteral("El impreso no admite más actividades: 2 no se han importado."));
    forms::ImpresoAbierto im = forma421();
    ASSERT_EQ(importar(im, "421", "1"), forms::FinImportacion::Completa);
    EXPECT_EQ(guion.pendientes(), 0);
    // Each activity has a quota of 1, so 5 in box 6 shows that the two left out do not count in
    // the total either.
    Esperado e{{{1, 6}, 5.0}, {{1, 22}, anio}, {{1, 79}, banco}};
    for (int j = 1; j <= 5; ++j) {
        // The cast stores a double, the alternative that comprobar reads as a number.
        e[{1, j}] = static_cast<double>(j);
        e[{1, 24 + 8 * (j - 1)}] = QStringLiteral("65%1").arg(j);
    }
    comprobar(im, e);
}

TEST_F(ImportarIgic, El425SumaLas420PorSuTabla) {
    struct Fila {
        int de, a;
        bool base;
    };
    // Each row sends a box of the 420 to a box on page 2 of the 425. Rows flagged as base also
    // count towards the total in 4/129.
    const Fila tabla[] = {{1, 1, true},   {2, 3, true},   {3, 5, true},   {4, 7, true},   {5, 9, true},
                          {49, 11, true}, {6, 2, false},  {7, 4, false},  {8, 6, false},  {9, 8, false},
                          {10, 10, false}, {51, 12, false}, {12, 44, false}, {13, 45, false}, {14, 46, false},
                          {15, 47, false}, {16, 51, false}, {52, 42, false}, {54, 49, false}, {70, 55, false},
                          {72, 89, false}, {73, 96, false}, {74, 90, false}, {75, 92, false}, {76, 93, false},
                          {77, 94, false}, {78, 95, false}, {79, 48, false}, {80, 50, false}, {81, 54, false}};
    Esperado e;
    double bases = 0;
    int i = 0;
    for (const Fila& f : tabla) {
        // The amounts run from 10 to 39, a different one per row, so two swapped boxes would show.
        // Quarter 3 adds 1 to each, which proves that quarters are summed: box 1 gives 10 + 1 =
        // 11.
        const double v = 10 + i++;
        guardada("420E", "1", 1, f.de, v);
        guardada("420E", "3", 1, f.de, 1);
        e[{2, f.a}] = v + 1;
        // The six base rows give 11 + 12 + 13 + 14 + 15 + 16 = 81.
        if (f.base) bases += v + 1;
    }
    guardada("420E", "2", 1, 11, 500);  // no 425 box
    guardada("421E", "2", 1, 1, 500);   // read, not used
    // The positive results add up to 70 + 30 = 100 in 3/125. The -40 of quarter 3 is not netted
    // against them, and the -300 of quarter 4 goes apart to 3/128 as 300.
    guardada("420E", "1", 1, 20, 70);
    guardada("420E", "2", 1, 20, 30);
    guardada("420E", "3", 1, 20, -40);  // not the last quarter
    guardada("420E", "4", 1, 20, -300);
    // Page 2 also receives these fixed rates. They do not depend on the stored amounts: the test
    // with just a 421 expects the same list.
    for (const auto& [c, v] : std::initializer_list<std::pair<int, double>>{
             {57, 3}, {58, 7}, {59, 9.5}, {60, 15}, {61, 20}, {64, 3}, {65, 7}, {66, 9.5}, {67, 15}, {69, 3},
             {70, 7}, {71, 9.5}, {72, 15}, {73, 7}, {84, 3}, {85, 7}, {86, 9.5}, {87, 15}, {88, 20}, {98, 5}, {101, 5}})
        e[{2, c}] = v;
    e[{3, 125}] = 100.0;
    e[{3, 128}] = 300.0;  // no choice stored: a refund
    e[{4, 129}] = bases;
    forms::ImpresoAbierto im = forma425();
    ASSERT_EQ(importar(im, "425", "0A"), forms::FinImportacion::Completa);
    EXPECT_EQ(guion.pendientes(), 0);
    comprobar(im, e, 2);

    datos.ws().execute("UPDATE gen.Contribuyentes SET IvaTrimestre4 = 'C'");
    // A fresh form is used, so nothing written by the first import can remain in 3/128. With 'C'
    // the same 300 moves to 3/127.
    forms::ImpresoAbierto compensa = forma425();
    ASSERT_EQ(importar(compensa, "425", "0A"), forms::FinImportacion::Completa);
    EXPECT_DOUBLE_EQ(compensa.numero(3, 127), 300);
    EXPECT_DOUBLE_EQ(compensa.numero(3, 128), 0);
}

TEST_F(ImportarIgic, El425ConSolo421YLasActividades) {
    // One stored 421 is enough for the import to go ahead; its -50 is not expected in any box.
    guardada("421E", "1", 1, 17, -50);
    igic({{"Regimen", "S"}, {"TipoActividad", "E"}, {"Epigrafe", "6531"}, {"Descripcion", "BAR"},
          {"HayRegularizacion", 1}, {"CuotaDerivada", eur(900)}, {"UnidadRegularizada1", eur(2)},
          {"UnidadRegularizada7", eur(3)}, {"CuotaDevengada", eur(1000)}, {"CuotaSoportada", eur(40)},
          {"IndiceTemporada", eur(1.2)}, {"PorcentajeMinimo", eur(20)}});
    igic({{"Regimen", "G"}, {"TipoActividad", "P"}, {"Epigrafe", "841"}, {"Descripcion", "ABOGADO"},
          {"CuotaDerivada", eur(100)}});
    igic({{"Regimen", "L"}, {"TipoActividad", "E"}, {"Epigrafe", "861"}, {"Descripcion", "LOCAL"}});
    // Regime "R" stays out of the list of activities even though its quota is the largest.
    igic({{"Regimen", "R"}, {"Epigrafe", "999"}, {"Descripcion", "OTRO"}, {"CuotaDerivada", eur(5000)}});
    insertar(datos.apl(), "Representantes",
             {{"Codigo", "A01"}, {"Clase", "3-Otros representantes (persona juridica)"}, {"Nif", "33333333P"},
              {"Apellido1", "ASESORES ATLANTICOS"}, {"Apellido2", "CANARIOS SOCIEDAD"},
              {"Notaria", "MARTIN GOMEZ SO"}, {"FechaPoder", QDate(2019, 9, 7)}});
    forms::ImpresoAbierto im = forma425();
    ASSERT_EQ(importar(im, "425", "0A"), forms::FinImportacion::Completa);
    EXPECT_EQ(guion.pendientes(), 0);
    // Activities start at box 18 of page 1, seven boxes apart. LOCAL has type "E" like BAR but
    // expects 3 instead of 1. The representative's name is cut to 30 characters, the notary's
    // shows its first 12, and the date is split into 7, SEPTIEMBRE and 2019. In 3/66 the 50 is 10
    // more than the stored 40, which equals 1 % of the 1000 in 3/10.
    Esperado e{{{1, 18}, QStringLiteral("BAR")}, {{1, 19}, 1.0}, {{1, 20}, QStringLiteral("6531")}, {{1, 21}, 5.0},
               {{1, 25}, QStringLiteral("ABOGADO")}, {{1, 26}, 2.0}, {{1, 27}, QStringLiteral("841")}, {{1, 28}, 1.0},
               {{1, 32}, QStringLiteral("LOCAL")}, {{1, 33}, 3.0}, {{1, 34}, QStringLiteral("861")}, {{1, 35}, 1.0},
               {{1, 72}, QStringLiteral("ASESORES ATLANTICOS CANARIOS S")}, {{1, 73}, QStringLiteral("33333333P")},
               {{1, 74}, QStringLiteral("MARTIN GOMEZ")}, {{1, 75}, 7.0}, {{1, 76}, QStringLiteral("SEPTIEMBRE")},
               {{1, 77}, 2019.0}, {{3, 2}, QStringLiteral("6531")}, {{3, 3}, 2.0}, {{3, 9}, 3.0}, {{3, 10}, 1000.0},
               {{3, 66}, 50.0}, {{3, 67}, 1.2}, {{3, 69}, 20.0}};
    for (const auto& [c, v] : std::initializer_list<std::pair<int, double>>{
             {57, 3}, {58, 7}, {59, 9.5}, {60, 15}, {61, 20}, {64, 3}, {65, 7}, {66, 9.5}, {67, 15}, {69, 3},
             {70, 7}, {71, 9.5}, {72, 15}, {73, 7}, {84, 3}, {85, 7}, {86, 9.5}, {87, 15}, {88, 20}, {98, 5}, {101, 5}})
        e[{2, c}] = v;
    comprobar(im, e, 2);
}

TEST_F(ImportarIgic, El425SeDetieneEnLaActividadSinRegularizar) {
    // This 100 would reach page 2 if the import got that far.
    guardada("420E", "1", 1, 1, 100);
    igic({{"Regimen", "S"}, {"TipoActividad", "E"}, {"Epigrafe", "6531"}, {"Descripcion", "BAR"},
          {"HayRegularizacion", 1}, {"CuotaDerivada", eur(900)}, {"CuotaDevengada", eur(10)}});
    igic({{"Regimen", "G"}, {"TipoActividad", "E"}, {"Epigrafe", "6532"}, {"Descripcion", "TIENDA"},
          {"CuotaDerivada", eur(500)}});
    // The third activity lacks its regularisation and stops the import; the row after it has one
    // and must still not appear.
    igic({{"Regimen", "S"}, {"TipoActividad", "A"}, {"Epigrafe", "0911"}, {"Descripcion", "HUERTA"},
          {"HayRegularizacion", 0}, {"CuotaDerivada", eur(100)}});
    igic({{"Regimen", "S"}, {"TipoActividad", "E"}, {"Epigrafe", "6533"}, {"Descripcion", "ULTIMA"},
          {"HayRegularizacion", 1}, {"CuotaDerivada", eur(10)}});
    guion.esperarMensaje(QStringLiteral("ATENCION!!!\r\rExisten actividades en las que no se han realizado la "
                                        "regularización.\r\rRevise dichas actividades y vuelva a realizar la "
                                        "importación."));
    forms::ImpresoAbierto im = forma425();
    ASSERT_EQ(importar(im, "425", "0A"), forms::FinImportacion::Completa);
    EXPECT_EQ(guion.pendientes(), 0);
    // HUERTA is already on page 1 when the import stops, but ULTIMA is not. Of page 3 only the
    // code of BAR is there, without its CuotaDevengada of 10, and page 2 has neither sums nor
    // rates. What was written before the stop is not undone.
    comprobar(im, {{{1, 18}, QStringLiteral("BAR")}, {{1, 19}, 1.0}, {{1, 20}, QStringLiteral("6531")},
                   {{1, 21}, 5.0}, {{1, 25}, QStringLiteral("TIENDA")}, {{1, 26}, 1.0},
                   {{1, 27}, QStringLiteral("6532")}, {{1, 28}, 1.0}, {{1, 32}, QStringLiteral("HUERTA")},
                   {{1, 33}, 4.0}, {{1, 34}, QStringLiteral("0911")}, {{1, 35}, 5.0},
                   {{3, 2}, QStringLiteral("6531")}});
}

TEST_F(ImportarIgic, El425SinDeclaracionesSoloLoDice) {
    igic({{"Regimen", "G"}, {"Epigrafe", "6531"}, {"Descripcion", "TIENDA"}});
    // A stored return of another model does not count, so the import finds nothing to add up and
    // shows the message.
    guardada("303E", "1", 1, 1, 100);
    guion.esperarMensaje(QStringLiteral("No existen datos para realizar la importación porque no se han realizado "
                                        "liquidaciones de los modelos 420 / 421."));
    forms::ImpresoAbierto im = forma425();
    ASSERT_EQ(importar(im, "425", "0A"), forms::FinImportacion::Completa);
    EXPECT_EQ(guion.pendientes(), 0);
    comprobar(im, {});
}

TEST_F(ImportarIgic, El425TomaSieteActividades) {
    // Any stored 421 will do here; without one the import would end with the message about missing
    // returns.
    guardada("421E", "1", 1, 17, 5);
    for (int i = 1; i <= 9; ++i)
        igic({{"Regimen", "G"}, {"Epigrafe", QStringLiteral("65%1").arg(i)}, {"Descripcion", QStringLiteral("ACT %1").arg(i)},
              {"CuotaDerivada", eur(100 - i)}, {"CuotaDevengada", eur(i)}});
    guion.esperarMensaje(QStringLiteral("El impreso no admite más actividades: 2 no se han importado."));
    forms::ImpresoAbierto im = forma425();
    ASSERT_EQ(importar(im, "425", "0A"), forms::FinImportacion::Completa);
    EXPECT_EQ(guion.pendientes(), 0);
    // Lines start at 18 + 7(n - 1), so the fourth begins at 39 and the fifth at 46. Later
    // activities overwrite that last one, which ends with ACT 7.
    EXPECT_EQ(im.texto(1, 39), "ACT 4");
    EXPECT_EQ(im.texto(1, 46), "ACT 7");  // the fifth to seventh share the last line
    // Page 3 keeps the activities apart where page 1 does not: the CuotaDevengada of activity j
    // goes to box 10 + 9(j - 1), so the fifth is in 46 and the seventh in 64.
    EXPECT_DOUBLE_EQ(im.numero(3, 46), 5);
    EXPECT_DOUBLE_EQ(im.numero(3, 64), 7);
}

// Everything the 425 import writes, on a form with every box, lands on a box it
// addresses; and it reaches each of them.
TEST_F(ImportarIgic, El425EscribeSoloEnSusCasillas) {
    // Each box gets 10 + b, which is never 0, because the scan below recognises a written number
    // by its not being 0. The list mixes boxes the 425 takes with others it does not, such as 11.
    for (int b : {1, 2, 3, 4, 5, 49, 6, 7, 8, 9, 10, 51, 12, 13, 14, 15, 16, 52, 54, 70, 72, 73, 74, 75, 76, 77, 78, 79,
                  80, 81, 11, 17, 18, 19, 21, 22, 30, 50, 53, 60, 71})
        guardada("420E", "4", 1, b, 10 + b);
    // A positive quarter and a negative last one are both needed to fill 3/125 and then 3/127 or
    // 3/128.
    guardada("420E", "1", 1, 20, 50);
    guardada("420E", "4", 1, 20, -30);
    // Seven activities fill the places the form has, and the amounts are not 0, so their boxes
    // count as written.
    for (int i = 1; i <= 7; ++i)
        igic({{"Regimen", "S"}, {"TipoActividad", "E"}, {"Epigrafe", QStringLiteral("65%1").arg(i)},
              {"Descripcion", QStringLiteral("ACT %1").arg(i)}, {"HayRegularizacion", 1},
              {"CuotaDerivada", eur(100 - i)}, {"CuotaDevengada", eur(i)}, {"CuotaSoportada", eur(1)},
              {"IndiceTemporada", eur(1)}, {"PorcentajeMinimo", eur(2)}, {"UnidadRegularizada1", eur(1)},
              {"UnidadRegularizada2", eur(1)}, {"UnidadRegularizada3", eur(1)}, {"UnidadRegularizada4", eur(1)},
              {"UnidadRegularizada5", eur(1)}, {"UnidadRegularizada6", eur(1)}, {"UnidadRegularizada7", eur(1)}});
    // The representative's fields are filled in because a blank one would leave its box looking
    // unwritten.
    insertar(datos.apl(), "Representantes",
             {{"Codigo", "A01"}, {"Clase", "2-Representante"}, {"Nif", "22222222J"}, {"Apellido1", "LOPEZ"},
              {"Siglas", "CL"}, {"Domicilio", "MAYOR"}, {"Numero", "1"}, {"Escalera", "A"}, {"Piso", "2"},
              {"Puerta", "B"}, {"Telefono", "928000000"}, {"Poblacion", "TELDE"}, {"Provincia", "LAS PALMAS"},
              {"CodigoPostal", "35200"}});
    for (int i = 0; i < 3; ++i)
        insertar(datos.apl(), "Representantes",
                 {{"Codigo", "A01"}, {"Clase", "3-Otros"}, {"Nif", "33333333P"}, {"Apellido1", "SL"},
                  {"Notaria", "N"}, {"FechaPoder", QDate(2019, 5, 7)}});
    // Once refunding and once compensating the last quarter's result.
    std::set<std::pair<int, int>> escritas;
    // 3/127 and 3/128 exclude each other within one import, so the boxes written in both runs are
    // gathered into one set.
    for (const char* trimestre4 : {"D", "C"}) {
        datos.ws().execute(QStringLiteral("UPDATE gen.Contribuyentes SET IvaTrimestre4 = '%1'").arg(trimestre4));
        forms::ImpresoAbierto im = forma425Completa();
        ASSERT_EQ(importar(im, "425", "0A"), forms::FinImportacion::Completa);
        // The full form has a cell for boxes the import should not touch, so a stray write becomes
        // visible. A text of just "F" is the mark and does not count as a write.
        for (int p = 1; p <= 4; ++p)
            for (int b = 1; b <= 150; ++b)
                if (im.numero(p, b) != 0 || (!im.texto(p, b).isEmpty() && im.texto(p, b) != "F")) escritas.insert({p, b});
    }
    const auto lista = casillas425();
    std::set<std::pair<int, int>> direcciones;
    for (const Casilla425& x : lista) direcciones.insert({x.hoja, x.casilla});
    // The sets are compared both ways: first for writes outside the list, then for listed boxes
    // that neither run reached.
    for (const auto& pc : escritas) EXPECT_TRUE(direcciones.count(pc)) << pc.first << "/" << pc.second;
    for (const auto& pc : direcciones) EXPECT_TRUE(escritas.count(pc)) << "sin escribir " << pc.first << "/" << pc.second;
}

}  // namespace
}  // namespace tesmira::pruebas
