#pragma once
// What the forms panel hands to the libraries above it: the three importers and
// the print dialog. Those libraries connect them at start-up; until then an
// importer says there is nothing to import and answers SinImportador, and the
// print dialog does not open.
#include <functional>

#include <QString>

#include "forms/impreso.h"
#include "platform/text/moneda.h"

namespace tesmira::forms {

// Everything by reference. `impreso` is the panel's working copy of the open
// return, already cleared: the importer writes its cells by (page, box) and
// stores nothing.
struct ArgumentosImportacion {
    QString& codigo;        // taxpayer, or the civil partnership for "S"
    QString& periodo;
    QString& modelo;
    Moneda& participacion;  // 100 for the taxpayer's own return
    ImpresoAbierto& impreso;  // pages, MapaCampos and MapaInverso
    QString& tipo;          // "E" or "S"
    QString& nif;
};

// How an import ended: the panel replaces the open return with the working copy,
// recalculated, only on Completa; on the other two answers, and when the importer
// throws (the panel then reports the error), the return on screen stays exactly
// as it was and its unsaved-changes mark is left alone.
enum class FinImportacion {
    // Ran to its end. Also the answer of a block that found nothing in its sources,
    // said so and wrote what it writes in that case (the year, the signature).
    Completa,
    // An error ended it (reported by the importer, the user not retrying): what it
    // wrote so far is thrown away with the copy.
    Abandonada,
    // The model has no import of its own (or no importer is connected); the importer
    // has told the user "No existen datos para realizar la importación".
    SinImportador,
};

using Importador = std::function<FinImportacion(ArgumentosImportacion&)>;
// The third importer also takes the mortgage flag, which it may set to "No".
using ImportadorHipoteca = std::function<FinImportacion(ArgumentosImportacion&, QString& pagoHipoteca)>;

// 001, 002, 003, 347, 390, 421, 425.
void ConectarImportadorMod001_002_003_347_390_421_425(Importador f);
// 008, 180, 184, 190.
void ConectarImportadorMod184_008_180_190(Importador f);
// Every other model.
void ConectarImportadorMod110_115_130_131_303_420(ImportadorHipoteca f);

// The connected importer's answer; without one, the message and SinImportador.
FinImportacion ImportarMod001_002_003_347_390_421_425(ArgumentosImportacion& a);
FinImportacion ImportarMod184_008_180_190(ArgumentosImportacion& a);
FinImportacion ImportarMod110_115_130_131_303_420(ArgumentosImportacion& a, QString& pagoHipoteca);

// The print dialog's opening as the panel prepares it.
struct PeticionImprimir {
    QString tag{};         // kind letter + key
    QString parametros{};  // period,model,E,page,NIF validity,key
    // The Tag of "Domicilia el pago": "False", "True" or "1"; empty = left alone.
    QString tagTipoDec{};
    bool fueraDePantalla = false;
    // The forms panel's open return and its context (the 184 panel gives none);
    // they stay the panel's, alive while the dialog is open.
    const ImpresoAbierto* impreso = nullptr;
    const ContextoImpreso* contexto = nullptr;
};
using AbridorImprimir = std::function<void(const PeticionImprimir&)>;
void ConectarImprimir(AbridorImprimir f);
// Opens it modally; nothing when it is not connected.
void AbrirImprimir(const PeticionImprimir& p);

}  // namespace tesmira::forms
