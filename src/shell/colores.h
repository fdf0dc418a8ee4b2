#pragma once
// The colour dialog: one preview per theme; a click on one chooses that theme
// for this exercise ([General] Color2024) and closes the dialog.
#include <QDialog>

class QFrame;
class QLabel;
class QPushButton;

namespace tesmira::shell {

class Colores : public QDialog {
    Q_OBJECT
public:
    explicit Colores(QWidget* padre = nullptr);

    // Puts the tick on a theme's preview; its Tag becomes the theme number.
    void SelecColor(int tema);
    // Frames a theme's preview with the grey frame.
    void Enmarcar(int tema);
    // A click on a preview: tick, setting written, dialog closed.
    void ElegirTema(int tema);
    // The theme the tick is on ("0" + Tag, as a number).
    int temaMarcado() const;

    QLabel* Lb0 = nullptr;
    QLabel* LbPunto0 = nullptr;
    QLabel* ImCol[4] = {};
    QLabel* LbSel = nullptr;
    QFrame* Sh = nullptr;
    QPushButton* CmOp0 = nullptr;

protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override;
};

}  // namespace tesmira::shell
