#pragma once
// Field types of the maintenance windows: the five-character type code, the field
// definition a window binds, the conversions between column values and field texts
// and the display format at rest and while focused.
//
// Column values travel as QVariant: an invalid QVariant is Null; amounts are
// tesmira::Moneda (QVariant::fromValue), B fields double, dates QDate, codes and
// texts QString.
#include <optional>
#include <QDate>
#include <QString>
#include <QVariant>

#include "maintenance/listas.h"
#include "platform/text/moneda.h"

namespace tesmira::mnt {

// "A15  ", "D1102", "LA2  ", "F10  " ... The first letter decides the behaviour and
// is compared case-sensitively ("n" is not "N"), except when a value is saved.
class TipoCampoMnt {
public:
    TipoCampoMnt() = default;
    explicit TipoCampoMnt(const QString& codigo);  // padded with blanks to 5 characters

    const QString& codigo() const { return codigo_; }
    QChar letra() const { return codigo_[0]; }
    QChar letraGrabar() const { return letra().toUpper(); }
    // Characters 2-3 and 4-5 as numbers ("D1102": 11 and 2; blanks read 0).
    int longitud() const;
    int decimales() const;
    // L codes: kind (character 2, "A" text, "N" whole number) and prefix width
    // (digit at character 3).
    QChar claseLista() const { return codigo_[1]; }
    int anchoPrefijo() const;
    // MaxLength of the text box; nullopt leaves it as designed (unknown letter).
    // 0 means no limit.
    std::optional<int> maxLength() const;
    // Number pattern of N, D, S and B fields ("#,##0", "#,##0.00", "0.00000" ...);
    // "" for other letters.
    QString patron(bool agrupar) const;

private:
    QString codigo_ = QStringLiteral("     ");
};

// One binding of DefineCampo: help id, index of the text box, column, type code and
// EspecLista. The widget paints bound fields ColorTexto2 on ColorFondo3.
struct DefinicionCampo {
    int ayuda = 0;
    int indice = -1;
    QString columna;
    TipoCampoMnt tipo;
    EspecLista lista;

    // Type code followed by the EspecLista, as the field's Tag holds it.
    QString tag() const { return tipo.codigo() + lista.texto(); }
};

DefinicionCampo DefineCampo(int ayuda, int indice, const QString& columna, const QString& tipo,
                            const QString& lista);

bool EsNulo(const QVariant& valor);
// "The value as text": Null gives ""; amounts and numbers as plain Spanish numbers
// (decimal comma, no grouping); dates "dd-mm-yyyy".
QString ValorComoTexto(const QVariant& valor);

// Text the field shows for a column value; nullopt leaves the field untouched
// (a type letter with no conversion). A stored code missing from the field's list
// shows as it is stored.
// The list text paired with a stored code of an L field (prefix look-up in the
// concepts window); nullopt when the list lacks the code.
std::optional<QString> TextoListaDeCampo(const DefinicionCampo& campo, const QVariant& valor,
                                         const QString& ventana);

std::optional<QString> FicheroToCampo(const DefinicionCampo& campo, const QVariant& valor,
                                      const QString& ventana);

struct ValorAGrabar {
    enum class Accion { Escribir, NoEscribir, Error };
    Accion accion = Accion::NoEscribir;
    QVariant valor;   // for Escribir; invalid = Null
    QString mensaje;  // for Error: names the field's column
    bool ok() const { return accion != Accion::Error; }
};

// Value to store for the field's text. A text that does not convert (a number
// field holding letters, an impossible date) is an Error, never a silent 0.
// `codigoCrudo`: the stored code the field shows because its list lacks it; while
// the text is still that code it is written back unchanged.
ValorAGrabar CampoToFichero(const DefinicionCampo& campo, const QString& texto, const QString& ventana,
                            const std::optional<QString>& codigoCrudo = std::nullopt);

// Display form: grouping on at rest, off while focused.
QString FormatearCampoMnt(const DefinicionCampo& campo, const QString& texto, bool agrupar);

// A date typed as digits turned into "dd-mm", "dd-mm-yy" or "dd-mm-yyyy".
QString NormalizarFecha(const QString& texto);
// A date field's text read strictly as "dd-mm-yyyy" after NormalizarFecha; nullopt
// for an empty text or anything that is not a real date.
std::optional<QDate> LeerFechaCampo(const QString& texto);

// The value a null column gets before a row is written, by Jet type code:
// numbers 0, TEXT and MEMO a single blank, DATETIME (and binaries) stay null.
QVariant RellenoNulo(int tipoJet);
QVariant RellenarNulo(int tipoJet, const QVariant& valor);

}  // namespace tesmira::mnt
