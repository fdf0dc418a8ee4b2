/*
 * Shows the year-end regularisation of a module activity and keeps its boxes, field model and
 * result labels in step. Typed text goes from a box into campos_, RecalcularRegula turns the
 * fields into label texts, and mostrarEtiquetas displays them. Focus, clicks and keys come in
 * through eventFilter, which reformats fields and opens the unit dialogs. sincronizando_ is set
 * while code writes a box and cargando_ during the opening fill, so neither counts as typing.
 * Activar must run before a useful recalculation, since it supplies datos_.
 */
#include "activities/ventana_regula_modulos.h"

#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>

#include "activities/ejecutar_calculo.h"
#include "activities/modulos_calculo.h"
#include "activities/modulos_empre.h"
#include "maintenance/carpetas_mnt.h"
#include "maintenance/formato_mnt.h"
#include "platform/ui/cursor_espera.h"
#include "platform/ui/twips.h"
#include "shell/temas.h"
#include "shell/teclas.h"

namespace tesmira::act {

namespace {

// Numbers of the boxes whose text feeds the calculation. 21, 22 and 26 are left out because they
// are result labels here; a new box must be added or typing in it will not recalculate.
bool calculaCon(int i) { return (i >= 13 && i <= 20) || (i >= 23 && i <= 25) || i == 27; }

QLabel* etiqueta(QWidget* padre, const QString& nombre, const QString& texto, int x, int y, int ancho,
                 Qt::Alignment a = Qt::AlignLeft | Qt::AlignVCenter) {
    auto* l = new QLabel(texto, padre);
    l->setObjectName(nombre);
    l->setAlignment(a);
    ui::fijarGeometriaTwips(*l, x, y, ancho, 285);
    return l;
}

QLabel* importe(QWidget* padre, int k, int x, int y, int ancho = 1500) {
    QLabel* l = etiqueta(padre, QStringLiteral("LbImp_%1").arg(k), QString(), x, y, ancho, Qt::AlignRight | Qt::AlignVCenter);
    l->setFrameShape(QFrame::Panel);
    l->setFrameShadow(QFrame::Sunken);
    return l;
}

}  // namespace

// The module window is held by reference and must outlive this one; it is also the parent when
// none is given. The widgets are built here without data, which arrives with the first showEvent.
RegulaModulos::RegulaModulos(ModulosEmpre& modulo, QWidget* padre)
    : QDialog(padre ? padre : &modulo), modulo_(modulo), campos_(QStringLiteral("RegulaModulos")) {
    setObjectName(QStringLiteral("RegulaModulos"));
    setWindowTitle(QStringLiteral("Reg. Act. Empresariales"));
    setModal(true);
    setFont(QFont(QStringLiteral("Arial"), 8));
    ui::fijarTamanoTwips(*this, 12600, 7600);
    destino_ = std::make_unique<DestinoCajas>(
        campos_, [this](int i) { return Cmp(i); }, [this] { modulo_.ponerMarcaCambios(true); });

    const int xD = 120, xU = 2700, xP = 4300, xR = 6000;
    etiqueta(this, QStringLiteral("LbColDef"), QStringLiteral("Definición"), xD, 120, 2400, Qt::AlignCenter);
    etiqueta(this, QStringLiteral("LbColUni"), QStringLiteral("Unidades Reg."), xU, 120, 1200, Qt::AlignCenter);
    etiqueta(this, QStringLiteral("LbColPre"), QStringLiteral("Rdto. Unidad"), xP, 120, 1500, Qt::AlignCenter);
    etiqueta(this, QStringLiteral("LbColRdt"), QStringLiteral("Rdto. Módulo"), xR, 120, 1500, Qt::AlignCenter);
    auto caja = [this](int i, int x, int y, int ancho) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QStringLiteral("Cmp_%1").arg(i));
        ui::fijarGeometriaTwips(*e, x, y, ancho, 300);
        QPalette p = e->palette();
        p.setColor(QPalette::Base, shell::ColorFondo3);
        p.setColor(QPalette::Text, shell::ColorTexto2);
        e->setPalette(p);
        if (const mnt::DefinicionCampo* d = campos_.definicion(i)) {
            auto* filtro = new shell::FiltroTeclasCampo(d->tipo.codigo(), e);
            filtro->instalar(e);
        }
        // Qt calls the filter installed last first, so the window can turn a digit into a unit
        // dialog before filters installed earlier on the box see it.
        e->installEventFilter(this);
        // Text set by ponerCaja is skipped: it comes from the model already, and writing it back
        // would set off a needless recalculation.
        connect(e, &QLineEdit::textChanged, this, [this, i](const QString& t) {
            if (sincronizando_) return;
            campos_.ponerTexto(i, t);
            if (!cargando_ && calculaCon(i)) calculaMod();
        });
        cmp_[std::size_t(i)] = e;
    };
    // Seven module rows share k. Row 2 has definition LbDes[2], box 15 and amounts LbImp[7] and
    // LbImp[14], at y = 420 + 2 * 330 = 1080. eventFilter relies on these offsets.
    for (int k = 0; k < 7; ++k) {
        const int y = 420 + k * 330;
        LbDes[k] = etiqueta(this, QStringLiteral("LbDes_%1").arg(k), QString(), xD, y, 2500);
        LbDes[k]->setFrameShape(QFrame::Panel);
        LbDes[k]->setFrameShadow(QFrame::Sunken);
        caja(13 + k, xU, y, 1200);
        LbImp[5 + k] = importe(this, 5 + k, xP, y);
        LbImp[12 + k] = importe(this, 12 + k, xR, y);
    }
    ImPerAsa = new QLabel(this);
    ImRegulaEspe = new QLabel(this);
    NoAsaEspecial = new QLabel(this);
    Mesas = new QLabel(this);
    const char* const nombres[] = {"ImPerAsa", "ImRegulaEspe", "NoAsaEspecial", "Mesas"};
    QLabel* const iconos[] = {ImPerAsa, ImRegulaEspe, NoAsaEspecial, Mesas};
    // The icons belong to boxes 13 to 16 and start 30 twips past the box edge (2700 + 1200 = 3900,
    // icon at 3930). They stay hidden until eventFilter shows the one for the focused box.
    for (int k = 0; k < 4; ++k) {
        iconos[k]->setObjectName(QString::fromLatin1(nombres[k]));
        iconos[k]->setCursor(Qt::PointingHandCursor);
        iconos[k]->setPixmap(shell::MenuConIconos::instancia().imagen(shell::ImagenTema::ImMasDatos));
        ui::fijarGeometriaTwips(*iconos[k], xU + 1230, 420 + k * 330 - 15, 330, 330);
        iconos[k]->hide();
        iconos[k]->installEventFilter(this);
    }
    const int yT = 420 + 7 * 330 + 60;
    etiqueta(this, QStringLiteral("LbPrevio"), QStringLiteral("Rendimiento neto previo"), xP - 1400, yT, 2900);
    LbImp[19] = importe(this, 19, xR, yT);

    const int xE = 8000, xV = 10900;
    const std::pair<int, const char*> derecha[] = {{20, "Incentivos al empleo"},
                                                   {21, "Incentivos a la inversión"},
                                                   {22, "Rendimiento neto minorado"}};
    int y = 420;
    for (const auto& [k, t] : derecha) {
        etiqueta(this, QStringLiteral("LbTit_%1").arg(k), QString::fromUtf8(t), xE, y, 2800);
        LbImp[k] = importe(this, k, xV, y);
        y += 330;
    }
    y += 120;
    etiqueta(this, QStringLiteral("LbIndices"), QStringLiteral("Índices correctores"), xE, y, 2800);
    y += 300;
    const std::pair<int, const char*> indices[] = {
        {23, "Especial"}, {24, "Pequeña dimensión"}, {25, "Temporada"}, {26, "Exceso"}, {27, "Incio actividad"}};
    for (const auto& [i, t] : indices) {
        etiqueta(this, QStringLiteral("LbTit_%1").arg(i), QString::fromUtf8(t), xE, y, 2800);
        if (i == 26)
            LbImp[26] = importe(this, 26, xV, y, 800);
        else
            caja(i, xV, y, 800);
        y += 330;
    }
    y += 120;
    const std::pair<int, const char*> netos[] = {{28, "Rdto. neto por módulos"},
                                                 {29, "Reducción general 5%"},
                                                 {30, "Rdto. neto de la actividad"}};
    for (const auto& [k, t] : netos) {
        etiqueta(this, QStringLiteral("LbTit_%1").arg(k), QString::fromUtf8(t), xE, y, 2800);
        LbImp[k] = importe(this, k, xV, y);
        y += 330;
    }
    // Number 20 is used twice: LbImp[20] is an incentive amount and cmp_[20] is this reduction.
    // The suffix in the object name keeps the two titles apart.
    etiqueta(this, QStringLiteral("LbTit_20c"), QStringLiteral("Reducciones Rdto. irregular"), xE, y, 2800);
    caja(20, xV, y, 1500);
    y += 330;
    etiqueta(this, QStringLiteral("LbTit_31"), QStringLiteral("Rendimiento neto reducido"), xE, y, 2800);
    LbImp[31] = importe(this, 31, xV, y);

    ShCmp = new QFrame(this);
    ShCmp->setFrameShape(QFrame::Box);
    // The focus frame is created after the boxes and so lies above them; without this attribute it
    // would take their mouse clicks.
    ShCmp->setAttribute(Qt::WA_TransparentForMouseEvents);
    ShCmp->hide();
    LbZeb = etiqueta(this, QStringLiteral("LbZeb"), QStringLiteral("Conversiones Ptas-Euros"), 120, 6900, 2400);
    LbZeb->installEventFilter(this);
    CmOp[0] = new QPushButton(QStringLiteral("&Aceptar"), this);
    CmOp[1] = new QPushButton(QStringLiteral("&Salir"), this);
    ui::fijarGeometriaTwips(*CmOp[0], 9600, 6900, 1300, 420);
    ui::fijarGeometriaTwips(*CmOp[1], 11050, 6900, 1300, 420);
    for (int k = 0; k < 2; ++k) {
        CmOp[k]->setAutoDefault(false);
        connect(CmOp[k], &QPushButton::clicked, this, [this, k] { CmOp_Click(k); });
    }
    // Tab follows the fields' order.
    QWidget* anterior = nullptr;
    // Box 20 comes last because it stands below the index boxes. 21, 22 and 26 have no box to
    // link.
    for (int i : {13, 14, 15, 16, 17, 18, 19, 23, 24, 25, 27, 20}) {
        if (anterior) setTabOrder(anterior, cmp_[std::size_t(i)]);
        anterior = cmp_[std::size_t(i)];
    }
}

