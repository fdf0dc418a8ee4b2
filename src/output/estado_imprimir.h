#pragma once
// The print dialog's public state: what its caller set, what the user chose and
// typed, and the marks the hand-over reads and clears. The dialog keeps it up to
// date and hands it to the writers, the hand-over and the filing dialogs, which
// never read its widgets.
#include <array>

#include <QString>

#include "forms/impreso.h"

namespace tesmira::output {

struct EstadoImprimir {
    // Set by the caller.
    QString Tag;         // "E" + taxpayer code, or "S" + the partner's NIF
    QString Parametros;  // period,model,kind letter,page[,...]
    QString TagTipoDec;  // "Domicilia el pago" offered when not empty, ticked for "1"
    const forms::ImpresoAbierto* impreso = nullptr;
    const forms::ContextoImpreso* contexto = nullptr;

    // Taken from Parametros by Activate.
    QString periodo, modelo, tipo;
    int hoja = 0;

    // What the dialog shows and the user typed.
    std::array<QString, 5> Cmp;  // file name, folder, presenter NIF, name, certificate subject
    bool TipoDec = false;        // "Domicilia el pago" ticked
    bool Pantalla = false;       // "Ver por pantalla"
    bool Copia = false;          // "Copia a&dicional"
    QString LbCod;               // "Código " + code + " "
    QString LbModelo;            // "Modelo " + model; empty for the certificates
    QString TagPresentacionDirecta;  // CmOp(3).Tag: "1" while a direct presentation runs
    int ModoImpresion = 0;       // 0 PDF, 2 the agency's PDF form (390), 3 draft, 4 telematic

    // The code of the tag (from its second character).
    QString codigo() const { return Tag.mid(1); }
    // The copy flag the writers take: "A" or one blank.
    QString copia() const { return Copia ? QStringLiteral("A") : QStringLiteral(" "); }
};

}  // namespace tesmira::output
