#include "entries/calcula_iva.h"

#include <QPushButton>
#include <gtest/gtest.h>

#include "entries/campos_mov.h"
#include "shell/errores.h"
#include "support/dialogos_guion.h"

using namespace tesmira;
using namespace tesmira::entries;

namespace {

struct Linea1 {
    const char* total;
    const char* tipo;
    const char* recargo;
};

// Leaves the base and both amounts blank, so whatever a test finds there was put in by the
// calculation or by the test itself. The texts use a decimal comma.
mnt::ModeloCampos entrada(const Linea1& l) {
    mnt::ModeloCampos m = ModeloMov();
    m.ponerTexto(cmp::Total, QString::fromUtf8(l.total));
    m.ponerTexto(28, QString::fromUtf8(l.tipo));
    m.ponerTexto(31, QString::fromUtf8(l.recargo));
    return m;
}

}  // namespace

TEST(CalculaIva, LineaUnoSaleDelTotalTecleadoConSuCorreccionDeCentimos) {
    struct Caso {
        Linea1 linea;
        const char* retencion;
        const char* base;
        const char* cuota;
        const char* recargo;
        // Expected return value: how often the line was computed while its base was being
        // corrected. 1 means the first base was kept.
        int pasadas;
    };
    // 1000,00 / 1,114 rounds to 897,67, but 897,67 + 89,77 + 12,57 is 1000,01, so a second pass
    // takes a cent off the base. For 100,00 at 21 % no base fits: 82,64 + 17,35 is 99,99 and 82,65
    // + 17,36 is 100,01, so the passes end at 20. A surcharge of 12,00 is ignored and ends the
    // same way. The withholding is an amount, not a rate: (100,00 + 15,00) / 1,21 = 95,04.
    const Caso casos[] = {
        {{"121,00", "21,00", "0,00"}, "", "100,00", "21,00", "0,00", 1},
        {{"126,20", "21,00", "5,20"}, "", "100,00", "21,00", "5,20", 1},
        {{"100,00", "21,00", "5,20"}, "", "79,24", "16,64", "4,12", 1},
        {{"1000,00", "10,00", "1,40"}, "", "897,66", "89,77", "12,57", 2},
        {{"100,00", "21,00", "0,00"}, "", "82,65", "17,36", "0,00", 20},
        {{"100,00", "21,00", "12,00"}, "", "82,65", "17,36", "0,00", 20},
        {{"100,00", "21,00", "0,00"}, "15,00", "95,04", "19,96", "0,00", 1},
        // A negative total is worked back without correction.
        {{"-121,00", "21,00", "0,00"}, "", "-100,00", "-21,00", "0,00", 1},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.linea.total);
        mnt::ModeloCampos m = entrada(c.linea);
        m.ponerTexto(cmp::Retencion, QString::fromUtf8(c.retencion));
        EstadoIva e{true, false};
        EXPECT_EQ(CalculaIva(m, cmp::Total, e), c.pasadas);
        EXPECT_TRUE(e.TotalFacturaTecleado);
        EXPECT_EQ(m.texto(29), QString::fromUtf8(c.base));
        EXPECT_EQ(m.texto(30), QString::fromUtf8(c.cuota));
        EXPECT_EQ(m.texto(32), QString::fromUtf8(c.recargo));
        EXPECT_EQ(m.texto(cmp::Total), QString::fromUtf8(c.linea.total));  // a typed total is never rewritten
    }
}

TEST(CalculaIva, SinCodigoAceptadoNoHaceNada) {
    mnt::ModeloCampos m = entrada({"121,00", "21,00", ""});
    // A default state keeps the calculation from running, unlike the {true, false} of the other
    // tests.
    EstadoIva e;
    EXPECT_EQ(CalculaIva(m, cmp::Total, e), 0);
    EXPECT_EQ(m.texto(29), "");
    EXPECT_FALSE(e.TotalFacturaTecleado);
}

TEST(CalculaIva, BaseTecleadaFijaElTotalYLaRetencionLoRehaceDesdeLaLineaUno) {
    mnt::ModeloCampos m = entrada({"", "21,00", ""});
    EstadoIva e{true, false};
    m.ponerTexto(29, "100");
    CalculaIva(m, 29, e);
    EXPECT_EQ(m.texto(30), "21,00");
    EXPECT_EQ(m.texto(cmp::Total), "121,00");
    EXPECT_FALSE(e.TotalFacturaTecleado);
    // The total of 121,00 was computed, not typed, yet it now stays fixed and the base gives way:
    // (121,00 + 15,00) / 1,21 = 112,40, plus 23,60 of VAT.
    m.ponerTexto(cmp::Retencion, "15,00");
    CalculaIva(m, cmp::Retencion, e);
    EXPECT_EQ(m.texto(29), "112,40");
    EXPECT_EQ(m.texto(30), "23,60");
    EXPECT_EQ(m.texto(cmp::Total), "121,00");
}

