// Table-type recordsets: Seek, navigation in index order, counters, editing;
// snapshots giving the rows as the table reads them.
#include <functional>

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "platform/db/basedatos.h"

using namespace tesmira;
using namespace tesmira::db;

namespace {

// A database with one table keyed by two text columns.
class TablaPrueba : public ::testing::Test {
protected:
    // Runs before every test on a fresh fixture, so each test has its own file in its own
    // directory and its counters start at 1.
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        ruta_ = dir_.path() + "/prueba.mdb";
        Workspace::createDatabase(ruta_);
        // The alias "p" ties several places together: db() looks the database up by it, and
        // ValuesKeepTheirTypes writes p.Personas directly in its SQL. Change them together.
        ws_.openDatabase(ruta_, "p");
        TableDef t;
        t.name = "Personas";
        // The size 9 of Codigo is what TextLongerThanItsSizeIsRefused measures against: nine
        // characters fit and ten do not.
        t.fields = {FieldDef::text("Codigo", 9), FieldDef::text("Nombre", 20), FieldDef::counter("Contador"),
                    FieldDef("Importe", FieldType::Currency), FieldDef("Alta", FieldType::DateTime),
                    FieldDef("Activo", FieldType::YesNo)};
        // The key is the pair, so many rows may share a Codigo as long as Nombre differs. A
        // repeated pair or a null in either column is refused, which
        // DuplicateKeyAndNullKeyAreRefused depends on.
        t.indexes = {IndexDef("Principal", {"Codigo", "Nombre"}, true)};
        db().createTable(t);
    }

    Database& db() { return ws_.database("p"); }

    // Inserts through SQL and not through a Recordset, so no recordset's position is moved by the
    // call itself. Only the key columns are given; the counter is numbered by the database.
    void alta(const QString& codigo, const QString& nombre) {
        db().execute("INSERT INTO " + db().table("Personas") + " (Codigo, Nombre) VALUES (?, ?)", {codigo, nombre});
    }

    // Joins both key columns so that one comparison checks the whole key: Codigo "A1" and Nombre
    // "Peña" give "A1|Peña". It needs a current record, since reading a field without one throws.
    static QString clave(const Recordset& rs) { return rs["Codigo"].toString() + "|" + rs["Nombre"].toString(); }

    // Members are destroyed in reverse order of declaration, so ws_ goes first and the directory
    // last. Keep dir_ above ws_, or the files would be removed while the workspace still exists.
    QTemporaryDir dir_;
    QString ruta_;
    Workspace ws_;
};

// The index order is A1|Pena, A1|Peña, A1|Peñas, A1|Pez, A2|Alba, b1|x. Peña is inserted before
// Pena, so insertion order alone would not give these results.
TEST_F(TablaPrueba, SeekOnFullAndPartialKeysFoldsCaseAndKeepsEnye) {
    for (auto [c, n] : std::vector<std::pair<QString, QString>>{
             {"A1", "Peña"}, {"A1", "Pena"}, {"A1", "Peñas"}, {"A1", "Pez"}, {"A2", "Alba"}, {"b1", "x"}})
        alta(c, n);
    Recordset rs = db().openTable("Personas", "Principal");
    struct Caso {
        const char* op;
        Params clave;
        const char* esperado;  // nullptr: no match
    };
    // "=", ">=" and ">" land on the first row that qualifies in index order, "<" and "<=" on the
    // last. A partial key counts as equal to all rows that begin with it: with {"A1"}, ">" skips
    // the four A1 rows and "<" finds nothing, as no row comes before them.
    const std::vector<Caso> casos = {
        {"=", {"a1", "PEÑA"}, "A1|Peña"},   // case folded, ñ/Ñ included
        {"=", {"A1", "Pena"}, "A1|Pena"},   // n and ñ are different letters
        {"=", {"A1", "peñá"}, nullptr},     // accents are significant
        {"=", {"a1"}, "A1|Pena"},           // partial key: first of the code
        {">=", {"A1", "Peo"}, "A1|Pez"},    // ñ sorts before o
        {">", {"A1", "Peña"}, "A1|Peñas"},
        {">", {"A1"}, "A2|Alba"},           // after every row of A1
        {"<", {"A2"}, "A1|Pez"},            // last row before A2
        {"<=", {"A1", "PEÑAS"}, "A1|Peñas"},
        {"<", {"A1", "Peña"}, "A1|Pena"},
        {"<=", {"B1"}, "b1|x"},             // last row of the partial key
        {"=", {"A3"}, nullptr},
        {"<", {"A1"}, nullptr},
        {">", {"b1", "x"}, nullptr},
    };
    // One recordset serves all the cases, so a failed seek must leave it fit for the next: {"A1",
    // "peñá"} finds nothing and {"a1"} right after it must match.
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.op) + " " + c.clave[0].toString().toStdString());
        rs.seek(c.op, c.clave);
        // A failed seek leaves no current record. Callers have to test noMatch before reading a
        // field, because the read throws instead of giving a null.
        if (!c.esperado) {
            EXPECT_TRUE(rs.noMatch());
            EXPECT_TRUE(rs.eof());
            EXPECT_THROW(rs.value("Codigo"), DbError);
        } else {
            ASSERT_FALSE(rs.noMatch());
            EXPECT_EQ(clave(rs), c.esperado);
        }
    }
    // After a Seek the walk goes on in index order, both ways.
    rs.seek("=", {"A1", "peña"});
    rs.moveNext();
    EXPECT_EQ(clave(rs), "A1|Peñas");
    rs.moveNext();
    EXPECT_EQ(clave(rs), "A1|Pez");
    rs.moveNext();
    EXPECT_EQ(clave(rs), "A2|Alba");
    // The direction turns without a new seek: from A2|Alba the first step back is A1|Pez and the
    // second A1|Peñas.
    rs.movePrevious();
    rs.movePrevious();
    EXPECT_EQ(clave(rs), "A1|Peñas");
}

