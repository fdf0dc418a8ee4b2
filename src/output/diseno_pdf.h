#pragma once
// The layout file of a telematic return ("<model>_Pdf" in the program folder's
// "2024/"): which box goes to which position of which page record, in which kind.
//
// Stored as one line of Windows-1252 text in which ten texts are single bytes:
//   0x01 line break (CR LF)   0x02 "[Página "   0x03 "]"   0x04 ";"   0x05 "0"
//   0x06 "a"   0x07 "e"   0x08 "i"   0x0E "o"   0x0F "u"
// Expanded, it reads like an INI file. A page's section is headed "[Hoja N]"; each of
// its lines is a name (documentation only), "=" and 15 attributes separated by ",";
// the last line of a section is never read, so every section ends with a line that
// holds no field. Sections headed "[Página " are not read here.
//
// A bad layout is refused whole, never half loaded: an unknown control byte, a line
// without "=" (or empty) before its section's last line, a count of attributes other
// than 15, a blank first or a non-numeric integer attribute, a field past the end of
// its page record, a page section missing.
//
// The same routines answer to a second set of names (LeerFicheroDiseno, PartirTexto,
// QuitarBlancosPuntos, DisenoHojas), declared at the end as plain aliases.
#include <optional>
#include <vector>

#include <QString>
#include <QStringList>

namespace tesmira::output {

// ---- The stored file

// The file's text, decoded from Windows-1252; one final line break, if any, is
// dropped. nullopt when the file is missing or cannot be read.
std::optional<QString> LeerDisenoPdf(const QString& ruta);
// Each of the ten bytes replaced by its text. nullopt, with the reason in `error`,
// when the text holds any other control character (a layout is one line).
std::optional<QString> ExpandirDisenoPdf(const QString& almacenado, QString* error = nullptr);
// The inverse, used to build the shipped files from their readable form (line breaks
// CR LF). nullopt when the text holds a control character other than a CR LF, or a
// character outside Windows-1252.
std::optional<QString> CodificarDisenoPdf(const QString& expandido, QString* error = nullptr);

// ---- Sections and lines

// The text after the first `apertura` up to (not including) the next `cierre`, or to
// the end when `cierre` is empty or absent; blanks trimmed at both ends. "" when
// `apertura` does not occur.
QString ExtraerSeccion(const QString& texto, const QString& apertura, const QString& cierre);

// The lines of one section, by line number: name and value of a line holding "=",
// both empty for a line without it. The section's last line is never in it.
struct ParesHoja {
    QStringList nombres;
    QStringList valores;
    int lineas() const { return static_cast<int>(nombres.size()); }
};

// "Hoja " + N + "]" + CR LF: the header that finds page N's section and never page 1N's.
QString CabeceraHoja(int pagina);
// Reads the section `cabecera` opens, up to the next CR LF + "[". False, with `pares`
// left as it was, when there is no such section or it is empty.
bool LeerHojaDiseno(const QString& expandido, const QString& cabecera, ParesHoja& pares);

// Splits at every `separador` into lista[primero], lista[primero + 1] ...; the index
// after the last piece. "" gives no piece; a final separator gives a final empty
// piece. The list keeps what it held before `primero` and ends one empty element past
// the last piece.
int TrocearLista(const QString& texto, QChar separador, QStringList& lista, int primero);
// The text without blanks and full stops.
QString QuitarBlancosYPuntos(const QString& texto);

// ---- Descriptors

// One field line. Attributes are numbered from 1 here (from 0 in the second naming:
// attribute n is index n − 1). Integers are read trimmed, a blank one as 0; texts are
// kept as written.
struct CampoDiseno {
    int Marca = 0;             //  1 order number; 0 ends the page's list (never blank)
    int Reservado1 = 0;        //  2 kept
    int Reservado2 = 0;        //  3 kept
    QString CodigoOrigen;      //  4 special source code; empty: the value is the box's
    QString ClaseValor;        //  5 kind, as FormatearCampoTelematico knows it
    int Casilla = 0;           //  6 box number (IndexCampo) of the cell written
    QString Reservado6;        //  7 the design field's kind of a box line ("Num" unsigned, "N" signed,
                               //    "An", "A"): a negative value in a "Num" field stops the writer
    int LongitudMaxima = 0;    //  8 most characters taken from a text; 0 = no limit
    int Omitir = 0;            //  9 not 0: the field is not written
    int CasillaAuxiliar = 0;   // 10 texts: above 0, blanks and dots removed; else a second box
    QString Reservado10;       // 11 kept
    QString ValorLiteral;      // 12 constant some special sources write
    int Inicio = 0;            // 13 start in the page record, from 1; 0 = not written
    int Longitud = 0;          // 14 positions in the page record
    QString HojaOrigen;        // 15 "": this page; a number: that page of the form; "B…": a rule

