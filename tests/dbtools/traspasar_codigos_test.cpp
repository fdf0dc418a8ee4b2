/*
 * Drives the code-transfer windows end to end against temporary databases: exporting codes to .QOR
 * files, importing them back, and choosing which files to import. The base fixture builds a fresh
 * data folder, opens the databases and installs a scripted dialog object, so a test queues its
 * expected messages and answers before triggering the action that shows them. The import fixture
 * then exports two codes and alters their rows in the databases, which makes a successful import
 * visible as restored values and a rejected one as unchanged values. Most import tests damage the
 * exported file, run the import, and compare full snapshots of the affected codes taken before and
 * after.
 */
#include "dbtools/traspasar_codigos.h"

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QBuffer>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include "dbtools/contribuyente_completo.h"
#include "dbtools/fichero_traspaso.h"
#include "dbtools/traspaso_codigos.h"
#include "dbtools/ventanas_bd.h"
#include "listings/limites_cod.h"
#include "platform/text/codec.h"
#include "shell/ajustes.h"
#include "shell/bases_datos.h"
#include "shell/errores.h"
#include "shell/estado_dialogos.h"
#include "shell/hogar_temporal.h"
#include "shell/menus.h"
#include "shell/opciones.h"
#include "support/dialogos_guion.h"

using namespace tesmira;
using namespace tesmira::dbtools;
using tesmira::pruebas::DialogosGuion;
using tesmira::pruebas::HogarTemporal;
using tesmira::pruebas::InstalarDialogos;
using tesmira::pruebas::Respuesta;
using tesmira::pruebas::insertar;

