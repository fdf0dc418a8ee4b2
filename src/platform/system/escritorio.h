#pragma once
// Handing things to the desktop ("open" with the user's handler). Only web pages,
// mail links and plain documents are handed over: never a program, a launcher or
// anything the handler might run.
#include <QString>
#include <QUrl>

namespace tesmira::sistema {

// https/http with a host, mailto, or a file:// URL to an acceptable document.
bool abrirUrl(const QUrl& url);

// A local document: an existing regular file (after links), executable by nobody and
// not of a kind the desktop runs (launchers, archives of programs, scripts).
bool abrirDocumento(const QString& ruta);

// A folder shown in the file manager: an existing folder and nothing else.
bool abrirCarpeta(const QString& ruta);

// The policy alone (what abrirDocumento accepts), for callers that check before asking.
bool esDocumentoAbrible(const QString& ruta);

}  // namespace tesmira::sistema
