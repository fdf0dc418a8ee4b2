/*
 * Checks the conversions that carry a value from a database row to the text of a maintenance field
 * and back again. A type code and a list text make a DefinicionCampo; FicheroToCampo uses it to
 * turn a stored QVariant into display text, and CampoToFichero turns typed text into a value to
 * write, an instruction to skip the field, or an error. ModeloCampos is then tested over whole
 * windows: presentar fills its texts from a row, ponerTexto edits them and valoresParaGrabar
 * collects the writes. Expected texts use a point between thousands, a comma before decimals and
 * dates as day-month-year.
 */
#include <map>

#include <gtest/gtest.h>

#include "maintenance/campos.h"
#include "maintenance/listas.h"
#include "maintenance/modelo_campos.h"

namespace tesmira::mnt {
namespace {

// The result of desdeTexto is dereferenced unchecked, so the literal has to parse. It takes a
// decimal point ("1234.5"), unlike the field texts, which use a comma.
QVariant importe(const char* texto) { return QVariant::fromValue(*Moneda::desdeTexto(QString::fromLatin1(texto))); }

// Help number 0 and index 1 are fixed because the conversions under test depend on the type and
// the list. The column matters where an error message names it.
DefinicionCampo campo(const char* tipo, const QString& lista = QStringLiteral("@"), const char* columna = "Columna") {
    return DefineCampo(0, 1, QString::fromLatin1(columna), QString::fromLatin1(tipo), lista);
}

QString lista(const char* cabecera, const char* nombre) {
    return EspecLista::deCatalogo(QString::fromLatin1(cabecera), QString::fromLatin1(nombre)).texto();
}

// The code is read by position: a letter, two digits of length, two of decimals. For D, B and S,
// maxLength leaves one place for the comma, so D1102 gives 11 + 2 + 1 = 14 and S0302 gives 3 + 2 +
// 1 = 6. A, N, n and F use the plain length. M and L yield 0, while an unknown letter such as X
// yields no value at all, although its digits are still read.
TEST(TipoCampoMnt, LeeLetraLongitudesYMaxLength) {
    struct Caso { const char* codigo; char letra; int longitud; int decimales; std::optional<int> maxLength; };
    const Caso casos[] = {
        {"A15  ", 'A', 15, 0, 15}, {"M20  ", 'M', 20, 0, 0},  {"N02  ", 'N', 2, 0, 2},
        {"n05  ", 'n', 5, 0, 5},   {"F10  ", 'F', 10, 0, 10}, {"D1102", 'D', 11, 2, 14},
        {"D0202", 'D', 2, 2, 5},   {"B0105", 'B', 1, 5, 7},   {"S0302", 'S', 3, 2, 6},
        {"LA2  ", 'L', 0, 0, 0},   {"X1234", 'X', 12, 34, std::nullopt},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.codigo);
        const TipoCampoMnt t(QString::fromLatin1(c.codigo));
        EXPECT_EQ(t.letra(), QLatin1Char(c.letra));
        EXPECT_EQ(t.longitud(), c.longitud);
        EXPECT_EQ(t.decimales(), c.decimales);
        EXPECT_EQ(t.maxLength(), c.maxLength);
    }
    // A code shorter than five characters is padded with blanks, which keeps the list text at a
    // fixed offset in the tag.
    const TipoCampoMnt corto(QStringLiteral("A15"));
    EXPECT_EQ(corto.codigo(), QStringLiteral("A15  "));
    // In a list code the second and third characters are not a length: LA3 means class A with a
    // prefix width of 3.
    const TipoCampoMnt l(QStringLiteral("LA3  "));
    EXPECT_EQ(l.claseLista(), QLatin1Char('A'));
    EXPECT_EQ(l.anchoPrefijo(), 3);
    // The lowercase n differs from N in how it is displayed; for saving it counts as N, so both
    // store the same kind of value.
    EXPECT_EQ(TipoCampoMnt(QStringLiteral("n05  ")).letraGrabar(), QLatin1Char('N'));
}

// The tag is the five-character type code followed directly by the list text. Reading the list
// back with mid(5) therefore depends on the code keeping its full width.
TEST(DefineCampo, GuardaTipoYListaEnElTag) {
    const DefinicionCampo d = DefineCampo(21, 21, QStringLiteral("IvaTrimestre4"), QStringLiteral("LA1  "),
                                          QStringLiteral("****02A Compensar|C|Devolución|D"));
    EXPECT_EQ(d.ayuda, 21);
    EXPECT_EQ(d.indice, 21);
    EXPECT_EQ(d.columna, QStringLiteral("IvaTrimestre4"));
    EXPECT_EQ(d.tag(), QStringLiteral("LA1  ****02A Compensar|C|Devolución|D"));
    EXPECT_EQ(d.tag().mid(5), d.lista.texto());
}

// An empty optional and an empty text mean different things here: an unknown letter has no
// conversion, while a null text or date is shown as an empty field. Null numbers show "0", even
// for D1102, because the padded "0,00" comes from FormatearCampoMnt. Elsewhere D pads or rounds to
// its decimals: 12.5 under D0703 gives "12,500" and 2.345 under D0202 gives "2,35". A list code
// with no entry is shown as stored, and so is text in a date field that is not a date.
TEST(FicheroToCampo, CadaLetraMuestraElValorGuardado) {
    struct Caso { const char* nombre; DefinicionCampo def; QVariant valor; std::optional<QString> texto; };
    const Caso casos[] = {
        {"A texto", campo("A15  "), QStringLiteral("Garcia"), QStringLiteral("Garcia")},
        {"A nulo", campo("A15  "), QVariant(), QString()},
        {"M nulo", campo("M20  "), QVariant(), QString()},
        {"N nulo", campo("N02  "), QVariant(), QStringLiteral("0")},
        {"N blanco", campo("N02  "), QStringLiteral(" "), QStringLiteral("0")},
        {"N agrupa", campo("N05  "), importe("12345"), QStringLiteral("12.345")},
        {"n sin agrupar", campo("n05  "), QVariant::fromValue<qlonglong>(1800), QStringLiteral("1800")},
        {"n nulo", campo("n05  "), QVariant(), QStringLiteral("0")},
        {"n decimales", campo("n05  "), importe("12.5"), QStringLiteral("12,5")},
        {"F fecha", campo("F10  "), QDate(2024, 2, 1), QStringLiteral("01-02-2024")},
        {"F iso", campo("F10  "), QStringLiteral("2024-02-01"), QStringLiteral("01-02-2024")},
        {"F iso con hora", campo("F10  "), QStringLiteral("2024-02-01 10:30:00"), QStringLiteral("01-02-2024")},
        {"F nulo", campo("F10  "), QVariant(), QString()},
        {"F no fecha", campo("F10  "), QStringLiteral("E1234567"), QStringLiteral("E1234567")},
        {"D importe", campo("D1102"), importe("1234.5"), QStringLiteral("1.234,50")},
        {"D nulo", campo("D1102"), QVariant(), QStringLiteral("0")},
        {"D negativo", campo("D1102"), importe("-1234567.891"), QStringLiteral("-1.234.567,89")},
        {"D redondea", campo("D0202"), 2.345, QStringLiteral("2,35")},
        {"D tres decimales", campo("D0703"), importe("12.5"), QStringLiteral("12,500")},
        {"B doble", campo("B0105"), 0.12345, QStringLiteral("0,12345")},
        {"B nulo", campo("B0105"), QVariant(), QStringLiteral("0")},
        {"L codigo", campo("LA1  ", lista("****02", "IVA4TRI")), QStringLiteral("C"), QStringLiteral("A Compensar")},
        {"L hipoteca", campo("LA1  ", lista("****02", "HIPOTECA")), QStringLiteral("Sí"), QStringLiteral("Transitorio")},
        {"L vacio es cabecera", campo("LA1  ", lista("****20", "CLASEBIEN")), QString(), QStringLiteral("ESTIMACION OBJETIVA")},
        {"L codigo ausente", campo("LA1  ", lista("****02", "IVA4TRI")), QStringLiteral("X"), QStringLiteral("X")},
        {"letra desconocida", campo("Z0101"), QStringLiteral("x"), std::nullopt},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        EXPECT_EQ(FicheroToCampo(c.def, c.valor, QStringLiteral("EntradaDatos")), c.texto);
    }
}

// Escribir with an invalid QVariant writes a Null, as an empty date does, whereas NoEscribir
// leaves the column out. Empty numbers are written as zero. For lists the text is mapped to its
// code: the header text of CLASEBIEN stores an empty string, the blank entry of BAJABIEN stores
// "..", and a text without an entry is stored as typed. Class N turns the code into an integer, so
// "Dos" gives 2, while class X is skipped even though "Uno" is in its list.
TEST(CampoToFichero, CadaLetraGrabaSuValor) {
    using A = ValorAGrabar::Accion;
    struct Caso { const char* nombre; DefinicionCampo def; QString texto; A accion; QVariant valor; };
    const Caso casos[] = {
        {"N agrupado", campo("N05  "), QStringLiteral("12.345"), A::Escribir, importe("12345")},
        {"n como N", campo("n05  "), QStringLiteral("1800"), A::Escribir, importe("1800")},
        {"N vacio", campo("N02  "), QStringLiteral("  "), A::Escribir, importe("0")},
        {"D agrupado", campo("D1102"), QStringLiteral("1.234,50"), A::Escribir, importe("1234.5")},
        {"D negativo", campo("D1102"), QStringLiteral("-12,5"), A::Escribir, importe("-12.5")},
        {"D vacio", campo("D0202"), QString(), A::Escribir, importe("0")},
        {"S", campo("S0302"), QStringLiteral("7"), A::Escribir, importe("7")},
        {"B doble", campo("B0105"), QStringLiteral("0,12345"), A::Escribir, 0.12345},
        {"B vacio", campo("B0105"), QString(), A::Escribir, 0.0},
        {"A recorta", campo("A15  "), QStringLiteral("  Garcia "), A::Escribir, QStringLiteral("Garcia")},
        {"M recorta", campo("M20  "), QStringLiteral("nota "), A::Escribir, QStringLiteral("nota")},
        {"F vacio es nulo", campo("F10  "), QStringLiteral(" "), A::Escribir, QVariant()},
        {"F fecha", campo("F10  "), QStringLiteral("01-02-2024"), A::Escribir, QDate(2024, 2, 1)},
        {"F digitos", campo("F10  "), QStringLiteral("1022024"), A::Escribir, QDate(2024, 2, 1)},
        {"L codigo", campo("LA1  ", lista("****02", "IVA4TRI")), QStringLiteral("Devolución"), A::Escribir, QStringLiteral("D")},
        {"L maquinaria", campo("LA2  ", lista("****20", "TIPOBIEN")), QStringLiteral("21-Maquinaria"), A::Escribir, QStringLiteral("21-Maquinarias")},
        {"L cabecera", campo("LA1  ", lista("****20", "CLASEBIEN")), QStringLiteral("ESTIMACION DIRECTA"), A::Escribir, QString()},
        {"L blanco", campo("LA2  ", lista("****07", "BAJABIEN")), QStringLiteral(" "), A::Escribir, QStringLiteral("..")},
        {"L sin entrada", campo("LA2  ", lista("****02", "SINO")), QStringLiteral("Quizá"), A::Escribir, QStringLiteral("Quizá")},
        {"L numerico", campo("LN2  ", QStringLiteral("****02Uno|1|Dos|2")), QStringLiteral("Dos"), A::Escribir, QVariant::fromValue<qlonglong>(2)},
        {"L otra clase", campo("LX2  ", QStringLiteral("****02Uno|1")), QStringLiteral("Uno"), A::NoEscribir, QVariant()},
        {"letra desconocida", campo("Z0101"), QStringLiteral("x"), A::NoEscribir, QVariant()},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        const ValorAGrabar v = CampoToFichero(c.def, c.texto, QStringLiteral("BInversion"));
        EXPECT_EQ(v.accion, c.accion);
        EXPECT_EQ(v.valor, c.valor);
        // QVariant equality can hold between different numeric types, so the type is compared as
        // well: a Moneda, a double and an integer with equal amounts must stay distinct. An
        // expected Null has no type to compare.
        if (c.valor.isValid()) {
            EXPECT_EQ(v.valor.metaType(), c.valor.metaType());
        }
    }
}

// A failed conversion gives an error whose message names the column, so the user can find the
// field. The amount limits are tested from just outside: 922337203685477,5808 is one
// ten-thousandth more than a signed 64-bit count of ten-thousandths can hold. Dates fail for an
// impossible day, month 13 or a two-digit year.
TEST(CampoToFichero, UnTextoQueNoConvierteEsUnErrorConElCampo) {
    struct Caso { const char* tipo; const char* texto; const char* mensaje; };
    const Caso casos[] = {
        {"D1102", "12a", "El valor del campo Importe no es un número válido."},
        {"N02  ", "1,2,3", "El valor del campo Importe no es un número válido."},
        {"B0105", "x", "El valor del campo Importe no es un número válido."},
        {"D1102", "1.000.000.000.000.000", "El valor del campo Importe no es un número válido."},
        {"D1102", "922337203685477,5808", "El valor del campo Importe no es un número válido."},
        {"F10  ", "31-02-2024", "La fecha del campo Importe no es correcta."},
        {"F10  ", "01-13-2024", "La fecha del campo Importe no es correcta."},
        {"F10  ", "01-02-24", "La fecha del campo Importe no es correcta."},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.texto);
        // The column is set to "Importe" because the expected messages quote it. The texts are
        // decoded as UTF-8 since the messages contain accented letters.
        const ValorAGrabar v = CampoToFichero(campo(c.tipo, QStringLiteral("@"), "Importe"), QString::fromUtf8(c.texto),
                                              QStringLiteral("IVA"));
        EXPECT_EQ(v.accion, ValorAGrabar::Accion::Error);
        EXPECT_EQ(v.mensaje, QString::fromUtf8(c.mensaje));
    }
}