namespace {

const QString kFin = QStringLiteral("El proceso ha finalizado correctamente.");
const QString kFinSinA01 = QStringLiteral("El proceso ha finalizado.\r\rNo se han importado los códigos: A01");

// Reads raw bytes without text translation, so the CR LF endings that the import tests depend on
// stay intact. A file that cannot be opened comes back as an empty array.
QByteArray leer(const QString& ruta) {
    QFile f(ruta);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}
// Replaces the whole file, and the QFile destructor closes it before the importer reads it. The
// ASSERT leaves only this helper, so a failed open is reported but the calling test goes on.
void grabar(const QString& ruta, const QByteArray& b) {
    QFile f(ruta);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(b);
}

// Runs `paso` on the next modal window of type T once it is up.
template <class T>
void alAparecer(std::function<void(T&)> paso) {
    // The timer lives on the heap because it must outlast this call: the caller arms it first and
    // then triggers the modal window, whose nested event loop is what lets the timer fire.
    auto* reloj = new QTimer;
    reloj->setInterval(10);
    QObject::connect(reloj, &QTimer::timeout, [reloj, paso] {
        // With no modal window, or one of another type, the cast gives null and the timer simply
        // tries again 10 ms later.
        auto* v = qobject_cast<T*>(QApplication::activeModalWidget());
        if (!v || !v->isVisible()) return;
        // Stopped before the step runs, since a step may spin the event loop itself
        // (QTest::qWaitFor does) and a live timer would then start it a second time. Deletion is
        // deferred because this lambda runs inside the timer's own signal.
        reloj->stop();
        reloj->deleteLater();
        paso(*v);
    });
    reloj->start();
}

// Every row of the code in the fifteen tables (Liquidaciones by "E" + code).
std::vector<pruebas::Filas> todo(const QString& codigo) {
    std::vector<pruebas::Filas> r;
    for (const QString& t : TablasTraspaso()) {
        // Each table belongs to one of the two databases, so the right one is looked up per table.
        // Results follow the order of TablasTraspaso, which lets two snapshots be compared by
        // position.
        db::Database& bd = BaseDeTabla(*shell::DbGen, *shell::DbApl, t);
        r.push_back(pruebas::filasDe(bd, t, t == "Liquidaciones" ? "E" + codigo : codigo));
    }
    return r;
}
bool iguales(const std::vector<pruebas::Filas>& a, const std::vector<pruebas::Filas>& b) {
    if (a.size() != b.size()) return false;
    for (size_t t = 0; t < a.size(); ++t) {
        if (a[t].size() != b[t].size()) return false;
        for (size_t i = 0; i < a[t].size(); ++i)
            for (size_t j = 0; j < a[t][i].size(); ++j)
                if (a[t][i][j] != b[t][i][j]) return false;
    }
    return true;
}
QString apellido(const QString& codigo) {
    db::Recordset rs = shell::DbGen->openRecordset("SELECT Apellido1 FROM gen.Contribuyentes WHERE Codigo = ?", {codigo},
                                                   db::RecordsetType::Snapshot);
    // A code with no row gives an empty string, which cannot be mistaken for any of the surnames
    // the tests expect.
    return rs.eof() ? QString() : rs.value(0).toString();
}

class VentanasTraspaso : public ::testing::Test {
protected:
    // The paths must be set before the data folder is created and the databases opened, and
    // AbrirBDs reports success as -1. The folder saved in the ini is the one the windows later
    // propose: as destination when exporting, as origin when importing.
    void SetUp() override {
        shell::PathAplicacion = hogar.programa();
        shell::PathDatos = hogar.raiz() + "Datos/";
        ASSERT_TRUE(shell::CrearPathDatos(shell::PathDatos));
        ASSERT_EQ(shell::AbrirBDs(), -1);
        carpeta = hogar.raiz() + "QOR/";
        QDir().mkpath(carpeta);
        shell::GrabarIni(shell::FicheroIni, "General", "PathTraspasos", carpeta);
        // Counts each error window and rejects it at once, so an unexpected one shows up in
        // `errores` instead of leaving the test waiting for a user.
        shell::ponerObservadorPresentarError([this](shell::PresentarError& v) {
            ++errores;
            v.reject();
        });
    }
    void TearDown() override {
        // The observer captures this fixture, so it has to be removed before the fixture is
        // destroyed.
        shell::ponerObservadorPresentarError(nullptr);
        shell::CerrarBDs();
        shell::CerrarBDTemp();
    }
    // Opens the window for export ("E") or import ("I"). Modo and verFichero are set before
    // show(), and the wait for the button caption ensures the window has finished preparing itself
    // before a test touches its fields.
    std::unique_ptr<TraspasarCodigos> abrir(const QString& modo) {
        auto v = std::make_unique<TraspasarCodigos>();
        v->Modo = modo;
        // Stands in for the report viewer: the text is decoded from Windows-1252 and kept in
        // `informes`, and true is returned as if the file had been shown.
        v->verFichero = [this](const QString& r) {
            informes << texto::desdeWindows1252(leer(r));
            return true;
        };
        v->show();
        EXPECT_TRUE(QTest::qWaitFor([&] { return v->CmOp[1]->text() == "Sele&ccionar..."; }));
        return v;
    }
    HogarTemporal hogar;
    DialogosGuion guion;
    // Holds a reference to `guion`, so it must be declared after it; members are destroyed in
    // reverse order, which removes the installed dialogs before the script goes away.
    InstalarDialogos instalado{guion};
    QString carpeta;
    int errores = 0;
    QStringList informes;
};

TEST_F(VentanasTraspaso, ExportarConLimitesDesdeLaVentana) {
    for (const char* c : {"A01", "A02", "A03"})
        insertar(*shell::DbGen, "Contribuyentes", {{"Codigo", c}, {"Apellido1", c}, {"Apl1", 1}});
    // A04 lies inside the limits used below but has Apl1 = 0, which keeps it out of the export.
    insertar(*shell::DbGen, "Contribuyentes", {{"Codigo", "A04"}, {"Apellido1", "otra"}, {"Apl1", 0}});
    auto v = abrir("E");
    EXPECT_EQ(v->windowTitle(), "Exportar Códigos ");
    EXPECT_EQ(v->Cmp[0]->text(), shell::PathDatos);
    EXPECT_EQ(v->Cmp[1]->text(), carpeta);
    EXPECT_TRUE(v->Cmp[1]->hasFocus());
    // Reversed limits, typed with Enter between the fields.
    alAparecer<listados::LimitesCod>([](listados::LimitesCod& l) {
        QTest::keyClicks(l.Cmp[0], "A09");
        QTest::keyClick(l.Cmp[0], Qt::Key_Return);
        // Typing goes to whichever widget now has the focus, which proves that Enter moved on to
        // the second field. The limits A09 and A02 are accepted reversed and select A02 and A03;
        // A01 falls below the range.
        QTest::keyClicks(QApplication::focusWidget(), "A02");
        QTest::mouseClick(l.CmOp[1], Qt::LeftButton);
    });
    guion.esperarMensaje(kFin);
    QTest::mouseClick(v->CmOp[1], Qt::LeftButton);
    EXPECT_EQ(guion.pendientes(), 0);
    EXPECT_EQ(QDir(carpeta).entryList(QDir::Files), QStringList({"A02.QOR", "A03.QOR"}));
    EXPECT_TRUE(v->LbTras->text().isEmpty());
    // Screenshots are saved only when the environment variable names a folder; otherwise the test
    // leaves no images.
    if (const QString c = qEnvironmentVariable("TESMIRA_CAPTURAS"); !c.isEmpty())
        v->grab().save(c + "/exportar.png");

    // The result follows the direction of the limits: A03 to A01 lists the codes descending, A01
    // to A03 ascending. When nothing qualifies, a message is shown and the string is empty.
    EXPECT_EQ(v->BuscarLimites(listados::RespuestaLimitesCod("A03", "A01")), "A03|A02|A01");
    EXPECT_EQ(v->BuscarLimites(listados::RespuestaLimitesCod("A01", "A03")), "A01|A02|A03");
    guion.esperarMensaje("No existen códigos entre los límites seleccionados.");
    EXPECT_EQ(v->BuscarLimites(listados::RespuestaLimitesCod("A04", "A04")), "");
}

TEST_F(VentanasTraspaso, TeclasDeLosCamposDeCarpeta) {
    auto v = abrir("I");
    ASSERT_TRUE(v->Cmp[0]->hasFocus());
    // Enter moves on and types nothing.
    QTest::keyClick(v->Cmp[0], Qt::Key_Return);
    EXPECT_TRUE(v->Cmp[1]->hasFocus());
    EXPECT_EQ(v->Cmp[0]->text(), carpeta);
    EXPECT_EQ(v->Image1->toolTip(), " Ctrl+B  Buscar directorio Destino ");
    const QString otra = hogar.raiz() + "otra";
    QDir().mkpath(otra);
    // The scripted folder has no final slash, yet the field must end with one. Ctrl+B acts on the
    // focused field, so the destination changes and the origin keeps its value.
    guion.esperarCarpeta("Buscar directorio Destino", otra);
    QTest::keyClick(v->Cmp[1], Qt::Key_B, Qt::ControlModifier);
    EXPECT_EQ(guion.pendientes(), 0);
    EXPECT_EQ(v->Cmp[1]->text(), otra + "/");
    EXPECT_EQ(v->Cmp[0]->text(), carpeta);
}

TEST_F(VentanasTraspaso, ValidacionesDeCarpetas) {
    auto v = abrir("E");
    v->Cmp[0]->setText(hogar.raiz() + "nada/");
    guion.esperarMensaje("No existe la base de datos GEN24.MDB en la partición Origen:");
    EXPECT_FALSE(v->Validaciones());
    v->Cmp[0]->setText(shell::PathDatos);
    // A destination made only of spaces counts as not filled in.
    v->Cmp[1]->setText("  ");
    guion.esperarMensaje("Se ha de informar la partición Destino.");
    EXPECT_FALSE(v->Validaciones());
    v->Cmp[1]->setText(hogar.raiz() + "nueva/sub/");
    // The same missing path is tried twice. Answering No leaves it uncreated and fails the
    // validation; answering Yes creates it, parent folder included, and the validation passes.
    guion.esperarMensaje("La partición Destino no existe. ¿Desea crearla ahora?", Respuesta::No);
    EXPECT_FALSE(v->Validaciones());
    guion.esperarMensaje("La partición Destino no existe. ¿Desea crearla ahora?", Respuesta::Si);
    EXPECT_TRUE(v->Validaciones());
    EXPECT_TRUE(QFileInfo(hogar.raiz() + "nueva/sub").isDir());
    // Replaces the free-space query, so the low-space branch can be reached whatever the real disk
    // holds. 150000 is shown grouped as 150.000.
    v->espacioLibre = [](const QString&) { return 150000.0; };
    guion.esperarMensaje("El espacio libre en el disco es sólo de 150.000 bytes.");
    EXPECT_FALSE(v->UnidadPreparada(carpeta));

    auto i = abrir("I");
    i->Cmp[0]->setText(hogar.raiz() + "no-existe/");
    guion.esperarMensaje("La partición Origen no existe o puede ser errónea.");
    EXPECT_FALSE(i->Validaciones());
    i->Cmp[0]->setText(carpeta);
    // On import the destination is the side that must hold the databases, so a folder with only
    // transfer files is refused.
    i->Cmp[1]->setText(carpeta);
    guion.esperarMensaje("en la partición Destino:");
    EXPECT_FALSE(i->Validaciones());
}

// Two taxpayers exported, then changed, so that an import shows.
class ImportarTraspaso : public VentanasTraspaso {
protected:
    void SetUp() override {
        VentanasTraspaso::SetUp();
        pruebas::contribuyenteCompleto(*shell::DbGen, *shell::DbApl, "A01");
        insertar(*shell::DbGen, "Contribuyentes", {{"Codigo", "B01"}, {"Apellido1", "Bueno"}, {"Apl1", 1}});
        insertar(*shell::DbApl, "Socios", {{"Codigo", "B01"}, {"Nif", "SB"}});
        // The export has to come before the updates below. An import that works then brings back
        // the original surnames and the deleted Movimientos rows, while a refused one leaves
        // 'Cambiado' in place.
        ASSERT_TRUE(TraspasoMdbAsc("A01|B01", carpeta, 0, 0));
        original = leer(carpeta + "A01.QOR");
        shell::DbGen->execute("UPDATE gen.Contribuyentes SET Apellido1 = 'Cambiado' WHERE Codigo IN ('A01', 'B01')");
        shell::DbApl->execute("DELETE FROM apl.Movimientos WHERE Codigo = 'A01'");
    }
    QStringList lineas() const { return texto::dividirLineas(texto::desdeWindows1252(original)); }
    // Inverse of lineas(): it rejoins with CR LF, adds the ending of the last line and encodes
    // again, so an edited list differs from the original file only in the edited lines.
    static QByteArray unir(const QStringList& l) { return texto::aWindows1252(l.join("\r\n") + "\r\n"); }
    // The first value line of table `t` with field `campo` set to `valor`.
    static void poner(QStringList& l, int t, const QString& campo, const QString& valor) {
        // The descriptor of table `t` sits at index 6 + t, for instance 14 for table 8. Its items
        // carry two characters before the field name, which the pattern skips, and the item's
        // position is also the value's position in the rows.
        const QStringList items = DesencriptarASC(l[6 + t]).mid(3).split('|');
        const int k = items.indexOf(QRegularExpression("^..\\Q" + campo + "\\E$"));
        ASSERT_GE(k, 0) << campo.toStdString();
        for (int i = 21; i < l.size(); ++i) {
            QString d = DesencriptarASC(l[i]);
            if (!d.startsWith(QString::asprintf("%02d-", t))) continue;
            QStringList v = d.mid(3).split('|');
            // The value goes in exactly as given, without escaping. That lets tests plant broken
            // escapes, but a '|' inside it would shift the later columns.
            v[k] = valor;
            l[i] = EncriptarASC(d.left(3) + v.join('|'));
            return;
        }
        FAIL() << "sin fila de la tabla " << t;
    }
    // Skips the selector by passing the codes directly, joined by '|'. Unchecking ChAviso
    // suppresses the question about codes that already exist, so the scripts need only the
    // messages of the import itself.
    std::unique_ptr<TraspasarCodigos> importar(const QString& codigos) {
        auto v = abrir("I");
        v->ChAviso->setChecked(false);
        v->Cmp[0]->setText(carpeta);
        v->TraspasoAscMdb(codigos);
        return v;
    }
    QByteArray original;
};

TEST_F(ImportarTraspaso, CadaAnomaliaRechazaElCodigoEnteroYSigue) {
    struct Caso {
        const char* nombre;
        // Takes the lines by value, so every case damages its own copy of the good file.
        std::function<QByteArray(QStringList)> fichero;
        const char* registro;
    };
    // `registro` is what the message must name: the code when the fault is in the header or the
    // table number, the table when it is in a row. Valid table numbers run from 0 to 14, so 15 is
    // refused. Extra rows are inserted at size() - 1 to stay ahead of the final record, which must
    // be the last line.
    const std::vector<Caso> casos = {
        {"otro año", [](QStringList l) { l[1] = "Identificador=..QOR2023.."; return unir(l); }, "A01"},
        {"14 tablas", [](QStringList l) { l[5] = "14"; return unir(l); }, "A01"},
        {"tabla 15", [](QStringList l) { l.insert(l.size() - 1, EncriptarASC("15-A01|x")); return unir(l); }, "A01"},
        {"tabla 10", [](QStringList l) { l.insert(l.size() - 1, EncriptarASC("10-EA01|390|E|1|1|N|5| ")); return unir(l); },
         "Liquidaciones"},
        {"un valor de más", [](QStringList l) { l.insert(l.size() - 1, EncriptarASC("11-A01|1|x")); return unir(l); },
         "Datos 214"},
        {"escape roto", [](QStringList l) { poner(l, 0, "Nombre", "Ana]G1["); return unir(l); }, "Contribuyentes"},
        {"número", [](QStringList l) { poner(l, 11, "Contador", "doce"); return unir(l); }, "Datos 214"},
        {"fecha", [](QStringList l) { poner(l, 1, "FechaAlta", "31/02/2024"); return unir(l); }, "Actividades Directas"},
        {"texto largo", [](QStringList l) { poner(l, 0, "Nombre", "Dieciséis letras!"); return unir(l); }, "Contribuyentes"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        grabar(carpeta + "A01.QOR", c.fichero(lineas()));
        // The previous pass restored B01 to "Bueno", so it is changed again; otherwise the last
        // check would hold even if B01 were no longer imported after the failure of A01.
        shell::DbGen->execute("UPDATE gen.Contribuyentes SET Apellido1 = 'Cambiado' WHERE Codigo = 'B01'");
        const auto antes = todo("A01");
        // Three messages are expected for one bad file: the anomaly, the notice that the code's
        // data did not change, and the closing list of codes left out.
        guion.esperarMensaje(QString("Se han detectado anomalias y el registro de ") + QString::fromUtf8(c.registro) +
                             " no se traspasará.");
        guion.esperarMensaje("El código A01 no se ha importado; sus datos no han cambiado.");
        guion.esperarMensaje(kFinSinA01);
        importar("A01|B01");
        EXPECT_EQ(guion.pendientes(), 0);
        EXPECT_TRUE(iguales(todo("A01"), antes));
        EXPECT_EQ(apellido("B01"), "Bueno");
    }
    // A rejected file must be handled by the import's own messages and not surface as a program
    // error.
    EXPECT_EQ(errores, 0);
}

// The 1-based line of the file holding the first row of table `t`.
int lineaDeTabla(const QStringList& l, int t) {
    // Rows start at index 21 as in poner(), so a match there returns 22. A table without rows
    // gives -1, which the caller must check before using the number.
    for (int i = 21; i < l.size(); ++i)
        if (DesencriptarASC(l[i]).startsWith(QString::asprintf("%02d-", t))) return i + 1;
    return -1;
}

TEST_F(ImportarTraspaso, FicherosHostilesNoCambianNingunCodigo) {
    const QStringList l0 = lineas();
    // Pins the two lines that the cases below remove or rely on: the format mark at index 4 and
    // the final record at the end. If the layout moved, the cases would damage the wrong lines.
    ASSERT_EQ(l0[4], "Formato=2");
    ASSERT_TRUE(l0.last().startsWith("Fin=1;"));
    const int movimiento = lineaDeTabla(l0, 8);
    ASSERT_GT(movimiento, 0);
    struct Caso {
        QString nombre;
        QByteArray fichero;
        QString mensaje;
    };
    // The file with one value of the first row of table `t` changed.
    auto cambiado = [&](int t, const QString& campo, const QString& valor) {
        QStringList l = l0;
        poner(l, t, campo, valor);
        return unir(l);
    };
    // The truncations cover different stages. Dropping three lines leaves whole lines but no final
    // record, 21 lines leave header and descriptors, and 6 leave the header alone, which fails as
    // a general anomaly. chopped(2) removes just the last CR LF, so the last line itself counts as
    // cut.
    std::vector<Caso> casos = {
        {"cortado en un final de línea", unir(l0.mid(0, l0.size() - 3)),
         "El fichero del código A01 está incompleto: le falta el registro final."},
        {"solo la cabecera y los descriptores", unir(l0.mid(0, 21)),
         "El fichero del código A01 está incompleto: le falta el registro final."},
        {"solo la cabecera", unir(l0.mid(0, 6)), "Se han detectado anomalias y el registro de A01 no se traspasará."},
        {"filas de menos con su registro final", [&] {
             QStringList l = l0;
             // `movimiento` counts from 1, hence the - 1. The final record still declares 2 rows
             // while 1 is left, and that mismatch is what must be detected.
             l.removeAt(movimiento - 1);
             return unir(l);
         }(),
         "El fichero del código A01 está incompleto o alterado: la tabla Movimientos tiene 1 registros y su registro "
         "final indica 2."},
        {"cortado a media línea", original.chopped(2), "El fichero del código A01 está incompleto: su línea " +
                                                           QString::number(l0.size()) + " está cortada."},
        {"saltos de línea sin CR", QByteArray(original).replace("\r\n", "\n"),
         "La línea 1 del fichero del código A01 no termina en CR LF."},
        {"líneas tras el registro final", unir(l0 + QStringList{EncriptarASC("09-A01|x")}),
         "El fichero del código A01 tiene líneas después de su registro final (línea " +
             QString::number(l0.size() + 1) + ")."},
        {"de la forma anterior", [&] {
             QStringList l = l0;
             // Without the format mark and the final record the file has the earlier layout, which
             // must be named as such and not reported as incomplete.
             l.removeAt(4);
             l.removeLast();
             return unir(l);
         }(),
         "El fichero del código A01 es de una versión anterior del programa y no se puede importar."},
        {"contador en 2^31-1", cambiado(8, "Contador", "2147483647"),
         "La línea " + QString::number(movimiento) +
             " del fichero del código A01 lleva en el campo Contador de Movimientos el valor 2147483647, fuera del "
             "rango de los contadores (hasta 2147483646)."},
        {"línea de más de 1 MiB", cambiado(0, "Notas", QString(1 << 20, 'x')),
         "La línea 22 del fichero del código A01 es demasiado larga."},
        {"control escapado en un texto", cambiado(0, "Nombre", "Ana]1B[[1m"),
         "La línea 22 del fichero del código A01 tiene en el campo Nombre de Contribuyentes un carácter que no se "
         "admite"},
    };
    // Every control byte but the line break itself, and the five undefined
    // bytes, as they stand in a name.
    std::vector<unsigned char> malos;
    // Gives 31 control bytes, a lone CR among them, and with the five undefined ones 36 more
    // cases. LF is left out because it would split the line instead of sitting inside it.
    for (int b = 0; b < 0x20; ++b)
        if (b != '\n') malos.push_back(static_cast<unsigned char>(b));
    for (unsigned char b : {0x81, 0x8D, 0x8F, 0x90, 0x9D}) malos.push_back(b);
    for (unsigned char b : malos) {
        QByteArray f = original;
        qsizetype linea22 = 0;
        for (int i = 0; i < 21; ++i) linea22 = f.indexOf("\r\n", linea22) + 2;
        f.insert(linea22 + 5, char(b));
        casos.push_back({QString::asprintf("byte %02X en un nombre", b), f,
                         "La línea 22 del fichero del código A01 tiene un carácter que no se admite (de control, o que "
                         "no existe en Windows-1252)."});
    }
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre.toStdString());
        grabar(carpeta + "A01.QOR", c.fichero);
        // B01 is not imported here, yet it is compared too, so that a damaged file for A01 cannot
        // alter another code.
        const auto a01 = todo("A01"), b01 = todo("B01");
        guion.esperarMensaje(c.mensaje);
        guion.esperarMensaje("El código A01 no se ha importado; sus datos no han cambiado.");
        guion.esperarMensaje(kFinSinA01);
        importar("A01");
        EXPECT_EQ(guion.pendientes(), 0);
        EXPECT_TRUE(iguales(todo("A01"), a01));
        EXPECT_TRUE(iguales(todo("B01"), b01));
    }
    EXPECT_EQ(errores, 0);
    // The file as written still imports.
    grabar(carpeta + "A01.QOR", original);
    guion.esperarMensaje(kFin);
    importar("A01");
    // This surname holds the field separator '|' and a euro sign, so getting it back whole also
    // checks the escaping and the Windows-1252 encoding in both directions.
    EXPECT_EQ(apellido("A01"), "Peña|Ibáñez €");
}