    static constexpr int kAtributos = 15;
    // Attribute n (1–15) as text, integers in plain digits.
    QString atributo(int numero) const;
    // The same counted from 0 (0–14).
    QString atributoDesdeCero(int indice) const { return atributo(indice + 1); }
};

// Descriptors indexed (line number from 0, page from 0); page 0 is never filled.
// A fresh table holds zeros and empty texts, so the slot after a section's last read
// line ends that page's list.
class TablaDiseno {
public:
    TablaDiseno() = default;
    // Lines 0..ultimaFila and pages 0..paginas, all cleared.
    void dimensionar(int ultimaFila, int paginas);
    int filas() const { return filas_; }
    int paginas() const { return paginas_; }
    CampoDiseno& operator()(int fila, int pagina) { return campos_[indice(fila, pagina)]; }
    const CampoDiseno& operator()(int fila, int pagina) const { return campos_[indice(fila, pagina)]; }

private:
    std::size_t indice(int fila, int pagina) const;
    int filas_ = 0;
    int paginas_ = 0;
    std::vector<CampoDiseno> campos_;
};

// The descriptor of one value; nullopt, with the reason, for fewer or more than 15
// attributes, a blank first or a non-numeric integer attribute.
std::optional<CampoDiseno> LeerCampoDiseno(const QString& valor, QString* error = nullptr);

// ---- Loading a model's layout

// Page N of the table: the section it reads (its own N, except for writers that read
// one section for several pages) and the length of its record.
struct PaginaDiseno {
    int seccion = 0;
    int longitudRegistro = 0;
};

// Descriptor lines per page: 0 to 190; the informative returns' writer uses 0 to 200.
inline constexpr int kUltimaFilaDiseno = 190;
inline constexpr int kUltimaFilaDisenoInformativas = 200;

struct CargaDiseno {
    enum class Estado { Cargado, FaltaFichero, Erroneo };
    Estado estado = Estado::Erroneo;
    QString fichero;  // the file's name ("303H_Pdf")
    QString error;    // why it was refused, in Spanish
    TablaDiseno tabla;
    bool cargado() const { return estado == Estado::Cargado; }
};

// The file name of a model's layout: "<model>_Pdf". 303 has one layout per design of
// the year: "303H_Pdf" for the periods up to August or the second quarter ("1", "2",
// "01"–"08", "1T", "2T"), "303_Pdf" from September or the third quarter ("3", "4",
// "09"–"12", "3T", "4T"); "" for any other period of 303.
QString NombreDisenoPdf(const QString& modelo, const QString& periodo);

// Reads, expands and splits the layout file at `ruta` into a table of `paginas.size()`
// pages: page N (from 1) is paginas[N − 1].
CargaDiseno CargarDisenoPdfDe(const QString& ruta, const std::vector<PaginaDiseno>& paginas,
                              int ultimaFila = kUltimaFilaDiseno);
// The same for a model's shipped file, found in the program folder's "2024/" by
// NombreDisenoPdf. FaltaFichero when it is not there: the writer shows its own
// missing-files message and writes nothing.
CargaDiseno CargarDisenoPdf(const QString& modelo, const QString& periodo, const std::vector<PaginaDiseno>& paginas,
                            int ultimaFila = kUltimaFilaDiseno);
// Pages 1..n, each reading its own section, with these record lengths.
std::vector<PaginaDiseno> PaginasPropias(const std::vector<int>& longitudesRegistro);

// ---- Record identities

// Page record N's identity, from the "[Página N]" section: the design's record it is,
// its tag (written at 1 and, closed, over the last 12 positions), its length, the form
// page it takes its boxes from by default, and whether it is written always or only
// when one of its fields received a value. Besides the tag the writer sets the
// complementary page indicator at 12 ("" when 12 is a field of the record, else
// "blanco" or "C") and the declaration-type letter at `letra` (0: none). The
// placement writes the fields of a record with `adelanto` that many positions before
// their Inicio (its rule for 131's page 6), so their Inicio is stored that much later.
struct RegistroDisenoPdf {
    int numero = 0;  // N, also its "[Hoja N]" section
    QString registro;
    QString etiqueta;
    int longitud = 0;
    int hoja = 0;
    bool siempre = false;
    int ranuras = 0;  // records of `longitud` side by side in the page record; 0 = one
    QString indicador;
    int letra = 0;
    int adelanto = 0;
};
// The records in the order of their sections (numbers rise, and may skip where a writer
// reads one section for several pages); a section without a tag or a length ends the
// list.
std::vector<RegistroDisenoPdf> RegistrosDisenoPdf(const QString& expandido);

// ---- The second naming

inline std::optional<QString> LeerFicheroDiseno(const QString& ruta) { return LeerDisenoPdf(ruta); }
inline int PartirTexto(const QString& texto, QChar separador, QStringList& lista, int primero) {
    return TrocearLista(texto, separador, lista, primero);
}
inline QString QuitarBlancosPuntos(const QString& texto) { return QuitarBlancosYPuntos(texto); }
using DisenoHojas = TablaDiseno;

}  // namespace tesmira::output
