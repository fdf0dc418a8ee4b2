/*
 * Shows one taxpayer's rows from eleven tables as lists and hands the chosen key and tab index
 * back to the taxpayer window. The tag must be set before the first show, which runs Form_Activate
 * to look up the name and fill the lists through PresentaReg. A double click or Enter goes through
 * elegirLinea, which moves the focus to CmpAux; the event filter then queues AbrirSubregistro,
 * which cuts the key out of the line's text. A click on a title gets its key from BrwCarpeta
 * instead. Both paths end in devolver, which closes the dialog.
 */
#include "forms/vista_previa.h"

#include <QEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>

#include "maintenance/carpetas_mnt.h"
#include "maintenance/consultas.h"
#include "maintenance/formato_mnt.h"
#include "maintenance/ventana_mnt.h"
#include "platform/db/basedatos.h"
#include "platform/ui/cursor_espera.h"
#include "platform/ui/twips.h"
#include "shell/errores.h"
#include "shell/temas.h"

namespace tesmira::forms {

namespace {

// LineaLista pads to this width and AbrirSubregistro looks for the key at 3 + 150 = 153, so the
// two depend on the same value.
constexpr int kAnchoDescripcion = 150;
constexpr int kAltoLinea = 195;
constexpr int kLineasVisibles = 8;
constexpr int kAnchoLista = 4950;

// Table, description expression and key expression of each list.
struct ListaPrevia {
    const char* tabla;
    const char* descripcion;
    const char* contador;
};
// The position in this array is also the tab number handed back and the index into LbMnt, so
// entries cannot be reordered on their own. IFNULL is needed because joining NULL with || gives
// NULL in SQL, and one missing surname would blank the whole description.
const ListaPrevia kListas[kListasPrevia] = {
    {"Socios", "IFNULL(Apellido1, '') || ' ' || IFNULL(Apellido2, '') || ', ' || IFNULL(Nombre, '')", "Contador"},
    {"Modulos Empresariales", "Descripcion", "Contador"},
    {"Modulos Agrarios", "Descripcion", "Contador"},
    {"Actividades Directas", "Descripcion", "Contador"},
    {"IVA", "Descripcion", "Contador"},
    {"ClientesProveedores", "Nombre", "Contador"},
    // Concept rows have no counter of their own.
    {"Conceptos", "IFNULL(DescripcionIngreso1, '') || ' / ' || IFNULL(DescripcionGasto1, '')", "0"},
    {"Bienes Inversion", "Descripcion", "Contador"},
    {"Representantes", "IFNULL(Apellido1, '') || ' ' || IFNULL(Apellido2, '') || ', ' || IFNULL(Nombre, '')",
     "Contador"},
    {"IGIC", "Descripcion", "Contador"},
    {"Perceptores190", "Nombre", "Contador"},
};

void colorear(QWidget* w, const QColor& texto, const QColor& fondo, QPalette::ColorRole rolFondo = QPalette::Window) {
    QPalette pal = w->palette();
    pal.setColor(QPalette::WindowText, texto);
    pal.setColor(QPalette::Text, texto);
    pal.setColor(rolFondo, fondo);
    w->setAutoFillBackground(true);
    w->setPalette(pal);
}

// The taxpayer's row: the shared recordset when there is one, else a look-up of
// its own. Answers the full name, or nullopt when the code is not there.
std::optional<QString> nombreContribuyente(const QString& codigo) {
    const mnt::BasesDatosMnt b = mnt::basesDatosMnt();
    auto nombre = [](const db::Recordset& rs) {
        return rs.value(QStringLiteral("Apellido1")).toString() + QLatin1Char(' ') +
               rs.value(QStringLiteral("Apellido2")).toString() + QStringLiteral(", ") +
               rs.value(QStringLiteral("Nombre")).toString();
    };
    if (b.rsContribuyentes) {
        // The name is read from the row SituarContribuyente leaves current, so it has to succeed
        // before nombre runs. Surnames "A" and "B" with name "C" give "A B, C".
        if (!mnt::SituarContribuyente(*b.rsContribuyentes, codigo)) return std::nullopt;
        return nombre(*b.rsContribuyentes);
    }
    if (!b.gen) return std::nullopt;
    db::Recordset rs = b.gen->openTable(QStringLiteral("Contribuyentes"), QStringLiteral("Principal"));
    if (!mnt::SituarContribuyente(rs, codigo)) return std::nullopt;
    return nombre(rs);
}

}  // namespace

VistaPrevia::VistaPrevia(QWidget* padre) : QDialog(padre) {
    setObjectName(QStringLiteral("VistaPrevia"));
    setWindowTitle(QStringLiteral("Vista Previa"));
    setModal(true);
    setFont(QFont(QStringLiteral("Arial"), 8));
    ui::fijarTamanoTwips(*this, 15300, 9000);

    for (int i = 0; i < 2; ++i) {
        LbCmp[std::size_t(i)] = new QLabel(this);
        LbCmp[std::size_t(i)]->setObjectName(QStringLiteral("LbCmp_%1").arg(i));
    }
    ui::fijarGeometriaTwips(*LbCmp[0], 120, 120, 1500, 300);
    ui::fijarGeometriaTwips(*LbCmp[1], 1700, 120, 9000, 300);
    Ln0 = new QFrame(this);
    Ln0->setObjectName(QStringLiteral("Ln_0"));
    Ln0->setFrameShape(QFrame::HLine);
    ui::fijarGeometriaTwips(*Ln0, 120, 540, 15060, 30);

    for (int i = 0; i < kListasPrevia; ++i) {
        // Three columns, filled row by row: list 10 lands at x = 120 + 1 * 5050 = 5170 and y = 700
        // + 3 * 1900 = 6400. The 1900 step has to hold the 270 of the title and a full list of 8 *
        // 195 + 30 = 1590.
        const int x = 120 + (i % 3) * 5050;
        const int y = 700 + (i / 3) * 1900;
        auto* lb = new QLabel(this);
        lb->setObjectName(QStringLiteral("Lb_%1").arg(i));
        ui::fijarGeometriaTwips(*lb, x, y, kAnchoLista, 255);
        lb->setCursor(Qt::PointingHandCursor);
        lb->installEventFilter(this);
        Lb[std::size_t(i)] = lb;
        auto* ls = new QListWidget(this);
        ls->setObjectName(QStringLiteral("Ls_%1").arg(i));
        ui::fijarGeometriaTwips(*ls, x, y + 270, kAnchoLista, kAltoLinea + 30);
        ls->setUniformItemSizes(true);
        // The key after the padded description stays out of sight, as in a plain list box.
        ls->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        ls->setTextElideMode(Qt::ElideNone);
        ls->installEventFilter(this);
        ls->hide();
        const int indice = i;
        connect(ls, &QListWidget::itemClicked, this, [this, indice](QListWidgetItem* it) {
            if (it) LbMsg->setText(it->text().left(kAnchoDescripcion - 1).trimmed());
        });
        connect(ls, &QListWidget::itemDoubleClicked, this, [this, indice] { elegirLinea(indice); });
        Ls[std::size_t(i)] = ls;
    }

    LbMsg = new QLabel(this);
    LbMsg->setObjectName(QStringLiteral("LbMsg"));
    ui::fijarGeometriaTwips(*LbMsg, 120, 8460, 13300, 300);
    CmSalir = new QPushButton(QStringLiteral("&Salir"), this);
    CmSalir->setObjectName(QStringLiteral("CmSalir"));
    ui::fijarGeometriaTwips(*CmSalir, 13700, 8400, 1480, 420);
    CmSalir->setAutoDefault(false);
    connect(CmSalir, &QPushButton::clicked, this, &QDialog::reject);

    // Only there to take the focus away from a list before the window closes.
    CmpAux = new QLineEdit(this);
    CmpAux->setObjectName(QStringLiteral("CmpAux"));
    // Placed above the visible area rather than hidden, since a hidden widget cannot take the
    // focus.
    ui::fijarGeometriaTwips(*CmpAux, 120, -2000, 300, 285);
    CmpAux->installEventFilter(this);

    // Load.
    shell::FormatoFormulario(this, 0, 0, true, true);
    for (QLabel* l : Lb) {
        colorear(l, shell::ColorTexto2, shell::ColorFondo3);
        QPalette pal = l->palette();
        // Has to follow colorear, which sets its colours for every palette group and would
        // overwrite this grey.
        pal.setColor(QPalette::Disabled, QPalette::WindowText, QColor(128, 128, 128));
        l->setPalette(pal);
    }
    for (QListWidget* l : Ls) colorear(l, shell::ColorTexto2, shell::ColorFondo3, QPalette::Base);
    for (QLabel* l : LbCmp) colorear(l, Qt::white, shell::ColorResalte);
    colorear(LbMsg, Qt::white, shell::ColorResalte);
    colorear(Ln0, shell::ColorResalte, shell::ColorResalte);
}

VistaPrevia::~VistaPrevia() = default;

QString VistaPrevia::ConsultaLista(int i) {
    if (i < 0 || i >= kListasPrevia) return {};
    const mnt::BasesDatosMnt b = mnt::basesDatosMnt();
    if (!b.apl) return {};
    const ListaPrevia& l = kListas[i];
    // The key comes first and the description second, the order in which PresentaReg reads them.
    // There is no ORDER BY, so the order of the lines is left to the database.
    return QStringLiteral("SELECT %1 AS Contador, (%2) AS Descripcion FROM ")
               .arg(QString::fromLatin1(l.contador), QString::fromLatin1(l.descripcion)) +
           b.apl->table(QString::fromLatin1(l.tabla)) + QStringLiteral(" WHERE Codigo = ?");
}

QString VistaPrevia::LineaLista(const QString& descripcion, const QString& contador) {
    // A blank description gets a marker so that its line can still be seen. Below, longer text is
    // cut as well as shorter text padded, which keeps the key at position 153 even for a
    // description of 200 characters.
    const QString d = descripcion.trimmed().isEmpty() ? QStringLiteral("<< en blanco >>") : descripcion;
    return QStringLiteral("   ") + d.leftJustified(kAnchoDescripcion, QLatin1Char(' '), true) + contador.trimmed();
}

void VistaPrevia::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    if (!activada_) Form_Activate();
}

