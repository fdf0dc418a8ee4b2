// The 390 import. What it needs is read first, in one read transaction; the
// tables are then filled and written into a copy of the form, which replaces the
// one handed in only when the import ends normally.
#include "import/importar390.h"

#include <array>
#include <cmath>
#include <map>

#include "import/importar.h"
#include "platform/ui/dialogos.h"
#include "shell/errores.h"
#include "shell/utilidades.h"

namespace tesmira::import {

using forms::ArgumentosImportacion;
using forms::FilaDatos;
using forms::FinImportacion;
using forms::ImpresoAbierto;

namespace {

bool claseOrdinaria(QChar c) { return QStringLiteral("+AFSP").contains(c); }

struct Par {
    // base 0 means that no line exists; callers test it before adding, as box 0 is not a real row.
    int base = 0, cuota = 0;
};

// The output line of a class at a rate; base 0 when the class has none.
int filaDevengada(QChar c, const Moneda& t) {
    // The fields are named after rates, t75 being 7.5 %. Each holds the page 2 row of the base,
    // and the quota goes in the row after it. 21 % has no field of its own: it falls to otro with
    // the unlisted rates, so an ordinary sale at 21 % goes to rows 5 and 6, and class B at 10 % to
    // rows 90 and 91.
    struct Fila {
        int t0, t2, t4, t5, t75, t10, otro;
    };
    static constexpr Fila kOrdinaria{50, 25, 1, 52, 27, 3, 5};
    static constexpr Fila kImportacion{73, 99, 15, 75, 101, 17, 19};
    static constexpr Fila kIntracomunitaria{77, 103, 88, 79, 105, 90, 94};
    const Fila* f = nullptr;
    if (claseOrdinaria(c) || c == QLatin1Char('G')) f = &kOrdinaria;
    else if (c == QLatin1Char('D') || c == QLatin1Char('C')) f = &kImportacion;
    else if (c == QLatin1Char('B')) f = &kIntracomunitaria;
    else if (c == QLatin1Char('I')) return 21;
    else return 0;
    // A rate of zero has its own row and must not fall through to otro.
    if (t.esCero()) return f->t0;
    if (t == tanto(20000)) return f->t2;
    if (t == tanto(40000)) return f->t4;
    if (t == tanto(50000)) return f->t5;
    if (t == tanto(75000)) return f->t75;
    if (t == tanto(100000)) return f->t10;
    return f->otro;
}

// The surcharge line of a rate; base 0 for a rate the form has no line for.
Par filaRecargo(const Moneda& r) {
    // Quota rows are given explicitly, unlike in filaDevengada. recargoGuardado also relies on
    // these base rows to tell the rates apart.
    if (r == tanto(2600)) return {111, 112};
    if (r == tanto(5000)) return {29, 30};
    if (r == tanto(10000)) return {113, 114};
    if (r == tanto(14000)) return {42, 43};
    if (r == tanto(52000)) return {44, 45};
    if (r == tanto(17500)) return {35, 36};
    return {};
}

// The deductible line of a class at a rate; base 0 when it has none.
Par filaDeducible(QChar c, const Moneda& t) {
    // Rates 4, 5, 10 and 21 %: the base row, the quota the next one.
    struct Fila {
        int t4, t5, t10, t21;
    };
    const Fila* f = nullptr;
    static constexpr Fila kInteriores{2, 75, 32, 34}, kInversion{14, 79, 40, 48}, kImportacion{26, 83, 54, 56},
        kImportacionInversion{62, 85, 4, 6}, kIntracomunitaria{12, 87, 16, 18}, kIntracomunitariaInversion{24, 89, 28, 30};
    if (claseOrdinaria(c)) {
        // Only the current interior purchases have lines at 2 and 7.5 %.
        if (t == tanto(20000)) return {1, 8};
        if (t == tanto(75000)) return {9, 10};
        f = &kInteriores;
    } else if (c == QLatin1Char('I')) f = &kInversion;
    else if (c == QLatin1Char('D')) f = &kImportacion;
    else if (c == QLatin1Char('G')) f = &kImportacionInversion;
    else if (c == QLatin1Char('B')) f = &kIntracomunitaria;
    else if (c == QLatin1Char('C')) f = &kIntracomunitariaInversion;
    else return {};
    // An unlisted rate, zero included, leaves b at 0 and the line is skipped by the caller; there
    // is no catch-all row as on the output side. Class B at 21 % gives rows 18 and 19.
    int b = 0;
    if (t == tanto(40000)) b = f->t4;
    else if (t == tanto(50000)) b = f->t5;
    else if (t == tanto(100000)) b = f->t10;
    else if (t == tanto(210000)) b = f->t21;
    return b ? Par{b, b + 1} : Par{};
}

}  // namespace

void AcumularIvaDevengado390(const std::vector<AsientoIva>& asientos, AcumuladorCasillas& e) {
    // Without entries the table keeps what sumarLiquidaciones took from the stored returns. With
    // at least one entry all of it is cleared and worked out again, so the two sources are never
    // mixed; this is why the call must come after sumarLiquidaciones.
    if (asientos.empty()) return;
    for (int k = 0; k <= e.maximo(); ++k) e[k] = Moneda();
    for (const AsientoIva& a : asientos)
        for (const LineaIva& l : a.lineas) {
            // Taken before the deductible test, so the surcharge counts for lines that test leaves
            // out, and with its sign: a negative base lowers its own surcharge row.
            const Par r = filaRecargo(l.tipoRecargo);
            if (r.base) {
                e[r.base] += l.base;
                e[r.cuota] += l.recargo;
            }
            if (!l.deducible) continue;
            const int b = filaDevengada(a.clase, l.tipo);
            if (!b) continue;
            if (l.base > Moneda()) {
                e[b] += l.base;
                e[b + 1] += l.cuota;
            } else {
                // Negative and zero bases go to the corrections pair instead of their rate: -100
                // with a quota of -21 adds -100 to row 23 and -21 to row 24.
                e[23] += l.base;
                e[24] += l.cuota;
            }
        }
}

void AcumularIvaDeducible390(const std::vector<AsientoIva>& asientos, AcumuladorCasillas& h3, AcumuladorCasillas& h4) {
    // The same rule as on the output side: no entries, and the figures of the stored returns stay.
    if (asientos.empty()) return;
    // Exactly the rows the lines below fill (11 is a total).
    static constexpr std::array<std::pair<int, int>, 9> kFilas{
        {{1, 19}, {24, 35}, {40, 41}, {48, 49}, {54, 57}, {62, 63}, {75, 76}, {79, 80}, {83, 90}}};
    for (const auto& [desde, hasta] : kFilas)
        for (int k = desde; k <= hasta; ++k)
            if (k != 11) h3[k] = Moneda();
    // These two rows of page 4 are cleared; 55, 57 and 71 also come from the stored returns but
    // have no counterpart among these entries, so they are kept.
    h4[56] = Moneda();
    h4[84] = Moneda();
    for (const AsientoIva& a : asientos)
        for (const LineaIva& l : a.lineas) {
            if (!l.deducible) continue;
            const Par r = filaDeducible(a.clase, l.tipo);
            if (!r.base) continue;
            if (l.base > Moneda()) {
                h3[r.base] += l.base;
                h3[r.cuota] += l.cuota;
            } else {
                // Corrections of purchases leave page 3: the base goes to row 84 of page 4 and the
                // quota to row 56, the rows that stored 303 boxes 40 and 41 feed as well.
                h4[84] += l.base;
                h4[56] += l.cuota;
            }
        }
}

namespace {


// One box of a stored 303: tipo is the period as text, such as "1" or "12", and hoja and casilla
// are its page and box.
struct Guardada {
    QString tipo;
    int hoja, casilla;
    Moneda valor;
};

// Everything the import reads. leer fills it inside the reading, and Importar390 then works from
// it without going back to the database.
struct Fuentes390 {
    std::vector<FilaDatos> actividades, representantes;
    std::vector<Guardada> liquidaciones;
    std::vector<AsientoIva> devengado, deducible;
    bool criterioCaja = false;
    Moneda ingresosSimplificado;
    // Tells apart having no entries of these classes from having some whose bases add up to zero;
    // the former leaves the figures of the stored returns in place.
    bool hayEspeciales = false;
    Moneda especiales[4];  // L, X, H, K
    bool devolver = false;  // IvaTrimestre4 other than "C"
};

// A row marked Z for cash accounting counts once it has a collection date; unmarked rows always
// pass that test. No period is given, so the whole table for the taxpayer is read.
const QString kCondicionAnio = QStringLiteral(
    "Codigo = ? AND RegimenIva = 'G' AND TipoIG = '%1' AND (ifnull(trim(ClaveCriterioCaja),'') <> 'Z' OR "
    "ifnull(trim(FechaCobroCriterioCaja),'') <> '')");

// An accumulator's entries, under its own error title: given up, it sums nothing.
std::vector<AsientoIva> asientosDe(const QString& titulo, const QString& codigo, const QString& tipoIG) {
    std::vector<AsientoIva> r;
    const int fin = shell::Reintentando(titulo, kRutinaImportar, QString(), [&] {
        r = LeerAsientosIva(baseApl(), kCondicionAnio.arg(tipoIG), {codigo});
    });
    // Drops whatever an abandoned attempt had gathered. The accumulator then gets an empty list
    // and leaves its table with the stored returns' figures.
    if (fin != shell::kHecho) r.clear();
    return r;
}

// Fills f from the taxpayer, the activities, the stored returns and the entries, with tabla naming
// the table in hand for an error report. The entries are looked up by codigo, the stored returns
// by clave, which is the form's type followed by that code.
void leer(const QString& codigo, const QString& clave, Fuentes390& f, std::optional<QString>& tabla) {
    db::Database& apl = baseApl();
    db::Workspace& ws = apl.workspace();
    // Starts from nothing, so a repeated reading does not append to the lists of an earlier
    // attempt.
    f = Fuentes390();
    tabla = QStringLiteral("Contribuyentes");
    f.devolver = LeerContribuyente(codigo).texto(QStringLiteral("IvaTrimestre4")).trimmed() != QLatin1String("C");
    tabla = QStringLiteral("Iva");
    {
        // The principal activity comes first, which matters because page 1 has room for a limited
        // number and the simplified pages hand out their slots in this order.
        db::Recordset rs = ws.openRecordset(
            QStringLiteral("SELECT * FROM %1 WHERE Codigo = ? ORDER BY ActividadPrincipal DESC, Contador")
                .arg(apl.table(QStringLiteral("Iva"))),
            {codigo});
        for (; !rs.eof(); rs.moveNext()) f.actividades.push_back(FilaDatos::desde(rs));
    }
    // With no activities the rest is not read; Importar390 then ends normally and leaves the form
    // unchanged.
    if (f.actividades.empty()) return;
    f.representantes = LeerRepresentantes(codigo);
    tabla = QStringLiteral("Liquidaciones");
    {
        db::Recordset rs = ws.openRecordset(
            QStringLiteral("SELECT Tipo, Hoja, IndexCampo, ValorNume FROM %1 WHERE Codigo = ? AND Modelo = '303E' "
                           "AND Hoja <> 2 ORDER BY Tipo")
                .arg(apl.table(QStringLiteral("Liquidaciones"))),
            {clave});
        for (; !rs.eof(); rs.moveNext())
            f.liquidaciones.push_back({rs.value(0).toString().trimmed(), static_cast<int>(rs.value(1).toInt()),
                                       static_cast<int>(rs.value(2).toInt()),
                                       Moneda::desdeDouble(rs.value(3).toDouble())});
    }
    tabla = QStringLiteral("Movimientos");
    f.devengado = asientosDe(QStringLiteral("IVA DEVENGADO 390"), codigo, QStringLiteral("I"));
    f.deducible = asientosDe(QStringLiteral("IVA Deducible 390"), codigo, QStringLiteral("G"));
    const QString mov = apl.table(QStringLiteral("Movimientos"));
    // ifnull on each term, since in SQL one null would make the whole sum null.
    const QString suma = QStringLiteral(
        "ifnull(BaseImponible1,0) + ifnull(BaseImponible2,0) + ifnull(BaseImponible3,0) + ifnull(BaseImponible4,0) + "
        "ifnull(BaseImponible5,0)");
    // One pass for the cash-accounting mark, the simplified-regime sales and the
    // bases of classes L, X, H and K.
    QStringList columnas{QStringLiteral("SUM(trim(ClaveCriterioCaja) = 'Z')"),
                         QStringLiteral("SUM(CASE WHEN IvaDeducible1 = 'Sí' AND RegimenIva = 'S' AND TipoIG = 'I' "
                                        "THEN %1 END)")
                             .arg(suma)};
    // Adds two columns for each class, a count and a sum, after the two above. The order of the
    // letters fixes the meaning of especiales, and Importar390 relies on it.
    for (const char* clase : {"L", "X", "H", "K"})
        columnas << QStringLiteral("SUM(CASE WHEN TipoIG = 'I' AND ClaseMov = '%1' THEN 1 END)").arg(QLatin1String(clase))
                 << QStringLiteral("SUM(CASE WHEN TipoIG = 'I' AND ClaseMov = '%1' THEN %2 END)")
                        .arg(QLatin1String(clase), suma);
    // SUM without GROUP BY gives exactly one row even when nothing matches, so the values are read
    // without testing eof; an empty sum arrives as null.
    db::Recordset rs = ws.openRecordset(
        QStringLiteral("SELECT %1 FROM %2 WHERE Codigo = ?").arg(columnas.join(QStringLiteral(", ")), mov), {codigo});
    const auto importe = [&](int i) {
        return rs.value(i).isNull() ? Moneda() : Moneda::desdeDouble(rs.value(i).toDouble());
    };
    f.criterioCaja = rs.value(0).toInt() > 0;
    f.ingresosSimplificado = importe(1);
    for (int k = 0; k < 4; ++k) {
        // Counts sit at 2, 4, 6 and 8 and sums one further on: for H, k is 2, with the count at 6
        // and the sum at 7. A null count means no entry of that class.
        if (!rs.value(2 + 2 * k).isNull()) f.hayEspeciales = true;
        f.especiales[k] = importe(3 + 2 * k);
    }
}

// ---- Page 1 and the simplified-regime pages -------------------------------------

QString epigrafeReescrito(const QString& e, bool sanitario) {
    // The match is exact, spaces included. The two health codes are rewritten for page 1, where
    // sanitario is true, and left alone on the simplified pages.
    if (e == QLatin1String("722 1")) return QStringLiteral("722");
    if (e == QLatin1String("69191")) return QStringLiteral("6919");
    if (e == QLatin1String("453 1")) return QStringLiteral("453");
    if (sanitario && e == QLatin1String("861.2")) return QStringLiteral("8612");
    if (sanitario && e == QLatin1String("861.1")) return QStringLiteral("8611");
    return e;
}

struct Simplificado {
    // The second index is the box number on the page, so celda's offsets and the page 3 figures of
    // the stored returns can share one array.
    std::array<std::array<double, 90>, 2> v{};  // [0] page 5, [1] page 6
    // Slots are taken in order and marked when used: 0 and 1 are the two blocks of page 5, 2 and 3
    // those of page 6.
    std::array<bool, 4> modulos{};              // slots 1 and 2 of each page
    std::array<bool, 5> agrarias{};
};

// Fills three boxes in a row from inicio: description, activity code and heading. Importar390
// advances by three for the next activity.
void lineaActividad(ImpresoAbierto& im, const FilaDatos& a, int inicio) {
    const QString tipo = TextoDe(a, "TipoActividad").trimmed();
    const QString regimen = TextoDe(a, "Regimen").trimmed();
    const QString epigrafe = TextoDe(a, "Epigrafe");
    EscribirTexto(im, 1, inicio, TextoDe(a, "Descripcion"));
    // The code follows the type of activity, with A03 for any type not named; the health headings
    // below then override it with A01.
    QString codigo = tipo == QLatin1String("P")   ? QStringLiteral("A05")
                     : tipo == QLatin1String("A") ? QStringLiteral("B01")
                     : tipo == QLatin1String("T") ? QStringLiteral("A04")
                                                  : QStringLiteral("A03");
    static const QStringList kSanitarias{"862", "861.1", "8611", "8612", "861.2"};
    if (kSanitarias.contains(epigrafe)) codigo = QStringLiteral("A01");
    // An activity without a heading gets no code, though its description is still written.
    if (!epigrafe.trimmed().isEmpty()) EscribirTexto(im, 1, inicio + 1, codigo);
    // For agricultural activities in regime S or A the third box is left empty, even when the row
    // has a heading.
    const bool agrariaSimplificada =
        tipo == QLatin1String("A") && (regimen == QLatin1String("S") || regimen == QLatin1String("A"));
    EscribirTexto(im, 1, inicio + 2, agrariaSimplificada ? QString() : epigrafeReescrito(epigrafe, true));
}

void actividadModulos(ImpresoAbierto& im, Simplificado& s, const FilaDatos& a) {
    int slot = 0;
    while (slot < 4 && s.modulos[static_cast<size_t>(slot)]) ++slot;
    // Four activities fit on the two pages; a fifth and later ones are left out.
    if (slot == 4) return;
    s.modulos[static_cast<size_t>(slot)] = true;
    // Slot 1 is the second block of page 5, starting at 24; slot 2 is the first block of page 6,
    // starting at 1.
    const int col = slot / 2;
    const int b = slot % 2 ? 24 : 1;
    auto& v = s.v[static_cast<size_t>(col)];
    const int hoja = 5 + col;
    const QString epigrafe = TextoDe(a, "Epigrafe");
    EscribirTexto(im, hoja, b + 1, epigrafeReescrito(epigrafe, false));
    const int indicador = slot % 2 ? 89 : 88;
    // Tested on the heading as stored, since the rewritten text printed above is the same for "722
    // 1" and "722"; this indicator, 2 or 1, is what tells them apart.
    if (epigrafe == QLatin1String("722 1") || epigrafe == QLatin1String("69191"))
        EscribirTexto(im, hoja, indicador, QStringLiteral("2"));
    else if (epigrafe == QLatin1String("722") || epigrafe == QLatin1String("6919"))
        EscribirTexto(im, hoja, indicador, QStringLiteral("1"));
    // Offsets run from 2 to 23, so the second block ends at box 47, just before the agricultural
    // rows that start at 48. at() throws if an index ever leaves the array.
    const auto celda = [&](int k) -> double& { return v.at(static_cast<size_t>(b + k)); };
    for (int k = 1; k <= 7; ++k) {
        const Moneda unidades = ImporteDe(a, QStringLiteral("UnidadRegularizada%1").arg(k));
        // Each amount is rounded on its own, before any further use. Module k takes offsets 2k and
        // 2k + 1: units at 2 and 3 for the first, 14 and 15 for the seventh.
        const Moneda importe = shell::RedondearImporte(unidades * ImporteDe(a, QStringLiteral("Precio%1").arg(k)));
        celda(2 * k) = unidades.aDouble();
        celda(2 * k + 1) = importe.aDouble();
        // The seventh row serves for the lottery figures when that module has no amount, replacing
        // the units just written.
        if (k == 7 && importe.esCero()) {
            celda(14) = (ImporteDe(a, "Loterias1P") + ImporteDe(a, "Loterias2P")).aDouble();
            celda(15) = ImporteDe(a, "CuotaDevengadaLoterias").aDouble();
        }
    }
    celda(16) = (ImporteDe(a, "CuotaDevengada") + ImporteDe(a, "CuotaDevengadaLoterias")).aDouble();
    celda(17) = (ImporteDe(a, "CuotaSoportada") + ImporteDe(a, "Por1Devengada")).aDouble();
    const double indice = TextoDe(a, "IndiceTemporada").toDouble();
    // A missing or zero seasonal index is written as 1, the neutral factor.
    celda(18) = indice == 0 ? 1 : indice;
    celda(19) = ImporteDe(a, "Resultado").aDouble();
    celda(20) = TextoDe(a, "PorcentajeMinimo").toDouble();
    celda(21) = ImporteDe(a, "CuotaOtrosPaises").aDouble();
    celda(22) = ImporteDe(a, "CuotaMinima").aDouble();
    celda(23) = ImporteDe(a, "CuotaDerivada").aDouble();
}

// Takes the next of five agricultural rows on page 5; a sixth activity is left out.
void actividadAgraria(Simplificado& s, const FilaDatos& a) {
    int slot = 0;
    while (slot < 5 && s.agrarias[static_cast<size_t>(slot)]) ++slot;
    if (slot == 5) return;
    s.agrarias[static_cast<size_t>(slot)] = true;
    // Six boxes for each row: slot 0 starts at 48 and slot 4 at 72, ending at 77, short of the
    // rows from 80 that the stored returns fill.
    const int c = 48 + 6 * slot;
    auto& v = s.v[0];
    const auto celda = [&](int k) -> double& { return v.at(static_cast<size_t>(c + k)); };
    // The code is the last two characters of the heading, and 0 if they are not a number.
    celda(0) = TextoDe(a, "Epigrafe").right(2).toInt();
    Moneda ingresos;
    for (int q = 1; q <= 4; ++q) ingresos += ImporteDe(a, QStringLiteral("IngresosTrimestre%1").arg(q));
    celda(1) = ingresos.aDouble();
    const Moneda devengada = ImporteDe(a, "CuotaDevengada");
    // The index is derived from quota and income and rounded to five decimals: 100 over 3000 gives
    // 0.03333. Without positive income the cell stays at zero and no division is made.
    if (ingresos > Moneda()) celda(2) = std::round(devengada.aDouble() / ingresos.aDouble() * 1e5) / 1e5;
    celda(3) = devengada.aDouble();
    celda(4) = (ImporteDe(a, "CuotaSoportada") + ImporteDe(a, "Por1Devengada")).aDouble();
    celda(5) = ImporteDe(a, "CuotaDerivada").aDouble();
}

// Appears when every activity is in regime S or L. It is a notice and not a stop: the import goes
// on to fill the form.
void avisoOtrosRegimenes() {
    const QStringList lineas{QStringLiteral("                                 AVISO IMPORTANTE  "), QString(),
                             QStringLiteral("No tiene la obligación de presentar este modelo porque cumple con los "
                                            "requisitos : "),
                             QString(),
                             QStringLiteral(" a) Actividades que tributen exclusivamente en régimen simplicado, y/o"),
                             QStringLiteral(" b) Arrendamiento de bienes inmuebles urbanos.")};
    ui::informar(lineas.join(QLatin1Char('\r')), kTituloImportacion);
}

void representantes(ImpresoAbierto& im, const std::vector<FilaDatos>& filas) {
    int juridicas = 0;
    for (const FilaDatos& r : filas) {
        const QString clase = TextoDe(r, "Clase").trimmed().left(1);
        // Class 2 has a single set of boxes, 40 to 51, so with several such rows the last one
        // written stays.
        if (clase == QLatin1String("2")) {
            EscribirRepresentanteFisico(im, r, {40, 41, 42, 43, 44, 45, 46, 47, 48, 49, 50, 51});
        } else if (clase == QLatin1String("3")) {
            // Blocks of seven boxes at 59, 66 and 73. From the third representative of this class
            // on, the block at 73 is used.
            const int b = juridicas == 0 ? 59 : juridicas == 1 ? 66 : 73;
            ++juridicas;
            EscribirTexto(im, 1, b, NombreRepresentante(r).left(18));
            EscribirTexto(im, 1, b + 2, TextoDe(r, "Nif"));
            // The first ten characters are the date, which drops any time after it; an invalid
            // date leaves its three boxes as they were.
            const QDate poder = QDate::fromString(TextoDe(r, "FechaPoder").left(10), Qt::ISODate);
            if (poder.isValid()) {
                EscribirNumero(im, 1, b + 3, poder.day());
                EscribirNumero(im, 1, b + 4, poder.month());
                EscribirNumero(im, 1, b + 5, poder.year());
            }
            EscribirTexto(im, 1, b + 6, TextoDe(r, "Notaria").left(12));
        }
    }
}

// ---- The stored returns ---------------------------------------------------------

// A monthly filer's January and December stand for the first and last quarter.
bool primerPeriodo(const QString& t) { return t == QLatin1String("1") || t == QLatin1String("01"); }
// "4" is the fourth quarter and "12" December. "1" and "01" in the function above differ in the
// same way, by their length, so the texts must not be turned into numbers before comparing.
bool ultimoPeriodo(const QString& t) { return t == QLatin1String("4") || t == QLatin1String("12"); }

// A surcharge line of a stored return by its rate.
void recargoGuardado(AcumuladorCasillas& h2, Moneda base, Moneda tipo, Moneda cuota) {
    // A base of zero or below adds nothing, not even its quota.
    if (!(base > Moneda())) return;
    if (tipo.esCero()) {
        // A base stored without a rate is kept in row 81, and its quota is not added anywhere.
        h2[81] += base;
        return;
    }
    Par r = filaRecargo(tipo);
    // The 1.4, 5.2 and 1.75 % rates have 303 boxes of their own, which kHoja1 already sends to
    // rows 42, 44 and 35. When one of them turns up in a shared line, or the rate is unknown, it
    // goes to rows 83 and 84; that leaves 0.26, 0.5 and 1 % with their own rows.
    if (!r.base || r.base == 42 || r.base == 44 || r.base == 35) r = {83, 84};
    h2[r.base] += base;
    h2[r.cuota] += cuota;
}

// Adds up the year's stored 303 returns into the 390's tables. Most boxes go straight to a row,
// but those whose row depends on the rate beside them wait in porPeriodo until the whole period
// has been seen. The figures for pages 2 to 4 are provisional, as the entries may replace them
// afterwards.
void sumarLiquidaciones(Tablas390& t, Simplificado& s, const std::vector<Guardada>& filas, bool devolver) {
    struct Destino {
        int casilla;
        // A pointer to the member table, so that one list can send boxes to different pages of the
        // same Tablas390.
        AcumuladorCasillas Tablas390::*tabla;
        int fila;
    };
    // Box of page 1 of the 303, table and row: box 1, the 21 % base, adds to row 5 of hoja2, the
    // same row filaDevengada gives for that rate. Boxes 16 to 18, 84 to 86 and 168 to 170 are
    // absent on purpose, being settled by rate further down.
    static const Destino kHoja1[] = {
        {1, &Tablas390::hoja2, 5},   {3, &Tablas390::hoja2, 6},   {4, &Tablas390::hoja2, 3},
        {6, &Tablas390::hoja2, 4},   {7, &Tablas390::hoja2, 1},   {9, &Tablas390::hoja2, 2},
        {10, &Tablas390::hoja2, 44}, {12, &Tablas390::hoja2, 45}, {13, &Tablas390::hoja2, 42},
        {15, &Tablas390::hoja2, 43}, {19, &Tablas390::hoja2, 19}, {20, &Tablas390::hoja2, 20},
        {29, &Tablas390::hoja2, 21}, {30, &Tablas390::hoja2, 22}, {33, &Tablas390::hoja2, 23},
        {34, &Tablas390::hoja2, 24}, {35, &Tablas390::hoja2, 37}, {36, &Tablas390::hoja2, 38},
        {81, &Tablas390::hoja2, 50}, {87, &Tablas390::hoja2, 35}, {89, &Tablas390::hoja2, 36},
        {165, &Tablas390::hoja2, 25}, {167, &Tablas390::hoja2, 26},
        {22, &Tablas390::hoja3, 35}, {23, &Tablas390::hoja3, 49}, {24, &Tablas390::hoja3, 57},
        {25, &Tablas390::hoja3, 7},  {26, &Tablas390::hoja3, 19}, {38, &Tablas390::hoja3, 31},
        {43, &Tablas390::hoja3, 34}, {57, &Tablas390::hoja3, 48}, {58, &Tablas390::hoja3, 56},
        {59, &Tablas390::hoja3, 6},  {60, &Tablas390::hoja3, 18}, {61, &Tablas390::hoja3, 30},
        {39, &Tablas390::hoja4, 55}, {40, &Tablas390::hoja4, 84}, {41, &Tablas390::hoja4, 56},
        {42, &Tablas390::hoja4, 57}, {52, &Tablas390::hoja4, 71}};
    // Page 1 by period: the rate boxes decide where their lines go.
    std::map<QString, std::map<int, Moneda>> porPeriodo;
    for (const Guardada& g : filas) {
        if (g.hoja == 1) {
            // Kept by period as well as added, because a rate belongs with the base and quota of
            // its own return and must not be summed over the year.
            porPeriodo[g.tipo][g.casilla] = g.valor;
            for (const Destino& d : kHoja1)
                if (d.casilla == g.casilla) (t.*d.tabla)[d.fila] += g.valor;
        } else if (g.hoja == 3) {
            // Simplified-regime figures from page 3 go to rows 80 to 85 of page 5, beyond the last
            // agricultural row.
            static const std::pair<int, int> kHoja3[] = {{82, 80}, {84, 81}, {83, 82}, {86, 84}, {87, 85}};
            for (const auto& [c, fila] : kHoja3)
                if (c == g.casilla) s.v[0][static_cast<size_t>(fila)] += g.valor.aDouble();
        } else if (g.hoja == 4) {
            AcumuladorCasillas& h7 = t.hoja7;
            const Moneda& v = g.valor;
            // Compensation is taken from the first period alone: what later returns bring in
            // arises from returns of this same year, and adding it would count it again.
            if (primerPeriodo(g.tipo) && g.casilla == 12) h7[3] += v;
            if (g.casilla == 2) h7[22] += v;
            if (g.casilla == 3) h7[23] += v;
            if (g.casilla == 24) h7[31] += v;
            if (g.casilla == 1) h7[29] += v;
            if (g.casilla == 34 && v > Moneda()) h7[14] += v;
            // A negative result counts in the last period and is stored as a positive amount: -300
            // gives 300 in row 17 if a refund is asked for, and in row 16 if not. Earlier
            // negatives were carried into the next return. Positive results, above, are added for
            // any period.
            if (g.casilla == 34 && v.esNegativa() && ultimoPeriodo(g.tipo)) h7[devolver ? 17 : 16] = -v;
            if (g.casilla == 15 && v > Moneda() && ultimoPeriodo(g.tipo)) h7[40] += v;
        }
    }
    // Now that each period is complete, its rate boxes can be read whatever order the rows came
    // in; a box that was not stored counts as zero.
    for (const auto& [tipo, c] : porPeriodo) {
        const auto valor = [&](int k) {
            const auto it = c.find(k);
            return it == c.end() ? Moneda() : it->second;
        };
        // The 5 % line holds 7.5 % in the year's last layouts.
        const bool siete = valor(85) == tanto(75000);
        // Example: a third quarter with 5 % in box 85 adds its base to row 52, and a fourth
        // quarter with 7.5 % adds its own to row 27. Summing box 84 over the year would have
        // merged the two.
        t.hoja2[siete ? 27 : 52] += valor(84);
        t.hoja2[siete ? 28 : 53] += valor(86);
        recargoGuardado(t.hoja2, valor(16), valor(17), valor(18));
        recargoGuardado(t.hoja2, valor(168), valor(169), valor(170));
    }
}

// Page-2 rows that are bases of general-regime operations.
constexpr int kBasesGenerales[] = {1,  3,  5,  7,  9,  11, 13, 15, 17, 19, 21, 23, 25,  27,  33,  46,  48, 50,
                                   52, 58, 67, 69, 71, 73, 75, 77, 79, 88, 90, 94, 99, 101, 103, 105};

void escribirSimplificado(ImpresoAbierto& im, const Simplificado& s) {
    for (int col = 0; col < 2; ++col)
        for (int k = 1; k <= 87; ++k) {
            // Boxes 2 and 25 hold the headings actividadModulos has already written as text, and
            // the loop stops at 87 so as to spare its indicators in 88 and 89.
            if (k == 2 || k == 25) continue;
            const double v = s.v[static_cast<size_t>(col)][static_cast<size_t>(k)];
            if (EscribirNumero(im, 5 + col, k, v) && v != 0) EscribirTexto(im, 5 + col, k, QStringLiteral("F"));
        }
}

}  // namespace

// Reads everything first, then fills page 1 from the activities and representatives while the
// simplified figures gather in s, and the other pages from the tables. The stored returns come
// first and the year's entries after them, replacing what they cover. A failed reading gives
// Abandonada; a taxpayer without activities gives Completa with the form as it came.
FinImportacion Importar390(ArgumentosImportacion& a) {
    Fuentes390 f;
    std::optional<QString> tabla;
    const QString clave = a.tipo + a.codigo;
    const bool leido = LeerParaImportar(tabla, [&] {
        leer(a.codigo, clave, f, tabla);
    });
    if (!leido) return FinImportacion::Abandonada;
    if (f.actividades.empty()) return FinImportacion::Completa;

    ImpresoAbierto copia = a.impreso;
    Tablas390 t;
    Simplificado s;
    bool otroRegimen = false;
    // Last page 1 box used, 0 before the first activity.
    int ultima = 0;
    for (const FilaDatos& act : f.actividades) {
        // Blocks start at 19, 22 and so on up to 37, which ends at 39: seven activities. Later
        // ones get no line here but are still examined below for the notice and the simplified
        // pages.
        if (ultima <= 36) {
            const int inicio = ultima ? ultima + 1 : 19;
            lineaActividad(copia, act, inicio);
            ultima = inicio + 2;
        }
        const QString regimen = TextoDe(act, "Regimen").trimmed();
        const QString tipo = TextoDe(act, "TipoActividad").trimmed();
        // One activity outside regimes S and L is enough to suppress the notice.
        if (regimen != QLatin1String("S") && regimen != QLatin1String("L")) otroRegimen = true;
        if (regimen == QLatin1String("S") && tipo == QLatin1String("E")) actividadModulos(copia, s, act);
        if (regimen == QLatin1String("S") && tipo == QLatin1String("A")) actividadAgraria(s, act);
    }
    // Insolvency, cash accounting and its recipient are "1" yes, "2" no.
    EscribirTexto(copia, 1, 53, QStringLiteral("2"));
    EscribirTexto(copia, 1, 55, f.criterioCaja ? QStringLiteral("1") : QStringLiteral("2"));
    EscribirTexto(copia, 1, 57, QStringLiteral("2"));
    if (!otroRegimen) avisoOtrosRegimenes();
    representantes(copia, f.representantes);

    // The order of these three calls matters. The accumulators clear and refill their rows when
    // they have entries, so running them first would add the stored returns on top of the same
    // operations.
    sumarLiquidaciones(t, s, f.liquidaciones, f.devolver);
    AcumularIvaDevengado390(f.devengado, t.hoja2);
    AcumularIvaDeducible390(f.deducible, t.hoja3, t.hoja4);
    t.hoja7[19] += f.ingresosSimplificado;
    // Assigned, not added: the entries replace the sums taken from page 4 of the stored returns
    // for the same four rows, in the order L, X, H and K.
    if (f.hayEspeciales) {
        t.hoja7[29] = f.especiales[0];
        t.hoja7[31] = f.especiales[1];
        t.hoja7[22] = f.especiales[2];
        t.hoja7[23] = f.especiales[3];
    }

    // Must wait until hoja2 is final, whether its figures come from the entries or from the stored
    // returns; these rows are bases, so no quota enters the total.
    for (int k : kBasesGenerales) t.hoja7[18] += t.hoja2[k];
    t.hoja2.escribir(copia, 2, 1, t.hoja2.maximo(), true);
    // 90 is the highest row the deductible lines use, the quota of class C at 5 %; on page 4 it is
    // 84, the base of the corrections.
    t.hoja3.escribir(copia, 3, 1, 90, true);
    t.hoja4.escribir(copia, 4, 1, 84, true);
    escribirSimplificado(copia, s);
    t.hoja7.escribir(copia, 7, 1, 43, false);
    // The caller's form changes here for the first time, so an exception thrown earlier leaves it
    // intact.
    a.impreso = std::move(copia);
    return FinImportacion::Completa;
}

}  // namespace tesmira::import
