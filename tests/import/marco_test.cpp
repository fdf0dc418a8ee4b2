/*
 * Checks the pieces the model importers share: reading a period, applying a participation,
 * filtering entries by month, adding up stored returns, filling the signature block and writing
 * boxes. A period string becomes a list of months, which FiltroPeriodo turns into an SQL condition
 * together with the query's parameters. The database tests store a few entries or returns with
 * distinct amounts, so a wrong selection shows in the sum. The form tests write to an open form
 * and read it back, including boxes it does not have. The last test goes through the importers
 * themselves, with models that have no block.
 */
#include <gtest/gtest.h>

#include "import/marco.h"
#include "prueba_importar.h"

namespace tesmira::pruebas {
namespace {

using import::PeriodoDeImportacion;

// A period is read by its length first, and only two digits depend on how the taxpayer files. The
// previous period keeps the kind of the current one, "*" stands in the first of the year, and text
// that fits nothing gives no months and an empty previous period.
TEST(PeriodoImportacion, MesesYPeriodoAnterior) {
    struct Caso {
        const char* periodo;
        bool mensual;
        std::vector<int> meses;
        const char* anterior;
        int trimestre;
    };
    // For a quarterly filer 01 to 04 are quarters, so "03" means July to September and its
    // previous one is "2". "05" can only be a month, with "04" before it. trimestre is 0 whenever
    // the result is a single month or nothing.
    const Caso casos[] = {
        {"1", false, {1, 2, 3}, "*", 1},
        {"4", false, {10, 11, 12}, "3", 4},
        {"2", true, {4, 5, 6}, "1", 2},  // one digit is a quarter even for a monthly filer
        {"01", false, {1, 2, 3}, "*", 1},
        {"03", false, {7, 8, 9}, "2", 3},
        {"01", true, {1}, "*", 0},
        {"12", true, {12}, "11", 0},
        {"02", true, {2}, "01", 0},
        {"05", false, {5}, "04", 0},  // a quarterly filer's month reads that month
        {"A", false, {}, "", 0},
        {"13", true, {}, "", 0},
        {"5", false, {}, "", 0},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.periodo) + (c.mensual ? " mensual" : " trimestral"));
        const auto p = PeriodoDeImportacion(QString::fromLatin1(c.periodo), c.mensual);
        EXPECT_EQ(p.meses, c.meses);
        EXPECT_EQ(p.anterior, QString::fromLatin1(c.anterior));
        EXPECT_EQ(p.trimestre, c.trimestre);
    }
}

TEST(PeriodoImportacion, ParticipacionRedondeaCadaImporte) {
    EXPECT_EQ(import::AplicarParticipacion(eur(100.01), eur(50)), eur(50.01));  // 50.005
    // The half cent moves away from zero on both sides: -50.005 gives -50.01, not -50.00.
    EXPECT_EQ(import::AplicarParticipacion(eur(-100.01), eur(50)), eur(-50.01));
    EXPECT_EQ(import::AplicarParticipacion(eur(333.33), eur(100)), eur(333.33));
    // An ordinary rounding: 3.333 gives 3.33.
    EXPECT_EQ(import::AplicarParticipacion(eur(10), eur(33.33)), eur(3.33));
}

class MarcoImportacion : public ImportacionPrueba {};

// The month filter over stored entries: by Fecha, or by the collection date for
// cash accounting.
TEST_F(MarcoImportacion, FiltroPorMesYCriterioDeCaja) {
    // The bases 100, 200 and 400 add up differently in every combination, so a sum tells which
    // entries were picked. This one is dated in March but collected in April, so it belongs to the
    // second quarter.
    asiento({.fecha = QDate(2024, 3, 15), .lineas = {{100, 21, 21}}, .claveCaja = "Z", .cobro = QDate(2024, 4, 5)});
    asiento({.fecha = QDate(2024, 3, 20), .lineas = {{200, 21, 42}}});
    asiento({.fecha = QDate(2024, 6, 30), .lineas = {{400, 21, 84}}, .claveCaja = "Z"});  // not collected
    const auto suma = [&](const QString& periodo, bool mensual = false) {
        // The code goes in first because its placeholder comes first in the query; the filter is
        // built with the same list before the query runs.
        db::Params p{QStringLiteral("A01")};
        const QString f = import::FiltroPeriodo(PeriodoDeImportacion(periodo, mensual), p);
        db::Recordset rs = datos.ws().openRecordset(
            "SELECT SUM(BaseImponible1) FROM apl.Movimientos WHERE Codigo = ? AND " + f, p);
        // SUM over no rows is null, which is read here as 0.
        return rs.value(0).isNull() ? 0.0 : rs.value(0).toDouble();
    };
    EXPECT_DOUBLE_EQ(suma("1"), 200);
    EXPECT_DOUBLE_EQ(suma("2"), 100);
    EXPECT_DOUBLE_EQ(suma("04", true), 100);
    EXPECT_DOUBLE_EQ(suma("03", true), 200);
    // The 400 is dated 30 June, but without a collection date it must not appear in June, nor in
    // the second quarter above.
    EXPECT_DOUBLE_EQ(suma("06", true), 0);
    EXPECT_DOUBLE_EQ(suma("03"), 0);  // the third quarter
}

