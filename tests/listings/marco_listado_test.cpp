/*
 * Tests the two pieces the listings share: the text form of a limits answer, written and read back
 * through ResultadoLimites, and the progress window that is open for as long as a ProgresoListado
 * lives.
 */
#include <QLabel>
#include <QThread>

#include "entorno_listados.h"
#include "listings/marco_listado.h"
#include "shell/arranque.h"

namespace tesmira::pruebas {
namespace {

using listados::LimitesMovimientos;
using listados::ResultadoLimites;

TEST(ResultadoLimites, TextoYCamposDeLosLimitesDeMovimientos) {
    LimitesMovimientos l;
    l.codigo = "A1";
    l.tipoActividad = "E";
    l.numeroActividad = 12;
    l.desde = QDate(2024, 4, 1);
    l.hasta = QDate(2024, 6, 30);
    l.actividad = "BAR";
    l.concepto = "3";
    l.nif = "B12345678";
    l.contadorCliPro = 7;
    l.epigrafe = "6731";
    l.excel = true;
    const QString texto = l.resultado().texto();
    EXPECT_EQ(texto, "A1|E|12|01-04-2024|30-06-2024|BAR|3|B12345678|7|6731|1");
    // Reading the text and writing it again must give the same text, which covers the order of the
    // eleven fields and both date conversions.
    const auto leido = LimitesMovimientos::leer(ResultadoLimites::desdeTexto(texto));
    ASSERT_TRUE(leido);
    EXPECT_EQ(leido->resultado().texto(), texto);
    // Cancelled, short or with a day that is not one: nothing to list.
    EXPECT_TRUE(ResultadoLimites::desdeTexto("").vacio());
    EXPECT_FALSE(LimitesMovimientos::leer(ResultadoLimites::desdeTexto("")));
    EXPECT_FALSE(LimitesMovimientos::leer(ResultadoLimites::desdeTexto("A1|D|3|01-01-2024")));
    // 31 February is well formed but not a date, so the whole answer is refused.
    EXPECT_FALSE(LimitesMovimientos::leer(ResultadoLimites::desdeTexto("A1|D|3|31-02-2024|31-03-2024|X|||0||0")));
    // The workbook flag is the integer value of "0" + the field.
    EXPECT_FALSE(LimitesMovimientos::leer(ResultadoLimites::desdeTexto("A1|D|3|01-01-2024|31-03-2024|X|||0||"))->excel);
    // An empty field between two bars counts as a field. Asking for one beyond the last gives an
    // empty text.
    EXPECT_EQ(ResultadoLimites::desdeTexto("a||b").campos(), 3);
    EXPECT_EQ(ResultadoLimites::desdeTexto("a||b").campo(7), "");
}

TEST(ProgresoListado, ElRotuloSeRepintaComoMuchoDiezVecesPorSegundo) {
    HogarTemporal hogar;
    {
        listados::ProgresoListado progreso;
        ASSERT_NE(shell::EnProcesoAbierto(), nullptr);
        progreso.texto("1 de 3");
        EXPECT_EQ(shell::EnProcesoAbierto()->LbMsg->text(), "1 de 3");
        progreso.texto("2 de 3");  // too soon after the first
        EXPECT_EQ(shell::EnProcesoAbierto()->LbMsg->text(), "1 de 3");
        // 110 ms is just over the tenth of a second between repaints, so the next text is shown,
        // whereas "2 de 3" never reached the label.
        QThread::msleep(110);
        progreso.texto("3 de 3");
        EXPECT_EQ(shell::EnProcesoAbierto()->LbMsg->text(), "3 de 3");
    }
    EXPECT_EQ(shell::EnProcesoAbierto(), nullptr);
}

}  // namespace
}  // namespace tesmira::pruebas
