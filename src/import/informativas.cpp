// The import of the informative returns 184, 008, 180 and 190. Everything is read
// and turned into (page, box) values first, in one read transaction; the values
// are then written into the panel's working copy, so an error given up writes
// nothing. Only 008 prints while it writes: its batches of 25 certificates.
#include <unordered_map>

#include "entries/calendario_fiestas.h"
#include "import/escrituras.h"
#include "import/genera_directo.h"
#include "import/impresion_directa.h"
#include "import/importar.h"
#include "import/marco.h"
#include "platform/db/basedatos.h"
#include "platform/system/carpetas.h"
#include "platform/text/formato.h"
#include "platform/ui/dialogos.h"
#include "shell/ajustes.h"
#include "shell/errores.h"

namespace tesmira::import {

using forms::ArgumentosImportacion;
using forms::FinImportacion;

namespace {

const QString kImportacion = QStringLiteral("Importación");

void avisar(const QString& texto) { ui::informar(texto, kImportacion); }

// The current row of a query by column name, each name looked up once.
class Columnas {
public:
    // Keeps a reference, so the recordset must outlive this object. Reads follow the recordset's
    // current row, which lets one Columnas serve a whole moveNext loop.
    explicit Columnas(const db::Recordset& rs) : rs_(rs) {}
    db::Value operator[](const char* columna) const {
        auto it = indices_.find(columna);
        if (it == indices_.end()) it = indices_.emplace(columna, rs_.fieldIndex(QString::fromUtf8(columna))).first;
        // An unknown column fails as the layer fails it.
        return it->second < 0 ? rs_.value(QString::fromUtf8(columna)) : rs_.value(it->second);
    }
    bool eof() const { return rs_.eof(); }

private:
    const db::Recordset& rs_;
    // The key is the pointer, not the letters: the same literal at another address only costs a
    // second lookup. The names must therefore be string literals or live as long as this object.
    mutable std::unordered_map<const char*, int> indices_;
};

QString texto(const Columnas& rs, const char* columna) { return rs[columna].toString(); }
double numero(const Columnas& rs, const char* columna) { return rs[columna].toDouble(); }
// Only "Sí", accent and capital included, counts as yes once the blanks around it are cut; an
// empty column or another spelling is no.
bool si(const Columnas& rs, const char* columna) {
    return texto(rs, columna).trimmed() == QStringLiteral("Sí");
}

// A text that must read as a number where the form takes one; otherwise the
// type error that fails the step.
double comoNumero(const QString& t) { return db::Value(t).toDouble(); }

// The province of a postal code: its first two characters, when it has more.
std::optional<QString> provincia(const QString& codigoPostal) {
    const QString cp = codigoPostal.trimmed();
    // "35001" gives "35", while a code of just "35" gives nothing and the caller leaves its box
    // alone.
    if (cp.size() <= 2) return std::nullopt;
    return cp.left(2);
}

// A whole number column kept only between 0 and 9.
void cifra(Escrituras& e, int hoja, int casilla, const Columnas& rs, const char* columna) {
    const db::Value v = rs[columna];
    // A null or a value outside 0 to 9 writes nothing, so the box keeps what it had instead of
    // being set to zero.
    if (v.isNull()) return;
    const double n = v.toDouble();
    if (n >= 0 && n <= 9) e.numero(hoja, casilla, n);
}

// ---- 180 ------------------------------------------------------------------------

constexpr int kArrendadoresHoja = 4;
// Ten pages of four lessors make the limit of 40 that importar180 checks before it applies
// anything.
constexpr int kHojas180 = 10;

// Turns one row into the 28 boxes of a lessor. The slot, 0 to 3, sets the first box: slot 0 starts
// at 2 and slot 3 at 86. The offsets b + 1, b + 8 and b + 22 are not written here.
void arrendador(Escrituras& e, const Columnas& rs, int hoja, int ranura) {
    const int b = 2 + 28 * ranura;
    e.texto(hoja, b, texto(rs, "Nif"));
    e.texto(hoja, b + 2, texto(rs, "Nombre"));
    if (const auto p = provincia(texto(rs, "CodigoPostal"))) e.numero(hoja, b + 3, comoNumero(*p));
    e.numero(hoja, b + 4, 1);
    e.numero(hoja, b + 5, numero(rs, "ArrendadoAlquiler"));
    e.numero(hoja, b + 6, 19);
    e.numero(hoja, b + 7, numero(rs, "ArrendadoRetencion"));
    const QString situacion = texto(rs, "CodigoSituacion").trimmed();
    // Only the first character counts, and a 3 is written as 4. A blank code leaves the box alone;
    // a character that is not a number fails the read.
    if (!situacion.isEmpty()) {
        const double s = comoNumero(situacion.left(1));
        e.numero(hoja, b + 9, s == 3 ? 4 : s);
    }
    int k = b + 10;
    for (const char* c : {"ReferenciaCatastral", "ArrendadoSiglas", "ArrendadoDomicilio", "TipoNumero"})
        e.texto(hoja, k++, texto(rs, c));
    // The house number is part of a text field of the design: a number is written
    // whole, anything else as it stands.
    const QString numeroCasa = texto(rs, "ArrendadoNumero").trimmed();
    if (!numeroCasa.isEmpty())
        e.texto(hoja, b + 14, texto::esNumero(numeroCasa) ? QString::number(texto::valorEntero(numeroCasa)) : numeroCasa);
    k = b + 15;
    for (const char* c : {"Calificacion", "Bloque", "Portal", "ArrendadoEscalera", "ArrendadoPiso", "ArrendadoPuerta",
                          "ComplementoDom"})
        e.texto(hoja, k++, texto(rs, c));
    // Starts again at b + 23 because the run above ends at b + 21 and b + 22 is left alone.
    k = b + 23;
    for (const char* c : {"ArrendadoPoblacion", "CodigoMunicipio", "ArrendadoProvincia"}) e.texto(hoja, k++, texto(rs, c));
    // Here the province is text and keeps its leading zero: "08001" gives "08", while the number
    // box at b + 3 would get 8 from the same code.
    if (const auto p = provincia(texto(rs, "ArrendadoCodigoPostal"))) e.texto(hoja, b + 26, *p);
    e.texto(hoja, b + 27, texto(rs, "ArrendadoCodigoPostal"));
}

// ---- 190 ------------------------------------------------------------------------

constexpr int kPerceptoresHoja = 3;
// Three payees to a page fill pages 1 to 34, and 34 x 3 is 102. Page 35 is the one resumen190
// writes, so these three constants have to change together.
constexpr int kMaxPerceptores190 = 102;
constexpr int kHojaResumen190 = 35;

// Turns one row into a payee's boxes: a run of 44 that starts at 4, 48 or 92 for slots 0, 1 and 2,
// plus some boxes from 136 on, where the three runs have ended. The order of the names in each
// list is the order of the boxes, so a name added or moved shifts those after it.
void perceptor(Escrituras& e, const Columnas& rs, int hoja, int ranura) {
    const int b = 4 + 44 * ranura;
    e.texto(hoja, b, texto(rs, "Nif"));
    e.texto(hoja, b + 2, texto(rs, "Nombre"));
    if (const auto p = provincia(texto(rs, "CodigoPostal"))) e.numero(hoja, b + 3, comoNumero(*p));
    e.texto(hoja, b + 4, texto(rs, "ClavePercepcion").trimmed());
    const QString subclave = texto(rs, "SubClave").trimmed();
    // A blank subkey leaves the box alone; one that does not read as a number fails the whole
    // read.
    if (!subclave.isEmpty()) e.numero(hoja, b + 5, comoNumero(subclave));
    int k = b + 6;
    for (const char* c : {"Percepcion", "Retencion", "EjercicioDevengo", "Valoracion", "IngresoCuentaEfectuado",
                          "IngresoCuentaRepercutido"})
        e.numero(hoja, k++, numero(rs, c));
    // The design's digit.
    e.numero(hoja, b + 12, si(rs, "CeutaMelilla") ? 1 : 0);
    e.numero(hoja, b + 13, numero(rs, "AñoNacimiento"));
    cifra(e, hoja, b + 14, rs, "SituacionFamiliar");
    e.texto(hoja, b + 15, texto(rs, "NifConyuge"));
    cifra(e, hoja, b + 16, rs, "Discapacidad");
    cifra(e, hoja, b + 17, rs, "TipoContrato");
    if (si(rs, "MovilidadGeografica")) e.numero(hoja, b + 19, 1);
    // The 24 columns of this list fill b + 20 to b + 43, the end of the payee's run; one more
    // would fall into the next payee's first box.
    k = b + 20;
    for (const char* c :
         {"Reducciones", "Gastos", "PensionCompensatoria", "Anualidades", "HijosMenor3", "HijosMenor3ParteEntera",
          "HijosResto", "HijosRestoParteEntera", "HijosMin33a65", "HijosMin33a65ParteEntera", "HijosMinReducida",
          "HijosMinReducidaParteEntera", "HijosMin65", "HijosMin65ParteEntera", "AscendienteMenor75",
          "AscendienteMenor75ParteEntera", "Ascendiente75", "Ascendiente75ParteEntera", "AscendienteMin33a65",
          "AscendienteMin33a65ParteEntera", "AscendienteMinReducida", "AscendienteMinReducidaParteEntera",
          "AscendienteMin65", "AscendienteMin65ParteEntera"})
        e.numero(hoja, k++, numero(rs, c));
    // The boxes each payee keeps outside its run.
    if (si(rs, "ViviendaHabitual")) e.numero(hoja, 136 + 4 * ranura, 1);
    // Four boxes per payee from 136: the yes/no one above and these three. Slot 1 has 140 and then
    // 141 to 143.
    k = 137 + 4 * ranura;
    for (const char* c : {"ComputoHijo1", "ComputoHijo2", "ComputoHijo3"}) e.numero(hoja, k++, numero(rs, c));
    e.numero(hoja, 159 + 2 * ranura, numero(rs, "PercepcionIncapacidad"));
    e.numero(hoja, 160 + 2 * ranura, numero(rs, "RetencionIncapacidad"));
    // Three boxes per payee from 150 to 158, just below the pairs that start at 159. For slot 1
    // they are 153 to 155, and its pair is 161 and 162.
    k = 150 + 3 * ranura;
    for (const char* c : {"ValoracionIncapacidadEspecie", "IngresoCuentaIncapacidad", "RepercutidoIncapacidadEspecie"})
        e.numero(hoja, k++, numero(rs, c));
}

// Page 35's telephone and contact, from the taxpayer, where both the box and the
// taxpayer's contact are blank.
void resumen190(const forms::ImpresoAbierto& im, Escrituras& e, const Columnas& t) {
    const auto blanco = [](const QString& s) { return s.trimmed().isEmpty(); };
    if (t.eof()) return;
    // The panel is only looked at here. The new text goes into e and reaches the form when
    // importar190 applies it after the read.
    if (blanco(im.texto(kHojaResumen190, 5)) && blanco(texto(t, "TelefonoContacto")))
        e.texto(kHojaResumen190, 5, texto(t, "Telefono"));
    if (blanco(im.texto(kHojaResumen190, 13)) && blanco(texto(t, "PersonaContacto")))
        e.texto(kHojaResumen190, 13,
                texto(t, "Apellido1") + u' ' + texto(t, "Apellido2") + QStringLiteral(", ") + texto(t, "Nombre"));
}

// ---- 008 ------------------------------------------------------------------------

constexpr int kCertificados008 = 25;

// The boxes every certificate repeats: the entity's cover (C) and the taxpayer (T).
void comunes008(Escrituras& e, const Columnas& c, const Columnas& t, const QDate& hoy) {
    // Page 0 is no page of the form: these values belong to whichever page rellenar names when it
    // applies them, so one set serves all the certificates.
    e.texto(0, 0, shell::Ejercicio4());
    e.texto(0, 1, texto(c, "Nif"));
    e.texto(0, 2, texto(c, "Nombre"));
    e.texto(0, 3, texto(t, "Siglas"));
    e.texto(0, 4, texto(c, "Domicilio"));
    e.texto(0, 5, texto(c, "Numero"));
    int k = 6;
    for (const char* x : {"Escalera", "Piso", "Puerta", "Telefono"}) e.texto(0, k++, texto(t, x));
    e.texto(0, 10, texto(c, "Municipio"));
    e.texto(0, 11, texto(c, "Provincia"));
    e.texto(0, 12, texto(c, "CPostal"));
    e.texto(0, 44, texto(t, "AdministracionHacienda"));
    e.texto(0, 45, texto(c, "Municipio"));
    e.numero(0, 46, hoy.day());
    e.texto(0, 47, entries::NombreMes(hoy.month()));
    e.texto(0, 48, QString::number(hoy.year()));
    // A blank date writes none of the boxes 41 to 43. Otherwise the date is read the default way
    // and then as day/month/year; if both fail, the type error stops the read before anything is
    // written.
    const QString firma = texto(c, "FechaFirma").trimmed();
    if (!firma.isEmpty()) {
        std::optional<QDate> f = texto::leerFecha(firma);
        if (!f) f = texto::leerFecha(firma, QStringLiteral("dd/mm/yyyy"));
        if (!f) throw shell::ErrorApl(13, QStringLiteral("No coinciden los tipos"));
        e.numero(0, 41, f->day());
        e.numero(0, 42, f->month());
        e.texto(0, 43, QString::number(f->year()));
    }
    e.texto(0, 49, texto(c, "PersonaContacto"));
}

// Writes the partner's boxes 13 to 40. The 22 amounts start at 19 and end at 40, right before the
// signature date of comunes008 at 41. Nif, Nom, Direccion, CodigoPostal, Dias and
// PorcentajeParticipacion4T are names given by the query in importar008, so both have to change
// together.
void socio008(Escrituras& e, const Columnas& p) {
    e.texto(0, 13, texto(p, "Nif"));
    e.texto(0, 14, texto(p, "Nom"));
    e.texto(0, 15, texto(p, "Direccion"));
    e.texto(0, 16, texto(p, "CodigoPostal"));
    e.numero(0, 17, numero(p, "Dias"));
    e.numero(0, 18, numero(p, "PorcentajeParticipacion4T"));
    int k = 19;
    for (const char* c : {"A01_180", "A02_181", "A02_182", "C_183", "C_184", "D_185", "D_186", "E_187", "F01_188",
                          "F02_189", "G01_190", "G02_191", "IJ_193", "IJ_194", "IJ_195", "IJ_196", "IJ_197", "K_199",
                          "K_200", "K_201", "K_202", "K_203"})
        e.numero(0, k++, numero(p, c));
}

// Empties the partner's boxes, the signature date and the contact on the 25 pages; the other
// common boxes stay. The blank name in box 14 matters most: it makes the printing pass over pages
// that a short last batch does not fill.
void vaciar008(forms::ImpresoAbierto& im) {
    for (int h = 1; h <= kCertificados008; ++h) {
        for (int b : {13, 14, 15, 16, 43, 49}) EscribirTexto(im, h, b, QString());
        for (int b = 17; b <= 42; ++b) EscribirNumero(im, h, b, 0);
    }
}

// Reads all the partners first, one Escrituras each, then fills the form in batches of 25. Up to
// 25 partners are only shown. With 30, the first 25 are printed, the pages are emptied, 26 to 30
// go on pages 1 to 5 and are printed, and the first 25 are put back.
FinImportacion importar008(ArgumentosImportacion& a) {
    std::optional<QString> tabla = QStringLiteral("Socios184");
    Escrituras comunes;
    std::vector<Escrituras> socios;
    const bool leido = LeerParaImportar(tabla, [&] {
        // The read can run again after an error, so each attempt starts from nothing; otherwise
        // the partners of a failed attempt would appear twice.
        comunes = Escrituras();
        socios.clear();
        db::Recordset p = ConsultaCodigo(QStringLiteral("SELECT *, Id_170 AS Nif, Id_174 AS CodigoPostal, Id_173 AS Direccion, "
                                                  "Id_172 AS Nom, Id_179 AS PorcentajeParticipacion4T, Id_178 AS Dias "
                                                  "FROM %1 WHERE Codigo = ? ORDER BY Contador"),
                                   QStringLiteral("Socios184"), a.codigo);
        // Made once before the loop; it reads whichever row p stands on.
        const Columnas columnas(p);
        for (; !p.eof(); p.moveNext()) {
            Escrituras e;
            socio008(e, columnas);
            socios.push_back(std::move(e));
        }
        // Leaves only the read, which then closes normally; the message about missing partners is
        // given after it.
        if (socios.empty()) return;
        db::Recordset c = ConsultaCodigo(QStringLiteral("SELECT * FROM %1 WHERE Codigo = ?"), QStringLiteral("Caratula184"),
                                   a.codigo);
        // The cover must exist once there are partners. Its absence is raised as an error, so the
        // user can retry or give up.
        if (c.eof()) throw db::DbError(3021, QStringLiteral("No hay ningún registro activo."));
        db::Recordset t = AbrirContribuyente(a.codigo);
        comunes008(comunes, Columnas(c), Columnas(t), hoyCertificados());
    });
    if (!leido) return FinImportacion::Abandonada;
    if (socios.empty()) {
        avisar(QStringLiteral("No existen Socios en el modelo 184 para realizar la importación al certificado. "));
        return FinImportacion::Completa;
    }
    if (socios.size() > static_cast<size_t>(kCertificados008))
        avisar(QStringLiteral("ATENCION. \r\rExisten más de 25 socios.  Se imprimiran todos los certificados "
                              "automaticamente pero solo se visualizan los 25 primeros certificados. "));
    forms::ImpresoAbierto& im = a.impreso;
    const auto rellenar = [&](size_t i) {
        // Partners 0 to 24 go to pages 1 to 25, and partner 25 is on page 1 again.
        const int hoja = static_cast<int>(i % kCertificados008) + 1;
        comunes.aplicar(im, hoja);
        socios[i].aplicar(im, hoja);
    };
    bool impresos = false;
    for (size_t i = 0; i < socios.size(); ++i) {
        // Runs before partner 25, 50 and so on, while the pages still hold the full batch before
        // it. With exactly 50 partners it runs once, and the second batch is printed after the
        // loop.
        if (i > 0 && i % kCertificados008 == 0) {
            ImprimirCertificados184Directamente(im);
            vaciar008(im);
            impresos = true;
        }
        rellenar(i);
    }
    // True only with more than 25 partners. The last batch is still unprinted at this point.
    if (impresos) {
        ImprimirCertificados184Directamente(im);
        // The form shows the first certificates, as the message says.
        vaciar008(im);
        // A batch was printed, so at least 26 partners exist and the indexes 0 to 24 are valid.
        for (size_t i = 0; i < static_cast<size_t>(kCertificados008); ++i) rellenar(i);
    }
    return FinImportacion::Completa;
}

// Collects the rows with a withholding above zero, in Contador order, and writes either all of
// them or none.
FinImportacion importar180(ArgumentosImportacion& a) {
    std::optional<QString> tabla = QStringLiteral("ClientesProveedores");
    Escrituras e;
    int filas = 0;
    const bool leido = LeerParaImportar(tabla, [&] {
        e = Escrituras();
        filas = 0;
        db::Recordset rs = ConsultaCodigo(
            QStringLiteral("SELECT * FROM %1 WHERE Codigo = ? AND ArrendadoRetencion > 0 ORDER BY Contador"),
            QStringLiteral("ClientesProveedores"), a.codigo);
        const Columnas columnas(rs);
        // Rows past the fortieth are still counted, because the message gives the total, but they
        // are not converted. Row 4, counting from 0, goes to page 2, slot 0, and row 39 to page
        // 10, slot 3.
        for (; !rs.eof(); rs.moveNext(), ++filas)
            if (filas < kArrendadoresHoja * kHojas180)
                arrendador(e, columnas, filas / kArrendadoresHoja + 1, filas % kArrendadoresHoja);
    });
    if (!leido) return FinImportacion::Abandonada;
    if (filas == 0) {
        AvisarSinDatos();
        return FinImportacion::Completa;
    }
    // Too many lessors end the import with a message, before e is applied, so the form keeps its
    // contents.
    if (filas > kArrendadoresHoja * kHojas180) {
        avisar(QStringLiteral("La relación de arrendadores es superior a %1 (hay %2), por lo que no cabe en el "
                              "impreso y no se ha importado ninguno.")
                   .arg(kArrendadoresHoja * kHojas180)
                   .arg(filas));
        return FinImportacion::Completa;
    }
    e.aplicar(a.impreso);
    return FinImportacion::Completa;
}

// Takes the payees that have a name and some amount. Up to 102 go into the form; above that, the
// file is generated straight from the query and the form is left as it was.
FinImportacion importar190(ArgumentosImportacion& a) {
    std::optional<QString> tabla = QStringLiteral("Perceptores190");
    Escrituras e;
    int filas = 0;
    const bool leido = LeerParaImportar(tabla, [&] {
        e = Escrituras();
        filas = 0;
        db::Recordset rs = ConsultaCodigo(QStringLiteral("SELECT * FROM %1 WHERE Codigo = ? AND trim(Nombre) <> '' AND "
                                                   "(Percepcion <> 0 OR Valoracion <> 0 OR PercepcionIncapacidad <> 0) "
                                                   "ORDER BY Contador"),
                                    QStringLiteral("Perceptores190"), a.codigo);
        // Goes to the last row and back before the count is taken, and leaves the query on its
        // first row for the readers below. An empty result skips both moves.
        if (!rs.eof()) {
            rs.moveLast();
            rs.moveFirst();
        }
        filas = static_cast<int>(rs.recordCount());
        // Handled inside the read because the generator needs the query still open. Without a
        // taxpayer row it gets an empty declarant. The return ends only the read, and filas keeps
        // the full count for the test before applying.
        if (filas > kMaxPerceptores190) {
            avisar(QStringLiteral("ATENCION. La relación de perceptores es superior a 102 por lo que no se "
                                  "visualizaran en pantalla. Se genera el fichero para su envio telemático. "));
            db::Recordset t = AbrirContribuyente(a.codigo);
            const Declarante500 d = t.eof() ? Declarante500{} : Declarante500::DesdeFila(t);
            Genera190Directo(rs, d, sistema::carpetaTemporal());
            return;
        }
        const Columnas columnas(rs);
        // Payee 4, counting from 0, goes to page 2, slot 1.
        for (int n = 0; !rs.eof(); rs.moveNext(), ++n)
            perceptor(e, columnas, n / kPerceptoresHoja + 1, n % kPerceptoresHoja);
        if (filas > 0) {
            db::Recordset t = AbrirContribuyente(a.codigo);
            resumen190(a.impreso, e, Columnas(t));
        }
    });
    if (!leido) return FinImportacion::Abandonada;
    if (filas == 0) {
        AvisarSinDatos();
        return FinImportacion::Completa;
    }
    // Above 102 nothing was collected for the form, since the file took its place.
    if (filas <= kMaxPerceptores190) e.aplicar(a.impreso);
    return FinImportacion::Completa;
}

// Looks only at whether the taxpayer has partners and tells the user when there are none. It
// writes no box, and it ends as Completa in both cases.
FinImportacion importar184(ArgumentosImportacion& a) {
    std::optional<QString> tabla = QStringLiteral("Socios");
    bool hay = false;
    if (!LeerParaImportar(tabla, [&] {
            hay = !ConsultaCodigo(QStringLiteral("SELECT Nif FROM %1 WHERE Codigo = ?"), QStringLiteral("Socios"), a.codigo)
                       .eof();
        }))
        return FinImportacion::Abandonada;
    if (!hay) avisar(QStringLiteral("No existen Socios para realizar la importación al modelo 184"));
    return FinImportacion::Completa;
}

}  // namespace

// Chooses the importer by the exact model text. Another model gets the no-data message and
// SinImportador, which the caller can tell from Completa, the result of a known model without
// data.
FinImportacion ImportarMod184_008_180_190(ArgumentosImportacion& a) {
    if (a.modelo == QLatin1String("184")) return importar184(a);
    if (a.modelo == QLatin1String("008")) return importar008(a);
    if (a.modelo == QLatin1String("180")) return importar180(a);
    if (a.modelo == QLatin1String("190")) return importar190(a);
    AvisarSinDatos();
    return FinImportacion::SinImportador;
}

}  // namespace tesmira::import
