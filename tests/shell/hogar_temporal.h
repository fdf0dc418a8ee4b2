#pragma once
// A temporary home for shell tests: XDG_CONFIG_HOME, XDG_DATA_HOME and TMPDIR
// point into a fresh folder, and the start-up state is reset, for the test's
// lifetime.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <QLabel>
#include <gtest/gtest.h>

#include "shell/ajustes.h"
#include "shell/errores.h"

namespace tesmira::pruebas {

class HogarTemporal {
public:
    HogarTemporal() {
        guardar("XDG_CONFIG_HOME", 0);
        guardar("XDG_DATA_HOME", 1);
        guardar("TMPDIR", 2);
        QDir().mkpath(config());
        QDir().mkpath(datosXdg());
        QDir().mkpath(tmp());
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(config()));
        qputenv("XDG_DATA_HOME", QFile::encodeName(datosXdg()));
        qputenv("TMPDIR", QFile::encodeName(tmp()));
        reiniciarEstado();
        // An error window nobody expected fails the test instead of waiting.
        shell::ponerObservadorPresentarError([](shell::PresentarError& v) {
            ADD_FAILURE() << "Ventana de error inesperada: " << v.LbMsg[2]->text().toStdString() << " "
                          << v.LbMsg[3]->text().toStdString() << " " << v.LbMsg[4]->text().toStdString();
            v.reject();
        });
    }
    ~HogarTemporal() {
        shell::ponerObservadorPresentarError(nullptr);
        restaurar("XDG_CONFIG_HOME", 0);
        restaurar("XDG_DATA_HOME", 1);
        restaurar("TMPDIR", 2);
        reiniciarEstado();
    }
    HogarTemporal(const HogarTemporal&) = delete;
    HogarTemporal& operator=(const HogarTemporal&) = delete;

    QString raiz() const { return dir_.path() + "/"; }
    QString config() const { return raiz() + "config"; }
    QString datosXdg() const { return raiz() + "share"; }
    QString tmp() const { return raiz() + "tmp"; }
    // Where ZEB.INI lives.
    QString carpetaIni() const { return config() + "/zeb/"; }

    // A program folder of our own, "programa/" in the home, with the year's
    // files of the build's program folder (templates, reference database,
    // help lines). Tests then never write into the build.
    QString programa() {
        const QString destino = raiz() + "programa/";
        const QString origen = QStringLiteral(TESMIRA_PROGRAMA_DIR) + "/2024/";
        QDir().mkpath(destino + "2024");
        for (const QString& f : QDir(origen).entryList(QDir::Files))
            QFile::copy(origen + f, destino + "2024/" + f);
        return destino;
    }

    static void reiniciarEstado() {
        using namespace tesmira::shell;
        FicheroIni = "ZEB.INI";
        IdAplicacion = "QOR24";
        FicheroBdGen = "GEN24.MDB";
        PathAplicacion.clear();
        PathDatos.clear();
        FicheroIniAyudas.clear();
    }

private:
    void guardar(const char* var, int i) {
        habia_[i] = qEnvironmentVariableIsSet(var);
        antes_[i] = qgetenv(var);
    }
    void restaurar(const char* var, int i) {
        if (habia_[i]) qputenv(var, antes_[i]);
        else qunsetenv(var);
    }
    QTemporaryDir dir_;
    bool habia_[3] = {};
    QByteArray antes_[3];
};

}  // namespace tesmira::pruebas
