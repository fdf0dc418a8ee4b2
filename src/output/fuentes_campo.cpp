#include "output/fuentes_campo.h"

#include <unordered_map>

namespace tesmira::output {

namespace detalle {

namespace {

using Fuente = QString (*)(Colocacion&);

const std::unordered_map<QString, Fuente>& fuentes() {
    static const std::unordered_map<QString, Fuente> tabla{};
    return tabla;
}

}  // namespace

QString ValorFuente(const QString& codigo, Colocacion& c) {
    const auto& t = fuentes();
    const auto it = t.find(codigo);
    return it == t.end() ? QString() : it->second(c);
}

}  // namespace detalle

bool EsFuenteConocida(const QString& codigo) { return detalle::fuentes().count(codigo) > 0; }

}  // namespace tesmira::output
