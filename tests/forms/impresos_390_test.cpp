// Model 390, the annual VAT summary: its layout against the agency's 2024 record
// design (tests/fixtures/aeat-2024/390/), the boxes the program reads and writes, its
// pictures, and a return worked in the real panel from the main window.
#include <gtest/gtest.h>

#include <QFile>
#include <QImageReader>
#include <QRegularExpression>

#include <map>

#include "forms/reglas_panel.h"
#include "impresos_reales.h"

namespace tesmira::pruebas {
namespace {

using namespace forms;
using fuente::CeldaFuente;
using fuente::ModeloFuente;

// ---- The design as a second source -----------------------------------------------------------------

const QString kDiseno390 = QStringLiteral(TESMIRA_SOURCE_DIR "/tests/fixtures/aeat-2024/390/"
                                          "16-390-ejercicio-2024-actualizado-18-12-24-544-kb-xlsx.xlsx.extracted.md");

// A tied cell against its field of the design, looked up by record heading ("Pág. 2
// bis") and Nº.
class Cotejo390 {
public:
    Cotejo390() : tablas_(leerExtraccion(kDiseno390)) {}

    // What a tied cell says and the design does not; empty when they agree. `partes`: the
    // length of all the cells of its page tied to the same field, when there are several.
    QStringList faltas(const CeldaFuente& c, int partes = 0) const {
        QStringList r;
        const auto registro = tablas_.find(c.registro);
        if (registro == tablas_.end() || !registro->second.count(c.numero))
            return {QStringLiteral("no field %1 Nº %2").arg(c.registro).arg(c.numero)};
        const CampoExtraccion& d = registro->second.at(c.numero);
        if (c.tipoDiseno != d.tipo) r << QStringLiteral("kind %1, design %2").arg(c.tipoDiseno, d.tipo);
        // The cells holding the parts of a field (the day, month and year of a date) lie
        // inside it and fill it.
        const bool parte = partes == d.longitud && c.posicion >= d.posicion &&
                           c.posicion + c.longitud <= d.posicion + d.longitud;
        if (!parte && (c.posicion != d.posicion || c.longitud != d.longitud))
            r << QStringLiteral("at %1+%2, design %3+%4").arg(c.posicion).arg(c.longitud).arg(d.posicion).arg(d.longitud);
        if (!c.etiqueta.isEmpty() && !d.descripcion.contains(c.etiqueta))
            r << QStringLiteral("label %1 not in \"%2\"").arg(c.etiqueta, d.descripcion);
        if (!c.ayuda.startsWith(d.descripcion)) r << QStringLiteral("help is not the design's description");
        return r;
    }

private:
    TablasExtraccion tablas_;
};

// The extraction gives every record's length and every row, reserved spans included,
// tiling the record from 1 to its end.
TEST(Disposicion390, TheExtractionReadsEveryRowAndLengthOfTheDesign) {
    const TablasExtraccion t = leerExtraccion(kDiseno390);
    const std::pair<const char*, int> longitudes[] = {{"Pág. 1", 1187}, {"Pág. 2", 1806}, {"Pág. 2 bis", 531},
                                                      {"Pág. 3", 1840}, {"Pág. 4", 854},  {"Pág. 5", 1519},
                                                      {"Pág. 6", 828},  {"Pág. 7", 776},  {"Pág. 8", 1092}};
    for (const auto& [nombre, longitud] : longitudes) {
        SCOPED_TRACE(nombre);
        const auto r = t.find(QString::fromUtf8(nombre));
        ASSERT_NE(r, t.end());
        EXPECT_EQ(r->second.longitud, longitud);
        int siguiente = 1;
        for (const auto& [numero, c] : r->second) {
            EXPECT_EQ(c.posicion, siguiente) << "Nº " << numero;
            siguiente = c.posicion + c.longitud;
        }
        EXPECT_EQ(siguiente, longitud + 1);
    }
    const CampoExtraccion& reservado = t.at(QStringLiteral("Pág. 1")).at(6);
    EXPECT_EQ(reservado.posicion, 13);
    EXPECT_EQ(reservado.tipo, QStringLiteral("A"));
    EXPECT_TRUE(reservado.descripcion.startsWith(QStringLiteral("RESERVADO"))) << reservado.descripcion.toStdString();
}

TEST(Disposicion390, EveryTiedCellIsItsFieldOfThe2024Design) {
    const ModeloFuente m = modelo("390");
    const Cotejo390 diseno;
    ASSERT_EQ(m.disposiciones.size(), 1u);
    EXPECT_EQ(m.disposiciones.front().periodo, "A");
    int ligadas = 0;
    QSet<QString> registros;
    for (const auto* h : m.hojasDe(QStringLiteral("A"))) {
        std::map<std::pair<QString, int>, int> longitudes;  // field -> length of its cells
        std::map<std::pair<QString, int>, int> cuantas;
        for (const auto& c : h->celdas) {
            longitudes[{c.registro, c.numero}] += c.longitud;
            ++cuantas[{c.registro, c.numero}];
        }
        for (const auto& c : h->celdas) {
            ASSERT_TRUE(c.ligada()) << "line " << c.linea;
            ++ligadas;
            registros.insert(c.registro);
            const std::pair<QString, int> k{c.registro, c.numero};
            const QStringList f = diseno.faltas(c, cuantas[k] > 1 ? longitudes[k] : 0);
            EXPECT_TRUE(f.isEmpty()) << "line " << c.linea << ": " << f.join("; ").toStdString();
        }
    }
    EXPECT_GT(ligadas, 600);
    for (const char* r : {"Pág. 1", "Pág. 2", "Pág. 2 bis", "Pág. 3", "Pág. 4", "Pág. 5", "Pág. 6", "Pág. 7", "Pág. 8"})
        EXPECT_TRUE(registros.contains(QString::fromUtf8(r))) << r;
}

// The comparison sees one position, one length, one kind or one label off.
TEST(Disposicion390, OneFieldOffIsCaught) {
    const ModeloFuente m = modelo("390");
    const Cotejo390 diseno;
    const CeldaFuente* c = celdaDe(m, "A", 7, 86);  // [86], Pág. 6 Nº 10 at 81
    ASSERT_NE(c, nullptr);
    ASSERT_TRUE(diseno.faltas(*c).isEmpty());
    const std::function<void(CeldaFuente&)> fallos[] = {
        [](CeldaFuente& x) { x.posicion += 1; }, [](CeldaFuente& x) { x.longitud -= 1; },
        [](CeldaFuente& x) { x.tipoDiseno = QStringLiteral("Num"); }, [](CeldaFuente& x) { x.etiqueta = QStringLiteral("[85]"); },
        [](CeldaFuente& x) { x.numero = 9; }, [](CeldaFuente& x) { x.registro = QStringLiteral("Pág. 7"); }};
    for (const auto& f : fallos) {
        CeldaFuente x = *c;
        f(x);
        EXPECT_FALSE(diseno.faltas(x).isEmpty()) << x.posicion << " " << x.numero << " " << x.registro.toStdString();
    }
    // The parts of a date: inside the field and filling it, not past its end.
    const CeldaFuente* anio = celdaDe(m, "A", 1, 64);
    ASSERT_NE(anio, nullptr);
    EXPECT_EQ(anio->posicion, 738);
    EXPECT_TRUE(diseno.faltas(*anio, 8).isEmpty());
    EXPECT_FALSE(diseno.faltas(*anio).isEmpty());
    EXPECT_FALSE(diseno.faltas(*anio, 6).isEmpty());
    CeldaFuente fuera = *anio;
    fuera.posicion += 1;
    EXPECT_FALSE(diseno.faltas(fuera, 8).isEmpty());
}

// ---- The boxes the program reads and writes ------------------------------------------------------

struct Direccion390 {
    int hoja;
    int casilla;
    const char* registro;  // nullptr: the page has no such box
    int numero = 0;
    int posicion = 0;
};

TEST(Disposicion390, TheProgramsBoxesAreTiedToTheirDesignFields) {
    const Direccion390 tabla[] = {
        // Page 7: what the last period leaves, carried forward ([97], [662]) or refunded ([98]);
        // the previous year's compensation, the results paid, the volumes.
        {7, 16, "Pág. 6", 25, 276}, {7, 17, "Pág. 6", 26, 293}, {7, 40, "Pág. 6", 27, 310},
        {7, 3, "Pág. 6", 9, 64}, {7, 14, "Pág. 6", 22, 225}, {7, 18, "Pág. 6", 30, 361}, {7, 19, "Pág. 6", 40, 531},
        {7, 22, "Pág. 6", 32, 395}, {7, 23, "Pág. 6", 33, 412}, {7, 29, "Pág. 6", 35, 446}, {7, 31, "Pág. 6", 36, 463},
        // Page 1: activities, the representatives, the three "no" answers.
        {1, 19, "Pág. 1", 25, 148}, {1, 21, "Pág. 1", 27, 191}, {1, 34, "Pág. 1", 40, 383}, {1, 36, "Pág. 1", 42, 426},
        {1, 37, nullptr}, {1, 38, nullptr}, {1, 39, nullptr},
        {1, 40, "Pág. 1", 46, 477}, {1, 41, "Pág. 1", 47, 486}, {1, 43, "Pág. 1", 49, 568}, {1, 51, "Pág. 1", 57, 640},
        {1, 53, "Pág. 1", 19, 130}, {1, 55, "Pág. 1", 20, 131}, {1, 57, "Pág. 1", 21, 132},
        {1, 59, "Pág. 1", 58, 645}, {1, 60, nullptr}, {1, 61, "Pág. 1", 59, 725}, {1, 62, "Pág. 1", 60, 734},
        {1, 63, "Pág. 1", 60, 736}, {1, 64, "Pág. 1", 60, 738}, {1, 65, "Pág. 1", 61, 742}, {1, 68, "Pág. 1", 63, 834},
        {1, 73, "Pág. 1", 66, 863}, {1, 78, "Pág. 1", 68, 956}, {1, 79, "Pág. 1", 69, 960},
        // Page 2 by rate and kind of operation; the surcharge on page 2 bis.
        {2, 1, "Pág. 2", 10, 81}, {2, 2, "Pág. 2", 11, 98}, {2, 3, "Pág. 2", 16, 183}, {2, 5, "Pág. 2", 18, 217},
        {2, 6, "Pág. 2", 19, 234}, {2, 50, "Pág. 2", 6, 13}, {2, 52, "Pág. 2", 12, 115}, {2, 53, "Pág. 2", 13, 132},
        {2, 7, "Pág. 2", 52, 795}, {2, 13, "Pág. 2", 62, 965}, {2, 15, "Pág. 2", 68, 1067}, {2, 19, "Pág. 2", 76, 1203},
        {2, 20, "Pág. 2", 77, 1220}, {2, 73, "Pág. 2", 64, 999}, {2, 75, "Pág. 2", 70, 1101}, {2, 77, "Pág. 2", 78, 1237},
        {2, 79, "Pág. 2", 84, 1339}, {2, 88, "Pág. 2", 82, 1305}, {2, 90, "Pág. 2", 88, 1407}, {2, 94, "Pág. 2", 90, 1441},
        {2, 95, "Pág. 2", 91, 1458}, {2, 21, "Pág. 2", 92, 1475}, {2, 23, "Pág. 2", 94, 1509}, {2, 24, "Pág. 2", 95, 1526},
        {2, 29, "Pág. 2 bis", 10, 81}, {2, 30, "Pág. 2 bis", 11, 98}, {2, 35, "Pág. 2 bis", 20, 251},
        {2, 37, "Pág. 2 bis", 22, 285}, {2, 42, "Pág. 2 bis", 16, 183}, {2, 44, "Pág. 2 bis", 18, 217},
        {2, 45, "Pág. 2 bis", 19, 234}, {2, 81, "Pág. 2 bis", 6, 13}, {2, 83, "Pág. 2 bis", 12, 115},
        // Page 3 by kind and rate; the intracommunity investment goods come from Pág. 4.
        {3, 2, "Pág. 3", 8, 47}, {3, 34, "Pág. 3", 16, 183}, {3, 35, "Pág. 3", 17, 200}, {3, 75, "Pág. 3", 10, 81},
        {3, 48, "Pág. 3", 44, 659}, {3, 14, "Pág. 3", 36, 523}, {3, 56, "Pág. 3", 72, 1135}, {3, 26, "Pág. 3", 64, 999},
        {3, 6, "Pág. 3", 86, 1373}, {3, 62, "Pág. 3", 78, 1237}, {3, 18, "Pág. 3", 100, 1611}, {3, 87, "Pág. 3", 94, 1509},
        {3, 30, "Pág. 4", 16, 183}, {3, 24, "Pág. 4", 8, 47}, {3, 89, "Pág. 4", 10, 81}, {3, 31, "Pág. 4", 17, 200},
        // Page 4: adjustments and the result.
        {4, 55, "Pág. 4", 35, 506}, {4, 84, "Pág. 4", 38, 557}, {4, 56, "Pág. 4", 39, 574}, {4, 57, "Pág. 4", 42, 625},
        {4, 71, "Pág. 4", 43, 642}, {4, 19, nullptr}, {4, 65, "Pág. 4", 45, 676},
        // Pages 5 and 6: the activity slots at 1 and 24, the agrarian ones from 48, the totals.
        {5, 2, "Pág. 5", 6, 13}, {5, 17, "Pág. 5", 21, 206}, {5, 24, "Pág. 5", 29, 316}, {5, 25, "Pág. 5", 30, 333},
        {5, 47, "Pág. 5", 53, 636}, {5, 48, "Pág. 5", 54, 653}, {5, 53, "Pág. 5", 59, 712}, {5, 72, "Pág. 5", 78, 957},
        {5, 80, "Pág. 5", 86, 1067}, {5, 81, "Pág. 5", 87, 1084}, {5, 82, "Pág. 5", 88, 1101}, {5, 84, "Pág. 5", 90, 1135},
        {5, 85, "Pág. 5", 91, 1152}, {5, 88, "Pág. 5", 94, 1203}, {5, 89, "Pág. 5", 95, 1204},
        {6, 2, "Pág. 5", 6, 13}, {6, 25, "Pág. 5", 30, 333}, {6, 41, "Pág. 5", 47, 560}, {6, 78, nullptr},
    };
    const ModeloFuente m = modelo("390");
    for (const Direccion390& d : tabla) {
        SCOPED_TRACE(QStringLiteral("hoja %1 casilla %2").arg(d.hoja).arg(d.casilla).toStdString());
        const CeldaFuente* c = celdaDe(m, "A", d.hoja, d.casilla);
        if (!d.registro) {
            EXPECT_EQ(c, nullptr);
            continue;
        }
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(c->registro, QString::fromUtf8(d.registro));
        EXPECT_EQ(c->numero, d.numero);
        EXPECT_EQ(c->posicion, d.posicion);
    }
}

// ---- Pictures -------------------------------------------------------------------------------------

TEST(Disposicion390, EveryPageHasItsOwnPictureHoldingEveryCell) {
    db::Workspace ws;
    db::Database& legal = ws.openDatabase(kPrograma + "2024/_LEGAL24.MDB", "legal", {.readOnly = true});
    for (int hoja = 1; hoja <= 9; ++hoja) {
        SCOPED_TRACE(hoja);
        const QString imagen = ImagenDePagina(QStringLiteral("390"), QStringLiteral("A"), hoja,
                                              [](const QString& f) { return QFile::exists(kPrograma + "2024/" + f); });
        EXPECT_EQ(imagen, QStringLiteral("390EA%1.JPG").arg(hoja, 2, 10, QLatin1Char('0')));
        const QSize s = QImageReader(kPrograma + "2024/" + imagen).size() * 15;
        ASSERT_TRUE(s.isValid());
        db::Recordset rs = legal.openRecordset(
            "SELECT IndexCampo, PCurrX, PCurrY, PAncho, PAlto FROM " + legal.table("Posiciones") +
                " WHERE Modelo = '390E' AND Tipo = 'A' AND Hoja = ?",
            {hoja}, db::RecordsetType::Snapshot);
        int filas = 0;
        for (; !rs.eof(); rs.moveNext(), ++filas) {
            const int x = rs["PCurrX"].toInt(), y = rs["PCurrY"].toInt();
            EXPECT_TRUE(x >= 0 && y >= 255 && x + rs["PAncho"].toInt() <= s.width() && y + rs["PAlto"].toInt() <= s.height())
                << "box " << rs["IndexCampo"].toInt();
        }
        EXPECT_GT(filas, 20);
    }
    EXPECT_FALSE(QFile::exists(kPrograma + "2024/390EA10.JPG"));
}

// ---- In the panel, opened from the main window ------------------------------------------------------

// Option 33 "Modelo 390" of the main window; its code dialog takes A01 and the annual period.
constexpr int kOpcion390 = 33;

class Panel390 : public ImpresoDesdePrincipal {
protected:
    // A company, for its name in one field.
    void darDeAltaA01() override {
        insertar(entorno.datos.gen(), "Contribuyentes",
                 {{"Codigo", "A01"}, {"Nif", "B12345674"}, {"Apellido1", "TALLERES SORIA, S.L."}, {"Nombre", ""},
                  {"Poblacion", "SORIA"}, {"IVAMensual", "No"}, {"domiciliapago", "No"}, {"PagoHipoteca", "No"}, {"Apl1", 1}});
    }

