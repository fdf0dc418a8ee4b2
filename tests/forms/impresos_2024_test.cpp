// The shipped layouts of the tax forms (data/2024/impresos/): against a second
// source (the agency's record designs copied into tests/fixtures/aeat-2024/),
// the boxes the program reads and writes, the build tool's refusals, the
// generated pictures and rows, and each model worked in the real panel.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QProcess>
#include <QRegularExpression>

#include <algorithm>
#include <map>
#include <tuple>

#include "forms/calculos.h"
#include "forms/liquidaciones.h"
#include "forms/recalculo.h"
#include "forms/reglas_panel.h"
#include "support/datos_prueba.h"
#include "support/extraccion_diseno.h"
#include "impresos_reales.h"

namespace tesmira::pruebas {
namespace {

using namespace forms;
using fuente::ModeloFuente;

const QString kEsquemas = QStringLiteral(TESMIRA_SOURCE_DIR "/data/2024/schema/");

QStringList ficherosFuente() {
    QStringList r;
    for (const QString& f : QDir(kFuentes).entryList({QStringLiteral("*.txt")}, QDir::Files, QDir::Name))
        r << kFuentes + f;
    return r;
}

// ---- The design extraction as a second source ---------------------------------------------------

// The kind of a cell that holds positions [p, p + l) of a field. A part of a field the
// design subdivides is one of its parts, or a sign with its amount (a signed amount, N); an
// amount alone of a field made of a sign and amounts is a number (Num).
QString tipoDe(const CampoExtraccion& d, int p, int l) {
    if ((p == d.posicion && l == d.longitud) || d.partes.empty()) return d.tipo;
    const auto signo = [](const ParteDiseno& x) { return x.texto.startsWith(QLatin1String("SIGNO")); };
    std::vector<const ParteDiseno*> en;
    for (const ParteDiseno& x : d.partes)
        if (x.posicion >= p && x.posicion + x.longitud <= p + l) en.push_back(&x);
    const bool exacta = !en.empty() && en.front()->posicion == p && en.back()->posicion + en.back()->longitud == p + l;
    if (en.size() == 1 && exacta) {
        const bool conSigno = std::any_of(d.partes.begin(), d.partes.end(), signo);
        const bool numerico = en.front()->texto.simplified().contains(QStringLiteral("campo numérico"), Qt::CaseInsensitive);
        return conSigno && numerico ? QStringLiteral("Num") : d.tipo;
    }
    if (en.size() == 2 && exacta && signo(*en.front())) return QStringLiteral("N");
    return QStringLiteral("no es una parte del campo");
}

// What a tied cell gets wrong against its record's field: no such record or field, a kind
// the design does not give, or positions outside the field; empty when it matches.
QString faltaContraDiseno(const fuente::CeldaFuente& c, const TablasExtraccion& tablas) {
    const auto t = tablas.find(c.registro);
    if (t == tablas.end()) return QStringLiteral("no such record in the design");
    const auto campo = t->second.find(c.numero);
    if (campo == t->second.end()) return QStringLiteral("no such field in the record");
    const CampoExtraccion& d = campo->second;
    const QString tipo = tipoDe(d, c.posicion, c.longitud);
    if (c.tipoDiseno != tipo) return QStringLiteral("design kind %1, the cell says %2").arg(tipo, c.tipoDiseno);
    if (c.posicion != d.posicion || c.longitud != d.longitud) {
        // One character of a field split into cells (the period's number and "T").
        if (c.posicion < d.posicion || c.posicion + c.longitud > d.posicion + d.longitud || c.longitud >= d.longitud)
            return QStringLiteral("positions %1+%2, the field is %3+%4")
                .arg(c.posicion).arg(c.longitud).arg(d.posicion).arg(d.longitud);
    }
    return {};
}

TEST(DisposicionesImpresos, EveryTiedCellMatchesItsFieldInTheDesign) {
    const QStringList fuentes = ficherosFuente();
    ASSERT_GE(fuentes.size(), 3);
    for (const QString& ruta : fuentes) {
        SCOPED_TRACE(ruta.toStdString());
        const ModeloFuente m = fuente::leerModelo(ruta);
        // A design transcribed as a table (.tsv) is checked by its model's own test.
        if (std::any_of(m.disenos.begin(), m.disenos.end(), [](const auto& d) { return d.texto.endsWith(QLatin1String(".tsv")); }))
            continue;
        // A presentation schema is checked against itself (impresos_canarias_test).
        if (std::any_of(m.disenos.begin(), m.disenos.end(), [](const auto& d) { return !d.esquema.isEmpty(); }))
            continue;
        // The program's own forms (the certificates) have no design (impresos_certificados_test).
        if (m.disenos.empty()) continue;
        std::map<QString, TablasExtraccion> disenos;  // design id -> its tables
        for (const auto& d : m.disenos) {
            const QString extraccion = rutaExtraccion(d.texto);
            ASSERT_FALSE(extraccion.isEmpty()) << "design " << d.id.toStdString() << " is not among the fixtures";
            disenos[d.id] = leerExtraccion(extraccion);
        }
        int ligadas = 0;
        for (const auto& h : m.hojas) {
            // The design of the page's layout periods.
            const QString periodo = h.solo.isEmpty() ? m.disposiciones.front().periodo : h.solo.front();
            QString id;
            for (const auto& d : m.disposiciones)
                if (d.periodo == periodo) id = d.diseno;
            for (const QString& otro : h.solo)
                for (const auto& d : m.disposiciones) {
                    if (d.periodo == otro) {
                        EXPECT_EQ(d.diseno, id) << "page " << h.numero << " mixes designs";
                    }
                }
            const TablasExtraccion& tablas = disenos[id];
            for (const auto& c : h.celdas) {
                if (!c.ligada()) {
                    EXPECT_TRUE(c.etiqueta.isEmpty()) << "line " << c.linea;
                    continue;
                }
                ++ligadas;
                SCOPED_TRACE(QStringLiteral("line %1, %2 Nº %3").arg(c.linea).arg(c.registro).arg(c.numero).toStdString());
                const QString falta = faltaContraDiseno(c, tablas);
                ASSERT_TRUE(falta.isEmpty()) << falta.toStdString();
                const CampoExtraccion& d = tablas.at(c.registro).at(c.numero);
                // "[03 ]" in one design is the form's [03].
                QString descripcion = d.descripcion;
                descripcion.replace(QRegularExpression(QStringLiteral("\\s+\\]")), QStringLiteral("]"));
                if (!c.etiqueta.isEmpty()) {
                    EXPECT_TRUE(descripcion.contains(c.etiqueta)) << d.descripcion.toStdString();
                }
                // The help is the design's own description.
                EXPECT_TRUE(c.ayuda.startsWith(d.descripcion)) << c.ayuda.toStdString();
            }
        }
        EXPECT_GT(ligadas, 10);
    }
}

// The comparison with the design catches a planted fault in the shipped 308 and 309: a
// field moved by one position, a length that overruns it, a field the record lacks.
TEST(DisposicionesImpresos, AWrongPositionIn308Or309FailsAgainstTheDesign) {
    struct Caso {
        const char* modelo;
        int casilla;
        int posicion;  // planted; 0 keeps the cell's
        int longitud;  // planted; 0 keeps the cell's
        int numero;    // planted; 0 keeps the cell's
        const char* falta;
    } casos[] = {
        {"309", 69, 1000, 0, 0, "positions 1000+17, the field is 999+17"},
        {"309", 83, 109, 0, 0, "positions 109+1, the field is 107+2"},
        {"309", 101, 0, 18, 0, "positions 653+18, the field is 653+17"},
        {"308", 17, 914, 0, 0, "positions 914+17, the field is 915+17"},
        {"308", 45, 0, 0, 99, "no such field in the record"},
    };
    for (const Caso& k : casos) {
        SCOPED_TRACE(std::string(k.modelo) + " " + std::to_string(k.casilla));
        const ModeloFuente m = modelo(k.modelo);
        ASSERT_EQ(m.disenos.size(), 1u);
        const QString extraccion = rutaExtraccion(m.disenos.front().texto);
        ASSERT_FALSE(extraccion.isEmpty());
        const TablasExtraccion tablas = leerExtraccion(extraccion);
        const fuente::CeldaFuente* c = celdaDe(m, "1", 1, k.casilla);
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(faltaContraDiseno(*c, tablas), QString()) << "as shipped";
        fuente::CeldaFuente mala = *c;
        if (k.posicion) mala.posicion = k.posicion;
        if (k.longitud) mala.longitud = k.longitud;
        if (k.numero) mala.numero = k.numero;
        EXPECT_EQ(faltaContraDiseno(mala, tablas).toStdString(), k.falta);
    }
}

// The boxes the program itself reads and writes, and the design field each must be.
struct Direccion {
    const char* modelo;
    int hoja;
    int casilla;
    int numero;        // field Nº; 0 = a cell without design field
    int posicion = 0;  // 0 = the field's own position
};

TEST(DisposicionesImpresos, TheProgramsBoxesAreTiedToTheirDesignFields) {
    const Direccion tabla[] = {
        // 130: [01]..[12] are boxes 1..12; [13]..[19] are 35, 31, 32, 36, 33, 14, 15.
        {"130", 1, 1, 12}, {"130", 1, 2, 13}, {"130", 1, 3, 14}, {"130", 1, 4, 15}, {"130", 1, 5, 16},
        {"130", 1, 6, 17}, {"130", 1, 7, 18}, {"130", 1, 8, 19}, {"130", 1, 9, 20}, {"130", 1, 10, 21},
        {"130", 1, 11, 22}, {"130", 1, 12, 23}, {"130", 1, 35, 24}, {"130", 1, 31, 25}, {"130", 1, 32, 26},
        {"130", 1, 36, 27}, {"130", 1, 33, 28}, {"130", 1, 14, 29}, {"130", 1, 15, 30}, {"130", 1, 23, 33},
        {"130", 1, 26, 0}, {"130", 1, 27, 0}, {"130", 1, 28, 0}, {"130", 1, 29, 0},
        // 110 (the 111 design): work and activities in cash, result, account, period mark, signature.
        {"110", 1, 1, 12}, {"110", 1, 2, 13}, {"110", 1, 3, 14}, {"110", 1, 7, 18}, {"110", 1, 8, 19},
        {"110", 1, 9, 20}, {"110", 1, 24, 41}, {"110", 1, 26, 45}, {"110", 1, 36, 11, 108},
        {"110", 1, 34, 44}, {"110", 1, 37, 0}, {"110", 1, 38, 0}, {"110", 1, 39, 0}, {"110", 1, 40, 0},
        // 115: [01]..[04], the result, account, period mark, signature date.
        {"115", 1, 1, 12}, {"115", 1, 2, 13}, {"115", 1, 3, 14}, {"115", 1, 4, 15}, {"115", 1, 6, 16},
        {"115", 1, 7, 19}, {"115", 1, 12, 11, 108}, {"115", 1, 29, 0}, {"115", 1, 30, 0}, {"115", 1, 31, 0},
        // 131: the four activity blocks, [02]..[15] as the import writes them, the marks and the account.
        {"131", 1, 27, 13}, {"131", 1, 28, 14}, {"131", 1, 29, 15}, {"131", 1, 30, 16}, {"131", 1, 31, 17},
        {"131", 1, 35, 21}, {"131", 1, 39, 25}, {"131", 1, 42, 28}, {"131", 1, 1, 34}, {"131", 1, 2, 41},
        {"131", 1, 3, 42}, {"131", 1, 4, 52}, {"131", 1, 5, 53}, {"131", 1, 6, 54}, {"131", 1, 7, 55},
        {"131", 1, 49, 58}, {"131", 1, 8, 59}, {"131", 1, 9, 60}, {"131", 1, 44, 63}, {"131", 1, 10, 64},
        {"131", 1, 12, 66}, {"131", 1, 50, 12}, {"131", 1, 51, 8}, {"131", 1, 56, 56}, {"131", 1, 61, 62}, {"131", 1, 88, 29}, {"131", 1, 89, 30}, {"131", 1, 90, 31},
        {"131", 1, 91, 32}, {"131", 1, 93, 35}, {"131", 1, 98, 40}, {"131", 1, 52, 43}, {"131", 1, 53, 44},
        {"131", 1, 99, 45}, {"131", 1, 54, 46}, {"131", 1, 55, 47}, {"131", 1, 103, 51}, {"131", 1, 13, 0},
        {"131", 1, 48, 0},
        {"131", 1, 16, 5}, {"131", 1, 57, 0}, {"131", 1, 60, 0}, {"131", 1, 21, 0}, {"131", 1, 24, 0},
        // 303 (layout "1"): the rate lines, the deductions, the period marks; results of page 4;
        // the simplified regime's rows on page 2; the annual information of page 5.
        {"303", 1, 1, 37}, {"303", 1, 2, 38}, {"303", 1, 3, 39}, {"303", 1, 7, 28}, {"303", 1, 9, 30},
        {"303", 1, 4, 34}, {"303", 1, 81, 25}, {"303", 1, 83, 27}, {"303", 1, 84, 31}, {"303", 1, 86, 33},
        {"303", 1, 87, 46}, {"303", 1, 10, 55}, {"303", 1, 13, 52}, {"303", 1, 16, 49}, {"303", 1, 19, 40},
        {"303", 1, 29, 42}, {"303", 1, 33, 44}, {"303", 1, 35, 58}, {"303", 1, 43, 61}, {"303", 1, 22, 62},
        {"303", 1, 57, 63}, {"303", 1, 23, 64}, {"303", 1, 61, 71}, {"303", 1, 38, 72}, {"303", 1, 39, 75},
        {"303", 1, 40, 73}, {"303", 1, 44, 9}, {"303", 1, 45, 10, 107}, {"303", 1, 46, 10, 108},
        {"303", 1, 94, 0}, {"303", 1, 95, 0}, {"303", 1, 90, 12}, {"303", 1, 91, 13}, {"303", 1, 93, 15},
        {"303", 1, 92, 22}, {"303", 1, 52, 77}, {"303", 1, 31, 0}, {"303", 1, 32, 0}, {"303", 1, 64, 0},
        {"303", 1, 65, 0}, {"303", 1, 66, 0}, {"303", 4, 10, 17}, {"303", 4, 41, 0}, {"303", 7, 19, 0},
        {"303", 7, 21, 0}, {"303", 7, 33, 0}, {"303", 7, 36, 0},
        {"303", 4, 1, 7}, {"303", 4, 2, 5}, {"303", 4, 3, 6}, {"303", 4, 24, 8}, {"303", 4, 12, 20},
        {"303", 4, 15, 22}, {"303", 4, 34, 27},
        {"303", 2, 2, 6}, {"303", 2, 3, 7}, {"303", 2, 10, 22}, {"303", 2, 25, 38}, {"303", 2, 63, 66},
        {"303", 2, 41, 15}, {"303", 3, 78, 78}, {"303", 3, 82, 82}, {"303", 3, 84, 84}, {"303", 3, 86, 86},
        {"303", 2, 90, 90}, {"303", 2, 91, 91}, {"303", 2, 96, 96}, {"303", 2, 103, 103}, {"303", 2, 118, 118},
        {"303", 2, 140, 146}, {"303", 2, 143, 149}, {"303", 2, 156, 23}, {"303", 2, 157, 51},
        {"303", 3, 156, 23}, {"303", 3, 157, 51},
        {"303", 5, 57, 0}, {"303", 5, 58, 6}, {"303", 5, 59, 7}, {"303", 5, 73, 16}, {"303", 5, 74, 17},
        {"303", 5, 76, 24}, {"303", 5, 80, 30}, {"303", 5, 81, 29}, {"303", 5, 82, 34}, {"303", 5, 88, 26},
        {"303", 5, 84, 41},
        // 309: the result [24], the period's digit and "T", the form's [01], [04], [06] on free
        // boxes, the complementary mark; the hand-over texts and the coded groups untied.
        {"309", 1, 69, 58}, {"309", 1, 4, 11, 107}, {"309", 1, 83, 11, 108}, {"309", 1, 101, 32},
        {"309", 1, 104, 38}, {"309", 1, 106, 40}, {"309", 1, 3, 34}, {"309", 1, 22, 56}, {"309", 1, 23, 57},
        {"309", 1, 84, 59}, {"309", 1, 1, 0}, {"309", 1, 6, 0}, {"309", 1, 50, 0}, {"309", 1, 54, 0},
        {"309", 1, 55, 0}, {"309", 1, 59, 0},
        // 308: the refunds of each kind of taxation, the kind, the period's "T"; the amount
        // to refund has no field of its own.
        {"308", 1, 7, 37}, {"308", 1, 17, 50}, {"308", 1, 18, 38}, {"308", 1, 20, 40}, {"308", 1, 48, 12},
        {"308", 1, 44, 11, 107}, {"308", 1, 45, 11, 108}, {"308", 1, 43, 0},
    };
    std::map<QString, ModeloFuente> modelos;
    for (const Direccion& d : tabla) {
        SCOPED_TRACE(QStringLiteral("%1 hoja %2 casilla %3").arg(d.modelo).arg(d.hoja).arg(d.casilla).toStdString());
        const QString codigo = QString::fromLatin1(d.modelo);
        if (!modelos.count(codigo)) modelos.emplace(codigo, modelo(codigo));
        const fuente::CeldaFuente* c = celdaDe(modelos.at(codigo), "1", d.hoja, d.casilla);
        ASSERT_NE(c, nullptr);
        if (d.numero == 0) {
            EXPECT_FALSE(c->ligada());
            continue;
        }
        ASSERT_TRUE(c->ligada());
        EXPECT_EQ(c->numero, d.numero);
        if (d.posicion) {
            EXPECT_EQ(c->posicion, d.posicion);
        }
    }
}

// The annual returns: the boxes the importers write and the draft print tests, by
// page, slot and record field.
struct DireccionAnual {
    const char* modelo;
    int hoja;
    int casilla;
    const char* registro;  // nullptr = a cell without design field
    int numero = 0;
    int posicion = 0;
    int ranura = -1;
};

TEST(DisposicionesImpresos, TheAnnualReturnsBoxesAreTiedToTheirRecordsAndSlots) {
    const DireccionAnual tabla[] = {
        // 180: b0 = 2, 30, 58, 86; b0 the landlord's NIF, b0+2 the name (box 4 keeps or
        // skips a page in the draft print), b0+5 the rent, b0+7 the withholding, b0+27 the
        // postcode; b0+25 (the province's name) has no field in the design.
        {"180", 1, 2, "tipo 2", 5, 18, 0}, {"180", 1, 4, "tipo 2", 7, 36, 0}, {"180", 1, 7, "tipo 2", 10, 79, 0},
        {"180", 1, 35, "tipo 2", 10, 79, 1}, {"180", 1, 37, "tipo 2", 12, 97, 1}, {"180", 1, 60, "tipo 2", 7, 36, 2},
        {"180", 10, 93, "tipo 2", 12, 97, 3}, {"180", 10, 113, "tipo 2", 16, 323, 3}, {"180", 1, 8, "tipo 2", 11, 93, 0},
        {"180", 1, 12, "tipo 2", 15, 115, 0}, {"180", 1, 28, "tipo 2", 16, 321, 0}, {"180", 5, 27, nullptr},
        {"180", 5, 111, nullptr},
        // 180 summary page: the type-1 totals.
        {"180", 11, 2, "tipo 1", 4, 9}, {"180", 11, 4, "tipo 1", 5, 18}, {"180", 11, 11, "tipo 1", 11, 136},
        {"180", 11, 12, "tipo 1", 12, 145}, {"180", 11, 13, "tipo 1", 13, 161},
    };
    std::map<QString, ModeloFuente> modelos;
    for (const DireccionAnual& d : tabla) {
        SCOPED_TRACE(QStringLiteral("%1 hoja %2 casilla %3").arg(d.modelo).arg(d.hoja).arg(d.casilla).toStdString());
        const QString codigo = QString::fromLatin1(d.modelo);
        if (!modelos.count(codigo)) modelos.emplace(codigo, modelo(codigo));
        const fuente::CeldaFuente* c = celdaDe(modelos.at(codigo), "A", d.hoja, d.casilla);
        ASSERT_NE(c, nullptr);
        if (!d.registro) {
            EXPECT_FALSE(c->ligada());
            continue;
        }
        EXPECT_EQ(c->registro, QString::fromLatin1(d.registro));
        EXPECT_EQ(c->numero, d.numero);
        EXPECT_EQ(c->posicion, d.posicion);
        EXPECT_EQ(c->ranura, d.ranura);
    }
}

// The summary page of 180 counts the landlords named in every slot of pages 1 to 10 and
// adds up their rents and withholdings, in that order.
TEST(DisposicionesImpresos, TheSummaryOf180ReadsEverySlotOfTheRecordPages) {
    const ModeloFuente m = modelo("180");
    const auto hojas = m.hojasDe(QStringLiteral("A"));
    ASSERT_EQ(hojas.size(), 11u);
    ASSERT_EQ(hojas.back()->numero, 11);
    std::map<int, QString> formulas;
    for (const auto& c : hojas.back()->celdas) formulas[c.casilla] = c.calculo;
    for (int p = 1; p <= 10; ++p) {
        EXPECT_EQ(hojas[std::size_t(p - 1)]->celdas.size(), 4u * 28u);
        for (int b0 : {2, 30, 58, 86}) {
            EXPECT_TRUE(formulas[11].contains("," + ref(p, b0 + 2))) << ref(p, b0 + 2).toStdString();
            EXPECT_TRUE(formulas[12].contains("+" + ref(p, b0 + 5))) << ref(p, b0 + 5).toStdString();
            EXPECT_TRUE(formulas[13].contains("+" + ref(p, b0 + 7))) << ref(p, b0 + 7).toStdString();
        }
    }
    EXPECT_TRUE(formulas[11].startsWith("E=005,"));
    EXPECT_EQ(formulas[12].count('+'), 40);
    EXPECT_EQ(formulas[13].count('+'), 40);
}

// ---- The tool's checks --------------------------------------------------------------------------

const char* const kCabecera =
    "modelo 999\n"
    "titulo Prueba\n"
    "clase periodica\n"
    "diseno D Diseño de prueba\n"
    "disposicion 1 D\n"
    "hoja 1 Hoja\n";

QStringList erroresDe(const QString& cuerpo, const QString& codigo = QStringLiteral("999")) {
    QString texto = QString::fromUtf8(kCabecera) + cuerpo;
    texto.replace(QStringLiteral("modelo 999"), QStringLiteral("modelo ") + codigo);
    ModeloFuente m = fuente::analizarModelo(texto, QStringLiteral("prueba.txt"));
    const fuente::Columnas columnas =
        fuente::columnasDe({kEsquemas + "GEN24.schema", kEsquemas + "QOR24.schema"}, {"Contribuyentes", "Socios"});
    return fuente::disponer(m) + fuente::comprobar(m, columnas);
}

// A box's legend longer than its row is written whole in a smaller face.
TEST(GeneradorImpresos, ALongLegendIsWrittenSmallerNotCut) {
    QFont normal(QStringLiteral("DejaVu Sans"));
    normal.setPixelSize(10);
    const QString largo = QStringLiteral("IVA Devengado - Régimen general - Base imponible (art. 163 undecies LIVA)");
    const int natural = QFontMetrics(normal).horizontalAdvance(largo);
    struct Caso {
        int ancho;
        bool reduce, cabe;
    } casos[] = {{natural + 5, false, true}, {natural * 9 / 10, true, true}, {natural / 3, true, false}};
    for (const Caso& c : casos) {
        const QFont f = fuente::fuenteQueCabe(normal, largo, c.ancho);
        EXPECT_EQ(f.pixelSize() < 10, c.reduce) << c.ancho;
        EXPECT_GE(f.pixelSize(), 7) << c.ancho;
        EXPECT_EQ(QFontMetrics(f).horizontalAdvance(largo) <= c.ancho, c.cabe) << c.ancho;
    }
}

// A legend too long for its row even at the smallest face goes on two lines,
// cut between words, where the box is tall enough for them; else it is cut.
TEST(GeneradorImpresos, ALegendTooLongForOneLineWrapsWhereTheBoxHasTheHeight) {
    QFont normal(QStringLiteral("DejaVu Sans"));
    normal.setPixelSize(10);
    QFont minima = normal;
    minima.setPixelSize(7);
    const QString largo = QStringLiteral("IVA Devengado - Régimen general - Base imponible (art. 163 undecies LIVA)");
    const int natural = QFontMetrics(normal).horizontalAdvance(largo);
    const int enLaMinima = QFontMetrics(minima).horizontalAdvance(largo);
    const int dosLineas = 2 * QFontMetrics(minima).height();
    struct Caso {
        int ancho, alto;
        int lineas;
        bool cortada;
    } casos[] = {
        {natural + 5, 17, 1, false},                  // fits as it is
        {natural * 9 / 10, 17, 1, false},             // fits smaller
        {enLaMinima * 6 / 10, dosLineas, 2, false},   // two lines at the smallest face
        {enLaMinima * 6 / 10, dosLineas + 12, 2, false},
        {enLaMinima * 6 / 10, dosLineas - 1, 1, true},  // no room for a second line
        {enLaMinima / 3, 60, 1, true},                // not even two lines hold it
    };
    for (const Caso& c : casos) {
        const fuente::Leyenda l = fuente::disponerLeyenda(normal, largo, QSize(c.ancho, c.alto));
        ASSERT_EQ(l.lineas.size(), c.lineas) << c.ancho << "x" << c.alto;
        const QFontMetrics fm(l.fuente);
        EXPECT_GE(l.fuente.pixelSize(), 7);
        for (const QString& linea : l.lineas) EXPECT_LE(fm.horizontalAdvance(linea), c.ancho) << linea.toStdString();
        EXPECT_LE(fm.height() * int(l.lineas.size()), c.alto) << c.ancho << "x" << c.alto;
        if (c.cortada) {
            EXPECT_TRUE(l.lineas[0].endsWith(QChar(0x2026))) << l.lineas[0].toStdString();
        } else {
            EXPECT_EQ(l.lineas.join(' '), largo);
        }
    }
}

TEST(GeneradorImpresos, ASoundSourcePassesEveryCheck) {
    EXPECT_EQ(erroresDe("celda 1 | P | 17 | sí | | [01] | Uno | R | 1 | 1 | 17 | Num\n"
                        "celda 2 | P | 17 | sí | | [02] | Dos | R | 2 | 18 | 17 | Num\n"
                        "celda 3 | N | 17 | no | F=+01001-01002 | [03] | Tres | R | 3 | 35 | 17 | N\n"
                        "celda 4 | A | 9 | no | C=Nif | | NIF | R | 4 | 52 | 9 | An\n"
                        "celda 5 | n | 1 | no | D=1T | | Periodo | R | 5 | 61 | 1 | An\n"),
              QStringList());
}

TEST(GeneradorImpresos, RefusesEachFaultNamingItsLine) {
    // Line 7 is the first line after the header.
    const QString a = QStringLiteral("celda 1 | P | 17 | sí | | [01] | Uno | R | 1 | 1 | 17 | Num\n");
    struct Caso {
        QString cuerpo;
        int linea;
        const char* dice;
        const char* modelo = "999";
    };
    QString doscientas;
    for (int i = 0; i <= 200; ++i) doscientas += QStringLiteral("celda %1 | A | 1 | sí | | | x | - | | | |\n").arg(i);
    const Caso casos[] = {
        {"celda 201 | P | 17 | sí | | | x | - | | | |\n", 7, "fuera de 0..200"},
        {a + "celda 1 | P | 17 | sí | | | x | - | | | |\n", 8, "repetida"},
        {doscientas, 6, "caben 200"},
        {"celda 1 | P | 17 | no | F=+01002 | | x | - | | | |\n", 7, "no es una casilla"},
        {"celda 1 | P | 17 | no | F=+01002 | | x | - | | | |\ncelda 2 | P | 17 | sí | | | y | - | | | |\n", 7,
         "va después"},
        {"celda 1 | P | 17 | sí | D=X01002X | | x | - | | | |\ncelda 2 | A | 1 | sí | | | y | - | | | |\n", 7,
         "va después"},
        {"celda 1 | A | 9 | no | C=NoEsColumna | | x | - | | | |\n", 7, "no es una columna"},
        {"celda 1 | A | 1 | no | C=45 | | x | - | | | |\n", 7, "303 y 115"},
        {"celda 1 | P | 17 | no | E=777,01001 | | x | - | | | |\n", 7, "desconocida"},
        {"celda 1 | P | 17 | no | E=052,01001,01001,01001,01001 | | x | - | | | |\n", 7, "es del modelo 303"},
        {"celda 1 | P | 17 | no | E=004,01001,01001,01001,01001,01001 | | x | - | | | |\n", 7, "escala", "303"},
        {"celda 1 | N | 17 | sí | | [01] | Uno | R | 1 | 1 | 17 | Num\n", 7, "tipo P"},
        {"celda 1 | P | 17 | sí | | [01] | Uno | R | 1 | 1 | 17 | N\n", 7, "tipo N"},
        {"celda 1 | P | 5 | sí | | | Tasa | R | 1 | 1 | 5 | Num\n", 7, "tipo D"},
        {"celda 1 | A | 8 | sí | | | NIF | R | 1 | 1 | 9 | An\n", 7, "NumCar 8"},
        // A digit may hold one character of a text field, no more.
        {"celda 1 | n | 2 | sí | | | Periodo | R | 1 | 107 | 2 | An\n", 7, "tipo A o F, no n"},
        {"celda 1 | P | 17 | sí | F=+01001 | | x | - | | | |\n", 7, "no es accesible"},
        {a + "celda 2 | P | 17 | sí | | | Otra | R | 1 | 1 | 17 | Num\n", 8, "ya está ligado"},
        {"celda 1 | P | 17 | sí | | [01] | x | - | | | |\n", 7, "no tiene campo del diseño"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.cuerpo.left(80).toStdString());
        const QStringList e = erroresDe(c.cuerpo, QString::fromLatin1(c.modelo));
        ASSERT_FALSE(e.isEmpty());
        const QString esperado = QStringLiteral("prueba.txt:%1: ").arg(c.linea);
        bool visto = false;
        for (const QString& x : e) visto = visto || (x.startsWith(esperado) && x.contains(QString::fromUtf8(c.dice)));
        EXPECT_TRUE(visto) << e.join('\n').toStdString();
    }
}

TEST(GeneradorImpresos, RefusesLayoutsWithoutPageOneOrPastTheLimits) {
    const auto errores = [](const QString& texto) {
        ModeloFuente m = fuente::analizarModelo(texto, QStringLiteral("p.txt"));
        return fuente::disponer(m) + fuente::comprobar(m, {});
    };
    const QString base = QStringLiteral("modelo 999\ntitulo T\nclase periodica\ndiseno D x\ndisposicion 1 D\n");
    // A page 2 only: no slot 0 of page 1 (line 5 is the layout period).
    EXPECT_TRUE(errores(base + "hoja 2 H\ncelda 1 | A | 1 | sí | | | x | - | | | |\n")
                    .join('\n').contains("p.txt:5: la disposición \"1\" no tiene la celda 0 de la hoja 1"));
    EXPECT_TRUE(errores(base + "hoja 62 H\ncelda 1 | A | 1 | sí | | | x | - | | | |\n").join('\n').contains("p.txt:6: hoja 62"));
    // A periodic model needs layout "1", which serves the periods without their own.
    EXPECT_TRUE(errores("modelo 999\ntitulo T\nclase periodica\ndiseno D x\ndisposicion 3 D\nhoja 1 H\n"
                        "celda 1 | A | 1 | sí | | | x | - | | | |\n")
                    .join('\n').contains("disposición \"1\""));
    // More rows than the page holds.
    QString larga = base + "hoja 1 H\n";
    for (int i = 0; i < 130; ++i) larga += QStringLiteral("celda %1 | A | 1 | sí | | | x | - | | | |\n").arg(i);
    EXPECT_TRUE(errores(larga).join('\n').contains("p.txt:6: la hoja 1 ocupa"));
    // A malformed line stops the reading with its line.
    try {
        fuente::analizarModelo(base + "hoja 1 H\ncelda 1 | A | 1 | sí\n", QStringLiteral("p.txt"));
        ADD_FAILURE() << "accepted";
    } catch (const fuente::ErrorFuente& e) {
        EXPECT_TRUE(QString::fromUtf8(e.what()).startsWith("p.txt:7: una celda tiene 12 columnas"));
    }
}

TEST(GeneradorImpresos, RepeatsTheSlotsOfARecordAndThePagesOfARange) {
    const QString texto = QStringLiteral(
        "modelo 999\ntitulo T\nclase anual\ndiseno D x\ndisposicion A D\n"
        "hoja 1-3 Relación\nranuras 3 10\nseccion Perceptor\n"
        "celda 2 | A | 9 | sí | | | NIF | tipo 2 | 5 | 18 | 9 | An\n"
        "celda 4 | A | 40 | sí | | | Nombre | tipo 2 | 7 | 36 | 40 | An\n"
        "hoja 4 Resumen\n"
        "celda 1 | n | 9 | no | E=005,01004,01014,01024,03024 | | Cuántos | - | | | |\n");
    ModeloFuente m = fuente::analizarModelo(texto, QStringLiteral("p.txt"));
    EXPECT_EQ(fuente::disponer(m) + fuente::comprobar(m, {}), QStringList());
    const auto hojas = m.hojasDe(QStringLiteral("A"));
    ASSERT_EQ(hojas.size(), 4u);
    for (int p = 0; p < 3; ++p) {
        const auto& h = *hojas[std::size_t(p)];
        EXPECT_EQ(h.numero, p + 1);
        EXPECT_EQ(h.primera, 1);
        ASSERT_EQ(h.celdas.size(), 6u);
        const int casillas[] = {2, 4, 12, 14, 22, 24};
        for (int i = 0; i < 6; ++i) {
            EXPECT_EQ(h.celdas[std::size_t(i)].casilla, casillas[i]);
            EXPECT_EQ(h.celdas[std::size_t(i)].ranura, i / 2);
        }
        ASSERT_EQ(h.secciones.size(), 3u);
        EXPECT_EQ(h.secciones[2].titulo, QStringLiteral("Perceptor 3"));
        EXPECT_EQ(h.secciones[2].primera, 4);
    }
    EXPECT_EQ(hojas[3]->primera, 4);
    // A slot past the last, and "ranuras" after a cell.
    EXPECT_TRUE(fuente::comprobar(fuente::analizarModelo(QString(texto).replace("01024,03024", "01034"), "p.txt"), {})
                    .join('\n').contains("01034 no es una casilla"));
    try {
        fuente::analizarModelo(QString(texto).replace("seccion Perceptor\n", "seccion Perceptor\nranuras 2 5\n"), "p.txt");
        ADD_FAILURE() << "accepted";
    } catch (const fuente::ErrorFuente& e) {
        EXPECT_TRUE(QString::fromUtf8(e.what()).startsWith("p.txt:9: \"ranuras\" va justo después")) << e.what();
    }
}

TEST(GeneradorImpresos, TheBuildToolFailsOnAFaultySourceNamingFileAndLine) {
    QTemporaryDir dir;
    const QString fuenteMala = dir.filePath("999.txt");
    QFile f(fuenteMala);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(kCabecera) + "celda 1 | P | 17 | no | F=+01009 | | x | - | | | |\n");
    f.close();
    ASSERT_TRUE(QFile::copy(kPrograma + "2024/_LEGAL24.MDB", dir.filePath("L.MDB")));
    QProcess p;
    p.start(QStringLiteral(TESMIRA_GENERAR_IMPRESOS),
            {dir.filePath("L.MDB"), dir.path(), kEsquemas + "GEN24.schema," + kEsquemas + "QOR24.schema", fuenteMala});
    ASSERT_TRUE(p.waitForFinished(30000));
    EXPECT_EQ(p.exitCode(), 1);
    EXPECT_TRUE(QString::fromUtf8(p.readAllStandardError()).contains(fuenteMala + ":7: 01009 no es una casilla"));
    EXPECT_FALSE(QFile::exists(dir.filePath("999E101.JPG")));
}

// ---- The address table --------------------------------------------------------------------------

const QString kDirecciones = kFuentes + QStringLiteral("direcciones.tsv");

std::vector<ModeloFuente> modelosEnviados() {
    std::vector<ModeloFuente> r;
    for (const QString& f : ficherosFuente()) {
        r.push_back(fuente::leerModelo(f));
        fuente::disponer(r.back());
    }
    return r;
}

// Every caption of every shipped page reads whole in the program's face, on one
// line or two; a source text that is itself cut keeps its own "…".
TEST(DisposicionesImpresos, EveryCaptionOfTheShippedFormsReadsWhole) {
    int celdas = 0;
    for (const ModeloFuente& m : modelosEnviados())
        for (const fuente::HojaFuente& h : m.hojas)
            for (const fuente::CeldaFuente& c : h.celdas) {
                ++celdas;
                const fuente::Leyenda l = fuente::disponerLeyenda(fuente::fuenteLeyendas(), c.texto,
                                                                  fuente::cajaLeyenda(c).size());
                EXPECT_EQ(l.lineas.join(QLatin1Char(' ')).simplified().toStdString(), c.texto.simplified().toStdString())
                    << m.codigo.toStdString() << " hoja " << h.numero << " casilla " << c.casilla;
            }
    EXPECT_GT(celdas, 10000);
}

// In a two-column section a cell whose caption would be cut in half a row takes
// a whole row; the cells around it keep pairing up.
TEST(GeneradorImpresos, ACaptionTooLongForHalfARowTakesAWholeRow) {
    const QString largo = QStringLiteral("Cuota anual derivada del régimen simplificado de la actividad agrícola "
                                         "primera del cuarto trimestre");
    ModeloFuente m = fuente::analizarModelo(
        QString::fromUtf8(kCabecera) +
            QStringLiteral("columnas 2\n"
                       "celda 1 | P | 17 | sí |  |  | Uno | R | 1 | 1 | 17 | Num\n"
                       "celda 2 | P | 17 | sí |  |  | Dos | R | 2 | 18 | 17 | Num\n"
                       "celda 3 | P | 17 | sí |  |  | %1 | R | 3 | 35 | 17 | Num\n"
                       "celda 4 | P | 17 | sí |  |  | Cuatro | R | 4 | 52 | 17 | Num\n"
                       "celda 5 | P | 17 | sí |  |  | Cinco | R | 5 | 69 | 17 | Num\n")
                .arg(largo),
        QStringLiteral("prueba.txt"));
    ASSERT_TRUE(fuente::disponer(m).isEmpty());
    const auto& c = m.hojas.at(0).celdas;
    ASSERT_EQ(c.size(), 5u);
    EXPECT_EQ(c[0].y, c[1].y);    // a pair
    EXPECT_LT(c[0].x, c[1].x);
    EXPECT_GT(c[2].y, c[1].y);    // a row of its own, the box at the right margin
    EXPECT_EQ(c[2].x + c[2].ancho, c[1].x + c[1].ancho);
    EXPECT_GT(c[3].y, c[2].y);    // the next pair starts on a new row
    EXPECT_EQ(c[3].y, c[4].y);
    EXPECT_LT(c[3].x, c[4].x);
    for (const auto& celda : c) EXPECT_TRUE(fuente::leyendaCabe(celda)) << celda.casilla;
}

TEST(DireccionesImpresos, EveryAddressHoldsInTheShippedLayouts) {
    const fuente::TablaDirecciones t = fuente::leerDirecciones(kDirecciones);
    std::map<QString, int> porModelo;
    for (const auto& d : t.filas) ++porModelo[d.modelo];
    // 349 is addressed only as whole records (its slots), which no box row describes.
    for (const char* m : {"110", "115", "130", "131", "180", "190", "303", "308", "309", "347", "390", "420", "425",
                          "001", "002", "003", "008"})
        EXPECT_GT(porModelo[m], 0) << m;
    EXPECT_EQ(fuente::comprobarDirecciones(modelosEnviados(), t).join('\n').toStdString(), "");
}

TEST(DireccionesImpresos, AMissingBoxNamesTheTablesLineAndAWrongKindTheLayoutsLine) {
    // Page 1 of "p.txt": box 1 an amount (line 7), box 2 a one-digit flag (line 8), box 3 a text
    // (line 9); pages 2 and 3 a range with box 5 (line 11).
    const QString texto = QStringLiteral(
        "modelo 999\ntitulo T\nclase periodica\ndiseno D x\ndisposicion 1 D\nhoja 1 H\n"
        "celda 1 | P | 17 | sí | | | Importe | - | | | |\n"
        "celda 2 | n | 1 | sí | | | Marca | - | | | |\n"
        "celda 3 | A | 1 | sí | | | Texto | - | | | |\n"
        "hoja 2-3 R\n"
        "celda 5 | P | 17 | sí | | | Otro | - | | | |\n");
    std::vector<ModeloFuente> m{fuente::analizarModelo(texto, QStringLiteral("p.txt"))};
    struct Caso {
        const char* fila;
        const char* error;  // "" = it holds
    };
    const Caso casos[] = {
        {"999\t1\t1\tamount\timporte", ""},
        {"999\t1\t1\trate\tun porcentaje", ""},
        {"999\t1\t2\tnumber\tun número", ""},
        {"999\t1\t3\tmark\tuna marca", ""},
        {"999\t1\t2\tzero\tcero", ""},
        {"999\t2-3\t5\tamount\ten cada hoja", ""},
        {"998\t1\t77\tamount\totro modelo sin disposición aquí", ""},
        {"999\t1\t2\tamount\tun importe", "p.txt:8: la casilla 2 de la hoja 1 es de tipo n y ha de guardar un valor \"amount\" (t.tsv:2: un importe)"},
        {"999\t1\t1\ttext\tun texto", "p.txt:7: la casilla 1 de la hoja 1 es de tipo P"},
        {"999\t1\t3\tnumber\tun número", "p.txt:9: la casilla 3 de la hoja 1 es de tipo A"},
        {"999\t1\t4\tamount\tfalta", "t.tsv:2: el modelo 999 no tiene la casilla 4 en la hoja 1 (disposición \"1\"): falta"},
        {"999\t2-4\t5\tamount\tuna hoja de más", "t.tsv:2: el modelo 999 no tiene la hoja 4: una hoja de más"},
        {"999\t1-2\t1\tamount\tno está en la hoja 2", "t.tsv:2: el modelo 999 no tiene la casilla 1 en la hoja 2"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.fila);
        const auto t = fuente::analizarDirecciones(QStringLiteral("# cabecera\n") + QString::fromUtf8(c.fila) + "\n",
                                                   QStringLiteral("t.tsv"));
        const QStringList e = fuente::comprobarDirecciones(m, t);
        if (!*c.error) {
            EXPECT_TRUE(e.isEmpty()) << e.join('\n').toStdString();
            continue;
        }
        ASSERT_EQ(e.size(), 1) << e.join('\n').toStdString();
        EXPECT_TRUE(e.front().startsWith(QString::fromUtf8(c.error))) << e.front().toStdString();
    }
    // A malformed row stops the reading with its line.
    for (const char* mala : {"999\t1\t1\timporte\tclase desconocida", "999\t1\t1\tamount", "999\t0\t1\tamount\thoja 0",
                             "999\tx\t1\tamount\thoja"}) {
        SCOPED_TRACE(mala);
        try {
            fuente::analizarDirecciones(QStringLiteral("# c\n\n") + QString::fromUtf8(mala) + "\n", QStringLiteral("t.tsv"));
            ADD_FAILURE() << "accepted";
        } catch (const fuente::ErrorFuente& e) {
            EXPECT_TRUE(QString::fromUtf8(e.what()).startsWith("t.tsv:3: ")) << e.what();
        }
    }
}

// A shipped 303 with a one-digit flag at page 1 box 31, where the importer writes the
// compensation carried in: the build tool refuses it naming the planted line.
TEST(DireccionesImpresos, TheBuildToolRefusesAFlagWhereAnAmountIsAddressed) {
    QFile original(kFuentes + "303.txt");
    ASSERT_TRUE(original.open(QIODevice::ReadOnly));
    QStringList lineas = QString::fromUtf8(original.readAll()).split('\n');
    int plantada = 0;
    for (int i = 0; i < lineas.size() && !plantada; ++i)
        if (lineas[i].startsWith("celda 31 | N | 17 | no | |")) {
            lineas[i] = "celda 31 | n | 1 | sí | | | Marca de una cifra | - | | | |";
            plantada = i + 1;
        }
    ASSERT_GT(plantada, 0);
    QTemporaryDir dir;
    const QString mala = dir.filePath("303.txt");
    QFile f(mala);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(lineas.join('\n').toUtf8());
    f.close();
    ASSERT_TRUE(QFile::copy(kPrograma + "2024/_LEGAL24.MDB", dir.filePath("L.MDB")));
    const QString esquemas = kEsquemas + "GEN24.schema," + kEsquemas + "QOR24.schema";
    const auto ejecutar = [&](const QString& fuente) {
        QProcess p;
        p.start(QStringLiteral(TESMIRA_GENERAR_IMPRESOS),
                {dir.filePath("L.MDB"), dir.path(), esquemas, "--direcciones=" + kDirecciones, fuente});
        EXPECT_TRUE(p.waitForFinished(60000));
        return std::make_pair(p.exitCode(), QString::fromUtf8(p.readAllStandardError()));
    };
    const auto [codigo, errores] = ejecutar(mala);
    EXPECT_EQ(codigo, 1);
    EXPECT_TRUE(errores.contains(QStringLiteral("%1:%2: la casilla 31 de la hoja 1 es de tipo n y ha de guardar un valor \"amount\"")
                                     .arg(mala).arg(plantada)))
        << errores.toStdString();
    EXPECT_FALSE(QFile::exists(dir.filePath("303E101.JPG")));
    // The shipped source passes.
    const auto [bien, nada] = ejecutar(kFuentes + "303.txt");
    EXPECT_EQ(bien, 0) << nada.toStdString();
}

// ---- The results the shipped layouts compute ----------------------------------------------------

class ResultadosImpresos : public ::testing::Test {
protected:
    void SetUp() override {
        ws = std::make_unique<db::Workspace>();
        gen = &ws->openDatabase(datos.rutaGen(), "gen");
        apl = &ws->openDatabase(datos.rutaApl(), "apl");
        legal = &ws->openDatabase(kPrograma + "2024/_LEGAL24.MDB", "legal", {.readOnly = true});
        ASSERT_TRUE(AbrirFicheros(*apl, *legal, f));
    }

