/*
 * Folds the stored rows into one entry per NIF in a single pass. A shared walk picks up the page
 * text, NIF, name and key, and hands the other rows to the loader's own lambda, which decides
 * where an amount goes. Rows carry no NIF of their own, so the walk remembers the payee of the
 * last NIF box, and the key in box 8 has to arrive before the amounts it classifies. The work
 * loader also keeps state for the current line and page, because later boxes can move or complete
 * what earlier ones stored.
 */
#include "import/perceptores190.h"

#include "platform/db/basedatos.h"

namespace tesmira::import {

namespace {

// Pages 1 to 34 with three lines each give at most 102 payees, which fit in the table's 104
// entries.
constexpr int kHojasPerceptores = 34;
// Distance between the same box on consecutive lines: the NIF boxes are 4, 48 and 92.
constexpr int kPasoLinea = 44;
constexpr int kCasillaTexto = 26;

struct Fila {
    int hoja = 0, casilla = 0;
    double numero = 0;
    QString texto;
};

// The stored rows one at a time, by column position found once.
class LectorFilas {
public:
    explicit LectorFilas(db::Recordset& rs) : rs_(rs) {
        const auto& campos = rs.fields();
        for (int i = 0; i < static_cast<int>(campos.size()); ++i) {
            const QString n = campos[static_cast<size_t>(i)].name;
            if (n.compare(QLatin1String("Hoja"), Qt::CaseInsensitive) == 0) hoja_ = i;
            else if (n.compare(QLatin1String("IndexCampo"), Qt::CaseInsensitive) == 0) casilla_ = i;
            else if (n.compare(QLatin1String("ValorNume"), Qt::CaseInsensitive) == 0) numero_ = i;
            else if (n.compare(QLatin1String("ValorAlfa"), Qt::CaseInsensitive) == 0) texto_ = i;
        }
        // All four columns are required, so a missing one stops the load before any row is read;
        // by then the table has already been emptied.
        if (hoja_ < 0 || casilla_ < 0 || numero_ < 0 || texto_ < 0)
            throw db::DbError(3265, QStringLiteral("Elemento no encontrado en esta colección."));
    }
    bool siguiente(Fila& f) {
        if (primera_) {
            primera_ = false;
            // Reading starts at the first row wherever the caller left the cursor. Both ends at
            // once mean there are no rows, and then no move is made.
            if (!rs_.bof() || !rs_.eof()) rs_.moveFirst();
        } else {
            rs_.moveNext();
        }
        if (rs_.eof()) return false;
        f.hoja = static_cast<int>(rs_.value(hoja_).toInt());
        f.casilla = static_cast<int>(rs_.value(casilla_).toInt());
        f.numero = rs_.value(numero_).toDouble();
        f.texto = rs_.value(texto_).toString();
        return true;
    }

private:
    db::Recordset& rs_;
    int hoja_ = -1, casilla_ = -1, numero_ = -1, texto_ = -1;
    bool primera_ = true;
};

// The line of a payee box (0 to 2) and its line-1 number; -1 for another box.
int lineaDe(int casilla, int& base) {
    for (int l = 0; l < 3; ++l) {
        base = casilla - l * kPasoLinea;
        if (base >= 4 && base < 4 + kPasoLinea) return l;
    }
    return -1;
}

// The entry of a NIF, or the first empty one, which takes it; -1 when full, and
// for a blank NIF (an empty line), whose boxes then go nowhere.
int entradaDe(TablaPerceptores& t, const QString& nif) {
    if (nif.isEmpty()) return -1;
    for (size_t i = 0; i < t.size(); ++i) {
        if (t[i].Nif == nif) return static_cast<int>(i);
        // Entries fill without gaps, so the first empty one proves the NIF is new.
        if (t[i].Nif.isEmpty()) {
            t[i].Nif = nif;
            return static_cast<int>(i);
        }
    }
    return -1;
}

// Looks a NIF up without adding it, unlike entradaDe.
int buscar(const TablaPerceptores& t, const QString& nif) {
    if (nif.isEmpty()) return -1;
    for (size_t i = 0; i < t.size() && !t[i].Nif.isEmpty(); ++i)
        if (t[i].Nif == nif) return static_cast<int>(i);
    return -1;
}

// Exactly one letter from A to F in either case; an empty or longer key is not work.
bool claveTrabajo(const QString& c) {
    return c.size() == 1 && c.at(0).toUpper() >= QLatin1Char('A') && c.at(0).toUpper() <= QLatin1Char('F');
}

// The walk both tables share: page-26 text, NIF, name and key boxes. `resto`
// gets every other row with the current payee (-1 when none).
template <typename Resto>
void recorrer(db::Recordset& rs, TablaPerceptores& tabla, QString& texto, Resto&& resto) {
    // `texto` is not cleared here: it keeps the caller's value when no later page has the text
    // box.
    tabla.assign(kPerceptoresCertificado, PerceptorCertificado{});
    LectorFilas lector(rs);
    Fila f;
    int actual = -1;
    while (lector.siguiente(f)) {
        if (f.hoja > kHojasPerceptores) {
            if (f.casilla == kCasillaTexto) texto = f.texto;
            continue;
        }
        int base = 0;
        const int linea = lineaDe(f.casilla, base);
        if (linea >= 0 && base == 4) {
            actual = entradaDe(tabla, f.texto.trimmed());
            // The NIF row is passed on too, so that a loader can reset what it remembers of the
            // previous line.
            resto(f, linea, base, actual);
            continue;
        }
        if (actual >= 0 && linea >= 0 && base == 6) {
            tabla[static_cast<size_t>(actual)].Nombre = f.texto.trimmed();
            continue;
        }
        if (actual >= 0 && linea >= 0 && base == 8) {
            // A NIF with several lines shares one entry, so each line's key replaces the last and
            // classifies the amounts that follow it.
            tabla[static_cast<size_t>(actual)].Clave = f.texto.trimmed();
            continue;
        }
        resto(f, linea, base, actual);
    }
}

}  // namespace

void CargarPerceptoresActividades(db::Recordset& liquidacion, TablaPerceptores& tabla, QString& texto) {
    recorrer(liquidacion, tabla, texto, [&](const Fila& f, int linea, int base, int actual) {
        if (actual < 0 || linea < 0) return;
        PerceptorCertificado& p = tabla[static_cast<size_t>(actual)];
        if (base == 9) {
            // A whole number becomes plain text, 4 giving "4", which is what the column choice
            // below compares.
            p.Subclave = QString::number(f.numero);
            return;
        }
        int fila;
        switch (base) {
        case 10: fila = 0; break;
        case 11: fila = 1; break;
        case 13: fila = 2; break;
        case 14: fila = 3; break;
        case 15: fila = 4; break;
        default: return;
        }
        // The key picks the column and the box the row: key H with subkey 4 and box 13 adds to row
        // 2, column 2. Other keys add nothing.
        const QString c = p.Clave.toUpper();
        int columna = -1;
        if (c == QLatin1String("G")) columna = 0;
        else if (c == QLatin1String("H"))
            columna = p.Subclave == QLatin1String("4") ? 2 : p.Subclave == QLatin1String("3") ? 3 : 1;
        else if (c == QLatin1String("I") || c == QLatin1String("J") || c == QLatin1String("K")) columna = 4;
        if (columna >= 0) p.Actividades[static_cast<size_t>(fila)][static_cast<size_t>(columna)] += Moneda::desdeDouble(f.numero);
    });
}

void CargarPerceptoresTrabajo(db::Recordset& liquidacion, TablaPerceptores& tabla, QString& texto) {
    // NIFs of the current page by line, needed because the page-level boxes come after all three
    // lines.
    std::array<QString, 3> nifsHoja;
    // What boxes 10 and 11 of the current line added, kept so that box 12 can take it back.
    Moneda recordado10, recordado11;
    // The earlier-year slot the current line moved into (1 to 4), 0 for none; a
    // line moved nowhere (all four used) is left out of the certificate.
    int atraso = 0;
    bool fuera = false;
    int elegido = -1;  // the payee the page-level boxes go to
    recorrer(liquidacion, tabla, texto, [&](const Fila& f, int linea, int base, int actual) {
        if (linea >= 0 && base == 4) {
            // Box 4 is the first line's NIF, so a new page begins and the previous page's NIFs are
            // dropped.
            if (f.casilla == 4) nifsHoja.fill(QString());
            nifsHoja[static_cast<size_t>(linea)] = f.texto.trimmed();
            recordado10 = recordado11 = Moneda();
            atraso = 0;
            fuera = false;
            return;
        }
        if (f.casilla >= 150 && f.casilla <= 164) {
            int indice, lineaPagina = -1;
            if (f.casilla <= 158) {
                indice = (f.casilla - 150) % 3;
                if (indice == 0) lineaPagina = (f.casilla - 150) / 3;
            } else {
                indice = 3 + (f.casilla - 159) % 2;
                if (indice == 3) lineaPagina = (f.casilla - 159) / 2;
            }
            // Only the first box of each group selects the payee; the rest of the group reuses it.
            if (lineaPagina >= 0) elegido = buscar(tabla, nifsHoja[static_cast<size_t>(lineaPagina)]);
            if (elegido >= 0 && claveTrabajo(tabla[static_cast<size_t>(elegido)].Clave))
                tabla[static_cast<size_t>(elegido)].Adicionales[static_cast<size_t>(indice)] += Moneda::desdeDouble(f.numero);
            return;
        }
        if (actual < 0 || linea < 0) return;
        PerceptorCertificado& p = tabla[static_cast<size_t>(actual)];
        const Moneda v = Moneda::desdeDouble(f.numero);
        const bool trabajo = claveTrabajo(p.Clave);
        switch (base) {
        case 10:
            if (trabajo) {
                p.Casilla10 += v;
                recordado10 = v;
            } else if (p.Clave.compare(QLatin1String("L"), Qt::CaseInsensitive) == 0) {
                p.Casilla10ClaveL += v;
            }
            break;
        case 11:
            if (trabajo) {
                p.Casilla11 += v;
                recordado11 = v;
            }
            break;
        case 13: if (trabajo) p.Casilla13 += v; break;
        case 14: if (trabajo) p.Casilla14 += v; break;
        case 15: if (trabajo) p.Casilla15 += v; break;
        case 24:
        case 25:
            if (!trabajo || fuera) break;
            if (atraso == 0) {
                (base == 24 ? p.Casilla24 : p.Casilla25) += v;
            } else {
                // A slot belongs to a single line, so its values are assigned, not added.
                PerceptorCertificado::Atraso& a = p.Atrasos[static_cast<size_t>(atraso - 1)];
                (base == 24 ? a.valor24 : a.valor25) = f.numero;
            }
            break;
        case 12: {
            // Zero or less leaves the line in the current-year sums.
            if (f.numero <= 0) break;
            // Boxes 10 and 11 were already added as current year. With 1000, 150 and then 2020 in
            // box 12, both sums drop back and the first free slot takes 2020, 1000 and 150.
            p.Casilla10 -= recordado10;
            p.Casilla11 -= recordado11;
            atraso = 0;
            for (size_t k = 0; k < p.Atrasos.size(); ++k) {
                // Zero marks a free slot, which works because only values above zero are stored.
                // Two lines with the same value take separate slots.
                if (p.Atrasos[k].ejercicio != 0) continue;
                p.Atrasos[k].ejercicio = f.numero;
                p.Atrasos[k].importe10 = recordado10;
                p.Atrasos[k].importe11 = recordado11;
                atraso = static_cast<int>(k) + 1;
                break;
            }
            fuera = atraso == 0;
            recordado10 = recordado11 = Moneda();
            break;
        }
        default: break;
        }
    });
}

}  // namespace tesmira::import
