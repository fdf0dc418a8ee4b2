/*
 * Tests the numbered income and expense concepts: reading and saving them per taxpayer, and
 * applying one to a movement. ElegirNumeroConcepto checks the typed number and either rejects it,
 * applies the concept or asks whether to create it; ResponderAltaConcepto takes the answer, and
 * TeclearDescripcionConcepto then names the new concept. Applying one copies its description and
 * its three flags (VAT, income tax, 347) into the movement, the flags into all five VAT lines. An
 * empty description is what marks a concept as not yet existing.
 */
#include "entries/conceptos_mov.h"

#include <gtest/gtest.h>

#include "entries/campos_mov.h"
#include "support/datos_prueba.h"

using namespace tesmira;
using namespace tesmira::entries;

namespace {

// Only expense concept 3 exists here. Its three flags differ from one another, so a mix-up between
// them would show.
ConceptosMov conUnGasto() {
    ConceptosMov c;
    for (auto& e : c) e.IVAGasto = e.RentaGasto = e.Gasto347 = e.IVAIngreso = e.RentaIngreso = e.Ingreso347 = "Sí";
    c[3].DescripcionGasto = "Seguros";
    c[3].IVAGasto = "Ex";
    c[3].RentaGasto = "Sí";
    c[3].Gasto347 = "No";
    return c;
}

}  // namespace

TEST(Conceptos, SinFilaDescripcionesVaciasYTodoSiYNadaQueGrabar) {
    pruebas::DatosPrueba datos;
    const ConceptosMov c = LlegirConceptos(datos.apl(), "A1");
    // Concepts are numbered from 1, and the loops and literals here use the number directly as the
    // index.
    for (int i = 1; i <= 20; ++i) {
        EXPECT_TRUE(c[i].DescripcionIngreso.isEmpty());
        EXPECT_EQ(c[i].IVAGasto, "Sí");
        EXPECT_EQ(c[i].Gasto347, "Sí");
    }
    // Nothing but defaults is not worth a row, so saving must not insert one.
    GrabarConceptos(datos.apl(), "A1", c);
    EXPECT_EQ(datos.apl().openRecordset("SELECT count(*) FROM Conceptos").value(0).toInt(), 0);

    ConceptosMov nuevo = c;
    nuevo[20].DescripcionGasto = "Varios";
    // The blanks around the code are dropped on saving; otherwise the read with "A1" would find
    // nothing.
    GrabarConceptos(datos.apl(), " A1 ", nuevo);
    const ConceptosMov leido = LlegirConceptos(datos.apl(), "A1");
    EXPECT_EQ(leido[20].DescripcionGasto, "Varios");
    EXPECT_EQ(leido[20].RentaGasto, "Sí");
    EXPECT_TRUE(leido[1].DescripcionGasto.isEmpty());  // a null column reads ""
}

TEST(Conceptos, AsignaConLlevaLosFlagsALasCincoLineasYLasExentasATipoCero) {
    mnt::ModeloCampos m = ModeloMov();
    m.ponerTexto(cmp::TipoIG, "Gasto");
    m.ponerTexto(cmp::NumConcepto, "3");
    for (int n = 1; n <= 5; ++n) m.ponerTexto(BaseLinea(n), "21,00");
    AsignaCon(m, conUnGasto(), 0);
    EXPECT_EQ(m.texto(cmp::Concepto), "Seguros");
    for (int n = 1; n <= 5; ++n) {
        EXPECT_EQ(m.texto(BaseLinea(n) + 5), "Ex") << n;
        EXPECT_EQ(m.texto(BaseLinea(n) + 6), "Sí") << n;
        EXPECT_EQ(m.texto(BaseLinea(n) + 7), "No") << n;
        // The "Ex" flag forces the rate from 21,00 to zero, so an exempt line cannot produce VAT.
        EXPECT_EQ(m.texto(BaseLinea(n)), "0,00") << n;
    }
    // A mirrored intra-community entry keeps what it has.
    mnt::ModeloCampos espejo = ModeloMov();
    espejo.ponerTexto(cmp::TipoIG, "Gasto");
    espejo.ponerTexto(cmp::NumConcepto, "3");
    // With a nonzero last argument the description stays blank even though concept 3 has one.
    AsignaCon(espejo, conUnGasto(), 7);
    EXPECT_EQ(espejo.texto(cmp::Concepto), "");
}

