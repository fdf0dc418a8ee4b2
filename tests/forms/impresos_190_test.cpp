// Model 190's layout: the payee pages 1 to 34 (three repeated records each, with the
// boxes outside each record's run), the summary page 35, the source keywords they
// need, the pictures and rows the build wrote, and the return worked in the panel.
#include <gtest/gtest.h>

#include <QFile>
#include <QImageReader>

#include "forms/reglas_panel.h"
#include "impresos_reales.h"

namespace tesmira::pruebas {
namespace {

using forms::fuente::CeldaFuente;
using forms::fuente::ModeloFuente;

// A payee's boxes as the import writes them and the certificates read them back:
// b0 + offset, or a box of its own outside the run (slot k: box + k * step).
struct CasillaPerceptor {
    int desplazamiento;  // from b0; -1 = outside the run
    int casilla = 0;     // outside the run: slot 0's box
    int paso = 0;
    int numero = 0;      // field Nº of the type-2 record
    int posicion = 0;
};

TEST(Impresos190, EveryPayeeBoxOfEverySlotIsTiedToItsType2Field) {
    const ModeloFuente m = modelo("190");
    const CasillaPerceptor tabla[] = {
        {0, 0, 0, 5, 18},   {1, 0, 0, 6, 27},   {2, 0, 0, 7, 36},   {3, 0, 0, 8, 76},   {4, 0, 0, 9, 78},
        {5, 0, 0, 10, 79},  {6, 0, 0, 11, 81},  {7, 0, 0, 11, 95},  {8, 0, 0, 13, 148}, {9, 0, 0, 12, 108},
        {10, 0, 0, 12, 122}, {11, 0, 0, 12, 135}, {12, 0, 0, 14, 152}, {13, 0, 0, 15, 153}, {14, 0, 0, 16, 157},
        {15, 0, 0, 17, 158}, {16, 0, 0, 18, 167}, {17, 0, 0, 19, 168}, {18, 0, 0, 20, 169}, {19, 0, 0, 21, 170},
        {20, 0, 0, 22, 171}, {21, 0, 0, 23, 184}, {22, 0, 0, 24, 197}, {23, 0, 0, 25, 210},
        {24, 0, 0, 26, 223}, {25, 0, 0, 26, 224}, {26, 0, 0, 26, 225}, {27, 0, 0, 26, 227},
        {28, 0, 0, 27, 229}, {29, 0, 0, 27, 231}, {30, 0, 0, 27, 233}, {31, 0, 0, 27, 235},
        {32, 0, 0, 27, 237}, {33, 0, 0, 27, 239}, {34, 0, 0, 28, 241}, {35, 0, 0, 28, 242},
        {36, 0, 0, 28, 243}, {37, 0, 0, 28, 244}, {38, 0, 0, 29, 245}, {39, 0, 0, 29, 246},
        {40, 0, 0, 29, 247}, {41, 0, 0, 29, 248}, {42, 0, 0, 29, 249}, {43, 0, 0, 29, 250},
        // Housing flag and the first three children's shares; incapacity in kind; incapacity amounts.
        {-1, 136, 4, 31, 254}, {-1, 137, 4, 30, 251}, {-1, 138, 4, 30, 252}, {-1, 139, 4, 30, 253},
        {-1, 150, 3, 33, 282}, {-1, 151, 3, 33, 296}, {-1, 152, 3, 33, 309},
        {-1, 159, 2, 32, 255}, {-1, 160, 2, 32, 269},
        // Childcare supplement; what was paid to the State and to each foral treasury; start-up shares.
        {-1, 165, 7, 34, 322}, {-1, 166, 7, 35, 323}, {-1, 167, 7, 35, 336}, {-1, 168, 7, 35, 349},
        {-1, 169, 7, 35, 362}, {-1, 170, 7, 35, 375}, {-1, 171, 7, 36, 388},
    };
    for (int hoja = 1; hoja <= 34; ++hoja) {
        for (int k = 0; k < 3; ++k) {
            for (const CasillaPerceptor& t : tabla) {
                const int casilla = t.desplazamiento >= 0 ? 4 + 44 * k + t.desplazamiento : t.casilla + k * t.paso;
                SCOPED_TRACE(QStringLiteral("hoja %1 casilla %2").arg(hoja).arg(casilla).toStdString());
                const CeldaFuente* c = celdaDe(m, "A", hoja, casilla);
                ASSERT_NE(c, nullptr);
                EXPECT_EQ(c->registro, QStringLiteral("tipo 2"));
                EXPECT_EQ(c->numero, t.numero);
                EXPECT_EQ(c->posicion, t.posicion);
                EXPECT_EQ(c->ranura, k);
                EXPECT_TRUE(c->accesible);
            }
        }
        const auto* h = m.hojasDe(QStringLiteral("A"))[std::size_t(hoja - 1)];
        EXPECT_EQ(h->celdas.size(), 3 * std::size(tabla));
    }
}

// The boxes other parts of the program address, by page.
TEST(Impresos190, TheBoxesOthersReadAreTheFieldsTheyMean) {
    const ModeloFuente m = modelo("190");
    struct Caso {
        int hoja;
        int casilla;
        const char* registro;
        int numero;
        int posicion;
        int ranura;
        const char* tipo;
    };
    const Caso casos[] = {
        // Box 54 is b0 + 6 of the second payee: its monetary perception, signed.
        {1, 54, "tipo 2", 11, 81, 1, "N"},
        // Box 6 keeps or skips a payee page in the draft print: the first payee's name.
        {1, 6, "tipo 2", 7, 36, 0, "A"}, {34, 6, "tipo 2", 7, 36, 0, "A"},
        // The certificates read NIF, key, subkey, accrual year and the amounts of each line.
        {2, 92, "tipo 2", 5, 18, 2, "A"}, {2, 96, "tipo 2", 9, 78, 2, "A"}, {2, 97, "tipo 2", 10, 79, 2, "n"},
        {1, 12, "tipo 2", 13, 148, 0, "n"}, {1, 11, "tipo 2", 11, 95, 0, "P"}, {1, 103, "tipo 2", 12, 135, 2, "P"},
        {1, 24, "tipo 2", 22, 171, 0, "P"}, {1, 25, "tipo 2", 23, 184, 0, "P"},
        {1, 157, "tipo 2", 33, 296, 2, "P"}, {1, 158, "tipo 2", 33, 309, 2, "P"}, {1, 163, "tipo 2", 32, 255, 2, "N"},
        // Summary: contact telephone and person (the import's fallbacks), and the page's own box 6.
        {35, 5, "tipo 1", 7, 59, -1, "A"}, {35, 13, "tipo 1", 7, 68, -1, "A"}, {35, 6, "tipo 1", 5, 18, -1, "A"},
        {35, 4, "tipo 1", 4, 9, -1, "A"}, {35, 11, "tipo 1", 11, 136, -1, "n"}, {35, 12, "tipo 1", 12, 145, -1, "N"},
        {35, 14, "tipo 1", 13, 161, -1, "P"}, {35, 15, "tipo 1", 14, 176, -1, "A"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(QStringLiteral("hoja %1 casilla %2").arg(c.hoja).arg(c.casilla).toStdString());
        const CeldaFuente* x = celdaDe(m, "A", c.hoja, c.casilla);
        ASSERT_NE(x, nullptr);
        EXPECT_EQ(x->registro, QString::fromLatin1(c.registro));
        EXPECT_EQ(x->numero, c.numero);
        EXPECT_EQ(x->posicion, c.posicion);
        EXPECT_EQ(x->ranura, c.ranura);
        EXPECT_EQ(x->tipo, QString::fromLatin1(c.tipo));
    }
    // Page 35 always has its box 6 (the declarant), so the draft print keeps it.
    EXPECT_TRUE(celdaDe(m, "A", 35, 6)->calculo.startsWith("C=Apellido1"));
}

// The summary counts the payees named in every slot of pages 1 to 34 and adds up, with
// their signs, the perceptions (monetary and in kind, from incapacity or not) and the
// withholdings and payments on account, as the type-1 record describes them.
TEST(Impresos190, TheSummaryReadsEverySlotOfTheRecordPages) {
    const ModeloFuente m = modelo("190");
    const auto hojas = m.hojasDe(QStringLiteral("A"));
    ASSERT_EQ(hojas.size(), 35u);
    ASSERT_EQ(hojas.back()->numero, 35);
    std::map<int, QString> f;
    for (const auto& c : hojas.back()->celdas) f[c.casilla] = c.calculo;
    ASSERT_TRUE(f[11].startsWith("E=005,"));
    ASSERT_TRUE(f[12].startsWith("F="));
    ASSERT_TRUE(f[14].startsWith("F="));
    const QStringList cuenta = f[11].mid(6).split(',');
    EXPECT_EQ(cuenta.size(), 102);
    QStringList percepciones, retenciones;
    for (int p = 1; p <= 34; ++p) {
        for (int k = 0; k < 3; ++k) {
            const int b0 = 4 + 44 * k;
            EXPECT_TRUE(cuenta.contains(ref(p, b0 + 2))) << ref(p, b0 + 2).toStdString();
            for (int casilla : {b0 + 6, b0 + 9, 159 + 2 * k, 150 + 3 * k}) percepciones << "+" + ref(p, casilla);
            for (int casilla : {b0 + 7, b0 + 10, 160 + 2 * k, 151 + 3 * k}) retenciones << "+" + ref(p, casilla);
        }
    }
    for (const QString& t : percepciones) EXPECT_TRUE(f[12].contains(t)) << t.toStdString();
    for (const QString& t : retenciones) EXPECT_TRUE(f[14].contains(t)) << t.toStdString();
    EXPECT_EQ(f[12].size(), 2 + 6 * percepciones.size());
    EXPECT_EQ(f[14].size(), 2 + 6 * retenciones.size());
    // Payments on account passed on to the payee are not withholdings.
    EXPECT_FALSE(f[14].contains("01015"));
}

// ---- The source keywords the payee pages need ----------------------------------------------------

ModeloFuente leido(const QString& cuerpo) {
    return forms::fuente::analizarModelo(
        QStringLiteral("modelo 999\ntitulo T\nclase anual\ndiseno D x\ndisposicion A D\n") + cuerpo, QStringLiteral("p.txt"));
}

TEST(GeneradorImpresos, ACellOfARepeatedRecordMayHaveItsOwnStepAndASectionItsOwnColumns) {
    ModeloFuente m = leido(
        "hoja 1-2 Relación\nranuras 3 44\nayudas primera\nseccion Perceptor\n"
        "celda 4 | A | 40 | sí | | | Nombre | - | | | |\nayuda Nombre.\n"
        "seccion Importes\ncolumnas 2\n"
        "celda 10 | P | 17 | sí | | | Percepción | - | | | |\nayuda Percepción.\n"
        "celda 159 | P | 17 | sí | | | Incapacidad | - | | | |\npaso 2\nayuda Incapacidad.\n");
    EXPECT_EQ(forms::fuente::disponer(m) + forms::fuente::comprobar(m, {}), QStringList());
    const auto hojas = m.hojasDe(QStringLiteral("A"));
    ASSERT_EQ(hojas.size(), 2u);
    std::vector<int> casillas;
    for (const auto& c : hojas[1]->celdas) casillas.push_back(c.casilla);
    EXPECT_EQ(casillas, (std::vector<int>{4, 10, 159, 48, 54, 161, 92, 98, 163}));
    // The name takes its row; the two amounts share the next one, left and right.
    const auto& c = hojas[0]->celdas;
    EXPECT_EQ(c[1].y, c[2].y);
    EXPECT_LT(c[1].x + c[1].ancho, c[2].x);
    EXPECT_GT(c[1].y, c[0].y);
    EXPECT_EQ(hojas[0]->secciones[1].columnas, 2);
    EXPECT_EQ(hojas[0]->secciones[3].columnas, 2);
    // Only the range's first page carries the helps.
    EXPECT_TRUE(forms::fuente::conAyuda(*hojas[0], c[2]));
    EXPECT_FALSE(forms::fuente::conAyuda(*hojas[1], hojas[1]->celdas[2]));
    EXPECT_TRUE(forms::fuente::ayudasComunes(m).contains("999" + ref(1, 161)));
    EXPECT_FALSE(forms::fuente::ayudasComunes(m).contains("999" + ref(2, 161)));
}

TEST(GeneradorImpresos, RefusesTheNewKeywordsOutOfPlace) {
    struct Caso {
        const char* cuerpo;
        const char* dice;
    };
    const Caso casos[] = {
        {"hoja 1 H\nseccion S\ncelda 1 | A | 1 | sí | | | x | - | | | |\npaso 2\n", "p.txt:9: \"paso\" en una hoja sin ranuras"},
        {"hoja 1 H\nranuras 2 5\npaso 2\n", "p.txt:8: \"paso\" va tras su celda"},
        {"hoja 1 H\nranuras 2 5\ncelda 1 | A | 1 | sí | | | x | - | | | |\npaso 0\n", "p.txt:9: el paso de la casilla es mayor que 0"},
        {"hoja 1 H\nseccion S\ncolumnas 3\n", "p.txt:8: una sección tiene 1 o 2 columnas"},
        {"hoja 1 H\nayudas primera\n", "p.txt:7: \"ayudas primera\" es de un rango de hojas"},
        {"hoja 1-2 H\nseccion S\nayudas primera\n", "p.txt:8: \"ayudas\" va justo después de su hoja"},
        {"hoja 1-2 H\nayudas todas\n", "p.txt:7: \"ayudas\" lleva \"primera\""},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.cuerpo);
        try {
            leido(QString::fromUtf8(c.cuerpo));
            ADD_FAILURE() << "accepted";
        } catch (const forms::fuente::ErrorFuente& e) {
            EXPECT_TRUE(QString::fromUtf8(e.what()).startsWith(QString::fromUtf8(c.dice))) << e.what();
        }
    }
    // A cell past a section's first keeps the page's "columnas" rule.
    try {
        leido("hoja 1 H\nseccion S\ncelda 1 | A | 1 | sí | | | x | - | | | |\ncolumnas 2\n");
        ADD_FAILURE() << "accepted";
    } catch (const forms::fuente::ErrorFuente& e) {
        EXPECT_TRUE(QString::fromUtf8(e.what()).contains("\"columnas\" va justo después de su hoja")) << e.what();
    }
}

// ---- What the build wrote -----------------------------------------------------------------------

TEST(Impresos190, OnePictureServesThePayeePagesAndThePageRowsKeepTheirHelpsWithinTheLimit) {
    // The panel's picture rule and the copy list name the pictures the build drew.
    for (int hoja : {1, 2, 34, 35}) {
        const QString f = forms::ImagenDePagina("190", "A", hoja, [](const QString&) { return true; });
        EXPECT_EQ(f, hoja == 35 ? "190EA35.JPG" : "190EA01.JPG");
        QImageReader r(kPrograma + "2024/" + f);
        EXPECT_TRUE(r.size().isValid()) << f.toStdString();
    }
    EXPECT_FALSE(QFile::exists(kPrograma + "2024/190EA02.JPG"));
    for (const QString& f : forms::FicherosCopiarJPG("190"))
        if (f.endsWith(".jpg")) { EXPECT_TRUE(QFile::exists(kPrograma + "2024/" + f.toUpper())) << f.toStdString(); }

    db::Workspace ws;
    db::Database& legal = ws.openDatabase(kPrograma + "2024/_LEGAL24.MDB", "legal", {.readOnly = true});
    const auto contar = [&](const QString& sql) {
        db::Recordset rs = legal.openRecordset(sql, {}, db::RecordsetType::Snapshot);
        return rs.eof() ? -1 : rs[0].toInt();
    };
    EXPECT_EQ(contar("SELECT COUNT(*) FROM " + legal.table("Posiciones") + " WHERE Modelo = '190E' AND Tipo = 'A'"),
              34 * 3 * 60 + 14);
    // Helps the panel loads for one return: page 1's payees and the summary.
    const int ayudas = contar("SELECT COUNT(*) FROM " + legal.table("Ayudas") + " WHERE Clave LIKE '190%'");
    EXPECT_EQ(ayudas, 3 * 60 + 13);
    EXPECT_LE(ayudas, 1601);
    EXPECT_EQ(contar("SELECT COUNT(*) FROM " + legal.table("Ayudas") + " WHERE Clave = '19002054'"), 0);
    db::Recordset ay = legal.openRecordset("SELECT Ayuda FROM " + legal.table("Ayudas") + " WHERE Clave = ?",
                                           {QStringLiteral("19001054")}, db::RecordsetType::Snapshot);
    ASSERT_FALSE(ay.eof());
    EXPECT_TRUE(ay["Ayuda"].toString().startsWith("PERCEPCIONES DINERARIAS NO DERIVADAS DE INCAPACIDAD LABORAL."));
}

// ---- In the panel, opened from the main window ------------------------------------------------------

TEST_F(ImpresosReales, Model190TotalsThePayeesOfThreePagesOnItsSummaryAndReloads) {
    const ModeloFuente m = modelo("190");
    // Page 1: three payees, the second with a perception in kind, the third with
    // incapacity pay; page 2: one payee; page 3: one payee paying back 250.
    const std::map<int, QString> hoja1 = {
        {6, "PERCEPTOR UNO"},  {10, "1000"}, {11, "150"},
        {50, "PERCEPTOR DOS"}, {54, "2000"}, {55, "300"}, {57, "500"}, {58, "75"}, {59, "40"},
        {94, "PERCEPTOR TRES"}, {98, "3000"}, {99, "450"}, {163, "400"}, {164, "60"}};
    abrir(4, "A", [&](forms::ImpresosPan& pan) {
        ASSERT_EQ(pan.NumeroHojas, 35);
        teclear(pan, teclasHasta(m, "A", 1, hoja1));
        captura(pan, "ImpresosPan_190_01.png");
        tecla(caja(pan), Qt::Key_F7);
        ASSERT_EQ(pan.HojaActual, 2);
        teclear(pan, teclasHasta(m, "A", 2, {{6, "PERCEPTOR CUATRO"}, {10, "4000"}, {11, "600"}}));
        tecla(caja(pan), Qt::Key_F7);
        ASSERT_EQ(pan.HojaActual, 3);
        // The sign goes after the digits, as the amount boxes take it.
        teclear(pan, teclasHasta(m, "A", 3, {{6, "PERCEPTOR CINCO"}, {10, "250-"}}));
        tecla(caja(pan), Qt::Key_F8);
        ASSERT_EQ(pan.HojaActual, 35);
        EXPECT_EQ(celda(pan, 1, 57).ValorNume, 500);
        EXPECT_DOUBLE_EQ(celda(pan, 3, 10).ValorNume, -250);
        EXPECT_DOUBLE_EQ(celda(pan, 35, 11).ValorNume, 5);
        EXPECT_DOUBLE_EQ(celda(pan, 35, 12).ValorNume, 1000 + 2000 + 500 + 3000 + 400 + 4000 - 250);
        EXPECT_DOUBLE_EQ(celda(pan, 35, 14).ValorNume, 150 + 300 + 75 + 450 + 60 + 600);
        EXPECT_EQ(celda(pan, 35, 4).ValorAlfa, "12345678Z");
        EXPECT_EQ(celda(pan, 35, 6).ValorAlfa, "GARCIA LOPEZ ANA");
        captura(pan, "ImpresosPan_190_35.png");
        grabarYSalir(pan);
    });
    abrir(4, "A", [&](forms::ImpresosPan& pan) {
        EXPECT_EQ(celda(pan, 1, 94).ValorAlfa, "PERCEPTOR TRES");
        EXPECT_EQ(celda(pan, 3, 6).ValorAlfa, "PERCEPTOR CINCO");
        EXPECT_DOUBLE_EQ(celda(pan, 1, 164).ValorNume, 60);
        EXPECT_DOUBLE_EQ(celda(pan, 35, 11).ValorNume, 5);
        EXPECT_DOUBLE_EQ(celda(pan, 35, 12).ValorNume, 10650);
        EXPECT_DOUBLE_EQ(celda(pan, 35, 14).ValorNume, 1635);
        cerrarSinGrabar(pan);
    });
    // Every cell of every page is stored.
    EXPECT_EQ(contar(entorno.datos.apl(), "Liquidaciones", "Codigo = ? AND Modelo = ? AND Tipo = ?", {"EA01", "190E", "A"}),
              34 * 3 * 60 + 14);
}

}  // namespace
}  // namespace tesmira::pruebas
