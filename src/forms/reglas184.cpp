/*
 * Turns the texts of numbered form fields into amounts, colours, marks, help texts and check
 * results. Callers pass in texts, or a function that gives the text of a field, and get a new
 * value back; no field is stored or changed here. Sums read their amounts through ValorCampo184,
 * which takes unusable text as zero, while the percentage and day checks use numeroCero, which
 * reports it. One table feeds both the test for a help list and its text. ValidarHoja runs through
 * a sheet's checks without stopping at a failure, so the user gets the whole list at once.
 */
#include "forms/reglas184.h"

#include "maintenance/campos.h"
#include "platform/text/formato.h"

namespace tesmira::forms {

namespace {

// Line end of the help texts; the check messages end their lines with CR alone.
const QString kCrLf = QStringLiteral("\r\n");

QString importe(Moneda m) { return texto::formatear(m, QStringLiteral("#,##0.00")); }

// The value a percentage or day field is checked by; nullopt when it is not a number.
std::optional<Moneda> numeroCero(const QString& t) {
    // The leading zero makes a blank field read as "0", so leaving it empty passes the check,
    // while "12" becomes "012" and keeps its value.
    const QString s = QStringLiteral("0") + t.trimmed();
    if (!texto::esNumero(s)) return std::nullopt;
    try {
        return texto::valorMoneda(s);
    } catch (...) {
        return std::nullopt;
    }
}

// One coded list and the fields that share it. The texts are UTF-8 literals, so they must be read
// with fromUtf8 or the accents break.
struct Lista {
    std::initializer_list<int> campos;
    const char* titulo;
    std::initializer_list<std::pair<const char*, const char*>> lineas;
};

// Searched from the top with the first match winning, so a field number must stay in a single
// entry: a second list for it would not be shown.
const Lista kListas[] = {
    {{9},
     "  ACTIVIDAD PRINCIPAL:",
     {{"1", "Actividad empresarial."},
      {"2", "Actividad profesional."},
      {"3", "Tenencia y administración de bienes inmuebles."},
      {"4", "Tenencia y administración de valores o activos financieros."},
      {"5", "Otras."}}},
    {{10},
     "  TIPO DE ENTIDAD:",
     {{"1", "Corporación, asociación o ente con personalidad jurídica propia."},
      {"2", "Corporación o ente independiente pero sin personalidad jurídica propia."},
      {"3", "Conjunto unitario de bienes pertenecientes a dos o más personas en común sin personalidad jurídica "
            "propia."},
      {"4", "Otras."}}},
    {{11},
     "  OBJETO:",
     {{"A", "Realización de una actividad empresarial (productiva, extractiva, industrial, comercial, de "
            "distribución,...)."},
      {"B", "Realización de una actividad profesional (asesoramiento, consultoría, mediación, actividad "
            "artística,...)."}}},
    {{58, 206},
     "  SITUACIÓN DEL INMUEBLE:",
     {{"1", "Inmueble con referencia catastral situado en el territorio español, excepto País Vasco y Navarra."},
      {"2", "Inmueble situado en la Comunidad Autónoma del País Vasco."},
      {"3", "Inmueble situado en la Comunidad Foral de Navarra."},
      {"4", "Inmueble en cualquiera de las situaciones anteriores pero sin referencia catastral."},
      {"5", "Inmueble situado en el extranjero."}}},
    {{60},
     "  RÉGIMEN DE DETERMINACIÓN DE RENDIMIENTOS:",
     {{"1", "Estimación directa modalidad normal."},
      {"2", "Estimación directa modalidad simplificada."},
      {"3", "Estimación objetiva (sólo si todos los miembros de la entidad son personas físicas)."}}},
    {{61},
     "  TIPO DE ACTIVIDAD:",
     {{"1", "Actividades empresariales de carácter mercantil."},
      {"2", "Actividades agrícolas y ganaderas."},
      {"3", "Otras actividades empresariales de carácter no mercantil."},
      {"4", "Actividades profesionales de carácter artístico o deportivo."},
      {"5", "Restantes actividades profesionales."}}},
    {{151, 154, 157},
     "  CLAVES (Exceso de rentas negativas obtenidas en países sin convenio con España):",
     {{"A", "Rendimientos del capital mobiliario."},
      {"C", "Rendimientos del capital inmobiliario."},
      {"D", "Rendimientos de actividades económicas."},
      {"E", "Rentas contabilizadas derivadas de la participación en Instituciones de Inversión Colectiva."},
      {"F", "Ganancias y pérdidas patrimoniales no derivadas de transmisiones de elementos patrimoniales."},
      {"G", "Ganancias y pérdidas patrimoniales derivadas de transmisiones de elementos patrimoniales."}}},
    {{176},
     "  CLAVES TIPO DE PARTÍCIPE:",
     {{"1", "Residente."},
      {"2", "No residente sin establecimiento permanente."},
      {"3", "No residente con establecimiento permanente."}}},
    {{207}, "  TIPO DEL INMUEBLE:", {{"1", "Inmueble urbano."}, {"2", "Inmueble rústico."}}},
    {{208},
     "  TITULAR DEL INMUEBLE:",
     {{"N", "Nudo propietario."}, {"T", "Titular."}, {"U", "Usufructuario."}, {"O", "Otro derecho."}}},
};

}  // namespace

// Blank or unreadable text gives zero instead of an error, which lets the sums below run while the
// form is half filled in.
Moneda ValorCampo184(const QString& t) {
    const QString s = t.trimmed();
    if (s.isEmpty() || !texto::esNumero(s)) return Moneda();
    try {
        return texto::valorMoneda(s);
    } catch (...) {
        // A text that passes esNumero can still make the conversion throw; it then counts as zero
        // too.
        return Moneda();
    }
}

// The result is not held at zero: 100 less 250 comes out as a negative amount.
QString CalcularRentaAtribuible(const QString& a, const QString& b) {
    return importe(ValorCampo184(a) - ValorCampo184(b));
}

QString CalcularRentaAtribuibleH(const QString& r, const QString& a, const QString& d) {
    return importe(ValorCampo184(r) + ValorCampo184(a) - ValorCampo184(d));
}

// Starts from field 63 and takes off 18 fields in two separate runs, 64 to 67 and 215 to 228. With
// 1000 in 63, 200 in 64, 50 in 215 and the rest blank, the result is 750.
QString CalcularaActRentaAtribuible(const TextoCampo184& t) {
    Moneda m = ValorCampo184(t(63));
    for (int i = 64; i <= 67; ++i) m = m - ValorCampo184(t(i));
    for (int i = 215; i <= 228; ++i) m = m - ValorCampo184(t(i));
    return importe(m);
}

// Zero, blank and non-numeric texts all get the grey; red needs a number strictly below zero.
unsigned ColorNumerico(const QString& t) {
    const QString s = t.trimmed();
    return texto::esNumero(s) && ValorCampo184(s) < Moneda() ? kRojo184 : kGrisOscuro184;
}

// The same numbers are checked or listed elsewhere: ValidarHoja reads 16 and 17 as marks and
// ListaDeAyuda has a text for 211.
bool EsCampoX184(int i) { return i == 14 || i == 16 || i == 17 || i == 177 || i == 211; }

std::optional<QString> TratarCampoX(const QString& t, QChar k) {
    // Character 8 is backspace; it is let through before the filter below, which would refuse it.
    if (k == QChar(8)) return t;
    if (k != QLatin1Char(' ') && k != QLatin1Char('X') && k != QLatin1Char('x')) return std::nullopt;
    // A small x is taken as a capital, so the field ends up holding "X" or a blank.
    const QChar tecla = k == QLatin1Char(' ') ? QLatin1Char(' ') : QLatin1Char('X');
    // An empty field counts as a blank one, and just the first character of a longer text is
    // looked at.
    const QChar c = t.isEmpty() ? QLatin1Char(' ') : t[0];
    // A key that differs from the present mark simply replaces it: "X" typed on an empty field
    // gives "X", and a space typed on "X" gives a blank.
    if (c != tecla) return QString(tecla);
    // Typing what is already there flips the mark: "X" on "X" clears it, and a space on a blank
    // field sets it.
    return tecla == QLatin1Char('X') ? QStringLiteral(" ") : QStringLiteral("X");
}

int TipoEpigrafe184(const QString& t) {
    // Two characters are kept so that a longer code is not mistaken for its first digit: "12"
    // stays "12", matches nothing and gives 0. Blanks are not trimmed, so "1 " gives 0 as well.
    const QString s = t.left(2).toUpper();
    if (s == QLatin1String("1") || s == QLatin1String("3")) return 1;
    if (s == QLatin1String("5")) return 2;
    if (s == QLatin1String("2")) return 3;
    if (s == QLatin1String("4")) return 4;
    return 0;
}

bool TieneListaDeAyuda(int i) {
    // These two fields have their texts written out in ListaDeAyuda instead of the table, so a new
    // special case there must be added here too.
    if (i == 174 || i == 211) return true;
    for (const Lista& l : kListas)
        for (int c : l.campos)
            if (c == i) return true;
    return false;
}

QString ListaDeAyuda(int i) {
    // Puts an empty line before the title and another after it, the same frame for table lists and
    // special texts.
    auto cabeza = [](const char* titulo) { return kCrLf + QString::fromUtf8(titulo) + kCrLf + kCrLf; };
    if (i == 174) {
        QString s = cabeza("  CÓDIGO PROVINCIA:");
        for (const char* l :
             {"  Informe el código de la provincia o, en su caso, ciudad autónoma del domicilio del declarado.",
              "  Puede buscar el código de la provincia pulsando con el ratón sobre la imagen de  [ ? ]",
              "  En el caso de No Residentes que no operen en territorio español mediante establecimiento permanente",
              "  informe 99 como código de provincia."})
            s += QString::fromUtf8(l) + kCrLf;
        return s;
    }
    if (i == 211)
        return cabeza("  CRITERIO DE COBROS Y PAGOS:") +
               QString::fromUtf8("  Se consignará una  ' X '  si la entidad ha aplicado en el ejercicio la imputación "
                                 "temporal de cobros y pagos.") +
               kCrLf;
    for (const Lista& l : kListas)
        for (int c : l.campos)
            if (c == i) {
                QString s = cabeza(l.titulo);
                // Builds lines such as "  1. Residente." in table order, which is the order the
                // user sees.
                for (const auto& [codigo, texto] : l.lineas)
                    s += QStringLiteral("  ") + QString::fromUtf8(codigo) + QStringLiteral(". ") +
                         QString::fromUtf8(texto) + kCrLf;
                return s;
            }
    return kCrLf;
}

QString ResultadoValidacion184::mensaje() const {
    // The lines already end in CR, so nothing is added after them. With no failures the heading
    // would stand alone, so ok has to be looked at first.
    return QStringLiteral("Verificar los siguientes datos:\r\r") + lineas;
}

// The order of the checks matters: it sets the order of the lines in the message and which field
// is named as the first failure.
ResultadoValidacion184 ValidarHoja(int hoja, const TextoCampo184& texto) {
    ResultadoValidacion184 r;
    // Trimming is needed for the mark fields as well, since TratarCampoX leaves a single blank in
    // a cleared one.
    auto t = [&](int i) { return texto(i).trimmed(); };
    auto fallo = [&](int campo, const char* mensaje) {
        // Must come before ok is set to false, because ok still being true is what identifies the
        // first failure.
        if (r.ok) r.campo = campo;
        r.ok = false;
        r.lineas += QString::fromUtf8(mensaje) + QLatin1Char('\r');
    };
    // The commas around the text keep "12" from being found as "1" or "2". An empty text becomes
    // ",," and is not found, so optional fields are tested for emptiness before this call. Small
    // letters do not match.
    auto enLista = [&](int i, const char* lista) {
        return QString::fromLatin1(lista).contains(QLatin1Char(',') + t(i) + QLatin1Char(','), Qt::CaseSensitive);
    };
    // Exactly 100 passes and a blank counts as 0; text that is not a number fails with the same
    // message as a value that is too high.
    auto porcentaje = [&](int i, const char* mensaje) {
        const auto v = numeroCero(texto(i));
        if (!v || *v > Moneda::desdeEntero(100)) fallo(i, mensaje);
    };
    auto esFecha = [&](int i) { return mnt::LeerFechaCampo(t(i)).has_value(); };
    switch (hoja) {
    case 0:
        // Filling in 8 makes 9 compulsory, as an empty 9 is not in its list. With 8 blank, 9 is
        // not checked at all.
        if (!t(8).isEmpty()) {
            if (!enLista(8, ",1,2,3,4,5,")) fallo(8, "=> El tipo de entidad constituida en España no es correcto.");
            if (!enLista(9, ",1,2,3,4,5,")) fallo(9, "=> La clave de la actividad principal no es correcta.");
        }
        // Independent of the block above: if both 8 and 10 are filled in, both sets of checks run.
        if (!t(10).isEmpty()) {
            if (!enLista(10, ",1,2,3,4,"))
                fallo(10, "=> El tipo de entidad constituida en el extranjero no es correcto.");
            if (!enLista(11, ",A,B,")) fallo(11, "=> El objeto de la actividad de la entidad no es correcto.");
            if (t(12).isEmpty()) fallo(12, "=> Se ha de informar la clave de país o territorio.");
        }
        porcentaje(13, "=> El porcentaje de renta atribuible ha de tener un valor entre 0 y 100.");
        // Either mark, 16 or 17, requires the number in 18; the next test is the reverse, refusing
        // a number when neither is marked. At most one of the two can fail.
        if ((!t(16).isEmpty() || !t(17).isEmpty()) && t(18).isEmpty())
            fallo(18, "=> Se ha de informar el número identificativo de la declaración anterior.");
        if (t(16).isEmpty() && t(17).isEmpty() && !t(18).isEmpty())
            fallo(18, "=> No puede estar informado el número identificativo de la declaración anterior.");
        if (!t(167).isEmpty() && !esFecha(167)) fallo(167, "=> La fecha de la firma no es correcta.");
        break;
    case 1:
        porcentaje(34, "=> El porcentaje de reducción del apartado A a de tener un valor entre 0 y 100.");
        porcentaje(52, "=> El primer porcentaje de reducción del apartado C a de tener un valor entre 0 y 100.");
        porcentaje(54, "=> El segundo porcentaje de reducción del apartado C a de tener un valor entre 0 y 100.");
        porcentaje(56, "=> El tercer porcentaje de reducción del apartado C a de tener un valor entre 0 y 100.");
        if (!t(58).isEmpty() && !enLista(58, ",1,2,3,4,5,")) fallo(58, "=> La situación del inmueble no es correcta.");
        if (!t(60).isEmpty() && !enLista(60, ",1,2,3,"))
            fallo(60, "=> El régimen determinación de rendimientos de la actividad 1ª no es correcto.");
        if (!t(61).isEmpty() && !enLista(61, ",1,2,3,4,5,"))
            fallo(61, "=> La clave del tipo de actividad 1ª no es correcta.");
        if (!t(89).isEmpty() && !esFecha(89))
            fallo(89, "=> La fecha de adquisición de la Institución inversión colectiva 1ª no es correcta.");
        if (!t(95).isEmpty() && !esFecha(95))
            fallo(95, "=> La fecha de adquisición de la Institución inversión colectiva 2ª no es correcta.");
        if (!t(101).isEmpty() && !esFecha(101))
            fallo(101, "=> La fecha de adquisición de la Institución inversión colectiva 3ª no es correcta.");
        break;
    case 2:
        if (!t(151).isEmpty() && !enLista(151, ",A,B,C,D,E,F,G,"))
            fallo(151, "=> La clave 1 del exceso de rentas negativas no es correcta.");
        if (!t(154).isEmpty() && !enLista(154, ",A,B,C,D,E,F,G,"))
            fallo(154, "=> La clave 2 del exceso de rentas negativas no es correcta.");
        if (!t(157).isEmpty() && !enLista(157, ",A,B,C,D,E,F,G,"))
            fallo(157, "=> La clave 3 del exceso de rentas negativas no es correcta.");
        break;
    case 3: {
        if (!t(176).isEmpty() && !enLista(176, ",1,2,3,"))
            fallo(176, "=> La clave para el tipo de participe no es correcta.");
        // Read like a percentage, so a blank counts as 0 days; 366 passes and 367 fails.
        const auto dias = numeroCero(texto(178));
        if (!dias || *dias > Moneda::desdeEntero(kDiasEjercicio184)) {
            const QString m = QStringLiteral("=> El número de días como miembro de la entidad no puede superar %1.")
                                  .arg(kDiasEjercicio184);
            // The temporary UTF-8 bytes live until the call ends, and fallo copies them into its
            // own string before that.
            fallo(178, m.toUtf8().constData());
        }
        porcentaje(179, "=> El porcentaje de participación a de tener un valor entre 0 y 100.");
        // This field and 172 are compulsory, unlike the coded fields, which may stay blank.
        if (t(170).isEmpty()) fallo(170, "=> El Nif del socio debe estar informado.");
        if (t(172).isEmpty()) fallo(172, "=> Los apellidos y nombre / razón social debe estar informado.");
        porcentaje(209, "=> El porcentaje de titularidad a de tener un valor entre 0 y 100.");
        break;
    }
    // A sheet number outside 0 to 3 has no checks and comes back as ok.
    default: break;
    }
    return r;
}

QString TextoTotalGastos(Moneda total) {
    QString s = texto::formatear(total, QStringLiteral("0.0000"));
    // Without a comma the zeros belong to the whole number, and stripping them would turn "400"
    // into "4".
    if (s.contains(QLatin1Char(','))) {
        while (s.endsWith(QLatin1Char('0'))) s.chop(1);
        // For 400 the text goes from "400,0000" to "400," and then "400"; for 1234,5 the stripping
        // stops at "1234,5" and the comma stays.
        if (s.endsWith(QLatin1Char(','))) s.chop(1);
    }
    return s;
}

}  // namespace tesmira::forms
