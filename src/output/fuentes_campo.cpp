/*
 * Produces the text each field of a telematic file takes, from a short code that names the rule to
 * apply. ValorFuente looks the code up in one table and runs the matching function on a
 * Colocacion, which gives access to the form's boxes, the taxpayer's data, the settings of the
 * return and the record being built. Some functions also change that Colocacion before returning,
 * so the returned text and the state left in c belong together. Two depend on order: E193 reads
 * amounts already in the record, and B193 repeats the mark E193 stored. 131D differs from the
 * others: it writes a whole block into the record itself and returns an empty text.
 */
#include "output/fuentes_campo.h"

#include <algorithm>
#include <unordered_map>

#include "output/diseno_pdf.h"
#include "output/formato_telematico.h"
#include "platform/db/basedatos.h"
#include "platform/text/formato.h"
#include "platform/text/patron.h"

namespace tesmira::output {

namespace detalle {

namespace {

using Fuente = QString (*)(Colocacion&);

const QString kVacio;

// The comparison is exact, case and blanks included, so a text that comes from a box has to be
// trimmed before it is passed here.
bool esUno(const QString& m, std::initializer_list<const char*> lista) {
    for (const char* x : lista)
        if (m == QLatin1String(x)) return true;
    return false;
}

// A telephone number as the formatter cleans it.
QString telefono(const QString& t, const Colocacion& c) {
    // Kind "T" strips the separators, and the format "#" with 0 decimals keeps the width at
    // Longitud. A value that is empty once trimmed comes back as Longitud blanks.
    return FormatearCampoTelematico(t, QStringLiteral("T"), c.d.Longitud, 0, QStringLiteral("#"), c.modelo).texto;
}

// ---- Values taken from the box's text

QString a001(Colocacion& c) {
    // Takes what stands before the first comma, or the whole text when there is none: "UNO, DOS"
    // gives "UNO". a002 gives the other half, so a box without a comma goes entirely to this one.
    const QString t = c.textoCaja();
    const qsizetype i = t.indexOf(QLatin1Char(','));
    return i < 0 ? t : t.left(i);
}

QString a002(Colocacion& c) {
    const QString t = c.textoCaja();
    const qsizetype i = t.indexOf(QLatin1Char(','));
    // Without a comma a001 has already returned the whole text, so returning any of it here would
    // write it twice.
    if (i < 0) return {};
    QString r = t.mid(i + 1);
    qsizetype n = 0;
    while (n < r.size() && r[n] == QLatin1Char(' ')) ++n;
    // Only the blanks right after the comma are dropped. For "UNO,  DOS" n stops at 2 and "DOS" is
    // left; a second comma would stay in the result.
    return r.mid(n);
}

QString a033(Colocacion& c) { return QuitarBlancosYPuntos(c.textoCaja()); }

QString a003(Colocacion& c) {
    QString r = QuitarBlancosYPuntos(c.textoCaja()).trimmed();
    // The second box counts only when the first is empty after cleaning, so a first box holding
    // just blanks or dots also falls through to it.
    if (r.isEmpty() && c.haySegunda()) r = QuitarBlancosYPuntos(c.textoSegunda()).trimmed();
    // This comes last so that it also clears a value found in the second box. Declaration type "I"
    // leaves the field empty in every model but 130 and 131.
    if (c.entorno.TipoDeclaracion == QLatin1String("I") && !esUno(c.modelo, {"130", "131"})) r.clear();
    return r;
}

// One box or the other, never both: the second is read only when the first has no text. dosJ is
// the one that joins them.
QString dosC(Colocacion& c) {
    if (c.cajaConTexto()) return QuitarBlancosYPuntos(c.textoCaja().trimmed());
    return QuitarBlancosYPuntos(c.textoSegunda().trimmed());
}

// The separating blank is added even when a box is empty, so an empty first box gives a text that
// starts with a blank.
QString dosJ(Colocacion& c) { return c.textoCaja().trimmed() + QLatin1Char(' ') + c.textoSegunda().trimmed(); }

// Padding never shortens: with Longitud 5, "123" becomes "00123", an empty box "00000", and a text
// of six characters stays at six.
QString c002(Colocacion& c) { return c.textoCaja().trimmed().rightJustified(c.d.Longitud, QLatin1Char('0')); }

QString c003(Colocacion& c) {
    QString t = c.textoCaja();
    if (t.trimmed().isEmpty()) t = QStringLiteral("0");
    // The format is changed on c and not in the returned text, so it affects what is done with the
    // value after this function.
    if (esUno(c.modelo, {"425", "421", "030"})) c.formatoEntero();
    return t;
}

QString ejer(Colocacion& c) {
    QString t = QuitarBlancosYPuntos(c.textoCaja());
    // A two-digit year gets its century, "24" giving "2024"; three characters or more are taken as
    // a complete year.
    if (t.size() <= 2) t.prepend(QStringLiteral("20"));
    return t;
}

QString s0001(Colocacion& c) {
    QString t = c.textoCaja();
    // In model 303 a box that is blank or holds just "F" has no usable text, so its numeric value
    // is taken instead.
    if (c.modelo == QLatin1String("303") && (t.trimmed().isEmpty() || t.trimmed() == QLatin1String("F")))
        t = numeroComoTexto(c.numeroCaja());
    t = QuitarBlancosYPuntos(t);
    // The second box decides in the end: when its number is 0 the result is "0", whatever the
    // first one held.
    if (c.numeroSegunda() == 0) return QStringLiteral("0");
    return t;
}

QString prov(Colocacion& c) {
    c.claseN();
    c.formatoEntero();
    // Cuts the text as it stands, without trimming, so a leading blank would count as one of the
    // two characters: "08012" gives "08".
    return c.textoCaja().left(2);
}

QString mes(Colocacion& c) {
    // Month names in Spanish and Catalan, in upper case because the box is upper-cased before the
    // search. Names both languages share appear once. The table is static, so it is built on the
    // first call and reused.
    static const std::unordered_map<QString, int> meses{
        {QStringLiteral("ENERO"), 1},      {QStringLiteral("GENER"), 1},     {QStringLiteral("FEBRERO"), 2},
        {QStringLiteral("FEBRER"), 2},     {QStringLiteral("MARZO"), 3},     {QStringLiteral("MARÇ"), 3},
        {QStringLiteral("ABRIL"), 4},      {QStringLiteral("MAYO"), 5},      {QStringLiteral("MAIG"), 5},
        {QStringLiteral("JUNIO"), 6},      {QStringLiteral("JUNY"), 6},      {QStringLiteral("JULIO"), 7},
        {QStringLiteral("JULIOL"), 7},     {QStringLiteral("AGOSTO"), 8},    {QStringLiteral("AGOST"), 8},
        {QStringLiteral("SEPTIEMBRE"), 9}, {QStringLiteral("SETEMBRE"), 9},  {QStringLiteral("OCTUBRE"), 10},
        {QStringLiteral("NOVIEMBRE"), 11}, {QStringLiteral("NOVEMBRE"), 11}, {QStringLiteral("DICIEMBRE"), 12},
        {QStringLiteral("DECEMBRE"), 12},  {QStringLiteral("DESEMBRE"), 12},
    };
    c.formatoEntero();
    const QString t = c.textoCaja().toUpper().trimmed();
    // An empty box is a valid case and gives "00"; it has to be handled before the search, which
    // would reject it as an unknown month.
    if (t.isEmpty()) return QStringLiteral("00");
    const auto it = meses.find(t);
    // Any other text stops the placement with an exception naming box, page and model, so no wrong
    // month reaches the file. Abbreviations and numbers such as "3" end here too.
    if (it == meses.end())
        throw FalloColocacion(kErrTipos,
                              QStringLiteral("\"%1\" en la casilla %2 de la página %3 del modelo %4 no es un mes.")
                                  .arg(c.textoCaja().trimmed())
                                  .arg(c.d.Casilla)
                                  .arg(c.hojaOrigen)
                                  .arg(c.modelo));
    // Two digits with a leading zero: "MARZO" gives "03".
    return QStringLiteral("%1").arg(it->second, 2, 10, QLatin1Char('0'));
}

QString tele(Colocacion& c) {
    c.formatoEntero();
    return telefono(c.textoCaja(), c);
}

// ---- Marks

QString qq(Colocacion& c) { return c.cajaConTexto() ? QStringLiteral("X") : QString(); }
QString q(Colocacion& c) {
    c.formatoEntero();
    return c.cajaConTexto() ? QStringLiteral("1") : QStringLiteral("0");
}
QString sin(Colocacion& c) { return c.cajaConTexto() ? QStringLiteral("S") : QStringLiteral("N"); }
QString a007(Colocacion& c) { return c.cajaConTexto() ? QStringLiteral("1") : QStringLiteral("2"); }

// The same mark is written differently by model: "X" or nothing in 309, "S" or nothing in 036 and
// 037, "1" or "0" in the rest.
QString a004(Colocacion& c) {
    const bool t = c.cajaConTexto();
    if (c.modelo == QLatin1String("309")) return t ? QStringLiteral("X") : QString();
    if (esUno(c.modelo, {"036", "037"})) return t ? QStringLiteral("S") : QString();
    return t ? QStringLiteral("1") : QStringLiteral("0");
}

// The first box wins when both have text. snn relies on the "0" returned for neither and turns it
// into an empty value.
QString s012(Colocacion& c) {
    if (c.cajaConTexto()) return QStringLiteral("1");
    if (c.segundaConTexto()) return QStringLiteral("2");
    return QStringLiteral("0");
}

QString snn(Colocacion& c) {
    const QString r = s012(c);
    return r == QLatin1String("0") ? QString() : r;
}

QString s309A(Colocacion& c) {
    // Looks at five consecutive boxes starting at Casilla and gives the position of the first with
    // text: if only Casilla + 2 has some, the result is "3". "6" means that none has.
    for (int i = 0; i < 5; ++i)
        if (c.tieneTexto(c.hojaOrigen, c.d.Casilla + i)) return QString::number(i + 1);
    return QStringLiteral("6");
}

QString a005(Colocacion& c) { return c.cajaConTexto() || c.segundaConTexto() ? c.d.ValorLiteral : QString(); }
QString a006(Colocacion& c) {
    return c.cajaConTexto() && c.numeroSegunda() != 4 ? c.d.ValorLiteral : QString();
}

QString a009(Colocacion& c) {
    if (!c.cajaConTexto()) return {};
    // A positive number is written as it is. The two fixed codes below are compared with the text
    // only when the number is 0 or negative.
    if (c.numeroCaja() > 0) return numeroComoTexto(c.numeroCaja());
    const QString t = c.textoCaja().trimmed();
    return t == QLatin1String("6919") || t == QLatin1String("722") ? QStringLiteral("1") : QString();
}

// ---- Values derived from numbers

QString c001(Colocacion& c) {
    // Right-aligned in 13 characters with blanks: 250 becomes ten blanks and "250". The width is
    // fixed here and does not follow Longitud.
    return texto::formatear(c.numeroCaja(), QStringLiteral("0")).rightJustified(13, QLatin1Char(' '));
}

// The box's number rounded to cents, as text; empty when 0.
QString importeCaja(Colocacion& c) {
    const double v = c.numeroCaja();
    // Zero returns before claseN, so an empty amount leaves the placement's kind unchanged. c005
    // follows the same rule and changes the format only when there is an amount.
    if (v == 0) return {};
    c.claseN();
    return texto::formatear(v, QStringLiteral("0.00"));
}

QString c004(Colocacion& c) { return importeCaja(c); }
QString c005(Colocacion& c) {
    const QString r = importeCaja(c);
    if (!r.isEmpty()) c.formatoEntero();
    return r;
}

QString a055(Colocacion& c) { return c.numeroCaja() > 0 ? c.d.ValorLiteral : QString(); }

QString hipo(Colocacion& c) {
    if (c.numeroCaja() > 0) {
        const QString p = c.contribuyente("PagoHipoteca");
        // "Sí" needs QStringLiteral because í is not ASCII: QLatin1String would read its UTF-8
        // bytes as two characters and the comparison would never match.
        if (p == QStringLiteral("Sí") || p == QLatin1String("GE")) return QStringLiteral("X");
    }
    return QStringLiteral(" ");
}

// The order sets the priority: the box, then the second box, then box 19 of the same page. The
// first one above 0 decides, and a blank means none is.
QString c006(Colocacion& c) {
    if (c.numeroCaja() > 0) return QStringLiteral("I");
    if (c.numeroSegunda() > 0) return QStringLiteral("C");
    if (c.numero(c.hojaOrigen, 19) > 0) return QStringLiteral("D");
    return QStringLiteral(" ");
}

QString a008(Colocacion& c) {
    const QString inicio = c.numeroCaja() != 0 ? QStringLiteral("3") : QString();
    // True when any of three fixed boxes is filled in: 79 of page 3, 25 of page 2 or 47 of page 1.
    const bool presente = c.numero(3, 79) != 0 || c.numero(2, 25) != 0 || c.tieneTexto(1, 47);
    // With nothing in the auxiliary box or the three fixed ones the answer is "3", whatever the
    // placement's own box holds. Otherwise that box decides: 0 gives "1" and any other number "2".
    if (c.numero(3, c.d.CasillaAuxiliar) == 0 && !presente) return QStringLiteral("3");
    return inicio != QLatin1String("3") ? QStringLiteral("1") : QStringLiteral("2");
}

QString s303A(Colocacion& c) {
    if (!(c.numeroCaja() > 0)) return QStringLiteral("0");
    QString r = QStringLiteral("1");
    // The two checks run in this order so that box 21 overrides box 19: with text in both, the
    // result is "3".
    if (c.tieneTexto(7, 19)) r = QStringLiteral("2");
    if (c.tieneTexto(7, 21)) r = QStringLiteral("3");
    return r;
}

QString s303B(Colocacion& c) {
    const QString epigrafe = c.texto(2, c.d.Casilla).trimmed();
    // Only these five activity codes can give "366"; the others end here with "0".
    if (!esUno(epigrafe, {"4191", "4192", "6441", "6442", "6443"})) return QStringLiteral("0");
    // With "T" in box 46 of page 1, box 45 has to hold "4": "T" and "2" give "0", "T" and "4" go
    // on to "366". A value other than "T" in box 46 does not look at box 45.
    if (c.texto(1, 46).trimmed() == QLatin1String("T") && c.texto(1, 45).trimmed() != QLatin1String("4"))
        return QStringLiteral("0");
    return QStringLiteral("366");
}

QString a010(Colocacion& c) {
    c.formatoEntero();
    const QString t46 = c.texto(1, 46).trimmed();
    const QString t45 = c.texto(1, 45).trimmed();
    if (t46 == QLatin1String("T")) {
        if (t45 != QLatin1String("4")) return QStringLiteral("0");
        if (c.cajaConTexto()) return QStringLiteral("1");
        // Box 77 has its own rule. Text in box 57 of page 5 gives "2", but a positive number in
        // the auxiliary box replaces it with "1", so the number is checked last.
        if (c.d.Casilla == 77) {
            QString r = c.tieneTexto(5, 57) ? QStringLiteral("2") : QStringLiteral("0");
            if (c.numero(5, c.d.CasillaAuxiliar) > 0) r = QStringLiteral("1");
            return r;
        }
        return c.tieneTexto(5, c.d.CasillaAuxiliar) ? QStringLiteral("1") : QStringLiteral("2");
    }
    // Outside "T", only the pair "1" in box 45 and "2" in box 46 looks at the placement's box;
    // other combinations give "0".
    if (t45 == QLatin1String("1") && t46 == QLatin1String("2"))
        return c.cajaConTexto() ? QStringLiteral("1") : QStringLiteral("2");
    return QStringLiteral("0");
}

// ---- Identifiers and codes of the return

QString mode(Colocacion& c) { return c.modelo; }
QString pag(Colocacion& c) {
    // Models 420 and 421 write payment form 0 as a blank; the other models write the digit "0".
    if (c.entorno.FormaPago == 0 && esUno(c.modelo, {"420", "421"})) return QStringLiteral(" ");
    return QString::number(c.entorno.FormaPago);
}
QString s0000(Colocacion& c) {
    c.formatoEntero();
    return QStringLiteral("0");
}
QString bbbb(Colocacion&) { return QStringLiteral(" "); }

QString c202(Colocacion& c) {
    const forms::CampoImpreso& caja = c.caja();
    // The period cells of 130, 131 and 303 are text holding "1".."4".
    const QString periodo =
        caja.TipoCampo == QLatin1String("A") ? caja.ValorAlfa.trimmed() : numeroComoTexto(caja.ValorNume);
    if (c.modelo == QLatin1String("202")) return periodo + QLatin1Char('P');
    return periodo + QLatin1Char('T');
}

QString comp(Colocacion& c) {
    const QString ceros(13, QLatin1Char('0'));
    // Builds a 13-digit number by adding the box's whole number to a base that starts with the
    // model: 25 in model 190 gives 1900000000025. A box that is 0 or negative gives 13 zeros, not
    // the bare base.
    const auto anterior = [&](long long base) {
        c.formatoEntero();
        const double v = c.numeroCaja();
        if (!(v > 0)) return ceros;
        return QString::number(base + texto::valorEntero(texto::formatear(v, QStringLiteral("0"))));
    };
    if (c.modelo == QLatin1String("190")) return anterior(1900000000000LL);
    if (c.modelo == QLatin1String("180")) return anterior(1800000000000LL);
    if (c.modelo == QLatin1String("347")) return anterior(3470000000000LL);
    if (c.modelo == QLatin1String("349")) {
        if (c.d.CasillaAuxiliar > 0) return QStringLiteral("3490000000000");
        const QString t = c.textoCaja().trimmed();
        return t.isEmpty() ? ceros : t;
    }
    if (c.modelo == QLatin1String("111")) return c.textoCaja();
    // For the models not handled above, the box is used only when width and mode match one of
    // these two pairs; any other placement stays empty.
    if ((c.d.Longitud == 16 && c.modo == 4) || (c.d.Longitud == 13 && c.modo == 0)) return c.textoCaja();
    return {};
}

// Positions desde..desde+14 of the record read as a number.
bool importeEn(const Colocacion& c, int desde) {
    // desde counts from 1 and mid from 0, hence the subtraction: 175 reads positions 175 to 189.
    // The record must already hold those amounts when this is called.
    return texto::valorNumero(c.registro.mid(desde - 1, 15)) != 0;
}

QString e193(Colocacion& c) {
    QString r = QStringLiteral("S");
    if (importeEn(c, 175)) r.clear();
    // Checked second, so an amount at 220 gives a blank even when there is also one at 175. "S"
    // remains only when both are zero.
    if (importeEn(c, 220)) r = QStringLiteral(" ");
    // Kept in c for b193, which returns it without calculating anything, so E193 has to be placed
    // before B193.
    c.marca193 = r;
    return r;
}
QString b193(Colocacion& c) { return c.marca193; }

// ---- Today's date

QString f001(Colocacion& c) {
    // entorno.hoy replaces the system clock when it is set, which lets the caller fix the date.
    const QDate hoy = c.entorno.hoy ? c.entorno.hoy() : QDate::currentDate();
    // Casilla is not a box of the form here but selects the part of the date: for 5 March 2024, 1
    // to 5 give "5", the month's name in capitals, "2024", "24" and "4".
    switch (c.d.Casilla) {
    case 1: return QString::number(hoy.day());
    case 2: return texto::nombreMes(hoy.month()).toUpper();
    case 3: return QString::number(hoy.year());
    case 4: return QStringLiteral("%1").arg(hoy.year() % 100, 2, 10, QLatin1Char('0'));
    case 5: return QString::number(hoy.year() % 10);
    default: return {};
    }
}

// ---- Taxpayer data

QString muni(Colocacion& c) {
    c.claseN();
    c.formatoEntero();
    const QString poblacion = c.contribuyente("CodigoPoblacion");
    // Only a town code of exactly five characters is used; otherwise the postal code takes its
    // place. Neither is written when the box has no text.
    const QString r = poblacion.size() == 5 ? poblacion : c.contribuyente("CodigoPostal");
    return c.cajaConTexto() ? r : QStringLiteral("0");
}

QString cAdm(Colocacion& c) {
    return c.contribuyente("CodigoAdministracion").trimmed().rightJustified(5, QLatin1Char('0'));
}
QString adm(Colocacion& c) { return c.contribuyente("CodigoAdministracion"); }

QString etiq(Colocacion& c) {
    QString r = c.contribuyente("LetrasEtiqueta");
    if (r.trimmed().isEmpty()) {
        r = c.contribuyente("Apellido1");
        // A surname of five letters or more is cut to its first four; a shorter one is kept whole.
        if (r.size() >= 5) r = r.left(4);
    }
    // For a civil partnership the member's letters replace whatever was found above, even when the
    // member has none.
    if (c.contribuyente("SociedadCivil") == QStringLiteral("Sí")) r = c.socio("LetrasEtiqueta");
    if (esUno(c.modelo, {"110", "115"})) {
        const QString nif = c.contribuyente("Nif");
        // In models 110 and 115 a NIF starting with A or B leaves the field empty. This has to
        // come last, as it overrides both sources above.
        if (nif.startsWith(QLatin1Char('A')) || nif.startsWith(QLatin1Char('B'))) r.clear();
    }
    return r;
}

QString movi(Colocacion& c) { return c.contribuyente("Movil"); }
QString mail(Colocacion& c) { return c.contribuyente("Email"); }
QString obse(Colocacion& c) { return c.contribuyente("Observaciones"); }

QString pers(Colocacion& c) {
    QString r = c.contribuyente("PersonaContacto").trimmed();
    if (esUno(c.modelo, {"180", "347"}) && c.cajaConTexto()) r = c.textoCaja().trimmed();
    if (c.modelo == QLatin1String("190")) {
        const QString nif = c.contribuyente("Nif");
        // The isEmpty check must come first, because nif[0] needs at least one character. In model
        // 190 the box is used only for a NIF that starts with a digit and has no contact person,
        // while 180 and 347 prefer the box whenever it has text.
        if (!nif.isEmpty() && nif[0].isDigit() && r.isEmpty()) r = c.textoCaja().trimmed();
    }
    return reducirPrimerDobleBlanco(r);
}

QString telc(Colocacion& c) {
    c.formatoEntero();
    QString r = c.contribuyente("TelefonoContacto").trimmed();
    if (r.isEmpty()) r = c.textoCaja();
    // Fewer than nine characters are not taken as a telephone number; the single blank makes the
    // formatter fill the field with blanks.
    if (r.trimmed().size() < 9) r = QStringLiteral(" ");
    return telefono(r, c);
}


// ---- The business activity of model 131

// The activity's block written at fixed positions of the record (counted from 1).
class Bloque131 {
public:
    // Keeps references to both arguments, so the block must not outlive the placement or the open
    // recordset.
    Bloque131(Colocacion& c, const db::Recordset& rs) : c_(c), rs_(rs) {}

