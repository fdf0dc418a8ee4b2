// The sources tied to fixed boxes read the boxes of the shipped layouts: returns
// stored in Liquidaciones, loaded as the forms panel loads them, then placed.
#include <gtest/gtest.h>

#include "forms/liquidaciones.h"
#include "output/colocar_campos.h"
#include "shell/errores.h"
#include "support/datos_prueba.h"
#include "support/dialogos_guion.h"

namespace tesmira::pruebas {
namespace {

using namespace forms;

class FuentesEnImpresosReales : public ::testing::Test {
protected:
    void SetUp() override {
        ws = std::make_unique<db::Workspace>();
        gen = &ws->openDatabase(datos.rutaGen(), "gen");
        apl = &ws->openDatabase(datos.rutaApl(), "apl");
        legal = &ws->openDatabase(QStringLiteral(TESMIRA_PROGRAMA_DIR "/2024/_LEGAL24.MDB"), "legal",
                                  {.readOnly = true});
        ASSERT_TRUE(AbrirFicheros(*apl, *legal, f));
        db::Recordset c = gen->openTable("Contribuyentes", "Principal");
        c.addNew();
        c.setValue("Codigo", "A01");
        c.setValue("Nif", "12345678Z");
        c.setValue("Apellido1", "GARCIA");
        c.setValue("IVAMensual", "No");
        c.update();
        c.seek("=", {QStringLiteral("A01")});
        contribuyente = FilaDatos::desde(c);
    }

    void guardar(const QString& modelo, int hoja, int casilla, double nume, const QString& alfa = QString()) {
        apl->execute("INSERT INTO " + apl->table("Liquidaciones") +
                         " (Codigo, Modelo, Tipo, Hoja, IndexCampo, TipoCampo, ValorNume, ValorAlfa)"
                         " VALUES ('EA01', ?, '1', ?, ?, 'N', ?, ?)",
                     {modelo + "E", hoja, casilla, nume, alfa});
    }

    // The first-quarter return of the model, as stored.
    void cargar(ImpresoAbierto& im, const QString& modelo) {
        ContextoImpreso ctx;
        ctx.Modelo = modelo;
        ctx.EtiquetaModelo = "T" + modelo;
        ctx.Periodo = "1";
        ctx.TipoDeclarante = "E";
        ctx.Clave = "A01";
        ctx.Seleccion = "E,1," + QStringLiteral("A01").leftJustified(9);
        ctx.Contribuyente = contribuyente;
        ctx.Hoy = QDate(2024, 4, 10);
        ASSERT_TRUE(CargarImpreso(im, ctx, f));
    }

    // One field on page `hoja` placed into a blank record of 600 positions.
    QString colocar(const ImpresoAbierto& im, const QString& modelo, int hoja, const QString& linea, int& marca,
                    bool bien = true) {
        output::TablaDiseno tabla;
        tabla.dimensionar(output::kUltimaFilaDiseno, 7);
        tabla(2, hoja) = *output::LeerCampoDiseno(linea);
        output::EntornoColocacion entorno;
        entorno.impreso = &im;
        entorno.apl = apl;
        entorno.contribuyente = contribuyente;
        output::ColocadorCampos c(tabla, entorno);
        QString registro(600, QLatin1Char(' '));
        EXPECT_EQ(c.ColocarCamposRegistro(hoja, 2, registro, marca, "0.000", modelo, 4), bien);
        return registro;
    }

    DialogosGuion guion;
    InstalarDialogos instalado{guion};
    DatosPrueba datos{false};
    std::unique_ptr<db::Workspace> ws;
    db::Database* gen = nullptr;
    db::Database* apl = nullptr;
    db::Database* legal = nullptr;
    FicherosImpreso f;
    FilaDatos contribuyente;
};

TEST_F(FuentesEnImpresosReales, RefundAccountMarksOf303) {
    // The refund of page 7 box 36, then the account abroad in the SEPA area (box 19), then
    // outside it (box 21).
    guardar("303", 7, 36, 250);
    struct Paso {
        int casilla;
        const char* esperado;
    };
    for (const Paso& p : {Paso{0, "1"}, Paso{19, "2"}, Paso{21, "3"}}) {
        SCOPED_TRACE(p.casilla);
        if (p.casilla) guardar("303", 7, p.casilla, 0, "X");
        ImpresoAbierto im;
        cargar(im, "303");
        ASSERT_NE(im.celda(7, 19), nullptr);
        ASSERT_NE(im.celda(7, 21), nullptr);
        int marca = 0;
        const QString r = colocar(im, "303", 7, "1,0,0,303A,A,36,,0,0,0,,,5,1,", marca);
        EXPECT_EQ(r.mid(4, 1).toStdString(), p.esperado);
        EXPECT_EQ(marca, -1);
    }
}

TEST_F(FuentesEnImpresosReales, AFixedBoxTheFormLacksStopsThePlacement) {
    // The 303 refund marks asked of a 130, which has no page 7.
    guardar("130", 1, 15, 80);
    ImpresoAbierto im;
    cargar(im, "130");
    QStringList informes;
    shell::ponerObservadorPresentarError([&](shell::PresentarError& v) {
        informes << v.Mensaje();
        v.reject();
    });
    int marca = 0;
    const QString r = colocar(im, "130", 1, "1,0,0,303A,A,15,,0,0,0,,,5,1,", marca, false);
    shell::ponerObservadorPresentarError(nullptr);
    EXPECT_EQ(r, QString(600, QLatin1Char(' ')));
    EXPECT_EQ(marca, 0);
    ASSERT_EQ(informes.size(), 1);
    EXPECT_TRUE(informes[0].contains("La casilla 19 de la página 7 del modelo 130 no existe en el impreso."))
        << informes[0].toStdString();
}

TEST_F(FuentesEnImpresosReales, ActivityOf131ReadsQuarterAndShareOfTheRealForm) {
    db::Recordset rs = apl->openTable("Modulos Empresariales", "Principal");
    rs.addNew();
    rs.setValue("Codigo", "A01");
    rs.setValue("Epigrafe", "6721");
    rs.setValue("DiasTrimestre1", 45);
    rs.setValue("DiasTrimestre2", 60);
    rs.update();
    rs.close();
    db::Recordset q = apl->openRecordset("SELECT Contador FROM " + apl->table("Modulos Empresariales"), {},
                                         db::RecordsetType::Snapshot);
    const double contador = q["Contador"].toDouble();
    guardar("131", 1, 48, 1);
    guardar("131", 1, 51, 50);
    guardar("131", 1, 57, contador);
    ImpresoAbierto im;
    cargar(im, "131");
    ASSERT_DOUBLE_EQ(im.numero(1, 57), contador);
    int marca = 0;
    const QString r = colocar(im, "131", 2, "1,0,0,131D,N,57,,0,0,0,,,13,4,1", marca);
    EXPECT_EQ(marca, -1);
    EXPECT_EQ(r.mid(12, 4).toStdString(), "6721");
    EXPECT_EQ(r.mid(17, 4).toStdString(), "5000");  // the share of box 51
    EXPECT_EQ(r.mid(384, 2).toStdString(), "45");   // the days of quarter 1 (box 48)
}

}  // namespace
}  // namespace tesmira::pruebas
