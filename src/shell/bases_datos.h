#pragma once
// The shared databases and recordsets: opened and closed only here (at start-up
// and shut-down, around a change of data folder and around a repair).
//
// DbGen, DbApl and DbLegal live on one workspace, so one transaction spans the
// general and the year database. DbTemp has a workspace of its own.
#include <functional>
#include <QDate>
#include <QString>

#include "platform/db/basedatos.h"

namespace tesmira::shell {

// nullptr while closed.
extern db::Database* DbGen;
extern db::Database* DbApl;
extern db::Database* DbLegal;
extern db::Database* DbTemp;
// The workspace of DbGen, DbApl and DbLegal (nullptr while closed).
db::Workspace* EspacioBDs();

// Contribuyentes (its current row is the current taxpayer), Socios and Historico.
extern db::Recordset RsContribuyentes;
extern db::Recordset RsSocios;
extern db::Recordset RsHistorico;

// The files the report layer opens (through the database layer): general,
// year and scratch database. Set by AbrirBDs, cleared by CerrarBDs.
struct ConexionesInforme {
    QString ConGen;
    QString ConQor;
    QString ConTmp;
};
const ConexionesInforme& Conexiones();

// The file of each database.
QString RutaBdGen();      // PathDatos + "GEN24.MDB"
QString RutaBdApl();      // PathDatos + "QOR24.MDB"
QString RutaBdLegal();    // PathAplicacion + "2024/_LEGAL24.MDB"
QString RutaBdTemp();     // the private temporary folder + "ZebTemp.MDB"

// -1 when everything is open; otherwise the reporter's answer for the failing
// step (2 damaged, 1 locked and the retry declined, 0 any other error), with
// whatever was already open left open.
int AbrirBDs();
// Closes everything AbrirBDs opened; never fails. DbTemp is not touched.
void CerrarBDs();
// Releases the record-card layouts and their recordsets; the report layer
// registers what to release.
void LiberarInformesFicha();
void ponerLiberarInformesFicha(std::function<void()> liberar);
// The listings' data environment registers how to close its recordsets.
void ponerLiberarEntornoListados(std::function<void()> liberar);

// Creates when missing and opens the scratch database at `path` into DbTemp.
bool AbrirBDTemp(const QString& path);
void CerrarBDTemp();
// Deletes the scratch database file and nothing else.
void BorrarBDTemp();

// True when the file exists, opens and passes a quick check.
bool ComprobarBD(const QString& path);

// The weekly backup decision.
enum class DecisionCopia { Ninguna, CrearCarpetaYCopiar, Copiar };
// ajuste: [General] CopiaSeguridadBD; fechaMarca: the marker's last change
// (invalid when there is no marker).
DecisionCopia DecidirCopiaSeguridad(const QString& ajuste, bool carpetaExiste, const QDate& fechaMarca,
                                    const QDate& hoy);
// The weekly backup into PathDatos + "Seguridad/"; reports nothing, stops nothing.
void CopiaSeguridadBD(const QDate& hoy);
// The data-folder files the backup copies, in order (general database, the
// sibling applications' year databases and this one's).
QStringList FicherosCopiaSeguridad();

}  // namespace tesmira::shell
