/*
 * Tests the scratch table LibroRegistro, which holds the lines of a register book under the Id of
 * a run. CrearLibroRegistro builds the table, EscribirLibroRegistro writes rows and numbers them,
 * and the shared query reads back the rows of one Id. The tests look at the table's layout, at its
 * numbering after a rebuild or a failed write, and at a scratch file locked by another connection.
 */
#include <sqlite3.h>

#include "entorno_listados.h"
#include "listings/libro_registro.h"
#include "platform/db/fuente_esquema.h"
#include "shell/errores.h"
#include "shell/reformatear.h"

namespace tesmira::pruebas {
namespace {

using listados::CrearLibroRegistro;
using listados::FilaLibro;

class LibroRegistroTest : public EntornoListados {};

// Gives the Contador values in the order the query returns them, without sorting. Contador is the
// second column, hence value(1), and the query is closed again before returning.
std::vector<qint64> contadores(db::Database& temp, const QString& id) {
    std::vector<qint64> c;
    auto datos = listados::deQor().LibroRegistro(id);
    for (datos->moveFirst(); !datos->eof(); datos->moveNext()) c.push_back(datos->value(1).toLongLong());
    listados::deQor().cerrar();
    (void)temp;
    return c;
}

// Contador is left unset, because the writer numbers the rows itself.
FilaLibro fila(const QString& id, const QString& numero) {
    FilaLibro f;
    f[listados::kId] = id;
    f[listados::kNumero] = numero;
    return f;
}

TEST_F(LibroRegistroTest, CreaLasColumnasDelCatalogoConSuIndicePrincipal) {
    ASSERT_TRUE(CrearLibroRegistro());
    const db::FuenteEsquema fuente =
        db::leerFuenteEsquema(QStringLiteral(TESMIRA_SOURCE_DIR) + "/data/2024/schema/ZEBTEMP.schema");
    const db::TableDef* esperada = fuente.tabla("LibroRegistro");
    ASSERT_NE(esperada, nullptr);
    const db::TableDef creada = shell::DbTemp->tableDef("LibroRegistro");
    // Both sizes are asserted, since the loop below uses one index for both lists.
    ASSERT_EQ(creada.fields.size(), 42u);
    ASSERT_EQ(esperada->fields.size(), 42u);
    for (size_t i = 0; i < creada.fields.size(); ++i) {
        SCOPED_TRACE(esperada->fields[i].name.toStdString());
        EXPECT_EQ(creada.fields[i].name, esperada->fields[i].name);
        EXPECT_EQ(creada.fields[i].type, esperada->fields[i].type);
        EXPECT_EQ(creada.fields[i].size, esperada->fields[i].size);
        EXPECT_EQ(creada.fields[i].isCounter(), esperada->fields[i].isCounter());
        if (creada.fields[i].isText()) {
            EXPECT_TRUE(creada.fields[i].allowZeroLength);
        }
    }
    const db::IndexDef* principal = creada.primaryIndex();
    ASSERT_NE(principal, nullptr);
    EXPECT_EQ(principal->name, "Principal");
    EXPECT_EQ(principal->fieldsText(), "+Id;+Contador");
    // Empty texts are taken as they are.
    listados::EscribirLibroRegistro(*shell::DbTemp, {fila("1.00", "")});
    db::Recordset rs = shell::DbTemp->openRecordset("SELECT Numero, Contador FROM LibroRegistro");
    ASSERT_FALSE(rs.eof());
    // An empty text has to come back as text, not as null.
    EXPECT_EQ(rs["Numero"].kind(), db::Value::Kind::Text);
    EXPECT_EQ(rs["Numero"].toString(), "");
    EXPECT_EQ(rs["Contador"].toInt(), 1);
}

TEST_F(LibroRegistroTest, UnaTablaRehechaNumeraDesdeUno) {
    ASSERT_TRUE(CrearLibroRegistro());
    listados::EscribirLibroRegistro(*shell::DbTemp, {fila("1.00", "a"), fila("1.00", "b"), fila("1.00", "c")});
    EXPECT_EQ(contadores(*shell::DbTemp, "1.00"), (std::vector<qint64>{1, 2, 3}));
    // The table goes on numbering after the rows the writer numbered itself.
    shell::DbTemp->execute("INSERT INTO LibroRegistro (Id, Numero) VALUES ('1.00', 'd')");
    EXPECT_EQ(contadores(*shell::DbTemp, "1.00"), (std::vector<qint64>{1, 2, 3, 4}));
    ASSERT_TRUE(CrearLibroRegistro());
    listados::EscribirLibroRegistro(*shell::DbTemp, {fila("2.00", "d"), fila("2.00", "e")});
    EXPECT_EQ(contadores(*shell::DbTemp, "2.00"), (std::vector<qint64>{1, 2}));
    // The rebuild threw out the rows of the earlier run as well as the count.
    EXPECT_TRUE(contadores(*shell::DbTemp, "1.00").empty());
}

TEST_F(LibroRegistroTest, UnFalloAlEscribirNoDejaFilas) {
    ASSERT_TRUE(CrearLibroRegistro());
    // The second row is refused by the file itself.
    ASSERT_EQ(sqlite3_exec(shell::DbTemp->workspace().handle(),
                           "CREATE TRIGGER tmp.rechazo BEFORE INSERT ON LibroRegistro WHEN NEW.Numero = 'x' "
                           "BEGIN SELECT RAISE(ABORT, 'rechazada'); END",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    // RAISE(ABORT) undoes only the statement that failed, so the row with "a" would stay if the
    // writer did not roll back its whole transaction.
    EXPECT_ANY_THROW(listados::EscribirLibroRegistro(*shell::DbTemp, {fila("3.00", "a"), fila("3.00", "x")}));
    EXPECT_TRUE(contadores(*shell::DbTemp, "3.00").empty());
    EXPECT_EQ(shell::DbTemp->workspace().transactionLevel(), 0);
    // The rollback gave the table back its own numbering.
    shell::DbTemp->execute("INSERT INTO LibroRegistro (Id, Numero) VALUES ('3.00', 'b')");
    // The row "a" had taken 1 before the rollback, and 1 is free again.
    EXPECT_EQ(contadores(*shell::DbTemp, "3.00"), (std::vector<qint64>{1}));
}

TEST_F(LibroRegistroTest, SiNoSePuedeBorrarSeConservaYSoloSeLeeLaEjecucion) {
    ASSERT_TRUE(CrearLibroRegistro());
    listados::EscribirLibroRegistro(*shell::DbTemp, {fila("10.00", "ajeno1"), fila("10.00", "ajeno2")});
    // The short wait makes the attempt on the locked file fail quickly.
    shell::DbTemp->workspace().setBusyTimeout(50);
    // Another program holds the scratch file.
    sqlite3* otro = nullptr;
    ASSERT_EQ(sqlite3_open(shell::RutaBdTemp().toUtf8().constData(), &otro), SQLITE_OK);
    // BEGIN IMMEDIATE takes the write lock at once, so the table cannot be rebuilt meanwhile.
    ASSERT_EQ(sqlite3_exec(otro, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    guion.esperarMensaje("bloqueado", Respuesta::Cancelar);  // the retry is refused
    // A table that cannot be rebuilt is kept with its old rows, and the call still answers true.
    EXPECT_TRUE(CrearLibroRegistro());
    // The lock has to go before the write below.
    sqlite3_exec(otro, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(otro);
    EXPECT_EQ(guion.pendientes(), 0);
    listados::EscribirLibroRegistro(*shell::DbTemp, {fila("20.00", "propio")});
    // The rows of 10.00 are still in the table; only the Id keeps them out.
    auto datos = listados::deQor().LibroRegistro("20.00");
    std::vector<QString> numeros;
    const int col = datos->columns().indexOf("Numero");
    for (datos->moveFirst(); !datos->eof(); datos->moveNext()) numeros.push_back(datos->value(col).toString());
    EXPECT_EQ(numeros, std::vector<QString>{"propio"});
}

TEST(IdEjecucion, SegundosDesdeMedianocheConDosDecimales) {
    EXPECT_EQ(listados::IdEjecucion(QTime(12, 34, 56, 120)), "45296.12");
    EXPECT_EQ(listados::IdEjecucion(QTime(0, 0, 0, 5)), "0.01");
}

}  // namespace
}  // namespace tesmira::pruebas
