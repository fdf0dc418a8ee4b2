/*
 * Checks how the folder picker reports its result, with a script answering the dialog: the chosen
 * path is both returned and left in the shared ValorRetorno, and a cancelled one yields an empty
 * string.
 */
#include "shell/selec_dir.h"

#include <QDir>
#include <gtest/gtest.h>

#include "shell/estado_dialogos.h"
#include "shell/hogar_temporal.h"
#include "support/dialogos_guion.h"

using namespace tesmira::shell;
using tesmira::pruebas::DialogosGuion;
using tesmira::pruebas::HogarTemporal;
using tesmira::pruebas::InstalarDialogos;

namespace {

TEST(SelecDir, ElegidaVaEnValorRetornoYCanceladaLoDejaVacio) {
    HogarTemporal hogar;
    DialogosGuion guion;
    InstalarDialogos instalado(guion);
    const QString carpeta = hogar.raiz() + "Datos";
    QDir().mkpath(carpeta);
    guion.esperarCarpeta("Seleccionar un directorio", carpeta);
    EXPECT_EQ(SelecDir(QStringLiteral("Seleccionar un directorio"), hogar.raiz()), carpeta);
    EXPECT_EQ(ValorRetorno().toString(), carpeta);
    EXPECT_EQ(guion.mostrados()[0].inicial, hogar.raiz());

    // The first call left a path in ValorRetorno, so this cancelled one also shows that the old
    // value is cleared, not kept.
    guion.esperarCarpeta("Partición", std::nullopt);
    EXPECT_EQ(SelecDir(QStringLiteral("Seleccionar la Partición del Programa: Qor2024"), carpeta), QString());
    EXPECT_FALSE(ValorRetorno().isValid());
}

TEST(SelecDir, UnaCarpetaInicialQueNoExisteEmpiezaEnLaActual) {
    HogarTemporal hogar;
    DialogosGuion guion;
    InstalarDialogos instalado(guion);
    guion.esperarCarpeta("", std::nullopt);
    // This folder is never created under the temporary home, which forces the fallback.
    SelecDir(QStringLiteral("Seleccionar un directorio"), hogar.raiz() + "no/existe");
    EXPECT_EQ(guion.mostrados()[0].inicial, QDir::currentPath());
}

}  // namespace
