#pragma once
// The IGIC annual summary filed as an XML document made from the template shipped
// in the program folder ("2024/425A/425.XML"): pages 1 to 4 of the open return go
// into the template's placeholders "#" + page in two digits + box in three + "#",
// with the codes and defaults the declaration needs, then what stayed empty goes.
#include <array>

#include <QStringList>

#include "output/estado_imprimir.h"

namespace tesmira::output {

// The last box of each page the document carries.
inline constexpr std::array<int, 4> kUltimaCasilla425 = {96, 102, 136, 141};

// The values of pages 1 to 4 (index = page − 1, then box) with the derived boxes,
// for the current taxpayer's municipality `municipio`.
std::array<QStringList, 4> ValoresXml425(const forms::ImpresoAbierto& impreso, const QString& municipio);

// `modo` 4 also writes the output folder's taxpayer code + ".425"; every mode writes
// the temporary folder's "425.LAS". An empty template is told and writes nothing;
// failures go to TratarError.
void GenerarXML425(int modo, EstadoImprimir& estado);

// Connects it to the print dialog's dispatch for model 425.
void ConectarXML425();

}  // namespace tesmira::output