TEST_F(ImportarTraspaso, ElFinalNombraLosCodigosNoImportados) {
    QStringList l = lineas();
    l.removeLast();
    grabar(carpeta + "A01.QOR", unir(l));
    // A01 fails for its missing final record and C01 for having no file, while B01 between them is
    // still imported. The closing message lists the failed codes in the order they were requested.
    guion.esperarMensaje("le falta el registro final");
    guion.esperarMensaje("El código A01 no se ha importado");
    guion.esperarMensaje("No existe el código C01");
    guion.esperarMensaje("El proceso ha finalizado.\r\rNo se han importado los códigos: A01, C01");
    importar("A01|B01|C01");
    EXPECT_EQ(guion.pendientes(), 0);
    EXPECT_EQ(guion.mostrados().back().titulo, "Importación");
    EXPECT_EQ(apellido("B01"), "Bueno");
    EXPECT_EQ(apellido("A01"), "Cambiado");
}

TEST_F(ImportarTraspaso, FicheroDeMasDeUnGigaNoSeLee) {
    {
        // The inner block closes the file before the import starts. resize() sets a length one
        // byte over the limit without writing that much data.
        QFile f(carpeta + "A01.QOR");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_TRUE(f.resize(kMaxFicheroTraspaso + 1));  // sparse
    }
    const auto antes = todo("A01");
    guion.esperarMensaje("el registro de A01 no se traspasará.");
    guion.esperarMensaje("El código A01 no se ha importado");
    guion.esperarMensaje(kFinSinA01);
    importar("A01");
    EXPECT_TRUE(iguales(todo("A01"), antes));
    QFile::remove(carpeta + "A01.QOR");
}

