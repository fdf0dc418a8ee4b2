#pragma once
// CambiarTipoIVA: moves the default VAT and equivalence-surcharge rates stored
// with every taxpayer's customers and suppliers to the rates in force. The
// dialog asks once when it comes up, converts (or not) and closes itself.
#include <QDialog>

class QLabel;
class QPushButton;

namespace tesmira::db {
class Database;
}

namespace tesmira::entries {

class CambiarTipoIVA : public QDialog {
    Q_OBJECT
    Q_PROPERTY(QString Tag READ Tag WRITE ponerTag)

public:
    explicit CambiarTipoIVA(QWidget* padre = nullptr);

    QString Tag() const { return tag_; }
    void ponerTag(const QString& t) { tag_ = t; }

    // The question, the conversion when answered Sí, and the close. Runs by
    // itself the first time the dialog is shown.
    void Form_Activate();
    // The four conversions in one transaction; true when they committed.
    bool IniProceso();

    QLabel* LbPorcentaje = nullptr;
    QLabel* cLbOper = nullptr;
    QPushButton* cCmOp[1] = {};

protected:
    void showEvent(QShowEvent* e) override;

private:
    QString tag_;
    bool activado_ = false;
};

// The four updates over the whole table, in order, inside one transaction of
// the database's workspace. DbError (nothing changed) on failure.
void ConvertirTiposIva(db::Database& apl);

}  // namespace tesmira::entries
