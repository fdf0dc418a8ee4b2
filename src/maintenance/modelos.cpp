/*
 * Lets the user tick, in four lists, the tax models a taxpayer has to present, and stores one
 * Avisos row for each tick. The constructor builds the widgets and opens the recordset rs_, but
 * the ticks wait for the first show, when the taxpayer code is taken from tag_. If no rows exist
 * yet, the user may copy the models found in the previous year's database before the ticks are
 * read. Saving replaces the taxpayer's rows in one transaction, and leaving by any route goes
 * through cerrar, which closes rs_.
 */
#include "maintenance/modelos.h"

#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>

#include "maintenance/consultas.h"
#include "platform/ui/cursor_espera.h"
#include "platform/ui/dialogos.h"
#include "platform/ui/twips.h"
#include "shell/ajustes.h"
#include "shell/errores.h"
#include "shell/temas.h"

namespace tesmira::mnt {

namespace {

// Entry i fills list Ls[i] and is headed by kTitulos[i], so both arrays must keep the same order.
// Models are found by exact text, hence the leading zero in "036".
const char* const kListas[4] = {
    "111,115,123,130,131,180,184,190,",
    "303,390,340,",
    "202,214,",
    "036,347,420,421,425,037,",
};
const char* const kTitulos[4] = {"       I.R.P.F.", "       I.V.A.", "       SOCIEDADES", "      OTROS"};
const QString kTooltipMarcar = QStringLiteral(" Marcar todos los modelos ");
const QString kNoHayInformacion = QStringLiteral("No existe información para importar.");

// "303,390,340," splits into four pieces, of which three remain. Only one empty piece is removed,
// and an empty text gives an empty list.
QStringList piezas(const QString& lista) {
    QStringList p = lista.split(QLatin1Char(','));
    // The trailing comma leaves an empty last piece.
    if (!p.isEmpty() && p.last().isEmpty()) p.removeLast();
    return p;
}

// Sets both pairs of palette roles because labels draw with WindowText and Window while lists use
// Text and Base. Without autoFillBackground a label would not paint its own background.
void colorear(QWidget* w, const QColor& texto, const QColor& fondo) {
    QPalette pal = w->palette();
    pal.setColor(QPalette::WindowText, texto);
    pal.setColor(QPalette::Text, texto);
    pal.setColor(QPalette::Window, fondo);
    pal.setColor(QPalette::Base, fondo);
    w->setAutoFillBackground(true);
    w->setPalette(pal);
}

// Runs the changes in one transaction of the workspace; on a failure everything is
// rolled back and reported, and the whole transaction runs again on a retry.
bool enTransaccion(db::Workspace& ws, const QString& modulo, const QString& rutina, const QString& fichero,
                   const std::function<void()>& cambios) {
    for (;;) {
        // Tells a failed beginTrans, where there is nothing to undo, from a failure inside the
        // transaction. It starts false again on each attempt.
        bool abierta = false;
        try {
            ws.beginTrans();
            abierta = true;
            // May run several times, so the changes must give the same result when repeated after
            // a rollback.
            cambios();
            ws.commitTrans();
            return true;
        } catch (...) {
            // Taken before the rollback, whose own failure is swallowed, so the user is told about
            // the error that started it.
            const shell::ErrorInfo e = shell::errorDe(std::current_exception());
            if (abierta) {
                try {
                    ws.rollback();
                } catch (...) {
                }
            }
            if (shell::TratarError(modulo, rutina, e, fichero) != shell::kErrorReintentar) return false;
        }
    }
}

}  // namespace

QStringList CargarModelos() {
    QStringList t;
    for (const char* l : kListas) t << QString::fromLatin1(l);
    return t;
}

QStringList ModelosOfrecidos() {
    QStringList m;
    for (const QString& l : CargarModelos()) m << piezas(l);
    return m;
}

// Only the file name is put in upper case; PathDatos goes in front unchanged, with no separator
// added.
QString RutaEjercicioAnterior() {
    const QString nombre = shell::IdAplicacion.left(3) + shell::EjercicioAnterior2() + QStringLiteral(".MDB");
    return shell::PathDatos + nombre.toUpper();
}

// Returns the offered models the taxpayer has in that database, reading it without write access.
// Errors are thrown to the caller, which decides on a retry. The flag pointer may be null.
QStringList ModelosEjercicioAnterior(const QString& ruta, const QString& codigo, bool* hayLiquidaciones) {
    db::Workspace ws;
    db::Database& ant = ws.openDatabase(ruta, QStringLiteral("ant"), {.readOnly = true});
    db::Recordset rs = ant.openRecordset(QStringLiteral("SELECT DISTINCT substr(Modelo, 1, 3) AS vModelo FROM ") +
                                             ant.table(QStringLiteral("Liquidaciones")) +
                                             QStringLiteral(" WHERE Codigo = ?"),
                                         {QStringLiteral("E") + codigo}, db::RecordsetType::Snapshot);
    const QStringList ofrecidos = ModelosOfrecidos();
    QStringList modelos;
    // Set before the filter below, so it is true even when none of the stored models is offered
    // and the result is empty.
    if (hayLiquidaciones) *hayLiquidaciones = !rs.eof();
    for (; !rs.eof(); rs.moveNext()) {
        const QString m = rs.value(0).toString();
        // Exact membership: a stored "90" is no "390".
        if (ofrecidos.contains(m) && !modelos.contains(m)) modelos << m;
    }
    return modelos;
}

Modelos::Modelos(QWidget* padre) : QDialog(padre) {
    setObjectName(QStringLiteral("Modelos"));
    setWindowTitle(QStringLiteral("Relación de modelos a presentar"));
    setModal(true);
    const int anchoLista = 1900;
    for (int i = 0; i < 4; ++i) {
        // Columns start at 200, 2250, 4300 and 6350 twips: 1900 of width plus a gap of 150.
        const int x = 200 + i * (anchoLista + 150);
        Lb[i] = new QLabel(QString::fromLatin1(kTitulos[i]), this);
        Lb[i]->setObjectName(QStringLiteral("Lb%1").arg(i));
        ui::fijarGeometriaTwips(*Lb[i], x, 200, anchoLista, 300);
        // Created after the title whose right end it covers, so it is stacked above it and takes
        // the clicks there; both labels therefore need the event filter.
        LbCheck[i] = new QLabel(QStringLiteral("✓"), this);
        LbCheck[i]->setObjectName(QStringLiteral("LbCheck%1").arg(i));
        ui::fijarGeometriaTwips(*LbCheck[i], x + anchoLista - 300, 200, 300, 300);
        for (QLabel* l : {Lb[i], LbCheck[i]}) {
            l->setToolTip(kTooltipMarcar);
            l->setCursor(Qt::PointingHandCursor);
            l->installEventFilter(this);
        }
        Ls[i] = new QListWidget(this);
        Ls[i]->setObjectName(QStringLiteral("Ls%1").arg(i));
        ui::fijarGeometriaTwips(*Ls[i], x, 520, anchoLista, 2600);
    }
    CmMarcar = new QPushButton(QStringLiteral("Desmarcar todos"), this);
    CmMarcar->setObjectName(QStringLiteral("CmMarcar0"));
    ui::fijarGeometriaTwips(*CmMarcar, 200, 3350, 1800, 400);
    CmOp[1] = new QPushButton(QStringLiteral("&Aceptar"), this);
    CmOp[1]->setObjectName(QStringLiteral("CmOp1"));
    ui::fijarGeometriaTwips(*CmOp[1], 5200, 3350, 1300, 400);
    CmOp[0] = new QPushButton(QStringLiteral("&Salir"), this);
    CmOp[0]->setObjectName(QStringLiteral("CmOp0"));
    ui::fijarGeometriaTwips(*CmOp[0], 6650, 3350, 1300, 400);
    // Keeps Enter in the dialog from pressing one of these buttons through Qt's auto-default
    // handling.
    for (QPushButton* b : {CmMarcar, CmOp[0], CmOp[1]}) b->setAutoDefault(false);
    ui::fijarTamanoTwips(*this, 200 + 4 * (anchoLista + 150) + 50, 3950);

    shell::FormatoFormulario(this, 0, 0, true, true);
    // Without the general database rs_ stays closed; later methods test isOpen before using it.
    if (db::Database* gen = basesDatosMnt().gen)
        shell::Reintentando(objectName(), QStringLiteral("Form_Load()"), QStringLiteral("Avisos"),
                            [&] { rs_ = gen->openTable(QStringLiteral("Avisos"), QStringLiteral("Principal")); });
    CargarListas();
    for (int i = 0; i < 4; ++i) {
        colorear(Lb[i], shell::ColorTexto3, shell::ColorApl);
        colorear(LbCheck[i], shell::ColorTexto3, shell::ColorApl);
        colorear(Ls[i], shell::ColorTexto2, i == 0 || i == 2 ? shell::ColorFondo3 : palette().color(QPalette::Base));
    }

    connect(CmMarcar, &QPushButton::clicked, this, [this] { MarcarTodosModelos(false); });
    connect(CmOp[1], &QPushButton::clicked, this, [this] { OpAceptar(true); });
    connect(CmOp[0], &QPushButton::clicked, this, &Modelos::OpSalir);
}

// An exception leaving a destructor would end the program, so a failing close is ignored.
Modelos::~Modelos() {
    try {
        rs_.close();
    } catch (...) {
    }
}

void Modelos::CargarListas() {
    const QStringList textos = CargarModelos();
    for (int i = 0; i < 4; ++i) {
        Ls[i]->clear();
        for (const QString& m : piezas(textos[i])) {
            // Passing the list as parent both adds the item and hands over its ownership, so clear
            // deletes it.
            auto* it = new QListWidgetItem(m, Ls[i]);
            it->setFlags(it->flags() | Qt::ItemIsUserCheckable);
            it->setCheckState(Qt::Unchecked);
        }
    }
}

void Modelos::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    if (!activada_) Form_Activate();
}

