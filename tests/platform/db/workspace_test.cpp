// Workspaces over the data folder: transactions across the general and the
// year database, crashes, locks between processes, links and dynasets.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <sqlite3.h>

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include "support/datos_prueba.h"
#include "platform/db/basedatos.h"
#include "platform/db/cotejo.h"
#include "platform/db/mantenimiento.h"

using namespace tesmira;
using namespace tesmira::db;
using tesmira::pruebas::DatosPrueba;

namespace {

// The new recordset already stands on its first row, and a count gives exactly one, so it is read
// without moving. Inside a transaction of the same workspace it includes rows not yet committed.
std::int64_t cuenta(Database& d, const QString& tabla) {
    Recordset q = d.openRecordset("SELECT count(*) AS n FROM " + d.table(tabla), {}, RecordsetType::Snapshot);
    return q["n"].toInt();
}

// The surname is fixed, and the test of linked tables reads it back, accent included.
void nuevoContribuyente(Database& gen, const QString& codigo) {
    Recordset rs = gen.openTable("Contribuyentes", "Principal");
    rs.addNew();
    rs.setValue("Codigo", codigo);
    rs.setValue("Apellido1", "Pérez");
    rs.update();
}

// Contador is left to the database, which numbers the rows across codes: six calls give 1 to 6
// whatever their code. The dynaset test relies on those numbers.
void nuevoMovimiento(Database& apl, const QString& codigo, Moneda importe) {
    Recordset rs = apl.openTable("Movimientos", "Principal");
    rs.addNew();
    rs.setValue("Codigo", codigo);
    rs.setValue("ImporteFactura", importe);
    rs.update();
}

// A child process; the parent reads one byte per step it reports.
struct Hijo {
    pid_t pid = -1;
    int lectura = -1;

    // The body must open its own Workspace, because an SQLite connection can't be carried across a
    // fork. It gets the writing end of the pipe to report its steps.
    template <class F>
    static Hijo lanzar(F cuerpo) {
        int p[2];
        if (pipe(p) != 0) throw std::runtime_error("pipe");
        Hijo h;
        h.pid = fork();
        if (h.pid == 0) {
            ::close(p[0]);
            int codigo = 0;
            try {
                cuerpo(p[1]);
            } catch (...) {
                // The exit code is not looked at by the parent. A child that fails is noticed
                // because its end of the pipe closes and esperarAviso() returns false.
                codigo = 3;
            }
            // Leaves without running exit handlers or the destructors of objects copied from the
            // parent, which could otherwise touch the parent's files or repeat its test output.
            _exit(codigo);
        }
        ::close(p[1]);
        h.lectura = p[0];
        return h;
    }
    // Blocks until the child reports a step or its end of the pipe closes. The parent closed its
    // own copy of that end in lanzar(); with it still open, a dead child would leave this read
    // waiting for ever.
    bool esperarAviso() {
        char c;
        return ::read(lectura, &c, 1) == 1;
    }
    // SIGKILL can't be caught, so the child rolls nothing back and closes nothing, as in a crash.
    // Waiting for it afterwards makes sure its file locks are gone before the test opens the
    // databases. There is no destructor, so each test must call this itself.
    void matar() {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
        ::close(lectura);
    }
    static void avisar(int fd) {
        char c = '.';
        if (::write(fd, &c, 1) != 1) _exit(4);
    }
};

TEST(Workspace, RollbackSpanningGeneralAndYearDatabaseLeavesBothUnchanged) {
    DatosPrueba datos;
    const auto antesGen = cuenta(datos.gen(), "Contribuyentes");
    const auto antesApl = cuenta(datos.apl(), "Movimientos");
    datos.ws().beginTrans();
    nuevoContribuyente(datos.gen(), "T1");
    nuevoMovimiento(datos.apl(), "T1", Moneda::desdeEntero(10));
    // Plain SQL through the workspace must be undone as well as the edits made through recordsets.
    datos.ws().execute("DELETE FROM apl.ClaseMovimientos");
    datos.ws().execute("INSERT INTO gen.Avisos (Codigo, Modelo) VALUES ('T1', '303')");
    // Read before the rollback to show that the row had really been written; otherwise the counts
    // below would also hold if nothing had happened.
    EXPECT_EQ(cuenta(datos.gen(), "Contribuyentes"), antesGen + 1);
    datos.ws().rollback();
    EXPECT_EQ(cuenta(datos.gen(), "Avisos"), 0);
    EXPECT_EQ(cuenta(datos.gen(), "Contribuyentes"), antesGen);
    EXPECT_EQ(cuenta(datos.apl(), "Movimientos"), antesApl);
    // The 16 rows deleted above are back.
    EXPECT_EQ(cuenta(datos.apl(), "ClaseMovimientos"), 16);

    datos.ws().beginTrans();
    nuevoContribuyente(datos.gen(), "T2");
    nuevoMovimiento(datos.apl(), "T2", Moneda::desdeEntero(10));
    datos.ws().commitTrans();
    datos.abrir();
    EXPECT_EQ(cuenta(datos.gen(), "Contribuyentes"), antesGen + 1);
    EXPECT_EQ(cuenta(datos.apl(), "Movimientos"), antesApl + 1);
}

// The scratch option relaxes durability on that database only.
TEST(Workspace, ScratchDatabaseSkipsSyncAndDiskJournalOthersKeepThem) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString datos = dir.path() + "/datos.mdb", borrador = dir.path() + "/borrador.mdb";
    Workspace::createDatabase(datos);
    Workspace::createDatabase(borrador);
    auto pragma = [](Workspace& ws, const QString& sql) {
        Recordset r = ws.openRecordset(sql);
        return r.fields().empty() ? QString() : r[0].toString();
    };
    OpenOptions scratch;
    scratch.scratch = true;
    {
        Workspace ws;
        ws.openDatabase(datos, "d");
        ws.openDatabase(borrador, "b", scratch);
        EXPECT_EQ(pragma(ws, "PRAGMA d.journal_mode").toLower(), "delete");
        // In SQLite 0 means no syncing at all, which only the scratch database may have.
        EXPECT_NE(pragma(ws, "PRAGMA d.synchronous"), "0");
        EXPECT_EQ(pragma(ws, "PRAGMA b.journal_mode").toLower(), "memory");
        EXPECT_EQ(pragma(ws, "PRAGMA b.synchronous"), "0");
        ws.beginTrans();
        ws.execute("CREATE TABLE b.t (x)");
        ws.execute("INSERT INTO b.t VALUES (1)");
        // Must be checked before the commit: an ordinary database has its journal beside it while
        // a transaction is writing and deletes it on committing, so afterwards the file would be
        // missing in either case.
        EXPECT_FALSE(QFile::exists(borrador + "-journal"));
        ws.commitTrans();
    }
    // A new workspace reads the row from the file, which shows that the journal in memory doesn't
    // keep the data from being saved.
    Workspace ws;
    ws.openDatabase(borrador, "b", scratch);
    EXPECT_EQ(pragma(ws, "SELECT count(*) FROM b.t"), "1");
}

