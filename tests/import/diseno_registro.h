#pragma once
// A record held against its design, field by field: every expected value must sit
// exactly on a field or subfield of the design, and every field of the design must
// be covered by expectations or be one of its blank fields.
#include <map>
#include <vector>

#include <gtest/gtest.h>

#include <QFile>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

namespace tesmira::pruebas {

struct CampoDiseno {
    int desde = 0, hasta = 0;
    bool campo = true;  // false: a subfield
    QString nombre;
};

// Rows of the 347 design copy for one record ("declarante", "declarado", "inmueble").
inline std::vector<CampoDiseno> Diseno347(const QString& registro) {
    QFile f(QStringLiteral(TESMIRA_SOURCE_DIR "/tests/fixtures/aeat-2024/347/347-2024-registros.tsv"));
    std::vector<CampoDiseno> campos;
    if (!f.open(QIODevice::ReadOnly)) return campos;
    const QStringList lineas = QString::fromUtf8(f.readAll()).split(u'\n', Qt::SkipEmptyParts);
    for (const QString& l : lineas.mid(1)) {
        const QStringList c = l.split(u'\t');
        if (c.size() < 8 || c[1] != registro) continue;
        campos.push_back({c[3].toInt(), c[4].toInt(), c[2] == u"campo", c[7].trimmed()});
    }
    return campos;
}

// Fields of the 190 design extraction for record type 1 or 2: every line opening
// with a position range; those naming a kind (or a range alone) are fields.
inline std::vector<CampoDiseno> Diseno190(int tipo) {
    QFile f(QStringLiteral(TESMIRA_SOURCE_DIR "/tests/fixtures/aeat-2024/190/"
                           "03-190-orden-eha-3127-2009-de-10-de-noviembre-actualizada-por-orden-hac-1432-2024-de-"
                           "11-de-dici.pdf.extracted.md"));
    std::vector<CampoDiseno> campos;
    if (!f.open(QIODevice::ReadOnly)) return campos;
    const QStringList lineas = QString::fromUtf8(f.readAll()).split(u'\n');
    const QRegularExpression posicion(
        QStringLiteral("^(\\d{1,3})(?:-(\\d{1,3}))?(?:\\s+(Numérico|Alfanumérico|Alfabético|–)(.*))?\\s*$"));
    int seccion = 0;
    for (const QString& linea : lineas) {
        const QString l = linea.trimmed();
        if (l.startsWith(QStringLiteral("A. TIPO DE REGISTRO 1"))) seccion = 1;
        if (l.startsWith(QStringLiteral("B. TIPO DE REGISTRO 2"))) seccion = 2;
        if (seccion != tipo) continue;
        const auto m = posicion.match(l);
        const auto partes = QRegularExpression(QStringLiteral("^(\\d{1,3})(?:-(\\d{1,3}))?(\\s|$)")).match(l);
        if (!partes.hasMatch()) continue;
        const int desde = partes.captured(1).toInt();
        const int hasta = partes.captured(2).isEmpty() ? desde : partes.captured(2).toInt();
        const bool blancos = l.contains(QStringLiteral("– BLANCOS"));
        const bool campo = m.hasMatch() && (m.captured(3) != u"–" || blancos);
        campos.push_back({desde, hasta, campo, blancos ? QStringLiteral("BLANCOS") : l});
        if (tipo == 2 && desde == 389) break;
    }
    return campos;
}

// esperado: first position → characters expected there.
inline void ComprobarRegistro(const QString& registro, const std::vector<CampoDiseno>& diseno,
                              const std::map<int, QString>& esperado) {
    ASSERT_FALSE(diseno.empty());
    ASSERT_EQ(registro.size(), 500);
    std::vector<bool> cubierta(501, false);
    for (const auto& [desde, valor] : esperado) {
        const int hasta = desde + int(valor.size()) - 1;
        bool enDiseno = false;
        for (const CampoDiseno& c : diseno) enDiseno |= c.desde == desde && c.hasta == hasta;
        EXPECT_TRUE(enDiseno) << "no design field spans " << desde << "-" << hasta;
        EXPECT_EQ(registro.mid(desde - 1, valor.size()), valor) << "positions " << desde << "-" << hasta;
        for (int p = desde; p <= hasta && p <= 500; ++p) cubierta[p] = true;
    }
    for (const CampoDiseno& c : diseno) {
        if (!c.campo) continue;
        if (c.nombre == u"BLANCOS") {
            EXPECT_EQ(registro.mid(c.desde - 1, c.hasta - c.desde + 1).trimmed(), QString())
                << "blanks " << c.desde << "-" << c.hasta;
            continue;
        }
        for (int p = c.desde; p <= c.hasta; ++p)
            if (!cubierta[p]) {
                ADD_FAILURE() << "field " << c.nombre.toStdString() << " at " << p << " not checked";
                break;
            }
    }
}

}  // namespace tesmira::pruebas
