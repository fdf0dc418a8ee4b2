#include "output/acrobat390.h"

#include <exception>
#include <utility>

#include "forms/pdf_oficial.h"
#include "output/escritores.h"
#include "platform/text/formato.h"
#include "platform/text/moneda.h"
#include "shell/errores.h"
#include "shell/utilidades.h"

namespace tesmira::output {

namespace {

const QString kModulo = QStringLiteral("Rutinas Impreso");
const QString kRutina = QStringLiteral("ImprimirAcrobat390()");

RellenadorPDF& rellenador() {
    static RellenadorPDF f;
    return f;
}

enum class Regla { P1, TA, TAe, TA0, AN, TX, TXt, NP, X };

// Positions desde..hasta take boxes casilla, casilla + 1, ... of the page.
struct Tramo {
    int desde, hasta;
    int hoja, casilla;
    Regla regla;
    char separador;
};

// Page 1 positions 52 and 53 are left out: on this form boxes 53 and 55 hold the
// coded answers on insolvency and the cash criterion, and box 52 does not exist,
// so the date and the text those positions take have no box to come from.
constexpr Tramo kTramos[] = {
    {3, 4, 1, 7, Regla::P1, '.'},       {15, 18, 1, 3, Regla::P1, '.'},     {19, 51, 1, 19, Regla::P1, '.'},
    {54, 60, 1, 56, Regla::P1, '.'},    {61, 65, 1, 65, Regla::P1, '.'},    {66, 70, 1, 72, Regla::P1, '.'},
    {71, 71, 1, 79, Regla::P1, '.'},    {73, 113, 2, 1, Regla::TA, ','},    {114, 119, 3, 42, Regla::TA, '.'},
    {120, 121, 4, 42, Regla::AN, '.'},  {122, 131, 4, 50, Regla::TA, '.'},  {132, 207, 5, 2, Regla::TAe, ','},
    {208, 217, 6, 78, Regla::TAe, ','}, {218, 225, 7, 2, Regla::TA0, ','},  {226, 242, 7, 11, Regla::TA0, ','},
    {243, 243, 8, 3, Regla::AN, '.'},   {244, 244, 7, 29, Regla::AN, '.'},  {245, 245, 8, 6, Regla::AN, '.'},
    {246, 246, 7, 31, Regla::AN, '.'},  {247, 247, 8, 7, Regla::AN, '.'},   {248, 277, 8, 9, Regla::TA0, ','},
    {302, 303, 7, 33, Regla::TA0, ','}, {356, 356, 1, 9, Regla::TX, '.'},   {357, 357, 1, 12, Regla::NP, ','},
    {358, 359, 1, 13, Regla::TX, '.'},  {360, 361, 1, 10, Regla::TX, '.'},  {362, 362, 1, 15, Regla::TX, '.'},
    {363, 368, 2, 61, Regla::AN, '.'},  {369, 372, 3, 67, Regla::AN, '.'},  {373, 373, 4, 71, Regla::AN, '.'},
    {440, 440, 8, 2, Regla::AN, '.'},   {441, 441, 8, 4, Regla::AN, '.'},   {442, 442, 8, 8, Regla::AN, '.'},
    {450, 450, 1, 16, Regla::TX, '.'},  {451, 451, 1, 17, Regla::TXt, '.'}, {452, 452, 7, 28, Regla::AN, '.'},
    {455, 455, 8, 5, Regla::AN, '.'},   {456, 476, 9, 1, Regla::AN, ','},   {480, 506, 9, 25, Regla::AN, ','},
    {507, 536, 3, 2, Regla::TA, '.'},   {537, 540, 4, 23, Regla::AN, '.'},  {541, 542, 4, 31, Regla::AN, '.'},
    {543, 546, 4, 38, Regla::TA, '.'},  {547, 552, 4, 61, Regla::TA, '.'},  {553, 554, 4, 72, Regla::TA, '.'},
    {560, 563, 1, 54, Regla::TXt, '.'}, {564, 565, 2, 33, Regla::TA, '.'},  {566, 569, 2, 46, Regla::TA, '.'},
    {570, 571, 2, 31, Regla::TA, '.'},  {572, 573, 4, 67, Regla::AN, '.'},  {574, 574, 7, 35, Regla::AN, '.'},
    {575, 577, 8, 39, Regla::AN, '.'},  {578, 581, 2, 88, Regla::TA, '.'},  {584, 585, 2, 94, Regla::TA, '.'},
    {586, 586, 8, 42, Regla::AN, '.'},  {588, 607, 3, 71, Regla::TA, '.'},  {608, 609, 4, 27, Regla::AN, '.'},
    {610, 611, 4, 33, Regla::AN, '.'},  {612, 631, 4, 2, Regla::TA, '.'},   {634, 634, 6, 2, Regla::X, '.'},
    {635, 635, 6, 25, Regla::X, '.'},   {636, 639, 2, 42, Regla::AN, '.'},  {640, 649, 3, 32, Regla::AN, '.'},
    {650, 659, 3, 48, Regla::AN, '.'},  {660, 661, 4, 29, Regla::AN, '.'},  {662, 663, 4, 35, Regla::AN, '.'},
    {664, 665, 4, 45, Regla::AN, '.'},  {666, 667, 4, 74, Regla::AN, '.'},  {668, 669, 4, 47, Regla::AN, '.'},
    {670, 673, 4, 76, Regla::AN, '.'},  {674, 676, 4, 82, Regla::AN, '.'},  {677, 678, 9, 52, Regla::AN, '.'},
};

// Up to 15 significant digits, no grouping, no exponent.
QString llano(double n, QChar separador) {
    QString t = texto::formatear(n, QString());
    if (separador != QLatin1Char(',')) t.replace(QLatin1Char(','), separador);
    return t;
}

// Rounded to cents; decimals only as far as they are not zero.
QString importe(double n, QChar separador) {
    QString t = shell::RedondearImporte(Moneda::desdeDouble(n)).aTextoDecimal();
    if (separador != QLatin1Char('.')) t.replace(QLatin1Char('.'), separador);
    return t;
}

// The text branch of TAe: the activity headings 721.1 to 721.3 are typed without
// their point, and an "F" is an override mark except in a text cell.
QString textoTAe(const forms::CampoImpreso& c) {
    const QString t = c.ValorAlfa.toUpper();
    if (t == QLatin1String("7211") || t == QLatin1String("7212") || t == QLatin1String("7213"))
        return t.left(3) + QLatin1Char('.') + t.right(1);
    if (t == QLatin1String("F") && c.TipoCampo != QLatin1String("A")) return {};
    return t;
}

QString aplicar(Regla r, const forms::CampoImpreso& c, QChar sep) {
    const double n = c.ValorNume;
    const bool cero = n == 0;
    switch (r) {
    case Regla::P1: return cero ? c.ValorAlfa.trimmed().toUpper() : llano(n, sep);
    case Regla::TA: {
        if (!cero) return importe(n, sep);
        const QString t = c.ValorAlfa.toUpper();
        return t == QLatin1String("F") ? QString() : t;
    }
    case Regla::TAe: return cero ? textoTAe(c) : importe(n, sep);
    case Regla::TA0: return cero ? c.ValorAlfa.toUpper() : importe(n, sep);
    case Regla::AN: return cero ? QString() : importe(n, sep);
    case Regla::TX: return c.ValorAlfa;
    case Regla::TXt: return c.ValorAlfa.trimmed();
    case Regla::NP: return n > 0 ? llano(n, sep) : QString();
    // The activity headings hold text; a number counts as well.
    case Regla::X: return !cero || !c.ValorAlfa.trimmed().isEmpty() ? QStringLiteral("X") : QString();
    }
    return {};
}

// The power of attorney's day, month and year in three boxes from `casilla`;
// empty when the form lacks one of them.
QString fecha(const forms::ImpresoAbierto& im, int casilla) {
    const forms::CampoImpreso* mes = im.celda(1, casilla + 1);
    const forms::CampoImpreso* anio = im.celda(1, casilla + 2);
    if (!mes || !anio) return {};
    return texto::formatear(im.numero(1, casilla), QStringLiteral("00")) + QLatin1Char('/') +
           texto::formatear(mes->ValorNume, QStringLiteral("00")) + QLatin1Char('/') +
           texto::formatear(anio->ValorNume, QStringLiteral("0000"));
}

class Lista {
public:
    explicit Lista(const forms::ImpresoAbierto& im) : im_(im), v_(kValoresAcrobat390) {}

