#pragma once
// Modelos, "Relación de modelos a presentar": the returns a taxpayer has to file,
// ticked in four lists and kept as the rows of Avisos (general database). Shown
// modally with its Tag set to the taxpayer code; its effect is the rows of Avisos.
//
// A taxpayer without rows is offered the models of the returns stored for it in
// the previous exercise. "&Aceptar" replaces the taxpayer's rows by the ticked
// models in one transaction; "&Salir", Esc and the close box ask first.
#include <array>

#include <QDialog>
#include <QString>
#include <QStringList>

#include "platform/db/basedatos.h"

class QLabel;
class QListWidget;
class QPushButton;

namespace tesmira::mnt {

// The four lists: I.R.P.F., I.V.A., SOCIEDADES, OTROS; each a comma-separated
// text with a trailing comma.
QStringList CargarModelos();
// The models of the four lists, in list order.
QStringList ModelosOfrecidos();

// The year database of the previous exercise in the data folder ("QOR23.MDB").
QString RutaEjercicioAnterior();
// The models (first three characters) of the returns stored for the taxpayer in
// that database, once each and only those the lists offer; hayLiquidaciones tells
// whether any return was stored at all. DbError when the database cannot be read.
QStringList ModelosEjercicioAnterior(const QString& ruta, const QString& codigo, bool* hayLiquidaciones = nullptr);

class Modelos : public QDialog {
    Q_OBJECT
    Q_PROPERTY(QString Tag READ Tag WRITE ponerTag)

public:
    explicit Modelos(QWidget* padre = nullptr);
    ~Modelos() override;

    QString Tag() const { return tag_; }
    void ponerTag(const QString& t) { tag_ = t; }
    const QString& codigo() const { return codigo_; }

    std::array<QListWidget*, 4> Ls{};
    std::array<QLabel*, 4> Lb{};
    std::array<QLabel*, 4> LbCheck{};
    QPushButton* CmMarcar = nullptr;  // "Desmarcar todos"
    std::array<QPushButton*, 2> CmOp{};  // 0 "&Salir", 1 "&Aceptar"

    // The first activation (run by the first show).
    void Form_Activate();

    void CargarListas();
    // Rows of Avisos of the code; -1 when they could not be counted.
    int HayModelos();
    void MarcarModelos();
    // Adds the previous exercise's models as rows of the code.
    void TraspasasModelosOLD();
    void MarcarTodosLista(int lista, bool marcar);
    void MarcarTodosModelos(bool marcar);
    // The ticked models, list by list.
    QStringList ModelosMarcados() const;
    // Replaces the code's rows by the ticked models; false when nothing was
    // written (the failure was reported). With `cerrar` the window closes after.
    bool OpAceptar(bool cerrar);
    // The exit question: Cancel stays, Yes saves and closes, No closes.
    void OpSalir();

public slots:
    // Esc and the close box.
    void reject() override;

protected:
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    void cerrar();

    QString tag_;
    QString codigo_;
    db::Recordset rs_;
    bool activada_ = false;
    bool cerrando_ = false;
};

}  // namespace tesmira::mnt