TEST(CampoToFichero, ElCodigoGuardadoQueFaltaEnLaListaVuelveIgual) {
    // "21-Maquinaria" is a text of the list but no code: stored as such it must not
    // turn into "21-Maquinarias" just because the row was shown and saved.
    const DefinicionCampo d = campo("LA2  ", lista("****20", "TIPOBIEN"));
    const QString crudo = QStringLiteral("21-Maquinaria");
    // The last argument is the code as it was read from the row. While the text still equals it,
    // that code is written back; without it the same text would be looked up in the list and
    // become "21-Maquinarias", as the table of the previous tests shows.
    EXPECT_EQ(CampoToFichero(d, crudo, QStringLiteral("BInversion"), crudo).valor, QVariant(crudo));
    // Once the user picks an entry, the entry's code is stored.
    EXPECT_EQ(CampoToFichero(d, QStringLiteral("22-Elementos de transporte"), QStringLiteral("BInversion"), crudo).valor,
              QVariant(QStringLiteral("22-Elementos de transporte")));
}

// LA3 carries a prefix width of 3. In the Conceptos window the field holds just those three
// characters, so "G12" is both the stored code and the text shown. The window name passed as third
// argument decides which lookup is used.
TEST(CampoToFichero, ClavesDeConceptosPorPrefijo) {
    const DefinicionCampo clave = DefineCampo(0, 186, QStringLiteral("ClaveGasto7"), QStringLiteral("LA3  "),
                                              lista("700010", "CLAVEGASTO"));
    const QString ventana = QStringLiteral("Conceptos");
    EXPECT_EQ(CampoToFichero(clave, QStringLiteral("G12"), ventana).valor, QVariant(QStringLiteral("G12")));
    EXPECT_EQ(FicheroToCampo(clave, QStringLiteral("G12"), ventana), QStringLiteral("G12"));
    // Outside the concepts window the same field looks up whole texts.
    EXPECT_EQ(CampoToFichero(clave, QStringLiteral("G12: Arrendamientos y cánones"), QStringLiteral("Otra")).valor,
              QVariant(QStringLiteral("G12: Arrendamientos y cánones")));
    // A prefix that begins no entry is not wiped: it shows and saves as stored.
    EXPECT_EQ(FicheroToCampo(clave, QStringLiteral("G99"), ventana), QStringLiteral("G99"));
    // Saving has to mirror the display: "G99" was shown unchanged, so an untouched field must give
    // back the same code rather than an empty one.
    EXPECT_EQ(CampoToFichero(clave, QStringLiteral("G99"), ventana).valor, QVariant(QStringLiteral("G99")));
}

