/*
 * Checks how a typed movement is validated, saved, edited and deleted, and how its customer is
 * found and copied into the fields. A test fills a field model with entrada(), changes what the
 * case needs, and passes it with a ContextoMov to the functions being tested; results are read
 * back from the model, the context and fresh queries. Banco supplies the database, the open
 * recordsets and a context that points to them. Dialogs are answered by a script, so each expected
 * message has to be queued before the call that raises it.
 */
#include "entries/grabar_mov.h"

#include <gtest/gtest.h>

#include "shell/errores.h"
#include "support/datos_prueba.h"
#include "support/dialogos_guion.h"

using namespace tesmira;
using namespace tesmira::entries;
using pruebas::Respuesta;

namespace {

// Limited to direct activity 7, the number Banco also puts in ContadorActividad; if the two
// differed, a saved movement would be missing when this recordset is reopened.
const char* kSelect = "SELECT * FROM Movimientos WHERE Codigo = ? AND TipoActividad = 'D' AND NumeroActividad = 7";

// The context holds the addresses of this object's own members, so a copy would still point into
// the original. The database is declared first and is therefore destroyed after the recordsets
// opened on it.
struct Banco {
    pruebas::DatosPrueba datos;
    db::Recordset movs;
    db::Recordset clientes;
    ContextoMov ctx;

    Banco() {
        // Customer 3 has an address and a VAT rate of 10, so tests can see whether a save keeps or
        // replaces them.
        datos.apl().execute(
            "INSERT INTO ClientesProveedores (Codigo, Contador, Nif, Nombre, Domicilio, Metalico, PorcentajeIVA, "
            "PorcentajeRecargo) VALUES ('A1', 3, '12345678Z', 'Cliente Tres', 'Calle Mayor', 'Sí', 10, 0)");
        // Customer 4 has a rate of 0 and no address: the counterpart whose missing rate a movement
        // may fill in.
        datos.apl().execute(
            "INSERT INTO ClientesProveedores (Codigo, Contador, Nif, Nombre, PorcentajeIVA, PorcentajeRecargo) "
            "VALUES ('A1', 4, 'B11111111', 'Otro', 0, 0)");
        // Runs after the inserts and already sets ctx.movimientos; the lines below fill in the
        // rest of the context.
        abrir();
        ctx.apl = &datos.apl();
        ctx.clientes = &clientes;
        ctx.ContadorActividad = 7;
        // A fixed day keeps the results independent of the clock of the machine running the tests.
        ctx.hoy = [] { return QDate(2024, 6, 1); };
    }
    // Reopens both recordsets in place, so the pointers in the context stay valid. Tests call it
    // after saving, before moving to a stored row.
    void abrir() {
        movs = datos.apl().openRecordset(kSelect, {"A1"}, db::RecordsetType::Dynaset);
        clientes = datos.apl().openTable("ClientesProveedores", "Principal");
        ctx.movimientos = &movs;
    }
    // The table name is joined into the SQL text, so it must be a literal from a test. A count
    // gives one row even for an empty table, hence no check for the end.
    std::int64_t cuenta(const QString& tabla) {
        return datos.apl().openRecordset("SELECT count(*) FROM " + tabla).value(0).toInt();
    }
};

// An income of 121,00 at 21 % for customer 3.
mnt::ModeloCampos entrada() {
    mnt::ModeloCampos m = ModeloMov();
    m.ponerTexto(cmp::Codigo, "A1");
    m.ponerTexto(cmp::TipoActividad, "Directa");
    m.ponerTexto(cmp::TipoIG, "Ingreso");
    m.ponerTexto(cmp::Regimen, "General");
    // Typed without a year; saving completes it with 2024, the year of the exercise.
    m.ponerTexto(cmp::Fecha, "15/03");
    m.ponerTexto(cmp::NumConcepto, "1");
    m.ponerTexto(cmp::Concepto, "Ventas");
    // Lower case on purpose: the customer row has '12345678Z' and must still be found.
    m.ponerTexto(cmp::Nif, "12345678z");
    m.ponerTexto(cmp::ContadorCli, "3");
    // Name and address differ from the row in the database, so an update of the customer shows up
    // in the tests.
    m.ponerTexto(cmp::NombreCli, "Cliente Tres Nuevo");
    m.ponerTexto(12, "Calle Menor");
    m.ponerTexto(cmp::Total, "121,00");
    m.ponerTexto(cmp::Clase, "Resto Movimientos");
    m.ponerTexto(cmp::FechaFactura, "15/03/2024");
    m.ponerTexto(cmp::NumeroFactura, "F-1");
    // Fields 28, 29 and 30 are the rate, the base and the tax: 21 % of 100,00 is 21,00, and both
    // add up to the total of 121,00. Changing one of them alone brings up the mismatch question.
    m.ponerTexto(28, "21,00");
    m.ponerTexto(29, "100,00");
    m.ponerTexto(30, "21,00");
    m.ponerTexto(33, "Sí");
    m.ponerTexto(34, "Sí");
    m.ponerTexto(35, "Sí");
    m.ponerTexto(cmp::Metalico, "No");
    // A successful save clears this mark and a failed one leaves it set; both outcomes are checked
    // below.
    m.ponerMarcaCambios(true);
    return m;
}

}  // namespace

