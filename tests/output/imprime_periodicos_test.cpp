// The periodic returns' files written from the print dialog: returns stored in
// Liquidaciones, loaded on the shipped forms as the panel loads them, written on the
// shipped layouts, every field of every record read back against the agency's design
// (tests/fixtures/aeat-2024/).
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>

#include "forms/impreso_prueba.h"
#include "forms/impresos_reales.h"
#include "forms/liquidaciones.h"
#include "forms/tools/fuente_impresos.h"
#include "maintenance/consultas.h"
#include "maintenance/mnt_prueba.h"
#include "ficheros_prueba.h"
#include "imprimir_prueba.h"
#include "output/diseno_pdf.h"
#include "output/escritores.h"
#include "output/imprime_periodicos.h"
#include "output/imprimir.h"
#include "shell/ajustes.h"
#include "shell/errores.h"
#include "shell/hogar_temporal.h"
#include "shell/opciones.h"
#include "support/dialogos_guion.h"
#include "support/al_aparecer.h"
#include "support/extraccion_diseno.h"

namespace tesmira::pruebas {
namespace {

using namespace forms;

// Shown when a file is written and not handed over; the cases that hand it over expect no message.
const QString kTerminado = QStringLiteral("El proceso de grabación ha terminado.");

// A stored value: page, box, number or text.
struct Guardado {
    int hoja;
    int casilla;
    double nume;
    // guardar stores a null text as an empty string, so a numeric box can leave this out.
    const char* alfa = nullptr;
};

// How the print dialog is worked.
struct Salida {
    // The numbers are indexes into the dialog's Op and CmOp arrays. The defaults, option 4 and
    // accept, write the file and hand nothing over.
    int opcion = 4;  // 0 "P D &F", 4 "Presentación &Telemática"
    int boton = 1;   // 1 "&Aceptar", 2 "&Enviar AEAT"
    bool domicilia = false;
};

// A test stores a return with guardar, opens it with cargar and works the print dialog with
// escribir. What comes out is seen in four places: the files, the Historico row, the hand-overs in
// entregas and the window requests in ventanas. Error reports gather in informes, which the tests
// that loop over cases empty as they go.
class FicheroPeriodico : public EntornoEscritor {
protected:
    void SetUp() override {
        insertar(entorno.datos.gen(), "Contribuyentes",
                 {{"Codigo", "A01"}, {"Nif", "12345678Z"}, {"Apellido1", "PEÑA"}, {"Apellido2", "LOPEZ"},
                  {"Nombre", "ANA"}, {"IVAMensual", "No"}, {"CuentaCorrienteTributaria", "No"}, {"Apl1", 1}});
        // A fatal failure inside abrirEntorno returns from that function alone; this wrapper makes
        // SetUp stop too.
        ASSERT_NO_FATAL_FAILURE(abrirEntorno());
        output::ConectarImprimePeriodicos();
        // Stands in for the print module's window and keeps the tag of the request, which the 420
        // and 421 tests compare.
        shell::ConectarVentana(QString::fromLatin1(output::ventana::PDF32Trim),
                               [this](const shell::PeticionVentana& p) { ventanas << p.tag; });
    }
    void TearDown() override {
        // The handler captures this, so it is taken off while the fixture is still whole.
        shell::DesconectarVentana(QString::fromLatin1(output::ventana::PDF32Trim));
        EntornoEscritor::TearDown();
    }

    // To be called before cargar, which places rc on the taxpayer and takes the row into the
    // context; a change made later would not be in the form's context.
    void cuentaCorriente(const char* valor) {
        entorno.datos.gen().execute("UPDATE " + entorno.datos.gen().table("Contribuyentes") +
                                        " SET CuentaCorrienteTributaria = ? WHERE Codigo = 'A01'",
                                    {QString::fromUtf8(valor)});
    }

    void guardar(const QString& modelo, const QString& periodo, const std::vector<Guardado>& valores) {
        db::Database& apl = entorno.datos.apl();
        // The whole table is emptied, so the new return replaces the last one and cases in a loop
        // do not mix their boxes.
        apl.execute("DELETE FROM " + apl.table("Liquidaciones"));
        for (const Guardado& g : valores)
            apl.execute("INSERT INTO " + apl.table("Liquidaciones") +
                            " (Codigo, Modelo, Tipo, Hoja, IndexCampo, TipoCampo, ValorNume, ValorAlfa)"
                            " VALUES ('EA01', ?, ?, ?, ?, 'N', ?, ?)",
                        {modelo + "E", periodo, g.hoja, g.casilla, g.nume, QString::fromUtf8(g.alfa ? g.alfa : "")});
    }

    // The stored return loaded as the panel loads it.
    void cargar(const QString& modelo, const QString& periodo) {
        ASSERT_TRUE(mnt::SituarContribuyente(rc, "A01"));
        ctx = ContextoImpreso();
        ctx.Modelo = modelo;
        ctx.EtiquetaModelo = "T" + modelo;
        ctx.Periodo = periodo;
        ctx.TipoDeclarante = "E";
        ctx.Clave = "A01";
        ctx.Seleccion = "E,1," + QStringLiteral("A01").leftJustified(9);
        ctx.Contribuyente = FilaDatos::desde(rc);
        ctx.Hoy = QDate(2025, 1, 20);
        // A new form for each load, so values and box changes of an earlier case do not stay. The
        // dialog that pointed to the old one was local to escribir and is gone by now.
        impreso = std::make_unique<ImpresoAbierto>();
        // No earlier period is stored: the panel's question is answered Yes.
        if (periodo != "1" && periodo != "01")
            guion.esperarMensaje("La declaración del periodo anterior no esta realizada, desea continuar.", Respuesta::Si);
        ASSERT_TRUE(CargarImpreso(*impreso, ctx, ficheros));
    }

