#pragma once
// The address book: names, NIF, telephones and e-mail addresses of every
// taxpayer, customer or supplier and partner, in name order, with a button that
// opens a new message to the chosen one.
#include <optional>
#include <vector>

#include <QAbstractTableModel>
#include <QDialog>
#include <QString>

class QFrame;
class QPushButton;
class QTableView;

namespace tesmira::db {
class Database;
}

namespace tesmira::shell {

struct FilaAgenda {
    QString nombre;
    QString nif;
    QString telefono;
    QString email;
    QString tipo;  // the table the row came from
};

// A telephone as the book shows it: trimmed, without blanks, ".", "-", "(" or ")".
QString TelefonoAgenda(QString telefono);

// Reads Contribuyentes of the general database, then ClientesProveedores and
// Socios of the year database, leaves out rows whose name is blank and sorts
// the rest by name (then NIF, telephone, e-mail, table) across the three
// tables. nullopt when a table could not be read; the failure has been shown.
std::optional<std::vector<FilaAgenda>> CargarRegistros(db::Database& general, db::Database& ejercicio);

class ModeloAgenda : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit ModeloAgenda(QObject* padre = nullptr) : QAbstractTableModel(padre) {}
    void ponerFilas(std::vector<FilaAgenda> filas);
    const std::vector<FilaAgenda>& filas() const { return filas_; }

    int rowCount(const QModelIndex& padre = {}) const override;
    int columnCount(const QModelIndex& padre = {}) const override;
    QVariant data(const QModelIndex& i, int rol) const override;
    QVariant headerData(int seccion, Qt::Orientation o, int rol) const override;
    Qt::ItemFlags flags(const QModelIndex& i) const override;

private:
    std::vector<FilaAgenda> filas_;
};

class TelEmail : public QDialog {
    Q_OBJECT
public:
    TelEmail(db::Database& general, db::Database& ejercicio, QWidget* padre = nullptr);

    QTableView* DbGrid = nullptr;
    QPushButton* CmOp[3] = {};  // "&Salir", "Enviar un &Email", "Llamar por &Teléfono"
    QFrame* Shape1 = nullptr;

    const ModeloAgenda& modelo() const { return modelo_; }
    // "Enviar un &Email": a new message to the current row's address.
    void EnviarEmail();

protected:
    void showEvent(QShowEvent* e) override;

private:
    db::Database& general_;
    db::Database& ejercicio_;
    ModeloAgenda modelo_;
    bool activada_ = false;
};

}  // namespace tesmira::shell