    // Taxpayer A01, quarterly, choosing `trimestre4` ("C" compensate, "D" refund) for a
    // negative last quarter; the return loaded, the question about the earlier period (none
    // is stored) answered Yes.
    bool cargar(ImpresoAbierto& im, ContextoImpreso& ctx, const QString& modelo, const QString& periodo,
                const QString& trimestre4 = "C") {
        gen->execute("DELETE FROM " + gen->table("Contribuyentes"));
        db::Recordset c = gen->openTable("Contribuyentes", "Principal");
        c.addNew();
        c.setValue("Codigo", "A01");
        c.setValue("Apellido1", "GARCIA");
        c.setValue("Nombre", "ANA");
        c.setValue("Nif", "12345678Z");
        c.setValue("IVAMensual", "No");
        c.setValue("IvaTrimestre4", trimestre4);
        c.setValue("BancoIBAN", "ES91");
        c.setValue("BancoEntidad", "2100");
        c.setValue("BancoOficina", "0418");
        c.setValue("BancoDC", "45");
        c.setValue("BancoCuenta", "0200051332");
        c.update();
        c.seek("=", {QStringLiteral("A01")});
        ctx.Modelo = modelo;
        ctx.EtiquetaModelo = "T" + modelo;
        ctx.Periodo = periodo;
        ctx.TipoDeclarante = "E";
        ctx.Clave = "A01";
        ctx.Seleccion = "E," + periodo + "," + QStringLiteral("A01").leftJustified(9);
        ctx.Contribuyente = FilaDatos::desde(c);
        ctx.Hoy = QDate(2024, 4, 10);
        // An annual return has no earlier period to ask about.
        if (periodo != "1" && periodo != "A")
            guion.esperarMensaje("La declaración del periodo anterior no esta realizada", Respuesta::Si);
        return CargarImpreso(im, ctx, f);
    }
    static void poner(ImpresoAbierto& im, int hoja, int casilla, double v) {
        CampoImpreso* c = im.celda(hoja, casilla);
        ASSERT_NE(c, nullptr) << hoja << "/" << casilla;
        c->ValorNume = v;
    }
    static void recalcular(ImpresoAbierto& im, const ContextoImpreso& ctx) {
        bool redibujar = false;
        RecalcularModelo(im, ctx, 1, 0, redibujar, nullptr, 0, 0);
    }

