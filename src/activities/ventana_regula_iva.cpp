/*
 * Builds and runs three modal dialogs that adjust an activity's yearly quotas. A shared frame
 * draws the boxes and keeps a field model beside them: the first showing loads the model from the
 * activity window, and typing goes box, model, Cmp_Change, computation, labels. Writes from model
 * to box go the other way under a flag, so they start no computation. "&Aceptar" formats the field
 * in focus and then writes the results into the activity window. Regula leaves its computing to
 * routines that share its state structure, while RegulaAgr computes for itself and reads its index
 * back from a label. Each constructor has to fix the window size before placing the buttons.
 */
#include "activities/ventana_regula_iva.h"

#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>

#include "activities/ejecutar_calculo.h"
#include "activities/ventana_iva.h"
#include "maintenance/carpetas_mnt.h"
#include "maintenance/diccionario.h"
#include "platform/text/formato.h"
#include "platform/ui/cursor_espera.h"
#include "platform/ui/twips.h"
#include "shell/temas.h"
#include "shell/teclas.h"

namespace tesmira::act {

namespace {

// Line edits paint with Base and Text, labels with Window and WindowText. Setting both pairs lets
// boxes and amount labels share one function.
void colores(QWidget* w) {
    QPalette p = w->palette();
    p.setColor(QPalette::Base, shell::ColorFondo3);
    p.setColor(QPalette::Text, shell::ColorTexto2);
    p.setColor(QPalette::Window, shell::ColorFondo3);
    p.setColor(QPalette::WindowText, shell::ColorTexto2);
    w->setPalette(p);
}

QString enImporte(Moneda v) { return texto::formatearImporte(v); }

}  // namespace

// ---- The frame

DialogoRegularizacion::DialogoRegularizacion(IVA& actividad, const QString& nombre,
                                             const QList<mnt::DefinicionCampo>& campos, QWidget* padre)
    : QDialog(padre ? padre : &actividad), actividad_(actividad), campos_(nombre, campos) {
    // The name does more than identify the widget: the quota computations pass objectName() on to
    // EjecutarCalculo.
    setObjectName(nombre);
    setModal(true);
    setFont(QFont(QStringLiteral("Arial"), 8));
    ShCmp = new QFrame(this);
    ShCmp->setFrameShape(QFrame::Box);
    // The frame lies over the box in focus, so mouse clicks have to pass through it to reach the
    // text.
    ShCmp->setAttribute(Qt::WA_TransparentForMouseEvents);
    ShCmp->hide();
}

DialogoRegularizacion::~DialogoRegularizacion() = default;

// Gives null for a number out of range and for a field whose box was not built, so loops over the
// model's indices need no list of the boxes that exist.
QLineEdit* DialogoRegularizacion::Cmp(int i) const {
    return i >= 0 && i < int(cmp_.size()) ? cmp_[std::size_t(i)] : nullptr;
}

// Field i must be within 0..26, the size of cmp_, as the store at the end has no range check. A
// field without a definition still gets a box, but with no length limit or key filter.
QLineEdit* DialogoRegularizacion::caja(int i, int x, int y, int ancho) {
    auto* e = new QLineEdit(this);
    e->setObjectName(QStringLiteral("Cmp_%1").arg(i));
    ui::fijarGeometriaTwips(*e, x, y, ancho, 300);
    colores(e);
    if (const mnt::DefinicionCampo* d = campos_.definicion(i)) {
        if (const std::optional<int> largo = d->tipo.maxLength(); largo && *largo > 0) e->setMaxLength(*largo);
        auto* filtro = new shell::FiltroTeclasCampo(d->tipo.codigo(), e);
        filtro->instalar(e);
    }
    e->installEventFilter(this);
    connect(e, &QLineEdit::textChanged, this, [this, i](const QString& t) {
        // setText also emits textChanged. Without this test a refresh from the model would write
        // back into the model and start a computation for each box.
        if (sincronizando_) return;
        // The model takes the text before Cmp_Change runs, because the computations read the model
        // and not the box.
        campos_.ponerTexto(i, t);
        Cmp_Change(i);
    });
    cmp_[std::size_t(i)] = e;
    return e;
}

QLabel* DialogoRegularizacion::etiqueta(const QString& nombre, const QString& texto, int x, int y, int ancho) {
    auto* l = new QLabel(texto, this);
    l->setObjectName(nombre);
    ui::fijarGeometriaTwips(*l, x, y + 15, ancho, 285);
    return l;
}

QLabel* DialogoRegularizacion::importe(const QString& nombre, int x, int y, int ancho) {
    auto* l = new QLabel(this);
    l->setObjectName(nombre);
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    l->setFrameShape(QFrame::Panel);
    l->setFrameShadow(QFrame::Sunken);
    // A label does not paint its own background by default; without this the Window colour set by
    // colores would not show.
    l->setAutoFillBackground(true);
    colores(l);
    ui::fijarGeometriaTwips(*l, x, y, ancho, 300);
    return l;
}

void DialogoRegularizacion::botones(int y) {
    CmOp[1] = new QPushButton(QStringLiteral("&Aceptar"), this);
    CmOp[0] = new QPushButton(QStringLiteral("&Salir"), this);
    // Both buttons are measured from the right edge, so the window must already have its final
    // size. With a width of 12600 twips they start at about 9700 and 11150.
    const int ancho = ui::aTwips(QRect(QPoint(), size())).width();
    ui::fijarGeometriaTwips(*CmOp[1], ancho - 2900, y, 1300, 420);
    ui::fijarGeometriaTwips(*CmOp[0], ancho - 1450, y, 1300, 420);
    for (int k = 0; k < 2; ++k) {
        // In a QDialog, Enter presses an auto-default button. Turning that off keeps Enter in a
        // box from closing the window.
        CmOp[k]->setAutoDefault(false);
        connect(CmOp[k], &QPushButton::clicked, this, [this, k] { CmOp_Click(k); });
    }
}

// Shows a text without the change wiring: the model is not written and Cmp_Change does not run. A
// field with no box is passed over.
void DialogoRegularizacion::ponerCaja(int i, const QString& t) {
    if (QLineEdit* e = Cmp(i)) {
        sincronizando_ = true;
        e->setText(t);
        sincronizando_ = false;
    }
}

void DialogoRegularizacion::refrescarCajas() {
    for (int i : campos_.indices()) ponerCaja(i, campos_.texto(i));
}

// The load waits for the first showing because Activar is virtual and needs the derived
// constructor to have finished. The flag goes up before the call, so showing the window again
// keeps what was typed.
void DialogoRegularizacion::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    if (activada_) return;
    activada_ = true;
    Activar();
    ui::cursorNormal();
}

