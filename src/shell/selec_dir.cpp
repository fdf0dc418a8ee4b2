/*
 * Lets the user pick a folder and hands it back both as the result and through ponerValorRetorno.
 */
#include "shell/selec_dir.h"

#include <QDir>
#include <QFileInfo>

#include "platform/ui/cursor_espera.h"
#include "platform/ui/dialogos.h"
#include "shell/estado_dialogos.h"

namespace tesmira::shell {

QString SelecDir(const QString& caption, const QString& tag, const QString& patron) {
    Q_UNUSED(patron);
    ui::cursorNormal();
    // Cleared before the picker opens, so a cancelled choice cannot leave an earlier value behind
    // as the answer.
    limpiarValorRetorno();
    QString inicial = tag;
    if (!inicial.isEmpty() && !QFileInfo(inicial).isDir()) inicial.clear();
    if (inicial.isEmpty()) inicial = QDir::currentPath();
    const std::optional<QString> elegida = ui::dialogos().carpeta(caption, inicial);
    if (!elegida || elegida->trimmed().isEmpty()) return QString();
    ponerValorRetorno(*elegida);
    return *elegida;
}

}  // namespace tesmira::shell
