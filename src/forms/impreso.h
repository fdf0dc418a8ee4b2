#pragma once
// The open return in memory: its pages of cell slots, the maps between official
// box numbers and slots, the formula and help lists, and the few values the page
// engine and the importers share. One instance, owned by the forms panel and
// passed by reference; nothing here reads a widget.
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include <QDate>
#include <QHash>
#include <QString>

#include "platform/db/valor.h"
#include "platform/text/moneda.h"

namespace tesmira::db {
class Recordset;
}

namespace tesmira::forms {

inline constexpr int kMaxHojas = 61;
inline constexpr int kSlotsHoja = 201;     // slots 0..200
inline constexpr int kSlotsVisitados = 200;  // walks never go past slot 199
inline constexpr int kMaxCasilla = 200;
inline constexpr int kMaxEntradasLista = 1601;  // 0..1600
// A box the page does not define.
inline constexpr std::int16_t kSinCasilla = -1;
// ImporteAcumulado303 when the import found nothing.
inline constexpr std::int64_t kSinAcumulado303 = 999999;

struct CampoImpreso {
    QString TipoCampo;  // "" = no cell: the page ends here
    double ValorNume = 0;
    QString ValorAlfa;
    std::int16_t NumCar = 0;
    bool Accesible = false;
    std::int16_t IndiceCalculo = -1;  // into ListaCalculos
    std::int16_t PCurrX = 0;
    std::int16_t PCurrY = 0;
    std::int16_t PAncho = 0;
    std::int16_t PAlto = 0;
    std::int16_t IndiceAyuda = -1;  // into ListaAyudas

    bool vacio() const { return TipoCampo.isEmpty(); }
    bool tieneCalculo() const { return IndiceCalculo >= 0; }
};

struct HojaImpreso {
    std::array<CampoImpreso, kSlotsHoja> Campos;
};

// One bracket of a progressive scale.
struct TramoEscala {
    Moneda Base;
    Moneda Cuota;
    Moneda Porcentaje;
    Moneda Reserva;
};

// A term of an arithmetic formula, parsed once.
struct TerminoFormula {
    char operador = 0;
    std::int16_t hoja = 0;
    std::int16_t casilla = 0;
};

// A formula text broken into what the pass needs on every keystroke.
struct CalculoCompilado {
    char clase = 0;            // 'D', 'C', 'F', 'E' or another letter
    QString cuerpo;            // the text from its third character
    bool sinNegativos = false; // "F=" with leading "N"
    std::vector<TerminoFormula> terminos;  // "F=" only
    bool terminosValidos = false;          // every term well formed
    int funcion = -1;          // "E=" three-digit code, -1 when not a number
};

class ImpresoAbierto {
public:
    ImpresoAbierto();

    // Pages 1..P (Hojas[0] is page 1).
    std::vector<HojaImpreso> Hojas;
    // [page - 1][box] → slot, kSinCasilla when the page does not define the box.
    std::vector<std::array<std::int16_t, kSlotsHoja>> MapaCampos;
    // [page - 1][slot] → box.
    std::vector<std::array<std::int16_t, kSlotsHoja>> MapaInverso;
    std::vector<QString> ListaCalculos;
    std::vector<QString> ListaAyudas;
    // Rows in ascending Base, plus one spare zero row; empty = no scale loaded.
    std::vector<TramoEscala> EscalaImpreso;
    Moneda ImporteAcumulado303 = Moneda::desdeEntero(kSinAcumulado303);
    bool HojaRecienPresentada = false;
    std::int16_t ActividadCeutaMelilla = 0;

    int numHojas() const { return static_cast<int>(Hojas.size()); }
    // Fresh structures at their largest size: 61 empty pages, every map entry
    // undefined, both lists with 1601 empty entries.
    void reiniciar();
    // Keeps pages 1..p and the first entries of each list.
    void recortar(int hojas, int calculos, int ayudas);
    // Releases the return (the panel closing).
    void liberar();

    // Page p (1-based); error 9 when the return lacks it.
    HojaImpreso& hoja(int p);
    const HojaImpreso& hoja(int p) const;
    // The cell carrying box `casilla` of page `p`; nullptr when the page does
    // not define it. Error 9 when the return lacks the page or the box is
    // outside 0..200.
    CampoImpreso* celda(int p, int casilla);
    const CampoImpreso* celda(int p, int casilla) const;
    // Reading through a reference: an undefined box reads 0 and "".
    double numero(int p, int casilla) const;
    QString texto(int p, int casilla) const;

    // The cell's formula, parsed; nullptr for a cell without formula.
    const CalculoCompilado* calculo(const CampoImpreso& c) const;

private:
    // Parsed formulas, kept beside ListaCalculos and checked against it.
    mutable std::vector<std::shared_ptr<CalculoCompilado>> compilados_;
    mutable std::vector<QString> fuentes_;
};

// A reference PPCCC (page, box). Error 13 for a text that is not one.
struct ReferenciaCasilla {
    int hoja = 0;
    int casilla = 0;
    // The five characters of a formula term.
    static ReferenciaCasilla leer(const QString& texto);
    // A function argument: its first two characters and its last three.
    static ReferenciaCasilla argumento(const QString& texto);
};

CalculoCompilado compilarCalculo(const QString& formula);

// One fetched row of a table, read by column name (any case). An unknown
// column or a Null reads "".
class FilaDatos {
public:
    FilaDatos() = default;
    // The current row of the recordset; an empty row when it has none.
    static FilaDatos desde(const db::Recordset& rs);
    void poner(const QString& columna, const db::Value& valor);
    bool contiene(const QString& columna) const;
    QString texto(const QString& columna) const;
    bool vacia() const { return valores_.isEmpty(); }

private:
    QHash<QString, db::Value> valores_;
};

// What the engine needs of the panel's state; the panel fills it from its
// controls and its positioned recordsets before loading or recalculating.
struct ContextoImpreso {
    QString EtiquetaModelo;  // the panel's tag: period kind letter + model ("T303")
    QString Modelo;          // model code, three characters ("303")
    QString Periodo;         // the period kept in the code label's tag
    QString TipoDeclarante;  // the message picture's tag: "E" or "S"
    QString Clave;           // taxpayer code, or the partner's NIF
    QString Seleccion;       // the panel's public selection text
    FilaDatos Contribuyente; // current row of the taxpayers
    FilaDatos Socio;         // current row of the partners
    QDate Hoy;               // invalid: the computer's date

    QDate hoy() const { return Hoy.isValid() ? Hoy : QDate::currentDate(); }
    // The declarant's record: the partner's for "S".
    const FilaDatos& declarante() const { return TipoDeclarante == QLatin1String("S") ? Socio : Contribuyente; }
    // Liquidaciones keys.
    QString codigo() const { return TipoDeclarante + Clave; }
    QString modeloE() const { return Modelo + QLatin1Char('E'); }
    // Monthly VAT filer; a blank counts as quarterly.
    bool ivaMensual() const;
    bool ivaTrimestral() const;
};

}  // namespace tesmira::forms
