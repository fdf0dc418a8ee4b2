/*
 * Checks the dialogs that ask for a taxpayer, period, partner or activity, and the plain rule
 * functions beside them. The TEST cases call the rules alone, with no window or database. The
 * TEST_F cases put rows into a data folder, share the open databases and recordsets through
 * globals, show a dialog and drive it with key events and clicks. Messages must be scripted in
 * `guion` before the step that raises them. An answer comes back as one string, from the dialog or
 * from the shell's return value, and the last code is kept in the settings, where a later dialog
 * picks it up.
 */
#include <functional>

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>

#include "maintenance/brw_mnt.h"
#include "maintenance/consultas.h"
#include "maintenance/seleccion.h"
#include "maintenance/validaciones.h"
#include "shell/ajustes.h"
#include "shell/bases_datos.h"
#include "shell/estado_dialogos.h"
#include "shell/hogar_temporal.h"
#include "shell/opciones.h"
#include "support/datos_prueba.h"
#include "support/dialogos_guion.h"

using namespace tesmira;
using namespace tesmira::mnt;
using tesmira::pruebas::DatosPrueba;
using tesmira::pruebas::DialogosGuion;
using tesmira::pruebas::InstalarDialogos;

namespace {

// Delivers the event at once, without needing focus and without running the event loop: the
// handlers have finished on return, but timers and posted events are still pending.
void tecla(QWidget* w, int k, Qt::KeyboardModifiers m = Qt::NoModifier) {
    QKeyEvent e(QEvent::KeyPress, k, m);
    QCoreApplication::sendEvent(w, &e);
}

// SelecCodigo and SelecSocio leave an accepted code in this setting, and a later dialog can fill
// its code box from it.
QString ultimoCodigo() {
    return shell::LeerIni(shell::FicheroIni, QStringLiteral("General"), QStringLiteral("UltimoCodigoQOR"));
}

// Taxpayers: A01 quarterly, M01 monthly, S01 a civil partnership with two
// partners, S02 one without partners, S03 another one with a partner.
class SeleccionTest : public ::testing::Test {
protected:
    void SetUp() override {
        db::Database& gen = datos.gen();
        struct C {
            const char *codigo, *mensual, *civil;
        };
        for (const C c : {C{"A01", "No", "No"}, C{"M01", "Sí", "No"}, C{"S01", "No", "Sí"}, C{"S02", "No", "Sí"},
                          C{"S03", " ", "Sí"}})
            gen.execute(QStringLiteral("INSERT INTO ") + gen.table(QStringLiteral("Contribuyentes")) +
                            QStringLiteral(" (Codigo, Apellido1, IVAMensual, SociedadCivil, Apl1) VALUES (?, 'X', ?, ?, 1)"),
                        {QString::fromLatin1(c.codigo), QString::fromUtf8(c.mensual), QString::fromUtf8(c.civil)});
        struct S {
            const char *codigo, *nif, *fecha;
        };
        // S01's partners go in with the higher Nif first, so the tests can tell its first partner,
        // 22222222J, from the one with the lowest Nif.
        for (const S s : {S{"S01", "22222222J", "02-02-2031"}, S{"S01", "11111111H", "01-01-2030"},
                          S{"S03", "33333333P", "03-03-2033"}})
            datos.apl().execute(QStringLiteral("INSERT INTO ") + datos.apl().table(QStringLiteral("Socios")) +
                                    QStringLiteral(" (Codigo, Nif, FechaValidezNIF) VALUES (?, ?, ?)"),
                                {QString::fromLatin1(s.codigo), QString::fromLatin1(s.nif), QString::fromLatin1(s.fecha)});
        // Opened once the rows are in. They are members because their addresses are handed over
        // below, so they have to live as long as a dialog may use them.
        rsContribuyentes = gen.openTable(QStringLiteral("Contribuyentes"), QStringLiteral("Principal"));
        rsSocios = datos.apl().openTable(QStringLiteral("Socios"), QStringLiteral("Principal"));
        ponerBasesDatosMnt({&gen, &datos.apl(), &rsContribuyentes, &rsSocios});
        shell::DbGen = &gen;
        shell::DbApl = &datos.apl();
        shell::DbLegal = &datos.legal();
    }
    // The globals point to members of this fixture, so they are emptied before those members are
    // destroyed. The last call undoes the taxpayer counter that a test puts into the options
    // environment.
    void TearDown() override {
        ponerBasesDatosMnt({});
        shell::DbGen = shell::DbApl = shell::DbLegal = nullptr;
        shell::limpiarValorRetorno();
        shell::restablecerEntornoOpciones();
    }

