// Both imports read what they need first, in one read transaction, and write
// into a copy of the form that replaces the one handed in when they end normally.
#include "import/importar_igic.h"

#include <array>

#include "import/marco.h"
#include "platform/ui/dialogos.h"
#include "shell/errores.h"
#include "shell/utilidades.h"

namespace tesmira::import {

using forms::ArgumentosImportacion;
using forms::FilaDatos;
using forms::FinImportacion;
using forms::ImpresoAbierto;

namespace {



// Shared by both imports. It informs and nothing more, so what stays in the form is up to the
// caller: Importar421 returns with the form untouched, Importar425 keeps the text and codes it has
// written so far.
void avisoSinRegularizar() {
    ui::informar(QStringList{QStringLiteral("ATENCION!!!"), QString(),
                             QStringLiteral("Existen actividades en las que no se han realizado la regularización."),
                             QString(), QStringLiteral("Revise dichas actividades y vuelva a realizar la importación.")}
                     .join(QLatin1Char('\r')),
                 kTituloImportacion);
}

// Both callers pass the activity count less the places on the form, and call this once the filled
// copy has replaced the form.
void avisoSinSitio(int fuera) {
    ui::informar(QStringLiteral("El impreso no admite más actividades: %1 no se han importado.").arg(fuera), kTituloImportacion);
}

// Gathers the whole result in query order, so the pages can be filled after the read has ended. No
// rows gives an empty list, which both imports accept.
std::vector<FilaDatos> filas(const QString& sql, const db::Params& p) {
    db::Recordset rs = baseApl().workspace().openRecordset(sql, p);
    std::vector<FilaDatos> r;
    for (; !rs.eof(); rs.moveNext()) r.push_back(FilaDatos::desde(rs));
    return r;
}

// The text starts with one space and the five parts are joined by two. An empty part still keeps
// its separators, so the number of gaps does not depend on the data.
QString textoBanco(const FilaDatos& c) {
    QStringList partes;
    for (const char* k : {"BancoIBAN", "BancoEntidad", "BancoOficina", "BancoDC", "BancoCuenta"}) partes << TextoDe(c, k);
    return QLatin1Char(' ') + partes.join(QStringLiteral("  "));
}

}  // namespace

// ---- 421 --------------------------------------------------------------------

FinImportacion Importar421(ArgumentosImportacion& a) {
    // Quarters 1 to 3 total the instalments of the simplified-regime activities, while quarter 4
    // settles the year from their regularised figures. Reading comes first; the amounts are then
    // gathered in arrays indexed by box number and written to a copy of the form.
    const QString p = a.periodo.trimmed();
    const bool cuarto = p == QLatin1String("4");
    // Stored returns are looked up by type plus code, the activities in IGIC by the code alone.
    const QString clave = a.tipo + a.codigo;
    std::vector<FilaDatos> actividades;
    FilaDatos contribuyente;
    std::optional<Moneda> aCompensar;
    std::optional<QString> tabla = QStringLiteral("IGIC");
    const bool leido = LeerParaImportar(tabla, [&] {
        tabla = QStringLiteral("IGIC");
        contribuyente = LeerContribuyente(a.codigo);
        static const std::array<const char*, 4> kCuotas{"CuotaTrimestre1", "CuotaTrimestre2", "CuotaTrimestre3",
                                                        "CuotaTrimestre4"};
        // A period that is not a number converts to 0 and is raised to 1, so the index into
        // kCuotas below stays between 0 and 3.
        const int q = cuarto ? 4 : std::clamp(p.toInt(), 1, 3);
        QStringList c;
        if (cuarto) {
            // The aliases give the yearly columns the names of the quarterly ones, so the filling
            // loop below reads RendimientoPrevio and Unidad1 to Unidad7 in either case.
            // HayRegularizacion is selected in this branch alone, and is looked at only when
            // cuarto holds.
            c << QStringLiteral("HayRegularizacion") << QStringLiteral("CuotaDevengada AS RendimientoPrevio");
            for (int k = 1; k <= 7; ++k) c << QStringLiteral("UnidadRegularizada%1 AS Unidad%1").arg(k);
        } else {
            c << QStringLiteral("RendimientoPrevio");
            for (int k = 1; k <= 7; ++k) c << QStringLiteral("Unidad%1").arg(k);
        }
        c << QStringLiteral("TipoActividad, Epigrafe, Descripcion")
          << QString::fromLatin1(kCuotas[static_cast<size_t>(q - 1)]) + QStringLiteral(" AS Cuota")
          << QStringLiteral("CuotaSoportada, CuotaDerivada, CuotaDevengada");
        // Contador fixes which activities take the five places and in what order.
        actividades = filas(QStringLiteral("SELECT %1 FROM %2 WHERE Codigo = ? AND Regimen = 'S' ORDER BY Contador")
                                .arg(c.join(QStringLiteral(", ")), baseApl().table(QStringLiteral("IGIC"))),
                            {a.codigo});
        aCompensar.reset();
        if (p == QLatin1String("2") || p == QLatin1String("3")) {
            // Just the quarter before counts here: period 3 looks at the stored return of period
            // 2.
            const QStringList anterior{QString::number(p.toInt() - 1)};
            aCompensar = SumaLiquidaciones(baseApl(), clave, QStringLiteral("421E"), anterior, 1, {17}, Signo::Negativo);
        } else if (cuarto) {
            const QStringList anteriores{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")};
            // Negative and positive amounts are summed apart and then added, so the year's net
            // figure keeps its sign: -200 and 350 give 150. One missing sum counts as zero; with
            // both missing, aCompensar stays empty and box 10 is not filled.
            const auto neg = SumaLiquidaciones(baseApl(), clave, QStringLiteral("421E"), anteriores, 1, {17}, Signo::Negativo);
            const auto pos = SumaLiquidaciones(baseApl(), clave, QStringLiteral("421E"), anteriores, 1, {17}, Signo::Positivo);
            if (neg || pos) aCompensar = neg.value_or(Moneda()) + pos.value_or(Moneda());
        }
    });
    if (!leido) return FinImportacion::Abandonada;

    // Without any activity there is nothing to check: the rest is still written.
    if (cuarto && !actividades.empty() && TextoDe(actividades.front(), "HayRegularizacion").toInt() == 0) {
        // This comes before the copy is made, so the form handed in stays as it was although the
        // import ends as complete.
        avisoSinRegularizar();
        return FinImportacion::Completa;
    }
    // Indexes are box numbers of page 1. Slot 0 is unused, and 63 is the last box the activity
    // blocks reach.
    std::array<Moneda, 64> importes{};
    std::array<QString, 64> textos{};
    if (aCompensar) {
        // Box 10 takes the net amount with its sign, whereas box 16 takes it with the sign turned:
        // a stored sum of -120 is written as 120.
        if (cuarto && !aCompensar->esCero()) importes[10] = *aCompensar;
        else if (!cuarto) importes[16] = -*aCompensar;
    }
    constexpr int kCaben = 5;
    const int n = static_cast<int>(actividades.size());
    // Activities past the fifth are left out of the totals in boxes 6 to 9 as well, since those
    // are added up inside this loop.
    for (int j = 1; j <= std::min(n, kCaben); ++j) {
        const FilaDatos& f = actividades[static_cast<size_t>(j - 1)];
        // Blocks of eight boxes start at 24: the epígrafe, then seven unit counts. The fifth
        // starts at 24 + 8 * 4 = 56 and ends at 63, so raising kCaben would run past both arrays.
        const int e = 24 + 8 * (j - 1);
        const QString epigrafe = TextoDe(f, "Epigrafe");
        // These three codes are cut to four characters, so 69191 becomes 6919. Others go in whole.
        static const QStringList kCortos{"69191", "722 1", "453 1"};
        textos[static_cast<size_t>(e)] = kCortos.contains(epigrafe) ? epigrafe.left(4) : epigrafe;
        for (int k = 1; k <= 7; ++k) importes[static_cast<size_t>(e + k)] = ImporteDe(f, QStringLiteral("Unidad%1").arg(k));
        // In quarter 4 this is the accrued quota, through the alias in the query.
        importes[static_cast<size_t>(j)] = ImporteDe(f, "RendimientoPrevio");
        if (!cuarto) {
            importes[6] += ImporteDe(f, "Cuota");
        } else {
            const Moneda devengada = ImporteDe(f, "CuotaDevengada");
            importes[7] += devengada;
            // One per cent of the accrued quota is added to the input quota: 1500 accrued and 200
            // borne give 215. Rounding is done per activity before adding, so the total may differ
            // slightly from one per cent of box 7.
            importes[8] += ImporteDe(f, "CuotaSoportada") + shell::RedondearImporte(devengada.por(0.01));
            importes[9] += ImporteDe(f, "CuotaDerivada");
        }
    }
    ImpresoAbierto copia = a.impreso;
    for (int i = 1; i <= 63; ++i) {
        // Zero amounts and empty texts are not written, so such a box keeps what the form already
        // held.
        if (!importes[static_cast<size_t>(i)].esCero()) EscribirNumero(copia, 1, i, importes[static_cast<size_t>(i)].aDouble());
        if (!textos[static_cast<size_t>(i)].isEmpty()) EscribirTexto(copia, 1, i, textos[static_cast<size_t>(i)]);
    }
    EscribirNumero(copia, 1, 22, QDate::currentDate().year());
    EscribirTexto(copia, 1, 79, textoBanco(contribuyente));
    a.impreso = std::move(copia);
    if (n > kCaben) avisoSinSitio(n - kCaben);
    return FinImportacion::Completa;
}

// ---- 425 --------------------------------------------------------------------

namespace {

// One transfer from a box of the stored 420 to a box on page 2 of the 425; base marks the amounts
// that also count towards totalBases.
struct Casilla420 {
    int de, a;
    bool base;
};
// The first two rows pair up by rate: a base goes to an odd box and its quota to the next even
// one, so 420 boxes 3 and 8 land in 5 and 6. No target appears twice, so a page-2 total adds up
// one source box over the year.
constexpr Casilla420 kDe420[] = {
    {1, 1, true},   {2, 3, true},   {3, 5, true},   {4, 7, true},   {5, 9, true},   {49, 11, true},
    {6, 2, false},  {7, 4, false},  {8, 6, false},  {9, 8, false},  {10, 10, false}, {51, 12, false},
    {12, 44, false}, {13, 45, false}, {14, 46, false}, {15, 47, false}, {16, 51, false}, {52, 42, false},
    {54, 49, false}, {70, 55, false}, {72, 89, false}, {73, 96, false}, {74, 90, false}, {75, 92, false},
    {76, 93, false}, {77, 94, false}, {78, 95, false}, {79, 48, false}, {80, 50, false}, {81, 54, false}};

// Where an activity goes. On page 3, base3 holds the epígrafe, the next seven boxes the units and
// base3 + 8 the accrued quota, so blocks advance by nine. On page 1, hueco1 opens four boxes:
// description, class, epígrafe and regime. From grupo3, offsets 0, 1 and 3 are filled.
struct Puesto425 {
    int base3, hueco1, grupo3;
};
constexpr Puesto425 kPuestos[] = {{2, 18, 66}, {11, 25, 73}, {20, 32, 80}, {29, 39, 87},
                                  {38, 46, 94}, {47, 46, 101}, {56, 46, 108}};

// One stored box of a 420 or 421 return; tipo is the period it was filed for.
struct Guardada425 {
    QString modelo, tipo;
    int casilla;
    Moneda valor;
};

// Clase 2 fills the boxes for a natural person and clase 3 those for a legal one; other classes
// are skipped.
void representantes425(ImpresoAbierto& im, const std::vector<FilaDatos>& filas) {
    int juridicas = 0;
    for (const FilaDatos& r : filas) {
        const QString clase = TextoDe(r, "Clase").trimmed().left(1);
        if (clase == QLatin1String("2")) {
            EscribirRepresentanteFisico(im, r, {56, 57, 58, 59, 60, 61, 62, 63, 64, 66, 65, 67});
        } else if (clase == QLatin1String("3")) {
            // Blocks of legal representatives lie seven boxes apart, with six used in each: the
            // first takes 72 to 77.
            const int b = juridicas == 0 ? 72 : juridicas == 1 ? 79 : 86;
            ++juridicas;
            EscribirTexto(im, 1, b, NombreRepresentante(r).left(30));
            EscribirTexto(im, 1, b + 1, TextoDe(r, "Nif"));
            EscribirTexto(im, 1, b + 2, TextoDe(r, "Notaria").left(12));
            // Keeping ten characters drops any time after an ISO date. If the rest is no valid
            // date, the three date boxes are left alone.
            const QDate poder = QDate::fromString(TextoDe(r, "FechaPoder").left(10), Qt::ISODate);
            if (poder.isValid()) {
                EscribirNumero(im, 1, b + 3, poder.day());
                EscribirTexto(im, 1, b + 4, shell::MesEnLetra(poder.month()).toUpper());
                EscribirNumero(im, 1, b + 5, poder.year());
            }
        }
    }
}

}  // namespace

// Builds the annual summary from the year's stored 420 returns, which feed page 2 and the results
// on page 3, and from the activities in IGIC, which feed pages 1 and 3. Stored 421 returns
// contribute no amounts: they only count as proof that there is something to import.
FinImportacion Importar425(ArgumentosImportacion& a) {
    const QString clave = a.tipo + a.codigo;
    std::vector<Guardada425> guardadas;
    std::vector<FilaDatos> actividades, representantes;
    bool devolver = true;
    std::optional<QString> tabla = QStringLiteral("Liquidaciones");
    const bool leido = LeerParaImportar(tabla, [&] {
        // The rows below are appended, so starting from an empty list keeps a repeated run of this
        // callback from doubling them.
        guardadas.clear();
        tabla = QStringLiteral("Liquidaciones");
        // A C for the fourth quarter means its negative result is carried forward to box 127; with
        // another value it goes to box 128.
        devolver = LeerContribuyente(a.codigo).texto(QStringLiteral("IvaTrimestre4")).trimmed() != QLatin1String("C");
        {
            db::Recordset rs = baseApl().workspace().openRecordset(
                QStringLiteral("SELECT Modelo, Tipo, IndexCampo, ValorNume FROM %1 WHERE Codigo = ? AND "
                               "(Modelo = '420E' OR Modelo = '421E')")
                    .arg(baseApl().table(QStringLiteral("Liquidaciones"))),
                {clave});
            for (; !rs.eof(); rs.moveNext())
                guardadas.push_back({rs.value(0).toString(), rs.value(1).toString().trimmed(),
                                     static_cast<int>(rs.value(2).toInt()), Moneda::desdeDouble(rs.value(3).toDouble())});
        }
        // This leaves the callback alone; the notice for an empty list is given after the read,
        // outside it.
        if (guardadas.empty()) return;
        // The highest CuotaDerivada comes first, with Contador breaking ties, so when there are
        // more than seven activities those left out have the lowest values.
        actividades = filas(QStringLiteral("SELECT * FROM %1 WHERE Codigo = ? AND Regimen IN ('S','G','L') "
                                           "ORDER BY CuotaDerivada DESC, Contador")
                                .arg(baseApl().table(QStringLiteral("IGIC"))),
                            {a.codigo});
        representantes = LeerRepresentantes(a.codigo);
    });
    if (!leido) return FinImportacion::Abandonada;
    if (guardadas.empty()) {
        ui::informar(QStringLiteral("No existen datos para realizar la importación porque no se han realizado "
                                    "liquidaciones de los modelos 420 / 421."),
                     kTituloImportacion);
        return FinImportacion::Completa;
    }

    AcumuladorCasillas h2(102), h3(143);
    Moneda totalBases;
    for (const Guardada425& g : guardadas) {
        if (g.modelo != QLatin1String("420E") || g.valor.esCero()) continue;
        for (const Casilla420& c : kDe420)
            if (c.de == g.casilla) {
                // Quarters add up: box 1 stored as 100, 200 and 50 gives 350 here and adds 350 to
                // totalBases.
                h2[c.a] += g.valor;
                if (c.base) totalBases += g.valor;
            }
        // Positive results of the year are added up; a negative one counts only in period 4,
        // because Importar420 carries the earlier ones into the next quarter's box 19. Results of
        // 300, -80, 120 and -50 put 420 in box 125 and 50 in box 127 or 128.
        if (g.casilla == 20) {
            if (g.valor > Moneda()) h3[125] += g.valor;
            else if (g.tipo == QLatin1String("4")) h3[devolver ? 128 : 127] = -g.valor;
        }
    }

    ImpresoAbierto copia = a.impreso;
    const int n = static_cast<int>(actividades.size());
    const int caben = static_cast<int>(std::size(kPuestos));
    for (int i = 0; i < std::min(n, caben); ++i) {
        const FilaDatos& f = actividades[static_cast<size_t>(i)];
        const Puesto425& p = kPuestos[i];
        const QString tipo = TextoDe(f, "TipoActividad").trimmed(), regimen = TextoDe(f, "Regimen").trimmed();
        const int s = p.hueco1;
        EscribirTexto(copia, 1, s, TextoDe(f, "Descripcion"));
        // Class 1 is the fallback, which also takes type E outside regime L.
        int clase = 1;
        if (tipo == QLatin1String("A")) clase = 4;
        else if (tipo == QLatin1String("P") || tipo == QLatin1String("T")) clase = 2;
        else if (tipo == QLatin1String("E") && regimen == QLatin1String("L")) clase = 3;
        EscribirNumero(copia, 1, s + 1, clase);
        EscribirTexto(copia, 1, s + 2, TextoDe(f, "Epigrafe"));
        EscribirNumero(copia, 1, s + 3, regimen == QLatin1String("S") ? 5 : 1);
        if (regimen == QLatin1String("S")) {
            if (TextoDe(f, "HayRegularizacion").toInt() == 0) {
                avisoSinRegularizar();
                // Leaving here keeps the boxes written so far, but the representatives and the
                // accumulated amounts of pages 2 and 3 do not reach the form.
                a.impreso = std::move(copia);
                return FinImportacion::Completa;
            }
            EscribirTexto(copia, 3, p.base3, TextoDe(f, "Epigrafe"));
        }
        for (int k = 1; k <= 7; ++k) h3[p.base3 + k] = ImporteDe(f, QStringLiteral("UnidadRegularizada%1").arg(k));
        const Moneda devengada = ImporteDe(f, "CuotaDevengada");
        h3[p.base3 + 8] = devengada;
        // Same formula as box 8 of the 421 in quarter 4, so a change to the one per cent has to be
        // made in both places.
        h3[p.grupo3] = ImporteDe(f, "CuotaSoportada") + shell::RedondearImporte(devengada.por(0.01));
        h3[p.grupo3 + 1] = ImporteDe(f, "IndiceTemporada");
        h3[p.grupo3 + 3] = ImporteDe(f, "PorcentajeMinimo");
    }
    representantes425(copia, representantes);

    // Pairs boxes with rates by position. The values are not counted, so each call needs at least
    // as many as it has boxes.
    const auto tipos = [&](std::initializer_list<int> casillas, std::initializer_list<double> valores) {
        auto v = valores.begin();
        for (int c : casillas) h2[c] = Moneda::desdeDouble(*v++);
    };
    // The rates go in whether or not their line has amounts. None of these boxes is a target in
    // kDe420, so assigning them overwrites no total.
    tipos({57, 58, 59, 60, 61}, {3, 7, 9.5, 15, 20});
    tipos({64, 65, 66, 67}, {3, 7, 9.5, 15});
    tipos({69, 70, 71, 72}, {3, 7, 9.5, 15});
    tipos({73}, {7});
    tipos({84, 85, 86, 87, 88}, {3, 7, 9.5, 15, 20});
    tipos({98, 101}, {5, 5});

    h2.escribir(copia, 2, 1, 102, true);
    h3.escribir(copia, 3, 2, 128, true);
    EscribirNumero(copia, 4, 129, totalBases.aDouble());
    if (!totalBases.esCero()) EscribirTexto(copia, 4, 129, QStringLiteral("F"));
    a.impreso = std::move(copia);
    if (n > caben) avisoSinSitio(n - caben);
    return FinImportacion::Completa;
}

}  // namespace tesmira::import
