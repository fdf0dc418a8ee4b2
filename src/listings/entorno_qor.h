#pragma once
// deQor, the listings' data environment: one command per report data member,
// each opening its recordset on the scratch, general or year database and
// handing it to the report as its rows. Opening a command again closes its
// previous recordset; cerrar() closes them all (CerrarBDs does it too).
//
//     auto datos = deQor().LibroRegistro(id);
//     informe.setDataSource(datos);
//     ... show ...
//     deQor().cerrar(Comando::LibroRegistro);
#include <array>
#include <memory>

#include <QString>

#include "platform/db/basedatos.h"
#include "platform/report/recordset_source.h"

namespace tesmira::listados {

enum class Comando { LibroRegistro, ListadosAux, Contribuyentes, BienesInversion, ClientesPro };

class EntornoQor {
public:
    EntornoQor();
    EntornoQor(const EntornoQor&) = delete;
    EntornoQor& operator=(const EntornoQor&) = delete;

    // The rows of one listing run (pId) of the scratch book table, in Contador
    // order; only `columnas` when given (a report reads only what it binds).
    std::shared_ptr<report::RecordsetSource> LibroRegistro(const QString& pId, const QStringList& columnas = {});
    // The one row of the taxpayer's code: the data of the summary reports.
    std::shared_ptr<report::RecordsetSource> ListadosAux(const QString& pCodigo);
    // The taxpayer's row with every column and vIvaTrimestre4 (its display text).
    std::shared_ptr<report::RecordsetSource> Contribuyentes(const QString& pCod);
    // The taxpayers of this application (Apl1 = 1) whose codes lie between the
    // two limits, in either order, with vNom (surnames and name), ordered by
    // Apellido1, descending when `desde` compares above `hasta`; only
    // `columnas` (vNom among them or not) when given.
    std::shared_ptr<report::RecordsetSource> Contribuyentes(const QString& desde, const QString& hasta,
                                                            const QStringList& columnas = {});
    // The taxpayer's investment goods with vAcumulada (the depreciation of
    // earlier years and of this one), entry numbers in numeric order.
    std::shared_ptr<report::RecordsetSource> BienesInversion(const QString& pCodigo);
    // The taxpayer's customers and suppliers that pass `condicion` (fixed SQL over
    // the table's columns with "?" for `valores`; empty = all), ordered by Nif.
    std::shared_ptr<report::RecordsetSource> ClientesPro(const QString& pCodigo, const QString& condicion = {},
                                                         const db::Params& valores = {});

    // The command's recordset while open (nullptr otherwise).
    report::RecordsetSource* abierto(Comando c) const;
    void cerrar(Comando c);
    void cerrar();

private:
    std::shared_ptr<report::RecordsetSource> abrir(Comando c, db::Database* bd, const QString& sql,
                                                   const db::Params& valores);
    std::array<std::shared_ptr<report::RecordsetSource>, 5> rs_;
};

// The program's one data environment.
EntornoQor& deQor();

}  // namespace tesmira::listados
