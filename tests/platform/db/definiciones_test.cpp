// Definitions: tables, fields and indexes kept in the layer's catalogue.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "platform/db/basedatos.h"

using namespace tesmira;
using namespace tesmira::db;

namespace {

TableDef tabla(const QString& nombre, std::vector<FieldDef> campos) {
    TableDef t;
    t.name = nombre;
    t.fields = std::move(campos);
    return t;
}

// Turns a failure into a value that can be compared: the number of the DbError thrown, or 0 when f
// ends normally. Any other exception passes through and fails the test.
long numeroDe(const std::function<void()>& f) {
    try {
        f();
    } catch (const DbError& e) {
        return e.number();
    }
    return 0;
}

class Definiciones : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        ruta_ = dir_.path() + "/def.mdb";
        Workspace::createDatabase(ruta_);
        ws_.openDatabase(ruta_, "d");
        TableDef t;
        t.name = "Clientes";
        // The three rows set no Importe and give Veces the value 1. The index tests rely on this:
        // Importe is null everywhere and Veces repeats.
        t.fields = {FieldDef::text("Codigo", 9), FieldDef("Importe", FieldType::Currency), FieldDef("Veces", FieldType::Long)};
        t.indexes = {IndexDef("Principal", {"Codigo"}, true)};
        d().createTable(t);
        for (const char* c : {"A", "B", "C"})
            d().execute("INSERT INTO " + d().table("Clientes") + " (Codigo, Veces) VALUES (?, 1)", {c});
    }
    Database& d() { return ws_.database("d"); }

    // Members are destroyed in reverse order, so the workspace is gone before the temporary
    // directory that holds its file is removed.
    QTemporaryDir dir_;
    QString ruta_;
    Workspace ws_;
};

TEST_F(Definiciones, FieldsAreAddedOnceAndKeepTheirJetProperties) {
    // Field names are compared without regard to case, so CODIGO collides with Codigo even though
    // the size differs.
    EXPECT_EQ(numeroDe([&] { d().addField("Clientes", FieldDef::text("CODIGO", 5)); }), err::kFieldExists);
    d().addField("Clientes", FieldDef::text("Notas", 10));
    d().addField("Clientes", FieldDef::counter("Contador"));
    TableDef t = d().tableDef("clientes");
    ASSERT_EQ(t.fields.size(), 5u);
    const FieldDef* notas = t.field("notas");
    ASSERT_TRUE(notas);
    EXPECT_EQ(notas->type, FieldType::Text);
    EXPECT_EQ(notas->size, 10);
    EXPECT_EQ(notas->attributes, kVariableField);
    EXPECT_TRUE(notas->allowZeroLength);
    EXPECT_EQ(t.field("Veces")->attributes, kFixedField);
    // Fixed types carry the size of their storage, 4 bytes for Long and 8 for Currency, although
    // no size was given when the table was defined.
    EXPECT_EQ(t.field("Veces")->size, 4);
    EXPECT_EQ(t.field("Importe")->size, 8);
    EXPECT_EQ(t.field("Contador")->attributes, kCounterAttributes);
    EXPECT_EQ(t.field("Contador")->ddlName(), "COUNTER");
    // Existing rows are numbered and keep null in the new text field.
    Recordset rs = d().openTable("Clientes", "Principal");
    EXPECT_TRUE(rs["Notas"].isNull());
    EXPECT_EQ(rs["Contador"].toInt(), 1);
    rs.addNew();
    // The next number is already visible after addNew, before any update: the three rows took 1 to
    // 3, so 4 is offered.
    EXPECT_EQ(rs["Contador"].toInt(), 4);
    rs.cancelUpdate();
    // The size holds for SQL too.
    EXPECT_EQ(numeroDe([&] { d().execute("UPDATE " + d().table("Clientes") + " SET Notas = '12345678901'"); }),
              err::kFieldTooSmall);

    // Codigo belongs to the index Principal, so it can't be dropped while that index exists. A
    // name that isn't in the table gives a different error.
    EXPECT_EQ(numeroDe([&] { d().dropField("Clientes", "Codigo"); }), err::kFieldInIndex);
    EXPECT_EQ(numeroDe([&] { d().dropField("Clientes", "Nada"); }), err::kItemNotFound);
    d().dropField("Clientes", "NOTAS");
    d().dropField("Clientes", "Contador");
    EXPECT_EQ(d().tableDef("Clientes").fieldPosition("Notas"), -1);
    d().execute("INSERT INTO " + d().table("Clientes") + " (Codigo) VALUES ('D')");  // no counter left behind
    EXPECT_EQ(d().tableDef("Clientes").fields.size(), 3u);
}

