/*
 * Shows a database query as a pick list and leaves the key of the chosen row in the shared return
 * value of the shell. ModeloBrw first reads the row keys of the whole list in order, then the
 * field values page by page as the grid asks for them. BrwMnt surrounds that model with a grid, a
 * navigation bar, a search box and an export icon, and turns clicks, keys, wheel steps and typed
 * text into row moves, sorts or a pick. The query must be set before the columns, because a column
 * names one of its fields, and sizing needs both. RespuestaBrw builds the answer, its format
 * chosen by the window's tag.
 */
#include "maintenance/brw_mnt.h"

#include <algorithm>

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QTableView>
#include <QToolButton>
#include <QWheelEvent>

#include "platform/db/cotejo.h"
#include "platform/text/formato.h"
#include "platform/ui/cursor_espera.h"
#include "platform/ui/twips.h"
#include "shell/ajustes.h"
#include "shell/estado_dialogos.h"
#include "shell/excel.h"
#include "shell/teclas.h"
#include "shell/temas.h"

namespace tesmira::mnt {

namespace {

// Rows per page of the model, and so also the most keys bound in one page read. Row 130 lies in
// page 130 / 64 = 2, at offset 130 - 128 = 2.
constexpr int kFilasPagina = 64;

// The opening parenthesis matters: the event filter recognises the hint by it and empties the box
// when it gets the focus.
const QString kIndicacion = QStringLiteral("(escriba aquí el valor que desea buscar)");
const QString kAyudaOrden = QStringLiteral(" Seleccione con el ratón la cabecera de una columna para ordenarla.");

// Decides whether the text typed in the search box must be turned into a number before it is
// compared. Yes/No fields count as numbers; dates are not listed because LocalizarValor handles
// them first.
bool esNumerico(db::FieldType t) {
    switch (t) {
        case db::FieldType::YesNo:
        case db::FieldType::Byte:
        case db::FieldType::Short:
        case db::FieldType::Long:
        case db::FieldType::Currency:
        case db::FieldType::Single:
        case db::FieldType::Double: return true;
        default: return false;
    }
}

// A value as an answer field: texts trimmed, numbers as digits, dates as shown.
QString textoRespuesta(const db::Value& v) {
    // A null gives an empty part, so a joined key keeps its separators: a null Contador in
    // "Nif|Contador" leaves the text ending in the bar.
    switch (v.kind()) {
        case db::Value::Kind::Null: return {};
        case db::Value::Kind::Int: return QString::number(v.toInt());
        case db::Value::Kind::Date:
        case db::Value::Kind::DateTime: return texto::formatearFecha(v.toDate());
        case db::Value::Kind::Money: return texto::formatear(v.toMoneda(), QStringLiteral("0.####"));
        case db::Value::Kind::Double: return texto::formatear(v.toDouble(), QStringLiteral("0.##########"));
        default: return v.toString().trimmed();
    }
}

// Text shown in a cell. The column's own format wins, and without one each kind has a default.
// Unlike the answer text, strings are not trimmed here.
QString textoCelda(const db::Value& v, const QString& formato) {
    switch (v.kind()) {
        case db::Value::Kind::Null: return {};
        case db::Value::Kind::Date:
        case db::Value::Kind::DateTime:
            return texto::formatearFecha(v.toDate(), formato.isEmpty() ? QStringLiteral("dd-mm-yyyy") : formato);
        case db::Value::Kind::Money:
            return texto::formatear(v.toMoneda(), formato.isEmpty() ? QStringLiteral("0.####") : formato);
        case db::Value::Kind::Double:
            return texto::formatear(v.toDouble(), formato.isEmpty() ? QStringLiteral("0.##########") : formato);
        case db::Value::Kind::Int:
            return formato.isEmpty() ? QString::number(v.toInt())
                                     : texto::formatear(static_cast<double>(v.toInt()), formato);
        case db::Value::Kind::Bool: return v.toBool() ? QStringLiteral("Sí") : QStringLiteral("No");
        default: return v.toString();
    }
}

// A small workbook: a green sheet with a white cross.
QPixmap imagenExcel() {
    QPixmap p(16, 16);
    p.fill(Qt::transparent);
    QPainter g(&p);
    g.setRenderHint(QPainter::Antialiasing);
    g.setPen(QColor(0x1d, 0x6f, 0x42));
    g.setBrush(QColor(0x21, 0x8a, 0x50));
    // The half-pixel inset puts the one-pixel outline on pixel centres, so it stays inside the 16
    // by 16 image.
    g.drawRoundedRect(QRectF(0.5, 0.5, 15, 15), 2, 2);
    g.setPen(QPen(Qt::white, 2));
    g.drawLine(QPointF(4.5, 4.5), QPointF(11.5, 11.5));
    g.drawLine(QPointF(11.5, 4.5), QPointF(4.5, 11.5));
    return p;
}

// Sets two pairs of palette roles because labels paint with WindowText and Window, while edit
// boxes and tables use Text and Base. An invalid background leaves the present one untouched,
// which is how the data bar is coloured.
void colores(QWidget* w, const QColor& texto, const QColor& fondo) {
    QPalette pal = w->palette();
    pal.setColor(QPalette::WindowText, texto);
    pal.setColor(QPalette::Text, texto);
    if (fondo.isValid()) {
        pal.setColor(QPalette::Window, fondo);
        pal.setColor(QPalette::Base, fondo);
        w->setAutoFillBackground(true);
    }
    w->setPalette(pal);
}

}  // namespace

// ------------------------------------------------------------------ fields

CampoBrw CampoBrw::columna(const QString& nombre) {
    // The quoted name serves as the SQL expression. The empty sort expression makes ordenSql fall
    // back on that same expression.
    return CampoBrw{nombre, db::Database::quote(nombre), {}, true};
}

// The expression goes into the statements as written, so it must already be valid SQL. With a sort
// expression the field can show one thing and be ordered by another; localizar still compares
// against the shown expression.
CampoBrw CampoBrw::calculado(const QString& nombre, const QString& expresion, const QString& ordenarPor,
                             bool buscable) {
    return CampoBrw{nombre, expresion, ordenarPor, buscable};
}

// ------------------------------------------------------------------ model

ModeloBrw::ModeloBrw(QObject* padre) : QAbstractTableModel(padre) {}

// Swaps the query inside a model reset and goes back to the query's own order. Fields are checked
// before any SQL runs. On failure the list is left without keys and the error goes on to the
// caller.
void ModeloBrw::ponerConsulta(ConsultaBrw consulta) {
    beginResetModel();
    consulta_ = std::move(consulta);
    campoOrden_ = -1;
    descendente_ = consulta_.descendente;
    // The types belong to the fields of the former query; the next page read fetches them again.
    tiposLeidos_ = false;
    tipos_.clear();
    // Columns already added must still name fields of the new query.
    campoDeColumna_.clear();
    for (const ColumnaBrw& c : columnas_) campoDeColumna_.push_back(indiceCampo(c.campo));
    try {
        // indiceCampo answers -1 for an unknown name, and later code uses these results as indexes
        // without looking again, so a bad column or order field has to stop here.
        if (!consulta_.base) throw db::DbError(db::err::kInvalidArgument, QStringLiteral("Consulta sin base de datos"));
        for (int i : campoDeColumna_)
            if (i < 0) throw db::DbError(db::err::kItemNotFound, QStringLiteral("Campo de columna"));
        for (const QString& o : consulta_.orden)
            if (indiceCampo(o) < 0) throw db::DbError(db::err::kItemNotFound, QStringLiteral("Campo de orden"), o);
        leerClaves();
    } catch (...) {
        // Dropping keys and pages keeps rows of the old query from being served under the new one.
        // The reset must be closed before the error leaves, or the attached views would stay in
        // the middle of it.
        claves_.clear();
        paginas_.clear();
        endResetModel();
        throw;
    }
    endResetModel();
}

// The field is looked up before the insertion is announced, so an unknown one throws with the
// model unchanged.
void ModeloBrw::agregarColumna(const ColumnaBrw& columna) {
    const int i = indiceCampo(columna.campo);
    if (i < 0) throw db::DbError(db::err::kItemNotFound, QStringLiteral("Campo de columna"), columna.campo);
    const int n = static_cast<int>(columnas_.size());
    beginInsertColumns({}, n, n);
    columnas_.push_back(columna);
    // Runs parallel to columnas_: position n here holds the field index of column n, and both must
    // grow together.
    campoDeColumna_.push_back(i);
    endInsertColumns();
}

// Names are compared by the database's own rule, and the first match wins. -1 means that the query
// has no such field.
int ModeloBrw::indiceCampo(const QString& nombre) const {
    for (size_t i = 0; i < consulta_.campos.size(); ++i)
        if (db::sameName(consulta_.campos[i].nombre, nombre)) return static_cast<int>(i);
    return -1;
}

// The reference points into the current query, so it holds until ponerConsulta replaces it.
// Re-sorting does not disturb it.
const CampoBrw& ModeloBrw::campoDeColumna(int columna) const {
    if (columna < 0 || columna >= static_cast<int>(columnas_.size()))
        throw db::DbError(db::err::kItemNotFound, QStringLiteral("Columna"), QString::number(columna));
    return consulta_.campos[campoDeColumna_[columna]];
}

// Field the list is sorted by: the one chosen with ordenarPor, else the first of the query's own
// order, or -1 when it has none.
int ModeloBrw::campoOrden() const {
    if (campoOrden_ >= 0) return campoOrden_;
    return consulta_.orden.isEmpty() ? -1 : indiceCampo(consulta_.orden.front());
}

// Sorting is done by the database: the keys are read again in the new order and the loaded pages
// are dropped. A field index out of range throws before anything changes, while a failed read
// leaves the list empty.
void ModeloBrw::ordenarPor(int campo, bool descendente) {
    if (campo < 0 || campo >= static_cast<int>(consulta_.campos.size()))
        throw db::DbError(db::err::kItemNotFound, QStringLiteral("Campo de orden"), QString::number(campo));
    beginResetModel();
    campoOrden_ = campo;
    descendente_ = descendente;
    try {
        leerClaves();
    } catch (...) {
        claves_.clear();
        paginas_.clear();
        endResetModel();
        throw;
    }
    endResetModel();
}

// ORDER BY terms for the list, or for its exact reverse when invertido is set. The two flags
// cancel out: a descending list inverted gives ASC. The direction is applied to each term, the row
// key included, so the first row of the reverse is the last row of the list.
QString ModeloBrw::ordenSql(bool invertido) const {
    const bool desc = descendente_ != invertido;
    const QString dir = desc ? QStringLiteral(" DESC") : QStringLiteral(" ASC");
    QStringList terminos;
    auto termino = [&](const CampoBrw& c) {
        terminos << (c.expresionOrden.isEmpty() ? c.expresion : c.expresionOrden) + dir;
    };
    // A chosen field replaces the query's whole order and is not just put in front of it; ties
    // then fall to the row key.
    if (campoOrden_ >= 0) {
        termino(consulta_.campos[campoOrden_]);
    } else {
        for (const QString& o : consulta_.orden) termino(consulta_.campos[indiceCampo(o)]);
    }
    // Rows that tie keep one fixed order, so that pages and searches agree.
    terminos << consulta_.claveFila + dir;
    return terminos.join(QStringLiteral(", "));
}

QString ModeloBrw::dondeSql() const {
    return consulta_.filtro.isEmpty() ? QString() : QStringLiteral(" WHERE (") + consulta_.filtro + QLatin1Char(')');
}

// Position i of claves_ is row i of the grid. Pages are filed by position, so they must go
// whenever the keys are read again. The row key has to be an integer that identifies one row,
// since values are later matched to positions by it.
void ModeloBrw::leerClaves() {
    claves_.clear();
    paginas_.clear();
    const QString sql = QStringLiteral("SELECT ") + consulta_.claveFila + QStringLiteral(" FROM ") + consulta_.desde +
                        dondeSql() + QStringLiteral(" ORDER BY ") + ordenSql(false);
    db::Recordset rs = consulta_.base->openRecordset(sql, consulta_.parametros, db::RecordsetType::Snapshot);
    claves_.reserve(static_cast<size_t>(rs.recordCount()));
    for (; !rs.eof(); rs.moveNext()) claves_.push_back(rs.value(0).toInt());
}

// Reads the rows at positions desde to hasta - 1 and files them as pages. desde must be the start
// of a page, and hasta the end of one or of the list. With 150 rows, pages 0 and 1 hold 64 rows
// and page 2 the remaining 22.
void ModeloBrw::cargarPosiciones(int desde, int hasta) const {
    // Rows are read by their keys; the key list already holds the filter and order.
    QStringList marcas;
    db::Params ids;
    for (int i = desde; i < hasta; ++i) {
        marcas << QStringLiteral("?");
        ids.emplace_back(static_cast<long long>(claves_[i]));
    }
    QStringList exprs;
    // The row key is column 0 of the result, so field i is found in column i + 1 below.
    for (const CampoBrw& c : consulta_.campos) exprs << c.expresion;
    QString sql = QStringLiteral("SELECT ") + consulta_.claveFila;
    if (!exprs.isEmpty()) sql += QStringLiteral(", ") + exprs.join(QStringLiteral(", "));
    sql += QStringLiteral(" FROM ") + consulta_.desde;
    // The whole list at once needs no key list in the statement.
    const bool todas = desde == 0 && hasta == filas() && hasta > kFilasPagina;
    // Without the key list the filter has to be repeated. A list of 64 rows or fewer takes the
    // other branch even when it is read whole.
    if (todas)
        sql += dondeSql();
    else
        sql += QStringLiteral(" WHERE ") + consulta_.claveFila + QStringLiteral(" IN (") +
               marcas.join(QLatin1Char(',')) + QLatin1Char(')');
    // The bound values must match the marks of the branch taken: the filter's parameters, or one
    // key for each mark.
    db::Recordset rs = consulta_.base->openRecordset(sql, todas ? consulta_.parametros : ids,
                                                     db::RecordsetType::Snapshot);
    const int n = static_cast<int>(consulta_.campos.size());
    // Types are taken once per query, from the first read that gets here. Text stands in for a
    // field the result does not describe.
    if (!tiposLeidos_) {
        tipos_.assign(n, db::FieldType::Text);
        const auto& f = rs.fields();
        for (int i = 0; i < n && i + 1 < static_cast<int>(f.size()); ++i) tipos_[i] = f[i + 1].type;
        tiposLeidos_ = true;
    }
    // The statement has no ORDER BY, so rows may come in any order. They are gathered by key and
    // then dealt out following claves_.
    std::unordered_map<std::int64_t, Fila> leidas;
    leidas.reserve(static_cast<size_t>(hasta - desde));
    for (; !rs.eof(); rs.moveNext()) {
        Fila fila(n);
        for (int i = 0; i < n; ++i) fila[i] = rs.value(i + 1);
        leidas.emplace(rs.value(0).toInt(), std::move(fila));
    }
    for (int p = desde / kFilasPagina; p * kFilasPagina < hasta; ++p) {
        if (paginas_.count(p)) continue;
        std::vector<Fila> pagina;
        const int fin = std::min(filas(), (p + 1) * kFilasPagina);
        for (int i = p * kFilasPagina; i < fin; ++i) {
            auto it = leidas.find(claves_[i]);
            // A row gone since the keys were read shows empty.
            pagina.push_back(it != leidas.end() ? it->second : Fila(n));
        }
        paginas_.emplace(p, std::move(pagina));
    }
}

void ModeloBrw::cargarPagina(int pagina) const {
    const int desde = pagina * kFilasPagina;
    cargarPosiciones(desde, std::min(filas(), desde + kFilasPagina));
}

// Loads the list with one statement instead of one per page. If a single page is missing, the
// loaded ones are dropped too, so that the values come from the same read. An empty list returns
// at once.
void ModeloBrw::cargarTodas() {
    bool faltan = false;
    for (int p = 0; p * kFilasPagina < filas() && !faltan; ++p) faltan = !paginas_.count(p);
    if (!faltan) return;
    paginas_.clear();
    cargarPosiciones(0, filas());
}

// Row f, loading its page on first use; nullptr outside the list. The pointer holds until the
// pages are cleared, and a failed read throws.
const ModeloBrw::Fila* ModeloBrw::fila(int f) const {
    if (f < 0 || f >= filas()) return nullptr;
    const int p = f / kFilasPagina;
    auto it = paginas_.find(p);
    if (it == paginas_.end()) {
        cargarPagina(p);
        it = paginas_.find(p);
    }
    return &it->second[f - p * kFilasPagina];
}

// An unknown field throws, but a row outside the list gives an empty value, so a caller cannot
// tell that row from an empty field.
db::Value ModeloBrw::valor(int f, const QString& campo) const {
    const int i = indiceCampo(campo);
    if (i < 0) throw db::DbError(db::err::kItemNotFound, QStringLiteral("Elemento no encontrado"), campo);
    const Fila* r = fila(f);
    return r ? (*r)[i] : db::Value();
}

QString ModeloBrw::texto(int f, int columna) const {
    if (columna < 0 || columna >= static_cast<int>(columnas_.size())) return {};
    const Fila* r = fila(f);
    return r ? textoCelda((*r)[campoDeColumna_[columna]], columnas_[columna].formato) : QString();
}

// Types are known once some page has been read, so this may load the first one. With no rows, the
// answer is Text.
db::FieldType ModeloBrw::tipoCampo(int campo) const {
    if (!tiposLeidos_ && filas() > 0) fila(0);
    return campo >= 0 && campo < static_cast<int>(tipos_.size()) ? tipos_[campo] : db::FieldType::Text;
}

// Searches in the database, not in the loaded pages, and turns the key found into a list position.
// The conditions are joined with AND on top of the query's filter. With ultima the order is
// reversed, so LIMIT 1 yields the last match of the list instead of the first.
std::optional<int> ModeloBrw::localizar(const std::vector<CondicionBrw>& condiciones, bool ultima) const {
    if (filas() == 0) return std::nullopt;
    QStringList partes;
    if (!consulta_.filtro.isEmpty()) partes << QLatin1Char('(') + consulta_.filtro + QLatin1Char(')');
    // Parameters are bound by position: the filter opens the WHERE clause, so its values must come
    // before those of the conditions.
    db::Params params = consulta_.parametros;
    for (const CondicionBrw& c : condiciones) {
        const int i = indiceCampo(c.campo);
        if (i < 0) throw db::DbError(db::err::kItemNotFound, QStringLiteral("Elemento no encontrado"), c.campo);
        // The operator is pasted into the statement as text, unlike the value, which is bound;
        // hence the closed list of two.
        if (c.operador != QLatin1String("=") && c.operador != QLatin1String(">="))
            throw db::DbError(db::err::kInvalidArgument, QStringLiteral("Comparación no admitida"), c.operador);
        partes << QLatin1Char('(') + consulta_.campos[i].expresion + QLatin1Char(' ') + c.operador + QStringLiteral(" ?)");
        params.push_back(c.valor);
    }
    QString sql = QStringLiteral("SELECT ") + consulta_.claveFila + QStringLiteral(" FROM ") + consulta_.desde;
    if (!partes.isEmpty()) sql += QStringLiteral(" WHERE ") + partes.join(QStringLiteral(" AND "));
    sql += QStringLiteral(" ORDER BY ") + ordenSql(ultima) + QStringLiteral(" LIMIT 1");
    db::Recordset rs = consulta_.base->openRecordset(sql, params, db::RecordsetType::Snapshot);
    if (rs.eof()) return std::nullopt;
    const std::int64_t id = rs.value(0).toInt();
    // A row added after the keys were read can match in the database and still have no position in
    // this list; it counts as not found.
    auto it = std::find(claves_.begin(), claves_.end(), id);
    if (it == claves_.end()) return std::nullopt;
    return static_cast<int>(it - claves_.begin());
}

// In a table model the cells have no children, so a valid parent must answer 0.
int ModeloBrw::rowCount(const QModelIndex& padre) const { return padre.isValid() ? 0 : filas(); }

int ModeloBrw::columnCount(const QModelIndex& padre) const {
    return padre.isValid() ? 0 : static_cast<int>(columnas_.size());
}

QVariant ModeloBrw::data(const QModelIndex& indice, int rol) const {
    if (!indice.isValid()) return {};
    if (rol == Qt::DisplayRole) {
        // The view calls this while painting, and Qt does not support exceptions passing through
        // its event handling.
        try {
            return texto(indice.row(), indice.column());
        } catch (const std::exception&) {
            return {};  // a page that cannot be read shows empty; the pick reports it
        }
    }
    if (rol == Qt::TextAlignmentRole && indice.column() < static_cast<int>(columnas_.size()))
        return QVariant::fromValue(columnas_[indice.column()].alineacion | Qt::AlignVCenter);
    return {};
}

QVariant ModeloBrw::headerData(int seccion, Qt::Orientation orientacion, int rol) const {
    if (orientacion == Qt::Horizontal && rol == Qt::DisplayRole && seccion >= 0 &&
        seccion < static_cast<int>(columnas_.size()))
        return columnas_[seccion].titulo;
    return {};
}

// ------------------------------------------------------------------ sizes and answers

MedidasBrw CalcularMedidasBrw(const std::vector<int>& anchosColumnas, std::int64_t filas, int extraAncho,
                              int altoFila) {
    // All sizes are in twips. Column widths of 1000 and 2500 with no extra add 3500 to the initial
    // grid width.
    MedidasBrw m;
    int suma = 0;
    for (int a : anchosColumnas) suma += a;
    m.anchoRejilla = kAnchoRejillaInicial + suma + extraAncho;
    m.anchoVentana = m.anchoRejilla + 100;
    // Short lists still get the minimum height and long ones scroll: 0 rows are sized as
    // kMinFilasBrw.
    m.filasVisibles = static_cast<int>(std::clamp<std::int64_t>(filas, kMinFilasBrw, kMaxFilasBrw));
    m.altoRejilla = kAltoRejillaInicial + altoFila * m.filasVisibles + 60;
    // The bar overlaps the foot of the grid by 15 twips. The label starts one bar height below the
    // grid, and the window ends exactly where the label does.
    m.topBarra = m.altoRejilla - 15;
    m.topEtiqueta = m.altoRejilla + kAltoBarraBrw;
    m.altoVentana = m.altoRejilla + kAltoBarraBrw + kAltoEtiquetaBrw;
    return m;
}

// Builds the answer from the field values, not from the visible columns, except for the two
// EntradaDatos kinds. The query must therefore carry the fields named here even when no column
// shows them; a missing one throws. Tags not listed answer with Contador.
QString RespuestaBrw(const QString& tag, const ModeloBrw& modelo, int fila, bool modoX) {
    auto campo = [&](const char* nombre) { return textoRespuesta(modelo.valor(fila, QString::fromLatin1(nombre))); };
    auto unir = [](std::initializer_list<QString> partes) { return QStringList(partes).join(QLatin1Char('|')); };
    // Takes the first column as shown, so for these kinds the code has to be column 0.
    if (tag == QLatin1String("EntradaDatos") || tag == QLatin1String("EntradaDatosT"))
        return modelo.texto(fila, 0).trimmed();
    // With modoX the three key parts are joined, for example "3|A|501"; otherwise the heading
    // alone is returned.
    if (tag == QLatin1String("LegalIVA") || tag == QLatin1String("LegalModulos") || tag == QLatin1String("IGIC2"))
        return modoX ? unir({campo("Registro"), campo("Tipo"), campo("Epigrafe")}) : campo("Epigrafe");
    if (tag == QLatin1String("Socios1")) return unir({campo("Nif"), campo("FechaValidezNIF")});
    if (tag == QLatin1String("CliProMov")) return unir({campo("Nif"), campo("Contador")});
    if (tag == QLatin1String("Movimientos")) return unir({campo("Contador"), campo("Descripcion"), campo("RegimenIVA")});
    if (tag == QLatin1String("Movimientos2")) return unir({campo("Contador"), campo("Descripcion"), campo("Epigrafe")});
    if (tag == QLatin1String("BrwMovimi")) return unir({campo("Fecha"), campo("Contador")});
    return campo("Contador");
}

// ------------------------------------------------------------------ data bar

BarraDatos::BarraDatos(QWidget* padre) : QFrame(padre) {
    setObjectName(QStringLiteral("DtBrw"));
    setFrameShape(QFrame::Panel);
    setFrameShadow(QFrame::Sunken);
    auto boton = [this](const char* nombre, const char* texto) {
        auto* b = new QToolButton(this);
        b->setObjectName(QString::fromLatin1(nombre));
        b->setText(QString::fromLatin1(texto));
        b->setAutoRaise(false);
        // Clicking a button leaves the keyboard focus where it was, in the grid or in the search
        // box.
        b->setFocusPolicy(Qt::NoFocus);
        return b;
    };
    Primero = boton("Primero", "|<");
    Anterior = boton("Anterior", "<");
    Siguiente = boton("Siguiente", ">");
    Ultimo = boton("Ultimo", ">|");
    Caption = new QLabel(this);
    Caption->setObjectName(QStringLiteral("CaptionDtBrw"));
}

void BarraDatos::setCaption(const QString& texto) { Caption->setText(texto); }
QString BarraDatos::caption() const { return Caption->text(); }

// Two buttons sit at each end and the caption fills the middle with a 4-pixel margin. With a width
// of 400 and buttons of 20, it runs from 44 to 356 and the next button starts at 360. A bar too
// narrow gives it width 0.
void BarraDatos::resizeEvent(QResizeEvent* e) {
    QFrame::resizeEvent(e);
    const int alto = height();
    const int boton = ui::aPixeles(300);
    Primero->setGeometry(0, 0, boton, alto);
    Anterior->setGeometry(boton, 0, boton, alto);
    Siguiente->setGeometry(width() - 2 * boton, 0, boton, alto);
    Ultimo->setGeometry(width() - boton, 0, boton, alto);
    Caption->setGeometry(2 * boton + 4, 0, std::max(0, width() - 4 * boton - 8), alto);
}

// ------------------------------------------------------------------ window

BrwMnt::BrwMnt(QWidget* padre) : QDialog(padre) {
    setObjectName(QStringLiteral("BrwMnt"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setSizeGripEnabled(false);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
    setAutoFillBackground(true);

    modelo_ = new ModeloBrw(this);
    DbGrid = new QTableView(this);
    DbGrid->setObjectName(QStringLiteral("DbGrid"));
    DbGrid->setModel(modelo_);
    DbGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    DbGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    DbGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DbGrid->setWordWrap(false);
    // The table must not sort by itself: header clicks go to OrdenarColumna, which has the
    // database do it.
    DbGrid->setSortingEnabled(false);
    DbGrid->verticalHeader()->hide();
    DbGrid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Lowered first, because the style's minimum could otherwise override a small row height.
    DbGrid->verticalHeader()->setMinimumSectionSize(1);
    DbGrid->verticalHeader()->setDefaultSectionSize(ui::aPixeles(altoFila_));
    DbGrid->horizontalHeader()->setSectionsClickable(true);
    DbGrid->horizontalHeader()->setHighlightSections(false);
    DbGrid->horizontalHeader()->setStretchLastSection(false);

    DtBrw = new BarraDatos(this);
    Text1 = new QLineEdit(this);
    Text1->setObjectName(QStringLiteral("Text1"));
    Text1->setFrame(false);
    Text1->setFont(QFont(QStringLiteral("Arial"), 9));
    ImExcel = new QLabel(this);
    ImExcel->setObjectName(QStringLiteral("ImExcel"));
    ImExcel->setPixmap(imagenExcel());
    ImExcel->setToolTip(QStringLiteral(" Exportar estos datos a Excel ... "));
    ImExcel->setCursor(Qt::PointingHandCursor);
    Lb[0] = new QLabel(this);
    Lb[0]->setObjectName(QStringLiteral("Lb0"));

    // Load: the hint line empty, the wheel turned into row moves.
    Lb[0]->clear();
    DbGrid->installEventFilter(this);
    // Both objects are needed: wheel events arrive at the viewport, key presses at the grid
    // itself.
    DbGrid->viewport()->installEventFilter(this);
    Text1->installEventFilter(this);
    ImExcel->installEventFilter(this);

    connect(DbGrid, &QTableView::doubleClicked, this, [this](const QModelIndex& i) {
        if (i.isValid()) RetornaValor();
    });
    connect(DbGrid->horizontalHeader(), &QHeaderView::sectionClicked, this, &BrwMnt::OrdenarColumna);
    // textChanged also fires when the program sets the text, so alCambiarTexto has to skip the
    // hint.
    connect(Text1, &QLineEdit::textChanged, this, &BrwMnt::alCambiarTexto);
    connect(DtBrw->Primero, &QToolButton::clicked, this, [this] { situarEn(0); });
    connect(DtBrw->Anterior, &QToolButton::clicked, this, [this] { MoverData(QStringLiteral("ANT")); });
    connect(DtBrw->Siguiente, &QToolButton::clicked, this, [this] { MoverData(QStringLiteral("SIG")); });
    connect(DtBrw->Ultimo, &QToolButton::clicked, this, [this] { situarEn(filas() - 1); });

    // Gives the first display valid measures even if dimensionar has not been called.
    medidas_ = CalcularMedidasBrw({}, 0);
}

BrwMnt::~BrwMnt() {
    // Unload: the wheel goes back to the controls.
    DbGrid->viewport()->removeEventFilter(this);
    DbGrid->removeEventFilter(this);
    Text1->removeEventFilter(this);
    ImExcel->removeEventFilter(this);
}

void BrwMnt::ponerConsulta(ConsultaBrw consulta) {
    modelo_->ponerConsulta(std::move(consulta));
    if (filas() > 0) situarEn(0);
}

void BrwMnt::agregarColumna(const ColumnaBrw& columna) {
    modelo_->agregarColumna(columna);
    const int n = modelo_->columnCount() - 1;
    DbGrid->horizontalHeader()->resizeSection(n, ui::aPixeles(columna.ancho));
    // When the query was set before there was a column, no cell existed to make current. The first
    // column added makes up for that.
    if (filas() > 0 && filaActual() < 0) situarEn(0);
}

// dimensionar works with this height, so set it before sizing the window.
void BrwMnt::ponerAltoFila(int twips) {
    altoFila_ = twips;
    DbGrid->verticalHeader()->setDefaultSectionSize(ui::aPixeles(twips));
}

// Call it once the query and the columns are in place, since it uses the number of rows and the
// column widths. The measures are kept because the first display lays out the search box, icon and
// label from them.
MedidasBrw BrwMnt::dimensionar(int extraAncho) {
    std::vector<int> anchos;
    for (const ColumnaBrw& c : modelo_->columnas()) anchos.push_back(c.ancho);
    medidas_ = CalcularMedidasBrw(anchos, filas(), extraAncho, altoFila_);
    const MedidasBrw& m = medidas_;
    ui::fijarGeometriaTwips(*DbGrid, 0, 0, m.anchoRejilla, m.altoRejilla);
    ui::fijarGeometriaTwips(*DtBrw, 0, m.topBarra, m.anchoRejilla, kAltoBarraBrw);
    ui::fijarGeometriaTwips(*Lb[0], 0, m.topEtiqueta, m.anchoRejilla, kAltoEtiquetaBrw);
    // The client area holds the grid and what lies under it; the frame makes up
    // the window's extra width.
    ui::fijarTamanoTwips(*this, m.anchoRejilla, m.altoVentana);
    setFixedSize(size());
    return m;
}

int BrwMnt::filaActual() const {
    const QModelIndex i = DbGrid->currentIndex();
    return i.isValid() ? i.row() : -1;
}

// Rows out of range are ignored, so callers may pass filas() - 1 even for an empty list. The
// current column is kept, which avoids a sideways jump of the grid.
void BrwMnt::situarEn(int fila) {
    if (fila < 0 || fila >= filas()) return;
    int col = DbGrid->currentIndex().isValid() ? DbGrid->currentIndex().column() : 0;
    if (col >= modelo_->columnCount()) col = 0;
    const QModelIndex i = modelo_->index(fila, std::max(0, col));
    DbGrid->selectionModel()->setCurrentIndex(i, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    DbGrid->scrollTo(i);
}

void BrwMnt::RetornaValor() {
    const int fila = filaActual();
    if (fila < 0) return;
    // The same shared value carries the request in and the answer out, so it has to be read before
    // the answer overwrites it.
    const bool modoX = shell::ValorRetorno().toString() == QLatin1String("X");
    QString respuesta;
    try {
        respuesta = RespuestaBrw(tag_, *modelo_, fila, modoX);
    } catch (const std::exception&) {
        return;  // the row could not be read; the window stays open
    }
    shell::ponerValorRetorno(respuesta);
    accept();
}

// Runs at each change of the search box and moves to the first row, in list order, from which the
// sort column reaches the typed value. Text that cannot yet be read as the column's type leaves
// the row alone, so a half-typed date does nothing.
void BrwMnt::LocalizarValor(const QString& valor) {
    if (filas() == 0) return;
    try {
        const int col = columnaOrden_;
        const CampoBrw& campo = modelo_->campoDeColumna(col);
        const db::FieldType tipo = modelo_->tipoCampo(modelo_->indiceCampo(campo.nombre));
        std::optional<int> destino;
        db::Value buscado;
        if (tipo == db::FieldType::DateTime) {
            std::optional<QDate> f = texto::leerFecha(valor, QStringLiteral("dd-mm-yyyy"));
            if (!f) f = texto::leerFecha(valor, QStringLiteral("dd/mm/yyyy"));
            if (!f) return;
            buscado = *f;
        } else if (!valor.isEmpty()) {
            if (esNumerico(tipo)) {
                if (!texto::esNumero(valor)) return;
                buscado = texto::valorNumero(valor);
            } else {
                buscado = valor;
            }
        }
        if (valor.isEmpty()) {
            destino = 0;
        } else {
            const int recordada = filaActual();
            // In a descending list 30, 20, 10 a search for 15 matches 30 and 20, and the last
            // match, 20, is the nearest. Ascending, the first match is that same 20. Without a
            // match the current row stays.
            destino = modelo_->localizar({{campo.nombre, QStringLiteral(">="), buscado}}, modelo_->descendente());
            if (!destino) destino = recordada;
        }
        // The remembered row is -1 when there was no current one.
        if (*destino >= 0) {
            const QModelIndex i = modelo_->index(*destino, col);
            DbGrid->selectionModel()->setCurrentIndex(i, QItemSelectionModel::ClearAndSelect |
                                                             QItemSelectionModel::Rows);
            DbGrid->scrollTo(i);
        }
    } catch (const std::exception&) {
        // A search that cannot run leaves the row where it was.
    }
}

void BrwMnt::AsignaNomCol(int n) {
    if (n < 0 || n >= modelo_->columnCount()) return;
    const QString titulo = modelo_->columnas()[n].titulo;
    // The dots fill the caption up to the search box, which lies over the bar.
    DtBrw->setCaption(titulo + QLatin1Char(' ') + QString(100, QLatin1Char('.')));
    Text1->setToolTip(QStringLiteral(" Buscar un valor por ") + titulo + QLatin1Char(' '));
}

void BrwMnt::ExportarExcel() {
    if (filas() == 0) return;
    situarEn(0);
    const QString ayuda = Lb[0]->text();
    try {
        // Reading everything beforehand saves one statement per page while the grid is walked
        // through.
        modelo_->cargarTodas();
    } catch (const std::exception&) {
        // The export then reads page by page.
    }
    shell::GridToExcel(*DbGrid, windowTitle(), QString(), Lb[0], shell::ColorApl);
    // The label was lent to the export, so the help text is put back.
    Lb[0]->setText(ayuda);
}

// Stops at both ends. With no current row, -1, either move lands on the first row: min(n - 1, 0)
// or max(0, -2).
void BrwMnt::MoverData(const QString& op) {
    const int n = filas();
    if (n == 0) return;
    const int actual = filaActual();
    if (op == QLatin1String("SIG"))
        situarEn(std::min(n - 1, actual + 1));
    else if (op == QLatin1String("ANT"))
        situarEn(std::max(0, actual - 1));
}

void BrwMnt::OrdenarColumna(int n) {
    try {
        const CampoBrw& campo = modelo_->campoDeColumna(n);
        bool desc = modelo_->descendente();
        // A second click on the sort column turns the direction round, while another column keeps
        // the present one. From column 0 descending, a click on column 2 stays descending and one
        // more makes it ascending.
        if (n == columnaOrden_) desc = !desc;
        columnaOrden_ = n;
        // Fields marked as not searchable switch the box off until another column is chosen.
        Text1->setEnabled(campo.buscable);
        modelo_->ordenarPor(modelo_->indiceCampo(campo.nombre), desc);
        // The reset dropped the current row, so the list starts again at the top of the new order.
        if (filas() > 0) {
            const QModelIndex i = modelo_->index(0, n);
            DbGrid->selectionModel()->setCurrentIndex(i, QItemSelectionModel::ClearAndSelect |
                                                             QItemSelectionModel::Rows);
            DbGrid->scrollTo(i);
        }
        AsignaNomCol(n);
    } catch (const std::exception&) {
        // The list stays as it was.
    }
}

void BrwMnt::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    // A window can be shown more than once; the layout, the hint and the clearing of the return
    // value belong to the first time.
    if (primeraVez_) {
        primeraVez_ = false;
        primeraActivacion();
    }
}

void BrwMnt::primeraActivacion() {
    ui::cursorNormal();
    // "X" must survive until RetornaValor reads it. Any other value is cleared, because closing
    // without a pick does not touch it and an old answer would pass for a new one.
    if (shell::ValorRetorno().toString() != QLatin1String("X")) shell::limpiarValorRetorno();
    Lb[0]->setText(kAyudaOrden);

    const MedidasBrw& m = medidas_;
    // The box ends 600 twips before the right edge, the width of the two 300-twip buttons there:
    // with a grid of 8000 it runs from 2600 to 7400. It overlaps the bar, hence the raise.
    ui::fijarGeometriaTwips(*Text1, 2600, m.topBarra + 30, std::max(0, m.anchoRejilla - 3200), kAltoBarraBrw - 60);
    Text1->raise();
    const int anchoIcono = ui::aTwips(ImExcel->pixmap().width());
    const int altoIcono = ui::aTwips(ImExcel->pixmap().height());
    ui::fijarGeometriaTwips(*ImExcel, 0, m.topEtiqueta - 15, anchoIcono, altoIcono);
    ui::fijarGeometriaTwips(*Lb[0], anchoIcono + 15, m.topEtiqueta + 15, m.anchoRejilla - anchoIcono - 15,
                            kAltoEtiquetaBrw);
    // 15 twips taller than measured, because the label has just been moved down by as much.
    setFixedSize(ui::aPixeles(QSize(m.anchoRejilla, m.altoVentana + 15)));

    columnaOrden_ = 0;
    AsignaNomCol(0);
    // While the flag is set, alCambiarTexto does not take the hint for a value to search.
    ponerIndicacion_ = true;
    Text1->setText(kIndicacion);
    ponerIndicacion_ = false;

    shell::FormatoFormulario(this, 0, 0, true, true);
    colores(Lb[0], shell::ColorTexto3, shell::ColorTexto);
    colores(Text1, shell::ColorTexto2, shell::ColorFondo2);
    colores(DbGrid, shell::ColorTexto2, shell::ColorFondo3);
    colores(DtBrw, shell::ColorTexto2, QColor());
    // Focus on the box would make the event filter wipe the hint at once.
    DbGrid->setFocus();
}

void BrwMnt::alCambiarTexto(const QString& texto) {
    if (!ponerIndicacion_) LocalizarValor(texto);
}

// True means the key is used up; the rest, such as the arrows, go on to the table. Home and End
// are taken over because the table would move along the row instead of along the list.
bool BrwMnt::teclaRejilla(int tecla) {
    switch (tecla) {
        case Qt::Key_Return:
        case Qt::Key_Enter: RetornaValor(); return true;
        case Qt::Key_Escape: reject(); return true;
        case Qt::Key_End: situarEn(filas() - 1); return true;
        case Qt::Key_Home: situarEn(0); return true;
        case Qt::Key_F1: shell::MostrarAyuda(); return true;
        default: return false;
    }
}

bool BrwMnt::eventFilter(QObject* objeto, QEvent* evento) {
    const QEvent::Type t = evento->type();
    if (t == QEvent::Wheel && (objeto == DbGrid->viewport() || objeto == DbGrid || objeto == Text1)) {
        // One row per wheel step, whatever its size.
        const QPoint d = static_cast<QWheelEvent*>(evento)->angleDelta();
        // A sideways wheel reports its movement in x, which is used when y is 0.
        const int delta = d.y() != 0 ? d.y() : d.x();
        if (delta < 0)
            MoverData(QStringLiteral("SIG"));
        else if (delta > 0)
            MoverData(QStringLiteral("ANT"));
        // Consumed even when the row did not move, or the table would scroll on its own as well.
        return true;
    }
    if (objeto == DbGrid && t == QEvent::KeyPress) {
        const auto* k = static_cast<QKeyEvent*>(evento);
        // Combinations with Ctrl or Alt keep the table's own behaviour.
        if (k->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) return false;
        return teclaRejilla(k->key());
    }
    if (objeto == Text1) {
        if (t == QEvent::KeyPress) {
            const int tecla = static_cast<QKeyEvent*>(evento)->key();
            // Return picks the row the search has reached without leaving the box, and goes no
            // further, so the dialog does not handle it too.
            if (tecla == Qt::Key_Return || tecla == Qt::Key_Enter) {
                RetornaValor();
                return true;
            }
            if (tecla == Qt::Key_Escape) {
                reject();
                return true;
            }
        } else if (t == QEvent::FocusIn) {
            // Any text that starts with a parenthesis counts as the hint and is cleared; anything
            // else is selected, so that typing replaces it.
            if (Text1->text().startsWith(QLatin1Char('(')))
                Text1->clear();
            else
                shell::SeleccionarTexto(Text1);
        }
    }
    // A label has no click signal, so releasing the mouse button on the icon stands for one.
    if (objeto == ImExcel && t == QEvent::MouseButtonRelease) {
        ExportarExcel();
        return true;
    }
    return QDialog::eventFilter(objeto, evento);
}

}  // namespace tesmira::mnt
