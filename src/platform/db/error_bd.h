#pragma once
// The one error type of the database layer. Every failure carries a Jet error
// number, so the error reporter classifies it as it would classify Jet's: the
// numbers of the "locked" class (retry question) and of the "damaged" class
// (repair advice) below are those the reporter knows.
//
// Mapping from SQLite result codes:
//   SQLITE_BUSY (another connection holds the file; after the busy timeout)
//                                   3260  locked        (class "locked")
//   SQLITE_BUSY while opening exclusively
//                                   3045  file in use   (class "locked")
//   SQLITE_LOCKED (same connection) 3262  table in use  (class "locked")
//   SQLITE_CORRUPT                  3049  damaged       (class "damaged")
//   SQLITE_NOTADB                   3343  unrecognised database format
//                                                       (class "damaged")
//   SQLITE_CANTOPEN, file missing   3024  file not found
//   SQLITE_CANTOPEN, other          3051  cannot open (permissions)
//                                                       (class "damaged", as Jet)
//   SQLITE_READONLY                 3027  read-only
//   SQLITE_FULL                     3026  disk full
//   SQLITE_IOERR                    3043  disk error
//   SQLITE_NOMEM, SQLITE_TOOBIG     3035  resources exceeded
//   SQLITE_CONSTRAINT (unique/pk)   3022  duplicate key
//   SQLITE_CONSTRAINT (text length) 3163  field too small for the data
//   SQLITE_CONSTRAINT (not null)    3314  field cannot be null
//   SQLITE_RANGE, "no such column"  3061  too few parameters / unknown name
//   "no such table"                 3078  table not found
//   "already exists" (table)        3010
//   "duplicate column name"         3191
//   SQL syntax errors               3075
//   SQLITE_INTERRUPT                3059  cancelled
//   anything else                   3001  invalid argument
// Raised by the layer itself:
//   3019 no current index (Seek without Index)   3020 Update without AddNew/Edit
//   3021 no current record                       3027 recordset not updatable
//   3034 commit/rollback without BeginTrans      3058 null in an index's key
//   3167 record deleted                          3191 field already exists
//   3197 data changed by someone else (optimistic locking; class "locked")
//   3204 database already exists                 3251 operation not supported
//   3163 text longer than its TEXT(n)            3164 COUNTER changed by Edit
//   3265 item not found                          3280 field is part of an index
//   3283 second primary index                    3284 index already exists
//   3315 zero-length text not allowed            3349 number out of range
//   3420 object closed                           3421 conversion error
//   3800 not an index of the table
#include <stdexcept>
#include <QString>

namespace tesmira::db {

namespace err {
inline constexpr long kInvalidArgument = 3001;
inline constexpr long kTableExists = 3010;
inline constexpr long kNoCurrentIndex = 3019;
inline constexpr long kUpdateWithoutEdit = 3020;
inline constexpr long kNoCurrentRecord = 3021;
inline constexpr long kDuplicateKey = 3022;
inline constexpr long kFileNotFound = 3024;
inline constexpr long kDiskFull = 3026;
inline constexpr long kReadOnly = 3027;
inline constexpr long kNoTransaction = 3034;
inline constexpr long kResources = 3035;
inline constexpr long kDiskError = 3043;
inline constexpr long kFileInUse = 3045;
inline constexpr long kDamaged = 3049;
inline constexpr long kCannotOpen = 3051;
inline constexpr long kNullInIndex = 3058;
inline constexpr long kCancelled = 3059;
inline constexpr long kTooFewParameters = 3061;
inline constexpr long kSyntax = 3075;
inline constexpr long kTableNotFound = 3078;
inline constexpr long kFieldTooSmall = 3163;
inline constexpr long kFieldNotUpdatable = 3164;
inline constexpr long kRecordDeleted = 3167;
inline constexpr long kFieldExists = 3191;
inline constexpr long kDataChanged = 3197;
inline constexpr long kDatabaseExists = 3204;
inline constexpr long kNotSupported = 3251;
inline constexpr long kLocked = 3260;
inline constexpr long kTableInUse = 3262;
inline constexpr long kItemNotFound = 3265;
inline constexpr long kFieldInIndex = 3280;
inline constexpr long kPrimaryExists = 3283;
inline constexpr long kIndexExists = 3284;
inline constexpr long kNotNull = 3314;
inline constexpr long kZeroLength = 3315;
inline constexpr long kUnrecognisedFormat = 3343;
inline constexpr long kOverflow = 3349;
inline constexpr long kObjectClosed = 3420;
inline constexpr long kConversion = 3421;
inline constexpr long kNotAnIndex = 3800;
}  // namespace err

class DbError : public std::runtime_error {
public:
    // `objeto` is the table, field or file concerned ("" when none).
    DbError(long numero, const QString& descripcion, const QString& objeto = {}, int codigoSqlite = 0);

    long number() const { return numero_; }
    QString description() const { return descripcion_; }
    QString object() const { return objeto_; }
    int sqliteCode() const { return sqlite_; }  // 0 when raised by the layer

    // The reporter's classes: the "locked" and "damaged" numbers above.
    bool isLocked() const;
    bool isDamaged() const;
    // Another user changed the row after this recordset read it (3197): no lock,
    // so waiting does not help; only reading the row again does.
    bool isChanged() const;

private:
    long numero_;
    QString descripcion_;
    QString objeto_;
    int sqlite_;
};

// The Spanish text of a Jet number used by the layer ("" for others).
QString descripcionError(long numero);

}  // namespace tesmira::db
