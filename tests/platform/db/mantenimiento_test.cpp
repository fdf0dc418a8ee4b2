// Integrity check, compaction, recovery of damaged files and backup copies.
#include <gtest/gtest.h>

#include <sqlite3.h>
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "platform/db/basedatos.h"
#include "platform/db/cotejo.h"
#include "platform/db/mantenimiento.h"

using namespace tesmira;
using namespace tesmira::db;

namespace {

// Puts a 3000-row table through compaction, integrity check, repair and backup, with the file
// sound, damaged, locked or caught in the middle of a transaction. The text of a row is computed
// from its Id, so whoever reads the rows back can check their content and not just their number.
// The fixture builds a new file for each of its tests; its helpers work on whatever file `ruta_`
// names, and the backup tests point it at the copy to read that one in the same way. A last test,
// without the fixture, checks a missing file and one that is no database.
QString textoDe(qint64 id) { return QStringLiteral("fila %1 con algo de texto para llenar páginas").arg(id); }

// Each test gets its own directory, so listing it shows whether an operation left extra files
// behind. Contador is not set by the code: it numbers the rows 1 to 3000 as they are added, which
// makes 3001 the next value the tests expect.
class Mantenimiento : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        ruta_ = dir_.path() + "/DATOS.MDB";
        Workspace::createDatabase(ruta_);
        Workspace ws;
        Database& d = ws.openDatabase(ruta_, "d");
        TableDef t;
        t.name = "Datos";
        t.fields = {FieldDef("Id", FieldType::Long), FieldDef::text("Texto", 60), FieldDef::counter("Contador")};
        t.indexes = {IndexDef("Principal", {"Id"}, true)};
        d.createTable(t);
        // One transaction for all the rows; otherwise each update would be committed to disk on
        // its own and every test would pay for 3000 commits.
        ws.beginTrans();
        Recordset rs = d.openTable("Datos");
        for (int i = 1; i <= kFilas; ++i) {
            rs.addNew();
            rs.setValue("Id", i);
            rs.setValue("Texto", textoDe(i));
            rs.update();
        }
        ws.commitTrans();
    }

    // Every row of Datos (Id → Texto), checking each text.
    std::vector<qint64> ids() {
        Workspace ws;
        Database& d = ws.openDatabase(ruta_, "d");
        std::vector<qint64> r;
        // Opened on the index Principal, so the Ids come out in ascending order. The tests rely on
        // that when they look at the first, the last and the gaps.
        Recordset rs = d.openTable("Datos", "Principal");
        for (; !rs.eof(); rs.moveNext()) {
            EXPECT_EQ(rs["Texto"].toString(), textoDe(rs["Id"].toInt()));
            r.push_back(rs["Id"].toInt());
        }
        return r;
    }

    // Overwrites one leaf page of Datos in the middle of the table; returns the
    // number of rows it held.
    int danarPagina() {
        sqlite3* db = nullptr;
        EXPECT_EQ(sqlite3_open(QFile::encodeName(ruta_).constData(), &db), SQLITE_OK);
        registerCollation(db);
        sqlite3_stmt* s = nullptr;
        // dbstat gives one row per page of each b-tree. Asking for the leaves named 'Datos' leaves
        // out its inner pages and the pages of its indexes, and on a table leaf ncell is the
        // number of rows.
        sqlite3_prepare_v2(db, "SELECT pageno, ncell FROM dbstat WHERE name = 'Datos' AND pagetype = 'leaf' ORDER BY pageno",
                           -1, &s, nullptr);
        std::vector<std::pair<int, int>> hojas;
        while (sqlite3_step(s) == SQLITE_ROW) hojas.emplace_back(sqlite3_column_int(s, 0), sqlite3_column_int(s, 1));
        sqlite3_finalize(s);
        int tamPagina = 0;
        sqlite3_prepare_v2(db, "PRAGMA page_size", -1, &s, nullptr);
        if (sqlite3_step(s) == SQLITE_ROW) tamPagina = sqlite3_column_int(s, 0);
        sqlite3_finalize(s);
        // Closed before the raw write, so that this connection neither holds the file nor keeps
        // old pages in its cache.
        sqlite3_close(db);
        // With more than ten leaves the middle one is neither the first nor the last, so the rows
        // with Id 1 and 3000 survive the damage.
        EXPECT_GT(hojas.size(), 10u);
        auto [pagina, celdas] = hojas[hojas.size() / 2];
        QFile f(ruta_);
        EXPECT_TRUE(f.open(QIODevice::ReadWrite));
        // Pages are numbered from 1: with pages of 4096 bytes, page 5 starts at byte 16384.
        f.seek(static_cast<qint64>(pagina - 1) * tamPagina);
        // The whole page goes, header included. 0xA5 is not a valid b-tree page type, so SQLite
        // reports the page as corrupt instead of reading wrong rows from it.
        f.write(QByteArray(tamPagina, '\xA5'));
        f.close();
        return celdas;
    }

    // Has to fill the more than ten leaves danarPagina asks for. The 2000 rows expected after the
    // delete in the compaction test are a literal worked out from this value, so both change
    // together.
    static constexpr int kFilas = 3000;
    QTemporaryDir dir_;
    QString ruta_;
};

