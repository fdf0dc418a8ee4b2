#pragma once
// The plain field model of a maintenance window: the bound definitions, the text
// of every field by index and the window state the framework keeps beside them
// (MarcaCambios, the recalculation switch). Validations and computations run on it
// without widgets; the window copies texts between it and its Cmp boxes.
#include <functional>
#include <map>
#include <optional>
#include <QList>
#include <QString>
#include <QVariant>

#include "maintenance/campos.h"
#include "platform/text/moneda.h"

namespace tesmira::mnt {

// A row's value by column name; nullopt when the row has no such column.
using ValorDeColumna = std::function<std::optional<QVariant>(const QString& columna)>;

struct EscrituraCampo {
    int indice;
    QString columna;
    QVariant valor;  // invalid = Null
};

struct ResultadoGrabar {
    QList<EscrituraCampo> escrituras;  // in index order
    int campoError = -1;               // first field whose text does not convert
    QString mensaje;
    bool ok() const { return campoError < 0; }
};

class ModeloCampos {
public:
    static constexpr int kUltimoIndice = 200;

    // Bound by the field dictionary.
    explicit ModeloCampos(const QString& ventana);
    ModeloCampos(const QString& ventana, const QList<DefinicionCampo>& definiciones);

    const QString& ventana() const { return ventana_; }
    QList<int> indices() const;
    bool tieneCampo(int indice) const { return campos_.count(indice) > 0; }
    const DefinicionCampo* definicion(int indice) const;

    // "" for an index without a field; writing one is ignored.
    QString texto(int indice) const;
    void ponerTexto(int indice, const QString& texto);
    // A field read as an amount (an empty field counts 0).
    Moneda numero(int indice) const;
    // A text as a text field can hold it: cut at the length of its type code, as
    // typing would be. Other fields take it as it is.
    QString ajustado(int indice, const QString& texto) const;

    // MarcaCambios: the row shown has changes not yet saved.
    bool marcaCambios() const { return marcaCambios_; }
    void ponerMarcaCambios(bool v) { marcaCambios_ = v; }
    // The recalculation switch: off while the program itself writes the fields.
    bool recalculo() const { return recalculo_; }
    void ponerRecalculo(bool v) { recalculo_ = v; }

    // Shows a row: every field whose column the row has gets its text by type.
    void presentar(const ValorDeColumna& fila);
    // The values to write for the row, or the first field that does not convert
    // (the save must then stop: nothing of the row is written).
    ResultadoGrabar valoresParaGrabar() const;
    // The value one field would write (NoEscribir for an index without a field).
    ValorAGrabar valorParaGrabar(int indice) const;
    // Display form of a field (FormatearCampoMnt).
    void formatear(int indice, bool agrupar);
    // Empties every field.
    void limpiar();
    // The stored code a coded field shows because its list lacks it.
    std::optional<QString> codigoCrudo(int indice) const;

private:
    struct Campo {
        DefinicionCampo def;
        QString texto;
        std::optional<QString> crudo;
    };
    bool fechaAdmiteTexto(int indice) const;

    QString ventana_;
    std::map<int, Campo> campos_;
    bool marcaCambios_ = false;
    bool recalculo_ = true;
};

}  // namespace tesmira::mnt
