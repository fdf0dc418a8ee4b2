/*
 * Checks where the per-user folders are located, when the temporary folder is refused, how
 * temporary files replace one another, how a path is matched ignoring case and how missing folders
 * are created. Each test builds an EntornoTemporal first, so the environment points into a
 * throwaway tree and expected paths can be spelled from raiz(). Permission bits are read through
 * modo, and files that only need to exist come from tocar.
 */
#include "platform/system/carpetas.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include "entorno_temporal.h"

using namespace tesmira::sistema;

namespace {

// lstat does not follow links, so a symbolic link reports its own mode. The mask 07777 drops the
// file type, and a path that cannot be examined gives 0, which fails a comparison with 0700 or
// 0600.
mode_t modo(const QString& ruta) {
    struct stat st {};
    return ::lstat(QFile::encodeName(ruta).constData(), &st) == 0 ? (st.st_mode & 07777) : 0;
}

// The ASSERT leaves only this helper: the calling test is marked failed but goes on running.
void tocar(const QString& ruta) {
    QFile f(ruta);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << ruta.toStdString();
}

}  // namespace

TEST(Carpetas, WindowsYSistemaSiguenLasVariablesXdg) {
    EntornoTemporal e;
    EXPECT_EQ(carpetaWindows(), e.raiz() + "/config/zeb/");
    EXPECT_EQ(carpetaSistema(), e.raiz() + "/data/zeb/");
    // Unset or relative values fall back to the home defaults.
    qunsetenv("XDG_CONFIG_HOME");
    qputenv("XDG_DATA_HOME", "relativa/data");
    EXPECT_EQ(carpetaWindows(), e.raiz() + "/home/.config/zeb/");
    EXPECT_EQ(carpetaSistema(), e.raiz() + "/home/.local/share/zeb/");
}

TEST(Carpetas, TemporalPrivada) {
    EntornoTemporal e;
    const QString esperada = e.raiz() + QStringLiteral("/tmp/tesmira-%1/").arg(::getuid());
    EXPECT_EQ(carpetaTemporal(), esperada);
    EXPECT_EQ(modo(esperada), mode_t(0700));
    // The second call finds the folder already made and must accept it.
    EXPECT_EQ(carpetaTemporal(), esperada);
}

TEST(Carpetas, TemporalAjenaOAbiertaSeRechaza) {
    EntornoTemporal e;
    const QString ruta = e.raiz() + QStringLiteral("/tmp/tesmira-%1").arg(::getuid());
    const QString otra = e.raiz() + "/otra";
    ASSERT_TRUE(QDir().mkdir(otra));

    // The target is a genuine folder of the same user, so only a check of the link itself can
    // refuse it.
    ASSERT_TRUE(QFile::link(otra, ruta));
    EXPECT_EQ(carpetaTemporal(), "") << "symbolic link";
    ASSERT_TRUE(QFile::remove(ruta));

    tocar(ruta);
    EXPECT_EQ(carpetaTemporal(), "") << "plain file";
    ASSERT_TRUE(QFile::remove(ruta));

    ASSERT_TRUE(QDir().mkdir(ruta));
    ::chmod(QFile::encodeName(ruta).constData(), 0777);
    EXPECT_EQ(carpetaTemporal(), "") << "open to others";
    EXPECT_EQ(crearFicheroTemporal("a.txt"), nullptr);
    ::chmod(QFile::encodeName(ruta).constData(), 0700);
    // The same folder is accepted again once its mode is 0700, so an earlier refusal does not
    // stick.
    EXPECT_NE(carpetaTemporal(), "");
}

TEST(Carpetas, FicheroTemporalExclusivo) {
    EntornoTemporal e;
    auto f = crearFicheroTemporal("ANALISIS.TXT");
    ASSERT_NE(f, nullptr);
    f->write("primero");
    f->close();
    EXPECT_EQ(modo(f->fileName()), mode_t(0600));
    // The name is reused while the first file still exists. Reading back just "x" proves the old
    // content is gone; overwriting in place would leave "xrimero".
    auto g = crearFicheroTemporal("ANALISIS.TXT");
    ASSERT_NE(g, nullptr);
    g->write("x");
    g->close();
    QFile leido(carpetaTemporal() + "ANALISIS.TXT");
    ASSERT_TRUE(leido.open(QIODevice::ReadOnly));
    EXPECT_EQ(leido.readAll(), "x");
    for (const char* malo : {"", "../fuera.txt", "sub/a.txt", "..", "."})
        EXPECT_EQ(crearFicheroTemporal(malo), nullptr) << malo;
    // From tmp/tesmira-<uid>/ the name "../fuera.txt" would land here.
    EXPECT_FALSE(QFileInfo::exists(e.raiz() + "/tmp/fuera.txt"));
}

TEST(Carpetas, BusquedaSinDistinguirMayusculas) {
    EntornoTemporal e;
    const QString base = e.raiz() + "/prog/";
    ASSERT_TRUE(QDir().mkpath(base + "2024/Plantillas"));
    tocar(base + "2024/303.jpg");
    tocar(base + "2024/Plantillas/_gen24.mdb");
    // Two names that differ only in case: an exact match must win over the other spelling.
    tocar(base + "2024/Doble.txt");
    tocar(base + "2024/DOBLE.TXT");
    struct Caso { const char* relativo; const char* esperado; };
    // Backslashes count as separators too. A nullptr expects an empty result, for a missing file,
    // a missing folder or an empty relative path.
    const Caso casos[] = {
        {"2024/303.JPG", "2024/303.jpg"},
        {"2024/303.jpg", "2024/303.jpg"},
        {"2024\\PLANTILLAS\\_GEN24.MDB", "2024/Plantillas/_gen24.mdb"},
        {"2024/DOBLE.TXT", "2024/DOBLE.TXT"},
        {"2024/304.JPG", nullptr},
        {"2023/303.JPG", nullptr},
        {"", nullptr},
    };
    for (const auto& c : casos)
        EXPECT_EQ(buscarSinDistinguirMayusculas(base, c.relativo), c.esperado ? base + c.esperado : QString())
            << c.relativo;
}

TEST(Carpetas, CrearCarpetaNivelANivel) {
    EntornoTemporal e;
    const QString base = e.raiz() + "/datos";
    ASSERT_TRUE(QDir().mkdir(base));
    ::chmod(QFile::encodeName(base).constData(), 0755);
    EXPECT_TRUE(crearCarpeta(base + "/Seguridad/2024/"));
    EXPECT_TRUE(QFileInfo(base + "/Seguridad/2024").isDir());
    EXPECT_EQ(modo(base), mode_t(0755)) << "existing levels keep their mode";
    EXPECT_EQ(modo(base + "/Seguridad"), mode_t(0700));
    EXPECT_TRUE(crearCarpeta(base + "/Seguridad/2024"));
    tocar(base + "/fichero");
    // A plain file in the middle of the path cannot become a folder, so the call fails.
    EXPECT_FALSE(crearCarpeta(base + "/fichero/sub"));
    EXPECT_FALSE(crearCarpeta(""));
}
