/*
 * Checks the field definitions that DefineCamposMnt returns for each window name against tables
 * written out by hand. Small helpers turn index ranges into sets and find a definition by its
 * column, and the tests compare counts, indexes, type codes, coded lists, help numbers and column
 * names with the expected ones. No window or database is opened: a definition is only data, so a
 * change in the dictionary has to be matched in the tables here. The tests share no changing state
 * and can run in any order.
 */
#include <algorithm>
#include <map>
#include <set>

#include <gtest/gtest.h>

#include "maintenance/diccionario.h"
#include "maintenance/listas.h"

namespace tesmira::mnt {
namespace {

// "0-18,20,22-32" → the indexes.
std::set<int> rangos(const char* texto) {
    // Both ends of a range are included and a lone number is a range of itself: "13-20,23-25,27"
    // gives 8 + 3 + 1 = 12 indexes, the count expected for RegulaModulos.
    std::set<int> r;
    for (const QString& p : QString::fromLatin1(texto).split(QLatin1Char(','))) {
        const QStringList ab = p.split(QLatin1Char('-'));
        const int a = ab[0].toInt();
        const int b = ab.size() > 1 ? ab[1].toInt() : a;
        for (int i = a; i <= b; ++i) r.insert(i);
    }
    return r;
}

// A set drops repeated indexes, so comparing its size with that of the list shows whether two
// fields share one.
std::set<int> indicesDe(const QList<DefinicionCampo>& campos) {
    std::set<int> r;
    for (const DefinicionCampo& c : campos) r.insert(c.indice);
    return r;
}

// The pointer leads into the list passed in, so that list must be kept in a variable for as long
// as the result is used. An absent column gives nullptr.
const DefinicionCampo* buscar(const QList<DefinicionCampo>& campos, const QString& columna) {
    for (const DefinicionCampo& c : campos)
        if (c.columna == columna) return &c;
    return nullptr;
}

// The count and the ranges say the same thing twice on purpose of cross-checking: Socios has 19 +
// 1 + 11 + 1 = 32 fields, with gaps at 19, 21 and 33 to 41.
struct Ventana { const char* nombre; int campos; const char* indices; };
const Ventana kVentanas[] = {
    {"EntradaDatos", 44, "0-43"},
    {"ModulosEmpre", 105, "0-104"},
    {"RegulaModulos", 12, "13-20,23-25,27"},
    {"IVA", 118, "0-117"},
    {"IGIC", 75, "0-74"},
    {"Regula", 13, "13-25"},
    {"RegulaIGIC", 23, "0-22"},
    {"Epigrafes", 20, "0-19"},
    {"Directa", 57, "0-56"},
    {"Agrarias", 32, "0-31"},
    {"BInversion", 48, "0-47"},
    {"Socios", 32, "0-18,20,22-32,42"},
    {"Representantes", 20, "0-19"},
    {"Perceptores", 59, "0-26,28-59"},
    {"CliPro", 66, "0-65"},
    {"ImportesTrimestrales", 20, "0-19"},
    {"Conceptos", 200, "0-199"},
};

TEST(DefineCamposMnt, CamposEIndicesDeCadaVentana) {
    int total = 0;
    for (const Ventana& v : kVentanas) {
        SCOPED_TRACE(v.nombre);
        const QList<DefinicionCampo> campos = DefineCamposMnt(QString::fromLatin1(v.nombre));
        EXPECT_EQ(campos.size(), v.campos);
        EXPECT_EQ(indicesDe(campos).size(), static_cast<std::size_t>(campos.size()));  // each index once
        EXPECT_EQ(indicesDe(campos), rangos(v.indices));
        total += static_cast<int>(campos.size());
    }
    // The sum of the counts in kVentanas. Adding a field to a window means changing its count, its
    // ranges and this total.
    EXPECT_EQ(total, 944);
    // Ties the dictionary's own list of names to the 17 rows of kVentanas, so that a window added
    // there cannot go unnoticed here.
    EXPECT_EQ(VentanasDiccionario().size(), 17);
}

TEST(DefineCamposMnt, OtroNombreNoLiga) {
    // An unknown name gives an empty list and no error, so a misspelt window name shows up only as
    // a window without fields.
    EXPECT_TRUE(DefineCamposMnt(QStringLiteral("Desconocida")).isEmpty());
    EXPECT_TRUE(DefineCamposMnt(QStringLiteral("entradadatos")).isEmpty());  // the name compares exactly
    EXPECT_TRUE(DefineCamposMnt(QStringLiteral("RegulaAgr")).isEmpty());     // binds its own fields
}

TEST(DefineCamposMnt, TiposYListasBienFormados) {
    // Every type code the dictionary may use.
    const QStringList enUso = {
        "A01  ", "A02  ", "A03  ", "A04  ", "A05  ", "A07  ", "A09  ", "A10  ", "A15  ", "A20  ", "A23  ",
        "A25  ", "A30  ", "A40  ", "A50  ", "A60  ", "A99  ", "M20  ", "N01  ", "N02  ", "N03  ", "N05  ",
        "N06  ", "n01  ", "n02  ", "n03  ", "n04  ", "n05  ", "F10  ", "D0102", "D0103", "D0202", "D0302",
        "D0502", "D0602", "D0702", "D0703", "D1003", "D1102", "B0105", "LA1  ", "LA2  ", "LA3  "};
    const QStringList cabeceras = {"****02", "****03", "****04", "****05", "****06", "****07",
                                   "****11", "****20", "600010", "700010", "800009"};
    // Walks through the windows the dictionary itself lists, so a new window is covered without
    // touching this test, provided its type codes and list headers are among those above.
    for (const QString& ventana : VentanasDiccionario()) {
        for (const DefinicionCampo& c : DefineCamposMnt(ventana)) {
            SCOPED_TRACE((ventana + QLatin1Char(' ') + c.columna).toStdString());
            // Codes are compared with their padding: they are five characters long, and "A01"
            // without its two blanks would not be found.
            EXPECT_TRUE(enUso.contains(c.tipo.codigo()));
            EXPECT_FALSE(c.columna.isEmpty());
            // The highest index belongs to Conceptos, whose 200 fields run from 0 to 199.
            EXPECT_LE(c.indice, 199);
            // The letter L marks a coded field, which needs a known header and at least one pair
            // of code and text. The other types carry "@" in place of a list.
            if (c.tipo.letra() == QLatin1Char('L')) {
                EXPECT_TRUE(cabeceras.contains(c.lista.cabecera()));
                EXPECT_FALSE(c.lista.pares().isEmpty());
            } else {
                EXPECT_EQ(c.lista.texto(), QStringLiteral("@"));
            }
        }
    }
}

TEST(DefineCamposMnt, ListasDeLosCamposCodificados) {
    struct Caso { const char* ventana; const char* columna; const char* tipo; const char* cabecera; const char* lista; };
    // The same column name may be bound differently by window: PagoHipoteca is LA1 with the list
    // HIPOTECA in EntradaDatos, but LA2 with SINO in Socios. That is why a case names both.
    const Caso casos[] = {
        {"EntradaDatos", "IvaTrimestre4", "LA1  ", "****02", "IVA4TRI"},
        {"EntradaDatos", "PagoHipoteca", "LA1  ", "****02", "HIPOTECA"},
        {"Socios", "PagoHipoteca", "LA2  ", "****02", "SINO"},
        {"IVA", "ClaveActividad", "LA3  ", "****11", "CLAVEACTIVIDAD"},
        {"IVA", "Regimen", "LA1  ", "****06", "REGIVA"},
        {"Directa", "Regimen", "LA1  ", "****02", "REGIMEN"},
        {"BInversion", "Metodo", "LA2  ", "600010", "METODOBIEN"},
        {"BInversion", "CausaBaja", "LA2  ", "****07", "BAJABIEN"},
        {"BInversion", "TipoActividad", "LA1  ", "****05", "TIPOACTIBIEN"},
        {"Representantes", "Clase", "LA2  ", "****04", "CLASEREPRE"},
        {"CliPro", "CodigoSituacion", "LA1  ", "****05", "SITUACIONCLAVE"},
        {"Conceptos", "IVAGasto3", "LA2  ", "****03", "EXENTO"},
        {"Conceptos", "ClaveIngreso20", "LA3  ", "800009", "CLAVEINGRESO"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.ventana) + " " + c.columna);
        const QList<DefinicionCampo> campos = DefineCamposMnt(QString::fromLatin1(c.ventana));
        const DefinicionCampo* d = buscar(campos, QString::fromLatin1(c.columna));
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->tipo.codigo(), QString::fromLatin1(c.tipo));
        // A stored list is its six-character header followed directly by the text AsignaLista
        // gives for the name, so both halves are checked in one comparison.
        EXPECT_EQ(d->lista.texto(), QString::fromLatin1(c.cabecera) + AsignaLista(QString::fromLatin1(c.lista)));
    }
}

