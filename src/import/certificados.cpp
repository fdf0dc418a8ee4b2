/*
 * Fills withholding certificates, one page per lessor or payee. ImportarCertificados picks the
 * routine by model; each routine reads its rows inside the callback given to LeerParaImportar and
 * gathers page and box values in an Escrituras, which reaches the open form only once the reading
 * has succeeded. Counters and Escrituras live outside the callback and are reset on entry, so a
 * callback run again starts from nothing. Rows past the form's capacity are still counted, because
 * that count feeds the warnings of 001 and 002.
 */
#include "import/certificados.h"

#include "import/escrituras.h"
#include "import/impresion_directa.h"
#include "import/marco.h"
#include "import/perceptores190.h"
#include "platform/db/basedatos.h"
#include "platform/ui/dialogos.h"

namespace tesmira::import {

using forms::ArgumentosImportacion;
using forms::FinImportacion;

namespace {

constexpr int kArrendadores001 = 8;
constexpr int kCertificados190 = 60;

QString nombreContribuyente(const forms::FilaDatos& t) {
    QString r = t.texto(QStringLiteral("Apellido1")) + u' ' + t.texto(QStringLiteral("Apellido2"));
    const QString nombre = t.texto(QStringLiteral("Nombre"));
    if (!nombre.isEmpty()) r += QStringLiteral(", ") + nombre;
    return r;
}

// The word in quienes is printed and also selects the limit: "arrendadores" means 8, other words
// 60. With 11 lessors the caller passes 3, the excess and not the total.
void avisarNoMostrados(int cuantos, const QString& quienes) {
    ui::informar(QStringLiteral("Solo caben %1 certificados en el impreso: %2 %3 no se muestran.")
                     .arg(quienes == QLatin1String("arrendadores") ? kArrendadores001 : kCertificados190)
                     .arg(cuantos)
                     .arg(quienes),
                 QStringLiteral("Importación"));
}

FinImportacion importar001(ArgumentosImportacion& a) {
    std::optional<QString> tabla = QStringLiteral("ClientesProveedores");
    Escrituras e;
    int filas = 0;
    const QDate hoy = hoyCertificados();
    const bool leido = LeerParaImportar(tabla, [&] {
        e = Escrituras();
        filas = 0;
        db::Recordset t = AbrirContribuyente(a.codigo);
        const forms::FilaDatos contribuyente = forms::FilaDatos::desde(t);
        const QString nombre = nombreContribuyente(contribuyente);
        db::Recordset rs = ConsultaCodigo(
            QStringLiteral("SELECT * FROM %1 WHERE Codigo = ? AND ArrendadoRetencion > 0 ORDER BY Contador"),
            QStringLiteral("ClientesProveedores"), a.codigo);
        for (; !rs.eof(); rs.moveNext()) {
            // Counted before the limit is tested: the ninth lessor raises filas to 9 and writes
            // nothing, and the notice at the end then reports one left out.
            const int hoja = ++filas;
            if (hoja > kArrendadores001) continue;
            e.texto(hoja, 3, rs["Nif"].toString());
            e.texto(hoja, 4, rs["Nombre"].toString());
            e.numero(hoja, 17, rs["ArrendadoRetencion"].toDouble());
            e.numero(hoja, 18, rs["ArrendadoAlquiler"].toDouble());
            e.texto(hoja, 24, contribuyente.texto(QStringLiteral("Poblacion")));
            e.numero(hoja, 25, hoy.day());
            e.texto(hoja, 28, nombre);
        }
        if (filas == 0) {
            e.numero(1, 23, hoy.year());
            e.numero(1, 25, hoy.day());
            e.texto(1, 28, nombre);
        }
    });
    if (!leido) return FinImportacion::Abandonada;
    if (filas == 0) AvisarSinDatos();
    e.aplicar(a.impreso);
    if (filas > kArrendadores001) avisarNoMostrados(filas - kArrendadores001, QStringLiteral("arrendadores"));
    return FinImportacion::Completa;
}

// A blank key or one longer than a letter belongs to no certificate; lower case is accepted
// because the lists hold capitals.
bool cuentaEn(const QString& clave, const char* claves) {
    return clave.size() == 1 && QString::fromLatin1(claves).contains(clave.at(0).toUpper());
}

void pagina002(Escrituras& e, int hoja, const PerceptorCertificado& p, const QString& texto) {
    e.texto(hoja, 1, p.Nif);
    e.texto(hoja, 2, p.Nombre);
    // Boxes 15 to 19 in sequence, so the order of the list decides the box: Casilla13 is third and
    // goes to 17.
    int k = 15;
    for (const Moneda& m : {p.Casilla10, p.Casilla11, p.Casilla13, p.Casilla14, p.Casilla15})
        e.numero(hoja, k++, m.aDouble());
    e.numero(hoja, 21, p.Casilla24.aDouble());
    e.numero(hoja, 22, p.Casilla25.aDouble());
    e.numero(hoja, 53, p.Casilla10ClaveL.aDouble());
    // Box 8 is skipped, hence a table instead of a running number. It has five places, so
    // Adicionales must not hold more.
    const int adicionales[] = {5, 6, 7, 9, 10};
    for (size_t i = 0; i < p.Adicionales.size(); ++i) e.numero(hoja, adicionales[i], p.Adicionales[i].aDouble());
    for (size_t s = 0; s < p.Atrasos.size(); ++s) {
        const PerceptorCertificado::Atraso& x = p.Atrasos[s];
        // Five boxes per entry of Atrasos: the first takes 23 to 27, the second 28 to 32. Six
        // entries end at 52; a seventh would start on 53, already used for Casilla10ClaveL.
        const int b = 23 + 5 * static_cast<int>(s);
        e.numero(hoja, b, x.ejercicio);
        e.numero(hoja, b + 1, x.importe10.aDouble());
        e.numero(hoja, b + 2, x.importe11.aDouble());
        e.numero(hoja, b + 3, x.valor24);
        e.numero(hoja, b + 4, x.valor25);
    }
    e.texto(hoja, 58, texto);
}

void pagina003(Escrituras& e, int hoja, const PerceptorCertificado& p, const QString& texto) {
    e.texto(hoja, 1, p.Nif);
    e.texto(hoja, 2, p.Nombre);
    // Matrix columns: G; H other subkeys; H subkey 4; H subkey 3; I to K.
    const int primeras[] = {15, 20, 25, 5, 10};
    // Actividades is indexed row first, while each column fills five consecutive boxes: row 2 of
    // column 3 goes to 5 + 2 = 7.
    for (size_t c = 0; c < 5; ++c)
        for (size_t f = 0; f < 5; ++f)
            e.numero(hoja, primeras[c] + static_cast<int>(f), p.Actividades[f][c].aDouble());
    e.texto(hoja, 34, texto);
}

FinImportacion importar002_003(ArgumentosImportacion& a) {
    const bool trabajo = a.modelo == QLatin1String("002");
    std::optional<QString> tabla = QStringLiteral("Liquidaciones");
    Escrituras e;
    int contados = 0;
    const bool leido = LeerParaImportar(tabla, [&] {
        e = Escrituras();
        contados = 0;
        db::Database& apl = baseApl();
        db::Recordset rs = apl.workspace().openRecordset(
            QStringLiteral("SELECT Hoja, IndexCampo, ValorNume, ValorAlfa FROM %1 WHERE Codigo = ? AND Modelo = ? "
                           "ORDER BY Hoja, IndexCampo")
                .arg(apl.table(QStringLiteral("Liquidaciones"))),
            {a.tipo + a.codigo, QStringLiteral("190E")});
        if (!rs.eof()) {
            TablaPerceptores tablaPerceptores;
            QString texto;
            if (trabajo) CargarPerceptoresTrabajo(rs, tablaPerceptores, texto);
            else CargarPerceptoresActividades(rs, tablaPerceptores, texto);
            rs.close();
            for (const PerceptorCertificado& p : tablaPerceptores) {
                // The first entry with a blank NIF ends the list, so payees must sit without gaps
                // at its start.
                if (p.Nif.isEmpty()) break;
                // Skipped before a page number is taken, so pages stay consecutive: keys A, G, B
                // give 002 the pages 1 and 2.
                if (!cuentaEn(p.Clave, trabajo ? "ABCDEFL" : "GHIJK")) continue;
                const int hoja = ++contados;
                if (hoja > kCertificados190) continue;
                if (trabajo) pagina002(e, hoja, p, texto);
                else pagina003(e, hoja, p, texto);
            }
        }
        // Only 003 goes on to the second source, Perceptores190, which is read even when no stored
        // return was found.
        if (trabajo) return;
        db::Recordset perceptores = ConsultaCodigo(
            QStringLiteral("SELECT Nif, Nombre, Percepcion, Retencion, Valoracion, IngresoCuentaEfectuado, "
                           "IngresoCuentaRepercutido, ClavePercepcion FROM %1 WHERE Codigo = ? AND "
                           "ClavePercepcion IN ('G', 'H', 'I', 'J', 'K') ORDER BY Contador"),
            QStringLiteral("Perceptores190"), a.codigo);
        if (perceptores.eof()) return;
        // In the DAO manner, the count is complete only after visiting the last row; moveFirst
        // then puts the printing back at the first payee.
        perceptores.moveLast();
        perceptores.moveFirst();
        if (perceptores.recordCount() <= kCertificados190) return;
        // Printed on a sheet of its own, so that the certificates filled above stay.
        forms::ImpresoAbierto hoja = a.impreso;
        db::Recordset t = AbrirContribuyente(a.codigo);
        ErrorCertificado190ImprimirDirectamente(perceptores, hoja, forms::FilaDatos::desde(t));
    });
    if (!leido) return FinImportacion::Abandonada;
    e.aplicar(a.impreso);
    // 003 gives no such notice, as its surplus is met by the direct printing.
    if (trabajo && contados > kCertificados190)
        avisarNoMostrados(contados - kCertificados190, QStringLiteral("perceptores"));
    return FinImportacion::Completa;
}

}  // namespace

FinImportacion ImportarCertificados(ArgumentosImportacion& a) {
    if (a.modelo == QLatin1String("001")) return importar001(a);
    return importar002_003(a);
}

}  // namespace tesmira::import
