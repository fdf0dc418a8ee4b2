// The shared look-ups on rows of a data folder, the municipality answer, the code
// tables, the stored answers of presented returns and the annual models.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "maintenance/consultas.h"
#include "maintenance/modelo_campos.h"
#include "mnt_prueba.h"
#include "shell/estado_dialogos.h"

namespace tesmira::pruebas {
namespace {

// The look-ups work on shared pointers to databases and recordsets, which SetUp points at this
// fixture's members. A look-up that succeeds leaves the recordset on the row found, so the tests
// read the columns of that row through the same members.
class ConsultasMnt : public ::testing::Test {
protected:
    void SetUp() override {
        db::Database& gen = entorno.datos.gen();
        db::Database& apl = entorno.datos.apl();
        // A01 has a single name column filled and B02 all three, which gives NombreCompleto both a
        // case with gaps and one without.
        insertar(gen, "Contribuyentes", {{"Codigo", "A01"}, {"Apellido1", "TALLERES PÉREZ SL"}});
        insertar(gen, "Contribuyentes", {{"Codigo", "B02"}, {"Apellido1", "GARCIA"}, {"Apellido2", "LOPEZ"}, {"Nombre", "ANA"}});
        insertar(apl, "Socios", {{"Codigo", "B02"}, {"Nif", "12345678Z"}, {"Apellido1", "RUIZ"}});
        // C03 is the partner that follows B02 in code order; a search for B03 that accepted the
        // next key would stop on it.
        insertar(apl, "Socios", {{"Codigo", "C03"}, {"Nif", "87654321X"}});
        insertar(apl, "Representantes", {{"Codigo", "A01"}, {"Nif", "11111111H"}});
        contribuyentes = gen.openTable("Contribuyentes", "Principal");
        socios = apl.openTable("Socios", "Principal");
        // Run again before each test, so a test that clears the shared pointers does not affect
        // the next one.
        mnt::ponerBasesDatosMnt({&gen, &apl, &contribuyentes, &socios});
    }