    template <class D>
    void mostrar(D& d) {
        d.show();
        QCoreApplication::processEvents();
    }

    // The order of the members matters: the script precedes its installation, and `datos` precedes
    // the recordsets, which are therefore destroyed before the databases they read.
    pruebas::HogarTemporal hogar;
    DatosPrueba datos;
    db::Recordset rsContribuyentes;
    db::Recordset rsSocios;
    DialogosGuion guion;
    InstalarDialogos instalado{guion};
};

}  // namespace

TEST(ReglasSeleccion, PeriodoPorModeloYDeclarante) {
    struct Caso {
        const char *modelo, *periodo, *mensual, *queda, *error;
    };
    const char* kTrimestre = "- El valor del período ha de ser  1, 2, 3 ó 4.";
    const char* kMes = "- El valor del mes ha de ser 1 a 12.";
    // For a monthly declarant 303, 115 and 349 take a two-digit month: "3" becomes "03", " 7"
    // becomes "07", and an empty one becomes "00", which is refused. 111 stays quarterly even
    // then, so "4" passes and "03" fails. 310 and 370 have no period 4. " 2 " passes with its
    // blanks kept. Without monthly returns 303 accepts "A", which 111 refuses.
    const Caso casos[] = {
        {"303", "3", "Sí", "03", ""},        {"303", "13", "Sí", "13", kMes},      {"303", "12", "Sí", "12", ""},
        {"303", "A", "Sí", "0A", kMes},      {"115", "", "Sí", "00", kMes},        {"349", " 7", "Sí", "07", ""},
        {"303", "A", "No", "A", ""},         {"303", "A", "", "A", ""},            {"340", "4", "No", "4", ""},
        {"110", "5", "No", "5", kTrimestre}, {"111", "A", "No", "A", kTrimestre}, {"111", "4", "Sí", "4", ""},
        {"111", "03", "Sí", "03", kTrimestre}, {"310", "4", "No", "4", "- El 4º período no existe para este modelo."},
        {"370", "4", "No", "4", "- El 4º período no existe para este modelo."},   {"370", "3", "No", "3", ""},
        {"202", " 2 ", "No", " 2 ", ""},     {"202", "0", "No", "0", kTrimestre},
    };
    for (const Caso& c : casos) {
        const PeriodoComprobado p = ComprobarPeriodo(QString::fromLatin1(c.modelo), QString::fromLatin1(c.periodo),
                                                     QString::fromUtf8(c.mensual));
        EXPECT_EQ(p.periodo, QString::fromLatin1(c.queda)) << c.modelo << " " << c.periodo << " " << c.mensual;
        EXPECT_EQ(p.error, QString::fromUtf8(c.error)) << c.modelo << " " << c.periodo << " " << c.mensual;
    }
    // One character unless the declarant is monthly; a null value counts as not monthly.
    EXPECT_EQ(LongitudPeriodo349(QString()), 1);
    EXPECT_EQ(LongitudPeriodo349(QStringLiteral(" No ")), 1);
    EXPECT_EQ(LongitudPeriodo349(QStringLiteral("Sí")), 2);
    for (const char* t : {"1", "2", "3", "4"}) EXPECT_EQ(ComprobarTrimestre(QString::fromLatin1(t)), QString()) << t;
    for (const char* t : {"", "0", "5", "A"})
        EXPECT_EQ(ComprobarTrimestre(QString::fromLatin1(t)), QStringLiteral("- El valor del trimestre ha de ser  1,2,3 ó 4."))
            << t;
}

