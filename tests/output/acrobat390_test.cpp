// Model 390 on the agency's fillable form: the texts of its fields, on a small return
// defining every box they are read from, and from the print dialog on the shipped
// 390 loaded from stored rows.
#include <map>
#include <set>
#include <utility>
#include <vector>

#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

#include "forms/impreso_prueba.h"
#include "forms/liquidaciones.h"
#include "forms/pdf_oficial.h"
#include "forms/tools/fuente_impresos.h"
#include "imprimir_prueba.h"
#include "output/acrobat390.h"
#include "shell/errores.h"

namespace tesmira::pruebas {
namespace {

using forms::ImpresoAbierto;

// Pages 1 to 9 with boxes 1 to 100 each, numeric cells except the three text ones the
// rules tell apart, less the boxes in `sin`.
ImpresoAbierto formaCompleta(const std::set<std::pair<int, int>>& sin = {}, int hojas = 9) {
    // With the defaults this gives 9 x 100 = 900 cells. Boxes listed in `sin` are not created at
    // all, which is different from a box that exists and holds 0.
    std::vector<CeldaPrueba> celdas;
    for (int h = 1; h <= hojas; ++h)
        for (int b = 1; b <= 100; ++b) {
            if (sin.count({h, b})) continue;
            const bool texto = (h == 5 && b == 3) || (h == 6 && (b == 2 || b == 25));
            celdas.push_back({h, b, b, texto ? "A" : "N"});
        }
    return impresoDe(hojas, celdas);
}

// A box holds a number and a text side by side, and the rules choose between them. Leaving out the
// text sets it to empty.
struct Valor {
    int hoja, casilla;
    double nume;
    const char* alfa = "";
};

// Overwrites both the number and the text of each box named. The ASSERT needs a void function and
// leaves only this one, so the caller goes on after a missing box, with the failure recorded.
void poner(ImpresoAbierto& im, const std::vector<Valor>& valores) {
    for (const Valor& v : valores) {
        forms::CampoImpreso* c = im.celda(v.hoja, v.casilla);
        ASSERT_NE(c, nullptr) << v.hoja << "/" << v.casilla;
        c->ValorNume = v.nume;
        c->ValorAlfa = QString::fromUtf8(v.alfa);
    }
}

// Each case fills a few boxes and lists positions of the resulting list with the text expected
// there. Position and box are tied by range: page 2 boxes 1-41 start at 73, so box 3 lands on 75.
TEST(Acrobat390, EntriesByRule) {
    struct Caso {
        const char* que;
        std::vector<Valor> valores;
        std::vector<std::pair<int, const char*>> esperado;
    };
    // Numbers worth noting: 0.1 + 0.2 is not exactly 0.3 as a double and must still print "0.3";
    // 2.345 rounds to "2,35"; page 6 box 19 prints its 1 as "1.00", while box 42 prints 1.2 as
    // "1.2".
    const Caso casos[] = {
        {"AN: nothing for 0, else the amount rounded to cents",
         {{2, 61, 0, "X"}, {2, 62, 12}, {2, 63, -3.456}, {9, 1, 1234.5}},
         {{363, ""}, {364, "12"}, {365, "-3.46"}, {456, "1234,5"}}},
        {"TA, TAe, TA0: a 0 marked F gives nothing except in a text cell or under TA0",
         {{2, 1, 0, "F"}, {2, 2, 0, "abc"}, {5, 2, 0, "F"}, {5, 3, 0, "F"}, {7, 2, 0, "f"}, {8, 9, 0, "F"}},
         {{73, ""}, {74, "ABC"}, {132, ""}, {133, "F"}, {218, "F"}, {248, "F"}}},
        {"One amount with a comma on page 2 and a point on page 3",
         {{2, 1, 1234.5}, {3, 2, 1234.5}, {2, 2, 2.345}, {2, 3, 12}, {3, 3, -0.5}},
         {{73, "1234,5"}, {507, "1234.5"}, {74, "2,35"}, {75, "12"}, {508, "-0.5"}}},
        {"Page 5: headings 721.x, agricultural codes in two digits",
         {{5, 2, 0, "7212"}, {5, 25, 0, "7213"}, {5, 48, 1}, {5, 54, 12}, {5, 60, 0, "x"}},
         {{132, "721.2"}, {155, "721.3"}, {178, "01"}, {184, "12"}, {190, "X"}}},
        {"Page 1: P1, the year without blanks, NP, TX and TXt",
         {{1, 3, 0, " ana "}, {1, 4, 0, " 20 24 "}, {1, 5, 1234567.25}, {1, 6, 0.1 + 0.2}, {1, 7, -1},
          {1, 12, 2.5}, {1, 13, 0, " a "}, {1, 17, 0, " b "}, {1, 16, 0, " c "}},
         {{15, "ANA"}, {16, "2024"}, {17, "1234567.25"}, {18, "0.3"}, {3, "-1"}, {357, "2,5"}, {358, " a "},
          {451, "b"}, {450, " c "}}},
        {"NP writes nothing for a negative", {{1, 12, -1}}, {{357, ""}}},
        {"Check box 37 left blank", {{1, 37, 0, " "}}, {{37, "Off"}}},
        {"Check box 37 ticked", {{1, 37, 0, "x"}}, {{37, "Sí"}}},
        {"Box 37 holding a number", {{1, 37, 3}}, {{37, "3"}}},
        {"Dates of the powers of attorney",
         {{1, 62, 5}, {1, 63, 3}, {1, 64, 2024}, {1, 69, 0, ""}, {1, 76, 31}, {1, 77, 12}, {1, 78, 2023}},
         {{60, "05/03/2024"}, {65, ""}, {70, "31/12/2023"}}},
        {"Page 6: a heading as text, its mark, the index 1",
         {{6, 2, 0, "7212"}, {6, 25, 0, "  "}, {6, 19, 1}, {6, 42, 1.2}, {6, 3, 0, "F"}, {6, 47, 9}},
         {{375, "721.2"}, {634, "X"}, {405, "  "}, {635, ""}, {399, "1.00"}, {429, "1.2"}, {377, ""}, {434, "9"}}},
        {"A heading's number marks 634/635 and is never printed",
         {{6, 2, 7}, {6, 25, 5, "x"}},
         {{375, ""}, {634, "X"}, {405, "X"}, {635, "X"}}},
        {"The yes/no pairs of page 1",
         {{1, 54, 0, "X"}, {1, 55, 0, ""}, {1, 56, 0, ""}, {1, 57, 0, "1"}},
         {{560, "X"}, {561, ""}, {562, ""}, {563, "X"}}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.que);
        // A new return for each case, so values set by one cannot reach the next.
        ImpresoAbierto im = formaCompleta();
        poner(im, c.valores);
        const QStringList v = output::ValoresAcrobat390(im);
        // Checked with ASSERT because the loop below indexes the list by position.
        ASSERT_EQ(v.size(), output::kValoresAcrobat390);
        for (const auto& [pos, texto] : c.esperado) EXPECT_EQ(v[pos], QString::fromUtf8(texto)) << "position " << pos;
    }
}

TEST(Acrobat390, MarksFollowTheModuleAmounts) {
    // A module amount written at its position puts its digit in its mark, and no other.
    struct Caso {
        // A marca of 0 means the box sets no mark. As 0 is not in the list of marks, the loop
        // below then expects all of them to be empty.
        int hoja, casilla, marca;
        const char* digito;
    };
    // The amounts sit in every second box: on page 5 the first group starts at box 4, so box 10 is
    // step (10 - 4) / 2 = 3, giving mark 330 + 3 and digit 4. On page 6 the marks are three
    // positions apart, so box 10 gives 376 + 3 * 3 = 385. The boxes in between, such as 5/5, set
    // none.
    const Caso casos[] = {{5, 4, 330, "1"},  {5, 10, 333, "4"}, {5, 16, 336, "7"}, {5, 27, 337, "1"},
                          {5, 39, 343, "7"}, {6, 4, 376, "1"},  {6, 10, 385, "4"}, {6, 16, 394, "7"},
                          {6, 27, 406, "1"}, {6, 33, 415, "4"}, {6, 39, 424, "7"}, {5, 5, 0, ""},
                          {6, 3, 0, ""},     {6, 26, 0, ""}};
    // Four groups of seven marks, 28 in all: two with consecutive positions for page 5, and two in
    // steps of three for page 6.
    std::vector<int> marcas;
    for (int k = 0; k < 7; ++k) {
        marcas.push_back(330 + k);
        marcas.push_back(337 + k);
        marcas.push_back(376 + 3 * k);
        marcas.push_back(406 + 3 * k);
    }
    for (const Caso& c : casos) {
        SCOPED_TRACE(testing::Message() << c.hoja << "/" << c.casilla);
        ImpresoAbierto im = formaCompleta();
        poner(im, {{c.hoja, c.casilla, 100}});
        const QStringList v = output::ValoresAcrobat390(im);
        // Looks at all the marks and not just the expected one, so a digit written to a second
        // mark fails too. A null QString compares equal to an empty one.
        for (int m : marcas) EXPECT_EQ(v[m], m == c.marca ? QString::fromUtf8(c.digito) : QString()) << "mark " << m;
    }
}

// The position table again, as positions, page, boxes and rule; page 6 in detail.
const char* const kTabla = R"(
3-4 1 7-8 P1
15-18 1 3-6 P1
19-51 1 19-51 P1
54-60 1 56-62 P1
61-65 1 65-69 P1
66-70 1 72-76 P1
71 1 79 P1
73-113 2 1-41 TA
114-119 3 42-47 TA
120-121 4 42-43 AN
122-131 4 50-59 TA
132-207 5 2-77 TAe
208-217 6 78-87 TAe
218-225 7 2-9 TA0
226-242 7 11-27 TA0
243 8 3 AN
244 7 29 AN
245 8 6 AN
246 7 31 AN
247 8 7 AN
248-277 8 9-38 TA0
302-303 7 33-34 TA0
356 1 9 TX
357 1 12 NP
358-359 1 13-14 TX
360-361 1 10-11 TX
362 1 15 TX
363-368 2 61-66 AN
369-372 3 67-70 AN
373 4 71 AN
375 6 2 TAe
377-378 6 3-4 TAe
380-381 6 5-6 TAe
383-384 6 7-8 TAe
386-387 6 9-10 TAe
389-390 6 11-12 TAe
392-393 6 13-14 TAe
395-404 6 15-24 TAe
405 6 25 TAe
407-408 6 26-27 TAe
410-411 6 28-29 TAe
413-414 6 30-31 TAe
416-417 6 32-33 TAe
419-420 6 34-35 TAe
422-423 6 36-37 TAe
425-434 6 38-47 TAe
440 8 2 AN
441 8 4 AN
442 8 8 AN
450 1 16 TX
451 1 17 TXt
452 7 28 AN
455 8 5 AN
456-476 9 1-21 AN
480-506 9 25-51 AN
507-536 3 2-31 TA
537-540 4 23-26 AN
541-542 4 31-32 AN
543-546 4 38-41 TA
547-552 4 61-66 TA
553-554 4 72-73 TA
560-563 1 54-57 TXt
564-565 2 33-34 TA
566-569 2 46-49 TA
570-571 2 31-32 TA
572-573 4 67-68 AN
574 7 35 AN
575-577 8 39-41 AN
578-581 2 88-91 TA
584-585 2 94-95 TA
586 8 42 AN
588-607 3 71-90 TA
608-609 4 27-28 AN
610-611 4 33-34 AN
612-631 4 2-21 TA
636-639 2 42-45 AN
640-649 3 32-41 AN
650-659 3 48-57 AN
660-661 4 29-30 AN
662-663 4 35-36 AN
664-665 4 45-46 AN
666-667 4 74-75 AN
668-669 4 47-48 AN
670-673 4 76-79 AN
674-676 4 82-84 AN
677-678 9 52-53 AN
)";

TEST(Acrobat390, EveryPositionTakesItsBox) {
    // Each box holds page * 1000 + box as its number and the same digits after " t" as
    // its text, so an entry names the cell it came from and the branch that took it.
    ImpresoAbierto im = formaCompleta();
    // Page 2 box 61 gets 2061 and " t2061". The leading blank and the small letter reveal whether
    // a rule trims or capitalises. The temporary behind qPrintable lives until the call ends, by
    // which time poner has converted it to a QString.
    for (int h = 1; h <= 9; ++h)
        for (int b = 1; b <= 100; ++b) poner(im, {{h, b, h * 1000.0 + b, qPrintable(QStringLiteral(" t%1").arg(h * 1000 + b))}});
    const QStringList v = output::ValoresAcrobat390(im);
    ASSERT_EQ(v.size(), 680);

    // Positions that get no entry in this map are expected to be empty, so the test also catches
    // text written where none belongs.
    std::map<int, QString> esperado;
    // Reads "73-113" as the pair 73 and 113; a single number such as "71" has no second part and
    // serves as both ends.
    auto desdeHasta = [](const QString& t) {
        const QStringList p = t.split('-');
        return std::pair{p[0].toInt(), p.value(1, p[0]).toInt()};
    };
    // The raw string begins with a line break, hence the skipping of empty parts.
    for (const QString& fila : QString::fromLatin1(kTabla).split('\n', Qt::SkipEmptyParts)) {
        const QStringList c = fila.split(' ');
        ASSERT_EQ(c.size(), 4) << fila.toStdString();
        const auto [desde, hasta] = desdeHasta(c[0]);
        const auto [primera, ultima] = desdeHasta(c[2]);
        // Guards the table itself: both ranges must span the same distance, as 73-113 and 1-41
        // both do with 40.
        ASSERT_EQ(hasta - desde, ultima - primera) << fila.toStdString();
        // TX hands the text over as stored and TXt trims it, so these two keep the letter. The
        // other rules print the number, which is nonzero in all boxes here.
        const QString prefijo = c[3] == "TX" ? " t" : c[3] == "TXt" ? "t" : "";
        for (int p = desde; p <= hasta; ++p)
            esperado[p] = prefijo + QString::number(c[1].toInt() * 1000 + primera + p - desde);
    }
    // Formatted after their rule.
    esperado[16] = "1004";
    // Overrides must follow the table loop, which has put plain digits here. Position 60 alone
    // would be box 62; as a date it joins boxes 62, 63 and 64 with slashes.
    esperado[60] = "1062/1063/1064";
    esperado[65] = "1069/1070/1071";
    esperado[70] = "1076/1077/1078";
    // The agricultural codes of page 5, boxes 48, 54, 60, 66 and 72, keep two digits: 5048 comes
    // out as "48".
    for (int k = 0; k < 5; ++k) esperado[178 + 6 * k] = QString::number(48 + 6 * k);
    // The headings by their text, in capitals.
    esperado[375] = " T6002";
    // Box 25 of page 6 is a text cell, so its text wins over its number; it is capitalised but its
    // leading blank stays.
    esperado[405] = " T6025";
    // Marks 634 and 635 are set because the two heading boxes hold nonzero numbers.
    esperado[634] = "X";
    esperado[635] = "X";
    // With all boxes filled, all 28 module marks carry their digit, 1 to 7 within each group.
    for (int k = 0; k < 7; ++k) {
        esperado[330 + k] = esperado[337 + k] = esperado[376 + 3 * k] = esperado[406 + 3 * k] = QString::number(k + 1);
    }
    // Page 1 positions 52 and 53 are never written (see the note in the code).
    for (int p = 0; p < 680; ++p)
        EXPECT_EQ(v[p], esperado.count(p) ? esperado[p] : QString()) << "position " << p;
}

TEST(Acrobat390, ASecondRunGivesTheSameListAndLeavesTheReturnAsItWas) {
    ImpresoAbierto im = formaCompleta();
    // Heading box 6/2 gets a number as well as a text: the number sets mark 634 while the text is
    // printed as "721.2". That makes it a good candidate for a value altered during the run.
    poner(im, {{6, 2, 4, "7212"}, {6, 25, 0, "7211"}, {5, 4, 10}});
    const QStringList primera = output::ValoresAcrobat390(im);
    EXPECT_EQ(primera[634], "X");
    EXPECT_EQ(primera[375], "721.2");
    // Equal lists show that the first run left nothing behind in the return that changes the
    // second; the two lines after it check the heading's own number and text.
    EXPECT_EQ(output::ValoresAcrobat390(im), primera);
    EXPECT_EQ(im.numero(6, 2), 4);
    EXPECT_EQ(im.texto(6, 2), "7212");
}

TEST(Acrobat390, TheListFillsTheTemplateEscapedAndInUtf8) {
    ImpresoAbierto im = formaCompleta();
    poner(im, {{1, 3, 0, "a & b <sl>"}, {1, 37, 0, "x"}});
    // Each #n# is replaced by entry n of the list. 679 is the last valid index of the 680 entries,
    // and empty here.
    const QByteArray xfdf =
        forms::RellenarPlantillaXFDF("<v>#15#</v><v>#37#</v><v>#679#</v>", output::ValoresAcrobat390(im)).toUtf8();
    EXPECT_EQ(xfdf, QByteArray("<v>A &amp; B &lt;SL&gt;</v><v>S\xC3\xAD</v><v></v>"));
}

TEST(Acrobat390, BoxesTheReturnLacksGiveEmptyEntries) {
    // Without box 37 there is no check box; without 63 no date; without 56 no "yes",
    // so not the "no" of its pair either; without page 6 box 2 no heading nor mark.
    ImpresoAbierto im = formaCompleta({{1, 37}, {1, 63}, {1, 56}, {6, 2}});
    // Leaves out the boxes removed above, since poner stops at the first one it cannot find.
    poner(im, {{1, 62, 5}, {1, 64, 2024}, {1, 57, 0, "1"}, {6, 4, 10}});
    const QStringList v = output::ValoresAcrobat390(im);
    EXPECT_EQ(v[37], "");
    EXPECT_EQ(v[60], "");
    EXPECT_EQ(v[562], "");
    // Empty although box 57 holds "1", which would give "X" if box 56 existed.
    EXPECT_EQ(v[563], "");
    EXPECT_EQ(v[375], "");
    EXPECT_EQ(v[634], "");
    // The module mark depends on box 4 alone, so it is still set when the heading box 2 is absent.
    EXPECT_EQ(v[376], "1");
}

// ---- The print -------------------------------------------------------------------------------

class ImprimirAcrobat390 : public DialogoImprimir {
protected:
    void SetUp() override {
        DialogoImprimir::SetUp();
        // The program folder is a global, kept here so that TearDown can put it back for later
        // tests.
        programa = shell::PathAplicacion;
        shell::PathAplicacion = QStringLiteral(TESMIRA_PROGRAMA_DIR "/");
        output::ConectarAcrobat390();
        // Replaces the filling of the form by a recorder, so the tests see the model and the list
        // that would be filled in. Returning true reports the filling as done.
        output::PonerRellenadorAcrobat390([this](const QString& modelo, const QStringList& valores) {
            rellenados.push_back({modelo, valores});
            return true;
        });
        // Takes the two message labels of the error window and rejects it at once, so that no test
        // waits on a dialog.
        shell::ponerObservadorPresentarError([this](shell::PresentarError& v) {
            errores << v.LbMsg[1]->text() + "|" + v.LbMsg[2]->text();
            v.reject();
        });
    }
    // The observer and the filler both capture this fixture, so they are disconnected before it is
    // destroyed. The base class goes last, mirroring SetUp.
    void TearDown() override {
        shell::ponerObservadorPresentarError(nullptr);
        output::PonerRellenadorAcrobat390({});
        shell::PathAplicacion = programa;
        DialogoImprimir::TearDown();
    }

