/*
 * Checks the two halves of generating movements in bulk: GenerarAmortizacion turns a taxpayer's
 * investment goods into dated rows, and GrabarGenerados stores a header plus such rows in
 * Movimientos. Rows come either from the filas helper or from the generator itself, and the
 * results are read back with plain queries. Saving is all or nothing, so a failed batch can be
 * retried without duplicates. Each Banco owns a fresh database, which keeps the row counts
 * independent between cases.
 */
#include "entries/grabar_generados.h"

#include <stdexcept>
#include <gtest/gtest.h>

#include "support/datos_prueba.h"

using namespace tesmira;
using namespace tesmira::entries;

namespace {

// The parse result is dereferenced unchecked, so the text must be a valid amount.
Moneda m(const char* t) { return *Moneda::desdeTexto(QString::fromLatin1(t)); }

// Holds one known counterpart, NIF 12345678Z with contador 3, and gives each concept six different
// marks. The last letter tells income (I) from expense (G), so a mark taken from the wrong side or
// column shows up in the comparison.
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

// The blanks around the code and after the concept are deliberate: the stored values are expected
// without them.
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

// Dates are consecutive from 1 January 2024, so ORDER BY Fecha reads the rows back in the order
// they were built. The amounts fit together: a base of 100 at 21 % gives 21, for a total of 121.
std::vector<FilaGenerada> filas(int n) {
    std::vector<FilaGenerada> r;
    for (int i = 0; i < n; ++i) r.push_back({QDate(2024, 1, 1).addDays(i), {}, m("121"), m("100"), m("21"), {}, {}, {}, {}});
    return r;
}

}  // namespace

TEST(GrabarGenerados, MarcasDelConceptoSegunElLado) {
    struct Caso {
        const char* tipoIG;
        int concepto;
        // Concept 0 marks everything "Sí" without looking at the table of concepts; concept 2
        // takes its marks from there, by the side given in tipoIG.
        const char *iva, *renta, *c347;
    } casos[] = {{"I", 0, "Sí", "Sí", "Sí"}, {"I", 2, "II", "RI", "3I"}, {"G", 2, "IG", "RG", "3G"}};
    for (const auto& c : casos) {
        Banco b;
        GrabarGenerados(b.datos.apl(), cabecera(c.tipoIG, c.concepto, "12345678Z"), filas(2), b.conceptos);
        db::Recordset rs = b.datos.apl().openRecordset("SELECT * FROM Movimientos ORDER BY Fecha");
        int vistas = 0;
        for (; !rs.eof(); rs.moveNext(), ++vistas)
            for (int n = 1; n <= 5; ++n) {
                // The marks go into all five slots, even though these rows have amounts for the
                // first one only.
                EXPECT_EQ(rs.value(QStringLiteral("IvaDeducible%1").arg(n)).toString(), QString::fromUtf8(c.iva));
                EXPECT_EQ(rs.value(QStringLiteral("IRPF%1").arg(n)).toString(), QString::fromUtf8(c.renta));
                EXPECT_EQ(rs.value(QStringLiteral("C347%1").arg(n)).toString(), QString::fromUtf8(c.c347));
            }
        // Without this count, a query that returned no rows would skip the loop and the case would
        // pass.
        EXPECT_EQ(vistas, 2) << c.tipoIG << c.concepto;
    }
}

TEST(GrabarGenerados, ColumnasDeCadaFila) {
    Banco b;
    auto lote = filas(3);
    // Only the first row has a withholding, and having the earliest date it is also the first one
    // read back.
    lote[0].retencion = m("15");
    GrabarGenerados(b.datos.apl(), cabecera("I", 1, "12345678z "), lote, b.conceptos);
    db::Recordset rs = b.datos.apl().openRecordset("SELECT * FROM Movimientos ORDER BY Fecha");
    ASSERT_FALSE(rs.eof());
    EXPECT_EQ(rs.value("Codigo").toString(), QStringLiteral("A1"));
    EXPECT_EQ(rs.value("NumeroActividad").toInt(), 7);
    EXPECT_EQ(rs.value("Fecha").toDate(), QDate(2024, 1, 1));
    EXPECT_EQ(rs.value("FechaFactura").toDate(), QDate(2024, 1, 1));
    EXPECT_EQ(rs.value("Concepto").toString(), QStringLiteral("Ventas"));
    // The rows from filas have no comment of their own, so the header's is stored. When a row does
    // have one, as in the amortization test below, that one wins.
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
    // Surrounding blanks do not stop a match. A NIF that is not among the taxpayer's counterparts
    // is not kept: B99999999 is stored just like an empty one, as "" with contador 0.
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
    // The callback receives the row's index and throws at 4, partway through the batch of 8. The
    // exception has to reach the caller, with nothing stored and no transaction left open.
    EXPECT_THROW(GrabarGenerados(b.datos.apl(), cabecera("I", 0, ""), lote, b.conceptos,
                                 [](std::size_t i) {
                                     if (i == 4) throw std::runtime_error("disco lleno");
                                 }),
                 std::runtime_error);
    EXPECT_EQ(b.cuenta(), 0);
    EXPECT_EQ(b.datos.apl().workspace().transactionLevel(), 0);
    GrabarGenerados(b.datos.apl(), cabecera("I", 0, ""), lote, b.conceptos);
    // Exactly 8: had any row of the failed attempt survived, the retry would have pushed the count
    // higher.
    EXPECT_EQ(b.cuenta(), 8);
}

