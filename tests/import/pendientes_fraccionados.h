#pragma once
// Negative results of earlier quarters, as both instalments offset them: what
// each stored quarter left (its result box, below 0) and already took (its
// offset box), and what the current quarter may still take.
#include <vector>

namespace tesmira::pruebas {

struct TrimestreGuardado {
    const char* tipo;
    double resultado, compensado;
};
struct CasoPendiente {
    const char* nombre;
    int q;
    std::vector<TrimestreGuardado> anteriores;
    double neto;       // what is left before the offset
    double pendiente;  // what is offset
};

inline std::vector<CasoPendiente> casosPendientes() {
    return {
        {"primer trimestre", 1, {{"4", -500, 0}}, 200, 0},
        {"hasta lo que queda", 2, {{"1", -300, 0}}, 200, 200},
        {"todo lo pendiente", 2, {{"1", -300, 0}}, 500, 300},
        {"tercero menos lo ya compensado", 3, {{"1", -100, 0}, {"2", 0, 40}}, 500, 60},
        {"cuarto menos lo compensado en cada trimestre", 4, {{"1", -100, 0}, {"2", 0, 60}, {"3", 0, 30}}, 500, 10},
        {"tercero negativo conserva lo anterior", 4, {{"1", -100, 0}, {"2", -50, 0}, {"3", -20, 0}}, 500, 170},
        {"cuarto sin tercero guardado", 4, {{"1", -100, 0}, {"2", 0, 0}}, 500, 0},
        {"resultado negativo", 2, {{"1", -300, 0}}, -100, 0},
    };
}

}  // namespace tesmira::pruebas