// Each case spoils one field of a valid entry, so the message holds a single line after its
// heading.
TEST(ValidarValoresMov, CadaCondicionDaSuLineaYSuCampo) {
    struct Caso {
        int campo;
        const char* texto;
        const char* linea;
        // Kept apart from the altered field because they can differ: an empty NumConcepto sends
        // the focus to FechaFactura.
        int foco;
    };
    const Caso casos[] = {
        {cmp::Codigo, "", "=> Se ha de informar el código del contribuyente.", cmp::Codigo},
        {cmp::Fecha, "31/02", "=> La fecha del movimiento es incorrecta.", cmp::Fecha},
        {cmp::FechaCobro, "3102", "=> La fecha de cobro / pago es incorrecta.", cmp::FechaCobro},
        {cmp::FechaFactura, "1", "=> La fecha de la factura es incorrecta.", cmp::FechaFactura},
        {cmp::FechaFactura, "3102", "=> La fecha de la factura es incorrecta.", cmp::FechaFactura},
        {cmp::FechaFactura, "31/02/2024", "=> La fecha de la factura es incorrecta.", cmp::FechaFactura},
        {cmp::FechaFactura, "", "=> Se ha de informar la fecha de la factura.", cmp::FechaFactura},
        {cmp::NumConcepto, "", "=> El número del concepto ha de estar informado.", cmp::FechaFactura},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.linea);
        pruebas::DialogosGuion guion;
        // Declared after the script it refers to, so it is destroyed first and the script outlives
        // its installation.
        pruebas::InstalarDialogos instalado(guion);
        // A new model for each case, because validation may write into the fields, for instance
        // completing a short invoice date.
        mnt::ModeloCampos m = entrada();
        m.ponerTexto(c.campo, QString::fromUtf8(c.texto));
        // No database or recordset is set: these checks work from the fields alone.
        ContextoMov ctx;
        guion.esperarMensaje(QString::fromUtf8("Verificar los siguientes datos:\n\n") + QString::fromUtf8(c.linea) + "\n");
        EXPECT_FALSE(ValidarValoresMov(m, ctx));
        EXPECT_EQ(ctx.foco, c.foco);
        EXPECT_EQ(guion.mostrados().back().titulo, "Validaciones");
    }
}

