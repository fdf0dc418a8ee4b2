// The model 303 file written from returns stored in Liquidaciones, loaded as the
// forms panel loads them, with the shipped layouts; the written fields are checked
// against the agency's 2024 record designs (tests/fixtures/aeat-2024/303/), each
// box found through its tie in the shipped form.
#include <gtest/gtest.h>

#include <array>
#include <map>
#include <optional>
#include <tuple>
#include <vector>

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>

#include "forms/liquidaciones.h"
#include "forms/tools/fuente_impresos.h"
#include "maintenance/consultas.h"
#include "maintenance/mnt_prueba.h"
#include "output/escritores.h"
#include "output/fichero_telematico.h"
#include "output/imprime303.h"
#include "output/imprimir.h"
#include "output/imprimir_prueba.h"
#include "shell/ajustes.h"
#include "shell/errores.h"
#include "shell/hogar_temporal.h"
#include "support/dialogos_guion.h"
#include "support/extraccion_diseno.h"

namespace tesmira::pruebas {
namespace {

using namespace forms;

const QString kFuentes = QStringLiteral(TESMIRA_SOURCE_DIR "/data/2024/impresos/");
// The design up to August or the second quarter, and the one after.
const QString kDisenoHasta08 = QStringLiteral(
    TESMIRA_SOURCE_DIR "/tests/fixtures/aeat-2024/303/"
                       "05-303-ejercicio-2024-hasta-periodos-08-y-2t-actualizado-01-04-24-376-kb-xlsx.xlsx.extracted.md");
const QString kDisenoDesde09 = QStringLiteral(
    TESMIRA_SOURCE_DIR "/tests/fixtures/aeat-2024/303/"
                       "04-303-ejercicio-2024-a-partir-de-periodos-09-y-3t-y-siguientes-actualizado-29-11-24-381-kb-x."
                       "xlsx.extracted.md");
const QByteArray kIban = "ES7921000813610123456789";

struct Dato {
    int hoja;
    int casilla;
    double nume;
    const char* alfa = "";
};

// A payable result of 210,00 on page 4 as the panel computes it from a 21 % base on page 1.
const std::vector<Dato> kIngreso = {{1, 1, 1000}, {1, 2, 21},   {1, 3, 210},  {1, 27, 210},
                                    {1, 49, 210}, {4, 64, 210}, {4, 66, 210}, {4, 69, 210},
                                    {4, 34, 210}};

// `a` with the entries of `b` added; `b`'s replace those of `a` for the same box.
template <class T>
std::vector<T> mas(std::vector<T> a, const std::vector<T>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}
std::vector<Dato> mas(std::vector<Dato> a, const std::vector<Dato>& b) {
    for (const Dato& d : b) {
        std::erase_if(a, [&](const Dato& x) { return x.hoja == d.hoja && x.casilla == d.casilla; });
        a.push_back(d);
    }
    return a;
}

class Escritor303 : public EntornoEscritor {
protected:
    void SetUp() override {
        darDeAlta("A01", "12345678Z", "No", "No");
        darDeAlta("B02", "B12345674", "Sí", "No");  // monthly
        darDeAlta("C03", "87654321X", "No", "Sí");  // through the tax current account
        ASSERT_NO_FATAL_FAILURE(abrirEntorno());
    }

    void darDeAlta(const char* codigo, const char* nif, const char* mensual, const char* cct) {
        insertar(entorno.datos.gen(), "Contribuyentes",
                 {{"Codigo", codigo}, {"Nif", nif}, {"Apellido1", "PEÑA"}, {"Apellido2", "RUIZ"}, {"Nombre", "ANA"},
                  {"IVAMensual", QString::fromUtf8(mensual)}, {"CuentaCorrienteTributaria", QString::fromUtf8(cct)},
                  {"Apl1", 1}});
    }

    void guardar(const QString& codigo, const QString& periodo, const std::vector<Dato>& datos) {
        db::Database& apl = entorno.datos.apl();
        apl.execute("DELETE FROM " + apl.table("Liquidaciones"), {});
        // The period before is filed, so that loading asks nothing.
        std::vector<std::pair<QString, Dato>> filas;
        if (const QString anterior = PeriodoAnterior(periodo); !anterior.isEmpty())
            filas.push_back({anterior, Dato{4, 34, 0}});
        for (const Dato& d : datos) filas.push_back({periodo, d});
        for (const auto& [tipo, d] : filas)
            apl.execute("INSERT INTO " + apl.table("Liquidaciones") +
                            " (Codigo, Modelo, Tipo, Hoja, IndexCampo, TipoCampo, ValorNume, ValorAlfa)"
                            " VALUES (?, '303E', ?, ?, ?, 'N', ?, ?)",
                        {"E" + codigo, tipo, d.hoja, d.casilla, d.nume, QString::fromUtf8(d.alfa)});
    }

