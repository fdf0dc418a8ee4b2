#pragma once
// BrwLlamada: every look-up list of the program. The caller names a browse kind;
// the kind's definition (database, rows, order, caption, columns, where the list
// opens) fills the browse window, which answers the key of the picked row in the
// kind's format ("" when nothing was picked, the list was empty, the kind is
// unknown or something failed).
//
//     QString codigo = BrwLlamada(QStringLiteral("EntradaDatos"));
//     QString fila = BrwLlamada(QStringLiteral("CliProMov"), codigoContribuyente);  // "NIF|Contador"
//
// The heading editor wants the whole key of a legal heading: it sets ValorRetorno
// to "X" first (BrwClaveEpigrafe does that), and gets "Registro|Tipo|Epigrafe".
#include <optional>
#include <vector>

#include <QString>
#include <QStringList>

#include "maintenance/brw_mnt.h"

namespace tesmira::mnt {

enum class BaseBrw { General, Ejercicio, Legal };
// Which rows a kind lists.
enum class FiltroBrw {
    Aplicacion,  // taxpayers of this application (Apl1 = 1)
    Todos,       // every row
    Codigo,      // the rows of one taxpayer
    Legal,       // rows of the legal currency
};
// Where the list opens when the caller passes a code or heading.
enum class PosicionBrw {
    Primera,       // always on the first row
    Codigo,        // first Codigo >= code
    Epigrafe,      // first Epigrafe >= heading
    TipoEpigrafe,  // first Tipo = type with Epigrafe >= heading
};

struct DefinicionBrw {
    QString kind;
    BaseBrw base = BaseBrw::Ejercicio;
    QString tabla;
    FiltroBrw filtro = FiltroBrw::Codigo;
    QStringList orden;
    QString titulo;
    std::vector<CampoBrw> campos;  // the columns' fields and those the answer needs
    std::vector<ColumnaBrw> columnas;
    PosicionBrw posicion = PosicionBrw::Primera;
};

// Every kind, in the order of the catalogue.
const std::vector<DefinicionBrw>& DefinicionesBrw();
// The definition of a kind (compared as written); nullptr when unknown.
const DefinicionBrw* DefinicionDeBrw(const QString& kind);

// The open databases the kinds read.
struct BasesBrw {
    db::Database* general = nullptr;
    db::Database* ejercicio = nullptr;
    db::Database* legal = nullptr;
};
// Those of the running program (the shared connections of the shell).
BasesBrw BasesAbiertas();

// The record source of a kind: its table, filter and fields. `codigo` is the
// taxpayer of a sub-table kind, bound as a value. DbError when the database is not
// open or lacks the table.
ConsultaBrw ConsultaDeBrw(const DefinicionBrw& def, const BasesBrw& bases, const QString& codigo);
// The search that puts the first row on the code or heading; empty when the list
// simply starts on its first row.
std::vector<CondicionBrw> CondicionesPosicion(const DefinicionBrw& def, const QString& codigo, const QString& tipo,
                                              const QString& epigrafe);

// The look-up. `codigo`: taxpayer kinds, the code to open on; sub-table kinds, the
// taxpayer listed. `tipo`: LegalModulos, the activity type to open on. `moneda`
// is passed by the heading callers and used by no kind. `epigrafe`: legal kinds
// and IGIC, the heading to open on.
QString BrwLlamada(const QString& kind, const QString& codigo = {}, const QString& tipo = {},
                   const QString& moneda = {}, const QString& epigrafe = {});
QString BrwLlamada(const BasesBrw& bases, const QString& kind, const QString& codigo = {}, const QString& tipo = {},
                   const QString& moneda = {}, const QString& epigrafe = {});

// ---- What the callers ask for

// Kind of the right-click browse on tab 0..10 of the taxpayer window; "" for tab 6
// (concepts have none) and any other number.
QString KindDeCarpeta(int pestana);

// The heading field of an activity window: kind, register and type it passes.
struct LlamadaEpigrafe {
    QString kind;
    QString registro;
    QString tipo;
};
// `ventana`: "ModulosEmpre", "Agrarias", "IVA" or "IGIC"; `tipoActividad` is what
// the VAT and IGIC windows pass as type. nullopt for any other window.
std::optional<LlamadaEpigrafe> LlamadaEpigrafeDe(const QString& ventana, const QString& tipoActividad = {});

// Kind of a legal rate table for the heading editor ("IGIC" lists as "IGIC2").
QString KindTablaLegal(const QString& tabla);

// The taxpayer-code picker of every code box: nothing (after the message) when the
// taxpayer file is empty, else the picked code or "".
QString BrwCodigoContribuyente();
QString BrwCodigoContribuyente(const BasesBrw& bases);

// The heading editor's "Buscar": "Registro|Tipo|Epigrafe" of the picked row of
// the legal table, or "".
QString BrwClaveEpigrafe(const QString& tablaLegal);
QString BrwClaveEpigrafe(const BasesBrw& bases, const QString& tablaLegal);

}  // namespace tesmira::mnt