namespace {

// Inserts one good of taxpayer A1, with twelve amounts from January to December.
void bien(db::Database& apl, int contador, const char* desc, const char* nif, const std::array<const char*, 12>& meses) {
    QString cols = "Codigo, Contador, Descripcion, NifProveedor", vals = "'A1', ?, ?, ?";
    db::Params ps{contador, QString::fromUtf8(desc), QString::fromLatin1(nif)};
    static const char* kMeses[] = {"ImporteEnero", "ImporteFebrero", "ImporteMarzo", "ImporteAbril",
                                   "ImporteMayo", "ImporteJunio", "ImporteJulio", "ImporteAgosto",
                                   "ImporteSetiembre", "ImporteOctubre", "ImporteNoviembre", "ImporteDiciembre"};
    // Column names, placeholders and parameters grow together and in the same order; a mismatch
    // would put an amount in another month or make the INSERT fail.
    for (int i = 0; i < 12; ++i) {
        cols += QStringLiteral(", ") + kMeses[i];
        vals += ", ?";
        ps.emplace_back(m(meses[i]));
    }
    apl.execute("INSERT INTO \"Bienes Inversion\" (" + cols + ") VALUES (" + vals + ")", ps);
}

}  // namespace

TEST(GenerarAmortizacion, BienPorBienYMesPorMes) {
    Banco b;
    // A taxpayer with no goods gives no value at all, which is distinct from an empty list of
    // rows.
    EXPECT_FALSE(GenerarAmortizacion(b.datos.apl(), "A1").has_value());
    // Inserted out of order: the goods come in Contador order.
    bien(b.datos.apl(), 9, "Furgoneta", "B99999999", {"0", "5", "0", "-2", "0", "0", "0", "0", "0", "0", "0", "0"});
    bien(b.datos.apl(), 2, "Ordenador", "12345678Z", {"10", "10", "10", "10", "10", "10", "10", "10", "10", "10", "10", "10"});
    bien(b.datos.apl(), 5, "Mesa", "", {"0", "0", "0", "0", "0", "0", "0", "0", "0", "0", "0", "0"});
    const auto filas = GenerarAmortizacion(b.datos.apl(), " A1 ");
    ASSERT_TRUE(filas.has_value());
    // The computer gives 12 rows, the table none because all its months are zero, and the van 2,
    // for February and April. Zero months are skipped, but a negative amount such as -2 still
    // makes a row.
    ASSERT_EQ(filas->size(), 14u);
    // Each row is dated on the last day of its month; 2024 is a leap year, hence 29 for February.
    const int ultimo[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    for (int i = 0; i < 12; ++i) {
        EXPECT_EQ((*filas)[i].fecha, QDate(2024, i + 1, ultimo[i]));
        EXPECT_EQ((*filas)[i].comentario, QStringLiteral("Ordenador"));
    }
    // Contador order puts the computer (2) in positions 0 to 11 and the van (9) after it, so 12
    // and 13 are the van's February and April.
    EXPECT_EQ((*filas)[12].fecha, QDate(2024, 2, 29));
    EXPECT_EQ((*filas)[13].importe, m("-2"));
    EXPECT_EQ((*filas)[13].fecha, QDate(2024, 4, 30));

    CabeceraGenerados c = cabecera("G", 0, "");
    c.claseMov = "M";
    c.tipoIva = {};
    GrabarGenerados(b.datos.apl(), c, *filas, b.conceptos);
    // The half-open range covers the whole of 30 April, even if the stored date carries a time.
    // Two rows fall on it, and ordering by amount puts the van's -2 ahead of the computer's 10.
    db::Recordset rs = b.datos.apl().openRecordset(
        "SELECT Comentario, NifClienteProveedor, ContadorClienteProveedor, BaseImponible1 FROM Movimientos "
        "WHERE Fecha >= '2024-04-30' AND Fecha < '2024-05-01' ORDER BY ImporteFactura");
    ASSERT_FALSE(rs.eof());
    // The unknown supplier of the van stores "" and 0; the computer's supplier is known.
    EXPECT_EQ(rs.value(0).toString(), QStringLiteral("Furgoneta"));
    EXPECT_EQ(rs.value(1).toString(), QString());
    EXPECT_EQ(rs.value(2).toInt(), 0);
    EXPECT_EQ(rs.value(3).toMoneda(), m("-2"));
    rs.moveNext();
    ASSERT_FALSE(rs.eof());
    // The header's NIF is empty here, so this one comes from the row itself, that is, from the
    // good's supplier.
    EXPECT_EQ(rs.value(1).toString(), QStringLiteral("12345678Z"));
    EXPECT_EQ(rs.value(2).toInt(), 3);
}

TEST(GenerarAmortizacion, SinLimiteDeFilas) {
    Banco b;
    // One transaction around the 209 inserts spares a commit for each good.
    b.datos.apl().workspace().beginTrans();
    for (int k = 1; k <= 209; ++k)
        bien(b.datos.apl(), k, "Bien", "", {"1", "1", "1", "1", "1", "1", "1", "1", "1", "1", "1", "1"});
    b.datos.apl().workspace().commitTrans();
    const auto filas = GenerarAmortizacion(b.datos.apl(), "A1");
    ASSERT_TRUE(filas.has_value());
    // 209 goods with twelve non-zero months each give 209 × 12 = 2508 rows, and all of them must
    // also be stored in a single call.
    ASSERT_EQ(filas->size(), 2508u);
    GrabarGenerados(b.datos.apl(), cabecera("G", 0, ""), *filas, b.conceptos);
    EXPECT_EQ(b.cuenta(), 2508);
}
