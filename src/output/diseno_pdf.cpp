/*
 * Turns a stored layout file into a table of field descriptors, and refuses it with a Spanish
 * reason when something does not fit. CargarDisenoPdf picks the file name from model and period
 * and hands over to CargarDisenoPdfDe, which reads the text, expands its one-byte codes, cuts out
 * the section of each page and parses every line kept into a CampoDiseno. Expanding and encoding
 * share the table kReservados, so a change there affects both directions and the files already
 * stored. RegistrosDisenoPdf takes text that is already expanded and reads the "[Página N]"
 * sections through the same LeerHojaDiseno. Nothing is kept between calls except constant lists
 * and one compiled pattern.
 */
#include "output/diseno_pdf.h"

#include <map>
#include <stdexcept>

#include <QFileInfo>
#include <QRegularExpression>

#include "platform/text/codec.h"
#include "shell/ajustes.h"
#include "shell/utilidades.h"

namespace tesmira::output {

namespace {

const QString kSalto = QStringLiteral("\r\n");

// One stored byte and the text it stands for; `texto` must end in a null, because
// QString::fromUtf16 is called without a length.
struct Reservado {
    char16_t codigo;
    const char16_t* texto;
};
// In the order the texts are restored; the build encodes in the same order, so the
// opener is stored as one byte before its "a" and "i" could be.
constexpr Reservado kReservados[] = {
    {0x01, u"\r\n"}, {0x02, u"[Página "}, {0x03, u"]"}, {0x04, u";"}, {0x05, u"0"},
    {0x06, u"a"},    {0x07, u"e"},        {0x08, u"i"}, {0x0E, u"o"}, {0x0F, u"u"},
};

// Covers 0x00–0x1F, 0x7F and 0x80–0x9F. The codes of kReservados all lie in the first range, so an
// ordinary character can never be taken for one.
bool esControl(QChar c) {
    const char16_t u = c.unicode();
    return u < 0x20 || u == 0x7F || (u >= 0x80 && u <= 0x9F);
}

// Only the digits are put in upper case, after padding to two: 0x1f is shown as "0x1F" and 9 as
// "0x09".
QString hex(QChar c) {
    return QStringLiteral("0x") + QString::number(c.unicode(), 16).rightJustified(2, QLatin1Char('0')).toUpper();
}

// Strips spaces only, where trimmed() would also take line breaks. ExtraerSeccion depends on this:
// a break left at the end of a section makes an empty last line, and that line is the one
// LeerHojaDiseno drops.
QString recortarBlancos(const QString& t) {
    qsizetype i = 0, j = t.size();
    while (i < j && t[i] == QLatin1Char(' ')) ++i;
    while (j > i && t[j - 1] == QLatin1Char(' ')) --j;
    return t.mid(i, j - i);
}

void poner(QString* destino, const QString& texto) {
    if (destino) *destino = texto;
}

// Integer attribute: trimmed, optional "-", digits, within 16 bits.
std::optional<int> enteroAtributo(const QString& texto) {
    const QString t = texto.trimmed();
    if (t.isEmpty()) return 0;
    // Checked by hand because toInt would also accept a leading "+". A "-" passes only in first
    // place and with something after it, so "-" alone and "1-2" are refused.
    for (qsizetype i = 0; i < t.size(); ++i)
        if (!(t[i].isDigit() && t[i].unicode() < 0x80) && !(i == 0 && t[i] == QLatin1Char('-') && t.size() > 1))
            return std::nullopt;
    bool ok = false;
    const int v = t.toInt(&ok);
    // `ok` is false when the number does not fit an int; the range then narrows it to 16 bits, so
    // "32767" is read and "32768" refused.
    if (!ok || v < -32768 || v > 32767) return std::nullopt;
    return v;
}

// Builds a new result instead of marking the one in progress, so a refused load carries an empty
// table and no half-filled pages.
CargaDiseno refusar(const QString& fichero, CargaDiseno::Estado estado, const QString& motivo) {
    CargaDiseno c;
    c.estado = estado;
    c.fichero = fichero;
    c.error = motivo;
    return c;
}

}  // namespace

// ---- The stored file

std::optional<QString> LeerDisenoPdf(const QString& ruta) {
    std::optional<QString> texto = shell::LeerFichero(ruta);
    if (!texto) return std::nullopt;
    // A stored layout holds its line breaks as 0x01, so a real CR or LF left at the end would make
    // ExpandirDisenoPdf refuse the text. Only one break is removed; a second one is still refused.
    if (texto->endsWith(kSalto))
        texto->chop(2);
    else if (texto->endsWith(QLatin1Char('\n')))
        texto->chop(1);
    return texto;
}

std::optional<QString> ExpandirDisenoPdf(const QString& almacenado, QString* error) {
    QString r;
    r.reserve(almacenado.size() + almacenado.size() / 4);
    for (qsizetype i = 0; i < almacenado.size(); ++i) {
        const QChar c = almacenado[i];
        if (!esControl(c)) {
            r += c;
            continue;
        }
        bool conocido = false;
        for (const Reservado& res : kReservados) {
            if (c.unicode() == res.codigo) {
                r += QString::fromUtf16(res.texto);
                conocido = true;
                break;
            }
        }
        // A control character without an entry ends the whole expansion; the position in the
        // message counts from 1 in the stored text, not in the expanded one.
        if (!conocido) {
            poner(error, QStringLiteral("el carácter de control %1 de la posición %2 no es de ningún diseño")
                             .arg(hex(c), QString::number(i + 1)));
            return std::nullopt;
        }
    }
    return r;
}

std::optional<QString> CodificarDisenoPdf(const QString& expandido, QString* error) {
    // Tested before any encoding, so the message about unsupported characters wins over the one
    // about control characters.
    if (!texto::representableEnWindows1252(expandido)) {
        poner(error, QStringLiteral("el texto tiene caracteres que no se pueden guardar en el fichero"));
        return std::nullopt;
    }
    QString r;
    r.reserve(expandido.size());
    for (qsizetype i = 0; i < expandido.size();) {
        bool hecho = false;
        // The first entry that matches at this position wins, so the table's order decides.
        // "Hoja=0" and a line break, eight characters, become seven: H, 0x0E, j, 0x06, =, 0x05,
        // 0x01.
        for (const Reservado& res : kReservados) {
            const QString texto = QString::fromUtf16(res.texto);
            if (QStringView(expandido).mid(i).startsWith(texto)) {
                r += QChar(res.codigo);
                i += texto.size();
                hecho = true;
                break;
            }
        }
        if (hecho) continue;
        // Reached only when no entry matched, so a CR LF pair has already passed and a lone CR, a
        // lone LF or a tab is refused. A raw 0x06 kept here would come back as "a" when expanded.
        if (esControl(expandido[i])) {
            poner(error, QStringLiteral("el carácter de control %1 de la posición %2 no es un salto de línea")
                             .arg(hex(expandido[i]), QString::number(i + 1)));
            return std::nullopt;
        }
        r += expandido[i++];
    }
    return r;
}

// ---- Sections and lines

QString ExtraerSeccion(const QString& texto, const QString& apertura, const QString& cierre) {
    const qsizetype inicio = texto.indexOf(apertura);
    if (inicio < 0) return QString();
    // The closing text is searched for after the whole opening, so it cannot match inside it.
    const qsizetype desde = inicio + apertura.size();
    const qsizetype fin = cierre.isEmpty() ? -1 : texto.indexOf(cierre, desde);
    return recortarBlancos(fin < 0 ? texto.mid(desde) : texto.mid(desde, fin - desde));
}

QString CabeceraHoja(int pagina) { return QStringLiteral("Hoja ") + QString::number(pagina) + QLatin1Char(']') + kSalto; }

// A missing section and one holding only blanks both arrive as "" and give false. A section of a
// single line gives true with no pairs, since its last line is not read.
bool LeerHojaDiseno(const QString& expandido, const QString& cabecera, ParesHoja& pares) {
    const QString seccion = ExtraerSeccion(expandido, cabecera, kSalto + QLatin1Char('['));
    if (seccion.isEmpty()) return false;
    const QStringList lineas = seccion.split(kSalto);
    ParesHoja leidos;
    // Stops one short of the end. With "x=1", "y=2" and then the next header, only x is read; with
    // an empty line before that header, both are.
    for (qsizetype i = 0; i + 1 < lineas.size(); ++i) {
        const QString linea = recortarBlancos(lineas[i]);
        const qsizetype igual = linea.indexOf(QLatin1Char('='));
        // Cut at the first "=", so a value may hold more of them. A line without one still adds an
        // empty pair, which keeps the index equal to the line number and lets the loader name the
        // bad line.
        leidos.nombres << (igual < 0 ? QString() : linea.left(igual));
        leidos.valores << (igual < 0 ? QString() : linea.mid(igual + 1));
    }
    pares = std::move(leidos);
    return true;
}

std::vector<RegistroDisenoPdf> RegistrosDisenoPdf(const QString& expandido) {
    std::vector<RegistroDisenoPdf> r;
    static const QRegularExpression cabecera(QStringLiteral("\\[Página (\\d+)\\]\r\n"));
    // The pattern only supplies the numbers; each section is then looked up again by its number,
    // so a repeated number would read the first such section twice.
    for (auto it = cabecera.globalMatch(expandido); it.hasNext();) {
        const int n = it.next().captured(1).toInt();
        ParesHoja pares;
        if (!LeerHojaDiseno(expandido, QStringLiteral("Página %1]").arg(n) + kSalto, pares)) break;
        RegistroDisenoPdf x;
        x.numero = n;
        for (int i = 0; i < pares.lineas(); ++i) {
            const QString& nombre = pares.nombres[i];
            const QString& valor = pares.valores[i];
            // Names must match exactly, with no blank before "=", and unknown ones are ignored. If
            // a name is repeated the later line wins, and a value that is not a number is read as
            // 0.
            if (nombre == QLatin1String("Registro")) x.registro = valor;
            else if (nombre == QLatin1String("Etiqueta")) x.etiqueta = valor;
            else if (nombre == QLatin1String("Longitud")) x.longitud = valor.toInt();
            else if (nombre == QLatin1String("Hoja")) x.hoja = valor.toInt();
            else if (nombre == QLatin1String("Escritura")) x.siempre = valor == QLatin1String("siempre");
            else if (nombre == QLatin1String("Ranuras")) x.ranuras = valor.toInt();
            else if (nombre == QLatin1String("Indicador")) x.indicador = valor;
            else if (nombre == QLatin1String("Letra")) x.letra = valor.toInt();
            else if (nombre == QLatin1String("Adelanto")) x.adelanto = valor.toInt();
        }
        if (x.etiqueta.isEmpty() || x.longitud <= 0) break;
        r.push_back(x);
    }
    return r;
}

// Splitting "a,b" from index 0 leaves "a", "b" and "" and returns 2. With `primero` above 0 the
// result is an index and not a count, so callers that want the number of pieces must pass 0.
int TrocearLista(const QString& texto, QChar separador, QStringList& lista, int primero) {
    primero = qMax(primero, 0);
    QStringList piezas;
    const int n = shell::TrocearTexto(texto, separador, piezas);
    const int siguiente = primero + n;
    // Resizing also cuts off older elements beyond the new end, and fills any gap before `primero`
    // with empty texts.
    lista.resize(siguiente + 1);
    for (int i = 0; i < n; ++i) lista[primero + i] = piezas[i];
    lista[siguiente].clear();
    return siguiente;
}

QString QuitarBlancosYPuntos(const QString& texto) {
    QString t = texto;
    // The result of this call is dropped, so it counts on QuitarCaracter changing `t` in place;
    // "1.234 5" ends as "12345".
    shell::QuitarCaracter(t, QLatin1Char(' '));
    return shell::QuitarCaracter(t, QLatin1Char('.'));
}

// ---- Descriptors

QString CampoDiseno::atributo(int numero) const {
    // The numbers in Reservado6 and Reservado10 count from 0, so they are attributes 7 and 11
    // here. Integers come back normalised: one written as " 05" gives "5", and a blank one "0".
    switch (numero) {
    case 1: return QString::number(Marca);
    case 2: return QString::number(Reservado1);
    case 3: return QString::number(Reservado2);
    case 4: return CodigoOrigen;
    case 5: return ClaseValor;
    case 6: return QString::number(Casilla);
    case 7: return Reservado6;
    case 8: return QString::number(LongitudMaxima);
    case 9: return QString::number(Omitir);
    case 10: return QString::number(CasillaAuxiliar);
    case 11: return Reservado10;
    case 12: return ValorLiteral;
    case 13: return QString::number(Inicio);
    case 14: return QString::number(Longitud);
    case 15: return HojaOrigen;
    default: throw std::out_of_range("atributo de diseño");
    }
}

void TablaDiseno::dimensionar(int ultimaFila, int paginas) {
    filas_ = qMax(ultimaFila, 0) + 1;
    paginas_ = qMax(paginas, 0);
    // One extra page is allotted so that pages can be indexed from 1: with 190 and 3 there are 191
    // lines by 4 pages, 764 descriptors. assign replaces the old contents entirely.
    campos_.assign(static_cast<std::size_t>(filas_) * static_cast<std::size_t>(paginas_ + 1), CampoDiseno());
}

std::size_t TablaDiseno::indice(int fila, int pagina) const {
    // A table never given a size has no lines, so any access to it throws.
    if (fila < 0 || fila >= filas_ || pagina < 0 || pagina > paginas_) throw std::out_of_range("tabla de diseño");
    return static_cast<std::size_t>(pagina) * static_cast<std::size_t>(filas_) + static_cast<std::size_t>(fila);
}

std::optional<CampoDiseno> LeerCampoDiseno(const QString& valor, QString* error) {
    QStringList a;
    const int n = TrocearLista(valor, QLatin1Char(','), a, 0);
    // Every comma separates, so fifteen attributes mean exactly fourteen commas and a text
    // attribute cannot contain one.
    if (n != CampoDiseno::kAtributos) {
        poner(error, QStringLiteral("tiene %1 atributos en lugar de 15").arg(n));
        return std::nullopt;
    }
    // enteroAtributo would read a blank as 0, and a Marca of 0 ends the page's list, so a blank
    // here would silently hide the fields after it.
    if (a[0].trimmed().isEmpty()) {
        poner(error, QStringLiteral("el primer atributo está en blanco"));
        return std::nullopt;
    }
    int enteros[CampoDiseno::kAtributos] = {};
    // Indexes from 0 of the integer attributes; the other six are copied below untrimmed. A new
    // integer attribute has to be added both here and in the assignments.
    for (int i : {0, 1, 2, 5, 7, 8, 9, 12, 13}) {
        const std::optional<int> v = enteroAtributo(a[i]);
        if (!v) {
            poner(error, QStringLiteral("el atributo %1 («%2») no es un número").arg(QString::number(i + 1), a[i]));
            return std::nullopt;
        }
        enteros[i] = *v;
    }
    CampoDiseno c;
    c.Marca = enteros[0];
    c.Reservado1 = enteros[1];
    c.Reservado2 = enteros[2];
    c.CodigoOrigen = a[3];
    c.ClaseValor = a[4];
    c.Casilla = enteros[5];
    c.Reservado6 = a[6];
    c.LongitudMaxima = enteros[7];
    c.Omitir = enteros[8];
    c.CasillaAuxiliar = enteros[9];
    c.Reservado10 = a[10];
    c.ValorLiteral = a[11];
    c.Inicio = enteros[12];
    c.Longitud = enteros[13];
    c.HojaOrigen = a[14];
    return c;
}

// ---- Loading a model's layout

QString NombreDisenoPdf(const QString& modelo, const QString& periodo) {
    // Other models ignore the period, even an empty or unknown one.
    if (modelo != QLatin1String("303")) return modelo + QStringLiteral("_Pdf");
    // Matching is by exact text, and length matters: "3" is the third quarter and belongs to the
    // second list, while "03" is March and belongs here.
    static const QStringList kPrimerDiseno = {
        QStringLiteral("1"),  QStringLiteral("2"),  QStringLiteral("01"), QStringLiteral("02"),
        QStringLiteral("03"), QStringLiteral("04"), QStringLiteral("05"), QStringLiteral("06"),
        QStringLiteral("07"), QStringLiteral("08"), QStringLiteral("1T"), QStringLiteral("2T")};
    static const QStringList kSegundoDiseno = {
        QStringLiteral("3"),  QStringLiteral("4"),  QStringLiteral("09"), QStringLiteral("10"),
        QStringLiteral("11"), QStringLiteral("12"), QStringLiteral("3T"), QStringLiteral("4T")};
    if (kPrimerDiseno.contains(periodo)) return QStringLiteral("303H_Pdf");
    if (kSegundoDiseno.contains(periodo)) return QStringLiteral("303_Pdf");
    return QString();
}

// Lengths {100, 250} give page 1 with section 1 and length 100, and page 2 with section 2 and
// length 250.
std::vector<PaginaDiseno> PaginasPropias(const std::vector<int>& longitudesRegistro) {
    std::vector<PaginaDiseno> paginas;
    for (std::size_t i = 0; i < longitudesRegistro.size(); ++i)
        paginas.push_back({static_cast<int>(i) + 1, longitudesRegistro[i]});
    return paginas;
}

CargaDiseno CargarDisenoPdfDe(const QString& ruta, const std::vector<PaginaDiseno>& paginas, int ultimaFila) {
    using Estado = CargaDiseno::Estado;
    CargaDiseno carga;
    carga.fichero = QFileInfo(ruta).fileName();
    const QString prefijo = QStringLiteral("El fichero de diseño ") + carga.fichero + QStringLiteral(" no es válido: ");
    // Tested apart because LeerDisenoPdf returns nullopt both for a missing file and for an
    // unreadable one, and callers need FaltaFichero only for the first.
    if (!shell::ExisteFichero(ruta))
        return refusar(carga.fichero, Estado::FaltaFichero,
                       QStringLiteral("No se encuentra el fichero de diseño ") + carga.fichero + QLatin1Char('.'));
    const std::optional<QString> almacenado = LeerDisenoPdf(ruta);
    if (!almacenado)
        return refusar(carga.fichero, Estado::Erroneo,
                       QStringLiteral("No se ha podido leer el fichero de diseño ") + carga.fichero + QLatin1Char('.'));
    QString motivo;
    const std::optional<QString> texto = ExpandirDisenoPdf(*almacenado, &motivo);
    if (!texto) return refusar(carga.fichero, Estado::Erroneo, prefijo + motivo + QLatin1Char('.'));

    carga.tabla.dimensionar(ultimaFila, static_cast<int>(paginas.size()));
    // A section several pages read is split and checked once: (section, length) -> the
    // page that read it and its number of lines.
    std::map<std::pair<int, int>, std::pair<int, int>> leidas;
    for (std::size_t p = 0; p < paginas.size(); ++p) {
        const int pagina = static_cast<int>(p) + 1;
        const PaginaDiseno& hoja = paginas[p];
        // The length is part of the key because the limit check below depends on it: the same
        // section with another record length must be checked again.
        if (const auto ya = leidas.find({hoja.seccion, hoja.longitudRegistro}); ya != leidas.end()) {
            // Only the lines read are copied; the rest of this page is still zero from
            // dimensionar, which is what ends its list.
            for (int i = 0; i < ya->second.second; ++i) carga.tabla(i, pagina) = carga.tabla(i, ya->second.first);
            continue;
        }
        const QString seccion = QStringLiteral("[Hoja ") + QString::number(hoja.seccion) + QLatin1Char(']');
        if (hoja.longitudRegistro <= 0)
            return refusar(carga.fichero, Estado::Erroneo,
                           prefijo + QStringLiteral("la página %1 no tiene longitud de registro.").arg(pagina));
        ParesHoja pares;
        if (!LeerHojaDiseno(*texto, CabeceraHoja(hoja.seccion), pares))
            return refusar(carga.fichero, Estado::Erroneo, prefijo + QStringLiteral("falta la sección ") + seccion + QLatin1Char('.'));
        if (pares.lineas() > carga.tabla.filas())
            return refusar(carga.fichero, Estado::Erroneo,
                           prefijo + QStringLiteral("la sección %1 tiene más de %2 campos.")
                                         .arg(seccion, QString::number(carga.tabla.filas())));
        for (int i = 0; i < pares.lineas(); ++i) {
            const auto linea = [&] { return QStringLiteral("la línea %1 de la sección %2 ").arg(QString::number(i + 1), seccion); };
            // Catches a line without "=" as well as one with nothing after it, since both leave
            // the value empty.
            if (pares.valores[i].isEmpty())
                return refusar(carga.fichero, Estado::Erroneo,
                               prefijo + linea() + QStringLiteral("no tiene «=» y valor."));
            std::optional<CampoDiseno> campo = LeerCampoDiseno(pares.valores[i], &motivo);
            if (!campo) return refusar(carga.fichero, Estado::Erroneo, prefijo + linea() + motivo + QLatin1Char('.'));
            // An Inicio of 0 means the field is not placed, so its length is not held against the
            // record. In a record of 500, a field at 490 may have 11 positions, ending at 500, but
            // not 12. Both values fit 16 bits, so the sum cannot overflow.
            if (campo->Inicio < 0 || campo->Longitud < 0 ||
                (campo->Inicio > 0 && campo->Inicio + campo->Longitud - 1 > hoja.longitudRegistro))
                return refusar(carga.fichero, Estado::Erroneo,
                               prefijo + linea() +
                                   QStringLiteral("sale del registro de %1 posiciones.").arg(hoja.longitudRegistro));
            carga.tabla(i, pagina) = std::move(*campo);
        }
        // Noted only after every line has passed, so later pages copy from a fully checked one.
        leidas[{hoja.seccion, hoja.longitudRegistro}] = {pagina, pares.lineas()};
    }
    // The state starts as Erroneo and becomes Cargado only here, once all pages are in the table.
    carga.estado = Estado::Cargado;
    return carga;
}

CargaDiseno CargarDisenoPdf(const QString& modelo, const QString& periodo, const std::vector<PaginaDiseno>& paginas,
                            int ultimaFila) {
    const QString nombre = NombreDisenoPdf(modelo, periodo);
    // Only model 303 can give an empty name, for a period in neither list. This counts as Erroneo
    // and not FaltaFichero, since no file was looked for.
    if (nombre.isEmpty()) {
        CargaDiseno c;
        c.estado = CargaDiseno::Estado::Erroneo;
        c.error = QStringLiteral("El periodo «%1» no tiene diseño del modelo %2.").arg(periodo, modelo);
        return c;
    }
    // The folder is named by Ejercicio4(), so the same model and period lead to another file when
    // that year changes.
    return CargarDisenoPdfDe(shell::FicheroPrograma(shell::Ejercicio4() + QLatin1Char('/') + nombre), paginas,
                             ultimaFila);
}

}  // namespace tesmira::output
