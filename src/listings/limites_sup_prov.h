#pragma once
// LimitesSupProv: the limits of the books of outlays (Tag "S") and provisions
// of funds ("P"): taxpayer, activity, an optional customer or supplier, a range
// of days and the workbook box. The caller clears ValorRetorno, may put a code,
// a name and an activity type in fields 0, 6 and 1, sets the Tag, runs it
// modally and reads ValorRetorno ("" = left).
#include <optional>

#include <QString>

#include "listings/limites_listado.h"
#include "listings/marco_listado.h"
#include "platform/db/basedatos.h"

class QCheckBox;
class QLabel;
class QPushButton;

namespace tesmira::listados {

class LimitesSupProv : public LimitesListado {
    Q_OBJECT
public:
    explicit LimitesSupProv(QWidget* padre = nullptr);
    ~LimitesSupProv() override;

    QCheckBox* ChExcel = nullptr;
    std::array<QPushButton*, 2> CmOp{};  // 1 "&Aceptar", 0 "&Salir"

    long ContadorCliPro = 0;

    void Aceptar();
    bool BuscarActividades();
    bool ENifMov(const QString& codigo, const QString& nif, db::Recordset& rs, long contador);

protected:
    bool AbrirFicheros() override;
    QList<mnt::DefinicionCampo> DefineCampos() override;
    void colocar(int indice, QLineEdit* caja) override;
    void Form_Activate() override;
    void Form_Unload() override;
    void intro(int i) override;
    void Cmp_KeyPress(int i, QChar& c) override;
    void Cmp_LostFocus(int i) override;
    void ImBrw_Click(int icono) override;

private:
    void confirmarCodigo();
    void confirmarNif();
    void confirmarFecha(int i);

    db::Recordset rsConceptos_;
    db::Recordset rsCliPro_;
};

// What a caller may put in before the dialog shows (the movement window's
// taxpayer): empty fields take the defaults.
struct PrefijoSupProv {
    QString codigo, nombre, tipoActividad;
};

// Clears ValorRetorno, runs the dialog with the Tag and answers its ten fields
// (nullopt when left).
std::optional<ResultadoLimites> PedirLimitesSupProv(const QString& tag, const PrefijoSupProv& prefijo = {});

}  // namespace tesmira::listados
