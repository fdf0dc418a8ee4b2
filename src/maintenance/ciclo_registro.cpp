/*
 * Carries a record of a maintenance window through its life: showing, saving, creating, deleting,
 * finding and leaving it. Menu labels reach RegOperacion and RegNavegar, and shortcut keys arrive
 * at the same label clicks through MntOperacion. Nearly every path passes through RegGrabar first,
 * and a false answer there stops the move so that the typed values stay on screen. RegPresentar
 * then fills the window from the current row and clears the change mark, which RegGrabar later
 * reads to decide whether to write. Window, recordset and the shared DatosPrevios values must
 * therefore stay in step.
 */
#include "maintenance/ciclo_registro.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QLabel>
#include <QListWidget>
#include <QWidget>

#include "maintenance/carpetas_mnt.h"
#include "maintenance/teclas_mnt.h"
#include "maintenance/validaciones.h"
#include "maintenance/ventana_mnt.h"
#include "platform/text/formato.h"
#include "platform/ui/cursor_espera.h"
#include "platform/ui/dialogos.h"
#include "platform/ui/twips.h"
#include "shell/errores.h"
#include "shell/temas.h"
#include "shell/utilidades.h"

namespace tesmira::mnt {

namespace {

const QString kModulo = QString::fromLatin1(kModuloMnt);

// A null or closed recordset counts as having no rows, so callers need no separate test before
// they ask about the contents.
bool tieneFilas(const db::Recordset* rs) { return rs && rs->isOpen() && rs->recordCount() > 0; }

bool esVentana(const VentanaMnt& v, const char* nombre) { return v.Name() == QLatin1String(nombre); }

// The eight "Datos previos" in their order, with the text an empty item is saved as
// (nullptr: a number, whole but for the persons).
struct DatoPrevioColumna {
    const char* columna;
    const char* vacio;
};
// Position k here is also position k in DatosPrevios(), both when showing and when saving. Moving
// an entry would shift the values into other columns, and would also break the k == 1 test that
// lets NumeroPersonas keep its decimals.
const DatoPrevioColumna kDatosPrevios[8] = {
    {"AnoInicioActividad", nullptr}, {"NumeroPersonas", nullptr},   {"CeutaMelilla", "No"},
    {"Local", "Sí"},                 {"NumeroVehiculos", nullptr},  {"CapacidadCarga", "No"},
    {"HabitantesMunicipio", nullptr}, {"NumeroBateas", nullptr},
};

// Needs a row already in edit mode. The reference to DatosPrevios() is written as well as read: an
// empty text item takes its default there too, so the shared values match what the row receives.
void escribirDatosPrevios(db::Recordset& rs) {
    auto& d = DatosPrevios();
    for (std::size_t k = 0; k < 8; ++k) {
        const QString columna = QString::fromLatin1(kDatosPrevios[k].columna);
        if (rs.fieldIndex(columna) < 0) continue;
        if (kDatosPrevios[k].vacio) {
            if (d[k].isEmpty()) d[k] = QString::fromUtf8(kDatosPrevios[k].vacio);
            rs.setValue(columna, d[k]);
        } else if (k == 1) {
            // The number of salaried persons may carry decimals (3,50).
            rs.setValue(columna, texto::valorMoneda(QStringLiteral("0") + d[k]));
        } else {
            rs.setValue(columna, static_cast<long long>(texto::valorEntero(QStringLiteral("0") + d[k])));
        }
    }
}

// Handles what the field model does not cover in the taxpayer window. SociedadCivil equal to "Sí"
// enables the first tab and gives it another background; a missing column counts as no. The four
// check boxes follow Apl1 to Apl4, where any value other than 0 means checked, and RegGrabar
// writes them back as 1 or 0.
void presentarEntradaDatos(VentanaMnt& v, db::Recordset& rs) {
    const std::optional<db::Value> sc = ValorColumna(rs, QStringLiteral("SociedadCivil"));
    const bool sociedad = sc && sc->toString() == QStringLiteral("Sí");
    if (v.LbMnt[0]) v.LbMnt[0]->setEnabled(sociedad);
    if (QWidget* forma = v.Carpeta[0]) {
        QPalette pal = forma->palette();
        pal.setColor(QPalette::Window, sociedad ? shell::ColorApl : shell::ColorFondo3);
        // A plain child widget does not paint its palette's Window colour unless auto-fill is on,
        // so without this the colour change would not show.
        forma->setAutoFillBackground(true);
        forma->setPalette(pal);
    }
    if (v.LbCodigo) v.LbCodigo->setText(v.texto(0));
    for (int k = 1; k <= 4; ++k) {
        QCheckBox* ch = v.ChInterviene[std::size_t(k)];
        if (!ch) continue;
        const std::optional<db::Value> apl = ValorColumna(rs, QStringLiteral("Apl%1").arg(k));
        ch->setChecked(apl && apl->toInt() != 0);
    }
    if (const std::optional<db::Value> codigo = ValorColumna(rs, QStringLiteral("Codigo")))
        PresentaHayReg(codigo->toString(), v);
}

}  // namespace

QVariant VariantDeValor(const db::Value& v) { return db::aVariant(v); }


// Copies each row into a map from column name to value, so the result stays usable once the
// recordset is gone. The code is bound as a parameter rather than joined into the SQL. A code with
// no rows gives an empty vector.
std::vector<QVariantMap> FilasDeTabla(db::Database& bd, const QString& tabla, const QString& codigo) {
    std::vector<QVariantMap> filas;
    db::Recordset rs = bd.openRecordset(QStringLiteral("SELECT * FROM ") + bd.table(tabla) +
                                            QStringLiteral(" WHERE Codigo = ?"),
                                        {codigo}, db::RecordsetType::Snapshot);
    const std::vector<db::FieldInfo>& campos = rs.fields();
    for (; !rs.eof(); rs.moveNext()) {
        QVariantMap f;
        for (int k = 0; k < int(campos.size()); ++k) f.insert(campos[std::size_t(k)].name, VariantDeValor(rs.value(k)));
        filas.push_back(std::move(f));
    }
    return filas;
}

// Opposite direction to VariantDeValor, used for what goes into a recordset. An invalid or null
// variant becomes a database null, whole numbers of every width become long long, and a type not
// listed is stored as its text.
db::Value ValorDeVariant(const QVariant& v) {
    if (!v.isValid() || v.isNull()) return db::Value::null();
    // Moneda is tested before the switch because a custom type gets its meta-type id at run time
    // and so cannot be a case label. Without this test an amount would fall into the default
    // branch and be stored as text.
    if (v.metaType() == QMetaType::fromType<Moneda>()) return db::Value(v.value<Moneda>());
    switch (v.metaType().id()) {
    case QMetaType::Bool: return db::Value(v.toBool());
    case QMetaType::Int: case QMetaType::UInt: case QMetaType::Long: case QMetaType::LongLong:
    case QMetaType::Short: case QMetaType::UShort: case QMetaType::ULong: case QMetaType::ULongLong:
        return db::Value(static_cast<long long>(v.toLongLong()));
    case QMetaType::Double: case QMetaType::Float: return db::Value(v.toDouble());
    case QMetaType::QDate: return db::Value(v.toDate());
    case QMetaType::QDateTime: return db::Value(v.toDateTime());
    case QMetaType::QByteArray: return db::Value(v.toByteArray());
    default: return db::Value(v.toString());
    }
}

// nullopt says that the table has no such column, which is different from a column that holds
// null. Callers rely on this to work with tables that lack some columns.
std::optional<db::Value> ValorColumna(const db::Recordset& rs, const QString& columna) {
    const int k = rs.fieldIndex(columna);
    if (k < 0) return std::nullopt;
    return rs.value(k);
}

// Replaces nulls in the current row by the filler RellenoNulo gives for the column type. When that
// answers an invalid variant the null stays. The row must be open for writing, after edit() or
// addNew().
void RellenarNulos(db::Recordset& rs) {
    const std::vector<db::FieldInfo>& campos = rs.fields();
    for (int k = 0; k < int(campos.size()); ++k) {
        if (!rs.value(k).isNull()) continue;
        const QVariant relleno = RellenoNulo(static_cast<int>(campos[std::size_t(k)].type));
        if (relleno.isValid()) rs.setValue(k, ValorDeVariant(relleno));
    }
}

// The letter identifies the activity type in the Movimientos table. RegEliminar also uses it as a
// switch: an empty answer means that the window's records have no movements to delete with them.
QString LetraActividad(const QString& ventana) {
    if (ventana == QLatin1String("Directa")) return QStringLiteral("D");
    if (ventana == QLatin1String("Agrarias")) return QStringLiteral("A");
    if (ventana == QLatin1String("ModulosEmpre")) return QStringLiteral("E");
    return {};
}

// Columns the table does not have are skipped without an error. The caller opens the row with
// edit() beforehand and calls update() afterwards.
void EscribirCampos(db::Recordset& rs, const QList<EscrituraCampo>& escrituras) {
    for (const EscrituraCampo& e : escrituras) {
        const int k = rs.fieldIndex(e.columna);
        if (k < 0) continue;
        rs.setValue(k, ValorDeVariant(e.valor));
    }
}

// Shows the current row, or with no current row only resets the change mark. Recalculation is off
// while the fields are filled, so that half-loaded values do not trigger it. Exceptions end inside
// the try blocks, which guarantees that recalculation is switched on again.
void RegPresentar(VentanaMnt& v, db::Recordset* rs) {
    v.ponerRecalculo(false);
    try {
        if (rs && rs->isOpen() && !rs->eof() && !rs->bof()) {
            v.modelo().presentar([rs](const QString& columna) -> std::optional<QVariant> {
                const int k = rs->fieldIndex(columna);
                // nullopt tells the model that the column is absent, so it can be told apart from
                // a column with an empty value.
                if (k < 0) return std::nullopt;
                return VariantDeValor(rs->value(k));
            });
            v.refrescarCampos();
        }
    } catch (...) {
    }
    v.ponerRecalculo(true);
    // A row just shown has no changes of its own.
    v.ponerMarcaCambios(false);
    if (!rs || !rs->isOpen() || rs->eof() || rs->bof()) return;
    try {
        if (esVentana(v, "EntradaDatos")) presentarEntradaDatos(v, *rs);
        if (esVentana(v, "ModulosEmpre")) {
            auto& d = DatosPrevios();
            for (std::size_t k = 0; k < 8; ++k) {
                const std::optional<db::Value> valor = ValorColumna(*rs, QString::fromLatin1(kDatosPrevios[k].columna));
                d[k] = valor ? ValorComoTexto(VariantDeValor(*valor)) : QString();
            }
        }
        v.alPresentar(*rs);
    } catch (...) {
    }
}

// True means that the caller may leave the row, also when there was nothing to save: no open
// recordset, no rows, or no changes. False means that a field, a rule or the database refused, and
// the caller must stay on the row.
bool RegGrabar(VentanaMnt& v, db::Recordset* rs) {
    // What is still being typed belongs to the row.
    if (!v.TerminarCampo()) return false;
    if (!rs || !rs->isOpen()) return true;
    if (rs->recordCount() == 0) return true;
    // An unchanged row is not written again.
    if (!v.MarcaCambios()) return true;

    const ResultadoValidacion validacion = ValidarValores(v.modelo(), false, v);
    v.refrescarCampos();  // rules may have written control digits and the like
    if (!MostrarValidaciones(validacion)) {
        if (validacion.abrirIndicesCorrectores) MostrarVentanaModal(QStringLiteral("ModulosEmpreIndices"), &v);
        if (validacion.campoFoco >= 0) v.focoCampo(validacion.campoFoco);
        return false;
    }
    // Conversion to column values can fail on its own after the rules have passed; the message and
    // the focus then point to the offending field. No transaction is open yet, so returning here
    // needs no undoing.
    const ResultadoGrabar valores = v.modelo().valoresParaGrabar();
    if (!valores.ok()) {
        ui::informar(valores.mensaje);
        v.focoCampo(valores.campoError);
        return false;
    }

    ui::CursorEspera espera;
    db::Database* bd = v.baseDatos();
    if (!bd) return false;
    db::Workspace& ws = bd->workspace();
    const QString tabla = TablaDelFormulario(v);
    const QString rutina = QStringLiteral("RegGrabar%()");
    try {
        // The transaction starts outside the retried block, so repeated attempts at writing the
        // row all belong to this one transaction, closed by a single commit or rollback.
        ws.beginTrans();
    } catch (...) {
        shell::TratarError(kModulo, rutina, shell::errorDe(std::current_exception()), tabla);
        return false;
    }
    const int r = shell::Reintentando(kModulo, rutina, tabla, [&] {
        // The block may run several times. An edit left pending by a failed attempt is dropped
        // first, so each attempt starts from a fresh edit().
        if (rs->editMode() != db::EditMode::None) rs->cancelUpdate();
        rs->edit();
        EscribirCampos(*rs, valores.escrituras);
        if (esVentana(v, "EntradaDatos")) {
            for (int k = 1; k <= 4; ++k) {
                QCheckBox* ch = v.ChInterviene[std::size_t(k)];
                const QString columna = QStringLiteral("Apl%1").arg(k);
                if (ch && rs->fieldIndex(columna) >= 0) rs->setValue(columna, ch->isChecked() ? 1 : 0);
            }
        }
        if (esVentana(v, "ModulosEmpre")) escribirDatosPrevios(*rs);
        v.alGrabar(*rs);
        // Runs last, after the fields, the window's extras and alGrabar, so that it fills just the
        // columns that none of them gave a value.
        RellenarNulos(*rs);
        rs->update();
    });
    if (r != shell::kHecho) {
        try {
            if (rs->editMode() != db::EditMode::None) rs->cancelUpdate();
            ws.rollback();
        } catch (...) {
        }
        // When the row was changed elsewhere in the meantime, the user chooses between the stored
        // version and the typed one. Yes shows the stored row and loses the typing; No leaves the
        // fields as they are. Both answer false, because nothing was saved.
        if (r == shell::kErrorModificado &&
            ui::dialogos().mensaje({QStringLiteral("Información"),
                                    QStringLiteral("¿Volver a leer el registro? Se perderán los cambios que no ha grabado."),
                                    ui::Icono::Pregunta, ui::Botones::SiNo, ui::Respuesta::No}) == ui::Respuesta::Si) {
            // The layer has read the other user's version already.
            RegPresentar(v, rs);
            v.focoUltimoCampo();
        }
        return false;
    }
    if (shell::Reintentando(kModulo, rutina, tabla, [&] { ws.commitTrans(); }) != shell::kHecho) {
        try {
            ws.rollback();
        } catch (...) {
        }
        return false;
    }
    // Cleared only after the commit has succeeded. Any earlier failure leaves the mark set, so the
    // next attempt to move or leave tries to save again.
    v.ponerMarcaCambios(false);
    v.focoUltimoCampo();
    ui::cursorNormal();
    return true;
}

// The answer tells RegOperacion whether to keep the window. True keeps it, after a No or when rows
// remain; false unloads it, after the last row has gone or after an error.
bool RegEliminar(VentanaMnt& v, db::Recordset* rs) {
    const QString letra = LetraActividad(v.Name());
    const QString prefijo = letra.isEmpty()
                                ? QString()
                                : QStringLiteral("Al eliminar esta actividad se borrarán los movimientos asociados.\r\r");
    ui::cursorNormal();
    const ui::Respuesta resp = ui::dialogos().mensaje(
        {QStringLiteral("Eliminar"), prefijo + QStringLiteral("¿Eliminar el registro?"), ui::Icono::Pregunta,
         ui::Botones::SiNo, ui::Respuesta::Si});
    if (resp != ui::Respuesta::Si) {
        if (v.ultimoCampo().isEmpty()) v.ponerUltimoCampo(QStringLiteral("1"));
        v.focoUltimoCampo();
        return true;
    }
    if (!rs || !rs->isOpen() || !v.baseDatos()) return false;
    ui::CursorEspera espera;
    db::Workspace& ws = v.baseDatos()->workspace();
    bool enTransaccion = false;
    try {
        ws.beginTrans();
        enTransaccion = true;
        if (!letra.isEmpty()) {
            // The activity's movements go with it, in the same transaction.
            db::Database* apl = v.baseEjercicio();
            if (!apl) apl = v.baseDatos();
            // Movements are matched by taxpayer, activity letter and the row's Contador. These
            // values are read while the row still exists, so this has to come before
            // deleteRecord().
            apl->execute(QStringLiteral("DELETE FROM ") + apl->table(QStringLiteral("Movimientos")) +
                             QStringLiteral(" WHERE Codigo = ? AND TipoActividad = ? AND NumeroActividad = ?"),
                         {rs->value(QStringLiteral("Codigo")), letra, rs->value(QStringLiteral("Contador"))});
        }
        rs->deleteRecord();
        ws.commitTrans();
        // From here on the deletion is final. Clearing the flag keeps an error while showing the
        // next row from attempting a rollback of a transaction that is already closed.
        enTransaccion = false;
        TituloConRegistros(v, rs);
        if (rs->recordCount() > 0) {
            // Steps forward from the deleted row. If it was the last one, RegSituar falls back to
            // the row that is now last.
            RegSituar(3, rs, QString());
            RegPresentar(v, rs);
            v.focoCampo(0, true);
            return true;
        }
        LimpiarCampos(v);
        ui::cursorNormal();
        ui::informar(QStringLiteral("Se han eliminado todos los registros."));
        return false;
    } catch (...) {
        const shell::ErrorInfo e = shell::errorDe(std::current_exception());
        if (enTransaccion) {
            try {
                ws.rollback();
            } catch (...) {
            }
        }
        shell::TratarError(kModulo, QStringLiteral("RegEliminar%()"), e);
        return false;
    }
}

// Defaults by window name, as column and value pairs; other windows get an empty list. RegNuevoD
// passes over a pair whose column is not in the table.
QList<ValorDefecto> ValoresNuevoRegistro(const QString& ventana) {
    const QString si = QStringLiteral("Sí");
    if (ventana == QLatin1String("Directa"))
        return {{"TipoActividad", "E"}, {"Regimen", "S"}, {"CoeficienteGastos", 5}, {"RegimenIVA", "G"}};
    if (ventana == QLatin1String("IVA"))
        return {{"TipoActividad", "E"}, {"Regimen", "G"}, {"ActividadPrincipal", "No"}, {"ClaveActividad", "A03"}};
    if (ventana == QLatin1String("IGIC"))
        return {{"TipoActividad", "E"}, {"Regimen", "S"}, {"ActividadPrincipal", "No"}};
    if (ventana == QLatin1String("ModulosEmpre"))
        return {{"RegimenIVA", "S"}, {"CeutaMelilla", "No"}, {"Local", si}, {"CapacidadCarga", "No"}};
    if (ventana == QLatin1String("Agrarias")) return {{"IndiceJovenes", "No"}};
    if (ventana == QLatin1String("BInversion"))
        return {{"TipoIdentificacion", "02-NIF IVA intracomunitario"},
                {"TipoActividad", "E"},
                {"TipoInmovilizado", "2"},
                {"TipoAmortizacion", "T"}};
    if (ventana == QLatin1String("CliPro"))
        return {{"Siglas", "CL"}, {"ArrendadoSiglas", "CALLE"}, {"Baja", si}, {"Metalico", "No"}};
    if (ventana == QLatin1String("Socios")) return {{"Siglas", "CL"}, {"PagoHipoteca", "No"}};
    if (ventana == QLatin1String("Representantes")) return {{"Siglas", "CL"}};
    if (ventana == QLatin1String("Perceptores"))
        return {{"Siglas", "CL"},
                {"CeutaMelilla", "No"},
                {"ProlongacionLaboral", "No"},
                {"MovilidadGeografica", "No"},
                {"ViviendaHabitual", "No"}};
    return {};
}

// Saves the current row, then writes a new one to the table at once with its key and defaults.
// False means that the current row could not be saved, the recordset is not open, or a step
// failed; abandonar then drops the half-built row.
bool RegNuevoD(VentanaMnt& v, const QString& codigo, db::Recordset* rs) {
    ui::CursorEspera espera;
    if (tieneFilas(rs) && !RegGrabar(v, rs)) return false;
    if (!rs || !rs->isOpen()) return false;
    const QString tabla = TablaDelFormulario(v);
    const QString rutina = QStringLiteral("RegNuevoD");
    auto paso = [&](const std::function<void()>& f) {
        return shell::Reintentando(kModulo, rutina, tabla, f) == shell::kHecho;
    };
    auto abandonar = [&] {
        try {
            if (rs->editMode() != db::EditMode::None) rs->cancelUpdate();
        } catch (...) {
        }
        return false;
    };
    if (!paso([&] {
            if (rs->editMode() != db::EditMode::None) rs->cancelUpdate();
            rs->addNew();
            rs->setValue(QStringLiteral("Codigo"), codigo);
            // Nulls are filled before the defaults are applied, so a default replaces the filler
            // in its column.
            RellenarNulos(*rs);
        }))
        return abandonar();
    for (const ValorDefecto& d : ValoresNuevoRegistro(v.Name())) {
        const QString columna = QString::fromUtf8(d.columna);
        if (rs->fieldIndex(columna) < 0) continue;  // the table has no such column
        if (!paso([&] { rs->setValue(columna, d.valor); })) return abandonar();
    }
    if (!paso([&] {
            rs->update();
            // Makes the row just added the current one; the title, RegPresentar and later edits
            // all work on the current row.
            rs->setBookmark(rs->lastModified());
        }))
        return abandonar();
    TituloConRegistros(v, rs);
    RegPresentar(v, rs);
    IniCampos(v, true);
    IniBotonesMnt(v, true);
    // Written with its defaults, the new row still counts as unsaved.
    v.ponerMarcaCambios(true);
    v.focoCampo(0);
    ui::cursorNormal();
    return true;
}

// Moves by kind: 0 first, 1 previous, 2 search, 3 next, 4 last. Stepping beyond either end returns
// to the outermost row, so with rows present a step does not leave the window without a current
// one. Errors are reported here and do not reach the caller.
void RegSituar(int clase, db::Recordset* rs, const QString& ventana) {
    try {
        if (!rs || !rs->isOpen()) return;
        switch (clase) {
        case 0:
            rs->moveFirst();
            break;
        case 1:
            if (!rs->bof()) rs->movePrevious();
            if (rs->bof() && rs->recordCount() > 0) rs->moveFirst();
            break;
        case 2:
            RegBuscar(rs, ventana);
            break;
        case 3:
            if (!rs->eof()) rs->moveNext();
            if (rs->eof() && rs->recordCount() > 0) rs->moveLast();
            break;
        case 4:
            rs->moveLast();
            break;
        default:
            break;
        }
    } catch (...) {
        shell::TratarError(kModulo, QStringLiteral("RegSituar()"), shell::errorDe(std::current_exception()));
    }
}

// Lets the user pick a row in the browse window and goes to it. The form of the key depends on the
// window: the taxpayer windows seek it directly, Epigrafes gets parts separated by "|", and the
// others get a Contador within the current Codigo.
void RegBuscar(db::Recordset* rs, const QString& ventana) {
    if (!tieneFilas(rs)) {
        ui::informar(QStringLiteral("No existen registros para seleccionar."));
        return;
    }
    ui::CursorEspera espera;
    const bool epigrafes = ventana == QLatin1String("Epigrafes");
    QString clase = ventana;
    QString codigo;
    if (epigrafes) {
        clase = rs->name();
        if (clase.compare(QLatin1String("IGIC"), Qt::CaseInsensitive) == 0) clase = QStringLiteral("IGIC2");
    } else if (!rs->eof() && !rs->bof()) {
        codigo = rs->value(QStringLiteral("Codigo")).toString();
    }
    const QString clave = LlamarBrw(clase, codigo);
    if (clave.isEmpty()) return;
    const db::Bookmark antes = rs->eof() || rs->bof() ? db::Bookmark{} : rs->bookmark();
    bool hallado = false;
    if (ventana == QLatin1String("EntradaDatos") || ventana == QLatin1String("EntradaDatosT")) {
        rs->seek(QStringLiteral("="), {clave});
        hallado = !rs->noMatch();
    } else if (epigrafes) {
        const QStringList p = clave.split(QLatin1Char('|'));
        // The ">=" lands on the first row not below the key, so an incomplete key still finds a
        // place. Missing parts become empty text: "a|b" searches with "a", "b" and "".
        rs->seek(QStringLiteral(">="), {QStringLiteral("E"), p.value(0), p.value(1), p.value(2)});
        hallado = !rs->noMatch();
    } else {
        const long long contador = texto::valorEntero(clave);
        rs->findFirst([&](const db::Recordset& r) {
            return r.value(QStringLiteral("Codigo")).toString() == codigo &&
                   r.value(QStringLiteral("Contador")).toInt() == contador;
        });
        hallado = !rs->noMatch();
    }
    // A failed search may leave the recordset without a current row, so the position held before
    // it is put back.
    if (!hallado && antes.valid) rs->setBookmark(antes);
}

// A disabled label blocks the move, also when it comes from a key. The row is saved before moving;
// if that fails, position and fields stay as they are.
void RegNavegar(VentanaMnt& v, int i, db::Recordset* rs) {
    if (i < 0 || i >= VentanaMnt::kNavegaciones) return;
    QLabel* lb = v.LbMov[std::size_t(i)];
    if (lb && !lb->isEnabled()) return;
    ui::CursorEspera espera;
    if (RegGrabar(v, rs)) {
        RegSituar(i, rs, v.Name());
        RegPresentar(v, rs);
        if (v.ultimoCampo().isEmpty()) v.ponerUltimoCampo(QStringLiteral("1"));
        v.focoUltimoCampo();
    }
    ui::cursorNormal();
}

void RegOperacion(VentanaMnt& v, int i, const QString& codigo, db::Recordset* rs) {
    if (i < 0 || i >= VentanaMnt::kOperaciones) return;
    QLabel* lb = v.LbOp[std::size_t(i)];
    // isHidden() tells whether the label itself was hidden, not whether it can be seen on screen,
    // so an operation also works before the window is shown, as when MntActivar creates the first
    // record.
    if (!lb || !lb->isEnabled() || lb->isHidden()) return;
    try {
        switch (i) {
        case 0:
            if (!SalirDelDialogo(v, rs)) v.Descargar();
            break;
        case 1:
            if (!RegEliminar(v, rs)) v.Descargar();
            break;
        case 2:
            if (RegGrabar(v, rs)) MensajeActualizando(v);
            break;
        case 3:
            // No RegGrabar here, because RegNuevoD saves the current row itself.
            RegNuevoD(v, codigo, rs);
            break;
        case 4:
            if (RegGrabar(v, rs)) RegListar(v, codigo, v.LbCod ? v.LbCod->text() : QString());
            break;
        case 5:
            if (RegGrabar(v, rs)) RegRegularizar(v, codigo);
            break;
        case 6:
            if (RegGrabar(v, rs)) v.ImVista_Click();
            break;
        default:
            break;
        }
    } catch (...) {
    }
}

// Turns a key into a click on the matching label and answers true when it was used. Ctrl with a
// letter needs Ctrl alone, while F5 to F8 are accepted with any modifier. F7 gives movement 3
// because 2 is the search, reached with Ctrl+B.
bool MntOperacion(VentanaMnt& v, int tecla, Qt::KeyboardModifiers mods) {
    mods &= ~Qt::KeypadModifier;
    if (mods == Qt::ControlModifier) {
        int op = -1;
        int mov = -1;
        switch (tecla) {
        case Qt::Key_A: op = 5; break;
        case Qt::Key_B: mov = 2; break;
        case Qt::Key_E: op = 1; break;
        case Qt::Key_F: op = 4; break;
        case Qt::Key_G: op = 2; break;
        case Qt::Key_N: op = 3; break;
        case Qt::Key_R: op = 6; break;
        default: break;
        }
        if (op >= 0) {
            v.operacion([&v, op] { v.LbOp_Click(op); });
            return true;
        }
        if (mov >= 0) {
            v.operacion([&v, mov] { v.LbMov_Click(mov); });
            return true;
        }
    }
    int mov = -1;
    switch (tecla) {
    case Qt::Key_F5: mov = 0; break;
    case Qt::Key_F6: mov = 1; break;
    case Qt::Key_F7: mov = 3; break;
    case Qt::Key_F8: mov = 4; break;
    default: return false;
    }
    v.operacion([&v, mov] { v.LbMov_Click(mov); });
    return true;
}

// First step once the window is active. With no rows it offers to create one, and a No answers
// false. Otherwise a Tag holding a Contador selects that record of the same taxpayer, or the first
// row if it is not found.
bool MntActivar(VentanaMnt& v, db::Recordset* rs) {
    bool resultado = false;
    try {
        TituloConRegistros(v, rs);
        if (!tieneFilas(rs)) {
            ui::cursorNormal();
            const ui::Respuesta r = ui::dialogos().mensaje(
                {QStringLiteral("Nuevo"), QStringLiteral("No existen registros. ¿Crear un registro ahora?"),
                 ui::Icono::Pregunta, ui::Botones::SiNo, ui::Respuesta::Si});
            if (r != ui::Respuesta::Si) return false;
            v.LbOp_Click(3);
            const QString n = v.Name();
            if (n == QLatin1String("Directa") || n == QLatin1String("IVA") || n == QLatin1String("IGIC"))
                EntrarCampo(v, 0);
            else if (n == QLatin1String("Agrarias") || n == QLatin1String("ModulosEmpre"))
                v.Cmp_GotFocus(0);
            resultado = true;
        } else {
            if (!v.Tag().isEmpty()) {
                const QString codigo = rs->value(QStringLiteral("Codigo")).toString();
                const long long contador = texto::valorEntero(v.Tag());
                rs->findFirst([&](const db::Recordset& r) {
                    return r.value(QStringLiteral("Codigo")).toString() == codigo &&
                           r.value(QStringLiteral("Contador")).toInt() == contador;
                });
                if (rs->noMatch()) rs->moveFirst();
            }
            RegPresentar(v, rs);
            v.focoCampo(0);
            resultado = true;
        }
        if (resultado && rs && !rs->eof() && !rs->bof())
            PresentaHayReg(rs->value(QStringLiteral("Codigo")).toString(), v);
    } catch (...) {
    }
    return resultado;
}

// True means stay in the window. Yes leaves only if RegGrabar succeeds, No leaves without saving,
// and Cancel or an unfinished field stays.
bool SalirDelDialogo(VentanaMnt& v, db::Recordset* rs) {
    ui::cursorNormal();
    if (!v.TerminarCampo()) return true;
    if (!tieneFilas(rs) || !v.MarcaCambios()) return false;
    const ui::Respuesta r = ui::dialogos().mensaje({QStringLiteral("Salir"), QStringLiteral("¿ Grabar antes de Salir ?"),
                                                    ui::Icono::Pregunta, ui::Botones::SiNoCancelar, ui::Respuesta::Si});
    switch (r) {
    case ui::Respuesta::Si: return !RegGrabar(v, rs);
    case ui::Respuesta::No: return false;
    default: return true;
    }
}

// Disabling also closes the drop-down list and unchecks the boxes; enabling does not bring the
// checks back, RegPresentar does that from the row.
void IniCampos(VentanaMnt& v, bool habilitado) {
    if (!habilitado) v.ocultarLista();
    for (int i : v.indicesCampos())
        if (QWidget* w = v.Cmp(i); w && w->isEnabled() != habilitado) w->setEnabled(habilitado);
    for (QCheckBox* ch : v.ChInterviene) {
        if (!ch) continue;
        if (ch->isEnabled() != habilitado) ch->setEnabled(habilitado);
        if (!habilitado) ch->setChecked(false);
    }
}

void LimpiarCampos(VentanaMnt& v) {
    for (int i : v.indicesCampos())
        if (!v.texto(i).trimmed().isEmpty()) v.ponerTexto(i, QString());
    v.ocultarLista();
    if (v.LbCodigo) v.LbCodigo->clear();
    v.update();
}

void MensajeActualizando(VentanaMnt& v) {
    // The label lives on the stack, so it disappears from the window when the function returns,
    // after the 0.4 seconds of Esperar.
    QLabel aviso(QStringLiteral("Actualizando ..."), &v);
    QPalette pal = aviso.palette();
    pal.setColor(QPalette::WindowText, shell::ColorTexto);
    aviso.setPalette(pal);
    aviso.setAttribute(Qt::WA_TransparentForMouseEvents);
    aviso.adjustSize();
    if (QLabel* im = v.ImOp[2]) {
        const QRect g = ui::aTwips(im->geometry());
        // The offsets are in twips, 1/1440 of an inch, hence the conversion there and back: the
        // notice sits 300 twips above the save icon, 20 pixels at 96 dpi.
        aviso.move(ui::aPixeles(QPoint(g.left() + 30, g.top() - 300)));
    }
    aviso.show();
    aviso.raise();
    shell::Esperar(0.4);
}

}  // namespace tesmira::mnt
