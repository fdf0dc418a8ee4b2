/*
 * Checks which movements the imports of models 110 and 115 read and how they add them up into
 * boxes. Each test inserts rows through pago, runs importarModelo for a period and compares the
 * resulting boxes. Rows stay in the table until vaciar is called, so later imports in the same
 * test also see the earlier ones.
 */
#include <gtest/gtest.h>

#include "prueba_fraccionados.h"

namespace tesmira::pruebas {
namespace {

class Retenciones : public Fraccionados {
protected:
    // The defaults describe a class F movement of A01 in the first quarter of 2024, so a case
    // names only what sets it apart. Designated initialisers must follow the order of declaration;
    // moving a field here breaks the cases that use it.
    struct Pago {
        const char* clase = "F";
        double base = 0, retencion = 0;
        const char* nif = "";
        QDate fecha{2024, 2, 10};
        const char* tipoIG = "G";
        const char* regimen = "G";
        const char* codigo = "A01";
        const char* caja = "";
        QDate cobro{};
        double base2 = 0;
    };
    void pago(const Pago& p) {
        // Without a collection date the column is stored as null, not as an invalid date.
        const db::Value cobro = p.cobro.isValid() ? db::Value(p.cobro) : db::Value(nullptr);
        insertar(datos.apl(), "Movimientos",
                 {{"Codigo", p.codigo}, {"TipoIG", p.tipoIG}, {"RegimenIva", p.regimen}, {"ClaseMov", p.clase},
                  {"Fecha", p.fecha}, {"BaseImponible1", eur(p.base)}, {"BaseImponible2", eur(p.base2)},
                  {"Retencion", eur(p.retencion)}, {"NifClienteProveedor", p.nif}, {"ClaveCriterioCaja", p.caja},
                  {"FechaCobroCriterioCaja", cobro}});
    }
    // A box missing from the map must be zero, so an amount landing in the wrong box fails even
    // when the expected boxes are right.
    static void comprobar(const Importado& r, const std::map<int, double>& esperadas, int desde, int hasta) {
        for (int b = desde; b <= hasta; ++b) {
            const auto it = esperadas.find(b);
            EXPECT_DOUBLE_EQ(r.n(b), it == esperadas.end() ? 0.0 : it->second) << "casilla " << b;
        }
    }
};

TEST_F(Retenciones, Modelo110PorClaseYPerceptor) {
    struct Caso {
        const char* nombre;
        const char* periodo;
        std::vector<Pago> pagos;
        std::map<int, double> esperadas;
    };
    // In the first case one payee adds 1000 + 500 + 100 + 200 = 1800, and the 900 without
    // withholding is left out; class E rows count without it, and each row without NIF is a payee
    // of its own. Payees are counted per group, so 33333333P appears in both box 7 and box 1. For
    // February, the 400 dated in March counts because it was collected on 3 February: 100 + 400 =
    // 500.
    const std::vector<Caso> casos = {
        {"profesional con y sin retencion", "1",
         {{.base = 1000, .retencion = 150, .nif = "11111111H"},
          {.base = 500, .retencion = 75, .nif = "11111111H", .base2 = 100},
          {.base = 200, .retencion = 30, .nif = "11111111H"},
          {.base = 900, .nif = "22222222J"}},
         {{7, 1}, {8, 1800}, {9, 255}}},
        {"trabajadores sin NIF cuentan cada uno", "1",
         {{.clase = "E", .base = 1200, .retencion = 180}, {.clase = "E", .base = 800}},
         {{1, 2}, {2, 2000}, {3, 180}}},
        {"resto de movimientos y dos perceptores", "1",
         {{.clase = "+", .base = 300, .retencion = 45, .nif = "33333333P"},
          {.clase = "F", .base = 100, .retencion = 15, .nif = "44444444A", .regimen = "R"},
          {.clase = "E", .base = 700, .retencion = 70, .nif = "33333333P", .regimen = "E"}},
         {{7, 2}, {8, 400}, {9, 60}, {1, 1}, {2, 700}, {3, 70}}},
        {"lo que no se lee", "1",
         {{.clase = "A", .base = 1000, .retencion = 190, .nif = "1"},
          {.base = 1000, .retencion = 150, .nif = "2", .tipoIG = "I"},
          {.base = 1000, .retencion = 150, .nif = "3", .regimen = "X"},
          {.base = 1000, .retencion = 150, .nif = "4", .codigo = "B02"},
          {.base = 1000, .retencion = 150, .nif = "5", .fecha = QDate(2024, 4, 1)},
          {.base = 10, .retencion = 1, .nif = "6"}},
         {{7, 1}, {8, 10}, {9, 1}}},
        {"un mes", "02",
         {{.base = 100, .retencion = 15, .nif = "7", .fecha = QDate(2024, 2, 29)},
          {.base = 200, .retencion = 30, .nif = "8", .fecha = QDate(2024, 3, 1)},
          {.base = 400, .retencion = 60, .nif = "9", .fecha = QDate(2024, 3, 1), .caja = "Z",
           .cobro = QDate(2024, 2, 3)}},
         {{7, 2}, {8, 500}, {9, 75}}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        // Without this, each case would add up the rows of the previous ones.
        vaciar();
        for (const Pago& p : c.pagos) pago(p);
        const Importado r = importarModelo("110", {.periodo = c.periodo});
        ASSERT_EQ(r.fin, forms::FinImportacion::Completa);
        comprobar(r, c.esperadas, 1, 25);
        EXPECT_EQ(r.t(37), "SORIA");
        // Day and year are those of the day the import runs, not of the 2024 movements.
        EXPECT_DOUBLE_EQ(r.n(40), QDate::currentDate().year());
        EXPECT_DOUBLE_EQ(r.n(38), QDate::currentDate().day());
        EXPECT_FALSE(r.t(39).isEmpty());
    }
    EXPECT_TRUE(mensajes().isEmpty());
}

TEST_F(Retenciones, SinPagosSoloElAnio) {
    for (const char* modelo : {"110", "115"}) {
        SCOPED_TRACE(modelo);
        // Dated 1 May, the row lies outside the period imported, so there are rows in the table
        // but none to read. The import still ends as complete and fills in the year.
        pago({.clase = "A", .base = 1000, .fecha = QDate(2024, 5, 1)});
        guion.esperarMensaje("No existen datos para realizar la importación");
        const Importado r = importarModelo(modelo);
        EXPECT_EQ(r.fin, forms::FinImportacion::Completa);
        const int anio = QString(modelo) == "110" ? 40 : 31;
        EXPECT_DOUBLE_EQ(r.n(anio), QDate::currentDate().year());
        EXPECT_DOUBLE_EQ(r.n(1), 0);
        EXPECT_DOUBLE_EQ(r.n(2), 0);
    }
}

TEST_F(Retenciones, Modelo115MensualOTrimestral) {
    datos.gen().execute("UPDATE " + datos.gen().table("Contribuyentes") +
                        " SET BancoIBAN='ES76', BancoEntidad='0049', BancoOficina='1500', BancoDC='05', "
                        "BancoCuenta='1234567890' WHERE Codigo='A01'");
    for (const char* codigo : {"A01", "B02"}) {
        // Each base doubles the one before, so a total reveals exactly which rows were added. The
        // withholding is 19% of the base.
        const auto alquiler = [&](int mes, double base, const char* nif, const char* caja = "", QDate cobro = {}) {
            pago({.clase = "A", .base = base, .retencion = base * 0.19, .nif = nif, .fecha = QDate(2024, mes, 5),
                  .codigo = codigo, .caja = caja, .cobro = cobro});
        };
        alquiler(1, 100, "11111111H");
        alquiler(2, 200, "11111111H");
        alquiler(3, 400, "22222222J");
        alquiler(2, 800, "33333333P", "Z", QDate(2024, 3, 7));  // collected in March
        alquiler(3, 1600, "44444444A", "Z", QDate(2024, 4, 7));
        alquiler(4, 3200, "55555555K");
    }
    pago({.clase = "A", .base = 50, .retencion = 9.5, .tipoIG = "I"});
    struct Caso {
        const char* codigo;
        const char* periodo;
        int perceptores;
        double base;
    };
    // Two digits mean a month and one a quarter. March for B02 is 400 + 800, the latter by its
    // collection date; the second quarter for A01 is 3200 + 1600, collected in April. In the first
    // quarter 11111111H pays twice but counts once.
    const Caso casos[] = {{"B02", "03", 2, 1200}, {"B02", "02", 1, 200}, {"A01", "1", 3, 1500},
                          {"A01", "2", 2, 4800}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.codigo) + " " + c.periodo);
        const Importado r = importarModelo("115", {.periodo = c.periodo, .nif = c.codigo, .codigo = c.codigo});
        ASSERT_EQ(r.fin, forms::FinImportacion::Completa);
        const double retencion = c.base * 0.19;
        comprobar(r, {{1, c.perceptores}, {2, c.base}, {3, retencion}, {5, retencion}, {6, retencion}}, 1, 6);
        EXPECT_DOUBLE_EQ(r.n(31), QDate::currentDate().year());
        // The five parts of the account are joined by two blanks, so with no account only the four
        // separators remain, eight blanks.
        EXPECT_EQ(r.t(7), QString(c.codigo) == "A01" ? "ES76  0049  1500  05  1234567890" : "        ");
    }
}

}  // namespace
}  // namespace tesmira::pruebas