TEST_F(MarcoImportacion, SumasDeLiquidacionesPorPeriodoYSigno) {
    liquidacion(datos.apl(), "EA01", "303E", "1", 4, 34, -300);
    liquidacion(datos.apl(), "EA01", "303E", "2", 4, 34, 50);
    liquidacion(datos.apl(), "EA01", "303E", "2", 4, 15, 20);
    // This row and the next differ only in model or code from what is asked for; their -7 and -9
    // must not enter any sum.
    liquidacion(datos.apl(), "EA01", "130E", "1", 4, 34, -7);
    liquidacion(datos.apl(), "SA01", "303E", "1", 4, 34, -9);
    using import::Signo;
    auto s = [&](QStringList tipos, std::initializer_list<int> casillas, Signo signo) {
        return import::SumaLiquidaciones(datos.apl(), "EA01", "303E", tipos, 4, casillas, signo);
    };
    EXPECT_EQ(s({"1"}, {34}, Signo::Negativo), eur(-300));
    // The sign is applied to the stored rows and not to their total: the 50 of the second quarter
    // is dropped, giving -300 and not -250.
    EXPECT_EQ(s({"1", "2"}, {34}, Signo::NoPositivo), eur(-300));
    EXPECT_EQ(s({"1", "2"}, {34, 15}, Signo::Positivo), eur(70));
    // An empty list of periods sets no limit, so the 50 is found without naming its quarter.
    EXPECT_EQ(s({}, {34}, Signo::Positivo), eur(50));
    // A missing value is kept apart from 0, so a caller can tell that no row matched.
    EXPECT_FALSE(s({"1"}, {34}, Signo::Positivo).has_value());  // no row: nothing
    EXPECT_FALSE(s({"3"}, {34}, Signo::Negativo).has_value());
}

// The account is the taxpayer's at 100 and the partner's at anything less, even 99.99. The two
// rows hold different accounts so that the choice shows.
TEST_F(MarcoImportacion, BloqueDeFirmaDeCadaModelo) {
    forms::FilaDatos contribuyente, socio;
    contribuyente.poner("Poblacion", QStringLiteral("SORIA"));
    contribuyente.poner("Discapacidad", 33);
    const char* cols[] = {"BancoIBAN", "BancoEntidad", "BancoOficina", "BancoDC", "BancoCuenta"};
    const char* propios[] = {"ES12", "2100", "0001", "23", "0123456789"};
    const char* ajenos[] = {"ES98", "0049", "0002", "45", "9876543210"};
    for (int i = 0; i < 5; ++i) {
        contribuyente.poner(cols[i], QString::fromLatin1(propios[i]));
        socio.poner(cols[i], QString::fromLatin1(ajenos[i]));
    }
    // Signing in January 2025 separates the two years in play: the date boxes take 2025, while the
    // year boxes of 303 and 420 take 2024.
    const QDate hoy(2025, 1, 20);
    // An open form with every box of page 1 up to 60.
    forms::ImpresoAbierto im;
    im.reiniciar();
    for (int b = 0; b <= 60; ++b) {
        im.Hojas[0].Campos[b].TipoCampo = "N";
        // Box b is tied to cell b, so the boxes of all the models exist without loading a layout.
        im.MapaCampos[0][b] = static_cast<std::int16_t>(b);
    }
    im.recortar(1, 1, 1);
    struct Caso {
        const char* modelo;
        double participacion;
        int lugar, dia, mes, anio, cuenta;
        const char* banco;
    };
    // A lugar of 0 means that no box for the place is checked, as with 115.
    const Caso casos[] = {
        {"110", 100, 37, 38, 39, 40, 26, "ES12  2100  0001  23  0123456789"},
        {"115", 100, 0, 29, 30, 31, 7, "ES12  2100  0001  23  0123456789"},
        {"130", 40, 26, 27, 28, 29, 23, "ES98  0049  0002  45  9876543210"},
        {"131", 99.99, 21, 22, 23, 24, 16, "ES98  0049  0002  45  9876543210"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.modelo);
        // A fresh copy per case keeps one model's boxes, such as the X in 50, from being seen in
        // the next.
        forms::ImpresoAbierto f = im;
        import::EscribirFirma(f, c.modelo, contribuyente, socio, eur(c.participacion), hoy);
        if (c.lugar) { EXPECT_EQ(f.texto(1, c.lugar), "SORIA"); }
        EXPECT_EQ(f.numero(1, c.dia), 20);
        EXPECT_EQ(f.texto(1, c.mes), "ENERO");
        EXPECT_EQ(f.numero(1, c.anio), 2025);
        EXPECT_EQ(f.texto(1, c.cuenta), QString::fromLatin1(c.banco));
        // The same taxpayer row, with Discapacidad 33, goes to all four models, but only 131 marks
        // box 50 and writes the participation in 51.
        if (QString(c.modelo) == "131") {
            EXPECT_EQ(f.texto(1, 50), "X");
            EXPECT_DOUBLE_EQ(f.numero(1, 51), 99.99);
        } else {
            EXPECT_EQ(f.texto(1, 50), "");
        }
    }
    forms::ImpresoAbierto f = im;
    import::EscribirFirma(f, "303", contribuyente, socio, eur(100), hoy);
    // The year is read as text in 303 and as a number in 420.
    EXPECT_EQ(f.texto(1, 44), "2024");
    import::EscribirFirma(f, "420", contribuyente, socio, eur(100), hoy);
    EXPECT_EQ(f.numero(1, 33), 2024);
}

