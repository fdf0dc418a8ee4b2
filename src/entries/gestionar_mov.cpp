/*
 * Shows one taxpayer's movements in a grid, lists the activities they belong to, and deletes or
 * reassigns them in bulk. Confirming a code loads the grid through PresentaMov, which fills the
 * activity list from the same filter and, on the full view, works out which activities have no row
 * in their own table. The second view and the button that selects movements without activity both
 * rely on that result, so the full view has to load first. The selection is held as a set of
 * movement keys: grid clicks update it, the select buttons add to it and repaint the grid, and
 * deletion reads it. Giving focus back to the code field discards all of this except the stored
 * code.
 */
#include "entries/gestionar_mov.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

#include "entries/buscar_mov.h"
#include "maintenance/brw_llamada.h"
#include "maintenance/brw_mnt.h"
#include "maintenance/consultas.h"
#include "platform/db/basedatos.h"
#include "platform/ui/cursor_espera.h"
#include "platform/ui/dialogos.h"
#include "shell/bases_datos.h"
#include "shell/errores.h"
#include "shell/temas.h"

namespace tesmira::entries {

namespace {

const QString kInformacion = QStringLiteral("Información");
// The leading "***" is more than display text: PresentaMov finds activities without a row by
// looking for a tab followed by "***" in the list items. Changing this text means changing that
// search too.
const QString kSinActividad = QStringLiteral("*** Sin actividad");
const QString kTodasConActividad =
    QStringLiteral("Todos los movimientos de este contribuyente tienen una actividad asociada.");
// Keys bound in one DELETE; well below the engine's limit of host parameters.
constexpr int kClavesPorSentencia = 500;

// Accepts Enter from the main keys or the numeric keypad. With Shift, Ctrl or Alt held it is not
// taken as a confirmation.
bool enter(const QKeyEvent* k) {
    return (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) && !(k->modifiers() & ~Qt::KeypadModifier);
}

// ",D3,A7," as the list form of "(D3,A7)".
QString formaLista(QString lista) {
    // The brackets become commas so that every entry has a comma on both sides. A search for
    // ",D3," then cannot hit D31. An empty list stays empty and "()" becomes ",,".
    lista.replace(QLatin1Char('('), QLatin1Char(',')).replace(QLatin1Char(')'), QLatin1Char(','));
    lista.remove(QLatin1Char('\'')).remove(QLatin1Char('"'));
    return lista;
}

QString textoClave(const ClaveActividad& a) { return a.tipo + QString::number(a.numero); }

}  // namespace

QString DescripcionActividad(db::Database& apl, const QString& codigo, const ClaveActividad& a) {
    // A table name cannot be bound as a parameter, so it comes from the kind letter. A letter
    // without a table ends here, before any SQL is built.
    const QString tabla = TablaDeLetra(a.tipo);
    if (tabla.isEmpty()) return kSinActividad;
    db::Recordset rs = apl.openRecordset(QStringLiteral("SELECT Descripcion FROM ") + apl.table(tabla) +
                                             QStringLiteral(" WHERE Codigo = ? AND Contador = ?"),
                                         {codigo, static_cast<long long>(a.numero)});
    // An activity that is missing from its table gives the same marker as an unknown kind, so
    // callers treat both alike.
    if (rs.eof()) return kSinActividad;
    return rs.value(0).toString();
}

// ---------------------------------------------------------------- SustituirMov

SustituirMov::SustituirMov(const QString& actividad, const QString& tipo, QWidget* padre) : QDialog(padre) {
    setObjectName(QStringLiteral("SustituirMov"));
    setWindowTitle(QStringLiteral("Sustituir Movimientos"));
    auto* rejilla = new QGridLayout(this);
    rejilla->addWidget(new QLabel(QStringLiteral("Actividad    Tipo"), this), 0, 1, 1, 2);
    rejilla->addWidget(new QLabel(QStringLiteral("ACTUAL"), this), 1, 0);
    rejilla->addWidget(new QLabel(QStringLiteral("NUEVA"), this), 2, 0);
    for (int i = 0; i < 4; ++i) {
        Cmp[i] = new QLineEdit(this);
        // Even fields hold the activity number, odd ones its one-letter kind. Fields 0 and 1 form
        // the current row and 2 and 3 the new one: for i = 3 the cell is row 1 + 3/2 = 2, column 1
        // + 3%2 = 2.
        Cmp[i]->setMaxLength(i % 2 == 0 ? 5 : 1);
        Cmp[i]->installEventFilter(this);
        rejilla->addWidget(Cmp[i], 1 + i / 2, 1 + i % 2);
    }
    // The current activity is shown, not typed.
    Cmp[0]->setReadOnly(true);
    Cmp[1]->setReadOnly(true);
    // Tab and Enter skip the two read-only fields, which can still be clicked to select or copy
    // their text.
    Cmp[0]->setFocusPolicy(Qt::ClickFocus);
    Cmp[1]->setFocusPolicy(Qt::ClickFocus);
    Cmp[0]->setText(actividad.trimmed());
    Cmp[1]->setText(tipo.trimmed());
    CmOp[1] = new QPushButton(QStringLiteral("&Aceptar"), this);
    CmOp[0] = new QPushButton(QStringLiteral("&Salir"), this);
    // Without this, Enter in a field could press a button, while here it is meant to move to the
    // next field.
    CmOp[1]->setAutoDefault(false);
    CmOp[0]->setAutoDefault(false);
    auto* botones = new QHBoxLayout;
    botones->addStretch();
    botones->addWidget(CmOp[1]);
    botones->addWidget(CmOp[0]);
    rejilla->addLayout(botones, 3, 0, 1, 3);
    connect(CmOp[1], &QPushButton::clicked, this, &SustituirMov::aceptar);
    connect(CmOp[0], &QPushButton::clicked, this, [this] {
        // OpSustituir looks at this number and not at the dialog's result, so leaving has to put
        // the cancelled mark back.
        NewNumeroActividad = -99;
        reject();
    });
    shell::FormatoFormulario(this, 0, 0, true, true);
}

void SustituirMov::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    // After the dialog's own first focus.
    QTimer::singleShot(0, this, [this] {
        if (!Cmp[0]->text().isEmpty()) Cmp[2]->setFocus();
    });
}

