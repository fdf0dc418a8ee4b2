// The business activity block of model 131 written from "Modulos Empresariales" of
// a scratch year database, checked field by field against the agency's 2024 record
// design of the activity page.
#include <gtest/gtest.h>

#include "forms/impreso_prueba.h"
#include "output/colocar_campos.h"
#include "support/extraccion_diseno.h"
#include "shell/errores.h"
#include "support/datos_prueba.h"
#include "support/dialogos_guion.h"

namespace tesmira::pruebas {
namespace {

// The path is built from a macro set at compile time, so the test finds the extracted design
// whatever folder it is run from. The literals on both sides of the macro join into one string.
const QString kDiseno131 = QStringLiteral(
    TESMIRA_SOURCE_DIR "/tests/fixtures/aeat-2024/131/06-131-ejercicios-2024-actualizado-13-12-24-180-kb-xlsx.xlsx.extracted.md");

// Each test gets its own database, form and layout table. SetUp stores two activities and keeps
// their counters. A test passes a counter, a quarter and a share to colocar, which runs the real
// placer over a one-descriptor layout, and then reads the record by position.
class Actividad131 : public ::testing::Test {
protected:
    void SetUp() override {
        // The activity of another taxpayer comes first, so its counter is taken.
        otra = alta("B02", {{"Epigrafe", "722"}});
        // The values are picked so that each conversion shows. "Sí" and "No" must come out as
        // codes 1 and 2, and 0.005 sits on the half cent. DiasTrimestre1 has 45 days while
        // DiasTrimestre3 holds 0, which must give way to the calendar's days. Columns left out,
        // such as Rendimiento2, check what an unset value writes.
        contador = alta("A01", {{"Epigrafe", "6919"},
                                {"DiasTemporada", 120},
                                {"AnoInicioActividad", 2023},
                                {"CeutaMelilla", QStringLiteral("Sí")},
                                {"Local", "No"},
                                {"NumeroVehiculos", 1},
                                {"CapacidadCarga", QStringLiteral("Sí")},
                                {"HabitantesMunicipio", 3},
                                {"NumeroBateas", 0},
                                {"ForzarPorcentaje", 5.5},
                                {"HorasNormalesMod1", 1800},
                                {"Horas40Mod1", 900},
                                {"HorasConvenioMod1", 1780},
                                {"HorasRestoMod2", 350},
                                {"HorasNoAsaMod2", 1800},
                                {"HorasNOAsa40Mod2", 12},
                                {"CapacidadMesas1", 4},
                                {"NumeroMesas1", 10},
                                {"CapacidadMesas2", 2},
                                {"Unidad1", 1.5},
                                {"Rendimiento1", 12345.67},
                                {"Unidad7", 2},
                                {"Rendimiento7", 0.005},
                                {"IncentivosEmpleo", 100},
                                {"IndiceEspecial", 0.9},
                                {"IndicePequeñaDimension", 1},
                                {"Exceso", 1.2},
                                {"IndiceInicioActividad", 0.75},
                                {"DiasTrimestre1", 45},
                                {"DiasTrimestre3", 0}});
    }

    // Adds one activity and returns its counter. Contador is not among the values written, so it
    // is read back as the table's highest. This holds only while the newest row has the largest
    // counter and nothing else adds rows in between.
    long alta(const char* codigo, std::vector<std::pair<const char*, db::Value>> valores) {
        db::Recordset rs = datos.apl().openTable("Modulos Empresariales", "Principal");
        rs.addNew();
        rs.setValue("Codigo", QString::fromUtf8(codigo));
        for (const auto& [c, v] : valores) rs.setValue(QString::fromUtf8(c), v);
        rs.update();
        db::Recordset q = datos.apl().openRecordset(
            "SELECT MAX(Contador) AS n FROM " + datos.apl().table("Modulos Empresariales"), {},
            db::RecordsetType::Snapshot);
        return static_cast<long>(q["n"].toDouble());
    }

