#pragma once
// GeneradorMov: the one base of the windows that append a batch of movements for
// one taxpayer and activity (daily income, periodic entries, depreciation). The
// base owns the skeleton they share: the fields bound through the field
// dictionary, the taxpayer, activity, concept and counterpart choices, the keys,
// the read-only grid "MOVIMIENTOS  GENERADOS" and the save. A window adds its own
// parameters and its generation step:
//
//     class MovPeriodicos : public GeneradorMov {
//     public:
//         explicit MovPeriodicos(QWidget* padre) : GeneradorMov(DisenoPeriodicos(), padre) { ... }
//         void OpGenerar() override { ...; mostrarFilas(GenerarPeriodicos(p)); }
//     protected:
//         void alElegirActividad() override { ... enable the parameters ... }
//     };
//
// Nothing is written before "G&rabar": "&Generar" builds the rows in memory and
// shows them; "G&rabar" stores every row or none (GrabarGenerados).
#include <array>
#include <functional>
#include <memory>
#include <vector>

#include <QAbstractTableModel>
#include <QString>
#include <QStringList>

#include "entries/conceptos_mov.h"
#include "entries/genera_diarios.h"
#include "entries/grabar_generados.h"
#include "maintenance/ventana_mnt.h"

class QGroupBox;
class QLabel;
class QListWidget;
class QPushButton;
class QTableView;

namespace tesmira::entries {

// Field indexes the generators share.
namespace gen {
inline constexpr int Codigo = 0, Nombre = 1, TipoActividad = 2, DesActividad = 3, FechaI = 4, Dias = 4,
                     FechaF = 5, NumConcepto = 6, Concepto = 7, Descripcion = 8, Nif = 9, NombreCli = 10,
                     Importe = 11, PorcentajeIva = 12, PorcentajeRec = 13, ClaseMov = 14, RegimenIva = 15,
                     Retencion = 16;
inline constexpr int kUltimo = 16;
}  // namespace gen

// The grid's row buffer: the texts shown, row by column. It never edits.
class ModeloGenerados : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit ModeloGenerados(QStringList columnas, QObject* padre = nullptr);
    int rowCount(const QModelIndex& padre = {}) const override;
    int columnCount(const QModelIndex& padre = {}) const override;
    QVariant data(const QModelIndex& i, int rol = Qt::DisplayRole) const override;
    QVariant headerData(int seccion, Qt::Orientation o, int rol = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& i) const override;

    void ponerFilas(std::vector<QStringList> filas);
    // Every text emptied, the row count kept (blank rows show).
    void vaciarTextos();
    QString texto(int fila, int columna) const;

private:
    QStringList columnas_;
    std::vector<QStringList> filas_;
};

// Where a concept list opens: under field 6, as wide as a field or half of it.
struct AnchoLista {
    int campo = gen::Concepto;
    bool mitad = false;
};

// What tells the three windows apart beyond their parameters and generation.
struct DisenoGenerador {
    QString nombre;             // window name: settings, help lines, error reports
    QString titulo;             // caption
    QList<int> campos;          // the Cmp indexes the window has
    bool diasEnCampo4 = false;  // field 4 is the day of the month ("Dias", "N02")
    QString filasClase = QStringLiteral("16");  // visible rows of field 14's list
    int entradasConceptos = 20;                 // concept entries read
    int maxConceptoTecleado = 13;               // typed numbers accepted 1..this
    AnchoLista listaAlEntrar;                   // list opened when field 6 is entered
    AnchoLista listaAtajo{gen::Descripcion, false};  // list of Ctrl+L in field 6
    int campoTrasConcepto = gen::Descripcion;   // focus after a concept is picked
    bool focoImporteAntesDeBoton = true;        // a button first moves the focus to field 11
    bool rejillaTrasBoton = false;              // the grid takes the focus after a button
    bool buscarNifVacio = true;                 // Enter on a blank NIF still looks it up
    QStringList botones;                        // CmOp captions, index order
    int botonGenerar = 2;                       // CmOp index of "&Generar"
    QStringList columnas;                       // grid columns
    QString rutinaGrabar;                       // routine text of a save failure
    int ancho = 9600;                           // client area, twips
    int alto = 7900;
};

class GeneradorMov : public mnt::VentanaMnt {
    Q_OBJECT
public:
    static constexpr int kBotones = 4;

    GeneradorMov(const DisenoGenerador& diseno, QWidget* padre = nullptr);
    ~GeneradorMov() override;

    const DisenoGenerador& diseno() const { return diseno_; }

    // ---- Controls
    std::array<QPushButton*, kBotones> CmOp{};
    QListWidget* List1 = nullptr;  // the concept list
    QTableView* DbGrid = nullptr;
    QLabel* LbRejilla = nullptr;   // the grid's caption
    ModeloGenerados* rejilla() const { return modelo_; }

