#pragma once
// The windows that move taxpayer codes between data folders: export to and
// import from transfer files (TraspasarCodigos, with the picker
// SelecCodigosASCII), and the change or duplication of a code
// (CambiarDuplicarCodigo).
#include <functional>
#include <vector>

#include <QDialog>
#include <QString>
#include <QStringList>

#include "platform/db/basedatos.h"

class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace tesmira::dbtools {

class TraspasarCodigos : public QDialog {
    Q_OBJECT
public:
    explicit TraspasarCodigos(QWidget* padre = nullptr);
    ~TraspasarCodigos() override;

    // "I" import, "E" export; set before the window is shown.
    QString Modo;

    QLineEdit* Cmp[2] = {};  // 0 "Origen", 1 "Destino"
    QLabel* Lb[3] = {};
    QCheckBox* ChAviso = nullptr;
    QPushButton* CmOp[2] = {};  // 0 "&Salir", 1 the run
    QLabel* Image1 = nullptr;
    QLabel* LbTras = nullptr;

    void ExportarCodigos();
    void ImportarCodigos();
    // Codes of this application between the limits of LimitesCod's answer,
    // joined by "|" ("" and the message when none).
    QString BuscarLimites(const QString& respuesta);
    bool TraspasoMdbAsc(const QString& codigos, const QString& carpeta, int avisar, int mensaje);
    bool TraspasoAscMdb(const QString& codigos);
    bool TablasDestinoAbrir();
    void TablasDestinoCerrar();
    bool Validaciones();
    bool UnidadPreparada(const QString& carpeta);
    void InformeIncidencias(const QString& codigo, const QString& fichero, const QString& nota);
    void BuscarDirectorio();

    // The free space of a folder (tests give their own).
    std::function<double(const QString&)> espacioLibre;
    // Shows a text file (tests look at it instead).
    std::function<bool(const QString&)> verFichero;

protected:
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;
    void reject() override;

private:
    void primeraActivacion();
    void ejecutar();
    void progreso(const QString& texto);
    bool primeraVez_ = true;
    int campoActivo_ = 0;
    std::vector<db::Recordset> destino_;
};

class SelecCodigosASCII : public QDialog {
    Q_OBJECT
public:
    explicit SelecCodigosASCII(QWidget* padre = nullptr);

    QString CarpetaOrigen;
    QListWidget* LsLimites = nullptr;
    QLabel* LbNumCod = nullptr;
    QPushButton* CmOp[3] = {};  // 0 "&Salir", 1 "&Aceptar", 2 "&Eliminar"

    bool CargarCodigosASC();
    void Eliminar();
    void Aceptar();

protected:
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void contar();
    bool primeraVez_ = true;
};

// The first lines of a file read as its settings section "Control": its
// "Identificador" and "Nombre" (empty when the file has no such header).
struct CabeceraTraspaso {
    QString identificador;
    QString nombre;
};
CabeceraTraspaso LeerCabeceraTraspaso(const QString& ruta);

class CambiarDuplicarCodigo : public QDialog {
    Q_OBJECT
public:
    explicit CambiarDuplicarCodigo(QWidget* padre = nullptr);
    ~CambiarDuplicarCodigo() override;

    // "C" change, "D" duplicate; set before the window is shown.
    QString Tag;

    QLineEdit* Cmp[2] = {};  // 0 "Código Actual", 1 "Código Nuevo"
    QLabel* Lb[2] = {};
    QPushButton* CmOp[2] = {};  // 0 "&Salir", 1 "&Aceptar"
    QLabel* ImBrw = nullptr;
    QFrame* ShCmp = nullptr;
    QLabel* LbMsg = nullptr;

    void Aceptar();
    bool ComprobarCodigos();
    bool CambiarDuplicar();
    // Copies the current code's rows of one table under the new code. Throws.
    void TraspasarCampos(const QString& actual, const QString& nuevo, const QString& tabla);
    bool BorrarReg(const QString& codigo);
    bool AbrirTablas();
    void ListaCodigos();

    std::function<double(const QString&)> espacioLibre;
    // Called after each table copied (tests break the run there).
    std::function<void(const QString& tabla)> trasTabla;

protected:
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;
    void reject() override;

private:
    void primeraActivacion();
    void mensaje(const QString& texto);
    bool primeraVez_ = true;
    int campoBrw_ = 0;
    std::vector<db::Recordset> tablas_;
};

}  // namespace tesmira::dbtools
