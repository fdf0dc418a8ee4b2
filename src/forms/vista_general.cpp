#include "forms/vista_general.h"

#include <QEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTableView>

#include "maintenance/carpetas_mnt.h"
#include "maintenance/consultas.h"
#include "maintenance/ventana_mnt.h"
#include "platform/db/basedatos.h"
#include "platform/db/cotejo.h"
#include "platform/ui/cursor_espera.h"
#include "platform/ui/dialogos.h"
#include "platform/ui/twips.h"
#include "shell/errores.h"
#include "shell/excel.h"
#include "shell/temas.h"

namespace tesmira::forms {

namespace {

constexpr int kAnchoCodigo = 1000, kAnchoNif = 1300, kAnchoNombre = 4300, kAnchoCuenta = 600;
constexpr int kAltoFila = 240;
constexpr int kAltoTira = 1350;

const char* const kTitulosFijos[kColumnasFijas] = {"Código", "NIF", "Razón Social / Apellidos y Nombre"};
const char* const kCamposFijos[kColumnasFijas] = {"Codigo", "Nif", "Nombre"};

// The strip over the count columns; the window draws the turned captions into it.
class TiraCabeceras : public QWidget {
public:
    TiraCabeceras(VistaGeneral* v, QWidget* padre) : QWidget(padre), vista_(v) {
        setObjectName(QStringLiteral("PcFich"));
        setAutoFillBackground(true);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setPen(palette().color(QPalette::WindowText));
        QFont f(QStringLiteral("Arial"));
        f.setPixelSize(ui::aPixeles(140));
        p.setFont(f);
        const QFontMetrics m(f);
        const std::vector<QPoint> puntos = vista_->puntosCabeceras();
        for (std::size_t i = 0; i < puntos.size(); ++i) {
            p.save();
            p.translate(puntos[i]);
            p.rotate(-90);
            // The text runs upwards from the point, its cell to the right of it.
            p.drawText(0, m.ascent(), vista_->tablas()[i].titulo);
            p.restore();
        }
    }

private:
    VistaGeneral* vista_;
};

void colorear(QWidget* w, const QColor& texto, const QColor& fondo, QPalette::ColorRole rolFondo = QPalette::Window) {
    QPalette pal = w->palette();
    pal.setColor(QPalette::WindowText, texto);
    pal.setColor(QPalette::Text, texto);
    pal.setColor(rolFondo, fondo);
    w->setAutoFillBackground(true);
    w->setPalette(pal);
}

QLabel* etiqueta(QWidget* padre, const QString& nombre, int x, int y, int an, int al) {
    auto* l = new QLabel(padre);
    l->setObjectName(nombre);
    ui::fijarGeometriaTwips(*l, x, y, an, al);
    return l;
}

}  // namespace

// ---- Model

void ModeloVistaGeneral::ponerFilas(std::vector<FilaVista> filas) {
    beginResetModel();
    filas_ = std::move(filas);
    endResetModel();
}

void ModeloVistaGeneral::ponerTitulos(const std::array<TablaVista, kTablasVista>& tablas) {
    for (int c = 0; c < kColumnasFijas; ++c) titulos_[std::size_t(c)] = QString::fromUtf8(kTitulosFijos[c]);
    for (int i = 0; i < kTablasVista; ++i) titulos_[std::size_t(kColumnasFijas + i)] = tablas[std::size_t(i)].titulo;
}

int ModeloVistaGeneral::rowCount(const QModelIndex& padre) const {
    return padre.isValid() ? 0 : int(filas_.size());
}

int ModeloVistaGeneral::columnCount(const QModelIndex& padre) const {
    return padre.isValid() ? 0 : kColumnasFijas + kTablasVista;
}

QVariant ModeloVistaGeneral::data(const QModelIndex& i, int rol) const {
    if (!i.isValid() || i.row() >= int(filas_.size())) return {};
    const FilaVista& f = filas_[std::size_t(i.row())];
    if (rol == Qt::TextAlignmentRole && i.column() >= kColumnasFijas) return int(Qt::AlignCenter);
    if (rol != Qt::DisplayRole) return {};
    switch (i.column()) {
    case 0: return f.codigo;
    case 1: return f.nif;
    case 2: return f.nombre;
    default: {
        const std::optional<int>& n = f.cuentas[std::size_t(i.column() - kColumnasFijas)];
        return n ? QVariant(*n) : QVariant();
    }
    }
}

QVariant ModeloVistaGeneral::headerData(int seccion, Qt::Orientation o, int rol) const {
    if (o != Qt::Horizontal || rol != Qt::DisplayRole || seccion < 0 || seccion >= columnCount()) return {};
    if (seccion >= kColumnasFijas && !titulosCompletos_) return QString();
    return titulos_[std::size_t(seccion)];
}

// ---- Window

VistaGeneral::VistaGeneral(QWidget* padre) : QDialog(padre) {
    setObjectName(QStringLiteral("VistaGeneral"));
    setModal(true);
    setFont(QFont(QStringLiteral("Arial"), 8));
    ui::fijarTamanoTwips(*this, 14400, 8400);

    lb0 = etiqueta(this, QStringLiteral("lb_0"), 120, 60, 9000, 330);
    QFont negrita = lb0->font();
    negrita.setBold(true);
    negrita.setPointSize(10);
    lb0->setFont(negrita);
    ImBuscar = etiqueta(this, QStringLiteral("ImBuscar"), 12900, 60, 330, 330);
    ImBuscar->setCursor(Qt::PointingHandCursor);
    ImExcel = etiqueta(this, QStringLiteral("ImExcel"), 13350, 60, 900, 330);
    ImExcel->setText(QStringLiteral("Excel"));
    ImExcel->setAlignment(Qt::AlignCenter);
    ImExcel->setFrameShape(QFrame::Box);
    ImExcel->setToolTip(QStringLiteral(" Exportar estos datos a Excel ... "));
    ImExcel->setCursor(Qt::PointingHandCursor);

    PcFich = new TiraCabeceras(this, this);
    ui::fijarGeometriaTwips(*PcFich, 120, 450, kTablasVista * kAnchoCuenta, kAltoTira);

    modelo_ = new ModeloVistaGeneral(this);
    Dg = new QTableView(this);
    Dg->setObjectName(QStringLiteral("Dg"));
    Dg->setModel(modelo_);
    Dg->setSelectionBehavior(QAbstractItemView::SelectItems);
    Dg->setSelectionMode(QAbstractItemView::SingleSelection);
    Dg->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Dg->setTabKeyNavigation(false);
    Dg->verticalHeader()->hide();
    Dg->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    Dg->verticalHeader()->setDefaultSectionSize(ui::aPixeles(kAltoFila));
    Dg->horizontalHeader()->setSectionsClickable(true);
    Dg->horizontalHeader()->setHighlightSections(false);
    ui::fijarGeometriaTwips(*Dg, 120, 450 + kAltoTira, 14160, 5600);
    Dg->installEventFilter(this);
    Dg->viewport()->installEventFilter(this);

    TxDg = etiqueta(this, QStringLiteral("TxDg"), 0, 0, kAnchoCuenta, kAltoFila);
    TxDg->setAlignment(Qt::AlignCenter);
    TxDg->setToolTip(QStringLiteral(" Ver los registros ... "));
    TxDg->setCursor(Qt::PointingHandCursor);
    TxDg->setFrameShape(QFrame::Box);
    TxDg->hide();
    TxDg->installEventFilter(this);

    for (int i = 0; i < 2; ++i) {
        LbMsg[std::size_t(i)] =
            etiqueta(this, QStringLiteral("LbMsg_%1").arg(i), 120, 7500 + i * 300, 14160, 285);
    }
    ImBuscar->installEventFilter(this);
    ImExcel->installEventFilter(this);

    connect(Dg->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int c) {
        if (c >= 0 && c < kColumnasFijas) {
            Refrescar(c);
            Dg->setFocus();
        } else {
            ui::informar(QStringLiteral("No se permite ordenar por esta columna."), QStringLiteral("Información"));
        }
    });
    connect(Dg->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] { CambioCelda(); });
    connect(modelo_, &QAbstractItemModel::modelReset, this, [this] { TxDg->hide(); });
    // The overlay follows its cell when the grid scrolls.
    for (QScrollBar* barra : {Dg->verticalScrollBar(), Dg->horizontalScrollBar()})
        connect(barra, &QScrollBar::valueChanged, this, [this] { CambioCelda(); });

    // Load.
    shell::FormatoFormulario(this, 0, 0, true, true);
    LbMsg[0]->clear();
    LbMsg[1]->clear();
    lb0->setText(QStringLiteral("Vista general de todos los códigos de QOR"));
    CargarTablasSubregistros();
    modelo_->ponerTitulos(tablas_);
    Dg->setColumnWidth(0, ui::aPixeles(kAnchoCodigo));
    Dg->setColumnWidth(1, ui::aPixeles(kAnchoNif));
    Dg->setColumnWidth(2, ui::aPixeles(kAnchoNombre));
    for (int i = 0; i < kTablasVista; ++i) Dg->setColumnWidth(kColumnasFijas + i, ui::aPixeles(kAnchoCuenta));
    ImBuscar->setPixmap(shell::MenuConIconos::instancia().imagen(shell::ImagenTema::ImBuscar));
    colorear(PcFich, shell::ColorTexto, shell::ColorFondo2);
    colorear(Dg, shell::ColorTexto2, shell::ColorFondo3, QPalette::Base);
    for (QLabel* l : LbMsg) colorear(l, Qt::white, shell::ColorResalte);
    colorear(TxDg, Qt::white, shell::ColorResalte);
}

