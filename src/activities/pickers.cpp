/*
 * Lets the user choose one line of a lookup table and hands it to the caller. The Cargar...
 * functions read fixed-column text files of the working year into ElementoPicker lists; one window
 * class, steered by kPickers, shows them, searches them and delivers the choice. The caller's Tag
 * and TextoPublico properties select the file, the filter and the destination. Cargar runs once,
 * at the latest on first showing; Aceptar then calls entregar, which writes into the fields of the
 * parent window or leaves a dialog answer. The loaders and entregar share column positions, so
 * they must change together.
 */
#include "activities/pickers.h"

#include <algorithm>

#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

#include "maintenance/carpetas_mnt.h"
#include "maintenance/ventana_mnt.h"
#include "platform/db/cotejo.h"
#include "platform/text/codec.h"
#include "platform/ui/cursor_espera.h"
#include "platform/ui/dialogos.h"
#include "platform/ui/twips.h"
#include "shell/ajustes.h"
#include "shell/errores.h"
#include "shell/estado_dialogos.h"
#include "shell/temas.h"

namespace tesmira::act {

namespace {

// Fixed data of one kind of picker. `nombre` is both the object name and the name under which
// ConectarPickers registers the window; `boton` also decides how Buscar works.
struct DatosPicker {
    ClasePicker clase;
    const char* nombre;
    const char* titulo;
    const char* boton;  // nullptr: the search without a button
};

// A new kind needs a row here and a case in both Cargar and entregar.
const DatosPicker kPickers[] = {
    {ClasePicker::Epigrafe, "TipoEPIGRAFE", "Selecione el epígrafe", "Siguiente"},
    {ClasePicker::Admon, "TipoADMON", "Selecione la Administración", "&Siguiente"},
    {ClasePicker::Via, "TipoDeVia", "Selecione tipo vía", nullptr},
    {ClasePicker::Muni, "TipoMUNI", "Selecione la población", "&Siguiente"},
    {ClasePicker::Pais, "TipoPAIS", "Selecione el País", "Siguiente"},
    {ClasePicker::Prov, "TipoPROV", "Selecione la Provincia", nullptr},
};

// A kind without a row falls back to the first one, the headings.
const DatosPicker& datosDe(ClasePicker c) {
    for (const DatosPicker& d : kPickers)
        if (d.clase == c) return d;
    return kPickers[0];
}

QString mensajeFalta(const QString& falta, const QString& ruta) {
    return QStringLiteral("No se encuentra el fichero de ") + falta + QStringLiteral(":\r\n\r\n") + ruta +
           QStringLiteral("\r\n\r\nIntente reinstalar la aplicación o contacte con Zeb Informática.");
}

bool vacia(const QString& linea) { return linea.trimmed().isEmpty(); }

// Characters from column `desde` (1-based), as the line layouts count them.
QString desde(const QString& s, int columna) { return s.mid(columna - 1); }
// Text that ends early gives what there is, or nothing. For example, columnas("1653 Tejidos", 2,
// 4) takes positions 1 to 4 and gives "653 ", trailing blank included.
QString columnas(const QString& s, int de, int n) { return s.mid(de - 1, n); }

}  // namespace

QString NombrePicker(ClasePicker clase) { return QString::fromLatin1(datosDe(clase).nombre); }

QString FicheroConsulta(const QString& nombre) { return shell::FicheroPrograma(shell::Ejercicio4() + '/' + nombre); }

// Returns nullopt when the file is missing or its reading was given up; the loaders then return
// what they have so far. `falta` names the content in the message to the user.
std::optional<QStringList> LeerFicheroConsulta(const QString& nombre, const QString& falta) {
    const QString ruta = FicheroConsulta(nombre);
    if (!QFileInfo(ruta).isFile()) {
        // The caller may have set the wait cursor, which should not stay over a message that waits
        // for the user.
        ui::cursorNormal();
        ui::informar(mensajeFalta(falta, ruta), QStringLiteral("Información"), ui::Icono::Informacion);
        return std::nullopt;
    }
    QByteArray bytes;
    // A file that exists but cannot be read goes to the reporter, whose retry
    // reads it again.
    if (shell::Reintentando(QStringLiteral("Rutinas Generales"), QStringLiteral("FicheroEnUso%()"), ruta, [&] {
            QFile f(ruta);
            if (!f.open(QIODevice::ReadOnly))
                throw shell::ErrorApl(shell::kErrPermisoDenegado, QStringLiteral("Permiso denegado"));
            // Each attempt replaces the bytes, so a retry does not add to an earlier read.
            bytes = f.readAll();
        }) != shell::kHecho)
        return std::nullopt;
    // Decoding comes before any column is cut. Windows-1252 has one byte per character, so
    // accented letters keep the file's columns in place.
    return texto::dividirLineas(texto::desdeWindows1252(bytes));
}

// Gives a new year the table of the year before, leaving a file that already exists alone. It has
// to run before LeerFicheroConsulta, which would report the table as missing.
void CopiarDelEjercicioAnterior(const QString& nombre) {
    if (QFileInfo(FicheroConsulta(nombre)).isFile()) return;
    const QString anterior = shell::FicheroPrograma(shell::EjercicioAnterior4() + '/' + nombre);
    if (!QFileInfo(anterior).isFile()) return;
    // No separator is put between PathAplicacion and the year, so that path must already end in
    // one.
    QFile::copy(anterior, shell::PathAplicacion + shell::Ejercicio4() + '/' + nombre);
}

// Sorts by the whole text, which begins with the code, using the database's text comparison. Lines
// that compare equal keep the file's order.
void OrdenarElementos(QList<ElementoPicker>& elementos) {
    std::stable_sort(elementos.begin(), elementos.end(), [](const ElementoPicker& a, const ElementoPicker& b) {
        return db::compareText(a.texto, b.texto) < 0;
    });
}

QList<ElementoPicker> CargarEpigrafes(const QString& tipoPedido) {
    // Type 4 has no list of its own here and shows the headings of type 3.
    const QString tipo = tipoPedido == QLatin1String("4") ? QStringLiteral("3") : tipoPedido;
    const QString falta = QStringLiteral("Epígrafes");
    CopiarDelEjercicioAnterior(QStringLiteral("EPIGRAFE.TAB"));
    QList<ElementoPicker> r;
    // The length of the type chooses the table: longer than one character means the VAT headings,
    // selected by their first three columns.
    if (tipo.size() > 1) {
        const std::optional<QStringList> lineas = LeerFicheroConsulta(QStringLiteral("EPIGRAFEIVA.TAB"), falta);
        if (!lineas) return r;
        for (const QString& l : *lineas) {
            if (vacia(l) || l.left(3) != tipo) continue;
            const QString codigo = columnas(l, 5, 4);
            const QString nombre = desde(l, 9).trimmed();
            // The code keeps its blanks inside the text, so the name starts at column 6 even after
            // a short code. entregar cuts at that column; only `codigo` is trimmed.
            r.append({codigo + ' ' + nombre, codigo.trimmed(), nombre});
        }
        return r;
    }
    const std::optional<QStringList> lineas = LeerFicheroConsulta(QStringLiteral("EPIGRAFE.TAB"), falta);
    if (!lineas) return r;
    for (const QString& l : *lineas) {
        if (vacia(l)) continue;
        const QString seccion = l.left(1);
        // Lines of section 6 are also listed under type 1, so that type shows two sections of the
        // file.
        if (seccion != tipo && !(seccion == QLatin1String("6") && tipo == QLatin1String("1"))) continue;
        const QString codigo = columnas(l, 2, 4);
        const QString nombre = desde(l, 6).trimmed();
        // The line "1653 Tejidos" gives the text "653  Tejidos", the code "653" and the name
        // "Tejidos".
        r.append({codigo + ' ' + nombre, codigo.trimmed(), nombre});
    }
    return r;
}

// This table has codes of seven columns and its lines are shown unchanged, so entregar cuts them
// at 7 and 8 instead of 4 and 6.
QList<ElementoPicker> CargarEpigrafesIGIC() {
    QList<ElementoPicker> r;
    const std::optional<QStringList> lineas =
        LeerFicheroConsulta(QStringLiteral("EPIGRAFE_IGIC.TAB"), QStringLiteral("Epígrafes"));
    if (!lineas) return r;
    for (const QString& l : *lineas)
        if (!vacia(l)) r.append({l, l.left(7).trimmed(), desde(l, 8).trimmed()});
    return r;
}

// One file holds two kinds of line: offices, which are listed, and delegations, which only supply
// a name for the office chosen later.
Administraciones CargarAdministraciones(const QString& tag) {
    const QString fichero = tag == QLatin1String("I") ? QStringLiteral("ADMON_IGIC.TAB") : QStringLiteral("ADMON.TAB");
    CopiarDelEjercicioAnterior(fichero);
    Administraciones r;
    const std::optional<QStringList> lineas = LeerFicheroConsulta(fichero, QStringLiteral("Administraciones"));
    if (!lineas) return r;
    for (const QString& l : *lineas) {
        if (vacia(l)) continue;
        const QString codigo = l.left(5).trimmed();
        const QString nombre = desde(l, 6).trimmed();
        // Two characters mark a delegation. "28" is stored under the number 28, where entregar
        // looks it up from the first two digits of an office such as "28001".
        if (codigo.size() == 2) {
            bool ok = false;
            const int numero = codigo.toInt(&ok);
            // A two-character code that is not a number is dropped, as neither a delegation nor an
            // office.
            if (ok) r.delegaciones[numero] = nombre;
            continue;
        }
        r.oficinas.append({codigo + QStringLiteral("  ") + nombre, codigo, nombre});
    }
    return r;
}

QList<ElementoPicker> CargarVias() {
    QList<ElementoPicker> r;
    const std::optional<QStringList> lineas =
        LeerFicheroConsulta(QStringLiteral("TIPOVIA.TAB"), QStringLiteral("tipo de vías"));
    if (!lineas) return r;
    // Empty lines are listed too.
    for (const QString& l : *lineas) r.append({l, l.left(5).trimmed(), desde(l, 6).trimmed()});
    return r;
}

// Loads the municipalities and, for their province names, a second file. If that one is missing
// the municipalities are still returned, and the province of the answer stays empty.
Municipios CargarValores(const QString& tag) {
    Municipios r;
    const QString fichero =
        tag == QLatin1String("IGIC") ? QStringLiteral("MUNICIPIOS_IGIC.TAB") : QStringLiteral("MUNICIPIOS.TAB");
    const std::optional<QStringList> lineas = LeerFicheroConsulta(fichero, QStringLiteral("Municipios"));
    if (!lineas) return r;
    for (const QString& l : *lineas)
        if (!vacia(l)) r.municipios.append({l, l.left(5), desde(l, 7).trimmed()});
    const std::optional<QStringList> provincias =
        LeerFicheroConsulta(QStringLiteral("PROVINCIAS.TAB"), QStringLiteral("Provincias"));
    if (!provincias) return r;
    // Read whole: every line end and tab a separator.
    r.provincias = provincias->join(QLatin1Char(';')).replace(QLatin1Char('\t'), QLatin1Char(';')).split(QLatin1Char(';'));
    return r;
}

// The list alternates number and name, so the name of province n is at 2n-1: 1 for the first, 55
// for 28, 103 for 52. This needs the file in numerical order with one tab per line and no blank
// lines between. A list that is too short gives an empty name.
QString NombreProvincia(const QStringList& provincias, int numero) {
    if (numero < 1 || numero > 52) return {};
    return provincias.value(2 * numero - 1);
}

// Reads the province file by columns, one element per line, unlike CargarValores, which turns the
// same file into an alternating list.
QList<ElementoPicker> CargarProv() {
    QList<ElementoPicker> r;
    const std::optional<QStringList> lineas =
        LeerFicheroConsulta(QStringLiteral("PROVINCIAS.TAB"), QStringLiteral("Provincias"));
    if (!lineas) return r;
    for (const QString& l : *lineas) {
        if (vacia(l)) continue;
        const QString numero = l.left(2).trimmed();
        const QString nombre = desde(l, 4).trimmed();
        r.append({numero + QStringLiteral("  ") + nombre, numero, nombre});
    }
    return r;
}

QList<ElementoPicker> CargarPaises() {
    QList<ElementoPicker> r;
    const std::optional<QStringList> lineas = LeerFicheroConsulta(QStringLiteral("PAISES.TXT"), QStringLiteral("Paises"));
    if (!lineas) return r;
    for (const QString& l : *lineas)
        if (!vacia(l)) r.append({l, l.left(2), desde(l, 3).trimmed()});
    return r;
}

// ---- The window

Picker::Picker(ClasePicker clase, QWidget* padre) : QDialog(padre), clase_(clase) {
    // No table is read here: the caller sets its properties on the finished object, and Cargar
    // needs them.
    const DatosPicker& d = datosDe(clase);
    setObjectName(QString::fromLatin1(d.nombre));
    setWindowTitle(QString::fromUtf8(d.titulo));
    setModal(true);
    setFont(QFont(QStringLiteral("Arial"), 8));
    ui::fijarTamanoTwips(*this, 6600, 5400);

    LbBuscar = new QLabel(QStringLiteral("&Buscar..."), this);
    LbBuscar->setObjectName(QStringLiteral("Label1"));
    ui::fijarGeometriaTwips(*LbBuscar, 120, 150, 900, 285);
    Cmp = new QLineEdit(this);
    Cmp->setObjectName(QStringLiteral("Cmp"));
    LbBuscar->setBuddy(Cmp);
    ui::fijarGeometriaTwips(*Cmp, 1050, 105, d.boton ? 3900 : 5400, 315);
    if (d.boton) {
        CmSig = new QPushButton(QString::fromUtf8(d.boton), this);
        CmSig->setObjectName(QStringLiteral("CmSig"));
        // Enter belongs to the event filter, which searches from the field and accepts from the
        // list; an auto-default button would take it as well.
        CmSig->setAutoDefault(false);
        ui::fijarGeometriaTwips(*CmSig, 5040, 90, 1400, 345);
        connect(CmSig, &QPushButton::clicked, this, [this] { Buscar(); });
    }
    List1 = new QListWidget(this);
    List1->setObjectName(QStringLiteral("List1"));
    ui::fijarGeometriaTwips(*List1, 120, 540, 6360, 4740);
    // A fixed-pitch face keeps the codes in a column.
    QFont fija(QStringLiteral("Courier New"), 9);
    fija.setStyleHint(QFont::Monospace);
    List1->setFont(fija);
    Cmp->setFont(fija);
    connect(List1, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* it) { Aceptar(List1->row(it)); });

