#pragma once
// Fixed 500-character records of the informative returns' files (type-1 declarant
// record, then type-2 records), built field by field in code by the direct 190 and
// 347 writers and the model 184 file.
//
//     ListaRegistros500().Dimensionar();
//     QString r = QStringLiteral("1347") + ...;
//     NormalizarRegistro500(r);                       // slot 0
//     ...
//     const QString fallo = EscribirRegistros500(ruta);  // "" when written
#include <optional>

#include <QString>
#include <QStringList>

#include "platform/text/moneda.h"

namespace tesmira::import {

// An amount as `enteros` integer and `decimales` decimal digits, no comma. A text
// value is read with a decimal comma; an empty or non-numeric text gives
// enteros + decimales blanks. Decimals past `decimales` are cut (callers round
// first). signo "S": the first integer position holds "N" for a negative value,
// else a blank; any other letter writes the absolute value. nullopt when the
// integer part does not fit (with "S", in enteros - 1 digits): an amount never
// loses a digit.
std::optional<QString> FormatearImporteFijo(Moneda valor, QChar signo, int enteros, int decimales);
std::optional<QString> FormatearImporteFijo(const QString& valor, QChar signo, int enteros, int decimales);
// The same amount appended to a record being built; false, and nothing appended,
// when it does not fit.
bool AnadirImporteFijo(QString& destino, Moneda valor, QChar signo, int enteros, int decimales);

// The record list of the file being written. It has no fixed size: a file holds
// every record its type-1 record counts.
class Registros500 {
public:
    // Empties the list before a file's first record.
    void Dimensionar() { registros_.clear(); }
    void Agregar(const QString& registro) { registros_.append(registro); }
    qsizetype Cantidad() const { return registros_.size(); }
    const QString& Registro(qsizetype i) const { return registros_.at(i); }
    // Later fixes of a stored record (the 184 file rewrites its type-1 count).
    QString& Registro(qsizetype i) { return registros_[i]; }
    void Eliminar(qsizetype i) { registros_.removeAt(i); }
    const QStringList& Registros() const { return registros_; }

private:
    QStringList registros_;
};

// The one list of the run; only one file is written at a time.
Registros500& ListaRegistros500();

// Cuts or pads the record to 500 characters, upper case, folded to the agency's
// character set (ISO-8859-1 without 0x80-0x9F; see the .cpp), and appends it to
// ListaRegistros500().
void NormalizarRegistro500(QString& registro);
// The first capital S with caron becomes a small one. The records do not use it:
// both caron S letters have only Windows-1252 bytes that are control codes in
// ISO-8859-1, so NormalizarRegistro500 writes them as "S".
void SustituirCaracter138(QString& texto);

// Writes every record of ListaRegistros500() as one line ended by CR LF, in
// ISO-8859-1 bytes, under a temporary name renamed to `ruta` once complete; a
// failure leaves no file. Returns "" or the Spanish reason.
QString EscribirRegistros500(const QString& ruta);
// Same for lines built elsewhere (the 347 companion line), folded to the same set.
QString EscribirLineasFijas(const QString& ruta, const QStringList& lineas);

// Field helpers of the record tables.
// The NIF zero-filled on the left, its last 9 characters.
QString Nif9(const QString& nif);
// x zero-filled on the left to n, its last n characters.
QString CerosIzquierda(const QString& x, int n);
// x blank-filled on the right to n, its first n characters.
QString Izquierda(const QString& x, int n);

}  // namespace tesmira::import
