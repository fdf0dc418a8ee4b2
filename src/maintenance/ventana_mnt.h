#pragma once
// The maintenance window: the one base of the taxpayer window and of the windows
// of its tabs. It owns the input fields Cmp (built from the field dictionary when
// the window loads), the drop list, the operation, navigation and tab labels, the
// help line, the year label and the window's recordset; the field texts live in
// its ModeloCampos, so validations and computations run on plain texts.
//
// A concrete window passes its Name (which selects its bindings, help section,
// rules and table) and adds only its own events by overriding the handlers below;
// each default is the standard wiring of a tab window:
//
//     class Directa : public VentanaMnt {
//     public:
//         explicit Directa(QWidget* padre) : VentanaMnt("Directa", padre) { ... place the fields ... }
//     protected:
//         void Cmp_Change(int i) override { if (recalculo()) ... }
//     };
//
// Life: the constructor builds the controls; Cargar() is the Load (it runs at the
// first show when nobody ran it before); the first show runs Form_Activate();
// Descargar() is the Unload by program. Closing by the user (control box, Esc)
// asks SalirDelDialogo first.
#include <array>
#include <functional>
#include <optional>

#include <QDialog>
#include <QList>
#include <QString>

#include "maintenance/modelo_campos.h"
#include "maintenance/validaciones.h"
#include "platform/db/basedatos.h"

class QCheckBox;
class QFrame;
class QLabel;
class QListWidget;
class QPlainTextEdit;

namespace tesmira::mnt {

// The optional controls of a window's design.
struct DisenoMnt {
    // Operation labels present: 0 "SALIR", 1 "Eliminar", 2 "Grabar", 3 "Nuevo",
    // 4 "Listar", 5 "Regularizar", 6 "V.Previa", 7 "Anotar", 8 "Exportar".
    QList<int> operaciones = {0, 1, 2, 3, 4, 6};
    bool lbCod = true;        // title line of the taxpayer (tab windows)
    bool lbCodigo = false;    // code of the row shown (taxpayer and heading windows)
    bool chInterviene = false;  // the application check boxes 1 to 4 (taxpayer window)
    bool imAeat = false;      // the tax-agency icon (taxpayer window)
    bool imBrw = false;       // the picker icon beside the fields that offer one
    // The icons of the operation and navigation labels act as their labels and
    // get the hover frame ShOp; off, only the labels act.
    bool imOpActivos = true;
    bool imMovActivos = true;
    // Size of the window's client area in twips.
    int ancho = 12600;
    int alto = 8700;
};

class VentanaMnt : public QDialog, public ContextoValidacion {
    Q_OBJECT
    Q_PROPERTY(QString Tag READ Tag WRITE ponerTag)
    Q_PROPERTY(QString NumeroCarpeta READ NumeroCarpeta WRITE ponerNumeroCarpeta)
    Q_PROPERTY(int HelpContextID READ HelpContextID WRITE ponerHelpContextID)

public:
    static constexpr int kUltimoCampo = ModeloCampos::kUltimoIndice;  // Cmp 0..200
    static constexpr int kOperaciones = 9;                             // LbOp 0..8
    static constexpr int kNavegaciones = 5;                            // LbMov 0..4
    static constexpr int kCarpetas = 13;                               // LbMnt 0..12

    // Fields bound by the field dictionary for `nombre`.
    VentanaMnt(const QString& nombre, QWidget* padre = nullptr, const DisenoMnt& diseno = {});
    // Fields of an explicit binding table.
    VentanaMnt(const QString& nombre, const QList<DefinicionCampo>& campos, QWidget* padre = nullptr,
               const DisenoMnt& diseno = {});
    ~VentanaMnt() override;

    QString Name() const { return objectName(); }

    // ---- Load and unload
    // Load: takes the taxpayer code (field 0 of the taxpayer window unless one was
    // given), AbrirFicheros, and when it opened the layout and the fields. Runs once;
    // true when the recordset opened.
    bool Cargar();
    bool cargada() const { return cargada_; }
    bool ficherosAbiertos() const { return abierta_; }
    // Unload by program: no question; the recordset is closed.
    void Descargar();
    bool descargada() const { return descargada_; }
    // The first activation (run by the first show; public so that callers that do
    // not show the window can run it).
    virtual void Form_Activate();

