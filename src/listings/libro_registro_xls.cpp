/*
 * Writes the book rows of the latest listing run to an .xlsx workbook, in one layout for income
 * and another for expenses. ListadoLibroRegistroIG_XLS picks file letter, sheet name and layout;
 * LibroXlsNombrado names the file, asks the user, opens the workbook and calls back for the cells;
 * EscritorHoja then draws the headings and turns each row into cells by way of FilaHoja. The
 * layouts are data tables, so a column is moved or reformatted there and not in the writer. The
 * rows are read from the scratch table, which the listing must have filled before.
 */
#include "listings/libro_registro_xls.h"

#include <cmath>
#include <vector>

#include <QDir>
#include <QFileInfo>
#include <QTemporaryFile>

#include "listings/entorno_qor.h"
#include "listings/libro_registro.h"
#include "maintenance/consultas.h"
#include "platform/system/carpetas.h"
#include "platform/system/escritorio.h"
#include "platform/ui/cursor_espera.h"
#include "platform/ui/dialogos.h"
#include "shell/ajustes.h"
#include "shell/arranque.h"
#include "shell/bases_datos.h"
#include "shell/errores.h"
#include "shell/reformatear.h"
#include "shell/utilidades.h"

namespace tesmira::listados {

namespace {

using office::AlineacionH;
using office::EstiloCelda;

// ---------------------------------------------------------------- sheet tables

// What a data cell shows, worked out from its row.
enum class Dato {
    // One value can feed several columns: Base fills both the computable amount and the taxable
    // base, and in the expenses sheet CuotaIva fills both the tax borne and the deductible tax. A
    // new enumerator needs its case in EscritorHoja::valor.
    Ejercicio, Periodo, CodigoAct, TipoAct, Epigrafe, TipoFactura, Clave, Base, FechaExpedicion, FechaOperacion,
    Serie, NumeroFactura, SerieNumero, TextoVacio, Registro, TipoIdentificacion, Pais, Nif, Nombre,
    ClaveOperacionCaja, ClaveOperacion01, Importe, PorcentajeIva, CuotaIva, PorcentajeEq, CuotaEq, TipoRetencion,
    ImporteRetencion
};

// Negativo looks at the number in the cell itself, CuotaIvaNegativa at the VAT amount of the same
// row, whatever the cell holds.
enum class Rojo { Nunca, Negativo, CuotaIvaNegativa };

// One data column of a sheet. `formato` is more than display: the exact format "0" also makes the
// writer store numeric text as a number.
struct ColumnaLibro {
    const char* columna;
    Dato dato;
    const char* formato;
    AlineacionH alineacion;
    Rojo rojo = Rojo::Nunca;
};

// A heading caption: one column split over rows 1 and 2, or a group caption
// merged over its columns in row 1 with the columns' own captions in row 2.
struct Rotulo {
    // Equal `desde` and `hasta` mean a single column. fila2 must hold one caption for each column
    // from `desde` to `hasta`, because marco indexes it by the distance from `desde` without a
    // check: "C" to "E" needs three.
    const char* desde;
    const char* hasta;
    const char* fila1;
    std::vector<const char*> fila2;
};

// Width for one column; columns without an entry are left at the workbook's own width.
struct Ancho {
    const char* columna;
    double ancho;
};

// Layout of one sheet. `rutina` is the name given to the retry handling of its rows, and `lado`
// decides whether the income or the expense concept keys are loaded.
struct DisenoHoja {
    const char* rutina;
    const char* lado;  // of the concept keys
    const char* ultima;
    std::vector<Ancho> anchos;
    std::vector<Rotulo> rotulos;
    std::vector<ColumnaLibro> columnas;
};

constexpr auto C = AlineacionH::Centro;
constexpr auto D = AlineacionH::Derecha;
constexpr auto G = AlineacionH::General;
// The sections of a number format stand for positive, negative and zero. Zero shows as 0.00 with
// kImporte and as an empty-looking cell with kImporteOVacio, since # prints no digit for it; the
// stored value is 0 in both.
const char* const kImporte = "#,##0.00;-#,##0.00;0.00";
const char* const kImporteOVacio = "#,##0.00;-#,##0.00;#";
// Spreadsheet notation, where mm beside days and years is the month. Qt reads mm as minutes, so
// FilaHoja::leer converts it before formatting a date.
const char* const kFecha = "dd/mm/yyyy";

// Layout of the income sheet, built on the first call and kept for the program's life, so the
// reference stays valid. Columns M, S, T, AA to AD and AG have a heading but no data entry: they
// get the row's style and stay empty.
const DisenoHoja& disenoEmitidas() {
    static const DisenoHoja d{
        "ListadoLibroRegistroIG_XLS_CeldasE()", "I", "AG",
        {{"C", 5}, {"D", 5}, {"L", 15}, {"M", 18}, {"Q", 35}, {"AC", 12}, {"AD", 25}, {"AE", 15}, {"AF", 15}, {"AG", 18}},
        {{"A", "B", "Autoliquidación", {"Ejercicio", "Periodo"}},
         {"C", "E", "Actividad", {"Código", "Tipo", "Epígrafe IAE"}},
         {"F", "F", "Tipo", {"Factura"}},
         {"G", "G", "Concepto de", {"Ingreso"}},
         {"H", "H", "Ingreso", {"Computable"}},
         {"I", "I", "Fecha", {"Expedición"}},
         {"J", "J", "Fecha", {"Operación"}},
         {"K", "M", "Identificación de la Factura", {"Serie", "Número", "Número-Final"}},
         {"N", "P", "NIF Destinatario", {"Tipo", "Código País", "Identificación"}},
         {"Q", "Q", "Nombre", {"Destinatario"}},
         {"R", "R", "Clave de", {"Operación"}},
         {"S", "S", "Calificación", {"de Operación"}},
         {"T", "T", "Operación", {"Exenta"}},
         {"U", "U", "Total", {"Factura"}},
         {"V", "V", "Base", {"Imponible"}},
         {"W", "W", "Tipo", {"de IVA"}},
         {"X", "X", "Cuota IVA", {"Repercutida"}},
         {"Y", "Y", "Tipo de", {"Recargo Eq."}},
         {"Z", "Z", "Cuota", {"Recargo Eq."}},
         {"AA", "AD", "Cobro (Oper. Criterio de Caja de IVA y/o artículo 7.2.1º de RIRPF)",
          {"Fecha", "Importe", "Medio Utilizado", "Identificación Medio Utilizado"}},
         {"AE", "AE", "Tipo", {"Retención IRPF"}},
         {"AF", "AF", "Importe", {"Retenido IRPF"}},
         {"AG", "AG", "Registro Acuerdo", {"Facturación"}}},
        {{"A", Dato::Ejercicio, "@", C},
         {"B", Dato::Periodo, "@", C},
         {"C", Dato::CodigoAct, "0", C},
         {"D", Dato::TipoAct, "0", C},
         {"E", Dato::Epigrafe, "0", C},
         {"F", Dato::TipoFactura, "@", C},
         {"G", Dato::Clave, "@", C},
         {"H", Dato::Base, kImporte, D, Rojo::Negativo},
         {"I", Dato::FechaExpedicion, kFecha, C},
         {"J", Dato::FechaOperacion, kFecha, C},
         {"K", Dato::Serie, "@", G},
         {"L", Dato::NumeroFactura, "@", D},
         {"N", Dato::TipoIdentificacion, "@", C},
         {"O", Dato::Pais, "@", C},
         {"P", Dato::Nif, "@", G},
         {"Q", Dato::Nombre, "@", G},
         {"R", Dato::ClaveOperacionCaja, "@", C},
         {"U", Dato::Importe, kImporte, D, Rojo::Negativo},
         {"V", Dato::Base, kImporte, D, Rojo::Negativo},
         {"W", Dato::PorcentajeIva, "0.00", D},
         {"X", Dato::CuotaIva, kImporte, D, Rojo::Negativo},
         {"Y", Dato::PorcentajeEq, "0.00;-0.00;#", D},
         {"Z", Dato::CuotaEq, kImporteOVacio, D, Rojo::CuotaIvaNegativa},
         {"AE", Dato::TipoRetencion, "0.00;-0.00;#", D},
         {"AF", Dato::ImporteRetencion, kImporteOVacio, D, Rojo::Negativo}}};
    return d;
}

// Layout of the expenses sheet. Columns M, U to Y, AG to AJ and AM have a heading but no data
// entry, while L and O are written as empty text. Serie and number share column K here, where the
// income sheet splits them over K and L.
const DisenoHoja& disenoRecibidas() {
    static const DisenoHoja d{
        "ListadoLibroRegistroIG_XLS_CeldasR()", "G", "AM",
        {{"C", 5}, {"D", 5}, {"K", 18}, {"L", 18}, {"O", 18}, {"P", 5}, {"R", 15}, {"S", 35}, {"AI", 11}, {"AJ", 25},
         {"AK", 15}, {"AL", 15}, {"AM", 18}},
        {{"A", "B", "Autoliquidación", {"Ejercicio", "Periodo"}},
         {"C", "E", "Actividad", {"Código", "Tipo", "Epígrafe IAE"}},
         {"F", "F", "Tipo", {"Factura"}},
         {"G", "G", "Concepto de", {"Gasto"}},
         {"H", "H", "Gasto", {"Deducible"}},
         {"I", "I", "Fecha", {"Expedición"}},
         {"J", "J", "Fecha", {"Operación"}},
         {"K", "L", "Identificación de la Factura", {"(Serie-Número)", "Número-Final"}},
         {"M", "M", "Fecha", {"Recepción"}},
         {"N", "N", "Número", {"Recepción"}},
         {"O", "O", "Número", {"Recepción Final"}},
         {"P", "R", "NIF Expedidor", {"Tipo", "Código País", "Identificación"}},
         {"S", "S", "Nombre", {"Expedidor"}},
         {"T", "T", "Clave de", {"Operación"}},
         {"U", "U", "Bien de", {"Inversión"}},
         {"V", "V", "Inversión del", {"Sujeto Pasivo"}},
         {"W", "W", "Ded. Periodo", {"Posterior"}},
         {"X", "Y", "Periodo Deducción", {"Ejercicio", "Periodo"}},
         {"Z", "Z", "Total", {"Factura"}},
         {"AA", "AA", "Base", {"Imponible"}},
         {"AB", "AB", "Tipo", {"de IVA"}},
         {"AC", "AC", "Cuota IVA", {"Soportado"}},
         {"AD", "AD", "Cuota", {"Deducible"}},
         {"AE", "AE", "Tipo de", {"Recargo Eq."}},
         {"AF", "AF", "Cuota", {"Recargo Eq."}},
         {"AG", "AJ", "Pago (Oper. Criterio de Caja IVA y/o artículo 7.2.1º del Reglamento IRPF)",
          {"Fecha", "Importe", "Medio Utilizado", "Identificación Medio Utilizado"}},
         {"AK", "AK", "Tipo", {"Retención IRPF"}},
         {"AL", "AL", "Importe", {"Retenido IRPF"}},
         {"AM", "AM", "Registro Acuerdo", {"Facturación"}}},
        {{"A", Dato::Ejercicio, "@", C},
         {"B", Dato::Periodo, "@", C},
         {"C", Dato::CodigoAct, "0", C},
         {"D", Dato::TipoAct, "0", C},
         {"E", Dato::Epigrafe, "0", C},
         {"F", Dato::TipoFactura, "@", C},
         {"G", Dato::Clave, "@", C},
         {"H", Dato::Base, kImporte, D, Rojo::Negativo},
         {"I", Dato::FechaExpedicion, kFecha, C},
         {"J", Dato::FechaOperacion, kFecha, C},
         {"K", Dato::SerieNumero, "@", G},
         {"L", Dato::TextoVacio, "@", D},
         {"N", Dato::Registro, "@", C},
         {"O", Dato::TextoVacio, "@", D},
         {"P", Dato::TipoIdentificacion, "@", C},
         {"Q", Dato::Pais, "@", C},
         {"R", Dato::Nif, "@", G},
         {"S", Dato::Nombre, "@", G},
         {"T", Dato::ClaveOperacion01, "@", C},
         {"Z", Dato::Importe, kImporte, D, Rojo::Negativo},
         {"AA", Dato::Base, kImporte, D, Rojo::Negativo},
         {"AB", Dato::PorcentajeIva, "0.00", D},
         {"AC", Dato::CuotaIva, "###0.00;-###0.00;0.00", D, Rojo::Negativo},
         {"AD", Dato::CuotaIva, "###0.00;-###0.00;0.00", D, Rojo::Negativo},
         {"AE", Dato::PorcentajeEq, "0.00;0.00;#", D},
         {"AF", Dato::CuotaEq, kImporteOVacio, D, Rojo::CuotaIvaNegativa},
         {"AK", Dato::TipoRetencion, "0.00;-0.00;#", D},
         {"AL", Dato::ImporteRetencion, kImporteOVacio, D, Rojo::Negativo}}};
    return d;
}

// "A" → 0, "AG" → 32.
int indiceColumna(const char* letras) {
    // Base 26 with digits 1 to 26 and no zero: for "AG", A gives 1, then 1 * 26 + 7 = 33, and
    // taking 1 away gives the zero-based 32. The letters must be upper case.
    int n = 0;
    for (const char* p = letras; *p; ++p) n = n * 26 + (*p - 'A' + 1);
    return n - 1;
}

const QString kRutinaXls = QStringLiteral("ListadoLibroRegistroIG_XLS()");
const QString kFuente = QStringLiteral("Arial");
constexpr double kTamano = 8;
// The sheet's red, 255 as the automation gives it (blue-green-red).
const QColor kRojo(0xFF, 0x00, 0x00);
// Exclusive upper limit, 8.99, for the equivalence surcharge rate: a rate that reaches it is left
// out of the sheet.
const Moneda kLimiteRecargo = Moneda::desdeCentimos(899);

// A failure the writer reports when it gives up.
struct FalloLibro : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// ---------------------------------------------------------------- the rows

struct ColumnasRegistro {
    // Positions of the fields in the recordset, looked up by name once per sheet so that each row
    // can be read by number. A table kept from an older run may hold its columns in another order,
    // so ColumnaLibro cannot be used for this.
    int fecha, fechaFactura, numero, serie, numeroFactura, nif, nombre, importe, base, porcentajeIva, cuotaIva,
        porcentajeEq, cuotaEq, retencion, fechaCobro, pais, numConcepto, totalBI;
    explicit ColumnasRegistro(const db::Recordset& rs) {
        auto at = [&](const char* n) {
            const int i = rs.fieldIndex(QString::fromLatin1(n));
            // A missing field stops the sheet before its first data row, with the field's name in
            // the error.
            if (i < 0)
                throw db::DbError(db::err::kItemNotFound, QStringLiteral("No existe el campo ") + QString::fromLatin1(n),
                                  QString::fromLatin1(n));
            return i;
        };
        fecha = at("Fecha");
        fechaFactura = at("FechaFactura");
        numero = at("Numero");
        serie = at("SerieFactura");
        numeroFactura = at("NumeroFactura");
        nif = at("NifClienteProveedor");
        nombre = at("NombreClienteProveedor");
        importe = at("ImporteFactura");
        base = at("BaseImponible");
        porcentajeIva = at("PorcentajeIva");
        cuotaIva = at("CuotaIva");
        porcentajeEq = at("PorcentajeEquiva");
        cuotaEq = at("CuotaEquivalencia");
        retencion = at("Retencion");
        fechaCobro = at("FechaCobroCriterioCaja");
        pais = at("CodigoPais");
        numConcepto = at("NumConcepto");
        totalBI = at("TotalBI");
    }
};

// A cell's content: nothing, a text, a number or a date.
struct Valor {
    // Nada and an empty Texto are different results: for Nada the cell is not written at all and
    // shows the row's style, while an empty text is written with the column's own format and
    // alignment.
    enum class Tipo { Nada, Texto, Numero, Fecha } tipo = Tipo::Nada;
    QString texto;
    double numero = 0;
    QDate fecha;
    static Valor deTexto(QString t) { return {Tipo::Texto, std::move(t), 0, {}}; }
    static Valor deNumero(double n) { return {Tipo::Numero, {}, n, {}}; }
    static Valor deFecha(QDate f) { return {Tipo::Fecha, {}, 0, f}; }
};

// Amounts and percentages pass through here on their way to a number cell, so that they reach the
// sheet with no more than two decimals.
double cent(Moneda m) { return m.aCentimos().aDouble(); }

// A Null becomes an invalid QDate, which the callers test with isValid().
QDate fechaDe(const db::Value& v) { return v.isNull() ? QDate() : v.toDate(); }

// Integer division groups the months by three: May gives (5 - 1) / 3 + 1 = 2, so "2T", and
// December gives 11 / 3 + 1 = 4, so "4T". The date must be valid.
QString trimestre(const QDate& d) {
    return QString::number((d.month() - 1) / 3 + 1) + QLatin1Char('T');
}

// One data row of either sheet, the common rules applied.
struct FilaHoja {
    // These values are worked out once by leer because several cells need them or they follow a
    // rule; plain columns are read through moneda and texto when their cell is written.
    Valor ejercicio, periodo, fechaOperacion;
    QDate fechaFactura;
    QString nif, pais, clave;
    Moneda base, cuotaIva;
    RetencionLinea retencion;
    // Borrowed pointers: the row can be used while the recordset is open and still stands on the
    // record that leer saw.
    const db::Recordset* rs = nullptr;
    const ColumnasRegistro* c = nullptr;

