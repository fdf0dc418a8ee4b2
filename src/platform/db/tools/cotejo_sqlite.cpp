// The ES_CI collation as a loadable SQLite extension, so that outside tools
// (the sqlite3 shell) can read, check, sort and change the data files:
//     sqlite3 GEN24.MDB
//     sqlite> .load <program folder>/cotejo
// The comparison is the database layer's own: cotejo.cpp is built into it, so
// an index rebuilt here (REINDEX, VACUUM) keeps the order the program expects.
#include <sqlite3ext.h>
SQLITE_EXTENSION_INIT1

#include "platform/db/cotejo.h"

namespace {

int comparar(void*, int na, const void* a, int nb, const void* b) {
    return tesmira::db::compareText(static_cast<const char*>(a), na, static_cast<const char*>(b), nb);
}

}  // namespace

extern "C" __attribute__((visibility("default"))) int sqlite3_cotejo_init(sqlite3* db, char**,
                                                                           const sqlite3_api_routines* api) {
    SQLITE_EXTENSION_INIT2(api);
    return sqlite3_create_collation_v2(db, tesmira::db::kCollation, SQLITE_UTF8, nullptr, comparar, nullptr);
}
