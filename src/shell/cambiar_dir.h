#pragma once
// The data-folder dialog: program and data folders. On success it has prepared
// the new data folder, written both settings, closed the shared databases and
// left the folder in ValorRetorno; the caller reopens the databases.
#include <QDialog>

class QFrame;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace tesmira::shell {

class CambiarDir : public QDialog {
    Q_OBJECT
public:
    explicit CambiarDir(QWidget* padre = nullptr);

    // "&Aceptar": checks both folders; true when the dialog closed with a folder.
    bool AceptarDirectorios();

    QLineEdit* Cmp[2] = {};       // 0 data folder, 1 program folder
    QToolButton* Image1 = nullptr;  // search for the data folder
    QToolButton* Image2 = nullptr;  // search for the program folder
    QToolButton* Img[2] = {};     // open the folder in the file manager
    QPushButton* CmOp[2] = {};    // 0 "&Salir", 1 "&Aceptar"
    QFrame* ShCmp = nullptr;

protected:
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    void buscar(int indice);
    void abrirCarpeta(int indice);
    bool activado_ = false;
};

}  // namespace tesmira::shell