// An accent only decides between words whose letters are otherwise equal: Árbol follows arbol but
// precedes Arce, because b against c counts first. Ñ is a letter of its own, so Ñu comes after Nzz
// and not beside Nu.
TEST_F(TablaPrueba, IndexOrderPutsEnyeAfterNAndAccentsAfterTheirLetter) {
    for (const char* n : {"Oso", "Ñu", "Arce", "Árbol", "Nu", "arbol", "Nzz", "arbolé"}) alta("X", n);
    const QStringList esperado = {"arbol", "Árbol", "arbolé", "Arce", "Nu", "Nzz", "Ñu", "Oso"};

    Recordset rs = db().openTable("Personas", "Principal");
    QStringList adelante;
    for (rs.moveFirst(); !rs.eof(); rs.moveNext()) adelante << rs["Nombre"].toString();
    EXPECT_EQ(adelante, esperado);
    EXPECT_TRUE(rs.eof());
    EXPECT_FALSE(rs.bof());
    // The loop ended one step past the last row. That step is allowed and sets eof; a further one
    // is an error, so a walk must test eof before each move.
    EXPECT_THROW(rs.moveNext(), DbError);

    QStringList atras;
    // Prepending while walking backwards rebuilds the ascending list, so the same expected order
    // serves both directions.
    for (rs.moveLast(); !rs.bof(); rs.movePrevious()) atras.prepend(rs["Nombre"].toString());
    EXPECT_EQ(atras, esperado);

    // SQL sorts and compares by the same collation.
    Recordset q = ws_.openRecordset("SELECT Nombre FROM " + db().table("Personas") + " ORDER BY Nombre");
    QStringList sql;
    // No moveFirst is needed here: a newly opened recordset with rows already stands on the first
    // one.
    for (; !q.eof(); q.moveNext()) sql << q["Nombre"].toString();
    EXPECT_EQ(sql, esperado);
    // "ÑU" has to match Ñu by case folding and leave Nu out. A comparison that dropped the tilde
    // would count both and give 2.
    Recordset igual = ws_.openRecordset("SELECT count(*) AS n FROM " + db().table("Personas") + " WHERE Nombre = ?", {"ÑU"});
    EXPECT_EQ(igual["n"].toInt(), 1);
}

TEST_F(TablaPrueba, EmptyTableHasBothEndsAndNoCurrentRecord) {
    Recordset rs = db().openTable("Personas", "Principal");
    EXPECT_TRUE(rs.bof());
    EXPECT_TRUE(rs.eof());
    EXPECT_EQ(rs.recordCount(), 0);
    // On an empty table moveFirst throws instead of doing nothing, so code that may meet no rows
    // has to check eof or bof first.
    EXPECT_THROW(rs.moveFirst(), DbError);
    try {
        rs.value("Codigo");
        // Reached only if the read did not throw. Without it the test would pass when no error is
        // raised at all.
        FAIL();
    } catch (const DbError& e) {
        EXPECT_EQ(e.number(), err::kNoCurrentRecord);
    }
}

