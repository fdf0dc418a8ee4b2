/*
 * Builds a workbook in a temporary file and opens it on the desktop, and uses that to write the
 * income or expense journal. LibroTemporalXls owns the file from reserving its name to opening or
 * deleting it, and calls back for the contents. The journal's callback writes sheet, heading
 * block, band, data rows and totals in that order, because the totals need the last row reached.
 * The two share the ExportacionExcel, whose HojaExcel flag tells the first whether the callback
 * made a sheet. Failed writes travel up as FalloHoja and become ErrorApl inside the retried block.
 */
#include "listings/diario_xls.h"

#include <QDir>
#include <QTemporaryFile>

#include "listings/entorno_qor.h"
#include "listings/libro_registro.h"
#include "maintenance/consultas.h"
#include "platform/system/escritorio.h"
#include "platform/text/formato.h"
#include "platform/ui/cursor_espera.h"
#include "platform/ui/dialogos.h"
#include "shell/bases_datos.h"
#include "shell/errores.h"

namespace tesmira::listados {

namespace {

using office::AlineacionH;
using office::EstiloCelda;

const QString kFuente = QStringLiteral("Arial");
const QColor kRellenoA(204, 102, 0);
const QColor kRellenoB(204, 153, 0);
const Moneda kLimiteRecargo = Moneda::desdeCentimos(899);

// Carries a failed write out of the nested loops and lambdas of a cell callback. LibroTemporalXls
// turns it into an ErrorApl; the type is local to this file, so a caller elsewhere can catch it
// only as std::runtime_error.
struct FalloHoja : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Takes the result of a write already made and throws with the workbook's own error text when it
// is false, so the first failed cell stops the sheet.
void comprobar(office::LibroXlsx& libro, bool bien) {
    if (!bien) throw FalloHoja(libro.error().toStdString());
}

EstiloCelda estilo(double tamano, bool negrita, QColor color, AlineacionH al = AlineacionH::General,
                   const QString& formato = {}) {
    EstiloCelda e;
    e.fuente = kFuente;
    e.tamano = tamano;
    e.negrita = negrita;
    e.color = color;
    e.horizontal = al;
    e.formatoNumero = formato;
    return e;
}

// A heading of the band: its columns (from 0), caption of rows 7 and 8 and the
// alignment of row 7.
struct Bloque {
    // Both ends are inclusive: 3 to 5 covers sheet columns D, E and F.
    int desde, hasta;
    const char* fila7;
    const char* fila8;
    AlineacionH al;
};

// Either variant must cover columns 0 to 20 without gaps, since the band is painted only where a
// block lies. Expenses split columns 7 to 10 into supplier and invoice number, so they have one
// block more before column 11 and the alternating fills from there on are the reverse of the
// income ones.
std::vector<Bloque> bloques(bool gastos) {
    constexpr auto C = AlineacionH::Centro;
    constexpr auto I = AlineacionH::Izquierda;
    std::vector<Bloque> b = {
        {0, 0, "Fecha", "", C},
        {1, 2, "Concepto", "", I},
        {3, 5, gastos ? "Comentario" : "Descripción", "", I},
        {6, 6, "N.I.F.", "", C},
    };
    if (gastos) {
        b.push_back({7, 9, "Nombre Proveedor", "", I});
        b.push_back({10, 10, "Serie NºFac.", "", C});
    } else {
        b.push_back({7, 10, "Nombre Cliente", "", I});
    }
    const Bloque resto[] = {
        {11, 11, "Fecha", "Factura", C},
        {12, 12, gastos ? "Nº Registro" : "Nº Factura", "", C},
        {13, 13, "Total", "Factura", C},
        {14, 14, "Retención", "", C},
        {15, 15, "Base", "Imponible", C},
        {16, 16, "% IVA", "", C},
        {17, 17, "Cuota IVA", "", C},
        {18, 18, "IVA", "Deducible", C},
        {19, 19, "% Recargo", "Equivalencia", C},
        {20, 20, "Cuota Rec.", "Equivalencia", C},
    };
    b.insert(b.end(), std::begin(resto), std::end(resto));
    return b;
}

// Columns of a data row (from 0).
enum Col { A, B, C_, D, E, F, G, H, I_, J, K, L, M, N, O, P, Q, R, S, T, U, kColumnas };

}  // namespace

// Whatever a new attempt needs (file name, workbook, sheet flag) is made inside the retried block,
// while the path lives outside it so that the failure branch can delete the file.
QString LibroTemporalXls(const QString& titulo, const QString& rutina,
                         const std::function<void(ExportacionExcel&)>& celdas) {
    ExportacionExcel excel;
    if (!CrearExcel(excel.AplicacionExcel)) return {};
    QString ruta;
    ui::CursorEspera espera;
    const int r = shell::Reintentando(kRutinasImpreso, rutina, QString(), [&] {
        // A name of its own each time: a workbook still open from an earlier
        // run is never written over.
        QTemporaryFile reserva(QDir(excel.AplicacionExcel->carpetaTrabajo)
                                   .filePath(LimpiarNombreFichero(titulo) + QStringLiteral("-XXXXXX.xlsx")));
        // The reservation object dies at the end of the block; with automatic removal left on, it
        // would take the finished workbook with it.
        reserva.setAutoRemove(false);
        if (!reserva.open()) throw shell::ErrorApl(shell::kErrAccesoRuta, reserva.errorString());
        // The real name exists only after open(), which replaces the XXXXXX and creates the file.
        ruta = reserva.fileName();
        reserva.close();
        excel.LibroExcel = std::make_unique<office::LibroXlsx>(ruta, excel.AplicacionExcel->carpetaTrabajo);
        // Cleared for each new workbook; the callback sets it once it has added a sheet.
        excel.HojaExcel = false;
        if (!excel.LibroExcel->error().isEmpty()) throw shell::ErrorApl(shell::kErrAccesoRuta, excel.LibroExcel->error());
        try {
            celdas(excel);
        } catch (const FalloHoja& e) {
            throw shell::ErrorApl(shell::kErrAccesoRuta, QString::fromStdString(e.what()));
        }
        // A callback that made no sheet still gives a valid file: an empty sheet with the title is
        // added, as a workbook needs at least one.
        if (!excel.HojaExcel && !excel.LibroExcel->nuevaHoja(titulo))
            throw shell::ErrorApl(shell::kErrAccesoRuta, excel.LibroExcel->error());
        if (!excel.LibroExcel->cerrar()) throw shell::ErrorApl(shell::kErrAccesoRuta, excel.LibroExcel->error());
    });
    // The writer is let go before its file is deleted or handed to another program.
    excel.LibroExcel.reset();
    if (r != shell::kHecho) {
        // The path is empty when not even the name could be reserved; otherwise what is left is a
        // partial workbook, which is removed.
        if (!ruta.isEmpty()) QFile::remove(ruta);
        return {};
    }
    // The wait cursor object lives until the function returns, so the normal cursor is restored by
    // hand before a message can appear.
    ui::cursorNormal();
    // Failing to open is not a failure of the listing: the file stays on disk and its path is
    // still returned.
    if (!sistema::abrirDocumento(ruta))
        ui::informar(QStringLiteral("No se ha podido abrir el libro:\n") + ruta, QStringLiteral("Información"),
                     ui::Icono::Exclamacion);
    return ruta;
}

void ListadoDiarioIG_XLS(const ResultadoLimites& limites) {
    const QString titulo = LadoListado == QLatin1String("I") ? QStringLiteral("Diario de Ingresos")
                                                             : QStringLiteral("Diario de Gastos");
    LibroTemporalXls(titulo, QStringLiteral("ListadoDiarioIG_XLS()"),
                     [&](ExportacionExcel& excel) { ListadoDiarioIG_XLS_Celdas(excel, limites); });
}

// Rows and columns passed to the workbook count from 0, so row 1 with column B is sheet cell B2.
// Without a workbook it does nothing. Any LadoListado other than "I" is treated as expenses.
void ListadoDiarioIG_XLS_Celdas(ExportacionExcel& excel, const ResultadoLimites& limites) {
    if (!excel.LibroExcel) return;
    office::LibroXlsx& libro = *excel.LibroExcel;
    const bool gastos = LadoListado != QLatin1String("I");
    const QString titulo = gastos ? QStringLiteral("Diario de Gastos") : QStringLiteral("Diario de Ingresos");
    const QString rutina = QStringLiteral("ListadoDiarioIG_XLS_Celdas()");
    const QColor negro(0, 0, 0), blanco(255, 255, 255);

    comprobar(libro, libro.nuevaHoja(titulo));
    // Set only after the sheet exists; left false, LibroTemporalXls would add a second sheet with
    // the same title.
    excel.HojaExcel = true;
    libro.margenes(std::nullopt, 0.0, 20.0, 0.0);
    libro.apaisado();

    QString nif, nombre;
    {
        const db::Recordset* rs = mnt::basesDatosMnt().rsContribuyentes;
        if (!rs) rs = &shell::RsContribuyentes;
        // Reads the current record without moving it. With no current record both texts stay empty
        // and the heading is written without them.
        if (rs->isOpen() && !rs->eof() && !rs->bof()) {
            nif = (*rs)[QStringLiteral("Nif")].toString();
            nombre = mnt::NombreCompleto(*rs);
        }
    }
    // The heading block.
    comprobar(libro, libro.escribir(1, B, titulo, estilo(14, true, kGrisOscuroXls)));
    comprobar(libro, libro.escribir(1, J, QStringLiteral("Ejercicio ") + QString::number(kEjercicio),
                                    estilo(11, true, kGrisOscuroXls)));
    comprobar(libro, libro.escribir(3, J, texto::fechaLargaConDia(QDate::currentDate()), estilo(9, false, negro)));
    comprobar(libro, libro.escribir(3, B, QStringLiteral("N.I.F."), estilo(11, true, kGrisOscuroXls, AlineacionH::Derecha)));
    // The "@" format marks the cells as text, so a code with leading zeros keeps them.
    const EstiloCelda granate = estilo(11, false, kGranateXls, AlineacionH::General, QStringLiteral("@"));
    comprobar(libro, libro.escribirTexto(3, C_, nif, libro.estilo(granate)));
    comprobar(libro, libro.escribirTexto(3, D, nombre, libro.estilo(granate)));
    comprobar(libro, libro.escribir(4, B, QStringLiteral("Actividad"), estilo(11, true, kGrisOscuroXls, AlineacionH::Derecha)));
    comprobar(libro, libro.escribirTexto(4, C_, limites.campo(9) + QStringLiteral(" - ") + limites.campo(5),
                                         libro.estilo(granate)));

    // The band of headings, rows 7 and 8, the two fills alternating by block.
    bool rellenoA = true;
    for (const Bloque& b : bloques(gastos)) {
        // Each column of the block gets the fill, but only the first gets the caption; the others
        // are written empty so that the colour runs unbroken. Row 8 is centred whatever the
        // block's alignment.
        for (int c = b.desde; c <= b.hasta; ++c)
            for (int f = 6; f <= 7; ++f) {
                EstiloCelda e = estilo(10, false, blanco, f == 6 ? b.al : AlineacionH::Centro);
                e.fondo = rellenoA ? kRellenoA : kRellenoB;
                const QString texto = c != b.desde ? QString() : QString::fromUtf8(f == 6 ? b.fila7 : b.fila8);
                comprobar(libro, libro.escribir(f, c, texto, e));
            }
        rellenoA = !rellenoA;
    }

    // The data rows.
    struct Formato {
        Col col;
        const char* formato;
        AlineacionH al;
    };
    constexpr auto Ce = AlineacionH::Centro, Iz = AlineacionH::Izquierda, De = AlineacionH::Derecha;
    // The third section of the amount format applies to zero and shows nothing, so a zero amount
    // looks blank, while the "0.00" of the two rate columns shows it. Columns not listed here keep
    // the base style.
    const Formato formatos[] = {{A, "dd-mm", Ce},      {B, "", Iz},          {D, "", Iz},           {G, "", Ce},
                                {H, "", Iz},           {K, "@", Iz},         {L, "dd-mm-yyyy", Ce}, {M, "", De},
                                {N, "#,##0.00;-#,##0.00;#", De}, {O, "#,##0.00;-#,##0.00;#", De},
                                {P, "#,##0.00;-#,##0.00;#", De}, {Q, "0.00", Ce}, {R, "#,##0.00;-#,##0.00;#", De},
                                {S, "", Ce},           {T, "0.00", Ce},      {U, "#,##0.00;-#,##0.00;#", De}};
    std::array<office::LibroXlsx::IdEstilo, kColumnas> ids{};
    const auto base = libro.estilo(estilo(9, false, negro, De));
    ids.fill(base);
    for (const Formato& f : formatos) {
        EstiloCelda e = estilo(9, false, negro, f.al, QString::fromLatin1(f.formato));
        ids[size_t(f.col)] = libro.estilo(e);
    }
    int ultima = 8;  // sheet row number of the last data row
    // Running sums in step with the cells, stored later as the results of the total formulas.
    std::array<Moneda, kColumnas> sumas{};
    // Declared before the recordset is opened, so the command is closed on every way out: normal
    // end, early return, or an exception from a failed write.
    struct Cerrar {
        ~Cerrar() { deQor().cerrar(Comando::LibroRegistro); }
    } alSalir;
    // Points into the recordset held by deQor(), so it is valid only until alSalir closes it.
    db::Recordset* rs = nullptr;
    if (shell::Reintentando(kRutinasImpreso, rutina, QString::fromLatin1(kLibroRegistro), [&] {
            if (!shell::DbTemp)
                throw db::DbError(db::err::kObjectClosed, QStringLiteral("El objeto está cerrado."), QStringLiteral("DbTemp"));
            db::Recordset u = shell::DbTemp->openRecordset(QStringLiteral("SELECT Id FROM ") +
                                                               shell::DbTemp->table(QString::fromLatin1(kLibroRegistro)) +
                                                               QStringLiteral(" ORDER BY Contador DESC LIMIT 1"),
                                                           {}, db::RecordsetType::Snapshot);
            // The Id of the row with the highest Contador selects the rows to list; it stays empty
            // when the table has none. If this block fails, the function returns normally and the
            // workbook is still saved and opened with its headings alone.
            const QString id = u.eof() ? QString() : u.value(0).toString();
            u.close();
            rs = &deQor().LibroRegistro(id)->recordset();
        }) != shell::kHecho)
        return;
    auto indice = [&](const char* n) { return rs->fieldIndex(QString::fromLatin1(n)); };
    const int iFecha = indice("Fecha"), iConcepto = indice("Concepto"), iComentario = indice("Comentario"),
              iNif = indice("NifClienteProveedor"), iNombre = indice("NombreClienteProveedor"),
              iSerie = indice("SerieFactura"), iNumFac = indice("NumeroFactura"), iFechaFac = indice("FechaFactura"),
              iNumero = indice("Numero"), iImporte = indice("ImporteFactura"), iRetencion = indice("Retencion"),
              iBase = indice("BaseImponible"), iPorc = indice("PorcentajeIva"), iCuota = indice("CuotaIva"),
              iDed = indice("IvaDeducible"), iPorcEq = indice("PorcentajeEquiva"), iCuotaEq = indice("CuotaEquivalencia");
    ProgresoListado progreso;
    for (; !rs->eof(); rs->moveNext()) {
        const int fila = ultima;  // from 0: row 9 is 8
        ++ultima;
        // The number shown is the sheet row, so the first record reads 9.
        progreso.texto(QStringLiteral("Generando línea  ") + QString::number(ultima));
        std::array<bool, kColumnas> escrita{};
        // Writes by the kind of the value and marks the column as written; a null is left for the
        // filling loop at the end of the row. Dates lose their time of day.
        auto valor = [&](Col c, const db::Value& v) {
            if (v.isNull()) return;
            escrita[size_t(c)] = true;
            switch (v.kind()) {
            case db::Value::Kind::Date:
            case db::Value::Kind::DateTime: comprobar(libro, libro.escribirFecha(fila, c, v.toDate(), ids[size_t(c)])); return;
            case db::Value::Kind::Money:
            case db::Value::Kind::Double:
            case db::Value::Kind::Int: {
                // The cell and the sum take the same value in cents, so the stored total agrees
                // with what the formula adds up.
                const Moneda m = v.toMoneda().aCentimos();
                sumas[size_t(c)] += m;
                comprobar(libro, libro.escribirNumero(fila, c, m.aDouble(), ids[size_t(c)]));
                return;
            }
            default: comprobar(libro, libro.escribirTexto(fila, c, v.toString(), ids[size_t(c)])); return;
            }
        };
        // Converts to money first, so the field goes through the numeric branch of valor whatever
        // kind the database returns.
        auto importe = [&](Col c, int i) {
            const db::Value v = rs->value(i);
            if (v.isNull()) return;
            valor(c, db::Value(v.toMoneda()));
        };
        valor(A, rs->value(iFecha));
        valor(B, rs->value(iConcepto));
        valor(D, rs->value(iComentario));
        valor(G, rs->value(iNif));
        valor(H, rs->value(iNombre));
        if (gastos && (!rs->value(iSerie).isNull() || !rs->value(iNumFac).isNull())) {
            // The series is padded or cut to three characters: "A" with 125 gives "A", three
            // spaces and "125"; "ABCD" gives "ABC 125". Trimming leaves just "125" when the series
            // is empty.
            const QString serie = rs->value(iSerie).toString().leftJustified(3, QLatin1Char(' '), true);
            valor(K, db::Value((serie + QLatin1Char(' ') + rs->value(iNumFac).toString()).trimmed()));
        }
        valor(L, rs->value(iFechaFac));
        valor(M, rs->value(iNumero));
        importe(N, iImporte);
        importe(O, iRetencion);
        importe(P, iBase);
        importe(Q, iPorc);
        importe(R, iCuota);
        valor(S, rs->value(iDed));
        // Rates from 8.99 up are left blank: 8.98 is written, 8.99 is not. The surcharge amount in
        // U does not depend on this test.
        if (!rs->value(iPorcEq).isNull() && rs->value(iPorcEq).toMoneda() < kLimiteRecargo) importe(T, iPorcEq);
        importe(U, iCuotaEq);
        for (int c = A; c <= U; ++c)
            if (!escrita[size_t(c)]) comprobar(libro, libro.escribirVacia(fila, c, ids[size_t(c)]));
    }

    // The totals two rows below the last data row, framed M to U.
    const int filaTotal = ultima + 1;  // from 0: sheet row L + 2
    const QString l = QString::number(ultima);
    for (int c = M; c <= U; ++c) {
        EstiloCelda e = estilo(9, true, negro);
        e.cursiva = true;
        e.bordes.arriba = e.bordes.abajo = true;
        e.bordes.izquierda = c == M;
        e.bordes.derecha = c == U;
        // One letter is enough because the last column is U: index 13 gives "N".
        const QString letra = QChar(QLatin1Char(char('A' + c)));
        if (c == M)
            comprobar(libro, libro.escribir(filaTotal, c, QStringLiteral("TOTALES :"), e));
        else if (c == N || c == O || c == P || c == R || c == U)
            comprobar(libro, libro.escribirFormula(filaTotal, c,
                                                   QStringLiteral("=SUM(") + letra + QStringLiteral("9:") + letra + l +
                                                       QLatin1Char(')'),
                                                   sumas[size_t(c)].aDouble(), e));
        else
            comprobar(libro, libro.escribir(filaTotal, c, QVariant(), e));
    }
}

}  // namespace tesmira::listados
