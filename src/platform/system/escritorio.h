#pragma once
// Handing things to the desktop ("open" with the user's handler). Only web pages,
// mail links and plain documents are handed over: never a program, a launcher or
// anything the handler might run.
#include <functional>

#include <QString>
#include <QUrl>

namespace tesmira::sistema {

// https/http with a host, mailto, or a file:// URL to an acceptable document.
bool abrirUrl(const QUrl& url);

// A local document: an existing regular file (after links), executable by nobody and
// not of a kind the desktop runs (launchers, archives of programs, scripts).
bool abrirDocumento(const QString& ruta);

// Runs the desktop's opener on a file or folder already accepted by the rules
// above, watching it: the opener tells only by ending, so `siFalla` runs later,
// from the event loop, when it ends in failure within its first seconds (nothing
// on the desktop opens that kind of file), or at once when no opener starts. A
// handler still running, or ending after those seconds, is no failure.
void abrirConElEscritorio(const QString& ruta, std::function<void()> siFalla);

// A folder shown in the file manager: an existing folder and nothing else.
bool abrirCarpeta(const QString& ruta);

// The policy alone (what abrirDocumento accepts), for callers that check before asking.
bool esDocumentoAbrible(const QString& ruta);

}  // namespace tesmira::sistema
