#pragma once
// LimitesRenum: gives consecutive numbers to one activity's invoices within a
// day/month range: issued invoices a new invoice number (and optionally a
// series), received invoices with deductible VAT a new register number. All
// rows or none are renumbered.
#include <QDate>
#include <QString>

#include "maintenance/ventana_mnt.h"

class QPushButton;

namespace tesmira::entries {

namespace renum {
inline constexpr int Codigo = 0, TipoActividad = 1, Facturas = 2, FechaInicial = 3, FechaFinal = 4, Serie = 5,
                     Numero = 6, Nombre = 7, Actividad = 8;
}

// What a renumbering works on.
struct LimitesRenumeracion {
    QString codigo;
    QString tipoActividad;   // "D", "E", "A"
    qint64 actividad = 0;    // the activity's Contador
    QString tipoIG;          // "I" issued, "G" received
    QDate desde, hasta;      // both included
    QString serie;           // issued invoices; blank keeps each row's series
    qint64 primero = 0;
};

// Renumbers in one transaction, rows by date and, within a date, by Contador.
// The number of rows renumbered (0: nothing matched, nothing changed). Throws,
// with nothing changed, on a database failure or when an invoice number would
// not fit NumeroFactura.
int RenumerarFacturas(db::Database& apl, const LimitesRenumeracion& l);

class LimitesRenum : public mnt::VentanaMnt {
    Q_OBJECT
public:
    explicit LimitesRenum(QWidget* padre = nullptr);

    // The activity search for the code of field 0 and the kind of field 1; true
    // whenever the browse had rows to show.
    bool BuscarActividades();
    // The checks of "&Aceptar" and, when they pass, the renumbering and the close.
    void Aceptar();
    void Renumerar();

    QPushButton* CmOp[2] = {};  // 0 "&Salir", 1 "&Aceptar"

    bool AbrirFicheros() override { return true; }
    void Form_Activate() override;
    void Cmp_KeyDown(int i, int& tecla, Qt::KeyboardModifiers mods) override;
    void Cmp_KeyPress(int i, QChar& caracter) override;
    bool ofrecePicker(int i) const override { return i == renum::Codigo; }
    void ImBrw_Click(int i) override;
    void LsCmp_Elegido(int i) override;
    // Bound to no table: the dialog's own checks judge the texts.
    mnt::ValorAGrabar ConversionCampo(int) const override { return {}; }

protected:
    // The dialog has no year label.
    void alCargar() override;

private:
    void confirmarCodigo();
    void confirmarFecha(int i);
    void olvidarActividad();
    bool falla(int foco, const QString& mensaje, bool pitido);
};

}  // namespace tesmira::entries
