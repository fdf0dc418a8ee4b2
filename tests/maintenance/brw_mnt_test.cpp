/*
 * Tests that drive the BrwMnt browse window against test databases and check what the user would
 * get. Rows go in through plain INSERTs, a browse is built from its definition, and synthetic key,
 * wheel, focus and header events move it. The checks then read the current row, the cell texts,
 * the dialog result and, for the export, the workbook. The shell's return value outlives each
 * window, so tests set or clear it around a browse. Rows have to be inserted before the browse
 * that reads them is opened.
 */
#include <algorithm>

#include <gtest/gtest.h>

#include <QApplication>
#include <QDesktopServices>
#include <QFocusEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <QUrl>
#include <QWheelEvent>

#include "fixtures/services/xlsx_leido.h"
#include "maintenance/brw_llamada.h"
#include "platform/db/cotejo.h"
#include "shell/estado_dialogos.h"
#include "shell/hogar_temporal.h"
#include "support/datos_prueba.h"
#include "support/rotulos_cortados.h"

using namespace tesmira;
using namespace tesmira::mnt;
using tesmira::pruebas::DatosPrueba;

// Takes the place of the desktop's handler for the exported workbook.
class EscritorioBrw : public QObject {
    Q_OBJECT
public:
    // The handler is invoked by name through the meta-object, so abrir must remain a slot with
    // this exact spelling.
    EscritorioBrw() { QDesktopServices::setUrlHandler(QStringLiteral("file"), this, "abrir"); }
    // Gives file links back to the desktop, so a later test does not inherit this handler.
    ~EscritorioBrw() override { QDesktopServices::unsetUrlHandler(QStringLiteral("file")); }
    QList<QUrl> abiertos;
public slots:
    void abrir(const QUrl& url) { abiertos << url; }
};

