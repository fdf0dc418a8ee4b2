#pragma once
// The folder picker. The chosen folder is answered and also left in ValorRetorno
// (empty = cancelled); the caller clears ValorRetorno after reading it.
#include <QString>

namespace tesmira::shell {

// caption: the picker's title; tag: the initial folder (the current folder when it
// is empty or names no folder); patron: the file pattern of the Windows picker's
// file list, kept for the callers but not shown.
QString SelecDir(const QString& caption = QStringLiteral("Seleccionar un directorio"),
                 const QString& tag = QString(), const QString& patron = QString());

}  // namespace tesmira::shell
