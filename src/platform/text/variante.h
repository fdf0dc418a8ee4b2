#pragma once
// What kind of value a QVariant carries, for code that formats or converts
// column values (Moneda for amounts, integers, reals).
#include <QMetaType>
#include <QVariant>

#include "platform/text/moneda.h"

namespace tesmira::texto {

inline bool esMoneda(const QVariant& v) { return v.metaType() == QMetaType::fromType<Moneda>(); }

inline bool esEntero(const QVariant& v) {
    switch (v.typeId()) {
    case QMetaType::Int: case QMetaType::UInt: case QMetaType::LongLong: case QMetaType::ULongLong:
    case QMetaType::Short: case QMetaType::UShort: case QMetaType::Char: case QMetaType::SChar:
    case QMetaType::UChar: case QMetaType::Long: case QMetaType::ULong:
        return true;
    default:
        return false;
    }
}

inline bool esReal(const QVariant& v) {
    return v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float;
}

}  // namespace tesmira::texto
