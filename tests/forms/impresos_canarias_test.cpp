// The Canary IGIC returns 420 and 425: their layouts tied to the agency's presentation
// schemas (data/2024/impresos/Presentacion-4nn-XMLSchema.xsd), the build tool's refusal
// of a wrong tie, the XML templates the writers fill, and the forms worked in the panel.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <map>
#include <set>

#include "forms/tools/esquema_xsd.h"
#include "impresos_reales.h"

namespace tesmira::pruebas {
namespace {

using namespace forms::fuente;

const QString kEsquema420 = kFuentes + QStringLiteral("Presentacion-420-XMLSchema.xsd");

QString esquemaDe(const QString& modelo) { return kFuentes + QStringLiteral("Presentacion-%1-XMLSchema.xsd").arg(modelo); }
QString plantillaDe(const QString& modelo) { return kPrograma + QStringLiteral("2024/%1A/%1.XML").arg(modelo); }

QString leer(const QString& ruta) {
    QFile f(ruta);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << ruta.toStdString();
    return QString::fromUtf8(f.readAll());
}

void escribirFichero(const QString& ruta, const QByteArray& datos) {
    QFile f(ruta);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(datos);
}

// The 1-based line of the first occurrence of `texto`.
int lineaDe(const QString& fuente, const QString& texto) {
    const qsizetype i = fuente.indexOf(texto);
    return i < 0 ? 0 : static_cast<int>(fuente.left(i).count(QLatin1Char('\n'))) + 1;
}

// Each box of the form is laid out once, tied to its schema attribute.
TEST(EsquemaImpresos, TheShippedCanaryFormsAreTiedToTheirSchemasAndHoldEachBoxOnce) {
    struct Caso {
        const char* modelo;
        const char* periodo;
        int ultima;            // the form's last box label
        QSet<int> sinCasilla;  // labels the form lacks
    };
    // 425's [145] is not in the instructions: its schema attribute has a cell without label.
    const Caso casos[] = {{"420", "1", 51, {}}, {"425", "A", 147, {145}}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.modelo);
        const ModeloFuente m = modelo(c.modelo);
        EXPECT_EQ(comprobarEsquemas(m), QStringList());
        QStringList etiquetas;
        for (const HojaFuente* h : m.hojasDe(c.periodo))
            for (const CeldaFuente& x : h->celdas) {
                if (x.etiqueta.isEmpty()) continue;
                etiquetas << x.etiqueta;
                EXPECT_TRUE(ligadaAEsquema(x)) << x.casilla;
            }
        etiquetas.sort();
        QStringList esperadas;
        for (int k = 1; k <= c.ultima; ++k)
            if (!c.sinCasilla.contains(k)) esperadas << QStringLiteral("[%1]").arg(k, 2, 10, QLatin1Char('0'));
        esperadas.sort();
        EXPECT_EQ(etiquetas, esperadas);
    }
}

// One fault planted in a copy of the shipped source (its schema beside it): each is
// refused once, naming the changed line.
TEST(EsquemaImpresos, AWrongSchemaTieFailsNamingItsLine) {
    struct Caso {
        const char* cambia;
        const char* por;
        const char* motivo;
    };
    const Caso casos[] = {
        {"IGI_DEV/DEV[1]@BAS", "IGI_DEV/DEV[1]@BAX", "no tiene el atributo BAX"},
        {"IGI_DEV/OIN@BAS", "IGI_DEV/OIX@BAS", "no tiene el elemento OIX"},
        {"IGI_DEV/OIN@BAS", "IGI_DEV/OIN[2]@BAS", "admite 1 apariciones, no la 2"},
        {"IGI_DEV/OIN@BAS", "LIQ/OIN@BAS", "el elemento DEC/LIQ no tiene el elemento OIN"},
        {"RES@IBAN |  |  | 24", "RES@IBAN |  |  | 20", "RES@IBAN es string de 24"},
        {"LIQ@RLI |  |  | 15 | IMPA15Type", "LIQ@RLI |  |  | 15 | IMPA15ABSType", "LIQ@RLI es IMPA15Type de 15"},
        {"celda 26 | P | 17", "celda 26 | N | 17", "tipo P, no N"},
        {"celda 21 | D | 5", "celda 21 | N | 5", "tipo D, no N"},
        {"celda 58 | A | 24", "celda 58 | A | 30", "24 caracteres como mucho"},
        {"celda 62 | A | 1", "celda 62 | n | 1", "tipo A o F, no n"},
    };
    const QString original = leer(kFuentes + "420.txt");
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.por);
        QTemporaryDir dir;
        ASSERT_TRUE(QFile::copy(kEsquema420, dir.filePath("Presentacion-420-XMLSchema.xsd")));
        QString texto = original;
        const int linea = lineaDe(texto, QString::fromLatin1(c.cambia));
        ASSERT_GT(linea, 0);
        texto.replace(texto.indexOf(QString::fromLatin1(c.cambia)), qstrlen(c.cambia), QString::fromLatin1(c.por));
        const QString ruta = dir.filePath("420.txt");
        escribirFichero(ruta, texto.toUtf8());
        ModeloFuente m = leerModelo(ruta);
        disponer(m);
        const QStringList e = comprobarEsquemas(m);
        ASSERT_EQ(e.size(), 1) << e.join('\n').toStdString();
        EXPECT_TRUE(e[0].startsWith(ruta + QStringLiteral(":%1: ").arg(linea))) << e[0].toStdString();
        EXPECT_TRUE(e[0].contains(QString::fromLatin1(c.motivo))) << e[0].toStdString();
    }
}

