/*
 * Tests the browse windows in which the user picks a row and the caller gets its key back as text.
 * A kind names a definition; ConsultaDeBrw turns it into a query on one of the databases in
 * BasesBrw, BrwMnt holds the rows, and RespuestaBrw builds the answer from the chosen one. Some
 * tests take these steps singly, others run them through BrwLlamada, which is modal, so an
 * AlMostrar has to be set up before the call to act on the window and close it.
 * shell::ValorRetorno is shared state and has to be empty again once a call is over.
 */
#include <functional>

#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScrollBar>
#include <QTableView>
#include <QTimer>

#include "maintenance/brw_llamada.h"
#include "platform/ui/twips.h"
#include "shell/errores.h"
#include "shell/estado_dialogos.h"
#include "shell/opciones.h"
#include "support/datos_prueba.h"
#include "support/dialogos_guion.h"

using namespace tesmira;
using namespace tesmira::mnt;
using tesmira::pruebas::DatosPrueba;
using tesmira::pruebas::DialogosGuion;
using tesmira::pruebas::InstalarDialogos;

namespace {

// apl1 to apl3 mark the applications that the taxpayer belongs to; EntradaDatos lists only those
// with apl1 set. The second surname and the name are stored as a single blank.
void contribuyente(db::Database& gen, const QString& codigo, const QString& nif, const QString& apellido, int apl1,
                   int apl2 = 0, int apl3 = 0) {
    gen.execute(QStringLiteral("INSERT INTO ") + gen.table(QStringLiteral("Contribuyentes")) +
                    QStringLiteral(" (Codigo, Nif, Apellido1, Apellido2, Nombre, Apl1, Apl2, Apl3, Apl4, Apl5) "
                                   "VALUES (?, ?, ?, ' ', ' ', ?, ?, ?, 0, 0)"),
                {codigo, nif, apellido, apl1, apl2, apl3});
}

// The reference database of the tests is read-only; the legal kinds read a
// writable copy attached as "ley", its rate tables emptied of the shipped rows
// so that each test sees only the headings it adds.
db::Database& legalEscribible(DatosPrueba& datos) {
    // A second call in the same test gets the database that is already open, with the headings
    // added so far.
    if (datos.ws().hasDatabase(QStringLiteral("ley"))) return datos.ws().database(QStringLiteral("ley"));
    const QString ruta = datos.carpeta() + QStringLiteral("LEY.MDB");
    QFile::copy(DatosPrueba::rutaLegal(), ruta);
    // QFile::copy takes over the permissions of the source, so the copy of a read-only file has to
    // be made writable before it is opened.
    QFile(ruta).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    db::Database& ley = datos.ws().openDatabase(ruta, QStringLiteral("ley"));
    for (const char* tabla : {"LegalIVA", "LegalModulos", "IGIC"})
        ley.execute(QStringLiteral("DELETE FROM ") + ley.table(QString::fromLatin1(tabla)));
    return ley;
}

// registro, tipo and epigrafe together form the key of a heading, as in "I|E|6591". The currency
// is "E" unless a test wants a row that must stay out of the list.
void epigrafe(db::Database& legal, const QString& tabla, const QString& registro, const QString& tipo,
              const QString& epigrafe, const QString& descripcion, const QString& moneda = QStringLiteral("E")) {
    legal.execute(QStringLiteral("INSERT INTO ") + legal.table(tabla) +
                      QStringLiteral(" (Moneda, Registro, Tipo, Epigrafe, Descripcion) VALUES (?, ?, ?, ?, ?)"),
                  {moneda, registro, tipo, epigrafe, descripcion});
}

// The legal copy is opened on first use, so headings added through legalEscribible() are the ones
// the browse reads.
BasesBrw bases(DatosPrueba& d) { return BasesBrw{&d.gen(), &d.apl(), &legalEscribible(d)}; }

// Runs `accion` on the browse window once it shows modally. Without a window
// (the call answered before showing one) nothing runs: the context dies with the test.
class AlMostrar {
public:
    // A timer of zero fires in the next event loop to run, which is the one that the modal window
    // starts. The action has to close that window, or the call under test never returns. The timer
    // fires once, so each call needs its own object, alive until the call is over.
    explicit AlMostrar(std::function<void(BrwMnt&)> accion) {
        QTimer::singleShot(0, &contexto_, [this, accion] {
            // Another modal window, such as a message, fails the cast: the action does not run and
            // visto() stays false.
            auto* brw = qobject_cast<BrwMnt*>(QApplication::activeModalWidget());
            visto_ = brw != nullptr;
            if (brw) accion(*brw);
        });
    }
    bool visto() const { return visto_; }

private:
    // Context of the timer: once it is destroyed the timer no longer fires, so the lambda cannot
    // reach an object that is gone.
    QObject contexto_;
    bool visto_ = false;
};

// Sends the key straight to the widget, whichever one has the focus, and returns when it has been
// handled.
void tecla(QWidget* w, int k) {
    QKeyEvent e(QEvent::KeyPress, k, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &e);
}

QStringList columna0(const BrwMnt& brw) {
    QStringList v;
    for (int f = 0; f < brw.filas(); ++f) v << brw.modelo()->texto(f, 0);
    return v;
}

class BrwLlamadaTest : public ::testing::Test {
protected:
    // The answer and the options environment are global, and tests here replace parts of both.
    void TearDown() override {
        shell::limpiarValorRetorno();
        shell::restablecerEntornoOpciones();
    }
    DatosPrueba datos;
};

}  // namespace

