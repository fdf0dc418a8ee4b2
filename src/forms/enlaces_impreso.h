#pragma once
// What the forms panel hands to the libraries above it: the three importers and
// the print dialog. Those libraries connect them at start-up; until then an
// importer answers that there is nothing to import and the print dialog does
// not open.
#include <functional>

#include <QString>

#include "forms/impreso.h"
#include "platform/text/moneda.h"

namespace tesmira::forms {

// Everything by reference: the importer writes into the open return.
struct ArgumentosImportacion {
    QString& codigo;        // taxpayer, or the civil partnership for "S"
    QString& periodo;
    QString& modelo;
    Moneda& participacion;  // 100 for the taxpayer's own return
    ImpresoAbierto& impreso;  // pages, MapaCampos and MapaInverso
    QString& tipo;          // "E" or "S"
    QString& nif;
};

using Importador = std::function<void(ArgumentosImportacion&)>;
using ImportadorHipoteca = std::function<void(ArgumentosImportacion&, QString& pagoHipoteca)>;

// 001, 002, 003, 347, 390, 421, 425.
void ConectarImportadorMod001_002_003_347_390_421_425(Importador f);
// 008, 180, 184, 190.
void ConectarImportadorMod184_008_180_190(Importador f);
// Every other model.
void ConectarImportadorMod110_115_130_131_303_420(ImportadorHipoteca f);

void ImportarMod001_002_003_347_390_421_425(ArgumentosImportacion& a);
void ImportarMod184_008_180_190(ArgumentosImportacion& a);
void ImportarMod110_115_130_131_303_420(ArgumentosImportacion& a, QString& pagoHipoteca);

// The print dialog's opening as the panel prepares it.
struct PeticionImprimir {
    QString tag;         // kind letter + key
    QString parametros;  // period,model,E,page,NIF validity,key
    // The Tag of "Domicilia el pago": "False", "True" or "1"; empty = left alone.
    QString tagTipoDec;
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