// Between beginOwnNumbering and endOwnNumbering the caller supplies the counter values itself. The
// pair needs an open transaction, so that a batch that fails its final check can be undone as a
// whole.
TEST_F(Definiciones, OwnNumberingSetsTheCounterAsideAndMovesItPastTheBatch) {
    d().addField("Clientes", FieldDef::counter("Contador"));  // the three rows get 1, 2, 3
    const QString t = d().table("Clientes");
    // A missing row gives a null Value, just like a row whose number is null, so a null alone
    // doesn't prove that the row exists.
    auto contadorDe = [&](const QString& codigo) {
        Recordset rs = d().openRecordset("SELECT Contador FROM " + t + " WHERE Codigo = ?", {codigo}, RecordsetType::Snapshot);
        return rs.eof() ? Value() : rs[0];
    };
    EXPECT_EQ(numeroDe([&] { d().beginOwnNumbering("Clientes"); }), err::kNoTransaction);
    ws_.beginTrans();
    EXPECT_EQ(numeroDe([&] { d().beginOwnNumbering("NoExiste"); }), err::kTableNotFound);
    d().beginOwnNumbering("clientes");
    d().execute("INSERT INTO " + t + " (Codigo, Contador) VALUES ('D', 40)");
    d().execute("INSERT INTO " + t + " (Codigo, Contador) VALUES ('E', 41)");
    d().endOwnNumbering("Clientes");
    ws_.commitTrans();
    // Numbering goes on after the batch's highest number, by SQL and by AddNew.
    d().execute("INSERT INTO " + t + " (Codigo) VALUES ('F')");
    // The batch wrote 40 and 41, so the next automatic number is 42 and not the 4 that the old
    // count would have given.
    EXPECT_EQ(contadorDe("F").toInt(), 42);
    Recordset rs = d().openTable("Clientes");
    rs.addNew();
    EXPECT_EQ(rs["Contador"].toInt(), 43);
    rs.cancelUpdate();

    // A row left without its number is refused; the rollback undoes the batch
    // and gives back the counter's upkeep.
    ws_.beginTrans();
    d().beginOwnNumbering("Clientes");
    d().execute("INSERT INTO " + t + " (Codigo) VALUES ('G')");
    // While automatic numbering is set aside, an INSERT without a number leaves the counter null.
    // It is endOwnNumbering that refuses this, not the INSERT.
    EXPECT_TRUE(contadorDe("G").isNull());
    EXPECT_EQ(numeroDe([&] { d().endOwnNumbering("Clientes"); }), err::kNotNull);
    ws_.rollback();
    EXPECT_TRUE(d().openRecordset("SELECT 1 FROM " + t + " WHERE Codigo = 'G'").eof());
    d().execute("INSERT INTO " + t + " (Codigo) VALUES ('H')");
    // F took 42, and neither the cancelled addNew nor the row rolled back has used up a number, so
    // H gets 43.
    EXPECT_EQ(contadorDe("H").toInt(), 43);
    // An explicit number still moves the counter outside a batch.
    d().execute("INSERT INTO " + t + " (Codigo, Contador) VALUES ('I', 90)");
    d().execute("INSERT INTO " + t + " (Codigo) VALUES ('J')");
    // Writing 90 by hand pushes the count forward, so the following row gets 91.
    EXPECT_EQ(contadorDe("J").toInt(), 91);

    d().createTable(tabla("SinContador", {FieldDef::text("Codigo", 9)}));
    ws_.beginTrans();
    // The transaction is open this time, so the refusal comes from the table having no counter to
    // set aside.
    EXPECT_EQ(numeroDe([&] { d().beginOwnNumbering("SinContador"); }), err::kInvalidArgument);
    ws_.rollback();
}