// Several failures are gathered into one message in a fixed order, and the focus goes to the first
// field at fault, here the total.
TEST(ValidarValoresMov, SinNumeroDeFacturaTotalYBaseCeroYCobroSinFechaNiClave) {
    pruebas::DialogosGuion guion;
    pruebas::InstalarDialogos instalado(guion);
    mnt::ModeloCampos m = entrada();
    m.ponerTexto(cmp::NumeroFactura, "");
    m.ponerTexto(cmp::Total, "");
    m.ponerTexto(29, "");
    // A payment with neither date nor key adds three lines: the missing date, an amount above the
    // invoice (50,00 against 0) and the missing key.
    m.ponerTexto(cmp::ImporteCobro, "50,00");
    ContextoMov ctx;
    guion.esperarMensaje(
        "=> El total de la factura no puede ser cero.\n=> La base imponible de la factura no puede ser cero.\n"
        "=> La fecha de cobro / pago debe estar informada.\n"
        "=> El importe cobrado no puede ser mayor que el importe de la factura.\n=> La clave debe estar informada.\n");
    EXPECT_FALSE(ValidarValoresMov(m, ctx));
    EXPECT_EQ(ctx.foco, cmp::Total);
    // Validation rewrites the empty total as "0" in the model even though it rejects the entry.
    EXPECT_EQ(m.texto(cmp::Total), "0");
}

// Two questions can follow the hard checks: first the mismatch of amounts, then the year of the
// invoice. "Sí" means going back to correct, so the result is false with the focus on that field;
// "No" accepts the value and goes on.
TEST(ValidarValoresMov, DescuadreYAnioPreguntanEnOrden) {
    struct Caso {
        const char* total;
        const char* fecha;
        std::vector<Respuesta> respuestas;
        bool resultado;
        int foco;
    };
    // Base plus tax is 121,00, so a total of 121,01 is one cent off and raises the first question.
    // In the last row the amounts agree and "15-03-23" is read as 2023, so just the year is asked
    // about.
    const Caso casos[] = {
        {"121,00", "15/03/2024", {}, true, -1},
        {"121,01", "15/03/2024", {Respuesta::Si}, false, cmp::Total},
        {"121,01", "15/03/2024", {Respuesta::No}, true, -1},
        {"121,01", "15/03/2023", {Respuesta::Si}, false, cmp::Total},  // "Sí" ends at once
        {"121,01", "15/03/2023", {Respuesta::No, Respuesta::Si}, false, cmp::FechaFactura},
        {"121,01", "15/03/2023", {Respuesta::No, Respuesta::No}, true, -1},
        {"121,00", "15-03-23", {Respuesta::No}, true, -1},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.total) + " " + c.fecha);
        pruebas::DialogosGuion guion;
        pruebas::InstalarDialogos instalado(guion);
        mnt::ModeloCampos m = entrada();
        m.ponerTexto(cmp::Total, c.total);
        m.ponerTexto(cmp::FechaFactura, c.fecha);
        const bool descuadre = QString(c.total) != "121,00";
        for (std::size_t k = 0; k < c.respuestas.size(); ++k) {
            // The mismatch question, when there is one, comes first. With 121,01 and 2023, k = 0
            // queues the mismatch and k = 1 the year; with 121,00 the first answer already belongs
            // to the year.
            const bool esDescuadre = descuadre && k == 0;
            guion.esperarMensaje(esDescuadre ? "no coincide con el importe de la factura (121,01)\n\n¿Desea modificar el movimiento?"
                                             : "El año de la fecha de factura no es del ejercicio 2024\n¿Desea modificar el año?",
                                 c.respuestas[k]);
        }
        ContextoMov ctx;
        EXPECT_EQ(ValidarValoresMov(m, ctx), c.resultado);
        EXPECT_EQ(ctx.foco, c.foco);
    }
}

