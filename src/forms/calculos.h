#pragma once
// Formula terms and cell defaults: the primitives the recalculation pass, the
// loader and the panel's edit box share, and the display text and colour of a
// cell. Errors (a malformed reference, a page the return lacks, a factor that is
// no number) are raised for the caller's handler.
#include <QChar>
#include <QDate>
#include <QString>

#include "forms/impreso.h"

namespace tesmira::db {
class Database;
}

namespace tesmira::forms {

// Colours as the drawing interface takes them (0x00BBGGRR).
inline constexpr unsigned kColorAzul = 0xFF0000;
inline constexpr unsigned kColorRojo = 0x0000FF;
inline constexpr unsigned kColorBlanco = 0xFFFFFF;

// The fiscal year the defaults speak of.
inline constexpr int kEjercicio = 2024;

// "F=" payload (optional leading "N", then six-character terms) for a cell of
// type `tipoCampo`: amounts rounded to cents except in "D" cells. A malformed
// term or a page the return lacks goes to the reporter ("Calcular Formular()"):
// a retry evaluates again, any other answer gives 0.
double CalcularFormular(const ImpresoAbierto& impreso, const QString& cuerpo, const QString& tipoCampo);
// The same over a parsed formula (the pass's path).
double CalcularFormular(const ImpresoAbierto& impreso, const CalculoCompilado& calculo, const QString& tipoCampo);

// Mark default ("X" + chained tests): the mark when every test holds, else " ".
QString CalcularMarcaX(const ImpresoAbierto& impreso, const QString& cuerpo);
// Percentage default ("%" PPCCC flag factor), rounded to cents.
Moneda CalcularPorcentajeDefecto(const ImpresoAbierto& impreso, const QString& cuerpo);
// Year default by one character: "S" this year, "0" the fiscal year, 1..9 its
// digits spaced by that many blanks; "" otherwise.
QString ObtenerAñoDefecto(QChar caracter, const QDate& hoy = QDate::currentDate());

// The payload of a "C=" formula of the cell, else "".
QString ObtenerOrigenDato(const ImpresoAbierto& impreso, const CampoImpreso& campo);
// Stores the value into every data cell whose formula is "C=" + exactly that
// payload; nothing for a payload joining fields with "+".
void PropagarValorDato(ImpresoAbierto& impreso, const QString& cuerpo, const QString& valor);

// Stores a value according to the cell's type. A text that is no number leaves
// a numeric cell as it was; "L" and unknown types take nothing.
void AsignarValorCampo(CampoImpreso& campo, const QString& valor);
void AsignarValorCampo(CampoImpreso& campo, double valor);

// The scale of a model from `Escalas` of the reference database; errors go to
// the reporter, which may repeat the reading.
void EscalaGraCargar(db::Database& legal, std::vector<TramoEscala>& escala, const QString& modeloE);
// Base, quota and rate of the amount's bracket. A negative amount leaves the
// out-parameters alone; below the first bracket they become zero. Error 9 when
// no scale is loaded.
void BuscarTramoEscala(const std::vector<TramoEscala>& escala, Moneda importe, Moneda& base, Moneda& cuota,
                       Moneda& porcentaje);

// Display text of a cell, trimmed. Dates are shown "dd-mm-yyyy".
QString FormatearCampo(const CampoImpreso& campo);
// Red for a negative "N" or "P" amount, else blue.
unsigned AsignarColorCampo(const CampoImpreso& campo);
// A date text in one of the forms users and imports give ("dd-mm-yyyy",
// "dd/mm/yyyy", "ddmmyyyy", "yyyy-mm-dd") as "dd-mm-yyyy"; any other text as it is.
QString NormalizarFecha(const QString& texto);

}  // namespace tesmira::forms
