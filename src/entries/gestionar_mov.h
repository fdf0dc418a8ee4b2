#pragma once
// GestionarMov: the movements of one taxpayer in a grid, the activities they
// belong to, and the bulk work on them: select those whose activity no longer
// exists (or all), delete the selection, move one activity's movements to
// another activity (SustituirMov). Every change is one transaction.
//
//     GestionarMov v(padre);
//     v.exec();
#include <functional>
#include <set>
#include <utility>
#include <vector>

#include <QDialog>
#include <QString>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QTableView;
class QItemSelection;

namespace tesmira::mnt {
class ModeloBrw;
}
namespace tesmira::db {
class Database;
}

namespace tesmira::entries {

// An activity as movements point at it: kind letter and number.
struct ClaveActividad {
    QString tipo;
    qint64 numero = 0;
    bool operator<(const ClaveActividad& o) const {
        return numero != o.numero ? numero < o.numero : tipo < o.tipo;
    }
    bool operator==(const ClaveActividad& o) const { return tipo == o.tipo && numero == o.numero; }
};

// The description of the code's activity in the table of its kind, or
// "*** Sin actividad" when there is none.
QString DescripcionActividad(db::Database& apl, const QString& codigo, const ClaveActividad& a);

class SustituirMov : public QDialog {
    Q_OBJECT
public:
    // Fields 0 and 1 show the activity replaced.
    SustituirMov(const QString& actividad, const QString& tipo, QWidget* padre = nullptr);

    // The four fields' check; true when the dialog may close with them.
    bool ValidarSustitucion();

    QLineEdit* Cmp[4] = {};
    QPushButton* CmOp[2] = {};  // 0 "&Salir", 1 "&Aceptar"

    qint64 OldNumeroActividad = 0;
    QString OldTipoActividad;
    qint64 NewNumeroActividad = -99;  // -99: cancelled
    QString NewTipoActividad;

    // The taxpayer whose activities the new one must be one of.
    QString codigo;

protected:
    bool eventFilter(QObject* o, QEvent* e) override;
    void showEvent(QShowEvent* e) override;

private:
    void aceptar();
};

class GestionarMov : public QDialog {
    Q_OBJECT
public:
    explicit GestionarMov(QWidget* padre = nullptr);
    ~GestionarMov() override;

    // Fills the grid and the activity list for the code; true when rows are shown.
    bool PresentaMov(int vista);
    // "(D3,D7)": the activities without a row in their table, from the list.
    QString BuscarSinAct() const;
    void IniBrw();
    // Adds to the selection the rows whose ",kind+number," is in the list
    // ("(D3,D7)" or ",D3,D7,"), every row for an empty list.
    void cDgSelecTodos(const QString& lista);
    // Deletes the selected rows, all or none; true when they went.
    bool cDgBorrarMarcados();
    void EliminarSeleccion();
    void OpSustituir();
    // Enter in field 0.
    void confirmarCodigo();

    QString codigo() const { return codigo_; }
    int vista() const { return vista_; }
    const std::set<qint64>& seleccion() const { return seleccion_; }
    mnt::ModeloBrw* modelo() const { return modelo_; }
    // Test seam: the replacement dialog, run instead of exec() when set.
    std::function<void(SustituirMov&)> alSustituir;

    QLineEdit* Cmp[2] = {};
    QLabel* ImBrw[1] = {};
    QRadioButton* Op[2] = {};
    QListWidget* LsAct = nullptr;
    QTableView* Dg = nullptr;
    QPushButton* CmOp[5] = {};

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void entrarCodigo();
    void habilitar(bool si);
    void abrirBrw();
    void alCambiarSeleccion(const QItemSelection& sel, const QItemSelection& desel);
    void pintarSeleccion();
    void cargarActividades();
    db::Database& apl() const;

    mnt::ModeloBrw* modelo_ = nullptr;
    QString codigo_;
    int vista_ = 0;
    bool sinActCalculadas_ = false;
    std::vector<ClaveActividad> sinAct_;
    std::set<qint64> seleccion_;
    bool pintando_ = false;
};

}  // namespace tesmira::entries
