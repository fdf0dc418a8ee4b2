/*
 * Shows one year as twelve month boxes in which days are toggled as rest days, with seven weekday
 * shares below them. Each box paints its own numbers, while the day cells laid over them show the
 * border of a marked day and pass clicks through the dialog's event filter to the shared marks.
 * The shares live in a field model that the line edits feed and are reformatted from on focus
 * changes. The first show loads the marks and lays out the year, in that order. Accepting checks
 * the shares and then copies marks and shares into the results; leaving by the other button keeps
 * the values handed in.
 */
#include "entries/ventana_calendario.h"

#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>

#include "platform/text/formato.h"
#include "platform/ui/cursor_espera.h"
#include "platform/ui/dialogos.h"
#include "platform/ui/twips.h"
#include "shell/teclas.h"
#include "shell/temas.h"

namespace tesmira::entries {

namespace {

// Design of the month boxes, in twips.
constexpr int kAnchoCaja = 2250;
constexpr int kAltoCaja = 1965;
constexpr int kIzquierdas[4] = {105, 2385, 4665, 6945};
constexpr int kArribas[3] = {150, 2130, 4125};
constexpr int kAltoBanda = 560;
constexpr int kFinCabecera = 550;  // the own pointer shows over 0 < y < this
constexpr int kPasoDia = 280;
// Both steps are smaller than the cell (280 against 290 across, 210 against 230 down), so the
// borders of neighbouring marked days overlap instead of leaving gaps. A sixth row starts at 600 +
// 5 * 210 = 1650 and ends at 1880, still inside the box height of 1965.
constexpr int kPasoFila = 210;
constexpr int kAnchoDia = 290;
constexpr int kAltoDia = 230;

// Colours given as 0xBBGGRR, as the design writes them.
QColor colorBgr(unsigned bgr) { return QColor(int(bgr & 0xFF), int((bgr >> 8) & 0xFF), int((bgr >> 16) & 0xFF)); }
// The low byte is red: 0xF9FFFF gives red 255, green 255, blue 249, and 0x0000C0 gives a pure red
// of 192.
const QColor kGris = colorBgr(0xF8F8F8);
const QColor kCrema = colorBgr(0xF9FFFF);
const QColor kColorNombre = colorBgr(0x404040);
const QColor kColorDomingo = colorBgr(0x0000C0);

const char* const kTipoPorcentaje = "D0302";

// Where day d of a month goes (twips, top left of its cell).
QPoint posicionDia(int anyo, int mes, int dia) {
    // Both the painted number and the cell over it take their place from here, so they stay
    // aligned. In a month starting on Wednesday, day 1 is at x = 100 + 2 * 280 = 660, y = 600;
    // Sunday the 5th is at x = 1780, and the 6th wraps to x = 100, y = 810.
    const QDate primero(anyo, mes, 1);
    int x = 100 + (primero.dayOfWeek() - 1) * kPasoDia;
    int y = 600;
    // The day must exist in the month: past its end the walk would run on into the next month and
    // return a place for a different date. Callers stay within diasDelMes.
    for (QDate d = primero; d.day() < dia; d = d.addDays(1)) {
        if (d.dayOfWeek() == Qt::Sunday) {
            x = 100;
            y += kPasoFila;
        } else {
            x += kPasoDia;
        }
    }
    return {x, y};
}

int diasDelMes(int anyo, int mes) { return QDate(anyo, mes, 1).daysInMonth(); }

QRect rectTwips(int x, int y, int ancho, int alto) { return ui::aPixeles(QRect(x, y, ancho, alto)); }

// The window's own pointer over the header bands: a small sheet of a calendar.
QCursor cursorHoja() {
    QPixmap p(32, 32);
    // A new pixmap has undefined contents, so it is cleared before drawing; the parts left undrawn
    // stay see-through.
    p.fill(Qt::transparent);
    QPainter g(&p);
    g.setPen(Qt::black);
    g.setBrush(Qt::white);
    g.drawRect(2, 4, 18, 18);
    g.fillRect(3, 5, 17, 5, kColorDomingo);
    g.setPen(Qt::darkGray);
    for (int f = 0; f < 3; ++f)
        for (int c = 0; c < 4; ++c) g.drawPoint(5 + c * 4, 13 + f * 3);
    g.setPen(Qt::black);
    g.drawLine(0, 0, 6, 0);
    g.drawLine(0, 0, 0, 6);
    g.end();
    // The hot spot is the top left corner, where the two black lines meet.
    return QCursor(p, 0, 0);
}

// Field i is the weekday counted from Monday as 0, while the names count from 1: field 0 is
// Porcentaje1 and field 6 is Porcentaje7.
QList<mnt::DefinicionCampo> definicionesPorcentajes() {
    QList<mnt::DefinicionCampo> r;
    for (int i = 0; i < 7; ++i)
        r << mnt::DefineCampo(i, i, QStringLiteral("Porcentaje%1").arg(i + 1), QString::fromLatin1(kTipoPorcentaje),
                              QString());
    return r;
}

}  // namespace

// ---------------------------------------------------------------- CajaMes

CajaMes::CajaMes(Calendario& calendario, int mes, QWidget* padre)
    : QWidget(padre), calendario_(calendario), mes_(mes) {
    setObjectName(QStringLiteral("Pc_%1").arg(mes - 1));
    // Without tracking, move events would arrive only while a button is held, and the pointer
    // would not change on plain hovering.
    setMouseTracking(true);
    // Qt no longer clears the background with this attribute, so paintEvent has to cover the whole
    // rectangle, which its first fill does.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // The array has 32 elements so that the index is the day itself. Cells start hidden until
    // CalendarioMes places them for a year.
    for (int d = 0; d < 32; ++d) {
        auto* l = new QLabel(this);
        l->setObjectName(QStringLiteral("Dias%1_%2").arg(mes - 1).arg(d));
        l->hide();
        Dias[std::size_t(d)] = l;
    }
}

void CajaMes::paintEvent(QPaintEvent*) {
    const int k = mes_ - 1;
    QPainter g(this);
    // Row plus column decides the colour, giving a chequerboard: box 0 is grey, box 1 cream, and
    // box 4, first of the second row, cream again.
    g.fillRect(rect(), ((k / 4 + k % 4) % 2 == 0) ? kGris : kCrema);
    g.fillRect(rectTwips(0, 0, ui::aTwips(width()), kAltoBanda), shell::ColorFondo3);

    QFont normal = font();
    QFont negrita = normal;
    negrita.setBold(true);
    const int flags = Qt::AlignLeft | Qt::AlignTop | Qt::TextDontClip;
    g.setFont(negrita);
    g.setPen(kColorNombre);
    g.drawText(rectTwips(220, 80, kAnchoCaja, 300), flags, NombreMes(mes_));

    g.setFont(normal);
    g.setPen(Qt::black);
    // The initials advance by the same 280 as the day columns: Monday's is at 220 and Sunday's at
    // 1900, each 120 to the right of its column's left edge. Changing kPasoDia alone would break
    // this alignment.
    static const char* const kIniciales[7] = {"L", "M", "X", "J", "V", "S", "D"};
    for (int c = 1; c <= 7; ++c)
        g.drawText(rectTwips(c * 280 - 60, 340, 280, 230), flags, QString::fromLatin1(kIniciales[c - 1]));

    const int anyo = calendario_.anyo();
    for (int d = 1; d <= diasDelMes(anyo, mes_); ++d) {
        const QPoint p = posicionDia(anyo, mes_, d);
        const bool domingo = QDate(anyo, mes_, d).dayOfWeek() == Qt::Sunday;
        g.setPen(domingo ? kColorDomingo : Qt::black);
        // One-digit numbers move 80 twips right so that they sit nearer the middle of a cell sized
        // for two digits.
        g.drawText(rectTwips(p.x() + (d < 10 ? 80 : 0), p.y(), kAnchoDia, kAltoDia), flags, QString::number(d));
    }
}

void CajaMes::mouseMoveEvent(QMouseEvent* e) {
    const int y = ui::aTwips(int(e->position().y()));
    if (y > 0 && y < kFinCabecera)
        setCursor(calendario_.cursorCabecera());
    else
        unsetCursor();
    QWidget::mouseMoveEvent(e);
}

void CajaMes::leaveEvent(QEvent* e) {
    unsetCursor();
    QWidget::leaveEvent(e);
}

// ---------------------------------------------------------------- Calendario

Calendario::Calendario(const QString& fiestas, const Porcentajes& porcentajes, QWidget* parent)
    : QDialog(parent),
      tag_(fiestas),
      campos_(QStringLiteral("Calendario"), definicionesPorcentajes()),
      cursorCabecera_(cursorHoja()),
      fiestas_(fiestas),
      porcentajes_(porcentajes) {
    setObjectName(QStringLiteral("Calendario"));
    setModal(true);
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFont(QFont(QStringLiteral("Arial"), 8));
    ui::fijarTamanoTwips(*this, 9400, 9200);
    setFixedSize(size());

    Fr = new QFrame(this);
    Fr->setObjectName(QStringLiteral("Fr_0"));
    ui::fijarGeometriaTwips(*Fr, 0, 0, 9400, 6250);
    for (int k = 0; k < 12; ++k) {
        auto* caja = new CajaMes(*this, k + 1, Fr);
        ui::fijarGeometriaTwips(*caja, kIzquierdas[k % 4], kArribas[k / 4], kAnchoCaja, kAltoCaja);
        // The cells have no click handling of their own; the dialog sees their mouse releases
        // through this filter. Element 0 is left out because it stands for no day.
        for (int d = 1; d < 32; ++d) caja->Dias[std::size_t(d)]->installEventFilter(this);
        Pc[std::size_t(k)] = caja;
    }

    LbMsg = new QLabel(QStringLiteral("Marcar los días festivos y de descanso, así como los porcentajes de reparto "
                                      "del importe entre los días de la semana."),
                       this);
    LbMsg->setObjectName(QStringLiteral("LbMsg"));
    LbMsg->setWordWrap(true);
    ui::fijarGeometriaTwips(*LbMsg, 165, 6675, 9000, 480);
    Label1 = new QLabel(QStringLiteral("Lunes        Martes      Miércoles     Jueves       Viernes      Sábado      "
                                       "Domingo"),
                        this);
    Label1->setObjectName(QStringLiteral("Label1"));
    ui::fijarGeometriaTwips(*Label1, 1515, 7335, 6000, 240);
    Label2 = new QLabel(QStringLiteral("&Porcentajes :"), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    ui::fijarGeometriaTwips(*Label2, 360, 7725, 1080, 240);

    ShCmp = new QFrame(this);
    ShCmp->setObjectName(QStringLiteral("ShCmp"));
    ShCmp->setFrameShape(QFrame::Box);
    // The frame is raised over the field that has the focus, so it must let the mouse through or
    // it would swallow clicks meant for that field.
    ShCmp->setAttribute(Qt::WA_TransparentForMouseEvents);
    ShCmp->hide();

    for (int i = 0; i < 7; ++i) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QStringLiteral("Cmp_%1").arg(i));
        ui::fijarGeometriaTwips(*e, 1470 + i * 825, 7695, 585, 240);
        e->setAlignment(Qt::AlignRight);
        QPalette pal = e->palette();
        pal.setColor(QPalette::Base, shell::ColorFondo3);
        pal.setColor(QPalette::Text, shell::ColorTexto2);
        e->setPalette(pal);
        const mnt::DefinicionCampo* d = campos_.definicion(i);
        if (const std::optional<int> largo = d->tipo.maxLength(); largo && *largo > 0) e->setMaxLength(*largo);
        (new shell::FiltroTeclasCampo(d->tipo.codigo(), e))->instalar(e);
        e->installEventFilter(this);
        // What is typed goes straight into the field model. The flag holds this back while
        // entrarCampo and salirCampo write the model's own text into the edit.
        connect(e, &QLineEdit::textChanged, this, [this, i](const QString& t) {
            if (!sincronizando_) campos_.ponerTexto(i, t);
        });
        // The edit has to be stored before salirCampo runs below, since that looks it up by index;
        // it also hides ShCmp, which is why the frame is created before this loop.
        Cmp[std::size_t(i)] = e;
        campos_.ponerTexto(i, texto::formatear(porcentajes[std::size_t(i)], QStringLiteral("0.00")));
        salirCampo(i);
    }
    Label2->setBuddy(Cmp[0]);

