/*
 * Holds the text of a window's fields in a map ordered by index and converts it both ways, from a
 * stored row to shown texts and back to values to write. presentar also keeps in crudo a list code
 * that has no shown text, and a later ponerTexto drops it. valoresParaGrabar goes through
 * valorParaGrabar field by field. Field 42 is treated specially in both directions, so the two
 * must change together.
 */
#include "maintenance/modelo_campos.h"

#include "maintenance/diccionario.h"
#include "platform/text/formato.h"

namespace tesmira::mnt {

namespace {

// The taxpayer and partner windows keep in field 42 (FechaValidezNIF, a text column)
// either a date or, for an identity number not beginning with a digit, the support
// number of the document.
constexpr int kCampoValidezNif = 42;

// Index of the field with the identity number, in the windows where field 42 may carry text; -1
// turns that rule off elsewhere.
int campoNif(const QString& ventana) {
    if (ventana == QLatin1String("EntradaDatos")) return 19;
    if (ventana == QLatin1String("Socios")) return 0;
    return -1;
}

bool empiezaPorDigito(const QString& t) {
    const QString s = t.trimmed();
    return !s.isEmpty() && s[0] >= QLatin1Char('0') && s[0] <= QLatin1Char('9');
}

}  // namespace

ModeloCampos::ModeloCampos(const QString& ventana) : ModeloCampos(ventana, DefineCamposMnt(ventana)) {}

ModeloCampos::ModeloCampos(const QString& ventana, const QList<DefinicionCampo>& definiciones)
    : ventana_(ventana) {
    // Indexes outside 0 to 200 are dropped silently; when an index is repeated, the later
    // definition replaces the earlier one.
    for (const DefinicionCampo& d : definiciones)
        if (d.indice >= 0 && d.indice <= kUltimoIndice) campos_[d.indice] = Campo{d, QString(), std::nullopt};
}

QList<int> ModeloCampos::indices() const {
    QList<int> r;
    for (const auto& [i, c] : campos_) r.append(i);
    return r;
}

const DefinicionCampo* ModeloCampos::definicion(int indice) const {
    auto it = campos_.find(indice);
    return it == campos_.end() ? nullptr : &it->second.def;
}

QString ModeloCampos::texto(int indice) const {
    auto it = campos_.find(indice);
    return it == campos_.end() ? QString() : it->second.texto;
}

void ModeloCampos::ponerTexto(int indice, const QString& texto) {
    auto it = campos_.find(indice);
    if (it == campos_.end()) return;
    it->second.texto = texto;
    it->second.crudo.reset();
}

Moneda ModeloCampos::numero(int indice) const { return texto::valorMoneda(texto(indice)); }

QString ModeloCampos::ajustado(int indice, const QString& t) const {
    const DefinicionCampo* d = definicion(indice);
    if (!d || d->tipo.letra().toUpper() != QLatin1Char('A') || d->tipo.longitud() <= 0) return t;
    return t.left(d->tipo.longitud());
}

void ModeloCampos::presentar(const ValorDeColumna& fila) {
    for (auto& [i, c] : campos_) {
        const std::optional<QVariant> valor = fila(c.def.columna);
        // A column the row lacks leaves the field's earlier text in place, so stale text remains
        // unless limpiar ran before.
        if (!valor) continue;
        const std::optional<QString> t = FicheroToCampo(c.def, *valor, ventana_);
        if (!t) continue;
        c.texto = *t;
        c.crudo.reset();
        if (c.def.tipo.letra() == QLatin1Char('L') && !TextoListaDeCampo(c.def, *valor, ventana_))
            c.crudo = *t;
    }
    // Must follow the loop, whose text for field 42 it overwrites. The identity number comes from
    // the row, not the model; a missing or blank one counts as not beginning with a digit.
    const int nif = campoNif(ventana_);
    auto it = campos_.find(kCampoValidezNif);
    if (nif < 0 || it == campos_.end()) return;
    const std::optional<QVariant> validez = fila(it->second.def.columna);
    const std::optional<QVariant> nifFila = fila(QStringLiteral("Nif"));
    if (validez && !ValorComoTexto(*validez).trimmed().isEmpty() && !empiezaPorDigito(nifFila ? ValorComoTexto(*nifFila) : QString()))
        it->second.texto = ValorComoTexto(*validez);
}

bool ModeloCampos::fechaAdmiteTexto(int indice) const {
    const int nif = campoNif(ventana_);
    return nif >= 0 && indice == kCampoValidezNif;
}

ValorAGrabar ModeloCampos::valorParaGrabar(int indice) const {
    auto it = campos_.find(indice);
    if (it == campos_.end()) return {};
    const Campo& c = it->second;
    // Blank gives Null and a readable date is written as dd-mm-yyyy. For other text the identity
    // number decides: with "X123" the trimmed text is written as it is, with "123X" it falls
    // through to CampoToFichero.
    if (fechaAdmiteTexto(indice) && c.def.tipo.letra() == QLatin1Char('F')) {
        const QString t = c.texto.trimmed();
        if (t.isEmpty()) return {ValorAGrabar::Accion::Escribir, QVariant(), {}};
        if (auto f = LeerFechaCampo(t))
            return {ValorAGrabar::Accion::Escribir, texto::formatearFecha(*f, QStringLiteral("dd-mm-yyyy")), {}};
        if (!empiezaPorDigito(texto(campoNif(ventana_)))) return {ValorAGrabar::Accion::Escribir, t, {}};
    }
    return CampoToFichero(c.def, c.texto, ventana_, c.crudo);
}

ResultadoGrabar ModeloCampos::valoresParaGrabar() const {
    ResultadoGrabar r;
    for (const auto& [i, c] : campos_) {
        const ValorAGrabar v = valorParaGrabar(i);
        if (v.accion == ValorAGrabar::Accion::Error) {
            // Values gathered from earlier fields are discarded, so even a caller that ignores
            // campoError has nothing to write.
            r.escrituras.clear();
            r.campoError = i;
            r.mensaje = v.mensaje;
            return r;
        }
        if (v.accion == ValorAGrabar::Accion::Escribir) r.escrituras.append({i, c.def.columna, v.valor});
    }
    return r;
}

void ModeloCampos::formatear(int indice, bool agrupar) {
    auto it = campos_.find(indice);
    if (it == campos_.end()) return;
    const QString nuevo = FormatearCampoMnt(it->second.def, it->second.texto, agrupar);
    // ponerTexto clears the raw code, so an unchanged text must not pass through it or the code
    // would be lost.
    if (nuevo != it->second.texto) ponerTexto(indice, nuevo);
}

void ModeloCampos::limpiar() {
    for (auto& [i, c] : campos_) {
        c.texto.clear();
        c.crudo.reset();
    }
}

std::optional<QString> ModeloCampos::codigoCrudo(int indice) const {
    auto it = campos_.find(indice);
    return it == campos_.end() ? std::nullopt : it->second.crudo;
}

}  // namespace tesmira::mnt