// A box the form lacks is written nowhere, least of all into the page's first cell.
TEST_F(MarcoImportacion, CasillaQueFaltaNoSeEscribe) {
    forms::ImpresoAbierto im = formaDe(fuente303(), "1");
    // Taken before the writes, to compare the first cell with what the layout had put in it.
    const forms::ImpresoAbierto antes = im;
    import::AcumuladorCasillas e(200);
    e[199] = eur(5);
    e[1] = eur(7);
    e.escribir(im, 1, 1, 200, true);
    // A missing box and a missing page, 9 here, are both reported by returning false, not by an
    // error.
    EXPECT_FALSE(import::EscribirNumero(im, 1, 199, 1));
    EXPECT_FALSE(import::EscribirTexto(im, 9, 1, "x"));
    EXPECT_EQ(im.numero(1, 1), 7);
    EXPECT_EQ(im.texto(1, 1), "F");
    const auto& c0 = im.hoja(1).Campos[0];
    EXPECT_EQ(c0.ValorNume, antes.hoja(1).Campos[0].ValorNume);
    EXPECT_EQ(c0.ValorAlfa, antes.hoja(1).Campos[0].ValorAlfa);
}

// Models without a block of their own only say so, whichever importer takes them.
TEST_F(MarcoImportacion, ModeloSinBloque) {
    for (const char* modelo : {"308", "349", "309", "340"}) {
        SCOPED_TRACE(modelo);
        forms::ImpresoAbierto im = formaDe(fuente303(), "1");
        // A value already on the form must survive, which shows that the importer does not clear
        // it before giving up.
        im.hoja(1).Campos[3].ValorNume = 12;
        guion.esperarMensaje("No existen datos para realizar la importación");
        QString c = "A01", p = "1", m = modelo, tipo = "E", nif = "A01", hip = "No";
        Moneda part = Moneda::desdeEntero(100);
        forms::ArgumentosImportacion a{c, p, m, part, im, tipo, nif};
        const QString mod(modelo);
        // 340 goes to the other importer, so both are seen to answer in the same way.
        const auto fin = mod == "340" ? forms::ImportarMod001_002_003_347_390_421_425(a)
                                      : forms::ImportarMod110_115_130_131_303_420(a, hip);
        // The message is the one 190 gives without payees, but there the result is Completa; only
        // this value tells the caller that the model has no importer.
        EXPECT_EQ(fin, forms::FinImportacion::SinImportador);
        EXPECT_EQ(im.hoja(1).Campos[3].ValorNume, 12);
        ASSERT_FALSE(guion.mostrados().empty());
        EXPECT_EQ(guion.mostrados().back().titulo, "Importación");
    }
}

}  // namespace
}  // namespace tesmira::pruebas