TEST(MedidasBrw, ListaDeContribuyentesDeCincoAVeintitresFilas) {
    const DefinicionBrw* def = DefinicionDeBrw(QStringLiteral("EntradaDatos"));
    ASSERT_NE(def, nullptr);
    std::vector<int> anchos;
    // The column widths of this kind have to add up to 13300, since 560 + 13300 + 360 gives the
    // 14220 expected for the grid.
    for (const ColumnaBrw& c : def->columnas) anchos.push_back(c.ancho);
    struct Caso {
        int filas, visibles;
    };
    // The visible rows are kept between 5 and 23. An empty list is thus 550 + 240 * 5 + 60 = 1810
    // high, and one of 40 rows 550 + 240 * 23 + 60 = 6130.
    for (const Caso c : {Caso{0, 5}, Caso{2, 5}, Caso{5, 5}, Caso{12, 12}, Caso{23, 23}, Caso{24, 23}, Caso{40, 23}}) {
        const MedidasBrw m = CalcularMedidasBrw(anchos, c.filas);
        EXPECT_EQ(m.anchoRejilla, 14220) << c.filas;
        EXPECT_EQ(m.anchoVentana, 14320) << c.filas;
        EXPECT_EQ(m.filasVisibles, c.visibles) << c.filas;
        EXPECT_EQ(m.altoRejilla, 550 + 240 * c.visibles + 60) << c.filas;
        EXPECT_EQ(m.topBarra, m.altoRejilla - 15);
        EXPECT_EQ(m.topEtiqueta, m.altoRejilla + kAltoBarraBrw);
    }
    // The movement browses add 150 instead of 360.
    EXPECT_EQ(CalcularMedidasBrw({1200, 4500}, 3, 150).anchoRejilla, 560 + 5700 + 150);
}

// Guards the definitions as data: a column or an entry of orden that names a field missing from
// campos would otherwise show up only when that browse is used.
TEST(DefinicionesBrw, CadaColumnaYCadaCampoDeRespuestaEstanEnLaConsulta) {
    for (const DefinicionBrw& d : DefinicionesBrw()) {
        auto hay = [&](const QString& n) {
            for (const CampoBrw& c : d.campos)
                if (c.nombre == n) return true;
            return false;
        };
        for (const ColumnaBrw& c : d.columnas) EXPECT_TRUE(hay(c.campo)) << qPrintable(d.kind + " " + c.campo);
        for (const QString& o : d.orden) EXPECT_TRUE(hay(o)) << qPrintable(d.kind + " " + o);
        const bool contribuyentes = d.base == BaseBrw::General;
        // Kinds outside the general and legal databases need Contador in the query, as answers
        // such as the "5" of Socios are built from it.
        if (!contribuyentes && d.base != BaseBrw::Legal) {
            EXPECT_TRUE(hay(QStringLiteral("Contador"))) << qPrintable(d.kind);
        }
        if (d.base == BaseBrw::Legal) {
            // The three parts of a heading's key, which the answer in the long form needs
            // together.
            for (const char* n : {"Registro", "Tipo", "Epigrafe"}) EXPECT_TRUE(hay(QString::fromLatin1(n))) << n;
        }
    }
    // A kind added or removed means changing this number too.
    EXPECT_EQ(DefinicionesBrw().size(), 17u);
    EXPECT_EQ(DefinicionDeBrw(QStringLiteral("Nada")), nullptr);
    EXPECT_EQ(DefinicionDeBrw(QStringLiteral("iva")), nullptr);  // kinds are compared as written
}