// A non-unique index with duplicates and nulls, walked with the statement
// released before every move (as when control goes back to the event loop),
// gives the same rows as an uninterrupted walk.
TEST_F(TablaPrueba, WalkResumesAfterReleasingCursorsWithDuplicatesAndNulls) {
    TableDef t;
    t.name = "Mov";
    t.fields = {FieldDef::text("K", 5), FieldDef("F", FieldType::DateTime), FieldDef::counter("N")};
    t.indexes = {IndexDef("Fecha", {"K", "F"})};
    IndexDef desc("Inverso", {"K"});
    // The flag is set on F alone, so the descending order applies to the dates within a key while
    // K stays ascending.
    desc.fields.push_back({"F", true});
    t.indexes.push_back(desc);
    db().createTable(t);
    const QString tabla = db().table("Mov");
    for (int i = 0; i < 40; ++i) {
        // Rows with i divisible by 5 get a null and the rest one of three months. Key "A" with a
        // null occurs at i = 0, 10, 20 and 30, so four rows are equal in every indexed column and
        // the index key alone cannot tell where a walk stood.
        Value f = (i % 5 == 0) ? Value() : Value(QDate(2024, 1 + i % 3, 1));
        db().execute("INSERT INTO " + tabla + " (K, F) VALUES (?, ?)", {i % 2 ? "b" : "A", f});
    }
    for (const char* indice : {"Fecha", "Inverso"}) {
        SCOPED_TRACE(indice);
        Recordset rs = db().openTable("Mov", indice);
        std::vector<qint64> seguido, interrumpido, atras;
        for (rs.moveFirst(); !rs.eof(); rs.moveNext()) seguido.push_back(rs["N"].toInt());
        // The other two walks are compared with this one, so the test stops here if it missed or
        // repeated a row.
        ASSERT_EQ(seguido.size(), 40u);
        // The step is left out of the loop header because the release has to fall between reading
        // the row and moving on. The recordset must then find its place again from what it
        // remembers of the row.
        for (rs.moveFirst(); !rs.eof();) {
            interrumpido.push_back(rs["N"].toInt());
            ws_.releaseCursors();
            rs.moveNext();
        }
        EXPECT_EQ(interrumpido, seguido);
        for (rs.moveLast(); !rs.bof();) {
            atras.insert(atras.begin(), rs["N"].toInt());
            ws_.releaseCursors();
            rs.movePrevious();
        }
        EXPECT_EQ(atras, seguido);
    }
    // The first index really sorts nulls first within a key.
    Recordset rs = db().openTable("Mov", "Fecha");
    rs.seek("=", {"a"});
    EXPECT_TRUE(rs["F"].isNull());
    // Skips the nulls, the January rows and all the duplicates of 1 February under "A", and stops
    // at the first March row.
    rs.seek(">", {"a", QDate(2024, 2, 1)});
    EXPECT_EQ(rs["F"].toDate(), QDate(2024, 3, 1));
}

TEST_F(TablaPrueba, CounterIsReadableAfterAddNewAndNeverReused) {
    Recordset rs = db().openTable("Personas", "Principal");
    // Adds a row and returns its counter. The number read between addNew and update is a promise:
    // the stored row must carry the same one, so callers may use it before saving.
    auto nuevo = [&](const QString& nombre) {
        rs.addNew();
        const qint64 previsto = rs["Contador"].toInt();
        rs.setValue("Codigo", "C");
        rs.setValue("Nombre", nombre);
        rs.update();
        // Goes to the row just saved, so that the next read comes from it and not from the pending
        // values. The later deleteRecord and edit calls also act on the row this leaves current.
        rs.setBookmark(rs.lastModified());
        EXPECT_EQ(rs["Contador"].toInt(), previsto);
        return rs["Contador"].toInt();
    };
    EXPECT_EQ(nuevo("uno"), 1);
    EXPECT_EQ(nuevo("dos"), 2);
    EXPECT_EQ(nuevo("tres"), 3);
    rs.deleteRecord();  // the row numbered 3
    // Deleting leaves no current record; reading throws until the recordset is placed on another
    // row.
    EXPECT_THROW(rs.value("Nombre"), DbError);
    // The highest number left in the table is 2, so a counter taken from the rows would give 3
    // again. The expected 4 shows that the seed is kept apart from them.
    EXPECT_EQ(nuevo("cuatro"), 4);
    // An explicit number is kept and raises the seed.
    rs.addNew();
    rs.setValue("Codigo", "D");
    rs.setValue("Nombre", "copia");
    rs.setValue("Contador", 100);
    rs.update();
    EXPECT_EQ(nuevo("cinco"), 101);
    // Rows added by SQL without the counter are numbered too.
    alta("E", "sql");
    Recordset q = ws_.openRecordset("SELECT Contador FROM " + db().table("Personas") + " WHERE Codigo = 'E'");
    EXPECT_EQ(q["Contador"].toInt(), 102);
    // The counter of an existing row cannot be changed.
    rs.edit();
    // The refusal comes from setValue itself and not from update, and the edit is then dropped
    // with cancelUpdate.
    EXPECT_THROW(rs.setValue("Contador", 7), DbError);
    rs.cancelUpdate();
}

TEST_F(TablaPrueba, CurrencySumsAreExactToTheCent) {
    Recordset rs = db().openTable("Personas", "Principal");
    // The amounts are 0.10, 0.70, 2.3450 and -0.03, so one round of four adds 3.1150. The
    // fractions are ones that binary floating point cannot hold exactly, and adding them as
    // doubles could drift.
    const std::vector<Moneda> importes = {Moneda::desdeCentimos(10), Moneda::desdeCentimos(70),
                                          Moneda::desdeDiezmilesimas(23450), Moneda::desdeCentimos(-3)};
    Moneda total;
    // One transaction covers all 20000 rows, so the updates are not each committed on their own.
    ws_.beginTrans();
    for (int i = 0; i < 20000; ++i) {
        Moneda m = importes[i % importes.size()];
        total += m;
        rs.addNew();
        // Codigo runs from "0" to "19" and repeats a thousand times each; Nombre holds i itself
        // and keeps the pair unique.
        rs.setValue("Codigo", QString::number(i / 1000));
        rs.setValue("Nombre", QString::number(i));
        rs.setValue("Importe", m);
        rs.update();
    }
    ws_.commitTrans();
    Recordset suma = ws_.openRecordset("SELECT SUM(Importe) AS s FROM " + db().table("Personas"));
    EXPECT_EQ(suma["s"].toMoneda(), total);
    // The 5000 rounds of 3.1150 add up to 15575, a whole number of cents, so taking the sum to
    // cents must leave it unchanged.
    EXPECT_EQ(suma["s"].toMoneda().aCentimos(), total);
    // Each value reads back as written, as Moneda.
    rs.seek("=", {"0", "2"});
    // The row with Nombre "2" was written at i = 2, so it holds the third amount, 2.3450.
    EXPECT_EQ(rs["Importe"].kind(), Value::Kind::Money);
    EXPECT_EQ(rs["Importe"].toMoneda(), Moneda::desdeDiezmilesimas(23450));
}