// The last argument of FormatearCampoMnt is false while the field has the focus and true once it
// is left. "1234,5" under D1102 becomes "1234,50" for editing and "1.234,50" at rest; n and B look
// the same in both states. Text that is no number, such as "12a", is left alone so that the user
// can correct it. Text fields keep their outer blanks here, because trimming belongs to saving.
TEST(FormatearCampoMnt, EnfocadoSinAgruparYEnReposoAgrupado) {
    struct Caso { const char* tipo; const char* texto; const char* enfocado; const char* reposo; };
    const Caso casos[] = {
        {"D1102", "1.234,50", "1234,50", "1.234,50"},
        {"D1102", "1234,5", "1234,50", "1.234,50"},
        {"D1102", "", "0,00", "0,00"},
        {"D0202", "", "0,00", "0,00"},
        {"D0703", "1,5", "1,500", "1,500"},
        {"D1102", "-1234", "-1234,00", "-1.234,00"},
        {"D1102", "12a", "12a", "12a"},
        {"N05  ", "12.345", "12345", "12.345"},
        {"N02  ", "", "0", "0"},
        {"n05  ", "1800", "1800", "1800"},
        {"B0105", "0,12345", "0,12345", "0,12345"},
        {"A15  ", " texto ", " texto ", " texto "},
        {"LA2  ", "Sí", "Sí", "Sí"},
        {"F10  ", "1022024", "01-02-2024", "01-02-2024"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.tipo) + " " + c.texto);
        const DefinicionCampo d = campo(c.tipo);
        EXPECT_EQ(FormatearCampoMnt(d, QString::fromUtf8(c.texto), false), QString::fromUtf8(c.enfocado));
        EXPECT_EQ(FormatearCampoMnt(d, QString::fromUtf8(c.texto), true), QString::fromUtf8(c.reposo));
    }
}

