#pragma once
// The IGIC returns filed as XML documents made from a template shipped in the
// program folder ("2024/420A/420.XML", "2024/421A/421.XML"): the values of page 1
// of the open return go into the template's placeholders "#01" + box in three
// digits + "#", then what stayed empty is removed.
#include <functional>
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

// The same over boxes 0 to `ultima` of page `hoja` (index = box; a box the page lacks
// stays empty): `porCien(box)` says which numbers go in whole hundredths; with
// `sinF`, a text "F" (typed over a formula) counts as empty.
QStringList ValoresHojaXml(const forms::ImpresoAbierto& impreso, int hoja, int ultima,
                           const std::function<bool(int)>& porCien, bool sinF);

// Every placeholder "#" + page in two digits + box in three + "#" of the page's boxes
// (0 to the size of `valores` − 1) replaced by its value XML-escaped, in one pass over
// the template: a value is never searched again.
QString RellenarMarcadoresXml(const QString& plantilla, const QStringList& valores, int hoja = 1);

// Removes the empty attributes: while the text holds `=""`, every occurrence of the
// name in front of it followed by `=""` goes; the blank before each stays, which the
// empty elements' texts count on. The whole name goes, so names of four letters
// ("RECC", "MOD1") never leave a letter behind.
QString QuitarAtributosVacios(QString texto);

// Removes every occurrence of each text.
QString QuitarTextos(QString texto, const QStringList& textos);

// "05032024" from day, month and year (with `separador` between them: "05/03/2024"):
// day and month in two digits; no date at all stays empty.
QString FechaXml(const QString& dia, const QString& mes, const QString& anio, const QString& separador = QString());

// The template of a model ("2024/<model>A/<model>.XML", found regardless of case),
// read whole and decoded as it declares; nullopt when it is missing, unreadable or
// empty, and then `vacia` (when given) tells an empty one apart.
std::optional<QString> LeerPlantillaXml(const QString& modelo, bool* vacia = nullptr);
QString NombrePlantillaXml(const QString& modelo);

// A step of a model's XML writer: on failure TratarError ("Rutinas generación XML
// <model>", "XML <model>") with the description, and the step again while the user
// asks to retry. False when it finally failed.
bool PasoXml(const QString& modelo, const QString& descripcion, const std::function<bool()>& hacer);
// The document in its declared encoding and a line end, through a temporary file
// renamed over `ruta`; a failure is a step of the writer's.
bool GrabarXml(const QString& modelo, const QString& ruta, const QString& documento);

// The taxpayer's municipality code: CodigoPoblacion when it has 5 characters, else
// CodigoPostal.
QString MunicipioXml(const forms::FilaDatos& contribuyente);

// ---- The writers

// `formaPago`: above 0 it is written. `modo`: the dialog's print option; 4 also
// writes the output folder's code + ".420" / ".421". Failures go to TratarError.
// True when the declaration was written.
bool GenerarXML420(int formaPago, int modo, EstadoImprimir& estado);
bool GenerarXML421(int formaPago, int modo, EstadoImprimir& estado);

}  // namespace tesmira::output
