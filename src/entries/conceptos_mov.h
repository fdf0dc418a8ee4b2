#pragma once
// The taxpayer's twenty income and twenty expense concepts as the entry window
// holds them: loaded per taxpayer, applied to an entry, written back on request.
#include <array>
#include <QString>
#include <QStringList>

#include "maintenance/modelo_campos.h"
#include "platform/db/basedatos.h"

namespace tesmira::entries {

struct ConceptoMov {
    QString DescripcionIngreso, DescripcionGasto, RentaIngreso, RentaGasto, IVAIngreso, IVAGasto, Ingreso347,
        Gasto347;
};

// Elements 1..20 (0 unused).
using ConceptosMov = std::array<ConceptoMov, 21>;

inline constexpr int kMaxConceptoGasto = 20;
inline constexpr int kMaxConceptoIngreso = 13;

// The copy of the taxpayer's row; without a row, empty descriptions and every flag "Sí".
ConceptosMov LlegirConceptos(db::Database& apl, const QString& codigo);
// Writes the copy into the taxpayer's row; adds none when every description is empty.
void GrabarConceptos(db::Database& apl, const QString& codigo, const ConceptosMov& conceptos);

// Applies the concept of field 7 to the entry (description, the three flags on the
// five lines, rate 0 on exempt lines); nothing for a mirrored intra-community entry.
void AsignaCon(mnt::ModeloCampos& m, const ConceptosMov& conceptos, qint64 numAdqMostrado);

// Items "NN-  description" of the entry's kind (income lists stop after 13 items).
QStringList CargarListaConceptos(const ConceptosMov& conceptos, bool esGasto);
// Items "NN-  description" of every entry 1..hasta with a description on that side.
QStringList ListaConceptos(const ConceptosMov& conceptos, bool esGasto, int hasta);

// Enter in field 7: the number is refused (message), applied, or names no concept
// yet (question whether to create one).
struct PasoConcepto {
    enum class Tipo { Rechazado, Aplicado, PreguntarAlta } tipo = Tipo::Aplicado;
    QString texto;  // the message or the question
};
PasoConcepto ElegirNumeroConcepto(mnt::ModeloCampos& m, const ConceptosMov& conceptos, qint64 numAdqMostrado);
// The answer to the creation question: "Sí" sets GraConcep, "No" empties field 7.
void ResponderAltaConcepto(mnt::ModeloCampos& m, bool si, int& graConcep);
// Enter in field 8: names a concept that had no description (never renames one).
void TeclearDescripcionConcepto(const mnt::ModeloCampos& m, ConceptosMov& conceptos);

// Whether field 4 holds an expense.
bool EsGasto(const mnt::ModeloCampos& m);

}  // namespace tesmira::entries
