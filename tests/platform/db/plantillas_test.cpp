// The schema sources and the templates the build generates from them.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "forms/tools/fuente_impresos.h"

#include "platform/db/basedatos.h"
#include "platform/db/cotejo.h"
#include "platform/db/fuente_esquema.h"
#include "support/datos_prueba.h"

using namespace tesmira;
using namespace tesmira::db;
using tesmira::pruebas::DatosPrueba;

namespace {

// Checks the schema sources against the template databases generated from them and against lists
// of columns, keys and sizes written out in the tests. A source is located by name and parsed into
// tables and seed rows; each template is then opened read-only and compared with that parse table
// by table, field by field and index by index, and by number of rows. For one template the rows
// that come from the tax form layouts are counted too. The remaining tests look up shipped rows,
// give the parser small sources, good and malformed, and build a scratch database from its source.
QString fuente(const QString& nombre) {
    QString raiz = qEnvironmentVariable("TESMIRA_SOURCE");
    // The environment variable wins over the directory fixed at compile time, so the same binary
    // can run against a source tree somewhere else.
    if (raiz.isEmpty()) raiz = QStringLiteral(TESMIRA_SOURCE_DIR);
    return raiz + "/data/2024/schema/" + nombre;
}

// The number of tables is written by hand because parser and template share the same source: a
// table lost from both would otherwise go unnoticed.
struct Plantilla {
    const char* fuente;
    const char* fichero;
    size_t tablas;
};
// The rows the layout sources of the tax forms add to `Posiciones` and `Ayudas`.
std::pair<size_t, size_t> filasDeImpresos() {
    // fuente("") ends in `/schema/`, so the replacement gives the neighbouring folder with its
    // final slash, ready for a file name to be appended.
    const QString carpeta = QString(fuente("")).replace("/schema/", "/impresos/");
    size_t posiciones = 0, ayudas = 0;
    for (const QString& f : QDir(carpeta).entryList({QStringLiteral("*.txt")}, QDir::Files)) {
        const auto m = forms::fuente::leerModelo(carpeta + f);
        // The cells are added up per disposition, so a sheet returned for the periods of two
        // dispositions counts twice. The help texts are counted once per model, outside this loop.
        for (const auto& d : m.disposiciones)
            for (const auto* h : m.hojasDe(d.periodo)) posiciones += h->celdas.size();
        ayudas += static_cast<size_t>(forms::fuente::ayudasComunes(m).size());
    }
    return {posiciones, ayudas};
}

const Plantilla kPlantillas[] = {
    {"GEN24.schema", "_GEN24.MDB", 3}, {"QOR24.schema", "_QOR24.MDB", 28}, {"LEGAL24.schema", "_LEGAL24.MDB", 6}};

TEST(Plantillas, HoldEveryTableFieldAndIndexOfTheirSource) {
    for (const Plantilla& p : kPlantillas) {
        SCOPED_TRACE(p.fichero);
        FuenteEsquema f = leerFuenteEsquema(fuente(p.fuente));
        EXPECT_EQ(f.tablas.size(), p.tablas);
        const QString ruta = DatosPrueba::plantilla(p.fichero);
        struct stat st {};
        ASSERT_EQ(::stat(QFile::encodeName(ruta).constData(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0600u);
        Workspace ws;
        Database& d = ws.openDatabase(ruta, "p", {.readOnly = true});
        std::vector<TableDef> reales = d.tableDefs();
        // Has to stop the test here: the loop indexes both lists with the same number. Since they
        // are compared by position, the order of the tables matters as well, and so does that of
        // the fields and indexes.
        ASSERT_EQ(reales.size(), f.tablas.size());
        for (size_t i = 0; i < reales.size(); ++i) {
            const TableDef& e = f.tablas[i];
            const TableDef& r = reales[i];
            SCOPED_TRACE(e.name.toStdString());
            EXPECT_EQ(r.name, e.name);
            ASSERT_EQ(r.fields.size(), e.fields.size());
            for (size_t k = 0; k < r.fields.size(); ++k) {
                EXPECT_EQ(r.fields[k].name, e.fields[k].name);
                EXPECT_EQ(r.fields[k].type, e.fields[k].type) << e.fields[k].name.toStdString();
                EXPECT_EQ(r.fields[k].size, e.fields[k].size) << e.fields[k].name.toStdString();
                EXPECT_EQ(r.fields[k].attributes, e.fields[k].attributes) << e.fields[k].name.toStdString();
                // The expected value comes from the type and not from the parsed flag: text fields
                // accept an empty string and the others do not. A `nozerolength` in one of these
                // three sources would therefore fail here.
                EXPECT_EQ(r.fields[k].allowZeroLength, e.fields[k].isText()) << e.fields[k].name.toStdString();
                EXPECT_FALSE(r.fields[k].ddlName().isEmpty());
            }
            ASSERT_EQ(r.indexes.size(), e.indexes.size());
            for (size_t k = 0; k < r.indexes.size(); ++k) {
                EXPECT_EQ(r.indexes[k].name, e.indexes[k].name);
                EXPECT_EQ(r.indexes[k].fieldsText(), e.indexes[k].fieldsText());
                EXPECT_EQ(r.indexes[k].primary, e.indexes[k].primary);
                EXPECT_EQ(r.indexes[k].isUnique(), e.indexes[k].isUnique());
            }
            Recordset q = ws.openRecordset("SELECT count(*) AS n FROM " + d.table(r.name));
            size_t filas = 0;
            // The seed rows of all the tables are in one flat list, so those of this table are
            // picked out by name.
            for (const FilaFuente& fila : f.filas) filas += sameName(fila.tabla, r.name) ? 1 : 0;
            // Only this template also takes rows from the layouts, and only in two tables; for
            // those the total is seed rows plus layout rows.
            if (QString(p.fichero) == QLatin1String("_LEGAL24.MDB")) {
                const auto [posiciones, ayudas] = filasDeImpresos();
                if (sameName(r.name, "Posiciones")) filas += posiciones;
                if (sameName(r.name, "Ayudas")) filas += ayudas;
            }
            // An exact count, so rows loaded twice fail just as missing ones do.
            EXPECT_EQ(q["n"].toInt(), static_cast<qint64>(filas));
        }
    }
}

// Facts of the database inventory the sources must keep.
TEST(Plantillas, SourcesKeepTheInventorysKeysAndSizes) {
    FuenteEsquema gen = leerFuenteEsquema(fuente("GEN24.schema"));
    FuenteEsquema qor = leerFuenteEsquema(fuente("QOR24.schema"));
    FuenteEsquema legal = leerFuenteEsquema(fuente("LEGAL24.schema"));
    FuenteEsquema temp = leerFuenteEsquema(fuente("ZEBTEMP.schema"));

    // Expected number of fields, counted once the groups have been expanded: a line such as
    // `Imp{1..2}{A,B}` counts as four.
    struct Columnas {
        const FuenteEsquema* f;
        const char* tabla;
        size_t n;
    };
    for (const Columnas& c : std::vector<Columnas>{{&qor, "Conceptos", 201},
                                                   {&qor, "RentasI184", 115},
                                                   {&qor, "RentasII184", 56},
                                                   {&qor, "Socios184", 46},
                                                   {&qor, "Liquidaciones", 8},
                                                   {&legal, "Posiciones", 14},
                                                   {&gen, "Historico", 6},
                                                   {&temp, "LibroRegistro", 42}}) {
        const TableDef* t = c.f->tabla(c.tabla);
        ASSERT_TRUE(t) << c.tabla;
        EXPECT_EQ(t->fields.size(), c.n) << c.tabla;
    }
    // `campos` is written as fieldsText() gives it: the fields in key order, joined by semicolons,
    // with + for ascending and - for descending. A change in the order of the fields therefore
    // fails too.
    struct Clave {
        const FuenteEsquema* f;
        const char* tabla;
        const char* indice;
        const char* campos;
        bool unico;
    };
    for (const Clave& c : std::vector<Clave>{
             {&qor, "Movimientos", "Principal", "+Codigo;+Contador", true},
             {&qor, "Movimientos", "Actividad", "+Codigo;+TipoActividad;+NumeroActividad;+Fecha", false},
             {&qor, "ClientesProveedores", "CódigoNif", "+Codigo;+Nif", false},
             {&qor, "Perceptores190", "CódigoNif", "+Codigo;+Nif", false},
             {&qor, "Socios", "CódigoNif", "+Codigo;+Nif", false},
             {&qor, "Liquidaciones", "Principal", "+Codigo;+Modelo;+Tipo;+Hoja;+IndexCampo", true},
             {&qor, "Conceptos", "Principal", "+Codigo", true},
             {&qor, "ASESORIA", "Principal", "+Contador", true},
             {&legal, "Posiciones", "Principal", "+Modelo;+Tipo;+Hoja;+TabCampo", true},
             {&legal, "IGIC", "Principal", "+Moneda;+Registro;+Tipo;+Epigrafe", true},
             {&gen, "Historico", "Principal", "+Codigo;+Modelo", true},
             {&temp, "LibroRegistro", "Principal", "+Id;+Contador", true}}) {
        const TableDef* t = c.f->tabla(c.tabla);
        ASSERT_TRUE(t) << c.tabla;
        // Looked up by name, accents included, as in `CódigoNif`.
        const IndexDef* i = t->index(c.indice);
        ASSERT_TRUE(i) << c.tabla << " " << c.indice;
        EXPECT_EQ(i->fieldsText(), c.campos) << c.tabla;
        EXPECT_EQ(i->isUnique(), c.unico) << c.tabla;
    }
    // For Text the size is the length declared in the source. For the other types listed it goes
    // with the type: 1 for YesNo and Byte, 2 for Short, 4 for Long, 8 for Currency, Double and
    // DateTime, and 0 for Memo.
    struct Campo {
        const FuenteEsquema* f;
        const char* tabla;
        const char* campo;
        FieldType tipo;
        int tamano;
    };
    for (const Campo& c : std::vector<Campo>{
             {&gen, "Contribuyentes", "FechaValidezNIF", FieldType::Text, 10},
             {&gen, "Contribuyentes", "TieneCertificado", FieldType::Text, 2},
             {&gen, "Contribuyentes", "Fiestas", FieldType::Memo, 0},
             {&gen, "Contribuyentes", "Discapacidad", FieldType::Long, 4},
             {&qor, "Liquidaciones", "Codigo", FieldType::Text, 10},
             {&qor, "Liquidaciones", "ValorAlfa", FieldType::Memo, 0},
             {&qor, "Movimientos", "Comentario", FieldType::Text, 50},
             {&qor, "Movimientos", "C3475", FieldType::Text, 2},
             {&qor, "Movimientos", "FechaCobroCriterioCaja", FieldType::DateTime, 8},
             {&qor, "Modulos Empresariales", "IndicePequeñaDimension", FieldType::Currency, 8},
             {&qor, "Modulos Empresariales", "NumeroPersonas", FieldType::Currency, 8},
             {&qor, "Modulos Empresariales", "AnoInicioActividad", FieldType::Short, 2},
             {&qor, "Iva", "Definicion7", FieldType::Text, 23},
             {&qor, "Iva", "IndiceAgricola", FieldType::Double, 8},
             {&qor, "Bienes Inversion", "ImporteSetiembre", FieldType::Currency, 8},
             {&qor, "Bienes Inversion", "Años", FieldType::Currency, 8},
             {&qor, "Conceptos", "347Gasto20", FieldType::Text, 2},
             {&qor, "RentasI184", "D1_063", FieldType::Currency, 8},
             {&qor, "Socios184", "C_240", FieldType::Short, 2},
             {&legal, "Posiciones", "Accesible", FieldType::YesNo, 1},
             {&legal, "LegalIVA", "PorCOVID", FieldType::Currency, 8},
             {&temp, "LibroRegistro", "NumConcepto", FieldType::Byte, 1}}) {
        const TableDef* t = c.f->tabla(c.tabla);
        ASSERT_TRUE(t) << c.tabla;
        const FieldDef* f = t->field(c.campo);
        ASSERT_TRUE(f) << c.tabla << "." << c.campo;
        EXPECT_EQ(f->type, c.tipo) << c.campo;
        EXPECT_EQ(f->size, c.tamano) << c.campo;
    }
    // Of the legal tables looked at here only LegalIVA has this field; these two must stay without
    // it.
    EXPECT_FALSE(legal.tabla("IGIC")->field("PorCOVID"));
    EXPECT_FALSE(legal.tabla("LegalModulos")->field("PorCOVID"));
    EXPECT_FALSE(qor.tabla("Contribuyentes"));  // a link made at run time, not a table
    // Every numbered table is keyed by code and counter.
    for (const TableDef& t : qor.tablas) {
        // Tables with only one of the two fields are passed over. One with both must have a
        // primary index, because the result is used without a null check.
        if (t.field("Codigo") && t.field("Contador")) {
            EXPECT_EQ(t.primaryIndex()->fieldsText(), "+Codigo;+Contador") << t.name.toStdString();
        }
    }
}

TEST(Plantillas, ShipTheMovementClasses) {
    DatosPrueba datos;
    Recordset rs = datos.apl().openTable("ClaseMovimientos", "Principal");
    EXPECT_EQ(rs.recordCount(), 16);
    // seek looks the value up in Principal, the index the table was opened on. Its outcome is not
    // tested apart: a missing key shows up as a wrong description below.
    rs.seek("=", {"+"});
    EXPECT_EQ(rs["DescripcionMov"].toString(), "Resto Movimientos");
    rs.seek("=", {"h"});
    EXPECT_EQ(rs["DescripcionMov"].toString(), "Entregas intracomu.(Información adicional)");
}

TEST(FuenteEsquema, MalformedSourcesNameTheirLine) {
    struct Caso {
        const char* texto;
        int linea;
    };
    // In order: text without a size, a size too large, a field before any table, a repeated field,
    // an index on an unknown field, a row with too few values, an unknown type, an unclosed quote
    // and a range that runs backwards.
    for (const Caso& c : std::vector<Caso>{{"table T\n  A TEXT\n", 2},
                                           {"table T\n  A TEXT(300)\n", 2},
                                           {"  A LONG\n", 1},
                                           {"table T\n  A LONG\n  A SHORT\n", 3},
                                           {"table T\n  A LONG\n  index P (B)\n", 3},
                                           {"table T\n  A LONG\n  row (1, 2)\n", 3},
                                           {"table T\n  A NUMBER\n", 2},
                                           {"table T\n  \"A LONG\n", 2},
                                           {"table T\n  A{3..1} LONG\n", 2}}) {
        try {
            analizarFuenteEsquema(QString::fromUtf8(c.texto), "x.schema");
            ADD_FAILURE() << c.texto;
        } catch (const DbError& e) {
            EXPECT_EQ(e.number(), err::kSyntax);
            // The colon belongs to the match: without it `línea 1` would also be found in `línea
            // 10`.
            EXPECT_TRUE(e.description().contains(QStringLiteral("línea %1:").arg(c.linea))) << e.what();
        }
    }
    // One well-formed source with the finer points of the syntax: a quoted name with a space, a
    // comment, two groups in one name, a range with leading zeros, a descending key and a doubled
    // quote. The fields expand to 4 + 3 = 7, which is why the row carries seven values.
    FuenteEsquema f = analizarFuenteEsquema(
        "table \"Con Blanco\"  # comment\n"
        "  Imp{1..2}{A,B} CURRENCY\n"
        "  D_{08..10} TEXT (3) nozerolength\n"
        "  index Principal primary (Imp1A, D_10 DESC)\n"
        "  row (1, 2, 3, 4, \"a\", \"b\", \"c\"\"\")\n",
        "x.schema");
    ASSERT_EQ(f.tablas.size(), 1u);
    const TableDef& t = f.tablas[0];
    EXPECT_EQ(t.name, "Con Blanco");
    QStringList nombres;
    for (const FieldDef& c : t.fields) nombres << c.name;
    // The first group varies slowest, and the numbers keep the width they were written with: 08,
    // 09, 10.
    EXPECT_EQ(nombres, QStringList({"Imp1A", "Imp1B", "Imp2A", "Imp2B", "D_08", "D_09", "D_10"}));
    // An option on the line applies to the fields expanded from it, here one from the middle of
    // the range.
    EXPECT_FALSE(t.field("D_09")->allowZeroLength);
    EXPECT_EQ(t.indexes[0].fieldsText(), "+Imp1A;-D_10");
    ASSERT_EQ(f.filas.size(), 1u);
    // Inside quotes two quotes stand for one, so the seventh value is the letter c and a quote.
    EXPECT_EQ(f.filas[0].valores[6].toString(), "c\"");

    // The scratch table can be built from its source too.
    QTemporaryDir dir;
    const QString ruta = dir.path() + "/ZebTemp.MDB";
    generarBaseDatos(leerFuenteEsquema(fuente("ZEBTEMP.schema")), ruta);
    Workspace ws;
    Database& d = ws.openDatabase(ruta, "t");
    Recordset rs = d.openTable("LibroRegistro", "Principal");
    rs.addNew();
    rs.setValue("Id", "123");
    rs.setValue("NumConcepto", 20);
    rs.update();
    rs.moveFirst();
    // Contador was not set above: the counter supplied it, starting from 1 in a new file.
    EXPECT_EQ(rs["Contador"].toInt(), 1);
}

}  // namespace