// Three to eight digits are split into day, month and an optional year. An odd count first gets a
// leading zero: "102" becomes 0102 and then "01-02", and "1022024" becomes 01022024 and then
// "01-02-2024". Two or nine digits, or text with another character in it, are trimmed and
// otherwise returned unchanged. The split does not check that the date exists.
TEST(NormalizarFecha, DigitosAFechaConGuiones) {
    struct Caso { const char* texto; const char* fecha; };
    const Caso casos[] = {
        {"102", "01-02"},          {"0102", "01-02"},           {"10224", "01-02-24"},
        {"010224", "01-02-24"},    {"1022024", "01-02-2024"},   {"01022024", "01-02-2024"},
        {"12", "12"},              {"123456789", "123456789"},  {"1a02", "1a02"},
        {"01-02-2024", "01-02-2024"}, {" 01/02/2024 ", "01/02/2024"}, {"1.2.24", "1.2.24"},
        {"", ""},                  {"   ", ""},                 {" 102", "102"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.texto);
        EXPECT_EQ(NormalizarFecha(QString::fromLatin1(c.texto)), QString::fromLatin1(c.fecha));
    }
}

// Digits are accepted without dashes, but the year needs four digits and the day must exist: 29
// February passes for 2024, a leap year, and fails for 2023. A missing year or an empty text gives
// no date.
TEST(LeerFechaCampo, SoloFechasReales) {
    EXPECT_EQ(LeerFechaCampo(QStringLiteral("29-02-2024")), QDate(2024, 2, 29));
    EXPECT_EQ(LeerFechaCampo(QStringLiteral("1022024")), QDate(2024, 2, 1));
    EXPECT_EQ(LeerFechaCampo(QStringLiteral("31-02-2024")), std::nullopt);
    EXPECT_EQ(LeerFechaCampo(QStringLiteral("29-02-2023")), std::nullopt);
    EXPECT_EQ(LeerFechaCampo(QStringLiteral("01-02")), std::nullopt);
    EXPECT_EQ(LeerFechaCampo(QStringLiteral("")), std::nullopt);
}

