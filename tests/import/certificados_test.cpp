// The certificates 001, 002 and 003, the payee tables they read from the stored 190,
// and the certificates printed straight to the printer.
#include <set>
#include <tuple>

#include <QFile>
#include <QRegularExpression>

#include "import/perceptores190.h"
#include "prueba_informativas.h"

namespace tesmira::pruebas {
namespace {

using import::PerceptorCertificado;
using import::TablaPerceptores;

// One stored box of the 190: sheet, box number, and a number or a text. The text defaults to empty
// so that amounts can be written with three values, as in {1, 11, 15}.
struct Guardada {
    int hoja, casilla;
    double numero;
    const char* texto = "";
};

// Builds a stored 190 box by box, loads it into payee tables, and prints certificates from the
// Perceptores190 rows. The two sources are separate: guardar feeds the tables, perceptor feeds the
// direct print.
class Certificados : public InformativasPrueba {
protected:
    void guardar(const std::vector<Guardada>& filas) {
        for (const Guardada& g : filas) guardada(g.hoja, g.casilla, g.numero, QString::fromUtf8(g.texto));
    }
    // A stored payee line: NIF, name, key, subkey and amount box 10 of line `linea` (0 to 2).
    static std::vector<Guardada> linea(int hoja, int l, const char* nif, const char* clave, double importe10,
                                       double subclave = 0) {
        const int d = 44 * l;
        return {{hoja, 4 + d, 0, nif}, {hoja, 6 + d, 0, "NOMBRE"}, {hoja, 8 + d, 0, clave}, {hoja, 9 + d, subclave},
                {hoja, 10 + d, importe10}};
    }
    TablaPerceptores cargar(bool trabajo, QString& texto) {
        // Ordered by sheet and box, so the NIF and key of a line (boxes 4 and 8) arrive before its
        // amounts (box 10 onwards).
        db::Recordset rs = datos.apl().openRecordset(
            "SELECT Hoja, IndexCampo, ValorNume, ValorAlfa FROM " + datos.apl().table("Liquidaciones") +
            " WHERE Codigo = 'EA01' AND Modelo = '190E' ORDER BY Hoja, IndexCampo");
        TablaPerceptores t;
        // Both loaders fill the same kind of table from the same rows; they differ in which keys
        // they take and where the amounts go.
        if (trabajo) import::CargarPerceptoresTrabajo(rs, t, texto);
        else import::CargarPerceptoresActividades(rs, t, texto);
        return t;
    }
    // The shipped certificate form, empty.
    static forms::ImpresoAbierto forma(const char* modelo) { return formaDe(fuenteDe(QString::fromLatin1(modelo)), QStringLiteral("A")); }
    // The payees of A01 printed over the sheet `im`.
    int imprimir190(forms::ImpresoAbierto& im) {
        db::Recordset rs = datos.apl().openRecordset(
            "SELECT Nif, Nombre, Percepcion, Retencion, Valoracion, IngresoCuentaEfectuado, IngresoCuentaRepercutido, "
            "ClavePercepcion FROM " + datos.apl().table("Perceptores190") + " ORDER BY Contador");
        db::Recordset t = datos.gen().openRecordset("SELECT * FROM " + datos.gen().table("Contribuyentes") +
                                                    " WHERE Codigo = 'A01'");
        // The message is expected whatever the number of payees: this routine announces the print
        // even for one. The limit of sixty shows only when printing is reached through
        // importarModelo.
        guion.esperarMensaje("Existen más de 60 perceptores.");
        return import::ErrorCertificado190ImprimirDirectamente(rs, im, forms::FilaDatos::desde(t));
    }
    // Adds a payee to be printed. The NIF is n padded to eight digits plus P, so 2 gives
    // 00000002P. A percepcion of 0 means "not given" and becomes 100 + n, so this helper cannot
    // store a zero amount.
    void perceptor(int n, const QString& clave, double percepcion = 0) {
        fila("Perceptores190", {{"Nif", QStringLiteral("%1P").arg(n, 8, 10, QLatin1Char('0'))},
                                {"Nombre", QStringLiteral("PAGADO %1").arg(n)},
                                {"ClavePercepcion", clave},
                                {"Percepcion", eur(percepcion ? percepcion : 100 + n)},
                                {"Retencion", eur(1)}});
    }
};

// ---- Payee tables ------------------------------------------------------------------

TEST_F(Certificados, TablasDePerceptores) {
    using Comprobar = std::function<void(const TablaPerceptores&, const QString&)>;
    // One load and its checks. trabajo picks the loader, and filas is a list of lists so that
    // whole lines from linea() can be mixed with loose boxes.
    struct Caso {
        const char* nombre;
        bool trabajo;
        std::vector<std::vector<Guardada>> filas;
        Comprobar comprobar;
    };
    const auto m = [](double v) { return Moneda::desdeDouble(v); };
    const std::vector<Caso> casos = {
        {"un NIF en dos hojas", true,
         {linea(1, 0, "11111111H", "A", 100), {{1, 11, 15}}, linea(2, 1, "11111111H", "L", 40), {{2, 55, 9}}},
         [&](const TablaPerceptores& t, const QString&) {
             // Lines with the same NIF share one entry even across sheets, so the second entry
             // stays empty.
             EXPECT_EQ(t[0].Nif, "11111111H");
             EXPECT_TRUE(t[1].Nif.isEmpty());
             // The key is that of the last line read, L, although the main amounts come from the
             // key A line. The 40 of key L goes to its own field instead of raising the 100 to
             // 140.
             EXPECT_EQ(t[0].Clave, "L");
             EXPECT_EQ(t[0].Casilla10, m(100));
             EXPECT_EQ(t[0].Casilla11, m(15));  // the key-L line's box 11 is not work income
             EXPECT_EQ(t[0].Casilla10ClaveL, m(40));
         }},
        {"clave H con subclave 4", false,
         {linea(1, 0, "22222222J", "H", 300, 4), {{1, 11, 30}, {1, 15, 5}}},
         [&](const TablaPerceptores& t, const QString&) {
             for (size_t f = 0; f < 5; ++f)
                 for (size_t c = 0; c < 5; ++c) {
                     // The first index is the amount and the second the kind of activity. Key H
                     // with subkey 4 uses column 2: box 10 goes to row 0, box 11 to row 1 and box
                     // 15 to row 4. The other cells must stay zero.
                     const Moneda esperado = c != 2 ? Moneda() : f == 0 ? m(300) : f == 1 ? m(30) : f == 4 ? m(5) : Moneda();
                     EXPECT_EQ(t[0].Actividades[f][c], esperado) << f << " " << c;
                 }
             // The subkey is stored as the number 4 and kept as text.
             EXPECT_EQ(t[0].Subclave, "4");
         }},
        {"claves G, H subclave 3, H otra e I a K", false,
         {linea(1, 0, "A", "G", 1), linea(1, 1, "B", "H", 2, 3), linea(1, 2, "C", "H", 3, 1), linea(2, 0, "D", "K", 4),
          linea(2, 1, "E", "A", 5)},
         [&](const TablaPerceptores& t, const QString&) {
             // The columns seen here: G is 0, H with subkey 3 is 3, H with another subkey is 1,
             // and K is 4.
             EXPECT_EQ(t[0].Actividades[0][0], m(1));
             EXPECT_EQ(t[1].Actividades[0][3], m(2));
             EXPECT_EQ(t[2].Actividades[0][1], m(3));
             EXPECT_EQ(t[3].Actividades[0][4], m(4));
             // Key A is work income, so the 5 of the fifth line must not reach any activity cell.
             for (const auto& fila : t[4].Actividades)
                 for (const Moneda& x : fila) EXPECT_EQ(x, Moneda());
         }},
        {"atrasos en ranuras 1 y 2", true,
         {linea(1, 0, "33333333P", "A", 1000), {{1, 11, 150}},
          linea(1, 1, "33333333P", "A", 200), {{1, 55, 20}, {1, 56, 2023}, {1, 68, 7}},
          linea(1, 2, "33333333P", "B", 300), {{1, 99, 30}, {1, 100, 2023}, {1, 113, 8}},
          linea(2, 0, "33333333P", "A", 50), {{2, 24, 3}}},
         [&](const TablaPerceptores& t, const QString&) {
             const PerceptorCertificado& p = t[0];
             // Only the lines without a year in box 12 add up here: 1000 from sheet 1 and 50 from
             // sheet 2. The other two carry 2023 in that box (56 and 100 once shifted by 44 and
             // 88) and go to Atrasos with their own withholding.
             EXPECT_EQ(p.Casilla10, m(1050));
             EXPECT_EQ(p.Casilla11, m(150));
             EXPECT_EQ(p.Atrasos[0].ejercicio, 2023);
             EXPECT_EQ(p.Atrasos[0].importe10, m(200));
             EXPECT_EQ(p.Atrasos[0].importe11, m(20));
             EXPECT_EQ(p.Atrasos[0].valor24, 7);
             // The second line has the same year as the first but takes the next slot; lines of
             // one year are not merged.
             EXPECT_EQ(p.Atrasos[1].ejercicio, 2023);
             EXPECT_EQ(p.Atrasos[1].importe10, m(300));
             EXPECT_EQ(p.Atrasos[1].valor25, 8);
             EXPECT_EQ(p.Atrasos[2].ejercicio, 0);
             // A current-year line after them adds its box 24 to the year's sum, not to a slot.
             EXPECT_EQ(p.Casilla24, m(3));
         }},
        {"tercera línea y adicionales de la hoja", true,
         {linea(1, 0, "X1", "A", 1), linea(1, 1, "X2", "C", 2), linea(1, 2, "X3", "D", 3),
          {{1, 101, 11}, {1, 102, 12}, {1, 103, 13}, {1, 112, 4}, {1, 113, 5}},
          {{1, 150, 60}, {1, 153, 61}, {1, 154, 62}, {1, 159, 63}, {1, 160, 64}, {1, 163, 65}, {1, 164, 66}}},
         [&](const TablaPerceptores& t, const QString&) {
             // Boxes 101 to 103 are 13 to 15 shifted by 88, and 112 and 113 are 24 and 25 with the
             // same shift, so they belong to the third line.
             EXPECT_EQ(t[2].Casilla13, m(11));
             EXPECT_EQ(t[2].Casilla14, m(12));
             EXPECT_EQ(t[2].Casilla15, m(13));
             EXPECT_EQ(t[2].Casilla24, m(4));
             EXPECT_EQ(t[2].Casilla25, m(5));
             EXPECT_EQ(t[0].Adicionales[0], m(60));
             EXPECT_EQ(t[1].Adicionales[0], m(61));
             EXPECT_EQ(t[1].Adicionales[1], m(62));
             EXPECT_EQ(t[0].Adicionales[3], m(63));
             EXPECT_EQ(t[0].Adicionales[4], m(64));
             EXPECT_EQ(t[2].Adicionales[3], m(65));
             EXPECT_EQ(t[2].Adicionales[4], m(66));
         }},
        {"línea sin NIF", true,
         {linea(1, 0, "", "A", 70), linea(1, 1, "Z1", "A", 5)},
         [&](const TablaPerceptores& t, const QString&) {
             // The line without a NIF is dropped along with its 70 and leaves no gap: Z1 takes the
             // first entry.
             EXPECT_EQ(t[0].Nif, "Z1");
             EXPECT_EQ(t[0].Casilla10, m(5));
             EXPECT_TRUE(t[1].Nif.isEmpty());
         }},
        {"texto de la hoja 35", true,
         {linea(1, 0, "Y1", "A", 1), {{35, 26, 0, "TEXTO DEL CERTIFICADO"}, {35, 25, 0, "OTRO"}}},
         [&](const TablaPerceptores&, const QString& texto) { EXPECT_EQ(texto, "TEXTO DEL CERTIFICADO"); }},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        // Each case starts from an empty table; rows left by the previous one would be added to
        // its payees.
        vaciar("Liquidaciones");
        for (const auto& f : c.filas) guardar(f);
        QString texto;
        TablaPerceptores t = cargar(c.trabajo, texto);
        // The table has this size however few lines are stored, so the checks can look at entries
        // beyond the last payee.
        ASSERT_EQ(t.size(), 104u);
        c.comprobar(t, texto);
        // Built again, nothing is counted twice.
        QString otra;
        // Loads the same rows into a new table. Amounts that were kept between calls would come
        // out doubled in the first entry.
        TablaPerceptores r = cargar(c.trabajo, otra);
        EXPECT_EQ(r[0].Casilla10, t[0].Casilla10);
        EXPECT_EQ(r[0].Actividades, t[0].Actividades);
    }
}

// ---- 001 ---------------------------------------------------------------------------

TEST_F(Certificados, Arrendadores001) {
    datos.ws().execute("UPDATE gen.Contribuyentes SET Apellido2 = 'LOPEZ' WHERE Codigo = 'A01'");
    forms::ImpresoAbierto vacio = forma("001");
    // Having no landlords is not an error: the message is shown, the import still completes, and
    // the three boxes with the year, the day and the signer are written on sheet 1.
    guion.esperarMensaje("No existen datos para realizar la importación");
    ASSERT_EQ(importarModelo(vacio, "001"), forms::FinImportacion::Completa);
    EXPECT_EQ(contenido(vacio),
              (Casillas{{{1, 23}, "2025"}, {{1, 25}, "14"}, {{1, 28}, "GARCIA LOPEZ, ANA"}}));

    // Nine landlords against the eight sheets of the form. The withholding differs per row, so 198
    // on sheet 8 shows that it holds the eighth landlord.
    for (int n = 1; n <= 9; ++n)
        fila("ClientesProveedores", {{"Nif", QStringLiteral("%1L").arg(n, 8, 10, QLatin1Char('0'))},
                                     {"Nombre", QStringLiteral("ARRENDADOR %1").arg(n)},
                                     {"ArrendadoAlquiler", eur(1000)},
                                     {"ArrendadoRetencion", eur(190 + n)}});
    // Rent without a withholding. This row is not counted as a landlord: otherwise the message
    // below would speak of two left out, not one.
    fila("ClientesProveedores", {{"Nif", "SIN"}, {"ArrendadoAlquiler", eur(50)}});
    forms::ImpresoAbierto im = forma("001");
    guion.esperarMensaje("1 arrendadores no se muestran");
    ASSERT_EQ(importarModelo(im, "001"), forms::FinImportacion::Completa);
    const Casillas c = contenido(im);
    EXPECT_EQ(c.at({8, 4}), "ARRENDADOR 8");
    EXPECT_EQ(c.at({8, 3}), "00000008L");
    EXPECT_EQ(c.at({8, 17}), "198");
    EXPECT_EQ(c.at({8, 18}), "1000");
    EXPECT_EQ(c.at({8, 24}), "SORIA");
    EXPECT_EQ(c.at({8, 25}), "14");
    EXPECT_EQ(c.at({8, 28}), "GARCIA LOPEZ, ANA");
    // The year in box 23 of sheet 1 was written by the import without landlords; with landlords
    // that box stays empty.
    EXPECT_EQ(c.count({1, 23}), 0u);
}

// ---- 002 and 003 ---------------------------------------------------------------------

TEST_F(Certificados, CadaModeloTomaSusClaves) {
    // One sheet holds all three kinds of line: A and L of the same payee, and G of another. Form
    // 002 must take the first two and 003 only the last.
    guardar(linea(1, 0, "11111111H", "A", 1000));
    // The zero in box 28 must leave no trace, as the comparison below lists the whole content of
    // the form.
    guardar({{1, 11, 150}, {1, 13, 7}, {1, 28, 0}});
    guardar(linea(1, 1, "22222222J", "G", 500));
    guardar(linea(1, 2, "11111111H", "L", 40));
    guardar({{35, 26, 0, "NOTA"}});
    forms::ImpresoAbierto trabajo = forma("002");
    ASSERT_EQ(importarModelo(trabajo, "002"), forms::FinImportacion::Completa);
    EXPECT_EQ(contenido(trabajo), (Casillas{{{1, 1}, "11111111H"},
                                            {{1, 2}, "NOMBRE"},
                                            {{1, 15}, "1000"},
                                            {{1, 16}, "150"},
                                            {{1, 17}, "7"},
                                            {{1, 53}, "40"},
                                            {{1, 58}, "NOTA"}}));

    // The same note from sheet 35 lands in box 58 of form 002 and in box 34 of form 003.
    forms::ImpresoAbierto actividades = forma("003");
    ASSERT_EQ(importarModelo(actividades, "003"), forms::FinImportacion::Completa);
    EXPECT_EQ(contenido(actividades),
              (Casillas{{{1, 1}, "22222222J"}, {{1, 2}, "NOMBRE"}, {{1, 15}, "500"}, {{1, 34}, "NOTA"}}));
    // Perceptores190 has no rows here, so filling the form must neither announce nor print
    // anything.
    EXPECT_TRUE(guion.mostrados().empty());
    EXPECT_EQ(impreso().paginas, 0);
}

TEST_F(Certificados, Sesenta_y_un_perceptores_de_actividades_se_imprimen) {
    guardar(linea(1, 0, "22222222J", "G", 500));
    // The keys rotate through the five activity ones, starting with H for n = 1, so each of them
    // is printed fourteen times.
    for (int n = 1; n <= 70; ++n) perceptor(n, QString(QStringLiteral("GHIJK").at(n % 5)));
    // Key A is not an activity: this payee is neither counted nor printed, which is why 70 pages
    // are expected and not 71.
    perceptor(71, "A");
    forms::ImpresoAbierto im = forma("003");
    guion.esperarMensaje(QStringLiteral("ATENCION. \r\rExisten más de 60 perceptores.  Se imprimiran todos los "
                                        "certificados automaticamente. "));
    ASSERT_EQ(importarModelo(im, "003"), forms::FinImportacion::Completa);
    EXPECT_EQ(guion.mostrados().back().titulo, "Importación");
    // The certificate filled from the stored 190 stays.
    EXPECT_EQ(im.texto(1, 1), "22222222J");
    // Calling the print routine directly leaves the last payee on the form, as the tests further
    // down show. Through the import the form has to keep the payee of the stored 190.
    EXPECT_EQ(im.numero(1, 15), 500);
    const Pdf p = impreso();
    // The page count is an ASSERT because the lines below index page 69 directly.
    ASSERT_EQ(p.paginas, 70);
    EXPECT_TRUE(p.textos[0].contains("PAGADO 1"));
    EXPECT_TRUE(p.textos[69].contains("PAGADO 70"));
    EXPECT_TRUE(p.textos[69].contains("12345678Z"));
    // The last page is checked as well as the first, since the payer's data must be on every
    // certificate and not only on the one printed first.
    EXPECT_TRUE(p.textos[69].contains("GARCIA"));
    EXPECT_TRUE(p.textos[69].contains("FEBRERO"));
}

// 61 is the smallest number that starts the print. It does not depend on a stored 190, and with
// none the form on screen stays empty.
TEST_F(Certificados, SinLa190GuardadaSoloSeImprimen) {
    for (int n = 1; n <= 61; ++n) perceptor(n, "J");
    forms::ImpresoAbierto im = forma("003");
    guion.esperarMensaje("Existen más de 60 perceptores.");
    ASSERT_EQ(importarModelo(im, "003"), forms::FinImportacion::Completa);
    EXPECT_TRUE(contenido(im).empty());
    EXPECT_EQ(impreso().paginas, 61);
}

// Exactly sixty is still within the limit: no message is expected and no page comes out.
TEST_F(Certificados, SesentaNoSeImprimen) {
    for (int n = 1; n <= 60; ++n) perceptor(n, "G");
    forms::ImpresoAbierto im = forma("003");
    ASSERT_EQ(importarModelo(im, "003"), forms::FinImportacion::Completa);
    EXPECT_TRUE(contenido(im).empty());
    EXPECT_EQ(impreso().paginas, 0);
}

// ---- The boxes on the shipped forms ----------------------------------------------------------

// Every box of every page, each holding a mark no import writes: what an import
// changes is what it addresses, whether or not a layout has the box.
forms::ImpresoAbierto formaDeTodasLasCasillas(int hojas) {
    forms::ImpresoAbierto im;
    im.reiniciar();
    for (int h = 0; h < hojas; ++h)
        for (int b = 0; b < forms::kSlotsVisitados; ++b) {
            forms::CampoImpreso& c = im.Hojas[h].Campos[b];
            c.TipoCampo = QStringLiteral("A");
            // The marks let a write of an empty text or a zero be seen as a change, which an empty
            // form could not show.
            c.ValorAlfa = QStringLiteral("\x01");
            c.ValorNume = -0.5;
            c.PCurrX = 300;
            c.PCurrY = static_cast<std::int16_t>(300 + 60 * b);
            c.PAncho = 3000;
            c.PAlto = 210;
            // Slot and box number are made equal on every sheet, so anotarEscritas can take the
            // slot index as the box number.
            im.MapaCampos[h][b] = static_cast<std::int16_t>(b);
            im.MapaInverso[h][b] = static_cast<std::int16_t>(b);
        }
    im.recortar(hojas, 1, 1);
    return im;
}

// One write to a box, keyed by form, sheet, box and kind of value. A box that gets both a text and
// a number gives two entries.
struct Escrita {
    QString modelo;
    int hoja, casilla;
    bool texto;
    QString valor;  // a text written
    // The text itself is left out of the order, so the set keeps the first one written to a box.
    // Box 2 of form 003 keeps "NOMBRE" from the import, and the later "PAGADO 1" of the direct
    // print is not stored.
    bool operator<(const Escrita& o) const {
        return std::tie(modelo, hoja, casilla, texto) < std::tie(o.modelo, o.hoja, o.casilla, o.texto);
    }
};

// Compares the form with the marks of formaDeTodasLasCasillas; on a form built in another way
// nearly every box would look written.
void anotarEscritas(const QString& modelo, const forms::ImpresoAbierto& im, std::set<Escrita>& r) {
    for (int p = 1; p <= im.numHojas(); ++p)
        for (int b = 0; b < forms::kSlotsVisitados; ++b) {
            const forms::CampoImpreso& c = im.hoja(p).Campos[b];
            if (c.ValorAlfa != QStringLiteral("\x01")) r.insert({modelo, p, b, true, c.ValorAlfa});
            if (c.ValorNume != -0.5) r.insert({modelo, p, b, false, {}});
        }
}

// Each box the certificate imports and the direct print write is a cell of the shipped
// form that holds its kind of value, and is in the address table; each address the
// table gives the certificates is written; a NIF or a name lands in a cell captioned so.
TEST_F(Certificados, CadaCasillaEscritaEsUnaCeldaDelImpresoEnviado) {
    // Fills in payer data that the other tests do without, so that the boxes depending on it get
    // written too.
    datos.ws().execute("UPDATE gen.Contribuyentes SET Apellido2 = 'LOPEZ', Siglas = 'CL', Telefono = '975', "
                       "AdministracionHacienda = 'SORIA', PersonaContacto = 'LUIS' WHERE Codigo = 'A01'");
    std::set<Escrita> escritas;
    const auto importar = [&](const char* modelo, int hojas) {
        forms::ImpresoAbierto im = formaDeTodasLasCasillas(hojas);
        ASSERT_EQ(importarModelo(im, QString::fromLatin1(modelo)), forms::FinImportacion::Completa);
        anotarEscritas(QString::fromLatin1(modelo), im, escritas);
    };
    // Form 001 is imported twice because its two paths write different boxes: without landlords it
    // fills box 23 of sheet 1, with them the boxes of the landlord. Both are needed to reach all
    // its lines in the address table.
    guion.esperarMensaje("No existen datos para realizar la importación");
    importar("001", 8);
    fila("ClientesProveedores", {{"Nif", "00000001L"}, {"Nombre", "ARRENDADOR"}, {"ArrendadoAlquiler", eur(1000)},
                                 {"ArrendadoRetencion", eur(190)}});
    importar("001", 8);
    // One line for each certificate: key A for 002 and key G for 003.
    guardar(linea(1, 0, "11111111H", "A", 1000));
    guardar(linea(1, 1, "22222222J", "G", 500));
    guardar({{35, 26, 0, "NOTA"}});
    importar("002", 60);
    importar("003", 60);
    perceptor(1, "J");
    {
        forms::ImpresoAbierto im = formaDeTodasLasCasillas(1);
        // The print clears the amounts once a page is out, but a cleared box holds 0 and not the
        // mark -0.5, so it still counts as written.
        ASSERT_EQ(imprimir190(im), 1);
        anotarEscritas(QStringLiteral("003"), im, escritas);
    }
    fila("Caratula184", {{"Nif", "E42000000"}, {"Nombre", "COMUNIDAD"}, {"Domicilio", "PLAZA"}, {"Numero", 3},
                         {"Municipio", "SORIA"}, {"Provincia", "SORIA"}, {"CPostal", "42001"},
                         {"FechaFirma", "31-01-2025"}, {"PersonaContacto", "ANA"}});
    fila("Socios184", {{"Id_170", "00000001S"}, {"Id_172", "SOCIO"}, {"Id_173", "CALLE"}, {"Id_174", "42"},
                       {"Id_178", 365}, {"Id_179", eur(50)}, {"A01_180", eur(1)}});
    importar("008", 25);
    ASSERT_EQ(guion.pendientes(), 0);

    const forms::fuente::TablaDirecciones t =
        forms::fuente::leerDirecciones(QStringLiteral(TESMIRA_SOURCE_DIR "/data/2024/impresos/direcciones.tsv"));
    // A line of the address table gives one box over a range of sheets, with both ends included.
    const auto cubre = [](const forms::fuente::DireccionFuente& d, const Escrita& e) {
        return d.modelo == e.modelo && d.casilla == e.casilla && d.desde <= e.hoja && e.hoja <= d.hasta;
    };
    // The NIFs and the names of the rows above.
    const QRegularExpression nif(QStringLiteral("^[0-9A-Z][0-9]{7}[0-9A-Z]$"));
    // Keep this list in step with the rows above: a name missing from it is not checked and gives
    // no failure. The payer appears twice, with and without the comma.
    const QStringList nombres = {"ARRENDADOR", "GARCIA LOPEZ, ANA", "NOMBRE", "PAGADO 1", "GARCIA LOPEZ ANA",
                                 "SOCIO", "COMUNIDAD"};
    std::set<QString> modelos;
    for (const Escrita& e : escritas) {
        SCOPED_TRACE(QStringLiteral("%1 hoja %2 casilla %3").arg(e.modelo).arg(e.hoja).arg(e.casilla).toStdString());
        modelos.insert(e.modelo);
        const auto* c = celdaFuente(fuenteDe(e.modelo), QStringLiteral("A"), e.hoja, e.casilla);
        // Needed before the cell is used below. It ends the test at the first box that the shipped
        // form does not have.
        ASSERT_NE(c, nullptr) << "no cell";
        const bool celdaTexto = c->tipo == QLatin1String("A") || c->tipo == QLatin1String("F");
        // Types A and F hold text, and the others count as numeric. A text sent to a numeric cell,
        // or a number to a text one, fails here.
        EXPECT_EQ(celdaTexto, e.texto) << c->tipo.toStdString() << " " << c->texto.toStdString();
        EXPECT_TRUE(std::any_of(t.filas.begin(), t.filas.end(), [&](const auto& d) { return cubre(d, e); }))
            << "not in the address table";
        // The pattern asks for nine characters with seven digits in the middle, so 11111111H and
        // E42000000 match, but the phone 975 or a postal code does not.
        if (nif.match(e.valor).hasMatch()) {
            EXPECT_TRUE(c->texto.startsWith("NIF")) << c->texto.toStdString();
        }
        if (nombres.contains(e.valor)) {
            EXPECT_TRUE(c->texto.contains("nombre", Qt::CaseInsensitive)) << c->texto.toStdString();
        }
    }
    // Guards the loop below, which skips the forms missing from this set: a form that wrote
    // nothing would otherwise pass unnoticed.
    EXPECT_EQ(modelos, (std::set<QString>{"001", "002", "003", "008"}));
    for (const auto& d : t.filas) {
        if (!modelos.count(d.modelo)) continue;
        // The reverse check. For a line that spans several sheets, a write on one of them is
        // enough.
        EXPECT_TRUE(std::any_of(escritas.begin(), escritas.end(), [&](const Escrita& e) { return cubre(d, e); }))
            << "line " << d.linea << " is written by no import: " << d.significado.toStdString();
    }
}

// ---- Direct printing -------------------------------------------------------------------

class ImpresionDirecta : public Certificados {};

TEST_F(ImpresionDirecta, ClaveDecideLasCasillas) {
    struct Caso {
        const char* clave;
        int primera;
    };
    // First box of the five that each key uses. A lower-case k goes with J to 25, and an unknown
    // key such as Z falls back to the block of G, 15.
    const Caso casos[] = {{"I", 10}, {"G", 15}, {"H", 20}, {"J", 25}, {"k", 25}, {"Z", 15}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.clave);
        vaciar("Perceptores190");
        perceptor(1, c.clave, 4321.5);
        // Only the key's five boxes exist: the amount prints only if it went there.
        forms::ImpresoAbierto im = forma("003");
        // Removes the other boxes from 10 to 29. For key H, 20 to 24 remain, so an amount sent to
        // the block of another key would be missing from the page.
        for (int b = 10; b <= 29; ++b)
            if (b < c.primera || b >= c.primera + 5) im.MapaCampos[0][b] = forms::kSinCasilla;
        ASSERT_EQ(imprimir190(im), 1);
        const Pdf p = impreso();
        ASSERT_EQ(p.paginas, 1);
        EXPECT_TRUE(p.textos[0].contains("4.321,50"));
        EXPECT_EQ(im.hoja(1).Campos[c.primera].ValorNume, 0);  // reset after printing
        // The amounts are cleared after printing, but the name stays on the form.
        EXPECT_EQ(im.texto(1, 2), "PAGADO 1");
    }
}

TEST_F(ImpresionDirecta, CadaHojaSoloLlevaLosImportesDeSuPerceptor) {
    perceptor(1, "G", 1111);
    perceptor(2, "I", 2222);
    forms::ImpresoAbierto im = forma("003");
    ASSERT_EQ(imprimir190(im), 2);
    const Pdf p = impreso();
    ASSERT_EQ(p.paginas, 2);
    EXPECT_TRUE(p.textos[0].contains("1.111,00"));
    EXPECT_FALSE(p.textos[1].contains("1.111,00"));
    EXPECT_TRUE(p.textos[1].contains("2.222,00"));
    // What remains on the form is the last payee printed.
    EXPECT_EQ(im.texto(1, 1), "00000002P");
}

TEST_F(ImpresionDirecta, SinImagenElErrorYNadaMas) {
    perceptor(1, "G");
    perceptor(2, "G");
    // Without the background image nothing can be printed. There are two payees but a single error
    // is expected, so the run stops at the first failure instead of reporting one per page.
    QFile::remove(shell::PathAplicacion + "2024/003ea01.jpg");
    forms::ImpresoAbierto im = forma("003");
    EXPECT_EQ(imprimir190(im), 0);
    ASSERT_EQ(errores.size(), 1u);
    EXPECT_EQ(errores[0].modulo, "Rutinas Impreso");
    EXPECT_EQ(errores[0].rutina, "ErrorCertificado190ImprimirDirectamente()");
    EXPECT_EQ(impreso().paginas, 0);

    // Cleared so that the count below refers only to the print of form 008.
    errores.clear();
    QFile::remove(shell::PathAplicacion + "2024/008EA01.JPG");
    forms::ImpresoAbierto socios = forma("008");
    // A sheet without a name in box 14 is skipped, so one is needed for the print to get as far as
    // the image.
    socios.celda(1, 14)->ValorAlfa = "SOCIO";
    EXPECT_EQ(import::ImprimirCertificados184Directamente(socios), 0);
    ASSERT_EQ(errores.size(), 1u);
    EXPECT_EQ(errores[0].modulo, "");
    EXPECT_EQ(errores[0].rutina, "Certificado modelo 184()");
}

TEST_F(ImpresionDirecta, Certificados008ConNombre) {
    forms::ImpresoAbierto im = forma("008");
    for (int h = 1; h <= 3; ++h) im.celda(h, 14)->ValorAlfa = QStringLiteral("SOCIO %1").arg(h);
    // Spaces alone do not count as a name, and neither does text in box 13 when box 14 is empty.
    // Sheets 4 and 5 are left out, and 3 is the number of pages printed.
    im.celda(4, 14)->ValorAlfa = "   ";
    im.celda(5, 13)->ValorAlfa = "SIN NOMBRE";
    EXPECT_EQ(import::ImprimirCertificados184Directamente(im), 3);
    const Pdf p = impreso();
    ASSERT_EQ(p.paginas, 3);
    EXPECT_TRUE(p.textos[2].contains("SOCIO 3"));
}

}  // namespace
}  // namespace tesmira::pruebas
