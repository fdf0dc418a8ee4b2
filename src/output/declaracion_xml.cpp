/*
 * Builds the XML document of models 420 and 421 from a template and the boxes of page 1. In
 * generar the page becomes a list of texts indexed by box, the model's derivar completes that list
 * and may cut pieces from the template, the placeholders are filled, empty attributes are removed,
 * and limpiar drops the elements left with nothing. The order matters, since derivar looks for
 * placeholders not yet filled and limpiar for the blanks that removed attributes leave. Reading
 * and saving run through PasoXml, which repeats a failed step while the user asks for it.
 */
#include "output/declaracion_xml.h"

#include "output/fichero_telematico.h"

#include <functional>

#include <QFile>
#include <QRegularExpression>

#include "maintenance/consultas.h"
#include "output/fichero_telematico.h"
#include "output/validacion_aeat.h"
#include "platform/text/codec.h"
#include "platform/text/formato.h"
#include "platform/text/moneda.h"
#include "shell/ajustes.h"
#include "shell/errores.h"

namespace tesmira::output {

// ---- Shared by the XML declarations

QStringList ValoresHojaXml(const forms::ImpresoAbierto& impreso, int hoja, int ultima,
                           const std::function<bool(int)>& porCien, bool sinF) {
    // The list has ultima + 1 entries even when the page does not exist, so callers can index it
    // by box number without asking first.
    QStringList v(ultima + 1);
    if (hoja < 1 || impreso.numHojas() < hoja) return v;
    for (int casilla = 0; casilla <= ultima; ++casilla) {
        const forms::CampoImpreso* c = impreso.celda(hoja, casilla);
        if (!c) continue;
        // The number decides which content counts: a cell with 0 gives its text, so a plain zero
        // with no text comes out empty and its attribute is later removed unless a model puts
        // "000" there.
        if (c->ValorNume == 0) {
            v[casilla] = c->ValorAlfa.trimmed().toUpper();
            if (sinF && v[casilla] == QLatin1String("F")) v[casilla].clear();
        } else if (!porCien(casilla)) {
            v[casilla] = texto::formatear(c->ValorNume, QString()).remove(QLatin1Char(','));
        } else {
            // The amount is held in ten-thousandths, so once rounded to cents the division by 100
            // is exact: 1234.5 is 12345000 and gives "123450".
            v[casilla] = QString::number(Moneda::desdeDouble(c->ValorNume).aCentimos().diezmilesimas() / 100);
        }
    }
    return v;
}

QStringList ValoresPaginaXml(const forms::ImpresoAbierto& impreso, const std::set<int>& sinCentimos) {
    QStringList v = ValoresHojaXml(impreso, 1, kCasillasXml - 1, [&](int c) { return !sinCentimos.count(c); }, false);
    // Box 0 is not a box of these returns.
    v[0].clear();
    return v;
}

QString RellenarMarcadoresXml(const QString& plantilla, const QStringList& valores, int hoja) {
    const QString pagina = QStringLiteral("%1").arg(hoja, 2, 10, QLatin1Char('0'));
    QString r;
    r.reserve(plantilla.size());
    qsizetype i = 0;
    while (i < plantilla.size()) {
        // A placeholder takes 7 characters, such as "#01026#" for box 26 of page 1. The test on i
        // + 6 keeps the reads inside the template.
        const bool marcador = plantilla.at(i) == QLatin1Char('#') && i + 6 < plantilla.size() &&
                              plantilla.mid(i + 1, 2) == pagina && plantilla.at(i + 6) == QLatin1Char('#');
        bool ok = false;
        const int casilla = marcador ? plantilla.mid(i + 3, 3).toInt(&ok) : -1;
        // toInt would also take a sign or a leading blank, hence the digit test. A placeholder for
        // a box beyond the list is not replaced and stays in the text as it is.
        if (ok && plantilla.at(i + 3).isDigit() && casilla >= 0 && casilla < valores.size()) {
            r += texto::escaparXml(valores[casilla]);
            i += 7;
            continue;
        }
        r += plantilla.at(i++);
    }
    return r;
}

QString QuitarAtributosVacios(QString texto) {
    const QString vacio = QStringLiteral("=\"\"");
    const auto deNombre = [](QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('_'); };
    for (qsizetype i = texto.indexOf(vacio); i >= 0; i = texto.indexOf(vacio, i)) {
        // Walks back over letters, digits and underscores to find where the attribute's name
        // starts.
        qsizetype inicio = i;
        while (inicio > 0 && deNombre(texto.at(inicio - 1))) --inicio;
        if (inicio == i) {
            // No name in front: only the mark itself goes.
            texto.remove(i, vacio.size());
            continue;
        }
        const QString pieza = texto.mid(inicio, i - inicio) + vacio;
        // Every occurrence of the whole name, not the tail of a longer one.
        qsizetype j = 0;
        while ((j = texto.indexOf(pieza, j)) >= 0) {
            // The match is the end of a longer name: while removing an empty MOD1, an XMOD1 is
            // skipped here and gets its own turn in a later round.
            if (j > 0 && deNombre(texto.at(j - 1))) {
                j += pieza.size();
                continue;
            }
            texto.remove(j, pieza.size());
        }
        // The removals may have shifted the text before i, so the search starts over. The loop
        // ends because each round removes at least the mark it found.
        i = 0;
    }
    return texto;
}

QString QuitarTextos(QString texto, const QStringList& textos) {
    for (const QString& t : textos) texto.remove(t);
    return texto;
}

// Only day and month are padded: "5", "3" and "2024" give "05032024". The year goes in as it
// comes.
QString FechaXml(const QString& dia, const QString& mes, const QString& anio, const QString& separador) {
    if (dia.isEmpty() && mes.isEmpty() && anio.isEmpty()) return QString();
    return dia.rightJustified(2, QLatin1Char('0')) + separador + mes.rightJustified(2, QLatin1Char('0')) + separador + anio;
}

QString NombrePlantillaXml(const QString& modelo) {
    return shell::Ejercicio4() + QLatin1Char('/') + modelo + QStringLiteral("A/") + modelo + QStringLiteral(".XML");
}

std::optional<QString> LeerPlantillaXml(const QString& modelo, bool* vacia) {
    if (vacia) *vacia = false;
    QFile f(shell::FicheroPrograma(NombrePlantillaXml(modelo)));
    if (!f.open(QIODevice::ReadOnly)) return std::nullopt;
    const QByteArray bytes = f.readAll();
    // A file holding nothing but white space counts as empty too.
    if (bytes.trimmed().isEmpty()) {
        if (vacia) *vacia = true;
        return std::nullopt;
    }
    return texto::desdeXmlDeclarado(bytes);
}

bool PasoXml(const QString& modelo, const QString& descripcion, const std::function<bool()>& hacer) {
    for (;;) {
        // hacer runs again in full on each retry, so it must be repeatable. Any answer other than
        // kErrorReintentar ends the step with false.
        if (hacer()) return true;
        if (shell::TratarError(QStringLiteral("Rutinas generación XML ") + modelo, QStringLiteral("XML ") + modelo,
                               shell::ErrorInfo{shell::kErrFicheroNoEncontrado, descripcion}) != shell::kErrorReintentar)
            return false;
    }
}

bool GrabarXml(const QString& modelo, const QString& ruta, const QString& documento) {
    return PasoXml(modelo, QStringLiteral("No se ha podido grabar el fichero ") + ruta + QLatin1Char('.'),
                   [&] { return GrabarBytes(ruta, texto::aXmlDeclarado(documento) + "\r\n"); });
}

QString MunicipioXml(const forms::FilaDatos& contribuyente) {
    const QString poblacion = contribuyente.texto(QStringLiteral("CodigoPoblacion"));
    return poblacion.size() == 5 ? poblacion : contribuyente.texto(QStringLiteral("CodigoPostal"));
}

// ---- The writers

namespace {

// What sets one model apart from another; generar does the rest the same way for both. Both
// functions must be set, as calling an empty std::function throws.
struct ModeloXml {
    QString modelo;
    std::set<int> sinCentimos;
    // The derived boxes and the template's own removals, in the model's order.
    std::function<void(QStringList& v, QString& plantilla, int formaPago, const QString& municipio)> derivar;
    // After filling and removing the empty attributes.
    std::function<QString(QString)> limpiar;
};

bool lleno(const QString& t) { return !t.isEmpty(); }

// Writes a zero amount where the box is empty, which also saves its attribute from
// QuitarAtributosVacios. The box numbers must be below kCasillasXml.
void ceroSiVacio(QStringList& v, std::initializer_list<int> casillas) {
    for (int c : casillas)
        if (v[c].isEmpty()) v[c] = QStringLiteral("000");
}

// The result type in `tipo` and the amount in `importe`: "S" as typed, "I" to pay,
// "D" a refund and "C" to compensate carried from their boxes; none at all: "C" and 0.
void tipoResultado(QStringList& v, int tipo, int importe, int devolucion, int compensar) {
    // The cases run from weakest to strongest, each overwriting the one before, so an amount to
    // compensate wins over a refund and a refund over an amount to pay. With "8000" in the refund
    // box the type becomes "D", the amount "8000", and the refund box is emptied so that the sum
    // is not written twice.
    if (lleno(v[tipo])) v[tipo] = QStringLiteral("S");
    if (lleno(v[importe])) v[tipo] = QStringLiteral("I");
    if (lleno(v[devolucion])) {
        v[tipo] = QStringLiteral("D");
        v[importe] = v[devolucion];
        v[devolucion].clear();
    }
    if (lleno(v[compensar])) {
        v[tipo] = QStringLiteral("C");
        v[importe] = v[compensar];
        v[compensar].clear();
    }
    if (v[tipo].isEmpty() && v[importe].isEmpty()) {
        v[tipo] = QStringLiteral("C");
        v[importe] = QStringLiteral("000");
    }
}

// The account: the one typed in `cuenta` goes to `iban`; without one, the template
// loses both attributes.
void cuentaBancaria(QStringList& v, QString& plantilla, int cuenta, int iban) {
    // A typed account replaces what the iban box held. The first four characters, an IBAN's
    // country code and check digits, are then left out of the account: "ES00 1111 2222" gives
    // "ES0011112222" and "11112222".
    if (lleno(v[cuenta])) v[iban] = v[cuenta];
    v[iban].remove(QLatin1Char(' '));
    if (lleno(v[iban])) {
        v[cuenta] = v[iban].mid(4);
        return;
    }
    // The text includes the closing quote: for box 58 it is the placeholder #01058# and the quote
    // after it. Together with the attribute's opening text it covers the whole attribute, and it
    // can only be found while the template is unfilled.
    const auto marca = [](int c) { return QStringLiteral("#01%1#\"").arg(c, 3, 10, QLatin1Char('0')); };
    plantilla = QuitarTextos(plantilla, {QStringLiteral("IBAN=\""), marca(iban), QStringLiteral("CCC=\""), marca(cuenta)});
}

ModeloXml modelo420() {
    ModeloXml m;
    m.modelo = QStringLiteral("420");
    // Day, month and year boxes belong here: without it a day 5 would arrive as "500" and spoil
    // the date FechaXml builds.
    m.sinCentimos = {31, 32, 33, 41, 66, 67, 68};
    m.derivar = [](QStringList& v, QString& plantilla, int formaPago, const QString& municipio) {
        // The letter is added even to an empty box, which then holds just "T".
        v[35] += QLatin1Char('T');
        v[47] = municipio;
        v[46] = lleno(v[48]) ? v[48].left(2) : QString();
        const struct {
            int tipo;
            int base;
            const char* codigo;
        } tipos[] = {{50, 49, "2000"}, {25, 5, "1500"}, {24, 4, "950"}, {23, 3, "700"}, {22, 2, "300"}, {21, 1, "000"}};
        // The code depends only on the base: content in box 3 sets box 23 to "700", and an empty
        // box 3 clears box 23, whatever it held, so that its attribute goes.
        for (const auto& t : tipos) v[t.tipo] = lleno(v[t.base]) ? QString::fromLatin1(t.codigo) : QString();
        if (lleno(v[1])) ceroSiVacio(v, {6, 11, 20, 18});
        if (v[20].isEmpty() && (lleno(v[85]) || lleno(v[87]))) v[20] = QStringLiteral("000");
        ceroSiVacio(v, {82, 19, 55});
        for (int c : {62, 63, 64, 65}) v[c] = lleno(v[c]) ? QStringLiteral("S") : QStringLiteral("N");
        // With formaPago at 0 or less, box 56 keeps what the page gave.
        if (formaPago > 0) v[56] = QString::number(formaPago);
        tipoResultado(v, 30, 26, 27, 29);
        v[31] = FechaXml(v[31], v[32], v[33]);
        // The insolvency order's date is one attribute: "dd/mm/yyyy", or none at all.
        v[66] = FechaXml(v[66], v[67], v[68], QStringLiteral("/"));
        cuentaBancaria(v, plantilla, 28, 58);
    };
    // These are exact matches, blanks included: three empty attributes leave three blanks behind
    // the element's name. An element with one attribute still filled does not match and stays. A
    // change in the template's spacing or number of attributes has to be repeated here.
    m.limpiar = [](QString t) {
        return QuitarTextos(t, {QStringLiteral("<DEV    />"), QStringLiteral("<OIN   />"), QStringLiteral("<MBC   />"),
                                QStringLiteral("<CRV   />"), QStringLiteral("<CAT />"), QStringLiteral("<OIC   />"),
                                QStringLiteral("<OII   />"), QStringLiteral("<IMC   />"), QStringLiteral("<IMI   />"),
                                QStringLiteral("<RED   />")});
    };
    return m;
}

ModeloXml modelo421() {
    ModeloXml m;
    m.modelo = QStringLiteral("421");
    m.sinCentimos = {20, 21, 22, 71};
    m.derivar = [](QStringList& v, QString& plantilla, int formaPago, const QString& municipio) {
        v[65] += QLatin1Char('T');
        v[77] = municipio;
        v[76] = lleno(v[78]) ? v[78].left(2) : QString();
        ceroSiVacio(v, {16, 83});
        if (formaPago > 0) v[84] = QString::number(formaPago);
        tipoResultado(v, 87, 18, 19, 23);
        v[20] = FechaXml(v[20], v[21], v[22]);
        cuentaBancaria(v, plantilla, 79, 86);
    };
    m.limpiar = [](QString t) {
        // The lookbehind leaves alone names in which OD is only the tail: OD3 becomes MOD3, while
        // an existing MOD3 is not touched.
        static const QRegularExpression od(QStringLiteral("(?<![A-Za-z_])OD([1-7])="));
        t.replace(od, QStringLiteral("MOD\\1="));
        return QuitarTextos(t, {QStringLiteral("<EPIGRAFE         />")});
    };
    return m;
}

bool generar(const ModeloXml& m, int formaPago, int modo, EstadoImprimir& estado) {
    std::optional<QString> plantilla;
    if (!PasoXml(m.modelo, QStringLiteral("No se encuentra la plantilla ") + NombrePlantillaXml(m.modelo) + QStringLiteral(" o está vacía."), [&] {
            plantilla = LeerPlantillaXml(m.modelo);
            return plantilla.has_value();
        }))
        return false;
    // Must pass before the return is dereferenced below.
    if (!PasoXml(m.modelo, QStringLiteral("No hay ningún impreso cargado."), [&] { return estado.impreso != nullptr; })) return false;

    forms::FilaDatos contribuyente;
    const mnt::BasesDatosMnt bases = mnt::basesDatosMnt();
    // The current row of the database comes first, and the row kept in the context serves only
    // when there is none. With neither, the row stays empty.
    if (bases.rsContribuyentes) contribuyente = forms::FilaDatos::desde(*bases.rsContribuyentes);
    else if (estado.contexto) contribuyente = estado.contexto->Contribuyente;

    QStringList valores = ValoresPaginaXml(*estado.impreso, m.sinCentimos);
    // Runs before the filling because it changes both sides: the derived boxes in valores and the
    // account attributes in the template.
    m.derivar(valores, *plantilla, formaPago, MunicipioXml(contribuyente));
    const QString documento = m.limpiar(QuitarAtributosVacios(RellenarMarcadoresXml(*plantilla, valores)));

    const QString temporal = shell::DirectorioTemporal() + m.modelo + QStringLiteral(".LAS");
    // Only option 4 writes to the output folder, and it does so before the temporary file: if that
    // save finally fails, the temporary file is not written. Fewer than two Tag entries end the
    // call before either file is touched.
    if (modo == 4) {
        if (estado.Tag.size() < 2) return false;
        if (!GrabarXml(m.modelo, CarpetaSalida() + estado.codigo() + QLatin1Char('.') + m.modelo, documento)) return false;
    }
    // Reached with every option, so the temporary folder also receives the document that option 4
    // has already saved.
    return GrabarXml(m.modelo, temporal, documento);
}

}  // namespace

bool GenerarXML420(int formaPago, int modo, EstadoImprimir& estado) { return generar(modelo420(), formaPago, modo, estado); }
bool GenerarXML421(int formaPago, int modo, EstadoImprimir& estado) { return generar(modelo421(), formaPago, modo, estado); }

}  // namespace tesmira::output