TEST(DefineCamposMnt, BucleDeConceptos) {
    const QList<DefinicionCampo> campos = DefineCamposMnt(QStringLiteral("Conceptos"));
    struct Caso { const char* columna; int indice; const char* tipo; };
    // The fields come in blocks of twenty, and the index is the start of the block plus the number
    // in the name minus one: ClaveGasto7 is 180 + 6 = 186 and RentaIngreso20 is 20 + 19 = 39.
    // First and last members of blocks are picked to catch a loop that is off by one.
    const Caso casos[] = {
        {"DescripcionIngreso1", 0, "A15  "}, {"RentaIngreso20", 39, "LA2  "}, {"347Ingreso1", 60, "LA2  "},
        {"ClaveIngreso1", 80, "LA3  "},      {"DescripcionGasto20", 119, "A15  "}, {"347Gasto1", 160, "LA2  "},
        {"ClaveGasto7", 186, "LA3  "},       {"ClaveGasto20", 199, "LA3  "},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.columna);
        const DefinicionCampo* d = buscar(campos, QString::fromLatin1(c.columna));
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->indice, c.indice);
        EXPECT_EQ(d->tipo.codigo(), QString::fromLatin1(c.tipo));
    }
    // The result can be used without a null check because the loop above has already required
    // ClaveGasto7 to exist.
    EXPECT_EQ(buscar(campos, QStringLiteral("ClaveGasto7"))->lista.cabecera(), QStringLiteral("700010"));
    // Numbers in the names have no leading zero.
    EXPECT_EQ(buscar(campos, QStringLiteral("DescripcionIngreso01")), nullptr);
    for (const DefinicionCampo& c : campos) EXPECT_EQ(c.ayuda, 0);
}

