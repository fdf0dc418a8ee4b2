// The 347 import: parties and premises from the customers and suppliers, on the
// shipped form or, when they do not fit, in the direct file.
#include <gtest/gtest.h>

#include <QFile>

#include "import/importar347.h"
#include "prueba_importar.h"
#include "shell/ajustes.h"
#include "shell/hogar_temporal.h"
#include "shell/utilidades.h"

namespace tesmira::pruebas {
namespace {

// Checks the 347 import at two levels. The Relacion347 tests hand rows built in memory to
// Relacion347De and compare the parties and premises it returns. The Importar347 tests store rows
// through cliente and locales, take a form from forma, run importar on it and read the boxes back
// by page and number. Rows must be stored, and expected messages scripted on guion, before the
// import runs. Cases inside one test share the fixture's database, so the test that loops over
// several imports empties the table itself.
const forms::fuente::ModeloFuente& fuente347() { return fuenteDe(QStringLiteral("347")); }

// Columns that a case does not list stay unset, so it states just the amounts that matter to it.
// Amounts are stored as Moneda and texts as QString, hence the two lists.
forms::FilaDatos fila(std::initializer_list<std::pair<const char*, double>> importes,
                      std::initializer_list<std::pair<const char*, const char*>> textos = {}) {
    forms::FilaDatos f;
    f.poner(QStringLiteral("Nif"), QStringLiteral("12345678Z"));
    for (const auto& [c, v] : importes) f.poner(QString::fromLatin1(c), Moneda::desdeDouble(v));
    for (const auto& [c, v] : textos) f.poner(QString::fromLatin1(c), QString::fromUtf8(v));
    return f;
}

TEST(Relacion347, UmbralesClavesYArrendamientos) {
    struct Esperado {
        const char* clave;
        const char* arrendamiento;
        // The zero defaults are expectations too: {"B", "", 2000} also demands that no cash and no
        // property transfers are reported.
        double importe, metalico = 0, transmisiones = 0;
    };
    struct Caso {
        const char* nombre;
        forms::FilaDatos f;
        // Compared by index, so the order of the parties is part of what is checked: trade first,
        // then the rent marked "X".
        std::vector<Esperado> declarados;
        std::vector<double> rentas;
    };
    // The yearly limit must be passed, not reached: 3005.06 gives no party, 3005.07 gives one, and
    // so does -3005.07. Rent counts towards it together with the trade: 2000 + 1500 = 3500
    // declares both, though neither passes alone. With 285 withheld the sales of 2000 are still
    // declared, but the rent gets no party and no premises. Cash is reported only above 6000, so
    // 6000 comes out as 0 and 6000.01 as itself. Key C has its own limit, 300.51.
    const Caso casos[] = {
        {"ventas en el umbral", fila({{"VolumenVentas", 3005.06}}), {}, {}},
        {"ventas sobre el umbral", fila({{"VolumenVentas", 3005.07}}), {{"B", "", 3005.07}}, {}},
        {"abonos por valor absoluto", fila({{"VolumenVentas", -3005.07}}), {{"B", "", -3005.07}}, {}},
        {"compras con metálico en su límite", fila({{"VolumenCompras", 4000}, {"ImporteMetalico", 6000}}),
         {{"A", "", 4000, 0}}, {}},
        {"ventas con metálico sobre su límite", fila({{"VolumenVentas", 7000}, {"ImporteMetalico", 6000.01}}),
         {{"B", "", 7000, 6000.01}}, {}},
        {"arrendador sin retención que también vende",
         fila({{"VolumenVentas", 2000}, {"ArrendadoIngresos", 1500}, {"ArrendadoRetencion", 0}}),
         {{"B", "", 2000}, {"B", "X", 1500}}, {1500}},
        {"arrendador con retención", fila({{"VolumenVentas", 2000}, {"ArrendadoIngresos", 1500}, {"ArrendadoRetencion", 285}}),
         {{"B", "", 2000}}, {}},
        {"local alquilado al contribuyente sin retención", fila({{"ArrendadoGastos", 5000}}), {{"A", "X", 5000}}, {}},
        {"compras y alquiler pagado", fila({{"VolumenCompras", 1000}, {"ArrendadoGastos", 2500}}),
         {{"A", "", 1000}, {"A", "X", 2500}}, {}},
        {"alquiler pagado con retención", fila({{"ArrendadoGastos", 5000}, {"ArrendadoRetencion", 950}}), {}, {}},
        {"solo transmisiones de inmuebles", fila({{"ImporteInmueble", 4000}}), {{"B", "", 0, 0, 4000}}, {}},
        {"cobros por cuenta de terceros", fila({{"PagosMediante", 300.52}}), {{"C", "", 300.52}}, {}},
        {"cobros en su límite", fila({{"PagosMediante", 300.51}}), {}, {}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        const import::Relacion347 r = import::Relacion347De({c.f});
        // The loop below indexes both lists, so a wrong count has to stop here. ASSERT leaves the
        // whole test, so the cases after a failing one do not run.
        ASSERT_EQ(r.declarados.size(), c.declarados.size());
        for (size_t i = 0; i < c.declarados.size(); ++i) {
            const auto& d = r.declarados[i];
            const Esperado& e = c.declarados[i];
            EXPECT_EQ(d.clave, e.clave);
            EXPECT_EQ(d.arrendamiento, e.arrendamiento);
            EXPECT_EQ(d.importe, eur(e.importe));
            EXPECT_EQ(d.metalico, eur(e.metalico));
            EXPECT_EQ(d.transmisiones, eur(e.transmisiones));
            EXPECT_EQ(d.nif, "12345678Z");
        }
        // Premises are listed apart from the parties: a lessor without withholding appears in
        // both, while rent that the taxpayer pays gives a party only.
        ASSERT_EQ(r.inmuebles.size(), c.rentas.size());
        for (size_t i = 0; i < c.rentas.size(); ++i) EXPECT_EQ(r.inmuebles[i].importe, eur(c.rentas[i]));
    }
}

TEST(Relacion347, CobrosSoloEnElPrimerTrimestreYTrimestresDeSuVolumen) {
    // Purchases of 3100 and rent of 100 make 3200, above 3005.06, so the small rent is declared as
    // well. With the 400 collected that makes three parties: purchases, rent and key C.
    const import::Relacion347 r = import::Relacion347De(
        {fila({{"PagosMediante", 400}, {"VolumenCompras", 3100}, {"VolumenCompras2T", 3100},
               {"ImporteInmueble3T", 7}, {"ArrendadoGastos", 100}, {"ArrendadoGastos4T", 100}})});
    ASSERT_EQ(r.declarados.size(), 3u);
    EXPECT_EQ(r.declarados[0].trimestre[1], eur(3100));
    // Quarters count from 0, so index 2 is the third. Transfers go with the trade party and must
    // not be repeated on the rent party.
    EXPECT_EQ(r.declarados[0].transmisionesTrimestre[2], eur(7));
    EXPECT_EQ(r.declarados[1].trimestre[3], eur(100));
    EXPECT_EQ(r.declarados[1].transmisionesTrimestre[2], Moneda());
    EXPECT_EQ(r.declarados[2].clave, "C");
    // Key C has no quarterly columns in the row, so its whole yearly amount is expected in the
    // first quarter and zero in the rest.
    EXPECT_EQ(r.declarados[2].trimestre[0], eur(400));
    for (int q = 1; q < 4; ++q) EXPECT_EQ(r.declarados[2].trimestre[q], Moneda());
}

class Importar347 : public ImportacionPrueba {
protected:
    // The direct file goes to a temporary folder of this test's own.
    HogarTemporal hogar;
    void SetUp() override {
        // The base set-up has to run first, because the next line already uses the scratch
        // database.
        ImportacionPrueba::SetUp();
        // The main phone, expected on the cover when no contact phone is stored.
        datos.ws().execute("UPDATE gen.Contribuyentes SET Telefono = '975999999'");
        // A direct file left by an earlier run could otherwise pass for one written by this test.
        QFile::remove(shell::DirectorioTemporal() + QStringLiteral("347.LAS"));
    }
    forms::FinImportacion importar(forms::ImpresoAbierto& im) { return importarAnual(im, QStringLiteral("347")); }
    // Box 12 of page 33 gets a value before the import so that a test can tell whether it
    // survives; the import itself must not reset it.
    static forms::ImpresoAbierto forma() {
        forms::ImpresoAbierto im = formaDe(fuente347(), QStringLiteral("A"));
        im.celda(33, 12)->ValorNume = 5;  // kept by the panel's clearing
        return im;
    }
    // Stores one row for taxpayer A01. The columns in mas are set last, so they replace the
    // defaults above them, as a caller does with Baja.
    void cliente(const QString& nif, double ventas, const char* cp = "42001", Columnas mas = {}) {
        db::Recordset rs = datos.apl().openTable(QStringLiteral("ClientesProveedores"));
        rs.addNew();
        rs.setValue(QStringLiteral("Codigo"), QStringLiteral("A01"));
        rs.setValue(QStringLiteral("Nif"), nif);
        rs.setValue(QStringLiteral("Nombre"), QStringLiteral("CLIENTE ") + nif);
        rs.setValue(QStringLiteral("CodigoPostal"), QString::fromLatin1(cp));
        // Going by the import's result, "Sí" is the value that lets a row in; a row with "No" is
        // skipped.
        rs.setValue(QStringLiteral("Baja"), QStringLiteral("Sí"));
        rs.setValue(QStringLiteral("VolumenVentas"), eur(ventas));
        for (const auto& [c, v] : mas) rs.setValue(QString::fromUtf8(c), v);
        rs.update();
    }
    // Each lessor has no sales and a rent of its own, 4000 + i, so a premises found on the form
    // can be traced to its row: L7 has 4007.
    void locales(int n) {
        for (int i = 0; i < n; ++i)
            cliente(QStringLiteral("L%1").arg(i), 0, "42001",
                    {{"ArrendadoIngresos", eur(4000 + i)}, {"ArrendadoCodigoPostal", "08010"},
                     {"ReferenciaCatastral", "1234567AB1234C0001XY"}, {"CodigoSituacion", "1-Inmueble con referencia"},
                     {"ArrendadoNumero", "007"}});
    }
};

TEST_F(Importar347, DeclaradosYLocalesEnSusHojasYLaCaratula) {
    datos.ws().execute("UPDATE gen.Contribuyentes SET TelefonoContacto = ' 9751112'");
    cliente("11111111H", 5000, "08001", {{"ImporteMetalico", eur(6500)}, {"VolumenVentas1T", eur(5000)}});
    cliente("22222222J", 4000, "99123", {{"CodigoPais", "FR"}});
    cliente("33333333P", 3500, "");
    cliente("44444444A", 3100, "42001", {{"Baja", "No"}});  // left out
    cliente("55555555K", 3200, "42001", {{"NifRepresentante", "66666666Q"}});
    // Sales of 2000 are below the limit, but with the rent of 2400 they make 4400, so this row
    // fills two blocks and one premises.
    cliente("77777777B", 2000, "42001", {{"ArrendadoIngresos", eur(2400)}, {"ArrendadoCodigoPostal", "08010"},
                                          {"CodigoSituacion", "2-Inmueble sin referencia"}, {"ArrendadoNumero", "07"}});
    forms::ImpresoAbierto im = forma();
    ASSERT_EQ(importar(im), forms::FinImportacion::Completa);
    EXPECT_EQ(guion.pendientes(), 0);
    struct Parte {
        int hoja, b;
        const char* nif;
        double provincia, importe;
        const char* clave;
        const char* arrendamiento;
    };
    // A page holds four parties in blocks of 25 boxes, starting at 2, 27, 52 and 77, so the fifth
    // opens page 2. The province matches the first two digits of the postal code: "08001" gives 8,
    // "42001" gives 42 and an empty code gives 0.
    for (const Parte& p : {Parte{1, 2, "11111111H", 8, 5000, "B", ""}, Parte{1, 27, "22222222J", 99, 4000, "B", ""},
                           Parte{1, 52, "33333333P", 0, 3500, "B", ""}, Parte{1, 77, "55555555K", 42, 3200, "B", ""},
                           Parte{2, 2, "77777777B", 42, 2000, "B", ""}, Parte{2, 27, "77777777B", 42, 2400, "B", "X"}}) {
        SCOPED_TRACE(p.nif);
        EXPECT_EQ(im.texto(p.hoja, p.b), p.nif);
        EXPECT_EQ(im.texto(p.hoja, p.b + 4), QStringLiteral("CLIENTE ") + p.nif);
        EXPECT_DOUBLE_EQ(im.numero(p.hoja, p.b + 5), p.provincia);
        EXPECT_EQ(im.texto(p.hoja, p.b + 7), p.clave);
        EXPECT_EQ(im.texto(p.hoja, p.b + 8), p.arrendamiento);
        EXPECT_DOUBLE_EQ(im.numero(p.hoja, p.b + 14), p.importe);
    }
    // The third block of page 2 stays free, which shows that the row with Baja "No" took no place.
    EXPECT_EQ(im.texto(2, 52), "");
    EXPECT_DOUBLE_EQ(im.numero(1, 14), 6500);   // cash above its limit, with the year
    EXPECT_DOUBLE_EQ(im.numero(1, 15), 2024);
    // First-quarter sales, 17 boxes after the start of the first block.
    EXPECT_DOUBLE_EQ(im.numero(1, 19), 5000);
    // The year box of the second party (27 + 13). It stays at 0 because that party has no cash to
    // report.
    EXPECT_DOUBLE_EQ(im.numero(1, 40), 0);
    EXPECT_EQ(im.texto(1, 33), "FR");
    EXPECT_EQ(im.texto(1, 80), "66666666Q");
    // The premises.
    EXPECT_EQ(im.texto(31, 4), "77777777B");
    EXPECT_DOUBLE_EQ(im.numero(31, 7), 2400);
    // Just the leading digit of "2-Inmueble sin referencia" reaches the form.
    EXPECT_DOUBLE_EQ(im.numero(31, 9), 2);
    // The street number loses its leading zero, "07" to "7", while the postal code keeps its own
    // in box 26.
    EXPECT_EQ(im.texto(31, 13), "7");
    EXPECT_EQ(im.texto(31, 25), "8");
    EXPECT_EQ(im.texto(31, 26), "08010");
    EXPECT_EQ(im.texto(31, 27), "");
    // The cover.
    const QDate hoy = QDate::currentDate();
    // The contact phone wins over the main one from SetUp, and its leading blank is trimmed.
    EXPECT_EQ(im.texto(33, 8), "9751112");
    EXPECT_DOUBLE_EQ(im.numero(33, 18), hoy.day());
    EXPECT_EQ(im.texto(33, 19), shell::MesEnLetra(hoy.month()));
    EXPECT_DOUBLE_EQ(im.numero(33, 20), hoy.year());
    EXPECT_DOUBLE_EQ(im.numero(33, 12), 5);
}

TEST_F(Importar347, MasDe25DeclaradosAvisanYSeMuestran) {
    // Two-digit padding makes text order equal numeric order, so D25 is party 26 whether rows are
    // read by NIF or as inserted.
    for (int i = 0; i < 26; ++i) cliente(QStringLiteral("D%1").arg(i, 2, 10, QLatin1Char('0')), 4000);
    locales(8);  // each also a "B" party: 34 in all
    guion.esperarMensaje(QStringLiteral("ATENCION. Es obligatorio la presentación en soporte magnético ya que\r"
                                        "la relación incluye más de 25 declarados. "));
    forms::ImpresoAbierto im = forma();
    ASSERT_EQ(importar(im), forms::FinImportacion::Completa);
    EXPECT_EQ(guion.pendientes(), 0);
    // Party 26 has index 25: 25 / 4 = 6 puts it on page 7, and the remainder 1 in the block at box
    // 27.
    EXPECT_EQ(im.texto(7, 27), "D25");
    EXPECT_EQ(im.texto(7, 52), "L0");
    EXPECT_EQ(im.texto(9, 27), "L7");  // party 34
    EXPECT_EQ(im.texto(9, 52), "");
    // Premises also go four to a page, 23 boxes apart, from page 31. The eighth is the last block
    // of page 32: 4 + 3 * 23 = 73.
    EXPECT_EQ(im.texto(32, 73), "L7");
    EXPECT_DOUBLE_EQ(im.numero(32, 76), 4007);
}

TEST_F(Importar347, LoQueNoCabeVaAlFicheroYElImpresoQuedaComoEstaba) {
    struct Caso {
        const char* nombre;
        int declarados, locales;
    };
    // Each case passes one limit by one and leaves the other alone, so either is shown to be
    // enough.
    for (const Caso& c : {Caso{"121 declarados", 121, 0}, Caso{"9 locales", 0, 9}}) {
        SCOPED_TRACE(c.nombre);
        // Both cases use one database, and rows left from the first would change the counts of the
        // second.
        datos.ws().execute("DELETE FROM apl.ClientesProveedores");
        const QString fichero = shell::DirectorioTemporal() + QStringLiteral("347.LAS");
        QFile::remove(fichero);
        for (int i = 0; i < c.declarados; ++i) cliente(QStringLiteral("D%1").arg(i), 4000);
        locales(c.locales);
        guion.esperarMensaje(QStringLiteral("ATENCION. La relación de declarados es superior a 120 o los locales "
                                            "exceden de 8 por lo que no se visualizaran en pantalla. Se genera el "
                                            "fichero para su envio telemático. "));
        forms::ImpresoAbierto im = forma();
        EXPECT_EQ(importar(im), forms::FinImportacion::Abandonada);
        EXPECT_EQ(guion.pendientes(), 0);
        // Giving up must leave the form as it was: no party on page 1 and no year on the cover.
        EXPECT_EQ(im.texto(1, 2), "");
        EXPECT_DOUBLE_EQ(im.numero(33, 20), 0);
        QFile f(fichero);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray todo = f.readAll();
        const int registros = static_cast<int>(todo.count("\r\n"));
        // One header, one record per party and one per premises: 121 parties give 122 lines, and 9
        // lessors give 1 + 2 * 9 = 19.
        EXPECT_EQ(registros, 1 + c.declarados + 2 * c.locales);  // a lessor is a party and a premises
        // Nine digits of the header from offset 135 hold the number of parties, padded with zeros.
        // Premises are not counted: 9 lessors give "000000009", not 18.
        EXPECT_EQ(todo.mid(135, 9), QByteArray::number(c.declarados + c.locales).rightJustified(9, '0'));
    }
}

TEST_F(Importar347, SinOrigenOSinUmbralSoloLaCaratula) {
    const QDate hoy = QDate::currentDate();
    guion.esperarMensaje(QStringLiteral("No existen datos para realizar la importación"));
    forms::ImpresoAbierto im = forma();
    ASSERT_EQ(importar(im), forms::FinImportacion::Completa);
    EXPECT_EQ(guion.pendientes(), 0);
    EXPECT_DOUBLE_EQ(im.numero(33, 18), hoy.day());
    EXPECT_DOUBLE_EQ(im.numero(33, 20), hoy.year());
    // With no rows at all the cover gets just the day and the year. Month and phone stay empty
    // even though SetUp stored a phone.
    EXPECT_EQ(im.texto(33, 19), "");
    EXPECT_EQ(im.texto(33, 8), "");

    // Both rows sit exactly on their limits, so there is data but nothing to declare: no message
    // comes up, and this time the cover is filled in full.
    cliente("11111111H", 3005.06);
    cliente("22222222J", 0, "42001", {{"PagosMediante", eur(300.51)}});
    forms::ImpresoAbierto otra = forma();
    ASSERT_EQ(importar(otra), forms::FinImportacion::Completa);
    EXPECT_EQ(guion.pendientes(), 0);
    EXPECT_EQ(otra.texto(1, 2), "");
    EXPECT_EQ(otra.texto(31, 4), "");
    // No contact phone is stored in this test, so the main one is used.
    EXPECT_EQ(otra.texto(33, 8), "975999999");
    EXPECT_EQ(otra.texto(33, 19), shell::MesEnLetra(hoy.month()));
    EXPECT_DOUBLE_EQ(otra.numero(33, 18), hoy.day());
}

// Each box the import fills is a cell the layout ties to a field of the agency's
// record, except the premises' province name and the cover's date, which the
// record lacks.
TEST_F(Importar347, LoEscritoVaACeldasLigadasAlDiseno) {
    // One row with as many optional columns as possible, so that many different boxes get filled;
    // cash is above 6000 because it would be left out otherwise.
    cliente("11111111H", 5000, "08001",
            {{"ImporteMetalico", eur(6500)}, {"NifRepresentante", "66666666Q"}, {"CodigoPais", "FR"},
             {"ImporteInmueble", eur(100)}, {"ImporteInmueble2T", eur(100)}, {"VolumenVentas4T", eur(5000)}});
    locales(1);
    datos.ws().execute("UPDATE apl.ClientesProveedores SET ArrendadoProvincia = 'BARCELONA', Municipio = 'X', "
                       "ArrendadoSiglas = 'CL', ArrendadoDomicilio = 'MAYOR', TipoNumero = 'NUM', Calificacion = 'BIS', "
                       "Bloque = '1', Portal = '2', ArrendadoEscalera = 'A', ArrendadoPiso = '3', ArrendadoPuerta = 'B', "
                       "ComplementoDom = 'C', ArrendadoPoblacion = 'P', CodigoMunicipio = '08019'");
    forms::ImpresoAbierto im = forma();
    ASSERT_EQ(importar(im), forms::FinImportacion::Completa);
    int escritas = 0;
    for (const auto* h : fuente347().hojasDe(QStringLiteral("A")))
        for (const auto& c : h->celdas) {
            const forms::CampoImpreso* campo = im.celda(h->numero, c.casilla);
            // Boxes that are missing or empty prove nothing about the import and are not counted.
            if (!campo || (campo->ValorNume == 0 && campo->ValorAlfa.isEmpty())) continue;
            if (h->numero == 33 && c.casilla == 12) continue;  // kept by the panel
            ++escritas;
            // The exceptions are asserted as untied rather than skipped, so a layout change that
            // ties one of them shows up here.
            const bool sinCampo = (h->numero == 31 && c.casilla == 24) || (h->numero == 33 && c.casilla >= 18);
            if (sinCampo) EXPECT_FALSE(c.ligada()) << h->numero << "/" << c.casilla;
            else EXPECT_TRUE(c.ligada()) << h->numero << "/" << c.casilla;
        }
    // Without a minimum the test would pass when the import wrote nothing, since the loop would
    // then check no cell.
    EXPECT_GT(escritas, 40);
}

}  // namespace
}  // namespace tesmira::pruebas
