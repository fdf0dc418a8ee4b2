#pragma once
// Certificates printed straight to the current printer when an import finds more
// of them than the form shows: one page each, the page picture with the page's
// cells drawn over it, using the open form's pages as the drawing sheet. Neither
// asks for a printer.
#include <functional>

#include <QDate>
#include <QString>

#include "forms/impreso.h"

namespace tesmira::db { class Recordset; }

namespace tesmira::import {

// Today's date as the certificates write it; tests set a fixed one (an empty
// function: the computer's date).
void ponerHoyCertificados(std::function<QDate()> hoy);
QDate hoyCertificados();

// One model 003 certificate per payee of `perceptores` (columns Nif, Nombre,
// Percepcion, Retencion, Valoracion, IngresoCuentaEfectuado,
// IngresoCuentaRepercutido, ClavePercepcion), from its first row, on page 1 of
// `im`, in one print job. `contribuyente`: Nif, Apellido1, Apellido2, Nombre,
// Poblacion, PersonaContacto. The pages printed.
int ErrorCertificado190ImprimirDirectamente(db::Recordset& perceptores, forms::ImpresoAbierto& im,
                                           const forms::FilaDatos& contribuyente);

// The model 008 certificates standing on the pages of `im` (a page whose slot-14
// cell is blank is passed over), in one print job. The pages printed.
int ImprimirCertificados184Directamente(const forms::ImpresoAbierto& im);

}  // namespace tesmira::import
