#pragma once
// Every field text of a model by index, to compare a whole model before and after.
#include <map>

#include <QString>

#include "maintenance/modelo_campos.h"

namespace tesmira::pruebas {

inline std::map<int, QString> textosDe(const mnt::ModeloCampos& c) {
    std::map<int, QString> t;
    for (int i : c.indices()) t[i] = c.texto(i);
    return t;
}

}  // namespace tesmira::pruebas
