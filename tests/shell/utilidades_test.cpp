/*
 * Exercises the general helpers: amounts, text, identity and account numbers, dates, files,
 * external programs and list searches. Most tests walk a table of inputs and expected results,
 * naming the input when a row fails. Message boxes are answered by a DialogosGuion, which must be
 * installed and told what to expect before the helper runs, and which afterwards reports what was
 * shown. Tests that open documents replace process-wide state, the "file" URL handler or PATH,
 * through objects that put it back on destruction.
 */
#include "shell/utilidades.h"

#include <QComboBox>
#include <QDesktopServices>
#include <QFile>
#include <QGuiApplication>
#include <QListWidget>
#include <QObject>
#include <QProcess>
#include <QTest>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>
#include <gtest/gtest.h>

#include "platform/system/escritorio.h"
#include "platform/ui/cursor_espera.h"
#include "support/dialogos_guion.h"

using namespace tesmira;
using namespace tesmira::shell;
using pruebas::DialogosGuion;
using pruebas::InstalarDialogos;
using ui::Respuesta;

namespace {

// The parsed result is dereferenced without a check, so the literal must be a valid amount.
Moneda m(const char* t) { return *Moneda::desdeTexto(QString::fromLatin1(t)); }

// An unreadable file gives a marker text rather than empty bytes, so it cannot be mistaken for an
// empty file in a comparison.
QByteArray leer(const QString& ruta) {
    QFile f(ruta);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<no se pudo leer>");
}

// Replaces any previous content. Permissions are touched only when given, after closing, which is
// how the tests make a script executable. ASSERT_TRUE needs a function returning void and leaves
// just this helper, not the calling test.
void escribir(const QString& ruta, const QByteArray& bytes, QFile::Permissions permisos = {}) {
    QFile f(ruta);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    f.close();
    if (permisos) f.setPermissions(permisos);
}

// Stands in for the desktop's file handler.
class Escritorio : public QObject {
    Q_OBJECT
public:
    // Qt calls the slot by its name, which works only through the meta-object; that is why the
    // class has Q_OBJECT and the .moc file is included at the end.
    Escritorio() { QDesktopServices::setUrlHandler("file", this, "abrir"); }
    ~Escritorio() override { QDesktopServices::unsetUrlHandler("file"); }
    QList<QUrl> abiertas;
public slots:
    void abrir(const QUrl& url) { abiertas << url; }
};

}  // namespace

TEST(Utilidades, RedondearImporte) {
    struct Caso { const char* importe; const char* esperado; };
    // Halves round away from zero: 0.125 gives 0.13, where rounding to even would give 0.12, and
    // -0.125 gives -0.13. The last row checks the carry through every digit.
    const Caso casos[] = {{"2.345", "2.35"}, {"2.344", "2.34"}, {"-2.345", "-2.35"}, {"0.125", "0.13"},
                          {"-0.125", "-0.13"}, {"0.0049", "0"}, {"999999999.995", "1000000000"}};
    for (const auto& c : casos)
        EXPECT_EQ(RedondearImporte(m(c.importe)), m(c.esperado)) << c.importe;
}

TEST(Utilidades, ReemplazarTexto) {
    struct Caso { const char* texto; const char* buscar; const char* por; const char* esperado; };
    // Matching ignores case, goes left to right and does not look again at inserted text: "aba"
    // with "a" to "aa" ends as "aabaa" instead of growing forever. An empty search text changes
    // nothing.
    const Caso casos[] = {
        {"Importe IMPORTE", "importe", "Cuota", "Cuota Cuota"},
        {"aba", "a", "aa", "aabaa"},
        {"aaa", "aa", "b", "ba"},
        {"sin nada", "x", "y", "sin nada"},
        {"abc", "", "y", "abc"},
        {"", "a", "b", ""},
    };
    for (const auto& c : casos)
        EXPECT_EQ(ReemplazarTexto(c.texto, c.buscar, c.por), c.esperado) << c.texto << " / " << c.buscar;
}

TEST(Utilidades, TrocearTexto) {
    struct Caso { const char* texto; QStringList piezas; };
    // Each separator adds one piece, even an empty one, so "|" gives two. Empty text is the
    // exception and gives none, not one empty piece.
    const Caso casos[] = {
        {"a|b||c", {"a", "b", "", "c"}}, {"a|", {"a", ""}}, {"|a", {"", "a"}},
        {"abc", {"abc"}},                {"", {}},          {"|", {"", ""}},
    };
    for (const auto& c : casos) {
        // The list starts with old content to prove that it is replaced and not appended to.
        QStringList piezas{"resto", "de", "antes"};
        EXPECT_EQ(TrocearTexto(c.texto, '|', piezas), c.piezas.size()) << c.texto;
        EXPECT_EQ(piezas, c.piezas) << c.texto;
    }
}

