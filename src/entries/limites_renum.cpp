/*
 * Asks for a taxpayer, an activity, issued or received invoices, a range of days and a first
 * number, and then numbers the matching movements one after another. Aceptar checks the fields and
 * calls Renumerar, which turns their texts into a LimitesRenumeracion for RenumerarFacturas; that
 * function does the database work and needs no window. The chosen activity lives in two places,
 * its description in the field's text and its counter in the field's "Tag" property, and both must
 * change together.
 */
#include "entries/limites_renum.h"

#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

#include "entries/buscar_mov.h"
#include "entries/campos_mov.h"
#include "maintenance/brw_llamada.h"
#include "maintenance/consultas.h"
#include "maintenance/teclas_mnt.h"
#include "platform/db/basedatos.h"
#include "platform/ui/cursor_espera.h"
#include "platform/ui/dialogos.h"
#include "platform/ui/twips.h"
#include "shell/ajustes.h"
#include "shell/bases_datos.h"
#include "shell/errores.h"

namespace tesmira::entries {

namespace {

const QString kVentana = QStringLiteral("LimitesRenum");
const QString kValidar = QStringLiteral("Validar");
// NumeroFactura holds nine characters.
constexpr int kLargoNumeroFactura = 9;

// The list entries pair a shown text with its code. Form_Activate and Renumerar use the shown
// texts "Directa", "Mod.Agraria" and "Emitidas" literally, so a change of wording here must be
// made there too. The leading L of a type is what Cmp_KeyDown tests to recognise a list field.
QList<mnt::DefinicionCampo> definiciones() {
    const QString sin = QStringLiteral("@");
    return {
        mnt::DefineCampo(0, renum::Codigo, QStringLiteral("Codigo"), QStringLiteral("A09  "), sin),
        mnt::DefineCampo(0, renum::TipoActividad, QStringLiteral("TipoActividad"), QStringLiteral("LA1  "),
                         QStringLiteral("****03Directa|D|Mod.Empre.|E|Mod.Agraria|A")),
        mnt::DefineCampo(0, renum::Facturas, QStringLiteral("Facturas"), QStringLiteral("LA1  "),
                         QStringLiteral("****02Emitidas|I|Recibidas|G")),
        mnt::DefineCampo(0, renum::FechaInicial, QStringLiteral("FechaE"), QStringLiteral("F05  "), sin),
        mnt::DefineCampo(0, renum::FechaFinal, QStringLiteral("FechaE"), QStringLiteral("F05  "), sin),
        mnt::DefineCampo(0, renum::Serie, QStringLiteral("Serie"), QStringLiteral("A02  "), sin),
        mnt::DefineCampo(0, renum::Numero, QStringLiteral("NumFactura"), QStringLiteral("N09  "), sin),
        mnt::DefineCampo(0, renum::Nombre, QStringLiteral("Nom"), QStringLiteral("A40  "), sin),
        mnt::DefineCampo(0, renum::Actividad, QStringLiteral("Actividad"), QStringLiteral("A40  "), sin),
    };
}

}  // namespace

// Collects the keys of the matching rows first and then updates them one by one. Issued invoices
// get a new NumeroFactura, received ones a new NumeroRegistro. Returns how many rows were
// numbered, 0 when none matched.
int RenumerarFacturas(db::Database& apl, const LimitesRenumeracion& l) {
    const QString tabla = apl.table(QStringLiteral("Movimientos"));
    QString sql = QStringLiteral("SELECT Contador FROM ") + tabla +
                  QStringLiteral(" WHERE Codigo = ? AND TipoActividad = ? AND NumeroActividad = ? AND TipoIG = ? "
                                 "AND Fecha >= ? AND Fecha < ?");
    // The upper limit is the day after hasta, compared with "<", so the whole last day counts even
    // if a stored date carries a time: up to 31/03 means before 01/04.
    db::Params p{l.codigo, l.tipoActividad, static_cast<long long>(l.actividad), l.tipoIG, l.desde,
                 l.hasta.addDays(1)};
    const bool emitidas = l.tipoIG == QLatin1String("I");
    // Received invoices are numbered only when their IvaDeducible1 is "Sí"; the extra parameter
    // goes last, as its placeholder does.
    if (!emitidas) {
        sql += QStringLiteral(" AND IvaDeducible1 = ?");
        p.emplace_back(QStringLiteral("Sí"));
    }
    // Contador settles the order within one day, so running the same limits again gives the same
    // sequence.
    sql += QStringLiteral(" ORDER BY Fecha, Contador");
    std::vector<long long> filas;
    {
        // The inner block closes the recordset before the updates begin.
        db::Recordset rs = apl.openRecordset(sql, p, db::RecordsetType::Snapshot);
        for (; !rs.eof(); rs.moveNext()) filas.push_back(rs.value(0).toInt());
    }
    if (filas.empty()) return 0;
    // The last number to be given: 25 rows starting at 100 end at 124.
    const qint64 ultimo = l.primero + static_cast<qint64>(filas.size()) - 1;
    // Checked before the first update. Starting at 999999990 with 11 rows would end at 1000000000,
    // ten digits, and is refused. Received invoices skip the check because their number goes to
    // another column.
    if (emitidas && QString::number(ultimo).size() > kLargoNumeroFactura)
        throw shell::ErrorApl(db::err::kInvalidArgument,
                              QStringLiteral("El número de factura %1 no cabe en %2 caracteres.")
                                  .arg(ultimo)
                                  .arg(kLargoNumeroFactura));
    // With a blank series the SerieFactura column is left out of the update, and each row keeps
    // the one it has.
    const bool conSerie = emitidas && !l.serie.trimmed().isEmpty();
    QString update = QStringLiteral("UPDATE ") + tabla + QStringLiteral(" SET ");
    if (!emitidas)
        update += QStringLiteral("NumeroRegistro = ?");
    else if (conSerie)
        update += QStringLiteral("NumeroFactura = ?, SerieFactura = ?");
    else
        update += QStringLiteral("NumeroFactura = ?");
    // The key index is (Codigo, Contador).
    update += QStringLiteral(" WHERE Codigo = ? AND Contador = ?");
    db::Workspace& ws = apl.workspace();
    // One transaction for the batch: a failure halfway would otherwise leave part of the invoices
    // with new numbers and the rest with old ones.
    ws.beginTrans();
    try {
        qint64 n = l.primero;
        for (long long contador : filas) {
            db::Params v;
            // The values must follow the order of the placeholders built above: number, series if
            // any, code, counter. NumeroFactura takes text and NumeroRegistro a number.
            if (emitidas)
                v.emplace_back(QString::number(n));
            else
                v.emplace_back(static_cast<long long>(n));
            if (conSerie) v.emplace_back(l.serie);
            v.emplace_back(l.codigo);
            v.emplace_back(contador);
            apl.execute(update, v);
            ++n;
        }
        ws.commitTrans();
    } catch (...) {
        // Undoes the batch and passes the error on, for Renumerar to show.
        ws.rollback();
        throw;
    }
    return static_cast<int>(filas.size());
}

// The layout is built in a lambda because the base class needs it before this constructor's body
// runs.
LimitesRenum::LimitesRenum(QWidget* padre)
    : mnt::VentanaMnt(kVentana, definiciones(), padre, [] {
          mnt::DisenoMnt d;
          d.operaciones = {};
          d.lbCod = false;
          d.imBrw = true;
          d.ancho = 7600;
          d.alto = 4300;
          return d;
      }()) {
    setWindowTitle(QStringLiteral("Renumeración de facturas"));
    ocultarCarpetasYNavegacion();
    // Positions and widths are in twips. A field with an empty title gets no label of its own, and
    // labels sit 230 twips above their field.
    struct Sitio {
        int campo;
        const char* titulo;
        int x, y, ancho;
    };
    const Sitio sitios[] = {
        {renum::Codigo, "Código", 240, 500, 1300},          {renum::Nombre, "", 1700, 500, 5500},
        {renum::TipoActividad, "Actividad", 240, 1150, 1300}, {renum::Actividad, "", 1700, 1150, 5500},
        {renum::Facturas, "Facturas", 240, 1800, 1300},     {renum::FechaInicial, "Día/Mes Inicial", 1700, 1800, 1300},
        {renum::FechaFinal, "Día/Mes Final", 3150, 1800, 1300}, {renum::Serie, "Serie/Número", 4600, 1800, 600},
        {renum::Numero, "", 5250, 1800, 1500},
    };
    for (const Sitio& s : sitios) {
        colocarCampo(s.campo, s.x, s.y, s.ancho, 300);
        if (*s.titulo) {
            auto* lb = new QLabel(QString::fromUtf8(s.titulo), this);
            ui::fijarGeometriaTwips(*lb, s.x, s.y - 230, 1800, 225);
        }
    }
    // The program fills these two, so the keyboard and the mouse skip them.
    for (int i : {renum::Nombre, renum::Actividad})
        if (QWidget* w = Cmp(i)) w->setFocusPolicy(Qt::NoFocus);
    const int orden[] = {renum::Codigo, renum::TipoActividad, renum::Facturas, renum::FechaInicial,
                         renum::FechaFinal, renum::Serie, renum::Numero};
    // Chains each field to the one before it, which is why the loop starts at 1.
    for (size_t k = 1; k < std::size(orden); ++k) setTabOrder(Cmp(orden[k - 1]), Cmp(orden[k]));
    CmOp[1] = new QPushButton(QStringLiteral("&Aceptar"), this);
    CmOp[0] = new QPushButton(QStringLiteral("&Salir"), this);
    ui::fijarGeometriaTwips(*CmOp[1], 3900, 2600, 1300, 400);
    ui::fijarGeometriaTwips(*CmOp[0], 5450, 2600, 1300, 400);
    for (QPushButton* b : CmOp) {
        // In a dialog, Enter presses an auto-default button; here Enter has to confirm the field
        // and move on.
        b->setAutoDefault(false);
        // Buttons are reached with Tab, and a mouse click does not take the focus from the field
        // being typed in.
        b->setFocusPolicy(Qt::TabFocus);
    }
    connect(CmOp[1], &QPushButton::clicked, this, [this] { operacion([this] { Aceptar(); }); });
    connect(CmOp[0], &QPushButton::clicked, this, [this] { done(QDialog::Rejected); });
    if (LsCmp) LsCmp->setFocusPolicy(Qt::ClickFocus);
}

void LimitesRenum::alCargar() {
    if (LbZeb) LbZeb->hide();
}

// The last code used is only proposed: the name and the activity stay unset until Enter is pressed
// on the code and on the activity type.
void LimitesRenum::Form_Activate() {
    ponerTexto(renum::Codigo,
               shell::LeerIni(shell::FicheroIni, QStringLiteral("General"), QStringLiteral("UltimoCodigoQOR")).trimmed());
    if (QWidget* w = Cmp(renum::Codigo)) w->setEnabled(true);
    ponerTexto(renum::TipoActividad, QStringLiteral("Directa"));
    ponerTexto(renum::Facturas, QStringLiteral("Emitidas"));
    ui::cursorNormal();
    focoCampo(renum::Codigo);
}

// Text and Tag go together: Aceptar looks only at the text and Renumerar reads only the Tag, so
// clearing one alone could let an old activity through.
void LimitesRenum::olvidarActividad() {
    ponerTexto(renum::Actividad, QString());
    Cmp(renum::Actividad)->setProperty("Tag", QString());
}

// Returns what the search reports in mostrada, not whether an activity was picked. Without a pick,
// the earlier activity stays.
bool LimitesRenum::BuscarActividades() {
    db::Database* apl = baseEjercicio();
    if (!apl) return false;
    // Qualified because the member function of the same name hides the free one.
    const BusquedaActividad b =
        entries::BuscarActividades(*apl, texto(renum::Codigo).trimmed(), texto(renum::TipoActividad), this, Name());
    if (b.elegida) {
        Cmp(renum::Actividad)->setProperty("Tag", QString::number(b.elegida->contador));
        ponerTexto(renum::Actividad, b.elegida->descripcion);
    }
    return b.mostrada;
}

void LimitesRenum::confirmarCodigo() {
    const QString codigo = texto(renum::Codigo).trimmed();
    if (!SituarCodigoMov(codigo, Name(), QStringLiteral("Cmp_KeyDown()"))) return;
    // Reads the taxpayer's current row, so it has to follow the successful positioning above.
    ponerTexto(renum::Nombre, NombreContribuyenteMov(*mnt::basesDatosMnt().rsContribuyentes));
    Cmp(renum::TipoActividad)->setEnabled(true);
    // Another taxpayer or kind: the activity chosen before no longer applies.
    ponerTexto(renum::TipoActividad, QStringLiteral("Directa"));
    olvidarActividad();
    focoCampo(renum::TipoActividad);
}

// A wrong date is cleared and keeps the focus; a good one is rewritten in the usual day and month
// form before moving on.
void LimitesRenum::confirmarFecha(int i) {
    const auto f = FechaDiaMes(texto(i), shell::kEjercicio);
    if (!f) {
        ui::informar(QStringLiteral("La fecha es incorrecta. "));
        ponerTexto(i, QString());
        focoCampo(i);
        return;
    }
    ponerTexto(i, TextoDiaMes(*f));
    // The caller has already set its key to 0, so a Return of its own is passed on to move to the
    // next field.
    int siguiente = Qt::Key_Return;
    mnt::MoverSegunTecla(Cmp(i), siguiente, Qt::NoModifier);
}

// Setting tecla to 0 marks the key as used. The branches run from special to general, and what
// none of them takes ends in MoverSegunTecla.
void LimitesRenum::Cmp_KeyDown(int i, int& tecla, Qt::KeyboardModifiers mods) {
    // Enter on the numeric keypad arrives with KeypadModifier and would fail the comparisons with
    // NoModifier below.
    const Qt::KeyboardModifiers m = mods & ~Qt::KeypadModifier;
    const bool listaVisible = LsCmp && LsCmp->isVisible();
    const mnt::DefinicionCampo* d = modelo().definicion(i);
    // Ignored in list fields, so that their text remains one of the list's entries.
    if (tecla == Qt::Key_Delete && d && d->tipo.letra() == QLatin1Char('L')) {
        tecla = 0;
        return;
    }
    if (tecla == Qt::Key_L && m == Qt::ControlModifier) {
        tecla = 0;
        if (i == renum::Codigo) operacion([this] { ImBrw_Click(renum::Codigo); });
        return;
    }
    // While the list is open, Down goes into it instead of to the next field.
    if (tecla == Qt::Key_Down && listaVisible) {
        LsCmp->setFocus(Qt::OtherFocusReason);
        tecla = 0;
        return;
    }
    if (tecla == Qt::Key_Escape && m == Qt::NoModifier) {
        tecla = 0;
        done(QDialog::Rejected);
        return;
    }
    if ((tecla == Qt::Key_Return || tecla == Qt::Key_Enter) && m == Qt::NoModifier) {
        tecla = 0;
        if (i == renum::Codigo) return confirmarCodigo();
        if (i == renum::TipoActividad) {
            // When no activities could be shown, the focus stays on the type so that another can
            // be tried.
            const int destino = BuscarActividades() ? renum::Facturas : renum::TipoActividad;
            // After the browse has handed the focus back to this window.
            QPointer<LimitesRenum> yo(this);
            // The pointer is tested inside the call because the window may be gone by the time it
            // runs.
            QTimer::singleShot(0, this, [yo, destino] {
                if (yo) yo->focoCampo(destino);
            });
            return;
        }
        if (i == renum::FechaInicial || i == renum::FechaFinal) return confirmarFecha(i);
        int siguiente = Qt::Key_Return;
        mnt::MoverSegunTecla(Cmp(i), siguiente, Qt::NoModifier);
        return;
    }
    mnt::MoverSegunTecla(Cmp(i), tecla, mods);
}

void LimitesRenum::Cmp_KeyPress(int i, QChar& c) {
    if (i != renum::Codigo) return;
    // A null character takes the place of one that CaracterCodigoMov does not accept.
    if (!CaracterCodigoMov(c)) c = QChar();
}

void LimitesRenum::ImBrw_Click(int i) {
    if (i != renum::Codigo) return;
    const QString codigo = mnt::BrwCodigoContribuyente();
    // An empty result means nothing was chosen, and the code already typed is kept.
    if (!codigo.isEmpty()) ponerTexto(renum::Codigo, codigo);
    focoCampo(renum::Codigo);
}

void LimitesRenum::LsCmp_Elegido(int i) {
    // A new kind: the activity chosen for the old one must not be renumbered.
    if (i == renum::TipoActividad) olvidarActividad();
    focoCampo(i);
}

// Returns false in every case; Aceptar casts the result away and uses the call only to show the
// message and leave in one statement.
bool LimitesRenum::falla(int foco, const QString& mensaje, bool pitido) {
    if (pitido) ui::dialogos().pitido();
    ui::informar(mensaje, kValidar);
    focoCampo(foco);
    return false;
}

// Checks the fields one at a time and stops at the first failure, with the focus where it can be
// corrected. Renumerar runs only when none is left.
void LimitesRenum::Aceptar() {
    bool existe = false;
    try {
        // Looked up again here because Aceptar can be pressed without Enter having confirmed the
        // code.
        existe = mnt::SituarContribuyente(texto(renum::Codigo).trimmed());
    } catch (...) {
        shell::TratarError(Name(), QStringLiteral("CmOp_Click()"), shell::errorDe(std::current_exception()));
        return;
    }
    if (!existe) return (void)falla(renum::Codigo, QStringLiteral("El código no existe."), true);
    if (texto(renum::TipoActividad).trimmed().isEmpty())
        return (void)falla(renum::TipoActividad, QStringLiteral("El tipo de actividad ha de estar informado."), true);
    // The focus goes to the activity type, since the activity field takes none and is filled from
    // there.
    if (texto(renum::Actividad).trimmed().isEmpty())
        return (void)falla(renum::TipoActividad, QStringLiteral("No se ha seleccionado ninguna actividad."), true);
    // The leading "0" turns an empty field into 0, and a text that is not a number also converts
    // to 0, so both are refused along with a typed zero.
    if ((QStringLiteral("0") + texto(renum::Numero).trimmed()).toLongLong() == 0)
        return (void)falla(renum::Numero, QStringLiteral("El número de factura ha de estar informado."), false);
    const auto desde = FechaDiaMes(texto(renum::FechaInicial), shell::kEjercicio);
    if (!desde) return (void)falla(renum::FechaInicial, QStringLiteral("La fecha inicial no es correcta."), false);
    const auto hasta = FechaDiaMes(texto(renum::FechaFinal), shell::kEjercicio);
    if (!hasta) return (void)falla(renum::FechaFinal, QStringLiteral("La fecha final no es correcta."), false);
    // Equal dates pass and limit the run to a single day.
    if (*desde > *hasta)
        return (void)falla(renum::FechaInicial,
                           QStringLiteral("La fecha inicial no puede ser mayor que la fecha final."), false);
    if (texto(renum::Facturas).trimmed().isEmpty())
        return (void)falla(renum::Facturas, QStringLiteral("Se debe informar Facturas Emitidas o Recibidas."), false);
    Renumerar();
    done(QDialog::Accepted);
}

void LimitesRenum::Renumerar() {
    LimitesRenumeracion l;
    l.codigo = texto(renum::Codigo).trimmed();
    const QString tipo = texto(renum::TipoActividad);
    // A text other than the two named here gives "E", the code listed for "Mod.Empre.".
    l.tipoActividad = tipo == QLatin1String("Mod.Agraria") ? QStringLiteral("A")
                      : tipo == QLatin1String("Directa")   ? QStringLiteral("D")
                                                           : QStringLiteral("E");
    // The counter BuscarActividades left in the Tag; the visible text is only the description.
    l.actividad = Cmp(renum::Actividad)->property("Tag").toString().toLongLong();
    l.tipoIG = texto(renum::Facturas) == QLatin1String("Emitidas") ? QStringLiteral("I") : QStringLiteral("G");
    l.desde = FechaDiaMes(texto(renum::FechaInicial), shell::kEjercicio).value_or(QDate());
    l.hasta = FechaDiaMes(texto(renum::FechaFinal), shell::kEjercicio).value_or(QDate());
    l.serie = texto(renum::Serie).trimmed();
    l.primero = (QStringLiteral("0") + texto(renum::Numero).trimmed()).toLongLong();
    int filas = 0;
    try {
        // Declared inside the try block, so the wait cursor ends before the error or the closing
        // message is shown.
        ui::CursorEspera espera;
        db::Database* apl = baseEjercicio();
        // Thrown so that a database that is not open is reported in the same way as a failure of
        // the update.
        if (!apl) throw shell::ErrorApl(db::err::kInvalidArgument, QStringLiteral("Base de datos no abierta"));
        filas = RenumerarFacturas(*apl, l);
    } catch (...) {
        shell::TratarError(Name(), QStringLiteral("Renumerar()"), shell::errorDe(std::current_exception()));
        return;
    }
    // No matching row is not an error: nothing was written, and the user is told so.
    if (filas == 0) ui::informar(QStringLiteral("No existen facturas a renumerar con estos límites"),
                                 QStringLiteral("Renumerar"));
}

}  // namespace tesmira::entries
