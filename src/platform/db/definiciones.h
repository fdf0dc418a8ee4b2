#pragma once
// Definitions of tables, fields and indexes, as the layer's catalogue keeps them
// in every database file (SQLite itself has no column sizes, field attributes or
// Jet index properties).
#include <vector>

#include <QString>

#include "platform/db/valor.h"

namespace tesmira::db {

// Table attribute bits (Jet values).
inline constexpr long kSystemObject = static_cast<long>(0x80000002u);
inline constexpr long kHiddenObject = 0x1;
inline constexpr long kAttachedTable = 0x40000000;

struct FieldDef {
    QString name;
    FieldType type = FieldType::Text;
    // TEXT: its n (1..255). Other types: the fixed Jet size (YESNO 1, BYTE 1,
    // SHORT 2, LONG 4, CURRENCY 8, SINGLE 4, DOUBLE 8, DATETIME 8, MEMO and
    // LONGBINARY 0); the constructors fill it in.
    int size = 0;
    // kFixedField (1) for fixed-size types, kVariableField (2) for TEXT,
    // kCounterAttributes (17) for COUNTER, 0 for MEMO and LONGBINARY.
    int attributes = 0;
    bool allowZeroLength = true;  // TEXT and MEMO: "" accepted
    bool required = false;

    FieldDef() = default;
    FieldDef(const QString& nombre, FieldType tipo, int tamano = 0);

    static FieldDef text(const QString& nombre, int tamano) { return FieldDef(nombre, FieldType::Text, tamano); }
    static FieldDef memo(const QString& nombre) { return FieldDef(nombre, FieldType::Memo); }
    static FieldDef counter(const QString& nombre);

    bool isCounter() const { return type == FieldType::Long && (attributes & kAutoIncrField); }
    bool isText() const { return type == FieldType::Text || type == FieldType::Memo; }
    // The DDL name: "YESNO", "BYTE", "SHORT", "LONG", "COUNTER", "CURRENCY",
    // "SINGLE", "DOUBLE", "DATETIME", "TEXT", "LONGBINARY", "MEMO".
    QString ddlName() const;
};

// Jet's DDL name of a type code and attributes; "" for an unknown code and for
// a LONG whose attributes are neither 1 nor 17 (no size for TEXT).
QString ddlTypeName(int tipo, int atributos);
// The fixed Jet size of a type (0 for TEXT, MEMO, LONGBINARY).
int fixedSize(FieldType tipo);

struct IndexField {
    QString name;
    bool descending = false;
};

struct IndexDef {
    QString name;
    std::vector<IndexField> fields;
    bool primary = false;  // implies unique and no nulls
    bool unique = false;
    bool required = false;  // "DISALLOW NULL"
    bool ignoreNulls = false;

    IndexDef() = default;
    IndexDef(const QString& nombre, std::initializer_list<QString> campos, bool primario = false, bool unico = false);

    bool isUnique() const { return primary || unique; }
    // The engine's field list: "+Codigo;+Contador" ('-' for descending).
    QString fieldsText() const;
};

struct TableDef {
    QString name;
    long attributes = 0;
    // Linked tables: ";DATABASE=" + path, and the table's name in that file.
    QString connect;
    QString sourceTableName;
    std::vector<FieldDef> fields;
    std::vector<IndexDef> indexes;

    bool isLinked() const { return !connect.isEmpty(); }
    // Position by name without regard to case (-1 when absent).
    int fieldPosition(const QString& nombre) const;
    int indexPosition(const QString& nombre) const;
    const FieldDef* field(const QString& nombre) const;
    const IndexDef* index(const QString& nombre) const;
    const IndexDef* primaryIndex() const;
};

}  // namespace tesmira::db