    shell::FormatoFormulario(this, 0, 0, true, true);
    QPalette p = Cmp->palette();
    p.setColor(QPalette::Text, shell::ColorTexto2);
    p.setColor(QPalette::Base, shell::ColorFondo3);
    Cmp->setPalette(p);
    QPalette pl = List1->palette();
    pl.setColor(QPalette::Text, shell::ColorTexto);
    List1->setPalette(pl);

    Cmp->installEventFilter(this);
    List1->installEventFilter(this);
}

Picker::~Picker() = default;

// Both are dynamic properties; one that was not set reads as an empty string.
QString Picker::tagLlamada() const { return property("Tag").toString(); }
QString Picker::textoPublico() const { return property("TextoPublico").toString(); }

bool Picker::Cargar() {
    // Later calls only report whether there is something to choose. A Tag changed after the first
    // call has no effect on the list.
    if (cargado_) return !elementos_.isEmpty();
    cargado_ = true;
    ui::CursorEspera espera;
    const QString tag = tagLlamada();
    bool ordenar = true;
    switch (clase_) {
    case ClasePicker::Epigrafe:
        elementos_ = tag.toUpper() == QLatin1String("IGIC") ? CargarEpigrafesIGIC() : CargarEpigrafes(textoPublico());
        break;
    case ClasePicker::Admon: {
        Administraciones a = CargarAdministraciones(tag);
        elementos_ = std::move(a.oficinas);
        delegaciones_ = std::move(a.delegaciones);
        break;
    }
    case ClasePicker::Via:
        elementos_ = CargarVias();
        break;
    case ClasePicker::Muni: {
        // The answer of an earlier use is no answer of this one.
        shell::limpiarRespuestaDialogo();
        Municipios m = CargarValores(tag);
        elementos_ = std::move(m.municipios);
        provincias_ = std::move(m.provincias);
        ordenar = false;  // the file's order
        break;
    }
    case ClasePicker::Pais:
        elementos_ = CargarPaises();
        break;
    case ClasePicker::Prov:
        shell::limpiarRespuestaDialogo();
        elementos_ = CargarProv();
        break;
    }
    // Sorting must come before the list is filled: row n of List1 has to be element n of
    // elementos_, because Aceptar and the search use the row as an index.
    if (ordenar) OrdenarElementos(elementos_);
    List1->clear();
    QStringList textos;
    textos.reserve(elementos_.size());
    for (const ElementoPicker& e : elementos_) textos << e.texto;
    List1->addItems(textos);
    ui::cursorNormal();
    return !elementos_.isEmpty();
}

