#pragma once
// ModulosEmpreIndices, "Datos previos ...": the facts behind the corrective
// indices of the business-module activity shown in its opener. It shows
// DatosPrevios and, on acceptance, stores the answers there and lets the index
// rules write into the opener; Esc and "&Cancelar" leave both as they were.
#include <array>

#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;

namespace tesmira::mnt {
class VentanaMnt;
}

namespace tesmira::act {

class ModulosEmpreIndices : public QDialog {
    Q_OBJECT

public:
    // The opener is the module window the dialog works on.
    explicit ModulosEmpreIndices(mnt::VentanaMnt& modulo, QWidget* padre = nullptr);

    std::array<QLineEdit*, 2> Cmp{};
    std::array<QCheckBox*, 3> ChOp{};
    std::array<QRadioButton*, 5> OpNumV{};
    std::array<QRadioButton*, 6> OpNumH{};
    std::array<QRadioButton*, 8> OpNumB{};
    QLabel* LbBateas = nullptr;
    QPlainTextEdit* Text1 = nullptr;
    QPlainTextEdit* Text2 = nullptr;
    std::array<QPushButton*, 2> CmOp{};  // 0 "&Cancelar", 1 "&Aceptar"

    void AsignarValores();
    void Aceptar();

protected:
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    mnt::VentanaMnt& modulo_;
    QString epigrafe_;
    bool activada_ = false;
};

}  // namespace tesmira::act
