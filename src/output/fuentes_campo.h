#pragma once
// Inside the placement: what one field's placement knows while it finds its value,
// and the table of special sources. Only colocar_campos.cpp and fuentes_campo.cpp
// include this.
#include <stdexcept>
#include <utility>

#include <QString>
#include <QVarLengthArray>

#include "output/colocar_campos.h"

namespace tesmira::output::detalle {

// A placement error: the message the user reads, with the error number it is
// reported under.
class FalloColocacion : public std::runtime_error {
public:
    FalloColocacion(long numero, const QString& mensaje)
        : std::runtime_error(mensaje.toStdString()), numero_(numero), mensaje_(mensaje) {}
    long numero() const { return numero_; }
    const QString& mensaje() const { return mensaje_; }

private:
    long numero_;
    QString mensaje_;
};

inline constexpr long kErrSubindice = 9;
inline constexpr long kErrTipos = 13;
inline constexpr long kErrDesbordamiento = 6;

struct Colocacion {
    CampoDiseno& d;
    const EntornoColocacion& entorno;
    int hoja = 0;        // the page being built
    int hojaOrigen = 0;  // the page the boxes are read on
    QString& registro;
    int& marca;
    const QString& formato;
    const QString& modelo;
    int modo = 0;
    QString& marca193;
    int indice = 0;  // the descriptor's line on the page
    // Set by a source that ends the placement itself.
    bool terminada = false;

    const forms::ImpresoAbierto& impreso() const;
    // The cell of box `casilla` of page `p`; a box the page lacks is an error.
    const forms::CampoImpreso& celda(int p, int casilla) const;
    double numero(int p, int casilla) const { return celda(p, casilla).ValorNume; }
    QString texto(int p, int casilla) const { return celda(p, casilla).ValorAlfa; }
    bool tieneTexto(int p, int casilla) const { return !texto(p, casilla).trimmed().isEmpty(); }

    // The box: `Casilla` on the source page.
    const forms::CampoImpreso& caja() const { return celda(hojaOrigen, d.Casilla); }
    double numeroCaja() const { return caja().ValorNume; }
    QString textoCaja() const { return caja().ValorAlfa; }
    bool cajaConTexto() const { return !textoCaja().trimmed().isEmpty(); }
    // The second box: `CasillaAuxiliar` on the source page; absent below 1, when
    // it reads "" and 0.
    bool haySegunda() const { return d.CasillaAuxiliar >= 1; }
    QString textoSegunda() const { return haySegunda() ? texto(hojaOrigen, d.CasillaAuxiliar) : QString(); }
    double numeroSegunda() const { return haySegunda() ? numero(hojaOrigen, d.CasillaAuxiliar) : 0; }
    bool segundaConTexto() const { return !textoSegunda().trimmed().isEmpty(); }

    // A column of the current taxpayer (or partner) row, as text.
    QString contribuyente(const char* columna) const;
    QString socio(const char* columna) const;

    // The value is then formatted as a whole number ("#").
    void formatoEntero() { d.CodigoOrigen = QStringLiteral("C001"); }
    void claseN() { d.ClaseValor = QStringLiteral("N"); }

    // Writes `n` characters of `valor` over the record from `desde` (from 0), in
    // place; a placement that fails puts back what it overwrote.
    void poner(qsizetype desde, qsizetype n, const QString& valor);
    void deshacer();
    QVarLengthArray<std::pair<qsizetype, QString>, 4> sobrescrito{};
};

// A number as the program writes it into a text: exact, decimal comma, no grouping.
QString numeroComoTexto(double v);
// The first pair of adjacent blanks, if any, reduced to one.
QString reducirPrimerDobleBlanco(QString t);

// The value of the special source `codigo`; empty for a code without a rule.
QString ValorFuente(const QString& codigo, Colocacion& c);

}  // namespace tesmira::output::detalle