VistaGeneral::~VistaGeneral() = default;

void VistaGeneral::CargarTablasSubregistros() {
    tablas_ = {{
        {QStringLiteral("Socios"), QStringLiteral("Socios"), 0},
        {QStringLiteral("Modulos Empresariales"), QStringLiteral("Mód.Empresariales"), 1},
        {QStringLiteral("Modulos Agrarios"), QStringLiteral("Mód.Agrarios"), 2},
        {QStringLiteral("Actividades Directas"), QStringLiteral("Act. Directas"), 3},
        {QStringLiteral("Iva"), QStringLiteral("I.V.A."), 4},
        {QStringLiteral("ClientesProveedores"), QStringLiteral("Clientes-Prov."), 5},
        {QStringLiteral("Conceptos"), QStringLiteral("Conceptos"), 6},
        {QStringLiteral("Bienes Inversion"), QStringLiteral("Bienes Inversión"), 7},
        {QStringLiteral("Datos 214"), QStringLiteral("No Residentes"), -1},
        {QStringLiteral("IGIC"), QStringLiteral("I.G.I.C."), 9},
        {QStringLiteral("Representantes"), QStringLiteral("Representantes"), 8},
        {QStringLiteral("Perceptores190"), QStringLiteral("Perceptores 190"), 10},
    }};
}

