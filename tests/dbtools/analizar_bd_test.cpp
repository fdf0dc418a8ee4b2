/*
 * Runs the analysis of the user's databases against their templates on real files in a temporary
 * home, and checks the lines it reports, the files it leaves and the windows it shows. A test
 * changes, holds or removes files, points an AnalizarBD at them with preparar, queues the expected
 * messages in guion and calls OpAnalizar; conBases reopens the files to see the outcome. Inode
 * numbers taken before and after show whether compaction replaced a file. The last tests use a
 * second process to hold the data folder.
 */
#include "dbtools/analizar_bd.h"

#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QStorageInfo>
#include <QTest>
#include <gtest/gtest.h>

#include "platform/db/basedatos.h"
#include "platform/db/cerrojo_carpeta.h"
#include "platform/text/codec.h"
#include "shell/ajustes.h"
#include "shell/bases_datos.h"
#include "shell/errores.h"
#include "shell/reparar_bd.h"
#include "shell/hogar_temporal.h"
#include "support/datos_prueba.h"
#include "support/dialogos_guion.h"

using namespace tesmira;
using namespace tesmira::db;
using tesmira::dbtools::AnalizarBD;
using tesmira::pruebas::DatosPrueba;
using tesmira::pruebas::DialogosGuion;
using tesmira::pruebas::HogarTemporal;
using tesmira::pruebas::InstalarDialogos;

namespace {

const QString kSinAnomalias = "- No se ha detectado ninguna anomalía en esta base de datos.";

// A file replaced by a newly written one has another inode number, while one changed in place
// keeps its own, so comparing the numbers tells whether a database was compacted. Gives 0 when
// stat fails.
ino_t inodo(const QString& ruta) {
    struct stat s {};
    if (::stat(QFile::encodeName(ruta).constData(), &s) != 0) return 0;
    return s.st_ino;
}

std::int64_t contar(Database& bd, const QString& tabla) {
    Recordset rs = bd.openRecordset("SELECT count(*) FROM " + bd.table(tabla), {}, RecordsetType::Snapshot);
    return rs.value(0).toInt();
}

// The user's databases and the templates, all copies in the test's own folder.
class AnalizarTest : public ::testing::Test {
protected:
    // The templates are copied as well, because some cases change them to make them differ from
    // the user's files.
    void SetUp() override {
        plantillas = hogar.raiz() + "programa/";
        QDir().mkpath(plantillas);
        for (const char* f : {"_GEN24.MDB", "_QOR24.MDB"})
            ASSERT_TRUE(QFile::copy(DatosPrueba::plantilla(f), plantillas + f));
    }

    // Call it before OpAnalizar, and replace single members only after it, as the disk space tests
    // do with espacioLibre. The fixed day appears in the report's header, and 1e12 bytes free let
    // compaction go ahead.
    void preparar(AnalizarBD& v) {
        v.rutaGen = datos.rutaGen();
        v.rutaApl = datos.rutaApl();
        v.rutaPlantillaGen = plantillas + "_GEN24.MDB";
        v.rutaPlantillaApl = plantillas + "_QOR24.MDB";
        v.hoy = [] { return QDate(2024, 3, 15); };
        v.espacioLibre = [](const QString&) { return 1e12; };
    }

    // Work on the four files before or after the analysis.
    void conBases(const std::function<void(Database& gen, Database& apl, Database& pgen, Database& papl)>& f) {
        // The workspace lives for this call only, so f must not keep the references it gets. The
        // test's own connections are thus gone before the analysis needs to replace the files.
        Workspace ws;
        Database& gen = ws.openDatabase(datos.rutaGen(), "gen");
        Database& apl = ws.openDatabase(datos.rutaApl(), "apl");
        Database& pgen = ws.openDatabase(plantillas + "_GEN24.MDB", "pgen");
        Database& papl = ws.openDatabase(plantillas + "_QOR24.MDB", "papl");
        f(gen, apl, pgen, papl);
    }