// Every kind's query runs against the real templates: tables, columns and
// computed expressions exist, and every answer of the kind can be built.
TEST_F(BrwLlamadaTest, CadaTipoLeeSusCamposDeLasPlantillas) {
    contribuyente(datos.gen(), QStringLiteral("A01"), QStringLiteral("12345678Z"), QStringLiteral("PÉREZ"), 1);
    // The rows carry the code alone, so the queries and answers also have to cope with fields that
    // were never filled. One row per table makes one row per kind, which is checked below.
    for (const char* tabla : {"Socios", "Actividades Directas", "Iva", "IGIC", "Modulos Empresariales",
                              "Modulos Agrarios", "ClientesProveedores", "Bienes Inversion", "Representantes",
                              "Perceptores190"})
        datos.apl().execute(QStringLiteral("INSERT INTO ") + datos.apl().table(QString::fromLatin1(tabla)) +
                                QStringLiteral(" (Codigo) VALUES (?)"),
                            {QStringLiteral("A01")});
    db::Database& ley = legalEscribible(datos);
    // IGIC is a table of both databases, so it gets a row in each.
    for (const char* tabla : {"LegalIVA", "LegalModulos", "IGIC"})
        epigrafe(ley, QString::fromLatin1(tabla), QStringLiteral("I"), QStringLiteral("E"), QStringLiteral("6591"),
                 QStringLiteral("COMERCIO"));
    // Puts each window together by hand without showing it, so nothing modal can hold up the loop.
    for (const DefinicionBrw& d : DefinicionesBrw()) {
        BrwMnt brw;
        brw.setTag(d.kind);
        ASSERT_NO_THROW(brw.ponerConsulta(ConsultaDeBrw(d, bases(datos), QStringLiteral("A01")))) << qPrintable(d.kind);
        for (const ColumnaBrw& c : d.columnas) ASSERT_NO_THROW(brw.agregarColumna(c)) << qPrintable(d.kind);
        ASSERT_EQ(brw.filas(), 1) << qPrintable(d.kind);
        // Goes over the fields rather than the columns, because an answer may need a field that no
        // column shows.
        for (const CampoBrw& c : d.campos) EXPECT_NO_THROW(brw.modelo()->valor(0, c.nombre)) << qPrintable(d.kind);
        EXPECT_NO_THROW(RespuestaBrw(d.kind, *brw.modelo(), 0, true)) << qPrintable(d.kind);
        // With false as the last argument the answer has to hold some text; with true it only must
        // not throw.
        EXPECT_FALSE(RespuestaBrw(d.kind, *brw.modelo(), 0, false).isEmpty()) << qPrintable(d.kind);
    }
}

