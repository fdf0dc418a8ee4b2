#pragma once
// RegulaModulos, "Reg. Act. Empresariales": the year-end regularisation of the
// activity shown in the module window beneath it. It holds its own fields (bound
// for their entry format only) and labels; its opening fill, its computation
// and its write-back are those of regula_modulos.h.
#include <array>
#include <memory>

#include <QDialog>

#include "activities/destino_campos.h"
#include "activities/regula_modulos.h"
#include "maintenance/modelo_campos.h"

class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;

namespace tesmira::act {

class ModulosEmpre;

class RegulaModulos : public QDialog {
    Q_OBJECT

public:
    RegulaModulos(ModulosEmpre& modulo, QWidget* padre = nullptr);
    ~RegulaModulos() override;

    QLineEdit* Cmp(int i) const;
    std::array<QLabel*, 7> LbDes{};
    std::array<QLabel*, 32> LbImp{};
    QLabel* ImPerAsa = nullptr;
    QLabel* ImRegulaEspe = nullptr;
    QLabel* NoAsaEspecial = nullptr;
    QLabel* Mesas = nullptr;
    QFrame* ShCmp = nullptr;
    QLabel* LbZeb = nullptr;
    std::array<QPushButton*, 2> CmOp{};  // 0 "&Aceptar", 1 "&Salir"

    mnt::ModeloCampos& campos() { return campos_; }
    const EtiquetasRegula& etiquetas() const { return etiquetas_; }
    // Writes into this window (a change of 13-20, 23-25, 27 recomputes it).
    DestinoCampos& destino() { return *destino_; }
    ModulosEmpre& modulo() { return modulo_; }

    void Activar();
    void calculaMod();
    void CmOp_Click(int i);
    void Icono_Click(QLabel* icono);

protected:
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    void mostrarEtiquetas();
    void ponerCaja(int i, const QString& t);

    ModulosEmpre& modulo_;
    mnt::ModeloCampos campos_;
    EtiquetasRegula etiquetas_;
    ModuloParaRegula datos_;
    std::unique_ptr<DestinoCampos> destino_;
    std::array<QLineEdit*, 28> cmp_{};
    bool cargando_ = false;
    bool activada_ = false;
    bool sincronizando_ = false;
};

}  // namespace tesmira::act
