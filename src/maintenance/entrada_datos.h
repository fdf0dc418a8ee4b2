#pragma once
// EntradaDatos, "Entrada de Datos": the taxpayer file (Contribuyentes of the
// general database) and the hub of the taxpayer's windows. It shows one taxpayer
// in its 44 bound fields, creates taxpayers by code, deletes a taxpayer with all
// its rows, moves through the file skipping the codes of the maker's other
// applications, and opens the windows of its thirteen tabs, the notes, the record
// card, the returns to file and the overview and preview windows.
//
//     ConectarVentanasContribuyente();   // once, before the main window opens
//     AbrirEntradaDatos(4);              // the last taxpayer, then the window of tab 4
//
// Windows built elsewhere (the tab windows, the pickers, the overview
// "VistaGeneral" and the preview "VistaPrevia") are reached through the window
// registry of carpetas_mnt.h; one not connected yet does nothing.
//
// Hand-over members: HelpContextID (pending tab, -1 none) and Tag (key of the row
// to show in that tab's window), as every maintenance window; the overview leaves
// its answer ("tab,code,key", tab "E" = the taxpayer itself) in the property
// "Tag" of the label Im(0), found as the child named "Im_0".
#include <array>
#include <functional>
#include <optional>

#include <QString>

#include "maintenance/ventana_mnt.h"

class QAction;
class QFrame;
class QLabel;
class QListWidget;
class QMenu;

namespace tesmira::mnt {

// The taxpayer window (its class is ventanas::EntradaDatos; the framework finds
// the open one through EntradaDatos() of ventana_mnt.h).
namespace ventanas {

class EntradaDatos : public VentanaMnt {
    Q_OBJECT

public:
    // Fields with a picker (Ctrl+L or the icon ImBrw).
    static constexpr std::array<int, 6> kCamposPicker = {13, 16, 26, 28, 31, 39};

    explicit EntradaDatos(QWidget* padre = nullptr);
    ~EntradaDatos() override;

    QListWidget* LsAvisos = nullptr;
    QLabel* LbAvisos = nullptr;  // "Avisos:"
    std::array<QLabel*, 1> Im{}; // the search icon
    QMenu* MenuVista = nullptr;  // "Vista"
    std::array<QAction*, 6> MnVista{};  // 0 "Vista Previa", 5 "Vista General"

    // ---- Routines of the window
    // First display; false when the window must close.
    bool PresentarInicial();
    void SituarUltimoCodigo();
    void AbrirCarpetaPendiente();
    // Prepares the entry of a new code (saves the taxpayer shown first).
    void IniciarNuevo();
    // Enter in field 0 while a new code is typed.
    void ComprobarCodigoNuevo();
    // Creates the row of the trimmed code of field 0 with the new-taxpayer
    // defaults and shows it; false when it was not created or not found again.
    bool RegNuevo();
    // Asks and deletes the taxpayer with all its rows; false when the window must
    // close (no taxpayer left, or the delete failed).
    bool RegEliminarM();
    // Step 0 first, 1 previous, 2 search, 3 next, 4 last; 1 and 3 pass over the
    // codes of other applications (Apl1 = 0).
    void RegSituarM(int paso, db::Recordset* rs, const QString& brw);
    void BuscarPorCodigo();
    void AbrirNotas(const QString& codigo);
    void VistaPreviaContribuyente();
    void AbrirVistaGeneral();
    void ImAeat_Click();

    // While a new code is being typed.
    bool entrandoCodigo() const { return entrandoCodigo_; }
    // The partners of the taxpayer shown go with its next save ("Sociedad
    // Civil" set to "No" and the question answered Yes).
    bool sociosPorBorrar() const { return sociosPorBorrar_; }

    // ---- Events
    void Form_Activate() override;
    void LbOp_Click(int i) override;
    void LbMov_Click(int i) override;
    void Cmp_GotFocus(int i) override;
    void Cmp_LostFocus(int i) override;
    void Cmp_KeyDown(int i, int& tecla, Qt::KeyboardModifiers mods) override;
    void Cmp_KeyPress(int i, QChar& caracter) override;
    void Cmp_Change(int i) override;
    void LbMnt_MouseDown(int i, Qt::MouseButton boton) override;
    void Form_KeyDown(int& tecla, Qt::KeyboardModifiers mods) override;
    bool ofrecePicker(int i) const override;
    void ImBrw_Click(int i) override;
    void alPresentar(db::Recordset& rs) override;
    void alGrabar(db::Recordset& rs) override;

protected:
    void alCargar() override;
    // Writes the code shown to [General] UltimoCodigoQOR.
    void Form_Unload() override;
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    // SituarContribuyente on the shared recordset, or on a copy of the window's
    // own while there is no shared one.
    bool situarContribuyente(const QString& codigo);
    bool existenSocios(const QString& codigo);
    void pintarCarpetaSocios(bool sociedad);
    void mostrarCodigo();
    void vincularContribuyentes();

    bool activadaPropia_ = false;
    bool entrandoCodigo_ = false;
    bool sociosPorBorrar_ = false;
};

}  // namespace ventanas

// Opens the taxpayer window modally; with a tab, that tab's window opens right
// after the first display (the command line "ED" + n comes this way).
void AbrirEntradaDatos(std::optional<int> pestana = std::nullopt);

// Connects the taxpayer window to the main window's options, and the record-card
// dialog "Ficha" and the returns to file "Modelos" to the window registry.
void ConectarVentanasContribuyente();

// The support export behind "Exportar", connected by the export itself; the
// taxpayer shown has been saved before it is called.
using FuncionExportarCodigo = std::function<void(VentanaMnt& entradaDatos)>;
void ConectarExportarCodigo(FuncionExportarCodigo exportar);

}  // namespace tesmira::mnt
