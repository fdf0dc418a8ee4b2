/*
 * Builds field and index definitions with the size and attribute bits that go with their type,
 * gives types their DDL names, and looks up items of a table definition. Lookups scan in stored
 * order and compare through sameName, so case is ignored and accents count. The pointers they
 * return lead into the table's own vectors and become invalid once those grow.
 */
#include "platform/db/definiciones.h"

#include "platform/db/cotejo.h"

namespace tesmira::db {

int fixedSize(FieldType tipo) {
    switch (tipo) {
        case FieldType::YesNo: return 1;
        case FieldType::Byte: return 1;
        case FieldType::Short: return 2;
        case FieldType::Long: return 4;
        case FieldType::Currency: return 8;
        case FieldType::Single: return 4;
        case FieldType::Double: return 8;
        case FieldType::DateTime: return 8;
        default: return 0;
    }
}

FieldDef::FieldDef(const QString& nombre, FieldType tipo, int tamano) : name(nombre), type(tipo) {
    if (tipo == FieldType::Text) {
        // A length of zero or less becomes 255; for types other than TEXT, tamano is ignored.
        size = tamano > 0 ? tamano : 255;
        attributes = kVariableField;
    } else {
        size = fixedSize(tipo);
        attributes = (tipo == FieldType::Memo || tipo == FieldType::LongBinary) ? 0 : kFixedField;
    }
}

FieldDef FieldDef::counter(const QString& nombre) {
    FieldDef f(nombre, FieldType::Long);
    // The constructor has already set size 4 and kFixedField; this replaces the attribute value
    // whole.
    f.attributes = kCounterAttributes;
    return f;
}

QString ddlTypeName(int tipo, int atributos) {
    switch (tipo) {
        case 1: return QStringLiteral("YESNO");
        case 2: return QStringLiteral("BYTE");
        case 3: return QStringLiteral("SHORT");
        case 4:
            // The whole attribute value is compared, not single bits: 1 gives LONG, 17 gives
            // COUNTER, while 0 or 2 gives an empty name.
            if (atributos == kFixedField) return QStringLiteral("LONG");
            if (atributos == kCounterAttributes) return QStringLiteral("COUNTER");
            return {};
        case 5: return QStringLiteral("CURRENCY");
        case 6: return QStringLiteral("SINGLE");
        case 7: return QStringLiteral("DOUBLE");
        case 8: return QStringLiteral("DATETIME");
        case 10: return QStringLiteral("TEXT");
        case 11: return QStringLiteral("LONGBINARY");
        case 12: return QStringLiteral("MEMO");
        default: return {};
    }
}

QString FieldDef::ddlName() const { return ddlTypeName(static_cast<int>(type), attributes); }

IndexDef::IndexDef(const QString& nombre, std::initializer_list<QString> campos, bool primario, bool unico)
    : name(nombre), primary(primario), unique(unico) {
    // Fields given this way are ascending; a descending one needs its flag set afterwards.
    for (const QString& c : campos) fields.push_back({c, false});
}

QString IndexDef::fieldsText() const {
    QString r;
    for (const IndexField& f : fields) {
        if (!r.isEmpty()) r += ';';
        // Codigo ascending and Contador descending give "+Codigo;-Contador".
        r += (f.descending ? '-' : '+') + f.name;
    }
    return r;
}

int TableDef::fieldPosition(const QString& nombre) const {
    for (size_t i = 0; i < fields.size(); ++i)
        if (sameName(fields[i].name, nombre)) return static_cast<int>(i);
    return -1;
}

int TableDef::indexPosition(const QString& nombre) const {
    for (size_t i = 0; i < indexes.size(); ++i)
        if (sameName(indexes[i].name, nombre)) return static_cast<int>(i);
    return -1;
}

const FieldDef* TableDef::field(const QString& nombre) const {
    int i = fieldPosition(nombre);
    return i < 0 ? nullptr : &fields[i];
}

const IndexDef* TableDef::index(const QString& nombre) const {
    int i = indexPosition(nombre);
    return i < 0 ? nullptr : &indexes[i];
}

const IndexDef* TableDef::primaryIndex() const {
    for (const IndexDef& i : indexes)
        if (i.primary) return &i;
    return nullptr;
}

}  // namespace tesmira::db