    // Gives for each database, the general one first, its path, an empty line, its findings and
    // another empty line. No findings become kSinAnomalias, so esperadas({}, {}) has eight lines,
    // four for each file.
    QStringList esperadas(const QStringList& gen, const QStringList& apl) const {
        QStringList r;
        for (const auto& [ruta, lineas] : {std::pair{datos.rutaGen(), gen}, std::pair{datos.rutaApl(), apl}}) {
            r << "Base de Datos: " + ruta << "";
            if (lineas.isEmpty()) r << kSinAnomalias;
            else r << lineas;
            r << "";
        }
        return r;
    }

    HogarTemporal hogar;
    DialogosGuion guion;
    // Built from guion, so it must be declared after it; members are destroyed in reverse order,
    // so it also goes first.
    InstalarDialogos instalado{guion};
    DatosPrueba datos{false};
    QString plantillas;
};

}  // namespace

TEST_F(AnalizarTest, BasesIgualesQueSusPlantillas) {
    conBases([](Database& gen, Database&, Database&, Database&) {
        for (const char* c : {"A01", "B02", "C03"})
            gen.execute("INSERT INTO " + gen.table("Contribuyentes") + " (Codigo, Apellido1) VALUES (?, ?)", {c, "Pérez"});
    });
    const ino_t genAntes = inodo(datos.rutaGen()), aplAntes = inodo(datos.rutaApl());
    AnalizarBD v;
    preparar(v);
    guion.esperarMensaje("Final del análisis.");
    v.OpAnalizar(true);
    EXPECT_EQ(v.resultados(), esperadas({}, {}));
    ASSERT_EQ(guion.mostrados().size(), 1u);
    EXPECT_EQ(guion.mostrados()[0].titulo, "Información");
    EXPECT_FALSE(QFileInfo::exists(AnalizarBD::FicheroAnalisis()));
    EXPECT_EQ(v.result(), QDialog::Accepted);
    // Both files were compacted into new files, every row kept.
    EXPECT_NE(inodo(datos.rutaGen()), genAntes);
    EXPECT_NE(inodo(datos.rutaApl()), aplAntes);
    conBases([](Database& gen, Database&, Database&, Database&) { EXPECT_EQ(contar(gen, "Contribuyentes"), 3); });
    EXPECT_TRUE(QDir(datos.carpeta()).entryList({"*.copia", "*.compactando"}).isEmpty());
}

// One kind of damage and its expected outcome. dañar gets all four files, so a case can alter the
// template instead of the user's file; comprobar gets the user's two after the analysis. An empty
// list means no anomaly in that database.
struct CasoDaño {
    const char* nombre;
    std::function<void(Database& gen, Database& apl, Database& pgen, Database& papl)> dañar;
    QStringList lineasGen, lineasApl;
    std::function<void(Database& gen, Database& apl)> comprobar;
    int ventanasError = 0;
};

