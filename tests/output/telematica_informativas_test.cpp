// The informative returns' files written from the print dialog: returns stored in
// Liquidaciones, loaded on the shipped forms as the panel loads them, written on the
// shipped layouts, every field read back at the position the agency's design gives.
#include <cmath>
#include <memory>
#include <set>
#include <vector>

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>

#include "forms/liquidaciones.h"
#include "forms/tools/fuente_impresos.h"
#include "maintenance/consultas.h"
#include "maintenance/mnt_prueba.h"
#include "imprimir_prueba.h"
#include "output/escritores.h"
#include "output/imprimir.h"
#include "output/telematica_informativas.h"
#include "shell/ajustes.h"
#include "shell/errores.h"
#include "shell/hogar_temporal.h"
#include "support/dialogos_guion.h"
#include "support/extraccion_diseno.h"

namespace tesmira::pruebas {
namespace {

using namespace forms;

const QString kFuentes = QStringLiteral(TESMIRA_SOURCE_DIR "/data/2024/impresos/");
const QString kPrograma = QStringLiteral(TESMIRA_PROGRAMA_DIR "/");

// A stored value: page, box, number or text.
struct Guardado {
    int hoja;
    int casilla;
    double nume;
    const char* alfa;
};

class FicheroInformativo : public EntornoEscritor {
protected:
    void SetUp() override {
        darDeAlta("A01", "12345678Z");
        ASSERT_NO_FATAL_FAILURE(abrirEntorno());
        output::ConectarTelematicaInformativas();
    }

    void darDeAlta(const QString& codigo, const QString& nif) {
        insertar(entorno.datos.gen(), "Contribuyentes",
                 {{"Codigo", codigo}, {"Nif", nif}, {"Apellido1", "GARCIA"}, {"Apellido2", "LOPEZ"},
                  {"Nombre", "ANA"}, {"Apl1", 1}});
    }

    void guardar(const QString& modelo, const QString& periodo, const std::vector<Guardado>& valores,
                 const QString& codigo = "A01") {
        for (const Guardado& g : valores)
            entorno.datos.apl().execute(
                "INSERT INTO " + entorno.datos.apl().table("Liquidaciones") +
                    " (Codigo, Modelo, Tipo, Hoja, IndexCampo, TipoCampo, ValorNume, ValorAlfa) VALUES (?, ?, ?, ?, ?, 'N', ?, ?)",
                {"E" + codigo, modelo + "E", periodo, g.hoja, g.casilla, g.nume, QString::fromUtf8(g.alfa ? g.alfa : "")});
    }

    // The stored return loaded as the panel loads it, then written from the print
    // dialog with the option (0 "P D &F", 4 "Presentación &Telemática") and the button
    // (1 "&Aceptar", 2 "&Enviar AEAT").
    void escribir(const QString& modelo, const QString& periodo, int opcion, int boton, const QString& codigo = "A01",
                  const QString& nombre = "envio.txt") {
        ASSERT_TRUE(mnt::SituarContribuyente(rc, codigo));
        ctx = ContextoImpreso();
        ctx.Modelo = modelo;
        ctx.EtiquetaModelo = "T" + modelo;
        ctx.Periodo = periodo;
        ctx.TipoDeclarante = "E";
        ctx.Clave = codigo;
        ctx.Seleccion = "E,1," + codigo.leftJustified(9);
        ctx.Contribuyente = FilaDatos::desde(rc);
        ctx.Hoy = QDate(2025, 1, 20);
        impreso = std::make_unique<ImpresoAbierto>();
        ASSERT_TRUE(CargarImpreso(*impreso, ctx, ficheros));
        output::Imprimir d;
        forms::PeticionImprimir p;
        p.tag = "E" + codigo;
        p.parametros = periodo + "," + modelo + ",E,1, , ,";
        p.impreso = impreso.get();
        p.contexto = &ctx;
        d.ponerPeticion(p);
        d.Form_Activate();
        d.Op[opcion]->click();
        d.Cmp[0]->setText(nombre);
        d.CmOp[boton]->click();
        EXPECT_TRUE(d.terminado());
    }

    // The records of a written file: CR LF after each, nothing after the last.
    static QStringList registros(const QString& ruta) {
        QFile fichero(ruta);
        if (!fichero.open(QIODevice::ReadOnly)) return {};
        const QString t = QString::fromLatin1(fichero.readAll());
        EXPECT_TRUE(t.endsWith("\r\n"));
        QStringList r = t.split("\r\n");
        r.removeLast();
        for (const QString& x : r) EXPECT_EQ(x.size(), 500) << x.toStdString();
        return r;
    }

