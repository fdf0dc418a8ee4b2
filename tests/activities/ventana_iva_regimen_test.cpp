// The VAT and IGIC windows through their fields and keys, with their
// regularisations and the VAT unit dialogs.
#include <functional>

#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "activities/dialogo_unidades.h"
#include "activities/ventana_iva.h"
#include "activities/ventana_regula_iva.h"
#include "activities/ventanas_actividades.h"
#include "iva_prueba.h"
#include "maintenance/ciclo_registro.h"
#include "maintenance/mnt_prueba.h"
#include "ventana_prueba.h"
#include "platform/text/formato.h"
#include "shell/bases_datos.h"
#include "support/dialogos_guion.h"
#include "support/rotulos_cortados.h"
#include "platform/ui/pantalla.h"
#include "activities/directa.h"
#include "activities/modulos_empre.h"
#include "activities/agrarias.h"

namespace tesmira::act {
namespace {

using pruebas::activar;
using pruebas::insertar;
using pruebas::Respuesta;

// Surroundings of one test: a data folder, a legal database and scripted dialogs. Create it before
// the window, so that the window is destroyed first and does not outlive the databases it reads.
class Entorno {
public:
    // The previous legal database pointer is kept before it is replaced, since DbLegal is global
    // and shared with other tests.
    Entorno() : instalado(guion), antes_(shell::DbLegal) {
        shell::DbLegal = &legal.bd();
        ConectarVentanasIva();
    }
    // Restoring the pointer matters because legal dies with this object and DbLegal would
    // otherwise point at a destroyed database.
    ~Entorno() { shell::DbLegal = antes_; }

    // Inserts a row with just the taxpayer code, then opens it by its Contador and writes the
    // given columns. The code is fixed to A01, the one abrir() asks for, so the window finds the
    // row.
    qint64 fila(const char* tabla, pruebas::Columnas columnas) {
        const qint64 c = insertar(entorno.datos.apl(), tabla, {{"Codigo", "A01"}});
        db::Recordset rs = entorno.datos.apl().openRecordset(
            QStringLiteral("SELECT * FROM [%1] WHERE Contador = ?").arg(QString::fromLatin1(tabla)), {c});
        // edit() has to come before the values and update() after them, or the columns are not
        // written.
        rs.edit();
        for (const auto& [col, v] : columnas) rs.setValue(QString::fromUtf8(col), v);
        rs.update();
        return c;
    }
    // Opens the row afresh from the database, so what it returns is what was saved and not what a
    // window holds.
    db::Recordset leer(const char* tabla, qint64 contador) {
        return entorno.datos.apl().openRecordset(
            QStringLiteral("SELECT * FROM [%1] WHERE Contador = ?").arg(QString::fromLatin1(tabla)), {contador});
    }

