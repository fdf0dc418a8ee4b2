/*
 * The module window is driven as a user would, by keys, clicks and nested dialogs, and the outcome
 * is read back from its fields and from the database. Each test builds an environment with its own
 * rates and taxpayer row, opens the window on that row and closes it with Descargar. Modal dialogs
 * are handled by a callback armed before the key or click that opens them, because that action may
 * not return until the dialog closes. Previous data lives in a list shared through
 * mnt::DatosPrevios, so its contents matter between steps. Messages are scripted in advance and
 * answered by the environment.
 */
#include <algorithm>
#include <functional>

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

#include "activities/dialogo_unidades.h"
#include "activities/modulos_empre.h"
#include "activities/modulos_empre_indices.h"
#include "activities/ventana_regula_modulos.h"
#include "activities/ventanas_actividades.h"
#include "maintenance/ciclo_registro.h"
#include "maintenance/consultas.h"
#include "modulos_prueba.h"
#include "platform/report/preview.h"
#include "platform/text/formato.h"
#include "shell/bases_datos.h"
#include "support/dialogos_guion.h"
#include "support/rotulos_cortados.h"
#include "platform/ui/pantalla.h"

namespace tesmira::act {
namespace {

using pruebas::activar;
using pruebas::insertar;
using pruebas::Respuesta;

// The fixture's module rates: definitions and prices of a few headings.
struct Tarifa {
    const char* epigrafe;
    const char* descripcion;
    std::array<const char*, 7> definiciones;
    // Plain doubles are enough here because the environment turns them into Moneda when it fills
    // the rate table.
    std::array<double, 7> precios;
};
// The headings differ in what their second, third and fourth modules are, and the tests on icons
// and dialogs rely on that. An empty definition means the heading has no such module. These rows
// update rate rows that are already there, so a heading absent from the table would stay absent.
const Tarifa kTarifas[] = {
    {"6911", "REPARACION ARTICULOS", {"PERSONAL ASALARIADO", "PERSONAL NO ASAL", "SUPERFICIE", "", "", "", ""},
     {1000, 2000, 30, 0, 0, 0, 0}},
    // The tables module as the rate tables spell it.
    {"6912", "RESTAURANTES", {"PERSONAL ASALARIADO", "PERSONAL NO ASAL", "NO ASALARIADO", "Mesas", "", "", ""},
     {1000.125, 2000, 300, 100, 0, 0, 0}},
    {"6441", "PANADERIA", {"PERSONAL ASALARIADO", "RESTO PERSONAL", "SUPERFICIE", "MESA EXTERIOR", "", "", ""},
     {500, 400, 10, 50, 0, 0, 0}},
    {"---", "BATEAS", {"PERSONAL ASALARIADO", "", "", "", "", "", ""}, {800, 0, 0, 0, 0, 0, 0}},
};

// Puts a prepared rate database behind the global shell::DbLegal for as long as the object lives.
// It has to outlive the windows opened in a test, so tests declare it before them.
class EntornoModulos {
public:
    // Members are built in declaration order, so guion is ready when instalado receives it, and
    // antes_ keeps the old pointer before the body replaces it.
    EntornoModulos() : instalado(guion), antes_(shell::DbLegal) {
        db::Database& bd = legal.bd();
        for (const Tarifa& t : kTarifas) {
            QString sql = QStringLiteral("UPDATE ") + bd.table(QStringLiteral("LegalModulos")) +
                          QStringLiteral(" SET Descripcion = ?");
            // Parameters are bound by position and must follow the question marks: the
            // description, seven pairs of definition and price, and the heading last, 16 in all.
            db::Params p{QString::fromUtf8(t.descripcion)};
            for (int k = 0; k < 7; ++k) {
                // The loop counts from 0 and the columns from 1: k = 0 fills Descrip1L and
                // Precio1, k = 6 fills Descrip7L and Precio7.
                sql += QStringLiteral(", Descrip%1L = ?, Precio%1 = ?").arg(k + 1);
                p.push_back(QString::fromUtf8(t.definiciones[k]));
                p.emplace_back(Moneda::desdeDouble(t.precios[k]));
            }
            sql += QStringLiteral(" WHERE Epigrafe = ? AND Tipo = 'E'");
            p.push_back(QString::fromUtf8(t.epigrafe));
            bd.execute(sql, p);
        }
        shell::DbLegal = &bd;
        ConectarVentanasModulos();
    }
    // The body runs before the members are destroyed, so the global pointer has left the rate
    // database by the time that database goes away.
    ~EntornoModulos() { shell::DbLegal = antes_; }

    // A module row of taxpayer A01; its Contador.
    qint64 fila(pruebas::Columnas columnas) {
        // The row is inserted with the taxpayer code alone and then edited through a recordset
        // found by its Contador. Columns left out of the argument keep what the insert gave them,
        // so an empty list yields a bare row.
        const qint64 c = insertar(entorno.datos.apl(), "Modulos Empresariales", {{"Codigo", "A01"}});
        db::Recordset rs = entorno.datos.apl().openRecordset(
            QStringLiteral("SELECT * FROM [Modulos Empresariales] WHERE Contador = ?"), {c});
        rs.edit();
        for (const auto& [col, v] : columnas) rs.setValue(QString::fromUtf8(col), v);
        rs.update();
        rs.close();
        return c;
    }

