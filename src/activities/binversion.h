#pragma once
// BInversion, "Bienes de inversión": tab 7 of the taxpayer, the investment goods
// with their purchase, VAT split, depreciation class and method, this year's
// depreciation by months and the write-off or sale. The depreciation is
// recomputed on screen whenever a field it reads changes; the supplier's name
// comes from the taxpayer's customers and suppliers.
#include <QList>

#include "activities/bienes_inversion.h"
#include "maintenance/ventana_mnt.h"

namespace tesmira::act {

class BInversion : public mnt::VentanaMnt {
    Q_OBJECT

public:
    explicit BInversion(QWidget* padre = nullptr);
    ~BInversion() override;

    // The class table of the depreciation, filled at the first activation.
    const QList<ClaseBien>& clases() const { return clases_; }
    void OmpleVect();
    // The supplier's name of the NIF in field 3; "" when the taxpayer has none.
    QString PresentaCliente();

    bool AbrirFicheros() override;
    void Form_Activate() override;
    void Cmp_Change(int i) override;
    void Cmp_GotFocus(int i) override;
    void Cmp_KeyDown(int i, int& tecla, Qt::KeyboardModifiers mods) override;
    bool ofrecePicker(int i) const override;
    void ImBrw_Click(int i) override;

protected:
    void alCargar() override;
    void Form_Unload() override;

private:
    bool tieneBienes();
    void totales();

    db::Recordset clipro_;
    QList<ClaseBien> clases_;
};

}  // namespace tesmira::act