    CmOp[1] = new QPushButton(QStringLiteral("&Aceptar"), this);
    CmOp[0] = new QPushButton(QStringLiteral("&Salir"), this);
    ui::fijarGeometriaTwips(*CmOp[1], 7740, 7245, 1300, 480);
    ui::fijarGeometriaTwips(*CmOp[0], 7740, 7785, 1300, 480);
    for (int k = 0; k < 2; ++k) {
        CmOp[std::size_t(k)]->setObjectName(QStringLiteral("CmOp_%1").arg(k));
        connect(CmOp[std::size_t(k)], &QPushButton::clicked, this, [this, k] { CmOp_Click(k); });
    }
    for (int i = 0; i + 1 < 7; ++i) setTabOrder(Cmp[std::size_t(i)], Cmp[std::size_t(i + 1)]);
    setTabOrder(Cmp[6], CmOp[1]);
    setTabOrder(CmOp[1], CmOp[0]);

    shell::FormatoFormulario(this, 0, 0, true, true);
}

void Calendario::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    // Loading happens on the first show only; repeating it on a later show would throw away the
    // marks toggled since.
    if (activada_) return;
    activada_ = true;
    CargarFiestas(tag_);
    CalendarioAño(anyo_);
    Cmp[0]->setFocus(Qt::OtherFocusReason);
}

