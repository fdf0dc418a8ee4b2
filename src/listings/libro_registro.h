#pragma once
// The scratch book table LibroRegistro of the scratch database: every book
// listing writes its rows there under the run's Id and its report or workbook
// reads that run's rows back in Contador order.
#include <array>
#include <functional>
#include <optional>
#include <vector>

#include <QString>
#include <QStringList>
#include <QTime>

#include "platform/db/basedatos.h"

namespace tesmira::listados {

inline constexpr const char* kLibroRegistro = "LibroRegistro";

// Positions of the table's columns, in its order.
enum ColumnaLibro : int {
    kId, kContador, kFecha, kFechaFactura, kNumero, kSerieFactura, kNumeroFactura, kNifClienteProveedor,
    kNombreClienteProveedor, kImporteFactura, kBaseImponible, kPorcentajeIva, kCuotaIva, kIvaDeducible,
    kPorcentajeEquiva, kCuotaEquivalencia, kConcepto, kComentario, kRetencion,
    kImporte1, kImporte15 = kImporte1 + 14,
    kFechaCobroCriterioCaja, kClaveCriterioCaja, kImporteCriterioCaja, kMedioCriterioCaja, kCuentaCriterioCaja,
    kCodigoPais, kNumConcepto, kTotalBI,
    kColumnasLibro
};

// The definition the table is created with (no index).
db::TableDef DefinicionLibroRegistro();

// (Re)creates the table in the scratch database: an old one is dropped first;
// one that cannot be dropped is kept with its rows. True when the table exists
// afterwards; false after an error the user did not retry (already reported).
bool CrearLibroRegistro(db::Database& temp);
bool CrearLibroRegistro();  // on DbTemp

// The key of one run: seconds since midnight with two decimals ("45296.12").
QString IdEjecucion(const QTime& hora = QTime::currentTime());

// One row; a Null value is a column the listing does not write. kContador is
// numbered by the table and ignored here.
using FilaLibro = std::array<db::Value, kColumnasLibro>;

// Writes rows one at a time, as a listing makes them, in one transaction of
// the scratch database's workspace: begun here, committed by terminar(), rolled
// back when the writer goes before that (an error thrown on the way).
class EscritorLibroRegistro {
public:
    explicit EscritorLibroRegistro(db::Database& temp);
    ~EscritorLibroRegistro();
    EscritorLibroRegistro(const EscritorLibroRegistro&) = delete;
    EscritorLibroRegistro& operator=(const EscritorLibroRegistro&) = delete;
    void operator()(const FilaLibro& f);
    void terminar();

private:
    db::Database& temp_;
    QString sql_;
    std::vector<int> columnas_;
    bool conContador_ = false;
    bool numeracionPropia_ = false;  // the counter's upkeep set aside for the run
    std::int64_t contador_ = 0;
    db::Params p_;
    bool abierta_ = false;
};

// Where a listing hands each row it makes.
using SalidaFilas = std::function<void(const FilaLibro&)>;

// Writes the rows with one EscritorLibroRegistro: all or none.
void EscribirLibroRegistro(db::Database& temp, const std::vector<FilaLibro>& filas);

// The steps every book run shares, each with the retry of the listing routine
// `rutina`. What a run does when one fails has been told to the user already.
enum class Seleccion { Filas, Vacia, Fin };
// Fetches the book's movements from DbApl. Vacia: nothing between the limits,
// and "No existen registros entre los límites seleccionados." has been shown.
Seleccion SeleccionarMovimientos(const QString& rutina, const std::function<db::Recordset(db::Database&)>& consulta,
                                 db::Recordset& movimientos);
// Creates the scratch book and writes the rows `filas` makes of the movements
// (read from the first) under a new run Id, which it returns; nullopt after an
// error not retried. The movements are closed once written.
std::optional<QString> LlenarLibroRegistro(
    const QString& rutina, db::Recordset& movimientos,
    const std::function<std::vector<FilaLibro>(db::Recordset&, const QString& id)>& filas);
// The same for a listing that hands its rows to `salida` one by one as it
// makes them, so that no run holds all its rows at once.
std::optional<QString> LlenarLibroRegistro(
    const QString& rutina, db::Recordset& movimientos,
    const std::function<void(db::Recordset&, const QString& id, const SalidaFilas& salida)>& filas);
// NIF and full name of the taxpayer for the headings (blank when not found);
// false after an error not retried.
bool DatosContribuyente(const QString& codigo, const QString& rutina, QString& nif, QString& nombre);

}  // namespace tesmira::listados