// The filler depends on the numeric column type. Text gets a single blank rather than an empty
// string, and dates have no filler, so they stay Null.
TEST(RellenoNulo, NumerosCeroTextosBlancoFechasNulas) {
    EXPECT_EQ(RellenoNulo(4), QVariant::fromValue<qlonglong>(0));     // LONG
    EXPECT_EQ(RellenoNulo(1), QVariant::fromValue<qlonglong>(0));     // YESNO
    EXPECT_EQ(RellenoNulo(5), QVariant::fromValue(Moneda()));          // CURRENCY
    EXPECT_EQ(RellenoNulo(7), QVariant(0.0));                          // DOUBLE
    EXPECT_EQ(RellenoNulo(10), QVariant(QStringLiteral(" ")));         // TEXT
    EXPECT_EQ(RellenoNulo(12), QVariant(QStringLiteral(" ")));         // MEMO
    EXPECT_FALSE(RellenoNulo(8).isValid());                            // DATETIME
    // The filler replaces a Null and nothing else, so a present value passes through with its
    // content intact.
    EXPECT_EQ(RellenarNulo(10, QStringLiteral("x")), QVariant(QStringLiteral("x")));
    EXPECT_EQ(RellenarNulo(10, QString()), QVariant(QString()));  // "" is no Null
}

