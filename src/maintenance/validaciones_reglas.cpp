// The validation rules of each maintenance window, in the order they run.
#include "maintenance/modelo_campos.h"
#include "maintenance/validaciones.h"
#include "platform/text/formato.h"
#include "shell/utilidades.h"

namespace tesmira::mnt {

namespace {

QString recortado(const ModeloCampos& m, int i) { return m.texto(i).trimmed(); }

// Bank control digits and IBAN prefix of the taxpayer and partner windows: fields
// 15 entity, 22 office, 23 control digits, 24 account.
bool controlBanco(EstadoValidacion& e) {
    ModeloCampos& m = e.modelo;
    // This may open a message or a question. The answer below is false in every case, because the
    // rule corrects the field and does not judge it.
    m.ponerTexto(23, ValidarDCBanco(m.texto(15), m.texto(22), m.texto(23), m.texto(24)));
    return false;
}

// Joins the four account parts as they stand now, so it has to run after controlBanco, which may
// have just changed field 23. The tables keep that order.
void prefijoIban(EstadoValidacion& e, int campo) {
    ModeloCampos& m = e.modelo;
    const QString cuenta = recortado(m, 15) + recortado(m, 22) + recortado(m, 23) + recortado(m, 24);
    m.ponerTexto(campo, shell::ValidarIBAN(QStringLiteral("ES"), cuenta));
}

bool ibanContribuyente(EstadoValidacion& e) { prefijoIban(e, 41); return false; }
bool ibanSocio(EstadoValidacion& e) { prefijoIban(e, 28); return false; }

bool nifRepetido(EstadoValidacion& e) {
    const QString nif = recortado(e.modelo, 0);
    // An empty NIF is left to the Vacio rule on the same field, so it does not produce two lines.
    return !nif.isEmpty() && e.contexto.NifRepetido(nif);
}

// One percentage other than zero among fields 29 to 32 is enough to pass. A negative one passes
// here too and is caught by the Mayor100 rules.
bool sinPorcentajes(EstadoValidacion& e) {
    for (int i = 29; i <= 32; ++i)
        if (!e.modelo.numero(i).esCero()) return false;
    return true;
}

// Business modules: staff hours behind the units of module 1, tables behind
// module 4 when its definition counts tables.
bool unidad1Vacia(EstadoValidacion& e) {
    if (recortado(e.modelo, 6).isEmpty()) e.modelo.ponerTexto(6, QStringLiteral("0"));
    return false;
}

bool horasSinDesglose(EstadoValidacion& e) {
    const ModeloCampos& m = e.modelo;
    // Either breakdown field will do: units of 1,5 with 73 and 77 both at zero fail, but an amount
    // in just one of them passes.
    return m.numero(6) > Moneda() && m.numero(73).esCero() && m.numero(77).esCero();
}

bool horasACero(EstadoValidacion& e) {
    // Without positive units the hours in 73 to 76 are reset, so no old breakdown stays behind.
    // Field 77 is left alone. This cannot undo a failure of horasSinDesglose, which requires
    // positive units.
    if (!(e.modelo.numero(6) > Moneda()))
        for (int i = 73; i <= 76; ++i) e.modelo.ponerTexto(i, QStringLiteral("0"));
    return false;
}

bool definicionMesas(const ModeloCampos& m) {
    // Upper or lower case does not matter, but the text is not trimmed: "Mesas" matches and "
    // Mesas" does not.
    return m.texto(16).left(4).toUpper() == QLatin1String("MESA");
}

bool mesasSinDesglose(EstadoValidacion& e) {
    const ModeloCampos& m = e.modelo;
    // With "Mesas" in field 16, 3 in field 9 and zero in 84, this fails; under another definition
    // the same numbers pass.
    return definicionMesas(m) && m.numero(9) > Moneda() && m.numero(84).esCero();
}

bool mesasACero(EstadoValidacion& e) {
    // The definition is tested here as well, so that fields 84 to 87 keep their values when module
    // 4 counts something other than tables.
    if (definicionMesas(e.modelo) && !(e.modelo.numero(9) > Moneda()))
        for (int i = 84; i <= 87; ++i) e.modelo.ponerTexto(i, QStringLiteral("0"));
    return false;
}

// Runs last and alone: a heading whose municipality-size choice (item 6 of the
// "Datos previos") is still 0 sends the user to the corrective-indices window.
bool indicesCorrectores(EstadoValidacion& e) {
    // Any earlier failure silences this rule, so the corrective-indices window is not opened while
    // other data still needs mending.
    if (!e.lineas.isEmpty() || e.saltarIndices) return false;
    if (texto::valorEntero(e.contexto.DatoPrevio(6)) != 0) return false;
    // A heading of "---" is exempt even when its item 6 is 0.
    if (recortado(e.modelo, 0) == QLatin1String("---")) return false;
    e.abrirIndices = true;
    return true;
}

// The limit itself is allowed: 190 days pass and 191 fail.
bool diasTemporada(EstadoValidacion& e) { return texto::valorEntero(e.modelo.texto(11)) > 190; }

bool bajaSinCausa(EstadoValidacion& e) {
    // Only a real date in field 19 calls for a cause. An invalid one gets its NoFecha line and not
    // this one too.
    return LeerFechaCampo(e.modelo.texto(19)).has_value() && recortado(e.modelo, 43).isEmpty();
}

using T = TipoRegla;

// Field 23 comes before 41 because the IBAN is built from the control digits.
const Regla kEntradaDatos[] = {
    {19, T::Vacio, "=> Se ha de informar el NIF."},
    {23, T::Efecto, nullptr, controlBanco},
    {41, T::Efecto, nullptr, ibanContribuyente},
};

// The range rules follow sinPorcentajes, so when all four percentages are zero only its line
// appears. The bank rules at the end run even if earlier ones failed, and may still write into
// fields 23 and 28.
const Regla kSocios[] = {
    {0, T::Vacio, "=> Se ha de informar el Dni."},
    {0, T::Efecto, "=> Ya existe un socio con este DNI.", nifRepetido},
    {29, T::Efecto, "=> Se ha de informar algún porcentaje de participación.", sinPorcentajes},
    {29, T::Mayor100, nullptr},
    {30, T::Mayor100, nullptr},
    {31, T::Mayor100, nullptr},
    {32, T::Mayor100, nullptr},
    {23, T::Efecto, nullptr, controlBanco},
    {28, T::Efecto, nullptr, ibanSocio},
};

// The order matters in three places: unidad1Vacia goes before the rules that read field 6, each
// breakdown check goes before its reset, and indicesCorrectores stays last because it must see
// every other line. A rule added after it could put a second line in the summary.
const Regla kModulosEmpre[] = {
    {0, T::Vacio, "=> Se ha de informar un Epígrafe."},
    {35, T::Mayor100, nullptr},
    {38, T::Desde10, nullptr},
    {40, T::Desde10, nullptr},
    {41, T::Desde10, nullptr},
    {42, T::Desde10, nullptr},
    {43, T::Desde10, nullptr},
    {56, T::NoFecha, "=> La fecha de alta es incorrecta."},
    {57, T::NoFecha, "=> La fecha de baja es incorrecta."},
    {6, T::Efecto, nullptr, unidad1Vacia},
    {6, T::Efecto, "=> Debe reflejar el desglose de las horas trabajadas.", horasSinDesglose},
    {73, T::Efecto, nullptr, horasACero},
    {9, T::Efecto, "=> Debe reflejar el desglose de las mesas.", mesasSinDesglose},
    {84, T::Efecto, nullptr, mesasACero},
    {6, T::Efecto, "=> Debe informar datos en el apartado de índices correctores.", indicesCorrectores},
};

// The ranges come before the heading, so if fields 57 and 1 both fail, the focus goes to 57.
const Regla kIva[] = {
    {57, T::Mayor100, nullptr},
    {8, T::Mayor100, nullptr},
    {9, T::Desde10, nullptr},
    {10, T::Desde10, nullptr},
    {1, T::Vacio, "=> Se ha de informar un Epígrafe."},
    {74, T::NoFecha, "=> La fecha de alta es incorrecta."},
    {75, T::NoFecha, "=> La fecha de baja es incorrecta."},
    {11, T::Efecto, "=> Los Días de temporada no pueden superar los 190 días.", diasTemporada},
};

const Regla kIgic[] = {
    {57, T::Mayor100, nullptr},
    {8, T::Mayor100, nullptr},
    {9, T::Desde10, nullptr},
    {10, T::Desde10, nullptr},
    {1, T::Vacio, "=> Se ha de informar un Epígrafe."},
};

const Regla kDirecta[] = {
    {8, T::Mayor100, nullptr},
    {2, T::Vacio, "=> Se ha de informar la descripción de la actividad."},
    {54, T::NoFecha, "=> La fecha de alta es incorrecta."},
    {55, T::NoFecha, "=> La fecha de baja es incorrecta."},
};

const Regla kAgrarias[] = {
    {1, T::Vacio, "=> Indicar la descripción de la actividad."},
};

const Regla kCliPro[] = {
    {0, T::Vacio, "=> Se ha de informar el Dni."},
    {21, T::Mayor100, nullptr},
    {22, T::Mayor100, nullptr},
    {1, T::Vacio, "=> Indicar la razón social o nombre."},
    {2, T::Vacio, "=> Indicar las siglas del domicilio."},
    {8, T::Vacio, "=> Indicar el código postal."},
};

// The cause of field 43 is checked after the date of field 19 on which it depends.
const Regla kBInversion[] = {
    {34, T::Vacio, "=> Se ha de informar un tipo de actividad."},
    {38, T::Mayor100, nullptr},
    {7, T::NoFecha, "=> La fecha de compra es incorrecta."},
    {8, T::NoFecha, "=> La fecha de utilización es incorrecta."},
    {10, T::NoFecha, "=> La fecha de fin amortización es incorrecta."},
    {19, T::NoFecha, "=> La fecha de baja es incorrecta."},
    {43, T::Efecto, "=> Se ha de informar la causa de la baja.", bajaSinCausa},
    {44, T::NoFecha, "=> La fecha de venta es incorrecta."},
    {11, T::Mayor100, nullptr},
};

const Regla kRepresentantes[] = {
    {0, T::Vacio, "=> Se ha de informar el Nif."},
    {0, T::Efecto, "=> Ya existe un representante con este Nif.", nifRepetido},
    {17, T::Vacio, "=> Se ha de informar el campo clase"},
    {18, T::NoFecha, "=> La fecha de poder es incorrecta."},
};

const Regla kPerceptores[] = {
    {0, T::Vacio, "=> Se ha de informar el Nif."},
    {11, T::Vacio, "=> Se ha de informar una Clave de Percepción."},
};

// The span only points at a rule table; those tables are static constants, so a span handed out
// stays valid.
struct ReglasVentana {
    const char* ventana;
    std::span<const Regla> reglas;
};

const ReglasVentana kReglas[] = {
    {"EntradaDatos", kEntradaDatos},
    {"Socios", kSocios},
    {"ModulosEmpre", kModulosEmpre},
    {"IVA", kIva},
    {"IGIC", kIgic},
    {"Directa", kDirecta},
    {"Agrarias", kAgrarias},
    {"CliPro", kCliPro},
    {"BInversion", kBInversion},
    {"Representantes", kRepresentantes},
    {"Perceptores", kPerceptores},
};

}  // namespace

// The name must match exactly, including upper and lower case: "Iva" finds nothing where "IVA"
// does. An unknown window gets an empty span, and ValidarValores then reports it as valid.
std::span<const Regla> ReglasDe(const QString& ventana) {
    for (const ReglasVentana& r : kReglas)
        if (ventana == QLatin1String(r.ventana)) return r.reglas;
    return {};
}

}  // namespace tesmira::mnt
