/*
 * Works out which returns a taxpayer still has to file and shows them in a list widget.
 * AvisosMostrar takes the month from FechaAvisos, LineasAvisos compares the taxpayer's Avisos rows
 * with its Historico rows, and any lines found go into the list. The clock is a single function
 * object shared by the whole process, so one set with ponerRelojAvisos stays in force for later
 * calls until it is set again.
 */
#include "maintenance/avisos.h"

#include <QListWidget>

#include "maintenance/ciclo_registro.h"
#include "maintenance/consultas.h"
#include "platform/ui/cursor_espera.h"
#include "shell/errores.h"

namespace tesmira::mnt {

namespace {

RelojAvisos& reloj() {
    static RelojAvisos r;
    return r;
}

QString linea(const QString& modelo, const QString& falta) {
    return QStringLiteral("  Modelo ") + modelo + QStringLiteral(", ") + falta;
}

}  // namespace

int TrimestreVencido(int mes) {
    switch (mes) {
    case 4: return 1;
    case 7: return 2;
    case 10: return 3;
    case 1: return 4;
    default: return 0;
    }
}

void ponerRelojAvisos(RelojAvisos r) { reloj() = std::move(r); }

QDate FechaAvisos() { return reloj() ? reloj()() : QDate::currentDate(); }

QStringList LineasAvisos(db::Database& gen, const QString& codigo, int mes) {
    const int trimestre = TrimestreVencido(mes);
    QStringList lineas;
    if (trimestre == 0) return lineas;
    // The models are read out in full first, and the inner block ends the Avisos recordset before
    // Historico is opened.
    QStringList modelos;
    {
        db::Recordset avisos = gen.openRecordset(QStringLiteral("SELECT Modelo FROM ") +
                                                     gen.table(QStringLiteral("Avisos")) +
                                                     QStringLiteral(" WHERE Codigo = ? ORDER BY Modelo"),
                                                 {codigo}, db::RecordsetType::Snapshot);
        for (; !avisos.eof(); avisos.moveNext()) modelos << avisos.value(0).toString().trimmed();
    }
    db::Recordset historico = gen.openTable(QStringLiteral("Historico"), QStringLiteral("Principal"));
    for (const QString& m : modelos) {
        if (ModeloAnual(m)) {
            // An annual summary is only due in January, filed or not.
            if (trimestre == 4) lineas << linea(m, QStringLiteral("falta el resumen anual"));
            continue;
        }
        historico.seek(QStringLiteral("="), {codigo, m});
        // Without a row there are no quarter fields to test, so a single line stands for all the
        // quarters.
        if (historico.noMatch()) {
            lineas << linea(m, QStringLiteral("faltan todos los trimestres"));
            continue;
        }
        // Counts back from the quarter just ended, so the latest gap comes first. In July
        // trimestre is 2: Trimestre2 and then Trimestre1 are tested, and quarters 3 and 4, not yet
        // due, are left out.
        for (int q = trimestre; q >= 1; --q)
            if (historico.value(QStringLiteral("Trimestre%1").arg(q)).toMoneda().esCero())
                lineas << linea(m, QStringLiteral("falta el trimestre ") + QString::number(q));
    }
    return lineas;
}

void AvisosMostrar(const QString& codigo, QListWidget* lista) {
    if (!lista) return;
    // Hidden before anything else, so that each early return below leaves it hidden.
    lista->hide();
    const int mes = FechaAvisos().month();
    if (TrimestreVencido(mes) == 0) return;
    ui::CursorEspera espera;
    lista->clear();
    db::Database* gen = basesDatosMnt().gen;
    if (!gen) return;
    QStringList lineas;
    // The lines are assigned whole on each attempt, so a retry replaces an earlier result instead
    // of adding to it.
    if (shell::Reintentando(QString::fromLatin1(kModuloMnt), QStringLiteral("AvisosMostrar()"), QString(),
                            [&] { lineas = LineasAvisos(*gen, codigo, mes); }) != shell::kHecho)
        return;
    if (lineas.isEmpty()) return;
    lista->addItems(lineas);
    lista->setCurrentRow(0);
    lista->show();
}

}  // namespace tesmira::mnt
