/*
 * Compares the two user databases with the year's templates, adds missing tables and fields,
 * restores differing indexes, and then repairs and compacts the files. OpAnalizar runs the
 * sequence: lock the folder, open, compare each pair, close, repair. Closing must come before the
 * repair, which works on the files themselves. Findings gather as rows of the hidden LsRes list,
 * which OpGuardarAnalisis writes to a text file when something was found. ocupado_ marks a run in
 * progress and blocks both a second start and the notice shown on activation.
 */
#include "dbtools/analizar_bd.h"

#include <QApplication>
#include <QEvent>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QStorageInfo>
#include <QTimer>
#include <QVBoxLayout>

#include "platform/db/cerrojo_carpeta.h"
#include "platform/db/cotejo.h"
#include "platform/text/formato.h"
#include "platform/ui/cursor_espera.h"
#include "platform/ui/dialogos.h"
#include "shell/ajustes.h"
#include "shell/bases_datos.h"
#include "shell/errores.h"
#include "shell/reformatear.h"
#include "shell/reparar_bd.h"
#include "shell/temas.h"
#include "shell/utilidades.h"

namespace tesmira::dbtools {

namespace {

// Aliases under which AbrirBD opens the four databases in one workspace; OpAnalizar fetches them
// by the same names.
const QString kUsuarioGen = QStringLiteral("ugen");
const QString kPlantillaGen = QStringLiteral("pgen");
const QString kUsuarioApl = QStringLiteral("uapl");
const QString kPlantillaApl = QStringLiteral("papl");

QString entre(const QString& s) { return u'\'' + s + u'\''; }

// The template's field as the analysis creates it: name, type and text size.
db::FieldDef campoDe(const db::FieldDef& f) {
    if (f.isCounter()) return db::FieldDef::counter(f.name);
    return db::FieldDef(f.name, f.type, f.type == db::FieldType::Text ? f.size : 0);
}

// Equal counts plus a match by name for every template index also reveal extra indexes on the
// user's side. The first difference is enough, because the remedy is to rebuild the whole set: 3
// indexes against 2 returns true without looking at names.
bool indicesDistintos(const db::TableDef& plantilla, const db::TableDef& usuario,
                      const std::function<void(const QString&)>& progreso) {
    if (plantilla.indexes.size() != usuario.indexes.size()) return true;
    for (const db::IndexDef& p : plantilla.indexes) {
        progreso(plantilla.name + QStringLiteral(" - ") + p.name);
        const int i = shell::PosicionIndice(usuario, p.name);
        if (i < 0) return true;
        const db::IndexDef& u = usuario.indexes[std::size_t(i)];
        if (!db::sameName(p.fieldsText(), u.fieldsText())) return true;
        if (p.primary != u.primary || p.isUnique() != u.isUnique()) return true;
    }
    return false;
}

}  // namespace

AnalizarBD::AnalizarBD(QWidget* padre) : QDialog(padre) {
    setObjectName(QStringLiteral("AnalizarBD"));
    setWindowTitle(QStringLiteral("Analizar"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);

    auto* raiz = new QVBoxLayout(this);
    Shape1 = new QFrame(this);
    Shape1->setObjectName(QStringLiteral("Shape1"));
    Shape1->setFrameShape(QFrame::Box);
    Shape1->setLineWidth(1);
    auto* marco = new QVBoxLayout(Shape1);
    LbMsg = new QLabel(Shape1);
    LbMsg->setObjectName(QStringLiteral("LbMsg"));
    LbMsg->setAlignment(Qt::AlignCenter);
    LbMsg->setMinimumSize(440, 60);
    LbMsg->setWordWrap(true);
    marco->addWidget(LbMsg);
    raiz->addWidget(Shape1);
    auto* botones = new QHBoxLayout;
    CmOp[1] = new QPushButton(QStringLiteral("&Inicio"), this);
    CmOp[0] = new QPushButton(QStringLiteral("&Salir"), this);
    CmOp[2] = new QPushButton(QStringLiteral("&Guardar ..."), this);
    // Kept hidden and disabled; OpAnalizar calls OpGuardarAnalisis itself when the run finds
    // anomalies.
    CmOp[2]->hide();
    CmOp[2]->setEnabled(false);
    for (QPushButton* b : CmOp) b->setAutoDefault(false);
    botones->addStretch();
    botones->addWidget(CmOp[1]);
    botones->addWidget(CmOp[0]);
    raiz->addLayout(botones);
    // The results are kept in a list the user never sees; the report file shows them.
    LbRes = new QLabel(QStringLiteral("Resultados del Análisis"), this);
    LbRes->hide();
    LsRes = new QListWidget(this);
    LsRes->setObjectName(QStringLiteral("LsRes"));
    LsRes->hide();

    connect(CmOp[0], &QPushButton::clicked, this, &QDialog::reject);
    connect(CmOp[1], &QPushButton::clicked, this, [this] { OpAnalizar(true); });
    connect(CmOp[2], &QPushButton::clicked, this, &AnalizarBD::OpGuardarAnalisis);

    // User files lie in the data folder. Each template has the same file name with an underscore
    // in front, under a program subfolder named after the year.
    rutaGen = shell::PathDatos + shell::FicheroBdGen;
    rutaApl = shell::PathDatos + shell::IdAplicacion + QStringLiteral(".MDB");
    rutaPlantillaGen = shell::FicheroPrograma(shell::Ejercicio4() + QStringLiteral("/_") + shell::FicheroBdGen);
    rutaPlantillaApl =
        shell::FicheroPrograma(shell::Ejercicio4() + QStringLiteral("/_") + shell::IdAplicacion + QStringLiteral(".MDB"));
    // Free space and date are read through these members, so replacing them changes what
    // RepararCompactar and OpGuardarAnalisis see.
    espacioLibre = [](const QString& ruta) { return shell::EspacioLibreEnDisco(ruta); };
    hoy = [] { return QDate::currentDate(); };

    QPalette p = Shape1->palette();
    p.setColor(QPalette::WindowText, shell::ColorTexto);
    Shape1->setPalette(p);
    LbMsg->setText(QStringLiteral("Pulse INICIO para analizar las bases de datos"));
}

AnalizarBD::~AnalizarBD() { CerrarBDAnalisis(); }

QString AnalizarBD::FicheroAnalisis() { return shell::DirectorioTemporal() + QStringLiteral("ANALISIS.TXT"); }

QStringList AnalizarBD::resultados() const {
    QStringList r;
    for (int i = 0; i < LsRes->count(); ++i) r << LsRes->item(i)->text();
    return r;
}

bool AnalizarBD::event(QEvent* e) {
    if (e->type() == QEvent::WindowDeactivate) {
        // Our own message boxes, and other programs, give no new activation
        // when they go; a window of the program (the error window) does.
        QWidget* nueva = QApplication::activeWindow();
        // The flag lasts until the next activation. Without it, closing the notice would
        // reactivate this window and bring the notice up again.
        ignorarActivacion_ = nueva == nullptr || qobject_cast<QMessageBox*>(nueva) != nullptr;
    } else if (e->type() == QEvent::WindowActivate) {
        if (!ignorarActivacion_ && !ocupado_)
            QTimer::singleShot(0, this, [this] {
                // The timer lets the activation event finish before the notice opens. By then the
                // window may be closed or a run started, so both are tested again.
                if (!isVisible() || ocupado_) return;
                shell::FormatoFormulario(this, 0, 0, true, true);
                Aviso();
            });
        ignorarActivacion_ = false;
    }
    return QDialog::event(e);
}

void AnalizarBD::Aviso() {
    ui::cursorNormal();
    ui::informar(QStringLiteral("\nIMPORTANTE !!!\n\n"
                                "1. Para ejecutar sin problemas esta opción de menú se aconseja que nadie esté "
                                "utilizando las bases de datos de la aplicación. De esta forma se evitarán posibles "
                                "bloqueos y errores en la compartición de datos.\n\n"
                                "2. Este proceso analizará las bases de datos de la aplicación y revisará todos sus "
                                "componentes: tablas, campos e índices.\n\n"),
                 QStringLiteral("Información"), ui::Icono::Exclamacion);
    LbMsg->setText(QStringLiteral("Pulse INICIO para analizar las bases de datos"));
}

void AnalizarBD::mensaje(const QString& texto) {
    LbMsg->setText(texto);
    // The analysis keeps the event loop busy, so the label is painted at once; an ordinary update
    // would wait until control returns to the loop.
    LbMsg->repaint();
}

void AnalizarBD::añadirLinea(const QString& linea) {
    LsRes->addItem(linea);
    LsRes->setCurrentRow(LsRes->count() - 1);
}

// Opens what is not open yet, so a call after a failed one skips the databases already in ws_. The
// first file that cannot be opened ends the loop with false.
bool AnalizarBD::AbrirBD() {
    if (!ws_) ws_ = std::make_unique<db::Workspace>();
    struct Fichero {
        QString ruta, alias;
        bool plantilla;
    };
    const Fichero ficheros[] = {{rutaGen, kUsuarioGen, false},
                                {rutaPlantillaGen, kPlantillaGen, true},
                                {rutaApl, kUsuarioApl, false},
                                {rutaPlantillaApl, kPlantillaApl, true}};
    for (const Fichero& f : ficheros) {
        if (ws_->isOpen() && ws_->hasDatabase(f.alias)) continue;
        db::OpenOptions o;
        o.exclusive = true;
        // The templates are only read.
        o.readOnly = f.plantilla;
        const int r = shell::Reintentando(objectName(), QStringLiteral("AbrirBD%()"), f.ruta,
                                          [&] { ws_->openDatabase(f.ruta, f.alias, o); });
        if (r != shell::kHecho) return false;
    }
    return true;
}

// Does nothing without a workspace, so repeated calls are harmless. Errors in closing are dropped
// because this also runs from the destructor, and ws_ is reset either way so that the next AbrirBD
// starts afresh.
void AnalizarBD::CerrarBDAnalisis() {
    if (!ws_) return;
    try {
        ws_->close();
    } catch (...) {
    }
    ws_.reset();
}

// Returns the number of anomalies, including those it mended. Each table is handled inside
// Reintentando, so an error concerns that table and not the whole comparison. Missing tables and
// fields are created and differing indexes rebuilt, but a field of another type or size is only
// reported.
int AnalizarBD::CompararMDBs(db::Database& plantilla, db::Database& usuario) {
    anomalias_ = 0;
    añadirLinea(QStringLiteral("Base de Datos: ") + usuario.path());
    añadirLinea(QString());
    auto progreso = [this](const QString& texto) { mensaje(texto); };
    QString tablaActual;
    bool parado = false;
    try {
        std::vector<db::TableDef> tablas;
        // Reading the template's tables is repeated while the error handler answers retry; any
        // other answer rethrows to the outer catch, which ends this comparison.
        for (;;) {
            try {
                tablas = plantilla.tableDefs();
                break;
            } catch (...) {
                if (shell::TratarError(objectName(), QStringLiteral("CompararMDBs%()"), shell::errorDe(std::current_exception()),
                                       tablaActual) != shell::kErrorReintentar)
                    throw;
            }
        }
        for (const db::TableDef& t : tablas) {
            if (t.attributes != 0 || t.isLinked()) continue;
            tablaActual = t.name;
            const int r = shell::Reintentando(objectName(), QStringLiteral("CompararMDBs%()"), t.name, [&] {
                const int pos = shell::PosicionTabla(usuario, t.name);
                if (pos < 0) {
                    if (AñadirFichero(usuario, t) != 0)
                        añadirLinea(QStringLiteral("- Se ha añadido la tabla ") + entre(t.name) + u'.');
                    else
                        añadirLinea(QStringLiteral("- No existe la tabla ") + entre(t.name) +
                                    QStringLiteral(" y NO se ha podido añadir."));
                    ++anomalias_;
                    return;
                }
                // A copy taken before any field is added, so the positions found in it stay valid
                // while AñadirCampo changes the real table.
                const db::TableDef u = usuario.tableDefs()[std::size_t(pos)];
                for (const db::FieldDef& f : t.fields) {
                    progreso(t.name + QStringLiteral(" - ") + f.name);
                    const int c = shell::PosicionCampo(u, f.name);
                    const QString campoEnTabla =
                        entre(f.name) + QStringLiteral(" de la tabla ") + entre(t.name) + QStringLiteral(" NO es el correcto ");
                    if (c < 0) {
                        if (AñadirCampo(usuario, t, f.name) != 0)
                            añadirLinea(QStringLiteral("- Se ha añadido el campo ") + entre(f.name) +
                                        QStringLiteral(" en la tabla ") + entre(t.name) + u'.');
                        else
                            añadirLinea(QStringLiteral("- No existe el campo ") + entre(f.name) + QStringLiteral(" en la tabla ") +
                                        entre(t.name) + QStringLiteral(" y NO se ha podido añadir."));
                        ++anomalias_;
                        continue;
                    }
                    const db::FieldDef& uf = u.fields[std::size_t(c)];
                    // The size is compared only when the type matches, so a field gives one line
                    // at most. With the right type and size 30 against the template's 40, the line
                    // shows the user's 30.
                    if (uf.type != f.type) {
                        añadirLinea(QStringLiteral("- El tipo del campo ") + campoEnTabla + QStringLiteral("(tipo=") +
                                    QString::number(int(uf.type)) + QStringLiteral(")."));
                        ++anomalias_;
                    } else if (uf.size != f.size) {
                        añadirLinea(QStringLiteral("- El tamaño del campo ") + campoEnTabla + QStringLiteral("(tamaño=") +
                                    QString::number(uf.size) + QStringLiteral(")."));
                        ++anomalias_;
                    }
                }
                // Runs after the fields, since a template index may use one that has just been
                // added.
                if (indicesDistintos(t, usuario.tableDef(t.name), progreso)) {
                    if (AñadirIndices(usuario, t) != kIndicesNoRestaurados)
                        añadirLinea(QStringLiteral("- Se han restaurado los índices de la tabla ") + entre(t.name) + u'.');
                    else
                        añadirLinea(QStringLiteral("- NO se han podido restaurar los índices de la tabla ") + entre(t.name) +
                                    u'.');
                    ++anomalias_;
                }
            });
            if (r != shell::kHecho) {
                parado = true;
                break;
            }
        }
    } catch (...) {
        parado = true;
    }
    // An interrupted comparison counts as an anomaly, so it is not reported as finding nothing
    // even if no table had differed so far.
    if (parado) ++anomalias_;
    if (anomalias_ == 0) {
        añadirLinea(QStringLiteral("- No se ha detectado ninguna anomalía en esta base de datos."));
        añadirLinea(QString());
    } else {
        añadirLinea(QString());
    }
    return anomalias_;
}

// Creates the table with its fields, then its indexes as a separate step. 0 means the table was
// not created; otherwise the result is that of AñadirIndices, whose failure does not remove the
// new table.
int AnalizarBD::AñadirFichero(db::Database& usuario, const db::TableDef& tabla) {
    db::TableDef nueva;
    nueva.name = tabla.name;
    for (const db::FieldDef& f : tabla.fields) nueva.fields.push_back(campoDe(f));
    const int r = shell::Reintentando(objectName(), QStringLiteral("AñadirFichero%()"), tabla.name, [&] {
        usuario.createTable(nueva);
        usuario.refresh();
    });
    if (r != shell::kHecho) return 0;
    return AñadirIndices(usuario, tabla);
}

// Gives 0 if the template has no such field or it cannot be added, and 2 on success; CompararMDBs
// tests only for non-zero.
int AnalizarBD::AñadirCampo(db::Database& usuario, const db::TableDef& tabla, const QString& campo) {
    const db::FieldDef* f = tabla.field(campo);
    if (!f) return 0;
    const int r = shell::Reintentando(objectName(), QStringLiteral("AñadirCampo%()"), tabla.name, [&] {
        usuario.addField(tabla.name, campoDe(*f));
        usuario.refresh();
    });
    return r == shell::kHecho ? 2 : 0;
}

// Replaces the whole index set, so indexes the template lacks are lost. It must run inside a
// transaction: on false or an exception the old indexes are already dropped, and the rollback in
// AñadirIndices brings them back.
bool AnalizarBD::crearIndices(db::Database& usuario, const db::TableDef& plantilla, const QString& tabla) {
    const db::TableDef actual = usuario.tableDef(tabla);
    for (const db::IndexDef& ix : actual.indexes) usuario.dropIndex(actual.name, ix.name);
    for (const db::IndexDef& p : plantilla.indexes) {
        if (p.fields.empty()) continue;
        db::IndexDef ix;
        ix.name = p.name;
        // The order of each field is not carried.
        for (const db::IndexField& c : p.fields) ix.fields.push_back({c.name, false});
        ix.primary = p.primary;
        ix.unique = p.unique;
        // Tried first as an index that refuses nulls. If the data holds nulls, the same index is
        // tried without that rule; a second refusal gives up the set, while other errors go to the
        // caller.
        ix.required = true;
        try {
            usuario.createIndex(actual.name, ix);
        } catch (const db::DbError& e) {
            if (e.number() != db::err::kNullInIndex) throw;
            ix.required = false;
            try {
                usuario.createIndex(actual.name, ix);
            } catch (const db::DbError& e2) {
                if (e2.number() == db::err::kNullInIndex) return false;
                throw;
            }
        }
    }
    return true;
}

// Repeats the rebuild until it succeeds, meets nulls it cannot index, or the error handler answers
// something other than retry.
int AnalizarBD::AñadirIndices(db::Database& usuario, const db::TableDef& tabla) {
    db::Workspace& ws = usuario.workspace();
    for (;;) {
        // The level before beginTrans tells how much to undo. From 0, a failure after the start
        // finds level 1 and rolls back once, while a failure of beginTrans itself leaves nothing
        // to roll back. A transaction opened earlier by a caller is kept.
        const int nivel = ws.transactionLevel();
        try {
            ws.beginTrans();
            const bool hecho = crearIndices(usuario, tabla, tabla.name);
            if (hecho) {
                ws.commitTrans();
                usuario.refresh();
                return kIndicesRestaurados;
            }
            // The keys hold nulls the template's index refuses: the table keeps
            // the indexes it had.
            ws.rollback();
            usuario.refresh();
            return kIndicesNoRestaurados;
        } catch (...) {
            // Captured before the clean-up, which may fail in turn, so that the user is told of
            // the original error.
            const shell::ErrorInfo error = shell::errorDe(std::current_exception());
            try {
                while (ws.transactionLevel() > nivel) ws.rollback();
                usuario.refresh();
            } catch (...) {
            }
            if (shell::TratarError(objectName(), QStringLiteral("AñadirIndices%()"), error, tabla.name) !=
                shell::kErrorReintentar)
                return kIndicesNoRestaurados;
        }
    }
}

// Returns false only if repairing or compacting throws. Too little disk space is reported to the
// user but returns true, so OpAnalizar still finishes normally.
bool AnalizarBD::RepararCompactar(const QString& fichero) {
    // Twice the file size plus 1,000,000 bytes: a file of 5,000,000 bytes needs more than
    // 11,000,000 free, as an equal amount is refused too.
    const double necesario = double(QFileInfo(fichero).size()) * 2 + 1000000.0;
    if (necesario >= espacioLibre(fichero)) {
        LbMsg->clear();
        ui::cursorNormal();
        ui::informar(QStringLiteral("En la unidad '") + QStorageInfo(QFileInfo(fichero).absolutePath()).rootPath() +
                     QStringLiteral("' no hay espacio suficiente para realizar los procesos de reparación y compactación "
                                    "de las bases de datos. Estos dos procesos no se realizarán."));
        return true;
    }
    ui::CursorEspera espera;
    try {
        mensaje(QStringLiteral("Reparando ... ") + fichero);
        shell::RepararFicheroBD(fichero, [&] { mensaje(QStringLiteral("Compactando ... ") + fichero); });
    } catch (...) {
        ui::cursorNormal();
        shell::TratarError(objectName(), QStringLiteral("OpAnalizar()"), shell::errorDe(std::current_exception()), fichero);
        return false;
    }
    return true;
}

void AnalizarBD::OpAnalizar(bool mostrarMensaje) {
    if (ocupado_) return;
    ocupado_ = true;
    // Leaves the databases closed, the cursor normal and the start button usable, so the user can
    // try again after a failure.
    auto fallo = [this] {
        CerrarBDAnalisis();
        ui::cursorNormal();
        CmOp[1]->setEnabled(true);
        ocupado_ = false;
    };
    bool limpio = true;
    try {
        ui::CursorEspera espera;
        // Nobody else may have the folder open while its files are mended and
        // replaced.
        const db::FolderLock solo(QFileInfo(rutaGen).absolutePath(), db::FolderLock::Mode::Exclusive);
        if (!AbrirBD()) {
            ui::cursorNormal();
            ocupado_ = false;
            return;
        }
        CmOp[1]->setEnabled(false);
        LbMsg->clear();
        LsRes->clear();
        CmOp[2]->hide();
        const int general = CompararMDBs(ws_->database(kPlantillaGen), ws_->database(kUsuarioGen));
        const int ejercicio = CompararMDBs(ws_->database(kPlantillaApl), ws_->database(kUsuarioApl));
        // With 0 anomalies in one database and 3 in the other, limpio is false, which changes the
        // final message and causes the report to be written.
        limpio = general <= 0 && ejercicio <= 0;
        CerrarBDAnalisis();
        // If the first file fails, the second is not touched.
        if (!RepararCompactar(rutaGen) || !RepararCompactar(rutaApl)) {
            fallo();
            return;
        }
    } catch (...) {
        // By now the folder lock is released; fallo closes the databases before the error is
        // shown, so nothing stays locked while the user reads it.
        const shell::ErrorInfo error = shell::errorDe(std::current_exception());
        fallo();
        shell::TratarError(objectName(), QStringLiteral("OpAnalizar()"), error);
        return;
    }
    LbMsg->clear();
    ui::cursorNormal();
    CmOp[1]->setEnabled(true);
    if (LsRes->count() > 0) LsRes->setCurrentRow(0);
    if (mostrarMensaje) {
        if (limpio)
            ui::informar(QStringLiteral("Final del análisis."));
        else
            ui::informar(QStringLiteral("Final del análisis."), QStringLiteral("Observación"));
    }
    // ocupado_ is still set here, so coming back from a message cannot bring up the notice or
    // start another run.
    if (!limpio) OpGuardarAnalisis();
    ocupado_ = false;
    accept();
}

// Writes a heading, the date and the list's rows in order, joined with CR LF and with no line end
// after the last. The 44 dashes underline a title of 44 characters. A failed write goes to the
// error handler.
void AnalizarBD::OpGuardarAnalisis() {
    LsRes->setFocus();
    const QString fichero = FicheroAnalisis();
    QStringList lineas{QStringLiteral("Fichero: ") + fichero,
                       QStringLiteral("Fecha:   ") + texto::formatearFecha(hoy(), QStringLiteral("dd-mm-yyyy")),
                       QStringLiteral(" "),
                       QStringLiteral(" "),
                       QStringLiteral("RESULTADO DEL ANALISIS DE LAS BASES DE DATOS"),
                       QString(44, u'-'),
                       QStringLiteral(" ")};
    lineas << resultados();
    if (!shell::GrabarFicheroTexto(fichero, lineas.join(QStringLiteral("\r\n"))))
        shell::TratarError(objectName(), QStringLiteral("OpAnalizar()"),
                           {shell::kErrAccesoRuta, QStringLiteral("No se ha podido grabar ") + fichero}, fichero);
}

// Both accept and reject pass through here, so the databases are released and the cursor restored
// with either result.
void AnalizarBD::done(int r) {
    CerrarBDAnalisis();
    ui::cursorNormal();
    QDialog::done(r);
}

void AnalizarBD::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_F1) {
        shell::MostrarAyuda();
        return;
    }
    // Only "&Salir" closes the window.
    if (e->key() == Qt::Key_Escape) {
        // Handled here to keep Escape from QDialog, which would call reject.
        e->accept();
        return;
    }
    QDialog::keyPressEvent(e);
}

}  // namespace tesmira::dbtools
