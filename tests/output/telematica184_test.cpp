// The model 184 file from its four tables: each writer over one row, checked at
// the record positions; then a whole file held against the agency's design, field
// by field, through the design extraction.
#include <functional>
#include <set>
#include <vector>

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "forms/tablas184.h"
#include "import/registros500.h"
#include "output/telematica184.h"
#include "shell/errores.h"
#include "support/datos_prueba.h"
#include "support/dialogos_guion.h"
#include "support/extraccion_diseno.h"

namespace tesmira::pruebas {
namespace {

using output::Fila184;
using Columnas = std::vector<std::pair<const char*, db::Value>>;

Moneda euros(const char* t) { return *Moneda::desdeTexto(QString::fromLatin1(t)); }
QString z(int n) { return QString(n, u'0'); }
QString b(int n) { return QString(n, u' '); }

// Positions are 1-based, as the design gives them.
QString en(const QString& r, int desde, int hasta) { return r.mid(desde - 1, hasta - desde + 1); }
// The kind of record and its key: 76-79 of the entity's, 76 and 93-95 of a partner's.
QString clave(const QString& r) { return r.mid(75, 1) + (r.mid(75, 1) == u"S" ? en(r, 93, 95) : en(r, 77, 79)); }

// Gives the writers their tables and the header values they copy into each record, and gathers the
// reported errors in `errores`. The records go to one list outside the fixture,
// ListaRegistros500(), which has to be laid out afresh before each case; registros() and claves()
// read that same list.
class Fichero184 : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* t : forms::kTablas184)
            if (!datos.apl().hasTable(QString::fromLatin1(t))) {
                ASSERT_TRUE(forms::CrearTabla(datos.apl(), QString::fromLatin1(t)));
            }
        // The writers are tested without a cover, so the header values are filled by hand: entry 4
        // is the NIF expected at positions 9-17 of each record and entry 12 the name, fitted to 40
        // characters.
        output::ValoresCabecera184() = QStringList(251);
        output::ValoresCabecera184()[4] = "E12345674";
        output::ValoresCabecera184()[12] = import::Izquierda("COMUNIDAD PEÑA", 40);
        import::ListaRegistros500().Dimensionar();
        // The observer captures the fixture and rejects the dialog, so no window waits for a user.
        // TearDown() has to remove it, or it would outlive the fixture it points to.
        shell::ponerObservadorPresentarError([this](shell::PresentarError& v) {
            errores << v.Mensaje();
            v.reject();
        });
    }
    void TearDown() override { shell::ponerObservadorPresentarError(nullptr); }

    // Only the columns given are set; the rest stay as addNew() leaves them.
    void fila(const char* tabla, const Columnas& columnas, const QString& codigo = "A01") {
        db::Recordset rs = datos.apl().openTable(QString::fromLatin1(tabla));
        rs.addNew();
        rs.setValue("Codigo", codigo);
        for (const auto& [c, v] : columnas) rs.setValue(QString::fromUtf8(c), v);
        rs.update();
    }
    db::Recordset abrir(const char* tabla) {
        return datos.apl().openRecordset("SELECT * FROM " + datos.apl().table(QString::fromLatin1(tabla)) +
                                             " WHERE Codigo = 'A01' ORDER BY Contador",
                                         {}, db::RecordsetType::Snapshot);
    }
    static const QStringList& registros() { return import::ListaRegistros500().Registros(); }
    static QString claves() {
        QStringList k;
        for (const QString& r : registros()) k << clave(r);
        return k.join(u'|');
    }
    // Returns the file's text, or an empty string when there is none, and checks that the answer
    // of GenerarRegistros184 agrees with the file being there. Reading as Latin-1 gives one
    // character per byte, so the positions of the design hold.
    QString generar() {
        const bool hecho = output::GenerarRegistros184(datos.apl(), "A01", carpeta.path() + "/");
        QFile f(ruta());
        EXPECT_EQ(hecho, f.exists());
        if (!f.open(QIODevice::ReadOnly)) return {};
        return QString::fromLatin1(f.readAll());
    }
    QString ruta() const { return carpeta.path() + "/184.LAS"; }

    DatosPrueba datos;
    DialogosGuion guion;
    InstalarDialogos instalado{guion};
    QTemporaryDir carpeta;
    QStringList errores;
};


// `registro` counts from 0 and `desde` from 1: {1, 88, ...} is position 88 of the second record.
struct Valor {
    int registro, desde;
    QString texto;
};
// One row to store, the writer to run on it and what must come out. `claves` gives the number of
// records and their order; empty means that the writer adds none. `valores` checks only the
// positions named.
struct CasoEscritor {
    const char* nombre;
    const char* tabla;
    Columnas columnas;
    std::function<void(const Fila184&)> escribir;
    QString claves;  // positions 76-79 of each record, "|" between
    std::vector<Valor> valores;
};