// A date without a year, with or without separators, passes without a question because the year
// added is that of the exercise.
TEST(ValidarValoresMov, FechaDeFacturaCortaSeCompletaConElEjercicio) {
    pruebas::DialogosGuion guion;
    pruebas::InstalarDialogos instalado(guion);
    for (const char* t : {"1503", "15/3", "5-3", "15/03"}) {
        mnt::ModeloCampos m = entrada();
        m.ponerTexto(cmp::FechaFactura, t);
        ContextoMov ctx;
        EXPECT_TRUE(ValidarValoresMov(m, ctx)) << t;
        // Compares just the end of the text, since the day varies: "5-3" is the 5th and the others
        // are the 15th.
        EXPECT_TRUE(m.texto(cmp::FechaFactura).endsWith("/03/2024")) << m.texto(cmp::FechaFactura).toStdString();
    }
}

// Follows one new movement through its three effects: the stored row, the updated customer, and
// the model and context made ready for the next entry.
TEST(RegGrabarMov, UnMovimientoNuevoConSusValoresFijosYElClienteActualizado) {
    pruebas::DialogosGuion guion;
    pruebas::InstalarDialogos instalado(guion);
    Banco b;
    b.ctx.hoy = [] { return QDate(2025, 1, 10); };  // the computer is already in the next year
    mnt::ModeloCampos m = entrada();
    ASSERT_TRUE(RegGrabarMov(m, b.ctx, 0, false));
    EXPECT_TRUE(guion.mostrados().empty());
    // A separate query without the activity filter, so that the activity number and type written
    // by the save are themselves checked.
    db::Recordset r = b.datos.apl().openRecordset("SELECT * FROM Movimientos");
    ASSERT_FALSE(r.eof());
    EXPECT_EQ(r["Fecha"].toDate(), QDate(2024, 3, 15));
    EXPECT_EQ(r["FechaFactura"].toDate(), QDate(2024, 3, 15));
    EXPECT_EQ(r["NumeroActividad"].toInt(), 7);
    EXPECT_EQ(r["TipoActividad"].toString(), "D");
    EXPECT_EQ(r["TipoIG"].toString(), "I");
    EXPECT_EQ(r["ClaseMov"].toString(), "+");
    // Stored as it was typed, although the customer was matched without regard to case.
    EXPECT_EQ(r["NifClienteProveedor"].toString(), "12345678z");
    EXPECT_EQ(r["ContadorClienteProveedor"].toInt(), 3);
    EXPECT_EQ(r["ImporteFactura"].toMoneda(), Moneda::desdeEntero(121));
    // From here to PlazoOperacion come values that entrada() does not type; the save supplies them
    // for a new movement.
    EXPECT_EQ(r["NumAdqIntracomunitaria"].toInt(), 0);
    EXPECT_EQ(r["ClaveNif"].toString(), "1");
    EXPECT_EQ(r["TipoOperacion"].toString(), "A");
    EXPECT_EQ(r["ClaveDeclarado"].toString(), "D");
    EXPECT_TRUE(r["FechaUtilizacion"].isNull());
    EXPECT_EQ(r["PlazoOperacion"].toInt(), 0);
    db::Recordset c = b.datos.apl().openRecordset("SELECT * FROM ClientesProveedores WHERE Contador = 3");
    EXPECT_EQ(c["Nombre"].toString(), "Cliente Tres Nuevo");
    EXPECT_EQ(c["Domicilio"].toString(), "Calle Menor");
    EXPECT_EQ(c["PorcentajeIVA"].toMoneda(), Moneda::desdeEntero(10));  // a rate it had is kept
    // Ready for the next entry of the activity.
    EXPECT_EQ(m.texto(cmp::Total), "");
    // Clearing is partial: the amounts go, while rate, class and date stay for the next movement.
    EXPECT_EQ(m.texto(28), "21,00");
    EXPECT_EQ(m.texto(cmp::Clase), "Resto Movimientos");
    EXPECT_EQ(m.texto(cmp::Fecha), "15/03");
    EXPECT_FALSE(m.marcaCambios());
    EXPECT_EQ(b.ctx.foco, cmp::TipoIG);
    EXPECT_EQ(b.ctx.UltimoMovimiento.size(), kCamposMov);
    // The copy is taken before the fields are cleared, so it still has the total that the model
    // has just lost.
    EXPECT_EQ(b.ctx.UltimoMovimiento[cmp::Total], "121,00");
    EXPECT_FALSE(b.ctx.HayAdqIntracomunitaria);
}

