#pragma once
// Shared look-ups of the record maintenance: the current taxpayer, whether a NIF,
// a partner or a representative exists, the legal headings, full names, the
// municipality a picker answered, the tables keyed by taxpayer code, the agency's
// answers to presented returns and the annual returns.
//
// Statements that read a taxpayer's rows pass the code as a bound parameter.
#include <QString>
#include <QStringList>

#include "platform/db/basedatos.h"

namespace tesmira::mnt {

class ModeloCampos;
class VentanaMnt;

// The open databases and the shared table recordsets the maintenance side works on.
// By default those of the shell (DbGen, DbApl, RsContribuyentes and RsSocios when
// open); ponerBasesDatosMnt puts others in their place (a test's data folder), and
// an empty set goes back to the shell's.
struct BasesDatosMnt {
    db::Database* gen = nullptr;
    db::Database* apl = nullptr;
    db::Recordset* rsContribuyentes = nullptr;
    db::Recordset* rsSocios = nullptr;
};
void ponerBasesDatosMnt(const BasesDatosMnt& bases);
BasesDatosMnt basesDatosMnt();

// Exact seek of the code on index "Principal" of the taxpayer table; the recordset
// then stands on it.
bool SituarContribuyente(db::Recordset& rsContribuyentes, const QString& codigo);
bool SituarContribuyente(const QString& codigo);
// Seek of (code, NIF) on index "CódigoNif" of a table that has it.
bool ExisteNif(const QString& codigo, const QString& nif, db::Recordset& rs);
// Whether the code has partners; the partners' recordset is left on the first one.
bool ExisteSocio(db::Recordset& rsSocios, const QString& codigo);
bool ExisteSocio(const QString& codigo);
// Whether the taxpayer has a representative with that NIF (blank NIF: false, no query).
bool ExisteRepresentante(db::Database& apl, const QString& codigo, const QString& nif);
bool ExisteRepresentante(const QString& codigo, const QString& nif);
// First surname, second surname and name of the current row, trimmed at both ends.
QString NombreCompleto(const db::Recordset& rs);
// Seek of (currency, register, type, heading) on the recordset's current index.
bool BuscarEpigrafe(const QString& moneda, const QString& registro, const QString& tipo,
                    const QString& epigrafe, db::Recordset& rs);
// "E", the currency key of the legal heading tables.
QString MonedaLegal();
// 1 business, 2 professional, 3 agrarian, 4 artist, 5 non-mercantile, 0 other.
int TipoEpigrafeActividad(const QString& texto);

// The municipality picker's answer (RespuestaDialogo: code;town;province;) into
// the fields the caller code names; the answer is emptied. A written value that
// differs from the field's text marks the window changed.
void AsignarMunicipio(const QString& llamada, ModeloCampos& campos);
void AsignarMunicipio(const QString& llamada, VentanaMnt& ventana);

// The fifteen tables keyed by taxpayer code, in their order, in slots 0 to 14 of a
// list of 16 (slot 15 empty).
void CargarTablasCodigo(QStringList& tablas);

// Adds the agency's answer to a presented return (one row per presentation).
void GuardarModeloPresentado(db::Database& apl, const QString& codigo, const QString& modelo,
                             const QString& periodo, const QString& respuesta);
void GuardarModeloPresentado(const QString& codigo, const QString& modelo, const QString& periodo,
                             const QString& respuesta);

// Whether the model is one of the annual summaries 180, 190, 390, 347, 425, 184
// (exact membership).
bool ModeloAnual(const QString& modelo);

}  // namespace tesmira::mnt
