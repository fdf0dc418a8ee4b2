#pragma once
// The layer's text collation "ES_CI", declared on every text column and index:
// case is ignored (ñ/Ñ, á/Á, ç/Ç included), accents are significant, and ñ is a
// letter of its own after n. Accents weigh less than letters:
// "ab" < "áb" < "ac".
//
// Every connection that touches a database of the layer must register it
// (Workspace does; the maintenance routines do; a raw connection in a test or
// benchmark calls registerCollation), since SQLite refuses statements over
// columns whose collation is unknown.
#include <QString>

struct sqlite3;

namespace tesmira::db {

inline constexpr const char* kCollation = "ES_CI";

// Registers ES_CI on the connection. Returns the SQLite result code.
int registerCollation(sqlite3* db);

// <0, 0, >0 by the collation, on UTF-8 bytes.
int compareText(const char* a, int na, const char* b, int nb);
int compareText(const QString& a, const QString& b);

// Names of tables, fields and indexes compare by the same rule.
bool sameName(const QString& a, const QString& b);
// A key that is equal for names that compare equal (for hash lookups).
QString nameKey(const QString& name);

}  // namespace tesmira::db