// Saves once as new and then again as an edit. The last argument of RegGrabarMov is true in the
// second save, which leaves the fields filled instead of clearing them.
TEST(RegGrabarMov, EditarConservaLosValoresFijosYListarNoLimpia) {
    pruebas::DialogosGuion guion;
    pruebas::InstalarDialogos instalado(guion);
    Banco b;
    mnt::ModeloCampos m = entrada();
    ASSERT_TRUE(RegGrabarMov(m, b.ctx, 0, false));
    // Reopened so that the recordset includes the saved row. The cursor must stand on it and
    // MovimientoNuevo must be false before PresentarMov loads it; the next save then updates that
    // row instead of adding another.
    b.abrir();
    b.movs.moveFirst();
    b.ctx.MovimientoNuevo = false;
    PresentarMov(m, b.ctx);
    EXPECT_EQ(m.texto(cmp::Fecha), "15/03");
    m.ponerTexto(cmp::Concepto, "Editado");
    ASSERT_TRUE(RegGrabarMov(m, b.ctx, 0, true));
    EXPECT_EQ(m.texto(cmp::Concepto), "Editado");  // Listar keeps the fields
    EXPECT_EQ(b.cuenta("Movimientos"), 1);
    db::Recordset r = b.datos.apl().openRecordset("SELECT * FROM Movimientos");
    EXPECT_EQ(r["Concepto"].toString(), "Editado");
    // Values given at creation must survive an edit, though the edit changes just the concept.
    EXPECT_EQ(r["ClaveNif"].toString(), "1");
    EXPECT_EQ(r["ClaveDeclarado"].toString(), "D");
}

// The flag needs both conditions: an expense and one of the two intra-community classes. The last
// two cases each break one of them.
TEST(RegGrabarMov, AdquisicionIntracomunitariaSoloParaGastosBYC) {
    struct Caso { const char* tipo; const char* clase; bool hay; };
    const Caso casos[] = {{"Gasto", "Adq.intra. B.C.", true},
                          {"Gasto", "Adq.intra. B.I.", true},
                          {"Ingreso", "Adq.intra. B.C.", false},
                          {"Gasto", "Importaciones B.C.", false}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.clase);
        pruebas::DialogosGuion guion;
        pruebas::InstalarDialogos instalado(guion);
        // A new database and context per case, so neither the flag nor a movement of an earlier
        // case carries over.
        Banco b;
        mnt::ModeloCampos m = entrada();
        m.ponerTexto(cmp::TipoIG, c.tipo);
        m.ponerTexto(cmp::Clase, c.clase);
        ASSERT_TRUE(RegGrabarMov(m, b.ctx, 0, false));
        EXPECT_EQ(b.ctx.HayAdqIntracomunitaria, c.hay);
    }
}

