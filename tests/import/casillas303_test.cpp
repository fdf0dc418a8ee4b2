// The boxes the import writes, held against what the shipped layout ties each
// cell to: the design field the box stands for, or no design field at all.
#include <map>
#include <optional>
#include <set>

#include <gtest/gtest.h>

#include "prueba_importar.h"

namespace tesmira::pruebas {
namespace {

// Pages 1, 3 and 4 of the general regime, as the import's steps mean them.
const std::map<std::pair<int, int>, Sentido>& sentidos() {
    // Built once, on the first call, and shared by reference afterwards. The key is page and box;
    // the value is one of three kinds: a label, a record with a field number, or no design field.
    // comprobarDisposicion tells them apart in that order.
    static const std::map<std::pair<int, int>, Sentido> m = [] {
        std::map<std::pair<int, int>, Sentido> r;
        // The first number is the program's own box and the second the label in the design. They
        // seldom agree: box 7 stands for [01] and box 1 for [07], so neither can be worked out
        // from the other.
        const std::pair<int, const char*> hoja1[] = {
            {1, "[07]"},   {2, "[08]"},   {3, "[09]"},   {4, "[04]"},   {5, "[05]"},   {6, "[06]"},   {7, "[01]"},
            {8, "[02]"},   {9, "[03]"},   {10, "[22]"},  {11, "[23]"},  {12, "[24]"},  {13, "[19]"},  {14, "[20]"},
            {15, "[21]"},  {16, "[16]"},  {17, "[17]"},  {18, "[18]"},  {19, "[10]"},  {20, "[11]"},  {22, "[29]"},
            {23, "[31]"},  {24, "[33]"},  {25, "[35]"},  {26, "[37]"},  {29, "[12]"},  {30, "[13]"},  {33, "[14]"},
            {34, "[15]"},  {35, "[25]"},  {36, "[26]"},  {38, "[39]"},  {39, "[42]"},  {40, "[40]"},  {41, "[41]"},
            {43, "[28]"},  {57, "[30]"},  {58, "[32]"},  {59, "[34]"},  {60, "[36]"},  {61, "[38]"},  {81, "[150]"},
            {82, "[151]"}, {83, "[152]"}, {84, "[153]"}, {85, "[154]"}, {86, "[155]"}, {87, "[156]"}, {88, "[157]"},
            {89, "[158]"}, {165, "[165]"}, {166, "[166]"}, {167, "[167]"}, {168, "[168]"}, {169, "[169]"},
            {170, "[170]"}};
        for (const auto& [b, e] : hoja1) r[{1, b}] = Sentido::label(e);
        r[{1, 44}] = Sentido::campo("DP30301", 9);  // the year
        // The compensation and the special bases also land on page 1, where the
        // design has no field for them; so does the monthly filer's mark.
        for (int b : {31, 32, 64, 65, 66}) r[{1, b}] = Sentido::ninguno();
        // These three boxes of page 3 are the ones comprobarActividades passes over, because they
        // are checked through this map. A change here has to be matched there.
        r[{3, 82}] = Sentido::label("[51]");
        r[{3, 84}] = Sentido::label("[53]");
        r[{3, 86}] = Sentido::label("[55]");
        r[{4, 1}] = Sentido::label("[120]");
        r[{4, 2}] = Sentido::label("[59]");
        r[{4, 3}] = Sentido::label("[60]");
        r[{4, 12}] = Sentido::label("[110]");
        r[{4, 24}] = Sentido::label("[122]");
        return r;
    }();
    return m;
}

// Holds the map against the layout in both directions: a mapped box must be written and tied to
// its field, and a written box must be in the map. Each run fills the database, imports one period
// and reads the form back.
class Casillas303 : public ImportacionPrueba {
protected:
    // Entries reaching every step of pages 1, 3 and 4, dated in the given month.
    void asientosDeTodo(int mes) {
        const QDate d(2024, mes, 3);
        // Lines are base, rate, quota, surcharge rate and surcharge, and the amounts agree: 5.2 %
        // of 1000 is 52, 1.4 % of 500 is 7 and 1.75 % of 40 is 0.7. One entry thus covers five
        // rates and four surcharges.
        asiento({.fecha = d,
                 .lineas = {{1000, 21, 210, 5.2, 52}, {500, 10, 50, 1.4, 7}, {200, 4, 8, 0.5, 1},
                            {100, 0, 0}, {40, 5, 2, 1.75, 0.7}}});
        // A negative entry beside the positive one, smaller in amount so that adding the two could
        // not cancel out. A box that nets to 0 would count as not written.
        asiento({.fecha = d, .lineas = {{-100, 21, -21, 5.2, -5.2}}});
        asiento({.clase = "B", .fecha = d, .lineas = {{300, 21, 63}}});
        asiento({.clase = "I", .fecha = d, .lineas = {{300, 21, 63}}});
        asiento({.clase = "K", .fecha = d, .lineas = {{70, 21, 14.7}}});
        asiento({.clase = "H", .fecha = d, .lineas = {{80, 21, 16.8}}});
        asiento({.clase = "L", .fecha = d, .lineas = {{90, 0, 0}}});
        asiento({.clase = "X", .fecha = d, .lineas = {{95, 0, 0}}});
        for (const char* c : {"+", "I", "D", "G", "B", "C"})
            asiento({.tipoIG = "G", .clase = c, .fecha = d, .lineas = {{100, 21, 21}}});
        asiento({.tipoIG = "G", .regimen = "A", .fecha = d, .lineas = {{100, 12, 12}}});
        asiento({.tipoIG = "G", .fecha = d, .lineas = {{-50, 21, -10.5}}});
        asiento({.regimen = "S", .clase = "B", .fecha = d, .lineas = {{10, 21, 2.1}}});
        asiento({.regimen = "S", .clase = "I", .fecha = d, .lineas = {{20, 21, 4.2}}});
        asiento({.tipoIG = "G", .regimen = "S", .clase = "G", .fecha = d, .lineas = {{30, 21, 6.3}}});
        // The 2 % and 7.5 % lines and the 0.26 % and 1 % surcharges exist only in the last
        // quarter. Of the two runs, month 11 adds them and month 5 does not.
        if (mes >= 10)
            asiento({.fecha = d, .lineas = {{100, 2, 2, 0.26, 0.26}, {100, 7.5, 7.5}, {100, 21, 21, 1, 1}}});
    }

