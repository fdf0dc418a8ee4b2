#pragma once
// The popup menus of the main window, with every entry (hidden ones included)
// and what each does. The main window has no menu bar: options 39, 40, 110 and
// 112 pop these up, the movements window pops up "Listado libros oficiales" and
// the taxpayer window "FAVORITOS".
#include <functional>

#include <QPoint>
#include <QString>

class QAction;
class QMenu;

namespace tesmira::shell {

class MenusPrincipal {
public:
    // Built on first use, kept until the program ends (the earlier builds found
    // stay in "Exes anteriores").
    static MenusPrincipal& instancia();

    // By control name: "MnUti", "MnGenMov", "MnEpi", "MnCod", "MnBD",
    // "MnLibros", "MnExes", "MnFav"; nullptr for any other.
    QMenu* menu(const QString& nombre) const;
    // The entry of a menu by its index (MnUti 20 is "Teléfonos y Email").
    QAction* entrada(const QString& nombre, int indice) const;

    // What a click on an entry does.
    void ejecutar(const QString& nombre, int indice);

    // Entry i (0 to 4) of "Exes anteriores": caption, program in its Tag, shown.
    void ponerExeAnterior(int i, const QString& titulo, const QString& programa);

private:
    MenusPrincipal();
    struct Datos;
    Datos* d_;
};

// The Tag of a menu entry (a favourite's option index, an earlier build's path).
QString TagEntrada(const QAction* entrada);

// Pops up a menu at the pointer. Tests replace how it is shown.
void MostrarMenu(const QString& nombre);
void MostrarMenu(const QString& nombre, const QPoint& posicionGlobal);
using MostradorMenus = std::function<void(QMenu*, const QPoint&)>;
void ponerMostradorMenus(MostradorMenus mostrador);  // empty: QMenu::exec

// The books menu, popped up by the movements window at the place it gives.
void MostrarMenuLibros(const QPoint& posicionGlobal);

}  // namespace tesmira::shell