// A duplicate is recognised by date and amount. Refusing it still returns true, so true means the
// entry has been dealt with, not that a row was written.
TEST(RegGrabarMov, DuplicadoRechazadoNoGuardaNadaYLimpia) {
    pruebas::DialogosGuion guion;
    pruebas::InstalarDialogos instalado(guion);
    Banco b;
    mnt::ModeloCampos m = entrada();
    ASSERT_TRUE(RegGrabarMov(m, b.ctx, 0, false));
    mnt::ModeloCampos otra = entrada();
    // A different invoice number does not prevent the question.
    otra.ponerTexto(cmp::NumeroFactura, "F-2");
    // Would appear in the customer row if the refusal came after the customer had been updated.
    otra.ponerTexto(cmp::NombreCli, "No debe grabarse");
    guion.esperarMensaje("Ya existe un movimiento con la misma fecha e importe\n\n¿Desea grabar el movimiento?", Respuesta::No);
    EXPECT_TRUE(RegGrabarMov(otra, b.ctx, 0, false));
    EXPECT_EQ(b.cuenta("Movimientos"), 1);
    // After a refusal the fields are cleared just as after a save: the total goes and the rate
    // stays.
    EXPECT_EQ(otra.texto(cmp::Total), "");
    EXPECT_EQ(otra.texto(28), "21,00");
    db::Recordset c = b.datos.apl().openRecordset("SELECT Nombre FROM ClientesProveedores WHERE Contador = 3");
    EXPECT_EQ(c["Nombre"].toString(), "Cliente Tres Nuevo");

    // Answering "Sí" lets a second movement with the same date and amount be stored.
    guion.esperarMensaje("¿Desea grabar el movimiento?", Respuesta::Si);
    mnt::ModeloCampos tercera = entrada();
    EXPECT_TRUE(RegGrabarMov(tercera, b.ctx, 0, false));
    EXPECT_EQ(b.cuenta("Movimientos"), 2);
}

// With no invoice number, total or base there is no movement to store: the call succeeds without a
// message, but changed concepts are still written.
TEST(RegGrabarMov, NadaQueGrabarSoloEscribeLosConceptos) {
    pruebas::DialogosGuion guion;
    pruebas::InstalarDialogos instalado(guion);
    Banco b;
    mnt::ModeloCampos m = entrada();
    m.ponerTexto(cmp::NumeroFactura, "");
    m.ponerTexto(cmp::Total, "");
    // A base typed as "0,00" counts as zero, like the empty total.
    m.ponerTexto(29, "0,00");
    b.ctx.Conceptos = LlegirConceptos(b.datos.apl(), "A1");
    b.ctx.Conceptos[2].DescripcionIngreso = "Servicios";
    EXPECT_TRUE(RegGrabarMov(m, b.ctx, 1, false));
    EXPECT_TRUE(guion.mostrados().empty());
    EXPECT_EQ(b.cuenta("Movimientos"), 0);
    // Read again from the database, because the copy in the context would show the change even if
    // nothing had been written.
    EXPECT_EQ(LlegirConceptos(b.datos.apl(), "A1")[2].DescripcionIngreso, "Servicios");
}

TEST(RegGrabarMov, ElClienteNoSeSobrescribeConDatosAjenos) {
    pruebas::DialogosGuion guion;
    pruebas::InstalarDialogos instalado(guion);
    {
        // Name and address empty (as after IniCmp): the counterpart keeps its own.
        Banco b;
        mnt::ModeloCampos m = entrada();
        // The range covers the customer's name and address; blank fields must not erase what the
        // customer row already has.
        for (int i = 10; i <= 19; ++i) m.ponerTexto(i, "");
        ASSERT_TRUE(RegGrabarMov(m, b.ctx, 0, false));
        db::Recordset c = b.datos.apl().openRecordset("SELECT * FROM ClientesProveedores WHERE Contador = 3");
        EXPECT_EQ(c["Nombre"].toString(), "Cliente Tres");
        EXPECT_EQ(c["Domicilio"].toString(), "Calle Mayor");
    }
    {
        // Field 53 still names counterpart 3 while the NIF is counterpart 4's.
        Banco b;
        mnt::ModeloCampos m = entrada();
        // The NIF decides over the counter: customer 4 gets the new name and customer 3 stays as
        // it was.
        m.ponerTexto(cmp::Nif, "B11111111");
        m.ponerTexto(cmp::NombreCli, "Otro Renombrado");
        ASSERT_TRUE(RegGrabarMov(m, b.ctx, 0, false));
        db::Recordset tres = b.datos.apl().openRecordset("SELECT Nombre FROM ClientesProveedores WHERE Contador = 3");
        EXPECT_EQ(tres["Nombre"].toString(), "Cliente Tres");
        db::Recordset cuatro = b.datos.apl().openRecordset("SELECT * FROM ClientesProveedores WHERE Contador = 4");
        EXPECT_EQ(cuatro["Nombre"].toString(), "Otro Renombrado");
        EXPECT_EQ(cuatro["PorcentajeIVA"].toMoneda(), Moneda::desdeEntero(21));  // it had none
        db::Recordset mov = b.datos.apl().openRecordset("SELECT ContadorClienteProveedor FROM Movimientos");
        // The stored movement takes counter 4 from the customer found, not the 3 left in the
        // field.
        EXPECT_EQ(mov.value(0).toInt(), 4);
    }
}