TEST_F(BrwLlamadaTest, SoloEstaAplicacionOTodosConSusMarcas) {
    contribuyente(datos.gen(), QStringLiteral("A01"), QStringLiteral("1"), QStringLiteral("UNO"), 1);
    contribuyente(datos.gen(), QStringLiteral("B02"), QStringLiteral("2"), QStringLiteral("DOS"), 0, 1);
    contribuyente(datos.gen(), QStringLiteral("C03"), QStringLiteral("3"), QStringLiteral("TRES"), 1, 0, 1);
    // Builds the window without running it. It is created on the heap because a widget can be
    // neither copied nor moved.
    auto lista = [&](const char* kind) {
        const DefinicionBrw& d = *DefinicionDeBrw(QString::fromLatin1(kind));
        auto brw = std::make_unique<BrwMnt>();
        brw->ponerConsulta(ConsultaDeBrw(d, bases(datos), {}));
        for (const ColumnaBrw& c : d.columnas) brw->agregarColumna(c);
        return brw;
    };
    auto propios = lista("EntradaDatos");
    // B02 has Apl1 = 0 and is left out here, while EntradaDatosT lists it too.
    EXPECT_EQ(columna0(*propios), (QStringList{"A01", "C03"}));
    auto todos = lista("EntradaDatosT");
    ASSERT_EQ(columna0(*todos), (QStringList{"A01", "B02", "C03"}));
    ASSERT_EQ(todos->modelo()->columnCount(), 9);
    const QString x = QStringLiteral("\u00D7");
    // Columns 5..8: this application, income tax, invoicing, companies.
    EXPECT_EQ(todos->modelo()->texto(0, 5), x);
    // A mark that is off shows as an empty text and not as 0.
    EXPECT_EQ(todos->modelo()->texto(1, 5), QString());
    EXPECT_EQ(todos->modelo()->texto(1, 6), x);
    EXPECT_EQ(todos->modelo()->texto(2, 7), x);
    EXPECT_EQ(todos->modelo()->texto(2, 6), QString());
}

TEST_F(BrwLlamadaTest, AbreEnElCodigoPedidoOEnLaUltimaFila) {
    for (const char* c : {"A01", "B02", "C03", "D04"})
        contribuyente(datos.gen(), QString::fromLatin1(c), QStringLiteral("1"), QStringLiteral("X"), 1);
    struct Caso {
        const char* codigo;
        int fila;
    };
    // The window opens on the first code not below the one asked for, without regard to case: "B"
    // finds B02 in row 1 and "c0" finds C03 in row 2. "ZZZ" lies after all four codes and so gets
    // the last row, 3. An empty code opens on row 0.
    for (const Caso caso : {Caso{"", 0}, Caso{"B02", 1}, Caso{"B", 1}, Caso{"c0", 2}, Caso{"ZZZ", 3}}) {
        // -1 is no row, so a window that never opened cannot look like a right answer.
        int fila = -1;
        QString indicacion;
        AlMostrar al([&](BrwMnt& brw) {
            fila = brw.filaActual();
            indicacion = brw.Text1->text();
            tecla(brw.DbGrid, Qt::Key_Escape);
        });
        // Escape gives an empty answer whatever the current row is.
        EXPECT_EQ(BrwLlamada(bases(datos), QStringLiteral("EntradaDatosT"), QString::fromLatin1(caso.codigo)),
                  QString());
        ASSERT_TRUE(al.visto());
        EXPECT_EQ(fila, caso.fila) << caso.codigo;
        EXPECT_EQ(indicacion, QStringLiteral("(escriba aquí el valor que desea buscar)"));
    }
}

TEST_F(BrwLlamadaTest, LosEpigrafesAbrenPorTipoYEpigrafe) {
    db::Database& ley = legalEscribible(datos);
    epigrafe(ley, "LegalModulos", "R", "A", "0001", "AGRARIA");
    epigrafe(ley, "LegalModulos", "R", "E", "0419", "PAN");
    epigrafe(ley, "LegalModulos", "R", "E", "6591", "LIBROS");
    epigrafe(ley, "LegalModulos", "R", "E", "9999", "OTROS", "P");  // another currency: never listed
    struct Caso {
        const char* tipo;
        const char* epigrafe;
        int fila;
    };
    // The rows stand as A 0001, E 0419, E 6591. "E" with "0500" goes to the next heading of that
    // type, row 2. E 9000 and A 5000 have no equal or later heading within their type, so both
    // open on the last row, and A 5000 does not run on to E 0419 in row 1. An empty heading opens
    // on row 0, although type E only starts in row 1.
    for (const Caso caso : {Caso{"E", "0500", 2}, Caso{"E", "", 0}, Caso{"A", "0001", 0}, Caso{"E", "9000", 2},
                            Caso{"A", "5000", 2}}) {
        int fila = -1;
        int filas = 0;
        AlMostrar al([&](BrwMnt& brw) {
            fila = brw.filaActual();
            filas = brw.filas();
            brw.reject();
        });
        BrwLlamada(bases(datos), QStringLiteral("LegalModulos"), QStringLiteral("R"), QString::fromLatin1(caso.tipo),
                   QString(), QString::fromLatin1(caso.epigrafe));
        ASSERT_TRUE(al.visto());
        EXPECT_EQ(filas, 3);
        EXPECT_EQ(fila, caso.fila) << caso.tipo << " " << caso.epigrafe;
    }
}