    // Written from the print dialog under `nombre`: the option, the direct-debit mark
    // and the button.
    void escribir(const QString& modelo, const QString& periodo, const Salida& s, const QString& nombre = "envio.txt") {
        // The dialog is driven without being shown: it gets the request, is activated, and then
        // its own widgets are set and clicked. The request carries plain pointers to impreso and
        // ctx, so both must stay alive until the dialog is finished.
        output::Imprimir d;
        forms::PeticionImprimir p;
        p.tag = "EA01";
        p.parametros = periodo + "," + modelo + ",E,1, , ,";
        p.tagTipoDec = "0";
        p.impreso = impreso.get();
        p.contexto = &ctx;
        d.ponerPeticion(p);
        // Activation comes before the widgets are touched, so the choices made below prevail over
        // whatever the dialog sets as it opens.
        d.Form_Activate();
        d.Op[s.opcion]->click();
        d.OpTipoDec->setChecked(s.domicilia);
        d.Cmp[0]->setText(nombre);
        d.CmOp[s.boton]->click();
        EXPECT_TRUE(d.terminado());
    }

    // An unreadable or missing file comes back empty.
    static QByteArray leer(const QString& ruta) {
        QFile fichero(ruta);
        return fichero.open(QIODevice::ReadOnly) ? fichero.readAll() : QByteArray();
    }

    // The page records; the closing tag follows the last.
    static std::vector<QByteArray> registros(const QByteArray& fichero) {
        std::vector<QByteArray> r = registrosTelematicos(fichero);
        // The header, the auxiliary block and the records found are added up, and exactly the 18
        // bytes of the closing tag must be left. A record that the split lost or cut short would
        // show here.
        qsizetype fin = 17 + 311;
        for (const QByteArray& x : r) fin += x.size();
        EXPECT_EQ(fichero.size() - fin, 18);
        return r;
    }

    // The quarter's column of the taxpayer's Historico row; nullopt without a row.
    std::optional<double> historico(const QString& modelo, int trimestre) {
        const auto h = historicoDe(entorno.datos.gen(), QStringLiteral("A01"), modelo);
        if (!h) return std::nullopt;
        // Quarters count from 1 and the row's columns from 0, hence the subtraction.
        return (*h)[static_cast<std::size_t>(trimestre - 1)].aDouble();
    }

