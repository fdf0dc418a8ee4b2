#pragma once
// The forms panel's rules that need no window: the page menu, the font size, the
// page picture of a page, the files copied from the previous exercise, the help
// balloon's height and the model's help documents.
#include <array>
#include <functional>
#include <vector>

#include <QString>
#include <QStringList>

namespace tesmira::forms {

inline constexpr int kEntradasImpreso = 38;

struct EntradaMenuImpreso {
    bool visible = false;
    QString texto;
};

struct MenuImpreso {
    // Entry i (1..38) at index i; index 0 unused.
    std::array<EntradaMenuImpreso, kEntradasImpreso + 1> entradas;
    // "&Primera" … "&Ultima" and the separator under them.
    bool navegacion = true;
};

// The "&Impreso" menu of a return of `paginas` pages.
MenuImpreso CargarMenuEntradas(const QString& modelo, int paginas);

// The point size of the page and edit boxes: 8 for the models of the list, else 9.
int TamañoFuente(const QString& modelo);

// The picture of a page: model + "E" + period + page in two digits + ".JPG".
QString NombreImagenPagina(const QString& modelo, const QString& periodo, int hoja);
// The picture a page shows, with the fallbacks of certificates, relations and
// periods; `existe` says whether a picture name is found in the exercise folder.
QString ImagenDePagina(const QString& modelo, const QString& periodo, int hoja,
                       const std::function<bool(const QString&)>& existe);

// The files copied from the previous exercise when the page-1 picture is
// missing, in order; empty for a model that has none.
QStringList FicherosCopiarJPG(const QString& modelo);

// Model 308: the kind of taxation (1 to 4, page 1 box 48) whose section holds an amount
// box of page 1; 0 for a box of no section.
int TributacionDeCasilla308(int casilla);
// The message refusing a non-zero amount typed into box `casilla` of a return 308 of the
// kind `tipo`, when the box belongs to another kind's section; empty when it is allowed.
QString RechazoTributacion308(int tipo, int casilla, double importe);

// Height in twips of the help balloon for a text (lines split at CR LF).
int AlturaAyuda(const QString& texto);

struct DocumentoAyuda {
    int numero = 0;  // 1..7
    QString titulo;
    QString ruta;
};
// The model's help documents in a folder: regular, non-hidden files named
// "AYU" + model + two digits + one character + caption, ".PDF" or ".HTM" (any
// case). A number outside 1..7 is skipped.
std::vector<DocumentoAyuda> DocumentosAyuda(const QString& carpeta, const QString& modelo);

}  // namespace tesmira::forms
