#pragma once
// Corrective indices of a business-module activity: the captions of the
// "Datos previos" dialog that depend on the heading, the reading of its answers
// into DatosPrevios, and the rules that turn those facts into the special,
// small-size, season and start-of-activity indices of the module window.
#include <array>
#include <optional>

#include <QList>
#include <QString>

#include "maintenance/modelo_campos.h"

namespace tesmira::act {

// Inhabitant options OpNumH 0..5 and whether the raft options are enabled.
struct OpcionesIndices {
    std::array<QString, 6> habitantes;
    std::array<bool, 6> habitantesVisibles{};
    bool bateas = false;
};
OpcionesIndices AsignarOpLiterales(const QString& epigrafe);

// The dialog's answers: Cmp(0), Cmp(1), ChOp(0..2) and the selected option of
// OpNumV, OpNumH, OpNumB (nullopt: none selected).
struct RespuestasIndices {
    QString anoInicio;
    QString personas;
    bool ceutaMelilla = false;
    bool local = false;
    bool capacidadCarga = false;
    std::optional<int> vehiculos;
    std::optional<int> habitantes;
    std::optional<int> bateas;
};

// The taxpayer's facts the rules use.
struct DatosContribuyente {
    bool sociedadCivil = false;
    long long discapacidad = 0;
};
// From fields 27 and 38 of the taxpayer window when it is open, otherwise from
// the taxpayer's row.
DatosContribuyente DatosContribuyenteIndices(const QString& codigo);

// The index rules: writes fields 6 or 7 (0 when blank), 38, 41, 42, 43 of the
// module window from DatosPrevios. Answers the fields whose text changed, in the
// order written, so that the window runs its change handler once for each.
QList<int> calcularIndices(mnt::ModeloCampos& campos, const std::array<QString, 8>& datosPrevios, bool sociedadCivil,
                           long long discapacidad);

// Reads the answers into DatosPrevios and runs the rules.
QList<int> GuardarValores(const RespuestasIndices& respuestas, mnt::ModeloCampos& campos,
                          std::array<QString, 8>& datosPrevios, bool sociedadCivil, long long discapacidad);

}  // namespace tesmira::act