void DialogoRegularizacion::CmOp_Click(int i) {
    // A field still being typed is finished first.
    if (QWidget* f = focusWidget())
        for (int k : campos_.indices())
            if (f == Cmp(k)) {
                campos_.formatear(k, true);
                ponerCaja(k, campos_.texto(k));
            }
    if (i == 1) Aceptar();
    // Both buttons end in accept(), so the dialog's result does not tell them apart; the
    // difference is that only button 1 runs Aceptar.
    accept();
}

// Finds the field by comparing the watched object with the boxes. Entering formats with false and
// leaving with true; both rewrite the box silently, so moving through the fields computes nothing.
bool DialogoRegularizacion::eventFilter(QObject* objeto, QEvent* evento) {
    int i = -1;
    for (int k : campos_.indices())
        if (objeto == Cmp(k)) i = k;
    if (i < 0) return QDialog::eventFilter(objeto, evento);
    QLineEdit* e = Cmp(i);
    if (evento->type() == QEvent::FocusIn) {
        campos_.formatear(i, false);
        ponerCaja(i, campos_.texto(i));
        // Selecting comes after the rewrite, since setText drops any selection.
        shell::SeleccionarTexto(e);
        const QRect g = ui::aTwips(e->geometry());
        // The frame stands 15 twips outside the box on each side: a box of 1200 by 300 gets one of
        // about 1230 by 330.
        ui::fijarGeometriaTwips(*ShCmp, g.left() - 15, g.top() - 15, g.width() + 30, g.height() + 30);
        ShCmp->show();
        ShCmp->raise();
        Cmp_GotFocus(i);
    } else if (evento->type() == QEvent::FocusOut) {
        campos_.formatear(i, true);
        ponerCaja(i, campos_.texto(i));
        ShCmp->hide();
    }
    // Focus events are not consumed, so the line edit still does its own focus handling, such as
    // showing the cursor.
    return QDialog::eventFilter(objeto, evento);
}

