/*
 * Prints a return's draft by drawing each chosen page's cells over a picture of the form. The page
 * list comes first, leaving out pages whose key cell is blank; an empty list ends the job before
 * the printer is touched. Each page then resolves its picture name, loads the picture or reuses
 * it, and is drawn on a new sheet of one shared print job. Failures go to the error reporter,
 * whose answer decides between repeating the page and stopping.
 */
#include "output/borrador.h"

#include <algorithm>
#include <map>

#include <QImage>
#include <QPainter>
#include <QPrinter>

#include "forms/dibujo_hoja.h"
#include "forms/reglas_panel.h"
#include "platform/system/carpetas.h"
#include "platform/ui/cursor_espera.h"
#include "platform/ui/impresora.h"
#include "shell/errores.h"

namespace tesmira::output {

namespace {
bool en(const QString& m, std::initializer_list<const char*> lista) {
    for (const char* x : lista)
        if (m == QLatin1String(x)) return true;
    return false;
}

bool blanco(const QString& s) { return s.trimmed().isEmpty(); }

// The text of a slot, "" beyond the page's cells.
QString textoSlot(const forms::ImpresoAbierto& im, int hoja, int slot) {
    const forms::HojaImpreso& h = im.hoja(hoja);
    if (slot >= forms::NumeroCeldas(h)) return {};
    return h.Campos[slot].ValorAlfa;
}
}  // namespace

// A page counts as unused when one identifying cell is blank or only spaces. Some models are read
// by slot, the raw position in the page's cell array, and others through texto(), so the two kinds
// of number are not interchangeable. Models not named here never skip a page.
bool OmitirHojaBorrador(const QString& m, const forms::ImpresoAbierto& im, int hoja) {
    if (m == QLatin1String("001")) return blanco(textoSlot(im, hoja, 4));
    if (en(m, {"002", "003", "007"})) return blanco(textoSlot(im, hoja, 2));
    if (m == QLatin1String("008")) return blanco(textoSlot(im, hoja, 14));
    if (m == QLatin1String("180")) return blanco(im.texto(hoja, 4));
    if (m == QLatin1String("190")) return blanco(im.texto(hoja, 6));
    if (m == QLatin1String("347")) return blanco(im.texto(hoja, hoja == 33 ? 4 : 6));
    return false;
}

std::vector<int> HojasBorrador(const QString& m, const forms::ImpresoAbierto& im, int eleccion, int hojaActiva) {
    std::vector<int> r;
    // For models outside this list the active-page choice has no effect, and all their pages in
    // use are returned.
    const bool activa = eleccion == kHojaActiva &&
                        en(m, {"001", "002", "003", "008", "303", "180", "190", "347", "390"});
    for (int n = 1; n <= im.numHojas(); ++n) {
        if (OmitirHojaBorrador(m, im, n)) continue;
        if (activa) {
            // The first page in use is enough to return the active page, once, whichever page that
            // first one was. The clamp keeps it in range: with 5 pages, 0 becomes 1 and 9 becomes
            // 5.
            r.push_back(std::clamp(hojaActiva, 1, im.numHojas()));
            break;
        }
        r.push_back(n);
    }
    return r;
}

QString ImagenBorrador(const QString& modelo, const QString& periodo, int hoja,
                       const std::function<bool(const QString&)>& existe) {
    // Every page of 001 takes the picture of page 1.
    return forms::ImagenDePagina(modelo, periodo, modelo == QLatin1String("001") ? 1 : hoja, existe);
}

int ImprimirBorrador(const TrabajoBorrador& t) {
    if (!t.impreso) return 0;
    const std::vector<int> hojas = HojasBorrador(t.modelo, *t.impreso, t.eleccion, t.hojaActiva);
    if (hojas.empty()) return 0;
    ui::CursorEspera espera;
    const QString rutina = QStringLiteral("OpBorrador()");
    auto existe = [&](const QString& n) { return !sistema::buscarSinDistinguirMayusculas(t.carpeta, n).isEmpty(); };
    const int puntos = forms::TamañoFuente(t.modelo);
    QPrinter& impresora = ui::impresoraActual();
    QPainter p;
    std::map<QString, QImage> imagenes;  // pages sharing a picture load it once
    int impresas = 0;
    // The index advances only after a page is drawn, so a retry repeats the same page.
    for (size_t i = 0; i < hojas.size();) {
        const int n = hojas[i];
        QString nombre;
        try {
            nombre = ImagenBorrador(t.modelo, t.periodo, n, existe);
            auto it = imagenes.find(nombre);
            if (it == imagenes.end()) {
                const QString ruta = sistema::buscarSinDistinguirMayusculas(t.carpeta, nombre);
                QImage img;
                if (!ruta.isEmpty()) img.load(ruta);
                // A failed load is not stored in the map, so a retry searches the folder again.
                if (img.isNull())
                    throw shell::ErrorApl(53, QStringLiteral("No se encuentra el fichero ") + nombre);
                it = imagenes.emplace(nombre, std::move(img)).first;
            }
            // The job starts only once the first picture is loaded; a missing one therefore opens
            // no print job.
            if (!p.isActive()) {
                // The printable page: other prints may have left the printer on the whole sheet.
                impresora.setFullPage(false);
                if (!p.begin(&impresora))
                    throw shell::ErrorApl(482, ui::nombreImpresoraActual().isEmpty()
                                                   ? QStringLiteral("No hay ninguna impresora seleccionada.")
                                                   : QStringLiteral("No se puede imprimir en '%1'.")
                                                         .arg(ui::nombreImpresoraActual()));
            } else if (impresas > 0 && !impresora.newPage()) {
                throw shell::ErrorApl(482, QStringLiteral("Error de impresora."));
            }
            DibujarPaginaBorrador(p, it->second, t.impreso->hoja(n), puntos);
            ++impresas;
            ++i;
        } catch (...) {
            const int r = shell::TratarError(t.ventana, rutina, shell::errorDe(std::current_exception()),
                                             nombre.isEmpty() ? std::nullopt : std::optional<QString>(nombre));
            // Any answer but retry ends the loop; pages already drawn stay in the job and in the
            // returned count.
            if (r != shell::kErrorReintentar) break;
        }
    }
    if (p.isActive()) p.end();
    return impresas;
}

}  // namespace tesmira::output