    // The stored return, loaded as the panel loads it; the dialog's state for it.
    void cargar(const QString& codigo, const QString& periodo) {
        ASSERT_TRUE(mnt::SituarContribuyente(rc, codigo));
        contexto = ContextoImpreso();
        contexto.Modelo = "303";
        contexto.EtiquetaModelo = "T303";
        contexto.Periodo = periodo;
        contexto.TipoDeclarante = "E";
        contexto.Clave = codigo;
        contexto.Seleccion = "E," + periodo + "," + codigo.leftJustified(9);
        contexto.Contribuyente = FilaDatos::desde(rc);
        contexto.Hoy = QDate(2024, 7, 10);
        impreso = ImpresoAbierto();
        ASSERT_TRUE(CargarImpreso(impreso, contexto, ficheros));
        estado = output::EstadoImprimir();
        estado.Tag = "E" + codigo;
        estado.modelo = "303";
        estado.periodo = periodo;
        estado.impreso = &impreso;
        estado.contexto = &contexto;
        estado.Cmp[0] = codigo + ".303";
        estado.Cmp[1] = salida;
    }

    // Through the print dialog's dispatch, as "&Aceptar" (1) or the send button (2) runs it.
    bool escribir(int modo, int boton, bool domicilia = false) {
        output::ConectarImprime303();
        estado.ModoImpresion = modo;
        estado.TipoDec = domicilia;
        return output::LlamarEscritor(output::LlamadaPara(estado, boton), estado);
    }

