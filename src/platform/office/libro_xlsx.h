#pragma once
// A new workbook written with libxlsxwriter: sheets of values under cell styles
// (number format, font, alignment, fill, edges), merged ranges, formulas with
// their cached result, column widths and page set-up. This library version has
// no autofit, so widths are estimated from the texts with anchoParaTexto.
//
// The file is written under a temporary name beside the target and renamed over
// it once complete: a failure leaves the previous workbook as it was.
#include <map>
#include <optional>
#include <vector>

#include <QByteArray>
#include <QColor>
#include <QDate>
#include <QString>
#include <QVariant>

struct lxw_workbook;
struct lxw_worksheet;
struct lxw_format;

namespace tesmira::office {

enum class AlineacionH { General, Izquierda, Centro, Derecha };
enum class AlineacionV { General, Arriba, Centro, Abajo };

// Thin continuous edges in the automatic colour, side by side.
struct Bordes {
    bool izquierda = false, arriba = false, abajo = false, derecha = false;
    static Bordes todos() { return {true, true, true, true}; }
    bool operator==(const Bordes&) const = default;
};

struct EstiloCelda {
    bool negrita = false;
    std::optional<QColor> fondo;
    QString formatoNumero;  // "" general; dates without one show dd/mm/yyyy
    QString fuente;         // "" the workbook's default
    double tamano = 0;      // points; 0 the default
    bool cursiva = false;
    std::optional<QColor> color;
    AlineacionH horizontal = AlineacionH::General;
    AlineacionV vertical = AlineacionV::General;
    Bordes bordes;
    bool operator<(const EstiloCelda& o) const;
};

class LibroXlsx {
public:
    // The workbook that cerrar() writes to `ruta`; the library's own work files go
    // into `carpetaTemporal` (empty: the system's).
    explicit LibroXlsx(const QString& ruta, const QString& carpetaTemporal = QString());
    ~LibroXlsx();  // without cerrar() nothing reaches `ruta`
    LibroXlsx(const LibroXlsx&) = delete;
    LibroXlsx& operator=(const LibroXlsx&) = delete;

    // Adds the sheet later writes go to; an empty name gives "Hoja1". False for a
    // name the format refuses (over 31 characters, []:*?/\, repeated).
    bool nuevaHoja(const QString& nombre = QString());

    // A style registered once, for bulk writes (one library format per distinct style).
    using IdEstilo = int;
    IdEstilo estilo(const EstiloCelda& e);

    // Row and column from 0. Numbers go in as numbers, dates as dates, null or an
    // empty text as an empty cell with its style, anything else as its text.
    bool escribir(int fila, int columna, const QVariant& valor, const EstiloCelda& estilo = {});
    bool escribir(int fila, int columna, const QVariant& valor, IdEstilo estilo);
    bool escribirTexto(int fila, int columna, const QString& texto, IdEstilo estilo);
    bool escribirNumero(int fila, int columna, double numero, IdEstilo estilo);
    bool escribirFecha(int fila, int columna, const QDate& fecha, IdEstilo estilo);
    bool escribirVacia(int fila, int columna, IdEstilo estilo);
    // A formula ("=SUM(A1:A3)") with the result the sheet shows until recalculated.
    bool escribirFormula(int fila, int columna, const QString& formula, double resultado,
                         const EstiloCelda& estilo = {});
    // One merged cell over the range: the value in its first cell, the style over
    // every cell, its edges drawn on the range's outline only.
    bool combinar(int fila1, int columna1, int fila2, int columna2, const QVariant& valor,
                  const EstiloCelda& estilo = {});
    // The style every cell of the row without its own shows.
    bool estiloFila(int fila, IdEstilo estilo);

    // Width in the sheet's character units.
    bool anchoColumna(int columna, double ancho);
    void apaisado();
    // Margins in points (1/72 inch); nullopt keeps the default of that side.
    void margenes(std::optional<double> izquierda, std::optional<double> derecha, std::optional<double> arriba,
                  std::optional<double> abajo);

    // Writes the file and puts it in place. False when anything failed, before or now.
    bool cerrar();
    const QString& error() const { return error_; }

private:
    lxw_format* formato(const EstiloCelda& estilo, bool fecha);
    lxw_format* formatoDe(IdEstilo id) const;
    bool comprobar(int codigo);
    bool vivo() const;

    lxw_workbook* libro_ = nullptr;
    lxw_worksheet* hoja_ = nullptr;
    QString ruta_;
    QString provisional_;
    QByteArray temporal_;
    std::map<std::pair<EstiloCelda, bool>, lxw_format*> formatos_;
    std::vector<lxw_format*> porId_;
    std::vector<lxw_format*> porIdFecha_;
    std::vector<EstiloCelda> estilos_;
    QString error_;
    bool cerrado_ = false;
};

// How a value reads in the sheet, as far as its width goes.
QString textoDeValor(const QVariant& valor);
// A column width that shows the text whole (bold text is wider), between the
// sheet's default width and its maximum of 255.
double anchoParaTexto(const QString& texto, bool negrita = false);

}  // namespace tesmira::office