bool SustituirMov::eventFilter(QObject* o, QEvent* e) {
    int i = -1;
    // Finds which of the four fields the event belongs to. Other objects leave i at -1 and go
    // straight to the base class.
    for (int k = 0; k < 4; ++k)
        if (o == Cmp[k]) i = k;
    if (i < 0) return QDialog::eventFilter(o, e);
    if (e->type() == QEvent::FocusIn) {
        Cmp[i]->selectAll();
    } else if (e->type() == QEvent::FocusOut) {
        Cmp[i]->setText(Cmp[i]->text().trimmed().toUpper());
    } else if (e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        if (enter(k)) {
            // Returning true afterwards keeps the key from the dialog, so Enter only walks through
            // the fields and never closes the window.
            focusNextChild();
            return true;
        }
        if (k->key() == Qt::Key_Escape) {
            // NewNumeroActividad still holds -99 here, because it changes only once validation has
            // succeeded. Escape therefore counts as a cancel.
            reject();
            return true;
        }
        const QString t = k->text();
        // Number fields refuse printable characters other than digits. Backspace, arrows and the
        // like carry no printable text and pass. Pasted text does not go through this check.
        if ((i == 0 || i == 2) && !t.isEmpty() && t[0].isPrint() && !t[0].isDigit()) return true;
    }
    return QDialog::eventFilter(o, e);
}

bool SustituirMov::ValidarSustitucion() {
    // Repeats the clean-up done when a field loses focus, so the checks also hold for text set
    // from code.
    for (int i = 0; i < 4; ++i) Cmp[i]->setText(Cmp[i]->text().trimmed());
    Cmp[1]->setText(Cmp[1]->text().toUpper());
    Cmp[3]->setText(Cmp[3]->text().toUpper());
    // Reports the problem, puts the focus on the field at fault and returns false, so each check
    // below can end the validation in one line.
    auto falla = [this](int i, const QString& mensaje) {
        ui::informar(mensaje, kInformacion);
        Cmp[i]->setFocus();
        return false;
    };
    if (Cmp[0]->text().isEmpty()) return falla(0, QStringLiteral("Se ha de informar la Actividad actual."));
    if (Cmp[2]->text().isEmpty()) return falla(2, QStringLiteral("Se ha de informar la Actividad nueva."));
    if (Cmp[1]->text().isEmpty()) return falla(1, QStringLiteral("Se ha de informar el Tipo actual."));
    if (Cmp[3]->text().isEmpty()) return falla(3, QStringLiteral("Se ha de informar el Tipo nuevo."));
    // Movements must keep pointing at an activity that exists.
    const QString tabla = TablaDeLetra(Cmp[3]->text());
    if (tabla.isEmpty()) return falla(3, QStringLiteral("El tipo ha de ser D, E o A."));
    bool existe = false;
    // The new activity must belong to the same taxpayer, so codigo has to be set before this runs.
    // Text that is not a number converts to 0 and is then looked up as activity 0.
    try {
        db::Database& apl = *shell::DbApl;
        existe = !apl.openRecordset(QStringLiteral("SELECT Contador FROM ") + apl.table(tabla) +
                                        QStringLiteral(" WHERE Codigo = ? AND Contador = ?"),
                                    {codigo, Cmp[2]->text().toLongLong()})
                      .eof();
    } catch (...) {
        // A failed query is reported and counts as not valid, so the dialog stays open with its
        // fields as typed.
        shell::TratarError(objectName(), QStringLiteral("ValidarSustitucion()"),
                           shell::errorDe(std::current_exception()));
        return false;
    }
    if (!existe) return falla(2, QStringLiteral("No existe la actividad nueva."));
    // The results are stored only after all checks have passed. Until then NewNumeroActividad
    // keeps its -99 and the caller changes nothing.
    OldNumeroActividad = Cmp[0]->text().toLongLong();
    OldTipoActividad = Cmp[1]->text();
    NewNumeroActividad = Cmp[2]->text().toLongLong();
    NewTipoActividad = Cmp[3]->text();
    return true;
}

