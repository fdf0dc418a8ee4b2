/*
 * Checks the listing of investment goods in its two forms, the printed report and the xlsx book.
 * The tests call the listing functions directly or go through the menu option. Message boxes are
 * answered by the scripted dialogs, a report is caught by a presenter or in the preview window,
 * and a finished workbook by a handler for file URLs that reads it back. All of these have to be
 * in place before the call, because the listing runs its dialogs inside it.
 */
#include <QCheckBox>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QTemporaryDir>
#include <QUrl>

#include "entorno_listados.h"
#include "fixtures/services/xlsx_leido.h"
#include "listings/bienes_inversion.h"
#include "listings/libros_iva.h"
#include "maintenance/seleccion.h"
#include "platform/report/layout.h"
#include "platform/report/preview.h"
#include "platform/report/render.h"
#include "platform/report/report.h"
#include "shell/ajustes.h"

namespace tesmira::pruebas {
namespace {

// A1: three goods with entry numbers "2", "10" and "1"; B2: none.
class BienesInversionTest : public EntornoListados {
protected:
    void SetUp() override {
        EntornoListados::SetUp();
        db::Database& gen = datos.gen();
        db::Database& apl = datos.apl();
        sql(gen, "INSERT INTO " + gen.table("Contribuyentes") +
                     " (Codigo, Nif, Apellido1, Apellido2, Nombre, Apl1) VALUES ('A1', '12345678Z', 'GARCIA', "
                     "'LOPEZ', 'ANA', 1), ('B2', '87654321X', 'OTRO', 'SEGUNDO', 'LUIS', 1)");
        // ORDENADOR has a residual value of 1200 over a base of 1000, which gives the negative
        // amounts of the sheet, and its activity type Z has no code there. ESTANTERIA is inserted
        // last although its entry number is the lowest.
        sql(apl, "INSERT INTO " + apl.table("Bienes Inversion") +
                     " (Codigo, Contador, NumeroAnotacion, Descripcion, Observaciones, TipoBien, TipoActividad, "
                     "Epigrafe, FechaCompra, FechaUtilizacion, ValorCompra, BaseImponible, ValorResidual, IVA, "
                     "CuotaIva, Metodo, PorcentajeAmortizacion, AmortizacionAntes, AmortizacionAnual, "
                     "AmortizacionTotal, SerieFacturaCompra, NumeroFacturaCompra, TipoIdentificacion, CodigoPais, "
                     "NifProveedor, NombreProveedor) VALUES "
                     "('A1', 1, '2', 'FURGONETA', 'MATRICULA 1234', 'EL-Elementos de transporte', 'N', '6519', "
                     "'2023-05-10', '2023-06-01', 20000, 20000, 2000, 21, 4200, 'LI-Lineal', 16, 1500, 2880, 15620, "
                     "'', '45', '02-NIF-IVA', 'ES', 'B12345678', 'CONCESIONARIO'), "
                     "('A1', 2, '10', 'ORDENADOR', 'SERIE 99', 'EP-Equipos', 'Z', '6519', '2024-02-01', "
                     "'2024-02-01', 1000, 1000, 1200, 21, 210, 'LI-Lineal', 25, 0, 250, 750, '', '', '', 'ES', '', ''), "
                     "('A1', 3, '1', 'ESTANTERIA', '', 'MO-Mobiliario', 'E', '6519', '2022-01-01', '2022-01-01', "
                     "500, 500, 0, 21, 105, 'LI-Lineal', 10, 100, 50, 350, 'F', '3', '', 'ES', '', '')");
        abrirContribuyentes();
        mnt::ponerBasesDatosMnt({&gen, &apl, &shell::RsContribuyentes, nullptr});
    }
    // The presenter of the report test holds references to that test's locals, so it is taken out
    // first.
    void TearDown() override {
        listados::ponerPresentadorListados(nullptr);
        EntornoListados::TearDown();
    }
};

TEST_F(BienesInversionTest, InformeEnOrdenNumericoConSusSumas) {
    std::vector<QString> textos;
    report::Document doc;
    // With a presenter set, the report comes here and not to a preview window. The print time is
    // fixed so that the text dump does not change with the clock.
    listados::ponerPresentadorListados([&](report::Report& r) {
        report::LayoutOptions o;
        o.printTime = QDateTime(QDate(2024, 4, 2), QTime(10, 0));
        doc = report::layOut(r, o);
        textos.push_back(report::textDump(doc));
        EXPECT_EQ(r.caption(), "Listado Bienes de Inversión");
    });
    // An unknown code is passed over; B2 has no goods.
    guion.esperarMensaje("No existen Bienes de Inversión del código seleccionado.");
    listados::ListadoBienesInversionCodigos("ZZ;B2;A1");
    EXPECT_EQ(guion.pendientes(), 0);
    ASSERT_EQ(textos.size(), 1u);
    const QString& t = textos[0];
    // Three of the amounts are sums over the goods: 20000 + 1000 + 500 = 21500, the residuals 2000
    // + 1200 + 0 = 3200, and AmortizacionTotal 15620 + 750 + 350 = 16720. The fourth is FURGONETA
    // alone, 1500 + 2880 = 4380.
    for (const char* e : {"Bienes de Inversión", "Listado Libro Registro", "Ejercicio 2024", "12345678Z",
                          "GARCIA LOPEZ ANA", "Nº Anota.", "A. Acumulada", "10-05-2023", "21.500,00", "3.200,00",
                          "4.380,00", "16.720,00"})
        EXPECT_TRUE(t.contains(QString::fromUtf8(e))) << e << "\n" << t.toStdString();
    // By number the order is 1, 2, 10; as text it would be 1, 10, 2 and ORDENADOR would come
    // before FURGONETA.
    const qsizetype uno = t.indexOf("ESTANTERIA"), dos = t.indexOf("FURGONETA"), diez = t.indexOf("ORDENADOR");
    EXPECT_LT(uno, dos);
    EXPECT_LT(dos, diez);
    const QString carpeta = QCoreApplication::applicationDirPath() + "/capturas";
    QDir().mkpath(carpeta);
    EXPECT_TRUE(report::renderPage(doc, 0, 110).save(carpeta + "/bienes_inversion.png", "PNG"));
}

// While it lives, a file URL opened through QDesktopServices goes to abrir and no outside program
// starts. The workbook is read at that moment, so hoja stays empty if nothing was opened and holds
// the last one if several were.
class Lector : public QObject {
    Q_OBJECT
public:
    Lector() { QDesktopServices::setUrlHandler("file", this, "abrir"); }
    ~Lector() override { QDesktopServices::unsetUrlHandler("file"); }
    QStringList abiertos;
    std::optional<XlsxLeido> hoja;
public slots:
    void abrir(const QUrl& url) {
        abiertos << url.toLocalFile();
        hoja = leerXlsx(url.toLocalFile());
    }
};

TEST_F(BienesInversionTest, LibroDeLaHojaDeLaAgencia) {
    QTemporaryDir carpeta;
    ASSERT_TRUE(carpeta.isValid());
    // The export writes to the folder kept under this key, so its files go away with carpeta.
    shell::GrabarIni(shell::FicheroIni, "General", "PathInternet", carpeta.path());
    Lector lector;
    guion.esperarMensaje("Se generará el fichero:  202412345678ZWGARCIALOPEZANA");
    listados::ListadoBienesInversion_XLS("A1");
    EXPECT_EQ(guion.pendientes(), 0);
    EXPECT_EQ(guion.mostrados().back().titulo, "");
    ASSERT_EQ(lector.abiertos, QStringList{carpeta.path() + "/202412345678ZWGARCIALOPEZANA.xlsx"});
    ASSERT_TRUE(lector.hoja);
    const XlsxLeido& x = *lector.hoja;
    EXPECT_EQ(x.hojas, QStringList{"BIENES-INVERSIÓN"});
    EXPECT_EQ(x.valor("A1"), "Autoliquidación");
    EXPECT_TRUE(x.combinadas.contains("A1:B1"));
    EXPECT_TRUE(x.combinadas.contains("E1:E2"));
    EXPECT_TRUE(x.combinadas.contains("AI1:AK1"));
    EXPECT_EQ(x.valor("M2"), "Acumulada al Inicio");
    EXPECT_EQ(x.valor("H1"), "Fecha Inicio");
    EXPECT_EQ(x.valor("H2"), "Utilización");
    // The caption of H is split over two cells that are not merged, so there must be no line
    // between them.
    EXPECT_EQ(x.borde("H1").abajo, "");
    EXPECT_EQ(x.borde("H2").abajo, "thin");
    EXPECT_TRUE(x.negrita("A2"));
    // The widths asked for, as the file stores them (with the format's padding).
    EXPECT_NEAR(x.anchos.at(7), 40.71, 0.01);  // G
    EXPECT_NEAR(x.anchos.at(4), 16.71, 0.01);  // D
    // The entry numbers in text order.
    EXPECT_EQ(x.valor("T3"), "1");
    // Text order puts 10 before 2, unlike the report. Row 3 is therefore ESTANTERIA, row 4
    // ORDENADOR and row 5 FURGONETA in the checks below.
    EXPECT_EQ(x.valor("T4"), "10");
    EXPECT_EQ(x.valor("T5"), "2");
    EXPECT_FALSE(x.existe("A6"));
    EXPECT_EQ(x.valor("A3"), "2024");
    EXPECT_EQ(x.celda("A3")->tipo, "s");
    EXPECT_EQ(x.formato("A3"), "@");
    EXPECT_EQ(x.valor("B3"), "0T");
    // Activity type: E 1, N 3, unknown empty.
    EXPECT_EQ(x.valor("C3"), "1");
    EXPECT_EQ(x.valor("C5"), "3");
    EXPECT_EQ(x.valor("C4"), "");
    // Only the code before the dash of "EL-Elementos de transporte" is written; V5 does the same
    // with "02-NIF-IVA".
    EXPECT_EQ(x.valor("E5"), "EL");
    // Residual above the base: J and P negative and red.
    EXPECT_EQ(x.valor("J4"), "-200");
    EXPECT_EQ(x.fuente("J4").color, "FFFF0000");
    // J is base less residual, 1000 - 1200 = -200, and P takes the depreciation from it: -200 - 0
    // - 250 = -450.
    EXPECT_EQ(x.valor("P4"), "-450");
    EXPECT_EQ(x.fuente("P4").color, "FFFF0000");
    EXPECT_NE(x.fuente("J5").color, "FFFF0000");
    EXPECT_EQ(x.valor("O5"), "4380");
    // P is worked out, not copied: 20000 - 2000 - 4380 = 13620, while the stored AmortizacionTotal
    // is 15620.
    EXPECT_EQ(x.valor("P5"), "13620");
    // Invoice of the supplier: series and number, "45" alone, nothing for neither.
    EXPECT_EQ(x.valor("R3"), "F-3");
    EXPECT_EQ(x.valor("R5"), "45");
    EXPECT_EQ(x.valor("R4"), "");
    EXPECT_EQ(x.valor("V5"), "02");
    EXPECT_EQ(x.formato("H5"), "dd/mm/yyyy");
    EXPECT_EQ(x.fuente("A3").tamano, 8);
}

TEST_F(BienesInversionTest, SinBienesSoloLasCabecerasYCancelarNoTocaElFichero) {
    QTemporaryDir carpeta;
    ASSERT_TRUE(carpeta.isValid());
    shell::GrabarIni(shell::FicheroIni, "General", "PathInternet", carpeta.path());
    const QString ruta = carpeta.path() + "/202487654321XWOTROSEGUNDOLUIS.xlsx";
    {
        // The block ends this reader, and with it its handler, before the second run gets a reader
        // of its own with an empty list.
        Lector lector;
        guion.esperarMensaje("Se generará el fichero:  202487654321XWOTROSEGUNDOLUIS");
        listados::ListadoBienesInversion_XLS("B2");
        ASSERT_TRUE(lector.hoja);
        EXPECT_TRUE(lector.hoja->existe("A1"));
        EXPECT_TRUE(lector.hoja->existe("A2"));
        EXPECT_FALSE(lector.hoja->existe("A3"));
    }
    QFile f(ruta);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Kept to compare: a cancelled run must neither rewrite nor remove the file.
    const QByteArray antes = f.readAll();
    f.close();
    Lector lector;
    guion.esperarMensaje("Se generará el fichero:", ui::Respuesta::Cancelar);
    listados::ListadoBienesInversion_XLS("B2");
    EXPECT_TRUE(lector.abiertos.isEmpty());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), antes);
}

