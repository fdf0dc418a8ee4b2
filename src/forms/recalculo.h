#pragma once
// The recalculation pass over the open return and the evaluators it calls:
// data cells from the declarant's record, text functions and numeric functions
// of "E=" formulas.
#include <QString>

#include "forms/impreso.h"

namespace tesmira::forms {

// Where the pass redraws the cells it recalculates on its start page (the
// panel's page picture). Coordinates in twips.
class DibujoCampos {
public:
    virtual ~DibujoCampos() = default;
    virtual void cajaBlanca(int x1, int y1, int x2, int y2) = 0;
    virtual void color(unsigned colorBGR) = 0;
    // Writes the cell's display text at its place, offsets added.
    virtual void imprimirCampo(const CampoImpreso& campo, int x, int y) = 0;
};

// Recalculates every formula cell from (hojaInicio, slotInicio) to the end of
// the return. While `redibujar` is true the cells it reaches on the start page
// are redrawn on `destino`; leaving that page clears the flag. Errors go to the
// reporter as "Recalcular modelo": a retry repeats the failing cell, any other
// answer ends the pass.
void RecalcularModelo(ImpresoAbierto& impreso, const ContextoImpreso& ctx, int hojaInicio, int slotInicio,
                      bool& redibujar, DibujoCampos* destino, int x, int y);

// Value of a data cell ("C=" payload) cut to `numCar` characters.
QString CalcularCampoDato(const ImpresoAbierto& impreso, const ContextoImpreso& ctx, int numCar,
                          const QString& cuerpo);
// Text functions 000, 099 and 999 of an "E=" payload; "" for any other code.
QString CalcularFuncionAlfa(const ImpresoAbierto& impreso, const ContextoImpreso& ctx, const QString& cuerpo);
// Numeric functions 001..013 and 050..052 of an "E=" payload; 0 for any other
// code. Some write other cells or their Accesible flag.
double CalcularFuncionNumerica(ImpresoAbierto& impreso, const ContextoImpreso& ctx, const QString& cuerpo);

// The declarant's account text: IBAN, bank, office, check digits and account
// joined by single blanks.
QString TextoCuentaDeclarante(const ContextoImpreso& ctx);

}  // namespace tesmira::forms
