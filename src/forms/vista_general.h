#pragma once
// VistaGeneral, "Vista General": every taxpayer of this application with, for
// each of twelve per-taxpayer tables, how many rows it has there. Sortable by
// code, NIF or surname, searchable, exportable to a workbook; choosing a cell
// hands "tab,code,key" back to the taxpayer window through the Tag of its label
// Im(0) (child "Im_0"), tab "E" meaning the taxpayer itself.
//
//     VistaGeneral v(entradaDatos);
//     v.setProperty("Tag", codigo);   // the code to stand on
//     v.exec();
#include <array>
#include <optional>
#include <vector>

#include <QAbstractTableModel>
#include <QDialog>
#include <QString>

class QLabel;
class QTableView;

namespace tesmira::db {
class Database;
}

namespace tesmira::forms {

inline constexpr int kTablasVista = 12;
inline constexpr int kColumnasFijas = 3;  // Código, NIF, name

struct TablaVista {
    QString tabla;
    QString titulo;
    int carpeta;  // tab of the taxpayer window; -1 when it has none
};

// One taxpayer and its counts (nullopt: no row in that table).
struct FilaVista {
    QString codigo, nif, nombre;
    std::array<std::optional<int>, kTablasVista> cuentas{};
};

class ModeloVistaGeneral : public QAbstractTableModel {
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;
    void ponerFilas(std::vector<FilaVista> filas);
    void ponerTitulos(const std::array<TablaVista, kTablasVista>& tablas);
    const FilaVista& fila(int f) const { return filas_[std::size_t(f)]; }
    // The grid shows no caption over the count columns (the strip above draws
    // them turned); an export wants them all.
    void ponerTitulosCompletos(bool v) { titulosCompletos_ = v; }

    int rowCount(const QModelIndex& padre = {}) const override;
    int columnCount(const QModelIndex& padre = {}) const override;
    QVariant data(const QModelIndex& i, int rol) const override;
    QVariant headerData(int seccion, Qt::Orientation o, int rol) const override;

private:
    std::vector<FilaVista> filas_;
    std::array<QString, kColumnasFijas + kTablasVista> titulos_;
    bool titulosCompletos_ = false;
};

class VistaGeneral : public QDialog {
    Q_OBJECT
    Q_PROPERTY(QString Tag READ Tag WRITE ponerTag)

public:
    explicit VistaGeneral(QWidget* padre = nullptr);
    ~VistaGeneral() override;

    QString Tag() const { return tag_; }
    void ponerTag(const QString& t) { tag_ = t; }

    QLabel* lb0 = nullptr;
    std::array<QLabel*, 2> LbMsg{};
    QWidget* PcFich = nullptr;
    QTableView* Dg = nullptr;
    QLabel* TxDg = nullptr;
    QLabel* ImExcel = nullptr;
    QLabel* ImBuscar = nullptr;
    ModeloVistaGeneral* modelo() const { return modelo_; }

    // ---- Routines
    void CargarTablasSubregistros();
    const std::array<TablaVista, kTablasVista>& tablas() const { return tablas_; }
    // Sets the search tooltip and the caption for sort column k (0..2) and
    // answers the statement that reads the grid.
    QString ConsultarRecuentos(int k);
    void DibujarCabecerasVista();
    // The first row whose code is at or after `codigo`; the last row otherwise.
    void SituarCodigoVista(const QString& codigo);
    void VerSubregistros(int tabla);
    void DevolverRegistro(const QString& clave);
    // The workbook's path ("" when nothing was written).
    QString ExportarExcel();
    void Buscar();
    // Runs the statement of sort column k into the grid (first row current).
    void Refrescar(int k);
    int columnaOrden() const { return orden_; }
    // Where each turned caption starts in the strip (pixels of PcFich).
    std::vector<QPoint> puntosCabeceras() const;

protected:
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    void CambioCelda();
    void colocarTxDg(const QModelIndex& i);
    void irAFila(int fila, int columna);
    db::Database* bases(db::Database** gen) const;

    std::array<TablaVista, kTablasVista> tablas_{};
    ModeloVistaGeneral* modelo_ = nullptr;
    QString tag_;
    QString consulta_;
    int orden_ = 0;
    bool activada_ = false;
};

}  // namespace tesmira::forms