TEST_F(Definiciones, IndexesFollowTheEnginesRules) {
    EXPECT_EQ(numeroDe([&] { d().createIndex("Clientes", IndexDef("principal", {"Veces"})); }), err::kIndexExists);
    EXPECT_EQ(numeroDe([&] { d().createIndex("Clientes", IndexDef("Otra", {"Veces"}, true)); }), err::kPrimaryExists);
    // A required index admits no nulls, and Importe is null in the rows already stored, so it is
    // refused at creation rather than at a later write.
    IndexDef nulos("SinNulos", {"Importe"});
    nulos.required = true;
    EXPECT_EQ(numeroDe([&] { d().createIndex("Clientes", nulos); }), err::kNullInIndex);
    // The last argument asks for a unique index that isn't primary. Veces is 1 in every row, so
    // the existing data already breaks it.
    EXPECT_EQ(numeroDe([&] { d().createIndex("Clientes", IndexDef("Unico", {"Veces"}, false, true)); }), err::kDuplicateKey);
    EXPECT_EQ(numeroDe([&] { d().createIndex("Clientes", IndexDef("Malo", {"NoExiste"})); }), err::kItemNotFound);
    IndexDef doble("Doble", {"Veces"});
    // The true marks a descending field, which fieldsText writes as a minus sign before the name.
    doble.fields.push_back({"Codigo", true});
    d().createIndex("Clientes", doble);
    TableDef t = d().tableDef("Clientes");
    // Only Principal and Doble are there, so none of the five refused indexes left anything in the
    // catalogue.
    ASSERT_EQ(t.indexes.size(), 2u);
    EXPECT_EQ(t.indexes[0].fieldsText(), "+Codigo");
    EXPECT_TRUE(t.indexes[0].primary);
    EXPECT_EQ(t.indexes[1].fieldsText(), "+Veces;-Codigo");
    EXPECT_FALSE(t.indexes[1].isUnique());
    Recordset rs = d().openTable("Clientes", "doble");
    // All rows tie on Veces, so the descending Codigo decides and C comes first.
    EXPECT_EQ(rs["Codigo"].toString(), "C");
    EXPECT_EQ(numeroDe([&] { rs.setIndex("Ninguno"); }), err::kNotAnIndex);
    d().dropIndex("Clientes", "DOBLE");
    EXPECT_EQ(d().tableDef("Clientes").indexes.size(), 1u);
    EXPECT_EQ(numeroDe([&] { d().dropIndex("Clientes", "Doble"); }), err::kItemNotFound);
}

TEST_F(Definiciones, TablesAreCreatedListedAndDeleted) {
    EXPECT_EQ(numeroDe([&] { d().createTable(tabla("CLIENTES", {FieldDef::text("x", 1)})); }),
              err::kTableExists);
    d().createTable(tabla("Datos 214", {FieldDef::text("Codigo", 9), FieldDef::counter("Contador")}));
    QStringList nombres;
    for (const TableDef& t : d().tableDefs()) nombres << t.name;
    // The list holds just the tables created through the layer, in this order. The tables it keeps
    // for its own catalogue must not appear among them.
    EXPECT_EQ(nombres, QStringList({"Clientes", "Datos 214"}));
    EXPECT_TRUE(d().hasTable("DATOS 214"));
    d().deleteTable("datos 214");
    EXPECT_FALSE(d().hasTable("Datos 214"));
    // Deleting a missing table and opening one give different error numbers, and callers that tell
    // the cases apart depend on it.
    EXPECT_EQ(numeroDe([&] { d().deleteTable("Datos 214"); }), err::kItemNotFound);
    EXPECT_EQ(numeroDe([&] { d().openTable("Datos 214"); }), err::kTableNotFound);
    // The name can be used again, with other fields.
    d().createTable(tabla("Datos 214", {FieldDef("N", FieldType::Short)}));
    // The earlier table of this name had two fields. Finding one shows that its old definition
    // went away with it.
    EXPECT_EQ(d().tableDef("Datos 214").fields.size(), 1u);
    EXPECT_EQ(d().tableDef("Datos 214").fields[0].type, FieldType::Short);
}

TEST_F(Definiciones, ZeroLengthTextsCanBeRefused) {
    Recordset rs = d().openTable("Clientes", "Principal");
    rs.edit();
    // Before the change an empty text is accepted, which makes the later refusal the effect of
    // setAllowZeroLength alone.
    rs.setValue("Codigo", "");
    rs.cancelUpdate();
    d().setAllowZeroLength("Clientes", "Codigo", false);
    Recordset otro = d().openTable("Clientes", "Principal");
    otro.edit();
    // The refusal comes from setValue itself, without waiting for update. The recordset is opened
    // after the change so that it describes the field as it now is.
    EXPECT_EQ(numeroDe([&] { otro.setValue("Codigo", ""); }), err::kZeroLength);
}