// A tie to a path the schema lacks fails the build, the schema missing too.
TEST(EsquemaImpresos, TheBuildToolFailsOnAPathTheSchemaLacks) {
    QTemporaryDir dir;
    ASSERT_TRUE(QFile::copy(kEsquema420, dir.filePath("Presentacion-420-XMLSchema.xsd")));
    ASSERT_TRUE(QFile::copy(kPrograma + "2024/_LEGAL24.MDB", dir.filePath("L.MDB")));
    QString texto = leer(kFuentes + "420.txt");
    const int linea = lineaDe(texto, "LIQ@CPA");
    texto.replace("LIQ@CPA", "LIQ@CPX");
    const QString ruta = dir.filePath("420.txt");
    escribirFichero(ruta, texto.toUtf8());
    const QString esquemas = QStringLiteral(TESMIRA_SOURCE_DIR "/data/2024/schema/");
    const auto correr = [&] {
        QProcess p;
        p.start(QStringLiteral(TESMIRA_GENERAR_IMPRESOS),
                {dir.filePath("L.MDB"), dir.path(), esquemas + "GEN24.schema," + esquemas + "QOR24.schema", ruta});
        EXPECT_TRUE(p.waitForFinished(30000));
        return std::make_pair(p.exitCode(), QString::fromUtf8(p.readAllStandardError()));
    };
    auto [codigo, error] = correr();
    EXPECT_EQ(codigo, 1);
    EXPECT_TRUE(error.contains(ruta + QStringLiteral(":%1: LIQ@CPX no está en el esquema").arg(linea))) << error.toStdString();
    EXPECT_FALSE(QFile::exists(dir.filePath("420E101.JPG")));

    ASSERT_TRUE(QFile::remove(dir.filePath("Presentacion-420-XMLSchema.xsd")));
    std::tie(codigo, error) = correr();
    EXPECT_EQ(codigo, 1);
    EXPECT_TRUE(error.contains("Presentacion-420-XMLSchema.xsd: no se puede leer")) << error.toStdString();
}

