/*
 * Runs the common window of the entry generators: header fields, a grid of generated rows and a
 * few buttons. Confirming the taxpayer code loads its concepts, confirming the activity enables
 * the generation button, generated rows go to filas_ and the grid through mostrarFilas, and
 * OpGrabar writes filas_ under a header read from the fields at that moment. Going back to the
 * code field discards all this and starts again. The layout in diseno_ decides which fields,
 * columns and buttons a window has and how its concept list behaves.
 */
#include "entries/generador_mov.h"

#include <QApplication>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QTableView>

#include "entries/buscar_mov.h"
#include "entries/campos_mov.h"
#include "entries/grabar_mov.h"
#include "maintenance/brw_llamada.h"
#include "maintenance/consultas.h"
#include "maintenance/teclas_mnt.h"
#include "platform/text/formato.h"
#include "platform/ui/cursor_espera.h"
#include "platform/ui/dialogos.h"
#include "platform/ui/twips.h"
#include "shell/ajustes.h"
#include "shell/errores.h"
#include "shell/opciones.h"
#include "shell/temas.h"
#include "shell/utilidades.h"

namespace tesmira::entries {

namespace {

const QString kInformacion = QStringLiteral("Información");
const QString kResto = QStringLiteral("Resto Movimientos");
const QString kGeneral = QStringLiteral("General");
// Twips for one line of the concept list; mostrarConceptos multiplies it by the number of items.
constexpr int kAltoFilaLista = 195;

// Fields that only show looked-up text. They are disabled on construction, and habilitar keeps
// them so whatever state it is asked for.
bool esVisualizacion(int i) { return i == gen::Nombre || i == gen::DesActividad || i == gen::NombreCli; }

// Fields that reiniciar sets to "0,00" instead of leaving blank.
bool esImporte(int i) {
    return i == gen::Importe || i == gen::PorcentajeIva || i == gen::PorcentajeRec || i == gen::Retencion;
}

}  // namespace

// ---------------------------------------------------------------- the grid's rows

ModeloGenerados::ModeloGenerados(QStringList columnas, QObject* padre)
    : QAbstractTableModel(padre), columnas_(std::move(columnas)) {}

// A valid parent is a cell, and cells of a table have no children; Qt expects 0 there.
int ModeloGenerados::rowCount(const QModelIndex& padre) const {
    return padre.isValid() ? 0 : int(filas_.size());
}

int ModeloGenerados::columnCount(const QModelIndex& padre) const { return padre.isValid() ? 0 : int(columnas_.size()); }

QVariant ModeloGenerados::data(const QModelIndex& i, int rol) const {
    if (!i.isValid()) return {};
    if (rol == Qt::DisplayRole) return texto(i.row(), i.column());
    // Dates and descriptions on the left, amounts on the right.
    if (rol == Qt::TextAlignmentRole)
        return QVariant::fromValue(i.column() < 2 || columnas_.value(i.column()) == QStringLiteral("Descripción")
                                       ? Qt::Alignment(Qt::AlignLeft | Qt::AlignVCenter)
                                       : Qt::Alignment(Qt::AlignRight | Qt::AlignVCenter));
    return {};
}

QVariant ModeloGenerados::headerData(int seccion, Qt::Orientation o, int rol) const {
    if (rol != Qt::DisplayRole) return {};
    if (o == Qt::Horizontal) return columnas_.value(seccion);
    return {};
}

Qt::ItemFlags ModeloGenerados::flags(const QModelIndex& i) const {
    return i.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

void ModeloGenerados::ponerFilas(std::vector<QStringList> filas) {
    // The exchange has to happen between these two calls, so that attached views drop their
    // indexes into the old rows.
    beginResetModel();
    filas_ = std::move(filas);
    endResetModel();
}

void ModeloGenerados::vaciarTextos() {
    for (QStringList& f : filas_)
        for (QString& t : f) t.clear();
    // The rows stay and only their texts go, so a data change is enough and no reset is needed.
    // With no rows there would be no valid corner indexes to report.
    if (!filas_.empty()) emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
}

QString ModeloGenerados::texto(int fila, int columna) const {
    if (fila < 0 || fila >= int(filas_.size())) return {};
    return filas_[std::size_t(fila)].value(columna);
}

// ---------------------------------------------------------------- bindings

QList<mnt::DefinicionCampo> DefineCampos(const DisenoGenerador& d) {
    struct Fila {
        int indice;
        const char* columna;
        const char* tipo;
    };
    // Display fields (1, 3, 10) take a text type so that the framework gives them a
    // box; they are never entered.
    static const Fila kFilas[] = {
        {gen::Codigo, "Codigo", "A09  "},          {gen::Nombre, "", "A50  "},
        {gen::TipoActividad, "TipoActividad", "LA1  "}, {gen::DesActividad, "", "A50  "},
        {gen::FechaI, "FechaI", "F05  "},          {gen::FechaF, "FechaF", "F05  "},
        {gen::NumConcepto, "NumConcepto", "N02  "}, {gen::Concepto, "Concepto", "A15  "},
        {gen::Descripcion, "Descripcion", "A50  "}, {gen::Nif, "NifClienteProveedor", "A09  "},
        {gen::NombreCli, "", "A50  "},             {gen::Importe, "Importe", "D1302"},
        {gen::PorcentajeIva, "PorcentajeIva", "D0202"}, {gen::PorcentajeRec, "PorcentajeRec", "D0202"},
        {gen::ClaseMov, "ClaseMov", "LA1  "},      {gen::RegimenIva, "RegimenIva", "LA1  "},
        {gen::Retencion, "Retencion", "D1302"},
    };
    QList<mnt::DefinicionCampo> r;
    for (const Fila& f : kFilas) {
        // The table serves every generator; a window binds only the fields its layout names, in
        // the order of this table.
        if (!d.campos.contains(f.indice)) continue;
        QString columna = QString::fromLatin1(f.columna);
        QString tipo = QString::fromLatin1(f.tipo);
        int ayuda = f.indice;
        QString lista = QStringLiteral("@");
        // The place of the start date can hold a day number instead: it is then bound to the
        // column Dias as a number and without a help index.
        if (f.indice == gen::Dias && d.diasEnCampo4) {
            columna = QStringLiteral("Dias");
            tipo = QStringLiteral("N02  ");
            ayuda = 0;
        }
        // letraActividad compares these three texts and confirmarCodigo writes "Directa", so a
        // change here has to be made there too.
        if (f.indice == gen::TipoActividad) lista = QStringLiteral("****03Directa|D|Mod.Empre.|E|Mod.Agraria|A");
        if (f.indice == gen::ClaseMov) lista = QStringLiteral("****") + d.filasClase + AsignaListaMov(QStringLiteral("CLASEMOV"));
        if (f.indice == gen::RegimenIva) lista = QStringLiteral("****05") + AsignaListaMov(QStringLiteral("REGIMEN"));
        r << mnt::DefineCampo(ayuda, f.indice, columna, tipo, lista);
    }
    return r;
}

QString TextoRegimenGenerador(const QString& codigo) {
    // The regime list's own texts; any code outside it counts as the agrarian regime.
    return mnt::BuscarTextoDeLista(QStringLiteral("****05") + AsignaListaMov(QStringLiteral("REGIMEN")), codigo.trimmed())
        .value_or(QStringLiteral("Agricultura y pesca"));
}

// ---------------------------------------------------------------- construction

GeneradorMov::GeneradorMov(const DisenoGenerador& diseno, QWidget* padre)
    : mnt::VentanaMnt(diseno.nombre, DefineCampos(diseno), padre, [&diseno] {
          // This runs while the base class is being built, before the member diseno_ exists, so it
          // must read the constructor's parameter.
          mnt::DisenoMnt d;
          d.operaciones = {};
          d.lbCod = false;
          d.imBrw = true;
          d.ancho = diseno.ancho;
          d.alto = diseno.alto;
          return d;
      }()),
      diseno_(diseno) {
    setWindowTitle(diseno.titulo);
    // The maintenance controls these windows do not have.
    for (int i = 0; i < kCarpetas; ++i) {
        Carpeta[i]->hide();
        LbMnt[i]->hide();
    }
    for (int i = 0; i < kNavegaciones; ++i) {
        LbMov[i]->hide();
        ImMov[i]->hide();
    }
    if (LbZeb) LbZeb->hide();
    if (LsCmp) LsCmp->setFocusPolicy(Qt::ClickFocus);
    for (int i : diseno_.campos)
        if (esVisualizacion(i))
            if (QWidget* w = Cmp(i)) {
                w->setEnabled(false);
                w->setFocusPolicy(Qt::NoFocus);
            }

    List1 = new QListWidget(this);
    List1->setObjectName(QStringLiteral("List1"));
    List1->setFocusPolicy(Qt::ClickFocus);
    List1->hide();
    List1->installEventFilter(this);
    connect(List1, &QListWidget::itemDoubleClicked, this, [this] { operacion([this] { elegirConcepto(); }); });

    LbRejilla = new QLabel(QStringLiteral("MOVIMIENTOS  GENERADOS"), this);
    LbRejilla->setObjectName(QStringLiteral("LbRejilla"));
    LbRejilla->setAlignment(Qt::AlignCenter);
    LbRejilla->setFrameShape(QFrame::Panel);
    modelo_ = new ModeloGenerados(diseno_.columnas, this);
    DbGrid = new QTableView(this);
    DbGrid->setObjectName(QStringLiteral("DbGrid"));
    DbGrid->setModel(modelo_);
    DbGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DbGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    DbGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    DbGrid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    DbGrid->verticalHeader()->setDefaultSectionSize(ui::aPixeles(240));
    DbGrid->verticalHeader()->hide();
    DbGrid->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    DbGrid->setEnabled(false);
    colocarRejilla(120, 3900, diseno_.ancho - 1800, diseno_.alto - 4500);

    // The position of a title fixes what its button does in accionBoton: 0 leaves, 1 saves,
    // botonGenerar generates and the others go to OpBoton.
    for (int b = 0; b < diseno_.botones.size() && b < kBotones; ++b) {
        auto* p = new QPushButton(diseno_.botones[b], this);
        p->setObjectName(QStringLiteral("CmOp_%1").arg(b));
        p->setAutoDefault(false);
        p->installEventFilter(this);
        connect(p, &QPushButton::clicked, this, [this, b] { pulsar(b); });
        CmOp[std::size_t(b)] = p;
    }
    // Default places: a column right of the grid, the generation first.
    // Tab (and Enter after the last field) reaches them in the same order.
    int y = 3900;
    QPushButton* anterior = nullptr;
    // botonGenerar can be one of the numbers that follow it, so the property "colocado" keeps a
    // button from being placed twice. With botonGenerar 2 the order is 2, 3, 1, 0; buttons the
    // window lacks leave no gap.
    for (int b : {diseno_.botonGenerar, 3, 2, 1, 0}) {
        QPushButton* p = b >= 0 && b < kBotones ? CmOp[std::size_t(b)] : nullptr;
        if (!p || p->property("colocado").toBool()) continue;
        p->setProperty("colocado", true);
        ui::fijarGeometriaTwips(*p, diseno_.ancho - 1500, y, 1300, 480);
        y += 600;
        if (anterior) setTabOrder(anterior, p);
        anterior = p;
    }
}

GeneradorMov::~GeneradorMov() = default;

void GeneradorMov::colocar(int i, const QString& titulo, int x, int y, int ancho) {
    colocarCampo(i, x, y, ancho, 300);
    if (titulo.isEmpty()) return;
    auto* lb = new QLabel(titulo, this);
    lb->setObjectName(QStringLiteral("LbTitCmp_%1").arg(i));
    // The title sits just above its field and gets at least 900 twips, so that a narrow field does
    // not cut it short.
    ui::fijarGeometriaTwips(*lb, x, y - 230, std::max(ancho, 900), 225);
}

QGroupBox* GeneradorMov::grupo(const QString& titulo, int x, int y, int ancho, int alto) {
    auto* g = new QGroupBox(titulo, this);
    g->setFocusPolicy(Qt::NoFocus);
    ui::fijarGeometriaTwips(*g, x, y, ancho, alto);
    // The box is only a frame and not the parent of the fields inside it; without this it could
    // cover them.
    g->lower();
    return g;
}

void GeneradorMov::colocarRejilla(int x, int y, int ancho, int alto) {
    ui::fijarGeometriaTwips(*LbRejilla, x, y, ancho, 270);
    ui::fijarGeometriaTwips(*DbGrid, x, y + 270, ancho, alto - 270);
}

// ---------------------------------------------------------------- load and activation

bool GeneradorMov::AbrirFicheros() {
    db::Database* apl = baseEjercicio();
    if (!apl) return false;
    for (const QString& tabla : {QStringLiteral("Conceptos"), QStringLiteral("ClientesProveedores")}) {
        // Refers to the member that belongs to the table, so the assignment inside the retry opens
        // the window's own recordset.
        db::Recordset& rs = tabla == QLatin1String("Conceptos") ? conceptosRs_ : clientes_;
        if (shell::Reintentando(Name(), QStringLiteral("AbrirFicheros%()"), tabla,
                                [&] { rs = apl->openTable(tabla, QStringLiteral("Principal")); }) != shell::kHecho)
            return false;
    }
    // Set only once both tables are open; a failed opening returns earlier and leaves it as it
    // was.
    apl_ = apl;
    return true;
}

void GeneradorMov::alCargar() {
    // The shared layout shows the year label; these windows have none.
    if (LbZeb) LbZeb->hide();
    for (int i : {gen::Nombre, gen::DesActividad, gen::NombreCli})
        if (QWidget* w = Cmp(i)) {
            QPalette p = w->palette();
            p.setColor(QPalette::Text, shell::ColorTexto2);
            p.setColor(QPalette::Base, shell::ColorFondo3);
            // These fields stay disabled, and Qt paints disabled widgets with their own colour
            // group, so the colours have to be set in both.
            p.setColor(QPalette::Disabled, QPalette::Text, shell::ColorTexto2);
            p.setColor(QPalette::Disabled, QPalette::Base, shell::ColorFondo3);
            w->setPalette(p);
        }
    QPalette p = DbGrid->palette();
    p.setColor(QPalette::Text, shell::ColorTexto2);
    p.setColor(QPalette::Base, shell::ColorFondo3);
    DbGrid->setPalette(p);
}

void GeneradorMov::Form_Activate() {
    if (!ficherosAbiertos()) {
        Descargar();
        return;
    }
    if (tieneCampo(gen::RegimenIva)) ponerTexto(gen::RegimenIva, kGeneral);
    if (tieneCampo(gen::ClaseMov)) ponerTexto(gen::ClaseMov, kResto);
    alActivar();
    // Form_Unload stored this code. It is offered but not confirmed: the focus goes to the code
    // field, whose entry runs reiniciar, and that leaves the code itself in place. The user still
    // has to press Enter to load the taxpayer.
    ponerTexto(gen::Codigo,
               shell::LeerIni(shell::FicheroIni, QStringLiteral("General"), QStringLiteral("UltimoCodigoQOR")).trimmed());
    if (CmOp[1]) CmOp[1]->setEnabled(false);
    ui::cursorNormal();
    focoCampo(gen::Codigo);
}

// Returns the window to its state before a taxpayer is confirmed. Every field but the code gets
// its starting value and is disabled, the activity number is forgotten and the generated rows are
// dropped; the later confirmation steps enable again what they need.
void GeneradorMov::reiniciar() {
    for (int i : diseno_.campos) {
        if (i == gen::Codigo) continue;
        QString t;
        if (esImporte(i)) t = QStringLiteral("0,00");
        if (i == gen::Dias && diseno_.diasEnCampo4) t = QStringLiteral("0");
        if (i == gen::ClaseMov) t = kResto;
        if (i == gen::RegimenIva) t = kGeneral;
        ponerTexto(i, t);
        if (QWidget* w = Cmp(i)) w->setEnabled(false);
    }
    if (QWidget* w = Cmp(gen::DesActividad)) w->setProperty("Tag", QString());
    contadorActividad_ = 0;
    // Starts at 1 so that button 0, which leaves the window, remains usable.
    for (int b = 1; b < kBotones; ++b)
        if (CmOp[std::size_t(b)]) CmOp[std::size_t(b)]->setEnabled(false);
    filas_.clear();
    modelo_->vaciarTextos();
    DbGrid->setEnabled(false);
    alReiniciar();
}

void GeneradorMov::habilitar(const QList<int>& campos, bool estado) {
    for (int i : campos)
        if (QWidget* w = Cmp(i)) w->setEnabled(estado && !esVisualizacion(i));
}

// ---------------------------------------------------------------- focus

void GeneradorMov::Cmp_GotFocus(int i) {
    mnt::EntrarCampo(*this, i);
    // Reaching the code field by any route starts over, so rows that were generated but not saved
    // are lost here.
    if (i == gen::Codigo) reiniciar();
    if (i == gen::NumConcepto)
        mostrarConceptos(diseno_.listaAlEntrar, false);
    else
        List1->hide();
}

void GeneradorMov::Cmp_LostFocus(int i) { mnt::SalirCampo(*this, i); }

mnt::ValorAGrabar GeneradorMov::ConversionCampo(int i) const {
    // Dates are judged by their own entry and by the generation.
    if (i == gen::FechaI && !diseno_.diasEnCampo4) return {};
    if (i == gen::FechaF) return {};
    // With diasEnCampo4 the place of the start date holds a day number, which is converted like an
    // ordinary field.
    return mnt::VentanaMnt::ConversionCampo(i);
}

// ---------------------------------------------------------------- keys

void GeneradorMov::Form_KeyDown(int& tecla, Qt::KeyboardModifiers mods) { (void)tecla, (void)mods; }

void GeneradorMov::Cmp_KeyDown(int i, int& tecla, Qt::KeyboardModifiers mods) {
    // Enter on the numeric keypad carries this modifier; without removing it the comparisons with
    // NoModifier below would fail.
    const Qt::KeyboardModifiers m = mods & ~Qt::KeypadModifier;
    const bool listaVisible = LsCmp && LsCmp->isVisible();
    const bool conceptosVisible = List1->isVisible();
    // With no list open, Down counts as Enter, so it also runs the confirmations below. With one
    // open, it moves the focus into that list, the field's own list before the concepts.
    if (tecla == Qt::Key_Down && !listaVisible && !conceptosVisible) tecla = Qt::Key_Return;
    if (tecla == Qt::Key_Down) {
        (listaVisible ? static_cast<QWidget*>(LsCmp) : List1)->setFocus(Qt::OtherFocusReason);
        tecla = 0;
        return;
    }
    const mnt::DefinicionCampo* d = modelo().definicion(i);
    // Fields of type L take their text from a coded list, and Delete would leave them with a text
    // that is not in it.
    if (tecla == Qt::Key_Delete && d && d->tipo.letra() == QLatin1Char('L')) {
        tecla = 0;
        return;
    }
    // The shortcut is consumed in every field but opens the concepts only from the concept number.
    if (tecla == Qt::Key_L && m == Qt::ControlModifier) {
        tecla = 0;
        if (i == gen::NumConcepto) mostrarConceptos(diseno_.listaAtajo, true);
        return;
    }
    if ((tecla == Qt::Key_Return || tecla == Qt::Key_Enter) && m == Qt::NoModifier) {
        tecla = 0;
        // These four fields look something up before the focus moves, and each decides where it
        // goes. The others are offered to alIntro first; only when it answers false does Enter
        // simply go to the next field.
        if (i == gen::Codigo) return confirmarCodigo();
        if (i == gen::TipoActividad) return confirmarActividad();
        if (i == gen::NumConcepto) return confirmarConcepto();
        if (i == gen::Nif) return confirmarNif();
        if (alIntro(i)) return;
        int siguiente = Qt::Key_Return;
        mnt::MoverSegunTecla(Cmp(i), siguiente, Qt::NoModifier);
        return;
    }
    if (tecla == Qt::Key_Escape && m == Qt::NoModifier) {
        tecla = 0;
        salir();
        return;
    }
    mnt::MoverSegunTecla(Cmp(i), tecla, mods);
}

void GeneradorMov::Cmp_KeyPress(int i, QChar& c) {
    if (i == gen::Codigo && !CaracterCodigoMov(c)) c = QChar();
}

void GeneradorMov::LsCmp_Elegido(int i) {
    // The activity kind waits for Enter, which opens its browse.
    if (i == gen::TipoActividad) return;
    mnt::VentanaMnt::LsCmp_Elegido(i);
}

// ---------------------------------------------------------------- taxpayer and activity

void GeneradorMov::LlegirConceptos(const QString& codigo) {
    // Defaults come first, blank descriptions with every flag "Sí", and the row is read into a
    // separate copy. If the reading fails, the concepts of the previous taxpayer are gone and no
    // half-read set takes their place.
    conceptos_ = ConceptosMov{};
    for (auto& k : conceptos_) k.RentaIngreso = k.RentaGasto = k.IVAIngreso = k.IVAGasto = k.Ingreso347 = k.Gasto347 = QStringLiteral("Sí");
    ConceptosMov leidos;
    if (shell::Reintentando(Name(), QStringLiteral("LLegirConceptos"), QStringLiteral("Conceptos"),
                            [&] { leidos = entries::LlegirConceptos(*apl_, codigo); }) != shell::kHecho)
        return;
    // Numbers above entradasConceptos keep the defaults even when the taxpayer's row describes
    // them.
    for (int n = 1; n <= diseno_.entradasConceptos && n < int(leidos.size()); ++n) conceptos_[std::size_t(n)] = leidos[std::size_t(n)];
}

void GeneradorMov::confirmarCodigo() {
    const QString codigo = texto(gen::Codigo).trimmed();
    // Has to come first: the recordset read below, rsContribuyentes, is taken to stand on this
    // taxpayer's row. If the call answers false, nothing is loaded and the activity field stays
    // disabled.
    if (!SituarCodigoMov(codigo, Name(), QStringLiteral("Cmp_KeyDown"))) return;
    LlegirConceptos(codigo);
    db::Recordset& rs = *mnt::basesDatosMnt().rsContribuyentes;
    ponerTexto(gen::Nombre, NombreContribuyenteMov(rs));
    alElegirContribuyente(rs);
    Cmp(gen::TipoActividad)->setEnabled(true);
    ponerTexto(gen::TipoActividad, QStringLiteral("Directa"));
    focoCampo(gen::TipoActividad);
}

bool GeneradorMov::BuscarActividades() {
    const auto a = entries::BuscarActividades(*apl_, texto(gen::Codigo), texto(gen::TipoActividad), this, Name()).elegida;
    if (!a) return false;
    // The number is held twice, here for cabecera and as the Tag of the description field;
    // reiniciar clears both, so they must change together.
    contadorActividad_ = a->contador;
    Cmp(gen::DesActividad)->setProperty("Tag", QString::number(a->contador));
    ponerTexto(gen::DesActividad, a->descripcion);
    if (tieneCampo(gen::RegimenIva)) ponerTexto(gen::RegimenIva, TextoRegimenGenerador(a->regimen));
    return true;
}

void GeneradorMov::confirmarActividad() {
    if (!BuscarActividades()) {
        focoCampo(gen::TipoActividad);
        return;
    }
    // Enabled only now, because the rows are saved under the number of the activity just chosen.
    if (CmOp[std::size_t(diseno_.botonGenerar)]) CmOp[std::size_t(diseno_.botonGenerar)]->setEnabled(true);
    alElegirActividad();
}

QString GeneradorMov::letraActividad() const {
    const QString t = texto(gen::TipoActividad).trimmed().toUpper();
    if (t == QLatin1String("MOD.AGRARIA")) return QStringLiteral("A");
    if (t == QLatin1String("MOD.EMPRE.")) return QStringLiteral("E");
    // Any other text, a blank one included, counts as "D".
    return QStringLiteral("D");
}

// ---------------------------------------------------------------- concepts

QString GeneradorMov::descripcionConcepto(int n) const {
    if (n < 1 || n >= int(conceptos_.size())) return {};
    const ConceptoMov& k = conceptos_[std::size_t(n)];
    return ladoGasto() ? k.DescripcionGasto : k.DescripcionIngreso;
}

int GeneradorMov::CargarListaConceptos() {
    const QStringList items = ListaConceptos(conceptos_, ladoGasto(), diseno_.entradasConceptos);
    List1->clear();
    List1->addItems(items);
    return int(items.size());
}

// Shows the list in two ways. On entering the number field it opens below that field and leaves
// the focus there, so the user can go on typing; from the shortcut it opens below the description,
// takes the focus and reports when there is nothing to show.
void GeneradorMov::mostrarConceptos(const AnchoLista& ancho, bool enfocar) {
    const int n = CargarListaConceptos();
    if (n == 0) {
        List1->hide();
        if (enfocar) ui::informar(QStringLiteral("No existen conceptos a presentar."), kInformacion);
        return;
    }
    const QRect f6 = ui::aTwips(Cmp(gen::NumConcepto)->geometry());
    QWidget* bajo = enfocar ? Cmp(gen::Concepto) : Cmp(gen::NumConcepto);
    const QRect g = ui::aTwips(bajo->geometry());
    const QWidget* medida = Cmp(ancho.campo) ? Cmp(ancho.campo) : Cmp(gen::Concepto);
    const int w = ui::aTwips(medida->width());
    // The height follows the number of items: seven give 7 · 195 + 30 = 1395 twips.
    ui::fijarGeometriaTwips(*List1, enfocar ? g.left() : f6.left(), g.top() + g.height() + 15, ancho.mitad ? w / 2 : w,
                            n * kAltoFilaLista + 30);
    List1->show();
    List1->raise();
    List1->setCurrentRow(0);
    if (enfocar) {
        List1->setFocus(Qt::OtherFocusReason);
        return;
    }
    const QString t = texto(gen::NumConcepto).trimmed();
    // A blank or zero field takes the number of the first item, so "03-  …" puts 3 there and Enter
    // alone confirms it. A number already typed is kept.
    if (t.isEmpty() || t == QLatin1String("0")) ponerTexto(gen::NumConcepto, QString::number(List1->item(0)->text().left(2).toInt()));
}

void GeneradorMov::elegirConcepto() {
    QListWidgetItem* it = List1->currentItem();
    if (!it) return;
    const QString t = it->text();
    // Undoes the format of ListaConceptos: two digits, then three characters before the
    // description starts at position 5.
    ponerTexto(gen::NumConcepto, QString::number(t.left(2).toInt()));
    ponerTexto(gen::Concepto, t.mid(5));
    List1->hide();
    focoCampo(diseno_.campoTrasConcepto);
}

void GeneradorMov::confirmarConcepto() {
    List1->hide();
    const QString t = texto(gen::NumConcepto).trimmed();
    // A blank number is accepted: the description is emptied and the focus moves on.
    if (t.isEmpty()) {
        ponerTexto(gen::Concepto, QString());
        int siguiente = Qt::Key_Return;
        mnt::MoverSegunTecla(Cmp(gen::NumConcepto), siguiente, Qt::NoModifier);
        return;
    }
    // Typed numbers keep to the range even where the list offers higher ones.
    const int n = t.toInt();
    // Text that is not a number converts to 0 and is refused here as well. The field is set to 1
    // and keeps the focus, so nothing is applied until Enter is pressed again.
    if (n < 1 || n > diseno_.maxConceptoTecleado) {
        ui::informar(QStringLiteral("El número de concepto ha de estar comprendido entre 1 y %1.").arg(diseno_.maxConceptoTecleado),
                     kInformacion);
        ponerTexto(gen::NumConcepto, QStringLiteral("1"));
        focoCampo(gen::NumConcepto);
        return;
    }
    // Replaces whatever description was typed before, with a blank one if the concept has no name
    // on this side.
    ponerTexto(gen::Concepto, descripcionConcepto(n));
    int siguiente = Qt::Key_Return;
    mnt::MoverSegunTecla(Cmp(gen::NumConcepto), siguiente, Qt::NoModifier);
}

// ---------------------------------------------------------------- counterpart

bool GeneradorMov::ExisteNifMov(const QString& codigo, QString& nif, qint64 wConta) {
    qint64 conta = wConta;
    // After a true answer the callers read the name straight from clientes_, so nothing may move
    // that recordset in between.
    return entries::ExisteNifMov(codigo.trimmed(), nif, clientes_, conta, QStringLiteral("N"), {});
}

void GeneradorMov::confirmarNif() {
    QString nif = texto(gen::Nif).trimmed();
    // Normally a blank NIF just empties the name. With buscarNifVacio even a blank one goes
    // through ValidarDNI, and whatever that returns is looked up unless it is still blank.
    if (nif.isEmpty() && !diseno_.buscarNifVacio) {
        ponerTexto(gen::NombreCli, QString());
    } else {
        nif = shell::ValidarDNI(nif);
        ponerTexto(gen::Nif, nif);
        bool hallado = false;
        try {
            hallado = !nif.isEmpty() && ExisteNifMov(texto(gen::Codigo), nif, 0);
        } catch (...) {
            shell::TratarError(Name(), QStringLiteral("ExisteNifMov"), shell::errorDe(std::current_exception()));
        }
        // A NIF that is not found, or whose search failed, is not refused: the name stays blank
        // and the focus moves on as usual.
        ponerTexto(gen::NombreCli, hallado ? clientes_.value(QStringLiteral("Nombre")).toString() : QString());
    }
    int siguiente = Qt::Key_Return;
    mnt::MoverSegunTecla(Cmp(gen::Nif), siguiente, Qt::NoModifier);
}

bool GeneradorMov::ofrecePicker(int i) const { return i == gen::Codigo || (i == gen::Nif && tieneCampo(gen::Nif)); }

void GeneradorMov::ImBrw_Click(int i) {
    if (i == gen::Codigo) {
        const QString codigo = mnt::BrwCodigoContribuyente();
        if (!codigo.isEmpty()) ponerTexto(gen::Codigo, codigo);
        focoCampo(gen::Codigo);
        return;
    }
    if (i != gen::Nif) return;
    const QString r = mnt::BrwLlamada(QStringLiteral("CliProMov"), texto(gen::Codigo).trimmed());
    // The browse answers with the NIF, a bar and a number, which goes to ExisteNifMov where
    // confirmarNif passes 0. Without a bar nothing was chosen and both fields keep their texts.
    if (const int k = r.indexOf(QLatin1Char('|')); k >= 0) {
        QString nif = r.left(k);
        ponerTexto(gen::Nif, nif);
        bool hallado = false;
        try {
            hallado = ExisteNifMov(texto(gen::Codigo), nif, r.mid(k + 1).toLongLong());
        } catch (...) {
        }
        ponerTexto(gen::NombreCli, hallado ? clientes_.value(QStringLiteral("Nombre")).toString() : QString());
    }
    focoCampo(gen::Nif);
}

// ---------------------------------------------------------------- buttons

void GeneradorMov::pulsar(int boton) {
    operacion([this, boton] { accionBoton(boton); });
}

void GeneradorMov::accionBoton(int boton) {
    List1->hide();
    ocultarLista();
    QPushButton* p = boton >= 0 && boton < kBotones ? CmOp[std::size_t(boton)] : nullptr;
    // A button the window lacks or that is disabled does nothing more, although the open lists
    // have been closed by then.
    if (!p || !p->isEnabled()) return;
    if (boton != 0 && diseno_.focoImporteAntesDeBoton && Cmp(gen::Importe) && Cmp(gen::Importe)->isEnabled())
        focoCampo(gen::Importe);
    if (boton == 0) return salir();
    if (boton == 1) {
        // Disabled after a successful save so that the same rows are not written twice; after a
        // failure it stays enabled and the save can be repeated.
        if (OpGrabar()) p->setEnabled(false);
    } else if (boton == diseno_.botonGenerar) {
        if (Validar()) OpGenerar();
    } else {
        OpBoton(boton);
    }
    if (diseno_.rejillaTrasBoton && DbGrid->isEnabled()) DbGrid->setFocus(Qt::OtherFocusReason);
}

void GeneradorMov::salir() {
    // A second request to leave while the window is already closing does nothing.
    if (cerrando_) return;
    cerrando_ = true;
    Descargar();
}

void GeneradorMov::reject() {
    // Qt calls this for Escape and for the close button. Until the window is unloaded the request
    // is turned into salir; only afterwards may the dialog itself close.
    if (descargada()) {
        QDialog::reject();
        return;
    }
    operacion([this] { salir(); });
}

// ---------------------------------------------------------------- generated rows

QStringList GeneradorMov::textosFila(const FilaGenerada& f) const {
    const QString agrupado = QStringLiteral("#,##0.00");
    const QString sencillo = QStringLiteral("0.00");
    // The texts follow the order of the grid's columns. The description comes from the concept
    // field as it stands now, because the row does not hold it.
    return {texto::formatearFecha(f.fecha, QStringLiteral("dd/mm/yyyy")), texto(gen::Concepto),
            texto::formatear(f.base, agrupado), texto::formatear(f.cuotaIva, sencillo),
            texto::formatear(f.cuotaRecargo, sencillo), texto::formatear(f.importe, agrupado)};
}

void GeneradorMov::mostrarFilas(std::vector<FilaGenerada> filas) {
    // filas_ is what OpGrabar writes; the grid holds only texts made from it. The grid and the
    // save button are enabled exactly when there are rows.
    filas_ = std::move(filas);
    if (filas_.empty()) {
        modelo_->ponerFilas({});
        DbGrid->setEnabled(false);
        if (CmOp[1]) CmOp[1]->setEnabled(false);
        return;
    }
    std::vector<QStringList> textos;
    textos.reserve(filas_.size());
    for (const FilaGenerada& f : filas_) textos.push_back(textosFila(f));
    modelo_->ponerFilas(std::move(textos));
    DbGrid->setEnabled(true);
    if (CmOp[1]) CmOp[1]->setEnabled(true);
}

Moneda GeneradorMov::importeDe(int i) const {
    const QString t = texto(i).trimmed();
    return t.isEmpty() ? Moneda() : texto::valorMoneda(t);
}

// Reads the fields when saving, not when generating: a concept or class changed in between goes
// into the entries, while their amounts stay those of the generated rows.
CabeceraGenerados GeneradorMov::cabecera() const {
    CabeceraGenerados c;
    c.codigo = texto(gen::Codigo).trimmed();
    c.tipoActividad = letraActividad();
    c.numeroActividad = contadorActividad_;
    c.tipoIG = ladoGasto() ? QStringLiteral("G") : QStringLiteral("I");
    c.numConcepto = texto(gen::NumConcepto).trimmed().toInt();
    c.concepto = texto(gen::Concepto).trimmed();
    // The field shows the text of the list, while the entry takes its code; a window without the
    // field leaves the member as it was created.
    if (const mnt::DefinicionCampo* d = modelo().definicion(gen::ClaseMov))
        c.claseMov = mnt::CodigoDeLista(d->lista.texto(), texto(gen::ClaseMov));
    if (const mnt::DefinicionCampo* d = modelo().definicion(gen::RegimenIva))
        c.regimenIva = mnt::CodigoDeLista(d->lista.texto(), texto(gen::RegimenIva));
    c.comentario = texto(gen::Descripcion).trimmed();
    c.tipoIva = importeDe(gen::PorcentajeIva);
    c.tipoRecargo = importeDe(gen::PorcentajeRec);
    c.nif = texto(gen::Nif).trimmed();
    return c;
}

bool GeneradorMov::OpGrabar() {
    // Nothing to write counts as success, so accionBoton disables the save button in this case
    // too.
    if (filas_.empty()) return true;
    const CabeceraGenerados c = cabecera();
    // A number typed without Enter was never checked: no entry gives its flags.
    if (c.numConcepto > diseno_.entradasConceptos) {
        ui::informar(QStringLiteral("El número de concepto ha de estar comprendido entre 1 y %1.").arg(diseno_.maxConceptoTecleado),
                     kInformacion);
        focoCampo(gen::NumConcepto);
        return false;
    }
    ui::CursorEspera espera;
    const int r = shell::Reintentando(QString(), diseno_.rutinaGrabar, QStringLiteral("Movimientos"),
                                      [&] { GrabarGenerados(*apl_, c, filas_, conceptos_, antesDeFila_); });
    // The rows and the grid stay as they are, ready for another attempt.
    if (r != shell::kHecho) return false;
    filas_.clear();
    // One row of blank texts, as many as there are columns, remains so that the grid does not look
    // empty of lines.
    modelo_->ponerFilas({QStringList(diseno_.columnas.size(), QString())});
    DbGrid->setEnabled(false);
    return true;
}

// ---------------------------------------------------------------- unload and events

void GeneradorMov::Form_Unload() {
    // Each step has its own try, so that a table that fails to close prevents neither the other
    // from closing nor the code from being remembered, and no exception leaves the unloading.
    try {
        conceptosRs_.close();
    } catch (...) {
    }
    try {
        clientes_.close();
    } catch (...) {
    }
    try {
        shell::GrabarIni(shell::FicheroIni, QStringLiteral("General"), QStringLiteral("UltimoCodigoQOR"),
                         texto(gen::Codigo).trimmed());
    } catch (...) {
    }
}

bool GeneradorMov::eventFilter(QObject* objeto, QEvent* evento) {
    if (objeto == List1) {
        if (evento->type() == QEvent::KeyPress) {
            auto* k = static_cast<QKeyEvent*>(evento);
            if ((k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) && k->modifiers() == Qt::NoModifier) {
                elegirConcepto();
                return true;
            }
            // Escape closes the list without choosing and goes back to the number field; it must
            // be consumed here, or it would go on to close the window.
            if (k->key() == Qt::Key_Escape) {
                List1->hide();
                focoCampo(gen::NumConcepto);
                return true;
            }
        }
        // Every other key is left to the list, which moves its own selection.
        return false;
    }
    for (int b = 0; b < kBotones; ++b) {
        QPushButton* p = CmOp[std::size_t(b)];
        if (!p || objeto != p) continue;
        if (evento->type() == QEvent::FocusIn) {
            // A button that gets the focus closes both lists, which would otherwise stay open over
            // the window; the event itself goes on to the button.
            List1->hide();
            ocultarLista();
            return false;
        }
        // Enter on a focused button presses it, as the keyboard user ends a row of fields.
        if (evento->type() == QEvent::KeyPress) {
            auto* k = static_cast<QKeyEvent*>(evento);
            if ((k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) &&
                (k->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
                pulsar(b);
                return true;
            }
        }
    }
    return mnt::VentanaMnt::eventFilter(objeto, evento);
}

// ---------------------------------------------------------------- the main window's menu

void ConectarGenerador(const char* id, std::function<std::unique_ptr<GeneradorMov>(QWidget*)> crear) {
    // The factory is captured by copy because the menu's handler is called long after this
    // function has returned.
    shell::ConectarVentana(QString::fromLatin1(id), [crear](const shell::PeticionVentana&) {
        // The menu holds the hourglass while the window loads.
        std::unique_ptr<GeneradorMov> v = crear(QApplication::activeWindow());
        v->Cargar();
        // Blocks until the window closes; only then does v go out of scope and destroy it.
        v->exec();
    });
}

}  // namespace tesmira::entries
