/*
 * General helpers that check and reshape their input here and leave encoding, processes, dialogs
 * and system queries to the platform layer or Qt. Failures come back as plain values such as
 * false, 0, -1, an empty string or nullopt. The text routines go through Windows-1252 when they
 * meet files or URLs, and both file writers share one routine that replaces the file whole. A few
 * calls reach beyond their result: ValidarDNI may ask the user, Esperar lets other events run, and
 * InstalarAbridorEscritorio changes how the whole program opens local files.
 */
#include "shell/utilidades.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QListWidget>
#include <QPrinterInfo>
#include <QSaveFile>
#include <QThread>
#include <QTimer>

#include "platform/system/equipo.h"
#include "platform/system/escritorio.h"
#include "platform/system/procesos.h"
#include "platform/text/codec.h"
#include "platform/text/formato.h"
#include "platform/ui/cursor_espera.h"
#include "platform/ui/dialogos.h"

namespace tesmira::shell {

namespace {

// Accepts ASCII digits only, unlike QChar::isDigit, which also takes those of other scripts. Empty
// text is not a number.
bool esDigitos(const QString& s) {
    if (s.isEmpty()) return false;
    for (QChar c : s)
        if (c < '0' || c > '9') return false;
    return true;
}

// QSaveFile writes to a temporary file and commit() puts it in place, so a failed write leaves the
// previous file as it was.
bool grabar(const QString& ruta, const QByteArray& bytes) {
    QSaveFile f(ruta);
    if (!f.open(QIODevice::WriteOnly)) return false;
    if (f.write(bytes) != bytes.size()) { f.cancelWriting(); return false; }
    return f.commit();
}

int diasDe(int anio, int mes) {
    if (mes < 1 || mes > 12) return 0;
    return QDate(anio, mes, 1).daysInMonth();
}

}  // namespace

// ---- Text

Moneda RedondearImporte(Moneda importe) { return importe.aCentimos(); }

QString ReemplazarTexto(const QString& texto, const QString& buscar, const QString& reemplazo) {
    // QString::replace with an empty search text would insert the replacement between all the
    // characters.
    if (buscar.isEmpty()) return texto;
    QString r = texto;
    return r.replace(buscar, reemplazo, Qt::CaseInsensitive);
}

int TrocearTexto(const QString& texto, QChar separador, QStringList& piezas) {
    piezas.clear();
    // split() would return one empty piece for an empty text; callers get 0 instead.
    if (texto.isEmpty()) return 0;
    piezas = texto.split(separador);
    return static_cast<int>(piezas.size());
}

// Changes the caller's string as well as returning it.
QString QuitarCaracter(QString& texto, QChar caracter) {
    texto.remove(caracter);
    return texto;
}

QString CodificarURL(const QString& texto) { return texto::codificarFormulario(texto); }

// Only blanks are rewritten, with no %XX codes as in CodificarURL: "a b" becomes "a+b".
void TextoABytes(QByteArray& bytes, const QString& texto) {
    if (texto.isEmpty()) return;
    // The parameter does not hide the namespace of the same name, because a name before :: is
    // looked up only among namespaces and types.
    bytes = texto::aWindows1252(texto);
    bytes.replace(' ', '+');
}

QString MesEnLetra(int mes) {
    QString nombre = texto::nombreMes(mes);
    // The test guards the access to the first character, which an empty name does not have.
    if (!nombre.isEmpty()) nombre[0] = nombre[0].toUpper();
    return nombre;
}

// ---- Identifiers

QString ValidarDNI(QString& dni) {
    // The position of each letter is its remainder, so the order is fixed and the 23 letters cover
    // 0 to 22. For 12345678 the remainder is 14, which gives Z.
    static const QString kLetras = QStringLiteral("TRWAGMYFPDXBNJZSQVHLCKE");
    dni = dni.trimmed().toUpper();
    // An identifier that starts with a letter, such as X1234567L, leaves here without a check.
    if (dni.size() < 8 || !esDigitos(dni.left(8))) return dni;
    const QChar control = kLetras[dni.left(8).toInt() % 23];
    const QString tecleado = dni.mid(8);
    // With nothing typed after the digits this is the answer and no question is asked: "12345678"
    // becomes "12345678Z".
    QString resultado = dni.left(8) + control;
    // More than one character after the digits is asked about like a wrong letter:
    // an identifier is never rewritten without the user's word.
    if (tecleado.size() > 1 || (tecleado.size() == 1 && tecleado[0] != control)) {
        ui::dialogos().pitido();
        const QString pregunta = QStringLiteral("El dígito de control  '") + tecleado +
                                 QStringLiteral("'  de este Dni es erróneo, el correcto es  '") + control +
                                 QStringLiteral("'. ¿Desea cambiarlo?");
        if (!ui::preguntarSiNo(pregunta, QStringLiteral("Información"))) resultado = dni;
    }
    dni = resultado;
    return resultado;
}

// Computes the check digits from the account followed by the country as numbers (A = 10 to Z = 35)
// and "00". For "ES" and twenty zeros the tail is 142800, the remainder by 97 is 16, and 98 - 16
// gives "ES82".
QString ValidarIBAN(const QString& paisIn, const QString& cuentaIn) {
    const QString pais = paisIn.toUpper();
    if (pais.size() != 2) return QString();
    QString digitosPais;
    for (QChar c : pais) {
        if (c < 'A' || c > 'Z') return QString();
        digitosPais += QString::number(c.unicode() - 'A' + 10);
    }
    digitosPais += QStringLiteral("00");
    QString cuenta = cuentaIn;
    // Only blanks are dropped; an account with hyphens fails the digit test below.
    cuenta.remove(' ');
    if (cuenta.size() < 20 || !esDigitos(cuenta)) return QString();
    const QString cadena = cuenta + digitosPais;
    // Seven digits at a time behind the running remainder, as ISO 7064 MOD 97-10 allows.
    int resto = 0;
    for (qsizetype i = 0; i < cadena.size(); i += 7) {
        // The remainder has at most two digits, so each step handles a number of nine digits at
        // most. The padding adds only leading zeros, which do not change the value.
        const QString trozo = QString::number(resto).rightJustified(2, '0') + cadena.mid(i, 7);
        resto = static_cast<int>(trozo.toLongLong() % 97);
    }
    // The remainder lies in 0 to 96, so the result lies in 2 to 98 and the padding keeps it at two
    // digits.
    return pais + QString::number(98 - resto).rightJustified(2, '0');
}

// ---- Dates

int DiasDelMes() { return QDate::currentDate().daysInMonth(); }

int DiasDelMes(const QDate& fecha) { return fecha.isValid() ? fecha.daysInMonth() : 0; }

int DiasDelMes(int mes) { return diasDe(QDate::currentDate().year(), mes); }

int DiasDelMes(const QString& mes) {
    static const QStringList kMeses{"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                    "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};
    // "September" is cut to "SEP", found at index 8 and passed on as month 9. An empty text is not
    // found and gives 0.
    const qsizetype i = kMeses.indexOf(mes.left(3).toUpper());
    return i < 0 ? 0 : diasDe(QDate::currentDate().year(), static_cast<int>(i) + 1);
}

bool EsBisiesto(const QDate& fecha) { return fecha.isValid() && QDate::isLeapYear(fecha.year()); }

// The Gregorian rule applies: 2000 is a leap year, 1900 is not. Year 0 and negative years give
// false.
bool EsBisiesto(int anio) { return anio >= 1 && QDate::isLeapYear(anio); }

// ---- Files

bool ExisteFichero(const QString& ruta) { return !ruta.isEmpty() && QFileInfo(ruta).isFile(); }

std::optional<QString> LeerFichero(const QString& ruta) {
    QFile f(ruta);
    if (!f.open(QIODevice::ReadOnly)) return std::nullopt;
    const QByteArray bytes = f.readAll();
    // readAll() does not report errors itself, so without this test a partial read would pass for
    // the whole file. An empty file gives an empty text, not nullopt.
    if (f.error() != QFileDevice::NoError) return std::nullopt;
    return texto::desdeWindows1252(bytes);
}

bool GrabarFicheroTexto(const QString& ruta, const QString& texto) {
    // The line end is added even when the text already has one, and LeerFichero returns it as part
    // of the text.
    return grabar(ruta, texto::aWindows1252(texto) + "\r\n");
}

bool GrabarFicheroBin(const QString& ruta, const QString& texto) {
    return grabar(ruta, texto::aWindows1252(texto));
}

bool VerFicheroTexto(const QString& ruta) { return sistema::abrirDocumento(ruta); }

void AbridorEscritorio::abrir(const QUrl& url) {
    const QString ruta = url.toLocalFile();
    // The path is captured by value, so the message still has it if the callback runs after this
    // method has returned.
    sistema::abrirConElEscritorio(ruta, [ruta] {
        ui::informar(QStringLiteral("El escritorio no ha podido abrir el fichero:\n\n") + ruta,
                     QStringLiteral("Información"), ui::Icono::Exclamacion);
    });
}

// Call it once the application object exists, since that becomes the handler's parent. Repeated
// calls register the same handler again.
void InstalarAbridorEscritorio() {
    static AbridorEscritorio* abridor = new AbridorEscritorio(QCoreApplication::instance());
    // Qt calls the method by this name, so abrir must remain a slot that takes a QUrl; a rename
    // would not be caught by the compiler.
    QDesktopServices::setUrlHandler(QStringLiteral("file"), abridor, "abrir");
}

double EspacioLibreEnDisco(const QString& ruta) { return sistema::espacioLibre(ruta); }

// ---- Outside programs and waiting

qint64 EjecutarPrograma(const QString& programa, const QStringList& argumentos, bool oculto) {
    return sistema::iniciarPrograma(programa, argumentos, oculto);
}

bool EjecutarYEsperar(const QString& programa, const QStringList& argumentos, int limiteMs,
                      bool esperarInactivo, bool oculto) {
    // There is no "ready for input" to wait for here: a started program counts.
    if (esperarInactivo) return EjecutarPrograma(programa, argumentos, oculto) != 0;
    return sistema::ejecutarYEsperar(programa, argumentos, limiteMs, oculto).terminado;
}

void Esperar(double segundos) {
    // Rounds to the nearest millisecond: 0.25 s gives 250. Zero and negative times give 0.
    const int ms = segundos > 0 ? static_cast<int>(segundos * 1000.0 + 0.5) : 0;
    // Without an application object there are no events to process, so the thread just sleeps.
    if (!QCoreApplication::instance()) {
        QThread::msleep(static_cast<unsigned long>(ms));
        return;
    }
    if (ms == 0) {
        QCoreApplication::processEvents();
        return;
    }
    // A nested loop keeps windows painting; the timer runs on the monotonic clock.
    QEventLoop bucle;
    QTimer::singleShot(ms, Qt::PreciseTimer, &bucle, &QEventLoop::quit);
    // Other handlers can run before this returns, so callers must not assume that their windows or
    // data are unchanged after the wait.
    bucle.exec();
}

// ---- System

QString NombreEquipo() {
    QString nombre = sistema::nombreMaquina();
    if (nombre.isEmpty()) nombre = sistema::nombreUsuario();
    if (nombre.isEmpty()) nombre = QStringLiteral("SinIdentificacion");
    return nombre;
}

// The separator is a comma, so the result does not parse as a number with a decimal point.
QString VersionWindows() {
    const auto v = sistema::versionSistema();
    return QString::number(v.mayor) + ',' + QString::number(v.menor);
}

void AvisarFaltaFichero(const QString& nombreFichero) {
    // Done before the message, which would otherwise be shown under a busy pointer.
    ui::cursorNormal();
    ui::informar(QStringLiteral("No se encuentra en la partición de programas el fichero ") + nombreFichero.toUpper() +
                     QStringLiteral("\r\n\r\nIntente reinstalar la aplicación o contacte con Zeb Informática."),
                 QStringLiteral("Información"));
}

// Both names of one printer are tried before the next printer. The index refers to the list as it
// was during this call, so use it before printers are added or removed.
int BuscarImpresora(const QString& driver) {
    const QList<QPrinterInfo> impresoras = QPrinterInfo::availablePrinters();
    for (int i = 0; i < impresoras.size(); ++i) {
        if (impresoras[i].makeAndModel().compare(driver, Qt::CaseInsensitive) == 0 ||
            impresoras[i].printerName().compare(driver, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

// A blank search text matches the first blank entry.
int BuscarEnLista(const QStringList& lista, const QString& texto) {
    const QString buscado = texto.trimmed().toUpper();
    for (int i = 0; i < lista.size(); ++i)
        if (lista[i].trimmed().toUpper() == buscado) return i;
    return -1;
}

// The texts are copied in row order, so the index found is also the row in the widget.
int BuscarEnLista(const QListWidget& lista, const QString& texto) {
    QStringList entradas;
    for (int i = 0; i < lista.count(); ++i) entradas << lista.item(i)->text();
    return BuscarEnLista(entradas, texto);
}

int BuscarEnLista(const QComboBox& lista, const QString& texto) {
    QStringList entradas;
    for (int i = 0; i < lista.count(); ++i) entradas << lista.itemText(i);
    return BuscarEnLista(entradas, texto);
}

}  // namespace tesmira::shell