    DialogosGuion guion;
    InstalarDialogos instalado{guion};
    DatosPrueba datos{false};
    std::unique_ptr<db::Workspace> ws;
    db::Database* gen = nullptr;
    db::Database* apl = nullptr;
    db::Database* legal = nullptr;
    FicherosImpreso f;
};

TEST_F(ResultadosImpresos, Model303CarriesTheGeneralRegimeToTheAmountFiled) {
    struct Caso {
        const char* periodo;
        double regularizacion;  // [76], page 4 box 76
        double resultado;
    };
    // [07] 1.000 at 21 %: [09] 210; [28] 300, [29] 63: [46] 147.
    for (const Caso& c : {Caso{"1", 0, 147}, Caso{"4", 10, 157}}) {
        SCOPED_TRACE(c.periodo);
        ImpresoAbierto im;
        ContextoImpreso ctx;
        ASSERT_TRUE(cargar(im, ctx, "303", c.periodo));
        EXPECT_DOUBLE_EQ(im.numero(4, 10), 100);  // [65] by default
        poner(im, 1, 1, 1000);
        poner(im, 1, 2, 21);
        poner(im, 1, 3, 210);
        poner(im, 1, 43, 300);
        poner(im, 1, 22, 63);
        poner(im, 4, 76, c.regularizacion);
        recalcular(im, ctx);
        EXPECT_DOUBLE_EQ(im.numero(1, 49), 147);
        for (int casilla : {64, 66, 69, 34}) EXPECT_DOUBLE_EQ(im.numero(4, casilla), c.resultado) << casilla;
        EXPECT_DOUBLE_EQ(im.numero(7, 33), 0);
        EXPECT_DOUBLE_EQ(im.numero(7, 36), 0);
        // A payable result is charged to the taxpayer's account.
        EXPECT_EQ(im.texto(4, 41), "ES91 2100 0418 45 0200051332");
        // Half attributable to the State halves the amount filed.
        poner(im, 4, 10, 50);
        recalcular(im, ctx);
        EXPECT_DOUBLE_EQ(im.numero(4, 66), c.resultado / 2);
    }
}

TEST_F(ResultadosImpresos, ANegative303GoesToCompensateOrToRefundByTheFilersChoice) {
    struct Caso {
        const char* periodo;
        const char* trimestre4;
        double compensar, devolver;
    };
    // Deductible [29] 63 and nothing due: [71] -63.
    const Caso casos[] = {{"2", "D", 63, 0}, {"4", "C", 63, 0}, {"4", "D", 0, 63}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.periodo) + c.trimestre4);
        ImpresoAbierto im;
        ContextoImpreso ctx;
        ASSERT_TRUE(cargar(im, ctx, "303", c.periodo, c.trimestre4));
        poner(im, 1, 22, 63);
        recalcular(im, ctx);
        EXPECT_DOUBLE_EQ(im.numero(4, 34), -63);
        EXPECT_DOUBLE_EQ(im.numero(7, 33), c.compensar);
        EXPECT_DOUBLE_EQ(im.numero(7, 36), c.devolver);
        EXPECT_EQ(im.texto(4, 41), "");
    }
}