TEST(CalculaIva, LineaExentaTomaElTotalYSinTipoNiCuota) {
    mnt::ModeloCampos m = entrada({"250,00", "21,00", ""});
    m.ponerTexto(33, "Ex");
    m.ponerTexto(36 + 5, "Ex");
    m.ponerTexto(36, "10,00");
    m.ponerTexto(38, "3,00");
    EstadoIva e{true, false};
    CalculaIva(m, cmp::Total, e);
    EXPECT_EQ(m.texto(28), "0");
    EXPECT_EQ(m.texto(36), "0");
    EXPECT_EQ(m.texto(38), "0");
    EXPECT_EQ(m.texto(29), "250,00");
    EXPECT_EQ(m.texto(30), "0,00");
}

TEST(CalculaIva, ConTipoEnLaLineaDosElTotalNoTocaLaBaseDeLaUno) {
    mnt::ModeloCampos m = entrada({"500,00", "21,00", ""});
    m.ponerTexto(29, "200,00");
    m.ponerTexto(36, "10,00");
    EstadoIva e{true, false};
    EXPECT_EQ(CalculaIva(m, cmp::Total, e), 1);
    EXPECT_EQ(m.texto(29), "200,00");
    // 21 % of the 200,00 already in the base; the 500,00 is not worked back.
    EXPECT_EQ(m.texto(30), "42,00");
    // Line 2 is computed from its own base.
    m.ponerTexto(37, "100");
    CalculaIva(m, 37, e);
    EXPECT_EQ(m.texto(38), "10,00");
    // The two lines now add up to 242,00 + 110,00 = 352,00, but the typed total wins.
    EXPECT_EQ(m.texto(cmp::Total), "500,00");
}

TEST(CalculaIva, RecargoPorEncimaDe89NoSeAplicaEnNingunaLinea) {
    mnt::ModeloCampos m = entrada({"", "21,00", ""});
    m.ponerTexto(36, "21,00");
    m.ponerTexto(37, "100");
    m.ponerTexto(39, "12,00");
    EstadoIva e{true, false};
    CalculaIva(m, 39, e);
    EXPECT_EQ(m.texto(40), "0,00");
    m.ponerTexto(39, "5,20");
    CalculaIva(m, 39, e);
    EXPECT_EQ(m.texto(40), "5,20");
    // No total was typed here, so the sum is written: 100,00 + 21,00 + 5,20.
    EXPECT_EQ(m.texto(cmp::Total), "126,20");
}

TEST(CalculaIva, OtroCampoSoloAplicaLasLineasExentas) {
    mnt::ModeloCampos m = entrada({"80,00", "21,00", ""});
    m.ponerTexto(33, "Ex");
    m.ponerTexto(30, "16,80");
    EstadoIva e{true, false};
    EXPECT_EQ(CalculaIva(m, cmp::Concepto, e), 0);
    EXPECT_EQ(m.texto(28), "0");
    EXPECT_EQ(m.texto(29), "80,00");
    // A bare "0", not "0,00", comes from the exempt step; no amount was calculated after it.
    EXPECT_EQ(m.texto(30), "0");
    EXPECT_EQ(m.texto(cmp::Total), "80,00");
    EXPECT_FALSE(e.TotalFacturaTecleado);
}

TEST(CalculaIva, TiposQueAnulanOVuelvenNegativoElDivisorVanAlInformeDeErrores) {
    pruebas::DialogosGuion guion;
    pruebas::InstalarDialogos instalado(guion);
    struct Caso {
        Linea1 linea;
        bool error;
        const char* base;  // line 1's base afterwards
        const char* cuota;
    };
    // The divisor is 1 + rate + surcharge. With -105,00 and 5,00 it is 1 - 1,05 + 0,05 = 0. With
    // -100,00 and 12,00 it would be 0,12 if the surcharge counted, but without it 0 remains. At
    // -90,00 it is 0,10, so 10,00 / 0,10 = 100,00.
    const Caso casos[] = {
        {{"100,00", "-100,00", "0"}, true, "0", ""},      // 1 + rate = 0
        {{"100,00", "-150,00", "0"}, true, "0", ""},      // 1 + rate < 0
        {{"100,00", "-105,00", "5,00"}, true, "0", ""},   // rate and surcharge cancel the 1
        {{"100,00", "-100,00", "12,00"}, true, "0", ""},  // the surcharge above 8,9 % is left out
        {{"100,00", "-101,00", "0"}, true, "0", ""},
        // Just above zero the line is worked back as usual.
        {{"10,00", "-90,00", "0"}, false, "100,00", "-90,00"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.linea.tipo) + " " + c.linea.recargo);
        mnt::ModeloCampos m = entrada(c.linea);
        int informes = 0;
        QString informe;
        shell::ponerObservadorPresentarError([&](shell::PresentarError& v) {
            ++informes;
            informe = v.Mensaje();
            v.Cm0->click();
        });
        EstadoIva e{true, false};
        CalculaIva(m, cmp::Total, e);
        // The observer holds references to this iteration's locals, so it has to be removed before
        // they go out of scope.
        shell::ponerObservadorPresentarError(nullptr);
        EXPECT_EQ(informes, c.error ? 1 : 0);
        if (c.error) {
            EXPECT_TRUE(informe.contains("CalculaIva")) << informe.toStdString();
        }
        EXPECT_EQ(m.texto(29), QString::fromUtf8(c.base));  // on an error nothing computed; blanks already zeros
        EXPECT_EQ(m.texto(30), QString::fromUtf8(c.cuota));
    }
}
