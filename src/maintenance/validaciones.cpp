/*
 * Runs a window's rule table over its fields, gathers the failures into one summary box, and
 * computes bank control digits. ValidarValores takes the rules in table order, and an Efecto rule
 * may write into fields, so later rules read what earlier ones left. DigitosControlCCC and
 * ValidarDCBanco share one calculation; for an unusable account the first answers nullopt and the
 * second keeps the digits given.
 */
#include "maintenance/validaciones.h"

#include "maintenance/modelo_campos.h"
#include "platform/text/formato.h"
#include "platform/ui/dialogos.h"

namespace tesmira::mnt {

namespace {

QString lineaRango(const QString& columna, const char* limite) {
    return QStringLiteral("=> El campo ") + columna + QStringLiteral(" ha de tener un valor entre 0 y ") +
           QLatin1String(limite) + QLatin1Char('.');
}

// A range rule fails above its limit, and also for a negative value or a text that
// is no number at all: neither can be compared with its range.
bool fueraDeRango(const QString& textoCampo, TipoRegla tipo) {
    const QString t = textoCampo.trimmed();
    // An empty field is within range; a window that requires a value needs a Vacio rule as well.
    if (t.isEmpty()) return false;
    if (!texto::esNumero(t)) return true;
    Moneda v;
    try {
        v = texto::valorMoneda(t);
    } catch (const DesbordamientoMoneda&) {
        // A number too large for Moneda counts as out of range instead of letting the exception
        // leave the validation.
        return true;
    }
    if (v.esNegativa()) return true;
    // The limits differ in kind: 100 passes Mayor100 and 100,01 fails, while 9,99 passes Desde10
    // and 10 already fails.
    if (tipo == TipoRegla::Mayor100) return v > Moneda::desdeEntero(100);
    return v >= Moneda::desdeEntero(10);
}

// Digit r of a control pair: weighted sum mod 11, then 11 - r above 1.
int digitoControl(const QString& digitos, std::span<const int> pesos) {
    // `digitos` must hold at least as many characters as there are weights. Bank and office
    // 12340001 sum to 81, remainder 4, digit 7. Remainders 0 and 1 stand as they are, and 2 to 10
    // become 9 to 1, so the result is one digit.
    int suma = 0;
    for (std::size_t i = 0; i < pesos.size(); ++i) suma += digitos[static_cast<qsizetype>(i)].digitValue() * pesos[i];
    int r = suma % 11;
    if (r > 1) r = 11 - r;
    return r;
}

enum class LecturaCuenta { Calculada, NoNumerica, ConSignos };

LecturaCuenta calcularCcc(const QString& entidadIn, const QString& oficinaIn, const QString& cuentaIn, QString& dc) {
    const QString entidad = entidadIn.trimmed();
    const QString oficina = oficinaIn.trimmed();
    const QString cuenta = cuentaIn.trimmed();
    for (const QString* p : {&entidad, &oficina, &cuenta})
        if (p->isEmpty() || !texto::esNumero(*p)) return LecturaCuenta::NoNumerica;
    // Short parts are filled on the right and long ones cut: "21" becomes "2100". Characters
    // beyond the cut are not checked below.
    const QString banco = (entidad + QStringLiteral("0000")).left(4) + (oficina + QStringLiteral("0000")).left(4);
    const QString numero = (cuenta + QStringLiteral("0000000000")).left(10);
    // A text can pass as a number and still hold a sign or separator; digitValue would give -1 for
    // it and spoil the sum.
    for (QChar c : banco + numero)
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return LecturaCuenta::ConSignos;
    // Each weight is twice the one before, modulo 11; the eight bank weights are the last eight of
    // the account's ten.
    static const int kPesosBanco[] = {4, 8, 5, 10, 9, 7, 3, 6};
    static const int kPesosCuenta[] = {1, 2, 4, 8, 5, 10, 9, 7, 3, 6};
    dc = QString::number(digitoControl(banco, kPesosBanco)) + QString::number(digitoControl(numero, kPesosCuenta));
    return LecturaCuenta::Calculada;
}

}  // namespace

ResultadoValidacion ValidarValores(ModeloCampos& modelo, bool saltarIndices, const ContextoValidacion& contexto) {
    ResultadoValidacion r;
    for (const Regla& regla : ReglasDe(modelo.ventana())) {
        QString linea;
        switch (regla.tipo) {
        case TipoRegla::Vacio:
            if (modelo.texto(regla.campo).trimmed().isEmpty()) linea = QString::fromUtf8(regla.linea);
            break;
        case TipoRegla::Mayor100:
        case TipoRegla::Desde10:
            if (fueraDeRango(modelo.texto(regla.campo), regla.tipo)) {
                const DefinicionCampo* def = modelo.definicion(regla.campo);
                linea = lineaRango(def ? def->columna : QString(), regla.tipo == TipoRegla::Mayor100 ? "100" : "9,99");
            }
            break;
        case TipoRegla::NoFecha: {
            const QString t = modelo.texto(regla.campo).trimmed();
            if (!t.isEmpty() && !LeerFechaCampo(t)) linea = QString::fromUtf8(regla.linea);
            break;
        }
        case TipoRegla::Efecto: {
            // Built anew for each rule but tied to the lines gathered so far, which lets a rule
            // act only when nothing has failed before it.
            EstadoValidacion estado{modelo, contexto, saltarIndices, r.lineas};
            const bool falla = regla.efecto(estado);
            // A rule without a line can never fail the window; only what it wrote into the fields
            // remains.
            if (falla && regla.linea) {
                linea = QString::fromUtf8(regla.linea);
                // Each later Efecto failure with a line overwrites this, so the rule that sets it
                // has to be the last of its table.
                r.abrirIndicesCorrectores = estado.abrirIndices;
            }
            break;
        }
        }
        if (linea.isEmpty()) continue;
        // Tested before the line is added, so the focus goes to the first failure in table order,
        // not to the lowest field number.
        if (r.lineas.isEmpty()) r.campoFoco = regla.campo;
        r.lineas << linea;
    }
    return r;
}

QString TextoValidaciones(const QStringList& lineas) {
    QString t = QStringLiteral("Verificar los siguientes datos:\n\n");
    for (const QString& l : lineas) t += l + QLatin1Char('\n');
    return t;
}

bool MostrarValidaciones(const ResultadoValidacion& resultado) {
    if (resultado.valido()) return true;
    ui::informar(TextoValidaciones(resultado.lineas), QStringLiteral("Validaciones"));
    return false;
}

std::optional<QString> DigitosControlCCC(const QString& entidad, const QString& oficina, const QString& cuenta) {
    QString dc;
    if (calcularCcc(entidad, oficina, cuenta, dc) != LecturaCuenta::Calculada) return std::nullopt;
    return dc;
}

QString ValidarDCBanco(const QString& entidad, const QString& oficina, const QString& dc, const QString& cuenta) {
    QString calculado;
    switch (calcularCcc(entidad, oficina, cuenta, calculado)) {
    case LecturaCuenta::NoNumerica:
        return dc;
    case LecturaCuenta::ConSignos:
        // The digits typed are kept: the account itself is what needs mending.
        ui::informar(QStringLiteral("La cuenta corriente ha de ser numérica."));
        return dc;
    case LecturaCuenta::Calculada:
        break;
    }
    const QString dado = dc.trimmed();
    // Missing digits are filled in without asking. Given ones are compared without their outer
    // blanks but returned as typed when they match.
    if (dado.isEmpty()) return calculado;
    if (dado == calculado) return dc;
    const QString pregunta = QStringLiteral("El dígito de control ") + dado +
                             QStringLiteral(" de la cuenta bancaria no es correcto.\n¿Desea reemplazarlo por ") +
                             calculado + QLatin1Char('?');
    // This question appears while the rules are still running, before the summary box.
    return ui::preguntarSiNo(pregunta, QStringLiteral("Información")) ? calculado : dc;
}

}  // namespace tesmira::mnt