TEST(Utilidades, TextoYBytes) {
    QString tel = QStringLiteral("(91) 555-12.34");
    for (QChar c : QStringLiteral(" .-()")) QuitarCaracter(tel, c);
    EXPECT_EQ(tel, "915551234");

    // Everything but letters here is escaped, even "-", "_", "." and "*", and a blank becomes "+".
    // The ñ is one byte, F1, where UTF-8 would give two.
    EXPECT_EQ(CodificarURL(QStringLiteral("a b-ñ")), "a+b%2D%F1");
    EXPECT_EQ(CodificarURL(QStringLiteral("x_y.z*")), "x%5Fy%2Ez%2A");

    QByteArray bytes("previo");
    // Empty text leaves the buffer as it was; it does not clear it.
    TextoABytes(bytes, QString());
    EXPECT_EQ(bytes, "previo");
    // Text that is not empty replaces the buffer. Blanks become "+" as in a URL, but the other
    // characters stay as raw Windows-1252 bytes: € is 0x80 and ñ is 0xF1.
    TextoABytes(bytes, QStringLiteral("a b€ñ"));
    EXPECT_EQ(bytes, QByteArray("a+b\x80\xF1"));

    EXPECT_EQ(MesEnLetra(1), "Enero");
    EXPECT_EQ(MesEnLetra(9), "Septiembre");
    EXPECT_EQ(MesEnLetra(12), "Diciembre");
    // Months outside 1 to 12 give empty text.
    EXPECT_EQ(MesEnLetra(0), "");
    EXPECT_EQ(MesEnLetra(13), "");
}

TEST(Utilidades, ValidarDNISinPregunta) {
    DialogosGuion guion;
    InstalarDialogos instalado(guion);
    struct Caso { const char* dni; const char* esperado; };
    // The letter comes from the number modulo 23: 12345678 leaves 14, which is Z, and 0 leaves 0,
    // which is T. It is added only after eight digits; the other forms are just trimmed and put in
    // capitals.
    const Caso casos[] = {
        {" 12345678z ", "12345678Z"}, {"12345678", "12345678Z"}, {"00000000", "00000000T"},
        {"1234567", "1234567"},       {" x1234567l ", "X1234567L"}, {"", ""},
        {"1234567A9", "1234567A9"},
    };
    for (const auto& c : casos) {
        QString dni = c.dni;
        EXPECT_EQ(ValidarDNI(dni), c.esperado) << c.dni;
        // The argument is modified as well as returned, so both must hold the corrected text.
        EXPECT_EQ(dni, c.esperado) << c.dni;
    }
    EXPECT_TRUE(guion.mostrados().empty());
    EXPECT_EQ(guion.pitidos(), 0);
}

TEST(Utilidades, ValidarDNIConLetraErronea) {
    struct Caso { const char* dni; Respuesta respuesta; const char* tecleado; const char* esperado; };
    // Whatever follows the eight digits counts as the typed letter, so "12345678Z-1" is asked
    // about as "Z-1". Yes replaces that whole tail with Z; No keeps it, already in capitals.
    const Caso casos[] = {
        {"12345678a", Respuesta::No, "A", "12345678A"},
        {"12345678A", Respuesta::Si, "A", "12345678Z"},
        // Longer than nine: asked the same way, never cut silently.
        {"12345678ZZ", Respuesta::No, "ZZ", "12345678ZZ"},
        {"12345678Z-1", Respuesta::Si, "Z-1", "12345678Z"},
    };
    for (const auto& c : casos) {
        // A new script for each row keeps the counts of messages and beeps at one.
        DialogosGuion guion;
        InstalarDialogos instalado(guion);
        guion.esperarMensaje("de este Dni es erróneo", c.respuesta);
        QString dni = c.dni;
        EXPECT_EQ(ValidarDNI(dni), c.esperado) << c.dni;
        EXPECT_EQ(dni, c.esperado) << c.dni;
        ASSERT_EQ(guion.mostrados().size(), 1u) << c.dni;
        const auto& d = guion.mostrados()[0];
        EXPECT_EQ(d.titulo, "Información");
        EXPECT_EQ(d.botones, ui::Botones::SiNo);
        EXPECT_EQ(d.texto, QStringLiteral("El dígito de control  '") + c.tecleado +
                               QStringLiteral("'  de este Dni es erróneo, el correcto es  'Z'. ¿Desea cambiarlo?"));
        EXPECT_EQ(guion.pitidos(), 1);
    }
}

