/*
 * Puts one field's value into a fixed-width record at the position its descriptor gives.
 * ColocarCamposRegistro checks the indices and builds a Colocacion, the working state handed to
 * the helpers; colocar picks the source page, takes the value from a special source or from the
 * cell, applies the rules by class and model, and writes through escribir and poner. Failures
 * travel as FalloColocacion exceptions back to ColocarCamposRegistro, which undoes the writes and
 * reports once. The descriptor lives in the caller's table, so a change made to it here outlasts
 * the call.
 */
#include "output/colocar_campos.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "output/formato_telematico.h"
#include "output/fuentes_campo.h"
#include "platform/text/formato.h"
#include "platform/text/patron.h"
#include "shell/errores.h"

namespace tesmira::output {

using detalle::Colocacion;
using detalle::FalloColocacion;

namespace detalle {

const forms::ImpresoAbierto& Colocacion::impreso() const {
    if (!entorno.impreso) throw FalloColocacion(kErrSubindice, QStringLiteral("No hay ningún impreso cargado."));
    return *entorno.impreso;
}

// The range is tested before im.celda is called, so a page or box number out of range and a box
// the page lacks end in the same error. The reference returned points into the open return.
const forms::CampoImpreso& Colocacion::celda(int p, int casilla) const {
    const forms::ImpresoAbierto& im = impreso();
    const forms::CampoImpreso* c = nullptr;
    if (p >= 1 && p <= im.numHojas() && casilla >= 0 && casilla <= forms::kMaxCasilla) c = im.celda(p, casilla);
    if (!c)
        throw FalloColocacion(kErrSubindice, MensajeCasillaInexistente(modelo, p, casilla));
    return *c;
}

// Keeps the characters about to be covered so that deshacer can put them back; a write that went
// around poner could not be undone. The copies check no bounds: the span must lie inside the
// record and n within valor, which escribir ensures by its clamp.
void Colocacion::poner(qsizetype desde, qsizetype n, const QString& valor) {
    if (n <= 0) return;
    sobrescrito.push_back({desde, registro.mid(desde, n)});
    std::copy_n(valor.constData(), n, registro.data() + desde);
}

void Colocacion::deshacer() {
    // Newest first, because writes may overlap: if "AB" went over blanks and then "CD" over "AB",
    // going back restores "AB" and then the blanks. The opposite order would leave "AB" in the
    // record.
    for (qsizetype i = sobrescrito.size() - 1; i >= 0; --i) {
        const auto& [desde, antes] = sobrescrito[i];
        std::copy_n(antes.constData(), antes.size(), registro.data() + desde);
    }
    sobrescrito.clear();
}

QString Colocacion::contribuyente(const char* columna) const {
    const QString n = QString::fromUtf8(columna);
    if (!entorno.contribuyente.contiene(n))
        throw FalloColocacion(kErrSubindice,
                              QStringLiteral("No se encuentra el campo %1 del contribuyente.").arg(n));
    return entorno.contribuyente.texto(n);
}

QString Colocacion::socio(const char* columna) const {
    const QString n = QString::fromUtf8(columna);
    if (!entorno.socio.contiene(n))
        throw FalloColocacion(kErrSubindice, QStringLiteral("No se encuentra el campo %1 del socio.").arg(n));
    return entorno.socio.texto(n);
}

QString numeroComoTexto(double v) { return texto::formatear(v, QString()); }

QString reducirPrimerDobleBlanco(QString t) {
    // Drops one blank of the first pair and looks no further: "A  B  C" becomes "A B  C", and
    // three blanks in a row become two.
    const qsizetype i = t.indexOf(QLatin1String("  "));
    if (i >= 0) t.remove(i, 1);
    return t;
}

}  // namespace detalle

namespace {

// The cell's number as the text that goes to the formatter, right-aligned in
// `ancho`: rounded half away from zero to the field's decimals first, so the
// formatter's cut of further decimals drops nothing.
QString textoNumero(const Colocacion& c, double v, const QString& patron, int decimales, int ancho) {
    const texto::PatronNumero& p = texto::patronNumero(patron);
    // With decimales at -1 the pattern alone decides the decimals. Otherwise the rounding comes
    // first: 1234.567 with 2 decimals and the pattern "0.000" gives "1234,570".
    const QString t = decimales >= 0 ? p.redondeado(v, decimales) : p(v);
    if (t.isEmpty() && !std::isfinite(v))
        throw FalloColocacion(detalle::kErrTipos,
                              QStringLiteral("La casilla %1 de la página %2 del modelo %3 no tiene un número válido.")
                                  .arg(c.d.Casilla)
                                  .arg(c.hojaOrigen)
                                  .arg(c.modelo));
    // rightJustified only pads and would let a longer text through, so the width is enforced here.
    // With "0.000" and a width of 13, "999999999,000" just fits and one more digit is an error.
    if (t.size() > ancho)
        throw FalloColocacion(detalle::kErrDesbordamiento, MensajeImporteNoCabe(c.modelo, c.hojaOrigen, c.d.Casilla));
    return t.rightJustified(ancho, QLatin1Char(' '));
}

// Step 4: the value of a field without a special source. nullopt: nothing is written.
std::optional<QString> valorDeCelda(Colocacion& c) {
    // A nullopt makes colocar leave without writing or raising the flag. That is the outcome for a
    // blank text and for a class not listed here, "D" among them, which is therefore written only
    // when it has a CodigoOrigen.
    const QString& clase = c.d.ClaseValor;
    if (clase == QLatin1String("A") || clase == QLatin1String("T")) {
        QString t = c.textoCaja().trimmed();
        if (c.d.CasillaAuxiliar > 0) t = QuitarBlancosYPuntos(t);
        t = detalle::reducirPrimerDobleBlanco(t);
        if (t.isEmpty()) return std::nullopt;
        return t;
    }
    if (clase == QLatin1String("P")) return textoNumero(c, c.numeroCaja(), QStringLiteral("#,##0.00"), -1, 13);
    if (clase == QLatin1String("X")) return textoNumero(c, c.numeroCaja(), QStringLiteral(".00000"), -1, 7);
    // A whole number (a year, a yes/no digit, a code): the formatter rounds and zero-fills it.
    if (clase == QLatin1String("P1")) return textoNumero(c, c.numeroCaja(), QStringLiteral("0"), -1, 13);
    if (clase == QLatin1String("N") || clase == QLatin1String("Y") || clase == QLatin1String("Z")) {
        // "Z" carries six decimals: its text keeps them all.
        const bool seis = clase == QLatin1String("Z");
        QString t = textoNumero(c, c.numeroCaja(), seis ? QStringLiteral("0.000000") : c.formato, seis ? 6 : 2, 13);
        if (t.trimmed().isEmpty()) t = QStringLiteral("0");
        return t;
    }
    return std::nullopt;
}

// Writes from `inicio` (from 1) at most `longitud` characters, never past the end.
void escribir(QString& registro, int inicio, int longitud, const QString& valor, Colocacion& c) {
    if (inicio < 1)
        throw FalloColocacion(detalle::kErrSubindice,
                              QStringLiteral("El campo de la casilla %1 de la página %2 del modelo %3 empieza fuera "
                                             "del registro.")
                                  .arg(c.d.Casilla)
                                  .arg(c.hoja)
                                  .arg(c.modelo));
    const qsizetype desde = inicio - 1;
    if (desde >= registro.size()) return;
    // The shortest of value, field and remaining record wins, so a longer value loses its right
    // end. In a record of 10, a value of 4 characters at inicio 9 with longitud 5 writes 2. A
    // negative longitud counts as 0, and poner then does nothing.
    c.poner(desde, std::min<qsizetype>({valor.size(), std::max(longitud, 0), registro.size() - desde}), valor);
}

void colocar(Colocacion& c) {
    CampoDiseno& d = c.d;
    // 1. The source page.
    const QString origen = d.HojaOrigen.trimmed();
    // The record's own page is the default, kept when HojaOrigen is blank or starts with "B",
    // which is a rule code and not a page number. With "3" the value comes from page 3 while the
    // record is still that of c.hoja.
    c.hojaOrigen = c.hoja;
    if (!origen.isEmpty() && !origen.startsWith(QLatin1Char('B'))) {
        bool ok = false;
        c.hojaOrigen = origen.toInt(&ok);
        if (!ok)
            throw FalloColocacion(detalle::kErrTipos,
                                  QStringLiteral("La página de origen \"%1\" de la casilla %2 de la página %3 del "
                                                 "modelo %4 no es un número.")
                                      .arg(origen)
                                      .arg(d.Casilla)
                                      .arg(c.hoja)
                                      .arg(c.modelo));
    }

    // 2–4. The value.
    QString valor;
    if (!d.CodigoOrigen.isEmpty()) {
        valor = detalle::ValorFuente(d.CodigoOrigen, c);
        // A source that sets terminada ends the field here: none of the flag, format or write
        // steps below run.
        if (c.terminada) return;
    } else {
        std::optional<QString> v = valorDeCelda(c);
        if (!v) return;
        valor = *v;
    }

    // 5a. The attribution rule.
    if (origen == QLatin1String("B001") && c.numero(1, 56) == 0 && c.numero(1, 49) > 0) {
        // Overrides whatever value was found above: 50 gives "3", and 40, which matches none of
        // the three, gives "1". The percentages compared are whole numbers, which a double holds
        // exactly.
        const double reduccion = c.numero(1, 49);
        valor = reduccion == 75 ? QStringLiteral("2")
                : reduccion == 50 ? QStringLiteral("3")
                : reduccion == 25 ? QStringLiteral("4")
                                  : QStringLiteral("1");
    }

    // Read only now because the source may have changed ClaseValor to "N"; a copy taken earlier
    // would apply the rules of the old class.
    const QString clase = d.ClaseValor;
    // Taken after 5a, so the attribution digit counts as content, and before 5b, which may empty
    // valor.
    const bool blanco = valor.trimmed().isEmpty();
    // 5b. The data flag; zeros never raise it.
    if (!blanco && (c.indice > 1 || clase == QLatin1String("N"))) {
        // A zero rate is reduced to "0", the text that the last branch below keeps from raising
        // the flag.
        if (clase == QLatin1String("X") && valor.trimmed() == QLatin1String(",00000")) valor = QStringLiteral("0");
        // An emptied "D" writes nothing in 5e, while an emptied "N" gets "0" back in 5d. So a cell
        // of 0 in class "N" goes from "0,000" to blank to "0", with the flag untouched.
        if ((clase == QLatin1String("D") && valor.trimmed() == QLatin1String("0,00")) ||
            (clase == QLatin1String("N") && valor.trimmed() == QLatin1String("0,000")))
            valor.clear();
        // A percentage of zero is no data either: a page of empty rates is not filed.
        else if (valor.trimmed() != QLatin1String("0") &&
                 !(clase == QLatin1String("P") && valor.trimmed() == QLatin1String("0,00")))
            c.marca = -1;
    }
    // 5c.
    if (c.modelo == QLatin1String("131") && c.hoja == 6 && !valor.trimmed().isEmpty() && c.marca == 0) c.marca = -1;
    // 5d.
    if ((clase == QLatin1String("N") || clase == QLatin1String("P")) && valor.trimmed().isEmpty())
        valor = QStringLiteral("0");
    // 5e. Written as it is.
    if (clase == QLatin1String("D")) {
        // Class "D" leaves before the formatter, so its text is only cut to the field, neither
        // padded nor moved by 5g.
        escribir(c.registro, d.Inicio, d.Longitud, valor, c);
        return;
    }
    // 5f.
    const bool entero = d.CodigoOrigen == QLatin1String("C001") || d.CodigoOrigen == QLatin1String("303B");
    // A field the design gives no sign never takes a negative amount.
    const SignoCampo signo = d.Reservado6 == QLatin1String("Num") ? SignoCampo::SinSigno : SignoCampo::ConSigno;
    const CampoFormateado f =
        FormatearCampoTelematico(valor, clase, d.Longitud, 0, entero ? QStringLiteral("#") : c.formato, c.modelo, signo);
    if (!f.valido())
        throw FalloColocacion(detalle::kErrDesbordamiento, f.fallo == FalloCampo::Negativo
                                                               ? MensajeImporteNegativo(c.modelo, c.hojaOrigen, d.Casilla)
                                                               : MensajeImporteNoCabe(c.modelo, c.hojaOrigen, d.Casilla));
    // 5g.
    if ((c.modelo == QLatin1String("425") && c.hoja == 2) || (c.modelo == QLatin1String("131") && c.hoja == 6))
        d.Inicio -= 2;
    // 5h.
    escribir(c.registro, d.Inicio, d.Longitud, f.texto, c);
}

}  // namespace

// The table is held by reference and must outlive this object. The environment is the object's own
// copy, so its TipoDeclaracion and FormaPago have to be set before construction; the return and
// the database it points to stay owned by the caller.
ColocadorCampos::ColocadorCampos(TablaDiseno& tabla, EntornoColocacion entorno)
    : tabla_(tabla), entorno_(std::move(entorno)) {}

bool ColocadorCampos::ColocarCamposRegistro(int hoja, int indice, QString& registro, int& marcaDatos,
                                            const QString& formato, const QString& modelo, int modo) {
    try {
        // Checked before the table is indexed, inside the outer try, so a wrong index is reported
        // like any other placement error.
        if (hoja < 1 || hoja > tabla_.paginas() || indice < 0 || indice >= tabla_.filas())
            throw FalloColocacion(detalle::kErrSubindice,
                                  QStringLiteral("El campo %1 de la página %2 del modelo %3 no está en el diseño.")
                                      .arg(indice)
                                      .arg(hoja)
                                      .arg(modelo));
        // The field works on a copy of the flag, handed back only once colocar has succeeded; a
        // failing field cannot leave the page marked as having data.
        int marca = marcaDatos;
        Colocacion trabajo{tabla_(indice, hoja), entorno_, hoja, hoja, registro, marca, formato, modelo, modo, marca193_, indice};
        try {
            colocar(trabajo);
        } catch (...) {
            // A failing field leaves the record as it was.
            trabajo.deshacer();
            // Passed on to the outer handlers, which report it; this level only restores the
            // record.
            throw;
        }
        marcaDatos = marca;
        return true;
    } catch (const FalloColocacion& e) {
        // The reporter's answer is not used: there is no retry at this level, and the caller gets
        // false.
        shell::TratarError(QStringLiteral("Rutinas Impreso"), QStringLiteral("Generar PDF"),
                           shell::ErrorInfo{e.numero(), e.mensaje()});
    } catch (...) {
        shell::TratarError(QStringLiteral("Rutinas Impreso"), QStringLiteral("Generar PDF"),
                           shell::errorDe(std::current_exception()));
    }
    return false;
}

}  // namespace tesmira::output
