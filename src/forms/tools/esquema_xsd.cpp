/*
 * Loads an XML Schema into lookup tables and checks the bound cells of a form source against it.
 * leerArbol reads the file into a plain tree, and leerEsquemaXsd walks that tree with Lector to
 * fill an EsquemaXsd. comprobarEsquemas then resolves each cell's path through
 * EsquemaXsd::atributo and compares length, type and cell kind. A schema that cannot be used
 * throws ErrorFuente, while disagreements are gathered as messages so that one run reports many.
 * Simple types must be read before the attributes that name them.
 */
#include "forms/tools/esquema_xsd.h"

#include <memory>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QXmlStreamReader>

namespace tesmira::forms::fuente {

namespace {

// The schema as a tree of its elements (local names, attributes).
struct Nodo {
    QString nombre;
    std::map<QString, QString> atributos;
    std::vector<std::unique_ptr<Nodo>> hijos;

    // A missing attribute and an empty one both read as "", so callers test for absence with
    // isEmpty().
    QString at(const char* a) const {
        const auto it = atributos.find(QString::fromLatin1(a));
        return it == atributos.end() ? QString() : it->second;
    }
};

std::unique_ptr<Nodo> leerArbol(const QString& ruta) {
    QFile f(ruta);
    if (!f.open(QIODevice::ReadOnly)) throw ErrorFuente(ruta + QStringLiteral(": no se puede leer"));
    QXmlStreamReader x(&f);
    // This nameless node stands for the document itself, and the schema element becomes its child.
    // It also keeps the stack from running empty, since each end tag pops just what its start tag
    // pushed.
    auto raiz = std::make_unique<Nodo>();
    std::vector<Nodo*> pila{raiz.get()};
    while (!x.atEnd()) {
        x.readNext();
        if (x.isStartElement()) {
            auto n = std::make_unique<Nodo>();
            // name() drops the prefix, so "xs:element" and "xsd:element" both arrive as "element".
            // Attribute values keep theirs, which is why sinPrefijo exists.
            n->nombre = x.name().toString();
            for (const QXmlStreamAttribute& a : x.attributes()) n->atributos[a.name().toString()] = a.value().toString();
            // The pointer is taken before the move. It stays valid because the parent's vector
            // holds owners, and its growth moves those and not the nodes.
            Nodo* p = n.get();
            pila.back()->hijos.push_back(std::move(n));
            pila.push_back(p);
        } else if (x.isEndElement()) {
            pila.pop_back();
        }
    }
    // The reader also reports its end after an error, so only this test tells a complete document
    // from a broken or truncated one.
    if (x.hasError())
        throw ErrorFuente(QStringLiteral("%1:%2: esquema mal formado: %3").arg(ruta).arg(x.lineNumber()).arg(x.errorString()));
    return raiz;
}

QString sinPrefijo(const QString& t) {
    const qsizetype i = t.indexOf(QLatin1Char(':'));
    return i < 0 ? t : t.mid(i + 1);
}

// A restriction's facets into `a`.
void restriccion(const Nodo& r, AtributoXsd& a) {
    // A type already set is kept, so the base fills in only for a restriction that has none.
    if (a.tipo.isEmpty()) a.tipo = r.at("base");
    for (const auto& f : r.hijos) {
        const QString v = f->at("value");
        if (f->nombre == QLatin1String("length") || f->nombre == QLatin1String("maxLength")) {
            a.longitud = v.toInt();
        } else if (f->nombre == QLatin1String("enumeration")) {
            a.valores << v;
        } else if (f->nombre == QLatin1String("pattern")) {
            // Captures the upper bound of a digit count: "\d{1,13}" gives 13 and "\d{4}" gives 4.
            // Just the first such group in the pattern is used.
            static const QRegularExpression cifras(QStringLiteral(R"(\\d\{(?:\d+,)?(\d+)\})"));
            const auto m = cifras.match(v);
            // A length facet read earlier takes precedence over the pattern.
            if (m.hasMatch() && a.longitud == 0) a.longitud = m.captured(1).toInt();
            a.signo = v.startsWith(QLatin1String("\\-?")) || v.startsWith(QLatin1String("-?"));
            a.patron = v;
        }
    }
}

const Nodo* hijo(const Nodo& n, const char* nombre) {
    for (const auto& h : n.hijos)
        if (h->nombre == QLatin1String(nombre)) return h.get();
    return nullptr;
}

// Turns schema nodes into entries of the EsquemaXsd it refers to, which must outlive it. Types
// point to one another by index or by name, not by address, so growth of the `tipos` vector breaks
// nothing.
class Lector {
public:
    explicit Lector(EsquemaXsd& e) : e_(e) {}

