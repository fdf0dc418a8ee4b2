#pragma once
// The agency's fixed-width file of one return: the header tag, the auxiliary block
// with the developer identifier, one record per page between its own tags and the
// closing tag, all on one line. Built in memory and written once.
//
//     FicheroTelematico f(QStringLiteral("390"), QStringLiteral("0A"));
//     QString registro(longitud, ' ');
//     int marca = 0;
//     if (!ColocarPaginaRegistro(colocador, tabla, hoja, registro, marca, "390", modo)) return;
//     if (marca) f.anadirRegistro(EtiquetarRegistro(registro, etiqueta));
//     if (!GrabarFicheroTelematico(ruta, f.texto(), modulo, rutina)) return;
#include <optional>
#include <vector>

#include <QString>
#include <QStringList>

#include "forms/impreso.h"
#include "output/diseno_pdf.h"

namespace tesmira::output {

class ColocadorCampos;
struct EntornoColocacion;
struct EstadoImprimir;

// The developer identifier the auxiliary block carries.
inline constexpr const char* kIdentificadorDesarrollador = "Q90817265";

class FicheroTelematico {
public:
    // `periodo`: the two characters of the header ("0A", "1T", "01").
    FicheroTelematico(QString modelo, QString periodo);

    // "<T" + model + "0" + year + period + "0000>" and its closing "</T…>".
    QString cabecera() const;
    QString cierre() const;
    // "<AUX>", 78 blanks, the developer identifier, 213 blanks, "</AUX>".
    static QString bloqueAuxiliar();

    // Page records in the order they are written.
    void anadirRegistro(const QString& registro) { registros_ << registro; }
    const QStringList& registros() const { return registros_; }
    // The whole file, without any line end.
    QString texto() const;

private:
    QString modelo_;
    QString periodo_;
    QStringList registros_;
};

// Places every field of page `hoja` of the table: the list ends at the first
// descriptor numbered 0; one that starts at 0 or is marked to skip is passed over.
// False after a placement error, already reported.
bool ColocarPaginaRegistro(ColocadorCampos& colocador, const TablaDiseno& tabla, int hoja, QString& registro,
                           int& marcaDatos, const QString& modelo, int modo);

// The record with its tag ("<T39002B00>") at position 1 and the closing tag
// ("</T39002B00>") over its last positions.
QString EtiquetarRegistro(QString registro, const QString& etiqueta);

// Writes the text's Windows-1252 bytes whole, by a temporary name renamed when
// complete: no torn file ever stays.
enum class ResultadoGrabacion { Grabado, Rechazado, Fallido };
ResultadoGrabacion GrabarTextoTelematico(const QString& ruta, const QString& texto);

// The same, telling the user: a refused write (permission, read-only target) shows
// that the file is in use; any other failure goes to TratarError with the module
// title and routine, repeated while the answer is to retry. True when written.
bool GrabarFicheroTelematico(const QString& ruta, const QString& texto, const QString& modulo,
                             const QString& rutina);

// The message of a file that cannot be written because it is in use.
QString MensajeFicheroEnUso();

// The output folder the dialog stored (`PathInternet`, as stored, never in
// capitals), with its final slash; the private temporary folder when it is empty.
QString CarpetaSalida();

// Copies a written file to the output folder under a temporary name renamed once
// whole; a failure goes to TratarError with the module title and routine,
// repeated while the answer is to retry. True when copied.
bool CopiarFicheroTelematico(const QString& origen, const QString& destino, const QString& modulo,
                             const QString& rutina);

// A model's shipped layout (NombreDisenoPdf) with the identities of its records.
struct DisenoTelematico {
    std::vector<RegistroDisenoPdf> registros;
    TablaDiseno tabla;
};
// Loaded fresh (a placement may change its descriptors); nullopt once told: a missing
// file shows `faltan` as a warning titled `tituloFaltan`, any other fault goes to
// TratarError with the module title and routine.
std::optional<DisenoTelematico> CargarDisenoTelematico(const QString& modelo, const QString& periodo,
                                                       const QString& faltan, const QString& tituloFaltan,
                                                       const QString& modulo, const QString& rutina);

// A box of the return by its (page, box) address; a box the form lacks is told
// through TratarError with the module title and routine, naming model, page and box,
// and gives nullptr (never a 0 or an empty text).
const forms::CampoImpreso* CasillaDeclaracion(const forms::ImpresoAbierto& impreso, int hoja, int casilla,
                                             const QString& modelo, const QString& modulo, const QString& rutina);
// Its number, and whether its trimmed text is not empty; nullopt once told.
std::optional<double> NumeroCasilla(const forms::ImpresoAbierto& impreso, int hoja, int casilla,
                                    const QString& modelo, const QString& modulo, const QString& rutina);
std::optional<bool> CasillaConTexto(const forms::ImpresoAbierto& impreso, int hoja, int casilla,
                                    const QString& modelo, const QString& modulo, const QString& rutina);

// The taxpayer pays through the tax current account (CuentaCorrienteTributaria "Sí").
bool ConCuentaCorrienteTributaria(const forms::FilaDatos& contribuyente);

// What the placement reads for the dialog's return: the form it prints, the
// taxpayer and partner it positioned (the forms panel's rows when it positioned
// none), the year database and the session's date.
EntornoColocacion EntornoDeImprimir(const EstadoImprimir& estado);


}  // namespace tesmira::output
