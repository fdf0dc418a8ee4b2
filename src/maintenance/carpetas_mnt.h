#pragma once
// Tabs, operation labels and navigation of the taxpayer's workspace: the fixed
// table that ties each tab to its window, table, browse kind and record-card
// section; the tab click and the hand-over to the taxpayer window; the underlined
// tabs, the title line and the row count in the caption; the listing,
// regularisation and preview operations.
//
// Windows built elsewhere are reached by name through a registry: each one is
// connected with a factory as it lands; asking for one that is not connected does
// nothing. The hand-over values travel as the windows' properties "Tag",
// "NumeroCarpeta" and "TextoPublico".
#include <functional>
#include <memory>
#include <optional>

#include <QString>
#include <Qt>

#include "platform/db/basedatos.h"

class QDialog;
class QWidget;

namespace tesmira::mnt {

class VentanaMnt;

struct FilaCarpeta {
    int carpeta;           // 0..12
    const char* ventana;   // window Name; "" for the favourites menu
    const char* tabla;     // TablaDelFormulario; "" when none
    const char* brw;       // browse kind of BrwCarpeta; "" when none
    bool subrayar;         // PresentaHayReg marks it
    int seccionFicha;      // record-card section of RegListar; -1 when none
};
// Tab i (0..12); nullptr for another index.
const FilaCarpeta* FilaDeCarpeta(int carpeta);
// The tab whose window has that name; -1 when none.
int CarpetaDeVentana(const QString& ventana);

// ---- Registry of windows built elsewhere
using FabricaVentana = std::function<std::unique_ptr<QDialog>(QWidget* padre)>;
void ConectarVentana(const QString& nombre, FabricaVentana fabrica);
void DesconectarVentana(const QString& nombre);
bool VentanaConectada(const QString& nombre);
// The window, or nullptr when none is connected under that name.
std::unique_ptr<QDialog> CrearVentana(const QString& nombre, QWidget* padre);
// Creates the window, sets the given properties ("" values are still set), shows
// it modally and answers true; false when no window of that name is connected.
struct PropiedadesVentana {
    std::optional<QString> tag = std::nullopt;
    std::optional<QString> numeroCarpeta = std::nullopt;
    std::optional<QString> textoPublico = std::nullopt;
};
bool MostrarVentanaModal(const QString& nombre, QWidget* padre, const PropiedadesVentana& propiedades = {});

// The browse-and-pick window: kind, code, type, currency, heading → the key of the
// picked row ("" when cancelled). BrwLlamada unless another function was put in
// its place (tests script the pick); an empty function puts BrwLlamada back.
using FuncionBrw = std::function<QString(const QString& nombreBrw, const QString& codigo, const QString& tipo,
                                         const QString& moneda, const QString& epigrafe)>;
void ConectarBrwLlamada(FuncionBrw funcion);
QString LlamarBrw(const QString& nombreBrw, const QString& codigo, const QString& tipo = {},
                  const QString& moneda = {}, const QString& epigrafe = {});

// ---- Routines
void IniBotonesMnt(VentanaMnt& v, bool habilitado);
void CambiarCarpeta(VentanaMnt& v, int carpeta, db::Recordset* rs, Qt::MouseButton boton);
QString BrwCarpeta(int carpeta, const QString& codigo);
void PresentaHayReg(const QString& codigo, VentanaMnt& v);
QString TituloContribuyente();
QString TituloContribuyente(const QString& codigo, const QString& apellido1, const QString& apellido2,
                            const QString& nombre);
void TituloConRegistros(VentanaMnt& v, db::Recordset* rs);
// The caption with the row count: everything from the first "(" replaced, or
// " (n)" appended.
QString TituloConCuenta(const QString& titulo, qint64 filas);
void RegListar(VentanaMnt& v, const QString& codigo, const QString& titulo);
void RegRegularizar(VentanaMnt& v, const QString& codigo);
void MostrarVistaPrevia(VentanaMnt& v, db::Recordset* rs);
QString TablaDelFormulario(const VentanaMnt& v);
QString TablaDelFormulario(const QString& ventana);

// The tab chain of the taxpayer window: while its pending tab is not -1, opens the
// window of that tab modally (tab 11 pops up the favourites menu and ends); a tab
// window left through another tab sets the pending tab again. Afterwards the tabs
// are underlined anew.
void AbrirCarpetas(VentanaMnt& entradaDatos);

// Draws a tab as the current one, or back as a normal one.
void ResaltarCarpeta(VentanaMnt& v, int carpeta, bool actual);

}  // namespace tesmira::mnt
