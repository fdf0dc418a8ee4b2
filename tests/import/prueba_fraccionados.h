#pragma once
// The setting of the instalment and withholding imports: the shipped layouts of
// 110, 115, 130 and 131, their activities put in by the layer, and the importer
// called as the forms panel calls it (kind, NIF, share and mortgage flag).
#include <map>

#include "prueba_importar.h"

namespace tesmira::pruebas {

// How the panel calls the importer; a partner has kind "S" and its own NIF.
struct Llamada {
    QString periodo = QStringLiteral("1");
    QString tipo = QStringLiteral("E");
    QString nif = QStringLiteral("A01");
    double participacion = 100;
    QString hipoteca = QStringLiteral("No");
    QString codigo = QStringLiteral("A01");
};

struct Importado {
    forms::ImpresoAbierto im;
    forms::FinImportacion fin = forms::FinImportacion::Abandonada;
    QString hipoteca;  // the flag as the importer left it
    double n(int casilla) const { return im.numero(1, casilla); }
    QString t(int casilla) const { return im.texto(1, casilla); }
};

class Fraccionados : public ImportacionPrueba {
protected:
    Importado importarModelo(const QString& modelo, const Llamada& l = {}) {
        Importado r;
        const auto& m = fuenteDe(modelo);
        r.im = formaDe(m, l.periodo);
        QString c = l.codigo, p = l.periodo, mo = modelo, tipo = l.tipo, nif = l.nif;
        r.hipoteca = l.hipoteca;
        Moneda part = Moneda::desdeDouble(l.participacion);
        forms::ArgumentosImportacion a{c, p, mo, part, r.im, tipo, nif};
        r.fin = forms::ImportarMod110_115_130_131_303_420(a, r.hipoteca);
        return r;
    }

    // A row of an activity table of A01; returns its Contador.
    qint64 fila(const char* tabla, Columnas columnas) {
        db::Recordset rs = datos.apl().openTable(QString::fromUtf8(tabla));
        rs.addNew();
        rs.setValue(QStringLiteral("Codigo"), QStringLiteral("A01"));
        for (const auto& [c, v] : columnas) rs.setValue(QString::fromUtf8(c), v);
        rs.update();
        return datos.apl()
            .openRecordset("SELECT max(Contador) FROM " + datos.apl().table(QString::fromUtf8(tabla)))
            .value(0)
            .toInt();
    }
    void vaciar() {
        for (const char* t : {"Actividades Directas", "Modulos Empresariales", "Modulos Agrarios", "Movimientos",
                              "Liquidaciones", "Socios"})
            datos.apl().execute("DELETE FROM " + datos.apl().table(QString::fromUtf8(t)));
    }
    // The texts of the messages shown so far.
    QStringList mensajes() const {
        QStringList r;
        for (const auto& d : guion.mostrados()) r << d.texto;
        return r;
    }
};

}  // namespace tesmira::pruebas
