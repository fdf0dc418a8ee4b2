/*
 * Tests the phone and e-mail book: how a phone number is cleaned, how people from three tables in
 * two databases become one sorted list, and how the window shows that list and opens a mail to the
 * chosen person. The databases are generated from the schema sources in a temporary home and
 * filled with rows picked for their odd names and numbers. The error reporter and the mailto links
 * are caught inside the process, so no dialog waits for a user and no mail program opens.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QDesktopServices>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <QUrlQuery>

#include "platform/db/basedatos.h"
#include "platform/db/fuente_esquema.h"
#include "shell/agenda.h"
#include "shell/ajustes.h"
#include "shell/errores.h"
#include "shell/hogar_temporal.h"
#include "support/dialogos_guion.h"

using namespace tesmira::shell;
using namespace tesmira::pruebas;
namespace db = tesmira::db;

// While it lives, mailto links opened through QDesktopServices arrive at abrir. Qt finds the slot
// by its name, so it needs Q_OBJECT and has to stay a public slot.
class EscritorioAgenda : public QObject {
    Q_OBJECT
public:
    EscritorioAgenda() { QDesktopServices::setUrlHandler(QStringLiteral("mailto"), this, "abrir"); }
    // Qt keeps only a pointer to the handler, so it has to be unregistered before the object goes.
    ~EscritorioAgenda() override { QDesktopServices::unsetUrlHandler(QStringLiteral("mailto")); }
    QList<QUrl> abiertos;
public slots:
    void abrir(const QUrl& url) { abiertos << url; }
};

// Blanks, brackets, dots and dashes are dropped while a plus sign stays: "+34 91-555" becomes
// "+3491555".
TEST(Agenda, TelefonoSinSeparadores) {
    const std::pair<const char*, const char*> casos[] = {
        {"(91) 555-12.34", "915551234"}, {"  600 11 22 33 ", "600112233"}, {"+34 91-555", "+3491555"},
        {"", ""}, {"   ", ""},
    };
    for (const auto& [entrada, salida] : casos)
        EXPECT_EQ(TelefonoAgenda(QString::fromLatin1(entrada)), QString::fromLatin1(salida)) << entrada;
}

namespace {

// The general and year databases, made from the schema sources, with a few rows.
class BasesAgenda {
public:
    // Both files have to be generated before they are opened. With conFilas false the tables exist
    // but hold no rows, as the empty book test needs.
    explicit BasesAgenda(const HogarTemporal& hogar, bool conFilas = true) {
        const QString esquemas = QStringLiteral(TESMIRA_SOURCE_DIR "/data/2024/schema/");
        db::generarBaseDatos(db::leerFuenteEsquema(esquemas + "GEN24.schema"), hogar.raiz() + "GEN24.MDB");
        db::generarBaseDatos(db::leerFuenteEsquema(esquemas + "QOR24.schema"), hogar.raiz() + "QOR24.MDB");
        gen = &ws.openDatabase(hogar.raiz() + "GEN24.MDB", "gen");
        apl = &ws.openDatabase(hogar.raiz() + "QOR24.MDB", "apl");
        if (!conFilas) return;
        const QString c = "INSERT INTO " + gen->table("Contribuyentes") +
                          " (Codigo, Apellido1, Apellido2, Nombre, Nif, Telefono, Email) VALUES (?, ?, ?, ?, ?, ?, ?)";
        gen->execute(c, {"A01", "ZAPATA", "RUIZ", "ANA", "11111111H", "(91) 555-12.34", "ana@ejemplo.es"});
        // A name of blanks only. This row and the second customer below must stay out of the book,
        // which is why eight inserted rows give a list of six.
        gen->execute(c, {"A02", " ", " ", " ", "22222222J", "1", "nadie@ejemplo.es"});
        // Lower case and an accent in the first letter test the sort order, and the blanks around
        // the phone test the cleaning.
        gen->execute(c, {"A03", "álvarez", "gil", "luis", "33333333P", " 600 11 22 33 ", ""});
        gen->execute(c, {"A04", "MURO", "SOLA", "EVA", "44444444A", "", "eva@ejemplo.es"});
        const QString cp = "INSERT INTO " + apl->table("ClientesProveedores") +
                           " (Codigo, Nombre, Nif, Telefono, Email) VALUES (?, ?, ?, ?, ?)";
        apl->execute(cp, {"A01", "BETA SL", "B00000000", "93.111.22.33", "beta@ejemplo.es"});
        apl->execute(cp, {"A01", "   ", "B11111111", "1", ""});
        const QString s = "INSERT INTO " + apl->table("Socios") +
                          " (Codigo, Apellido1, Apellido2, Nombre, Nif, Telefono, Email) VALUES (?, ?, ?, ?, ?, ?, ?)";
        apl->execute(s, {"A01", "MUÑOZ", "PEREZ", "JUAN", "55555555K", "(968)-12", "juan@ejemplo.es"});
        apl->execute(s, {"A01", "MUNOZ", "ABAD", "PIA", "66666666Q", "", ""});
    }
    db::Workspace ws;
    db::Database* gen = nullptr;
    db::Database* apl = nullptr;
};

// Reduces the rows to their names, so one comparison checks both who is listed and in what order.
QStringList nombres(const std::vector<FilaAgenda>& filas) {
    QStringList r;
    for (const auto& f : filas) r << f.nombre;
    return r;
}

}  // namespace

TEST(Agenda, TresTablasEnOrdenDeNombre) {
    HogarTemporal hogar;
    BasesAgenda bases(hogar);
    const auto filas = CargarRegistros(*bases.gen, *bases.apl);
    ASSERT_TRUE(filas.has_value());
    // The order ignores case and accents and mixes the three tables. By character code álvarez
    // would come last and MUÑOZ after MURO.
    EXPECT_EQ(nombres(*filas), (QStringList{QStringLiteral("álvarez gil luis"), "BETA SL", "MUNOZ ABAD PIA",
                                            QStringLiteral("MUÑOZ PEREZ JUAN"), "MURO SOLA EVA", "ZAPATA RUIZ ANA"}));
    const FilaAgenda& ana = filas->back();
    EXPECT_EQ(ana.nif, QStringLiteral("11111111H"));
    EXPECT_EQ(ana.telefono, QStringLiteral("915551234"));
    EXPECT_EQ(ana.email, QStringLiteral("ana@ejemplo.es"));
    EXPECT_EQ(ana.tipo, QStringLiteral("Contribuyentes"));
    EXPECT_EQ((*filas)[0].telefono, QStringLiteral("600112233"));
    EXPECT_EQ((*filas)[1].telefono, QStringLiteral("931112233"));
    EXPECT_EQ((*filas)[1].tipo, QStringLiteral("ClientesProveedores"));
    EXPECT_EQ((*filas)[3].telefono, QStringLiteral("96812"));
    EXPECT_EQ((*filas)[3].tipo, QStringLiteral("Socios"));
}

// A table that cannot be read goes to the error reporter under this window's
// name, and the book is given up.
TEST(Agenda, TablaQueNoSePuedeLeer) {
    HogarTemporal hogar;
    BasesAgenda bases(hogar);
    // The table is dropped after the data was written, so the first two tables can still be read
    // and only the third fails.
    bases.apl->deleteTable(QStringLiteral("Socios"));
    DialogosGuion guion;
    InstalarDialogos instalado(guion);
    QStringList vistos;
    // Runs when the error window is presented: it copies three labels and dismisses the window,
    // which would otherwise wait for a user.
    ponerObservadorPresentarError([&](PresentarError& v) {
        vistos << v.LbMsg[1]->text() << v.LbMsg[2]->text() << v.LbMsg[4]->text();
        v.reject();
    });
    const auto filas = CargarRegistros(*bases.gen, *bases.apl);
    // The observer refers to local variables, so it is removed before the test ends.
    ponerObservadorPresentarError(nullptr);
    EXPECT_FALSE(filas.has_value());
    // Three labels are noted per window, so three texts mean that the error was reported exactly
    // once.
    ASSERT_EQ(vistos.size(), 3);
    EXPECT_EQ(vistos[0], QStringLiteral("TelEmail"));
    EXPECT_EQ(vistos[1], QStringLiteral("CargarRegistros%()"));
    EXPECT_TRUE(vistos[2].startsWith(QStringLiteral("Fichero: Socios"))) << vistos[2].toStdString();
}

TEST(Agenda, VentanaYEmail) {
    HogarTemporal hogar;
    // The accent and the ampersand test the encoding of the mail subject: a bare & would end the
    // subject value in the link.
    ASSERT_TRUE(GrabarIni(FicheroIni, QString::fromLatin1(ini::kGeneral), QString::fromLatin1(ini::kNombreEmpresa),
                          QStringLiteral("Gestoría López & Hijos")));
    BasesAgenda bases(hogar);
    EscritorioAgenda escritorio;
    TelEmail ventana(*bases.gen, *bases.apl);
    EXPECT_EQ(ventana.windowTitle(), QStringLiteral("Lista de Teléfonos y Email"));
    int filas = -1;
    QStringList cabeceras;
    bool editable = true;
    // exec blocks until the window closes, so the checks are queued here and run once its event
    // loop starts.
    QTimer::singleShot(0, &ventana, [&] {
        filas = ventana.modelo().rowCount();
        for (int c = 0; c < ventana.modelo().columnCount(); ++c)
            cabeceras << ventana.modelo().headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
        editable = ventana.modelo().flags(ventana.modelo().index(0, 0)) & Qt::ItemIsEditable;
        // Row 5 is the last of the six. The selection has to come before the click, since the mail
        // goes to the current row.
        ventana.DbGrid->setCurrentIndex(ventana.modelo().index(5, 2));  // ZAPATA RUIZ ANA
        ventana.CmOp[1]->click();
        ventana.CmOp[2]->click();  // nothing to dial
        // Closes the window; without this click exec would not return.
        ventana.CmOp[0]->click();
    });
    EXPECT_EQ(ventana.exec(), QDialog::Rejected);
    EXPECT_EQ(filas, 6);
    EXPECT_EQ(cabeceras, (QStringList{"Apellidos y Nombre", "NIF", QStringLiteral("Teléfono"), "Email", "Tipo"}));
    EXPECT_FALSE(editable);
    // Three buttons were pressed but only the mail one opens a link.
    ASSERT_EQ(escritorio.abiertos.size(), 1);
    const QUrl& url = escritorio.abiertos[0];
    EXPECT_EQ(url.path(), QStringLiteral("ana@ejemplo.es"));
    EXPECT_EQ(QUrlQuery(url).queryItemValue(QStringLiteral("subject"), QUrl::FullyDecoded),
              QStringLiteral("De Gestoría López & Hijos"));
}

// With no rows to show, the window has to end by itself with Rejected. seguia turns true only if
// the window is still visible when the guard fires after 2000 ms.
TEST(Agenda, SinNadieLaVentanaSeCierraSola) {
    HogarTemporal hogar;
    BasesAgenda bases(hogar, false);
    TelEmail ventana(*bases.gen, *bases.apl);
    bool seguia = false;
    QTimer cierre;
    cierre.setSingleShot(true);
    QObject::connect(&cierre, &QTimer::timeout, &ventana, [&] {
        seguia = ventana.isVisible();
        ventana.reject();
    });
    cierre.start(2000);  // only a guard against a window that would stay
    EXPECT_EQ(ventana.exec(), QDialog::Rejected);
    EXPECT_FALSE(seguia);
}

#include "agenda_test.moc"
