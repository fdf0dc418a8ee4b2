/*
 * Holds the fixed choice lists of the maintenance fields and translates between the text a user
 * sees and the code a database stores. A list travels as one string: four characters of width, two
 * of row count, then text and code alternating, separated by "|". The static catalogue is turned
 * into that form by name, and EspecLista cuts it up again for the searches and for the drop-down.
 * MostrarLista works out where the drop-down opens and which row is selected, and
 * SeleccionarDeLista writes the chosen text back into the field model. Searches go through the
 * pairs in order, so the first match wins.
 */
#include "maintenance/listas.h"

#include <span>

#include "maintenance/campos.h"
#include "maintenance/modelo_campos.h"
#include "platform/ui/dialogos.h"

namespace tesmira::mnt {

namespace {

// The catalogue as data. Texts and codes are stored data: they stay exactly as the
// databases hold them, misspellings included ("21-Maquinarias", "serviciios", the
// order G33, G38, G34). kMismo marks an entry whose code is its own text.
constexpr const char* kMismo = nullptr;

// A null `codigo` and an empty one differ: null means the code equals the text, while "" is a
// real, empty code.
struct ParC {
    const char* texto;
    const char* codigo;
};

// Only a view of one of the static arrays below, which live as long as the program.
struct ListaC {
    const char* nombre;
    std::span<const ParC> pares;
};

constexpr ParC kSiNo[] = {
    {"No", "No"},
    {"Sí", "Sí"},
};

// Unlike SINO it has a third answer whose code is shortened: "Exento" is stored as "Ex", whereas
// REGIVA stores the same word as "E".
constexpr ParC kExento[] = {
    {"No", "No"},
    {"Sí", "Sí"},
    {"Exento", "Ex"},
};

constexpr ParC kIva4Tri[] = {
    {"A Compensar", "C"},
    {"Devolución", "D"},
};

constexpr ParC kMoneda[] = {
    {"Pesetas", "P"},
    {"Euros", "E"},
};

constexpr ParC kTipoIG[] = {
    {"Ingreso", "I"},
    {"Gasto", "G"},
};

constexpr ParC kTipoActi[] = {
    {"EMPRESARIAL", "E"},
    {"PROFESIONAL", "P"},
    {"AGRARIA", "A"},
    {"ARTISTA", "T"},
};

constexpr ParC kTipoAmor[] = {
    {"Mensual", "M"},
    {"Trimestral", "T"},
    {"Anual", "A"},
};

constexpr ParC kRegimen[] = {
    {"Simplificada", "S"},
    {"Normal", "N"},
};

constexpr ParC kRegIva[] = {
    {"General", "G"},
    {"IVA simplificado", "S"},
    {"Agricultura y pesca", "A"},
    {"Recargo de equivalencia", "R"},
    {"Arrendamiento de locales", "L"},
    {"Exento", "E"},
};

constexpr ParC kOrden[] = {
    {"No ordenado", "N"},
    {"Ascendente", "A"},
    {"Descendente", "D"},
};

// The number exists only in the code: the user sees "Administrador" and the stored value is
// "4-Administrador".
constexpr ParC kClaseRepre[] = {
    {"Presentador", "1-Presentador"},
    {"Representante (persona fisica)", "2-Representante (persona fisica)"},
    {"Otros representantes (persona juridica)", "3-Otros representantes (persona juridica)"},
    {"Administrador", "4-Administrador"},
};

// The text "Transitorio" is stored as "Sí", so this list cannot be swapped for SINO although their
// codes are the same.
constexpr ParC kHipoteca[] = {
    {"No", "No"},
    {"Transitorio", "Sí"},
};

// The same four codes as TIPOACTI plus "N". Keep the shared ones equal in both lists, so that a
// code reads the same in either.
constexpr ParC kTipoActiBien[] = {
    {"EMPRESARIAL", "E"},
    {"PROFESIONAL", "P"},
    {"AGRARIA", "A"},
    {"ARTISTA", "T"},
    {"NO MERCANTIL", "N"},
};

constexpr ParC kClaveIngreso[] = {
    {"I01: Ingresos de explotación", kMismo},
    {"I02: Ingresos financieros derivados de aplazamiento/fraccionamiento de operaciones realizadas en la actividad", kMismo},
    {"I03: Ingresos por subvenciones corrientes", kMismo},
    {"I04: Imputación de ingresos por subvenciones de capital", kMismo},
    {"I05: IVA devengado (recargo de equivalencia y/o recargo de agricultura, ganadería y pesca).", kMismo},
    {"I06: Variación de existencias (incremento de existencias finales).", kMismo},
    {"I07: Otros ingresos", kMismo},
    {"I08: Autoconsumo de bienes y servicios", kMismo},
    {"I09: Transmisión elementos patrimoniales que hayan gozado libertad amortización", kMismo},
};

// The first three characters identify an entry, and SeleccionarDeLista can cut a choice down to
// them. The cut counts characters and does not look for the colon, so "G36 Incentivos" gives "G36"
// like its neighbours.
constexpr ParC kClaveGasto[] = {
    {"G01: Compra de existencias", kMismo},
    {"G02: Variación de existencias (disminución de existencias finales)", kMismo},
    {"G03: Otros consumos de explotación", kMismo},
    {"G04: Sueldos y salarios", kMismo},
    {"G05: Seguridad Social a cargo de la empresa", kMismo},
    {"G06: Seguridad Social o aportaciones a mutualidades alternativas del titular de la actividad", kMismo},
    {"G07: Indemnizaciones", kMismo},
    {"G08: Dietas y asignaciones de viajes del personal empleado", kMismo},
    {"G09: Aportaciones a sistemas de previsión social imputadas al personal empleado", kMismo},
    {"G10: Otros gastos de personal", kMismo},
    {"G11: Gastos de manutención del contribuyente", kMismo},
    {"G12: Arrendamientos y cánones", kMismo},
    {"G13: Reparaciones y conservación", kMismo},
    {"G14: Gastos por suministro eléctrico", kMismo},
    {"G15: Gastos por suministro de agua", kMismo},
    {"G16: Gastos por suministro de gas", kMismo},
    {"G17: Gastos por suministro de telefonía e internet", kMismo},
    {"G18: Otros suministros", kMismo},
    {"G19: Servicios de profesionales independientes", kMismo},
    {"G20: Primas de seguros", kMismo},
    {"G21: Trabajos realizados por otras empresas, empresarios o profesionales", kMismo},
    {"G22: Otros serviciios exteriores", kMismo},
    {"G23: Intereses de deudas", kMismo},
    {"G24: Otros gastos financieros", kMismo},
    {"G25: IVA soportado", kMismo},
    {"G26: Otros tributos fiscalmente deducibles", kMismo},
    {"G27: Dotaciones para amortizaciones de edificios", kMismo},
    {"G28: Dotaciones para amortizaciones inmovilizado material", kMismo},
    {"G29: Dotaciones para amortización de maquinaria", kMismo},
    {"G30: Dotaciones para amortización de elementos de transporte", kMismo},
    {"G31: Dotaciones para amortización de equipos electronicos e informaticos", kMismo},
    {"G32: Dotaciones para amortización de útiles y herramientas", kMismo},
    {"G33: Dotaciones para amortización de ganado y cultivos agrícolas amortizables", kMismo},
    {"G38: Dotaciones para amortización del inmovilizado inmaterial", kMismo},
    {"G34: Pérdidas por insolvencias de deudores", kMismo},
    {"G35: Incentivos al mecenazgo. Convenios de colaboración en actividades", kMismo},
    {"G36 Incentivos al mecenazgo. Gastos en actividades de interés general", kMismo},
    {"G37: Otros conceptos fiscalmente deducibles", kMismo},
};

// The two ESTIMACION rows are headings with an empty code. Searching by an empty code therefore
// finds the first of them, "ESTIMACION OBJETIVA". The blank before one-digit percentages belongs
// to both text and code and must be kept for stored values to match.
constexpr ParC kClaseBien[] = {
    {"ESTIMACION OBJETIVA", ""},
    {" 5%-Edificios y otras construcciones", kMismo},
    {"40%-Utiles, herramientas y equipos informáticos", kMismo},
    {"25%-Elementos transportes e inmobilizado material", kMismo},
    {"15%-Inmovilizado inmaterial", kMismo},
    {"22%-Vacuno, porcino, ovino y caprino", kMismo},
    {"10%-Equino y frutales no cítricos", kMismo},
    {" 5%-Frutales cítricos y viñedos", kMismo},
    {" 5%-Olivar", kMismo},
    {"ESTIMACION DIRECTA", ""},
    {" 3%-Edificios y otras construcciones", kMismo},
    {"10%-Mobiliario y otras instalaciones", kMismo},
    {"12%-Maquinaria", kMismo},
    {"16%-Elementos de transportes", kMismo},
    {"26%-Equipos y programas informaticos", kMismo},
    {"30%-Utiles y herramientas", kMismo},
    {"16%-Ganado vacuno, porcino, ovino y caprino", kMismo},
    {" 8%-Ganado equino y frutales no citricos", kMismo},
    {" 4%-Frutales citricos y viñedos", kMismo},
    {" 2%-Olivar", kMismo},
};

// Entry 21 is the only one here whose stored code differs from its text; replacing it with kMismo
// would stop rows holding "21-Maquinarias" from being found.
constexpr ParC kTipoBien[] = {
    {"11-Terrenos dedicados a escombreras", kMismo},
    {"12-Edificaciones y construcciones", kMismo},
    {"21-Maquinaria", "21-Maquinarias"},
    {"22-Elementos de transporte", kMismo},
    {"23-Ordenadores y otros equipos informáticos", kMismo},
    {"24-Mobiliario", kMismo},
    {"25-Instalaciones", kMismo},
    {"26-Barcos y aeronaves", kMismo},
    {"27-Batea", kMismo},
    {"28-Utiles y herramientas", kMismo},
    {"29-Otro inmovilizado material", kMismo},
    {"31-Patentes y marcas", kMismo},
    {"32-Derechos de traspaso", kMismo},
    {"33-Aplicaciones informáticas", kMismo},
    {"39-Otro inmovilizado intangible", kMismo},
    {"41-Ganado vacuno, porcino, ovino y caprino", kMismo},
    {"42-Ganado equino y frutales no cítricos", kMismo},
    {"43-Frutales cítricos y viñedos", kMismo},
    {"44-Olivar", kMismo},
    {"49-Otros bienes", kMismo},
};

constexpr ParC kMetodoBien[] = {
    {"01-Sistema de amortización lineal según tablas", kMismo},
    {"02-Sistema de amortización según porcentaje sobre importe pendiente", kMismo},
    {"03-Sistema de amortización según número de dígitos", kMismo},
    {"04-Planes de amortización", kMismo},
    {"05-Depreciación efectiva", kMismo},
    {"06-Libertad de amortización", kMismo},
    {"07-Amortización acelerada", kMismo},
    {"08-Amortización de elementos adquiridos usados", kMismo},
    {"09-Amortización de elementos Patrimoniales", kMismo},
    {"10-Amortización de activos nuevos adquiridos en 2003 y 2004", kMismo},
};

// The first row looks blank but carries the code "..", so choosing it stores something
// distinguishable from an empty value. SelectValToLista trims its text to "".
constexpr ParC kBajaBien[] = {
    {" ", ".."},
    {"01-Amortización total", kMismo},
    {"02-Venta o transmisión", kMismo},
    {"03-Deterioro o destrucción", kMismo},
    {"04-Retirada por obsolescencia", kMismo},
    {"05-Pérdida", kMismo},
    {"06-Robo", kMismo},
    {"99-Otras causas", kMismo},
};

constexpr ParC kSituacionClave[] = {
    {" ", "."},
    {"Inmueble con ref.catastral en España excepto P.Vasco o Navarra", "1-Inmueble con ref.catastral en España excepto P.Vasco o Navarra"},
    {"Inmueble con ref.catastral en País Vasco o Navarra", "2-Inmueble con ref.catastral en País Vasco o Navarra"},
    {"Inmueble sin referencia catastral", "3-Inmueble sin referencia catastral"},
    {"Inmueble situado en el extranjero", "4-Inmueble situado en el extranjero"},
};

// Each code is the part of the text before " - ": three characters for most entries but a single
// one for "C", so a fixed cut of three would not give the code in every case.
constexpr ParC kClaveActividad[] = {
    {"A01 - Arrendadores de bienes inmuebles", "A01"},
    {"A02 - Ganadería independiente", "A02"},
    {"A03 - Resto de actividades empresariales no incluidas en los dos subtipos anteriores", "A03"},
    {"A04 - Actividades profesionales de carácter artístico o deportivo", "A04"},
    {"A05 - Resto de actividades profesionales", "A05"},
    {"B01 - Actividad agrícola", "B01"},
    {"B02 - Actividad ganadera dependiente", "B02"},
    {"B03 - Actividad forestal", "B03"},
    {"B04 - Producción de mejillón en batea", "B04"},
    {"B05 - Actividad pesquera, excepto la actividad de producción de mejillón en batea", "B05"},
    {"C - Actividades no iniciadas", "C"},
};

constexpr ParC kTipoId[] = {
    {"02-NIF IVA intracomunitario", kMismo},
    {"03-Pasaporte", kMismo},
    {"04-Documento oficial", kMismo},
    {"05-Certificado de Residencia", kMismo},
    {"06-Otro documento", kMismo},
};

// Names must be upper case, because listaC converts the requested name before comparing, and plain
// ASCII, because they are read as Latin-1. A new array can be found only once it is entered here.
constexpr ListaC kCatalogo[] = {
    {"SINO", kSiNo},
    {"EXENTO", kExento},
    {"IVA4TRI", kIva4Tri},
    {"MONEDA", kMoneda},
    {"TIPOIG", kTipoIG},
    {"TIPOACTI", kTipoActi},
    {"TIPOAMOR", kTipoAmor},
    {"REGIMEN", kRegimen},
    {"REGIVA", kRegIva},
    {"ORDEN", kOrden},
    {"CLASEREPRE", kClaseRepre},
    {"HIPOTECA", kHipoteca},
    {"TIPOACTIBIEN", kTipoActiBien},
    {"CLAVEINGRESO", kClaveIngreso},
    {"CLAVEGASTO", kClaveGasto},
    {"CLASEBIEN", kClaseBien},
    {"TIPOBIEN", kTipoBien},
    {"METODOBIEN", kMetodoBien},
    {"BAJABIEN", kBajaBien},
    {"SITUACIONCLAVE", kSituacionClave},
    {"CLAVEACTIVIDAD", kClaveActividad},
    {"TIPOID", kTipoId},
};

// Ignores the case of the requested name. The pointer returned refers to static data and stays
// valid; nullptr means there is no such list.
const ListaC* listaC(const QString& nombre) {
    const QString n = nombre.toUpper();
    for (const ListaC& l : kCatalogo)
        if (n == QLatin1String(l.nombre)) return &l;
    return nullptr;
}

// Writes every pair out in full, repeating the text where the code is null: MONEDA becomes
// "Pesetas|P|Euros|E" and SINO becomes "No|No|Sí|Sí". No text or code may contain "|", as it would
// shift all the pairs after it.
QString textoLista(const ListaC& l) {
    QStringList piezas;
    for (const ParC& p : l.pares) {
        const QString texto = QString::fromUtf8(p.texto);
        piezas << texto << (p.codigo ? QString::fromUtf8(p.codigo) : texto);
    }
    return piezas.join(QLatin1Char('|'));
}

bool esNulo(const QVariant& v) { return !v.isValid() || v.isNull(); }

// Null and invalid values become an empty string here and never reach ValorComoTexto.
QString comoTexto(const QVariant& v) { return esNulo(v) ? QString() : ValorComoTexto(v); }

// Blanks around the number are accepted, and anything that is not a whole number counts as 0.
int numeroDe(const QString& t) {
    bool ok = false;
    const int n = t.trimmed().toInt(&ok);
    return ok ? n : 0;
}

}  // namespace

// `cabecera` must be exactly six characters, since the list is read from the seventh on. For an
// unknown name AsignaLista informs the user and the result holds the header alone, hence no pairs.
EspecLista EspecLista::deCatalogo(const QString& cabecera, const QString& nombre) {
    return EspecLista(cabecera + AsignaLista(nombre));
}

// The width is in characters 1 to 4 and the row count in 5 and 6: "250008Pesetas|P|Euros|E" gives
// 2500 twips and 8 rows. A 0 here means that the field's own width applies.
int EspecLista::anchoTwips() const { return anchoDelCampo() ? 0 : numeroDe(texto_.left(4)); }

int EspecLista::filas() const { return sinLista() ? 0 : numeroDe(texto_.mid(4, 2)); }

QStringList EspecLista::piezas() const {
    if (texto_.size() <= 6) return {};
    // Empty parts must be kept: the headings of CLASEBIEN have an empty code, and dropping it
    // would pair each later text with the wrong neighbour.
    return texto_.mid(6).split(QLatin1Char('|'), Qt::KeepEmptyParts);
}

QList<ParLista> EspecLista::pares() const {
    const QStringList p = piezas();
    QList<ParLista> r;
    // A last piece without a partner is ignored: "a|1|b" after the header gives only the pair a,
    // 1.
    for (qsizetype i = 0; i + 1 < p.size(); i += 2) r.append({p[i], p[i + 1]});
    return r;
}

QStringList EspecLista::textos() const {
    QStringList r;
    for (const ParLista& p : pares()) r << p.texto;
    return r;
}

QStringList NombresListas() {
    QStringList r;
    for (const ListaC& l : kCatalogo) r << QString::fromLatin1(l.nombre);
    return r;
}

std::optional<QString> BuscarLista(const QString& nombre) {
    const ListaC* l = listaC(nombre);
    if (!l) return std::nullopt;
    return textoLista(*l);
}

QList<ParLista> ParesDeLista(const QString& nombre) {
    const auto texto = BuscarLista(nombre);
    if (!texto) return {};
    // The asterisks merely fill the six header places that piezas() skips; width and rows are not
    // used on this path.
    return EspecLista(QStringLiteral("******") + *texto).pares();
}

// The variant that tells the user about an unknown name; BuscarLista and ParesDeLista stay silent.
// It still returns an empty string, so the caller can carry on.
QString AsignaLista(const QString& nombre) {
    if (auto texto = BuscarLista(nombre)) return *texto;
    ui::informar(QStringLiteral("Lista ") + nombre + QStringLiteral(" no encontrada."));
    return QString();
}

// Compares the whole text, case included. The optional separates "not in the list" from "found
// with an empty code", which CodigoDeLista merges into the same empty string.
std::optional<QString> BuscarCodigoDeLista(const QString& espec, const QString& texto) {
    for (const ParLista& p : EspecLista(espec).pares())
        if (p.texto == texto) return p.codigo;
    return std::nullopt;
}

std::optional<QString> BuscarTextoDeLista(const QString& espec, const QString& valor) {
    for (const ParLista& p : EspecLista(espec).pares())
        if (p.codigo == valor) return p.texto;
    return std::nullopt;
}

QString CodigoDeLista(const QString& espec, const QString& texto) {
    return BuscarCodigoDeLista(espec, texto).value_or(QString());
}

// A null value is looked up as an empty code, so it gives a text only in lists that have one, such
// as CLASEBIEN.
QString TextoDeLista(const QString& espec, const QVariant& valor) {
    return BuscarTextoDeLista(espec, comoTexto(valor)).value_or(QString());
}

// Tests whether some entry begins with `texto`, and on success returns `texto` itself, not the
// entry's code. The first `w` characters must equal it entirely: with w = 3, "I01" matches "I01:
// Ingresos de explotación" but "I0" matches nothing.
std::optional<QString> BuscarCodigoDeListaParcial(const QString& espec, const QString& texto, int w) {
    for (const ParLista& p : EspecLista(espec).pares())
        if (p.texto.left(w) == texto) return texto;
    return std::nullopt;
}

// The counterpart on the code side: the first `w` characters of a code are compared, and the value
// searched for comes back unchanged.
std::optional<QString> BuscarTextoDeListaParcial(const QString& espec, const QString& valor, int w) {
    for (const ParLista& p : EspecLista(espec).pares())
        if (p.codigo.left(w) == valor) return valor;
    return std::nullopt;
}

QString CodigoDeListaParcial(const QString& espec, const QString& texto, int w) {
    return BuscarCodigoDeListaParcial(espec, texto, w).value_or(QString());
}

QString TextoDeListaParcial(const QString& espec, const QVariant& valor, int w) {
    return BuscarTextoDeListaParcial(espec, comoTexto(valor), w).value_or(QString());
}

// Takes a catalogue name, not a specification, and ignores case, so "e" in MONEDA gives "Euros". A
// null value, an unknown list and a code not found all give an empty string, without any message.
QString SelectValToLista(const QString& nombreLista, const QVariant& valor) {
    if (esNulo(valor)) return QString();
    const QString v = comoTexto(valor);
    for (const ParLista& p : ParesDeLista(nombreLista))
        if (p.codigo.compare(v, Qt::CaseInsensitive) == 0) return p.texto.trimmed();
    return QString();
}

EstadoLista MostrarLista(const EspecLista& espec, int indiceCampo, const QString& textoCampo,
                         const GeometriaCampo& campo, int anchoVentana) {
    EstadoLista r;
    // Without a list the default EstadoLista goes back untouched, not even with the field's index.
    if (espec.sinLista()) return r;
    r.izquierda = campo.izquierda;
    r.arriba = campo.arriba + campo.alto + 15;
    // Height follows the row count in the header, not the number of entries: 8 rows give 8 * 195 +
    // 30 = 1590 twips.
    r.alto = espec.filas() * 195 + 30;
    if (espec.anchoDelCampo()) {
        r.ancho = campo.ancho + 15;
    } else {
        r.ancho = espec.anchoTwips();
        // Too wide for the room on the right: it opens right-aligned on its field.
        if (r.izquierda + r.ancho >= anchoVentana)
            r.izquierda = campo.izquierda + campo.ancho - r.ancho + 15;
    }
    r.textos = espec.textos();
    // The first row is the fallback when the field is empty or its text is not in the list. An
    // empty list ends with -1, so no row is ever selected that does not exist.
    r.seleccion = 0;
    if (!textoCampo.isEmpty()) {
        const int i = IndiceEnLista(r.textos, textoCampo);
        if (i >= 0) r.seleccion = i;
    }
    if (r.textos.isEmpty()) r.seleccion = -1;
    r.indiceCampo = indiceCampo;
    r.visible = true;
    return r;
}

// An exact, case-sensitive match on the whole text; gives the first position, or -1 when absent.
int IndiceEnLista(const QStringList& textos, const QString& texto) {
    return static_cast<int>(textos.indexOf(texto));
}

// The change mark is set before anything is checked, so it is set even when the selection is out
// of range and the field keeps its text. Returns the field's index, or -1 if the model has no
// definition for it.
int SeleccionarDeLista(ModeloCampos& modelo, const EstadoLista& lista, int seleccion) {
    modelo.ponerMarcaCambios(true);
    const DefinicionCampo* def = modelo.definicion(lista.indiceCampo);
    if (!def) return -1;
    if (seleccion >= 0 && seleccion < lista.textos.size()) {
        QString texto = lista.textos[seleccion];
        // These fields of Conceptos hold just the key, so "G05: Seguridad Social a cargo de la
        // empresa" is written as "G05".
        if (modelo.ventana() == QLatin1String("Conceptos") && def->tag().startsWith(QLatin1String("LA3")))
            texto = texto.left(3);
        // The field receives the display text, not the code; turning it into the stored code is a
        // separate step, as CodigoDeLista does.
        modelo.ponerTexto(lista.indiceCampo, texto);
    }
    return lista.indiceCampo;
}

// Modifiers are ignored, so Shift+Enter chooses just like Enter, and the keypad's Enter counts as
// well. Other keys give Ninguna.
AccionTeclaLista TeclasLista(int tecla, Qt::KeyboardModifiers) {
    if (tecla == Qt::Key_Return || tecla == Qt::Key_Enter) return AccionTeclaLista::Elegir;
    if (tecla == Qt::Key_Escape) return AccionTeclaLista::VolverAlCampo;
    return AccionTeclaLista::Ninguna;
}

}  // namespace tesmira::mnt