void Picker::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    if (activado_) return;
    activado_ = true;
    if (!Cargar()) {
        // Nothing to choose from: the picker closes at once.
        QPointer<Picker> yo(this);
        // The dialog is still being shown at this point, so the rejection waits until the event
        // loop runs.
        QTimer::singleShot(0, this, [yo] {
            if (yo) yo->reject();
        });
        return;
    }
    List1->setCurrentRow(0);
    if (clase_ == ClasePicker::Muni) {
        const QString t = textoPublico().trimmed();
        // The caller's text is a search already typed: the list stands on its
        // first match (on the first line, without a word, when nothing matches).
        if (!t.isEmpty()) {
            Cmp->setText(t);
            // buscarDesde is called directly, since Buscar would show a message when nothing
            // matches.
            if (const int fila = buscarDesde(0); fila >= 0) List1->setCurrentRow(fila);
        }
    }
    // With the focus on the list and a row already current, Enter accepts straight away.
    List1->setFocus(Qt::OtherFocusReason);
}

// First row from `fila` on that contains the typed text, or -1; it does not go back to the top.
// The text is turned to capitals and the entries are compared as they stand, so "mad" finds
// "MADRID". An empty text matches the first row looked at.
int Picker::buscarDesde(int fila) const {
    const QString buscado = Cmp->text().toUpper();
    for (int i = std::max(0, fila); i < elementos_.size(); ++i)
        if (elementos_[i].texto.contains(buscado, Qt::CaseSensitive)) return i;
    return -1;
}