    Moneda moneda(int i) const { return rs->value(i).toMoneda(); }
    QString texto(int i) const { return rs->value(i).toString(); }

    void leer(const db::Recordset& r, const ColumnasRegistro& col, const ClavesConceptos& claves) {
        rs = &r;
        c = &col;
        // The same object serves row after row, so these are cleared first; otherwise a row
        // without an invoice date would show the year and quarter of the one before.
        ejercicio = periodo = fechaOperacion = {};
        fechaFactura = fechaDe(r.value(col.fechaFactura));
        if (fechaFactura.isValid()) {
            QDate referencia = fechaFactura;
            const QDate fecha = fechaDe(r.value(col.fecha));
            const QString formato = QString::fromLatin1(kFecha).replace(QLatin1String("mm"), QLatin1String("MM"));
            // Compared as formatted text, so a time of day makes no difference. An invalid `fecha`
            // formats as empty text and also enters here, but then the operation date stays empty
            // and the invoice date remains the reference. Invoice 30/03 with operation 02/04 gives
            // operation date 02/04 and quarter "2T"; with equal dates the operation cell stays
            // empty.
            if (fecha.toString(formato) != fechaFactura.toString(formato)) {
                fechaOperacion = fecha.isValid() ? Valor::deFecha(fecha) : Valor();
                if (fecha.isValid()) referencia = fecha;
            }
            ejercicio = Valor::deTexto(QString::number(referencia.year()));
            periodo = Valor::deTexto(trimestre(referencia));
        }
        nif = texto(col.nif);
        pais = texto(col.pais).trimmed();
        // A blank country counts as Spain, which also leaves the identification type unwritten, as
        // valor gives it for other countries.
        if (pais.isEmpty()) pais = QStringLiteral("ES");
        // The integer value of "0" + the column: empty is concept 0.
        const int concepto = (QStringLiteral("0") + texto(col.numConcepto).trimmed()).toInt();
        // A number outside the loaded keys gives an empty key instead of reading past the end.
        // Slot 0 is not filled by CargarConceptos, which starts at 1.
        clave = concepto >= 0 && concepto < int(claves.size()) ? claves[size_t(concepto)] : QString();
        base = moneda(col.base);
        cuotaIva = moneda(col.cuotaIva);
        // The retention belongs to the whole invoice while a row may cover just one of its bases,
        // so the row takes its share by base over TotalBI.
        retencion = RepartoRetencion(moneda(col.retencion), base, moneda(col.totalBI));
    }
};

// ---------------------------------------------------------------- the sheet

class EscritorHoja {
public:
    // Keeps references to the export, the layout and the limits, which must outlive the writer.
    // LibroExcel is dereferenced here, so the workbook must exist already; escribirHoja checks
    // that.
    EscritorHoja(ExportacionExcel& excel, const DisenoHoja& diseno, const ResultadoLimites& limites,
                 const QString& hoja)
        : libro_(*excel.LibroExcel), excel_(excel), d_(diseno), limites_(limites), hoja_(hoja) {}