// The state of the box follows from the tag: "A" hides it, "4" disables it, and "" or "1" leave it
// open for typing. With `cambio`, T311 gives "1" instead of "4", so its quarter can be typed.
TEST(ReglasSeleccion, TagQuePoneElPanelYCajaDePeriodo) {
    struct Caso {
        const char* etiqueta;
        bool cambio;
        const char* tag;
        CajaPeriodo caja;
    };
    for (const Caso c : {Caso{"T303", false, "", CajaPeriodo::Visible}, Caso{"T311", false, "4", CajaPeriodo::Deshabilitada},
                         Caso{"T371", false, "4", CajaPeriodo::Deshabilitada}, Caso{"A390", false, "A", CajaPeriodo::Oculta},
                         Caso{"A01", true, "A", CajaPeriodo::Oculta}, Caso{"T311", true, "1", CajaPeriodo::Visible},
                         Caso{"T130", false, "", CajaPeriodo::Visible}}) {
        const QString tag = TagSeleccionImpreso(QString::fromLatin1(c.etiqueta), c.cambio);
        EXPECT_EQ(tag, QString::fromLatin1(c.tag)) << c.etiqueta << c.cambio;
        EXPECT_EQ(EstadoCajaPeriodo(tag), c.caja) << c.etiqueta << c.cambio;
    }
    EXPECT_TRUE(PideSocio(QStringLiteral("130")));
    EXPECT_TRUE(PideSocio(QStringLiteral("131")));
    EXPECT_FALSE(PideSocio(QStringLiteral("303")));
}

// The partner answer pads the company to nine characters, so "S01" gets six blanks and "ABCDEFGHI"
// none, while the code answer keeps the code as given, trailing blank included. The first letter
// is S when a partner answers and E otherwise.
TEST(ReglasSeleccion, RespuestasYLineasDeActividades) {
    EXPECT_EQ(RespuestaSelecCodigo(QStringLiteral("A"), QStringLiteral("A01 ")), QStringLiteral("E,A,A01 "));
    EXPECT_EQ(RespuestaSelecSocio(true, QStringLiteral("2"), QStringLiteral("S01"), QStringLiteral("1H"),
                                  QStringLiteral("01-01-2030")),
              QStringLiteral("S,2,S01      ,1H,01-01-2030"));
    EXPECT_EQ(RespuestaSelecSocio(false, QStringLiteral("A"), QStringLiteral("ABCDEFGHI"),
                                  QStringLiteral("(no es Soc.Civil)"), QString()),
              QStringLiteral("E,A,ABCDEFGHI,(no es Soc.Civil),"));
    // With "BI" the flag goes in front as 1 or 0; with no tag it is dropped.
    EXPECT_EQ(RespuestaSelecUnCodigo(QStringLiteral("BI"), true, QStringLiteral("A01")), QStringLiteral("1|A01"));
    EXPECT_EQ(RespuestaSelecUnCodigo(QStringLiteral("BI"), false, QStringLiteral("A01")), QStringLiteral("0|A01"));
    EXPECT_EQ(RespuestaSelecUnCodigo(QString(), true, QStringLiteral("A01")), QStringLiteral("A01"));

    // The tag is read in groups of three: code, description, counter. The trailing 999|SIN lacks
    // its counter and is dropped, which leaves three. In the line the code fills eight characters
    // plus two blanks: 6591 gets six blanks, and 861.12345 further down is cut to 861.1234.
    const auto v = ActividadesDeTag(QStringLiteral("6591|COMERCIO|7|861.1234|ALQUILER|12|722|TRANSPORTE|3|999|SIN"));
    ASSERT_EQ(v.size(), 3u);
    EXPECT_EQ(v[0].linea, QStringLiteral("6591      COMERCIO"));
    EXPECT_EQ(v[1].linea, QStringLiteral("861.1234  ALQUILER"));
    EXPECT_EQ(v[2].linea, QStringLiteral("722       TRANSPORTE"));
    EXPECT_EQ(v[1].contador, QStringLiteral("12"));
    EXPECT_EQ(ActividadesDeTag(QStringLiteral("861.12345|LARGO|1"))[0].linea, QStringLiteral("861.1234  LARGO"));
    EXPECT_TRUE(ActividadesDeTag(QString()).empty());
    QStringList muchas;
    for (int i = 0; i < 60; ++i) muchas << QStringLiteral("E%1").arg(i) << QStringLiteral("D") << QString::number(i);
    EXPECT_EQ(ActividadesDeTag(muchas.join(QLatin1Char('|'))).size(), 60u);
}

