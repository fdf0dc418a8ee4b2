#pragma once
// The year-end regularisations of the VAT and IGIC activity windows beneath
// them: Regula and RegulaIGIC, "Regularización de Actividades Empresariales"
// (the simplified regime's quotas, whose opening, computation and write-back
// are those of regula_iva.h), and RegulaAgr, "Regularización de Actividades
// Agrarias" (the agrarian quota of the year). None has a table: each reads the
// activity window when it opens and writes into it on "&Aceptar".
#include <array>
#include <memory>

#include <QDialog>

#include "activities/destino_campos.h"
#include "activities/regula_iva.h"
#include "maintenance/modelo_campos.h"

class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;

namespace tesmira::act {

class IVA;

// The frame shared by the three: a dialog of its own fields bound for their
// entry format, their boxes kept in line with the model, the highlight frame,
// and "&Aceptar" (CmOp 1) and "&Salir" (CmOp 0), each finishing the focused
// field first.
class DialogoRegularizacion : public QDialog {
    Q_OBJECT

public:
    ~DialogoRegularizacion() override;

    QLineEdit* Cmp(int i) const;
    mnt::ModeloCampos& campos() { return campos_; }
    IVA& actividad() { return actividad_; }
    QFrame* ShCmp = nullptr;
    std::array<QPushButton*, 2> CmOp{};  // 0 "&Salir", 1 "&Aceptar"

    void CmOp_Click(int i);

protected:
    DialogoRegularizacion(IVA& actividad, const QString& nombre, const QList<mnt::DefinicionCampo>& campos,
                          QWidget* padre);
    // A box for field i (its key filter, colours and change wiring).
    QLineEdit* caja(int i, int x, int y, int ancho);
    QLabel* etiqueta(const QString& nombre, const QString& texto, int x, int y, int ancho);
    QLabel* importe(const QString& nombre, int x, int y, int ancho = 1500);
    void ponerCaja(int i, const QString& t);
    void refrescarCajas();
    void botones(int y);

    // The first activation.
    virtual void Activar() = 0;
    // A field's text changed (typed or written by a dialog).
    virtual void Cmp_Change(int i) = 0;
    virtual void Aceptar() = 0;
    // Entering a field (after the frame is placed); false keeps the focus off it.
    virtual void Cmp_GotFocus(int i) { (void)i; }

    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* objeto, QEvent* evento) override;

    IVA& actividad_;
    mnt::ModeloCampos campos_;

private:
    std::array<QLineEdit*, 27> cmp_{};
    bool activada_ = false;
    bool sincronizando_ = false;
};

class Regula : public DialogoRegularizacion {
    Q_OBJECT

public:
    explicit Regula(IVA& actividad, QWidget* padre = nullptr);

    std::array<QLabel*, 7> LbDes{};
    std::array<QLabel*, 25> LbImp{};
    QLabel* ImRegula = nullptr;  // VAT only
    QLabel* Mesas = nullptr;     // VAT only
    const EstadoRegulaIva& estado() const { return estado_; }
    // This window as the unit dialogs see it.
    DestinoCampos& destino() { return *destino_; }

    void ImRegula_Click();
    void Mesas_Click();

protected:
    Regula(IVA& actividad, Impuesto impuesto, QWidget* padre);
    void Activar() override;
    void Cmp_Change(int i) override;
    void Aceptar() override;
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    void mostrarEtiquetas();

    Impuesto impuesto_;
    EstadoRegulaIva estado_;
    std::unique_ptr<DestinoCampos> destino_;
};

class RegulaIGIC : public Regula {
    Q_OBJECT

public:
    explicit RegulaIGIC(IVA& actividad, QWidget* padre = nullptr) : Regula(actividad, Impuesto::Igic, padre) {}
};

// The agrarian regularisation: the year's income, the input quotas borne and
// the compensations paid against the accrued quota of the agrarian index.
struct ResultadoRegulaAgr {
    Moneda soportada;     // borne = input quota + compensations
    Moneda devengada;     // income × index, to cents
    Moneda unoPorCiento;  // 1 % of the accrued quota, to cents
    Moneda derivada;      // accrued − (borne + one per cent)
};
ResultadoRegulaAgr CalculaRegulaAgr(Moneda ingresos, double indice, Moneda cuotaSoportada, Moneda compensaciones);

class RegulaAgr : public DialogoRegularizacion {
    Q_OBJECT

public:
    explicit RegulaAgr(IVA& actividad, QWidget* padre = nullptr);

    std::array<QLabel*, 4> LbImp{};

    // RegulaAgr.DefineCampos: income, total borne (computed), input quota,
    // compensations.
    static QList<mnt::DefinicionCampo> DefineCampos();
    void Calcula();

protected:
    void Activar() override;
    void Cmp_Change(int i) override;
    void Aceptar() override;
    bool eventFilter(QObject* objeto, QEvent* evento) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    ResultadoRegulaAgr resultado_;
};

}  // namespace tesmira::act
