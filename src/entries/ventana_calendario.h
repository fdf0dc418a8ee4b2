#pragma once
// The calendar of a taxpayer's rest days and weekday shares for the daily-income
// generator. The owner hands it the current marks and shares, shows it modally
// and, when HayCambios() says it was accepted, takes Fiestas() and
// PorcentajesElegidos() and stores them; the window itself never touches the
// database.
#include <array>

#include <QCursor>
#include <QDialog>
#include <QString>
#include <QWidget>

#include "entries/calendario_fiestas.h"
#include "maintenance/modelo_campos.h"

class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;

namespace tesmira::entries {

class Calendario;

// One month of the year: the header band, the month's name, the weekday
// initials and the day numbers are painted; the day cells Dias are transparent
// labels over the numbers that carry the mark's border and take the clicks.
class CajaMes : public QWidget {
    Q_OBJECT
public:
    CajaMes(Calendario& calendario, int mes, QWidget* padre);
    int mes() const { return mes_; }
    // Element d (1 to 31) is day d's cell; element 0 stays hidden.
    std::array<QLabel*, 32> Dias{};

protected:
    void paintEvent(QPaintEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void leaveEvent(QEvent* e) override;

private:
    Calendario& calendario_;
    int mes_;
};

class Calendario : public QDialog {
    Q_OBJECT
public:
    Calendario(const QString& fiestas, const Porcentajes& porcentajes, QWidget* parent = nullptr);

    // True once accepted with valid shares; then Fiestas() and
    // PorcentajesElegidos() hold the result, otherwise the values handed in.
    bool HayCambios() const { return hayCambios_; }
    QString Fiestas() const { return fiestas_; }
    Porcentajes PorcentajesElegidos() const { return porcentajes_; }

    // ---- The window's procedures
    void CargarFiestas(const QString& fiestas);
    void CalendarioAño(int anyo);
    void CalendarioMes(CajaMes& caja);
    void DiasClick(int dia, int mes);
    bool Validar();
    void AsignarFiestas();

    const MarcasCalendario& marcas() const { return marcas_; }
    int anyo() const { return anyo_; }
    // The pointer shown over a month's header band.
    const QCursor& cursorCabecera() const { return cursorCabecera_; }

    // ---- Controls
    QFrame* Fr = nullptr;
    std::array<CajaMes*, 12> Pc{};
    QLabel* LbMsg = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    std::array<QLineEdit*, 7> Cmp{};
    std::array<QPushButton*, 2> CmOp{};
    QFrame* ShCmp = nullptr;

protected:
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    void CmOp_Click(int i);
    void entrarCampo(int i);
    void salirCampo(int i);
    Porcentajes porcentajesCampos() const;

    QString tag_;  // the incoming marks
    int anyo_ = kAnyoGenerador;
    MarcasCalendario marcas_;
    mnt::ModeloCampos campos_;
    QCursor cursorCabecera_;
    QString fiestas_;
    Porcentajes porcentajes_{};
    bool hayCambios_ = false;
    bool activada_ = false;
    bool sincronizando_ = false;
};

}  // namespace tesmira::entries
