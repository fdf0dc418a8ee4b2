#pragma once
// MasGastosInmo: the ten expenses of a rented property, kept in the hidden boxes
// 230-239 of the 184 panel; their total goes into the expense box it was opened
// from (045, 048 or 051).
#include <array>

#include <QDialog>
#include <QString>

class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;

namespace tesmira::forms {

class ImpresosPan184;

class MasGastosInmo : public QDialog {
    Q_OBJECT
public:
    explicit MasGastosInmo(ImpresosPan184* panel);

    // The target box number as text ("45"), set by the opener.
    QString Tag;

    std::array<QLineEdit*, 10> Cmp{};
    std::array<QLabel*, 10> Lb{};
    std::array<QPushButton*, 2> CmOp{};  // 0 "&Cancelar", 1 "&Aceptar"
    QFrame* ShCmp = nullptr;

    bool Validaciones() { return true; }
    void Aceptar();

protected:
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    ImpresosPan184* panel_;
    int destino_ = 0;
    bool primeraActivacion_ = true;
};

}  // namespace tesmira::forms
