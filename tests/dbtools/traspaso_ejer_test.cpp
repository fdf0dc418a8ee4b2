/*
 * Runs the roll-over window against real database files and checks what lands in this year's
 * databases. The fixture creates last year's files with codes A01, A02 and B03, opens this year's
 * through the globals DbGen and DbApl, and replaces message boxes with a script. A test seeds
 * rows, queues the messages it expects, starts the run from the window and then queries the
 * tables. Messages must be queued before the action that shows them, because the run happens
 * inside the simulated click or key press.
 */
#include "dbtools/traspaso_ejer.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCryptographicHash>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>

#include "dbtools/ejercicio_anterior.h"
#include "maintenance/brw_mnt.h"
#include "platform/ui/twips.h"
#include "shell/ajustes.h"
#include "shell/bases_datos.h"
#include "shell/errores.h"
#include "shell/estado_dialogos.h"
#include "shell/hogar_temporal.h"
#include "support/dialogos_guion.h"

using namespace tesmira;
using namespace tesmira::shell;
using tesmira::dbtools::TraspasoEjer;
using tesmira::pruebas::DialogosGuion;
using tesmira::pruebas::HogarTemporal;
using tesmira::pruebas::InstalarDialogos;
using tesmira::pruebas::Respuesta;
using tesmira::pruebas::insertar;

