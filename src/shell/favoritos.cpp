/*
 * Keeps the favourites in memory as strings that carry both option index and caption. Loading and
 * saving copy them from and to the ini file, and adding puts an entry first. The menu splits each
 * entry into text and Tag, and choosing one turns the Tag back into an option to run.
 */
#include "shell/favoritos.h"

#include <QAction>

#include "shell/ajustes.h"
#include "shell/menus.h"
#include "shell/opciones.h"
#include "shell/utilidades.h"

namespace tesmira::shell {

QStringList& LsFav() {
    static QStringList lista;
    return lista;
}

void CargarFavoritos() {
    for (int n = 0; n < kMaxFavoritos; ++n) {
        const QString valor = LeerIni(FicheroIni, QString::fromLatin1(kSeccionFavoritos), QString::number(n));
        // Entries are appended to what the list already holds; gaps between keys close up.
        if (!valor.isEmpty() && LsFav().size() < kMaxFavoritos)
            LsFav().append(valor);
    }
}

void GuardarFavoritos() {
    const QStringList& lista = LsFav();
    for (int n = 0; n < lista.size(); ++n)
        GrabarIni(FicheroIni, QString::fromLatin1(kSeccionFavoritos), QString::number(n), lista[n]);
}

void AgregarFavorito(int indice) {
    // Index 26 becomes "00026" and then "026"; the fixed width, good for 0 to 999, is what lets
    // the menu split the entry.
    const QString entrada =
        (QStringLiteral("000") + QString::number(indice)).right(3) + TextoOpcion(indice);
    QStringList& lista = LsFav();
    // A repeated entry only moves, so the size stays; a new one first cuts the list to nine.
    const int encontrada = BuscarEnLista(lista, entrada);
    if (encontrada >= 0)
        lista.removeAt(encontrada);
    else
        while (lista.size() >= kMaxFavoritos)
            lista.removeLast();
    lista.prepend(entrada);
}

void MenuFavoritos() {
    MenusPrincipal& menus = MenusPrincipal::instancia();
    const QString nombre = QStringLiteral("MnFav");
    // Entry 0 is not hidden, since both cases below set it again.
    for (int i = 1; i < kMaxFavoritos; ++i)
        if (QAction* a = menus.entrada(nombre, i))
            a->setVisible(false);
    const QStringList& lista = LsFav();
    if (lista.isEmpty()) {
        if (QAction* a = menus.entrada(nombre, 0)) {
            a->setText(QStringLiteral("(Vacio)"));
            a->setProperty("Tag", QString());
            a->setEnabled(false);
            a->setVisible(true);
        }
        return;
    }
    for (int i = 0; i < lista.size() && i < kMaxFavoritos; ++i) {
        QAction* a = menus.entrada(nombre, i);
        if (!a)
            continue;
        a->setText(lista[i].mid(3));
        a->setProperty("Tag", lista[i].left(3));
        a->setVisible(true);
        a->setEnabled(true);
    }
}

std::optional<int> IndiceFavorito(const QString& tag) {
    const QString t = tag.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    // Refuses signs, which toInt would accept, and non-ASCII digits.
    for (QChar c : t)
        if (!c.isDigit() || c.unicode() > 127)
            return std::nullopt;
    bool ok = false;
    const int indice = t.toInt(&ok);
    return ok ? std::optional<int>(indice) : std::nullopt;
}

void ElegirFavorito(const QString& tag) {
    if (const auto indice = IndiceFavorito(tag))
        EjecutarOpcion(*indice);
}

}  // namespace tesmira::shell
