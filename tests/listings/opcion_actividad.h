#pragma once
// An activity summary reached from its main-window option, its limits answered
// by keys: Enter on the code, the first activity of the browse, Aceptar.
#include <vector>

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "entorno_listados.h"
#include "listings/libros_iva.h"
#include "listings/limites_act_dir.h"
#include "maintenance/brw_mnt.h"
#include "platform/report/layout.h"
#include "platform/report/report.h"

namespace tesmira::pruebas {

// The documents the option laid out instead of showing them (print time fixed).
inline std::vector<report::Document> ListadoDeActividad(int opcion) {
    listados::ConectarListados();
    std::vector<report::Document> docs;
    listados::ponerPresentadorListados([&](report::Report& r) {
        report::LayoutOptions o;
        o.printTime = QDateTime(QDate(2024, 4, 2), QTime(10, 0));
        docs.push_back(report::layOut(r, o));
    });
    alAparecer<listados::LimitesActDir>([](listados::LimitesActDir& d) {
        alAparecer<mnt::BrwMnt>([](mnt::BrwMnt& b) {
            b.situarEn(0);
            b.RetornaValor();
        });
        QTest::keyClick(d.Cmp(0), Qt::Key_Return);
        QTest::keyClick(d.CmOp[1], Qt::Key_Space);
    });
    shell::LlamarListado(opcion);
    listados::ponerPresentadorListados(nullptr);
    return docs;
}

}  // namespace tesmira::pruebas