TEST_F(ResultadosImpresos, Model303SimplifiedRegimeActivitiesComputeTheirQuotas) {
    for (const char* periodo : {"1", "3"}) {
        SCOPED_TRACE(periodo);
        ImpresoAbierto im;
        ContextoImpreso ctx;
        ASSERT_TRUE(cargar(im, ctx, "303", periodo));
        // Activity 1 of page 2: [C] 1.000, [D] 200, [E] 4 %: [F] 32; [G] 100, [H] 0,5: [I] 350.
        poner(im, 2, 25, 1000);
        poner(im, 2, 26, 200);
        poner(im, 2, 28, 4);
        poner(im, 2, 30, 100);
        poner(im, 2, 31, 0.5);
        // Activity 2 of page 3 with reductions above its quota: no negative payment on account.
        poner(im, 3, 63, 100);
        poner(im, 3, 64, 300);
        poner(im, 3, 66, 4);
        recalcular(im, ctx);
        EXPECT_DOUBLE_EQ(im.numero(2, 29), 32);
        EXPECT_DOUBLE_EQ(im.numero(2, 32), 350);
        EXPECT_DOUBLE_EQ(im.numero(3, 67), 0);
        EXPECT_FALSE(im.celda(2, 29)->Accesible);
    }
}

// The simplified regime's totals are on page 3 and read both pages; [54] takes [47] up to
// the third quarter and [50] in the last period, and [58] reaches [64].
TEST_F(ResultadosImpresos, Model303TotalsTheSimplifiedRegimeOfBothPagesOnPage3) {
    struct Caso {
        const char* periodo;
        double cuota54;
    };
    // [F] 32 (page 2) + 8 (page 3) = [47] 40; [B] 100 (page 2) + [M] 50 (page 3) = [48] 150,
    // [49] 30: [50] 120; [51] 5.
    for (const Caso& c : {Caso{"1", 45}, Caso{"3", 45}, Caso{"4", 125}}) {
        SCOPED_TRACE(c.periodo);
        ImpresoAbierto im;
        ContextoImpreso ctx;
        ASSERT_TRUE(cargar(im, ctx, "303", c.periodo));
        EXPECT_EQ(im.celda(2, 78), nullptr);
        poner(im, 2, 25, 1000);
        poner(im, 2, 26, 200);
        poner(im, 2, 28, 4);
        poner(im, 3, 25, 200);
        poner(im, 3, 28, 4);
        poner(im, 2, 9, 100);
        poner(im, 3, 36, 50);
        poner(im, 3, 80, 30);
        poner(im, 3, 82, 5);
        poner(im, 3, 86, 2);
        recalcular(im, ctx);
        EXPECT_DOUBLE_EQ(im.numero(3, 78), 40);
        EXPECT_DOUBLE_EQ(im.numero(3, 79), 150);
        EXPECT_DOUBLE_EQ(im.numero(3, 81), 120);
        EXPECT_DOUBLE_EQ(im.numero(3, 85), c.cuota54);
        EXPECT_DOUBLE_EQ(im.numero(3, 89), c.cuota54 - 2);
        EXPECT_DOUBLE_EQ(im.numero(4, 64), c.cuota54 - 2);
    }
}

