#pragma once
// IVA, "I.V.A." (tab 4), and its Canary twin IGIC, "I.G.I.C." (tab 9): the
// VAT or IGIC activities of the taxpayer. Beside the record cycle of its table
// the window keeps the heading last accepted for the row shown, reads the rates
// of that heading from the reference database (read-only) and switches its
// sections by activity type and regime: the agrarian income, the modules and the
// quarterly quotas of the simplified regime. The unit dialogs and the
// regularisation windows write into its fields and mark it changed.
#include <memory>

#include "activities/destino_campos.h"
#include "activities/iva_modulos.h"
#include "maintenance/ventana_mnt.h"

namespace tesmira::act {

class IVA : public mnt::VentanaMnt {
    Q_OBJECT

public:
    explicit IVA(QWidget* padre = nullptr);
    ~IVA() override;

    // The staff and tables icons (VAT only; nullptr in IGIC).
    QLabel* ImRegula = nullptr;
    QLabel* Mesas = nullptr;

    Impuesto impuesto() const { return impuesto_; }
    const QString& epigrafeAceptado() const { return aceptado_; }
    // Codes of the activity type and regime shown, and the heading type of the
    // legal table ("E", "A", "P").
    const QString& tipo() const { return tipo_; }
    const QString& regimen() const { return regimen_; }
    const QString& tipoLegal() const { return tipoLegal_; }
    DestinoCampos& destino() { return *destino_; }

    // Enter on a heading in the simplified regime: true when the focus moves on.
    bool ComprobarEpigrafe(const QString& epigrafe);
    // The agrarian quarter of income field 23..26, with the boxes brought in line.
    void CalRdtoAgrAgr(int ingresos);
    // The quarterly quotas of the activity's kind in the simplified regime.
    void RecalcularTrimestres();
    void ImRegula_Click();
    void Mesas_Click();

    bool AbrirFicheros() override;
    void Form_Activate() override;
    void LbOp_Click(int i) override;
    void LbMov_Click(int i) override;
    void Cmp_Change(int i) override;
    void Cmp_KeyPress(int i, QChar& caracter) override;
    void Cmp_KeyDown(int i, int& tecla, Qt::KeyboardModifiers mods) override;
    void Cmp_GotFocus(int i) override;
    bool ofrecePicker(int i) const override { return i == 1 || i == 5; }
    void ImBrw_Click(int i) override;

protected:
    IVA(Impuesto impuesto, QWidget* padre);
    void alCargar() override;
    void Form_Unload() override;
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    void colocar();
    // The sections by the type and regime of fields 0 and 7; `soloHabilitar`
    // only enables and disables them, writing no field.
    void Secciones(bool soloHabilitar = false);
    void ActivarAgr(bool on);
    void ActivarEmp(bool on);
    void ActivarCuotaT(bool on);
    void habilitar(int desde, int hasta, bool on);
    void PresentarEpigrafe();
    void IniCamposPan();
    void tomarAceptado();
    void mostrarMesas();
    // Runs a computation and brings the boxes in line with the switch off.
    void calcular(const QString& rutina, const std::function<void()>& f);

    Impuesto impuesto_;
    db::Recordset legal_;
    std::unique_ptr<DestinoCampos> destino_;
    QString aceptado_;
    QString tipo_;
    QString regimen_;
    QString tipoLegal_ = QStringLiteral("E");
    bool activadaPropia_ = false;
    bool soloHabilitar_ = false;
};

class IGIC : public IVA {
    Q_OBJECT

public:
    explicit IGIC(QWidget* padre = nullptr) : IVA(Impuesto::Igic, padre) {}
};

}  // namespace tesmira::act
