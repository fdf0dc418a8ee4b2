#pragma once
// Layout sources of the tax forms (data/2024/impresos/<model>.txt; the format is
// described in that folder's README.md): reading, the checks that fail the
// build, the page grid, the `Posiciones` and `Ayudas` rows and the page pictures.
#include <stdexcept>
#include <vector>

#include <QFont>
#include <QHash>
#include <QImage>
#include <QRect>
#include <QSet>
#include <QString>
#include <QStringList>

namespace tesmira::forms::fuente {

// A malformed source: "<file>:<line>: <what>".
class ErrorFuente : public std::runtime_error {
public:
    explicit ErrorFuente(const QString& texto) : std::runtime_error(texto.toStdString()) {}
};

struct CeldaFuente {
    int linea = 0;
    int casilla = 0;         // IndexCampo
    QString tipo;            // TipoCampo
    int numCar = 0;
    bool accesible = false;
    QString calculo;         // may be empty
    QString etiqueta;        // the box label the form prints, "[07]"; empty for identification cells
    QString texto;           // short caption
    QString registro;        // record heading of the design ("DR 13001"), or a schema path ("DEC@ANY"); "-" when the cell has no design field
    int numero = 0;          // field Nº in the record
    int posicion = 0;
    int longitud = 0;
    QString tipoDiseno;      // "An", "Num", "N", "A"
    QString ayuda;           // help text (lines joined by CR LF)
    // On the page grid, twips; `xTexto` is where its label and caption start.
    int x = 0, y = 0, ancho = 0, alto = 0;
    int xTexto = 0;
    int yTexto = 0;  // the row of its label and caption (the row above for very long texts)
    int ranura = -1; // on a page of repeated records: the record's slot (0, 1 ...); -1 otherwise
    int paso = 0;    // its own box step from slot to slot ("paso"); 0 = the page's

    bool ligada() const { return registro != QLatin1String("-"); }
};

struct SeccionFuente {
    int linea = 0;
    QString titulo;
    int primera = 0;  // index of its first cell on the page
    int y = 0;        // row of the heading, twips
    int columnas = 0; // cells side by side in its rows ("columnas" after the heading); 0 = the page's
};

struct HojaFuente {
    int linea = 0;
    int numero = 0;
    QString titulo;
    QStringList solo;  // the layout periods that have this page; empty = all
    int columnas = 1;  // cells side by side in each row (1 or 2)
    int primera = 0;   // first page of a range of identical pages ("hoja 1-10"): its picture serves them all
    int ultima = 0;    // last page of that range
    bool imagenesPropias = false;  // "imagenes propias": each page of the range has its own picture
    int ranuras = 0;   // repeated records: the cells given are slot 0, repeated with boxes + paso
    int paso = 0;
    bool ayudasPrimera = false;  // a range whose helps only its first page carries ("ayudas primera")
    bool sinAyudas = false;      // a later page of such a range
    std::vector<SeccionFuente> secciones;
    std::vector<CeldaFuente> celdas;  // in pass order: TabCampo = index
    int alto = 0;                     // height of the page picture, twips

    bool en(const QString& periodo) const { return solo.isEmpty() || solo.contains(periodo); }
};

struct DisenoFuente {
    int linea = 0;
    QString id;
    QString texto;
    QString esquema;  // a presentation schema next to the source ("esquema" line); empty for a record design
};

// The design of a layout period of the program's own forms (the certificates):
// none, and no cell is tied.
inline const QString kSinDiseno = QStringLiteral("-");

struct DisposicionFuente {
    int linea = 0;
    QString periodo;  // "A", "1".."4", "01".."12"
    QString diseno;   // id of a DisenoFuente, or kSinDiseno
};

struct ModeloFuente {
    QString fichero;  // for messages
    QString codigo;
    QString titulo;
    bool anual = false;
    std::vector<DisenoFuente> disenos;
    std::vector<DisposicionFuente> disposiciones;
    std::vector<HojaFuente> hojas;

