#pragma once
// Small routines shared by the whole program: text, identifiers, dates, files,
// outside programs and questions to the system. Thin over src/platform.
#include <optional>
#include <QByteArray>
#include <QChar>
#include <QDate>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>

#include "platform/text/moneda.h"

class QComboBox;
class QListWidget;

namespace tesmira::shell {

// ---- Text

// Rounded to cents, halves away from zero (2.345 → 2.35, -2.345 → -2.35).
Moneda RedondearImporte(Moneda importe);
// Every occurrence of `buscar`, found without regard to case, replaced; the search
// goes on after each replacement, so a replacement holding the search text is not
// replaced again. An empty search text changes nothing.
QString ReemplazarTexto(const QString& texto, const QString& buscar, const QString& reemplazo);
// Splits at every separator into `piezas` (cleared first); the number of pieces.
// "" gives 0 pieces; "a|" gives "a" and "".
int TrocearTexto(const QString& texto, QChar separador, QStringList& piezas);
// Removes every `caracter` from `texto` and returns it.
QString QuitarCaracter(QString& texto, QChar caracter);
// Windows-1252 bytes for a URL or form body: ' ' → '+', ASCII letters and digits
// kept, every other byte "%XX".
QString CodificarURL(const QString& texto);
// `bytes` := the Windows-1252 code of each character, a blank as '+'; an empty text
// leaves `bytes` as it was.
void TextoABytes(QByteArray& bytes, const QString& texto);
// "Enero" … "Diciembre"; "" for any other number.
QString MesEnLetra(int mes);

// ---- Identifiers

// Trims the DNI and puts it in capitals, then checks its letter (mod 23). Eight
// digits get their letter appended. A wrong letter, or anything more than one letter
// after the digits, makes a beep and a question; Yes puts the right letter, No keeps
// the text as typed. Texts shorter than 8 or not starting with 8 digits come back
// trimmed and in capitals. The result is also left in `dni`.
QString ValidarDNI(QString& dni);
// Country code and IBAN check digits ("ES91") for a numeric account of at least 20
// digits (blanks ignored); "" for a bad country code or account.
QString ValidarIBAN(const QString& pais, const QString& cuenta);

// ---- Dates

// Days of the month; 0 for anything that is not a month. No argument: this month;
// a number 1..12 or an English abbreviation ("SEP", by its first three letters):
// that month of the current year.
int DiasDelMes();
int DiasDelMes(const QDate& fecha);
int DiasDelMes(int mes);
int DiasDelMes(const QString& mes);
bool EsBisiesto(const QDate& fecha);
bool EsBisiesto(int anio);

// ---- Files

// True when a file (not a folder) exists at the path.
bool ExisteFichero(const QString& ruta);
// The whole file, one character per byte (Windows-1252); nullopt when it cannot be read.
std::optional<QString> LeerFichero(const QString& ruta);
// Creates or replaces the file with the text and a final CR LF, in Windows-1252.
bool GrabarFicheroTexto(const QString& ruta, const QString& texto);
// Replaces the file with the text's Windows-1252 bytes, no line end added.
bool GrabarFicheroBin(const QString& ruta, const QString& texto);
// Opens the file with the desktop's handler for its kind; false when refused or failed.
bool VerFicheroTexto(const QString& ruta);
// Takes the desktop's "open" of local files and folders (installed once at start):
// when the desktop cannot open one (no program for a written workbook), the user
// is told so with its full path, so the file can still be found.
class AbridorEscritorio : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
public slots:
    void abrir(const QUrl& url);
};
void InstalarAbridorEscritorio();
// Free bytes on the file system that holds the path; -1 when it cannot be read.
double EspacioLibreEnDisco(const QString& ruta);

// ---- Outside programs and waiting

// Starts the program (absolute path, or a desktop helper) with its arguments, without
// waiting. The process id; 0 when it could not be started.
qint64 EjecutarPrograma(const QString& programa, const QStringList& argumentos, bool oculto = false);
// Starts the program and waits for its end, at most `limiteMs` (0 or less: no limit;
// a program still running then is stopped). With `esperarInactivo` the wait ends once
// the program has started. True when it started and (without the flag) ended in time.
bool EjecutarYEsperar(const QString& programa, const QStringList& argumentos, int limiteMs = 0,
                      bool esperarInactivo = false, bool oculto = false);
// Waits that long, on elapsed time, while the user interface keeps processing events.
void Esperar(double segundos);

// ---- System

// Host name, else user name, else "SinIdentificacion".
QString NombreEquipo();
// The kernel version as "major,minor" ("6,1").
QString VersionWindows();
// Normal pointer and the message that a file of the program folder is missing.
void AvisarFaltaFichero(const QString& nombreFichero);
// Index in the system's printer list of the first printer whose make and model (or
// name) equals `driver` without regard to case; -1 when none.
int BuscarImpresora(const QString& driver);
// Index of the first entry equal to `texto`, both trimmed and in capitals; -1 when none.
int BuscarEnLista(const QStringList& lista, const QString& texto);
int BuscarEnLista(const QListWidget& lista, const QString& texto);
int BuscarEnLista(const QComboBox& lista, const QString& texto);

}  // namespace tesmira::shell
