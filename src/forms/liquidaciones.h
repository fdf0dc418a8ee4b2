#pragma once
// Stored returns: the forms panel's three tables, loading a return into memory,
// storing and deleting it, and the presence test. The panel calls these; they
// talk to the user only through the dialog service and the error reporter.
#include <functional>

#include <QString>

#include "forms/impreso.h"
#include "platform/db/basedatos.h"

namespace tesmira::forms {

// The panel's tables: stored cells (year database) and the definitions and
// help texts (reference database, read-only).
struct FicherosImpreso {
    db::Database* apl = nullptr;
    db::Database* legal = nullptr;
    db::Recordset Liquidaciones;
    db::Recordset Posiciones;
    db::Recordset Ayudas;

    void cerrar();
};

// Opens the three tables on their "Principal" index; errors go to the reporter
// (a retry repeats the failing table). False when one could not be opened.
bool AbrirFicheros(db::Database& apl, db::Database& legal, FicherosImpreso& f);

// True when the return (codigo = kind letter + key) has a stored row on that
// page or a later one.
bool HayValores(FicherosImpreso& f, const QString& codigo, const QString& modeloE, const QString& periodo, int hoja);

// The help text of a key (model + page + box), "" when absent.
QString RetornaAyuda(FicherosImpreso& f, const QString& clave);

// What the loader asks of the panel's pictures.
struct EnganchesCarga {
    // Shows a page image of the exercise folder when the panel finds it (model
    // 303 shows its page 1 while it loads): the file name, e.g. "303E101.JPG".
    std::function<void(const QString& fichero)> presentarImagen;
    // Prepares the page picture once the return is loaded.
    std::function<void()> prepararFondo;
};

// Loads the return of the panel's state into `impreso`: layout, stored values,
// defaults and data cells. False when it was not loaded (no definitions, the
// previous-period question answered No, an error given up).
bool CargarImpreso(ImpresoAbierto& impreso, const ContextoImpreso& ctx, FicherosImpreso& f,
                   const EnganchesCarga& enganches = {});

// The layout period of a period: "1" for an annual 349, else the period itself
// (the loader falls back to "1" when the period has no page 1 of its own).
QString PeriodoDiseno(const QString& modelo, const QString& periodo);
// The period before it ("" for "A", "1", "01" and anything else).
QString PeriodoAnterior(const QString& periodo);

// The fourth-quarter 303 reminder about the volume of operations, shown when the
// activity boxes are filled in and the volume is not; the save and the print
// hand-over share it.
void AvisarVolumenOperaciones303(const ImpresoAbierto& impreso, const ContextoImpreso& ctx);

// Replaces the stored rows of the return with one row per cell, in one
// transaction. True when it committed; then `cambiosPendientes` is cleared.
// A failure given up rolls back and leaves the flag as it was.
bool OpAceptar(const ImpresoAbierto& impreso, const ContextoImpreso& ctx, FicherosImpreso& f,
               int& cambiosPendientes);

// Deletes the stored return after the question. True when deleted; then the
// panel's close flag becomes 99 (close without the save question).
bool OpEliminar(const ContextoImpreso& ctx, FicherosImpreso& f, int& cambiosPendientes);

inline constexpr int kCerrarSinPreguntar = 99;

// The "   Actualizando ..." notice for 0.4 seconds; `aviso` shows (true) and
// hides (false) the panel's strip with the text. Errors are ignored.
void MostrarActualizando(const std::function<void(bool visible, const QString& texto)>& aviso);

}  // namespace tesmira::forms