TEST_F(SeleccionTest, SelecCodigoPeriodosYAvisos) {
    struct Caso {
        const char *tag, *modelo, *codigo, *periodo, *respuesta, *linea;
    };
    // A null `periodo` means that the tag already fixes the period and none is typed; a null
    // `respuesta` means a refusal with `linea` as its single line. The last two cases show that a
    // bad code is told alone, whatever the period.
    const Caso casos[] = {
        {"A", "390", "A01", nullptr, "E,A,A01", nullptr},
        {"4", "311", "A01", nullptr, "E,4,A01", nullptr},
        {"", "303", "M01", "3", "E,03,M01", nullptr},
        {"", "303", "A01", "A", "E,A,A01", nullptr},
        {"1", "130", "A01", "2", "E,2,A01", nullptr},
        {"", "303", "M01", "13", nullptr, "- El valor del mes ha de ser 1 a 12."},
        {"", "111", "A01", "A", nullptr, "- El valor del período ha de ser  1, 2, 3 ó 4."},
        {"", "310", "A01", "4", nullptr, "- El 4º período no existe para este modelo."},
        {"", "303", " ", "13", nullptr, "- Se ha de informar un Código."},
        {"", "303", "ZZ", "13", nullptr, "- No existe el código ZZ."},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.modelo) + " " + c.codigo);
        SelecCodigo d;
        d.setTag(QString::fromLatin1(c.tag));
        d.Modelo = QString::fromLatin1(c.modelo);
        mostrar(d);
        d.Cmp[0]->setText(QString::fromLatin1(c.codigo));
        if (c.periodo) {
            // setText() also works on a hidden or disabled box, so the test first makes sure that
            // a user could type there.
            ASSERT_TRUE(d.Cmp[1]->isEnabled() && !d.Cmp[1]->isHidden());
            d.Cmp[1]->setText(QString::fromLatin1(c.periodo));
        } else {
            // The box already holds the tag, visible with "4" and hidden with "A", and the answer
            // carries that same period.
            EXPECT_EQ(d.Cmp[1]->text(), QString::fromLatin1(c.tag));
            EXPECT_EQ(d.Cmp[1]->isHidden(), QString::fromLatin1(c.tag) == QLatin1String("A"));
            EXPECT_EQ(d.Lb[1]->isHidden(), d.Cmp[1]->isHidden());
        }
        if (c.linea) guion.esperarMensaje(QString::fromUtf8(c.linea));
        // Enter in the period box; with no period to type, in the code box.
        tecla(c.periodo ? d.Cmp[1] : d.Cmp[0], Qt::Key_Return);
        if (c.respuesta) {
            EXPECT_EQ(d.Seleccion(), QString::fromLatin1(c.respuesta));
            EXPECT_EQ(d.result(), QDialog::Accepted);
            EXPECT_EQ(ultimoCodigo(), QString::fromLatin1(c.codigo));
        } else {
            ASSERT_FALSE(guion.mostrados().empty());
            const auto& m = guion.mostrados().back();
            EXPECT_EQ(m.titulo, QStringLiteral("Validaciones"));
            EXPECT_EQ(m.texto, TextoValidaciones({QString::fromUtf8(c.linea)}));
            EXPECT_EQ(d.Seleccion(), QString());
            EXPECT_TRUE(d.isVisible());
        }
    }
    // The last accepted code comes back the next time.
    SelecCodigo otra;
    // A01 was last accepted in the 130 case; the refusals after it, with M01 and ZZ among them,
    // did not replace it.
    otra.Modelo = QStringLiteral("184");
    otra.setTag(QStringLiteral("A"));
    mostrar(otra);
    EXPECT_EQ(otra.Cmp[0]->text(), QStringLiteral("A01"));
    EXPECT_TRUE(otra.ParaPanel184());
    otra.CmOp[0]->click();
    EXPECT_EQ(otra.Seleccion(), QString());
    EXPECT_EQ(otra.result(), QDialog::Rejected);
}

