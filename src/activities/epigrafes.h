#pragma once
// Epigrafes, "Epígrafes": the editor of the heading rate tables of the reference
// database. Its Tag picks the table: "R" LegalModulos (register "R"), "I"
// LegalIVA and "C" IGIC (register "I"). It opens the reference database on a
// connection of its own, read-write, while the shared read-only one stays open;
// its saves and deletes are transactions on that connection.
//
// Two states: a heading shown (its code in LbCodigo, field 0 hidden, the type
// fixed) and a new code being typed (field 0 and CbTipo enabled, the rest not).
#include <array>
#include <memory>

#include "maintenance/ventana_mnt.h"

class QComboBox;

namespace tesmira::act {

class Epigrafes : public mnt::VentanaMnt {
    Q_OBJECT

public:
    explicit Epigrafes(QWidget* padre = nullptr);
    ~Epigrafes() override;

    QComboBox* CbReg = nullptr;
    QComboBox* CbTipo = nullptr;
    std::array<QLabel*, 1> Im{};  // the search image
    QLabel* LbTitulo = nullptr;

    // The table the Tag edits ("" for another Tag) and its register.
    static QString TablaDeTag(const QString& tag);
    static QString RegistroDeTag(const QString& tag);
    // The register of the mode ("I" or "R"; "" before the first activation).
    const QString& registro() const { return registro_; }
    bool entrandoCodigo() const { return entrandoCodigo_; }

    // First display, and the way back from an abandoned new heading; false when
    // the window must close.
    bool PresentarPrimero();
    void RegPresentar2();
    void Nuevo();
    // Enter in field 0 while a new code is typed.
    void ComprobarCodigoNuevo();
    bool RegNuevo(const QString& codigo);

    bool AbrirFicheros() override;
    void Form_Activate() override;
    void LbOp_Click(int i) override;
    void LbMov_Click(int i) override;
    void Cmp_KeyDown(int i, int& tecla, Qt::KeyboardModifiers mods) override;
    void Cmp_LostFocus(int i) override;
    db::Database* baseEjercicio() const override;

protected:
    void alCargar() override;
    void Form_Unload() override;
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    // Esc while a new code is typed.
    void abandonarNuevo();
    QString tipoElegido() const;

    std::unique_ptr<db::Workspace> ws_;
    QString tabla_;
    QString registro_;
    bool entrandoCodigo_ = false;
    bool activadaPropia_ = false;
};

}  // namespace tesmira::act