db::Database* VistaGeneral::bases(db::Database** gen) const {
    const mnt::BasesDatosMnt b = mnt::basesDatosMnt();
    if (gen) *gen = b.gen;
    return b.apl;
}

QString VistaGeneral::ConsultarRecuentos(int k) {
    if (k < 0 || k >= kColumnasFijas) k = 0;
    const QString titulo = QString::fromUtf8(kTitulosFijos[k]);
    ImBuscar->setToolTip(QStringLiteral(" Buscar registro por  '") + titulo + QStringLiteral("' "));
    setWindowTitle(QStringLiteral("Vista General (ordenado por ") + titulo + QLatin1Char(')'));
    db::Database* gen = nullptr;
    db::Database* apl = bases(&gen);
    if (!apl || !gen) return {};
    // One pass per table grouped by code instead of a subquery per taxpayer; a
    // taxpayer without rows in a table gets Null, an empty cell.
    QString columnas, uniones;
    for (int i = 0; i < kTablasVista; ++i) {
        const QString t = QStringLiteral("t%1").arg(i);
        columnas += QStringLiteral(", %1.n AS C%2").arg(t).arg(i);
        uniones += QStringLiteral(" LEFT JOIN (SELECT Codigo, COUNT(Codigo) AS n FROM ") +
                   apl->table(tablas_[std::size_t(i)].tabla) + QStringLiteral(" GROUP BY Codigo) ") + t +
                   QStringLiteral(" ON ") + t + QStringLiteral(".Codigo = c.Codigo");
    }
    const QString orden = k == 2 ? QStringLiteral("Apellido1") : QString::fromLatin1(kCamposFijos[k]);
    return QStringLiteral("SELECT c.Codigo, c.Nif, (IFNULL(c.Apellido1, '') || ' ' || IFNULL(c.Apellido2, '') || ', ' || "
                          "IFNULL(c.Nombre, '')) AS Nombre") +
           columnas + QStringLiteral(" FROM ") + gen->table(QStringLiteral("Contribuyentes")) + QStringLiteral(" c") +
           uniones + QStringLiteral(" WHERE c.Apl1 = 1 ORDER BY c.") + orden;
}