// Enter in the code box just moves on while the period box can be typed in: the dialog is not
// accepted, and the list icon goes away with the focus.
TEST_F(SeleccionTest, SelecCodigoIntroPasaAlPeriodoYCtrlLAbreLaLista) {
    SelecCodigo d;
    d.Modelo = QStringLiteral("303");
    mostrar(d);
    QApplication::setActiveWindow(&d);
    d.Cmp[0]->setFocus();
    QCoreApplication::processEvents();
    EXPECT_FALSE(d.ImBrw->isHidden());
    EXPECT_FALSE(d.ShCmp->isHidden());
    tecla(d.Cmp[0], Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_EQ(QApplication::focusWidget(), d.Cmp[1]);
    EXPECT_TRUE(d.ImBrw->isHidden());
    EXPECT_EQ(d.result(), 0);

    // Ctrl+L in the code box: the taxpayer list, whose pick goes into the box.
    shell::entornoOpciones().contarContribuyentes = [] { return 5L; };
    QObject contexto;
    bool visto = false;
    // The list runs its own event loop, so the pick is queued first and runs once the list is up,
    // taking the second row, M01. Sending a key does not run the loop by itself, so the timer is
    // still waiting after the Ctrl+L in the period box; `visto` would be true there if that key
    // had opened a window.
    QTimer::singleShot(0, &contexto, [&] {
        auto* brw = qobject_cast<BrwMnt*>(QApplication::activeModalWidget());
        visto = brw != nullptr;
        if (!brw) return;
        brw->situarEn(1);
        brw->RetornaValor();
    });
    tecla(d.Cmp[1], Qt::Key_L, Qt::ControlModifier);  // nothing in the period box
    EXPECT_FALSE(visto);
    tecla(d.Cmp[0], Qt::Key_L, Qt::ControlModifier);
    EXPECT_TRUE(visto);
    EXPECT_EQ(d.Cmp[0]->text(), QStringLiteral("M01"));
}

TEST_F(SeleccionTest, SelecSocioEmpresaSocioYTrimestre) {
    struct Caso {
        const char *tag, *empresa, *socio, *trimestre;
        std::vector<const char*> alIntro;    // told when Enter checks the company
        std::vector<const char*> alAceptar;  // told by "&Aceptar" (company check, then validation)
        const char* respuesta;
    };
    // With no partner typed, S01 answers with its first one and that partner's date; typing
    // 11111111H brings the date of that one. A01 is no civil partnership and S02 has no partners,
    // so both answer with E, S02 after a message but without a refusal. 33333333P is a partner of
    // S03, so S01 refuses it. Tags "A" and "4" supply the quarter.
    const Caso casos[] = {
        {"", "A01", nullptr, "1", {}, {}, "E,1,A01      ,(no es Soc.Civil),"},
        {"", "S01", nullptr, "2", {}, {}, "S,2,S01      ,22222222J,02-02-2031"},
        {"", "S01", "11111111H", "3", {}, {}, "S,3,S01      ,11111111H,01-01-2030"},
        {"A", "S01", nullptr, nullptr, {}, {}, "S,A,S01      ,22222222J,02-02-2031"},
        {"4", "S03", nullptr, nullptr, {}, {}, "S,4,S03      ,33333333P,03-03-2033"},
        {"", "S02", nullptr, "1", {"No existen socios de la empresa S02"}, {"No existen socios de la empresa S02"},
         "E,1,S02      ,,"},
        {"", "S01", "33333333P", "1", {}, {"- No existe el socio 33333333P de la empresa S01."}, nullptr},
        {"", "S01", nullptr, "5", {}, {"- El valor del trimestre ha de ser  1,2,3 ó 4."}, nullptr},
        {"", "ZZ", nullptr, "1", {"No existe la empresa ZZ"}, {"No existe la empresa ZZ", "- No existe la empresa ZZ."},
         nullptr},
        {"", "", nullptr, "1", {"No existe la empresa "}, {"No existe la empresa ", "- Se ha de informar una empresa."},
         nullptr},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.empresa) + " " + (c.socio ? c.socio : "-"));
        SelecSocio d;
        d.setTag(QString::fromLatin1(c.tag));
        mostrar(d);
        d.Cmp[0]->setText(QString::fromLatin1(c.empresa));
        for (const char* a : c.alIntro) guion.esperarMensaje(QString::fromUtf8(a));
        tecla(d.Cmp[0], Qt::Key_Return);
        EXPECT_EQ(guion.pendientes(), 0);
        // Typed after Enter, whose check puts the first partner in the box. The check that
        // "&Aceptar" repeats leaves a typed partner alone, as the 11111111H case shows.
        if (c.socio) d.Cmp[1]->setText(QString::fromLatin1(c.socio));
        if (c.trimestre) d.Cmp[2]->setText(QString::fromLatin1(c.trimestre));
        for (const char* a : c.alAceptar) guion.esperarMensaje(QString::fromUtf8(a));
        d.CmOp[1]->click();
        EXPECT_EQ(guion.pendientes(), 0);
        EXPECT_EQ(d.Seleccion(), c.respuesta ? QString::fromLatin1(c.respuesta) : QString());
        EXPECT_EQ(d.result() == QDialog::Accepted, c.respuesta != nullptr);
        if (c.respuesta) {
            EXPECT_EQ(ultimoCodigo(), QString::fromLatin1(c.empresa));
        }
    }
}

