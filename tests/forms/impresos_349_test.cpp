// Model 349 (data/2024/impresos/349.txt): its operator and rectification slots,
// the summary page that totals them, its pictures, and the return worked in the
// real panel for a quarter and for the year. The design test of every tied cell
// of every slot against the extraction is the common one of impresos_2024_test.
#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QImageReader>

#include <map>

#include "forms/reglas_panel.h"
#include "impresos_reales.h"

namespace tesmira::pruebas {
namespace {

using namespace forms;
using fuente::CeldaFuente;
using fuente::HojaFuente;
using fuente::ModeloFuente;

// One layout, "1", of seven pages: the quarters, the months and the year use it.
TEST(Impresos349, OneLayoutOfSevenPagesServesEveryPeriod) {
    const ModeloFuente m = modelo("349");
    EXPECT_FALSE(m.anual);
    ASSERT_EQ(m.disposiciones.size(), 1u);
    EXPECT_EQ(m.disposiciones.front().periodo, "1");
    const auto hojas = m.hojasDe(QStringLiteral("1"));
    ASSERT_EQ(hojas.size(), 7u);
    for (int p = 1; p <= 7; ++p) EXPECT_EQ(hojas[std::size_t(p - 1)]->numero, p);
    // 15 operators on pages 1 to 4 and 10 rectifications on pages 5 and 6: 80 records.
    const std::pair<int, int> ranuras[] = {{15, 6}, {15, 6}, {15, 6}, {15, 6}, {10, 9}, {10, 9}};
    for (int p = 1; p <= 6; ++p) {
        SCOPED_TRACE(p);
        const auto [cuantas, paso] = ranuras[p - 1];
        const HojaFuente& h = *hojas[std::size_t(p - 1)];
        ASSERT_EQ(h.celdas.size(), std::size_t(cuantas * paso));
        // Slot k repeats slot 0, boxes moved by k * step, each cell tied to the same field.
        for (std::size_t i = 0; i < h.celdas.size(); ++i) {
            const CeldaFuente& c = h.celdas[i];
            const CeldaFuente& base = h.celdas[i % std::size_t(paso)];
            const int k = int(i) / paso;
            EXPECT_EQ(c.ranura, k);
            EXPECT_EQ(c.casilla, base.casilla + k * paso);
            EXPECT_EQ(c.registro, base.registro);
            EXPECT_EQ(c.numero, base.numero);
            EXPECT_EQ(c.posicion, base.posicion);
            EXPECT_TRUE(c.accesible);
        }
        EXPECT_EQ(h.secciones.size(), std::size_t(cuantas));
    }
}

// The boxes by page and slot and the design field each is tied to.
TEST(Impresos349, TheBoxesAreTiedToTheirRecordsAndSlots) {
    struct Direccion {
        int hoja, casilla;
        const char* registro;
        int numero, posicion, longitud, ranura;
    };
    const char* const op = "tipo 2";
    const char* const re = "tipo 2 retificaciones";
    const Direccion tabla[] = {
        // Operators, b = 1 + 6k: the NIF (its blank marks an empty slot), name, key, base,
        // the substitute's NIF and name.
        {1, 1, op, 6, 76, 17, 0}, {1, 2, op, 7, 93, 40, 0}, {1, 3, op, 8, 133, 1, 0}, {1, 4, op, 9, 134, 13, 0},
        {1, 5, op, 11, 179, 17, 0}, {1, 6, op, 12, 196, 40, 0}, {1, 7, op, 6, 76, 17, 1}, {1, 10, op, 9, 134, 13, 1},
        {2, 49, op, 6, 76, 17, 8}, {3, 52, op, 9, 134, 13, 8}, {4, 85, op, 6, 76, 17, 14}, {4, 88, op, 9, 134, 13, 14},
        {4, 90, op, 12, 196, 40, 14},
        // Rectifications, b = 1 + 9k: year and period of the corrected return are parts
        // of the design's "RECTIFICACIONES" field.
        {5, 1, re, 6, 76, 17, 0}, {5, 3, re, 8, 133, 1, 0}, {5, 4, re, 10, 147, 4, 0}, {5, 5, re, 10, 151, 2, 0},
        {5, 6, re, 11, 153, 13, 0}, {5, 7, re, 12, 166, 13, 0}, {5, 9, re, 14, 196, 40, 0}, {5, 10, re, 6, 76, 17, 1},
        {6, 82, re, 6, 76, 17, 9}, {6, 87, re, 11, 153, 13, 9}, {6, 90, re, 14, 196, 40, 9},
        // The type-1 record on page 7.
        {7, 1, "tipo 1", 3, 5, 4, -1}, {7, 2, "tipo 1", 4, 9, 9, -1}, {7, 3, "tipo 1", 5, 18, 40, -1},
        {7, 5, "tipo 1", 6, 59, 9, -1}, {7, 6, "tipo 1", 6, 68, 40, -1}, {7, 7, "tipo 1", 10, 136, 2, -1},
        {7, 9, "tipo 1", 8, 121, 1, -1}, {7, 10, "tipo 1", 8, 122, 1, -1}, {7, 13, "tipo 1", 11, 138, 9, -1},
        {7, 14, "tipo 1", 12, 147, 15, -1}, {7, 15, "tipo 1", 13, 162, 9, -1}, {7, 16, "tipo 1", 14, 171, 15, -1},
        {7, 4, "tipo 1", 17, 391, 9, -1},
    };
    const ModeloFuente m = modelo("349");
    for (const Direccion& d : tabla) {
        SCOPED_TRACE(QStringLiteral("hoja %1 casilla %2").arg(d.hoja).arg(d.casilla).toStdString());
        const CeldaFuente* c = celdaDe(m, "1", d.hoja, d.casilla);
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(c->registro, QString::fromLatin1(d.registro));
        EXPECT_EQ(c->numero, d.numero);
        EXPECT_EQ(c->posicion, d.posicion);
        EXPECT_EQ(c->longitud, d.longitud);
        EXPECT_EQ(c->ranura, d.ranura);
    }
    // Nothing past the last slot.
    EXPECT_EQ(celdaDe(m, "1", 4, 91), nullptr);
    EXPECT_EQ(celdaDe(m, "1", 6, 91), nullptr);
    // The period takes the "T" default, the declarant comes from the taxpayer.
    EXPECT_EQ(celdaDe(m, "1", 7, 7)->calculo, "D=T");
    EXPECT_EQ(celdaDe(m, "1", 7, 2)->calculo, "C=Nif");
}

// Each total of page 7 reads exactly the one field of every slot the design names:
// the counts the operator's NIF, the sums the base of its own record.
TEST(Impresos349, TheSummaryReadsTheRightFieldOfEverySlot) {
    struct Total {
        int casilla;
        const char* prefijo;
        const char* registro;
        int numero;  // field read in every slot
        std::vector<int> hojas;
        int ranuras;
    };
    const Total totales[] = {
        {13, "E=005,", "tipo 2", 6, {1, 2, 3, 4}, 15},
        {14, "F=", "tipo 2", 9, {1, 2, 3, 4}, 15},
        {15, "E=005,", "tipo 2 retificaciones", 6, {5, 6}, 10},
        {16, "F=", "tipo 2 retificaciones", 11, {5, 6}, 10},
    };
    const ModeloFuente m = modelo("349");
    for (const Total& t : totales) {
        SCOPED_TRACE(t.casilla);
        const CeldaFuente* c = celdaDe(m, "1", 7, t.casilla);
        ASSERT_NE(c, nullptr);
        EXPECT_FALSE(c->accesible);
        ASSERT_TRUE(c->calculo.startsWith(QLatin1String(t.prefijo))) << c->calculo.toStdString();
        QStringList refs;
        const QString cuerpo = c->calculo.mid(int(qstrlen(t.prefijo)));
        if (c->calculo.startsWith(QLatin1String("F="))) {
            for (qsizetype i = 0; i < cuerpo.size(); i += 6) {
                EXPECT_EQ(cuerpo.at(i), QLatin1Char('+'));
                refs << cuerpo.mid(i + 1, 5);
            }
        } else {
            refs = cuerpo.split(QLatin1Char(','));
        }
        ASSERT_EQ(refs.size(), qsizetype(t.hojas.size()) * t.ranuras);
        std::map<int, QSet<int>> ranuras;  // page -> slots read
        for (const QString& r : refs) {
            const CeldaFuente* leida = celdaDe(m, "1", r.left(2).toInt(), r.mid(2).toInt());
            ASSERT_NE(leida, nullptr) << r.toStdString();
            EXPECT_EQ(leida->registro, QString::fromLatin1(t.registro)) << r.toStdString();
            EXPECT_EQ(leida->numero, t.numero) << r.toStdString();
            ranuras[r.left(2).toInt()].insert(leida->ranura);
        }
        for (int h : t.hojas) EXPECT_EQ(ranuras[h].size(), std::size_t(t.ranuras)) << h;
    }
}

// Pages of a range may keep a picture each: 349's record pages do, as the panel
// shows every page of the model over its own picture.
TEST(Impresos349, APageRangeWithItsOwnPicturesKeepsEachPageNumbered) {
    const QString cabecera = QStringLiteral(
        "modelo 999\ntitulo Prueba\nclase periodica\ndiseno D Diseño\ndisposicion 1 D\n");
    ModeloFuente m = fuente::analizarModelo(
        cabecera + "hoja 1-3 Relación\nimagenes propias\nranuras 2 1\nseccion Uno\n"
                   "celda 1 | A | 2 | sí | | | Texto | - | | | |\n",
        QStringLiteral("p.txt"));
    ASSERT_EQ(m.hojas.size(), 3u);
    for (int p = 1; p <= 3; ++p) {
        const HojaFuente& h = m.hojas[std::size_t(p - 1)];
        EXPECT_EQ(h.numero, p);
        EXPECT_EQ(h.primera, p);
        EXPECT_EQ(h.ultima, p);
        EXPECT_EQ(h.celdas.size(), 2u);
    }
    // Without it the first page's picture serves the range.
    m = fuente::analizarModelo(cabecera + "hoja 1-3 Relación\ncelda 1 | A | 2 | sí | | | Texto | - | | | |\n",
                               QStringLiteral("p.txt"));
    EXPECT_EQ(m.hojas[2].primera, 1);
    const struct {
        const char* cuerpo;
        const char* error;
    } malas[] = {
        {"hoja 1 Sola\nimagenes propias\n", "p.txt:7: \"imagenes propias\" es de un rango de hojas"},
        {"hoja 1-2 Dos\nimagenes todas\n", "p.txt:7: imagenes propias"},
        {"hoja 1-2 Dos\nseccion S\nimagenes propias\n", "p.txt:8: \"imagenes\" va justo después de su hoja"},
        {"imagenes propias\n", "p.txt:6: \"imagenes\" va justo después de su hoja"},
    };
    for (const auto& c : malas) {
        SCOPED_TRACE(c.cuerpo);
        try {
            fuente::analizarModelo(cabecera + QString::fromUtf8(c.cuerpo), QStringLiteral("p.txt"));
            ADD_FAILURE() << "accepted";
        } catch (const fuente::ErrorFuente& e) {
            EXPECT_EQ(QString::fromUtf8(e.what()), QString::fromUtf8(c.error));
        }
    }
}

// Every page has its own picture "349E1pp.JPG", the one the panel shows for a
// quarter, a month and the year, and the one the copy from the previous year lists.
TEST(Impresos349, EveryPageHasItsPictureAndEveryCellLiesInsideIt) {
    const ModeloFuente m = modelo("349");
    const auto existe = [](const QString& f) { return QFile::exists(kPrograma + "2024/" + f); };
    const QStringList copiados = FicherosCopiarJPG(QStringLiteral("349"));
    for (const HojaFuente* h : m.hojasDe(QStringLiteral("1"))) {
        SCOPED_TRACE(h->numero);
        const QString nombre = QStringLiteral("349E1%1.JPG").arg(h->numero, 2, 10, QLatin1Char('0'));
        for (const char* periodo : {"1", "2", "A", "05"})
            EXPECT_EQ(ImagenDePagina(QStringLiteral("349"), QString::fromLatin1(periodo), h->numero, existe), nombre) << periodo;
        EXPECT_TRUE(copiados.contains(nombre, Qt::CaseInsensitive));
        QImageReader r(kPrograma + "2024/" + nombre);
        const QSize s = r.size() * fuente::kTwipsPixel;
        ASSERT_TRUE(s.isValid()) << nombre.toStdString();
        for (const CeldaFuente& c : h->celdas)
            EXPECT_TRUE(c.x >= 0 && c.y >= 255 && c.x + c.ancho <= s.width() && c.y + c.alto <= s.height()) << c.casilla;
        // The page's own number on its picture band: pages 2 to 4 are not page 1's copy.
        if (h->numero > 1) {
            EXPECT_NE(QImage(kPrograma + "2024/" + nombre), QImage(kPrograma + "2024/349E101.JPG"));
        }
    }
    EXPECT_FALSE(QFile::exists(kPrograma + "2024/349E108.JPG"));
}

// ---- In the panel, opened from the main window -----------------------------------------------------

constexpr int kOpcion349 = 32;

// The main window's option "Modelo 349"; its code dialog takes A01 and the period.
class Panel349 : public ImpresoDesdePrincipal {
protected:
    static void irA(ImpresosPan& p, int hoja) {
        while (p.HojaActual < hoja) tecla(caja(p), Qt::Key_F7);
        ASSERT_EQ(p.HojaActual, hoja);
    }
};

// Quarter 2: the period shows "2T"; three operators on page 1, one on page 2 and a
// rectification on page 5 give page 7's counts and totals; saved and reopened.
TEST_F(Panel349, TheSecondQuarterTotalsItsOperatorsAndRectificationsAndReloads) {
    // Quarter 1 was never saved.
    guion.esperarMensaje("La declaración del periodo anterior no esta realizada", Respuesta::Si);
    abrir(kOpcion349, "2", [&](ImpresosPan& pan) {
        ASSERT_EQ(pan.NumeroHojas, 7);
        EXPECT_TRUE(pan.windowTitle().endsWith(QStringLiteral(" - Trimestre 2, hoja 1"))) << pan.windowTitle().toStdString();
        EXPECT_EQ(celda(pan, 7, 7).ValorAlfa, "2T");
        // NIF, name, key, base, and the two substitute's boxes passed over.
        teclear(pan, {"FR12345678901", "DUPONT SARL", "E", "1000", "", "",
                      "DE123456789", "MULLER GMBH", "A", "2500,5", "", "",
                      "IT12345678901", "ROSSI SPA", "S", "300", "", ""});
        captura(pan, "ImpresosPan_349_01.png");
        irA(pan, 2);
        teclear(pan, {"PT123456789", "SILVA LDA", "E", "199,5"});
        irA(pan, 5);
        // NIF, name, key, year and period corrected, the new base, the base declared before.
        teclear(pan, {"FR12345678901", "DUPONT SARL", "E", "2024", "1T", "800", "1000"});
        irA(pan, 7);
        EXPECT_DOUBLE_EQ(celda(pan, 7, 13).ValorNume, 4);
        EXPECT_DOUBLE_EQ(celda(pan, 7, 14).ValorNume, 4000);
        EXPECT_DOUBLE_EQ(celda(pan, 7, 15).ValorNume, 1);
        EXPECT_DOUBLE_EQ(celda(pan, 7, 16).ValorNume, 800);
        EXPECT_EQ(celda(pan, 7, 2).ValorAlfa, "12345678Z");
        EXPECT_EQ(celda(pan, 7, 3).ValorAlfa, "GARCIA LOPEZ ANA");
        EXPECT_EQ(celda(pan, 7, 7).ValorAlfa, "2T");
        captura(pan, "ImpresosPan_349_07.png");
        grabarYSalir(pan);
    });
    guion.esperarMensaje("La declaración del periodo anterior no esta realizada", Respuesta::Si);
    abrir(kOpcion349, "2", [&](ImpresosPan& pan) {
        EXPECT_EQ(celda(pan, 1, 7).ValorAlfa, "DE123456789");
        EXPECT_DOUBLE_EQ(celda(pan, 1, 10).ValorNume, 2500.5);
        EXPECT_EQ(celda(pan, 2, 1).ValorAlfa, "PT123456789");
        EXPECT_EQ(celda(pan, 5, 5).ValorAlfa, "1T");
        EXPECT_DOUBLE_EQ(celda(pan, 7, 13).ValorNume, 4);
        EXPECT_DOUBLE_EQ(celda(pan, 7, 14).ValorNume, 4000);
        EXPECT_EQ(celda(pan, 7, 7).ValorAlfa, "2T");
        cerrarSinGrabar(pan);
    });
    EXPECT_EQ(contar(entorno.datos.apl(), "Liquidaciones", "Codigo = ? AND Modelo = ? AND Tipo = ? AND Hoja = 1",
                     {"EA01", "349E", "2"}),
              90);
    EXPECT_EQ(contar(entorno.datos.apl(), "Liquidaciones", "Codigo = ? AND Modelo = ? AND Tipo = ?", {"EA01", "349E", "A"}), 0);
}

// The year: the layout and pictures of period "1" (the walk to page 7 shows every
// page without a missing-page message), the period "0A"; saved under "A" and reopened.
TEST_F(Panel349, TheAnnualReturnShowsZeroAOnThePagesOfPeriodOneAndReloads) {
    abrir(kOpcion349, "A", [&](ImpresosPan& pan) {
        ASSERT_EQ(pan.NumeroHojas, 7);
        EXPECT_EQ(celda(pan, 7, 7).ValorAlfa, "0A");
        teclear(pan, {"NL123456789B01", "VAN DIJK BV", "E", "5000", "", "", "BE0123456789", "PEETERS NV", "E", "700"});
        irA(pan, 7);
        EXPECT_DOUBLE_EQ(celda(pan, 7, 13).ValorNume, 2);
        EXPECT_DOUBLE_EQ(celda(pan, 7, 14).ValorNume, 5700);
        EXPECT_EQ(celda(pan, 7, 7).ValorAlfa, "0A");
        grabarYSalir(pan);
    });
    abrir(kOpcion349, "A", [&](ImpresosPan& pan) {
        EXPECT_EQ(celda(pan, 1, 1).ValorAlfa, "NL123456789B01");
        EXPECT_DOUBLE_EQ(celda(pan, 7, 13).ValorNume, 2);
        EXPECT_DOUBLE_EQ(celda(pan, 7, 14).ValorNume, 5700);
        EXPECT_EQ(celda(pan, 7, 7).ValorAlfa, "0A");
        cerrarSinGrabar(pan);
    });
    EXPECT_GT(contar(entorno.datos.apl(), "Liquidaciones", "Codigo = ? AND Modelo = ? AND Tipo = ?", {"EA01", "349E", "A"}), 500);
    EXPECT_EQ(contar(entorno.datos.apl(), "Liquidaciones", "Codigo = ? AND Modelo = ? AND Tipo = ?", {"EA01", "349E", "1"}), 0);
}

}  // namespace
}  // namespace tesmira::pruebas