namespace {

// The window gets this fixed moment as its clock, so stamps can be compared as exact text. kSello
// is the same moment as DiaHora writes it: change one and the other must follow.
const QDateTime kAhora(QDate(2024, 1, 15), QTime(10, 30));
const QString kSello = QStringLiteral("lunes, 15 de enero de 2024 a las 10:30");
const QString kFin = QStringLiteral("El traspaso de datos del ejercicio anterior ha finalizado.");

// Digest of the whole file content, so a single changed byte in last year's files shows up.
QByteArray huella(const QString& ruta) {
    QFile f(ruta);
    f.open(QIODevice::ReadOnly);
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

// First column of the first row. A query without rows gives an empty Value, so a missing row fails
// the caller's comparison instead of being read past the end.
db::Value valor(db::Database* bd, const QString& sql, const db::Params& p = {}) {
    db::Recordset rs = bd->openRecordset(sql, p, db::RecordsetType::Snapshot);
    return rs.eof() ? db::Value() : rs.value(0);
}
// The default condition "1" is true for every row and so counts the whole table. `donde` is pasted
// into the SQL as it stands; values belong in `p`.
qint64 cuenta(db::Database* bd, const QString& tabla, const QString& donde = "1", const db::Params& p = {}) {
    return valor(bd, "SELECT count(*) FROM " + bd->table(tabla) + " WHERE " + donde, p).toInt();
}

// Each test gets its own program and data folders. Whatever a test changes in the shared globals
// must be undone in TearDown.
class TraspasoEjerTest : public ::testing::Test {
protected:
    // The paths come first because the calls after them work on those folders. AbrirBDs answers -1
    // when the databases opened. The digests are taken last, once last year's files are complete
    // and before any window has opened them.
    void SetUp() override {
        PathAplicacion = hogar.programa();
        PathDatos = hogar.raiz() + "Datos/";
        ASSERT_TRUE(CrearPathDatos(PathDatos));
        ASSERT_EQ(AbrirBDs(), -1);
        pruebas::crearEjercicioAnterior(PathDatos, PathAplicacion + "2024/", {"A01", "A02", "B03"});
        huellaGen = huella(TraspasoEjer::RutaGenAnt());
        huellaApl = huella(TraspasoEjer::RutaAplAnt());
    }
    // The window goes before the databases it works with are closed. The error observer is cleared
    // because a test may have installed a lambda that refers to its own local variables, which are
    // gone by now.
    void TearDown() override {
        ventana.reset();
        ponerObservadorPresentarError(nullptr);
        CerrarBDs();
        CerrarBDTemp();
    }

    // The window up and past its first activation.
    void abrir() {
        // The clock is set before the window is shown. The upper limit is filled with nine Z only
        // after showing, so waiting for that text keeps a test from typing into a window that is
        // still setting itself up.
        ventana = std::make_unique<TraspasoEjer>();
        ventana->reloj = [this] { return ahora; };
        ventana->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(ventana.get()));
        ASSERT_TRUE(QTest::qWaitFor([this] { return ventana->Cmp[1]->text() == "ZZZZZZZZZ"; }));
    }
    // Inicio with the given mode and warning box.
    void ejecutar(int modo = 0, bool aviso = false, const QString& desde = "") {
        // `modo` is the position in the combo box: 0 carries everything, 1 the customers and
        // suppliers for the 347, 2 the capital goods. Only the lower limit is written; the upper
        // one keeps what the window or the test put there. When the click returns the run is over.
        ventana->CbTras->setCurrentIndex(modo);
        ventana->ChAviso->setChecked(aviso);
        ventana->Cmp[0]->setText(desde);
        QTest::mouseClick(ventana->CmOp[0], Qt::LeftButton);
    }
    // One field of one row of DbApl. The taxpayers are in DbGen and have to be read with valor().
    db::Value de(const QString& tabla, const QString& campo, const QString& donde, const db::Params& p) {
        return valor(DbApl, "SELECT " + db::Database::quote(campo) + " FROM " + DbApl->table(tabla) + " WHERE " + donde, p);
    }

    HogarTemporal hogar;
    DialogosGuion guion;
    // Holds a reference to `guion`, so it must be declared after it: members are destroyed in
    // reverse order and the script outlives its installation.
    InstalarDialogos instalado{guion};
    std::unique_ptr<TraspasoEjer> ventana;
    // The window's clock reads this member at each call, so a test can move the date between two
    // runs of the same window.
    QDateTime ahora = kAhora;
    QByteArray huellaGen, huellaApl;
};

TEST(DiaHora, FechaLargaEspañolaSinImportarElLocale) {
    // An English default locale proves that the Spanish names do not come from it. The default is
    // shared by the whole process, hence the reset at the end of the test.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    EXPECT_EQ(dbtools::DiaHora(kAhora), kSello);
    // The day of the month carries no leading zero, while hour and minute do: 3 de marzo, 09:05.
    EXPECT_EQ(dbtools::DiaHora(QDateTime(QDate(2024, 3, 3), QTime(9, 5))), "domingo, 3 de marzo de 2024 a las 09:05");
    QLocale::setDefault(QLocale::system());
}

TEST(FicheroAceptadoTE, ExclusionesYModos) {
    using dbtools::ModoTraspaso;
    // The three flags are the expected answers for the full, 347 and capital goods modes. A table
    // refused by the full mode is refused by the other two as well.
    struct Caso { const char* tabla; bool todos, cp, bienes; };
    const Caso casos[] = {
        {"Movimientos", false, false, false},       {"liquidaciones", false, false, false},
        {"ModelosPresentados", false, false, false}, {"Socios184", false, false, false},
        {"CodigosTraspasados", false, false, false}, {"Iva", true, false, false},
        {"ClientesProveedores", true, true, false},  {"Bienes Inversion", true, false, true},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.tabla);
        EXPECT_EQ(dbtools::FicheroAceptadoTE(c.tabla, ModoTraspaso::Todos), c.todos);
        EXPECT_EQ(dbtools::FicheroAceptadoTE(c.tabla, ModoTraspaso::ClientesProveedores347), c.cp);
        EXPECT_EQ(dbtools::FicheroAceptadoTE(c.tabla, ModoTraspaso::BienesInversion), c.bienes);
    }
}

