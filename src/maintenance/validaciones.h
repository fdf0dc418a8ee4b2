#pragma once
// Validation of a maintenance window's fields before its row is written: the rule
// tables of each window, the summary box and the bank control digits.
#include <optional>
#include <span>
#include <QString>
#include <QStringList>

namespace tesmira::mnt {

class ModeloCampos;

// What the rules need beyond the field texts; the window side implements it.
class ContextoValidacion {
public:
    virtual ~ContextoValidacion() = default;
    // Item 0..7 of DatosPrevios of the business-module activity shown.
    virtual QString DatoPrevio(int item) const = 0;
    // Whether the NIF, changed from the one the row was stored with, belongs to
    // another row of the same taxpayer (windows that refuse duplicate NIFs).
    virtual bool NifRepetido(const QString& nif) const { return (void)nif, false; }
};

struct ResultadoValidacion {
    QStringList lineas;   // "=> ..." in rule order
    int campoFoco = -1;   // field of the first failed rule
    // The only line is the corrective-indices one and the window must open
    // ModulosEmpreIndices after the summary.
    bool abrirIndicesCorrectores = false;
    bool valido() const { return lineas.isEmpty(); }
};

// Runs the rules of the model's window in order; some rules write into fields
// (control digits, IBAN prefix, reset hours and tables) whether or not others fail.
// `saltarIndices` switches off the corrective-indices rule of ModulosEmpre.
ResultadoValidacion ValidarValores(ModeloCampos& modelo, bool saltarIndices, const ContextoValidacion& contexto);

// "Verificar los siguientes datos:", a blank line and one line per failed rule.
QString TextoValidaciones(const QStringList& lineas);
// Shows the summary box ("Validaciones") when there is a line; true when valid.
bool MostrarValidaciones(const ResultadoValidacion& resultado);

// Rule tables (validaciones_reglas.cpp). A rule names the field that gets the focus
// when it fails; Efecto rules run a function that may write into fields and answers
// whether the rule failed (then `linea`, when there is one, is collected).
struct EstadoValidacion {
    ModeloCampos& modelo;
    const ContextoValidacion& contexto;
    bool saltarIndices;
    const QStringList& lineas;  // collected so far
    bool abrirIndices = false;
};

enum class TipoRegla {
    Vacio,     // the trimmed text is ""
    Mayor100,  // range line 100
    Desde10,   // range line 10 (10 or more fails)
    NoFecha,   // not empty and not a real date
    Efecto,
};

struct Regla {
    int campo;
    TipoRegla tipo;
    const char* linea;  // Vacio, NoFecha and failing Efecto rules; range lines are built
    bool (*efecto)(EstadoValidacion&) = nullptr;
};

// The ordered rules of a window; none for a window without rules.
std::span<const Regla> ReglasDe(const QString& ventana);

// Control digits of a Spanish account code (entity 4, office 4, account 10 digits),
// a short part filled with zeros on the right; nullopt when a part is empty, not a
// number, or holds a character that is not a digit in the positions used.
std::optional<QString> DigitosControlCCC(const QString& entidad, const QString& oficina, const QString& cuenta);
// The control digits to keep: the computed ones when none were given, otherwise the
// given ones unless the user accepts the replacement.
QString ValidarDCBanco(const QString& entidad, const QString& oficina, const QString& dc, const QString& cuenta);

}  // namespace tesmira::mnt