    // Concept keys, activity type and epigraph are loaded first because the rows read them, and
    // marco must create the sheet before filas can write to it.
    void escribir() {
        ProgresoListado progreso;
        if (shell::EnProceso* v = shell::EnProcesoAbierto()) v->setWindowTitle(QStringLiteral("Hoja de Excel"));
        progreso.texto(QStringLiteral("Generando Cabeceras"));
        CargarConceptos(limites_.campo(0), QString::fromLatin1(d_.lado), claves_);
        CargarEpigrafeAct(limites_, tipoAct_, epigrafe_);
        marco();
        filas(progreso);
    }

private:
    // Turns the workbook's true or false into an exception, so a failed write leaves the nested
    // loops at once. The text is taken from the workbook and travels as UTF-8 until
    // LibroXlsNombrado makes it a QString again.
    void comprobar(bool bien) {
        if (!bien) throw FalloLibro(libro_.error().toStdString());
    }

    void marco() {
        comprobar(libro_.nuevaHoja(hoja_));
        // Set as soon as the sheet exists; LibroXlsNombrado reads it to decide whether the
        // workbook still needs a blank sheet.
        excel_.HojaExcel = true;
        libro_.margenes(std::nullopt, 0.0, 20.0, 0.0);
        libro_.apaisado();
        for (const Ancho& a : d_.anchos) comprobar(libro_.anchoColumna(indiceColumna(a.columna), a.ancho));
        EstiloCelda cabecera;
        cabecera.fuente = kFuente;
        cabecera.tamano = kTamano;
        cabecera.negrita = true;
        cabecera.horizontal = AlineacionH::Centro;
        cabecera.bordes = office::Bordes::todos();
        for (const Rotulo& r : d_.rotulos) {
            const int desde = indiceColumna(r.desde), hasta = indiceColumna(r.hasta);
            if (desde == hasta) {
                // One box over both rows: no line between them.
                EstiloCelda arriba = cabecera, abajo = cabecera;
                arriba.bordes.abajo = false;
                abajo.bordes.arriba = false;
                comprobar(libro_.escribir(0, desde, QString::fromUtf8(r.fila1), arriba));
                comprobar(libro_.escribir(1, desde, QString::fromUtf8(r.fila2.front()), abajo));
                continue;
            }
            // A group caption spans its columns in row 1 in bold, and the captions below it are
            // plain. "A" to "B" gives one merged box over indices 0 and 1 and two cells under it.
            comprobar(libro_.combinar(0, desde, 0, hasta, QString::fromUtf8(r.fila1), cabecera));
            EstiloCelda debajo = cabecera;
            debajo.negrita = false;
            for (int c = desde; c <= hasta; ++c)
                comprobar(libro_.escribir(1, c, QString::fromUtf8(r.fila2[size_t(c - desde)]), debajo));
        }
    }

