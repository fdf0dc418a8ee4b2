// The look-up pickers over small Windows-1252 files in a private program folder:
// the lists each file and kind give, what every caller Tag gets back, both
// searches with real keys and clicks, missing files, the previous year's copy
// and Esc.
#include <gtest/gtest.h>

#include <map>

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include "activities/pickers.h"
#include "maintenance/campos.h"
#include "maintenance/carpetas_mnt.h"
#include "maintenance/mnt_prueba.h"
#include "maintenance/ventana_mnt.h"
#include "shell/ajustes.h"
#include "shell/estado_dialogos.h"
#include "shell/hogar_temporal.h"
#include "support/dialogos_guion.h"

namespace tesmira::pruebas {
namespace {

using act::ClasePicker;
using act::Picker;

// Built from the source folder given at compile time, so the tests do not depend on the directory
// they are started from.
const QString kFixtures = QStringLiteral(TESMIRA_SOURCE_DIR) + "/tests/fixtures/consultas/";
// Tail of the missing-file message, placed after the path of the file. The whole text is compared,
// so the CR LF pairs count.
const QString kReinstalar = "\r\n\r\nIntente reinstalar la aplicación o contacte con Zeb Informática.";

// A window bound like the callers: every field a picker writes, as text.
QList<mnt::DefinicionCampo> camposLlamada() {
    QList<mnt::DefinicionCampo> c;
    // These are the field numbers that the expectations below name, whatever the picker. The 40 in
    // the format is the length of each text, which matters for long descriptions: what does not
    // fit is cut.
    for (int i : {1, 2, 11, 16, 17, 18, 24, 28, 31, 35, 36})
        c << mnt::DefineCampo(0, i, QStringLiteral("C%1").arg(i), "A40  ", QString());
    return c;
}

// Gives each test its own program folder and a script of dialogs. The script is declared before
// the object that installs it, because that object refers to it and has to be destroyed first.
class PickersPrueba : public ::testing::Test {
protected:
    void SetUp() override {
        shell::PathAplicacion = hogar.programa();
        // Only the .TAB fixtures are laid over the program folder. PAISES.TXT does not match the
        // filter, and the tests count on finding it there already.
        for (const QString& f : QDir(kFixtures).entryList({"*.TAB"}, QDir::Files)) poner(f);
        act::ConectarPickers();
    }
    void TearDown() override {
        // The connected windows and the dialog answer are global and outlive the fixture, so both
        // are undone here; otherwise the next test would start with what this one left.
        for (ClasePicker c : {ClasePicker::Epigrafe, ClasePicker::Admon, ClasePicker::Via, ClasePicker::Muni,
                              ClasePicker::Pais, ClasePicker::Prov})
            mnt::DesconectarVentana(act::NombrePicker(c));
        shell::limpiarRespuestaDialogo();
    }

    QString anio() const { return shell::PathAplicacion + "2024/"; }
    // A fixture file in place of the program folder's.
    void poner(const QString& nombre, const QString& carpeta = "2024/") {
        QDir().mkpath(shell::PathAplicacion + carpeta);
        // QFile::copy does not overwrite, so an existing file has to go first. The result is
        // ignored because there may be nothing to remove.
        QFile::remove(shell::PathAplicacion + carpeta + nombre);
        ASSERT_TRUE(QFile::copy(kFixtures + nombre, shell::PathAplicacion + carpeta + nombre));
    }

    static QStringList textos(const QList<act::ElementoPicker>& l) {
        QStringList r;
        for (const auto& e : l) r << e.texto;
        return r;
    }
    // Row of the first element whose text contains the given piece, or -1; the row is what Aceptar
    // takes. Several cases search for a code with its trailing space, such as "FR ", to keep the
    // match on the code and off a name that holds the same letters.
    static int fila(const Picker& p, const QString& contiene) {
        for (int i = 0; i < p.elementos().size(); ++i)
            if (p.elementos()[i].texto.contains(contiene)) return i;
        return -1;
    }