// Some boxes decide whether there is a record at all: B_042 without B_038, or H_134 alone, gives
// none. Others pick the key: with a country in D1_069 the row gives D02 and leaves out the 1000 of
// D1_063, without one it gives D01. The order of the records is the file's, not that of the
// columns: K_149 gives K04 ahead of the K01 of K_146.
TEST_F(Fichero184, EachWriterPutsItsBoxesAtTheirPositions) {
    // Exactly 40 characters, twice the 20 that the field at position 97 holds, so the cut shows.
    const QString nombre40 = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789ABCD";
    // Amounts are written in cents, filled with zeros on the left, with the sign apart: -100.5
    // gives N and 0000000010050. Further decimals are cut, not rounded: 12.3456 gives 1234. The
    // short field at 191 has two decimals as well, so 40 gives 04000. A field without a sign place
    // loses the sign: E3_102 at -2.5 is written 250. Position 165 of D with no country holds a
    // sum: 10+1+2+3+4+5 = 25, written 2500.
    const CasoEscritor casos[] = {
        {"B without its first amount", "RentasI184", {{"B_042", euros("10")}, {"B_040", "B1"}}, output::RegistrosRentasI184,
         "", {}},
        {"B, both parts", "RentasI184",
         {{"B_036", "B12345674"}, {"B_037", nombre40}, {"B_038", euros("-100.5")}, {"B_039", "FR"}, {"B_040", "X1"},
          {"B_041", "SEGUNDO"}, {"B_042", euros("7")}},
         output::RegistrosRentasI184, "EB  |EB  ",
         {{0, 80, "FR"}, {0, 88, "B12345674"}, {0, 97, nombre40.left(20)}, {0, 117, z(8)},
          {0, 151, "N" + z(8) + "10050"}, {1, 88, "X1       "}, {1, 97, "SEGUNDO" + b(13)},
          {1, 151, " " + z(10) + "700"}}},
        {"E, first and third entries", "RentasI184",
         {{"E1_087", "V11111111"}, {"E1_088", "FONDO UNO"}, {"E1_090", euros("1")}, {"E2_094", "SIN NIF"},
          {"E2_096", euros("0")}, {"E3_099", "V33333333"}, {"E3_101", QDate(2024, 3, 5)}, {"E3_102", euros("-2.5")},
          {"E3_103", euros("3")}, {"E3_104", euros("-4")}},
         output::RegistrosRentasI184, "EE  |EE  ",
         {{0, 88, "V11111111"}, {0, 97, "FONDO UNO" + b(11)}, {0, 117, z(8)}, {0, 125, z(10) + "100"},
          {0, 151, " " + z(13)}, {1, 88, "V33333333"}, {1, 117, "20240305"}, {1, 125, z(10) + "250"},
          {1, 138, z(10) + "300"}, {1, 177, "N" + z(10) + "400"}}},
        {"A, second A02 alone and an unsigned amount cut", "RentasI184",
         {{"A_031", "PT"}, {"A_032", euros("5")}, {"A_033", euros("12.3456")}, {"A_163", euros("-1")}, {"A_161", euros("9")}},
         output::RegistrosRentasI184, "EA02",
         {{0, 80, "PT"}, {0, 151, " " + z(10) + "500"}, {0, 165, "000000001234"}, {0, 177, "N" + z(10) + "100"}}},
        {"A, every record", "RentasI184",
         {{"A_026", euros("1")}, {"A_161", euros("-3")}, {"A_028", "DE"}, {"A_030", euros("2")}, {"A_034", euros("40")},
          {"A_035", euros("-6")}},
         output::RegistrosRentasI184, "EA01|EA02|EA03",
         {{0, 151, " " + z(10) + "100"}, {0, 177, "N" + z(10) + "300"}, {1, 80, "DE"}, {1, 165, z(9) + "200"},
          {2, 191, "04000"}, {2, 196, "N" + z(8) + "600"}}},
        {"C, first and a third C03, days and situation", "RentasI184",
         {{"C_044", euros("100")}, {"C_229", 5}, {"C_059", "1234567890ABCDEFGHIJ"}, {"C_239", euros("8")},
          {"C_056", euros("30")}, {"C_057", euros("-2")}},
         output::RegistrosRentasI184, "EC01|EC03",
         {{0, 151, " " + z(8) + "10000"}, {0, 245, "0"}, {0, 246, "1234567890ABCDEFGHIJ"}, {0, 489, z(6) + "800"},
          {0, 498, "005"}, {1, 191, "03000"}, {1, 196, "N" + z(8) + "200"}, {1, 245, "0"}}},
        {"C, both C02 with the property", "RentasI184",
         {{"C_046", "IT"}, {"C_048", euros("1")}, {"C_049", "GB"}, {"C_050", euros("2")}, {"C_166", euros("3")},
          {"C_058", "5"}},
         output::RegistrosRentasI184, "EC02|EC02",
         {{0, 80, "IT"}, {0, 165, z(9) + "100"}, {0, 245, "5"}, {1, 80, "GB"}, {1, 151, " " + z(10) + "200"},
          {1, 177, " " + z(10) + "300"}, {1, 245, "5"}}},
        {"D with no country", "RentasI184",
         {{"D1_060", "1"}, {"D1_061", "2"}, {"D1_062", 6612}, {"D1_211", "X"}, {"D1_063", euros("1000")},
          {"D1_064", euros("10")}, {"D1_065", euros("1")}, {"D1_215", euros("2")}, {"D1_228", euros("3")},
          {"D1_220", euros("4")}, {"D1_227", euros("5")}, {"D1_073", euros("-7")}},
         output::RegistrosRentasI184, "ED01|ED03",
         {{0, 82, "1"}, {0, 83, "2"}, {0, 84, "6612"}, {0, 396, "X"}, {0, 151, " " + z(7) + "100000"},
          {0, 165, z(8) + "2500"}, {0, 266, z(9) + "300"}, {0, 278, z(8) + "1000"}, {0, 374, z(9) + "300"},
          {0, 386, z(7) + "900"}, {1, 196, "N" + z(8) + "700"}, {1, 84, "6612"}}},
        {"D with a country", "RentasI184",
         {{"D1_060", "3"}, {"D1_069", "US"}, {"D1_071", euros("9")}, {"D1_063", euros("1000")}},
         output::RegistrosRentasI184, "ED02",
         {{0, 80, "US"}, {0, 82, "3"}, {0, 83, "0"}, {0, 396, " "}, {0, 151, " " + z(13)}, {0, 165, z(9) + "900"},
          {0, 278, z(9) + "900"}, {0, 266, z(12)}}},
        {"F keyed twice with one country", "RentasII184",
         {{"F_105", euros("1")}, {"F_107", "AD"}, {"F_108", euros("2")}, {"F_109", euros("-3")}},
         output::RegistrosRentasII184, "EF01|EF03|EF04",
         {{0, 80, "  "}, {0, 208, z(10) + "100"}, {1, 80, "AD"}, {1, 208, z(10) + "200"}, {2, 80, "AD"},
          {2, 208, z(10) + "300"}}},
        {"G in the order of its keys", "RentasII184",
         {{"G_130", euros("1")}, {"G_129", "MA"}, {"G_121", euros("2")}, {"G_113", euros("3")}},
         output::RegistrosRentasII184, "EG01|EG05|EG08", {{2, 80, "MA"}, {1, 208, z(10) + "200"}}},
        {"H only with its last box", "RentasII184", {{"H_134", euros("5")}}, output::RegistrosRentasII184, "", {}},
        {"H", "RentasII184", {{"H_131", euros("-1")}, {"H_133", euros("2")}, {"H_134", euros("5")}},
         output::RegistrosRentasII184, "EH  ",
         {{0, 151, "N" + z(10) + "100"}, {0, 138, z(10) + "200"}, {0, 177, " " + z(10) + "500"}}},
        {"K, I, J and L in the file's order", "RentasII184",
         {{"K_146", euros("1")}, {"K_149", euros("4")}, {"I_137", euros("3")}, {"J_141", euros("6")},
          {"L_154", "C"}, {"L_155", "CU"}, {"L_156", euros("-8")}},
         output::RegistrosRentasII184, "EK04|EK01|EI03|EJ01|ELC ",
         {{0, 233, z(9) + "400"}, {1, 233, z(9) + "100"}, {2, 221, z(9) + "300"}, {3, 221, z(9) + "600"},
          {4, 80, "CU"}, {4, 165, z(9) + "800"}}},
        {"A partner's main and second amounts", "Socios184",
         {{"Id_170", "11111111H"}, {"Id_172", "PEREZ   GARCIA  ANA"}, {"Id_174", "8"}, {"Id_178", 365},
          {"Id_179", euros("12.5")}, {"Id_173", "CALLE MAYOR 1"}, {"A02_181", euros("-20")}, {"A02_182", euros("7.5")},
          {"D_210", euros("1")}},
         [](const Fila184& f) {
             // `n` grows by one for each partner record, here the single SA02. D_210 goes into
             // that record, as the row gives no SD00.
             int n = 0;
             output::RegistrosSocio184(f, nullptr, n);
             EXPECT_EQ(n, 1);
         },
         "SA02",
         {{0, 18, "11111111H"}, {0, 27, b(9)}, {0, 36, "PEREZ GARCIA ANA" + b(24)}, {0, 77, "08"}, {0, 79, "  "},
          {0, 81, "0"}, {0, 82, " "}, {0, 83, "365"}, {0, 86, "0125000"}, {0, 96, "N" + z(8) + "2000"},
          {0, 109, "00000000750"}, {0, 120, "CALLE MAYOR 1" + b(27)}, {0, 160, z(9) + "100"}, {0, 172, "00"},
          {0, 216, " " + z(13)}, {0, 230, b(271)}}},
        {"A partner's property, activity and I/J keys", "Socios184",
         {{"Id_170", "X1234567L"}, {"Id_171", "22222222J"}, {"Id_176", " 2"}, {"C_183", euros("3")}, {"C_184", euros("1")},
          {"C_207", "1"}, {"C_206", " "}, {"C_145", "REF"}, {"C_208", "T"}, {"C_209", euros("50")}, {"C_240", 90},
          {"D_185", euros("4")}, {"D_241", euros("6")}, {"D_242", euros("-7")}, {"D_210", euros("2")},
          {"IJ_192", "J"}, {"IJ_195", euros("5")}},
         [](const Fila184& f) {
             // Three records, C, D and J, so `n` ends at 3. D_210 is now in the SD00 record and
             // the SC00 one before it has zeros there: the amount is not repeated.
             int n = 0;
             output::RegistrosSocio184(f, nullptr, n);
             EXPECT_EQ(n, 3);
         },
         "SC00|SD00|SJ03",
         {{0, 27, "22222222J"}, {0, 81, "2"}, {0, 109, z(8) + "100"}, {0, 160, z(12)}, {0, 172, "10"},
          {0, 174, "REF" + b(17)}, {0, 194, "T"}, {0, 195, "05000"}, {0, 200, "090"}, {0, 203, z(13)},
          {1, 160, z(9) + "200"}, {1, 172, "00"}, {1, 203, z(10) + "600"}, {1, 216, "N" + z(10) + "700"},
          {2, 96, " " + z(9) + "500"}, {2, 109, z(11)}}},
    };
    for (const CasoEscritor& c : casos) {
        SCOPED_TRACE(c.nombre);
        datos.apl().execute("DELETE FROM " + datos.apl().table(QString::fromLatin1(c.tabla)));
        import::ListaRegistros500().Dimensionar();
        fila(c.tabla, c.columnas);
        db::Recordset rs = abrir(c.tabla);
        ASSERT_FALSE(rs.eof());
        c.escribir({rs, "Prueba"});
        EXPECT_EQ(claves(), c.claves);
        for (const QString& r : registros()) {
            ASSERT_EQ(r.size(), 500);
            EXPECT_EQ(en(r, 1, 8), "21842024");
            EXPECT_EQ(en(r, 9, 17), "E12345674");
        }
        for (const Valor& v : c.valores) {
            ASSERT_LT(v.registro, registros().size());
            // Only as many characters as the expected text has are compared, so a text shorter
            // than its field leaves the rest unchecked.
            EXPECT_EQ(registros()[v.registro].mid(v.desde - 1, v.texto.size()), v.texto)
                << "record " << v.registro << " at " << v.desde;
        }
    }
}

