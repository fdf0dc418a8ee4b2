#pragma once
// DatosEnvioSoporte: what the support export is about to send, shown before it
// goes ("Datos que se enviarán al soporte"): the server and the remote name, the
// incident, the rows of each table and the whole transfer file decoded line by
// line. Read-only; "&Enviar" accepts, "&Cancelar" (or Esc) rejects. The bytes
// it shows are the bytes the caller uploads.
#include <functional>
#include <vector>

#include <QByteArray>
#include <QDialog>
#include <QString>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTableWidget;

namespace tesmira::dbtools {

// The program's version label on the incident.
inline constexpr const char* kVersionIncidencia = "1.02";

// Firm name (commas as blanks, "CLIENTE DESCONOCIDO" when empty) + "_" + code +
// ".QOR" in capitals; "/", "\", control characters and characters outside
// Windows-1252 become "_", so the name can only name a file of the upload folder.
QString NombreSubida(const QString& nombreEmpresa, const QString& codigo);

// "Versión 1.02" + two line breaks + the notes window's answer, each line break
// written as "¬".
QString TextoIncidencia(const QString& respuesta);

// The transfer file's bytes with the incident after the header's "Incidencia=";
// the rows after the header are left as they are.
QByteArray PonerIncidencia(const QByteArray& fichero, const QString& incidencia);

struct ResumenEnvio {
    QString servidor;      // host the file goes to
    QString rutaRemota;    // "/docroot/exportar/" + upload name
    QString incidencia;    // the text on the "Incidencia=" line ("¬" for each line break)
    struct Tabla {
        QString nombre;
        int filas = 0;
    };
    std::vector<Tabla> tablas;  // the fifteen tables, in the file's order
    QStringList lineas;         // the file's lines, decoded
};

// Reads the transfer file's bytes as they will be sent: header lines as they are,
// descriptor and value lines through `descifrar`, value lines counted by their
// table number.
ResumenEnvio ResumirEnvio(const QByteArray& bytes, const QString& servidor, const QString& rutaRemota,
                          const std::function<QString(const QString&)>& descifrar);

class DatosEnvioSoporte : public QDialog {
    Q_OBJECT
public:
    DatosEnvioSoporte(const QByteArray& bytes, ResumenEnvio resumen, QWidget* padre = nullptr);

    // Exactly what is shown, and so what may be sent.
    const QByteArray& bytes() const { return bytes_; }
    const ResumenEnvio& resumen() const { return resumen_; }

    QLabel* LbServidor = nullptr;
    QLabel* LbFichero = nullptr;
    QPlainTextEdit* TxIncidencia = nullptr;
    QTableWidget* TbTablas = nullptr;
    QPlainTextEdit* TxContenido = nullptr;
    QPushButton* CmEnviar = nullptr;
    QPushButton* CmCancelar = nullptr;

private:
    QByteArray bytes_;
    ResumenEnvio resumen_;
};

}  // namespace tesmira::dbtools