// A process killed while it commits transactions over both files leaves them
// whole: every transaction is in both databases or in neither.
TEST(Workspace, ProcessKilledDuringTransactionsLeavesBothFilesConsistent) {
    DatosPrueba datos(false);
    for (int vuelta = 0; vuelta < 4; ++vuelta) {
        // Round 0 stops inside a transaction that has written to both files;
        // the others are killed at an arbitrary point of their commits.
        const bool pararDentro = vuelta == 0;
        Hijo h = Hijo::lanzar([&](int fd) {
            Workspace ws;
            Database& gen = ws.openDatabase(datos.rutaGen(), "gen");
            Database& apl = ws.openDatabase(datos.rutaApl(), "apl");
            for (int i = 0;; ++i) {
                ws.beginTrans();
                // Codes don't repeat between rounds: transaction 7 of round 2 writes 200007. Both
                // files get the same code, and the checks below pair them by it.
                const QString c = QString::number(vuelta * 100000 + i);
                gen.execute("INSERT INTO " + gen.table("Avisos") + " (Codigo, Modelo) VALUES (?, '303')", {c});
                apl.execute("INSERT INTO " + apl.table("CodigosTraspasados") + " (Codigo, DiaHora) VALUES (?, 'x')", {c});
                // Transactions 0 to 4 are committed by now, and number 5 has written to both files
                // without committing.
                if (pararDentro && i == 5) {
                    Hijo::avisar(fd);
                    pause();
                }
                ws.commitTrans();
                // Reported after the commit, so each byte the parent reads stands for a finished
                // transaction.
                if (!pararDentro) Hijo::avisar(fd);
            }
        });
        // Waits for 23, 36 and 49 commits in rounds 1 to 3. The child doesn't stop to be killed,
        // so the signal arrives somewhere in the transactions that follow.
        for (int k = 0; k < (pararDentro ? 1 : 10 + 13 * vuelta); ++k) ASSERT_TRUE(h.esperarAviso());
        h.matar();
        for (const QString& r : {datos.rutaGen(), datos.rutaApl()}) EXPECT_TRUE(integrityCheck(r).ok) << r.toStdString();
        datos.abrir();
        EXPECT_EQ(cuenta(datos.gen(), "Avisos"), cuenta(datos.apl(), "CodigosTraspasados"));
        // Equal counts could hide a different code missing on each side. As codes don't repeat,
        // equal counts and no unpaired row in the first table mean that both hold the same ones.
        Recordset q = datos.ws().openRecordset(
            "SELECT count(*) AS n FROM " + datos.gen().table("Avisos") + " a LEFT JOIN " +
            datos.apl().table("CodigosTraspasados") + " c ON a.Codigo = c.Codigo WHERE c.Codigo IS NULL");
        EXPECT_EQ(q["n"].toInt(), 0);
        // Closed before the next round forks, so that the child doesn't inherit an open
        // connection.
        datos.cerrar();
    }
}

