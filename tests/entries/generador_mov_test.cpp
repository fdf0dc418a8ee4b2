/*
 * Drives a minimal generator window with simulated keys and clicks, to pin down what concrete
 * generators inherit from GeneradorMov. The path is to confirm the code, pick an activity, fill
 * the parameters, generate rows into the grid and store them in Movimientos. GeneradorPrueba
 * supplies the generation itself and what follows the choice of activity. The tests separate what
 * is fixed when generating, the amounts, from what is read from the fields when storing. They also
 * check what a failed store leaves behind and how going back to the code discards the rows.
 */
#include "entries/generador_mov.h"

#include <stdexcept>

#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>

#include "generador_prueba.h"
#include "platform/db/error_bd.h"

namespace tesmira::pruebas {
namespace {

using entries::GeneradorMov;
namespace gen = entries::gen;

Moneda m(const char* t) { return *Moneda::desdeTexto(QString::fromLatin1(t)); }

// A generator with every shared field: six rows of the amount of field 11,
// split at the rates of fields 12 and 13.
class GeneradorPrueba : public GeneradorMov {
public:
    // Static, as the constructor calls it to build the base class's argument before the object
    // exists. The order of botones gives the index in CmOp: 0 leaves, 1 stores and 2 generates.
    // The ampersands set the mnemonics that the tests type, Alt+R and Alt+G. The order of columnas
    // gives the grid columns the tests read, so 2 is the base and 5 the total.
    static entries::DisenoGenerador diseno() {
        entries::DisenoGenerador d;
        d.nombre = QStringLiteral("GeneradorPrueba");
        d.titulo = QStringLiteral("Generador de prueba");
        d.campos = {0, 1, 2, 3, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
        d.botones = {QStringLiteral("&Salir"), QStringLiteral("G&rabar"), QStringLiteral("&Generar")};
        d.columnas = {QStringLiteral("Fecha"), QStringLiteral("Concepto"), QStringLiteral("B. Imponible"),
                      QStringLiteral("Cuota IVA"), QStringLiteral("Cuota Rec."), QStringLiteral("TOTAL")};
        d.rutinaGrabar = QStringLiteral("Genera movimientos");
        return d;
    }
    GeneradorPrueba() : GeneradorMov(diseno()) {
        int x = 240;
        // Three rows of fields. The comma after colocar keeps the step of x inside the unbraced
        // loop body.
        for (int i : {0, 1, 2, 3}) colocar(i, {}, x, 480, 1500), x += 1600;
        x = 240;
        for (int i : {6, 7, 8, 9, 10}) colocar(i, {}, x, 1500, 1500), x += 1600;
        x = 240;
        for (int i : {11, 12, 13, 14, 15}) colocar(i, {}, x, 2400, 1500), x += 1600;
    }
    int generaciones = 0;
    // Reads the fields at the moment of the call and gives each of the six rows the whole amount,
    // not a sixth of it. RepartirImporte then sets the base and the quotas: 121 at 21 % gives 100
    // and 21. Nothing is stored here; the rows go to mostrarFilas, and the window holds them in
    // filas() until they are stored or discarded.
    void OpGenerar() override {
        ++generaciones;
        std::vector<entries::FilaGenerada> r;
        const Moneda iva = importeDe(gen::PorcentajeIva), rec = importeDe(gen::PorcentajeRec);
        for (int d = 0; d < 6; ++d) {
            entries::FilaGenerada f;
            f.fecha = QDate(2024, 3, 1 + d);
            f.importe = importeDe(gen::Importe);
            entries::RepartirImporte(f, entries::DivisorTipos(iva, rec), iva, rec);
            r.push_back(f);
        }
        mostrarFilas(std::move(r));
    }

protected:
    // Runs once the activity is picked. The fields are enabled before the focus moves, since a
    // disabled widget can't take it. Fields 7 and 10 are placed in the window but left out of this
    // list.
    void alElegirActividad() override {
        habilitar({6, 8, 9, 11, 12, 13, 14, 15}, true);
        focoCampo(gen::NumConcepto);
    }
};

class GeneradorMovTest : public GeneradorFixture {
protected:
    // Code A1 confirmed and activity 3 picked: the focus in the concept number.
    void hastaParametros(GeneradorMov& v) {
        // A fatal assertion inside a helper ends only that helper; the test that called it carries
        // on, so its later checks may fail for the same cause.
        hastaActividad(v);
        ASSERT_EQ(foco(), v.Cmp(gen::NumConcepto));
    }
    // Concept 1, amount 121 at 21 %, generated.
    void hastaGenerado(GeneradorPrueba& v) {
        // Leaves six rows dated 1 to 6 March 2024, each 121 = 100 + 21, with concept 1 and
        // customer 7 in the fields and nothing stored yet. The surcharge stays at 0. Later tests
        // count on these figures.
        hastaParametros(v);
        intro(v, gen::NumConcepto);
        ASSERT_EQ(foco(), v.Cmp(gen::Descripcion));
        escribir(v, gen::Descripcion, "CAJA DIARIA");
        intro(v, gen::Descripcion);
        escribir(v, gen::Nif, "b12345678");
        intro(v, gen::Nif);
        ASSERT_EQ(foco(), v.Cmp(gen::Importe));
        escribir(v, gen::Importe, "121");
        intro(v, gen::Importe);
        escribir(v, gen::PorcentajeIva, "21");
        intro(v, gen::PorcentajeIva);
        alt(Qt::Key_G);
        ASSERT_EQ(v.filas().size(), 6u);
    }
};

TEST_F(GeneradorMovTest, LargoDeLosCamposSegunSuTipo) {
    GeneradorPrueba v;
    abrir(v);
    // The parameter fields are closed until an activity is picked, so the window is taken that far
    // before typing in them.
    hastaParametros(v);
    struct Caso {
        int campo;
        const char* tecleado;
        int largo;
    } casos[] = {{gen::Importe, "12345678901234567890", 16}, {gen::PorcentajeIva, "1234567", 5}};
    for (const Caso& c : casos) {
        v.focoCampo(c.campo);
        escribir(v, c.campo, c.tecleado);
        // Twenty digits are cut to 16 for an amount and seven to 5 for a rate.
        EXPECT_EQ(caja(v, c.campo)->text().size(), c.largo) << c.campo;
    }
    v.focoCampo(gen::Codigo);
    QCoreApplication::processEvents();
    escribir(v, gen::Codigo, "ABCDEFGHIJKL");
    EXPECT_EQ(v.texto(gen::Codigo), "ABCDEFGHI");
    // Only the code characters reach field 0.
    escribir(v, gen::Codigo, "A.1*b");
    EXPECT_EQ(v.texto(gen::Codigo), "A1b");
}

TEST_F(GeneradorMovTest, DeLaCargaALaGrabacionConElTeclado) {
    GeneradorPrueba v;
    abrir(v);
    EXPECT_EQ(v.windowTitle(), "Generador de prueba");
    // The code is already in place because the fixture writes UltimoCodigoQOR in SetUp.
    EXPECT_EQ(v.texto(gen::Codigo), "A1");
    EXPECT_FALSE(v.CmOp[1]->isEnabled());
    EXPECT_FALSE(v.CmOp[2]->isEnabled());
    EXPECT_FALSE(v.Cmp(gen::TipoActividad)->isEnabled());
    EXPECT_EQ(v.LbRejilla->text(), "MOVIMIENTOS  GENERADOS");

    intro(v, gen::Codigo);
    EXPECT_EQ(v.texto(gen::Nombre), "GARCIA LOPEZ, ANA");
    EXPECT_EQ(v.texto(gen::TipoActividad), "Directa");
    // The handler is set before Enter is pressed, because the browse opens during that key press.
    // Row 0 is activity 3, the only one A1 has.
    alAparecer<mnt::BrwMnt>([](mnt::BrwMnt& b) {
        EXPECT_EQ(b.windowTitle(), "Búsqueda de Actividades");
        b.situarEn(0);
        b.RetornaValor();
    });
    intro(v, gen::TipoActividad);
    volver(v);
    EXPECT_EQ(v.texto(gen::DesActividad), "TIENDA");
    EXPECT_EQ(v.contadorActividad(), 3);
    EXPECT_EQ(v.texto(gen::RegimenIva), "Simplificado");
    EXPECT_TRUE(v.CmOp[2]->isEnabled());
    ASSERT_EQ(foco(), v.Cmp(gen::NumConcepto));
    // The concept list opens with the first entry, which the empty field takes;
    // entry 15 is offered too.
    ASSERT_TRUE(v.List1->isVisible());
    ASSERT_EQ(v.List1->count(), 2);
    EXPECT_EQ(v.List1->item(0)->text(), "01-  VENTAS");
    EXPECT_EQ(v.List1->item(1)->text(), "15-  OTROS");
    EXPECT_EQ(v.texto(gen::NumConcepto), "1");
    // Down goes into the list; Enter picks the entry.
    tecla(v.Cmp(gen::NumConcepto), Qt::Key_Down);
    ASSERT_EQ(foco(), v.List1);
    // The list starts on entry 1, so one Down reaches 15. Picked from the list the number is
    // accepted, while the same number typed and confirmed with Enter is refused.
    tecla(v.List1, Qt::Key_Down);
    tecla(v.List1, Qt::Key_Return);
    EXPECT_EQ(v.texto(gen::NumConcepto), "15");
    EXPECT_EQ(v.texto(gen::Concepto), "OTROS");
    ASSERT_EQ(foco(), v.Cmp(gen::Descripcion));
    EXPECT_FALSE(v.List1->isVisible());
    intro(v, gen::Descripcion);
    escribir(v, gen::Nif, "b12345678");
    intro(v, gen::Nif);
    EXPECT_EQ(v.texto(gen::Nif), "B12345678");
    EXPECT_EQ(v.texto(gen::NombreCli), "CLIENTE SIETE");
    ASSERT_EQ(foco(), v.Cmp(gen::Importe));
    escribir(v, gen::Importe, "1210");
    intro(v, gen::Importe);
    EXPECT_EQ(v.texto(gen::Importe), "1.210,00");
    escribir(v, gen::PorcentajeIva, "21");
    intro(v, gen::PorcentajeIva);
    intro(v, gen::PorcentajeRec);
    ASSERT_EQ(foco(), v.Cmp(gen::ClaseMov));
    EXPECT_EQ(v.texto(gen::ClaseMov), "Resto Movimientos");

    alt(Qt::Key_G);
    ASSERT_EQ(v.filas().size(), 6u);
    EXPECT_TRUE(v.DbGrid->isEnabled());
    EXPECT_TRUE(v.CmOp[1]->isEnabled());
    EXPECT_EQ(v.rejilla()->rowCount(), 6);
    EXPECT_EQ(v.rejilla()->texto(0, 0), "01/03/2024");
    EXPECT_EQ(v.rejilla()->texto(0, 1), "OTROS");
    // 1210 / 1.21 = 1000, which leaves 210 of VAT.
    EXPECT_EQ(v.rejilla()->texto(0, 2), "1.000,00");
    EXPECT_EQ(v.rejilla()->texto(0, 3), "210,00");
    EXPECT_EQ(v.rejilla()->texto(0, 5), "1.210,00");
    // Generating fills the grid and writes nothing to the table; the count moves only with the
    // store.
    EXPECT_EQ(movimientos(), 0);

    alt(Qt::Key_R);
    EXPECT_EQ(movimientos(), 6);
    // Once stored, the rows are dropped and the button goes off, so the same batch can't be stored
    // twice. The grid is left with a single row.
    EXPECT_FALSE(v.CmOp[1]->isEnabled());
    EXPECT_FALSE(v.DbGrid->isEnabled());
    EXPECT_TRUE(v.filas().empty());
    EXPECT_EQ(v.rejilla()->rowCount(), 1);
    db::Recordset rs = datos.apl().openRecordset("SELECT * FROM Movimientos ORDER BY Fecha");
    EXPECT_EQ(rs.value("Codigo").toString(), "A1");
    // The table holds codes where the window shows texts: Directa is D, Resto Movimientos is + and
    // Simplificado is S.
    EXPECT_EQ(rs.value("TipoActividad").toString(), "D");
    EXPECT_EQ(rs.value("NumeroActividad").toInt(), 3);
    EXPECT_EQ(rs.value("TipoIG").toString(), "I");
    EXPECT_EQ(rs.value("NumConcepto").toInt(), 15);
    EXPECT_EQ(rs.value("ClaseMov").toString(), "+");
    EXPECT_EQ(rs.value("RegimenIVA").toString(), "S");
    EXPECT_EQ(rs.value("ContadorClienteProveedor").toInt(), 7);
    // Entry 15's income flag on the lines.
    EXPECT_EQ(rs.value("IvaDeducible1").toString(), "Ex");
    EXPECT_EQ(rs.value("IvaDeducible5").toString(), "Ex");
    EXPECT_EQ(guion.mostrados().size(), 0u);

    tecla(&v, Qt::Key_Escape);
    EXPECT_TRUE(v.descargada());
    EXPECT_EQ(shell::LeerIni(shell::FicheroIni, "General", "UltimoCodigoQOR"), "A1");
}

TEST_F(GeneradorMovTest, CamposCambiadosTrasGenerarSeGrabanConLosImportesGenerados) {
    GeneradorPrueba v;
    abrir(v);
    hastaGenerado(v);
    // Rate, class and NIF changed after the generation; the rate still typed in
    // its field when "G&rabar" is clicked.
    v.focoCampo(gen::ClaseMov);
    // The list of classes is looked at only after the events set off by the new focus have run.
    QCoreApplication::processEvents();
    ASSERT_TRUE(v.LsCmp->isVisible());
    const auto elegida = v.LsCmp->findItems("Operac. no sujeta (Información adicional)", Qt::MatchExactly);
    ASSERT_EQ(elegida.size(), 1) << v.LsCmp->count();
    v.LsCmp->setCurrentItem(elegida[0]);
    tecla(v.LsCmp, Qt::Key_Return);
    EXPECT_EQ(v.texto(gen::ClaseMov), "Operac. no sujeta (Información adicional)");
    v.focoCampo(gen::Nif);
    // This NIF is not among A1's customers, so the movements are stored with an empty NIF and
    // counter 0.
    escribir(v, gen::Nif, "X0000000T");
    v.focoCampo(gen::PorcentajeIva);
    QCoreApplication::processEvents();
    escribir(v, gen::PorcentajeIva, "10");
    // The click takes the focus from the rate field, so the typed 10 is in place before the store
    // reads it.
    clic(v.CmOp[1]);
    ASSERT_EQ(movimientos(), 6);
    db::Recordset rs = datos.apl().openRecordset("SELECT * FROM Movimientos");
    for (; !rs.eof(); rs.moveNext()) {
        // The rate is read from its field when storing, hence 10, while base and VAT keep the
        // generated 100 and 21: the store does not split the amounts again.
        EXPECT_EQ(rs.value("PorcentajeIva1").toMoneda(), m("10"));
        EXPECT_EQ(rs.value("CuotaIva1").toMoneda(), m("21"));
        EXPECT_EQ(rs.value("BaseImponible1").toMoneda(), m("100"));
        EXPECT_EQ(rs.value("ClaseMov").toString(), "L");
        EXPECT_EQ(rs.value("NifClienteProveedor").toString(), "");
        EXPECT_EQ(rs.value("ContadorClienteProveedor").toInt(), 0);
        // Concept 1's income flags on every line.
        for (int n = 1; n <= 5; ++n) EXPECT_EQ(rs.value(QStringLiteral("IRPF%1").arg(n)).toString(), "No");
    }
    EXPECT_FALSE(v.CmOp[1]->isEnabled());
}

TEST_F(GeneradorMovTest, UnFalloAlGrabarNoDejaNadaYSePuedeReintentar) {
    GeneradorPrueba v;
    abrir(v);
    hastaGenerado(v);
    v.ponerAntesDeFila([](std::size_t i) {
        // Index 4 is the fifth row, so four have already gone through when the error is thrown.
        // The count of 0 afterwards shows that the batch is undone as a whole.
        if (i == 4) throw db::DbError(3260, "Bloqueado por otro usuario", "Movimientos");
    });
    // The answer is queued before the click, as the message opens during it. When pendientes() is
    // back at 0, the message did appear.
    guion.esperarMensaje("bloqueado", Respuesta::Cancelar);
    clic(v.CmOp[1]);
    EXPECT_EQ(guion.pendientes(), 0);
    EXPECT_EQ(movimientos(), 0);
    EXPECT_TRUE(v.CmOp[1]->isEnabled());
    EXPECT_EQ(v.filas().size(), 6u);
    EXPECT_EQ(v.rejilla()->rowCount(), 6);
    EXPECT_TRUE(v.DbGrid->isEnabled());
    // The retry stores the batch once.
    v.ponerAntesDeFila({});
    // The empty function has removed the hook. Six movements and not ten mean that nothing was
    // left from the first try.
    clic(v.CmOp[1]);
    EXPECT_EQ(movimientos(), 6);
    EXPECT_FALSE(v.CmOp[1]->isEnabled());
}

TEST_F(GeneradorMovTest, UnaEdicionEnCursoCuentaAlGenerar) {
    GeneradorPrueba v;
    abrir(v);
    hastaGenerado(v);
    // A new amount typed and "&Generar" clicked without leaving the field.
    v.focoCampo(gen::Importe);
    QCoreApplication::processEvents();
    escribir(v, gen::Importe, "242");
    // Clicking the button completes the edit before OpGenerar reads the field, so the rows carry
    // 242 and not the earlier 121.
    clic(v.CmOp[2]);
    ASSERT_EQ(v.filas().size(), 6u);
    EXPECT_EQ(v.filas()[0].importe, m("242"));
    EXPECT_EQ(v.texto(gen::Importe), "242,00");
    // A rate emptied becomes 0 before the generation reads it.
    v.focoCampo(gen::PorcentajeIva);
    QCoreApplication::processEvents();
    escribir(v, gen::PorcentajeIva, "");
    alt(Qt::Key_G);
    EXPECT_EQ(v.texto(gen::PorcentajeIva), "0,00");
    // With both rates at 0 the divisor is 1, and the base takes the whole 242.
    EXPECT_EQ(v.filas()[0].base, m("242"));
}

TEST_F(GeneradorMovTest, ConceptoFueraDeLasEntradasSeRechazaAlGrabar) {
    GeneradorPrueba v;
    abrir(v);
    hastaGenerado(v);
    v.focoCampo(gen::NumConcepto);
    QCoreApplication::processEvents();
    escribir(v, gen::NumConcepto, "25");
    guion.esperarMensaje("El número de concepto ha de estar comprendido entre 1 y 13.");
    // The number is checked again when storing, since it may have been typed without Enter. The
    // rows are kept, so it can be corrected and the store repeated.
    alt(Qt::Key_R);
    EXPECT_EQ(guion.pendientes(), 0);
    EXPECT_EQ(movimientos(), 0);
    EXPECT_TRUE(v.CmOp[1]->isEnabled());
    // Typed with Enter, the number is refused at once and set to 1, even one the
    // list offers.
    escribir(v, gen::NumConcepto, "15");
    // A fragment of the message is enough for the script to match it.
    guion.esperarMensaje("comprendido entre 1 y 13.");
    intro(v, gen::NumConcepto);
    EXPECT_EQ(v.texto(gen::NumConcepto), "1");
    EXPECT_EQ(foco(), v.Cmp(gen::NumConcepto));
}

TEST_F(GeneradorMovTest, VolverAlCodigoDescartaLoGenerado) {
    GeneradorPrueba v;
    abrir(v);
    hastaGenerado(v);
    v.focoCampo(gen::Codigo);
    QCoreApplication::processEvents();
    EXPECT_TRUE(v.filas().empty());
    EXPECT_FALSE(v.CmOp[1]->isEnabled());
    EXPECT_FALSE(v.CmOp[2]->isEnabled());
    EXPECT_FALSE(v.DbGrid->isEnabled());
    // The grid keeps six rows but blanks them, so its row count here says nothing about filas(),
    // which is empty.
    EXPECT_EQ(v.rejilla()->rowCount(), 6);
    EXPECT_EQ(v.rejilla()->texto(0, 0), "");
    EXPECT_EQ(v.texto(gen::Importe), "0,00");
    EXPECT_EQ(v.texto(gen::Nif), "");
    // The default is back, not the Simplificado that came with the activity picked before.
    EXPECT_EQ(v.texto(gen::RegimenIva), "General");
    EXPECT_FALSE(v.Cmp(gen::Importe)->isEnabled());
    EXPECT_EQ(v.texto(gen::Codigo), "A1");
}

TEST_F(GeneradorMovTest, CodigoDesconocidoYContribuyenteSinActividades) {
    GeneradorPrueba v;
    abrir(v);
    escribir(v, gen::Codigo, "ZZ");
    guion.esperarMensaje("El código no existe.");
    intro(v, gen::Codigo);
    EXPECT_EQ(guion.pendientes(), 0);
    EXPECT_FALSE(v.Cmp(gen::TipoActividad)->isEnabled());
    // B2 exists but has no activity rows, so its name is shown and the search that follows has
    // nothing to list. The focus stays where it was and the parameters remain closed.
    escribir(v, gen::Codigo, "B2");
    intro(v, gen::Codigo);
    EXPECT_EQ(v.texto(gen::Nombre), "SIN ACTIVIDAD");
    guion.esperarMensaje("No existe información a presentar.");
    intro(v, gen::TipoActividad);
    EXPECT_EQ(guion.pendientes(), 0);
    EXPECT_EQ(guion.mostrados().back().titulo, "Buscar");
    EXPECT_EQ(foco(), v.Cmp(gen::TipoActividad));
    EXPECT_FALSE(v.CmOp[2]->isEnabled());
    EXPECT_FALSE(v.Cmp(gen::NumConcepto)->isEnabled());
}

TEST_F(GeneradorMovTest, BusquedasDeContribuyenteContrapartidaYConceptos) {
    // Deleted before the window opens, so that A1 has no concepts from the start.
    datos.apl().execute("DELETE FROM " + datos.apl().table("Conceptos"));
    GeneradorPrueba v;
    abrir(v);
    escribir(v, gen::Codigo, "");
    alAparecer<mnt::BrwMnt>([](mnt::BrwMnt& b) {
        b.situarEn(1);
        b.RetornaValor();
    });
    // Ctrl+L opens the search that belongs to the focused field: taxpayers from the code, concepts
    // from the number, customers from the NIF. Row 1 of the taxpayers is B2.
    tecla(v.Cmp(gen::Codigo), Qt::Key_L, Qt::ControlModifier);
    volver(v);
    EXPECT_EQ(v.texto(gen::Codigo), "B2");
    escribir(v, gen::Codigo, "A1");
    hastaParametros(v);
    // Without a concepts row nothing is listed; a typed number in range stands.
    EXPECT_FALSE(v.List1->isVisible());
    guion.esperarMensaje("No existen conceptos a presentar.");
    tecla(v.Cmp(gen::NumConcepto), Qt::Key_L, Qt::ControlModifier);
    EXPECT_EQ(guion.pendientes(), 0);
    escribir(v, gen::NumConcepto, "3");
    intro(v, gen::NumConcepto);
    EXPECT_EQ(v.texto(gen::Concepto), "");
    EXPECT_EQ(foco(), v.Cmp(gen::Descripcion));
    v.focoCampo(gen::Nif);
    QCoreApplication::processEvents();
    alAparecer<mnt::BrwMnt>([](mnt::BrwMnt& b) {
        b.situarEn(0);
        b.RetornaValor();
    });
    tecla(v.Cmp(gen::Nif), Qt::Key_L, Qt::ControlModifier);
    volver(v);
    EXPECT_EQ(v.texto(gen::Nif), "B12345678");
    EXPECT_EQ(v.texto(gen::NombreCli), "CLIENTE SIETE");
}

TEST(TextoRegimenGenerador, CodigosDelRegimen) {
    // X and an empty code give the same text as A, so that text also serves codes outside G, S, R,
    // E and A.
    const std::pair<const char*, const char*> casos[] = {{"G", "General"},   {"S", "Simplificado"},
                                                         {"R", "Recargo equivalencia"}, {"E", "Exento"},
                                                         {"A", "Agricultura y pesca"},  {"X", "Agricultura y pesca"},
                                                         {"", "Agricultura y pesca"}};
    for (const auto& [codigo, textoRegimen] : casos)
        EXPECT_EQ(entries::TextoRegimenGenerador(codigo), QString::fromUtf8(textoRegimen)) << codigo;
}

}  // namespace
}  // namespace tesmira::pruebas