// The limit is on whole digits: A_027 has room for 10, so 10000000000, with 11, is the least whole
// amount refused. The sign does not count: A_026 takes 11 and is stopped at -100000000000, with
// 12. The writers throw and do not cut the value.
TEST_F(Fichero184, AValueTooWideOrAMissingKeyStopsWithItsMessage) {
    const struct {
        const char* tabla;
        Columnas columnas;
        QString mensaje;
    } casos[] = {
        {"RentasI184", {{"A_027", euros("10000000000")}}, "Prueba: «A_027» (10.000.000.000,00) no cabe en las 10 cifras"},
        {"RentasI184", {{"A_026", euros("-100000000000")}}, "«A_026» (-100.000.000.000,00) no cabe en las 11 cifras"},
        {"RentasI184", {{"C_044", euros("1")}, {"C_229", 1000}}, "«C_229» (1.000,00) no cabe en las 3 cifras"},
        {"Socios184", {{"IJ_193", euros("1")}}, "«IJ_193» tiene importe y falta su clave (I o J) en «IJ_192»."},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.mensaje.toStdString());
        datos.apl().execute("DELETE FROM " + datos.apl().table(QString::fromLatin1(c.tabla)));
        fila(c.tabla, c.columnas);
        db::Recordset rs = abrir(c.tabla);
        int n = 0;
        try {
            if (QLatin1String(c.tabla) == QLatin1String("Socios184")) output::RegistrosSocio184({rs, "Prueba"}, nullptr, n);
            else output::RegistrosRentasI184({rs, "Prueba"});
            ADD_FAILURE() << "no stop";
        } catch (const shell::ErrorApl& e) {
            EXPECT_TRUE(e.descripcion().contains(c.mensaje)) << e.descripcion().toStdString();
        }
    }
}

