/*
 * Builds the 347 and 190 filing files from fixed-width records and hands the result to the
 * print-module window. Registro chains the fields from left to right and remembers the first
 * failure; guardar refuses a failed record and otherwise passes it to NormalizarRegistro500, which
 * leaves it at the end of the list shared through ListaRegistros500. Both generators therefore
 * reset that list first, add their records in file order and write it to disk only when all have
 * passed. Any failure leaves through parar, which tells the user and returns no file name; success
 * leaves through entregar.
 */
#include "import/genera_directo.h"

#include <functional>
#include <iterator>
#include <unordered_map>
#include <vector>

#include <QDir>

#include "import/registros500.h"
#include "platform/db/basedatos.h"
#include "platform/text/formato.h"
#include "platform/ui/dialogos.h"
#include "shell/opciones.h"
#include "shell/utilidades.h"

namespace tesmira::import {

namespace {

// Part of the eight-character head of every record, so it must keep four digits or all later
// positions shift.
const QString kEjercicio = QStringLiteral("2024");

// One record built field by field; the first field that would lose a character
// stops it, with the reason naming who and which field. Who it is, a text of its
// own, is only written when a field stops the record.
class Registro {
public:
    // Takes a function rather than a text; whatever it captures must stay valid, and on the same
    // row, while fields are being added.
    explicit Registro(std::function<QString()> quien) : quien_(std::move(quien)) { r_.reserve(kLongitudRegistro); }

    Registro& texto(const QString& t) { r_ += t; return *this; }
    // Cut or blank-filled on the right, as Izquierda.
    Registro& ancho(const QString& t, int n) {
        // k is what survives of the text, and the resize adds the rest as blanks: "AB" in 5 gives
        // k = 2 and three blanks. A negative width counts as 0, and an empty text yields a blank
        // field.
        const qsizetype k = qMin<qsizetype>(t.size(), qMax(n, 0));
        r_.append(t.constData(), k);
        r_.resize(r_.size() + qMax(n, 0) - k, u' ');
        return *this;
    }

    Registro& importe(const QString& campo, Moneda valor, QChar signo, int enteros, int decimales) {
        // Rounded before the checks, so sign and size are judged on what is written: -0.004 with
        // two decimals becomes 0 and passes in an unsigned field. Four decimals are the most that
        // Moneda holds.
        const Moneda v = valor.redondeada(qMin(decimales, 4));
        // Only u'S' marks a signed field; its sign uses one of the integer places, so 14 and 2
        // make 16 characters with 13 integer digits.
        if (signo != u'S' && v.esNegativa()) {
            fallar(QStringLiteral("«%1» tiene un importe negativo (%2), que el diseño del fichero no admite.")
                       .arg(campo, texto::formatearImporte(v)));
        } else if (AnadirImporteFijo(r_, v, signo, enteros, decimales)) {
            return *this;
        } else {
            fallar(QStringLiteral("«%1» (%2) no cabe en las %3 cifras enteras de su campo.")
                       .arg(campo, texto::formatearImporte(v))
                       .arg(signo == u'S' ? enteros - 1 : enteros));
        }
        // A failed amount still fills its width, so the fields after it keep their positions.
        return ancho(QString(), enteros + decimales);
    }
    // Shares the checks of importe: 10000 in four digits or a negative count fails the record
    // instead of being cut.
    Registro& entero(const QString& campo, long long valor, int cifras) {
        return importe(campo, Moneda::desdeEntero(valor), u'D', cifras, 0);
    }
    // A NIF or a code: zero-filled, never cut (as CerosIzquierda when it fits).
    Registro& ceros(const QString& campo, const QString& valor, int n) {
        if (valor.size() > n) {
            fallar(QStringLiteral("«%1» (%2) tiene más de %3 caracteres.").arg(campo, valor).arg(n));
            r_ += CerosIzquierda(valor, n);
            return *this;
        }
        // The zeros go in first and the value after them: "1234" in 9 gives "000001234". An empty
        // value gives all zeros, so a field that must be blank when empty needs another method.
        r_.resize(r_.size() + n - valor.size(), u'0');
        r_ += valor;
        return *this;
    }
    // A text that must not be cut (a NIF written blank-filled).
    Registro& completo(const QString& campo, const QString& valor, int n) {
        // The text is still cut to n after the failure is noted, which does no harm because
        // guardar refuses the record.
        if (valor.size() > n) fallar(QStringLiteral("«%1» (%2) tiene más de %3 caracteres.").arg(campo, valor).arg(n));
        return ancho(valor, n);
    }
    // A one-letter key among `validas`.
    Registro& clave(const QString& campo, const QString& valor, const QString& validas) {
        // An empty value fails as well. Lower case passes the test and is added as received.
        if (valor.size() != 1 || !validas.contains(valor.at(0).toUpper()))
            fallar(QStringLiteral("«%1» («%2») debe ser una sola letra entre %3.").arg(campo, valor, validas));
        return ancho(valor, 1);
    }

