#pragma once
// The taxpayer's rest days and weekday shares for the daily-income generator.
// The marks travel as text: day and month in two digits and a comma per marked
// day ("0101,0601,"), in calendar order.
#include <array>
#include <QDate>
#include <QString>

#include "platform/text/moneda.h"
#include "shell/ajustes.h"

namespace tesmira::entries {

// The generators work on this fiscal year only.
inline constexpr int kAnyoGenerador = shell::kEjercicio;

// "ENERO" … "DICIEMBRE" for 1 to 12; "" otherwise.
QString NombreMes(int mes);

// Shares of the income per weekday, Monday first.
using Porcentajes = std::array<Moneda, 7>;

class MarcasCalendario {
public:
    // Empties the marks, then marks every day listed in the text. A piece that is
    // not four digits naming a day of the year is skipped.
    void CargarFiestas(const QString& fiestas);
    // Every Sunday of the year: a taxpayer without a calendar rests on Sundays.
    void MarcarDomingos();
    bool marcado(int dia, int mes) const;
    void alternar(int dia, int mes);
    // The marked days as text, in calendar order.
    QString textoFiestas() const;

private:
    std::array<std::array<bool, 32>, 13> marcas_{};
};

// The shares' check: "" when they add up to 100, otherwise the message to show.
QString ValidarPorcentajes(const Porcentajes& p);

inline constexpr const char* kMsgSumaCero = "La suma de porcentajes no puede ser cero.";
inline constexpr const char* kMsgSumaNo100 = "La suma de porcentajes ha de ser el 100%";

}  // namespace tesmira::entries
