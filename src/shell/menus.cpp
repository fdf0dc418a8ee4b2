/*
 * Builds the popup menus once from a static table and turns a click into the window, program or
 * routine it stands for. A plain entry carries its menu name and index into ejecutar, which
 * branches by name and then by index, so the table and that dispatcher must agree on both.
 * MostrarMenu looks the menu up, lets the favourites be prepared, and shows it through a
 * replaceable function or QMenu's own exec. Captions and program paths of earlier builds are
 * written into existing actions later and read back from them on a click.
 */
#include "shell/menus.h"

#include <map>
#include <vector>

#include <QAction>
#include <QCursor>
#include <QMenu>

#include "platform/ui/cursor_espera.h"
#include "shell/acerca_de.h"
#include "shell/actualizacion.h"
#include "shell/agenda.h"
#include "shell/ajustes.h"
#include "shell/bases_datos.h"
#include "shell/favoritos.h"
#include "shell/opciones.h"

namespace tesmira::shell {
namespace {

constexpr const char* kIndice = "indice";
// Dynamic property with an entry's string: ponerExeAnterior writes it and TagEntrada reads it, so
// both depend on this name.
constexpr const char* kTag = "Tag";

// One row of a menu. The index is a key and not a position: MnUti jumps from 10 to 20, and lookups
// use the number as written.
struct Entrada {
    int indice;
    const char16_t* texto;
    bool visible = true;
    const char* submenu = nullptr;  // control name of the submenu it opens
};

struct DefinicionMenu {
    const char* nombre;
    const char16_t* titulo;
    std::vector<Entrada> entradas;
};

// Rows with an empty caption in MnExes and MnFav are slots to be filled at run time. Hidden rows
// stay in the table so that entrada() still finds an action for them.
const std::vector<DefinicionMenu>& definiciones() {
    static const std::vector<DefinicionMenu> d = {
        // Submenus first, so that the menus that hold them find them built.
        {"MnGenMov", u"Generador de Movimientos",
         {{0, u"Movimiento Diario de Ingresos"}, {10, u"Movimientos Periódicos"},
          {20, u"Movimientos de amortización"}}},
        {"MnEpi", u"Mantenimiento de Epígrafes", {{0, u"I.G.I.C."}, {5, u"I.V.A."}, {10, u"Módulos"}}},
        {"MnCod", u"Gestión de Códigos",
         {{0, u"Duplicar"}, {5, u"Cambiar", false}, {10, u"Importar"}, {15, u"Exportar"}}},
        {"MnBD", u"Utilidades para Base de Datos",
         {{0, u"Buscar un Valor"}, {5, u"Copia de Seguridad", false},
          {6, u"Restaurar Copia Seguridad", false}, {10, u"Analizar la Base de Datos"},
          {15, u"-"}, {20, u"Gestión de Movimientos"}}},
        {"MnUti", u"Utilidades",
         {{0, u"Renumerar Facturas", false},
          {1, u"Generador de Movimientos", false, "MnGenMov"},
          {2, u"Mantenimiento de Epígrafes", true, "MnEpi"},
          {5, u"Cambiar Directorio de Datos"},
          {10, u"Gestión de Códigos", true, "MnCod"},
          {20, u"Teléfonos y Email"},
          {25, u"Edición de Cartas"},
          {30, u"Etiquetas Postales"},
          {35, u"Cambio Tipos IVA"},
          {45, u"Utilidades para Base de Datos", true, "MnBD"},
          {47, u"Toma previa de Datos"},
          {50, u"-"},
          {52, u"Actualizador de Versiones"},
          {55, u"Manual de Ayuda"},
          {60, u"Acerca de Tesmira ..."}}},
        {"MnLibros", u"Listado libros oficiales",
         {{0, u"I.V.A."}, {10, u"Renta"}, {20, u"Suplidos"}, {30, u"Provisiones"},
          {40, u"Bienes de inversión"}}},
        {"MnExes", u"Exes anteriores",
         {{0, u"(No existe ninguna versión anterior)"}, {1, u"", false}, {2, u"", false},
          {3, u"", false}, {4, u"", false}, {5, u"", false}}},
        {"MnFav", u"FAVORITOS",
         {{0, u""}, {1, u"", false}, {2, u"", false}, {3, u"", false}, {4, u"", false},
          {5, u"", false}, {6, u"", false}, {7, u"", false}, {8, u"", false}, {9, u"", false}}},
    };
    return d;
}

// A function-local static, so it exists at the first request whatever the initialisation order of
// the source files.
MostradorMenus& mostrador() {
    static MostradorMenus m;
    return m;
}

// The letters editor and the postal-labels program of the program folder.
QString programaCartas() { return PathAplicacion + QStringLiteral("CARTAS.EXE"); }
QString programaEtiquetas() { return PathAplicacion + QStringLiteral("ETIQUETAS.EXE"); }

// The answer of AbrirVentana is dropped: an id with no connected opener makes the click do
// nothing.
void abrir(const char* id, const QString& tag = {}, const QString& textoPublico = {}) {
    PeticionVentana p;
    p.tag = tag;
    p.textoPublico = textoPublico;
    AbrirVentana(QString::fromLatin1(id), p);
}

// Entries 1, 2, 10 and 45 have no case because they open submenus, whose actions the constructor
// does not connect to ejecutar.
void utilidades(int indice) {
    auto& e = entornoOpciones();
    auto principal = [&e] { return e.principal ? e.principal() : nullptr; };
    switch (indice) {
    case 0: abrir(ventana::LimitesRenum); break;
    case 5:
        if (e.cambiarDirectorioDatos)
            e.cambiarDirectorioDatos();
        break;
    case 20:
        // The address book is the shell's own; the registry may stand in for it.
        if (HayContribuyentes() && !AbrirVentana(QString::fromLatin1(ventana::TelEmail)) && DbGen && DbApl) {
            // Reached when no opener is connected for the address book; had there been one,
            // AbrirVentana would have run it and returned true. Both database handles are tested
            // first because they are dereferenced here.
            TelEmail agenda(*DbGen, *DbApl, principal());
            agenda.exec();
        }
        break;
    case 25:
    case 30:
        if (HayContribuyentes()) {
            // Each program gets one argument, "1," followed by the path of the general database;
            // without the hook the path is empty and the argument is just "1,".
            const QString bd = e.rutaBdGeneral ? e.rutaBdGeneral() : QString();
            if (indice == 25)
                EjecutarExe(QStringLiteral("Zeb - Edición de Cartas"), programaCartas(),
                            {QStringLiteral("1,") + bd});
            else
                EjecutarExe(QStringLiteral("Zeb - Etiquetas Postales"), programaEtiquetas(),
                            {QStringLiteral("1,") + bd});
        }
        break;
    case 35: abrir(ventana::CambiarTipoIVA, QStringLiteral("M")); break;
    case 47: abrir(ventana::TomaDeDatos); break;
    case 52: ActualizarManual(); break;
    case 55:
        if (e.mostrarAyuda)
            e.mostrarAyuda();
        break;
    case 60: {
        AcercaDe acerca(principal());
        acerca.exec();
        break;
    }
    default: break;
    }
}

void utilidadesBD(int indice) {
    auto& e = entornoOpciones();
    switch (indice) {
    case 0:
        if (HayContribuyentes())
            abrir(ventana::Buscar);
        break;
    case 10: {
        // The order is close, analyse, reopen: the opener of the analysis window runs between the
        // two hooks.
        if (e.cerrarBDs)
            e.cerrarBDs();
        abrir(ventana::AnalizarBD);
        // Any answer other than -1 closes the main window. A missing hook counts as -1 and so
        // leaves it open.
        const int abiertas = e.abrirBDs ? e.abrirBDs() : -1;
        if (abiertas != -1 && e.cerrarPrincipal)
            e.cerrarPrincipal(std::nullopt);
        break;
    }
    case 20: abrir(ventana::GestionarMov); break;
    default: break;  // 5 and 6 do nothing
    }
}

}  // namespace

// Two indexes over the same objects: menus by control name, and the actions of each menu by table
// index. The menus have no parent and stay allocated with the singleton.
struct MenusPrincipal::Datos {
    std::map<QString, QMenu*> menus;
    std::map<QString, std::map<int, QAction*>> entradas;
};

MenusPrincipal& MenusPrincipal::instancia() {
    // Never destroyed: menus must not outlive the application object.
    static MenusPrincipal* unico = new MenusPrincipal;
    return *unico;
}

MenusPrincipal::MenusPrincipal() : d_(new Datos) {
    for (const DefinicionMenu& def : definiciones()) {
        const QString nombre = QString::fromLatin1(def.nombre);
        auto* m = new QMenu(QString::fromUtf16(def.titulo));
        m->setObjectName(nombre);
        for (const Entrada& en : def.entradas) {
            const QString texto = QString::fromUtf16(en.texto);
            QAction* a = nullptr;
            if (texto == QLatin1String("-")) {
                a = m->addSeparator();
            } else if (en.submenu) {
                // at() throws when the submenu has not been built yet, so moving MnUti ahead of
                // its submenus in the table would break the first use of any menu.
                QMenu* sub = d_->menus.at(QString::fromLatin1(en.submenu));
                a = m->addMenu(sub);
                // addMenu returns the submenu's own action, so text and visibility set on it
                // belong to the submenu. MnGenMov is hidden as an entry this way, yet can still be
                // popped up by name.
                a->setText(texto);
            } else {
                a = m->addAction(texto);
                const int indice = en.indice;
                // Capturing `this` works because the instance is never destroyed. With the action
                // as context object, the connection ends when the action does.
                QObject::connect(a, &QAction::triggered, a, [this, nombre, indice] {
                    ejecutar(nombre, indice);
                });
            }
            a->setProperty(kIndice, en.indice);
            a->setVisible(en.visible);
            // Separators and hidden rows are stored too. Indices must be unique within a menu: a
            // repeated one would replace the earlier action in this map.
            d_->entradas[nombre][en.indice] = a;
        }
        d_->menus[nombre] = m;
    }
}

QMenu* MenusPrincipal::menu(const QString& nombre) const {
    const auto it = d_->menus.find(nombre);
    return it == d_->menus.end() ? nullptr : it->second;
}

QAction* MenusPrincipal::entrada(const QString& nombre, int indice) const {
    const auto it = d_->entradas.find(nombre);
    if (it == d_->entradas.end())
        return nullptr;
    const auto jt = it->second.find(indice);
    return jt == it->second.end() ? nullptr : jt->second;
}

// An index without a row in MnExes is ignored. Entry 0 shows the "none" caption until a call
// replaces it; the others start hidden and appear as they are filled.
void MenusPrincipal::ponerExeAnterior(int i, const QString& titulo, const QString& programa) {
    QAction* a = entrada(QStringLiteral("MnExes"), i);
    if (!a)
        return;
    a->setText(titulo);
    a->setProperty(kTag, programa);
    a->setVisible(true);
}

// An unset Tag reads as an empty string, the same as a null entry, so callers need just one test.
QString TagEntrada(const QAction* entrada) {
    return entrada ? entrada->property(kTag).toString() : QString();
}

void MenusPrincipal::ejecutar(const QString& nombre, int indice) {
    {
        ui::CursorEspera espera;
        if (nombre == QLatin1String("MnUti")) {
            utilidades(indice);
        } else if (nombre == QLatin1String("MnGenMov")) {
            if (indice == 0) abrir(ventana::MovDiariosIng);
            else if (indice == 10) abrir(ventana::MovPeriodicos);
            else if (indice == 20) abrir(ventana::MovAmortizacion);
        } else if (nombre == QLatin1String("MnEpi")) {
            // The three entries share one window and differ in the tag they pass: "C" for 0, "I"
            // for 5 and "R" for 10.
            if (indice == 0) abrir(ventana::Epigrafes, QStringLiteral("C"));
            else if (indice == 5) abrir(ventana::Epigrafes, QStringLiteral("I"));
            else if (indice == 10) abrir(ventana::Epigrafes, QStringLiteral("R"));
        } else if (nombre == QLatin1String("MnCod")) {
            if ((indice == 0 || indice == 5) && HayContribuyentes())
                abrir(ventana::CambiarDuplicarCodigo, indice == 0 ? QStringLiteral("D") : QStringLiteral("C"));
            else if (indice == 10)
                abrir(ventana::TraspasarCodigos, QStringLiteral("T"), QStringLiteral("I"));
            else if (indice == 15)
                abrir(ventana::TraspasarCodigos, QStringLiteral("T"), QStringLiteral("E"));
        } else if (nombre == QLatin1String("MnBD")) {
            utilidadesBD(indice);
        } else if (nombre == QLatin1String("MnLibros")) {
            // Translates an entry into the panel's option number: entry 20 (Suplidos) becomes 36,
            // so menu and panel end in the same routine.
            const std::map<int, int> opcion = {{0, 35}, {10, 34}, {20, 36}, {30, 14}, {40, 37}};
            if (const auto it = opcion.find(indice); it != opcion.end())
                M_LibrosOficiales(it->second);
        } else if (nombre == QLatin1String("MnExes")) {
            // Entry 0 is visible from the start, but its Tag is empty until an earlier build is
            // found; the last test keeps a click on it from starting anything.
            if (QAction* a = entrada(nombre, indice); a && a->isVisible() && !TagEntrada(a).isEmpty())
                EjecutarExe(a->text(), TagEntrada(a), {});
        } else if (nombre == QLatin1String("MnFav")) {
            if (QAction* a = entrada(nombre, indice))
                ElegirFavorito(TagEntrada(a));
        }
    }
    // The inner block has already destroyed `espera`, so this call has the last word on the
    // cursor.
    ui::cursorNormal();
}

void ponerMostradorMenus(MostradorMenus m) { mostrador() = std::move(m); }

void MostrarMenu(const QString& nombre) { MostrarMenu(nombre, QCursor::pos()); }

void MostrarMenu(const QString& nombre, const QPoint& posicionGlobal) {
    QMenu* m = MenusPrincipal::instancia().menu(nombre);
    if (!m)
        return;
    // Called before the popup, so that whatever it changes in the entries shows this time.
    if (nombre == QLatin1String("MnFav"))
        MenuFavoritos();
    // exec blocks until the menu closes, so a clicked entry has already run when it returns; a
    // replacement may return at once.
    if (mostrador())
        mostrador()(m, posicionGlobal);
    else
        m->exec(posicionGlobal);
}

void MostrarMenuLibros(const QPoint& posicionGlobal) {
    MostrarMenu(QStringLiteral("MnLibros"), posicionGlobal);
}

}  // namespace tesmira::shell