// ---- Regula and RegulaIGIC

Regula::Regula(IVA& actividad, QWidget* padre) : Regula(actividad, Impuesto::Iva, padre) {}

// Serves both taxes. The name and definitions are chosen from the parameter, because impuesto_ is
// initialised only after the base class.
Regula::Regula(IVA& actividad, Impuesto impuesto, QWidget* padre)
    : DialogoRegularizacion(actividad, impuesto == Impuesto::Iva ? QStringLiteral("Regula") : QStringLiteral("RegulaIGIC"),
                            impuesto == Impuesto::Iva ? DefinicionesRegula()
                                                      : mnt::DefineCamposMnt(QStringLiteral("RegulaIGIC")),
                            padre),
      impuesto_(impuesto) {
    const bool iva = impuesto == Impuesto::Iva;
    setWindowTitle(QStringLiteral("Regularización de Actividades Empresariales"));
    // The boxes are built further down, so the destination gets a lookup by number instead of
    // pointers. Its second callback marks the activity window as changed.
    destino_ = std::make_unique<DestinoCajas>(
        campos_, [this](int i) { return Cmp(i); }, [this] { actividad_.ponerMarcaCambios(true); });
    const int alto = iva ? 6300 : 6100;
    ui::fijarTamanoTwips(*this, 12600, alto);

    // The seven modules.
    const int xD = 120, xU = 2700, xP = 4300, xR = 5900;
    etiqueta(QStringLiteral("LbColDef"), QStringLiteral("Definición"), xD, 120, 2400);
    etiqueta(QStringLiteral("LbColUni"), QStringLiteral("Unidades Reg."), xU, 120, 1300);
    etiqueta(QStringLiteral("LbColPre"), QStringLiteral("Cuota Unidad"), xP, 120, 1500);
    etiqueta(QStringLiteral("LbColCuo"), QStringLiteral("Cuota Módulo"), xR, 120, 1500);
    // Row k joins box 13+k with labels 1+k and 8+k. The last row, k = 6, has box 19, labels 7 and
    // 14 and y = 2400; label 15 follows below as the total.
    for (int k = 0; k < 7; ++k) {
        const int y = 420 + k * 330;
        LbDes[k] = importe(QStringLiteral("LbDes_%1").arg(k), xD, y, 2500);
        LbDes[k]->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        caja(13 + k, xU, y, 1200);
        LbImp[1 + k] = importe(QStringLiteral("LbImp_%1").arg(1 + k), xP, y);
        LbImp[8 + k] = importe(QStringLiteral("LbImp_%1").arg(8 + k), xR, y);
    }
    const int yDev = 420 + 7 * 330 + 60;
    etiqueta(QStringLiteral("LbTit_15"), QStringLiteral("Cuota devengada"), xP, yDev, 1600);
    LbImp[15] = importe(QStringLiteral("LbImp_15"), xR, yDev);
    if (iva) {
        const shell::MenuConIconos& im = shell::MenuConIconos::instancia();
        ImRegula = new QLabel(this);
        Mesas = new QLabel(this);
        ImRegula->setObjectName(QStringLiteral("ImRegula"));
        Mesas->setObjectName(QStringLiteral("Mesas"));
        // A QLabel has no clicked signal, so the icons are watched by this dialog and handled in
        // eventFilter.
        for (QLabel* l : {ImRegula, Mesas}) {
            l->setPixmap(im.imagen(shell::ImagenTema::ImMasDatos));
            l->setCursor(Qt::PointingHandCursor);
            l->installEventFilter(this);
        }
        ui::fijarGeometriaTwips(*ImRegula, xU + 1230, 420 - 15, 330, 330);
        // The icons stand beside rows 0 and 2, that is boxes 13 and 15, the same ones their click
        // handlers return the focus to.
        ui::fijarGeometriaTwips(*Mesas, xU + 1230, 420 + 2 * 330 - 15, 330, 330);
        // Tables only when the VAT window offers them.
        Mesas->setVisible(actividad.Mesas && !actividad.Mesas->isHidden());
    }

    // The year's quotas.
    const int xE = 7600, xV = 10900;
    int y = 420;
    // Adds one row and moves y down, so the order of the calls is the order on screen. A field
    // number of 0 or more gives a box, -1 an amount label. Title names add 100 for labels, because
    // 20 and 21 are both field and label numbers: field 20 has LbTit_20 and label 20 has
    // LbTit_120.
    auto fila = [&](const char* titulo, int campo, int etiquetaImp) {
        etiqueta(QStringLiteral("LbTit_%1").arg(campo >= 0 ? campo : 100 + etiquetaImp), QString::fromUtf8(titulo), xE, y,
                 3200);
        if (campo >= 0)
            caja(campo, xV, y, 1500);
        else
            LbImp[std::size_t(etiquetaImp)] = importe(QStringLiteral("LbImp_%1").arg(etiquetaImp), xV, y);
        y += 330;
    };
    fila("Cuota devengada loterías", 20, -1);
    fila("1% sobre cuota devengada", -1, 16);
    fila("Cuota soportado op.corrientes", 21, -1);
    fila("Dev. cuota soportada otros Países", 22, -1);
    fila("Resultado", -1, 17);
    fila("Ind. temp.", -1, 20);
    fila("% Mínimo", -1, 21);
    fila("Cuota mínima", -1, 18);
    fila("Cuota derivada", -1, 19);
    if (iva) {
        etiqueta(QStringLiteral("LbTit_26"), QStringLiteral("Dias del ejercicio en actividades de temporada"), xD,
                 yDev + 450, 4500);
        caja(26, xU + 2000, yDev + 450, 700);
        // Kept for the write-back; not for typing.
        for (int i : {23, 24, 25}) caja(i, 0, 0, 300)->hide();
    } else {
        // Staff hours and the other modules of IGIC.
        // Under both columns: the quotas' column runs nine rows.
        const int yBajo = 420 + 9 * 330 + 150;
        int ys = yBajo;
        etiqueta(QStringLiteral("LbPersonal"), QStringLiteral("Personal"), xD, ys, 2400);
        ys += 330;
        const std::pair<int, const char*> horas[] = {{0, "Mayores de 19 años"}, {1, "Menores de 19 años"},
                                                     {2, "Formación aprendiz"}, {3, "Titular"},
                                                     {4, "Cónyuge/Hijos"},      {12, "Horas convenio"}};
        int k = 0;
        // The position k is kept apart from the field number because 12 follows 4. Three rows fill
        // the left column, then the right: field 12 has k = 5 and lands in the third row at x =
        // 4020.
        for (const auto& [i, t] : horas) {
            const int yk = ys + (k % 3) * 330;
            const int xk = k < 3 ? xD : xD + 3900;
            etiqueta(QStringLiteral("LbTit_%1").arg(i), QString::fromUtf8(t), xk, yk, 2000);
            caja(i, xk + 2100, yk, 1000);
            ++k;
        }
        // Hidden but still wired: a text set in box 5 reaches the model and recomputes the hours
        // like the visible ones.
        caja(5, 0, 0, 300)->hide();
        etiqueta(QStringLiteral("LbTit_0u"), QStringLiteral("Unidades"), xD, ys + 3 * 330, 2000);
        LbImp[0] = importe(QStringLiteral("LbImp_0"), xD + 2100, ys + 3 * 330, 1000);
        int yo = yBajo;
        etiqueta(QStringLiteral("LbOtros"), QStringLiteral("Otros módulos"), xE, yo, 2000);
        etiqueta(QStringLiteral("LbColCant"), QStringLiteral("Cantidad"), xE + 1300, yo, 1200);
        etiqueta(QStringLiteral("LbColDias"), QStringLiteral("Días"), xE + 2600, yo, 800);
        etiqueta(QStringLiteral("LbColUds"), QStringLiteral("Unidades"), xE + 3500, yo, 1200);
        yo += 330;
        // Row f pairs quantity 6+2f with days 7+2f and shows its units in label 22+f. The last row
        // uses fields 10 and 11 and label 24, the final slot of LbImp.
        for (int f = 0; f < 3; ++f) {
            caja(6 + 2 * f, xE + 1300, yo, 1200);
            caja(7 + 2 * f, xE + 2600, yo, 700);
            LbImp[std::size_t(22 + f)] = importe(QStringLiteral("LbImp_%1").arg(22 + f), xE + 3500, yo, 1200);
            yo += 330;
        }
    }
    botones(alto - 620);
    // Tab follows the fields' order.
    QList<int> orden;
    if (!iva) orden << 0 << 1 << 2 << 3 << 4 << 12 << 6 << 7 << 8 << 9 << 10 << 11;
    for (int i = 13; i <= 22; ++i) orden << i;
    if (iva) orden << 26;
    // Chaining needs every listed box to exist, so it comes last. The hidden fields, 5 in IGIC and
    // 23 to 25 in VAT, are left out of the list.
    for (int k = 1; k < orden.size(); ++k) setTabOrder(Cmp(orden[k - 1]), Cmp(orden[k]));
}