// With a button, the search continues below the selected row; without one it always starts at the
// top, so repeating it finds the same match.
void Picker::Buscar() {
    if (CmSig) {
        if (Cmp->text().trimmed().isEmpty()) return;
        // With matches at rows 3 and 9, the first search selects 3, the next starts at 4 and
        // selects 9, and a third starts at 10, reports no match and leaves 9 selected.
        const int desdeFila = List1->currentItem() && List1->currentItem()->isSelected() ? List1->currentRow() + 1 : 0;
        const int hallada = buscarDesde(desdeFila);
        if (hallada >= 0)
            List1->setCurrentRow(hallada);
        else
            ui::informar(QStringLiteral("El valor no se ha encontrado."));
        // Repeated searches walk through the matches from the list.
        List1->setFocus(Qt::OtherFocusReason);
        return;
    }
    if (const int hallada = buscarDesde(0); hallada >= 0) {
        List1->setCurrentRow(hallada);
        List1->setFocus(Qt::OtherFocusReason);
        return;
    }
    ui::informar(QStringLiteral("El valor no se ha encontrado."));
    // After a miss the focus returns to the field, ready for another text; after a match it goes
    // to the list for Enter.
    Cmp->setFocus(Qt::OtherFocusReason);
}

void Picker::Aceptar(int fila) {
    // Covers the -1 that the list gives when no row is current; the picker then stays open.
    if (fila < 0 || fila >= elementos_.size()) return;
    // Delivery comes before accept, so the caller finds its values in place when the dialog
    // returns.
    entregar(elementos_[fila]);
    accept();
}

