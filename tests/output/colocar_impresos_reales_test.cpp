// The sources tied to fixed boxes read the boxes of the shipped forms, and the shipped
// telematic layouts place their records: returns stored in Liquidaciones, loaded as the
// forms panel loads them, then placed.
#include <gtest/gtest.h>

#include <QDir>

#include "forms/liquidaciones.h"
#include "output/colocar_campos.h"
#include "shell/errores.h"
#include "support/datos_prueba.h"
#include "support/dialogos_guion.h"
#include "support/extraccion_diseno.h"

namespace tesmira::pruebas {
namespace {

using namespace forms;

// A stored cell: page, box, number, text.
struct Valor {
    int hoja;
    int casilla;
    double nume;
    const char* alfa;
};

// An expected field: the design's record and field number, and its bytes.
struct Esperado {
    const char* registro;
    int numero;
    const char* bytes;
};

struct Caso {
    const char* modelo;      // the form
    const char* fichero;     // the model filed ("111" for 110)
    const char* periodo;
    const char* diseno;      // the layout file
    const char* extraccion;  // folder and start of the name of the design's extraction
    std::vector<Valor> valores;
    std::vector<Esperado> esperados;
};

QString extraccionDe(const char* prefijo) {
    const QString p = QString::fromUtf8(prefijo);
    const QString carpeta = QStringLiteral(TESMIRA_SOURCE_DIR "/tests/fixtures/aeat-2024/") + p.section(QLatin1Char('/'), 0, 0);
    const QString inicio = p.section(QLatin1Char('/'), 1);
    for (const QString& f : QDir(carpeta).entryList(QDir::Files, QDir::Name))
        if (f.startsWith(inicio)) return carpeta + QLatin1Char('/') + f;
    return {};
}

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

    void guardar(const QString& modelo, int hoja, int casilla, double nume, const QString& alfa = QString(),
                 const QString& periodo = QStringLiteral("1")) {
        apl->execute("INSERT INTO " + apl->table("Liquidaciones") +
                         " (Codigo, Modelo, Tipo, Hoja, IndexCampo, TipoCampo, ValorNume, ValorAlfa)"
                         " VALUES ('EA01', ?, ?, ?, ?, 'N', ?, ?)",
                     {modelo + "E", periodo, hoja, casilla, nume, alfa});
    }

