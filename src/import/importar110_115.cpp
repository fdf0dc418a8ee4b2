// The withholding returns: work and professional payments (110) and rents (115),
// from the taxpayer's expense entries of the period. Read first in one read
// transaction, then written into a copy of the form.
#include <unordered_set>
#include <vector>

#include "import/importar.h"
#include "import/marco.h"

namespace tesmira::import {

using forms::ArgumentosImportacion;
using forms::FinImportacion;

namespace {

// One expense entry cut down to what the two returns add up: the five tax bases become one sum,
// and clase is the first letter of ClaseMov in upper case, or a null QChar when the column is
// empty.
struct Pago {
    QChar clase;
    Moneda base, retencion;
    QString nif;
};

// condicion is pasted into the SQL as text, so it must be a fixed condition from this code and
// must hold no "?". The taxpayer's code and the period travel as parameters.
std::vector<Pago> leerPagos(const QString& codigo, const PeriodoImportacion& periodo, const QString& condicion) {
    db::Database& apl = baseApl();
    db::Params p{codigo};
    // FiltroPeriodo gets p with codigo already in it, because the query's first "?" is the code
    // and the period's filter stands last. Moving either one in the SQL means changing this order
    // too.
    const QString filtro = FiltroPeriodo(periodo, p);
    db::Recordset rs = apl.workspace().openRecordset(
        QStringLiteral("SELECT ClaseMov, BaseImponible1, BaseImponible2, BaseImponible3, BaseImponible4, "
                       "BaseImponible5, Retencion, NifClienteProveedor FROM %1 WHERE Codigo = ? AND TipoIG = 'G' "
                       "AND %2 AND %3")
            .arg(apl.table(QStringLiteral("Movimientos")), condicion, filtro),
        p);
    std::vector<Pago> r;
    for (; !rs.eof(); rs.moveNext()) {
        Pago x;
        const db::Value c = rs.value(0);
        x.clase = c.isNull() || c.toString().isEmpty() ? QChar() : c.toString().at(0).toUpper();
        for (int n = 1; n <= 5; ++n) x.base += rs.value(n).toMoneda();
        x.retencion = rs.value(6).toMoneda();
        const db::Value nif = rs.value(7);
        x.nif = nif.isNull() ? QString() : nif.toString();
        r.push_back(std::move(x));
    }
    return r;
}

// Distinct payees; an entry without NIF counts as one more each time.
class Perceptores {
public:
    void contar(const QString& nif) {
        if (nif.isEmpty()) ++sinNif_;
        else nifs_.insert(nif);
    }
    // For example, entries with NIFs A, A and B plus two without NIF give 2 + 2 = 4.
    int cuantos() const { return static_cast<int>(nifs_.size()) + sinNif_; }

private:
    std::unordered_set<QString> nifs_;
    int sinNif_ = 0;
};

// Reads the period's payments; false when the user gave up after an error.
struct Firmantes {
    forms::FilaDatos contribuyente, socio;
};
bool leer(const ArgumentosImportacion& a, bool mesesSiempre, const QString& condicion, Firmantes& f,
          std::vector<Pago>& pagos) {
    // Set before each read, so that after a failure it names the table that was being read.
    std::optional<QString> tabla;
    return LeerParaImportar(tabla, [&] {
        tabla = QStringLiteral("Contribuyentes");
        f.contribuyente = LeerContribuyente(a.codigo);
        // The partner's row is read only for type "S"; otherwise socio stays an empty row, and
        // EscribirFirma receives it like that.
        f.socio = a.tipo == QLatin1String("S") ? LeerSocio(a.codigo, a.nif) : forms::FilaDatos();
        const forms::FilaDatos& contribuyente = f.contribuyente;
        // The 110 passes true and so always asks for months; the 115 does so only when the
        // taxpayer's IVAMensual says "Sí".
        const bool meses = mesesSiempre || contribuyente.texto(QStringLiteral("IVAMensual")) == QStringLiteral("Sí");
        const PeriodoImportacion periodo = PeriodoDeImportacion(a.periodo, meses);
        tabla = QStringLiteral("Movimientos");
        // A period that is not valid gives an empty list without a query, so the importers treat
        // it as a period without entries. The list is assigned whole, so running the reading again
        // does not duplicate payments.
        pagos = periodo.valido() ? leerPagos(a.codigo, periodo, condicion) : std::vector<Pago>();
    });
}

}  // namespace

FinImportacion Importar110(ArgumentosImportacion& a) {
    Firmantes firmantes;
    std::vector<Pago> pagos;
    if (!leer(a, true, QStringLiteral("RegimenIva IN ('G','S','A','R','E') AND ClaseMov IN ('F','E','+')"), firmantes,
              pagos))
        return FinImportacion::Abandonada;
    const QDate hoy = QDate::currentDate();
    // The work is done on a copy that replaces a.impreso at the end, so the caller's form never
    // holds half an import.
    forms::ImpresoAbierto copia = a.impreso;
    if (pagos.empty()) {
        // Without entries only the year box is written; the other boxes keep what the form already
        // had, and the import still counts as complete.
        EscribirNumero(copia, 1, 40, hoy.year());
        AvisarSinDatos();
        a.impreso = std::move(copia);
        return FinImportacion::Completa;
    }
    AcumuladorCasillas e(52);
    Perceptores profesionales, trabajo;
    for (const Pago& p : pagos) {
        // A "+" or "F" entry without withholding is left out entirely, both base and payee. An "F"
        // of 1000 with 150 withheld adds 1000 to box 8 and 150 to box 9; with 0 withheld it adds
        // nothing. "E" entries count even at zero withholding.
        if ((p.clase == QLatin1Char('+') || p.clase == QLatin1Char('F')) && !p.retencion.esCero()) {
            e[8] += p.base;
            e[9] += p.retencion;
            profesionales.contar(p.nif);
        } else if (p.clase == QLatin1Char('E')) {
            e[2] += p.base;
            e[3] += p.retencion;
            trabajo.contar(p.nif);
        }
    }
    // The counts can only be set once the loop has seen every entry, since repeated NIFs collapse
    // into one. A NIF paid both as "F" and as "E" counts once in each group.
    e[7] = Moneda::desdeEntero(profesionales.cuantos());
    e[1] = Moneda::desdeEntero(trabajo.cuantos());
    e.escribir(copia, 1, 1, 25, false);
    EscribirFirma(copia, a.modelo, firmantes.contribuyente, firmantes.socio, a.participacion, hoy);
    a.impreso = std::move(copia);
    return FinImportacion::Completa;
}

FinImportacion Importar115(ArgumentosImportacion& a) {
    Firmantes firmantes;
    std::vector<Pago> pagos;
    if (!leer(a, false, QStringLiteral("ClaseMov = 'A'"), firmantes, pagos)) return FinImportacion::Abandonada;
    const QDate hoy = QDate::currentDate();
    forms::ImpresoAbierto copia = a.impreso;
    if (pagos.empty()) {
        AvisarSinDatos();
        EscribirNumero(copia, 1, 31, hoy.year());
        a.impreso = std::move(copia);
        return FinImportacion::Completa;
    }
    AcumuladorCasillas e(31);
    Perceptores arrendadores;
    // Unlike the 110, an entry without withholding still adds its base and its payee here.
    for (const Pago& p : pagos) {
        e[2] += p.base;
        e[3] += p.retencion;
        arrendadores.contar(p.nif);
    }
    e[1] = Moneda::desdeEntero(arrendadores.cuantos());
    // Boxes 5 and 6 carry the withholding total forward; nothing is put in box 4, so the three
    // amounts are equal.
    e[5] = e[3];
    e[6] = e[3];
    e.escribir(copia, 1, 1, 6, false);
    EscribirFirma(copia, a.modelo, firmantes.contribuyente, firmantes.socio, a.participacion, hoy);
    a.impreso = std::move(copia);
    return FinImportacion::Completa;
}

}  // namespace tesmira::import
