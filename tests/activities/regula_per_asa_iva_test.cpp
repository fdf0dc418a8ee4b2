/*
 * Checks how hours worked become staff units, and how those hours travel between the fields of a
 * VAT window and a seven-slot array. Opening reads the slots from the fields a tag selects;
 * accepting writes them back and delivers the units to one field, in the same window or in a
 * second one. Tables of cases pin the arithmetic, and field models with a recording change handler
 * show which writes would start a computation.
 */
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "activities/regula_per_asa_iva.h"
#include "maintenance/mnt_prueba.h"
#include "platform/text/formato.h"

namespace tesmira::act {
namespace {

struct CasoUnidades {
    const char* nombre;
    HorasPerAsaIva horas;  // 19+, under 19, disabled, owner, spouse, children, agreement
    long long discapacidad;
    const char* unidades;  // nullptr: nothing computed
};

// Under-19 hours weigh 60 % and disabled hours 40 % before the division by the agreement hours.
// Spouse and children count half only while the owner works full hours and employees are few: 900
// employee, 1800 owner and 900 spouse hours over 1800 give 0,50 + 1 + 0,25 = 1,75, while 2700
// employee hours give 1,50 + 1 + 0,50 = 3,00. An owner at 1799 hours loses the halving, so the
// spouse adds a full 0,50 and the sum is cut to 1,49.
TEST(RegularizacionPerAsaIva, UnidadesDelPersonal) {
    // Owner and spouse are each capped at one unit, but employees are not: 250000 / 1800 stays at
    // 138,88. A disability of 33 lowers the owner's unit to 0,75, yet the owner still counts as
    // full time for the spouse's half: 0,75 + 0,25 = 1,00.
    const CasoUnidades casos[] = {
        {"asalariado de jornada completa", {"1800", "0", "0", "0", "0", "0", "1800"}, 0, "1,00"},
        {"menor de 19 al 60 %", {"0", "900", "0", "0", "0", "0", "1800"}, 0, "0,30"},
        {"discapacitado al 40 %", {"0", "0", "900", "0", "0", "0", "1800"}, 0, "0,20"},
        {"truncado, no redondeado", {"1799", "0", "0", "0", "0", "0", "1800"}, 0, "0,99"},
        {"cónyuge a medias con 0,50 asalariados", {"900", "0", "0", "1800", "900", "0", "1800"}, 0, "1,75"},
        {"cónyuge entero con 1,50 asalariados", {"2700", "0", "0", "1800", "900", "0", "1800"}, 0, "3,00"},
        {"con 1,01 asalariados ya no a medias", {"1818", "0", "0", "1800", "900", "0", "1800"}, 0, "2,51"},
        {"hijos a medias", {"0", "0", "0", "1800", "0", "900", "1800"}, 0, "1,25"},
        {"titular sin jornada completa", {"0", "0", "0", "1799", "900", "0", "1800"}, 0, "1,49"},
        {"titular por encima del convenio cuenta uno", {"0", "0", "0", "2500", "0", "0", "1800"}, 0, "1,00"},
        {"cónyuge por encima del convenio cuenta uno", {"0", "0", "0", "0", "3000", "0", "1800"}, 0, "1,00"},
        {"titular con discapacidad 33", {"0", "0", "0", "1800", "0", "0", "1800"}, 33, "0,75"},
        {"discapacidad 32 no reduce", {"0", "0", "0", "1800", "0", "0", "1800"}, 32, "1,00"},
        {"discapacidad no quita la media del cónyuge", {"0", "0", "0", "1800", "900", "0", "1800"}, 33, "1,00"},
        {"convenio 0", {"1800", "0", "0", "0", "0", "0", "0"}, 0, nullptr},
        {"convenio vacío", {"1800", "0", "0", "1800", "0", "0", ""}, 0, nullptr},
        {"sin límite de 100 unidades", {"250000", "0", "0", "0", "0", "0", "1800"}, 0, "138,88"},
        {"horas con punto de miles", {"1.800", "", "", "", "", "", "1.800"}, 0, "1,00"},
        // The quotient is taken to four decimals before it is truncated: 215,8 / 1799
        // is 0,11995... and 0,1200 at four decimals.
        {"cociente a cuatro decimales", {"215", "0", "2", "0", "0", "0", "1799"}, 0, "0,12"},
        {"cociente del hogar a cuatro decimales", {"0", "0", "0", "162", "0", "0", "1801"}, 0, "0,09"},
        // The agreement hours count rounded to a whole number.
        {"convenio 99,6 cuenta 100", {"906", "0", "0", "0", "0", "0", "99,6"}, 0, "9,06"},
        {"convenio 0,5 cuenta 1", {"2", "0", "0", "0", "0", "0", "0,5"}, 0, "2,00"},
        {"convenio 0,4 cuenta 0: nada", {"900", "0", "0", "0", "0", "0", "0,4"}, 0, nullptr},
        {"titular igual al convenio redondeado", {"0", "0", "0", "1800", "900", "0", "1799,6"}, 0, "1,25"},
    };
    for (const CasoUnidades& c : casos) {
        SCOPED_TRACE(c.nombre);
        const std::optional<Moneda> u = RegularizacionPerAsa(c.horas, c.discapacidad);
        // Agreement hours that are empty or round to 0 leave no divisor, so the result must be
        // absent rather than zero.
        if (!c.unidades) {
            EXPECT_FALSE(u.has_value());
            continue;
        }
        // Stops here when there is no result, because the next line dereferences the optional.
        ASSERT_TRUE(u.has_value());
        EXPECT_EQ(texto::formatearImporte(*u), QString::fromUtf8(c.unidades));
    }
}

// The cut goes towards zero, so -2 / 3 gives -0,66 and not -0,67. It works on the exact quotient,
// unlike the unit calculation above, which passes through four decimals first.
TEST(RegularizacionPerAsaIva, TruncamientoExacto) {
    EXPECT_EQ(TruncarCociente(Moneda::desdeEntero(2), Moneda::desdeEntero(3)), Moneda::desdeCentimos(66));
    EXPECT_EQ(TruncarCociente(Moneda::desdeEntero(-2), Moneda::desdeEntero(3)), Moneda::desdeCentimos(-66));
    // 0,99999 would read 1,00 once rounded to four decimals.
    EXPECT_EQ(TruncarCociente(Moneda::desdeDiezmilesimas(99999), Moneda::desdeEntero(10)), Moneda::desdeCentimos(99));
    // 1000 / 365 is 2,7397..., which rounding would turn into 2,74.
    EXPECT_EQ(TruncarCociente(Moneda::desdeEntero(1000), Moneda::desdeEntero(365)), Moneda::desdeCentimos(273));
    // Dividing the largest amount by 0,0001 multiplies it by ten thousand, which no longer fits
    // and must throw instead of wrapping.
    EXPECT_THROW(TruncarCociente(Moneda::maximo(), Moneda::desdeDiezmilesimas(1)), DesbordamientoMoneda);
}

// A field model of the VAT window seen as the opener, with the fields whose
// change handler ran.
struct Ventana {
    // Members are built in declaration order, so campos and cambios exist before destino receives
    // its handler. That handler captures this, so a window has to stay where it was built.
    explicit Ventana(const char* nombre) : campos(QString::fromLatin1(nombre)), destino(campos, [this](int i) { cambios.push_back(i); }) {}
    mnt::ModeloCampos campos;
    std::vector<int> cambios;
    DestinoModelo destino;
};

TEST(PerAsaIva, AbreConLasHorasDeSuEtiqueta) {
    Ventana iva("IVA");
    // Each field holds its own number as text, so the arrays expected below name the field every
    // slot was read from.
    for (int i = 93; i <= 99; ++i) iva.campos.ponerTexto(i, QString::number(i));
    for (int i = 106; i <= 111; ++i) iva.campos.ponerTexto(i, QString::number(i));
    iva.campos.ponerTexto(94, "1.200");
    // Tag 1 reads fields 93 to 95 and 97 to 99, with field 96 moved to the last slot. The
    // thousands point goes on the way: 1.200 is handed over as 1200.
    EXPECT_EQ(AbrirPerAsaIva("1", iva.destino), (HorasPerAsaIva{"93", "1200", "95", "97", "98", "99", "96"}));
    // Tag 2 has its own six hour fields, 106 to 111, but shares field 96 for the agreement hours.
    EXPECT_EQ(AbrirPerAsaIva("2", iva.destino), (HorasPerAsaIva{"106", "107", "108", "109", "110", "111", "96"}));
    // Zero in whatever spelling, or nothing at all, opens with the default of 1800 agreement
    // hours.
    for (const char* convenio : {"0", "", "0,00"}) {
        iva.campos.ponerTexto(96, convenio);
        EXPECT_EQ(AbrirPerAsaIva("1", iva.destino)[6], "1800") << convenio;
    }
    iva.campos.ponerTexto(96, "1.750");
    EXPECT_EQ(AbrirPerAsaIva("2", iva.destino)[6], "1750");
    iva.campos.ponerTexto(93, "");
    // Empty hours other than the agreement open as 0, not as an empty text.
    EXPECT_EQ(AbrirPerAsaIva("1", iva.destino)[0], "0");
    // An unknown tag yields seven empty slots, without even the 1800 default.
    EXPECT_EQ(AbrirPerAsaIva("3", iva.destino), HorasPerAsaIva{});
}

TEST(PerAsaIva, AceptarDesdeLaActividad) {
    Ventana iva("IVA");
    const HorasPerAsaIva horas = {"900", "10", "20", "1800", "900", "0", "1700"};
    ASSERT_TRUE(AceptarPerAsaIva("1", "1,75", horas, iva.destino, nullptr));
    // Only the units reach the change handler; the hours go in with it off.
    EXPECT_EQ(iva.cambios, std::vector<int>{12});
    EXPECT_EQ(iva.campos.texto(12), "1,75");
    const std::vector<std::pair<int, const char*>> esperado = {{93, "900"},  {94, "10"}, {95, "20"}, {96, "1700"},
                                                                {97, "1800"}, {98, "900"}, {99, "0"}};
    for (const auto& [i, t] : esperado) EXPECT_EQ(iva.campos.texto(i), t) << i;
    // The hours of tag 2 must stay untouched when tag 1 is accepted.
    for (int i = 106; i <= 111; ++i) EXPECT_EQ(iva.campos.texto(i), "") << i;
    // The switch that was off while the hours went in has to be on again afterwards, or later
    // edits would compute nothing.
    EXPECT_TRUE(iva.campos.recalculo());
    EXPECT_TRUE(iva.campos.marcaCambios());
}

// With tag 2 the result is split between two windows: the units go to field 13 of the adjustment
// window and the hours to fields 106 to 111 and 96 of the VAT window.
TEST(PerAsaIva, AceptarDesdeLaRegularizacion) {
    Ventana iva("IVA");
    Ventana regula("Regula");
    iva.campos.ponerTexto(12, "3,00");
    const HorasPerAsaIva horas = {"900", "10", "20", "1800", "900", "5", "1700"};
    ASSERT_TRUE(AceptarPerAsaIva("2", "1,75", horas, iva.destino, &regula.destino));
    EXPECT_EQ(regula.cambios, std::vector<int>{13});
    EXPECT_EQ(regula.campos.texto(13), "1,75");
    // No handler of the VAT window may run, and its own units in field 12 keep the 3,00 set
    // beforehand.
    EXPECT_TRUE(iva.cambios.empty());
    EXPECT_EQ(iva.campos.texto(12), "3,00");
    const std::vector<std::pair<int, const char*>> esperado = {{106, "900"},  {107, "10"},  {108, "20"}, {96, "1700"},
                                                                {109, "1800"}, {110, "900"}, {111, "5"}};
    for (const auto& [i, t] : esperado) EXPECT_EQ(iva.campos.texto(i), t) << i;
    for (int i : {93, 94, 95, 97, 98, 99}) EXPECT_EQ(iva.campos.texto(i), "") << i;
    EXPECT_TRUE(iva.campos.recalculo());
    EXPECT_TRUE(iva.campos.marcaCambios());
}

// Tag 2 without an adjustment window has nowhere to put its units. The refusal must come before
// the first write, so that no hours are left behind without their units.
TEST(PerAsaIva, EtiquetaDesconocidaOSinRegularizacionNoEscribe) {
    Ventana iva("IVA");
    const HorasPerAsaIva horas = {"900", "0", "0", "0", "0", "0", "1800"};
    EXPECT_FALSE(AceptarPerAsaIva("3", "0,50", horas, iva.destino, nullptr));
    EXPECT_FALSE(AceptarPerAsaIva("2", "0,50", horas, iva.destino, nullptr));
    EXPECT_TRUE(iva.cambios.empty());
    EXPECT_EQ(iva.campos.texto(12), "");
    EXPECT_EQ(iva.campos.texto(93), "");
    EXPECT_EQ(iva.campos.texto(106), "");
    EXPECT_FALSE(iva.campos.marcaCambios());
}

}  // namespace
}  // namespace tesmira::act