    // The return of the model for the period (the first quarter by default), as stored.
    void cargar(ImpresoAbierto& im, const QString& modelo, const QString& periodo = QStringLiteral("1")) {
        ContextoImpreso ctx;
        ctx.Modelo = modelo;
        ctx.EtiquetaModelo = "T" + modelo;
        ctx.Periodo = periodo;
        ctx.TipoDeclarante = "E";
        ctx.Clave = "A01";
        ctx.Seleccion = "E," + periodo + "," + QStringLiteral("A01").leftJustified(9);
        ctx.Contribuyente = contribuyente;
        ctx.Hoy = QDate(2024, 4, 10);
        // Nothing is stored for the earlier periods.
        if (periodo != QLatin1String("1"))
            guion.esperarMensaje("La declaración del periodo anterior no esta realizada", Respuesta::Si);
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

// The shipped layouts of the periodic returns and 303, every record placed field by field:
// the bytes of each field are those the agency's design asks for at the position and
// length its extraction (tests/fixtures/aeat-2024/) gives.
TEST_F(FuentesEnImpresosReales, TheShippedLayoutsPlaceEveryRecordAsTheDesignSays) {
    const Caso casos[] = {
        {"115", "115", "1", "115_Pdf", "115/01-115",
         {{1, 20, 0, "12345678Z"}, {1, 23, 2024, ""}, {1, 11, 0, "1"}, {1, 12, 0, "T"}, {1, 1, 3, ""}, {1, 2, 1234.5, ""}},
         {{"DR 11501", 7, "12345678Z"},
          {"DR 11501", 10, "2024"},
          {"DR 11501", 11, "1T"},
          {"DR 11501", 12, "000000000000003"},
          {"DR 11501", 13, "00000000000123450"}}},
        // The quarter box of 130 gives "1T".."4T"; a negative result is signed.
        {"130", "130", "2", "130_Pdf", "130/01-130",
         {{1, 44, 0, "2"}, {1, 3, -200, ""}},
         {{"DR 13001", 11, "2T"}, {"DR 13001", 14, "N0000000000020000"}}},
        {"110", "111", "1", "111_Pdf", "111/01-111",
         {{1, 1, 4, ""}, {1, 2, 80000, ""}},
         {{"dr M11101", 12, "00000004"}, {"dr M11101", 13, "00000000008000000"}}},
        // 309: the period from a number and a letter, the coded situations from their
        // groups of marks (the third mark; none), a rate, the complementary mark.
        {"309", "309", "2", "309_Pdf", "309/01-309",
         {{1, 4, 2, ""}, {1, 83, 0, "T"}, {1, 52, 0, "X"}, {1, 2, 21, ""}, {1, 84, 0, "X"}},
         {{"M30901", 11, "2T"}, {"M30901", 16, "3"}, {"M30901", 17, "6"}, {"M30901", 33, "02100"}, {"M30901", 59, "X"}}},
        {"308", "308", "1", "308_Pdf", "308/01-308",
         {{1, 46, 0, "2024"}, {1, 44, 0, "1"}, {1, 45, 0, "T"}, {1, 48, 2, ""}, {1, 2, 21, ""}},
         {{"M30801", 10, "2024"}, {"M30801", 11, "1T"}, {"M30801", 12, "2"}, {"M30801", 32, "02100"}}},
        // 131's direct debit account is written at the design's 12.
        {"131", "131", "1", "131_Pdf", "131/06-131",
         {{1, 16, 0, "ES7620770024003102575766"}, {1, 74, 0, "1"}},
         {{"DID", 5, "ES7620770024003102575766          "}, {"Pág. 1", 11, "1T"}}},
        // 303 up to the second quarter: the State's share, a one-digit mark, an index of
        // five decimals, the SEPA mark of a refund to an account outside the SEPA zone.
        {"303", "303", "1", "303H_Pdf", "303/05-303",
         {{4, 10, 100, ""}, {1, 28, 2, ""}, {2, 4, 0.12345, ""}, {7, 36, 50, ""}, {7, 21, 0, "X"}},
         {{"DP30303", 17, "10000"}, {"DP30301", 11, "2"}, {"DP30302", 8, "012345"}, {"DP303DID", 11, "3"}}},
        {"303", "303", "3", "303_Pdf", "303/04-303",
         {{1, 165, 1000, ""}, {4, 10, 100, ""}},
         {{"DP30301", 80, "00000000000100000"}, {"DP30303", 17, "10000"}}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.diseno) + " " + c.periodo);
        apl->execute("DELETE FROM " + apl->table("Liquidaciones"));
        for (const Valor& v : c.valores)
            guardar(QString::fromUtf8(c.modelo), v.hoja, v.casilla, v.nume, QString::fromUtf8(v.alfa), QString::fromUtf8(c.periodo));
        ImpresoAbierto im;
        cargar(im, QString::fromUtf8(c.modelo), QString::fromUtf8(c.periodo));

        const QString ruta = QStringLiteral(TESMIRA_PROGRAMA_DIR "/2024/") + QString::fromUtf8(c.diseno);
        const auto expandido = output::ExpandirDisenoPdf(output::LeerDisenoPdf(ruta).value_or(QString()));
        ASSERT_TRUE(expandido);
        const auto registros = output::RegistrosDisenoPdf(*expandido);
        ASSERT_FALSE(registros.empty());
        std::vector<int> longitudes;
        for (const auto& r : registros) longitudes.push_back(r.longitud);
        output::CargaDiseno carga = output::CargarDisenoPdfDe(ruta, output::PaginasPropias(longitudes));
        ASSERT_TRUE(carga.cargado()) << carga.error.toStdString();

        output::EntornoColocacion entorno;
        entorno.impreso = &im;
        entorno.apl = apl;
        entorno.contribuyente = contribuyente;
        output::ColocadorCampos colocador(carga.tabla, entorno);
        std::map<QString, QString> escritos;  // record -> its first written record
        for (std::size_t n = 0; n < registros.size(); ++n) {
            const int hoja = int(n) + 1;
            QString registro(registros[n].longitud, QLatin1Char(' '));
            int marca = 0;
            for (int i = 0; carga.tabla(i, hoja).Marca != 0; ++i) {
                const output::CampoDiseno& d = carga.tabla(i, hoja);
                if (d.Inicio == 0 || d.Omitir != 0) continue;
                ASSERT_TRUE(colocador.ColocarCamposRegistro(hoja, i, registro, marca, "0.000", QString::fromUtf8(c.fichero), 4))
                    << "record " << hoja << " line " << i + 1;
            }
            escritos.emplace(registros[n].registro, registro);
        }
        const TablasExtraccion diseno = leerExtraccion(extraccionDe(c.extraccion));
        for (const Esperado& e : c.esperados) {
            const auto r = diseno.find(QString::fromUtf8(e.registro));
            ASSERT_NE(r, diseno.end()) << e.registro;
            const auto campo = r->second.find(e.numero);
            ASSERT_NE(campo, r->second.end()) << e.registro << " " << e.numero;
            ASSERT_EQ(int(std::strlen(e.bytes)), campo->second.longitud) << e.registro << " " << e.numero;
            ASSERT_TRUE(escritos.count(QString::fromUtf8(e.registro))) << e.registro;
            EXPECT_EQ(escritos[QString::fromUtf8(e.registro)].mid(campo->second.posicion - 1, campo->second.longitud).toStdString(),
                      e.bytes)
                << e.registro << " Nº " << e.numero;
        }
    }
}

}  // namespace
}  // namespace tesmira::pruebas
