#pragma once
// Coded-value lists of the maintenance fields: the catalogue of named lists, the
// EspecLista a field carries after its type code, the look-ups between shown texts
// and stored codes, and the logic of the window's one drop list.
#include <optional>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <Qt>

namespace tesmira::mnt {

class ModeloCampos;

struct ParLista {
    QString texto;   // shown
    QString codigo;  // stored
    bool operator==(const ParLista&) const = default;
};

// The EspecLista of a field: "@" for none, otherwise a 6-character head (width in
// twips or "****" for the field's width, then two digits of visible rows) followed
// by the list text, pieces joined by "|" and taken in pairs text, code.
class EspecLista {
public:
    EspecLista() = default;
    explicit EspecLista(QString texto) : texto_(std::move(texto)) {}
    // Head and the list of that name from the catalogue ("****02" + SINO).
    static EspecLista deCatalogo(const QString& cabecera, const QString& nombre);

    const QString& texto() const { return texto_; }
    bool sinLista() const { return texto_.isEmpty() || texto_ == QLatin1String("@"); }
    QString cabecera() const { return texto_.left(6); }
    bool anchoDelCampo() const { return texto_.startsWith(QLatin1Char('*')); }
    int anchoTwips() const;  // chars 1-4 when not "****"
    int filas() const;       // chars 5-6
    // Pieces between separators, empty pieces kept; none for "" or "@".
    QStringList piezas() const;
    QList<ParLista> pares() const;
    QStringList textos() const;

private:
    QString texto_;
};

// Catalogue. Names are matched without regard to case.
QStringList NombresListas();
// The list text of a name; nullopt for a name not in the catalogue (no message).
std::optional<QString> BuscarLista(const QString& nombre);
QList<ParLista> ParesDeLista(const QString& nombre);
// The list text of a name; "" and the message "Lista <name> no encontrada." for an
// unknown name.
QString AsignaLista(const QString& nombre);

// Look-ups over an EspecLista text (the head is skipped). Exact comparisons, first match.
// The plain forms answer "" when nothing matches; the Buscar forms tell a missing
// entry (nullopt) from an entry whose code or text is "".
std::optional<QString> BuscarCodigoDeLista(const QString& espec, const QString& texto);
std::optional<QString> BuscarTextoDeLista(const QString& espec, const QString& valor);
QString CodigoDeLista(const QString& espec, const QString& texto);
QString TextoDeLista(const QString& espec, const QVariant& valor);
// Prefix forms of the concepts window: the given text (value) itself when it equals
// the first w characters of some list text (code).
std::optional<QString> BuscarCodigoDeListaParcial(const QString& espec, const QString& texto, int w);
std::optional<QString> BuscarTextoDeListaParcial(const QString& espec, const QString& valor, int w);
QString CodigoDeListaParcial(const QString& espec, const QString& texto, int w);
QString TextoDeListaParcial(const QString& espec, const QVariant& valor, int w);

// The text a listing shows for a coded column: the trimmed text paired with the
// stored value in the named list, "" for a value (or Null) not in the list. Values
// compare without regard to case, as the databases compare texts.
QString SelectValToLista(const QString& nombreLista, const QVariant& valor);

// Drop list. Geometry in twips.
struct GeometriaCampo {
    int izquierda = 0;
    int arriba = 0;
    int ancho = 0;
    int alto = 0;
};

struct EstadoLista {
    bool visible = false;
    int indiceCampo = -1;  // the Tag of LsCmp
    int izquierda = 0;
    int arriba = 0;
    int ancho = 0;
    int alto = 0;
    QStringList textos;
    int seleccion = -1;
};

// Where and what the drop list shows when a field gets the focus; hidden for a
// field without a list.
EstadoLista MostrarLista(const EspecLista& espec, int indiceCampo, const QString& textoCampo,
                         const GeometriaCampo& campo, int anchoVentana);
// Index of the first entry equal to the text, -1 when none.
int IndiceEnLista(const QStringList& textos, const QString& texto);
// Copies entry `seleccion` of the list into its field and marks the window changed
// (even for the same value). Answers the field to give the focus back to (the
// widget then moves on as after Tab), -1 when the list belongs to no field.
int SeleccionarDeLista(ModeloCampos& modelo, const EstadoLista& lista, int seleccion);

enum class AccionTeclaLista { Elegir, VolverAlCampo, Ninguna };
// Key-down in the drop list (Qt key codes): Enter chooses, Esc goes back to the field.
AccionTeclaLista TeclasLista(int tecla, Qt::KeyboardModifiers modificadores);

}  // namespace tesmira::mnt