// The customer and the movement are written together or not at all: a lock held elsewhere must
// leave both tables as they were.
TEST(RegGrabarMov, UnFalloTrasActualizarElClienteNoDejaNadaEscrito) {
    pruebas::DialogosGuion guion;
    pruebas::InstalarDialogos instalado(guion);
    Banco b;
    // Another connection holds the year database: the write cannot commit.
    db::Workspace otro;
    db::Database& bd = otro.openDatabase(b.datos.rutaApl(), "apl");
    // Short waits on both connections make the lock surface as an error after about 50 ms instead
    // of stalling the test.
    otro.setBusyTimeout(50);
    b.datos.ws().setBusyTimeout(50);
    // The uncommitted writes below keep the file locked for other writers until the rollback.
    otro.beginTrans();
    bd.execute("UPDATE Conceptos SET Codigo = Codigo");
    bd.execute("INSERT INTO Conceptos (Codigo) VALUES ('ZZ')");
    mnt::ModeloCampos m = entrada();
    // Cancelling the lock message gives up the save, and the call returns false.
    guion.esperarMensaje("bloqueado(a) en estos momentos.", Respuesta::Cancelar);
    EXPECT_FALSE(RegGrabarMov(m, b.ctx, 0, false));
    // Releases the lock and discards the 'ZZ' row before the tables are inspected.
    otro.rollback();
    otro.close();
    EXPECT_EQ(b.cuenta("Movimientos"), 0);
    db::Recordset c = b.datos.apl().openRecordset("SELECT Nombre FROM ClientesProveedores WHERE Contador = 3");
    EXPECT_EQ(c["Nombre"].toString(), "Cliente Tres");
    EXPECT_EQ(m.texto(cmp::Total), "121,00");  // the fields stay as typed
    EXPECT_EQ(m.texto(cmp::NombreCli), "Cliente Tres Nuevo");
    EXPECT_TRUE(m.marcaCambios());
    // Once the other user is done, the same entry is stored.
    EXPECT_TRUE(RegGrabarMov(m, b.ctx, 0, false));
    EXPECT_EQ(b.cuenta("Movimientos"), 1);
}

