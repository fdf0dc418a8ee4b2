/*
 * Moves stored VAT and surcharge rates to new values after one question to the user. Showing the
 * dialog queues Form_Activate, which asks, runs IniProceso on a yes and closes. IniProceso wraps
 * ConvertirTiposIva with the wait cursor and the error report, and its answer decides whether the
 * ini setting is written. That setting only changes the wording of the next question; it does not
 * prevent another run.
 */
#include "entries/cambiar_tipo_iva.h"

#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QTimer>
#include <QVBoxLayout>

#include "platform/db/basedatos.h"
#include "platform/text/moneda.h"
#include "platform/ui/cursor_espera.h"
#include "platform/ui/dialogos.h"
#include "shell/ajustes.h"
#include "shell/bases_datos.h"
#include "shell/errores.h"
#include "shell/temas.h"

namespace tesmira::entries {

namespace {

const QString kSeccion = QStringLiteral("CambiarTipoIVA");

// The setting is kept per three-character prefix of the application id, so each prefix has its own
// "already done" mark.
QString claveAjuste() { return shell::IdAplicacion.left(3); }

}  // namespace

void ConvertirTiposIva(db::Database& apl) {
    struct Cambio {
        const char* columna;
        qint64 desde;  // centimos
        qint64 hasta;
    };
    // Rates are in hundredths: 1800 is 18.00 and becomes 21.00. Within a column no new value
    // equals another row's old value, so no rate is moved twice; a new pair has to keep that or
    // its order starts to matter.
    static const Cambio cambios[] = {
        {"PorcentajeIVA", 1800, 2100},
        {"PorcentajeIVA", 800, 1000},
        {"PorcentajeRecargo", 400, 520},
        {"PorcentajeRecargo", 100, 140},
    };
    const QString tabla = apl.table(QStringLiteral("ClientesProveedores"));
    db::Workspace& ws = apl.workspace();
    ws.beginTrans();
    try {
        for (const Cambio& c : cambios) {
            const QString col = QString::fromLatin1(c.columna);
            // Only the rates are bound; table and column names cannot be parameters and go into
            // the text. Rows with any other rate stay as they are.
            apl.execute(QStringLiteral("UPDATE %1 SET %2 = ? WHERE %2 = ?").arg(tabla, col),
                        {Moneda::desdeCentimos(c.hasta), Moneda::desdeCentimos(c.desde)});
        }
        ws.commitTrans();
    } catch (...) {
        // A failure in any update or in the commit undoes all four, and the rethrow lets
        // IniProceso report it.
        ws.rollback();
        throw;
    }
}

CambiarTipoIVA::CambiarTipoIVA(QWidget* padre) : QDialog(padre) {
    setObjectName(QStringLiteral("CambiarTipoIVA"));
    setWindowTitle(QStringLiteral("Cambio tipos IVA"));
    auto* capa = new QVBoxLayout(this);
    LbPorcentaje = new QLabel(QStringLiteral("%"), this);
    QFont grande = LbPorcentaje->font();
    grande.setPointSize(36);
    grande.setBold(true);
    LbPorcentaje->setFont(grande);
    LbPorcentaje->setAlignment(Qt::AlignCenter);
    cLbOper = new QLabel(this);
    cLbOper->setObjectName(QStringLiteral("cLbOper"));
    cCmOp[0] = new QPushButton(QStringLiteral("&Salir"), this);
    cCmOp[0]->setVisible(false);
    capa->addWidget(LbPorcentaje);
    capa->addWidget(cLbOper);
    capa->addWidget(cCmOp[0]);
    connect(cCmOp[0], &QPushButton::clicked, this, &QDialog::reject);
    shell::FormatoFormulario(this, 0, 0, true, true);
    ui::cursorNormal();
    cLbOper->setText(QStringLiteral("Proceso para cambiar los tipos de IVA ..."));
}

void CambiarTipoIVA::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    // Qt can send further show events to the same dialog; the flag keeps the question to the
    // first.
    if (activado_) return;
    activado_ = true;
    // The zero timer lets showEvent return before the modal question opens from the event loop.
    QTimer::singleShot(0, this, &CambiarTipoIVA::Form_Activate);
}

void CambiarTipoIVA::Form_Activate() {
    activado_ = true;
    const bool yaHecho =
        shell::LeerIni(shell::FicheroIni, kSeccion, claveAjuste()) == QStringLiteral("Sí");
    const QString pregunta = QStringLiteral("¿Desea realizar") +
                             (yaHecho ? QStringLiteral(" de nuevo ") : QStringLiteral(" ")) +
                             QStringLiteral("la conversión de tipos de IVA para TODOS los clientes?");
    const ui::Respuesta r = ui::dialogos().mensaje(
        {QStringLiteral("Cambio tipos IVA"), pregunta, ui::Icono::Pregunta, ui::Botones::SiNo, ui::Respuesta::Si});
    // The setting records a conversion that actually took place.
    if (r == ui::Respuesta::Si && IniProceso())
        shell::GrabarIni(shell::FicheroIni, kSeccion, claveAjuste(), QStringLiteral("Sí"));
    // Closes with Accepted after a no or a failure too, so the result code does not tell whether
    // anything was converted.
    done(QDialog::Accepted);
}

bool CambiarTipoIVA::IniProceso() {
    bool hecho = false;
    cCmOp[0]->setEnabled(false);
    try {
        {
            // The inner block ends the wait cursor before the closing message waits for the user.
            ui::CursorEspera espera;
            if (!shell::DbApl) throw std::runtime_error("No hay base de datos del ejercicio abierta.");
            ConvertirTiposIva(*shell::DbApl);
        }
        ui::informar(QStringLiteral("La conversión de los tipos de IVA/Recargo equivalencia ha finalizado."),
                     QStringLiteral("Cambio tipos IVA/Recargo"));
        hecho = true;
    } catch (...) {
        shell::TratarError(objectName(), QStringLiteral("IniProceso()"), shell::errorDe(std::current_exception()));
    }
    cLbOper->setVisible(false);
    cCmOp[0]->setEnabled(true);
    return hecho;
}

}  // namespace tesmira::entries
