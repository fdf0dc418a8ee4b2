#pragma once
// LimitesActDir: one taxpayer and one of its direct-estimation activities, for
// the summaries of an activity. ValorRetorno: code | Contador | description |
// VAT regime ("" = left).
#include <array>

#include <QString>

#include "listings/limites_listado.h"

class QPushButton;

namespace tesmira::listados {

class LimitesActDir : public LimitesListado {
    Q_OBJECT
public:
    explicit LimitesActDir(QWidget* padre = nullptr);

    std::array<QPushButton*, 2> CmOp{};  // 1 "&Aceptar", 0 "&Salir"

    bool BuscaAct();
    void Aceptar();

protected:
    QList<mnt::DefinicionCampo> DefineCampos() override;
    void colocar(int indice, QLineEdit* caja) override;
    void Form_Activate() override;
    void intro(int i) override;
    void Cmp_KeyPress(int i, QChar& c) override;
    void ImBrw_Click(int icono) override;
};

}  // namespace tesmira::listados