// A row as the window side hands it over: column → value; absent columns skipped.
ValorDeColumna fila(std::map<QString, QVariant> valores) {
    // The map is moved into the closure, so the reader stays usable after this function returns. A
    // missing column gives an empty optional, while a column holding Null would give an optional
    // with an invalid QVariant inside; the model has to tell these two apart.
    return [valores = std::move(valores)](const QString& c) -> std::optional<QVariant> {
        auto it = valores.find(c);
        if (it == valores.end()) return std::nullopt;
        return it->second;
    };
}

// Takes one row through the full cycle of presenting, editing and collecting. List fields show the
// text but write the code: "21-Maquinarias" appears as "21-Maquinaria" and is saved again as
// "21-Maquinarias".
TEST(ModeloCampos, PresentaYGrabaUnaFilaCompleta) {
    ModeloCampos m(QStringLiteral("BInversion"));
    // Set before the row is presented, to show that presentar leaves a field alone when the row
    // has no such column.
    m.ponerTexto(2, QStringLiteral("sin columna"));
    m.presentar(fila({{QStringLiteral("Descripcion"), QStringLiteral("Furgoneta")},
                      {QStringLiteral("ValorCompra"), importe("18000.5")},
                      {QStringLiteral("FechaCompra"), QDate(2024, 3, 15)},
                      {QStringLiteral("TipoBien"), QStringLiteral("21-Maquinarias")},
                      {QStringLiteral("TipoInmovilizado"), QString()},
                      {QStringLiteral("CausaBaja"), QStringLiteral("..")}}));
    EXPECT_EQ(m.texto(0), QStringLiteral("Furgoneta"));
    EXPECT_EQ(m.texto(6), QStringLiteral("18.000,50"));
    EXPECT_EQ(m.texto(7), QStringLiteral("15-03-2024"));
    EXPECT_EQ(m.texto(33), QStringLiteral("21-Maquinaria"));
    EXPECT_EQ(m.texto(1), QStringLiteral("ESTIMACION OBJETIVA"));
    EXPECT_EQ(m.texto(43), QStringLiteral(" "));
    EXPECT_EQ(m.texto(2), QStringLiteral("sin columna"));  // the row lacks Observaciones

    // The edited text is parsed again on saving, so the grouping point must not end up in the
    // amount: "18.500,00" is written as 18500.
    m.ponerTexto(6, QStringLiteral("18.500,00"));
    const ResultadoGrabar g = m.valoresParaGrabar();
    ASSERT_TRUE(g.ok());
    std::map<QString, QVariant> escrito;
    for (const EscrituraCampo& e : g.escrituras) escrito[e.columna] = e.valor;
    // The row supplied six columns, yet 48 different ones are written, since untouched fields are
    // saved too. The size is checked before the lookups because operator[] on a map adds an entry
    // for a missing key.
    EXPECT_EQ(escrito.size(), 48u);
    EXPECT_EQ(escrito[QStringLiteral("ValorCompra")], importe("18500"));
    EXPECT_EQ(escrito[QStringLiteral("FechaCompra")], QVariant(QDate(2024, 3, 15)));
    EXPECT_EQ(escrito[QStringLiteral("TipoBien")], QVariant(QStringLiteral("21-Maquinarias")));
    EXPECT_EQ(escrito[QStringLiteral("TipoInmovilizado")], QVariant(QString()));
    EXPECT_EQ(escrito[QStringLiteral("CausaBaja")], QVariant(QStringLiteral("..")));
    // No purchase row value was given for this date, so its empty text is written as a Null.
    EXPECT_FALSE(escrito[QStringLiteral("FechaBaja")].isValid());
}