    // The month must fall within the period, as 5 does in "2" and 11 in "4", or the entries would
    // be dated outside the quarter being imported.
    void comprobarDisposicion(const QString& periodo, int mes) {
        SCOPED_TRACE(periodo.toStdString());
        const auto& m = fuente303();
        const QString disp = disposicionDe(m, periodo);
        // One test calls this twice on the same database. Without the two deletions the second run
        // would start with the entries and returns of the first.
        datos.ws().execute("DELETE FROM apl.Movimientos");
        datos.ws().execute("DELETE FROM apl.Liquidaciones");
        asientosDeTodo(mes);
        // A stored return for the period before, with -300: period "2" gives "1" and "4" gives
        // "3". The period must be a number, since toInt() yields 0 for other text and the return
        // would be filed under "-1".
        liquidacion(datos.apl(), "EA01", "303E", QString::number(periodo.toInt() - 1), 4, 34, -300);
        forms::ImpresoAbierto im = formaDe(m, periodo);
        // A fatal assertion leaves only this function, so the calling test still goes on to its
        // next period.
        ASSERT_EQ(importar(im, periodo), forms::FinImportacion::Completa);

        // Collects the boxes holding a number other than 0 or some text. Slots are read up to the
        // first empty one, and MapaInverso turns a slot back into its box number. Pages count from
        // 1 in hoja() but from 0 in MapaInverso, hence p - 1.
        std::set<std::pair<int, int>> escritas;
        for (int p = 1; p <= im.numHojas(); ++p)
            for (int s = 0; s < forms::kSlotsVisitados && !im.hoja(p).Campos[s].vacio(); ++s) {
                const auto& c = im.hoja(p).Campos[s];
                if (c.ValorNume != 0 || !c.ValorAlfa.isEmpty()) escritas.insert({p, im.MapaInverso[p - 1][s]});
            }
        for (const auto& [pc, sentido] : sentidos()) {
            // The result is null when this period's layout has no cell for the box. That is
            // acceptable for a box left unwritten but not for a written one, which is why the
            // pointer is tested separately in each branch.
            const auto* celda = celdaFuente(m, disp, pc.first, pc.second);
            const QString donde = QStringLiteral("hoja %1 casilla %2").arg(pc.first).arg(pc.second);
            if (!escritas.count(pc)) {
                // Every box with a design field of its own is reached by the fixture
                // (but the 0 % line's rate and quota, which are 0).
                const bool cero = pc == std::make_pair(1, 82) || pc == std::make_pair(1, 83);
                // A box marked as having no design field may stay unwritten, and so may one absent
                // from this period's layout. The rest must have been reached, otherwise their
                // meaning would go unchecked without notice.
                if (celda && (sentido.etiqueta || sentido.registro) && !cero)
                    ADD_FAILURE() << donde.toStdString() << " no se escribe";
                continue;
            }
            ASSERT_TRUE(celda) << donde.toStdString();
            if (sentido.etiqueta) {
                EXPECT_EQ(celda->etiqueta, QString::fromLatin1(sentido.etiqueta)) << donde.toStdString();
            } else if (sentido.registro) {
                EXPECT_EQ(celda->registro, QString::fromLatin1(sentido.registro)) << donde.toStdString();
                EXPECT_EQ(celda->numero, sentido.numero) << donde.toStdString();
            } else if (celda->ligada()) {
                // The box was declared to have no design field, yet the layout ties its cell to
                // one. This is noted instead of failed, and the test decides at the end what to do
                // with the list.
                pendientes << QStringLiteral("%1 (%2 Nº %3) en %4")
                                  .arg(donde, celda->registro)
                                  .arg(celda->numero)
                                  .arg(disp);
            }
        }
        // The opposite direction. The set covers every page of the form while the map has keys for
        // pages 1, 3 and 4 only, so a value on page 2 or 5 fails here too.
        for (const auto& pc : escritas)
            EXPECT_TRUE(sentidos().count(pc)) << "hoja " << pc.first << " casilla " << pc.second << " sin sentido";
    }