// Changes the marks without touching the cells; CalendarioAño must follow for the borders to show
// them.
void Calendario::CargarFiestas(const QString& fiestas) { marcas_.CargarFiestas(fiestas); }

void Calendario::CalendarioAño(int anyo) {
    ui::CursorEspera espera;
    // Set before the boxes are laid out, because CalendarioMes and the boxes' painting both read
    // the year from here.
    anyo_ = anyo;
    // A taxpayer without a calendar starts with every Sunday as a rest day.
    if (tag_.trimmed().isEmpty()) marcas_.MarcarDomingos();
    for (CajaMes* caja : Pc) {
        caja->Dias[0]->hide();
        caja->Dias[0]->clear();
        CalendarioMes(*caja);
    }
}

void Calendario::CalendarioMes(CajaMes& caja) {
    const int mes = caja.mes();
    const int dias = diasDelMes(anyo_, mes);
    for (int d = 1; d < 32; ++d) {
        QLabel* l = caja.Dias[std::size_t(d)];
        // Cells beyond the month's end are hidden, such as 31 in April, which also keeps DiasClick
        // from marking a day that does not exist.
        if (d > dias) {
            l->hide();
            continue;
        }
        const QPoint p = posicionDia(anyo_, mes, d);
        ui::fijarGeometriaTwips(*l, p.x(), p.y(), kAnchoDia, kAltoDia);
        // The cell stays without text so that the number painted by the box shows through it.
        l->clear();
        QPalette pal = l->palette();
        pal.setColor(QPalette::WindowText, Qt::black);
        l->setPalette(pal);
        l->setFrameStyle(marcas_.marcado(d, mes) ? QFrame::Box | QFrame::Plain : QFrame::NoFrame);
        l->show();
    }
    // The numbers belong to the box, not to the cells, so a change of year needs the box repainted
    // too.
    caja.update();
}