    const DisenoFuente* diseno(const QString& id) const;
    // The pages of one layout period, in page order.
    std::vector<const HojaFuente*> hojasDe(const QString& periodo) const;
};

// The columns a "C=" payload may name (those of `Contribuyentes` and `Socios`).
using Columnas = QSet<QString>;  // case-folded

// Page grid, twips.
inline constexpr int kAltoFila = 255;
inline constexpr int kPaso = 150;
inline constexpr int kAnchoPagina = 11400;
inline constexpr int kFilasPagina = 128;  // PCurrY is a 16-bit number of twips
inline constexpr int kTwipsPixel = 15;

ModeloFuente leerModelo(const QString& ruta);                              // ErrorFuente
ModeloFuente analizarModelo(const QString& texto, const QString& fichero);  // ErrorFuente

// Places every section heading and cell on the grid (and sizes the pages).
// A page longer than the grid is an error, as the checks below.
QStringList disponer(ModeloFuente& m);

// The checks; each message names the file and the line. Empty when sound.
QStringList comprobar(const ModeloFuente& m, const Columnas& columnas);

// The columns of the named tables in schema sources (data/2024/schema/*.schema).
Columnas columnasDe(const QStringList& fuentesEsquema, const QStringList& tablas);

// The page picture of one page of one layout period.
QImage dibujarPagina(const ModeloFuente& m, const QString& periodo, const HojaFuente& h);
// The face a page text is written in: `fuente` when the text fits `ancho`
// pixels, else one a pixel smaller at a time down to `minimo` pixels (the text is
// cut only when it does not fit even then).
QFont fuenteQueCabe(const QFont& fuente, const QString& texto, int ancho, int minimo = 7);
// A legend in a box of pixels: in the face `fuenteQueCabe` gives when it fits
// one line; else on two lines, cut between words, in the largest face from
// `fuente` down to `minimo` whose two lines fit the box; else one line cut with
// "…" at `minimo`.
struct Leyenda {
    QFont fuente;
    QStringList lineas;
};
Leyenda disponerLeyenda(const QFont& fuente, const QString& texto, const QSize& caja, int minimo = 7);
// The face of the captions, the box a cell's caption is written in (pixels), and
// whether the caption reads whole there.
QFont fuenteLeyendas();
QRect cajaLeyenda(const CeldaFuente& c);
bool leyendaCabe(const CeldaFuente& c);
QString nombrePagina(const ModeloFuente& m, const QString& periodo, int hoja);

// Whether the cell's help is written for that page (a range may keep its helps
// on its first page, within the helps a return loads).
bool conAyuda(const HojaFuente& h, const CeldaFuente& c);

// The `Ayudas` key of a cell (model + page in 2 digits + box in 3), and the helps
// of a model by key; a key whose text differs between layout periods is left
// out (each of its rows then carries its own text in `Posiciones.Ayuda`).
QString claveAyuda(const ModeloFuente& m, int hoja, int casilla);
QHash<QString, QString> ayudasComunes(const ModeloFuente& m);

// The boxes the importers, writers and panel address (the table's format is in
// its own heading): model, pages, box and the kind of value each must hold.
struct DireccionFuente {
    int linea = 0;
    QString modelo;
    int desde = 0, hasta = 0;  // a page, or a range of record pages
    int casilla = 0;
    QString clase;             // amount, rate, number, numeric, text, mark, date, zero, any
    QString significado;
};
struct TablaDirecciones {
    QString fichero;
    std::vector<DireccionFuente> filas;
};
TablaDirecciones leerDirecciones(const QString& ruta);                               // ErrorFuente
TablaDirecciones analizarDirecciones(const QString& texto, const QString& fichero);  // ErrorFuente

// Every address of the table against the layouts of its model (models without
// a layout among them are passed over): a box missing on a page of its range,
// in any layout period that has the page, is named by the table's line; a cell
// of a kind that cannot hold the value by the layout's line.
QStringList comprobarDirecciones(const std::vector<ModeloFuente>& modelos, const TablaDirecciones& t);

// Replaces every `Posiciones` and `Ayudas` row of the reference database with
// the rows of the given models, in one transaction.
void escribirFilas(const std::vector<ModeloFuente>& modelos, const QString& baseDatos);

}  // namespace tesmira::forms::fuente
