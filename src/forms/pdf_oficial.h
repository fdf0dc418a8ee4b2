#pragma once
// Official PDF forms filled from the open return: the value lists of the models
// that have one, the field template filled with them, and the hand-over of the
// filled form to the desktop's PDF viewer.
#include <QString>
#include <QStringList>

#include "forms/impreso.h"

namespace tesmira::forms {

// A number as a form takes it: decimal comma, no grouping ("1500,5").
QString NumeroPDF(double v);

// The 61 values of model 01 from page 1.
QStringList ValoresPDF004(const ImpresoAbierto& impreso);
// The 111 values of model 210 from pages 1 and 2; the two account boxes lose
// their blanks in the return itself.
QStringList ValoresPDF210(ImpresoAbierto& impreso);

// The template with every "#i#" replaced by value i, in one pass (a value is
// never searched again) and XML-escaped. Placeholders of no value stay.
QString RellenarPlantillaXFDF(const QString& plantilla, const QStringList& valores);

// Fills "Mod" + model + ".pdf" of the exercise folder with the values through
// the template "Guia" + model + ".xfdf" and opens the result. A missing blank
// form or template is reported; false when nothing was opened.
bool RellenarPDFOficial(const QString& modelo, const QStringList& valores);
bool RellenarPDF210(ImpresoAbierto& impreso);

}  // namespace tesmira::forms
