/*
 * Checks the printed detail of a module computation by laying the report out in memory and reading
 * its texts by control name. SetUp stores one activity row in the application database and puts
 * matching inputs in a field model; PrepararListarModulo then takes both, with the legal rates and
 * the row's code and counter. One test holds the laid-out and exported report against the row and
 * the computation, the other asks for a code that does not belong to the row.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "activities/listar_modulo.h"
#include "modulos_prueba.h"
#include "platform/report/layout.h"
#include "platform/report/report.h"
#include "shell/temas.h"

namespace tesmira::act {
namespace {

using pruebas::poner;

// Gathers the texts of one control over all pages, in page order. An empty list means that no text
// item bears that name, which is how the tests below recognise a blank.
QStringList textos(const report::Document& doc, const QString& control) {
    QStringList v;
    for (const auto& p : doc.pages)
        for (const report::TextItem* t : p.texts())
            if (t->control == control) v << t->text;
    return v;
}

class ListarModuloPrueba : public ::testing::Test {
protected:
    void SetUp() override {
        shell::AsignaColorAPL(1);
        db::Recordset rs = datos.apl().openTable(QStringLiteral("Modulos Empresariales"));
        rs.addNew();
        rs.setValue(QStringLiteral("Codigo"), "A01");
        rs.setValue(QStringLiteral("Epigrafe"), "6911");
        rs.setValue(QStringLiteral("Descripcion"), "RESTAURANTES DE UN TENEDOR");
        rs.setValue(QStringLiteral("Poblacion"), "SORIA");
        rs.setValue(QStringLiteral("Definicion1"), "Personal");
        rs.setValue(QStringLiteral("Definicion3"), "Mesas");
        // Module 1 has a price but zero units and yield, module 3 has all three values, and the
        // others are left unset, so one row gives both kinds of blank and a filled line.
        rs.setValue(QStringLiteral("Unidad1"), Moneda());
        rs.setValue(QStringLiteral("Precio1"), Moneda::desdeEntero(1000));
        rs.setValue(QStringLiteral("Rendimiento1"), Moneda());
        rs.setValue(QStringLiteral("Unidad3"), Moneda::desdeEntero(1));
        rs.setValue(QStringLiteral("Precio3"), Moneda::desdeEntero(1000));
        rs.setValue(QStringLiteral("Rendimiento3"), Moneda::desdeEntero(1000));
        rs.setValue(QStringLiteral("RendimientoPrevio"), Moneda::desdeEntero(1000));
        rs.setValue(QStringLiteral("DiasTrimestre2"), 45);
        rs.update();
        // The cursor is sent to the row just added, because Contador is not set above and has to
        // be read back from that row.
        rs.setBookmark(rs.lastModified());
        contador = rs.value(QStringLiteral("Contador")).toInt();
        rs.close();
        // The model agrees with the row: units in field 8 times the price in field 22, 1 ×
        // 1.000,00, give the yield of module 3. Field 6 stays empty, so no staff incentive lowers
        // it.
        poner(campos, {{0, "6911"}, {8, "1"}, {20, "1.000,00"}, {22, "1.000,00"}, {39, "0"}});
        for (int i = 6; i <= 12; ++i) CalRdtoModulo(campos, i);
    }

    pruebas::DatosPrueba datos;
    pruebas::LegalPrueba legal;
    mnt::ModeloCampos campos{QStringLiteral("ModulosEmpre")};
    EstadoModulos estado;
    qint64 contador = 0;
};

TEST_F(ListarModuloPrueba, DetalleDelCalculo) {
    const auto r = PrepararListarModulo(campos, estado, legal.rs(), datos.apl(),
                                        {"A01", contador, "A01 - RUIZ SOLA EVA", "Asesoría Ejemplo"});
    ASSERT_TRUE(r);
    // The computation ran first.
    EXPECT_EQ(estado.RdtoNetoModulos, "1000,00");
    EXPECT_EQ(r->caption(), "Detalle del Cálculo");
    EXPECT_EQ(r->tag().toString(), "Detalle del Cálculo");
    const report::Document doc = report::layOut(*r);
    EXPECT_EQ(textos(doc, "LbTitulo"), QStringList{"Detalle del Cálculo"});
    EXPECT_EQ(textos(doc, "LbEjer"), QStringList{"Ejercicio  2024"});
    EXPECT_EQ(textos(doc, "LbCodigo"), QStringList{"Código  A01 - RUIZ SOLA EVA"});
    EXPECT_EQ(textos(doc, "LbEmpresa"), QStringList{"Asesoría Ejemplo"});
    EXPECT_EQ(textos(doc, "txtEpigrafe"), QStringList{"6911"});
    EXPECT_EQ(textos(doc, "txDef3"), QStringList{"Mesas"});
    EXPECT_EQ(textos(doc, "txtUni3"), QStringList{"1,00"});
    EXPECT_EQ(textos(doc, "txtPrecio3"), QStringList{"1.000,00"});
    EXPECT_EQ(textos(doc, "txtRdto3"), QStringList{"1.000,00"});
    // Zero units and yields print blank; so does a module without a price.
    EXPECT_TRUE(textos(doc, "txtUni1").isEmpty());
    EXPECT_TRUE(textos(doc, "txtRdto1").isEmpty());
    EXPECT_EQ(textos(doc, "txtPrecio1"), QStringList{"1.000,00"});
    EXPECT_TRUE(textos(doc, "txtPrecio2").isEmpty());
    EXPECT_EQ(textos(doc, "LbRdtoNetoMin"), QStringList{"1.000,00"});
    EXPECT_EQ(textos(doc, "LbRdtoNetoMod"), QStringList{"1.000,00"});
    // The general reduction is 5%: 1.000,00 × 0,05 = 50,00, which leaves the 950,00 below. Neither
    // figure is in the stored row.
    EXPECT_EQ(textos(doc, "LbRedGen5"), QStringList{"50,00"});
    EXPECT_EQ(textos(doc, "LbRdtoNetoRed"), QStringList{"950,00"});
    EXPECT_EQ(textos(doc, "LbDiasTemporada"), QStringList{"(Nº días: 0)"});
    EXPECT_EQ(textos(doc, "LbExceso"), QStringList{"(100.000,00)"});
    // No day count was put in the model, so this 45 comes from the stored row.
    EXPECT_EQ(textos(doc, "txtDiasTrimestre2"), QStringList{"45"});
    ASSERT_EQ(r->exportFormats().size(), 2u);
    EXPECT_EQ(r->exportFormats()[0].key, "RptXls");

    // Only a run with this variable set leaves a PDF behind, in the folder the variable names.
    if (qEnvironmentVariableIsSet("TESMIRA_CAPTURAS"))
        r->exportPdf(qEnvironmentVariable("TESMIRA_CAPTURAS") + "/FModEmp2.pdf");
    QTemporaryDir dir;
    const QString ruta = dir.path() + "/detalle.txt";
    r->exportTo("RptDoc", ruta);
    QFile f(ruta);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString texto = QString::fromUtf8(f.readAll());
    EXPECT_TRUE(texto.contains("Reducción General  5%")) << texto.toStdString();
    EXPECT_TRUE(texto.contains("(Nº días: 0)"));
    EXPECT_TRUE(texto.contains("950,00"));
    EXPECT_TRUE(texto.contains("RENDIMIENTO NETO DE MODULOS"));
    EXPECT_TRUE(texto.contains("Trimestre 4"));
}

// The counter is that of the stored row but the code is not. The report still comes out, without a
// heading: the counter alone does not select the row.
TEST_F(ListarModuloPrueba, OtraFilaOtroCodigoNoSeLista) {
    const auto r = PrepararListarModulo(campos, estado, legal.rs(), datos.apl(), {"B02", contador, "", ""});
    const report::Document doc = report::layOut(*r);
    EXPECT_TRUE(textos(doc, "txtEpigrafe").isEmpty());
}

}  // namespace
}  // namespace tesmira::act