    AtributoXsd atributo(const Nodo& n) {
        AtributoXsd a;
        a.nombre = n.at("name");
        a.obligatorio = n.at("use") == QLatin1String("required");
        const QString tipo = n.at("type");
        if (!tipo.isEmpty()) {
            // The attribute keeps the name of its type, not that type's base, because
            // tipoContraEsquema decides by names such as those starting with "IMPA".
            a.tipo = tipo;
            const auto s = e_.tiposSimples.find(tipo);
            // The name is looked up as written, prefix included. A type that is not found, such as
            // a built-in "xs:int", leaves the length at 0, meaning no limit.
            if (s != e_.tiposSimples.end()) {
                a.longitud = s->second.longitud;
                a.signo = s->second.signo;
                a.valores = s->second.valores;
                a.patron = s->second.patron;
            }
        } else if (const Nodo* s = hijo(n, "simpleType")) {
            if (const Nodo* r = hijo(*s, "restriction")) restriccion(*r, a);
        }
        return a;
    }

    ElementoXsd elemento(const Nodo& n) {
        ElementoXsd el;
        el.nombre = n.at("name");
        el.tipo = n.at("type");
        // An absent minOccurs or maxOccurs leaves the default of 1, as XML Schema defines.
        if (!n.at("minOccurs").isEmpty()) el.minimo = n.at("minOccurs").toInt();
        const QString max = n.at("maxOccurs");
        if (max == QLatin1String("unbounded")) el.maximo = -1;
        else if (!max.isEmpty()) el.maximo = max.toInt();
        if (const Nodo* t = hijo(n, "complexType")) el.tipoEnLinea = complejo(*t);
        return el;
    }