TEST_F(Mantenimiento, CompactionKeepsEveryRowAndTheCounterSeed) {
    {
        Workspace ws;
        Database& d = ws.openDatabase(ruta_, "d");
        // Removes the 1000 even Ids from 1002 to 3000 and leaves 2000 rows. Row 3000 is among
        // them, so the highest Contador still held is 2999: a seed worked out from the remaining
        // rows would give 3000, and only a seed carried across gives the 3001 expected at the end.
        d.execute("DELETE FROM " + d.table("Datos") + " WHERE Id > 1000 AND Id % 2 = 0");
        // Open here: compaction refuses to touch it.
        try {
            compactDatabase(ruta_);
            FAIL();
        } catch (const DbError& e) {
            EXPECT_EQ(e.number(), err::kFileInUse);
        }
    }
    const auto antes = ids();
    const qint64 tamAntes = QFileInfo(ruta_).size();
    compactDatabase(ruta_);
    EXPECT_LT(QFileInfo(ruta_).size(), tamAntes);
    EXPECT_EQ(ids(), antes);
    EXPECT_EQ(antes.size(), 2000u);
    EXPECT_TRUE(integrityCheck(ruta_).ok);
    // No working file or copy of the old one may stay beside the result.
    EXPECT_EQ(QDir(dir_.path()).entryList(QDir::Files), QStringList{"DATOS.MDB"});
    EXPECT_EQ(QFileInfo(ruta_).permissions() & (QFile::ReadGroup | QFile::ReadOther), 0);
    Workspace ws;
    Database& d = ws.openDatabase(ruta_, "d");
    Recordset rs = d.openTable("Datos");
    rs.addNew();
    // addNew already fills in the counter, so it can be read without storing the row.
    EXPECT_EQ(rs["Contador"].toInt(), kFilas + 1);
}

TEST_F(Mantenimiento, DamagedFileIsReportedAndRecoveredRowByRow) {
    const int perdidas = danarPagina();
    ASSERT_GT(perdidas, 0);
    IntegrityResult c = integrityCheck(ruta_);
    EXPECT_FALSE(c.ok);
    EXPECT_FALSE(c.messages.isEmpty());
    {
        Workspace ws;
        Database& d = ws.openDatabase(ruta_, "d");
        try {
            Recordset rs = d.openTable("Datos");
            // Reads the text of each row to make the walk reach the damaged page; opening the
            // table need not touch it.
            for (; !rs.eof(); rs.moveNext()) rs.value("Texto");
            FAIL() << "the damaged page was read";
        } catch (const DbError& e) {
            EXPECT_EQ(e.number(), err::kDamaged);
            EXPECT_TRUE(e.isDamaged());
        }
    }
    RepairResult r = repairDatabase(ruta_);
    EXPECT_TRUE(r.wasDamaged);
    EXPECT_EQ(r.recovery.damagedTables, QStringList{"Datos"});
    // The damaged original is kept under another name, and the repaired file takes its place.
    EXPECT_TRUE(QFileInfo::exists(r.damagedCopy));
    EXPECT_TRUE(integrityCheck(ruta_).ok);
    // Every readable row is there; the lost ones are those of the damaged page.
    const auto quedan = ids();
    EXPECT_EQ(static_cast<int>(quedan.size()), kFilas - perdidas);
    ASSERT_FALSE(quedan.empty());
    EXPECT_EQ(quedan.front(), 1);
    EXPECT_EQ(quedan.back(), kFilas);
    int huecos = 0;
    // Adds 1 for each jump: 7, 8, 12 counts one gap. The rows were inserted in order of Id, so a
    // leaf holds consecutive Ids and losing one leaf leaves a single gap.
    for (size_t i = 1; i < quedan.size(); ++i) huecos += quedan[i] != quedan[i - 1] + 1;
    EXPECT_EQ(huecos, 1);  // one contiguous stretch lost
    // The definitions came across and the counter stays above every number held.
    Workspace ws;
    Database& d = ws.openDatabase(ruta_, "d");
    EXPECT_EQ(d.tableDef("Datos").field("Texto")->size, 60);
    Recordset rs = d.openTable("Datos", "Principal");
    rs.addNew();
    EXPECT_EQ(rs["Contador"].toInt(), kFilas + 1);
    // A sound file is left as it is.
    ws.close();
    EXPECT_FALSE(repairDatabase(ruta_).wasDamaged);
}