TEST_F(SeleccionTest, SelecSocioCajasSegunElTagYElIcono) {
    SelecSocio d;
    d.setTag(QStringLiteral("4"));
    mostrar(d);
    EXPECT_EQ(d.Cmp[2]->text(), QStringLiteral("4"));
    EXPECT_FALSE(d.Cmp[2]->isEnabled());
    QApplication::setActiveWindow(&d);
    d.Cmp[0]->setText(QStringLiteral("A01"));
    int k = Qt::Key_Return;
    // The key goes in by reference: it keeps its value for a company that exists and becomes 0 for
    // one that does not.
    d.ComprobarEmpresa(k);
    // This notice is the text of the partner box itself, so it ends up in the answer, as in the
    // A01 case of the test above.
    EXPECT_EQ(d.Cmp[1]->text(), QStringLiteral("(no es Soc.Civil)"));
    EXPECT_FALSE(d.Cmp[1]->isEnabled());
    EXPECT_FALSE(d.Lb[1]->isEnabled());
    EXPECT_EQ(k, Qt::Key_Return);
    // The icon follows the company box.
    d.Cmp[0]->setFocus();
    QCoreApplication::processEvents();
    EXPECT_FALSE(d.ImBrw->isHidden());
    // QRect::right() is the last pixel inside the box, so + 1 reaches its outer edge and 3 is the
    // gap.
    EXPECT_EQ(d.ImBrw->x(), d.Cmp[0]->geometry().right() + 1 + 3);
    // Another company: the partner box takes its first partner.
    d.Cmp[0]->setText(QStringLiteral("S01"));
    d.ComprobarEmpresa(k);
    EXPECT_TRUE(d.Cmp[1]->isEnabled());
    EXPECT_EQ(d.Cmp[1]->text(), QStringLiteral("22222222J"));
    // A company that does not exist: told at once, partner box off, key dropped.
    guion.esperarMensaje(QStringLiteral("No existe la empresa QQ"));
    d.Cmp[0]->setText(QStringLiteral("QQ"));
    d.ComprobarEmpresa(k);
    EXPECT_EQ(k, 0);
    EXPECT_FALSE(d.Cmp[1]->isEnabled());
    EXPECT_EQ(d.Cmp[1]->text(), QString());
}