void Regula::Activar() {
    // With the state inactive, Cmp_Change starts no quota computation while the fields are being
    // loaded. Regula itself only clears this flag; it is the routines given estado_ that can set
    // it.
    estado_.activa = false;
    AbrirRegula(campos_, estado_, actividad_.destino(), impuesto_);
    // Formatting changes the model alone, so the boxes are refreshed after it.
    for (int i : campos_.indices()) campos_.formatear(i, true);
    refrescarCajas();
    mostrarEtiquetas();
    if (QLineEdit* e = Cmp(impuesto_ == Impuesto::Iva ? 13 : 0)) e->setFocus();
}

// IGIC fields 0 to 12 recompute the hours whether or not the state is active. The quotas follow
// fields 13 to 22, or to 24 in VAT, only while it is active. Other fields, such as 26, just update
// the model.
void Regula::Cmp_Change(int i) {
    const bool igic = impuesto_ == Impuesto::Igic;
    if (igic && i >= 0 && i <= 12) {
        EjecutarCalculo(QString(), QString::fromLatin1(kRutinaCalculaHoras), [&] { CalculaHoras(campos_, estado_); });
    } else if (estado_.activa && i >= 13 && i <= (igic ? 22 : 24)) {
        EjecutarCalculo(objectName(), QString::fromLatin1(kRutinaCalculaCuotas),
                        [&] { CalculaCuotas(campos_, estado_, impuesto_); });
    } else {
        return;
    }
    mostrarEtiquetas();
}