void SustituirMov::aceptar() {
    if (ValidarSustitucion()) accept();
}

// ---------------------------------------------------------------- GestionarMov

GestionarMov::GestionarMov(QWidget* padre) : QDialog(padre) {
    setObjectName(QStringLiteral("GestionarMov"));
    setWindowTitle(QStringLiteral("Gestión de Movimientos"));
    resize(980, 600);
    auto* capa = new QVBoxLayout(this);
    auto* arriba = new QHBoxLayout;
    auto* lbCodigo = new QLabel(QStringLiteral("&Contribuyente"), this);
    Cmp[0] = new QLineEdit(this);
    Cmp[0]->setMaxLength(9);
    Cmp[0]->setFixedWidth(110);
    lbCodigo->setBuddy(Cmp[0]);
    Cmp[1] = new QLineEdit(this);
    Cmp[1]->setReadOnly(true);
    Cmp[1]->setFocusPolicy(Qt::NoFocus);
    ImBrw[0] = new QLabel(this);
    ImBrw[0]->setPixmap(shell::MenuConIconos::instancia().imagen(shell::ImagenTema::ImBuscar));
    ImBrw[0]->setToolTip(QStringLiteral(" Ctrl+L  Lista de Códigos "));
    ImBrw[0]->setCursor(Qt::PointingHandCursor);
    // The icon is a plain label without a click signal, so eventFilter picks up its mouse release.
    ImBrw[0]->installEventFilter(this);
    arriba->addWidget(lbCodigo);
    arriba->addWidget(Cmp[0]);
    arriba->addWidget(ImBrw[0]);
    arriba->addWidget(Cmp[1], 1);
    capa->addLayout(arriba);

    auto* medio = new QHBoxLayout;
    auto* izquierda = new QVBoxLayout;
    Op[0] = new QRadioButton(QStringLiteral("Ver todos los movimientos"), this);
    Op[1] = new QRadioButton(QStringLiteral("Ver sólo los movimientos sin actividad"), this);
    izquierda->addWidget(Op[0]);
    izquierda->addWidget(Op[1]);
    izquierda->addWidget(new QLabel(QStringLiteral("Actividades"), this));
    LsAct = new QListWidget(this);
    izquierda->addWidget(LsAct, 1);
    medio->addLayout(izquierda, 1);

    Dg = new QTableView(this);
    modelo_ = new mnt::ModeloBrw(this);
    Dg->setModel(modelo_);
    Dg->setSelectionMode(QAbstractItemView::ExtendedSelection);
    Dg->setSelectionBehavior(QAbstractItemView::SelectRows);
    Dg->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Dg->verticalHeader()->setDefaultSectionSize(20);
    Dg->installEventFilter(this);
    // This must follow setModel, which gives the view a new selection model. A connection made
    // earlier would listen to the old one.
    connect(Dg->selectionModel(), &QItemSelectionModel::selectionChanged, this, &GestionarMov::alCambiarSeleccion);
    medio->addWidget(Dg, 3);
    capa->addLayout(medio, 1);

    auto* botones = new QHBoxLayout;
    // Positions here are the CmOp indexes used by the connections below and by habilitar. The
    // order on screen is set separately, with index 0 placed last.
    const char* textos[] = {"&Salir", "Eliminar", "Seleccionar movimientos sin actividad",
                            "Seleccionar todos los movimientos", "Sustituir"};
    for (int i = 0; i < 5; ++i) {
        CmOp[i] = new QPushButton(QString::fromUtf8(textos[i]), this);
        CmOp[i]->setAutoDefault(false);
    }
    for (int i : {1, 2, 3, 4, 0}) botones->addWidget(CmOp[i]);
    capa->addLayout(botones);

    connect(CmOp[0], &QPushButton::clicked, this, &QDialog::reject);
    connect(CmOp[1], &QPushButton::clicked, this, &GestionarMov::EliminarSeleccion);
    connect(CmOp[2], &QPushButton::clicked, this, [this] {
        // An empty result must not reach cDgSelecTodos, where an empty list means every row. The
        // user would get all movements selected when none lacks an activity.
        const QString lista = BuscarSinAct();
        if (!lista.isEmpty()) {
            cDgSelecTodos(lista);
        } else {
            ui::informar(kTodasConActividad, kInformacion);
            Dg->setFocus();
        }
    });
    connect(CmOp[3], &QPushButton::clicked, this, [this] { cDgSelecTodos(QString()); });
    connect(CmOp[4], &QPushButton::clicked, this, &GestionarMov::OpSustituir);
    // The clicked signal comes from the user and not from setChecked, so the places that set these
    // buttons from code do not trigger a load.
    for (int v = 0; v < 2; ++v)
        connect(Op[v], &QRadioButton::clicked, this, [this, v] {
            vista_ = v;
            PresentaMov(v);
        });

    Cmp[0]->installEventFilter(this);
    shell::FormatoFormulario(this, 0, 0, true, true);
    IniBrw();
    // Starts as if a code were about to be typed: everything but the code field and the exit
    // button stays disabled until PresentaMov finds rows.
    entrarCodigo();
    Cmp[0]->setFocus();
}