// The same query opened again after the table changed, here or on another
// connection, describes the table as it now is.
TEST_F(Definiciones, ASnapshotOpenedAgainFollowsTheTablesDefinition) {
    const QString sql = "SELECT * FROM " + d().table("Clientes") + " WHERE Codigo = ?";
    auto abrir = [&] { return d().openRecordset(sql, {"B"}, RecordsetType::Snapshot); };
    // The second round repeats the identical query with nothing changed in between, so reusing
    // earlier work must give the same fields and values as the first opening.
    for (int vez = 0; vez < 2; ++vez) {
        Recordset rs = abrir();
        ASSERT_EQ(rs.fieldCount(), 3);
        EXPECT_EQ(rs.field("Importe").type, FieldType::Currency);
        EXPECT_EQ(rs["Veces"].toInt(), 1);
    }
    d().addField("Clientes", FieldDef::text("Notas", 10));
    d().execute("UPDATE " + d().table("Clientes") + " SET Notas = 'nota'");
    {
        Recordset rs = abrir();
        ASSERT_EQ(rs.fieldCount(), 4);
        EXPECT_EQ(rs.field("Notas").size, 10);
        EXPECT_EQ(rs["Notas"].toString(), "nota");
    }
    d().setAllowZeroLength("Clientes", "Codigo", false);
    // Here the columns stay the same and only a property changes, so comparing the number or names
    // of the columns would not be enough to notice it.
    EXPECT_FALSE(abrir().field("Codigo").allowZeroLength);
    {
        // A separate workspace on the same file makes the change, so the first connection has to
        // find out about a definition it didn't alter itself.
        Workspace otro;
        Database& o = otro.openDatabase(ruta_, "d");
        o.addField("Clientes", FieldDef("Dias", FieldType::Long));
    }
    {
        Recordset rs = abrir();
        ASSERT_EQ(rs.fieldCount(), 5);
        EXPECT_EQ(rs.field("Dias").type, FieldType::Long);
        EXPECT_EQ(rs["Codigo"].toString(), "B");
    }
    // Gone: the same error as a query never opened before.
    const QString tabla = d().table("Clientes");
    d().deleteTable("Clientes");
    // The two blanks after the asterisk make this text differ from sql, so it counts as a query
    // not opened before. Its error is the reference for the one already used, and the check
    // against 0 keeps two successes from passing as equal.
    const long nueva = numeroDe([&] { d().openRecordset("SELECT *  FROM " + tabla + " WHERE Codigo = ?", {"B"},
                                                        RecordsetType::Snapshot); });
    EXPECT_NE(nueva, 0);
    EXPECT_EQ(numeroDe([&] { abrir(); }), nueva);
}

TEST_F(Definiciones, TablesMadeByPlainSqlAreDescribedFromTheirTypes) {
    d().execute("CREATE TABLE Libro (Id TEXT(20), Contador COUNTER, Importe CURRENCY, Fecha DATETIME, Nota MEMO, "
                "Numero INTEGER)");
    TableDef t = d().tableDef("Libro");
    ASSERT_EQ(t.fields.size(), 6u);
    // INTEGER in plain SQL stands for the 16-bit type, so it is described as Short and not as
    // Long.
    EXPECT_EQ(t.fields[5].type, FieldType::Short);
    EXPECT_EQ(t.fields[0].type, FieldType::Text);
    EXPECT_EQ(t.fields[0].size, 20);
    EXPECT_TRUE(t.fields[1].isCounter());
    EXPECT_EQ(t.fields[2].type, FieldType::Currency);
    EXPECT_EQ(t.fields[3].type, FieldType::DateTime);
    EXPECT_EQ(t.fields[4].type, FieldType::Memo);
    Recordset rs = d().openTable("Libro");
    for (int i = 1; i <= 3; ++i) {
        rs.addNew();
        // Each update uses up its number, so the next addNew offers the following one. A cancelled
        // row would leave the count where it was.
        EXPECT_EQ(rs["Contador"].toInt(), i);
        rs.setValue("Id", "x");
        rs.update();
    }
}

TEST(DdlNames, TypeCodesAndAttributes) {
    struct Caso {
        int tipo, atributos;
        const char* nombre;
    };
    // The attributes decide as well as the type: code 4 is LONG with 1, COUNTER with 17 and has no
    // name with 2. An empty text means that the combination has no DDL name, as with type 9.
    for (const Caso& c : std::vector<Caso>{{1, 1, "YESNO"}, {2, 1, "BYTE"}, {3, 1, "SHORT"}, {4, 1, "LONG"},
                                           {4, 17, "COUNTER"}, {4, 2, ""}, {5, 1, "CURRENCY"}, {6, 1, "SINGLE"},
                                           {7, 1, "DOUBLE"}, {8, 1, "DATETIME"}, {9, 0, ""}, {10, 2, "TEXT"},
                                           {11, 0, "LONGBINARY"}, {12, 0, "MEMO"}})
        EXPECT_EQ(ddlTypeName(c.tipo, c.atributos), c.nombre) << c.tipo << "/" << c.atributos;
}

}  // namespace