    // A layout column made ready for the row loop: letters already turned into an index and both
    // styles registered, so writing a cell just picks an id.
    struct Celda {
        int columna;
        Dato dato;
        Rojo rojo;
        bool numerico;  // under "0": a text wholly a number goes in as the number
        office::LibroXlsx::IdEstilo normal, rojoId;
    };

    // Works out the columns once per sheet. Each column gets a normal and a red style, equal but
    // for the colour, even where its rule is Nunca, so celda can choose without asking whether the
    // red one exists.
    std::vector<Celda> celdas() {
        std::vector<Celda> v;
        for (const ColumnaLibro& c : d_.columnas) {
            EstiloCelda e;
            e.fuente = kFuente;
            e.tamano = kTamano;
            e.formatoNumero = QString::fromLatin1(c.formato);
            e.horizontal = c.alineacion;
            EstiloCelda r = e;
            r.color = kRojo;
            // The test is on the exact text "0", which just the three activity columns C, D and E
            // use; "0.00" does not count.
            v.push_back({indiceColumna(c.columna), c.dato, c.rojo, e.formatoNumero == u"0", libro_.estilo(e),
                         libro_.estilo(r)});
        }
        return v;
    }

    // Gives the content of one cell from the row last read and the activity data loaded at the
    // start. It writes nothing and leaves colour and number conversion to celda.
    Valor valor(const Celda& celda, const FilaHoja& f) const {
        const ColumnasRegistro& c = *f.c;
        switch (celda.dato) {
        case Dato::Ejercicio: return f.ejercicio;
        case Dato::Periodo: return f.periodo;
        // The activity code follows from the epigraph: "A" when one was found, "B" when it is
        // blank.
        case Dato::CodigoAct: return Valor::deTexto(epigrafe_.trimmed().isEmpty() ? QStringLiteral("B") : QStringLiteral("A"));
        case Dato::TipoAct: return Valor::deTexto(tipoAct_);
        case Dato::Epigrafe: return Valor::deTexto(epigrafe_);
        case Dato::TipoFactura:
            // The invoice type depends on the NIF alone: "F1" when the row has one, "F2" when it
            // is blank.
            return Valor::deTexto(f.nif.trimmed().isEmpty() ? QStringLiteral("F2") : QStringLiteral("F1"));
        case Dato::Clave: return Valor::deTexto(f.clave);
        case Dato::Base: return Valor::deNumero(cent(f.base));
        // A row without invoice date gets a written empty text, whereas the operation date next to
        // it is then left unwritten.
        case Dato::FechaExpedicion: return f.fechaFactura.isValid() ? Valor::deFecha(f.fechaFactura) : Valor::deTexto({});
        case Dato::FechaOperacion: return f.fechaOperacion;
        case Dato::Serie: return Valor::deTexto(f.texto(c.serie));
        case Dato::NumeroFactura: return Valor::deTexto(f.texto(c.numeroFactura));
        case Dato::SerieNumero: return Valor::deTexto(f.texto(c.serie) + f.texto(c.numeroFactura));
        case Dato::TextoVacio: return Valor::deTexto({});
        case Dato::Registro: return Valor::deTexto(f.texto(c.numero));
        case Dato::TipoIdentificacion:
            // With country "ES" the cell is left unwritten; another country gives "04".
            return f.pais != QLatin1String("ES") ? Valor::deTexto(QStringLiteral("04")) : Valor();
        case Dato::Pais: return Valor::deTexto(f.pais);
        case Dato::Nif: return Valor::deTexto(f.nif);
        case Dato::Nombre: return Valor::deTexto(f.texto(c.nombre));
        case Dato::ClaveOperacionCaja:
            // A cash criterion date in the row gives "07", a blank one "01". The expenses sheet
            // does not look at it and uses ClaveOperacion01 throughout.
            return Valor::deTexto(f.texto(c.fechaCobro).trimmed().isEmpty() ? QStringLiteral("01") : QStringLiteral("07"));
        case Dato::ClaveOperacion01: return Valor::deTexto(QStringLiteral("01"));
        case Dato::Importe: return Valor::deNumero(cent(f.moneda(c.importe)));
        case Dato::PorcentajeIva: return Valor::deNumero(cent(f.moneda(c.porcentajeIva)));
        case Dato::CuotaIva: return Valor::deNumero(cent(f.cuotaIva));
        case Dato::PorcentajeEq: {
            const db::Value v = f.rs->value(c.porcentajeEq);
            // The limit is exclusive: 5.20 is shown, 8.99 leaves the cell unwritten, and so does a
            // Null.
            if (v.isNull() || !(v.toMoneda() < kLimiteRecargo)) return {};
            return Valor::deNumero(cent(v.toMoneda()));
        }
        case Dato::CuotaEq: return Valor::deNumero(cent(f.moneda(c.cuotaEq)));
        case Dato::TipoRetencion: return Valor::deNumero(cent(f.retencion.tipo));
        case Dato::ImporteRetencion: return Valor::deNumero(cent(f.retencion.importe));
        }
        return {};
    }