// A schema design and its ties in a small source beside a copy of the 420 schema: each
// misuse is refused naming its line.
TEST(EsquemaImpresos, RefusesSchemaLinesAndTiesOutOfPlace) {
    const auto fuente = [](const char* diseno, const char* celda) {
        return QStringLiteral("modelo 999\ntitulo T\nclase periodica\n%1\ndisposicion 1 D\nhoja 1 H\nseccion S\n%2\n")
            .arg(QString::fromUtf8(diseno), QString::fromUtf8(celda));
    };
    const char* const esquema = "diseno D Esquema\nesquema Presentacion-420-XMLSchema.xsd";
    const char* const registro = "diseno D Diseño de registro";
    struct Caso {
        const char* diseno;
        const char* celda;
        const char* dice;
    };
    const Caso casos[] = {
        // "esquema" belongs right after its design.
        {"diseno D Esquema\nclase periodica\nesquema Presentacion-420-XMLSchema.xsd",
         "celda 1 | N | 17 | sí | | | x | LIQ@CPA | | | 15 | IMPA15Type", ":6: \"esquema\" va justo después de su diseño"},
        {esquema, "celda 1 | N | 17 | sí | | | x | LIQ@CPA | 3 | | 15 | IMPA15Type",
         ":9: una celda ligada a una ruta de esquema no lleva Nº ni posición"},
        {esquema, "celda 1 | N | 17 | sí | | | x | DR 13001 | 3 | 10 | 17 | N", ":9: el diseño es el esquema"},
        {registro, "celda 1 | N | 17 | sí | | | x | LIQ@CPA | | | 15 | IMPA15Type",
         ":8: una ruta de esquema en un diseño que no es un esquema"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.dice);
        QTemporaryDir dir;
        ASSERT_TRUE(QFile::copy(kEsquema420, dir.filePath("Presentacion-420-XMLSchema.xsd")));
        const QString ruta = dir.filePath("999.txt");
        escribirFichero(ruta, fuente(c.diseno, c.celda).toUtf8());
        QString error;
        try {
            ModeloFuente m = leerModelo(ruta);
            disponer(m);
            error = comprobarEsquemas(m).join('\n');
        } catch (const ErrorFuente& e) {
            error = QString::fromUtf8(e.what());
        }
        EXPECT_TRUE(error.startsWith(ruta + QString::fromUtf8(c.dice))) << error.toStdString();
    }
}

// ---- The XML template ---------------------------------------------------------------------------

// Every attribute of the template holding placeholders, by its path ("IGI_DEV/DEV[2]@BAS";
// an only element of its name without "[1]").
std::map<QString, QString> atributosConMarcas(const QString& xml) {
    std::map<QString, QString> r;
    QXmlStreamReader x(xml);
    std::vector<QString> pila;
    std::vector<std::map<QString, int>> vistos{{}};
    std::map<QString, int> total;  // how many elements share a path without indexes
    {
        QXmlStreamReader y(xml);
        std::vector<QString> p;
        while (!y.atEnd()) {
            y.readNext();
            if (y.isStartElement()) {
                p.push_back(y.name().toString());
                QStringList s(p.begin(), p.end());
                ++total[s.join('/')];
            } else if (y.isEndElement()) {
                p.pop_back();
            }
        }
    }
    std::vector<QString> llano;
    while (!x.atEnd()) {
        x.readNext();
        if (x.isStartElement()) {
            const QString n = x.name().toString();
            llano.push_back(n);
            const int vez = ++vistos.back()[n];
            vistos.push_back({});
            const QStringList s(llano.begin(), llano.end());
            pila.push_back(total[s.join('/')] > 1 ? QStringLiteral("%1[%2]").arg(n).arg(vez) : n);
            QStringList camino(pila.begin() + 1, pila.end());
            for (const QXmlStreamAttribute& a : x.attributes())
                if (a.value().contains(QLatin1Char('#')))
                    r[camino.join('/') + (camino.isEmpty() ? pila.front() : QString()) + '@' + a.name().toString()] =
                        a.value().toString();
        } else if (x.isEndElement()) {
            pila.pop_back();
            llano.pop_back();
            vistos.pop_back();
        }
    }
    EXPECT_FALSE(x.hasError()) << x.errorString().toStdString();
    return r;
}

// A value the schema admits for an attribute.
QString muestra(const AtributoXsd& a) {
    const QString tipo = a.tipo.mid(a.tipo.indexOf(':') + 1);
    if (a.patron.contains(QLatin1Char('/'))) return QStringLiteral("05/03/2024");
    for (const QString& v : a.valores)
        if (!v.isEmpty()) return v;
    if (tipo.startsWith(QLatin1String("IMPA"))) return a.longitud <= 5 ? QStringLiteral("700") : QStringLiteral("123456");
    if (a.longitud > 0) return QString(a.longitud, QLatin1Char('1'));
    return QStringLiteral("TEXTO");
}

// xmllint's verdict on a document against a stored schema: its exit code and messages.
std::pair<int, QString> validar(const QString& documento, const QString& esquema) {
    QTemporaryDir dir;
    const QString ruta = dir.filePath("documento.xml");
    escribirFichero(ruta, documento.toLatin1());
    QProcess p;
    p.start(QStringLiteral("xmllint"), {QStringLiteral("--noout"), QStringLiteral("--schema"), esquema, ruta});
    EXPECT_TRUE(p.waitForFinished(30000));
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardError())};
}

