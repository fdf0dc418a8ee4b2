#pragma once
// Movimientos: the window where a taxpayer's entries are keyed, one activity at a
// time. The user confirms a code, picks the kind and the activity (optionally a
// start date) and then keys new movements or moves through the stored ones; when
// work on the code ends the taxpayer's totals are rebuilt.
//
//     Movimientos v(padre);
//     v.exec();                  // modal; the code comes from the settings
//
// The record's checks, saving and deletion (grabar_mov), the line arithmetic
// (calcula_iva), the concepts (conceptos_mov) and the totals (acumula_mov) are
// called from here; this file holds the window's keys, focus and states.
#include <optional>

#include <QString>

#include "entries/buscar_mov.h"
#include "entries/grabar_mov.h"
#include "maintenance/ventana_mnt.h"

class QGroupBox;
class QPushButton;

namespace tesmira::entries {

class Movimientos : public mnt::VentanaMnt {
    Q_OBJECT
    Q_PROPERTY(QString ActividadIva READ ActividadIva WRITE ponerActividadIva)

public:
    explicit Movimientos(QWidget* padre = nullptr);
    ~Movimientos() override;

    // Contador of the VAT activity the simplified-regime totals went to.
    QString ActividadIva() const { return actividadIva_; }
    void ponerActividadIva(const QString& v) { actividadIva_ = v; }

    QLabel* LbTitulo = nullptr;
    QListWidget* List1 = nullptr;
    QLabel* LbRepetir = nullptr;
    QLabel* lbRepetir2 = nullptr;
    QFrame* shTotal = nullptr;
    QPushButton* Cm340 = nullptr;
    std::array<QGroupBox*, 4> Grupos{};

    // ---- The window's procedures
    void IniEntradaMov();
    void IniBotones(bool estado);
    void PGraficos();
    void CerrarCodigoMov();
    // True when the window must stay where it is.
    bool SalirDelDialogoMov(const QString& mensaje, const QString& titulo);
    // The shortcuts; true when the key acted.
    bool MntOperacionMov(int tecla, Qt::KeyboardModifiers mods);
    // Activity search for the code of field 0 and the kind of field 2.
    bool BuscarActividades();
    // The chosen activity into fields 52 and 5 (and its Contador into the tag).
    void ElegirActividad(const ActividadElegida& a);
    // Finds the answer's movement ("Fecha|Contador") in the set and shows it; a
    // non-empty filter opens the set on it first. False when it is not there.
    bool BuscaMovimi(const QString& respuesta, bool abrirDesdeFecha);
    void BuscaNouMov();
    void RegSituarMov(int operacion);
    void LbRepetir_Click();

    // ---- State the tests and the listings read
    bool conjuntoAbierto() const { return movs_.isOpen(); }
    const ContextoMov& contexto() const { return ctx_; }
    int GraConcep() const { return graConcep_; }
    bool SaltoTrasRepetir() const { return saltoTrasRepetir_; }
    // Enabled state of the labels as IniBotones left it.
    bool botonesActivos() const { return botones_; }
    // Today for new movements (tests fix it).
    void ponerHoy(std::function<QDate()> hoy) { ctx_.hoy = std::move(hoy); }

    // VentanaMnt
    bool AbrirFicheros() override;
    void Form_Activate() override;
    void LbOp_Click(int i) override;
    void LbMov_Click(int i) override;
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
    void alCargar() override;
    void Form_Unload() override;
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    void colocar();
    void habilitar(int desde, int hasta, bool estado);
    bool habilitado(int i) const;
    void confirmarCodigo();
    void confirmarActividad();
    void confirmarFechaInicio();
    bool abrirConjunto(const std::optional<QDate>& desde);
    void prepararEntrada();
    void confirmarFecha();
    void confirmarConcepto();
    void confirmarNif();
    void mostrarActual();
    void buscarCliente();
    void mostrarConceptos(bool mitad);
    void elegirConcepto();
    void ocultarRepetir();
    bool grabar(int graConcep, bool listar);
    // Writes the concepts when one was created in the window (GraConcep 1).
    void escribirConceptos();
    void ejecutarTotales();
    void salir();
    void listar();
    void focoDiferido(int i);

    ContextoMov ctx_;
    db::Recordset movs_;
    db::Recordset clientes_;
    int graConcep_ = 0;
    qint64 numAdqMostrado_ = 0;
    bool saltoTrasRepetir_ = false;
    bool botones_ = false;
    bool cerrando_ = false;
    QString actividadIva_;
    QString letraConjunto_;
    std::optional<QDate> desdeConjunto_;
};

// Fields 0, 1 and 2 of the open movement window while it pops up the books menu
// (the main window's Tag is "Movimientos"); nullopt otherwise.
struct CamposListarMov {
    QString codigo, nombre, tipoActividad;
};
std::optional<CamposListarMov> CamposVentanaMovimientos();

// Connects the main window's option "M" to the window.
void ConectarVentanaMovimientos();

}  // namespace tesmira::entries