TEST_F(TraspasoEjerTest, TodosLosFicherosConSusReglas) {
    // This year already knows A02 and has a filed result for A01.
    insertar(*DbGen, "Contribuyentes", {{"Codigo", "A02"}, {"Apellido1", "Ya en 2024"}, {"Apl1", 1},
                                        {"TributacionIRPF", "Individual"}});
    // Seeded so that the run has something to delete: a full roll-over of A01 must leave no
    // Historico row for it.
    insertar(*DbGen, "Historico", {{"Codigo", "A01"}, {"Modelo", "130"}});
    abrir();
    guion.esperarMensaje(kFin);
    ejecutar();
    ASSERT_EQ(guion.pendientes(), 0);

    const db::Params a01{"A01"};
    // Left behind.
    for (const char* t : {"Movimientos", "Liquidaciones", "RentasI184", "Socios184", "Caratula184", "ModelosPresentados"})
        EXPECT_EQ(cuenta(DbApl, t), 0) << t;
    // The good written off stays behind; the other is depreciated on.
    EXPECT_EQ(cuenta(DbApl, "Bienes Inversion", "Codigo = ?", a01), 1);
    const QString bien = "Codigo = ? AND Descripcion = 'Máquina'";
    // The monthly amounts fit the annual 1200 spread by days over 365: January 1200 × 31 / 365 =
    // 101.92, and February, with the 29 days of 2024, 1200 × 29 / 365 = 95.34. AmortizacionAntes
    // 604.94 and AmortizacionTotal 10195.06 add up to 10800.00, nine tenths of the purchase value.
    EXPECT_EQ(de("Bienes Inversion", "AmortizacionAntes", bien, a01).toMoneda(), Moneda::desdeCentimos(60494));
    EXPECT_EQ(de("Bienes Inversion", "AmortizacionAnual", bien, a01).toMoneda(), Moneda::desdeEntero(1200));
    EXPECT_EQ(de("Bienes Inversion", "ImporteEnero", bien, a01).toMoneda(), Moneda::desdeCentimos(10192));
    EXPECT_EQ(de("Bienes Inversion", "ImporteFebrero", bien, a01).toMoneda(), Moneda::desdeCentimos(9534));
    EXPECT_EQ(de("Bienes Inversion", "AmortizacionTotal", bien, a01).toMoneda(), Moneda::desdeCentimos(1019506));
    EXPECT_EQ(de("Bienes Inversion", "ValorCompra", bien, a01).toMoneda(), Moneda::desdeEntero(12000));
    // VAT regimes: the activity key.
    struct Clave { const char* epigrafe; const char* clave; };
    // The key "A01" expected for 8612 is an activity key that merely looks like the taxpayer code
    // A01 used in the condition.
    for (const Clave& c : {Clave{"8612", "A01"}, Clave{"0101", "B01"}, Clave{"7211", "A04"}, Clave{"6711", "A05"}})
        EXPECT_EQ(de("Iva", "ClaveActividad", "Codigo = ? AND Epigrafe = ?", {"A01", c.epigrafe}).toString(), c.clave)
            << c.epigrafe;
    // The percentage is carried over while the units of the same row go back to zero.
    EXPECT_EQ(de("Iva", "PorcentajeTrimestre", "Codigo = ? AND Epigrafe = '8612'", a01).toMoneda(), Moneda::desdeEntero(2));
    EXPECT_EQ(de("Iva", "Unidad1", "Codigo = ? AND Epigrafe = '8612'", a01).toMoneda(), Moneda());
    // Partners' IBAN.
    for (auto [nif, iban] : {std::pair{"S1", "ES91"}, std::pair{"S2", " "}, std::pair{"S3", " "}})
        EXPECT_EQ(de("Socios", "BancoIBAN", "Codigo = ? AND Nif = ?", {"A01", nif}).toString(), iban) << nif;
    EXPECT_EQ(de("Socios", "PorcentajeParticipacion", "Codigo = ? AND Nif = 'S1'", a01).toMoneda(), Moneda::desdeEntero(50));
    // Payees: halves to even, text 0, kept year of birth.
    EXPECT_EQ(de("Perceptores190", "SituacionFamiliar", "Codigo = ?", a01).toInt(), 2);
    EXPECT_EQ(de("Perceptores190", "Discapacidad", "Codigo = ?", a01).toInt(), 4);
    EXPECT_EQ(de("Perceptores190", "TipoContrato", "Codigo = ?", a01).toInt(), 0);
    EXPECT_EQ(de("Perceptores190", "AñoNacimiento", "Codigo = ?", a01).toInt(), 1980);
    // Units, excess and quarterly figures start from 0; rates stay.
    EXPECT_EQ(de("Modulos Empresariales", "Unidad1", "Codigo = ?", a01).toMoneda(), Moneda());
    EXPECT_EQ(de("Modulos Empresariales", "Exceso", "Codigo = ?", a01).toMoneda(), Moneda());
    EXPECT_EQ(de("Modulos Empresariales", "Descripcion", "Codigo = ?", a01).toString(), "Bar");
    EXPECT_EQ(de("Actividades Directas", "CoeficienteGastos", "Codigo = ?", a01).toMoneda(), Moneda::desdeEntero(5));
    EXPECT_EQ(de("Actividades Directas", "IngresoTrimestre1", "Codigo = ?", a01).toMoneda(), Moneda());
    // All three come across in the full mode, including the one without volume that the 347 mode
    // leaves out.
    EXPECT_EQ(cuenta(DbApl, "ClientesProveedores", "Codigo = ?", a01), 3);
    EXPECT_EQ(de("ClientesProveedores", "PorcentajeIVA", "Codigo = ? AND Nombre = 'Cliente'", a01).toMoneda(),
              Moneda::desdeEntero(21));
    EXPECT_EQ(de("ClientesProveedores", "VolumenVentas", "Codigo = ? AND Nombre = 'Cliente'", a01).toMoneda(), Moneda());
    EXPECT_EQ(cuenta(DbApl, "INCIDENCIAS", "Codigo = ?", a01), 1);
    EXPECT_EQ(cuenta(DbApl, "ASESORIA"), 1);
    EXPECT_EQ(cuenta(DbApl, "Representantes"), 3);
    // Counters are last year's.
    {
        // Last year's file is opened read-only in a workspace of its own, closed at the end of the
        // block, so the comparison cannot alter the bytes that are hashed below.
        db::Workspace ws;
        db::Database& ant = ws.openDatabase(TraspasoEjer::RutaAplAnt(), "ant", {.readOnly = true});
        for (const char* t : {"Actividades Directas", "Iva", "ClientesProveedores", "Socios", "Bienes Inversion"}) {
            // Joins the counters of A02 in order into one text, such as "4,5,6", so a missing,
            // extra or renumbered row makes the two years differ. Movements refer to these
            // numbers, which is why they must not be assigned afresh.
            const QString sql = "SELECT group_concat(Contador) FROM (SELECT Contador FROM %1 WHERE Codigo = 'A02' "
                                "AND %2 ORDER BY Contador)";
            // Goods written off are not carried over, so they have to be left out of last year's
            // list for the two to match.
            const QString filtro = QString(t) == "Bienes Inversion" ? "FechaBaja IS NULL" : "1";
            EXPECT_EQ(valor(DbApl, sql.arg(DbApl->table(t), filtro)).toString(),
                      valor(&ant, sql.arg(ant.table(t), filtro)).toString())
                << t;
        }
    }
    // The taxpayers: A01 made from last year's row, A02 kept, both reset.
    EXPECT_EQ(valor(DbGen, "SELECT Apellido1 FROM " + DbGen->table("Contribuyentes") + " WHERE Codigo = 'A01'").toString(),
              "Apellido A01");
    EXPECT_EQ(valor(DbGen, "SELECT Apellido1 FROM " + DbGen->table("Contribuyentes") + " WHERE Codigo = 'A02'").toString(),
              "Ya en 2024");
    for (const char* c : {"A01", "A02", "B03"}) {
        const QString sql = "SELECT %1 FROM " + DbGen->table("Contribuyentes") + " WHERE Codigo = ?";
        // A02 was seeded with "Individual", so this also proves that a row kept from this year is
        // reset, not just the ones newly made.
        EXPECT_EQ(valor(DbGen, sql.arg("TributacionIRPF"), {c}).toString(), ".") << c;
        EXPECT_EQ(valor(DbGen, sql.arg("EstadoDeclaracionIRPF"), {c}).toString(), "1-Pendiente") << c;
        // Emptied, then blank from the null fill before the row is written.
        EXPECT_EQ(valor(DbGen, sql.arg("PeriodoImpositivo"), {c}).toString(), " ") << c;
        EXPECT_EQ(de("CodigosTraspasados", "DiaHora", "Codigo = ?", {c}).toString(), kSello) << c;
    }
    // X09 is in last year's file but belongs to another application, so its taxpayer must not be
    // created.
    EXPECT_EQ(cuenta(DbGen, "Contribuyentes", "Codigo = 'X09'"), 0);
    EXPECT_EQ(cuenta(DbGen, "Historico", "Codigo = 'A01'"), 0);
    EXPECT_EQ(cuenta(DbApl, "CodigosTraspasados"), 3);
    // Last year's files untouched.
    ventana->CerrarBDTras();
    EXPECT_EQ(huella(TraspasoEjer::RutaGenAnt()), huellaGen);
    EXPECT_EQ(huella(TraspasoEjer::RutaAplAnt()), huellaApl);
}

