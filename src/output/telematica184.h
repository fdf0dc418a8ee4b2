#pragma once
// The model 184 telematic file, built from the four tables of the 184 panel
// (Caratula184, RentasI184, RentasII184, Socios184): the declarant record, the
// entity's own records (character "E" at 76, one per filled group of boxes) and
// the partners' records ("S" at 76), 500 characters each, into "184.LAS".
//
// Every writer builds whole records and hands each to NormalizarRegistro500. Any
// failure (a missing column, a value that does not fit its field) throws; the
// driver reports it once and writes no file, so a file is never short of records.
#include <array>
#include <memory>

#include <QHash>
#include <QString>
#include <QStringList>

#include "platform/db/basedatos.h"
#include "platform/text/moneda.h"

namespace tesmira::output {

// The declarant values of the run, entries 0 to 250: 4 is the NIF (9 characters,
// zero-filled), 12 the name (40 characters, blank-filled).
QStringList& ValoresCabecera184();

// The row a writer reads, and who it is for the messages ("Socio 12345678Z").
// `indices` (column name -> position, made once per recordset by IndicesColumnas184)
// spares the look-up by name of every box; without it columns are found by name.
struct Fila184 {
    const db::Recordset& rs;
    QString quien;
    std::shared_ptr<const QHash<QString, int>> indices = {};
    // Positions 1-92 of the row's partner records, once built.
    mutable QString prefijoSocio = {};

    db::Value operator[](const QString& columna) const;
};
std::shared_ptr<const QHash<QString, int>> IndicesColumnas184(const db::Recordset& rs);

// The texts of positions 80-150 of an entity record, reset for every record:
// 80-81, 82, 83, 84-87, 88-96, 97-116, 117-124, and 125-137 (written twice).
using PiezasEntidad184 = std::array<QString, 8>;

// Positions 1-76 of an entity record, and the pieces at their defaults.
void PrefijoEntidad184(QString& registro, PiezasEntidad184& piezas);
// Positions 1-92 of a partner record.
void PrefijoSocio184(const Fila184& fila, QString& registro);

// Entity records of a row of RentasI184.
void RegistrosSeccionA184(const Fila184& fila);
void GenerarEntidad184B(const Fila184& fila);
void RegistrosSeccionC184(const Fila184& fila);
void RegistrosSeccionD184(const Fila184& fila);
void GenerarEntidad184E(const Fila184& fila);
// Positions 151-500 of the second and third A02 / C02 records: boxes p, p + 1 and q
// (and for C the property's situation and cadastral reference). `registro` holds
// positions 1-150 on entry.
void CompletarEntidad184A(const Fila184& fila, QString& registro, int p, int q);
void CompletarEntidad184C(const Fila184& fila, QString& registro, int p, int q);

// Entity records of a row of RentasII184.
void GenerarEntidad184FG(const Fila184& fila, int ordinal, int caja, QChar letra);
void GenerarEntidad184FGClave(const Fila184& fila, int ordinal, int cajaClave, int cajaImporte, QChar letra);
void GenerarEntidad184H(const Fila184& fila);
void GenerarEntidad184K(const Fila184& fila, int caja, int ordinal);
void GenerarEntidad184IJ(const Fila184& fila, int caja, int ordinal, QChar letra);
void GenerarEntidad184L(const Fila184& fila, int cajaImporte);

// Partner records of a row of Socios184; each adds one to `contador`. `segunda`
// is the column of positions 109-119, "" for none.
void GenerarSocio184(const QString& principal, const Fila184& fila, QChar letra, int ordinal, const QString& segunda,
                     int& contador);
void GenerarSocio184C(const QString& principal, const Fila184& fila, QChar letra, int ordinal,
                      const QString& segunda, int& contador);
void GenerarSocio184D(const QString& principal, const Fila184& fila, QChar letra, int ordinal,
                      const QString& segunda, int& contador);
// The amount from `sumas` (a partner's K totals, columns wK_199 to wK_203).
void GenerarSocio184K(const QString& principal, const Fila184& fila, const db::Recordset& sumas, QChar letra,
                      int ordinal, int& contador);

// The entity and section routines under their other names.
inline void RegistrosSeccionB184(const Fila184& f) { GenerarEntidad184B(f); }
inline void RegistrosSeccionE184(const Fila184& f) { GenerarEntidad184E(f); }
inline void ImportesSeccionA184(const Fila184& f, QString& r, int p, int q) { CompletarEntidad184A(f, r, p, q); }
inline void ImportesSeccionC184(const Fila184& f, QString& r, int p, int q) { CompletarEntidad184C(f, r, p, q); }
inline void RegistroSocio184(const QString& c, const Fila184& f, QChar l, int o, const QString& s, int& n) {
    GenerarSocio184(c, f, l, o, s, n);
}

// Every record of one row, each group of boxes only when it holds something.
void RegistrosRentasI184(const Fila184& fila);
void RegistrosRentasII184(const Fila184& fila);
// `sumas`: the partner's K totals at the partner's first row, else nullptr.
void RegistrosSocio184(const Fila184& fila, const db::Recordset* sumas, int& contador);

// Writes "184.LAS" into `carpeta` (ending in "/") for the taxpayer from the year
// database. On any failure it reports through TratarError and leaves no file
// (an earlier one is removed): false.
bool GenerarRegistros184(db::Database& apl, const QString& codigo, const QString& carpeta);

// The print dialog's entry: the year database of the program and its private
// temporary folder. The model, copy mark and print option are not used.
void GenerarTelematica184(const QString& codigo, const QString& modelo = {}, const QString& copia = {}, int modo = 0);

// Connects GenerarTelematica184 to the print dialog for model 184.
void ConectarTelematica184();

}  // namespace tesmira::output
