#pragma once
// The IGIC returns filed as XML documents made from a template shipped in the
// program folder ("2024/420A/420.XML", "2024/421A/421.XML"): the values of page 1
// of the open return go into the template's placeholders "#01" + box in three
// digits + "#", then what stayed empty is removed.
#include <optional>
#include <set>

#include <QString>
#include <QStringList>

#include "forms/impreso.h"
#include "output/estado_imprimir.h"

namespace tesmira::output {

// ---- Shared by the XML declarations

// Boxes 0 to 88 of page 1.
inline constexpr int kCasillasXml = 89;

// The value of every box of page 1 (index = box): a cell holding a number gives it
// without separators, times 100 in whole hundredths (rounded to cents first) unless
// its box is in `sinCentimos`; a cell holding 0 gives its text, trimmed and in
// capitals.
QStringList ValoresPaginaXml(const forms::ImpresoAbierto& impreso, const std::set<int>& sinCentimos);

// Every placeholder "#01bbb#" of boxes 0 to 88 replaced by its value XML-escaped, in
// one pass over the template: a value is never searched again.
QString RellenarMarcadoresXml(const QString& plantilla, const QStringList& valores);

// Removes the empty attributes: while the text holds `=""`, every occurrence of the
// three characters in front of it followed by `=""` goes (the templates' attribute
// names have three letters).
QString QuitarAtributosVacios(QString texto);

// Removes every occurrence of each text.
QString QuitarTextos(QString texto, const QStringList& textos);

// "05032024" from day, month and year: day and month in two digits; no date at all
// stays empty.
QString FechaXml(const QString& dia, const QString& mes, const QString& anio);

// The template of a model, read whole and decoded as it declares; nullopt when it
// is missing, unreadable or empty.
std::optional<QString> LeerPlantillaXml(const QString& modelo);

// The taxpayer's municipality code: CodigoPoblacion when it has 5 characters, else
// CodigoPostal.
QString MunicipioXml(const forms::FilaDatos& contribuyente);

// ---- The writers

// `formaPago`: above 0 it is written. `modo`: the dialog's print option; 4 also
// writes the output folder's code + ".420" / ".421". Failures go to TratarError.
void GenerarXML420(int formaPago, int modo, EstadoImprimir& estado);
void GenerarXML421(int formaPago, int modo, EstadoImprimir& estado);

}  // namespace tesmira::output