void VistaPrevia::Form_Activate() {
    if (activada_) return;
    activada_ = true;
    const QString codigo = tag_;
    std::optional<QString> nombre;
    try {
        // A look-up that throws is treated like an unknown code: the header and the lists stay
        // unfilled and the dialog still opens.
        nombre = nombreContribuyente(codigo);
    } catch (...) {
        nombre.reset();
    }
    if (nombre) {
        LbCmp[0]->setText(codigo);
        LbCmp[1]->setText(*nombre);
        PresentaRegistros();
    }
    // Set before the user can choose, so closing without a choice leaves -1; devolver replaces it
    // with the tab.
    if (mnt::VentanaMnt* e = mnt::EntradaDatos()) e->ponerHelpContextID(-1);
    ui::cursorNormal();
}

void VistaPrevia::PresentaRegistros() {
    ui::CursorEspera espera;
    for (int i = 0; i < kListasPrevia; ++i) PresentaReg(i, true);
    LbMsg->clear();
}

// With inicializar true the list is emptied and its title disabled first; with false the rows read
// are added after those already there. The title is enabled again once the list holds a line.
void VistaPrevia::PresentaReg(int i, bool inicializar) {
    if (i < 0 || i >= kListasPrevia) return;
    QListWidget* ls = Ls[std::size_t(i)];
    QLabel* lb = Lb[std::size_t(i)];
    if (inicializar) {
        ls->hide();
        ls->clear();
        mnt::VentanaMnt* e = mnt::EntradaDatos();
        lb->setText(e && e->LbMnt[std::size_t(i)] ? e->LbMnt[std::size_t(i)]->text() : mnt::TituloCarpeta(i));
        lb->setToolTip(QStringLiteral(" Más información ... "));
        lb->setEnabled(false);
        LbMsg->setText(lb->text());
    }
    const mnt::BasesDatosMnt b = mnt::basesDatosMnt();
    ui::CursorEspera espera;
    try {
        if (!b.apl) return;
        db::Recordset rs = b.apl->openRecordset(ConsultaLista(i), {tag_}, db::RecordsetType::Snapshot);
        while (!rs.eof()) {
            auto* linea = new QListWidgetItem(LineaLista(rs.value(1).toString(), rs.value(0).toString()));
            linea->setSizeHint(QSize(0, ui::aPixeles(kAltoLinea)));
            ls->addItem(linea);
            rs.moveNext();
        }
        rs.close();
    } catch (...) {
        // Rows read before the error stay in the list and are shown below, and PresentaRegistros
        // goes on with the next list.
        shell::TratarError(objectName(), QStringLiteral("PresentaReg()"), shell::errorDe(std::current_exception()));
    }
    if (ls->count() > 0) {
        lb->setEnabled(true);
        QPalette pal = lb->palette();
        for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive})
            pal.setColor(g, QPalette::WindowText, Qt::black);
        lb->setPalette(pal);
        // Three rows give 3 * 195 + 30 = 615 twips; from eight rows on the height stays at 1590
        // and the rest is reached by scrolling. The sum relies on the size hint given to each item
        // above.
        const int alto = std::min(ls->count(), kLineasVisibles) * kAltoLinea + 30;
        const QRect g = ui::aTwips(ls->geometry());
        ui::fijarGeometriaTwips(*ls, g.x(), g.y(), g.width(), alto);
        // Makes the first line current without selecting it: Enter needs a current item, yet no
        // line should look chosen.
        ls->setCurrentRow(0, QItemSelectionModel::NoUpdate);
        ls->clearSelection();
        ls->show();
    }
}

