/*
 * Runs the window where a module activity is edited: it lays out the fields, checks the heading
 * against the legal rates and recomputes as fields change. Changes reach Recalcular through
 * Cmp_Change, which does nothing while the recalculo flag is off; methods that load many fields at
 * once turn it off and put it back. The heading last accepted is kept in aceptado_, so
 * ComprobarEpigrafe can tell a new heading from outdated rates. legal_ stays open for the life of
 * the window, and both the lookups and Calculo move its current row. Staff and table units are
 * entered through modal dialogs opened from small icons.
 */
#include "activities/modulos_empre.h"

#include <algorithm>

#include <QFrame>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>

#include "activities/listar_modulo.h"
#include "activities/ventana_actividad.h"
#include "maintenance/carpetas_mnt.h"
#include "maintenance/ciclo_registro.h"
#include "maintenance/consultas.h"
#include "maintenance/validaciones.h"
#include "platform/text/formato.h"
#include "platform/ui/cursor_espera.h"
#include "platform/ui/dialogos.h"
#include "platform/ui/twips.h"
#include "shell/bases_datos.h"
#include "shell/errores.h"
#include "shell/temas.h"

namespace tesmira::act {

namespace {

constexpr int kAncho = kAnchoActividad;
constexpr int kAlto = kAltoActividad;

constexpr int kEpigrafe = 0;
constexpr int kUnidad1 = 6;
constexpr int kDefinicion1 = 13;
constexpr int kPrecio1 = 20;
constexpr int kRendimiento1 = 27;

// The icon is born hidden at the origin; the caller places it and decides when it shows. Its
// parent widget owns it.
QLabel* icono(QWidget* padre, const QString& nombre, const QString& ayuda) {
    auto* l = new QLabel(padre);
    l->setObjectName(nombre);
    l->setToolTip(ayuda);
    l->setCursor(Qt::PointingHandCursor);
    ui::fijarGeometriaTwips(*l, 0, 0, 315, 315);
    l->hide();
    return l;
}

}  // namespace

// The heading must match a whole entry once trimmed, so a longer or shorter code does not count.
// This list serves ComprobarEpigrafe; on focus the icon depends on the module's definition
// instead.
bool ModulosEmpre::EsEpigrafeMesas(const QString& epigrafe) {
    static const char* const kMesas[] = {"676", "6732", "6731", "6723", "6722", "6721", "6715", "6714"};
    const QString e = epigrafe.trimmed();
    for (const char* m : kMesas)
        if (e == QLatin1String(m)) return true;
    return false;
}

ModulosEmpre::ModulosEmpre(QWidget* padre)
    : VentanaMnt(QStringLiteral("ModulosEmpre"), padre,
                 mnt::DisenoMnt{.operaciones = {0, 1, 2, 3, 4, 5, 6}, .imBrw = true, .ancho = kAncho, .alto = kAlto}) {
    setWindowTitle(QStringLiteral("Módulos Empresariales"));
    destino_ = std::make_unique<DestinoVentana>(*this);
    // The base sizes the window for its default columns of 105 fields; this one
    // lays them out as a table and keeps the operations at its own foot.
    AjustarPieActividad(*this);

    etiqueta(this, QStringLiteral("LbTitulo"),
             QStringLiteral("Actividades en Estimación Objetiva por signos, índices o módulos"), 120, 1080, 9000, 285);

    // Heading and premises.
    int y = 1450;
    etiqueta(this, QStringLiteral("LbEpigrafe"), QStringLiteral("Epígrafe"), 120, y + 20, 900);
    colocarCampo(0, 1050, y, 800, 300);
    etiqueta(this, QStringLiteral("LbDescripcion"), QStringLiteral("Descripción"), 2400, y + 20, 1000);
    colocarCampo(1, 3450, y, 5000, 300);
    ImSel = icono(this, QStringLiteral("ImSel"), QStringLiteral(" Datos previos "));
    ui::fijarGeometriaTwips(*ImSel, 8600, y - 15, 330, 330);
    ImSel->show();
    etiqueta(this, QStringLiteral("LbRegimen"), QStringLiteral("Régimen IVA"), 9300, y + 20, 1100);
    colocarCampo(58, 10450, y, 2700, 300);
    y += 360;
    etiqueta(this, QStringLiteral("LbDomicilio"), QStringLiteral("Domicilio"), 120, y + 20, 900);
    colocarCampo(2, 1050, y, 5000, 300);
    etiqueta(this, QStringLiteral("LbCodigoPostal"), QStringLiteral("Código postal"), 6250, y + 20, 1100);
    colocarCampo(3, 7400, y, 700, 300);
    etiqueta(this, QStringLiteral("LbFechaAlta"), QStringLiteral("Fecha alta"), 9300, y + 20, 1100);
    colocarCampo(56, 10450, y, 1300, 300);
    y += 360;
    etiqueta(this, QStringLiteral("LbPoblacion"), QStringLiteral("Población"), 120, y + 20, 900);
    colocarCampo(4, 1050, y, 3600, 300);
    etiqueta(this, QStringLiteral("LbProvincia"), QStringLiteral("Provincia"), 5100, y + 20, 900);
    colocarCampo(5, 6050, y, 2400, 300);
    etiqueta(this, QStringLiteral("LbFechaBaja"), QStringLiteral("Fecha baja"), 9300, y + 20, 1100);
    colocarCampo(57, 10450, y, 1300, 300);

    // The seven modules.
    y += 480;
    const int xU = 1050, xD = 2750, xP = 5250, xR = 6950;
    etiqueta(this, QStringLiteral("LbColUnidades"), QStringLiteral("Unidades"), xU, y, 1200, 270, Qt::AlignCenter);
    etiqueta(this, QStringLiteral("LbColDefinicion"), QStringLiteral("Definición"), xD, y, 2400, 270, Qt::AlignCenter);
    etiqueta(this, QStringLiteral("LbColPrecio"), QStringLiteral("Rdto. Unidad"), xP, y, 1600, 270, Qt::AlignCenter);
    etiqueta(this, QStringLiteral("LbColRendimiento"), QStringLiteral("Rdto. Módulo"), xR, y, 1600, 270,
             Qt::AlignCenter);
    y += 300;
    for (int k = 0; k < 7; ++k) {
        const int yk = y + k * 330;
        etiqueta(this, QStringLiteral("LbModulo_%1").arg(k + 1), QStringLiteral("Módulo %1").arg(k + 1), 120, yk + 20,
                 900);
        colocarCampo(kUnidad1 + k, xU, yk, 1200, 300);
        colocarCampo(kDefinicion1 + k, xD, yk, 2400, 300);
        colocarCampo(kPrecio1 + k, xP, yk, 1600, 300);
        colocarCampo(kRendimiento1 + k, xR, yk, 1600, 300);
    }
    const int yPrevio = y + 7 * 330 + 60;
    etiqueta(this, QStringLiteral("LbRdtoPrevio"), QStringLiteral("Rdto Neto Previo"), xP, yPrevio + 20, 1600);
    colocarCampo(34, xR, yPrevio, 1600, 300);
    ImPerAsa = icono(this, QStringLiteral("ImPerAsa"), QStringLiteral(" Personal asalariado "));
    ImRegulaEspe = icono(this, QStringLiteral("ImRegulaEspe"), QStringLiteral(" Personal "));
    NoAsaEspecial = icono(this, QStringLiteral("NoAsaEspecial"), QStringLiteral(" Personal no asalariado "));
    Mesas = icono(this, QStringLiteral("Mesas"), QStringLiteral(" Mesas "));
    // The order of this array sets the row: the icons stand beside the units of modules 1 to 4,
    // which are fields 6 to 9.
    QLabel* const iconos[] = {ImPerAsa, ImRegulaEspe, NoAsaEspecial, Mesas};
    for (int k = 0; k < 4; ++k) ui::fijarGeometriaTwips(*iconos[k], xU + 1230, y + k * 330 - 15, 330, 330);
    // QLabel has no click signal, so the clicks are caught in eventFilter.
    for (QLabel* l : iconos) l->installEventFilter(this);
    ImSel->installEventFilter(this);

    // Incentives, indices and the previous year, beside the modules.
    const int xE = 9300, xC = 11900;
    // Starts one row above the modules so that this heading lines up with the column captions.
    int yi = y - 300;
    etiqueta(this, QStringLiteral("LbIncentivos"), QStringLiteral("Incentivos"), xE, yi, 2400);
    yi += 300;
    etiqueta(this, QStringLiteral("LbEmpleo"), QStringLiteral("Empleo"), xE, yi + 20, 2500);
    colocarCampo(36, xC, yi, 1500, 300);
    yi += 330;
    etiqueta(this, QStringLiteral("LbInversion"), QStringLiteral("Inversión"), xE, yi + 20, 2500);
    colocarCampo(37, xC, yi, 1500, 300);
    yi += 420;
    etiqueta(this, QStringLiteral("LbIndices"), QStringLiteral("Indices correctores"), xE, yi, 2400);
    yi += 300;
    const std::pair<int, const char*> indices[] = {{38, "Especial"},
                                                   {39, "Días temporada anterior"},
                                                   {40, "Por exceso"},
                                                   {41, "Pequeña dimensión"},
                                                   {42, "Temporada"},
                                                   {43, "Por inicio actividad"}};
    for (const auto& [i, t] : indices) {
        etiqueta(this, QStringLiteral("LbIndice_%1").arg(i), QString::fromUtf8(t), xE, yi + 20, 2500);
        colocarCampo(i, xC, yi, 900, 300);
        yi += 330;
    }

    // Quarters in columns.
    int yt = yPrevio + 480;
    const int xT = 1050, anchoT = 1650;
    for (int t = 0; t < 4; ++t)
        etiqueta(this, QStringLiteral("LbTrimestre_%1").arg(t + 1), QStringLiteral("%1T").arg(t + 1),
                 xT + t * (anchoT + 60), yt, anchoT, 270, Qt::AlignCenter);
    yt += 300;
    const std::pair<int, const char*> filas[] = {{44, "Días"}, {48, "Rdto. Neto"}, {52, "Cuota"}};
    for (const auto& [primero, t] : filas) {
        etiqueta(this, QStringLiteral("LbFila_%1").arg(primero), QString::fromUtf8(t), 120, yt + 20, 900);
        for (int k = 0; k < 4; ++k) colocarCampo(primero + k, xT + k * (anchoT + 60), yt, primero == 44 ? 700 : anchoT, 300);
        yt += 330;
    }
    // The previous year's block starts under the last index.
    const int yd = std::max(yPrevio + 480, yi + 150);
    etiqueta(this, QStringLiteral("LbForzar"), QStringLiteral("Forzar % pago fraccionado"), xE, yd + 320, 2500);
    colocarCampo(35, xC, yd + 300, 900, 300);
    etiqueta(this, QStringLiteral("LbNetoAnterior"), QStringLiteral("Rendimiento neto"), xE, yd + 650, 2500);
    colocarCampo(72, xC, yd + 630, 1500, 300);
    etiqueta(this, QStringLiteral("LbNetoAnteriorT"), QStringLiteral("Ejercicio anterior"), xE, yd, 2500);

    // Hidden fields: hours, tables and the regularisation behind the units.
    for (int i = 59; i <= 104; ++i)
        if (i != 72)
            if (QWidget* w = Cmp(i)) colocarCampo(i, 0, 0, 300, 300), w->hide();
}

// An exception leaving a destructor would end the program, so a failure to close is dropped.
ModulosEmpre::~ModulosEmpre() {
    try {
        legal_.close();
    } catch (...) {
    }
}

// The rates are opened only once the base has opened its own files; if either fails the window
// reports failure.
bool ModulosEmpre::AbrirFicheros() {
    return VentanaMnt::AbrirFicheros() && AbrirLegalModulos(*this, legal_);
}

void ModulosEmpre::alCargar() {
    // The previous net yield and the instalments stand out.
    PintarFondo2(*this, {34, 52, 53, 54, 55});
    const shell::MenuConIconos& im = shell::MenuConIconos::instancia();
    IconoBuscar(*this);
    ImSel->setPixmap(im.imagen(shell::ImagenTema::ImMasDatos));
    for (QLabel* l : {ImPerAsa, ImRegulaEspe, NoAsaEspecial, Mesas}) l->setPixmap(im.imagen(shell::ImagenTema::ImMasDatos));
}

// Closes the rates on unload, before destruction; a failure here must not stop the window from
// closing.
void ModulosEmpre::Form_Unload() {
    try {
        legal_.close();
    } catch (...) {
    }
}

void ModulosEmpre::Form_Activate() {
    // Activation comes back each time the window regains focus, for instance after a dialog, and
    // the first computation must run only once.
    if (activadaPropia_) return;
    activadaPropia_ = true;
    VentanaMnt::Form_Activate();
    // The base may have unloaded the window while activating, and then there is no row to read.
    if (descargada()) return;
    tomarAceptado();
    // Passing the first units field refreshes the yield of module 1 and the sum as well as the
    // full computation. A row without a heading is left as it is.
    if (!aceptado_.isEmpty()) Recalcular(kUnidad1);
    ui::cursorNormal();
}

// Must run whenever the current row changes. Otherwise ComprobarEpigrafe would compare the heading
// with that of another row and ask about a change nobody made.
void ModulosEmpre::tomarAceptado() {
    aceptado_ = EpigrafeDeFila(*this);
}

// The window's own runs of Calculo go through here, because Calculo can raise on overflow or on a
// heading missing from the rates.
void ModulosEmpre::calcular(const std::function<void()>& f) { CalcularEnVentana(*this, QStringLiteral("Calculo()"), f); }

void ModulosEmpre::Recalcular(int i) {
    // Without a heading there are no rates to compute with.
    if (texto(kEpigrafe).trimmed().isEmpty()) return;
    // Units change a module's yield, so CalRdtoModulo has to rewrite field 34 before Calculo reads
    // it.
    if (i >= 6 && i <= 12) {
        calcular([this, i] {
            CalRdtoModulo(modelo(), i);
            Calculo(modelo(), i, estado_, legal_);
        });
    } else if ((i >= 35 && i <= 39) || (i >= 41 && i <= 47)) {
        // These fields leave the module yields untouched, so Calculo alone is enough. Field 40 is
        // left out because Calculo writes it itself.
        calcular([this, i] { Calculo(modelo(), i, estado_, legal_); });
    }
}

// Unlike Recalcular it neither checks the heading nor refreshes the module yields. An index of 36
// keeps the incentive already in the field.
void ModulosEmpre::CalculoCompleto(int indice) {
    calcular([this, indice] { Calculo(modelo(), indice, estado_, legal_); });
}

void ModulosEmpre::Cmp_Change(int i) {
    // Without this test, loading a heading would start a computation for each field written, with
    // half the rates still those of the old heading.
    if (!recalculo()) return;
    Recalcular(i);
}

void ModulosEmpre::Cmp_KeyPress(int i, QChar& c) {
    // A module without definition takes no units.
    if (i >= 6 && i <= 12 && texto(i + 7).trimmed().isEmpty()) c = QChar();
}

void ModulosEmpre::Cmp_KeyDown(int i, int& tecla, Qt::KeyboardModifiers mods) {
    // Digits from the numeric pad carry their own modifier; without removing it they would fail
    // the test below and be typed straight into the field.
    const Qt::KeyboardModifiers m = mods & ~Qt::KeypadModifier;
    // Enter on the heading goes on to the base only when the heading is accepted; otherwise the
    // key is consumed and the focus stays for a correction.
    if (i == kEpigrafe && (tecla == Qt::Key_Return || tecla == Qt::Key_Enter) &&
        !EnterEnEpigrafe(*this, kEpigrafe, aceptado_, [this](const QString& e) { return ComprobarEpigrafe(e); })) {
        tecla = 0;
        return;
    }
    // On a field with a dialog, a digit opens the dialog instead of being typed. Shift is allowed
    // because some keyboards need it for digits. Fields 7 to 9 do so only while their icon is
    // showing, so Cmp_GotFocus also decides how the keys behave.
    if (tecla >= Qt::Key_0 && tecla <= Qt::Key_9 && (m == Qt::NoModifier || m == Qt::ShiftModifier)) {
        QLabel* abre = nullptr;
        if (i == 6) abre = ImPerAsa;
        if (i == 7 && !ImRegulaEspe->isHidden()) abre = ImRegulaEspe;
        if (i == 8 && !NoAsaEspecial->isHidden()) abre = NoAsaEspecial;
        if (i == 9 && !Mesas->isHidden()) abre = Mesas;
        if (abre) {
            tecla = 0;
            // A module without definition takes no units, through its dialog neither.
            if (!texto(i + 7).trimmed().isEmpty()) ImDialogo_Click(abre);
            return;
        }
    }
    VentanaMnt::Cmp_KeyDown(i, tecla, mods);
}

void ModulosEmpre::ocultarIconos() {
    for (QLabel* l : {ImPerAsa, ImRegulaEspe, NoAsaEspecial, Mesas}) l->hide();
}

// At most one icon is left showing, that of the focused units field. Modules 1 and 2 offer theirs
// for any heading, while modules 3 and 4 depend on the definitions in fields 15 and 16.
void ModulosEmpre::Cmp_GotFocus(int i) {
    VentanaMnt::Cmp_GotFocus(i);
    ocultarIconos();
    QLabel* mostrar = nullptr;
    if (i == 6) mostrar = ImPerAsa;
    if (i == 7) mostrar = ImRegulaEspe;
    if (i == 8 && EsDefinicionNoAsalariado(texto(15))) mostrar = NoAsaEspecial;
    if (i == 9 && EsDefinicionMesas(texto(16))) mostrar = Mesas;
    if (mostrar) {
        mostrar->show();
        // Brings the icon above sibling widgets that might cover it.
        mostrar->raise();
    }
}

// A QLabel takes no focus by default, so clicking the icon does not by itself hide it before the
// click arrives.
void ModulosEmpre::Cmp_LostFocus(int i) {
    VentanaMnt::Cmp_LostFocus(i);
    ocultarIconos();
}

// Looks the heading up, which leaves legal_ on its row for PresentarEpigrafe, and then reloads
// only what differs. It returns false only when the heading cannot be found; refusing the change
// still returns true, with the old heading put back.
bool ModulosEmpre::ComprobarEpigrafe(const QString& epigrafe) {
    ImRegulaEspe->hide();
    Mesas->hide();
    if (!legal_.isOpen() ||
        !mnt::BuscarEpigrafe(mnt::MonedaLegal(), QStringLiteral("R"), QStringLiteral("E"), epigrafe, legal_)) {
        ui::informar(QStringLiteral("El epígrafe ") + epigrafe + QStringLiteral(" no existe."));
        return false;
    }
    // The rate table may hold a third decimal the field does not show.
    const Moneda precioLegal = legal_.value(QStringLiteral("Precio1")).toMoneda().aCentimos();
    // The leading zero lets an empty price read as 0 and does not alter a number: "12,50" becomes
    // "012,50".
    const Moneda precioCampo = texto::valorMoneda(QStringLiteral("0") + texto(kPrecio1));
    // Same heading and same price means the row is up to date and nothing is touched. A saved row
    // whose first price no longer matches the table is reloaded even though its heading is the
    // same.
    if (!(precioLegal == precioCampo && epigrafe == aceptado_)) {
        // Replacing an accepted heading wipes the figures, hence the question. A first heading, or
        // the same one with another price, keeps its units and takes the new definitions and
        // prices.
        if (!aceptado_.isEmpty() && aceptado_ != epigrafe) {
            if (ui::preguntarSiNo(QStringLiteral("El epígrafe ha cambiado. ¿Desea inicializar los campos?"))) {
                IniCamposPan();
                PresentarEpigrafe(true);
                aceptado_ = epigrafe;
            } else {
                ponerTexto(kEpigrafe, aceptado_);
            }
        } else {
            PresentarEpigrafe(false);
            // PresentarEpigrafe has just set every yield to zero, so each module is multiplied
            // again; after the last pass the total covers all seven.
            calcular([this] {
                for (int i = 6; i <= 12; ++i) {
                    CalRdtoModulo(modelo(), i);
                    Calculo(modelo(), i, estado_, legal_);
                }
            });
        }
    }
    // The test uses the accepted heading and not the argument, so after a refused change the icons
    // match the heading put back.
    if (EsEpigrafePanaderia(aceptado_)) {
        ImRegulaEspe->show();
        NoAsaEspecial->show();
    }
    if (EsEpigrafeMesas(aceptado_)) Mesas->show();
    return true;
}

// Needs legal_ on the heading's row. It leaves the yields and their sum at zero, so when the units
// are kept the caller has to recompute.
void ModulosEmpre::PresentarEpigrafe(bool limpiar) {
    // The earlier value is restored at the end, not simply true, so a caller that had already
    // turned the flag off finds it still off.
    const bool antes = recalculo();
    ponerRecalculo(false);
    ponerTexto(1, legal_.value(QStringLiteral("Descripcion")).toString().trimmed());
    if (limpiar)
        for (int i = 6; i <= 12; ++i) ponerTexto(i, QStringLiteral("0,00"));
    for (int k = 1; k <= 7; ++k) {
        // Columns count from 1 and fields from 0: Descrip3L goes to field 15 and Precio3 to field
        // 22.
        ponerTexto(kDefinicion1 + k - 1, legal_.value(QStringLiteral("Descrip%1L").arg(k)).toString().trimmed());
        ponerTexto(kPrecio1 + k - 1, texto::formatearImporte(legal_.value(QStringLiteral("Precio%1").arg(k)).toMoneda()));
    }
    for (int i = 27; i <= 34; ++i) ponerTexto(i, QStringLiteral("0,00"));
    ponerRecalculo(antes);
}

void ModulosEmpre::IniCamposPan() {
    const bool antes = recalculo();
    ponerRecalculo(false);
    for (int i = 36; i <= 55; ++i) ponerTexto(i, QStringLiteral("0,00"));
    ponerTexto(35, QStringLiteral("0"));
    // These lie inside the range just filled with "0,00" and hold whole days, so they must be
    // written after it.
    for (int i : {39, 44, 45, 46, 47}) ponerTexto(i, QStringLiteral("0"));
    ponerRecalculo(antes);
    // The previous data shared with the indices dialog goes back to its defaults too; the values
    // go by position, so their order must be kept.
    mnt::DatosPrevios() = {QStringLiteral("0"), QStringLiteral("0"),  QStringLiteral("No"), QStringLiteral("Sí"),
                           QStringLiteral("0"), QStringLiteral("No"), QStringLiteral("0"),  QStringLiteral("0")};
}

void ModulosEmpre::ImBrw_Click(int i) {
    if (i == 0) {
        const QString clave = mnt::LlamarBrw(QStringLiteral("LegalModulos"), QStringLiteral("R"), QStringLiteral("E"),
                                             mnt::MonedaLegal(), texto(0));
        // An empty key means nothing was chosen, and the current heading stays.
        if (clave.isEmpty()) return;
        ponerTexto(0, clave);
        // The focus moves on only if the chosen heading is found in the rates.
        if (ComprobarEpigrafe(clave)) focoCampo(1);
    } else if (i == 4) {
        PickerMunicipio(*this, 4, QStringLiteral("EMP"));
    }
}

// The previous data dialog opens only when the row passes validation; otherwise the focus goes to
// the field at fault, if one is given.
void ModulosEmpre::ImSel_Click() {
    const mnt::ResultadoValidacion r = mnt::ValidarValores(modelo(), true, *this);
    refrescarCampos();
    if (!mnt::MostrarValidaciones(r)) {
        if (r.campoFoco >= 0) focoCampo(r.campoFoco);
        return;
    }
    ui::CursorEspera espera;
    mnt::MostrarVentanaModal(QStringLiteral("ModulosEmpreIndices"), this);
}

// Each icon opens its modal dialog, and the focus then returns to the units field it belongs to.
// The tag tells a dialog used by two modules which one it is serving.
void ModulosEmpre::ImDialogo_Click(QLabel* l) {
    int foco = -1;
    if (l == ImPerAsa) {
        foco = 6;
        mnt::MostrarVentanaModal(QStringLiteral("RegulaPerAsa"), this, {.tag = QStringLiteral("1"), .textoPublico = QStringLiteral("6")});
    } else if (l == ImRegulaEspe) {
        foco = 7;
        // In bakery headings module 2 is salaried staff and shares the dialog of module 1, aimed
        // at field 7. Elsewhere it opens the non-salaried one.
        if (EsEpigrafePanaderia(texto(0)))
            mnt::MostrarVentanaModal(QStringLiteral("RegulaPerAsa"), this,
                                     {.tag = QStringLiteral("2"), .textoPublico = QStringLiteral("7")});
        else
            mnt::MostrarVentanaModal(QStringLiteral("RegulaPerNoAsa"), this, {.tag = QStringLiteral("1")});
    } else if (l == NoAsaEspecial) {
        foco = 8;
        mnt::MostrarVentanaModal(QStringLiteral("RegulaPerNoAsa"), this, {.tag = QStringLiteral("2")});
    } else if (l == Mesas) {
        foco = 9;
        mnt::MostrarVentanaModal(QStringLiteral("RegulaMesas"), this, {.tag = QString()});
    }
    if (foco >= 0) focoCampo(foco);
    ui::cursorNormal();
}

void ModulosEmpre::LbOp_Click(int i) {
    if (i == 1) {
        // Showing the next row after the deletion computes nothing.
        const bool antes = recalculo();
        ponerRecalculo(false);
        VentanaMnt::LbOp_Click(i);
        // After the deletion there may be no recordset left, and the flag is restored only if
        // there is one.
        if (rs()) ponerRecalculo(antes);
    } else if (i == 4) {
        // The report reads the saved row, so the edits must be stored first; if saving fails
        // nothing is listed.
        if (mnt::RegGrabar(*this, rs())) ListarModulo(*this, estado_, legal_);
    } else {
        VentanaMnt::LbOp_Click(i);
    }
    // The operation may have changed the current row, so the accepted heading is read again unless
    // the window has closed.
    if (!descargada() && rs()) tomarAceptado();
}

void ModulosEmpre::LbMov_Click(int i) {
    VentanaMnt::LbMov_Click(i);
    // Moving may end with the window unloaded, and its fields must not be touched then.
    if (descargada()) return;
    tomarAceptado();
    focoCampo(1);
}

// Acts when the left button is released over one of the five icons and consumes the event;
// everything else goes on to the base.
bool ModulosEmpre::eventFilter(QObject* objeto, QEvent* evento) {
    if (evento->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(evento)->button() == Qt::LeftButton) {
        if (objeto == ImSel) {
            operacion([this] { ImSel_Click(); });
            return true;
        }
        for (QLabel* l : {ImPerAsa, ImRegulaEspe, NoAsaEspecial, Mesas})
            if (objeto == l) {
                operacion([this, l] { ImDialogo_Click(l); });
                return true;
            }
    }
    return VentanaMnt::eventFilter(objeto, evento);
}

}  // namespace tesmira::act
