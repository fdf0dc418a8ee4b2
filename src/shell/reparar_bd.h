#pragma once
// The repair window: one database file is checked, recovered when damaged and
// compacted, never overwriting the only copy.
#include <functional>
#include <QDialog>
#include <QString>

class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace tesmira::shell {

// Checks, recovers when needed and compacts the file in place. Work files live
// beside it; the original stays as a backup until the new file is verified.
// Throws the database layer's error (or ErrorApl) on failure; 3045 (in use)
// when another instance has the file's folder open.
// `alCompactar` is called when the compaction starts (progress text).
void RepararFicheroBD(const QString& ruta, const std::function<void()>& alCompactar = {});

class RepararBD : public QDialog {
    Q_OBJECT
public:
    explicit RepararBD(QWidget* padre = nullptr);

    // "Inicio".
    void RepararBaseDatos();

    QLineEdit* Cmp0 = nullptr;
    QToolButton* Image1 = nullptr;
    QPushButton* CmOp[2] = {};  // 0 "&Salir", 1 "Inicio"
    QLabel* Lb[2] = {};

protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override;
    void closeEvent(QCloseEvent* e) override;

private:
    void buscarFichero();
};

}  // namespace tesmira::shell
