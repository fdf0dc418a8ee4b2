#pragma once
// ModulosEmpre, "Módulos Empresariales": tab 1 of the taxpayer, the activities
// taxed by modules. Beside the record cycle of its table it keeps the heading
// last accepted for the row shown, reads the module rates of that heading from
// the reference database (read-only) and runs the module computation on its
// field model whenever units, indices or days change. The unit dialogs, the
// "Datos previos" dialog and the regularisation write into its fields and mark
// it changed; nothing is stored before the row is saved.
#include <memory>

#include "activities/destino_campos.h"
#include "activities/modulos_calculo.h"
#include "maintenance/ventana_mnt.h"

namespace tesmira::act {

class ModulosEmpre : public mnt::VentanaMnt {
    Q_OBJECT

public:
    explicit ModulosEmpre(QWidget* padre = nullptr);
    ~ModulosEmpre() override;

    // The more-data icon and the four unit-dialog icons.
    QLabel* ImSel = nullptr;
    QLabel* ImPerAsa = nullptr;
    QLabel* ImRegulaEspe = nullptr;
    QLabel* NoAsaEspecial = nullptr;
    QLabel* Mesas = nullptr;

    // The heading last accepted for the row shown ("" for a new row).
    const QString& epigrafeAceptado() const { return aceptado_; }
    EstadoModulos& estado() { return estado_; }
    db::Recordset& legal() { return legal_; }
    // The window as its dialogs write into it.
    DestinoCampos& destino() { return *destino_; }
    // The full computation started by field `indice` (1: a full run).
    void CalculoCompleto(int indice);

    // Enter on a heading: true when accepted.
    bool ComprobarEpigrafe(const QString& epigrafe);
    // The legal row found last into the description, definitions and prices.
    void PresentarEpigrafe(bool limpiar);
    // Units, incentives, indices, days and quarters to zero; DatosPrevios anew.
    void IniCamposPan();
    // The change handler of a field, whatever the switch says.
    void Recalcular(int i);
    // The icons' clicks.
    void ImSel_Click();
    void ImDialogo_Click(QLabel* icono);

    static bool EsEpigrafeMesas(const QString& epigrafe);

    bool AbrirFicheros() override;
    void Form_Activate() override;
    void LbOp_Click(int i) override;
    void LbMov_Click(int i) override;
    void Cmp_Change(int i) override;
    void Cmp_KeyPress(int i, QChar& caracter) override;
    void Cmp_KeyDown(int i, int& tecla, Qt::KeyboardModifiers mods) override;
    void Cmp_GotFocus(int i) override;
    void Cmp_LostFocus(int i) override;
    bool ofrecePicker(int i) const override { return i == 0 || i == 4; }
    void ImBrw_Click(int i) override;

protected:
    void alCargar() override;
    void Form_Unload() override;
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    void ocultarIconos();
    void tomarAceptado();
    // Runs a computation and brings the boxes in line with the switch off.
    void calcular(const std::function<void()>& f);

    db::Recordset legal_;
    std::unique_ptr<DestinoCampos> destino_;
    EstadoModulos estado_;
    QString aceptado_;
    bool activadaPropia_ = false;
};

}  // namespace tesmira::act
