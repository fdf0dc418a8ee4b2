#pragma once
// Model 390 on the agency's own fillable PDF: the texts its fields take, by
// position of the field template, read from the open return, then handed to the
// official PDF filling.
#include <functional>

#include <QString>
#include <QStringList>

#include "forms/impreso.h"

namespace tesmira::output {

// Positions 0 to 679.
inline constexpr int kValoresAcrobat390 = 680;

// The list from the open return. A position whose box (or a box it depends on)
// the return does not define stays empty. Throws what the return throws for a
// page it lacks, and on an amount beyond the money range.
QStringList ValoresAcrobat390(const forms::ImpresoAbierto& impreso);

// Builds the list and fills the form with it; a failure goes to the error
// reporter and nothing is filled. `opcion` and `segundo` are the print dialog's
// option and its 0; the print does not depend on them.
void ImprimirAcrobat390(const forms::ImpresoAbierto* impreso, int opcion, int segundo);

// The filling the print hands the list to; empty puts back RellenarPDFOficial.
using RellenadorPDF = std::function<bool(const QString& modelo, const QStringList& valores)>;
void PonerRellenadorAcrobat390(RellenadorPDF f);

// Connects the print to the dialog's "&Acrobat de la AEAT" for model 390.
void ConectarAcrobat390();

}  // namespace tesmira::output