RegulaModulos::~RegulaModulos() = default;

// Null for a number out of range and also for one in range without a box, such as 0 or 26, so
// callers test the result.
QLineEdit* RegulaModulos::Cmp(int i) const { return i >= 0 && i < int(cmp_.size()) ? cmp_[std::size_t(i)] : nullptr; }

void RegulaModulos::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    // Qt sends a show event each time the window is shown; the flag limits the fill to the first,
    // so a later one does not overwrite entries.
    if (activada_) return;
    activada_ = true;
    Activar();
    cmp_[13]->setFocus();
}

void RegulaModulos::ponerCaja(int i, const QString& t) {
    if (QLineEdit* e = Cmp(i)) {
        // setText emits textChanged before it returns, so the flag needs to cover just this call.
        sincronizando_ = true;
        e->setText(t);
        sincronizando_ = false;
    }
}

// cargando_ stays set until fields and labels are filled and is cleared just before calculaMod,
// which would otherwise return at once. The datos_ obtained here feed the later recalculations.
void RegulaModulos::Activar() {
    cargando_ = true;
    EjecutarCalculo(objectName(), QStringLiteral("Form_Activate()"), [this] {
        datos_ = AbrirRegulaModulos(campos_, etiquetas_, modulo_.destino(), modulo_.legal());
    });
    for (int i : campos_.indices()) {
        campos_.formatear(i, true);
        ponerCaja(i, campos_.texto(i));
    }
    mostrarEtiquetas();
    cargando_ = false;
    calculaMod();
}