void Modelos::Form_Activate() {
    if (activada_) return;
    // Set before the question box, which runs its own event loop, so that another show event
    // cannot start this again.
    activada_ = true;
    codigo_ = tag_;
    ui::cursorNormal();
    update();
    // Asks only for a count of exactly 0; the -1 of a missing database or a failed count skips the
    // import.
    if (HayModelos() == 0 &&
        ui::preguntarSiNo(QStringLiteral("¿Cargar los modelos utilizados en el ejercicio anterior?"),
                          QStringLiteral("Información"), ui::Respuesta::Si))
        TraspasasModelosOLD();
    MarcarModelos();
}

int Modelos::HayModelos() {
    db::Database* gen = basesDatosMnt().gen;
    if (!gen) return -1;
    int n = -1;
    const QString sql = QStringLiteral("SELECT COUNT(*) FROM ") + gen->table(QStringLiteral("Avisos")) +
                        QStringLiteral(" WHERE Codigo = ?");
    shell::Reintentando(objectName(), QStringLiteral("HayModelos%()"), sql, [&] {
        db::Recordset rs = gen->openRecordset(sql, {codigo_}, db::RecordsetType::Snapshot);
        n = int(rs.value(0).toInt());
    });
    return n;
}

void Modelos::MarcarModelos() {
    // Sets every tick from the stored rows, discarding what was ticked on screen. The seek uses
    // code and model as the two parts of the key of the index "Principal".
    for (QListWidget* ls : Ls) {
        for (int k = 0; k < ls->count(); ++k) {
            QListWidgetItem* it = ls->item(k);
            bool hay = false;
            if (rs_.isOpen()) {
                shell::Reintentando(objectName(), QStringLiteral("MarcarModelos()"), QStringLiteral("Avisos"), [&] {
                    rs_.seek(QStringLiteral("="), {codigo_, it->text()});
                    hay = !rs_.noMatch();
                });
            }
            it->setCheckState(hay ? Qt::Checked : Qt::Unchecked);
        }
        if (ls->count() > 0) ls->setCurrentRow(0);
    }
}

