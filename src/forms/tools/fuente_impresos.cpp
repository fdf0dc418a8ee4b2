/*
 * Reads form models from text, places their cells on a page grid, checks them, and produces page
 * pictures and database rows. analizarModelo builds a ModeloFuente with slots and page ranges
 * already expanded. disponer must come next, because it writes into the model the coordinates that
 * comprobar, dibujarPagina and escribirFilas read. Parsing stops with an ErrorFuente at the first
 * bad line, while the layout and the checks collect their messages in a list, so one run can show
 * many. A separate table of addresses is parsed and compared with the same models to see that the
 * boxes it names exist and hold a suitable type.
 */
#include "forms/tools/fuente_impresos.h"

#include <algorithm>
#include <map>
#include <optional>

#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QFontMetrics>
#include <QHash>
#include <QPainter>

#include "platform/db/basedatos.h"
#include "platform/db/fuente_esquema.h"

namespace tesmira::forms::fuente {

namespace {

// Kept apart from fallo so that errors gathered in a list carry the same prefix as those thrown.
QString donde(const QString& fichero, int linea) { return QStringLiteral("%1:%2: ").arg(fichero).arg(linea); }

[[noreturn]] void fallo(const QString& fichero, int linea, const QString& que) {
    throw ErrorFuente(donde(fichero, linea) + que);
}

// Periods are compared as written, so "1" and "01" are two different ones: a quarter is not taken
// for a month.
bool esPeriodo(const QString& p) {
    static const QStringList validos = QStringLiteral("A 1 2 3 4 01 02 03 04 05 06 07 08 09 10 11 12").split(' ');
    return validos.contains(p);
}

// Blanks around the number are dropped, since cell columns are padded to line up. Negative numbers
// pass, so each caller sets its own limits.
int entero(const QString& t, const QString& fichero, int linea, const QString& que) {
    bool ok = false;
    const int n = t.trimmed().toInt(&ok);
    if (!ok) fallo(fichero, linea, QStringLiteral("%1 no es un número: \"%2\"").arg(que, t.trimmed()));
    return n;
}

// The word after a keyword and the rest of the line.
std::pair<QString, QString> palabraYResto(const QString& t) {
    // Only a blank ends the first word; a tab would stay inside it. Both parts come back trimmed,
    // so extra blanks between them do no harm, and the second is empty when there is one word.
    const QString s = t.trimmed();
    const qsizetype i = s.indexOf(QLatin1Char(' '));
    if (i < 0) return {s, QString()};
    return {s.left(i), s.mid(i + 1).trimmed()};
}

// Decides how a cell's frame is sized and whether the limits for long texts apply to it.
bool esNumerico(const QString& tipo) {
    return tipo == QLatin1String("N") || tipo == QLatin1String("P") || tipo == QLatin1String("D") ||
           tipo == QLatin1String("X") || tipo == QLatin1String("n");
}

}  // namespace

// The pointer aims into the model and holds until its list of designs changes. Null tells the
// caller that the id is not declared.
const DisenoFuente* ModeloFuente::diseno(const QString& id) const {
    for (const DisenoFuente& d : disenos)
        if (d.id == id) return &d;
    return nullptr;
}

// The pages come back as pointers into the model, so it must outlive them and keep its pages
// unchanged. The stable sort puts equal page numbers side by side in source order, which the
// search for repeated pages in comprobar depends on.
std::vector<const HojaFuente*> ModeloFuente::hojasDe(const QString& periodo) const {
    std::vector<const HojaFuente*> r;
    for (const HojaFuente& h : hojas)
        if (h.en(periodo)) r.push_back(&h);
    std::stable_sort(r.begin(), r.end(), [](const HojaFuente* a, const HojaFuente* b) { return a->numero < b->numero; });
    return r;
}

// The path doubles as the file name in messages, so errors found while parsing point to the file
// read.
ModeloFuente leerModelo(const QString& ruta) {
    QFile f(ruta);
    if (!f.open(QIODevice::ReadOnly)) throw ErrorFuente(ruta + QStringLiteral(": no se puede leer"));
    return analizarModelo(QString::fromUtf8(f.readAll()), ruta);
}

// Goes through the lines once, and page options, headings, cells, helps and steps apply to the
// page or cell opened last. Slots and page ranges are only noted on the way and expanded after the
// loop, when their cells are complete. The returned model has no coordinates yet.
ModeloFuente analizarModelo(const QString& texto, const QString& fichero) {
    ModeloFuente m;
    m.fichero = fichero;
    // m.anual alone cannot show whether the "clase" line was there, so its presence is remembered
    // apart.
    bool conClase = false;
    std::vector<std::pair<int, int>> rangos;  // page index -> last page of its range
    const QStringList lineas = texto.split(QLatin1Char('\n'));
    // Points at the cell just added, for the "ayuda" and "paso" lines that may follow it; null
    // when the previous instruction was something else.
    CeldaFuente* ultima = nullptr;
    int anteriorLinea = 0;  // the last line read that is neither a help nor a step
    for (int i = 0; i < lineas.size(); ++i) {
        const int n = i + 1;
        QString l = lineas[i];
        if (l.endsWith(QLatin1Char('\r'))) l.chop(1);
        const QString t = l.trimmed();
        if (t.isEmpty() || t.startsWith(QLatin1Char('#'))) continue;
        const auto [clave, resto] = palabraYResto(t);
        if (clave == QLatin1String("ayuda")) {
            if (!ultima) fallo(fichero, n, QStringLiteral("\"ayuda\" sin celda"));
            // Several "ayuda" lines after one cell become one help text, with a line break between
            // them.
            if (!ultima->ayuda.isEmpty()) ultima->ayuda += QStringLiteral("\r\n");
            ultima->ayuda += resto;
            continue;
        }
        if (clave == QLatin1String("paso")) {
            if (!ultima) fallo(fichero, n, QStringLiteral("\"paso\" va tras su celda"));
            // A step of its own has a use only where the cell is repeated, so the page must have
            // declared its slots before.
            if (m.hojas.back().ranuras == 0) fallo(fichero, n, QStringLiteral("\"paso\" en una hoja sin ranuras"));
            ultima->paso = entero(resto, fichero, n, QStringLiteral("el paso de la casilla"));
            if (ultima->paso < 1) fallo(fichero, n, QStringLiteral("el paso de la casilla es mayor que 0"));
            continue;
        }
        // A later cell may move the vector's contents, which would leave the pointer dangling.
        // Clearing it here also makes a help line after a heading or a page line an error, and
        // keeps it from joining an earlier cell.
        ultima = nullptr;
        // Blank and comment lines never get this far, so "right after" in the checks below means
        // the previous instruction, even with empty lines in between.
        const int ultimaLinea = anteriorLinea;
        anteriorLinea = n;
        if (clave == QLatin1String("modelo")) {
            if (!m.codigo.isEmpty()) fallo(fichero, n, QStringLiteral("modelo repetido"));
            if (resto.size() != 3) fallo(fichero, n, QStringLiteral("el código del modelo tiene tres caracteres"));
            m.codigo = resto;
        } else if (clave == QLatin1String("titulo")) {
            m.titulo = resto;
        } else if (clave == QLatin1String("clase")) {
            if (resto == QLatin1String("anual")) m.anual = true;
            else if (resto == QLatin1String("periodica")) m.anual = false;
            else fallo(fichero, n, QStringLiteral("clase \"anual\" o \"periodica\""));
            conClase = true;
        } else if (clave == QLatin1String("diseno")) {
            const auto [id, nombre] = palabraYResto(resto);
            if (id.isEmpty() || nombre.isEmpty()) fallo(fichero, n, QStringLiteral("diseno <id> <nombre>"));
            // An id must be unique, because diseno() returns the first match and a second one
            // could not be reached.
            if (m.diseno(id)) fallo(fichero, n, QStringLiteral("diseño \"%1\" repetido").arg(id));
            m.disenos.push_back({n, id, nombre, {}});
        } else if (clave == QLatin1String("esquema")) {
            if (m.disenos.empty() || m.disenos.back().linea != ultimaLinea)
                fallo(fichero, n, QStringLiteral("\"esquema\" va justo después de su diseño"));
            if (resto.isEmpty() || resto.contains(QLatin1Char('/'))) fallo(fichero, n, QStringLiteral("esquema <fichero junto a la fuente>"));
            m.disenos.back().esquema = resto;
        } else if (clave == QLatin1String("disposicion")) {
            const auto [periodo, diseno] = palabraYResto(resto);
            if (!esPeriodo(periodo)) fallo(fichero, n, QStringLiteral("periodo \"%1\" no válido").arg(periodo));
            // Each period has one layout at most; lookups by period elsewhere take the first
            // match.
            for (const DisposicionFuente& d : m.disposiciones)
                if (d.periodo == periodo) fallo(fichero, n, QStringLiteral("periodo \"%1\" repetido").arg(periodo));
            m.disposiciones.push_back({n, periodo, diseno});
        } else if (clave == QLatin1String("hoja")) {
            const auto [num, titulo] = palabraYResto(resto);
            HojaFuente h;
            h.linea = n;
            // "2-4" opens page 2 and notes 4 as its last page; a plain "2" is a range of one page,
            // which adds no copies later.
            const qsizetype guion = num.indexOf(QLatin1Char('-'));
            h.numero = entero(guion < 0 ? num : num.left(guion), fichero, n, QStringLiteral("la hoja"));
            h.primera = h.numero;
            h.titulo = titulo;
            const int hasta = guion < 0 ? h.numero : entero(num.mid(guion + 1), fichero, n, QStringLiteral("la última hoja"));
            if (hasta < h.numero) fallo(fichero, n, QStringLiteral("hojas %1 al revés").arg(num));
            h.ultima = hasta;
            // An index is kept, not a pointer, because the list of pages keeps growing while the
            // file is read.
            rangos.push_back({static_cast<int>(m.hojas.size()), hasta});
            m.hojas.push_back(h);
        } else if (clave == QLatin1String("ranuras")) {
            // Page options must come before any heading or cell, so that whatever follows is read
            // with the page's settings complete.
            if (m.hojas.empty() || !m.hojas.back().celdas.empty() || !m.hojas.back().secciones.empty())
                fallo(fichero, n, QStringLiteral("\"ranuras\" va justo después de su hoja"));
            const auto [cuantas, paso] = palabraYResto(resto);
            m.hojas.back().ranuras = entero(cuantas, fichero, n, QStringLiteral("las ranuras"));
            m.hojas.back().paso = entero(paso, fichero, n, QStringLiteral("el paso de las casillas"));
            if (m.hojas.back().ranuras < 1 || m.hojas.back().paso < 1)
                fallo(fichero, n, QStringLiteral("ranuras <cuántas> <paso de las casillas>, ambos mayores que 0"));
        } else if (clave == QLatin1String("columnas") && !m.hojas.empty() && !m.hojas.back().secciones.empty() &&
                   m.hojas.back().secciones.back().primera == static_cast<int>(m.hojas.back().celdas.size())) {
            // Right after a heading: that section's own columns.
            const int c = entero(resto, fichero, n, QStringLiteral("las columnas"));
            if (c != 1 && c != 2) fallo(fichero, n, QStringLiteral("una sección tiene 1 o 2 columnas"));
            m.hojas.back().secciones.back().columnas = c;
        } else if (clave == QLatin1String("ayudas")) {
            if (m.hojas.empty() || !m.hojas.back().celdas.empty() || !m.hojas.back().secciones.empty())
                fallo(fichero, n, QStringLiteral("\"ayudas\" va justo después de su hoja"));
            if (resto != QLatin1String("primera")) fallo(fichero, n, QStringLiteral("\"ayudas\" lleva \"primera\""));
            if (m.hojas.back().ultima == m.hojas.back().primera)
                fallo(fichero, n, QStringLiteral("\"ayudas primera\" es de un rango de hojas"));
            m.hojas.back().ayudasPrimera = true;
        } else if (clave == QLatin1String("imagenes")) {
            if (m.hojas.empty() || !m.hojas.back().celdas.empty() || !m.hojas.back().secciones.empty())
                fallo(fichero, n, QStringLiteral("\"imagenes\" va justo después de su hoja"));
            if (resto != QLatin1String("propias")) fallo(fichero, n, QStringLiteral("imagenes propias"));
            if (m.hojas.back().ultima == m.hojas.back().numero)
                fallo(fichero, n, QStringLiteral("\"imagenes propias\" es de un rango de hojas"));
            m.hojas.back().imagenesPropias = true;
        } else if (clave == QLatin1String("columnas")) {
            if (m.hojas.empty() || !m.hojas.back().celdas.empty() || !m.hojas.back().secciones.empty())
                fallo(fichero, n, QStringLiteral("\"columnas\" va justo después de su hoja"));
            const int c = entero(resto, fichero, n, QStringLiteral("las columnas"));
            if (c != 1 && c != 2) fallo(fichero, n, QStringLiteral("una hoja tiene 1 o 2 columnas"));
            m.hojas.back().columnas = c;
        } else if (clave == QLatin1String("solo")) {
            if (m.hojas.empty() || !m.hojas.back().celdas.empty() || !m.hojas.back().secciones.empty())
                fallo(fichero, n, QStringLiteral("\"solo\" va justo después de su hoja"));
            for (const QString& p : resto.split(QLatin1Char(','), Qt::SkipEmptyParts))
                m.hojas.back().solo << p.trimmed();
        } else if (clave == QLatin1String("seccion")) {
            if (m.hojas.empty()) fallo(fichero, n, QStringLiteral("sección fuera de una hoja"));
            HojaFuente& h = m.hojas.back();
            // A heading remembers the index of the cell that will follow it. If 4 cells have been
            // read, primera is 4. The 0 means it has no column count of its own and follows the
            // page.
            h.secciones.push_back({n, resto, static_cast<int>(h.celdas.size()), 0});
        } else if (clave == QLatin1String("celda")) {
            if (m.hojas.empty()) fallo(fichero, n, QStringLiteral("celda fuera de una hoja"));
            const QStringList c = resto.split(QLatin1Char('|'));
            // Unused columns must still be present, though empty, because the fields are read by
            // their place in the line.
            if (c.size() != 12)
                fallo(fichero, n, QStringLiteral("una celda tiene 12 columnas separadas por \"|\" (hay %1)").arg(c.size()));
            CeldaFuente x;
            x.linea = n;
            x.casilla = entero(c[0], fichero, n, QStringLiteral("la casilla"));
            x.tipo = c[1].trimmed();
            x.numCar = entero(c[2], fichero, n, QStringLiteral("la longitud"));
            const QString acc = c[3].trimmed();
            if (acc == QStringLiteral("sí")) x.accesible = true;
            else if (acc == QLatin1String("no")) x.accesible = false;
            else fallo(fichero, n, QStringLiteral("accesible \"sí\" o \"no\""));
            x.calculo = c[4].trimmed();
            x.etiqueta = c[5].trimmed();
            x.texto = c[6].trimmed();
            x.registro = c[7].trimmed();
            if (x.registro.isEmpty()) fallo(fichero, n, QStringLiteral("falta el registro del diseño (\"-\" sin campo)"));
            // An "@" in the record marks a tie to a schema path, which has no field number or
            // position. They are refused, so that numbers typed there by mistake do not go
            // unnoticed.
            if (x.ligada() && x.registro.contains(QLatin1Char('@'))) {
                // A schema path: no Nº nor position; the attribute's length (0: any) and type.
                if (!c[8].trimmed().isEmpty() || !c[9].trimmed().isEmpty())
                    fallo(fichero, n, QStringLiteral("una celda ligada a una ruta de esquema no lleva Nº ni posición"));
                x.longitud = entero(c[10], fichero, n, QStringLiteral("la longitud del esquema"));
                x.tipoDiseno = c[11].trimmed();
            } else if (x.ligada()) {
                x.numero = entero(c[8], fichero, n, QStringLiteral("el Nº del campo"));
                x.posicion = entero(c[9], fichero, n, QStringLiteral("la posición"));
                x.longitud = entero(c[10], fichero, n, QStringLiteral("la longitud del diseño"));
                x.tipoDiseno = c[11].trimmed();
            } else if (!c[8].trimmed().isEmpty() || !c[9].trimmed().isEmpty() || !c[10].trimmed().isEmpty() ||
                       !c[11].trimmed().isEmpty()) {
                fallo(fichero, n, QStringLiteral("una celda sin campo del diseño no lleva Nº, posición, longitud ni tipo"));
            }
            static const QStringList tipos = QStringLiteral("A F N P D X n L").split(' ');
            if (!tipos.contains(x.tipo)) fallo(fichero, n, QStringLiteral("tipo de celda \"%1\" no válido").arg(x.tipo));
            if (x.texto.isEmpty()) fallo(fichero, n, QStringLiteral("falta el texto de la celda"));
            m.hojas.back().celdas.push_back(x);
            // Taken after push_back, as the cell that helps must be added to is the copy inside
            // the page, not the local x.
            ultima = &m.hojas.back().celdas.back();
        } else {
            fallo(fichero, n, QStringLiteral("palabra \"%1\" desconocida").arg(clave));
        }
    }
    // Repeated records: slot k is slot 0 with its boxes moved by k * paso and its
    // headings numbered; the sections follow the slots.
    for (HojaFuente& h : m.hojas) {
        if (h.ranuras == 0) continue;
        // Copies are needed because the page's own lists are emptied and filled again with every
        // slot, slot 0 included.
        const std::vector<CeldaFuente> base = h.celdas;
        const std::vector<SeccionFuente> secciones = h.secciones;
        h.celdas.clear();
        h.secciones.clear();
        for (int k = 0; k < h.ranuras; ++k) {
            const int desde = static_cast<int>(h.celdas.size());
            for (SeccionFuente s : secciones) {
                // Headings point at cells by index, so they move by the number of cells already
                // placed. With 4 cells per slot, a heading at index 2 becomes 6 in slot 1.
                s.primera += desde;
                s.titulo += QStringLiteral(" %1").arg(k + 1);
                h.secciones.push_back(s);
            }
            for (CeldaFuente c : base) {
                // The cell's own step goes before the page's. With a step of 10, box 3 is 3, 13
                // and 23 in slots 0, 1 and 2.
                c.casilla += k * (c.paso > 0 ? c.paso : h.paso);
                c.ranura = k;
                h.celdas.push_back(c);
            }
        }
    }
    // A range of pages: the same cells on each.
    for (auto it = rangos.rbegin(); it != rangos.rend(); ++it) {
        // Ranges are expanded from the last to the first, so that inserting pages does not shift
        // the indexes still to be used. The page is copied by value because insert may move the
        // vector and leave a reference to it dangling.
        const HojaFuente h = m.hojas[static_cast<std::size_t>(it->first)];
        for (int p = h.numero + 1; p <= it->second; ++p) {
            HojaFuente copia = h;
            copia.numero = p;
            // primera and ultima say which pages share one picture. By default the copies keep the
            // whole range; with pictures of their own, each stands alone.
            if (h.imagenesPropias) copia.primera = copia.ultima = p;
            // Under "ayudas primera" the copies keep their help text but are marked, and conAyuda
            // then treats their cells as having none.
            copia.sinAyudas = h.ayudasPrimera;
            m.hojas.insert(m.hojas.begin() + it->first + (p - h.numero), copia);
        }
        // Done after copying, since the loop above works from the unchanged page. It leaves the
        // first page as a range of one, like its copies.
        if (h.imagenesPropias) m.hojas[static_cast<std::size_t>(it->first)].ultima = h.numero;
    }
    if (m.codigo.isEmpty()) fallo(fichero, 1, QStringLiteral("falta \"modelo\""));
    if (m.titulo.isEmpty()) fallo(fichero, 1, QStringLiteral("falta \"titulo\""));
    if (!conClase) fallo(fichero, 1, QStringLiteral("falta \"clase\""));
    if (m.disposiciones.empty()) fallo(fichero, 1, QStringLiteral("falta \"disposicion\""));
    return m;
}

// ---- Grid ---------------------------------------------------------------------------------------

namespace {
// Rows 0 to 3 are the header band; the first heading or cell goes on row 5.
constexpr int kPrimeraFila = 5;
constexpr int kMargenDerecho = 11100;  // right edge of the cell frames
constexpr int kColumnas = 80;          // the text rendering's line width
constexpr int kAltoCelda = 210;  // a gap between the cells of two rows keeps their frames apart

// The right half of a two-column page starts here.
constexpr int kSegundaColumna = 5700;

// A text longer than this takes a row of its own, below its caption, so that
// all its characters fall inside the 80 text columns.
constexpr int kTextoLargo = 60;

// Sets the frame and the caption's start for one row; the caller chooses the row. columna is 0 or
// 1 for half a page and -1 for a whole one. The caption stays on the frame's row except for long
// texts, and disponer may still move it up afterwards.
void situar(CeldaFuente& c, int fila, int columna = -1) {
    c.y = fila * kAltoFila;
    c.yTexto = c.y;
    c.alto = kAltoCelda;
    c.xTexto = kPaso;
    if (columna >= 0) {
        // Half a page: the frame ends where the half does.
        const int desde = columna * kSegundaColumna;
        // The left half ends at 5400 and the right one at 5700 + 5700 - 300 = 11100, the same
        // right edge as on a whole-width row.
        const int derecha = desde + kSegundaColumna - 300;
        c.xTexto = desde + kPaso;
        // The width follows the character count within limits: a number of 2 characters still gets
        // 4 steps, and one of 30 gets 17. The frame is then pushed against the right edge of its
        // half.
        c.ancho = (esNumerico(c.tipo) ? std::clamp(c.numCar, 4, 17) : std::clamp(c.numCar, 2, 20)) * kPaso;
        c.x = derecha - c.ancho;
        return;
    }
    if (esNumerico(c.tipo)) {
        c.ancho = std::clamp(c.numCar, 4, 17) * kPaso;
        c.x = kMargenDerecho - c.ancho;
    } else if (c.numCar <= 20) {
        c.ancho = std::max(c.numCar, 2) * kPaso;
        c.x = kMargenDerecho - c.ancho;
    } else if (c.numCar > kTextoLargo) {
        // The caption goes to the row above, so the caller must have left that row free. disponer
        // does so by advancing two rows for these cells.
        c.yTexto = c.y - kAltoFila;
        c.x = std::max(0, (kColumnas - c.numCar) * kPaso);
        c.ancho = std::min(c.numCar * kPaso, kMargenDerecho - c.x);
    } else {
        // Long texts start further left, so that all their characters fall
        // inside the 80 columns.
        c.x = std::min(kMargenDerecho - c.numCar * kPaso, (kColumnas - c.numCar) * kPaso);
        // Keeps 20 steps at the left for the caption. This agrees with the 80 columns: the longest
        // text in this branch has 60 characters, and 20 + 60 is exactly 80.
        c.x = std::max(c.x, 20 * kPaso);
        c.ancho = kMargenDerecho - c.x;
    }
}
}  // namespace

// The size is set in pixels because fuenteQueCabe and disponerLeyenda read pixelSize() and reduce
// it step by step; Qt gives -1 there for a font sized in points.
QFont fuenteLeyendas() {
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setStyleHint(QFont::SansSerif);
    f.setPixelSize(10);
    return f;
}

// Gives the space for a cell's caption in pixels. Both the fitting test and the drawing use it, so
// what disponer accepts is what dibujarPagina has room for. The cell must have gone through
// situar.
QRect cajaLeyenda(const CeldaFuente& c) {
    const auto px = [](int twips) { return twips / kTwipsPixel; };
    // A caption on the frame's own row must stop one step before the frame. On a row of its own it
    // may run almost to the page's edge.
    const int finTexto = c.yTexto == c.y ? c.x - kPaso : kAnchoPagina - kPaso;
    const QRect fila(px(c.xTexto), px(c.yTexto), px(finTexto - c.xTexto), px(c.alto));
    // Five steps at the left are kept for the printed box number, even when the cell has none, so
    // that captions line up.
    const int anchoEtiqueta = px(5 * kPaso);
    return QRect(fila.left() + anchoEtiqueta, fila.top(), fila.width() - anchoEtiqueta, fila.height());
}

// Only a caption cut with an ellipsis counts as not fitting; two lines are fine. Comparing with
// the full text first keeps a caption that itself ends in an ellipsis from being taken for a cut
// one.
bool leyendaCabe(const CeldaFuente& c) {
    const Leyenda l = disponerLeyenda(fuenteLeyendas(), c.texto, cajaLeyenda(c).size());
    return l.lineas.size() != 1 || l.lineas[0] == c.texto || !l.lineas[0].endsWith(QChar(0x2026));
}

// Walks the cells of each page in order, with fila as the last row used. Every cell is first tried
// on a copy, so it can be placed another way if its caption does not fit. A page that is too long
// gives a message and still gets coordinates, which lets the caller show all errors together.
QStringList disponer(ModeloFuente& m) {
    QStringList errores;
    for (HojaFuente& h : m.hojas) {
        // Starts one row above the first usable one, because rows are taken by adding one before
        // use.
        int fila = kPrimeraFila - 1;
        std::size_t s = 0;
        int enSeccion = 0;  // cells placed since the last heading
        for (int i = 0; i < static_cast<int>(h.celdas.size()); ++i) {
            // A loop and not a single test, since several headings may stand before the same cell.
            while (s < h.secciones.size() && h.secciones[s].primera == i) {
                // The first heading goes on row 5 without a blank row above it. A second one right
                // after it skips row 6 and goes on 7.
                if (fila >= kPrimeraFila) ++fila;  // a blank row before a heading
                else fila = kPrimeraFila - 1;
                h.secciones[s++].y = ++fila * kAltoFila;
                enSeccion = 0;
            }
            CeldaFuente& c = h.celdas[i];
            // s already points past the current heading, so s - 1 is the section this cell belongs
            // to. A section without a count of its own, or a page without headings, uses the
            // page's.
            const int columnas = s > 0 && h.secciones[s - 1].columnas > 0 ? h.secciones[s - 1].columnas : h.columnas;
            if (columnas == 2) {
                if (!esNumerico(c.tipo) && c.numCar > 20)
                    errores << donde(m.fichero, c.linea) +
                                   QStringLiteral("un texto de más de 20 caracteres no cabe en media hoja");
                CeldaFuente media = c;
                // An even count opens a new row in the left half, and an odd one shares the
                // current row in the right half. fila itself moves only once the caption is known
                // to fit.
                situar(media, enSeccion % 2 == 0 ? fila + 1 : fila, enSeccion % 2);
                if (!leyendaCabe(media)) {
                    // Its caption would be cut in half a row: the cell takes a whole row
                    // (below its caption when even that is too short), and the next one
                    // starts a new pair.
                    situar(c, ++fila);
                    if (!leyendaCabe(c)) {
                        // The row just tried becomes the caption's and the cell goes one below.
                        // situar puts the caption back on the cell's row, so it is moved up again
                        // afterwards.
                        situar(c, ++fila);
                        c.yTexto = c.y - kAltoFila;
                    }
                    enSeccion = 0;
                    continue;
                }
                if (enSeccion % 2 == 0) ++fila;
                c = media;
            } else {
                // Tried on the next row without moving fila, because a failure needs two rows and
                // not one.
                CeldaFuente junto = c;
                situar(junto, fila + 1);
                // Texts over 60 characters take the two rows whatever their caption's length, as
                // their frame leaves no room beside it.
                if ((!esNumerico(c.tipo) && c.numCar > kTextoLargo) || !leyendaCabe(junto)) {
                    ++fila;  // the caption's row
                    situar(c, ++fila);
                    c.yTexto = c.y - kAltoFila;
                } else {
                    c = junto;
                    ++fila;
                }
            }
            ++enSeccion;
        }
        while (s < h.secciones.size()) h.secciones[s++].y = ++fila * kAltoFila;
        // Rows count from 0, so the number occupied is fila + 1.
        if (fila > kFilasPagina - 1)
            errores << donde(m.fichero, h.linea) +
                           QStringLiteral("la hoja %1 ocupa %2 filas; caben %3").arg(h.numero).arg(fila + 1).arg(kFilasPagina);
        // Adds the last row itself and a spare one below it. The row is capped so that an overfull
        // page does not give a height beyond the limit.
        h.alto = (std::min(fila, kFilasPagina - 1) + 2) * kAltoFila;
    }
    return errores;
}

// ---- Checks -------------------------------------------------------------------------------------

namespace {

struct Ref {
    int hoja = 0;
    int casilla = 0;
};

// A cell address is PPCCC, two digits of page and three of box: "02015" is page 2, box 15. Any
// other length or a character that is not a digit gives no value. Whether the cell exists is
// checked later, in comprobar.
std::optional<Ref> leerRef(const QString& t) {
    if (t.size() != 5) return std::nullopt;
    for (QChar c : t)
        if (!c.isDigit()) return std::nullopt;
    return Ref{t.left(2).toInt(), t.mid(2).toInt()};
}

// The cells a formula reads and, apart, those it only writes; the text of a
// malformed formula in `error`.
struct Operandos {
    std::vector<QString> lee;
    std::vector<QString> escribe;
    QString error;
};

// "02015X|02016P" is two tests and adds 02015 and 02016 to the cells read. Reading stops at the
// first malformed test, whose message is left in the error.
void cadenaCondiciones(const QString& t, Operandos& o) {
    for (const QString& prueba : t.split(QLatin1Char('|'))) {
        if (prueba.size() != 6 || !QStringLiteral("XBPN0D").contains(prueba.at(5))) {
            o.error = QStringLiteral("condición \"%1\" no válida (PPCCC y una letra X, B, P, N, 0, D)").arg(prueba);
            return;
        }
        o.lee.push_back(prueba.left(5));
    }
}

// Each term is an operator and an address: "+01005-01006" reads boxes 5 and 6 of page 1. A leading
// N is dropped before the length is tested, as it would upset the groups of six.
void terminosF(QString p, Operandos& o) {
    if (p.startsWith(QLatin1Char('N'))) p = p.mid(1);
    if (p.isEmpty() || p.size() % 6 != 0) {
        o.error = QStringLiteral("fórmula \"%1\": términos de seis caracteres").arg(p);
        return;
    }
    for (qsizetype i = 0; i < p.size(); i += 6) {
        const QString t = p.mid(i, 6);
        if (!QStringLiteral("+-*%").contains(t.at(0)) || !leerRef(t.mid(1))) {
            o.error = QStringLiteral("término \"%1\" no válido").arg(t);
            return;
        }
        o.lee.push_back(t.mid(1));
    }
}

const QStringList kFunciones = QStringLiteral(
    "000 099 999 001 002 003 004 005 006 007 008 009 010 011 012 013 050 051 052").split(' ');

// Finds out which cells a calculation depends on, without computing anything. The letter before
// "=" picks the syntax. Errors are returned, not thrown, so comprobar can add the line and carry
// on with the other cells.
Operandos operandos(const QString& calculo, const QString& modelo, const Columnas& columnas) {
    Operandos o;
    if (calculo.isEmpty()) return o;
    if (calculo.size() < 2 || calculo.at(1) != QLatin1Char('=')) {
        o.error = QStringLiteral("cálculo \"%1\": una letra, \"=\" y el contenido").arg(calculo);
        return o;
    }
    const QChar clase = calculo.at(0);
    const QString p = calculo.mid(2);
    if (clase == QLatin1Char('F')) {
        terminosF(p, o);
    } else if (clase == QLatin1Char('D')) {
        if (p.startsWith(QLatin1Char('X'))) {
            cadenaCondiciones(p.mid(1), o);
        } else if (p.startsWith(QLatin1Char('%'))) {
            // In "%01005*21,5" the address takes characters 1 to 5, the next character is skipped,
            // and the factor starts at 7. The shortest valid content is thus 8 characters.
            if (p.size() < 8 || !leerRef(p.mid(1, 5))) {
                o.error = QStringLiteral("porcentaje \"%1\" no válido").arg(p);
                return o;
            }
            o.lee.push_back(p.mid(1, 5));
            const QString factor = p.mid(7);
            // A C in the factor means that it comes from another cell, whose address follows it;
            // that cell then counts as read too. Without it the factor must be a plain number.
            if (factor.contains(QLatin1Char('C'))) {
                const QString r = factor.mid(factor.indexOf(QLatin1Char('C')) + 1);
                if (!leerRef(r)) o.error = QStringLiteral("porcentaje \"%1\": factor no válido").arg(p);
                else o.lee.push_back(r);
            } else {
                bool ok = false;
                QString(factor).replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
                if (!ok) o.error = QStringLiteral("porcentaje \"%1\": factor no válido").arg(p);
            }
        }
    } else if (clase == QLatin1Char('C')) {
        QString dato = p;
        const qsizetype bar = p.indexOf(QLatin1Char('|'));
        // What follows the first bar is a set of conditions; what comes before it names the data.
        // The conditions go first, so that the cells they read are noted even when the data is a
        // special code.
        if (bar >= 0) {
            dato = p.left(bar);
            cadenaCondiciones(p.mid(bar + 1), o);
            if (!o.error.isEmpty()) return o;
        }
        static const QStringList especiales = QStringLiteral("098 45 46 65 66").split(' ');
        if (especiales.contains(dato)) {
            if (dato != QLatin1String("098") && modelo != QLatin1String("303") && modelo != QLatin1String("115"))
                o.error = QStringLiteral("el dato \"%1\" solo lo dan los modelos 303 y 115").arg(dato);
            return o;
        }
        for (const QString& pieza : dato.split(QLatin1Char('+'))) {
            // Pieces that start with "@" are accepted as they are, without looking them up among
            // the columns.
            if (pieza.startsWith(QLatin1Char('@'))) continue;
            // Case is folded here as columnasDe does with the names it collects, so upper and
            // lower case in the calculation make no difference.
            if (!columnas.contains(pieza.trimmed().toCaseFolded())) {
                o.error = QStringLiteral("\"%1\" no es una columna de Contribuyentes ni de Socios").arg(pieza);
                return o;
            }
        }
    } else if (clase == QLatin1Char('E')) {
        const QString codigo = p.left(3);
        if (!kFunciones.contains(codigo)) {
            o.error = QStringLiteral("función \"%1\" desconocida").arg(codigo);
            return o;
        }
        if (codigo == QLatin1String("052") && modelo != QLatin1String("303")) {
            o.error = QStringLiteral("la función 052 es del modelo 303");
            return o;
        }
        // The code is in the list of functions, yet it gets its own message, which tells more than
        // "unknown" would.
        if (codigo == QLatin1String("004")) {
            o.error = QStringLiteral("la función 004 necesita una escala del modelo, y no hay ninguna");
            return o;
        }
        QString args = p.mid(3);
        QString tras;
        const qsizetype bar = args.indexOf(QLatin1Char('|'));
        if (bar >= 0) {
            tras = args.mid(bar + 1);
            args = args.left(bar);
        }
        // After the three-character code comes either nothing or a comma. Without this test,
        // mid(1) below would silently swallow the first character of an argument.
        if (!args.isEmpty() && !args.startsWith(QLatin1Char(','))) {
            o.error = QStringLiteral("función \"%1\": una coma tras el código").arg(p);
            return o;
        }
        QStringList lista = args.mid(1).split(QLatin1Char(','), Qt::SkipEmptyParts);
        // The first argument of 999 is a condition, not an address, so it is taken off the list
        // before the rest is read as cells.
        if (codigo == QLatin1String("999") && !lista.isEmpty()) {
            cadenaCondiciones(lista.takeFirst(), o);
            if (!o.error.isEmpty()) return o;
        }
        for (int i = 0; i < lista.size(); ++i) {
            const QString a = lista[i].trimmed();
            const auto r = leerRef(a);
            if (!r) {
                o.error = QStringLiteral("argumento \"%1\" no es una casilla PPCCC").arg(a);
                return o;
            }
            // The argument must still look like an address, since that was tested just above; it
            // is only kept out of the cells read.
            if (codigo == QLatin1String("009") && i == 1) continue;  // a selector, not a cell
            // With page 0 the fourth argument of these functions is not a cell. With any other
            // page it is checked like the rest.
            if ((codigo == QLatin1String("007") || codigo == QLatin1String("013")) && i == 3 && r->hoja == 0) continue;
            o.lee.push_back(a);
        }
        if (!tras.isEmpty()) {
            // What follows the bar depends on the function: 003 has a formula whose cells are
            // read, 005 a list of cells it writes. "005,01010|01011,01012" reads box 10 and writes
            // 11 and 12.
            if (codigo == QLatin1String("003")) {
                if (!tras.startsWith(QLatin1String("F="))) o.error = QStringLiteral("003: tras la barra va \"F=\"");
                else terminosF(tras.mid(2), o);
            } else if (codigo == QLatin1String("005")) {
                for (const QString& a : tras.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
                    if (!leerRef(a.trimmed())) o.error = QStringLiteral("argumento \"%1\" no es una casilla PPCCC").arg(a);
                    else o.escribe.push_back(a.trimmed());
                }
            } else {
                o.error = QStringLiteral("la función %1 no lleva barra").arg(codigo);
            }
        }
        // This function reads four fixed cells that its text does not name. Adding them makes
        // comprobar verify that they exist and come earlier, as with written arguments.
        if (codigo == QLatin1String("052"))
            for (const char* r : {"05057", "05058", "05061", "05064"}) o.lee.push_back(QString::fromLatin1(r));
    } else {
        o.error = QStringLiteral("clase de cálculo \"%1\" desconocida").arg(clase);
    }
    return o;
}

// Type against the design.
QString tipoContraDiseno(const CeldaFuente& c) {
    // An empty result means that type and length agree. Texts must match the design's length
    // exactly; for numbers the expected cell type is worked out from kind, length and help text,
    // and then compared.
    const QString& d = c.tipoDiseno;
    if (d == QLatin1String("An") || d == QLatin1String("A")) {
        // A one-character text that the writers read as a number (309's period digit).
        if (c.tipo == QLatin1String("n") && c.longitud == 1 && c.numCar == 1) return {};
        if (c.tipo != QLatin1String("A") && c.tipo != QLatin1String("F"))
            return QStringLiteral("el diseño da un texto (%1): tipo A o F, no %2").arg(d, c.tipo);
        if (c.numCar != c.longitud)
            return QStringLiteral("texto de %1 caracteres en el diseño; NumCar %2").arg(c.longitud).arg(c.numCar);
        return {};
    }
    if (d != QLatin1String("Num") && d != QLatin1String("N")) return QStringLiteral("tipo de diseño \"%1\" desconocido").arg(d);
    // Other lengths: an amount when the design's content gives decimals
    // ("8 enteros y 2 decimales"), a whole number otherwise.
    const bool decimales = c.ayuda.contains(QLatin1String("decimales"));
    // The annual returns give their amounts in fewer digits (13 to 16, cents
    // included) and say they are in euros.
    const bool importe = c.longitud >= 13 && c.ayuda.contains(QLatin1String("euros"), Qt::CaseInsensitive);
    QString quiere;
    // The order of the tests decides. "Num" gives P with 17 digits, D with 5, D with 8 when the
    // help speaks of decimals, and n with 8 otherwise. A signed "N" that is neither an amount nor
    // has decimals has no matching cell type.
    if (c.longitud == 17 || importe) quiere = d == QLatin1String("N") ? QStringLiteral("N") : QStringLiteral("P");
    else if (c.longitud == 5 || decimales) quiere = QStringLiteral("D");
    else if (d == QLatin1String("Num")) quiere = QStringLiteral("n");
    else return QStringLiteral("número con signo de %1 cifras: sin tipo de celda").arg(c.longitud);
    if (c.tipo != quiere)
        return QStringLiteral("el diseño da %1 de %2 cifras: tipo %3, no %4").arg(d).arg(c.longitud).arg(quiere, c.tipo);
    // The cell may hold a few characters more than the design's digits: up to 22 for a field of
    // 17, and up to 6 for one of 5.
    if (c.numCar > c.longitud + (c.longitud == 17 || importe ? 5 : 1))
        return QStringLiteral("NumCar %1 mayor que el campo del diseño (%2)").arg(c.numCar).arg(c.longitud);
    return {};
}

}  // namespace

// Expects a model that has been through disponer, because the last block tests the coordinates. It
// checks the layouts and pages first, then each layout period on its own, since the same page may
// serve several, and finally the grid. An empty list means that nothing was found.
QStringList comprobar(const ModeloFuente& m, const Columnas& columnas) {
    QStringList e;
    const auto error = [&](int linea, const QString& que) { e << donde(m.fichero, linea) + que; };

    for (const DisposicionFuente& d : m.disposiciones) {
        if (d.diseno != kSinDiseno && !m.diseno(d.diseno))
            error(d.linea, QStringLiteral("diseño \"%1\" no declarado").arg(d.diseno));
        // One comparison covers both mistakes: an annual model with a period other than "A", and a
        // periodic one with "A".
        if (m.anual != (d.periodo == QLatin1String("A")))
            error(d.linea, m.anual ? QStringLiteral("un modelo anual tiene la disposición \"A\"")
                                   : QStringLiteral("un modelo periódico no tiene la disposición \"A\""));
    }
    if (!m.anual) {
        bool uno = false;
        for (const DisposicionFuente& d : m.disposiciones) uno = uno || d.periodo == QLatin1String("1");
        if (!uno) error(1, QStringLiteral("un modelo periódico necesita la disposición \"1\", la que sirve a los demás periodos"));
    }
    for (const HojaFuente& h : m.hojas) {
        if (h.numero < 1 || h.numero > 61) error(h.linea, QStringLiteral("hoja %1 fuera de 1..61").arg(h.numero));
        if (h.celdas.size() > 200) error(h.linea, QStringLiteral("la hoja %1 tiene %2 celdas; caben 200").arg(h.numero).arg(h.celdas.size()));
        for (const QString& p : h.solo) {
            bool hay = false;
            for (const DisposicionFuente& d : m.disposiciones) hay = hay || d.periodo == p;
            if (!hay) error(h.linea, QStringLiteral("\"solo\" nombra el periodo \"%1\", que no es una disposición").arg(p));
        }
    }

    for (const DisposicionFuente& d : m.disposiciones) {
        const auto hojas = m.hojasDe(d.periodo);
        const QString en = QStringLiteral(" (disposición \"%1\")").arg(d.periodo);
        // The emptiness test comes first because front() needs an element. Without a first page
        // with cells the remaining checks of this period are skipped.
        if (hojas.empty() || hojas.front()->numero != 1 || hojas.front()->celdas.empty()) {
            error(d.linea, QStringLiteral("la disposición \"%1\" no tiene la celda 0 de la hoja 1").arg(d.periodo));
            continue;
        }
        // Comparing neighbours is enough, because hojasDe returns the pages sorted by number.
        for (std::size_t i = 1; i < hojas.size(); ++i)
            if (hojas[i]->numero == hojas[i - 1]->numero)
                error(hojas[i]->linea, QStringLiteral("hoja %1 repetida%2").arg(hojas[i]->numero).arg(en));
        // Pass order: (page, slot).
        QHash<int, std::pair<int, int>> orden;  // page*1000+box -> (page, slot)
        for (const HojaFuente* h : hojas) {
            QHash<int, int> vistas;
            for (int s = 0; s < static_cast<int>(h->celdas.size()); ++s) {
                const CeldaFuente& c = h->celdas[s];
                if (c.casilla < 0 || c.casilla > 200) {
                    error(c.linea, QStringLiteral("casilla %1 fuera de 0..200").arg(c.casilla));
                    continue;
                }
                // The first cell with a number keeps its place in the order; a repeated one is
                // reported and not entered.
                if (vistas.contains(c.casilla)) {
                    error(c.linea, QStringLiteral("casilla %1 repetida en la hoja %2 (línea %3)")
                                       .arg(c.casilla).arg(h->numero).arg(vistas.value(c.casilla)));
                    continue;
                }
                vistas.insert(c.casilla, c.linea);
                orden.insert(h->numero * 1000 + c.casilla, {h->numero, s});
            }
        }
        int formulas = 0, textos = 0;
        QHash<QString, int> campos;  // record + Nº -> line
        for (const HojaFuente* h : hojas) {
            for (int s = 0; s < static_cast<int>(h->celdas.size()); ++s) {
                const CeldaFuente& c = h->celdas[s];
                if (!c.calculo.isEmpty()) ++formulas;
                if (conAyuda(*h, c)) ++textos;
                const Operandos o = operandos(c.calculo, m.codigo, columnas);
                if (!o.error.isEmpty()) error(c.linea, o.error);
                const auto comprobarRef = [&](const QString& r, bool leida) {
                    const Ref ref = *leerRef(r);
                    const auto it = orden.constFind(ref.hoja * 1000 + ref.casilla);
                    if (it == orden.cend()) {
                        error(c.linea, QStringLiteral("%1 no es una casilla de esta disposición%2").arg(r, en));
                        return;
                    }
                    // A cell comes earlier if its page is lower or, on the same page, its slot is
                    // not higher. The equal case lets a calculation name its own cell.
                    const bool antes = it->first < h->numero || (it->first == h->numero && it->second <= s);
                    // There is a first character to read, because references come only from a
                    // calculation that is not empty.
                    const QChar clase = c.calculo.at(0);
                    // Only these kinds need their operands computed beforehand. For the C kind, a
                    // cell further on is accepted if it exists.
                    const bool ordenado = clase == QLatin1Char('F') || clase == QLatin1Char('E') ||
                                          c.calculo.startsWith(QLatin1String("D=%")) ||
                                          c.calculo.startsWith(QLatin1String("D=X"));
                    if (leida && ordenado && !antes)
                        error(c.linea, QStringLiteral("%1 va después de esta celda en el recálculo%2").arg(r, en));
                };
                for (const QString& r : o.lee) comprobarRef(r, true);
                // Cells that are only written have to exist, but they may stand before or after
                // this one.
                for (const QString& r : o.escribe) comprobarRef(r, false);

                // The result of a formula would replace whatever was typed, so its cell must not
                // be open to typing. Function 003 is left out of this rule.
                const bool formula = c.calculo.startsWith(QLatin1String("F=")) ||
                                     (c.calculo.startsWith(QLatin1String("E=")) && !c.calculo.startsWith(QLatin1String("E=003")));
                if (formula && c.accesible) error(c.linea, QStringLiteral("una celda con fórmula no es accesible"));
                if (c.ligada() && d.diseno == kSinDiseno) {
                    error(c.linea, QStringLiteral("la disposición \"%1\" no tiene diseño: la celda no se liga").arg(d.periodo));
                } else if (c.ligada()) {
                    // Schema ties are checked against their schema (comprobarEsquemas).
                    const QString t = c.registro.contains(QLatin1Char('@')) ? QString() : tipoContraDiseno(c);
                    if (!t.isEmpty()) error(c.linea, t);
                    // A record repeated on several pages is tied once on each.
                    const QString clave = QString::number(h->numero) + QLatin1Char('/') + c.registro + QLatin1Char('#') +
                                          QString::number(c.numero) + QLatin1Char('@') + QString::number(c.posicion) +
                                          QLatin1Char('/') + QString::number(c.ranura);
                    if (campos.contains(clave))
                        error(c.linea, QStringLiteral("el campo %1 Nº %2 ya está ligado en la línea %3%4")
                                           .arg(c.registro).arg(c.numero).arg(campos.value(clave)).arg(en));
                    else
                        campos.insert(clave, c.linea);
                } else if (!c.etiqueta.isEmpty()) {
                    // A printed box number on an untied cell is reported, also in a layout without
                    // a design.
                    error(c.linea, QStringLiteral("la casilla %1 del impreso no tiene campo del diseño").arg(c.etiqueta));
                }
            }
        }
        if (formulas > 1601) error(d.linea, QStringLiteral("%1 fórmulas; caben 1601%2").arg(formulas).arg(en));
        if (textos > 1601) error(d.linea, QStringLiteral("%1 ayudas; caben 1601%2").arg(textos).arg(en));
    }
    // The grid: inside the page and the 80 text columns, multiples of 15.
    for (const HojaFuente& h : m.hojas) {
        for (const CeldaFuente& c : h.celdas) {
            // Both the frame and its characters must fit: 60 characters from column 20 end at 80
            // and pass, while from column 21 they do not. The row has to fall on the grid and
            // within the page.
            const bool fuera = c.x < 0 || c.x + c.ancho > kAnchoPagina || c.x % kPaso != 0 ||
                               c.x / kPaso + std::min(c.numCar, kColumnas) > kColumnas ||
                               c.y % kAltoFila != 0 || c.y / kAltoFila >= kFilasPagina;
            if (fuera) error(c.linea, QStringLiteral("la celda no cabe en la rejilla de la hoja"));
            for (int v : {c.x, c.y, c.ancho, c.alto})
                if (v % 15 != 0) error(c.linea, QStringLiteral("posición que no es múltiplo de 15 twips"));
        }
    }
    return e;
}

// ---- Addresses ----------------------------------------------------------------------------------

namespace {
// The cell types that hold each kind of value; empty = any cell.
QStringList tiposDeClase(const QString& clase) {
    // The lists are wider than one type because an address states what kind of value it holds, not
    // how the form declares it. Classes that are not listed here, such as date, give an empty
    // list, and the caller then skips the type test.
    if (clase == QLatin1String("amount")) return {QStringLiteral("N"), QStringLiteral("P"), QStringLiteral("D")};
    if (clase == QLatin1String("rate"))
        return {QStringLiteral("D"), QStringLiteral("N"), QStringLiteral("P"), QStringLiteral("n")};
    if (clase == QLatin1String("number") || clase == QLatin1String("numeric"))
        return {QStringLiteral("N"), QStringLiteral("P"), QStringLiteral("D"), QStringLiteral("n"), QStringLiteral("X")};
    if (clase == QLatin1String("text") || clase == QLatin1String("mark")) return {QStringLiteral("A"), QStringLiteral("F")};
    return {};
}
const QStringList kClases = QStringLiteral("amount rate number numeric text mark date zero any").split(' ');
}  // namespace

TablaDirecciones leerDirecciones(const QString& ruta) {
    QFile f(ruta);
    if (!f.open(QIODevice::ReadOnly)) throw ErrorFuente(ruta + QStringLiteral(": no se puede leer"));
    return analizarDirecciones(QString::fromUtf8(f.readAll()), ruta);
}

// Each line has model, page or pages, box, value class and meaning, separated by tabs. Only the
// form of the data is tested here; whether the boxes exist is for comprobarDirecciones.
TablaDirecciones analizarDirecciones(const QString& texto, const QString& fichero) {
    TablaDirecciones t;
    t.fichero = fichero;
    const QStringList lineas = texto.split(QLatin1Char('\n'));
    for (int i = 0; i < lineas.size(); ++i) {
        const int n = i + 1;
        QString l = lineas[i];
        if (l.endsWith(QLatin1Char('\r'))) l.chop(1);
        // Unlike in the form source, a # counts as a comment only in the first column.
        if (l.trimmed().isEmpty() || l.startsWith(QLatin1Char('#'))) continue;
        const QStringList c = l.split(QLatin1Char('\t'));
        if (c.size() != 5) fallo(fichero, n, QStringLiteral("una dirección tiene 5 columnas separadas por tabuladores (hay %1)").arg(c.size()));
        DireccionFuente d;
        d.linea = n;
        d.modelo = c[0].trimmed();
        if (d.modelo.size() != 3) fallo(fichero, n, QStringLiteral("el código del modelo tiene tres caracteres"));
        const QString hojas = c[1].trimmed();
        const qsizetype guion = hojas.indexOf(QLatin1Char('-'));
        d.desde = entero(guion < 0 ? hojas : hojas.left(guion), fichero, n, QStringLiteral("la hoja"));
        // A single page is stored as a range of one, so "3" gives 3 to 3 and later loops need no
        // special case.
        d.hasta = guion < 0 ? d.desde : entero(hojas.mid(guion + 1), fichero, n, QStringLiteral("la última hoja"));
        if (d.desde < 1 || d.hasta < d.desde || d.hasta > 61) fallo(fichero, n, QStringLiteral("hojas \"%1\" fuera de 1..61").arg(hojas));
        d.casilla = entero(c[2], fichero, n, QStringLiteral("la casilla"));
        d.clase = c[3].trimmed();
        if (!kClases.contains(d.clase)) fallo(fichero, n, QStringLiteral("clase de valor \"%1\" desconocida").arg(d.clase));
        d.significado = c[4].trimmed();
        t.filas.push_back(d);
    }
    return t;
}

// Looks up each address on every page of its range and in every layout period that has the page. A
// missing box is reported at the table's line, but a wrong type at the line of the cell in the
// form source, with the table's line added in brackets.
QStringList comprobarDirecciones(const std::vector<ModeloFuente>& modelos, const TablaDirecciones& t) {
    QStringList e;
    for (const DireccionFuente& d : t.filas) {
        const auto m = std::find_if(modelos.begin(), modelos.end(), [&](const ModeloFuente& x) { return x.codigo == d.modelo; });
        // The table may name models that were not passed in; those lines are left alone.
        if (m == modelos.end()) continue;
        const QString uso = QStringLiteral("(%1:%2: %3)").arg(t.fichero).arg(d.linea).arg(d.significado);
        const QStringList tipos = tiposDeClase(d.clase);
        for (int p = d.desde; p <= d.hasta; ++p) {
            // A period without the page is no error in itself. The page is reported as missing
            // only if no period of the model has it.
            bool conHoja = false;
            for (const DisposicionFuente& disp : m->disposiciones) {
                for (const HojaFuente* h : m->hojasDe(disp.periodo)) {
                    if (h->numero != p) continue;
                    conHoja = true;
                    const auto c = std::find_if(h->celdas.begin(), h->celdas.end(),
                                                [&](const CeldaFuente& x) { return x.casilla == d.casilla; });
                    if (c == h->celdas.end())
                        e << donde(t.fichero, d.linea) +
                                 QStringLiteral("el modelo %1 no tiene la casilla %2 en la hoja %3 (disposición \"%4\"): %5")
                                     .arg(d.modelo).arg(d.casilla).arg(p).arg(disp.periodo, d.significado);
                    else if (!tipos.isEmpty() && !tipos.contains(c->tipo))
                        e << donde(m->fichero, c->linea) +
                                 QStringLiteral("la casilla %1 de la hoja %2 es de tipo %3 y ha de guardar un valor \"%4\" %5")
                                     .arg(d.casilla).arg(p).arg(c->tipo, d.clase, uso);
                }
            }
            if (!conHoja)
                e << donde(t.fichero, d.linea) +
                         QStringLiteral("el modelo %1 no tiene la hoja %2: %3").arg(d.modelo).arg(p).arg(d.significado);
        }
    }
    // One page may serve several periods, and the message about a wrong type does not name the
    // period, so it would come out once for each.
    e.removeDuplicates();
    return e;
}

// Joins the columns of the named tables from every schema source into one set. A table that a
// source lacks is skipped without an error. Names are case-folded, so whoever looks one up has to
// fold it too.
Columnas columnasDe(const QStringList& fuentesEsquema, const QStringList& tablas) {
    Columnas r;
    for (const QString& ruta : fuentesEsquema) {
        const db::FuenteEsquema f = db::leerFuenteEsquema(ruta);
        for (const QString& t : tablas)
            if (const db::TableDef* d = f.tabla(t))
                for (const db::FieldDef& c : d->fields) r.insert(c.name.toCaseFolded());
    }
    return r;
}

// ---- Pictures -----------------------------------------------------------------------------------

QString nombrePagina(const ModeloFuente& m, const QString& periodo, int hoja) {
    // Model 303, period "1", page 2 gives "303E102.JPG". The page always takes at least two
    // digits.
    return m.codigo + QLatin1Char('E') + periodo + QStringLiteral("%1").arg(hoja, 2, 10, QLatin1Char('0')) +
           QStringLiteral(".JPG");
}

// Takes off one pixel at a time and stops at the minimum even if the text is still too wide, so
// the caller has to measure again.
QFont fuenteQueCabe(const QFont& fuente, const QString& texto, int ancho, int minimo) {
    QFont f = fuente;
    while (f.pixelSize() > minimo && QFontMetrics(f).horizontalAdvance(texto) > ancho) f.setPixelSize(f.pixelSize() - 1);
    return f;
}

// Tries three ways in turn: one line, shrinking down to the minimum; two lines; and one line cut
// with an ellipsis. The chosen face is returned with the lines, because drawing them in another
// would undo the fit.
Leyenda disponerLeyenda(const QFont& fuente, const QString& texto, const QSize& caja, int minimo) {
    const QFont f = fuenteQueCabe(fuente, texto, caja.width(), minimo);
    const QFontMetrics fm(f);
    if (fm.horizontalAdvance(texto) <= caja.width()) return {f, {texto}};
    // Two lines, cut between words, in the largest face that fits them.
    const QStringList palabras = texto.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    // Starts again from the full size, not from the shrunken face, because two lines may fit in a
    // larger one than a single line needs.
    for (QFont d = fuente; d.pixelSize() >= minimo; d.setPixelSize(d.pixelSize() - 1)) {
        const QFontMetrics m(d);
        if (2 * m.height() > caja.height()) continue;
        qsizetype n = 0;
        // Counts how many words fit on the first line, measured joined, since the blanks have a
        // width too.
        while (n < palabras.size() && m.horizontalAdvance(palabras.mid(0, n + 1).join(QLatin1Char(' '))) <= caja.width())
            ++n;
        // With n at 0 not even the first word fits, and a smaller face is tried. If all the words
        // fit, nothing is left for a second line.
        if (n == 0 || n == palabras.size()) continue;
        const QString resto = palabras.mid(n).join(QLatin1Char(' '));
        if (m.horizontalAdvance(resto) <= caja.width()) return {d, {palabras.mid(0, n).join(QLatin1Char(' ')), resto}};
    }
    // f is already the smallest face allowed, so the cut loses as few letters as possible.
    // leyendaCabe recognises this case by the ellipsis.
    return {f, {fm.elidedText(texto, Qt::ElideRight, caja.width())}};
}

namespace {

// A legend on its row: whole in a smaller face where it is longer than the row,
// on two lines where it has their height.
void escribirLeyenda(QPainter& p, const QRect& r, const QFont& fuente, const QString& texto) {
    const Leyenda l = disponerLeyenda(fuente, texto, r.size());
    p.setFont(l.fuente);
    const int alto = QFontMetrics(l.fuente).height();
    // Centres the block of lines in the row: two lines of 12 in a height of 30 leave 6, so the
    // first starts 3 pixels down.
    int y = r.top() + (r.height() - alto * int(l.lineas.size())) / 2;
    for (const QString& linea : l.lineas) {
        p.drawText(QRect(r.left(), y, r.width(), alto), Qt::AlignLeft | Qt::AlignVCenter, linea);
        y += alto;
    }
    // Puts back the caller's font, as the painter keeps whichever was set last.
    p.setFont(fuente);
}

}  // namespace

// Draws the fixed part of the page: header band, headings, captions and empty frames, but no
// values. It reads the coordinates and the height that disponer left in the page, so that has to
// run first.
QImage dibujarPagina(const ModeloFuente& m, const QString& periodo, const HojaFuente& h) {
    // Whole-number division drops any fraction of a pixel. Every coordinate goes through it, which
    // keeps frames and captions consistent.
    const auto px = [](int twips) { return twips / kTwipsPixel; };
    QImage img(px(kAnchoPagina), px(h.alto), QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    p.setRenderHint(QPainter::TextAntialiasing);
    const QFont normal = fuenteLeyendas();
    QFont negrita = normal;
    negrita.setBold(true);
    QFont titulo = negrita;
    titulo.setPixelSize(13);

    // Header band: model and title, page, the design the boxes follow.
    const QString diseno = [&] {
        // A period marked as having no design gets a fixed sentence, and this is tested before
        // looking an id up. A design with a schema gets a different opening text. If nothing
        // matches, the line stays empty.
        for (const DisposicionFuente& d : m.disposiciones)
            if (d.periodo == periodo && d.diseno == kSinDiseno)
                return QStringLiteral("Impreso propio del programa: sus casillas no siguen ningún diseño de registro");
        for (const DisposicionFuente& d : m.disposiciones)
            if (d.periodo == periodo)
                if (const DisenoFuente* f = m.diseno(d.diseno))
                    return (f->esquema.isEmpty() ? QStringLiteral("Casillas según el diseño de registro: ")
                                                 : QStringLiteral("Casillas según el esquema de presentación: ")) +
                           f->texto;
        return QString();
    }();
    const QRect banda(px(kPaso), px(kAltoFila / 2), px(kAnchoPagina - 2 * kPaso), px(4 * kAltoFila) - 2);
    p.fillRect(banda, QColor(232, 236, 242));
    p.setPen(QColor(60, 60, 60));
    p.drawRect(banda);
    p.setPen(Qt::black);
    p.setFont(titulo);
    const int margen = banda.left() + 8;
    const int anchoBanda = banda.width() - 16;
    p.drawText(QRect(margen, banda.top() + 3, anchoBanda, 17), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("Modelo %1").arg(m.codigo));
    p.setFont(negrita);
    // Shares its rectangle with the model's name: one is aligned left and the other right. A
    // picture that serves a range names all its pages, and a page with its own picture names just
    // itself.
    p.drawText(QRect(margen, banda.top() + 3, anchoBanda, 17), Qt::AlignRight | Qt::AlignVCenter,
               (h.ultima > h.primera ? QStringLiteral("Hojas %1 a %2").arg(h.primera).arg(h.ultima)
                                     : QStringLiteral("Hoja %1").arg(h.numero)) +
                   (h.titulo.isEmpty() ? QString() : QStringLiteral(" · ") + h.titulo));
    p.setFont(normal);
    escribirLeyenda(p, QRect(margen, banda.top() + 22, anchoBanda, 14), normal, m.titulo);
    escribirLeyenda(p, QRect(margen, banda.top() + 38, anchoBanda, 14), normal,
                    diseno);

    for (const SeccionFuente& s : h.secciones) {
        p.setFont(negrita);
        p.setPen(Qt::black);
        const QRect r(px(kPaso), px(s.y), px(kAnchoPagina - 2 * kPaso), px(kAltoFila));
        p.drawText(r, Qt::AlignLeft | Qt::AlignVCenter, s.titulo);
        p.setPen(QColor(120, 120, 120));
        p.drawLine(r.left(), r.bottom(), r.right(), r.bottom());
    }
    for (const CeldaFuente& c : h.celdas) {
        const QRect marco(px(c.x), px(c.y), px(c.ancho), px(c.alto));
        const QRect leyenda = cajaLeyenda(c);
        p.setFont(negrita);
        p.setPen(Qt::black);
        if (!c.etiqueta.isEmpty())
            p.drawText(QRect(px(c.xTexto), leyenda.top(), leyenda.left() - px(c.xTexto), leyenda.height()),
                       Qt::AlignLeft | Qt::AlignVCenter, c.etiqueta);
        p.setFont(normal);
        escribirLeyenda(p, leyenda, normal, c.texto);
        // The panel clears a cell's rectangle (one pixel more above and to the
        // right) before it writes the value: the frame lines lie just outside it.
        p.setPen(QColor(90, 110, 150));
        p.drawRect(marco.adjusted(-1, -2, 1, 0));
    }
    // The painter is closed before the image is handed back, because a QPainter must not stay
    // active on a device that leaves the function.
    p.end();
    return img;
}

// ---- Rows ---------------------------------------------------------------------------------------

bool conAyuda(const HojaFuente& h, const CeldaFuente& c) {
    // Counts a help of nothing but blanks as none. The checks, the common helps and the rows all
    // ask this function, so the three agree on which cells have one.
    return !c.ayuda.trimmed().isEmpty() && !h.sinAyudas;
}

// Model, two digits of page and three of box: 303, page 2, box 15 gives "30302015". The fixed
// widths keep different cells from sharing a key.
QString claveAyuda(const ModeloFuente& m, int hoja, int casilla) {
    return m.codigo + QStringLiteral("%1%2").arg(hoja, 2, 10, QLatin1Char('0')).arg(casilla, 3, 10, QLatin1Char('0'));
}

// Collects the helps that are the same in every layout period where the cell has one. They can be
// stored once for the model; the others are left out, and escribirFilas stores them with each row.
QHash<QString, QString> ayudasComunes(const ModeloFuente& m) {
    QHash<QString, QString> r;
    QSet<QString> distintas;
    for (const DisposicionFuente& d : m.disposiciones)
        for (const HojaFuente* h : m.hojasDe(d.periodo))
            for (const CeldaFuente& c : h->celdas) {
                if (!conAyuda(*h, c)) continue;
                const QString k = claveAyuda(m, h->numero, c.casilla);
                const auto it = r.constFind(k);
                // Compared before the insert, which overwrites the stored text and may invalidate
                // the iterator. A key that has differed once stays marked, even if a later text
                // matches the last one stored.
                if (it != r.cend() && *it != c.ayuda) distintas.insert(k);
                r.insert(k, c.ayuda);
            }
    // Removed only at the end: taking a key out during the walk would let the next period put it
    // back as if it were common.
    for (const QString& k : distintas) r.remove(k);
    return r;
}

// Replaces the whole contents of both tables with the rows of the models given, so the list must
// hold every model that is to remain. The coordinates must have been set by disponer.
void escribirFilas(const std::vector<ModeloFuente>& modelos, const QString& baseDatos) {
    db::Workspace ws;
    db::Database& bd = ws.openDatabase(baseDatos, QStringLiteral("legal"));
    // The deletions and all the inserts form one transaction, so a failure halfway does not leave
    // the tables empty or half filled.
    ws.beginTrans();
    try {
        bd.execute(QStringLiteral("DELETE FROM ") + bd.table(QStringLiteral("Posiciones")));
        bd.execute(QStringLiteral("DELETE FROM ") + bd.table(QStringLiteral("Ayudas")));
        const QString pos = QStringLiteral("INSERT INTO ") + bd.table(QStringLiteral("Posiciones")) +
                            QStringLiteral(" (Modelo, Tipo, Hoja, TabCampo, IndexCampo, NumCar, TipoCampo, Accesible, "
                                           "PCurrX, PCurrY, PAncho, PAlto, Calculo, Ayuda) "
                                           "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
        const QString ayu = QStringLiteral("INSERT INTO ") + bd.table(QStringLiteral("Ayudas")) +
                            QStringLiteral(" (Clave, Ayuda) VALUES (?, ?)");
        for (const ModeloFuente& m : modelos) {
            // Worked out once per model before its rows, because it needs all the layout periods
            // to know whether a help varies.
            const QHash<QString, QString> comunes = ayudasComunes(m);
            for (const DisposicionFuente& d : m.disposiciones) {
                for (const HojaFuente* h : m.hojasDe(d.periodo)) {
                    // A page used in several periods is written again for each one. The index s
                    // goes into TabCampo, so the order of the cells in the source becomes their
                    // order in the table.
                    for (int s = 0; s < static_cast<int>(h->celdas.size()); ++s) {
                        const CeldaFuente& c = h->celdas[s];
                        // A help that differs between layout periods stays with the row.
                        const bool propia = conAyuda(*h, c) &&
                                            !comunes.contains(claveAyuda(m, h->numero, c.casilla));
                        // An empty calculation, or a help that is not kept with the row, goes in
                        // as a default db::Value instead of an empty string.
                        bd.execute(pos, {m.codigo + QLatin1Char('E'), d.periodo, h->numero, s, c.casilla, c.numCar, c.tipo,
                                         c.accesible, c.x, c.y, c.ancho, c.alto,
                                         c.calculo.isEmpty() ? db::Value() : db::Value(c.calculo),
                                         propia ? db::Value(c.ayuda) : db::Value()});
                    }
                }
            }
            for (auto it = comunes.cbegin(); it != comunes.cend(); ++it) bd.execute(ayu, {it.key(), it.value()});
        }
        ws.commitTrans();
    } catch (...) {
        // Undoes everything, deletions included, and passes the same exception on to the caller.
        ws.rollback();
        throw;
    }
    ws.close();
}

}  // namespace tesmira::forms::fuente
