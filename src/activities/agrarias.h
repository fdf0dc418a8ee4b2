#pragma once
// Agrarias, "Actividades Agrícolas": tab 2 of the taxpayer, the agrarian
// activities under modules with the quarterly figures of their instalment. The
// heading must be one of the agrarian headings of the legal module table (read
// only, from the reference database); the window keeps the heading last accepted
// for the row shown.
#include "maintenance/ventana_mnt.h"

namespace tesmira::act {

class Agrarias : public mnt::VentanaMnt {
    Q_OBJECT

public:
    explicit Agrarias(QWidget* padre = nullptr);
    ~Agrarias() override;

    const QString& epigrafeAceptado() const { return aceptado_; }
    db::Recordset& legal() { return legal_; }

    // The heading in the legal table (agrarian headings of the register): found,
    // its description is shown and it becomes the accepted one.
    bool ComprobarEpigrafe(const QString& epigrafe);
    // The legal row found last: its description into field 1.
    void PresentarEpigrafe();

    bool AbrirFicheros() override;
    void Form_Activate() override;
    void LbOp_Click(int i) override;
    void LbMov_Click(int i) override;
    void Cmp_Change(int i) override;
    void Cmp_KeyDown(int i, int& tecla, Qt::KeyboardModifiers mods) override;
    bool ofrecePicker(int i) const override { return i == 0 || i == 4; }
    void ImBrw_Click(int i) override;

protected:
    void alCargar() override;
    void Form_Unload() override;

private:
    db::Recordset legal_;
    QString aceptado_;
};

}  // namespace tesmira::act