TEST(DefineCamposMnt, IdentificadoresDeAyuda) {
    // Maps each field index of a window to its help number, so the rules below can be written in
    // terms of the index.
    auto ayudas = [](const char* ventana) {
        std::map<int, int> r;
        for (const DefinicionCampo& c : DefineCamposMnt(QString::fromLatin1(ventana))) r[c.indice] = c.ayuda;
        return r;
    };
    // In these windows the help number is the field's own index.
    for (const char* v : {"EntradaDatos", "CliPro", "Perceptores"})
        for (const auto& [i, ayuda] : ayudas(v)) EXPECT_EQ(ayuda, i) << v;
    // Here only the first field has help, with number 1; the others have 0.
    for (const char* v : {"IVA", "IGIC", "Directa"}) {
        for (const auto& [i, ayuda] : ayudas(v)) EXPECT_EQ(ayuda, i == 0 ? 1 : 0) << v << " " << i;
    }
    const auto socios = ayudas("Socios");
    for (const auto& [i, ayuda] : socios) {
        // Three groups: 15 and 22 to 24 share number 2, 20 and 42 use their own index, and the
        // rest have 0.
        const int esperado = (i == 15 || i == 22 || i == 23 || i == 24) ? 2 : (i == 20 || i == 42) ? i : 0;
        EXPECT_EQ(ayuda, esperado) << i;
    }
    const auto modulos = ayudas("ModulosEmpre");
    // Field 35 and those from 72 upwards use their own index.
    for (const auto& [i, ayuda] : modulos) EXPECT_EQ(ayuda, (i == 35 || i >= 72) ? i : 0) << i;
    const auto agrarias = ayudas("Agrarias");
    for (const auto& [i, ayuda] : agrarias) EXPECT_EQ(ayuda, (i <= 7 || i == 31) ? i : 0) << i;
    for (const char* v : {"BInversion", "Representantes", "Epigrafes", "Regula", "RegulaIGIC"})
        for (const auto& [i, ayuda] : ayudas(v)) EXPECT_EQ(ayuda, 0) << v << " " << i;
}