    // Writes one cell: content first, then colour, then the call that fits the content's type. A
    // refused write throws through comprobar.
    void celda(int fila, const Celda& celda, const FilaHoja& f) {
        const Valor v = valor(celda, f);
        bool rojo = false;
        if (celda.rojo == Rojo::Negativo) rojo = v.tipo == Valor::Tipo::Numero && v.numero < 0;
        else if (celda.rojo == Rojo::CuotaIvaNegativa) rojo = f.cuotaIva < Moneda();
        const auto estilo = rojo ? celda.rojoId : celda.normal;
        switch (v.tipo) {
        case Valor::Tipo::Nada: return;
        case Valor::Tipo::Numero: comprobar(libro_.escribirNumero(fila, celda.columna, v.numero, estilo)); return;
        case Valor::Tipo::Fecha: comprobar(libro_.escribirFecha(fila, celda.columna, v.fecha, estilo)); return;
        case Valor::Tipo::Texto:
            if (celda.numerico) {
                bool numero = false;
                const double n = v.texto.toDouble(&numero);
                if (numero && std::isfinite(n)) {
                    comprobar(libro_.escribirNumero(fila, celda.columna, n, estilo));
                    return;
                }
            }
            comprobar(libro_.escribirTexto(fila, celda.columna, v.texto, estilo));
            return;
        }
    }

