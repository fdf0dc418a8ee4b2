#pragma once
// Conceptos: tab 6 of the taxpayer, the twenty income and twenty expense
// concepts of the taxpayer's movements, one row per taxpayer. The window reads
// that row, creates it with the user's consent, and writes it back with its own
// save; it has no navigation and no "Nuevo". Leaving it with typed changes asks
// first, whichever way it is left.
#include "maintenance/ventana_mnt.h"

namespace tesmira::act {

class Conceptos : public mnt::VentanaMnt {
    Q_OBJECT

public:
    explicit Conceptos(QWidget* padre = nullptr);

    // Shows the taxpayer's row, or creates it when the user agrees; false when
    // the window must close.
    bool PresentaValores();
    // The fields into the taxpayer's row (added when missing), in one
    // transaction; false when nothing was written.
    bool GrabarConcepto();
    void BorrarConcepto();

    void Form_Activate() override;
    void LbOp_Click(int i) override;
    void LbMov_Click(int i) override { (void)i; }
    void LbMnt_MouseDown(int i, Qt::MouseButton boton) override;
    // A key field keeps its code ("G12") and shows the list text it begins.
    void Cmp_Change(int i) override;

protected:
    void alCargar() override;

private:
    bool situar();
    bool validar();

    QLabel* LbIngresos_ = nullptr;
    QLabel* LbGastos_ = nullptr;
    bool activadaPropia_ = false;
};

}  // namespace tesmira::act
