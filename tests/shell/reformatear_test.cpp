/*
 * Checks the upgrade of older databases to the current set of columns, and the helpers it is built
 * from. Each test works on real databases opened from the templates: it removes or adds columns to
 * imitate an older state, runs ReformatearBD for the general database or ReformatearDbApl for the
 * year's, and compares column lists and row values. An up-to-date database must come out
 * unchanged, so running the upgrade twice has to be harmless. The open databases and
 * RsContribuyentes are globals shared with the code under test, set in SetUp and closed in
 * TearDown.
 */
#include "shell/reformatear.h"

#include <QFile>
#include <gtest/gtest.h>

#include "platform/db/basedatos.h"
#include "shell/ajustes.h"
#include "shell/bases_datos.h"
#include "shell/hogar_temporal.h"
#include "support/dialogos_guion.h"

using namespace tesmira::shell;
using namespace tesmira::db;
using tesmira::Moneda;
using tesmira::pruebas::DialogosGuion;
using tesmira::pruebas::HogarTemporal;
using tesmira::pruebas::InstalarDialogos;

namespace {

// None of these may remain after the upgrade. A test plants just some of them, so the removal must
// cope with the absent ones.
const QStringList kObsoletas = {"DatosFiscalesErroneos", "SMSMensajes", "DomicilioExtranjero",
                                "OtrosDatosExtranjero", "PoblacionExtranjero", "CodigoPostalExtranjero",
                                "ProvinciaExtranjero", "PaisExtranjero", "TelefonoExtranjero",
                                "MovilExtranjero", "FaxExtranjero", "LongitudCuenta"};
// The order counts: expected column lists are built by appending this set and then the fifth, and
// QStringList compares element by element.
const QStringList kCuarto = {"PorcentajeIva4", "BaseImponible4", "CuotaIva4", "PorcentajeEquiva4",
                             "CuotaEquivalencia4", "IvaDeducible4", "IRPF4", "C3474"};
const QStringList kQuinto = {"PorcentajeIva5", "BaseImponible5", "CuotaIva5", "PorcentajeEquiva5",
                             "CuotaEquivalencia5", "IvaDeducible5", "IRPF5", "C3475"};

// Adds one row through a table recordset and gives values to the listed fields only, so a test
// names just the columns it cares about.
void anadir(Database& bd, const QString& tabla, const std::vector<std::pair<QString, Value>>& valores) {
    auto rs = bd.openTable(tabla);
    rs.addNew();
    for (const auto& [campo, valor] : valores) rs.setValue(campo, valor);
    rs.update();
}

// Names come in the order of the table definition, so comparing two of these lists also catches a
// column that moved.
QStringList campos(const Database& bd, const QString& tabla) {
    QStringList r;
    for (const auto& f : bd.tableDef(tabla).fields) r << f.name;
    return r;
}

// The databases of the build's templates, open as the start-up opens them.
class ReformatearTest : public ::testing::Test {
protected:
    // The paths have to be set before AbrirBDs, which is expected to return -1 when everything
    // opened. A failed ASSERT here keeps the test body from running, but TearDown is still called.
    void SetUp() override {
        PathAplicacion = hogar.programa();
        PathDatos = hogar.raiz() + "Datos/";
        ASSERT_TRUE(CrearPathDatos(PathDatos));
        ASSERT_EQ(AbrirBDs(), -1);
    }
    void TearDown() override { CerrarBDs(); }

    // Contribuyentes as an older build left it: the obsolete columns present
    // (some of them), the new ones missing, two taxpayers.
    void generalAntigua(const QStringList& obsoletas) {
        // The recordset is closed before the table's columns change and opened again at the end,
        // after refresh, with the "Principal" index that later seeks rely on.
        RsContribuyentes.close();
        DbGen->dropField("Contribuyentes", "FechaValidezNIF");
        DbGen->dropField("Contribuyentes", "TieneCertificado");
        for (const QString& c : obsoletas) DbGen->addField("Contribuyentes", FieldDef::text(c, 20));
        // Added once the new columns are gone, so the upgrade meets rows that have no value for
        // them and has to fill them in.
        anadir(*DbGen, "Contribuyentes", {{"Codigo", "A01"}, {"Apellido1", "Uno"}});
        anadir(*DbGen, "Contribuyentes", {{"Codigo", "B02"}, {"Apellido1", "Dos"}});
        DbGen->refresh();
        RsContribuyentes = DbGen->openTable("Contribuyentes", "Principal");
    }