TEST_F(ImportarTraspaso, OtroCodigoEnUnaFilaQuedaEnElImportado) {
    QStringList l = lineas();
    // The row claims to belong to B01, but the import stores it under the code being imported. B01
    // must stay identical and A01 must end with its full number of rows.
    poner(l, 9, "Codigo", "B01");
    grabar(carpeta + "A01.QOR", unir(l));
    const auto b01 = todo("B01");
    guion.esperarMensaje(kFin);
    importar("A01");
    EXPECT_EQ(apellido("A01"), "Peña|Ibáñez €");
    EXPECT_TRUE(iguales(todo("B01"), b01));
    EXPECT_EQ(pruebas::filasDe(*shell::DbApl, "Socios", "A01").size(), 1u);
    EXPECT_EQ(pruebas::filasDe(*shell::DbApl, "Movimientos", "A01").size(), 2u);
}

TEST_F(ImportarTraspaso, AvisoFicheroQueFaltaEInformeDeIncidencias) {
    // The note the support export puts in; and a ".DAT" copy of B01.
    QByteArray b = original;
    // The byte AC separates the lines of the note, which come out below as two lines of the
    // report. The escape ends where it should because the R after it is not a hexadecimal digit.
    b.replace("Incidencia=\r\n", "Incidencia=No cuadra\xACRevisar IVA\r\n");
    grabar(carpeta + "A01.QOR", b);
    // B01 is still found under the other extension: the window asks whether to replace it and does
    // not report it as missing, as it does for C01.
    QFile::rename(carpeta + "B01.QOR", carpeta + "B01.DAT");
    auto v = abrir("I");
    v->Cmp[0]->setText(carpeta);
    ASSERT_TRUE(v->ChAviso->isChecked());
    guion.esperarMensaje("Ya existe el código A01 en la unidad destino.", Respuesta::Si);
    guion.esperarMensaje("Ya existe el código B01", Respuesta::No);
    guion.esperarMensaje("No existe el código C01\r\rAnote este código y al final del proceso verifique si existe en la "
                         "siguiente partición: " + carpeta);
    // B01, declined by the user, is not listed as a failure; only C01, which had no file, is.
    guion.esperarMensaje("El proceso ha finalizado.\r\rNo se han importado los códigos: C01");
    v->TraspasoAscMdb("A01|B01|C01");
    EXPECT_EQ(guion.pendientes(), 0);
    EXPECT_EQ(guion.mostrados()[0].titulo, "Traspasar Códigos");
    EXPECT_EQ(guion.mostrados().back().titulo, "Importación");
    EXPECT_EQ(apellido("A01"), "Peña|Ibáñez €");
    EXPECT_EQ(apellido("B01"), "Cambiado");
    // Only A01 carries a note, so there is a single report.
    ASSERT_EQ(informes.size(), 1);
    const QStringList inf = informes[0].split("\r\n");
    ASSERT_GE(inf.size(), 11);
    EXPECT_EQ(inf[0], QString(61, '='));
    EXPECT_EQ(inf[2], "   INFORME DE INCIDENCIAS EN EL FICHERO:");
    EXPECT_EQ(inf[4], "   " + carpeta + "A01.QOR");
    EXPECT_TRUE(inf[6].startsWith("   Fecha: "));
    EXPECT_EQ(inf[9], "No cuadra");
    EXPECT_EQ(inf[10], "Revisar IVA");
    EXPECT_TRUE(QFileInfo::exists(shell::DirectorioTemporal() + "A01_Informe.Txt"));

    // Cancelar stops without the closing message.
    guion.esperarMensaje("Ya existe el código A01", Respuesta::Cancelar);
    // One answer is scripted for two codes: Cancelar on the first ends the run, and B01 is never
    // asked about.
    v->TraspasoAscMdb("A01|B01");
    EXPECT_EQ(guion.pendientes(), 0);
    EXPECT_NE(guion.mostrados().back().texto, kFin);
}