    EntornoMnt entorno;
    db::Recordset contribuyentes;
    db::Recordset socios;
};

TEST_F(ConsultasMnt, SituarContribuyenteFindsTheExactCodeOnly) {
    EXPECT_TRUE(mnt::SituarContribuyente("B02"));
    EXPECT_EQ(contribuyentes.value("Nombre").toString(), "ANA");
    // Neither a trailing blank nor a shorter beginning of the code counts as a match.
    EXPECT_FALSE(mnt::SituarContribuyente("B02 "));
    EXPECT_FALSE(mnt::SituarContribuyente("B0"));
    // This form takes the recordset to search as an argument and does not depend on the shared
    // one.
    EXPECT_TRUE(mnt::SituarContribuyente(contribuyentes, "A01"));
}

TEST_F(ConsultasMnt, ExisteSocioLooksAtTheCodeNotAtTheNextOne) {
    EXPECT_TRUE(mnt::ExisteSocio("B02"));
    EXPECT_EQ(socios.value("Nif").toString(), "12345678Z");
    EXPECT_FALSE(mnt::ExisteSocio("B03"));  // the next partners are C03's
    EXPECT_FALSE(mnt::ExisteSocio("Z99"));  // past the end
}

TEST_F(ConsultasMnt, ExisteNifSeeksCodeAndNif) {
    db::Recordset rs = entorno.datos.apl().openTable("Socios");
    EXPECT_TRUE(mnt::ExisteNif("C03", "87654321X", rs));
    EXPECT_EQ(rs.value("Codigo").toString(), "C03");
    // The NIF exists, but under C03: both values have to match in the same row.
    EXPECT_FALSE(mnt::ExisteNif("B02", "87654321X", rs));
}

TEST_F(ConsultasMnt, ExisteRepresentanteByCodeAndNif) {
    EXPECT_TRUE(mnt::ExisteRepresentante("A01", "11111111H"));
    EXPECT_FALSE(mnt::ExisteRepresentante("B02", "11111111H"));
    EXPECT_FALSE(mnt::ExisteRepresentante("A01", "   "));
    // A NIF of blanks asks nothing, even without a database.
    mnt::ponerBasesDatosMnt({});
    // With the shared pointers cleared there is no database to query, so false can only come from
    // testing the NIF first.
    EXPECT_FALSE(mnt::ExisteRepresentante("A01", ""));
}

TEST_F(ConsultasMnt, NombreCompletoTrimsTheEndsOnly) {
    ASSERT_TRUE(mnt::SituarContribuyente("A01"));
    // The second surname and the name are null here. Joining the three parts with blanks would
    // leave blanks at the end, and those are trimmed.
    EXPECT_EQ(mnt::NombreCompleto(contribuyentes), "TALLERES PÉREZ SL");
    ASSERT_TRUE(mnt::SituarContribuyente("B02"));
    EXPECT_EQ(mnt::NombreCompleto(contribuyentes), "GARCIA LOPEZ ANA");
}

TEST_F(ConsultasMnt, BuscarEpigrafeSeeksTheFourKeyValues) {
    // The reference database of the program folder is read-only: a copy of it.
    QTemporaryDir dir;
    // The directory is declared before the workspace, so the workspace is destroyed first and the
    // database is no longer in use when the directory is removed.
    const QString ruta = dir.path() + "/_LEGAL24.MDB";
    ASSERT_TRUE(QFile::copy(DatosPrueba::rutaLegal(), ruta));
    // QFile::copy carries over the permissions of its source, so the copy has to be made writable
    // before a row can be inserted.
    QFile::setPermissions(ruta, QFile::ReadOwner | QFile::WriteOwner);
    db::Workspace ws;
    db::Database& legal = ws.openDatabase(ruta, "legal");
    insertar(legal, "LegalIVA", {{"Moneda", "E"}, {"Registro", "1"}, {"Tipo", "E"}, {"Epigrafe", "6521"}});
    db::Recordset rs = legal.openTable("LegalIVA", "Principal");
    EXPECT_TRUE(mnt::BuscarEpigrafe(mnt::MonedaLegal(), "1", "E", "6521", rs));
    EXPECT_EQ(rs.value("Epigrafe").toString(), "6521");
    // "652" is the beginning of the stored "6521" and must not match.
    EXPECT_FALSE(mnt::BuscarEpigrafe("E", "1", "E", "652", rs));
}

TEST_F(ConsultasMnt, GuardarModeloPresentadoAddsARowPerPresentation) {
    mnt::GuardarModeloPresentado("A01", "303", "1T", "Resultado=Correcto\r\nCSV=ABC");
    // The same taxpayer, model and period again: the earlier answer is kept and a second row is
    // added.
    mnt::GuardarModeloPresentado("A01", "303", "1T", "Resultado=Correcto\r\nCSV=DEF");
    db::Database& apl = entorno.datos.apl();
    EXPECT_EQ(contar(apl, "ModelosPresentados", "Codigo = ? AND Modelo = ? AND Tipo = ?", {"A01", "303", "1T"}), 2);
    // The highest Contador comes first, so this reads the later of the two answers.
    EXPECT_EQ(leer(apl, "ModelosPresentados", "Respuesta", "Codigo = ? ORDER BY Contador DESC", {"A01"}).toString(),
              "Resultado=Correcto\r\nCSV=DEF");
}

// Case does not matter, and two letters are needed to tell "agraria" (3) from "ARTISTA" (4). A
// text shorter than two letters, or with an unknown pair, gives 0.
TEST(ConsultasSinDatos, TipoEpigrafeActividadByTheFirstTwoLetters) {
    const std::pair<const char*, int> casos[] = {{"Empresarial", 1}, {"EMPRESARIAL", 1}, {"PROFESIONAL", 2},
                                                 {"agraria", 3},     {"ARTISTA", 4},     {"No mercantil", 5},
                                                 {"", 0},            {"E", 0},           {"XX", 0}};
    for (const auto& [texto, tipo] : casos) EXPECT_EQ(mnt::TipoEpigrafeActividad(texto), tipo) << texto;
}

TEST(ConsultasSinDatos, ModeloAnualIsExactMembership) {
    // "90", "80", "1" and "," are pieces of valid numbers or of a comma-separated list. They would
    // pass if membership were tested by searching for the text inside such a list.
    const std::pair<const char*, bool> casos[] = {{"390", true}, {"180", true}, {"184", true}, {"425", true},
                                                  {"303", false}, {"90", false}, {"80", false}, {"", false},
                                                  {"390,", false}, {"1", false}, {",", false}};
    for (const auto& [modelo, anual] : casos) EXPECT_EQ(mnt::ModeloAnual(modelo), anual) << modelo;
}

TEST(ConsultasSinDatos, CargarTablasCodigoFillsFifteenSlotsOfSixteen) {
    // The list starts with a leftover entry to show that filling replaces the contents and does
    // not append to them.
    QStringList t{"resto"};
    mnt::CargarTablasCodigo(t);
    ASSERT_EQ(t.size(), 16);
    EXPECT_EQ(t[0], "Contribuyentes");
    EXPECT_EQ(t[8], "Movimientos");
    EXPECT_EQ(t[11], "Datos 214");
    EXPECT_EQ(t[14], "Perceptores190");
    EXPECT_EQ(t[15], "");
}

TEST(ConsultasSinDatos, AsignarMunicipioWritesTheFieldsOfTheCaller) {
    auto campos = [] {
        QList<mnt::DefinicionCampo> d;
        // Covers the fields of both callers: "CLI2" writes the two names to 9 and 10, while "CLI"
        // writes them to 35 and 36 and the code to 37.
        for (int i : {9, 10, 35, 36, 37}) d << mnt::DefineCampo(0, i, QStringLiteral("C%1").arg(i), "A40  ", "@");
        return mnt::ModeloCampos("CliPro", d);
    };
    mnt::ModeloCampos m = campos();
    m.ponerTexto(9, "VIEJA");
    shell::ponerRespuestaDialogo("28079;MADRID;MADRID;");
    mnt::AsignarMunicipio("CLI2", m);
    EXPECT_EQ(m.texto(9), "MADRID");
    EXPECT_EQ(m.texto(10), "MADRID");
    EXPECT_EQ(m.texto(37), "");
    EXPECT_TRUE(m.marcaCambios());
    // The answer is used up by the call. Left in place, it would be applied again by the next one.
    EXPECT_TRUE(shell::RespuestaDialogo().isEmpty());

    mnt::ModeloCampos arrendado = campos();
    shell::ponerRespuestaDialogo("08019;BARCELONA;BARCELONA;");
    mnt::AsignarMunicipio("CLI", arrendado);
    EXPECT_EQ(arrendado.texto(37), "08019");
    EXPECT_EQ(arrendado.texto(35), "BARCELONA");
    EXPECT_EQ(arrendado.texto(36), "BARCELONA");

    mnt::ModeloCampos cancelado = campos();  // a cancelled pick changes nothing
    // No answer was set since the previous call consumed its own, and an empty answer is how a
    // cancelled pick looks.
    mnt::AsignarMunicipio("CLI2", cancelado);
    EXPECT_EQ(cancelado.texto(9), "");
    EXPECT_FALSE(cancelado.marcaCambios());

    // A name longer than its field is cut to it, as typing would be.
    QList<mnt::DefinicionCampo> cortos;
    for (int i : {9, 10}) cortos << mnt::DefineCampo(0, i, QStringLiteral("C%1").arg(i), "A20  ", "@");
    mnt::ModeloCampos corto("CliPro", cortos);
    shell::ponerRespuestaDialogo("38038;SANTA CRUZ DE TENERIFE;SANTA CRUZ DE TENERIFE;");
    mnt::AsignarMunicipio("CLI2", corto);
    // The name has 22 characters and the field type A20 holds 20, so the final "FE" is dropped.
    EXPECT_EQ(corto.texto(9), "SANTA CRUZ DE TENERI");
    EXPECT_EQ(corto.texto(10), "SANTA CRUZ DE TENERI");

    shell::ponerRespuestaDialogo("28079;MADRID;MADRID;");
    mnt::ModeloCampos otro = campos();
    mnt::AsignarMunicipio("XYZ", otro);  // unknown caller: nothing written, answer consumed
    EXPECT_EQ(otro.texto(9), "");
    EXPECT_TRUE(shell::RespuestaDialogo().isEmpty());
}

}  // namespace
}  // namespace tesmira::pruebas
