/*
 * Works out what the panel shows for a model and page: menu captions, picture names, font size,
 * balloon height, help documents and a refusal message. Models are told apart by their code as
 * text, and the page numbers at which one kind of sheet gives way to another recur in several
 * functions. CargarMenuEntradas, ImagenDePagina and FicherosCopiarJPG must agree on them, or a
 * page would get the wrong caption or a picture that was not copied. Apart from DocumentosAyuda,
 * which reads a folder, the results depend on the arguments and, for pictures, on the caller's
 * existence test.
 */
#include "forms/reglas_panel.h"

#include <QDir>
#include <QFileInfo>

namespace tesmira::forms {

namespace {

// Page n has its caption at index n - 1. The table length is repeated as 13 in CargarMenuEntradas,
// so both must change together; the same holds for the 9 captions of the next table.
const char* const kPaginas036[] = {
    "Pág 1  - Causas de presentación",
    "Pág 2A - Identificación personas físicas",
    "Pág 2B - Identificación personas jurídicas o entidades",
    "Pág 2C - Identificación entidad no residente",
    "Pág 3  - Representantes",
    "Pág 4  - Decla. actividades/locales",
    "Pág 5  - Impuesto sobre el Valor Añadido",
    "Pág 6  - Impuesto I.R.P.F. / No Residentes",
    "Pág 7  - Retenciones e ingresos a cuenta",
    "Pág 7b - Regimenes especiales",
    "Pág 8  - Relación socios, miembros",
    "Pág 8  - Relación socios, miembros",
    "Pág 9  - Relación de sucesores",
};

const char* const kPaginas390[] = {
    "Pág 1 - Sujeto pasivo",
    "Pág 2 - Regimén general (Iva devengado)",
    "Pág 3 - Regimén general (Iva deducible)",
    "Pág 4 - Regimén general (Iva deducible)",
    "Pág 5 - Operaciones regimén simplificado",
    "Pág 6 - Operaciones regimén simplificado",
    "Pág 7 - Resultado liquidaciones",
    "Pág 8 - Operaciones especificas / Prorratas",
    "Pág 9 - Actividades con regimenes de deducción diferenciados",
};

bool en(const QString& m, std::initializer_list<const char*> lista) {
    for (const char* x : lista)
        if (m == QLatin1String(x)) return true;
    return false;
}

QString dos(int n) { return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')); }

}  // namespace

MenuImpreso CargarMenuEntradas(const QString& modelo, int paginas) {
    MenuImpreso m;
    auto poner = [&](int i, const QString& texto) {
        // Index 0 is left unused, so menu entry and page number are the same.
        if (i < 1 || i > kEntradasImpreso) return;
        m.entradas[i].visible = true;
        m.entradas[i].texto = texto;
    };
    // This code leaves all the entries hidden but keeps the navigation items.
    if (modelo == QLatin1String("XXX")) return m;
    if (modelo == QLatin1String("036") || modelo == QLatin1String("390")) {
        const bool es036 = modelo == QLatin1String("036");
        const int conTitulo = es036 ? 13 : 9;
        // Pages beyond the caption table are shown with an empty text, and the test against
        // conTitulo keeps the index inside the table.
        for (int i = 1; i <= paginas && i <= kEntradasImpreso; ++i)
            poner(i, i <= conTitulo ? QString::fromUtf8(es036 ? kPaginas036[i - 1] : kPaginas390[i - 1]) : QString());
        return m;
    }
    // Reached after the 036 and 390 branch, so those two keep their navigation even with one page.
    if (paginas == 1) {
        m.navegacion = false;
        m.entradas[20].visible = false;
        return m;
    }
    // Stops at 35, not at the 38 entries the menu can hold; further pages get no entry.
    for (int i = 1; i <= paginas && i <= 35; ++i) {
        QString t;
        if (modelo == QLatin1String("347")) {
            // Numbering starts again for the second relation: page 31 becomes "hoja 1" and page 32
            // "hoja 2", and from 33 on the caption is the cover.
            if (i <= 30) t = QStringLiteral("Relación de declarados   hoja ") + QString::number(i);
            else if (i <= 32) t = QStringLiteral("Relación de inmuebles   hoja ") + QString::number(i - 30);
            else t = QStringLiteral("Carátula");
        } else if (modelo == QLatin1String("190")) {
            t = i == 35 ? QStringLiteral("Hoja Resumen") : QStringLiteral("Relación de perceptores  hoja ") + QString::number(i);
        } else if (modelo == QLatin1String("180")) {
            t = i <= 10 ? QStringLiteral("Relación de perceptores  hoja ") + QString::number(i) : QStringLiteral("Hoja Resumen");
        } else if (en(modelo, {"002", "003", "008"})) {
            t = i < 35 ? QStringLiteral("Certificado número ") + QString::number(i) : QStringLiteral("Siguientes certificados ...");
        } else if (modelo == QLatin1String("840")) {
            t = i == 3 ? QStringLiteral("Relación de locales") : QStringLiteral("Hoja ") + QString::number(i);
        } else {
            t = QStringLiteral("Hoja ") + QString::number(i);
        }
        poner(i, t);
    }
    return m;
}

int TamañoFuente(const QString& modelo) {
    // Built once and kept for later calls. The match is on the whole code, so the leading zeros
    // count.
    static const QStringList lista = QStringLiteral(
        "420 421 340 184 037 036 840 309 363 145 140 146 030 565 696 370 371 218 222 210 247 211 212 038 "
        "213 215 630 615 567 568 349 569 130 131 390 303 347 002 190").split(QLatin1Char(' '));
    return lista.contains(modelo) ? 8 : 9;
}

QString NombreImagenPagina(const QString& modelo, const QString& periodo, int hoja) {
    // Model 347, period A and page 1 give "347EA01.JPG".
    return modelo + QLatin1Char('E') + periodo + dos(hoja) + QStringLiteral(".JPG");
}

QString ImagenDePagina(const QString& modelo, const QString& periodo, int hoja,
                       const std::function<bool(const QString&)>& existe) {
    int pagina = hoja;
    // Sheets that repeat the same form share the picture of page 1, so sheet 5 of a 347 uses 01,
    // while sheet 31 keeps its own number.
    if (en(modelo, {"002", "003", "008"})) pagina = 1;
    else if (modelo == QLatin1String("180") && hoja <= 10) pagina = 1;
    else if (modelo == QLatin1String("190") && hoja <= 34) pagina = 1;
    else if (modelo == QLatin1String("347") && hoja <= 30) pagina = 1;
    // The yearly 349 uses the pictures of period 1, without asking whether others exist.
    if (modelo == QLatin1String("349") && periodo == QLatin1String("A"))
        return NombreImagenPagina(modelo, QStringLiteral("1"), pagina);
    const QString propio = NombreImagenPagina(modelo, periodo, pagina);
    // A period without its own picture falls back to period 1. The name returned there is not
    // tested, so the caller can still receive one that does not exist.
    if (periodo != QLatin1String("A") && periodo != QLatin1String("1") && !existe(propio))
        return NombreImagenPagina(modelo, QStringLiteral("1"), pagina);
    return propio;
}

QStringList FicherosCopiarJPG(const QString& m) {
    QStringList r;
    // Adds one name per page, both ends included.
    auto jpg = [&](const QString& letra, int desde, int hasta) {
        for (int i = desde; i <= hasta; ++i) r << m + QLatin1Char('E') + letra + dos(i) + QStringLiteral(".jpg");
    };
    const QString pdf = m + QStringLiteral("_pdf");
    if (m == QLatin1String("001")) jpg("A", 1, 8);
    else if (en(m, {"002", "003", "008"})) jpg("A", 1, 1);
    else if (m == QLatin1String("180")) { r << pdf; jpg("A", 1, 1); jpg("A", 11, 11); }
    else if (m == QLatin1String("190")) { r << pdf; jpg("A", 1, 1); jpg("A", 35, 35); }
    else if (en(m, {"110", "115", "308", "309"})) { r << pdf; jpg("1", 1, 1); }
    else if (m == QLatin1String("347")) { r << pdf; jpg("A", 1, 1); jpg("A", 31, 33); }
    else if (m == QLatin1String("349")) { r << pdf; jpg("1", 1, 7); }
    else if (en(m, {"420", "421"})) jpg("1", 1, 1);
    else if (m == QLatin1String("425")) jpg("A", 1, 4);
    return r;
}

int TributacionDeCasilla308(int casilla) {
    if (casilla >= 1 && casilla <= 7) return 1;    // new means of transport
    if (casilla >= 8 && casilla <= 17) return 2;   // equivalence surcharge
    if (casilla == 18) return 3;                   // road transport
    if (casilla == 19 || casilla == 20) return 4;  // art. 21.4 public bodies
    return 0;
}

QString RechazoTributacion308(int tipo, int casilla, double importe) {
    const int seccion = TributacionDeCasilla308(casilla);
    // Lets the amount through when the kind is unknown, the box belongs to no section, the
    // sections agree or the amount is zero, so a wrong box can still be cleared.
    if (tipo < 1 || tipo > 4 || seccion == 0 || seccion == tipo || importe == 0) return {};
    // Each arg fills the lowest marker left, so the order is box, its section, then the return's
    // kind. Box 9 in a return of kind 1 is reported as [09], 2 and 1.
    return QStringLiteral("La casilla [%1] corresponde al tipo de tributación %2 y la declaración es del tipo %3: "
                          "el importe no se admite.")
        .arg(casilla, 2, 10, QLatin1Char('0'))
        .arg(seccion)
        .arg(tipo);
}

int AlturaAyuda(const QString& texto) {
    // Counts the pieces between line ends, so a text closing with CR LF counts one more, empty,
    // line. Ten pieces give 2350.
    const int n = int(texto.split(QStringLiteral("\r\n")).size());
    return n > 4 ? 200 * n + 350 : 1700;
}

std::vector<DocumentoAyuda> DocumentosAyuda(const QString& carpeta, const QString& modelo) {
    std::vector<DocumentoAyuda> r;
    // Sorting by name fixes the order of the result; the numbers are not sorted or checked for
    // repeats.
    const QFileInfoList ficheros = QDir(carpeta).entryInfoList(QDir::Files | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo& fi : ficheros) {
        if (fi.isHidden() || fi.isSymLink() || !fi.isFile()) continue;
        // The upper-case copy is for comparing; the caption is cut from the original name to keep
        // its case.
        const QString nombre = fi.fileName().toUpper();
        if (!nombre.startsWith(QLatin1String("AYU")) ||
            !(nombre.endsWith(QLatin1String("PDF")) || nombre.endsWith(QLatin1String("HTM"))))
            continue;
        // The code takes exactly three characters of the name, so a model of another length finds
        // no documents.
        if (nombre.mid(3, 3) != modelo.toUpper()) continue;
        bool ok = false;
        const int n = nombre.mid(6, 2).toInt(&ok);
        if (!ok || n < 1 || n > 7) continue;
        const QString original = fi.fileName();
        // The caption runs from position 9 to the first dot after it: "AYU34702-Plazos.pdf" gives
        // number 2 and "Plazos". A dot inside the caption would cut it short.
        const int punto = original.indexOf(QLatin1Char('.'), 9);
        r.push_back({n, original.mid(9, punto < 0 ? -1 : punto - 9), fi.absoluteFilePath()});
    }
    return r;
}

}  // namespace tesmira::forms