GestionarMov::~GestionarMov() = default;

db::Database& GestionarMov::apl() const {
    // Throwing here lets callers use the reference without checking for a null database.
    if (!shell::DbApl) throw db::DbError(db::err::kInvalidArgument, QStringLiteral("Base de datos no abierta"));
    return *shell::DbApl;
}

void GestionarMov::habilitar(bool si) {
    // Starts at 1 so that the exit button, index 0, keeps working with no taxpayer loaded.
    for (int i = 1; i < 5; ++i) CmOp[i]->setEnabled(si);
    Op[0]->setEnabled(si);
    Op[1]->setEnabled(si);
    LsAct->setEnabled(si);
    Dg->setEnabled(si);
}

void GestionarMov::IniBrw() {
    try {
        modelo_->ponerConsulta(mnt::ConsultaBrw{});
    } catch (...) {
        // An empty grid needs no query; nothing to report.
    }
    // The keys belong to rows that are no longer shown, and keeping them would let a later
    // deletion reach movements the user cannot see.
    seleccion_.clear();
}

// Runs each time the code field gains focus and drops what was loaded for the previous taxpayer.
// Resetting sinActCalculadas_ makes the next full load work out the missing activities again.
// codigo_ stays until confirmarCodigo replaces it.
void GestionarMov::entrarCodigo() {
    LsAct->clear();
    sinAct_.clear();
    sinActCalculadas_ = false;
    Cmp[1]->clear();
    IniBrw();
    habilitar(false);
    // Radio buttons of one group can only be unset together with exclusivity off.
    for (QRadioButton* o : Op) {
        o->setAutoExclusive(false);
        o->setChecked(false);
        o->setAutoExclusive(true);
    }
    // A new taxpayer has to begin with the full view, since that is the one that fills sinAct_.
    vista_ = 0;
    ImBrw[0]->setVisible(true);
}

void GestionarMov::abrirBrw() {
    // The chosen code is only written into the field and still has to be confirmed with Enter. An
    // empty answer leaves what was typed.
    const QString c = mnt::BrwCodigoContribuyente();
    if (!c.isEmpty()) Cmp[0]->setText(c);
    Cmp[0]->setFocus();
}

void GestionarMov::confirmarCodigo() {
    const QString t = Cmp[0]->text().trimmed().toUpper();
    Cmp[0]->setText(t);
    // Cleared before the checks, so that after any early return PresentaMov refuses to run instead
    // of showing the previous taxpayer.
    codigo_.clear();
    if (t.isEmpty()) {
        ui::informar(QStringLiteral("Se ha de informar un código."), kInformacion);
        return;
    }
    bool existe = false;
    try {
        existe = mnt::SituarContribuyente(t);
    } catch (...) {
        shell::TratarError(objectName(), QStringLiteral("Cmp_KeyDown()"), shell::errorDe(std::current_exception()));
        return;
    }
    if (!existe) {
        ui::informar(QStringLiteral("El contribuyente no existe."), kInformacion);
        return;
    }
    codigo_ = t;
    // The name is read from the row where the shared recordset stands, so this has to come after
    // SituarContribuyente.
    Cmp[1]->setText(NombreContribuyenteMov(*mnt::basesDatosMnt().rsContribuyentes));
    if (PresentaMov(vista_)) Op[0]->setChecked(true);
}