struct Plantilla {
    const char* modelo;
    const char* periodo;
    std::vector<std::pair<int, int>> delEscritor;  // (page, box) the writer derives, with no cell
    std::vector<int> ultimas;                      // the last box the writer reads on each page
};
const Plantilla kPlantillas[] = {
    {"420", "1", {{1, 28}, {1, 46}, {1, 47}, {1, 56}}, {88}},
    {"425", "A", {{1, 15}, {1, 16}, {1, 65}, {1, 68}, {1, 70}, {1, 75}, {1, 78}}, {96, 102, 136, 141}},
};

TEST(PlantillasXml, TheTemplatesFilledWithSampleValuesValidateAndOneWithoutARequiredAttributeFails) {
    for (const Plantilla& t : kPlantillas) {
        SCOPED_TRACE(t.modelo);
        const QString plantilla = leer(plantillaDe(t.modelo));
        ASSERT_FALSE(plantilla.isEmpty());
        const EsquemaXsd esquema = leerEsquemaXsd(esquemaDe(t.modelo));
        QString lleno = plantilla;
        for (const auto& [ruta, valor] : atributosConMarcas(plantilla)) {
            QString porque;
            const auto a = esquema.atributo(ruta, &porque);
            ASSERT_TRUE(a) << porque.toStdString();
            lleno.replace(QStringLiteral("\"%1\"").arg(valor), QStringLiteral("\"%1\"").arg(muestra(*a)));
        }
        ASSERT_FALSE(lleno.contains(QLatin1Char('#'))) << lleno.toStdString();
        const auto [codigo, mensajes] = validar(lleno, esquemaDe(t.modelo));
        EXPECT_EQ(codigo, 0) << mensajes.toStdString();

        // The taxpayer's NIF is required: without it the document is refused.
        QString sinNif = lleno;
        sinNif.replace(QRegularExpression(QStringLiteral("<OTP NIF=\"[^\"]*\"")), QStringLiteral("<OTP"));
        ASSERT_NE(sinNif, lleno);
        const auto [codigo2, mensajes2] = validar(sinNif, esquemaDe(t.modelo));
        EXPECT_NE(codigo2, 0);
        EXPECT_TRUE(mensajes2.contains("NIF")) << mensajes2.toStdString();
    }
}

// The template and the layout agree: each tied cell's placeholder stands at the cell's
// path, and every placeholder is a cell of its page or one of the writer's own boxes,
// within the boxes the writer reads.
TEST(PlantillasXml, EveryTiedCellHasItsPlaceholderAtItsPath) {
    for (const Plantilla& t : kPlantillas) {
        SCOPED_TRACE(t.modelo);
        const ModeloFuente m = modelo(t.modelo);
        const auto atributos = atributosConMarcas(leer(plantillaDe(t.modelo)));
        const auto normal = [](QString r) { return r.replace(QStringLiteral("[1]"), QString()); };
        std::map<QString, QString> porRuta;
        for (const auto& [ruta, valor] : atributos) porRuta[normal(ruta)] = valor;
        std::set<std::pair<int, int>> casillas(t.delEscritor.begin(), t.delEscritor.end());
        for (const HojaFuente* h : m.hojasDe(t.periodo))
            for (const CeldaFuente& c : h->celdas) {
                casillas.insert({h->numero, c.casilla});
                if (!c.ligada()) continue;
                const QString marca = QStringLiteral("#%1%2#").arg(h->numero, 2, 10, QLatin1Char('0')).arg(c.casilla, 3, 10, QLatin1Char('0'));
                EXPECT_EQ(porRuta[normal(c.registro)], marca) << c.registro.toStdString();
            }
        static const QRegularExpression re(QStringLiteral("#(\\d{2})(\\d{3})#"));
        for (const auto& [ruta, valor] : atributos)
            for (auto it = re.globalMatch(valor); it.hasNext();) {
                const auto x = it.next();
                const int hoja = x.captured(1).toInt(), b = x.captured(2).toInt();
                ASSERT_TRUE(hoja >= 1 && hoja <= static_cast<int>(t.ultimas.size())) << ruta.toStdString();
                EXPECT_TRUE(b <= t.ultimas[static_cast<std::size_t>(hoja - 1)] && casillas.count({hoja, b}))
                    << ruta.toStdString() << " " << hoja << "/" << b;
            }
    }
}