    void filas(ProgresoListado& progreso) {
        const QString rutina = QString::fromLatin1(d_.rutina);
        const QString tabla = QString::fromLatin1(kLibroRegistro);
        db::Recordset* rs = nullptr;
        // Closes the command on each way out, exceptions included. `rs` points into that recordset
        // and must not be used after this.
        struct Cerrar {
            ~Cerrar() { deQor().cerrar(Comando::LibroRegistro); }
        } alSalir;
        // The rows of the run that wrote last (a table that could not be
        // dropped may still hold older runs).
        if (shell::Reintentando(kRutinasImpreso, rutina, tabla, [&] {
                if (!shell::DbTemp)
                    throw db::DbError(db::err::kObjectClosed, QStringLiteral("El objeto está cerrado."), QStringLiteral("DbTemp"));
                // Contador grows from run to run, so the row with the highest one carries the Id
                // of the last run. An empty table gives an empty Id.
                db::Recordset ultimo = shell::DbTemp->openRecordset(
                    QStringLiteral("SELECT Id FROM ") + shell::DbTemp->table(tabla) +
                        QStringLiteral(" ORDER BY Contador DESC LIMIT 1"),
                    {}, db::RecordsetType::Snapshot);
                const QString id = ultimo.eof() ? QString() : ultimo.value(0).toString();
                ultimo.close();
                // The shared pointer returned here is a temporary; the raw pointer stays valid
                // because the environment keeps its own copy until the command is closed.
                rs = &deQor().LibroRegistro(id)->recordset();
            }) != shell::kHecho)
            return;
        // Without rows the sheet is left with its headings.
        if (rs->eof()) return;
        const std::vector<Celda> lista = celdas();
        // Resolved outside the per-row retry: a missing field is no matter of one row, so the
        // error goes up to the retry around the whole workbook.
        const ColumnasRegistro columnas(*rs);
        office::EstiloCelda arial;
        arial.fuente = kFuente;
        arial.tamano = kTamano;
        const auto idArial = libro_.estilo(arial);
        FilaHoja f;
        int fila = 2;  // sheet row 3
        while (!rs->eof()) {
            progreso.texto(QStringLiteral("Generando línea  ") + QString::number(fila));
            // Each row is its own retried step. moveNext stands last, so a failure in one of the
            // cells leaves the recordset on the same record and the retry writes that row again at
            // the same place.
            const int r = shell::Reintentando(kRutinasImpreso, rutina, tabla, [&] {
                f.leer(*rs, columnas, claves_);
                // Gives the whole row the sheet's font, which is what the columns without data and
                // the cells left unwritten show.
                comprobar(libro_.estiloFila(fila, idArial));
                for (const Celda& c : lista) celda(fila, c, f);
                rs->moveNext();
            });
            // Giving up on a row ends the loop without an exception; the rows written so far stay
            // and LibroXlsNombrado goes on to finish the workbook.
            if (r != shell::kHecho) return;
            ++fila;
        }
    }