    void poner(int pos, int hoja, int casilla, Regla regla, QChar sep) {
        const forms::CampoImpreso* c = im_.celda(hoja, casilla);
        if (!c) return;
        v_[pos] = aplicar(regla, *c, sep);
        especial(pos, *c, casilla);
    }

    // Page 6: boxes 2 to 47 in order, leaving a place for a mark after box 2 and
    // every second box up to 14, and after box 25 and every second box up to 37.
    void hoja6() {
        int pos = 375;
        for (int casilla = 2; casilla <= 47; ++casilla) {
            poner(pos++, 6, casilla, Regla::TAe, QLatin1Char('.'));
            const bool primera = casilla == 2 || (casilla >= 4 && casilla <= 14 && casilla % 2 == 0);
            const bool segunda = casilla == 25 || (casilla >= 27 && casilla <= 37 && casilla % 2 == 1);
            if (primera || segunda) ++pos;
        }
    }

    // Digit k of a block when the module amount it stands for was written.
    void marcas(int primera, int paso, int probada, int pasoProbada) {
        for (int k = 0; k < 7; ++k)
            if (!v_[probada + k * pasoProbada].isEmpty())
                v_[primera + k * paso] = QString::number(k + 1);
    }

    QStringList&& resultado() { return std::move(v_); }

private:
    void especial(int pos, const forms::CampoImpreso& c, int casilla) {
        const bool cero = c.ValorNume == 0;
        QString& v = v_[pos];
        switch (pos) {
        case 16: v.remove(QLatin1Char(' ')); break;
        case 37:
            if (cero) v = c.ValorAlfa.trimmed().isEmpty() ? QStringLiteral("Off") : QStringLiteral("Sí");
            break;
        case 60: case 65: case 70:
            if (!cero) v = fecha(im_, casilla);
            break;
        case 178: case 184: case 190: case 196: case 202:
            if (!cero) v = (QStringLiteral("00") + v).right(2);
            break;
        // The heading's number is never printed here; it shows as the mark at 634/635.
        case 375: case 405: v = textoTAe(c); break;
        case 399: case 429:
            if (v == QLatin1String("1")) v = QStringLiteral("1.00");
            break;
        // The "no" of a yes/no pair; nothing when the form lacks the "yes" box.
        case 561: case 563:
            if (!im_.celda(1, casilla - 1)) v.clear();
            else if (v_[pos - 1].isEmpty()) v = QStringLiteral("X");
            break;
        default: break;
        }
    }