TEST_F(BrwLlamadaTest, RespuestaDeCadaTipo) {
    contribuyente(datos.gen(), QStringLiteral("A01"), QStringLiteral("1"), QStringLiteral("X"), 1);
    datos.apl().execute(QStringLiteral("INSERT INTO ") + datos.apl().table(QStringLiteral("ClientesProveedores")) +
                            QStringLiteral(" (Codigo, Contador, Nif, Nombre) VALUES (?, ?, ?, ?)"),
                        {QStringLiteral("A01"), 17, QStringLiteral("B12345678"), QStringLiteral("CLIENTE")});
    datos.apl().execute(QStringLiteral("INSERT INTO ") + datos.apl().table(QStringLiteral("Socios")) +
                            QStringLiteral(" (Codigo, Contador, Nif, FechaValidezNIF) VALUES (?, ?, ?, ?)"),
                        {QStringLiteral("A01"), 5, QStringLiteral(" 1111111H"), QStringLiteral("01-01-2030")});
    // The blanks in "6591 " here and in the partner's " 1111111H" have to be gone from the
    // answers.
    epigrafe(legalEscribible(datos), "LegalIVA", "I", "E", "6591 ", "COMERCIO");
    struct Caso {
        const char* kind;
        const char* codigo;
        const char* respuesta;
    };
    // CliPro and CliProMov find the same row but answer differently: the counter 17 alone, or NIF
    // and counter joined by "|".
    for (const Caso caso : {Caso{"CliProMov", "A01", "B12345678|17"}, Caso{"CliPro", "A01", "17"},
                            Caso{"Socios1", "A01", "1111111H|01-01-2030"}, Caso{"Socios", "A01", "5"},
                            Caso{"EntradaDatos", "", "A01"}, Caso{"LegalIVA", "I", "6591"}}) {
        // Return on the grid picks the row on which the window opened.
        AlMostrar al([](BrwMnt& brw) { tecla(brw.DbGrid, Qt::Key_Return); });
        EXPECT_EQ(BrwLlamada(bases(datos), QString::fromLatin1(caso.kind), QString::fromLatin1(caso.codigo)),
                  QString::fromLatin1(caso.respuesta))
            << caso.kind;
        EXPECT_TRUE(al.visto());
        // The pick comes back as the return value, and the shared value is left empty for the next
        // caller.
        EXPECT_EQ(shell::ValorRetorno().toString(), QString());
    }
    // A customer of another taxpayer is not listed.
    DialogosGuion guion;
    InstalarDialogos instalado(guion);
    // B02 has no counterparts, so this message takes the place of the window and no AlMostrar is
    // needed.
    guion.esperarMensaje(QStringLiteral("No existe información a presentar."));
    EXPECT_EQ(BrwLlamada(bases(datos), QStringLiteral("CliProMov"), QStringLiteral("B02")), QString());
}