// ---- The whole file against the design ----------------------------------------------------------

const TablasExtraccion& diseno() {
    // Read once, on first use, and shared by the tests; the references that campo() returns for a
    // field it finds point into it.
    static const TablasExtraccion t =
        leerExtraccion(QStringLiteral(TESMIRA_SOURCE_DIR "/tests/fixtures/aeat-2024/184/diseno-184.layout.txt"));
    return t;
}

// The design's field whose description starts with `inicio`, in a record.
const CampoExtraccion& campo(const char* registro, const QString& inicio) {
    // Static, so that the reference returned after a failure stays valid. It lets the caller go on
    // and report its own mismatch.
    static const CampoExtraccion ninguno;
    const auto it = diseno().find(QString::fromUtf8(registro));
    if (it == diseno().end()) {
        ADD_FAILURE() << "no record " << registro;
        return ninguno;
    }
    // The first match in order of position wins. That matters where one description begins
    // another: NÚMERO IDENTIFICATIVO DE LA DECLARACIÓN is also the start of the ANTERIOR one, and
    // gives the earlier field.
    for (const auto& [n, c] : it->second)
        if (c.descripcion.startsWith(inicio)) return c;
    ADD_FAILURE() << "no field " << inicio.toStdString() << " in " << registro;
    return ninguno;
}
QString de(const QString& r, const char* registro, const QString& inicio) {
    const CampoExtraccion& c = campo(registro, inicio);
    return r.mid(c.posicion - 1, c.longitud);
}

