#pragma once
// A new workbook written with libxlsxwriter: one sheet of values, bold or
// coloured cells, and column widths set by the caller (this library version has
// no autofit, so widths are estimated from the texts with anchoParaTexto).
#include <map>
#include <optional>
#include <QByteArray>
#include <QColor>
#include <QString>
#include <QVariant>

struct lxw_workbook;
struct lxw_worksheet;
struct lxw_format;

namespace tesmira::office {

struct EstiloCelda {
    bool negrita = false;
    std::optional<QColor> fondo;
    bool operator<(const EstiloCelda& o) const;
};

class LibroXlsx {
public:
    // The workbook that cerrar() writes to `ruta`; the library's own work files go
    // into `carpetaTemporal` (empty: the system's).
    explicit LibroXlsx(const QString& ruta, const QString& carpetaTemporal = QString());
    ~LibroXlsx();
    LibroXlsx(const LibroXlsx&) = delete;
    LibroXlsx& operator=(const LibroXlsx&) = delete;

    // Adds the sheet later writes go to; an empty name gives "Hoja1". False for a
    // name the format refuses (over 31 characters, []:*?/\, repeated).
    bool nuevaHoja(const QString& nombre = QString());

    // Row and column from 0. Numbers go in as numbers, dates as dates (dd/mm/yyyy),
    // null as an empty cell with its style, anything else as its text.
    bool escribir(int fila, int columna, const QVariant& valor, const EstiloCelda& estilo = {});
    // Width in the sheet's character units.
    bool anchoColumna(int columna, double ancho);

    // Writes the file. False when anything failed, before or now.
    bool cerrar();
    const QString& error() const { return error_; }

private:
    lxw_format* formato(const EstiloCelda& estilo, bool fecha);
    bool comprobar(int codigo);

    lxw_workbook* libro_ = nullptr;
    lxw_worksheet* hoja_ = nullptr;
    QByteArray ruta_;
    QByteArray temporal_;
    std::map<std::pair<EstiloCelda, bool>, lxw_format*> formatos_;
    QString error_;
    bool cerrado_ = false;
};

// How a value reads in the sheet, as far as its width goes.
QString textoDeValor(const QVariant& valor);
// A column width that shows the text whole (bold text is wider), between the
// sheet's default width and its maximum of 255.
double anchoParaTexto(const QString& texto, bool negrita = false);

}  // namespace tesmira::office
