#pragma once
// What every listing shares: the module title its errors go under, the side a
// limits dialog chose, the answer of a limits dialog, the progress notice and
// the order in which a listing report is shown.
#include <functional>
#include <optional>

#include <QDate>
#include <QElapsedTimer>
#include <QString>
#include <QStringList>

namespace tesmira::report {
class Report;
}

namespace tesmira::listados {

extern const QString kRutinasImpreso;  // "Rutinas Impreso"
inline constexpr int kEjercicio = 2024;

// "I" issued / sales / income, "G" received / purchases / expenses, "C"
// customers, "P" suppliers; "" before a dialog chose.
extern QString LadoListado;

// The answer of a limits dialog: its fields joined by "|" ("" = cancelled).
class ResultadoLimites {
public:
    ResultadoLimites() = default;
    explicit ResultadoLimites(QStringList campos) : campos_(std::move(campos)) {}
    // Split at "|" (TrocearTexto); an empty text gives no fields.
    static ResultadoLimites desdeTexto(const QString& texto);

    QString texto() const { return campos_.join(QLatin1Char('|')); }
    bool vacio() const { return campos_.isEmpty(); }
    int campos() const { return static_cast<int>(campos_.size()); }
    // "" for a field the answer lacks.
    QString campo(int i) const { return i >= 0 && i < campos_.size() ? campos_[i] : QString(); }

private:
    QStringList campos_;
};

// The answer of the movement books' dialog, field by field.
struct LimitesMovimientos {
    QString codigo;            // 0
    QString tipoActividad;     // 1: "D", "E" or "A"
    long numeroActividad = 0;  // 2: Contador of the activity row
    QDate desde, hasta;        // 3, 4: "dd-mm-2024"
    QString actividad;         // 5: description
    QString concepto;          // 6: number as typed, "" = none
    QString nif;               // 7: "" = none
    long contadorCliPro = 0;   // 8: 0 = none
    QString epigrafe;          // 9
    bool excel = false;        // 10

    ResultadoLimites resultado() const;
    // nullopt when the answer has not the eleven fields or a date is not one.
    static std::optional<LimitesMovimientos> leer(const ResultadoLimites& r);
};

// "dd-mm-2024" of a date of the fiscal year and back (invalid date when not one).
QString TextoFechaLimite(const QDate& d);
QDate FechaLimite(const QString& texto);

// The progress notice of a listing; its label is repainted at most ten times a
// second however often the listing reports.
class ProgresoListado {
public:
    ProgresoListado();  // shows "En proceso ..."
    ~ProgresoListado();  // unloads it
    ProgresoListado(const ProgresoListado&) = delete;
    ProgresoListado& operator=(const ProgresoListado&) = delete;
    void texto(const QString& t);

private:
    QElapsedTimer reloj_;
    bool primero_ = true;
};

// Shows a listing report in the program's order: the page header's run-time texts
// (LbEjer "Ejercicio 2024", LbEmpresa the company name, where the layout has
// them), caption and tag = title, orientation, export formats, window size,
// common look, then the modal preview; `liberar` runs when it is closed (and on
// failure), to close the data the report read.
void MostrarInformeListado(report::Report& informe, const QString& titulo, bool apaisado,
                           const std::function<void()>& liberar);

// Tests replace the modal preview (nullptr restores it).
void ponerPresentadorListados(std::function<void(report::Report&)> presentar);

}  // namespace tesmira::listados
