/*
 * Builds a workbook in libxlsxwriter and moves it over the target once it is complete. The
 * constructor reserves a provisional file, nuevaHoja selects the sheet that later writes go to,
 * and cerrar saves and renames. Cell writes pass through a style lookup that reuses library
 * formats, then through comprobar, which keeps the first error. That error is sticky: a single
 * refused write makes cerrar fail and leaves the target untouched. Writes before the first sheet
 * or after closing just return false.
 */
#include "platform/office/libro_xlsx.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <tuple>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <xlsxwriter.h>

namespace tesmira::office {

namespace {

// Sort key for an optional colour: the flag keeps "no colour" (false, 0) apart from black (true,
// 0). Alpha is masked out, so colours differing only in transparency compare equal.
auto claveColor(const std::optional<QColor>& c) { return std::make_pair(c.has_value(), c ? c->rgb() & 0xFFFFFF : 0u); }

lxw_color_t rgb(const QColor& c) { return static_cast<lxw_color_t>(c.rgb() & 0xFFFFFF); }

}  // namespace

// Orders styles field by field for the format map and for equality tests. A field added to
// EstiloCelda must be added here too, or styles differing only in it would share one format. The
// strings are compared by reference to avoid copies.
bool EstiloCelda::operator<(const EstiloCelda& o) const {
    const auto clave = [](const EstiloCelda& e) {
        return std::make_tuple(e.negrita, claveColor(e.fondo), std::cref(e.formatoNumero), std::cref(e.fuente),
                               e.tamano, e.cursiva, claveColor(e.color), e.horizontal, e.vertical, e.bordes.izquierda,
                               e.bordes.arriba, e.bordes.abajo, e.bordes.derecha);
    };
    return clave(*this) < clave(o);
}

LibroXlsx::LibroXlsx(const QString& ruta, const QString& carpetaTemporal)
    : ruta_(ruta), temporal_(carpetaTemporal.toLocal8Bit()) {
    // The file under construction sits beside the target, so the final rename
    // stays within one file system.
    const QFileInfo destino(ruta);
    // For "libro.xlsx" this gives a hidden name such as ".libro.xlsx.AbC123", unique even if two
    // workbooks for the same target are being built.
    QTemporaryFile provisional(destino.absolutePath() + QStringLiteral("/.") + destino.fileName() +
                               QStringLiteral(".XXXXXX"));
    // The file must outlive this local object, since the library fills it when the workbook
    // closes; cerrar or the destructor removes or renames it.
    provisional.setAutoRemove(false);
    if (!provisional.open()) {
        // After a failed construction `libro_` stays null, so every write and cerrar return false
        // and error() gives the reason.
        error_ = QStringLiteral("No se ha podido crear el libro ") + ruta;
        return;
    }
    provisional_ = provisional.fileName();
    provisional.close();
    lxw_workbook_options opciones{};
    // The pointer refers to a member, not a local, so it remains valid after the constructor.
    opciones.tmpdir = temporal_.isEmpty() ? nullptr : temporal_.data();
    libro_ = workbook_new_opt(QFile::encodeName(provisional_).constData(), &opciones);
    if (!libro_) {
        QFile::remove(provisional_);
        error_ = QStringLiteral("No se ha podido crear el libro ") + ruta;
    }
}

LibroXlsx::~LibroXlsx() {
    if (libro_ && !cerrado_) {
        // workbook_close releases the workbook's memory but also writes the file, so an abandoned
        // workbook is closed first and its output deleted.
        workbook_close(libro_);
        QFile::remove(provisional_);
    }
}

bool LibroXlsx::vivo() const { return libro_ && !cerrado_; }

// Keeps the first error, usually the cause of those that follow, and cerrar consults it at the
// end.
bool LibroXlsx::comprobar(int codigo) {
    if (codigo == LXW_NO_ERROR) return true;
    if (error_.isEmpty()) error_ = QString::fromUtf8(lxw_strerror(static_cast<lxw_error>(codigo)));
    return false;
}

bool LibroXlsx::nuevaHoja(const QString& nombre) {
    if (!vivo()) return false;
    const QByteArray n = (nombre.isEmpty() ? QStringLiteral("Hoja1") : nombre).toUtf8();
    // A refused name leaves `hoja_` on the previous sheet, but the recorded error makes cerrar
    // fail. Calling twice without a name hits this, as "Hoja1" would be repeated.
    if (!comprobar(workbook_validate_sheet_name(libro_, n.constData()))) return false;
    hoja_ = workbook_add_worksheet(libro_, n.constData());
    if (!hoja_ && error_.isEmpty()) error_ = QStringLiteral("No se ha podido añadir la hoja ") + nombre;
    return hoja_ != nullptr;
}

// Returns the library format for a style, creating it on first use; the workbook owns it. nullptr
// means the default look.
lxw_format* LibroXlsx::formato(const EstiloCelda& e, bool fecha) {
    if (!libro_) return nullptr;
    // Clearing the flag lets dates and other values with the same explicit number format share one
    // map entry.
    if (fecha && !e.formatoNumero.isEmpty()) fecha = false;  // its own format already says how
    const EstiloCelda vacio;
    // Neither style being less than the other means they are equal. A default style needs no
    // format, except for dates, which would otherwise show as a serial number: 1 January 2024 as
    // 45292.
    if (!fecha && !(e < vacio) && !(vacio < e)) return nullptr;
    // operator[] inserts a null entry for a new key, and the reference lets the block below fill
    // it in place.
    auto& f = formatos_[{e, fecha}];
    if (!f) {
        f = workbook_add_format(libro_);
        if (e.negrita) format_set_bold(f);
        if (e.cursiva) format_set_italic(f);
        if (e.fondo) format_set_bg_color(f, rgb(*e.fondo));
        if (e.color) format_set_font_color(f, rgb(*e.color));
        if (!e.fuente.isEmpty()) format_set_font_name(f, e.fuente.toUtf8().constData());
        if (e.tamano > 0) format_set_font_size(f, e.tamano);
        if (fecha) format_set_num_format(f, "dd/mm/yyyy");
        else if (!e.formatoNumero.isEmpty()) format_set_num_format(f, e.formatoNumero.toUtf8().constData());
        switch (e.horizontal) {
        case AlineacionH::Izquierda: format_set_align(f, LXW_ALIGN_LEFT); break;
        case AlineacionH::Centro: format_set_align(f, LXW_ALIGN_CENTER); break;
        case AlineacionH::Derecha: format_set_align(f, LXW_ALIGN_RIGHT); break;
        case AlineacionH::General: break;
        }
        // The library keeps horizontal and vertical alignment separately, so this call does not
        // undo the previous one.
        switch (e.vertical) {
        case AlineacionV::Arriba: format_set_align(f, LXW_ALIGN_VERTICAL_TOP); break;
        case AlineacionV::Centro: format_set_align(f, LXW_ALIGN_VERTICAL_CENTER); break;
        case AlineacionV::Abajo: format_set_align(f, LXW_ALIGN_VERTICAL_BOTTOM); break;
        case AlineacionV::General: break;
        }
        // No colour given: the format's automatic one.
        if (e.bordes.izquierda) format_set_left(f, LXW_BORDER_THIN);
        if (e.bordes.arriba) format_set_top(f, LXW_BORDER_THIN);
        if (e.bordes.abajo) format_set_bottom(f, LXW_BORDER_THIN);
        if (e.bordes.derecha) format_set_right(f, LXW_BORDER_THIN);
    }
    return f;
}

// The id is an index into three parallel vectors, which must grow together. The search is linear,
// so code writing many cells should register its style once and pass the id.
LibroXlsx::IdEstilo LibroXlsx::estilo(const EstiloCelda& e) {
    for (size_t i = 0; i < estilos_.size(); ++i)
        if (!(estilos_[i] < e) && !(e < estilos_[i])) return IdEstilo(i);
    estilos_.push_back(e);
    porId_.push_back(formato(e, false));
    // The date variant is prepared now, so writing by id needs no map lookup.
    porIdFecha_.push_back(formato(e, true));
    return IdEstilo(estilos_.size() - 1);
}

lxw_format* LibroXlsx::formatoDe(IdEstilo id) const {
    // An id that estilo did not give, such as -1, falls back to the default look.
    return id >= 0 && id < IdEstilo(porId_.size()) ? porId_[size_t(id)] : nullptr;
}

bool LibroXlsx::escribirTexto(int fila, int columna, const QString& texto, IdEstilo estilo) {
    if (!hoja_ || !vivo()) return false;
    // An empty text becomes a blank cell, which still carries its style.
    if (texto.isEmpty()) return escribirVacia(fila, columna, estilo);
    return comprobar(worksheet_write_string(hoja_, lxw_row_t(fila), lxw_col_t(columna), texto.toUtf8().constData(),
                                            formatoDe(estilo)));
}

bool LibroXlsx::escribirNumero(int fila, int columna, double numero, IdEstilo estilo) {
    if (!hoja_ || !vivo()) return false;
    // The file format has no number for infinity or NaN, so these go in as text.
    if (!std::isfinite(numero)) return escribirTexto(fila, columna, QString::number(numero), estilo);
    return comprobar(worksheet_write_number(hoja_, lxw_row_t(fila), lxw_col_t(columna), numero, formatoDe(estilo)));
}

bool LibroXlsx::escribirFecha(int fila, int columna, const QDate& fecha, IdEstilo estilo) {
    if (!hoja_ || !vivo()) return false;
    if (!fecha.isValid()) return escribirVacia(fila, columna, estilo);
    // Midnight leaves a whole serial number, with no fraction of a day.
    lxw_datetime dt{fecha.year(), fecha.month(), fecha.day(), 0, 0, 0};
    lxw_format* f = estilo >= 0 && estilo < IdEstilo(porIdFecha_.size()) ? porIdFecha_[size_t(estilo)] : nullptr;
    return comprobar(worksheet_write_datetime(hoja_, lxw_row_t(fila), lxw_col_t(columna), &dt, f));
}

bool LibroXlsx::escribirVacia(int fila, int columna, IdEstilo estilo) {
    if (!hoja_ || !vivo()) return false;
    // The library skips a blank that has no format, so with a default style nothing is stored.
    return comprobar(worksheet_write_blank(hoja_, lxw_row_t(fila), lxw_col_t(columna), formatoDe(estilo)));
}

bool LibroXlsx::escribir(int fila, int columna, const QVariant& valor, const EstiloCelda& estilo) {
    if (!hoja_ || !vivo()) return false;
    // Registers the style, or finds it, on each call before handing over to the overload that
    // takes an id.
    return escribir(fila, columna, valor, this->estilo(estilo));
}

// Chooses the cell type from the variant's stored type, not from its text: a string "12" stays
// text. Cases that break out of the switch end as text.
bool LibroXlsx::escribir(int fila, int columna, const QVariant& valor, IdEstilo estilo) {
    if (!hoja_ || !vivo()) return false;
    if (valor.isNull() || !valor.isValid()) return escribirVacia(fila, columna, estilo);
    switch (valor.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Double:
    case QMetaType::Float: {
        // Integers pass through double, the sheet's own number type, and are exact up to 2^53; a
        // larger 64-bit value may lose its last digits.
        const double d = valor.toDouble();
        if (std::isfinite(d)) return escribirNumero(fila, columna, d, estilo);
        break;
    }
    case QMetaType::QDate:
        if (valor.toDate().isValid()) return escribirFecha(fila, columna, valor.toDate(), estilo);
        break;
    case QMetaType::QDateTime: {
        const QDateTime t = valor.toDateTime();
        // An invalid date and time converts to an empty string, so it ends as a blank cell.
        if (!t.isValid()) break;
        // The time is stored to the whole second, dropping milliseconds. Without a number format
        // of its own the cell shows just the day.
        lxw_datetime dt{t.date().year(), t.date().month(), t.date().day(),
                        t.time().hour(), t.time().minute(), double(t.time().second())};
        lxw_format* f = estilo >= 0 && estilo < IdEstilo(porIdFecha_.size()) ? porIdFecha_[size_t(estilo)] : nullptr;
        return comprobar(worksheet_write_datetime(hoja_, lxw_row_t(fila), lxw_col_t(columna), &dt, f));
    }
    default:
        break;
    }
    return escribirTexto(fila, columna, valor.toString(), estilo);
}

// The library does not calculate: `resultado` is stored beside the formula for programs that show
// the file without recalculating it.
bool LibroXlsx::escribirFormula(int fila, int columna, const QString& formula, double resultado,
                                const EstiloCelda& estilo) {
    if (!hoja_ || !vivo()) return false;
    return comprobar(worksheet_write_formula_num(hoja_, lxw_row_t(fila), lxw_col_t(columna),
                                                 formula.toUtf8().constData(), formato(estilo, false), resultado));
}

bool LibroXlsx::combinar(int fila1, int columna1, int fila2, int columna2, const QVariant& valor,
                         const EstiloCelda& estilo) {
    if (!hoja_ || !vivo()) return false;
    // The merge comes first because it writes the range's cells itself, with an empty text in the
    // first, and would overwrite the value. The library refuses a range of a single cell, which is
    // recorded as an error like the others.
    if (!comprobar(worksheet_merge_range(hoja_, lxw_row_t(fila1), lxw_col_t(columna1), lxw_row_t(fila2),
                                         lxw_col_t(columna2), "", formato(estilo, false))))
        return false;
    // Each cell keeps only the edges that lie on the range's outline.
    for (int f = fila1; f <= fila2; ++f)
        for (int c = columna1; c <= columna2; ++c) {
            EstiloCelda propio = estilo;
            // With all edges on and a range of rows 2 to 3 and columns 0 to 2, cell (2,0) keeps
            // left and top, (2,1) just top, and (3,2) bottom and right.
            propio.bordes = {estilo.bordes.izquierda && c == columna1, estilo.bordes.arriba && f == fila1,
                             estilo.bordes.abajo && f == fila2, estilo.bordes.derecha && c == columna2};
            const bool primera = f == fila1 && c == columna1;
            if (!escribir(f, c, primera ? valor : QVariant(), propio)) return false;
        }
    return true;
}

bool LibroXlsx::estiloFila(int fila, IdEstilo estilo) {
    if (!hoja_ || !vivo()) return false;
    // The default height is passed along because the library sets height and format in one call.
    return comprobar(worksheet_set_row(hoja_, lxw_row_t(fila), LXW_DEF_ROW_HEIGHT, formatoDe(estilo)));
}

bool LibroXlsx::anchoColumna(int columna, double ancho) {
    if (!hoja_ || !vivo()) return false;
    const auto c = static_cast<lxw_col_t>(columna);
    // The range starts and ends at the same column, and nullptr gives it no column format.
    return comprobar(worksheet_set_column(hoja_, c, c, ancho, nullptr));
}

void LibroXlsx::apaisado() {
    if (hoja_ && vivo()) worksheet_set_landscape(hoja_);
}

void LibroXlsx::margenes(std::optional<double> izquierda, std::optional<double> derecha,
                         std::optional<double> arriba, std::optional<double> abajo) {
    if (!hoja_ || !vivo()) return;
    // The library takes inches, negative for "keep the default".
    auto pulgadas = [](std::optional<double> puntos) { return puntos ? *puntos / 72.0 : -1.0; };
    // 36 points become 0.5 inches. An explicit 0 is sent as 0.0, a real zero margin, unlike an
    // absent value.
    worksheet_set_margins(hoja_, pulgadas(izquierda), pulgadas(derecha), pulgadas(arriba), pulgadas(abajo));
}

// Can succeed once; a second call finds the workbook closed and returns false.
bool LibroXlsx::cerrar() {
    if (!vivo()) return false;
    // Set before closing because workbook_close releases the workbook even when it fails, and the
    // destructor must not close it again.
    cerrado_ = true;
    bool bien = comprobar(workbook_close(libro_));
    libro_ = nullptr;
    // An error from an earlier write blocks the rename even if the save itself went well.
    bien = bien && error_.isEmpty();
    // The target is touched by this step alone, after the whole file has been written.
    if (bien && std::rename(QFile::encodeName(provisional_).constData(), QFile::encodeName(ruta_).constData()) != 0) {
        error_ = QStringLiteral("No se ha podido escribir el libro ") + ruta_;
        bien = false;
    }
    if (!bien) QFile::remove(provisional_);
    return bien;
}

QString textoDeValor(const QVariant& valor) {
    switch (valor.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        // Eleven significant digits, so a third reads "0.33333333333"; a style's number format is
        // not taken into account.
        return QString::number(valor.toDouble(), 'g', 11);
    case QMetaType::QDate:
    case QMetaType::QDateTime:
        // Only the length matters: a sample of ten characters stands for a date in the default
        // format.
        return QStringLiteral("00/00/0000");
    default:
        return valor.toString();
    }
}

double anchoParaTexto(const QString& texto, bool negrita) {
    // Widest line; capitals and bold take more room than the digit the unit is based on.
    qsizetype largo = 0;
    int mayusculas = 0;
    for (const QString& linea : texto.split(u'\n')) {
        // On equal lengths the first line wins, and its capitals are the ones counted.
        if (linea.size() <= largo) continue;
        largo = linea.size();
        mayusculas = int(std::count_if(linea.begin(), linea.end(), [](QChar c) { return c.isUpper(); }));
    }
    // "IMPORTE TOTAL" has 13 characters, 12 of them capitals: 13 + 3.6 + 1.5 = 18.1, or 19.91 in
    // bold. An empty text gives 1.5 and is raised to the default width.
    double ancho = double(largo) + 0.3 * mayusculas + 1.5;
    if (negrita) ancho *= 1.1;
    return std::clamp(ancho, LXW_DEF_COL_WIDTH, 255.0);
}

}  // namespace tesmira::office