namespace {

// Adds one taxpayer with only the first application flag variable. Passing 0 as apl1 makes it a
// taxpayer of another application, which EntradaDatosT lists and EntradaDatos leaves out.
void contribuyente(db::Database& gen, const QString& codigo, const QString& apellido, int apl1 = 1) {
    gen.execute(QStringLiteral("INSERT INTO ") + gen.table(QStringLiteral("Contribuyentes")) +
                    QStringLiteral(" (Codigo, Nif, Apellido1, Apellido2, Nombre, Apl1, Apl2, Apl3, Apl4, Apl5) "
                                   "VALUES (?, '1', ?, ' ', ' ', ?, 0, 0, 0, 0)"),
                {codigo, apellido, apl1});
}

// sendEvent delivers at once and does not take ownership, so the event can live on the stack and
// the caller can check the row on its next line.
void tecla(QWidget* w, int k) {
    QKeyEvent e(QEvent::KeyPress, k, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &e);
}

// The delta goes in as the vertical angle: 120 is one notch, and a negative value moves down the
// list.
void rueda(QWidget* w, int delta) {
    QWheelEvent e(QPointF(5, 5), QPointF(5, 5), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                  Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(w, &e);
}

// Emits the header's own signal, so no mouse position or column geometry is involved.
void clicCabecera(BrwMnt& brw, int columna) { emit brw.DbGrid->horizontalHeader()->sectionClicked(columna); }

// Reads through the model and not the view, so rows scrolled out of sight are included.
QStringList columna(const BrwMnt& brw, int c) {
    QStringList v;
    for (int f = 0; f < brw.filas(); ++f) v << brw.modelo()->texto(f, c);
    return v;
}

class BrwMntTest : public ::testing::Test {
protected:
    // The return value lives in the shell and not in the fixture, so a new fixture object alone
    // would not reset it.
    void TearDown() override { shell::limpiarValorRetorno(); }

    // The browse of a kind filled as BrwLlamada fills it, shown without a modal loop.
    std::unique_ptr<BrwMnt> abrir(const char* kind, const QString& codigo = {}) {
        // The result is dereferenced directly, so kind must name an existing definition.
        const DefinicionBrw& d = *DefinicionDeBrw(QString::fromLatin1(kind));
        auto brw = std::make_unique<BrwMnt>();
        brw->setTag(d.kind);
        // The third database is null; a browse that needs it ends in a DbError, which the test
        // over all definitions catches.
        brw->ponerConsulta(ConsultaDeBrw(d, BasesBrw{&datos.gen(), &datos.apl(), nullptr}, codigo));
        brw->setWindowTitle(d.titulo);
        // Columns are added in definition order, and the column numbers used throughout the tests
        // count from that order.
        for (const ColumnaBrw& c : d.columnas) brw->agregarColumna(c);
        brw->dimensionar();
        brw->show();
        QCoreApplication::processEvents();
        return brw;
    }

    // In code order these are rows 0 to 4. In name order they run ÁLVAREZ, MARTÍN, NÚÑEZ, NUÑO,
    // ZAPATA, so the two sorts cannot be confused. Code 12, at i == 2, is the one whose
    // application flag is 0.
    void cincoCodigos() {
        const char* codigos[] = {"05", "10", "12", "15", "20"};
        const char* nombres[] = {"MARTÍN", "ÁLVAREZ", "ZAPATA", "NÚÑEZ", "NUÑO"};
        for (int i = 0; i < 5; ++i)
            contribuyente(datos.gen(), QString::fromLatin1(codigos[i]), QString::fromUtf8(nombres[i]), i == 2 ? 0 : 1);
    }

    // Built anew with the fixture for each test; browses held as locals in a test body are
    // destroyed before it.
    DatosPrueba datos;
};

}  // namespace

// Every browse of the taxpayer databases as the program shows it: its captions,
// column titles and cells read whole.
TEST_F(BrwMntTest, NingunaCabeceraNiCeldaCortada) {
    cincoCodigos();
    pruebas::AjusteComoElPrograma ajuste;
    QStringList vistas;
    for (const DefinicionBrw& d : DefinicionesBrw()) {
        std::unique_ptr<BrwMnt> brw;
        try {
            brw = abrir(d.kind.toLatin1().constData(), QStringLiteral("05"));
        } catch (const db::DbError&) {
            continue;  // the browses of the reference database, which this fixture lacks
        }
        QCoreApplication::processEvents();
        EXPECT_EQ(pruebas::RotulosCortados(*brw), QStringList()) << d.kind.toStdString();
        vistas << d.kind;
        brw->close();
    }
    // Browses that throw are skipped, so these two checks keep the loop from passing with few or
    // no windows examined.
    EXPECT_TRUE(vistas.contains("EntradaDatosT")) << vistas.join(' ').toStdString();
    EXPECT_GE(vistas.size(), 5) << vistas.join(' ').toStdString();
}

TEST_F(BrwMntTest, AbreConLaIndicacionYLaFilaDelQueLoLlena) {
    cincoCodigos();
    const DefinicionBrw& d = *DefinicionDeBrw(QStringLiteral("EntradaDatosT"));
    BrwMnt brw;
    brw.ponerConsulta(ConsultaDeBrw(d, BasesBrw{&datos.gen(), nullptr, nullptr}, {}));
    for (const ColumnaBrw& c : d.columnas) brw.agregarColumna(c);
    brw.dimensionar();
    // Chosen before show, to prove that opening the window keeps the caller's row.
    brw.situarEn(3);
    // A leftover value that opening must empty; the check after show expects an empty string.
    shell::ponerValorRetorno(QStringLiteral("algo de antes"));
    brw.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(brw.filaActual(), 3);
    EXPECT_EQ(brw.Text1->text(), QStringLiteral("(escriba aquí el valor que desea buscar)"));
    // The caption is the title of the sort column, a space and a hundred dots.
    EXPECT_EQ(brw.DtBrw->caption(), QStringLiteral("Código ") + QString(100, QLatin1Char('.')));
    EXPECT_EQ(brw.Text1->toolTip(), QStringLiteral(" Buscar un valor por Código "));
    EXPECT_EQ(brw.Lb[0]->text(), QStringLiteral(" Seleccione con el ratón la cabecera de una columna para ordenarla."));
    EXPECT_EQ(shell::ValorRetorno().toString(), QString());

    // The heading editor's request survives the opening.
    BrwMnt otra;
    otra.ponerConsulta(ConsultaDeBrw(d, BasesBrw{&datos.gen(), nullptr, nullptr}, {}));
    shell::ponerValorRetorno(QStringLiteral("X"));
    otra.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(shell::ValorRetorno().toString(), QStringLiteral("X"));
}

TEST_F(BrwMntTest, BusquedaIncrementalEnLaColumnaDeOrden) {
    cincoCodigos();
    auto brw = abrir("EntradaDatosT");
    struct Caso {
        const char* texto;
        int desde, fila;
    };
    // Each case gives the text, the starting row and the expected row. The search stops at the
    // first code not below the text: 11 finds 12 at row 2, and 050 sorts after 05 and so finds 10
    // at row 1. Empty text goes to row 0, and 99, above every code, leaves the row at 3. In the
    // other cases the start differs from the target, so a search that did nothing would fail.
    for (const Caso c : {Caso{"12", 0, 2}, Caso{"11", 4, 2}, Caso{"1", 3, 1}, Caso{"", 3, 0}, Caso{"99", 3, 3},
                         Caso{"050", 0, 1}}) {
        brw->situarEn(c.desde);
        brw->LocalizarValor(QString::fromLatin1(c.texto));
        EXPECT_EQ(brw->filaActual(), c.fila) << c.texto;
        EXPECT_EQ(brw->DbGrid->currentIndex().column(), 0);
    }
    // Typing into the box searches as it changes.
    brw->Text1->setText(QStringLiteral("15"));
    EXPECT_EQ(brw->filaActual(), 3);
    // Entering the box takes the prompt away and goes back to the first row.
    brw->Text1->setText(QStringLiteral("(escriba aquí el valor que desea buscar)"));
    // Set after the text, because changing the text runs a search that may move the row itself.
    brw->situarEn(4);
    // Sent directly, so the test does not depend on the window system giving the window focus.
    QFocusEvent foco(QEvent::FocusIn, Qt::TabFocusReason);
    QCoreApplication::sendEvent(brw->Text1, &foco);
    EXPECT_EQ(brw->Text1->text(), QString());
    EXPECT_EQ(brw->filaActual(), 0);
}

TEST_F(BrwMntTest, CabecerasAlternanElSentidoYLaBusquedaLoSigue) {
    cincoCodigos();
    auto brw = abrir("EntradaDatosT");
    // The browse opens ascending by column 0, so a click on that same header reverses it and
    // returns to the first row.
    clicCabecera(*brw, 0);
    EXPECT_TRUE(brw->modelo()->descendente());
    EXPECT_EQ(columna(*brw, 0), (QStringList{"20", "15", "12", "10", "05"}));
    EXPECT_EQ(brw->filaActual(), 0);
    // Descending: the last row not below the value, the smallest one above it.
    brw->LocalizarValor(QStringLiteral("11"));
    EXPECT_EQ(brw->modelo()->texto(brw->filaActual(), 0), QStringLiteral("12"));
    // No code reaches 21, so the row stays at 12, where the previous search left it.
    brw->LocalizarValor(QStringLiteral("21"));
    EXPECT_EQ(brw->modelo()->texto(brw->filaActual(), 0), QStringLiteral("12"));

    clicCabecera(*brw, 0);
    EXPECT_FALSE(brw->modelo()->descendente());
    EXPECT_EQ(columna(*brw, 0).front(), QStringLiteral("05"));
    // Third click on this header: descending again, so the next header has a direction other than
    // the default to keep.
    clicCabecera(*brw, 0);
    // Another header keeps the direction; names sort with the program's collation.
    clicCabecera(*brw, 2);
    EXPECT_TRUE(brw->modelo()->descendente());
    // Accents do not push a name past the plain letters: ÁLVAREZ counts as lowest, and NÚÑEZ
    // against NUÑO is decided by E before O.
    EXPECT_EQ(columna(*brw, 2),
              (QStringList{QStringLiteral("ZAPATA"), QStringLiteral("NUÑO"), QStringLiteral("NÚÑEZ"),
                           QStringLiteral("MARTÍN"), QStringLiteral("ÁLVAREZ")}));
    EXPECT_EQ(brw->columnaOrden(), 2);
    // 31 characters cover the title and its space, leaving the dots out.
    EXPECT_EQ(brw->DtBrw->caption().left(31), QStringLiteral("Primer apellido / Razón Social "));
    // Lower case and without accent, it still matches. Going down the descending list, NÚÑEZ is
    // the last name not below it, since MARTÍN already is.
    brw->LocalizarValor(QStringLiteral("nu"));
    EXPECT_EQ(brw->modelo()->texto(brw->filaActual(), 2), QStringLiteral("NÚÑEZ"));
    EXPECT_EQ(brw->DbGrid->currentIndex().column(), 2);
}

TEST_F(BrwMntTest, LasMarcasNoSeBuscan) {
    cincoCodigos();
    auto brw = abrir("EntradaDatosT");
    // Sorting by a flag column disables the search box; sorting by column 1 afterwards enables it
    // again.
    clicCabecera(*brw, 5);
    EXPECT_FALSE(brw->Text1->isEnabled());
    // By the flag itself: the one code of another application first.
    EXPECT_EQ(brw->modelo()->texto(0, 0), QStringLiteral("12"));
    EXPECT_EQ(brw->modelo()->texto(0, 5), QString());
    EXPECT_EQ(brw->modelo()->texto(1, 5), QStringLiteral("\u00D7"));
    clicCabecera(*brw, 1);
    EXPECT_TRUE(brw->Text1->isEnabled());
}

TEST_F(BrwMntTest, FechasYNumerosNoValidosNoMueven) {
    struct Bien {
        const char* descripcion;
        QDate compra;
        int volumen;
    };
    // The insertion order differs from the order by description, by date and by amount, so
    // unsorted rows cannot pass for sorted ones.
    const Bien bienes[] = {{"TORNO", QDate(2024, 2, 20), 500}, {"FURGONETA", QDate(2024, 1, 10), 1500},
                           {"ORDENADOR", QDate(2024, 3, 5), 1000}};
    for (const Bien& b : bienes) {
        datos.apl().execute(QStringLiteral("INSERT INTO ") + datos.apl().table(QStringLiteral("Bienes Inversion")) +
                                QStringLiteral(" (Codigo, Descripcion, FechaCompra) VALUES ('A01', ?, ?)"),
                            {QString::fromLatin1(b.descripcion), b.compra});
        datos.apl().execute(
            QStringLiteral("INSERT INTO ") + datos.apl().table(QStringLiteral("ClientesProveedores")) +
                QStringLiteral(" (Codigo, Nif, Nombre, VolumenCompras) VALUES ('A01', ?, ?, ?)"),
            {QString::fromLatin1(b.descripcion).left(9), QString::fromLatin1(b.descripcion),
             Moneda::desdeEntero(b.volumen)});
    }
    auto bi = abrir("BInversion", QStringLiteral("A01"));
    EXPECT_EQ(columna(*bi, 0), (QStringList{"FURGONETA", "ORDENADOR", "TORNO"}));
    clicCabecera(*bi, 2);
    // Ordered as dates: by their displayed text, 05-03-2024 would come first.
    EXPECT_EQ(columna(*bi, 2), (QStringList{"10-01-2024", "20-02-2024", "05-03-2024"}));
    struct Caso {
        const char* texto;
        int fila;
    };
    // All start at row 1. Text that is no full date, such as 31-02-2024 or 2024, leaves the row
    // alone, and so does empty text, unlike in a text column. 01-03-2024 moves on to the first
    // later date, 5 March at row 2.
    for (const Caso c : {Caso{"31-02-2024", 1}, Caso{"2024", 1}, Caso{"01-03-2024", 2}, Caso{"20/02/2024", 1},
                         Caso{"01-01-2024", 0}, Caso{"", 1}}) {
        bi->situarEn(1);
        bi->LocalizarValor(QString::fromLatin1(c.texto));
        EXPECT_EQ(bi->filaActual(), c.fila) << c.texto;
    }

    auto cp = abrir("CliPro", QStringLiteral("A01"));
    clicCabecera(*cp, 3);
    // Ordered by amount: as text, 500,00 would come last.
    EXPECT_EQ(columna(*cp, 3), (QStringList{"500,00", "1.000,00", "1.500,00"}));
    // All start at row 2, where abc stays. In 1.000 the dot groups thousands; read as one, it
    // would land on 500,00 at row 0. 999,99 goes up to 1.000,00 at row 1.
    for (const Caso c : {Caso{"abc", 2}, Caso{"1.000", 1}, Caso{"999,99", 1}, Caso{"1500", 2}, Caso{"0", 0}}) {
        cp->situarEn(2);
        cp->LocalizarValor(QString::fromLatin1(c.texto));
        EXPECT_EQ(cp->filaActual(), c.fila) << c.texto;
    }
}

TEST_F(BrwMntTest, UnaFilaPorPasoDeRuedaHastaLosExtremos) {
    cincoCodigos();
    auto brw = abrir("EntradaDatosT");
    // Qt delivers wheel events over an item view to its viewport, so the event is sent there.
    QWidget* vista = brw->DbGrid->viewport();
    rueda(vista, -120);
    EXPECT_EQ(brw->filaActual(), 1);
    rueda(brw->Text1, -360);  // a larger step is still one row
    EXPECT_EQ(brw->filaActual(), 2);
    // Six steps from row 2 are more than the five rows allow, so the row must stop at 4.
    for (int i = 0; i < 6; ++i) rueda(vista, -120);
    EXPECT_EQ(brw->filaActual(), 4);
    rueda(vista, 120);
    EXPECT_EQ(brw->filaActual(), 3);
    for (int i = 0; i < 6; ++i) rueda(brw->Text1, 120);
    EXPECT_EQ(brw->filaActual(), 0);
    brw->MoverData(QStringLiteral("OTRO"));
    EXPECT_EQ(brw->filaActual(), 0);
}

TEST_F(BrwMntTest, TeclasDeLaRejilla) {
    cincoCodigos();
    auto brw = abrir("EntradaDatosT");
    tecla(brw->DbGrid, Qt::Key_End);
    EXPECT_EQ(brw->filaActual(), 4);
    tecla(brw->DbGrid, Qt::Key_Home);
    EXPECT_EQ(brw->filaActual(), 0);
    tecla(brw->DbGrid, Qt::Key_Down);
    // Return accepts the dialog and leaves the code of row 1, which is 10, as the return value.
    tecla(brw->DbGrid, Qt::Key_Return);
    EXPECT_EQ(brw->result(), QDialog::Accepted);
    EXPECT_EQ(shell::ValorRetorno().toString(), QStringLiteral("10"));

    // Clears the 10 left by the first browse, so the final check speaks only for the cancelled
    // one.
    shell::limpiarValorRetorno();
    auto otra = abrir("EntradaDatosT");
    tecla(otra->Text1, Qt::Key_Escape);
    EXPECT_EQ(otra->result(), QDialog::Rejected);
    EXPECT_FALSE(otra->isVisible());
    EXPECT_EQ(shell::ValorRetorno().toString(), QString());
}

TEST_F(BrwMntTest, LasPaginasSiguenElOrdenDeLaLista) {
    // More rows than several pages, inserted out of order.
    QStringList codigos;
    datos.ws().beginTrans();
    for (int i = 0; i < 300; ++i) {
        // 97 shares no factor with 300, so n takes each value from 0 to 299 once, in the order 0,
        // 97, 194, 291, 88. Codes are therefore unique.
        const int n = (i * 97) % 300;
        const QString codigo = QStringLiteral("C%1").arg(n, 3, 10, QLatin1Char('0'));
        // 31 shares no factor with 300 either, so names are unique too but ordered unlike the
        // codes: C001 carries N031. Zero padding makes text order equal numeric order.
        const QString nombre = QStringLiteral("N%1").arg((n * 31) % 300, 3, 10, QLatin1Char('0'));
        // Multiples of 7 go to another application: 43 of the 300, which leaves 257 rows to list.
        contribuyente(datos.gen(), codigo, nombre, n % 7 == 0 ? 0 : 1);
        if (n % 7 != 0) codigos << codigo;
    }
    datos.ws().commitTrans();
    std::sort(codigos.begin(), codigos.end());
    auto brw = abrir("EntradaDatos");
    EXPECT_EQ(columna(*brw, 0), codigos);
    // C252 belongs to another application.
    brw->LocalizarValor(QStringLiteral("C252"));
    EXPECT_EQ(brw->modelo()->texto(brw->filaActual(), 0), QStringLiteral("C253"));
    EXPECT_EQ(brw->filaActual(), codigos.indexOf(QStringLiteral("C253")));

    clicCabecera(*brw, 2);
    const QStringList nombres = columna(*brw, 2);
    // An equal count shows that changing the order neither loses nor repeats rows where pages
    // meet.
    ASSERT_EQ(nombres.size(), codigos.size());
    EXPECT_TRUE(std::is_sorted(nombres.begin(), nombres.end(),
                               [](const QString& a, const QString& b) { return db::compareText(a, b) < 0; }));
    // Each row still carries its own code.
    for (int f = 0; f < brw->filas(); ++f) {
        // Recomputes the name from the code in the same row: C253 gives 253 * 31 % 300 = 43, so
        // N043.
        const int n = brw->modelo()->texto(f, 0).mid(1).toInt();
        ASSERT_EQ(brw->modelo()->texto(f, 2), QStringLiteral("N%1").arg((n * 31) % 300, 3, 10, QLatin1Char('0')));
    }
    brw->situarEn(brw->filas() - 1);
    EXPECT_EQ(brw->modelo()->texto(brw->filaActual(), 2), nombres.back());
}

TEST_F(BrwMntTest, ExportaTodasLasFilasYDevuelveLaAyuda) {
    pruebas::HogarTemporal hogar;
    EscritorioBrw escritorio;
    QStringList codigos;
    datos.ws().beginTrans();
    for (int i = 0; i < 150; ++i) {
        codigos << QStringLiteral("E%1").arg(i, 3, 10, QLatin1Char('0'));
        contribuyente(datos.gen(), codigos.back(), QStringLiteral("NOMBRE %1").arg(i));
    }
    datos.ws().commitTrans();
    auto brw = abrir("EntradaDatos");
    // Away from the first row, so the return to row 0 after the export can be seen.
    brw->situarEn(70);
    // Taken before the export, which must leave the same help text in the label when it ends.
    const QString ayuda = brw->Lb[0]->text();
    brw->ExportarExcel();
    EXPECT_EQ(brw->filaActual(), 0);
    EXPECT_EQ(brw->Lb[0]->text(), ayuda);
    // Stops here on failure, because the next line reads the first element.
    ASSERT_EQ(escritorio.abiertos.size(), 1);
    const auto x = pruebas::leerXlsx(escritorio.abiertos[0].toLocalFile());
    ASSERT_TRUE(x.has_value());
    EXPECT_EQ(x->valor("A1"), QStringLiteral("BÚSQUEDA DE CONTRIBUYENTES (SÓLO DE LA APLICACIÓN QOR)"));
    EXPECT_EQ(x->valor("A3"), QStringLiteral("Código"));
    EXPECT_EQ(x->valor("C3"), QStringLiteral("Primer apellido / Razón Social"));
    // Titles are in row 3, so item i is in row 4 + i and the last of the 150 in row 153. An empty
    // A154 shows that nothing follows.
    for (int i = 0; i < 150; ++i) ASSERT_EQ(x->valor(QStringLiteral("A%1").arg(4 + i)), codigos[i]) << i;
    EXPECT_EQ(x->valor("C153"), QStringLiteral("NOMBRE 149"));
    EXPECT_EQ(x->valor("A154"), QString());
}

#include "brw_mnt_test.moc"
