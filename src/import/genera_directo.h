#pragma once
// The model 190 and 347 files written straight from the data, for imports that find
// more payees or parties than the on-screen form holds. Each writes its file in the
// given folder (the private temporary folder in the program) and stops, writing
// nothing, at the first amount, count, NIF or key that would lose a character.
// A written file is handed to the print-module window PDF32 ("190, ,4" or
// "347, ,4"), which takes it from the temporary folder to the filing dialog.
#include <vector>

#include <QDate>
#include <QString>

#include "platform/text/moneda.h"

namespace tesmira::db { class Recordset; }

namespace tesmira::import {

// The taxpayer's columns the declarant record uses (`Contribuyentes`).
struct Declarante500 {
    QString nif, apellido1, apellido2, nombre, telefonoContacto, personaContacto;
    static Declarante500 DesdeFila(const db::Recordset& contribuyente);
};

struct Declarado347 {
    QString nombre, nif, nifRepresentante, provincia, codigoPais, poblacion;
    Moneda importe;
    QString arrendamiento;  // "X" or ""
    QString clave;          // A, B or C
    Moneda metalico, transmisiones;
    Moneda trimestre[4], transmisionesTrimestre[4];
};

struct Inmueble347 {
    QString nif, nifRepresentante, nombre;
    Moneda importe;
    Moneda trimestre[4];
    QString referenciaCatastral;
    int situacion = 0;
    QString siglas, domicilio, tipoNumero, numero, calificacion, bloque, portal, escalera, piso, puerta,
        complementoDom, municipio, poblacion, codigoMunicipio, provinciaNombre;
    int provincia = 0;
    QString codigoPostal;
};

// Boxes 10 to 13 of the 347 summary page (complementary, substitutive, and the
// earlier return's identifier in two parts).
struct Portada347 {
    QString complementaria, sustitutiva;
    long long prefijoAnterior = 0;  // box 12, three digits
    long long numeroAnterior = 0;   // box 13, ten digits
};

struct ResultadoDirecto {
    QString fichero;  // the file written, "" when stopped
    QString mensaje;  // why it stopped, "" when written
    bool correcto() const { return mensaje.isEmpty(); }
};

// "347.LAS" (type-1 record, the parties, then the premises) and "347.ADI". The
// parties' names are left with their double blanks cleaned. Counts and totals are
// those of the lists, so the type-1 record always matches its records.
ResultadoDirecto Genera347Directo(const Declarante500& declarante, const Portada347& portada,
                                  std::vector<Declarado347>& declarados, const std::vector<Inmueble347>& inmuebles,
                                  const QString& carpeta, const QDate& hoy = QDate::currentDate());

// "190.LAS" from the payee rows of `Perceptores190` from the current row to the end;
// the totals of the type-1 record are those of the rows written. The query is closed.
ResultadoDirecto Genera190Directo(db::Recordset& perceptores, const Declarante500& declarante,
                                  const QString& carpeta);

}  // namespace tesmira::import
