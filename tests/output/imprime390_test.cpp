// The model 390 file written from returns stored in Liquidaciones, loaded as the
// forms panel loads them, with the shipped layout; every written field is checked
// against the agency's 2024 record design (tests/fixtures/aeat-2024/390/).
#include <gtest/gtest.h>

#include <map>

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "ficheros_prueba.h"
#include "forms/liquidaciones.h"
#include "maintenance/mnt_prueba.h"
#include "output/escritores.h"
#include "output/fichero_telematico.h"
#include "output/imprime390.h"
#include "output/imprimir.h"
#include "output/imprimir_prueba.h"
#include "shell/hogar_temporal.h"
#include "support/dialogos_guion.h"
#include "support/extraccion_diseno.h"

namespace tesmira::pruebas {
namespace {

using namespace forms;

// The design workbook extracted to text tables. The record names used below ("Pág. 0", "Pág. 1")
// and the field numbers in the expected maps are the keys that leerExtraccion gives for it.
const QString kDiseno390 = QStringLiteral(TESMIRA_SOURCE_DIR "/tests/fixtures/aeat-2024/390/"
                                          "16-390-ejercicio-2024-actualizado-18-12-24-544-kb-xlsx.xlsx.extracted.md");

// One row for Liquidaciones: page, box and value. A box that holds text carries 0 in nume and its
// text in alfa, as {6, 25, 0, "6721"} does.
struct Dato {
    int hoja;
    int casilla;
    double nume;
    const char* alfa = "";
};

// The usual order in a test is guardar, cargar, escribir: cargar turns the stored rows into the
// open form, and escribir passes that form to the writer through estado. The result is then read
// back with leer, split by registros and compared field by field by cotejar.
class Escritor390 : public ::testing::Test {
protected:
    void SetUp() override {
        shell::PathAplicacion = QStringLiteral(TESMIRA_PROGRAMA_DIR "/");
        insertar(entorno.datos.gen(), "Contribuyentes",
                 {{"Codigo", "A01"}, {"Nif", "12345678Z"}, {"Apellido1", "PEÑA"}, {"Apellido2", "RUIZ"},
                  {"Nombre", "ANA"}, {"IVAMensual", "No"}});
        rc = entorno.datos.gen().openTable("Contribuyentes", "Principal");
        rc.seek("=", {QStringLiteral("A01")});
        // A fatal failure here keeps the test body from running, while TearDown still runs.
        ASSERT_FALSE(rc.noMatch());
        // These are addresses of objects the fixture owns, so TearDown puts an empty set in their
        // place before the members are destroyed.
        mnt::ponerBasesDatosMnt({&entorno.datos.gen(), &entorno.datos.apl(), &rc, nullptr});
        ASSERT_TRUE(AbrirFicheros(entorno.datos.apl(), entorno.datos.legal(), ficheros));
        salida = hogar.tmp() + "/salida/";
        QDir().mkpath(salida);
        // The writer takes its output folder from this setting. The failed-write test changes it
        // alone, leaving Cmp[1] as it was, and the write then fails.
        shell::GrabarIni(shell::FicheroIni, "General", "PathInternet", salida);
        // Hand-overs and validations are recorded instead of carried out. Both handlers capture
        // this, so they must be disconnected before the fixture goes away.
        output::ConectarEntregaAEAT([this](const output::EntregaAEAT& e, output::EstadoImprimir&) { entregas.push_back(e); });
        output::ConectarValidacionAEAT([this](const output::ValidacionPedida& v) { validaciones.push_back(v); });
    }
    void TearDown() override {
        output::DesconectarEscritores();
        mnt::ponerBasesDatosMnt({});
    }

    // Adds to what is already stored, so a test with several returns has to empty the table
    // between them. Codigo, Modelo and Tipo spell the same declarant, model and period that cargar
    // puts in its context; rows that differed would belong to another return.
    void guardar(const std::vector<Dato>& datos) {
        db::Database& apl = entorno.datos.apl();
        for (const Dato& d : datos)
            apl.execute("INSERT INTO " + apl.table("Liquidaciones") +
                            " (Codigo, Modelo, Tipo, Hoja, IndexCampo, TipoCampo, ValorNume, ValorAlfa)"
                            " VALUES ('EA01', '390E', 'A', ?, ?, 'N', ?, ?)",
                        {d.hoja, d.casilla, d.nume, QString::fromUtf8(d.alfa)});
    }

