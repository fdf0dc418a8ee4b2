/*
 * Searches a text in the rows of the databases that basesDatos returns and lists the hits in a
 * dialog. OpBuscar trims and capitalises the text, BuscarValor goes through the tables of one
 * database, and buscarEnTabla flattens each row to a line and compares it. Hits travel through the
 * ListaResultados interface, so the search does not depend on widgets; Buscar::Lista is the
 * implementation that feeds the window. The text must reach BuscarValor in capitals, because only
 * the row is converted there.
 */
#include "dbtools/buscar.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFont>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "maintenance/ciclo_registro.h"
#include "platform/report/format.h"
#include "platform/ui/cursor_espera.h"
#include "platform/ui/dialogos.h"
#include "shell/ajustes.h"
#include "shell/bases_datos.h"
#include "shell/errores.h"
#include "shell/temas.h"

namespace tesmira::dbtools {

namespace {

constexpr int kAnchoTabla = 25;
constexpr qint64 kRepintadoMs = 100;
const QString kSeparador = QStringLiteral("-");

// The whole search of one table; its hits go to the list.
void buscarEnTabla(db::Database& bd, const QString& tabla, const QString& buscado, ListaResultados& lista) {
    db::Recordset rs = bd.openRecordset(QStringLiteral("SELECT * FROM ") + bd.table(tabla), {},
                                        db::RecordsetType::Snapshot);
    if (rs.eof()) return;
    const int n = rs.fieldCount();
    QString fila;
    for (; !rs.eof(); rs.moveNext()) {
        fila.clear();
        for (int i = 0; i < n; ++i) {
            fila += TextoDeValor(rs.value(i));
            // The bar closes each field, a Null one included, so a text without a bar cannot match
            // across the border of two fields.
            fila += u'|';
        }
        // Capitals serve the comparison alone; the hit keeps the row's own case. The table's name
        // is not part of the compared text.
        if (fila.toUpper().contains(buscado)) lista.añadir(LineaResultado(tabla, fila));
    }
    // A separator needs at least two lines in the list and is not repeated. With one hit in the
    // first table, none in the second and one in the third, the list reads hit, hit, "-".
    if (lista.lineas() > 1 && lista.ultima() != kSeparador) lista.añadir(kSeparador);
}

}  // namespace

QString TextoDeValor(const db::Value& v) {
    if (v.isNull()) return {};
    return report::formatValue(mnt::VariantDeValor(v), QString());
}

bool FicheroAceptado(const QString& tabla) {
    return tabla != QLatin1String("MSysQueries2") && tabla != QLatin1String("IdZeb") &&
           tabla != QLatin1String("CodigosTraspasados");
}

QString LineaResultado(const QString& tabla, const QString& textoFila) {
    // leftJustified pads but does not cut, so left() shortens long names first. A name of 8
    // letters gets 17 spaces, and the row's text starts at the same column in each hit.
    return tabla.left(kAnchoTabla).leftJustified(kAnchoTabla, u' ') + textoFila;
}

bool BuscarValor(db::Database& bd, const QString& buscado, ListaResultados& lista, const QString& modulo) {
    ui::CursorEspera espera;
    std::vector<db::TableDef> tablas;
    const int r0 = shell::Reintentando(modulo, QStringLiteral("BuscarValor()"), bd.path(),
                                       [&] { tablas = bd.tableDefs(); });
    if (r0 != shell::kHecho) return false;
    for (const db::TableDef& t : tablas) {
        if (t.attributes != 0 || t.isLinked() || !FicheroAceptado(t.name)) continue;
        lista.progreso(QStringLiteral("Buscando en fichero ...  ") + t.name);
        // The mark lets a retry start clean: with 40 lines before this table and 3 hits added
        // before the failure, the second attempt cuts back to 40 and the 3 are not listed twice.
        const int marca = lista.lineas();
        const int r = shell::Reintentando(modulo, QStringLiteral("BuscarValor()"), t.name, [&] {
            lista.recortar(marca);
            buscarEnTabla(bd, t.name, buscado, lista);
        });
        // Hits already added stay in the list when the search ends here.
        if (r != shell::kHecho) return false;
    }
    return true;
}

// ---- The window -------------------------------------------------------------

// The list widget behind the search: lines are kept here and shown at most
// every 100 ms, so thousands of hits do not repaint thousands of times.
class Buscar::Lista : public ListaResultados {
public:
    explicit Lista(Buscar& v) : v_(v) { reloj_.start(); }
    void añadir(const QString& linea) override {
        lineas_ << linea;
        if (reloj_.elapsed() >= kRepintadoMs) mostrar();
    }
    int lineas() const override { return int(lineas_.size()); }
    QString ultima() const override { return lineas_.isEmpty() ? QString() : lineas_.last(); }
    // Both copies are cut together, because mostrar takes the widget's row count as the index of
    // the first line still to be shown. takeItem gives up ownership, hence the delete.
    void recortar(int n) override {
        while (lineas_.size() > n) lineas_.removeLast();
        while (v_.LsRes->count() > n) delete v_.LsRes->takeItem(v_.LsRes->count() - 1);
    }
    void progreso(const QString& texto) override {
        v_.LbTabla->setText(texto);
        if (reloj_.elapsed() >= kRepintadoMs) mostrar();
        else v_.LbTabla->repaint();
    }
    // The lines not yet in the widget; the last one selected.
    void mostrar() {
        // The widget holds the first rows of lineas_. With 120 lines kept and 100 shown, mid(100)
        // adds the last 20 and row 119 is selected.
        const int ya = v_.LsRes->count();
        if (ya < lineas_.size()) {
            v_.LsRes->addItems(lineas_.mid(ya));
            v_.LsRes->setCurrentRow(v_.LsRes->count() - 1);
        }
        v_.LsRes->repaint();
        v_.LbTabla->repaint();
        reloj_.restart();
    }

private:
    Buscar& v_;
    QStringList lineas_;
    QElapsedTimer reloj_;
};

Buscar::Buscar(QWidget* padre) : QDialog(padre) {
    setObjectName(QStringLiteral("Buscar"));
    setWindowTitle(QStringLiteral("Buscar ..."));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);

