#pragma once
// The favourite options: at most ten entries, newest first, each the option
// index in three digits followed by the option's caption ("026Modelo 303").
// Loaded at start-up from [Favoritos_QOR] keys "0" to "9", written back at
// shut-down.
#include <optional>

#include <QString>
#include <QStringList>

namespace tesmira::shell {

inline constexpr int kMaxFavoritos = 10;
inline constexpr const char* kSeccionFavoritos = "Favoritos_QOR";

// The hidden list LsFav of the main window.
QStringList& LsFav();

void CargarFavoritos();
void GuardarFavoritos();
// The option moves to (or enters at) the top; a full list drops its last entry.
void AgregarFavorito(int indice);
// Fills the menu "FAVORITOS" from the list ("(Vacio)", disabled, when empty).
void MenuFavoritos();
// The option index of a favourite's Tag; nothing when it is not a number.
std::optional<int> IndiceFavorito(const QString& tag);
// A chosen favourite: its option is dispatched; a Tag that is not a number does nothing.
void ElegirFavorito(const QString& tag);

}  // namespace tesmira::shell
