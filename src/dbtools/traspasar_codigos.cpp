/*
 * Three dialogs move the data of taxpayer codes. The first exports codes to text files or imports
 * them, depending on Modo: export gets its codes from a limits dialog, import from the second
 * dialog, which lists the transfer files of a folder. Both answers come back through the shell's
 * shared return value as one string, so it is cleared before the dialog opens and after it is
 * read. The third dialog copies a code's rows to a new code inside one transaction and, when Tag
 * is "C", also moves the related tables and deletes the old rows. Modo, Tag and CarpetaOrigen have
 * to be set before their dialog is shown, since the first activation reads them.
 */
#include "dbtools/traspasar_codigos.h"

#include <QApplication>
#include <QCheckBox>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStorageInfo>
#include <QTimer>

#include "dbtools/fichero_traspaso.h"
#include "dbtools/traspaso_codigos.h"
#include "listings/limites_cod.h"
#include "maintenance/borrar_contribuyente.h"
#include "maintenance/carpetas_mnt.h"
#include "maintenance/consultas.h"
#include "platform/text/codec.h"
#include "platform/text/formato.h"
#include "platform/ui/cursor_espera.h"
#include "platform/ui/dialogos.h"
#include "platform/ui/twips.h"
#include "shell/ajustes.h"
#include "shell/bases_datos.h"
#include "shell/errores.h"
#include "shell/estado_dialogos.h"
#include "shell/opciones.h"
#include "shell/reformatear.h"
#include "shell/selec_dir.h"
#include "shell/teclas.h"
#include "shell/temas.h"
#include "shell/utilidades.h"

namespace tesmira::dbtools {

namespace {

// A default-constructed QColor is invalid, so calling this with one argument gives a style with
// the text colour alone and leaves the background untouched.
QString colores(const QColor& texto, const QColor& fondo = {}) {
    QString s = QStringLiteral("color: %1;").arg(texto.name());
    if (fondo.isValid()) s += QStringLiteral(" background-color: %1;").arg(fondo.name());
    return s;
}

// The three answers map to the import loop: Sí replaces the rows, No goes on to the next code and
// Cancelar ends the run.
QString pregunta(const QString& codigo) {
    return QStringLiteral("Ya existe el código ") + codigo +
           QStringLiteral(" en la unidad destino.\r\rPulsar:\r\r          Sí, para actualizar\r"
                          "          No, para conservar el valor\r\r"
                          "          Cancelar, para salir del traspaso\r\r");
}

// The nearest existing folder of a path.
QString existente(const QString& carpeta) {
    // Climbs one folder at a time: for "D:/a/b/c" with only "D:/a" present it answers "D:/a". At a
    // root the parent equals the path itself, which ends the loop, so a missing drive comes back
    // as its root and the caller has to test it.
    QString actual = QDir::cleanPath(QDir(carpeta).absolutePath());
    while (!QFileInfo::exists(actual)) {
        const QString padre = QFileInfo(actual).absolutePath();
        if (padre == actual) break;
        actual = padre;
    }
    return actual;
}

// Arrows, Enter and F1 as every field takes them.
// `mover` moves the focus within the window (forward when true).
bool teclaComun(QKeyEvent* k, const std::function<void(bool)>& mover) {
    // True means the key has been used and the event filter must swallow it; false lets the field
    // handle it as ordinary typing.
    int tecla = k->key();
    switch (shell::ProcesarTecla(tecla, k->modifiers())) {
    case shell::AccionTecla::Siguiente: mover(true); return true;
    case shell::AccionTecla::Anterior: mover(false); return true;
    case shell::AccionTecla::Ayuda: shell::MostrarAyuda(); return true;
    case shell::AccionTecla::Ninguna: break;
    }
    return false;
}

// The snapshot stands on its first row when there is one, so eof straight after opening means that
// the code has no row. The code travels as a parameter and needs no quoting.
bool existeContribuyente(const QString& codigo) {
    db::Recordset rs = shell::DbGen->openRecordset(QStringLiteral("SELECT Codigo FROM ") +
                                                       shell::DbGen->table(QStringLiteral("Contribuyentes")) +
                                                       QStringLiteral(" WHERE Codigo = ?"),
                                                   {codigo}, db::RecordsetType::Snapshot);
    return !rs.eof();
}

}  // namespace

// ---------------------------------------------------------------- TraspasarCodigos

TraspasarCodigos::TraspasarCodigos(QWidget* padre) : QDialog(padre) {
    // The object name is also the origin passed to the error reports and retries of this dialog,
    // so changing it changes what they show.
    setObjectName(QString::fromLatin1(kVentanaTraspasarCodigos));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    setWindowTitle(QStringLiteral("Exportar - Importar Códigos"));
    setFixedSize(ui::aPixeles(QSize(7200, 3000)));
    // Both are replaceable functions with the shell's as default, so a caller can put in its own
    // disk reading or file viewer after construction.
    espacioLibre = [](const QString& c) { return shell::EspacioLibreEnDisco(c); };
    verFichero = [](const QString& r) { return shell::VerFicheroTexto(r); };

    Lb[2] = new QLabel(QStringLiteral("Directorios"), this);
    Lb[2]->setObjectName(QStringLiteral("Lb2"));
    ui::fijarGeometriaTwips(*Lb[2], 240, 120, 3000, 300);
    const char* titulos[2] = {"Origen", "Destino"};
    for (int i = 0; i < 2; ++i) {
        Lb[i] = new QLabel(QString::fromUtf8(titulos[i]), this);
        Lb[i]->setObjectName(QStringLiteral("Lb%1").arg(i));
        ui::fijarGeometriaTwips(*Lb[i], 240, 540 + i * 450, 900, 300);
        Cmp[i] = new QLineEdit(this);
        Cmp[i]->setObjectName(QStringLiteral("Cmp%1").arg(i));
        // The fields send their events through eventFilter, which gives them Ctrl+B, the common
        // keys and the selection of the text on focus.
        Cmp[i]->installEventFilter(this);
        ui::fijarGeometriaTwips(*Cmp[i], 1200, 510 + i * 450, 5100, 330);
    }
    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setPixmap(shell::MenuConIconos::instancia().imagen(shell::ImagenTema::ImBuscar));
    Image1->setCursor(Qt::PointingHandCursor);
    Image1->installEventFilter(this);
    ui::fijarGeometriaTwips(*Image1, 6420, 510, 480, 480);
    ChAviso = new QCheckBox(QStringLiteral("&Avisar si el código ya existe"), this);
    ChAviso->setObjectName(QStringLiteral("ChAviso"));
    ChAviso->setChecked(true);
    ui::fijarGeometriaTwips(*ChAviso, 1200, 1470, 5100, 300);
    LbTras = new QLabel(this);
    LbTras->setObjectName(QStringLiteral("LbTras"));
    ui::fijarGeometriaTwips(*LbTras, 240, 1860, 6600, 300);

    CmOp[1] = new QPushButton(QStringLiteral("&Traspasar"), this);
    CmOp[0] = new QPushButton(QStringLiteral("&Salir"), this);
    for (int i = 0; i < 2; ++i) {
        CmOp[i]->setObjectName(QStringLiteral("CmOp%1").arg(i));
        // In a QDialog an auto-default button is pressed by Enter from a field. Turning it off
        // leaves Enter to the common keys, so it cannot start a run by itself.
        CmOp[i]->setAutoDefault(false);
        ui::fijarGeometriaTwips(*CmOp[i], i == 1 ? 2280 : 3720, 2340, 1320, 420);
    }
    connect(CmOp[1], &QPushButton::clicked, this, &TraspasarCodigos::ejecutar);
    connect(CmOp[0], &QPushButton::clicked, this, &TraspasarCodigos::reject);
    setTabOrder(Cmp[0], Cmp[1]);
    setTabOrder(Cmp[1], ChAviso);
    setTabOrder(ChAviso, CmOp[1]);
    setTabOrder(CmOp[1], CmOp[0]);

    shell::FormatoFormulario(this, 0, 0, true, true);
    // Set after the general formatting of the form, so that the colours of the fields are the last
    // ones applied.
    for (QLineEdit* c : Cmp) c->setStyleSheet(colores(shell::ColorTexto2, shell::ColorFondo3));
    ChAviso->setStyleSheet(colores(shell::ColorTexto));
}

TraspasarCodigos::~TraspasarCodigos() { TablasDestinoCerrar(); }

void TraspasarCodigos::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    // A dialog gets a show event whenever it is shown again; the flag keeps the folders the user
    // typed from being overwritten then. The zero timer puts the activation off until the event
    // loop runs, with the window already shown.
    if (!primeraVez_) return;
    primeraVez_ = false;
    QTimer::singleShot(0, this, &TraspasarCodigos::primeraActivacion);
}

