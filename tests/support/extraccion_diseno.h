#pragma once
// The agency's record designs copied into tests/fixtures/aeat-2024/, read as a second
// source for the layouts: per record every numbered row, constants, blanks and
// reserved spans included. Three shapes are read: tables extracted from a spreadsheet
// ("*.xlsx.extracted.md": "# <record>" headings, "Nº | Posic. | Lon | Tipo | ..." rows),
// text extracted from a PDF ("*.pdf.extracted.md": "start-end Kind DESCRIPTION" lines
// under "TIPO DE REGISTRO n" headings), a design laid out as text ("*.layout.txt": the
// same lines set out with blanks under "Registro de tipo n" headings) and a transcribed
// table ("*.tsv").
#include <map>
#include <vector>

#include <QByteArray>
#include <QString>

namespace tesmira::pruebas {

// The design's kind of field as the layout sources name it: "Num", "An", "A"; "-" for blanks.
QString tipoDelDiseno(const QString& natural);

// A part of a field the design subdivides ("81 SIGNO ...", "82-94 PERCEPCIÓN ÍNTEGRA ...").
struct ParteDiseno {
    int posicion = 0;
    int longitud = 0;
    QString texto;
};

struct CampoExtraccion {
    int posicion = 0;
    int longitud = 0;
    QString tipo;         // Num, An, A, N (a text field made of SIGNO and IMPORTE); "-" for blanks
    QString descripcion;
    std::vector<ParteDiseno> partes;
    QString contenido;    // the spreadsheet tables' "Contenido" column ("Constante \"<T\"")
    // Spreadsheet designs with a "Com" column: the field is also one of the record's
    // complementary page (marked "C"); a complementary page leaves the others blank.
    bool complementaria = false;
    int fin() const { return posicion + longitud - 1; }
};

// One record: Nº -> field, and the record's length (the design's total where it gives
// one, else the end of its last field).
struct RegistroExtraccion : std::map<int, CampoExtraccion> {
    int longitud = 0;
};

// Record heading ("Pág. 2 bis", "DR 13001", "tipo 1", "tipo 2 declarado") -> record.
using TablasExtraccion = std::map<QString, RegistroExtraccion>;

// What a field holds when the file gives it no value: blanks where the design
// reserves it, its constant ("Constante \"<T\""), else zeros for numbers and blanks for
// texts.
QByteArray bytesSinValor(const CampoExtraccion& campo);

// Reads an extraction of any of the four shapes, by its file name. A file that cannot
// be read, or a malformed row of a transcription, is a test failure.
TablasExtraccion leerExtraccion(const QString& ruta);

// Every field of a written record against its design: `esperado` by the design's Nº
// (texts padded with blanks to the field's length), else what bytesSinValor gives.
// A difference is a test failure naming the field.
void cotejarRegistro(const QByteArray& registro, const RegistroExtraccion& diseno,
                     const std::map<int, QByteArray>& esperado);

// The extraction in tests/fixtures/aeat-2024/ whose agency file name `textoDiseno`
// (a layout source's design line) mentions; "" when none.
QString rutaExtraccion(const QString& textoDiseno);

}  // namespace tesmira::pruebas