    // ---- Controls (nullptr where the design has none)
    QWidget* Cmp(int i) const;
    QList<int> indicesCampos() const { return modelo_.indices(); }
    QListWidget* LsCmp = nullptr;
    QFrame* ShCmp = nullptr;
    QFrame* ShOp = nullptr;  // hover frame of the operation and navigation icons
    std::array<QLabel*, kOperaciones> LbOp{};
    std::array<QLabel*, kOperaciones> ImOp{};
    std::array<QLabel*, kNavegaciones> LbMov{};
    std::array<QLabel*, kNavegaciones> ImMov{};
    std::array<QLabel*, kCarpetas> LbMnt{};
    std::array<QFrame*, kCarpetas> Carpeta{};
    std::array<QCheckBox*, 6> ChInterviene{};  // 1..4 in the taxpayer window
    QLabel* LbCod = nullptr;
    QLabel* LbCodigo = nullptr;
    QLabel* LbZeb = nullptr;
    QLabel* LbAyuda = nullptr;
    QLabel* ImInfo = nullptr;
    QLabel* ImAeat = nullptr;
    // The picker icon: beside the entered field when that field offers a picker
    // (ofrecePicker), hidden elsewhere; its Tag the field's index. A click, or
    // Ctrl+L in the field, runs ImBrw_Click for that field.
    QLabel* ImBrw = nullptr;
    // Places a field (twips); the default layout puts them in columns.
    void colocarCampo(int i, int izquierda, int arriba, int ancho, int alto);
    // The caption of a field in the default layout; one too long for a line
    // wraps onto two.
    void ponerTituloCampo(int i, const QString& texto);
    // Frames an icon with ShOp, 15 twips outside it on every side, and shows it.
    void SiruarShOp(QWidget* icono);
    // The drop list LsCmp as MostrarLista left it.
    const EstadoLista& estadoLista() const { return lista_; }
    void mostrarLista(const EstadoLista& lista);
    void ocultarLista();

    // ---- Field texts
    ModeloCampos& modelo() { return modelo_; }
    const ModeloCampos& modelo() const { return modelo_; }
    QString texto(int i) const { return modelo_.texto(i); }
    // Writes the model and the field's box.
    void ponerTexto(int i, const QString& texto);
    // A value brought into field i (a picker's choice) cut to what the field and
    // its column hold, so that the row can still be saved.
    QString ajustarAlCampo(int i, const QString& texto) const;
    // Hides the tabs and the navigation labels, for a dialog built on this
    // window that edits one request and moves nowhere.
    void ocultarCarpetasYNavegacion();
    // Brings every box in line with the model (after computations or rules that
    // wrote into the model).
    void refrescarCampos();
    // MarcaCambios, the Tag of LbOp(1).
    bool MarcaCambios() const { return modelo_.marcaCambios(); }
    // Clearing it makes the focused field's text its new value at entry.
    void ponerMarcaCambios(bool v);
    // The recalculation switch, the Tag of LbZeb: false while the program writes
    // the row into the fields.
    bool recalculo() const { return modelo_.recalculo(); }
    void ponerRecalculo(bool v) { modelo_.ponerRecalculo(v); }
    // The Tag of LbMov(0): index of the last focused field ("" = none).
    const QString& ultimoCampo() const { return ultimoCampo_; }
    void ponerUltimoCampo(const QString& v) { ultimoCampo_ = v; }
    // The Tag of LbOp(0): the focused field's text at entry.
    const QString& valorEntrada() const { return valorEntrada_; }
    void ponerValorEntrada(const QString& v) { valorEntrada_ = v; }
    // Focus to the last focused field ("1" when none) when it is enabled.
    void focoUltimoCampo();
    // Focus to a field when it exists and is enabled (and visible when asked); a
    // field that already holds the focus is entered again.
    void focoCampo(int i, bool soloVisible = false);
    // Focus to the first field, by index, that is shown and enabled.
    void focoPrimerCampo();
    // Finishes the edit in the focused field as leaving it would (Cmp_LostFocus:
    // SalirCampo and the changed mark) and converts its text. False, after the
    // field's message and with the focus back in it, when the text does not
    // convert: the caller then stops. Every operation, navigation, tab, picker and
    // the window's closing run it first; the framework's labels, shortcuts, exit
    // question and save already do.
    bool TerminarCampo();
    // After an operation: a field that holds the focus but was finished is
    // entered again, so that its value at entry is the one now shown.
    void ReanudarCampo();
    // Runs one operation of the window between TerminarCampo (nothing runs when it
    // fails) and ReanudarCampo. False when it did not run.
    bool operacion(const std::function<void()>& f);

    // ---- Window state
    QString Tag() const { return tag_; }
    void ponerTag(const QString& t) { tag_ = t; }
    QString NumeroCarpeta() const { return numeroCarpeta_; }
    void ponerNumeroCarpeta(const QString& n) { numeroCarpeta_ = n; }
    // The taxpayer window's pending tab (-1 = none).
    int HelpContextID() const { return helpContextId_; }
    void ponerHelpContextID(int v) { helpContextId_ = v; }
    // The taxpayer code the window works for (taken at load).
    QString codigoContribuyente() const { return codigo_; }
    void ponerCodigoContribuyente(const QString& c) { codigo_ = c; codigoDado_ = true; }

