/*
 * The constructor records the old values before redirecting them, and the destructor restores
 * them. The environment belongs to the whole process, so live instances must nest and other
 * threads should not use it meanwhile.
 */
#pragma once
// Points HOME, XDG_CONFIG_HOME, XDG_DATA_HOME and TMPDIR at a fresh temporary folder
// for one test and puts them back afterwards.
#include <map>
#include <optional>
#include <QByteArray>
#include <QDir>
#include <QString>
#include <QTemporaryDir>

class EntornoTemporal {
public:
    EntornoTemporal() {
        for (const char* v : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "TMPDIR"}) {
            // An unset variable is kept as nullopt, apart from one set to an empty value, so the
            // destructor knows whether to unset or to assign.
            if (qEnvironmentVariableIsSet(v)) previo_[v] = qgetenv(v);
            else previo_[v] = std::nullopt;
        }
        raiz_ = dir_.path();
        for (const char* sub : {"home", "config", "data", "tmp"}) QDir(raiz_).mkdir(sub);
        qputenv("HOME", QFile::encodeName(raiz_ + "/home"));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(raiz_ + "/config"));
        qputenv("XDG_DATA_HOME", QFile::encodeName(raiz_ + "/data"));
        qputenv("TMPDIR", QFile::encodeName(raiz_ + "/tmp"));
    }
    ~EntornoTemporal() {
        for (const auto& [v, valor] : previo_) {
            if (valor) qputenv(v.c_str(), *valor);
            else qunsetenv(v.c_str());
        }
    }
    QString raiz() const { return raiz_; }

private:
    // Destroyed after the destructor body, so the variables are restored before the folder is
    // deleted.
    QTemporaryDir dir_;
    QString raiz_;
    std::map<std::string, std::optional<QByteArray>> previo_;
};