TEST_F(TraspasoEjerTest, DosVecesUnaCopiaYLosMovimientosSiguenEnlazados) {
    abrir();
    guion.esperarMensaje(kFin);
    ejecutar();
    // The counters given by the first run are stored in a movement, as a user's entry would do. If
    // the second run renumbered the rows, that movement would point at nothing.
    const qint64 act = de("Actividades Directas", "Contador", "Codigo = 'A01'", {}).toInt();
    const qint64 cli = de("ClientesProveedores", "Contador", "Codigo = 'A01' AND Nombre = 'Cliente'", {}).toInt();
    insertar(*DbApl, "Movimientos", {{"Codigo", "A01"}, {"TipoActividad", "D"}, {"NumeroActividad", act},
                                     {"ContadorClienteProveedor", cli}});
    std::map<QString, qint64> antes;
    for (const char* t : {"Actividades Directas", "Iva", "ClientesProveedores", "Socios", "Bienes Inversion",
                          "Perceptores190", "Representantes", "Conceptos", "INCIDENCIAS", "ASESORIA"})
        antes[t] = cuenta(DbApl, t);
    // The warning box is unticked, so codes already stamped are carried again without a question
    // and the closing message is the only one expected.
    guion.esperarMensaje(kFin);
    ejecutar();
    for (const auto& [t, n] : antes) EXPECT_EQ(cuenta(DbApl, t), n) << t.toStdString();
    EXPECT_EQ(cuenta(DbApl, "Actividades Directas", "Codigo = 'A01' AND Contador = ?", {act}), 1);
    EXPECT_EQ(cuenta(DbApl, "ClientesProveedores", "Codigo = 'A01' AND Contador = ? AND Nombre = 'Cliente'", {cli}), 1);
    EXPECT_EQ(cuenta(DbApl, "Movimientos"), 1);
}

