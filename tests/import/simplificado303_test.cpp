/*
 * Checks what the 303 importer writes on pages 2 to 5 from a taxpayer's VAT activities, entries
 * and stored quarterly returns. Each test first puts its rows in the scratch database, then
 * imports into a blank form and reads the cells back by page and box. A box can hold a number and
 * a text at once, so the same box may be checked for both. The fixture is built anew for each
 * test, but its database and dialog script last through a test, so rows and expected messages must
 * be in place before the import.
 */
#include <gtest/gtest.h>

#include "prueba_importar.h"

namespace tesmira::pruebas {
namespace {

class Simplificado303 : public ImportacionPrueba {
protected:
    // EXPECT is used because the fatal ASSERT macros need a function returning void; after a
    // failed import the caller therefore still goes on to check the form.
    forms::ImpresoAbierto importado(const QString& periodo) {
        forms::ImpresoAbierto im = formaDe(fuente303(), periodo);
        EXPECT_EQ(importar(im, periodo), forms::FinImportacion::Completa);
        return im;
    }
};

// Activities fill two blocks a page from page 2, in the order they were added, with the second
// block's epigraph and modules 38 boxes further on (10 and 48). The general one takes no block, so
// the third simplified one opens page 3. Epigraph texts keep four characters, trimmed: "69191"
// gives 6919 and "722 1" gives 722.
TEST_F(Simplificado303, ActividadesDeModulosPorBloques) {
    actividad({{"Regimen", "S"}, {"TipoActividad", "E"}, {"Epigrafe", "6731"}, {"Unidad1", eur(2)},
               {"Precio1", eur(100.555)}, {"Unidad2", eur(1.5)}, {"Precio2", eur(10)}, {"CuotaTrimestre1", eur(40)},
               {"DiasTrimestre1", 0}, {"NumEmpleadosIniciales", 3}, {"HorasTitular", 1800}});
    actividad({{"Regimen", "S"}, {"TipoActividad", "E"}, {"Epigrafe", "722 1"}, {"Unidad1", eur(1)},
               {"Precio1", eur(50)}, {"DiasTrimestre1", 99}});
    actividad({{"Regimen", "G"}, {"TipoActividad", "E"}, {"Epigrafe", "5011"}, {"Unidad1", eur(9)}});  // general
    actividad({{"Regimen", "S"}, {"TipoActividad", "E"}, {"Epigrafe", "69191"}, {"Unidad1", eur(3)},
               {"Precio1", eur(1)}});
    const auto im = importado("1");
    EXPECT_EQ(im.texto(2, 10), "6731");
    EXPECT_DOUBLE_EQ(im.numero(2, 11), 2);
    // 2 x 100.555 is 201.11; a price rounded to cents beforehand would give 201.10 or 201.12. With
    // 1.5 x 10 = 15 the block's total is 216.11.
    EXPECT_DOUBLE_EQ(im.numero(2, 12), 201.11);
    EXPECT_DOUBLE_EQ(im.numero(2, 13), 1.5);
    EXPECT_DOUBLE_EQ(im.numero(2, 14), 15);
    EXPECT_DOUBLE_EQ(im.numero(2, 25), 216.11);
    EXPECT_DOUBLE_EQ(im.numero(2, 29), 40);
    // 0 stored days mean the whole quarter, 31 + 29 + 31 = 91 in 2024.
    EXPECT_DOUBLE_EQ(im.numero(2, 91), 91);
    EXPECT_DOUBLE_EQ(im.numero(2, 102), 1800);
    EXPECT_EQ(im.texto(2, 12), "F");
    EXPECT_EQ(im.texto(2, 48), "722");
    EXPECT_DOUBLE_EQ(im.numero(2, 48), 2);
    EXPECT_DOUBLE_EQ(im.numero(2, 50), 50);
    EXPECT_DOUBLE_EQ(im.numero(2, 119), 0);  // 99: not active in the quarter
    EXPECT_EQ(im.texto(3, 10), "6919");
    EXPECT_DOUBLE_EQ(im.numero(3, 10), 2);
    EXPECT_DOUBLE_EQ(im.numero(3, 12), 3);
    EXPECT_EQ(im.texto(3, 48), "");
}

// A block is taken by its activity even when its quotas come to 0.
TEST_F(Simplificado303, ActividadSinCuotasConservaSuBloque) {
    actividad({{"Regimen", "S"}, {"TipoActividad", "E"}, {"Epigrafe", "6411"}});
    actividad({{"Regimen", "S"}, {"TipoActividad", "E"}, {"Epigrafe", "6412"}, {"Unidad1", eur(1)},
               {"Precio1", eur(7)}});
    const auto im = importado("2");
    EXPECT_EQ(im.texto(2, 10), "6411");
    // The total cannot tell whether a block is free: choosing by it would write 6412 over 6411.
    EXPECT_DOUBLE_EQ(im.numero(2, 25), 0);
    EXPECT_EQ(im.texto(2, 48), "6412");
    EXPECT_DOUBLE_EQ(im.numero(2, 50), 7);
}

TEST_F(Simplificado303, ComisionDeLoteriasYDias) {
    struct Caso {
        const char* periodo;
        int dias;
        double diasEsperados;
    };
    for (const Caso& c : {Caso{"1", 0, 91}, Caso{"2", 0, 91}, Caso{"3", 0, 92}, Caso{"3", 45, 45}}) {
        SCOPED_TRACE(c.periodo);
        // The cases share one database, and a row left from the previous case would hold the first
        // block.
        datos.ws().execute("DELETE FROM apl.Iva");
        const QString q = QString::fromLatin1(c.periodo);
        // The column names depend on the quarter. The byte arrays behind constData() live only
        // until this statement ends, so the names must not be kept after the call.
        actividad({{"Regimen", "S"}, {"TipoActividad", "E"}, {"Epigrafe", "6522"}, {"Unidad1", eur(1)},
                   {"Precio1", eur(10)}, {"Unidad2", eur(1)}, {"Precio2", eur(20)}, {"Unidad3", eur(1)},
                   {"Precio3", eur(30)}, {"Unidad5", eur(1)}, {"Precio5", eur(50)},
                   {("LoteriaTrimestre" + q).toUtf8().constData(), eur(1000)},
                   {("DiasTrimestre" + q).toUtf8().constData(), c.dias}});
        const auto im = importado(q);
        EXPECT_DOUBLE_EQ(im.numero(2, 17), 1000);  // module 4, the first without a quota
        // The commission is 21% of 1000. The total then adds all five modules: 10 + 20 + 30 + 210
        // + 50 = 320.
        EXPECT_DOUBLE_EQ(im.numero(2, 18), 210);
        EXPECT_DOUBLE_EQ(im.numero(2, 20), 50);
        EXPECT_DOUBLE_EQ(im.numero(2, 25), 320);
        EXPECT_DOUBLE_EQ(im.numero(2, 91), c.diasEsperados);
    }
}

TEST_F(Simplificado303, CuotasSimplificadasYActividadAgraria) {
    actividad({{"Regimen", "S"}, {"TipoActividad", "A"}, {"Epigrafe", "A0112"}, {"IngresosTrimestre2", eur(1000)},
               {"IndiceAgricola", 0.0875}, {"CuotaDevengada2", eur(87.5)}, {"CuotaTrimestre2", eur(20)}});
    // Income in the first quarter only, so the import of the second leaves this activity out.
    actividad({{"Regimen", "S"}, {"TipoActividad", "A"}, {"Epigrafe", "A0199"}, {"IngresosTrimestre1", eur(5)}});
    asiento({.regimen = "S", .clase = "B", .fecha = QDate(2024, 5, 5), .lineas = {{100, 21, 21}}});
    const auto im = importado("2");
    EXPECT_DOUBLE_EQ(im.numero(2, 2), 12);
    EXPECT_DOUBLE_EQ(im.numero(2, 3), 1000);
    EXPECT_DOUBLE_EQ(im.numero(2, 4), 0.0875);
    // 1000 x 0.0875 equals the stored CuotaDevengada2, so this check does not tell which of the
    // two the importer used.
    EXPECT_DOUBLE_EQ(im.numero(2, 5), 87.5);
    EXPECT_DOUBLE_EQ(im.numero(2, 7), 20);
    EXPECT_DOUBLE_EQ(im.numero(2, 40), 0);  // no income in the quarter: not placed
    EXPECT_DOUBLE_EQ(im.numero(3, 82), 21);
    EXPECT_EQ(im.texto(3, 82), "F");
}

TEST_F(Simplificado303, CuartoTrimestreSinRegularizarAvisaYDejaLaHoja5) {
    actividad({{"Regimen", "S"}, {"TipoActividad", "E"}, {"Epigrafe", "6731"}, {"UnidadRegularizada1", eur(2)},
               {"Precio1", eur(100)}, {"CuotaDevengada", eur(500)}, {"Descripcion", "BAR"}});
    // The message has to be scripted before the import that shows it. The import still ends as
    // Completa.
    guion.esperarMensaje("ATENCION!!!");
    const auto im = importado("4");
    // The fourth quarter takes the regularised units, 2 x 100 = 200, while the total is the stored
    // CuotaDevengada of 500 and not the sum of the modules.
    EXPECT_DOUBLE_EQ(im.numero(2, 12), 200);
    EXPECT_DOUBLE_EQ(im.numero(2, 25), 500);
    EXPECT_EQ(im.texto(5, 57), "");
    EXPECT_EQ(im.ImporteAcumulado303, Moneda::desdeEntero(forms::kSinAcumulado303));
    ASSERT_EQ(guion.mostrados().size(), 1u);
    EXPECT_EQ(guion.mostrados()[0].texto,
              "ATENCION!!!\r\rExisten actividades en las que no se han realizado la regularización.\r\r"
              "Revise dichas actividades y vuelva a realizar la importación.");
}

TEST_F(Simplificado303, ArrendadorEnLaHoja5) {
    actividad({{"Regimen", "G"}, {"TipoActividad", "D"}, {"Epigrafe", "861.1"}, {"Descripcion", "ALQUILER LOCAL"}});
    liquidacion(datos.apl(), "EA01", "303E", "1", 1, 1, 100);
    liquidacion(datos.apl(), "EA01", "303E", "2", 1, 4, 200);
    liquidacion(datos.apl(), "EA01", "303E", "3", 3, 78, 30);
    liquidacion(datos.apl(), "EA01", "303E", "2", 3, 78, -5);
    const auto im = importado("4");
    EXPECT_EQ(im.texto(5, 57), "ALQUILER LOCAL");
    EXPECT_EQ(im.texto(5, 58), "A01");
    EXPECT_DOUBLE_EQ(im.numero(5, 58), 3);
    EXPECT_EQ(im.texto(5, 59), "8611");
    // Boxes 1 and 4 of the stored returns add up, 100 + 200. The -5 stored for box 78 does not
    // reduce the 30 below.
    EXPECT_DOUBLE_EQ(im.numero(5, 76), 300);
    EXPECT_DOUBLE_EQ(im.numero(3, 80), 30);
    EXPECT_EQ(im.ImporteAcumulado303, eur(300));
}

// The year's general-regime sales rebuild the special bases; no module total then.
TEST_F(Simplificado303, BasesEspecialesDelAnio) {
    actividad({{"Regimen", "G"}, {"TipoActividad", "D"}, {"Epigrafe", "8612"}, {"Descripcion", "NAVE"}});
    asiento({.fecha = QDate(2024, 2, 1), .lineas = {{1000, 21, 210}}});
    asiento({.fecha = QDate(2024, 11, 1), .lineas = {{500, 21, 105}}});
    asiento({.clase = "H", .fecha = QDate(2024, 3, 1), .lineas = {{40, 21, 8.4, 0, 0, "No"}}});
    asiento({.clase = "K", .fecha = QDate(2024, 3, 1), .lineas = {{30, 0, 0}}});
    asiento({.clase = "L", .fecha = QDate(2024, 3, 1), .lineas = {{20, 0, 0}}});
    asiento({.clase = "X", .fecha = QDate(2024, 3, 1), .lineas = {{10, 0, 0}}});
    asiento({.fecha = QDate(2024, 3, 1), .lineas = {{7, 21, 1.47}}, .claveCaja = "Z"});  // never collected
    asiento({.regimen = "S", .fecha = QDate(2024, 3, 1), .lineas = {{60, 21, 12.6}, {5, 10, 0.5}}});
    const auto im = importado("4");
    // February's 1000 and November's 500 both count, as the whole year is summed; the uncollected
    // 7 would have made it 1507.
    EXPECT_DOUBLE_EQ(im.numero(5, 76), 1500);
    EXPECT_DOUBLE_EQ(im.numero(4, 2), 40);
    EXPECT_DOUBLE_EQ(im.numero(4, 3), 30);
    EXPECT_DOUBLE_EQ(im.numero(5, 88), 40);
    EXPECT_DOUBLE_EQ(im.numero(5, 81), 20);
    EXPECT_DOUBLE_EQ(im.numero(5, 80), 10);
    EXPECT_DOUBLE_EQ(im.numero(4, 1), 0);
    // Both tax lines of the simplified entry count, 60 + 5.
    EXPECT_DOUBLE_EQ(im.numero(5, 82), 65);
    EXPECT_EQ(im.texto(5, 58), "A01");
    EXPECT_EQ(im.texto(5, 59), "8612");
    EXPECT_EQ(im.ImporteAcumulado303, Moneda::desdeEntero(forms::kSinAcumulado303));
}

// Page 5 has six rows of three boxes from 57. The main activity comes first although it was added
// last, then 1 to 5 follow; 6 and 7 find no room, and boxes 75 and 76, where a seventh row would
// fall, stay empty.
TEST_F(Simplificado303, SeisActividadesEnLaHoja5) {
    for (int i = 1; i <= 8; ++i)
        actividad({{"Regimen", "S"}, {"TipoActividad", i == 8 ? "P" : "T"}, {"Epigrafe", "9999"},
                   {"Descripcion", QStringLiteral("ACTIVIDAD %1").arg(i)}, {"ActividadPrincipal", i == 8 ? "Sí" : "No"},
                   {"HayRegularizacion", i == 2 ? 1 : 0}});
    const auto im = importado("4");
    EXPECT_EQ(im.texto(5, 57), "ACTIVIDAD 8");
    EXPECT_EQ(im.texto(5, 58), "A05");
    for (int k = 1; k < 6; ++k) {
        EXPECT_EQ(im.texto(5, 57 + 3 * k), QStringLiteral("ACTIVIDAD %1").arg(k));
        EXPECT_EQ(im.texto(5, 58 + 3 * k), "A04");
    }
    EXPECT_EQ(im.texto(5, 75), "");
    EXPECT_EQ(im.texto(5, 76), "");
}

// Regime and type match those of the landlord tests; the epigraph is outside 861, and page 5 stays
// blank.
TEST_F(Simplificado303, OtrosRegimenesNoLlenanLaHoja5) {
    actividad({{"Regimen", "G"}, {"TipoActividad", "D"}, {"Epigrafe", "6591"}, {"Descripcion", "TIENDA"}});
    const auto im = importado("4");
    EXPECT_EQ(im.texto(5, 57), "");
    EXPECT_EQ(im.ImporteAcumulado303, Moneda::desdeEntero(forms::kSinAcumulado303));
}

}  // namespace
}  // namespace tesmira::pruebas
