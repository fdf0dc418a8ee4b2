// Deleting a taxpayer: every row that hangs on its code goes, in one transaction,
// and nothing of a taxpayer whose code only looks alike.
#include <gtest/gtest.h>

#include "maintenance/borrar_contribuyente.h"
#include "maintenance/consultas.h"
#include "mnt_prueba.h"

namespace tesmira::pruebas {
namespace {

class BorrarContribuyente : public ::testing::Test {
protected:
    void SetUp() override {
        db::Database& gen = entorno.datos.gen();
        db::Database& apl = entorno.datos.apl();
        for (const char* c : {"123", "E123"}) {
            insertar(gen, "Contribuyentes", {{"Codigo", c}, {"Apellido1", "X"}});
            insertar(gen, "Avisos", {{"Codigo", c}, {"Modelo", "303"}});
            insertar(gen, "Historico", {{"Codigo", c}, {"Modelo", "303"}});
            for (const QString& t : mnt::TablasBorrarContribuyente()) insertar(apl, t, {{"Codigo", c}});
            // The taxpayer's stored returns carry "E" + code.
            insertar(apl, "Liquidaciones",
                     {{"Codigo", QStringLiteral("E") + c}, {"Modelo", "303"}, {"Tipo", "1"}, {"Hoja", 1},
                      {"IndexCampo", 1}});
        }
        // A partner's return and a row of a table that is not the taxpayer's.
        insertar(apl, "Liquidaciones",
                 {{"Codigo", "S12345678Z"}, {"Modelo", "130"}, {"Tipo", "1"}, {"Hoja", 1}, {"IndexCampo", 1}});
    }

    // Rows of the code in every table the delete touches (its returns under "E" + code).
    qint64 filasDe(const QString& codigo) {
        db::Database& gen = entorno.datos.gen();
        db::Database& apl = entorno.datos.apl();
        qint64 n = 0;
        for (const char* t : {"Contribuyentes", "Avisos", "Historico"}) n += contar(gen, t, "Codigo = ?", {codigo});
        for (const QString& t : mnt::TablasBorrarContribuyente()) n += contar(apl, t, "Codigo = ?", {codigo});
        return n + contar(apl, "Liquidaciones", "Codigo = ?", {QStringLiteral("E") + codigo});
    }

    db::Recordset contribuyente(const QString& codigo) {
        db::Recordset rs = entorno.datos.gen().openTable("Contribuyentes", "Principal");
        EXPECT_TRUE(mnt::SituarContribuyente(rs, codigo));
        return rs;
    }

    EntornoMnt entorno;
};

TEST_F(BorrarContribuyente, TheListCoversTheYearTablesOfTheCodeAndItsPresentedReturns) {
    const QStringList t = mnt::TablasBorrarContribuyente();
    for (const char* n : {"Actividades Directas", "Bienes Inversion", "ClientesProveedores", "Conceptos", "Iva",
                          "Modulos Agrarios", "Modulos Empresariales", "Movimientos", "Socios", "CodigosTraspasados",
                          "Datos 214", "IGIC", "Representantes", "Perceptores190", "ModelosPresentados"})
        EXPECT_TRUE(t.contains(QString::fromLatin1(n))) << n;
    // Stored returns are deleted by their own key, never by the plain code.
    EXPECT_FALSE(t.contains("Liquidaciones"));
}

TEST_F(BorrarContribuyente, DeletingE123LeavesTaxpayer123AndItsReturns) {
    const qint64 de123 = filasDe("123");
    ASSERT_EQ(de123, 3 + 15 + 1);
    db::Recordset rs = contribuyente("E123");
    mnt::BorrarContribuyente(entorno.datos.gen(), entorno.datos.apl(), rs, "E123");
    EXPECT_EQ(filasDe("E123"), 0);
    EXPECT_EQ(contar(entorno.datos.apl(), "Liquidaciones", "Codigo = ?", {"EE123"}), 0);
    EXPECT_EQ(filasDe("123"), de123);
    EXPECT_EQ(contar(entorno.datos.apl(), "Liquidaciones", "Codigo = ?", {"E123"}), 1);
    EXPECT_EQ(contar(entorno.datos.apl(), "Liquidaciones", "Codigo = ?", {"S12345678Z"}), 1);
    EXPECT_EQ(entorno.datos.ws().transactionLevel(), 0);
}

TEST_F(BorrarContribuyente, AFailureBringsBackEveryRow) {
    const qint64 antes = filasDe("123");
    // The recordset has no current row: the last step fails after the others ran.
    db::Recordset rs = entorno.datos.gen().openTable("Contribuyentes", "Principal");
    rs.seek("=", {"NOEXISTE"});
    EXPECT_THROW(mnt::BorrarContribuyente(entorno.datos.gen(), entorno.datos.apl(), rs, "123"), db::DbError);
    EXPECT_EQ(filasDe("123"), antes);
    EXPECT_EQ(entorno.datos.ws().transactionLevel(), 0);
}

TEST_F(BorrarContribuyente, ACodeOtherThanTheCurrentRowDeletesNothing) {
    // The code field was edited to another taxpayer's code before Delete.
    const qint64 de123 = filasDe("123"), deE123 = filasDe("E123");
    db::Recordset rs = contribuyente("123");
    EXPECT_THROW(mnt::BorrarContribuyente(entorno.datos.gen(), entorno.datos.apl(), rs, "E123"), db::DbError);
    EXPECT_EQ(filasDe("123"), de123);
    EXPECT_EQ(filasDe("E123"), deE123);
    EXPECT_EQ(entorno.datos.ws().transactionLevel(), 0);
}

TEST_F(BorrarContribuyente, TheCodeMatchesTheRowWithoutRegardToCaseOrBlanks) {
    insertar(entorno.datos.gen(), "Contribuyentes", {{"Codigo", "abc"}, {"Apellido1", "X"}});
    insertar(entorno.datos.apl(), "Socios", {{"Codigo", "abc"}});
    db::Recordset rs = contribuyente("abc");
    mnt::BorrarContribuyente(entorno.datos.gen(), entorno.datos.apl(), rs, " ABC ");
    EXPECT_EQ(filasDe("abc"), 0);
    EXPECT_EQ(filasDe("123"), 3 + 15 + 1);
}

}  // namespace
}  // namespace tesmira::pruebas