TEST(Utilidades, ValidarIBAN) {
    struct Caso { const char* pais; const char* cuenta; const char* esperado; };
    // By the IBAN rule the account is followed by the country as numbers (E = 14, S = 28) and 00:
    // 21000418450200051332142800 modulo 97 is 7, and 98 - 7 = 91. Blanks and small letters are
    // accepted. A missing digit, a letter in the account or a country that is not two letters
    // gives empty text.
    const Caso casos[] = {
        {"ES", "2100 0418 4502 0005 1332", "ES91"},
        {"es", "21000418450200051332", "ES91"},
        {"ES", "21000813610123456789", "ES79"},
        {"ES", "2100 0418 4502 0005 133", ""},
        {"ES", "2100 0418 4502 0005 133A", ""},
        {"E1", "21000418450200051332", ""},
        {"ESP", "21000418450200051332", ""},
        {"", "21000418450200051332", ""},
        {"ES", "", ""},
    };
    for (const auto& c : casos)
        EXPECT_EQ(ValidarIBAN(c.pais, c.cuenta), c.esperado) << c.pais << " " << c.cuenta;
}

TEST(Utilidades, DiasDelMesYBisiestos) {
    EXPECT_EQ(DiasDelMes(QDate(2024, 2, 10)), 29);
    EXPECT_EQ(DiasDelMes(QDate(2023, 2, 1)), 28);
    EXPECT_EQ(DiasDelMes(QDate(2024, 12, 31)), 31);
    EXPECT_EQ(DiasDelMes(QDate()), 0);
    // A month given by name or number carries no year, so February is counted in the current one
    // and the expected value has to follow today's date.
    const bool bisiesto = QDate::isLeapYear(QDate::currentDate().year());
    struct Caso { QString mes; int dias; };
    // Month names are English in any case, short or full; the Spanish "ene" and a number written
    // as text give 0.
    const Caso textos[] = {{"sep", 30}, {"SEPTEMBER", 30}, {"Jan", 31}, {"feb", bisiesto ? 29 : 28},
                           {"dec", 31}, {"ene", 0}, {"", 0}, {"2", 0}};
    for (const auto& c : textos) EXPECT_EQ(DiasDelMes(c.mes), c.dias) << c.mes.toStdString();
    const int numeros[][2] = {{1, 31}, {2, bisiesto ? 29 : 28}, {4, 30}, {11, 30}, {12, 31}, {13, 0}, {0, 0}, {-1, 0}};
    for (const auto& n : numeros) EXPECT_EQ(DiasDelMes(n[0]), n[1]) << n[0];

    for (int anio : {2024, 2000, 1600}) EXPECT_TRUE(EsBisiesto(anio)) << anio;
    // 1900 and 2100 are divisible by 100 but not by 400. Year 0 counts as not leap although it
    // divides evenly.
    for (int anio : {2023, 1900, 2100, 0}) EXPECT_FALSE(EsBisiesto(anio)) << anio;
    EXPECT_TRUE(EsBisiesto(QDate(2024, 7, 1)));
    EXPECT_FALSE(EsBisiesto(QDate()));
}

