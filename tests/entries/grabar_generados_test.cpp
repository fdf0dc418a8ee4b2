#include "entries/grabar_generados.h"

#include <stdexcept>
#include <gtest/gtest.h>

#include "support/datos_prueba.h"

using namespace tesmira;
using namespace tesmira::entries;

namespace {

Moneda m(const char* t) { return *Moneda::desdeTexto(QString::fromLatin1(t)); }

struct Banco {
    pruebas::DatosPrueba datos;
    ConceptosMov conceptos;
    Banco() {
        datos.apl().execute(
            "INSERT INTO ClientesProveedores (Codigo, Contador, Nif, Nombre) VALUES ('A1', 3, '12345678Z', 'Tres')");
        for (auto& k : conceptos) {
            k.IVAIngreso = "II";
            k.RentaIngreso = "RI";
            k.Ingreso347 = "3I";
            k.IVAGasto = "IG";
            k.RentaGasto = "RG";
            k.Gasto347 = "3G";
        }
    }
    std::int64_t cuenta() {
        return datos.apl().openRecordset("SELECT count(*) FROM Movimientos").value(0).toInt();
    }
};

CabeceraGenerados cabecera(const char* tipoIG, int concepto, const char* nif) {
    CabeceraGenerados c;
    c.codigo = " A1 ";
    c.tipoActividad = "D";
    c.numeroActividad = 7;
    c.tipoIG = tipoIG;
    c.numConcepto = concepto;
    c.concepto = "Ventas ";
    c.claseMov = "R";
    c.comentario = QString(50, u'x');
    c.regimenIva = "G";
    c.tipoIva = m("21");
    c.nif = nif;
    return c;
}

std::vector<FilaGenerada> filas(int n) {
    std::vector<FilaGenerada> r;
    for (int i = 0; i < n; ++i) r.push_back({QDate(2024, 1, 1).addDays(i), {}, m("121"), m("100"), m("21"), {}});
    return r;
}

}  // namespace

TEST(GrabarGenerados, MarcasDelConceptoSegunElLado) {
    struct Caso {
        const char* tipoIG;
        int concepto;
        const char *iva, *renta, *c347;
    } casos[] = {{"I", 0, "Sí", "Sí", "Sí"}, {"I", 2, "II", "RI", "3I"}, {"G", 2, "IG", "RG", "3G"}};
    for (const auto& c : casos) {
        Banco b;
        GrabarGenerados(b.datos.apl(), cabecera(c.tipoIG, c.concepto, "12345678Z"), filas(2), b.conceptos);
        db::Recordset rs = b.datos.apl().openRecordset("SELECT * FROM Movimientos ORDER BY Fecha");
        int vistas = 0;
        for (; !rs.eof(); rs.moveNext(), ++vistas)
            for (int n = 1; n <= 5; ++n) {
                EXPECT_EQ(rs.value(QStringLiteral("IvaDeducible%1").arg(n)).toString(), QString::fromUtf8(c.iva));
                EXPECT_EQ(rs.value(QStringLiteral("IRPF%1").arg(n)).toString(), QString::fromUtf8(c.renta));
                EXPECT_EQ(rs.value(QStringLiteral("C347%1").arg(n)).toString(), QString::fromUtf8(c.c347));
            }
        EXPECT_EQ(vistas, 2) << c.tipoIG << c.concepto;
    }
}

TEST(GrabarGenerados, ColumnasDeCadaFila) {
    Banco b;
    auto lote = filas(3);
    lote[0].retencion = m("15");
    GrabarGenerados(b.datos.apl(), cabecera("I", 1, "12345678z "), lote, b.conceptos);
    db::Recordset rs = b.datos.apl().openRecordset("SELECT * FROM Movimientos ORDER BY Fecha");
    ASSERT_FALSE(rs.eof());
    EXPECT_EQ(rs.value("Codigo").toString(), QStringLiteral("A1"));
    EXPECT_EQ(rs.value("NumeroActividad").toInt(), 7);
    EXPECT_EQ(rs.value("Fecha").toDate(), QDate(2024, 1, 1));
    EXPECT_EQ(rs.value("FechaFactura").toDate(), QDate(2024, 1, 1));
    EXPECT_EQ(rs.value("Concepto").toString(), QStringLiteral("Ventas"));
    EXPECT_EQ(rs.value("Comentario").toString(), QString(50, u'x'));
    EXPECT_EQ(rs.value("ImporteFactura").toMoneda(), m("121"));
    EXPECT_EQ(rs.value("BaseImponible1").toMoneda(), m("100"));
    EXPECT_EQ(rs.value("CuotaIva1").toMoneda(), m("21"));
    EXPECT_EQ(rs.value("PorcentajeIva1").toMoneda(), m("21"));
    EXPECT_EQ(rs.value("Retencion").toMoneda(), m("15"));
    EXPECT_TRUE(rs.value("BaseImponible2").toMoneda().esCero());
    // A NIF typed in lower case names the same counterpart.
    EXPECT_EQ(rs.value("NifClienteProveedor").toString(), QStringLiteral("12345678Z"));
    EXPECT_EQ(rs.value("ContadorClienteProveedor").toInt(), 3);
}

TEST(GrabarGenerados, ContrapartidaConocidaYDesconocida) {
    struct Caso {
        const char* nif;
        const char* guardado;
        int contador;
    } casos[] = {{"12345678Z", "12345678Z", 3}, {" 12345678Z ", "12345678Z", 3}, {"B99999999", "", 0}, {"", "", 0}};
    for (const auto& c : casos) {
        Banco b;
        GrabarGenerados(b.datos.apl(), cabecera("I", 0, c.nif), filas(1), b.conceptos);
        db::Recordset rs = b.datos.apl().openRecordset("SELECT * FROM Movimientos");
        EXPECT_EQ(rs.value("NifClienteProveedor").toString(), QString::fromLatin1(c.guardado)) << c.nif;
        EXPECT_EQ(rs.value("ContadorClienteProveedor").toInt(), c.contador) << c.nif;
    }
}

TEST(GrabarGenerados, UnFalloNoDejaNadaYReintentarNoDuplica) {
    Banco b;
    const auto lote = filas(8);
    EXPECT_THROW(GrabarGenerados(b.datos.apl(), cabecera("I", 0, ""), lote, b.conceptos,
                                 [](std::size_t i) {
                                     if (i == 4) throw std::runtime_error("disco lleno");
                                 }),
                 std::runtime_error);
    EXPECT_EQ(b.cuenta(), 0);
    EXPECT_EQ(b.datos.apl().workspace().transactionLevel(), 0);
    GrabarGenerados(b.datos.apl(), cabecera("I", 0, ""), lote, b.conceptos);
    EXPECT_EQ(b.cuenta(), 8);
}