TEST(Workspace, ProcessKilledInsideTransactionLosesOnlyThatTransaction) {
    DatosPrueba datos(false);
    Hijo h = Hijo::lanzar([&](int fd) {
        Workspace ws;
        Database& gen = ws.openDatabase(datos.rutaGen(), "gen");
        Database& apl = ws.openDatabase(datos.rutaApl(), "apl");
        // This first transaction is committed and must survive; the second one is still open when
        // the process is killed.
        ws.beginTrans();
        nuevoContribuyente(gen, "K1");
        nuevoMovimiento(apl, "K1", Moneda::desdeEntero(1));
        ws.commitTrans();
        ws.execute("PRAGMA apl.cache_size = 5");  // changed pages reach the file before the commit
        ws.beginTrans();
        nuevoContribuyente(gen, "K2");
        // Enough rows to overflow the tiny cache, so the file itself already holds part of the
        // unfinished transaction.
        for (int i = 0; i < 2000; ++i) nuevoMovimiento(apl, "K2", Moneda::desdeEntero(i));
        Hijo::avisar(fd);
        pause();
    });
    ASSERT_TRUE(h.esperarAviso());
    h.matar();
    EXPECT_TRUE(QFile::exists(datos.rutaApl() + "-journal"));  // a hot journal was left behind
    // SQLite finds the journal when the database is next read and uses it to restore the pages
    // written before the kill.
    datos.abrir();
    Recordset rs = datos.gen().openTable("Contribuyentes", "Principal");
    rs.seek("=", {"K1"});
    EXPECT_FALSE(rs.noMatch());
    rs.seek("=", {"K2"});
    EXPECT_TRUE(rs.noMatch());
    // Just the row of K1 remains; the 2000 of K2 are undone, although part of them had reached the
    // file.
    EXPECT_EQ(cuenta(datos.apl(), "Movimientos"), 1);
    datos.cerrar();
    EXPECT_TRUE(integrityCheck(datos.rutaApl()).ok);
}

TEST(Workspace, DatabaseLockedByAnotherProcessGivesTheLockedClass) {
    DatosPrueba datos(false);
    Hijo h = Hijo::lanzar([&](int fd) {
        Workspace ws;
        Database& apl = ws.openDatabase(datos.rutaApl(), "apl");
        ws.beginTrans();
        // The deletion takes the write lock, and the child then pauses without committing, so the
        // lock lasts until it is killed.
        apl.execute("DELETE FROM " + apl.table("ClaseMovimientos") + " WHERE ClaseMov = 'I'");
        Hijo::avisar(fd);
        pause();
    });
    ASSERT_TRUE(h.esperarAviso());
    {
        Workspace ws;
        // Keeps the wait for the lock short; the child doesn't let go of it by itself.
        ws.setBusyTimeout(200);
        Database& apl = ws.openDatabase(datos.rutaApl(), "apl");
        try {
            apl.execute("UPDATE " + apl.table("ClaseMovimientos") + " SET DescripcionMov = 'x'");
            ADD_FAILURE() << "the write went through";
        } catch (const DbError& e) {
            EXPECT_EQ(e.number(), err::kLocked);
            EXPECT_TRUE(e.isLocked());
        }
        // Reading is still possible while the other holds its write lock.
        EXPECT_EQ(cuenta(apl, "ClaseMovimientos"), 16);
        // An exclusive opening is refused as "in use".
        Workspace otro;
        otro.setBusyTimeout(200);
        try {
            otro.openDatabase(datos.rutaApl(), "apl", {.exclusive = true});
            ADD_FAILURE() << "opened exclusively";
        } catch (const DbError& e) {
            // The number differs from that of a blocked write, but isLocked() covers both, so
            // callers can treat them alike.
            EXPECT_EQ(e.number(), err::kFileInUse);
            EXPECT_TRUE(e.isLocked());
        }
    }
    h.matar();
}