void Regula::mostrarEtiquetas() {
    for (int k = 0; k < 7; ++k) LbDes[k]->setText(estado_.LbDes[std::size_t(k)]);
    // VAT builds no labels 0 or 22 to 24, so their slots stay null and are skipped.
    for (std::size_t k = 0; k < LbImp.size(); ++k)
        if (LbImp[k]) LbImp[k]->setText(estado_.LbImp[k]);
}

void Regula::Aceptar() { GrabarRegistro(campos_, estado_, actividad_.destino(), impuesto_); }

void Regula::ImRegula_Click() {
    mnt::MostrarVentanaModal(QStringLiteral("RegulaPerAsaIva"), this, {.tag = QStringLiteral("2")});
    if (QLineEdit* e = Cmp(13)) e->setFocus();
    ui::cursorNormal();
}

void Regula::Mesas_Click() {
    mnt::MostrarVentanaModal(QStringLiteral("RegulaMesas4T"), this);
    if (QLineEdit* e = Cmp(15)) e->setFocus();
    ui::cursorNormal();
}

// Acts on the release of the left button and consumes it. In IGIC both icon pointers are null,
// which the test on objeto keeps from matching.
bool Regula::eventFilter(QObject* objeto, QEvent* evento) {
    if (evento->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(evento)->button() == Qt::LeftButton) {
        if (objeto && objeto == ImRegula) {
            ImRegula_Click();
            return true;
        }
        if (objeto && objeto == Mesas) {
            Mesas_Click();
            return true;
        }
    }
    return DialogoRegularizacion::eventFilter(objeto, evento);
}

