// The telematic layout files: their readable sources (data/2024/layouts/) resolved
// against the forms' ties by the build tool, and every shipped layout checked, record
// by record, against the agency's 2024 design it is written for.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <set>

#include "forms/tools/fuente_disenos.h"
#include "impresos_reales.h"
#include "output/diseno_pdf.h"

namespace tesmira::pruebas {
namespace {

using namespace forms;
using fuente::ModeloFuente;
using namespace output;

const QString kLayouts = QStringLiteral(TESMIRA_SOURCE_DIR "/data/2024/layouts/");

QString cabecera390(const char* registro, int longitud, int hoja) {
    return QStringLiteral("modelo 390\nregistro 1 \"%1\" etiqueta=<T39001000> longitud=%2 hoja=%3 siempre\n")
        .arg(QString::fromUtf8(registro)).arg(longitud).arg(hoja);
}

// ---- The build tool ---------------------------------------------------------------------------------

TEST(FuentesDisenoPdf, ABadLineIsRefusedNamingFileAndLine) {
    const ModeloFuente m390 = modelo("390");
    const ModeloFuente m303 = modelo("303");
    const fuente::CeldaFuente* sinLigar = celdaDe(m303, "1", 1, 94);
    const fuente::CeldaFuente* ligada = celdaDe(m303, "1", 1, 1);
    ASSERT_TRUE(sinLigar && ligada);
    ASSERT_FALSE(sinLigar->ligada());
    const QString cabecera303 = QStringLiteral("modelo 303\nperiodo 1\nregistro 1 \"%1\" etiqueta=<T30301000> longitud=2000 hoja=1 siempre\n")
                                    .arg(ligada->registro);
    struct Caso {
        const ModeloFuente* m;
        QString texto;
        int linea;
        const char* motivo;
    };
    const Caso casos[] = {
        {&m390, cabecera390("Pág. 1", 1187, 1) + "casilla 1 A\ncasilla 199 N\n", 4, "no tiene la casilla 199 en la página 1"},
        {&m390, cabecera390("Pág. 1", 1187, 1) + "casilla 2.1 N\n", 3, "es del registro «Pág. 2», no de «Pág. 1»"},
        {&m303, cabecera303 + "casilla 94 N\n", 4, "no está ligada"},
        {&m390, cabecera390("Pág. 1", 1187, 1) + "codigo Mode 1180 9 A\n", 3, "no cabe en el registro de 1187"},
        {&m390, cabecera390("Pág. 1", 1187, 1) + "casilla 1 A\n\ncasilla 1 A\n", 5, "pisa el de la línea 3"},
        {&m390, cabecera390("Pág. 1", 1187, 1) + "casilla 1 A ancho=3\n", 3, "opción desconocida"},
        {&m390, cabecera390("Pág. 1", 1187, 1) + "codigo Mode 14 9 A casilla=9.300\n", 3, "no tiene la casilla 300 en la página 9"},
        {&m390, QStringLiteral("modelo 390\ncasilla 1 A\n"), 2, "fuera de un registro"},
        {&m390, QStringLiteral("modelo 303\nregistro 1 \"Pág. 1\" etiqueta=<T> longitud=9 hoja=1 siempre\n"), 2, "no es el del impreso 390"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.texto.toStdString());
        try {
            fuente::analizarDiseno(c.texto, QStringLiteral("malo.txt"), *c.m);
            ADD_FAILURE() << "accepted";
        } catch (const fuente::ErrorFuente& e) {
            const QString texto = QString::fromUtf8(e.what());
            EXPECT_TRUE(texto.startsWith(QStringLiteral("malo.txt:%1: ").arg(c.linea))) << e.what();
            EXPECT_TRUE(texto.contains(QString::fromUtf8(c.motivo))) << e.what();
        }
    }
}

// A box line types no position: the descriptor takes the cell's tie, and the record's
// identity goes into its own section.
TEST(FuentesDisenoPdf, ABoxLineIsItsCellsTie) {
    const ModeloFuente m = modelo("390");
    const fuente::CeldaFuente* c = celdaDe(m, "A", 4, 2);
    ASSERT_NE(c, nullptr);
    ASSERT_EQ(c->registro, QStringLiteral("Pág. 4"));
    const QString texto = QStringLiteral("modelo 390\nregistro 1 \"Pág. 4\" etiqueta=<T39004000> longitud=854 hoja=3 con-valor\n"
                                         "casilla 4.2 N max=3 aux=2 literal=Q\n");
    const QString expandido = fuente::textoDiseno(fuente::analizarDiseno(texto, QStringLiteral("x.txt"), m));
    ParesHoja pares;
    ASSERT_TRUE(LeerHojaDiseno(expandido, CabeceraHoja(1), pares));
    ASSERT_EQ(pares.lineas(), 1);
    const auto campo = LeerCampoDiseno(pares.valores[0]);
    ASSERT_TRUE(campo);
    EXPECT_EQ(campo->Marca, 1);
    EXPECT_EQ(campo->CodigoOrigen, QString());
    EXPECT_EQ(campo->ClaseValor, QStringLiteral("N"));
    EXPECT_EQ(campo->Casilla, 2);
    EXPECT_EQ(campo->HojaOrigen, QStringLiteral("4"));
    EXPECT_EQ(campo->Inicio, c->posicion);
    EXPECT_EQ(campo->Longitud, c->longitud);
    EXPECT_EQ(campo->LongitudMaxima, 3);
    EXPECT_EQ(campo->CasillaAuxiliar, 2);
    EXPECT_EQ(campo->ValorLiteral, QStringLiteral("Q"));
    const auto registros = RegistrosDisenoPdf(expandido);
    ASSERT_EQ(registros.size(), 1u);
    EXPECT_EQ(registros[0].registro, QStringLiteral("Pág. 4"));
    EXPECT_EQ(registros[0].etiqueta, QStringLiteral("<T39004000>"));
    EXPECT_EQ(registros[0].longitud, 854);
    EXPECT_EQ(registros[0].hoja, 3);
    EXPECT_FALSE(registros[0].siempre);
}

// The build fails on a bad source, naming it and its line, and writes nothing for it.
TEST(FuentesDisenoPdf, TheToolFailsTheBuildOnABadSource) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString ruta = dir.filePath(QStringLiteral("390.txt"));
    QFile f(ruta);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write((cabecera390("Pág. 1", 1187, 1) + "casilla 1 A\ncasilla 2.1 N\n").toUtf8());
    f.close();
    QProcess p;
    p.start(QStringLiteral(TESMIRA_GENERAR_DISENOS), {kFuentes, dir.path(), ruta});
    ASSERT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitCode(), 1);
    EXPECT_TRUE(QString::fromUtf8(p.readAllStandardError()).contains(ruta + QStringLiteral(":4: "))) << ruta.toStdString();
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("390_Pdf"))));
}

}  // namespace
}  // namespace tesmira::pruebas