// Every field of the design holds what its kind allows: digits in a numeric field,
// a sign ("N" or blank) and digits in a signed amount, blanks in a filler.
void segunElDiseno(const QString& r, const char* registro) {
    const auto it = diseno().find(QString::fromUtf8(registro));
    ASSERT_NE(it, diseno().end()) << registro;
    // The cash-basis mark is "X" or a blank though the design calls it numeric.
    const std::set<int> marcas = {396};
    for (const auto& [n, c] : it->second) {
        const QString v = r.mid(c.posicion - 1, c.longitud);
        const auto digitos = [](const QString& s) { return std::all_of(s.begin(), s.end(), [](QChar x) { return x.isDigit(); }); };
        // Kinds other than Num, N and the filler are not checked. The mark at 396 is kept out of
        // the digit check and matches neither of the other branches.
        if (c.tipo == u"Num" && !marcas.count(c.posicion)) {
            EXPECT_TRUE(digitos(v)) << registro << " " << c.posicion << "-" << c.fin() << " '" << v.toStdString() << "'";
        } else if (c.tipo == u"N") {
            EXPECT_TRUE((v[0] == u'N' || v[0] == u' ') && digitos(v.mid(1))) << registro << " " << c.posicion << " " << v.toStdString();
        } else if (c.tipo == u"-") {
            EXPECT_EQ(v.trimmed(), QString()) << registro << " " << c.posicion;
        }
    }
}

TEST(Diseno184, TheLaidOutDesignReadsAsThreeRecordsOfFiveHundred) {
    ASSERT_EQ(diseno().size(), 3u);
    for (const char* r : {"tipo 1", "tipo 2", "tipo 2 partícipe"}) {
        SCOPED_TRACE(r);
        const auto& t = diseno().at(QString::fromUtf8(r));
        EXPECT_EQ(t.longitud, 500);
        // The fields follow one another from 1 to 500 without a gap.
        int siguiente = 1;
        // A gap shows as a start above `siguiente` and an overlap as one below it; 501 at the end
        // is one past the last position.
        for (const auto& [n, c] : t) {
            EXPECT_EQ(c.posicion, siguiente) << c.descripcion.toStdString();
            siguiente = c.fin() + 1;
        }
        EXPECT_EQ(siguiente, 501);
    }
    EXPECT_EQ(campo("tipo 2", "INGRESOS ÍNTEGROS").tipo, "N");
    EXPECT_EQ(campo("tipo 2", "INGRESOS ÍNTEGROS").partes.size(), 4u);
    EXPECT_EQ(campo("tipo 2", "FECHA ADQUISICIÓN").partes.size(), 3u);
    EXPECT_EQ(campo("tipo 2 partícipe", "CLAVE PAÍS").posicion, 79);
}