TEST_F(BrwLlamadaTest, ModoXDelEditorDeEpigrafes) {
    db::Database& ley = legalEscribible(datos);
    epigrafe(ley, "IGIC", "I", "E", " 6591", "COMERCIO");
    {
        // Return in the search box picks the current row even with nothing typed. The answer joins
        // registro, tipo and heading, and the blank in " 6591" is dropped.
        AlMostrar al([](BrwMnt& brw) { tecla(brw.Text1, Qt::Key_Return); });
        EXPECT_EQ(BrwClaveEpigrafe(bases(datos), QStringLiteral("IGIC")), QStringLiteral("I|E|6591"));
        EXPECT_TRUE(al.visto());
        EXPECT_EQ(shell::ValorRetorno().toString(), QString());
    }
    {
        AlMostrar al([](BrwMnt& brw) { tecla(brw.DbGrid, Qt::Key_Escape); });
        EXPECT_EQ(BrwClaveEpigrafe(bases(datos), QStringLiteral("IGIC")), QString());
        EXPECT_TRUE(al.visto());
        // Cancelling has to clear the shared value just as a pick does.
        EXPECT_EQ(shell::ValorRetorno().toString(), QString());
    }
    // Without "X" the same pick answers the heading alone.
    AlMostrar al([](BrwMnt& brw) { brw.RetornaValor(); });
    EXPECT_EQ(BrwLlamada(bases(datos), QStringLiteral("IGIC2"), QStringLiteral("I")), QStringLiteral("6591"));
}

TEST_F(BrwLlamadaTest, ListaVaciaTipoDesconocidoYError) {
    DialogosGuion guion;
    InstalarDialogos instalado(guion);
    guion.esperarMensaje(QStringLiteral("No existe información a presentar."));
    // Puts the "X" there by hand, to check that it is cleared even when no window shows.
    shell::ponerValorRetorno(QStringLiteral("X"));
    EXPECT_EQ(BrwLlamada(bases(datos), QStringLiteral("Socios1"), QStringLiteral("A01")), QString());
    ASSERT_EQ(guion.mostrados().size(), 1u);
    EXPECT_EQ(guion.mostrados()[0].titulo, QStringLiteral("Buscar"));
    EXPECT_EQ(guion.mostrados()[0].icono, pruebas::Icono::Informacion);
    // The heading editor's request does not outlive the call.
    EXPECT_EQ(shell::ValorRetorno().toString(), QString());

    // A kind without a definition gives a message that names it and an empty answer, not an
    // exception.
    guion.esperarMensaje(QStringLiteral("Conceptos no tiene definido el Brw"));
    EXPECT_EQ(BrwLlamada(bases(datos), QStringLiteral("Conceptos")), QString());

    // A database that is not open goes to the error reporter.
    int informes = 0;
    // Counts the error window and closes it at once, so that BrwLlamada can return.
    shell::ponerObservadorPresentarError([&](shell::PresentarError& ventana) {
        ++informes;
        ventana.reject();
    });
    // The kind IVA needs the second database, which is null here.
    EXPECT_EQ(BrwLlamada(BasesBrw{&datos.gen(), nullptr, nullptr}, QStringLiteral("IVA"), QStringLiteral("A01")),
              QString());
    // The observer refers to a local variable of this test, so it is removed before that goes.
    shell::ponerObservadorPresentarError(nullptr);
    EXPECT_EQ(informes, 1);
}

TEST_F(BrwLlamadaTest, DosContribuyentesCincoFilasCuarentaSeDesplazan) {
    struct Caso {
        int contribuyentes;
        int visibles;
        bool desplaza;
    };
    // Kept across the cases: the second adds 38 taxpayers to the 2 of the first. The numbers are
    // padded to three digits, which gives the codes C000 to C039.
    int hechos = 0;
    for (const Caso caso : {Caso{2, 5, false}, Caso{40, 23, true}}) {
        for (; hechos < caso.contribuyentes; ++hechos)
            contribuyente(datos.gen(), QStringLiteral("C%1").arg(hechos, 3, 10, QLatin1Char('0')), QStringLiteral("1"),
                          QStringLiteral("X"), 1);
        QSize rejilla;
        int maximo = -1;
        AlMostrar al([&](BrwMnt& brw) {
            // Measured while the window is open, as it is gone once BrwLlamada has returned.
            rejilla = brw.DbGrid->size();
            maximo = brw.DbGrid->verticalScrollBar()->maximum();
            brw.reject();
        });
        BrwLlamada(bases(datos), QStringLiteral("EntradaDatos"));
        ASSERT_TRUE(al.visto());
        // The measures are in twips until aPixeles converts them. Two taxpayers still get the
        // height of five rows, 1810.
        EXPECT_EQ(rejilla, ui::aPixeles(QSize(14220, 550 + 240 * caso.visibles + 60))) << caso.contribuyentes;
        // A scroll bar whose maximum is 0 has nothing to scroll: 2 rows fit into 5, but 40 do not
        // fit into 23.
        EXPECT_EQ(maximo > 0, caso.desplaza) << caso.contribuyentes;
    }
}

