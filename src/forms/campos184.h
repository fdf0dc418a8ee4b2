#pragma once
// The fields of the model 184 panel: which column of which table each one shows,
// its type code, alignment, lock, tab order and rectangle on its sheet, and the
// caption drawn next to its frame. One constant table serves the panel, the
// drafts and the tests.
#include <vector>

#include <QRect>
#include <QString>

namespace tesmira::forms {

enum class Alineacion184 { Izquierda, Derecha, Centro };

struct Campo184 {
    int hoja = 0;        // 0..3
    int indice = 0;      // the field number (the official box on sheets 1-3)
    QString dato;        // "H1_A_026": sheet digit, "_", column
    QString tipo;        // five-character type code ("A09  ", "D1102")
    Alineacion184 alineacion = Alineacion184::Izquierda;
    bool bloqueado = false;
    bool oculto = false;
    int orden = 0;       // tab order within its sheet
    QRect rect;          // twips on the sheet picture
    QString rotulo;      // short caption drawn above the frame

    // The column: the data field from its fourth character.
    QString columna() const { return dato.mid(3); }
    QString tag() const { return tipo + QStringLiteral("@"); }
};

// What the binding of one field gives it.
struct DefinicionCampo184 {
    int ayuda = 0;
    QString dato;
    QString tag;
    int maxLength = -1;  // -1: left as it is; 0: no limit
};
// The field's properties from its help number (0 = the index), index, data field or
// prefix (one ending in "_" gets the index in three digits), type code and list mark.
DefinicionCampo184 DefinirCampoHoja(int ayuda, int indice, const QString& dato, const QString& tipo,
                                    const QString& lista = QStringLiteral("@"));
// MaxLength by the type code's first letter; -1 for a letter that leaves it unset.
int MaxLengthTipo(const QString& tipo);

// The 226 fields, sheet 0 first, in definition order.
const std::vector<Campo184>& Campos184();
// The field of that number, nullptr when none.
const Campo184* Campo184De(int indice);
// The first field of each sheet: 0, 26, 105, 170.
int PrimerCampoHoja(int hoja);
// Size of the sheet picture in twips.
QSize TamanoHoja184(int hoja);

// A band of the sheet picture: the section's letter and title over its fields.
struct Seccion184 {
    int hoja = 0;
    QString letra;
    QString titulo;
    QRect rect;
};
const std::vector<Seccion184>& Secciones184();

// The sheet selector's titles.
QString TituloHoja184(int hoja);

// Header labels of the sheets (NIF, name, exercise, record label, modality).
struct Etiqueta184 {
    QString nombre;  // "lbNif", "lbNom", "lbEjercicio", "lbHoja", "lbModalidad"
    int hoja = 0;
    QRect rect;
    QString rotulo;  // caption drawn before the value
};
const std::vector<Etiqueta184>& Etiquetas184();

}  // namespace tesmira::forms
