/*
 * Keeps three process-wide values in function-local statics, each built on first use, so a setter
 * called during another unit's static initialisation already finds a live object; the getters hand
 * out references that show later writes too.
 */
#include "shell/estado_dialogos.h"

namespace tesmira::shell {

namespace {
QVariant& valorRetorno() {
    static QVariant v;
    return v;
}
QString& respuestaDialogo() {
    static QString r;
    return r;
}
QString& tagPrincipal() {
    static QString t;
    return t;
}
}  // namespace

const QVariant& ValorRetorno() { return valorRetorno(); }
void ponerValorRetorno(const QVariant& valor) { valorRetorno() = valor; }
void limpiarValorRetorno() { valorRetorno() = QVariant(); }

const QString& RespuestaDialogo() { return respuestaDialogo(); }
void ponerRespuestaDialogo(const QString& texto) { respuestaDialogo() = texto; }
void limpiarRespuestaDialogo() { respuestaDialogo().clear(); }

const QString& TagPrincipal() { return tagPrincipal(); }
void ponerTagPrincipal(const QString& tag) { tagPrincipal() = tag; }

}  // namespace tesmira::shell
