/*
 * Checks how the host names in the "General" section of the settings file are read, and the switch
 * for presentation in tests. Each test writes values with GrabarIni into the temporary home and
 * asks HostAEAT or PresentacionEnPruebas for the result. A refused host must give no value and
 * show a message naming its setting.
 */
#include <gtest/gtest.h>

#include "shell/ajustes.h"
#include "shell/hogar_temporal.h"
#include "shell/hosts_aeat.h"
#include "support/dialogos_guion.h"

using namespace tesmira::shell;
using namespace tesmira::pruebas;

namespace {

struct CasoHost {
    const char* valor;
    const char* host;  // nullptr: refused with the message
};

TEST(HostsAEAT, TheFilingHostSettingIsReadAsAPlainHostOrRefused) {
    HogarTemporal hogar;
    const CasoHost casos[] = {
        {"", kSedePorDefecto},
        {"https://sede.agenciatributaria.gob.es", "sede.agenciatributaria.gob.es"},
        {"  prewww.agenciatributaria.gob.es ", "prewww.agenciatributaria.gob.es"},
        {"127.0.0.1:4433", "127.0.0.1:4433"},
        {"http://x", nullptr},
        {"ftp://x", nullptr},
        {"x/y", nullptr},
        {"https://x/y", nullptr},
        {"a@b", nullptr},
        {"a b", nullptr},
        {"x:", nullptr},
        {"x:99999", nullptr},
        {"x?y", nullptr},
    };
    for (const CasoHost& c : casos) {
        SCOPED_TRACE(c.valor);
        GrabarIni(FicheroIni, "General", ini::kHostSedeElectronica, QString::fromUtf8(c.valor));
        // A new script for each case, so the check for no messages sees only those of this value.
        DialogosGuion guion;
        InstalarDialogos instalado(guion);
        if (!c.host) guion.esperarMensaje("HostSedeElectronica");
        const std::optional<QString> h = HostAEAT(ini::kHostSedeElectronica);
        if (c.host) {
            ASSERT_TRUE(h.has_value());
            EXPECT_EQ(*h, QString::fromUtf8(c.host));
            EXPECT_TRUE(guion.mostrados().empty());
        } else {
            EXPECT_FALSE(h.has_value());
        }
    }
}

TEST(HostsAEAT, AnEmptyValidationOrTestHostNamesItsSettingAndGivesNothing) {
    HogarTemporal hogar;
    // Unlike the filing host, these two have no default to fall back on when empty.
    for (const char* clave : {ini::kHostValidacion, ini::kHostPruebasPresentacion}) {
        DialogosGuion guion;
        InstalarDialogos instalado(guion);
        guion.esperarMensaje(QString::fromLatin1(clave));
        EXPECT_FALSE(HostAEAT(clave).has_value()) << clave;
    }
    GrabarIni(FicheroIni, "General", ini::kHostValidacion, "https://www1.agenciatributaria.gob.es");
    EXPECT_EQ(HostAEAT(ini::kHostValidacion), QString("www1.agenciatributaria.gob.es"));
}

TEST(HostsAEAT, PresentationInTestsOnlyForOne) {
    HogarTemporal hogar;
    EXPECT_FALSE(PresentacionEnPruebas());
    // Only the exact text "1" turns it on; "11" shows that starting with 1 is not enough.
    for (const char* v : {"0", "S", "si", "11"}) {
        GrabarIni(FicheroIni, "General", ini::kPresentacionEnPruebas, v);
        EXPECT_FALSE(PresentacionEnPruebas()) << v;
    }
    GrabarIni(FicheroIni, "General", ini::kPresentacionEnPruebas, "1");
    EXPECT_TRUE(PresentacionEnPruebas());
}

}  // namespace
