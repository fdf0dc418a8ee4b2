/*
 * Keeps the open return in memory and turns a page and box number into the slot that holds the
 * value. reiniciar lays the structures out at full size, recortar cuts them down and liberar
 * empties them; lookups go through MapaCampos to a slot of Hojas. Formula texts are parsed on
 * first use and kept beside ListaCalculos. A page, box or formula index out of range raises a
 * numbered shell error before a vector is read.
 */
#include "forms/impreso.h"

#include "platform/db/basedatos.h"
#include "shell/errores.h"

namespace tesmira::forms {

namespace {

constexpr long kErrSubindice = 9;
constexpr long kErrTipos = 13;

[[noreturn]] void fueraDeIntervalo() {
    throw shell::ErrorApl(kErrSubindice, QStringLiteral("Subíndice fuera del intervalo"));
}

std::array<std::int16_t, kSlotsHoja> mapaVacio(std::int16_t v) {
    std::array<std::int16_t, kSlotsHoja> a;
    a.fill(v);
    return a;
}

// Digits only, as a whole number; -1 otherwise.
int digitos(QStringView t) {
    if (t.isEmpty()) return -1;
    int n = 0;
    for (QChar c : t) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return -1;
        n = n * 10 + (c.unicode() - '0');
    }
    return n;
}

}  // namespace

ImpresoAbierto::ImpresoAbierto() { liberar(); }

// The direct map starts at -1, so a box reads as undefined until it is mapped. The inverse map
// starts at 0, so an unfilled slot there looks like box 0.
void ImpresoAbierto::reiniciar() {
    Hojas.assign(kMaxHojas, HojaImpreso{});
    MapaCampos.assign(kMaxHojas, mapaVacio(kSinCasilla));
    MapaInverso.assign(kMaxHojas, mapaVacio(0));
    ListaCalculos.assign(kMaxEntradasLista, QString());
    ListaAyudas.assign(kMaxEntradasLista, QString());
    compilados_.clear();
    fuentes_.clear();
}

// The counts must not exceed the current sizes: resize would append map rows full of zeros, and 0
// is a real slot, not kSinCasilla.
void ImpresoAbierto::recortar(int hojas, int calculos, int ayudas) {
    Hojas.resize(hojas);
    MapaCampos.resize(hojas);
    MapaInverso.resize(hojas);
    ListaCalculos.resize(calculos);
    ListaAyudas.resize(ayudas);
}

// Both lists keep two empty entries, so formula indices 0 and 1 still resolve; any page number
// raises error 9 from here on.
void ImpresoAbierto::liberar() {
    Hojas.clear();
    MapaCampos.clear();
    MapaInverso.clear();
    ListaCalculos.assign(2, QString());
    ListaAyudas.assign(2, QString());
    compilados_.clear();
    fuentes_.clear();
}

HojaImpreso& ImpresoAbierto::hoja(int p) {
    if (p < 1 || p > numHojas()) fueraDeIntervalo();
    return Hojas[p - 1];
}

const HojaImpreso& ImpresoAbierto::hoja(int p) const {
    if (p < 1 || p > numHojas()) fueraDeIntervalo();
    return Hojas[p - 1];
}

CampoImpreso* ImpresoAbierto::celda(int p, int casilla) {
    return const_cast<CampoImpreso*>(static_cast<const ImpresoAbierto*>(this)->celda(p, casilla));
}

const CampoImpreso* ImpresoAbierto::celda(int p, int casilla) const {
    // Hojas and MapaCampos are public and can differ in length, so the page is checked against
    // both.
    if (p < 1 || p > numHojas() || p > static_cast<int>(MapaCampos.size())) fueraDeIntervalo();
    if (casilla < 0 || casilla > kMaxCasilla) fueraDeIntervalo();
    const std::int16_t slot = MapaCampos[p - 1][casilla];
    if (slot < 0) return nullptr;
    return &Hojas[p - 1].Campos[slot];
}

double ImpresoAbierto::numero(int p, int casilla) const {
    const CampoImpreso* c = celda(p, casilla);
    return c ? c->ValorNume : 0.0;
}

QString ImpresoAbierto::texto(int p, int casilla) const {
    const CampoImpreso* c = celda(p, casilla);
    return c ? c->ValorAlfa : QString();
}