// Fills the two folders according to the direction. Import goes from the transfer folder to the
// data folder, export the other way round, and the focus lands on the transfer folder in both. The
// data folder comes from the ini file and falls back to the shell's current one when the entry is
// empty.
void TraspasarCodigos::primeraActivacion() {
    const QString traspasos = RutaTraspasos();
    const QString datos = shell::LeerIni(shell::FicheroIni, QString::fromLatin1(shell::ini::kGeneral),
                                         QString::fromLatin1(shell::ini::kPathDatos));
    if (Modo == QLatin1String("I")) {
        setWindowTitle(QStringLiteral("Importar Códigos "));
        Cmp[0]->setText(traspasos);
        Cmp[1]->setText(datos.isEmpty() ? shell::PathDatos : datos);
        Cmp[0]->setFocus();
    } else {
        setWindowTitle(QStringLiteral("Exportar Códigos "));
        Cmp[0]->setText(datos.isEmpty() ? shell::PathDatos : datos);
        Cmp[1]->setText(traspasos);
        Cmp[1]->setFocus();
    }
    CmOp[1]->setText(QStringLiteral("Sele&ccionar..."));
    ui::cursorNormal();
}

// Export needs at least one taxpayer to offer, whereas an import may well start from an empty
// database, so only export is held back by the test.
void TraspasarCodigos::ejecutar() {
    if (Modo == QLatin1String("I")) ImportarCodigos();
    else if (shell::HayContribuyentes()) ExportarCodigos();
    ui::cursorNormal();
}

// A run keeps the event loop busy, so setText alone would show nothing until the end; repaint
// draws the label at once.
void TraspasarCodigos::progreso(const QString& texto) {
    LbTras->setText(texto);
    LbTras->repaint();
}

// The free space must be strictly above the limit of the current direction. The import loop tests
// the same limit with "<=", so a value exactly on it is refused in both places.
bool TraspasarCodigos::UnidadPreparada(const QString& carpeta) {
    const double libre = espacioLibre(carpeta);
    if (libre > (Modo == QLatin1String("I") ? kLibreImportar : kLibreExportar)) return true;
    ui::informar(MensajeSinEspacio(carpeta, libre));
    return false;
}

// Expects both folders to end in a separator already, because the file names are appended directly
// to them; the two callers see to that with ConBarraFinal. It shows its own message and answers
// false at the first condition that fails.
bool TraspasarCodigos::Validaciones() {
    const QString origen = Cmp[0]->text(), destino = Cmp[1]->text();
    const QString idMdb = shell::IdAplicacion + QStringLiteral(".MDB");
    auto no = [](const QString& m) {
        ui::informar(m);
        return false;
    };
    // When exporting, the source must hold both databases, while the destination may still be
    // missing and is created if the user agrees.
    if (Modo != QLatin1String("I")) {
        Cmp[1]->setFocus();
        if (!QFileInfo(origen + shell::FicheroBdGen).isFile())
            return no(QStringLiteral("No existe la base de datos ") + shell::FicheroBdGen +
                      QStringLiteral(" en la partición Origen:\r\r") + origen);
        if (!QFileInfo(origen + idMdb).isFile())
            return no(QStringLiteral("No existe la base de datos ") + idMdb + QStringLiteral(" en la partición Origen:\r\r") +
                      origen);
        if (destino.trimmed().isEmpty()) return no(QStringLiteral("Se ha de informar la partición Destino."));
        if (QFileInfo(destino).isDir()) return true;
        // The folder itself does not exist at this point, so the volume is looked up through its
        // nearest existing parent. That tells a missing or read-only drive from a folder that can
        // simply be created.
        const QStorageInfo fs(existente(destino));
        if (!fs.isValid() || !fs.isReady())
            return no(QStringLiteral("La unidad Destino ") + fs.rootPath() + QStringLiteral(" no existe."));
        if (fs.isReadOnly())
            return no(QStringLiteral("La unidad Destino ") + fs.rootPath() + QStringLiteral(" es incorrecta."));
        if (!ui::preguntarSiNo(QStringLiteral("La partición Destino no existe. ¿Desea crearla ahora?"),
                               QStringLiteral("Información"), ui::Respuesta::Si))
            return false;
        return shell::CrearDirectorio(destino);
    }
    // When importing, neither folder is created: the source must exist with the files, and the
    // destination must already hold both databases.
    Cmp[0]->setFocus();
    if (origen.trimmed().isEmpty()) return no(QStringLiteral("Se ha de informar la partición Origen."));
    if (!QFileInfo(origen).isDir()) return no(QStringLiteral("La partición Origen no existe o puede ser errónea."));
    if (!QFileInfo(destino + shell::FicheroBdGen).isFile())
        return no(QStringLiteral("No existe la base de datos ") + shell::FicheroBdGen +
                  QStringLiteral(" en la partición Destino:\r\r") + destino);
    if (!QFileInfo(destino + idMdb).isFile())
        return no(QStringLiteral("No existe la base de datos ") + idMdb + QStringLiteral(" en la partición Destino:\r\r") +
                  destino);
    return true;
}