// The rates the design fixes are defaults; the later design's notes give [154] and [17] by
// period and let [165]-[170] and the DANA reductions be typed only from October or the last
// quarter.
TEST_F(ResultadosImpresos, Model303RatesAndBoxesFollowTheDesignsPeriods) {
    struct Caso {
        const char* periodo;
        double tipo154, tipo17;
        bool desdeOctubre, dana;
    };
    const Caso casos[] = {{"1", 5, 0, false, false}, {"3", 5, 0, false, false}, {"4", 7.5, 1, true, true},
                          {"09", 5, 0, false, false}, {"10", 7.5, 1, true, false}, {"12", 7.5, 1, true, true}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.periodo);
        ImpresoAbierto im;
        ContextoImpreso ctx;
        ASSERT_TRUE(cargar(im, ctx, "303", c.periodo));
        // [151] 0, [02] 4, [05] 10, [08] 21, [157] 1,75, [20] 1,4, [23] 5,2.
        for (const auto& [casilla, tipo] : std::vector<std::pair<int, double>>{
                 {82, 0}, {8, 4}, {5, 10}, {2, 21}, {88, 1.75}, {14, 1.4}, {11, 5.2}})
            EXPECT_DOUBLE_EQ(im.numero(1, casilla), tipo) << casilla;
        EXPECT_DOUBLE_EQ(im.numero(1, 85), c.tipo154);
        EXPECT_DOUBLE_EQ(im.numero(1, 17), c.tipo17);
        if (const CampoImpreso* b165 = im.celda(1, 165)) {
            EXPECT_EQ(b165->Accesible, c.desdeOctubre);
            EXPECT_DOUBLE_EQ(im.numero(1, 166), c.desdeOctubre ? 2 : 0);
        } else {
            EXPECT_STREQ(c.periodo, "1");
        }
        // The DANA mark of activity 1 (page 2 box 1, a field of the later design only) is typed
        // only from the last quarter.
        const CampoImpreso* dana = im.celda(2, 1);
        if (QString(c.periodo) == "1") {
            EXPECT_EQ(dana, nullptr);
        } else {
            ASSERT_NE(dana, nullptr);
            EXPECT_EQ(dana->Accesible, c.dana);
        }
    }
}