    // Column names go through UTF-8 because some, such as "IndicePequeñaDimension", hold letters
    // outside ASCII.
    QString texto(const char* columna) const { return rs_[QString::fromUtf8(columna)].toString(); }
    double numero(const char* columna) const { return rs_[QString::fromUtf8(columna)].toDouble(); }

    // Writes at a position counted from 1 and never makes the record longer: a start past its end
    // is ignored, and the length is the smallest of the text, the field and what is left of the
    // record. A text shorter than its field leaves the remaining positions as they were, and an
    // empty one writes nothing.
    void poner(int inicio, int longitud, const QString& valor) {
        const qsizetype desde = inicio - 1;
        if (desde >= c_.registro.size()) return;
        c_.poner(desde, std::min<qsizetype>({valor.size(), longitud, c_.registro.size() - desde}), valor);
    }
    // A zero-filled whole number.
    void entero(int inicio, int longitud, double v) { formateado(inicio, longitud, numeroComoTexto(v), QStringLiteral("#")); }
    // An amount with two implied decimals, rounded to cents first.
    void importe(int inicio, int longitud, double v) {
        // Rounding has to happen before formatting, because the formatter cuts the decimals past
        // the field's and does not round them.
        formateado(inicio, longitud, texto::patronNumero(c_.formato).redondeado(v, 2), c_.formato);
    }
    void entero(int inicio, int longitud, const char* columna) { entero(inicio, longitud, numero(columna)); }
    void importe(int inicio, int longitud, const char* columna) { importe(inicio, longitud, numero(columna)); }

private:
    void formateado(int inicio, int longitud, const QString& valor, const QString& formato) {
        // Kind "N" with "#" gives a whole number of the full width. With "0.000" the last two
        // positions are the decimals, so 12.5 in a field of 4 becomes "1250".
        const CampoFormateado f = FormatearCampoTelematico(valor, QStringLiteral("N"), longitud, 0, formato, c_.modelo);
        // A number too large for its field stops the placement with an exception, since a cut
        // amount would still look valid in the file.
        if (!f.valido())
            throw FalloColocacion(kErrDesbordamiento, MensajeImporteNoCabe(c_.modelo, c_.hojaOrigen, c_.d.Casilla));
        poner(inicio, longitud, f.texto);
    }
    Colocacion& c_;
    const db::Recordset& rs_;
};

// Fills positions 13 to 397 of the record, field after field without gaps. Positions 17, 33 and 34
// are written only in some cases and otherwise keep what the record already had. Changing one
// width means moving every field after it.
void escribirActividad131(Colocacion& c, const db::Recordset& rs, double participacion, int trimestre) {
    Bloque131 b(c, rs);
    const QString epigrafe = b.texto("Epigrafe");
    const QString ep = epigrafe.trimmed();
    b.poner(13, 4, epigrafe.left(4));
    // The code field holds four characters, so position 17 tells apart the activities that share
    // them: "69191" is written as "6919" and "2", and plain "6919" as "6919" and "1".
    if (ep == QLatin1String("69191") || ep == QLatin1String("65941")) b.poner(17, 1, QStringLiteral("2"));
    if (ep == QLatin1String("6919") || ep == QLatin1String("6594")) b.poner(17, 1, QStringLiteral("1"));
    // A share of 100 needs three integer digits and the field has two plus two decimals, so it is
    // written as "0000"; 50 becomes "5000".
    if (participacion == 100)
        b.poner(18, 4, QStringLiteral("0000"));
    else
        b.importe(18, 4, participacion);
    b.entero(22, 3, "DiasTemporada");
    const double inicio = b.numero("AnoInicioActividad");
    if (inicio == 2024 || inicio == 2023)
        b.entero(25, 4, inicio);
    else
        b.poner(25, 4, QStringLiteral("0000"));
    const QString si = QStringLiteral("Sí");
    b.poner(29, 1, b.texto("CeutaMelilla") == si ? QStringLiteral("1") : QStringLiteral("0"));
    b.poner(30, 1, b.texto("Local") == si ? QStringLiteral("1") : QStringLiteral("2"));
    const double vehiculos = b.numero("NumeroVehiculos");
    const double exceso = b.numero("Exceso");
    // The excess index 1.3 or four vehicles give "02" before the single vehicle is considered, so
    // one vehicle with an index of 1.3 is also "02".
    b.poner(31, 2, exceso == 1.3 || vehiculos == 4 ? QStringLiteral("02")
                   : vehiculos == 1                ? QStringLiteral("01")
                                                   : QStringLiteral("00"));
    const bool transporte = ep == QLatin1String("722") || ep == QLatin1String("757");
    if (transporte && vehiculos == 2) b.poner(33, 1, QStringLiteral("X"));
    if (transporte && vehiculos == 3) b.poner(34, 1, QStringLiteral("X"));
    // The load capacity counts only with exactly one vehicle; any other number gives "0" without
    // reading it.
    b.poner(35, 1, vehiculos != 1                    ? QStringLiteral("0")
                   : b.texto("CapacidadCarga") == si ? QStringLiteral("1")
                                                     : QStringLiteral("2"));
    b.poner(36, 1, b.texto("HabitantesMunicipio"));
    b.poner(37, 1, b.texto("NumeroBateas"));
    b.poner(38, 3, QStringLiteral("   "));
    b.poner(41, 1, QStringLiteral("0"));
    b.poner(42, 1, QStringLiteral("0"));
    b.importe(43, 4, "ForzarPorcentaje");
    b.entero(47, 7, "HorasNormalesMod1");
    b.entero(54, 7, "Horas60Mod1");
    b.entero(61, 7, "Horas40Mod1");
    b.entero(68, 4, "HorasConvenioMod1");
    b.entero(72, 7, "HorasRestoMod2");
    b.entero(79, 7, "Horas60RestoMod2");
    b.entero(86, 7, "Horas40RestoMod2");
    b.entero(93, 4, "HorasConvenioRestoMod2");
    b.entero(97, 4, "HorasNoAsaMod2");
    b.entero(101, 4, "HorasNoAsa60Mod2");
    b.entero(105, 7, "HorasNoAsa40Mod2");
    b.entero(112, 2, "CapacidadMesas1");
    b.entero(114, 4, "NumeroMesas1");
    b.entero(118, 2, "CapacidadMesas2");
    b.entero(120, 4, "NumeroMesas2");
    b.poner(124, 2, QStringLiteral("00"));
    b.poner(126, 4, QStringLiteral("0000"));
    b.poner(130, 2, QStringLiteral("00"));
    b.poner(132, 4, QStringLiteral("0000"));
    // Seven pairs of units (10 positions) and yield (17), so each pair starts 27 after the
    // previous one. The first is at 136 and 146, the seventh at 298 and 308, which ends at 324,
    // just before the next field.
    for (int i = 1; i <= 7; ++i) {
        b.importe(136 + 27 * (i - 1), 10, b.numero(QStringLiteral("Unidad%1").arg(i).toUtf8().constData()));
        b.importe(146 + 27 * (i - 1), 17, b.numero(QStringLiteral("Rendimiento%1").arg(i).toUtf8().constData()));
    }
    b.importe(325, 10, "IncentivosEmpleo");
    b.importe(335, 10, "IncentivosInversion");
    b.importe(345, 4, "IndiceEspecial");
    b.importe(349, 4, "IndicePequeñaDimension");
    b.importe(353, 4, "IndiceTemporada");
    b.importe(357, 4, exceso);
    b.importe(361, 4, "IndiceInicioActividad");
    b.poner(365, 10, QStringLiteral("0000000000"));
    b.poner(375, 10, QStringLiteral("0000000000"));
    const QString dias = QStringLiteral("DiasTrimestre%1").arg(trimestre);
    b.entero(385, 2, b.numero(dias.toUtf8().constData()));
    // Reads back what was just written, at index 384 for position 385, so a value that rounds to 0
    // counts as missing too. Quarters 1 and 2 then get 91 days and quarters 3 and 4 get 92.
    if (c.registro.mid(384, 2) == QLatin1String("00"))
        b.poner(385, 2, trimestre <= 2 ? QStringLiteral("91") : QStringLiteral("92"));
    // The reductions no table of the activity holds.
    b.poner(387, 1, QStringLiteral("0"));
    b.poner(388, 10, QStringLiteral("0000000000"));
}

QString actividad131(Colocacion& c) {
    // Set before any return, so the placement counts as finished even when there is no activity to
    // write.
    c.terminada = true;  // the block is the whole placement
    const double contador = c.numeroCaja();
    // The box holds the activity's number; 0 means no activity, and the block is left untouched
    // without checking quarter or database.
    if (!(contador > 0)) return {};
    const double participacion = c.numero(1, 51);
    const double trimestre = c.numero(1, 48);
    // The quarter becomes part of a column name (DiasTrimestre1 to DiasTrimestre4), so a value
    // outside 1 to 4 or with decimals has to stop here.
    if (trimestre != 1 && trimestre != 2 && trimestre != 3 && trimestre != 4)
        throw FalloColocacion(kErrTipos, QStringLiteral("El trimestre de la casilla 48 de la página 1 del modelo %1 "
                                                        "no es de 1 a 4.")
                                             .arg(c.modelo));
    const QString codigo = c.contribuyente("Codigo");
    if (!c.entorno.apl)
        throw FalloColocacion(kErrSubindice, QStringLiteral("No está abierta la base de datos del ejercicio."));
    db::Recordset rs = c.entorno.apl->openTable(QStringLiteral("Modulos Empresariales"), QStringLiteral("Principal"));
    // Closes the table on every way out, including the exception thrown when an amount does not
    // fit. It is declared after rs and so destroyed before it, while the reference is still valid.
    struct Cierre {
        db::Recordset& rs;
        ~Cierre() {
            if (rs.isOpen()) rs.close();
        }
    } cierre{rs};
    // The key is the taxpayer's code followed by the activity's number, in that order. Without a
    // matching row nothing is written and c.marca is not changed.
    rs.seek(QStringLiteral("="), {db::Value(codigo), db::Value(static_cast<std::int64_t>(contador))});
    if (rs.noMatch()) return {};
    c.marca = -1;
    escribirActividad131(c, rs, participacion, static_cast<int>(trimestre));
    return {};
}

// The table is built on the first call and shared from then on. Codes are case-sensitive, and a
// new function cannot be reached until its code is added here, once.
const std::unordered_map<QString, Fuente>& fuentes() {
    static const std::unordered_map<QString, Fuente> tabla{
        {QStringLiteral("A001"), a001}, {QStringLiteral("A002"), a002}, {QStringLiteral("A033"), a033},
        {QStringLiteral("A003"), a003}, {QStringLiteral("DosC"), dosC}, {QStringLiteral("DosJ"), dosJ},
        {QStringLiteral("C002"), c002}, {QStringLiteral("C003"), c003}, {QStringLiteral("Ejer"), ejer},
        {QStringLiteral("0001"), s0001}, {QStringLiteral("Prov"), prov}, {QStringLiteral("Mes"), mes},
        {QStringLiteral("Tele"), tele},

        {QStringLiteral("qq"), qq},     {QStringLiteral("q"), q},       {QStringLiteral("Sin"), sin},
        {QStringLiteral("A007"), a007}, {QStringLiteral("A004"), a004}, {QStringLiteral("012"), s012},
        {QStringLiteral("SNN"), snn},   {QStringLiteral("309A"), s309A}, {QStringLiteral("A005"), a005},
        {QStringLiteral("A006"), a006}, {QStringLiteral("A009"), a009},

        {QStringLiteral("C001"), c001}, {QStringLiteral("C004"), c004}, {QStringLiteral("C005"), c005},
        {QStringLiteral("A055"), a055}, {QStringLiteral("Hipo"), hipo}, {QStringLiteral("C006"), c006},
        {QStringLiteral("A008"), a008}, {QStringLiteral("303A"), s303A}, {QStringLiteral("303B"), s303B},
        {QStringLiteral("A010"), a010},

        {QStringLiteral("Mode"), mode}, {QStringLiteral("Pag"), pag},   {QStringLiteral("0000"), s0000},
        {QStringLiteral("bbbb"), bbbb}, {QStringLiteral("C202"), c202}, {QStringLiteral("Comp"), comp},
        {QStringLiteral("E193"), e193}, {QStringLiteral("B193"), b193},

        {QStringLiteral("F001"), f001},

        {QStringLiteral("Muni"), muni}, {QStringLiteral("CAdm"), cAdm}, {QStringLiteral("Adm"), adm},
        {QStringLiteral("Etiq"), etiq}, {QStringLiteral("Movi"), movi}, {QStringLiteral("Mail"), mail},
        {QStringLiteral("Obse"), obse}, {QStringLiteral("Pers"), pers}, {QStringLiteral("Telc"), telc},

        {QStringLiteral("131D"), actividad131},
    };
    return tabla;
}

}  // namespace

// An unknown code gives an empty text, the same as a known one with nothing to write;
// EsFuenteConocida tells the two cases apart.
QString ValorFuente(const QString& codigo, Colocacion& c) {
    const auto& t = fuentes();
    const auto it = t.find(codigo);
    return it == t.end() ? QString() : it->second(c);
}

}  // namespace detalle

bool EsFuenteConocida(const QString& codigo) { return detalle::fuentes().count(codigo) > 0; }

}  // namespace tesmira::output