void Calendario::DiasClick(int dia, int mes) {
    if (mes < 1 || mes > 12 || dia < 1 || dia > 31) return;
    QLabel* l = Pc[std::size_t(mes - 1)]->Dias[std::size_t(dia)];
    // The range check above lets 30 February through; its hidden cell stops it here. For the same
    // reason no day can be toggled before the window is shown.
    if (!l->isVisible()) return;
    marcas_.alternar(dia, mes);
    l->setFrameStyle(marcas_.marcado(dia, mes) ? QFrame::Box | QFrame::Plain : QFrame::NoFrame);
}

Porcentajes Calendario::porcentajesCampos() const {
    Porcentajes p{};
    for (int i = 0; i < 7; ++i) p[std::size_t(i)] = campos_.numero(i);
    return p;
}

bool Calendario::Validar() {
    // An empty message means the shares are valid. Otherwise the message is shown, the focus
    // returns to Monday's share and the caller keeps the dialog open.
    const QString mensaje = ValidarPorcentajes(porcentajesCampos());
    if (mensaje.isEmpty()) return true;
    ui::informar(mensaje, QStringLiteral("Información"));
    Cmp[0]->setFocus(Qt::OtherFocusReason);
    return false;
}

// Run after Validar has passed: this is where the results the owner reads are replaced and
// HayCambios turns true.
void Calendario::AsignarFiestas() {
    fiestas_ = marcas_.textoFiestas();
    porcentajes_ = porcentajesCampos();
    hayCambios_ = true;
}