// Lists each distinct activity of the rows in the grid. It reuses the filter and parameters held
// by the model, so it must run after ponerConsulta.
void GestionarMov::cargarActividades() {
    LsAct->clear();
    db::Database& bd = apl();
    QString sql = QStringLiteral("SELECT DISTINCT TipoActividad, NumeroActividad FROM ") +
                  bd.table(QStringLiteral("Movimientos")) + QStringLiteral(" WHERE ") + modelo_->consulta().filtro +
                  QStringLiteral(" ORDER BY NumeroActividad, TipoActividad");
    db::Recordset rs = bd.openRecordset(sql, modelo_->consulta().parametros, db::RecordsetType::Snapshot);
    std::vector<ClaveActividad> claves;
    for (; !rs.eof(); rs.moveNext())
        claves.push_back({rs.value(0).toString(), rs.value(1).toInt()});
    // The keys are copied out and the recordset closed before the loop below, which opens another
    // query for each activity.
    rs.close();
    for (const ClaveActividad& a : claves) {
        // Activity 3 of kind D with no row reads "3 D", a tab, then "*** Sin actividad". The tab
        // is what PresentaMov searches for, so it must stay directly before the description.
        auto* item = new QListWidgetItem(QString::number(a.numero) + QLatin1Char(' ') + a.tipo + QLatin1Char('\t') +
                                         DescripcionActividad(bd, codigo_, a));
        // Kind and number are also kept as item data, so the key can be read back without taking
        // the text apart.
        item->setData(Qt::UserRole, a.tipo);
        item->setData(Qt::UserRole + 1, static_cast<long long>(a.numero));
        LsAct->addItem(item);
    }
}

// Joins the stored keys as kind plus number: {D,3} and {A,7} give "(D3,A7)". With nothing missing
// it returns an empty string, without brackets.
QString GestionarMov::BuscarSinAct() const {
    if (sinAct_.empty()) return {};
    QStringList partes;
    for (const ClaveActividad& a : sinAct_) partes << textoClave(a);
    return QLatin1Char('(') + partes.join(QLatin1Char(',')) + QLatin1Char(')');
}

bool GestionarMov::PresentaMov(int vista) {
    if (codigo_.isEmpty()) return false;
    // Besides telling the user, this keeps the query below from ending in "AND ()", which is not
    // valid SQL.
    if (vista == 1 && sinAct_.empty()) {
        ui::informar(kTodasConActividad, kInformacion);
        return false;
    }
    bool hay = false;
    const int r = shell::Reintentando(objectName(), QStringLiteral("PresentaMov()"), std::nullopt, [&] {
        ui::CursorEspera espera;
        // Reset inside the body, which also builds its query from scratch, so that it can be run
        // again from the top.
        hay = false;
        db::Database& bd = apl();
        mnt::ConsultaBrw c;
        c.base = &bd;
        c.desde = bd.table(QStringLiteral("Movimientos"));
        // Contador is the key that modelo_->clave returns for a row, and so the value stored in
        // seleccion_ and used to delete.
        c.claveFila = QStringLiteral("Contador");
        c.filtro = QStringLiteral("Codigo = ?");
        c.parametros = {codigo_};
        if (vista == 1) {
            // Only the activities found missing; every value bound.
            QStringList o;
            // With D3 and A7 missing, the filter gains two bracketed pairs joined by OR and the
            // parameters become code, D, 3, A, 7. Placeholders and values must be added in the
            // same order.
            for (const ClaveActividad& a : sinAct_) {
                o << QStringLiteral("(TipoActividad = ? AND NumeroActividad = ?)");
                c.parametros.emplace_back(a.tipo);
                c.parametros.emplace_back(static_cast<long long>(a.numero));
            }
            c.filtro += QStringLiteral(" AND (") + o.join(QStringLiteral(" OR ")) + QLatin1Char(')');
        }
        for (const char* n : {"NumeroActividad", "TipoActividad", "TipoIG", "Fecha", "NifClienteProveedor",
                              "Concepto", "ImporteFactura", "Contador"})
            c.campos.push_back(mnt::CampoBrw::columna(QString::fromLatin1(n)));
        // Contador comes last to settle the order of movements with the same activity and date.
        c.orden = {QStringLiteral("NumeroActividad"), QStringLiteral("TipoActividad"), QStringLiteral("Fecha"),
                   QStringLiteral("Contador")};
        seleccion_.clear();
        modelo_->ponerConsulta(c);
        // Columns are added only while the model has none, so a reload does not add them twice or
        // undo widths the user has changed.
        if (modelo_->columnas().empty()) {
            const Qt::Alignment centro = Qt::AlignHCenter;
            // Number and kind must stay the first two columns, because OpSustituir reads them by
            // position.
            modelo_->agregarColumna({QStringLiteral("NumeroActividad"), QStringLiteral("Activ."), 700, Qt::AlignRight, {}});
            modelo_->agregarColumna({QStringLiteral("TipoActividad"), QStringLiteral("Tipo"), 500, centro, {}});
            modelo_->agregarColumna({QStringLiteral("TipoIG"), QStringLiteral("I / G"), 500, centro, {}});
            modelo_->agregarColumna({QStringLiteral("Fecha"), QStringLiteral("Fecha"), 1100, centro,
                                     QStringLiteral("dd-mm-yyyy")});
            modelo_->agregarColumna({QStringLiteral("NifClienteProveedor"), QStringLiteral("   Nif Cliente"), 1200,
                                     Qt::AlignLeft, {}});
            modelo_->agregarColumna({QStringLiteral("Concepto"), QStringLiteral(" Concepto"), 1900, Qt::AlignLeft, {}});
            modelo_->agregarColumna({QStringLiteral("ImporteFactura"), QStringLiteral("Importe factura  "), 1500,
                                     Qt::AlignRight, QStringLiteral("#,##0.00")});
            const int anchos[] = {60, 45, 45, 90, 100, 170, 130};
            for (int i = 0; i < 7; ++i) Dg->setColumnWidth(i, anchos[i]);
        }
        // Leaves only the body, with hay still false. The message for an empty result is given
        // further down, once the wait cursor is gone.
        if (modelo_->filas() == 0) return;
        cargarActividades();
        // Done once per taxpayer and only on the full view, whose list covers all the activities.
        // The other view is built from this result.
        if (vista == 0 && !sinActCalculadas_) {
            sinAct_.clear();
            for (int i = 0; i < LsAct->count(); ++i)
                if (LsAct->item(i)->text().contains(QStringLiteral("\t***")))
                    sinAct_.push_back({LsAct->item(i)->data(Qt::UserRole).toString(),
                                       LsAct->item(i)->data(Qt::UserRole + 1).toLongLong()});
            sinActCalculadas_ = true;
        }
        hay = true;
    });
    // A failed load is not the same as an empty one, so it returns without saying that there are
    // no movements.
    if (r != shell::kHecho) return false;
    if (!hay) {
        ui::informar(QStringLiteral("No existen movimientos de este contribuyente."), kInformacion);
        return false;
    }
    // The grid has to be enabled before it is given the focus, since a disabled widget cannot take
    // it.
    habilitar(true);
    Dg->clearSelection();
    seleccion_.clear();
    // Makes the first row current without selecting it. EliminarSeleccion falls back on the
    // current row when nothing is selected.
    Dg->selectionModel()->setCurrentIndex(modelo_->index(0, 0), QItemSelectionModel::NoUpdate);
    Dg->setFocus();
    return true;
}

