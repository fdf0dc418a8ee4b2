/*
 * Declares, for each window with a static binding table, the row array and its row count, which
 * the dictionary pairs by window name to build the field definitions.
 */
#pragma once
// Binding tables of the maintenance windows (diccionario_datos.cpp).
#include <cstddef>
#include <iterator>

#include "maintenance/diccionario.h"

namespace tesmira::mnt::datos {

// The extern matters: a const at namespace scope is otherwise private to its source file.
extern const FilaDiccionario kEntradaDatos[];
// The array's bound is not visible here, so its size cannot be taken from the declaration. The
// count must match the rows exactly: too high reads past the end, too low drops the last fields.
extern const std::size_t kEntradaDatosN;
extern const FilaDiccionario kModulosEmpre[];
extern const std::size_t kModulosEmpreN;
extern const FilaDiccionario kRegulaModulos[];
extern const std::size_t kRegulaModulosN;
extern const FilaDiccionario kIva[];
extern const std::size_t kIvaN;
extern const FilaDiccionario kIgic[];
extern const std::size_t kIgicN;
extern const FilaDiccionario kRegula[];
extern const std::size_t kRegulaN;
extern const FilaDiccionario kRegulaIgic[];
extern const std::size_t kRegulaIgicN;
extern const FilaDiccionario kEpigrafes[];
extern const std::size_t kEpigrafesN;
extern const FilaDiccionario kDirecta[];
extern const std::size_t kDirectaN;
extern const FilaDiccionario kAgrarias[];
extern const std::size_t kAgrariasN;
extern const FilaDiccionario kBInversion[];
extern const std::size_t kBInversionN;
extern const FilaDiccionario kSocios[];
extern const std::size_t kSociosN;
extern const FilaDiccionario kRepresentantes[];
extern const std::size_t kRepresentantesN;
extern const FilaDiccionario kPerceptores[];
extern const std::size_t kPerceptoresN;
extern const FilaDiccionario kCliPro[];
extern const std::size_t kCliProN;
extern const FilaDiccionario kImportesTrimestrales[];
extern const std::size_t kImportesTrimestralesN;

}  // namespace tesmira::mnt::datos