TEST_F(AnalizarTest, DañosDeLaBaseDelUsuario) {
    // What is missing from the user's database is put back from the template: tables, fields and
    // indexes. A field of another size or type is only reported and stays as it was, and so do the
    // old indexes when the rows do not admit the template's.
    const CasoDaño casos[] = {
        {"tabla que falta",
         [](Database& gen, Database&, Database&, Database&) { gen.deleteTable("Historico"); },
         {"- Se ha añadido la tabla 'Historico'."},
         {},
         [](Database& gen, Database&) {
             // The table returns with its primary index, yet only the table is reported: its index
             // gets no line of its own.
             const TableDef t = gen.tableDef("Historico");
             ASSERT_EQ(t.indexes.size(), 1u);
             EXPECT_EQ(t.indexes[0].name, "Principal");
             EXPECT_TRUE(t.indexes[0].primary);
             EXPECT_EQ(t.indexes[0].fieldsText(), "+Codigo;+Modelo");
             ASSERT_NE(t.field("Modelo"), nullptr);
             EXPECT_EQ(t.field("Codigo")->type, FieldType::Text);
             EXPECT_EQ(t.field("Codigo")->size, 9);
         }},
        {"dos campos que faltan",
         [](Database& gen, Database&, Database&, Database&) {
             gen.dropField("Contribuyentes", "Telefono");
             gen.dropField("Contribuyentes", "Movil");
         },
         {"- Se ha añadido el campo 'Telefono' en la tabla 'Contribuyentes'.",
          "- Se ha añadido el campo 'Movil' en la tabla 'Contribuyentes'."},
         {},
         [](Database& gen, Database&) {
             const TableDef t = gen.tableDef("Contribuyentes");
             for (const char* c : {"Telefono", "Movil"}) {
                 ASSERT_NE(t.field(c), nullptr) << c;
                 EXPECT_EQ(t.field(c)->type, FieldType::Text);
                 EXPECT_EQ(t.field(c)->size, 15);
             }
         }},
        {"texto más corto que en la plantilla",
         [](Database&, Database&, Database& pgen, Database&) {
             // The template changes here, to 30, and the user's field keeps its 20. The size in
             // the reported line is therefore the one found, not the one wanted.
             pgen.dropField("Contribuyentes", "Apellido2");
             pgen.addField("Contribuyentes", FieldDef::text("Apellido2", 30));
         },
         {"- El tamaño del campo 'Apellido2' de la tabla 'Contribuyentes' NO es el correcto (tamaño=20)."},
         {},
         [](Database& gen, Database&) { EXPECT_EQ(gen.tableDef("Contribuyentes").field("Apellido2")->size, 20); }},
        {"campo de otro tipo",
         [](Database& gen, Database&, Database&, Database&) {
             gen.dropField("Contribuyentes", "Fax");
             gen.addField("Contribuyentes", FieldDef("Fax", FieldType::Long));
         },
         {"- El tipo del campo 'Fax' de la tabla 'Contribuyentes' NO es el correcto (tipo=4)."},
         {},
         [](Database& gen, Database&) { EXPECT_EQ(gen.tableDef("Contribuyentes").field("Fax")->type, FieldType::Long); }},
        {"un índice menos",
         [](Database&, Database& apl, Database&, Database&) { apl.dropIndex("ClientesProveedores", "CódigoNif"); },
         {},
         {"- Se han restaurado los índices de la tabla 'ClientesProveedores'."},
         [](Database&, Database& apl) {
             const TableDef t = apl.tableDef("ClientesProveedores");
             ASSERT_EQ(t.indexes.size(), 2u);
             EXPECT_EQ(t.indexes[0].name, "Principal");
             EXPECT_TRUE(t.indexes[0].primary);
             EXPECT_EQ(t.indexes[0].fieldsText(), "+Codigo;+Contador");
             EXPECT_EQ(t.indexes[1].name, "CódigoNif");
             EXPECT_FALSE(t.indexes[1].isUnique());
             EXPECT_EQ(t.indexes[1].fieldsText(), "+Codigo;+Nif");
         }},
        {"índice con el nombre en minúsculas",
         [](Database& gen, Database&, Database&, Database&) {
             // Index names are compared without regard to case, so this one counts as present and
             // keeps its lower-case name.
             gen.dropIndex("Avisos", "Principal");
             gen.createIndex("Avisos", IndexDef("principal", {"Codigo", "Modelo"}, true));
         },
         {},
         {},
         [](Database& gen, Database&) { EXPECT_EQ(gen.tableDef("Avisos").indexes.at(0).name, "principal"); }},
        {"índice único sobre nulos",
         [](Database&, Database& apl, Database&, Database& papl) {
             TableDef t;
             t.name = "Pruebas";
             t.fields = {FieldDef::text("Codigo", 9), FieldDef::text("Ref", 10)};
             apl.createTable(t);
             t.indexes = {IndexDef("Unico", {"Ref"}, false, true)};
             papl.createTable(t);
             // SQLite takes nulls in a unique index as different from each other, so two rows
             // without Ref do not keep the index from being created. Both must still be there
             // afterwards.
             for (const char* c : {"A", "B"})
                 apl.execute("INSERT INTO " + apl.table("Pruebas") + " (Codigo, Ref) VALUES (?, NULL)", {c});
         },
         {},
         {"- Se han restaurado los índices de la tabla 'Pruebas'."},
         [](Database&, Database& apl) {
             const TableDef t = apl.tableDef("Pruebas");
             ASSERT_EQ(t.indexes.size(), 1u);
             EXPECT_TRUE(t.indexes[0].unique);
             EXPECT_FALSE(t.indexes[0].required);
             EXPECT_EQ(contar(apl, "Pruebas"), 2);
         }},
        {"clave principal repetida",
         [](Database& gen, Database&, Database&, Database&) {
             // The primary index has to go before two equal rows can be inserted. Otro takes its
             // place to show that a failed restoration leaves the table with the indexes it had.
             gen.dropIndex("Avisos", "Principal");
             gen.createIndex("Avisos", IndexDef("Otro", {"Codigo"}));
             for (int i = 0; i < 2; ++i)
                 gen.execute("INSERT INTO " + gen.table("Avisos") + " (Codigo, Modelo) VALUES (?, ?)", {"A01", "303"});
         },
         {"- NO se han podido restaurar los índices de la tabla 'Avisos'."},
         {},
         [](Database& gen, Database&) {
             const TableDef t = gen.tableDef("Avisos");
             ASSERT_EQ(t.indexes.size(), 1u);
             EXPECT_EQ(t.indexes[0].name, "Otro");
             EXPECT_EQ(contar(gen, "Avisos"), 2);
         },
         1},
        {"clave principal con nulos",
         [](Database& gen, Database&, Database&, Database&) {
             gen.dropIndex("Avisos", "Principal");
             gen.createIndex("Avisos", IndexDef("Otro", {"Modelo"}));
             // A primary key admits no null, so this row stops the restoration as a repeated key
             // does. Here ventanasError keeps its 0: the failure is reported without an error
             // window.
             gen.execute("INSERT INTO " + gen.table("Avisos") + " (Codigo, Modelo) VALUES (?, NULL)", {"A01"});
         },
         {"- NO se han podido restaurar los índices de la tabla 'Avisos'."},
         {},
         [](Database& gen, Database&) {
             const TableDef t = gen.tableDef("Avisos");
             ASSERT_EQ(t.indexes.size(), 1u);
             EXPECT_EQ(t.indexes[0].name, "Otro");
         }},
    };
    for (const CasoDaño& c : casos) {
        SCOPED_TRACE(c.nombre);
        // An intact pair of databases to copy from, as the cases share one fixture and each must
        // start from undamaged files. QFile::copy does not overwrite, hence the removals before
        // it.
        DatosPrueba copia{false};
        datos.cerrar();
        ASSERT_TRUE(QFile::remove(datos.rutaGen()) && QFile::copy(copia.rutaGen(), datos.rutaGen()));
        ASSERT_TRUE(QFile::remove(datos.rutaApl()) && QFile::copy(copia.rutaApl(), datos.rutaApl()));
        for (const char* f : {"_GEN24.MDB", "_QOR24.MDB"})
            ASSERT_TRUE(QFile::remove(plantillas + f) && QFile::copy(DatosPrueba::plantilla(f), plantillas + f));
        // A report left by the case before would make a clean case fail. There may be none, so the
        // outcome is not checked.
        QFile::remove(AnalizarBD::FicheroAnalisis());
        conBases(c.dañar);

        int errores = 0;
        // Rejecting the window as soon as it comes up lets the analysis go on without a user, and
        // the counter tells how often that happened.
        shell::ponerObservadorPresentarError([&](shell::PresentarError& v) {
            ++errores;
            v.reject();
        });
        // A case is clean only when both databases are. That decides the title of the last message
        // and whether a report file is written.
        const bool limpio = c.lineasGen.isEmpty() && c.lineasApl.isEmpty();
        guion.esperarMensaje("Final del análisis.");
        AnalizarBD v;
        preparar(v);
        v.OpAnalizar(true);
        // The observer refers to errores, which ends with this turn of the loop, so it is removed
        // here.
        shell::ponerObservadorPresentarError(nullptr);
        EXPECT_EQ(errores, c.ventanasError);
        const QStringList lineas = esperadas(c.lineasGen, c.lineasApl);
        EXPECT_EQ(v.resultados(), lineas);
        ASSERT_FALSE(guion.mostrados().empty());
        EXPECT_EQ(guion.mostrados().back().titulo, limpio ? "Información" : "Observación");
        conBases([&](Database& gen, Database& apl, Database&, Database&) { c.comprobar(gen, apl); });

        QFile informe(AnalizarBD::FicheroAnalisis());
        if (limpio) {
            EXPECT_FALSE(informe.exists());
            continue;
        }
        ASSERT_TRUE(informe.open(QIODevice::ReadOnly));
        // The report is in Windows-1252 with CR LF line ends, so it is read as bytes and decoded
        // here.
        const QString texto = texto::desdeWindows1252(informe.readAll());
        ASSERT_TRUE(texto.endsWith("\r\n"));
        // Drops just the last line end, so that split gives no extra empty string. The results
        // themselves finish with an empty line, which has to stay: "x\r\n\r\n" gives "x" and "".
        QStringList leidas = texto.chopped(2).split("\r\n");
        // Seven lines, the blank ones holding a single space. The day is the one set in preparar,
        // and everything after them must equal the list from resultados().
        const QStringList cabecera{"Fichero: " + AnalizarBD::FicheroAnalisis(),
                                   "Fecha:   15-03-2024",
                                   " ",
                                   " ",
                                   "RESULTADO DEL ANALISIS DE LAS BASES DE DATOS",
                                   "--------------------------------------------",
                                   " "};
        EXPECT_EQ(leidas.mid(0, 7), cabecera);
        EXPECT_EQ(leidas.mid(7), lineas);
    }
}