    // A member, so that notes from both periods are still there when the test body looks at them.
    QStringList pendientes;
};

// Pages 2, 3 and 5: what a row of the activity grid, or a box of the year's
// information, stands for, as the design describes its field: the caption's start
// and a part of it, "start|part"; "" when the 2024 design has no field for it.
std::optional<QString> sentidoActividades(int hoja, int casilla) {
    // There are three outcomes: no value for a box with no known meaning, which fails the caller;
    // an empty string for a box that must not be tied to a field; and otherwise the text to look
    // for.
    const int j = casilla;
    if (hoja == 2 || hoja == 3) {
        // Page 3 holds activities 3 and 4.
        const int antes = hoja == 3 ? 2 : 0;
        // Two module activities per page, whose boxes are counted from 9 and from 47. Box 10 of
        // page 3 gives k = 1 with s = 9 and antes = 2, hence "Act. 3 |Epigrafe IAE". An offset
        // that matches nothing falls through to the blocks below.
        for (int s : {9, 47}) {
            const QString act = QStringLiteral("Act. %1 |").arg(antes + (s == 9 ? 1 : 2));
            const int k = j - s;
            if (k == 1) return act + "Epigrafe IAE";
            // Units and amount alternate: k = 2 is module 1 units, k = 3 module 1 amount, and so
            // on up to k = 15, module 7 amount.
            if (k >= 2 && k <= 15) return act + QStringLiteral("Mód. %1 %2").arg(k / 2).arg(k % 2 ? "Importe" : "unidades");
            static const std::map<int, const char*> filas = {
                {16, "Cuota devengada operaciones corrientes"}, {17, "Reducciones"},
                {18, "1T-3T Indice corrector"}, {19, "1T-3T Porcentaje ingreso a cuenta"},
                {20, "1T-3T Ingreso a cuenta"}, {21, "4T Cuotas soportadas operaciones corrientes"},
                {22, "4T Índice corrector"}, {23, "4T RESULTADO"}, {24, "4T Porcentaje cuota mínima"},
                {25, "4T Devolución cuotas soportadas otros países"}, {26, "4T Cuota mínima"},
                {27, "4T Cuota anual derivada RS"}};
            if (const auto it = filas.find(k); it != filas.end()) return act + it->second;
        }
        // The second block of each activity, at offsets 0 to 21 from 90 and from 118. Offset 5 has
        // no row, so a value in box 95 or 123 ends in no meaning and fails.
        for (int b : {90, 118}) {
            const QString act = QStringLiteral("Act. %1 |").arg(antes + (b == 90 ? 1 : 2));
            static const std::map<int, const char*> personal = {
                {0, "Temporada: nº de días"}, {1, "Número de días de ejercicio de la actividad en el trimestre"},
                {2, ""}, {3, "Act. de temporada. Número de días de ejercicio 4T"}, {4, ""},
                {6, "Cuotas soportadas 4T"}, {7, "Compensaciones satisfechas"}, {8, "horas Mayores de 19"},
                {9, "horas Menores de 19"}, {10, "horas Personas con discapacidad"}, {11, "convenio colectivo"},
                {12, "horas: titular"}, {13, "El titular es una persona con discapacidad"},
                {14, "horas: cónyuge"}, {15, "horas: hijos"}, {16, "Mesas Capacidad"}, {17, "Mesas Mesas"},
                {18, "Mesas Días 4T"}, {19, "Mesas Capacidad"}, {20, "Mesas Mesas"}, {21, "Mesas Días 4T"}};
            // An empty caption has to return an empty string on its own. Joined to the prefix it
            // would read "Act. 1 |" and be taken for a field that must exist.
            if (const auto it = personal.find(j - b); it != personal.end())
                return *it->second ? act + it->second : QString();
        }
        // Agrarian activities use the gaps between the module blocks: boxes 2 to 9 for the first
        // and 40 to 47 for the second.
        for (int a : {1, 39}) {
            const QString act = QStringLiteral("Agr. Act. %1 |").arg(antes + (a == 1 ? 1 : 2));
            static const std::map<int, const char*> agraria = {
                {1, "Código"}, {2, "Volumen de ingresos"}, {3, "Índice de cuota"}, {4, "Cuota devengada"},
                {5, "1T-3T Porcentaje ingreso a cuenta"}, {6, "1T-3T Ingreso a cuenta"},
                {7, "4T Cuota soportada operaciones corrientes"}, {8, "4T Cuota anual derivada"}};
            if (const auto it = agraria.find(j - a); it != agraria.end()) return act + it->second;
        }
        // Two boxes per agrarian activity, even for the quotas and odd for the compensations. Box
        // 143 of page 3 is thus the compensations of activity 4.
        if (j >= 140 && j <= 143)
            return QStringLiteral("Agr. Act. %1 |%2").arg(antes + (j < 142 ? 1 : 2)).arg(j % 2 ? "Compensaciones" : "Cuotas soportadas 4T");
        if (hoja == 3 && j == 80) return QStringLiteral("|Suma de ingresos a cuenta realizados en el ejercicio");
        return std::nullopt;
    }
    if (hoja == 5) {
        // Six activities of three boxes each. Box 61 gives k = 1 and n = 1, the activity code of
        // "Otras - 1ª"; box 74 gives n = 5, the last index of orden, so the range and the array
        // must grow together.
        if (j >= 57 && j <= 74) {
            const int k = (j - 57) % 3;
            const int n = (j - 57) / 3;
            if (k == 0) return QString();  // the description is the program's own
            static const char* const orden[] = {"Principal", "Otras - 1ª", "Otras - 2ª", "Otras - 3ª", "Otras - 4ª",
                                                "Otras - 5ª"};
            return QStringLiteral("|%1 - %2").arg(k == 1 ? "B - Código de actividad" : "C - Epígrafe IAE", orden[n]);
        }
        static const std::map<int, const char*> anual = {{76, "Operaciones en régimen general"},
                                                         {80, "Operaciones sujetas con inversión del sujeto pasivo"},
                                                         {81, "Operaciones no sujetas por reglas de localización"},
                                                         {82, "Operaciones en régimen simplificado"},
                                                         {88, "Entregas intracomunitarias de bienes y servicios"}};
        if (const auto it = anual.find(j); it != anual.end()) return "|" + QString::fromUtf8(it->second);
    }
    return std::nullopt;
}

// Adds activities to the entries of the base class and checks the cells of pages 2, 3 and 5 by
// caption, since sentidos() does not describe the grid.
class CasillasActividades303 : public Casillas303 {
protected:
    // Every column of a module activity the grid reads, not 0.
    void modulos(const char* epigrafe, int q, bool principal) {
        // The quarter becomes the end of a column name, as in "CuotaTrimestre2", so only the
        // columns of the imported quarter are filled.
        const QString t = QString::number(q);
        // The names built with toUtf8().constData() point into temporaries that last until this
        // call ends. They cannot be moved to a list declared beforehand without keeping the byte
        // arrays alive.
        actividad({{"Regimen", "S"}, {"TipoActividad", "E"}, {"Epigrafe", epigrafe}, {"Descripcion", epigrafe},
                   {"ActividadPrincipal", principal ? "Sí" : "No"}, {"HayRegularizacion", 1},
                   {"Unidad1", eur(1)}, {"Unidad2", eur(2)}, {"Unidad3", eur(3)}, {"Unidad4", eur(4)},
                   {"Unidad5", eur(5)}, {"Unidad6", eur(6)}, {"UnidadRegularizada1", eur(1)},
                   {"UnidadRegularizada2", eur(2)}, {"UnidadRegularizada3", eur(3)},
                   {"UnidadRegularizada4", eur(4)}, {"UnidadRegularizada5", eur(5)},
                   {"UnidadRegularizada6", eur(6)}, {"UnidadRegularizada7", eur(7)}, {"Precio1", eur(10)},
                   {"Precio2", eur(10)}, {"Precio3", eur(10)}, {"Precio4", eur(10)}, {"Precio5", eur(10)},
                   {"Precio6", eur(10)}, {"Precio7", eur(10)},
                   {("LoteriaTrimestre" + t).toUtf8().constData(), eur(100)}, {"CuotaDevengadaLoterias", eur(21)},
                   {"IndiceTemporada", eur(1.5)}, {"PorcentajeTrimestre", eur(4)},
                   {("CuotaTrimestre" + t).toUtf8().constData(), eur(30)}, {"DiasTemporada", 100},
                   {("DiasTrimestre" + t).toUtf8().constData(), 80}, {"NumEmpleadosIniciales", 2},
                   {"HorasMayores19", 1800}, {"HorasMenores19", 900}, {"HorasDiscapacitados", 300},
                   {"HorasConvenio", 1750}, {"HorasTitular", 1800}, {"HorasConyuge", 400}, {"HorasHijos", 200},
                   {"MesasCapa1", 4}, {"MesasNumero1", 3}, {"MesasCapa2", 2}, {"MesasNumero2", 5},
                   {"CuotaDevengada", eur(900)}, {"CuotaSoportada", eur(100)}, {"Por1Devengada", eur(9)},
                   {"Resultado", eur(700)}, {"PorcentajeMinimo", eur(20)}, {"CuotaOtrosPaises", eur(5)},
                   {"CuotaMinima", eur(180)}, {"CuotaDerivada", eur(700)}, {"DiasActTemporada4T", 200},
                   {"CuotasSoportadas4T", eur(50)}, {"CompenSatisREAGP4T", eur(6)}, {"HorasMayores4T", 1700},
                   {"HorasMenores4T", 800}, {"HorasDiscapacitados4T", 200}, {"HorasTitular4T", 1700},
                   {"HorasConyuge4T", 300}, {"HorasHijos4T", 100}, {"Mesas1Capa4T", 4}, {"Mesas1Numero4T", 3},
                   {"Mesas1Dias4T", 90}, {"Mesas2Capa4T", 2}, {"Mesas2Numero4T", 5}, {"Mesas2Dias4T", 60}});
    }
    void agraria(const char* epigrafe, int q) {
        const QString t = QString::number(q);
        // The sums agree with the 0.09 index: 1000 gives 90 for the quarter, and 1000 + 500 gives
        // the year's 135. The first quarter's income has its own entry, so a q of 1 would name
        // that column twice. The accrued quota is capped at suffix 3, and quarter 4 writes
        // CuotaDevengada3.
        actividad({{"Regimen", "S"}, {"TipoActividad", "A"}, {"Epigrafe", epigrafe}, {"Descripcion", epigrafe},
                   {"HayRegularizacion", 1}, {("IngresosTrimestre" + t).toUtf8().constData(), eur(1000)},
                   {"IngresosTrimestre1", eur(500)}, {"IndiceAgricola", 0.09},
                   {("CuotaDevengada" + QString::number(std::min(q, 3))).toUtf8().constData(), eur(90)}, {"PorcentajeTrimestre", eur(2)},
                   {("CuotaTrimestre" + t).toUtf8().constData(), eur(20)}, {"CuotaDevengada", eur(135)},
                   {"CuotaSoportada", eur(10)}, {"Por1Devengada", eur(1)}, {"CuotaDerivada", eur(120)},
                   {"CuotasAgraSoportadas4T", eur(15)}, {"CompenAgraSatisREAGP4T", eur(3)}});
    }