    ContextoImpreso ctx;
    std::unique_ptr<ImpresoAbierto> impreso;
};

// ---- Every field where the design puts it -------------------------------------------------------

// A box's expected bytes: a text is given without its trailing blanks.
struct Esperado {
    int hoja;
    int casilla;
    const char* bytes;
};

struct CasoModelo {
    const char* modelo;
    const char* periodo;        // as the panel passes it
    const char* disposicion;    // the form's layout period
    int paginaDeclarante;
    std::vector<Guardado> valores;
    std::vector<Esperado> esperados;
};

// Two or three entries of each model, on more than one page or slot, with signed and
// unsigned amounts, whole numbers, texts to fold and the totals the form makes.
const CasoModelo kCasos[] = {
    {"180", "A", "A", 11,
     {{1, 2, 0, "11111111H"}, {1, 4, 0, "Pérez Gómez, Juan"}, {1, 5, 28, nullptr}, {1, 6, 1, nullptr},
      {1, 7, 12000, nullptr}, {1, 8, 19, nullptr}, {1, 9, 2280, nullptr}, {1, 12, 0, "1234567AB1234C0001XY"},
      {1, 14, 0, "Calle Mayor"}, {2, 32, 0, "Robles, S.L."}, {2, 35, -150.5, nullptr},
      {11, 5, 0, "91 555 12 34"}, {11, 6, 0, "Ana García"}, {11, 7, 1800000000001, nullptr},
      // The totals as the panel stored them.
      {11, 11, 2, nullptr}, {11, 12, 11849.5, nullptr}, {11, 13, 2280, nullptr}},
     {{1, 2, "11111111H"}, {1, 4, "PEREZ GOMEZ, JUAN"}, {1, 5, "28"}, {1, 6, "1"}, {1, 7, " 0000001200000"},
      {1, 8, "1900"}, {1, 9, "0000000228000"}, {1, 10, "0000"}, {1, 12, "1234567AB1234C0001XY"},
      {1, 14, "CALLE MAYOR"}, {2, 32, "ROBLES, S.L."}, {2, 35, "N0000000015050"}, {2, 37, "0000000000000"},
      {11, 2, "12345678Z"}, {11, 4, "GARCIA LOPEZ ANA"}, {11, 5, "915551234"}, {11, 6, "ANA GARCIA"},
      {11, 7, "1800000000001"}, {11, 11, "000000002"}, {11, 12, " 000000001184950"}, {11, 13, "000000000228000"}}},
    {"190", "A", "A", 35,
     {{1, 4, 0, "22222222J"}, {1, 6, 0, "Martín Ruiz, Eva"}, {1, 7, 8, nullptr}, {1, 8, 0, "A"},
      {1, 10, 30000, nullptr}, {1, 11, 4500, nullptr}, {1, 16, 1, nullptr}, {1, 17, 1980, nullptr},
      {1, 94, 0, "Sanz, Luis"}, {1, 98, -1200, nullptr}, {35, 5, 0, "600 111 222"}, {35, 13, 0, "Eva Martín"},
      {34, 4, 0, "44444444A"}, {34, 6, 0, "Último, Perceptor"},
      {35, 15, 0, "eva@ejemplo.es"}, {35, 11, 3, nullptr}, {35, 12, 28800, nullptr}, {35, 14, 4500, nullptr}},
     {{1, 4, "22222222J"}, {1, 6, "MARTIN RUIZ, EVA"}, {1, 7, "08"}, {1, 8, "A"}, {1, 10, " 0000003000000"},
      {1, 11, "0000000450000"}, {1, 16, "1"}, {1, 17, "1980"}, {1, 94, "SANZ, LUIS"}, {1, 98, "N0000000120000"},
      {35, 4, "12345678Z"}, {35, 5, "600111222"}, {35, 13, "EVA MARTIN"}, {35, 15, "EVA@EJEMPLO.ES"},
      {34, 4, "44444444A"}, {34, 6, "ULTIMO, PERCEPTOR"}, {35, 11, "000000003"}, {35, 12, " 000000002880000"}, {35, 14, "000000000450000"}}},
    {"347", "A", "A", 33,
     {{1, 2, 0, "B11111111"}, {1, 3, 0, "FR12345678901"}, {1, 6, 0, "Suministros Norte SL"}, {1, 7, 28, nullptr},
      {1, 9, 0, "A"}, {1, 16, 15000, nullptr}, {1, 18, -300.25, nullptr}, {1, 19, 3000, nullptr},
      {31, 4, 0, "33333333P"}, {31, 6, 0, "Local Centro"}, {31, 7, 6000, nullptr},
      {31, 8, 0, "9872023VH5797S0001WX"}, {33, 6, 0, "C"}, {33, 14, 1, nullptr}, {33, 15, 15000, nullptr},
      {33, 16, 1, nullptr}, {33, 17, 6000, nullptr}},
     {{1, 2, "B11111111"}, {1, 3, "FR12345678901"}, {1, 6, "SUMINISTROS NORTE SL"}, {1, 7, "28"}, {1, 9, "A"},
      {1, 16, " 000000001500000"}, {1, 14, "000000000000000"}, {1, 18, "N000000000030025"},
      {1, 19, " 000000000300000"}, {31, 4, "33333333P"}, {31, 6, "LOCAL CENTRO"}, {31, 7, " 000000000600000"},
      {31, 8, "9872023VH5797S0001WX"}, {33, 3, "12345678Z"}, {33, 14, "000000001"}, {33, 15, " 000000001500000"},
      {33, 16, "000000001"}, {33, 17, " 000000000600000"}}},
    {"349", "1", "1", 7,
     {{1, 1, 0, "FR12345678901"}, {1, 2, 0, "Société Lyon"}, {1, 3, 0, "E"}, {1, 4, 5000, nullptr},
      {5, 1, 0, "DE123456789"}, {5, 2, 0, "Berlin GmbH"}, {5, 3, 0, "A"}, {5, 4, 0, "2023"}, {5, 5, 0, "3T"},
      {5, 6, 100, nullptr}, {5, 7, 200, nullptr}, {7, 5, 0, "93 000 00 00"}, {7, 13, 1, nullptr},
      {7, 14, 5000, nullptr}, {7, 15, 1, nullptr}, {7, 16, 100, nullptr}},
     {{1, 1, "FR12345678901"}, {1, 2, "SOCIETE LYON"}, {1, 3, "E"}, {1, 4, "0000000500000"}, {5, 1, "DE123456789"},
      {5, 2, "BERLIN GMBH"}, {5, 3, "A"}, {5, 4, "2023"}, {5, 5, "3T"}, {5, 6, "0000000010000"},
      {5, 7, "0000000020000"}, {7, 2, "12345678Z"}, {7, 5, "930000000"}, {7, 13, "000000001"},
      {7, 14, "000000000500000"}, {7, 15, "000000001"}, {7, 16, "000000000010000"}}},
};

// The span of a cell's design field, or of the part it is tied to, as the design gives it.
std::pair<int, int> tramoDelDiseno(const TablasExtraccion& diseno, const fuente::CeldaFuente& c) {
    const auto r = diseno.find(c.registro);
    if (r == diseno.end()) return {0, 0};
    const auto campo = r->second.find(c.numero);
    if (campo == r->second.end()) return {0, 0};
    if (campo->second.posicion == c.posicion && campo->second.longitud == c.longitud)
        return {campo->second.posicion, campo->second.longitud};
    // A sign with the amount after it is one cell.
    bool signo = false, importe = false;
    for (const ParteDiseno& p : campo->second.partes) {
        if (p.posicion == c.posicion && p.longitud == c.longitud) return {p.posicion, p.longitud};
        signo = signo || (p.posicion == c.posicion && p.longitud == 1);
        importe = importe || (p.posicion == c.posicion + 1 && p.longitud == c.longitud - 1);
    }
    if (signo && importe) return {c.posicion, c.longitud};
    // A subfield the extraction does not set out on a line of its own (349's year and
    // period of a correction): within its field.
    if (campo->second.partes.empty() && c.posicion >= campo->second.posicion &&
        c.posicion + c.longitud - 1 <= campo->second.fin())
        return {c.posicion, c.longitud};
    return {0, 0};
}

TEST_F(FicheroInformativo, EveryFieldIsWhereTheDesignPutsIt) {
    for (const CasoModelo& caso : kCasos) {
        const QString modelo = QString::fromLatin1(caso.modelo);
        SCOPED_TRACE(caso.modelo);
        guardar(modelo, caso.periodo, caso.valores);
        guion.esperarMensaje("El proceso de grabación ha terminado.");
        escribir(modelo, caso.periodo, 4, 1, "A01", "A01." + modelo);
        const QStringList r = registros(salida + "A01." + modelo);
        EXPECT_EQ(r, registros(shell::DirectorioTemporal() + modelo + ".LAS"));

        fuente::ModeloFuente m = fuente::leerModelo(kFuentes + modelo + ".txt");
        fuente::disponer(m);
        const fuente::DisenoFuente& d = m.disenos.front();
        const TablasExtraccion diseno = leerExtraccion(rutaExtraccion(d.texto));
        const auto celda = [&](int hoja, int casilla) -> const fuente::CeldaFuente* {
            for (const auto* h : m.hojasDe(QString::fromLatin1(caso.disposicion)))
                if (h->numero == hoja)
                    for (const auto& c : h->celdas)
                        if (c.casilla == casilla) return &c;
            return nullptr;
        };
        // The entries are the slots given a value, in page and slot order after the
        // declarant record.
        std::set<std::pair<int, int>> entradas;
        for (const Guardado& g : caso.valores)
            if (g.hoja != caso.paginaDeclarante) entradas.insert({g.hoja, celda(g.hoja, g.casilla)->ranura});
        ASSERT_EQ(r.size(), entradas.size() + 1);
        EXPECT_EQ(r[0].left(8), "1" + modelo + "2024");
        EXPECT_EQ(r[0].mid(57, 1), "T");
        for (int i = 1; i < r.size(); ++i) EXPECT_EQ(r[i].left(8), "2" + modelo + "2024");
        for (const Esperado& e : caso.esperados) {
            SCOPED_TRACE(QStringLiteral("page %1 box %2").arg(e.hoja).arg(e.casilla).toStdString());
            const fuente::CeldaFuente* c = celda(e.hoja, e.casilla);
            ASSERT_NE(c, nullptr);
            const auto [posicion, longitud] = tramoDelDiseno(diseno, *c);
            ASSERT_GT(posicion, 0) << c->registro.toStdString() << " Nº " << c->numero;
            int linea = 0;
            if (e.hoja != caso.paginaDeclarante)
                linea = 1 + int(std::distance(entradas.begin(), entradas.find({e.hoja, c->ranura})));
            ASSERT_LT(linea, r.size());
            EXPECT_EQ(r[linea].mid(posicion - 1, longitud).toStdString(),
                      QString::fromUtf8(e.bytes).leftJustified(longitud).toStdString());
        }
        // 347: the sheet kind of each party and property.
        if (modelo == "347") {
            EXPECT_EQ(r[1].mid(75, 1), "D");
            EXPECT_EQ(r[2].mid(75, 1), "I");
        }
    }
    EXPECT_TRUE(informes.isEmpty()) << informes.join("\n").toStdString();
    EXPECT_TRUE(entregas.empty());
}

// ---- Which slots give records, and the marks of 347 -------------------------------------------

TEST_F(FicheroInformativo, ASlotIsARecordWhenItsTestPositionsHoldSomething) {
    struct Caso {
        const char* modelo;
        const char* periodo;
        std::vector<Guardado> valores;
        std::vector<int> lineas;  // record type of each line in order
    };
    const Caso casos[] = {
        // A name and no amounts is a record; a NIF and amounts without the name is none.
        {"180", "A", {{1, 4, 0, "SOLO NOMBRE"}, {1, 30, 0, "11111111H"}, {1, 35, 500, nullptr}}, {1, 2}},
        // Nothing filled in: the declarant record alone.
        {"190", "A", {{35, 13, 0, "PERSONA"}}, {1}},
        // 349 reads the operator's NIF, not the name.
        {"349", "1", {{1, 2, 0, "SIN NIF"}, {2, 1, 0, "IT12345678901"}}, {1, 2}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.modelo);
        const QString modelo = QString::fromLatin1(c.modelo);
        guardar(modelo, c.periodo, c.valores);
        guion.esperarMensaje("El proceso de grabación ha terminado.");
        escribir(modelo, c.periodo, 4, 1);
        const QStringList r = registros(salida + "envio.txt");
        ASSERT_EQ(r.size(), int(c.lineas.size()));
        for (int i = 0; i < r.size(); ++i) EXPECT_EQ(r[i].left(1).toInt(), c.lineas[size_t(i)]);
    }
    // 349's correction pages hold ten entries: the page record of the tenth ends the page.
    std::vector<Guardado> diez;
    for (int k = 0; k < 10; ++k) diez.push_back({6, 1 + 9 * k, 0, "PT123456789"});
    entorno.datos.apl().execute("DELETE FROM " + entorno.datos.apl().table("Liquidaciones"));
    guardar("349", "1", diez);
    guion.esperarMensaje("El proceso de grabación ha terminado.");
    escribir("349", "1", 4, 1);
    EXPECT_EQ(registros(salida + "envio.txt").size(), 11);
}

TEST_F(FicheroInformativo, QuarterlyAmountsOf347AreZeroedForCashCriterionAndHDeclarants) {
    const QString ceros(15, QLatin1Char('0'));
    // Party 1 with the cash-criterion mark, party 2 without, and one property.
    const std::vector<Guardado> valores = {
        {1, 6, 0, "CON CAJA"}, {1, 11, 0, "X"}, {1, 19, 100, nullptr}, {1, 20, 200, nullptr},
        {1, 21, 300, nullptr}, {1, 22, 400, nullptr}, {1, 31, 0, "SIN CAJA"}, {1, 44, 100, nullptr},
        {31, 6, 0, "LOCAL"}, {31, 7, 900, nullptr}};
    struct Caso {
        const char* codigo;
        const char* nif;
        bool segundoACero;
    };
    for (const Caso& c : {Caso{"A01", "12345678Z", false}, Caso{"H01", "H12345678", true}}) {
        SCOPED_TRACE(c.codigo);
        if (QString(c.codigo) != "A01") darDeAlta(c.codigo, c.nif);
        guardar("347", "A", valores, c.codigo);
        guion.esperarMensaje("El proceso de grabación ha terminado.");
        escribir("347", "A", 4, 1, c.codigo);
        const QStringList r = registros(salida + "envio.txt");
        ASSERT_EQ(r.size(), 4);
        for (int desde : {137, 169, 201, 233}) EXPECT_EQ(r[1].mid(desde - 1, 15), ceros) << desde;
        // Party 2: its first quarter (box 44) as typed, or zeroed for an "H" declarant.
        EXPECT_EQ(r[2].mid(135, 16), c.segundoACero ? " " + ceros : QStringLiteral(" 000000000010000"));
        // The property's amount is never zeroed.
        EXPECT_EQ(r[3].mid(75, 1), "I");
        EXPECT_EQ(r[3].mid(98, 16), " 000000000090000");
    }
}

// ---- Endings: the message, the hand-over and its mode --------------------------------------------

TEST_F(FicheroInformativo, TheOptionAndButtonDecideTheHandOver) {
    darDeAlta("H01", "H12345678");
    struct Caso {
        const char* modelo;
        const char* codigo;
        int opcion;
        int boton;
        int modoEntregado;  // -1: no hand-over, the message instead
    };
    const Caso casos[] = {
        {"180", "A01", 4, 1, -1}, {"180", "A01", 4, 2, 4}, {"180", "A01", 0, 1, 0},
        {"190", "H01", 0, 1, 9},  {"347", "H01", 0, 1, 9}, {"349", "H01", 0, 1, 0},
        {"347", "H01", 4, 2, 4},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(QStringLiteral("%1 %2 option %3 button %4").arg(c.modelo, c.codigo).arg(c.opcion).arg(c.boton).toStdString());
        const QString modelo = QString::fromLatin1(c.modelo);
        entregas.clear();
        entorno.datos.apl().execute("DELETE FROM " + entorno.datos.apl().table("Liquidaciones"));
        guardar(modelo, modelo == "349" ? "1" : "A", {{1, modelo == "349" ? 1 : 6, 0, "ALGUIEN"}}, c.codigo);
        if (c.modoEntregado < 0) guion.esperarMensaje("El proceso de grabación ha terminado.");
        escribir(modelo, modelo == "349" ? "1" : "A", c.opcion, c.boton, c.codigo, "fichero." + modelo);
        EXPECT_TRUE(QFile::exists(salida + "fichero." + modelo));
        if (c.modoEntregado < 0) {
            EXPECT_TRUE(entregas.empty());
            continue;
        }
        ASSERT_EQ(entregas.size(), 1u);
        EXPECT_EQ(entregas[0], (output::EntregaAEAT{salida + "fichero." + modelo, modelo, c.modoEntregado, "", "", "", "", {}}));
    }
}

TEST_F(FicheroInformativo, AnEmptyOutputFolderSettingCopiesIntoTheTemporaryFolder) {
    guardar("180", "A", {{1, 4, 0, "ALGUIEN"}});
    shell::GrabarIni(shell::FicheroIni, "General", "PathInternet", "");
    ASSERT_TRUE(mnt::SituarContribuyente(rc, "A01"));
    ctx.Modelo = "180";
    ctx.Periodo = "A";
    ctx.TipoDeclarante = "E";
    ctx.Clave = "A01";
    ctx.Seleccion = "E,1,A01      ";
    ctx.Contribuyente = FilaDatos::desde(rc);
    impreso = std::make_unique<ImpresoAbierto>();
    ASSERT_TRUE(CargarImpreso(*impreso, ctx, ficheros));
    output::EstadoImprimir estado;
    estado.impreso = impreso.get();
    estado.contexto = &ctx;
    estado.Cmp[0] = "copia.180";
    guion.esperarMensaje("El proceso de grabación ha terminado.");
    int modo = 4;
    output::PDFImprime32("180", "", " ", modo, 1, estado);
    EXPECT_EQ(registros(shell::DirectorioTemporal() + "copia.180").size(), 2);
    EXPECT_FALSE(QFile::exists(salida + "copia.180"));
}

// ---- Failures: nothing written, copied or handed over ----------------------------------------------

TEST_F(FicheroInformativo, AFailureLeavesNoFileAndNoHandOver) {
    // A negative cash amount in 347's unsigned field.
    guardar("347", "A", {{1, 6, 0, "ALGUIEN"}, {1, 14, -10, nullptr}});
    // An earlier file is not left standing for this run.
    QFile viejo(shell::DirectorioTemporal() + "347.LAS");
    ASSERT_TRUE(viejo.open(QIODevice::WriteOnly));
    viejo.write("antiguo\r\n");
    viejo.close();
    escribir("347", "A", 0, 1, "A01", "fallo.347");
    ASSERT_EQ(informes.size(), 1);
    EXPECT_TRUE(informes[0].contains("El importe de la casilla 14 de la página 1 del modelo 347 es negativo"))
        << informes[0].toStdString();
    EXPECT_FALSE(QFile::exists(shell::DirectorioTemporal() + "347.LAS"));
    EXPECT_FALSE(QFile::exists(salida + "fallo.347"));
    EXPECT_TRUE(entregas.empty());
}

// A layout that names a box the form lacks, and a program folder without the layout.
TEST_F(FicheroInformativo, APlacementErrorOrAMissingLayoutWritesNothing) {
    QTemporaryDir programa;
    ASSERT_TRUE(programa.isValid());
    QDir().mkpath(programa.path() + "/2024");
    QFile original(kPrograma + "2024/180_Pdf");
    ASSERT_TRUE(original.open(QIODevice::ReadOnly));
    QByteArray texto = original.readAll();
    // The name of the first slot (box 4 at 36) read from box 199.
    const QByteArray nombre = QByteArrayLiteral(",A,4,An,");
    ASSERT_TRUE(texto.contains(nombre));
    texto.replace(texto.indexOf(nombre), nombre.size(), QByteArrayLiteral(",A,199,An,"));
    QFile roto(programa.path() + "/2024/180_Pdf");
    ASSERT_TRUE(roto.open(QIODevice::WriteOnly));
    roto.write(texto);
    roto.close();
    shell::PathAplicacion = programa.path() + "/";
    guardar("180", "A", {{1, 4, 0, "ALGUIEN"}});
    escribir("180", "A", 0, 1, "A01", "roto.180");
    ASSERT_EQ(informes.size(), 1);
    EXPECT_TRUE(informes[0].contains("La casilla 199 de la página 1 del modelo 180 no existe en el impreso."))
        << informes[0].toStdString();
    EXPECT_FALSE(QFile::exists(shell::DirectorioTemporal() + "180.LAS"));
    EXPECT_FALSE(QFile::exists(salida + "roto.180"));
    EXPECT_TRUE(entregas.empty());

    QFile::remove(programa.path() + "/2024/180_Pdf");
    guion.esperarMensaje("Faltan ficheros necesarios para efectuar el listado.\r\rReinstale la última versión de la aplicación.");
    escribir("180", "A", 4, 2, "A01", "sin.180");
    EXPECT_EQ(guion.mostrados().back().icono, Icono::Exclamacion);
    EXPECT_FALSE(QFile::exists(salida + "sin.180"));
    EXPECT_TRUE(entregas.empty());
}

}  // namespace
}  // namespace tesmira::pruebas
