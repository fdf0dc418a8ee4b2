#pragma once
// The presentation schemas (XML Schema) that some layouts are tied to instead of a
// fixed-width record design: a tie is the path of the value in the document,
// "IGI_DEV/DEV[1]@BAS" (elements from the root's children, an occurrence in
// brackets, the attribute after "@"; "DEC@ANY" names an attribute of the root).
#include <map>
#include <optional>
#include <vector>

#include <QString>
#include <QStringList>

#include "forms/tools/fuente_impresos.h"

namespace tesmira::forms::fuente {

// What the schema lets an attribute hold.
struct AtributoXsd {
    QString nombre;
    QString tipo;        // the named simple type, or the base of an inline restriction ("xs:string")
    bool obligatorio = false;
    int longitud = 0;    // characters or digits at most (length, maxLength, or the pattern's \d{a,b}); 0: any
    bool signo = false;  // the pattern allows a leading "-"
    QStringList valores; // enumerated values, when any
    QString patron;      // the pattern facet, when any
};

struct ElementoXsd {
    QString nombre;
    QString tipo;        // named complex type; empty when the type is inline
    int tipoEnLinea = -1;
    int minimo = 1;
    int maximo = 1;      // -1: unbounded
};

struct TipoXsd {
    std::vector<ElementoXsd> elementos;
    std::vector<AtributoXsd> atributos;
};

struct EsquemaXsd {
    QString fichero;
    ElementoXsd raiz;
    std::map<QString, int> tiposComplejos;  // name -> index in `tipos`
    std::vector<TipoXsd> tipos;
    std::map<QString, AtributoXsd> tiposSimples;  // name -> its restriction (nombre empty)

    const TipoXsd* tipoDe(const ElementoXsd& e) const;
    // The attribute a path names, or the reason it names none.
    std::optional<AtributoXsd> atributo(const QString& ruta, QString* error = nullptr) const;
};

EsquemaXsd leerEsquemaXsd(const QString& ruta);  // ErrorFuente

// A tie to a schema: the record column holds the path.
inline bool ligadaAEsquema(const CeldaFuente& c) { return c.registro.contains(QLatin1Char('@')); }

// The ties of the cells of every layout period whose design is a schema (the file
// named on its "esquema" line, next to the source): the path exists, the length and
// type the cell states are the schema's, and the cell's kind can hold the value.
// Each message names the source's file and line. Empty when sound.
QStringList comprobarEsquemas(const ModeloFuente& m);

}  // namespace tesmira::forms::fuente
