/*
 * Routes three URL schemes to abrir, which appends to abiertos.
 */
#include "support/escritorio_guion.h"

#include <QDesktopServices>

namespace tesmira::pruebas {

namespace {
const char* const kEsquemas[] = {"https", "http", "file"};
}

EscritorioGuion::EscritorioGuion() {
    // Qt finds the slot by this string at run time, so renaming abrir means changing it here too.
    for (const char* e : kEsquemas) QDesktopServices::setUrlHandler(QString::fromLatin1(e), this, "abrir");
}

EscritorioGuion::~EscritorioGuion() {
    for (const char* e : kEsquemas) QDesktopServices::unsetUrlHandler(QString::fromLatin1(e));
}

void EscritorioGuion::abrir(const QUrl& url) { abiertos << url; }

}  // namespace tesmira::pruebas