// Lack of space affects one file at a time: the general database is left uncompacted and the
// year's still goes through.
TEST_F(AnalizarTest, SinEspacioNoSeReparaEsaBase) {
    const ino_t genAntes = inodo(datos.rutaGen()), aplAntes = inodo(datos.rutaApl());
    AnalizarBD v;
    preparar(v);
    // Exactly the space needed is not enough.
    const QString gen = datos.rutaGen();
    // The limit is twice the size of the file plus 1000000 bytes, and the free space must exceed
    // it. A file of 200000 bytes would be passed over with 1400000 free.
    v.espacioLibre = [gen](const QString& ruta) {
        return ruta == gen ? double(QFileInfo(ruta).size()) * 2 + 1000000.0 : 1e12;
    };
    const QString unidad = QStorageInfo(datos.carpeta()).rootPath();
    guion.esperarMensaje("En la unidad '" + unidad +
                         "' no hay espacio suficiente para realizar los procesos de reparación y compactación de las "
                         "bases de datos. Estos dos procesos no se realizarán.");
    guion.esperarMensaje("Final del análisis.");
    v.OpAnalizar(true);
    EXPECT_EQ(inodo(datos.rutaGen()), genAntes);
    EXPECT_NE(inodo(datos.rutaApl()), aplAntes);
}