    pruebas::EntornoMnt entorno;
    pruebas::LegalIvaPrueba legal;
    pruebas::DialogosGuion guion;
    // Must stay below guion, as members are built in this order and this one is constructed from
    // the script.
    pruebas::InstalarDialogos instalado;

private:
    db::Database* antes_;
};

// Opens the VAT window unless another class is named. Messages that loading may raise have to be
// scripted before the call.
template <typename V = IVA>
std::unique_ptr<V> abrir() {
    auto v = std::make_unique<V>();
    v->ponerCodigoContribuyente("A01");
    EXPECT_TRUE(v->Cargar());
    activar(*v);
    return v;
}

using pruebas::caja;
using pruebas::entrar;

// Typed over a dialog's box, without Enter.
void teclear(QWidget* w, const QString& s) {
    entrar(w);
    QTest::keyClicks(w, s);
}
// Goes through the shared helper and not the overload above: tests read recomputed fields right
// after calling it, without an Enter of their own.
void campo(mnt::VentanaMnt& v, int i, const char* s) { pruebas::teclear(v, i, QString::fromUtf8(s)); }
// Alt+A straight after typing: the mnemonic presses its button and releases it a
// moment later.
void altA(QWidget* w) {
    // Accepting may destroy the dialog during the wait, and the guarded pointer then ends the loop
    // instead of being followed.
    QPointer<QWidget> ventana = w->window();
    QTest::keyClick(w, Qt::Key_A, Qt::AltModifier);
    // Waits at most 50 turns of 10 ms, about half a second, and stops as soon as the dialog has
    // closed.
    for (int k = 0; k < 50 && ventana && ventana->isVisible(); ++k) QTest::qWait(10);
}

// Runs `f` on the next modal dialog, made the active window as a window manager
// would, and closes it when `f` left it open.
void alAbrirse(std::function<void(QDialog&)> f) {
    // f is captured by copy, as it runs after this function has returned. Whatever f itself refers
    // to must live until the dialog closes.
    pruebas::alAbrirseModal([f](QWidget* w) {
        auto* d = qobject_cast<QDialog*>(w);
        if (!d) return;
        QApplication::setActiveWindow(d);
        f(*d);
        // A failed ASSERT inside f returns only from f, so the dialog may still be open here;
        // rejecting it keeps the test from hanging.
        if (d->isVisible()) d->reject();
    });
}

void captura(QWidget& w, const char* nombre) {
    if (qEnvironmentVariableIsSet("TESMIRA_CAPTURAS"))
        w.grab().save(qEnvironmentVariable("TESMIRA_CAPTURAS") + "/" + nombre + ".png");
}

// ---- Sections

TEST(IVA, LosApartadosSiguenAlTipoYElRegimen) {
    // One row of the table gives a type, a regime and the sections expected to be open: agrarian,
    // business and quarterly quotas.
    struct Caso {
        const char* tipo;      // stored, or the type chosen after an E+S row
        const char* regimen;
        bool despues;          // chosen on an E+S row
        bool agr, emp, trim;   // sections enabled
    };
    const Caso casos[] = {
        {"E", "S", false, false, true, true},  {"E", "G", false, false, false, false},
        {"A", "S", false, true, false, true},  {"A", "G", false, false, false, false},
        {"P", "S", false, false, false, false}, {"ARTISTA", "S", true, false, false, false},
        {"", "S", true, false, true, true},
    };
    for (const Caso& c : casos) {
        // A fresh environment for each case keeps the rows of earlier cases out of the table,
        // since they would all belong to A01.
        Entorno e;
        // The last two cases store an E row and change the type afterwards, which checks that
        // sections follow a change in the open window and not just the loaded row.
        e.fila("Iva", {{"TipoActividad", c.despues ? "E" : c.tipo},
                       {"Regimen", c.regimen},
                       {"Epigrafe", "6721"},
                       {"Definicion1", "Personal"},
                       {"Unidad1", Moneda::desdeEntero(2)},
                       {"IngresosTrimestre1", Moneda::desdeEntero(100)},
                       {"CuotaTrimestre1", Moneda::desdeEntero(40)},
                       {"DiasTrimestre1", 10}});
        auto v = abrir();
        if (c.despues) v->ponerTexto(0, QString::fromUtf8(c.tipo));
        const std::string caso = std::string(c.tipo) + "/" + c.regimen;
        // Fields 23 and 83 stand for the agrarian section, 12, 35 and 27 for the business one, and
        // 31 for the quarterly quotas that both share.
        EXPECT_EQ(v->Cmp(23)->isEnabled(), c.agr) << caso;
        EXPECT_EQ(v->Cmp(83)->isEnabled(), c.agr) << caso;
        EXPECT_EQ(v->Cmp(12)->isEnabled(), c.emp) << caso;
        EXPECT_EQ(v->Cmp(35)->isEnabled(), c.emp) << caso;
        EXPECT_EQ(v->Cmp(27)->isEnabled(), c.emp) << caso;
        EXPECT_EQ(v->Cmp(31)->isEnabled(), c.trim) << caso;
        EXPECT_EQ(v->ImRegula->isVisible(), c.emp) << caso;
        EXPECT_EQ(v->Mesas->isVisible(), c.emp) << caso;  // a table heading
        // What a section switched off shows.
        EXPECT_EQ(caja(*v, 23), c.agr ? "100,00" : "0,00") << caso;
        EXPECT_EQ(caja(*v, 12), c.emp ? "2,00" : "0,00") << caso;
        EXPECT_EQ(caja(*v, 35), c.emp ? "Personal" : "") << caso;
        EXPECT_EQ(caja(*v, 27), c.emp ? "10" : "0") << caso;
        // With the section open the quota may have been recomputed, so the box is only compared
        // with the field's own text. Closed, both must read 0,00.
        EXPECT_EQ(caja(*v, 31), c.trim ? v->texto(31) : "0,00") << caso;
        if (!c.trim) { EXPECT_EQ(v->texto(31), "0,00") << caso; }
        if (c.agr) captura(*v, "IVA");
        v->Descargar();
    }
}

// A key with its long description: the box shows the key, whatever was done in it.
TEST(IVA, UnTextoMasLargoQueSuCajaSeVeDesdeSuPrincipio) {
    Entorno e;
    e.fila("Iva", {{"TipoActividad", "E"}, {"Regimen", "S"}, {"Epigrafe", "6721"}, {"ClaveActividad", "A03"}});
    auto v = abrir();
    auto* clave = qobject_cast<QLineEdit*>(v->Cmp(87));
    ASSERT_NE(clave, nullptr);
    ASSERT_TRUE(clave->text().startsWith("A03")) << clave->text().toStdString();
    // Makes sure the text is really wider than its box; if it fitted, the cursor position would
    // prove nothing about what is visible.
    ASSERT_GT(clave->fontMetrics().horizontalAdvance(clave->text()), clave->width());
    EXPECT_EQ(clave->cursorPosition(), 0);
    // Entered, its text selected whole from the start; left again.
    clave->setFocus();
    QApplication::processEvents();
    // The whole text is selected while the cursor stays at 0. A selection ending at the last
    // character would scroll the box and hide the key.
    EXPECT_EQ(clave->selectedText(), clave->text());
    EXPECT_EQ(clave->cursorPosition(), 0);
    entrar(v->Cmp(1));  // the heading
    EXPECT_EQ(clave->cursorPosition(), 0);
    EXPECT_TRUE(clave->text().startsWith("A03"));
    v->Descargar();
}

// ---- Agrarian quarters

TEST(IVA, CuotaAgrariaDelTrimestreYCuartoTrimestre) {
    Entorno e;
    e.fila("Iva", {{"TipoActividad", "A"}, {"Regimen", "S"}, {"Epigrafe", "012"},
                   {"PorcentajeTrimestre", Moneda::desdeEntero(2)}});
    auto v = abrir();
    campo(*v, 9, "0,5");
    campo(*v, 23, "10000");
    // 10.000 times the index 0,5 gives 5.000, and the 2 % quarterly rate makes 100.
    EXPECT_EQ(caja(*v, 83), "5.000,00");
    EXPECT_EQ(caja(*v, 31), "100,00");
    EXPECT_EQ(caja(*v, 34), "0,00");
    // A year's result of the regularisation settles the fourth quarter.
    v->ponerTexto(68, "1.000,00");
    campo(*v, 24, "5000");
    // 5.000 times 0,5 at 2 % is 50. The fourth quarter takes what the year's 1.000 leaves after
    // 100 and 50, hence 850.
    EXPECT_EQ(caja(*v, 32), "50,00");
    EXPECT_EQ(caja(*v, 34), "850,00");
    // An index of 0 counts as 1.
    campo(*v, 9, "0");
    // Without the reduction the quotas are 200 and 100, so the fourth quarter drops to 700.
    // Changing the index recomputes quarter two as well, though it is not checked directly.
    EXPECT_EQ(caja(*v, 83), "10.000,00");
    EXPECT_EQ(caja(*v, 31), "200,00");
    EXPECT_EQ(caja(*v, 34), "700,00");
    EXPECT_TRUE(e.guion.mostrados().empty());
    v->Descargar();
}

// ---- Heading

TEST(IVA, ElEpigrafeDesconocidoNoCambiaNadaYOtroPregunta) {
    // Both answers start from the same stored row, so the No round shows what has to survive and
    // the Yes round what has to be replaced.
    for (Respuesta r : {Respuesta::No, Respuesta::Si}) {
        Entorno e;
        e.fila("Iva", {{"TipoActividad", "E"},
                       {"Regimen", "S"},
                       {"Epigrafe", "6721"},
                       {"Descripcion", "Restaurantes de un tenedor"},
                       {"Definicion1", "Personal empleado"},
                       {"Precio1", Moneda::desdeCentimos(123457)},
                       {"Unidad1", Moneda::desdeEntero(1)},
                       {"Rendimiento1", Moneda::desdeCentimos(123457)},
                       {"RendimientoPrevio", Moneda::desdeCentimos(123457)},
                       {"PorcentajeTrimestre", Moneda::desdeEntero(4)},
                       {"CuotaTrimestre1", Moneda::desdeCentimos(4938)}});
        auto v = abrir();
        // The stored heading counts as accepted on opening. Later entries are compared with it,
        // and that comparison decides whether the question is asked.
        ASSERT_EQ(v->epigrafeAceptado(), "6721");
        // Saving keeps the figures shown.
        QTest::mouseClick(v->LbOp[2], Qt::LeftButton);
        QApplication::processEvents();
        // One unit at 1.234,57 gives that same amount, and 4 % of it is 49,3828, shown as 49,38.
        EXPECT_EQ(caja(*v, 49), "1.234,57");
        EXPECT_EQ(caja(*v, 56), "1.234,57");
        EXPECT_EQ(caja(*v, 31), "49,38");
        EXPECT_TRUE(v->Cmp(12)->isEnabled());
        // The same heading at the same price (the legal one has a third decimal).
        campo(*v, 1, "6721");
        // The unit is still 1,00, so retyping the accepted heading did not reload it; the
        // difference in the third decimal does not count as a new price.
        EXPECT_EQ(caja(*v, 12), "1,00");
        // Unknown: no message, nothing changes.
        campo(*v, 1, "9999");
        EXPECT_TRUE(e.guion.mostrados().empty());
        EXPECT_EQ(caja(*v, 2), "Restaurantes de un tenedor");
        // An unknown heading does not replace the accepted one, so the next entry is still
        // compared with 6721.
        EXPECT_EQ(v->epigrafeAceptado(), "6721");
        // Scripted here and not at the top, so that a question raised by either of the two earlier
        // entries would find no answer.
        e.guion.esperarMensaje("El epígrafe ha cambiado. ¿Desea inicializar los campos?", r);
        campo(*v, 1, "6911");
        EXPECT_EQ(e.guion.pendientes(), 0);
        if (r == Respuesta::No) {
            // On No the box goes back to the accepted heading, and the definitions, units and
            // quotas stay untouched.
            EXPECT_EQ(caja(*v, 1), "6721");
            EXPECT_EQ(v->epigrafeAceptado(), "6721");
            EXPECT_EQ(caja(*v, 35), "Personal empleado");
            EXPECT_EQ(caja(*v, 12), "1,00");
            EXPECT_EQ(caja(*v, 31), "49,38");
        } else {
            EXPECT_EQ(v->epigrafeAceptado(), "6911");
            // On Yes the units are cleared while the definitions and prices come from the new
            // heading: Personal at 500,00. With no units, the amount and the quota are zero.
            EXPECT_EQ(caja(*v, 12), "0,00");
            EXPECT_EQ(caja(*v, 35), "Personal");
            EXPECT_EQ(caja(*v, 42), "500,00");
            EXPECT_EQ(caja(*v, 56), "0,00");
            // The quarters follow the new heading.
            EXPECT_EQ(caja(*v, 31), "0,00");
        }
        v->Descargar();
    }
}

// ---- IGIC

TEST(IGIC, CuotaAgrariaConElIndiceACuatroDecimales) {
    struct Caso {
        const char* indice;
        const char* cuota;
    };
    // The second index rounds to 0,1235, so 10.000 gives 1.235 and 2 % of that is 24,70. With all
    // five decimals the result would be 24,69.
    for (const Caso& c : {Caso{"0,5", "100,00"}, Caso{"0,12346", "24,70"}}) {
        Entorno e;
        e.fila("IGIC", {{"TipoActividad", "A"}, {"Regimen", "S"}, {"PorcentajeTrimestre", Moneda::desdeEntero(2)}});
        auto v = abrir<IGIC>();
        campo(*v, 9, c.indice);
        campo(*v, 23, "10000");
        EXPECT_EQ(caja(*v, 31), c.cuota) << c.indice;
        // The window answers null for an index it has no field for, so code shared with the VAT
        // window must test the pointer.
        EXPECT_FALSE(v->Cmp(83)) << "no accrued-quota field";
        v->Descargar();
    }
}

TEST(IGIC, UnPrecioLegalDistintoPresentaElEpigrafeYTabPasaPorLosCalculados) {
    Entorno e;
    // The stored price of 1.000 differs from the legal one, which is what makes the same heading
    // load again further down.
    e.fila("IGIC", {{"TipoActividad", "E"},
                    {"Regimen", "S"},
                    {"Epigrafe", "6721"},
                    {"Definicion1", "Personal empleado"},
                    {"Precio1", Moneda::desdeEntero(1000)},
                    {"Unidad1", Moneda::desdeEntero(1)},
                    {"CuotaTrimestre1", Moneda::desdeEntero(30)}});
    auto v = abrir<IGIC>();
    // Nothing is computed on opening.
    EXPECT_EQ(caja(*v, 31), "30,00");
    // Retyping the accepted heading with another legal price loads it without asking; the unit is
    // kept and the new price applied to it.
    campo(*v, 1, "6721");
    EXPECT_TRUE(e.guion.mostrados().empty());
    EXPECT_EQ(caja(*v, 42), "1.234,567");
    // The price keeps three decimals but the amount is rounded to cents: 1 times 1.234,567 is
    // 1.234,57.
    EXPECT_EQ(caja(*v, 56), "1.234,57");
    // 3 % of the accrued quota.
    EXPECT_EQ(caja(*v, 31), "37,04");
    // Tab and Enter stop at the computed fields too; the VAT window skips them.
    for (int i : {48, 55}) {
        v->Cmp(i)->setFocus();
        QApplication::processEvents();
        // Field 48 is left with Tab and 55 with Enter, so both keys are covered; each has to land
        // on the very next field.
        QTest::keyClick(v->Cmp(i), i == 48 ? Qt::Key_Tab : Qt::Key_Return);
        QApplication::processEvents();
        EXPECT_EQ(QApplication::focusWidget(), v->Cmp(i + 1)) << i;
    }
    captura(*v, "IGIC");
    v->Descargar();
}

TEST(IGIC, ElMismoEpigrafeAgrarioSinIndiceSePresentaDeNuevo) {
    Entorno e;
    // Adds an agrarian heading to the legal table before the window opens, with an index of five
    // decimals.
    db::Recordset rs = e.legal.bd().openTable(QStringLiteral("IGIC"));
    rs.addNew();
    rs.setValue(QStringLiteral("Moneda"), "E");
    rs.setValue(QStringLiteral("Registro"), "I");
    rs.setValue(QStringLiteral("Tipo"), "A");
    rs.setValue(QStringLiteral("Epigrafe"), "012");
    rs.setValue(QStringLiteral("Descripcion"), QStringLiteral("Ganadería"));
    rs.setValue(QStringLiteral("PorTrimestre"), Moneda::desdeEntero(2));
    rs.setValue(QStringLiteral("PorAgraria"), 0.12345);
    rs.update();
    rs.close();
    e.fila("IGIC", {{"TipoActividad", "A"}, {"Regimen", "S"}, {"Epigrafe", "012"}});
    auto v = abrir<IGIC>();
    // The heading is already the accepted one, yet the row has no index. That gap is what makes
    // the next entry load it again.
    ASSERT_EQ(v->epigrafeAceptado(), "012");
    campo(*v, 1, "012");
    EXPECT_TRUE(e.guion.mostrados().empty());
    EXPECT_EQ(caja(*v, 2), "Ganadería");
    // The index arrives with its five decimals and is not rounded when it is placed in the field.
    EXPECT_EQ(v->texto(9), "0,12345");
    // With its index the same heading is left as it is.
    v->ponerTexto(2, "Otra");
    // The description Otra is a marker: loading the heading again would overwrite it with the
    // legal text.
    campo(*v, 1, "012");
    EXPECT_EQ(caja(*v, 2), "Otra");
    v->Descargar();
}

// ---- Unit dialogs of the VAT window

TEST(DialogosUnidadesIva, MesasDelCuartoTrimestre) {
    struct Caso {
        const char *capacidad, *numero, *dias, *unidades;
    };
    // Units are capacity / 4 times tables times days / 365. Four tables of 4 for 182 days give
    // 1,99, and 7 tables for 73 days give 1,40. With 0 or empty days no proportion is applied, so
    // 2 tables of 6 give 3,00.
    const Caso casos[] = {{"4", "4", "182", "1,99"}, {"4", "4", "0", "4,00"}, {"4", "4", "365", "4,00"},
                          {"4", "7", "73", "1,40"},  {"6", "2", "", "3,00"}};
    for (const Caso& c : casos)
        EXPECT_EQ(texto::formatearImporte(CalculaUni4T(c.capacidad, c.numero, c.dias, "", "", "")), c.unidades)
            << c.capacidad << "x" << c.numero << " " << c.dias;
    // The two groups of tables are added: 1,9945 and 1,40 make 3,3945, shown as 3,39.
    EXPECT_EQ(texto::formatearImporte(CalculaUni4T("4", "4", "182", "4", "7", "73")), "3,39");
}

TEST(DialogosUnidadesIva, UnDigitoEnLasUnidadesDelPersonalAbreSuDialogo) {
    Entorno e;
    e.fila("Iva", {{"TipoActividad", "E"}, {"Regimen", "S"}, {"Epigrafe", "6721"}, {"Definicion1", "Personal empleado"},
                   {"Precio1", Moneda::desdeCentimos(123457)}, {"PorcentajeTrimestre", Moneda::desdeEntero(4)}});
    auto v = abrir();
    QString abierto, tag;
    // Armed before the digit is typed, because that keystroke opens the dialog and does not return
    // until it closes.
    alAbrirse([&](QDialog& d) {
        auto* u = qobject_cast<DialogoUnidades*>(&d);
        ASSERT_TRUE(u);
        abierto = u->objectName();
        tag = u->property("Tag").toString();
        teclear(u->Cmp[0], "2700");
        teclear(u->Cmp[3], "1800");
        teclear(u->Cmp[4], "900");
        altA(u->Cmp[4]);
    });
    // The digit only opens the dialog. The 7 does not remain in the field, which receives the
    // units computed there.
    teclear(v->Cmp(12), "7");
    QApplication::processEvents();
    EXPECT_EQ(abierto, "RegulaPerAsaIva");
    // Tag 1 marks the dialog opened from the yearly units; the regularisation opens the same
    // dialog with Tag 2.
    EXPECT_EQ(tag, "1");
    // The focus has to return to the field that opened the dialog, so that typing can go on from
    // there.
    EXPECT_EQ(v->focusWidget(), v->Cmp(12));
    // 1,50 salaried, so the spouse counts in full: 1,50 + 1 + 0,50.
    EXPECT_EQ(caja(*v, 12), "3,00");
    // Three units at 1.234,57 make 3.703,71, and 4 % of that is 148,15.
    EXPECT_EQ(caja(*v, 49), "3.703,71");
    EXPECT_EQ(caja(*v, 56), "3.703,71");
    EXPECT_EQ(caja(*v, 31), "148,15");
    // The hours typed are kept in fields of the window besides the units derived from them, so
    // they are saved with the row.
    EXPECT_EQ(v->texto(93), "2700");
    EXPECT_EQ(v->texto(98), "900");
    EXPECT_TRUE(v->MarcaCambios());
    v->Descargar();
}

TEST(DialogosUnidadesIva, MesasDelAnoSoloConTagUno) {
    Entorno e;
    e.fila("Iva", {{"TipoActividad", "E"}, {"Regimen", "S"}, {"Epigrafe", "6721"},
                   {"Definicion3", "Mesas"}, {"Precio3", Moneda::desdeEntero(10)}});
    auto v = abrir();
    // Tag 2 goes first on purpose. Its checks expect zeros, and they would fail if the round with
    // Tag 1 had already written its units.
    for (const char* tag : {"2", "1"}) {
        DialogoUnidades d(ClaseUnidades::MesasIva, v->destino(), nullptr, v.get());
        d.setProperty("Tag", QString::fromLatin1(tag));
        activar(d);
        teclear(d.Cmp[0], "4");
        teclear(d.Cmp[1], "3");
        // One group of three tables of 4 counts as 3,00. The label shows it under both tags; what
        // differs is whether accepting writes to the yearly fields.
        EXPECT_EQ(d.LbIncen->text(), "3,00");
        altA(d.Cmp[1]);
        const bool escribe = *tag == '1';
        EXPECT_EQ(v->modelo().numero(14), Moneda::desdeEntero(escribe ? 3 : 0)) << tag;
        EXPECT_EQ(v->modelo().numero(89), Moneda::desdeEntero(escribe ? 3 : 0)) << tag;
        // Three units at a price of 10 give 30, so accepting also recomputes the amount of that
        // line.
        EXPECT_EQ(v->modelo().numero(51), Moneda::desdeEntero(escribe ? 30 : 0)) << tag;
    }
    v->Descargar();
}

// ---- Regularisations

TEST(Regula, PersonalYMesasDelCuartoTrimestreYUnaSegundaApertura) {
    Entorno e;
    const qint64 contador = e.fila("Iva", {{"TipoActividad", "E"},
                                            {"Regimen", "S"},
                                            {"Epigrafe", "6721"},
                                            {"Definicion1", "Personal empleado"},
                                            {"Definicion3", "Mesas"},
                                            {"Precio1", Moneda::desdeCentimos(123457)},
                                            {"Precio3", Moneda::desdeCentimos(1250)},
                                            {"Unidad1", Moneda::desdeEntero(1)},
                                            {"PorcentajeMinimo", Moneda::desdeEntero(20)},
                                            {"PorcentajeTrimestre", Moneda::desdeEntero(4)}});
    auto v = abrir();
    ASSERT_TRUE(v->Mesas->isVisible());
    bool abierto = false;
    // The regularisation opens further dialogs of its own, so the inner handlers are armed inside
    // this one, just before the click that needs them.
    alAbrirse([&](QDialog& d) {
        auto* r = qobject_cast<Regula*>(&d);
        ASSERT_TRUE(r);
        abierto = true;
        // With nothing regularised yet, the staff units start from the yearly ones.
        EXPECT_EQ(r->Cmp(13)->text(), "1,00");
        EXPECT_TRUE(r->Mesas->isVisible());
        captura(*r, "Regula");
        // The staff dialog writes field 13 and the fourth-quarter hours.
        alAbrirse([&](QDialog& u) {
            auto* p = qobject_cast<DialogoUnidades*>(&u);
            ASSERT_TRUE(p);
            EXPECT_EQ(p->objectName(), "RegulaPerAsaIva");
            EXPECT_EQ(p->property("Tag").toString(), "2");
            captura(*p, "RegulaPerAsaIva");
            teclear(p->Cmp[0], "3600");
            altA(p->Cmp[0]);
        });
        QTest::mouseClick(r->ImRegula, Qt::LeftButton);
        QApplication::processEvents();
        // 3.600 hours over 1.800 make 2,00 units; both hour figures are then found in the fields
        // of the VAT window.
        EXPECT_EQ(r->Cmp(13)->text(), "2,00");
        EXPECT_EQ(v->texto(106), "3600");
        EXPECT_EQ(v->texto(96), "1800");
        // The tables of the fourth quarter.
        QApplication::setActiveWindow(r);
        alAbrirse([&](QDialog& u) {
            auto* m = qobject_cast<DialogoUnidades*>(&u);
            ASSERT_TRUE(m);
            EXPECT_EQ(m->objectName(), "RegulaMesas4T");
            captura(*m, "RegulaMesas4T");
            teclear(m->Cmp[0], "4");
            teclear(m->Cmp[1], "4");
            teclear(m->Cmp[2], "182");
            altA(m->Cmp[2]);
        });
        QTest::mouseClick(r->Mesas, Qt::LeftButton);
        QApplication::processEvents();
        // Four tables of 4 open for 182 of 365 days give 1,99, as in the direct test of the
        // computation.
        EXPECT_EQ(r->Cmp(15)->text(), "1,99");
        EXPECT_EQ(v->texto(100), "4");
        EXPECT_EQ(v->texto(102), "182");
        // Two units at 1.234,57 make 2.469,14.
        EXPECT_EQ(r->estado().LbImp[8], "2.469,14");
        // The nested dialog took the activation when it opened, and Alt+A reaches its button only
        // through the active window.
        QApplication::setActiveWindow(r);
        teclear(r->Cmp(21), "100");
        altA(r->Cmp(21));
    });
    // Clears the mark left by loading or typing, so that the later check proves that accepting the
    // regularisation is what sets it.
    v->ponerMarcaCambios(false);
    QTest::mouseClick(v->LbOp[5], Qt::LeftButton);
    QApplication::processEvents();
    ASSERT_TRUE(abierto);
    // Field 86 is set to 1 on accepting and records that the row has been regularised.
    EXPECT_EQ(v->texto(86), "1");
    // The units of the dialog and the 100 typed in its field 21 are handed back to the window, in
    // fields 58 and 67.
    EXPECT_EQ(v->modelo().numero(58), Moneda::desdeEntero(2));
    EXPECT_EQ(v->modelo().numero(67), Moneda::desdeEntero(100));
    EXPECT_FALSE(v->modelo().numero(68).esCero());
    EXPECT_TRUE(v->MarcaCambios());
    // Accepting fills just the window; this save carries the figures to the table, from which the
    // second opening reads them.
    ASSERT_TRUE(mnt::RegGrabar(*v, v->rs()));
    v->Descargar();
    EXPECT_EQ(e.leer("Iva", contador).value("HorasMayores4T").toInt(), 3600);

    // A second opening starts from the stored regularisation.
    auto w = abrir();
    QString unidades;
    // Reads the units and leaves the dialog open; alAbrirse rejects it, so nothing is written on
    // this second pass.
    alAbrirse([&](QDialog& d) {
        if (auto* r = qobject_cast<Regula*>(&d)) unidades = r->Cmp(13)->text();
    });
    QTest::mouseClick(w->LbOp[5], Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_EQ(unidades, "2,00");
    w->Descargar();
}

TEST(RegulaAgr, CuotaDerivadaYCuartoTrimestre) {
    struct Caso {
        bool aceptar;
        bool soloSoportada;  // only field 67 filled, no fourth-quarter figures
    };
    // The three rounds are accepting with stored fourth-quarter figures, cancelling with them, and
    // accepting when they are null and just the yearly input quota is filled.
    for (const Caso& c : {Caso{true, false}, Caso{false, false}, Caso{true, true}}) {
        Entorno e;
        e.fila("Iva", {{"TipoActividad", "A"},
                       {"Regimen", "S"},
                       {"Epigrafe", "012"},
                       {"IndiceAgricola", 0.05},
                       {"IngresosTrimestre1", Moneda::desdeEntero(60000)},
                       {"IngresosTrimestre2", Moneda::desdeEntero(40000)},
                       {"CuotaTrimestre1", Moneda::desdeEntero(600)},
                       {"CuotaTrimestre2", Moneda::desdeEntero(600)},
                       {"CuotaTrimestre3", Moneda::desdeEntero(600)},
                       {"CuotaSoportada", Moneda::desdeEntero(2000)},
                       {"CuotasAgraSoportadas4T", c.soloSoportada ? db::Value::null() : db::Value(Moneda::desdeEntero(2000))},
                       {"CompenAgraSatisREAGP4T", c.soloSoportada ? db::Value::null() : db::Value(Moneda::desdeEntero(500))}});
        auto v = abrir();
        // Shown without recomputing the stored quarters.
        v->ponerRecalculo(false);
        v->ponerTexto(31, "600,00");
        v->ponerTexto(32, "600,00");
        v->ponerTexto(33, "600,00");
        v->ponerRecalculo(true);
        // Kept to compare after cancelling, which must leave the result exactly as it was.
        const QString antes68 = v->texto(68);
        bool abierto = false;
        alAbrirse([&](QDialog& d) {
            auto* r = qobject_cast<RegulaAgr*>(&d);
            ASSERT_TRUE(r);
            abierto = true;
            // The income of the quarters is added up: 60.000 and 40.000.
            EXPECT_EQ(r->campos().numero(0), Moneda::desdeEntero(100000));
            if (c.soloSoportada) {
                // Without a figure for the quarter, field 2 starts from the yearly 2.000; typing
                // 500 in field 3 then brings this round to the same total as the others.
                EXPECT_EQ(r->Cmp(2)->text(), "2.000,00");
                EXPECT_EQ(r->Cmp(1)->text(), "2.000,00");
                teclear(r->Cmp(3), "500");
            }
            // Field 1 is the sum of fields 2 and 3, so it takes no focus and cannot be typed over.
            EXPECT_EQ(r->Cmp(1)->focusPolicy(), Qt::NoFocus);
            // 100.000 at the index 0,05 is an accrued quota of 5.000, and 1 % of that is 50. Less
            // 50 and the deductible 2.500, the result is 2.450.
            EXPECT_EQ(r->LbImp[1]->text(), "5.000,00");
            EXPECT_EQ(r->LbImp[2]->text(), "50,00");
            EXPECT_EQ(r->Cmp(1)->text(), "2.500,00");
            EXPECT_EQ(r->LbImp[3]->text(), "2.450,00");
            // Esc does nothing here.
            QTest::keyClick(r->Cmp(0), Qt::Key_Escape);
            EXPECT_TRUE(r->isVisible());
            captura(*r, "RegulaAgr");
            // Alt+A is sent to the field last used, so in the third round the 500 still pending
            // there has to be taken before accepting.
            if (c.aceptar)
                altA(r->Cmp(c.soloSoportada ? 3 : 0));
            else
                QTest::mouseClick(r->CmOp[0], Qt::LeftButton);
        });
        QTest::mouseClick(v->LbOp[5], Qt::LeftButton);
        QApplication::processEvents();
        ASSERT_TRUE(abierto);
        if (c.aceptar) {
            EXPECT_EQ(v->texto(68), "2.450,00");
            EXPECT_EQ(v->texto(66), "5.000,00");
            EXPECT_EQ(v->texto(86), "1");
            // The fourth quarter is the year's 2.450 less three quotas of 600.
            EXPECT_EQ(caja(*v, 34), "650,00");
            EXPECT_TRUE(v->MarcaCambios());
        } else {
            EXPECT_EQ(v->texto(68), antes68);
            // Cancelling must not mark the row as regularised either.
            EXPECT_NE(v->texto(86), "1");
        }
        v->Descargar();
    }
}

TEST(RegulaIGIC, LaDevolucionDeOtrosPaisesSeGuardaConLaFila) {
    Entorno e;
    const qint64 contador = e.fila("IGIC", {{"TipoActividad", "E"},
                                             {"Regimen", "S"},
                                             {"Epigrafe", "6721"},
                                             {"Definicion1", "Personal empleado"},
                                             {"Precio1", Moneda::desdeCentimos(123457)},
                                             {"Unidad1", Moneda::desdeEntero(1)},
                                             {"PorcentajeTrimestre", Moneda::desdeEntero(3)}});
    // The first round types the amount and saves; the second opens a new window on the same row,
    // so the figure can only come from the table.
    for (int vez = 0; vez < 2; ++vez) {
        auto v = abrir<IGIC>();
        QString leido;
        alAbrirse([&](QDialog& d) {
            auto* r = qobject_cast<RegulaIGIC*>(&d);
            ASSERT_TRUE(r);
            // Read on entry, before the first round types, because the second round checks what
            // the dialog finds stored.
            leido = r->Cmp(22)->text();
            if (vez == 0) {
                captura(*r, "RegulaIGIC");
                teclear(r->Cmp(22), "150");
                altA(r->Cmp(22));
            }
        });
        QTest::mouseClick(v->LbOp[5], Qt::LeftButton);
        QApplication::processEvents();
        if (vez == 0) {
            EXPECT_EQ(v->texto(74), "1");
            // A failure here ends the test, as the second round would have nothing to read.
            ASSERT_TRUE(mnt::RegGrabar(*v, v->rs()));
        } else {
            EXPECT_EQ(leido, "150,00");
        }
        v->Descargar();
    }
    EXPECT_EQ(e.leer("IGIC", contador).value("CuotaOtrosPaises").toMoneda(), Moneda::desdeEntero(150));
}

// Outside the simplified regime the button answers with a message and no dialog opens, so abierto
// stays empty. No handler is armed in that round, since none should be needed.
TEST(IGIC, RegularizarSoloEnElSimplificado) {
    for (const char* regimen : {"S", "G"}) {
        Entorno e;
        e.fila("IGIC", {{"TipoActividad", "E"}, {"Regimen", regimen}});
        auto v = abrir<IGIC>();
        QString abierto;
        if (*regimen == 'G')
            e.guion.esperarMensaje("No se permite REGULARIZAR en actividades que no sean simplificadas.");
        else
            alAbrirse([&](QDialog& d) { abierto = d.objectName(); });
        QTest::mouseClick(v->LbOp[5], Qt::LeftButton);
        QApplication::processEvents();
        EXPECT_EQ(abierto, *regimen == 'S' ? "RegulaIGIC" : "");
        EXPECT_EQ(e.guion.pendientes(), 0);
        v->Descargar();
    }
}

}  // namespace
}  // namespace tesmira::act

namespace tesmira::act {
namespace {

// Every caption and column title of the activity windows reads whole in the
// program's font once the windows are shown as the program shows them.
TEST(RotulosActividades, NingunRotuloCortadoEnLasVentanas) {
    // Declared first so that the adjustment is in force before the windows are built, and is
    // undone after the rest.
    pruebas::AjusteComoElPrograma ajuste;
    Entorno e;
    // One row in each table gives its window something to load; otherwise opening could stop at a
    // question about an empty table.
    e.fila("Iva", {{"TipoActividad", "E"}, {"Regimen", "S"}, {"Epigrafe", "6721"}, {"ClaveActividad", "A03"}});
    e.fila("IGIC", {{"Epigrafe", "6721"}});
    e.fila("Actividades Directas", {{"Epigrafe", "6721"}});
    e.fila("Modulos Empresariales", {{"Epigrafe", "6721"}});
    e.fila("Modulos Agrarios", {{"Epigrafe", "012"}});
    auto comprobar = [](mnt::VentanaMnt& v) {
        v.show();
        // Showing a window can post further layout events, so a second pass lets the sizes settle
        // before the captions are measured.
        QApplication::processEvents();
        QApplication::processEvents();
        // Comparing with an empty list, instead of testing for emptiness, makes a failure print
        // the captions that are cut.
        EXPECT_EQ(pruebas::RotulosCortados(v), QStringList()) << v.Name().toStdString();
        v.Descargar();
    };
    // The window lives until the end of its statement, so it is unloaded and destroyed before the
    // next one opens.
    comprobar(*abrir<IVA>());
    comprobar(*abrir<IGIC>());
    comprobar(*abrir<Directa>());
    comprobar(*abrir<ModulosEmpre>());
    comprobar(*abrir<Agrarias>());
}

}  // namespace
}  // namespace tesmira::act