TEST_F(TraspasoEjerTest, ClientesParaEl347SinDuplicarYBienesSolos) {
    insertar(*DbApl, "ClientesProveedores", {{"Codigo", "A01"}, {"Nif", "B11111111"}, {"Nombre", "Ya en 2024"},
                                             {"VolumenVentas", Moneda::desdeEntero(9)}});
    insertar(*DbGen, "Historico", {{"Codigo", "A01"}, {"Modelo", "130"}});
    abrir();
    // The second pass must add nothing, neither for the customer matched by NIF nor for the one
    // that has none.
    for (int vez = 0; vez < 2; ++vez) {
        guion.esperarMensaje(kFin);
        ejecutar(1);
    }
    // The one with a NIF was there already; the one without is added once; the
    // one without volume never.
    EXPECT_EQ(cuenta(DbApl, "ClientesProveedores", "Codigo = 'A01'"), 2);
    EXPECT_EQ(de("ClientesProveedores", "VolumenVentas", "Codigo = 'A01' AND Nif = 'B11111111'", {}).toMoneda(),
              Moneda::desdeEntero(9));
    EXPECT_EQ(de("ClientesProveedores", "VolumenCompras", "Codigo = 'A01' AND Nombre = 'Sin nif'", {}).toMoneda(), Moneda());
    EXPECT_EQ(cuenta(DbApl, "ClientesProveedores", "Codigo = 'A02'"), 2);
    EXPECT_EQ(cuenta(DbApl, "Iva"), 0);
    // Unlike the full mode, the partial ones keep the filed results; the same is checked after the
    // capital goods run.
    EXPECT_EQ(cuenta(DbGen, "Historico", "Codigo = 'A01'"), 1);

    guion.esperarMensaje(kFin);
    ejecutar(2);
    EXPECT_EQ(cuenta(DbApl, "Bienes Inversion", "Codigo = 'A01'"), 1);
    EXPECT_EQ(cuenta(DbApl, "ClientesProveedores", "Codigo = 'A01'"), 2);
    EXPECT_EQ(cuenta(DbApl, "Iva") + cuenta(DbApl, "Socios") + cuenta(DbApl, "Representantes"), 0);
    EXPECT_EQ(cuenta(DbGen, "Historico", "Codigo = 'A01'"), 1);
    EXPECT_EQ(valor(DbGen, "SELECT EstadoDeclaracionIRPF FROM " + DbGen->table("Contribuyentes") + " WHERE Codigo = 'A01'")
                  .toString(),
              "1-Pendiente");
}