    // Inline types nested inside this one are stored first, while `t` is still a local, so no
    // reference into `tipos` is held as it grows. The index is therefore taken after the push:
    // with two types stored already, a type with one nested inline type gets 3 and the nested one
    // 2.
    int complejo(const Nodo& n) {
        TipoXsd t;
        recorrer(n, t);
        e_.tipos.push_back(std::move(t));
        return static_cast<int>(e_.tipos.size()) - 1;
    }

private:
    // Sequences, choices and "all" groups are flattened into the same type, because a path names
    // elements and not the groups around them.
    void recorrer(const Nodo& n, TipoXsd& t) {
        for (const auto& h : n.hijos) {
            if (h->nombre == QLatin1String("attribute")) t.atributos.push_back(atributo(*h));
            else if (h->nombre == QLatin1String("element")) t.elementos.push_back(elemento(*h));
            else if (h->nombre == QLatin1String("sequence") || h->nombre == QLatin1String("choice") ||
                     h->nombre == QLatin1String("all"))
                recorrer(*h, t);
        }
    }
    EsquemaXsd& e_;
};

}  // namespace

// An inline type wins over a named one. A name without a complex type, as in an element that holds
// plain text, gives null.
const TipoXsd* EsquemaXsd::tipoDe(const ElementoXsd& e) const {
    if (e.tipoEnLinea >= 0) return &tipos[static_cast<std::size_t>(e.tipoEnLinea)];
    const auto it = tiposComplejos.find(e.tipo);
    return it == tiposComplejos.end() ? nullptr : &tipos[static_cast<std::size_t>(it->second)];
}

// Walks the path one element at a time, with `t` as the type reached so far. For
// "IGI_DEV/DEV[1]@BAS" it enters IGI_DEV, then DEV, and looks for BAS among the attributes of DEV.
// The first step that does not fit ends the walk with its reason.
std::optional<AtributoXsd> EsquemaXsd::atributo(const QString& ruta, QString* error) const {
    const auto falla = [&](const QString& que) -> std::optional<AtributoXsd> {
        if (error) *error = que;
        return std::nullopt;
    };
    const qsizetype arroba = ruta.indexOf(QLatin1Char('@'));
    if (arroba < 0) return falla(QStringLiteral("la ruta \"%1\" no nombra un atributo (\"@\")").arg(ruta));
    QStringList pasos = ruta.left(arroba).split(QLatin1Char('/'), Qt::SkipEmptyParts);
    const QString nombre = ruta.mid(arroba + 1);
    // The root may be written or left out. "DEC@ANY" on a root DEC leaves no steps, so the
    // attribute is sought on the root itself.
    if (!pasos.isEmpty() && pasos.front() == raiz.nombre) pasos.pop_front();
    const TipoXsd* t = tipoDe(raiz);
    static const QRegularExpression paso(QStringLiteral(R"(^([A-Za-z_][\w.-]*)(?:\[(\d+)\])?$)"));
    QString camino = raiz.nombre;
    for (const QString& p : pasos) {
        const auto m = paso.match(p);
        if (!m.hasMatch()) return falla(QStringLiteral("paso \"%1\" no válido en \"%2\"").arg(p, ruta));
        // A step without brackets means the first occurrence.
        const int vez = m.captured(2).isEmpty() ? 1 : m.captured(2).toInt();
        // By reference: a copy of the list would leave `e` pointing into a temporary.
        const ElementoXsd* e = nullptr;
        if (t)
            for (const ElementoXsd& x : t->elementos)
                if (x.nombre == m.captured(1)) e = &x;
        if (!e) return falla(QStringLiteral("el elemento %1 no tiene el elemento %2").arg(camino, m.captured(1)));
        // With a maximum of 3, DEV[3] passes while DEV[4] and DEV[0] fail. A maximum of -1 lifts
        // the upper limit but still refuses 0.
        if (vez < 1 || (e->maximo >= 0 && vez > e->maximo))
            return falla(QStringLiteral("el elemento %1 admite %2 apariciones, no la %3").arg(e->nombre).arg(e->maximo).arg(vez));
        // This may become null for an element without a complex type; a further step or the
        // attribute search then ends in the ordinary failure message.
        t = tipoDe(*e);
        camino += QLatin1Char('/') + p;
    }
    if (t)
        for (const AtributoXsd& a : t->atributos)
            if (a.nombre == nombre) return a;
    return falla(QStringLiteral("el elemento %1 no tiene el atributo %2").arg(camino, nombre));
}

EsquemaXsd leerEsquemaXsd(const QString& ruta) {
    const std::unique_ptr<Nodo> arbol = leerArbol(ruta);
    const Nodo* s = hijo(*arbol, "schema");
    if (!s) throw ErrorFuente(ruta + QStringLiteral(": no es un esquema XML"));
    EsquemaXsd e;
    e.fichero = ruta;
    Lector l(e);
    // Simple types first: the attributes take their facets.
    for (const auto& h : s->hijos) {
        if (h->nombre != QLatin1String("simpleType")) continue;
        AtributoXsd a;
        if (const Nodo* r = hijo(*h, "restriction")) restriccion(*r, a);
        e.tiposSimples[h->at("name")] = a;
    }
    // Named complex types can come in any order, since references between them are resolved by
    // name later, in tipoDe.
    for (const auto& h : s->hijos)
        if (h->nombre == QLatin1String("complexType")) e.tiposComplejos[h->at("name")] = l.complejo(*h);
    bool conRaiz = false;
    for (const auto& h : s->hijos) {
        // The first element declared at the top level is the root, and later ones are ignored.
        if (h->nombre != QLatin1String("element") || conRaiz) continue;
        e.raiz = l.elemento(*h);
        conRaiz = true;
    }
    if (!conRaiz) throw ErrorFuente(ruta + QStringLiteral(": el esquema no declara el elemento raíz"));
    return e;
}

namespace {

// The kind of cell that holds the attribute's value, against the cell.
QString tipoContraEsquema(const CeldaFuente& c, const AtributoXsd& a) {
    // The tests run from the most specific type to plain text, and the first that applies decides.
    // An empty answer means the cell can hold the value.
    const QString tipo = sinPrefijo(a.tipo);
    if (tipo.startsWith(QLatin1String("IMPA"))) {
        // Amounts and rates without a decimal point: two implied decimals.
        const bool tanto = a.longitud <= 5;
        // Up to five digits counts as a rate and wants D. A longer amount wants N when signed and
        // P when not.
        const QString quiere = tanto ? QStringLiteral("D") : a.signo ? QStringLiteral("N") : QStringLiteral("P");
        if (c.tipo != quiere)
            return QStringLiteral("el esquema da %1 (%2 cifras%3): tipo %4, no %5")
                .arg(tipo).arg(a.longitud).arg(a.signo ? QStringLiteral(" con signo") : QString(), quiere, c.tipo);
        // The value's digits with its two decimals, its separators and sign besides.
        if (c.numCar > a.longitud + (tanto ? 1 : 5))
            return QStringLiteral("NumCar %1 mayor que el atributo del esquema (%2 cifras)").arg(c.numCar).arg(a.longitud);
        return {};
    }
    if (tipo == QLatin1String("int")) {
        if (c.tipo != QLatin1String("n")) return QStringLiteral("el esquema da un número entero: tipo n, no %1").arg(c.tipo);
        return {};
    }
    // A code made of digits only ("[0-9]{1}") may be held by a whole-number cell.
    static const QRegularExpression cifras(QStringLiteral(R"(^\[0-9\]\{\d+\}$)"));
    if (c.tipo == QLatin1String("n") && cifras.match(a.patron).hasMatch()) {
        if (c.numCar > a.longitud)
            return QStringLiteral("número de %1 cifras como mucho en el esquema; NumCar %2").arg(a.longitud).arg(c.numCar);
        return {};
    }
    // Texts: a fixed or bounded length must hold the cell's characters.
    if (c.tipo != QLatin1String("A") && c.tipo != QLatin1String("F"))
        return QStringLiteral("el esquema da un texto (%1): tipo A o F, no %2").arg(tipo, c.tipo);
    // A length of 0 means that the schema sets no limit, so the cell's width is not compared.
    if (a.longitud > 0 && c.numCar > a.longitud)
        return QStringLiteral("texto de %1 caracteres como mucho en el esquema; NumCar %2").arg(a.longitud).arg(c.numCar);
    return {};
}

}  // namespace

// Gathers messages over the whole source instead of stopping at the first bad cell. A cell that
// fails one test before its attribute is found skips the rest, since they would have nothing to
// compare.
QStringList comprobarEsquemas(const ModeloFuente& m) {
    QStringList e;
    const auto error = [&](int linea, const QString& que) { e << QStringLiteral("%1:%2: ").arg(m.fichero).arg(linea) + que; };
    // Each schema file is read once, even when several layouts name it. Pointers to the entries
    // stay valid because a std::map does not move them on insertion.
    std::map<QString, EsquemaXsd> leidos;
    const QDir carpeta = QFileInfo(m.fichero).dir();
    for (const DisposicionFuente& d : m.disposiciones) {
        const DisenoFuente* diseno = m.diseno(d.diseno);
        const EsquemaXsd* esquema = nullptr;
        if (diseno && !diseno->esquema.isEmpty()) {
            auto it = leidos.find(diseno->esquema);
            if (it == leidos.end()) {
                try {
                    it = leidos.emplace(diseno->esquema, leerEsquemaXsd(carpeta.filePath(diseno->esquema))).first;
                } catch (const ErrorFuente& x) {
                    error(diseno->linea, QString::fromStdString(x.what()));
                    // An unusable schema ends the check, returning what was gathered so far plus
                    // this message.
                    return e;
                }
            }
            esquema = &it->second;
        }
        for (const HojaFuente* h : m.hojasDe(d.periodo)) {
            for (const CeldaFuente& c : h->celdas) {
                if (!c.ligada()) continue;
                if (!esquema) {
                    // Without a schema, a cell tied to a record field is left alone here; only a
                    // path with "@" is an error.
                    if (ligadaAEsquema(c)) error(c.linea, QStringLiteral("una ruta de esquema en un diseño que no es un esquema"));
                    continue;
                }
                if (!ligadaAEsquema(c)) {
                    error(c.linea, QStringLiteral("el diseño es el esquema %1: la celda se liga a una ruta (\"@\")").arg(diseno->esquema));
                    continue;
                }
                QString porque;
                const std::optional<AtributoXsd> a = esquema->atributo(c.registro, &porque);
                if (!a) {
                    error(c.linea, QStringLiteral("%1 no está en el esquema %2: %3").arg(c.registro, diseno->esquema, porque));
                    continue;
                }
                // This compares what the cell states about the schema, while tipoContraEsquema
                // looks at its kind and NumCar. Both run, so one cell can give two messages.
                if (c.longitud != a->longitud || c.tipoDiseno != sinPrefijo(a->tipo))
                    error(c.linea, QStringLiteral("%1 es %2 de %3 en el esquema; la celda dice %4 de %5")
                                       .arg(c.registro, sinPrefijo(a->tipo)).arg(a->longitud).arg(c.tipoDiseno).arg(c.longitud));
                const QString t = tipoContraEsquema(c, *a);
                if (!t.isEmpty()) error(c.linea, t);
            }
        }
    }
    // Layouts that share a sheet check the same cells again and would repeat identical messages.
    e.removeDuplicates();
    return e;
}

}  // namespace tesmira::forms::fuente