void RegulaModulos::calculaMod() {
    if (cargando_) return;
    EjecutarCalculo(objectName(), QStringLiteral("calculaMod()"),
                    [this] { RecalcularRegula(campos_, etiquetas_, datos_); });
    mostrarEtiquetas();
}

void RegulaModulos::mostrarEtiquetas() {
    for (int k = 0; k < 7; ++k) LbDes[k]->setText(etiquetas_.LbDes[k]);
    // LbImp has gaps: 0 to 4, 23 to 25 and 27 have no label.
    for (std::size_t k = 0; k < LbImp.size(); ++k)
        if (LbImp[k]) LbImp[k]->setText(etiquetas_.LbImp[k]);
}

// Both buttons finish the field in focus and close with accept, so the dialog result does not tell
// them apart. Button 0 also writes the regularisation back, handing over the module window's full
// calculation as a callback.
void RegulaModulos::CmOp_Click(int i) {
    // A field still being typed is finished first.
    if (QWidget* f = focusWidget())
        for (int k : campos_.indices())
            if (f == cmp_[std::size_t(k)]) {
                campos_.formatear(k, true);
                ponerCaja(k, campos_.texto(k));
            }
    if (i == 0) {
        AceptarRegulaModulos(campos_, etiquetas_, modulo_.destino(), [this] { modulo_.CalculoCompleto(1); });
    }
    modulo_.ponerMarcaCambios(true);
    accept();
}

