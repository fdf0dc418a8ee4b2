/*
 * Keeps the marked days as a grid indexed directly by month and day, and turns it into the comma
 * text and back. Both directions check days against the generator's year, so 29 February counts
 * only if that year has it. The weekday shares are checked separately and share no state with the
 * marks.
 */
#include "entries/calendario_fiestas.h"

#include <QStringList>

namespace tesmira::entries {

QString NombreMes(int mes) {
    static const char* const kNombres[] = {"ENERO", "FEBRERO", "MARZO",      "ABRIL",   "MAYO",      "JUNIO",
                                           "JULIO", "AGOSTO",  "SEPTIEMBRE", "OCTUBRE", "NOVIEMBRE", "DICIEMBRE"};
    if (mes < 1 || mes > 12) return {};
    return QString::fromLatin1(kNombres[mes - 1]);
}

namespace {

// Day and month of a four-digit piece, or false.
bool leerPieza(const QString& pieza, int& dia, int& mes) {
    if (pieza.size() != 4) return false;
    // isDigit also accepts digits of other scripts, hence the ASCII limit.
    for (QChar c : pieza)
        if (!c.isDigit() || c.unicode() > 127) return false;
    dia = pieza.left(2).toInt();
    mes = pieza.right(2).toInt();
    return QDate::isValid(kAnyoGenerador, mes, dia);
}

}  // namespace

void MarcasCalendario::CargarFiestas(const QString& fiestas) {
    marcas_ = {};
    const QStringList piezas = fiestas.split(u',');
    // The piece after the last comma is not a day.
    for (qsizetype i = 0; i + 1 < piezas.size(); ++i) {
        int dia = 0, mes = 0;
        if (leerPieza(piezas[i], dia, mes)) marcas_[mes][dia] = true;
    }
}

void MarcasCalendario::MarcarDomingos() {
    for (QDate d(kAnyoGenerador, 1, 1); d.year() == kAnyoGenerador; d = d.addDays(1))
        if (d.dayOfWeek() == Qt::Sunday) marcas_[d.month()][d.day()] = true;
}

bool MarcasCalendario::marcado(int dia, int mes) const {
    if (!QDate::isValid(kAnyoGenerador, mes, dia)) return false;
    return marcas_[mes][dia];
}

void MarcasCalendario::alternar(int dia, int mes) {
    // This check also keeps the indexes inside the grid, whose row 0 and column 0 stay unused.
    if (!QDate::isValid(kAnyoGenerador, mes, dia)) return;
    marcas_[mes][dia] = !marcas_[mes][dia];
}

// Every day needs its closing comma: CargarFiestas drops what follows the last one, so "0101,0601"
// would load only 1 January.
QString MarcasCalendario::textoFiestas() const {
    QString r;
    for (QDate d(kAnyoGenerador, 1, 1); d.year() == kAnyoGenerador; d = d.addDays(1))
        if (marcas_[d.month()][d.day()]) r += d.toString(QStringLiteral("ddMM")) + u',';
    return r;
}

QString ValidarPorcentajes(const Porcentajes& p) {
    Moneda suma;
    for (Moneda m : p) suma += m;
    if (suma.esCero()) return QString::fromUtf8(kMsgSumaCero);
    if (suma != Moneda::desdeEntero(100)) return QString::fromUtf8(kMsgSumaNo100);
    return {};
}

}  // namespace tesmira::entries