// Runs in three stages: folders and disk space, choice of the limits, and writing of the codes.
// Leaving the limits dialog without an answer ends it quietly, before anything is written.
void TraspasarCodigos::ExportarCodigos() {
    for (QLineEdit* c : Cmp) {
        const QString t = c->text().trimmed();
        // An empty field stays empty instead of becoming a lone separator, which would get past
        // the test for an empty destination.
        c->setText(t.isEmpty() ? t : shell::ConBarraFinal(t));
    }
    if (!Validaciones() || !UnidadPreparada(Cmp[1]->text())) return;
    // The shared value may still hold the answer of another dialog. Without this, leaving the
    // limits dialog without choosing could be taken for a valid answer.
    shell::limpiarValorRetorno();
    {
        listados::LimitesCod limites(this);
        limites.exec();
    }
    const QString respuesta = shell::ValorRetorno().toString();
    shell::limpiarValorRetorno();
    if (respuesta.isEmpty()) return;
    const QString codigos = BuscarLimites(respuesta);
    if (!codigos.isEmpty()) {
        // The disabled button is also the sign that a run is going on: reject() looks at it and
        // refuses to close the window. It has to be enabled again after the run, or the dialog
        // could not be left.
        CmOp[1]->setEnabled(false);
        ChAviso->hide();
        // Hiding the check box does not alter its state, so it can still be read here.
        TraspasoMdbAsc(codigos, Cmp[1]->text(), ChAviso->isChecked() ? 1 : 0, 1);
        CmOp[1]->setEnabled(true);
    }
    ChAviso->show();
    Cmp[1]->setFocus();
    LbTras->clear();
}

// The answer holds two codes in columns of nine characters, the first at the left end and the
// second at the right end. "A1       B2       " gives "A1" and "B2". The codes found are joined
// with "|", and the string is empty when there are none.
QString TraspasarCodigos::BuscarLimites(const QString& respuesta) {
    const QString desde = respuesta.left(9).trimmed(), hasta = respuesta.right(9).trimmed();
    // Limits given backwards ask for descending order: from "900" to "100" the query still runs
    // from 100 to 900, with the bounds swapped, but lists 900 first. The comparison is of text,
    // not numbers, so "1000" comes before "200".
    const bool descendente = desde.compare(hasta, Qt::CaseInsensitive) > 0;
    QStringList codigos;
    shell::Reintentando(objectName(), QStringLiteral("BuscarLimites$()"), QStringLiteral("Contribuyentes"), [&] {
        // Emptied inside the block, so that running it again after a failure does not leave the
        // codes of the first attempt in the list twice.
        codigos.clear();
        db::Recordset rs = shell::DbGen->openRecordset(
            QStringLiteral("SELECT Codigo FROM ") + shell::DbGen->table(QStringLiteral("Contribuyentes")) +
                QStringLiteral(" WHERE Codigo >= ? AND Codigo <= ? AND Apl1 = 1 ORDER BY Codigo") +
                (descendente ? QStringLiteral(" DESC") : QString()),
            {descendente ? hasta : desde, descendente ? desde : hasta}, db::RecordsetType::Snapshot);
        for (; !rs.eof(); rs.moveNext()) codigos << rs.value(0).toString();
    });
    if (codigos.isEmpty()) ui::informar(QStringLiteral("No existen códigos entre los límites seleccionados."));
    return codigos.join(QLatin1Char('|'));
}

// Hands the work to the free function of the same name and links its progress texts to this
// dialog's label.
bool TraspasarCodigos::TraspasoMdbAsc(const QString& codigos, const QString& carpeta, int avisar, int mensaje) {
    return dbtools::TraspasoMdbAsc(codigos, carpeta, avisar, mensaje, [this](const QString& t) { progreso(t); });
}

// Mirrors the export: folders and space first, then the selector, then the run. An empty answer
// from the selector means that nothing was accepted and ends the import without touching any
// table.
void TraspasarCodigos::ImportarCodigos() {
    for (QLineEdit* c : Cmp) {
        const QString t = c->text().trimmed();
        if (!t.isEmpty()) c->setText(shell::ConBarraFinal(t));
    }
    if (!Validaciones() || !UnidadPreparada(Cmp[1]->text())) return;
    shell::limpiarValorRetorno();
    {
        SelecCodigosASCII selector(this);
        selector.CarpetaOrigen = Cmp[0]->text();
        selector.setProperty("Tag", Cmp[1]->text());
        selector.exec();
    }
    // Lets the closed selector disappear from the screen before the run takes over the event loop.
    QApplication::processEvents();
    const QString respuesta = shell::ValorRetorno().toString();
    shell::limpiarValorRetorno();
    if (!respuesta.isEmpty()) {
        CmOp[1]->setEnabled(false);
        ChAviso->hide();
        TraspasoAscMdb(respuesta);
        CmOp[1]->setEnabled(true);
    }
    ChAviso->show();
    Cmp[0]->setFocus();
    LbTras->clear();
}

// Opens the fifteen tables through their "Principal" index. All of them open or none does: the
// first failure closes those already open and answers false.
bool TraspasarCodigos::TablasDestinoAbrir() {
    TablasDestinoCerrar();
    for (const QString& tabla : TablasTraspaso()) {
        db::Database& bd = BaseDeTabla(*shell::DbGen, *shell::DbApl, tabla);
        if (shell::Reintentando(objectName(), QStringLiteral("TablasDestinoAbrir%()"), tabla, [&] {
                destino_.push_back(bd.openTable(tabla, QStringLiteral("Principal")));
            }) != shell::kHecho) {
            TablasDestinoCerrar();
            return false;
        }
    }
    return true;
}

// Also called from the destructor, from which no exception may escape. Each recordset is closed in
// its own try, so one that fails does not stop the others from being closed.
void TraspasarCodigos::TablasDestinoCerrar() {
    for (db::Recordset& rs : destino_) {
        try {
            rs.close();
        } catch (...) {
        }
    }
    destino_.clear();
}