void VistaPrevia::elegirLinea(int i) {
    // This flag and pendiente_ must be set before setFocus, which delivers the focus events at
    // once: the list's FocusOut would otherwise clear its selection, and the FocusIn of CmpAux
    // would find no pending list.
    focoLista_ = false;
    CmpAux->setProperty("HelpContextID", i);
    pendiente_ = i;
    CmpAux->setFocus();
    // A window that is not the active one gives no focus; the line opens all the same.
    if (pendiente_ >= 0 && !CmpAux->hasFocus()) {
        pendiente_ = -1;
        AbrirSubregistro(i);
    }
}

void VistaPrevia::AbrirSubregistro(int i) {
    if (i < 0 || i >= kListasPrevia) return;
    QListWidgetItem* it = Ls[std::size_t(i)]->currentItem();
    if (!it) return;
    // Skips the three blanks and the padded description. A line of Conceptos yields "0", which is
    // not empty and so is handed back like any other key.
    const QString clave = it->text().mid(3 + kAnchoDescripcion).trimmed();
    if (clave.isEmpty()) return;
    devolver(clave, i);
}

void VistaPrevia::devolver(const QString& clave, int carpeta) {
    if (mnt::VentanaMnt* e = mnt::EntradaDatos()) {
        e->ponerTag(clave);
        e->ponerHelpContextID(carpeta);
    }
    accept();
}

