#pragma once
// The rules of the model 184 fields as plain functions over the fields' texts:
// the results that follow the typing, the red of a negative amount, the mark
// fields, the coded help lists, the heading kind for the picker, the check of a
// sheet before it is saved and the total of the expenses dialog.
#include <functional>
#include <optional>

#include <QString>

#include "platform/text/moneda.h"

namespace tesmira::forms {

// The text of field i as it stands.
using TextoCampo184 = std::function<QString(int)>;

// A field's value: its text read as an amount; a text that is not a number is 0.
Moneda ValorCampo184(const QString& texto);
// a − b, as "#,##0.00".
QString CalcularRentaAtribuible(const QString& a, const QString& b);
// r + a − d, as "#,##0.00".
QString CalcularRentaAtribuibleH(const QString& r, const QString& a, const QString& d);
// Box 068: 063 − (064 … 067) − (215 … 228), as "#,##0.00".
QString CalcularaActRentaAtribuible(const TextoCampo184& texto);

inline constexpr unsigned kRojo184 = 0x0000FF;
inline constexpr unsigned kGrisOscuro184 = 0x404040;
// 0x00BBGGRR: red for a negative number, dark grey otherwise.
unsigned ColorNumerico(const QString& texto);

// A key typed into a mark field (14, 16, 17, 177, 211): nullopt refuses it; a text
// is what the field becomes (the key itself is then consumed). Backspace passes
// and gives the text unchanged.
std::optional<QString> TratarCampoX(const QString& texto, QChar tecla);
bool EsCampoX184(int indice);

// The heading kind the picker gets from box 061: "1"/"3" 1, "5" 2, "2" 3, "4" 4, else 0.
int TipoEpigrafe184(const QString& texto);

// The coded list of a field as the help box shows it; CR LF alone when it has none.
QString ListaDeAyuda(int indice);
bool TieneListaDeAyuda(int indice);

// The days of the exercise 2024: the limit of the days of a lease and as a member.
inline constexpr int kDiasEjercicio184 = 366;

struct ResultadoValidacion184 {
    bool ok = true;
    QString lineas;    // the collected "=> ..." lines, each followed by CR
    int campo = -1;    // the field of the first failure
    // The whole message: "Verificar los siguientes datos:", two CR, the lines.
    QString mensaje() const;
};
// The checks of one sheet (0-3) before it is saved.
ResultadoValidacion184 ValidarHoja(int hoja, const TextoCampo184& texto);

// The expenses dialog's total as the expense box takes it: a plain number with
// a decimal comma and no trailing zeros ("1234,5", "400").
QString TextoTotalGastos(Moneda total);

}  // namespace tesmira::forms
