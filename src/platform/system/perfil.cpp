/*
 * Reads and writes single values in a text file of [section] and key=value lines stored as
 * Windows-1252. Nothing is cached: each call works from the file as it stands at that moment.
 * write splits the text into lines with their endings, changes or adds what one key needs, joins
 * them again and replaces the file through QSaveFile. Section and key names are compared without
 * regard to case after blanks are cut from both ends.
 */
#include "platform/system/perfil.h"

#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <vector>

#include "platform/system/carpetas.h"
#include "platform/text/codec.h"

namespace tesmira::sistema {

namespace {

// One line of the file with its own line end, so untouched lines are written back
// byte for byte (the codec maps every byte to one character and back).
struct Linea {
    QString texto;
    QString fin;
};

// Joining texto and fin of every element gives back the input exactly: "a\r\nb" becomes {"a",
// "\r\n"} and {"b", ""}. A lone CR or LF also ends a line.
std::vector<Linea> dividir(const QString& todo) {
    std::vector<Linea> r;
    qsizetype inicio = 0;
    const qsizetype n = todo.size();
    for (qsizetype i = 0; i < n; ++i) {
        if (todo[i] == '\n' || todo[i] == '\r') {
            qsizetype finLen = (todo[i] == '\r' && i + 1 < n && todo[i + 1] == '\n') ? 2 : 1;
            r.push_back({todo.mid(inicio, i - inicio), todo.mid(i, finLen)});
            i += finLen - 1;
            inicio = i + 1;
        }
    }
    // Only a last line without an ending reaches this; text that ends in a line break adds no
    // empty element.
    if (inicio < n) r.push_back({todo.mid(inicio), QString()});
    return r;
}

// Section name of a "[name]" line.
bool esSeccion(const QString& linea, QString* nombre) {
    const QString t = recortarBlancos(linea);
    if (!t.startsWith('[')) return false;
    const qsizetype cierre = t.indexOf(']');
    if (cierre < 0) return false;
    // Anything after the first "]" is ignored, so "[ Main ] x" names the section "Main".
    if (nombre) *nombre = recortarBlancos(t.mid(1, cierre - 1));
    return true;
}

// Key and value of a "key=value" line; comments (';') and lines without '=' are not keys.
bool esClave(const QString& linea, QString* clave, QString* valor) {
    const QString t = recortarBlancos(linea);
    if (t.isEmpty() || t.startsWith(';')) return false;
    const qsizetype igual = t.indexOf('=');
    // The first "=" divides the line, so "a=b=c" has the value "b=c". A line starting with "=" has
    // no key.
    if (igual <= 0) return false;
    if (clave) *clave = recortarBlancos(t.left(igual));
    if (valor) *valor = recortarBlancos(t.mid(igual + 1));
    return true;
}

bool igual(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

bool leerTodo(const QString& ruta, QString* todo) {
    QFile f(ruta);
    if (!f.open(QIODevice::ReadOnly)) return false;
    *todo = texto::desdeWindows1252(f.readAll());
    return true;
}

}  // namespace

// Cuts spaces and tabs only, unlike QString::trimmed, so other white space stays part of a name or
// value.
QString recortarBlancos(const QString& texto) {
    qsizetype a = 0, b = texto.size();
    while (a < b && (texto[a] == ' ' || texto[a] == '\t')) ++a;
    while (b > a && (texto[b - 1] == ' ' || texto[b - 1] == '\t')) --b;
    return texto.mid(a, b - a);
}

// Returns the first match in file order, looking also in later sections of the same name. A
// missing file, a missing key and an empty value all give "".
QString PrivateProfile::read(const QString& seccionIn, const QString& claveIn) const {
    QString todo;
    if (!leerTodo(ruta_, &todo)) return QString();
    const QString seccion = recortarBlancos(seccionIn);
    const QString clave = recortarBlancos(claveIn);
    bool dentro = false;
    for (const QString& linea : texto::dividirLineas(todo)) {
        QString nombre, k, v;
        if (esSeccion(linea, &nombre)) dentro = igual(nombre, seccion);
        else if (dentro && esClave(linea, &k, &v) && igual(k, clave)) return v;
    }
    return QString();
}

bool PrivateProfile::write(const QString& seccionIn, const QString& claveIn, const QString& valorIn) {
    const QString seccion = recortarBlancos(seccionIn);
    const QString clave = recortarBlancos(claveIn);
    const QString valor = recortarBlancos(valorIn);
    auto tieneSalto = [](const QString& s) { return s.contains('\n') || s.contains('\r'); };
    // Refuses whatever would not read back as the same entry: a key "a=b" would be split at its
    // "=", one starting with ";" would become a comment, and a line break would start another
    // line.
    if (clave.isEmpty() || clave.contains('=') || clave.startsWith(';') || clave.startsWith('[') ||
        seccion.contains(']') || tieneSalto(seccion) || tieneSalto(clave) || tieneSalto(valor))
        return false;
    const QString nueva = clave + '=' + valor;
    if (!texto::representableEnWindows1252(nueva) || !texto::representableEnWindows1252(seccion))
        return false;

    QString todo;
    // A file that exists but cannot be read stops the write; going on with empty text would
    // replace all its settings with this one key.
    if (QFileInfo::exists(ruta_) && !leerTodo(ruta_, &todo)) return false;
    std::vector<Linea> lineas = dividir(todo);
    const QString crlf = QStringLiteral("\r\n");

    // Where the section starts and where its last non-blank line is.
    qsizetype inicio = -1, ultima = -1, encontrada = -1;
    for (qsizetype i = 0; i < qsizetype(lineas.size()); ++i) {
        QString nombre, k;
        if (esSeccion(lineas[i].texto, &nombre)) {
            // The next header, even one repeating the name, ends the search. A key added to the
            // first such section is the one read finds first.
            if (inicio >= 0) break;
            if (igual(nombre, seccion)) { inicio = i; ultima = i; }
        } else if (inicio >= 0) {
            // Blank lines do not move the insertion point: with "[A]", "x=1", "" and "[B]", ultima
            // stays at 1 and the new key goes in at 2, before the gap.
            if (!recortarBlancos(lineas[i].texto).isEmpty()) ultima = i;
            if (esClave(lineas[i].texto, &k, nullptr) && igual(k, clave)) { encontrada = i; break; }
        }
    }
    if (encontrada >= 0) {
        // The key keeps its spelling in the file and the line its own line end.
        QString comoEsta;
        esClave(lineas[encontrada].texto, &comoEsta, nullptr);
        // The line is rebuilt, so blanks around the key and the "=" go: "  Port = 1" becomes
        // "Port=2".
        lineas[encontrada].texto = comoEsta + '=' + valor;
    } else {
        // Without this, a key added after an unfinished last line would join it, as in "x=1y=2".
        // Index -1, from an empty file, is ignored.
        auto terminar = [&](qsizetype i) { if (i >= 0 && lineas[i].fin.isEmpty()) lineas[i].fin = crlf; };
        if (inicio >= 0) {
            terminar(ultima);
            lineas.insert(lineas.begin() + ultima + 1, Linea{nueva, crlf});
        } else {
            terminar(qsizetype(lineas.size()) - 1);
            lineas.push_back({'[' + seccion + ']', crlf});
            lineas.push_back({nueva, crlf});
        }
    }

    QString salida;
    for (const Linea& l : lineas) salida += l.texto + l.fin;

    const QString carpeta = QFileInfo(ruta_).absolutePath();
    if (!QFileInfo(carpeta).isDir() && !crearCarpeta(carpeta)) return false;
    // The new content goes to a temporary file that takes the real name only at commit, so a
    // failure before that leaves the old settings in place.
    QSaveFile f(ruta_);
    if (!f.open(QIODevice::WriteOnly)) return false;
    // Settings files hold passwords: the owner's alone, whatever they were.
    if (::fchmod(f.handle(), 0600) != 0) { f.cancelWriting(); return false; }
    const QByteArray bytes = texto::aWindows1252(salida);
    if (f.write(bytes) != bytes.size()) { f.cancelWriting(); return false; }
    return f.commit();
}

}  // namespace tesmira::sistema