// The pointer belongs to the cache and dies when that entry is parsed again or the list changes
// size. Copies of the return share parsed formulas, but parsing again in one copy replaces only
// its own pointer.
const CalculoCompilado* ImpresoAbierto::calculo(const CampoImpreso& c) const {
    const int i = c.IndiceCalculo;
    if (i < 0) return nullptr;
    if (i >= static_cast<int>(ListaCalculos.size())) fueraDeIntervalo();
    if (compilados_.size() != ListaCalculos.size()) {
        compilados_.assign(ListaCalculos.size(), nullptr);
        fuentes_.assign(ListaCalculos.size(), QString());
    }
    const QString& texto = ListaCalculos[i];
    std::shared_ptr<CalculoCompilado>& hecho = compilados_[i];
    // ListaCalculos can be written from outside, so the text parsed last time is compared with the
    // present one.
    if (!hecho || fuentes_[i] != texto) {
        hecho = std::make_shared<CalculoCompilado>(compilarCalculo(texto));
        fuentes_[i] = texto;
    }
    return hecho.get();
}

// "01048" gives page 1, box 48; characters after the fifth are ignored.
ReferenciaCasilla ReferenciaCasilla::leer(const QString& texto) {
    const int h = digitos(QStringView(texto).left(2));
    const int c = texto.size() >= 5 ? digitos(QStringView(texto).mid(2, 3)) : -1;
    if (texto.size() < 5 || h < 0 || c < 0)
        throw shell::ErrorApl(kErrTipos, QStringLiteral("No coinciden los tipos: referencia \"%1\"").arg(texto));
    return {h, c};
}

ReferenciaCasilla ReferenciaCasilla::argumento(const QString& texto) {
    const QString t = texto.trimmed();
    if (t.size() < 5)
        throw shell::ErrorApl(kErrTipos, QStringLiteral("No coinciden los tipos: referencia \"%1\"").arg(texto));
    return leer(t.left(2) + t.right(3));
}

// "F=N+01031-01032" sets sinNegativos and yields two terms of six characters: '+', page 1, box 31
// and '-', page 1, box 32.
CalculoCompilado compilarCalculo(const QString& formula) {
    CalculoCompilado r;
    if (formula.isEmpty()) return r;
    r.clase = static_cast<char>(formula.at(0).toUpper().toLatin1());
    r.cuerpo = formula.mid(2);
    if (r.clase == 'F') {
        QStringView p(r.cuerpo);
        if (p.startsWith(QLatin1Char('N'))) {
            r.sinNegativos = true;
            p = p.mid(1);
        }
        r.terminosValidos = true;
        for (qsizetype i = 0; i < p.size(); i += 6) {
            QStringView t = p.mid(i, 6);
            const int h = t.size() == 6 ? digitos(t.mid(1, 2)) : -1;
            const int c = t.size() == 6 ? digitos(t.mid(3, 3)) : -1;
            // Terms read before the bad one stay in the list, so readers must look at
            // terminosValidos first.
            if (h < 0 || c < 0) {
                r.terminosValidos = false;
                break;
            }
            r.terminos.push_back({static_cast<char>(t.at(0).toLatin1()), static_cast<std::int16_t>(h),
                                  static_cast<std::int16_t>(c)});
        }
    } else if (r.clase == 'E') {
        r.funcion = digitos(QStringView(r.cuerpo).left(3));
    }
    return r;
}

FilaDatos FilaDatos::desde(const db::Recordset& rs) {
    FilaDatos f;
    if (!rs.isOpen() || rs.eof() || rs.bof()) return f;
    const auto& campos = rs.fields();
    for (int i = 0; i < static_cast<int>(campos.size()); ++i) f.poner(campos[i].name, rs.value(i));
    return f;
}

// The lookups must trim and fold the name in the same way as here. A repeated column keeps its
// last value.
void FilaDatos::poner(const QString& columna, const db::Value& valor) {
    valores_.insert(columna.trimmed().toCaseFolded(), valor);
}

bool FilaDatos::contiene(const QString& columna) const {
    return valores_.contains(columna.trimmed().toCaseFolded());
}

QString FilaDatos::texto(const QString& columna) const {
    auto it = valores_.constFind(columna.trimmed().toCaseFolded());
    if (it == valores_.cend() || it->isNull()) return QString();
    return it->toString();
}

bool ContextoImpreso::ivaMensual() const {
    return Contribuyente.texto(QStringLiteral("IvaMensual")) == QStringLiteral("Sí");
}

// Not the opposite of ivaMensual: a text other than "Sí", "No" or blank makes both false.
bool ContextoImpreso::ivaTrimestral() const {
    const QString v = Contribuyente.texto(QStringLiteral("IvaMensual")).trimmed();
    return v.isEmpty() || v == QLatin1String("No");
}

}  // namespace tesmira::forms
