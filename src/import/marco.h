#pragma once
// What the importers share: the databases they read, how a period becomes a
// selection of entries, the earlier returns stored in Liquidaciones, the
// partner share, the signature block and the box accumulator. Every write goes
// through the open form's (page, box) cells: a box the form lacks is not written.
#include <functional>
#include <initializer_list>
#include <optional>
#include <vector>

#include <QDate>
#include <QString>
#include <QStringList>

#include "forms/impreso.h"
#include "platform/db/basedatos.h"
#include "platform/text/moneda.h"

namespace tesmira::import {

// The databases an import reads; by default the shell's, and the previous
// year's "QOR23.MDB" in the data folder.
struct BasesImportacion {
    db::Database* gen = nullptr;
    db::Database* apl = nullptr;
    std::optional<QString> rutaAnterior;  // nullopt: the data folder's
};
void ponerBasesImportacion(const BasesImportacion& b);
db::Database& baseGen();
db::Database& baseApl();
QString rutaEjercicioAnterior();

inline const QString kModuloImportar = QStringLiteral("Rutinas Impreso");
inline const QString kRutinaImportar = QStringLiteral("ICargarValImportar()");
// The title of the importers' messages.
inline const QString kTituloImportacion = QStringLiteral("Importación");

// The message that ends an import with nothing to import.
void AvisarSinDatos();

// A period as a selection of months. Quarters "1".."4" (and "01".."04" unless
// two digits are months); any other two digits "01".."12" a month.
struct PeriodoImportacion {
    int trimestre = 0;      // 1..4 for a quarter, 0 for a month
    int mes = 0;            // 1..12 for a month
    std::vector<int> meses; // empty: no period the entries can be selected by
    QString anterior;       // "*" for the first period of the year
    bool valido() const { return !meses.empty(); }
    bool primero() const { return anterior == QLatin1String("*"); }
    // The quarter the period falls in.
    int trimestreDelAnio() const { return trimestre ? trimestre : (mes + 2) / 3; }
    // The last month of the period.
    int ultimoMes() const { return meses.empty() ? 0 : meses.back(); }
};
PeriodoImportacion PeriodoDeImportacion(const QString& periodo, bool dosCifrasSonMeses);

// The condition selecting the period's entries of Movimientos (by the month of
// Fecha, or of the collection date for cash accounting); its values are appended
// to `p`.
QString FiltroPeriodo(const PeriodoImportacion& periodo, db::Params& p);

enum class Signo { Positivo, Negativo, NoPositivo, Cualquiera };
// How the stored model is compared: whole ("303E"), or by its first three characters ("130").
enum class Modelo { Entero, TresPrimeros };
// Sum of ValorNume of the stored rows of a return: key (kind + code), model as
// stored ("303E"), periods (empty: any), page, boxes and a sign; nullopt when no row matches.
std::optional<Moneda> SumaLiquidaciones(db::Database& base, const QString& clave, const QString& modeloE,
                                        const QStringList& tipos, int hoja, std::initializer_list<int> casillas,
                                        Signo signo, Modelo comparar = Modelo::Entero);

// An amount of the entity as the partner's part: rounded to cents.
Moneda AplicarParticipacion(Moneda importe, Moneda participacion);

// Writing through the form's addresses; false when the form lacks the box. A
// text longer than its cell is cut to it.
bool EscribirNumero(forms::ImpresoAbierto& f, int hoja, int casilla, double valor);
bool EscribirTexto(forms::ImpresoAbierto& f, int hoja, int casilla, const QString& texto);

// The place, date and account of signing, and the model's other fixed boxes,
// on page 1. The account is the taxpayer's at share 100, otherwise the partner's.
void EscribirFirma(forms::ImpresoAbierto& f, const QString& modelo, const forms::FilaDatos& contribuyente,
                   const forms::FilaDatos& socio, Moneda participacion, const QDate& hoy);

// The taxpayer's row of Contribuyentes (empty when missing), with the columns the
// importers use.
forms::FilaDatos LeerContribuyente(const QString& codigo);
// The partner of an entity by its NIF (empty when missing), with the bank columns.
forms::FilaDatos LeerSocio(const QString& codigo, const QString& nif);

// Runs `leer` in one read transaction of the year database through the error
// reporter, `tabla` naming what is being read (`leer` may change it as it goes
// on); a retry runs it again. False when the user gave up: nothing read may then
// be used.
bool LeerParaImportar(std::optional<QString>& tabla, const std::function<void()>& leer);

// A column of a fetched row as an amount (0 when empty or not a number) and as text.
Moneda ImporteDe(const forms::FilaDatos& fila, const QString& columna);
Moneda ImporteDe(const forms::FilaDatos& fila, const char* columna);
QString TextoDe(const forms::FilaDatos& fila, const char* columna);

// The taxpayer's representatives with a class, in table order.
std::vector<forms::FilaDatos> LeerRepresentantes(const QString& codigo);
// "Nombre Apellido1 Apellido2", without the leading name when it is empty.
QString NombreRepresentante(const forms::FilaDatos& representante);
// A natural-person representative on page 1, each box as the model places it.
struct CasillasRepresentante {
    int nif, nombre, siglas, domicilio, numero, escalera, piso, puerta, telefono, poblacion, provincia, codigoPostal;
};
void EscribirRepresentanteFisico(forms::ImpresoAbierto& f, const forms::FilaDatos& representante,
                                 const CasillasRepresentante& c);

// Amounts by box number, added exactly, written to page 1 at the end.
class AcumuladorCasillas {
public:
    explicit AcumuladorCasillas(int maximo) : v_(static_cast<size_t>(maximo) + 1) {}
    Moneda& operator[](int casilla) { return v_.at(static_cast<size_t>(casilla)); }
    Moneda operator[](int casilla) const { return v_.at(static_cast<size_t>(casilla)); }
    int maximo() const { return static_cast<int>(v_.size()) - 1; }
    // Boxes desde..hasta of the page; `marcar` also sets the override mark on
    // every box written with a value other than 0.
    void escribir(forms::ImpresoAbierto& f, int hoja, int desde, int hasta, bool marcar) const;

private:
    std::vector<Moneda> v_;
};


// The taxpayer's row with every column (no row when missing).
db::Recordset AbrirContribuyente(const QString& codigo);
// A query of the year database on one table of one code: `sql` names the table as
// %1 and the code as its one parameter.
db::Recordset ConsultaCodigo(const QString& sql, const QString& tabla, const QString& codigo);

}  // namespace tesmira::import
