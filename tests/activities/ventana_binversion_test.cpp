// The investment goods window opened from tab 7 of the taxpayer window: the VAT
// split and the depreciation it feeds, the supplier by NIF and by browse, the
// heading icon by activity and the write-off rule, and a saved good read back.
#include <gtest/gtest.h>

#include <QLabel>

#include "activities/binversion.h"
#include "platform/text/formato.h"
#include "ventana_prueba.h"

namespace tesmira::pruebas {
namespace {

using act::BInversion;

// Inserts goods for the taxpayer and opens the window on tab 7, where the tests drive it through
// real key presses.
class BInversionPrueba : public CarpetaActividad {
protected:
    qint64 bien(Columnas columnas) { return fila("Bienes Inversion", columnas); }
    void enBienes(const std::function<void(BInversion&)>& cuerpo) { enCarpeta<BInversion>(7, cuerpo); }
};

// The typed amount includes the tax: 1.210 at 21 % is 1.210 / 1,21 = 1.000 of base and 210 of tax.
// Base and tax must always add up to the total, as in 82,64 + 17,36 = 100; taking 21 % of the
// rounded 82,64 would give 17,35 and lose a cent.
TEST_F(BInversionPrueba, TheTotalIsSplitAtTheRate) {
    struct Caso {
        const char *total, *tipo, *base, *cuota;
    };
    const Caso casos[] = {{"1210", "21", "1.000,00", "210,00"},
                          {"1000", "0", "1.000,00", "0,00"},
                          {"100", "21", "82,64", "17,36"}};
    for (const Caso& c : casos) {
        const qint64 contador = bien({{"Descripcion", "ORDENADOR"}, {"TipoActividad", "E"}});
        enBienes([&](BInversion& v) {
            teclear(v, 6, QString::fromLatin1(c.total));
            teclear(v, 38, QString::fromLatin1(c.tipo));
            EXPECT_EQ(caja(v, 37), c.base) << c.total;
            EXPECT_EQ(caja(v, 39), c.cuota) << c.total;
            // Ctrl+G saves, and a cleared change mark shows that the save went through.
            QTest::keyClick(v.Cmp(38), Qt::Key_G, Qt::ControlModifier);
            QApplication::processEvents();
            EXPECT_FALSE(v.MarcaCambios());
        });
        db::Database& apl = entorno.datos.apl();
        // Reads the saved column back and formats it like the boxes, so one expected text serves
        // for both the screen and the table.
        const auto leido = [&](const char* col) {
            return texto::formatearImporte(
                leer(apl, "Bienes Inversion", QString::fromLatin1(col), "Contador = ?", {contador}).toMoneda());
        };
        EXPECT_EQ(leido("BaseImponible"), c.base);
        EXPECT_EQ(leido("CuotaIva"), c.cuota);
        // Empties the table so that the next case opens on its own good and not on this one.
        apl.execute(QStringLiteral("DELETE FROM ") + apl.table("Bienes Inversion"), {});
    }
    EXPECT_TRUE(guion.mostrados().empty());
}

TEST_F(BInversionPrueba, AFirstGoodStartsWithItsDefaultsAndComputesAsTyped) {
    // The question appears while the window opens on an empty table, so its answer has to be ready
    // before that.
    guion.esperarMensaje("No existen registros. ¿Crear un registro ahora?", Respuesta::Si);
    enBienes([&](BInversion& v) {
        EXPECT_EQ(v.texto(34), "EMPRESARIAL");
        EXPECT_EQ(v.texto(9), "Trimestral");
        EXPECT_EQ(v.texto(47), "02-NIF IVA intracomunitario");
        // No class has the code "2": it shows as stored.
        EXPECT_EQ(v.texto(1), "2");
        teclear(v, 6, "1210");
        teclear(v, 38, "21");
        // Typing in a record that was just created must compute too: 1.210 / 1,21 = 1.000.
        EXPECT_EQ(v.modelo().numero(37), Moneda::desdeEntero(1000));
        // Clears the change mark, as the new good is left without saving its edits.
        v.ponerMarcaCambios(false);
    });
}

// A new VAT rate changes the base, and the base feeds the depreciation, so a single typed field
// has to set off both computations.
TEST_F(BInversionPrueba, ARateChangeRecomputesTheDepreciationOfTheNewBase) {
    bien({{"Descripcion", "TORNO"},
          {"TipoInmovilizado", "12%-Maquinaria"},
          {"TipoActividad", "E"},
          {"ValorCompra", Moneda::desdeEntero(14520)},
          {"IVA", Moneda::desdeEntero(21)},
          {"BaseImponible", Moneda::desdeEntero(12000)},
          {"FechaUtilizacion", QDate(2023, 7, 1)},
          {"TipoAmortizacion", "M"},
          {"PorcentajeAmortizacion", Moneda::desdeEntero(10)},
          {"Metodo", "01-Sistema de amortización lineal según tablas"}});
    enBienes([&](BInversion& v) {
        ASSERT_EQ(v.clases().size(), 19);
        // The total stays at 14.520 and the base becomes 14.520 / 1,10 = 13.200, with 1.320 of
        // tax.
        teclear(v, 38, "10");
        EXPECT_EQ(caja(v, 37), "13.200,00");
        EXPECT_EQ(v.modelo().numero(39), Moneda::desdeEntero(1320));
        // The yearly amount is also 1.320, but for its own reason: 10 % depreciation of 13.200.
        // That leaves 11.880. Field 17 is 12 % of the base, 1.584, and field 18 is 13.200 / 18.
        EXPECT_EQ(caja(v, 15), "1.320,00");
        EXPECT_EQ(caja(v, 16), "11.880,00");
        EXPECT_EQ(caja(v, 17), "1.584,00");
        EXPECT_EQ(caja(v, 18), "733,33");
        // Every field the depreciation writes is what it gives for the new base.
        mnt::ModeloCampos otra = v.modelo();
        // Runs the depreciation again, directly on a second model with the window's values. If the
        // window had kept results of the old base, the fields would differ.
        ASSERT_TRUE(act::TotalesB(otra, act::TablaClasesBien()));
        for (int i : {10, 12, 15, 16, 17, 18, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32})
            EXPECT_EQ(caja(v, i), otra.texto(i)) << i;
        // Entering the method selects its number.
        entrar(v.Cmp(1));
        v.Cmp(42)->setFocus();
        QApplication::processEvents();
        EXPECT_EQ(qobject_cast<QLineEdit*>(v.Cmp(42))->selectedText(), "01");
        if (qEnvironmentVariableIsSet("TESMIRA_CAPTURAS"))
            v.grab().save(qEnvironmentVariable("TESMIRA_CAPTURAS") + "/BInversionVentana.png");
    });
}

// The supplier is looked up by NIF among the counterparts of the current taxpayer, and the name
// found is used only when the name field is empty.
TEST_F(BInversionPrueba, AKnownSupplierNameFillsAnEmptyNameOnEnterOnly) {
    insertar(entorno.datos.apl(), "ClientesProveedores",
             {{"Codigo", "C1"}, {"Nif", "12345678Z"}, {"Nombre", "SUMINISTROS PEREZ"}});
    insertar(entorno.datos.apl(), "ClientesProveedores",
             {{"Codigo", "C2"}, {"Nif", "87654321X"}, {"Nombre", "DE OTRO CONTRIBUYENTE"}});
    bien({{"Descripcion", "FURGONETA"}, {"TipoActividad", "E"}});
    enBienes([&](BInversion& v) {
        // The leading blank and the lower-case letter are corrected before the search, so the
        // field shows the NIF as it is stored.
        teclear(v, 3, " 12345678z");
        EXPECT_EQ(v.texto(3), "12345678Z");
        EXPECT_EQ(caja(v, 4), "SUMINISTROS PEREZ");
        // A name already present wins over the stored one, even when the same NIF is entered
        // again.
        v.ponerTexto(4, "OTRO NOMBRE");
        teclear(v, 3, "12345678Z");
        EXPECT_EQ(caja(v, 4), "OTRO NOMBRE");
        // Another taxpayer's counterpart is not this one's supplier.
        v.ponerTexto(4, "");
        teclear(v, 3, "87654321X");
        EXPECT_EQ(caja(v, 4), "");
    });
    EXPECT_TRUE(guion.mostrados().empty());
}

TEST_F(BInversionPrueba, ASupplierPickedInTheBrowseFillsNifAndName) {
    insertar(entorno.datos.apl(), "ClientesProveedores",
             {{"Codigo", "C1"}, {"Nif", "12345678Z"}, {"Nombre", "SUMINISTROS PEREZ"}});
    bien({{"Descripcion", "FURGONETA"}, {"TipoActividad", "E"}});
    QStringList llamada;
    // The browse answers with the NIF, a bar and a second value. Only the part before the bar
    // belongs in field 3; the name comes from the stored counterpart.
    mnt::ConectarBrwLlamada([&](const QString& n, const QString& c, const QString&, const QString&, const QString&) {
        llamada = {n, c};
        return QStringLiteral("12345678Z|7");
    });
    enBienes([&](BInversion& v) {
        entrar(v.Cmp(3));
        ASSERT_TRUE(v.ImBrw->isVisible());
        QTest::mouseClick(v.ImBrw, Qt::LeftButton);
        QApplication::processEvents();
        // The browse is limited to the current taxpayer, whose code is its second argument.
        EXPECT_EQ(llamada, QStringList({"CliProMov", "C1"}));
        EXPECT_EQ(v.texto(3), "12345678Z");
        EXPECT_EQ(caja(v, 4), "SUMINISTROS PEREZ");
        EXPECT_TRUE(v.MarcaCambios());
    });
}

// A write-off needs both a date, field 19, and a cause, field 20. With the date alone the save is
// refused with a message.
TEST_F(BInversionPrueba, AWriteOffDateWithoutACauseIsNotSaved) {
    const qint64 contador = bien({{"Descripcion", "FURGONETA"}, {"TipoActividad", "E"}});
    enBienes([&](BInversion& v) {
        teclear(v, 19, "15-03-2024");
        guion.esperarMensaje("=> Se ha de informar la causa de la baja.");
        QTest::keyClick(v.Cmp(20), Qt::Key_G, Qt::ControlModifier);
        QApplication::processEvents();
        EXPECT_EQ(guion.pendientes(), 0);
        // A refused save keeps the change mark, so the edits still count as unsaved.
        EXPECT_TRUE(v.MarcaCambios());
        v.ponerMarcaCambios(false);
    });
    // The date column must still be null in the table, which shows that nothing was written before
    // the check.
    EXPECT_TRUE(leer(entorno.datos.apl(), "Bienes Inversion", "FechaBaja", "Contador = ?", {contador}).isNull());
}

// The heading browse is offered for activity types E and P and withheld for A and N, while the
// country field next to it offers its icon for all four.
TEST_F(BInversionPrueba, NoHeadingIconForAgrarianOrNonMercantileGoods) {
    for (const char* tipo : {"A", "N", "E", "P"}) {
        bien({{"Descripcion", "TRACTOR"}, {"TipoActividad", tipo}});
        enBienes([&](BInversion& v) {
            const bool ofrece = QString(tipo) == "E" || QString(tipo) == "P";
            entrar(v.Cmp(35));
            EXPECT_EQ(v.ImBrw->isVisible(), ofrece) << tipo;
            if (!ofrece) {
                // The shortcut must be as inactive as the hidden icon: the window itself remains
                // the active modal one, so no picker opened over it.
                pulsar(v.Cmp(35), Qt::Key_L, Qt::ControlModifier);
                EXPECT_EQ(QApplication::activeModalWidget(), &v) << tipo;
            }
            entrar(v.Cmp(36));
            EXPECT_TRUE(v.ImBrw->isVisible());
        });
        // One good per round: the next type must be the one the window opens on.
        entorno.datos.apl().execute(QStringLiteral("DELETE FROM ") + entorno.datos.apl().table("Bienes Inversion"), {});
    }
    EXPECT_TRUE(guion.mostrados().empty());
}

// Both pickers are reached with the same shortcut, and the focused field decides which one opens
// and with which tag.
TEST_F(BInversionPrueba, TheHeadingAndCountryPickersWriteTheirFields) {
    bien({{"Descripcion", "FURGONETA"}, {"TipoActividad", "P"}});
    enBienes([&](BInversion& v) {
        entrar(v.Cmp(35));
        Eleccion e;
        elegirEnPicker("011", e);
        pulsar(v.Cmp(35), Qt::Key_L, Qt::ControlModifier);
        EXPECT_EQ(e.picker, "TipoEPIGRAFE");
        EXPECT_EQ(e.tag, "BInversion");
        // For a good of activity type P the heading picker is given 2 as its public text.
        EXPECT_EQ(e.textoPublico, "2");
        EXPECT_EQ(v.texto(35), "011");

        entrar(v.Cmp(36));
        Eleccion p;
        elegirEnPicker("FR", p);
        pulsar(v.Cmp(36), Qt::Key_L, Qt::ControlModifier);
        EXPECT_EQ(p.picker, "TipoPAIS");
        EXPECT_EQ(p.tag, "BI");
        EXPECT_EQ(v.texto(36), "FR");
        EXPECT_TRUE(v.MarcaCambios());
    });
}

}  // namespace
}  // namespace tesmira::pruebas