// Adds rows without deleting any, which relies on the caller having found none for this taxpayer.
// It leaves the ticks alone; MarcarModelos reads the new rows afterwards.
void Modelos::TraspasasModelosOLD() {
    const QString ruta = RutaEjercicioAnterior();
    if (!QFileInfo(ruta).isFile()) {
        ui::informar(kNoHayInformacion);
        return;
    }
    QStringList modelos;
    bool hayLiquidaciones = false;
    bool leidos = false;
    {
        // Lives only in this block, so it is gone before a message appears.
        ui::CursorEspera espera;
        leidos = shell::Reintentando(objectName(), QStringLiteral("TraspasasModelosOLD()"), ruta, [&] {
                     modelos = ModelosEjercicioAnterior(ruta, codigo_, &hayLiquidaciones);
                 }) == shell::kHecho;
    }
    if (!leidos) return;
    // Only a taxpayer with no stored return is told; returns of models the lists
    // do not offer simply copy nothing.
    if (!hayLiquidaciones) {
        ui::informar(kNoHayInformacion);
        return;
    }
    if (modelos.isEmpty()) return;
    db::Database* gen = basesDatosMnt().gen;
    if (!gen || !rs_.isOpen()) return;
    enTransaccion(gen->workspace(), objectName(), QStringLiteral("TraspasasModelosOLD()"), QStringLiteral("Avisos"),
                  [&] {
                      // A failed attempt can leave an addNew pending in rs_; it is dropped before
                      // the rows are added again.
                      if (rs_.editMode() != db::EditMode::None) rs_.cancelUpdate();
                      for (const QString& m : modelos) {
                          rs_.addNew();
                          rs_.setValue(QStringLiteral("Codigo"), codigo_);
                          rs_.setValue(QStringLiteral("Modelo"), m);
                          rs_.update();
                      }
                  });
}