// Fills the cover, the income and the partners so that the whole file can be generated. The
// columns of the second income table and the rows of the partners go in out of the file's order,
// so the order found in the file is the generator's work.
class FicheroCompleto184 : public Fichero184 {
protected:
    // `mas` goes after the defaults, and as fila() sets the values in order, a column named again
    // in it replaces the default.
    void caratula(const Columnas& mas = {}) {
        // Some values are there to be overruled: both marks are X, yet only C is written, and
        // NumTotalReg says 77 while the file counts its partner records. Others test the fitting:
        // a phone of 8 digits, a contact name of over 40 characters, accents and an empty
        // Actividad.
        Columnas c = {{"Nif", "E12345674"},
                      {"Nombre", "Comunidad Peña Ávila"},
                      {"Telefono", "91555123"},
                      {"PersonaContacto", "Persona de contacto con un nombre de mas de cuarenta letras"},
                      {"Complementaria", "X"},
                      {"Sustitutiva", "X"},
                      {"NumDeclaAnterior", "1234567890"},
                      {"TipoEntidad", "2"},
                      {"Actividad", ""},
                      {"TipoEntidadEx", "1"},
                      {"Objeto", "A"},
                      {"ClavePais", "FR"},
                      {"PorRentaAtribuible", euros("25.5")},
                      {"TributacionSoc", "S"},
                      {"ImporteNeto", euros("1234.56")},
                      {"NifR", "11111111H"},
                      {"NombreR", "Representante"},
                      {"NumTotalReg", 77}};
        c.insert(c.end(), mas.begin(), mas.end());
        fila("Caratula184", c);
    }
    void rentas() {
        // One box can be enough for a section's record: D gets its own from D1_060 alone, without
        // an amount.
        fila("RentasI184", {{"A_026", euros("1")}, {"B_036", "B1"}, {"B_038", euros("2")}, {"C_053", euros("3")},
                            {"D1_060", "1"}, {"E2_093", "V2"}, {"E2_098", euros("4")}});
        fila("RentasII184", {{"L_151", "A"}, {"L_153", euros("9")}, {"J_144", euros("8")}, {"I_135", euros("7")},
                             {"K_150", euros("6")}, {"H_132", euros("5")}, {"G_126", euros("4")}, {"F_106", euros("3")}});
    }
    void socios() {
        // The partner 22222222J has two rows, stored apart and with the higher D_210 first. The
        // file must bring them together and sort them, and add their K_199: 50 + 100 = 150.
        fila("Socios184", {{"Id_170", "22222222J"}, {"Id_172", "SOCIO DOS"}, {"D_210", euros("5")}, {"K_199", euros("50")},
                           {"E_187", euros("1")}});
        fila("Socios184", {{"Id_170", "11111111H"}, {"Id_172", "Muñoz  Ruiz"}, {"D_210", euros("1")},
                           {"A01_180", euros("10")}, {"K_199", euros("100")}, {"K_203", euros("1")}});
        fila("Socios184", {{"Id_170", "22222222J"}, {"Id_172", "SOCIO DOS"}, {"D_210", euros("2")}, {"K_199", euros("100")},
                           {"F01_188", euros("2")}});
    }
};