// Opens the unit dialog behind an icon, then moves the focus to the box the icon belongs to. This
// window is passed as parent because the dialog factories recognise the opener by its type. An
// unknown label leaves foco at -1, for which Cmp gives null.
void RegulaModulos::Icono_Click(QLabel* l) {
    int foco = -1;
    if (l == ImPerAsa) {
        foco = 13;
        mnt::MostrarVentanaModal(QStringLiteral("RegulaPerAsa"), this,
                                 {.tag = QStringLiteral("3"), .textoPublico = QStringLiteral("13")});
    } else if (l == ImRegulaEspe) {
        foco = 14;
        if (EsEpigrafePanaderia(modulo_.texto(0)))
            mnt::MostrarVentanaModal(QStringLiteral("RegulaPerAsa"), this,
                                     {.tag = QStringLiteral("4"), .textoPublico = QStringLiteral("14")});
        else
            mnt::MostrarVentanaModal(QStringLiteral("RegulaPerNoAsa"), this,
                                     {.tag = QStringLiteral("5"), .textoPublico = QStringLiteral("14")});
    } else if (l == NoAsaEspecial) {
        foco = 15;
        mnt::MostrarVentanaModal(QStringLiteral("RegulaPerNoAsa"), this,
                                 {.tag = QStringLiteral("3"), .textoPublico = QStringLiteral("15")});
    } else if (l == Mesas) {
        foco = 16;
        mnt::MostrarVentanaModal(QStringLiteral("RegulaMesas"), this, {.tag = QStringLiteral("2")});
    }
    if (QLineEdit* e = Cmp(foco)) e->setFocus();
    ui::cursorNormal();
}

bool RegulaModulos::eventFilter(QObject* objeto, QEvent* evento) {
    const QEvent::Type tipo = evento->type();
    if (tipo == QEvent::MouseButtonRelease && static_cast<QMouseEvent*>(evento)->button() == Qt::LeftButton) {
        if (objeto == LbZeb) {
            mnt::MostrarCalculadora();
            return true;
        }
        for (QLabel* l : {ImPerAsa, ImRegulaEspe, NoAsaEspecial, Mesas})
            if (objeto == l) {
                Icono_Click(l);
                return true;
            }
    }
    int i = -1;
    for (int k : campos_.indices())
        if (objeto == cmp_[std::size_t(k)]) i = k;
    if (i < 0) return QDialog::eventFilter(objeto, evento);
    auto* e = cmp_[std::size_t(i)];
    if (tipo == QEvent::FocusIn) {
        // The text is reformatted before it is selected, because setText drops a selection.
        campos_.formatear(i, false);
        ponerCaja(i, campos_.texto(i));
        shell::SeleccionarTexto(e);
        const QRect g = ui::aTwips(e->geometry());
        // The frame lies 15 twips outside the box on each side: a box at 2700, 420 of 1200 by 300
        // gets one at 2685, 405 of 1230 by 330, apart from rounding.
        ui::fijarGeometriaTwips(*ShCmp, g.left() - 15, g.top() - 15, g.width() + 30, g.height() + 30);
        ShCmp->show();
        for (QLabel* l : {ImPerAsa, ImRegulaEspe, NoAsaEspecial, Mesas}) l->hide();
        QLabel* mostrar = nullptr;
        if (i == 13) mostrar = ImPerAsa;
        if (i == 14) mostrar = ImRegulaEspe;
        // Boxes 15 and 16 offer their icon only if the row's definition text fits: LbDes[2] goes
        // with 15 and LbDes[3] with 16.
        if (i == 15 && EsDefinicionNoAsalariado(etiquetas_.LbDes[2])) mostrar = NoAsaEspecial;
        if (i == 16 && EsDefinicionMesas(etiquetas_.LbDes[3])) mostrar = Mesas;
        if (mostrar) mostrar->show();
    } else if (tipo == QEvent::FocusOut) {
        campos_.formatear(i, true);
        ponerCaja(i, campos_.texto(i));
        ShCmp->hide();
    } else if (tipo == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(evento);
        // Keypad digits carry the keypad modifier and some layouts need Shift for digits, so both
        // are ignored. Ctrl or Alt with a digit is left alone.
        const Qt::KeyboardModifiers m = k->modifiers() & ~(Qt::KeypadModifier | Qt::ShiftModifier);
        if (k->key() >= Qt::Key_0 && k->key() <= Qt::Key_9 && m == Qt::NoModifier) {
            QLabel* abre = nullptr;
            if (i == 13) abre = ImPerAsa;
            if (i == 14 && !ImRegulaEspe->isHidden()) abre = ImRegulaEspe;
            if (i == 15 && !NoAsaEspecial->isHidden()) abre = NoAsaEspecial;
            if (i == 16 && !Mesas->isHidden()) abre = Mesas;
            // Returning true swallows the digit, so it does not reach the box when the dialog has
            // been opened for it.
            if (abre) {
                Icono_Click(abre);
                return true;
            }
        }
    }
    return QDialog::eventFilter(objeto, evento);
}

}  // namespace tesmira::act
