/*
 * Checks the overview of a taxpayer's tax returns: a text per quarter for the periodic models and
 * a done or pending mark for the informative ones. Stored cells are read into a result structure,
 * which then fills the report labels. An individual's cells are found under "E" plus the code; for
 * a civil partnership, models 130 and 131 are read under "S" plus the tax number of its partners,
 * added up and listed in a block of their own. The last test goes from the menu option to the
 * page, choosing the taxpayer in the browse.
 */
#include <QDir>
#include <QTest>

#include "entorno_listados.h"
#include "listings/libros_iva.h"
#include "listings/resumen_liquidaciones.h"
#include "maintenance/brw_mnt.h"
#include "platform/report/layout.h"
#include "platform/report/render.h"
#include "platform/report/report.h"

namespace tesmira::pruebas {
namespace {

using listados::LeerResumenLiquidaciones;
using listados::ResumenLiquidaciones;
using listados::TextosTrimestre;

const QString kNo = QStringLiteral("No realizado");
const QString kSin = QStringLiteral("Sin actividad");

// A1 files its own returns; P7 is a civil partnership.
class ResumenLiquidacionesTest : public EntornoListados {
protected:
    void SetUp() override {
        EntornoListados::SetUp();
        db::Database& gen = datos.gen();
        // The partnership flag of P7 is bound as a parameter, decoded from UTF-8, because it
        // carries an accent; the plain "No" of A1 can stay in the statement.
        sql(gen, "INSERT INTO " + gen.table("Contribuyentes") +
                     " (Codigo, Nif, Apellido1, Apellido2, Nombre, SociedadCivil, Apl1) VALUES "
                     "('A1', '12345678Z', 'GARCIA', 'LOPEZ', 'ANA', 'No', 1), "
                     "('P7', 'J1234567A', 'HERMANOS SL', ' ', ' ', ?, 1)",
            {QString::fromUtf8("Sí")});
        abrirContribuyentes();
    }
    // One stored cell; a null value when `valor` is nullopt.
    void celda(const QString& clave, const QString& modelo, const QString& tipo, int hoja, int casilla,
               std::optional<double> valor) {
        // A missing value is stored as a database null and not as zero, so that the tests can tell
        // a null cell from an absent one.
        sql(datos.apl(),
            "INSERT INTO " + datos.apl().table("Liquidaciones") +
                " (Codigo, Modelo, Tipo, Hoja, IndexCampo, TipoCampo, ValorNume, ValorAlfa) VALUES (?, ?, ?, ?, ?, "
                "'D', ?, '')",
            {clave, modelo, tipo, hoja, casilla, valor ? db::Value(*valor) : db::Value()});
    }
    // The partners belong to P7 and share second surname and first name, so only the first surname
    // tells them apart in the expected names. Their return cells are stored under "S" plus this
    // tax number.
    void socio(int contador, const QString& nif, const QString& apellido) {
        sql(datos.apl(),
            "INSERT INTO " + datos.apl().table("Socios") +
                " (Codigo, Contador, Nif, Apellido1, Apellido2, Nombre) VALUES ('P7', ?, ?, ?, 'RUIZ', 'JUAN')",
            {contador, nif, apellido});
    }
    // The partnership flag is passed in by the test and not taken from the taxpayer row, so either
    // way of reading can be tried with any code.
    ResumenLiquidaciones leer(const QString& codigo, const QString& sociedad) {
        return LeerResumenLiquidaciones(datos.apl(), codigo, sociedad);
    }
    static TextosTrimestre t(const char* a, const char* b, const char* c, const char* d) {
        return {QString::fromUtf8(a), QString::fromUtf8(b), QString::fromUtf8(c), QString::fromUtf8(d)};
    }
    static QString et(report::Report& r, const QString& nombre) { return r.detail().control(nombre).caption(); }
    static bool visible(report::Report& r, const QString& nombre) { return r.detail().control(nombre).visible(); }
};

// With nothing stored, a quarter that applies reads "No realizado" and one that does not is empty:
// 310 has no fourth quarter and 311 has only that one. Informative models hold two marks, done
// first and pending second.
TEST_F(ResumenLiquidacionesTest, NadaGuardado) {
    const ResumenLiquidaciones r = leer("A1", "No");
    for (int m : {110, 115, 303, 420, 421, 130, 131}) EXPECT_EQ(r.periodicas.at(m), t("No realizado", "No realizado", "No realizado", "No realizado")) << m;
    EXPECT_EQ(r.periodicas.at(310), t("No realizado", "No realizado", "No realizado", ""));
    EXPECT_EQ(r.periodicas.at(311), t("", "", "", "No realizado"));
    for (int m : listados::kModelosInformativos) {
        EXPECT_EQ(r.informativas.at(m)[0], " ") << m;
        EXPECT_EQ(r.informativas.at(m)[1], "X") << m;
    }
    EXPECT_EQ(r.modeloSocios, 0);
    EXPECT_TRUE(r.conSocios.empty());
}

// A quarter shows a result only if the cell has the right key, model, one-digit quarter, page and
// box. For 303 that is page 4, box 34, so the 99 on page 1 leaves the fourth quarter as not done.
// A cell that exists with zero or null means no activity, while a negative result is printed as it
// is.
TEST_F(ResumenLiquidacionesTest, ResultadoDeCadaTrimestre) {
    celda("EA1", "303E", "1", 4, 34, 0);               // zero: no activity
    celda("EA1", "303E", "2", 4, 34, std::nullopt);    // null: no activity
    celda("EA1", "303E", "3", 4, 34, 1234.5);
    celda("EA1", "303E", "4", 1, 34, 99);              // page 1: not the result box of 303
    celda("EA1", "110E", "1", 1, 24, -50);
    celda("EA1", "110E", "2", 1, 25, 80);              // another box: the payments on account
    celda("EA1", "115E", "1", 1, 6, 10);
    celda("EB2", "115E", "2", 1, 6, 10);               // another taxpayer
    celda("EA1", "420E", "01", 1, 20, 70);             // monthly: not a quarter
    celda("EA1", "311E", "4", 1, 16, 3);
    celda("EA1", "130E", "2", 1, 15, 200);
    celda("EA1", "131E", "3", 1, 12, 0.5);
    celda("EA1", "131E", "4", 1, 51, 50);              // the partner share, not the result
    celda("EA1", "347E", "A", 1, 1, 0);                // any row of an informative model
    celda("EA1", "190E", "4", 2, 7, 1);
    const ResumenLiquidaciones r = leer("A1", "No");
    struct Caso {
        int modelo;
        TextosTrimestre textos;
    };
    const Caso casos[] = {
        {303, t("Sin actividad", "Sin actividad", "1.234,50", "No realizado")},
        {110, t("-50,00", "No realizado", "No realizado", "No realizado")},
        {115, t("10,00", "No realizado", "No realizado", "No realizado")},
        {420, t("No realizado", "No realizado", "No realizado", "No realizado")},
        {311, t("", "", "", "3,00")},
        {130, t("No realizado", "200,00", "No realizado", "No realizado")},
        {131, t("No realizado", "No realizado", "0,50", "No realizado")},
    };
    for (const Caso& c : casos) EXPECT_EQ(r.periodicas.at(c.modelo), c.textos) << c.modelo;
    for (int m : listados::kModelosInformativos) {
        // The mere presence of a row marks an informative model as done: the one for 347 holds a
        // zero, and the one for 190 is on another page with a different type.
        const bool hecha = m == 347 || m == 190;
        EXPECT_EQ(r.informativas.at(m)[0], hecha ? "X" : " ") << m;
        EXPECT_EQ(r.informativas.at(m)[1], hecha ? " " : "X") << m;
    }
}

TEST_F(ResumenLiquidacionesTest, SociosSumanYSeListan) {
    socio(1, "11111111H", "PEREZ");
    socio(2, "22222222J", "SANZ");
    celda("S11111111H", "130E", "1", 1, 15, 100);
    celda("S22222222J", "130E", "1", 1, 15, 250.5);
    celda("S22222222J", "130E", "2", 1, 15, 0);       // only "Sin actividad": not done
    celda("EP7", "130E", "3", 1, 15, 999);            // the partnership's own key is not read
    const ResumenLiquidaciones r = leer("P7", QString::fromUtf8("Sí"));
    // The partners' 100 and 250,5 add up to 350,5. The sum is printed without padding its
    // decimals, unlike a partner's own amount, which reads "250,50" below.
    EXPECT_EQ(r.periodicas.at(130), t("350,5", "No realizado", "No realizado", "No realizado"));
    EXPECT_EQ(r.periodicas.at(131), t("No realizado", "No realizado", "No realizado", "No realizado"));
    EXPECT_EQ(r.modeloSocios, 130);
    EXPECT_EQ(r.conSocios, std::vector<int>{130});
    ASSERT_EQ(r.socios.size(), 2u);
    EXPECT_EQ(r.socios[0].nif, "11111111H");
    EXPECT_EQ(r.socios[0].nombre, "PEREZ RUIZ JUAN");
    EXPECT_EQ(r.socios[0].textos, t("100,00", "No realizado", "No realizado", "No realizado"));
    // The second partner's zero shows as "Sin actividad" in the partner's own line, yet it does
    // not turn the partnership's second quarter into a result.
    EXPECT_EQ(r.socios[1].textos, t("250,50", "Sin actividad", "No realizado", "No realizado"));

    auto rpt = listados::CrearRptLiquidaciones();
    listados::TextosRptLiquidaciones(*rpt, r);
    // The asterisks tie the model's row to the partner block underneath; 131 has no partner
    // results and keeps its plain title.
    EXPECT_EQ(et(*rpt, "M130"), "** Modelo 130");
    EXPECT_EQ(et(*rpt, "M131"), "Modelo 131");
    EXPECT_EQ(et(*rpt, "M130T1"), "350,5");
    EXPECT_EQ(et(*rpt, "SDetalle"), "Detalle Modelo 130 **");
    EXPECT_EQ(et(*rpt, "SImp1T1"), "250,50");
    EXPECT_EQ(et(*rpt, "SNom1"), "SANZ RUIZ JUAN");
    for (const char* c : {"LbSeparador", "SDetalle", "SDni", "SNom", "ST4", "SDni1", "SImp1T4"})
        EXPECT_TRUE(visible(*rpt, c)) << c;
    // Partner lines are numbered from 0, so two partners use 0 and 1, and the unused ones are
    // hidden.
    for (const char* c : {"SDni2", "SNom2", "SImp2T1", "SDni4"}) EXPECT_FALSE(visible(*rpt, c)) << c;
}

TEST_F(ResumenLiquidacionesTest, SieteSociosCincoListadosSieteSumados) {
    for (int k = 1; k <= 7; ++k) {
        const QString nif = QString("0000000%1X").arg(k);
        socio(k, nif, "SOCIO" + QString::number(k));
        celda("S" + nif, "131E", "4", 1, 12, 10 * k);
    }
    const ResumenLiquidaciones r = leer("P7", "");  // null or any value but "No": a partnership
    // The total takes in the seven partners, 10 + 20 + ... + 70 = 280, although the block has room
    // for only five.
    EXPECT_EQ(r.periodicas.at(131), t("No realizado", "No realizado", "No realizado", "280"));
    EXPECT_EQ(r.socios.size(), 7u);
    auto rpt = listados::CrearRptLiquidaciones();
    listados::TextosRptLiquidaciones(*rpt, r);
    EXPECT_EQ(et(*rpt, "SDetalle"), "Detalle Modelo 131 **");
    EXPECT_EQ(et(*rpt, "SNom4"), "SOCIO5 RUIZ JUAN");
    EXPECT_EQ(et(*rpt, "SImp4T4"), "50,00");
    EXPECT_TRUE(visible(*rpt, "SImp4T4"));
    // Asks with findControl, which gives null for a name that the section does not have.
    EXPECT_EQ(rpt->detail().findControl("SNom5"), nullptr);
}

TEST_F(ResumenLiquidacionesTest, SociedadSinSociosOSinResultadosNoMuestraElBloque) {
    // The first pass has no partners at all. The second adds one whose only cells are a zero and a
    // null, which do not count as results, so the block must stay hidden in both.
    for (bool conSocio : {false, true}) {
        if (conSocio) {
            socio(1, "11111111H", "PEREZ");
            celda("S11111111H", "130E", "1", 1, 15, 0);
            celda("S11111111H", "131E", "2", 1, 12, std::nullopt);
        }
        const ResumenLiquidaciones r = leer("P7", QString::fromUtf8("Sí"));
        EXPECT_EQ(r.periodicas.at(130), t("No realizado", "No realizado", "No realizado", "No realizado"));
        EXPECT_EQ(r.periodicas.at(131), t("No realizado", "No realizado", "No realizado", "No realizado"));
        EXPECT_EQ(r.modeloSocios, 0);
        auto rpt = listados::CrearRptLiquidaciones();
        listados::TextosRptLiquidaciones(*rpt, r);
        for (const char* c : {"LbSeparador", "SDetalle", "SDni", "ST1", "SDni0", "SImp0T1"})
            EXPECT_FALSE(visible(*rpt, c)) << c << conSocio;
        EXPECT_EQ(et(*rpt, "M130"), "Modelo 130");
    }
}

// Both titles are marked when partners have results in both models, but the block has room for
// one. It shows 131, so the first quarter reads "No realizado" even though that partner has 100 in
// model 130.
TEST_F(ResumenLiquidacionesTest, CientoTreintaYCientoTreintaYUnoMarcanAmbasFilas) {
    socio(1, "11111111H", "PEREZ");
    celda("S11111111H", "130E", "1", 1, 15, 100);
    celda("S11111111H", "131E", "2", 1, 12, 40);
    const ResumenLiquidaciones r = leer("P7", QString::fromUtf8("Sí"));
    auto rpt = listados::CrearRptLiquidaciones();
    listados::TextosRptLiquidaciones(*rpt, r);
    EXPECT_EQ(et(*rpt, "M130"), "** Modelo 130");
    EXPECT_EQ(et(*rpt, "M131"), "** Modelo 131");
    // The block shows the second model.
    EXPECT_EQ(et(*rpt, "SDetalle"), "Detalle Modelo 131 **");
    EXPECT_EQ(et(*rpt, "SImp0T1"), "No realizado");
    EXPECT_EQ(et(*rpt, "SImp0T2"), "40,00");
}

TEST_F(ResumenLiquidacionesTest, DeLaOpcionAlInforme) {
    celda("EA1", "303E", "1", 4, 34, 1500.25);
    celda("EA1", "390E", "A", 1, 1, 0);
    listados::ConectarListados();
    std::vector<report::Document> docs;
    // The presenter replaces showing the report: it checks that the auxiliary recordset is open at
    // that moment and keeps the laid-out page. It holds a reference to docs, so it is removed
    // again before the test ends.
    listados::ponerPresentadorListados([&](report::Report& r) {
        EXPECT_NE(listados::deQor().abierto(listados::Comando::ListadosAux), nullptr);
        report::LayoutOptions o;
        o.printTime = QDateTime(QDate(2024, 4, 2), QTime(10, 0));
        docs.push_back(report::layOut(r, o));
    });
    // This option asks for no limits: the browse comes up directly, and its reply has to be
    // registered before the call.
    alAparecer<mnt::BrwMnt>([](mnt::BrwMnt& b) {
        b.situarEn(0);  // A1
        b.RetornaValor();
    });
    shell::LlamarListado(23);
    // Leaving the browse ends it without a message.
    alAparecer<mnt::BrwMnt>([](mnt::BrwMnt& b) { b.reject(); });
    shell::LlamarListado(23);
    listados::ponerPresentadorListados(nullptr);
    // Still one document after two calls, since rejecting the browse produced none.
    ASSERT_EQ(docs.size(), 1u);
    ASSERT_EQ(docs[0].pages.size(), 1u);
    const QString d = report::textDump(docs[0]);
    for (const char* esperado :
         {"Resumen de Liquidaciones", "Ejercicio 2024", "A1", "12345678Z", "GARCIA LOPEZ ANA", "Primer      Trimestre",
          "Segundo   Trimestre", "I R P F", "I G I C", "Modelo 111", "1.500,25", "No realizado",
          "Otras    Declaraciones    Informativas", "REALIZADA", "PENDIENTE", "Modelo 425", "Página             de"})
        EXPECT_TRUE(d.contains(QString::fromUtf8(esperado))) << esperado << "\n" << d.toStdString();
    EXPECT_FALSE(d.contains("CIF / DNI"));
    EXPECT_EQ(guion.mostrados().size(), 0u);
    // Open while the report was being presented, the auxiliary recordset must be closed by now,
    // also after the rejected run.
    EXPECT_EQ(listados::deQor().abierto(listados::Comando::ListadosAux), nullptr);
    const QString carpeta = QCoreApplication::applicationDirPath() + "/capturas";
    // Creates the folder next to the test program if it is missing, because saving the image would
    // fail without it.
    QDir().mkpath(carpeta);
    EXPECT_TRUE(report::renderPage(docs[0], 0, 110).save(carpeta + "/resumen_liquidaciones.png", "PNG"));
}

}  // namespace
}  // namespace tesmira::pruebas
