/*
 * Looks up a taxpayer's activities and movements in modal grids and turns the grid's answer into
 * values a caller can use. For movements, a start date and the activity's keys go into a query
 * description, the grid runs it, and the Contador is then cut out of the text it answers. Both
 * grids answer through the shell's single return value, so each search clears it before opening
 * the grid and again after reading it; otherwise an old answer could pass for a new choice. The
 * remaining helpers check typed codes, build names and map activity kinds to tables.
 */
#include "entries/buscar_mov.h"

#include <QStringList>

#include "entries/campos_mov.h"
#include "maintenance/consultas.h"
#include "platform/ui/cursor_espera.h"
#include "platform/ui/dialogos.h"
#include "shell/ajustes.h"
#include "shell/errores.h"
#include "shell/estado_dialogos.h"

namespace tesmira::entries {

namespace {

const QString kNadaQueMostrar = QStringLiteral("No existe información a presentar.");
const QString kBuscar = QStringLiteral("Buscar");

// Builds an SQL string literal; an inner apostrophe is doubled so that it doesn't end the literal,
// as in D'or becoming 'D''or'.
QString literal(const QString& t) {
    QString r = t;
    r.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + r + QLatin1Char('\'');
}

}  // namespace

// Any text other than the first two falls through to the agrarian table, so an empty or unknown
// type is not reported here. TablaDeLetra, in contrast, answers a null string for an unknown
// letter.
QString TablaActividades(const QString& tipoActividad) {
    if (tipoActividad == QLatin1String("Directa")) return QStringLiteral("Actividades Directas");
    if (tipoActividad == QLatin1String("Mod.Empre.")) return QStringLiteral("Modulos Empresariales");
    return QStringLiteral("Modulos Agrarios");
}

QString TablaDeLetra(const QString& letra) {
    if (letra == QLatin1String("D")) return QStringLiteral("Actividades Directas");
    if (letra == QLatin1String("E")) return QStringLiteral("Modulos Empresariales");
    if (letra == QLatin1String("A")) return QStringLiteral("Modulos Agrarios");
    return {};
}

// Tells three outcomes apart: mostrada false when there were no rows or an error was handled,
// mostrada true without elegida when the grid closed with no usable answer, and both set after a
// choice. An error raised once the grid is up also comes back as the empty result, because the
// handler discards r.
BusquedaActividad BuscarActividades(db::Database& apl, const QString& codigo, const QString& tipoActividad,
                                    QWidget* padre, const QString& ventana) {
    BusquedaActividad r;
    ui::CursorEspera espera;
    try {
        mnt::ConsultaBrw consulta;
        consulta.base = &apl;
        consulta.desde = apl.table(TablaActividades(tipoActividad));
        consulta.filtro = QStringLiteral("Codigo = ?");
        consulta.parametros = {codigo.trimmed()};
        // Codigo, Contador and RegimenIVA are fetched although only Epigrafe and Descripcion
        // become visible columns.
        for (const char* c : {"Codigo", "Contador", "Epigrafe", "Descripcion", "RegimenIVA"})
            consulta.campos.push_back(mnt::CampoBrw::columna(QString::fromLatin1(c)));
        consulta.orden = {QStringLiteral("Codigo")};
        mnt::BrwMnt brw(padre);
        brw.setTag(QStringLiteral("Movimientos"));
        brw.ponerAltoFila(mnt::kAltoFilaBrw);
        brw.ponerConsulta(consulta);
        brw.setWindowTitle(QStringLiteral("Búsqueda de Actividades"));
        brw.agregarColumna({QStringLiteral("Epigrafe"), QStringLiteral("Epígrafe"), 1200, Qt::AlignLeft, {}});
        brw.agregarColumna({QStringLiteral("Descripcion"), QStringLiteral("Descripción"), 4500, Qt::AlignLeft, {}});
        if (brw.filas() == 0) {
            // The wait cursor is lifted by hand before anything modal opens, since espera lives
            // until the function returns and the user has to work with the dialog meanwhile.
            ui::cursorNormal();
            ui::informar(kNadaQueMostrar, kBuscar);
            return r;
        }
        brw.dimensionar(150);
        ui::cursorNormal();
        shell::limpiarValorRetorno();
        r.mostrada = true;
        brw.exec();
        const QString respuesta = shell::ValorRetorno().toString();
        shell::limpiarValorRetorno();
        // A choice is recognised by its bar. The parts are read as Contador, description and VAT
        // regime, so "12|Taller|General" gives contador 12; a missing part reads as empty.
        if (!respuesta.contains(QLatin1Char('|'))) return r;
        const QStringList p = respuesta.split(QLatin1Char('|'));
        ActividadElegida a;
        a.contador = p.value(0).toLongLong();
        a.descripcion = p.value(1);
        a.regimen = p.value(2);
        // The answer doesn't carry the epigraph, so it is taken from the row still current in the
        // grid, which is why brw must outlive exec(). With no current row it keeps its default.
        if (const int fila = brw.filaActual(); fila >= 0)
            a.epigrafe = brw.modelo()->valor(fila, QStringLiteral("Epigrafe")).toString().trimmed();
        r.elegida = a;
        return r;
    } catch (...) {
        ui::cursorNormal();
        shell::limpiarValorRetorno();
        shell::TratarError(ventana, QStringLiteral("BuscarActividades"), shell::errorDe(std::current_exception()));
        return {};
    }
}

// Accepts digits, unaccented Latin letters, the hyphen and, by code point, Ç, Ñ, ç and ñ. Accented
// vowels and spaces are refused.
bool CaracterCodigoMov(QChar c) {
    return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) ||
           (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || c == QChar(0xC7) || c == QChar(0xD1) ||
           c == QChar(0xE7) || c == QChar(0xF1) || c == QLatin1Char('-');
}

// An empty code only beeps, an unknown one beeps and shows a message, and an exception goes to the
// error handler under the caller's window and routine names. All three answer false.
bool SituarCodigoMov(const QString& codigo, const QString& ventana, const QString& rutina) {
    if (codigo.isEmpty()) {
        ui::dialogos().pitido();
        return false;
    }
    bool existe = false;
    try {
        existe = mnt::SituarContribuyente(codigo);
    } catch (...) {
        shell::TratarError(ventana, rutina, shell::errorDe(std::current_exception()));
        return false;
    }
    if (!existe) {
        ui::dialogos().pitido();
        ui::informar(QStringLiteral("El código no existe."), QStringLiteral("Información"));
    }
    return existe;
}

// Joins the surnames with a space and adds the comma only when Nombre has text after trimming, so
// a record without it doesn't end in a dangling comma.
QString NombreContribuyenteMov(const db::Recordset& rs) {
    QString n = rs.value(QStringLiteral("Apellido1")).toString().trimmed() + QLatin1Char(' ') +
                rs.value(QStringLiteral("Apellido2")).toString().trimmed();
    const QString nombre = rs.value(QStringLiteral("Nombre")).toString().trimmed();
    if (!nombre.isEmpty()) n += QStringLiteral(", ") + nombre;
    return n;
}

// The list comes as text|value pairs: the second of each pair is compared with the column and the
// first is shown. A list "Uno|1|Dos|2" yields CASE WHEN col = '1' THEN 'Uno' WHEN col = '2' THEN
// 'Dos' ELSE '' END. An unpaired last piece is ignored, and an empty list gives no field at all.
// The field is named "v" plus the column, the name the grid columns refer to.
std::optional<mnt::CampoBrw> SelectValToListaMov(const QString& lista, const QString& columna) {
    const QString pares = AsignaListaMov(lista);
    if (pares.isEmpty()) return std::nullopt;
    const QStringList p = pares.split(QLatin1Char('|'));
    const QString col = db::Database::quote(columna);
    // The pairs are the program's own lists, never typed text; quoted all the same.
    QString expr = QStringLiteral("CASE");
    for (int k = 0; k + 1 < p.size(); k += 2)
        expr += QStringLiteral(" WHEN ") + col + QStringLiteral(" = ") + literal(p[k + 1]) + QStringLiteral(" THEN ") +
                literal(p[k]);
    expr += QStringLiteral(" ELSE '' END");
    return mnt::CampoBrw::calculado(QLatin1Char('v') + columna, expr, col, false);
}

// Text that gives no date in the working year falls back to 1 January, so the search then covers
// the year from its start.
QDate InicioBusquedaMov(const QString& fechaE) {
    if (const auto f = FechaDiaMes(fechaE, shell::kEjercicio)) return *f;
    return QDate(shell::kEjercicio, 1, 1);
}

mnt::ConsultaBrw ConsultaMovimientos(db::Database& apl, const QString& codigo, const QString& letraActividad,
                                     qint64 contadorActividad, const QDate& desde, bool descendente) {
    mnt::ConsultaBrw c;
    c.base = &apl;
    // The left join keeps movements whose class has no row in ClaseMovimientos; they show an empty
    // class instead of vanishing.
    c.desde = apl.table(QStringLiteral("Movimientos")) + QStringLiteral(" AS m LEFT JOIN ") +
              apl.table(QStringLiteral("ClaseMovimientos")) + QStringLiteral(" AS k ON m.ClaseMov = k.ClaseMov");
    c.claveFila = QStringLiteral("m.Contador");
    // The parameters below must follow the order of these marks. A movement with a null Fecha
    // never satisfies the last condition, so it isn't listed.
    c.filtro = QStringLiteral("m.Codigo = ? AND m.TipoActividad = ? AND m.NumeroActividad = ? AND m.Fecha >= ?");
    c.parametros = {codigo.trimmed(), letraActividad, static_cast<long long>(contadorActividad), desde};
    auto col = [](const char* n) {
        return mnt::CampoBrw{QString::fromLatin1(n), QStringLiteral("m.") + QString::fromLatin1(n), {}, true};
    };
    for (const char* n : {"Codigo", "NumeroActividad", "Contador", "Fecha", "Concepto", "Comentario",
                          "ImporteFactura", "Retencion"})
        c.campos.push_back(col(n));
    if (auto v = SelectValToListaMov(QStringLiteral("ACTIVIDAD"), QStringLiteral("TipoActividad"))) {
        // SelectValToListaMov writes the bare quoted column, which this joined query needs
        // qualified with m. The searched text must match the quoted form exactly, or the
        // replacement silently does nothing. Ordering uses the stored code, not the displayed
        // text.
        v->expresion.replace(QStringLiteral("\"TipoActividad\""), QStringLiteral("m.TipoActividad"));
        v->expresionOrden = QStringLiteral("m.TipoActividad");
        c.campos.push_back(*v);
    }
    if (auto v = SelectValToListaMov(QStringLiteral("TIPOIG"), QStringLiteral("TipoIG"))) {
        v->expresion.replace(QStringLiteral("\"TipoIG\""), QStringLiteral("m.TipoIG"));
        v->expresionOrden = QStringLiteral("m.TipoIG");
        c.campos.push_back(*v);
    }
    c.campos.push_back(mnt::CampoBrw::calculado(QStringLiteral("vClaseMov"), QStringLiteral("k.DescripcionMov"), {}, true));
    c.orden = {QStringLiteral("Fecha")};
    c.descendente = descendente;
    return c;
}

// Answers the grid's raw text, or an empty string when there are no rows, nothing is chosen or the
// attempt doesn't end in kHecho.
QString BuscaBrowseMov(const mnt::ConsultaBrw& consulta, QWidget* padre, const QString& ventana) {
    ui::CursorEspera espera;
    QString respuesta;
    const int r = shell::Reintentando(ventana, QStringLiteral("BuscaBrowseMov"), std::nullopt, [&] {
        // The body may run more than once, so each attempt drops the previous answer and builds
        // its own grid.
        respuesta.clear();
        mnt::BrwMnt brw(padre);
        brw.setTag(QStringLiteral("BrwMovimi"));
        brw.ponerAltoFila(mnt::kAltoFilaBrw);
        brw.ponerConsulta(consulta);
        brw.setWindowTitle(QStringLiteral("Búsqueda de Movimientos"));
        const Qt::Alignment centro = Qt::AlignHCenter;
        brw.agregarColumna({QStringLiteral("Fecha"), QStringLiteral("Fecha"), 1100, centro, QStringLiteral("dd-mm-yyyy")});
        brw.agregarColumna({QStringLiteral("vTipoIG"), QStringLiteral("Ing./Gas."), 950, centro, {}});
        brw.agregarColumna({QStringLiteral("Concepto"), QStringLiteral("Concepto"), 1900, Qt::AlignLeft, {}});
        brw.agregarColumna({QStringLiteral("Comentario"), QStringLiteral("Descripción"), 2500, Qt::AlignLeft, {}});
        brw.agregarColumna({QStringLiteral("vClaseMov"), QStringLiteral("Clase"), 1900, Qt::AlignLeft, {}});
        brw.agregarColumna({QStringLiteral("ImporteFactura"), QStringLiteral("Importe"), 1250, Qt::AlignRight,
                            QStringLiteral("#,##0.00")});
        brw.agregarColumna({QStringLiteral("Retencion"), QStringLiteral("Retención"), 1200, Qt::AlignRight,
                            QStringLiteral("#,##0.00")});
        if (brw.filas() == 0) {
            ui::cursorNormal();
            ui::informar(kNadaQueMostrar, kBuscar);
            return;
        }
        brw.dimensionar(150);
        ui::cursorNormal();
        shell::limpiarValorRetorno();
        brw.exec();
        const QString v = shell::ValorRetorno().toString();
        shell::limpiarValorRetorno();
        if (v.contains(QLatin1Char('|'))) respuesta = v;
    });
    // Needed here as well, because an attempt that fails early leaves the body before reaching its
    // own cursor reset.
    ui::cursorNormal();
    return r == shell::kHecho ? respuesta : QString();
}

// Reads everything after the first bar as one number: "x|45" gives 45, while "x|45|y" gives 0
// because "45|y" doesn't convert. Without a bar the result is also 0, so 0 means no movement
// chosen.
qint64 ContadorDeRespuesta(const QString& respuesta) {
    const int k = respuesta.indexOf(QLatin1Char('|'));
    return k < 0 ? 0 : respuesta.mid(k + 1).trimmed().toLongLong();
}

}  // namespace tesmira::entries
