/*
 * Collects a taxpayer's simplified-regime activities and lays them out on the VAT return.
 * LeerSimplificado303 runs first and copies database rows into a Fuentes303Simplificado;
 * EscribirSimplificado303 then works from that copy and the open form. Activities go into a
 * Rejilla, two columns of numbered boxes standing for pages 2 and 3, and one loop writes that grid
 * to the form. In the fourth quarter the same pair also handles page 5, the earlier returns and
 * the special bases. Box numbers are offsets from a block's start, so the offsets in colocarModulo
 * and colocarAgraria must not run into the next block.
 */
#include "import/simplificado303.h"

#include <array>

#include "import/marco.h"
#include "platform/ui/dialogos.h"
#include "shell/utilidades.h"

namespace tesmira::import {

using forms::FilaDatos;
using forms::ImpresoAbierto;

namespace {

// Text that does not read as a number with a decimal point counts as 0, an empty one included;
// "12,5" gives 0 as well.
double num(const FilaDatos& f, const QString& c) { return f.texto(c).toDouble(); }
double num(const FilaDatos& f, const char* c) { return num(f, QString::fromLatin1(c)); }
// Empty or unreadable text becomes a zero amount, so callers add and compare without testing
// first.
Moneda mon(const FilaDatos& f, const QString& c) { return Moneda::desdeTexto(f.texto(c)).value_or(Moneda()); }
Moneda mon(const FilaDatos& f, const char* c) { return mon(f, QString::fromLatin1(c)); }
QString txt(const FilaDatos& f, const char* c) { return f.texto(QString::fromLatin1(c)).trimmed(); }

// Columns named by the quarter, chosen from fixed lists.
QString porTrimestre(const char* base, int q) {
    // q must be 1 to 4: quarter 3 turns CuotaTrimestre into CuotaTrimestre3. For other values at()
    // throws before a column name reaches the SQL; a q of 0 wraps to a huge index and throws too.
    static const std::array<const char*, 4> sufijos = {"1", "2", "3", "4"};
    return QString::fromLatin1(base) + QString::fromLatin1(sufijos.at(static_cast<size_t>(q - 1)));
}

// Names the Iva columns to select for the quarter. colocarModulo and colocarAgraria read them back
// by name, so a column they start to use must be added here, in the right quarter's branch.
QStringList columnasActividad(int q) {
    QStringList c{"Regimen", "TipoActividad", "Epigrafe", "Descripcion", "ActividadPrincipal", "HayRegularizacion",
                  "IndiceTemporada", "PorcentajeTrimestre", "DiasTemporada", "NumEmpleadosIniciales",
                  "HorasConvenio", "CuotaDevengadaLoterias", "IndiceAgricola", "CuotaDevengada", "CuotaSoportada",
                  "Por1Devengada", "CuotaDerivada"};
    for (int i = 1; i <= 7; ++i) {
        c << QStringLiteral("Precio%1").arg(i);
        // The year's closing works on the regularised units; colocarModulo makes the same choice
        // by q, and the two must agree.
        c << (q == 4 ? QStringLiteral("UnidadRegularizada%1") : QStringLiteral("Unidad%1")).arg(i);
    }
    c << porTrimestre("IngresosTrimestre", q);
    if (q < 4) {
        c << porTrimestre("LoteriaTrimestre", q) << porTrimestre("CuotaTrimestre", q)
          << porTrimestre("DiasTrimestre", q) << porTrimestre("CuotaDevengada", q);
        c << QStringList{"HorasMayores19", "HorasMenores19", "HorasDiscapacitados", "HorasTitular", "HorasConyuge",
                         "HorasHijos", "MesasCapa1", "MesasNumero1", "MesasCapa2", "MesasNumero2"};
    } else {
        c << QStringList{"Resultado", "PorcentajeMinimo", "CuotaOtrosPaises", "CuotaMinima", "DiasActTemporada4T",
                         "CuotasSoportadas4T", "CompenSatisREAGP4T", "HorasMayores4T", "HorasMenores4T",
                         "HorasDiscapacitados4T", "HorasTitular4T", "HorasConyuge4T", "HorasHijos4T",
                         "Mesas1Capa4T", "Mesas1Numero4T", "Mesas1Dias4T", "Mesas2Capa4T", "Mesas2Numero4T",
                         "Mesas2Dias4T", "CuotasAgraSoportadas4T", "CompenAgraSatisREAGP4T", "IngresosTrimestre1",
                         "IngresosTrimestre2", "IngresosTrimestre3", "IngresosTrimestre4"};
    }
    // In quarter 4 IngresosTrimestre4 comes in twice, from porTrimestre and from the list above;
    // the SELECT names it once.
    c.removeDuplicates();
    return c;
}

// Copies the recordset from its current row to the end, keyed by column name and in query order.
// That order later decides which activity gets the first block or the first boxes. The copy
// outlives the recordset, which callers drop at once.
std::vector<FilaDatos> filas(db::Recordset& rs) {
    std::vector<FilaDatos> r;
    for (; !rs.eof(); rs.moveNext()) {
        FilaDatos f;
        for (int i = 0; i < rs.fieldCount(); ++i) f.poner(rs.fields()[static_cast<size_t>(i)].name, rs.value(i));
        r.push_back(std::move(f));
    }
    return r;
}

// Classes whose deductible bases add up to box 76 of page 5. H, K, L and X are absent, so a base
// counted in one of the special boxes is not counted in 76 too. The null character of an empty
// class is not found either.
bool claseDeVolumen(QChar c) {
    return QStringLiteral("+AFSPIGDC").contains(c);
}

}  // namespace

// Iva and Movimientos are searched by `codigo`, Liquidaciones by `clave`. `tabla` and `modulo` are
// set before each read, so when a query throws they still tell the caller where it stopped.
void LeerSimplificado303(const QString& codigo, const QString& clave, int q, Fuentes303Simplificado& f,
                         std::optional<QString>& tabla, QString& modulo) {
    db::Database& apl = baseApl();
    db::Workspace& ws = apl.workspace();
    // A reused `f` would otherwise keep fourth-quarter data in quarters 1 to 3, which return early
    // below.
    f = Fuentes303Simplificado();
    tabla = QStringLiteral("Iva");
    const QString iva = apl.table(QStringLiteral("Iva"));
    {
        // Contador order fixes which activities get a block when there are more than the grid can
        // take.
        db::Recordset rs = ws.openRecordset(QStringLiteral("SELECT %1 FROM %2 WHERE Codigo = ? AND Regimen = 'S' "
                                                           "ORDER BY Contador")
                                                .arg(columnasActividad(q).join(QStringLiteral(", ")), iva),
                                            {codigo});
        f.simplificadas = filas(rs);
    }
    // Quarters 1 to 3 use just the rows above; the other sources keep their empty defaults.
    if (q != 4) return;
    {
        // A landlord's heading counts in either spelling, as page 5 writes it.
        db::Recordset rs = ws.openRecordset(
            QStringLiteral("SELECT COUNT(*) FROM %1 WHERE Codigo = ? AND (Regimen = 'E' OR (Regimen = 'G' AND "
                           "ifnull(Epigrafe,'') NOT IN ('8611','8612','861.1','861.2')))")
                .arg(iva),
            {codigo});
        f.otrosRegimenes = rs.value(0).toInt() > 0;
    }
    {
        // The main activity comes first because page 5 takes six and escribirActividades drops the
        // rest.
        db::Recordset rs = ws.openRecordset(
            QStringLiteral("SELECT Descripcion, TipoActividad, Epigrafe, Regimen FROM %1 WHERE Codigo = ? "
                           "ORDER BY ActividadPrincipal DESC, Contador")
                .arg(iva),
            {codigo});
        f.todas = filas(rs);
    }
    tabla = QStringLiteral("Liquidaciones");
    {
        // Page 1 boxes 1, 4 and 7 feed the year's volume; page 3 box 78, when positive, feeds box
        // 80. Rows of Tipo '4' are left out, and this return's own boxes are added from the form
        // when writing.
        db::Recordset rs = ws.openRecordset(
            QStringLiteral("SELECT Hoja, IndexCampo, ValorNume FROM %1 WHERE Codigo = ? AND Modelo = '303E' AND "
                           "Tipo <> '4' AND ((Hoja = 1 AND IndexCampo IN (1,4,7)) OR (Hoja = 3 AND IndexCampo = 78 "
                           "AND ValorNume > 0))")
                .arg(apl.table(QStringLiteral("Liquidaciones"))),
            {clave});
        for (; !rs.eof(); rs.moveNext())
            f.anteriores.push_back({static_cast<int>(rs.value(0).toInt()), static_cast<int>(rs.value(1).toInt()),
                                    Moneda::desdeDouble(rs.value(2).toDouble())});
    }
    tabla = QStringLiteral("Movimientos");
    const QString mov = apl.table(QStringLiteral("Movimientos"));
    {
        // Restored after the loop on the normal path. If the query or a row throws, the title set
        // here stays for the caller.
        const QString anterior = modulo;
        modulo = QStringLiteral("IVA DEVENGADO 303");
        QStringList c{QStringLiteral("ClaseMov")};
        // Fixes the positions the loop below relies on: ClaseMov is column 0, and for n from 0 the
        // base is column 1 + 2n and its flag 2 + 2n. The third pair, n = 2, is columns 5 and 6.
        for (int n = 1; n <= 5; ++n) c << QStringLiteral("BaseImponible%1").arg(n) << QStringLiteral("IvaDeducible%1").arg(n);
        // Every date of the year; cash-accounting entries once collected.
        db::Recordset rs = ws.openRecordset(
            QStringLiteral("SELECT %1 FROM %2 WHERE Codigo = ? AND RegimenIva = 'G' AND TipoIG = 'I' AND "
                           "(ifnull(trim(ClaveCriterioCaja),'') <> 'Z' OR FechaCobroCriterioCaja IS NOT NULL)")
                .arg(c.join(QStringLiteral(", ")), mov),
            {codigo});
        auto& b = f.basesAnio;
        for (; !rs.eof(); rs.moveNext()) {
            // Set by the mere existence of a row, even one whose bases are zero;
            // AcumularBasesEspeciales303 does nothing without it.
            b.hay = true;
            const QString clase = rs.value(0).isNull() ? QString() : rs.value(0).toString();
            const QChar k = clase.isEmpty() ? QChar() : clase.at(0).toUpper();
            for (int n = 0; n < 5; ++n) {
                const Moneda base = rs.value(1 + 2 * n).toMoneda();
                // A null flag counts as not deductible, and so does any text other than exactly
                // "Sí".
                const bool deducible = !rs.value(2 + 2 * n).isNull() && rs.value(2 + 2 * n).toString() == QStringLiteral("Sí");
                // The tests are independent, so one base can reach two totals: 500 of class H
                // without the flag goes to p4c2 and p5c88, with the flag to p5c88 alone. K, L and
                // X ignore the flag.
                if (deducible && claseDeVolumen(k)) b.p5c76 += base;
                if (!deducible && k == QLatin1Char('H')) b.p4c2 += base;
                if (k == QLatin1Char('K')) b.p4c3 += base;
                if (k == QLatin1Char('H')) b.p5c88 += base;
                if (k == QLatin1Char('L')) b.p5c81 += base;
                if (k == QLatin1Char('X')) b.p5c80 += base;
            }
        }
        modulo = anterior;
    }
    {
        db::Recordset rs = ws.openRecordset(
            QStringLiteral("SELECT SUM(ifnull(BaseImponible1,0) + ifnull(BaseImponible2,0) + ifnull(BaseImponible3,0) + "
                           "ifnull(BaseImponible4,0) + ifnull(BaseImponible5,0)) FROM %1 WHERE Codigo = ? AND "
                           "IvaDeducible1 = 'Sí' AND RegimenIva = 'S' AND TipoIG = 'I'")
                .arg(mov),
            {codigo});
        // SUM over no rows is null, which stands for no sales.
        f.ingresosSimplificado = rs.value(0).isNull() ? Moneda() : Moneda::desdeDouble(rs.value(0).toDouble());
    }
}

// Must run after ImporteAcumulado303 and box 76 of page 5 have been set in
// EscribirSimplificado303, because it sets both again when the year has general-regime sales.
// Without such sales the form stays as it was.
void AcumularBasesEspeciales303(ImpresoAbierto& im, const Fuentes303Simplificado::BasesAnio& b) {
    if (!b.hay) return;
    im.ImporteAcumulado303 = Moneda::desdeEntero(forms::kSinAcumulado303);
    EscribirNumero(im, 4, 1, 0);
    EscribirNumero(im, 4, 24, 0);
    EscribirNumero(im, 4, 2, b.p4c2.aDouble());
    EscribirNumero(im, 4, 3, b.p4c3.aDouble());
    EscribirNumero(im, 5, 76, b.p5c76.aDouble());
    EscribirNumero(im, 5, 80, b.p5c80.aDouble());
    EscribirNumero(im, 5, 81, b.p5c81.aDouble());
    EscribirNumero(im, 5, 88, b.p5c88.aDouble());
}

namespace {

// The grid of pages 2 (column 1) and 3 (column 2), rows 0..150.
struct Rejilla {
    // Indexed [column][box]; column 0 is unused so that column 1 is page 2 and column 2 page 3.
    // The highest box filled is 143, the second agrarian block's last.
    std::array<std::array<double, 151>, 3> v{};
    // Blocks taken: [column][0] agrarian at 1, [1] at 39, [2] module at 9, [3] at 47.
    std::array<std::array<bool, 4>, 3> ocupado{};

