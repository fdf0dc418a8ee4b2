// The model 184 tables, field table, field rules and import, without the window.
#include <gtest/gtest.h>

#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "forms/campos184.h"
#include "forms/importar184.h"
#include "forms/reglas184.h"
#include "forms/tablas184.h"
#include "maintenance/mnt_prueba.h"
#include "shell/errores.h"
#include "shell/hogar_temporal.h"
#include "support/dialogos_guion.h"

namespace tesmira::pruebas {
namespace {

using namespace forms;

// ---- Tables -------------------------------------------------------------------------------

class Tablas184 : public ::testing::Test {
protected:
    // Each test starts from an empty database file in its own temporary folder, so a table exists
    // only if the test creates it. The workspace hands back a reference, kept here as a pointer,
    // so it must not be used once the workspace is gone.
    void SetUp() override {
        ruta = dir.path() + QStringLiteral("/QOR24.MDB");
        db::Workspace::createDatabase(ruta);
        bd = &ws.openDatabase(ruta, QStringLiteral("apl"));
    }
    HogarTemporal hogar;
    DialogosGuion guion;
    // Takes the script above by reference, so it must be declared after it; members are destroyed
    // in reverse order and the script outlives its installation.
    InstalarDialogos instalado{guion};
    QTemporaryDir dir;
    QString ruta;
    // Declared after the temporary folder and therefore destroyed before it, so the workspace is
    // gone by the time the folder is removed.
    db::Workspace ws;
    db::Database* bd = nullptr;
};

// Builds each table in the empty database and compares it column by column with the same table of
// the template, so a change to either definition shows up here with the column's name.
TEST_F(Tablas184, CrearTablaGivesTheTemplatesTablesWithTheirPrimaryIndex) {
    DatosPrueba plantilla;
    for (const char* t : kTablas184) {
        const QString tabla = QString::fromLatin1(t);
        // The table must be missing beforehand; otherwise a true answer would not prove that the
        // call created it.
        ASSERT_FALSE(bd->hasTable(tabla));
        ASSERT_TRUE(CrearTabla(*bd, tabla)) << t;
        const db::TableDef creada = bd->tableDef(tabla);
        const db::TableDef molde = plantilla.apl().tableDef(tabla);
        // A fatal check, because the loop below uses the template's positions to index the created
        // table's columns and a shorter list would be read past its end.
        ASSERT_EQ(creada.fields.size(), molde.fields.size()) << t;
        for (size_t i = 0; i < molde.fields.size(); ++i) {
            EXPECT_EQ(creada.fields[i].name, molde.fields[i].name) << t << " " << i;
            EXPECT_EQ(creada.fields[i].type, molde.fields[i].type) << molde.fields[i].name.toStdString();
            EXPECT_EQ(creada.fields[i].size, molde.fields[i].size) << molde.fields[i].name.toStdString();
            EXPECT_EQ(creada.fields[i].attributes, molde.fields[i].attributes) << molde.fields[i].name.toStdString();
            // Checked without the template: whatever it says, a text column of a created table has
            // to accept a zero-length text, since the next test writes one to each.
            if (creada.fields[i].isText()) { EXPECT_TRUE(creada.fields[i].allowZeroLength); }
        }
        const db::IndexDef* p = creada.index(QStringLiteral("Principal"));
        ASSERT_NE(p, nullptr) << t;
        EXPECT_TRUE(p->primary);
        // The cover has one row per code, so its key is the code alone. The other tables hold
        // several rows per code and need the counter as a second key column to tell them apart.
        EXPECT_EQ(p->fieldsText(), tabla == QLatin1String("Caratula184") ? "+Codigo" : "+Codigo;+Contador");
    }
    const db::TableDef socios = bd->tableDef(QStringLiteral("Socios184"));
    EXPECT_EQ(socios.fields[socios.fieldPosition("C_240")].type, db::FieldType::Short);
    // The position matters as well as the presence: C_240 has to come directly after TotalClaves.
    EXPECT_EQ(socios.fieldPosition("C_240"), socios.fieldPosition("TotalClaves") + 1);
    EXPECT_EQ(socios.fields[socios.fieldPosition("D_242")].type, db::FieldType::Currency);
    // Success is silent: a dialog during any of the creations would have been recorded by the
    // script.
    EXPECT_TRUE(guion.mostrados().empty());
}

TEST_F(Tablas184, OneCoverPerCodeAndEveryTextColumnTakesAnEmptyText) {
    for (const char* t : kTablas184) ASSERT_TRUE(CrearTabla(*bd, QString::fromLatin1(t)));
    insertar(*bd, "Caratula184", {{"Codigo", "A01"}});
    // The second A01 collides with the cover's primary index, and the failure reaches the caller
    // as an exception.
    EXPECT_THROW(insertar(*bd, "Caratula184", {{"Codigo", "A01"}}), db::DbError);
    // The insert helper answers the new row's counter. The two calls may run in either order,
    // which is harmless because only their difference is compared.
    EXPECT_NE(insertar(*bd, "RentasI184", {{"Codigo", "A01"}}), insertar(*bd, "RentasI184", {{"Codigo", "A01"}}));
    for (const char* t : kTablas184) {
        db::Recordset rs = bd->openTable(QString::fromLatin1(t));
        rs.addNew();
        // A code other than A01, because the cover already holds that one and a second row would
        // break its primary index before the texts were tested.
        rs.setValue(QStringLiteral("Codigo"), QStringLiteral("B02"));
        for (const db::FieldInfo& f : rs.fields())
            if (f.isText() && f.name != QLatin1String("Codigo")) rs.setValue(f.name, QString());
        // Nothing reaches the table until this call; a text column that refused the empty value
        // would fail here, before the read back.
        rs.update();
        db::Recordset l = bd->openRecordset(QStringLiteral("SELECT * FROM ") + bd->table(QString::fromLatin1(t)) +
                                                QStringLiteral(" WHERE Codigo = 'B02'"),
                                            {}, db::RecordsetType::Snapshot);
        ASSERT_FALSE(l.eof());
        for (const db::FieldInfo& f : l.fields())
            if (f.isText() && f.name != QLatin1String("Codigo")) {
                // Checked apart from the text itself, so that a column left null is told from one
                // holding a stored empty text.
                EXPECT_FALSE(l[f.name].isNull()) << t << " " << f.name.toStdString();
                EXPECT_EQ(l[f.name].toString(), "") << t << " " << f.name.toStdString();
            }
    }
}

TEST_F(Tablas184, ACreationThatFailsIsReportedAndAnswersFalse) {
    // The first creation must succeed, since the failure tested below is the attempt to create a
    // table that already exists.
    ASSERT_TRUE(CrearTabla(*bd, QStringLiteral("Socios184")));
    QStringList rutinas;
    // Stands in for the user: it keeps the third label of the error window, where the routine's
    // name is expected, and presses the button so that the test does not wait.
    shell::ponerObservadorPresentarError([&](shell::PresentarError& v) {
        rutinas << v.LbMsg[2]->text();
        v.Cm0->click();
    });
    EXPECT_FALSE(CrearTabla(*bd, QStringLiteral("Socios184")));
    // The observer holds a reference to the local list, so it is removed before the list goes out
    // of scope and before another test can raise an error.
    shell::ponerObservadorPresentarError({});
    ASSERT_EQ(rutinas.size(), 1);
    EXPECT_TRUE(rutinas[0].contains("CrearTabla()")) << rutinas[0].toStdString();
    // A name that is none of the model's tables is answered with false too, through the return
    // value and not an exception.
    EXPECT_FALSE(CrearTabla(*bd, QStringLiteral("Otra")));
}

// ---- Field table -----------------------------------------------------------------------------

TEST(Campos184, DefinirCampoHojaBindsDataFieldTagAndLength) {
    // The prefix H1_A_ receives the index padded to three digits, giving H1_A_026, and the tag is
    // the type code followed by an at sign. With 0 as first argument the help number falls back to
    // the field's index, 26.
    const DefinicionCampo184 d = DefinirCampoHoja(0, 26, "H1_A_", "D1102");
    EXPECT_EQ(d.dato, "H1_A_026");
    EXPECT_EQ(d.tag, "D1102@");
    EXPECT_EQ(d.ayuda, 26);
    EXPECT_EQ(d.maxLength, 14);
    // A complete column name is kept as it is, without the index 204 appended, and a first
    // argument other than 0 is taken as the help number, here 7.
    EXPECT_EQ(DefinirCampoHoja(7, 204, "H3_TotalClaves", "n05  ").dato, "H3_TotalClaves");
    EXPECT_EQ(DefinirCampoHoja(7, 204, "H3_TotalClaves", "n05  ").ayuda, 7);
    // A D code counts whole digits, the decimal separator and decimals: D1102 gives 11 + 1 + 2 =
    // 14 and D0304 gives 3 + 1 + 4 = 8. The A, n and F codes carry the length itself, M gives 0
    // and an unknown letter -1.
    const std::pair<const char*, int> largos[] = {{"A09  ", 9}, {"D1102", 14}, {"D0302", 6}, {"D0304", 8},
                                                  {"n05  ", 5}, {"F10  ", 10}, {"A40  ", 40}, {"M    ", 0},
                                                  {"X    ", -1}};
    for (const auto& [tipo, largo] : largos) EXPECT_EQ(MaxLengthTipo(tipo), largo) << tipo;
}

// Walks the whole field table once to check its general rules against the template's columns, then
// pins totals and single fields that the rules would not catch.
TEST(Campos184, TheTableHoldsEveryFieldOnceBoundToAColumnOfItsTable) {
    DatosPrueba datos;
    int porHoja[4] = {};
    // Indexes are unique over all four sheets together, not just within one, because a lookup by
    // index names no sheet.
    std::set<int> vistos;
    // The order is significant: the sheet number is the position in this list, with the cover as
    // sheet 0.
    const char* tablas[] = {"Caratula184", "RentasI184", "RentasII184", "Socios184"};
    for (const Campo184& c : Campos184()) {
        ++porHoja[c.hoja];
        EXPECT_TRUE(vistos.insert(c.indice).second) << c.indice;
        EXPECT_EQ(c.dato.left(3), QStringLiteral("H%1_").arg(c.hoja));
        EXPECT_EQ(c.tipo.size(), 5);
        // A position below zero means the column does not exist, so a misspelt binding is caught
        // here and not when the sheet is opened.
        EXPECT_GE(datos.apl().tableDef(tablas[c.hoja]).fieldPosition(c.columna()), 0) << c.dato.toStdString();
        // On the detail sheets the column name ends in the field's own index. The cover is exempt,
        // as is 204, which is bound to H3_TotalClaves.
        if (c.hoja > 0 && c.indice != 204) { EXPECT_TRUE(c.dato.endsWith(QStringLiteral("%1").arg(c.indice, 3, 10, QLatin1Char('0')))); }
    }
    // The four sheets add up: 30 + 98 + 54 + 44 = 226. Indexes go up to 239, so the numbering has
    // gaps and an index must not be used as a position in the table.
    EXPECT_EQ(Campos184().size(), 226u);
    EXPECT_EQ(porHoja[0], 30);
    EXPECT_EQ(porHoja[1], 98);
    EXPECT_EQ(porHoja[2], 54);
    EXPECT_EQ(porHoja[3], 44);
    EXPECT_EQ(Campo184De(204)->dato, "H3_TotalClaves");
    EXPECT_EQ(Campo184De(145)->hoja, 3);
    EXPECT_EQ(Campo184De(229)->dato, "H1_C_229");
    EXPECT_EQ(Campo184De(0)->rect, QRect(480, 2380, 1725, 260));
    EXPECT_EQ(Campo184De(161)->rect, QRect(9270, 2400, 1600, 260));
    for (int i : {134, 160, 161, 166, 204}) EXPECT_TRUE(Campo184De(i)->bloqueado) << i;
    for (int i = 230; i <= 239; ++i) EXPECT_TRUE(Campo184De(i)->oculto) << i;
    EXPECT_EQ(Campo184De(229)->alineacion, Alineacion184::Derecha);
    EXPECT_EQ(Campo184De(58)->alineacion, Alineacion184::Centro);
    EXPECT_EQ(Campo184De(2)->alineacion, Alineacion184::Izquierda);
    // Sheet 1's tab order: 229 before 059, 068 after 228, the hidden boxes last.
    auto orden = [](int i) { return Campo184De(i)->orden; };
    EXPECT_EQ(orden(229) + 1, orden(59));
    EXPECT_EQ(orden(228) + 1, orden(68));
    // Sheet 1 has 98 fields and its order starts at 0, so 97 is the last place.
    EXPECT_EQ(orden(239), 97);
    // The tab order starts again at 0 on each sheet, so an order value means something only
    // together with its sheet.
    for (int h = 0; h < 4; ++h) EXPECT_EQ(Campo184De(PrimerCampoHoja(h))->orden, 0) << h;
}

// Guards the layout by geometry alone: fields and captions go into one list, so a caption covering
// a box fails just like two boxes on top of each other.
TEST(Campos184, EveryRectangleLiesInsideItsSheetAndNoTwoOverlap) {
    std::vector<std::pair<int, QRect>> cosas;
    for (const Campo184& c : Campos184()) cosas.push_back({c.hoja, c.rect});
    for (const Etiqueta184& e : Etiquetas184()) cosas.push_back({e.hoja, e.rect});
    for (size_t a = 0; a < cosas.size(); ++a) {
        const QRect hoja(QPoint(0, 0), TamanoHoja184(cosas[a].first));
        EXPECT_TRUE(hoja.contains(cosas[a].second)) << a;
        // Starting after the current item compares each pair once and an item never with itself.
        // Rectangles of different sheets may share coordinates. Boxes that merely touch pass: one
        // starting at 480 with a width of 1725 covers 480 to 2204, so a neighbour may start at
        // 2205.
        for (size_t b = a + 1; b < cosas.size(); ++b)
            if (cosas[a].first == cosas[b].first) { EXPECT_FALSE(cosas[a].second.intersects(cosas[b].second)) << a << " " << b; }
    }
    // Section titles are compared with the fields of their sheet and with its edges, but not with
    // the captions.
    for (const Seccion184& s : Secciones184()) {
        EXPECT_TRUE(QRect(QPoint(0, 0), TamanoHoja184(s.hoja)).contains(s.rect));
        for (const Campo184& c : Campos184())
            if (c.hoja == s.hoja) { EXPECT_FALSE(s.rect.intersects(c.rect)) << s.titulo.toStdString() << " " << c.indice; }
    }
}

TEST(Campos184, CaptionsAndSectionTitlesAreTheWordingOfTheAgencysDesign) {
    QFile f(QStringLiteral(TESMIRA_SOURCE_DIR "/tests/fixtures/aeat-2024/184/diseno-184.layout.txt"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Runs of blanks and line breaks become one space and case is ignored, so a phrase that the
    // layout text splits over two lines is still found.
    auto normal = [](QString s) { return s.simplified().toUpper(); };
    const QString diseno = normal(QString::fromUtf8(f.readAll()));
    // A truncated fixture is reported here, in one failure, and not as a missing phrase for nearly
    // every caption below.
    ASSERT_GT(diseno.size(), 10000);
    // The design describes no street address of the declarant: the town and the
    // postal code of the cover keep the panel's own words.
    const std::set<int> propios = {5, 7, 23, 25};
    for (const Campo184& c : Campos184()) {
        EXPECT_FALSE(c.rotulo.isEmpty()) << c.indice;
        // The check works both ways: a caption outside the exceptions must be in the design, and
        // an exception that does appear there fails as well, so the list cannot hold needless
        // entries.
        EXPECT_EQ(diseno.contains(normal(c.rotulo)), !propios.count(c.indice)) << c.indice << " " << c.rotulo.toStdString();
    }
    for (const Seccion184& s : Secciones184()) {
        EXPECT_TRUE(diseno.contains(normal(s.titulo))) << s.titulo.toStdString();
        // The letter is joined to the first twelve characters of the title only; the full title
        // has been looked up in the line before.
        if (!s.letra.isEmpty()) { EXPECT_TRUE(diseno.contains(normal(s.letra + ". " + s.titulo.left(12)))) << s.letra.toStdString(); }
    }
    // The days of the exercise bound the lease and membership days.
    EXPECT_TRUE(diseno.contains(normal("número de días del ejercicio")));
}

// ---- Field rules ------------------------------------------------------------------------------

TEST(Reglas184, ResultsColoursMarksAndHeadingKinds) {
    // An empty operand counts as zero, hence 0 - 100 = -100,00, and so does a text that is no
    // number, such as abc below. Input uses a point for thousands and a comma for decimals.
    EXPECT_EQ(CalcularRentaAtribuible("", "100"), "-100,00");
    EXPECT_EQ(CalcularRentaAtribuible("500", "200"), "300,00");
    EXPECT_EQ(CalcularRentaAtribuible("1.500,25", "abc"), "1.500,25");
    // The first two amounts are added and the third is taken away: 10 + 5,5 - 20 = -4,50.
    EXPECT_EQ(CalcularRentaAtribuibleH("10", "5,5", "20"), "-4,50");
    // Fields 64, 215 and 228 are subtracted from 63: 1000 - 100 - 50 - 0,5 = 849,50. The x in 67
    // and the fields that are missing count as zero.
    std::map<int, QString> t = {{63, "1.000"}, {64, "100"}, {67, "x"}, {215, "50"}, {228, "0,5"}};
    EXPECT_EQ(CalcularaActRentaAtribuible([&](int i) { return t.count(i) ? t[i] : QString(); }), "849,50");
    EXPECT_EQ(ColorNumerico("-100,00"), kRojo184);
    EXPECT_EQ(ColorNumerico("300,00"), kGrisOscuro184);
    // A lone minus sign has no amount behind it yet, so a number that is still being typed does
    // not turn red.
    EXPECT_EQ(ColorNumerico("-"), kGrisOscuro184);
    const struct { const char* antes; QChar k; std::optional<QString> despues; } x[] = {
        {"", 'x', "X"}, {"X", 'x', " "}, {"X", 'X', " "}, {" ", ' ', "X"}, {"", ' ', "X"},
        {"X", ' ', " "}, {"X", QChar(8), "X"}, {"", 'a', std::nullopt}, {"", '1', std::nullopt}};
    // Either case of the letter and the space bar toggle the mark, and clearing it leaves a space,
    // not an empty text. Backspace hands back the text as it was, while other keys yield no value
    // at all.
    for (const auto& c : x) EXPECT_EQ(TratarCampoX(c.antes, c.k), c.despues) << c.antes << " " << int(c.k.unicode());
    // The kinds do not follow the keys' order: 1 and 3 share a kind, while 2 maps to 3. Whatever
    // is not exactly one of the five keys gives 0, so 12 is not read as its first digit.
    const std::pair<const char*, int> tipos[] = {{"1", 1}, {"3", 1}, {"5", 2}, {"2", 3}, {"4", 4}, {"", 0}, {"6", 0}, {"12", 0}};
    for (const auto& [s, n] : tipos) EXPECT_EQ(TipoEpigrafe184(s), n) << s;
    // Unlike the results above, this text has no thousands point and drops trailing zeros: 123450
    // cents read 1234,5 and 40000 cents read 400.
    EXPECT_EQ(TextoTotalGastos(Moneda::desdeCentimos(40000)), "400");
    EXPECT_EQ(TextoTotalGastos(Moneda::desdeCentimos(123450)), "1234,5");
    EXPECT_EQ(TextoTotalGastos(Moneda()), "0");
}

TEST(Reglas184, HelpListsReadAsTheyAreShown) {
    // Lines end in a carriage return and a line feed, and the text opens and closes with one;
    // comparing the whole string fixes the blank line under the heading and the indents too.
    EXPECT_EQ(ListaDeAyuda(207), "\r\n  TIPO DEL INMUEBLE:\r\n\r\n  1. Inmueble urbano.\r\n  2. Inmueble rústico.\r\n");
    EXPECT_EQ(ListaDeAyuda(206), ListaDeAyuda(58));
    EXPECT_TRUE(ListaDeAyuda(154).contains("  G. Ganancias y pérdidas patrimoniales derivadas de transmisiones de "
                                           "elementos patrimoniales.\r\n"));
    EXPECT_TRUE(ListaDeAyuda(174).endsWith("\r\n  informe 99 como código de provincia.\r\n"));
    EXPECT_TRUE(ListaDeAyuda(211).startsWith("\r\n  CRITERIO DE COBROS Y PAGOS:\r\n\r\n  Se consignará una  ' X '  si"));
    // A field without a list still gets a line break, so an empty text is no test for having one;
    // the predicate below answers that.
    EXPECT_EQ(ListaDeAyuda(26), "\r\n");
    for (int i : {9, 10, 11, 58, 60, 61, 151, 154, 157, 174, 176, 206, 207, 208, 211}) EXPECT_TRUE(TieneListaDeAyuda(i)) << i;
    EXPECT_FALSE(TieneListaDeAyuda(62));
}

TEST(Reglas184, ValidarHojaCollectsItsLinesAndTheFirstField) {
    // A case lists just the fields that matter. The expected field is the first one at fault, or
    // -1 when the sheet passes, and the text is a fragment of the collected lines.
    struct Caso {
        int hoja;
        std::map<int, QString> campos;
        bool ok;
        int campo;
        const char* contiene;
    };
    // Limits are tried on both sides: 100 passes and 100,01 fails, 366 days pass and 367 fail,
    // 29-02-2024 exists and 31-02-2024 does not. Field 16 with an X requires 18, and 18 without
    // that mark is refused. One wrong sheet can collect several lines, as field 10 with 2 does.
    // Sheet 3 needs 170 and 172, so cases about other fields fill both first.
    const Caso casos[] = {
        {0, {{10, "2"}}, false, 11, "=> El objeto de la actividad de la entidad no es correcto.\r=> Se ha de informar la clave de país o territorio.\r"},
        {0, {{8, "3"}}, false, 9, "=> La clave de la actividad principal no es correcta.\r"},
        {0, {{8, ""}, {9, "9"}}, true, -1, ""},
        {0, {{16, "X"}}, false, 18, "=> Se ha de informar el número identificativo"},
        {0, {{18, "123"}}, false, 18, "=> No puede estar informado el número identificativo"},
        {0, {{13, "100"}}, true, -1, ""},
        {0, {{13, "100,01"}}, false, 13, "renta atribuible ha de tener un valor entre 0 y 100."},
        {0, {{13, "-"}}, false, 13, "renta atribuible"},
        {0, {{167, "31-02-2024"}}, false, 167, "=> La fecha de la firma no es correcta."},
        {1, {{34, "100"}, {52, "100,00"}}, true, -1, ""},
        {1, {{56, "100,01"}}, false, 56, "tercer porcentaje"},
        {1, {{89, "31-02-2024"}}, false, 89, "Institución inversión colectiva 1ª no es correcta."},
        {1, {{89, "29-02-2024"}, {60, "3"}}, true, -1, ""},
        {1, {{60, "4"}}, false, 60, "régimen determinación"},
        {2, {{151, "a"}}, false, 151, "=> La clave 1 del exceso de rentas negativas no es correcta."},
        {2, {{157, "G"}}, true, -1, ""},
        {3, {{170, "A"}, {172, "B"}, {178, "366"}}, true, -1, ""},
        {3, {{170, "A"}, {172, "B"}, {178, "367"}}, false, 178,
         "=> El número de días como miembro de la entidad no puede superar 366.\r"},
        {3, {{170, "A"}, {172, "B"}, {178, "1a"}}, false, 178, "no puede superar 366."},
        {3, {{178, "1"}}, false, 170, "=> El Nif del socio debe estar informado.\r=> Los apellidos y nombre"},
        {3, {{170, "A"}, {172, "B"}, {176, "4"}, {209, "101"}}, false, 176, "titularidad"},
    };
    for (const Caso& c : casos) {
        // The validator reads fields through this function, so no window is needed; an index the
        // case does not mention reads as a null text, like an empty box.
        const ResultadoValidacion184 r =
            ValidarHoja(c.hoja, [&](int i) { return c.campos.count(i) ? c.campos.at(i) : QString(); });
        EXPECT_EQ(r.ok, c.ok) << c.contiene;
        EXPECT_EQ(r.campo, c.campo) << c.contiene;
        EXPECT_TRUE(r.lineas.contains(QString::fromUtf8(c.contiene))) << r.lineas.toStdString();
        // The heading belongs to the message and not to the collected lines, and is separated from
        // the first of them by a blank line.
        if (!c.ok) { EXPECT_TRUE(r.mensaje().startsWith("Verificar los siguientes datos:\r\r=> ")); }
    }
}

// ---- Import -----------------------------------------------------------------------------------

class Importar184Prueba : public ::testing::Test {
protected:
    db::Database& apl() { return entorno.datos.apl(); }
    // Counts the rows of A01 alone, the taxpayer all the import tests use.
    qint64 filas(const char* tabla) { return contar(apl(), tabla, "Codigo = ?", {"A01"}); }
    db::Value valor(const char* tabla, const char* col, const QString& donde, const db::Params& p) {
        return leer(apl(), tabla, col, donde, p);
    }
    // The share is the one of the fourth quarter. The postal code can be varied because the import
    // takes the province from it.
    void socio(const char* nif, int porcentaje, const char* postal = "28001") {
        insertar(apl(), "Socios", {{"Codigo", "A01"}, {"Nif", nif}, {"Apellido1", "PEREZ"}, {"Nombre", "LUIS"},
                                   {"Domicilio", "MAYOR"}, {"Numero", "1"}, {"Poblacion", "MADRID"},
                                   {"CodigoPostal", postal}, {"PorcentajeParticipacion4T", porcentaje}});
    }
    // The figures behind the expected amounts. The module activity nets 10000, with 1,50 × 1000 =
    // 1500 from its first unit. The direct one earns 20000 + 30000 = 50000 over two quarters and
    // spends 30000, leaving 20000. The partners hold 60 and 40 per cent.
    void ejemplo() {
        insertar(apl(), "Caratula184", {{"Codigo", "A01"}});
        socio("11111111H", 60);
        socio("22222222J", 40, "28");
        insertar(apl(), "Modulos Empresariales",
                 {{"Codigo", "A01"}, {"Epigrafe", "722 1"}, {"NetoModulos", 10000}, {"Precio1", Moneda::desdeCentimos(150)},
                  {"UnidadRegularizada1", 1000}});
        insertar(apl(), "Actividades Directas",
                 {{"Codigo", "A01"}, {"Epigrafe", "861.1"}, {"Regimen", "S"}, {"TipoActividad", "E"},
                  {"IngresoTrimestre1", 20000}, {"IngresoTrimestre3", 30000}, {"GastosTrimestre2", 30000}});
    }
    PeticionImportar184 peticion(const QString& anterior = {}) {
        PeticionImportar184 p;
        p.codigo = "A01";
        p.rutaAnterior = anterior;
        // Replaces the question to the user and counts how often it is put. It captures the
        // fixture, so the request must not outlive the test.
        p.preguntarAnterior = [this] { ++preguntas; return respuesta; };
        return p;
    }
    HogarTemporal hogar;
    DialogosGuion guion;
    InstalarDialogos instalado{guion};
    EntornoMnt entorno;
    int preguntas = 0;
    bool respuesta = true;
};

TEST_F(Importar184Prueba, TheCurrentExercisesWorkedExample) {
    ejemplo();
    // A leftover row that the import has to remove, although it writes none to this table.
    insertar(apl(), "RentasII184", {{"Codigo", "A01"}});
    // Only the 130 of the fourth period, cell 6, and a positive 131 cell 7 count.
    for (const auto& [modelo, tipo, casilla, v] :
         std::initializer_list<std::tuple<const char*, const char*, int, double>>{
             {"130E", "4", 6, 300}, {"130E", "2", 6, 500}, {"131E", "1", 7, 25}, {"131E", "2", 7, -40}})
        insertar(apl(), "Liquidaciones", {{"Codigo", "S22222222J"}, {"Modelo", modelo}, {"Tipo", tipo}, {"Hoja", 1},
                                          {"IndexCampo", casilla}, {"TipoCampo", "N"}, {"ValorNume", v}});
    EXPECT_EQ(Importar184(apl(), peticion()), ResultadoImportar184::Actual);
    // Without a path to a previous year there is nothing to offer, so the question is skipped.
    EXPECT_EQ(preguntas, 0);
    EXPECT_EQ(filas("RentasII184"), 0);
    ASSERT_EQ(filas("RentasI184"), 2);
    db::Recordset r = apl().openRecordset("SELECT * FROM " + apl().table("RentasI184") + " WHERE Codigo = ? ORDER BY Contador",
                                          {"A01"}, db::RecordsetType::Snapshot);
    EXPECT_EQ(r["D1_060"].toString(), "3");
    EXPECT_EQ(r["D1_061"].toString(), "1");
    // Of the heading 722 1 just the part before the space is kept, while the point of 861.1 is
    // dropped and its digits joined, giving 8611 in the second row.
    EXPECT_EQ(r["D1_062"].toInt(), 722);
    EXPECT_EQ(r["D1_068"].toMoneda(), Moneda::desdeEntero(10000));
    EXPECT_EQ(r["A_028"].toString(), " ");  // the null fill of a new row
    r.moveNext();
    EXPECT_EQ(r["D1_060"].toString(), "2");
    EXPECT_EQ(r["D1_061"].toString(), "1");
    EXPECT_EQ(r["D1_062"].toInt(), 8611);
    EXPECT_EQ(r["D1_063"].toMoneda(), Moneda::desdeEntero(50000));
    EXPECT_EQ(r["D1_064"].toMoneda(), Moneda::desdeEntero(30000));
    EXPECT_EQ(r["D1_068"].toMoneda(), Moneda::desdeEntero(20000));
    // The cover adds the module net and the gross income of the direct activity, 10000 + 50000,
    // without taking off the 30000 of expenses.
    EXPECT_EQ(valor("Caratula184", "ImporteNeto", "Codigo = ?", {"A01"}).toMoneda(), Moneda::desdeEntero(60000));
    EXPECT_EQ(valor("Caratula184", "NumTotalReg", "Codigo = ?", {"A01"}).toInt(), 2);
    auto s = [&](const char* nif, const char* col) { return valor("Socios184", col, "Id_170 = ?", {nif}); };
    // 60 per cent of the direct activity's 20000. This partner has no returns on file, so no share
    // of the modules is added and the next two amounts stay at zero.
    EXPECT_EQ(s("11111111H", "D_185").toMoneda(), Moneda::desdeEntero(12000));
    EXPECT_EQ(s("11111111H", "D_241").toMoneda(), Moneda());
    EXPECT_EQ(s("11111111H", "K_201").toMoneda(), Moneda());
    // Seven per cent of the 12000 above.
    EXPECT_EQ(s("11111111H", "D_210").toMoneda(), Moneda::desdeEntero(840));
    EXPECT_EQ(s("11111111H", "Id_172").toString(), "PEREZ  LUIS");
    EXPECT_EQ(s("11111111H", "Id_173").toString(), "MAYOR 1 MADRID");
    // The first two digits of 28001.
    EXPECT_EQ(s("11111111H", "Id_174").toString(), "28");
    EXPECT_EQ(s("11111111H", "Id_178").toInt(), 366);
    EXPECT_EQ(s("11111111H", "Id_177").toString(), "X");
    EXPECT_EQ(s("11111111H", "Id_179").toMoneda(), Moneda::desdeEntero(60));
    // The partner with returns: module shares too (40 % of 10,000 and of 1,500), and 325 of instalments.
    EXPECT_EQ(s("22222222J", "D_185").toMoneda(), Moneda::desdeEntero(8000 + 4000));
    EXPECT_EQ(s("22222222J", "D_241").toMoneda(), Moneda::desdeEntero(600));
    EXPECT_EQ(s("22222222J", "K_201").toMoneda(), Moneda::desdeEntero(325));
    EXPECT_EQ(s("22222222J", "Id_174").toString(), " ");  // a two-character postal code
}

TEST_F(Importar184Prueba, TheAllowanceIsCappedAndNeverNegative) {
    // Seven per cent would be 2800, which the cap cuts to 2000; 12000 gives 840, below the cap,
    // and a loss gives zero instead of a negative allowance.
    EXPECT_EQ(Reduccion184(Moneda::desdeEntero(40000)), Moneda::desdeEntero(2000));
    EXPECT_EQ(Reduccion184(Moneda::desdeEntero(12000)), Moneda::desdeEntero(840));
    EXPECT_EQ(Reduccion184(Moneda::desdeEntero(-5000)), Moneda());
    insertar(apl(), "Caratula184", {{"Codigo", "A01"}});
    socio("11111111H", 100);
    insertar(apl(), "Actividades Directas",
             {{"Codigo", "A01"}, {"Epigrafe", "453 1"}, {"Regimen", "S"}, {"TipoActividad", "P"}, {"IngresoTrimestre1", 40000}});
    // A single partner with the whole share receives all 40000, so the cap is seen through the
    // import and not just in the function.
    EXPECT_EQ(Importar184(apl(), peticion()), ResultadoImportar184::Actual);
    EXPECT_EQ(valor("Socios184", "D_210", "Codigo = ?", {"A01"}).toMoneda(), Moneda::desdeEntero(2000));
    // Activity type P is stored as 4, where type E gave 1 in the worked example.
    EXPECT_EQ(valor("RentasI184", "D1_061", "Codigo = ?", {"A01"}).toString(), "4");
    EXPECT_EQ(valor("RentasI184", "D1_062", "Codigo = ?", {"A01"}).toInt(), 453);
}

TEST_F(Importar184Prueba, HeadingsAreReadAsWholeNumbersOrTheImportStops) {
    const std::pair<const char*, std::optional<qint64>> casos[] = {
        {"722 1", 722}, {"453 1", 453}, {"861.1", 8611}, {"", 0}, {"  ", 0}, {"0191", 191}, {"A01", std::nullopt},
        {"72 12", std::nullopt}, {"1.2.3", std::nullopt}};
    // A blank heading is a valid zero and leading zeros vanish, whereas letters or a second point
    // give no number. A space is accepted in 722 1 but not in 72 12.
    for (const auto& [e, n] : casos) EXPECT_EQ(EpigrafeNumerico184(e), n) << e;
    ejemplo();
    // The counter is kept to prove later that this very row survived, and not a copy written in
    // its place.
    const qint64 antes = insertar(apl(), "RentasI184", {{"Codigo", "A01"}, {"C_059", "REF"}});
    insertar(apl(), "Modulos Empresariales", {{"Codigo", "A01"}, {"Epigrafe", "A01"}});
    // The expected message quotes the heading, which lets the user find the activity that stopped
    // the import.
    guion.esperarMensaje("El epígrafe 'A01'");
    EXPECT_EQ(Importar184(apl(), peticion()), ResultadoImportar184::Error);
    EXPECT_EQ(filas("RentasI184"), 1);
    EXPECT_EQ(valor("RentasI184", "Contador", "Codigo = ?", {"A01"}).toInt(), antes);
    EXPECT_EQ(filas("Socios184"), 0);
}

TEST_F(Importar184Prueba, WithoutPartnersNothingChanges) {
    insertar(apl(), "RentasI184", {{"Codigo", "A01"}, {"C_059", "A MANO"}});
    insertar(apl(), "Socios184", {{"Codigo", "A01"}, {"Id_170", "1"}});
    guion.esperarMensaje("No existen Socios para realizar la importación al modelo 184");
    // The missing partners are noticed before anything is deleted, so the rows typed by hand stay.
    EXPECT_EQ(Importar184(apl(), peticion()), ResultadoImportar184::SinSocios);
    EXPECT_EQ(guion.mostrados().back().titulo, "Importación");
    EXPECT_EQ(filas("RentasI184"), 1);
    EXPECT_EQ(filas("Socios184"), 1);
}

// A previous exercise's year database with the taxpayer's properties and partners.
QString anteriorConDatos(const QString& carpeta, const QString& referencia = "1234567890ABCDEFGHIJ") {
    // The folder must end in a separator, since the name is appended directly.
    const QString ruta = carpeta + "QOR23.MDB";
    QFile::copy(DatosPrueba::plantilla("_QOR24.MDB"), ruta);
    // A copy inherits the permissions of its source, so it is made writable in case the template
    // is read-only.
    QFile(ruta).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    db::Workspace ws;
    db::Database& bd = ws.openDatabase(ruta, "ant");
    // The first row has a value in C_058 and is the one to be carried over. The second, with a
    // blank there, and the third, of another taxpayer, must stay behind.
    insertar(bd, "RentasI184", {{"Codigo", "A01"}, {"C_058", "1"}, {"C_059", referencia}, {"C_046", "FR"},
                                {"C_229", 200}, {"C_044", 900}});
    insertar(bd, "RentasI184", {{"Codigo", "A01"}, {"C_058", " "}, {"C_059", "SIN SITUACION"}});
    insertar(bd, "RentasI184", {{"Codigo", "B02"}, {"C_058", "2"}});
    // The amount in D_185 and the 365 days belong to the old year and must not arrive; the other
    // values should.
    insertar(bd, "Socios184", {{"Codigo", "A01"}, {"Id_170", "11111111H"}, {"Id_172", "PEREZ LUIS"}, {"Id_178", 120},
                               {"Id_179", 50}, {"C_209", 25}, {"D_185", 777}, {"C_240", 365}});
    return ruta;
}

TEST_F(Importar184Prueba, ThePreviousExercisesPropertiesAndPartnersAreCarriedOver) {
    ejemplo();
    const QString ruta = anteriorConDatos(entorno.datos.carpeta());
    EXPECT_EQ(Importar184(apl(), peticion(ruta)), ResultadoImportar184::Anterior);
    EXPECT_EQ(preguntas, 1);
    // The rows that the current year's activities would give are absent: the two sources are
    // alternatives and are not merged.
    ASSERT_EQ(filas("RentasI184"), 1);
    EXPECT_EQ(valor("RentasI184", "C_059", "Codigo = ?", {"A01"}).toString(), "1234567890ABCDEFGHIJ");
    EXPECT_EQ(valor("RentasI184", "C_046", "Codigo = ?", {"A01"}).toString(), "FR");
    EXPECT_EQ(valor("RentasI184", "C_229", "Codigo = ?", {"A01"}).toInt(), 200);
    EXPECT_EQ(valor("RentasI184", "C_044", "Codigo = ?", {"A01"}).toMoneda(), Moneda());
    ASSERT_EQ(filas("Socios184"), 1);
    EXPECT_EQ(valor("Socios184", "Id_178", "Codigo = ?", {"A01"}).toInt(), 120);
    EXPECT_EQ(valor("Socios184", "C_209", "Codigo = ?", {"A01"}).toMoneda(), Moneda::desdeEntero(25));
    // The previous row held 365, so this value is set for the new exercise and not copied.
    EXPECT_EQ(valor("Socios184", "C_240", "Codigo = ?", {"A01"}).toInt(), 366);
    EXPECT_EQ(valor("Socios184", "D_185", "Codigo = ?", {"A01"}).toMoneda(), Moneda());
    // The cover is left alone on this path.
    EXPECT_TRUE(valor("Caratula184", "ImporteNeto", "Codigo = ?", {"A01"}).isNull());
    // The previous file was only read.
    EXPECT_FALSE(entorno.datos.ws().hasDatabase("ant184"));
    // Opened afresh in a workspace of its own to read what is really in the file; both rows of A01
    // are still there, including the one not carried over.
    db::Workspace ws;
    EXPECT_EQ(contar(ws.openDatabase(ruta, "ant"), "RentasI184", "Codigo = ?", {"A01"}), 2);
}

TEST_F(Importar184Prueba, NoToThePreviousExerciseImportsTheCurrentOne) {
    ejemplo();
    // The file exists and is valid, so the question is put once and the answer alone sends the
    // import to the current year.
    respuesta = false;
    EXPECT_EQ(Importar184(apl(), peticion(anteriorConDatos(entorno.datos.carpeta()))), ResultadoImportar184::Actual);
    EXPECT_EQ(preguntas, 1);
    EXPECT_EQ(filas("RentasI184"), 2);
    EXPECT_EQ(filas("Socios184"), 2);
}

TEST_F(Importar184Prueba, AFailureWhileWritingLeavesTheTablesAsTheyWere) {
    ejemplo();
    // These two rows are the evidence: they have to be found again after the failed import.
    insertar(apl(), "RentasI184", {{"Codigo", "A01"}, {"C_059", "A MANO"}});
    insertar(apl(), "Socios184", {{"Codigo", "A01"}, {"Id_170", "33333333P"}});
    // A previous exercise whose reference is longer than this year's column holds.
    const QString ruta = entorno.datos.carpeta() + "QOR23.MDB";
    {
        // Built by hand because the template's own reference column could not supply the fault:
        // here it takes 40 characters, and the row stores 30. The inner block ends the workspace
        // before the import opens the file.
        db::Workspace::createDatabase(ruta);
        db::Workspace ws;
        db::Database& bd = ws.openDatabase(ruta, "ant");
        db::TableDef t;
        t.name = "RentasI184";
        t.fields = {db::FieldDef::text("Codigo", 9), db::FieldDef::counter("Contador"), db::FieldDef::text("C_046", 2),
                    db::FieldDef::text("C_049", 2), db::FieldDef::text("C_058", 1), db::FieldDef::text("C_059", 40),
                    db::FieldDef("C_229", db::FieldType::Short)};
        bd.createTable(t);
        db::TableDef s;
        s.name = "Socios184";
        // No partners are needed, but the table itself has to exist for the import to read it.
        s.fields = {db::FieldDef::text("Codigo", 9), db::FieldDef::counter("Contador")};
        bd.createTable(s);
        insertar(bd, "RentasI184", {{"Codigo", "A01"}, {"C_058", "1"}, {"C_059", QString(30, 'R')}});
    }
    QStringList errores;
    shell::ponerObservadorPresentarError([&](shell::PresentarError& v) {
        errores << v.LbMsg[2]->text();
        v.Cm0->click();
    });
    EXPECT_EQ(Importar184(apl(), peticion(ruta)), ResultadoImportar184::Error);
    shell::ponerObservadorPresentarError({});
    // Fatal, because the next line reads the first entry; exactly one report also shows that the
    // failure is not announced twice.
    ASSERT_EQ(errores.size(), 1);
    EXPECT_TRUE(errores[0].contains("Importar 184"));
    // One row is the old one: neither the removal of the earlier rows nor any insert made before
    // the failure has remained.
    EXPECT_EQ(filas("RentasI184"), 1);
    EXPECT_EQ(valor("RentasI184", "C_059", "Codigo = ?", {"A01"}).toString(), "A MANO");
    EXPECT_EQ(valor("Socios184", "Id_170", "Codigo = ?", {"A01"}).toString(), "33333333P");
    // Level zero means that the transaction was closed on the error path; one left open would hold
    // back later work on this workspace.
    EXPECT_EQ(entorno.datos.ws().transactionLevel(), 0);
}

}  // namespace
}  // namespace tesmira::pruebas
