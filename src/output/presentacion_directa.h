#pragma once
// Direct presentation of a written return: the file is validated first, the
// user confirms the essentials (and types the payment's NRC when the return is
// paid by bank entry), then the presentation request goes in-process to the
// agency with the presenter's certificate and the agency's answer is stored as
// a presented return.
#include <optional>

#include <QByteArray>
#include <QString>

#include "maintenance/ventana_mnt.h"
#include "output/escritores.h"
#include "platform/net/red.h"

class QPushButton;

namespace tesmira::output {

inline constexpr const char* kRutaPresentacion = "/wlpl/PFTW-PICW/PresBasicaDos";

struct FormaPago {
    QString texto;
    bool pideNrc = false;
};
// The payment form shown for a result letter; another letter shows itself.
FormaPago FormaPagoDe(const QString& letra);

// The request: one JSON object without blanks, its keys in the agency's order,
// every value a JSON string; UTF-8. `texto` is the file's text as validated.
QByteArray PeticionPresentacionDirecta(const QString& modelo, const QString& periodo, const QString& nrc,
                                       const QString& texto, const QString& nif, const QString& nombre);

// The file's text for the validation and F01: no CR LF, "Ñ"/"ñ" as "N"/"n".
QString TextoPresentacion(const QString& texto);

// The agency's answer as "name=value" lines (CR LF between them): lines of that
// shape as they came, a JSON object one line per member; nullopt for anything else.
std::optional<QByteArray> LineasRespuesta(const QByteArray& respuesta);

// The confirmation dialog. Its tag is six lines separated by CR LF: year, model,
// period, amount, payment form and "?" when the NRC is asked. It answers through
// ValorRetorno: "Cancel", the trimmed NRC, or "" when no NRC was asked.
class PresentacionDir : public mnt::VentanaMnt {
    Q_OBJECT
public:
    explicit PresentacionDir(QWidget* padre = nullptr);

    QPushButton* CmOp[2] = {};  // 0 "&Cancelar", 1 "&Presentar ..."
    QLabel* LbNrc = nullptr;

    bool AbrirFicheros() override { return true; }
    void Form_Activate() override;
    void Cmp_KeyDown(int i, int& tecla, Qt::KeyboardModifiers mods) override;
    void Cmp_KeyPress(int i, QChar& caracter) override;
    mnt::ValorAGrabar ConversionCampo(int) const override { return {}; }
    void Presentar();
    void Cancelar();

protected:
    void alCargar() override;
    void reject() override;
};

// The road of a marked hand-over: validation, confirmation, presentation.
void ValidacionAEAT_Presentacion_Directa(const EntregaAEAT& entrega, const EstadoImprimir& estado,
                                         const net::OpcionesRed& opciones);

// Posts the request to `direccion` ("https://" + host + path) with the
// certificate named `certificado`, writes the answer lines to `ficheroRespuesta`
// (anything else to the same name + ".Errores.Txt") and stores the answer for
// the taxpayer; the outcome is told.
void EnvioJSON(const QString& codigo, const QString& modelo, const QString& periodo, const QString& certificado,
               const QString& ficheroRespuesta, const QString& direccion, const QByteArray& json,
               const net::OpcionesRed& opciones);

}  // namespace tesmira::output
