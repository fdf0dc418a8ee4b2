#include "import/importar347.h"

#include "import/marco.h"
#include "platform/ui/dialogos.h"
#include "shell/ajustes.h"
#include "shell/errores.h"
#include "shell/utilidades.h"

namespace tesmira::import {

using forms::ArgumentosImportacion;
using forms::FilaDatos;
using forms::FinImportacion;
using forms::ImpresoAbierto;

namespace {

constexpr int kMaxDeclarados = 120;
constexpr int kMaxInmuebles = 8;
constexpr int kSoporteObligatorio = 25;

Moneda absoluto(Moneda v) { return v.esNegativa() ? -v : v; }
bool supera(Moneda v, const Moneda& limite) { return absoluto(v) > limite; }

const Moneda kUmbral = Moneda::desdeCentimos(300506);
const Moneda kUmbralMetalico = Moneda::desdeEntero(6000);
const Moneda kUmbralCobros = Moneda::desdeCentimos(30051);

// The party's province: its postal code's first two digits; a foreign party
// ("99…") takes 99, as its two-digit field holds.
QString provinciaDe(const QString& codigoPostal) {
    const QString cp = codigoPostal.trimmed();
    if (cp.isEmpty()) return QStringLiteral("00");
    if (cp.startsWith(QLatin1String("99"))) return QStringLiteral("99");
    return cp.left(2);
}

int numero(const QString& t) {
    bool ok = false;
    const int n = t.trimmed().toInt(&ok);
    return ok ? n : 0;
}

Declarado347 declarado(const FilaDatos& f, const QChar clave, const QString& arrendamiento, const char* volumen) {
    Declarado347 d;
    d.nombre = TextoDe(f, "Nombre");
    d.nif = TextoDe(f, "Nif");
    d.nifRepresentante = TextoDe(f, "NifRepresentante");
    d.provincia = provinciaDe(TextoDe(f, "CodigoPostal"));
    d.codigoPais = TextoDe(f, "CodigoPais");
    d.poblacion = TextoDe(f, "Poblacion");
    d.clave = clave;
    d.arrendamiento = arrendamiento;
    if (volumen) {
        const QString v = QString::fromLatin1(volumen);
        d.importe = ImporteDe(f, v);
        for (int q = 0; q < 4; ++q) d.trimestre[q] = ImporteDe(f, v + QString::number(q + 1) + QLatin1Char('T'));
    }
    return d;
}

// The sales or purchases party: cash and property transfers with its volume.
void conTransmisiones(Declarado347& d, const FilaDatos& f) {
    const Moneda metalico = ImporteDe(f, "ImporteMetalico");
    d.metalico = supera(metalico, kUmbralMetalico) ? metalico : Moneda();
    d.transmisiones = ImporteDe(f, "ImporteInmueble");
    for (int q = 0; q < 4; ++q) d.transmisionesTrimestre[q] = ImporteDe(f, QStringLiteral("ImporteInmueble%1T").arg(q + 1));
}

Inmueble347 inmueble(const FilaDatos& f) {
    Inmueble347 i;
    i.nif = TextoDe(f, "Nif");
    i.nifRepresentante = TextoDe(f, "NifRepresentante");
    i.nombre = TextoDe(f, "Nombre");
    i.importe = ImporteDe(f, "ArrendadoIngresos");
    for (int q = 0; q < 4; ++q) i.trimestre[q] = ImporteDe(f, QStringLiteral("ArrendadoIngresos%1T").arg(q + 1));
    i.referenciaCatastral = TextoDe(f, "ReferenciaCatastral");
    i.situacion = numero(TextoDe(f, "CodigoSituacion").left(1));
    i.siglas = TextoDe(f, "ArrendadoSiglas");
    i.domicilio = TextoDe(f, "ArrendadoDomicilio");
    i.tipoNumero = TextoDe(f, "TipoNumero");
    const QString n = TextoDe(f, "ArrendadoNumero").trimmed();
    i.numero = n.isEmpty() ? QString() : QString::number(numero(n));
    i.calificacion = TextoDe(f, "Calificacion");
    i.bloque = TextoDe(f, "Bloque");
    i.portal = TextoDe(f, "Portal");
    i.escalera = TextoDe(f, "ArrendadoEscalera");
    i.piso = TextoDe(f, "ArrendadoPiso");
    i.puerta = TextoDe(f, "ArrendadoPuerta");
    i.complementoDom = TextoDe(f, "ComplementoDom");
    i.municipio = TextoDe(f, "Municipio");
    i.poblacion = TextoDe(f, "ArrendadoPoblacion");
    i.codigoMunicipio = TextoDe(f, "CodigoMunicipio");
    i.provinciaNombre = TextoDe(f, "ArrendadoProvincia");
    i.codigoPostal = TextoDe(f, "ArrendadoCodigoPostal");
    i.provincia = numero(i.codigoPostal.trimmed().left(2));
    return i;
}

}  // namespace

Relacion347 Relacion347De(const std::vector<FilaDatos>& filas) {
    Relacion347 r;
    const QString x = QStringLiteral("X");
    for (const FilaDatos& f : filas) {
        const Moneda compras = ImporteDe(f, "VolumenCompras"), ventas = ImporteDe(f, "VolumenVentas");
        const Moneda gastos = ImporteDe(f, "ArrendadoGastos"), ingresos = ImporteDe(f, "ArrendadoIngresos");
        const Moneda inmuebles = ImporteDe(f, "ImporteInmueble"), cobros = ImporteDe(f, "PagosMediante");
        const bool sinRetencion = ImporteDe(f, "ArrendadoRetencion").esCero();
        if (sinRetencion && !ingresos.esCero() && supera(ventas + ingresos, kUmbral)) r.inmuebles.push_back(inmueble(f));
        if (supera(compras + gastos, kUmbral)) {
            if (!compras.esCero()) {
                r.declarados.push_back(declarado(f, QLatin1Char('A'), QString(), "VolumenCompras"));
                conTransmisiones(r.declarados.back(), f);
            }
            if (sinRetencion && !gastos.esCero())
                r.declarados.push_back(declarado(f, QLatin1Char('A'), x, "ArrendadoGastos"));
        }
        if (supera(ventas + ingresos + inmuebles, kUmbral)) {
            if (!inmuebles.esCero() || !ventas.esCero()) {
                r.declarados.push_back(declarado(f, QLatin1Char('B'), QString(), "VolumenVentas"));
                conTransmisiones(r.declarados.back(), f);
            }
            if (sinRetencion && !ingresos.esCero())
                r.declarados.push_back(declarado(f, QLatin1Char('B'), x, "ArrendadoIngresos"));
        }
        if (supera(cobros, kUmbralCobros)) {
            Declarado347 d = declarado(f, QLatin1Char('C'), QString(), nullptr);
            d.importe = cobros;
            d.trimestre[0] = cobros;
            r.declarados.push_back(d);
        }
    }
    return r;
}

namespace {

void escribirDeclarado(ImpresoAbierto& im, int k, const Declarado347& d) {
    const int hoja = (k + 3) / 4;
    const int b = 2 + 25 * ((k - 1) % 4);
    EscribirTexto(im, hoja, b, d.nif);
    EscribirTexto(im, hoja, b + 3, d.nifRepresentante);
    EscribirTexto(im, hoja, b + 4, d.nombre);
    EscribirNumero(im, hoja, b + 5, d.provincia.toInt());
    EscribirTexto(im, hoja, b + 6, d.codigoPais);
    EscribirTexto(im, hoja, b + 7, d.clave);
    EscribirTexto(im, hoja, b + 8, d.arrendamiento);
    EscribirNumero(im, hoja, b + 12, d.metalico.aDouble());
    if (d.metalico > Moneda()) EscribirNumero(im, hoja, b + 13, 2024);
    EscribirNumero(im, hoja, b + 14, d.importe.aDouble());
    EscribirNumero(im, hoja, b + 15, d.transmisiones.aDouble());
    for (int q = 0; q < 4; ++q) {
        EscribirNumero(im, hoja, b + 17 + q, d.trimestre[q].aDouble());
        EscribirNumero(im, hoja, b + 21 + q, d.transmisionesTrimestre[q].aDouble());
    }
}

void escribirInmueble(ImpresoAbierto& im, int k, const Inmueble347& i) {
    const int hoja = k <= 4 ? 31 : 32;
    const int b = 4 + 23 * ((k - 1) % 4);
    const QString textos[] = {i.nif, i.nifRepresentante, i.nombre};
    for (int j = 0; j < 3; ++j) EscribirTexto(im, hoja, b + j, textos[j]);
    EscribirNumero(im, hoja, b + 3, i.importe.aDouble());
    EscribirTexto(im, hoja, b + 4, i.referenciaCatastral);
    EscribirNumero(im, hoja, b + 5, i.situacion);
    const QString resto[] = {i.siglas,   i.domicilio,     i.tipoNumero, i.numero,     i.calificacion,
                             i.bloque,   i.portal,        i.escalera,   i.piso,       i.puerta,
                             i.complementoDom, i.municipio, i.poblacion, i.codigoMunicipio, i.provinciaNombre,
                             QString::number(i.provincia), i.codigoPostal};
    for (int j = 0; j < 17; ++j) EscribirTexto(im, hoja, b + 6 + j, resto[j]);
}

void escribirFecha(ImpresoAbierto& im, const QDate& hoy) {
    EscribirNumero(im, 33, 20, hoy.year());
    EscribirNumero(im, 33, 18, hoy.day());
}

}  // namespace

FinImportacion Importar347(ArgumentosImportacion& a) {
    std::vector<FilaDatos> filas;
    FilaDatos contribuyente;
    Declarante500 declarante;
    std::optional<QString> tabla;
    db::Database& apl = baseApl();
    db::Workspace& ws = apl.workspace();
    const int leido = shell::Reintentando(kModuloImportar, kRutinaImportar, tabla, [&] {
        const int nivel = ws.transactionLevel();
        filas.clear();
        ws.beginTrans();
        try {
            tabla = QStringLiteral("Contribuyentes");
            contribuyente = LeerContribuyente(a.codigo);
            {
                db::Database& gen = baseGen();
                db::Recordset rs = ws.openRecordset(
                    QStringLiteral("SELECT * FROM %1 WHERE Codigo = ?").arg(gen.table(QStringLiteral("Contribuyentes"))),
                    {a.codigo});
                declarante = rs.eof() ? Declarante500() : Declarante500::DesdeFila(rs);
            }
            tabla = QStringLiteral("ClientesProveedores");
            {
                db::Recordset rs = ws.openRecordset(
                    QStringLiteral("SELECT * FROM %1 WHERE Codigo = ? AND ifnull(Baja,'') <> 'No' ORDER BY Contador")
                        .arg(apl.table(QStringLiteral("ClientesProveedores"))),
                    {a.codigo});
                for (; !rs.eof(); rs.moveNext()) filas.push_back(FilaDatos::desde(rs));
            }
            ws.commitTrans();
        } catch (...) {
            while (ws.transactionLevel() > nivel) ws.rollback();
            throw;
        }
    });
    if (leido != shell::kHecho) return FinImportacion::Abandonada;

    const QDate hoy = QDate::currentDate();
    ImpresoAbierto copia = a.impreso;
    if (filas.empty()) {
        AvisarSinDatos();
        escribirFecha(copia, hoy);
        a.impreso = std::move(copia);
        return FinImportacion::Completa;
    }
    Relacion347 r = Relacion347De(filas);
    const int n = static_cast<int>(r.declarados.size()), m = static_cast<int>(r.inmuebles.size());
    if (n > kMaxDeclarados || m > kMaxInmuebles) {
        ui::informar(QStringLiteral("ATENCION. La relación de declarados es superior a 120 o los locales exceden de 8 "
                                    "por lo que no se visualizaran en pantalla. Se genera el fichero para su envio "
                                    "telemático. "),
                     kTituloImportacion);
        Portada347 portada;
        portada.complementaria = a.impreso.texto(33, 10);
        portada.sustitutiva = a.impreso.texto(33, 11);
        portada.prefijoAnterior = static_cast<long long>(a.impreso.numero(33, 12));
        portada.numeroAnterior = static_cast<long long>(a.impreso.numero(33, 13));
        const ResultadoDirecto hecho =
            Genera347Directo(declarante, portada, r.declarados, r.inmuebles, shell::DirectorioTemporal(), hoy);
        if (!hecho.correcto()) ui::informar(hecho.mensaje, kTituloImportacion);
        // The form on screen is left as it was: the parties are in the file.
        return FinImportacion::Abandonada;
    }
    if (n > kSoporteObligatorio)
        ui::informar(QStringLiteral("ATENCION. Es obligatorio la presentación en soporte magnético ya que\r"
                                    "la relación incluye más de 25 declarados. "),
                     kTituloImportacion);
    for (int k = 1; k <= n; ++k) escribirDeclarado(copia, k, r.declarados[static_cast<size_t>(k - 1)]);
    for (int k = 1; k <= m; ++k) escribirInmueble(copia, k, r.inmuebles[static_cast<size_t>(k - 1)]);
    escribirFecha(copia, hoy);
    EscribirTexto(copia, 33, 19, shell::MesEnLetra(hoy.month()));
    const QString contacto = contribuyente.texto(QStringLiteral("TelefonoContacto")).trimmed();
    EscribirTexto(copia, 33, 8, contacto.isEmpty() ? contribuyente.texto(QStringLiteral("Telefono")) : contacto);
    a.impreso = std::move(copia);
    return FinImportacion::Completa;
}

}  // namespace tesmira::import
