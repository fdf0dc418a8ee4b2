/*
 * Moves a taxpayer's concepts between the row in Conceptos and a copy in memory, and applies one
 * of them to the movement being entered. LlegirConceptos fills the copy, the entry functions read
 * it or name a blank concept in it, and nothing reaches the table until GrabarConceptos is called.
 * Field 4 decides each time whether the income or the expense half of a concept counts, so it has
 * to be set before a number is applied.
 */
#include "entries/conceptos_mov.h"

#include "entries/campos_mov.h"
#include "platform/text/formato.h"

namespace tesmira::entries {

namespace {

const QString kSi = QStringLiteral("Sí");

// Column stems of element i, in the member order of ConceptoMov.
constexpr const char* kColumnas[8] = {"DescripcionIngreso", "DescripcionGasto", "RentaIngreso", "RentaGasto",
                                      "IVAIngreso",         "IVAGasto",         "347Ingreso",   "347Gasto"};

// Pointers into the caller's object, usable only while it lives. Their order must stay that of
// kColumnas, because loading and saving pair the two by position.
std::array<QString*, 8> miembros(ConceptoMov& c) {
    return {&c.DescripcionIngreso, &c.DescripcionGasto, &c.RentaIngreso, &c.RentaGasto,
            &c.IVAIngreso,         &c.IVAGasto,         &c.Ingreso347,   &c.Gasto347};
}

QString columna(int k, int i) { return QString::fromLatin1(kColumnas[k]) + QString::number(i); }

// The added zero makes a blank field read as "0", which numeroPermitido then refuses.
int numeroConcepto(const mnt::ModeloCampos& m) {
    return static_cast<int>(texto::valorEntero(QStringLiteral("0") + m.texto(cmp::NumConcepto)));
}

bool numeroPermitido(int n, bool gasto) { return n >= 1 && n <= (gasto ? kMaxConceptoGasto : kMaxConceptoIngreso); }

// Description, VAT, income-tax and 347 flag of the entry's kind.
struct Lado {
    QString descripcion, iva, renta, c347;
};
Lado lado(const ConceptoMov& c, bool gasto) {
    if (gasto) return {c.DescripcionGasto, c.IVAGasto, c.RentaGasto, c.Gasto347};
    return {c.DescripcionIngreso, c.IVAIngreso, c.RentaIngreso, c.Ingreso347};
}

// A number outside 1..20 gives a shared blank concept, so applying it clears the description and
// flags instead of reading past the array.
const ConceptoMov& elemento(const ConceptosMov& c, int n) {
    static const ConceptoMov vacio;
    return (n >= 1 && n <= 20) ? c[static_cast<std::size_t>(n)] : vacio;
}

// Line 1's flags onto lines 2..5 (all, or only the blank ones) and rate 0 on exempt lines.
void extenderFlags(mnt::ModeloCampos& m, bool soloVacios) {
    for (int n = 2; n <= 5; ++n)
        for (int k = 5; k <= 7; ++k) {
            const int destino = BaseLinea(n) + k;
            if (!soloVacios || m.texto(destino).trimmed().isEmpty()) m.ponerTexto(destino, m.texto(BaseLinea(1) + k));
        }
    for (int n = 1; n <= 5; ++n)
        if (m.texto(BaseLinea(n) + 5) == QLatin1String("Ex")) m.ponerTexto(BaseLinea(n), QStringLiteral("0,00"));
}

}  // namespace

// Anything but the exact text "Ingreso" counts as an expense, a blank field included.
bool EsGasto(const mnt::ModeloCampos& m) { return m.texto(cmp::TipoIG) != QLatin1String("Ingreso"); }

ConceptosMov LlegirConceptos(db::Database& apl, const QString& codigo) {
    ConceptosMov r;
    db::Recordset rs = apl.openTable(QStringLiteral("Conceptos"), QStringLiteral("Principal"));
    rs.seek(QStringLiteral("="), {codigo});
    for (int i = 1; i <= 20; ++i) {
        auto campos = miembros(r[static_cast<std::size_t>(i)]);
        for (int k = 0; k < 8; ++k) {
            // Without a row the two descriptions (k 0 and 1) are blank and the six flags "Sí"; a
            // null column of an existing row gives a blank, not "Sí".
            if (rs.noMatch()) *campos[static_cast<std::size_t>(k)] = k < 2 ? QString() : kSi;
            else {
                const db::Value v = rs.value(columna(k, i));
                *campos[static_cast<std::size_t>(k)] = v.isNull() ? QString() : v.toString();
            }
        }
    }
    return r;
}

void GrabarConceptos(db::Database& apl, const QString& codigoIn, const ConceptosMov& conceptos) {
    const QString codigo = codigoIn.trimmed();
    db::Recordset rs = apl.openTable(QStringLiteral("Conceptos"), QStringLiteral("Principal"));
    rs.seek(QStringLiteral("="), {codigo});
    // Only a missing row needs some description to be worth adding. An existing row is rewritten
    // in any case, so descriptions that were cleared reach the table.
    if (rs.noMatch()) {
        bool alguno = false;
        for (int i = 1; i <= 20 && !alguno; ++i) {
            const ConceptoMov& c = conceptos[static_cast<std::size_t>(i)];
            alguno = !(c.DescripcionIngreso + c.DescripcionGasto).trimmed().isEmpty();
        }
        if (!alguno) return;
        rs.addNew();
    } else {
        rs.edit();
    }
    for (int i = 1; i <= 20; ++i) {
        // A copy, because miembros hands out writable pointers and the caller's array is const.
        ConceptoMov c = conceptos[static_cast<std::size_t>(i)];
        auto campos = miembros(c);
        for (int k = 0; k < 8; ++k) rs.setValue(columna(k, i), *campos[static_cast<std::size_t>(k)]);
    }
    rs.setValue(QStringLiteral("Codigo"), codigo);
    rs.update();
}

void AsignaCon(mnt::ModeloCampos& m, const ConceptosMov& conceptos, qint64 numAdqMostrado) {
    if (numAdqMostrado > 0) return;
    const Lado l = lado(elemento(conceptos, numeroConcepto(m)), EsGasto(m));
    m.ponerTexto(cmp::Concepto, l.descripcion);
    m.ponerTexto(BaseLinea(1) + 5, l.iva);
    m.ponerTexto(BaseLinea(1) + 6, l.renta);
    m.ponerTexto(BaseLinea(1) + 7, l.c347);
    extenderFlags(m, false);
}

QStringList ListaConceptos(const ConceptosMov& conceptos, bool esGasto, int hasta) {
    QStringList items;
    for (int i = 1; i <= hasta && i < int(conceptos.size()); ++i) {
        const ConceptoMov& c = conceptos[static_cast<std::size_t>(i)];
        const QString d = esGasto ? c.DescripcionGasto : c.DescripcionIngreso;
        if (d.trimmed().isEmpty()) continue;
        // Concept 7 becomes "07-  " plus its text. The window's elegirConcepto reads the number
        // from the first two characters and the description from the sixth on, so this prefix must
        // keep its five characters.
        items << QStringLiteral("%1-  ").arg(i, 2, 10, QLatin1Char('0')) + d;
    }
    return items;
}

QStringList CargarListaConceptos(const ConceptosMov& conceptos, bool esGasto) {
    QStringList items = ListaConceptos(conceptos, esGasto, kMaxConceptoGasto);
    // The cut counts items, not numbers: with 1..5 and 14..20 described, all twelve items stay.
    if (!esGasto && items.size() > kMaxConceptoIngreso) items = items.mid(0, kMaxConceptoIngreso);
    return items;
}

PasoConcepto ElegirNumeroConcepto(mnt::ModeloCampos& m, const ConceptosMov& conceptos, qint64 numAdqMostrado) {
    const bool gasto = EsGasto(m);
    const int n = numeroConcepto(m);
    if (!numeroPermitido(n, gasto)) {
        m.ponerTexto(cmp::NumConcepto, QStringLiteral("0"));
        return {PasoConcepto::Tipo::Rechazado,
                gasto ? QStringLiteral("El número concepto de gasto ha de estar comprendido entre 1 y 20.")
                      : QStringLiteral("El número concepto de ingreso ha de estar comprendido entre 1 y 13.")};
    }
    AsignaCon(m, conceptos, numAdqMostrado);
    const Lado l = lado(elemento(conceptos, n), gasto);
    // Matters when AsignaCon returned early for a positive numAdqMostrado: the concept then fills
    // only what is blank and leaves the entry's own texts alone.
    auto rellenar = [&m](int i, const QString& v) {
        if (m.texto(i).trimmed().isEmpty()) m.ponerTexto(i, v);
    };
    rellenar(cmp::Concepto, l.descripcion);
    rellenar(BaseLinea(1) + 5, l.iva);
    rellenar(BaseLinea(1) + 6, l.renta);
    rellenar(BaseLinea(1) + 7, l.c347);
    extenderFlags(m, true);
    // Still blank means that neither the concept nor the entry supplied a description.
    if (m.texto(cmp::Concepto).trimmed().isEmpty())
        return {PasoConcepto::Tipo::PreguntarAlta,
                QStringLiteral(" Codigo de Concepto no existe.\n\n¿Desea dar de alta un nuevo Concepto?")};
    return {};
}

void ResponderAltaConcepto(mnt::ModeloCampos& m, bool si, int& graConcep) {
    if (si) graConcep = 1;
    else m.ponerTexto(cmp::NumConcepto, QString());
}

void TeclearDescripcionConcepto(const mnt::ModeloCampos& m, ConceptosMov& conceptos) {
    const bool gasto = EsGasto(m);
    const int n = numeroConcepto(m);
    const QString d = m.texto(cmp::Concepto).trimmed();
    if (!numeroPermitido(n, gasto) || d.isEmpty()) return;
    ConceptoMov& c = conceptos[static_cast<std::size_t>(n)];
    QString& descripcion = gasto ? c.DescripcionGasto : c.DescripcionIngreso;
    if (!descripcion.trimmed().isEmpty()) return;  // an existing concept keeps its name
    // The flags start as "Sí", as they do for a taxpayer without a row. Only the copy in memory
    // changes here.
    if (gasto) c.IVAGasto = c.RentaGasto = c.Gasto347 = kSi;
    else c.IVAIngreso = c.RentaIngreso = c.Ingreso347 = kSi;
    descripcion = d;
}

}  // namespace tesmira::entries