void VistaGeneral::Refrescar(int k) {
    orden_ = (k >= 0 && k < kColumnasFijas) ? k : 0;
    db::Database* apl = bases(nullptr);
    std::vector<FilaVista> filas;
    if (apl) {
        ui::CursorEspera espera;
        try {
            consulta_ = ConsultarRecuentos(orden_);
            db::Recordset rs;
            if (!consulta_.isEmpty()) rs = apl->openRecordset(consulta_, {}, db::RecordsetType::Snapshot);
            while (rs.isOpen() && !rs.eof()) {
                FilaVista f;
                f.codigo = rs.value(0).toString();
                f.nif = rs.value(1).toString();
                f.nombre = rs.value(2).toString();
                for (int i = 0; i < kTablasVista; ++i) {
                    const db::Value v = rs.value(kColumnasFijas + i);
                    if (!v.isNull()) f.cuentas[std::size_t(i)] = int(v.toInt());
                }
                filas.push_back(std::move(f));
                rs.moveNext();
            }
        } catch (...) {
            // A table missing from an old year database: reported, and the grid stays empty.
            filas.clear();
            shell::TratarError(objectName(), QStringLiteral("ConsultarRecuentos()"),
                               shell::errorDe(std::current_exception()));
        }
    }
    const int columna = std::max(0, Dg->currentIndex().column());
    modelo_->ponerFilas(std::move(filas));
    if (modelo_->rowCount() > 0) irAFila(0, columna);
    CambioCelda();
}

std::vector<QPoint> VistaGeneral::puntosCabeceras() const {
    std::vector<QPoint> puntos;
    const int y = PcFich->height() - ui::aPixeles(30);
    int x = ui::aPixeles(45);
    for (int i = 0; i < kTablasVista; ++i) {
        puntos.emplace_back(x, y);
        x += Dg->columnWidth(kColumnasFijas + i);
    }
    return puntos;
}

void VistaGeneral::DibujarCabecerasVista() {
    // The strip stands over the count columns.
    const int x = Dg->x() + Dg->frameWidth() + Dg->columnViewportPosition(kColumnasFijas);
    int ancho = 0;
    for (int i = 0; i < kTablasVista; ++i) ancho += Dg->columnWidth(kColumnasFijas + i);
    PcFich->setGeometry(x, PcFich->y(), ancho, PcFich->height());
    PcFich->update();
}

void VistaGeneral::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    if (activada_) return;
    activada_ = true;
    DibujarCabecerasVista();
    Refrescar(0);
    SituarCodigoVista(tag_);
    Dg->setFocus();
    ui::cursorNormal();
}

void VistaGeneral::irAFila(int fila, int columna) {
    if (modelo_->rowCount() == 0) return;
    fila = std::clamp(fila, 0, modelo_->rowCount() - 1);
    const QModelIndex i = modelo_->index(fila, std::clamp(columna, 0, modelo_->columnCount() - 1));
    Dg->setCurrentIndex(i);
    Dg->scrollTo(i);
}

void VistaGeneral::SituarCodigoVista(const QString& codigo) {
    const int n = modelo_->rowCount();
    if (codigo.isEmpty() || n == 0) return;
    int hallada = n - 1;
    for (int f = 0; f < n; ++f) {
        if (db::compareText(modelo_->fila(f).codigo, codigo) >= 0) {
            hallada = f;
            break;
        }
    }
    irAFila(hallada, std::max(0, Dg->currentIndex().column()));
}

void VistaGeneral::Buscar() {
    const int n = modelo_->rowCount();
    if (n == 0) return;
    const std::optional<QString> valor =
        ui::dialogos().entrada(QStringLiteral("Buscar un registro ..."),
                               ImBuscar->toolTip() + QStringLiteral("\r\r\rIntroducir el valor a buscar:"), QString());
    if (!valor || valor->trimmed().isEmpty()) return;
    const int columna = orden_;
    auto campo = [columna](const FilaVista& f) -> const QString& {
        return columna == 0 ? f.codigo : columna == 1 ? f.nif : f.nombre;
    };
    int hallada = n - 1;
    for (int f = 0; f < n; ++f) {
        if (db::compareText(campo(modelo_->fila(f)), *valor) >= 0) {
            hallada = f;
            break;
        }
    }
    irAFila(hallada, columna);
    Dg->setFocus();
}

void VistaGeneral::CambioCelda() {
    const QModelIndex i = Dg->currentIndex();
    if (!i.isValid() || i.column() < kColumnasFijas) {
        LbMsg[0]->setText(QStringLiteral(" Return o Doble-Click para seleccionar el código"));
        LbMsg[1]->setText(QStringLiteral(" Seleccione con el ratón la cabecera de esta columna para ordenarla."));
        TxDg->hide();
        return;
    }
    const TablaVista& t = tablas_[std::size_t(i.column() - kColumnasFijas)];
    LbMsg[0]->setText(QStringLiteral(" Return para ir a ") + t.titulo);
    const std::optional<int>& n = modelo_->fila(i.row()).cuentas[std::size_t(i.column() - kColumnasFijas)];
    if (!n) {
        LbMsg[1]->clear();
        TxDg->hide();
        return;
    }
    LbMsg[1]->setText(QStringLiteral(" Hay ") + QString::number(*n) + QStringLiteral(" registro(s) de ") + t.titulo +
                      QStringLiteral(" (pulse F4 para verlos ...)"));
    TxDg->setText(QString::number(*n));
    colocarTxDg(i);
    TxDg->show();
    TxDg->raise();
}