TEST_F(AnalizarTest, FicheroGrandeConPocoEspacio) {
    const QString grande = hogar.raiz() + "GRANDE.MDB";
    {
        QFile f(grande);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_TRUE(f.resize(400000000));  // sparse: no disk is used
    }
    AnalizarBD v;
    preparar(v);
    // Twice 400000000 plus 1000000 is 801000000, a little more than this, so the file must be
    // skipped.
    v.espacioLibre = [](const QString&) { return 800000000.0; };
    guion.esperarMensaje("no hay espacio suficiente");
    // A file passed over for lack of space still counts as success, so the caller can carry on.
    EXPECT_TRUE(v.RepararCompactar(grande));
    EXPECT_EQ(QFileInfo(grande).size(), 400000000);
    EXPECT_EQ(QDir(hogar.raiz()).entryList({"GRANDE.MDB*"}), QStringList{"GRANDE.MDB"});
    EXPECT_EQ(guion.mostrados().at(0).titulo, "Información");
}

TEST_F(AnalizarTest, BaseQueNoSeAbreNoEmpiezaElAnalisis) {
    ASSERT_TRUE(QFile::remove(datos.rutaApl()));
    AnalizarBD v;
    preparar(v);
    int errores = 0;
    QString rutina;
    shell::ponerObservadorPresentarError([&](shell::PresentarError& e) {
        ++errores;
        rutina = e.LbMsg[2]->text();
        e.reject();
    });
    v.OpAnalizar(true);
    shell::ponerObservadorPresentarError(nullptr);
    EXPECT_EQ(errores, 1);
    EXPECT_TRUE(rutina.contains("AbrirBD%()")) << rutina.toStdString();
    EXPECT_TRUE(v.resultados().isEmpty());
    // The start button works again, so the user can retry, and the window has not been accepted.
    EXPECT_TRUE(v.CmOp[1]->isEnabled());
    EXPECT_EQ(v.result(), 0);
    EXPECT_TRUE(guion.mostrados().empty());
}

