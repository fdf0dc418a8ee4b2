/*
 * Edits one activity of the taxpayer for either of two taxes, IVA or IGIC, with its heading, seven
 * modules and quarterly figures. Secciones reads type and regime into tipo_, regimen_ and
 * tipoLegal_, which the other handlers rely on, and opens or closes groups of fields. A heading is
 * looked up in the legal table, its figures are presented in the model, and module results and
 * quarterly quotas are computed from there. aceptado_ holds the heading the shown figures belong
 * to. Changes made by code run with the recalculation switch off, so Cmp_Change does not compute
 * in the middle of them.
 */
#include "activities/ventana_iva.h"

#include <QLabel>
#include <QMouseEvent>

#include "activities/ejecutar_calculo.h"
#include "activities/ventana_actividad.h"
#include "maintenance/carpetas_mnt.h"
#include "maintenance/consultas.h"
#include "maintenance/listas.h"
#include "platform/text/formato.h"
#include "platform/ui/cursor_espera.h"
#include "platform/ui/dialogos.h"
#include "platform/ui/twips.h"
#include "shell/temas.h"

namespace tesmira::act {

namespace {

constexpr int kTipo = 0;
constexpr int kEpigrafe = 1;
constexpr int kRegimen = 7;
// The modules take four parallel runs of seven fields: units 12 to 18, definitions 35 to 41, unit
// prices 42 to 48 and results 49 to 55. Module k is found by adding k to the start of each run.
constexpr int kUnidad1 = 12;
constexpr int kUnidad3 = 14;
constexpr int kPrecio1 = 42;

// A label has no click signal of its own, so a click on the icon is caught by the window's event
// filter. It starts hidden, and the section code decides when it shows.
QLabel* icono(QWidget* padre, const QString& nombre, const QString& ayuda) {
    auto* l = new QLabel(padre);
    l->setObjectName(nombre);
    l->setToolTip(ayuda);
    l->setCursor(Qt::PointingHandCursor);
    ui::fijarGeometriaTwips(*l, 0, 0, 330, 330);
    l->hide();
    return l;
}

QString nombreDe(Impuesto i) { return i == Impuesto::Iva ? QStringLiteral("IVA") : QStringLiteral("IGIC"); }

}  // namespace

IVA::IVA(QWidget* padre) : IVA(Impuesto::Iva, padre) {}

// The base builds the fields first and impuesto_ is set next; colocar needs both, as the tax
// decides which fields are placed and which are hidden.
IVA::IVA(Impuesto impuesto, QWidget* padre)
    : VentanaMnt(nombreDe(impuesto), padre,
                 mnt::DisenoMnt{.operaciones = {0, 1, 2, 3, 4, 5, 6}, .imBrw = true, .ancho = kAnchoActividad, .alto = kAltoActividad}),
      impuesto_(impuesto) {
    setWindowTitle(impuesto == Impuesto::Iva ? QStringLiteral("I.V.A.") : QStringLiteral("I.G.I.C."));
    destino_ = std::make_unique<DestinoVentana>(*this);
    colocar();
}

IVA::~IVA() {
    // An exception leaving a destructor would end the program, so a failed close is dropped.
    try {
        legal_.close();
    } catch (...) {
    }
}

void IVA::colocar() {
    const bool iva = impuesto_ == Impuesto::Iva;
    AjustarPieActividad(*this);

    // Activity, heading and premises.
    int y = 1100;
    QLabel* lbTipo = etiqueta(this, QStringLiteral("LbTipo"), QStringLiteral("&Tipo"), 120, y + 20, 900);
    lbTipo->setBuddy(Cmp(kTipo));
    colocarCampo(kTipo, 1150, y, 2000, 300);
    etiqueta(this, QStringLiteral("LbRegimen"), QStringLiteral("Régimen"), 3400, y + 20, 900);
    colocarCampo(kRegimen, 4350, y, 2600, 300);
    if (iva) {
        etiqueta(this, QStringLiteral("LbClave"), QStringLiteral("Clave actividad"), 7200, y + 20, 1400);
        colocarCampo(87, 8650, y, 3800, 300);
    }
    etiqueta(this, QStringLiteral("LbPrincipal"), QStringLiteral("Actividad principal"), 12700, y + 20, 1700);
    // Field numbers are not the same for both taxes: the main activity is 76 for IVA and 73 for
    // IGIC. A number above 72 therefore has to be chosen by tax.
    colocarCampo(iva ? 76 : 73, 14450, y, 800, 300);
    y += 360;
    etiqueta(this, QStringLiteral("LbEpigrafe"), QStringLiteral("Epígrafe"), 120, y + 20, 900);
    colocarCampo(kEpigrafe, 1150, y, 800, 300);
    etiqueta(this, QStringLiteral("LbDescripcion"), QStringLiteral("Descripción"), 2400, y + 20, 1000);
    colocarCampo(2, 3450, y, 5000, 300);
    if (iva) {
        etiqueta(this, QStringLiteral("LbFechaAlta"), QStringLiteral("Fecha de alta"), 9300, y + 20, 1300);
        colocarCampo(74, 10650, y, 1300, 300);
        etiqueta(this, QStringLiteral("LbFechaBaja"), QStringLiteral("Fecha de baja"), 12700, y + 20, 1300);
        colocarCampo(75, 14050, y, 1300, 300);
    }
    y += 360;
    etiqueta(this, QStringLiteral("LbDomicilio"), QStringLiteral("Domicilio"), 120, y + 20, 900);
    colocarCampo(3, 1150, y, 5000, 300);
    etiqueta(this, QStringLiteral("LbCodigoPostal"), QStringLiteral("Código postal"), 6350, y + 20, 1100);
    colocarCampo(4, 7500, y, 700, 300);
    if (iva) {
        etiqueta(this, QStringLiteral("LbEmpleados"), QStringLiteral("Nº empleados a 1-1-2024"), 9300, y + 20, 2400);
        colocarCampo(92, 11750, y, 600, 300);
    }
    y += 360;
    etiqueta(this, QStringLiteral("LbPoblacion"), QStringLiteral("Población"), 120, y + 20, 900);
    colocarCampo(5, 1150, y, 3600, 300);
    etiqueta(this, QStringLiteral("LbProvincia"), QStringLiteral("Provincia"), 5100, y + 20, 900);
    colocarCampo(6, 6050, y, 2400, 300);

    // The seven modules.
    y += 480;
    const int xU = 1150, xD = 2800, xP = 5300, xR = 7000;
    etiqueta(this, QStringLiteral("LbColUnidades"), QStringLiteral("Unidades"), xU, y, 1200, 270, Qt::AlignCenter);
    etiqueta(this, QStringLiteral("LbColDefinicion"), QStringLiteral("Definición"), xD, y, 2400, 270, Qt::AlignCenter);
    etiqueta(this, QStringLiteral("LbColPrecio"), QStringLiteral("Rdto. Unidad"), xP, y, 1600, 270, Qt::AlignCenter);
    etiqueta(this, QStringLiteral("LbColRendimiento"), QStringLiteral("Rdto. Módulo"), xR, y, 1600, 270, Qt::AlignCenter);
    y += 300;
    // The third module (k = 2) has fields 14, 37, 44 and 51, 660 twips below the first.
    for (int k = 0; k < 7; ++k) {
        const int yk = y + k * 330;
        etiqueta(this, QStringLiteral("LbModulo_%1").arg(k + 1), QStringLiteral("Módulo %1").arg(k + 1), 120, yk + 20,
                 1000);
        colocarCampo(kUnidad1 + k, xU, yk, 1200, 300);
        colocarCampo(35 + k, xD, yk, 2400, 300);
        colocarCampo(kPrecio1 + k, xP, yk, 1600, 300);
        colocarCampo(49 + k, xR, yk, 1600, 300);
    }
    // Both icons stay null for IGIC, hence the null tests wherever they are used. They stand
    // beside the units of modules 1 and 3, raised 15 twips to centre 330 on a field 300 high.
    if (iva) {
        ImRegula = icono(this, QStringLiteral("ImRegula"), QStringLiteral(" Personal "));
        Mesas = icono(this, QStringLiteral("Mesas"), QStringLiteral(" Mesas "));
        ui::fijarGeometriaTwips(*ImRegula, xU + 1230, y - 15, 330, 330);
        ui::fijarGeometriaTwips(*Mesas, xU + 1230, y + 2 * 330 - 15, 330, 330);
        ImRegula->installEventFilter(this);
        Mesas->installEventFilter(this);
    }
    const int yDevengada = y + 7 * 330 + 60;
    etiqueta(this, QStringLiteral("LbDevengada"), iva ? QStringLiteral("Cuota devengada") : QStringLiteral("Cuota Devengada"),
             xP, yDevengada + 20, 1600);
    colocarCampo(56, xR, yDevengada, 1600, 300);

    // Percentages and indices beside the modules.
    const int xE = 9300, xC = 12200;
    int yi = y;
    const std::pair<int, const char*> porcentajes[] = {
        {8, iva ? "%Mínimo" : "% Mínimo"},
        {10, "Indice temporada"},
        {11, "Días temporada"},
        {57, "%Trimestre"},
        {9, iva ? "Indice de actividad agrícola" : "Indice actividad agrícola"}};
    for (const auto& [i, t] : porcentajes) {
        etiqueta(this, QStringLiteral("LbPorcentaje_%1").arg(i), QString::fromUtf8(t), xE, yi + 20, 2800);
        colocarCampo(i, xC, yi, 1100, 300);
        yi += 330;
    }

    // Quarters in columns.
    int yt = yDevengada + 480;
    const int xT = 1750, anchoT = 1650;
    for (int t = 0; t < 4; ++t)
        etiqueta(this, QStringLiteral("LbTrimestre_%1").arg(t + 1), QStringLiteral("%1T").arg(t + 1),
                 xT + t * (anchoT + 60), yt, anchoT, 270, Qt::AlignCenter);
    yt += 300;
    struct Fila {
        int primero;
        int columnas;
        const char* titulo;
    };
    // Each entry is the first field, the number of quarters and the caption. The row from 83 has
    // three quarters, so its fourth column stays empty.
    QList<Fila> filas = {{19, 4, "Loterías"}, {23, 4, "Ingresos"}};
    if (iva) filas.push_back({83, 3, "Cuota devengada"});
    filas.push_back({27, 4, "Días"});
    filas.push_back({31, 4, "Cuota"});
    for (const Fila& f : filas) {
        // The days, from field 27, are narrower but keep the same step, so they stay under their
        // quarter.
        FilaColumnas(*this, QString::fromUtf8(f.titulo), f.primero, f.columnas, 120, yt, xT,
                     f.primero == 27 ? 600 : anchoT, anchoT + 60);
        yt += 330;
    }

    // Hidden fields: the regularisation, the staff hours and table counts.
    QList<int> ocultos;
    if (iva) {
        for (int i = 58; i <= 73; ++i) ocultos << i;
        for (int i = 77; i <= 82; ++i) ocultos << i;
        ocultos << 86 << 88 << 89 << 90 << 91;
        for (int i = 93; i <= 117; ++i) ocultos << i;
    } else {
        for (int i = 58; i <= 72; ++i) ocultos << i;
        ocultos << 74;
    }
    for (int i : ocultos)
        if (QWidget* w = Cmp(i)) colocarCampo(i, 0, 0, 300, 300), w->hide();
}

// The window's own table comes first, and when it fails the legal one is not tried. legal_ stays
// open while the window lives, since each heading check searches it.
bool IVA::AbrirFicheros() {
    if (!VentanaMnt::AbrirFicheros()) return false;
    const bool iva = impuesto_ == Impuesto::Iva;
    return AbrirTablaLegal(*this, iva ? QStringLiteral("LegalIVA") : QStringLiteral("IGIC"),
                           iva ? QStringLiteral("LegalIVA") : QStringLiteral("LegalIGIC"), legal_);
}

void IVA::alCargar() {
    PintarFondo2(*this, {31, 32, 33, 34, 56});
    IconoBuscar(*this);
    const shell::MenuConIconos& im = shell::MenuConIconos::instancia();
    for (QLabel* l : {ImRegula, Mesas})
        if (l) l->setPixmap(im.imagen(shell::ImagenTema::ImMasDatos));
}

void IVA::Form_Unload() {
    try {
        legal_.close();
    } catch (...) {
    }
}

void IVA::Form_Activate() {
    if (activadaPropia_) return;
    // Set before the base is called, so an activation that arrives during that call does not start
    // the work again.
    activadaPropia_ = true;
    VentanaMnt::Form_Activate();
    // The base activation can end with the window unloaded, and then there is no row to read.
    if (descargada()) return;
    tomarAceptado();
    if (impuesto_ == Impuesto::Iva) {
        if (!aceptado_.isEmpty()) RecalcularTrimestres();
        mostrarMesas();
    }
    ui::cursorNormal();
}

// Taken from the row and not from the box, so a heading typed but not yet checked does not count
// as accepted.
void IVA::tomarAceptado() { aceptado_ = EpigrafeDeFila(*this); }

void IVA::mostrarMesas() {
    // Only while the modules take units.
    if (Mesas) Mesas->setVisible(EsEpigrafeMesas(aceptado_) && Cmp(kUnidad3) && Cmp(kUnidad3)->isEnabled());
}

void IVA::calcular(const QString& rutina, const std::function<void()>& f) { CalcularEnVentana(*this, rutina, f); }

void IVA::CalRdtoAgrAgr(int ingresos) {
    // The qualifier is needed: the method has the same name as the free function and would
    // otherwise hide it.
    calcular(QString::fromLatin1(kRutinaCalRdtoAgrAgr), [&] { act::CalRdtoAgrAgr(modelo(), ingresos, impuesto_); });
}

// Does nothing outside regime S. Type A is computed field by field for 23, 24 and 25, while type E
// takes one call for the whole set; other types have no quarterly calculation here.
void IVA::RecalcularTrimestres() {
    if (regimen_ != QLatin1String("S")) return;
    if (tipo_ == QLatin1String("A")) {
        for (int i : {23, 24, 25}) CalRdtoAgrAgr(i);
    } else if (tipo_ == QLatin1String("E")) {
        calcular(QString::fromLatin1(kRutinaCalRdtoActAgr), [&] { CalRdtoActAgr(modelo(), impuesto_); });
    }
}

// ---- Sections

void IVA::habilitar(int desde, int hasta, bool on) {
    for (int i = desde; i <= hasta; ++i)
        if (QWidget* w = Cmp(i)) w->setEnabled(on);
}

// With `soloHabilitar` the groups are enabled or disabled and no figure is touched; otherwise a
// group that closes is also set to zero. For type E in regime S the agrarian group closes, and the
// modules and quotas open. A type outside the four leaves groups and tipoLegal_ as they were,
// although tipo_ and regimen_ have changed.
void IVA::Secciones(bool soloHabilitar) {
    soloHabilitar_ = soloHabilitar;
    auto codigo = [this](int i) {
        const mnt::DefinicionCampo* d = modelo().definicion(i);
        return d ? mnt::CodigoDeLista(d->lista.texto(), texto(i)) : QString();
    };
    tipo_ = codigo(kTipo);
    regimen_ = codigo(kRegimen);
    const bool s = regimen_ == QLatin1String("S");
    if (tipo_ == QLatin1String("A")) {
        tipoLegal_ = QStringLiteral("A");
        ActivarAgr(s);
        ActivarEmp(false);
        ActivarCuotaT(s);
    } else if (tipo_ == QLatin1String("E")) {
        // tipoLegal_ is set before ActivarEmp, which may search the legal table with it.
        tipoLegal_ = QStringLiteral("E");
        ActivarAgr(false);
        ActivarEmp(s);
        ActivarCuotaT(s);
    } else if (tipo_ == QLatin1String("P") || tipo_ == QLatin1String("T")) {
        // Professional and artistic activities are outside the simplified regime.
        tipoLegal_ = QStringLiteral("P");
        ActivarAgr(false);
        ActivarEmp(false);
        ActivarCuotaT(false);
    }
    // The flag lasts for this call alone; left on, later changes of type would no longer clear the
    // closed groups.
    soloHabilitar_ = false;
}

void IVA::ActivarAgr(bool on) {
    const bool iva = impuesto_ == Impuesto::Iva;
    habilitar(23, 26, on);
    if (iva) habilitar(83, 85, on);
    if (on || soloHabilitar_) return;
    // Without the switch off, each zero written would reach Cmp_Change and start a calculation on
    // half-cleared figures.
    const bool antes = recalculo();
    ponerRecalculo(false);
    for (int i = 23; i <= 26; ++i) ponerTexto(i, QStringLiteral("0,00"));
    if (iva)
        for (int i = 83; i <= 85; ++i) ponerTexto(i, QStringLiteral("0,00"));
    ponerRecalculo(antes);
}

// Opening enables units, quarters, definitions, prices and results, and may present the heading.
// Closing hides both icons and clears the same fields. The table icon is not shown on opening, as
// that also depends on the heading and is left to mostrarMesas.
void IVA::ActivarEmp(bool on) {
    habilitar(12, 22, on);
    habilitar(27, 30, on);
    habilitar(35, 56, on);
    if (on) {
        if (ImRegula) ImRegula->show();
        if (soloHabilitar_) return;
        // Only a type or regime the user changed presents the heading: a row
        // being shown keeps its stored figures.
        if (recalculo() && !texto(kEpigrafe).trimmed().isEmpty() && legal_.isOpen() &&
            mnt::BuscarEpigrafe(mnt::MonedaLegal(), QStringLiteral("I"), tipoLegal_, texto(kEpigrafe).trimmed(),
                                legal_))
            PresentarEpigrafe();
        return;
    }
    if (Mesas) Mesas->hide();
    if (ImRegula) ImRegula->hide();
    if (soloHabilitar_) return;
    const bool antes = recalculo();
    ponerRecalculo(false);
    // An empty definition also bars typing in the units of its module, as Cmp_KeyPress tests it.
    for (int i = 35; i <= 41; ++i) ponerTexto(i, QString());
    for (int i = 12; i <= 22; ++i) ponerTexto(i, QStringLiteral("0,00"));
    for (int i = 42; i <= 56; ++i) ponerTexto(i, QStringLiteral("0,00"));
    for (int i = 27; i <= 30; ++i) ponerTexto(i, QStringLiteral("0"));
    ponerRecalculo(antes);
}

void IVA::ActivarCuotaT(bool on) {
    habilitar(31, 34, on);
    if (on || soloHabilitar_) return;
    const bool antes = recalculo();
    ponerRecalculo(false);
    for (int i = 31; i <= 34; ++i) ponerTexto(i, QStringLiteral("0,00"));
    ponerRecalculo(antes);
}

// ---- Heading

void IVA::PresentarEpigrafe() {
    act::PresentarEpigrafe(modelo(), legal_, tipo_, regimen_, impuesto_);
    const bool antes = recalculo();
    ponerRecalculo(false);
    refrescarCampos();
    ponerRecalculo(antes);
}

// The units of the old heading count modules that the new one may define otherwise.
void IVA::IniCamposPan() {
    const bool antes = recalculo();
    ponerRecalculo(false);
    for (int i = 12; i <= 18; ++i) ponerTexto(i, QStringLiteral("0,00"));
    ponerRecalculo(antes);
}

// False means the legal table is closed or lacks the heading. True covers the rest, even a refused
// change, where the box gets the accepted heading back. aceptado_ moves on only when the new
// heading is taken or nothing differs.
bool IVA::ComprobarEpigrafe(const QString& epigrafe) {
    const bool iva = impuesto_ == Impuesto::Iva;
    if (Mesas) Mesas->hide();
    if (!legal_.isOpen() ||
        !mnt::BuscarEpigrafe(mnt::MonedaLegal(), QStringLiteral("I"), tipoLegal_, epigrafe, legal_)) {
        mostrarMesas();
        return false;
    }
    // The legal price may hold more decimals than the field shows.
    const Moneda precioLegal = legal_.value(QStringLiteral("Precio1")).toMoneda().redondeada(iva ? 2 : 3);
    bool igual = precioLegal == modelo().numero(kPrecio1) && epigrafe == aceptado_;
    // An agrarian IGIC activity without its index takes the heading again.
    if (!iva && tipoLegal_ == QLatin1String("A") && modelo().numero(9).esCero()) igual = false;
    if (!igual) {
        // The question is asked only when one heading replaces another. A first heading, or the
        // same one with a new legal price, goes to the other branch, which keeps the units and
        // computes their modules again.
        if (!aceptado_.isEmpty() && aceptado_ != epigrafe) {
            if (!ui::preguntarSiNo(QStringLiteral("El epígrafe ha cambiado. ¿Desea inicializar los campos?"))) {
                // The row keeps the heading its figures belong to.
                ponerTexto(kEpigrafe, aceptado_);
                mostrarMesas();
                return true;
            }
            IniCamposPan();
            PresentarEpigrafe();
        } else {
            PresentarEpigrafe();
            calcular(QString::fromLatin1(kRutinaCalRdtoAct), [&] {
                for (int i = 12; i <= 18; ++i) CalRdtoAct(modelo(), i, impuesto_);
            });
        }
        // The quarterly quotas follow the heading's new figures.
        RecalcularTrimestres();
    }
    aceptado_ = epigrafe;
    mostrarMesas();
    return true;
}

// ---- Events

void IVA::Cmp_Change(int i) {
    // Type and regime are handled before the switch is tested, so the groups also follow a row
    // that is being shown with recalculation off.
    if (i == kTipo || i == kRegimen) {
        Secciones();
        return;
    }
    if (!recalculo()) return;
    const bool s = regimen_ == QLatin1String("S");
    const bool as = s && tipo_ == QLatin1String("A");
    const bool es = s && tipo_ == QLatin1String("E");
    auto trimestres = [&] {
        calcular(QString::fromLatin1(kRutinaCalRdtoActAgr), [&] { CalRdtoActAgr(modelo(), impuesto_); });
    };
    if (i == 8 || i == 9) {
        if (as) RecalcularTrimestres();
    } else if (i == 10 || i == 11) {
        if (es) trimestres();
    } else if (i >= 12 && i <= 18) {
        if (es) {
            // The module result comes first, then the quarters are computed again from the updated
            // model.
            calcular(QString::fromLatin1(kRutinaCalRdtoAct), [&] { CalRdtoAct(modelo(), i, impuesto_); });
            trimestres();
        }
    } else if ((i >= 19 && i <= 22) || (i >= 27 && i <= 30)) {
        if (es) trimestres();
    } else if (i >= 23 && i <= 26) {
        if (as) CalRdtoAgrAgr(i);
    } else if (i == 57) {
        RecalcularTrimestres();
    }
}

void IVA::Cmp_KeyPress(int i, QChar& c) {
    // A module without definition takes no units.
    if (i >= 12 && i <= 18 && texto(i + 23).trimmed().isEmpty()) c = QChar();
}

void IVA::Cmp_KeyDown(int i, int& tecla, Qt::KeyboardModifiers mods) {
    // The keypad flag is removed so that digits typed there count like those of the main row.
    const Qt::KeyboardModifiers m = mods & ~Qt::KeypadModifier;
    if (i == kEpigrafe && (tecla == Qt::Key_Return || tecla == Qt::Key_Enter) && regimen_ == QLatin1String("S")) {
        const QString e = texto(kEpigrafe).trimmed();
        if (e != texto(kEpigrafe)) ponerTexto(kEpigrafe, e);
        // The focus moves on whatever the answer.
        ComprobarEpigrafe(e);
    }
    if (impuesto_ == Impuesto::Iva && tecla >= Qt::Key_0 && tecla <= Qt::Key_9 &&
        (m == Qt::NoModifier || m == Qt::ShiftModifier)) {
        if (i == kUnidad1) {
            // A zero key stops the digit from being typed: the units of module 1 are filled
            // through the dialog, and those of module 3 as well while its icon shows.
            tecla = 0;
            // A module without definition takes no units, through its dialog neither.
            if (!texto(35).trimmed().isEmpty()) ImRegula_Click();
            return;
        }
        if (i == kUnidad3 && Mesas && !Mesas->isHidden()) {
            tecla = 0;
            Mesas_Click();
            return;
        }
    }
    VentanaMnt::Cmp_KeyDown(i, tecla, mods);
}

void IVA::Cmp_GotFocus(int i) {
    VentanaMnt::Cmp_GotFocus(i);
    if (i == kUnidad3) mostrarMesas();
}

void IVA::ImBrw_Click(int i) {
    const bool iva = impuesto_ == Impuesto::Iva;
    if (i == 5) {
        PickerMunicipio(*this, 5, Name());
        return;
    }
    if (i != kEpigrafe) return;
    // Regime S takes its headings from the legal table and checks the choice as Enter does. The
    // other regimes open the general heading picker and run no check here.
    if (regimen_ == QLatin1String("S")) {
        const QString clave = mnt::LlamarBrw(iva ? QStringLiteral("LegalIVA") : QStringLiteral("IGIC2"),
                                             QStringLiteral("I"), tipoLegal_, mnt::MonedaLegal(), texto(kEpigrafe));
        // An empty key means that nothing was chosen, so the heading and its figures stay.
        if (clave.isEmpty()) return;
        ponerTexto(kEpigrafe, clave);
        // The focus goes on to the description when the heading was found, even if the user
        // refused the change.
        if (ComprobarEpigrafe(clave)) focoCampo(2);
        return;
    }
    if (texto(kTipo).trimmed().isEmpty()) {
        ui::informar(QStringLiteral("Para visualizar los epígrafes se ha de informar una Actividad."));
        return;
    }
    if (!iva) {
        PickerEpigrafe(*this, mnt::TipoEpigrafeActividad(texto(kTipo)));
        return;
    }
    // The VAT headings are listed by the activity key.
    ui::CursorEspera espera;
    mnt::MostrarVentanaModal(QStringLiteral("TipoEPIGRAFE"), this, {.tag = Name(), .textoPublico = texto(87).left(3)});
}

void IVA::ImRegula_Click() {
    // The dialog is modal and gets this window as its opener; the focus returns to the units it
    // was called from.
    mnt::MostrarVentanaModal(QStringLiteral("RegulaPerAsaIva"), this, {.tag = QStringLiteral("1")});
    focoCampo(kUnidad1);
    ui::cursorNormal();
}

void IVA::Mesas_Click() {
    mnt::MostrarVentanaModal(QStringLiteral("RegulaMesasIva"), this, {.tag = QStringLiteral("1")});
    focoCampo(kUnidad3);
    ui::cursorNormal();
}

void IVA::LbOp_Click(int i) {
    VentanaMnt::LbOp_Click(i);
    // The operation may have closed the window or left it without a recordset.
    if (descargada() || !rs()) return;
    tomarAceptado();
    // A new row enables every field: the sections of its type and regime again,
    // without touching the figures shown.
    if (!rs()->eof() && !rs()->bof()) Secciones(true);
    if (impuesto_ == Impuesto::Iva) mostrarMesas();
}

void IVA::LbMov_Click(int i) {
    VentanaMnt::LbMov_Click(i);
    if (descargada()) return;
    tomarAceptado();
    if (impuesto_ != Impuesto::Iva) return;
    if (!aceptado_.isEmpty()) {
        if (tipo_ == QLatin1String("A")) {
            // Moving to another agrarian row runs the calculation for field 23 alone; the other
            // types take the full path, which tests the regime itself.
            if (regimen_ == QLatin1String("S")) CalRdtoAgrAgr(23);
        } else {
            RecalcularTrimestres();
        }
    }
    mostrarMesas();
}

bool IVA::eventFilter(QObject* objeto, QEvent* evento) {
    if (evento->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(evento)->button() == Qt::LeftButton) {
        // The null test matters for IGIC: its icons are null, and a null object would otherwise
        // match them. A left click on an icon ends here, and other events go on to the base.
        if (objeto && objeto == ImRegula) {
            operacion([this] { ImRegula_Click(); });
            return true;
        }
        if (objeto && objeto == Mesas) {
            operacion([this] { Mesas_Click(); });
            return true;
        }
    }
    return VentanaMnt::eventFilter(objeto, evento);
}

}  // namespace tesmira::act