TEST_F(FicheroCompleto184, EveryRecordAsTheDesignSays) {
    caratula();
    rentas();
    socios();
    const QString todo = generar();
    ASSERT_FALSE(todo.isEmpty());
    EXPECT_TRUE(errores.isEmpty()) << errores.join("\n").toStdString();
    QStringList lineas = todo.split("\r\n");
    EXPECT_EQ(lineas.takeLast(), "");
    for (const QString& l : lineas) EXPECT_EQ(l.size(), 500);
    // One declarant, 12 records of the entity and 6 of the partners; the indices used below rest
    // on this count.
    ASSERT_EQ(lineas.size(), 19);

    // The declarant.
    const QString r1 = lineas[0];
    segunElDiseno(r1, "tipo 1");
    EXPECT_EQ(de(r1, "tipo 1", "TIPO DE REGISTRO") + de(r1, "tipo 1", "MODELO") + de(r1, "tipo 1", "EJERCICIO"), "11842024");
    EXPECT_EQ(de(r1, "tipo 1", "NIF DEL DECLARANTE"), "E12345674");
    // Capitals without accents, but with the Ñ kept: Ávila gives AVILA and Peña gives PEÑA.
    EXPECT_EQ(de(r1, "tipo 1", "DENOMINACIÓN"), import::Izquierda("COMUNIDAD PEÑA AVILA", 40));
    EXPECT_EQ(de(r1, "tipo 1", "TIPO DE SOPORTE"), "T");
    // The phone is filled on the left to 9 digits, 91555123 giving 091555123, and the contact name
    // is cut at 40 characters, just after MAS.
    EXPECT_EQ(de(r1, "tipo 1", "PERSONA CON QUIÉN"), "091555123" + QString("PERSONA DE CONTACTO CON UN NOMBRE DE MAS"));
    // The declaration's own number is 184 and ten zeros; the previous one puts 184 before the
    // 1234567890 of the cover.
    EXPECT_EQ(de(r1, "tipo 1", "NÚMERO IDENTIFICATIVO DE LA DECLARACIÓN"), "1840000000000");
    EXPECT_EQ(de(r1, "tipo 1", "DECLARACIÓN COMPLEMENTARIA"), "C ");
    EXPECT_EQ(de(r1, "tipo 1", "NÚMERO IDENTIFICATIVO DE LA DECLARACIÓN ANTERIOR"), "1841234567890");
    // Partner records only: A01, K01, K05 of the first partner, F01, K01, E00 of the second.
    EXPECT_EQ(de(r1, "tipo 1", "NÚMERO TOTAL DE REGISTROS"), "000000006");
    // In order: 2, 0 for the empty Actividad, 1, A, FR, 02550 for 25.5, S, and 1234.56 in cents
    // over 15 digits.
    EXPECT_EQ(en(r1, 145, 171), "201AFR02550S000000000123456");
    EXPECT_EQ(de(r1, "tipo 1", "N.I.F. DEL REPRESENTANTE"), "11111111H");
    EXPECT_EQ(de(r1, "tipo 1", "APELLIDOS Y NOMBRE O RAZÓN SOCIAL DEL"), import::Izquierda("REPRESENTANTE", 40));
    EXPECT_EQ(en(r1, 221, 500), b(280));

    // The entity's records in the order of their sections, then the partners'.
    QStringList claves;
    for (const QString& l : lineas.mid(1)) claves << clave(l);
    EXPECT_EQ(claves.join(u'|'), "EA01|EB  |EC03|ED01|EE  |EF02|EG07|EH  |EK05|EI01|EJ04|ELA |"
                                 "SA01|SK01|SK05|SF01|SK01|SE00");
    for (const QString& l : lineas.mid(1, 12)) {
        segunElDiseno(l, "tipo 2");
        EXPECT_EQ(de(l, "tipo 2", "N.I.F. DEL DECLARANTE"), "E12345674");
        EXPECT_EQ(de(l, "tipo 2", "N.I.F. ENTIDAD"), "E12345674");
        EXPECT_EQ(de(l, "tipo 2", "DENOMINACIÓN"), import::Izquierda("COMUNIDAD PEÑA AVILA", 40));
        EXPECT_EQ(de(l, "tipo 2", "TIPO DE HOJA"), "E");
    }
    const auto entidad = [&](int i, const QString& inicio) { return de(lineas[i], "tipo 2", inicio); };
    // Each amount is that of one box in rentas(), in cents: A_026 with 1 gives 100. The number of
    // digits differs by field, 13 after the sign here and 11 in the one checked for record 3.
    EXPECT_EQ(entidad(1, "INGRESOS ÍNTEGROS"), " 0000000000100");
    EXPECT_EQ(entidad(2, "NIF DE PERSONA O ENTIDAD CESIONARIA"), "B1       ");
    EXPECT_EQ(entidad(2, "INGRESOS ÍNTEGROS"), " 0000000000200");
    EXPECT_EQ(entidad(3, "RENTA ATRIBUIBLE CON DERECHO"), " 00000000300");
    EXPECT_EQ(entidad(4, "RÉGIMEN DETERMINACIÓN"), "1");
    EXPECT_EQ(entidad(5, "NIF DE PERSONA O ENTIDAD CESIONARIA"), "V2       ");
    EXPECT_EQ(entidad(5, "RENTA ATRIBUIBLE / RENDIMIENTO NETO"), " 0000000000400");
    EXPECT_EQ(entidad(6, "GANANCIAS / PÉRDIDAS"), "0000000000300");
    EXPECT_EQ(entidad(7, "GANANCIAS / PÉRDIDAS"), "0000000000400");
    EXPECT_EQ(entidad(8, "VALOR LIQUIDATIVO"), "0000000000500");
    EXPECT_EQ(entidad(9, "RETENCIONES E INGRESOS A CUENTA"), "000000000600");
    EXPECT_EQ(entidad(10, "BASE DE LA DEDUCCIÓN"), "000000000700");
    EXPECT_EQ(entidad(11, "BASE DE LA DEDUCCIÓN"), "000000000800");
    EXPECT_EQ(entidad(12, "GASTOS / EXCESO"), "000000000900");
    EXPECT_EQ(entidad(12, "CLAVE") + entidad(12, "SUBCLAVE"), "LA ");

    // Partners by NIF, then by D_210: the K totals once, after the first row's records.
    for (const QString& l : lineas.mid(13)) {
        segunElDiseno(l, "tipo 2 partícipe");
        EXPECT_EQ(de(l, "tipo 2 partícipe", "TIPO DE HOJA"), "S");
    }
    const auto socio = [&](int i, const QString& inicio) { return de(lineas[i], "tipo 2 partícipe", inicio); };
    EXPECT_EQ(socio(13, "NIF DEL MIEMBRO"), "11111111H");
    EXPECT_EQ(socio(13, "APELLIDOS Y NOMBRE"), import::Izquierda("MUÑOZ RUIZ", 40));
    EXPECT_EQ(socio(13, "IMPORTE"), " 000000001000");
    // D_210 goes with the first record of its row, 1 as 100 here; the K01 record of the second
    // partner has zeros in that field, as socio(17, ...) shows.
    EXPECT_EQ(socio(13, "PROVISIONES DEDUCIBLES"), "000000000100");
    EXPECT_EQ(socio(14, "IMPORTE"), " 000000010000");
    EXPECT_EQ(socio(14, "NIF DEL MIEMBRO"), "11111111H");
    EXPECT_EQ(socio(15, "IMPORTE"), " 000000000100");
    EXPECT_EQ(socio(15, "SUBCLAVE"), "05");
    EXPECT_EQ(socio(16, "NIF DEL MIEMBRO"), "22222222J");
    EXPECT_EQ(socio(16, "PROVISIONES DEDUCIBLES"), "000000000200");
    // 50 + 100 = 150: K_199 is added over both rows of the partner, though the record comes out
    // before the second row's E00.
    EXPECT_EQ(socio(17, "IMPORTE"), " 000000015000");
    EXPECT_EQ(socio(17, "PROVISIONES DEDUCIBLES"), z(12));
    EXPECT_EQ(socio(18, "PROVISIONES DEDUCIBLES"), "000000000500");
    EXPECT_EQ(socio(18, "IMPORTE"), " 000000000100");

    // ISO-8859-1 bytes: "Ñ" is 0xD1.
    QFile f(ruta());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    // The first record and its CR LF take 502 bytes; the name starts at position 36 of the next
    // one, and the 12 characters of COMUNIDAD PE come before the Ñ. One byte per character also
    // gives the 502 per line checked next.
    EXPECT_EQ(bytes.mid(500 + 2 + 35 + 12, 1), QByteArray("\xD1"));
    EXPECT_EQ(bytes.size(), 19 * 502);
}