TEST(DefineCamposMnt, ColumnasDeCamposConocidos) {
    // Found by index, not by column, because an index has meaning only within its window:
    // ArrendadoGastos4T is 65 in CliPro and 19 in ImportesTrimestrales. Names are compared letter
    // by letter, so IndiceInciio has to be spelled here just as the dictionary spells it.
    struct Caso { const char* ventana; int indice; const char* columna; const char* tipo; };
    const Caso casos[] = {
        {"EntradaDatos", 0, "Codigo", "A09  "},       {"EntradaDatos", 42, "FechaValidezNIF", "F10  "},
        {"ModulosEmpre", 41, "IndicePequeñaDimension", "D0102"}, {"ModulosEmpre", 68, "IndiceEspeciaRegularizado", "D0102"},
        {"IGIC", 42, "Precio1", "D1003"},            {"IGIC", 74, "HayRegularizacion", "n02  "},
        {"IGIC", 72, "CuotaOtrosPaises", "D1102"},
        {"IVA", 9, "IndiceAgricola", "B0105"},       {"Directa", 12, "IngresoTrimestre4", "D1102"},
        {"Agrarias", 14, "Tipo2Trimestre4", "D1102"}, {"BInversion", 29, "ImporteSetiembre", "D1102"},
        {"BInversion", 12, "Años", "D0202"},         {"Socios", 32, "PorcentajeParticipacion4T", "D0202"},
        {"Perceptores", 20, "AñoNacimiento", "n04  "}, {"Perceptores", 32, "HijosMenor3ParteEntera", "N01  "},
        {"RegulaIGIC", 10, "Cant3", "D0602"},         {"RegulaIGIC", 22, "CuotaOPaises", "D1102"},
        {"RegulaModulos", 27, "IndiceInciio", "D0102"}, {"Epigrafes", 8, "Descrip7L", "A23  "},
        {"CliPro", 65, "ArrendadoGastos4T", "D1102"}, {"ImportesTrimestrales", 19, "ArrendadoGastos4T", "D1102"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.ventana) + " " + std::to_string(c.indice));
        const QList<DefinicionCampo> campos = DefineCamposMnt(QString::fromLatin1(c.ventana));
        const auto it = std::find_if(campos.begin(), campos.end(), [&](const DefinicionCampo& d) { return d.indice == c.indice; });
        // Ends the test when the index is absent, before the iterator is dereferenced.
        ASSERT_NE(it, campos.end());
        // Column names such as "Años" hold letters outside ASCII and are read as UTF-8; the type
        // codes are plain ASCII.
        EXPECT_EQ(it->columna, QString::fromUtf8(c.columna));
        EXPECT_EQ(it->tipo.codigo(), QString::fromLatin1(c.tipo));
    }
}

}  // namespace
}  // namespace tesmira::mnt