    // Types into the accessible cells of the current page in Enter order, from its first
    // one up to the last box given; the others are passed over with Enter.
    static void teclear(ImpresosPan& p, const ModeloFuente& m, const std::map<int, QString>& valores) {
        ImpresoDesdePrincipal::teclear(p, teclasHasta(m, "A", p.HojaActual, valores));
    }
    static double valor(ImpresosPan& p, int hoja, int casilla) { return p.impreso.celda(hoja, casilla)->ValorNume; }
};

TEST_F(Panel390, OutputVatOnPageTwoAndTheAnnualResultOnPageSeven) {
    const ModeloFuente m = modelo("390");
    // [03] 500 at 10 % ([04] 50) and [05] 1.000 at 21 % ([06] 210): [33] 1.500, [34] = [47] 260.
    // Nothing deducted: [65] 260, [84] 260. [659] 15 and [85] 60: [86] = 260 + 15 - 60 = 215.
    abrir(kOpcion390, "A", [&](ImpresosPan& pan) {
        ASSERT_EQ(pan.NumeroHojas, 9);
        EXPECT_EQ(pan.impreso.celda(1, 1)->ValorAlfa, "B12345674");
        EXPECT_EQ(pan.impreso.celda(1, 2)->ValorAlfa, "TALLERES SORIA, S.L.");
        EXPECT_EQ(pan.impreso.celda(1, 4)->ValorNume, 2024);
        EXPECT_EQ(pan.MImpreso[7]->text(), "Pág 7 - Resultado liquidaciones");
        tecla(caja(pan), Qt::Key_F7);
        ASSERT_EQ(pan.HojaActual, 2);
        teclear(pan, m, {{3, "500"}, {4, "50"}, {5, "1000"}, {6, "210"}});
        EXPECT_DOUBLE_EQ(valor(pan, 2, 109), 1500);  // [33]
        EXPECT_DOUBLE_EQ(valor(pan, 2, 110), 260);   // [34]
        EXPECT_DOUBLE_EQ(valor(pan, 2, 117), 260);   // [47]
        captura(pan, "ImpresosPan_390_02.png");
        pan.MImpreso[7]->trigger();
        ASSERT_EQ(pan.HojaActual, 7);
        teclear(pan, m, {{2, "15"}, {3, "60"}});
        EXPECT_DOUBLE_EQ(valor(pan, 4, 65), 260);   // [65] = [47] - [64]
        EXPECT_DOUBLE_EQ(valor(pan, 7, 84), 260);   // [84] = [65] + [83] + [658]
        EXPECT_DOUBLE_EQ(valor(pan, 7, 86), 215);   // [86] = [84] + [659] - [85]
        // Section 8 repeats section 7's [84] and [659].
        EXPECT_DOUBLE_EQ(valor(pan, 7, 5), 260);
        EXPECT_DOUBLE_EQ(valor(pan, 7, 6), 15);
        EXPECT_FALSE(pan.impreso.celda(7, 5)->Accesible);
        EXPECT_DOUBLE_EQ(valor(pan, 7, 94), 0);     // [94]: the territories are typed
        captura(pan, "ImpresosPan_390_07.png");
        grabarYSalir(pan);
    });
    abrir(kOpcion390, "A", [&](ImpresosPan& pan) {
        EXPECT_DOUBLE_EQ(valor(pan, 2, 5), 1000);
        EXPECT_DOUBLE_EQ(valor(pan, 2, 117), 260);
        EXPECT_DOUBLE_EQ(valor(pan, 7, 3), 60);
        EXPECT_DOUBLE_EQ(valor(pan, 7, 86), 215);
        cerrarSinGrabar(pan);
    });
    EXPECT_GT(contar(entorno.datos.apl(), "Liquidaciones", "Codigo = ? AND Modelo = ? AND Tipo = ?", {"EA01", "390E", "A"}), 100);
}

}  // namespace
}  // namespace tesmira::pruebas