// ---- The form in the panel ------------------------------------------------------------------------

// The first quarter: [01]-[03] pass, [04]-[06] pass, [07] 1.000 at 7 % with its quota 70:
// [25] 70, [41] 70, [45] 70 and 70 to pay; all of it saved and read again.
TEST_F(ImpresosReales, Model420OfTheFirstQuarterComputesItsResultAndReloads) {
    const ModeloFuente m = modelo("420");
    trabajar({41, "420", teclasHasta(m, "1", 1, {{3, "1000"}, {23, "7"}, {8, "70"}}),
              {{3, 1000}, {23, 7}, {8, 70}, {11, 70}, {36, 70}, {20, 70}, {26, 70}, {29, 0}},
              {{35, "1"}, {57, "12345678Z"}, {59, "GARCIA LOPEZ ANA"}}});
}

// The annual summary: [04] 1.000 at 3 % with its quota 30 on page 2 give [74] 1.000,
// [79] 30 and [95] 30; page 3's [113] and page 4's [115] carry the 30; saved and read again.
TEST_F(ImpresosReales, Model425CarriesTheGeneralRegimeToTheAnnualResultAndReloads) {
    const ModeloFuente m = modelo("425");
    const auto comprobar = [](forms::ImpresosPan& pan) {
        EXPECT_DOUBLE_EQ(celda(pan, 2, 39).ValorNume, 1000);
        EXPECT_DOUBLE_EQ(celda(pan, 2, 40).ValorNume, 30);
        EXPECT_DOUBLE_EQ(celda(pan, 2, 53).ValorNume, 30);
        EXPECT_DOUBLE_EQ(celda(pan, 3, 124).ValorNume, 30);
        EXPECT_DOUBLE_EQ(celda(pan, 4, 2).ValorNume, 30);
    };
    ronda(43, "A", [&](forms::ImpresosPan& pan) {
        ASSERT_EQ(pan.NumeroHojas, 4);
        EXPECT_EQ(celda(pan, 1, 1).ValorAlfa, "12345678Z");
        tecla(caja(pan), Qt::Key_F7);
        ASSERT_EQ(pan.HojaActual, 2);
        teclear(pan, teclasHasta(m, "A", 2, {{3, "1000"}, {57, "3"}, {4, "30"}}));
        comprobar(pan);
        captura(pan, QStringLiteral("ImpresosPan_425_02.png"));
        grabarYSalir(pan);
    });
    ronda(43, "A", [&](forms::ImpresosPan& pan) {
        comprobar(pan);
        cerrarSinGrabar(pan);
    });
    EXPECT_GT(contar(entorno.datos.apl(), "Liquidaciones", "Codigo = ? AND Modelo = ? AND Tipo = ?", {"EA01", "425E", "A"}), 10);
}

// A simplified-regime activity: D is A − B, times the corrector C only for a seasonal
// activity; F is E % of A, times C likewise; G the greater of the two.
TEST_F(ImpresosReales, Model425SimplifiedActivityAppliesTheCorrectorOnlyWhenGiven) {
    const ModeloFuente m = modelo("425");
    struct Caso {
        const char* c;
        double d, f, g;
    };
    for (const Caso& k : {Caso{"", 800, 100, 800}, Caso{"1,25", 1000, 125, 1000}, Caso{"", 800, 900, 900}}) {
        SCOPED_TRACE(k.c);
        const QString e = k.f == 900 ? QStringLiteral("90") : QStringLiteral("10");
        ronda(43, "A", [&](forms::ImpresosPan& pan) {
            tecla(caja(pan), Qt::Key_F7);
            tecla(caja(pan), Qt::Key_F7);
            ASSERT_EQ(pan.HojaActual, 3);
            std::map<int, QString> valores{{10, "1000"}, {66, "200"}, {69, e}};
            if (*k.c) valores[67] = QString::fromUtf8(k.c);
            teclear(pan, teclasHasta(m, "A", 3, valores));
            EXPECT_DOUBLE_EQ(celda(pan, 3, 68).ValorNume, k.d);
            EXPECT_DOUBLE_EQ(celda(pan, 3, 70).ValorNume, k.f);
            EXPECT_DOUBLE_EQ(celda(pan, 3, 71).ValorNume, k.g);
            cerrarSinGrabar(pan);
        });
    }
}

}  // namespace
}  // namespace tesmira::pruebas
