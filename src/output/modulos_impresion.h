#pragma once
// The agency's print modules run on a written telematic file: PDF32Trim (the
// Java print module, and the Canary models' module, which cannot run here),
// PDF32 (the file straight to the filing dialog), the incident viewer
// PresentaInf, and the Java version check. The modules are the agency's own
// programs; where one is missing the user is told and nothing runs.
#include <QDialog>
#include <QString>

#include "output/estado_imprimir.h"

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace tesmira::output {

// Windows of this side opened through the window registry.
namespace ventana {
inline constexpr const char* PresentaInf = "PresentaInf";
inline constexpr const char* GrabaTelema = "GrabaTelema";
}  // namespace ventana

// The hand-over text "model,copy flag,mode digit" ("130,A,4", "190, ,4").
struct EntregaModulo {
    QString modelo;
    QString copia;  // "A" or " "
    QString modo;   // one digit
    static EntregaModulo De(const QString& tag);
};

// [General] ProgramaJava: an absolute path to the Java program; otherwise "java"
// is looked up on the search path.
inline constexpr const char* kClaveProgramaJava = "ProgramaJava";
// The Java program to run, "" when the setting and the search path give no
// executable file. No message.
QString ProgramaJava();
// The agency's Java print module in the program folder's "2024/TRIM/".
QString JarModuloImpresion();

// How long a print module may run before it is stopped (ten minutes; tests
// shorten it).
int LimiteModuloMs();
void ponerLimiteModuloMs(int ms);

// The installed Java's version text (what "-version" prints in quotes) and
// whether it is recent enough for the print module (1.6 or later).
bool VersionJava(QString& version);
// Whether a version text is 1.6 or later ("1.8.0_392", "17.0.9", "21").
bool VersionJavaSuficiente(const QString& version);

// The incident file from a module's error file: an empty line, the heading, an
// empty line and one line per item (items end at commas and line ends, quotes
// removed) after three blanks. False when the error file cannot be read or the
// incident file cannot be written.
bool EscribirIncidencias(const QString& ficheroErrores, const QString& incidencias, const QString& modelo);

// The routines of PDF32Trim and PDF32 on the print dialog's state.
void ListarBlanco32(const QString& tag, EstadoImprimir& estado);
void ListarCanarias(const QString& tag, EstadoImprimir& estado);
void ListarPapelBlancoJava(const QString& tag);
// A document opened with the desktop's handler; nothing for an empty path.
void LlamarWeb(const QString& ruta);

// The progress window. Its work runs once, after it is first shown, then it closes
// and deletes the module's error file.
class PDF32Trim : public QDialog {
    Q_OBJECT
public:
    // `estado` is the print dialog's (or the writer's) and outlives the window.
    PDF32Trim(EstadoImprimir& estado, QWidget* padre = nullptr);
    QString Tag;
    QLabel* Image1 = nullptr;
    QLabel* Etiqueta = nullptr;

protected:
    void showEvent(QShowEvent* e) override;
    virtual void trabajo();

    EstadoImprimir& estado_;

private:
    bool activado_ = false;
};

class PDF32 : public PDF32Trim {
    Q_OBJECT
public:
    PDF32(EstadoImprimir& estado, QWidget* padre = nullptr);

protected:
    void trabajo() override;
};

// The incident viewer: Tag is the caption, Fichero the file shown.
class PresentaInf : public QDialog {
    Q_OBJECT
public:
    explicit PresentaInf(QWidget* padre = nullptr);
    QString Tag;
    QString Fichero;
    QPlainTextEdit* Cmp0 = nullptr;
    QPushButton* Cm[3] = {};

    void Form_Activate();
    void CargarInf();
    void ImprimirInf();

protected:
    void showEvent(QShowEvent* e) override;

private:
    QString ayuda_;
    bool activado_ = false;
};

// What a writer calls once its file is in the temporary folder: PDF32Trim
// shown modally with the hand-over text, on the writer's state.
void ModuloImpresion(const QString& tag, EstadoImprimir& estado);

// Connects PDF32Trim, PDF32 and PresentaInf to their window ids.
void ConectarModulosImpresion();

}  // namespace tesmira::output