void Picker::entregar(const ElementoPicker& e) {
    // Null when the parent is not a maintenance window. The field writes below then do nothing,
    // while dialog answers are still given.
    auto* v = qobject_cast<mnt::VentanaMnt*>(parentWidget());
    // A changed text marks the caller's row as changed; a long line (a heading's
    // description) is cut to what the field holds.
    auto poner = [v](int campo, const QString& texto) {
        if (!v || !v->modelo().tieneCampo(campo)) return;
        const QString t = v->ajustarAlCampo(campo, texto);
        // The comparison uses the text already fitted to the field. Choosing the same long
        // description again therefore equals its cut form and does not mark the row.
        if (v->texto(campo) == t) return;
        v->ponerTexto(campo, t);
        v->ponerMarcaCambios(true);
    };
    const QString tag = tagLlamada();
    switch (clase_) {
    case ClasePicker::Epigrafe: {
        const QString t = tag.toUpper();
        // The Tag decides which fields receive the heading; a value not listed here writes
        // nothing.
        if (t == QLatin1String("DIRECTA") || t == QLatin1String("IVA")) {
            poner(1, e.texto.left(4).trimmed());
            poner(2, desde(e.texto, 6));
        } else if (t == QLatin1String("IGIC")) {
            poner(1, e.texto.left(7).trimmed());
            poner(2, desde(e.texto, 8).trimmed());
        } else if (t == QLatin1String("BINVERSION")) {
            poner(35, e.texto.left(4).trimmed());
        } else if (t == QLatin1String("IMPRESOSPAN184")) {
            // This caller has no field for the code and receives it in its own Tag property, which
            // works with any parent widget.
            if (QWidget* panel = parentWidget()) panel->setProperty("Tag", e.texto.left(4).trimmed());
        }
        break;
    }
    case ClasePicker::Admon: {
        // An office whose first two digits have no delegation gives an empty name, which still
        // goes into field 18 and clears the previous one.
        const auto d = delegaciones_.find(int(e.texto.left(2).toInt()));
        const QString delegacion = d == delegaciones_.end() ? QString() : d->second;
        if (tag == QLatin1String("D") || tag == QLatin1String("S")) {
            poner(16, e.codigo);
            poner(17, e.nombre);
            poner(18, delegacion);
        } else if (tag == QLatin1String("I")) {
            poner(31, e.codigo);
        }
        break;
    }
    case ClasePicker::Via:
        if (tag == QLatin1String("D")) poner(24, e.texto.left(5).trimmed());
        break;
    case ClasePicker::Muni: {
        bool ok = false;
        const int numero = e.texto.left(2).toInt(&ok);
        const QString provincia = ok ? NombreProvincia(provincias_, numero) : QString();
        // The answer has three parts, each closed by a semicolon: "28079 MADRID" with province 28
        // named MADRID gives "28079;MADRID;MADRID;". An unknown province leaves the third part
        // empty but keeps its semicolon.
        shell::ponerRespuestaDialogo(e.texto.left(5) + ';' + e.nombre + ';' + provincia + ';');
        break;
    }
    case ClasePicker::Pais:
        // Unlike the other kinds, a country has a default destination: any Tag not named here
        // writes to field 11.
        if (tag == QLatin1String("D"))
            poner(28, e.texto.left(2));
        else if (tag == QLatin1String("BI"))
            poner(36, e.texto.left(2));
        else if (tag == QLatin1String("184"))
            shell::ponerRespuestaDialogo(e.texto.left(2));
        else
            poner(11, e.texto.left(2));
        break;
    case ClasePicker::Prov:
        shell::ponerRespuestaDialogo(e.texto.left(2) + ';' + desde(e.texto, 5).trimmed() + ';');
        break;
    }
    // Once, after the last write, so the boxes show all the delivered fields together.
    if (v) v->refrescarCampos();
}

