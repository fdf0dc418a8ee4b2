#pragma once
// BrwMnt, the program's one pick list: a grid over a query of the open
// databases, a search box over the data bar, re-sorting by a click on a column
// header, export to a workbook and one row per wheel step. It knows nothing of
// what it lists; the filler (BrwLlamada, or a window of its own) does this:
//
//     BrwMnt brw;
//     brw.setTag(QStringLiteral("BrwMovimi"));
//     brw.ponerConsulta(consulta);          // database, FROM, filter, fields, order
//     brw.setWindowTitle(QStringLiteral("Búsqueda de Movimientos"));
//     brw.agregarColumna({...});            // one per grid column
//     if (brw.filas() == 0) { ...nothing to show... }
//     brw.dimensionar(150);                 // grid and window sizes
//     brw.exec();
//     QString respuesta = shell::ValorRetorno().toString();   // "" = nothing picked
//     shell::limpiarValorRetorno();
//
// The grid reads its rows lazily: the model keeps the ordered row keys of the
// list and fetches the shown fields a page at a time, on the databases already
// open in the workspace (no second connection). Values typed into the search
// box travel as bound parameters; the sort order is always a field of the query.
#include <optional>
#include <unordered_map>
#include <vector>

#include <QAbstractTableModel>
#include <QDialog>
#include <QFrame>
#include <QStringList>

#include "platform/db/basedatos.h"

class QLabel;
class QLineEdit;
class QTableView;
class QToolButton;

namespace tesmira::mnt {

// A field of the browse query: the name the grid and the answers use and the SQL
// that reads it (identifiers quoted; built by the program, never from input).
struct CampoBrw {
    QString nombre;
    QString expresion;
    // What a click on its column sorts by; empty = the expression itself.
    QString expresionOrden;
    // False for computed display columns ("×" marks, texts of codes): the search
    // box cannot look for what they show and is disabled while they sort.
    bool buscable = true;

    // A plain column of the table.
    static CampoBrw columna(const QString& nombre);
    // A computed column: its SQL and the column it sorts by (empty: itself).
    static CampoBrw calculado(const QString& nombre, const QString& expresion, const QString& ordenarPor = {},
                              bool buscable = false);
};

// The record source of the data bar.
struct ConsultaBrw {
    db::Database* base = nullptr;
    QString desde;                // FROM clause: names through Database::table()
    QString filtro;               // WHERE condition ("?" for values), empty for every row
    db::Params parametros;        // values of the filter
    QString claveFila = QStringLiteral("rowid");  // a whole number that tells rows apart
    std::vector<CampoBrw> campos;
    QStringList orden;            // field names of the initial order
    bool descendente = false;     // the initial order runs backwards ("... DESC;")
};

// A grid column as the filler adds it.
struct ColumnaBrw {
    QString campo;    // field of the query
    QString titulo;
    int ancho = 0;    // twips
    Qt::Alignment alineacion = Qt::AlignLeft;
    QString formato;  // "", "#0.00", "#,##0.00", "dd-mm-yyyy"
};

// A condition of a search: field, "=" or ">=", value.
struct CondicionBrw {
    QString campo;
    QString operador;
    db::Value valor;
};

// The rows of a query, fetched by pages as the grid shows them.
class ModeloBrw : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit ModeloBrw(QObject* padre = nullptr);

    // Sets the query and reads its row keys in the query's own order. DbError on
    // failure (the model is then empty).
    void ponerConsulta(ConsultaBrw consulta);
    const ConsultaBrw& consulta() const { return consulta_; }
    // Adds a grid column; 3265 when its field is not in the query.
    void agregarColumna(const ColumnaBrw& columna);
    const std::vector<ColumnaBrw>& columnas() const { return columnas_; }
    // Index of a field of the query; -1 when absent.
    int indiceCampo(const QString& nombre) const;
    const CampoBrw& campoDeColumna(int columna) const;

    // Order: by one field (a click on a header), or the query's own order. The
    // row keys are read again; the list then starts on its first row.
    void ordenarPor(int campo, bool descendente);
    bool descendente() const { return descendente_; }
    // Field of the current order's first term; -1 when the query has no order.
    int campoOrden() const;

    int filas() const { return static_cast<int>(claves_.size()); }
    // The row key (claveFila) of a row, in the current order.
    std::int64_t clave(int fila) const { return claves_[static_cast<size_t>(fila)]; }
    // A field's value in a row; Null outside the list. 3265 for an unknown name.
    db::Value valor(int fila, const QString& campo) const;
    // The text a column shows in a row.
    QString texto(int fila, int columna) const;
    // The Jet type of a field as the database reports it (Text when unknown).
    db::FieldType tipoCampo(int campo) const;

    // The first row in the current order meeting every condition (the last with
    // `ultima`); nullopt when none does. DbError on failure.
    std::optional<int> localizar(const std::vector<CondicionBrw>& condiciones, bool ultima) const;

    // Every row read at once (the export walks them all).
    void cargarTodas();

