#pragma once
// MovDiariosIng: spreads one income total over the working days of a date range
// of the fiscal year, one income movement a day, by the taxpayer's weekday shares
// and rest days (kept on the taxpayer and edited in the calendar window).
//
//     MovDiariosIng v(padre);
//     v.Cargar();
//     v.exec();
#include "entries/calendario_fiestas.h"
#include "entries/generador_mov.h"

namespace tesmira::entries {

class MovDiariosIng : public GeneradorMov {
    Q_OBJECT
public:
    explicit MovDiariosIng(QWidget* padre = nullptr);

    // The taxpayer's calendar as the next generation uses it.
    QString Fiestas() const { return fiestas_; }
    const Porcentajes& PorcentajesDias() const { return porcentajes_; }
    // The last calendar shown was accepted.
    bool HayCambios() const { return hayCambios_; }

    // The daily rows of the range in fields 4 and 5.
    void OpGenerar() override;
    // Shows the calendar; an accepted one is stored on the taxpayer.
    void OpCalendario();

    // The variation's random source; by default one seeded from the clock at each
    // generation (tests fix it).
    void ponerAzar(FuenteAzar azar) { azar_ = std::move(azar); }

protected:
    void alElegirContribuyente(db::Recordset& contribuyente) override;
    void alElegirActividad() override;
    bool alIntro(int i) override;
    void OpBoton(int i) override;

private:
    void colocarCampos();
    // The day and month of a date field; nullopt, after the message and with the
    // field emptied and focused, when it is no day of the year.
    std::optional<QDate> leerFecha(int i);
    void guardarCalendario();

    QString fiestas_;
    Porcentajes porcentajes_{};
    bool hayCambios_ = false;
    FuenteAzar azar_;
};

// The main window's "Generador de Movimientos", entry 0.
void ConectarVentanaMovDiariosIng();

}  // namespace tesmira::entries
