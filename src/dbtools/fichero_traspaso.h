#pragma once
// The code-transfer file: every row one taxpayer code owns in the fifteen
// code tables, as text lines in Windows-1252 with CR LF.
//
//   [Control]
//   Identificador=..QOR2024..
//   Nombre=<full name>
//   Incidencia=<note, "¬" for its line breaks>
//   Formato=2
//   15
//   NN-<descriptor of table NN>          15 lines, substituted
//   NN-<value>|<value>|...               one per row, substituted
//   Fin=<rows of table 0>;...;<rows of table 14>
//
// Descriptor items are a marker ("N·" number, "F·" date, "A·" text, "M·"
// memo) and the field name. Values use one fixed form whatever the session's
// locale: decimal comma, no grouping, full precision; dates "dd/MM/yyyy" plus
// " hh:mm:ss" when a time is held. In texts CR LF is "]:[" and every "]", "|",
// substitute sign, control character and undefined byte is "]HH[" (its byte in
// hexadecimal), so a line holds no substitute sign before substitution and
// every Windows-1252 text comes back as it was. The end record, written last,
// lets a cut file be told from a whole one. Files without the "Formato" line
// are of the earlier form and are refused.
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
// The "Formato" line of the header.
inline constexpr int kFormatoTraspaso = 2;
// An imported counter stays below this, so the table's next number still fits
// a Long.
inline constexpr qint64 kMaxContadorTraspaso = 2147483647;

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
// A text escaped for a value of the file, and back (nullopt for a malformed
// escape).
QString EscaparTexto(const QString& texto);
std::optional<QString> DesescaparTexto(const QString& texto);
// False when the text holds a character the file does not carry: one outside
// Windows-1252, an undefined byte, or a control character other than the line
// breaks of a memo.
bool TextoTraspasable(const QString& texto, bool memo);
// A value of the file for a field of the destination: nullopt when the field
// cannot take it. `marcador` is the item's two characters.
std::optional<db::Value> LeerValorCampo(const QString& texto, const QString& marcador, const db::FieldDef& destino);

// A text of the database the file cannot carry: the code is not exported.
struct TextoNoTraspasable {
    QString tabla, codigo, campo;
    QString mensaje() const;
};

// Writes the value lines of the code's rows of table `numero` (substituted,
// CR LF) and answers how many it wrote. Throws DbError, ErrorApl or
// TextoNoTraspasable.
int TablaMdbAsc(db::Database& bd, QIODevice& fichero, const QString& codigo, int numero, const QString& tabla);

// The whole file of one code written into `salida` (header, descriptors, rows,
// end record).
void EscribirFicheroTraspaso(db::Database& gen, db::Database& apl, const QString& codigo, QIODevice& salida);

// A refused file or row. `mensaje`, when set, is the whole message; otherwise
// the message names the table or file `nombre` ("el registro de <nombre>").
struct AnomaliaTraspaso {
    QString nombre;
    QString mensaje;
};

// The header and descriptors of a transfer file, checked and matched with the
// destination's tables.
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
    };
    std::vector<Tabla> tablas;  // kTablasTraspaso entries
};

// Reads a transfer file for `codigo` line by line, so that memory stays with
// one line whatever the size of the file. Every anomaly throws
// AnomaliaTraspaso; nothing is written anywhere.
class LectorTraspaso {
public:
    // Reads and checks the header and the descriptors.
    LectorTraspaso(QIODevice& entrada, const QString& codigo, db::Database& gen, db::Database& apl);
    const FicheroTraspasoCodigo& fichero() const { return f_; }
    // The next row: its table number and one value per field of the table's
    // `campos`. False once the end record has been read and matched the rows.
    bool siguiente(int& tabla, std::vector<db::Value>& fila);
    qint64 leidos() const { return leidos_; }  // bytes read so far

private:
    bool linea(QString& texto);  // false at the end of the file
    [[noreturn]] void anomalia(const QString& mensaje) const;
    void comprobarFin(const QString& registro);

    QIODevice& entrada_;
    QString codigo_;
    FicheroTraspasoCodigo f_;
    qint64 numLinea_ = 0;
    qint64 leidos_ = 0;
    std::vector<qint64> filas_;
    bool terminado_ = false;
};

// Reads the whole file into memory (tests and small files).
FicheroTraspasoCodigo LeerFicheroTraspaso(const QByteArray& bytes, const QString& codigo, db::Database& gen,
                                          db::Database& apl);

// The code's rows replaced by the file's in one transaction of the workspace
// (Liquidaciones is left alone), read as a stream. Throws AnomaliaTraspaso or
// DbError; nothing changes for the code then. `progreso` gets the bytes read
// now and then; `trasFila` is called after each added row (tests stop the
// process there).
void TraspasoAscMdbCodigo(QIODevice& entrada, const QString& codigo, db::Database& gen, db::Database& apl,
                          const std::function<void(qint64 leidos)>& progreso = {},
                          const std::function<void(int)>& trasFila = {});

// One value line of the table (the text after its prefix) split at "|" and
// converted: one value per campo. AnomaliaTraspaso when the count differs
// from the descriptor's, a value does not fit its field, a text holds a
// character the file does not carry or a counter is out of range; `linea` is
// the line's number for the message.
std::vector<db::Value> TablaAscMdb(const QString& valores, const QString& codigo,
                                   const FicheroTraspasoCodigo::Tabla& tabla, qint64 linea);

}  // namespace tesmira::dbtools
