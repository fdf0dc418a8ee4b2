#pragma once
// The analysis of the general and the year database against the templates of
// the program folder: missing tables and fields are added, wrong types and
// sizes reported, differing indexes rebuilt; then both files are repaired and
// compacted. The findings go to "ANALISIS.TXT" in the private temporary folder.
#include <functional>
#include <memory>

#include <QDate>
#include <QDialog>
#include <QString>
#include <QStringList>

#include "platform/db/basedatos.h"

class QFrame;
class QLabel;
class QListWidget;
class QPushButton;

namespace tesmira::dbtools {

// Answers of AñadirIndices.
inline constexpr int kIndicesNoRestaurados = 0;
inline constexpr int kIndicesRestaurados = 2;

class AnalizarBD : public QDialog {
    Q_OBJECT
public:
    explicit AnalizarBD(QWidget* padre = nullptr);
    ~AnalizarBD() override;

    void Aviso();
    // The whole analysis; the button passes true.
    void OpAnalizar(bool mostrarMensaje = true);
    bool AbrirBD();
    // Compares the user's database with its template and mends it; the number
    // of anomalies (one more when the comparison stopped on an error).
    int CompararMDBs(db::Database& plantilla, db::Database& usuario);
    // 0 on failure.
    int AñadirFichero(db::Database& usuario, const db::TableDef& tabla);
    // 0 on failure, 2 on success.
    int AñadirCampo(db::Database& usuario, const db::TableDef& tabla, const QString& campo);
    // The table's indexes dropped and the template's created, all in one
    // transaction: kIndicesRestaurados, or kIndicesNoRestaurados with the
    // table's indexes as they were.
    int AñadirIndices(db::Database& usuario, const db::TableDef& tabla);
    // False when an error stopped it (reported already).
    bool RepararCompactar(const QString& fichero);
    void OpGuardarAnalisis();
    void CerrarBDAnalisis();

    // The report file: the private temporary folder + "ANALISIS.TXT".
    static QString FicheroAnalisis();

    QFrame* Shape1 = nullptr;
    QLabel* LbMsg = nullptr;
    QLabel* LbRes = nullptr;        // "Resultados del Análisis", never shown
    QListWidget* LsRes = nullptr;   // the result lines, never shown
    QPushButton* CmOp[3] = {};      // 0 "&Salir", 1 "&Inicio", 2 "&Guardar ..." (hidden)

    // The four files (user's general, its template, user's year, its template).
    QString rutaGen, rutaPlantillaGen, rutaApl, rutaPlantillaApl;
    // Free bytes of the filesystem holding a path, and today (tests set them).
    std::function<double(const QString&)> espacioLibre;
    std::function<QDate()> hoy;

    QStringList resultados() const;

protected:
    bool event(QEvent* e) override;
    void done(int r) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    void añadirLinea(const QString& linea);
    void mensaje(const QString& texto);
    // One creation attempt of the template's indexes; throws on failure.
    bool crearIndices(db::Database& usuario, const db::TableDef& plantilla, const QString& tabla);

    std::unique_ptr<db::Workspace> ws_;
    int anomalias_ = 0;
    bool ocupado_ = false;
    bool ignorarActivacion_ = false;
};

}  // namespace tesmira::dbtools
