#pragma once
// A PDF as the tests look at it: its page count (pdfinfo) and each page's text
// (pdftotext, with its layout). A missing file reads as no pages.
#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>

namespace tesmira::pruebas {

struct Pdf {
    int paginas = 0;
    QStringList textos;  // page i at i - 1
};

inline Pdf leerPdf(const QString& ruta) {
    Pdf r;
    if (!QFile::exists(ruta)) return r;
    QProcess info;
    info.start("pdfinfo", {ruta});
    info.waitForFinished();
    for (const QString& l : QString::fromUtf8(info.readAllStandardOutput()).split('\n'))
        if (l.startsWith("Pages:")) r.paginas = l.mid(6).trimmed().toInt();
    for (int i = 1; i <= r.paginas; ++i) {
        QProcess t;
        t.start("pdftotext", {"-f", QString::number(i), "-l", QString::number(i), "-layout", ruta, "-"});
        t.waitForFinished();
        r.textos << QString::fromUtf8(t.readAllStandardOutput());
    }
    return r;
}

}  // namespace tesmira::pruebas