TEST_F(AnalizarTest, VentanaConAvisoEInicio) {
    AnalizarBD v;
    preparar(v);
    // The notice comes up by itself once the window is shown, so it is queued before show().
    guion.esperarMensaje("IMPORTANTE !!!");
    v.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&v));
    // Gives the event loop a moment to bring up the notice.
    QTest::qWait(20);
    ASSERT_EQ(guion.mostrados().size(), 1u);
    const auto& aviso = guion.mostrados()[0];
    EXPECT_EQ(aviso.titulo, "Información");
    EXPECT_EQ(aviso.icono, ui::Icono::Exclamacion);
    EXPECT_TRUE(aviso.texto.contains("2. Este proceso analizará las bases de datos de la aplicación y revisará todos sus "
                                     "componentes: tablas, campos e índices."));
    EXPECT_EQ(v.LbMsg->text(), "Pulse INICIO para analizar las bases de datos");
    EXPECT_FALSE(v.CmOp[2]->isVisible());
    EXPECT_FALSE(v.LsRes->isVisible());
    if (const QString destino = qEnvironmentVariable("TESMIRA_CAPTURAS"); !destino.isEmpty())
        v.grab().save(destino + "/analizar.png");
    guion.esperarMensaje("Final del análisis.");
    // Goes through the button instead of calling OpAnalizar directly. By the time the click
    // returns, the analysis is over and the window closed.
    QTest::mouseClick(v.CmOp[1], Qt::LeftButton);
    EXPECT_FALSE(v.isVisible());
    EXPECT_EQ(v.result(), QDialog::Accepted);
    EXPECT_EQ(v.resultados(), esperadas({}, {}));
}