// Keeps seleccion_ in step with the grid by turning the changed row ranges into movement keys. It
// does nothing while pintarSeleccion is working, because then the set is the source and the grid
// the copy.
void GestionarMov::alCambiarSeleccion(const QItemSelection& sel, const QItemSelection& desel) {
    if (pintando_) return;
    for (const QItemSelectionRange& r : desel)
        for (int f = r.top(); f <= r.bottom(); ++f) seleccion_.erase(modelo_->clave(f));
    for (const QItemSelectionRange& r : sel)
        for (int f = r.top(); f <= r.bottom(); ++f) seleccion_.insert(modelo_->clave(f));
}

void GestionarMov::pintarSeleccion() {
    QItemSelection s;
    const int columnas = modelo_->columnCount() - 1;
    int inicio = -1;
    const int n = modelo_->filas();
    // Groups neighbouring selected rows into ranges. The loop goes one step past the last row so
    // that a run reaching the end is closed: with rows 1, 2 and 4 of five selected, it adds 1-2 at
    // f = 3 and 4-4 at f = 5.
    for (int f = 0; f <= n; ++f) {
        const bool dentro = f < n && seleccion_.count(modelo_->clave(f));
        if (dentro && inicio < 0) inicio = f;
        if (!dentro && inicio >= 0) {
            s.select(modelo_->index(inicio, 0), modelo_->index(f - 1, columnas));
            inicio = -1;
        }
    }
    pintando_ = true;
    Dg->selectionModel()->select(s, QItemSelectionModel::ClearAndSelect);
    pintando_ = false;
}