// Imports the codes of a "|" list one by one, each in its own transaction, so a refused code
// leaves those before it imported. True means that the list was worked through or the user stopped
// it, not that every code went in; the closing message names those left out.
bool TraspasarCodigos::TraspasoAscMdb(const QString& codigos) {
    if (!TablasDestinoAbrir()) return false;
    // The rows are written by statements; the recordsets only prove the
    // tables are there and usable.
    TablasDestinoCerrar();
    ui::CursorEspera espera;
    LbTras->clear();
    const QString origen = Cmp[0]->text(), destino = Cmp[1]->text();
    QStringList lista;
    shell::TrocearTexto(codigos, QLatin1Char('|'), lista);
    bool cancelado = false;
    QStringList noImportados;
    for (qsizetype i = 0; i < lista.size(); ++i) {
        const QString codigo = lista[i].trimmed();
        if (codigo.isEmpty()) continue;
        // Tested before the code is used in a path or a query: a "/" or "\" in it would point to
        // another folder once it is joined to the source.
        if (!CodigoValido(codigo)) {
            ui::cursorNormal();
            ui::informar(QStringLiteral("El código ") + codigo + QStringLiteral(" no es válido y no se traspasará."));
            noImportados << codigo;
            continue;
        }
        // Measured again for each code, because the imports already done have used up space since
        // the first check.
        const double libre = espacioLibre(destino);
        if (libre <= kLibreImportar && !PedirNuevoDisco(PuntoMontaje(destino), libre)) {
            // Without another disk, this code and the rest go into the list of those not imported.
            // With five codes and the stop at index 2, indexes 2, 3 and 4 are added.
            for (qsizetype j = i; j < lista.size(); ++j)
                if (!lista[j].trimmed().isEmpty()) noImportados << lista[j].trimmed();
            break;
        }
        progreso(QStringLiteral("Traspasando ... ") + codigo);
        // Runs only with the warning box ticked; unticked, an existing code is replaced without a
        // question.
        if (ChAviso->isChecked() && existeContribuyente(codigo)) {
            ui::cursorNormal();
            const ui::Respuesta r = ui::dialogos().mensaje({QStringLiteral("Traspasar Códigos"), pregunta(codigo),
                                                            ui::Icono::Pregunta, ui::Botones::SiNoCancelar,
                                                            ui::Respuesta::No});
            // Cancelling leaves the loop and also drops the closing message. The codes imported
            // before it stay imported.
            if (r == ui::Respuesta::Cancelar) {
                cancelado = true;
                break;
            }
            // Keeping the existing data is the user's choice and not a failure, so the code is not
            // noted among those not imported.
            if (r != ui::Respuesta::Si) continue;
        }
        // The .QOR file is preferred, and a .DAT file of the same name is used only when there is
        // none.
        QString ruta = origen + codigo + QStringLiteral(".QOR");
        if (!QFileInfo(ruta).isFile()) ruta = origen + codigo + QStringLiteral(".DAT");
        if (!QFileInfo(ruta).isFile()) {
            ui::cursorNormal();
            ui::informar(QStringLiteral("No existe el código ") + codigo +
                         QStringLiteral("\r\rAnote este código y al final del proceso verifique si existe en la "
                                        "siguiente partición: ") +
                         origen);
            noImportados << codigo;
            continue;
        }
        // Common end for a refused file. The anomaly brings either a whole message or just a name
        // to be put into the standard sentence. The second message tells the user that the earlier
        // data of the code are still there.
        auto rechazar = [&](const AnomaliaTraspaso& a) {
            ui::cursorNormal();
            ui::informar(!a.mensaje.isEmpty() ? a.mensaje
                                               : QStringLiteral("Se han detectado anomalias y el registro de ") +
                                                     a.nombre + QStringLiteral(" no se traspasará."));
            ui::informar(QStringLiteral("El código ") + codigo + QStringLiteral(" no se ha importado; sus datos no han cambiado."));
            noImportados << codigo;
        };
        // The limit is 1 GiB (1 << 30 bytes), and a file of exactly that size still passes.
        // Checked from the file's size, before it is opened.
        if (QFileInfo(ruta).size() > kMaxFicheroTraspaso) {
            // With the message empty, the standard sentence is built with the code as its name.
            rechazar({codigo, {}});
            continue;
        }
        QFile f(ruta);
        // A file that is there but cannot be opened ends the whole run, while a refused file only
        // skips its own code.
        if (!f.open(QIODevice::ReadOnly)) {
            shell::TratarError(objectName(), QStringLiteral("TraspasoAscMdb()"),
                               {shell::kErrPermisoDenegado, f.errorString()}, ruta);
            return false;
        }
        // The note of the header, shown before anything is checked further.
        {
            QByteArray l;
            for (int k = 0; k < 4 && !f.atEnd(); ++k) l = f.readLine(kMaxLineaTraspaso);
            if (l.startsWith("Incidencia=")) {
                // 11 is the length of "Incidencia=", so what is left is the bare note.
                QString nota = texto::desdeWindows1252(l.mid(11)).trimmed();
                if (!nota.isEmpty()) {
                    // The note takes one line of the file and carries its line breaks as "¬"; they
                    // become real ones again for the report.
                    nota.replace(QStringLiteral("\u00AC"), QStringLiteral("\r\n"));
                    ui::cursorNormal();
                    InformeIncidencias(codigo, ruta, nota);
                }
            }
            // The import reads from the current position and expects the header first, so the file
            // goes back to its start.
            f.seek(0);
        }
        // The lower bound of 1 keeps the percentage from dividing by zero with an empty file.
        const qint64 tamano = qMax<qint64>(1, f.size());
        try {
            TraspasoAscMdbCodigo(f, codigo, *shell::DbGen, *shell::DbApl, [&](qint64 leidos) {
                // The product comes before the division to keep the integer percentage: 250000
                // bytes read of 1000000 give 25. With the size limit above it stays far inside 64
                // bits.
                progreso(QStringLiteral("Traspasando ... ") + codigo + QStringLiteral("  (") +
                         QString::number(leidos * 100 / tamano) + QStringLiteral(" %)"));
            });
        } catch (const AnomaliaTraspaso& a) {
            // A refusal of the contents has its own message and no error report. This handler must
            // stay before the general one, which would otherwise catch the anomaly too.
            rechazar(a);
            continue;
        } catch (...) {
            ui::cursorNormal();
            shell::TratarError(objectName(), QStringLiteral("TraspasoAscMdb()"), shell::errorDe(std::current_exception()),
                               ruta);
            ui::informar(QStringLiteral("El código ") + codigo + QStringLiteral(" no se ha importado; sus datos no han cambiado."));
            noImportados << codigo;
            continue;
        }
    }
    progreso({});
    ui::cursorNormal();
    // The shared recordset was read before the import and does not show the new rows. This also
    // runs after a cancel, as earlier codes may have gone in. A failed refresh is ignored because
    // the data are already stored.
    if (shell::RsContribuyentes.isOpen()) {
        try {
            shell::RsContribuyentes.requery();
        } catch (...) {
        }
    }
    if (!cancelado) ui::informar(MensajeFinal(noImportados, QStringLiteral("importado")), QStringLiteral("Importación"));
    return true;
}