bool Picker::eventFilter(QObject* objeto, QEvent* evento) {
    const QEvent::Type tipo = evento->type();
    // Applies only to pickers with a button. Buscar starts below the selected row, so clearing the
    // selection is what sends it back to row 0.
    if (objeto == Cmp && tipo == QEvent::FocusIn && CmSig) {
        // The next search starts from the top.
        List1->clearSelection();
        List1->setCurrentItem(nullptr);
        // Selecting the text waits for the event loop, because the mouse click that gave the focus
        // would place the cursor afterwards and undo the selection.
        QTimer::singleShot(0, Cmp, [c = QPointer<QLineEdit>(Cmp)] {
            if (c) c->selectAll();
        });
        return false;
    }
    if (tipo == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(evento);
        const bool intro = k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter;
        // Returning true keeps Enter from QDialog, so it has no second effect there.
        if (objeto == Cmp && intro) {
            Buscar();
            return true;
        }
        if (objeto == List1 && intro) {
            Aceptar(List1->currentRow());
            return true;
        }
    }
    return QDialog::eventFilter(objeto, evento);
}

// Registers one factory per row of kPickers, each making a new Picker when called, with its list
// not yet loaded.
void ConectarPickers() {
    for (const DatosPicker& d : kPickers) {
        // A copy taken by value, since the factory outlives this loop.
        const ClasePicker c = d.clase;
        mnt::ConectarVentana(QString::fromLatin1(d.nombre),
                             [c](QWidget* padre) { return std::make_unique<Picker>(c, padre); });
    }
}

}  // namespace tesmira::act
