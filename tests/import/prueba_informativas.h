#pragma once
// The informative returns' and certificates' import tests: the import setting with
// a home of its own (the direct files go to its temporary folder), a program folder
// holding the certificates' page pictures drawn by the build, the printer writing a PDF, a fixed
// date, and the error windows recorded instead of shown.
#include <vector>

#include <QDir>
#include <QFile>

#include "import/impresion_directa.h"
#include "platform/ui/impresora.h"
#include "prueba_importar.h"
#include "shell/ajustes.h"
#include "shell/errores.h"
#include "shell/hogar_temporal.h"
#include "support/leer_pdf.h"

namespace tesmira::pruebas {

using Valores = std::vector<std::pair<QString, db::Value>>;

using Casillas = std::map<std::pair<int, int>, QString>;

// Every number and text a form holds, by (page, box).
inline Casillas contenido(const forms::ImpresoAbierto& im) {
    Casillas r;
    for (int p = 1; p <= im.numHojas(); ++p)
        for (int s = 0; s < forms::kSlotsVisitados && !im.hoja(p).Campos[s].vacio(); ++s) {
            const auto& c = im.hoja(p).Campos[s];
            const int b = im.MapaInverso[p - 1][s];
            if (!c.ValorAlfa.isEmpty()) r[{p, b}] = c.ValorAlfa;
            else if (c.ValorNume != 0) r[{p, b}] = QString::number(c.ValorNume);
        }
    return r;
}

struct ErrorVisto {
    QString modulo, rutina, descripcion;
};

class InformativasPrueba : public ImportacionPrueba {
protected:
    void SetUp() override {
        ImportacionPrueba::SetUp();
        shell::PathAplicacion = hogar.raiz() + QStringLiteral("programa/");
        QDir().mkpath(shell::PathAplicacion + QStringLiteral("2024"));
        // The certificates' pictures as the build draws them, found whatever the case of
        // their names.
        const QString dibujadas = QStringLiteral(TESMIRA_PROGRAMA_DIR "/2024/");
        ASSERT_TRUE(QFile::copy(dibujadas + QStringLiteral("003EA01.JPG"), shell::PathAplicacion + QStringLiteral("2024/003ea01.jpg")));
        ASSERT_TRUE(QFile::copy(dibujadas + QStringLiteral("008EA01.JPG"), shell::PathAplicacion + QStringLiteral("2024/008EA01.JPG")));
        pdf = hogar.raiz() + QStringLiteral("impreso.pdf");
        ui::imprimirEnPdf(pdf);
        import::ponerHoyCertificados([] { return QDate(2025, 2, 14); });
        shell::ponerObservadorPresentarError([this](shell::PresentarError& v) {
            errores.push_back({v.LbMsg[1]->text(), v.LbMsg[2]->text(), v.LbMsg[4]->text()});
            v.reject();
        });
    }
    void TearDown() override {
        shell::ponerObservadorPresentarError(nullptr);
        import::ponerHoyCertificados({});
        ImportacionPrueba::TearDown();
    }

    // A row of a year-database table for A01.
    void fila(const char* tabla, const Valores& valores, const QString& codigo = QStringLiteral("A01")) {
        db::Recordset rs = datos.apl().openTable(QString::fromLatin1(tabla));
        rs.addNew();
        rs.setValue(QStringLiteral("Codigo"), codigo);
        for (const auto& [c, v] : valores) rs.setValue(c, v);
        rs.update();
    }
    void vaciar(const char* tabla) { datos.ws().execute(QStringLiteral("DELETE FROM apl.") + QString::fromLatin1(tabla)); }

    // The stored cell of a return (model 190 of A01 by default).
    void guardada(int hoja, int casilla, double numero, const QString& texto = {}, const QString& codigo = "EA01") {
        insertar(datos.apl(), "Liquidaciones",
                 {{"Codigo", codigo}, {"Modelo", "190E"}, {"Tipo", "A"}, {"Hoja", hoja}, {"IndexCampo", casilla},
                  {"TipoCampo", texto.isEmpty() ? "N" : "A"}, {"ValorNume", numero}, {"ValorAlfa", texto}});
    }

    forms::FinImportacion importarModelo(forms::ImpresoAbierto& im, const QString& modelo) {
        QString c = QStringLiteral("A01"), p = QStringLiteral("A"), m = modelo, tipo = QStringLiteral("E"), nif = c;
        Moneda part = Moneda::desdeEntero(100);
        forms::ArgumentosImportacion a{c, p, m, part, im, tipo, nif};
        static const QStringList segundo = {"008", "180", "184", "190"};
        return segundo.contains(modelo) ? forms::ImportarMod184_008_180_190(a)
                                        : forms::ImportarMod001_002_003_347_390_421_425(a);
    }

    Pdf impreso() const { return leerPdf(pdf); }

    HogarTemporal hogar;
    QString pdf;
    std::vector<ErrorVisto> errores;
};

}  // namespace tesmira::pruebas