TEST_F(BienesInversionTest, OpcionDelMenuAlInformeYAlLibro) {
    listados::ConectarListados();
    QString texto;
    // Both actions are queued before the menu call, which does not return until the dialog and the
    // preview are closed. Each one polls for its own window, so the second just waits until the
    // first has let the listing go on.
    alAparecer<mnt::SelecUnCodigo>([](mnt::SelecUnCodigo& d) {
        // The dialog comes up with the workbook chosen; the report needs the box cleared.
        EXPECT_TRUE(d.ChExcel->isChecked());
        d.Cmp[0]->setText("A1");
        d.ChExcel->setChecked(false);
        d.Aceptar();
    });
    alAparecer<report::PreviewWindow>([&](report::PreviewWindow& v) {
        texto = report::textDump(v.document());
        v.reject();
    });
    shell::M_LibrosOficiales(37);
    EXPECT_TRUE(texto.contains("FURGONETA"));
    QTemporaryDir carpeta;
    ASSERT_TRUE(carpeta.isValid());
    shell::GrabarIni(shell::FicheroIni, "General", "PathInternet", carpeta.path());
    Lector lector;
    // An action serves one window, so the second dialog needs a new one.
    alAparecer<mnt::SelecUnCodigo>([](mnt::SelecUnCodigo& d) {
        d.Cmp[0]->setText("A1");
        d.ChExcel->setChecked(true);
        d.Aceptar();
    });
    guion.esperarMensaje("Se generará el fichero:  202412345678ZW");
    shell::M_LibrosOficiales(37);
    ASSERT_EQ(lector.abiertos.size(), 1);
    ASSERT_TRUE(lector.hoja);
    EXPECT_EQ(lector.hoja->valor("G3"), "ESTANTERIA");
    EXPECT_EQ(guion.pendientes(), 0);
}

}  // namespace
}  // namespace tesmira::pruebas

#include "bienes_inversion_test.moc"
