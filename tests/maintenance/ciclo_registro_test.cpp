// The record life cycle on the direct-estimation window bound to the real table of
// a data folder: show, save, navigate, add, delete (with the activity's movements),
// the exit question and the shortcuts.
#include <gtest/gtest.h>

#include <QLabel>

#include "maintenance/carpetas_mnt.h"
#include "maintenance/ciclo_registro.h"
#include "maintenance/ventana_mnt.h"
#include "mnt_prueba.h"
#include "support/dialogos_guion.h"

namespace tesmira::pruebas {
namespace {

using mnt::VentanaMnt;

const QString kDirectas = QStringLiteral("Actividades Directas");

// The rows built here are what the tests count on: taxpayer A01 owns three activities, Tienda 1 to
// Tienda 3, and B02 owns one. Columns left out of the inserts, such as Domicilio, stay null, and
// several tests use that null to tell an untouched row from a saved one.
class CicloRegistro : public ::testing::Test {
protected:
    void SetUp() override {
        db::Database& apl = entorno.datos.apl();
        // Rows are numbered from 1 so that contador[k] is the key of "Tienda k"; contador[0] stays
        // 0 and names no row. The income grows with k, which gives 1.234,50 for the first row.
        for (int k = 1; k <= 3; ++k)
            contador[k] = insertar(apl, kDirectas,
                                   {{"Codigo", "A01"}, {"TipoActividad", "E"}, {"Regimen", "S"},
                                    {"Descripcion", QStringLiteral("Tienda %1").arg(k)},
                                    {"IngresoTrimestre1", Moneda::desdeCentimos(123450 * k)}});
        otro = insertar(apl, kDirectas, {{"Codigo", "B02"}, {"Descripcion", "Taller"}});
    }

    // The window on taxpayer A01, loaded and activated.
    std::unique_ptr<VentanaMnt> abrir(const QString& nombre = QStringLiteral("Directa"),
                                      const QString& codigo = QStringLiteral("A01"), const QString& tag = {}) {
        // Cargar must have succeeded before Form_Activate runs. The question about a taxpayer
        // without rows comes up inside this helper, so a test that opens such a window has to
        // script the answer before calling it.
        auto v = std::make_unique<VentanaMnt>(nombre);
        v->setWindowTitle(nombre);
        v->ponerCodigoContribuyente(codigo);
        v->ponerTag(tag);
        EXPECT_TRUE(v->Cargar());
        v->Form_Activate();
        return v;
    }

    // Reads straight from the table, not through the window's recordset, so a test sees what was
    // really written. The taxpayer is fixed to A01: rows of other codes need their own query.
    db::Value columna(qint64 cont, const char* col) {
        return leer(entorno.datos.apl(), kDirectas, QString::fromLatin1(col), QStringLiteral("Codigo = ? AND Contador = ?"),
                    {"A01", cont});
    }

    // Counts on the three values that tie a movement to its activity: taxpayer, activity letter
    // and the Contador of the activity row.
    qint64 movimientos(const QString& codigo, const QString& letra, qint64 numero) {
        return contar(entorno.datos.apl(), QStringLiteral("Movimientos"),
                      QStringLiteral("Codigo = ? AND TipoActividad = ? AND NumeroActividad = ?"), {codigo, letra, numero});
    }

