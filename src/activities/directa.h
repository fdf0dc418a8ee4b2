#pragma once
// Directa, "Actividades en Estimación Directa": tab 3 of the taxpayer, the
// activities under direct estimation with the quarterly figures of their income
// tax instalment. The type decides which block of quarters is open: the business
// one (income, expenses, allowance, difference, instalment, withholdings, quota)
// or the agrarian one (income, 2% instalment, withholdings, quota); the other
// block is zeroed and disabled.
#include "maintenance/ventana_mnt.h"

namespace tesmira::act {

class Directa : public mnt::VentanaMnt {
    Q_OBJECT

public:
    explicit Directa(QWidget* padre = nullptr);

    // Opens the block of the type shown in field 0 and closes the other.
    void TratarCampos();
    void ActivarEmp(bool activar);
    void ActivarAgr(bool activar);

    void Form_Activate() override;
    void LbOp_Click(int i) override;
    void LbMov_Click(int i) override;
    void Cmp_Change(int i) override;
    bool ofrecePicker(int i) const override;
    void ImBrw_Click(int i) override;

protected:
    void alCargar() override;

private:
    void activarBloque(int desde, int hasta, bool activar);
};

}  // namespace tesmira::act
