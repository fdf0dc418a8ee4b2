/*
 * Gathers people and firms from three tables of two databases into one sorted list and shows it in
 * a read-only grid. CargarRegistros reads the tables one after another, sorts the rows and tidies
 * the telephones. The dialog loads them at its first show, not when it is built, and hands them to
 * ModeloAgenda, which the grid displays. The grid's current row decides whom EnviarEmail writes
 * to.
 */
#include "shell/agenda.h"

#include <algorithm>

#include <QHeaderView>
#include <QPushButton>
#include <QTableView>
#include <QTimer>

#include "platform/db/basedatos.h"
#include "platform/db/cotejo.h"
#include "platform/ui/cursor_espera.h"
#include "platform/ui/dialogos.h"
#include "platform/ui/twips.h"
#include "shell/ajustes.h"
#include "shell/correo.h"
#include "shell/errores.h"
#include "shell/temas.h"
#include "shell/utilidades.h"

namespace tesmira::shell {

namespace {

// The order has to match the cases in ModeloAgenda::data, and the number of titles the 5 in
// columnCount and headerData.
const char* const kColumnas[] = {"Apellidos y Nombre", "NIF", "Teléfono", "Email", "Tipo"};

// The book's order: the rows' texts as the sorted list held them, name first.
QString claveOrden(const FilaAgenda& f) {
    // The bar marks where each field ends: "AB" with "C" gives "AB|C" and "A" with "BC" gives
    // "A|BC", which would be equal without it.
    return f.nombre + u'|' + f.nif + u'|' + f.telefono + u'|' + f.email + u'|' + f.tipo;
}

// Reads one table; a failure goes to the error reporter, which may ask to
// read it again. False when the reading was given up.
bool leerTabla(db::Database& base, const QString& tabla, const QString& expresionNombre,
               std::vector<FilaAgenda>& filas) {
    // Rows collect here and join `filas` only once the whole table is read, so neither a repeated
    // nor an abandoned reading leaves partial or double rows in the list.
    std::vector<FilaAgenda> leidas;
    const int r = Reintentando(QStringLiteral("TelEmail"), QStringLiteral("CargarRegistros%()"), tabla, [&] {
        leidas.clear();  // a repeated step starts the table again
        db::Recordset rs = base.openRecordset(QStringLiteral("SELECT ") + expresionNombre +
                                                  QStringLiteral(" AS vNombre, Nif, Telefono, Email FROM ") +
                                                  base.table(tabla),
                                              {}, db::RecordsetType::Snapshot);
        for (; !rs.eof(); rs.moveNext()) {
            FilaAgenda f;
            f.nombre = rs[QStringLiteral("vNombre")].toString();
            // Trimming matters for the joined names: three empty parts still leave the two blanks
            // between them. `continue` goes through moveNext, so the loop advances.
            if (f.nombre.trimmed().isEmpty()) continue;
            f.nif = rs[QStringLiteral("Nif")].toString();
            f.telefono = rs[QStringLiteral("Telefono")].toString();
            f.email = rs[QStringLiteral("Email")].toString();
            f.tipo = tabla;
            leidas.push_back(std::move(f));
        }
    });
    if (r != kHecho) return false;
    filas.insert(filas.end(), std::make_move_iterator(leidas.begin()), std::make_move_iterator(leidas.end()));
    return true;
}

}  // namespace

// Works on its own copy of the text. " (91) 555-01.23 " becomes "915550123"; other characters
// stay, so "+34 91" becomes "+3491".
QString TelefonoAgenda(QString telefono) {
    telefono = telefono.trimmed();
    for (QChar c : {u' ', u'.', u'-', u'(', u')'}) QuitarCaracter(telefono, c);
    return telefono;
}

std::optional<std::vector<FilaAgenda>> CargarRegistros(db::Database& general, db::Database& ejercicio) {
    ui::CursorEspera espera;
    // Text joined with || is null when any part is null, as the engine's + was.
    const QString apellidosYNombre = QStringLiteral("(Apellido1 || ' ' || Apellido2 || ' ' || Nombre)");
    std::vector<FilaAgenda> filas;
    // The || stops at the first table given up: later ones are not read and the rows gathered so
    // far are dropped with the nullopt.
    if (!leerTabla(general, QStringLiteral("Contribuyentes"), apellidosYNombre, filas) ||
        !leerTabla(ejercicio, QStringLiteral("ClientesProveedores"), QStringLiteral("Nombre"), filas) ||
        !leerTabla(ejercicio, QStringLiteral("Socios"), apellidosYNombre, filas))
        return std::nullopt;
    // The key includes the table name, so rows compare by all five fields; those that compare
    // equal keep the order they were read in.
    std::stable_sort(filas.begin(), filas.end(), [](const FilaAgenda& a, const FilaAgenda& b) {
        return db::compareText(claveOrden(a), claveOrden(b)) < 0;
    });
    // Done after the sort on purpose of order: the keys above use the telephone as stored, so
    // tidying it earlier could change the sequence of rows with equal name and NIF.
    for (FilaAgenda& f : filas) f.telefono = TelefonoAgenda(f.telefono);
    return filas;
}

void ModeloAgenda::ponerFilas(std::vector<FilaAgenda> filas) {
    // The reset calls must enclose the swap: they tell the views to drop their old indexes and ask
    // for the row count again.
    beginResetModel();
    filas_ = std::move(filas);
    endResetModel();
}

// A valid parent is a cell, and cells have no children in a flat table, so the answer is 0 for it.
int ModeloAgenda::rowCount(const QModelIndex& padre) const { return padre.isValid() ? 0 : int(filas_.size()); }
int ModeloAgenda::columnCount(const QModelIndex& padre) const { return padre.isValid() ? 0 : 5; }

QVariant ModeloAgenda::data(const QModelIndex& i, int rol) const {
    // The tooltip gives the same text as the cell, so a value cut off by the column width can be
    // read in full by hovering.
    if (!i.isValid() || i.row() >= int(filas_.size()) || (rol != Qt::DisplayRole && rol != Qt::ToolTipRole)) return {};
    const FilaAgenda& f = filas_[size_t(i.row())];
    switch (i.column()) {
    case 0: return f.nombre;
    case 1: return f.nif;
    case 2: return f.telefono;
    case 3: return f.email;
    case 4: return f.tipo;
    default: return {};
    }
}

QVariant ModeloAgenda::headerData(int seccion, Qt::Orientation o, int rol) const {
    if (o != Qt::Horizontal || rol != Qt::DisplayRole || seccion < 0 || seccion >= 5) return {};
    // The titles are UTF-8 bytes, and "Teléfono" needs the decoding.
    return QString::fromUtf8(kColumnas[seccion]);
}

Qt::ItemFlags ModeloAgenda::flags(const QModelIndex& i) const {
    return i.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

// Only references to the two databases are kept, so both must outlive the dialog.
TelEmail::TelEmail(db::Database& general, db::Database& ejercicio, QWidget* padre)
    : QDialog(padre, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      general_(general), ejercicio_(ejercicio) {
    setWindowTitle(QStringLiteral("Lista de Teléfonos y Email"));
    setObjectName(QStringLiteral("TelEmail"));
    QPalette fondo = palette();
    fondo.setColor(QPalette::Window, Qt::white);
    setPalette(fondo);
    setAutoFillBackground(true);
    ui::fijarTamanoTwips(*this, 11865, 7905);
    setFixedSize(size());

    Shape1 = new QFrame(this);
    Shape1->setObjectName(QStringLiteral("Shape1"));
    Shape1->setFrameShape(QFrame::Box);
    ui::fijarGeometriaTwips(*Shape1, 105, 105, 11655, 6795);
    DbGrid = new QTableView(this);
    DbGrid->setObjectName(QStringLiteral("DbGrid"));
    // The view does not take ownership; the model is a member of the dialog.
    DbGrid->setModel(&modelo_);
    DbGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DbGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    DbGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    DbGrid->verticalHeader()->setVisible(false);
    DbGrid->horizontalHeader()->setStretchLastSection(true);
    // Leaves 15 twips of the frame visible on each side: it runs from 105 to 11760 across, the
    // grid from 120 to 11745.
    ui::fijarGeometriaTwips(*DbGrid, 120, 120, 11625, 6765);

    CmOp[2] = new QPushButton(QStringLiteral("Llamar por &Teléfono"), this);
    CmOp[1] = new QPushButton(QStringLiteral("Enviar un &Email"), this);
    CmOp[0] = new QPushButton(QStringLiteral("&Salir"), this);
    CmOp[0]->setToolTip(QStringLiteral(" Esc - Salir "));
    ui::fijarGeometriaTwips(*CmOp[2], 105, 7050, 2500, 600);
    ui::fijarGeometriaTwips(*CmOp[1], 2730, 7050, 2500, 600);
    ui::fijarGeometriaTwips(*CmOp[0], 9260, 7050, 2500, 600);
    for (int i = 0; i < 3; ++i) {
        CmOp[i]->setObjectName(QStringLiteral("CmOp%1").arg(i));
        // Push buttons in a dialog are auto-default, so without this Enter in the grid would press
        // one of them.
        CmOp[i]->setAutoDefault(false);
    }
    // Esc closes the dialog as "&Salir" does; the telephone button has nothing to dial.
    connect(CmOp[0], &QPushButton::clicked, this, &QDialog::reject);
    connect(CmOp[1], &QPushButton::clicked, this, &TelEmail::EnviarEmail);

    FormatoFormulario(this, 0, 0, true, true);
    QPalette rejilla = DbGrid->palette();
    rejilla.setColor(QPalette::Base, ColorFondo3);
    rejilla.setColor(QPalette::Text, ColorTexto2);
    DbGrid->setPalette(rejilla);
}

void TelEmail::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    if (activada_) return;
    activada_ = true;
    auto filas = CargarRegistros(general_, ejercicio_);
    // A failed reading and an empty book end alike. The closing is queued because the window is
    // still being shown at this point.
    if (!filas || filas->empty()) {
        // Nothing to list: the window goes as soon as it is up.
        QMetaObject::invokeMethod(this, &QDialog::reject, Qt::QueuedConnection);
        return;
    }
    modelo_.ponerFilas(std::move(*filas));
    // Row 0 exists because the empty case has returned. Making it current gives EnviarEmail a row
    // from the start; it must follow ponerFilas, whose reset clears the current index.
    DbGrid->setCurrentIndex(modelo_.index(0, 0));
    DbGrid->resizeColumnsToContents();
}

void TelEmail::EnviarEmail() {
    const QModelIndex actual = DbGrid->currentIndex();
    if (!actual.isValid()) return;
    // The grid shows the model directly, with no sorting proxy between, so its row number is also
    // the index in filas().
    const FilaAgenda& f = modelo_.filas()[size_t(actual.row())];
    AbrirMailto(f.email, QString(), QString(),
                QStringLiteral("De ") + LeerIni(FicheroIni, QString::fromLatin1(ini::kGeneral),
                                                QString::fromLatin1(ini::kNombreEmpresa)),
                QString());
}

}  // namespace tesmira::shell
