#pragma once
// Ficha, "Listado de la Ficha": the record-card dialog. The user ticks the
// sections of the taxpayer's record card (and, if wanted, a cover page) and prints
// them on the printer chosen in the printer dialog. Shown modally with its Tag set
// to the taxpayer code and its TextoPublico to the taxpayer's name.
#include <array>
#include <functional>
#include <memory>

#include <QDialog>
#include <QPrinter>
#include <QString>

#include "maintenance/ficha_listado.h"
#include "platform/ui/impresora.h"

class QCheckBox;
class QLabel;
class QPushButton;

namespace tesmira::report {
class Report;
}

namespace tesmira::mnt {

// The table a record-card section reads (section 0 the taxpayer's row of the
// general database, the others the year database); "" for a section without one.
QString TablaDeSeccion(int seccion);
// The taxpayer's rows of a section's table; DbError when they cannot be read.
FilasFicha FilasDeSeccion(int seccion, const QString& codigo);

// The cover page (FPortada): everything in its report header "Informe".
// `aplicacion` is the main window's caption, `empresa` the firm's name.
std::unique_ptr<report::Report> PrepararPortada(const QString& codigo, const QString& nombre, const QString& empresa,
                                                const QString& aplicacion);

class Ficha : public QDialog {
    Q_OBJECT
    Q_PROPERTY(QString Tag READ Tag WRITE ponerTag)
    Q_PROPERTY(QString TextoPublico READ TextoPublico WRITE ponerTextoPublico)

public:
    // Sections offered, in printing order (box index = section number).
    static constexpr std::array<int, 11> kSecciones = {0, 1, 2, 3, 4, 5, 6, 7, 8, 10, 11};

    explicit Ficha(QWidget* padre = nullptr);

    QString Tag() const { return tag_; }
    void ponerTag(const QString& t) { tag_ = t; }
    QString TextoPublico() const { return nombre_; }
    void ponerTextoPublico(const QString& t) { nombre_ = t; }

    QLabel* LbCod = nullptr;
    std::array<QCheckBox*, 12> ChOp{};  // by section; 9 has none
    QCheckBox* OpPortada = nullptr;     // "&Portada de Presentación"
    QPushButton* CmOp[2] = {};          // 0 "&Salir", 1 "&Imprimir"

    // The first activation (run by the first show).
    void Form_Activate();
    // Prints the ticked sections; the dialog stays open.
    void OpImprimir();

    // The printer the printer dialog sets up and every report prints on.
    QPrinter& impresora() { return ui::impresoraActual(); }
    // The pause after each report printed (2 seconds); tests put their own.
    void ponerEspera(std::function<void(double)> espera) { espera_ = std::move(espera); }

public slots:
    // Closing releases the record-card layouts.
    void done(int r) override;

protected:
    void showEvent(QShowEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    QString tag_;
    QString nombre_;
    std::function<void(double)> espera_;
    bool activada_ = false;
};

}  // namespace tesmira::mnt
