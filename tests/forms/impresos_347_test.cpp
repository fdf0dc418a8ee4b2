// The layout of model 347 (data/2024/impresos/347.txt): against the record design
// valid for 2024 as transcribed in tests/fixtures/aeat-2024/347/, the boxes the
// importer writes and the draft print tests, the cover's totals, the pictures, and
// a return worked in the real panel.
#include <gtest/gtest.h>

#include <QFile>
#include <QImageReader>

#include <algorithm>

#include <map>
#include <set>

#include "forms/reglas_panel.h"
#include "impresos_reales.h"

namespace tesmira::pruebas {
namespace {

using namespace forms;
using fuente::CeldaFuente;
using fuente::ModeloFuente;

const QString kDiseno = QStringLiteral(TESMIRA_SOURCE_DIR "/tests/fixtures/aeat-2024/347/347-2024-registros.tsv");

// ---- The transcribed design as a second source ----------------------------------------------------

// The country code (79-80) sits in a numeric field, but the design describes it as
// "Campo alfabético de 2 posiciones".
QString tipoEsperado(const QString& registro, const CampoExtraccion& campo, int posicion, int longitud) {
    if (registro == QLatin1String("tipo 2 declarado") && posicion == 79 && longitud == 2) return QStringLiteral("A");
    return campo.tipo;
}

TEST(Disposicion347, EveryTiedCellOfEverySlotMatchesTheDesignValidFor2024) {
    const TablasExtraccion diseno = leerExtraccion(kDiseno);
    // The transcription's own shape: 18, 31 and 14 fields tiling 1..500.
    ASSERT_EQ(diseno.size(), 3u);
    const std::map<QString, std::size_t> campos = {
        {"tipo 1 declarante", 18}, {"tipo 2 declarado", 31}, {"tipo 2 inmueble", 14}};
    for (const auto& [registro, n] : campos) {
        ASSERT_EQ(diseno.at(registro).size(), n) << registro.toStdString();
        int siguiente = 1;
        for (const auto& [numero, c] : diseno.at(registro)) {
            EXPECT_EQ(c.posicion, siguiente) << registro.toStdString() << " Nº " << numero;
            siguiente = c.posicion + c.longitud;
        }
        EXPECT_EQ(siguiente, 501);
    }

    const ModeloFuente m = modelo("347");
    ASSERT_EQ(m.disenos.size(), 1u);
    EXPECT_TRUE(m.disenos.front().texto.contains(QStringLiteral("347-2024-registros.tsv")));
    const auto hojas = m.hojasDe(QStringLiteral("A"));
    ASSERT_EQ(hojas.size(), 33u);
    // Page -> the record of its slots; every slot of a page ties the same fields.
    std::map<int, std::set<int>> nLigados;  // page -> Nº tied in slot 0
    int ligadas = 0;
    for (const auto* h : hojas) {
        SCOPED_TRACE(QStringLiteral("hoja %1").arg(h->numero).toStdString());
        const QString registro = h->numero <= 30   ? QStringLiteral("tipo 2 declarado")
                                 : h->numero <= 32 ? QStringLiteral("tipo 2 inmueble")
                                                   : QStringLiteral("tipo 1 declarante");
        std::map<int, std::set<std::pair<int, int>>> porRanura;  // slot -> (Nº, position)
        for (const auto& c : h->celdas) {
            if (!c.ligada()) continue;
            ++ligadas;
            SCOPED_TRACE(QStringLiteral("line %1, box %2, Nº %3").arg(c.linea).arg(c.casilla).arg(c.numero).toStdString());
            ASSERT_EQ(c.registro.toStdString(), registro.toStdString());
            const auto it = diseno.at(registro).find(c.numero);
            ASSERT_NE(it, diseno.at(registro).end()) << "no such field";
            const CampoExtraccion& d = it->second;
            // The whole field, one of its subfields, or a part of a field without subfields.
            const bool entero = c.posicion == d.posicion && c.longitud == d.longitud;
            const bool sub = std::any_of(d.partes.begin(), d.partes.end(), [&](const ParteDiseno& s) {
                return s.posicion == c.posicion && s.longitud == c.longitud;
            });
            const bool dentro = c.posicion >= d.posicion && c.posicion + c.longitud <= d.posicion + d.longitud;
            EXPECT_TRUE(entero || sub || (dentro && d.partes.empty()))
                << c.posicion << "/" << c.longitud << " is not " << d.descripcion.toStdString();
            EXPECT_EQ(c.tipoDiseno.toStdString(), tipoEsperado(registro, d, c.posicion, c.longitud).toStdString());
            EXPECT_NE(d.tipo, QStringLiteral("-")) << "a blank field";
            // A help starts with the field's name as the design prints it.
            if (!c.ayuda.isEmpty()) {
                EXPECT_TRUE(c.ayuda.startsWith(d.descripcion)) << c.ayuda.toStdString();
            }
            if (c.tipoDiseno == QLatin1String("N")) {
                EXPECT_EQ(c.tipo, QStringLiteral("N"));
            }
            porRanura[std::max(c.ranura, 0)].insert({c.numero, c.posicion});
        }
        if (h->ranuras > 0) {
            ASSERT_EQ(porRanura.size(), std::size_t(h->ranuras));
            for (const auto& [k, ligados] : porRanura) EXPECT_EQ(ligados, porRanura.begin()->second) << "slot " << k;
        }
        for (const auto& [numero, pos] : porRanura.begin()->second) nLigados[h->numero].insert(numero);
    }
    // Every field a declarant fills has its cell: all but the constants, the declarant's
    // data the writer repeats in each record, the record kind, blanks and the seal.
    const std::set<int> declarado = {5, 6, 7, 9, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30};
    const std::set<int> inmueble = {5, 6, 7, 10, 11, 12, 13};
    const std::set<int> declarante = {2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 16};
    for (int p = 1; p <= 30; ++p) EXPECT_EQ(nLigados[p], declarado) << p;
    EXPECT_EQ(nLigados[31], inmueble);
    EXPECT_EQ(nLigados[32], inmueble);
    EXPECT_EQ(nLigados[33], declarante);
    EXPECT_EQ(ligadas, 30 * 4 * 25 + 2 * 4 * 22 + 17);
}

// ---- The boxes the program reads and writes -------------------------------------------------------

struct Direccion347 {
    int hoja;
    int casilla;
    const char* registro;  // nullptr = a cell without design field
    int numero = 0;
    int posicion = 0;
    int ranura = -1;
};

TEST(Disposicion347, TheImportersAndTheDraftsBoxesAreTiedToTheirRecordsAndSlots) {
    const Direccion347 tabla[] = {
        // Declared parties, b = 2, 27, 52, 77: b NIF, b+3 representative, b+4 name (box 6 keeps
        // or skips a page in the draft print), b+5 province, b+6 country, b+7 key, b+8 lease
        // mark, b+12 cash, b+13 its year, b+14 annual amount, b+15 property transfers, b+17 to
        // b+20 the quarters, b+21 to b+24 the quarters' transfers.
        {1, 2, "tipo 2 declarado", 5, 18, 0}, {1, 5, "tipo 2 declarado", 6, 27, 0},
        {1, 6, "tipo 2 declarado", 7, 36, 0}, {1, 7, "tipo 2 declarado", 9, 77, 0},
        {1, 8, "tipo 2 declarado", 9, 79, 0}, {1, 9, "tipo 2 declarado", 11, 82, 0},
        {1, 10, "tipo 2 declarado", 14, 100, 0}, {1, 14, "tipo 2 declarado", 15, 101, 0},
        {1, 15, "tipo 2 declarado", 17, 132, 0}, {1, 16, "tipo 2 declarado", 12, 83, 0},
        {1, 17, "tipo 2 declarado", 16, 116, 0}, {1, 19, "tipo 2 declarado", 18, 136, 0},
        {1, 20, "tipo 2 declarado", 20, 168, 0}, {1, 21, "tipo 2 declarado", 22, 200, 0},
        {1, 22, "tipo 2 declarado", 24, 232, 0}, {1, 23, "tipo 2 declarado", 19, 152, 0},
        {1, 26, "tipo 2 declarado", 25, 248, 0},
        // The boxes the importer leaves: the rest of the record.
        {1, 3, "tipo 2 declarado", 26, 264, 0}, {1, 4, "tipo 2 declarado", 13, 99, 0},
        {1, 11, "tipo 2 declarado", 27, 281, 0}, {1, 12, "tipo 2 declarado", 28, 282, 0},
        {1, 13, "tipo 2 declarado", 29, 283, 0}, {1, 18, "tipo 2 declarado", 30, 284, 0},
        // Box 66, b+14 of the third party, is its annual amount, on every page.
        {1, 66, "tipo 2 declarado", 12, 83, 2}, {17, 66, "tipo 2 declarado", 12, 83, 2},
        {30, 66, "tipo 2 declarado", 12, 83, 2}, {2, 31, "tipo 2 declarado", 7, 36, 1},
        {30, 81, "tipo 2 declarado", 7, 36, 3}, {30, 91, "tipo 2 declarado", 12, 83, 3},
        {30, 101, "tipo 2 declarado", 25, 248, 3}, {1, 77, "tipo 2 declarado", 5, 18, 3},
        // Premises, b = 4, 27, 50, 73: b+j is field j+1 of the import's list; box 6 (the
        // lessee's name) keeps or skips the page; b+20 (the province's name) has no field.
        {31, 4, "tipo 2 inmueble", 5, 18, 0}, {31, 5, "tipo 2 inmueble", 6, 27, 0},
        {31, 6, "tipo 2 inmueble", 7, 36, 0}, {31, 7, "tipo 2 inmueble", 10, 99, 0},
        {31, 8, "tipo 2 inmueble", 12, 116, 0}, {31, 9, "tipo 2 inmueble", 11, 115, 0},
        {31, 10, "tipo 2 inmueble", 13, 141, 0}, {31, 13, "tipo 2 inmueble", 13, 199, 0},
        {31, 21, "tipo 2 inmueble", 13, 292, 0}, {31, 22, "tipo 2 inmueble", 13, 262, 0},
        {31, 23, "tipo 2 inmueble", 13, 322, 0}, {31, 24, nullptr}, {31, 25, "tipo 2 inmueble", 13, 327, 0},
        {31, 26, "tipo 2 inmueble", 13, 329, 0}, {32, 53, "tipo 2 inmueble", 10, 99, 2},
        {32, 75, "tipo 2 inmueble", 7, 36, 3}, {32, 93, nullptr}, {32, 95, "tipo 2 inmueble", 13, 329, 3},
        // Cover: box 4 (the declarant's name) keeps or skips it; 8 the telephone; 10 to 13
        // the earlier return; 14 to 17 the totals; 18 to 20 the date.
        {33, 3, "tipo 1 declarante", 4, 9}, {33, 4, "tipo 1 declarante", 5, 18},
        {33, 7, "tipo 1 declarante", 7, 68}, {33, 8, "tipo 1 declarante", 7, 59},
        {33, 10, "tipo 1 declarante", 9, 121}, {33, 11, "tipo 1 declarante", 9, 122},
        {33, 12, "tipo 1 declarante", 10, 123}, {33, 13, "tipo 1 declarante", 10, 126},
        {33, 14, "tipo 1 declarante", 11, 136}, {33, 15, "tipo 1 declarante", 12, 145},
        {33, 16, "tipo 1 declarante", 13, 161}, {33, 17, "tipo 1 declarante", 14, 170},
        {33, 18, nullptr}, {33, 19, nullptr}, {33, 20, nullptr},
    };
    const ModeloFuente m = modelo("347");
    for (const Direccion347& d : tabla) {
        SCOPED_TRACE(QStringLiteral("hoja %1 casilla %2").arg(d.hoja).arg(d.casilla).toStdString());
        const CeldaFuente* c = celdaDe(m, "A", d.hoja, d.casilla);
        ASSERT_NE(c, nullptr);
        if (!d.registro) {
            EXPECT_FALSE(c->ligada());
            continue;
        }
        EXPECT_EQ(c->registro.toStdString(), std::string(d.registro));
        EXPECT_EQ(c->numero, d.numero);
        EXPECT_EQ(c->posicion, d.posicion);
        EXPECT_EQ(c->ranura, d.ranura);
    }
    // The importer's clearing of the cover keeps the texts of its slots 3 to 7 and the
    // number of slot 8: they are boxes 3 to 7 and 8, the box being the slot there.
    const auto hojas = m.hojasDe(QStringLiteral("A"));
    const auto& caratula = *hojas.back();
    ASSERT_EQ(caratula.numero, 33);
    for (int s = 3; s <= 8; ++s) {
        EXPECT_EQ(caratula.celdas[std::size_t(s)].casilla, s);
        EXPECT_EQ(caratula.celdas[std::size_t(s)].tipo, QStringLiteral("A")) << s;
    }
    // What the importer writes as text lands in text cells.
    for (int b : {2, 27, 52, 77})
        for (int k : {0, 3, 4, 6, 7, 8}) EXPECT_EQ(celdaDe(m, "A", 5, b + k)->tipo, QStringLiteral("A")) << b + k;
}

// The cover counts the parties and premises named in every slot of pages 1 to 32 and
// adds up their amounts; it passes after them.
TEST(Disposicion347, TheCoverTotalsReadEverySlotOfTheRecordPages) {
    const ModeloFuente m = modelo("347");
    const auto hojas = m.hojasDe(QStringLiteral("A"));
    ASSERT_EQ(hojas.size(), 33u);
    std::map<int, QString> f;
    for (const auto& c : hojas.back()->celdas) f[c.casilla] = c.calculo;
    for (int p = 1; p <= 30; ++p) {
        EXPECT_EQ(hojas[std::size_t(p - 1)]->celdas.size(), 4u * 25u);
        for (int b : {2, 27, 52, 77}) {
            EXPECT_TRUE(f[14].contains("," + ref(p, b + 4))) << ref(p, b + 4).toStdString();
            EXPECT_TRUE(f[15].contains("+" + ref(p, b + 14))) << ref(p, b + 14).toStdString();
        }
    }
    for (int p : {31, 32}) {
        EXPECT_EQ(hojas[std::size_t(p - 1)]->celdas.size(), 4u * 23u);
        for (int b : {4, 27, 50, 73}) {
            EXPECT_TRUE(f[16].contains("," + ref(p, b + 2))) << ref(p, b + 2).toStdString();
            EXPECT_TRUE(f[17].contains("+" + ref(p, b + 3))) << ref(p, b + 3).toStdString();
        }
    }
    EXPECT_TRUE(f[14].startsWith("E=005,"));
    EXPECT_EQ(f[14].count(','), 120);
    EXPECT_EQ(f[15].count('+'), 120);
    EXPECT_TRUE(f[16].startsWith("E=005,"));
    EXPECT_EQ(f[16].count(','), 8);
    EXPECT_EQ(f[17].count('+'), 8);
    // The panel holds at most 1600 helps and 1600 formulas for one return.
    int ayudas = 0, formulas = 0;
    for (const auto* h : hojas)
        for (const auto& c : h->celdas) {
            ayudas += c.ayuda.isEmpty() ? 0 : 1;
            formulas += c.calculo.isEmpty() ? 0 : 1;
        }
    EXPECT_LT(ayudas, 1600);
    EXPECT_LT(formulas, 1600);
}

// ---- What the build wrote -------------------------------------------------------------------------

TEST(Disposicion347, EveryPageHasItsPictureAndEveryCellLiesInsideIt) {
    // Pages 1 to 30 share the picture of page 1; 31, 32 and 33 have their own.
    for (const char* f : {"347EA01.JPG", "347EA31.JPG", "347EA32.JPG", "347EA33.JPG"})
        EXPECT_TRUE(QFile::exists(kPrograma + "2024/" + f)) << f;
    for (const char* f : {"347EA02.JPG", "347EA30.JPG"}) EXPECT_FALSE(QFile::exists(kPrograma + "2024/" + f)) << f;
    db::Workspace ws;
    db::Database& legal = ws.openDatabase(kPrograma + "2024/_LEGAL24.MDB", "legal", {.readOnly = true});
    db::Recordset rs = legal.openRecordset(
        "SELECT Tipo, Hoja, IndexCampo, PCurrX, PCurrY, PAncho, PAlto FROM " + legal.table("Posiciones") +
            " WHERE Modelo = ? ORDER BY Hoja, TabCampo",
        {QStringLiteral("347E")}, db::RecordsetType::Snapshot);
    std::map<int, int> porHoja;
    std::map<QString, QSize> tamanos;
    for (; !rs.eof(); rs.moveNext()) {
        const int hoja = rs["Hoja"].toInt();
        ++porHoja[hoja];
        EXPECT_EQ(rs["Tipo"].toString(), QStringLiteral("A"));
        const QString pagina = ImagenDePagina("347", "A", hoja, [](const QString& f) { return QFile::exists(kPrograma + "2024/" + f); });
        if (!tamanos.count(pagina)) {
            QImageReader r(kPrograma + "2024/" + pagina);
            tamanos[pagina] = r.size();
            ASSERT_TRUE(r.size().isValid()) << pagina.toStdString();
        }
        const QSize s = tamanos[pagina] * 15;
        const int x = rs["PCurrX"].toInt(), y = rs["PCurrY"].toInt(), w = rs["PAncho"].toInt(), h = rs["PAlto"].toInt();
        EXPECT_TRUE(x >= 0 && y >= 255 && x + w <= s.width() && y + h <= s.height())
            << pagina.toStdString() << " box " << rs["IndexCampo"].toInt();
    }
    ASSERT_EQ(porHoja.size(), 33u);
    for (int p = 1; p <= 30; ++p) EXPECT_EQ(porHoja[p], 100) << p;
    EXPECT_EQ(porHoja[31], 92);
    EXPECT_EQ(porHoja[32], 92);
    EXPECT_EQ(porHoja[33], 20);
    EXPECT_EQ(tamanos.size(), 4u);
    // The helps of a record page are keyed by every page of the range.
    db::Recordset ay = legal.openRecordset("SELECT Ayuda FROM " + legal.table("Ayudas") + " WHERE Clave = ?",
                                           {QStringLiteral("34730066")}, db::RecordsetType::Snapshot);
    ASSERT_FALSE(ay.eof());
    EXPECT_TRUE(ay["Ayuda"].toString().startsWith("IMPORTE ANUAL DE LAS OPERACIONES\r\n"));
}

// ---- In the panel, opened from the main window -----------------------------------------------------

class Impreso347Real : public ImpresoDesdePrincipal {
protected:
    // Enter walks the accessible cells of the page in pass order: an empty entry for
    // each cell passed over, the value for the boxes given, each of them an accessible
    // cell of the page.
    static void teclear(ImpresosPan& p, const ModeloFuente& m, int hoja, const std::map<int, QString>& valores) {
        ImpresoDesdePrincipal::teclear(p, teclasHasta(m, "A", hoja, valores));
        for (const auto& [casilla, v] : valores) {
            const CeldaFuente* c = celdaDe(m, "A", hoja, casilla);
            ASSERT_TRUE(c && c->accesible) << casilla;
        }
    }
};

TEST_F(Impreso347Real, FivePartiesOfTwoPagesAreCountedAndTotalledOnTheCoverAndReload) {
    const ModeloFuente m = modelo("347");
    // Four parties on page 1 (1.000 to 4.000) and one on page 2 (5.000,50): name b+4,
    // annual amount b+14.
    const auto pagina = [](int hoja, int cuantos) {
        std::map<int, QString> v;
        for (int k = 0; k < cuantos; ++k) {
            const int b = 2 + 25 * k;
            v[b + 4] = QStringLiteral("DECLARADO%1").arg(hoja * 10 + k);
            v[b + 14] = hoja == 2 ? QStringLiteral("5000,50") : QString::number(1000 * (k + 1));
        }
        return v;
    };
    abrir(6, "A", [&](ImpresosPan& pan) {
        ASSERT_EQ(pan.NumeroHojas, 33);
        teclear(pan, m, 1, pagina(1, 4));
        EXPECT_DOUBLE_EQ(celda(pan, 1, 66).ValorNume, 3000);
        captura(pan, "ImpresosPan_347_01.png");
        tecla(caja(pan), Qt::Key_F7);
        ASSERT_EQ(pan.HojaActual, 2);
        teclear(pan, m, 2, pagina(2, 1));
        tecla(caja(pan), Qt::Key_F8);
        ASSERT_EQ(pan.HojaActual, 33);
        EXPECT_DOUBLE_EQ(celda(pan, 33, 14).ValorNume, 5);
        EXPECT_DOUBLE_EQ(celda(pan, 33, 15).ValorNume, 15000.5);
        EXPECT_DOUBLE_EQ(celda(pan, 33, 16).ValorNume, 0);
        EXPECT_DOUBLE_EQ(celda(pan, 33, 17).ValorNume, 0);
        EXPECT_EQ(celda(pan, 33, 3).ValorAlfa, "12345678Z");
        EXPECT_EQ(celda(pan, 33, 4).ValorAlfa, "GARCIA LOPEZ ANA");
        EXPECT_DOUBLE_EQ(celda(pan, 33, 1).ValorNume, 347);
        captura(pan, "ImpresosPan_347_33.png");
        grabarYSalir(pan);
    });
    abrir(6, "A", [&](ImpresosPan& pan) {
        EXPECT_EQ(celda(pan, 1, 56).ValorAlfa, "DECLARADO12");
        EXPECT_EQ(celda(pan, 2, 6).ValorAlfa, "DECLARADO20");
        EXPECT_DOUBLE_EQ(celda(pan, 1, 66).ValorNume, 3000);
        EXPECT_DOUBLE_EQ(celda(pan, 2, 16).ValorNume, 5000.5);
        EXPECT_DOUBLE_EQ(celda(pan, 33, 14).ValorNume, 5);
        EXPECT_DOUBLE_EQ(celda(pan, 33, 15).ValorNume, 15000.5);
        cerrarSinGrabar(pan);
    });
    // Every cell of every page is stored.
    EXPECT_EQ(contar(entorno.datos.apl(), "Liquidaciones", "Codigo = ? AND Modelo = ? AND Tipo = ?", {"EA01", "347E", "A"}),
              30 * 100 + 2 * 92 + 20);
}

}  // namespace
}  // namespace tesmira::pruebas