    // Places the activity of `casilla57` in the page-2 record of a 131 whose quarter
    // (box 48) and share (box 51) are given.
    bool colocar(double casilla57, int trimestre, double participacion, QString& registro, int& marca) {
        // The three boxes sit on page 1 although the record placed is that of page 2, so the
        // placer has to fetch them across pages. The form is rebuilt on each call, and nothing
        // stays from an earlier one.
        im = impresoDe(2, {{1, 0, 48, "N"}, {1, 1, 51, "N"}, {1, 2, 57, "N"}});
        im.celda(1, 48)->ValorNume = trimestre;
        im.celda(1, 51)->ValorNume = participacion;
        im.celda(1, 57)->ValorNume = casilla57;
        tabla.dimensionar(output::kUltimaFilaDiseno, 2);
        // One descriptor stands for the whole block: source code 131D, box 57, start 13, length 4,
        // source page 1. Its row and page here must match the first two arguments of
        // ColocarCamposRegistro below, or the placer would look at another cell of the table.
        tabla(2, 2) = *output::LeerCampoDiseno(QStringLiteral("1,0,0,131D,N,57,,0,0,0,,,13,4,1"));
        output::EntornoColocacion entorno;
        entorno.impreso = &im;
        entorno.apl = &datos.apl();
        // The taxpayer is A01, owner of the activity kept in contador. The one kept in otra
        // belongs to B02 and must not be found under this code.
        entorno.contribuyente.poner("Codigo", QStringLiteral("A01"));
        output::ColocadorCampos c(tabla, entorno);
        return c.ColocarCamposRegistro(2, 2, registro, marca, "0.000", "131", 4);
    }

