// The certificate forms 001, 002, 003, 007 and 008: the program's own layouts, with no
// record design; their sources, the page that decides whether a certificate prints, and
// each opened from its option of the main window.
#include <gtest/gtest.h>

#include <QFile>
#include <QImageReader>

#include "forms/reglas_panel.h"
#include "impresos_reales.h"

namespace tesmira::pruebas {
namespace {

using forms::fuente::ModeloFuente;

struct Certificado {
    int opcion;         // of the main window
    const char* modelo;
    int hojas;
    bool imagenPorHoja;
    int ranuraSalto;    // the slot whose blank text leaves a page out of the draft
    int casillaNombre;  // the box the import writes the payee's, lessor's or partner's name to
};
const Certificado kCertificados[] = {
    {16, "001", 8, true, 4, 4},
    {17, "002", 60, false, 2, 2},
    {18, "003", 60, false, 2, 2},
    {7, "007", 8, true, 2, 2},
    {8, "008", 25, false, 14, 14},
};

QString leer(const QString& ruta) {
    QFile f(ruta);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << ruta.toStdString();
    return QString::fromUtf8(f.readAll());
}

QStringList errores(const QString& texto) {
    ModeloFuente m = forms::fuente::analizarModelo(texto, QStringLiteral("c.txt"));
    return forms::fuente::disponer(m) + forms::fuente::comprobar(m, {});
}

bool algunoDice(const QStringList& e, const QString& inicio, const char* dice) {
    for (const QString& x : e)
        if (x.startsWith(inicio) && x.contains(QString::fromUtf8(dice))) return true;
    return false;
}

TEST(DisposicionesCertificados, TheSourcesPassTheChecksAndRefuseARepeatedBoxOrATiedCell) {
    for (const Certificado& c : kCertificados) {
        SCOPED_TRACE(c.modelo);
        const QString texto = leer(kFuentes + c.modelo + QStringLiteral(".txt"));
        EXPECT_EQ(errores(texto).join('\n').toStdString(), "");
        const QString fin = texto.endsWith('\n') ? QString() : QStringLiteral("\n");
        const int linea = int(texto.count('\n')) + (fin.isEmpty() ? 1 : 2);
        const QString donde = QStringLiteral("c.txt:%1: ").arg(linea);
        // The name's box once more, on the last section of the pages.
        const QStringList repetida =
            errores(texto + fin + QStringLiteral("celda %1 | A | 9 | sí | | | Otra | - | | | |\n").arg(c.casillaNombre));
        EXPECT_TRUE(algunoDice(repetida, donde, "repetida en la hoja")) << repetida.join('\n').toStdString();
        // A certificate has no design to tie a cell to.
        const QStringList ligada = errores(texto + fin + "celda 199 | A | 9 | sí | | | Ligada | R | 1 | 1 | 9 | An\n");
        EXPECT_TRUE(algunoDice(ligada, donde, "no tiene diseño")) << ligada.join('\n').toStdString();
    }
    // A design that is not declared is still refused.
    EXPECT_TRUE(errores("modelo 999\ntitulo T\nclase anual\ndisposicion A X\nhoja 1 H\n"
                        "celda 0 | A | 4 | sí | | | Ejercicio | - | | | |\n")
                    .join('\n')
                    .contains("c.txt:4: diseño \"X\" no declarado"));
}

// Every page has the certificate's pages, and on each the slot the draft tests is the
// name the import writes: a filled certificate prints, an empty page does not.
TEST(DisposicionesCertificados, EachPagesSkipSlotIsTheCertificatesName) {
    for (const Certificado& c : kCertificados) {
        SCOPED_TRACE(c.modelo);
        const ModeloFuente m = modelo(QString::fromLatin1(c.modelo));
        const auto hojas = m.hojasDe(QStringLiteral("A"));
        ASSERT_EQ(int(hojas.size()), c.hojas);
        for (int p = 0; p < c.hojas; ++p) {
            const auto& h = *hojas[std::size_t(p)];
            EXPECT_EQ(h.numero, p + 1);
            ASSERT_GT(int(h.celdas.size()), c.ranuraSalto);
            EXPECT_EQ(h.celdas[std::size_t(c.ranuraSalto)].casilla, c.casillaNombre) << "hoja " << h.numero;
            EXPECT_EQ(h.celdas[std::size_t(c.ranuraSalto)].tipo, "A");
            for (const auto& celda : h.celdas) EXPECT_FALSE(celda.ligada()) << celda.linea;
        }
    }
}

// Each certificate opens from its option: every page shows on the picture the panel's
// rules give it (drawn by the build), and every cell of the page lies inside it.
TEST_F(ImpresoDesdePrincipal, EachCertificateOpensFromItsOptionEveryPageOnItsPicture) {
    const auto existe = [](const QString& f) { return QFile::exists(kPrograma + "2024/" + f); };
    for (const Certificado& c : kCertificados) {
        SCOPED_TRACE(c.modelo);
        const QString modeloC = QString::fromLatin1(c.modelo);
        abrir(c.opcion, "A", [&](forms::ImpresosPan& pan) {
            ASSERT_EQ(pan.NumeroHojas, c.hojas);
            for (int p = 1; p <= c.hojas; ++p) {
                ASSERT_EQ(pan.HojaActual, p);
                const QString nombre = forms::ImagenDePagina(modeloC, "A", p, existe);
                EXPECT_EQ(nombre, forms::NombreImagenPagina(modeloC, "A", c.imagenPorHoja ? p : 1));
                const QSize tamano = QImageReader(kPrograma + "2024/" + nombre).size();
                ASSERT_TRUE(tamano.isValid()) << nombre.toStdString();
                EXPECT_EQ(pan.PcFondo->imagen().size(), tamano) << p;
                const forms::HojaImpreso& h = pan.impreso.hoja(p);
                const int celdas = forms::NumeroCeldas(h);
                EXPECT_GT(celdas, c.ranuraSalto);
                for (int s = 0; s < celdas; ++s) {
                    const auto& x = h.Campos[s];
                    EXPECT_TRUE(x.PCurrX >= 0 && x.PCurrY >= 255 && x.PCurrX + x.PAncho <= tamano.width() * 15 &&
                                x.PCurrY + x.PAlto <= tamano.height() * 15)
                        << "hoja " << p << " ranura " << s;
                }
                if (p == 1) captura(pan, QStringLiteral("ImpresosPan_%1.png").arg(modeloC));
                if (p < c.hojas) tecla(caja(pan), Qt::Key_F7);
            }
            cerrarSinGrabar(pan);
        });
    }
    // A picture of its own only where each page has one.
    for (const char* f : {"001EA08.JPG", "007EA08.JPG", "002EA01.JPG", "003EA01.JPG", "008EA01.JPG"})
        EXPECT_TRUE(existe(QString::fromLatin1(f))) << f;
    for (const char* f : {"002EA02.JPG", "003EA02.JPG", "008EA02.JPG", "001EA09.JPG"})
        EXPECT_FALSE(existe(QString::fromLatin1(f))) << f;
}

}  // namespace
}  // namespace tesmira::pruebas