// The model remembers the raw code of a list field when the list has no such code. As long as the
// field is not set again, saving returns that code; ponerTexto drops it, even when the new text is
// identical.
TEST(ModeloCampos, CodigoAusenteSeConservaHastaQueSeElige) {
    ModeloCampos m(QStringLiteral("BInversion"));
    m.presentar(fila({{QStringLiteral("TipoBien"), QStringLiteral("21-Maquinaria")}}));
    EXPECT_EQ(m.texto(33), QStringLiteral("21-Maquinaria"));
    EXPECT_EQ(m.codigoCrudo(33), QStringLiteral("21-Maquinaria"));
    // Collects the writes afresh on each call, so it reflects the current state of the model. The
    // temporary result lives for the whole loop because the range binds to one of its members. A
    // column that is not written comes back as an invalid QVariant.
    auto valorDe = [&m](const QString& columna) {
        for (const EscrituraCampo& e : m.valoresParaGrabar().escrituras)
            if (e.columna == columna) return e.valor;
        return QVariant();
    };
    EXPECT_EQ(valorDe(QStringLiteral("TipoBien")), QVariant(QStringLiteral("21-Maquinaria")));
    // The user picks the same text from the list: now the entry's code is meant.
    m.ponerTexto(33, QStringLiteral("21-Maquinaria"));
    EXPECT_EQ(m.codigoCrudo(33), std::nullopt);
    EXPECT_EQ(valorDe(QStringLiteral("TipoBien")), QVariant(QStringLiteral("21-Maquinarias")));
}

// Two fields are wrong, and the later index is filled in first, so the expected 6 shows that
// errors follow index order and not the order of typing. On an error the list of writes is empty,
// which keeps a caller from saving half a row.
TEST(ModeloCampos, UnCampoQueNoConvierteDetieneLaGrabacion) {
    ModeloCampos m(QStringLiteral("ModulosEmpre"));
    m.ponerTexto(0, QStringLiteral("6441"));
    m.ponerTexto(56, QStringLiteral("31-02-2024"));
    m.ponerTexto(6, QStringLiteral("abc"));
    const ResultadoGrabar g = m.valoresParaGrabar();
    EXPECT_FALSE(g.ok());
    EXPECT_EQ(g.campoError, 6);  // the first in index order
    EXPECT_EQ(g.mensaje, QStringLiteral("El valor del campo Unidad1 no es un número válido."));
    EXPECT_TRUE(g.escrituras.isEmpty());
}

