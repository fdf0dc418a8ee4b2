#pragma once
// A record held against its design, field by field: every expected value must sit
// exactly on a field or subfield of the design, and every field of the design must
// be covered by expectations or be one of its blank fields.
#include <map>
#include <vector>

#include <gtest/gtest.h>

#include <QFile>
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
