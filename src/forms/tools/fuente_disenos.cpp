/*
 * Turns the readable source of a layout into the sectioned text of the layout file. analizarDiseno
 * reads the source line by line: header words first, then records, then the field lines of the
 * record opened last, with box lines resolved against the cells of a form model the caller has
 * already parsed. The result is a FuenteDiseno whose fields carry their final positions within the
 * section, and textoDiseno prints it without checking anything again. modeloDeDiseno needs no
 * form, so it can run first to learn which model the source belongs to. A line that breaks a rule
 * ends the reading with an ErrorFuente that names file and line.
 */
#include "forms/tools/fuente_disenos.h"

#include <algorithm>

#include <QRegularExpression>

#include "output/colocar_campos.h"

namespace tesmira::forms::fuente {

namespace {

// Being noreturn, it lets the callers write a check as one statement: the code after it can count
// on the condition, with no else branch or return value to test.
[[noreturn]] void fallo(const QString& fichero, int linea, const QString& que) {
    throw ErrorFuente(QStringLiteral("%1:%2: %3").arg(fichero).arg(linea).arg(que));
}

// Words separated by blanks; a word in double quotes may hold blanks.
QStringList palabras(const QString& l) {
    // A quote opens a quoted word only at the start of that word. In «"Pág. 2" hoja=2» the first
    // word keeps its blank, but «literal="a b"» breaks at the blank into two words.
    static const QRegularExpression palabra(QStringLiteral("\"([^\"]*)\"|(\\S+)"));
    QStringList r;
    for (auto it = palabra.globalMatch(l); it.hasNext();) {
        const auto m = it.next();
        // The start of group 1, not its text, tells the two cases apart. An empty pair of quotes
        // captures an empty string at a real position, and so still counts as a word.
        r << (m.capturedStart(1) >= 0 ? m.captured(1) : m.captured(2));
    }
    return r;
}

// Zero is accepted and negative numbers are refused, so callers that need at least 1 test for that
// themselves. An empty text fails too, which is how an option such as "max" without a value gets
// rejected.
int entero(const QString& texto, const QString& fichero, int linea, const QString& que) {
    bool ok = false;
    const int n = texto.toInt(&ok);
    if (!ok || n < 0) fallo(fichero, linea, QStringLiteral("%1 no es un número: «%2»").arg(que, texto));
    return n;
}

// Looks only at the pages laid out for the period and gives the first match, or null. The pointer
// aims into the model's own vectors, so it holds for as long as the model is left unchanged.
const CeldaFuente* celdaDe(const ModeloFuente& m, const QString& periodo, int hoja, int casilla) {
    for (const HojaFuente* h : m.hojasDe(periodo))
        if (h->numero == hoja)
            for (const CeldaFuente& c : h->celdas)
                if (c.casilla == casilla) return &c;
    return nullptr;
}

// "P.B" or "B" (on the record's default page).
std::pair<int, int> direccion(const QString& texto, int hojaPorDefecto, const QString& fichero, int linea) {
    // "2.15" gives page 2, box 15; a bare "15" takes the page passed in. A missing half, as in
    // "2.", fails in entero.
    const int punto = texto.indexOf(QLatin1Char('.'));
    if (punto < 0) return {hojaPorDefecto, entero(texto, fichero, linea, QStringLiteral("la casilla"))};
    return {entero(texto.left(punto), fichero, linea, QStringLiteral("la página")),
            entero(texto.mid(punto + 1), fichero, linea, QStringLiteral("la casilla"))};
}

// The options after a line's fixed words: max=, omitir=, aux=, literal=, casilla=.
void opciones(const QStringList& w, qsizetype desde, LineaDiseno& l, int hojaPorDefecto, bool conCasilla,
              const QString& fichero) {
    // conCasilla tells the two callers apart. A box line may add codigo= but not casilla=, since
    // its address is already fixed; a code line is the reverse. The option that does not apply
    // falls through to the unknown-option error. The caller must have set l.linea before, because
    // the messages use it.
    for (qsizetype i = desde; i < w.size(); ++i) {
        const qsizetype igual = w[i].indexOf(QLatin1Char('='));
        const QString clave = igual < 0 ? w[i] : w[i].left(igual);
        const QString valor = igual < 0 ? QString() : w[i].mid(igual + 1);
        if (clave == QLatin1String("max")) l.maxima = entero(valor, fichero, l.linea, clave);
        else if (clave == QLatin1String("omitir")) l.omitir = entero(valor, fichero, l.linea, clave);
        else if (clave == QLatin1String("aux")) l.auxiliar = entero(valor, fichero, l.linea, clave);
        else if (clave == QLatin1String("literal")) {
            // textoDiseno joins the attributes of a field with commas, so a comma inside a value
            // would shift the ones after it. The same reason rules them out in codigo= below.
            if (valor.contains(QLatin1Char(','))) fallo(fichero, l.linea, QStringLiteral("un literal no puede llevar comas"));
            l.literal = valor;
        } else if (clave == QLatin1String("codigo") && !conCasilla) {
            // A box line whose value a special source makes from its box.
            if (valor.isEmpty() || valor.contains(QLatin1Char(','))) fallo(fichero, l.linea, QStringLiteral("falta el código"));
            l.codigo = valor;
        } else if (clave == QLatin1String("casilla") && conCasilla) {
            std::tie(l.hoja, l.casilla) = direccion(valor, hojaPorDefecto, fichero, l.linea);
        } else {
            fallo(fichero, l.linea, QStringLiteral("opción desconocida «%1»").arg(w[i]));
        }
    }
}

}  // namespace

// Returns the value of the first line that consists of exactly the word "modelo" and one more.
// Other lines are passed over without judging them, so a source with errors elsewhere still gives
// its model.
QString modeloDeDiseno(const QString& texto, const QString& fichero) {
    const QStringList lineas = texto.split(QLatin1Char('\n'));
    for (qsizetype i = 0; i < lineas.size(); ++i) {
        const QStringList w = palabras(lineas[i].section(QLatin1Char('#'), 0, 0));
        if (w.size() == 2 && w[0] == QLatin1String("modelo")) return w[1];
    }
    fallo(fichero, 1, QStringLiteral("falta la línea «modelo»"));
}

FuenteDiseno analizarDiseno(const QString& texto, const QString& fichero, const ModeloFuente& impreso) {
    FuenteDiseno d;
    d.fichero = fichero;
    const QStringList lineas = texto.split(QLatin1Char('\n'));
    for (qsizetype i = 0; i < lineas.size(); ++i) {
        const int n = int(i) + 1;
        // Only a # in the first column makes a comment here. One further along belongs to the
        // line's words, so a heading or a literal may contain it.
        const QString sinComentario = lineas[i].startsWith(QLatin1Char('#')) ? QString() : lineas[i];
        const QStringList w = palabras(sinComentario);
        if (w.isEmpty()) continue;
        const QString& orden = w[0];
        if (orden == QLatin1String("modelo") || orden == QLatin1String("periodo") || orden == QLatin1String("fichero")) {
            if (w.size() != 2) fallo(fichero, n, QStringLiteral("«%1» lleva un valor").arg(orden));
            // Later lines are resolved with the model and the period, so neither may change once a
            // record exists.
            if (!d.registros.empty()) fallo(fichero, n, QStringLiteral("«%1» va antes del primer registro").arg(orden));
            (orden == QLatin1String("modelo") ? d.modelo : orden == QLatin1String("periodo") ? d.periodo : d.salida) = w[1];
            continue;
        }
        // These checks run on each line that is not a header line. The first such line fixes the
        // period when the source gave none: the form's first layout period is taken. No header
        // line can follow after that, because the line is either a valid record or an error.
        if (d.modelo.isEmpty()) fallo(fichero, n, QStringLiteral("falta la línea «modelo»"));
        if (d.modelo != impreso.codigo)
            fallo(fichero, n, QStringLiteral("el modelo %1 no es el del impreso %2").arg(d.modelo, impreso.codigo));
        if (d.periodo.isEmpty() && !impreso.disposiciones.empty()) d.periodo = impreso.disposiciones.front().periodo;
        if (orden == QLatin1String("registro")) {
            // registro N[-M] "heading" etiqueta=<tag> longitud=L hoja=P siempre|con-valor
            //         [ranuras=K] [indicador=blanco|C] [letra=N] [adelanto=N]
            if (w.size() < 7) fallo(fichero, n, QStringLiteral("un registro lleva número, título, etiqueta, longitud, hoja y escritura"));
            RegistroDiseno r;
            r.linea = n;
            const int guion = w[1].indexOf(QLatin1Char('-'));
            // "3-5" gives numero 3 and hasta 5, while a plain "3" gives 3 for both. Later code can
            // therefore run from numero to hasta without asking whether there was a range.
            r.numero = entero(guion < 0 ? w[1] : w[1].left(guion), fichero, n, QStringLiteral("el registro"));
            r.hasta = guion < 0 ? r.numero : entero(w[1].mid(guion + 1), fichero, n, QStringLiteral("el registro"));
            r.registro = w[2];
            // The words at places 3 to 5 have a fixed order, so a missing or swapped key is
            // reported by the name expected at that place. The lambda returns what follows the
            // "=".
            const auto valor = [&](const QString& palabra, const char* clave) {
                const QString prefijo = QLatin1String(clave) + QLatin1Char('=');
                if (!palabra.startsWith(prefijo)) fallo(fichero, n, QStringLiteral("se esperaba «%1»").arg(prefijo));
                return palabra.mid(prefijo.size());
            };
            r.etiqueta = valor(w[3], "etiqueta");
            r.longitud = entero(valor(w[4], "longitud"), fichero, n, QStringLiteral("la longitud"));
            r.hoja = entero(valor(w[5], "hoja"), fichero, n, QStringLiteral("la hoja"));
            if (w[6] != QLatin1String("siempre") && w[6] != QLatin1String("con-valor"))
                fallo(fichero, n, QStringLiteral("se esperaba «siempre» o «con-valor»"));
            r.siempre = w[6] == QLatin1String("siempre");
            for (qsizetype i = 7; i < w.size(); ++i) {
                const QString clave = w[i].section(QLatin1Char('='), 0, 0);
                // Takes everything after the first "=", so a further "=" stays in the value. A
                // word without "=" gives an empty value, which each option below refuses.
                const QString v = w[i].section(QLatin1Char('='), 1);
                if (clave == QLatin1String("ranuras")) {
                    r.ranuras = entero(v, fichero, n, QStringLiteral("las ranuras"));
                    if (r.ranuras < 1) fallo(fichero, n, QStringLiteral("las ranuras son al menos una"));
                } else if (clave == QLatin1String("indicador") && (v == QLatin1String("blanco") || v == QLatin1String("C")))
                    r.indicador = v;
                else if (clave == QLatin1String("letra"))
                    r.letra = entero(v, fichero, n, clave);
                else if (clave == QLatin1String("adelanto"))
                    r.adelanto = entero(v, fichero, n, clave);
                else
                    fallo(fichero, n, QStringLiteral("opción de registro desconocida «%1»").arg(w[i]));
            }
            // Numbers rise; a writer that reads one section for several pages leaves gaps.
            const int anterior = d.registros.empty() ? 0 : d.registros.back().hasta;
            // The comparison is with the last page of the previous record. After a record 3-5 the
            // next one must be 6 or higher, and 8 is also accepted.
            if (r.numero <= anterior || r.hasta < r.numero)
                fallo(fichero, n, QStringLiteral("el registro %1 no va después del %2").arg(w[1]).arg(anterior));
            if (r.hasta > r.numero && r.ranuras == 0)
                fallo(fichero, n, QStringLiteral("solo un registro de ranuras abarca varias hojas"));
            if (r.etiqueta.isEmpty() || r.etiqueta.contains(QLatin1Char(',')) || r.longitud == 0)
                fallo(fichero, n, QStringLiteral("el registro necesita etiqueta sin comas y longitud"));
            // The tag takes 1-11: the indicator goes at 12, the letter after it.
            if (r.letra != 0 && (r.letra < 12 || r.letra > r.longitud - 12))
                fallo(fichero, n, QStringLiteral("la letra en %1 no cabe entre la etiqueta y el cierre").arg(r.letra));
            if (r.letra == 12 && !r.indicador.isEmpty())
                fallo(fichero, n, QStringLiteral("el indicador y la letra no pueden ir los dos en 12"));
            d.registros.push_back(r);
            continue;
        }
        if (d.registros.empty()) fallo(fichero, n, QStringLiteral("línea fuera de un registro"));
        // The reference stays good for this pass only: a later "registro" line may move the
        // vector's contents when it adds a record.
        RegistroDiseno& r = d.registros.back();
        LineaDiseno l;
        l.linea = n;
        const CeldaFuente* celda = nullptr;  // the cell of the line's box, when it names one
        if (orden == QLatin1String("casilla")) {
            // casilla [P.]B kind [options]
            if (w.size() < 3) fallo(fichero, n, QStringLiteral("una casilla lleva su dirección y su clase"));
            std::tie(l.hoja, l.casilla) = direccion(w[1], r.hoja, fichero, n);
            l.clase = w[2];
            opciones(w, 3, l, r.hoja, false, fichero);
            const CeldaFuente* c = celdaDe(impreso, d.periodo, l.hoja, l.casilla);
            if (!c)
                fallo(fichero, n, QStringLiteral("el impreso %1 no tiene la casilla %2 en la página %3")
                                      .arg(impreso.codigo).arg(l.casilla).arg(l.hoja));
            if (!c->ligada())
                fallo(fichero, n, QStringLiteral("la casilla %1 de la página %2 no está ligada a un campo del diseño")
                                      .arg(l.casilla).arg(l.hoja));
            if (c->registro != r.registro)
                fallo(fichero, n, QStringLiteral("la casilla %1 de la página %2 es del registro «%3», no de «%4»")
                                      .arg(l.casilla).arg(l.hoja).arg(c->registro, r.registro));
            // Slots after the first are worked out further down from the cell named here, so a
            // line that named a later slot's cell would be expanded from the wrong base.
            if (r.ranuras > 0 && (l.hoja != r.hoja || c->ranura > 0))
                fallo(fichero, n, QStringLiteral("en un registro de ranuras se nombra la casilla de la primera ranura de su hoja"));
            // Start, length and kind are copied from the tie, so a change in the form source moves
            // the field here too without touching the layout source.
            l.inicio = c->posicion;
            l.longitud = c->longitud;
            l.tipoDiseno = c->tipoDiseno;
            celda = c;
        } else if (orden == QLatin1String("codigo")) {
            // codigo CODE start length kind [options]
            if (w.size() < 5) fallo(fichero, n, QStringLiteral("un código lleva inicio, longitud y clase"));
            l.codigo = w[1];
            l.inicio = entero(w[2], fichero, n, QStringLiteral("el inicio"));
            l.longitud = entero(w[3], fichero, n, QStringLiteral("la longitud"));
            l.clase = w[4];
            opciones(w, 5, l, r.hoja, true, fichero);
            // A code line without casilla= keeps box 0 and has no cell. Its slot copies are then
            // moved without looking for a matching box.
            if (l.casilla > 0) {
                celda = celdaDe(impreso, d.periodo, l.hoja, l.casilla);
                if (!celda)
                    fallo(fichero, n, QStringLiteral("el impreso %1 no tiene la casilla %2 en la página %3")
                                          .arg(impreso.codigo).arg(l.casilla).arg(l.hoja));
            }
            if (r.ranuras > 0 && celda && l.hoja == r.hoja && celda->ranura > 0)
                fallo(fichero, n, QStringLiteral("en un registro de ranuras se nombra la casilla de la primera ranura de su hoja"));
        } else {
            fallo(fichero, n, QStringLiteral("línea desconocida «%1»").arg(orden));
        }
        // Reached by both kinds of line, since a box line may have set a code with codigo=.
        if (!l.codigo.isEmpty() && !output::EsFuenteConocida(l.codigo))
            fallo(fichero, n, QStringLiteral("el código «%1» no es de ninguna fuente").arg(l.codigo));
        // Positions count from 1. In a record of 100, start 95 with length 6 ends at 100 and fits;
        // length 7 would end at 101 and is refused.
        if (l.inicio < 1 || l.longitud < 1 || l.inicio + l.longitud - 1 > r.longitud)
            fallo(fichero, n, QStringLiteral("el campo %1+%2 no cabe en el registro de %3 posiciones")
                                  .arg(l.inicio).arg(l.longitud).arg(r.longitud));
        // Two fields clash when each starts before the other ends: 10+5 covers 10 to 14, so 15+3
        // is free to follow. Comparing with slot 0 is enough, as the other slots hold the same
        // fields moved by whole record lengths.
        for (const LineaDiseno& o : r.lineas)
            if (o.ranura == 0 && l.inicio < o.inicio + o.longitud && o.inicio < l.inicio + l.longitud)
                fallo(fichero, n, QStringLiteral("el campo %1+%2 pisa el de la línea %3").arg(l.inicio).arg(l.longitud).arg(o.linea));
        const auto pisa = [&](int posicion) { return posicion >= l.inicio && posicion < l.inicio + l.longitud; };
        if ((!r.indicador.isEmpty() && pisa(12)) || (r.letra > 0 && pisa(r.letra)))
            fallo(fichero, n, QStringLiteral("el campo %1+%2 pisa el indicador o la letra del registro").arg(l.inicio).arg(l.longitud));
        // The first slot's line goes in before its copies. With ranuras 0 or 1 the loop below does
        // not run and this is the line's one entry.
        r.lineas.push_back(l);
        // Slot k: the same field k records on, from the cell of slot k with the same tie
        // (a box of another page stays the same box).
        for (int k = 1; k < r.ranuras; ++k) {
            LineaDiseno otra = l;
            otra.ranura = k;
            // With records of 200 positions, a field at 30 lands at 430 in slot 2. The start is
            // relative to the whole section, not to its own slot.
            otra.inicio = l.inicio + k * r.longitud;
            if (celda && l.hoja == r.hoja) {
                // The matching cell is recognised by its tie and its caption, not by its box
                // number, because boxes may advance by a different step from cell to cell.
                const CeldaFuente* par = nullptr;
                for (const HojaFuente* h : impreso.hojasDe(d.periodo))
                    if (h->numero == r.hoja)
                        for (const CeldaFuente& c : h->celdas)
                            if (c.ranura == k && c.registro == celda->registro && c.numero == celda->numero &&
                                c.posicion == celda->posicion && c.longitud == celda->longitud && c.texto == celda->texto)
                                par = &c;
                if (!par)
                    fallo(fichero, n, QStringLiteral("la ranura %1 de la página %2 no tiene la casilla de la %3")
                                          .arg(k + 1).arg(r.hoja).arg(l.casilla));
                otra.casilla = par->casilla;
            }
            r.lineas.push_back(otra);
        }
    }
    if (d.modelo.isEmpty()) fallo(fichero, 1, QStringLiteral("falta la línea «modelo»"));
    if (d.registros.empty()) fallo(fichero, 1, QStringLiteral("no hay ningún registro"));
    if (d.salida.isEmpty()) d.salida = d.modelo + QStringLiteral("_Pdf");
    // A record of slots is written slot by slot.
    for (RegistroDiseno& r : d.registros)
        std::stable_sort(r.lineas.begin(), r.lineas.end(),
                         [](const LineaDiseno& a, const LineaDiseno& b) { return a.ranura < b.ranura; });
    return d;
}

QString textoDiseno(const FuenteDiseno& d) {
    const QString salto = QStringLiteral("\r\n");
    QString t;
    for (const RegistroDiseno& r : d.registros) {
        // A record with a range repeats its whole section once for each page, and the section
        // number is the page number.
        for (int numero = r.numero; numero <= r.hasta; ++numero) {
            t += QStringLiteral("[Página %1]").arg(numero) + salto;
            t += QStringLiteral("Registro=") + r.registro + salto;
            t += QStringLiteral("Etiqueta=") + r.etiqueta + salto;
            t += QStringLiteral("Longitud=%1").arg(r.longitud) + salto;
            // In a range the form page moves along with the section; a single record names its own
            // form page, which may differ from its number.
            t += QStringLiteral("Hoja=%1").arg(r.hasta > r.numero ? numero : r.hoja) + salto;
            t += QStringLiteral("Escritura=") + (r.siempre ? QStringLiteral("siempre") : QStringLiteral("con valor")) + salto;
            if (r.ranuras > 0) t += QStringLiteral("Ranuras=%1").arg(r.ranuras) + salto;
            if (!r.indicador.isEmpty()) t += QStringLiteral("Indicador=") + r.indicador + salto;
            if (r.letra > 0) t += QStringLiteral("Letra=%1").arg(r.letra) + salto;
            if (r.adelanto > 0) t += QStringLiteral("Adelanto=%1").arg(r.adelanto) + salto;
            t += QStringLiteral("Fin") + salto;
            t += QStringLiteral("[Hoja %1]").arg(numero) + salto;
            // Restarts in each section and runs on through the slots, so the first attribute
            // numbers the lines from 1 without gaps.
            int orden = 0;
            for (const LineaDiseno& l : r.lineas) {
                ++orden;
                const QString nombre = l.codigo.isEmpty() ? QStringLiteral("Casilla %1.%2").arg(l.hoja).arg(l.casilla)
                                                          : QStringLiteral("Codigo ") + l.codigo;
                // The boxes of a record of slots are read on the page being written: one
                // section serves every page of the record.
                const bool propia = r.ranuras > 0 && l.hoja == r.hoja;
                // Fifteen attributes whose meaning depends on their place, so an unused one is
                // written as 0 or empty, not left out. The start includes the record's shift: a
                // field at 30 with adelanto 2 is stored as 32. The last is empty for a field
                // without a page, or one read on the page being written.
                const QStringList a = {QString::number(orden), QStringLiteral("0"), QStringLiteral("0"), l.codigo, l.clase,
                                       QString::number(l.casilla), l.tipoDiseno, QString::number(l.maxima),
                                       QString::number(l.omitir), QString::number(l.auxiliar), QString(), l.literal,
                                       QString::number(l.inicio + r.adelanto), QString::number(l.longitud),
                                       l.hoja > 0 && !propia ? QString::number(l.hoja) : QString()};
                t += nombre + QLatin1Char('=') + a.join(QLatin1Char(',')) + salto;
            }
            t += QStringLiteral("Fin");
            // Sections are separated by a line break and the text ends right after the last "Fin".
            // The addresses are compared to recognise the last record, which works because the
            // loop takes references.
            if (&r != &d.registros.back() || numero < r.hasta) t += salto;
        }
    }
    return t;
}

}  // namespace tesmira::forms::fuente