TEST_F(TraspasoEjerTest, PreguntasDeUnCodigoYaTraspasado) {
    abrir();
    guion.esperarMensaje(kFin);
    ejecutar();
    // Changes of 2024 that a No must keep.
    DbApl->execute("UPDATE " + DbApl->table("Iva") + " SET Descripcion = 'cambiada' WHERE Codigo = 'A01'");
    // A day later, so a code carried again gets a stamp that differs from the first run's.
    ahora = kAhora.addDays(1);
    // The codes are asked about in order, one answer each: No skips A01, Si repeats A02 and
    // Cancelar ends the run at B03. The closing message still appears after the cancel.
    guion.esperarMensaje("El código A01 ya existe.\rEste código se traspasó el " + kSello + "\r\r¿Desea traspasarlo otra vez?",
                         Respuesta::No);
    guion.esperarMensaje("El código A02 ya existe.", Respuesta::Si);
    guion.esperarMensaje("El código B03 ya existe.", Respuesta::Cancelar);
    guion.esperarMensaje(kFin);
    ejecutar(0, true);
    // Position 0 is the closing message of the first run, so the first question is at 1.
    EXPECT_EQ(guion.mostrados()[1].botones, ui::Botones::SiNoCancelar);
    EXPECT_EQ(guion.mostrados()[1].icono, ui::Icono::Pregunta);
    // All four rows still carry the edited text: after a No the code keeps both its data and its
    // old stamp.
    EXPECT_EQ(cuenta(DbApl, "Iva", "Codigo = 'A01' AND Descripcion = 'cambiada'"), 4);
    EXPECT_EQ(de("CodigosTraspasados", "DiaHora", "Codigo = 'A01'", {}).toString(), kSello);
    EXPECT_EQ(de("CodigosTraspasados", "DiaHora", "Codigo = 'A02'", {}).toString(),
              "martes, 16 de enero de 2024 a las 10:30");
    EXPECT_EQ(de("CodigosTraspasados", "DiaHora", "Codigo = 'B03'", {}).toString(), kSello);
    EXPECT_EQ(cuenta(DbApl, "Iva", "Codigo = 'A02'"), 4);

    // ejecutar() empties the lower limit itself, so clearing the upper one leaves both blank.
    guion.esperarMensaje("Se ha de informar algún valor entre los límites.");
    ventana->Cmp[1]->clear();
    ejecutar();
    guion.esperarMensaje("No existen códigos entre los límites seleccionados.");
    ventana->Cmp[1]->setText("C");
    ejecutar(0, false, "X");  // reversed: C..X holds only X09, of another application
    EXPECT_EQ(guion.pendientes(), 0);
}

TEST_F(TraspasoEjerTest, SinEjercicioAnteriorSeCierra) {
    // Only one of last year's two files is removed; that is enough for the window to give up.
    ASSERT_TRUE(QFile::remove(TraspasoEjer::RutaAplAnt()));
    guion.esperarMensaje("No es necesario realizar el traspaso de datos.");
    // abrir() is of no use here: it waits for the upper limit to be filled, and this window closes
    // itself instead.
    ventana = std::make_unique<TraspasoEjer>();
    ventana->show();
    ASSERT_TRUE(QTest::qWaitFor([this] { return !ventana->isVisible(); }));
    EXPECT_EQ(guion.mostrados().back().titulo, "Información");
}