TEST_F(TablaPrueba, TextLongerThanItsSizeIsRefused) {
    Recordset rs = db().openTable("Personas", "Principal");
    rs.addNew();
    rs.setValue("Codigo", "ÑÑÑÑÑÑÑÑÑ");  // nine characters, eighteen bytes: fits
    try {
        rs.setValue("Codigo", "1234567890");
        FAIL();
    } catch (const DbError& e) {
        EXPECT_EQ(e.number(), err::kFieldTooSmall);
    }
    // A refused setValue does not spoil the pending row: Codigo still holds the nine characters
    // set before, and the row can be completed and saved.
    rs.setValue("Nombre", "n");
    rs.update();
    // Plain SQL is held to the same size.
    try {
        alta("1234567890", "x");
        FAIL();
    } catch (const DbError& e) {
        EXPECT_EQ(e.number(), err::kFieldTooSmall);
    }
    Recordset q = ws_.openRecordset("SELECT Codigo FROM " + db().table("Personas"));
    EXPECT_EQ(q.recordCount(), 1);
    EXPECT_EQ(q["Codigo"].toString(), "ÑÑÑÑÑÑÑÑÑ");
}

TEST_F(TablaPrueba, ValuesKeepTheirTypes) {
    Recordset rs = db().openTable("Personas", "Principal");
    rs.addNew();
    rs.setValue("Codigo", "V");
    rs.setValue("Nombre", "");
    rs.setValue("Alta", QDateTime(QDate(2024, 3, 5), QTime(10, 20, 30)));
    rs.update();
    rs.addNew();
    rs.setValue("Codigo", "W");
    rs.setValue("Nombre", "w");
    rs.setValue("Alta", QDate(2024, 12, 31));
    rs.setValue("Importe", 2.345);  // a double is rounded to four decimals
    rs.setValue("Activo", true);
    rs.update();

    rs.seek("=", {"V"});
    // An empty text stays a text and is not turned into null. It is therefore accepted in a key
    // column, where a null is refused.
    EXPECT_EQ(rs["Nombre"].kind(), Value::Kind::Text);
    EXPECT_EQ(rs["Nombre"].toString(), "");
    EXPECT_TRUE(rs["Importe"].isNull());
    EXPECT_EQ(rs["Alta"].toDateTime(), QDateTime(QDate(2024, 3, 5), QTime(10, 20, 30)));
    rs.seek("=", {"W"});
    EXPECT_EQ(rs["Alta"].kind(), Value::Kind::Date);
    EXPECT_EQ(rs["Alta"].toDate(), QDate(2024, 12, 31));
    EXPECT_EQ(rs["Importe"].toMoneda(), Moneda::desdeDiezmilesimas(23450));
    EXPECT_EQ(rs["Activo"].kind(), Value::Kind::Bool);
    EXPECT_TRUE(rs["Activo"].toBool());
    Recordset si = ws_.openRecordset("SELECT count(*) AS n FROM p.Personas WHERE Activo = -1");  // Jet's True
    EXPECT_EQ(si["n"].toInt(), 1);
    Recordset iso = ws_.openRecordset("SELECT Alta FROM " + db().table("Personas") + " ORDER BY Codigo");
    EXPECT_EQ(iso["Alta"].toString(), "2024-03-05 10:20:30");

    // The recordset is on row W and no update follows, so the errors below have to come from
    // setValue at the moment of assignment.
    rs.edit();
    struct Malo {
        const char* campo;
        Value v;
        long numero;
    };
    // A number too large for the column is an overflow, while a text that is no amount or no ISO
    // date is a conversion error. A date given to a text column is refused as well, not written
    // out as text.
    for (const Malo& m : std::vector<Malo>{{"Importe", "abc", err::kConversion},
                                           {"Alta", "31-12-2024", err::kConversion},
                                           {"Importe", 1e16, err::kOverflow},
                                           {"Nombre", QDate(2024, 1, 1), err::kConversion}}) {
        try {
            rs.setValue(m.campo, m.v);
            ADD_FAILURE() << m.campo;
        } catch (const DbError& e) {
            EXPECT_EQ(e.number(), m.numero) << m.campo;
        }
    }
}