// A recordset left on a row keeps no lock once control is back in the event
// loop: another connection can then write.
TEST(Workspace, CursorsAreReleasedWhenTheEventLoopRuns) {
    DatosPrueba datos;
    Recordset rs = datos.apl().openTable("ClaseMovimientos", "Principal");
    rs.moveNext();
    ASSERT_FALSE(rs.eof());
    sqlite3* otro = nullptr;
    // A bare SQLite connection has no busy timeout, so a lock shows at once as SQLITE_BUSY.
    ASSERT_EQ(sqlite3_open(QFile::encodeName(datos.rutaApl()).constData(), &otro), SQLITE_OK);
    // The tables use the program's own collation, and SQLite refuses statements that need one the
    // connection doesn't know.
    registerCollation(otro);
    const char* escribir = "UPDATE ClaseMovimientos SET DescripcionMov = 'x' WHERE ClaseMov = 'L'";
    // The recordset's unfinished read holds a shared lock on the file, and that keeps the other
    // connection from committing its update.
    EXPECT_EQ(sqlite3_exec(otro, escribir, nullptr, nullptr, nullptr), SQLITE_BUSY);
    QCoreApplication::processEvents();
    EXPECT_EQ(sqlite3_exec(otro, escribir, nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(otro);
    // The recordset goes on from its row.
    const QString actual = rs["ClaseMov"].toString();
    rs.moveNext();
    // The position outlasts the release: moving on gives the next row, and the seek below sees
    // what the other connection wrote.
    EXPECT_NE(rs["ClaseMov"].toString(), actual);
    rs.seek("=", {"L"});
    EXPECT_EQ(rs["DescripcionMov"].toString(), "x");
}

TEST(Workspace, DamagedOrForeignFilesGiveTheDamagedClass) {
    DatosPrueba datos(false);
    const QString basura = datos.carpeta() + "BASURA.MDB";
    QFile f(basura);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Two pages' worth of bytes without the SQLite header, so the file can be opened but not read
    // as a database.
    f.write(QByteArray(8192, 'x'));
    f.close();
    Workspace ws;
    try {
        ws.openDatabase(basura, "b");
        FAIL();
    } catch (const DbError& e) {
        EXPECT_EQ(e.number(), err::kUnrecognisedFormat);
        EXPECT_TRUE(e.isDamaged());
        EXPECT_EQ(e.object(), basura);
    }
    try {
        // SQLite by default creates a file that doesn't exist, so this checks that a wrong path is
        // reported instead.
        ws.openDatabase(datos.carpeta() + "NOESTA.MDB", "n");
        FAIL();
    } catch (const DbError& e) {
        EXPECT_EQ(e.number(), err::kFileNotFound);
    }
    // Neither failed opening may leave the workspace half open.
    EXPECT_FALSE(ws.isOpen());
}

TEST(Workspace, LinkedTableReadsTheGeneralDatabase) {
    DatosPrueba datos;
    nuevoContribuyente(datos.gen(), "L1");
    datos.apl().createLink("Contribuyentes", "Contribuyentes", datos.rutaGen());
    TableDef d = datos.apl().tableDef("contribuyentes");
    EXPECT_TRUE(d.isLinked());
    EXPECT_EQ(d.attributes, kAttachedTable);
    EXPECT_EQ(d.connect, ";DATABASE=" + datos.rutaGen());
    EXPECT_GE(d.fieldPosition("Apellido1"), 0);
    // With both databases open, the link resolves to the general database's own table and not to a
    // copy.
    EXPECT_EQ(datos.apl().table("Contribuyentes"), datos.gen().table("Contribuyentes"));

    // A workspace with only the year database attaches the general one itself.
    datos.cerrar();
    Workspace ws;
    Database& apl = ws.openDatabase(datos.rutaApl(), "apl");
    Recordset rs = apl.openTable("Contribuyentes", "Principal");
    // Written in lower case on purpose: keys are compared without regard to case, through a link
    // too.
    rs.seek("=", {"l1"});
    ASSERT_FALSE(rs.noMatch());
    EXPECT_EQ(rs["Apellido1"].toString(), "Pérez");
    // The linked name also works unqualified in plain SQL, not just through openTable().
    Recordset q = ws.openRecordset("SELECT Apellido1 FROM Contribuyentes WHERE Codigo = ?", {"L1"});
    EXPECT_EQ(q.recordCount(), 1);
    // The link is listed, the catalogue tables are not.
    bool enlace = false;
    for (const TableDef& t : apl.tableDefs()) {
        EXPECT_FALSE(t.name.startsWith("_tesmira")) << t.name.toStdString();
        enlace = enlace || t.name == "Contribuyentes";
    }
    EXPECT_TRUE(enlace);
}

TEST(Workspace, ReferenceDatabaseIsReadOnly) {
    DatosPrueba datos;
    EXPECT_TRUE(datos.legal().isReadOnly());
    Recordset rs = datos.legal().openTable("Posiciones", "Principal");
    EXPECT_FALSE(rs.updatable());
    EXPECT_THROW(rs.addNew(), DbError);
    try {
        // SQL doesn't go through the recordset's checks, so the refusal is tested on this path
        // separately.
        datos.ws().execute("DELETE FROM " + datos.legal().table("Ayudas"));
        FAIL();
    } catch (const DbError& e) {
        EXPECT_EQ(e.number(), err::kReadOnly);
    }
    // IGIC exists in both; each database names its own.
    EXPECT_NE(datos.legal().table("IGIC"), datos.apl().table("IGIC"));
    // A negative position means that the table has no such column. This tells the two IGIC tables
    // apart by their content as well as by their names.
    EXPECT_GE(datos.legal().tableDef("IGIC").fieldPosition("PorAgraria"), 0);
    EXPECT_LT(datos.apl().tableDef("IGIC").fieldPosition("PorAgraria"), 0);
}

TEST(Workspace, DynasetEditsAddsAndDeletesThroughItsTable) {
    DatosPrueba datos;
    // Odd values go to D1 and even ones to D2, so D1 has the rows numbered 2, 4 and 6 with the
    // amounts 1, 3 and 5.
    for (int i = 0; i < 6; ++i) nuevoMovimiento(datos.apl(), i % 2 ? "D1" : "D2", Moneda::desdeEntero(i));
    // In descending order the set is 6, 4, 2. The parameter "d1" finds the rows of D1 because the
    // comparison ignores case.
    Recordset q = datos.apl().openRecordset(
        "SELECT Codigo, Contador, ImporteFactura AS Importe FROM " + datos.apl().table("Movimientos") +
            " WHERE Codigo = ? ORDER BY Contador DESC",
        {"d1"});
    ASSERT_TRUE(q.updatable());
    EXPECT_EQ(q.recordCount(), 3);
    EXPECT_EQ(q.field("Importe").type, FieldType::Currency);
    EXPECT_EQ(q["Importe"].toMoneda(), Moneda::desdeEntero(5));
    q.edit();
    // Written under the alias; it must reach the column ImporteFactura, as the table read below
    // confirms.
    q.setValue("Importe", Moneda::desdeEntero(50));
    q.update();
    q.addNew();
    q.setValue("Codigo", "D1");
    q.update();
    EXPECT_EQ(q.recordCount(), 4);
    q.moveLast();
    // The requested order would put 7 first, but the open set doesn't sort again.
    EXPECT_EQ(q["Contador"].toInt(), 7);  // the new row is at the end of the set
    q.moveFirst();
    q.moveNext();
    // The current row is number 4. After the deletion the set still stands on it, so the next move
    // reaches number 2, whose amount is 1.
    q.deleteRecord();
    q.moveNext();
    EXPECT_EQ(q["Importe"].toMoneda(), Moneda::desdeEntero(1));
    Recordset t = datos.apl().openTable("Movimientos", "Principal");
    t.seek("=", {"D1", 6});
    EXPECT_EQ(t["ImporteFactura"].toMoneda(), Moneda::desdeEntero(50));
    t.seek("=", {"D1", 4});
    EXPECT_TRUE(t.noMatch());

    // A row deleted behind the set's back reads as deleted.
    Recordset r = datos.apl().openRecordset("SELECT * FROM " + datos.apl().table("Movimientos") + " WHERE Codigo = 'D2'");
    // The set stands on its first row, the one deleted here through another path.
    datos.apl().execute("DELETE FROM " + datos.apl().table("Movimientos") + " WHERE Codigo = 'D2' AND Contador = 1");
    try {
        r.value("Codigo");
        FAIL();
    } catch (const DbError& e) {
        EXPECT_EQ(e.number(), err::kRecordDeleted);
    }

    // A grouped query is read-only.
    Recordset g = datos.apl().openRecordset("SELECT Codigo, SUM(ImporteFactura) AS s FROM " +
                                            datos.apl().table("Movimientos") + " GROUP BY Codigo ORDER BY Codigo");
    EXPECT_FALSE(g.updatable());
    // The first group is D1: 50 from the edited row, 1 from number 2, and nothing from the added
    // row, which was given no amount.
    EXPECT_EQ(g["s"].toMoneda(), Moneda::desdeEntero(50 + 1 + 0));
    try {
        g.edit();
        FAIL();
    } catch (const DbError& e) {
        EXPECT_EQ(e.number(), err::kReadOnly);
    }
}

}  // namespace

// A batch runs one statement text row after row: each row's texts are stored
// whole, and the statement kept for the batch is prepared anew once its
// database was closed and opened again.
TEST(Workspace, UnLoteGuardaCadaTextoYSobreviveAlCierreDeSuBase) {
    QTemporaryDir dir;
    const QString uno = dir.path() + "/uno.MDB", otra = dir.path() + "/otra.MDB";
    Workspace::createDatabase(uno);
    Workspace::createDatabase(otra);
    Workspace ws;
    ws.openDatabase(uno, "uno");
    ws.openDatabase(otra, "otra");
    ws.execute("CREATE TABLE otra.T (n INTEGER, t TEXT)");
    const QString sql = "INSERT INTO otra.T (n, t) VALUES (?, ?)";
    // Plain, accented, long and empty texts in turn. A length or buffer kept from the row before
    // would cut one or leave remains in the next.
    const QStringList textos = {"uno", "Peña Ñandú", QString(300, QChar(u'x')), ""};
    ws.beginTrans();
    for (int i = 0; i < textos.size(); ++i) ws.execute(sql, {i, textos[i]});
    ws.commitTrans();
    // Only this database is closed; the workspace stays open with the other one, and with it
    // whatever it kept for the batch.
    ws.closeDatabase("otra");
    ws.openDatabase(otra, "otra");
    // The same statement text as in the batch, now against a newly opened database. Its number 9
    // puts the row last in the reading order below.
    ws.execute(sql, {9, QStringLiteral("después")});
    Recordset rs = ws.openRecordset("SELECT n, t FROM otra.T ORDER BY n", {}, RecordsetType::Snapshot);
    QStringList leidos;
    for (; !rs.eof(); rs.moveNext()) leidos << rs.value(1).toString();
    EXPECT_EQ(leidos, textos + QStringList{"después"});
}

// A batch's statement is run again and again: a Null after a value must be
// stored as Null, not as the value bound for the row before.
TEST(Workspace, UnLoteGuardaNuloTrasUnValor) {
    QTemporaryDir dir;
    const QString ruta = dir.path() + "/uno.MDB";
    Workspace::createDatabase(ruta);
    Workspace ws;
    ws.openDatabase(ruta, "uno");
    ws.execute("CREATE TABLE uno.T (n INTEGER, t TEXT, m REAL)");
    const QString sql = "INSERT INTO uno.T (n, t, m) VALUES (?, ?, ?)";
    ws.execute(sql, {1, QStringLiteral("uno"), Moneda::desdeCentimos(150)});
    // SQLite keeps bound values when a statement is reset, so a Null that was merely skipped would
    // store "uno" and 1.50 again.
    ws.execute(sql, {2, Value(), Value()});
    ws.execute(sql, {3, QStringLiteral("tres"), Value()});
    // The database itself tells whether the values are null, so the result doesn't depend on how
    // the reading side converts a Null.
    Recordset rs = ws.openRecordset("SELECT n, t IS NULL AS tn, m IS NULL AS mn FROM uno.T ORDER BY n", {},
                                    RecordsetType::Snapshot);
    std::vector<std::pair<bool, bool>> nulos;
    for (; !rs.eof(); rs.moveNext()) nulos.emplace_back(rs.value(1).toInt() != 0, rs.value(2).toInt() != 0);
    // Row 1 has both values, row 2 neither, and row 3 has its text but no amount, which shows that
    // columns are cleared one by one.
    const std::vector<std::pair<bool, bool>> esperados = {{false, false}, {true, true}, {false, true}};
    EXPECT_EQ(nulos, esperados);
}