    bool correcto() const { return fallo_.isEmpty(); }
    const QString& fallo() const { return fallo_; }
    QString& texto() { return r_; }

private:
    // Only the buffer's starting capacity; the real length is the sum of the widths the caller
    // chains.
    static constexpr int kLongitudRegistro = 500;
    void fallar(const QString& motivo) {
        // Later fields keep running after a failure, so only the first reason is kept. It is built
        // at once, and the text from quien_ makes it non-empty, which correcto relies on.
        if (fallo_.isEmpty()) fallo_ = quien_() + QStringLiteral(": ") + motivo;
    }
    std::function<QString()> quien_;
    QString r_;
    QString fallo_;
};

QString elDeclarante() { return QStringLiteral("El declarante"); }

// Positions 9-107 of both type-1 records: declarant, support and contact.
void datosDeclarante(Registro& r, const Declarante500& d) {
    // 9 + 40 + 1 + 9 + 40 = 99 characters after the head of eight. A long name is cut at 40
    // without notice, while an overlong NIF or telephone stops the file.
    r.ceros(QStringLiteral("NIF del declarante"), d.nif.trimmed(), 9)
        .ancho(d.apellido1.trimmed() + u' ' + d.apellido2.trimmed() + u' ' + d.nombre.trimmed(), 40)
        .texto(QStringLiteral("T"))
        .ceros(QStringLiteral("Teléfono de contacto"), d.telefonoContacto.trimmed(), 9)
        .ancho(d.personaContacto.trimmed(), 40);
}

ResultadoDirecto parar(const QString& modelo, const QString& motivo) {
    // Both values go into one arg call, so a percent sign followed by a digit inside motivo is not
    // taken for a placeholder.
    const QString mensaje = QStringLiteral("No se ha grabado el fichero del modelo %1.\n%2").arg(modelo, motivo);
    ui::informar(mensaje, QStringLiteral("Procedimiento Genera%1Directo").arg(modelo), ui::Icono::Exclamacion);
    return {QString(), mensaje};
}

bool guardar(Registro& r) {
    // Tested before the list is touched: a failed record is not added, though those accepted
    // earlier remain in the list until the next reset.
    if (!r.correcto()) return false;
    NormalizarRegistro500(r.texto());
    return true;
}

// The written file goes to the filing dialog through the print-module window.
ResultadoDirecto entregar(const QString& modelo, const QString& fichero) {
    // Called once the file is on disk. The result mirrors parar: a file name with an empty
    // message, instead of an empty name with the reason.
    shell::AbrirVentana(QString::fromLatin1(shell::ventana::PDF32),
                        {.tag = modelo + QStringLiteral(", ,4"), .textoPublico = {}, .helpContextId = {}});
    return {fichero, QString()};
}

// The 190 payee's family columns and their digits.
constexpr std::pair<const char*, int> kFamilia190[] = {
    {"HijosMenor3", 1}, {"HijosMenor3ParteEntera", 1}, {"HijosResto", 2}, {"HijosRestoParteEntera", 2},
    {"HijosMin33a65", 2}, {"HijosMin33a65ParteEntera", 2}, {"HijosMinReducida", 2},
    {"HijosMinReducidaParteEntera", 2}, {"HijosMin65", 2}, {"HijosMin65ParteEntera", 2},
    {"AscendienteMenor75", 1}, {"AscendienteMenor75ParteEntera", 1}, {"Ascendiente75", 1},
    {"Ascendiente75ParteEntera", 1}, {"AscendienteMin33a65", 1}, {"AscendienteMin33a65ParteEntera", 1},
    {"AscendienteMinReducida", 1}, {"AscendienteMinReducidaParteEntera", 1}, {"AscendienteMin65", 1},
    {"AscendienteMin65ParteEntera", 1}, {"ComputoHijo1", 1}, {"ComputoHijo2", 1}, {"ComputoHijo3", 1},
};

// Exact match with the accented "Sí"; a blank or any other text counts as "0".
QString siNo(const db::Value& v) { return v.toString() == QStringLiteral("Sí") ? QStringLiteral("1") : QStringLiteral("0"); }

}  // namespace

Declarante500 Declarante500::DesdeFila(const db::Recordset& c) {
    // Filled by position, so this order has to follow the members of Declarante500.
    return {c["Nif"].toString(),          c["Apellido1"].toString(),       c["Apellido2"].toString(),
            c["Nombre"].toString(),       c["TelefonoContacto"].toString(), c["PersonaContacto"].toString()};
}

ResultadoDirecto Genera347Directo(const Declarante500& declarante, const Portada347& portada,
                                  std::vector<Declarado347>& declarados, const std::vector<Inmueble347>& inmuebles,
                                  const QString& carpeta, const QDate& hoy) {
    const QString modelo = QStringLiteral("347");
    ListaRegistros500().Dimensionar();
    Moneda total, totalRentas;
    // The vectors are complete on entry, so the totals can be summed first and the type-1 record
    // added ahead of the others.
    for (const Declarado347& d : declarados) total += d.importe;
    for (const Inmueble347& i : inmuebles) totalRentas += i.importe;

    Registro r1(elDeclarante);
    r1.texto(QStringLiteral("1347") + kEjercicio);
    datosDeclarante(r1, declarante);
    r1.texto(modelo + QString(10, u'0'))
        .texto(portada.complementaria.trimmed().isEmpty() ? QStringLiteral(" ") : QStringLiteral("C"))
        .texto(portada.sustitutiva.trimmed().isEmpty() ? QStringLiteral(" ") : QStringLiteral("S"));
    // Both branches fill 13 positions, 3 + 10 digits or 13 zeros. With a previous number of 0 the
    // prefix is ignored.
    if (portada.numeroAnterior != 0)
        r1.entero(QStringLiteral("Casilla 12 de la declaración anterior"), portada.prefijoAnterior, 3)
            .entero(QStringLiteral("Casilla 13 de la declaración anterior"), portada.numeroAnterior, 10);
    else
        r1.texto(QString(13, u'0'));
    r1.entero(QStringLiteral("Número de declarados"), static_cast<long long>(declarados.size()), 9)
        .importe(QStringLiteral("Importe total de las operaciones"), total, u'S', 14, 2)
        .entero(QStringLiteral("Número de inmuebles"), static_cast<long long>(inmuebles.size()), 9)
        .importe(QStringLiteral("Importe total de los arrendamientos"), totalRentas, u'S', 14, 2);
    // No file exists yet at this point or in the loops below, so stopping on a bad record leaves
    // nothing on disk to remove.
    if (!guardar(r1)) return parar(modelo, r1.fallo());

    QString trimestres[4], transmisionesTrimestre[4];
    for (int t = 0; t < 4; ++t) {
        trimestres[t] = QStringLiteral("Importe del trimestre %1").arg(t + 1);
        transmisionesTrimestre[t] = QStringLiteral("Importe de transmisiones del trimestre %1").arg(t + 1);
    }
    for (Declarado347& d : declarados) {
        // Changes the caller's own vector; the record and any failure message then use the cleaned
        // name.
        d.nombre = shell::ReemplazarTexto(d.nombre, QStringLiteral("  "), QStringLiteral(" "));
        Registro r([&d] { return QStringLiteral("El declarado %1 (%2)").arg(d.nombre.trimmed(), d.nif.trimmed()); });
        r.texto(QStringLiteral("2347") + kEjercicio);
        // Positions follow from the widths: 8 + 9 + 9 + 9 + 40 = 75, so "D" falls on 76, where the
        // property records carry "I". The closing year, on 132 to 135, depends on cash rounded to
        // cents: 0.004 gives "0000". Changing one width moves every later field.
        r.ceros(QStringLiteral("NIF del declarante"), declarante.nif.trimmed(), 9)
            .ceros(QStringLiteral("NIF"), d.nif.trimmed(), 9)
            .completo(QStringLiteral("NIF del representante"), d.nifRepresentante.trimmed(), 9)
            .ancho(d.nombre, 40)
            .texto(QStringLiteral("D"))
            .ceros(QStringLiteral("Código de provincia"), d.provincia.trimmed(), 2)
            .ancho(d.codigoPais.trimmed(), 2)
            .texto(QStringLiteral(" "))
            .clave(QStringLiteral("Clave de operación"), d.clave.trimmed(), QStringLiteral("ABC"))
            .importe(QStringLiteral("Importe anual"), d.importe, u'S', 14, 2)
            .texto(QStringLiteral(" "))
            .ancho(d.arrendamiento.trimmed(), 1)
            .importe(QStringLiteral("Importe percibido en metálico"), d.metalico, u'D', 13, 2)
            .importe(QStringLiteral("Importe de transmisiones de inmuebles"), d.transmisiones, u'S', 14, 2)
            .texto(d.metalico.redondeada(2) > Moneda() ? kEjercicio : QStringLiteral("0000"));
        // Each quarter adds 16 + 16 = 32 characters: the first takes 136 to 167 and the fourth
        // ends at 263.
        for (int t = 0; t < 4; ++t)
            r.importe(trimestres[t], d.trimestre[t], u'S', 14, 2)
                .importe(transmisionesTrimestre[t], d.transmisionesTrimestre[t], u'S', 14, 2);
        // The label may be empty because a zero amount cannot fail; the field is there to occupy
        // its 16 positions.
        r.ancho(QString(), 20).importe(QString(), Moneda(), u'S', 14, 2);
        if (!guardar(r)) return parar(modelo, r.fallo());
    }

    for (const Inmueble347& i : inmuebles) {
        Registro r([&i] {
            return QStringLiteral("El inmueble %1 de %2 (%3)")
                .arg(i.referenciaCatastral.trimmed(), i.nombre.trimmed(), i.nif.trimmed());
        });
        r.texto(QStringLiteral("2347") + kEjercicio);
        // The same 75 characters come before the type letter as in the other type-2 records; after
        // it, 22 blanks put the rent on 99 to 114. The situation is reduced to its last digit, so
        // 3 becomes "03" and then "3". Address texts are cut to their width, whereas NIFs, street
        // number and postal code stop the file when too long.
        r.ceros(QStringLiteral("NIF del declarante"), declarante.nif.trimmed(), 9)
            .ceros(QStringLiteral("NIF del arrendatario"), i.nif.trimmed(), 9)
            .completo(QStringLiteral("NIF del representante"), i.nifRepresentante.trimmed(), 9)
            .ancho(i.nombre, 40)
            .texto(QStringLiteral("I"))
            .texto(QString(22, u' '))
            .importe(QStringLiteral("Importe del arrendamiento"), i.importe, u'S', 14, 2)
            .texto((QStringLiteral("0") + QString::number(i.situacion)).right(1))
            .ancho(i.referenciaCatastral, 25)
            .ancho(i.siglas, 5)
            .ancho(i.domicilio, 50)
            .ancho(i.tipoNumero, 3)
            .ceros(QStringLiteral("Número de la calle"), i.numero.trimmed(), 5)
            .ancho(i.calificacion, 3)
            .ancho(i.bloque, 3)
            .ancho(i.portal, 3)
            .ancho(i.escalera, 3)
            .ancho(i.piso, 3)
            .ancho(i.puerta, 3)
            .ancho(i.complementoDom, 40)
            .ancho(i.poblacion, 30)
            .ancho(i.municipio, 30)
            .ceros(QStringLiteral("Código de municipio"), i.codigoMunicipio.trimmed(), 5)
            .entero(QStringLiteral("Código de provincia"), i.provincia, 2)
            .ceros(QStringLiteral("Código postal"), i.codigoPostal.trimmed(), 5);
        if (!guardar(r)) return parar(modelo, r.fallo());
    }

    const QString las = QDir(carpeta).filePath(QStringLiteral("347.LAS"));
    const QString adi = QDir(carpeta).filePath(QStringLiteral("347.ADI"));
    if (QString fallo = EscribirRegistros500(las); !fallo.isEmpty()) return parar(modelo, fallo);
    // A single line with its own layout: head of eight, NIF, eight digits of date, 30 characters
    // of contact and 45 blanks.
    QString linea = QStringLiteral("1347") + kEjercicio + Nif9(declarante.nif.trimmed()) +
                    hoy.toString(QStringLiteral("yyyyMMdd")) + Izquierda(declarante.personaContacto, 30) +
                    QString(45, u' ');
    for (QChar& c : linea)
        if (const QChar m = c.toUpper(); m.unicode() <= 0xFF) c = m;
    if (QString fallo = EscribirLineasFijas(adi, {linea}); !fallo.isEmpty()) {
        // The two files belong together, so the records already written are removed when the
        // second file fails.
        QFile::remove(las);
        return parar(modelo, fallo);
    }
    return entregar(modelo, las);
}

ResultadoDirecto Genera190Directo(db::Recordset& perceptores, const Declarante500& declarante,
                                  const QString& carpeta) {
    const QString modelo = QStringLiteral("190");
    ListaRegistros500().Dimensionar();
    // Slot 0 waits for the type-1 record, whose totals are those of the rows written.
    ListaRegistros500().Agregar(QString());
    // The payees are read in a single pass, so totals and count are only known at its end; that is
    // why the first slot is reserved.
    Moneda percepciones, retenciones;
    long long filas = 0;
    // Each column's position is looked up once (by the name's address): every row
    // reads some fifty of them. A column the query lacks raises the layer's error.
    std::unordered_map<const char*, int> posiciones;
    auto valor = [&](const char* columna) {
        // The -1 is stored only on the first request for a column; later rows find the position
        // already there. The key is a pointer, so callers must pass literals or other text that
        // outlives the map.
        auto [it, nueva] = posiciones.try_emplace(columna, -1);
        if (nueva) it->second = perceptores.fieldIndex(QString::fromUtf8(columna));
        return it->second >= 0 ? perceptores.value(it->second) : perceptores.value(QString::fromUtf8(columna));
    };
    auto importe = [&](const char* columna) { return valor(columna).toMoneda(); };
    auto entero = [&](const char* columna) { return valor(columna).toInt(); };
    std::vector<QString> familiares;
    for (const auto& [columna, cifras] : kFamilia190)
        familiares.push_back(QStringLiteral("Dato familiar %1").arg(QString::fromUtf8(columna)));
    // A closed or empty set skips the loop, and the file is still written with the type-1 record
    // alone.
    for (; perceptores.isOpen() && !perceptores.eof(); perceptores.moveNext()) {
        const QString nif = valor("Nif").toString().trimmed();
        // Reads the name from the current row when a field fails, which works because every field
        // is added before moveNext.
        Registro r([&] { return QStringLiteral("El perceptor %1 (%2)").arg(valor("Nombre").toString().trimmed(), nif); });
        r.texto(QStringLiteral("2190") + kEjercicio);
        r.ceros(QStringLiteral("NIF del declarante"), declarante.nif.trimmed(), 9)
            .ceros(QStringLiteral("NIF"), nif, 9)
            .ancho(QString(), 9)
            .ancho(valor("Nombre").toString(), 40);
        const QString postal = valor("CodigoPostal").toString().trimmed();
        // Three or more characters are needed to take the province: "28013" gives "28", but "28"
        // alone gives "00".
        r.texto(postal.size() > 2 ? postal.left(2) : QStringLiteral("00"))
            .clave(QStringLiteral("Clave de percepción"), valor("ClavePercepcion").toString().trimmed(),
                   QStringLiteral("ABCDEFGHIJKL"))
            .ceros(QStringLiteral("Subclave"), valor("SubClave").toString().trimmed(), 2)
            .importe(QStringLiteral("Percepción íntegra"), importe("Percepcion"), u'S', 12, 2)
            .importe(QStringLiteral("Retención"), importe("Retencion"), u'D', 11, 2)
            .importe(QStringLiteral("Valoración en especie"), importe("Valoracion"), u'S', 12, 2)
            .importe(QStringLiteral("Ingreso a cuenta efectuado"), importe("IngresoCuentaEfectuado"), u'D', 11, 2)
            .importe(QStringLiteral("Ingreso a cuenta repercutido"), importe("IngresoCuentaRepercutido"), u'D', 11,
                     2)
            .entero(QStringLiteral("Ejercicio de devengo"), entero("EjercicioDevengo"), 4)
            .texto(siNo(valor("CeutaMelilla")))
            .entero(QStringLiteral("Año de nacimiento"), entero("AñoNacimiento"), 4)
            .entero(QStringLiteral("Situación familiar"), entero("SituacionFamiliar"), 1);
        const QString conyuge = valor("NifConyuge").toString().trimmed();
        // ceros would turn an empty NIF into nine zeros; without a spouse the field has to be
        // blank.
        if (conyuge.isEmpty())
            r.ancho(QString(), 9);
        else
            r.ceros(QStringLiteral("NIF del cónyuge"), conyuge, 9);
        r.entero(QStringLiteral("Discapacidad"), entero("Discapacidad"), 1)
            .entero(QStringLiteral("Tipo de contrato"), entero("TipoContrato"), 1)
            .texto(QStringLiteral("0"))
            .texto(siNo(valor("MovilidadGeografica")))
            .importe(QStringLiteral("Reducciones"), importe("Reducciones"), u'D', 11, 2)
            .importe(QStringLiteral("Gastos deducibles"), importe("Gastos"), u'D', 11, 2)
            .importe(QStringLiteral("Pensión compensatoria"), importe("PensionCompensatoria"), u'D', 11, 2)
            .importe(QStringLiteral("Anualidades por alimentos"), importe("Anualidades"), u'D', 11, 2);
        // The table's order is the order in the record, and familiares holds the label at the same
        // index. Its 23 widths add up to 31 digits, positions 223 to 253, so inserting a column
        // shifts the rest.
        for (size_t k = 0; k < std::size(kFamilia190); ++k)
            r.entero(familiares[k], entero(kFamilia190[k].first), kFamilia190[k].second);
        r.texto(siNo(valor("ViviendaHabitual")))
            .importe(QStringLiteral("Percepción por incapacidad"), importe("PercepcionIncapacidad"), u'S', 12, 2)
            .importe(QStringLiteral("Retención por incapacidad"), importe("RetencionIncapacidad"), u'D', 11, 2)
            .importe(QStringLiteral("Valoración en especie por incapacidad"),
                     importe("ValoracionIncapacidadEspecie"), u'S', 12, 2)
            .importe(QStringLiteral("Ingreso a cuenta por incapacidad"), importe("IngresoCuentaIncapacidad"),
                     u'D', 11, 2)
            .importe(QStringLiteral("Ingreso a cuenta repercutido por incapacidad"),
                     importe("RepercutidoIncapacidadEspecie"), u'D', 11, 2)
            .texto(QStringLiteral("0"))
            .ceros(QString(), QString(), 66);
        if (!guardar(r)) {
            // The reason was composed when the field failed, so it no longer needs the row being
            // closed.
            perceptores.close();
            return parar(modelo, r.fallo());
        }
        // The sums of the fields as written, cents and all.
        for (const char* c : {"Percepcion", "Valoracion", "PercepcionIncapacidad", "ValoracionIncapacidadEspecie"})
            percepciones += importe(c).redondeada(2);
        // The two columns of payments on account passed on to the payee are written in the record
        // but enter neither total.
        for (const char* c : {"Retencion", "IngresoCuentaEfectuado", "RetencionIncapacidad", "IngresoCuentaIncapacidad"})
            retenciones += importe(c).redondeada(2);
        ++filas;
    }
    perceptores.close();

    Registro r1(elDeclarante);
    r1.texto(QStringLiteral("1190") + kEjercicio);
    datosDeclarante(r1, declarante);
    // The 347 fills these same places from its cover: two marks, blank here, and the 13 digits of
    // a previous return, here zeros.
    r1.texto(modelo + QString(10, u'0') + QString(2, u' ') + QString(13, u'0'))
        .entero(QStringLiteral("Número de percepciones"), filas, 9)
        .importe(QStringLiteral("Importe total de las percepciones"), percepciones, u'S', 14, 2)
        .importe(QStringLiteral("Importe total de las retenciones e ingresos a cuenta"), retenciones, u'D', 13, 2);
    if (!r1.correcto()) return parar(modelo, r1.fallo());
    // Normalised last, then put in its slot in front of the payees.
    NormalizarRegistro500(r1.texto());
    Registros500& lista = ListaRegistros500();
    // With three payees the list holds the empty slot, the payees in 1 to 3 and this record in 4;
    // it is copied to 0 and the last one deleted, leaving four. Copying must come before deleting.
    lista.Registro(0) = lista.Registro(lista.Cantidad() - 1);
    lista.Eliminar(lista.Cantidad() - 1);

    const QString las = QDir(carpeta).filePath(QStringLiteral("190.LAS"));
    if (QString fallo = EscribirRegistros500(las); !fallo.isEmpty()) return parar(modelo, fallo);
    return entregar(modelo, las);
}

}  // namespace tesmira::import