// Dates are written and read without Qt's formatter and parser on their common
// form; every text must still give what those give.
TEST_F(TablaPrueba, DatesReadAndWriteAsQtsIsoFormatAndParserDo) {
    const QString personas = db().table("Personas");
    // The list mixes real dates with near misses of the same length, such as a day or month that
    // does not exist, other separators, signs, spaces and digits outside ASCII.
    const QStringList textos = {"2024-02-29", "2023-02-29", "2024-13-01", "2024-00-10", "0000-01-01", "0999-12-31",
                                "9999-12-31", "2024/01/05", "+024-01-05", " 024-01-05", "2024-01-5 ", "2024-1-05",
                                "２０２４-01-05", "2024-01-05 00:00:00", "2024-01-05 10:20:30", "2024-01-05T10:20"};
    for (int i = 0; i < textos.size(); ++i)
        db().execute("INSERT INTO " + personas + " (Codigo, Nombre, Alta) VALUES ('T', ?, ?)",
                     {QString::number(i), textos[i]});
    Recordset rs = db().openRecordset("SELECT Nombre, Alta FROM " + personas + " WHERE Codigo = 'T'", {},
                                      RecordsetType::Snapshot);
    int vistas = 0;
    for (; !rs.eof(); rs.moveNext(), ++vistas) {
        // Nombre holds the position in the list, so each row finds its source text whatever order
        // the query returns.
        const QString t = textos[rs["Nombre"].toString().toInt()];
        const Value v = rs["Alta"];
        const QDate qd = QDate::fromString(t, "yyyy-MM-dd");
        const QDateTime qdt = QDateTime::fromString(t, "yyyy-MM-dd HH:mm:ss");
        // The expected kind is worked out from Qt and the length, not written down: "2024-02-29"
        // is a Date, "2023-02-29" has ten characters but no such day and stays Text, and
        // "2024-01-05T10:20" has sixteen characters and fits neither form.
        if (t.size() == 10 && qd.isValid()) {
            EXPECT_EQ(v.kind(), Value::Kind::Date) << t.toStdString();
            EXPECT_EQ(v.toDate(), qd) << t.toStdString();
        } else if (t.size() == 19 && qdt.isValid()) {
            EXPECT_EQ(v.kind(), Value::Kind::DateTime) << t.toStdString();
            EXPECT_EQ(v.toDateTime(), qdt) << t.toStdString();
        } else {
            EXPECT_EQ(v.kind(), Value::Kind::Text) << t.toStdString();
            EXPECT_EQ(v.toString(), t);
        }
        // The free function must agree with the column: it returns null exactly for the texts that
        // the table gives back as Text.
        const Value leido = leerFechaIso(t);
        EXPECT_EQ(leido.isNull(), v.kind() == Value::Kind::Text) << t.toStdString();
    }
    // Without this count an empty result would pass, since the checks above run only inside the
    // loop.
    EXPECT_EQ(vistas, textos.size());

    // These years lie inside and outside the four-digit range, with both its ends, a negative year
    // and the null date, whose text in Qt is empty.
    for (const QDate& d : {QDate(2024, 1, 5), QDate(1000, 1, 1), QDate(9999, 12, 31), QDate(999, 12, 31), QDate(1, 1, 1),
                           QDate(10000, 1, 1), QDate(-44, 3, 15), QDate()})
        EXPECT_EQ(textoFecha(d), d.toString("yyyy-MM-dd")) << d.year();
    // A date parameter is stored as that text.
    db().execute("INSERT INTO " + personas + " (Codigo, Nombre, Alta) VALUES ('U', '1', ?)", {QDate(2024, 3, 9)});
    db().execute("INSERT INTO " + personas + " (Codigo, Nombre, Alta) VALUES ('U', '2', ?)", {QDate(987, 6, 5)});
    // The cast gives the characters as stored. Reading Alta directly would turn them back into a
    // date and hide how they were written.
    Recordset crudo = ws_.openRecordset("SELECT CAST(Alta AS TEXT) AS t FROM " + personas +
                                        " WHERE Codigo = 'U' ORDER BY Nombre");
    EXPECT_EQ(crudo["t"].toString(), "2024-03-09");
    crudo.moveNext();
    EXPECT_EQ(crudo["t"].toString(), QDate(987, 6, 5).toString("yyyy-MM-dd"));
}

TEST_F(TablaPrueba, DuplicateKeyAndNullKeyAreRefused) {
    alta("K", "uno");
    Recordset rs = db().openTable("Personas", "Principal");
    rs.addNew();
    rs.setValue("Codigo", "k");
    rs.setValue("Nombre", "UNO");  // equal to the existing key by the collation
    try {
        rs.update();
        FAIL();
    } catch (const DbError& e) {
        EXPECT_EQ(e.number(), err::kDuplicateKey);
    }
    // A new addNew is accepted after the refused update, without cancelUpdate, and starts from an
    // empty row: Nombre is not set again, so it is null here and the error is a different one.
    rs.addNew();
    rs.setValue("Codigo", "k");
    try {
        rs.update();
        FAIL();
    } catch (const DbError& e) {
        EXPECT_EQ(e.number(), err::kNullInIndex);
    }
    EXPECT_EQ(rs.recordCount(), 1);
}