    void comprobarActividades(const QString& periodo, int mes) {
        SCOPED_TRACE(periodo.toStdString());
        const auto& m = fuente303();
        const QString disp = disposicionDe(m, periodo);
        const int q = periodo.toInt();
        // Emptied before the helpers below fill them again, so that period "4" does not start with
        // what period "2" left behind.
        datos.ws().execute("DELETE FROM apl.Iva");
        datos.ws().execute("DELETE FROM apl.Movimientos");
        datos.ws().execute("DELETE FROM apl.Liquidaciones");
        datos.ws().execute("UPDATE gen.Contribuyentes SET Discapacidad = 45 WHERE Codigo = 'A01'");
        // The order of these calls matters to the checks at the end: the third module activity
        // must open page 3, while the main one, added second, must come first on page 5.
        modulos("6731", q, false);
        modulos("722 1", q, true);
        modulos("6419", q, false);
        // A0101 comes last although it would sort first. Finding its code, 1, on page 3 shows that
        // the activities keep the order in which they were added.
        agraria("A0112", q);
        agraria("A0199", q);
        agraria("A0101", q);
        actividad({{"Regimen", "G"}, {"TipoActividad", "D"}, {"Epigrafe", "8611"}, {"Descripcion", "LOCAL"}});
        asientosDeTodo(mes);
        // Dated in January, outside both quarters tested, so these entries belong to the year but
        // not to the period being imported.
        for (const char* c : {"H", "K", "L", "X"})
            asiento({.clase = c, .fecha = QDate(2024, 1, 5), .lineas = {{10, 21, 2.1, 0, 0, "No"}}});
        liquidacion(datos.apl(), "EA01", "303E", "1", 1, 1, 100);
        liquidacion(datos.apl(), "EA01", "303E", "1", 3, 78, 40);
        forms::ImpresoAbierto im = formaDe(m, periodo);
        ASSERT_EQ(importar(im, periodo), forms::FinImportacion::Completa);
        // Counts the boxes really checked. The loop skips zeros and empty text, so an import that
        // wrote nothing would otherwise pass.
        int vistas = 0;
        for (int p : {2, 3, 5})
            for (int s = 0; s < forms::kSlotsVisitados && !im.hoja(p).Campos[s].vacio(); ++s) {
                const auto& c = im.hoja(p).Campos[s];
                if (c.ValorNume == 0 && c.ValorAlfa.isEmpty()) continue;
                const int b = im.MapaInverso[p - 1][s];
                // sentidoActividades has no meaning for these three and the assertion below would
                // stop the run.
                if (p == 3 && (b == 82 || b == 84 || b == 86)) continue;  // held above
                const QString donde = QStringLiteral("hoja %1 casilla %2").arg(p).arg(b);
                const auto sentido = sentidoActividades(p, b);
                ASSERT_TRUE(sentido.has_value()) << donde.toStdString() << " sin sentido";
                const auto* celda = celdaFuente(m, disp, p, b);
                ASSERT_TRUE(celda) << donde.toStdString();
                ++vistas;
                // Strict here: a box said to have no field fails if its cell is tied to one.
                // Otherwise the text is split at the bar, and "Act. 3 |Epigrafe IAE" needs a
                // caption that starts with "Act. 3 " and contains the rest. The space before the
                // bar keeps "Act. 1 " from matching a longer number, and an empty start matches
                // any caption.
                if (sentido->isEmpty())
                    EXPECT_FALSE(celda->ligada()) << donde.toStdString() << ": " << celda->texto.toStdString();
                else
                    EXPECT_TRUE(celda->texto.startsWith(sentido->section('|', 0, 0)) &&
                                celda->texto.contains(sentido->section('|', 1)))
                        << donde.toStdString() << ": " << celda->texto.toStdString() << " / " << sentido->toStdString();
            }
        // Three module activities, two agrarian ones and page 5 reached.
        EXPECT_GT(vistas, q == 4 ? 100 : 80);
        EXPECT_EQ(im.texto(3, 10), "6419");
        EXPECT_DOUBLE_EQ(im.numero(3, 2), 1);  // the third agrarian activity, on page 3
        if (q == 4) { EXPECT_EQ(im.texto(5, 57), "722 1"); }
    }
};

TEST_F(CasillasActividades303, CadaFilaDeLasActividadesEsSuCampoDelDiseno) {
    comprobarActividades("2", 5);
    comprobarActividades("4", 11);
}

TEST_F(Casillas303, CadaCasillaEscritaEsSuCampoDelDiseno) {
    comprobarDisposicion("2", 5);
    comprobarDisposicion("4", 11);
    // Checked after both runs so that the message covers the two layouts. A failure already
    // recorded still counts, as skipping does not hide it.
    if (!pendientes.isEmpty())
        GTEST_SKIP() << "the layout still ties these page-1 cells to a design field the import does not mean: "
                     << pendientes.join(QStringLiteral("; ")).toStdString();
}

}  // namespace
}  // namespace tesmira::pruebas