    // "&Acrobat de la AEAT" and "&Aceptar" in the dialog opened on the return.
    void imprimir(const ImpresoAbierto& im) {
        // The dialog is driven without being shown or run, so Form_Activate is called by hand. The
        // request holds only a pointer to the return, which the caller keeps alive for the whole
        // call.
        output::Imprimir d;
        forms::PeticionImprimir p;
        p.tag = "EA01";
        p.parametros = "A,390,E,1, , ,";
        p.impreso = &im;
        d.ponerPeticion(p);
        d.Form_Activate();
        // isVisibleTo asks whether the option would show if the dialog did, which is what can be
        // tested on a dialog never opened.
        ASSERT_TRUE(d.Op[2]->isVisibleTo(&d));
        d.Op[2]->click();
        d.CmOp[1]->click();
    }

    QString programa;
    std::vector<std::pair<QString, QStringList>> rellenados;
    QStringList errores;
};

TEST_F(ImprimirAcrobat390, TheShippedFormFromStoredRows) {
    // Every box 1-100 of every page stored as page * 1000 + box, with the same digits
    // after a "T" as its text: an entry names the cell it came from.
    db::Database& apl = entorno.datos.apl();
    // One transaction around the 900 inserts, committed before the return is loaded from them.
    entorno.datos.ws().beginTrans();
    for (int h = 1; h <= 9; ++h)
        for (int b = 1; b <= 100; ++b)
            apl.execute("INSERT INTO " + apl.table("Liquidaciones") +
                            " (Codigo, Modelo, Tipo, Hoja, IndexCampo, TipoCampo, ValorNume, ValorAlfa)"
                            " VALUES ('EA01', '390E', 'A', ?, ?, 'N', ?, ?)",
                        {h, b, h * 1000 + b, QStringLiteral("T%1").arg(h * 1000 + b)});
    entorno.datos.ws().commitTrans();
    forms::FicherosImpreso f;
    ASSERT_TRUE(forms::AbrirFicheros(apl, entorno.datos.legal(), f));
    forms::ContextoImpreso ctx;
    ctx.Modelo = "390";
    ctx.EtiquetaModelo = "A390";
    ctx.Periodo = "A";
    ctx.TipoDeclarante = "E";
    ctx.Clave = "A01";
    // The key is padded to nine characters, so the selection reads "E,A,A01" followed by six
    // blanks.
    ctx.Seleccion = "E,A," + QStringLiteral("A01").leftJustified(9);
    rc.seek("=", {QStringLiteral("A01")});
    ctx.Contribuyente = forms::FilaDatos::desde(rc);
    ImpresoAbierto im;
    ASSERT_TRUE(forms::CargarImpreso(im, ctx, f));
    // The tables are closed before printing, and the request carries just the loaded return.
    f.cerrar();

    imprimir(im);
    EXPECT_TRUE(errores.isEmpty()) << errores.join('\n').toStdString();
    // Stops here unless exactly one filling was recorded, since the first one is read next.
    ASSERT_EQ(rellenados.size(), 1u);
    EXPECT_EQ(rellenados[0].first, "390");
    const QStringList& v = rellenados[0].second;
    ASSERT_EQ(v.size(), 680);

    // The shipped layout as the second source of which cells the form has.
    forms::fuente::ModeloFuente m =
        forms::fuente::leerModelo(QStringLiteral(TESMIRA_SOURCE_DIR "/data/2024/impresos/390.txt"));
    forms::fuente::disponer(m);
    // Cells are coded as page * 1000 + box, the same number stored in the rows above, so an
    // entry's digits can be looked up directly.
    std::set<int> celdas;
    for (const auto* h : m.hojasDe("A"))
        for (const auto& c : h->celdas) celdas.insert(h->numero * 1000 + c.casilla);

    // Every entry that carries a cell's digits names a cell of the form.
    const std::set<int> formateadas = {60, 65, 70, 178, 184, 190, 196, 202, 634, 635};
    // Skipped are empty entries, the positions whose rule reshapes the digits, and single
    // characters such as marks. What remains must be a cell number, with or without the T of its
    // text.
    for (int p = 0; p < 680; ++p) {
        if (v[p].isEmpty() || formateadas.count(p) || v[p].size() == 1) continue;
        QString digitos = v[p];
        if (digitos.startsWith('T')) digitos.remove(0, 1);
        bool ok = false;
        const int celda = digitos.toInt(&ok);
        EXPECT_TRUE(ok && celdas.count(celda)) << "position " << p << ": " << v[p].toStdString();
    }
    // Addresses of each kind: the cell's value when the form has it, nothing otherwise.
    struct Direccion {
        int pos, hoja, casilla;
    };
    // Position, page and box, spread over the pages and rules. {113, 2, 41} expects 2041 or T2041
    // if the form has that box, and an empty entry if it does not.
    const Direccion direcciones[] = {
        {3, 1, 7},     {15, 1, 3},    {37, 1, 37},   {54, 1, 56},   {71, 1, 79},   {73, 2, 1},    {113, 2, 41},
        {120, 4, 42},  {132, 5, 2},   {207, 5, 77},  {208, 6, 78},  {218, 7, 2},   {228, 7, 13},  {248, 8, 9},
        {356, 1, 9},   {363, 2, 61},  {375, 6, 2},   {377, 6, 3},   {434, 6, 47},  {451, 1, 17},  {456, 9, 1},
        {459, 9, 4},   {480, 9, 25},  {507, 3, 2},   {537, 4, 23},  {560, 1, 54},  {562, 1, 56},  {574, 7, 35},
        {586, 8, 42},  {612, 4, 2},   {636, 2, 42},  {660, 4, 29},  {677, 9, 52}};
    for (const Direccion& d : direcciones) {
        const int celda = d.hoja * 1000 + d.casilla;
        if (celdas.count(celda))
            EXPECT_TRUE(v[d.pos] == QString::number(celda) || v[d.pos] == "T" + QString::number(celda))
                << "position " << d.pos << ": " << v[d.pos].toStdString();
        else
            EXPECT_EQ(v[d.pos], "") << "position " << d.pos;
    }
    // Page 1 boxes 53 and 55 are coded answers here, box 52 does not exist, nor 54 or 56.
    for (int p : {52, 53, 560, 561, 562, 563}) EXPECT_EQ(v[p], "") << "position " << p;
    EXPECT_EQ(v[16], "1004");
    // The date of boxes 62 to 64, in which the stored numbers are joined as they are, with no
    // check that they form a real day.
    EXPECT_EQ(v[60], "1062/1063/1064");
}

TEST_F(ImprimirAcrobat390, AFailureIsReportedAndNothingFilled) {
    struct Caso {
        const char* que;
        ImpresoAbierto im;
    };
    // Two different causes, a return without page 9 and an amount of 1e300, must end in the same
    // single report with the filler not called.
    Caso casos[] = {{"eight pages", formaCompleta({}, 8)}, {"an amount beyond the money range", formaCompleta()}};
    casos[1].im.celda(2, 1)->ValorNume = 1e300;
    for (Caso& c : casos) {
        SCOPED_TRACE(c.que);
        // Both cases share one fixture, so the report of the first is cleared. The list of
        // fillings is not, as it has to stay empty throughout.
        errores.clear();
        imprimir(c.im);
        EXPECT_EQ(errores, QStringList{"Rutinas Impreso|ImprimirAcrobat390()"});
        EXPECT_TRUE(rellenados.empty());
    }
}

TEST_F(ImprimirAcrobat390, WithoutTheBlankFormTheFillingSaysSo) {
    // An empty function removes the recorder, so the program's own filling runs and looks for the
    // blank form.
    output::PonerRellenadorAcrobat390({});
    ImpresoAbierto im = formaCompleta();
    // Scripted before the print, because the message appears while it runs. The missing form is
    // told through this message, and the error window must stay unused.
    guion.esperarMensaje("No existe el fichero\r\r" + shell::PathAplicacion + "2024/Mod390.pdf");
    imprimir(im);
    EXPECT_TRUE(errores.isEmpty());
}

}  // namespace
}  // namespace tesmira::pruebas
