#pragma once
// MovPeriodicos: the same income or expense entry once in each ticked month of
// the year, on a chosen day (rents, fees, subscriptions). The amount is what is
// collected or paid; base and quotas are worked out so that they add up to the
// amount plus the withholding.
#include <array>

#include "entries/generador_mov.h"

class QCheckBox;
class QRadioButton;

namespace tesmira::entries {

DisenoGenerador DisenoPeriodicos();

class MovPeriodicos : public GeneradorMov {
    Q_OBJECT
public:
    explicit MovPeriodicos(QWidget* padre = nullptr);

    // "INGRESO" and "GASTO".
    std::array<QRadioButton*, 2> Op{};
    // "Enero" … "Diciembre".
    std::array<QCheckBox*, 12> ChMes{};

    // The day of the month is not 0.
    bool Validar() override;
    void OpGenerar() override;

protected:
    void alElegirActividad() override;
    void alReiniciar() override;
    void alActivar() override;
    bool ladoGasto() const override;
    QStringList textosFila(const FilaGenerada& f) const override;
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    void elegirLado();
    void habilitarPropios(bool estado);
};

}  // namespace tesmira::entries
