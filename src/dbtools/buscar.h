#pragma once
// The search of a text in every row of every ordinary table of the general and
// the year database. It only reads.
#include <functional>

#include <QDialog>
#include <QString>
#include <QStringList>

#include "platform/db/basedatos.h"

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace tesmira::dbtools {

// A field value as the row's text shows it: Null nothing, numbers in their
// shortest form with a decimal comma, amounts with up to four decimals, dates
// "dd/mm/yyyy" (with the time when one is held).
QString TextoDeValor(const db::Value& v);

// False for the tables the search never reads (names compared exactly).
bool FicheroAceptado(const QString& tabla);

// The hit line: the table's name cut or padded to 25, then the row's text.
QString LineaResultado(const QString& tabla, const QString& textoFila);

// Where the hits of a search go, line by line; the list's "-" rule needs the
// lines already there.
class ListaResultados {
public:
    virtual ~ListaResultados() = default;
    virtual void añadir(const QString& linea) = 0;
    virtual int lineas() const = 0;
    virtual QString ultima() const = 0;
    // Lines added since the mark are taken back (a table searched again).
    virtual void recortar(int lineas) = 0;
    // The progress text for the table being searched ("" at the end).
    virtual void progreso(const QString& /*texto*/) {}
};

// The hits of one database, appended after those already in the list.
// `buscado` is already in capitals. A failing table goes to the error reporter
// (module `modulo`); a retry searches that table again, anything else ends the
// search of this database. False when it ended that way.
bool BuscarValor(db::Database& bd, const QString& buscado, ListaResultados& lista,
                 const QString& modulo = QStringLiteral("Buscar"));

class Buscar : public QDialog {
    Q_OBJECT
public:
    explicit Buscar(QWidget* padre = nullptr);
    ~Buscar() override;

    // "&Buscar" and Enter in the text.
    void OpBuscar();

    QLabel* Lb[2] = {};
    QLineEdit* Cmp[1] = {};
    QPushButton* CmOp[2] = {};  // 0 "&Salir", 1 "&Buscar"
    QListWidget* LsRes = nullptr;
    QLabel* LbTabla = nullptr;

    // The two databases searched, in order (the shared DbGen and DbApl unless
    // a test gives others).
    std::function<std::vector<db::Database*>()> basesDatos;

protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    class Lista;
};

}  // namespace tesmira::dbtools
