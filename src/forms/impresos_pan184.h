#pragma once
// ImpresosPan184, the model 184 panel: the cover, the incomes of the entity (two
// sheets) and its partners, each sheet a picture with entry fields laid over it,
// each field bound to a column of the four 184 tables. Sheets 1 to 3 hold any
// number of records, stepped through with "<<" and ">>".
#include <array>
#include <functional>
#include <map>
#include <memory>

#include <QDialog>
#include <QImage>
#include <QString>

#include "forms/campos184.h"
#include "maintenance/campos.h"
#include "platform/db/basedatos.h"
#include "platform/ui/impresora.h"

class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPainter;
class QPrinter;
class QPushButton;
class QScrollBar;

namespace tesmira::forms {

// The picture of one sheet: bands, frames and captions drawn from the field table.
class HojaPanel184 : public QWidget {
    Q_OBJECT
public:
    HojaPanel184(int hoja, QWidget* padre);
    const QImage& imagen() const { return imagen_; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QImage imagen_;
};
// The sheet's picture at 15 twips a pixel.
QImage ImagenHoja184(int hoja);

class ImpresosPan184 : public QDialog {
    Q_OBJECT
public:
    explicit ImpresosPan184(QWidget* padre = nullptr);
    ~ImpresosPan184() override;

    // The code dialog (tag "A", model "184"); answers "E," + period + "," + code, or
    // "" when left. By default SelecCodigo.
    std::function<QString()> seleccionar;
    // The previous exercise's year database; by default PathDatos + "QOR23.MDB".
    QString rutaEjercicioAnterior;

    // Controls, named as the panel's design names them.
    QComboBox* Cb = nullptr;
    std::array<QPushButton*, 9> CmOp{};
    QScrollBar* Vs = nullptr;
    QWidget* PcWin = nullptr;
    std::array<HojaPanel184*, 4> PcFondo{};
    std::map<int, QLineEdit*> Cmp;
    std::array<QLabel*, 4> lbNif{}, lbNom{}, lbEjercicio{}, lbHoja{};
    QLabel* lbModalidad = nullptr;
    QLabel* LbCod = nullptr;
    QLabel* lbAyuda = nullptr;
    QLabel* PcInfo = nullptr;
    QLabel* ImBrw = nullptr;
    QLabel* ImSel = nullptr;
    QFrame* ShCmp = nullptr;
    QFrame* pcAyuda = nullptr;
    QLabel* lbInfo = nullptr;
    QLabel* lbSalirAyuda = nullptr;

    // State.
    QString Seleccion;
    QString CodigoActual;
    int HojaActual = -1;
    qint64 ContadorActual = 0;
    bool HayCambios = false;
    bool CalculoActivo = true;
    int UltimoCampo = 0;
    QString ValorAlEntrar;
    bool ficherosFallidos = false;
    db::Recordset RsCaratula184, RsRentasI184, RsRentasII184, RsSocios184;

    // The drafts' printer: the application's current one.
    QPrinter& impresora() { return ui::impresoraActual(); }

    QString texto(int i) const;
    void ponerTexto(int i, const QString& t);
    unsigned colorCampo(int i) const;
    db::Recordset* recordsetHoja(int hoja);

    bool AbrirFicheros();
    bool AbrirSelects();
    void CerrarSelects();
    void DefinirCampos();
    void Hoja_Presentar(int hoja);
    void Hoja0_Presentar(bool pantalla);
    void HojaN_Presentar(int hoja, const QString& opcion, db::Recordset& tbH, bool pantalla);
    void FicheroToHoja(int hoja, db::Recordset& tbH);
    void HojaToFichero(int hoja, db::Recordset& tbH);
    void IniCamposHoja(int hoja);
    bool ValidarHoja(int hoja);
    bool OpGrabar();
    void Hoja0_Guardar();
    void HojaN_Guardar(int hoja, db::Recordset& tbH);
    void OpNuevo();
    void OpEliminar();
    void HojaN_Eliminar(int hoja, db::Recordset& tbH);
    void Hoja0_Eliminar();
    void GuardarNumeroSocios();
    void OpCambiarDeHoja(const QString& opcion);
    void OpCambioCodigo(bool forzarSalida);
    void SetFocusAlPrimerCampo(int hoja);
    void OpImprimir();
    void MostrarActualizando();
    void CambiarCmpBackColor();
    void Importar();
    void CbClick(int indice);
    void CmOpClick(int boton);

    // Field rules.
    void CmpSituacion(int i);
    void PresentarValoresDeAyuda(int i);
    void ColorNumerico(int i);
    void MsgGastosInmo();
    void ImSelClick();
    void ImBrwClick();

    // Drafts.
    void OpImprimirBorrador184();
    void OpImprimirBorrador184_Una(int hoja, bool finDeListado);
    void OpImprimirBorrador184_Todas();
    // The sheet's values and header labels on a painter whose window is the sheet in twips.
    void HojaToPrinter(QPainter& p, int hoja, int x, int y);
    void ImprimirLabel(QLabel* etiqueta, QPainter& p, int x, int y);
    // The page as it prints, on an image of the sheet's size.
    QImage HojaImpresa(int hoja);

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;
    void done(int r) override;

private:
    void Form_Activate();
    void alEntrar(int i);
    void alSalir(int i);
    bool tecla(int i, QKeyEvent* e);
    void cambio(int i);
    void reglaRegimen();
    void bloquearActividad(bool objetiva);
    void terminarCampo();
    void reiniciarEntrada();
    void enfocar(int i);
    void botonesRegistro(bool navegar, bool nuevo);
    void etiquetaHoja(const QString& t);
    void situarHoja(int top);
    void mostrarHoja(int hoja);
    bool QueryUnload();
    bool buscarContador(db::Recordset& tbH);
    QString modulo() const;
    void pintarPagina(QPainter& p, int hoja);

    std::map<int, mnt::DefinicionCampo> defs_;
    std::map<int, unsigned> colores_;
    bool primeraActivacion_ = true;
    bool cerrando_ = false;
    bool cerrarSinPreguntar_ = false;
};

// The panel that is open, nullptr when none (the print dialog's draft option calls
// its OpImprimirBorrador184).
ImpresosPan184* PanelAbierto184();

// Connects the panel to the main window's option.
void ConectarImpresosPan184();

}  // namespace tesmira::forms
