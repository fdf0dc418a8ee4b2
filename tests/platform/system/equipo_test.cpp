#include "platform/system/equipo.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace tesmira::sistema;

TEST(Equipo, EspacioLibre) {
    QTemporaryDir dir;
    EXPECT_GT(espacioLibre(dir.path()), 0);
    // A folder still to be created is measured on the file system that will hold it.
    EXPECT_GT(espacioLibre(dir.path() + "/Datos/Seguridad/"), 0);
    EXPECT_EQ(espacioLibre(""), -1);
}

TEST(Equipo, NombreDeUsuario) {
    const QByteArray previo = qgetenv("USER");
    qputenv("USER", "  asesor  ");
    EXPECT_EQ(nombreUsuario(), "asesor");
    qunsetenv("USER");
    EXPECT_FALSE(nombreUsuario().isEmpty()) << "falls back to the password database";
    qputenv("USER", previo);
}

TEST(Equipo, VersionDelNucleo) {
    const auto v = versionSistema();
    EXPECT_GT(v.mayor, 0);
    EXPECT_GE(v.menor, 0);
}