    ContextoImpreso ctx;
    std::unique_ptr<ImpresoAbierto> impreso;
    QStringList ventanas;
};

// ---- Every field where the design puts it ---------------------------------------------------------

// Expected bytes of a box, at its design field (texts without their trailing blanks).
struct EnCasilla {
    // The place is not given here: the test finds the record and field through the form's source,
    // so the expectation is written by page and box as the user sees them.
    int hoja;
    int casilla;
    const char* bytes;
};
// Expected bytes of a design field no box is tied to, by record and Nº.
struct EnCampo {
    const char* registro;
    int numero;
    const char* bytes;
};

// One return with all that is expected of it. modelo and fichero differ for the 110, whose file,
// temporary copy and Historico row go under 111.
struct CasoModelo {
    const char* modelo;        // as the panel names it
    const char* fichero;       // as the file names it
    const char* periodo;
    const char* periodoFichero;  // in the header and the closing tag
    std::vector<Guardado> valores;
    std::vector<EnCasilla> casillas;
    std::vector<EnCampo> campos;
    int trimestre;             // Historico's column
    // 99999 is what Historico holds for a return filed with a zero result, as in the 308 case.
    double historico;
};

// Widths follow the field: 3 recipients are 00000003 in the 111, 2 are 15 digits in the 115, and
// the 309's rate of 21 is 02100, two decimals in five places. Amounts are cents in 17 places, so
// 12000.5 gives 00000000001200050 and -2000 gives N0000000000200000. Texts come out in capitals,
// "Comercial Soria SL" as COMERCIAL SORIA SL.
const CasoModelo kCasos[] = {
    {"110", "111", "1", "1T",
     {{1, 1, 3}, {1, 2, 12000.5}, {1, 3, 1800.07}, {1, 24, 1800.07}, {1, 26, 0, "ES9121000418450200051332"}},
     {{1, 41, "12345678Z"}, {1, 42, "PE\xD1" "A LOPEZ"}, {1, 43, "ANA"}, {1, 44, "2024"}, {1, 35, "1"}, {1, 36, "T"},
      {1, 1, "00000003"}, {1, 2, "00000000001200050"}, {1, 3, "00000000000180007"}, {1, 24, "00000000000180007"},
      {1, 26, "ES9121000418450200051332"}},
     {{"dr M11101", 6, "I"}},
     1, 1800.07},
    {"115", "115", "1", "1T",
     {{1, 1, 2}, {1, 2, 9000}, {1, 3, 1710}, {1, 6, 1710}, {1, 12, 0, "T"}, {1, 24, 0, "X"},
      {1, 25, 0, "1150000000001"}},
     {{1, 20, "12345678Z"}, {1, 21, "PE\xD1" "A LOPEZ"}, {1, 22, "ANA"}, {1, 23, "2024"}, {1, 11, "1"},
      {1, 12, "T"}, {1, 1, "000000000000002"}, {1, 2, "00000000000900000"}, {1, 3, "00000000000171000"},
      {1, 6, "00000000000171000"}, {1, 24, "X"}, {1, 25, "1150000000001"}},
     {{"DR 11501", 6, "I"}},
     1, 1710},
    // A negative return, with its signed amounts.
    {"130", "130", "2", "2T",
     {{1, 44, 0, "2"}, {1, 1, 1000}, {1, 2, 3000}, {1, 3, -2000}, {1, 7, -400}, {1, 15, -400}},
     {{1, 40, "12345678Z"}, {1, 41, "PE\xD1" "A LOPEZ"}, {1, 42, "ANA"}, {1, 43, "2024"}, {1, 44, "2T"},
      {1, 1, "00000000000100000"}, {1, 2, "00000000000300000"}, {1, 3, "N0000000000200000"},
      {1, 7, "N0000000000040000"}, {1, 15, "N0000000000040000"}},
     {{"DR 13001", 6, "B"}},
     2, -400},
    {"308", "308", "3", "3T",
     {{1, 45, 0, "T"}, {1, 48, 2}, {1, 50, 0, "B12345674"}, {1, 51, 0, "Comercial Soria SL"}, {1, 53, 0, "ES"}},
     {{1, 40, "12345678Z"}, {1, 41, "PE\xD1" "A LOPEZ"}, {1, 42, "ANA"}, {1, 46, "2024"}, {1, 44, "3"},
      {1, 45, "T"}, {1, 48, "2"}, {1, 50, "B12345674"}, {1, 51, "COMERCIAL SORIA SL"}, {1, 53, "ES"}},
     {{"M30801", 6, "D"}},
     3, 99999},
    // Page 1 and the direct-debit record, which is written always.
    {"131", "131", "1", "1T",
     {{1, 74, 0, "1"}, {1, 48, 1}, {1, 27, 0, "6919"}, {1, 28, 5000}, {1, 12, 90}, {1, 13, 90},
      {1, 16, 0, "ES9121000418450200051332"}},
     {{1, 70, "12345678Z"}, {1, 71, "PE\xD1" "A LOPEZ"}, {1, 72, "ANA"}, {1, 73, "2024"}, {1, 74, "1T"},
      {1, 27, "6919"}, {1, 28, "00000000000500000"}, {1, 12, "00000000000009000"},
      {1, 16, "ES9121000418450200051332"}},
     {{"Pág. 1", 6, "I"}},
     1, 90},
    // The period from box 4 and box 83; the marks of the tax situation and the taxable event.
    {"309", "309", "1", "1T",
     {{1, 4, 1}, {1, 83, 0, "T"}, {1, 52, 0, "X"}, {1, 25, 1000}, {1, 26, 21}, {1, 27, 210}, {1, 69, 210}},
     {{1, 40, "12345678Z"}, {1, 41, "PE\xD1" "A LOPEZ"}, {1, 42, "ANA"}, {1, 43, "2024"}, {1, 4, "1"},
      {1, 83, "T"}, {1, 25, "00000000000100000"}, {1, 26, "02100"}, {1, 27, "00000000000021000"},
      {1, 69, "00000000000021000"}},
     {{"M30901", 6, "I"}, {"M30901", 16, "3"}, {"M30901", 17, "6"}},
     1, 210},
};

// The design record each tag of a model's layout stands for.
std::map<QByteArray, QString> registrosDelDiseno(const QString& fichero) {
    // Reads the shipped layout of the file's model, expands it and maps the opening tag of each
    // record to its name in the design. The comparison uses it to learn which table of the
    // extraction a written record must meet.
    std::map<QByteArray, QString> r;
    const std::optional<QString> almacenado =
        output::LeerDisenoPdf(kPrograma + "2024/" + output::NombreDisenoPdf(fichero, {}));
    EXPECT_TRUE(almacenado.has_value());
    // The expectation above does not stop the function, so this return keeps the empty optional
    // from being read. The caller then gets an empty map.
    if (!almacenado) return r;
    for (const output::RegistroDisenoPdf& x : output::RegistrosDisenoPdf(*output::ExpandirDisenoPdf(*almacenado)))
        r[x.etiqueta.toLatin1()] = x.registro;
    return r;
}

// For each model the return is written once. The expected bytes are then built from the form's
// source and the agency's design, apart from the writer, and all the written records are compared
// with them.
TEST_F(FicheroPeriodico, EveryFieldIsWhereTheDesignPutsIt) {
    for (const CasoModelo& caso : kCasos) {
        const QString modelo = QString::fromLatin1(caso.modelo);
        const QString fichero = QString::fromLatin1(caso.fichero);
        SCOPED_TRACE(caso.modelo);
        entregas.clear();
        guardar(modelo, caso.periodo, caso.valores);
        cargar(modelo, caso.periodo);
        guion.esperarMensaje(kTerminado);
        escribir(modelo, caso.periodo, {}, "A01." + fichero);
        const QByteArray escrito = leer(salida + "A01." + fichero);
        EXPECT_EQ(escrito, leer(shell::DirectorioTemporal() + fichero + ".LAS"));
        EXPECT_FALSE(escrito.contains('\r'));
        EXPECT_FALSE(escrito.contains('\n'));

        // The part shared by the opening and closing tags: for the 110 of the first quarter, 111,
        // 0, 2024, 1T and 0000> give <T111020241T0000>, 17 bytes, and the closing tag is one
        // longer for its slash.
        const QByteArray etiqueta = fichero.toLatin1() + "02024" + QByteArray(caso.periodoFichero) + "0000>";
        EXPECT_EQ(escrito.left(17), "<T" + etiqueta);
        EXPECT_EQ(escrito.mid(17, 5), "<AUX>");
        EXPECT_EQ(escrito.mid(100, 9), "Q90817265");
        EXPECT_EQ(escrito.right(18), "</T" + etiqueta);

        // The panel's model name chooses the form source, so the 110 reads 110.txt even though its
        // file is a 111. The design to compare with is the first one that source names.
        fuente::ModeloFuente m = fuente::leerModelo(kFuentes + modelo + ".txt");
        fuente::disponer(m);
        const TablasExtraccion diseno = leerExtraccion(rutaExtraccion(m.disenos.front().texto));
        // Looks for a box on a page of the form's first layout and gives null when there is none.
        // The pointer leads into m, so it is good for this pass of the loop.
        const auto celda = [&](int hoja, int casilla) -> const fuente::CeldaFuente* {
            for (const auto* h : m.hojasDe(m.disposiciones.front().periodo))
                if (h->numero == hoja)
                    for (const auto& c : h->celdas)
                        if (c.casilla == casilla) return &c;
            return nullptr;
        };
        // Record name, then field number, then the full bytes of the field.
        std::map<QString, std::map<int, QByteArray>> esperado;
        // A box tied to part of a field (the period's two characters) goes at its own span.
        for (const EnCasilla& e : caso.casillas) {
            const fuente::CeldaFuente* c = celda(e.hoja, e.casilla);
            ASSERT_NE(c, nullptr) << "box " << e.casilla;
            // A box not tied to a field has no record or number to look up, so the case table may
            // list tied boxes only.
            ASSERT_TRUE(c->ligada()) << "box " << e.casilla;
            ASSERT_EQ(diseno.count(c->registro), 1u) << c->registro.toStdString();
            ASSERT_EQ(diseno.at(c->registro).count(c->numero), 1u) << "box " << e.casilla;
            const CampoExtraccion& campo = diseno.at(c->registro).at(c->numero);
            QByteArray& b = esperado[c->registro][c->numero];
            // The first box of a field lays down blanks for its whole length; a later box of the
            // same field keeps what is there. In the 111, box 35 puts 1 and box 36 puts T, and
            // together they make the period 1T.
            if (b.isEmpty()) b = QByteArray(campo.longitud, ' ');
            // The offset is the box's position within the field, and a short text is filled with
            // blanks up to the box's own length.
            b.replace(c->posicion - campo.posicion, c->longitud, QByteArray(e.bytes).leftJustified(c->longitud));
        }
        // These bytes replace the field whole and get no filling, so they have to be given at full
        // length.
        for (const EnCampo& e : caso.campos) esperado[QString::fromUtf8(e.registro)][e.numero] = e.bytes;

        const std::map<QByteArray, QString> nombres = registrosDelDiseno(fichero);
        for (const QByteArray& r : registros(escrito)) {
            // The tag is the record's first 11 bytes, such as <T11101000>. One that the layout
            // does not have makes at() throw and fails the test.
            const QString nombre = nombres.at(r.left(11));
            SCOPED_TRACE(nombre.toStdString());
            ASSERT_EQ(diseno.count(nombre), 1u);
            // A record with no expectations gets an empty map here and is still compared.
            cotejarRegistro(r, diseno.at(nombre), esperado[nombre]);
        }
        // An absent row gives nullopt, which equals no number, so a return that was not recorded
        // fails here too.
        EXPECT_EQ(historico(fichero, caso.trimestre), caso.historico);
        EXPECT_TRUE(entregas.empty());
    }
    EXPECT_TRUE(informes.isEmpty()) << informes.join("\n").toStdString();
}

// ---- The declaration letter, the period, the mode and what follows the write ----------------------

TEST_F(FicheroPeriodico, TheBoxesDecideLetterPeriodAndHandOver) {
    // Each case is one return and one way of working the dialog, with the letter, the period in
    // the tags and the hand-over that must result.
    struct Caso {
        const char* nombre;
        const char* modelo;
        const char* periodo;
        std::vector<Guardado> valores;
        Salida salida;
        const char* cct;
        const char* cabecera;        // header and closing tag's period
        std::vector<std::pair<int, QByteArray>> bytes;  // position in the first record, bytes
        const char* letra;
        // In these cases it is 0 after the agency's PDF and 5 after the send button.
        int modoEntrega;             // -1: not handed over, the message instead
        const char* periodoEntrega;
    };
    const Caso casos[] = {
        {"110 of a quarter with box 36 T", "110", "1", {{1, 24, 500}, {1, 35, 0, "1"}, {1, 36, 0, "T"}}, {}, "No",
         "1T", {{989, "</T11101000>"}, {107, "1T"}}, "I", -1, ""},
        {"110 of a month", "110", "05", {{1, 24, 500}, {1, 35, 0, "0"}, {1, 36, 0, "5"}}, {}, "No", "05",
         {{107, "05"}}, "I", -1, ""},
        {"110 nil", "110", "2", {{1, 36, 0, "T"}}, {4, 2}, "No", "2T", {}, "N", 5, "2T"},
        {"110 direct debit sent", "110", "1", {{1, 24, 10}, {1, 36, 0, "T"}}, {4, 2, true}, "No", "1T", {}, "U", 5,
         "1T"},
        {"110 current account in telematic mode", "110", "1", {{1, 24, 10}, {1, 36, 0, "T"}}, {4, 1}, "Sí", "1T", {},
         "G", -1, ""},
        // The agency's PDF: always handed over, the current account not marked.
        {"110 agency's PDF", "110", "1", {{1, 24, 10}, {1, 36, 0, "T"}}, {0, 1}, "Sí", "1T", {}, "I", 0, "1T"},
        {"115 current account and nothing to pay", "115", "3", {{1, 12, 0, "T"}}, {}, "Sí", "3T", {}, "N", -1, ""},
        {"115 current account", "115", "3", {{1, 6, 40}, {1, 12, 0, "T"}}, {}, "Sí", "3T", {}, "G", -1, ""},
        {"130 negative in the fourth quarter", "130", "4", {{1, 44, 0, "4"}, {1, 15, -300}}, {}, "No", "4T",
         {{107, "4T"}}, "N", -1, ""},
        {"130 negative in the third quarter", "130", "3", {{1, 44, 0, "3"}, {1, 15, -300}}, {}, "No", "3T", {}, "B",
         -1, ""},
        // The payment kind of 130 and 131: the direct debit only on an amount to pay, in telematic mode.
        {"130 to pay, direct debit", "130", "1", {{1, 44, 0, "1"}, {1, 13, 90}, {1, 15, 90}}, {4, 1, true}, "No", "1T",
         {}, "U", -1, ""},
        {"130 to pay, direct debit, agency's PDF", "130", "1", {{1, 44, 0, "1"}, {1, 13, 90}, {1, 15, 90}},
         {0, 1, true}, "No", "1T", {}, "I", 0, "1T"},
        {"130 nothing to pay, direct debit", "130", "2", {{1, 44, 0, "2"}}, {4, 2, true}, "No", "2T", {}, "N", 5,
         "2T"},
        {"131 to pay, direct debit", "131", "1", {{1, 74, 0, "1"}, {1, 48, 1}, {1, 13, 90}, {1, 12, 90}},
         {4, 2, true}, "No", "1T", {}, "U", 5, "1T"},
        {"131 current account", "131", "1", {{1, 74, 0, "1"}, {1, 48, 1}, {1, 13, 90}, {1, 12, 90}}, {4, 1}, "Sí",
         "1T", {}, "G", -1, ""},
        {"308 agency's PDF on accept", "308", "1", {{1, 45, 0, "T"}}, {0, 1}, "No", "1T", {}, "D", 0, "1T"},
        {"308 telematic on accept", "308", "1", {{1, 45, 0, "T"}}, {4, 1}, "No", "1T", {}, "D", -1, ""},
        // 309's period is box 4's number and box 83; its presentation texts are not handed over.
        {"309 sent", "309", "1", {{1, 4, 2}, {1, 83, 0, "T"}, {1, 1, 0, "TEXTO 1"}, {1, 6, 0, "TEXTO 2"}}, {4, 2}, "No",
         "2T", {}, "I", 5, "2T"},
    };
    for (const Caso& k : casos) {
        SCOPED_TRACE(k.nombre);
        entregas.clear();
        // Set for all the cases, since the mark stays in the database from one to the next and has
        // to be there before cargar reads the taxpayer.
        cuentaCorriente(k.cct);
        const QString modelo = QString::fromLatin1(k.modelo);
        const QString fichero = modelo == "110" ? QStringLiteral("111") : modelo;
        guardar(modelo, k.periodo, k.valores);
        cargar(modelo, k.periodo);
        // Expected just where nothing is handed over; the PDF option and the send button end
        // without this message.
        if (k.modoEntrega < 0) guion.esperarMensaje(kTerminado);
        escribir(modelo, k.periodo, k.salida);
        EXPECT_TRUE(informes.isEmpty()) << informes.join("\n").toStdString();
        // Emptied so that a report in one case is not counted again in the next.
        informes.clear();
        const QByteArray escrito = leer(salida + "envio.txt");
        const QByteArray etiqueta = fichero.toLatin1() + "02024" + k.cabecera + "0000>";
        EXPECT_EQ(escrito.left(17), "<T" + etiqueta);
        EXPECT_EQ(escrito.right(18), "</T" + etiqueta);
        const std::vector<QByteArray> r = registros(escrito);
        ASSERT_FALSE(r.empty());
        // Offset 11 is position 12, blank on the first record, and the letter follows in position
        // 13.
        EXPECT_EQ(r[0].mid(11, 2), QByteArray(" ") + k.letra);
        for (const auto& [posicion, bytes] : k.bytes) EXPECT_EQ(r[0].mid(posicion - 1, bytes.size()), bytes) << posicion;
        if (k.modoEntrega < 0) {
            EXPECT_TRUE(entregas.empty());
            continue;
        }
        ASSERT_EQ(entregas.size(), 1u);
        const output::EntregaAEAT& e = entregas[0];
        EXPECT_EQ(e.fichero, salida + "envio.txt");
        EXPECT_EQ(e.modelo, fichero);
        EXPECT_EQ(e.modo, k.modoEntrega);
        EXPECT_EQ(e.periodo, k.periodoEntrega);
        EXPECT_EQ(e.TipoDeclaracion, k.letra);
        // Empty for the 309 too, although its boxes 1 and 6 hold texts in that case.
        EXPECT_EQ(e.valorA, "");
        EXPECT_EQ(e.valorB, "");
    }
}

// The payment kind reaches the direct presentation with the file.
TEST_F(FicheroPeriodico, TheHandOverCarriesThePaymentKind) {
    struct Caso {
        const char* nombre;
        std::vector<Guardado> valores;
        Salida salida;
        int formaPago;
    };
    // The 130 gives 3 for a direct debit, 2 when box 23 has an account, 1 when it is empty and 0
    // when there is nothing to pay. The last case marks the direct debit and still gives 0, so the
    // amount is looked at before the mark.
    const Caso casos[] = {
        {"to pay, direct debit sent", {{1, 44, 0, "1"}, {1, 13, 90}, {1, 15, 90}}, {4, 2, true}, 3},
        {"to pay with an account, agency's PDF", {{1, 44, 0, "1"}, {1, 13, 90}, {1, 15, 90}, {1, 23, 0, "ES0012345678901234567890"}},
         {0, 1}, 2},
        {"to pay without an account, agency's PDF", {{1, 44, 0, "1"}, {1, 13, 90}, {1, 15, 90}}, {0, 1}, 1},
        {"nothing to pay, sent", {{1, 44, 0, "1"}}, {4, 2, true}, 0},
    };
    for (const Caso& k : casos) {
        SCOPED_TRACE(k.nombre);
        entregas.clear();
        cuentaCorriente("No");
        guardar("130", "1", k.valores);
        cargar("130", "1");
        // No message is expected: two cases use the send button and two the agency's PDF, and both
        // routes hand the file over.
        escribir("130", "1", k.salida);
        EXPECT_TRUE(informes.isEmpty()) << informes.join("\n").toStdString();
        informes.clear();
        ASSERT_EQ(entregas.size(), 1u);
        EXPECT_EQ(entregas[0].FormaPago, k.formaPago);
    }
}

TEST_F(FicheroPeriodico, HistoricoTakesTheResultOfTheFiledQuarter) {
    guardar("110", "1", {{1, 24, 1800.07}, {1, 36, 0, "T"}});
    cargar("110", "1");
    guion.esperarMensaje(kTerminado);
    escribir("110", "1", {});
    EXPECT_EQ(historico("111", 1), 1800.07);
    // The row goes under the file's model, 111, and none is made under the panel's 110.
    EXPECT_EQ(historico("110", 1), std::nullopt);

    // A nil 130 of the second quarter: the zero result is marked filed.
    guardar("130", "2", {{1, 44, 0, "2"}});
    cargar("130", "2");
    guion.esperarMensaje(kTerminado);
    escribir("130", "2", {});
    // A plain 0 could not be told from a quarter without a return, as the untouched first quarter
    // of the same row shows on the next line, so a zero result is stored as 99999.
    EXPECT_EQ(historico("130", 2), 99999);
    EXPECT_EQ(historico("130", 1), 0);
}

// 131 writes an activity's record only when it found the activity.
TEST_F(FicheroPeriodico, The131WritesThePagesOfItsActivitiesAndAlwaysTheDirectDebit) {
    // The counters of the two activity rows, which boxes 57 and 58 of the return refer to.
    std::vector<double> contadores;
    for (const char* epigrafe : {"6919", "722"}) {
        db::Recordset rs = entorno.datos.apl().openTable("Modulos Empresariales", "Principal");
        rs.addNew();
        rs.setValue("Codigo", QStringLiteral("A01"));
        rs.setValue("Epigrafe", QString::fromLatin1(epigrafe));
        rs.update();
        // Contador is not set above, so it is read back after the update. The highest value is
        // taken as that of the row just added.
        db::Recordset q = entorno.datos.apl().openRecordset(
            "SELECT MAX(Contador) AS n FROM " + entorno.datos.apl().table("Modulos Empresariales"), {},
            db::RecordsetType::Snapshot);
        contadores.push_back(q["n"].toDouble());
    }
    guardar("131", "1", {{1, 74, 0, "1"}, {1, 48, 1}, {1, 51, 100}, {1, 57, contadores[0]}, {1, 58, contadores[1]}});
    cargar("131", "1");
    guion.esperarMensaje(kTerminado);
    escribir("131", "1", {});
    EXPECT_TRUE(informes.isEmpty()) << informes.join("\n").toStdString();
    const QByteArray escrito = leer(salida + "envio.txt");
    EXPECT_EQ(escrito.left(17), "<T131020241T0000>");
    std::vector<QByteArray> etiquetas;
    std::vector<qsizetype> longitudes;
    for (const QByteArray& r : registros(escrito)) {
        etiquetas.push_back(r.left(12));
        longitudes.push_back(r.size());
    }
    // Page 1, one record for each activity and the direct debit at the end, though no direct debit
    // was asked for. The second activity repeats the tag and is told apart by C in position 12.
    EXPECT_EQ(etiquetas, (std::vector<QByteArray>{"<T13101000> ", "<T131DPA00> ", "<T131DPA00>C", "<T131DID00> "}));
    EXPECT_EQ(longitudes, (std::vector<qsizetype>{831, 598, 598, 257}));
    EXPECT_FALSE(escrito.contains('\r'));
}

TEST_F(FicheroPeriodico, ModelsWithoutARecordDesignWriteNothing) {
    for (const char* modelo : {"370", "371"}) {
        SCOPED_TRACE(modelo);
        // The dispatch is called directly, without a form or a dialog; the message has to come
        // before the writer needs either.
        output::EstadoImprimir estado;
        estado.modelo = QString::fromLatin1(modelo);
        estado.periodo = "1";
        estado.ModoImpresion = 4;
        estado.Cmp[0] = "envio.txt";
        guion.esperarMensaje("Faltan ficheros necesarios para efectuar el proceso.");
        ASSERT_TRUE(output::LlamarEscritor(output::LlamadaPara(estado, 2), estado));
        // The expectation above gives the start of the message; here the whole text is compared,
        // with its second paragraph.
        EXPECT_EQ(guion.mostrados().back().texto,
                  "Faltan ficheros necesarios para efectuar el proceso.\n\nReinstale la última versión de la aplicación.");
        EXPECT_FALSE(QFile::exists(salida + "envio.txt"));
        EXPECT_FALSE(QFile::exists(shell::DirectorioTemporal() + modelo + ".LAS"));
    }
    EXPECT_TRUE(entregas.empty());
    EXPECT_TRUE(informes.isEmpty());
}

// A box the form lacks, or a negative amount in a field without sign: the writer ends.
TEST_F(FicheroPeriodico, AFailedPlacementLeavesNoFileNoHistoricoAndNoHandOver) {
    // Each failing write follows a complete one, so the test sees both that nothing new is left
    // and that the earlier temporary file is gone.
    struct Caso {
        const char* nombre;
        int sinCasilla;  // removed from the loaded form; 0 none
        double resultado;
        const char* informe;
    };
    // Box 36 is missed while the period is read and the report names the panel's model 110; box 2
    // is missed while the fields are placed and the report names the file's 111. The third case
    // keeps all its boxes and fails on -500, as box 24 has no room for a sign.
    const Caso casos[] = {
        {"box the form lacks", 36, 500, "La casilla 36 de la página 1 del modelo 110 no existe en el impreso."},
        {"box of a field the form lacks", 2, 500, "La casilla 2 de la página 1 del modelo 111 no existe en el impreso."},
        {"negative amount without sign", 0, -500, "casilla 24"},
    };
    for (const Caso& k : casos) {
        SCOPED_TRACE(k.nombre);
        // A former complete run's files in the temporary folder.
        guardar("110", "1", {{1, 24, 25}, {1, 36, 0, "T"}});
        cargar("110", "1");
        guion.esperarMensaje(kTerminado);
        escribir("110", "1", {}, "anterior.txt");
        // Makes sure there is an old file to clear away; without it the check for its absence
        // further down would prove nothing.
        ASSERT_TRUE(QFile::exists(shell::DirectorioTemporal() + "111.LAS"));
        // The complete run has recorded its quarter. With the rows deleted, a value found later
        // could come from the failing write alone.
        entorno.datos.gen().execute("DELETE FROM " + entorno.datos.gen().table("Historico"));

        guardar("110", "1", {{1, 24, k.resultado}, {1, 36, 0, "T"}});
        cargar("110", "1");
        // Page 1 is index 0, and -1 marks a box that the form does not have. It is done after
        // cargar, which makes a new form with its own map.
        if (k.sinCasilla) impreso->MapaCampos[0][k.sinCasilla] = -1;
        // The send button is used so that a hand-over would take place if the write went through.
        escribir("110", "1", {4, 2});
        ASSERT_EQ(informes.size(), 1);
        EXPECT_TRUE(informes[0].contains(k.informe)) << informes[0].toStdString();
        // The next pass expects exactly one report, so this one must not stay in the list.
        informes.clear();
        EXPECT_FALSE(QFile::exists(salida + "envio.txt"));
        EXPECT_FALSE(QFile::exists(shell::DirectorioTemporal() + "111.LAS"));
        // The working name used before the file is complete; neither it nor the final name may be
        // left.
        EXPECT_FALSE(QFile::exists(shell::DirectorioTemporal() + "111.tmp"));
        EXPECT_EQ(historico("111", 1), std::nullopt);
        EXPECT_TRUE(entregas.empty());
    }
}

// A folder in the way of the copy in the output folder.
TEST_F(FicheroPeriodico, ACopyThatFailsRecordsAndHandsOverNothing) {
    // A folder of the same name makes the copy impossible. Here the error reporter takes it, while
    // the 390 writer answers the same obstacle with its file-in-use message.
    QDir().mkpath(salida + "envio.txt");
    guardar("115", "1", {{1, 6, 40}, {1, 12, 0, "T"}});
    cargar("115", "1");
    escribir("115", "1", {4, 2});
    ASSERT_EQ(informes.size(), 1);
    EXPECT_TRUE(informes[0].contains("Rutinas Impreso")) << informes[0].toStdString();
    EXPECT_TRUE(informes[0].contains("PDFImprime")) << informes[0].toStdString();
    EXPECT_TRUE(QFileInfo(salida + "envio.txt").isDir());
    // The temporary copy goes as well, so a file in the temporary folder means a run that reached
    // the end.
    EXPECT_FALSE(QFile::exists(shell::DirectorioTemporal() + "115.LAS"));
    EXPECT_EQ(historico("115", 1), std::nullopt);
    EXPECT_TRUE(entregas.empty());
}

// ---- The IGIC returns: payment kind, Historico, the XML and the print module ---------------------

TEST_F(FicheroPeriodico, The420GoesToItsXmlAndThePrintModule) {
    // The 420 makes an XML in the temporary folder and then asks for the print module's window; it
    // is not handed over as the other returns are.
    struct Caso {
        const char* nombre;
        std::vector<Guardado> valores;
        Salida salida;
        const char* fpa;  // the payment kind written; "" none
        const char* tag;
    };
    // Box 20 is the amount and box 58 the account. With option 0 the account decides between 1 and
    // 2; with option 4 the direct debit mark decides between 4 and 5. With nothing to pay, no FPA
    // is written at all. The last part of the tag is the print option.
    const Caso casos[] = {
        {"nothing to pay", {}, {0, 1}, "", "420, ,0"},
        {"to pay, no account, agency's PDF", {{1, 20, 150}}, {0, 1}, "1", "420, ,0"},
        {"to pay from an account, agency's PDF", {{1, 20, 150}, {1, 58, 0, "ES9121000418450200051332"}}, {0, 1}, "2",
         "420, ,0"},
        {"to pay, telematic, direct debit", {{1, 20, 150}}, {4, 1, true}, "4", "420, ,4"},
        {"to pay, telematic", {{1, 20, 150}}, {4, 1}, "5", "420, ,4"},
    };
    for (const Caso& k : casos) {
        SCOPED_TRACE(k.nombre);
        ventanas.clear();
        // Otherwise a write that failed would leave the previous case's XML to be read as its own.
        QFile::remove(shell::DirectorioTemporal() + "420.LAS");
        std::vector<Guardado> valores = k.valores;
        // Box 35 holds the quarter and is the same for all the cases, so it is added here and kept
        // out of the table; the Historico check can then tell an empty case by its own list.
        valores.push_back({1, 35, 0, "1"});
        guardar("420", "1", valores);
        cargar("420", "1");
        escribir("420", "1", k.salida);
        EXPECT_TRUE(informes.isEmpty()) << informes.join("\n").toStdString();
        informes.clear();
        const QString xml = QString::fromUtf8(leer(shell::DirectorioTemporal() + "420.LAS"));
        ASSERT_FALSE(xml.isEmpty());
        // The first character is enough to tell an empty string, which stands for no payment kind.
        if (*k.fpa) EXPECT_TRUE(xml.contains(QStringLiteral("FPA=\"%1\"").arg(k.fpa))) << xml.toStdString();
        else EXPECT_FALSE(xml.contains("FPA=")) << xml.toStdString();
        EXPECT_EQ(ventanas, QStringList{k.tag});
        // The case without values has a zero result, stored as 99999; the others all pay 150.
        EXPECT_EQ(historico("420", 1), k.valores.empty() ? 99999 : 150);
        EXPECT_TRUE(entregas.empty());
    }
}

// The program folder has no template for this model, so the writer stops with the message before
// it makes an XML, asks for a window or records the quarter.
TEST_F(FicheroPeriodico, A421WithoutItsTemplateWritesNothing) {
    output::EstadoImprimir estado;
    estado.modelo = "421";
    estado.periodo = "1";
    estado.ModoImpresion = 4;
    guion.esperarMensaje("Faltan ficheros necesarios para efectuar el proceso.");
    ASSERT_TRUE(output::LlamarEscritor(output::LlamadaPara(estado, 1), estado));
    EXPECT_TRUE(ventanas.isEmpty());
    EXPECT_FALSE(QFile::exists(shell::DirectorioTemporal() + "421.LAS"));
    EXPECT_EQ(historico("421", 1), std::nullopt);
}

// No 421 form or template ships: a page with its boxes and the test template.
TEST_F(FicheroPeriodico, The421TakesItsPaymentKindFromBoxes17And86) {
    // A program folder made for this test, with the template where the writer looks for it. It is
    // deleted when the object goes out of scope, so it has to last for the whole loop.
    QTemporaryDir programa;
    QDir().mkpath(programa.path() + "/2024/421A");
    ASSERT_TRUE(QFile::copy(QStringLiteral(TESMIRA_SOURCE_DIR "/tests/fixtures/xml/421.XML"),
                            programa.path() + "/2024/421A/421.XML"));
    shell::PathAplicacion = programa.path() + "/";
    std::vector<CeldaPrueba> celdas;
    // 88 boxes on one page, numeric except 86, which holds the account as text.
    for (int b = 1; b <= 88; ++b) celdas.push_back({1, b, b, b == 86 ? "A" : "N"});
    struct Caso {
        const char* nombre;
        double resultado;
        const char* cuenta;
        int modo;
        bool domicilia;
        bool copia;
        const char* fpa;
        const char* tag;
    };
    // The same rule as in the 420, here with box 17 as the amount and box 86 as the account. The
    // third case also marks the copy, which puts an A in the middle of the tag: 421,A,0.
    const Caso casos[] = {
        {"nothing to pay", 0, "", 0, false, false, "", "421, ,0"},
        {"to pay, no account", 80, "", 0, false, false, "1", "421, ,0"},
        {"to pay from an account", 80, "ES9121000418450200051332", 0, false, true, "2", "421,A,0"},
        {"telematic, direct debit", 80, "", 4, true, false, "4", "421, ,4"},
        {"telematic", 80, "", 4, false, false, "5", "421, ,4"},
    };
    for (const Caso& k : casos) {
        SCOPED_TRACE(k.nombre);
        ventanas.clear();
        QFile::remove(shell::DirectorioTemporal() + "421.LAS");
        // The form is built in memory, with no stored return and no cargar, and is new in each
        // pass so that amount and account start empty.
        ImpresoAbierto im = impresoDe(1, celdas);
        im.celda(1, 17)->ValorNume = k.resultado;
        im.celda(1, 86)->ValorAlfa = QString::fromLatin1(k.cuenta);
        output::EstadoImprimir estado;
        estado.Tag = "EA01";
        estado.modelo = "421";
        estado.periodo = "2";
        estado.impreso = &im;
        estado.ModoImpresion = k.modo;
        estado.TipoDec = k.domicilia;
        estado.Copia = k.copia;
        ASSERT_TRUE(output::LlamarEscritor(output::LlamadaPara(estado, 1), estado));
        EXPECT_TRUE(informes.isEmpty()) << informes.join("\n").toStdString();
        informes.clear();
        const QString xml = QString::fromUtf8(leer(shell::DirectorioTemporal() + "421.LAS"));
        ASSERT_FALSE(xml.isEmpty());
        if (*k.fpa) EXPECT_TRUE(xml.contains(QStringLiteral("FPA=\"%1\"").arg(k.fpa))) << xml.toStdString();
        else EXPECT_FALSE(xml.contains("FPA=")) << xml.toStdString();
        EXPECT_EQ(ventanas, QStringList{k.tag});
        // All the cases write the second quarter of one row, so each value replaces the last; 80
        // after the 99999 of the first case shows that the mark is not kept.
        EXPECT_EQ(historico("421", 2), k.resultado == 0 ? 99999 : k.resultado);
    }
}

// ---- From the main window ------------------------------------------------------------------------

class PeriodicoDesdePrincipal : public ImpresoDesdePrincipal {
protected:
    void SetUp() override {
        // First, because the lines below use the data folder and the capture folder that the base
        // class provides.
        ImpresoDesdePrincipal::SetUp();
        shell::PathDatos = entorno.datos.carpeta();
        // Connects the real print dialog to the main window's request; the writers are connected
        // apart, and a file needs both.
        output::ConectarDialogoImprimir();
        output::ConectarImprimePeriodicos();
        output::ConectarEntregaAEAT(
            [this](const output::EntregaAEAT& e, output::EstadoImprimir&) { entregas.push_back(e); });
        salida = capturas.path() + "/";
        shell::GrabarIni(shell::FicheroIni, "General", "PathInternet", salida);
    }
    void TearDown() override {
        // The dialog and the writers are disconnected before the base class takes down its window
        // and data, as the hand-over handler captures this fixture.
        forms::ConectarImprimir(nullptr);
        output::DesconectarEscritores();
        ImpresoDesdePrincipal::TearDown();
    }
    QString salida;
    std::vector<output::EntregaAEAT> entregas;
};

// The income typed on the forms panel, the panel's own sums, then the print dialog's
// "Presentación &Telemática" and "&Aceptar": the file of the open return, unsaved.
TEST_F(PeriodicoDesdePrincipal, A130TypedOnTheFormsPanelIsWrittenThroughTheDialog) {
    // Both are filled in from the handlers below and checked after the window has closed.
    double resultado = 0;
    bool dialogo = false;
    abrir(11, "1", [&](forms::ImpresosPan& pan) {
        teclear(pan, {"4321,00"});
        resultado = celda(pan, 1, 15).ValorNume;
        // Registered before the print action is triggered, since the dialog is worked from this
        // handler while it is open.
        alAparecer<output::Imprimir>([&](output::Imprimir& d) {
            dialogo = true;
            d.Op[4]->click();
            EXPECT_EQ(d.Cmp[0]->text(), "A01.130");
            guion.esperarMensaje("El proceso de grabación ha terminado.");
            d.CmOp[1]->click();
        });
        pan.MImprimir->trigger();
        // The return is closed without saving, so the amounts in the file can have come from the
        // open form alone.
        cerrarSinGrabar(pan);
    });
    // The checks on the dialog are inside its handler; if it had never opened they would not have
    // run, and this is what notices it.
    ASSERT_TRUE(dialogo);
    // A fifth of the income typed: 4321.00 by 0.20 is 864.20.
    EXPECT_DOUBLE_EQ(resultado, 864.2);
    QFile f(salida + "A01.130");
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray escrito = f.readAll();
    EXPECT_EQ(escrito.size(), 17 + 311 + 600 + 18);
    EXPECT_EQ(escrito.left(17), "<T130020241T0000>");
    // The single record starts after the 17 bytes of header and the 311 of the auxiliary block.
    const QByteArray registro = escrito.mid(328, 600);
    EXPECT_EQ(registro.left(13), "<T13001000> I");
    EXPECT_EQ(registro.mid(13, 9), "12345678Z");
    EXPECT_EQ(registro.mid(106, 2), "1T");
    // Offset 108 is position 109, the income in cents: 4321.00 is 432100. The result further on is
    // 86420 in the same way.
    EXPECT_EQ(registro.mid(108, 17), "00000000000432100");
    EXPECT_EQ(registro.mid(414, 17), "00000000000086420");
    EXPECT_EQ(registro.right(12), "</T13001000>");
    db::Recordset q = entorno.datos.gen().openRecordset(
        "SELECT Trimestre1 FROM " + entorno.datos.gen().table("Historico") + " WHERE Codigo = 'A01' AND Modelo = '130'",
        {}, db::RecordsetType::Snapshot);
    ASSERT_FALSE(q.eof());
    // The quarter is recorded when the file is written, although the return itself was not saved.
    EXPECT_DOUBLE_EQ(q["Trimestre1"].toDouble(), 864.2);
    EXPECT_TRUE(entregas.empty());
}

}  // namespace
}  // namespace tesmira::pruebas
