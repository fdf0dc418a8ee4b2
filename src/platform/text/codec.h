#pragma once
// Windows-1252, the 8-bit encoding of every text file the program exchanges
// (settings, help lines, look-up and layout files, telematic files).
#include <QByteArray>
#include <QString>

namespace tesmira::texto {

// Characters outside Windows-1252 become '?'.
QByteArray aWindows1252(const QString& texto);
QString desdeWindows1252(const QByteArray& bytes);
// True when every character has a Windows-1252 byte.
bool representableEnWindows1252(const QString& texto);

// Lines of a text file: CR LF, LF or CR accepted; no final empty line for a final break.
QStringList dividirLineas(const QString& texto);

// Form/URL encoding over Windows-1252 bytes: ' ' → '+', ASCII letters and digits kept,
// every other byte as "%XX" (upper-case hex).
QString codificarFormulario(const QString& texto);

// "&", "<", ">" and both quotes as XML entities.
QString escaparXml(const QString& texto);
// An XML document's text from its bytes, decoded as its declaration names
// (ISO-8859-1, Windows-1252, else UTF-8); and back to bytes in that encoding.
QString desdeXmlDeclarado(const QByteArray& bytes);
QByteArray aXmlDeclarado(const QString& documento);

}  // namespace tesmira::texto