TEST_F(ImportarTraspaso, SinEspacioEnDestinoElImporteTermina) {
    auto v = abrir("I");
    v->ChAviso->setChecked(false);
    v->Cmp[0]->setText(carpeta);
    // 600000 bytes is still too little for an import. The space message appears once, after which
    // the run ends and both codes are listed, including B01, whose turn never came.
    v->espacioLibre = [](const QString&) { return 600000.0; };
    guion.esperarMensaje("El espacio libre en el disco es sólo de 600.000 bytes.");
    guion.esperarMensaje("El proceso ha finalizado.\r\rNo se han importado los códigos: A01, B01");
    v->TraspasoAscMdb("A01|B01");
    EXPECT_EQ(guion.pendientes(), 0);
    EXPECT_EQ(apellido("A01"), "Cambiado");
    EXPECT_EQ(apellido("B01"), "Cambiado");
}

TEST_F(ImportarTraspaso, SelectorListaSoloCabecerasDeEsteAnio) {
    // Of these three files only C01.BAK may be listed: the extension does not matter as long as
    // the header carries this year's identifier. VIEJO.QOR has another year and otro.txt no header
    // at all.
    grabar(carpeta + "VIEJO.QOR", "[Control]\r\nIdentificador=..QOR2023..\r\nNombre=Viejo\r\n");
    grabar(carpeta + "otro.txt", "nada");
    grabar(carpeta + "C01.BAK", "[Control]\r\nIdentificador=..QOR2024..\r\nNombre=Copia\r\n");
    SelecCodigosASCII s;
    s.CarpetaOrigen = carpeta;
    s.show();
    // The list stays disabled while the folder is being read, so counting earlier could see a
    // partial list.
    ASSERT_TRUE(QTest::qWaitFor([&] { return s.LsLimites->isEnabled(); }));
    ASSERT_EQ(s.LsLimites->count(), 3);
    EXPECT_EQ(s.LsLimites->item(0)->text(), "A01            Peña|Ibáñez € Núñez Ana");
    EXPECT_EQ(s.LsLimites->item(1)->text(), "B01            Bueno");
    EXPECT_EQ(s.LsLimites->item(2)->text(), "C01            Copia");
    EXPECT_EQ(s.LbNumCod->text(), "3");
    if (const QString c = qEnvironmentVariable("TESMIRA_CAPTURAS"); !c.isEmpty())
        s.grab().save(c + "/selector.png");
    // Delete removes the selected entry (the first); Aceptar takes every one left.
    QTest::keyClick(s.LsLimites, Qt::Key_Delete);
    EXPECT_EQ(s.LbNumCod->text(), "2");
    QTest::mouseClick(s.CmOp[1], Qt::LeftButton);
    // The choice travels through a shared return value in the '|' form that TraspasoAscMdb takes.
    // It is cleared afterwards so that it cannot be picked up as the answer of a later window.
    EXPECT_EQ(shell::ValorRetorno().toString(), "B01|C01");
    shell::limpiarValorRetorno();

    SelecCodigosASCII t;
    t.CarpetaOrigen = carpeta;
    t.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return t.LsLimites->isEnabled(); }));
    for (int i = 0; i < t.LsLimites->count(); ++i) t.LsLimites->item(i)->setSelected(true);
    // Removing every entry disables both buttons, so an empty choice cannot be accepted, and the
    // counter goes blank instead of showing 0.
    QTest::mouseClick(t.CmOp[2], Qt::LeftButton);
    EXPECT_FALSE(t.CmOp[1]->isEnabled());
    EXPECT_FALSE(t.CmOp[2]->isEnabled());
    EXPECT_EQ(t.LbNumCod->text(), "");

    const QString vacia = hogar.raiz() + "vacia/";
    QDir().mkpath(vacia);
    // Queued before show() because with an empty folder the window gives this message and closes
    // by itself.
    guion.esperarMensaje("no se ha encontrado ningún código para traspasar .");
    SelecCodigosASCII u;
    u.CarpetaOrigen = vacia;
    u.show();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !u.isVisible(); }));
    EXPECT_EQ(guion.mostrados().back().titulo, "Traspaso de Códigos");
}

