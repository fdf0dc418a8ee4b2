/*
 * Moves the user between the taxpayer window and the tabs that hang from it. A table ties each tab
 * number to its window, table and browse, and a registry of factories creates windows by name. A
 * click on a tab saves the record, unloads the window and leaves the tab number in the taxpayer
 * window's HelpContextID and the picked key in its Tag; AbrirCarpetas, looping there, reads both
 * and opens the next window. A HelpContextID of -1 means that nothing is waiting. The other
 * functions set titles, print, preview and regularise.
 */
#include "maintenance/carpetas_mnt.h"

#include <map>

#include <QCursor>
#include <QDialog>
#include <QFrame>
#include <QLabel>

#include "maintenance/brw_llamada.h"
#include "maintenance/ciclo_registro.h"
#include "maintenance/consultas.h"
#include "maintenance/ficha_listado.h"
#include "maintenance/listas.h"
#include "maintenance/ventana_mnt.h"
#include "platform/ui/cursor_espera.h"
#include "platform/ui/dialogos.h"
#include "shell/ajustes.h"
#include "shell/bases_datos.h"
#include "shell/errores.h"
#include "shell/favoritos.h"
#include "shell/menus.h"
#include "shell/temas.h"

namespace tesmira::mnt {

namespace {

// Rows 11 and 12 have no table, so they are not underlined, and CambiarCarpeta and AbrirCarpetas
// handle them by number. Conceptos has no browse, so a right click on it does nothing. The last
// number, the section of the printed record, does not follow the tab: tab 8 is section 11.
const FilaCarpeta kCarpetas[] = {
    {0, "Socios", "Socios", "Socios", true, 1},
    {1, "ModulosEmpre", "Modulos Empresariales", "ModulosEmpre", true, 2},
    {2, "Agrarias", "Modulos Agrarios", "Agrarias", true, 3},
    {3, "Directa", "Actividades Directas", "Directa", true, 4},
    {4, "IVA", "Iva", "IVA", true, 5},
    {5, "CliPro", "ClientesProveedores", "CliPro", true, 6},
    {6, "Conceptos", "Conceptos", "", true, 7},
    {7, "BInversion", "Bienes Inversion", "BInversion", true, 8},
    {8, "Representantes", "Representantes", "Representantes", true, 11},
    {9, "IGIC", "IGIC", "IGIC", true, 10},
    {10, "Perceptores", "Perceptores190", "Perceptores", true, 12},
    {11, "", "", "", false, -1},
    {12, "Modelos", "", "", false, -1},
};

// Built on first use, so a window can register itself during static initialisation whatever the
// order of the source files.
std::map<QString, FabricaVentana>& registro() {
    static std::map<QString, FabricaVentana> r;
    return r;
}

FuncionBrw& funcionBrw() {
    static FuncionBrw f;
    return f;
}

void colorear(QWidget* w, const QColor& texto, const QColor& fondo) {
    if (!w) return;
    QPalette pal = w->palette();
    pal.setColor(QPalette::WindowText, texto);
    pal.setColor(QPalette::Window, fondo);
    w->setAutoFillBackground(true);
    w->setPalette(pal);
}

// A tab's shape: its background, and its border in the frame's text colour.
void colorearForma(QFrame* f, const QColor& fondo, const QColor& borde) {
    if (!f) return;
    f->setFrameShape(QFrame::Box);
    colorear(f, borde, fondo);
}

// The taxpayer code of the window's current row, else of the taxpayer window.
QString codigoActual(VentanaMnt& v, db::Recordset* rs) {
    if (rs && rs->isOpen() && !rs->eof() && !rs->bof()) {
        if (const std::optional<db::Value> c = ValorColumna(*rs, QStringLiteral("Codigo"))) return c->toString();
    }
    if (VentanaMnt* e = EntradaDatos()) return e->texto(0);
    return v.codigoContribuyente();
}

QString campoEntradaDatos(int i) {
    VentanaMnt* e = EntradaDatos();
    return e ? e->texto(i) : QString();
}

}  // namespace

const FilaCarpeta* FilaDeCarpeta(int carpeta) {
    for (const FilaCarpeta& f : kCarpetas)
        if (f.carpeta == carpeta) return &f;
    return nullptr;
}

int CarpetaDeVentana(const QString& ventana) {
    // Without this test an empty name would match row 11, whose window name is also empty.
    if (ventana.isEmpty()) return -1;
    for (const FilaCarpeta& f : kCarpetas)
        if (ventana == QLatin1String(f.ventana)) return f.carpeta;
    return -1;
}

void ConectarVentana(const QString& nombre, FabricaVentana fabrica) { registro()[nombre] = std::move(fabrica); }
void DesconectarVentana(const QString& nombre) { registro().erase(nombre); }
bool VentanaConectada(const QString& nombre) { return registro().count(nombre) > 0; }

// The caller owns the dialog even with a parent: Qt takes it off the parent's children when the
// pointer destroys it.
std::unique_ptr<QDialog> CrearVentana(const QString& nombre, QWidget* padre) {
    auto it = registro().find(nombre);
    if (it == registro().end() || !it->second) return nullptr;
    return it->second(padre);
}

// The properties are set before exec(), so the window can read them as it appears; an empty
// optional leaves its property alone. True means that the window was shown, whatever the user did
// in it.
bool MostrarVentanaModal(const QString& nombre, QWidget* padre, const PropiedadesVentana& p) {
    std::unique_ptr<QDialog> w = CrearVentana(nombre, padre);
    if (!w) return false;
    if (p.numeroCarpeta) w->setProperty("NumeroCarpeta", *p.numeroCarpeta);
    if (p.tag) w->setProperty("Tag", *p.tag);
    if (p.textoPublico) w->setProperty("TextoPublico", *p.textoPublico);
    w->exec();
    return true;
}

void ConectarBrwLlamada(FuncionBrw funcion) { funcionBrw() = std::move(funcion); }

QString LlamarBrw(const QString& nombreBrw, const QString& codigo, const QString& tipo, const QString& moneda,
                  const QString& epigrafe) {
    if (!funcionBrw()) return BrwLlamada(nombreBrw, codigo, tipo, moneda, epigrafe);
    return funcionBrw()(nombreBrw, codigo, tipo, moneda, epigrafe);
}

void IniBotonesMnt(VentanaMnt& v, bool habilitado) {
    try {
        auto poner = [habilitado](QWidget* w) {
            if (w && w->isEnabled() != habilitado) w->setEnabled(habilitado);
        };
        for (QLabel* lb : v.LbMnt) poner(lb);
        for (QLabel* lb : v.LbMov) poner(lb);
        // Button 3 is left out and enabled below in any case, so it can still be used when the
        // others are off.
        for (int i : {1, 2, 4, 5, 7, 6, 8}) poner(v.LbOp[std::size_t(i)]);
        if (QLabel* nuevo = v.LbOp[3]) nuevo->setEnabled(true);
        if (v.ImAeat) v.ImAeat->setVisible(habilitado);
    } catch (...) {
    }
}

void ResaltarCarpeta(VentanaMnt& v, int carpeta, bool actual) {
    if (carpeta < 0 || carpeta >= VentanaMnt::kCarpetas) return;
    QLabel* lb = v.LbMnt[std::size_t(carpeta)];
    QFrame* forma = v.Carpeta[std::size_t(carpeta)];
    if (actual) {
        colorear(lb, shell::ColorTexto, shell::ColorFondo3);
        colorearForma(forma, shell::ColorFondo3, shell::ColorApl);
    } else {
        // The label stops painting its own background, so what lies behind it shows; with border
        // and fill of one colour the shape loses its outline.
        if (lb) {
            QPalette pal = lb->palette();
            pal.setColor(QPalette::WindowText, shell::ColorTexto3);
            lb->setAutoFillBackground(false);
            lb->setPalette(pal);
        }
        colorearForma(forma, shell::ColorApl, shell::ColorApl);
    }
}

void CambiarCarpeta(VentanaMnt& v, int carpeta, db::Recordset* rs, Qt::MouseButton boton) {
    if (carpeta < 0 || carpeta >= VentanaMnt::kCarpetas) return;
    QLabel* lb = v.LbMnt[std::size_t(carpeta)];
    if (!lb || !lb->isEnabled()) return;
    bool ok = false;
    // toInt gives 0 for a text that is no number, so ok must hold too; otherwise a window without
    // a number would be taken for tab 0.
    if (v.NumeroCarpeta().toInt(&ok) == carpeta && ok) return;
    QString clave;
    if (boton == Qt::RightButton) {
        // A right click picks the record to open before anything is saved or closed. An empty
        // answer, which is also what tabs 6, 11 and 12 give, cancels the change.
        clave = BrwCarpeta(carpeta, codigoActual(v, rs));
        if (clave.isEmpty()) return;
        v.repaint();
    } else if (boton != Qt::LeftButton) {
        return;
    }
    // A record that cannot be saved keeps the user in this window. The favourites menu and Modelos
    // also come after the save, but leave the window open.
    if (!RegGrabar(v, rs)) return;
    if (carpeta == 11) {
        ui::cursorNormal();
        shell::MenuFavoritos();
        shell::MostrarMenu(QStringLiteral("MnFav"), QCursor::pos());
        return;
    }
    if (carpeta == 12) {
        ResaltarCarpeta(v, 12, true);
        MostrarVentanaModal(QStringLiteral("Modelos"), &v, {.tag = codigoActual(v, rs)});
        ResaltarCarpeta(v, 12, false);
        return;
    }
    // Tab 0 needs the taxpayer's field 27 to be "Sí"; with no taxpayer window open the field reads
    // empty and the tab is refused.
    if (carpeta == 0 && campoEntradaDatos(27) != QStringLiteral("Sí")) {
        ui::informar(QStringLiteral("El contribuyente no es una Sociedad Civil."));
        return;
    }
    // The request travels through the taxpayer window, where AbrirCarpetas finds the number once
    // this window's exec() has ended. After a left click clave is empty, which clears the Tag, so
    // no key from an earlier pick is carried over.
    v.Descargar();
    if (VentanaMnt* e = EntradaDatos(); e && e != &v) {
        e->ponerTag(clave);
        e->ponerHelpContextID(carpeta);
    }
}

QString BrwCarpeta(int carpeta, const QString& codigo) {
    if (carpeta < 0 || carpeta > 10) return {};
    const FilaCarpeta* f = FilaDeCarpeta(carpeta);
    if (!f || !*f->brw) return {};
    return LlamarBrw(QString::fromLatin1(f->brw), codigo);
}

void PresentaHayReg(const QString& codigo, VentanaMnt& v) {
    ui::CursorEspera espera;
    db::Database* bd = v.baseEjercicio();
    if (!bd) return;
    try {
        for (int i = 0; i <= 10; ++i) {
            const FilaCarpeta* f = FilaDeCarpeta(i);
            if (!f || !f->subrayar) continue;
            // Only the presence of a row counts, so the value read is not used and LIMIT 1 is
            // enough.
            const QString columna = i == 6 ? QStringLiteral("Codigo") : QStringLiteral("Contador");
            db::Recordset rs = bd->openRecordset(QStringLiteral("SELECT ") + columna + QStringLiteral(" FROM ") +
                                                     bd->table(QString::fromLatin1(f->tabla)) +
                                                     QStringLiteral(" WHERE Codigo = ? LIMIT 1"),
                                                 {codigo}, db::RecordsetType::Snapshot);
            const bool hay = !rs.eof();
            rs.close();
            if (QLabel* lb = v.LbMnt[std::size_t(i)]) {
                QFont fuente = lb->font();
                if (fuente.underline() != hay) {
                    fuente.setUnderline(hay);
                    lb->setFont(fuente);
                }
            }
        }
    } catch (...) {
        // An error ends the loop, so the tabs after the failing one keep their earlier underline.
        shell::TratarError(QString::fromLatin1(kModuloMnt), QStringLiteral("PresentaHayReg()"),
                           shell::errorDe(std::current_exception()), QString());
    }
}

QString TituloContribuyente(const QString& codigo, const QString& apellido1, const QString& apellido2,
                            const QString& nombre) {
    const QString s = apellido1 + QLatin1Char(' ') + apellido2 + QStringLiteral(", ") + nombre;
    // With all three names empty s is " , ", which trims to a lone comma, and only the code is
    // shown. Otherwise code 7 with A, B and C gives "7 - A B, C" after two blanks.
    if (s.trimmed() == QLatin1String(",")) return QStringLiteral("  ") + codigo;
    return QStringLiteral("  ") + codigo + QStringLiteral(" - ") + s;
}

QString TituloContribuyente() {
    return TituloContribuyente(campoEntradaDatos(0), campoEntradaDatos(1), campoEntradaDatos(2), campoEntradaDatos(3));
}

QString TituloConCuenta(const QString& titulo, qint64 filas) {
    // Cutting at the first parenthesis replaces an earlier count instead of adding another:
    // "Socios (3)" with 5 rows becomes "Socios (5)". A title with a parenthesis of its own is cut
    // there too.
    const qsizetype p = titulo.indexOf(QLatin1Char('('));
    if (p >= 0) return titulo.left(p) + QLatin1Char('(') + QString::number(filas) + QLatin1Char(')');
    return titulo + QStringLiteral(" (") + QString::number(filas) + QLatin1Char(')');
}

void TituloConRegistros(VentanaMnt& v, db::Recordset* rs) {
    const qint64 n = rs && rs->isOpen() ? rs->recordCount() : 0;
    v.setWindowTitle(TituloConCuenta(v.windowTitle(), n));
}

void RegListar(VentanaMnt& v, const QString& codigo, const QString& titulo) {
    if (codigo.trimmed().isEmpty()) return;
    if (v.Name() == QLatin1String("EntradaDatos")) {
        MostrarVentanaModal(QStringLiteral("Ficha"), &v,
                            {.tag = codigo,
                             .textoPublico = v.texto(1) + QLatin1Char(' ') + v.texto(2) + QStringLiteral(", ") + v.texto(3)});
    } else if (const int carpeta = CarpetaDeVentana(v.Name()); carpeta >= 0 && carpeta <= 10) {
        const FilaCarpeta* f = FilaDeCarpeta(carpeta);
        db::Database* bd = v.baseEjercicio();
        FilasFicha filas;
        bool leidas = bd != nullptr;
        // filas is assigned whole on each attempt, so a repeated read does not double the rows.
        // Any result but kHecho skips the listing.
        if (bd && shell::Reintentando(QString::fromLatin1(kModuloMnt), QStringLiteral("RegListar()"),
                                      QString::fromLatin1(f->tabla),
                                      [&] { filas = FilasDeTabla(*bd, QString::fromLatin1(f->tabla), codigo); }) !=
                      shell::kHecho)
            leidas = false;
        if (leidas)
            ListarSubFicha(f->seccionFicha, codigo, titulo, true, true, filas,
                           shell::LeerIni(shell::FicheroIni, QString::fromLatin1(shell::ini::kGeneral),
                                          QString::fromLatin1(shell::ini::kNombreEmpresa)),
                           nullptr, &v);
    }
    shell::LiberarInformesFicha();
    if (v.ultimoCampo().isEmpty()) v.ponerUltimoCampo(QStringLiteral("1"));
    v.focoUltimoCampo();
    ui::cursorNormal();
}

void RegRegularizar(VentanaMnt& v, const QString& codigo) {
    (void)codigo;
    if (v.ShOp) v.ShOp->hide();
    // A list field shows the description, so its code has to be looked up again; a field with no
    // definition gives "".
    auto codigoDe = [&v](int i) {
        const DefinicionCampo* d = v.modelo().definicion(i);
        return d ? CodigoDeLista(d->lista.texto(), v.texto(i)) : QString();
    };
    const QString regimen = codigoDe(7);
    const QString refusal = QStringLiteral("No se permite REGULARIZAR en actividades que no sean simplificadas.");
    // Field 7 gives the regime in every window, but field 0 is read as the class only outside
    // IGIC. Class A needs regime S and opens RegulaAgr; for other classes S opens Regula, and any
    // other regime is accepted only in ModulosEmpre, through RegulaModulos.
    if (v.Name() != QLatin1String("IGIC")) {
        const QString clase = codigoDe(0);
        // The agrarian regularisation settles the simplified regime's quarters only.
        if (clase == QLatin1String("A") && regimen == QLatin1String("S"))
            MostrarVentanaModal(QStringLiteral("RegulaAgr"), &v);
        else if (clase == QLatin1String("A"))
            ui::informar(refusal);
        else if (regimen == QLatin1String("S"))
            MostrarVentanaModal(QStringLiteral("Regula"), &v);
        else if (v.Name() == QLatin1String("ModulosEmpre"))
            MostrarVentanaModal(QStringLiteral("RegulaModulos"), &v);
        else
            ui::informar(refusal);
    } else if (regimen == QLatin1String("S")) {
        MostrarVentanaModal(QStringLiteral("RegulaIGIC"), &v);
    } else {
        ui::informar(refusal);
    }
    if (v.ultimoCampo().isEmpty()) v.ponerUltimoCampo(QStringLiteral("1"));
    v.focoUltimoCampo();
    ui::cursorNormal();
}

void MostrarVistaPrevia(VentanaMnt& v, db::Recordset* rs) {
    if (!RegGrabar(v, rs)) return;
    // An unconnected preview shows nothing and leaves the window as it is.
    if (!VentanaConectada(QStringLiteral("VistaPrevia"))) return;
    VentanaMnt* e = EntradaDatos();
    v.hide();
    {
        ui::CursorEspera espera;
        MostrarVentanaModal(QStringLiteral("VistaPrevia"), &v,
                            {.tag = campoEntradaDatos(0), .numeroCarpeta = v.NumeroCarpeta()});
    }
    // A HelpContextID other than -1 means that a tab was requested while the preview was open.
    // This window is then unloaded, so that the loop in AbrirCarpetas can go on to that tab;
    // otherwise it comes back.
    if (!e || e == &v || e->HelpContextID() == -1) {
        v.show();
        return;
    }
    v.Descargar();
}

QString TablaDelFormulario(const QString& ventana) {
    // The taxpayer window has no row in the tab table, so it is answered apart.
    if (ventana == QLatin1String("EntradaDatos")) return QStringLiteral("Contribuyentes");
    const int c = CarpetaDeVentana(ventana);
    if (c < 0) return {};
    return QString::fromLatin1(FilaDeCarpeta(c)->tabla);
}

QString TablaDelFormulario(const VentanaMnt& v) { return TablaDelFormulario(v.Name()); }

void AbrirCarpetas(VentanaMnt& entrada) {
    ui::CursorEspera espera;
    // If CambiarCarpeta left 5 while tab 2 was open, the next pass opens CliPro; if nothing was
    // requested, the value is still -1 and the loop ends.
    while (entrada.HelpContextID() != -1) {
        const int carpeta = entrada.HelpContextID();
        if (carpeta == 11) {
            ui::cursorNormal();
            shell::MenuFavoritos();
            shell::MostrarMenu(QStringLiteral("MnFav"), QCursor::pos());
            entrada.ponerHelpContextID(-1);
            break;
        }
        // Cleared before the window opens: cleared afterwards, it would wipe the tab requested
        // meanwhile. It also keeps a window that is not connected from being retried for ever.
        entrada.ponerHelpContextID(-1);
        const FilaCarpeta* f = FilaDeCarpeta(carpeta);
        if (!f) break;
        if (carpeta == 12) {
            ResaltarCarpeta(entrada, 12, true);
            MostrarVentanaModal(QStringLiteral("Modelos"), &entrada, {.tag = entrada.texto(0).trimmed()});
            ResaltarCarpeta(entrada, 12, false);
            continue;
        }
        std::unique_ptr<QDialog> w = CrearVentana(QString::fromLatin1(f->ventana), &entrada);
        if (!w) continue;  // not connected yet
        w->setProperty("NumeroCarpeta", QString::number(carpeta));
        w->setProperty("Tag", entrada.Tag());
        if (auto* m = qobject_cast<VentanaMnt*>(w.get())) {
            // Loaded first, so that its own tab keeps the highlight over the common look.
            m->Cargar();
            ResaltarCarpeta(*m, carpeta, true);
        }
        w->exec();
    }
    // Records may have been added or deleted in the tabs, so the underlines are worked out again
    // once the loop is over.
    PresentaHayReg(entrada.texto(0).trimmed(), entrada);
}

}  // namespace tesmira::mnt
