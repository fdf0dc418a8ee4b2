#pragma once
// Readable sources of the telematic layout files (data/2024/layouts/<model>.txt; the
// format is described in that folder's README.md), turned into the expanded text of
// "<model>_Pdf". A box line types no position: record, start and length come from
// the tie of the box's cell in the form source; a line with a source code gives its own.
#include <vector>

#include <QString>

#include "forms/tools/fuente_impresos.h"

namespace tesmira::forms::fuente {

// One field line of a record.
struct LineaDiseno {
    int linea = 0;
    QString codigo;       // special source code; empty for a box line
    QString clase;        // value kind
    int hoja = 0;         // form page of the box (0: none)
    int casilla = 0;
    int maxima = 0;       // attributes 8-12
    int omitir = 0;
    int auxiliar = 0;
    QString literal;
    QString tipoDiseno;   // the design's kind of the tied field ("Num", "N", "An"); box lines only
    int inicio = 0;       // as the design places it
    int longitud = 0;
    int ranura = 0;       // on a record of slots: the slot (0, 1 ...) it is written in
};

// One page record of the design: its identity and its field lines.
struct RegistroDiseno {
    int linea = 0;
    int numero = 0;       // the "[Hoja N]" section
    int hasta = 0;        // a range "N-M": the same section for each of the pages N to M
    int ranuras = 0;      // records of `longitud` side by side in the section; 0 = one record
    QString registro;     // the design's record heading the ties name ("Pág. 2")
    QString etiqueta;     // the record's tag ("<T39001000>")
    int longitud = 0;     // record length
    int hoja = 0;         // default form page
    bool siempre = true;  // written always, or only when one of its fields has a value
    // What the writer sets at 12 and 13 besides the tag: the complementary page
    // indicator at 12 ("" when position 12 is a field of the record, "blanco" or "C")
    // and the position of the declaration-type letter (0: none).
    QString indicador;
    int letra = 0;
    // The placement writes this record's fields this many positions before their
    // start, so the file stores each start that much later.
    int adelanto = 0;
    std::vector<LineaDiseno> lineas;
};

struct FuenteDiseno {
    QString fichero;    // for messages
    QString modelo;     // the form source's model
    QString periodo;    // the form's layout period whose cells are read
    QString salida;     // "<model>_Pdf", or the name given
    std::vector<RegistroDiseno> registros;
};

// Reads a source and resolves its box lines against the form source `impreso`
// (already placed on its grid). ErrorFuente "<file>:<line>: <what>" for a malformed
// line, a box the form lacks, an untied cell, a tie to another record, a field past
// its record's end or two fields of a record overlapping.
FuenteDiseno analizarDiseno(const QString& texto, const QString& fichero, const ModeloFuente& impreso);
// The model a source names on its "modelo" line, without resolving anything.
QString modeloDeDiseno(const QString& texto, const QString& fichero);

// The expanded text of the layout file (line breaks CR LF).
QString textoDiseno(const FuenteDiseno& d);

}  // namespace tesmira::forms::fuente