TEST(Utilidades, Ficheros) {
    QTemporaryDir dir;
    const QString ruta = dir.path() + "/a.txt";
    EXPECT_FALSE(ExisteFichero(ruta));
    // A folder exists but is not a file, so the answer is false.
    EXPECT_FALSE(ExisteFichero(dir.path()));
    EXPECT_FALSE(LeerFichero(ruta).has_value());

    // The old content is longer than the new one, so leftovers would show if the file were not
    // truncated.
    escribir(ruta, "contenido anterior y largo");
    ASSERT_TRUE(GrabarFicheroTexto(ruta, QStringLiteral("Año 5€\r\nfin")));
    // The text version encodes to Windows-1252 and adds a line end after the last line; the binary
    // version below adds nothing.
    EXPECT_EQ(leer(ruta), QByteArray("A\xF1o 5\x80\r\nfin\r\n"));
    EXPECT_TRUE(ExisteFichero(ruta));
    EXPECT_EQ(LeerFichero(ruta), QStringLiteral("Año 5€\r\nfin\r\n"));

    ASSERT_TRUE(GrabarFicheroBin(ruta, QStringLiteral("<T30301>ñ")));
    EXPECT_EQ(leer(ruta), QByteArray("<T30301>\xF1"));

    // Each of the 256 byte values must survive reading and writing, including zero and the few
    // that Windows-1252 leaves unassigned. One character per byte is what makes the size check
    // hold.
    QByteArray todos;
    for (int b = 0; b < 256; ++b) todos.append(static_cast<char>(b));
    escribir(ruta, todos);
    const auto leido = LeerFichero(ruta);
    ASSERT_TRUE(leido.has_value());
    ASSERT_EQ(leido->size(), 256);
    ASSERT_TRUE(GrabarFicheroBin(ruta, *leido));
    EXPECT_EQ(leer(ruta), todos);

    // Missing folders are not created; the write simply reports false.
    EXPECT_FALSE(GrabarFicheroTexto(dir.path() + "/no/existe/b.txt", "x"));
    EXPECT_GT(EspacioLibreEnDisco(dir.path()), 0);
    EXPECT_EQ(EspacioLibreEnDisco(""), -1);
}

