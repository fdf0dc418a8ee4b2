/*
 * Takes a day, a set of months and an amount with its rates, and has GenerarPeriodicos turn them
 * into rows for the grid. The two side buttons and twelve month boxes are not fields of
 * GeneradorMov, so this class enables, resets and filters the keys of these controls itself. The
 * chosen side is read straight from the buttons by ladoGasto, and choosing one empties the concept
 * and reloads its list. They stay disabled until an activity is chosen.
 */
#include "entries/mov_periodicos.h"

#include <QCheckBox>
#include <QKeyEvent>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>

#include "platform/text/formato.h"
#include "platform/ui/twips.h"
#include "shell/teclas.h"

namespace tesmira::entries {

namespace {

constexpr int kAncho = 11400;
constexpr int kAlto = 8900;

}  // namespace

DisenoGenerador DisenoPeriodicos() {
    DisenoGenerador d;
    d.nombre = QStringLiteral("MovPeriodicos");
    d.titulo = QStringLiteral("Movimientos Periódicos");
    // Field 5, the end of the range in MovDiariosIng, is left out: here a day and the ticked
    // months take the place of a date range.
    d.campos = {0, 1, 2, 3, 4, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    d.diasEnCampo4 = true;
    d.filasClase = QStringLiteral("15");
    d.entradasConceptos = 20;
    d.maxConceptoTecleado = 13;
    d.listaAlEntrar = {gen::Concepto, false};
    d.listaAtajo = {gen::Descripcion, false};
    d.campoTrasConcepto = gen::Descripcion;
    d.focoImporteAntesDeBoton = true;
    d.rejillaTrasBoton = false;
    d.buscarNifVacio = false;
    d.botones = {QStringLiteral("&Salir"), QStringLiteral("G&rabar"), QStringLiteral("&Generar")};
    d.botonGenerar = 2;
    d.columnas = {QStringLiteral("Fecha"),     QStringLiteral("Concepto"),   QStringLiteral("B. Imponible"),
                  QStringLiteral("Cuota IVA"), QStringLiteral("Cuota Rec."), QStringLiteral("TOTAL")};
    d.rutinaGrabar = QStringLiteral("Genera movimientos periodicos");
    d.ancho = kAncho;
    d.alto = kAlto;
    return d;
}

MovPeriodicos::MovPeriodicos(QWidget* padre) : GeneradorMov(DisenoPeriodicos(), padre) {
    const int w = kAncho - 240;
    grupo(QStringLiteral("Datos Identificativos"), 120, 60, w, 900);
    colocar(gen::Codigo, QStringLiteral("Código"), 240, 530, 1100);
    colocar(gen::Nombre, QString(), 1440, 530, 4200);
    colocar(gen::TipoActividad, QStringLiteral("Actividad"), 5760, 530, 1400);
    colocar(gen::DesActividad, QString(), 7260, 530, 3900);

    grupo(QStringLiteral("Datos Generación"), 120, 1020, w, 2180);
    const QStringList lados = {QStringLiteral("INGRESO"), QStringLiteral("GASTO")};
    // The order matters: index 0 is income and index 1 expense, and ladoGasto tests index 1.
    for (int k = 0; k < 2; ++k) {
        auto* o = new QRadioButton(lados[k], this);
        o->setObjectName(QStringLiteral("Op_%1").arg(k));
        ui::fijarGeometriaTwips(*o, 240 + k * 1150, 1490, 1100, 300);
        o->installEventFilter(this);
        // clicked is emitted for the user's choice but not for setChecked, so the default set in
        // alActivar does not clear the concept or reload the list.
        connect(o, &QRadioButton::clicked, this, [this] { elegirLado(); });
        Op[std::size_t(k)] = o;
    }
    colocar(gen::NumConcepto, QStringLiteral("Concepto"), 2700, 1490, 450);
    colocar(gen::Concepto, QString(), 3200, 1490, 2100);
    colocar(gen::Descripcion, QStringLiteral("Descripción"), 5450, 1490, 5700);
    colocar(gen::Importe, QStringLiteral("Importe"), 240, 2090, 1500);
    colocar(gen::PorcentajeIva, QStringLiteral("% IVA"), 1840, 2090, 700);
    colocar(gen::PorcentajeRec, QStringLiteral("% Rcgo."), 2640, 2090, 700);
    colocar(gen::Retencion, QStringLiteral("Retención"), 3440, 2090, 1500);
    colocar(gen::ClaseMov, QStringLiteral("Clase"), 5040, 2090, 3300);
    colocar(gen::RegimenIva, QStringLiteral("Régimen"), 8440, 2090, 2700);
    colocar(gen::Dias, QStringLiteral("Día"), 240, 2690, 450);
    static const char* const kMeses[] = {"Enero", "Febrero", "Marzo",      "Abril",   "Mayo",      "Junio",
                                         "Julio", "Agosto",  "Septiembre", "Octubre", "Noviembre", "Diciembre"};
    for (int k = 0; k < 12; ++k) {
        auto* c = new QCheckBox(QString::fromLatin1(kMeses[k]), this);
        c->setObjectName(QStringLiteral("ChMes_%1").arg(k));
        // Two rows of six. Agosto, k = 7, falls in column 1 of row 1: x = 1000 + 1650 = 2650 and y
        // = 2520 + 330 = 2850.
        ui::fijarGeometriaTwips(*c, 1000 + (k % 6) * 1650, 2520 + (k / 6) * 330, 1550, 300);
        c->installEventFilter(this);
        ChMes[std::size_t(k)] = c;
    }

    grupo(QStringLiteral("Cliente / Proveedor"), 120, 3260, w, 850);
    colocar(gen::Nif, QStringLiteral("N.I.F."), 240, 3730, 1100);
    colocar(gen::NombreCli, QString(), 1440, 3730, 5000);
    colocarRejilla(120, 4200, kAncho - 1800, kAlto - 4320);
    // The buttons beside the grid, the generation first.
    int y = 4470;
    for (int b : {2, 1, 0}) {
        ui::fijarGeometriaTwips(*CmOp[std::size_t(b)], kAncho - 1500, y, 1300, 480);
        y += 600;
    }

    // Enter goes along the rows as the window reads; the day leads into the months.
    QList<QWidget*> orden = {Cmp(gen::Codigo), Cmp(gen::TipoActividad), Op[0], Op[1]};
    // The N.I.F. comes before the amount in this chain although it is drawn further down. The name
    // fields are left out, so Enter and Tab do not stop at them through this order.
    for (int i : {gen::NumConcepto, gen::Concepto, gen::Descripcion, gen::Nif, gen::Importe, gen::PorcentajeIva,
                  gen::PorcentajeRec, gen::Retencion, gen::ClaseMov, gen::RegimenIva, gen::Dias})
        orden << Cmp(i);
    for (QCheckBox* c : ChMes) orden << c;
    orden << CmOp[2] << CmOp[1] << CmOp[0];
    // Linked pair by pair from the front, because setTabOrder places its second widget right after
    // the first; another sequence could break links already made.
    for (qsizetype k = 0; k + 1 < orden.size(); ++k) setTabOrder(orden[k], orden[k + 1]);
    habilitarPropios(false);
}

// habilitar works on field numbers and these controls have none, so they need their own switch.
void MovPeriodicos::habilitarPropios(bool estado) {
    for (QRadioButton* o : Op) o->setEnabled(estado);
    for (QCheckBox* c : ChMes) c->setEnabled(estado);
}

void MovPeriodicos::alActivar() { Op[0]->setChecked(true); }

// The months are cleared but the side is kept, so the next entry starts on the side last used.
void MovPeriodicos::alReiniciar() {
    habilitarPropios(false);
    for (QCheckBox* c : ChMes) c->setChecked(false);
}

void MovPeriodicos::alElegirActividad() {
    habilitar({gen::Dias, gen::NumConcepto, gen::Descripcion, gen::Nif, gen::Importe, gen::PorcentajeIva,
               gen::PorcentajeRec, gen::ClaseMov, gen::RegimenIva, gen::Retencion},
              true);
    // Must come before setFocus, since a disabled widget does not take the focus. The focus then
    // goes to the side already checked, with income as the fallback.
    habilitarPropios(true);
    (Op[1]->isChecked() ? Op[1] : Op[0])->setFocus(Qt::OtherFocusReason);
}

bool MovPeriodicos::ladoGasto() const { return Op[1]->isChecked(); }

void MovPeriodicos::elegirLado() {
    // The concept belongs to one side: a change of side starts it again.
    ponerTexto(gen::NumConcepto, QString());
    ponerTexto(gen::Concepto, QString());
    CargarListaConceptos();
}

// toInt yields 0 for blank or non-numeric text, so this one test refuses "", "0" and "x" alike,
// while "05" passes as 5.
bool MovPeriodicos::Validar() { return texto(gen::Dias).trimmed().toInt() != 0; }

void MovPeriodicos::OpGenerar() {
    // Blank rates are written back as "0", so the fields show the values that were really used.
    for (int i : {gen::PorcentajeIva, gen::PorcentajeRec})
        if (texto(i).trimmed().isEmpty()) ponerTexto(i, QStringLiteral("0"));
    ParametrosPeriodicos p;
    p.dia = texto(gen::Dias).trimmed().toInt();
    // Box and flag share the index, counted from 0: ticking Enero and Marzo sets meses[0] and
    // meses[2].
    for (int k = 0; k < 12; ++k) p.meses[std::size_t(k)] = ChMes[std::size_t(k)]->isChecked();
    p.importe = importeDe(gen::Importe);
    p.retencion = importeDe(gen::Retencion);
    p.tipoIva = importeDe(gen::PorcentajeIva);
    p.tipoRecargo = importeDe(gen::PorcentajeRec);
    mostrarFilas(GenerarPeriodicos(p));
}

// The six texts follow the order of columnas, with the row's importe last under TOTAL; the concept
// is taken from the field and is the same for each row.
QStringList MovPeriodicos::textosFila(const FilaGenerada& f) const {
    const QString patron = QStringLiteral("#,##0.00");
    return {texto::formatearFecha(f.fecha, QStringLiteral("dd/mm/yyyy")), texto(gen::Concepto),
            texto::formatear(f.base, patron), texto::formatear(f.cuotaIva, patron),
            texto::formatear(f.cuotaRecargo, patron), texto::formatear(f.importe, patron)};
}

// Handles the side buttons and month boxes and sends every other object to the base. When one of
// them gains the focus, the lists are hidden so that none opened from a field stays on screen.
// Returning true consumes a key; anything else goes on to the control.
bool MovPeriodicos::eventFilter(QObject* objeto, QEvent* evento) {
    const bool esOpcion = objeto == Op[0] || objeto == Op[1];
    bool esMes = false;
    for (QCheckBox* c : ChMes) esMes = esMes || objeto == c;
    if (!esOpcion && !esMes) return GeneradorMov::eventFilter(objeto, evento);
    if (evento->type() == QEvent::FocusIn) {
        List1->hide();
        ocultarLista();
    } else if (evento->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(evento);
        // Enter on the numeric keypad carries KeypadModifier, so that flag is masked out before
        // testing for none; Shift+Enter or Ctrl+Enter is left to the control.
        const bool intro = (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) &&
                           (k->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
        // Goes directly to the concept, as the tab order would lead from the income button to the
        // expense one. Consuming the key also keeps the dialog from treating Enter as its default
        // button.
        if (intro && esOpcion) {
            focoCampo(gen::NumConcepto);
            return true;
        }
        if (intro) {
            shell::moverFoco(qobject_cast<QWidget*>(objeto), true);
            return true;
        }
        if (k->key() == Qt::Key_Escape) {
            reject();
            return true;
        }
    }
    return false;
}

}  // namespace tesmira::entries
