/*
 * Moves an invoice entry between the window's fields and the Movimientos table. RegGrabarMov
 * drives the save: the fields are checked and completed, the counterpart is positioned, the
 * columns are converted, and only then does a transaction open to write counterpart, movement and,
 * on request, concepts together. The state shared between calls sits in ContextoMov, where the
 * recordset cursors matter: the current row of movimientos is the one edited or deleted, and the
 * current row of clientes is the one read or updated. Code that moves either cursor between
 * positioning and writing would change a different row.
 */
#include "entries/grabar_mov.h"

#include <optional>
#include <vector>

#include "maintenance/ciclo_registro.h"
#include "maintenance/listas.h"
#include "maintenance/validaciones.h"
#include "platform/text/formato.h"
#include "platform/ui/cursor_espera.h"
#include "platform/ui/dialogos.h"
#include "shell/ajustes.h"
#include "shell/errores.h"

namespace tesmira::entries {

namespace {

// Names of the two indexes ExisteNifMov switches between; a seek goes by the index set last, so
// setIndex comes before each one.
const QString kIndiceNif = QStringLiteral("CódigoNif");
const QString kPrincipal = QStringLiteral("Principal");
const QString kInformacion = QStringLiteral("Información");

Moneda valor(const mnt::ModeloCampos& m, int i) { return texto::valorMoneda(m.texto(i)); }
bool vacio(const mnt::ModeloCampos& m, int i) { return m.texto(i).trimmed().isEmpty(); }
// Writes into the model, so the checks below alter the fields; RegGrabarMov keeps a copy of the
// typed texts to put them back.
void ceroSiVacio(mnt::ModeloCampos& m, int i) {
    if (vacio(m, i)) m.ponerTexto(i, QStringLiteral("0"));
}

// The amounts of the five lines that make up the invoice.
constexpr int kImportesLineas[] = {29, 30, 32, 37, 38, 40, 45, 46, 48, 61, 62, 64, 69, 70, 72};

// Looks the definition up by its indice, not by its position in the list. An unknown index gives
// an empty definition.
const mnt::DefinicionCampo& definicion(int indice) {
    for (const mnt::DefinicionCampo& d : DefinicionesMov())
        if (d.indice == indice) return d;
    // Static because the function returns a reference, which would dangle on a local object.
    static const mnt::DefinicionCampo nada;
    return nada;
}

// True means the user said yes. In ValidarValoresMov a yes stops the save so the entry can be
// corrected, while at the duplicate warning a yes lets it go on.
bool sePregunta(const QString& texto) {
    return ui::preguntarSiNo(texto, kInformacion);
}

// An invoice date of three to five characters names a day of the fiscal year.
std::optional<QDate> fechaFacturaCorta(const QString& t) {
    return FechaDiaMes(t, shell::kEjercicio);
}

// One or two characters fail, three to five are read as day and month, and anything longer must be
// a full date. The short form is written back with the fiscal year because hayDuplicado and
// columnasDeCampos later read this same field as a full date.
bool fechaFacturaValida(mnt::ModeloCampos& m) {
    const QString t = m.texto(cmp::FechaFactura).trimmed();
    if (t.size() <= 2) return false;
    if (t.size() <= 5) {
        const auto f = fechaFacturaCorta(t);
        if (!f) return false;
        m.ponerTexto(cmp::FechaFactura, TextoDiaMes(*f) + QLatin1Char('/') + QString::number(shell::kEjercicio));
        return true;
    }
    return FechaCompleta(t).has_value();
}

QString texto2(Moneda v) { return texto::formatear(v, QStringLiteral("0.00")); }

// Columns written from the fields (all but the shown-only ones).
bool seGraba(int i) { return i != 1 && i != 3 && (i < 10 || i > 19) && i != 52; }

// A column with its value already converted, so that the conversions are finished before a row is
// opened for writing.
struct Columna {
    QString nombre;
    db::Value valor;
};

// Values of the fields' columns; nullopt with the message shown when one does not convert.
std::optional<std::vector<Columna>> columnasDeCampos(const mnt::ModeloCampos& m, ContextoMov& ctx) {
    std::vector<Columna> r;
    for (int i = 0; i < kCamposMov; ++i) {
        if (!seGraba(i)) continue;
        const mnt::DefinicionCampo& d = definicion(i);
        const QString t = m.texto(i).trimmed();
        if (i == cmp::Fecha) {
            // Day and month typed; the year is the fiscal one whatever the computer's date.
            std::optional<QDate> f = FechaDiaMes(t, ctx.hoy().year());
            // Serves a day that exists only in the fiscal year, such as 29/02 when that year is a
            // leap year and the computer's is not.
            if (!f) f = FechaDiaMes(t, shell::kEjercicio);
            // ValidarValoresMov has already accepted this text for the fiscal year, so the day
            // still exists once the year is replaced.
            if (f && f->year() != shell::kEjercicio) f = QDate(shell::kEjercicio, f->month(), f->day());
            r.push_back({d.columna, f ? db::Value(*f) : db::Value::null()});
            continue;
        }
        if (i == cmp::FechaFactura) {
            const auto f = FechaCompleta(t);
            r.push_back({d.columna, f ? db::Value(*f) : db::Value::null()});
            continue;
        }
        // The collection date is optional: a text that yields no date is stored as null.
        if (i == cmp::FechaCobro) {
            const auto f = FechaDiaMes(t, shell::kEjercicio);
            r.push_back({d.columna, f ? db::Value(*f) : db::Value::null()});
            continue;
        }
        const mnt::ValorAGrabar v = mnt::CampoToFichero(d, m.texto(i), kVentanaMov);
        // The caller has not opened its transaction yet, so giving up here leaves nothing to undo.
        if (v.accion == mnt::ValorAGrabar::Accion::Error) {
            ui::informar(v.mensaje);
            ctx.foco = i;
            return std::nullopt;
        }
        // Any other action leaves the column out of the list, and the row is then not touched in
        // that column.
        if (v.accion == mnt::ValorAGrabar::Accion::Escribir) r.push_back({d.columna, mnt::ValorDeVariant(v.valor)});
    }
    return r;
}

// Needs a row already opened with addNew or edit, and the caller's update to store it.
void escribir340(db::Recordset& rs, const Variables340& v) {
    rs.setValue(QStringLiteral("NifRepresentante"), v.NifRepresentante);
    rs.setValue(QStringLiteral("ClaveNif"), v.ClaveNif);
    rs.setValue(QStringLiteral("NifPais"), v.NifPais);
    rs.setValue(QStringLiteral("BaseACoste"), v.BaseACoste);
    rs.setValue(QStringLiteral("IdFacturaRectificativa"), v.IdFacturaRectificativa);
    rs.setValue(QStringLiteral("ProrrataAnual"), v.ProrrataAnual);
    rs.setValue(QStringLiteral("RegulaAnualCuota"), v.RegulaAnualCuota);
    rs.setValue(QStringLiteral("RegulaDedEfectuada"), v.RegulaDedEfectuada);
    // Written only when the text holds a full date; otherwise the column is left alone.
    if (!v.FechaUtilizacion.trimmed().isEmpty())
        if (auto f = FechaCompleta(v.FechaUtilizacion)) rs.setValue(QStringLiteral("FechaUtilizacion"), *f);
    rs.setValue(QStringLiteral("IdentificacionBien"), v.IdentificacionBien);
    rs.setValue(QStringLiteral("TipoOperacion"), v.TipoOperacion);
    rs.setValue(QStringLiteral("ClaveDeclarado"), v.ClaveDeclarado);
    rs.setValue(QStringLiteral("PlazoOperacion"), static_cast<long long>(v.PlazoOperacion));
    rs.setValue(QStringLiteral("DescripcionBien"), v.DescripcionBien);
    rs.setValue(QStringLiteral("DomicilioOperador"), v.DomicilioOperador);
    rs.setValue(QStringLiteral("PoblacionOperador"), v.PoblacionOperador);
    rs.setValue(QStringLiteral("CodigoPostalOperador"), v.CodigoPostalOperador);
    rs.setValue(QStringLiteral("Documentacion"), v.Documentacion);
}

// Same activity, invoice date and total to the cent.
bool hayDuplicado(const mnt::ModeloCampos& m, const ContextoMov& ctx) {
    const auto fecha = FechaCompleta(m.texto(cmp::FechaFactura));
    if (!fecha) return false;
    // The date is compared on its first ten characters, the ISO day, so a time stored behind it
    // does not matter. Amounts are compared as whole cents: a total of 121,00 is 1210000
    // ten-thousandths, divided by 100 gives 12100, and the column is rounded to the same unit.
    // TipoIG is not part of the comparison.
    db::Recordset rs = ctx.apl->openRecordset(
        QStringLiteral("SELECT Codigo FROM ") + ctx.apl->table(QStringLiteral("Movimientos")) +
            QStringLiteral(" WHERE Codigo = ? AND TipoActividad = ? AND NumeroActividad = ?"
                           " AND substr(FechaFactura, 1, 10) = ? AND round(ImporteFactura * 100) = ?"),
        {m.texto(cmp::Codigo).trimmed(), LetraActividadMov(m), static_cast<long long>(ctx.ContadorActividad),
         fecha->toString(Qt::ISODate),
         static_cast<long long>(valor(m, cmp::Total).aCentimos().diezmilesimas() / 100)},
        db::RecordsetType::Snapshot);
    return !rs.eof();
}

// The 21,00 goes in after IniCmp so that it stands whatever IniCmp put there. Emptying both maps
// keeps the amounts of the finished entry from being taken as the previous values of the next one.
void prepararSiguiente(mnt::ModeloCampos& m, ContextoMov& ctx) {
    IniCmp(m, false, ctx.iva.TotalFacturaTecleado);
    m.ponerTexto(BaseLinea(1), QStringLiteral("21,00"));
    ctx.ImporteAnterior.clear();
    ctx.DeducibleAnterior.clear();
}

}  // namespace

// Translates the text shown in the list field into its code; when the list has no code for it, the
// trimmed text itself is returned.
QString LetraActividadMov(const mnt::ModeloCampos& m) {
    const QString t = m.texto(cmp::TipoActividad);
    return mnt::BuscarCodigoDeLista(definicion(cmp::TipoActividad).lista.texto(), t).value_or(t.trimmed());
}

// Leaves the cursor on the row found and returns whether there is one. A non-zero wConta decides
// over the NIF: with "N" the row of that counter is accepted even if its NIF differs, so a caller
// that cares must compare them, as RegGrabarMov does.
bool ExisteNifMov(const QString& codigo, QString& nif, db::Recordset& clientes, qint64& wConta,
                  const QString& esDniModificado, const QString& nifAnterior) {
    nif = nif.toUpper();
    if (esDniModificado == QLatin1String("S")) {
        clientes.setIndex(kIndiceNif);
        clientes.seek(QStringLiteral("="), {codigo, nif});
        if (clientes.noMatch()) return false;
        // nif is in upper case by now, so nifAnterior must be too; PresentarMov stores it that
        // way. The zero also reaches the caller's variable, and it sends the search below to the
        // NIF index.
        if (nif != nifAnterior) wConta = 0;
    }
    if (wConta != 0) {
        clientes.setIndex(kPrincipal);
        clientes.seek(QStringLiteral("="), {codigo, static_cast<long long>(wConta)});
    } else {
        clientes.setIndex(kIndiceNif);
        clientes.seek(QStringLiteral("="), {codigo, nif});
    }
    return !clientes.noMatch();
}

void OmpleCliPro(mnt::ModeloCampos& m, const db::Recordset& clientes) {
    static const char* kColumnas[] = {"Nombre", "Siglas", "Domicilio", "Numero", "Escalera",
                                      "Piso",   "Puerta", "CodigoPostal", "Poblacion", "Provincia"};
    // The order of kColumnas must match the ten consecutive fields that start at NombreCli.
    // RegGrabarMov writes fields 11 to 19 back in the same order.
    for (int k = 0; k < 10; ++k) {
        const db::Value v = clientes.value(QString::fromLatin1(kColumnas[k]));
        m.ponerTexto(cmp::NombreCli + k, v.isNull() ? QString() : v.toString());
    }
    // Only an empty field is filled, so a value already typed stays.
    if (vacio(m, cmp::Metalico)) {
        const db::Value v = clientes.value(QStringLiteral("Metalico"));
        m.ponerTexto(cmp::Metalico, v.isNull() ? QString() : v.toString());
    }
    for (int i : {28, 31, 29}) ceroSiVacio(m, i);
    const Moneda iva = clientes.value(QStringLiteral("PorcentajeIVA")).toMoneda();
    // The counterpart's VAT rate replaces the entry's when that rate is zero or no base has been
    // typed. With a counterpart at 10, an entry showing 21 and a base of 0 changes to 10, but with
    // a base of 500 it keeps its 21.
    if (iva > Moneda() && (valor(m, 28).esCero() || valor(m, 29).esCero())) m.ponerTexto(28, texto2(iva));
    if (valor(m, 31).esCero()) m.ponerTexto(31, texto2(clientes.value(QStringLiteral("PorcentajeRecargo")).toMoneda()));
}

// Gathers the failed checks into one message, so the user sees them together, and asks the two
// questions only when none failed. Besides checking, it fills empty amounts with zero and
// completes a short invoice date.
bool ValidarValoresMov(mnt::ModeloCampos& m, ContextoMov& ctx) {
    for (int i : {cmp::Total, 29, cmp::NumConcepto}) ceroSiVacio(m, i);
    QStringList lineas;
    int foco = -1;
    // The first failure that names a field takes the focus. A line passed with -1 names none, and
    // if there are only such lines the focus goes to the invoice date.
    auto linea = [&](const char* texto, int campo) {
        lineas << QString::fromUtf8(texto);
        if (foco < 0) foco = campo;
    };
    // A zero total or base is refused only while the invoice has no number.
    const bool sinNumero = vacio(m, cmp::NumeroFactura);
    if (vacio(m, cmp::Codigo)) linea("=> Se ha de informar el código del contribuyente.", cmp::Codigo);
    if (sinNumero && valor(m, cmp::Total).esCero()) linea("=> El total de la factura no puede ser cero.", cmp::Total);
    if (sinNumero && valor(m, 29).esCero()) linea("=> La base imponible de la factura no puede ser cero.", 29);
    if (!FechaDiaMes(m.texto(cmp::Fecha), shell::kEjercicio)) linea("=> La fecha del movimiento es incorrecta.", cmp::Fecha);
    const QString cobro = m.texto(cmp::FechaCobro).trimmed();
    if (!cobro.isEmpty()) {
        // Four characters are taken as day and month without a separator: 1503 is checked as
        // 15/03.
        const QString dm = cobro.size() == 4 ? cobro.left(2) + QLatin1Char('/') + cobro.right(2) : cobro;
        if (!FechaDiaMes(dm, shell::kEjercicio)) linea("=> La fecha de cobro / pago es incorrecta.", cmp::FechaCobro);
    }
    const QString importeCobro = m.texto(cmp::ImporteCobro).trimmed();
    // A collected amount brings its own conditions: it needs a date and a key, and it may not
    // exceed the invoice total.
    if (!importeCobro.isEmpty() && importeCobro != QLatin1String("0,00")) {
        if (cobro.isEmpty()) linea("=> La fecha de cobro / pago debe estar informada.", cmp::FechaCobro);
        if (!vacio(m, cmp::Total) && valor(m, cmp::Total) < valor(m, cmp::ImporteCobro))
            linea("=> El importe cobrado no puede ser mayor que el importe de la factura.", cmp::ImporteCobro);
        if (vacio(m, cmp::ClaveCobro)) linea("=> La clave debe estar informada.", cmp::ClaveCobro);
    }
    if (vacio(m, cmp::FechaFactura)) {
        linea("=> Se ha de informar la fecha de la factura.", -1);
    } else {
        m.ponerTexto(cmp::FechaFactura, m.texto(cmp::FechaFactura).trimmed());
        if (!fechaFacturaValida(m)) linea("=> La fecha de la factura es incorrecta.", -1);
    }
    if (valor(m, cmp::NumConcepto).esCero()) linea("=> El número del concepto ha de estar informado.", -1);
    if (!lineas.isEmpty()) {
        ui::cursorNormal();
        ui::informar(mnt::TextoValidaciones(lineas), QStringLiteral("Validaciones"));
        ctx.foco = foco >= 0 ? foco : cmp::FechaFactura;
        return false;
    }

    // The fifteen line amounts less the retention must equal the total exactly. With 100,00 in
    // field 29, 21,00 in field 30, zeros elsewhere and a retention of 15,00, the sum is 106,00; a
    // total of 106,01 brings up the question.
    ceroSiVacio(m, cmp::Retencion);
    Moneda suma;
    for (int i : kImportesLineas) {
        ceroSiVacio(m, i);
        suma += valor(m, i);
    }
    suma -= valor(m, cmp::Retencion);
    ceroSiVacio(m, cmp::Total);
    if (suma != valor(m, cmp::Total)) {
        ui::cursorNormal();
        const QString q = QStringLiteral("Existe un descuadre ya que la suma de los importes de las bases imponibles y las cuotas (") +
                          texto::formatearImporte(suma) + QStringLiteral(")\nno coincide con el importe de la factura (") +
                          texto::formatearImporte(valor(m, cmp::Total)) +
                          QStringLiteral(")\n\n¿Desea modificar el movimiento?");
        // Answering no accepts the mismatch and the entry goes on to be stored as typed.
        if (sePregunta(q)) {
            ctx.foco = cmp::Total;
            return false;
        }
    }
    const auto fecha = FechaCompleta(m.texto(cmp::FechaFactura));
    // A short date was completed with the fiscal year above, so only a date typed in full can
    // differ here.
    if (fecha && fecha->year() != shell::kEjercicio) {
        const QString q = QStringLiteral("El año de la fecha de factura no es del ejercicio ") +
                          QString::number(shell::kEjercicio) + QStringLiteral("\n¿Desea modificar el año?");
        if (sePregunta(q)) {
            ctx.foco = cmp::FechaFactura;
            return false;
        }
    }
    return true;
}

bool RegGrabarMov(mnt::ModeloCampos& m, ContextoMov& ctx, int graConcep, bool listar) {
    // Taken before the first zero is filled in, so that a failed conversion or write can return
    // the fields to what the user typed.
    const mnt::ModeloCampos tecleado = m;
    ceroSiVacio(m, cmp::Total);
    ceroSiVacio(m, 29);
    const QString codigo = m.texto(cmp::Codigo).trimmed();

    // With no number, no total and no base there is no movement to store, but the concepts are
    // still saved when asked for.
    if (vacio(m, cmp::NumeroFactura) && valor(m, cmp::Total).esCero() && valor(m, 29).esCero()) {
        if (graConcep == 1)
            shell::Reintentando(m.ventana(), QStringLiteral("GrabarConceptos"), std::nullopt,
                                [&] { GrabarConceptos(*ctx.apl, codigo, ctx.Conceptos); });
        return true;
    }
    if (!ValidarValoresMov(m, ctx)) return false;

    ui::CursorEspera espera;
    db::Workspace& ws = ctx.apl->workspace();
    db::Recordset& movs = *ctx.movimientos;
    // An empty recordset has no row to edit, so the entry is added even if the window was not in
    // new mode.
    const bool nuevo = ctx.MovimientoNuevo || (movs.bof() && movs.eof());
    std::optional<db::Bookmark> marca;
    try {
        // The counterpart this entry names: the row of field 53 only while it holds
        // the entry's NIF, otherwise the row of that NIF.
        QString nif = m.texto(cmp::Nif);
        qint64 wConta = texto::valorEntero(m.texto(cmp::ContadorCli));
        bool conCliente = ExisteNifMov(codigo, nif, *ctx.clientes, wConta, QStringLiteral("N"), ctx.NifAnterior);
        // The counter still points to the earlier counterpart if only the NIF was retyped. The
        // second search gets a zero counter of its own, which forces the NIF index.
        if (conCliente && ctx.clientes->value(QStringLiteral("Nif")).toString().toUpper() != nif) {
            qint64 ninguno = 0;
            conCliente = ExisteNifMov(codigo, nif, *ctx.clientes, ninguno, QStringLiteral("N"), ctx.NifAnterior);
        }
        // Must come before columnasDeCampos: this field is among the stored ones, and the movement
        // has to point to the counterpart updated below.
        if (conCliente) m.ponerTexto(cmp::ContadorCli, QString::number(ctx.clientes->value(QStringLiteral("Contador")).toInt()));

        if (nuevo && hayDuplicado(m, ctx)) {
            ui::cursorNormal();
            if (!sePregunta(QStringLiteral("Ya existe un movimiento con la misma fecha e importe\n\n¿Desea grabar el movimiento?"))) {
                // Declining drops the entry: the fields are made ready for the next one, and the
                // result is true because nothing failed.
                prepararSiguiente(m, ctx);
                return true;
            }
        }
        const auto columnas = columnasDeCampos(m, ctx);
        if (!columnas) {
            m = tecleado;
            return false;
        }

        // Taken before the edit, so that the window can return to this movement after a rollback.
        if (!nuevo) marca = movs.bookmark();
        ws.beginTrans();
        if (conCliente) {
            db::Recordset& cli = *ctx.clientes;
            cli.edit();
            // Without a name in the entry, the counterpart keeps its stored name and address
            // instead of being overwritten with blanks.
            if (!vacio(m, cmp::NombreCli)) {
                cli.setValue(QStringLiteral("Nombre"), m.texto(cmp::NombreCli).left(40).trimmed());
                static const char* kDomicilio[] = {"Siglas", "Domicilio", "Numero", "Escalera", "Piso",
                                                   "Puerta", "CodigoPostal", "Poblacion", "Provincia"};
                for (int k = 0; k < 9; ++k) cli.setValue(QString::fromLatin1(kDomicilio[k]), m.texto(11 + k).trimmed());
            }
            // A counterpart with no rate learns it from this entry; an existing rate is not
            // changed. The leading "0" gives an empty field a number to read and alters nothing
            // else: "21,00" becomes "021,00", still 21.
            if (cli.value(QStringLiteral("PorcentajeIVA")).toMoneda().esCero())
                cli.setValue(QStringLiteral("PorcentajeIVA"), texto::valorMoneda(QStringLiteral("0") + m.texto(28)));
            if (cli.value(QStringLiteral("PorcentajeRecargo")).toMoneda().esCero())
                cli.setValue(QStringLiteral("PorcentajeRecargo"), texto::valorMoneda(QStringLiteral("0") + m.texto(31)));
            cli.update();
        }
        if (nuevo) {
            movs.addNew();
            movs.setValue(QStringLiteral("NumAdqIntracomunitaria"), 0);
        } else {
            movs.edit();
        }
        for (const Columna& c : *columnas) movs.setValue(c.nombre, c.valor);
        // Set only on a new row; an edited movement stays in its activity.
        if (nuevo) movs.setValue(QStringLiteral("NumeroActividad"), static_cast<long long>(ctx.ContadorActividad));
        escribir340(movs, ctx.v340);
        // Read back from the row being written, after its columns are set and before update closes
        // it.
        const QString clase = movs.value(QStringLiteral("ClaseMov")).toString();
        const bool adquisicion = (clase == QLatin1String("B") || clase == QLatin1String("C")) &&
                                 movs.value(QStringLiteral("TipoIG")).toString() == QLatin1String("G");
        movs.update();
        // Inside the transaction, so a failure in the concepts also undoes the movement and the
        // counterpart.
        if (graConcep == 1) GrabarConceptos(*ctx.apl, codigo, ctx.Conceptos);
        ws.commitTrans();
        // Reset only after the commit: the next entry starts clean, while a failed save keeps
        // these values for another try.
        ctx.v340 = Var340Inicializar();
        if (adquisicion) ctx.HayAdqIntracomunitaria = true;
    } catch (...) {
        const auto error = std::current_exception();
        // An error during the clean-up is swallowed, so the user is told of the one that caused
        // it.
        try {
            // The exception may come from the searches or the duplicate check, before the
            // transaction was opened.
            if (ws.transactionLevel() > 0) ws.rollback();
            // The rows are read again after the rollback, and the bookmark is applied last because
            // requery moves the cursor.
            movs.requery();
            if (marca) movs.setBookmark(*marca);
        } catch (...) {
        }
        m = tecleado;
        shell::TratarError(m.ventana(), QStringLiteral("RegGrabarMov"), shell::errorDe(error));
        return false;
    }
    if (nuevo) {
        ctx.MovimientoNuevo = true;
    }
    // Copied before prepararSiguiente empties the fields.
    ctx.UltimoMovimiento.clear();
    for (int i = 0; i < kCamposMov; ++i) ctx.UltimoMovimiento << m.texto(i);
    // With listar set, the stored entry stays in the fields.
    if (!listar) prepararSiguiente(m, ctx);
    ctx.ImporteAnterior.clear();
    ctx.DeducibleAnterior.clear();
    ctx.foco = cmp::TipoIG;
    m.ponerMarcaCambios(false);
    return true;
}

// Recalculation is switched off while the fields load, so that stored amounts are shown as they
// are and not computed again from half-filled lines; the earlier setting comes back afterwards.
void PresentarMov(mnt::ModeloCampos& m, ContextoMov& ctx) {
    const db::Recordset& rs = *ctx.movimientos;
    const bool recalculo = m.recalculo();
    m.ponerRecalculo(false);
    m.presentar([&rs](const QString& columna) -> std::optional<QVariant> {
        const auto v = mnt::ValorColumna(rs, columna);
        if (!v) return std::nullopt;
        return mnt::VariantDeValor(*v);
    });
    // Runs after presentar to replace the text it gave these two dates with day and month.
    for (int i : {cmp::Fecha, cmp::FechaCobro}) {
        const db::Value v = rs.value(definicion(i).columna);
        m.ponerTexto(i, v.isNull() ? QString() : TextoDiaMes(v.toDate()));
    }
    m.ponerRecalculo(recalculo);
    m.ponerMarcaCambios(false);
    ctx.NifAnterior = m.texto(cmp::Nif).toUpper();
}

bool RegEliminarM(mnt::ModeloCampos& m, ContextoMov& ctx) {
    // Declining returns true, since the movement is still there and work on the code goes on.
    if (!ui::preguntarSiNo(QStringLiteral("¿Eliminar el Movimiento?"), QStringLiteral("Eliminar"))) return true;
    db::Recordset& movs = *ctx.movimientos;
    bool quedan = false;
    const int r = shell::Reintentando(m.ventana(), QStringLiteral("RegEliminarM%"), std::nullopt, [&] {
        // An entry not yet stored has no row of its own, so nothing is deleted for it.
        if (!ctx.MovimientoNuevo && !(movs.bof() || movs.eof())) movs.deleteRecord();
        quedan = movs.recordCount() > 0;
        if (!quedan) return;
        // Moves on one row, or to the last when that runs past the end, so that PresentarMov has a
        // current row to show.
        if (!movs.eof()) movs.moveNext();
        if (movs.eof()) movs.moveLast();
    });
    if (r != shell::kHecho) return false;
    if (!quedan) {
        ui::cursorNormal();
        ui::informar(QStringLiteral("Se han eliminado todos los Movimientos."));
        return false;
    }
    PresentarMov(m, ctx);
    QString nif = m.texto(cmp::Nif);
    qint64 wConta = texto::valorEntero(m.texto(cmp::ContadorCli));
    // The name and address fields are not stored in Movimientos, as seGraba leaves them out, so
    // they are fetched from the counterpart once the new row is shown.
    if (ExisteNifMov(m.texto(cmp::Codigo).trimmed(), nif, *ctx.clientes, wConta, QStringLiteral("N"), ctx.NifAnterior))
        OmpleCliPro(m, *ctx.clientes);
    return true;
}

}  // namespace tesmira::entries