// ---- RegulaAgr

ResultadoRegulaAgr CalculaRegulaAgr(Moneda ingresos, double indice, Moneda cuotaSoportada, Moneda compensaciones) {
    // With income 10000, index 0.05, input quota 200 and compensations 50, borne is 250, accrued
    // 500, one per cent 5 and the derived quota 500 - 255 = 245.
    ResultadoRegulaAgr r;
    r.soportada = cuotaSoportada + compensaciones;
    r.devengada = ingresos.por(indice).aCentimos();
    // Taken from the accrued quota already brought to cents, so the figures agree with the ones on
    // screen.
    r.unoPorCiento = r.devengada.por(0.01).aCentimos();
    // There is no floor at zero: with income 2000 in the same example the result is 100 - 251 =
    // -151.
    r.derivada = r.devengada - (r.soportada + r.unoPorCiento);
    return r;
}

// The position in this list is the field number that Activar, Calcula and Aceptar use, so names
// cannot be reordered without changing those.
QList<mnt::DefinicionCampo> RegulaAgr::DefineCampos() {
    QList<mnt::DefinicionCampo> d;
    const char* const nombres[] = {"Ingresos", "CSoportadaT", "CSoportada4T", "Compensa4T"};
    for (int i = 0; i < 4; ++i)
        d.append(mnt::DefineCampo(0, i, QString::fromLatin1(nombres[i]), QStringLiteral("D1102"), QString()));
    return d;
}

RegulaAgr::RegulaAgr(IVA& actividad, QWidget* padre)
    : DialogoRegularizacion(actividad, QStringLiteral("RegulaAgr"), DefineCampos(), padre) {
    setWindowTitle(QStringLiteral("Regularización de Actividades Agrarias"));
    ui::fijarTamanoTwips(*this, 7800, 3700);
    const int xE = 120, xV = 3600;
    const char* const titulos[] = {"Volumen ingresos", "Total cuota soportada", "Cuota soportada",
                                   "Compensaciones REAGP "};
    for (int i = 0; i < 4; ++i) {
        const int y = 120 + i * 360;
        etiqueta(QStringLiteral("LbTit_%1").arg(i), QString::fromUtf8(titulos[i]), xE, y, 3300);
        QLineEdit* e = caja(i, xV, y, 1600);
        // The total is computed: it takes no focus.
        if (i == 1) {
            e->setFocusPolicy(Qt::NoFocus);
            e->setReadOnly(true);
        }
    }
    const char* const resultados[] = {"Indice cuota", "Cuota devengada", "1% cuota devengada", "Cuota derivada"};
    for (int k = 0; k < 4; ++k) {
        const int y = 1700 + k * 360;
        etiqueta(QStringLiteral("LbRes_%1").arg(k), QString::fromUtf8(resultados[k]), xE, y, 3300);
        LbImp[std::size_t(k)] = importe(QStringLiteral("LbImp_%1").arg(k), xV, y, 1600);
    }
    botones(3700 - 560);
    // Tab goes from the income to field 2 and then 3, passing over the computed total.
    setTabOrder(Cmp(0), Cmp(2));
    setTabOrder(Cmp(2), Cmp(3));
}

