/*
 * Sends a written file to the agency, or opens the page where the return is filed by hand.
 * ConectarAEAT looks first at the direct-presentation mark in the dialog's state; without it,
 * DestinoDe turns model and print option into a road, and the switch acts on that road. DestinoDe
 * itself sends nothing. ConectarEntregaPrograma ties all this to the writers' hooks, whose calls
 * return false while nothing is connected to them.
 */
#include "output/entrega_aeat.h"

#include <QStringList>

#include "output/presentacion_directa.h"
#include "output/validacion_aeat.h"
#include "platform/ui/cursor_espera.h"
#include "platform/ui/dialogos.h"
#include "shell/ajustes.h"
#include "shell/correo.h"
#include "shell/hosts_aeat.h"

namespace tesmira::output {

DestinoAEAT DestinoDe(const QString& modelo, int modo) {
    const QString anio = shell::Ejercicio4();
    const bool pdf = modo == 0;
    auto pagina = [](const QString& ruta) { return DestinoAEAT{Camino::Pagina, ruta}; };
    const QString& m = modelo;
    // The print option is not looked at for 390: with the year 2024 it gives
    // "/wlpl/PAIV-M390/E2024/CONT/index.zul?EDFI" for option 0 as well.
    if (m == QLatin1String("390")) return pagina(QStringLiteral("/wlpl/PAIV-M390/E") + anio + QStringLiteral("/CONT/index.zul?EDFI"));
    if (m == QLatin1String("110") || m == QLatin1String("111")) return pdf ? DestinoAEAT{Camino::Subida, {}} : pagina(QStringLiteral("/wlpl/OV17-M111/index.zul"));
    if (m == QLatin1String("115")) return pdf ? DestinoAEAT{Camino::Subida, {}} : pagina(QStringLiteral("/wlpl/OV17-M115/index.zul"));
    if (m == QLatin1String("130"))
        return pdf ? DestinoAEAT{Camino::Subida, {}} : pagina(QStringLiteral("/wlpl/PAMW-M130/E") + anio + QStringLiteral("/CONT/index.zul"));
    if (m == QLatin1String("131"))
        return pdf ? DestinoAEAT{Camino::Subida, {}} : pagina(QStringLiteral("/wlpl/A131-APWB/E") + anio + QStringLiteral("/CONT/index.zul"));
    if (m == QLatin1String("303"))
        return pdf ? DestinoAEAT{Camino::ValidacionAEATSinvl, {}} : pagina(QStringLiteral("/wlpl/BUGC-JDIT/VentanaCensalIva?forigen=pre303"));
    if (QStringList{"349", "180", "184", "190", "347"}.contains(m)) {
        // Of these five only 349 takes the Sinvl road. With any other option they share one path
        // pattern, so 347 in 2024 gives "/wlpl/PAIN-M347/E2024/index.zul".
        if (pdf) return {m == QLatin1String("349") ? Camino::ValidacionAEATSinvl : Camino::ValidacionAEAT, {}};
        return pagina(QStringLiteral("/wlpl/PAIN-M") + m + QStringLiteral("/E") + anio + QStringLiteral("/index.zul"));
    }
    if (m == QLatin1String("308"))
        return pdf ? DestinoAEAT{Camino::ValidacionAEAT, {}} : pagina(QStringLiteral("/wlpl/FWME-FIVA/308/V1/CONT/index.zul"));
    if (m == QLatin1String("309"))
        return pdf ? DestinoAEAT{Camino::Subida, {}} : pagina(QStringLiteral("/wlpl/FWME-FIVA/309/V1/CONT/index.zul"));
    // The default road is Camino::Error, so an unlisted model ends in ConectarAEAT's message.
    return {};
}

void ConectarAEAT(const EntregaAEAT& entrega, EstadoImprimir& estado, const net::OpcionesRed& opciones) {
    // The pointer is the default again however the hand-over ends.
    struct PunteroAlSalir {
        ~PunteroAlSalir() { ui::cursorNormal(); }
    } puntero;
    if (estado.TagPresentacionDirecta == QLatin1String("1")) {
        // Cleared before the call, because a mark still at "1" would send a later hand-over with
        // this state down the direct road again.
        estado.TagPresentacionDirecta.clear();
        ValidacionAEAT_Presentacion_Directa(entrega, estado, opciones);
        return;
    }
    const DestinoAEAT d = DestinoDe(entrega.modelo, entrega.modo);
    const QString es = QStringLiteral("ES");
    switch (d.camino) {
    case Camino::ValidacionAEAT: ValidacionAEAT(entrega.modelo, entrega.fichero, true, es, opciones); break;
    case Camino::ValidacionAEATSinvl: ValidacionAEATSinvl(entrega.modelo, entrega.fichero, true, es, opciones); break;
    case Camino::Subida: ConectarAEAT3_WV2(entrega.fichero, entrega.modelo, opciones); break;
    case Camino::Pagina:
        // Each path begins with a slash, so the host is joined to it directly. Without a host no
        // page is opened.
        if (const std::optional<QString> sede = shell::HostAEAT(shell::ini::kHostSedeElectronica))
            shell::AbrirPaginaWeb(QStringLiteral("https://") + *sede + d.ruta);
        break;
    case Camino::Error: ui::informar(QStringLiteral("Error al conectar con la AEAT.")); break;
    }
}

void ConectarAEAT3_WV2(const QString& fichero, const QString& modelo, const net::OpcionesRed& opciones) {
    // File and model change places here. Both are QString, so the compiler would not notice a
    // swap.
    ValidacionAEATSinvl(modelo, fichero, true, QStringLiteral("ES"), opciones);
}

void ConectarEntregaPrograma() {
    ConectarEntregaAEAT([](const EntregaAEAT& entrega, EstadoImprimir& estado) {
        // The third argument selects the overload of this file. The two-argument ConectarAEAT of
        // the writers calls this very hook and would recurse without end.
        ConectarAEAT(entrega, estado, net::OpcionesRed{});
    });
    ConectarValidacionAEAT([](const ValidacionPedida& v) {
        // Language and SINVL choice come from the request here, while the roads above fix them at
        // "ES" and true.
        ValidacionAEATIdioma(v.modelo, v.fichero, v.sinSinvl, v.idioma, net::OpcionesRed{});
    });
}

}  // namespace tesmira::output
