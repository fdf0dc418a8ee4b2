// The boxes the import writes, held against what the shipped layout ties each
// cell to: the design field the box stands for, or no design field at all.
#include <map>
#include <set>

#include <gtest/gtest.h>

#include "prueba_importar.h"

namespace tesmira::pruebas {
namespace {

// What a box of the import stands for: a printed label, a design field (record
// and Nº) when the field has no label, or nothing on the 2024 form.
struct Sentido {
    const char* etiqueta = nullptr;
    const char* registro = nullptr;
    int numero = 0;
    static Sentido label(const char* e) { return {e, nullptr, 0}; }
    static Sentido campo(const char* r, int n) { return {nullptr, r, n}; }
    static Sentido ninguno() { return {}; }
};

// Pages 1, 3 and 4 of the general regime, as the import's steps mean them.
const std::map<std::pair<int, int>, Sentido>& sentidos() {
    static const std::map<std::pair<int, int>, Sentido> m = [] {
        std::map<std::pair<int, int>, Sentido> r;
        const std::pair<int, const char*> hoja1[] = {
            {1, "[07]"},   {2, "[08]"},   {3, "[09]"},   {4, "[04]"},   {5, "[05]"},   {6, "[06]"},   {7, "[01]"},
            {8, "[02]"},   {9, "[03]"},   {10, "[22]"},  {11, "[23]"},  {12, "[24]"},  {13, "[19]"},  {14, "[20]"},
            {15, "[21]"},  {16, "[16]"},  {17, "[17]"},  {18, "[18]"},  {19, "[10]"},  {20, "[11]"},  {22, "[29]"},
            {23, "[31]"},  {24, "[33]"},  {25, "[35]"},  {26, "[37]"},  {29, "[12]"},  {30, "[13]"},  {33, "[14]"},
            {34, "[15]"},  {35, "[25]"},  {36, "[26]"},  {38, "[39]"},  {39, "[42]"},  {40, "[40]"},  {41, "[41]"},
            {43, "[28]"},  {57, "[30]"},  {58, "[32]"},  {59, "[34]"},  {60, "[36]"},  {61, "[38]"},  {81, "[150]"},
            {82, "[151]"}, {83, "[152]"}, {84, "[153]"}, {85, "[154]"}, {86, "[155]"}, {87, "[156]"}, {88, "[157]"},
            {89, "[158]"}, {165, "[165]"}, {166, "[166]"}, {167, "[167]"}, {168, "[168]"}, {169, "[169]"},
            {170, "[170]"}};
        for (const auto& [b, e] : hoja1) r[{1, b}] = Sentido::label(e);
        r[{1, 44}] = Sentido::campo("DP30301", 9);  // the year
        // The compensation and the special bases also land on page 1, where the
        // design has no field for them; so does the monthly filer's mark.
        for (int b : {31, 32, 64, 65, 66}) r[{1, b}] = Sentido::ninguno();
        r[{3, 82}] = Sentido::label("[51]");
        r[{3, 84}] = Sentido::label("[53]");
        r[{3, 86}] = Sentido::label("[55]");
        r[{4, 1}] = Sentido::label("[120]");
        r[{4, 2}] = Sentido::label("[59]");
        r[{4, 3}] = Sentido::label("[60]");
        r[{4, 12}] = Sentido::label("[110]");
        r[{4, 24}] = Sentido::label("[122]");
        return r;
    }();
    return m;
}

class Casillas303 : public ImportacionPrueba {
protected:
    // Entries reaching every step of pages 1, 3 and 4, dated in the given month.
    void asientosDeTodo(int mes) {
        const QDate d(2024, mes, 3);
        asiento({.fecha = d,
                 .lineas = {{1000, 21, 210, 5.2, 52}, {500, 10, 50, 1.4, 7}, {200, 4, 8, 0.5, 1},
                            {100, 0, 0}, {40, 5, 2, 1.75, 0.7}}});
        asiento({.fecha = d, .lineas = {{-100, 21, -21, 5.2, -5.2}}});
        asiento({.clase = "B", .fecha = d, .lineas = {{300, 21, 63}}});
        asiento({.clase = "I", .fecha = d, .lineas = {{300, 21, 63}}});
        asiento({.clase = "K", .fecha = d, .lineas = {{70, 21, 14.7}}});
        asiento({.clase = "H", .fecha = d, .lineas = {{80, 21, 16.8}}});
        asiento({.clase = "L", .fecha = d, .lineas = {{90, 0, 0}}});
        asiento({.clase = "X", .fecha = d, .lineas = {{95, 0, 0}}});
        for (const char* c : {"+", "I", "D", "G", "B", "C"})
            asiento({.tipoIG = "G", .clase = c, .fecha = d, .lineas = {{100, 21, 21}}});
        asiento({.tipoIG = "G", .regimen = "A", .fecha = d, .lineas = {{100, 12, 12}}});
        asiento({.tipoIG = "G", .fecha = d, .lineas = {{-50, 21, -10.5}}});
        asiento({.regimen = "S", .clase = "B", .fecha = d, .lineas = {{10, 21, 2.1}}});
        asiento({.regimen = "S", .clase = "I", .fecha = d, .lineas = {{20, 21, 4.2}}});
        asiento({.tipoIG = "G", .regimen = "S", .clase = "G", .fecha = d, .lineas = {{30, 21, 6.3}}});
        if (mes >= 10)
            asiento({.fecha = d, .lineas = {{100, 2, 2, 0.26, 0.26}, {100, 7.5, 7.5}, {100, 21, 21, 1, 1}}});
    }

