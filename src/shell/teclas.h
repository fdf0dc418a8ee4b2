#pragma once
// Input helpers of the data-entry fields: Enter and the arrows move the focus,
// numeric fields filter what is typed, computed fields are skipped, F4 opens the
// calculator. The filters are plain functions over a field's text and caret so
// the rules can be checked without a window; FiltroTeclasCampo applies them to a
// QLineEdit.
#include <optional>
#include <QObject>
#include <QString>

class QKeyEvent;
class QLineEdit;
class QWidget;

namespace tesmira::shell {

inline constexpr char16_t kTeclaRetroceso = 8;
inline constexpr char16_t kTeclaIntro = 13;
inline constexpr char16_t kTeclaEscape = 27;

// A text field as the filters see it; selLongitud 0 means no selection.
struct CampoTexto {
    QString texto;
    int cursor = 0;
    int selInicio = 0;
    int selLongitud = 0;
    bool operator==(const CampoTexto&) const = default;
};

// What a filter made of a typed character: the character that goes on into the
// field (none when refused) and the field as the filter left it.
struct TeclaFiltrada {
    std::optional<QChar> tecla;
    CampoTexto campo;
};

// Digits, Backspace and Esc pass; everything else is refused.
std::optional<QChar> FiltrarTeclaDigito(QChar c);
// Digits, Backspace, Esc; '.' becomes ','; ',' only into a non-empty text without one.
std::optional<QChar> FiltrarTeclaDecimal(const QString& texto, QChar c);
// Signed amounts: ',' and '.' place the decimal comma, '-' toggles the sign.
TeclaFiltrada FiltrarTeclaImporte(const CampoTexto& campo, QChar c, const QString& tipo);
// The filter chosen by the first letter of the field's type code ("A15  ", "D1102",
// "N03  ", "LA2  " ...). Enter is always swallowed.
TeclaFiltrada FiltrarTeclaTag(const CampoTexto& campo, QChar c, const QString& tipo);
// As many "0" as the decimals in characters 4 and 5 of the type code ("D1102" → "00").
QString CerosDecimales(const QString& tipo);
// The field once the filtered key has been typed: the passed character goes in at
// the caret over the selection; Backspace deletes; Esc changes nothing.
CampoTexto teclear(const TeclaFiltrada& f);

// KeyDown handling shared by the fields.
enum class AccionTecla { Ninguna, Siguiente, Anterior, Ayuda };
// Enter or Down → Siguiente, Up → Anterior (the key is cleared to 0); F1 → Ayuda
// (the key is kept); with Shift, Ctrl or Alt held nothing happens.
AccionTecla ProcesarTecla(int& tecla, Qt::KeyboardModifiers modificadores);
// Moves the focus on from `desde` (the widget that took the key), within its own
// window, as Tab (forward) or Shift+Tab typed there would.
void moverFoco(QWidget* desde, bool adelante);

// Posts a key press to a widget, with Shift (else Ctrl) held when asked.
void PulsarTecla(QWidget* destino, int tecla, bool shift, bool ctrl);

// True when the field of that window is computed; the focus then moves on from
// `campo`, the field's widget.
bool EsCampoCalculado(const QString& ventana, int indice);
bool SaltarCampoCalculado(const QString& ventana, int indice, QWidget* campo);

void SeleccionarTexto(QLineEdit* caja);

// Opens the calculator on a numeric field and writes its result back.
void LlamarCalculadora(QLineEdit* caja, bool negativos);

// Telephone fields call it on F4; there is nothing to dial from.
inline void MarcarTelefono(const QString&) {}

// Applies ProcesarTecla and FiltrarTeclaTag to a QLineEdit; F1 opens the help manual.
class FiltroTeclasCampo : public QObject {
    Q_OBJECT
public:
    FiltroTeclasCampo(const QString& tipo, QObject* padre = nullptr);
    void instalar(QLineEdit* caja);
    const QString& tipo() const { return tipo_; }
    void ponerTipo(const QString& tipo) { tipo_ = tipo; }

protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    bool tecla(QLineEdit* caja, QKeyEvent* e);
    QString tipo_;
};

}  // namespace tesmira::shell