    // Declaration order matters here: the script must exist before it is installed, and both are
    // in place before the data environment is built. Destruction runs in reverse, so the
    // environment goes while the scripted dialogs are still installed.
    DialogosGuion guion;
    InstalarDialogos instalado{guion};
    EntornoMnt entorno;
    qint64 contador[4] = {};
    qint64 otro = 0;
};

TEST_F(CicloRegistro, OpensOnFirstRowWithCountAndMovesWithinTheEnds) {
    auto v = abrir();
    EXPECT_EQ(v->windowTitle(), "Directa - Registros (3)");
    EXPECT_EQ(v->texto(2), "Tienda 1");
    // Stored as 123450 hundredths, shown with a point for thousands and a comma for decimals.
    EXPECT_EQ(v->texto(9), "1.234,50");
    EXPECT_EQ(v->texto(0), "EMPRESARIAL");  // the list text of the stored code
    EXPECT_FALSE(v->MarcaCambios());

    struct Paso {
        int navegacion;
        const char* descripcion;
    };
    // The argument of LbMov_Click is 0 for the first row, 1 for the previous, 3 for the next and 4
    // for the last. The opening 1 at Tienda 1 and the third 3 at Tienda 3 run into the ends and
    // must stay there without wrapping round.
    const Paso pasos[] = {{1, "Tienda 1"}, {3, "Tienda 2"}, {3, "Tienda 3"}, {3, "Tienda 3"},
                          {0, "Tienda 1"}, {4, "Tienda 3"}, {1, "Tienda 2"}};
    for (const Paso& p : pasos) {
        v->LbMov_Click(p.navegacion);
        EXPECT_EQ(v->texto(2), p.descripcion) << "after navigation " << p.navegacion;
    }
}

// The tag carries a row's Contador as text. A number that matches no row of the taxpayer is no
// error: the window falls back to the first row.
TEST_F(CicloRegistro, ATagNamingARowShowsItAndAMissingOneTheFirst) {
    EXPECT_EQ(abrir("Directa", "A01", QString::number(contador[2]))->texto(2), "Tienda 2");
    EXPECT_EQ(abrir("Directa", "A01", "999999")->texto(2), "Tienda 1");
}

TEST_F(CicloRegistro, MovingOnFromAnUnchangedRowWritesNothing) {
    auto v = abrir();
    // Another user changes the row shown, and a column the window reads stays null.
    entorno.datos.apl().execute(QStringLiteral("UPDATE ") + entorno.datos.apl().table(kDirectas) +
                                    QStringLiteral(" SET Descripcion = ? WHERE Contador = ?"),
                                {"Tienda nueva", contador[1]});
    // The window still holds "Tienda 1" from when it was loaded. If moving saved a row whose
    // change flag is down, this step would put that old text back over the other user's value and
    // turn the null Domicilio into an empty text.
    v->LbMov_Click(3);
    v->LbMov_Click(1);
    EXPECT_EQ(columna(contador[1], "Descripcion").toString(), "Tienda nueva");
    EXPECT_TRUE(columna(contador[1], "Domicilio").isNull());
}

TEST_F(CicloRegistro, SavingWritesTheFieldsFillsNullsAndClearsTheFlagAfterCommit) {
    auto v = abrir();
    v->ponerTexto(2, "Tienda reformada");
    v->ponerTexto(10, "250,5");
    // The later read-back as 15 March 2024 fixes the order of a typed date: day, month, year.
    v->ponerTexto(54, "15-03-2024");
    // The flag is raised by hand after the texts are set, since a save is expected to act on it.
    v->ponerMarcaCambios(true);
    // The argument of LbOp_Click is 0 to leave, 1 to delete, 2 to save and 3 to add a row.
    v->LbOp_Click(2);
    EXPECT_FALSE(v->MarcaCambios());
    EXPECT_EQ(columna(contador[1], "Descripcion").toString(), "Tienda reformada");
    // "250,5" has one decimal and is read as 250.50, hence 25050 hundredths.
    EXPECT_EQ(columna(contador[1], "IngresoTrimestre2").toMoneda(), Moneda::desdeCentimos(25050));
    EXPECT_EQ(columna(contador[1], "FechaAlta").toDate(), QDate(2024, 3, 15));
    EXPECT_EQ(columna(contador[1], "Domicilio").toString(), "");       // an empty field is written empty
    EXPECT_EQ(columna(contador[1], "Bandera1").toString(), " ");       // a null text column is filled
    EXPECT_TRUE(columna(contador[1], "FechaBaja").isNull());           // dates stay null
    // Level 0 means the save closed its own transaction; one left open would swallow the writes
    // that follow.
    EXPECT_EQ(entorno.datos.ws().transactionLevel(), 0);
}

TEST_F(CicloRegistro, AStoredCodeMissingFromItsListIsShownAndWrittenBackAsStored) {
    const qint64 raro = insertar(entorno.datos.apl(), kDirectas,
                                 {{"Codigo", "C03"}, {"TipoActividad", "X"}, {"Regimen", "S"}, {"Descripcion", "Importada"}});
    auto v = abrir("Directa", "C03");
    // Qt hands keyboard focus to a widget only in an active window, so the window is activated
    // before the focus is moved below.
    activar(*v);
    EXPECT_EQ(v->texto(0), "X");
    // Entering and leaving the coded field is the risky moment: if it swapped an unknown code for
    // an entry of its list, the "X" would be lost at the next save. Events are processed after
    // each move so that the focus handlers have run.
    v->Cmp(0)->setFocus();
    QApplication::processEvents();
    v->Cmp(2)->setFocus();  // through the coded field and out again
    QApplication::processEvents();
    v->ponerTexto(2, "Importada y revisada");
    v->ponerMarcaCambios(true);
    ASSERT_TRUE(mnt::RegGrabar(*v, v->rs()));
    // Looks the row up by Contador alone, because columna is tied to taxpayer A01 and this row
    // belongs to C03.
    auto valor = [&](const char* col) {
        return leer(entorno.datos.apl(), kDirectas, QString::fromLatin1(col), "Contador = ?", {raro}).toString();
    };
    EXPECT_EQ(valor("TipoActividad"), "X");
    EXPECT_EQ(valor("Regimen"), "S");
    EXPECT_EQ(valor("Descripcion"), "Importada y revisada");
}

TEST_F(CicloRegistro, AFailedSaveWritesNothingAndKeepsTheWindowDirty) {
    struct Caso {
        int campo;
        const char* texto;
        const char* mensaje;
        const char* titulo;
    };
    // Each case is stopped for a different reason: a text that is not a number, a day that does
    // not exist, and a required text left empty. The window title tells the two paths apart:
    // "Información" comes from converting a field, "Validaciones" from the rules of the window.
    const Caso casos[] = {
        {10, "12x", "El valor del campo IngresoTrimestre2 no es un número válido.", "Información"},
        {54, "31-02-2024", "=> La fecha de alta es incorrecta.", "Validaciones"},
        {2, "", "=> Se ha de informar la descripción de la actividad.", "Validaciones"},
    };
    for (const Caso& c : casos) {
        auto v = abrir();
        // Field 3 is Domicilio, null in the table. It has to stay null after the failed save,
        // which shows that the valid change was not written on its own.
        v->ponerTexto(3, "Calle Mayor 1");  // a good change beside the bad one
        v->ponerTexto(c.campo, c.texto);
        v->ponerMarcaCambios(true);
        // The message is scripted before the call that raises it, as the dialog is answered while
        // RegGrabar is still running.
        guion.esperarMensaje(c.mensaje);
        EXPECT_FALSE(mnt::RegGrabar(*v, v->rs())) << c.texto;
        EXPECT_EQ(guion.mostrados().back().titulo, c.titulo);
        EXPECT_TRUE(v->MarcaCambios());
        EXPECT_TRUE(columna(contador[1], "Domicilio").isNull()) << c.texto;
        EXPECT_EQ(columna(contador[1], "Descripcion").toString(), "Tienda 1");
        // Moving on needs the save first: it stays on the row.
        guion.esperarMensaje(c.mensaje);
        // The row is still dirty, so navigation tries to save again, fails with the same message
        // and gives up the move. The unsaved text must still be on screen.
        v->LbMov_Click(3);
        EXPECT_EQ(v->texto(3), "Calle Mayor 1");
    }
}

// Adding writes the row to the table at once, which is why the columns can be read back before any
// save, yet the change flag is up so that leaving still asks.
TEST_F(CicloRegistro, ANewRowGetsTheDefaultsAtOnceAndCountsAsUnsaved) {
    auto v = abrir();
    v->LbOp_Click(3);
    EXPECT_EQ(v->windowTitle(), "Directa - Registros (4)");
    EXPECT_TRUE(v->MarcaCambios());
    // The new row is the recordset's current one, so its key is read from there; it must be higher
    // than the last key handed out by SetUp.
    const qint64 nuevo = v->rs()->value(QStringLiteral("Contador")).toInt();
    EXPECT_GT(nuevo, contador[3]);
    EXPECT_EQ(columna(nuevo, "TipoActividad").toString(), "E");
    EXPECT_EQ(columna(nuevo, "Regimen").toString(), "S");
    EXPECT_EQ(columna(nuevo, "RegimenIVA").toString(), "G");
    EXPECT_EQ(columna(nuevo, "CoeficienteGastos").toMoneda(), Moneda::desdeEntero(5));
    EXPECT_EQ(columna(nuevo, "Descripcion").toString(), " ");
    EXPECT_EQ(v->texto(8), "5,00");

    // Leaving right away asks; No keeps the row with its defaults.
    guion.esperarMensaje("¿ Grabar antes de Salir ?", Respuesta::No);
    v->LbOp_Click(0);
    EXPECT_TRUE(v->descargada());
    EXPECT_EQ(guion.mostrados().back().titulo, "Salir");
    // The answer No only skips the save. The row was inserted when it was added, so A01 now has
    // four.
    EXPECT_EQ(contar(entorno.datos.apl(), kDirectas, "Codigo = ?", {"A01"}), 4);
}

TEST_F(CicloRegistro, NuevoOnARowThatFailsValidationAddsNothing) {
    auto v = abrir();
    v->ponerTexto(2, "");
    v->ponerMarcaCambios(true);
    guion.esperarMensaje("descripción de la actividad");
    // The row on screen is saved before a new one is added. Its empty description fails
    // validation, so the call returns false and the count stays at three.
    EXPECT_FALSE(mnt::RegNuevoD(*v, "A01", v->rs()));
    EXPECT_EQ(contar(entorno.datos.apl(), kDirectas, "Codigo = ?", {"A01"}), 3);
}

TEST_F(CicloRegistro, TheExitAsksOnlyWhenThereAreChanges) {
    {
        auto v = abrir();
        v->LbOp_Click(0);  // clean: no question
        EXPECT_TRUE(v->descargada());
    }
    {
        auto v = abrir();
        v->ponerTexto(2, "Otra");
        v->ponerMarcaCambios(true);
        guion.esperarMensaje("¿ Grabar antes de Salir ?", Respuesta::Cancelar);
        // Closing by the control box goes through the same question as the exit label; Cancelar
        // leaves the window loaded with its texts.
        v->reject();  // the control box
        EXPECT_FALSE(v->descargada());
        v->ponerTexto(2, "");
        // Two dialogs come one after the other: the answer Si starts the save, and the save then
        // fails on the empty description. They are scripted in that order.
        guion.esperarMensaje("¿ Grabar antes de Salir ?", Respuesta::Si);
        guion.esperarMensaje("descripción de la actividad");
        v->LbOp_Click(0);
        EXPECT_FALSE(v->descargada());  // the save failed: it stays
        v->ponerTexto(2, "Otra");
        guion.esperarMensaje("¿ Grabar antes de Salir ?", Respuesta::Si);
        v->LbOp_Click(0);
        EXPECT_TRUE(v->descargada());
    }
    // Read after the window is gone: the last Si saved before closing.
    EXPECT_EQ(columna(contador[1], "Descripcion").toString(), "Otra");
}

TEST_F(CicloRegistro, DeletingAnActivityTakesExactlyItsMovements) {
    db::Database& apl = entorno.datos.apl();
    const QString mov = QStringLiteral("Movimientos");
    // Two movements match the activity on taxpayer, letter and number, so the delete has to take
    // more than one. The three inserted after them differ from these in exactly one value each:
    // letter E, number of the first activity, taxpayer B02. A delete that forgot one of the
    // conditions would remove one of them.
    for (int k = 0; k < 2; ++k)
        insertar(apl, mov, {{"Codigo", "A01"}, {"TipoActividad", "D"}, {"NumeroActividad", contador[2]}});
    insertar(apl, mov, {{"Codigo", "A01"}, {"TipoActividad", "E"}, {"NumeroActividad", contador[2]}});
    insertar(apl, mov, {{"Codigo", "A01"}, {"TipoActividad", "D"}, {"NumeroActividad", contador[1]}});
    insertar(apl, mov, {{"Codigo", "B02"}, {"TipoActividad", "D"}, {"NumeroActividad", contador[2]}});

    auto v = abrir("Directa", "A01", QString::number(contador[2]));
    guion.esperarMensaje("Al eliminar esta actividad se borrarán los movimientos asociados.\r\r¿Eliminar el registro?",
                         Respuesta::Si);
    v->LbOp_Click(1);
    EXPECT_FALSE(v->descargada());
    EXPECT_EQ(guion.mostrados().back().titulo, "Eliminar");
    EXPECT_EQ(movimientos("A01", "D", contador[2]), 0);
    EXPECT_EQ(movimientos("A01", "E", contador[2]), 1);
    EXPECT_EQ(movimientos("A01", "D", contador[1]), 1);
    EXPECT_EQ(movimientos("B02", "D", contador[2]), 1);
    EXPECT_EQ(v->texto(2), "Tienda 3");  // the next row
    EXPECT_EQ(v->windowTitle(), "Directa - Registros (2)");
    EXPECT_EQ(entorno.datos.ws().transactionLevel(), 0);
}

// A temporary trigger aborts the delete of the activity row after its movements have been deleted
// inside the same transaction. Only a rollback of the whole brings the movement back, and that is
// what the count of 1 checks.
TEST_F(CicloRegistro, AFailedDeleteKeepsTheMovementsAndClosesTheWindow) {
    db::Database& apl = entorno.datos.apl();
    insertar(apl, "Movimientos", {{"Codigo", "A01"}, {"TipoActividad", "D"}, {"NumeroActividad", contador[1]}});
    // The row itself cannot go: the movements deleted before it must come back.
    entorno.datos.ws().execute(QStringLiteral(
        "CREATE TEMP TRIGGER fijo BEFORE DELETE ON apl.\"Actividades Directas\" "
        "BEGIN SELECT RAISE(ABORT, 'fila fija'); END"));
    auto v = abrir();
    guion.esperarMensaje("¿Eliminar el registro?", Respuesta::Si);
    QString error;
    // The handler is set before the click because the error window is modal: the click returns
    // only once something closes it. It keeps the title to prove that a window appeared.
    alAbrirseModal([&](QWidget* w) {
        error = w->windowTitle();
        w->close();
    });
    v->LbOp_Click(1);
    EXPECT_FALSE(error.isEmpty());  // the error window was shown
    EXPECT_TRUE(v->descargada());
    EXPECT_EQ(movimientos("A01", "D", contador[1]), 1);
    EXPECT_EQ(contar(apl, kDirectas, "Codigo = ?", {"A01"}), 3);
    EXPECT_EQ(entorno.datos.ws().transactionLevel(), 0);
}

// A window of its own table and bindings, without rules: only the field
// conversions stand between its texts and the row.
class VentanaFechas : public VentanaMnt {
public:
    // The indexes are this window's own: text 0 is Descripcion, 1 is FechaBaja and 2 is
    // CoeficienteGastos, unlike the numbering of "Directa" used elsewhere in these tests.
    VentanaFechas()
        : VentanaMnt(QStringLiteral("PruebaFechas"),
                     {mnt::DefineCampo(0, 0, "Descripcion", "A40  ", "@"), mnt::DefineCampo(0, 1, "FechaBaja", "F10  ", "@"),
                      mnt::DefineCampo(0, 2, "CoeficienteGastos", "D0202", "@")}) {}
    // The taxpayer is written into the query, so the window needs no code set before Cargar. The
    // recordset is handed over together with the database it came from.
    bool AbrirFicheros() override {
        db::Database& apl = *baseEjercicio();
        ponerRecordset(apl.openRecordset("SELECT * FROM " + apl.table("Actividades Directas") + " WHERE Codigo = ?",
                                         {QStringLiteral("A01")}),
                       apl);
        return true;
    }
};

TEST_F(CicloRegistro, AnImpossibleDateStopsTheSaveNamingItsField) {
    VentanaFechas v;
    ASSERT_TRUE(v.Cargar());
    v.Form_Activate();
    EXPECT_EQ(v.texto(0), "Tienda 1");
    v.ponerTexto(0, "Cerrada");
    v.ponerTexto(1, "31-02-2024");
    v.ponerMarcaCambios(true);
    guion.esperarMensaje("La fecha del campo FechaBaja no es correcta.");
    EXPECT_FALSE(mnt::RegGrabar(v, v.rs()));
    // Descripcion comes before the date among the fields and is valid, yet it must not reach the
    // table once the date fails.
    EXPECT_EQ(columna(contador[1], "Descripcion").toString(), "Tienda 1");
    EXPECT_TRUE(v.MarcaCambios());
    v.ponerTexto(1, "2022024");  // typed as digits: 02-02-2024
    // The same window saves once the date is corrected. The seven digits lack the zero of the day:
    // 2, 02 and 2024.
    ASSERT_TRUE(mnt::RegGrabar(v, v.rs()));
    EXPECT_EQ(columna(contador[1], "FechaBaja").toDate(), QDate(2024, 2, 2));
    EXPECT_EQ(columna(contador[1], "Descripcion").toString(), "Cerrada");
}

TEST_F(CicloRegistro, DeletingTheLastRowShowsThePreviousAndTheOnlyRowClosesTheWindow) {
    auto v = abrir("Directa", "A01", QString::number(contador[3]));
    // The answer No comes first, to show that the row survives it before the same window really
    // deletes it.
    guion.esperarMensaje("¿Eliminar el registro?", Respuesta::No);
    v->LbOp_Click(1);
    EXPECT_EQ(contar(entorno.datos.apl(), kDirectas, "Codigo = ?", {"A01"}), 3);

    guion.esperarMensaje("¿Eliminar el registro?", Respuesta::Si);
    v->LbOp_Click(1);
    // Tienda 3 was the last row, so there is no next one and the window steps back.
    EXPECT_EQ(v->texto(2), "Tienda 2");

    auto unica = abrir("Directa", "B02");
    guion.esperarMensaje("¿Eliminar el registro?", Respuesta::Si);
    // Shown after the delete has gone through, when the taxpayer has no row left; the window then
    // closes with its texts emptied.
    guion.esperarMensaje("Se han eliminado todos los registros.");
    unica->LbOp_Click(1);
    EXPECT_TRUE(unica->descargada());
    EXPECT_EQ(unica->texto(2), "");
    EXPECT_EQ(contar(entorno.datos.apl(), kDirectas, "Codigo = ?", {"B02"}), 0);
}

TEST_F(CicloRegistro, DeletingACustomerDeletesNoMovement) {
    db::Database& apl = entorno.datos.apl();
    const qint64 cliente = insertar(apl, QStringLiteral("ClientesProveedores"), {{"Codigo", "A01"}, {"Nif", "B12345678"}});
    // This movement carries the customer's own key, taxpayer and letter D. By its values it could
    // belong to the deleted row, so only the kind of window keeps it from being deleted.
    insertar(apl, QStringLiteral("Movimientos"), {{"Codigo", "A01"}, {"TipoActividad", "D"}, {"NumeroActividad", cliente}});
    auto v = abrir("CliPro");
    guion.esperarMensaje("¿Eliminar el registro?", Respuesta::Si);
    guion.esperarMensaje("Se han eliminado todos los registros.");
    v->LbOp_Click(1);
    // The first dialog is the delete question, and for a customer it must not announce the loss of
    // movements.
    EXPECT_FALSE(guion.mostrados().front().texto.contains("movimientos"));
    EXPECT_EQ(contar(apl, QStringLiteral("Movimientos"), "Codigo = ?", {"A01"}), 1);
}

TEST_F(CicloRegistro, AnEmptyWindowAsksToCreateARow) {
    {
        guion.esperarMensaje("No existen registros. ¿Crear un registro ahora?", Respuesta::No);
        auto v = abrir("Directa", "Z99");
        EXPECT_TRUE(v->descargada());
        EXPECT_EQ(guion.mostrados().back().titulo, "Nuevo");
    }
    // With Si the row is already in the table when the window opens, and its defaults still count
    // as an unsaved change.
    guion.esperarMensaje("No existen registros. ¿Crear un registro ahora?", Respuesta::Si);
    auto v = abrir("Directa", "Z99");
    EXPECT_FALSE(v->descargada());
    EXPECT_TRUE(v->MarcaCambios());
    EXPECT_EQ(contar(entorno.datos.apl(), kDirectas, "Codigo = ?", {"Z99"}), 1);
    EXPECT_EQ(v->texto(0), "EMPRESARIAL");
}

TEST_F(CicloRegistro, SavingWithoutRowsOrRecordsetAnswersTrue) {
    guion.esperarMensaje("No existen registros", Respuesta::No);
    auto v = abrir("Directa", "Z99");
    // The flag is raised so that the save cannot be skipped for lack of changes. Having no row to
    // write still answers true, since false is the answer of a failed save and holds the window on
    // its row.
    v->ponerMarcaCambios(true);
    EXPECT_TRUE(mnt::RegGrabar(*v, v->rs()));
    EXPECT_TRUE(mnt::RegGrabar(*v, nullptr));
    EXPECT_EQ(contar(entorno.datos.apl(), kDirectas, "Codigo = ?", {"Z99"}), 0);
}

TEST_F(CicloRegistro, ShortcutsActOnlyWithExactlyControlAndFunctionKeysAlways) {
    auto v = abrir();
    v->ponerTexto(2, "Por atajo");
    v->ponerMarcaCambios(true);
    EXPECT_FALSE(mnt::MntOperacion(*v, Qt::Key_G, Qt::ControlModifier | Qt::ShiftModifier));
    EXPECT_TRUE(v->MarcaCambios());
    EXPECT_TRUE(mnt::MntOperacion(*v, Qt::Key_G, Qt::ControlModifier));
    EXPECT_FALSE(v->MarcaCambios());
    EXPECT_EQ(columna(contador[1], "Descripcion").toString(), "Por atajo");

    // F5 goes to the first row, F6 to the previous, F7 to the next and F8 to the last. From row 1
    // the path is 3, 2, 1, 2; the first row now reads "Por atajo" because of the save above.
    const std::pair<int, const char*> teclas[] = {
        {Qt::Key_F8, "Tienda 3"}, {Qt::Key_F6, "Tienda 2"}, {Qt::Key_F5, "Por atajo"}, {Qt::Key_F7, "Tienda 2"}};
    for (const auto& [tecla, descripcion] : teclas) {
        EXPECT_TRUE(mnt::MntOperacion(*v, tecla, Qt::ShiftModifier));
        EXPECT_EQ(v->texto(2), QString::fromUtf8(descripcion));
    }
    // A disabled label ignores its shortcut.
    v->LbMov[0]->setEnabled(false);
    // F5 would lead to "Por atajo"; with its label disabled the window stays on Tienda 2.
    mnt::MntOperacion(*v, Qt::Key_F5, Qt::NoModifier);
    EXPECT_EQ(v->texto(2), "Tienda 2");
}

TEST_F(CicloRegistro, BuscarMovesToThePickedRowAndStaysWhenCancelledOrNotFound) {
    auto v = abrir();
    QString respuesta;
    QString pedido;
    // A function takes the place of the browse window. It notes the window name and taxpayer it
    // was asked for, and returns the Contador of the picked row as text, or an empty text for a
    // cancelled pick.
    mnt::ConectarBrwLlamada([&](const QString& clase, const QString& codigo, const QString&, const QString&,
                                const QString&) {
        pedido = clase + "|" + codigo;
        return respuesta;
    });
    respuesta = QString::number(contador[3]);
    v->LbMov_Click(2);
    EXPECT_EQ(pedido, "Directa|A01");
    EXPECT_EQ(v->texto(2), "Tienda 3");
    respuesta = QString();
    v->LbMov_Click(2);
    EXPECT_EQ(v->texto(2), "Tienda 3");
    // The row exists in the table but not among A01's rows, so the search fails and the row shown
    // stays.
    respuesta = QString::number(otro);  // another taxpayer's row
    v->LbMov_Click(2);
    EXPECT_EQ(v->texto(2), "Tienda 3");
}

TEST_F(CicloRegistro, BuscarOpensTheBrowseWindowOfTheWindowsKind) {
    auto v = abrir();
    // Starts from the last row, so that a cancelled search that jumped back to the first would be
    // noticed.
    v->LbMov_Click(4);
    QString titulo;
    alAbrirseModal([&](QWidget* w) {
        titulo = w->windowTitle();
        w->close();  // cancelled: the row shown stays
    });
    v->LbMov_Click(2);
    EXPECT_FALSE(titulo.isEmpty());
    EXPECT_EQ(v->texto(2), "Tienda 3");
}

TEST_F(CicloRegistro, DatosPreviosAreReadWithTheRowAndWrittenWithItsEmptyDefaults) {
    const QString tabla = QStringLiteral("Modulos Empresariales");
    const qint64 c = insertar(entorno.datos.apl(), tabla,
                              {{"Codigo", "A01"}, {"Epigrafe", "6521"}, {"AnoInicioActividad", 2019},
                               {"CeutaMelilla", "Sí"}, {"NumeroVehiculos", 2}, {"HabitantesMunicipio", 3}});
    auto v = abrir("ModulosEmpre");
    // The array is shared, not owned by the window: opening the window fills it from the row, and
    // saving writes it back. Here slot 0 is AnoInicioActividad, 2 is CeutaMelilla and 6 is
    // HabitantesMunicipio.
    auto& d = mnt::DatosPrevios();
    EXPECT_EQ(d[0], "2019");
    EXPECT_EQ(d[2], "Sí");
    EXPECT_EQ(v->DatoPrevio(6), "3");
    // Emptied slots are saved as their defaults and do not keep the stored value: CeutaMelilla
    // goes from "Sí" to "No" and NumeroVehiculos from 2 to 0. Slot 0 is left alone, so 2019
    // survives.
    for (std::size_t k : {2, 3, 4, 5}) d[k] = QString();
    v->ponerMarcaCambios(true);
    ASSERT_TRUE(mnt::RegGrabar(*v, v->rs()));
    auto valor = [&](const char* col) {
        return leer(entorno.datos.apl(), tabla, QString::fromLatin1(col), "Contador = ?", {c});
    };
    EXPECT_EQ(valor("AnoInicioActividad").toInt(), 2019);
    EXPECT_EQ(valor("CeutaMelilla").toString(), "No");
    EXPECT_EQ(valor("Local").toString(), "Sí");
    EXPECT_EQ(valor("CapacidadCarga").toString(), "No");
    EXPECT_EQ(valor("NumeroVehiculos").toInt(), 0);
    EXPECT_EQ(d[3], "Sí");  // the array takes the default too
}

}  // namespace
}  // namespace tesmira::pruebas
