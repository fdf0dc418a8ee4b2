#pragma once
// The window that opened a dialog, as the dialog sees it: it reads the opener's
// field texts, writes results into them (each write runs the opener's change
// handler while its recalculation switch is on), turns that switch and marks the
// opener changed. The unit dialogs and the regularisation of the activity windows
// write their results through it, so they work the same over a window and over a
// plain field model.
#include <functional>

#include <QString>

#include "maintenance/modelo_campos.h"

class QLineEdit;

namespace tesmira::mnt {
class VentanaMnt;
}

namespace tesmira::act {

class DestinoCampos {
public:
    virtual ~DestinoCampos() = default;
    virtual const mnt::ModeloCampos& campos() const = 0;
    QString texto(int i) const { return campos().texto(i); }
    Moneda numero(int i) const { return campos().numero(i); }
    // Writes a field; when the text changed and the switch is on, the opener's
    // change handler runs for it.
    virtual void escribir(int i, const QString& texto) = 0;
    virtual bool recalculo() const = 0;
    virtual void ponerRecalculo(bool v) = 0;
    // MarcaCambios of the opener.
    virtual void marcarCambios() = 0;
};

// Over a maintenance window: writes go into the model and the field's box, whose
// change reaches the window's Cmp_Change.
class DestinoVentana : public DestinoCampos {
public:
    explicit DestinoVentana(mnt::VentanaMnt& ventana) : v_(ventana) {}
    const mnt::ModeloCampos& campos() const override;
    void escribir(int i, const QString& texto) override;
    bool recalculo() const override;
    void ponerRecalculo(bool v) override;
    void marcarCambios() override;

private:
    mnt::VentanaMnt& v_;
};

// Over a field model and a change handler of its own.
class DestinoModelo : public DestinoCampos {
public:
    using AlCambiar = std::function<void(int indice)>;
    explicit DestinoModelo(mnt::ModeloCampos& campos, AlCambiar alCambiar = {})
        : m_(campos), alCambiar_(std::move(alCambiar)) {}
    const mnt::ModeloCampos& campos() const override { return m_; }
    void escribir(int i, const QString& texto) override;
    bool recalculo() const override { return m_.recalculo(); }
    void ponerRecalculo(bool v) override { m_.ponerRecalculo(v); }
    void marcarCambios() override { m_.ponerMarcaCambios(true); }

private:
    mnt::ModeloCampos& m_;
    AlCambiar alCambiar_;
};

// Over a dialog's own boxes: a write goes into the field's box, whose change
// updates the model and computes; marking changed marks the window beneath.
class DestinoCajas : public DestinoCampos {
public:
    using Caja = std::function<QLineEdit*(int indice)>;
    using Marcar = std::function<void()>;
    DestinoCajas(mnt::ModeloCampos& campos, Caja caja, Marcar marcar)
        : m_(campos), caja_(std::move(caja)), marcar_(std::move(marcar)) {}
    const mnt::ModeloCampos& campos() const override { return m_; }
    void escribir(int i, const QString& texto) override;
    bool recalculo() const override { return m_.recalculo(); }
    void ponerRecalculo(bool v) override { m_.ponerRecalculo(v); }
    void marcarCambios() override {
        if (marcar_) marcar_();
    }

private:
    mnt::ModeloCampos& m_;
    Caja caja_;
    Marcar marcar_;
};

}  // namespace tesmira::act