void RegulaAgr::Activar() {
    const mnt::ModeloCampos& a = actividad_.modelo();
    Moneda ingresos;
    // The year's income is the sum of the activity's four quarterly income fields.
    for (int i = 23; i <= 26; ++i) ingresos += a.numero(i);
    campos_.ponerTexto(0, enImporte(ingresos));
    campos_.ponerTexto(1, QStringLiteral("0,00"));
    campos_.ponerTexto(2, QStringLiteral("0"));
    campos_.ponerTexto(3, QStringLiteral("0"));
    if (!a.texto(115).trimmed().isEmpty()) campos_.ponerTexto(2, a.texto(115));
    if (!a.texto(116).trimmed().isEmpty()) campos_.ponerTexto(3, a.texto(116));
    if (!a.texto(67).trimmed().isEmpty()) {
        campos_.ponerTexto(1, a.texto(67));
        // A total stored without its split is taken whole as input quota. With 67 holding 300 and
        // both 115 and 116 empty, field 2 becomes 300. This has to follow the reading of 115 and
        // 116, or it would hide a stored split.
        if (campos_.numero(2).esCero() && campos_.numero(3).esCero()) campos_.ponerTexto(2, a.texto(67));
    }
    // This label is also an input: Calcula parses the index from its text, so it must be filled
    // first.
    LbImp[0]->setText(a.texto(9));
    for (int i : campos_.indices()) campos_.formatear(i, true);
    refrescarCajas();
    // Called outright because the silent refresh fires no Cmp_Change. It also replaces the stored
    // total in field 1 with the sum of fields 2 and 3.
    Calcula();
    Cmp(0)->setFocus();
}

void RegulaAgr::Calcula() {
    EjecutarCalculo(objectName(), QStringLiteral("Calcula()"), [&] {
        resultado_ = CalculaRegulaAgr(campos_.numero(0), texto::valorNumero(LbImp[0]->text()), campos_.numero(2),
                                      campos_.numero(3));
    });
    campos_.ponerTexto(1, enImporte(resultado_.soportada));
    // Only the computed box is rewritten, so the cursor in the box being typed in stays where it
    // is.
    ponerCaja(1, campos_.texto(1));
    LbImp[1]->setText(enImporte(resultado_.devengada));
    LbImp[2]->setText(enImporte(resultado_.unoPorCiento));
    LbImp[3]->setText(enImporte(resultado_.derivada));
}

void RegulaAgr::Cmp_Change(int i) {
    // Field 1 is a result of Calcula, so a change in it must not start the computation again.
    if (i != 1) Calcula();
}

// Clears fields 58 to 65 and puts the year's figures in 66 to 72, taking the texts as the labels
// show them.
void RegulaAgr::Aceptar() {
    DestinoCampos& a = actividad_.destino();
    for (int i = 58; i <= 65; ++i) a.escribir(i, QStringLiteral("0"));
    a.escribir(66, LbImp[1]->text());
    a.escribir(67, campos_.texto(1));
    a.escribir(68, LbImp[3]->text());
    a.escribir(69, QStringLiteral("0"));
    a.escribir(70, LbImp[2]->text());
    a.escribir(71, QStringLiteral("0"));
    a.escribir(72, QStringLiteral("0"));
    a.escribir(86, QStringLiteral("1"));
    // The split goes in beside the total of field 67, so that the next opening can show both parts
    // again.
    a.escribir(115, campos_.texto(2));
    a.escribir(116, campos_.texto(3));
    // The fourth quarter settles the year against the first three.
    actividad_.CalRdtoAgrAgr(26);
    a.marcarCambios();
}

// Sees the key while one of the watched boxes has the focus. Shift+Esc is let through.
bool RegulaAgr::eventFilter(QObject* objeto, QEvent* evento) {
    // Esc does nothing here: only the buttons close the window.
    if (evento->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(evento);
        if (k->key() == Qt::Key_Escape && !(k->modifiers() & Qt::ShiftModifier)) return true;
    }
    return DialogoRegularizacion::eventFilter(objeto, evento);
}

// Covers Esc when it reaches the dialog itself, for instance from a button in focus. QDialog would
// otherwise reject and close.
void RegulaAgr::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_Escape && !(e->modifiers() & Qt::ShiftModifier)) return;
    DialogoRegularizacion::keyPressEvent(e);
}

}  // namespace tesmira::act
