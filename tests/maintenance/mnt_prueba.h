#pragma once
// Support of the maintenance-window tests: a data folder whose databases are the
// shared ones of the framework, the build's help-line file, rows put in by the
// layer, and a hook on the next modal window.
#include <functional>
#include <initializer_list>
#include <ostream>
#include <utility>

#include <QApplication>
#include <QKeyEvent>
#include <QTimer>
#include <QWidget>

#include "maintenance/carpetas_mnt.h"
#include "maintenance/consultas.h"
#include "maintenance/ventana_mnt.h"
#include "platform/db/basedatos.h"
#include "shell/ajustes.h"
#include "shell/estado_dialogos.h"
#include "support/datos_prueba.h"

// Texts in failure messages.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace tesmira::pruebas {

class EntornoMnt {
public:
    EntornoMnt() : ayudas_(shell::FicheroIniAyudas) {
        mnt::ponerBasesDatosMnt({&datos.gen(), &datos.apl(), nullptr, nullptr});
        shell::FicheroIniAyudas = QStringLiteral(TESMIRA_PROGRAMA_DIR) + QStringLiteral("/2024/QOR24.INI");
        mnt::DatosPrevios().fill(QString());
    }
    ~EntornoMnt() {
        mnt::ponerBasesDatosMnt({});
        mnt::ConectarBrwLlamada({});
        shell::FicheroIniAyudas = ayudas_;
        shell::limpiarValorRetorno();
        shell::limpiarRespuestaDialogo();
    }
    EntornoMnt(const EntornoMnt&) = delete;
    EntornoMnt& operator=(const EntornoMnt&) = delete;

    DatosPrueba datos;

private:
    QString ayudas_;
};

using Columnas = std::initializer_list<std::pair<const char*, db::Value>>;

// Adds a row through a table-type recordset; the Contador it got (0 without one).
inline qint64 insertar(db::Database& bd, const QString& tabla, Columnas valores) {
    db::Recordset rs = bd.openTable(tabla);
    rs.addNew();
    for (const auto& [col, v] : valores) rs.setValue(QString::fromUtf8(col), v);
    rs.update();
    rs.setBookmark(rs.lastModified());
    const qint64 contador = rs.fieldIndex(QStringLiteral("Contador")) >= 0 ? rs.value(QStringLiteral("Contador")).toInt() : 0;
    rs.close();
    return contador;
}

// One value of the rows of a table that match a condition.
inline db::Value leer(db::Database& bd, const QString& tabla, const QString& columna, const QString& donde,
                      const db::Params& params) {
    db::Recordset rs = bd.openRecordset(QStringLiteral("SELECT ") + db::Database::quote(columna) +
                                            QStringLiteral(" FROM ") + bd.table(tabla) + QStringLiteral(" WHERE ") + donde,
                                        params, db::RecordsetType::Snapshot);
    return rs.eof() ? db::Value() : rs.value(0);
}

inline qint64 contar(db::Database& bd, const QString& tabla, const QString& donde, const db::Params& params) {
    db::Recordset rs = bd.openRecordset(QStringLiteral("SELECT COUNT(*) FROM ") + bd.table(tabla) +
                                            QStringLiteral(" WHERE ") + donde,
                                        params, db::RecordsetType::Snapshot);
    return rs.value(0).toInt();
}

// Runs `accion` on the first modal window that opens after this call (other than
// those already open), once it is up; the window must close itself or be closed
// by `accion`.
inline void alAbrirseModal(std::function<void(QWidget*)> accion) {
    QWidget* antes = QApplication::activeModalWidget();
    auto* t = new QTimer;
    t->setInterval(5);
    QObject::connect(t, &QTimer::timeout, [t, antes, accion] {
        QWidget* w = QApplication::activeModalWidget();
        if (!w || w == antes || !w->isVisible()) return;
        t->stop();
        t->deleteLater();
        accion(w);
    });
    t->start();
}

// A key press sent to a widget through its event filters, then pending events.
inline void pulsar(QWidget* w, int tecla, Qt::KeyboardModifiers mods = Qt::NoModifier, const QString& texto = {}) {
    QKeyEvent e(QEvent::KeyPress, tecla, mods, texto);
    QApplication::sendEvent(w, &e);
    QApplication::processEvents();
}

// Shows the window and makes it the active one, so that focus moves as typed.
inline void activar(QWidget& w) {
    w.show();
    QApplication::setActiveWindow(&w);
    QApplication::processEvents();
}

}  // namespace tesmira::pruebas