void Calendario::CmOp_Click(int i) {
    // A share still being typed counts as typed.
    for (int k = 0; k < 7; ++k)
        if (Cmp[std::size_t(k)]->hasFocus()) salirCampo(k);
    if (i == 1) {
        if (!Validar()) return;
        AsignarFiestas();
        accept();
    } else {
        reject();
    }
}

void Calendario::entrarCampo(int i) {
    QLineEdit* e = Cmp[std::size_t(i)];
    campos_.formatear(i, false);
    sincronizando_ = true;
    e->setText(campos_.texto(i));
    sincronizando_ = false;
    shell::SeleccionarTexto(e);
    const QRect g = ui::aTwips(e->geometry());
    // The frame stands 15 twips outside the field on each side, hence 30 more in width and height.
    ui::fijarGeometriaTwips(*ShCmp, g.left() - 15, g.top() - 15, g.width() + 30, g.height() + 30);
    ShCmp->show();
    ShCmp->raise();
}

void Calendario::salirCampo(int i) {
    // Shares show as "0.00" with the decimal comma, without grouping.
    campos_.formatear(i, false);
    sincronizando_ = true;
    Cmp[std::size_t(i)]->setText(campos_.texto(i));
    sincronizando_ = false;
    ShCmp->hide();
}

bool Calendario::eventFilter(QObject* objeto, QEvent* evento) {
    for (int i = 0; i < 7; ++i) {
        if (objeto != Cmp[std::size_t(i)]) continue;
        if (evento->type() == QEvent::FocusIn)
            entrarCampo(i);
        else if (evento->type() == QEvent::FocusOut)
            salirCampo(i);
        // Focus changes are only observed; the event goes on to the edit, which still needs it for
        // its cursor and selection.
        return QDialog::eventFilter(objeto, evento);
    }
    if (evento->type() == QEvent::MouseButtonRelease) {
        auto* me = static_cast<QMouseEvent*>(evento);
        auto* l = qobject_cast<QLabel*>(objeto);
        auto* caja = l ? qobject_cast<CajaMes*>(l->parentWidget()) : nullptr;
        // The release must fall inside the cell, so dragging off it before letting go leaves the
        // mark as it was.
        if (caja && me->button() == Qt::LeftButton && l->rect().contains(me->position().toPoint())) {
            for (int d = 1; d < 32; ++d)
                if (caja->Dias[std::size_t(d)] == l) DiasClick(d, caja->mes());
            return true;
        }
    }
    return QDialog::eventFilter(objeto, evento);
}

}  // namespace tesmira::entries