// Adds to the selection already made and does not clear it first. The set is filled first and the
// grid repainted from it afterwards.
void GestionarMov::cDgSelecTodos(const QString& lista) {
    if (modelo_->filas() == 0) return;
    const int r = shell::Reintentando(objectName(), QStringLiteral("cDgSelecTodos()"), std::nullopt, [&] {
        ui::CursorEspera espera;
        const QString l = formaLista(lista);
        if (l.isEmpty() || l == QLatin1String(",,")) {
            for (int f = 0; f < modelo_->filas(); ++f) seleccion_.insert(modelo_->clave(f));
            return;
        }
        // The rows of the listed activities among those shown.
        std::set<qint64> mostradas;
        // The query below covers all movements of the taxpayer, while the grid may show only some.
        // This set keeps hidden rows from being selected and later deleted.
        for (int f = 0; f < modelo_->filas(); ++f) mostradas.insert(modelo_->clave(f));
        db::Database& bd = apl();
        db::Recordset rs = bd.openRecordset(QStringLiteral("SELECT Contador, TipoActividad, NumeroActividad FROM ") +
                                                bd.table(QStringLiteral("Movimientos")) +
                                                QStringLiteral(" WHERE Codigo = ?"),
                                            {codigo_}, db::RecordsetType::Snapshot);
        for (; !rs.eof(); rs.moveNext()) {
            // For the list ",D3,A7," a D3 movement gives ",D3," and matches, while D31 gives
            // ",D31," and does not. Neighbouring entries can share a comma because each is
            // searched for on its own.
            const QString clave = QLatin1Char(',') + rs.value(1).toString() +
                                  QString::number(rs.value(2).toInt()) + QLatin1Char(',');
            const qint64 k = rs.value(0).toInt();
            if (l.contains(clave) && mostradas.count(k)) seleccion_.insert(k);
        }
    });
    (void)r;
    pintarSeleccion();
    Dg->setFocus();
}

bool GestionarMov::cDgBorrarMarcados() {
    if (seleccion_.empty()) return false;
    // A vector can be cut into batches by position. seleccion_ itself stays whole until the
    // deletion has succeeded, so a failure leaves the user's selection in place.
    const std::vector<qint64> claves(seleccion_.begin(), seleccion_.end());
    const int r = shell::Reintentando(objectName(), QStringLiteral("cDgBorrarMarcados()"), std::nullopt, [&] {
        ui::CursorEspera espera;
        db::Database& bd = apl();
        db::Workspace& ws = bd.workspace();
        const QString base = QStringLiteral("DELETE FROM ") + bd.table(QStringLiteral("Movimientos")) +
                             QStringLiteral(" WHERE Codigo = ? AND Contador IN (");
        // One transaction spans all the batches, so a failure in a later one also brings back the
        // rows deleted by those before it.
        ws.beginTrans();
        try {
            // With 1200 keys this runs three statements, of 500, 500 and 200. The code is bound
            // first in each, ahead of the keys, to match the order of the placeholders.
            for (size_t i = 0; i < claves.size(); i += kClavesPorSentencia) {
                const size_t fin = std::min(claves.size(), i + kClavesPorSentencia);
                db::Params p{codigo_};
                QStringList marcas;
                for (size_t k = i; k < fin; ++k) {
                    p.emplace_back(static_cast<long long>(claves[k]));
                    marcas << QStringLiteral("?");
                }
                bd.execute(base + marcas.join(QLatin1Char(',')) + QLatin1Char(')'), p);
            }
            ws.commitTrans();
        } catch (...) {
            ws.rollback();
            // Passed on after the rollback so that Reintentando learns of the failure.
            throw;
        }
    });
    if (r != shell::kHecho) return false;
    // The grid shows what is left; the activity list stays as it was.
    try {
        seleccion_.clear();
        // Runs the same query again to drop the deleted rows. An error here is reported, but the
        // method still returns true because the deletion is already committed.
        modelo_->ponerConsulta(modelo_->consulta());
    } catch (...) {
        shell::TratarError(objectName(), QStringLiteral("cDgBorrarMarcados()"), shell::errorDe(std::current_exception()));
    }
    Dg->selectionModel()->setCurrentIndex(modelo_->index(0, 0), QItemSelectionModel::NoUpdate);
    Dg->setFocus();
    return true;
}

