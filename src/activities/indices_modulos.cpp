/*
 * Derives the corrective indices of a module activity from the heading, the taxpayer's facts and
 * eight stored answers. GuardarValores puts the dialog's answers into the array dp, and
 * calcularIndices then reads dp together with the window's fields, writes the indices and reports
 * which texts changed. An inhabitant option is a bare position whose meaning depends on the
 * heading, so the captions in AsignarOpLiterales and the branches in calcularIndices have to
 * change together.
 */
#include "activities/indices_modulos.h"

#include "activities/modulos_calculo.h"
#include "maintenance/consultas.h"
#include "maintenance/ventana_mnt.h"
#include "platform/text/formato.h"
#include "shell/ajustes.h"

namespace tesmira::act {

namespace {

constexpr int kEpigrafe = 0;
constexpr int kUnidad1 = 6;
constexpr int kUnidad2 = 7;
constexpr int kIndiceEspecial = 38;
constexpr int kDiasTemporada = 39;
constexpr int kIndicePequena = 41;
constexpr int kIndiceTemporada = 42;
constexpr int kIndiceInicio = 43;

const QString kSi = QStringLiteral("Sí");
const QString kNo = QStringLiteral("No");

QString indice(double v) { return TextoNumero(Moneda::desdeDouble(v)); }

}  // namespace

OpcionesIndices AsignarOpLiterales(const QString& epigrafe) {
    const QString e = epigrafe.trimmed();
    OpcionesIndices o;
    if (e == QLatin1String("65941")) {
        o.habitantes = {QStringLiteral("Ninguno"),
                        QStringLiteral("Madrid o Barcelona"),
                        QStringLiteral("Más de 100.000 habitantes"),
                        QStringLiteral("De 5.001 hasta 100.000 habitantes"),
                        QStringLiteral("De 2.001 hasta 5.000 habitantes"),
                        QStringLiteral("Hasta 2.000 habitantes")};
        o.habitantesVisibles.fill(true);
    } else if (e == QLatin1String("7212")) {
        o.habitantes = {QStringLiteral("Ninguno"),
                        QStringLiteral("Más de 100.000 habitantes"),
                        QStringLiteral("De 50.001 hasta 100.000 habitantes"),
                        QStringLiteral("De 10.001 hasta 50.000 habitantes"),
                        QStringLiteral("De 2.001 hasta 10.000 habitantes"),
                        QStringLiteral("Hasta 2.000 habitantes")};
        o.habitantesVisibles.fill(true);
    } else {
        // Here the sizes run from small to large, the reverse of the two lists above: up to 2.000
        // inhabitants is option 1, but option 5 for 65941 and 7212. The last two positions stay
        // empty and hidden.
        o.habitantes = {QStringLiteral("Ninguno"),
                        QStringLiteral("Hasta 2.000 habitantes"),
                        QStringLiteral("De 2.001 hasta 5.000 habitantes"),
                        QStringLiteral("Más de 5.000 habitantes"),
                        QString(),
                        QString()};
        o.habitantesVisibles = {true, true, true, true, false, false};
    }
    o.bateas = e == QLatin1String("---");
    return o;
}

DatosContribuyente DatosContribuyenteIndices(const QString& codigo) {
    DatosContribuyente d;
    // The texts of an open taxpayer window win over the stored row. With no window, and no
    // database or matching row, the defaults stand: no civil partnership and a disability of 0.
    if (mnt::VentanaMnt* e = mnt::EntradaDatos()) {
        d.sociedadCivil = e->texto(27).trimmed() == kSi;
        d.discapacidad = texto::valorEntero(e->texto(38));
        return d;
    }
    db::Database* gen = mnt::basesDatosMnt().gen;
    if (!gen) return d;
    db::Recordset rs = gen->openRecordset(
        QStringLiteral("SELECT SociedadCivil, Discapacidad FROM ") + gen->table(QStringLiteral("Contribuyentes")) +
            QStringLiteral(" WHERE Codigo = ?"),
        {codigo}, db::RecordsetType::Snapshot);
    if (rs.eof()) return d;
    d.sociedadCivil = rs.value(0).toString().trimmed() == kSi;
    d.discapacidad = rs.value(1).toInt();
    return d;
}

QList<int> calcularIndices(mnt::ModeloCampos& c, const std::array<QString, 8>& dp, bool sociedadCivil,
                           long long discapacidad) {
    QList<int> escritos;
    // Compares the text read back after the write, not the argument, so a value the model already
    // shows is not reported. A field the window lacks is skipped.
    auto escribir = [&](int i, const QString& t) {
        if (!c.tieneCampo(i)) return;
        const QString antes = c.texto(i);
        c.ponerTexto(i, t);
        if (c.texto(i) != antes) escritos.append(i);
    };
    const QString epigrafe = c.texto(kEpigrafe).trimmed();
    // The limit is inclusive: 33 already gives the lower start-of-activity figures.
    const bool discapacitado = discapacidad >= 33;

    // Start of activity.
    const long long ano = texto::valorEntero(dp[0]);
    double inicio = 0;
    // A start in the current year gives 0.8 and in the year before 0.9, or 0.6 and 0.7 with the
    // disability; another year leaves 0. A disability of 33 and a start in the previous year give
    // 0.7.
    if (ano == shell::kEjercicio) inicio = discapacitado ? 0.6 : 0.8;
    else if (ano == shell::kEjercicioAnterior) inicio = discapacitado ? 0.7 : 0.9;
    escribir(kIndiceInicio, indice(inicio));

    // Salaried persons: the number the dialog shows (the staff units unless the
    // user typed another) is the one kept and the one the indices read.
    if (c.texto(kUnidad1).trimmed().isEmpty()) escribir(kUnidad1, QStringLiteral("0"));
    if (EsEpigrafePanaderia(epigrafe) && c.texto(kUnidad2).trimmed().isEmpty()) escribir(kUnidad2, QStringLiteral("0"));

    // Small size.
    const long long vehiculos = texto::valorEntero(dp[4]);
    const long long habitantes = texto::valorEntero(dp[6]);
    const long long bateas = texto::valorEntero(dp[7]);
    double pequena = 0;
    // The texts are compared exactly, so a blank dp[3] or dp[5] fails the test and the index stays
    // 0; blank is not the same as No.
    if (!sociedadCivil && dp[3] == kSi && (vehiculos == 0 || vehiculos == 1) && dp[5] == kNo) {
        const Moneda p = texto::valorMoneda(dp[1]);
        // With staff, the inhabitants play no part: 0.01 to 2 persons inclusive give 0.9 and more
        // give 0, so 1.5 gives 0.9 and 3 gives 0. The inhabitant options decide only when the
        // staff is zero.
        if (!p.esCero()) {
            pequena = p >= Moneda::desdeCentimos(1) && p <= Moneda::desdeEntero(2) ? 0.9 : 0;
        } else if (epigrafe == QLatin1String("7212")) {
            pequena = 0;
        } else if (epigrafe == QLatin1String("65941")) {
            // Options 5 and 4 are the two smallest sizes in this heading's list; the general
            // branch below tests 1 and 2 for the same sizes.
            pequena = habitantes == 5 ? 0.7 : habitantes == 4 ? 0.75 : 0.8;
        } else {
            pequena = habitantes == 1 ? 0.7 : habitantes == 2 ? 0.75 : 0.8;
        }
    }
    escribir(kIndicePequena, indice(pequena));

    // Season; it takes the place of the start-of-activity index.
    const long long dias = texto::valorEntero(c.texto(kDiasTemporada));
    double temporada = 0;
    // The bands touch without overlapping: 60 days give 1.5, 61 give 1.35 and 121 give 1.25. Zero
    // days or more than 180 give no season index.
    if (dias >= 1 && dias <= 60) temporada = 1.5;
    else if (dias >= 61 && dias <= 120) temporada = 1.35;
    else if (dias >= 121 && dias <= 180) temporada = 1.25;
    escribir(kIndiceTemporada, indice(temporada));
    // Has to follow the earlier write of the start index, which it overrides. Both writes can
    // change the text, in which case field 43 appears twice in the result.
    if (temporada > 0) escribir(kIndiceInicio, QStringLiteral("0"));

    // Special index by heading.
    double especial = 0;
    if (epigrafe == QLatin1String("---")) {
        // The option numbers are not in order of index: 3 shares 0.9 with 5, and 4 shares 0.95
        // with 6.
        switch (bateas) {
        case 1: especial = 0.75; break;
        case 2: especial = 0.85; break;
        case 3: case 5: especial = 0.9; break;
        case 4: case 6: especial = 0.95; break;
        default: especial = 0;
        }
    } else if (epigrafe == QLatin1String("7212")) {
        switch (habitantes) {
        case 5: especial = 0.75; break;
        case 4: especial = 0.8; break;
        case 3: especial = 0.85; break;
        case 2: especial = 0.9; break;
        case 0: case 1: especial = 1; break;
        default: especial = 0;
        }
    } else if (epigrafe == QLatin1String("7211") || epigrafe == QLatin1String("7213")) {
        especial = vehiculos == 1 ? 0.8 : 0;
    } else if (epigrafe == QLatin1String("722") || epigrafe == QLatin1String("757")) {
        switch (vehiculos) {
        case 1: especial = 0.8; break;
        case 2: especial = 0.9; break;
        case 3: especial = 0.75; break;
        default: especial = 0;
        }
    } else if (epigrafe == QLatin1String("65941")) {
        especial = habitantes == 1 ? 1 : habitantes == 2 ? 0.95 : 0.8;
    }
    // Comes after the heading branches so that vehicle option 4 overrides them: heading 7212 with
    // inhabitant option 5 would give 0.75, but ends at 0.
    if (vehiculos == 4) especial = 0;
    escribir(kIndiceEspecial, indice(especial));
    return escritos;
}

QList<int> GuardarValores(const RespuestasIndices& r, mnt::ModeloCampos& campos, std::array<QString, 8>& dp,
                          bool sociedadCivil, long long discapacidad) {
    dp[0] = r.anoInicio;
    dp[1] = r.personas;
    dp[2] = r.ceutaMelilla ? kSi : kNo;
    dp[3] = r.local ? kSi : kNo;
    dp[5] = r.capacidadCarga ? kSi : kNo;
    // An option group with nothing selected keeps the earlier answer in dp, whereas the five
    // entries above are overwritten on each call.
    if (r.vehiculos) dp[4] = QString::number(*r.vehiculos);
    if (r.habitantes) dp[6] = QString::number(*r.habitantes);
    if (r.bateas) dp[7] = QString::number(*r.bateas);
    return calcularIndices(campos, dp, sociedadCivil, discapacidad);
}

}  // namespace tesmira::act
