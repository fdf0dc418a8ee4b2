/*
 * Registers one handler for each database utility window, keyed by its id in the shell. A request
 * builds the window on the stack with the active window as its parent, runs it modally and
 * destroys it on return, so no state survives between two openings.
 */
#include "dbtools/ventanas_bd.h"

#include <QApplication>

#include "dbtools/analizar_bd.h"
#include "dbtools/buscar.h"
#include "dbtools/traspasar_codigos.h"
#include "dbtools/traspaso_ejer.h"
#include "shell/opciones.h"

namespace tesmira::dbtools {

// Requests for these ids need this call to have run first.
void ConectarVentanasUtilidadesBD() {
    shell::ConectarVentana(QString::fromLatin1(shell::ventana::Buscar), [](const shell::PeticionVentana&) {
        Buscar ventana(QApplication::activeWindow());
        ventana.exec();
    });
    shell::ConectarVentana(QString::fromLatin1(shell::ventana::AnalizarBD), [](const shell::PeticionVentana&) {
        AnalizarBD ventana(QApplication::activeWindow());
        ventana.exec();
    });
    shell::ConectarVentana(QString::fromLatin1(shell::ventana::TraspasoEjer), [](const shell::PeticionVentana&) {
        TraspasoEjer ventana(QApplication::activeWindow());
        ventana.exec();
    });
    shell::ConectarVentana(QString::fromLatin1(shell::ventana::TraspasarCodigos), [](const shell::PeticionVentana& p) {
        TraspasarCodigos ventana(QApplication::activeWindow());
        // The text of the request is passed on before exec(), so the window already has its mode
        // when it is shown.
        ventana.Modo = p.textoPublico;
        ventana.exec();
    });
    shell::ConectarVentana(QString::fromLatin1(shell::ventana::CambiarDuplicarCodigo),
                           [](const shell::PeticionVentana& p) {
                               CambiarDuplicarCodigo ventana(QApplication::activeWindow());
                               // Tag travels in the same way, set between construction and exec().
                               ventana.Tag = p.tag;
                               ventana.exec();
                           });
}

}  // namespace tesmira::dbtools
