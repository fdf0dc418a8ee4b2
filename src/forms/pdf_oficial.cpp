/*
 * Turns an open return into a list of texts, puts them into a template of field values and has the
 * PDF module write a filled form, which the desktop then opens. The position in the list is what
 * ties the two halves together: value i replaces the marker "#i#", so the list builders must keep
 * each index in place, empty values included. The blank form and the template are read from the
 * exercise folder, and what is written goes to the temporary folder. A step that fails before the
 * form is opened tells the user and ends the run.
 */
#include "forms/pdf_oficial.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include "platform/pdf/rellenar_pdf.h"
#include "platform/system/carpetas.h"
#include "platform/system/escritorio.h"
#include "platform/text/codec.h"
#include "platform/ui/cursor_espera.h"
#include "platform/ui/dialogos.h"
#include "shell/ajustes.h"

namespace tesmira::forms {

namespace {

const QString kSi = QStringLiteral("Sí");
const QString kOff = QStringLiteral("Off");

// A box is ticked when its text is not blank, whatever that text is. "Off" is the PDF name of the
// unticked state; `encendida` is the name the form gives to the ticked one.
QString marca(const ImpresoAbierto& im, int hoja, int casilla, const QString& encendida) {
    return im.texto(hoja, casilla).trimmed().isEmpty() ? kOff : encendida;
}

}  // namespace

// Fixed notation avoids exponents. 1500.5 prints as "1500.5000000000", is cut to "1500.5" and ends
// as "1500,5"; 3 is cut to "3." and then to "3".
QString NumeroPDF(double v) {
    QString t = QString::number(v, 'f', 10);
    if (t.contains(QLatin1Char('.'))) {
        while (t.endsWith(QLatin1Char('0'))) t.chop(1);
        if (t.endsWith(QLatin1Char('.'))) t.chop(1);
    }
    // A tiny negative such as -1e-12 prints as "-0.0000000000" and is cut to "-0".
    if (t == QLatin1String("-0")) t = QStringLiteral("0");
    return t.replace(QLatin1Char('.'), QLatin1Char(','));
}

QStringList ValoresPDF004(const ImpresoAbierto& im) {
    static const QList<int> marcas = {23, 24, 25, 28, 31, 34, 41, 42, 44, 46, 47, 48, 49};
    QStringList v;
    // The index is the box number, so each turn must append exactly one value. A number other than
    // 0 wins over the tick and the text.
    for (int i = 0; i <= 60; ++i) {
        const double n = im.numero(1, i);
        if (n != 0) {
            // Box 53 carries three boxes in one value: 12 in 53, "A" in 55 and 7 in 56 give
            // "12-A-7".
            if (i == 53) v << NumeroPDF(n) + QLatin1Char('-') + im.texto(1, 55) + QLatin1Char('-') + NumeroPDF(im.numero(1, 56));
            else v << NumeroPDF(n);
        } else if (marcas.contains(i)) {
            v << marca(im, 1, i, kSi);
        } else {
            v << im.texto(1, i);
        }
    }
    return v;
}

// Values 0 to 69 are the page 1 boxes of the same number, 70 to 96 take page 2 boxes through
// `cajas`, and the rest stay empty.
QStringList ValoresPDF210(ImpresoAbierto& im) {
    QStringList v;
    for (int i = 0; i <= 110; ++i) v << QString();
    auto compuesto = [&](int hoja, int a, int b, int c) {
        return NumeroPDF(im.numero(hoja, a)) + QLatin1Char('-') + im.texto(hoja, b) + QLatin1Char('-') +
               NumeroPDF(im.numero(hoja, c));
    };
    for (int i = 0; i <= 69; ++i) {
        const double n = im.numero(1, i);
        if (n != 0) {
            v[i] = i == 69 ? compuesto(1, 69, 70, 71) : NumeroPDF(n);
            continue;
        }
        QString on;
        // These boxes are ticks whose "on" state is a digit, so a filled box 16 gives "3" and an
        // empty one "Off".
        switch (i) {
        case 14: case 62: on = QStringLiteral("1"); break;
        case 15: case 63: on = QStringLiteral("2"); break;
        case 16: case 64: on = QStringLiteral("3"); break;
        case 17: on = QStringLiteral("4"); break;
        case 18: on = QStringLiteral("5"); break;
        case 19: on = QStringLiteral("6"); break;
        default: break;
        }
        v[i] = on.isEmpty() ? im.texto(1, i) : marca(im, 1, i, on);
    }
    // Splits the amount over two fields: "1234,5" leaves "1234" in 60 and "50" in 61, and "1234"
    // puts "00" in 61. It must follow the loop, which would otherwise overwrite 61 with its own
    // box.
    if (!v[60].isEmpty()) {
        const int coma = v[60].indexOf(QLatin1Char(','));
        if (coma >= 0) {
            v[61] = v[60].mid(coma + 1).leftJustified(2, QLatin1Char('0'));
            v[60] = v[60].left(coma);
        } else {
            v[61] = QStringLiteral("00");
        }
    }
    // Entry k is the page 2 box for value 70 + k, so k = 8 puts box 23 in value 78. A 0 is a gap:
    // 79 to 81 and 85 to 87 are left for the account parts.
    static const int cajas[] = {11, 12, 13, 14, 18, 20, 21, 22, 23, 0, 0, 0, 24, 25, 28, 0, 0, 0,
                                29, 0,  31, 34, 35, 36, 37, 38, 39};
    static const QList<int> marcas2 = {20, 21, 34, 35, 36, 37, 38, 39};
    for (int k = 0; k < int(std::size(cajas)); ++k) {
        const int caja = cajas[k];
        if (caja == 0) continue;
        const int i = 70 + k;
        const double n = im.numero(2, caja);
        if (n != 0) {
            if (caja == 25) v[i] = compuesto(2, 25, 26, 27);
            else if (caja == 31) v[i] = compuesto(2, 31, 32, 33);
            else v[i] = NumeroPDF(n);
        } else {
            v[i] = marcas2.contains(caja) ? marca(im, 2, caja, kSi) : im.texto(2, caja);
        }
    }
    // Splits a 20-character account as 4, 4, 2 and 10: "12345678901234567890" gives "1234",
    // "5678", "90" and "1234567890". With another length, `desde` keeps what the loop stored and
    // the next three values stay empty.
    auto cuenta = [&](int caja, int desde) {
        for (int j = 1; j <= 3; ++j) v[desde + j].clear();
        CampoImpreso* c = im.celda(2, caja);
        if (!c || c->ValorAlfa.trimmed().isEmpty()) return;
        c->ValorAlfa.remove(QLatin1Char(' '));
        const QString t = c->ValorAlfa;
        if (t.size() != 20) return;
        v[desde] = t.mid(0, 4);
        v[desde + 1] = t.mid(4, 4);
        v[desde + 2] = t.mid(8, 2);
        v[desde + 3] = t.mid(10, 10);
    };
    cuenta(23, 78);
    cuenta(28, 84);
    return v;
}

QString RellenarPlantillaXFDF(const QString& plantilla, const QStringList& valores) {
    QString r;
    r.reserve(plantilla.size());
    int i = 0;
    while (i < plantilla.size()) {
        if (plantilla.at(i) == QLatin1Char('#')) {
            // isDigit also accepts digits of other scripts, hence the limit to codes below 128.
            int j = i + 1;
            while (j < plantilla.size() && plantilla.at(j).isDigit() && plantilla.at(j).unicode() < 128) ++j;
            if (j > i + 1 && j < plantilla.size() && plantilla.at(j) == QLatin1Char('#')) {
                const QString digitos = plantilla.mid(i + 1, j - i - 1);
                bool ok = false;
                const int n = digitos.toInt(&ok);
                // "#i#" with i written without leading zeros.
                if (ok && QString::number(n) == digitos && n < valores.size()) {
                    r += texto::escaparXml(valores[n]);
                    i = j + 1;
                    continue;
                }
            }
        }
        // A "#" that opens no marker is copied alone and the scan goes on with the next character,
        // so in "##0#" the second "#" still starts a marker.
        r += plantilla.at(i);
        ++i;
    }
    return r;
}

bool RellenarPDFOficial(const QString& modelo, const QStringList& valores) {
    const QString carpeta = shell::PathAplicacion + shell::Ejercicio4() + QLatin1Char('/');
    // Gives the path found, or "" once the user has been told, so the caller only has to return.
    auto falta = [&](const QString& nombre) {
        const QString ruta = sistema::buscarSinDistinguirMayusculas(carpeta, nombre);
        if (ruta.isEmpty()) ui::informar(QStringLiteral("No existe el fichero\r\r") + carpeta + nombre);
        return ruta;
    };
    const QString enBlanco = falta(QStringLiteral("Mod") + modelo + QStringLiteral(".pdf"));
    if (enBlanco.isEmpty()) return false;
    const QString guia = falta(QStringLiteral("Guia") + modelo + QStringLiteral(".xfdf"));
    if (guia.isEmpty()) return false;

    QFile f(guia);
    if (!f.open(QIODevice::ReadOnly)) {
        ui::informar(QStringLiteral("No existe el fichero\r\r") + guia);
        return false;
    }
    QStringList lineas = texto::desdeWindows1252(f.readAll()).split(QLatin1Char('\n'));
    f.close();
    // A final line feed leaves an empty last piece, which would add a blank line. The loop below
    // then gives the lines the same CR LF ending, whichever one they had.
    if (!lineas.isEmpty() && lineas.back().isEmpty()) lineas.removeLast();
    QString texto;
    for (QString l : lineas) {
        if (l.endsWith(QLatin1Char('\r'))) l.chop(1);
        texto += l + QStringLiteral("\r\n");
    }
    texto = RellenarPlantillaXFDF(texto, valores);
    // The file is UTF-8, and its declaration says so.
    static const QRegularExpression declaracion(QStringLiteral("^\\s*<\\?xml[^>]*\\?>"));
    const QString decl = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>");
    // The template was decoded as Windows-1252 but is written as UTF-8; keeping a declaration of
    // the old encoding would spoil the accented letters.
    if (declaracion.match(texto).hasMatch()) texto.replace(declaracion, decl);
    else texto.prepend(decl + QStringLiteral("\r\n"));
    texto += QStringLiteral("\r\n");

    const QString nombre = QStringLiteral("Mod") + modelo;
    std::unique_ptr<QFile> xfdf = sistema::crearFicheroTemporal(nombre + QStringLiteral(".xfdf"));
    const QString temporal = sistema::carpetaTemporal();
    // flush is tested here because QFile::close does not report a failed write.
    if (!xfdf || xfdf->write(texto.toUtf8()) < 0 || !xfdf->flush()) {
        ui::informar(QStringLiteral("No se pudo escribir en la carpeta temporal\r\r") + temporal);
        return false;
    }
    const QString rutaXfdf = xfdf->fileName();
    xfdf->close();
    const QString copia = temporal + nombre + QStringLiteral(".pdf");
    // A copy of the same size as the blank form is reused; one of another size is removed and made
    // again.
    if (!QFileInfo::exists(copia) || QFileInfo(copia).size() != QFileInfo(enBlanco).size()) {
        QFile::remove(copia);
        QString error;
        if (!sistema::copiarFichero(enBlanco, copia, &error)) {
            ui::informar(QStringLiteral("No se pudo escribir en la carpeta temporal\r\r") + temporal);
            return false;
        }
    }
    // A separate name leaves `copia` unfilled, so its size can still match the blank form next
    // time.
    const QString relleno = temporal + nombre + QStringLiteral("_relleno.pdf");
    QString error;
    bool hecho;
    {
        ui::CursorEspera espera;
        hecho = pdf::RellenarFormulario(copia, rutaXfdf, relleno, &error);
    }
    ui::cursorNormal();
    if (!hecho) {
        ui::informar(error);
        return false;
    }
    return sistema::abrirDocumento(relleno);
}

bool RellenarPDF210(ImpresoAbierto& impreso) {
    return RellenarPDFOficial(QStringLiteral("210"), ValoresPDF210(impreso));
}

}  // namespace tesmira::forms
