/*
 * Holds the definitions of the search lists, one per kind, and runs a list as a dialog that hands
 * back an answer. BrwLlamada looks up the kind, ConsultaDeBrw turns its definition into a query on
 * the general, year or legal database, and CondicionesPosicion says where the list opens. The
 * answer travels through the shell's return value, a shared slot that BrwClaveEpigrafe sets to "X"
 * beforehand and that BrwLlamada reads and clears once the dialog closes. The functions at the end
 * turn tab numbers, window names and legal table names into kinds.
 */
#include "maintenance/brw_llamada.h"

#include <QApplication>

#include "platform/db/cotejo.h"
#include "platform/ui/cursor_espera.h"
#include "platform/ui/dialogos.h"
#include "shell/bases_datos.h"
#include "shell/errores.h"
#include "shell/estado_dialogos.h"
#include "shell/opciones.h"

namespace tesmira::mnt {

namespace {

const QString kModulo = QStringLiteral("Rutinas de Mantenimiento");
const QString kMonedaLegal = QStringLiteral("E");
constexpr Qt::Alignment kIzquierda = Qt::AlignLeft;
constexpr Qt::Alignment kCentro = Qt::AlignHCenter;
constexpr Qt::Alignment kDerecha = Qt::AlignRight;

// The field name and the format go through fromLatin1, so they must be Latin-1 literals; the title
// comes as a QString because it carries accents.
ColumnaBrw col(const char* campo, const QString& titulo, int ancho, Qt::Alignment al = kIzquierda,
               const char* formato = "") {
    return ColumnaBrw{QString::fromLatin1(campo), titulo, ancho, al, QString::fromLatin1(formato)};
}

// The fields of the columns (plain columns unless computed) and the extra fields
// the answer or the order needs.
std::vector<CampoBrw> camposDe(const std::vector<ColumnaBrw>& columnas, const std::vector<CampoBrw>& calculados,
                               const QStringList& extra) {
    // The result follows the order of the columns, then the computed fields that no column shows,
    // then the extra ones. For "EntradaDatosT" that is Codigo to Nombre as plain columns, vA1 to
    // vA4 as computed fields, and vA5 at the end.
    std::vector<CampoBrw> campos;
    auto hay = [&](const QString& n) {
        for (const CampoBrw& c : campos)
            if (c.nombre == n) return true;
        return false;
    };
    for (const ColumnaBrw& c : columnas) {
        bool hecho = false;
        // A column is tied to its computed field by name alone. With a name that differs, the
        // column would be taken for a plain field of the table.
        for (const CampoBrw& k : calculados)
            if (k.nombre == c.campo) {
                campos.push_back(k);
                hecho = true;
            }
        if (!hecho) campos.push_back(CampoBrw::columna(c.campo));
    }
    for (const CampoBrw& k : calculados)
        if (!hay(k.nombre)) campos.push_back(k);
    // Names already present are skipped, so no field is selected twice. For "Directa" the extras
    // are Contador and TipoActividad; the second is already a column, so only Contador is added.
    for (const QString& e : extra)
        if (!hay(e)) campos.push_back(CampoBrw::columna(e));
    return campos;
}

// "×" when the taxpayer is used by that application; it sorts by the flag itself.
CampoBrw marcaAplicacion(int n) {
    // With n = 2 the field is vA2, which shows the mark where Apl2 is 1 and an empty text
    // otherwise, while the order uses Apl2 itself.
    const QString apl = db::Database::quote(QStringLiteral("Apl%1").arg(n));
    return CampoBrw::calculado(QStringLiteral("vA%1").arg(n),
                               QStringLiteral("CASE WHEN %1 = 1 THEN '\u00D7' ELSE '' END").arg(apl), apl, false);
}

// Builds the definitions in one pass through anadir. Each kind must appear once only, because
// DefinicionDeBrw stops at the first match and a second entry with the same kind would never be
// reached.
std::vector<DefinicionBrw> construir() {
    std::vector<DefinicionBrw> v;
    auto anadir = [&](const char* kind, BaseBrw base, const char* tabla, FiltroBrw filtro, QStringList orden,
                      const QString& titulo, std::vector<ColumnaBrw> columnas, std::vector<CampoBrw> calculados,
                      QStringList extra, PosicionBrw posicion) {
        DefinicionBrw d;
        d.kind = QString::fromLatin1(kind);
        d.base = base;
        d.tabla = QString::fromLatin1(tabla);
        d.filtro = filtro;
        d.orden = orden;
        d.titulo = titulo;
        // Must run before columnas is moved from on the next line. The order fields are passed as
        // extras, so that a list can be sorted by a field it does not show.
        d.campos = camposDe(columnas, calculados, extra + orden);
        d.columnas = std::move(columnas);
        d.posicion = posicion;
        v.push_back(std::move(d));
    };
    const QString kContribuyentes = QStringLiteral("Búsqueda de Contribuyentes ");
    const std::vector<ColumnaBrw> contribuyentes{
        col("Codigo", QStringLiteral("Código"), 1500),
        col("Nif", QStringLiteral("NIF"), 1300),
        col("Apellido1", QStringLiteral("Primer apellido / Razón Social"), 4500),
        col("Apellido2", QStringLiteral("Segundo apellido"), 3000),
        col("Nombre", QStringLiteral("Nombre"), 3000),
    };
    anadir("EntradaDatos", BaseBrw::General, "Contribuyentes", FiltroBrw::Aplicacion, {QStringLiteral("Codigo")},
           kContribuyentes + QStringLiteral("(Sólo de la aplicación QOR)"), contribuyentes, {}, {},
           PosicionBrw::Codigo);
    {
        // Short codes of this application and of the income-tax, invoicing and
        // companies applications; the fifth flag is selected but not shown.
        std::vector<ColumnaBrw> todos = contribuyentes;
        // These names must match the ones marcaAplicacion makes, since the table has its flags
        // under Apl1, Apl2 and so on, not under vA1.
        todos.push_back(col("vA1", QStringLiteral("Qor"), 400, kCentro));
        todos.push_back(col("vA2", QStringLiteral("Ren"), 400, kCentro));
        todos.push_back(col("vA3", QStringLiteral("Fac"), 400, kCentro));
        todos.push_back(col("vA4", QStringLiteral("Soc"), 400, kCentro));
        anadir("EntradaDatosT", BaseBrw::General, "Contribuyentes", FiltroBrw::Todos, {QStringLiteral("Codigo")},
               kContribuyentes + QStringLiteral("(Todos)"), todos,
               {marcaAplicacion(1), marcaAplicacion(2), marcaAplicacion(3), marcaAplicacion(4), marcaAplicacion(5)},
               {}, PosicionBrw::Codigo);
    }
    {
        std::vector<ColumnaBrw> socios{
            col("Nif", QStringLiteral("NIF"), 1300),
            col("Apellido1", QStringLiteral("Primer apellido / Razón Social"), 5000),
            col("Apellido2", QStringLiteral("Segundo apellido"), 2800),
            col("Nombre", QStringLiteral("Nombre"), 2800),
        };
        // For t = 2 this gives the field PorcentajeParticipacion2T under the title "%Tri. 2 ". The
        // first percent sign of the title survives arg() because no digit follows it. The struct
        // is filled directly because col takes literals, and these names are made at run time.
        for (int t = 1; t <= 4; ++t)
            socios.push_back(ColumnaBrw{QStringLiteral("PorcentajeParticipacion%1T").arg(t),
                                        QStringLiteral("%Tri. %1 ").arg(t), 800, kDerecha, QStringLiteral("#0.00")});
        const QStringList extra{QStringLiteral("Contador"), QStringLiteral("FechaValidezNIF")};
        anadir("Socios", BaseBrw::Ejercicio, "Socios", FiltroBrw::Codigo, {QStringLiteral("Nif")},
               QStringLiteral("Búsqueda de Socios"), socios, {}, extra, PosicionBrw::Primera);
        anadir("Socios1", BaseBrw::Ejercicio, "Socios", FiltroBrw::Codigo, {QStringLiteral("Nif")},
               QStringLiteral("Búsqueda de Socios"), socios, {}, extra, PosicionBrw::Primera);
    }
    // Contador travels as an extra field in each of the year lists below, selected but without a
    // column of its own.
    const QStringList contador{QStringLiteral("Contador")};
    {
        const std::vector<ColumnaBrw> actividades{
            col("TipoActividad", QStringLiteral("Tipo"), 500, kCentro),
            col("Epigrafe", QStringLiteral("Epígrafe"), 1000),
            col("Descripcion", QStringLiteral("Descripción"), 6500),
            col("Domicilio", QStringLiteral("Domicilio"), 3000),
            col("Poblacion", QStringLiteral("Población"), 2500),
            col("Provincia", QStringLiteral("Provincia"), 2000),
        };
        const QStringList orden{QStringLiteral("TipoActividad")};
        anadir("Directa", BaseBrw::Ejercicio, "Actividades Directas", FiltroBrw::Codigo, orden,
               QStringLiteral("Búsqueda de Actividades Directas"), actividades, {}, contador, PosicionBrw::Primera);
        anadir("IVA", BaseBrw::Ejercicio, "Iva", FiltroBrw::Codigo, orden,
               QStringLiteral("Búsqueda de Actividades I.V.A."), actividades, {}, contador, PosicionBrw::Primera);
        // Unlike the two lists above, this one can open at the epigraph the caller passes instead
        // of on its first row.
        anadir("IGIC", BaseBrw::Ejercicio, "IGIC", FiltroBrw::Codigo, orden,
               QStringLiteral("Búsqueda de Actividades I.G.I.C."), actividades, {}, contador, PosicionBrw::Epigrafe);
    }
    {
        const std::vector<ColumnaBrw> modulos{
            col("Epigrafe", QStringLiteral("Epígrafe"), 1000),
            col("Descripcion", QStringLiteral("Descripción"), 7000),
            col("Domicilio", QStringLiteral("Domicilio"), 3000),
            col("Poblacion", QStringLiteral("Población"), 2500),
            col("Provincia", QStringLiteral("Provincia"), 2000),
        };
        const QStringList orden{QStringLiteral("Epigrafe")};
        anadir("ModulosEmpre", BaseBrw::Ejercicio, "Modulos Empresariales", FiltroBrw::Codigo, orden,
               QStringLiteral("Búsqueda de Módulos Empresariales"), modulos, {}, contador, PosicionBrw::Primera);
        anadir("Agrarias", BaseBrw::Ejercicio, "Modulos Agrarios", FiltroBrw::Codigo, orden,
               QStringLiteral("Búsqueda de Módulos Agrarios o Actividades sin datos base"), modulos, {}, contador,
               PosicionBrw::Primera);
    }
    {
        const std::vector<ColumnaBrw> clipro{
            col("Nif", QStringLiteral("NIF"), 1500),
            col("Nombre", QStringLiteral("Apellidos y nombre / Razón Social"), 5000),
            col("Domicilio", QStringLiteral("Domicilio"), 4500),
            col("VolumenCompras", QStringLiteral("Volumen compras"), 1800, kDerecha, "#,##0.00"),
            col("VolumenVentas", QStringLiteral("Volumen ventas"), 1800, kDerecha, "#,##0.00"),
        };
        const QStringList orden{QStringLiteral("Nif")};
        const QString titulo = QStringLiteral("Búsqueda de Clientes y Proveedores");
        anadir("CliPro", BaseBrw::Ejercicio, "ClientesProveedores", FiltroBrw::Codigo, orden, titulo, clipro, {},
               contador, PosicionBrw::Primera);
        anadir("CliProMov", BaseBrw::Ejercicio, "ClientesProveedores", FiltroBrw::Codigo, orden, titulo, clipro, {},
               contador, PosicionBrw::Primera);
    }
    anadir("BInversion", BaseBrw::Ejercicio, "Bienes Inversion", FiltroBrw::Codigo, {QStringLiteral("Descripcion")},
           QStringLiteral("Búsqueda de Bienes de Inversión"),
           {
               col("Descripcion", QStringLiteral("Descripción"), 7800),
               col("TipoInmovilizado", QStringLiteral("Tipo de bien"), 4500),
               col("FechaCompra", QStringLiteral("Fecha compra"), 1700, kCentro, "dd-mm-yyyy"),
               col("FechaUtilizacion", QStringLiteral("Fecha utilización"), 1700, kCentro, "dd-mm-yyyy"),
           },
           {}, contador, PosicionBrw::Primera);
    // The class without its two-character code, compared as the stored texts are.
    const CampoBrw clase = CampoBrw::calculado(
        QStringLiteral("vClase"),
        QStringLiteral("substr(%1, 3) COLLATE %2")
            .arg(db::Database::quote(QStringLiteral("Clase")), db::Database::quote(QString::fromLatin1(db::kCollation))),
        {}, true);
    // The vClase column is matched by name with the computed field passed below. SQL substr counts
    // from 1, so a stored "ABcd" is shown as "cd".
    anadir("Representantes", BaseBrw::Ejercicio, "Representantes", FiltroBrw::Codigo, {QStringLiteral("Nif")},
           QStringLiteral("Búsqueda de Representantes"),
           {
               col("Nif", QStringLiteral("NIF"), 1500),
               col("Apellido1", QStringLiteral("1r Apellido"), 3000),
               col("Apellido2", QStringLiteral("2º Apellido"), 3000),
               col("Nombre", QStringLiteral("Nombre"), 2500),
               col("Telefono", QStringLiteral("Teléfono"), 1500),
               col("vClase", QStringLiteral("Clase"), 3000),
           },
           {clase}, contador, PosicionBrw::Primera);
    anadir("Perceptores", BaseBrw::Ejercicio, "Perceptores190", FiltroBrw::Codigo, {QStringLiteral("Nif")},
           QStringLiteral("Búsqueda de Perceptores"),
           {
               col("Nif", QStringLiteral("NIF"), 1300),
               col("Nombre", QStringLiteral("Nombre o denominación"), 5000),
               col("Domicilio", QStringLiteral("Domicilio"), 3800),
               col("Poblacion", QStringLiteral("Población"), 2500),
               col("Provincia", QStringLiteral("Provincia"), 2000),
           },
           {}, contador, PosicionBrw::Primera);
    {
        const std::vector<ColumnaBrw> legal{
            col("Tipo", QStringLiteral("Tipo"), 700, kCentro),
            col("Epigrafe", QStringLiteral("Epígrafe"), 1200),
            col("Descripcion", QStringLiteral("Descripción"), 7000),
        };
        // Registro has no column, so camposDe adds it to the selected fields. It is also the first
        // sort key: Tipo and Epigrafe only order the rows that share the same Registro.
        const QStringList orden{QStringLiteral("Registro"), QStringLiteral("Tipo"), QStringLiteral("Epigrafe")};
        const QString titulo = QStringLiteral("Búsqueda de Actividades ");
        anadir("LegalIVA", BaseBrw::Legal, "LegalIVA", FiltroBrw::Legal, orden, titulo + QStringLiteral("(I.V.A.)"),
               legal, {}, {}, PosicionBrw::Epigrafe);
        // This table serves both the business and the agrarian modules, told apart by Tipo ("E"
        // and "A" in LlamadaEpigrafeDe). The opening row is therefore searched by type and
        // epigraph together, where the other two legal lists go by the epigraph alone.
        anadir("LegalModulos", BaseBrw::Legal, "LegalModulos", FiltroBrw::Legal, orden,
               titulo + QStringLiteral("(Módulos)"), legal, {}, {}, PosicionBrw::TipoEpigrafe);
        anadir("IGIC2", BaseBrw::Legal, "IGIC", FiltroBrw::Legal, orden, titulo + QStringLiteral("(I.G.I.C.)"), legal,
               {}, {}, PosicionBrw::Epigrafe);
    }
    return v;
}

// Clears the slot only while it still holds the "X" mark, so an answer already stored there is
// kept. BrwLlamada calls it on each of its ways out; otherwise the mark would stay behind and
// could be taken for an answer or affect a later list.
void olvidarModoX() {
    if (shell::ValorRetorno().toString() == QLatin1String("X")) shell::limpiarValorRetorno();
}

}  // namespace

const std::vector<DefinicionBrw>& DefinicionesBrw() {
    // Built on the first call and never changed afterwards, so the pointers that DefinicionDeBrw
    // returns into this vector stay valid while the program runs.
    static const std::vector<DefinicionBrw> definiciones = construir();
    return definiciones;
}

const DefinicionBrw* DefinicionDeBrw(const QString& kind) {
    // The comparison is exact, case included. An unknown kind gives a null pointer, which the
    // caller must test before use.
    for (const DefinicionBrw& d : DefinicionesBrw())
        if (d.kind == kind) return &d;
    return nullptr;
}

ConsultaBrw ConsultaDeBrw(const DefinicionBrw& def, const BasesBrw& bases, const QString& codigo) {
    db::Database* base = def.base == BaseBrw::General     ? bases.general
                         : def.base == BaseBrw::Legal     ? bases.legal
                                                          : bases.ejercicio;
    // The pointer is null when the database is not open. The exception is raised inside the first
    // try block of BrwLlamada, so there it ends as a reported error and an empty answer.
    if (!base) throw db::DbError(db::err::kObjectClosed, QStringLiteral("La base de datos no está abierta"), def.tabla);
    ConsultaBrw c;
    c.base = base;
    c.desde = base->table(def.tabla);
    switch (def.filtro) {
        case FiltroBrw::Aplicacion: c.filtro = db::Database::quote(QStringLiteral("Apl1")) + QStringLiteral(" = 1"); break;
        case FiltroBrw::Todos: break;
        case FiltroBrw::Codigo:
            // The code is trimmed before it is bound, so blanks around the caller's text do not
            // hide the taxpayer's rows.
            c.filtro = db::Database::quote(QStringLiteral("Codigo")) + QStringLiteral(" = ?");
            c.parametros.emplace_back(codigo.trimmed());
            break;
        case FiltroBrw::Legal:
            c.filtro = db::Database::quote(QStringLiteral("Moneda")) + QStringLiteral(" = ?");
            c.parametros.emplace_back(kMonedaLegal);
            break;
    }
    c.campos = def.campos;
    c.orden = def.orden;
    return c;
}

std::vector<CondicionBrw> CondicionesPosicion(const DefinicionBrw& def, const QString& codigo, const QString& tipo,
                                              const QString& epigrafe) {
    const QString ge = QStringLiteral(">=");
    // An empty result means that the list stays on its first row; that is what a blank code or
    // epigraph gives.
    switch (def.posicion) {
        case PosicionBrw::Codigo:
            if (!codigo.trimmed().isEmpty()) return {{QStringLiteral("Codigo"), ge, codigo.trimmed()}};
            break;
        case PosicionBrw::Epigrafe:
            if (!epigrafe.trimmed().isEmpty()) return {{QStringLiteral("Epigrafe"), ge, epigrafe.trimmed()}};
            break;
        case PosicionBrw::TipoEpigrafe:
            // A type without an epigraph is ignored. With tipo "E" and epigrafe " 653 " the
            // conditions are Tipo = "E" and Epigrafe >= "653": the type must match, while the
            // epigraph may be the next one up when the exact one is missing.
            if (!epigrafe.trimmed().isEmpty())
                return {{QStringLiteral("Tipo"), QStringLiteral("="), tipo.trimmed()},
                        {QStringLiteral("Epigrafe"), ge, epigrafe.trimmed()}};
            break;
        case PosicionBrw::Primera: break;
    }
    return {};
}

QString BrwLlamada(const BasesBrw& bases, const QString& kind, const QString& codigo, const QString& tipo,
                   [[maybe_unused]] const QString& moneda, const QString& epigrafe) {
    ui::CursorEspera espera;
    const DefinicionBrw* def = DefinicionDeBrw(kind);
    if (!def) {
        // The wait cursor is taken off before each message, since espera lives until the function
        // returns and would otherwise still be showing while the user has to answer.
        ui::cursorNormal();
        ui::informar(kind + QStringLiteral(" no tiene definido el Brw"), QStringLiteral("Información"),
                     ui::Icono::Ninguno);
        olvidarModoX();
        return {};
    }
    BrwMnt brw(QApplication::activeWindow());
    try {
        brw.setTag(kind);
        brw.ponerAltoFila(kAltoFilaBrw);
        // The query goes in before the columns are added and the rows counted. A failure in any of
        // these steps lands in the catch below, before the dialog has been shown.
        brw.ponerConsulta(ConsultaDeBrw(*def, bases, codigo));
        brw.setWindowTitle(def->titulo);
        for (const ColumnaBrw& c : def->columnas) brw.agregarColumna(c);
        // An empty list is not opened at all: the user gets a message and the caller an empty
        // answer, the same as for an unknown kind or an error.
        if (brw.filas() == 0) {
            ui::cursorNormal();
            ui::informar(QStringLiteral("No existe información a presentar."), QStringLiteral("Buscar"));
            olvidarModoX();
            return {};
        }
        brw.dimensionar(360);
    } catch (...) {
        ui::cursorNormal();
        shell::TratarError(kModulo, QStringLiteral("BrwLlamada%()"), shell::errorDe(std::current_exception()));
        olvidarModoX();
        return {};
    }
    // Where the list opens; a failed search leaves it on its first row.
    try {
        const std::vector<CondicionBrw> condiciones = CondicionesPosicion(*def, codigo, tipo, epigrafe);
        if (!condiciones.empty()) {
            const std::optional<int> fila = brw.modelo()->localizar(condiciones, false);
            // When no row meets the conditions, the list opens on its last row. With codes that
            // end at "300", asking for "900" finds nothing and leaves the user on "300". The count
            // is above zero here because an empty list has already returned.
            brw.situarEn(fila ? *fila : brw.filas() - 1);
        }
    } catch (...) {
    }
    brw.exec();
    // Must come before the slot is read: if the dialog closes with the mark still in place, "X"
    // would be returned as if it were the chosen row.
    olvidarModoX();
    const QString respuesta = shell::ValorRetorno().toString();
    // The text has been copied by now, and clearing the slot keeps this answer from turning up as
    // the result of the next list.
    shell::limpiarValorRetorno();
    return respuesta;
}

// Takes the shell's pointers as they stand at the moment of the call. One that is null matters
// only if the chosen kind needs that database, and ConsultaDeBrw then refuses it.
BasesBrw BasesAbiertas() { return BasesBrw{shell::DbGen, shell::DbApl, shell::DbLegal}; }

QString BrwLlamada(const QString& kind, const QString& codigo, const QString& tipo, const QString& moneda,
                   const QString& epigrafe) {
    return BrwLlamada(BasesAbiertas(), kind, codigo, tipo, moneda, epigrafe);
}

QString BrwCodigoContribuyente() { return BrwCodigoContribuyente(BasesAbiertas()); }

QString BrwClaveEpigrafe(const QString& tablaLegal) { return BrwClaveEpigrafe(BasesAbiertas(), tablaLegal); }

QString KindDeCarpeta(int pestana) {
    // The position in the array is the tab number: 0 gives "Socios" and 7 gives "BInversion".
    // Moving or inserting an entry shifts the tabs after it, and each name used must be a kind
    // defined in construir. Numbers outside 0 to 10 give an empty text.
    static const char* const kinds[] = {"Socios",     "ModulosEmpre", "Agrarias",       "Directa", "IVA",        "CliPro",
                                        "",           "BInversion",   "Representantes", "IGIC",    "Perceptores"};
    if (pestana < 0 || pestana >= static_cast<int>(std::size(kinds))) return {};
    return QString::fromLatin1(kinds[pestana]);
}

std::optional<LlamadaEpigrafe> LlamadaEpigrafeDe(const QString& ventana, const QString& tipoActividad) {
    // Both module windows search the same legal table and differ only in the fixed type, "E" or
    // "A". The I.V.A. and I.G.I.C. windows pass on the type of the activity instead. Any other
    // window has no epigraph search and gets nullopt.
    if (ventana == QLatin1String("ModulosEmpre"))
        return LlamadaEpigrafe{QStringLiteral("LegalModulos"), QStringLiteral("R"), QStringLiteral("E")};
    if (ventana == QLatin1String("Agrarias"))
        return LlamadaEpigrafe{QStringLiteral("LegalModulos"), QStringLiteral("R"), QStringLiteral("A")};
    if (ventana == QLatin1String("IVA"))
        return LlamadaEpigrafe{QStringLiteral("LegalIVA"), QStringLiteral("I"), tipoActividad};
    if (ventana == QLatin1String("IGIC"))
        return LlamadaEpigrafe{QStringLiteral("IGIC2"), QStringLiteral("I"), tipoActividad};
    return std::nullopt;
}

QString KindTablaLegal(const QString& tabla) {
    // The kind "IGIC" already stands for the taxpayer's own activities in the year database, so
    // the legal table of the same name has to be asked for as "IGIC2". Other names pass unchanged
    // and must equal a kind exactly, as "LegalIVA" does.
    if (tabla.compare(QLatin1String("IGIC"), Qt::CaseInsensitive) == 0) return QStringLiteral("IGIC2");
    return tabla;
}

QString BrwCodigoContribuyente(const BasesBrw& bases) {
    // With no taxpayers to choose from, the answer is empty at once and no list is opened.
    if (!shell::HayContribuyentes()) return {};
    return BrwLlamada(bases, QStringLiteral("EntradaDatos"));
}

QString BrwClaveEpigrafe(const BasesBrw& bases, const QString& tablaLegal) {
    // The mark has to be in place before the list is built and shown. It needs no clearing here,
    // because BrwLlamada removes it on its way out, whether or not the list was opened.
    shell::ponerValorRetorno(QStringLiteral("X"));
    return BrwLlamada(bases, KindTablaLegal(tablaLegal));
}

}  // namespace tesmira::mnt
