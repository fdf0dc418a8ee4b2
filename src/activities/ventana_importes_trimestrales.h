#pragma once
// ImportesTrimestrales, "Desglose volumen Compras / Ventas / T.Inmuebles por
// trimestre": the quarters of one yearly amount of the counterpart shown in
// CliPro. Only the row of the amount it was opened on takes input; the row's
// total follows its quarters as each field is left; "&Aceptar" writes quarters
// and totals back into the opener and marks it changed, "&Salir" writes nothing.
#include <array>

#include <QDialog>

#include "activities/importes_trimestrales.h"
#include "maintenance/modelo_campos.h"

class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;

namespace tesmira::act {

class ImportesTrimestrales : public QDialog {
    Q_OBJECT

public:
    // `campoCliPro`: the opener's total field (15, 16, 19, 41 or 42).
    ImportesTrimestrales(DestinoCampos& clipro, int campoCliPro, QWidget* padre = nullptr);
    ~ImportesTrimestrales() override;

    std::array<QLineEdit*, kCamposDesglose + 1> Cmp{};  // 20 is the design's unbound box
    std::array<QLabel*, kFilasDesglose> LbImp{};
    std::array<QPushButton*, 2> CmOp{};  // 0 "&Salir", 1 "&Aceptar"
    QFrame* ShCmp = nullptr;
    const mnt::ModeloCampos& modelo() const { return modelo_; }

    // The first activation: the opener's quarters and totals.
    void Activar();
    void Aceptar();

protected:
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    void entrar(int i);
    void salir(int i);
    void refrescar();
    int indiceDe(QObject* o) const;

    DestinoCampos& clipro_;
    mnt::ModeloCampos modelo_;
    HabilitadosDesglose habilitados_;
    TotalesDesglose totales_;
    int enFoco_ = -1;
    bool activada_ = false;
    bool sincronizando_ = false;
};

}  // namespace tesmira::act