TEST_F(BrwLlamadaTest, ElSelectorDeCodigosPideContribuyentes) {
    DialogosGuion guion;
    InstalarDialogos instalado(guion);
    // With a count of 0 the message comes and no window opens.
    shell::entornoOpciones().contarContribuyentes = [] { return 0L; };
    guion.esperarMensaje(QStringLiteral("No hay ningún registro"));
    EXPECT_EQ(BrwCodigoContribuyente(bases(datos)), QString());

    contribuyente(datos.gen(), QStringLiteral("A01"), QStringLiteral("1"), QStringLiteral("X"), 1);
    // The replaced function does not look at the table, so it has to change along with the row
    // just inserted.
    shell::entornoOpciones().contarContribuyentes = [] { return 1L; };
    AlMostrar al([](BrwMnt& brw) { brw.RetornaValor(); });
    EXPECT_EQ(BrwCodigoContribuyente(bases(datos)), QStringLiteral("A01"));
}

TEST(LlamadasBrw, PestanasVentanasDeEpigrafeYTablasLegales) {
    // The place in the list is the number of the tab. Tab 6 has no browse and gives an empty text,
    // and so do the numbers -1 and 11 on either side of the range.
    const QStringList esperado{"Socios", "ModulosEmpre", "Agrarias",       "Directa", "IVA",        "CliPro",
                               "",       "BInversion",   "Representantes", "IGIC",    "Perceptores"};
    for (int i = 0; i < esperado.size(); ++i) {
        EXPECT_EQ(KindDeCarpeta(i), esperado[i]) << i;
        if (!esperado[i].isEmpty()) {
            EXPECT_NE(DefinicionDeBrw(esperado[i]), nullptr) << i;
        }
    }
    EXPECT_EQ(KindDeCarpeta(-1), QString());
    EXPECT_EQ(KindDeCarpeta(11), QString());

    struct Caso {
        const char* ventana;
        const char* kind;
        const char* registro;
        const char* tipo;
    };
    // The type "P" that is passed only reaches IVA and IGIC; ModulosEmpre is fixed to "E" and
    // Agrarias to "A", which share one legal table.
    for (const Caso c : {Caso{"ModulosEmpre", "LegalModulos", "R", "E"}, Caso{"Agrarias", "LegalModulos", "R", "A"},
                         Caso{"IVA", "LegalIVA", "I", "P"}, Caso{"IGIC", "IGIC2", "I", "P"}}) {
        const auto l = LlamadaEpigrafeDe(QString::fromLatin1(c.ventana), QStringLiteral("P"));
        ASSERT_TRUE(l.has_value()) << c.ventana;
        EXPECT_EQ(l->kind, QString::fromLatin1(c.kind));
        EXPECT_EQ(l->registro, QString::fromLatin1(c.registro));
        EXPECT_EQ(l->tipo, QString::fromLatin1(c.tipo));
    }
    // A window that takes no legal heading gives no call at all.
    EXPECT_FALSE(LlamadaEpigrafeDe(QStringLiteral("Socios")).has_value());
    // The legal table IGIC is browsed under the kind IGIC2, as plain IGIC is already the kind of a
    // tab; the other two tables keep their names.
    EXPECT_EQ(KindTablaLegal(QStringLiteral("IGIC")), QStringLiteral("IGIC2"));
    EXPECT_EQ(KindTablaLegal(QStringLiteral("LegalIVA")), QStringLiteral("LegalIVA"));
    EXPECT_EQ(KindTablaLegal(QStringLiteral("LegalModulos")), QStringLiteral("LegalModulos"));
}