    pruebas::EntornoMnt entorno;
    pruebas::LegalPrueba legal;
    pruebas::DialogosGuion guion;
    pruebas::InstalarDialogos instalado;

private:
    db::Database* antes_;
};

// Columns of a saved row with the figures of its heading 6911.
pruebas::Columnas kFila6911 = {{"Epigrafe", "6911"},
                               {"Descripcion", "REPARACION ARTICULOS"},
                               {"Definicion1", "PERSONAL ASALARIADO"},
                               {"Definicion2", "PERSONAL NO ASAL"},
                               {"Definicion3", "SUPERFICIE"},
                               {"Precio1", Moneda::desdeEntero(1000)},
                               {"Precio2", Moneda::desdeEntero(2000)},
                               {"Precio3", Moneda::desdeEntero(30)},
                               {"Unidad1", Moneda::desdeEntero(2)},
                               {"HorasNormalesMod1", 3600},
                               {"HorasConvenioMod1", 1800},
                               {"Unidad2", Moneda::desdeEntero(1)},
                               {"Unidad3", Moneda::desdeEntero(50)},
                               {"DiasTrimestre1", 10},
                               {"IndiceEspecial", Moneda::desdeDouble(0.9)},
                               {"AnoInicioActividad", "2020"},
                               {"HabitantesMunicipio", 3},
                               {"CeutaMelilla", "No"},
                               {"Local", "No"}};

// Gives null for a widget that is not a line edit; entrar depends on that to focus other kinds of
// widget.
QLineEdit* caja(QWidget* w) { return qobject_cast<QLineEdit*>(w); }
// Field i has to be a line edit, since the result of the cast is used without a check.
QString caja(mnt::VentanaMnt& v, int i) { return caja(v.Cmp(i))->text(); }

// Events are processed between focusing and selecting so that whatever the window does on entering
// a field is finished first. With the old text selected, the next key replaces it instead of
// adding to it.
void entrar(QWidget* w) {
    w->setFocus();
    QApplication::processEvents();
    if (auto* e = caja(w)) e->selectAll();
}
// Leaves the field unfinished: the text is in the box, but whatever depends on Enter waits for a
// call to enter.
void teclear(QWidget* w, const QString& s) {
    entrar(w);
    QTest::keyClicks(w, s);
}
void enter(QWidget* w) {
    QTest::keyClick(w, Qt::Key_Return);
    QApplication::processEvents();
}

// Polls for a modal dialog other than the one already open when the wait began. The first look
// comes at 0 ms and later ones 5 ms apart, so 400 retries last about two seconds. After that it
// gives up without a failure, which is why tests that need the dialog also check a flag or a value
// set by the callback.
void esperarDialogo(std::function<void(QDialog&)> f, QPointer<QWidget> debajo, int intentos) {
    QTimer::singleShot(intentos == 400 ? 0 : 5, [f, debajo, intentos] {
        auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!d || d == debajo) {
            if (intentos > 0) esperarDialogo(f, debajo, intentos - 1);
            return;
        }
        f(*d);
        // A callback may only read the dialog and leave it open. Rejecting it here lets the action
        // that opened it come back, and means that such a test sees a cancelled dialog.
        if (d->isVisible()) d->reject();
    });
}

// Runs `f` on the next modal dialog once it is shown over the current one.
void alAbrirse(std::function<void(QDialog&)> f) {
    esperarDialogo(std::move(f), QApplication::activeModalWidget(), 400);
}

// The taxpayer code goes in before Cargar, which looks for that taxpayer's row. EXPECT is used
// because ASSERT only works in functions returning void. The caller unloads the window with
// Descargar when it has finished.
std::unique_ptr<ModulosEmpre> abrir() {
    auto v = std::make_unique<ModulosEmpre>();
    v->ponerCodigoContribuyente("A01");
    EXPECT_TRUE(v->Cargar());
    activar(*v);
    return v;
}

// A snapshot of fields 0 to 104 in which the position equals the field number. Callers count on
// that when they replace one entry or cut out a range.
QStringList textos(mnt::VentanaMnt& v) {
    QStringList t;
    for (int i = 0; i <= 104; ++i) t << v.texto(i);
    return t;
}

// Takes an array of exactly eight, the size of the previous-data list, and decodes it as UTF-8 so
// that values such as "Sí" compare equal.
std::array<QString, 8> previos(const char* const (&d)[8]) {
    std::array<QString, 8> a;
    for (int k = 0; k < 8; ++k) a[k] = QString::fromUtf8(d[k]);
    return a;
}

TEST(ModulosEmpre, UnaFilaNuevaTomaElEpigrafeSinPreguntarYConservaSusUnidades) {
    EntornoModulos e;
    // The row has a definition and units but no heading. That is what separates this case from a
    // saved heading being replaced, where a question comes first.
    e.fila({{"Definicion1", "PERSONAL"}, {"Unidad1", Moneda::desdeEntero(2)}});
    auto v = abrir();
    ASSERT_EQ(v->epigrafeAceptado(), "");
    EXPECT_TRUE(v->windowTitle().startsWith("Módulos Empresariales - Registros"));
    auto* indices = v->findChild<QLabel*>("LbIndices");
    ASSERT_TRUE(indices);
    EXPECT_EQ(indices->text(), "Indices correctores");
    teclear(v->Cmp(0), "6911");
    enter(v->Cmp(0));
    EXPECT_TRUE(e.guion.mostrados().empty());
    EXPECT_EQ(v->texto(1), "REPARACION ARTICULOS");
    // Fields come in blocks of seven, one per module: units from 6, definitions from 13, prices
    // from 20 and yields from 27, with the sum of the yields in 34.
    EXPECT_EQ(caja(*v, 13), "PERSONAL ASALARIADO");
    EXPECT_EQ(caja(*v, 15), "SUPERFICIE");
    EXPECT_EQ(caja(*v, 21), "2.000,00");
    EXPECT_EQ(caja(*v, 6), "2,00");
    // The 2 units already in the row at the new price of 1000 give 2000, so accepting the heading
    // computes as well as fills in the rates.
    EXPECT_EQ(caja(*v, 27), "2.000,00");
    EXPECT_EQ(caja(*v, 34), "2.000,00");
    EXPECT_EQ(QApplication::focusWidget(), v->Cmp(1));
    // Units typed with Enter between fields recompute the module.
    teclear(v->Cmp(8), "40");
    enter(v->Cmp(8));
    // 40 units at 30 give 1200, and with the 2000 of the first module the sum becomes 3200.
    EXPECT_EQ(caja(*v, 29), "1.200,00");
    EXPECT_EQ(caja(*v, 34), "3.200,00");
    v->Descargar();
}

TEST(ModulosEmpre, OtroEpigrafeEnUnaFilaGrabadaPreguntaAntesDeInicializar) {
    EntornoModulos e;
    e.fila(kFila6911);
    auto v = abrir();
    ASSERT_EQ(v->epigrafeAceptado(), "6911");
    // Taken after loading, so that the answer No can be checked against the whole window and the
    // shared previous data, not just the heading.
    const QStringList antes = textos(*v);
    const std::array<QString, 8> previosAntes = mnt::DatosPrevios();
    ASSERT_EQ(previosAntes[0], "2020");

    e.guion.esperarMensaje("El epígrafe ha cambiado. ¿Desea inicializar los campos?", Respuesta::No);
    teclear(v->Cmp(0), "6441");
    enter(v->Cmp(0));
    EXPECT_EQ(e.guion.pendientes(), 0);
    // Field 0 is part of the snapshot, so the typed 6441 must also have gone back to 6911.
    EXPECT_EQ(textos(*v), antes);
    EXPECT_EQ(mnt::DatosPrevios(), previosAntes);
    EXPECT_EQ(v->epigrafeAceptado(), "6911");

    e.guion.esperarMensaje("El epígrafe ha cambiado", Respuesta::Si);
    teclear(v->Cmp(0), "6441");
    enter(v->Cmp(0));
    EXPECT_EQ(v->epigrafeAceptado(), "6441");
    EXPECT_EQ(v->texto(1), "PANADERIA");
    EXPECT_EQ(caja(*v, 14), "RESTO PERSONAL");
    EXPECT_EQ(caja(*v, 20), "500,00");
    // The saved row had 2, 1 and 50 units; answering Yes clears them, since they were counted for
    // the modules of the old heading.
    for (int i = 6; i <= 12; ++i) EXPECT_EQ(v->texto(i), "0,00") << i;
    // In this range fields 39 and 44 to 47 hold whole numbers and show a plain "0"; the others are
    // amounts and show two decimals.
    for (int i = 36; i <= 55; ++i)
        EXPECT_EQ(v->texto(i), i == 39 || (i >= 44 && i <= 47) ? "0" : "0,00") << i;
    EXPECT_EQ(v->texto(35), "0");
    const char* const nuevos[8] = {"0", "0", "No", "Sí", "0", "No", "0", "0"};
    // The shared list is reset along with the fields. The saved start year 2020 in position 0
    // becomes "0", and so does the number of inhabitants in position 6.
    EXPECT_EQ(mnt::DatosPrevios(), previos(nuevos));
    v->Descargar();
}

TEST(ModulosEmpre, EpigrafeDesconocidoOVacio) {
    EntornoModulos e;
    e.fila(kFila6911);
    auto v = abrir();
    const QStringList antes = textos(*v);
    e.guion.esperarMensaje("El epígrafe 9999 no existe.");
    teclear(v->Cmp(0), "9999");
    enter(v->Cmp(0));
    EXPECT_EQ(QApplication::focusWidget(), v->Cmp(0));
    EXPECT_EQ(v->texto(0), "9999");
    // The rejected heading stays in its field to be corrected, so that one entry is taken from the
    // earlier snapshot before comparing the rest.
    QStringList despues = textos(*v);
    despues[0] = antes[0];
    EXPECT_EQ(despues, antes);

    e.guion.esperarMensaje("Se ha de informar un epígrafe.");
    teclear(v->Cmp(0), "   ");
    enter(v->Cmp(0));
    // Unlike an unknown heading, a blank one is replaced by the last accepted heading. Spaces
    // alone count as blank.
    EXPECT_EQ(v->texto(0), "6911");
    EXPECT_EQ(QApplication::focusWidget(), v->Cmp(0));
    EXPECT_EQ(e.guion.mostrados().back().titulo, "Información");
    v->Descargar();
}

TEST(ModulosEmpre, ElMismoEpigrafeSoloSePresentaDeNuevoCuandoCambiaSuPrecio) {
    // The legal price of 6912 is 1.000,125: shown and stored as 1.000,13.
    struct Caso {
        Moneda precioFila;
        bool presenta;
    };
    // Comparing the raw 1000,125 with the stored 1000,13 would see a price change in the first
    // case and overwrite the user's description. In the second case 990 really differs, so the
    // description and price come from the rates again.
    for (const Caso& c : {Caso{Moneda::desdeDouble(1000.13), false}, Caso{Moneda::desdeDouble(990), true}}) {
        EntornoModulos e;
        e.fila({{"Epigrafe", "6912"}, {"Descripcion", "MI RESTAURANTE"}, {"Definicion1", "PERSONAL ASALARIADO"},
                {"Precio1", c.precioFila}});
        auto v = abrir();
        teclear(v->Cmp(0), "6912");
        enter(v->Cmp(0));
        EXPECT_TRUE(e.guion.mostrados().empty());
        EXPECT_EQ(v->texto(1), c.presenta ? "RESTAURANTES" : "MI RESTAURANTE");
        // When nothing is presented again, the row keeps its own price; otherwise field 20 takes
        // the legal price rounded to two decimals.
        EXPECT_EQ(v->modelo().numero(20), Moneda::desdeDouble(c.presenta ? 1000.13 : c.precioFila.aDouble()));
        v->Descargar();
    }
}

TEST(ModulosEmpre, IconosDeLosCamposDeUnidades) {
    struct Caso {
        const char* epigrafe;
        int campo;
        const char* icono;
        bool visible;
    };
    // Field 8 is the third module, non-salaried staff in 6912 but a surface in 6911. Field 9 is
    // the fourth, tables in 6912 and 6441 but undefined in 6911. The same field therefore shows
    // its icon under one heading and not under another.
    const Caso casos[] = {
        {"6912", 8, "NoAsaEspecial", true},  {"6911", 8, "NoAsaEspecial", false}, {"6912", 9, "Mesas", true},
        {"6441", 9, "Mesas", true},          {"6911", 9, "Mesas", false},          {"6911", 6, "ImPerAsa", true},
        {"6911", 7, "ImRegulaEspe", true},
    };
    for (const Caso& c : casos) {
        EntornoModulos e;
        e.fila({{"Codigo", "A01"}});
        auto v = abrir();
        teclear(v->Cmp(0), QString::fromLatin1(c.epigrafe));
        enter(v->Cmp(0));
        // The icon follows the focus, so the field has to be entered before looking, and entering
        // field 1 afterwards must hide it again.
        entrar(v->Cmp(c.campo));
        auto* im = v->findChild<QLabel*>(QString::fromLatin1(c.icono));
        ASSERT_TRUE(im);
        EXPECT_EQ(im->isVisible(), c.visible) << c.epigrafe << " " << c.campo;
        entrar(v->Cmp(1));
        EXPECT_FALSE(im->isVisible());
        v->Descargar();
    }
}

TEST(ModulosEmpre, UnDigitoEnLasUnidadesAbreSuDialogoSinEscribirse) {
    struct Caso {
        const char* epigrafe;
        int campo;
        const char* dialogo;  // "" none
        const char* tag;
    };
    // The dialog depends on the module and not just on the field: field 7 opens the salaried
    // dialog with tag 2 under 6441, but the non-salaried one with tag 1 under 6911.
    const Caso casos[] = {
        {"6911", 6, "RegulaPerAsa", "1"},   {"6441", 7, "RegulaPerAsa", "2"}, {"6911", 7, "RegulaPerNoAsa", "1"},
        {"6912", 8, "RegulaPerNoAsa", "2"}, {"6912", 9, "RegulaMesas", ""},   {"6911", 8, "", ""},
        {"6911", 10, "", ""},
        // No heading yet: no module takes units, the staff dialog included.
        {"", 6, "", ""},
    };
    for (const Caso& c : casos) {
        EntornoModulos e;
        e.fila({{"Codigo", "A01"}});
        auto v = abrir();
        if (*c.epigrafe) {
            teclear(v->Cmp(0), QString::fromLatin1(c.epigrafe));
            enter(v->Cmp(0));
        }
        const Moneda antes = v->modelo().numero(c.campo);
        QString abierto = "-", tag;
        // Armed only when a dialog is expected. An unanswered wait would keep polling into the
        // next case while holding references to this one's variables.
        if (*c.dialogo)
            alAbrirse([&](QDialog& d) {
                abierto = d.objectName();
                tag = d.property("Tag").toString();
            });
        teclear(v->Cmp(c.campo), "3");
        QApplication::processEvents();
        if (*c.dialogo) {
            EXPECT_EQ(abierto, c.dialogo) << c.epigrafe << " " << c.campo;
            EXPECT_EQ(tag, c.tag);
            EXPECT_EQ(v->focusWidget(), v->Cmp(c.campo));
            // The callback only reads the dialog, so it ends up rejected. The digit that opened it
            // must not have been written as units.
            EXPECT_EQ(v->modelo().numero(c.campo), antes);
        } else {
            // The module window is itself modal, so finding it as the active one shows that
            // nothing opened over it.
            EXPECT_EQ(QApplication::activeModalWidget(), v.get());
            // Field 8 of 6911 is a surface: typed; a module without definition: dropped.
            const bool definido = *c.epigrafe && c.campo != 10;
            EXPECT_EQ(v->modelo().numero(c.campo), definido ? Moneda::desdeEntero(3) : antes) << c.campo;
        }
        v->Descargar();
    }
}

TEST(ModulosEmpre, ElExcesoNoCalculaYLaPequenaDimensionSi) {
    EntornoModulos e;
    e.fila(kFila6911);
    auto v = abrir();
    // Without a special index the small-size one applies.
    v->ponerTexto(38, "0");
    // Positions 48 to 55 are the results that depend on the indices. The first must not be zero,
    // or seeing no change later would prove little.
    const QStringList antes = textos(*v).mid(48, 8);
    ASSERT_NE(antes[0], "0,00");
    // A value in field 40 alone leaves the results as they were, while a new one typed in field 41
    // has to move them.
    v->ponerTexto(40, "1,5");
    EXPECT_EQ(textos(*v).mid(48, 8), antes);
    teclear(v->Cmp(41), "0,8");
    enter(v->Cmp(41));
    EXPECT_NE(textos(*v).mid(48, 8), antes);
    v->Descargar();
}

// ---- Unit dialogs

TEST(DialogosUnidades, PersonalNoAsalariado) {
    struct Caso {
        const char *titular, *conyuge, *hijos;
        double asalariados;
        long long discapacidad;
        const char* unidades;
    };
    // Holder 1800 and spouse 900 out of 1800 are 1 and 0,5. With one salaried unit and a full-time
    // holder the spouse counts half, 1 + 0,25 = 1,25; with two it counts whole, 1,50. A holder one
    // hour short loses the reduction, and 1799 / 1800 is cut to 0,99, giving 1,49. Hours above
    // 1800 count as one unit, and a disability of 33 brings the holder to 0,75 where 32 does not.
    const Caso casos[] = {
        {"1800", "900", "0", 1.00, 0, "1,25"}, {"1800", "900", "0", 2.00, 0, "1,50"},
        {"1800", "0", "0", 0, 33, "0,75"},     {"1800", "0", "0", 0, 32, "1,00"},
        {"1799", "900", "0", 0, 0, "1,49"},    {"2000", "900", "0", 0, 0, "1,25"},
        {"2000", "2000", "0", 2, 0, "2,00"},   {"1000", "", "", 0, 0, "0,55"},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(texto::formatearImporte(RegularizacionPerNoAsa(c.titular, c.conyuge, c.hijos,
                                                                 Moneda::desdeDouble(c.asalariados), c.discapacidad)),
                  c.unidades)
            << c.titular << " " << c.conyuge << " " << c.asalariados;
    // The tables formula multiplies within each pair, adds and divides by 4: (4 x 2 + 6 x 3) / 4 =
    // 6,50. Blank texts count as zero, so 5 x 1 / 4 = 1,25.
    EXPECT_EQ(texto::formatearImporte(CalculaUni("4", "2", "6", "3")), "6,50");
    EXPECT_EQ(texto::formatearImporte(CalculaUni("", "", "5", "1")), "1,25");
}

// Through the module window: what each dialog reads, where its units go and
// which kept fields it writes.
TEST(DialogosUnidades, RutasDesdeLaVentanaDeModulos) {
    struct Caso {
        const char* epigrafe;
        int campo;
        std::vector<int> guardados;
        std::vector<const char*> tecleados;
        const char* unidades;
    };
    // In the first case the 900 hours of the second column count at 60 %: 1 + 0,5 x 0,6 = 1,30. In
    // the second, 1000 / 1800 = 0,555 is cut to 0,55. In the fourth, the 1800 hours of the third
    // box count half, 1 + 0,5 = 1,50.
    const Caso casos[] = {
        {"6911", 6, {73, 74, 75, 76}, {"1800", "900", "0", "1800"}, "1,30"},
        {"6441", 7, {77, 78, 79, 80}, {"1000", "0", "0", "1800"}, "0,55"},
        {"6911", 7, {81, 82, 83}, {"1800", "900", "0"}, "1,25"},
        {"6912", 8, {81, 82, 83}, {"1800", "0", "1800"}, "1,50"},
        {"6912", 9, {84, 85, 86, 87}, {"4", "2", "6", "3"}, "6,50"},
    };
    for (const Caso& c : casos) {
        EntornoModulos e;
        e.fila({{"Codigo", "A01"}});
        auto v = abrir();
        teclear(v->Cmp(0), QString::fromLatin1(c.epigrafe));
        enter(v->Cmp(0));
        // One salaried unit keeps the reduced count for family members in play, which the 1,25 and
        // 1,50 cases need. It is skipped for field 6 because that field is the one under test.
        if (c.campo != 6) v->ponerTexto(6, "1,00");
        // Kept values the dialog must show.
        for (std::size_t k = 0; k < c.guardados.size(); ++k) v->ponerTexto(c.guardados[k], QString::number(k + 1));
        // Cleared after the preparation, which may have set it, so that the check at the end
        // speaks for the accepted dialog alone.
        v->ponerMarcaCambios(false);
        QStringList leidos;
        alAbrirse([&](QDialog& d) {
            auto* u = qobject_cast<DialogoUnidades*>(&d);
            ASSERT_TRUE(u);
            QList<QLineEdit*> cajas;
            // Unused places in the list of boxes are null, so the ones left line up with the typed
            // values in order.
            for (QLineEdit* l : u->Cmp)
                if (l) cajas << l;
            for (QLineEdit* l : cajas) leidos << l->text();
            for (int k = 0; k < cajas.size(); ++k) {
                teclear(cajas[k], QString::fromLatin1(c.tecleados[std::size_t(k)]));
                // The last box is left without Enter on purpose: clicking the accept button has to
                // take its text too.
                if (k + 1 < cajas.size()) enter(cajas[k]);
            }
            QTest::mouseClick(u->CmOp[1], Qt::LeftButton);
        });
        teclear(v->Cmp(c.campo), "1");
        QApplication::processEvents();
        QStringList esperados;
        for (std::size_t k = 0; k < c.guardados.size(); ++k) esperados << QString::number(k + 1);
        if (c.campo == 6 || (c.campo == 7 && QString(c.epigrafe) == "6441")) esperados.last() = QString::number(c.guardados.size());
        EXPECT_EQ(leidos, esperados) << c.campo;
        EXPECT_EQ(v->texto(c.campo), c.unidades) << c.epigrafe << " " << c.campo;
        for (std::size_t k = 0; k < c.guardados.size(); ++k)
            EXPECT_EQ(v->texto(c.guardados[k]), c.tecleados[k]) << c.guardados[k];
        EXPECT_TRUE(v->MarcaCambios());
        // The dialog writes several fields into the window; the recalculation switch must be on
        // again when it has finished.
        EXPECT_TRUE(v->recalculo());
        v->Descargar();
    }
}

TEST(DialogosUnidades, CancelarYEscNoEscribenNada) {
    for (bool esc : {false, true}) {
        EntornoModulos e;
        e.fila({{"Codigo", "A01"}});
        auto v = abrir();
        teclear(v->Cmp(0), "6911");
        enter(v->Cmp(0));
        entrar(v->Cmp(6));
        v->ponerMarcaCambios(false);
        const QStringList antes = textos(*v);
        alAbrirse([&](QDialog& d) {
            auto* u = qobject_cast<DialogoUnidades*>(&d);
            ASSERT_TRUE(u);
            // Something is typed first so that cancelling has a change to throw away.
            teclear(u->Cmp[0], "900");
            if (esc)
                QTest::keyClick(u->Cmp[0], Qt::Key_Escape);
            else
                QTest::mouseClick(u->CmOp[0], Qt::LeftButton);
        });
        teclear(v->Cmp(6), "1");
        QApplication::processEvents();
        // All 105 fields are compared, which covers the units, the kept hours and the digit that
        // opened the dialog.
        EXPECT_EQ(textos(*v), antes);
        EXPECT_FALSE(v->MarcaCambios());
        v->Descargar();
    }
}

TEST(DialogosUnidades, TituloSegunTagYCampoDestino) {
    EntornoModulos e;
    e.fila({{"Codigo", "A01"}});
    auto v = abrir();
    struct Caso {
        const char *tag, *destino, *cabecera;
    };
    // The leading blanks are part of the caption and are compared exactly. Tags 1 and 2 go with
    // fields of the module window, tags 3 and 4 with the matching ones of the regularisation.
    const Caso casos[] = {
        {"1", "6", "                      PERSONAL ASALARIADO"},
        {"2", "7", "       RESTO PERSONAL ASALARIADO FABRICACIÓN"},
        {"3", "13", "             PERSONAL ASALARIADO FABRICACIÓN"},
        {"4", "14", "       RESTO PERSONAL ASALARIADO FABRICACIÓN"},
    };
    for (const Caso& c : casos) {
        DialogoUnidades d(ClaseUnidades::PerAsa, v->destino(), nullptr, v.get());
        // Both properties are set before Activar so that the title checked next reflects them.
        d.setProperty("Tag", QString::fromLatin1(c.tag));
        d.setProperty("TextoPublico", QString::fromLatin1(c.destino));
        d.Activar();
        EXPECT_EQ(d.LbCabecera->text(), QString::fromUtf8(c.cabecera)) << c.tag;
        // Under the title, whatever it says, the columns' captions.
        auto* columna = d.findChild<QLabel*>("LbColumna_0");
        ASSERT_TRUE(columna);
        EXPECT_EQ(columna->text(), "Mayores 19 años");
        EXPECT_EQ(d.windowTitle(), "Personal empleado");
        // Nothing was kept for this row, so the agreement hours start at 1800.
        EXPECT_EQ(d.Cmp[6]->text(), "1800");
    }
    v->Descargar();
}

TEST(DialogosUnidades, CabecerasDeHorasDelPersonal) {
    // Declared first so that it stays in force while the dialogs are laid out and their texts
    // measured.
    pruebas::AjusteComoElPrograma ajuste;
    EntornoModulos e;
    e.fila({{"Codigo", "A01"}});
    auto v = abrir();
    struct Caso {
        ClaseUnidades clase;
        QList<QStringList> filas;  // header rows from the top, each from the left
    };
    const QStringList horas = {"Número de  horas", "Número de horas", "Número de horas"};
    const QStringList asalariados = {"Mayores 19 años", "Menores 19 años", "Discapacitados"};
    const Caso casos[] = {
        {ClaseUnidades::PerAsa, {{"                      PERSONAL ASALARIADO"}, asalariados, horas}},
        {ClaseUnidades::PerAsaIva,
         {{"                      PERSONAL ASALARIADO"}, asalariados, horas, {"                      PERSONAL NO ASALARIADO"},
          {"Ttítular", "Cónyuge", "Hijos menores"}, horas}},
    };
    for (const Caso& c : casos) {
        DialogoUnidades d(c.clase, v->destino(), nullptr, v.get());
        d.setProperty("Tag", "1");
        d.show();
        QApplication::processEvents();
        QApplication::processEvents();
        // The header rows: the labels above the agreement hours, from the top.
        QList<QLabel*> rotulos;
        // The agreement hours box sits below the headers, so labels placed higher than it are the
        // header rows.
        for (QLabel* l : d.findChildren<QLabel*>())
            if (l->y() < d.Cmp[6]->y()) rotulos << l;
        // Sorting by height and then from the left gives the reading order, which both the row
        // grouping and the search for the nearest label need.
        std::sort(rotulos.begin(), rotulos.end(),
                  [](QLabel* a, QLabel* b) { return std::pair(a->y(), a->x()) < std::pair(b->y(), b->x()); });
        QList<QStringList> filas;
        int y = -1;
        for (QLabel* l : rotulos) {
            // A new row begins when the height changes, so labels of one row must share exactly
            // the same y. The starting -1 makes the first label open a row; without one, back()
            // would be called on an empty list.
            if (l->y() != y) filas << QStringList();
            y = l->y();
            filas.back() << l->text();
        }
        EXPECT_EQ(filas, c.filas);
        // Over each field its own column: its caption, then the hours right above
        // it, centred on the field and their text clear of the other fields.
        for (int i = 0; i < 6; ++i) {
            const QLineEdit* f = d.Cmp[std::size_t(i)];
            // The salaried dialog has no fields for the second block, so places 3 to 5 can be
            // null.
            if (!f) continue;
            QList<QLabel*> encima;
            // One pixel of tolerance absorbs the rounding of centres. The order from top to bottom
            // is kept, so the last label found is the nearest to the field and the one before it
            // is the column caption.
            for (QLabel* l : rotulos)
                if (std::abs(l->geometry().center().x() - f->geometry().center().x()) <= 1 &&
                    l->geometry().bottom() < f->y())
                    encima << l;
            ASSERT_GE(encima.size(), 2) << i;
            const QLabel* titulo = encima[encima.size() - 2];
            const QLabel* numero = encima.back();
            // Fields 0 to 2 take their captions from row 1 and fields 3 to 5 from row 4. Field 4,
            // for example, has column 4 % 3 = 1, the "Cónyuge" caption.
            EXPECT_EQ(titulo->text(), c.filas[i < 3 ? 1 : 4][i % 3]) << i;
            EXPECT_EQ(numero->text(), horas[i % 3]) << i;
            EXPECT_LT(f->y() - numero->geometry().bottom(), 40) << i;
            for (const QLabel* l : {titulo, numero}) {
                // The area of the text is measured instead of the label's frame, because a wide
                // label may overlap a neighbouring column while its text stays clear.
                const QRect zona = pruebas::zonaDelTexto(*l);
                EXPECT_LE(std::abs(zona.center().x() - f->geometry().center().x()), 1) << l->text().toStdString();
                for (const QLineEdit* otro : d.Cmp)
                    if (otro && otro != f && otro->y() == f->y()) {
                        EXPECT_TRUE(zona.right() < otro->x() || zona.left() > otro->geometry().right())
                            << l->text().toStdString() << " / " << otro->objectName().toStdString();
                    }
            }
        }
        EXPECT_EQ(pruebas::RotulosCortados(d), QStringList());
        d.reject();
    }
    v->Descargar();
}

// ---- Datos previos

TEST(ModulosEmpreIndices, PersonasDePanaderiaYHabitantes) {
    struct Caso {
        const char* epigrafe;
        const char* personas;
        bool rechaza;
    };
    // Only the bakery adds the second staff group, 2,00 + 1,50 = 3,50; the others count 2,00. The
    // heading "---" can be accepted without inhabitants and is the one that enables the rafts
    // choice.
    for (const Caso& c : {Caso{"6441", "3,50", true}, Caso{"6911", "2,00", true}, Caso{"---", "2,00", false}}) {
        EntornoModulos e;
        e.fila({{"Codigo", "A01"}});
        auto v = abrir();
        teclear(v->Cmp(0), QString::fromLatin1(c.epigrafe));
        enter(v->Cmp(0));
        v->ponerTexto(6, "2,00");
        v->ponerTexto(7, "1,50");
        v->ponerTexto(73, "3600");
        v->ponerTexto(76, "1800");
        v->ponerMarcaCambios(false);
        // Overwrites the shared list just before opening the dialog, after the heading has had its
        // effect on it. Position 6, the inhabitants, is "0", which is what makes accepting fail
        // for the first two headings.
        mnt::DatosPrevios() = {"2019", "0", "No", "Sí", "0", "No", "0", "0"};
        if (c.rechaza) e.guion.esperarMensaje("Se ha de informar el número de habitantes del municipio.");
        bool abierto = false, sigue = false, bateas = false;
        QString texto1, texto2;
        alAbrirse([&](QDialog& d) {
            auto* w = qobject_cast<ModulosEmpreIndices*>(&d);
            ASSERT_TRUE(w);
            abierto = true;
            EXPECT_EQ(w->Cmp[1]->text(), c.personas);
            EXPECT_EQ(w->Cmp[0]->text(), "2019");
            EXPECT_TRUE(w->OpNumH[0]->isChecked());
            EXPECT_EQ(w->OpNumH[0]->text(), "Ninguno");
            bateas = w->OpNumB[1]->isEnabled();
            texto1 = w->Text1->toPlainText();
            texto2 = w->Text2->toPlainText();
            QTest::mouseClick(w->CmOp[1], Qt::LeftButton);
            // Read straight after the click: a refused dialog is still open here, but the helper
            // rejects it as soon as the callback ends.
            sigue = w->isVisible();
        });
        QTest::mouseClick(v->ImSel, Qt::LeftButton);
        QApplication::processEvents();
        EXPECT_TRUE(abierto);
        EXPECT_EQ(sigue, c.rechaza) << c.epigrafe;
        EXPECT_EQ(bateas, !c.rechaza);
        EXPECT_EQ(texto1, "Si cumple los siguientes apartados:\n"
                          "a) Que sea nueva actividad iniciada a partir del 1 de enero de 2023\n"
                          "b) Que no sea actividad de temporada\n"
                          "c) Que no se haya ejercido anteriormente bajo otra titularidad\n"
                          "d) Que se realice en local dedicado exclusivamente a dicha actividad");
        EXPECT_EQ(texto2, "Que estén a 1 de enero de 2024 o a fecha de inicio de la actividad ");
        // The refused cases finish as a cancel, so they must not leave the row marked as changed.
        EXPECT_EQ(v->MarcaCambios(), !c.rechaza);
        v->Descargar();
    }
}

TEST(ModulosEmpreIndices, EscNoCambiaNadaYAceptarSeGrabaConLaFila) {
    EntornoModulos e;
    const qint64 contador = e.fila(kFila6911);
    auto v = abrir();
    const std::array<QString, 8> antes = mnt::DatosPrevios();
    alAbrirse([&](QDialog& d) {
        auto* w = qobject_cast<ModulosEmpreIndices*>(&d);
        ASSERT_TRUE(w);
        // Two options are changed before Esc so that the unchanged list shows they were discarded.
        w->ChOp[0]->setChecked(true);
        w->OpNumV[4]->setChecked(true);
        QTest::keyClick(w->OpNumV[4], Qt::Key_Escape);
    });
    QTest::mouseClick(v->ImSel, Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_EQ(mnt::DatosPrevios(), antes);
    EXPECT_FALSE(v->MarcaCambios());

    alAbrirse([&](QDialog& d) {
        auto* w = qobject_cast<ModulosEmpreIndices*>(&d);
        ASSERT_TRUE(w);
        teclear(w->Cmp[0], "2024");
        w->ChOp[0]->setChecked(true);
        w->ChOp[2]->setChecked(true);
        w->OpNumV[1]->setChecked(true);
        w->OpNumH[2]->setChecked(true);
        QTest::mouseClick(w->CmOp[1], Qt::LeftButton);
    });
    QTest::mouseClick(v->ImSel, Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_TRUE(v->MarcaCambios());
    EXPECT_EQ(mnt::DatosPrevios()[0], "2024");
    // Accepting the dialog only changes memory and marks the row; this save is what takes the
    // previous data to the table.
    ASSERT_TRUE(mnt::RegGrabar(*v, v->rs()));
    v->Descargar();

    db::Recordset rs = e.entorno.datos.apl().openRecordset(
        QStringLiteral("SELECT * FROM [Modulos Empresariales] WHERE Contador = ?"), {contador});
    ASSERT_FALSE(rs.eof());
    EXPECT_EQ(rs.value("AnoInicioActividad").toString().trimmed(), "2024");
    EXPECT_EQ(rs.value("CeutaMelilla").toString(), "Sí");
    // The second check box was not touched, so the "No" of the saved row has to survive the save.
    EXPECT_EQ(rs.value("Local").toString(), "No");
    EXPECT_EQ(rs.value("CapacidadCarga").toString(), "Sí");
    EXPECT_EQ(rs.value("NumeroVehiculos").toInt(), 1);
    EXPECT_EQ(rs.value("HabitantesMunicipio").toInt(), 2);
    EXPECT_EQ(rs.value("NumeroBateas").toInt(), 0);
    // Nobody typed the persons; they come from the 2 units of the first module.
    EXPECT_EQ(rs.value("NumeroPersonas").toMoneda(), Moneda::desdeEntero(2));
}

TEST(ModulosEmpreIndices, LasPersonasTecleadasSeGuardanYSeGraban) {
    struct Caso {
        const char* nombre;
        const char* epigrafe;
        const char* tecleadas;  // nullptr: Aceptar with what the dialog shows
        const char* previas;    // DatosPrevios(1) after Aceptar
        const char* pequena;    // small-size index
        Moneda grabadas;
    };
    // A typed number wins over the one worked out from the units, and it decides the small-size
    // index: three persons leave it at 0, one gives 0,9. With nullptr the dialog's own 2,00 + 1,50
    // = 3,50 is accepted, and the decimals must reach the table.
    const Caso casos[] = {
        {"tres personas sobre dos unidades", "6911", "3", "3", "0", Moneda::desdeEntero(3)},
        {"una persona sobre dos unidades", "6911", "1", "1", "0,9", Moneda::desdeEntero(1)},
        {"panadería: la suma de los dos grupos, con decimales", "6441", nullptr, "3,50", "0",
         Moneda::desdeCentimos(350)},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        EntornoModulos e;
        const qint64 contador = e.fila({});
        auto v = abrir();
        teclear(v->Cmp(0), QString::fromLatin1(c.epigrafe));
        enter(v->Cmp(0));
        v->ponerTexto(6, "2,00");
        v->ponerTexto(7, "1,50");
        // The hours agree with the units set above: 3600 / 1800 = 2,00 for the first group and
        // 2700 / 1800 = 1,50 for the second.
        for (const auto& [i, t] : {std::pair{73, "3600"}, {76, "1800"}, {77, "2700"}, {80, "1800"}}) v->ponerTexto(i, t);
        bool abierto = false;
        alAbrirse([&](QDialog& d) {
            auto* w = qobject_cast<ModulosEmpreIndices*>(&d);
            ASSERT_TRUE(w);
            abierto = true;
            if (c.tecleadas) teclear(w->Cmp[1], QString::fromLatin1(c.tecleadas));
            // One premises, no vehicle, no load: the persons decide the small-size index.
            w->ChOp[1]->setChecked(true);
            w->ChOp[2]->setChecked(false);
            w->OpNumV[0]->setChecked(true);
            // These headings are refused without a number of inhabitants, so one has to be chosen
            // for the click to accept.
            w->OpNumH[3]->setChecked(true);
            QTest::mouseClick(w->CmOp[1], Qt::LeftButton);
        });
        QTest::mouseClick(v->ImSel, Qt::LeftButton);
        QApplication::processEvents();
        ASSERT_TRUE(abierto);
        EXPECT_EQ(mnt::DatosPrevios()[1], QString::fromUtf8(c.previas));
        EXPECT_EQ(v->texto(41), QString::fromUtf8(c.pequena));
        // Ctrl+G saves from the keyboard, after which the window is unloaded and the value is read
        // from the table.
        QTest::keyClick(v->Cmp(6), Qt::Key_G, Qt::ControlModifier);
        QApplication::processEvents();
        v->Descargar();
        db::Recordset rs = e.entorno.datos.apl().openRecordset(
            QStringLiteral("SELECT NumeroPersonas FROM [Modulos Empresariales] WHERE Contador = ?"), {contador});
        ASSERT_FALSE(rs.eof());
        EXPECT_EQ(rs.value("NumeroPersonas").toMoneda(), c.grabadas);
    }
}

// ---- Regularisation

TEST(RegulaModulos, IconosYDialogoDeUnidadesDesdeLaRegularizacion) {
    struct Caso {
        const char* epigrafe;
        bool noAsalariado, mesas;
    };
    // The same pair of headings as in the icon test: 6912 has non-salaried and tables modules in
    // places where 6911 has a surface and nothing.
    for (const Caso& c : {Caso{"6912", true, true}, Caso{"6911", false, false}}) {
        EntornoModulos e;
        e.fila({{"Codigo", "A01"}});
        auto v = abrir();
        teclear(v->Cmp(0), QString::fromLatin1(c.epigrafe));
        enter(v->Cmp(0));
        RegulaModulos r(*v, v.get());
        activar(r);
        // Units in this window start at 13, seven above the module window: 15 matches field 8, 16
        // matches field 9 and 13 matches field 6.
        entrar(r.Cmp(15));
        EXPECT_EQ(r.NoAsaEspecial->isVisible(), c.noAsalariado);
        entrar(r.Cmp(16));
        EXPECT_EQ(r.Mesas->isVisible(), c.mesas);
        entrar(r.Cmp(13));
        EXPECT_TRUE(r.ImPerAsa->isVisible());
        // Closed before the module window is unloaded, because the regularisation was built on a
        // reference to it.
        r.close();
        v->Descargar();
    }
}

TEST(RegulaModulos, SalirConservaLasHorasYAceptarGuardaLaRegularizacion) {
    for (bool aceptar : {false, true}) {
        EntornoModulos e;
        const qint64 contador = e.fila(kFila6911);
        auto v = abrir();
        // Regularised units at zero mean that none has been done yet, the condition for starting
        // from the year's units.
        ASSERT_TRUE(v->modelo().numero(59).esCero());
        {
            RegulaModulos r(*v, v.get());
            activar(r);
            // The first regularisation starts from the year's units.
            EXPECT_EQ(r.Cmp(13)->text(), "2,00");
            alAbrirse([&](QDialog& d) {
                auto* u = qobject_cast<DialogoUnidades*>(&d);
                ASSERT_TRUE(u);
                EXPECT_EQ(u->property("Tag").toString(), "3");
                // With no regularised hours kept, the dialog proposes the year's 3600.
                EXPECT_EQ(u->Cmp[0]->text(), "3600");
                teclear(u->Cmp[0], "5400");
                QTest::mouseClick(u->CmOp[1], Qt::LeftButton);
            });
            teclear(r.Cmp(13), "1");
            QApplication::processEvents();
            // 5400 / 1800 gives 3 units, which at 1000 each make the 3000 checked next.
            EXPECT_EQ(r.Cmp(13)->text(), "3,00");
            EXPECT_EQ(r.etiquetas().LbImp[12], "3.000,00");
            // The dialog puts its hours straight into the module window, before the regularisation
            // is accepted or left. That is why leaving does not undo them.
            EXPECT_EQ(v->texto(88), "5400");
            EXPECT_EQ(v->texto(91), "1800");
            // Cleared so that the check after closing shows that both ways out leave the row
            // marked, since the hours have changed even without accepting.
            v->ponerMarcaCambios(false);
            // The accept button is number 0 in this window, whereas in the unit dialogs it is
            // number 1.
            QTest::mouseClick(r.CmOp[aceptar ? 0 : 1], Qt::LeftButton);
        }
        EXPECT_TRUE(v->MarcaCambios());
        EXPECT_EQ(v->texto(88), "5400");
        // Accepting stores the 3 new units and, for the second module, the year's single unit
        // untouched. Leaving keeps both at zero.
        EXPECT_EQ(v->modelo().numero(59), Moneda::desdeEntero(aceptar ? 3 : 0));
        EXPECT_EQ(v->modelo().numero(60), Moneda::desdeEntero(aceptar ? 1 : 0));
        ASSERT_TRUE(mnt::RegGrabar(*v, v->rs()));
        v->Descargar();
        db::Recordset rs = e.entorno.datos.apl().openRecordset(
            QStringLiteral("SELECT * FROM [Modulos Empresariales] WHERE Contador = ?"), {contador});
        EXPECT_EQ(rs.value("UnidadRegularizada1").toMoneda(), Moneda::desdeEntero(aceptar ? 3 : 0));
        EXPECT_EQ(rs.value("HorasNormalesModReg1").toInt(), 5400);
        // The special index 0,9 of the year is copied to its regularised column only on accepting.
        EXPECT_EQ(rs.value("IndiceEspeciaRegularizado").toMoneda(), aceptar ? Moneda::desdeDouble(0.9) : Moneda());
    }
}

// Alt+A straight after typing, in each nested dialog: the typed text counts.
// The mnemonic presses its button and releases it a moment later.
void altA(QWidget* w) {
    // The window may be deleted while it closes; the guarded pointer then becomes null and the
    // loop below ends.
    QPointer<QWidget> ventana = w->window();
    QTest::keyClick(w, Qt::Key_A, Qt::AltModifier);
    // Waits in steps of 10 ms for at most half a second, letting the delayed button release
    // arrive.
    for (int k = 0; k < 50 && ventana && ventana->isVisible(); ++k) QTest::qWait(10);
}

TEST(RegulaModulos, AltAJustoTrasTeclearTerminaElCampoYAcepta) {
    EntornoModulos e;
    e.fila(kFila6911);
    auto v = abrir();
    bool dialogo = false;
    {
        RegulaModulos r(*v, v.get());
        activar(r);
        alAbrirse([&](QDialog& d) {
            auto* u = qobject_cast<DialogoUnidades*>(&d);
            ASSERT_TRUE(u);
            dialogo = true;
            // No Enter follows, so the 5400 counts only if Alt+A finishes the field before
            // accepting.
            teclear(u->Cmp[0], "5400");
            altA(u->Cmp[0]);
            // Checked inside the callback, because afterwards the helper would reject a dialog
            // left open and hide the failure.
            EXPECT_FALSE(u->isVisible());
        });
        teclear(r.Cmp(13), "1");
        QApplication::processEvents();
        EXPECT_TRUE(dialogo);
        EXPECT_EQ(r.Cmp(13)->text(), "3,00");
        EXPECT_EQ(v->texto(88), "5400");
        // The offscreen platform leaves no window active when a modal one closes;
        // a window manager gives the activation back to the regularisation.
        activar(r);
        teclear(r.Cmp(20), "500");
        altA(r.Cmp(20));
        EXPECT_FALSE(r.isVisible());
    }
    EXPECT_EQ(v->modelo().numero(59), Moneda::desdeEntero(3));
    // Field 20 of the regularisation ends up in field 66 of the module window, typed and accepted
    // without leaving the box.
    EXPECT_EQ(v->modelo().numero(66), Moneda::desdeEntero(500));
    EXPECT_TRUE(v->MarcaCambios());

    // The "Datos previos" dialog the same way.
    bool indices = false;
    alAbrirse([&](QDialog& d) {
        auto* w = qobject_cast<ModulosEmpreIndices*>(&d);
        ASSERT_TRUE(w);
        indices = true;
        teclear(w->Cmp[0], "2022");
        altA(w->Cmp[0]);
        EXPECT_FALSE(w->isVisible());
    });
    QTest::mouseClick(v->ImSel, Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_TRUE(indices);
    EXPECT_EQ(mnt::DatosPrevios()[0], "2022");
    v->Descargar();
}

// ---- End to end

TEST(ModulosEmpre, SeGrabaSeEncuentraAlVolverYSeLista) {
    EntornoModulos e;
    const qint64 contador = e.fila({{"Codigo", "A01"}});
    {
        auto v = abrir();
        teclear(v->Cmp(0), "6911");
        enter(v->Cmp(0));
        // 25 is left in the box without Enter, so saving has to take it from there.
        teclear(v->Cmp(8), "25");
        // Saved with the units still in the focused field: the inhabitants are
        // missing, so the "Datos previos" open after the message.
        e.guion.esperarMensaje("Debe informar datos en el apartado de índices correctores.");
        alAbrirse([&](QDialog& d) {
            auto* w = qobject_cast<ModulosEmpreIndices*>(&d);
            ASSERT_TRUE(w);
            w->OpNumH[1]->setChecked(true);
            QTest::mouseClick(w->CmOp[1], Qt::LeftButton);
        });
        // This first save stops at the message and only leads to the previous data; the second
        // one, with the inhabitants chosen, stores the row.
        QTest::keyClick(v->Cmp(8), Qt::Key_G, Qt::ControlModifier);
        QApplication::processEvents();
        EXPECT_EQ(mnt::DatosPrevios()[6], "1");
        QTest::keyClick(v->Cmp(8), Qt::Key_G, Qt::ControlModifier);
        QApplication::processEvents();
        EXPECT_FALSE(v->MarcaCambios());
        if (qEnvironmentVariableIsSet("TESMIRA_CAPTURAS"))
            v->grab().save(qEnvironmentVariable("TESMIRA_CAPTURAS") + "/ModulosEmpreVentana.png");
        // Unloaded before the databases are closed, since the window works on an open record.
        v->Descargar();
    }
    // The databases opened again.
    e.entorno.datos.cerrar();
    e.entorno.datos.abrir();
    // The maintenance code holds pointers to the databases, so they are handed over again once
    // these have been reopened.
    mnt::ponerBasesDatosMnt({&e.entorno.datos.gen(), &e.entorno.datos.apl(), nullptr, nullptr});
    db::Recordset rs = e.entorno.datos.apl().openRecordset(
        QStringLiteral("SELECT * FROM [Modulos Empresariales] WHERE Contador = ?"), {contador});
    ASSERT_FALSE(rs.eof());
    EXPECT_EQ(rs.value("Epigrafe").toString().trimmed(), "6911");
    EXPECT_EQ(rs.value("Unidad3").toMoneda(), Moneda::desdeEntero(25));
    // 25 units at 30 give 750, so the computed yield was saved together with the units.
    EXPECT_EQ(rs.value("Rendimiento3").toMoneda(), Moneda::desdeEntero(750));
    EXPECT_EQ(rs.value("HabitantesMunicipio").toInt(), 1);
    rs.close();

    auto v = abrir();
    EXPECT_EQ(v->texto(0), "6911");
    EXPECT_EQ(v->epigrafeAceptado(), "6911");
    QString titulo;
    // Set up before the click because the preview is modal and may hold it up. If some other
    // window is active the title stays empty and the check fails; closing the preview lets the
    // test go on.
    QTimer::singleShot(0, [&] {
        if (auto* w = qobject_cast<report::PreviewWindow*>(QApplication::activeModalWidget())) {
            titulo = w->windowTitle();
            w->close();
        }
    });
    QTest::mouseClick(v->LbOp[4], Qt::LeftButton);
    EXPECT_TRUE(titulo.contains("Detalle del Cálculo")) << titulo.toStdString();
    v->Descargar();
}

// ---- Captions

// "Datos previos" and the staff dialogs as the program shows them: every caption
// reads whole in the program's font.
TEST(RotulosModulos, DatosPreviosYPersonalSinRotulosCortados) {
    pruebas::AjusteComoElPrograma ajuste;
    EntornoModulos e;
    e.fila({{"Codigo", "A01"}});
    auto v = abrir();
    // Shows the dialog without a modal loop, so no callback is needed, and gives it time to settle
    // before looking for cut captions.
    auto comprobar = [](QDialog& d) {
        d.show();
        QApplication::processEvents();
        QApplication::processEvents();
        EXPECT_EQ(pruebas::RotulosCortados(d), QStringList()) << d.objectName().toStdString();
        if (qEnvironmentVariableIsSet("TESMIRA_CAPTURAS"))
            d.grab().save(qEnvironmentVariable("TESMIRA_CAPTURAS") + "/" + d.objectName() + ".png");
        d.close();
    };
    {
        ModulosEmpreIndices d(*v);
        comprobar(d);
    }
    for (ClaseUnidades clase : {ClaseUnidades::PerAsa, ClaseUnidades::PerAsaIva, ClaseUnidades::PerNoAsa, ClaseUnidades::Mesas}) {
        DialogoUnidades d(clase, v->destino(), nullptr, v.get());
        d.setProperty("Tag", QStringLiteral("1"));
        d.setProperty("TextoPublico", QStringLiteral("6"));
        // Called with the tag and target already set, so that the title is in place when the
        // captions are measured.
        d.Activar();
        comprobar(d);
    }
    v->Descargar();
}

}  // namespace
}  // namespace tesmira::act