TEST_F(TablaPrueba, EditUpdatesTheRowAndKeepsThePosition) {
    alta("A", "a");
    alta("B", "b");
    alta("C", "c");
    Recordset rs = db().openTable("Personas", "Principal");
    rs.seek("=", {"B"});
    rs.edit();
    rs.setValue("Importe", Moneda::desdeEntero(5));
    // Nombre is part of the index, so this edit changes the key under which the row is found. The
    // recordset has to follow it, and the next move goes from "B|bb" to "C|c".
    rs.setValue("Nombre", "bb");
    rs.update();
    EXPECT_EQ(clave(rs), "B|bb");
    rs.moveNext();
    EXPECT_EQ(clave(rs), "C|c");
    rs.seek("=", {"B", "bb"});
    EXPECT_EQ(rs["Importe"].toMoneda(), Moneda::desdeEntero(5));
    // Moving cancels a pending edit.
    rs.edit();
    rs.setValue("Nombre", "zz");
    rs.moveFirst();
    EXPECT_EQ(rs.editMode(), EditMode::None);
    rs.seek("=", {"B"});
    EXPECT_EQ(rs["Nombre"].toString(), "bb");
    // Neither the move nor the seek leaves an edit open, and update without one is an error.
    EXPECT_THROW(rs.update(), DbError);
}

TEST_F(TablaPrueba, RowChangedByAnotherConnectionIsNotOverwritten) {
    alta("A", "a");
    Recordset rs = db().openTable("Personas", "Principal");
    rs.seek("=", {"A"});
    ASSERT_FALSE(rs.noMatch());
    {
        // The second workspace closes at the end of this block, before rs writes. The refusal
        // below is thus due to the changed data and not to a lock still held.
        Workspace otro;
        Database& d = otro.openDatabase(ruta_, "p");
        d.execute("UPDATE " + d.table("Personas") + " SET Importe = 7 WHERE Codigo = 'A'");
    }
    rs.edit();
    rs.setValue("Importe", Moneda::desdeEntero(1));
    try {
        rs.update();
        FAIL();
    } catch (const DbError& e) {
        EXPECT_EQ(e.number(), err::kDataChanged);
        EXPECT_TRUE(e.isChanged());
        EXPECT_FALSE(e.isLocked());  // no lock: waiting would not help
    }
    Recordset q = ws_.openRecordset("SELECT Importe FROM " + db().table("Personas"));
    EXPECT_EQ(q["Importe"].toMoneda(), Moneda::desdeEntero(7));

    // Pessimistic locking finds it already at Edit; a row deleted meanwhile is 3167.
    Recordset p = db().openTable("Personas", "Principal", LockEdits::Pessimistic);
    p.seek("=", {"A"});
    // This change is made through the test's own connection, so the check rests on the row's
    // content and not on who wrote it.
    db().execute("UPDATE " + db().table("Personas") + " SET Importe = 8");
    EXPECT_THROW(p.edit(), DbError);
    // Seeking again takes in the current version of the row; otherwise the next edit could fail
    // for the earlier change instead of the deletion.
    p.seek("=", {"A"});
    db().execute("DELETE FROM " + db().table("Personas"));
    try {
        p.edit();
        FAIL();
    } catch (const DbError& e) {
        EXPECT_EQ(e.number(), err::kRecordDeleted);
    }
}