    // ---- The procedures the windows share
    // The window's concept entries of a taxpayer (beyond N they stay empty, flags "Sí").
    void LlegirConceptos(const QString& codigo);
    // Fills List1 with the entries of the window's side; answers how many.
    int CargarListaConceptos();
    // The activity browse for the code of field 0 and the kind of field 2; the
    // chosen one goes into field 3 (its Contador in the tag) and field 15.
    bool BuscarActividades();
    // Positions the counterpart table: by Contador when `wConta` is not 0,
    // otherwise by the taxpayer's NIF.
    bool ExisteNifMov(const QString& codigo, QString& nif, qint64 wConta);
    // The precondition of "&Generar".
    virtual bool Validar() { return true; }
    // The window's generation step: builds the rows and shows them (mostrarFilas).
    virtual void OpGenerar() = 0;
    // Stores the generated rows, every one or none. False when nothing was stored
    // because of a failure or a refused concept: rows, grid and "G&rabar" stay.
    bool OpGrabar();
    // A button as a click or its shortcut runs it (the focused field finished first).
    void pulsar(int boton);

    // ---- State
    const std::vector<FilaGenerada>& filas() const { return filas_; }
    const ConceptosMov& conceptos() const { return conceptos_; }
    qint64 contadorActividad() const { return contadorActividad_; }
    // Runs before each row is stored (tests inject failures).
    void ponerAntesDeFila(std::function<void(std::size_t)> f) { antesDeFila_ = std::move(f); }

    // ---- VentanaMnt
    bool AbrirFicheros() override;
    void Form_Activate() override;
    void Cmp_GotFocus(int i) override;
    void Cmp_LostFocus(int i) override;
    void Cmp_KeyDown(int i, int& tecla, Qt::KeyboardModifiers mods) override;
    void Cmp_KeyPress(int i, QChar& caracter) override;
    void Form_KeyDown(int& tecla, Qt::KeyboardModifiers mods) override;
    bool ofrecePicker(int i) const override;
    void ImBrw_Click(int i) override;
    void LsCmp_Elegido(int i) override;
    mnt::ValorAGrabar ConversionCampo(int i) const override;

public slots:
    void reject() override;

protected:
    // ---- What a window adds
    // The taxpayer was found (the shared taxpayer recordset stands on it).
    virtual void alElegirContribuyente(db::Recordset& contribuyente) { (void)contribuyente; }
    // An activity was chosen: enable the parameters and move on.
    virtual void alElegirActividad() = 0;
    // Field 0 was entered and the window reset; the window's own controls.
    virtual void alReiniciar() {}
    // The defaults of the first activation beyond fields 14 and 15.
    virtual void alActivar() {}
    // Enter in a field the skeleton has no action for; true when consumed.
    virtual bool alIntro(int i) { return (void)i, false; }
    // A button beyond "&Salir", "G&rabar" and "&Generar".
    virtual void OpBoton(int i) { (void)i; }
    // The concept side: true for expenses.
    virtual bool ladoGasto() const { return false; }
    // The texts of a row in the grid's columns.
    virtual QStringList textosFila(const FilaGenerada& f) const;
    // What every stored row shares, read from the fields now.
    virtual CabeceraGenerados cabecera() const;

    // ---- For the windows
    // Replaces the rows; with none the grid empties and "G&rabar" is disabled,
    // otherwise the grid shows them, is enabled and "G&rabar" too.
    void mostrarFilas(std::vector<FilaGenerada> filas);
    // Enables or disables fields (display fields stay disabled).
    void habilitar(const QList<int>& campos, bool estado);
    bool tieneCampo(int i) const { return diseno_.campos.contains(i); }
    // A field with its caption above it (twips).
    void colocar(int i, const QString& titulo, int x, int y, int ancho);
    QGroupBox* grupo(const QString& titulo, int x, int y, int ancho, int alto);
    void colocarRejilla(int x, int y, int ancho, int alto);
    // Field 2's text as the movement's kind letter.
    QString letraActividad() const;
    // A rate or amount field as an amount (0 when empty).
    Moneda importeDe(int i) const;

    void alCargar() override;
    void Form_Unload() override;
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    void reiniciar();
    void confirmarCodigo();
    void confirmarActividad();
    void confirmarConcepto();
    void confirmarNif();
    void mostrarConceptos(const AnchoLista& ancho, bool enfocar);
    void elegirConcepto();
    void accionBoton(int boton);
    void salir();
    QString descripcionConcepto(int n) const;

    DisenoGenerador diseno_;
    ModeloGenerados* modelo_ = nullptr;
    std::vector<FilaGenerada> filas_;
    ConceptosMov conceptos_{};
    db::Recordset conceptosRs_;
    db::Recordset clientes_;
    db::Database* apl_ = nullptr;
    qint64 contadorActividad_ = 0;
    std::function<void(std::size_t)> antesDeFila_;
    bool cerrando_ = false;
};

// The field bindings of a generator window: the fields of `diseno.campos` with
// their columns, type codes and lists.
QList<mnt::DefinicionCampo> DefineCampos(const DisenoGenerador& diseno);

// The regime's text as field 15 shows it for a stored code.
QString TextoRegimenGenerador(const QString& codigo);

// Connects a menu id to a generator window: modal, the hourglass while it loads.
void ConectarGenerador(const char* id, std::function<std::unique_ptr<GeneradorMov>(QWidget*)> crear);

}  // namespace tesmira::entries