TEST_F(ResultadosImpresos, Model303SumsTheDeductionsOfEachDifferentiatedRegime) {
    ImpresoAbierto im;
    ContextoImpreso ctx;
    ASSERT_TRUE(cargar(im, ctx, "303", "1"));
    // Regime 1: quotas [701] 10, [703] 20 and a regularisation [716] -5; its bases do not add.
    poner(im, 6, 26, 1000);
    poner(im, 6, 27, 10);
    poner(im, 6, 29, 20);
    poner(im, 6, 42, -5);
    // Regime 2: [719] 7 and a rectification [733] 3.
    poner(im, 6, 45, 7);
    poner(im, 6, 59, 3);
    recalcular(im, ctx);
    EXPECT_DOUBLE_EQ(im.numero(6, 43), 25);
    EXPECT_DOUBLE_EQ(im.numero(6, 61), 10);
}

// 420 by the form's arithmetic: [25] adds the rows' quotas, [20] and [22] and takes [24];
// [40] adds the deductions; [41] = [25] - [40]; [45] = [41] + [42] - [43] - [44]; a
// positive result is to pay, a negative one what is not refunded is to compensate.
TEST_F(ResultadosImpresos, Model420ComputesItsTotalsAndResultAsTheFormStates) {
    using Valores = std::vector<std::pair<int, double>>;
    struct Caso {
        const char* nombre;
        Valores puestos;
        Valores esperados;
    };
    const Caso casos[] = {
        {"a pagar",
         {{6, 1}, {7, 2}, {8, 3}, {9, 4}, {10, 5}, {51, 6}, {73, 10}, {75, 20}, {77, 5},
          {12, 1}, {13, 2}, {14, 3}, {15, 4}, {16, 5}, {17, 6}, {52, 7}, {53, 8}, {54, 9},
          {37, 3}, {19, 1}, {38, 0.5}},
         {{11, 46}, {18, 45}, {36, 1}, {20, 2.5}, {26, 2.5}, {29, 0}}},
        {"a compensar lo que no se devuelve",
         {{8, 70}, {12, 100}, {19, 20}, {27, 10}},
         {{11, 70}, {18, 100}, {36, -30}, {20, -50}, {26, 0}, {29, 40}}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        ImpresoAbierto im;
        ContextoImpreso ctx;
        ASSERT_TRUE(cargar(im, ctx, "420", "1"));
        for (const auto& [b, v] : c.puestos) poner(im, 1, b, v);
        recalcular(im, ctx);
        for (const auto& [b, v] : c.esperados) EXPECT_DOUBLE_EQ(im.numero(1, b), v) << b;
    }
}

// 425 across its pages: the general regime's totals and result on page 2, an activity of
// the simplified regime on page 3 (G the greater of D and F), the sum of results and the
// annual result on pages 3 and 4, and the year's volume of operations.
TEST_F(ResultadosImpresos, Model425ComputesEachPageAndCarriesTheResultsOn) {
    ImpresoAbierto im;
    ContextoImpreso ctx;
    ASSERT_TRUE(cargar(im, ctx, "425", "A"));
    // [04] 1.000 at 3 % (30), [25] (bienes usados, 7 %) 100 and 7, a [72] of 50 and 1,5.
    for (const auto& [h, b, v] : std::vector<std::tuple<int, int, double>>{
             {2, 3, 1000}, {2, 4, 30}, {2, 19, 100}, {2, 20, 7}, {2, 37, 50}, {2, 38, 1.5},
             // Deductions [81] 10 and [91] 2.
             {2, 44, 10}, {2, 42, 2},
             // Activity 1, seasonal: A 1.000, B 200, C 1,5: D 1.200; E 10 %: F 100 × 1,5; and [104] 30, [108] 30.
             {3, 10, 1000}, {3, 66, 200}, {3, 67, 1.5}, {3, 69, 10}, {3, 115, 30}, {3, 119, 30},
             // [112] 5, [114] 4; operations [120] 1.000, [122] 300, [132] 100, [133] 50.
             {3, 123, 5}, {4, 1, 4}, {4, 129, 1000}, {4, 131, 300}, {4, 141, 100}, {4, 3, 50}})
        poner(im, h, b, v);
    recalcular(im, ctx);
    const std::vector<std::tuple<int, int, double>> esperados = {
        {2, 39, 1050},      // [74] 1.000 + 100 - 50
        {2, 40, 35.5},      // [79] 30 + 7 - 1,5
        {2, 41, 12},        // [94]
        {2, 53, 23.5},      // [95] = [79] - [94]
        {3, 68, 1200},      // D
        {3, 70, 150},       // F
        {3, 71, 1200},      // G [96]
        {3, 114, 1200},     // [103]
        {3, 118, 1230},     // [107]
        {3, 121, 30},       // [110]
        {3, 122, 1200},     // [111]
        {3, 124, 1223.5},   // [113] = [95] + [111]
        {4, 2, 1224.5},     // [115] = [112] + [113] - [114]
        {4, 4, 1150}};      // [134] 1.000 + 300 - 100 - 50
    for (const auto& [h, b, v] : esperados) EXPECT_DOUBLE_EQ(im.numero(h, b), v) << h << "/" << b;
}

// Page 3 holds activities 3 and 4: its captions say so.
TEST(DisposicionesImpresos, Page3Of303CaptionsActivities3And4) {
    const ModeloFuente m = modelo("303");
    for (const char* periodo : {"1", "3", "4"}) {
        SCOPED_TRACE(periodo);
        int tercera = 0;
        for (const auto& c : m.hojasDe(periodo)[2]->celdas) {
            EXPECT_FALSE(c.texto.contains(QRegularExpression("\\bAct\\. [12]\\b"))) << c.texto.toStdString();
            tercera += c.texto.contains("Act. 3") ? 1 : 0;
        }
        EXPECT_GT(tercera, 10);
    }
}

TEST_F(ResultadosImpresos, Models131110And130ComputeTheirResultsAndTheAmountToPay) {
    struct Caso {
        const char* modelo;
        std::vector<std::pair<int, double>> tecleado;
        std::vector<std::pair<int, double>> esperado;
    };
    const Caso casos[] = {
        // Activity 1's result 400: [10] = [13] = [15] = 400, paid 400.
        {"131", {{30, 400}}, {{6, 400}, {8, 400}, {10, 400}, {12, 400}, {13, 400}}},
        // Withholdings [08] 100, [09] 50, [11] 20, [12] 30, [14] 150: 400 - 100 - 50 = 250,
        // 250 - 20 - 30 = 200, 200 - 150 = 50.
        {"131", {{30, 400}, {7, 100}, {49, 50}, {9, 20}, {44, 30}, {14, 150}},
         {{8, 250}, {10, 200}, {12, 50}, {13, 50}}},
        // A negative result is paid as nothing.
        {"131", {{30, 400}, {7, 500}}, {{8, -100}, {10, -100}, {12, -100}, {13, 0}}},
        {"110", {{3, 450}}, {{30, 450}, {24, 450}}},
        {"110", {{3, 450}, {9, 50}, {31, 100}}, {{30, 500}, {24, 400}}},
        {"130", {{1, 10000}}, {{15, 2000}, {13, 2000}}},
        // [18] above [17] in a complementary return.
        {"130", {{1, 10000}, {14, 2500}}, {{15, -500}, {13, 0}}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.modelo);
        ImpresoAbierto im;
        ContextoImpreso ctx;
        ASSERT_TRUE(cargar(im, ctx, c.modelo, "1"));
        for (const auto& [casilla, v] : c.tecleado) poner(im, 1, casilla, v);
        recalcular(im, ctx);
        for (const auto& [casilla, v] : c.esperado) EXPECT_DOUBLE_EQ(im.numero(1, casilla), v) << casilla;
    }
}

// ---- What the build wrote -------------------------------------------------------------------------

TEST(DisposicionesImpresos, EveryPageOfEveryLayoutHasItsPictureAndEveryCellLiesInsideIt) {
    db::Workspace ws;
    db::Database& legal = ws.openDatabase(kPrograma + "2024/_LEGAL24.MDB", "legal", {.readOnly = true});
    db::Recordset rs = legal.openRecordset(
        "SELECT Modelo, Tipo, Hoja, TabCampo, IndexCampo, PCurrX, PCurrY, PAncho, PAlto FROM " +
            legal.table("Posiciones") + " ORDER BY Modelo, Tipo, Hoja, TabCampo",
        {}, db::RecordsetType::Snapshot);
    std::map<QString, QSize> tamanos;
    QSet<QString> modelos;
    int filas = 0;
    QString anterior;
    int slotEsperado = 0;
    for (; !rs.eof(); rs.moveNext(), ++filas) {
        const QString modeloE = rs["Modelo"].toString();
        modelos.insert(modeloE);
        // The picture the panel shows for the page (one picture serves a range of pages).
        const QString pagina = ImagenDePagina(modeloE.left(3), rs["Tipo"].toString(), rs["Hoja"].toInt(),
                                              [](const QString& f) { return QFile::exists(kPrograma + "2024/" + f); });
        const QString hojaE = modeloE + rs["Tipo"].toString() + rs["Hoja"].toString();
        // Slots run 0, 1, 2 ... without gaps on every page.
        if (hojaE != anterior) slotEsperado = 0;
        anterior = hojaE;
        EXPECT_EQ(rs["TabCampo"].toInt(), slotEsperado++) << hojaE.toStdString();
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
    EXPECT_GT(filas, 80);
    for (const char* m : {"110E", "115E", "130E", "131E", "180E", "303E", "001E", "002E", "003E", "007E", "008E"})
        EXPECT_TRUE(modelos.contains(m)) << m;
    // Pages 1 to 10 of 180 share the picture of page 1; page 11 has its own.
    for (const char* f : {"180EA01.JPG", "180EA11.JPG"}) EXPECT_TRUE(QFile::exists(kPrograma + "2024/" + f)) << f;
    EXPECT_FALSE(QFile::exists(kPrograma + "2024/180EA02.JPG"));
    // Help rows keyed model + page + box.
    db::Recordset ay = legal.openRecordset("SELECT Clave, Ayuda FROM " + legal.table("Ayudas") + " WHERE Clave = ?",
                                           {QStringLiteral("13001015")}, db::RecordsetType::Snapshot);
    ASSERT_FALSE(ay.eof());
    EXPECT_TRUE(ay["Ayuda"].toString().contains("[19] Resultado de la autoliquidación ([17]-[18])"));
}


TEST_F(ImpresosReales, Model130RecalculatesByTheDesignsArithmeticAndReloads) {
    trabajar({11, "130", {"40000", "10000"},
              {{1, 40000}, {2, 10000}, {3, 30000}, {4, 6000}, {7, 6000}, {12, 6000}, {31, 6000}, {33, 6000}, {15, 6000},
               {13, 6000}},
              {{40, "12345678Z"}, {41, "GARCIA LOPEZ"}, {42, "ANA"}, {44, "1"}, {26, "SORIA"}}});
}

TEST_F(ImpresosReales, Model115RecalculatesByTheDesignsArithmeticAndReloads) {
    // [01] 2 payees, [02] 1.000, [03] 190, [04] 40: the result is [03] - [04].
    trabajar({10, "115", {"2", "1000", "190", "40"}, {{1, 2}, {2, 1000}, {3, 190}, {4, 40}, {6, 150}},
              {{20, "12345678Z"}, {11, "1"}, {12, "T"}}});
}

TEST_F(ImpresosReales, Model131SumsTheActivitiesResultsAndReloads) {
    // Past the mark, the share and activity 1's heading, yield and rate: its result 500;
    // activity 2's result 300.
    trabajar({12, "131", {"", "", "", "", "", "500", "", "", "", "300"}, {{30, 500}, {34, 300}, {1, 800}, {6, 800}, {8, 800}, {10, 800}, {12, 800}, {13, 800}},
              {{70, "12345678Z"}, {74, "1"}}});
}

TEST_F(ImpresosReales, Model303RecalculatesTheGeneralRegimeAndReloads) {
    const ModeloFuente m = modelo("303");
    // [07] 1.000 at 21 %: [09] 210; deductible [29] 50: [27] 210, [45] 50, [46] 160.
    trabajar({26, "303", teclasHasta(m, "1", 1, {{1, "1000"}, {2, "21"}, {3, "210"}, {22, "50"}}),
              {{1, 1000}, {3, 210}, {27, 210}, {48, 50}, {49, 160}},
              {{50, "12345678Z"}, {51, "GARCIA LOPEZ, ANA"}, {45, "1"}, {46, "T"}, {95, "X"}, {94, ""}}});
}

TEST_F(ImpresosReales, Model303FromTheThirdQuarterAndOctoberShowsTheLaterDesignsBoxes) {
    struct Caso { const char* periodo; bool posterior; const char* imagen; const char* codigo; };
    const Caso casos[] = {{"2", false, "303E101.JPG", "A01"}, {"3", true, "303E301.JPG", "A01"},
                          {"08", false, "303E101.JPG", "B02"}, {"10", true, "303E1001.JPG", "B02"}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.periodo);
        // No earlier period is stored: the question is answered Yes.
        guion.esperarMensaje("La declaración del periodo anterior no esta realizada", Respuesta::Si);
        ronda(26, QString::fromLatin1(c.periodo), [&](ImpresosPan& pan) {
            ASSERT_GE(pan.impreso.numHojas(), 7);
            for (int casilla : {165, 166, 167, 168, 169, 170})
                EXPECT_EQ(pan.impreso.celda(1, casilla) != nullptr, c.posterior) << casilla;
            for (int casilla : {108, 111}) EXPECT_EQ(pan.impreso.celda(4, casilla) != nullptr, c.posterior) << casilla;
            // [27] adds the later design's [167] and [170].
            const QString f27 = pan.impreso.ListaCalculos[pan.impreso.celda(1, 27)->IndiceCalculo];
            EXPECT_EQ(f27.contains("01167"), c.posterior) << f27.toStdString();
            EXPECT_TRUE(QFile::exists(kPrograma + "2024/" + c.imagen));
            if (QString(c.periodo) == "10") captura(pan, "ImpresosPan_303_10.png");
            pan.Cambios = kCerrarSinPreguntar;
            pan.close();
        }, QString::fromLatin1(c.codigo));
    }
}

TEST_F(ImpresosReales, Model180TotalsFiveLandlordsOfTwoPagesOnItsSummaryAndReloads) {
    const ModeloFuente m = modelo("180");
    const auto pagina = [&](int hoja, int cuantos) {
        std::map<int, QString> v;
        for (int k = 0; k < cuantos; ++k) {
            const int b0 = 2 + 28 * k;
            v[b0 + 2] = QStringLiteral("ARRENDADOR%1").arg(hoja * 10 + k);
            v[b0 + 5] = QString::number(1000 * (k + 1));
            v[b0 + 7] = QString::number(190 * (k + 1));
        }
        return teclasHasta(m, "A", hoja, v);
    };
    // 1.000 + 2.000 + 3.000 + 4.000 on page 1 and 1.000 on page 2; withholdings 19 %.
    ronda(2, "A", [&](ImpresosPan& pan) {
        ASSERT_EQ(pan.NumeroHojas, 11);
        teclear(pan, pagina(1, 4));
        captura(pan, "ImpresosPan_180_01.png");
        tecla(caja(pan), Qt::Key_F7);
        ASSERT_EQ(pan.HojaActual, 2);
        teclear(pan, pagina(2, 1));
        tecla(caja(pan), Qt::Key_F8);
        ASSERT_EQ(pan.HojaActual, 11);
        EXPECT_DOUBLE_EQ(celda(pan, 11, 11).ValorNume, 5);
        EXPECT_DOUBLE_EQ(celda(pan, 11, 12).ValorNume, 11000);
        EXPECT_DOUBLE_EQ(celda(pan, 11, 13).ValorNume, 2090);
        EXPECT_EQ(celda(pan, 11, 2).ValorAlfa, "12345678Z");
        captura(pan, "ImpresosPan_180_11.png");
        grabarYSalir(pan);
    });
    ronda(2, "A", [&](ImpresosPan& pan) {
        EXPECT_EQ(celda(pan, 2, 4).ValorAlfa, "ARRENDADOR20");
        EXPECT_DOUBLE_EQ(celda(pan, 1, 93).ValorNume, 760);
        EXPECT_DOUBLE_EQ(celda(pan, 11, 11).ValorNume, 5);
        EXPECT_DOUBLE_EQ(celda(pan, 11, 12).ValorNume, 11000);
        cerrarSinGrabar(pan);
    });
    EXPECT_GT(contar(entorno.datos.apl(), "Liquidaciones", "Codigo = ? AND Modelo = ? AND Tipo = ?", {"EA01", "180E", "A"}), 40);
}

// 309 of the second quarter from its option: [01] 1.000 at 21 % with its quota typed and
// [23] 10 give [22] 210 and [24] 200; the period reads "2" and "T"; all of it is saved.
TEST_F(ImpresosReales, Model309OfTheSecondQuarterComputesItsResultAndReloads) {
    const ModeloFuente m = modelo("309");
    const QStringList teclas = teclasHasta(m, "1", 1, {{101, "1000"}, {2, "21"}, {3, "210"}, {23, "10"}});
    const auto comprobar = [](forms::ImpresosPan& pan) {
        EXPECT_DOUBLE_EQ(celda(pan, 1, 101).ValorNume, 1000);
        EXPECT_DOUBLE_EQ(celda(pan, 1, 22).ValorNume, 210);
        EXPECT_DOUBLE_EQ(celda(pan, 1, 69).ValorNume, 200);
        EXPECT_EQ(FormatearCampo(celda(pan, 1, 4)), "2");
        EXPECT_EQ(celda(pan, 1, 83).ValorAlfa, "T");
        EXPECT_EQ(celda(pan, 1, 40).ValorAlfa, "12345678Z");
        EXPECT_EQ(celda(pan, 1, 1).ValorAlfa, "");
        EXPECT_EQ(celda(pan, 1, 6).ValorAlfa, "");
    };
    // No first quarter was filed: the adviser goes on.
    guion.esperarMensaje("La declaración del periodo anterior no esta realizada, desea continuar.", Respuesta::Si);
    ronda(49, "2", [&](forms::ImpresosPan& pan) {
        EXPECT_TRUE(pan.windowTitle().endsWith(QStringLiteral(" - Trimestre 2, hoja 1"))) << pan.windowTitle().toStdString();
        teclear(pan, teclas);
        comprobar(pan);
        captura(pan, QStringLiteral("ImpresosPan_309.png"));
        grabarYSalir(pan);
    });
    guion.esperarMensaje("La declaración del periodo anterior no esta realizada, desea continuar.", Respuesta::Si);
    ronda(49, "2", [&](forms::ImpresosPan& pan) {
        comprobar(pan);
        cerrarSinGrabar(pan);
    });
    EXPECT_GT(contar(entorno.datos.apl(), "Liquidaciones", "Codigo = ? AND Modelo = ? AND Tipo = ?", {"EA01", "309E", "2"}), 10);
}

// 308 of a retailer under the equivalence surcharge (kind 2): [17] typed is the amount to
// refund; the other kinds' refunds stay out of it.
TEST_F(ImpresosReales, Model308RefundsTheAmountOfItsKindOfTaxationAndReloads) {
    const ModeloFuente m = modelo("308");
    const QStringList teclas = teclasHasta(m, "1", 1, {{48, "2"}, {8, "1000"}, {9, "5,2"}, {10, "52"}, {17, "52"}});
    ronda(45, "1", [&](forms::ImpresosPan& pan) {
        EXPECT_TRUE(pan.windowTitle().endsWith(QStringLiteral(" - Trimestre 1, hoja 1"))) << pan.windowTitle().toStdString();
        teclear(pan, teclas);
        EXPECT_DOUBLE_EQ(celda(pan, 1, 17).ValorNume, 52);
        EXPECT_DOUBLE_EQ(celda(pan, 1, 43).ValorNume, 52);
        EXPECT_EQ(celda(pan, 1, 45).ValorAlfa, "T");
        // The next box is road transport's refund: refused for a return of kind 2.
        guion.esperarMensaje(
            "La casilla [18] corresponde al tipo de tributación 3 y la declaración es del tipo 2: el importe no se admite.");
        teclear(pan, {"30"});
        EXPECT_DOUBLE_EQ(celda(pan, 1, 18).ValorNume, 0);
        EXPECT_DOUBLE_EQ(celda(pan, 1, 43).ValorNume, 52);
        captura(pan, QStringLiteral("ImpresosPan_308.png"));
        grabarYSalir(pan);
    });
    ronda(45, "1", [&](forms::ImpresosPan& pan) {
        EXPECT_DOUBLE_EQ(celda(pan, 1, 43).ValorNume, 52);
        EXPECT_DOUBLE_EQ(celda(pan, 1, 10).ValorNume, 52);
        EXPECT_EQ(FormatearCampo(celda(pan, 1, 48)), "2");
        cerrarSinGrabar(pan);
    });
}

TEST_F(ImpresosReales, Model110SumsTheWithholdingsAndReloads) {
    // Work income in cash (1 payee, 1.000, 150) and in kind (1, 200, 30).
    trabajar({9, "110", {"1", "1000", "150", "1", "200", "30"}, {{3, 150}, {6, 30}, {30, 180}, {24, 180}},
              {{41, "12345678Z"}, {35, "1"}, {36, "T"}}});
}

}  // namespace
}  // namespace tesmira::pruebas