    // QAbstractTableModel
    int rowCount(const QModelIndex& padre = {}) const override;
    int columnCount(const QModelIndex& padre = {}) const override;
    QVariant data(const QModelIndex& indice, int rol = Qt::DisplayRole) const override;
    QVariant headerData(int seccion, Qt::Orientation orientacion, int rol = Qt::DisplayRole) const override;

private:
    using Fila = std::vector<db::Value>;
    QString ordenSql(bool invertido) const;
    QString dondeSql() const;
    void leerClaves();
    const Fila* fila(int f) const;
    void cargarPagina(int pagina) const;
    void cargarPosiciones(int desde, int hasta) const;

    ConsultaBrw consulta_;
    std::vector<ColumnaBrw> columnas_;
    std::vector<int> campoDeColumna_;
    std::vector<std::int64_t> claves_;
    int campoOrden_ = -1;  // -1: the query's own order
    bool descendente_ = false;
    mutable std::unordered_map<int, std::vector<Fila>> paginas_;
    mutable std::vector<db::FieldType> tipos_;
    mutable bool tiposLeidos_ = false;
};

// Sizes of the browse window in twips, as every filler computes them.
struct MedidasBrw {
    int anchoRejilla = 0;
    int anchoVentana = 0;
    int filasVisibles = 0;
    int altoRejilla = 0;
    int topBarra = 0;
    int topEtiqueta = 0;
    int altoVentana = 0;  // client area: grid, data bar and hint line
};

inline constexpr int kAltoFilaBrw = 240;
inline constexpr int kAnchoRejillaInicial = 560;
inline constexpr int kAltoRejillaInicial = 550;
inline constexpr int kAltoBarraBrw = 345;
inline constexpr int kAltoEtiquetaBrw = 240;
inline constexpr int kMinFilasBrw = 5;
inline constexpr int kMaxFilasBrw = 23;

// The grid is as wide as its start width, its columns and `extraAncho`; the
// window 100 more. It shows the rows of the list, never fewer than 5 nor more
// than 23 (the rest scroll).
MedidasBrw CalcularMedidasBrw(const std::vector<int>& anchosColumnas, std::int64_t filas, int extraAncho = 360,
                              int altoFila = kAltoFilaBrw);

// The answer of a picked row as the Tag names it, fields trimmed and joined by
// "|". `modoX`: the heading editor asked for the whole key.
QString RespuestaBrw(const QString& tag, const ModeloBrw& modelo, int fila, bool modoX);

// The data bar: navigation buttons on either side and the caption of the search
// column in the middle.
class BarraDatos : public QFrame {
    Q_OBJECT
public:
    explicit BarraDatos(QWidget* padre = nullptr);
    void setCaption(const QString& texto);
    QString caption() const;

    QToolButton* Primero = nullptr;
    QToolButton* Anterior = nullptr;
    QToolButton* Siguiente = nullptr;
    QToolButton* Ultimo = nullptr;
    QLabel* Caption = nullptr;

protected:
    void resizeEvent(QResizeEvent* e) override;
};

class BrwMnt : public QDialog {
    Q_OBJECT
public:
    explicit BrwMnt(QWidget* padre = nullptr);
    ~BrwMnt() override;

    // The browse kind; it decides the answer's format.
    void setTag(const QString& tag) { tag_ = tag; }
    const QString& tag() const { return tag_; }

    // The filler's side.
    void ponerConsulta(ConsultaBrw consulta);          // DbError on failure
    void agregarColumna(const ColumnaBrw& columna);    // 3265 for a field not in the query
    void ponerAltoFila(int twips);
    int altoFila() const { return altoFila_; }
    int filas() const { return modelo_->filas(); }
    // Sizes the grid and the window for the columns and rows.
    MedidasBrw dimensionar(int extraAncho = 360);
    // The current row (-1 when there is none).
    int filaActual() const;
    void situarEn(int fila);

    ModeloBrw* modelo() const { return modelo_; }
    int columnaOrden() const { return columnaOrden_; }

    // Writes the current row's answer into ValorRetorno and closes the window.
    void RetornaValor();
    // Incremental search in the sort column.
    void LocalizarValor(const QString& valor);
    // Shows column n as the search column.
    void AsignaNomCol(int n);
    // The grid to a new workbook.
    void ExportarExcel();
    // "SIG" one row down, "ANT" one row up, stopping at either end.
    void MoverData(const QString& op);
    // A click on the header of column n.
    void OrdenarColumna(int n);

    QTableView* DbGrid = nullptr;
    BarraDatos* DtBrw = nullptr;
    QLineEdit* Text1 = nullptr;
    QLabel* ImExcel = nullptr;
    QLabel* Lb[1] = {};

protected:
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    void primeraActivacion();
    void alCambiarTexto(const QString& texto);
    bool teclaRejilla(int tecla);

    ModeloBrw* modelo_ = nullptr;
    QString tag_;
    int altoFila_ = kAltoFilaBrw;
    int columnaOrden_ = 0;
    bool primeraVez_ = true;
    bool ponerIndicacion_ = false;
    MedidasBrw medidas_;
};

}  // namespace tesmira::mnt
