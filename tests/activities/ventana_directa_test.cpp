// The direct-estimation window opened from tab 3 of the taxpayer window: the
// blocks the type opens, the quarters computed as typed, the switch, the
// pickers of field 1 by type, and a saved row read back with SQL.
#include <gtest/gtest.h>

#include <QLabel>

#include "activities/directa.h"
#include "ventana_prueba.h"

namespace tesmira::pruebas {
namespace {

using act::Directa;

// Tests here insert a row, work on the window inside a callback and read the table once the
// callback is over. EPIGRAFE.TAB is requested from the base class because the heading picker needs
// its lines.
class DirectaPrueba : public CarpetaActividad {
protected:
    DirectaPrueba() : CarpetaActividad({"EPIGRAFE.TAB"}) {}

    // Returns the Contador of the new row, which the tests use later to find that same row with
    // SQL.
    qint64 actividad(Columnas columnas) { return fila("Actividades Directas", columnas); }

    void enDirecta(const std::function<void(Directa&)>& cuerpo) { enCarpeta<Directa>(3, cuerpo); }

    // Fields 9 to 36 form the business block and 37 to 52 the agrarian one. Exactly one block is
    // enabled at a time, and the boxes of the other must read 0,00 as well as be disabled.
    static void bloques(Directa& v, bool empresarial) {
        for (int i = 9; i <= 52; ++i) {
            const bool abierto = i <= 36 ? empresarial : !empresarial;
            EXPECT_EQ(v.Cmp(i)->isEnabled(), abierto) << i;
            if (!abierto) {
                EXPECT_EQ(caja(v, i), "0,00") << i;
            }
        }
    }
};

TEST_F(DirectaPrueba, TheTypeOpensOneBlockAndZeroesTheOther) {
    // The row holds amounts in both blocks on purpose: the 70 of the agrarian quarter has to show
    // as zero as soon as the business type is loaded.
    actividad({{"TipoActividad", "E"}, {"Descripcion", "TIENDA"}, {"IngresoTrimestre1", Moneda::desdeEntero(900)},
               {"AgrariasIngresoTrimestre2", Moneda::desdeEntero(70)}});
    enDirecta([&](Directa& v) {
        EXPECT_TRUE(v.windowTitle().startsWith("Actividades en Estimación Directa - Registros"));
        EXPECT_EQ(v.texto(0), "EMPRESARIAL");
        EXPECT_EQ(caja(v, 9), "900,00");
        bloques(v, true);
        elegirDeLista(v, 0, "AGRARIA");
        bloques(v, false);
        teclear(v, 37, "50000");
        teclear(v, 45, "1500");
        // 2 % of 50.000 is 1.000. Less a withholding of 1.500 the result stops at zero instead of
        // going to -500, and less 300 it is 700.
        EXPECT_EQ(caja(v, 41), "1.000,00");
        EXPECT_EQ(caja(v, 49), "0,00");
        teclear(v, 45, "300");
        EXPECT_EQ(caja(v, 49), "700,00");
        elegirDeLista(v, 0, "EMPRESARIAL");
        bloques(v, true);
    });
    EXPECT_TRUE(guion.mostrados().empty());
}

TEST_F(DirectaPrueba, BusinessQuartersAsTypedWithTheCeutaAndMelillaRate) {
    actividad({{"TipoActividad", "E"}, {"Descripcion", "TIENDA"}, {"CodigoPostal", "28001"},
               {"CoeficienteGastos", Moneda::desdeEntero(5)}});
    enDirecta([&](Directa& v) {
        teclear(v, 9, "10000");
        teclear(v, 13, "2000");
        // Income 10.000 less expenses 2.000 leaves 8.000, and 5 % of that is 400. The net 7.600 at
        // 20 % gives 1.520, which is also the amount to pay as there is no withholding.
        EXPECT_EQ(caja(v, 17), "400,00");
        EXPECT_EQ(caja(v, 21), "7.600,00");
        EXPECT_EQ(caja(v, 25), "1.520,00");
        EXPECT_EQ(caja(v, 33), "1.520,00");
        // The postal code alone computes nothing; the next change takes it.
        teclear(v, 4, "51001");
        EXPECT_EQ(caja(v, 25), "1.520,00");
        // The coefficient was already 5, so retyping the same value is enough to trigger the
        // computation. With the new postal code the rate is 10 %: 7.600 gives 760.
        teclear(v, 8, "5");
        EXPECT_EQ(caja(v, 25), "760,00");
        EXPECT_EQ(caja(v, 29 + 4), "760,00");
        // The computed fields are passed over by Enter.
        entrar(v.Cmp(16));
        enter(v.Cmp(16));
        // Several rounds of events let a focus move that was queued for later finish before the
        // focus is read.
        for (int k = 0; k < 20; ++k) QApplication::processEvents();
        // Enter on 16 jumps over the computed fields 17 to 28 and lands on 29.
        EXPECT_EQ(QApplication::focusWidget(), v.Cmp(29));
    });
}

TEST_F(DirectaPrueba, AChangeOfQuarterOneRewritesAllFourAndTheSwitchStopsIt) {
    actividad({{"TipoActividad", "E"}, {"Descripcion", "TIENDA"}, {"CodigoPostal", "28001"},
               {"CoeficienteGastos", Moneda::desdeEntero(5)}});
    enDirecta([&](Directa& v) {
        // Written by the program with the switch off: nothing computed.
        v.ponerRecalculo(false);
        v.ponerTexto(10, "5000");
        v.ponerTexto(12, "1000");
        v.ponerRecalculo(true);
        // Fields 26 and 28 are the quotas of quarters two and four; they stay at zero although
        // their income has been written.
        EXPECT_TRUE(v.modelo().numero(26).esCero());
        EXPECT_TRUE(v.modelo().numero(28).esCero());
        teclear(v, 9, "100");
        // Quarter one: 100 less 5 % is 95, and 20 % of it is 19. The same steps turn the 5.000 of
        // quarter two into 250, 4.750 and 950, and the 1.000 of quarter four into 190.
        EXPECT_EQ(caja(v, 25), "19,00");
        EXPECT_EQ(caja(v, 26), "950,00");
        EXPECT_EQ(caja(v, 18), "250,00");
        EXPECT_EQ(caja(v, 28), "190,00");
    });
}

TEST_F(DirectaPrueba, FieldOneOffersTheBusinessHeadingsButNoPickerForAnAgrarianActivity) {
    actividad({{"TipoActividad", "A"}, {"Descripcion", "FINCA"}});
    enDirecta([&](Directa& v) {
        entrar(v.Cmp(1));
        EXPECT_FALSE(v.ImBrw->isVisible());
        pulsar(v.Cmp(1), Qt::Key_L, Qt::ControlModifier);
        // The window itself is still the active modal one, so the key combination opened nothing
        // over it.
        EXPECT_EQ(QApplication::activeModalWidget(), &v);
        entrar(v.Cmp(5));
        EXPECT_TRUE(v.ImBrw->isVisible());

        elegirDeLista(v, 0, "EMPRESARIAL");
        entrar(v.Cmp(1));
        EXPECT_TRUE(v.ImBrw->isVisible());
        // The Tag of the browse button names the field it serves, and the picker receives it in
        // its call tag.
        EXPECT_EQ(v.ImBrw->property("Tag").toString(), "1");
        QStringList lista;
        QString tag;
        alAbrirseModal([&](QWidget* w) {
            auto* p = qobject_cast<act::Picker*>(w);
            ASSERT_NE(p, nullptr);
            tag = p->tagLlamada() + "/" + p->textoPublico();
            for (int r = 0; r < p->List1->count(); ++r) lista << p->List1->item(r)->text();
            // value(0) yields null when the heading is absent. The picker is then rejected,
            // because leaving it open would block the test inside pulsar.
            QListWidgetItem* it = p->List1->findItems("6441", Qt::MatchStartsWith).value(0);
            if (!it) {
                p->reject();
                return;
            }
            p->List1->setCurrentItem(it);
            QTest::keyClick(p->List1, Qt::Key_Return);
        });
        pulsar(v.Cmp(1), Qt::Key_L, Qt::ControlModifier);
        EXPECT_EQ(tag, "Directa/1");
        EXPECT_TRUE(lista.contains("6441 Comercio al por menor de pan")) << lista.join("|").toStdString();
        // The shipped table also carries headings of other kinds, which must be filtered out for a
        // business activity.
        for (const QString& l : lista) EXPECT_FALSE(l.startsWith("011 Doctores")) << l.toStdString();
        EXPECT_EQ(v.texto(1), "6441");
        EXPECT_EQ(v.texto(2), "Comercio al por menor de pan");
        EXPECT_TRUE(v.MarcaCambios());
    });
}

TEST_F(DirectaPrueba, TheTownPickerFillsTownAndProvinceButNotThePostalCode) {
    actividad({{"TipoActividad", "E"}, {"Descripcion", "TIENDA"}, {"CodigoPostal", "28001"}});
    enDirecta([&](Directa& v) {
        entrar(v.Cmp(5));
        Eleccion e;
        // The choice is prepared before the key is pressed, and e is filled while the picker is
        // open, so it must live until pulsar returns.
        elegirEnPicker("28079", e);
        pulsar(v.Cmp(5), Qt::Key_L, Qt::ControlModifier);
        EXPECT_EQ(e.picker, "TipoMUNI");
        EXPECT_EQ(v.texto(5), "MADRID");
        EXPECT_EQ(v.texto(6), "MADRID");
        EXPECT_EQ(v.texto(4), "28001");
        EXPECT_TRUE(v.MarcaCambios());
    });
}

TEST_F(DirectaPrueba, APickedLineLongerThanItsFieldIsCutAndTheRowSaves) {
    // The shipped lists: a heading of 134 characters and a town and a province of 22,
    // against a description of 40 and a town and a province of 20.
    for (const char* f : {"EPIGRAFE.TAB", "MUNICIPIOS.TAB"}) {
        // PathAplicacion ends in a slash, so the year folder is appended directly.
        const QString destino = shell::PathAplicacion + "2024/" + f;
        // QFile::copy refuses to overwrite an existing target, so the small test list has to go
        // first.
        QFile::remove(destino);
        ASSERT_TRUE(QFile::copy(QStringLiteral(TESMIRA_PROGRAMA_DIR) + "/2024/" + f, destino));
    }
    const qint64 c = actividad({{"TipoActividad", "E"}, {"Descripcion", "TIENDA"}});
    enDirecta([&](Directa& v) {
        entrar(v.Cmp(1));
        Eleccion epigrafe;
        elegirEnPicker("6599", epigrafe);
        pulsar(v.Cmp(1), Qt::Key_L, Qt::ControlModifier);
        // Confirms that the picked line really exceeds the field; with a short line the cut would
        // not be exercised.
        ASSERT_GT(epigrafe.elegido.size(), 100);
        EXPECT_EQ(v.texto(1), "6599");
        // This is the heading cut at exactly 40 characters, as the town below is cut at 20.
        EXPECT_EQ(v.texto(2), "Comercio al por menor de otros productos");
        EXPECT_EQ(caja(v, 2), v.texto(2));
        entrar(v.Cmp(5));
        Eleccion municipio;
        elegirEnPicker("38038", municipio);
        pulsar(v.Cmp(5), Qt::Key_L, Qt::ControlModifier);
        EXPECT_EQ(v.texto(5), "SANTA CRUZ DE TENERI");
        EXPECT_EQ(v.texto(6), "S.C.TENERIFE");
        QTest::keyClick(v.Cmp(5), Qt::Key_G, Qt::ControlModifier);
        QApplication::processEvents();
        EXPECT_FALSE(v.MarcaCambios());
    });
    // The streamed text is evaluated only when the check fails, that is, when the list has a
    // message, so front() is not called on an empty list.
    EXPECT_TRUE(guion.mostrados().empty()) << guion.mostrados().front().texto.toStdString();
    db::Database& apl = entorno.datos.apl();
    EXPECT_EQ(leer(apl, "Actividades Directas", "Epigrafe", "Contador = ?", {c}).toString(), "6599");
    EXPECT_EQ(leer(apl, "Actividades Directas", "Descripcion", "Contador = ?", {c}).toString(),
              "Comercio al por menor de otros productos");
    EXPECT_EQ(leer(apl, "Actividades Directas", "Poblacion", "Contador = ?", {c}).toString(), "SANTA CRUZ DE TENERI");
}

TEST_F(DirectaPrueba, ASavedRowHoldsTheAmountsShownNegativeDifferenceIncluded) {
    const qint64 c = actividad({{"TipoActividad", "E"}, {"Descripcion", "TIENDA"}, {"CodigoPostal", "28001"},
                                {"CoeficienteGastos", Moneda::desdeEntero(5)}});
    enDirecta([&](Directa& v) {
        teclear(v, 11, "100");
        teclear(v, 15, "550");
        // 100 less 550 is -450. The percentage for expenses is not applied to a negative base, the
        // difference keeps its sign, and the quota stops at zero.
        EXPECT_EQ(caja(v, 19), "0,00");
        EXPECT_EQ(caja(v, 23), "-450,00");
        EXPECT_EQ(caja(v, 27), "0,00");
        // Saved with the withholding still in the focused field.
        entrar(v.Cmp(31));
        QTest::keyClicks(v.Cmp(31), "25");
        // No Enter was pressed, so the save has to take the 25 from the box first. The SQL check
        // of RetencionTrimestre3 depends on it.
        QTest::keyClick(v.Cmp(31), Qt::Key_G, Qt::ControlModifier);
        QApplication::processEvents();
        EXPECT_FALSE(v.MarcaCambios());
        // Screenshots are written when the variable names a folder; normal runs skip them.
        if (qEnvironmentVariableIsSet("TESMIRA_CAPTURAS"))
            v.grab().save(qEnvironmentVariable("TESMIRA_CAPTURAS") + "/Directa.png");
    });
    db::Database& apl = entorno.datos.apl();
    auto leerCol = [&](const char* col) {
        return leer(apl, "Actividades Directas", QString::fromLatin1(col), "Contador = ?", {c}).toMoneda();
    };
    EXPECT_EQ(leerCol("IngresoTrimestre3"), Moneda::desdeEntero(100));
    EXPECT_EQ(leerCol("GastosTrimestre3"), Moneda::desdeEntero(550));
    // The column accepts a negative amount, so the stored row agrees with the -450 on screen.
    EXPECT_EQ(leerCol("DifereEmpreTrim3"), Moneda::desdeEntero(-450));
    EXPECT_EQ(leerCol("ImporteTrimestre3"), Moneda());
    EXPECT_EQ(leerCol("RetencionTrimestre3"), Moneda::desdeEntero(25));
    EXPECT_EQ(leerCol("CuotaTrimestre3"), Moneda());
    EXPECT_EQ(leerCol("AgrariasCuotaTrimestre3"), Moneda());
}

}  // namespace
}  // namespace tesmira::pruebas
