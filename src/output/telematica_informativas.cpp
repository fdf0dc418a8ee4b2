/*
 * Builds the files of 180, 190, 347 and 349 by placing whole form pages into blank buffers and
 * cutting each buffer into 500-character records. The model's table entry drives both the loading
 * of the layout and the cutting, so section, buffer length and slot count stay in step. Records
 * are collected in a local list first and go to the import module only after every page has been
 * placed. The print entry then copies the written file from the temporary folder to its
 * destination and either reports the end or hands it over.
 */
#include "output/telematica_informativas.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

#include "import/registros500.h"
#include "maintenance/consultas.h"
#include "output/escritores.h"
#include "output/fichero_telematico.h"
#include "platform/db/basedatos.h"
#include "platform/ui/dialogos.h"
#include "shell/ajustes.h"
#include "shell/errores.h"
#include "shell/principal.h"

namespace tesmira::output {

namespace {

const QString kModulo = QStringLiteral("Rutinas Impreso");
const QString kRutina = QStringLiteral("PDFImprime32");
constexpr int kRegistro = 500;

}  // namespace

// A result of 0 means the page gives no type 2 record: the declarant page and any number outside
// the form. In 349 page 7 is the declarant's, so pages 1 to 4 give 15 slots and pages 5 and 6 give
// 10.
int ModeloInformativo::ranuras(int pagina) const {
    if (pagina == paginaDeclarante || pagina < 1 || pagina > paginas) return 0;
    if (modelo == QLatin1String("180")) return 4;
    if (modelo == QLatin1String("190")) return 3;
    if (modelo == QLatin1String("347")) return 4;
    return pagina <= 4 ? 15 : 10;  // 349: operators, then corrections
}

// The table is static, so the pointer stays valid after the call and the caller does not own it.
// The last two numbers of a row are the blank test: 36 and 40 cover positions 36 to 75, 78 and 15
// cover positions 78 to 92.
const ModeloInformativo* ModeloInformativoDe(const QString& modelo) {
    // Page counts as the forms have them; the declarant's page is the last.
    static const ModeloInformativo kModelos[] = {
        {QStringLiteral("180"), 11, 11, 0, 36, 40},
        {QStringLiteral("190"), 35, 35, 35, 36, 40},
        {QStringLiteral("347"), 33, 33, 31, 36, 40},
        {QStringLiteral("349"), 7, 7, 0, 78, 15},
    };
    for (const ModeloInformativo& m : kModelos)
        if (m.modelo == modelo) return &m;
    return nullptr;
}

std::vector<PaginaDiseno> PaginasInformativa(const ModeloInformativo& m) {
    std::vector<PaginaDiseno> r;
    for (int p = 1; p <= m.paginas; ++p) {
        // The limit itself is excluded: in 347 the value 31 sends pages 1 to 30 to section 1,
        // while 31, 32 and 33 read their own.
        const int seccion = p < m.seccionUnicaHasta ? 1 : p;
        const int ranuras = m.ranuras(p);
        // The declarant page has no slots but still needs room for one record, hence 500; a 190
        // detail page gets 3 x 500 = 1500. RegistrosInformativa sizes its buffers by the same
        // rule, so the two must change together.
        r.push_back({seccion, (ranuras == 0 ? 1 : ranuras) * kRegistro});
    }
    return r;
}

namespace {

// Places every field of a page into its buffer; false after a placement error.
bool colocarPagina(ColocadorCampos& c, const TablaDiseno& tabla, int pagina, QString& buffer, int& marca,
                   const QString& modelo, int modo) {
    marca = 0;
    // A row with Marca 0 ends the page's list, and the row count bounds a table that has none.
    // Rows with no start position or with Omitir set are passed over without ending the loop.
    for (int i = 0; i < tabla.filas() && tabla(i, pagina).Marca != 0; ++i) {
        const CampoDiseno& d = tabla(i, pagina);
        if (d.Inicio == 0 || d.Omitir != 0) continue;
        if (!c.ColocarCamposRegistro(pagina, i, buffer, marca, QStringLiteral("0.000"), modelo, modo)) return false;
    }
    return true;
}

bool enBlanco(QStringView t) {
    for (QChar ch : t)
        if (ch != QLatin1Char(' ')) return false;
    return true;
}

}  // namespace

bool RegistrosInformativa(const ModeloInformativo& m, TablaDiseno& tabla, const EntornoColocacion& entorno, int modo,
                          std::vector<QString>& registros, bool& declarante) {
    registros.clear();
    declarante = false;
    const QString cabecera = m.modelo + shell::Ejercicio4();
    ColocadorCampos c(tabla, entorno);
    int marca = 0;

    QString tipo1(kRegistro, QLatin1Char(' '));
    if (!colocarPagina(c, tabla, m.paginaDeclarante, tipo1, marca, m.modelo, modo)) return false;
    // Done after placement, so it overwrites whatever the layout put in positions 1 to 8. The new
    // text must be exactly 8 characters (1 for the type, 3 for the model, 4 left for the year), or
    // the rest of the record would shift.
    tipo1.replace(0, 8, QStringLiteral("1") + cabecera);
    tipo1[57] = QLatin1Char('T');
    // The record is added only if placement left a nonzero mark, but the NIF letter at position 9
    // is read below either way.
    if (marca != 0) registros.push_back(tipo1);
    // An "H" declarant (a community of property or the like) files no quarterly split.
    if (m.modelo == QLatin1String("190") || m.modelo == QLatin1String("347"))
        declarante = tipo1.at(8) == QLatin1Char('H');

    for (int p = 1; p <= m.paginas; ++p) {
        const int ranuras = m.ranuras(p);
        if (ranuras == 0) continue;
        QString buffer(ranuras * kRegistro, QLatin1Char(' '));
        if (!colocarPagina(c, tabla, p, buffer, marca, m.modelo, modo)) return false;
        for (int k = 0; k < ranuras; ++k) {
            QString r = buffer.mid(k * kRegistro, kRegistro);
            // pruebaInicio counts from 1, hence the subtraction. A slot blank in this range is
            // dropped even if it holds amounts, and the loop goes on, so a gap does not hide the
            // entries after it.
            if (enBlanco(QStringView(r).mid(m.pruebaInicio - 1, m.pruebaLongitud))) continue;
            r.replace(0, 8, QStringLiteral("2") + cabecera);
            if (m.modelo == QLatin1String("347")) {
                // Pages 31 and 32 reach this branch; page 33 is the declarant's and was skipped
                // above.
                if (p >= 31) {
                    r[75] = QLatin1Char('I');
                } else {
                    r[75] = QLatin1Char('D');
                    // Index 280 is position 281. An "H" declarant zeroes the quarterly fields of
                    // every "D" record, an X just those of its own: positions 137-151, 169-183,
                    // 201-215 and 233-247.
                    if (declarante || r.at(280) == QLatin1Char('X'))
                        for (int desde : {137, 169, 201, 233}) r.replace(desde - 1, 15, QString(15, QLatin1Char('0')));
                }
            }
            registros.push_back(r);
        }
    }
    return true;
}

bool GrabarInformativa(const QString& modelo, const EntornoColocacion& entorno, int modo, const QString& carpeta,
                       bool& declarante) {
    declarante = false;
    const ModeloInformativo* m = ModeloInformativoDe(modelo);
    if (!m) return false;
    const QString ruta = carpeta + modelo + QStringLiteral(".LAS");
    // A file of an earlier run never stands for this one.
    if (shell::Reintentando(kModulo, kRutina, ruta, [&] {
            if (QFile::exists(ruta) && !QFile::remove(ruta))
                throw shell::ErrorApl(shell::kErrPermisoDenegado, QStringLiteral("No se puede sustituir ") + ruta);
        }) != shell::kHecho)
        return false;

    CargaDiseno carga;
    // A faulty layout is thrown here to be reported like other errors; a missing one leaves the
    // lambda normally and gets its own message below.
    const int cargado = shell::Reintentando(kModulo, kRutina, std::nullopt, [&] {
        carga = CargarDisenoPdf(modelo, QString(), PaginasInformativa(*m), kUltimaFilaDisenoInformativas);
        if (carga.estado == CargaDiseno::Estado::Erroneo)
            throw shell::ErrorApl(shell::kErrFicheroNoEncontrado, carga.error);
    });
    if (cargado != shell::kHecho) return false;
    if (carga.estado == CargaDiseno::Estado::FaltaFichero) {
        ui::informar(QStringLiteral("Faltan ficheros necesarios para efectuar el listado.\r\rReinstale la última "
                                    "versión de la aplicación."),
                     shell::Principal::tituloPrograma(), ui::Icono::Exclamacion);
        return false;
    }

    std::vector<QString> registros;
    if (!RegistrosInformativa(*m, carga.tabla, entorno, modo, registros, declarante)) return false;
    import::ListaRegistros500().Dimensionar();
    // The write call below receives just a path, so the records have to reach it through the
    // import module's shared list, which is dimensioned before this loop.
    for (QString& r : registros) import::NormalizarRegistro500(r);
    return shell::Reintentando(kModulo, kRutina, ruta, [&] {
               // An empty text means the file was written; any other text becomes the error that
               // is reported.
               if (const QString fallo = import::EscribirRegistros500(ruta); !fallo.isEmpty())
                   throw shell::ErrorApl(shell::kErrAccesoRuta, fallo);
           }) == shell::kHecho;
}

namespace {

}  // namespace

void PDFImprime32(const QString& modelo, const QString&, const QString&, int& modo, int boton, EstadoImprimir& estado) {
    const QString temporal = shell::DirectorioTemporal();
    bool declarante = false;
    if (!GrabarInformativa(modelo, EntornoDeImprimir(estado), modo, temporal, declarante)) return;

    const QString destino = CarpetaSalida() + estado.Cmp[0].trimmed();
    if (!CopiarFicheroTelematico(temporal + modelo + QStringLiteral(".LAS"), destino, kModulo, kRutina)) return;

    // Mode 4 stops here unless button 2 was pressed; mode 0 goes on to ConectarAEAT with either
    // button.
    if (modo == 4 && boton != 2) {
        ui::informar(QStringLiteral("El proceso de grabación ha terminado."), QStringLiteral("Información"));
        return;
    }
    // Changed only after the file is built, so placement still worked with mode 0. The caller sees
    // the 9, since modo is a reference.
    if (modo == 0 && declarante) modo = 9;
    EntregaAEAT e;
    e.fichero = destino;
    e.modelo = modelo;
    e.modo = modo;
    if (!ConectarAEAT(e, estado)) ui::informar(MensajeNoDisponible(), QStringLiteral("Información"));
}

void ConectarTelematicaInformativas() {
    ConectarEscritor(QString::fromLatin1(escritor::PDFImprime32),
                     {QStringLiteral("180"), QStringLiteral("190"), QStringLiteral("347"), QStringLiteral("349")},
                     [](const LlamadaEscritor& l, EstadoImprimir& e) {
                         // The call data is const and PDFImprime32 may change its mode, so a local
                         // copy takes the change and is dropped afterwards.
                         int modo = l.modo;
                         PDFImprime32(l.modelo, l.periodo, l.copia, modo, l.boton, e);
                     });
}

}  // namespace tesmira::output
