/*
 * Builds the field bindings of a maintenance window on request. Most windows have a static table
 * of rows, found by name through kTablas and converted row by row; the concepts window is so
 * regular that its 200 bindings are generated instead. Both ways end in DefineCampo, with "@" as
 * the list text of a field without a list.
 */
#include "maintenance/diccionario.h"

#include <algorithm>
#include <span>

#include "maintenance/diccionario_datos.h"

namespace tesmira::mnt {

namespace {

// The count is held by address because it is defined in another source file: it is read only when
// a window is asked for, so the order in which the files initialise does not matter.
struct TablaVentana {
    const char* ventana;
    const FilaDiccionario* filas;
    const std::size_t* n;
};

// A window with a table must have its row here to be both listed and found; the row order is the
// order VentanasDiccionario reports.
const TablaVentana kTablas[] = {
    {"EntradaDatos", datos::kEntradaDatos, &datos::kEntradaDatosN},
    {"ModulosEmpre", datos::kModulosEmpre, &datos::kModulosEmpreN},
    {"RegulaModulos", datos::kRegulaModulos, &datos::kRegulaModulosN},
    {"IVA", datos::kIva, &datos::kIvaN},
    {"IGIC", datos::kIgic, &datos::kIgicN},
    {"Regula", datos::kRegula, &datos::kRegulaN},
    {"RegulaIGIC", datos::kRegulaIgic, &datos::kRegulaIgicN},
    {"Epigrafes", datos::kEpigrafes, &datos::kEpigrafesN},
    {"Directa", datos::kDirecta, &datos::kDirectaN},
    {"Agrarias", datos::kAgrarias, &datos::kAgrariasN},
    {"BInversion", datos::kBInversion, &datos::kBInversionN},
    {"Socios", datos::kSocios, &datos::kSociosN},
    {"Representantes", datos::kRepresentantes, &datos::kRepresentantesN},
    {"Perceptores", datos::kPerceptores, &datos::kPerceptoresN},
    {"CliPro", datos::kCliPro, &datos::kCliProN},
    {"ImportesTrimestrales", datos::kImportesTrimestrales, &datos::kImportesTrimestralesN},
};

// Kept out of kTablas because it has no row table, so both public functions handle it by hand.
const QLatin1String kConceptos("Conceptos");

DefinicionCampo definicion(const FilaDiccionario& f) {
    const QString lista = f.lista ? EspecLista::deCatalogo(QString::fromLatin1(f.cabecera),
                                                           QString::fromLatin1(f.lista)).texto()
                                  : QStringLiteral("@");
    // The column name alone is read as UTF-8, so accented column names must be stored that way in
    // the tables.
    return DefineCampo(f.ayuda, f.indice, QString::fromUtf8(f.columna), QString::fromLatin1(f.tipo), lista);
}

// Concepts: ten columns per concept number i = 1..20, the number written after
// the stem. The two key lists are the only ones with a fixed width, which turns on
// the prefix look-ups of that window.
QList<DefinicionCampo> camposConceptos() {
    struct Bloque {
        const char* tallo;
        int desplazamiento;  // index = i + desplazamiento
        const char* tipo;
        const char* cabecera;
        const char* lista;
    };
    // Each block covers 20 consecutive indices, and together they fill 0 to 199 without overlap.
    // For i = 3, RentaIngreso3 gets 3 + 19 = 22 and ClaveGasto3 gets 3 + 179 = 182.
    static const Bloque kBloques[] = {
        {"DescripcionIngreso", -1, "A15  ", nullptr, nullptr},
        {"RentaIngreso", 19, "LA2  ", "****02", "SINO"},
        {"IVAIngreso", 39, "LA2  ", "****03", "EXENTO"},
        {"347Ingreso", 59, "LA2  ", "****02", "SINO"},
        {"ClaveIngreso", 79, "LA3  ", "800009", "CLAVEINGRESO"},
        {"DescripcionGasto", 99, "A15  ", nullptr, nullptr},
        {"RentaGasto", 119, "LA2  ", "****02", "SINO"},
        {"IVAGasto", 139, "LA2  ", "****03", "EXENTO"},
        {"347Gasto", 159, "LA2  ", "****02", "SINO"},
        {"ClaveGasto", 179, "LA3  ", "700010", "CLAVEGASTO"},
    };
    QList<DefinicionCampo> r;
    for (int i = 1; i <= 20; ++i) {
        for (const Bloque& b : kBloques) {
            const QString lista = b.lista ? EspecLista::deCatalogo(QString::fromLatin1(b.cabecera),
                                                                   QString::fromLatin1(b.lista)).texto()
                                          : QStringLiteral("@");
            r.append(DefineCampo(0, i + b.desplazamiento, QString::fromLatin1(b.tallo) + QString::number(i),
                                 QString::fromLatin1(b.tipo), lista));
        }
    }
    // The loops produce 0, 20, 40 and so on for the first concept, so sorting is what gives index
    // order. No index repeats, so an unstable sort is enough.
    std::sort(r.begin(), r.end(), [](const DefinicionCampo& a, const DefinicionCampo& b) { return a.indice < b.indice; });
    return r;
}

}  // namespace

QStringList VentanasDiccionario() {
    QStringList r;
    for (const TablaVentana& t : kTablas) r << QString::fromLatin1(t.ventana);
    r << kConceptos;
    return r;
}

QList<DefinicionCampo> DefineCamposMnt(const QString& ventana) {
    if (ventana == kConceptos) return camposConceptos();
    for (const TablaVentana& t : kTablas) {
        if (ventana != QLatin1String(t.ventana)) continue;
        QList<DefinicionCampo> r;
        // Rows are taken as they stand, without sorting: the tables themselves must be written in
        // index order.
        for (const FilaDiccionario& f : std::span(t.filas, *t.n)) r.append(definicion(f));
        return r;
    }
    return {};
}

}  // namespace tesmira::mnt
