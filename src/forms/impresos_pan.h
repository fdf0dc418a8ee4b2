#pragma once
// ImpresosPan, the forms panel: one return of one taxpayer (or partner) for one
// period, shown page by page over the picture of the official page. One edit box
// lies over the current cell; keys and clicks move it, every change is stored
// and the return recalculated from that cell on.
#include <array>
#include <functional>

#include <QDialog>
#include <QImage>
#include <QString>

#include "forms/dibujo_hoja.h"
#include "forms/impreso.h"
#include "forms/liquidaciones.h"

class QAction;
class QFrame;
class QLabel;
class QLineEdit;
class QMenu;
class QMenuBar;
class QScrollBar;

namespace tesmira::forms {

// The page picture: the official page with the cells drawn into it.
class LienzoHoja : public QWidget {
    Q_OBJECT
public:
    explicit LienzoHoja(QWidget* padre);
    QImage& imagen() { return imagen_; }
    void ponerImagen(const QImage& img);
    void limpiar();
    std::function<void(Qt::MouseButton, Qt::KeyboardModifiers, QPoint)> alSoltarRaton;

protected:
    void paintEvent(QPaintEvent*) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    QImage imagen_;
};

// The databases the panel works on; by default the shell's.
struct BasesImpreso {
    db::Database* apl = nullptr;
    db::Database* legal = nullptr;
};
void ponerBasesImpreso(const BasesImpreso& b);

class ImpresosPan : public QDialog {
    Q_OBJECT
public:
    explicit ImpresosPan(QWidget* padre = nullptr);
    ~ImpresosPan() override;

    // Set by the opener: the return's tag ("T303") and the option index.
    QString Tag;
    QString Seleccion;
    // The code and period question; by default the selection dialogs. Answers
    // the selection text, "" when left.
    std::function<QString(const QString& tag, const QString& modelo, bool socio)> seleccionar;

    // Controls, named as the panel's design names them.
    QMenuBar* Menu = nullptr;
    QMenu* MnImpreso = nullptr;
    QMenu* MnHoja = nullptr;
    QMenu* MnAyudaMenu = nullptr;
    std::array<QAction*, 41> MImpreso{};  // 1..38 pages, 39 separator, 40 change of code
    std::array<QAction*, 6> MHoja{};      // 0..3 pages, 4 separator, 5 initialise
    QAction* MGrabar = nullptr;
    QAction* MImprimir = nullptr;
    QAction* MEliminar = nullptr;
    QAction* MImportar = nullptr;
    QAction* MSalir = nullptr;
    std::array<QAction*, 7> MnAyuda{};
    QWidget* PcWin = nullptr;
    LienzoHoja* PcFondo = nullptr;
    QScrollBar* Vs = nullptr;
    std::array<QLineEdit*, 2> Cmp{};
    QLabel* PcFondoAux = nullptr;
    QLabel* PcMsg = nullptr;
    QLabel* LbCod = nullptr;
    QLabel* PcInfo = nullptr;
    QFrame* pcAyuda = nullptr;
    QLabel* lbInfo = nullptr;
    QFrame* shAyuda = nullptr;
    QLabel* lbSalirAyuda = nullptr;

    // State.
    ImpresoAbierto impreso;
    ContextoImpreso ctx;       // model, period, kind letter, key, selection, records
    QString codigoEntidad;     // the taxpayer, or the civil partnership for "S"
    QString fechaValidezNif;
    int HojaActual = 1;
    int SlotActual = 0;
    int NumeroHojas = 0;
    int Cambios = 0;  // -1 changed, 0 saved, 99 close without asking
    bool ficherosFallidos = false;
    FicherosImpreso ficheros;

    // The panel's procedures.
    void Form_Activate();
    // Places the menu, the page area, its scroll bar and the bottom strip over the
    // window's present size.
    void colocarZonas();
    void CargarMenu();
    bool CopiarJPG(const QString& modelo, const QString& imagen);
    void PresentarHoja(int hoja);
    void PresentarJPG(const QString& ruta);
    void GestionDeHojas(int tecla);
    void CargarMenuAyudas(const QString& modelo);
    void PresentarValoresDeAyuda(int caja, const QString& texto);
    void OpIniCampos();
    void OpCambioCodigo();
    void OpImportar();
    void OpImprimir();
    void CargaPDF004();
    bool OpAceptarPanel();
    void OpEliminarPanel();
    void ElegirPagina(int entrada);

    // Editing.
    void SituarCampoEdicion(int slot);
    void TratarTeclaCampo(int& tecla, Qt::KeyboardModifiers mods);
    // False when the character is refused; `campo` is the box as it must become.
    bool FiltrarTeclaCampo(QLineEdit* caja, QChar c, const QString& tipo);
    int IrCampoSiguiente(int slot);
    int IrCampoAnterior(int slot);
    void MantenerCampoVisible();
    void SituarCampoPorClic(Qt::MouseButton boton, Qt::KeyboardModifiers mods, int x, int y);
    // The box shown (-1 when neither is).
    int cajaVisible() const;
    // Stores the visible box's text into the current cell (the focused edit counts).
    void grabarCaja();
    CampoImpreso* celdaActual();
    // The text the box shows for a cell; nullopt leaves the box's text alone.
    QString textoEdicion(const CampoImpreso& c, bool& cambiar) const;
    void redibujarHoja();
    QString rutaEjercicio() const;

protected:
    void showEvent(QShowEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;
    void done(int r) override;

private:
    bool QueryUnload(const QString& titulo);
    void cambioCmp(int k);
    void ocultarAyuda();
    void comando(const std::function<void()>& f);
    bool situarRegistros(const QString& tipo, const QString& clave, const QString& entidad, const QString& nif);
    bool aplicarSeleccion(const QString& seleccion);
    bool cargar();

    bool primeraActivacion_ = true;
    bool avisoHojaPendiente_ = true;
    std::array<bool, 2> tecleando_{true, true};
    int puntos_ = 9;
    QString caption_;
    QWidget* cuerpo_ = nullptr;
    bool cerrando_ = false;
};

// Connects the panel to the main window's id.
void ConectarImpresosPan();

}  // namespace tesmira::forms