TEST_F(FicheroCompleto184, ACoverAloneGivesTheDeclarantRecordAlone) {
    // With Complementaria blank the S of the other mark is written, in the second of its two
    // places, and the previous number stays.
    caratula({{"Complementaria", " "}, {"PersonaContacto", ""}});
    const QString todo = generar();
    ASSERT_EQ(todo.size(), 502);
    EXPECT_TRUE(todo.endsWith("\r\n"));
    EXPECT_EQ(en(todo, 121, 135), " S1841234567890");
    EXPECT_EQ(en(todo, 136, 144), z(9));
    EXPECT_EQ(en(todo, 68, 107), b(40));

    // Neither mark: blanks and thirteen zeros.
    datos.apl().execute("UPDATE " + datos.apl().table("Caratula184") + " SET Sustitutiva = NULL");
    // Without either mark the previous number is left out, though NumDeclaAnterior still has it in
    // the table. This call also writes over the file of the first.
    EXPECT_EQ(en(generar(), 121, 135), b(2) + z(13));
    EXPECT_TRUE(errores.isEmpty());
}

// Each failure comes at a later stage than the one before: at the cover, in the last of the
// entity's sections, and in the last partner row. The rows added for one stage stay for the next,
// so the order of the three is part of the test.
TEST_F(FicheroCompleto184, AnyFailureIsReportedOnceAndLeavesNoFile) {
    const auto comprobar = [&](const QString& motivo) {
        errores.clear();
        QFile anterior(ruta());
        ASSERT_TRUE(anterior.open(QIODevice::WriteOnly));
        // A file from an earlier run is put there first: it must be gone too, so that a failure
        // does not leave an old file to be taken for the new one.
        anterior.write("1184 de otra vez");
        anterior.close();
        EXPECT_EQ(generar(), QString());
        EXPECT_FALSE(QFile::exists(ruta()));
        ASSERT_EQ(errores.size(), 1);
        EXPECT_TRUE(errores[0].contains("Procedimiento Generación Telematica 184 : Genera Entidad")) << errores[0].toStdString();
        EXPECT_TRUE(errores[0].contains(motivo)) << errores[0].toStdString();
        EXPECT_FALSE(QDir(carpeta.path()).entryList(QDir::Files).contains("184.LAS"));
    };
    // No cover.
    rentas();
    comprobar("El código A01 no tiene carátula del modelo 184.");
    // A box of the last section missing from its table, after the other records were built.
    caratula();
    socios();
    // The column is dropped, not emptied: reading it fails, and the message has to name it.
    datos.apl().dropField("RentasII184", "L_156");
    comprobar("L_156");
    // An amount too wide for its field, in the partners after everything else.
    datos.apl().addField("RentasII184", db::FieldDef(QStringLiteral("L_156"), db::FieldType::Currency));
    // Twelve whole digits against the 10 of the field. Only the row with D_210 = 5 has it, the
    // last one to be written, and the message names the partner as well as the box.
    datos.apl().execute("UPDATE " + datos.apl().table("Socios184") + " SET E_187 = 100000000000 WHERE D_210 = 5");
    comprobar("Socio 22222222J (SOCIO DOS): «E_187» (100.000.000.000,00) no cabe en las 10 cifras enteras de su campo.");
}

}  // namespace
}  // namespace tesmira::pruebas