    // The stored return, loaded; the dialog's state for it.
    void cargar() {
        ContextoImpreso ctx;
        ctx.Modelo = "390";
        ctx.EtiquetaModelo = "A390";
        ctx.Periodo = "A";
        ctx.TipoDeclarante = "E";
        ctx.Clave = "A01";
        ctx.Seleccion = "E,1," + QStringLiteral("A01").leftJustified(9);
        ctx.Contribuyente = FilaDatos::desde(rc);
        // A fixed day instead of the clock's, so the run does not depend on when it is made. The
        // files are expected to carry 2024 as their year.
        ctx.Hoy = QDate(2025, 1, 20);
        contexto = ctx;
        ASSERT_TRUE(CargarImpreso(impreso, contexto, ficheros));
        estado.Tag = "EA01";
        estado.modelo = "390";
        estado.periodo = "A";
        // estado keeps pointers to the fixture's form and context, so a second cargar refills the
        // same two objects that the writer will read.
        estado.impreso = &impreso;
        estado.contexto = &contexto;
        estado.Cmp[0] = "A01.390";
        estado.Cmp[1] = salida;
    }

    // Through the print dialog's dispatch, as "&Aceptar" (1) or the send button (2) runs it.
    bool escribir(int modo, int boton) {
        output::ConectarImprime390();
        estado.ModoImpresion = modo;
        // The result tells that the call was dispatched, not that a file came out: the tests of
        // failed writes expect true here as well.
        return output::LlamarEscritor(output::LlamadaPara(estado, boton), estado);
    }

