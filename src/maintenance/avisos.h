#pragma once
// Notices of returns still to be filed. A taxpayer's returns to file are the rows
// of Avisos (general database); the quarters filed are kept in Historico (0 = not
// filed). In the months in which quarterly returns fall due (April, July, October,
// January) the taxpayer window lists what is missing for the taxpayer shown:
//
//     "  Modelo 303, falta el trimestre 2"
//     "  Modelo 111, faltan todos los trimestres"
//     "  Modelo 390, falta el resumen anual"      (January only)
#include <functional>

#include <QDate>
#include <QString>
#include <QStringList>

#include "platform/db/basedatos.h"

class QListWidget;

namespace tesmira::mnt {

// The quarter that falls due in a month: April 1, July 2, October 3, January 4;
// 0 in any other month.
int TrimestreVencido(int mes);

// The notice lines of a taxpayer in a month, in the order of its Avisos rows (by
// model); none outside the due months. DbError when a table cannot be read.
QStringList LineasAvisos(db::Database& gen, const QString& codigo, int mes);

// Fills the list with the notices of the taxpayer and shows it with its first
// line selected; leaves it hidden when there is none, outside the due months
// (then it is not even cleared) and after a failure that was not retried.
void AvisosMostrar(const QString& codigo, QListWidget* lista);

// The date the notices go by: today, unless a test puts another clock.
using RelojAvisos = std::function<QDate()>;
void ponerRelojAvisos(RelojAvisos reloj);  // empty: the computer's date
QDate FechaAvisos();

}  // namespace tesmira::mnt
