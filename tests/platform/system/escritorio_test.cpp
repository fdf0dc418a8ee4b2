/*
 * Checks which URLs, documents and folders are handed to the desktop and which are refused,
 * looking both at the returned bool and at what actually arrived. An Escritorio must exist before
 * anything is opened, because QDesktopServices then passes the registered schemes to it instead of
 * launching an application. Files with chosen permissions come from crear.
 */
#include "platform/system/escritorio.h"

#include <QDesktopServices>
#include <QFile>
#include <QObject>
#include <QTemporaryDir>
#include <QUrl>
#include <gtest/gtest.h>

using namespace tesmira::sistema;

namespace {

// Stands in for the desktop: records what would have been opened.
class Escritorio : public QObject {
    Q_OBJECT
public:
    // Schemes that must be refused are registered as well, so one let through by mistake is
    // recorded here instead of reaching the real desktop.
    Escritorio() {
        for (const char* e : {"http", "https", "mailto", "file", "ftp", "javascript", "smb"})
            QDesktopServices::setUrlHandler(e, this, "abrir");
    }
    // Handlers are registered for the whole process, so they are withdrawn before the next test.
    ~Escritorio() override {
        for (const char* e : {"http", "https", "mailto", "file", "ftp", "javascript", "smb"})
            QDesktopServices::unsetUrlHandler(e);
    }
    QList<QUrl> abiertas;
public slots:
    // Called by its name, given as the string "abrir" on registration, so it must remain a slot
    // taking a QUrl.
    void abrir(const QUrl& url) { abiertas << url; }
};

QString crear(const QString& ruta, QFile::Permissions permisos) {
    QFile f(ruta);
    f.open(QIODevice::WriteOnly);
    f.write("x");
    f.close();
    f.setPermissions(permisos);
    return ruta;
}

}  // namespace

TEST(Escritorio, UrlsAdmitidasYRechazadas) {
    Escritorio escritorio;
    struct Caso { const char* url; bool admitida; };
    const Caso casos[] = {
        {"https://sede.example.es/consulta?a=1", true},
        {"http://example.org/", true},
        {"mailto:soporte@example.org?subject=Hola", true},
        {"https:///sin-host", false},
        {"ftp://example.org/a", false},
        {"javascript:alert(1)", false},
        {"smb://servidor/recurso", false},
        {"file:///no/existe/nada.pdf", false},
        {"file://otra-maquina/doc.pdf", false},
        {"", false},
    };
    for (const auto& c : casos) {
        // Emptied for each case, so the size is exactly 1 for an accepted URL and 0 for a refused
        // one.
        escritorio.abiertas.clear();
        EXPECT_EQ(abrirUrl(QUrl(c.url)), c.admitida) << c.url;
        EXPECT_EQ(escritorio.abiertas.size(), c.admitida ? 1 : 0) << c.url;
    }
}

TEST(Escritorio, SoloDocumentosNoEjecutables) {
    Escritorio escritorio;
    QTemporaryDir dir;
    const auto lectura = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup;
    const QString pdf = crear(dir.path() + "/Modelo 303.pdf", lectura);
    // A single execute bit, even for others only, is enough to refuse a file with a harmless
    // extension.
    const QString programa = crear(dir.path() + "/informe.pdf", lectura | QFile::ExeOther);
    const QString lanzador = crear(dir.path() + "/abrir.desktop", lectura);
    // No execute bit here: the extension alone must cause the refusal, whatever its case.
    const QString jar = crear(dir.path() + "/Util.JAR", lectura);
    const QString enlace = dir.path() + "/enlace.txt";
    // Links are judged by their target: this .txt leads to the executable and is refused, while
    // bueno.txt leads to the plain PDF and opens.
    ASSERT_TRUE(QFile::link(programa, enlace));
    const QString enlaceBueno = dir.path() + "/bueno.txt";
    ASSERT_TRUE(QFile::link(pdf, enlaceBueno));

    EXPECT_TRUE(abrirDocumento(pdf));
    ASSERT_EQ(escritorio.abiertas.size(), 1);
    EXPECT_EQ(escritorio.abiertas[0].toLocalFile(), pdf);
    EXPECT_TRUE(abrirUrl(QUrl::fromLocalFile(pdf)));
    EXPECT_TRUE(abrirDocumento(enlaceBueno));
    EXPECT_EQ(escritorio.abiertas.size(), 3);

    escritorio.abiertas.clear();
    for (const QString& r : {programa, lanzador, jar, enlace, dir.path(), dir.path() + "/falta.pdf", QString()})
        EXPECT_FALSE(abrirDocumento(r)) << r.toStdString();
    EXPECT_FALSE(abrirUrl(QUrl::fromLocalFile(programa)));
    EXPECT_TRUE(escritorio.abiertas.isEmpty());

    // The two calls do not overlap: a file is not a folder here, and abrirDocumento refused the
    // folder above.
    EXPECT_FALSE(abrirCarpeta(pdf));
    EXPECT_TRUE(abrirCarpeta(dir.path()));
    EXPECT_EQ(escritorio.abiertas.size(), 1);
}

#include "escritorio_test.moc"