TEST(Conceptos, ElegirNumeroRechazaFueraDeRangoYPreguntaPorUnoNuevo) {
    const ConceptosMov c = conUnGasto();
    struct Caso { const char* tipo; const char* numero; PasoConcepto::Tipo paso; const char* texto; };
    // The upper limit depends on the type: 13 for income, 20 for expenses. A blank number is out
    // of range as well. Number 4 is within range but has no description, so the user is asked
    // instead of refused.
    const Caso casos[] = {
        {"Ingreso", "14", PasoConcepto::Tipo::Rechazado, "El número concepto de ingreso ha de estar comprendido entre 1 y 13."},
        {"Gasto", "21", PasoConcepto::Tipo::Rechazado, "El número concepto de gasto ha de estar comprendido entre 1 y 20."},
        {"Gasto", "", PasoConcepto::Tipo::Rechazado, "El número concepto de gasto ha de estar comprendido entre 1 y 20."},
        {"Gasto", "3", PasoConcepto::Tipo::Aplicado, ""},
        {"Gasto", "4", PasoConcepto::Tipo::PreguntarAlta, " Codigo de Concepto no existe.\n\n¿Desea dar de alta un nuevo Concepto?"},
    };
    for (const Caso& k : casos) {
        SCOPED_TRACE(std::string(k.tipo) + k.numero);
        mnt::ModeloCampos m = ModeloMov();
        m.ponerTexto(cmp::TipoIG, k.tipo);
        m.ponerTexto(cmp::NumConcepto, k.numero);
        const PasoConcepto p = ElegirNumeroConcepto(m, c, 0);
        EXPECT_EQ(p.tipo, k.paso);
        EXPECT_EQ(p.texto, QString::fromUtf8(k.texto));
        if (k.paso == PasoConcepto::Tipo::Rechazado) {
            EXPECT_EQ(m.texto(cmp::NumConcepto), "0");
        }
    }
    mnt::ModeloCampos m = ModeloMov();
    m.ponerTexto(cmp::NumConcepto, "4");
    int graConcep = 0;
    // A No only blanks the number. A Yes sets graConcep to 1, the caller's sign that a new concept
    // is to be saved.
    ResponderAltaConcepto(m, false, graConcep);
    EXPECT_EQ(m.texto(cmp::NumConcepto), "");
    EXPECT_EQ(graConcep, 0);
    ResponderAltaConcepto(m, true, graConcep);
    EXPECT_EQ(graConcep, 1);
}

TEST(Conceptos, ConNumAdqSoloSeRellenanLosCamposVacios) {
    mnt::ModeloCampos m = ModeloMov();
    m.ponerTexto(cmp::TipoIG, "Gasto");
    m.ponerTexto(cmp::NumConcepto, "3");
    m.ponerTexto(cmp::Concepto, "Propio");
    ElegirNumeroConcepto(m, conUnGasto(), 5);
    EXPECT_EQ(m.texto(cmp::Concepto), "Propio");
    EXPECT_EQ(m.texto(33), "Ex");
    EXPECT_EQ(m.texto(73), "Ex");
}

TEST(Conceptos, LaDescripcionTecleadaNombraSoloUnConceptoNuevo) {
    ConceptosMov c = conUnGasto();
    // Set to "No" beforehand to prove that naming a new concept also resets its flags to "Sí".
    c[4].IVAGasto = "No";
    mnt::ModeloCampos m = ModeloMov();
    m.ponerTexto(cmp::TipoIG, "Gasto");
    m.ponerTexto(cmp::NumConcepto, "4");
    m.ponerTexto(cmp::Concepto, "Alquiler");
    TeclearDescripcionConcepto(m, c);
    EXPECT_EQ(c[4].DescripcionGasto, "Alquiler");
    EXPECT_EQ(c[4].IVAGasto, "Sí");
    m.ponerTexto(cmp::NumConcepto, "3");
    m.ponerTexto(cmp::Concepto, "Otro nombre");
    TeclearDescripcionConcepto(m, c);
    EXPECT_EQ(c[3].DescripcionGasto, "Seguros");
}

TEST(Conceptos, ListaDeIngresosParaEnTreceElementos) {
    ConceptosMov c;
    for (int i = 1; i <= 20; ++i) c[i].DescripcionIngreso = "Ing" + QString::number(i);
    // A description of blanks counts as empty and is skipped. The limit of 13 applies to the
    // entries listed, not to the concept numbers, so without number 2 the list runs up to 14.
    c[2].DescripcionIngreso = " ";
    const QStringList ingresos = CargarListaConceptos(c, false);
    ASSERT_EQ(ingresos.size(), 13);
    EXPECT_EQ(ingresos[0], "01-  Ing1");
    EXPECT_EQ(ingresos[1], "03-  Ing3");
    EXPECT_EQ(ingresos[12], "14-  Ing14");
    c[7].DescripcionGasto = "Luz";
    EXPECT_EQ(CargarListaConceptos(c, true), QStringList{"07-  Luz"});
}
