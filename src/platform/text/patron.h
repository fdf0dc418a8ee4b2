#pragma once
// Number and date patterns read once and applied to many values: a listing
// formats every cell of a column with the same pattern. The results are those
// of formatear and formatearFecha, which are built on these.
#include <memory>
#include <vector>

#include <QDate>
#include <QString>

#include "platform/text/moneda.h"

namespace tesmira::texto {

class PatronNumero {
public:
    explicit PatronNumero(const QString& patron);
    ~PatronNumero();
    PatronNumero(PatronNumero&&) noexcept;
    PatronNumero& operator=(PatronNumero&&) noexcept;

    QString operator()(Moneda valor) const;
    QString operator()(double valor) const;
    // The value rounded half away from zero to `decimales` first, as formatting it
    // with "0.00…" and reading that text back would, without the round trip.
    QString redondeado(double valor, int decimales) const;

    struct Datos;

private:
    std::unique_ptr<Datos> d_;
};

// The parsed pattern, kept for the thread: a writer formats thousands of values
// with a handful of patterns.
const PatronNumero& patronNumero(const QString& patron);

class PatronFecha {
public:
    explicit PatronFecha(const QString& patron);
    ~PatronFecha();
    PatronFecha(PatronFecha&&) noexcept;
    PatronFecha& operator=(PatronFecha&&) noexcept;

    // "" for an invalid date.
    QString operator()(const QDate& fecha) const;

    struct Pieza;

private:
    std::vector<Pieza> piezas_;
};

}  // namespace tesmira::texto