    // Members are built in the order they are declared, and instalado takes guion, so guion has to
    // stay above it.
    DialogosGuion guion;
    InstalarDialogos instalado{guion};
    DatosPrueba datos;
    forms::ImpresoAbierto im;
    output::TablaDiseno tabla;
    long contador = 0;
    long otra = 0;
};

TEST_F(Actividad131, EveryFieldOfTheBlockIsTheDesignsField) {
    // By the design's field number: what this activity writes there.
    const std::map<int, QString> esperado{
        {6, "6919"}, {7, "1"}, {8, "5000"}, {9, "120"}, {10, "2023"}, {11, "1"}, {12, "2"}, {13, "01"},
        {14, " "}, {15, " "}, {16, "1"}, {17, "3"}, {18, "0"}, {19, "   "}, {20, "0"}, {21, "0"}, {22, "0550"},
        {23, "0001800"}, {24, "0000000"}, {25, "0000900"}, {26, "1780"}, {27, "0000350"}, {28, "0000000"},
        {29, "0000000"}, {30, "0000"}, {31, "1800"}, {32, "0000"}, {33, "0000012"}, {34, "04"}, {35, "0010"},
        {36, "02"}, {37, "0000"}, {38, "00"}, {39, "0000"}, {40, "00"}, {41, "0000"},
        {42, "0000000150"}, {43, "00000000001234567"}, {44, "0000000000"}, {45, "00000000000000000"},
        {46, "0000000000"}, {47, "00000000000000000"}, {48, "0000000000"}, {49, "00000000000000000"},
        {50, "0000000000"}, {51, "00000000000000000"}, {52, "0000000000"}, {53, "00000000000000000"},
        {54, "0000000200"}, {55, "00000000000000001"}, {56, "0000010000"}, {57, "0000000000"}, {58, "0090"},
        {59, "0100"}, {60, "0000"}, {61, "0120"}, {62, "0075"}, {63, "0000000000"}, {64, "0000000000"},
        {65, "92"}, {66, "0"}, {67, "0000000000"}};
    // The record starts blank, so a field outside the block that is still blank afterwards was not
    // written.
    QString registro(598, QLatin1Char(' '));
    int marca = 0;
    ASSERT_TRUE(colocar(contador, 3, 50, registro, marca));
    EXPECT_EQ(marca, -1);

    const TablasExtraccion tablas = leerExtraccion(kDiseno131);
    ASSERT_EQ(tablas.count("DPA"), 1u);
    int vistos = 0;
    for (const auto& [n, campo] : tablas.at("DPA")) {
        // The design counts positions from 1 and mid() from 0, hence the subtraction of one in
        // each read. The block runs from 13 to 397, both included.
        if (campo.posicion < 13 || campo.posicion > 397) {
            // Outside the block: untouched.
            EXPECT_EQ(registro.mid(campo.posicion - 1, campo.longitud).trimmed(), QString()) << n;
            continue;
        }
        ++vistos;
        const auto it = esperado.find(n);
        ASSERT_NE(it, esperado.end()) << "design field " << n << " at " << campo.posicion;
        // The width is checked before the text, so a wrong expectation is told apart from a wrong
        // record.
        ASSERT_EQ(it->second.size(), campo.longitud) << "design field " << n;
        EXPECT_EQ(registro.mid(campo.posicion - 1, campo.longitud).toStdString(), it->second.toStdString())
            << "design field " << n << " at " << campo.posicion;
    }
    // The loop walks the design's fields, so an expected field that the design lacks would go
    // unnoticed without this count.
    EXPECT_EQ(vistos, static_cast<int>(esperado.size()));
}

TEST_F(Actividad131, DaysOfTheQuarterAndTheWholeShare) {
    struct Caso {
        int trimestre;
        double participacion;
        const char* dias;
        const char* reparto;
    };
    // Quarter 1 has 45 days stored and keeps them. Quarters 2 and 4 have none and get the
    // calendar's 91 and 92. A share of 100 is written as 0000, like a share of 0; with two
    // decimals it would need five digits, and the field has four.
    for (const Caso& k : {Caso{1, 100, "45", "0000"}, Caso{2, 25.5, "91", "2550"}, Caso{4, 0, "92", "0000"}}) {
        SCOPED_TRACE(k.trimestre);
        QString registro(598, QLatin1Char(' '));
        int marca = 0;
        ASSERT_TRUE(colocar(contador, k.trimestre, k.participacion, registro, marca));
        // Offset 384 is position 385, the two digits of the quarter's days. Offset 17 is position
        // 18, where the share starts after the four digits of the epigraph and one mark.
        EXPECT_EQ(registro.mid(384, 2).toStdString(), k.dias);
        EXPECT_EQ(registro.mid(17, 4).toStdString(), k.reparto);
    }
}

TEST_F(Actividad131, AFieldThatDoesNotFitLeavesTheRecordAsItWas) {
    // The forced share is written after the epigraph and a dozen marks of the block.
    const long grande = alta("A01", {{"Epigrafe", "6919"}, {"CeutaMelilla", QStringLiteral("Sí")}, {"ForzarPorcentaje", 1000}});
    QStringList informes;
    // Rejecting the report from the observer closes it without a user, and its text is kept for
    // the checks below.
    shell::ponerObservadorPresentarError([&](shell::PresentarError& v) {
        informes << v.Mensaje();
        v.reject();
    });
    // Dots instead of blanks: a blank or a zero written by mistake would show.
    QString registro(598, QLatin1Char('.'));
    int marca = 0;
    // 1000 with two decimals is 100000, six digits for a field of four. The failure comes when
    // earlier fields of the block have already been worked out, so the checks below demand all or
    // nothing: neither the record nor the flag may keep a partial result.
    EXPECT_FALSE(colocar(grande, 3, 50, registro, marca));
    // The observer holds a reference to informes, a local, so it is removed before the test can
    // return.
    shell::ponerObservadorPresentarError(nullptr);
    EXPECT_EQ(registro, QString(598, QLatin1Char('.')));
    EXPECT_EQ(marca, 0);
    ASSERT_EQ(informes.size(), 1);
    EXPECT_TRUE(informes[0].contains(QStringLiteral("no cabe"))) << informes[0].toStdString();
}

TEST_F(Actividad131, NoActivityOfTheTaxpayerWritesNothing) {
    // Another taxpayer's counter, one that does not exist, and none.
    for (double c : {static_cast<double>(otra), static_cast<double>(contador + 10), 0.0}) {
        SCOPED_TRACE(c);
        QString registro(598, QLatin1Char('.'));
        int marca = 0;
        // Finding no activity is not an error: the call succeeds, and only the untouched record
        // and flag tell that nothing was placed. The counter plus 10 cannot exist because contador
        // was the last one given out.
        EXPECT_TRUE(colocar(c, 3, 100, registro, marca));
        EXPECT_EQ(registro, QString(598, QLatin1Char('.')));
        EXPECT_EQ(marca, 0);
    }
}

}  // namespace
}  // namespace tesmira::pruebas
