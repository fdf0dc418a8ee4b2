#pragma once
// TomaDeDatos, "Toma Previa de Datos": prints chosen data-entry windows as blank
// sheets for the client to fill in by hand, in a number of copies. Each sheet is
// drawn from the window's own labels and text boxes (loaded, never shown): the
// head, one drawing (the taxpayer window) or two one under the other (the others),
// rules between them and a legend of the coded lists of the fields.
#include <array>

#include <QDialog>
#include <QPrinter>
#include <QString>

#include "platform/ui/impresora.h"

class QCheckBox;
class QLineEdit;
class QPushButton;

namespace tesmira::forms {

inline constexpr int kApartadosToma = 13;
inline constexpr int kListasHoja = 7;        // lists with a number and a legend
inline constexpr int kRanurasListas = 9;     // slots of the list table
inline constexpr int kTextosLista = 26;      // display texts kept per list
inline constexpr int kTextosLeyenda = 25;    // display texts printed per list

using TablaListas = std::array<QString, kRanurasListas>;
using TextosListas = std::array<std::array<QString, kTextosLista>, kListasHoja>;

class TomaDeDatos : public QDialog {
    Q_OBJECT

public:
    explicit TomaDeDatos(QWidget* padre = nullptr);
    ~TomaDeDatos() override;

    std::array<QCheckBox*, kApartadosToma> ChOp{};
    std::array<QLineEdit*, 1> Cmp{};
    QPushButton* CmImprimir = nullptr;
    QPushButton* CmSalir = nullptr;

    // The printer the sheets go to (set by the printer choice).
    QPrinter& impresora() { return ui::impresoraActual(); }

    void OpImprimir();
    // The window name of check box index + 1 ("" for the non-resident data).
    static QString SelecFrm(int indice);
    // True with `indice` set when the list text is in slots 0..7; otherwise it
    // goes into the first empty one of them (none when all are taken) and the
    // answer is false with `indice` untouched.
    static bool RegistrarLista(TablaListas& listas, const QString& lista, int& indice);
    // Twips: the longest of texts 0..24 of list n (at most 35 characters) × 80 + 100.
    static int AnchoColumnaLista(const TextosListas& textos, int n);
    // One print job: the sheet of a loaded window, `dibujos` times on the page.
    void ImprimirFormulario(QWidget* ventana, int dibujos);

protected:
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
};

}  // namespace tesmira::forms