    HogarTemporal hogar;
    DialogosGuion guion;
    InstalarDialogos instalado{guion};
};

// The expected list is the old one without the three planted columns, plus the two new ones at the
// end in this order. The full comparison also shows that nothing else was touched.
TEST_F(ReformatearTest, LaGeneralAntiguaRecibeExactamenteSusCambios) {
    generalAntigua({"SMSMensajes", "PaisExtranjero", "LongitudCuenta"});
    const QStringList antes = campos(*DbGen, "Contribuyentes");
    ASSERT_TRUE(ReformatearBD());
    const QStringList despues = campos(*DbGen, "Contribuyentes");
    for (const QString& c : kObsoletas) EXPECT_FALSE(despues.contains(c, Qt::CaseInsensitive)) << c.toStdString();
    QStringList esperadas = antes;
    for (const char* c : {"SMSMensajes", "PaisExtranjero", "LongitudCuenta"}) esperadas.removeAll(c);
    esperadas << "FechaValidezNIF" << "TieneCertificado";
    EXPECT_EQ(despues, esperadas);
    const auto def = DbGen->tableDef("Contribuyentes");
    EXPECT_EQ(def.field("FechaValidezNIF")->size, 10);
    EXPECT_EQ(def.field("TieneCertificado")->size, 2);
    EXPECT_TRUE(def.field("TieneCertificado")->allowZeroLength);
    // The upgrade must hand the recordset back open and on its index, because callers go on
    // seeking with it, as the loop below does.
    ASSERT_TRUE(RsContribuyentes.isOpen());
    EXPECT_EQ(RsContribuyentes.index(), "Principal");
    for (const char* codigo : {"A01", "B02"}) {
        RsContribuyentes.seek("=", {QString(codigo)});
        ASSERT_FALSE(RsContribuyentes.noMatch());
        // Rows that were there before get a single space in the date column and "No" in the
        // certificate one, not null.
        EXPECT_EQ(RsContribuyentes["FechaValidezNIF"].toString(), " ");
        EXPECT_EQ(RsContribuyentes["TieneCertificado"].toString(), "No");
    }
    EXPECT_TRUE(guion.mostrados().empty());
}

TEST_F(ReformatearTest, LaGeneralAlDiaNoSeTocaNiSeReabreElRecordset) {
    // "Sí" differs from the "No" that the upgrade writes into a new column, so a needless refill
    // would be noticed.
    anadir(*DbGen, "Contribuyentes", {{"Codigo", "A01"}, {"TieneCertificado", "Sí"}});
    anadir(*DbGen, "Contribuyentes", {{"Codigo", "B02"}, {"TieneCertificado", "Sí"}});
    // Moves off the first row on purpose; the bookmark then tells whether the recordset was left
    // alone.
    RsContribuyentes.seek("=", {QString("B02")});
    const Bookmark marca = RsContribuyentes.bookmark();
    const QStringList antes = campos(*DbGen, "Contribuyentes");
    ASSERT_TRUE(ReformatearBD());
    EXPECT_EQ(campos(*DbGen, "Contribuyentes"), antes);
    // Still on B02: a reopened recordset would stand on the first row.
    EXPECT_EQ(RsContribuyentes.bookmark(), marca);
    EXPECT_EQ(RsContribuyentes["TieneCertificado"].toString(), "Sí");
}

// The year database as an older build left it.
class ReformatearAplTest : public ReformatearTest {
protected:
    // Takes away the columns that the upgrade adds, then adds the rows, so those rows lack the new
    // values. With conCuarto the fourth VAT set stays and only the fifth is missing. The
    // coefficients 7 and 3 give one row that must change and one that must not.
    void ejercicioAntiguo(bool conCuarto) {
        for (const char* c : {"ForzarPorcentaje", "NetoActividad", "PorcentajeAplicado"})
            DbApl->dropField("Modulos Empresariales", c);
        DbApl->dropField("Actividades Directas", "Bandera1");
        for (const QString& c : kQuinto) DbApl->dropField("Movimientos", c);
        if (!conCuarto)
            for (const QString& c : kCuarto) DbApl->dropField("Movimientos", c);
        DbApl->refresh();
        anadir(*DbApl, "Actividades Directas",
               {{"Codigo", "A01"}, {"Descripcion", "Siete"}, {"CoeficienteGastos", Moneda::desdeEntero(7)}});
        anadir(*DbApl, "Actividades Directas",
               {{"Codigo", "A01"}, {"Descripcion", "Tres"}, {"CoeficienteGastos", Moneda::desdeEntero(3)}});
        anadir(*DbApl, "Modulos Empresariales", {{"Codigo", "A01"}, {"Epigrafe", "6441"}});
        anadir(*DbApl, "Movimientos", {{"Codigo", "A01"}});
    }
    // Sorted by the counter, so the results follow the order of insertion: the row with 7 first,
    // the one with 3 second, later ones after them. The query names Bandera1, so it works only
    // when that column is present.
    std::vector<std::pair<QString, Moneda>> coeficientes() {
        std::vector<std::pair<QString, Moneda>> r;
        auto rs = DbApl->openRecordset("SELECT Descripcion, CoeficienteGastos, Bandera1 FROM " +
                                       DbApl->table("Actividades Directas") + " ORDER BY Contador");
        for (; !rs.eof(); rs.moveNext()) r.emplace_back(rs["Descripcion"].toString(), rs["CoeficienteGastos"].toMoneda());
        return r;
    }
};

// Runs the upgrade twice on the same database. The first run adds the columns and turns the
// coefficient 7 into 5; the second finds the columns in place and must not convert again.
TEST_F(ReformatearAplTest, ElEjercicioAntiguoRecibeSusColumnasYElCoeficiente7Pasa5UnaVez) {
    ejercicioAntiguo(false);
    const QStringList movAntes = campos(*DbApl, "Movimientos");
    ReformatearDbApl();
    for (const char* c : {"ForzarPorcentaje", "NetoActividad", "PorcentajeAplicado"})
        EXPECT_TRUE(campos(*DbApl, "Modulos Empresariales").contains(c)) << c;
    // New columns go at the end, the fourth set before the fifth.
    EXPECT_EQ(campos(*DbApl, "Movimientos"), movAntes + kCuarto + kQuinto);
    const auto mov = DbApl->tableDef("Movimientos");
    EXPECT_EQ(mov.field("CuotaIva5")->type, FieldType::Currency);
    EXPECT_EQ(mov.field("C3475")->size, 2);

    // A table just opened stands on its first row, here the one added by ejercicioAntiguo, so the
    // fields can be read without a seek.
    auto m = DbApl->openTable("Modulos Empresariales");
    EXPECT_EQ(m["ForzarPorcentaje"].toMoneda(), Moneda());
    EXPECT_FALSE(m["NetoActividad"].isNull());
    auto v = DbApl->openTable("Movimientos");
    // In rows that already existed, currency columns are filled with zero and text columns with
    // one space.
    EXPECT_EQ(v["BaseImponible4"].toMoneda(), Moneda());
    EXPECT_EQ(v["IRPF5"].toString(), " ");

    auto c = coeficientes();
    ASSERT_EQ(c.size(), 2u);
    // Only the exact value 7 is converted: 7 becomes 5, while 3 stays 3.
    EXPECT_EQ(c[0].second, Moneda::desdeEntero(5));
    EXPECT_EQ(c[1].second, Moneda::desdeEntero(3));
    auto d = DbApl->openTable("Actividades Directas");
    EXPECT_EQ(d["Bandera1"].toString(), " ");

    // A 7 entered after the upgrade stays 7.
    anadir(*DbApl, "Actividades Directas",
           {{"Codigo", "B02"}, {"Descripcion", "Nueva"}, {"CoeficienteGastos", Moneda::desdeEntero(7)}});
    ReformatearDbApl();
    c = coeficientes();
    ASSERT_EQ(c.size(), 3u);
    EXPECT_EQ(c[2].second, Moneda::desdeEntero(7));
    EXPECT_TRUE(guion.mostrados().empty());
}

// The two sets are added independently: with the fourth already there, the list grows by the fifth
// set alone and gets no duplicates.
TEST_F(ReformatearAplTest, ConElCuartoJuegoSoloSeAnadeElQuinto) {
    ejercicioAntiguo(true);
    const QStringList movAntes = campos(*DbApl, "Movimientos");
    ReformatearDbApl();
    EXPECT_EQ(campos(*DbApl, "Movimientos"), movAntes + kQuinto);
}

// Nothing is dropped beforehand, so the columns must stay as they were and a 7 in a current
// database must stay 7.
TEST_F(ReformatearAplTest, ElEjercicioAlDiaNoCambia) {
    anadir(*DbApl, "Actividades Directas",
           {{"Codigo", "A01"}, {"Descripcion", "Siete"}, {"CoeficienteGastos", Moneda::desdeEntero(7)}});
    std::map<QString, QStringList> antes;
    for (const char* t : {"Modulos Empresariales", "Actividades Directas", "Movimientos"}) antes[t] = campos(*DbApl, t);
    ReformatearDbApl();
    for (const auto& [t, c] : antes) EXPECT_EQ(campos(*DbApl, t), c) << t.toStdString();
    EXPECT_EQ(coeficientes()[0].second, Moneda::desdeEntero(7));
}

// ---- Helpers

TEST_F(ReformatearTest, IniCamposRegistroRellenaSoloLosNulos) {
    // The filling happens between addNew and update, on the row being edited. Text left null
    // becomes a space and currency becomes zero, while a value already given is kept and a date
    // stays null.
    auto rs = DbApl->openTable("Actividades Directas");
    rs.addNew();
    rs.setValue("Codigo", "A01");
    rs.setValue("Descripcion", "Tienda");
    IniCamposRegistro(rs);
    rs.update();
    // Moves to the row just written, so that the checks read what was stored.
    rs.setBookmark(rs.lastModified());
    EXPECT_EQ(rs["Descripcion"].toString(), "Tienda");
    EXPECT_EQ(rs["Epigrafe"].toString(), " ");
    EXPECT_EQ(rs["CoeficienteGastos"].toMoneda(), Moneda());
    EXPECT_FALSE(rs["CoeficienteGastos"].isNull());
    EXPECT_TRUE(rs["FechaAlta"].isNull());
    // The counter is not given by the test nor spoiled by the filling; the stored row has a
    // positive number.
    EXPECT_GT(rs["Contador"].toInt(), 0);
}

// A name already in the table makes the call do nothing and show nothing, whatever type and size
// are passed. A new name adds the column, and a memo one must accept empty text.
TEST_F(ReformatearTest, AnadirUnCampoQueYaExisteNoHaceNada) {
    const QStringList antes = campos(*DbApl, "Socios");
    AñadirUnCampo(*DbApl, "Socios", "Codigo", int(FieldType::Text), 9);
    EXPECT_EQ(campos(*DbApl, "Socios"), antes);
    AñadirUnCampo(*DbApl, "Socios", "Notas2", int(FieldType::Memo), 0);
    const TableDef socios = DbApl->tableDef("Socios");  // field() points into it
    const auto* memo = socios.field("Notas2");
    ASSERT_NE(memo, nullptr);
    EXPECT_EQ(memo->type, FieldType::Memo);
    EXPECT_TRUE(memo->allowZeroLength);
    EXPECT_TRUE(guion.mostrados().empty());
}

// An empty name and a missing column are passed over, and the result is still true. A caller can
// therefore hand over a fixed list without checking it first.
TEST_F(ReformatearTest, CampoEliminarQuitaSoloLosPresentes) {
    DbApl->addField("Socios", FieldDef::text("Sobra", 5));
    EXPECT_TRUE(CampoEliminar(*DbApl, "Socios", {"Sobra", "", "NoEsta"}));
    EXPECT_FALSE(ExisteCampo(DbApl->tableDef("Socios"), "Sobra"));
    EXPECT_TRUE(guion.mostrados().empty());
}

// Lookups ignore upper and lower case. Positions start at 0 and -1 means not found, so a result
// has to be compared with 0 or above and not taken as true or false.
TEST_F(ReformatearTest, ExistenciaYPosiciones) {
    EXPECT_TRUE(ExisteTabla(*DbApl, "movimientos"));
    EXPECT_FALSE(ExisteTabla(*DbApl, "NoExiste"));
    const int pos = PosicionTabla(*DbApl, "SOCIOS");
    // Stops the test before a -1 could be used as an index into the table list.
    ASSERT_GE(pos, 0);
    EXPECT_EQ(DbApl->tableDefs()[pos].name, "Socios");
    EXPECT_EQ(PosicionTabla(*DbApl, "NoExiste"), -1);
    const auto socios = DbApl->tableDef("Socios");
    EXPECT_EQ(PosicionCampo(socios, "codigo"), 0);
    EXPECT_EQ(PosicionCampo(socios, "NoExiste"), -1);
    EXPECT_GE(PosicionIndice(socios, "principal"), 0);
    EXPECT_EQ(PosicionIndice(socios, "NoExiste"), -1);
    EXPECT_TRUE(ExisteCampo(socios, "CODIGO"));
    EXPECT_FALSE(ExisteCampo(socios, "NoExiste"));
}

// One row of the table: the number of the field type, its attribute bits and the column type name
// expected for them.
struct CasoTipo {
    int tipo;
    int atributos;
    const char* nombre;
};

class TipoSQL : public ::testing::TestWithParam<CasoTipo> {};

TEST_P(TipoSQL, NombreDDL) {
    EXPECT_EQ(TipoCampoSQL(GetParam().tipo, GetParam().atributos), GetParam().nombre);
}

// The attributes decide the outcome for type 4 alone: 1 gives LONG, 17 gives COUNTER and 3 gives
// an empty name. Types without a name, such as 9 and 13, also give an empty text.
INSTANTIATE_TEST_SUITE_P(Tabla, TipoSQL,
                         ::testing::Values(CasoTipo{1, 1, "YESNO"}, CasoTipo{2, 1, "BYTE"}, CasoTipo{3, 1, "SHORT"},
                                           CasoTipo{4, 1, "LONG"}, CasoTipo{4, 17, "COUNTER"}, CasoTipo{4, 3, ""},
                                           CasoTipo{5, 1, "CURRENCY"}, CasoTipo{6, 1, "SINGLE"},
                                           CasoTipo{7, 1, "DOUBLE"}, CasoTipo{8, 1, "DATETIME"},
                                           CasoTipo{10, 2, "TEXT"}, CasoTipo{11, 0, "LONGBINARY"},
                                           CasoTipo{12, 0, "MEMO"}, CasoTipo{9, 0, ""}, CasoTipo{13, 0, ""}));

// Builds the two halves of a statement that copies rows within a table. The counter is left out of
// both, so each copy gets a number of its own. The two lists must keep the same columns in the
// same order.
TEST_F(ReformatearTest, PrepararInsertSelectDejaFueraElContador) {
    TableDef t;
    t.name = "Prueba";
    t.fields = {FieldDef::counter("Contador"), FieldDef::text("Codigo", 9), FieldDef("Fecha", FieldType::DateTime)};
    DbApl->createTable(t);
    TableDef u;
    u.name = "Prueba2";
    // Here the counter comes last and in lower case, so leaving it out must not depend on its
    // place or leave a stray comma.
    u.fields = {FieldDef::text("Codigo", 9), FieldDef("Años", FieldType::Long), FieldDef::counter("contador")};
    DbApl->createTable(u);
    QString insertar, seleccionar;
    PrepararInsertSelect("Prueba", insertar, seleccionar);
    EXPECT_EQ(insertar, "INSERT INTO " + DbApl->table("Prueba") + " (\"Codigo\", \"Fecha\") ");
    EXPECT_EQ(seleccionar, "SELECT \"Codigo\", \"Fecha\"");
    PrepararInsertSelect("Prueba2", insertar, seleccionar);
    EXPECT_EQ(seleccionar, "SELECT \"Codigo\", \"Años\"");
    // The pair copies rows within the table, a bound parameter in place of a column.
    anadir(*DbApl, "Prueba", {{"Codigo", "A01"}, {"Fecha", QDate(2024, 3, 1)}});
    PrepararInsertSelect("Prueba", insertar, seleccionar);
    // QString(seleccionar) makes a copy because replace edits in place. The first parameter is the
    // new code written in place of the column and the second picks the row to copy, so A01's date
    // is stored under B02.
    DbApl->execute(insertar + QString(seleccionar).replace("\"Codigo\"", "?") + " FROM " + DbApl->table("Prueba") +
                       " WHERE Codigo = ?",
                   {QString("B02"), QString("A01")});
    auto rs = DbApl->openRecordset("SELECT Fecha FROM " + DbApl->table("Prueba") + " WHERE Codigo = ?", {QString("B02")});
    ASSERT_FALSE(rs.eof());
    EXPECT_EQ(rs["Fecha"].toDate(), QDate(2024, 3, 1));
}

// A link counts as present only when it leads to the given file. The test goes through the same
// file, another file, a local table and a missing one.
TEST_F(ReformatearTest, TablasVinculadas) {
    const QString general = RutaBdGen();
    AtacharFichero("Contribuyentes", "", general, *DbApl);
    EXPECT_TRUE(FicheroAtachado("Contribuyentes", general, *DbApl));
    // Linked to another file: the link goes so that it can be made again.
    const QString otra = hogar.raiz() + "Otra.MDB";
    // A real copy with the same tables, so the refusal comes from the path and not from a file
    // that cannot be opened.
    QFile::copy(general, otra);
    EXPECT_FALSE(FicheroAtachado("Contribuyentes", otra, *DbApl));
    EXPECT_FALSE(ExisteTabla(*DbApl, "Contribuyentes"));
    // Local and missing tables give false and are left alone.
    EXPECT_FALSE(FicheroAtachado("Socios", general, *DbApl));
    EXPECT_TRUE(ExisteTabla(*DbApl, "Socios"));
    EXPECT_FALSE(FicheroAtachado("NoExiste", general, *DbApl));
    EXPECT_TRUE(guion.mostrados().empty());
}

// The flags are first set to false so there is something to change. The currency column shows that
// one without text is no obstacle.
TEST_F(ReformatearTest, PermitirLongitudCeroYBorrarTabla) {
    TableDef t;
    t.name = "Creada";
    t.fields = {FieldDef::text("Codigo", 9), FieldDef::memo("Notas"), FieldDef("Importe", FieldType::Currency)};
    DbApl->createTable(t);
    DbApl->setAllowZeroLength("Creada", "Codigo", false);
    DbApl->setAllowZeroLength("Creada", "Notas", false);
    PermitirLongitudCero(*DbApl, "Creada");
    const auto def = DbApl->tableDef("Creada");
    EXPECT_TRUE(def.field("Codigo")->allowZeroLength);
    EXPECT_TRUE(def.field("Notas")->allowZeroLength);
    BorrarTabla(*DbApl, "Creada");
    EXPECT_FALSE(ExisteTabla(*DbApl, "Creada"));
    EXPECT_TRUE(guion.mostrados().empty());
}

// Five values for Apl1 to Apl5, the number of the caller's own application counted from 1, and the
// answer expected.
struct CasoOtrasApl {
    int apl[5];
    int propia;
    bool esperado;
};

// Joins the database fixture with the parameter interface. TestWithParam would bring in a second
// ::testing::Test base.
class OtrasApl : public ReformatearTest, public ::testing::WithParamInterface<CasoOtrasApl> {};

// The answer is true when a column other than the caller's own holds exactly 1. With {1, 0, 0, 0,
// 1} and own number 1, Apl5 makes it true. With {0, 1, 0, 0, 0} and own number 2, the only 1 is
// its own, so it is false. With {1, 2, 0, 0, 0} the 2 does not count.
TEST_P(OtrasApl, CualquierOtraAplicacionConUno) {
    const auto& c = GetParam();
    anadir(*DbGen, "Contribuyentes",
           {{"Codigo", "A01"}, {"Apl1", c.apl[0]}, {"Apl2", c.apl[1]}, {"Apl3", c.apl[2]}, {"Apl4", c.apl[3]},
            {"Apl5", c.apl[4]}});
    // CodigoEnOtrasApl reads the current row, so the recordset has to stand on the taxpayer before
    // the call.
    RsContribuyentes.seek("=", {QString("A01")});
    ASSERT_FALSE(RsContribuyentes.noMatch());
    EXPECT_EQ(CodigoEnOtrasApl(RsContribuyentes, c.propia), c.esperado);
}

INSTANTIATE_TEST_SUITE_P(Tabla, OtrasApl,
                         ::testing::Values(CasoOtrasApl{{1, 0, 0, 0, 0}, 1, false}, CasoOtrasApl{{1, 1, 0, 0, 0}, 1, true},
                                           CasoOtrasApl{{1, 0, 0, 0, 1}, 1, true}, CasoOtrasApl{{0, 1, 0, 0, 0}, 2, false},
                                           CasoOtrasApl{{1, 2, 0, 0, 0}, 1, false}));

}  // namespace