// Asks a different question for each case: all rows of the grid selected, some selected, or none,
// where the current row is meant. Nothing is deleted without a yes.
void GestionarMov::EliminarSeleccion() {
    const size_t n = seleccion_.size();
    const QString crlf = QStringLiteral("\r\n");
    bool si = false;
    if (n > 0 && static_cast<int>(n) == modelo_->filas()) {
        si = ui::dialogos().mensaje({QStringLiteral("AVISO - Eliminar"),
                                     QStringLiteral("¡¡¡  ATENCION  !!!") + crlf + crlf +
                                         QStringLiteral("Se eliminaran todos los movimientos de este contribuyente.") +
                                         crlf + crlf + QStringLiteral("¿Dese continuar?"),
                                     ui::Icono::Critico, ui::Botones::SiNo, ui::Respuesta::No}) == ui::Respuesta::Si;
    } else if (n > 0) {
        si = ui::dialogos().mensaje({QStringLiteral("Eliminar"), QStringLiteral("¿Eliminar los movimientos seleccionados?"),
                                     ui::Icono::Pregunta, ui::Botones::SiNo, ui::Respuesta::No}) == ui::Respuesta::Si;
    } else {
        const int fila = Dg->currentIndex().row();
        if (fila < 0 || fila >= modelo_->filas()) return;
        si = ui::dialogos().mensaje({QStringLiteral("Eliminar"), QStringLiteral("¿Eliminar el movimiento en curso?"),
                                     ui::Icono::Pregunta, ui::Botones::SiNo, ui::Respuesta::No}) == ui::Respuesta::Si;
        // The current row becomes the selection only after the yes, so that cDgBorrarMarcados can
        // handle this case as well.
        if (si) seleccion_ = {modelo_->clave(fila)};
    }
    if (!si) {
        Dg->setFocus();
        return;
    }
    cDgBorrarMarcados();
}

void GestionarMov::OpSustituir() {
    Dg->setFocus();
    // The activity to replace comes from the current row. The selected rows play no part, since
    // the update covers every movement of that activity.
    const int fila = Dg->currentIndex().row();
    if (fila < 0 || fila >= modelo_->filas()) return;
    SustituirMov d(modelo_->texto(fila, 0), modelo_->texto(fila, 1), this);
    // Set before the dialog runs, because its validation looks up the new activity under this
    // code.
    d.codigo = codigo_;
    if (alSustituir)
        alSustituir(d);
    else
        d.exec();
    // Testing the number covers both ways of running the dialog, as neither passes a result code
    // on.
    if (d.NewNumeroActividad == -99) return;
    const int r = shell::Reintentando(objectName(), QStringLiteral("OpSustituir()"), std::nullopt, [&] {
        db::Database& bd = apl();
        // If the current row is D3 and the new activity A7, every D3 movement of this taxpayer
        // becomes A7, including any not shown in the grid. A single statement changes all of them
        // or none.
        bd.execute(QStringLiteral("UPDATE ") + bd.table(QStringLiteral("Movimientos")) +
                       QStringLiteral(" SET TipoActividad = ?, NumeroActividad = ? "
                                      "WHERE Codigo = ? AND TipoActividad = ? AND NumeroActividad = ?"),
                   {d.NewTipoActividad, static_cast<long long>(d.NewNumeroActividad), codigo_, d.OldTipoActividad,
                    static_cast<long long>(d.OldNumeroActividad)});
    });
    if (r != shell::kHecho) return;
    ui::informar(QStringLiteral("Los movimientos han sido sustituidos por los nuevos valores."), kInformacion);
    PresentaMov(vista_);
}

bool GestionarMov::eventFilter(QObject* o, QEvent* e) {
    if (o == ImBrw[0] && e->type() == QEvent::MouseButtonRelease) {
        abrirBrw();
        return true;
    }
    if (o == Cmp[0]) {
        if (e->type() == QEvent::FocusIn) {
            Cmp[0]->selectAll();
            // Coming back to the code field empties the window, so the grid never shows one
            // taxpayer while another code is being typed.
            entrarCodigo();
        } else if (e->type() == QEvent::FocusOut) {
            ImBrw[0]->setVisible(false);
        } else if (e->type() == QEvent::KeyPress) {
            auto* k = static_cast<QKeyEvent*>(e);
            if (enter(k) || (k->key() == Qt::Key_Down && k->modifiers() == Qt::NoModifier)) {
                // When the load succeeds PresentaMov moves the focus to the grid, and the loss of
                // focus here hides the search icon.
                confirmarCodigo();
                return true;
            }
            if (k->key() == Qt::Key_L && (k->modifiers() & Qt::ControlModifier)) {
                abrirBrw();
                return true;
            }
            const QString t = k->text();
            // Swallows printable characters that CaracterCodigoMov does not accept. Editing keys
            // have no printable text and go on to the field.
            if (!t.isEmpty() && t[0].isPrint() && !CaracterCodigoMov(t[0])) return true;
        }
    }
    if (o == Dg && e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        // Home and End go to the first and last row and leave the selection as it is. An empty
        // grid leaves the keys to the default handling.
        if ((k->key() == Qt::Key_Home || k->key() == Qt::Key_End) && modelo_->filas() > 0) {
            const int f = k->key() == Qt::Key_Home ? 0 : modelo_->filas() - 1;
            Dg->selectionModel()->setCurrentIndex(modelo_->index(f, 0), QItemSelectionModel::NoUpdate);
            Dg->scrollTo(modelo_->index(f, 0));
            return true;
        }
    }
    return QDialog::eventFilter(o, e);
}

}  // namespace tesmira::entries
