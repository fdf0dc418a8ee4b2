#pragma once
// EscritorioGuion: the desktop's "open" replaced for a test. Every web address
// and local document handed to the desktop while it lives is recorded instead of
// opened; the handlers are removed when it ends.
#include <QList>
#include <QObject>
#include <QUrl>

namespace tesmira::pruebas {

class EscritorioGuion : public QObject {
    Q_OBJECT
public:
    EscritorioGuion();
    ~EscritorioGuion() override;
    QList<QUrl> abiertos;

public slots:
    void abrir(const QUrl& url);
};

}  // namespace tesmira::pruebas
