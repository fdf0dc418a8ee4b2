#pragma once
// The taxpayer's people and counterparts, tabs of the taxpayer window:
// Socios (tab 0), CliPro (tab 5), Representantes (tab 8) and Perceptores (tab 10).
// They share one build: the NIF of field 0 is checked on Enter and looked up
// among the taxpayer's other rows, F4 in the e-mail field writes to it, and
// the town, office, street-type and country pickers fill their fields. Partners
// and representatives refuse a NIF of another row of the taxpayer, on Enter and
// at save; payees and counterparts only announce it.
#include <memory>

#include "activities/destino_campos.h"
#include "maintenance/ventana_mnt.h"

class QFrame;
class QLineEdit;

namespace tesmira::act {

// How a window of this family treats its NIF and its mail field.
struct RasgosTercero {
    const char* duplicado;  // the message of a NIF that is already there
    bool rechaza;           // the key is consumed and the NIF refused at save
    int campoCorreo;        // F4 opens a message to it
};

class VentanaTercero : public mnt::VentanaMnt {
    Q_OBJECT

public:
    VentanaTercero(const QString& nombre, const RasgosTercero& rasgos, const mnt::DisenoMnt& diseno,
                   QWidget* padre);

    // The trimmed NIF of field 0 when it was entered.
    const QString& nifEntrada() const { return nifEntrada_; }
    // Whether the taxpayer has a row with that NIF.
    virtual bool ExisteNifContribuyente(const QString& nif) = 0;

    void Cmp_GotFocus(int i) override;
    void Cmp_KeyDown(int i, int& tecla, Qt::KeyboardModifiers mods) override;
    bool NifRepetido(const QString& nif) const override;

protected:
    // Enter in a NIF field other than 0: normalised, no look-up.
    virtual bool esNifSinConsulta(int i) const { return (void)i, false; }
    // Places a caption at x and its field after it (twips).
    void campo(int i, const QString& titulo, int x, int y, int anchoTitulo, int ancho);
    // Street type, street and number on one row, staircase, floor, door and
    // postal code on the next: seven consecutive fields from `sigla`.
    void domicilio(int sigla, int y1, int y2);

private:
    RasgosTercero rasgos_;
    QString nifEntrada_;
};

// The whole table opened read-only on index "Principal", for the NIF look-ups
// of payees and counterparts.
class TablaConsulta {
public:
    bool abrir(mnt::VentanaMnt& v, const QString& tabla);
    bool existe(const QString& codigo, const QString& nif);
    void cerrar();

private:
    db::Recordset rs_;
};

class Socios : public VentanaTercero {
    Q_OBJECT

public:
    explicit Socios(QWidget* padre = nullptr);
    QLabel* Img0 = nullptr;
    bool ExisteNifContribuyente(const QString& nif) override;
    bool ofrecePicker(int i) const override { return i == 16 || i == 26 || i == 13; }
    void ImBrw_Click(int i) override;

protected:
    void alCargar() override;
};

class Representantes : public VentanaTercero {
    Q_OBJECT

public:
    explicit Representantes(QWidget* padre = nullptr);
    bool ExisteNifContribuyente(const QString& nif) override;
    bool ofrecePicker(int i) const override { return i == 15 || i == 13; }
    void ImBrw_Click(int i) override;
};

class Perceptores : public VentanaTercero {
    Q_OBJECT

public:
    explicit Perceptores(QWidget* padre = nullptr);
    ~Perceptores() override;
    // The box 27 of the design, bound to no column.
    QLineEdit* Cmp27 = nullptr;
    QFrame* Shape1_3 = nullptr;
    bool AbrirFicheros() override;
    bool ExisteNifContribuyente(const QString& nif) override;
    bool ofrecePicker(int i) const override { return i == 9; }
    void ImBrw_Click(int i) override;

protected:
    bool esNifSinConsulta(int i) const override { return i == 22; }
    void alCargar() override;
    void Form_Unload() override;

private:
    TablaConsulta todos_;
};

class CliPro : public VentanaTercero {
    Q_OBJECT

public:
    explicit CliPro(QWidget* padre = nullptr);
    ~CliPro() override;
    bool AbrirFicheros() override;
    bool ExisteNifContribuyente(const QString& nif) override;
    bool ofrecePicker(int i) const override;
    // Ctrl+L opens the pickers but never the quarterly dialog.
    bool atajoPicker(int i) const override;
    void ImBrw_Click(int i) override;
    // The window as the quarterly dialog writes into it.
    DestinoCampos& destino() { return *destino_; }
    // The total field the quarterly dialog was last asked for (the Tag of ImBrw).
    int campoDesglose() const;

protected:
    void Form_Unload() override;

private:
    TablaConsulta todos_;
    std::unique_ptr<DestinoCampos> destino_;
};

}  // namespace tesmira::act