TEST_F(Mantenimiento, ARepairRunsNothingButTheCreateOfEachObject) {
    // Another file the planted schema aims at, in another folder.
    QTemporaryDir otra;
    const QString victima = otra.path() + "/VICTIMA.MDB";
    // This file is not created here. ATTACH would create it on the first write, so its mere
    // presence in the folder would show that the planted text had run.
    const QString nueva = otra.path() + "/NUEVA.MDB";
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(QFile::encodeName(victima).constData(), &db), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(db, "CREATE TABLE v (x TEXT); INSERT INTO v VALUES ('intacto');", nullptr, nullptr, nullptr),
                  SQLITE_OK);
        sqlite3_close(db);
    }
    QFile fv(victima);
    ASSERT_TRUE(fv.open(QIODevice::ReadOnly));
    const QByteArray bytesVictima = fv.readAll();
    fv.close();
    // A damaged file whose schema text carries statements after each CREATE.
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(QFile::encodeName(ruta_).constData(), &db), SQLITE_OK);
        registerCollation(db);
        // The objects are created normally and then only their stored text is rewritten, which
        // writable_schema allows. The doubled quotes stand for one quote inside the SQL literal,
        // so the text kept in the schema holds a complete ATTACH with its path.
        const QByteArray preparar =
            "CREATE TABLE Mala (a TEXT); INSERT INTO Mala VALUES ('m');"
            "CREATE TABLE Buena (b TEXT); INSERT INTO Buena VALUES ('b1'), ('b2');"
            "CREATE INDEX IxBuena ON Buena (b);"
            // Would empty Datos if it were in place when the counters are mended.
            "CREATE TRIGGER Vaciar AFTER UPDATE ON _tesmira_counters BEGIN DELETE FROM Datos; END;"
            "PRAGMA writable_schema = ON;"
            "UPDATE sqlite_schema SET sql = 'CREATE TABLE Mala (a TEXT); ATTACH ''" + QFile::encodeName(victima) +
            "'' AS v; DELETE FROM v.v; CREATE TABLE v.t (x)' WHERE name = 'Mala';"
            "UPDATE sqlite_schema SET sql = 'CREATE INDEX IxBuena ON Buena (b) /* */; ATTACH ''" + QFile::encodeName(nueva) +
            "'' AS w; CREATE TABLE w.t (x)' WHERE name = 'IxBuena';";
        char* msg = nullptr;
        ASSERT_EQ(sqlite3_exec(db, preparar.constData(), nullptr, nullptr, &msg), SQLITE_OK) << msg;
        sqlite3_close(db);
    }
    // Repair leaves a sound file as it is, so a page has to be damaged to make it rebuild the
    // objects from their stored text.
    const int perdidas = danarPagina();
    ASSERT_GT(perdidas, 0);

    RepairResult r = repairDatabase(ruta_);
    ASSERT_TRUE(r.wasDamaged);
    // Nothing outside the file under repair changed.
    ASSERT_TRUE(fv.open(QIODevice::ReadOnly));
    EXPECT_EQ(fv.readAll(), bytesVictima);
    EXPECT_EQ(QDir(otra.path()).entryList(QDir::Files), QStringList{"VICTIMA.MDB"});
    EXPECT_EQ(QDir(dir_.path()).entryList(QDir::Files), (QStringList{"DATOS.MDB", "DATOS.MDB.dañada"}));
    // The objects with a second statement were refused and said so.
    EXPECT_TRUE(r.recovery.damagedTables.contains("Mala"));
    EXPECT_TRUE(r.recovery.messages.join('\n').contains("Mala"));
    // Refusing an index costs no rows: Buena itself is still expected whole further down, only
    // without IxBuena.
    EXPECT_TRUE(r.recovery.messages.join('\n').contains("IxBuena"));
    // The sound rows came across, untouched by the trigger.
    EXPECT_TRUE(integrityCheck(ruta_).ok);
    EXPECT_EQ(static_cast<int>(ids().size()), kFilas - perdidas);
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open_v2(QFile::encodeName(ruta_).constData(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    registerCollation(db);
    sqlite3_stmt* s = nullptr;
    // The inner ORDER BY fixes the order in which the values are joined, so the text can be
    // compared exactly.
    ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT group_concat(b, ',') FROM (SELECT b FROM Buena ORDER BY b)", -1, &s, nullptr),
              SQLITE_OK);
    ASSERT_EQ(sqlite3_step(s), SQLITE_ROW);
    EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(s, 0)), "b1,b2");
    sqlite3_finalize(s);
    // A refused object is left out altogether; it is not created from the first statement of its
    // text.
    ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT count(*) FROM sqlite_schema WHERE name IN ('Mala', 'IxBuena')", -1, &s, nullptr),
              SQLITE_OK);
    ASSERT_EQ(sqlite3_step(s), SQLITE_ROW);
    EXPECT_EQ(sqlite3_column_int(s, 0), 0);
    sqlite3_finalize(s);
    sqlite3_close(db);
}

