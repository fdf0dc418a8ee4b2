#pragma once
// The year roll-over window: a range of last year's taxpayer codes and what of
// them to carry into this year. Last year's files are attached read-only to the
// shared workspace while the window is open.
#include <functional>
#include <memory>

#include <QDateTime>
#include <QDialog>

#include "dbtools/traspaso_datos.h"

class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;

namespace tesmira::dbtools {

class TraspasoEjer : public QDialog {
    Q_OBJECT
public:
    static constexpr int kEjercicio = 2024;
    // Aliases of last year's files in the shared workspace.
    static constexpr const char* kAliasGenAnt = "genant";
    static constexpr const char* kAliasAplAnt = "aplant";

    explicit TraspasoEjer(QWidget* padre = nullptr);
    ~TraspasoEjer() override;

    // Last year's files (PathDatos + "GEN23.MDB", "QOR23.MDB").
    static QString RutaGenAnt();
    static QString RutaAplAnt();

    bool AbrirBDTras();
    void CerrarBDTras();
    void OpTraspaso();
    // The list of last year's taxpayers; the chosen code or "".
    QString BrwLlamadaTE(const QString& tipo, const QString& = {}, const QString& = {});

    QLabel* Lb[3] = {};
    QLineEdit* Cmp[2] = {};
    QComboBox* CbTras = nullptr;
    QCheckBox* ChAviso = nullptr;
    QLabel* Label1 = nullptr;
    QPushButton* CmOp[2] = {};  // 0 "&Inicio", 1 "&Salir"
    QLabel* ImBrw = nullptr;
    QFrame* ShCmp = nullptr;
    QLabel* LbCod = nullptr;
    QLabel* LbAnt = nullptr;
    QLabel* LbAct = nullptr;

    // The clock of the stamps.
    std::function<QDateTime()> reloj = [] { return QDateTime::currentDateTime(); };
    // The browse window before it is shown (tests look at it and close it).
    std::function<void(QDialog&)> alMostrarLista;

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* objeto, QEvent* evento) override;
    void reject() override;

private:
    void primeraActivacion();
    void enfocar(int indice);
    void abrirLista();

    bool primeraVez_ = true;
    bool abiertas_ = false;
};

}  // namespace tesmira::dbtools