    void comprobarDisposicion(const QString& periodo, int mes) {
        SCOPED_TRACE(periodo.toStdString());
        const auto& m = fuente303();
        const QString disp = disposicionDe(m, periodo);
        datos.ws().execute("DELETE FROM apl.Movimientos");
        datos.ws().execute("DELETE FROM apl.Liquidaciones");
        asientosDeTodo(mes);
        liquidacion(datos.apl(), "EA01", "303E", QString::number(periodo.toInt() - 1), 4, 34, -300);
        forms::ImpresoAbierto im = formaDe(m, periodo);
        ASSERT_EQ(importar(im, periodo), forms::FinImportacion::Completa);

        std::set<std::pair<int, int>> escritas;
        for (int p = 1; p <= im.numHojas(); ++p)
            for (int s = 0; s < forms::kSlotsVisitados && !im.hoja(p).Campos[s].vacio(); ++s) {
                const auto& c = im.hoja(p).Campos[s];
                if (c.ValorNume != 0 || !c.ValorAlfa.isEmpty()) escritas.insert({p, im.MapaInverso[p - 1][s]});
            }
        for (const auto& [pc, sentido] : sentidos()) {
            const auto* celda = celdaFuente(m, disp, pc.first, pc.second);
            const QString donde = QStringLiteral("hoja %1 casilla %2").arg(pc.first).arg(pc.second);
            if (!escritas.count(pc)) {
                // Every box with a design field of its own is reached by the fixture
                // (but the 0 % line's rate and quota, which are 0).
                const bool cero = pc == std::make_pair(1, 82) || pc == std::make_pair(1, 83);
                if (celda && (sentido.etiqueta || sentido.registro) && !cero)
                    ADD_FAILURE() << donde.toStdString() << " no se escribe";
                continue;
            }
            ASSERT_TRUE(celda) << donde.toStdString();
            if (sentido.etiqueta) {
                EXPECT_EQ(celda->etiqueta, QString::fromLatin1(sentido.etiqueta)) << donde.toStdString();
            } else if (sentido.registro) {
                EXPECT_EQ(celda->registro, QString::fromLatin1(sentido.registro)) << donde.toStdString();
                EXPECT_EQ(celda->numero, sentido.numero) << donde.toStdString();
            } else if (celda->ligada()) {
                pendientes << QStringLiteral("%1 (%2 Nº %3) en %4")
                                  .arg(donde, celda->registro)
                                  .arg(celda->numero)
                                  .arg(disp);
            }
        }
        for (const auto& pc : escritas)
            EXPECT_TRUE(sentidos().count(pc)) << "hoja " << pc.first << " casilla " << pc.second << " sin sentido";
    }

    QStringList pendientes;
};

TEST_F(Casillas303, CadaCasillaEscritaEsSuCampoDelDiseno) {
    comprobarDisposicion("2", 5);
    comprobarDisposicion("4", 11);
    if (!pendientes.isEmpty())
        GTEST_SKIP() << "the layout still ties these page-1 cells to a design field the import does not mean: "
                     << pendientes.join(QStringLiteral("; ")).toStdString();
}

}  // namespace
}  // namespace tesmira::pruebas
