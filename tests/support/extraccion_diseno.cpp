#include "support/extraccion_diseno.h"

#include <gtest/gtest.h>

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace tesmira::pruebas {

void cotejarRegistro(const QByteArray& registro, const RegistroExtraccion& diseno,
                     const std::map<int, QByteArray>& esperado) {
    ASSERT_EQ(registro.size(), diseno.longitud);
    for (const auto& [n, campo] : diseno) {
        QByteArray bytes;
        if (const auto it = esperado.find(n); it != esperado.end()) bytes = it->second.leftJustified(campo.longitud);
        else bytes = bytesSinValor(campo);
        ASSERT_EQ(bytes.size(), campo.longitud) << "Nº " << n;
        EXPECT_EQ(registro.mid(campo.posicion - 1, campo.longitud).toStdString(), bytes.toStdString())
            << "Nº " << n << " at " << campo.posicion << ": " << campo.descripcion.toStdString();
    }
}

QString tipoDelDiseno(const QString& natural) {
    return natural == QStringLiteral("Numérico")       ? QStringLiteral("Num")
           : natural == QStringLiteral("Alfanumérico") ? QStringLiteral("An")
           : natural == QStringLiteral("Alfabético")   ? QStringLiteral("A")
                                                       : QStringLiteral("-");
}

namespace {

QStringList lineasDe(const QString& ruta) {
    QFile f(ruta);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << ruta.toStdString();
    return QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
}

// Tables extracted from a spreadsheet: "# <record>" headings, then rows "Nº | Posic. |
// Lon | Tipo | [Com |] Descripción | ..." whose cells may go on over the next lines; the
// record's "TOTAL | | n |" row gives its length.
TablasExtraccion leerTablas(const QString& ruta) {
    TablasExtraccion r;
    QString registro;
    int columnaDescripcion = 4;  // from the table's heading row
    int columnaComplementaria = -1;
    int columnaContenido = -1;
    qsizetype columnasCabecera = 0;
    static const QRegularExpression fila(QStringLiteral("^\\s*(\\d+)\\s*\\|\\s*(\\d+)\\s*\\|\\s*(\\d+)\\s*\\|"));
    static const QRegularExpression fin(QStringLiteral("^\\s*(\\d+\\s*\\||#|Nota|TOTAL|\\|\\s*TOTAL)"));
    static const QRegularExpression total(QStringLiteral("^\\s*\\|?\\s*TOTAL\\s*\\|[^|]*\\|\\s*(\\d+)\\s*\\|"));
    const QStringList todas = lineasDe(ruta);
    for (qsizetype i = 0; i < todas.size(); ++i) {
        QString l = todas[i];
        if (l.startsWith(QStringLiteral("Nº"))) columnasCabecera = l.split(QLatin1Char('|')).size();
        if (fila.match(l).hasMatch())
            while (l.split(QLatin1Char('|')).size() < columnasCabecera && i + 1 < todas.size() &&
                   !todas[i + 1].trimmed().isEmpty() && !fin.match(todas[i + 1]).hasMatch())
                l += QLatin1Char(' ') + todas[++i].trimmed();
        if (l.startsWith(QLatin1String("# "))) {
            registro = l.mid(2).trimmed();
            continue;
        }
        if (const auto t = total.match(l); t.hasMatch() && !registro.isEmpty()) {
            r[registro].longitud = t.captured(1).toInt();
            continue;
        }
        const QStringList columnas = l.split(QLatin1Char('|'));
        if (l.startsWith(QStringLiteral("Nº"))) {
            columnaComplementaria = -1;
            columnaContenido = -1;
            for (int c = 0; c < columnas.size(); ++c) {
                if (columnas[c].trimmed().startsWith(QStringLiteral("Descripci"))) columnaDescripcion = c;
                if (columnas[c].trimmed() == QLatin1String("Contenido")) columnaContenido = c;
                if (columnas[c].trimmed().startsWith(QStringLiteral("Com"))) columnaComplementaria = c;
            }
            continue;
        }
        const auto m = fila.match(l);
        if (!m.hasMatch() || registro.isEmpty() || columnas.size() <= columnaDescripcion) continue;
        CampoExtraccion& campo = r[registro][m.captured(1).toInt()];
        campo = {m.captured(2).toInt(), m.captured(3).toInt(), columnas[3].trimmed(),
                 columnas[columnaDescripcion].trimmed(), {}, {}, false};
        // Some tables have no validation column between the description and the content.
        const int contenido = columnaContenido >= 0 ? columnaContenido : columnaDescripcion + 2;
        if (columnas.size() > contenido) campo.contenido = columnas[contenido].trimmed();
        campo.complementaria = columnaComplementaria >= 0 && columnas[columnaComplementaria].trimmed() == QLatin1String("C");
    }
    return r;
}

// The record's next field, numbered in its order.
CampoExtraccion& agregarCampo(RegistroExtraccion& tabla, int desde, int hasta, const QString& natural) {
    CampoExtraccion& d = tabla[int(tabla.size()) + 1];
    d.posicion = desde;
    d.longitud = hasta - desde + 1;
    d.tipo = tipoDelDiseno(natural);
    return d;
}

// Text extracted from a PDF: per record (its heading "TIPO DE REGISTRO 1" or "REGISTRO
// DE TIPO 2" gives "tipo 1", "tipo 2"; a second record of the same type adds the last
// word of its heading: "tipo 2 retificaciones"), the "start-end Kind DESCRIPTION" lines
// numbered in their order (a blank span may be set "start end ----" or "start-end – BLANCOS").
// A text field made of "SIGNO" and "IMPORTE" is a signed amount.
TablasExtraccion leerTextoPdf(const QString& ruta) {
    TablasExtraccion r;
    static const QRegularExpression cabecera(QStringLiteral("^(?:[A-Z]\\.-?\\s*)?(?:TIPO DE REGISTRO (\\d)|REGISTRO DE TIPO (\\d))\\b"));
    static const QRegularExpression campo(
        QStringLiteral("^(\\d+)(?|\\s*-\\s*(\\d+)|\\s+(\\d+)(?=\\s+-{3,}))?\\s+(Numérico|Alfanumérico|Alfabético|-{3,}|–(?=\\s+BLANCOS))(?:\\s+(.+))?$"));
    QString registro;
    CampoExtraccion* ultimo = nullptr;
    QString cuerpo;
    static const QRegularExpression parte(QStringLiteral("^(\\d+)(?:\\s*-\\s*(\\d+))?(?:\\s+(«|[A-ZÁÉÍÓÚÑ]{2,})|\\s*$)"));
    const auto cerrar = [&] {
        if (ultimo && ultimo->tipo == QLatin1String("An") && cuerpo.contains(QLatin1String("SIGNO")) &&
            cuerpo.contains(QLatin1String("IMPORTE")))
            ultimo->tipo = QStringLiteral("N");
        // Its parts: a line that starts with positions inside the field and a heading in
        // capitals, or holds only those positions.
        for (const QString& l : cuerpo.split(QLatin1Char('\n'))) {
            if (!ultimo) break;
            const auto p = parte.match(l);
            const int desde = p.hasMatch() ? p.captured(1).toInt() : 0;
            const int hasta = p.hasMatch() && !p.captured(2).isEmpty() ? p.captured(2).toInt() : desde;
            if (p.hasMatch() && desde >= ultimo->posicion && hasta >= desde && hasta < ultimo->posicion + ultimo->longitud)
                ultimo->partes.push_back({desde, hasta - desde + 1, p.capturedStart(3) < 0 ? QString() : l.mid(p.capturedStart(3))});
            else if (!ultimo->partes.empty())
                ultimo->partes.back().texto += QLatin1Char(' ') + l.trimmed();
        }
        ultimo = nullptr;
        cuerpo.clear();
    };
    const QStringList lineas = lineasDe(ruta);
    for (qsizetype i = 0; i < lineas.size(); ++i) {
        const QString& l = lineas[i];
        if (const auto c = cabecera.match(l); c.hasMatch()) {
            cerrar();
            registro = QStringLiteral("tipo ") + (c.captured(1).isEmpty() ? c.captured(2) : c.captured(1));
            if (r.count(registro))
                registro += QLatin1Char(' ') + l.trimmed().remove(QLatin1Char('.')).split(QLatin1Char(' ')).last().toLower();
            continue;
        }
        const auto m = campo.match(l);
        if (!m.hasMatch() || registro.isEmpty()) {
            cuerpo += l + QLatin1Char('\n');
            continue;
        }
        cerrar();
        const int desde = m.captured(1).toInt();
        CampoExtraccion& d = agregarCampo(r[registro], desde, m.captured(2).isEmpty() ? desde : m.captured(2).toInt(),
                                          m.captured(3));
        // A description too long for the line starts on the next one, or, in capitals, on the
        // lines just before it.
        d.descripcion = m.captured(4).trimmed();
        if (d.descripcion.isEmpty() && i + 1 < lineas.size()) {
            static const QRegularExpression minuscula(QStringLiteral("[a-zñáéíóú]"));
            QStringList antes;
            for (qsizetype j = i - 1; j >= 0; --j) {
                const QString a = lineas[j].trimmed();
                if (a.isEmpty() || minuscula.match(a).hasMatch() || campo.match(a).hasMatch() ||
                    a.startsWith(QLatin1String("POSICI")) || a.startsWith(QLatin1Char('#')))
                    break;
                antes.prepend(a);
            }
            d.descripcion = (antes << lineas[i + 1].trimmed()).join(QLatin1Char(' '));
        }
        ultimo = &d;
    }
    cerrar();
    return r;
}

// A transcribed table: a heading line, then "type, record, campo|subcampo, from, to,
// length, kind, name" separated by tabs; a record is "tipo <type> <record>", its fields
// numbered in their order, a subfield a part of the field before it.
TablasExtraccion leerTranscripcion(const QString& ruta) {
    TablasExtraccion r;
    QStringList lineas = lineasDe(ruta);
    lineas.removeAll(QString());
    for (qsizetype i = 1; i < lineas.size(); ++i) {
        const QStringList c = lineas[i].split(QLatin1Char('\t'));
        if (c.size() != 8) {
            ADD_FAILURE() << ruta.toStdString() << ": line " << i + 1 << " has " << c.size() << " columns";
            continue;
        }
        auto& registro = r[QStringLiteral("tipo %1 %2").arg(c[0], c[1])];
        const int desde = c[3].toInt(), longitud = c[5].toInt();
        const QString nombre = c[7].trimmed();
        EXPECT_EQ(c[4].toInt() - desde + 1, longitud) << lineas[i].toStdString();
        if (c[2] == QLatin1String("campo")) {
            registro[int(registro.size()) + 1] = CampoExtraccion{desde, longitud, tipoDelDiseno(c[6]), nombre, {}, {}, false};
        } else if (registro.empty()) {
            ADD_FAILURE() << ruta.toStdString() << ": line " << i + 1 << " is a subfield of no field";
        } else {
            CampoExtraccion& campo = registro.rbegin()->second;
            campo.partes.push_back({desde, longitud, nombre});
            if (campo.tipo == QLatin1String("An") && nombre == QLatin1String("SIGNO")) campo.tipo = QStringLiteral("N");
        }
    }
    return r;
}

// A design laid out as text ("*.layout.txt"): records under "Registro de tipo n"
// headings (a second record of the same type adds the last word of its heading, which
// may go on over the next line: "tipo 2 partícipe"), fields as "start-end Kind
// DESCRIPTION" lines set out with blanks (an en dash may join the positions). A line
// whose positions lie inside the field before it is one of its parts ("151 SIGNO",
// "117-120 Numérico Año"); a field made of "SIGNO" and "IMPORTE" is a signed amount.
TablasExtraccion leerMaquetado(const QString& ruta) {
    TablasExtraccion r;
    static const QRegularExpression cabecera(QStringLiteral("^Registro de tipo (\\d)\\b(.*)$"));
    static const QRegularExpression campo(QStringLiteral(
        "^\\s*(\\d+)(?:\\s*[-–]\\s*(\\d+))?\\s+(Numérico|Alfanumérico|Alfabético|-{3,})\\.?(?:\\s+(.+))?$"));
    static const QRegularExpression parte(QStringLiteral("^\\s*(\\d+)(?:\\s*[-–]\\s*(\\d+))?\\.?\\s+(\\S.*)$"));
    static const QRegularExpression minuscula(QStringLiteral("^[a-zñáéíóú]"));
    QString registro;
    CampoExtraccion* ultimo = nullptr;
    const auto cerrar = [&] {
        if (!ultimo || ultimo->tipo == QLatin1String("-")) return;
        bool signo = false, importe = false;
        for (const ParteDiseno& p : ultimo->partes) {
            signo = signo || p.texto.startsWith(QLatin1String("SIGNO"));
            importe = importe || p.texto.startsWith(QLatin1String("IMPORTE"));
        }
        if (signo && importe) ultimo->tipo = QStringLiteral("N");
    };
    const QStringList lineas = lineasDe(ruta);
    for (qsizetype i = 0; i < lineas.size(); ++i) {
        const QString& l = lineas[i];
        if (const auto c = cabecera.match(l); c.hasMatch()) {
            cerrar();
            ultimo = nullptr;
            QString titulo = c.captured(2).trimmed();
            if (i + 1 < lineas.size() && minuscula.match(lineas[i + 1]).hasMatch()) titulo += QLatin1Char(' ') + lineas[++i].trimmed();
            registro = QStringLiteral("tipo ") + c.captured(1);
            if (r.count(registro)) registro += QLatin1Char(' ') + titulo.split(QLatin1Char(' ')).last().toLower();
            continue;
        }
        if (registro.isEmpty()) continue;
        const auto m = campo.match(l);
        const auto p = parte.match(l);
        const auto posiciones = [](const QRegularExpressionMatch& x) {
            const int desde = x.captured(1).toInt();
            return std::pair{desde, x.captured(2).isEmpty() ? desde : x.captured(2).toInt()};
        };
        if (p.hasMatch() && ultimo) {
            const auto [desde, hasta] = posiciones(p);
            if (desde >= ultimo->posicion && hasta >= desde && hasta <= ultimo->fin() &&
                !(desde == ultimo->posicion && hasta == ultimo->fin())) {
                ultimo->partes.push_back({desde, hasta - desde + 1, p.captured(3).trimmed()});
                continue;
            }
        }
        if (!m.hasMatch()) continue;
        const auto [desde, hasta] = posiciones(m);
        // Fields follow one another: a number further back is a list inside a description.
        if (ultimo && desde <= ultimo->fin()) continue;
        cerrar();
        CampoExtraccion& d = agregarCampo(r[registro], desde, hasta, m.captured(3));
        d.descripcion = m.captured(4).trimmed();
        ultimo = &d;
    }
    cerrar();
    return r;
}

}  // namespace

TablasExtraccion leerExtraccion(const QString& ruta) {
    TablasExtraccion r = ruta.endsWith(QLatin1String(".pdf.extracted.md")) ? leerTextoPdf(ruta)
                         : ruta.endsWith(QLatin1String(".tsv"))            ? leerTranscripcion(ruta)
                         : ruta.endsWith(QLatin1String(".layout.txt"))     ? leerMaquetado(ruta)
                                                                           : leerTablas(ruta);
    for (auto& [nombre, registro] : r)
        if (registro.longitud == 0)
            for (const auto& [numero, campo] : registro) registro.longitud = std::max(registro.longitud, campo.fin());
    return r;
}

QString rutaExtraccion(const QString& textoDiseno) {
    const QString extraido = QStringLiteral(".extracted.md");
    QDirIterator it(QStringLiteral(TESMIRA_SOURCE_DIR "/tests/fixtures/aeat-2024/"),
                    {QStringLiteral("*") + extraido, QStringLiteral("*.tsv")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString ruta = it.next();
        QString nombre = QFileInfo(ruta).fileName();
        if (nombre.endsWith(extraido)) nombre.chop(extraido.size());
        if (textoDiseno.contains(nombre)) return ruta;
    }
    return {};
}

QByteArray bytesSinValor(const CampoExtraccion& campo) {
    if (campo.descripcion.startsWith(QStringLiteral("Reservado"))) return QByteArray(campo.longitud, ' ');
    if (campo.contenido.startsWith(QStringLiteral("Constante \"")))
        return campo.contenido.section(QLatin1Char('"'), 1, 1).toLatin1();
    if (campo.tipo == QLatin1String("Num") || campo.tipo == QLatin1String("N")) return QByteArray(campo.longitud, '0');
    return QByteArray(campo.longitud, ' ');
}

}  // namespace tesmira::pruebas