    HogarTemporal hogar;
    DialogosGuion guion;
    InstalarDialogos instalado{guion};
};

TEST_F(PickersPrueba, HeadingListsFollowTheKindOrTheVatKey) {
    struct Caso {
        const char* tipo;
        QStringList esperado;
    } casos[] = {
        // Artists list section 3; business also section 6; sorted by text.
        {"4", {"011  Directores de cine y teatro", "019  Otras actividades del cine"}},
        {"3", {"011  Directores de cine y teatro", "019  Otras actividades del cine"}},
        {"1", {"011  Explotación extensiva de ganado bovino", "6441 Comercio al por menor de pan",
               "999  Actividad de la sección seis"}},
        {"2", {"011  Doctores y Licenciados"}},
        // The VAT file has LF line ends.
        {"A01", {"6441 Comercio al por menor de pan", "6442 Pastelería"}},
        {"A02", {"0121 Explotación de ovino"}},
        {"0", {}},
    };
    for (const Caso& c : casos) {
        // Loading and sorting are separate calls, so the test sorts the list itself before
        // comparing. Kind "0" gives an empty list, and the check after the loop shows that this
        // brings up no message.
        QList<act::ElementoPicker> l = act::CargarEpigrafes(c.tipo);
        act::OrdenarElementos(l);
        EXPECT_EQ(textos(l), c.esperado) << c.tipo;
    }
    EXPECT_TRUE(guion.mostrados().empty());
}

TEST_F(PickersPrueba, EachTagHandsTheChoiceBackAsItsCallerReadsIt) {
    // The Tag decides where the choice goes. For an administration, "D" fills code, name and
    // province in 16, 17 and 18, while "I" fills only field 31; for a heading, "Directa" and
    // "DIRECTA" behave alike. Towns, provinces and Tag "184" leave the caller's fields empty and
    // answer through the global dialog text.
    struct Caso {
        ClasePicker clase;
        const char* tag;
        const char* publico;
        const char* elegir;
        // Holds the complete result: a field of the caller that is not listed here must still be
        // empty afterwards.
        std::map<int, QString> campos;
        const char* respuesta;
    } casos[] = {
        {ClasePicker::Epigrafe, "Directa", "1", "6441", {{1, "6441"}, {2, "Comercio al por menor de pan"}}, ""},
        {ClasePicker::Epigrafe, "DIRECTA", "4", "019", {{1, "019"}, {2, "Otras actividades del cine"}}, ""},
        {ClasePicker::Epigrafe, "IVA", "A01", "6442", {{1, "6442"}, {2, "Pastelería"}}, ""},
        {ClasePicker::Epigrafe, "IGIC", "", "Comercio", {{1, "6441"}, {2, "Comercio de pan en Canarias"}}, ""},
        {ClasePicker::Epigrafe, "IGIC", "", "A011234", {{1, "A011234"}, {2, "Código de siete"}}, ""},
        {ClasePicker::Epigrafe, "BInversion", "1", "6441", {{35, "6441"}}, ""},
        {ClasePicker::Admon, "D", "", "28001",
         {{16, "28001"}, {17, "ADMINISTRACIÓN CENTRO"}, {18, "MADRID"}}, ""},
        {ClasePicker::Admon, "S", "", "08001",
         {{16, "08001"}, {17, "ADMINISTRACIÓN BARCELONA"}, {18, "BARCELONA"}}, ""},
        {ClasePicker::Admon, "D", "", "99001", {{16, "99001"}, {17, "OFICINA SIN DELEGACIÓN"}}, ""},
        {ClasePicker::Admon, "I", "", "35601", {{31, "35601"}}, ""},
        {ClasePicker::Pais, "D", "", "ES ESPAÑA", {{28, "ES"}}, ""},
        {ClasePicker::Pais, "BI", "", "FR ", {{36, "FR"}}, ""},
        {ClasePicker::Pais, "C", "", "PT ", {{11, "PT"}}, ""},
        {ClasePicker::Pais, "184", "", "ES ESPAÑA", {}, "ES"},
        {ClasePicker::Via, "D", "", "AV", {{24, "AV"}}, ""},
        {ClasePicker::Via, "C", "", "AV", {}, ""},
        {ClasePicker::Muni, "", "", "28079", {}, "28079;MADRID;MADRID;"},
        {ClasePicker::Muni, "", "", "15030", {}, "15030;CORUÑA, A;CORUÑA, A;"},
        {ClasePicker::Muni, "", "", "XX001", {}, "XX001;SIN PROVINCIA;;"},
        {ClasePicker::Muni, "", "", "99001", {}, "99001;FUERA DE LA TABLA;;"},
        {ClasePicker::Muni, "IGIC", "", "35016", {}, "35016;PALMAS DE GRAN CANARIA, LAS;PALMAS, LAS;"},
        {ClasePicker::Prov, "", "", "28 ", {}, "28;MADRID;"},
    };
    for (const Caso& c : casos) {
        const std::string que = act::NombrePicker(c.clase).toStdString() + " " + c.tag + " " + c.elegir;
        mnt::VentanaMnt llamada("Llamada", camposLlamada());
        Picker p(c.clase, &llamada);
        p.setProperty("Tag", QString::fromUtf8(c.tag));
        p.setProperty("TextoPublico", QString::fromUtf8(c.publico));
        // An old answer is planted first, so that a picker which forgot to set its own would be
        // caught by the comparison below.
        shell::ponerRespuestaDialogo("de antes");
        ASSERT_TRUE(p.Cargar()) << que;
        const int f = fila(p, QString::fromUtf8(c.elegir));
        ASSERT_GE(f, 0) << que;
        p.Aceptar(f);
        // Goes through all fields of the caller and not only the expected ones, so a value written
        // to the wrong field fails too.
        for (int i : llamada.indicesCampos()) {
            const auto e = c.campos.find(i);
            EXPECT_EQ(llamada.texto(i), e == c.campos.end() ? QString() : e->second) << que << " campo " << i;
        }
        // The caller is marked as changed exactly when a field was written; an answer given only
        // through the dialog text leaves the mark off.
        EXPECT_EQ(llamada.MarcaCambios(), !c.campos.empty()) << que;
        // For the remaining pickers the answer is not compared. A town answers code, town and
        // province, each closed by a semicolon: 28079 gives "28079;MADRID;MADRID;", and 99001,
        // which has no known province, leaves the third piece empty.
        if (c.clase == ClasePicker::Muni || c.clase == ClasePicker::Prov || QString(c.tag) == "184") {
            EXPECT_EQ(shell::RespuestaDialogo(), QString::fromUtf8(c.respuesta)) << que;
        }
        shell::limpiarRespuestaDialogo();
    }
    EXPECT_TRUE(guion.mostrados().empty());
}

// The shipped VAT heading list: a key lists its own headings only, in the file's order,
// and the choice hands back the heading and its description.
TEST_F(PickersPrueba, TheShippedVatHeadingListServesAnActivityKey) {
    // The fixture's small list makes way for the shipped one; the copy would fail while the old
    // file is still there.
    QFile::remove(anio() + "EPIGRAFEIVA.TAB");
    ASSERT_TRUE(QFile::copy(QStringLiteral(TESMIRA_PROGRAMA_DIR) + "/2024/EPIGRAFEIVA.TAB", anio() + "EPIGRAFEIVA.TAB"));
    mnt::VentanaMnt llamada("Llamada", camposLlamada());
    Picker p(ClasePicker::Epigrafe, &llamada);
    p.setProperty("Tag", "IVA");
    p.setProperty("TextoPublico", "A01");
    ASSERT_TRUE(p.Cargar());
    EXPECT_EQ(textos(p.elementos()),
              QStringList({"8611 Alquiler de viviendas",
                           "8612 Alquiler de locales industriales y otros alquileres no clasificados en otras partes"}));
    p.Aceptar(1);
    EXPECT_EQ(llamada.texto(1), "8612");
    // The description field holds 40 characters: the picker writes what fits.
    EXPECT_EQ(llamada.texto(2), "Alquiler de locales industriales y otros");

    // A section's key: the professions, not the business headings of the same number.
    const QList<act::ElementoPicker> profesiones = act::CargarEpigrafes("A05");
    // An assertion and not an expectation, because first() on an empty list is undefined.
    ASSERT_FALSE(profesiones.isEmpty());
    EXPECT_EQ(profesiones.first().texto, "011  Doctores y Licenciados en Ciencias Biológicas");
    EXPECT_TRUE(act::CargarEpigrafes("B01").isEmpty()) << "a key without headings";
    EXPECT_TRUE(guion.mostrados().empty());
}

TEST_F(PickersPrueba, TheModel184PanelGetsTheHeadingInItsTag) {
    // The caller is a plain widget without mnt fields, so the heading can only come back through
    // its dynamic Tag property, where it replaces the earlier text.
    QWidget panel;
    panel.setProperty("Tag", "antes");
    Picker p(ClasePicker::Epigrafe, &panel);
    p.setProperty("Tag", "ImpresosPan184");
    p.setProperty("TextoPublico", "1");
    ASSERT_TRUE(p.Cargar());
    p.Aceptar(fila(p, "6441"));
    EXPECT_EQ(panel.property("Tag").toString(), "6441");
}

TEST_F(PickersPrueba, SearchWalksThroughTheMatchesFromTheButton) {
    mnt::VentanaMnt llamada("Llamada", camposLlamada());
    Picker p(ClasePicker::Muni, &llamada);
    p.setProperty("TextoPublico", "  alc ");
    // Cargar is not called here: showing the picker is enough to fill the list.
    p.show();
    // The checks on focus need an active window, and the events must be processed before the focus
    // and the selection can be read.
    QApplication::setActiveWindow(&p);
    QApplication::processEvents();
    ASSERT_EQ(p.List1->count(), 7);
    EXPECT_EQ(p.List1->currentRow(), 0);
    EXPECT_EQ(p.Cmp->text(), "alc");  // the caller's text, trimmed
    // Typed in lower case, compared in capitals; the box deselects the list.
    p.Cmp->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(p.List1->selectedItems().size(), 0);
    p.Cmp->clear();
    QTest::keyClicks(p.Cmp, "alc");
    // Enter in the box lands on the first match from the top, 28005, and moves the focus to the
    // list. The button then goes on from the current line to 28006; with no further match it shows
    // the message and the current line stays where it was.
    QTest::keyClick(p.Cmp, Qt::Key_Return);
    EXPECT_EQ(p.List1->currentItem()->text(), "28005 ALCALÁ DE HENARES");
    EXPECT_TRUE(p.List1->hasFocus());
    QTest::mouseClick(p.CmSig, Qt::LeftButton);
    EXPECT_EQ(p.List1->currentItem()->text(), "28006 ALCOBENDAS");
    // The message has to be announced before the click, since it appears while the click is still
    // being handled.
    guion.esperarMensaje("El valor no se ha encontrado.");
    QTest::mouseClick(p.CmSig, Qt::LeftButton);
    EXPECT_EQ(p.List1->currentItem()->text(), "28006 ALCOBENDAS");
    ASSERT_EQ(guion.mostrados().size(), 1u);
    EXPECT_EQ(guion.mostrados()[0].titulo, "Información");
    // A blank search does nothing.
    p.Cmp->setFocus();
    p.Cmp->setText("   ");
    // Still one message in the script: three blanks are treated as no search, neither found nor
    // missing.
    QTest::keyClick(p.Cmp, Qt::Key_Return);
    EXPECT_EQ(guion.mostrados().size(), 1u);
    // Enter in the list accepts.
    p.List1->setFocus();
    p.List1->setCurrentRow(1);
    QTest::keyClick(p.List1, Qt::Key_Return);
    EXPECT_EQ(shell::RespuestaDialogo(), "28079;MADRID;MADRID;");
    EXPECT_EQ(p.result(), QDialog::Accepted);
}

// The caller's text is trimmed and compared without regard to case, so "  alcob " stands on row 6.
// An empty text and one without a match both stay on row 0, and neither shows a message, unlike a
// search made by the user. Enter then answers with that line at once.
TEST_F(PickersPrueba, TheTownPickerStandsOnTheFirstMatchOfTheCallersText) {
    struct Caso {
        const char* texto;
        int fila;
        const char* respuesta;
    } casos[] = {
        {"MADRID", 1, "28079;MADRID;MADRID;"},
        {"  alcob ", 6, "28006;ALCOBENDAS;MADRID;"},
        {"alc", 0, "28005;ALCALÁ DE HENARES;MADRID;"},
        {"", 0, "28005;ALCALÁ DE HENARES;MADRID;"},
        {"ZARAGOZA", 0, "28005;ALCALÁ DE HENARES;MADRID;"},  // no match: the first line, no message
    };
    for (const Caso& c : casos) {
        Picker p(ClasePicker::Muni);
        p.setProperty("TextoPublico", QString::fromUtf8(c.texto));
        p.show();
        QApplication::setActiveWindow(&p);
        QApplication::processEvents();
        EXPECT_EQ(p.List1->currentRow(), c.fila) << c.texto;
        QTest::keyClick(p.List1, Qt::Key_Return);
        EXPECT_EQ(shell::RespuestaDialogo(), QString::fromUtf8(c.respuesta)) << c.texto;
        EXPECT_TRUE(guion.mostrados().empty()) << c.texto;
    }
}

TEST_F(PickersPrueba, WithoutAButtonTheSearchStartsFromTheTop) {
    Picker p(ClasePicker::Prov);
    p.show();
    QApplication::setActiveWindow(&p);
    QApplication::processEvents();
    // The province picker has no button for the next match, so its pointer stays null and must not
    // be used without asking for the kind.
    EXPECT_EQ(p.CmSig, nullptr);
    ASSERT_EQ(p.List1->count(), 52);
    EXPECT_EQ(p.List1->item(0)->text(), "01  ÁLAVA");  // sorted: Á goes with A
    p.Cmp->setFocus();
    QTest::keyClicks(p.Cmp, "ma");
    QTest::keyClick(p.Cmp, Qt::Key_Return);
    EXPECT_EQ(p.List1->currentItem()->text(), "28  MADRID");
    EXPECT_TRUE(p.List1->hasFocus());
    p.Cmp->setFocus();
    QTest::keyClick(p.Cmp, Qt::Key_Return);  // the same text again: the first match again
    EXPECT_EQ(p.List1->currentItem()->text(), "28  MADRID");
    guion.esperarMensaje("El valor no se ha encontrado.");
    p.Cmp->setFocus();
    p.Cmp->setText("zz");
    QTest::keyClick(p.Cmp, Qt::Key_Return);
    // A failed search keeps the focus in the box, ready for another text; a match moves it to the
    // list.
    EXPECT_TRUE(p.Cmp->hasFocus());
}

TEST_F(PickersPrueba, AMissingFileIsReportedAndThePickerClosesLeavingTheCallerAsItWas) {
    struct Caso {
        const char* picker;
        const char* fichero;
        const char* tag;
        const char* mensaje;
    } casos[] = {
        {"TipoEPIGRAFE", "EPIGRAFE.TAB", "Directa", "No se encuentra el fichero de Epígrafes:"},
        {"TipoEPIGRAFE", "EPIGRAFE_IGIC.TAB", "IGIC", "No se encuentra el fichero de Epígrafes:"},
        {"TipoADMON", "ADMON.TAB", "D", "No se encuentra el fichero de Administraciones:"},
        {"TipoDeVia", "TIPOVIA.TAB", "D", "No se encuentra el fichero de tipo de vías:"},
        {"TipoMUNI", "MUNICIPIOS.TAB", "", "No se encuentra el fichero de Municipios:"},
        {"TipoPAIS", "PAISES.TXT", "D", "No se encuentra el fichero de Paises:"},
        {"TipoPROV", "PROVINCIAS.TAB", "", "No se encuentra el fichero de Provincias:"},
    };
    for (const Caso& c : casos) {
        // Each case takes away just its own file, so the message can be tied to that name.
        ASSERT_TRUE(QFile::remove(anio() + c.fichero)) << c.fichero;
        mnt::VentanaMnt llamada("Llamada", camposLlamada());
        // Field 16 and the old answer are planted to tell "left alone" from "emptied": the field
        // must keep its text, while towns and provinces must clear the answer.
        llamada.ponerTexto(16, "sin tocar");
        shell::ponerRespuestaDialogo("de antes");
        const QString texto = QString::fromUtf8(c.mensaje) + "\r\n\r\n" + anio() + c.fichero + kReinstalar;
        guion.esperarMensaje(texto);
        // The call returns true even though the picker closes by itself: a file that cannot be
        // loaded is told to the user by the message, not by this result.
        ASSERT_TRUE(mnt::MostrarVentanaModal(c.picker, &llamada, {.tag = QString(c.tag), .textoPublico = "1"}));
        // Asserted first, because the lines below read the last message shown and need one to be
        // there.
        ASSERT_EQ(guion.pendientes(), 0) << c.fichero;
        EXPECT_EQ(guion.mostrados().back().texto, texto);
        EXPECT_EQ(guion.mostrados().back().titulo, "Información");
        EXPECT_EQ(guion.mostrados().back().icono, Icono::Informacion);
        EXPECT_EQ(llamada.texto(16), "sin tocar");
        EXPECT_FALSE(llamada.MarcaCambios());
        if (QString(c.picker) == "TipoMUNI" || QString(c.picker) == "TipoPROV") {
            EXPECT_EQ(shell::RespuestaDialogo(), "");
        }
        // Puts the file back so that the next case misses only its own. Files without a fixture
        // copy stay away.
        if (QString(c.fichero).endsWith(".TAB") && QFile::exists(kFixtures + c.fichero)) poner(c.fichero);
    }
}

// Towns are read from one file and their provinces from another. Without the second the message is
// shown, yet Cargar succeeds and the choice still works: the answer is "28079;MADRID;;" instead of
// "28079;MADRID;MADRID;".
TEST_F(PickersPrueba, TownsWithoutTheProvinceFileAnswerNoProvince) {
    ASSERT_TRUE(QFile::remove(anio() + "PROVINCIAS.TAB"));
    guion.esperarMensaje("No se encuentra el fichero de Provincias:");
    Picker p(ClasePicker::Muni);
    ASSERT_TRUE(p.Cargar());
    p.Aceptar(fila(p, "28079"));
    EXPECT_EQ(shell::RespuestaDialogo(), "28079;MADRID;;");
}

TEST_F(PickersPrueba, HeadingsMissingThisYearAreCopiedFromThePreviousYear) {
    ASSERT_TRUE(QFile::remove(anio() + "EPIGRAFE.TAB"));
    // The file exists only under 2023, so the list can be filled only through that folder. The
    // load also leaves a copy under 2024, which is checked below, and shows no message.
    poner("EPIGRAFE.TAB", "2023/");
    Picker p(ClasePicker::Epigrafe);
    p.setProperty("Tag", "Directa");
    p.setProperty("TextoPublico", "2");
    ASSERT_TRUE(p.Cargar());
    EXPECT_EQ(p.List1->item(0)->text(), "011  Doctores y Licenciados");
    EXPECT_TRUE(QFile::exists(anio() + "EPIGRAFE.TAB"));
    EXPECT_TRUE(guion.mostrados().empty());
}

TEST_F(PickersPrueba, FileNamesAreFoundWhateverTheirCase) {
    ASSERT_TRUE(QFile::rename(anio() + "EPIGRAFE.TAB", anio() + "epigrafe.tab"));
    EXPECT_EQ(textos(act::CargarEpigrafes("2")), QStringList{"011  Doctores y Licenciados"});
    EXPECT_TRUE(guion.mostrados().empty());
    // This check holds only where the file system tells capitals from small letters; elsewhere
    // both names reach the same file.
    EXPECT_FALSE(QFile::exists(anio() + "EPIGRAFE.TAB"));  // found, so nothing was copied
}

TEST_F(PickersPrueba, EscWritesNothingAndLeavesNoAnswer) {
    for (const char* nombre : {"TipoMUNI", "TipoADMON"}) {
        mnt::VentanaMnt llamada("Llamada", camposLlamada());
        shell::ponerRespuestaDialogo("de antes");
        // Set before the window is opened, because MostrarVentanaModal does not return until the
        // picker closes; the function runs in between, with the open picker as its argument.
        alAbrirseModal([](QWidget* w) {
            auto* p = qobject_cast<Picker*>(w);
            ASSERT_NE(p, nullptr);
            ASSERT_GT(p->List1->count(), 0);
            QTest::keyClick(p->List1, Qt::Key_Escape);
        });
        ASSERT_TRUE(mnt::MostrarVentanaModal(nombre, &llamada, {.tag = QString("D")}));
        for (int i : llamada.indicesCampos()) EXPECT_EQ(llamada.texto(i), "") << nombre << " " << i;
        EXPECT_FALSE(llamada.MarcaCambios());
        // Only the town picker answers through the dialog text, so only there must Esc have
        // cleared the old answer.
        if (QString(nombre) == "TipoMUNI") { EXPECT_EQ(shell::RespuestaDialogo(), ""); }
    }
}

TEST_F(PickersPrueba, ADoubleClickAcceptsTheItem) {
    mnt::VentanaMnt llamada("Llamada", camposLlamada());
    alAbrirseModal([](QWidget* w) {
        auto* p = qobject_cast<Picker*>(w);
        ASSERT_NE(p, nullptr);
        // value(0) gives a null pointer when nothing begins with the code, which the assertion
        // then catches before the item is used.
        QListWidgetItem* it = p->List1->findItems("28002", Qt::MatchStartsWith).value(0);
        ASSERT_NE(it, nullptr);
        const QPoint centro = p->List1->visualItemRect(it).center();
        // The mouse events go to the viewport, which is the widget that shows the items, and
        // visualItemRect is given in its coordinates. A plain click comes before the double one,
        // as with a real mouse.
        QTest::mouseClick(p->List1->viewport(), Qt::LeftButton, {}, centro);
        QTest::mouseDClick(p->List1->viewport(), Qt::LeftButton, {}, centro);
        // If the double click did not accept, the picker is closed by hand after noting the
        // failure; otherwise the modal call would never return and the test would hang.
        if (p->isVisible()) {
            ADD_FAILURE() << "el doble clic no aceptó";
            p->reject();
        }
    });
    ASSERT_TRUE(mnt::MostrarVentanaModal("TipoADMON", &llamada, {.tag = QString("D")}));
    EXPECT_EQ(llamada.texto(16), "28002");
    EXPECT_EQ(llamada.texto(17), "ADMINISTRACIÓN ARGANZUELA");
    EXPECT_EQ(llamada.texto(18), "MADRID");
}

}  // namespace
}  // namespace tesmira::pruebas
