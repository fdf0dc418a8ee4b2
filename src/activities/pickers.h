#pragma once
// The look-up pickers: a heading, a tax office, a street type, a town, a country
// or a province chosen from a plain-text file of the program's year folder
// (Windows-1252; CR LF or LF). One window class serves all six; each kind has its
// reader, and each caller Tag its way of handing the choice back: straight into
// the fields of the window that opened it, or as an answer in RespuestaDialogo.
//
//     MostrarVentanaModal("TipoMUNI", this, {.textoPublico = texto(26)});
//     AsignarMunicipio("ENT", *this);      // "28079;MADRID;MADRID;"
//
// A missing file is reported with its path; the picker then has nothing to list
// and closes itself, leaving the caller as it was.
#include <map>
#include <optional>

#include <QDialog>
#include <QList>
#include <QString>
#include <QStringList>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace tesmira::act {

// One line of a list: the text shown, and the code and name it stands for.
struct ElementoPicker {
    QString texto;
    QString codigo;
    QString nombre;
};

enum class ClasePicker { Epigrafe, Admon, Via, Muni, Pais, Prov };

// The window names: "TipoEPIGRAFE", "TipoADMON", "TipoDeVia", "TipoMUNI",
// "TipoPAIS", "TipoPROV".
QString NombrePicker(ClasePicker clase);

// ---- Files of the year folder
// The file of the year folder ("2024/" + name, found without regard to case).
QString FicheroConsulta(const QString& nombre);
// The lines of a look-up file; nullopt after the "No se encuentra el fichero de
// …" message (`falta`, e.g. "Epígrafes") when it is missing, or after the error
// reporter when it cannot be read and no retry was asked.
std::optional<QStringList> LeerFicheroConsulta(const QString& nombre, const QString& falta);
// A file missing in the year folder is copied from the previous year's folder
// when that one has it (a failed copy is ignored).
void CopiarDelEjercicioAnterior(const QString& nombre);

// ---- Readers, one per file kind
// The headings of an activity kind ("1" business, "2" professional, "3"
// agrarian, "4" artist) from EPIGRAFE.TAB, or those of a VAT activity key ("A01")
// from EPIGRAFEIVA.TAB.
QList<ElementoPicker> CargarEpigrafes(const QString& tipo);
QList<ElementoPicker> CargarEpigrafesIGIC();
// The tax offices of ADMON.TAB ("I": ADMON_IGIC.TAB) and the names of the
// delegations by number.
struct Administraciones {
    QList<ElementoPicker> oficinas;
    std::map<int, QString> delegaciones;
};
Administraciones CargarAdministraciones(const QString& tag);
QList<ElementoPicker> CargarVias();
// The towns of MUNICIPIOS.TAB ("IGIC": MUNICIPIOS_IGIC.TAB) and the province
// table of PROVINCIAS.TAB (number, name, number, name …).
struct Municipios {
    QList<ElementoPicker> municipios;
    QStringList provincias;
};
Municipios CargarValores(const QString& tag);
// The province name of a number 1..52 from the table; "" for any other.
QString NombreProvincia(const QStringList& provincias, int numero);
QList<ElementoPicker> CargarProv();
QList<ElementoPicker> CargarPaises();

// Sorted by text in the program's Spanish collation.
void OrdenarElementos(QList<ElementoPicker>& elementos);

// ---- The window
class Picker : public QDialog {
    Q_OBJECT

public:
    Picker(ClasePicker clase, QWidget* padre = nullptr);
    ~Picker() override;

    ClasePicker clase() const { return clase_; }
    // The caller's Tag and public text (the properties "Tag" and "TextoPublico").
    QString tagLlamada() const;
    QString textoPublico() const;

    QLineEdit* Cmp = nullptr;
    QListWidget* List1 = nullptr;
    QPushButton* CmSig = nullptr;  // nullptr for the street type and province pickers
    QLabel* LbBuscar = nullptr;

    // Fills the list (done at the first show); false when it stayed empty.
    bool Cargar();
    const QList<ElementoPicker>& elementos() const { return elementos_; }
    // Hands the item of that row back as the caller's Tag says and closes.
    void Aceptar(int fila);
    // The search: with a button, the next item after the selected one; without,
    // the first from the top.
    void Buscar();

protected:
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    void entregar(const ElementoPicker& e);
    // The first row from `fila` whose text holds the search box's text in
    // capitals; -1 when none does.
    int buscarDesde(int fila) const;

    ClasePicker clase_;
    QList<ElementoPicker> elementos_;
    std::map<int, QString> delegaciones_;
    QStringList provincias_;
    bool cargado_ = false;
    bool activado_ = false;
};

// Puts the six pickers into the maintenance window registry.
void ConectarPickers();

}  // namespace tesmira::act
