// The boxes the instalment and withholding imports write, held against what the
// shipped layout ties each cell to: the design field the box stands for, by its
// printed label or by its record and Nº, or no design field at all.
#include <set>

#include <gtest/gtest.h>

#include "prueba_fraccionados.h"

namespace tesmira::pruebas {
namespace {


using Sentidos = std::map<int, Sentido>;

// Maps the boxes of form 130 to the meaning comprobar holds them to. The lambda builds the map
// once, on the first call, and later calls return the same object. An entry with a label or a
// field also demands that the box be written. A ninguno entry lets the box stay empty, but if it
// is written its cell must not be tied to a design field.
const Sentidos& sentidos130() {
    static const Sentidos m = [] {
        Sentidos r;
        static const char* const etiquetas[] = {"[01]", "[02]", "[03]", "[04]", "[05]", "[06]",
                                                "[07]", "[08]", "[09]", "[10]", "[11]", "[12]"};
        // The array counts from 0 and the boxes from 1, so box 1 takes "[01]" and box 12 takes
        // "[12]".
        for (int b = 1; b <= 12; ++b) r[b] = Sentido::label(etiquetas[b - 1]);
        r[35] = Sentido::label("[13]");  // the previous year's yield reduction
        r[31] = Sentido::label("[14]");
        r[32] = Sentido::label("[15]");  // negatives of earlier quarters
        r[36] = Sentido::label("[16]");  // housing
        r[33] = Sentido::label("[17]");
        r[15] = Sentido::label("[19]");
        // Past 12 the box number and the printed label part ways: label [13] belongs to box 35
        // above, while box 13 has no design field.
        r[13] = Sentido::ninguno();
        r[23] = Sentido::campo("DR 13001", 33);  // the account
        for (int b : {26, 27, 28, 29}) r[b] = Sentido::ninguno();
        return r;
    }();
    return m;
}

// Box and label drift apart here: box 1 is [02], and box 8 is [10] because [09] belongs to box 49.
// The activity blocks take boxes 27 to 42 and fields 13 to 28, four per block, so box 31 (k = 4)
// is field 17, the heading of the second block.
const Sentidos& sentidos131() {
    static const Sentidos m = [] {
        Sentidos r;
        const std::pair<int, const char*> etiquetas[] = {{1, "[02]"},  {2, "[03]"},  {3, "[04]"}, {4, "[05]"},
                                                         {5, "[06]"},  {6, "[07]"},  {7, "[08]"}, {49, "[09]"},
                                                         {8, "[10]"},  {9, "[11]"},  {44, "[12]"}, {10, "[13]"},
                                                         {12, "[15]"}};
        for (const auto& [b, e] : etiquetas) r[b] = Sentido::label(e);
        // Four activity blocks: heading, yield, percentage, quota.
        for (int k = 0; k < 16; ++k) r[27 + k] = Sentido::campo("Pág. 1", 13 + k);
        r[52] = Sentido::campo("Pág. 1", 43);  // ordinary farms
        r[53] = Sentido::campo("Pág. 1", 44);  // young farmers: priority farms
        r[54] = Sentido::campo("Pág. 1", 46);  // Ceuta and Melilla
        r[55] = Sentido::campo("Pág. 1", 47);
        r[56] = Sentido::campo("Pág. 1", 56);  // band of the previous year's yield
        r[61] = Sentido::campo("Pág. 1", 62);  // housing of earlier quarters
        r[50] = Sentido::campo("Pág. 1", 12);  // disability
        r[51] = Sentido::campo("DPA", 8);      // share
        r[16] = Sentido::campo("DID", 5);      // account
        r[13] = Sentido::ninguno();
        for (int b : {21, 22, 23, 24, 57, 58, 59, 60}) r[b] = Sentido::ninguno();
        return r;
    }();
    return m;
}

const Sentidos& sentidos110() {
    static const Sentidos m = [] {
        Sentidos r;
        // Field number is box number plus 11: boxes 1 to 3 are fields 12 to 14, and boxes 7 to 9
        // are fields 18 to 20. Box 26 does not follow this and has its own line.
        for (int b : {1, 2, 3, 7, 8, 9}) r[b] = Sentido::campo("dr M11101", 11 + b);
        r[26] = Sentido::campo("dr M11101", 45);
        for (int b : {37, 38, 39, 40}) r[b] = Sentido::ninguno();
        return r;
    }();
    return m;
}

const Sentidos& sentidos115() {
    static const Sentidos m = [] {
        Sentidos r;
        // Boxes 1 to 3 are fields 12 to 14, but the distance of 11 does not hold for boxes 6 and
        // 7, which are fields 16 and 19.
        for (int b : {1, 2, 3}) r[b] = Sentido::campo("DR 11501", 11 + b);
        r[6] = Sentido::campo("DR 11501", 16);
        r[5] = Sentido::ninguno();
        r[7] = Sentido::campo("DR 11501", 19);
        for (int b : {29, 30, 31}) r[b] = Sentido::ninguno();
        return r;
    }();
    return m;
}

// Gathers the boxes filled by one or more imports of a form and then compares their union with the
// form's table. One set of rows need not fill every expected box, so a test calls anotar after
// each import and comprobar once at the end.
class CasillasFraccionados : public Fraccionados {
protected:
    // The bank account and the disability feed boxes that the tables expect to be written. The
    // UPDATE only changes an existing row of A01, so it has to follow the base set-up.
    void SetUp() override {
        Fraccionados::SetUp();
        datos.gen().execute("UPDATE " + datos.gen().table("Contribuyentes") +
                            " SET BancoIBAN='ES76', BancoEntidad='0049', BancoOficina='1500', BancoDC='05', "
                            "BancoCuenta='1234567890', Discapacidad=40 WHERE Codigo='A01'");
    }
    // The page-1 boxes holding something after the import.
    void anotar(const Importado& r) {
        // A failed ASSERT leaves this helper, not the test: the boxes of that import are then not
        // added, and comprobar may report them as unwritten too.
        ASSERT_EQ(r.fin, forms::FinImportacion::Completa);
        const auto& h = r.im.hoja(1);
        // Slots are read up to the first empty one. A box that received a zero or an empty text
        // does not count as written, so test rows need amounts that give non-zero results.
        // MapaInverso turns the slot into its box number; its sheet index starts at 0, while
        // hoja() starts at 1.
        for (int s = 0; s < forms::kSlotsVisitados && !h.Campos[s].vacio(); ++s)
            if (h.Campos[s].ValorNume != 0 || !h.Campos[s].ValorAlfa.isEmpty())
                escritas.insert(r.im.MapaInverso[0][s]);
    }
    // Checks both directions: a box with a label or field must have been written and its cell must
    // match, and a written box must appear in the table.
    void comprobar(const QString& modelo, const Sentidos& sentidos) {
        const auto& m = fuenteDe(modelo);
        for (const auto& [b, s] : sentidos) {
            const auto* celda = celdaFuente(m, QStringLiteral("1"), 1, b);
            if (!escritas.count(b)) {
                if (s.etiqueta || s.registro) ADD_FAILURE() << "casilla " << b << " no se escribe";
                continue;
            }
            // The cell is dereferenced below, so a missing one ends the whole comparison here,
            // including the final loop over the written boxes.
            ASSERT_TRUE(celda) << "casilla " << b;
            if (s.etiqueta) {
                EXPECT_EQ(celda->etiqueta, QString::fromLatin1(s.etiqueta)) << "casilla " << b;
            } else if (s.registro) {
                // Record names such as "Pág. 1" hold accented letters, hence UTF-8 here, where the
                // plain labels above do with Latin-1.
                EXPECT_EQ(celda->registro, QString::fromUtf8(s.registro)) << "casilla " << b;
                EXPECT_EQ(celda->numero, s.numero) << "casilla " << b;
            } else {
                EXPECT_FALSE(celda->ligada()) << "casilla " << b << ": " << celda->texto.toStdString();
            }
        }
        // Catches an import that starts writing a box nobody has given a meaning.
        for (int b : escritas) EXPECT_TRUE(sentidos.count(b)) << "casilla " << b << " sin sentido";
    }
    std::set<int> escritas;
};

// Two imports make up the union: the first row has ordinary activity amounts, the second only
// agrarian ones. The tables are emptied in between, but escritas is kept.
TEST_F(CasillasFraccionados, Modelo130) {
    // Housing, earlier quarters, withholdings and the yield reduction.
    fila("Actividades Directas", {{"CodigoPostal", "42001"}, {"CoeficienteGastos", eur(5)},
                                  {"IngresoTrimestre1", eur(10000)}, {"GastosTrimestre2", eur(2000)},
                                  {"RetencionTrimestre2", eur(100)}, {"NetoAnterior", eur(10500)}});
    // Amounts stored for period 1, while the imports below ask for period 2, so they count as an
    // earlier quarter. The negative one is there for the box of earlier negatives, 32.
    liquidacion(datos.apl(), "EA01", "130E", "1", 1, 7, 50);
    liquidacion(datos.apl(), "EA01", "130E", "1", 1, 15, -100);
    anotar(importarModelo("130", {.periodo = "2", .hipoteca = "Sí"}));
    // The agrarian activities.
    vaciar();
    fila("Actividades Directas", {{"CodigoPostal", "42001"}, {"AgrariasIngresoTrimestre2", eur(5000)},
                                  {"AgrariasRetencionTrimestre2", eur(20)}, {"NetoAnterior", eur(20000)}});
    anotar(importarModelo("130", {.periodo = "2"}));
    comprobar("130", sentidos130());
}

TEST_F(CasillasFraccionados, Modelo131) {
    // Five activities, one more than the four blocks that the table of form 131 describes.
    for (const char* e : {"6731", "6732", "6733", "6734", "6735"})
        fila("Modulos Empresariales", {{"Epigrafe", e}, {"Descripcion", "BAR"}, {"DiasTrimestre2", 30},
                                       {"NetoActividad", eur(3000)}, {"PorcentajeAplicado", eur(4)},
                                       {"CuotaTrimestre2", eur(120)}, {"NetoAnterior", eur(2000)}});
    fila("Modulos Agrarios", {{"Epigrafe", "9999"}, {"IngresosTrimestre2", eur(1000)},
                              {"RetencionTrimestre2", eur(10)}, {"NetoAnterior", eur(0)}});
    insertar(datos.apl(), "Movimientos",
             {{"Codigo", "A01"}, {"TipoActividad", "E"}, {"TipoIG", "I"}, {"ClaseMov", "+"}, {"RegimenIva", "S"},
              {"Fecha", QDate(2024, 5, 2)}, {"Retencion", eur(5)}, {"ClaveCriterioCaja", ""}});
    liquidacion(datos.apl(), "EA01", "131E", "1", 1, 12, -50);
    liquidacion(datos.apl(), "EA01", "131E", "1", 1, 44, 20);
    anotar(importarModelo("131", {.periodo = "2", .hipoteca = "Sí"}));
    // Each agrarian rate.
    const std::pair<const char*, const char*> agrarias[] = {{"No", "42001"}, {"Sí", "42001"}, {"No", "51001"},
                                                             {"Sí", "52001"}};
    // One run per mix of young farmer and postal code, where 51 and 52 are Ceuta and Melilla.
    // Boxes 52 to 55 are all expected by the table, so dropping a run can leave one of them
    // unwritten and fail the test.
    for (const auto& [jovenes, cp] : agrarias) {
        vaciar();
        fila("Modulos Agrarios", {{"Epigrafe", "A0112"}, {"IndiceJovenes", jovenes}, {"CodigoPostal", cp},
                                  {"IngresosTrimestre2", eur(1000)}, {"NetoAnterior", eur(20000)}});
        anotar(importarModelo("131", {.periodo = "2"}));
    }
    comprobar("131", sentidos131());
}

TEST_F(CasillasFraccionados, Modelos110Y115) {
    for (const char* clase : {"F", "E", "A"})
        insertar(datos.apl(), "Movimientos",
                 {{"Codigo", "A01"}, {"TipoIG", "G"}, {"RegimenIva", "G"}, {"ClaseMov", clase},
                  {"Fecha", QDate(2024, 2, 2)}, {"BaseImponible1", eur(1000)}, {"Retencion", eur(150)},
                  {"NifClienteProveedor", "11111111H"}, {"ClaveCriterioCaja", ""}});
    anotar(importarModelo("110"));
    comprobar("110", sentidos110());
    // Without this the boxes of form 110 would be judged by the table of 115: box 26, for one, has
    // no entry there and would fail as having no meaning.
    escritas.clear();
    anotar(importarModelo("115"));
    comprobar("115", sentidos115());
}

}  // namespace
}  // namespace tesmira::pruebas