TEST_F(ImportarTraspaso, ImportarDesdeLaVentanaConElSelector) {
    alAparecer<SelecCodigosASCII>([](SelecCodigosASCII& s) {
        // The selector may appear before its list is loaded, so the step waits for the accept
        // button; Return sent to the window then takes all the files listed.
        EXPECT_TRUE(QTest::qWaitFor([&] { return s.CmOp[1]->isEnabled(); }));
        QTest::keyClick(&s, Qt::Key_Return);
    });
    auto v = abrir("I");
    EXPECT_EQ(v->windowTitle(), "Importar Códigos ");
    EXPECT_TRUE(v->Cmp[0]->hasFocus());
    v->ChAviso->setChecked(false);
    guion.esperarMensaje(kFin);
    QTest::mouseClick(v->CmOp[1], Qt::LeftButton);
    EXPECT_EQ(guion.pendientes(), 0);
    EXPECT_EQ(apellido("A01"), "Peña|Ibáñez €");
    EXPECT_EQ(apellido("B01"), "Bueno");
    EXPECT_EQ(pruebas::filasDe(*shell::DbApl, "Movimientos", "A01").size(), 2u);
}

TEST_F(ImportarTraspaso, MatarElProcesoAMitadDeUnCodigoNoMezcla) {
    const auto antes = todo("A01");
    // Closed before the fork so that parent and child do not share open database handles; the
    // child opens its own, and the snapshot above was taken while the parent's were still open.
    shell::CerrarBDs();
    const pid_t hijo = fork();
    if (hijo == 0) {
        db::Workspace ws;
        db::Database& gen = ws.openDatabase(shell::PathDatos + "GEN24.MDB", "gen");
        db::Database& apl = ws.openDatabase(shell::PathDatos + "QOR24.MDB", "apl");
        QBuffer b(&original);
        b.open(QIODevice::ReadOnly);
        TraspasoAscMdbCodigo(b, "A01", gen, apl, {}, [](int filas) {
            // SIGKILL at the eighth row stops the process with no destructor or rollback code run,
            // so only what the databases guarantee on their own protects the data. If the kill
            // never comes, _exit(3) ends the child without running the parent's test cleanup, and
            // the WIFSIGNALED check fails.
            if (filas == 8) ::kill(::getpid(), SIGKILL);
        });
        ::_exit(3);
    }
    ASSERT_GT(hijo, 0);
    int estado = 0;
    ASSERT_EQ(::waitpid(hijo, &estado, 0), hijo);
    ASSERT_TRUE(WIFSIGNALED(estado));
    EXPECT_EQ(WTERMSIG(estado), SIGKILL);
    // Reopening is the moment when a half-done import has to disappear: all tables must match the
    // snapshot, with no mixture of old and new rows.
    ASSERT_EQ(shell::AbrirBDs(), -1);
    EXPECT_TRUE(iguales(todo("A01"), antes));
    EXPECT_EQ(apellido("A01"), "Cambiado");
}

}  // namespace