namespace {

// Another instance of the program with the data folder open, until it is closed.
class OtraInstancia {
public:
    // The other process prints "abierto" once it has the folder, and the test must not go on
    // before that. A step that fails or takes too long leaves listo_ false.
    explicit OtraInstancia(const QString& carpeta) {
        p_.start(QStringLiteral(TESMIRA_OTRO_USUARIO), {"--abierto", carpeta});
        listo_ = p_.waitForStarted() && p_.waitForReadyRead(10000) && p_.readLine().trimmed() == "abierto";
    }
    ~OtraInstancia() { cerrar(); }
    bool lista() const { return listo_; }
    // Closing its input tells the other process to finish, and the wait lets its hold on the
    // folder go before the caller continues. With the process ended it returns at once, so the
    // destructor can follow an explicit call.
    void cerrar() {
        if (p_.state() == QProcess::NotRunning) return;
        p_.closeWriteChannel();
        p_.waitForFinished(10000);
    }

private:
    QProcess p_;
    bool listo_ = false;
};

// Asks another process to take the folder for itself alone and returns its exit code: the tests
// expect 0 when it gets the lock and 3 while the program has the folder open.
int exclusivo(const QString& carpeta) {
    QProcess p;
    p.start(QStringLiteral(TESMIRA_OTRO_USUARIO), {"--exclusivo", carpeta});
    p.waitForFinished(10000);
    return p.exitCode();
}

}  // namespace

TEST_F(AnalizarTest, ConOtraInstanciaAbiertaNadaSeReemplaza) {
    const ino_t genAntes = inodo(datos.rutaGen()), aplAntes = inodo(datos.rutaApl());
    OtraInstancia otra(datos.carpeta());
    ASSERT_TRUE(otra.lista());
    AnalizarBD v;
    preparar(v);
    int errores = 0;
    shell::ponerObservadorPresentarError([&](shell::PresentarError& e) {
        ++errores;
        e.reject();
    });
    // The error reporter's message for a file another user holds.
    guion.esperarMensaje("Fichero bloqueado(a) en estos momentos.", pruebas::Respuesta::Cancelar);
    v.OpAnalizar(true);
    EXPECT_EQ(guion.pendientes(), 0);
    EXPECT_EQ(errores, 0);
    // The refusal leaves the window ready, which the second run below relies on.
    EXPECT_TRUE(v.CmOp[1]->isEnabled());
    EXPECT_TRUE(v.resultados().isEmpty());
    EXPECT_EQ(inodo(datos.rutaGen()), genAntes);
    EXPECT_EQ(inodo(datos.rutaApl()), aplAntes);
    // The repair window's way in is refused the same way.
    try {
        shell::RepararFicheroBD(datos.rutaApl());
        ADD_FAILURE() << "repaired under another instance";
    } catch (const DbError& e) {
        EXPECT_EQ(e.number(), err::kFileInUse);
    }
    EXPECT_EQ(inodo(datos.rutaApl()), aplAntes);

    // Once the other instance has closed, the analysis runs and compacts.
    otra.cerrar();
    guion.esperarMensaje("Final del análisis.");
    v.OpAnalizar(true);
    shell::ponerObservadorPresentarError(nullptr);
    EXPECT_EQ(guion.pendientes(), 0);
    EXPECT_EQ(errores, 0);
    EXPECT_NE(inodo(datos.rutaGen()), genAntes);
    EXPECT_NE(inodo(datos.rutaApl()), aplAntes);
}

// Without the fixture: the program's own paths and opening functions are used, and a separate
// process probes the lock before, during and after.
TEST(CerrojoDatos, ElProgramaLoTieneMientrasTieneAbiertasLasBases) {
    HogarTemporal hogar;
    shell::PathAplicacion = hogar.programa();
    shell::PathDatos = hogar.raiz() + "Datos/";
    ASSERT_TRUE(shell::CrearPathDatos(shell::PathDatos));
    ASSERT_EQ(exclusivo(shell::PathDatos), 0);
    ASSERT_EQ(shell::AbrirBDs(), -1);
    EXPECT_EQ(exclusivo(shell::PathDatos), 3);
    shell::CerrarBDs();
    EXPECT_EQ(exclusivo(shell::PathDatos), 0);
    // And the program does not open a folder another is compacting: the lock
    // taken exclusively here stands for it.
    {
        const FolderLock compactando(shell::PathDatos, FolderLock::Mode::Exclusive);
        OtraInstancia otra(shell::PathDatos);
        EXPECT_FALSE(otra.lista());
    }
    shell::CerrarBDTemp();
}
