#pragma once
// Filling a PDF form with the outside form filler: the blank form and an XFDF
// file of field values in, the filled form out.
#include <QString>

namespace tesmira::pdf {

// The filler's absolute path, "" when it is not installed.
QString programaRelleno();

// Runs `filler <blank> fill_form <xfdf> output <filled>`; false with `error`
// set when it is missing, fails or leaves no file.
bool RellenarFormulario(const QString& enBlanco, const QString& xfdf, const QString& relleno,
                        QString* error = nullptr);

}  // namespace tesmira::pdf