    // The next free block of a kind: column and start row; false when none is left.
    bool tomar(bool modulo, int& col, int& inicio) {
        // Column 1 is filled before column 2: three modules get (1, 9), (1, 47) and (2, 9). A
        // fifth gets false, with `col` and `inicio` untouched, and the caller leaves that activity
        // out.
        const int base = modulo ? 2 : 0;
        for (int c = 1; c <= 2; ++c)
            for (int k = 0; k < 2; ++k)
                if (!ocupado[c][base + k]) {
                    ocupado[c][base + k] = true;
                    col = c;
                    inicio = modulo ? (k ? 47 : 9) : (k ? 39 : 1);
                    return true;
                }
        return false;
    }
};

// Splits a heading stored with a variant into its text and a number, both written to the same box:
// "722 1" gives "722" and 2, plain "722" gives 1. "453 1" loses its suffix without getting a
// number, and other headings pass unchanged.
void epigrafeDeModulo(ImpresoAbierto& im, int hoja, int casilla, const QString& epigrafe) {
    QString t = epigrafe;
    double n = 0;
    if (t == QLatin1String("722 1")) t = QStringLiteral("722"), n = 2;
    else if (t == QLatin1String("722")) n = 1;
    else if (t == QLatin1String("69191")) t = QStringLiteral("6919"), n = 2;
    else if (t == QLatin1String("6919")) n = 1;
    else if (t == QLatin1String("453 1")) t = QStringLiteral("453");
    EscribirTexto(im, hoja, casilla, t);
    if (n) EscribirNumero(im, hoja, casilla, n);
}

// Fills one module block: `s` is its start, 9 or 47, and `b` the start of its second run of boxes
// with days, hours and tables, 90 or 118. Line i has its units at s + 2i and its amount at s + 2i
// + 1, so with s = 9 the first line is boxes 11 and 12 and the seventh 23 and 24. Quarter 4 uses a
// different layout from s + 16 on.
void colocarModulo(Rejilla& r, ImpresoAbierto& im, const FilaDatos& a, int col, int s, int q, bool discapacitado) {
    auto& g = r.v[static_cast<size_t>(col)];
    const int b = s == 9 ? 90 : 118;
    const int hoja = col + 1;
    // Goes straight to the form as text, in box 10 or 48; the final loop of
    // EscribirSimplificado303 skips those two.
    epigrafeDeModulo(im, hoja, s + 1, txt(a, "Epigrafe"));
    for (int i = 1; i <= 7; ++i) {
        const Moneda unidades =
            mon(a, (q == 4 ? QStringLiteral("UnidadRegularizada%1") : QStringLiteral("Unidad%1")).arg(i));
        // Lines with zero or negative units keep both boxes at 0.
        if (unidades > Moneda()) {
            g[s + 2 * i] = unidades.aDouble();
            g[s + 2 * i + 1] =
                shell::RedondearImporte(unidades * mon(a, QStringLiteral("Precio%1").arg(i))).aDouble();
        }
    }
    if (q < 4) {
        for (int i = 1; i <= 7; ++i)
            if (g[s + 2 * i + 1] == 0) {
                // Lottery income takes the first line whose amount is still 0, so the unit lines
                // must be filled before. Its quota is 21 per cent: 1,000.00 gives 210.00.
                const Moneda loteria = mon(a, porTrimestre("LoteriaTrimestre", q));
                g[s + 2 * i] = loteria.aDouble();
                g[s + 2 * i + 1] = (loteria * Moneda::desdeDiezmilesimas(2100)).aDouble();
                break;
            }
        // Summed after the lottery line is placed, so the total includes its quota.
        double cuotas = 0;
        for (int i = 1; i <= 7; ++i) cuotas += g[s + 2 * i + 1];
        g[s + 16] = cuotas;
        g[s + 17] = 0;
        g[s + 18] = num(a, "IndiceTemporada");
        g[s + 19] = num(a, "PorcentajeTrimestre");
        g[s + 20] = num(a, porTrimestre("CuotaTrimestre", q));
        g[b] = num(a, "DiasTemporada");
        double dias = num(a, porTrimestre("DiasTrimestre", q));
        // A stored 0 means the usual length, 92 days in the third quarter and 91 in the others. A
        // stored 99 is how a row gets 0 in the box, so its test must follow this one.
        if (dias == 0) dias = q == 3 ? 92 : 91;
        if (dias == 99) dias = 0;
        g[b + 1] = dias;
        g[b + 2] = num(a, "NumEmpleadosIniciales");
        g[b + 8] = num(a, "HorasMayores19");
        g[b + 9] = num(a, "HorasMenores19");
        g[b + 10] = num(a, "HorasDiscapacitados");
        g[b + 11] = num(a, "HorasConvenio");
        g[b + 12] = num(a, "HorasTitular");
        g[b + 14] = num(a, "HorasConyuge");
        g[b + 15] = num(a, "HorasHijos");
        g[b + 16] = num(a, "MesasCapa1");
        g[b + 17] = num(a, "MesasNumero1");
        g[b + 19] = num(a, "MesasCapa2");
        g[b + 20] = num(a, "MesasNumero2");
    } else {
        const Moneda loterias = mon(a, "CuotaDevengadaLoterias");
        if (loterias > Moneda()) {
            // Here the quota is stored and the income worked back from it, into the seventh line:
            // a quota of 210.00 gives 210 x 100 / 21 = 1,000.00.
            g[s + 14] = shell::RedondearImporte(loterias * Moneda::desdeEntero(100) / Moneda::desdeEntero(21)).aDouble();
            g[s + 15] = loterias.aDouble();
        }
        // The year's quota comes from the row itself, not from adding the lines as in quarters 1
        // to 3.
        g[s + 16] = (mon(a, "CuotaDevengada") + loterias).aDouble();
        g[s + 21] = (mon(a, "CuotaSoportada") + mon(a, "Por1Devengada")).aDouble();
        g[s + 22] = num(a, "IndiceTemporada");
        g[s + 23] = num(a, "Resultado");
        g[s + 24] = num(a, "PorcentajeMinimo");
        g[s + 25] = num(a, "CuotaOtrosPaises");
        g[s + 26] = num(a, "CuotaMinima");
        g[s + 27] = num(a, "CuotaDerivada");
        g[b + 3] = num(a, "DiasActTemporada4T");
        g[b + 4] = 0;
        g[b + 6] = num(a, "CuotasSoportadas4T");
        g[b + 7] = num(a, "CompenSatisREAGP4T");
        g[b + 8] = num(a, "HorasMayores4T");
        g[b + 9] = num(a, "HorasMenores4T");
        g[b + 10] = num(a, "HorasDiscapacitados4T");
        g[b + 11] = num(a, "HorasConvenio");
        g[b + 12] = num(a, "HorasTitular4T");
        g[b + 14] = num(a, "HorasConyuge4T");
        g[b + 15] = num(a, "HorasHijos4T");
        g[b + 16] = num(a, "Mesas1Capa4T");
        g[b + 17] = num(a, "Mesas1Numero4T");
        // Days are shown just for a table count above zero; otherwise the box keeps its initial 0.
        if (num(a, "Mesas1Numero4T") > 0) g[b + 18] = num(a, "Mesas1Dias4T");
        g[b + 19] = num(a, "Mesas2Capa4T");
        g[b + 20] = num(a, "Mesas2Numero4T");
        if (num(a, "Mesas2Numero4T") > 0) g[b + 21] = num(a, "Mesas2Dias4T");
    }
    if (discapacitado) EscribirTexto(im, hoja, b + 13, QStringLiteral("X"));
}

// Fills one agrarian block from s = 1 or 39. It uses s + 1 to s + 8 at most, boxes 2 to 9 or 40 to
// 47, so it ends right before the module block that starts filling at 10 or 48.
void colocarAgraria(Rejilla& r, const FilaDatos& a, int col, int s, int q) {
    auto& g = r.v[static_cast<size_t>(col)];
    const QString epigrafe = txt(a, "Epigrafe");
    // The activity number is the heading's last two characters; if they are not numeric the box
    // gets 0.
    g[s + 1] = epigrafe.right(2).toDouble();
    if (q < 4) {
        g[s + 2] = num(a, porTrimestre("IngresosTrimestre", q));
        g[s + 3] = num(a, "IndiceAgricola");
        g[s + 4] = num(a, porTrimestre("CuotaDevengada", q));
        g[s + 5] = num(a, "PorcentajeTrimestre");
        g[s + 6] = num(a, porTrimestre("CuotaTrimestre", q));
        return;
    }
    // The closing works on the whole year's income. The index is derived from it, to five
    // decimals: a quota of 1,000 on 40,000 gives 0.025. Without positive income the division is
    // skipped and the index stays 0.
    Moneda ingresos;
    for (int t = 1; t <= 4; ++t) ingresos += mon(a, porTrimestre("IngresosTrimestre", t));
    g[s + 2] = ingresos.aDouble();
    if (ingresos > Moneda())
        g[s + 3] = QString::number(mon(a, "CuotaDevengada").aDouble() / ingresos.aDouble(), 'f', 5).toDouble();
    g[s + 4] = num(a, "CuotaDevengada");
    g[s + 7] = (mon(a, "CuotaSoportada") + mon(a, "Por1Devengada")).aDouble();
    g[s + 8] = num(a, "CuotaDerivada");
    // Input tax and compensation have their own pair of boxes per block, 140 and 141 or 142 and
    // 143, after the module blocks' last box, 139.
    const int fila = s == 1 ? 140 : 142;
    g[fila] = num(a, "CuotasAgraSoportadas4T");
    g[fila + 1] = num(a, "CompenAgraSatisREAGP4T");
}

// Page 5 holds six activities: a seventh's boxes would run into box 76.
constexpr int kPrimeraActividad = 57;
constexpr int kActividadesPagina5 = 6;

// Gives each activity three boxes: description, key and heading.
void escribirActividades(ImpresoAbierto& im, const std::vector<FilaDatos>& todas) {
    int k = 0;
    for (const FilaDatos& a : todas) {
        if (k == kActividadesPagina5) break;
        // The first activity takes 57 to 59, the second 60 to 62 and the sixth 72 to 74.
        const int b = kPrimeraActividad + 3 * k++;
        const QString tipo = txt(a, "TipoActividad");
        QString epigrafe = txt(a, "Epigrafe");
        static const QStringList arrendador = {"862", "8612", "861.2", "8611", "861.1"};
        // The type decides first; the landlord headings matter just for types other than P, A and
        // T.
        const QString clave = tipo == QLatin1String("P")   ? QStringLiteral("A05")
                              : tipo == QLatin1String("A") ? QStringLiteral("B01")
                              : tipo == QLatin1String("T") ? QStringLiteral("A04")
                              : arrendador.contains(epigrafe) ? QStringLiteral("A01")
                                                              : QStringLiteral("A03");
        EscribirTexto(im, 5, b, txt(a, "Descripcion"));
        EscribirTexto(im, 5, b + 1, clave);
        double numero = 0;
        bool local = false;
        // Unlike epigrafeDeModulo, a plain "722" or "6919" gets no number here. Business-premises
        // spellings with a point lose it, and `local` puts a 3 in the key's box: "861.1" becomes
        // heading "8611".
        if (epigrafe == QLatin1String("722 1")) epigrafe = QStringLiteral("722"), numero = 2;
        else if (epigrafe == QLatin1String("69191")) epigrafe = QStringLiteral("6919"), numero = 2;
        else if (epigrafe == QLatin1String("453 1")) epigrafe = QStringLiteral("453");
        else if (epigrafe == QLatin1String("8611") || epigrafe == QLatin1String("8612")) local = true;
        else if (epigrafe == QLatin1String("861.1")) epigrafe = QStringLiteral("8611"), local = true;
        else if (epigrafe == QLatin1String("861.2")) epigrafe = QStringLiteral("8612"), local = true;
        const QString regimen = txt(a, "Regimen");
        // Agrarian activities under these two regimes are listed with a blank heading.
        if (tipo == QLatin1String("A") && (regimen == QLatin1String("A") || regimen == QLatin1String("S")))
            epigrafe.clear();
        EscribirTexto(im, 5, b + 2, epigrafe);
        if (numero) EscribirNumero(im, 5, b + 2, numero);
        if (local) EscribirNumero(im, 5, b + 1, 3);
    }
}

}  // namespace

void EscribirSimplificado303(ImpresoAbierto& im, const Fuentes303Simplificado& f, int q, double discapacidad,
                             Moneda s1, Moneda s2, Moneda s3) {
    Rejilla r;
    // The simplified quotas belong to page 3, boxes 82, 84 and 86, between the module blocks' two
    // runs. Stored in the grid, they are written by the common loop.
    r.v[2][82] = s1.aDouble();
    r.v[2][84] = s2.aDouble();
    r.v[2][86] = s3.aDouble();
    bool regularizada = false;
    for (const FilaDatos& a : f.simplificadas) {
        if (num(a, "HayRegularizacion") > 0) regularizada = true;
        const QString tipo = txt(a, "TipoActividad");
        int col = 0, s = 0;
        if (tipo == QLatin1String("E")) {
            if (r.tomar(true, col, s)) colocarModulo(r, im, a, col, s, q, discapacidad > 32);
        } else if (tipo == QLatin1String("A")) {
            // Income is tested before tomar so that an activity without any does not use up a
            // block.
            if (num(a, porTrimestre("IngresosTrimestre", q)) != 0 && r.tomar(false, col, s))
                colocarAgraria(r, a, col, s, q);
        }
    }
    for (int col = 1; col <= 2; ++col)
        for (int j = 1; j <= 143; ++j) {
            // These boxes hold the module heading and its number from epigrafeDeModulo; the grid
            // has nothing for them and its 0 would be written over that number.
            if (j == 10 || j == 48) continue;
            const double v = r.v[static_cast<size_t>(col)][static_cast<size_t>(j)];
            // Zeros are written too, but the "F" goes just with a nonzero value that
            // EscribirNumero accepted.
            if (EscribirNumero(im, col + 1, j, v) && v != 0) EscribirTexto(im, col + 1, j, QStringLiteral("F"));
        }
    if (q != 4) return;
    // One regularised row is enough to go on. Otherwise the function ends here with pages 2 and 3
    // written, and page 5 and ImporteAcumulado303 untouched.
    if (!f.simplificadas.empty() && !regularizada) {
        ui::informar(QStringLiteral("ATENCION!!!\r\r"
                                    "Existen actividades en las que no se han realizado la regularización.\r\r"
                                    "Revise dichas actividades y vuelva a realizar la importación."),
                     QStringLiteral("Importación"));
        return;
    }
    // Set before the next exit, so a taxpayer with other regimes still leaves with the no-total
    // marker.
    im.ImporteAcumulado303 = Moneda::desdeEntero(forms::kSinAcumulado303);
    if (f.otrosRegimenes || f.todas.empty()) return;
    Moneda acumulado;
    bool sinTotal = false;
    escribirActividades(im, f.todas);
    // Reads this return's page 1 from the form, so those boxes must be filled before this function
    // is called.
    Moneda volumen = Moneda::desdeDouble(im.numero(1, 1)) + Moneda::desdeDouble(im.numero(1, 4)) +
                     Moneda::desdeDouble(im.numero(1, 7));
    if (!volumen.esCero()) sinTotal = true;
    Moneda casilla80 = Moneda::desdeDouble(im.numero(3, 80));
    for (const auto& x : f.anteriores) {
        if (x.hoja == 1) {
            // The accumulated figure is kept just when this return has no volume. Earlier boxes of
            // 1,000 and 500 with 0 now give 1,500 for both; with 200 now the volume is 1,700 and
            // the marker is used.
            volumen += x.valor;
            if (!sinTotal) acumulado += x.valor;
        } else if (x.hoja == 3) {
            casilla80 += x.valor;
        }
    }
    EscribirNumero(im, 5, 76, volumen.aDouble());
    EscribirNumero(im, 3, 80, casilla80.aDouble());
    im.ImporteAcumulado303 = sinTotal ? Moneda::desdeEntero(forms::kSinAcumulado303) : acumulado;
    AcumularBasesEspeciales303(im, f.basesAnio);
    // Adds to what box 82 already holds instead of replacing it.
    EscribirNumero(im, 5, 82, im.numero(5, 82) + f.ingresosSimplificado.aDouble());
}

}  // namespace tesmira::import