    static QByteArray leer(const QString& ruta) {
        QFile f(ruta);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // The records of a written file, after its header and auxiliary block; the text
    // after the last one is left in `resto`.
    static std::vector<QByteArray> registros(const QByteArray& fichero, QByteArray* resto = nullptr) {
        std::vector<QByteArray> r;
        qsizetype i = 17 + 311;
        while (fichero.mid(i, 5) == "<T303") {
            const QByteArray etiqueta = fichero.mid(i, 11);
            const qsizetype fin = fichero.indexOf("</" + etiqueta.mid(1), i);
            if (fin < 0) break;
            r.push_back(fichero.mid(i, fin + 12 - i));
            i = fin + 12;
        }
        if (resto) *resto = fichero.mid(i);
        return r;
    }
    static std::vector<QByteArray> etiquetas(const std::vector<QByteArray>& r) {
        std::vector<QByteArray> e;
        for (const QByteArray& x : r) e.push_back(x.left(12));
        return e;
    }

    // Trimestre1..4 of the taxpayer's 303 row; nullopt when there is none.
    std::optional<std::array<Moneda, 4>> historico(const QString& codigo) {
        return historicoDe(entorno.datos.gen(), codigo, QStringLiteral("303"));
    }

    ImpresoAbierto impreso;
    ContextoImpreso contexto;
    output::EstadoImprimir estado;
};

// ---- Field by field against the design ----------------------------------------------------------

// A box's bytes in the file, by the form page and box; the record and field come
// from the box's tie in the form's layout `disposicion`.
struct Casilla {
    int hoja;
    int casilla;
    QByteArray bytes;
};
// A field given by its record and Nº (the period, written from two boxes).
struct CampoNumerado {
    QString registro;
    int numero;
    QByteArray bytes;
};

// Every field of every written record against the design: the bytes given, else what
// the design holds in a field without value. A record of a complementary page is
// checked only on what is given.
void cotejar(const std::vector<QByteArray>& r, const QString& extraccion, const QString& disposicion,
             const std::vector<Casilla>& casillas, const std::vector<CampoNumerado>& campos) {
    const TablasExtraccion tablas = leerExtraccion(extraccion);
    fuente::ModeloFuente m = fuente::leerModelo(kFuentes + "303.txt");
    fuente::disponer(m);
    std::map<QString, std::map<int, QByteArray>> esperado;
    for (const CampoNumerado& c : campos) esperado[c.registro][c.numero] = c.bytes;
    for (const Casilla& c : casillas) {
        const fuente::CeldaFuente* celda = nullptr;
        for (const auto* h : m.hojasDe(disposicion))
            if (h->numero == c.hoja)
                for (const auto& x : h->celdas)
                    if (x.casilla == c.casilla) celda = &x;
        ASSERT_NE(celda, nullptr) << "page " << c.hoja << " box " << c.casilla;
        ASSERT_TRUE(celda->ligada()) << "page " << c.hoja << " box " << c.casilla;
        esperado[celda->registro][celda->numero] = c.bytes;
    }
    // Records of file page 02 carry "DP30302"; the second is the complementary one.
    for (const QByteArray& registro : r) {
        const QString nombre = "DP303" + QString::fromLatin1(registro.mid(5, 3) == "DID" ? "DID" : registro.mid(5, 2));
        const bool complementaria = registro.at(11) == 'C';
        SCOPED_TRACE(nombre.toStdString() + (complementaria ? " C" : ""));
        ASSERT_EQ(tablas.count(nombre), 1u);
        const RegistroExtraccion& diseno = tablas.at(nombre);
        ASSERT_EQ(registro.size(), diseno.longitud);
        const std::map<int, QByteArray>& dados = esperado[nombre];
        for (const auto& [n, campo] : diseno) {
            QByteArray bytes;
            if (const auto it = dados.find(n); it != dados.end()) bytes = it->second;
            else if (complementaria) continue;
            else bytes = bytesSinValor(campo);
            ASSERT_EQ(bytes.size(), campo.longitud) << "Nº " << n;
            EXPECT_EQ(registro.mid(campo.posicion - 1, campo.longitud), bytes)
                << "Nº " << n << " at " << campo.posicion << ": " << campo.descripcion.toStdString();
        }
    }
}

const QByteArray kNombre = QByteArray("PE\xD1" "A RUIZ, ANA").leftJustified(80);

// As the tax adviser does it: the print dialog, "Presentación &Telemática", "&Aceptar".
TEST_F(Escritor303, TheSecondQuarterFromThePrintDialogGivesRecords01And03AndDid) {
    guardar("A01", "2", mas(kIngreso, {{4, 41, 0, kIban.constData()}, {7, 1, 0, "CAIXESBBXXX"},
                                      {7, 2, 0, kIban.constData()}}));
    cargar("A01", "2");
    output::ConectarImprime303();
    guion.esperarMensaje("El proceso de grabación ha terminado.");
    EXPECT_TRUE(imprimirDesdeDialogo(impreso, contexto, "EA01", "2,303,E,1, , ,", 4, "A01-2T.303", salida, 1));
    ASSERT_FALSE(guion.mostrados().empty());
    EXPECT_EQ(guion.mostrados().back().titulo, "Información");

    const QByteArray fichero = leer(salida + "A01-2T.303");
    EXPECT_EQ(fichero.left(22), "<T30302024" "2T0000><AUX>");
    EXPECT_EQ(fichero.mid(100, 9), "Q90817265");
    EXPECT_EQ(fichero.mid(22, 78), QByteArray(78, ' '));
    EXPECT_EQ(fichero.mid(109, 213), QByteArray(213, ' '));
    EXPECT_EQ(fichero.mid(322, 6), "</AUX>");
    EXPECT_FALSE(fichero.contains('\r'));
    EXPECT_FALSE(fichero.contains('\n'));
    EXPECT_EQ(leer(shell::DirectorioTemporal() + "303.LAS"), fichero);
    QByteArray resto;
    const std::vector<QByteArray> r = registros(fichero, &resto);
    EXPECT_EQ(etiquetas(r), (std::vector<QByteArray>{"<T30301000> ", "<T30303000>0", "<T303DID00>C"}));
    EXPECT_EQ(resto, "</T30302024" "2T0000>");
    EXPECT_EQ(fichero.size(), 328 + 1581 + 1017 + 823 + 18);

    cotejar(r, kDisenoHasta08, "1",
            {{1, 50, "12345678Z"}, {1, 51, kNombre}, {1, 44, "2024"}, {1, 1, "00000000000100000"},
             {1, 2, "02100"}, {1, 3, "00000000000021000"}, {1, 27, "00000000000021000"},
             {1, 49, "00000000000021000"}, {4, 64, "00000000000021000"}, {4, 10, "10000"},
             {4, 66, "00000000000021000"}, {4, 69, "00000000000021000"}, {4, 34, "00000000000021000"},
             // The SWIFT-BIC starts right after the tag of the record.
             {7, 1, "CAIXESBBXXX"}, {7, 2, kIban.leftJustified(34)}},
            {{"DP30301", 6, "I"}, {"DP30301", 10, "2T"}, {"DP303DID", 11, "0"}});
    EXPECT_TRUE(informes.isEmpty()) << informes.join("\n").toStdString();
    EXPECT_TRUE(entregas.empty());

    // The quarter's result is filed, and the State's share is left on the return.
    const auto h = historico("A01");
    ASSERT_TRUE(h.has_value());
    EXPECT_EQ((*h)[1], Moneda::desdeEntero(210));
    EXPECT_EQ((*h)[0], Moneda());
    EXPECT_DOUBLE_EQ(impreso.celda(4, 10)->ValorNume, 100);
}

// The period decides the header, the design and the quarter of Historico.
TEST_F(Escritor303, EachPeriodGivesItsHeaderDesignAndQuarter) {
    struct Caso {
        const char* codigo;
        const char* periodo;
        QByteArray enFichero;  // the period as the file carries it
        const QString* extraccion;
        const char* disposicion;
        int trimestre;         // Trimestre1..4 of Historico, from 0
        std::vector<Casilla> defectos;  // the rates the form of the period gives by default
        std::vector<CampoNumerado> campos;
    };
    // From September on, the 5 % rate [154] of the third quarter and the 7,5 % of the last
    // periods, with the 1 % surcharge [17]; the 2 % rate [166] is not typed in the third
    // quarter and left 0.
    const std::vector<Casilla> tercero = {{1, 85, "00500"}};
    const std::vector<Casilla> ultimos = {{1, 85, "00750"}, {1, 17, "00100"}};
    const Caso casos[] = {
        {"B02", "07", "07", &kDisenoHasta08, "1", 3, {}, {}},
        {"B02", "05", "05", &kDisenoHasta08, "1", 3, {}, {}},
        {"A01", "3", "3T", &kDisenoDesde09, "3", 2, tercero, {{"DP30301", 81, "00000"}}},
        {"A01", "4", "4T", &kDisenoDesde09, "4", 3, ultimos, {}},
        {"B02", "12", "12", &kDisenoDesde09, "12", 3, ultimos, {}},
    };
    for (const Caso& k : casos) {
        SCOPED_TRACE(k.periodo);
        entorno.datos.gen().execute("DELETE FROM " + entorno.datos.gen().table("Historico"), {});
        guardar(k.codigo, k.periodo, kIngreso);
        cargar(k.codigo, k.periodo);
        estado.Cmp[0] = "envio.303";
        guion.esperarMensaje("El proceso de grabación ha terminado.");
        ASSERT_TRUE(escribir(4, 1));
        const QByteArray fichero = leer(salida + "envio.303");
        EXPECT_EQ(fichero.left(22), "<T30302024" + k.enFichero + "0000><AUX>");
        EXPECT_TRUE(fichero.endsWith("</T30302024" + k.enFichero + "0000>"));
        const std::vector<QByteArray> r = registros(fichero);
        ASSERT_EQ(r.size(), 3u);
        const QByteArray nif = QByteArray(k.codigo) == "B02" ? "B12345674" : "12345678Z";
        cotejar(r, *k.extraccion, QString::fromLatin1(k.disposicion),
                mas({{1, 50, nif}, {1, 51, kNombre}, {1, 44, "2024"}, {1, 1, "00000000000100000"}, {1, 2, "02100"},
                     {1, 3, "00000000000021000"}, {1, 27, "00000000000021000"}, {1, 49, "00000000000021000"},
                     {4, 64, "00000000000021000"}, {4, 10, "10000"}, {4, 66, "00000000000021000"},
                     {4, 69, "00000000000021000"}, {4, 34, "00000000000021000"}},
                    k.defectos),
                mas({{"DP30301", 6, "I"}, {"DP30301", 10, k.enFichero}, {"DP303DID", 11, "0"}}, k.campos));
        const auto h = historico(QString::fromLatin1(k.codigo));
        ASSERT_TRUE(h.has_value());
        for (int t = 0; t < 4; ++t)
            EXPECT_EQ((*h)[t], t == k.trimestre ? Moneda::desdeEntero(210) : Moneda()) << "Trimestre" << t + 1;
    }
    EXPECT_TRUE(informes.isEmpty()) << informes.join("\n").toStdString();
}

// ---- The letter, the payment kind and what follows the write ------------------------------------

TEST_F(Escritor303, TheResultGivesTheLetterThePaymentKindAndTheHandOver) {
    struct Caso {
        const char* nombre;
        const char* codigo;
        std::vector<Dato> datos;
        int modo;
        int boton;
        bool domicilia;
        const char* letra;
        int formaPago;
        double importe;
    };
    const std::vector<Dato> cuenta = {{4, 41, 0, kIban.constData()}};
    const std::vector<Dato> negativo = {{1, 22, 300}, {1, 48, 300}, {1, 49, -300}, {4, 64, -300},
                                        {4, 66, -300}, {4, 69, -300}, {4, 34, -300}};
    const Caso casos[] = {
        {"nil", "A01", {}, 4, 2, false, "N", 0, 0},
        {"payable, account, direct debit", "A01", mas(kIngreso, cuenta), 4, 2, true, "U", 3, 210},
        {"the same for the agency's PDF", "A01", mas(kIngreso, cuenta), 0, 1, true, "I", 2, 210},
        {"payable without an account", "A01", kIngreso, 4, 2, false, "I", 1, 210},
        {"payable through the tax current account", "C03", mas(kIngreso, cuenta), 4, 2, false, "G", 2, 210},
        {"nil through the tax current account", "C03", {}, 0, 1, false, "N", 0, 0},
        {"refund", "A01", mas(negativo, {{7, 36, 300}}), 4, 2, false, "D", 0, -300},
        {"refund through the tax current account", "C03", mas(negativo, {{7, 36, 300}}), 4, 2, false, "V", 0, -300},
        {"to compensate", "A01", mas(negativo, {{7, 33, 300}}), 0, 1, false, "C", 0, -300},
    };
    for (const Caso& k : casos) {
        SCOPED_TRACE(k.nombre);
        entregas.clear();
        const QString codigo = QString::fromLatin1(k.codigo);
        guardar(codigo, "2", k.datos);
        cargar(codigo, "2");
        ASSERT_TRUE(escribir(k.modo, k.boton, k.domicilia));
        const QString destino = salida + codigo + ".303";
        const std::vector<QByteArray> r = registros(leer(destino));
        ASSERT_EQ(r.size(), 3u);
        EXPECT_EQ(r[0].mid(11, 2), QByteArray(" ") + k.letra);
        ASSERT_EQ(entregas.size(), 1u);
        output::EntregaAEAT esperada;
        esperada.fichero = destino;
        esperada.modelo = "303";
        esperada.modo = k.modo;
        esperada.periodo = "2T";
        esperada.TipoDeclaracion = k.letra;
        esperada.ImporteDeclaracion = Moneda::desdeDouble(k.importe);
        esperada.FormaPago = k.formaPago;
        EXPECT_EQ(entregas[0], esperada);
    }
    EXPECT_TRUE(guion.mostrados().empty());
    EXPECT_TRUE(informes.isEmpty()) << informes.join("\n").toStdString();
}

TEST_F(Escritor303, TheStateShareIsSetOnlyWhenEmpty) {
    for (const auto& [guardado, enFichero, enImpreso] :
         {std::tuple{0.0, QByteArray("10000"), 100.0}, std::tuple{50.0, QByteArray("05000"), 50.0}}) {
        guardar("A01", "2", mas(kIngreso, {{4, 10, guardado}}));
        cargar("A01", "2");
        guion.esperarMensaje("El proceso de grabación ha terminado.");
        ASSERT_TRUE(escribir(4, 1));
        const std::vector<QByteArray> r = registros(leer(salida + "A01.303"));
        ASSERT_EQ(r.size(), 3u);
        EXPECT_EQ(r[1].mid(215, 5), enFichero);
        EXPECT_DOUBLE_EQ(impreso.celda(4, 10)->ValorNume, enImpreso);
    }
}

// ---- The pages written ----------------------------------------------------------------------------

TEST_F(Escritor303, PageThreeIsASecondRecord02MarkedC) {
    // The third activity's amount, and the simplified regime's total the form keeps on page 3.
    guardar("A01", "2", mas(kIngreso, {{3, 12, 100}, {3, 80, 30}}));
    cargar("A01", "2");
    guion.esperarMensaje("El proceso de grabación ha terminado.");
    ASSERT_TRUE(escribir(4, 1));
    const std::vector<QByteArray> r = registros(leer(salida + "A01.303"));
    EXPECT_EQ(etiquetas(r), (std::vector<QByteArray>{"<T30301000> ", "<T30302000> ", "<T30302000>C",
                                                      "<T30303000>0", "<T303DID00> "}));
    ASSERT_EQ(r.size(), 5u);
    // The total in the first record 02, the third activity in the second, at the first's positions.
    cotejar({r[1]}, kDisenoHasta08, "1", {{3, 80, "00000000000003000"}}, {});
    cotejar({r[2]}, kDisenoHasta08, "1", {{3, 12, "00000000000010000"}}, {});
    EXPECT_EQ(r[1].mid(223, 17), "00000000000000000");
    EXPECT_EQ(r[2].mid(934, 17), QByteArray(17, ' '));
}

TEST_F(Escritor303, AFailureOnTheWayWritesNothingFilesNothingAndHandsOverNothing) {
    // A first write leaves its file and its result.
    guardar("A01", "2", kIngreso);
    cargar("A01", "2");
    ASSERT_TRUE(escribir(4, 2));
    ASSERT_EQ(entregas.size(), 1u);
    const QString las = shell::DirectorioTemporal() + "303.LAS";
    ASSERT_TRUE(QFile::exists(las));
    entregas.clear();

    struct Caso {
        const char* nombre;
        std::vector<Dato> datos;
        bool sinResultado;  // the form lacks page 4 box 34
        const char* mensaje;
        const char* titulo;  // the stage the report names
    };
    const Caso casos[] = {
        {"a negative amount in an unsigned field", mas(kIngreso, {{3, 12, -100}, {4, 34, 500}}), false,
         "es negativo", "Generar PDF"},
        {"an amount too large for its field", mas(kIngreso, {{1, 1, 1e16}, {4, 34, 500}}), false, "no cabe",
         "Generar PDF"},
        {"a box the form lacks", mas(kIngreso, {{4, 34, 500}}), true, "La casilla 34 de la página 4 del modelo 303",
         "Inicio 4 procedimiento 303"},
    };
    for (const Caso& k : casos) {
        SCOPED_TRACE(k.nombre);
        informes.clear();
        guardar("A01", "2", k.datos);
        cargar("A01", "2");
        if (k.sinResultado) impreso.MapaCampos[3][34] = kSinCasilla;
        estado.Cmp[0] = "fallido.303";
        ASSERT_TRUE(escribir(0, 2));
        ASSERT_EQ(informes.size(), 1);
        EXPECT_TRUE(informes[0].contains(QString::fromUtf8(k.mensaje))) << informes[0].toStdString();
        EXPECT_TRUE(informes[0].contains(QString::fromUtf8(k.titulo))) << informes[0].toStdString();
        EXPECT_FALSE(QFile::exists(las));
        EXPECT_FALSE(QFile::exists(salida + "fallido.303"));
        EXPECT_TRUE(entregas.empty());
        const auto h = historico("A01");
        ASSERT_TRUE(h.has_value());
        EXPECT_EQ((*h)[1], Moneda::desdeEntero(210));
    }
}

TEST_F(Escritor303, AFileThatCannotBeWrittenIsToldAsInUse) {
    guardar("A01", "2", kIngreso);
    cargar("A01", "2");
    QDir().mkpath(salida + "A01.303");
    guion.esperarMensaje(output::MensajeFicheroEnUso());
    ASSERT_TRUE(escribir(4, 2));
    ASSERT_FALSE(guion.mostrados().empty());
    EXPECT_EQ(guion.mostrados().back().titulo, "Información");
    EXPECT_TRUE(entregas.empty());
}

TEST_F(Escritor303, AProgramFolderWithoutTheLayoutWritesNothing) {
    guardar("A01", "2", kIngreso);
    cargar("A01", "2");
    QTemporaryDir vacio;
    shell::PathAplicacion = vacio.path() + "/";
    guion.esperarMensaje("Faltan ficheros necesarios para presentar el modelo.");
    ASSERT_TRUE(escribir(4, 2));
    EXPECT_FALSE(QFile::exists(salida + "A01.303"));
    EXPECT_FALSE(historico("A01").has_value());
    EXPECT_TRUE(entregas.empty());
}

}  // namespace
}  // namespace tesmira::pruebas