// Writes the note under a heading into a text file of the temporary folder and opens it in the
// viewer. When the file cannot be written the error is reported and the import goes on, since the
// note is only information.
void TraspasarCodigos::InformeIncidencias(const QString& codigo, const QString& fichero, const QString& nota) {
    const QString ruta = shell::DirectorioTemporal() + codigo + QStringLiteral("_Informe.Txt");
    const QString raya(61, QLatin1Char('='));
    const QStringList lineas = {raya,
                                QStringLiteral(" "),
                                QStringLiteral("   INFORME DE INCIDENCIAS EN EL FICHERO:"),
                                QStringLiteral(" "),
                                QStringLiteral("   ") + fichero,
                                QStringLiteral(" "),
                                QStringLiteral("   Fecha: ") + texto::formatearFecha(QDate::currentDate()),
                                QStringLiteral(" "),
                                raya,
                                nota};
    if (!shell::GrabarFicheroTexto(ruta, lineas.join(QStringLiteral("\r\n")))) {
        shell::TratarError(objectName(), QStringLiteral("InformeIncidencias()"),
                           {shell::kErrPermisoDenegado, QStringLiteral("No se ha podido grabar el informe.")}, ruta);
        return;
    }
    // The permissions are narrowed to the owner before the viewer opens the report, because the
    // note belongs to a taxpayer's data.
    QFile::setPermissions(ruta, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    verFichero(ruta);
}

void TraspasarCodigos::BuscarDirectorio() {
    // Copied first because the folder dialog can move the focus and, with it, campoActivo_; title,
    // starting folder and result then all refer to the same field.
    const int i = campoActivo_;
    const QString elegida =
        shell::SelecDir(QStringLiteral("Buscar directorio ") + (i == 0 ? QStringLiteral("Origen") : QStringLiteral("Destino")),
                        Cmp[i]->text());
    shell::limpiarValorRetorno();
    // An empty answer means no folder was chosen, and the field keeps its text.
    if (!elegida.isEmpty()) Cmp[i]->setText(shell::ConBarraFinal(elegida));
    Cmp[i]->setFocus();
}

// One filter serves the two fields and the search image. True swallows the event; everything else
// goes on to QDialog.
bool TraspasarCodigos::eventFilter(QObject* o, QEvent* e) {
    for (int i = 0; i < 2; ++i) {
        if (o != Cmp[i]) continue;
        if (e->type() == QEvent::FocusIn) {
            campoActivo_ = i;
            Image1->setToolTip(i == 0 ? QStringLiteral(" Ctrl+B  Buscar directorio Origen ")
                                      : QStringLiteral(" Ctrl+B  Buscar directorio Destino "));
            // Put off with a zero timer because, when the focus comes from a mouse click, the
            // click is handled after this event and would undo the selection.
            QTimer::singleShot(0, Cmp[i], [c = Cmp[i]] { c->selectAll(); });
        } else if (e->type() == QEvent::KeyPress) {
            auto* k = static_cast<QKeyEvent*>(e);
            if (k->key() == Qt::Key_B && (k->modifiers() & Qt::ControlModifier)) {
                BuscarDirectorio();
                return true;
            }
            // focusNextPrevChild is a protected member of the widget, so the free function gets it
            // wrapped in a lambda.
            if (teclaComun(k, [this](bool adelante) { focusNextPrevChild(adelante); })) return true;
        }
        return QDialog::eventFilter(o, e);
    }
    // A QLabel has no clicked signal, so the release of the button stands in for it.
    if (o == Image1 && e->type() == QEvent::MouseButtonRelease) {
        BuscarDirectorio();
        return true;
    }
    return QDialog::eventFilter(o, e);
}

// Esc and the close button of the window end up here as well, so this one test keeps the dialog
// open while a run is working with it.
void TraspasarCodigos::reject() {
    if (!CmOp[1]->isEnabled()) return;  // a run is going on
    TablasDestinoCerrar();
    ui::cursorNormal();
    QDialog::reject();
}

// ---------------------------------------------------------------- SelecCodigosASCII

CabeceraTraspaso LeerCabeceraTraspaso(const QString& ruta) {
    // Whatever fails, be it the opening or a first line other than "[Control]", the answer is an
    // empty header. The caller then sees an identifier that does not match and passes over the
    // file.
    CabeceraTraspaso c;
    QFile f(ruta);
    if (!f.open(QIODevice::ReadOnly)) return c;
    // Only the first lines: a transfer file may be large, any other file anything.
    const QByteArray inicio = f.read(8192);
    const QStringList lineas = texto::dividirLineas(texto::desdeWindows1252(inicio));
    if (lineas.isEmpty() || lineas[0].trimmed().compare(QLatin1String("[Control]"), Qt::CaseInsensitive) != 0) return c;
    for (int i = 1; i < lineas.size() && i < 4; ++i) {
        const QString& l = lineas[i];
        if (l.startsWith(QLatin1Char('['))) break;
        // Only the first "=" separates, so "Nombre=A=B" gives the name "A=B". The key is trimmed
        // and compared without regard to case, but the value is kept exactly as it stands.
        const qsizetype igual = l.indexOf(QLatin1Char('='));
        if (igual < 0) continue;
        const QString clave = l.left(igual).trimmed();
        if (clave.compare(QLatin1String("Identificador"), Qt::CaseInsensitive) == 0) c.identificador = l.mid(igual + 1);
        else if (clave.compare(QLatin1String("Nombre"), Qt::CaseInsensitive) == 0) c.nombre = l.mid(igual + 1);
    }
    return c;
}

SelecCodigosASCII::SelecCodigosASCII(QWidget* padre) : QDialog(padre) {
    setObjectName(QStringLiteral("SelecCodigosASCII"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    setWindowTitle(QStringLiteral("Seleccionar Códigos"));
    setFixedSize(ui::aPixeles(QSize(6600, 5400)));
    auto* titulo = new QLabel(QStringLiteral("Lista de códigos que se importarán"), this);
    ui::fijarGeometriaTwips(*titulo, 180, 120, 6000, 300);
    LsLimites = new QListWidget(this);
    LsLimites->setObjectName(QStringLiteral("LsLimites"));
    LsLimites->setSortingEnabled(true);
    LsLimites->setSelectionMode(QAbstractItemView::MultiSelection);
    // A fixed-width font keeps the names in a column, since each entry is the code padded to 13
    // places followed by the name.
    LsLimites->setFont(QFont(QStringLiteral("Courier New"), 9));
    // The list and the two buttons that work on it stay disabled until CargarCodigosASC has found
    // at least one file.
    LsLimites->setEnabled(false);
    LsLimites->installEventFilter(this);
    ui::fijarGeometriaTwips(*LsLimites, 180, 450, 6180, 3840);
    auto* numero = new QLabel(QStringLiteral("Número de códigos"), this);
    ui::fijarGeometriaTwips(*numero, 180, 4380, 2000, 300);
    LbNumCod = new QLabel(this);
    LbNumCod->setObjectName(QStringLiteral("LbNumCod"));
    ui::fijarGeometriaTwips(*LbNumCod, 2220, 4380, 1200, 300);
    CmOp[0] = new QPushButton(QStringLiteral("&Salir"), this);
    CmOp[1] = new QPushButton(QStringLiteral("&Aceptar"), this);
    CmOp[2] = new QPushButton(QStringLiteral("&Eliminar"), this);
    // Positions by button index: Aceptar (1) stands at the left, Eliminar (2) in the middle and
    // Salir (0) at the right.
    const int x[3] = {4680, 1800, 3240};
    for (int i = 0; i < 3; ++i) {
        CmOp[i]->setObjectName(QStringLiteral("CmOp%1").arg(i));
        ui::fijarGeometriaTwips(*CmOp[i], x[i], 4800, 1320, 420);
    }
    CmOp[1]->setDefault(true);
    CmOp[1]->setEnabled(false);
    CmOp[2]->setEnabled(false);
    connect(CmOp[0], &QPushButton::clicked, this, &QDialog::reject);
    connect(CmOp[1], &QPushButton::clicked, this, &SelecCodigosASCII::Aceptar);
    connect(CmOp[2], &QPushButton::clicked, this, &SelecCodigosASCII::Eliminar);
    shell::FormatoFormulario(this, 0, 0, true, true);
}

void SelecCodigosASCII::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    if (!primeraVez_) return;
    primeraVez_ = false;
    // The window is shown first and fills afterwards, so the count can be seen growing. When
    // nothing is found the dialog closes by itself, without an answer.
    QTimer::singleShot(0, this, [this] {
        if (!CargarCodigosASC()) reject();
    });
}

void SelecCodigosASCII::contar() {
    const int n = LsLimites->count();
    LbNumCod->setText(n == 0 ? QString() : QString::number(n));
}

// Reads the header of every file in the folder and lists those whose identifier matches exactly;
// the extension plays no part in the choice. False means an empty list, already reported to the
// user.
bool SelecCodigosASCII::CargarCodigosASC() {
    const QString carpeta = shell::ConBarraFinal(CarpetaOrigen);
    const QString esperado = IdentificadorTraspaso();
    int n = 0;
    const QFileInfoList ficheros = QDir(carpeta).entryInfoList(QDir::Files | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo& fi : ficheros) {
        const CabeceraTraspaso c = LeerCabeceraTraspaso(fi.absoluteFilePath());
        if (c.identificador != esperado) continue;
        QString nombre = fi.fileName();
        // Takes off the dot and a three-letter extension: "12345.QOR" becomes "12345".
        nombre.chop(4);
        // The code is padded or cut to exactly 13 characters. Aceptar reads it back from those
        // columns, so both places have to change together.
        LsLimites->addItem(nombre.leftJustified(13, QLatin1Char(' '), true) + QStringLiteral("  ") + c.nombre);
        // Shows the count every twenty files, with a direct repaint because the loop does not
        // return to the event loop.
        if (++n % 20 == 0) {
            contar();
            LsLimites->repaint();
        }
    }
    if (LsLimites->count() == 0) {
        ui::informar(QStringLiteral("En la partición origen:\r\r") + CarpetaOrigen +
                         QStringLiteral("\r\rno se ha encontrado ningún código para traspasar ."),
                     QStringLiteral("Traspaso de Códigos"));
        return false;
    }
    contar();
    LsLimites->setEnabled(true);
    CmOp[1]->setEnabled(true);
    CmOp[2]->setEnabled(true);
    LsLimites->setCurrentRow(0);
    LsLimites->item(0)->setSelected(true);
    LsLimites->setFocus();
    return true;
}

// Removes the selected entries from the list only; the files stay on the disk.
void SelecCodigosASCII::Eliminar() {
    int fila = LsLimites->currentRow();
    // Deleting an item also takes it out of its list widget. The loop is not disturbed because
    // selectedItems gives a separate list of pointers.
    for (QListWidgetItem* it : LsLimites->selectedItems()) delete it;
    if (LsLimites->count() > 0) {
        // Keeps the cursor near where it was: with row 4 current and three entries left, it moves
        // to row 2. The test for a non-empty list is needed because clamp requires its upper bound
        // not to be below the lower one.
        fila = std::clamp(fila, 0, LsLimites->count() - 1);
        LsLimites->setCurrentRow(fila);
        LsLimites->item(fila)->setSelected(true);
        LsLimites->setFocus();
    } else {
        CmOp[1]->setEnabled(false);
        CmOp[2]->setEnabled(false);
    }
    contar();
}

// Returns all the entries still in the list, selected or not: the selection only serves to remove.
// ImportarCodigos receives them as "A1|B2".
void SelecCodigosASCII::Aceptar() {
    QStringList codigos;
    for (int i = 0; i < LsLimites->count(); ++i)
        codigos << LsLimites->item(i)->text().left(13).trimmed().section(QLatin1Char('.'), 0, 0);
    shell::ponerValorRetorno(codigos.join(QLatin1Char('|')));
    accept();
}

bool SelecCodigosASCII::eventFilter(QObject* o, QEvent* e) {
    if (o == LsLimites && e->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->key() == Qt::Key_Delete) {
        // The button's state tells whether the list is loaded and not empty. The Delete key is
        // swallowed either way.
        if (CmOp[2]->isEnabled()) Eliminar();
        return true;
    }
    return QDialog::eventFilter(o, e);
}

// ---------------------------------------------------------------- CambiarDuplicarCodigo

namespace {

// What a change also moves besides the fifteen tables: the rest of what a
// taxpayer delete removes (its Liquidaciones aside, which go with the fifteen)
// and the model 184 tables.
QStringList extrasAnio() {
    // Names are compared without regard to case, so a table found in several lists appears once
    // and none of the fifteen is moved a second time.
    QStringList t;
    const QStringList quince = TablasTraspaso();
    for (const QString& n : mnt::TablasBorrarContribuyente())
        if (!quince.contains(n, Qt::CaseInsensitive)) t << n;
    for (const char* n : {"Caratula184", "RentasI184", "RentasII184", "Socios184"})
        if (!t.contains(QString::fromLatin1(n), Qt::CaseInsensitive)) t << QString::fromLatin1(n);
    return t;
}
// Thrown inside the transaction when BorrarReg answers false. It leads to the rollback without a
// second error message.
struct Abandono {};

// These two live in the general database, whereas those of extrasAnio() are looked up in the
// application's.
const QStringList kExtrasGen = {QStringLiteral("Avisos"), QStringLiteral("Historico")};

// Liquidaciones keeps its rows under the code with an "E" in front: "12345" is "E12345" there.
// Every statement over the fifteen tables has to take its key from here, or it would miss those
// rows.
QString claveDe(const QString& tabla, const QString& codigo) {
    return tabla.compare(QLatin1String("Liquidaciones"), Qt::CaseInsensitive) == 0 ? QStringLiteral("E") + codigo
                                                                                   : codigo;
}

}  // namespace

CambiarDuplicarCodigo::CambiarDuplicarCodigo(QWidget* padre) : QDialog(padre) {
    setObjectName(QStringLiteral("CambiarDuplicarCodigo"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    setFixedSize(ui::aPixeles(QSize(5400, 2700)));
    espacioLibre = [](const QString& c) { return shell::EspacioLibreEnDisco(c); };
    const char* titulos[2] = {"Código Actual", "Código Nuevo"};
    for (int i = 0; i < 2; ++i) {
        Lb[i] = new QLabel(QString::fromUtf8(titulos[i]), this);
        Lb[i]->setObjectName(QStringLiteral("Lb%1").arg(i));
        ui::fijarGeometriaTwips(*Lb[i], 300, 330 + i * 480, 1500, 300);
        Cmp[i] = new QLineEdit(this);
        Cmp[i]->setObjectName(QStringLiteral("Cmp%1").arg(i));
        // The same upper limit that CodigoValido sets, so a longer code cannot even be typed.
        Cmp[i]->setMaxLength(9);
        Cmp[i]->installEventFilter(this);
        ui::fijarGeometriaTwips(*Cmp[i], 1920, 300 + i * 480, 1500, 330);
    }
    ShCmp = new QFrame(this);
    ShCmp->setObjectName(QStringLiteral("ShCmp"));
    ShCmp->setFrameShape(QFrame::Box);
    // The frame lies around the field and partly over it; letting the mouse through keeps the
    // field clickable.
    ShCmp->setAttribute(Qt::WA_TransparentForMouseEvents);
    ShCmp->hide();
    ImBrw = new QLabel(this);
    ImBrw->setObjectName(QStringLiteral("ImBrw"));
    ImBrw->setToolTip(QStringLiteral(" Ctrl+L  Lista de Códigos "));
    ImBrw->setPixmap(shell::MenuConIconos::instancia().imagen(shell::ImagenTema::ImBuscar));
    ImBrw->setCursor(Qt::PointingHandCursor);
    ImBrw->installEventFilter(this);
    ImBrw->hide();
    LbMsg = new QLabel(this);
    LbMsg->setObjectName(QStringLiteral("LbMsg"));
    ui::fijarGeometriaTwips(*LbMsg, 300, 1320, 4800, 300);
    CmOp[1] = new QPushButton(QStringLiteral("&Aceptar"), this);
    CmOp[0] = new QPushButton(QStringLiteral("&Salir"), this);
    for (int i = 0; i < 2; ++i) {
        CmOp[i]->setObjectName(QStringLiteral("CmOp%1").arg(i));
        CmOp[i]->setAutoDefault(false);
        ui::fijarGeometriaTwips(*CmOp[i], i == 1 ? 1260 : 2700, 1920, 1320, 420);
    }
    connect(CmOp[1], &QPushButton::clicked, this, &CambiarDuplicarCodigo::Aceptar);
    connect(CmOp[0], &QPushButton::clicked, this, &CambiarDuplicarCodigo::reject);
    setTabOrder(Cmp[0], Cmp[1]);
    setTabOrder(Cmp[1], CmOp[1]);
    setTabOrder(CmOp[1], CmOp[0]);
    shell::limpiarValorRetorno();
    shell::FormatoFormulario(this, 0, 0, true, true);
    for (QLineEdit* c : Cmp) c->setStyleSheet(colores(shell::ColorTexto2, shell::ColorFondo3));
}

// Lets go of the recordsets that AbrirTablas opened, in case the dialog did not close through
// reject().
CambiarDuplicarCodigo::~CambiarDuplicarCodigo() { tablas_.clear(); }

void CambiarDuplicarCodigo::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    if (!primeraVez_) return;
    primeraVez_ = false;
    QTimer::singleShot(0, this, &CambiarDuplicarCodigo::primeraActivacion);
}

void CambiarDuplicarCodigo::primeraActivacion() {
    setWindowTitle(Tag == QLatin1String("C") ? QStringLiteral("Cambiar de Código") : QStringLiteral("Duplicar un Código"));
    // Without all the tables neither operation can work, so the dialog closes before the user
    // types anything.
    if (!AbrirTablas()) {
        ui::cursorNormal();
        QDialog::reject();
        return;
    }
    Cmp[0]->setFocus();
    ui::cursorNormal();
}

// Opens the fifteen tables and keeps them open until the dialog ends. The changes themselves go
// through statements, so these recordsets are not read here. After a failure none stays open.
bool CambiarDuplicarCodigo::AbrirTablas() {
    tablas_.clear();
    if (!shell::DbGen || !shell::DbApl) return false;
    for (const QString& tabla : TablasTraspaso()) {
        db::Database& bd = BaseDeTabla(*shell::DbGen, *shell::DbApl, tabla);
        if (shell::Reintentando(objectName(), QStringLiteral("AbrirTablas%()"), tabla, [&] {
                tablas_.push_back(bd.openTable(tabla, QStringLiteral("Principal")));
            }) != shell::kHecho) {
            tablas_.clear();
            return false;
        }
    }
    return true;
}

void CambiarDuplicarCodigo::mensaje(const QString& texto) {
    LbMsg->setText(texto);
    LbMsg->repaint();
}

void CambiarDuplicarCodigo::Aceptar() {
    // The order matters: the copy relies on the codes having been trimmed, put in upper case and
    // checked, and it reads them again from the fields.
    if (ComprobarCodigos() && CambiarDuplicar())
        ui::informar(QStringLiteral("El proceso ha finalizado correctamente."));
    Cmp[0]->setFocus();
}

// Goes from the cheap tests of the text to those that need the database, and stops with a message
// at the first that fails.
bool CambiarDuplicarCodigo::ComprobarCodigos() {
    // Normalised before the comparison, so "ab1" and "AB1" count as the same code. The result is
    // written back, so the user sees the code that will be used.
    for (QLineEdit* c : Cmp) c->setText(c->text().trimmed().toUpper());
    const QString actual = Cmp[0]->text(), nuevo = Cmp[1]->text();
    auto no = [](const QString& m) {
        ui::informar(m);
        return false;
    };
    if (actual.isEmpty()) return no(QStringLiteral("Se ha de informar el código actual."));
    if (nuevo.isEmpty()) return no(QStringLiteral("Se ha de informar el nuevo código."));
    if (actual == nuevo) return no(QStringLiteral("El código nuevo y el actual no puede ser el mismo."));
    if (!CodigoValido(actual) || !CodigoValido(nuevo))
        return no(QStringLiteral("El código sólo puede tener de 1 a 9 caracteres, sin \"/\" ni \"\\\"."));
    // The whole row is read, not just the code, because CodigoEnOtrasApl takes this recordset.
    db::Recordset rs = shell::DbGen->openRecordset(QStringLiteral("SELECT * FROM ") +
                                                       shell::DbGen->table(QStringLiteral("Contribuyentes")) +
                                                       QStringLiteral(" WHERE Codigo = ?"),
                                                   {actual}, db::RecordsetType::Snapshot);
    if (rs.eof()) return no(QStringLiteral("No existe el código actual seleccionado."));
    if (existeContribuyente(nuevo)) return no(QStringLiteral("El nuevo código seleccionado ya existe."));
    // Applies to a change only: it would take the code away from the other applications, while a
    // duplicate leaves the current one in place.
    if (Tag == QLatin1String("C") && shell::CodigoEnOtrasApl(rs, 1))
        return no(QStringLiteral("El código actual está siendo utilizado en otras aplicaciones.\r"
                                 "No se permite cambiarlo sólo duplicarlo."));
    return true;
}

// Copies the rows within the same table with one INSERT from a SELECT. With fields Codigo, Num and
// Total it reads, quoting aside: INSERT INTO T (Codigo, Num, Total) SELECT ?, Num, Total FROM T
// WHERE Codigo = ?. It opens no transaction; the caller must have one running.
void CambiarDuplicarCodigo::TraspasarCampos(const QString& actual, const QString& nuevo, const QString& tabla) {
    mensaje(QStringLiteral("Traspasando ... ") + tabla);
    db::Database& bd = BaseDeTabla(*shell::DbGen, *shell::DbApl, tabla);
    const db::TableDef def = bd.tableDef(tabla);
    QStringList columnas, origen;
    for (const db::FieldDef& f : def.fields) {
        // Left out of both lists at once: the two have to stay the same length and in the same
        // order, as the INSERT pairs them by position.
        if (f.type == db::FieldType::LongBinary) continue;
        columnas << db::Database::quote(f.name);
        origen << (f.name.compare(QLatin1String("Codigo"), Qt::CaseInsensitive) == 0 ? QStringLiteral("?")
                                                                                      : db::Database::quote(f.name));
    }
    // Typed values straight from row to row; every counter kept.
    bd.execute(QStringLiteral("INSERT INTO ") + bd.table(tabla) + QStringLiteral(" (") + columnas.join(QStringLiteral(", ")) +
                   QStringLiteral(") SELECT ") + origen.join(QStringLiteral(", ")) + QStringLiteral(" FROM ") +
                   bd.table(tabla) + QStringLiteral(" WHERE Codigo = ?"),
               {claveDe(tabla, nuevo), claveDe(tabla, actual)});
    if (trasTabla) trasTabla(tabla);
}

// Deletes the code's rows from the fifteen tables. It stops at the first failure with the earlier
// tables already emptied, so it belongs inside a transaction that the caller rolls back on false.
bool CambiarDuplicarCodigo::BorrarReg(const QString& codigo) {
    for (const QString& tabla : TablasTraspaso()) {
        db::Database& bd = BaseDeTabla(*shell::DbGen, *shell::DbApl, tabla);
        if (shell::Reintentando(objectName(), QStringLiteral("BorrarReg%()"), tabla, [&] {
                bd.execute(QStringLiteral("DELETE FROM ") + bd.table(tabla) + QStringLiteral(" WHERE Codigo = ?"),
                           {claveDe(tabla, codigo)});
            }) != shell::kHecho)
            return false;
    }
    return true;
}

// Does the whole change or duplicate in one transaction: clear the new code, copy the rows and,
// for a change, move the related tables and delete the old rows. On any failure it rolls back and
// answers false, with the error already reported.
bool CambiarDuplicarCodigo::CambiarDuplicar() {
    mensaje({});
    const QString actual = Cmp[0]->text(), nuevo = Cmp[1]->text();
    const bool cambio = Tag == QLatin1String("C");
    // Only a duplicate leaves more rows than before, so only then are 1,000,000 free bytes asked
    // for. A negative reading is shown as 0.
    if (!cambio) {
        const double libre = espacioLibre(shell::DbGen->path());
        if (libre < 1000000) {
            ui::informar(QStringLiteral("Falta espacio en la unidad  ") + PuntoMontaje(QFileInfo(shell::DbGen->path()).path()) +
                         QStringLiteral(" para poder duplicar el código.\rEl espacio disponible es sólo de ") +
                         texto::formatear(libre < 0 ? 0.0 : libre, QStringLiteral("#,##0")) + QStringLiteral(" bytes."));
            return false;
        }
    }
    db::Workspace& ws = *shell::EspacioBDs();
    // Declared outside the try so that the general handler can name the table being worked on.
    QString tablaEnCurso;
    ui::CursorEspera espera;
    try {
        ws.beginTrans();
        mensaje(QStringLiteral("Eliminando en destino ..."));
        // Rows left under the new code by earlier work go first.
        if (!BorrarReg(nuevo)) throw Abandono{};
        for (const QString& tabla : TablasTraspaso()) {
            tablaEnCurso = tabla;
            TraspasarCampos(actual, nuevo, tabla);
        }
        if (cambio) {
            // What else hangs on the code moves with it.
            for (const QString& tabla : extrasAnio()) {
                tablaEnCurso = tabla;
                // A table that this database does not have is skipped, instead of failing and
                // undoing the whole change.
                if (!shell::DbApl->hasTable(tabla)) continue;
                const QString t = shell::DbApl->table(tabla);
                // The new code is cleared first so that the UPDATE does not run into rows already
                // there. These rows are moved and not copied, which is why a duplicate leaves them
                // with the current code.
                shell::DbApl->execute(QStringLiteral("DELETE FROM ") + t + QStringLiteral(" WHERE Codigo = ?"), {nuevo});
                shell::DbApl->execute(QStringLiteral("UPDATE ") + t + QStringLiteral(" SET Codigo = ? WHERE Codigo = ?"),
                                      {nuevo, actual});
            }
            for (const QString& tabla : kExtrasGen) {
                tablaEnCurso = tabla;
                const QString t = shell::DbGen->table(tabla);
                shell::DbGen->execute(QStringLiteral("DELETE FROM ") + t + QStringLiteral(" WHERE Codigo = ?"), {nuevo});
                shell::DbGen->execute(QStringLiteral("UPDATE ") + t + QStringLiteral(" SET Codigo = ? WHERE Codigo = ?"),
                                      {nuevo, actual});
            }
            mensaje(QStringLiteral("Eliminando en origen ..."));
            // Comes last because the copies above are read from these very rows.
            if (!BorrarReg(actual)) throw Abandono{};
        }
        ws.commitTrans();
    } catch (const Abandono&) {
        // BorrarReg has reported its failure.
        try {
            ws.rollback();
        } catch (...) {
        }
        mensaje({});
        return false;
    } catch (...) {
        try {
            ws.rollback();
        } catch (...) {
        }
        mensaje({});
        ui::cursorNormal();
        // The inner handler has finished by now, so current_exception is again the error that
        // broke the operation and not one from the rollback.
        shell::TratarError(objectName(), QStringLiteral("CambiarDuplicar%()"), shell::errorDe(std::current_exception()),
                           tablaEnCurso);
        return false;
    }
    mensaje({});
    // The change is already committed, so a failure to refresh or to place the recordset on the
    // new code does not turn the result into false.
    if (shell::RsContribuyentes.isOpen()) {
        try {
            shell::RsContribuyentes.requery();
            mnt::SituarContribuyente(shell::RsContribuyentes, nuevo);
        } catch (...) {
        }
    }
    return true;
}

// Opens the list of taxpayers and puts the chosen code in the field that had the focus last, kept
// in campoBrw_. Leaving the list without choosing changes nothing.
void CambiarDuplicarCodigo::ListaCodigos() {
    if (!shell::HayContribuyentes()) return;
    const QString codigo = mnt::LlamarBrw(QStringLiteral("EntradaDatos"), QString());
    shell::limpiarValorRetorno();
    if (!codigo.isEmpty()) Cmp[campoBrw_]->setText(codigo);
}

bool CambiarDuplicarCodigo::eventFilter(QObject* o, QEvent* e) {
    for (int i = 0; i < 2; ++i) {
        if (o != Cmp[i]) continue;
        if (e->type() == QEvent::FocusIn) {
            QTimer::singleShot(0, Cmp[i], [c = Cmp[i]] { c->selectAll(); });
            const QRect g = Cmp[i]->geometry();
            const int m = ui::aPixeles(15);
            // The frame is one margin larger than the field on each side, so that its line shows
            // around it.
            ShCmp->setGeometry(g.adjusted(-m, -m, m, m));
            ShCmp->show();
            if (Cmp[i]->isEnabled()) {
                ImBrw->adjustSize();
                // QRect::right() is the last column inside the rectangle, so the 1 added gives the
                // real edge, from which the gap is counted.
                ImBrw->move(g.right() + 1 + ui::aPixeles(45), g.top() - ui::aPixeles(15));
                ImBrw->show();
                ImBrw->raise();
                campoBrw_ = i;
            }
        } else if (e->type() == QEvent::FocusOut) {
            // Only the frame goes away. The image stays beside the last field, and campoBrw_ with
            // it, so a click on it still knows where to put the code.
            ShCmp->hide();
        } else if (e->type() == QEvent::KeyPress) {
            auto* k = static_cast<QKeyEvent*>(e);
            if (k->key() == Qt::Key_L && (k->modifiers() & Qt::ControlModifier)) {
                ListaCodigos();
                return true;
            }
            // Dealt with before the common keys, because here Enter in the second field starts the
            // operation instead of moving on.
            if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
                if (i == 1) Aceptar();
                else focusNextPrevChild(true);
                return true;
            }
            if (teclaComun(k, [this](bool adelante) { focusNextPrevChild(adelante); })) return true;
        }
        return QDialog::eventFilter(o, e);
    }
    if (o == ImBrw && e->type() == QEvent::MouseButtonRelease) {
        ListaCodigos();
        return true;
    }
    return QDialog::eventFilter(o, e);
}

void CambiarDuplicarCodigo::reject() {
    // Closes the tables as soon as the user leaves, without waiting for the dialog to be
    // destroyed.
    tablas_.clear();
    ui::cursorNormal();
    QDialog::reject();
}

}  // namespace tesmira::dbtools
