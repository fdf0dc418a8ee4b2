#pragma once
// The code-transfer file: every row one taxpayer code owns in the fifteen
// code tables, as text lines in Windows-1252 with CR LF.
//
//   [Control]
//   Identificador=..QOR2024..
//   Nombre=<full name>
//   Incidencia=<note, "¬" for its line breaks>
//   15
//   NN-<descriptor of table NN>          15 lines, substituted
//   NN-<value>|<value>|...               one per row, substituted
//
// Descriptor items are a marker ("N·" number, "F·" date, "A·" text, "M·"
// memo) and the field name. Values use one fixed form whatever the session's
// locale: decimal comma, no grouping, full precision; dates "dd/MM/yyyy" plus
// " hh:mm:ss" when a time is held; in texts CR LF is "]:[" and "|" is "]¦[".
#include <array>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include <QByteArray>
#include <QIODevice>
#include <QString>
#include <QStringList>

#include "platform/db/basedatos.h"

namespace tesmira::dbtools {

inline constexpr int kTablasTraspaso = 15;
inline constexpr int kTablaLiquidaciones = 10;  // never carries rows
inline constexpr qint64 kMaxLineaTraspaso = 1 << 20;
inline constexpr qint64 kMaxFicheroTraspaso = qint64(1) << 30;

// "..QOR2024..".
QString IdentificadorTraspaso();
// The fifteen tables in file order (CargarTablasCodigo without its empty slot).
QStringList TablasTraspaso();
// The database a table of the file lives in.
db::Database& BaseDeTabla(db::Database& gen, db::Database& apl, const QString& tabla);

// A code that may name a file and reach a query: 1 to 9 characters, no "/",
// "\" or control characters.
bool CodigoValido(const QString& codigo);

// The thirteen (source, substitute) pairs, two-character sources first.
const std::array<std::pair<QString, QString>, 13>& ParesSustitucion();
QString EncriptarASC(const QString& linea);
QString DesencriptarASC(const QString& linea);

// Items of the table's descriptor joined by "|", without the number prefix.
QString DescriptorTabla(const db::TableDef& tabla);
// The field's value in the file's form (escaped; nulls as 0, "" or " ").
QString ValorDelCampo(const db::Value& valor, db::FieldType tipo);
// A value of the file for a field of the destination: nullopt when the field
// cannot take it. `marcador` is the item's two characters.
std::optional<db::Value> LeerValorCampo(const QString& texto, const QString& marcador, const db::FieldDef& destino);

// Writes the value lines of the code's rows of table `numero` (substituted,
// CR LF). Throws DbError or ErrorApl.
void TablaMdbAsc(db::Database& bd, QIODevice& fichero, const QString& codigo, int numero, const QString& tabla);

// The whole file of one code written into `salida` (header, descriptors, rows).
void EscribirFicheroTraspaso(db::Database& gen, db::Database& apl, const QString& codigo, QIODevice& salida);

// A refused file or row: the name the message gives ("el registro de <nombre>").
struct AnomaliaTraspaso {
    QString nombre;
};

// One transfer file read and checked, rows converted for the destination.
struct FicheroTraspasoCodigo {
    QString identificador;
    QString nombre;
    QString incidencia;  // line 4 after "Incidencia=", trimmed
    int numTablas = 0;
    QStringList descriptores;  // without their prefix
    struct Tabla {
        QString nombre;
        QStringList items;                        // the descriptor split at "|"
        QStringList campos;                       // destination fields, Codigo included
        std::vector<db::FieldDef> defs;           // per campo
        std::vector<int> campoDeItem;             // per item: index in campos, -1 skipped
        int campoCodigo = -1;
        std::vector<std::vector<db::Value>> filas;  // one value per campo
    };
    std::vector<Tabla> tablas;  // kTablasTraspaso entries
};

// Reads and checks the bytes of a file for `codigo`. Every anomaly throws
// AnomaliaTraspaso; nothing is written anywhere.
FicheroTraspasoCodigo LeerFicheroTraspaso(const QByteArray& bytes, const QString& codigo, db::Database& gen,
                                          db::Database& apl);
// The code's rows replaced by the file's in one transaction of the workspace
// (Liquidaciones is left alone). Throws DbError; nothing changes then.
// `trasFila` is called after each added row (tests stop the process there).
void TraspasoAscMdbCodigo(const FicheroTraspasoCodigo& f, const QString& codigo, db::Database& gen,
                          db::Database& apl, const std::function<void(int)>& trasFila = {});

// One value line of the table (the text after its prefix) split at "|" and
// converted, added to the table's rows. AnomaliaTraspaso when the count
// differs from the descriptor's or a value does not fit its field.
void TablaAscMdb(const QString& valores, const QString& codigo, FicheroTraspasoCodigo::Tabla& tabla);

}  // namespace tesmira::dbtools