    // ---- Recordset
    db::Recordset* rs() { return rs_.isOpen() ? &rs_ : nullptr; }
    // The database the recordset reads (its transactions span the workspace).
    db::Database* baseDatos() const { return bd_; }
    void ponerRecordset(db::Recordset rs, db::Database& bd);
    // The year database (sub-tables, movements); by default the one of the shared
    // databases.
    virtual db::Database* baseEjercicio() const;

    // ---- Handlers the framework calls by name; the defaults are the standard
    // wiring of a tab window.
    // Opens the window's recordset, by the window: the taxpayer window a clone of the
    // shared taxpayer recordset on index "Principal"; the concept window its whole
    // table on index "Principal"; every other tab window a dynaset of its table's
    // rows for the taxpayer code, in key order. False when it could not (the window
    // then closes at its first activation).
    virtual bool AbrirFicheros();
    virtual void LbOp_Click(int i);
    virtual void LbMov_Click(int i);
    virtual void ImVista_Click();
    virtual void Cmp_GotFocus(int i);
    virtual void Cmp_LostFocus(int i);
    // Key-down in field i; set `tecla` to 0 when consumed.
    virtual void Cmp_KeyDown(int i, int& tecla, Qt::KeyboardModifiers mods);
    // A character typed into field i, before the type's own filter: set it to
    // QChar() to drop it, or to another character to type that one instead.
    virtual void Cmp_KeyPress(int i, QChar& caracter) { (void)i, (void)caracter; }
    // A field's text changed (typed or written by the program).
    virtual void Cmp_Change(int i) { (void)i; }
    virtual void LbMnt_MouseDown(int i, Qt::MouseButton boton);
    virtual void LbZeb_Click();
    // The fields that offer a picker (none by default) and what it does.
    virtual bool ofrecePicker(int i) const { return (void)i, false; }
    // Whether Ctrl+L in the field opens its picker (by default every picker does).
    virtual bool atajoPicker(int i) const { return ofrecePicker(i); }
    virtual void ImBrw_Click(int i) { (void)i; }
    // Whether the text of field i converts for storing, as TerminarCampo checks it;
    // a window whose own save reads some fields differently answers for them.
    virtual ValorAGrabar ConversionCampo(int i) const { return modelo_.valorParaGrabar(i); }
    // A value chosen in the drop list went into field i (focus back in it); by
    // default the focus moves on as after a confirmed entry.
    virtual void LsCmp_Elegido(int i);
    // Key preview of the window; set `tecla` to 0 when consumed.
    virtual void Form_KeyDown(int& tecla, Qt::KeyboardModifiers mods);

    // ---- Window-specific steps of the life cycle
    // After the standard steps of RegPresentar, while the row is current.
    virtual void alPresentar(db::Recordset& rs) { (void)rs; }
    // After the fields are written into the row in edit mode, before the null fill.
    virtual void alGrabar(db::Recordset& rs) { (void)rs; }

    // ContextoValidacion: DatosPrevios of the business-module activity shown.
    QString DatoPrevio(int item) const override;

protected:
    // Called at the end of a successful load (extra controls, colours).
    virtual void alCargar() {}
    // Unload: called once when the window is unloaded, before its recordset closes.
    virtual void Form_Unload() {}
    // A table of the database opened whole on index "Principal" as the window's
    // recordset, reported as AbrirFicheros reports.
    bool abrirTablaPrincipal(db::Database& bd, const QString& tabla);
    void showEvent(QShowEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* objeto, QEvent* evento) override;

public slots:
    // Esc on the window and the control box: SalirDelDialogo decides.
    void reject() override;

private:
    void construir(const DisenoMnt& diseno, const QList<DefinicionCampo>& campos);
    void elegirDeLista(int fila);
    void situarImBrw(int i);
    int indiceDe(QObject* o) const;

    ModeloCampos modelo_;
    EstadoLista lista_;
    std::array<QWidget*, kUltimoCampo + 1> cmp_{};
    db::Recordset rs_;
    db::Database* bd_ = nullptr;
    QString tag_;
    QString numeroCarpeta_;
    int helpContextId_ = -1;
    QString codigo_;
    bool codigoDado_ = false;
    QString ultimoCampo_;
    QString valorEntrada_;
    bool cargada_ = false;
    bool abierta_ = false;
    bool activada_ = false;
    bool porPrograma_ = false;
    bool descargada_ = false;
    bool sincronizando_ = false;
    bool reenviando_ = false;  // a replaced character on its way to the box
    int enFoco_ = -1;  // field whose entry ran and whose exit has not
    bool imOpActivos_ = true;
    bool imMovActivos_ = true;
};

// The taxpayer window while it exists (the window named "EntradaDatos"); the tab
// windows read the current taxpayer from its fields and leave their hand-over in
// its Tag and HelpContextID.
VentanaMnt* EntradaDatos();

// The shared "Datos previos" of the business-module activity being edited.
std::array<QString, 8>& DatosPrevios();

}  // namespace tesmira::mnt