    office::LibroXlsx& libro_;
    ExportacionExcel& excel_;
    const DisenoHoja& d_;
    const ResultadoLimites& limites_;
    QString hoja_;
    ClavesConceptos claves_;
    QString tipoAct_, epigrafe_;
};

void escribirHoja(ExportacionExcel& excel, const DisenoHoja& d, const ResultadoLimites& limites, const QString& hoja) {
    // Does nothing without an open workbook, which the constructor below would dereference.
    if (!excel.LibroExcel) return;
    EscritorHoja(excel, d, limites, hoja).escribir();
}

// What tells one book from another: the letter that goes into the file name, the sheet's name,
// which is also the title of the question, and the function that supplies the layout.
struct Libro {
    const char* letra;
    const char* hoja;
    const DisenoHoja& (*diseno)();
};

// Book and side together choose the entry: "IVA" with "I" gives letter E and the sheet
// EXPEDIDAS_INGRESOS, "IRPF" with "G" gives letter G and GASTOS. IVA and IRPF share the layout of
// their side. Another value of either argument gives nullopt.
std::optional<Libro> libroDe(const QString& libro, const QString& lado) {
    const bool iva = libro == QLatin1String("IVA");
    if (!iva && libro != QLatin1String("IRPF")) return std::nullopt;
    if (lado == QLatin1String("I"))
        return iva ? Libro{"E", "EXPEDIDAS_INGRESOS", disenoEmitidas} : Libro{"I", "INGRESOS", disenoEmitidas};
    if (lado == QLatin1String("G"))
        return iva ? Libro{"R", "RECIBIDAS_GASTOS", disenoRecibidas} : Libro{"G", "GASTOS", disenoRecibidas};
    return std::nullopt;
}

}  // namespace

// ---------------------------------------------------------------- shared routines

RetencionLinea RepartoRetencion(Moneda retencion, Moneda base, Moneda totalBI) {
    // Base and TotalBI are divisors below, so a zero in either gives an empty result. With a
    // retention of 150, a base of 600 and a total of 1000, the part is 100 * 600 / 1000 = 60
    // percent, the amount 60 * 150 / 100 = 90 and the rate 100 * 90 / 600 = 15.
    if (retencion.esCero() || base.esCero() || totalBI.esCero()) return {};
    const Moneda cien = Moneda::desdeEntero(100);
    const Moneda parte = cien * base / totalBI;
    const Moneda importe = shell::RedondearImporte(parte * retencion / cien);
    // The nearest whole rate, ties to the even one (the rounding mode's default).
    const double tipo = std::nearbyint((cien * importe / base).aDouble());
    return {Moneda::desdeDouble(tipo), importe};
}

// Prepares the export by proving that the work folder can be written to. The result is cleared
// first, so after false the caller finds it empty.
bool CrearExcel(std::optional<AplicacionXlsx>& aplicacion) {
    aplicacion.reset();
    // The writer keeps its work files there while a workbook is put together.
    const QString carpeta = sistema::carpetaTemporal();
    // A probe: opening creates the file, and the QTemporaryFile removes it when the function
    // returns.
    QTemporaryFile prueba(QDir(carpeta).filePath(QStringLiteral("xlsx-XXXXXX")));
    if (carpeta.isEmpty() || !prueba.open()) return false;
    aplicacion = AplicacionXlsx{carpeta};
    return true;
}

// Makes a text fit for a file name: allowed characters pass, known accented letters and signs are
// replaced, the rest is dropped, and runs of spaces shrink to one. "Güell & Cía" becomes "Guell
// Cia": the & goes and the two spaces it leaves are joined. The result can be empty.
QString LimpiarNombreFichero(const QString& texto) {
    static const QString validos = QStringLiteral(
        " 1234567890qwertyuiopQWERTYUIOPasdfghjklñçASDFGHJKLÑÇzxcvbnmZXCVBNM':;.,-()@");
    struct Cambio {
        const char* de;
        const char* a;
    };
    // Each character found in `de` is replaced by the whole of `a`, so one sign may give two
    // letters, as with æ. ñ and ç are in the allowed list and do not get this far.
    static const Cambio cambios[] = {
        {"áàäâ", "a"}, {"ÁÀÄÂ", "A"}, {"éèëê", "e"}, {"ÉÈËÊ", "E"}, {"íìïî", "i"}, {"ÍÌÏÎ", "I"},
        {"óòöô", "o"}, {"ÓÒÖÔ", "O"}, {"úùüû", "u"}, {"ÚÙÜÛ", "U"}, {"ýÿ", "y"},   {"ÝŸ", "Y"},
        {"æ", "ae"},   {"Æ", "AE"},   {"øº", "o"},   {"ª", "a"},    {"·", "."},    {"`´", "'"},
    };
    QString r;
    for (const QChar ch : texto.trimmed()) {
        if (validos.contains(ch)) {
            r += ch;
            continue;
        }
        for (const Cambio& c : cambios)
            if (QString::fromUtf8(c.de).contains(ch)) {
                r += QString::fromUtf8(c.a);
                break;
            }
    }
    while (r.contains(QLatin1String("  "))) r.replace(QLatin1String("  "), QLatin1String(" "));
    return r;
}

namespace {

// Columns prefijo1 .. prefijo20 of the taxpayer's Conceptos row; no row leaves
// `valores` as it was.
void cargarColumnasConceptos(const QString& codigo, const QString& prefijo, ClavesConceptos& valores,
                             const QString& rutina) {
    const QString tabla = QStringLiteral("Conceptos");
    shell::Reintentando(kRutinasImpreso, rutina, tabla, [&] {
        db::Database* apl = shell::DbApl;
        if (!apl) throw db::DbError(db::err::kObjectClosed, QStringLiteral("El objeto está cerrado."), QStringLiteral("DbApl"));
        const db::TableDef def = apl->tableDef(tabla);
        QStringList columnas;
        std::vector<int> indices;
        // Columns the table lacks are passed over, so a position in the select list need not match
        // the concept number; `indices` keeps the pairing. If number 3 is missing, the third value
        // read belongs to concept 4. `valores` must have a slot 20.
        for (int i = 1; i <= 20; ++i)
            if (shell::ExisteCampo(def, prefijo + QString::number(i))) {
                columnas << db::Database::quote(prefijo + QString::number(i));
                indices.push_back(i);
            }
        // With none of the columns present there is no select list to run, and `valores` stays
        // untouched.
        if (columnas.isEmpty()) return;
        db::Recordset rs = apl->openRecordset(QStringLiteral("SELECT ") + columnas.join(QLatin1Char(',')) +
                                                  QStringLiteral(" FROM ") + apl->table(tabla) +
                                                  QStringLiteral(" WHERE Codigo = ?"),
                                              {codigo}, db::RecordsetType::Snapshot);
        if (rs.eof()) return;
        for (size_t k = 0; k < indices.size(); ++k) valores[size_t(indices[k])] = rs.value(int(k)).toString();
    });
}

}  // namespace

// Loads the key of each concept into the slot of its number. Any side other than "I" is taken as
// expenses.
void CargarConceptos(const QString& codigo, const QString& lado, ClavesConceptos& claves) {
    cargarColumnasConceptos(codigo,
                            lado == QLatin1String("I") ? QStringLiteral("ClaveIngreso") : QStringLiteral("ClaveGasto"),
                            claves, QStringLiteral("CargarConceptos()"));
}

// Same loading for the concept names, with the caller's routine name passed to the error handling.
void CargarNombresConceptos(const QString& codigo, const QString& lado, ClavesConceptos& nombres, const QString& rutina) {
    cargarColumnasConceptos(codigo,
                            lado == QLatin1String("I") ? QStringLiteral("DescripcionIngreso")
                                                       : QStringLiteral("DescripcionGasto"),
                            nombres, rutina);
}

void CargarEpigrafeAct(const ResultadoLimites& limites, QString& tipo, QString& epigrafe) {
    // Cleared first so that an unknown letter, a missing row or an abandoned error cannot leave
    // the values of an earlier call. With "E" and "A" the type is fixed by the letter and stays
    // even when no row is found; with "D" it needs the row.
    tipo.clear();
    epigrafe.clear();
    const QString letra = limites.campo(1);
    QString tabla;
    if (letra == QLatin1String("E")) {
        tabla = QStringLiteral("Modulos Empresariales");
        tipo = QStringLiteral("1");
    } else if (letra == QLatin1String("A")) {
        tabla = QStringLiteral("Modulos Agrarios");
        tipo = QStringLiteral("2");
    } else if (letra == QLatin1String("D")) {
        tabla = QStringLiteral("Actividades Directas");
    } else {
        return;
    }
    shell::Reintentando(kRutinasImpreso, QStringLiteral("CargarEpigrafeAct()"), tabla, [&] {
        db::Database* apl = shell::DbApl;
        if (!apl) throw db::DbError(db::err::kObjectClosed, QStringLiteral("El objeto está cerrado."), QStringLiteral("DbApl"));
        db::Recordset rs = apl->openTable(tabla, QStringLiteral("Principal"));
        // Exact search on the index Principal by taxpayer code and activity number. The number
        // comes as text; one that cannot be read as a number, a blank one included, is searched as
        // 0.
        rs.seek(QStringLiteral("="), {limites.campo(0), static_cast<long long>(limites.campo(2).trimmed().toLong())});
        if (rs.noMatch()) return;
        epigrafe = rs[QStringLiteral("Epigrafe")].toString();
        if (letra == QLatin1String("D")) {
            const QString t = rs[QStringLiteral("TipoActividad")].toString();
            // For direct activities the row's own type decides: "E" gives 1, "A" gives 2, "T"
            // gives 4 and anything else 5.
            tipo = t == QLatin1String("E")   ? QStringLiteral("1")
                   : t == QLatin1String("A") ? QStringLiteral("2")
                   : t == QLatin1String("T") ? QStringLiteral("4")
                                             : QStringLiteral("5");
        }
    });
}

void ListadoLibroRegistroIG_XLS_CeldasE(ExportacionExcel& excel, const ResultadoLimites& limites, const QString& hoja) {
    escribirHoja(excel, disenoEmitidas(), limites, hoja);
}

void ListadoLibroRegistroIG_XLS_CeldasR(ExportacionExcel& excel, const ResultadoLimites& limites, const QString& hoja) {
    escribirHoja(excel, disenoRecibidas(), limites, hoja);
}

void ListadoLibroRegistroIG_XLS(const ResultadoLimites& limites, const QString& libro) {
    // The side is taken from LadoListado and not from an argument, so it must be set before the
    // call. An unknown book or side ends here with no question asked and no file made.
    const std::optional<Libro> l = libroDe(libro, LadoListado);
    if (!l) return;
    const QString hoja = QString::fromLatin1(l->hoja);
    LibroXlsNombrado(QString::fromLatin1(l->letra), hoja, kRutinaXls, hoja, [&](ExportacionExcel& excel) {
        // The layout function itself serves as the mark: comparing its address tells which of the
        // two cell routines belongs to the book.
        if (l->diseno == disenoEmitidas)
            ListadoLibroRegistroIG_XLS_CeldasE(excel, limites, hoja);
        else
            ListadoLibroRegistroIG_XLS_CeldasR(excel, limites, hoja);
    });
}

bool LibroXlsNombrado(const QString& letra, const QString& tituloPregunta, const QString& rutina,
                      const QString& hojaVacia, const std::function<void(ExportacionExcel&)>& celdas) {
    // The order is probe, name, question, lock check, writing. True means the workbook was
    // completed and handed over to be opened; cancelling, a file in use and an error given up all
    // give false.
    ExportacionExcel excel;
    if (!CrearExcel(excel.AplicacionExcel)) return false;

    QString nombre, carpeta;
    if (shell::Reintentando(kRutinasImpreso, rutina, QString(), [&] {
            const db::Recordset* rs = mnt::basesDatosMnt().rsContribuyentes;
            // The maintenance's taxpayer recordset is preferred, with the shell's as the fallback.
            // Whichever is used must stand on a record, since the file is named after it.
            if (!rs) rs = &shell::RsContribuyentes;
            if (!rs->isOpen() || rs->eof() || rs->bof())
                throw db::DbError(db::err::kNoCurrentRecord, QStringLiteral("No hay registro activo."),
                                  QStringLiteral("Contribuyentes"));
            auto campo = [&](const char* n) { return (*rs)[QString::fromLatin1(n)].toString().trimmed(); };
            // The name is built from year, NIF, book letter, surnames and name, run together
            // without separators. The letter keeps the different books of one taxpayer in separate
            // files.
            nombre = LimpiarNombreFichero(QString::number(kEjercicio) + (*rs)[QStringLiteral("Nif")].toString() +
                                          letra + campo("Apellido1") + campo("Apellido2") + campo("Nombre"));
            carpeta = shell::LeerIniLargo(shell::FicheroIni, QString::fromLatin1(shell::ini::kGeneral),
                                          QStringLiteral("PathInternet"));
            // Folder and name are joined as plain text further down, so a configured path gets its
            // final slash here; without one configured the temporary folder is used.
            carpeta = carpeta.isEmpty() ? shell::DirectorioTemporal() : shell::ConBarraFinal(carpeta);
        }) != shell::kHecho)
        return false;
    const QString ruta = carpeta + nombre + QStringLiteral(".xlsx");

    ui::cursorNormal();
    ui::Mensaje pregunta;
    pregunta.titulo = tituloPregunta;
    pregunta.texto = QStringLiteral("Se generará el fichero:  ") + nombre + QStringLiteral("\nEn la partición:  ") + carpeta;
    pregunta.icono = ui::Icono::Informacion;
    pregunta.botones = ui::Botones::AceptarCancelar;
    if (ui::dialogos().mensaje(pregunta) != ui::Respuesta::Aceptar) return false;

    // An open workbook is marked by the office suite's lock file beside it.
    if (QFileInfo::exists(carpeta + QStringLiteral(".~lock.") + nombre + QStringLiteral(".xlsx#"))) {
        ui::cursorNormal();
        ui::informar(QStringLiteral("No se puede generar el fichero  '") + nombre +
                         QStringLiteral("'\nporque en estos momentos está siendo utilizado."),
                     QStringLiteral("Información"), ui::Icono::Exclamacion);
        return false;
    }

    ui::CursorEspera espera;
    // The whole workbook is one retried step: each attempt makes a new LibroXlsx and calls
    // `celdas` again from the start, so the callback must be able to run more than once.
    const int r = shell::Reintentando(kRutinasImpreso, rutina, QString(), [&] {
        // The old workbook stays in place until the new one is complete.
        excel.LibroExcel = std::make_unique<office::LibroXlsx>(ruta, excel.AplicacionExcel->carpetaTrabajo);
        // Cleared for each attempt, since a failed one may have set it for a sheet that went with
        // the old workbook.
        excel.HojaExcel = false;
        if (!excel.LibroExcel->error().isEmpty())
            throw shell::ErrorApl(shell::kErrAccesoRuta, excel.LibroExcel->error());
        try {
            celdas(excel);
        } catch (const FalloLibro& e) {
            // The writer's private failure becomes an application error that carries the
            // workbook's message. Other exceptions, such as database errors, pass on unchanged.
            throw shell::ErrorApl(shell::kErrAccesoRuta, QString::fromStdString(e.what()));
        }
        // A workbook needs at least one sheet, so when `celdas` has made none an empty one named
        // `hojaVacia` is added.
        if (!excel.HojaExcel && !excel.LibroExcel->nuevaHoja(hojaVacia))
            throw shell::ErrorApl(shell::kErrAccesoRuta, excel.LibroExcel->error());
        // Finishing can fail as well, so it is checked inside the retried step and not after it.
        if (!excel.LibroExcel->cerrar()) throw shell::ErrorApl(shell::kErrAccesoRuta, excel.LibroExcel->error());
    });
    // The writer is let go on success and failure alike, and before the document is opened, so
    // that this object no longer has a hold on the file.
    excel.LibroExcel.reset();
    if (r != shell::kHecho) return false;
    ui::cursorNormal();
    sistema::abrirDocumento(ruta);
    return true;
}

}  // namespace tesmira::listados