TEST(Utilidades, VerFicheroTextoAbreSoloDocumentos) {
    Escritorio escritorio;
    QTemporaryDir dir;
    const QString texto = dir.path() + "/ANALISIS.TXT";
    const QString programa = dir.path() + "/ANALISIS.sh";
    escribir(texto, QByteArray(64000, 'x'));
    escribir(programa, "#!/bin/sh\n", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    EXPECT_TRUE(VerFicheroTexto(texto));
    EXPECT_FALSE(VerFicheroTexto(programa));
    EXPECT_FALSE(VerFicheroTexto(dir.path() + "/falta.txt"));
    // Only the text file reached the desktop; the executable script and the missing file were
    // refused before that.
    ASSERT_EQ(escritorio.abiertas.size(), 1);
    EXPECT_EQ(escritorio.abiertas[0].toLocalFile(), texto);
}

// The desktop's opener replaced by a script on PATH that notes what it was given
// and ends with the code asked.
class AbridorFalso {
public:
    // The old PATH is saved before the body changes it. The new PATH holds only this folder, so
    // "xdg-open" can only be the script, which still runs because it names /bin/sh in full and
    // printf is built into the shell. The handler is installed last, with the script already in
    // place.
    explicit AbridorFalso(int codigo) : path_(qgetenv("PATH")) {
        escribir(dir.path() + "/xdg-open",
                 QStringLiteral("#!/bin/sh\nprintf '%s' \"$1\" > \"%1/recibido\"\nexit %2\n").arg(dir.path()).arg(codigo).toUtf8(),
                 QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("PATH", dir.path().toUtf8());
        InstalarAbridorEscritorio();
    }
    ~AbridorFalso() {
        QDesktopServices::unsetUrlHandler("file");
        qputenv("PATH", path_);
    }
    // Waits for the opener to end and its end to be heard.
    bool terminado() {
        // The opener's process hangs from the application object until it ends, so having no
        // QProcess children means it has finished. qWaitFor keeps handling events meanwhile, which
        // lets the end be noticed; it gives up after ten seconds.
        return QTest::qWaitFor([] { return QCoreApplication::instance()->findChildren<QProcess*>().isEmpty(); }, 10000);
    }
    QString recibido() const { return QString::fromUtf8(leer(dir.path() + "/recibido")); }

    QTemporaryDir dir;

private:
    QByteArray path_;
};

TEST(Utilidades, UnFicheroQueElEscritorioNoAbreSeAvisaConSuRuta) {
    DialogosGuion guion;
    InstalarDialogos instalado(guion);
    QTemporaryDir datos;
    // The blanks in the name check that the path reaches the opener as a single argument.
    const QString libro = datos.path() + "/Diario de Gastos-a1B2c3.xlsx";
    escribir(libro, "PK");
    {
        AbridorFalso abridor(3);  // no program for the kind
        guion.esperarMensaje("El escritorio no ha podido abrir el fichero:\n\n" + libro);
        // True means only that the opener was started. Its exit code arrives later through the
        // event loop, and that is when the message appears, so the checks come after terminado().
        EXPECT_TRUE(sistema::abrirDocumento(libro));
        ASSERT_TRUE(abridor.terminado());
        EXPECT_EQ(abridor.recibido(), libro);
        EXPECT_EQ(guion.pendientes(), 0);
        ASSERT_EQ(guion.mostrados().size(), 1u);
        EXPECT_EQ(guion.mostrados()[0].titulo, "Información");
    }
    {
        AbridorFalso abridor(0);  // opened
        EXPECT_TRUE(sistema::abrirDocumento(libro));
        ASSERT_TRUE(abridor.terminado());
        EXPECT_EQ(abridor.recibido(), libro);
        // Still the one message from the first block: an opener that ends with 0 adds none.
        EXPECT_EQ(guion.mostrados().size(), 1u);
    }
}

TEST(Utilidades, ProgramasExternos) {
    // The result says that the program ran to its end, not that it succeeded, so exit code 4 is
    // still true.
    EXPECT_TRUE(EjecutarYEsperar("/bin/sh", {"-c", "exit 4"}));
    // exec turns the shell into sleep itself, so there is a single process to deal with when the
    // limit is reached, long before the 30 seconds.
    EXPECT_FALSE(EjecutarYEsperar("/bin/sh", {"-c", "exec sleep 30"}, 150));
    EXPECT_TRUE(EjecutarYEsperar("/bin/true", {}, 0, true));
    // A bare name is refused, even for a program that PATH would find; here it gives false and in
    // EjecutarPrograma 0, while a full path gives a positive number.
    EXPECT_FALSE(EjecutarYEsperar("sh", {"-c", "exit 0"}));
    EXPECT_FALSE(EjecutarYEsperar("sh", {}, 0, true));
    EXPECT_EQ(EjecutarPrograma("true", {}), 0);
    EXPECT_GT(EjecutarPrograma("/bin/true", {}), 0);
}

TEST(Utilidades, EsperarAtiendeLosEventos) {
    int atendidos = 0;
    QTimer::singleShot(0, [&] { ++atendidos; });
    // Even a wait of zero handles the events already due, so the timer must have fired on return.
    Esperar(0);
    EXPECT_EQ(atendidos, 1);
    QTimer::singleShot(10, [&] { ++atendidos; });
    // The wait is in seconds, so 0.2 leaves ample room for a timer of 10 milliseconds.
    Esperar(0.2);
    EXPECT_EQ(atendidos, 2);
}

TEST(Utilidades, Sistema) {
    EXPECT_FALSE(NombreEquipo().isEmpty());
    // The two numbers are joined by a comma: "10,0" matches and "10.0" does not.
    EXPECT_TRUE(QRegularExpression("^[1-9]\\d*,\\d+$").match(VersionWindows()).hasMatch()) << VersionWindows().toStdString();
}

TEST(Utilidades, AvisarFaltaFichero) {
    DialogosGuion guion;
    InstalarDialogos instalado(guion);
    guion.esperarMensaje("303.JPG");
    // The wait cursor is still in scope when the notice is shown, so finding no override cursor
    // afterwards proves that the call itself removed it.
    ui::CursorEspera espera;
    AvisarFaltaFichero("303.jpg");
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    ASSERT_EQ(guion.mostrados().size(), 1u);
    EXPECT_EQ(guion.mostrados()[0].titulo, "Información");
    EXPECT_EQ(guion.mostrados()[0].texto,
              QStringLiteral("No se encuentra en la partición de programas el fichero 303.JPG\r\n\r\n"
                             "Intente reinstalar la aplicación o contacte con Zeb Informática."));
}

TEST(Utilidades, BuscarEnLista) {
    const QStringList lista{"001 Alta", " 002 Baja ", "003 ÑANDÚ", "002 baja"};
    struct Caso { const char* texto; int indice; };
    // Both sides are trimmed and compared without case, Ñ included. "002 BAJA" matches items 1 and
    // 3 and the first wins; empty text finds nothing.
    const Caso casos[] = {{"002 BAJA", 1}, {" 001 alta ", 0}, {"003 ñandú", 2}, {"004", -1}, {"", -1}};
    QListWidget lw;
    lw.addItems(lista);
    QComboBox cb;
    cb.addItems(lista);
    for (const auto& c : casos) {
        const QString t = QString::fromUtf8(c.texto);
        // The plain list, the list widget and the combo box hold the same items, so the three
        // overloads must agree on each index.
        EXPECT_EQ(BuscarEnLista(lista, t), c.indice) << c.texto;
        EXPECT_EQ(BuscarEnLista(lw, t), c.indice) << c.texto;
        EXPECT_EQ(BuscarEnLista(cb, t), c.indice) << c.texto;
    }
}

#include "utilidades_test.moc"