TEST_F(TraspasoEjerTest, UnCodigoQueFallaQuedaComoEstaba) {
    // A02's representative does not fit this year's column.
    {
        db::Workspace ws;
        db::Database& ant = ws.openDatabase(TraspasoEjer::RutaAplAnt(), "ant");
        // Dropping and adding the column again widens it to 60 characters, so the 45 of A02 fit
        // last year but not this year. The file no longer matches huellaApl, which this test
        // therefore does not compare.
        ant.dropField("Representantes", "Apellido1");
        ant.addField("Representantes", db::FieldDef::text("Apellido1", 60));
        ant.execute("UPDATE " + ant.table("Representantes") + " SET Apellido1 = ? WHERE Codigo = 'A02'",
                    {QString(45, 'x')});
    }
    // This year's rows of A02 that a full run would replace or delete. They must all be back once
    // the code fails.
    insertar(*DbApl, "Iva", {{"Codigo", "A02"}, {"Epigrafe", "9999"}, {"Descripcion", "de 2024"}});
    insertar(*DbApl, "CodigosTraspasados", {{"Codigo", "A02"}, {"DiaHora", "antes"}});
    insertar(*DbGen, "Historico", {{"Codigo", "A02"}, {"Modelo", "303"}});
    int errores = 0;
    // Counts the error window and closes it with reject(), so the run goes on without a user.
    ponerObservadorPresentarError([&](PresentarError& v) {
        ++errores;
        v.reject();
    });
    abrir();
    guion.esperarMensaje(kFin + "\r\rNo se han traspasado los códigos: A02");
    ejecutar();
    EXPECT_EQ(errores, 1);
    // The single row is the seeded one, so the failure brought back what had been there and left
    // none of last year's four.
    EXPECT_EQ(cuenta(DbApl, "Iva", "Codigo = 'A02'"), 1);
    EXPECT_EQ(de("Iva", "Descripcion", "Codigo = 'A02'", {}).toString(), "de 2024");
    EXPECT_EQ(cuenta(DbApl, "Actividades Directas", "Codigo = 'A02'"), 0);
    EXPECT_EQ(de("CodigosTraspasados", "DiaHora", "Codigo = 'A02'", {}).toString(), "antes");
    // The undo has to cover both databases: the filed result is still in DbGen and no taxpayer was
    // created there.
    EXPECT_EQ(cuenta(DbGen, "Historico", "Codigo = 'A02'"), 1);
    EXPECT_EQ(cuenta(DbGen, "Contribuyentes", "Codigo = 'A02'"), 0);
    // The codes before and after the failing one are carried and stamped as usual, so a failure
    // costs only its own code.
    for (const char* c : {"A01", "B03"}) {
        EXPECT_EQ(cuenta(DbApl, "Iva", "Codigo = ?", {c}), 4) << c;
        EXPECT_EQ(de("CodigosTraspasados", "DiaHora", "Codigo = ?", {c}).toString(), kSello) << c;
    }
    EXPECT_EQ(cuenta(DbApl, "ASESORIA"), 1);
}