bool VistaPrevia::eventFilter(QObject* objeto, QEvent* evento) {
    // The pending list is taken out first so that one choice opens one line, and the call is
    // queued so that the focus change ends before the dialog closes. With -1 pending, a FocusIn is
    // ignored.
    if (objeto == CmpAux && evento->type() == QEvent::FocusIn && pendiente_ >= 0) {
        const int i = pendiente_;
        pendiente_ = -1;
        QMetaObject::invokeMethod(this, [this, i] { AbrirSubregistro(i); }, Qt::QueuedConnection);
    }
    for (int i = 0; i < kListasPrevia; ++i) {
        if (objeto == Lb[std::size_t(i)] && evento->type() == QEvent::MouseButtonRelease &&
            static_cast<QMouseEvent*>(evento)->button() == Qt::LeftButton) {
            // A title without rows swallows the click. Further down, an empty key from BrwCarpeta
            // leaves the dialog open.
            if (!Lb[std::size_t(i)]->isEnabled()) return true;
            const QString clave = mnt::BrwCarpeta(i, tag_);
            if (!clave.isEmpty()) devolver(clave, i);
            return true;
        }
        if (objeto != Ls[std::size_t(i)]) continue;
        if (evento->type() == QEvent::KeyPress) {
            // Enter belongs to the list, not to the window's default button.
            const int tecla = static_cast<QKeyEvent*>(evento)->key();
            if (tecla == Qt::Key_Return || tecla == Qt::Key_Enter) return true;
        } else if (evento->type() == QEvent::KeyRelease) {
            const int tecla = static_cast<QKeyEvent*>(evento)->key();
            if ((tecla == Qt::Key_Return || tecla == Qt::Key_Enter) && Ls[std::size_t(i)]->currentItem()) {
                elegirLinea(i);
                return true;
            }
        } else if (evento->type() == QEvent::FocusOut && focoLista_) {
            // A list that loses the focus drops its highlight, until elegirLinea turns this off to
            // keep the chosen line marked.
            Ls[std::size_t(i)]->clearSelection();
        }
    }
    return QDialog::eventFilter(objeto, evento);
}

}  // namespace tesmira::forms