TEST_F(Mantenimiento, BackupIsAConsistentPrivateCopy) {
    const QString copia = dir_.path() + "/COPIA.ZEB";
    {
        // Another connection in the middle of a transaction does not leak into the copy.
        Workspace ws;
        Database& d = ws.openDatabase(ruta_, "d");
        ws.beginTrans();
        d.execute("DELETE FROM " + d.table("Datos"));
        // Taken while the delete is pending on the other connection: the copy has to hold the last
        // committed state, and the open transaction must not make the call fail.
        backupDatabase(ruta_, copia);
        ws.rollback();
    }
    const auto original = ids();
    // From here ids() reads the copy, and checks its texts as well.
    ruta_ = copia;
    EXPECT_EQ(ids(), original);
    EXPECT_TRUE(integrityCheck(copia).ok);
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(copia).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(Mantenimiento, BackupOfAFileLeftMidTransactionHoldsOnlyCommittedRows) {
    // What a program that died mid-write leaves: a file with uncommitted pages
    // and the journal that undoes them, with nobody holding a lock.
    const QString caida = dir_.path() + "/CAIDA.MDB";
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(QFile::encodeName(ruta_).constData(), &db), SQLITE_OK);
        registerCollation(db);
        // With a cache of one page SQLite has to write changed pages to the file before the
        // commit. With a larger cache the delete could stay in memory, and the file copied below
        // would have nothing to undo.
        ASSERT_EQ(sqlite3_exec(db, "PRAGMA cache_size = 1; BEGIN; DELETE FROM Datos WHERE Id > 10;", nullptr, nullptr,
                               nullptr),
                  SQLITE_OK);
        // Both copies are made before the ROLLBACK, which would restore the pages and end the
        // journal. The journal keeps the name SQLite looks for, the database's own plus
        // `-journal`, so whoever opens the copy finds it and undoes the delete.
        ASSERT_TRUE(QFile::copy(ruta_ + "-journal", caida + "-journal"));
        ASSERT_TRUE(QFile::copy(ruta_, caida));
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(db);
    }
    const QString copia = dir_.path() + "/COPIA.ZEB";
    backupDatabase(caida, copia);
    // The rows of the original after its rollback, all 3000. A backup that ignored the journal
    // would not match them, since the unfinished delete spares only Ids 1 to 10.
    const auto original = ids();
    ASSERT_EQ(original.size(), std::size_t(kFilas));
    ruta_ = copia;
    EXPECT_EQ(ids(), original);
    EXPECT_TRUE(integrityCheck(copia).ok);
}

TEST_F(Mantenimiento, ARepairOfAFileInUseIsALockNotADamage) {
    // Another program is writing: the check cannot read, which says nothing of damage.
    sqlite3* otro = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(ruta_).constData(), &otro), SQLITE_OK);
    registerCollation(otro);
    // EXCLUSIVE takes the lock at once, without waiting for a first write, and with a rollback
    // journal it keeps readers out too.
    ASSERT_EQ(sqlite3_exec(otro, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    try {
        repairDatabase(ruta_);
        ADD_FAILURE() << "a file in use was repaired";
    } catch (const DbError& e) {
        EXPECT_TRUE(e.isLocked()) << e.number();
        EXPECT_FALSE(e.isDamaged()) << e.number();
    }
    sqlite3_exec(otro, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(otro);
    // The repair must give up before it sets aside a damaged copy or leaves a half-built file.
    EXPECT_EQ(QDir(dir_.path()).entryList(QDir::Files), QStringList{"DATOS.MDB"});
    EXPECT_EQ(ids().size(), std::size_t(kFilas));
}

TEST(IntegrityCheck, MissingAndForeignFiles) {
    QTemporaryDir dir;
    // Failures come back in the result's error field; an exception here would fail the test.
    EXPECT_EQ(integrityCheck(dir.path() + "/NO.MDB").error, err::kFileNotFound);
    QFile f(dir.path() + "/TEXTO.MDB");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("esto no es una base de datos, solo un texto cualquiera bastante largo para la cabecera");
    f.close();
    IntegrityResult r = integrityCheck(f.fileName());
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.error, err::kUnrecognisedFormat);
}

}  // namespace
