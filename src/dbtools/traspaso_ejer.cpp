/*
 * Lets the operator choose a range of codes and a mode, and carries them from last year's
 * databases into this year's through MotorTraspaso and EjecucionTraspaso. The first show queues
 * primeraActivacion, which attaches both of last year's files to the shared workspace under fixed
 * aliases. OpTraspaso and the browse list find them by those aliases, so neither can work before
 * AbrirBDTras has succeeded. The closing paths and the destructor go through CerrarBDTras, which
 * can be repeated. Keyboard and focus handling for the two limit fields sits in eventFilter, which
 * also places the search icon and the highlight frame.
 */
#include "dbtools/traspaso_ejer.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFile>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include "maintenance/brw_mnt.h"
#include "maintenance/consultas.h"
#include "platform/ui/cursor_espera.h"
#include "platform/ui/dialogos.h"
#include "platform/ui/twips.h"
#include "shell/ajustes.h"
#include "shell/bases_datos.h"
#include "shell/errores.h"
#include "shell/estado_dialogos.h"
#include "shell/teclas.h"
#include "shell/temas.h"

namespace tesmira::dbtools {

namespace {

// Derived from kEjercicio, so the titles and the file names move together: 2024 gives 2023 here
// and "23" in the names.
constexpr int kAnterior = TraspasoEjer::kEjercicio - 1;

// Padded with a zero to two digits, so 2009 would give "09" and not "9".
QString dosCifras(int anio) { return QStringLiteral("%1").arg(anio % 100, 2, 10, QLatin1Char('0')); }

// The default background is an invalid QColor; it is then left out of the sheet and the widget
// keeps the background it would have had anyway.
QString colores(const QColor& texto, const QColor& fondo = {}) {
    QString s = QStringLiteral("color: %1;").arg(texto.name());
    if (fondo.isValid()) s += QStringLiteral(" background-color: %1;").arg(fondo.name());
    return s;
}

}  // namespace

// The folder and the name are joined without a separator, so PathDatos has to end with its own.
QString TraspasoEjer::RutaGenAnt() { return shell::PathDatos + QStringLiteral("GEN") + dosCifras(kAnterior) + ".MDB"; }
// The year file takes its prefix from the first three characters of IdAplicacion, while the
// general file has a fixed one.
QString TraspasoEjer::RutaAplAnt() {
    return shell::PathDatos + shell::IdAplicacion.left(3) + dosCifras(kAnterior) + ".MDB";
}

// Builds the widgets with their geometry in twips, wires them and only then applies the theme. No
// database is touched here; that waits for the first show.
TraspasoEjer::TraspasoEjer(QWidget* padre) : QDialog(padre) {
    setObjectName(QStringLiteral("TraspasoEjer"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    setWindowTitle(shell::IdAplicacion.left(3) + QStringLiteral(" - Traspaso de Datos del ejercicio ") +
                   QString::number(kAnterior) + QStringLiteral(" al ") + QString::number(kEjercicio));
    setFixedSize(ui::aPixeles(QSize(8100, 3300)));

    auto* marco = new QFrame(this);
    marco->setObjectName(QStringLiteral("Frame1"));
    marco->setFrameShape(QFrame::Box);
    ui::fijarGeometriaTwips(*marco, 120, 90, 7860, 2460);

    LbAct = new QLabel(QString::number(kEjercicio), marco);
    LbAct->setObjectName(QStringLiteral("LbAct"));
    LbAct->setAlignment(Qt::AlignHCenter | Qt::AlignBottom);
    QFont grande = LbAct->font();
    grande.setPointSize(28);
    grande.setBold(true);
    LbAct->setFont(grande);
    ui::fijarGeometriaTwips(*LbAct, 60, 60, 2400, 2340);
    // LbAnt, Lb2 and LbCod are children of LbAct, not of the frame: their positions are relative
    // to the year block, and its style sheet reaches them unless they set their own.
    LbAnt = new QLabel(QString::number(kAnterior), LbAct);
    LbAnt->setObjectName(QStringLiteral("LbAnt"));
    LbAnt->setAlignment(Qt::AlignHCenter);
    LbAnt->setFont(grande);
    ui::fijarGeometriaTwips(*LbAnt, 0, 120, 2400, 700);
    Lb[2] = new QLabel(QStringLiteral("T r a s p a s o"), LbAct);
    Lb[2]->setObjectName(QStringLiteral("Lb2"));
    Lb[2]->setAlignment(Qt::AlignHCenter);
    ui::fijarGeometriaTwips(*Lb[2], 0, 900, 2400, 300);
    LbCod = new QLabel(LbAct);
    LbCod->setObjectName(QStringLiteral("LbCod"));
    LbCod->setAlignment(Qt::AlignHCenter);
    ui::fijarGeometriaTwips(*LbCod, 0, 1260, 2400, 300);
    LbCod->hide();

    CbTras = new QComboBox(marco);
    CbTras->setObjectName(QStringLiteral("CbTras"));
    // The order of the entries has to follow the values of ModoTraspaso, because OpTraspaso casts
    // the current index straight to it: index 2 is BienesInversion.
    CbTras->addItems({QStringLiteral("Todos los ficheros"), QStringLiteral("Sólo Clientes-Proveedores para el 347"),
                      QStringLiteral("Sólo Bienes de Inversión")});
    CbTras->setCurrentIndex(0);
    ui::fijarGeometriaTwips(*CbTras, 2700, 180, 4380, 330);

    const char* titulos[2] = {"&Desde", "&Hasta"};
    for (int i = 0; i < 2; ++i) {
        Lb[i] = new QLabel(QString::fromUtf8(titulos[i]), marco);
        Lb[i]->setObjectName(QStringLiteral("Lb%1").arg(i));
        ui::fijarGeometriaTwips(*Lb[i], 2700, 720 + i * 450, 900, 300);
        Cmp[i] = new QLineEdit(marco);
        Cmp[i]->setObjectName(QStringLiteral("Cmp%1").arg(i));
        Cmp[i]->setMaxLength(9);
        // Enter, Ctrl+L and the focus marks of these fields are all handled in eventFilter.
        Cmp[i]->installEventFilter(this);
        // The buddy makes the "&" of the label work: its shortcut puts the focus in the field
        // beside it.
        Lb[i]->setBuddy(Cmp[i]);
        ui::fijarGeometriaTwips(*Cmp[i], 3660, 690 + i * 450, 1500, 330);
    }
    ChAviso = new QCheckBox(QStringLiteral("&Avisar si un código ya ha sido traspasado"), marco);
    ChAviso->setObjectName(QStringLiteral("ChAviso"));
    ChAviso->setChecked(true);
    ChAviso->installEventFilter(this);
    ui::fijarGeometriaTwips(*ChAviso, 2700, 1680, 5040, 300);
    Label1 = new QLabel(QStringLiteral("No repetir el traspaso si ya se ha realizado"), marco);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setStyleSheet(colores(Qt::red));
    ui::fijarGeometriaTwips(*Label1, 2970, 2010, 4800, 300);

    ShCmp = new QFrame(marco);
    ShCmp->setObjectName(QStringLiteral("ShCmp"));
    ShCmp->setFrameShape(QFrame::Box);
    // The frame is created after the fields and drawn around the focused one, so it lies on top of
    // it; without this attribute it would take the mouse clicks meant for the field.
    ShCmp->setAttribute(Qt::WA_TransparentForMouseEvents);
    ShCmp->hide();
    ImBrw = new QLabel(marco);
    ImBrw->setObjectName(QStringLiteral("ImBrw"));
    ImBrw->setToolTip(QStringLiteral(" Ctrl+L  Lista de Códigos "));
    ImBrw->setPixmap(shell::MenuConIconos::instancia().imagen(shell::ImagenTema::ImBuscar));
    ImBrw->setCursor(Qt::PointingHandCursor);
    ImBrw->installEventFilter(this);
    // Tag holds the index of the limit field that last had the focus; enfocar writes it and
    // abrirLista reads it to know where the chosen code goes.
    ImBrw->setProperty("Tag", 0);
    ImBrw->hide();

    CmOp[0] = new QPushButton(QStringLiteral("&Inicio"), this);
    CmOp[1] = new QPushButton(QStringLiteral("&Salir"), this);
    for (int i = 0; i < 2; ++i) {
        CmOp[i]->setObjectName(QStringLiteral("CmOp%1").arg(i));
        // A QDialog presses an auto-default button when Enter reaches it; here Enter is dealt with
        // in the limit fields instead.
        CmOp[i]->setAutoDefault(false);
        CmOp[i]->installEventFilter(this);
        ui::fijarGeometriaTwips(*CmOp[i], 2820 + i * 1260, 2700, 1200, 420);
    }
    connect(CmOp[0], &QPushButton::clicked, this, &TraspasoEjer::OpTraspaso);
    connect(CmOp[1], &QPushButton::clicked, this, &TraspasoEjer::reject);
    // The signal is clicked and not toggled, so a setChecked from code does not move the focus.
    connect(ChAviso, &QCheckBox::clicked, this, [this] { Cmp[0]->setFocus(); });

    // This chain is also what the Siguiente and Anterior keys follow, since eventFilter calls
    // focusNextPrevChild for them.
    setTabOrder(CbTras, Cmp[0]);
    setTabOrder(Cmp[0], Cmp[1]);
    setTabOrder(Cmp[1], ChAviso);
    setTabOrder(ChAviso, CmOp[0]);
    setTabOrder(CmOp[0], CmOp[1]);

    // The general format comes first and the sheets below after it, because setStyleSheet replaces
    // whatever sheet the widget already had.
    shell::FormatoFormulario(this, 0, 0, true, true);
    for (QWidget* w : {static_cast<QWidget*>(Cmp[0]), static_cast<QWidget*>(Cmp[1]), static_cast<QWidget*>(CbTras)})
        w->setStyleSheet(colores(shell::ColorTexto2, shell::ColorFondo3));
    ChAviso->setStyleSheet(colores(shell::ColorTexto));
    LbAct->setStyleSheet(colores(shell::ColorTexto3, shell::ColorFondo));
    LbAnt->setStyleSheet(colores(shell::ColorFondo4));
    // The labels on the year block keep a small type, not the block's.
    LbCod->setStyleSheet(colores(shell::ColorTexto2) + QStringLiteral(" font-size: 10pt; font-weight: bold;"));
    Lb[2]->setStyleSheet(colores(shell::ColorTexto2) + QStringLiteral(" font-size: 10pt; font-weight: bold;"));
}

// Covers a window destroyed without having been closed. After a normal close the aliases are no
// longer attached and the call has nothing to close.
TraspasoEjer::~TraspasoEjer() { CerrarBDTras(); }

// A show event can come more than once in the life of a window; the flag keeps the opening of the
// databases to the first. The zero timer lets the show finish before any message or reject().
void TraspasoEjer::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    if (!primeraVez_) return;
    primeraVez_ = false;
    QTimer::singleShot(0, this, &TraspasoEjer::primeraActivacion);
}

// Ends in one of two ways: the window is rejected, or both databases are attached and the limits
// are ready for input.
void TraspasoEjer::primeraActivacion() {
    repaint();
    // A missing year file means there is nothing to carry and is not treated as an error. The
    // general file is not tested here; a failure to open it is handled in AbrirBDTras.
    if (!QFile::exists(RutaAplAnt())) {
        ui::cursorNormal();
        ui::informar(QStringLiteral("No es necesario realizar el traspaso de datos."));
        reject();
        return;
    }
    if (!AbrirBDTras()) {
        ui::cursorNormal();
        reject();
        return;
    }
    // Fills the nine characters the field allows. With the lower limit left empty the operator can
    // start at once, since OpTraspaso refuses only when both limits are blank.
    Cmp[1]->setText(QStringLiteral("ZZZZZZZZZ"));
    Cmp[0]->setFocus();
    ui::cursorNormal();
}

// Attaches both files or neither: if the second fails, the first is detached again before
// returning false.
bool TraspasoEjer::AbrirBDTras() {
    db::Workspace* ws = shell::EspacioBDs();
    const std::pair<const char*, QString> ficheros[] = {{kAliasGenAnt, RutaGenAnt()}, {kAliasAplAnt, RutaAplAnt()}};
    for (const auto& [alias, ruta] : ficheros) {
        const int r = shell::Reintentando(objectName(), QStringLiteral("AbrirBDTras%()"), ruta, [&] {
            // Thrown inside the step, so that a missing workspace is handled in the same way as a
            // file that will not open.
            if (!ws) throw shell::ErrorApl(3024, QStringLiteral("No están abiertas las bases de datos."));
            // Last year's files are read, never written.
            if (!ws->hasDatabase(QString::fromLatin1(alias)))
                ws->openDatabase(ruta, QString::fromLatin1(alias), {.readOnly = true});
        });
        if (r != shell::kHecho) {
            CerrarBDTras();
            return false;
        }
    }
    abiertas_ = true;
    return true;
}

// Detaches in the reverse order of opening, with the cursors released before each close. Each
// alias has its own try, so a failure on one does not stop the other, and nothing is thrown
// because the destructor also calls this.
void TraspasoEjer::CerrarBDTras() {
    db::Workspace* ws = shell::EspacioBDs();
    if (!ws) return;
    for (const char* alias : {kAliasAplAnt, kAliasGenAnt}) {
        try {
            ws->releaseCursors();
            if (ws->hasDatabase(QString::fromLatin1(alias))) ws->closeDatabase(QString::fromLatin1(alias));
        } catch (...) {
        }
    }
    abiertas_ = false;
}

// Checks the limits, builds the engine, lists the codes and runs them, then reports the ones that
// failed. The engine is local to this call and works on pointers to the attached databases, which
// therefore have to stay attached until it returns.
void TraspasoEjer::OpTraspaso() {
    Cmp[0]->setFocus();
    const QString desde = Cmp[0]->text().trimmed(), hasta = Cmp[1]->text().trimmed();
    // One limit is enough to go on; how an empty one is understood is left to Codigos.
    if (desde.isEmpty() && hasta.isEmpty()) {
        ui::informar(QStringLiteral("Se ha de informar algún valor entre los límites."));
        return;
    }
    db::Workspace* ws = shell::EspacioBDs();
    if (!abiertas_ || !ws) return;
    // Positional initialisation: workspace, this year's general and year databases, then last
    // year's two in the same order. Swapping a pair would still compile.
    const BasesTraspaso bases{ws, shell::DbGen, shell::DbApl, &ws->database(QString::fromLatin1(kAliasGenAnt)),
                              &ws->database(QString::fromLatin1(kAliasAplAnt))};
    std::unique_ptr<MotorTraspaso> motor;
    QStringList codigos;
    // Engine and list are both assigned inside the step, so a repeated attempt starts from a new
    // engine and not from a half-built one.
    if (shell::Reintentando(objectName(), QStringLiteral("OpTraspaso()"), std::nullopt, [&] {
            motor = std::make_unique<MotorTraspaso>(bases, static_cast<ModoTraspaso>(CbTras->currentIndex()));
            codigos = motor->Codigos(desde, hasta);
        }) != shell::kHecho)
        return;
    if (codigos.isEmpty()) {
        ui::informar(QStringLiteral("No existen códigos entre los límites seleccionados."));
        return;
    }

    // Declared outside the block because the closing message needs it after the wait cursor is
    // gone.
    ResultadoTraspaso r;
    {
        ui::CursorEspera espera;
        LbCod->clear();
        LbCod->show();
        EjecucionTraspaso ejecucion;
        ejecucion.reloj = reloj;
        ejecucion.progreso = [this](const QString& codigo) {
            LbCod->setText(codigo);
            // The run holds the event loop, so the label is painted at once; setText alone would
            // only schedule the painting.
            LbCod->repaint();
        };
        if (ChAviso->isChecked())
            ejecucion.preguntar = [](const QString& codigo, const QString& diaHora) {
                ui::cursorNormal();
                return ui::dialogos().mensaje(
                    {QStringLiteral("Información"),
                     QStringLiteral("El código ") + codigo + QStringLiteral(" ya existe.\rEste código se traspasó el ") +
                         diaHora + QStringLiteral("\r\r¿Desea traspasarlo otra vez?"),
                     ui::Icono::Pregunta, ui::Botones::SiNoCancelar, ui::Respuesta::Si});
            };
        ejecucion.avisarTablaFalta = [ws](const QString& tabla) {
            ui::informar(QStringLiteral("No existe la tabla '") + tabla + QStringLiteral("' en la base de datos ") +
                         shell::DbApl->path());
            (void)ws;
        };
        ejecucion.informarError = [this](const QString& codigo, std::exception_ptr e) {
            shell::TratarError(objectName(), QStringLiteral("TraspasarFicheros()"), shell::errorDe(e), codigo);
        };
        // If ejecutar throws, the assignment never happens and r stays empty, so no taxpayer is
        // positioned below.
        try {
            r = ejecucion.ejecutar(*motor, *ws, codigos);
        } catch (...) {
            ui::cursorNormal();
            shell::TratarError(objectName(), QStringLiteral("OpTraspaso()"), shell::errorDe(std::current_exception()));
        }
        if (!r.traspasados.isEmpty()) mnt::SituarContribuyente(shell::RsContribuyentes, r.traspasados.last());
    }
    ui::cursorNormal();
    repaint();
    QString fin = QStringLiteral("El traspaso de datos del ejercicio anterior ha finalizado.");
    if (!r.fallidos.isEmpty())
        fin += QStringLiteral("\r\rNo se han traspasado los códigos: ") + r.fallidos.join(QStringLiteral(", "));
    ui::informar(fin);
    LbCod->hide();
}

// Returns the code picked in the list, or an empty string when the type is unknown, there are no
// rows, nothing was chosen or an error was reported. "EntradaDatos" is the one type accepted.
QString TraspasoEjer::BrwLlamadaTE(const QString& tipo, const QString&, const QString&) {
    ui::CursorEspera espera;
    try {
        mnt::BrwMnt brw(this);
        brw.setTag(tipo);
        brw.ponerAltoFila(240);
        if (tipo != QLatin1String("EntradaDatos")) {
            ui::cursorNormal();
            ui::informar(tipo + QStringLiteral(" no tiene definido el Brw"), QString(), ui::Icono::Ninguno);
            return {};
        }
        db::Database& gen = shell::EspacioBDs()->database(QString::fromLatin1(kAliasGenAnt));
        mnt::ConsultaBrw consulta;
        consulta.base = &gen;
        consulta.desde = gen.table(QStringLiteral("Contribuyentes"));
        consulta.filtro = QStringLiteral("Apl1 = 1");
        // These fields and the titles in columnas are paired by index further down, so both lists
        // need the same order and length.
        for (const char* c : {"Codigo", "Nif", "Apellido1", "Apellido2", "Nombre"})
            consulta.campos.push_back(mnt::CampoBrw::columna(QString::fromLatin1(c)));
        consulta.orden = {QStringLiteral("Codigo")};
        brw.ponerConsulta(consulta);
        brw.setWindowTitle(QStringLiteral("Búsqueda de Clientes en el ejercicio ") + QString::number(kAnterior) +
                           QStringLiteral("  (sólo de esta aplicación)"));
        const std::pair<const char*, int> columnas[] = {
            {"Código", 1200}, {"Dni", 1200}, {"1r Apellido", 2000}, {"2º Apellido", 2000}, {"Nombre", 1500}};
        for (int i = 0; i < 5; ++i)
            brw.agregarColumna({consulta.campos[i].nombre, QString::fromUtf8(columnas[i].first), columnas[i].second,
                                Qt::AlignLeft, QString()});
        if (brw.filas() == 0) {
            ui::cursorNormal();
            ui::informar(QStringLiteral("No existe información a presentar."), QStringLiteral("Buscar"));
            return {};
        }
        brw.dimensionar(150);
        ui::cursorNormal();
        // The timer fires inside the loop of exec(), with the list already running. Having brw as
        // its context object cancels it if the list is destroyed first.
        if (alMostrarLista) QTimer::singleShot(0, &brw, [this, &brw] { alMostrarLista(brw); });
        brw.exec();
        // The choice comes back through a value shared with the shell. It is cleared after
        // reading, so a later list closed without a choice does not return this one.
        const QString respuesta = shell::ValorRetorno().toString();
        shell::limpiarValorRetorno();
        return respuesta;
    } catch (...) {
        ui::cursorNormal();
        shell::TratarError(objectName(), QStringLiteral("BrwLlamadaTE%()"), shell::errorDe(std::current_exception()));
        return {};
    }
}

void TraspasoEjer::abrirLista() {
    const QString codigo = BrwLlamadaTE(QStringLiteral("EntradaDatos"));
    const int i = ImBrw->property("Tag").toInt();
    // An empty answer leaves the field as it was.
    if (!codigo.isEmpty()) Cmp[i == 1 ? 1 : 0]->setText(codigo);
}

// The fields, the icon and the frame are children of the same parent, so the field's geometry can
// be used for the other two without conversion.
void TraspasoEjer::enfocar(int i) {
    Cmp[i]->selectAll();
    const QRect g = Cmp[i]->geometry();
    ImBrw->adjustSize();
    ImBrw->move(g.right() + 1 + ui::aPixeles(45), g.top() - ui::aPixeles(15));
    ImBrw->setProperty("Tag", i);
    ImBrw->show();
    ImBrw->raise();
    const int m = ui::aPixeles(15);
    ShCmp->setGeometry(g.adjusted(-m, -m, m, m));
    ShCmp->show();
}

bool TraspasoEjer::eventFilter(QObject* objeto, QEvent* evento) {
    for (int i = 0; i < 2; ++i) {
        if (objeto != Cmp[i]) continue;
        if (evento->type() == QEvent::FocusIn) {
            enfocar(i);
            // When the focus comes from a click, the mouse press arrives after this event and
            // would drop the selection; selecting again from the event loop restores it.
            QTimer::singleShot(0, Cmp[i], [c = Cmp[i]] { c->selectAll(); });
        } else if (evento->type() == QEvent::FocusOut) {
            // The icon stays visible here, because clicking it may be what comes next.
            ShCmp->hide();
        } else if (evento->type() == QEvent::KeyPress) {
            auto* k = static_cast<QKeyEvent*>(evento);
            int tecla = k->key();
            if (tecla == Qt::Key_L && (k->modifiers() & Qt::ControlModifier)) {
                abrirLista();
                return true;
            }
            const bool intro = tecla == Qt::Key_Return || tecla == Qt::Key_Enter;
            // Enter in the upper limit starts the run. In the lower one it goes on to
            // ProcesarTecla, and if that gives no action it is swallowed below, so the dialog does
            // not receive it.
            if (intro && i == 1) {
                OpTraspaso();
                return true;
            }
            switch (shell::ProcesarTecla(tecla, k->modifiers())) {
            case shell::AccionTecla::Siguiente: focusNextPrevChild(true); return true;
            case shell::AccionTecla::Anterior: focusNextPrevChild(false); return true;
            case shell::AccionTecla::Ayuda: shell::MostrarAyuda(); return true;
            case shell::AccionTecla::Ninguna: break;
            }
            if (intro) return true;
        }
        return QDialog::eventFilter(objeto, evento);
    }
    // These controls have no list to offer, so the icon goes away when they take the focus.
    if ((objeto == ChAviso || objeto == CmOp[0] || objeto == CmOp[1]) && evento->type() == QEvent::FocusIn)
        ImBrw->hide();
    if (objeto == ImBrw && evento->type() == QEvent::MouseButtonRelease) {
        abrirLista();
        return true;
    }
    return QDialog::eventFilter(objeto, evento);
}

// Reached from the Salir button, from Escape and from the early exits of primeraActivacion.
void TraspasoEjer::reject() {
    CerrarBDTras();
    ui::cursorNormal();
    QDialog::reject();
}

// QDialog::closeEvent may call reject() itself, so CerrarBDTras can run twice in one close; the
// second pass finds no alias attached.
void TraspasoEjer::closeEvent(QCloseEvent* e) {
    CerrarBDTras();
    ui::cursorNormal();
    QDialog::closeEvent(e);
}

}  // namespace tesmira::dbtools