    // A file that cannot be opened gives an empty array, so a missing file shows up as a wrong
    // size or content in the comparison that follows.
    static QByteArray leer(const QString& ruta) {
        QFile f(ruta);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // The records of a written file, after its header and auxiliary block.
    static std::vector<QByteArray> registros(const QByteArray& fichero) { return registrosTelematicos(fichero); }

    // Every field of the design's record against what the record holds.
    static void cotejar(const QByteArray& registro, const QString& nombre, const std::map<int, QByteArray>& esperado) {
        SCOPED_TRACE(nombre.toStdString());
        const TablasExtraccion tablas = leerExtraccion(kDiseno390);
        // Checked first because at() would throw on a name the design does not have, ending the
        // test with less to go on.
        ASSERT_EQ(tablas.count(nombre), 1u);
        cotejarRegistro(registro, tablas.at(nombre), esperado);
    }

    // Members are destroyed in reverse order, so the temporary home outlives the database, the
    // form and the dialogs declared after it. instalado takes guion and therefore has to follow
    // it.
    HogarTemporal hogar;
    DialogosGuion guion;
    InstalarDialogos instalado{guion};
    EntornoMnt entorno;
    db::Recordset rc;
    FicherosImpreso ficheros;
    ImpresoAbierto impreso;
    ContextoImpreso contexto;
    output::EstadoImprimir estado;
    QString salida;
    std::vector<output::EntregaAEAT> entregas;
    std::vector<output::ValidacionPedida> validaciones;
};

// Amounts are written in cents, 17 wide and filled with zeros: 1234.56 becomes 00000000000123456.
// Box 14 of the form's page 7 lands in the record the design calls "Pág. 6", so form pages and
// record names do not match by number.
TEST_F(Escritor390, PagesOneTwoAndSevenGiveOneLineOfTheirThreeRecords) {
    guardar({{2, 5, 1234.56}, {7, 14, 500}});
    cargar();
    guion.esperarMensaje("El proceso de grabación ha terminado.");
    ASSERT_TRUE(escribir(4, 1));

    const QByteArray fichero = leer(salida + "A01.390");
    // Header 17, auxiliary block 311, three records and the closing tag 18 make 4167 bytes, with
    // no line ends between them.
    EXPECT_EQ(fichero.size(), 17 + 311 + 1187 + 1806 + 828 + 18);
    EXPECT_FALSE(fichero.contains('\r'));
    EXPECT_FALSE(fichero.contains('\n'));
    EXPECT_EQ(leer(shell::DirectorioTemporal() + "390.LAS"), fichero);

    // The envelope by the design's page 0.
    const TablasExtraccion tablas = leerExtraccion(kDiseno390);
    ASSERT_EQ(tablas.count("Pág. 0"), 1u);
    const RegistroExtraccion& sobre = tablas.at("Pág. 0");
    const std::map<int, QByteArray> envoltorio{{1, "<T"}, {2, "390"}, {3, "0"}, {4, "2024"}, {5, "0A"},
                                               {6, "0000>"}, {7, "<AUX>"}, {9, "    "}, {11, "Q90817265"},
                                               {13, "</AUX>"}};
    for (const auto& [n, campo] : sobre) {
        // The header and the auxiliary block end at 17 + 311 = 328. Fields beyond that are the
        // page content, checked through the records, and the closing tag, checked below.
        if (campo.posicion > 328) continue;
        // A field of the envelope that the map does not name must be all blanks for its full
        // length.
        const QByteArray bytes = envoltorio.count(n) ? envoltorio.at(n) : QByteArray(campo.longitud, ' ');
        EXPECT_EQ(fichero.mid(campo.posicion - 1, campo.longitud), bytes) << "Nº " << n;
    }
    EXPECT_EQ(fichero.right(18), "</T390020240A0000>");

    const std::vector<QByteArray> r = registros(fichero);
    ASSERT_EQ(r.size(), 3u);
    // Ñ is the single Latin-1 byte D1. The literal is split because A is a hexadecimal digit and
    // would otherwise be read as part of the escape.
    QByteArray apellidos = "PE\xD1" "A RUIZ";
    cotejar(r[0], "Pág. 1", {{7, "12345678Z"}, {8, apellidos.leftJustified(60)}, {9, QByteArray("ANA").leftJustified(20)},
                             {10, "2024"}});
    cotejar(r[1], "Pág. 2", {{18, "00000000000123456"}});
    cotejar(r[2], "Pág. 6", {{22, "00000000000050000"}});
    EXPECT_TRUE(entregas.empty());
    EXPECT_TRUE(validaciones.empty());
}

// Which records a return gives, in the file's order, and one field of each case.
TEST_F(Escritor390, RecordsFollowTheValuesOfTheirPages) {
    struct Caso {
        const char* nombre;
        std::vector<Dato> datos;
        std::vector<QByteArray> etiquetas;  // tag and position 12
        std::size_t registro;               // the record of the field checked
        // Counted from 1, as the design counts; the check below subtracts 1 for mid().
        int posicion;
        QByteArray bytes;
    };
    // A negative amount takes N in its first place and 16 digits after it. The records tagged
    // T39001 and T39006 come in all the cases, the others when a value calls for them. Page 6
    // gives a T39005 record with C in position 12, whether or not the one with a blank there is
    // written.
    const Caso casos[] = {
        {"negative base", {{2, 5, -1234.56}}, {"<T39001000> ", "<T39002000> ", "<T39006000> "}, 1, 217,
         "N0000000000123456"},
        {"page 2 bis between 2 and 3",
         {{2, 5, 10}, {2, 81, 20}, {3, 2, 30}},
         {"<T39001000> ", "<T39002000> ", "<T39002B00> ", "<T39003000> ", "<T39006000> "}, 2, 13,
         "00000000000002000"},
        {"investment good of page 3 in record 04", {{3, 24, 75}},
         {"<T39001000> ", "<T39004000> ", "<T39006000> "}, 1, 47, "00000000000007500"},
        {"heading of the fourth activity", {{5, 1, 100}, {6, 25, 0, "6721"}},
         {"<T39001000> ", "<T39005000> ", "<T39005000>C", "<T39006000> "}, 2, 333, "6721"},
        {"heading alone", {{6, 2, 0, "6419"}}, {"<T39001000> ", "<T39005000>C", "<T39006000> "}, 1, 13, "6419"},
    };
    for (const Caso& k : casos) {
        SCOPED_TRACE(k.nombre);
        // guardar does not clear the table, so the previous case's boxes would still count in this
        // one.
        entorno.datos.apl().execute("DELETE FROM " + entorno.datos.apl().table("Liquidaciones"), {});
        guardar(k.datos);
        cargar();
        guion.esperarMensaje("El proceso de grabación ha terminado.");
        ASSERT_TRUE(escribir(4, 1));
        const std::vector<QByteArray> r = registros(leer(salida + "A01.390"));
        std::vector<QByteArray> etiquetas;
        // Eleven bytes of tag plus position 12, which tells the two T39005 records apart.
        for (const QByteArray& x : r) etiquetas.push_back(x.left(12));
        EXPECT_EQ(etiquetas, k.etiquetas);
        ASSERT_LT(k.registro, r.size());
        EXPECT_EQ(r[k.registro].mid(k.posicion - 1, k.bytes.size()), k.bytes);
    }
}

// The two routes run on one loaded return with no stored values. Option 0 with accept asks for the
// validation and shows no message; option 4 with the send button hands the file over.
TEST_F(Escritor390, PrintOptionAndButtonChooseWhatFollowsTheWrite) {
    cargar();
    const QString destino = salida + "A01.390";
    // The agency's PDF: the validation service, nothing else.
    ASSERT_TRUE(escribir(0, 1));
    ASSERT_EQ(validaciones.size(), 1u);
    EXPECT_EQ(validaciones[0], (output::ValidacionPedida{"390", destino, true, "ES"}));
    EXPECT_TRUE(entregas.empty());
    EXPECT_TRUE(guion.mostrados().empty());

    // Send: the hand-over, without any payment form or amount.
    QFile::remove(destino);
    // The file of the first write was removed just before, so finding it afterwards proves that
    // this second write made it.
    ASSERT_TRUE(escribir(4, 2));
    ASSERT_EQ(entregas.size(), 1u);
    EXPECT_EQ(entregas[0].fichero, destino);
    EXPECT_EQ(entregas[0].modelo, "390");
    EXPECT_EQ(entregas[0].modo, 4);
    EXPECT_EQ(entregas[0].TipoDeclaracion, "");
    EXPECT_EQ(entregas[0].ImporteDeclaracion, Moneda());
    EXPECT_TRUE(QFile::exists(destino));
    EXPECT_EQ(validaciones.size(), 1u);
}

// As the tax adviser does it: the print dialog, "Presentación &Telemática", "&Aceptar".
TEST_F(Escritor390, ThePrintDialogWritesTheFileUnderTheTypedName) {
    guardar({{2, 5, 10}});
    cargar();
    output::ConectarImprime390();
    guion.esperarMensaje("El proceso de grabación ha terminado.");
    EXPECT_TRUE(imprimirDesdeDialogo(impreso, contexto, "EA01", "A,390,E,1, , ,", 4, "RESUMEN.390", salida, 1));
    const std::vector<QByteArray> r = registros(leer(salida + "RESUMEN.390"));
    ASSERT_EQ(r.size(), 3u);
    // Offset 216 is position 217, the field of box 5 of page 2; 10 euros are 1000 cents.
    EXPECT_EQ(r[1].mid(216, 17), "00000000000001000");
    EXPECT_TRUE(entregas.empty());
}

TEST_F(Escritor390, AFailedWriteCopiesAndHandsOverNothing) {
    cargar();
    // A folder where the file should go refuses it: the file-in-use message.
    QDir().mkpath(salida + "A01.390");
    guion.esperarMensaje("No se puede generar el fichero porque en estos momentos está siendo utilizado.");
    ASSERT_TRUE(escribir(4, 2));
    EXPECT_EQ(guion.mostrados().back().titulo, "Información");
    EXPECT_TRUE(entregas.empty());

    // An output folder that is not there: the error reporter, named for the writer.
    QStringList informes;
    // The observer keeps the text and closes the error dialog, so the test goes on without a user.
    // It refers to the local list and is therefore taken off before the test ends.
    shell::ponerObservadorPresentarError([&](shell::PresentarError& v) {
        informes << v.Mensaje();
        v.reject();
    });
    shell::GrabarIni(shell::FicheroIni, "General", "PathInternet", salida + "no-existe/");
    ASSERT_TRUE(escribir(0, 1));
    shell::ponerObservadorPresentarError(nullptr);
    ASSERT_EQ(informes.size(), 1);
    EXPECT_TRUE(informes[0].contains("Rutinas Impreso 390")) << informes[0].toStdString();
    EXPECT_TRUE(informes[0].contains("PDFImprime")) << informes[0].toStdString();
    EXPECT_TRUE(validaciones.empty());
    EXPECT_FALSE(QFile::exists(salida + "no-existe/A01.390"));
    // No working file may stay beside the target. Hidden is needed to list names that begin with a
    // dot, and Files leaves out the folder made above.
    EXPECT_TRUE(QDir(salida).entryList({"*.390.*", ".*390*"}, QDir::Files | QDir::Hidden).isEmpty());
}

TEST_F(Escritor390, AProgramFolderWithoutTheLayoutWritesNothing) {
    cargar();
    QTemporaryDir vacio;
    // The path changes after cargar, so the form is loaded from the shipped program folder and
    // just the write meets the empty one.
    shell::PathAplicacion = vacio.path() + "/";
    guion.esperarMensaje("Faltan ficheros necesarios para efectuar el listado.");
    ASSERT_TRUE(escribir(4, 2));
    EXPECT_FALSE(QFile::exists(salida + "A01.390"));
    EXPECT_FALSE(QFile::exists(shell::DirectorioTemporal() + "390.LAS"));
    EXPECT_TRUE(entregas.empty());
}

}  // namespace
}  // namespace tesmira::pruebas
