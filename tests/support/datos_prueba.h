#pragma once
// DatosPrueba: a data folder in a temporary directory with "GEN24.MDB" and
// "QOR24.MDB" copied from the templates the build put in the program folder,
// and a workspace open on them ("gen" main, "apl" attached, "legal" the
// program folder's "_LEGAL24.MDB" attached read-only).
//
//     DatosPrueba datos;
//     db::Recordset rs = datos.apl().openTable("Movimientos", "Principal");
//     datos.ws().beginTrans(); ... datos.ws().rollback();
//     datos.cerrar();                  // closes the workspace, keeps the files
//
// The folder and everything in it are removed on destruction.
#include <memory>

#include <QString>
#include <QTemporaryDir>

#include "platform/db/basedatos.h"

namespace tesmira::pruebas {

class DatosPrueba {
public:
    // abrir = false: only the files, no workspace.
    explicit DatosPrueba(bool abrir = true);
    ~DatosPrueba();

    // The data folder, ending in "/".
    QString carpeta() const;
    QString rutaGen() const { return carpeta() + QStringLiteral("GEN24.MDB"); }
    QString rutaApl() const { return carpeta() + QStringLiteral("QOR24.MDB"); }
    // The program folder's year subfolder ("…/programa/2024/").
    static QString carpetaPrograma();
    static QString rutaLegal() { return carpetaPrograma() + QStringLiteral("_LEGAL24.MDB"); }
    static QString plantilla(const QString& nombre) { return carpetaPrograma() + nombre; }

    db::Workspace& ws();
    db::Database& gen() { return ws().database(QStringLiteral("gen")); }
    db::Database& apl() { return ws().database(QStringLiteral("apl")); }
    db::Database& legal() { return ws().database(QStringLiteral("legal")); }

    // Opens the workspace again (after cerrar).
    void abrir();
    void cerrar();

private:
    QTemporaryDir dir_;
    std::unique_ptr<db::Workspace> ws_;
};

}  // namespace tesmira::pruebas