TEST_F(TablaPrueba, ARetryAfterAnotherUsersChangeStartsFromTheirVersion) {
    alta("A", "a");
    struct Caso {
        const char* tipo;
        // Returns a recordset already standing on the row: the table has to seek it, while the
        // dynaset's query selects it alone.
        std::function<Recordset()> abrir;
    };
    const Caso casos[] = {
        {"table", [&] {
             Recordset r = db().openTable("Personas", "Principal");
             r.seek("=", {"A"});
             return r;
         }},
        {"dynaset", [&] {
             return ws_.openRecordset("SELECT * FROM " + db().table("Personas") + " WHERE Codigo = ?", {"A"},
                                      RecordsetType::Dynaset);
         }},
    };
    int vuelta = 0;
    for (const Caso& c : casos) {
        ++vuelta;
        Recordset rs = c.abrir();
        ASSERT_FALSE(rs.eof()) << c.tipo;
        (void)rs["Nombre"];  // the row as shown
        // Name and amount differ in each round ("otro 1" with 10, "otro 2" with 20), so what the
        // first round left behind cannot satisfy the checks of the second.
        const QString suyo = QStringLiteral("otro %1").arg(vuelta);
        {
            Workspace otro;
            Database& d = otro.openDatabase(ruta_, "p");
            d.execute("UPDATE " + d.table("Personas") + " SET Nombre = ? WHERE Codigo = 'A'", {suyo});
        }
        rs.edit();
        rs.setValue("Importe", Moneda::desdeEntero(vuelta * 10));
        EXPECT_THROW(rs.update(), DbError) << c.tipo;
        rs.cancelUpdate();
        // The row now reads as the other user left it, and a second attempt is written.
        EXPECT_EQ(rs["Nombre"].toString(), suyo) << c.tipo;
        rs.edit();
        rs.setValue("Importe", Moneda::desdeEntero(vuelta * 10));
        EXPECT_NO_THROW(rs.update()) << c.tipo;
        Recordset q = ws_.openRecordset("SELECT Nombre, Importe FROM " + db().table("Personas"));
        // Both changes must survive: the other user's name, which the retry did not set, and the
        // amount it did set.
        EXPECT_EQ(q["Nombre"].toString(), suyo) << c.tipo;
        EXPECT_EQ(q["Importe"].toMoneda(), Moneda::desdeEntero(vuelta * 10)) << c.tipo;
    }

    // Pessimistic locking finds the change at Edit; the next Edit starts from it.
    Recordset p = db().openTable("Personas", "Principal", LockEdits::Pessimistic);
    p.seek("=", {"A"});
    (void)p["Nombre"];
    {
        Workspace otro;
        Database& d = otro.openDatabase(ruta_, "p");
        d.execute("UPDATE " + d.table("Personas") + " SET Nombre = 'ultimo'");
    }
    EXPECT_THROW(p.edit(), DbError);
    // The failed edit has already brought in the new version, so this one succeeds without a seek
    // or a move in between.
    EXPECT_NO_THROW(p.edit());
    EXPECT_EQ(p["Nombre"].toString(), "ultimo");
}

TEST_F(TablaPrueba, NestedTransactionsRollBackOnlyTheInnerWork) {
    ws_.beginTrans();
    alta("A", "fuera");
    ws_.beginTrans();
    alta("B", "dentro");
    ws_.rollback();
    ws_.commitTrans();
    Recordset q = ws_.openRecordset("SELECT Codigo FROM " + db().table("Personas"));
    EXPECT_EQ(q.recordCount(), 1);
    EXPECT_EQ(q["Codigo"].toString(), "A");
    // The two beginTrans calls were closed by one rollback and one commitTrans, so nothing is open
    // any more and a further commit is an error.
    EXPECT_THROW(ws_.commitTrans(), DbError);
}

TEST_F(TablaPrueba, BookmarksAndClonesShareRowIdentity) {
    for (const char* c : {"A", "B", "C"}) alta(c, "x");
    Recordset rs = db().openTable("Personas", "Principal");
    rs.seek("=", {"B"});
    Bookmark b = rs.bookmark();
    Recordset otro = rs.clone();
    // A clone starts on the first row, not on the row where the original stands. A bookmark taken
    // from the original carries the position over.
    EXPECT_EQ(otro["Codigo"].toString(), "A");
    otro.setBookmark(b);
    EXPECT_EQ(otro["Codigo"].toString(), "B");
    otro.moveNext();
    EXPECT_EQ(otro["Codigo"].toString(), "C");
    EXPECT_EQ(rs["Codigo"].toString(), "B");
    EXPECT_EQ(rs.recordCount(), 3);
}