    const forms::ImpresoAbierto& im_;
    QStringList v_;
};

}  // namespace

QStringList ValoresAcrobat390(const forms::ImpresoAbierto& impreso) {
    Lista l(impreso);
    for (const Tramo& t : kTramos)
        for (int pos = t.desde; pos <= t.hasta; ++pos)
            l.poner(pos, t.hoja, t.casilla + (pos - t.desde), t.regla, QLatin1Char(t.separador));
    l.hoja6();
    l.marcas(330, 1, 134, 2);
    l.marcas(337, 1, 157, 2);
    l.marcas(376, 3, 378, 3);
    l.marcas(406, 3, 408, 3);
    return l.resultado();
}

void ImprimirAcrobat390(const forms::ImpresoAbierto* impreso, int /*opcion*/, int /*segundo*/) {
    if (!impreso) return;
    try {
        const QStringList valores = ValoresAcrobat390(*impreso);
        const RellenadorPDF f = rellenador() ? rellenador() : RellenadorPDF(forms::RellenarPDFOficial);
        f(QStringLiteral("390"), valores);
    } catch (...) {
        shell::TratarError(kModulo, kRutina, shell::errorDe(std::current_exception()));
    }
}

void PonerRellenadorAcrobat390(RellenadorPDF f) { rellenador() = std::move(f); }

void ConectarAcrobat390() {
    ConectarEscritor(QString::fromLatin1(escritor::ImprimirAcrobat390), {QStringLiteral("390")},
                     [](const LlamadaEscritor& l, EstadoImprimir& e) { ImprimirAcrobat390(e.impreso, l.modo, l.segundo); });
}

}  // namespace tesmira::output