// What field 42 accepts depends on the NIF. When it starts with a digit, the text must be a date;
// when it starts with a letter, a support number such as "E1234567" is accepted too. The value is
// stored as text in both cases, so "1022024" is written as the string "01-02-2024" and not as a
// QDate. An empty text is written as Null.
TEST(ModeloCampos, ValidezDelNifGuardaFechaOSoporte) {
    struct Caso { const char* ventana; int campoNif; const char* nif; const char* texto; bool ok; QVariant valor; };
    const Caso casos[] = {
        {"EntradaDatos", 19, "12345678Z", "1022024", true, QStringLiteral("01-02-2024")},
        {"EntradaDatos", 19, "12345678Z", "E1234567", false, QVariant()},
        {"EntradaDatos", 19, "X1234567L", "E1234567", true, QStringLiteral("E1234567")},
        {"Socios", 0, "Y7654321G", "ABC123456", true, QStringLiteral("ABC123456")},
        {"Socios", 0, "Y7654321G", "", true, QVariant()},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.ventana) + " " + c.texto);
        ModeloCampos m(QString::fromLatin1(c.ventana));
        // The NIF sits at a different index in the two windows, 19 and 0, while its validity is
        // field 42 in both.
        m.ponerTexto(c.campoNif, QString::fromLatin1(c.nif));
        m.ponerTexto(42, QString::fromLatin1(c.texto));
        const ResultadoGrabar g = m.valoresParaGrabar();
        ASSERT_EQ(g.ok(), c.ok);
        if (!c.ok) {
            EXPECT_EQ(g.campoError, 42);
            // A failed result carries no writes, so there is no value left to compare.
            continue;
        }
        for (const EscrituraCampo& e : g.escrituras)
            if (e.indice == 42) {
                EXPECT_EQ(e.valor, c.valor);
            }
    }
}

// The same rule applies to display. With a NIF that starts with a letter the stored text appears
// unchanged, and with one that starts with a digit the ISO text is turned into day-month-year.
// Presenting a second row on the same model replaces the NIF that decides this.
TEST(ModeloCampos, ValidezDelNifSeMuestraTalCualParaUnNifConLetra) {
    ModeloCampos m(QStringLiteral("EntradaDatos"));
    m.presentar(fila({{QStringLiteral("Nif"), QStringLiteral("X1234567L")},
                      {QStringLiteral("FechaValidezNIF"), QStringLiteral("E1234567")}}));
    EXPECT_EQ(m.texto(42), QStringLiteral("E1234567"));
    m.presentar(fila({{QStringLiteral("Nif"), QStringLiteral("12345678Z")},
                      {QStringLiteral("FechaValidezNIF"), QStringLiteral("2024-02-01")}}));
    EXPECT_EQ(m.texto(42), QStringLiteral("01-02-2024"));
}

// Field 75 does not exist in this window: setting it is ignored and reading it gives an empty
// text, without an error. A new model starts with no pending changes and with recalculation
// switched on.
TEST(ModeloCampos, EstadoDeLaVentanaYCamposSinDefinir) {
    ModeloCampos m(QStringLiteral("IGIC"));
    EXPECT_FALSE(m.tieneCampo(75));
    m.ponerTexto(75, QStringLiteral("x"));
    EXPECT_EQ(m.texto(75), QString());
    EXPECT_FALSE(m.marcaCambios());
    EXPECT_TRUE(m.recalculo());
    m.ponerMarcaCambios(true);
    m.ponerRecalculo(false);
    EXPECT_TRUE(m.marcaCambios());
    EXPECT_FALSE(m.recalculo());
    m.ponerTexto(12, QStringLiteral("1234,5"));
    // Formatting rewrites the stored text itself, and numero parses that text: "1234,5" becomes
    // "1.234,50", which is 123450 cents. After limpiar the empty text reads as zero.
    m.formatear(12, true);
    EXPECT_EQ(m.texto(12), QStringLiteral("1.234,50"));
    EXPECT_EQ(m.numero(12), Moneda::desdeCentimos(123450));
    m.limpiar();
    EXPECT_EQ(m.texto(12), QString());
    EXPECT_EQ(m.numero(12), Moneda());
}

}  // namespace
}  // namespace tesmira::mnt