void Modelos::MarcarTodosLista(int lista, bool marcar) {
    if (lista < 0 || lista >= 4) return;
    QListWidget* ls = Ls[std::size_t(lista)];
    for (int k = 0; k < ls->count(); ++k) ls->item(k)->setCheckState(marcar ? Qt::Checked : Qt::Unchecked);
    // Brings the selection back to the top; an empty list has no row to select.
    if (ls->count() > 0) ls->setCurrentRow(0);
}

void Modelos::MarcarTodosModelos(bool marcar) {
    for (int i = 0; i < 4; ++i) MarcarTodosLista(i, marcar);
}

QStringList Modelos::ModelosMarcados() const {
    QStringList m;
    for (const QListWidget* ls : Ls)
        for (int k = 0; k < ls->count(); ++k)
            if (ls->item(k)->checkState() == Qt::Checked) m << ls->item(k)->text();
    return m;
}

// Returns true only when the transaction was committed; otherwise the window stays open. Saving
// with nothing ticked leaves the taxpayer without rows, so the next opening offers the import
// again.
bool Modelos::OpAceptar(bool cerrarDespues) {
    db::Database* gen = basesDatosMnt().gen;
    if (!gen || !rs_.isOpen()) return false;
    // Read once before the transaction, so a retry writes the same models.
    const QStringList marcados = ModelosMarcados();
    const bool hecho =
        enTransaccion(gen->workspace(), objectName(), QStringLiteral("OpAceptar()"), QStringLiteral("Avisos"), [&] {
            // Delete and inserts share the transaction: with 303 and 390 stored and 111 and 303
            // ticked, a failure on the second insert brings back 303 and 390.
            gen->execute(QStringLiteral("DELETE FROM ") + gen->table(QStringLiteral("Avisos")) +
                             QStringLiteral(" WHERE Codigo = ?"),
                         {codigo_});
            if (rs_.editMode() != db::EditMode::None) rs_.cancelUpdate();
            for (const QString& m : marcados) {
                rs_.addNew();
                rs_.setValue(QStringLiteral("Codigo"), codigo_);
                rs_.setValue(QStringLiteral("Modelo"), m);
                rs_.update();
            }
        });
    if (hecho && cerrarDespues) cerrar();
    return hecho;
}

void Modelos::OpSalir() {
    switch (ui::dialogos().mensaje({QStringLiteral("Información"), QStringLiteral("¿Grabar antes de salir?"),
                                    ui::Icono::Pregunta, ui::Botones::SiNoCancelar, ui::Respuesta::Si})) {
    case ui::Respuesta::Si:
        // A failed save keeps the ticks on screen.
        if (OpAceptar(false)) cerrar();
        break;
    case ui::Respuesta::No:
        cerrar();
        break;
    // Cancel leaves the window open with its ticks unchanged.
    default:
        break;
    }
}

// Esc and the title bar's close button arrive here in Qt, so they ask the same question as the
// Salir button. Once cerrando_ is set the question is not repeated.
void Modelos::reject() {
    if (cerrando_) {
        QDialog::reject();
        return;
    }
    OpSalir();
}

void Modelos::cerrar() {
    cerrando_ = true;
    try {
        rs_.close();
    } catch (...) {
    }
    // Calls the base version directly, bypassing the question. The dialog result is therefore
    // Rejected even after a successful save, and callers cannot tell the two apart by it.
    QDialog::reject();
}

// A left click on a title or its tick mark ticks that whole list and is consumed here. It never
// unticks; CmMarcar does that for all lists at once.
bool Modelos::eventFilter(QObject* objeto, QEvent* evento) {
    if (evento->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(evento)->button() == Qt::LeftButton) {
        for (int i = 0; i < 4; ++i) {
            if (objeto == Lb[i] || objeto == LbCheck[i]) {
                MarcarTodosLista(i, true);
                return true;
            }
        }
    }
    return QDialog::eventFilter(objeto, evento);
}

}  // namespace tesmira::mnt
