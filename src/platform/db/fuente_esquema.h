#pragma once
// Schema sources: the text files of data/2024/schema/ that describe every table
// of a database (format at the top of GEN24.schema), and the generation of a
// database file from one of them (the build makes the templates with it).
#include <vector>

#include <QString>

#include "platform/db/basedatos.h"

namespace tesmira::db {

struct FilaFuente {
    QString tabla;
    Params valores;  // one per field of the table, in field order
};

struct FuenteEsquema {
    QString nombre;  // the file's name, for messages
    std::vector<TableDef> tablas;
    std::vector<FilaFuente> filas;

    const TableDef* tabla(const QString& nombre) const;
};

// DbError 3075 with the line number for a malformed source; 3024 when the
// file is missing.
FuenteEsquema leerFuenteEsquema(const QString& ruta);
FuenteEsquema analizarFuenteEsquema(const QString& texto, const QString& nombre);

// Writes a new database file with the source's tables and rows. The file
// appears at `destino` (replacing an older one, mode 0600) only once it is
// complete and passes the integrity check.
void generarBaseDatos(const FuenteEsquema& fuente, const QString& destino);

// Builds `destino` anew from `fuente` while keeping what was entered into an
// older copy of it: the rows of `conservar` tables in the old file that are not
// rows of the source it was built from (`anterior`; nullptr when unknown, and
// then every row of those tables counts as entered) replace or join the new
// source's rows of the same key. Every other row comes from `fuente` alone, so
// no stale row of an older source survives. Without an old file it is
// generarBaseDatos.
void regenerarConservando(const FuenteEsquema& fuente, const FuenteEsquema* anterior, const QString& destino,
                          const QStringList& conservar);

}  // namespace tesmira::db