// A snapshot holds its rows compactly and shares each repeated text: every
// field must still read with the kind and content the table itself gives,
// whatever the storage class SQLite kept, through clones and requery too.
TEST_F(TablaPrueba, SnapshotReadsEveryFieldAsTheTableDoes) {
    TableDef t;
    t.name = "Mezcla";
    t.fields = {FieldDef::text("Texto", 40), FieldDef::memo("Nota"),         FieldDef("Importe", FieldType::Currency),
                FieldDef("Alta", FieldType::DateTime), FieldDef("Activo", FieldType::YesNo),
                FieldDef("Numero", FieldType::Long),   FieldDef("Real", FieldType::Double)};
    db().createTable(t);
    const QString mezcla = db().table("Mezcla");
    const QString largo = QString(3000, QChar(u'ñ'));
    // Each column cycles through values of every kind it may hold, with
    // periods that keep equal texts apart and texts equal across columns.
    const std::vector<Value> textos = {"VENTAS", "", Value(), "Sí", " ", "VENTAS ", "ventas", 12, 2.5, "ß€😀"};
    // The length is given because the bytes begin with a zero, at which a plain C string would
    // end.
    const std::vector<Value> notas = {largo, "VENTAS", Value(), QByteArray("\0\1\2", 3), largo + "x", "Sí"};
    const std::vector<Value> importes = {1.25, 7, "abc", Value(), -0.0001, 123456789.1234, "12,5"};
    const std::vector<Value> altas = {QDate(2024, 2, 29), "2024-02-30", "2024-01-05 10:20:30", Value(), "x",
                                      QDateTime(QDate(2024, 3, 1), QTime(8, 0)), 45000};
    const std::vector<Value> activos = {true, false, Value(), 1, "s"};
    const std::vector<Value> numeros = {1, -5, 2.6, "x", Value(), "7", 1e19};
    const std::vector<Value> reales = {0.1, 3, Value(), "y", -2.5e300};
    const int filas = 2400;  // enough distinct texts to outgrow the first table of them
    ws_.beginTrans();
    for (int i = 0; i < filas; ++i) {
        // Each column takes its value at i modulo the length of its own list. The lengths differ
        // between several columns, so their values meet in changing combinations.
        const auto de = [i](const std::vector<Value>& v) { return v[static_cast<size_t>(i) % v.size()]; };
        // Every third row gets a text of its own, which makes 800 distinct ones, n0 to n2397; the
        // rest repeat the short list.
        const Value texto = i % 3 == 0 ? Value(QStringLiteral("n%1").arg(i)) : de(textos);
        // Plain SQL takes values that setValue would refuse, such as "abc" in a currency column,
        // and these mixed contents are what the snapshot has to reproduce.
        db().execute("INSERT INTO " + mezcla + " (Texto, Nota, Importe, Alta, Activo, Numero, Real) VALUES (?, ?, ?, ?, ?, ?, ?)",
                     {texto, de(notas), de(importes), de(altas), de(activos), de(numeros), de(reales)});
    }
    ws_.commitTrans();

    // Opened without an index, and read in step with a snapshot ordered by rowid. The comparison
    // therefore needs the table to walk its rows in that same order.
    Recordset tabla = db().openTable("Mezcla");
    Recordset foto = db().openRecordset("SELECT *, Texto || '' AS Copia, 'k' || (rowid / 2) AS Clave FROM " + mezcla +
                                            " ORDER BY rowid",
                                        {}, RecordsetType::Snapshot);
    ASSERT_EQ(foto.recordCount(), filas);
    const int campos = static_cast<int>(t.fields.size());
    std::vector<std::vector<Value>> esperadas;
    for (int fila = 0; !tabla.eof(); tabla.moveNext(), foto.moveNext(), ++fila) {
        ASSERT_FALSE(foto.eof());
        std::vector<Value> v;
        for (int c = 0; c < campos; ++c) {
            v.push_back(tabla.value(c));
            EXPECT_EQ(foto.value(c), v.back()) << "fila " << fila << ", campo " << c;
        }
        // Joining with an empty text turns the numbers 12 and 2.5 into texts but leaves a null as
        // null.
        EXPECT_EQ(foto["Copia"], v[0].isNull() ? Value() : Value(v[0].toString())) << fila;
        // The rowid starts at 1 and the division is whole: row 0 gives k0, rows 1 and 2 both give
        // k1.
        EXPECT_EQ(foto["Clave"], Value(QStringLiteral("k%1").arg((fila + 1) / 2))) << fila;  // seldom repeated
        esperadas.push_back(std::move(v));
    }
    EXPECT_TRUE(foto.eof());
    EXPECT_EQ(foto.field("Copia").type, FieldType::Memo);  // its first value is a text

    // A clone shares the rows; requery reads them again; bookmarks reach any row.
    Recordset otro = foto.clone();
    // Only foto is read again; the clone keeps the rows it shared before, and both must still
    // match the table.
    foto.requery();
    for (Recordset* r : {&otro, &foto}) {
        r->moveLast();
        for (int fila = filas - 1; fila >= 0; --fila, r->movePrevious())
            for (int c = 0; c < campos; ++c) ASSERT_EQ(r->value(c), esperadas[fila][c]) << fila << " " << c;
        EXPECT_TRUE(r->bof());
        // Positions count from zero, as the saved rows do. The moveFirst below leaves row 700, so
        // the bookmark has to bring it back.
        r->setAbsolutePosition(700);
        const Bookmark b = r->bookmark();
        r->moveFirst();
        r->setBookmark(b);
        EXPECT_EQ(r->value(0), esperadas[700][0]);
    }
}

TEST_F(TablaPrueba, FindWithPredicate) {
    // Multiples of 3 get "m", which are the codes 0, 3, 6 and 9.
    for (int i = 0; i < 10; ++i) alta(QString::number(i), i % 3 ? "n" : "m");
    Recordset rs = db().openTable("Personas", "Principal");
    auto esM = [](const Recordset& r) { return r["Nombre"].toString() == "m"; };
    QStringList vistos;
    // findNext starts after the current row, so the loop advances past each match and ends when
    // noMatch becomes true.
    for (rs.findFirst(esM); !rs.noMatch(); rs.findNext(esM)) vistos << rs["Codigo"].toString();
    EXPECT_EQ(vistos, QStringList({"0", "3", "6", "9"}));
    rs.findLast(esM);
    EXPECT_EQ(rs["Codigo"].toString(), "9");
    rs.findPrevious(esM);
    EXPECT_EQ(rs["Codigo"].toString(), "6");
    rs.findFirst([](const Recordset& r) { return r["Nombre"].toString() == "z"; });
    // A failed find ends in the same state as a failed seek, with noMatch and eof both true, even
    // though the recordset stood on a row before.
    EXPECT_TRUE(rs.noMatch());
    EXPECT_TRUE(rs.eof());
}

}  // namespace
