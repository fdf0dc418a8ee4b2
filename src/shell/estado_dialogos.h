#pragma once
// Results of modal windows, kept in one place. The caller reads them after exec()
// and clears them: an empty ValorRetorno means cancelled, except for the
// calculator ("*") and the direct-presentation dialog ("Cancel"). Small pickers
// answer through RespuestaDialogo.
#include <QString>
#include <QVariant>

namespace tesmira::shell {

const QVariant& ValorRetorno();
void ponerValorRetorno(const QVariant& valor);
void limpiarValorRetorno();

const QString& RespuestaDialogo();
void ponerRespuestaDialogo(const QString& texto);
void limpiarRespuestaDialogo();

// The main window's Tag: the window whose fields the listings take their limits
// from while it pops up the books menu ("Movimientos"), "" otherwise.
const QString& TagPrincipal();
void ponerTagPrincipal(const QString& tag);

}  // namespace tesmira::shell