    auto* raiz = new QVBoxLayout(this);
    Lb[0] = new QLabel(QStringLiteral("Información que se desea buscar"), this);
    Lb[0]->setObjectName(QStringLiteral("Lb0"));
    raiz->addWidget(Lb[0]);
    auto* fila = new QHBoxLayout;
    Cmp[0] = new QLineEdit(this);
    Cmp[0]->setObjectName(QStringLiteral("Cmp0"));
    // The filter sees Enter and Esc before the text box does; keyPressEvent of the dialog ignores
    // both on purpose.
    Cmp[0]->installEventFilter(this);
    fila->addWidget(Cmp[0], 1);
    CmOp[1] = new QPushButton(QStringLiteral("&Buscar"), this);
    CmOp[0] = new QPushButton(QStringLiteral("&Salir"), this);
    // Buttons in a dialog are auto-default unless told otherwise, and Enter could then press one
    // of them.
    for (QPushButton* b : CmOp) b->setAutoDefault(false);
    fila->addWidget(CmOp[1]);
    fila->addWidget(CmOp[0]);
    raiz->addLayout(fila);
    Lb[1] = new QLabel(QStringLiteral("Valores encontrados"), this);
    Lb[1]->setObjectName(QStringLiteral("Lb1"));
    raiz->addWidget(Lb[1]);
    LsRes = new QListWidget(this);
    LsRes->setObjectName(QStringLiteral("LsRes"));
    QFont fija(QStringLiteral("Courier New"), 9);
    // If Courier New is not installed, the hint asks for another typewriter font, which the padded
    // name column needs to line up.
    fija.setStyleHint(QFont::TypeWriter);
    LsRes->setFont(fija);
    LsRes->setUniformItemSizes(true);
    LsRes->setSelectionMode(QAbstractItemView::SingleSelection);
    LsRes->setEditTriggers(QAbstractItemView::NoEditTriggers);
    LsRes->setMinimumSize(640, 300);
    raiz->addWidget(LsRes, 1);
    LbTabla = new QLabel(this);
    LbTabla->setObjectName(QStringLiteral("LbTabla"));
    raiz->addWidget(LbTabla);

    connect(CmOp[0], &QPushButton::clicked, this, &QDialog::reject);
    connect(CmOp[1], &QPushButton::clicked, this, &Buscar::OpBuscar);

    // The shared pointers are read at each search, not when the window is built, and a null one is
    // left out.
    basesDatos = [] {
        std::vector<db::Database*> r;
        if (shell::DbGen) r.push_back(shell::DbGen);
        if (shell::DbApl) r.push_back(shell::DbApl);
        return r;
    };

    LbTabla->clear();
    shell::FormatoFormulario(this, 0, 0, true, true);
    ui::cursorNormal();
}

Buscar::~Buscar() = default;

void Buscar::OpBuscar() {
    const QString texto = Cmp[0]->text().trimmed();
    if (texto.isEmpty()) {
        ui::informar(QStringLiteral("Se ha de informar el valor que se desea buscar."));
        Cmp[0]->setFocus();
        return;
    }
    const QString buscado = texto.toUpper();
    LbTabla->clear();
    LsRes->clear();
    {
        Lista lista(*this);
        for (db::Database* bd : basesDatos())
            BuscarValor(*bd, buscado, lista, objectName());
        // Lines that came within the last 100 ms are still only in lineas_; without this call they
        // would be lost, and the count below could report no hits.
        lista.mostrar();
    }
    LbTabla->clear();
    ui::cursorNormal();
    if (LsRes->count() > 0) {
        // mostrar left the last line selected; the finished list starts from its first hit.
        LsRes->setCurrentRow(0);
        LsRes->setFocus();
    } else {
        ui::informar(QStringLiteral("El valor a buscar no se ha encontrado."));
        Cmp[0]->setFocus();
    }
}

// Returning true ends the key's journey here, so neither the text box nor the dialog handles it a
// second time.
bool Buscar::eventFilter(QObject* objeto, QEvent* evento) {
    if (objeto == Cmp[0] && evento->type() == QEvent::KeyPress) {
        const int tecla = static_cast<QKeyEvent*>(evento)->key();
        if (tecla == Qt::Key_Return || tecla == Qt::Key_Enter) {
            OpBuscar();
            return true;
        }
        if (tecla == Qt::Key_Escape) {
            reject();
            return true;
        }
    }
    return QDialog::eventFilter(objeto, evento);
}

// QDialog itself would close on Esc and press a default button on Enter; accepting these keys
// without calling the base class prevents both.
void Buscar::keyPressEvent(QKeyEvent* e) {
    switch (e->key()) {
    case Qt::Key_F1: shell::MostrarAyuda(); return;
    // Esc closes only from the text; Enter on the list opens nothing.
    case Qt::Key_Escape:
    case Qt::Key_Return:
    case Qt::Key_Enter: e->accept(); return;
    default: QDialog::keyPressEvent(e);
    }
}

}  // namespace tesmira::dbtools
