#pragma once
// Placing the fields of one page record of a fixed-width telematic file: each
// descriptor of the layout (diseno_pdf.h) takes its value from a box of the open
// return, or from one of the special sources named by its CodigoOrigen, and the
// formatter (formato_telematico.h) turns it into the characters written.
//
//     ColocadorCampos c(tabla, entorno);
//     QString registro(longitud, ' ');
//     int marca = 0;
//     for (int i = 0; tabla(i, hoja).Marca != 0; ++i)
//         if (!omitido(tabla(i, hoja)) &&
//             !c.ColocarCamposRegistro(hoja, i, registro, marca, "0.000", modelo, modo))
//             return false;  // already reported: the writer ends, nothing is filed
//
// Every box is read through its (page, box) address; a box the page does not
// define is a placement error naming model, page and box, never a silent 0 or "".
// A placement error is reported once through TratarError ("Rutinas Impreso",
// "Generar PDF") and answered false.
//
// A placement may change its descriptor (CodigoOrigen "C001", ClaseValor "N",
// Inicio − 2); the change lasts until the writer loads the table again.
#include <functional>

#include <QDate>
#include <QString>

#include "forms/impreso.h"
#include "output/diseno_pdf.h"

namespace tesmira::db {
class Database;
}

namespace tesmira::output {

// What the placement reads besides the descriptor table.
struct EntornoColocacion {
    const forms::ImpresoAbierto* impreso = nullptr;
    // The current rows of the taxpayers and of the partners, read as text; a
    // column the row lacks (no current taxpayer) is a placement error.
    forms::FilaDatos contribuyente;
    forms::FilaDatos socio;
    // The year database, for the business activities of model 131.
    db::Database* apl = nullptr;
    // Set by the writer before the pages.
    QString TipoDeclaracion;
    int FormaPago = 0;
    // Today; the computer's date when not set.
    std::function<QDate()> hoy;
};

class ColocadorCampos {
public:
    ColocadorCampos(TablaDiseno& tabla, EntornoColocacion entorno);

    // Writes field `indice` of page `hoja` into `registro` and raises `marcaDatos`
    // (0 or -1) when it carries data. `formato`: the writers pass "0.000". `modo`:
    // 0 the agency's PDF, 4 the telematic file. False after a placement error,
    // reported; the record keeps what it held.
    bool ColocarCamposRegistro(int hoja, int indice, QString& registro, int& marcaDatos, const QString& formato,
                               const QString& modelo, int modo);

    // The value of the last "E193" field, kept between calls.
    const QString& Marca193() const { return marca193_; }

private:
    TablaDiseno& tabla_;
    EntornoColocacion entorno_;
    QString marca193_;
};

// The special value sources, by code ("A001", "Mes", "131D" ...), compared exactly;
// true for a code that has a rule. A code without one gives an empty value.
bool EsFuenteConocida(const QString& codigo);

}  // namespace tesmira::output
