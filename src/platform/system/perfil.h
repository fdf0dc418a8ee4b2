#pragma once
// Private-profile settings files ("ZEB.INI"): sections of key=value lines in
// Windows-1252. Our own reader and writer, so that sections and keys compare
// without regard to case, values keep commas and accents, and a write touches
// only the line it changes.
#include <QString>

namespace tesmira::sistema {

class PrivateProfile {
public:
    explicit PrivateProfile(QString ruta) : ruta_(std::move(ruta)) {}

    const QString& ruta() const { return ruta_; }

    // The value trimmed of blanks, whole; "" when the file, section or key is missing.
    // The first of repeated keys counts. LF and CR LF line ends are both read.
    QString read(const QString& seccion, const QString& clave) const;

    // Writes the value trimmed of blanks. The first matching line is replaced, a missing
    // key goes at the end of its section, a missing section at the end of the file; every
    // other byte of the file stays as it was. New lines end in CR LF. The file is replaced
    // atomically (temporary file in the same folder, then rename); its folder is created
    // when missing. The file is written 0600. False, with the file untouched, when it cannot be written or when the
    // value cannot be stored faithfully: a line break in it, a character outside
    // Windows-1252, a section with ']' or a key with '=' or that is empty.
    bool write(const QString& seccion, const QString& clave, const QString& valor);

private:
    QString ruta_;
};

// Blanks and tabs off both ends, as the settings functions trim.
QString recortarBlancos(const QString& texto);

}  // namespace tesmira::sistema
