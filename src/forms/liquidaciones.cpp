/*
 * Loads one tax return into memory, saves it back and deletes it. AbrirFicheros opens the three
 * tables in FicherosImpreso, whose recordsets and their current positions the other functions
 * share. CargarImpreso picks a layout, walks its rows in index order and gives each box its stored
 * value or, failing that, a default or a calculated one. OpAceptar replaces the stored rows with
 * the form in memory inside a transaction, while OpEliminar removes them after a confirmation;
 * both change cambiosPendientes only once they have succeeded.
 */
#include "forms/liquidaciones.h"

#include <QHash>

#include "forms/calculos.h"
#include "forms/recalculo.h"
#include "platform/db/cotejo.h"
#include "platform/text/formato.h"
#include "platform/ui/cursor_espera.h"
#include "platform/ui/dialogos.h"
#include "shell/errores.h"
#include "shell/utilidades.h"

namespace tesmira::forms {

namespace {

constexpr long kErrSubindice = 9;
constexpr long kErrTipos = 13;
const QString kPanel = QStringLiteral("ImpresosPan");

// Runs `paso` until it succeeds or the reporter's answer is not a retry.
bool conReintento(const QString& rutina, const QString& fichero, const std::function<void()>& paso) {
    // A step may be run again from its start, so what is passed in has to stand repetition.
    return shell::Reintentando(kPanel, rutina, fichero, paso) == shell::kHecho;
}

[[noreturn]] void fueraDeLimites(const QString& que) {
    throw shell::ErrorApl(kErrSubindice, QStringLiteral("Subíndice fuera del intervalo: ") + que);
}

// The loading default of a "D=" payload as text; `numero` is set for a
// percentage, which is an amount already.
QString defectoCarga(const ImpresoAbierto& im, const ContextoImpreso& ctx, const QString& cuerpo,
                     std::optional<double>& numero) {
    const QString& p = ctx.Periodo;
    const QChar k = cuerpo.isEmpty() ? QChar() : cuerpo.at(0);
    const QDate hoy = ctx.hoy();
    // These two split the period into its number and its suffix: "3" gives "3" and "T", while "12"
    // gives "1" and "2". They are matched whole, ahead of the rules that go by first letter.
    if (cuerpo == QLatin1String("1T")) return p.size() == 1 ? p : p.left(1);
    if (cuerpo == QLatin1String("2T")) return p.size() == 1 ? QStringLiteral("T") : p.right(1);
    if (k == QLatin1Char('T')) {
        const QString t = p.trimmed().toUpper();
        // With quarterly VAT "1" becomes "1T" and "A" becomes "0A"; otherwise a single character
        // is padded, "3" to "03", and "12" stays as it is. Other models get the period trimmed and
        // in capitals.
        if (ctx.Modelo == QLatin1String("349")) {
            // A blank counts as quarterly, as everywhere else.
            if (ctx.ivaTrimestral()) return t == QLatin1String("A") ? QStringLiteral("0A") : t + QLatin1Char('T');
            return t.size() == 1 ? QLatin1Char('0') + t : t;
        }
        return t;
    }
    if (k == QLatin1Char('M')) return shell::MesEnLetra(hoy.month());
    if (k == QLatin1Char('D')) return QString::number(hoy.day());
    if (k == QLatin1Char('Z')) return QString::number(hoy.month());
    if (k == QLatin1Char('E')) return ObtenerAñoDefecto(cuerpo.back(), hoy);
    if (k == QLatin1Char('X')) return CalcularMarcaX(im, cuerpo);
    if (k == QLatin1Char('%')) {
        // The value goes out twice: as text with two decimals for a text box, and as a number that
        // a numeric box takes without parsing the text again.
        const Moneda m = CalcularPorcentajeDefecto(im, cuerpo);
        numero = m.aDouble();
        return texto::formatear(m, QStringLiteral("0.00"));
    }
    // Anything else is a literal, so "D=0" loads 0. A literal can't begin with T, M, D, Z, E, X or
    // %, since the rules above would claim it: "D=M" loads the name of the month.
    return cuerpo;
}

// Types "A" and "F" keep their value in ValorAlfa, every other type in ValorNume.
bool esTexto(const QString& tipo) { return tipo == QLatin1String("A") || tipo == QLatin1String("F"); }

// Column positions of the layout table, looked up once before the walk so that the names aren't
// searched again for each row.
struct IndicesPosiciones {
    int hoja, tab, casilla, tipo, numCar, accesible, x, y, ancho, alto, calculo, ayuda;
    explicit IndicesPosiciones(const db::Recordset& rs)
        : hoja(rs.fieldIndex(QStringLiteral("Hoja"))), tab(rs.fieldIndex(QStringLiteral("TabCampo"))),
          casilla(rs.fieldIndex(QStringLiteral("IndexCampo"))), tipo(rs.fieldIndex(QStringLiteral("TipoCampo"))),
          numCar(rs.fieldIndex(QStringLiteral("NumCar"))), accesible(rs.fieldIndex(QStringLiteral("Accesible"))),
          x(rs.fieldIndex(QStringLiteral("PCurrX"))), y(rs.fieldIndex(QStringLiteral("PCurrY"))),
          ancho(rs.fieldIndex(QStringLiteral("PAncho"))), alto(rs.fieldIndex(QStringLiteral("PAlto"))),
          calculo(rs.fieldIndex(QStringLiteral("Calculo"))), ayuda(rs.fieldIndex(QStringLiteral("Ayuda"))) {}
};

// `hay` tells a box stored as zero or blank from one with no row at all; only the latter gets a
// default on loading.
struct ValorGuardado {
    bool hay = false;
    double nume = 0;
    QString alfa;
};

// The stored cells of one return by (page, box).
std::vector<ValorGuardado> leerGuardados(FicherosImpreso& f, const QString& codigo, const QString& modeloE,
                                         const QString& periodo) {
    std::vector<ValorGuardado> r(static_cast<std::size_t>(kMaxHojas) * kSlotsHoja);
    db::Recordset& q = f.Liquidaciones;
    const int iCodigo = q.fieldIndex(QStringLiteral("Codigo")), iModelo = q.fieldIndex(QStringLiteral("Modelo")),
              iTipo = q.fieldIndex(QStringLiteral("Tipo")), iHoja = q.fieldIndex(QStringLiteral("Hoja")),
              iCasilla = q.fieldIndex(QStringLiteral("IndexCampo")),
              iNume = q.fieldIndex(QStringLiteral("ValorNume")), iAlfa = q.fieldIndex(QStringLiteral("ValorAlfa"));
    // Lands on the return's first row, and the loop runs until code, model or period changes. This
    // moves the shared Liquidaciones recordset, so it has to finish before HayValores seeks on it.
    q.seek(QStringLiteral(">="), {codigo, modeloE, periodo});
    for (; !q.noMatch() && !q.eof(); q.moveNext()) {
        if (db::compareText(q.value(iCodigo).toString(), codigo) != 0 ||
            db::compareText(q.value(iModelo).toString(), modeloE) != 0 ||
            db::compareText(q.value(iTipo).toString(), periodo) != 0)
            break;
        const qint64 h = q.value(iHoja).toInt(), c = q.value(iCasilla).toInt();
        if (h < 1 || h > kMaxHojas || c < 0 || c > kMaxCasilla) continue;  // no cell can carry it
        // Pages count from 1 and boxes from 0: box 5 of page 2 sits at kSlotsHoja + 5.
        // CargarImpreso reads the vector with the same formula.
        ValorGuardado& g = r[(h - 1) * kSlotsHoja + c];
        g.hay = true;
        g.nume = q.value(iNume).toDouble();
        g.alfa = q.value(iAlfa).toString();
    }
    return r;
}

// The help texts of a model by page x 1000 + box (the key's last five digits).
QHash<int, QString> leerAyudas(FicherosImpreso& f, const QString& modelo) {
    QHash<int, QString> r;
    db::Recordset q = f.legal->openRecordset(QStringLiteral("SELECT Clave, Ayuda FROM ") +
                                                 f.legal->table(QStringLiteral("Ayudas")) +
                                                 QStringLiteral(" WHERE substr(Clave, 1, ?) = ?"),
                                             {static_cast<int>(modelo.size()), modelo}, db::RecordsetType::Snapshot);
    for (; !q.eof(); q.moveNext()) {
        const QString clave = q.value(0).toString();
        // The prefix search also brings the keys of longer model names, which the length rules
        // out. For model "303" the key "30301045" passes and is filed under 1045, page 1 box 45.
        if (clave.size() != modelo.size() + 5) continue;
        bool ok = false;
        const int n = clave.mid(modelo.size()).toInt(&ok);
        // toInt would also accept a sign in front, hence the separate test that the first
        // character is a digit.
        if (ok && clave.at(modelo.size()).isDigit()) r.insert(n, q.value(1).toString());
    }
    return r;
}

}  // namespace

// Closes the recordsets only; the databases behind `apl` and `legal` belong to the caller.
void FicherosImpreso::cerrar() {
    Liquidaciones.close();
    Posiciones.close();
    Ayudas.close();
}

// Keeps plain pointers to both databases, so they must outlive `f`. On false, the tables opened
// before the failing one are still open.
bool AbrirFicheros(db::Database& apl, db::Database& legal, FicherosImpreso& f) {
    f.apl = &apl;
    f.legal = &legal;
    struct Tabla {
        db::Database* base;
        QString nombre;
        db::Recordset* rs;
    } tablas[] = {{&apl, QStringLiteral("Liquidaciones"), &f.Liquidaciones},
                  {&legal, QStringLiteral("Posiciones"), &f.Posiciones},
                  {&legal, QStringLiteral("Ayudas"), &f.Ayudas}};
    for (Tabla& t : tablas) {
        // Every seek in these functions relies on the "Principal" index chosen here, and on the
        // order of its key columns.
        const bool ok = conReintento(QStringLiteral("AbrirFicheros%()"), t.nombre, [&] {
            *t.rs = t.base->openTable(t.nombre, QStringLiteral("Principal"), db::LockEdits::Optimistic);
        });
        if (!ok) return false;
    }
    return true;
}

// Looks for the first row at or after the given page and compares code, model and period, not the
// page. With rows on page 3 alone it answers true for pages 1 to 3 and false for page 4;
// CargarImpreso still checks each box for a stored row of its own.
bool HayValores(FicherosImpreso& f, const QString& codigo, const QString& modeloE, const QString& periodo,
                int hoja) {
    db::Recordset& rs = f.Liquidaciones;
    if (rs.recordCount() == 0) return false;
    rs.seek(QStringLiteral(">="), {codigo, modeloE, periodo, hoja});
    if (rs.noMatch()) return false;
    return db::compareText(rs[QStringLiteral("Codigo")].toString(), codigo) == 0 &&
           db::compareText(rs[QStringLiteral("Modelo")].toString(), modeloE) == 0 &&
           db::compareText(rs[QStringLiteral("Tipo")].toString(), periodo) == 0;
}

QString RetornaAyuda(FicherosImpreso& f, const QString& clave) {
    db::Recordset& rs = f.Ayudas;
    rs.seek(QStringLiteral("="), {clave});
    if (rs.noMatch()) return QString();
    return rs[QStringLiteral("Ayuda")].toString();
}

// The annual 349 is laid out as period "1". Left as "A" it would skip the search for a layout of
// its own in CargarImpreso, and the fallback with it.
QString PeriodoDiseno(const QString& modelo, const QString& periodo) {
    if (modelo == QLatin1String("349") && periodo == QLatin1String("A")) return QStringLiteral("1");
    return periodo;
}

// Quarters are one digit and months two: "3" gives "2" and "10" gives "09". The first of the year
// ("1", "01"), "A" and anything else give an empty string, which makes CargarImpreso skip its
// question.
QString PeriodoAnterior(const QString& periodo) {
    if (periodo == QLatin1String("2") || periodo == QLatin1String("3") || periodo == QLatin1String("4"))
        return QString::number(periodo.toInt() - 1);
    if (periodo.size() == 2 && periodo.at(0).isDigit() && periodo.at(1).isDigit()) {
        const int m = periodo.toInt();
        if (m >= 2 && m <= 12) return QStringLiteral("%1").arg(m - 1, 2, 10, QLatin1Char('0'));
    }
    return QString();
}

// Returns false when the user declines to go on, when the layout has no rows or when a failed step
// isn't retried. The form is reset at the start, so after a false answer it may be empty or half
// filled and its former contents are gone.
bool CargarImpreso(ImpresoAbierto& impreso, const ContextoImpreso& ctx, FicherosImpreso& f,
                   const EnganchesCarga& enganches) {
    const QString rutina = QStringLiteral("CargarImpreso%()");
    const QString tabla = QStringLiteral("Posiciones");
    const QString modeloE = ctx.modeloE();
    const QString codigo = ctx.codigo();
    impreso.reiniciar();

    // Layout period.
    QString diseno = PeriodoDiseno(ctx.Modelo, ctx.Periodo);
    if (diseno != QLatin1String("A")) {
        if (ctx.Modelo == QLatin1String("303") && enganches.presentarImagen)
            enganches.presentarImagen(QStringLiteral("303E") + ctx.Periodo + QStringLiteral("01.JPG"));
        bool propio = false;
        if (!conReintento(rutina, tabla, [&] {
                // Page 1, slot 0 stands for the whole layout: if that row is missing for the
                // period, the layout of period "1" is used. Only the layout changes; stored values
                // are still read and written under ctx.Periodo.
                f.Posiciones.seek(QStringLiteral("="), {modeloE, diseno, 1, 0});
                propio = !f.Posiciones.noMatch();
            }))
            return false;
        if (!propio) diseno = QStringLiteral("1");
    }

    // Previous period.
    const QString anterior = PeriodoAnterior(ctx.Periodo);
    if (!anterior.isEmpty()) {
        bool hecha = true;
        // One row on the page asked for is enough to count the earlier return as done: page 4 for
        // model 303, page 1 for the others.
        if (!conReintento(rutina, tabla, [&] {
                db::Recordset q = f.apl->openRecordset(
                    QStringLiteral("SELECT Codigo FROM ") + f.apl->table(QStringLiteral("Liquidaciones")) +
                        QStringLiteral(" WHERE Codigo = ? AND Modelo = ? AND Tipo = ? AND Hoja = ?"),
                    {codigo, modeloE, anterior, ctx.Modelo == QLatin1String("303") ? 4 : 1},
                    db::RecordsetType::Snapshot);
                hecha = !q.eof();
            }))
            return false;
        if (!hecha) {
            ui::cursorNormal();
            if (!ui::preguntarSiNo(
                    QStringLiteral("La declaración del periodo anterior no esta realizada, desea continuar."),
                    QStringLiteral("Información")))
                return false;
        }
    }

    // Definitions.
    // The layout's rows in (Hoja, TabCampo) order, on the definitions' own index.
    db::Recordset& rs = f.Posiciones;
    const int iModelo = rs.fieldIndex(QStringLiteral("Modelo")), iTipo = rs.fieldIndex(QStringLiteral("Tipo"));
    // The end of the table is tested first because there is no row to read there. The rows of a
    // layout are contiguous in the index, so the first mismatch ends it.
    const auto enDiseno = [&] {
        return !rs.eof() && db::compareText(rs.value(iModelo).toString(), modeloE) == 0 &&
               db::compareText(rs.value(iTipo).toString(), diseno) == 0;
    };
    bool hayFilas = false;
    // This seek also leaves the recordset on the first row, where the walk below begins. Nothing
    // in between may move Posiciones; the two bulk reads use other recordsets.
    if (!conReintento(rutina, tabla, [&] {
            rs.seek(QStringLiteral(">="), {modeloE, diseno});
            hayFilas = !rs.noMatch() && enDiseno();
        }))
        return false;
    if (!hayFilas) {
        ui::cursorNormal();
        ui::informar(QStringLiteral("No hay posiciones para el modelo ") + modeloE, QStringLiteral("Información"));
        return false;
    }

    // The stored cells and the model's help texts are read once: a look-up per
    // cell would cost a query each.
    std::vector<ValorGuardado> guardados;
    QHash<int, QString> textosAyuda;
    if (!conReintento(rutina, tabla, [&] {
            // Stored cells are keyed by modeloE, the help texts by the plain ctx.Modelo.
            guardados = leerGuardados(f, codigo, modeloE, ctx.Periodo);
            textosAyuda = leerAyudas(f, ctx.Modelo);
        }))
        return false;

    const IndicesPosiciones ix(rs);
    // Running totals over the whole form, not per page: each formula or help text takes the next
    // free entry, and the box keeps its index.
    int pagina = 0, formulas = 0, ayudas = 0;
    bool guardada = false;
    // Loads the current row into its box without moving the recordset, so a repeated run reads the
    // same row.
    const auto paso = [&] {
        const int hoja = static_cast<int>(rs.value(ix.hoja).toInt());
        if (hoja < 1 || hoja > kMaxHojas) fueraDeLimites(QStringLiteral("Hoja %1").arg(hoja));
        // Rows come in page order, so the search for stored values runs once per page and not once
        // per box.
        if (hoja != pagina) {
            guardada = HayValores(f, codigo, modeloE, ctx.Periodo, hoja);
            pagina = hoja;
        }
        // `slot` is the position within the page and `casilla` the number of the box. Both index
        // fixed arrays below, so they are checked before any use.
        const int slot = static_cast<int>(rs.value(ix.tab).toInt());
        const int casilla = static_cast<int>(rs.value(ix.casilla).toInt());
        if (slot < 0 || slot > kMaxCasilla) fueraDeLimites(QStringLiteral("TabCampo %1").arg(slot));
        if (casilla < 0 || casilla > kMaxCasilla) fueraDeLimites(QStringLiteral("IndexCampo %1").arg(casilla));
        CampoImpreso& c = impreso.Hojas[hoja - 1].Campos[slot];
        c.TipoCampo = rs.value(ix.tipo).toString();
        c.NumCar = static_cast<std::int16_t>(rs.value(ix.numCar).toInt());
        c.Accesible = rs.value(ix.accesible).toBool();
        c.PCurrX = static_cast<std::int16_t>(rs.value(ix.x).toInt());
        c.PCurrY = static_cast<std::int16_t>(rs.value(ix.y).toInt());
        c.PAncho = static_cast<std::int16_t>(rs.value(ix.ancho).toInt());
        c.PAlto = static_cast<std::int16_t>(rs.value(ix.alto).toInt());
        const QString calculo = rs.value(ix.calculo).toString();
        if (!calculo.isEmpty()) {
            // Stops one short of the capacity, which leaves room for the empty entry kept after
            // the last text.
            if (formulas >= kMaxEntradasLista - 1) fueraDeLimites(QStringLiteral("ListaCalculos"));
            c.IndiceCalculo = static_cast<std::int16_t>(formulas);
            impreso.ListaCalculos[formulas++] = calculo;
        }
        // The model's help table goes first, with page 2 box 7 looked up as 2007. The text in the
        // layout row serves only when that one is missing or blank.
        QString ayuda = textosAyuda.value(hoja * 1000 + casilla);
        if (ayuda.trimmed().isEmpty()) {
            const QString propia = rs.value(ix.ayuda).toString();
            if (!propia.trimmed().isEmpty()) ayuda = propia;
        }
        if (!ayuda.trimmed().isEmpty()) {
            if (ayudas >= kMaxEntradasLista - 1) fueraDeLimites(QStringLiteral("ListaAyudas"));
            c.IndiceAyuda = static_cast<std::int16_t>(ayudas);
            impreso.ListaAyudas[ayudas++] = ayuda;
        }
        // The two maps are inverses: for box 45 in slot 12, MapaCampos[45] is 12 and
        // MapaInverso[12] is 45. OpAceptar needs the second to save each slot under its box
        // number.
        impreso.MapaCampos[hoja - 1][casilla] = static_cast<std::int16_t>(slot);
        impreso.MapaInverso[hoja - 1][slot] = static_cast<std::int16_t>(casilla);

        // A stored value wins over any default or calculation, even when it is zero or blank. A
        // box without a row of its own falls through, so it gets its default even in a return
        // saved before.
        if (guardada) {
            const ValorGuardado& g = guardados[(hoja - 1) * kSlotsHoja + casilla];
            if (g.hay) {
                c.ValorAlfa = g.alfa;
                c.ValorNume = g.nume;
                return;
            }
        }
        // The first letter gives the kind and the payload starts after the second character, as in
        // "D=1T". Formulas of other kinds give the box no value here; they are only kept in
        // ListaCalculos.
        const QChar clase = calculo.isEmpty() ? QChar() : calculo.at(0).toUpper();
        if (clase == QLatin1Char('D')) {
            std::optional<double> numero;
            // The form handed over holds only the rows walked so far, so a default that depends on
            // another box needs that box earlier in the layout.
            const QString t = defectoCarga(impreso, ctx, calculo.mid(2), numero);
            if (esTexto(c.TipoCampo)) {
                c.ValorAlfa = t;
            } else if (numero) {
                c.ValorNume = *numero;
            } else if (!t.trimmed().isEmpty()) {
                // A blank default leaves the number untouched, but text that isn't a number raises
                // a type error in a numeric box. The calculated values below differ: there,
                // unreadable text becomes 0.
                if (!texto::esNumero(t.trimmed()))
                    throw shell::ErrorApl(kErrTipos, QStringLiteral("No coinciden los tipos: \"%1\"").arg(t));
                c.ValorNume = texto::valorNumero(t.trimmed());
            }
        } else if (clase == QLatin1Char('C')) {
            const QString t = CalcularCampoDato(impreso, ctx, c.NumCar, calculo.mid(2));
            if (esTexto(c.TipoCampo))
                c.ValorAlfa = t;
            else
                c.ValorNume = texto::esNumero(t.trimmed()) ? texto::valorNumero(t.trimmed()) : 0.0;
        }
    };
    for (;;) {
        bool seguir = false;
        if (!conReintento(rutina, tabla, [&] { seguir = enDiseno(); })) return false;
        if (!seguir) break;
        if (!conReintento(rutina, tabla, paso)) return false;
        // The move comes after the row's step and outside it, so a retry can't skip a row.
        rs.moveNext();
    }
    // Each list keeps one empty entry after its last text.
    impreso.recortar(pagina, formulas + 1, ayudas + 1);
    if (enganches.prepararFondo) enganches.prepararFondo();
    return true;
}

void AvisarVolumenOperaciones303(const ImpresoAbierto& impreso, const ContextoImpreso& ctx) {
    // The boxes read below are on pages 1 and 5, so a shorter form is left alone.
    if (ctx.Modelo != QLatin1String("303") || impreso.numHojas() < 5) return;
    const auto texto = [&](int h, int c) { return impreso.texto(h, c).trimmed(); };
    // Warns only when boxes 45 and 46 of page 1 read "4" and "T", box 58 of page 5 is filled in
    // and box 84 there is zero. It is a reminder: OpAceptar goes on to save either way.
    if (texto(1, 45) == QLatin1String("4") && texto(1, 46) == QLatin1String("T") && !texto(5, 58).isEmpty() &&
        impreso.numero(5, 84) == 0) {
        ui::informar(QStringLiteral("ATENCIÓN : \n\n"
                                    "Recuerde que ha de informar el volumen de operaciones si ha rellenado los "
                                    "campos referentes a la actividad (clave, epigrafre, etc)."),
                     QStringLiteral("Información"));
    }
}

// Deletes and rewrites the whole return in one transaction, so a failure halfway brings back the
// rows as they were. On false, cambiosPendientes keeps its value and the form still counts as
// unsaved.
bool OpAceptar(const ImpresoAbierto& impreso, const ContextoImpreso& ctx, FicherosImpreso& f,
               int& cambiosPendientes) {
    ui::CursorEspera espera;
    AvisarVolumenOperaciones303(impreso, ctx);
    const QString rutina = QStringLiteral("OpAceptar()");
    const QString tabla = QStringLiteral("Liquidaciones");
    db::Workspace& ws = f.apl->workspace();
    const QString codigo = ctx.codigo();
    const QString modeloE = ctx.modeloE();
    if (!conReintento(rutina, tabla, [&] { ws.beginTrans(); })) return false;
    // A rollback that fails is swallowed, so the caller gets a plain false and not a second error
    // on top of the one already reported.
    const auto abandonar = [&] {
        try {
            ws.rollback();
        } catch (...) {
        }
        return false;
    };
    // The delete covers all pages of the return, so boxes that are no longer in the form don't
    // linger, and the inserts can't meet rows of an earlier save.
    if (!conReintento(rutina, tabla, [&] {
            f.apl->execute(QStringLiteral("DELETE FROM ") + f.apl->table(tabla) +
                               QStringLiteral(" WHERE Codigo = ? AND Modelo = ? AND Tipo = ?"),
                           {codigo, modeloE, ctx.Periodo});
        }))
        return abandonar();
    // One prepared insert, bound afresh for every cell.
    const QString insertar = QStringLiteral("INSERT INTO ") + f.apl->table(tabla) +
                             QStringLiteral(" (Codigo, Modelo, Tipo, Hoja, IndexCampo, TipoCampo, ValorNume, "
                                            "ValorAlfa) VALUES (?, ?, ?, ?, ?, ?, ?, ?)");
    for (int p = 1; p <= impreso.numHojas(); ++p) {
        const HojaImpreso& h = impreso.Hojas[p - 1];
        // A page ends at its first empty slot: with slots 0 to 9 filled and 10 empty, ten rows are
        // written. This relies on layouts filling their slots from 0 without gaps.
        for (int s = 0; s < kSlotsVisitados && !h.Campos[s].vacio(); ++s) {
            const CampoImpreso& c = h.Campos[s];
            const bool ok = conReintento(rutina, tabla, [&] {
                f.apl->execute(insertar, {codigo, modeloE, ctx.Periodo, p, static_cast<int>(impreso.MapaInverso[p - 1][s]),
                                          c.TipoCampo, c.ValorNume, c.ValorAlfa});
            });
            if (!ok) return abandonar();
        }
    }
    // Pending changes are cleared only after the commit has gone through; a commit that fails is
    // rolled back like any other step.
    if (!conReintento(rutina, tabla, [&] { ws.commitTrans(); })) return abandonar();
    cambiosPendientes = 0;
    return true;
}

// Answers false both when the user says no, which is the default button, and when the delete
// fails. In either case cambiosPendientes is unchanged.
bool OpEliminar(const ContextoImpreso& ctx, FicherosImpreso& f, int& cambiosPendientes) {
    ui::Mensaje m;
    m.titulo = QStringLiteral("Eliminar");
    m.texto = QStringLiteral("¿Eliminar los datos de este") +
              (ctx.Periodo == QLatin1String("A") ? QStringLiteral(" modelo?") : QStringLiteral(" trimestre?"));
    m.icono = ui::Icono::Pregunta;
    m.botones = ui::Botones::SiNo;
    m.porDefecto = ui::Respuesta::No;
    if (ui::dialogos().mensaje(m) != ui::Respuesta::Si) return false;
    const QString tabla = QStringLiteral("Liquidaciones");
    if (!conReintento(QStringLiteral("OpEliminar()"), tabla, [&] {
            f.apl->execute(QStringLiteral("DELETE FROM ") + f.apl->table(tabla) +
                               QStringLiteral(" WHERE Codigo = ? AND Modelo = ? AND Tipo = ?"),
                           {ctx.codigo(), ctx.modeloE(), ctx.Periodo});
        }))
        return false;
    // Not 0 as after a save: the form in memory still holds the values just deleted, so the caller
    // gets a mark of its own to tell the two cases apart.
    cambiosPendientes = kCerrarSinPreguntar;
    return true;
}

// Shows the notice for 0.4 seconds and then hides it. Errors are swallowed because the notice is
// cosmetic and mustn't spoil the operation around it; without a callback only the wait remains.
void MostrarActualizando(const std::function<void(bool visible, const QString& texto)>& aviso) {
    try {
        if (aviso) aviso(true, QStringLiteral("   Actualizando ..."));
        shell::Esperar(0.4);
        if (aviso) aviso(false, QStringLiteral("   Actualizando ..."));
    } catch (...) {
    }
}

}  // namespace tesmira::forms
