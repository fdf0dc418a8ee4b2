/*
 * Asks for the limits of a listing of entries (taxpayer, activity, concept, customer or supplier,
 * first and last day) and returns them as one LimitesMovimientos. PedirLimitesMov() is the way in:
 * it sets the Tag that picks the wording, runs the dialog and parses the text that Aceptar() left
 * in ValorRetorno. Enter on each field goes through intro(), which checks the value, fills the
 * display field beside it and moves on; Aceptar() repeats the checks the answer depends on. The
 * free functions do the same work on a LimitesListado passed in, and expect it to number its
 * fields as here. The side chosen travels apart, in LadoListado.
 */
#include "listings/limites_mov.h"

#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>

#include "entries/buscar_mov.h"
#include "listings/marco_listado.h"
#include "maintenance/brw_llamada.h"
#include "maintenance/brw_mnt.h"
#include "maintenance/consultas.h"
#include "platform/ui/cursor_espera.h"
#include "platform/ui/dialogos.h"
#include "platform/ui/twips.h"
#include "shell/ajustes.h"
#include "shell/errores.h"
#include "shell/estado_dialogos.h"
#include "shell/opciones.h"
#include "shell/teclas.h"
#include "shell/temas.h"

namespace tesmira::listados {

namespace {

// The wording of one kind of listing: the Tag that selects it, the captions of the two options and
// the window title for each. The texts are UTF-8 and are converted when used.
struct Modo {
    const char* tag;
    const char* op0;
    const char* op1;
    const char* titulo0;
    const char* titulo1;
};
constexpr Modo kModos[] = {
    {"D", "INGRESOS", "GASTOS", "Diario de Ingresos", "Diario de Gastos"},
    {"LR", "EMITIDAS", "RECIBIDAS", "Registro de Facturas Emitidas", "Registro de Facturas Recibidas"},
    {"VC", "VENTAS", "COMPRAS", "Registro de Ventas", "Registro de Compras"},
};

// nullptr for an unknown Tag; the callers then leave captions and title as they are.
const Modo* modoDe(const QString& tag) {
    for (const Modo& m : kModos)
        if (tag == QLatin1String(m.tag)) return &m;
    return nullptr;
}

QLabel* etiqueta(QWidget* padre, const QString& texto, int x, int y, int ancho) {
    auto* l = new QLabel(texto, padre);
    ui::fijarGeometriaTwips(*l, x, y, ancho, 285);
    return l;
}


void pitar() { ui::dialogos().pitido(); }

}  // namespace

// Turns typed day and month into "dd/MM", or "" when they are no date of the working year. Four
// characters get a slash in the middle: "0503" becomes "05/03". "5/3" is parsed as it stands and
// also gives "05/03"; "3102" gives "" since February has no day 31. A blank text is replaced by
// enBlanco, so passing "" there makes blank invalid.
QString NormalizarDiaMes(const QString& texto, const QString& enBlanco) {
    QString t = texto;
    if (t.size() == 4) t = t.left(2) + QLatin1Char('/') + t.right(2);
    if (t.trimmed().isEmpty()) t = enBlanco;
    const QDate d = DiaDelEjercicio(t.trimmed());
    return d.isValid() ? d.toString(QStringLiteral("dd/MM")) : QString();
}

LimitesMov::LimitesMov(QWidget* padre) : LimitesListado(QStringLiteral("LimitesMov"), padre) {
    Op[0] = new QRadioButton(this);
    Op[1] = new QRadioButton(this);
    Op[0]->setObjectName(QStringLiteral("Op0"));
    Op[1]->setObjectName(QStringLiteral("Op1"));
    ui::fijarGeometriaTwips(*Op[0], 300, 150, 1700, 300);
    ui::fijarGeometriaTwips(*Op[1], 2100, 150, 1700, 300);
    Op[1]->setChecked(true);
    ChExcel = new QCheckBox(QStringLiteral("Enviar el listado a &Excel"), this);
    ChExcel->setObjectName(QStringLiteral("ChExcel"));
    ui::fijarGeometriaTwips(*ChExcel, 4300, 150, 3000, 300);
    Lb[0] = etiqueta(this, QStringLiteral("Código"), 300, 650, 1500);
    Lb[1] = etiqueta(this, QStringLiteral("Actividad"), 300, 1050, 1500);
    Lb[2] = etiqueta(this, QStringLiteral("Concepto"), 300, 1450, 1500);
    Lb[3] = etiqueta(this, QStringLiteral("Nif Cli./Pro."), 300, 1850, 1500);
    Lb[4] = etiqueta(this, QStringLiteral("Día/Mes Inicial"), 300, 2250, 1500);
    Lb[5] = etiqueta(this, QStringLiteral("Día/Mes Final"), 3000, 2250, 1400);
    // The position in ImBrw is the icon number that ImBrw_Click() receives: 0 taxpayer, 1 concept,
    // 2 customer or supplier.
    for (int k = 0; k < 3; ++k) {
        auto* icono = new QLabel(this);
        icono->setObjectName(QStringLiteral("ImBrw%1").arg(k));
        ImBrw.push_back(icono);
    }
    ui::fijarGeometriaTwips(*ImBrw[0], 3080, 630, 300, 300);
    ui::fijarGeometriaTwips(*ImBrw[1], 2380, 1430, 300, 300);
    ui::fijarGeometriaTwips(*ImBrw[2], 3080, 1830, 300, 300);
    List1 = new QListWidget(this);
    List1->setObjectName(QStringLiteral("List1"));
    List1->hide();
    List1->installEventFilter(this);
    connect(List1, &QListWidget::itemDoubleClicked, this, [this] { elegirConcepto(); });
    CmOp[1] = new QPushButton(QStringLiteral("&Aceptar"), this);
    CmOp[0] = new QPushButton(QStringLiteral("&Salir"), this);
    CmOp[1]->setObjectName(QStringLiteral("CmOp1"));
    CmOp[0]->setObjectName(QStringLiteral("CmOp0"));
    ui::fijarGeometriaTwips(*CmOp[1], 2300, 2800, 1300, 400);
    ui::fijarGeometriaTwips(*CmOp[0], 3900, 2800, 1300, 400);
    // Without this QDialog could press one of the buttons when Enter is used in a field, where
    // Enter has to mean the field's own step.
    CmOp[1]->setAutoDefault(false);
    CmOp[0]->setAutoDefault(false);
    ui::fijarTamanoTwips(*this, 7600, 3450);
    setFixedSize(size());
    // Field and icon numbers differ: fields 0, 2 and 3 use icons 0, 1 and 2. Field 1 has a drop
    // list instead.
    ponerIcono(0, 0);
    ponerIcono(2, 1);
    ponerIcono(3, 2);
    // Fields 6 to 9 are left out on purpose: the base then makes them read-only texts that cannot
    // take the focus.
    ponerOrden({0, 1, 2, 3, 4, 5});
    ponerBotones(CmOp[1], CmOp[0]);
    connect(CmOp[1], &QPushButton::clicked, this, &LimitesMov::Aceptar);
    connect(Op[0], &QRadioButton::clicked, this, [this] { Op_Click(0); });
    connect(Op[1], &QRadioButton::clicked, this, [this] { Op_Click(1); });
    // Ticking the box should not interrupt the typing, so the focus goes back to the field last
    // used.
    connect(ChExcel, &QCheckBox::clicked, this, [this] { focoCampo(CampoActivo()); });
    for (QRadioButton* o : Op) o->installEventFilter(this);
}

LimitesMov::~LimitesMov() = default;

// Opens both tables into the caller's recordsets. A missing connection is thrown as a DbError so
// that it is reported by the same handler as a failed open, under the dialog's own name. False
// makes the base close the dialog at its first activation.
bool AbrirTablasLimites(LimitesListado& d, db::Recordset& conceptos, db::Recordset& cliPro) {
    try {
        db::Database* apl = mnt::basesDatosMnt().apl;
        if (!apl) throw db::DbError(db::err::kObjectClosed, QStringLiteral("El objeto está cerrado."), QStringLiteral("DbApl"));
        conceptos = apl->openTable(QStringLiteral("Conceptos"), QStringLiteral("Principal"));
        cliPro = apl->openTable(QStringLiteral("ClientesProveedores"), QStringLiteral("Principal"));
        return true;
    } catch (...) {
        shell::TratarError(d.objectName(), QStringLiteral("AbrirFicheros%()"), shell::errorDe(std::current_exception()));
        return false;
    }
}

void CerrarTablasLimites(db::Recordset& conceptos, db::Recordset& cliPro) {
    // Each close has its own try, so an error on the first recordset does not leave the second one
    // open.
    for (db::Recordset* rs : {&conceptos, &cliPro}) try {
            rs->close();
        } catch (...) {
        }
}

bool LimitesMov::AbrirFicheros() { return AbrirTablasLimites(*this, rsConceptos_, rsCliPro_); }

// Fields 0 to 5 are typed; 6 to 9 show the name, activity, concept and customer or supplier that
// belong to them. The list texts of field 1 are compared literally in LetraActividad(), and
// "Directa" is also written by Form_Activate() and confirmarCodigo(), so a change here must be
// made there too.
QList<mnt::DefinicionCampo> LimitesMov::DefineCampos() {
    const QString sin = QStringLiteral("@");
    return {
        mnt::DefineCampo(0, 0, QStringLiteral("Codigo"), QStringLiteral("A09  "), sin),
        mnt::DefineCampo(0, 1, QStringLiteral("TipoActividad"), QStringLiteral("LA1  "),
                         QStringLiteral("****03Directa|D|Mod.Empre.|E|Mod.Agraria|A")),
        mnt::DefineCampo(0, 2, QStringLiteral("NumConcepto"), QStringLiteral("N02  "), sin),
        mnt::DefineCampo(0, 3, QStringLiteral("NifClienteProveedor"), QStringLiteral("A09  "), sin),
        mnt::DefineCampo(0, 4, QStringLiteral("FechaE"), QStringLiteral("F05  "), sin),
        mnt::DefineCampo(0, 5, QStringLiteral("FechaE"), QStringLiteral("F05  "), sin),
        mnt::DefineCampo(0, 6, QStringLiteral("Nombre"), QStringLiteral("A50  "), sin),
        mnt::DefineCampo(0, 7, QStringLiteral("Actividad"), QStringLiteral("A50  "), sin),
        mnt::DefineCampo(0, 8, QStringLiteral("DesConcepto"), QStringLiteral("A15  "), sin),
        mnt::DefineCampo(0, 9, QStringLiteral("Proveedor"), QStringLiteral("A50  "), sin),
    };
}

void LimitesMov::colocar(int i, QLineEdit* caja) {
    struct G {
        int x, y, ancho;
    };
    // Indexed directly by field number without a check, so it needs one entry for each field of
    // DefineCampos(). Fields 6 to 9 share the rows of 0 to 3: field 7 sits at 3450, 1030, to the
    // right of field 1.
    static constexpr G kG[] = {{1800, 630, 1250}, {1800, 1030, 1500}, {1800, 1430, 550}, {1800, 1830, 1250},
                               {1800, 2230, 800},  {4400, 2230, 800},  {3450, 630, 3900}, {3450, 1030, 3900},
                               {3450, 1430, 3900}, {3450, 1830, 3900}};
    ui::fijarGeometriaTwips(*caja, kG[i].x, kG[i].y, kG[i].ancho, 300);
}

void LimitesMov::Form_Activate() {
    if (const Modo* m = modoDe(Tag())) {
        Op[0]->setText(QString::fromUtf8(m->op0));
        Op[1]->setText(QString::fromUtf8(m->op1));
    }
    QPalette pal = palette();
    pal.setColor(QPalette::WindowText, shell::ColorTexto);
    for (QWidget* w : {static_cast<QWidget*>(Op[0]), static_cast<QWidget*>(Op[1]), static_cast<QWidget*>(ChExcel)})
        w->setPalette(pal);
    ChExcel->setChecked(false);
    // Checking a button from code emits no clicked, so Op_Click(0) is called to set LadoListado
    // and the title.
    Op[0]->setChecked(true);
    Op_Click(0);
    // The last code used is proposed but not confirmed: name and concepts are read when Enter is
    // pressed on it.
    ponerTexto(0, shell::LeerIni(shell::FicheroIni, QString::fromLatin1(shell::ini::kGeneral),
                                 QStringLiteral("UltimoCodigoQOR")));
    Cmp(0)->setEnabled(true);
    ponerTexto(1, QStringLiteral("Directa"));
    focoCampo(0);
}

void LimitesMov::Form_Unload() { CerrarTablasLimites(rsConceptos_, rsCliPro_); }

void LimitesMov::Op_Click(int i) {
    LadoListado = i == 0 ? QStringLiteral("I") : QStringLiteral("G");
    if (const Modo* m = modoDe(Tag()))
        setWindowTitle(QStringLiteral("Límites listado - ") + QString::fromUtf8(i == 0 ? m->titulo0 : m->titulo1));
    focoCampo(CampoActivo());
}

// Joins the parts as "A B, C". The comma appears only when the own name is not blank, while the
// blank after the first part is always there, even if the second is empty.
QString NombreLimites(const db::Recordset& rs) {
    QString nombre = rs[QStringLiteral("Apellido1")].toString() + QLatin1Char(' ') +
                     rs[QStringLiteral("Apellido2")].toString();
    const QString propio = rs[QStringLiteral("Nombre")].toString();
    if (!propio.trimmed().isEmpty()) nombre += QStringLiteral(", ") + propio;
    return nombre;
}

// Adds the working year and parses; one or two digits are accepted for day and month. A day that
// does not exist gives an invalid QDate, so 29/02 depends on the year being a leap year.
QDate DiaDelEjercicio(const QString& ddmm) {
    return QDate::fromString(ddmm + QLatin1Char('/') + QString::number(kEjercicio), QStringLiteral("d/M/yyyy"));
}

// The ranges are spelled out because QChar's own letter test would also let accented vowels
// through.
bool CaracterCodigo(QChar c) {
    return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) ||
           (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || c == u'Ç' || c == u'Ñ' || c == u'ç' || c == u'ñ' ||
           c == QLatin1Char('-');
}

void LimitesMov::Cmp_KeyPress(int i, QChar& c) {
    // A null character tells the base to swallow the key. The other fields are left to their type
    // filters.
    if (i == 0 && !CaracterCodigo(c)) c = QChar();
}

void ComprobarCodigoLimites(LimitesListado& d) {
    try {
        if (!mnt::SituarContribuyente(d.texto(0).trimmed())) {
            pitar();
            ui::informar(QStringLiteral("El código no existe."));
            d.focoCampo(0);
        }
    } catch (...) {
        shell::TratarError(d.objectName(), QStringLiteral("Cmp_LostFocus"), shell::errorDe(std::current_exception()));
    }
}

void LimitesMov::Cmp_LostFocus(int i) {
    if (i == 0 && !ImBrw[0]->isVisible()) ComprobarCodigoLimites(*this);
}

void LimitesMov::intro(int i) {
    switch (i) {
        case 0: confirmarCodigo(); break;
        // The result tells whether the search was shown, not whether something was chosen. Leaving
        // it without a choice still moves on to the concept; Aceptar() later refuses an empty
        // field 7.
        case 1: focoCampo(BuscarActividades() ? 2 : 1); break;
        case 2: confirmarConcepto(); break;
        case 3: confirmarNif(); break;
        case 4:
        case 5: confirmarFecha(i); break;
        default: siguiente(i); break;
    }
}

void LimitesMov::confirmarCodigo() {
    // The counter belongs to a customer or supplier picked under the previous code, so it must not
    // survive a new confirmation.
    ContadorCliPro = 0;
    const QString codigo = texto(0).trimmed();
    if (codigo.isEmpty()) {
        pitar();
        return;
    }
    try {
        if (!mnt::SituarContribuyente(codigo)) {
            pitar();
            ui::informar(QStringLiteral("El código no existe."));
            return;
        }
        // The concepts are loaded with the code because confirmarConcepto() and the concept list
        // work from memory and do not read the table again.
        LlegirConcep(codigo);
        ponerTexto(6, NombreLimites(*mnt::basesDatosMnt().rsContribuyentes));
    } catch (...) {
        shell::TratarError(objectName(), QStringLiteral("Cmp_KeyDown"), shell::errorDe(std::current_exception()));
        return;
    }
    Cmp(1)->setEnabled(true);
    ponerTexto(1, QStringLiteral("Directa"));
    focoCampo(1);
}

void LimitesMov::LlegirConcep(const QString& codigo) {
    // Emptied first, so that a taxpayer without concepts, or a failed read, does not keep the
    // descriptions of the one before.
    DescripcionConceptos.fill(QString());
    try {
        rsConceptos_.seek(QStringLiteral("="), {codigo});
        if (rsConceptos_.noMatch()) {
            ui::informar(QStringLiteral("El contribuyente ") + codigo + QStringLiteral(" no tinen conceptos dados de alta."));
            return;
        }
        ConceptosLeidos = true;
        // The column names are a root plus a number, and the checked option picks the root: number
        // 3 of the first option is read from "DescripcionIngreso3". The array is used from 1, so a
        // concept number is its own index.
        const QString raiz = Op[0]->isChecked() ? QStringLiteral("DescripcionIngreso") : QStringLiteral("DescripcionGasto");
        for (int i = 1; i <= 20; ++i) DescripcionConceptos[i] = rsConceptos_[raiz + QString::number(i)].toString();
    } catch (...) {
        shell::TratarError(objectName(), QStringLiteral("LLegirConceptos"), shell::errorDe(std::current_exception()));
    }
}

// Shows the activity search for the code in field 0 and the type in field 1. The description goes
// to field 7 and the activity's counter to that box's Tag property, from where Aceptar() takes it.
// Without a choice both stay as they were. epigrafe may be null when the caller has no use for it.
bool ElegirActividadLimites(LimitesListado& d, QString* epigrafe) {
    db::Database* apl = mnt::basesDatosMnt().apl;
    if (!apl) {
        shell::TratarError(d.objectName(), QStringLiteral("BuscarActividades"),
                           shell::errorDe(std::make_exception_ptr(db::DbError(
                               db::err::kObjectClosed, QStringLiteral("El objeto está cerrado."), QStringLiteral("DbApl")))));
        return false;
    }
    const entries::BusquedaActividad r = entries::BuscarActividades(*apl, d.texto(0), d.texto(1), &d, d.objectName());
    if (r.elegida) {
        d.Cmp(7)->setProperty("Tag", QString::number(r.elegida->contador));
        d.ponerTexto(7, r.elegida->descripcion);
        if (epigrafe) *epigrafe = r.elegida->epigrafe;
    }
    return r.mostrada;
}

bool LimitesMov::BuscarActividades() { return ElegirActividadLimites(*this, &EpigrafeActividad); }

// The leading zero turns a blank field into 0, and "5" into "05", which is still 5 because toInt()
// reads base 10. Text that is no number gives 0.
int LimitesMov::numeroConcepto() const { return (QStringLiteral("0") + texto(2).trimmed()).toInt(); }

void LimitesMov::confirmarConcepto() {
    const int n = numeroConcepto();
    // Zero or blank is accepted as no concept given, and the focus moves on without a lookup.
    if (n <= 0) {
        siguiente(2);
        return;
    }
    QString refuso;
    // The limit depends on the option: 16 is refused for the first one but looked up for the
    // second. These tests also keep n within the 20 descriptions loaded before it is used as an
    // index.
    if (n > 15 && Op[0]->isChecked())
        refuso = QStringLiteral("El número de concepto ha de estar comprendido entre 0 y 15.");
    else if (n > 20 && Op[1]->isChecked())
        refuso = QStringLiteral("El número de concepto ha de estar comprendido entre 0 y 20.");
    else {
        ponerTexto(8, DescripcionConceptos[n]);
        if (!DescripcionConceptos[n].trimmed().isEmpty()) {
            siguiente(2);
            return;
        }
        refuso = QStringLiteral(" Codigo de Concepto no existe.");
    }
    // The refusals share this ending: message, number back to 0 and the focus on the field again.
    ui::informar(refuso);
    ponerTexto(2, QStringLiteral("0"));
    focoCampo(2);
}

void LimitesMov::listaConceptos() {
    // Nothing to offer until a code has been confirmed and its concepts read.
    if (!ConceptosLeidos) return;
    List1->clear();
    // Each row is two digits, a dash and two blanks before the description, as in "07-  text".
    // elegirConcepto() cuts it by position, so the five leading characters must stay as they are.
    // Concepts with a blank description are skipped, so a row's position is not its number.
    for (int i = 1; i <= 20; ++i)
        if (!DescripcionConceptos[i].trimmed().isEmpty())
            List1->addItem(QStringLiteral("%1-  ").arg(i, 2, 10, QLatin1Char('0')) + DescripcionConceptos[i]);
    if (List1->count() == 0) {
        ui::informar(QStringLiteral("No existen conceptos a presentar."));
        return;
    }
    const QRect c2 = ui::aTwips(Cmp(2)->geometry());
    const QRect c8 = ui::aTwips(Cmp(8)->geometry());
    // Opens just below field 2, half as wide as field 8, with up to six rows visible: three
    // concepts give 3 * 195 + 30 = 615 twips, six or more give 1200.
    ui::fijarGeometriaTwips(*List1, c2.x(), c2.y() + c2.height() + 15, c8.width() / 2,
                            std::min(List1->count(), 6) * 195 + 30);
    List1->show();
    List1->raise();
    List1->setEnabled(true);
    List1->setCurrentRow(0);
    List1->setFocus(Qt::OtherFocusReason);
}

void LimitesMov::elegirConcepto() {
    QListWidgetItem* item = List1->currentItem();
    if (!item) return;
    // Going through a number drops the leading zero: "07" is stored as "7". The description starts
    // at position 5, after the dash and the blanks.
    ponerTexto(2, QString::number(item->text().left(2).toInt()));
    ponerTexto(8, item->text().mid(5));
    List1->hide();
    focoCampo(3);
}

// True lets the focus move on. A blank Nif is accepted, as this limit is optional. A Nif that is
// not found is cleared and asked for again, whereas after a database error the text stays and only
// the error is reported.
bool ConfirmarNifLimites(LimitesListado& d, db::Recordset& cliPro, long contador) {
    if (d.texto(3).trimmed().isEmpty()) return true;
    try {
        if (ENifLimites(d.texto(0).trimmed(), d.texto(3), cliPro, contador)) {
            // Read from the record on which ENifLimites() has just left the recordset.
            d.ponerTexto(9, cliPro[QStringLiteral("Nombre")].toString());
            return true;
        }
    } catch (...) {
        shell::TratarError(d.objectName(), QStringLiteral("ENifMov"), shell::errorDe(std::current_exception()));
        return false;
    }
    ui::informar(QStringLiteral("El Nif del cliente/Proveedor no existe"));
    d.ponerTexto(3, QString());
    d.focoCampo(3);
    return false;
}

void LimitesMov::confirmarNif() {
    if (ConfirmarNifLimites(*this, rsCliPro_, ContadorCliPro)) siguiente(3);
}

bool LimitesMov::ENifMov(const QString& codigo, const QString& nif, db::Recordset& rs, long contador) {
    return ENifLimites(codigo, nif, rs, contador);
}

// A counter other than 0 comes from the pick list and identifies the record by itself, so the Nif
// is not compared then. With 0 the search goes by the Nif typed. Either way a true result leaves
// rs on the record found.
bool ENifLimites(const QString& codigo, const QString& nif, db::Recordset& rs, long contador) {
    if (contador != 0) {
        rs.setIndex(QStringLiteral("Principal"));
        rs.seek(QStringLiteral("="), {codigo, static_cast<long long>(contador)});
        return !rs.noMatch();
    }
    return mnt::ExisteNif(codigo, nif, rs);
}

// A blank field takes a default: the first day of the year for field 4, the last for field 5. The
// field is rewritten in its normal form, so "0503" is shown as "05/03"; a wrong date is cleared
// and asked for again.
bool ConfirmarFechaLimites(LimitesListado& d, int i) {
    const QString t = NormalizarDiaMes(d.texto(i), i == 4 ? QStringLiteral("01/01") : QStringLiteral("31/12"));
    if (t.isEmpty()) {
        ui::informar(QStringLiteral("La fecha es incorrecta. "));
        d.ponerTexto(i, QString());
        d.focoCampo(i);
        return false;
    }
    d.ponerTexto(i, t);
    return true;
}

void LimitesMov::confirmarFecha(int i) {
    if (ConfirmarFechaLimites(*this, i)) siguiente(i);
}

void LimitesMov::ImBrw_Click(int icono) {
    try {
        // The concept list is built inside this dialog; icons 0 and 2 open pickers through
        // ElegirLimites().
        if (icono == 1) {
            listaConceptos();
            return;
        }
        if (icono == 2) ponerTexto(8, QString());
    } catch (...) {
        shell::TratarError(objectName(), QStringLiteral("ImBrw_Click"), shell::errorDe(std::current_exception()));
        return;
    }
    ElegirLimites(*this, icono, ContadorCliPro);
}

// The counter is passed by reference because the customer picker answers two things in one text:
// "X1|7" puts "X1" in field 3 and 7 in the counter. An empty answer changes neither, and the focus
// returns to the field in both cases.
void ElegirLimites(LimitesListado& d, int icono, long& contadorCliPro) {
    try {
        if (icono == 0) {
            if (!shell::HayContribuyentes()) return;
            const QString codigo = mnt::BrwLlamada(QStringLiteral("EntradaDatos"));
            if (!codigo.isEmpty()) d.ponerTexto(0, codigo);
            d.focoCampo(0);
        } else if (icono == 2) {
            const QString r = mnt::BrwLlamada(QStringLiteral("CliProMov"), d.texto(0));
            if (!r.isEmpty()) {
                const int k = r.indexOf(QLatin1Char('|'));
                d.ponerTexto(3, r.left(k));
                contadorCliPro = r.mid(k + 1).trimmed().toLong();
            }
            d.focoCampo(3);
        }
    } catch (...) {
        shell::TratarError(d.objectName(), QStringLiteral("ImBrw_Click"), shell::errorDe(std::current_exception()));
    }
}

// Always false, so that a check can report, place the focus and fail in a single return.
bool FalloLimites(LimitesListado& d, const QString& mensaje, int campo, bool pitido) {
    if (pitido) pitar();
    ui::informar(mensaje, QStringLiteral("Validar"));
    d.focoCampo(campo);
    return false;
}

// Stops at the first failure, in the order code, type, activity, so one message appears at a time
// with the focus on the field to correct. A missing activity sends the focus to field 1, since
// Enter there opens the search.
bool ComprobarActividadLimites(LimitesListado& d) {
    try {
        if (!mnt::SituarContribuyente(d.texto(0).trimmed()))
            return FalloLimites(d, QStringLiteral("El código no existe."), 0, true);
    } catch (...) {
        shell::TratarError(d.objectName(), QStringLiteral("Aceptar"), shell::errorDe(std::current_exception()));
        return false;
    }
    if (d.texto(1).trimmed().isEmpty())
        return FalloLimites(d, QStringLiteral("El tipo de actividad ha de estar informado."), 1, true);
    if (d.texto(7).trimmed().isEmpty())
        return FalloLimites(d, QStringLiteral("No se ha seleccionado ninguna actividad."), 1, true);
    return true;
}

// Here a blank date is an error: the defaults are filled in by Enter on the field, not by this
// check. The same day for both limits is allowed. The two dates are usable only when the result is
// true.
bool ComprobarDiasLimites(LimitesListado& d, QDate& desde, QDate& hasta) {
    desde = DiaDelEjercicio(NormalizarDiaMes(d.texto(4), QString()));
    if (!desde.isValid()) return FalloLimites(d, QStringLiteral("La fecha inicial no es correcta."), 4, false);
    hasta = DiaDelEjercicio(NormalizarDiaMes(d.texto(5), QString()));
    if (!hasta.isValid()) return FalloLimites(d, QStringLiteral("La fecha final no es correcta."), 5, false);
    if (desde > hasta)
        return FalloLimites(d, QStringLiteral("La fecha inicial no puede ser mayor que la fecha final."), 4, false);
    return true;
}

// Literal comparison with the list texts of field 1; whatever is not one of the two named here
// gives "E".
QString LetraActividad(const QString& tipo) {
    return tipo == QLatin1String("Mod.Agraria") ? QStringLiteral("A")
           : tipo == QLatin1String("Directa")   ? QStringLiteral("D")
                                                : QStringLiteral("E");
}

bool LimitesMov::fallo(const QString& mensaje, int campo, bool pitido) {
    return FalloLimites(*this, mensaje, campo, pitido);
}

// The button can be clicked without Enter on every field, so code, activity, concept limit and
// dates are checked again here. Nothing is written to ValorRetorno until they all pass.
void LimitesMov::Aceptar() {
    const QString codigo = texto(0).trimmed();
    if (!ComprobarActividadLimites(*this)) return;
    const int n = numeroConcepto();
    if (n > 15 && Op[0]->isChecked()) {
        fallo(QStringLiteral("El número concepto de ingreso no puede ser mayor de 15."), 2, false);
        return;
    }
    if (n > 20 && Op[1]->isChecked()) {
        fallo(QStringLiteral("El número concepto de gasto no puede ser mayor de 20."), 2, false);
        return;
    }
    QDate desde, hasta;
    if (!ComprobarDiasLimites(*this, desde, hasta)) return;
    LimitesMovimientos l;
    l.codigo = codigo;
    l.tipoActividad = LetraActividad(texto(1));
    // The activity's counter, left in the Tag of field 7 by ElegirActividadLimites().
    l.numeroActividad = Cmp(7)->property("Tag").toString().toLong();
    l.desde = desde;
    l.hasta = hasta;
    l.actividad = texto(7);
    l.concepto = texto(2).trimmed();
    l.nif = texto(3);
    l.contadorCliPro = ContadorCliPro;
    l.epigrafe = EpigrafeActividad;
    l.excel = ChExcel->isChecked();
    // Flattened to text because ValorRetorno is the channel between dialog and caller;
    // PedirLimitesMov() turns it back into a LimitesMovimientos.
    shell::ponerValorRetorno(l.resultado().texto());
    accept();
}

bool LimitesMov::eventFilter(QObject* o, QEvent* e) {
    if (o == List1) {
        if (e->type() == QEvent::KeyPress) {
            auto* k = static_cast<QKeyEvent*>(e);
            if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
                elegirConcepto();
                return true;
            }
            // Consumed here so that Escape closes just the list; passed on, it would reach the
            // dialog and leave it.
            if (k->key() == Qt::Key_Escape) {
                List1->hide();
                focoCampo(2);
                return true;
            }
        } else if (e->type() == QEvent::FocusOut) {
            List1->hide();
        }
        return LimitesListado::eventFilter(o, e);
    }
    // The keys that ProcesarTecla() reads as next or previous move the focus and are consumed, so
    // the radio buttons do not use them to change the option.
    if ((o == Op[0] || o == Op[1]) && e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        int tecla = k->key();
        switch (shell::ProcesarTecla(tecla, k->modifiers())) {
            case shell::AccionTecla::Siguiente: shell::moverFoco(qobject_cast<QWidget*>(o), true); return true;
            case shell::AccionTecla::Anterior: shell::moverFoco(qobject_cast<QWidget*>(o), false); return true;
            default: break;
        }
    }
    return LimitesListado::eventFilter(o, e);
}

// Empties ValorRetorno before and after, so neither an older answer is taken for this one nor this
// one for a later dialog's. LadoListado is cleared only before: what the user chose stays there
// for the caller. nullopt means the dialog was left without an answer.
std::optional<LimitesMovimientos> PedirLimitesMov(const QString& tag) {
    shell::limpiarValorRetorno();
    LadoListado.clear();
    QString respuesta;
    {
        // The inner block destroys the dialog before the answer is parsed; the text has been
        // copied out by then.
        LimitesMov dialogo(QApplication::activeWindow());
        dialogo.ponerTag(tag);
        dialogo.exec();
        respuesta = shell::ValorRetorno().toString();
    }
    shell::limpiarValorRetorno();
    if (respuesta.isEmpty()) return std::nullopt;
    return LimitesMovimientos::leer(ResultadoLimites::desdeTexto(respuesta));
}

}  // namespace tesmira::listados