void VistaGeneral::colocarTxDg(const QModelIndex& i) {
    const QRect celda = Dg->visualRect(i);
    const QPoint p = Dg->viewport()->mapTo(this, celda.topLeft());
    const int borde = ui::aPixeles(15);
    TxDg->setGeometry(p.x() - borde, p.y() - borde, celda.width() + borde, celda.height() + borde);
}

void VistaGeneral::VerSubregistros(int i) {
    if (i < 0 || i >= kTablasVista) return;
    const int carpeta = tablas_[std::size_t(i)].carpeta;
    const QModelIndex actual = Dg->currentIndex();
    if (carpeta < 0 || !actual.isValid()) return;
    const QString codigo = modelo_->fila(actual.row()).codigo;
    const QString clave = mnt::BrwCarpeta(carpeta, codigo);
    if (clave.isEmpty()) return;
    // The browse may have changed rows; the grid is read again on the same cell.
    const int columna = actual.column();
    Refrescar(orden_);
    SituarCodigoVista(codigo);
    irAFila(Dg->currentIndex().row(), columna);
    DevolverRegistro(clave);
}

void VistaGeneral::DevolverRegistro(const QString& clave) {
    const QModelIndex actual = Dg->currentIndex();
    if (!actual.isValid()) return;
    QString pestana = QStringLiteral("E");
    if (actual.column() >= kColumnasFijas) {
        const int carpeta = tablas_[std::size_t(actual.column() - kColumnasFijas)].carpeta;
        // The non-resident data has no tab to go to.
        if (carpeta < 0) return;
        pestana = QString::number(carpeta);
    }
    if (mnt::VentanaMnt* e = mnt::EntradaDatos()) {
        if (QLabel* im = e->findChild<QLabel*>(QStringLiteral("Im_0")))
            im->setProperty("Tag", pestana + QLatin1Char(',') + modelo_->fila(actual.row()).codigo +
                                       QLatin1Char(',') + clave);
    }
    accept();
}

QString VistaGeneral::ExportarExcel() {
    if (modelo_->rowCount() == 0) return {};
    irAFila(0, std::max(0, Dg->currentIndex().column()));
    const QString mensaje = LbMsg[0]->text();
    modelo_->ponerTitulosCompletos(true);
    const QString ruta = shell::GridToExcel(*Dg, windowTitle(), QString(), LbMsg[0], shell::ColorApl);
    modelo_->ponerTitulosCompletos(false);
    LbMsg[0]->setText(mensaje);
    return ruta;
}

bool VistaGeneral::eventFilter(QObject* objeto, QEvent* evento) {
    if (objeto == Dg && evento->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(evento);
        const int columna = std::max(0, Dg->currentIndex().column());
        const bool ctrl = k->modifiers() & Qt::ControlModifier;
        switch (k->key()) {
        case Qt::Key_Escape: reject(); return true;
        case Qt::Key_Home:
            if (!ctrl) break;
            irAFila(0, columna);
            return true;
        case Qt::Key_End:
            if (!ctrl) break;
            irAFila(modelo_->rowCount() - 1, columna);
            return true;
        case Qt::Key_Return:
        case Qt::Key_Enter: DevolverRegistro(QStringLiteral("0")); return true;
        case Qt::Key_F4: VerSubregistros(Dg->currentIndex().column() - kColumnasFijas); return true;
        default: break;
        }
    } else if (objeto == Dg->viewport() && evento->type() == QEvent::MouseButtonDblClick) {
        QMetaObject::invokeMethod(this, [this] { DevolverRegistro(QStringLiteral("0")); }, Qt::QueuedConnection);
    } else if (evento->type() == QEvent::MouseButtonRelease &&
               static_cast<QMouseEvent*>(evento)->button() == Qt::LeftButton) {
        if (objeto == TxDg) {
            VerSubregistros(Dg->currentIndex().column() - kColumnasFijas);
            if (isVisible()) Dg->setFocus();
            return true;
        }
        if (objeto == ImExcel) {
            ExportarExcel();
            return true;
        }
        if (objeto == ImBuscar) {
            Buscar();
            return true;
        }
    } else if (objeto == Dg && evento->type() == QEvent::Resize) {
        if (TxDg->isVisible()) colocarTxDg(Dg->currentIndex());
    }
    return QDialog::eventFilter(objeto, evento);
}

}  // namespace tesmira::forms
