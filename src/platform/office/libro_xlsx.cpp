#include "platform/office/libro_xlsx.h"

#include <algorithm>
#include <cmath>

#include <QDate>
#include <QDateTime>

#include <xlsxwriter.h>

namespace tesmira::office {

bool EstiloCelda::operator<(const EstiloCelda& o) const {
    const auto clave = [](const EstiloCelda& e) {
        return std::make_tuple(e.negrita, e.fondo.has_value(), e.fondo ? e.fondo->rgb() : 0u);
    };
    return clave(*this) < clave(o);
}

LibroXlsx::LibroXlsx(const QString& ruta, const QString& carpetaTemporal)
    : ruta_(ruta.toLocal8Bit()), temporal_(carpetaTemporal.toLocal8Bit()) {
    lxw_workbook_options opciones{};
    opciones.tmpdir = temporal_.isEmpty() ? nullptr : temporal_.data();
    libro_ = workbook_new_opt(ruta_.constData(), &opciones);
    if (!libro_) error_ = QStringLiteral("No se ha podido crear el libro ") + ruta;
}

LibroXlsx::~LibroXlsx() {
    if (libro_ && !cerrado_) workbook_close(libro_);
}

bool LibroXlsx::comprobar(int codigo) {
    if (codigo == LXW_NO_ERROR) return true;
    if (error_.isEmpty()) error_ = QString::fromUtf8(lxw_strerror(static_cast<lxw_error>(codigo)));
    return false;
}

bool LibroXlsx::nuevaHoja(const QString& nombre) {
    if (!libro_ || cerrado_) return false;
    const QByteArray n = (nombre.isEmpty() ? QStringLiteral("Hoja1") : nombre).toUtf8();
    if (!comprobar(workbook_validate_sheet_name(libro_, n.constData()))) return false;
    hoja_ = workbook_add_worksheet(libro_, n.constData());
    if (!hoja_ && error_.isEmpty()) error_ = QStringLiteral("No se ha podido añadir la hoja ") + nombre;
    return hoja_ != nullptr;
}

lxw_format* LibroXlsx::formato(const EstiloCelda& estilo, bool fecha) {
    if (!estilo.negrita && !estilo.fondo && !fecha) return nullptr;
    auto& f = formatos_[{estilo, fecha}];
    if (!f) {
        f = workbook_add_format(libro_);
        if (estilo.negrita) format_set_bold(f);
        if (estilo.fondo) format_set_bg_color(f, static_cast<lxw_color_t>(estilo.fondo->rgb() & 0xFFFFFF));
        if (fecha) format_set_num_format(f, "dd/mm/yyyy");
    }
    return f;
}

bool LibroXlsx::escribir(int fila, int columna, const QVariant& valor, const EstiloCelda& estilo) {
    if (!hoja_ || cerrado_) return false;
    const auto f = static_cast<lxw_row_t>(fila);
    const auto c = static_cast<lxw_col_t>(columna);
    if (valor.isNull() || !valor.isValid()) return comprobar(worksheet_write_blank(hoja_, f, c, formato(estilo, false)));
    switch (valor.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Double:
    case QMetaType::Float: {
        const double d = valor.toDouble();
        if (std::isfinite(d)) return comprobar(worksheet_write_number(hoja_, f, c, d, formato(estilo, false)));
        break;
    }
    case QMetaType::QDate:
    case QMetaType::QDateTime: {
        const QDateTime t = valor.toDateTime();
        if (!t.isValid()) break;
        lxw_datetime dt{t.date().year(), t.date().month(), t.date().day(),
                        t.time().hour(), t.time().minute(), double(t.time().second())};
        return comprobar(worksheet_write_datetime(hoja_, f, c, &dt, formato(estilo, true)));
    }
    default:
        break;
    }
    const QByteArray texto = valor.toString().toUtf8();
    if (texto.isEmpty()) return comprobar(worksheet_write_blank(hoja_, f, c, formato(estilo, false)));
    return comprobar(worksheet_write_string(hoja_, f, c, texto.constData(), formato(estilo, false)));
}

bool LibroXlsx::anchoColumna(int columna, double ancho) {
    if (!hoja_ || cerrado_) return false;
    const auto c = static_cast<lxw_col_t>(columna);
    return comprobar(worksheet_set_column(hoja_, c, c, ancho, nullptr));
}

bool LibroXlsx::cerrar() {
    if (!libro_ || cerrado_) return false;
    cerrado_ = true;
    const bool bien = comprobar(workbook_close(libro_));
    libro_ = nullptr;
    return bien && error_.isEmpty();
}

QString textoDeValor(const QVariant& valor) {
    switch (valor.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return QString::number(valor.toDouble(), 'g', 11);
    case QMetaType::QDate:
    case QMetaType::QDateTime:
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
        if (linea.size() <= largo) continue;
        largo = linea.size();
        mayusculas = int(std::count_if(linea.begin(), linea.end(), [](QChar c) { return c.isUpper(); }));
    }
    double ancho = double(largo) + 0.3 * mayusculas + 1.5;
    if (negrita) ancho *= 1.1;
    return std::clamp(ancho, LXW_DEF_COL_WIDTH, 255.0);
}

}  // namespace tesmira::office