TEST_F(TraspasoEjerTest, ListaDeContribuyentesDelAnoAnterior) {
    struct Caso { int contribuyentes; int filasVisibles; };
    // The visible lines stay between 5 and 23: 30 taxpayers show 23 lines, and 2 still show 5.
    // With none the list does not open at all.
    for (const Caso caso : {Caso{30, 23}, Caso{2, 5}, Caso{0, 0}}) {
        SCOPED_TRACE(caso.contribuyentes);
        // The previous case's window goes first, since its database file is about to be replaced.
        ventana.reset();
        {
            // QFile::copy does not overwrite, hence the removal. It also copies the template's
            // permissions, so writing is allowed explicitly before rows are inserted.
            QFile::remove(TraspasoEjer::RutaGenAnt());
            QFile::copy(PathAplicacion + "2024/_GEN24.MDB", TraspasoEjer::RutaGenAnt());
            QFile::setPermissions(TraspasoEjer::RutaGenAnt(), QFile::ReadOwner | QFile::WriteOwner);
            db::Workspace ws;
            db::Database& gen = ws.openDatabase(TraspasoEjer::RutaGenAnt(), "gen");
            for (int i = 0; i < caso.contribuyentes; ++i)
                insertar(gen, "Contribuyentes", {{"Codigo", QString("C%1").arg(i, 2, 10, QChar('0'))}, {"Apl1", 1}});
            // Belongs to another application and must stay out of the list. In the case of 0
            // taxpayers it is the only row, and the list still counts as empty.
            insertar(gen, "Contribuyentes", {{"Codigo", "Z99"}, {"Apl1", 0}});
        }
        abrir();
        ventana->Cmp[1]->setFocus();
        int filas = -1, alto = -1;
        // Stands in for the user while the list is up: it takes the measurements, moves to row 1,
        // the second one since rows count from 0, and returns it. That is why the field ends up
        // with C01.
        ventana->alMostrarLista = [&](QDialog& d) {
            auto& brw = static_cast<mnt::BrwMnt&>(d);
            filas = brw.filas();
            alto = brw.DbGrid->height();
            EXPECT_EQ(brw.windowTitle(), "Búsqueda de Clientes en el ejercicio 2023  (sólo de esta aplicación)");
            brw.situarEn(1);
            brw.RetornaValor();
        };
        if (caso.contribuyentes == 0) guion.esperarMensaje("No existe información a presentar.");
        QTest::keyClick(ventana->Cmp[1], Qt::Key_L, Qt::ControlModifier);
        if (caso.contribuyentes == 0) {
            EXPECT_EQ(guion.mostrados().back().titulo, "Buscar");
            EXPECT_EQ(ventana->Cmp[1]->text(), "ZZZZZZZZZ");
            continue;
        }
        EXPECT_EQ(filas, caso.contribuyentes);
        // Works out the expected height from the column widths and the visible lines. The result
        // is in twips and is converted to pixels before being compared with the grid.
        const mnt::MedidasBrw m = mnt::CalcularMedidasBrw({1200, 1200, 2000, 2000, 1500}, caso.filasVisibles, 150);
        EXPECT_EQ(m.filasVisibles, caso.filasVisibles);
        EXPECT_EQ(alto, ui::aPixeles(m.altoRejilla));
        EXPECT_EQ(ventana->Cmp[1]->text(), "C01");
    }
}

TEST_F(TraspasoEjerTest, VentanaConTeclado) {
    abrir();
    EXPECT_EQ(ventana->windowTitle(), "QOR - Traspaso de Datos del ejercicio 2023 al 2024");
    EXPECT_EQ(ventana->LbAnt->text(), "2023");
    EXPECT_EQ(ventana->LbAct->text(), "2024");
    EXPECT_TRUE(ventana->Cmp[0]->hasFocus());
    EXPECT_TRUE(ventana->ImBrw->isVisible());
    EXPECT_TRUE(ventana->ShCmp->isVisible());
    EXPECT_FALSE(ventana->LbCod->isVisible());
    // Enter moves on; Enter in the upper limit starts the run.
    QTest::keyClicks(ventana->Cmp[0], "A02");
    QTest::keyClick(ventana->Cmp[0], Qt::Key_Return);
    EXPECT_TRUE(ventana->Cmp[1]->hasFocus());
    // The Tag follows the limit field that has the focus, 1 being the upper one.
    EXPECT_EQ(ventana->ImBrw->property("Tag").toInt(), 1);
    QTest::keyClicks(ventana->Cmp[1], "A02");  // the whole text was selected
    EXPECT_EQ(ventana->Cmp[1]->text(), "A02");
    guion.esperarMensaje(kFin);  // never stamped: no question
    QTest::keyClick(ventana->Cmp[1], Qt::Key_Return);
    EXPECT_EQ(guion.mostrados().size(), 1u);
    EXPECT_EQ(guion.mostrados()[0].texto, kFin);
    // With both limits at A02 the range holds one code, so there is one stamp.
    EXPECT_EQ(cuenta(DbApl, "CodigosTraspasados"), 1);
    ventana->grab().save(hogar.raiz() + "traspaso.png");
    // The search image belongs to the limit fields and disappears when the focus leaves them.
    ventana->ChAviso->setFocus();
    EXPECT_FALSE(ventana->ImBrw->isVisible());
}

}  // namespace
