#pragma once
// The unit dialogs: hours of staff or tables turned into the units of a module.
// One class, configured per dialog: caption, fields, headers and where the Tag
// says it reads and writes. It answers only by writing, on "&Aceptar", into its
// opener (and under the regularisation window into the module window beneath).
#include <array>
#include <optional>

#include <QDialog>
#include <QList>
#include <QString>

#include "activities/destino_campos.h"
#include "platform/text/moneda.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace tesmira::act {

// The three of the module window and the three of the VAT window.
enum class ClaseUnidades { PerAsa, PerNoAsa, Mesas, PerAsaIva, MesasIva, Mesas4T };

// Non-salaried units: holder, spouse and children hours over 1800, truncated to
// cents. A person counts at most one (1800 hours); with the holder full and the
// salaried units below 1,01 spouse and children count half; a disability above
// 32 counts the holder × 0,75.
Moneda RegularizacionPerNoAsa(const QString& titular, const QString& conyuge, const QString& hijos, Moneda asalariados,
                              long long discapacidad);
// Tables: capacity / 4 × number for each kind.
Moneda CalculaUni(const QString& capacidad1, const QString& numero1, const QString& capacidad2,
                  const QString& numero2);

// Tables of the fourth quarter: each kind's capacity / 4 × number, prorated by
// its days of use when they are neither 0 nor 365 and truncated to cents.
Moneda CalculaUni4T(const QString& capacidad1, const QString& numero1, const QString& dias1,
                    const QString& capacidad2, const QString& numero2, const QString& dias2);

// Where a dialog reads and writes by its Tag.
struct RutaUnidades {
    QList<int> guardados;   // kept fields of the activity window, in the dialog's order
    int unidades = -1;      // units field
    bool enRegularizacion;  // the units field is the regularisation window's
};
std::optional<RutaUnidades> RutaDeUnidades(ClaseUnidades clase, const QString& tag, const QString& campoDestino);

class DialogoUnidades : public QDialog {
    Q_OBJECT
    Q_PROPERTY(QString Tag READ Tag WRITE ponerTag)
    Q_PROPERTY(QString TextoPublico READ CampoDestino WRITE ponerCampoDestino)

public:
    // `modulo` is the activity window (modules or VAT); `regularizacion` the
    // regularisation window when the dialog opens over it.
    DialogoUnidades(ClaseUnidades clase, DestinoCampos& modulo, DestinoCampos* regularizacion, QWidget* padre);
    ~DialogoUnidades() override;

    QString Tag() const { return tag_; }
    void ponerTag(const QString& t) { tag_ = t; }
    QString CampoDestino() const { return campoDestino_; }
    void ponerCampoDestino(const QString& t) { campoDestino_ = t; }
    ClaseUnidades clase() const { return clase_; }

    std::array<QLineEdit*, 7> Cmp{};  // the dialog's fields by index; others nullptr
    QLabel* LbIncen = nullptr;
    // The coloured header: the group's title in the staff dialogs, the columns'
    // captions in the others.
    QLabel* LbCabecera = nullptr;
    QLabel* LbCabecera2 = nullptr;  // the non-salaried staff of RegulaPerAsaIva
    std::array<QPushButton*, 2> CmOp{};  // 0 "&Cancelar", 1 "&Aceptar"

    // Loads the kept values (the first activation).
    void Activar();
    void Calcular();
    void Aceptar();

protected:
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    QList<int> campos() const;

    ClaseUnidades clase_;
    DestinoCampos& modulo_;
    DestinoCampos* regula_;
    QString tag_;
    QString campoDestino_;
    bool cargando_ = false;
    bool activada_ = false;
};

}  // namespace tesmira::act