// The result tells whether a movement is left to show: true after a refusal or a deletion that
// leaves others, false once the last one is gone.
TEST(RegEliminarM, BorraElMostradoYAvisaAlQuedarVacio) {
    pruebas::DialogosGuion guion;
    pruebas::InstalarDialogos instalado(guion);
    Banco b;
    mnt::ModeloCampos m = entrada();
    ASSERT_TRUE(RegGrabarMov(m, b.ctx, 0, false));
    mnt::ModeloCampos m2 = entrada();
    // Another amount, with its base and tax (200,00 + 42,00), so the second save is not taken for
    // a duplicate.
    m2.ponerTexto(cmp::Total, "242,00");
    m2.ponerTexto(29, "200,00");
    m2.ponerTexto(30, "42,00");
    ASSERT_TRUE(RegGrabarMov(m2, b.ctx, 0, false));
    b.abrir();
    b.movs.moveFirst();
    b.ctx.MovimientoNuevo = false;
    PresentarMov(m, b.ctx);

    // Refusing the deletion still returns true, and both rows remain.
    guion.esperarMensaje("¿Eliminar el Movimiento?", Respuesta::No);
    EXPECT_TRUE(RegEliminarM(m, b.ctx));
    EXPECT_EQ(b.cuenta("Movimientos"), 2);

    guion.esperarMensaje("¿Eliminar el Movimiento?", Respuesta::Si);
    EXPECT_TRUE(RegEliminarM(m, b.ctx));
    EXPECT_EQ(b.cuenta("Movimientos"), 1);
    EXPECT_EQ(m.texto(cmp::Total), "242,00");          // the next one is shown
    EXPECT_EQ(m.texto(cmp::NombreCli), "Cliente Tres Nuevo");  // with its counterpart

    guion.esperarMensaje("¿Eliminar el Movimiento?", Respuesta::Si);
    // Queued after the confirmation because it appears second, once the table is empty.
    guion.esperarMensaje("Se han eliminado todos los Movimientos.");
    EXPECT_FALSE(RegEliminarM(m, b.ctx));
    EXPECT_EQ(b.cuenta("Movimientos"), 0);
}

// The NIF and the counter are passed by reference and may change: the NIF is put in upper case and
// the counter can be reset. When a customer is found, the recordset is left on its row.
TEST(ExisteNifMov, PorContadorOPorNif) {
    Banco b;
    QString nif = "nada";
    qint64 wConta = 3;
    // No customer has this NIF; with "N" the counter 3 is enough to find the row.
    EXPECT_TRUE(ExisteNifMov("A1", nif, b.clientes, wConta, "N", ""));
    EXPECT_EQ(nif, "NADA");
    EXPECT_EQ(b.clientes["Contador"].toInt(), 3);
    wConta = 3;
    // With "S" a NIF that nobody has is not found, even though counter 3 exists.
    EXPECT_FALSE(ExisteNifMov("A1", nif, b.clientes, wConta, "S", "NADA"));
    nif = "b11111111";
    // The NIF differs from the previous one, so the old counter is dropped (set to 0) and the
    // search goes by NIF to customer 4.
    EXPECT_TRUE(ExisteNifMov("A1", nif, b.clientes, wConta, "S", "12345678Z"));
    EXPECT_EQ(wConta, 0);
    EXPECT_EQ(b.clientes["Contador"].toInt(), 4);
    nif = "B11111111";
    wConta = 3;
    EXPECT_TRUE(ExisteNifMov("A1", nif, b.clientes, wConta, "S", "B11111111"));
    EXPECT_EQ(wConta, 3);  // same NIF as before: the counter still designates the row
    EXPECT_EQ(b.clientes["Contador"].toInt(), 3);
}

TEST(OmpleCliPro, CopiaElClienteYSusTiposHabituales) {
    Banco b;
    QString nif = "12345678Z";
    qint64 wConta = 0;
    // OmpleCliPro copies from the current row, so the recordset has to be placed on customer 3
    // first.
    ASSERT_TRUE(ExisteNifMov("A1", nif, b.clientes, wConta, "N", ""));
    mnt::ModeloCampos m = ModeloMov();
    OmpleCliPro(m, b.clientes);
    EXPECT_EQ(m.texto(cmp::NombreCli), "Cliente Tres");
    EXPECT_EQ(m.texto(12), "Calle Mayor");
    // The row was inserted without a province; it arrives as empty text.
    EXPECT_EQ(m.texto(cmp::Provincia), "");
    EXPECT_EQ(m.texto(cmp::Metalico), "Sí");
    // The customer's usual rates, 10 and 0, are shown with two decimals, while the base in field
    // 29 stays at "0".
    EXPECT_EQ(m.texto(28), "10,00");
    EXPECT_EQ(m.texto(31), "0,00");
    EXPECT_EQ(m.texto(29), "0");
}
