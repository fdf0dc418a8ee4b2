#pragma once
// MovAmortizacion: the monthly depreciation of a taxpayer's investment goods as
// expense movements of class "M", one a good and month with an amount, dated
// the month's last day, booked to the activity chosen.
#include "entries/generador_mov.h"

namespace tesmira::entries {

DisenoGenerador DisenoAmortizacion();

class MovAmortizacion : public GeneradorMov {
    Q_OBJECT
public:
    explicit MovAmortizacion(QWidget* padre = nullptr);

    void OpGenerar() override;

protected:
    void alElegirActividad() override;
    bool ladoGasto() const override { return true; }
    QStringList textosFila(const FilaGenerada& f) const override;
    CabeceraGenerados cabecera() const override;
};

}  // namespace tesmira::entries