TEST_F(SeleccionTest, SelecUnCodigoLibroDeBienesYCodigoSolo) {
    shell::GrabarIni(shell::FicheroIni, QStringLiteral("General"), QStringLiteral("UltimoCodigoQOR"),
                     QStringLiteral("S01"));
    {
        SelecUnCodigo d;
        d.setTag(QStringLiteral("BI"));
        mostrar(d);
        EXPECT_EQ(d.Cmp[0]->text(), QStringLiteral("S01"));
        EXPECT_TRUE(d.ChExcel->isChecked());
        EXPECT_FALSE(d.ChExcel->isHidden());
        tecla(d.Cmp[0], Qt::Key_Return);
        EXPECT_EQ(shell::ValorRetorno().toString(), QStringLiteral("1|S01"));
    }
    // The answer outlives the dialog that gave it, so without this the next block could pass on an
    // old one.
    shell::limpiarValorRetorno();
    {
        SelecUnCodigo d;
        d.setTag(QStringLiteral("BI"));
        mostrar(d);
        d.ChExcel->setChecked(false);
        d.Cmp[0]->setText(QStringLiteral("A01"));
        d.CmOp[1]->click();
        EXPECT_EQ(shell::ValorRetorno().toString(), QStringLiteral("0|A01"));
    }
    shell::limpiarValorRetorno();
    {
        SelecUnCodigo d;
        // Without a tag the box starts empty although S01 is stored, the check box is hidden and
        // the answer is the bare code.
        mostrar(d);
        EXPECT_EQ(d.Cmp[0]->text(), QString());
        EXPECT_TRUE(d.ChExcel->isHidden());
        d.Cmp[0]->setText(QStringLiteral("ZZ"));
        guion.esperarMensaje(QStringLiteral("- No existe el código ZZ."));
        d.CmOp[1]->click();
        EXPECT_TRUE(d.isVisible());
        EXPECT_EQ(shell::ValorRetorno().toString(), QString());
        d.Cmp[0]->setText(QStringLiteral("M01"));
        d.CmOp[1]->click();
        EXPECT_EQ(shell::ValorRetorno().toString(), QStringLiteral("M01"));
    }
    shell::limpiarValorRetorno();
    {
        // A01 and M01 were accepted in the blocks above, yet the setting still holds S01 at the
        // end: this dialog reads the last code under "BI" but does not store the one it accepts.
        SelecUnCodigo d;
        d.setTag(QStringLiteral("BI"));
        mostrar(d);
        d.CmOp[0]->click();
        EXPECT_EQ(d.result(), QDialog::Rejected);
        EXPECT_EQ(shell::ValorRetorno().toString(), QString());
        // Cancelling never touched the settings.
        EXPECT_EQ(ultimoCodigo(), QStringLiteral("S01"));
    }
}

// The answer is the counter of the highlighted activity, not its row: rows 0, 1 and 2 stand for 7,
// 12 and 3. Row 0 is highlighted from the start, so closing at once answers 7.
TEST_F(SeleccionTest, SelecIvaContestaConLaActividadResaltada) {
    const QString tag = QStringLiteral("6591|COMERCIO|7|861.1|ALQUILER|12|722|TRANSPORTE|3");
    {
        SelecIVA d(tag);
        mostrar(d);
        ASSERT_EQ(d.LsLimites->count(), 3);
        EXPECT_TRUE(d.LsLimites->isEnabled());
        EXPECT_EQ(d.LsLimites->item(1)->text(), QStringLiteral("861.1     ALQUILER"));
        EXPECT_EQ(d.LsLimites->currentRow(), 0);
        d.close();  // the close box answers too
        EXPECT_EQ(d.ActividadIva(), QStringLiteral("7"));
    }
    {
        SelecIVA d(tag);
        mostrar(d);
        d.LsLimites->setCurrentRow(2);
        d.CmOp[0]->click();
        EXPECT_FALSE(d.CmOp[0]->isEnabled());
        EXPECT_EQ(d.ActividadIva(), QStringLiteral("3"));
    }
    QObject contexto;
    // SeleccionarActividadIva does not return until its dialog has ended, so the step that answers
    // it has to be queued before the call.
    QTimer::singleShot(0, &contexto, [] {
        auto* d = qobject_cast<SelecIVA*>(QApplication::activeModalWidget());
        if (!d) return;
        d->LsLimites->setCurrentRow(1);
        tecla(d->LsLimites, Qt::Key_Return);  // the default button
    });
    EXPECT_EQ(SeleccionarActividadIva(tag), QStringLiteral("12"));
}
