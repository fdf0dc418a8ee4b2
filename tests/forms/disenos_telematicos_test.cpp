// The telematic layout files: their readable sources (data/2024/layouts/) resolved
// against the forms' ties by the build tool, and every shipped layout checked, record
// by record, against the agency's 2024 design it is written for.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <set>

#include "forms/tools/fuente_disenos.h"
#include "impresos_reales.h"
#include "output/diseno_pdf.h"
#include "platform/text/codec.h"

namespace tesmira::pruebas {
namespace {

using namespace forms;
using fuente::ModeloFuente;
using namespace output;

const QString kLayouts = QStringLiteral(TESMIRA_SOURCE_DIR "/data/2024/layouts/");

QString cabecera390(const char* registro, int longitud, int hoja) {
    return QStringLiteral("modelo 390\nregistro 1 \"%1\" etiqueta=<T39001000> longitud=%2 hoja=%3 siempre\n")
        .arg(QString::fromUtf8(registro)).arg(longitud).arg(hoja);
}

// ---- The build tool ---------------------------------------------------------------------------------

TEST(FuentesDisenoPdf, ABadLineIsRefusedNamingFileAndLine) {
    const ModeloFuente m390 = modelo("390");
    const ModeloFuente m303 = modelo("303");
    const ModeloFuente m180 = modelo("180");
    const QString ranuras180 = QStringLiteral("modelo 180\nregistro 1-2 \"tipo 2\" etiqueta=2180 longitud=500 hoja=1 con-valor ranuras=4\n");
    const fuente::CeldaFuente* sinLigar = celdaDe(m303, "1", 1, 94);
    const fuente::CeldaFuente* ligada = celdaDe(m303, "1", 1, 1);
    ASSERT_TRUE(sinLigar && ligada);
    ASSERT_FALSE(sinLigar->ligada());
    const QString cabecera303 = QStringLiteral("modelo 303\nperiodo 1\nregistro 1 \"%1\" etiqueta=<T30301000> longitud=2000 hoja=1 siempre\n")
                                    .arg(ligada->registro);
    struct Caso {
        const ModeloFuente* m;
        QString texto;
        int linea;
        const char* motivo;
    };
    const Caso casos[] = {
        {&m390, cabecera390("Pág. 1", 1187, 1) + "casilla 1 A\ncasilla 199 N\n", 4, "no tiene la casilla 199 en la página 1"},
        {&m390, cabecera390("Pág. 1", 1187, 1) + "casilla 2.1 N\n", 3, "es del registro «Pág. 2», no de «Pág. 1»"},
        {&m303, cabecera303 + "casilla 94 N\n", 4, "no está ligada"},
        {&m390, cabecera390("Pág. 1", 1187, 1) + "codigo Mode 1180 9 A\n", 3, "no cabe en el registro de 1187"},
        {&m390, cabecera390("Pág. 1", 1187, 1) + "casilla 1 A\n\ncasilla 1 A\n", 5, "pisa el de la línea 3"},
        {&m390, cabecera390("Pág. 1", 1187, 1) + "casilla 1 A ancho=3\n", 3, "opción desconocida"},
        {&m390, cabecera390("Pág. 1", 1187, 1) + "codigo Mode 14 9 A casilla=9.300\n", 3, "no tiene la casilla 300 en la página 9"},
        {&m390, QStringLiteral("modelo 390\ncasilla 1 A\n"), 2, "fuera de un registro"},
        {&m390, cabecera390("Pág. 1", 1187, 1) + "casilla 1 A codigo=Z999\n", 3, "no es de ninguna fuente"},
        {&m390, cabecera390("Pág. 1", 1187, 1) + "codigo X001 200 1 A\n", 3, "no es de ninguna fuente"},
        {&m390, QStringLiteral("modelo 390\nregistro 1 \"Pág. 1\" etiqueta=<T39001000> longitud=1187 hoja=1 siempre letra=14\n"
                               "casilla 1 A\n"), 3, "pisa el indicador o la letra"},
        {&m390, QStringLiteral("modelo 390\nregistro 1 \"Pág. 1\" etiqueta=<T39001000> longitud=1187 hoja=1 siempre marca=C\n"), 2,
         "opción de registro desconocida"},
        {&m390, QStringLiteral("modelo 390\nregistro 1 \"Pág. 1\" etiqueta=<T39001000> longitud=1187 hoja=1 siempre letra=1180\n"), 2,
         "no cabe entre la etiqueta y el cierre"},
        {&m390, QStringLiteral("modelo 303\nregistro 1 \"Pág. 1\" etiqueta=<T> longitud=9 hoja=1 siempre\n"), 2, "no es el del impreso 390"},
        {&m390, cabecera390("Pág. 1", 1187, 1) + "registro 1 \"Pág. 1\" etiqueta=<T39001000> longitud=1187 hoja=1 siempre\n", 3, "no va después del 1"},
        // A record of slots names its first slot's boxes, of its own page.
        {&m180, ranuras180 + "casilla 32 A\n", 3, "primera ranura"},
        {&m180, ranuras180 + "casilla 2.4 A\n", 3, "primera ranura"},
        {&m180, QStringLiteral("modelo 180\nregistro 1-3 \"tipo 2\" etiqueta=2180 longitud=500 hoja=1 con-valor\n"), 2, "solo un registro de ranuras"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.texto.toStdString());
        try {
            fuente::analizarDiseno(c.texto, QStringLiteral("malo.txt"), *c.m);
            ADD_FAILURE() << "accepted";
        } catch (const fuente::ErrorFuente& e) {
            const QString texto = QString::fromUtf8(e.what());
            EXPECT_TRUE(texto.startsWith(QStringLiteral("malo.txt:%1: ").arg(c.linea))) << e.what();
            EXPECT_TRUE(texto.contains(QString::fromUtf8(c.motivo))) << e.what();
        }
    }
}

// A box line types no position: the descriptor takes the cell's tie, and the record's
// identity goes into its own section.
TEST(FuentesDisenoPdf, ABoxLineIsItsCellsTie) {
    const ModeloFuente m = modelo("390");
    const fuente::CeldaFuente* c = celdaDe(m, "A", 4, 2);
    ASSERT_NE(c, nullptr);
    ASSERT_EQ(c->registro, QStringLiteral("Pág. 4"));
    const QString texto = QStringLiteral("modelo 390\nregistro 1 \"Pág. 4\" etiqueta=<T39004000> longitud=854 hoja=3 con-valor\n"
                                         "casilla 4.2 N max=3 aux=2 literal=Q\n");
    const QString expandido = fuente::textoDiseno(fuente::analizarDiseno(texto, QStringLiteral("x.txt"), m));
    ParesHoja pares;
    ASSERT_TRUE(LeerHojaDiseno(expandido, CabeceraHoja(1), pares));
    ASSERT_EQ(pares.lineas(), 1);
    const auto campo = LeerCampoDiseno(pares.valores[0]);
    ASSERT_TRUE(campo);
    EXPECT_EQ(campo->Marca, 1);
    EXPECT_EQ(campo->CodigoOrigen, QString());
    EXPECT_EQ(campo->ClaseValor, QStringLiteral("N"));
    EXPECT_EQ(campo->Casilla, 2);
    EXPECT_EQ(campo->HojaOrigen, QStringLiteral("4"));
    EXPECT_EQ(campo->Inicio, c->posicion);
    EXPECT_EQ(campo->Longitud, c->longitud);
    EXPECT_EQ(campo->LongitudMaxima, 3);
    EXPECT_EQ(campo->CasillaAuxiliar, 2);
    EXPECT_EQ(campo->ValorLiteral, QStringLiteral("Q"));
    const auto registros = RegistrosDisenoPdf(expandido);
    ASSERT_EQ(registros.size(), 1u);
    EXPECT_EQ(registros[0].registro, QStringLiteral("Pág. 4"));
    EXPECT_EQ(registros[0].etiqueta, QStringLiteral("<T39004000>"));
    EXPECT_EQ(registros[0].longitud, 854);
    EXPECT_EQ(registros[0].hoja, 3);
    EXPECT_FALSE(registros[0].siempre);
}

// A record of slots: each page of its range gets the section, each slot the first
// slot's lines at the cell of the same tie, one record further, read on the page
// being written; a box of another page stays itself.
TEST(FuentesDisenoPdf, ARecordOfSlotsRepeatsItsFirstSlotOnEachPage) {
    const ModeloFuente m = modelo("180");
    const QString texto = QStringLiteral(
        "modelo 180\nregistro 2-3 \"tipo 2\" etiqueta=2180 longitud=500 hoja=2 con-valor ranuras=4\n"
        "codigo A033 9 9 A casilla=11.2\ncasilla 4 A\ncasilla 7 Y\n"
        "registro 11 \"tipo 1\" etiqueta=1180 longitud=500 hoja=11 con-valor\ncasilla 2 A\n");
    const QString expandido = fuente::textoDiseno(fuente::analizarDiseno(texto, QStringLiteral("x.txt"), m));
    const auto registros = RegistrosDisenoPdf(expandido);
    ASSERT_EQ(registros.size(), 3u);
    EXPECT_EQ(registros[0].numero, 2);
    EXPECT_EQ(registros[1].numero, 3);
    EXPECT_EQ(registros[1].hoja, 3);
    EXPECT_EQ(registros[1].ranuras, 4);
    EXPECT_EQ(registros[2].numero, 11);
    EXPECT_EQ(registros[2].ranuras, 0);
    ParesHoja nada;
    EXPECT_FALSE(LeerHojaDiseno(expandido, CabeceraHoja(1), nada));
    for (int hoja : {2, 3}) {
        SCOPED_TRACE(hoja);
        ParesHoja pares;
        ASSERT_TRUE(LeerHojaDiseno(expandido, CabeceraHoja(hoja), pares));
        ASSERT_EQ(pares.lineas(), 12);
        struct Linea {
            const char* codigo;
            int casilla, inicio, longitud;
            const char* tipo;
            const char* hojaOrigen;
        };
        // Slot k of 180's landlords: boxes + 28 k, positions + 500 k.
        const Linea esperadas[] = {
            {"A033", 2, 9, 9, "", "11"},    {"", 4, 36, 40, "An", ""},    {"", 7, 79, 14, "N", ""},
            {"A033", 2, 509, 9, "", "11"},  {"", 32, 536, 40, "An", ""},  {"", 35, 579, 14, "N", ""},
            {"A033", 2, 1009, 9, "", "11"}, {"", 60, 1036, 40, "An", ""}, {"", 63, 1079, 14, "N", ""},
            {"A033", 2, 1509, 9, "", "11"}, {"", 88, 1536, 40, "An", ""}, {"", 91, 1579, 14, "N", ""},
        };
        for (int i = 0; i < 12; ++i) {
            const auto c = LeerCampoDiseno(pares.valores[i]);
            ASSERT_TRUE(c);
            const Linea& e = esperadas[i];
            EXPECT_EQ(c->Marca, i + 1);
            EXPECT_EQ(c->CodigoOrigen, QString::fromLatin1(e.codigo)) << i;
            EXPECT_EQ(c->Casilla, e.casilla) << i;
            EXPECT_EQ(c->Inicio, e.inicio) << i;
            EXPECT_EQ(c->Longitud, e.longitud) << i;
            EXPECT_EQ(c->Reservado6, QString::fromLatin1(e.tipo)) << i;
            EXPECT_EQ(c->HojaOrigen, QString::fromLatin1(e.hojaOrigen)) << i;
        }
    }
    // The declarant record reads its own page, as a record without slots does.
    ParesHoja pares;
    ASSERT_TRUE(LeerHojaDiseno(expandido, CabeceraHoja(11), pares));
    ASSERT_EQ(pares.lineas(), 1);
    EXPECT_EQ(LeerCampoDiseno(pares.valores[0])->HojaOrigen, QStringLiteral("11"));
}

// The build fails on a bad source, naming it and its line, and writes nothing for it.
TEST(FuentesDisenoPdf, TheToolFailsTheBuildOnABadSource) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString ruta = dir.filePath(QStringLiteral("390.txt"));
    QFile f(ruta);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write((cabecera390("Pág. 1", 1187, 1) + "casilla 1 A\ncasilla 2.1 N\n").toUtf8());
    f.close();
    QProcess p;
    p.start(QStringLiteral(TESMIRA_GENERAR_DISENOS), {kFuentes, dir.path(), ruta});
    ASSERT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitCode(), 1);
    EXPECT_TRUE(QString::fromUtf8(p.readAllStandardError()).contains(ruta + QStringLiteral(":4: "))) << ruta.toStdString();
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("390_Pdf"))));
}

// ---- The checker ----------------------------------------------------------------------------------

// A shipped layout as the writers load it.
struct DisenoCargado {
    std::vector<RegistroDisenoPdf> registros;
    TablaDiseno tabla;
};

DisenoCargado cargar(const QString& ruta) {
    DisenoCargado r;
    const auto almacenado = LeerDisenoPdf(ruta);
    EXPECT_TRUE(almacenado) << ruta.toStdString();
    if (!almacenado) return r;
    const auto expandido = ExpandirDisenoPdf(*almacenado);
    EXPECT_TRUE(expandido);
    if (!expandido) return r;
    EXPECT_EQ(CodificarDisenoPdf(*expandido).value_or(QString()), *almacenado) << "does not encode back";
    r.registros = RegistrosDisenoPdf(*expandido);
    // Page N of the table is record N of the file, read from its own section; a record
    // of slots fills a page record of all of them.
    std::vector<PaginaDiseno> paginas;
    for (const auto& x : r.registros) paginas.push_back({x.numero, x.longitud * std::max(1, x.ranuras)});
    CargaDiseno c = CargarDisenoPdfDe(ruta, paginas, kUltimaFilaDisenoInformativas);
    EXPECT_TRUE(c.cargado()) << c.error.toStdString();
    r.tabla = std::move(c.tabla);
    return r;
}

bool esTexto(const QString& tipo) { return tipo == QLatin1String("A") || tipo == QLatin1String("An"); }
bool claseDeTexto(const QString& clase) { return clase == QLatin1String("A"); }

// The sources that write a block of the record's fields themselves (131's activity).
bool esBloque(const QString& codigo) { return codigo == QLatin1String("131D"); }
// The sources whose value is a whole number written with digits only.
bool esEntero(const QString& codigo) { return codigo == QLatin1String("C001") || codigo == QLatin1String("0000"); }

// Whether a line of kind `clase` writes what a design field of kind `tipo` and
// length `longitud` holds: texts in text fields, numbers in numeric ones (a whole
// number's digits are also a valid text), "D" as the source gives it; a rate "P"
// in 3 to 5 positions, a five-decimal "X" in 6 or more.
bool claseValida(const CampoDiseno& c, const QString& tipo, int longitud) {
    const QString& k = c.ClaseValor;
    if (k == QLatin1String("D")) return true;
    if (k == QLatin1String("A") || k == QLatin1String("T")) return esTexto(tipo);
    if (k == QLatin1String("P")) return !esTexto(tipo) && longitud >= 3 && longitud <= 5;
    if (k == QLatin1String("X")) return !esTexto(tipo) && longitud >= 6;
    if (k == QLatin1String("P1")) return !esTexto(tipo);
    if (k == QLatin1String("N") || k == QLatin1String("Y") || k == QLatin1String("Z"))
        return !esTexto(tipo) || esEntero(c.CodigoOrigen);
    return false;
}

// The design's spans the writer leaves blank or sets itself: reserved spans and the
// complementary page mark.
bool enBlanco(const CampoExtraccion& d) {
    return d.descripcion.contains(QStringLiteral("RESERVADO"), Qt::CaseInsensitive) ||
           d.descripcion.startsWith(QStringLiteral("Indicador de página complementaria"));
}

// Spans (from, to, what) that must tile positions 1 to `longitud` of a record.
void cubrir(std::vector<std::tuple<int, int, QString>>& tramos, int longitud, const QString& donde, QStringList& faltas) {
    std::sort(tramos.begin(), tramos.end());
    int siguiente = 1;
    for (const auto& [desde, hasta, que] : tramos) {
        if (desde < siguiente) faltas << donde + QStringLiteral("%1 at %2 overlaps").arg(que).arg(desde);
        else if (desde > siguiente) faltas << donde + QStringLiteral("%1-%2 uncovered").arg(siguiente).arg(desde - 1);
        siguiente = std::max(siguiente, hasta + 1);
    }
    if (siguiente != longitud + 1) faltas << donde + QStringLiteral("covered to %1 of %2").arg(siguiente - 1).arg(longitud);
}

// Every record covered from 1 to its design length, without overlap, by its lines, the
// writer's tags (1-11 and the last 12), its declaration letter and the design's blank
// spans; every line inside one design field (a block source over whole fields), of a
// kind that field holds, a box line carrying the field's design kind; the indicator at
// 12 only over the design's; a source's value on a whole field. Empty when sound.
QStringList comprobarDiseno(const DisenoCargado& d, const TablasExtraccion& diseno) {
    QStringList faltas;
    for (std::size_t n = 0; n < d.registros.size(); ++n) {
        const RegistroDisenoPdf& reg = d.registros[n];
        const QString donde = QStringLiteral("[Hoja %1] %2: ").arg(n + 1).arg(reg.registro);
        const auto it = diseno.find(reg.registro);
        if (it == diseno.end()) {
            faltas << donde + QStringLiteral("no such record in the design");
            continue;
        }
        const RegistroExtraccion& campos = it->second;
        const int longitud = campos.longitud;
        const auto campoEn = [&](int posicion) -> const CampoExtraccion* {
            for (const auto& [numero, c] : campos)
                if (c.posicion <= posicion && posicion <= c.fin()) return &c;
            return nullptr;
        };
        if (reg.longitud != longitud) faltas << donde + QStringLiteral("length %1, design %2").arg(reg.longitud).arg(longitud);
        if (reg.etiqueta.size() != 11) faltas << donde + QStringLiteral("tag %1 is not 11 characters").arg(reg.etiqueta);
        const bool cierre = std::any_of(campos.begin(), campos.end(), [&](const auto& c) {
            return c.second.posicion == longitud - 11 && c.second.longitud == 12;
        });
        const bool apertura = std::any_of(campos.begin(), campos.end(), [](const auto& c) { return c.second.fin() == 11; });
        if (!cierre || !apertura) faltas << donde + QStringLiteral("the design has no tags at 1-11 and in the last 12");
        if (!reg.indicador.isEmpty()) {
            const CampoExtraccion* i = campoEn(12);
            if (!i || i->posicion != 12 || i->longitud != 1 || !enBlanco(*i))
                faltas << donde + QStringLiteral("the design has no indicator at 12");
        }
        std::vector<std::tuple<int, int, QString>> tramos = {{1, 11, QStringLiteral("tag")},
                                                             {longitud - 11, longitud, QStringLiteral("closing tag")}};
        if (reg.letra > 0) {
            const CampoExtraccion* l = campoEn(reg.letra);
            if (!l || l->posicion != reg.letra || l->longitud != 1 || l->tipo != QLatin1String("A"))
                faltas << donde + QStringLiteral("the design has no one-letter field at %1").arg(reg.letra);
            tramos.emplace_back(reg.letra, reg.letra, QStringLiteral("letter"));
        }
        // A complementary page of a design that marks its fields leaves the others blank.
        const bool marcados = std::any_of(campos.begin(), campos.end(), [](const auto& c) { return c.second.complementaria; });
        const bool soloMarcados = reg.indicador == QLatin1String("C") && marcados;
        std::vector<std::pair<int, int>> lineas;
        for (int i = 0; i <= d.tabla.filas() && d.tabla(i, int(n) + 1).Marca != 0; ++i) {
            const CampoDiseno& c = d.tabla(i, int(n) + 1);
            if (c.Inicio != 0 && c.Omitir == 0) lineas.emplace_back(c.Inicio - reg.adelanto, c.Inicio - reg.adelanto + c.Longitud - 1);
        }
        for (const auto& [numero, c] : campos) {
            const bool tocado = std::any_of(lineas.begin(), lineas.end(),
                                            [&](const auto& l) { return l.first <= c.fin() && c.posicion <= l.second; });
            if ((enBlanco(c) || (soloMarcados && !c.complementaria)) && !tocado && c.posicion > 11 && c.fin() < longitud - 11)
                tramos.emplace_back(c.posicion, c.fin(), QStringLiteral("blank Nº %1").arg(numero));
        }
        for (int i = 0; i <= d.tabla.filas(); ++i) {
            const CampoDiseno& c = d.tabla(i, int(n) + 1);
            if (c.Marca == 0) break;
            if (c.Inicio == 0 || c.Omitir != 0) continue;
            const int desde = c.Inicio - reg.adelanto, hasta = desde + c.Longitud - 1;
            const QString linea = QStringLiteral("line %1 (%2 %3 %4) at %5+%6")
                                      .arg(i + 1)
                                      .arg(c.CodigoOrigen.isEmpty() ? QStringLiteral("box %1").arg(c.Casilla) : c.CodigoOrigen)
                                      .arg(c.ClaseValor)
                                      .arg(c.HojaOrigen)
                                      .arg(desde)
                                      .arg(c.Longitud);
            tramos.emplace_back(desde, hasta, linea);
            const CampoExtraccion* f = campoEn(desde);
            if (!f) {
                faltas << donde + linea + QStringLiteral(" is in no design field");
                continue;
            }
            if (esBloque(c.CodigoOrigen)) {
                const CampoExtraccion* ultimo = campoEn(hasta);
                if (f->posicion != desde || !ultimo || ultimo->fin() != hasta)
                    faltas << donde + linea + QStringLiteral(" does not cover whole design fields");
                continue;
            }
            if (hasta > f->fin()) faltas << donde + linea + QStringLiteral(" runs past its design field at %1").arg(f->posicion);
            // A source's value is one whole field; only a box's own value, or its number's
            // digits, may be one part of a field.
            const bool entero = f->posicion == desde && f->longitud == c.Longitud;
            if (!c.CodigoOrigen.isEmpty() && !esEntero(c.CodigoOrigen) && !entero)
                faltas << donde + linea + QStringLiteral(" is a source over part of the design field at %1").arg(f->posicion);
            if (!claseValida(c, f->tipo, f->longitud))
                faltas << donde + linea + QStringLiteral(" is no kind for the design's %1 field of %2").arg(f->tipo).arg(f->longitud);
            if ((c.CodigoOrigen.isEmpty() || !c.Reservado6.isEmpty()) && c.Reservado6 != f->tipo)
                faltas << donde + linea + QStringLiteral(" carries kind «%1», the design %2").arg(c.Reservado6, f->tipo);
        }
        cubrir(tramos, longitud, donde, faltas);
    }
    return faltas;
}

// A special line's span is one design field of its kind, or one part of a field.
// (A whole number the form splits in two, as 347's previous declaration, is a part the
// design does not name.)
bool sobreCampoDelDiseno(const RegistroExtraccion& campos, int inicio, int longitud, const QString& clase) {
    return std::any_of(campos.begin(), campos.end(), [&](const auto& x) {
        if (esTexto(x.second.tipo) != claseDeTexto(clase)) return false;
        if (x.second.posicion == inicio && x.second.longitud == longitud) return true;
        if (x.second.tipo == QLatin1String("Num") && inicio >= x.second.posicion && inicio + longitud - 1 <= x.second.fin())
            return true;
        return std::any_of(x.second.partes.begin(), x.second.partes.end(),
                           [&](const ParteDiseno& p) { return p.posicion == inicio && p.longitud == longitud; });
    });
}

// The informative returns' layouts: records of 500 characters, several side by side on
// a detail page. Each slot is covered from 1 to 500, without overlap, by its lines, the
// writer's own positions (1-8; 58 of the declarant record; 76 of 347's other records
// where no line takes them) and the design's blanks and electronic seal.
QStringList comprobarInformativa(const DisenoCargado& d, const TablasExtraccion& diseno) {
    QStringList faltas;
    for (std::size_t n = 0; n < d.registros.size(); ++n) {
        const RegistroDisenoPdf& reg = d.registros[n];
        const QString donde = QStringLiteral("[Hoja %1] %2: ").arg(reg.numero).arg(reg.registro);
        const auto it = diseno.find(reg.registro);
        if (it == diseno.end()) {
            faltas << donde + QStringLiteral("no such record in the design");
            continue;
        }
        const RegistroExtraccion& campos = it->second;
        if (reg.longitud != 500 || campos.longitud != 500)
            faltas << donde + QStringLiteral("length %1, design %2").arg(reg.longitud).arg(campos.longitud);
        const bool declarante = reg.registro.startsWith(QStringLiteral("tipo 1"));
        for (int k = 0; k < std::max(1, reg.ranuras); ++k) {
            const QString ranura = donde + QStringLiteral("slot %1: ").arg(k + 1);
            std::vector<std::tuple<int, int, QString>> tramos = {{1, 8, QStringLiteral("type, model and year")}};
            for (const auto& [numero, c] : campos)
                if (c.tipo == QLatin1String("-") || c.descripcion.startsWith(QStringLiteral("BLANCO")) ||
                    c.descripcion.startsWith(QStringLiteral("SELLO ELECTR")))
                    tramos.emplace_back(c.posicion, c.fin(), QStringLiteral("blank Nº %1").arg(numero));
            std::set<int> puestas;
            for (int i = 0; i < d.tabla.filas(); ++i) {
                const CampoDiseno& c = d.tabla(i, int(n) + 1);
                if (c.Marca == 0) break;
                const int inicio = c.Inicio - k * 500;
                if (c.Inicio == 0 || c.Omitir != 0 || inicio < 1 || inicio > 500) continue;
                const QString linea = QStringLiteral("line %1").arg(i + 1);
                tramos.emplace_back(inicio, inicio + c.Longitud - 1, linea);
                puestas.insert(inicio);
                if (!c.CodigoOrigen.isEmpty() && !sobreCampoDelDiseno(campos, inicio, c.Longitud, c.ClaseValor))
                    faltas << ranura + linea + QStringLiteral(" (%1) at %2+%3 is no design field of its kind")
                                                   .arg(c.CodigoOrigen).arg(inicio).arg(c.Longitud);
            }
            if (declarante && !puestas.count(58)) tramos.emplace_back(58, 58, QStringLiteral("T"));
            if (!declarante && reg.etiqueta == QLatin1String("2347") && !puestas.count(76))
                tramos.emplace_back(76, 76, QStringLiteral("sheet kind"));
            cubrir(tramos, 500, ranura, faltas);
        }
    }
    return faltas;
}

bool esInformativa(const DisenoCargado& d) {
    return std::any_of(d.registros.begin(), d.registros.end(), [](const RegistroDisenoPdf& r) { return r.ranuras > 0; });
}

// A shipped layout: its source's file, the file built from it and its design.
struct Enviado {
    QString fuente;
    QString fichero;
    TablasExtraccion diseno;
};

std::vector<Enviado> disenosEnviados() {
    std::vector<Enviado> r;
    for (const QString& f : QDir(kLayouts).entryList({QStringLiteral("*.txt")}, QDir::Files, QDir::Name)) {
        QFile q(kLayouts + f);
        EXPECT_TRUE(q.open(QIODevice::ReadOnly));
        const QString texto = QString::fromUtf8(q.readAll());
        const ModeloFuente m = modelo(fuente::modeloDeDiseno(texto, f));
        const fuente::FuenteDiseno d = fuente::analizarDiseno(texto, f, m);
        QString id;
        for (const auto& x : m.disposiciones)
            if (x.periodo == d.periodo) id = x.diseno;
        const fuente::DisenoFuente* diseno = m.diseno(id);
        EXPECT_NE(diseno, nullptr) << f.toStdString();
        const QString extraccion = diseno ? rutaExtraccion(diseno->texto) : QString();
        EXPECT_FALSE(extraccion.isEmpty()) << f.toStdString();
        r.push_back({f, kPrograma + QStringLiteral("2024/") + d.salida, leerExtraccion(extraccion)});
    }
    return r;
}

TEST(ComprobacionDisenosPdf, EveryShippedLayoutTilesItsDesignsRecords) {
    const auto enviados = disenosEnviados();
    ASSERT_FALSE(enviados.empty());
    for (const Enviado& e : enviados) {
        SCOPED_TRACE(e.fuente.toStdString());
        const DisenoCargado d = cargar(e.fichero);
        ASSERT_FALSE(d.registros.empty());
        const QStringList faltas = esInformativa(d) ? comprobarInformativa(d, e.diseno) : comprobarDiseno(d, e.diseno);
        EXPECT_TRUE(faltas.isEmpty()) << faltas.join(QLatin1Char('\n')).toStdString();
    }
}

// One field moved, one field shortened, or a special line off its design field is seen.
TEST(ComprobacionDisenosPdf, OneFieldOffFailsTheCheck) {
    const auto enviados = disenosEnviados();
    const auto e = std::find_if(enviados.begin(), enviados.end(), [](const Enviado& x) { return x.fuente == QLatin1String("390.txt"); });
    ASSERT_NE(e, enviados.end());
    const DisenoCargado bueno = cargar(e->fichero);
    ASSERT_TRUE(comprobarDiseno(bueno, e->diseno).isEmpty());
    // Line of box 62 of page 1: the day of a date, one part of its design field.
    int dia = -1;
    for (int i = 0; i <= bueno.tabla.filas() && bueno.tabla(i, 1).Marca != 0; ++i)
        if (bueno.tabla(i, 1).Casilla == 62) dia = i;
    ASSERT_GE(dia, 0);
    const std::function<void(TablaDiseno&)> fallos[] = {
        [](TablaDiseno& t) { t(0, 1).Inicio += 1; },
        [](TablaDiseno& t) { t(3, 2).Longitud -= 1; },
        [dia](TablaDiseno& t) { t(dia, 1).CodigoOrigen = QStringLiteral("F001"); },
    };
    for (const auto& f : fallos) {
        DisenoCargado malo = bueno;
        f(malo.tabla);
        EXPECT_FALSE(comprobarDiseno(malo, e->diseno).isEmpty());
    }
    DisenoCargado corto = bueno;
    corto.registros[2].longitud -= 1;
    EXPECT_FALSE(comprobarDiseno(corto, e->diseno).isEmpty());

    // The informative layouts: a field of the third payee moved, one slot's line dropped.
    const auto i190 = std::find_if(enviados.begin(), enviados.end(), [](const Enviado& x) { return x.fuente == QLatin1String("190.txt"); });
    ASSERT_NE(i190, enviados.end());
    const DisenoCargado b190 = cargar(i190->fichero);
    ASSERT_TRUE(comprobarInformativa(b190, i190->diseno).isEmpty());
    int ultima = 0;
    while (b190.tabla(ultima + 1, 1).Marca != 0) ++ultima;
    for (const auto& f : std::vector<std::function<void(TablaDiseno&)>>{
             [&](TablaDiseno& t) { t(ultima - 3, 1).Inicio += 1; },
             [&](TablaDiseno& t) { t(ultima, 1).Omitir = 1; },
         }) {
        DisenoCargado malo = b190;
        f(malo.tabla);
        EXPECT_FALSE(comprobarInformativa(malo, i190->diseno).isEmpty());
    }
}

// Every tied cell of the 390 form is placed once, at its tie, in the record its tie
// names; every box the 390 import writes is among them.
TEST(ComprobacionDisenosPdf, The390LayoutPlacesEveryTiedCellOnce) {
    const ModeloFuente m = modelo("390");
    const DisenoCargado d = cargar(kPrograma + QStringLiteral("2024/390_Pdf"));
    ASSERT_EQ(d.registros.size(), 10u);
    std::set<std::pair<int, int>> puestas;
    for (std::size_t n = 0; n < d.registros.size(); ++n)
        for (int i = 0; i <= d.tabla.filas() && d.tabla(i, int(n) + 1).Marca != 0; ++i) {
            const CampoDiseno& c = d.tabla(i, int(n) + 1);
            if (!c.CodigoOrigen.isEmpty()) continue;  // the blanks of the complementary page
            const int hoja = c.HojaOrigen.toInt();
            const fuente::CeldaFuente* celda = celdaDe(m, "A", hoja, c.Casilla);
            ASSERT_NE(celda, nullptr) << "page " << hoja << " box " << c.Casilla;
            EXPECT_EQ(celda->registro, d.registros[n].registro) << "page " << hoja << " box " << c.Casilla;
            EXPECT_EQ(c.Inicio, celda->posicion) << "page " << hoja << " box " << c.Casilla;
            EXPECT_EQ(c.Longitud, celda->longitud) << "page " << hoja << " box " << c.Casilla;
            EXPECT_TRUE(puestas.insert({hoja, c.Casilla}).second) << "page " << hoja << " box " << c.Casilla << " twice";
        }
    int ligadas = 0;
    for (const auto* h : m.hojasDe(QStringLiteral("A")))
        for (const auto& c : h->celdas) {
            if (!c.ligada()) continue;
            ++ligadas;
            EXPECT_TRUE(puestas.count({h->numero, c.casilla})) << "page " << h->numero << " box " << c.casilla;
        }
    EXPECT_EQ(std::size_t(ligadas), puestas.size());
    const auto direcciones = fuente::leerDirecciones(kFuentes + QStringLiteral("direcciones.tsv"));
    int escritas = 0;
    for (const auto& f : direcciones.filas) {
        if (f.modelo != QLatin1String("390") || !f.significado.startsWith(QLatin1String("writes:"))) continue;
        for (int hoja = f.desde; hoja <= f.hasta; ++hoja) {
            ++escritas;
            EXPECT_TRUE(puestas.count({hoja, f.casilla})) << "line " << f.linea;
        }
    }
    EXPECT_GT(escritas, 0);
    // The records the form pages feed: page 2 both Pág. 2 and 2 bis, page 3 Pág. 3 and 4,
    // page 6 the complementary Pág. 5.
    const char* esperados[] = {"Pág. 1", "Pág. 2", "Pág. 2 bis", "Pág. 3", "Pág. 4",
                               "Pág. 5", "Pág. 5", "Pág. 6", "Pág. 7", "Pág. 8"};
    const int hojas[] = {1, 2, 2, 3, 3, 5, 6, 7, 8, 9};
    for (std::size_t n = 0; n < d.registros.size(); ++n) {
        EXPECT_EQ(d.registros[n].registro, QString::fromUtf8(esperados[n]));
        EXPECT_EQ(d.registros[n].hoja, hojas[n]);
    }
}

// ---- The periodic returns' layouts --------------------------------------------------------------

// A layout built from its source against a form as given (the shipped one or a changed
// copy), loaded as the writers load it. Throws the tool's ErrorFuente.
DisenoCargado construir(const QString& fuente, const ModeloFuente& m, const QTemporaryDir& dir) {
    QFile q(kLayouts + fuente);
    EXPECT_TRUE(q.open(QIODevice::ReadOnly));
    const fuente::FuenteDiseno d = fuente::analizarDiseno(QString::fromUtf8(q.readAll()), fuente, m);
    const auto codificado = CodificarDisenoPdf(fuente::textoDiseno(d));
    EXPECT_TRUE(codificado);
    const QString ruta = dir.filePath(d.salida);
    QFile f(ruta);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(texto::aWindows1252(codificado.value_or(QString())));
    f.close();
    return cargar(ruta);
}

// The form's layout period a return's period is laid out in: its own, or "1".
QString disposicionDe(const ModeloFuente& m, const QString& periodo) {
    for (const auto& x : m.disposiciones)
        if (x.periodo == periodo) return periodo;
    return QStringLiteral("1");
}

// Every period of the periodic returns is written with the layout NombreDisenoPdf
// chooses for it, and that layout places every tied cell of the period's form once,
// at its tie and in its record (131's participation percentage inside the activity
// block, which writes it), and no cell the period's form ties otherwise.
TEST(DisenosPeriodicos, EachPeriodsLayoutPlacesEveryTiedCellOfItsFormAtItsTie) {
    struct Modelo {
        const char* impreso;
        const char* fichero;  // the model the writer files under
        int registros;
    };
    const Modelo modelos[] = {{"110", "111", 1}, {"115", "115", 1}, {"130", "130", 1}, {"131", "131", 6},
                              {"303", "303", 7}, {"308", "308", 1}, {"309", "309", 1}};
    QStringList periodos = {"1", "2", "3", "4"};
    for (int mes = 1; mes <= 12; ++mes) periodos << QStringLiteral("%1").arg(mes, 2, 10, QLatin1Char('0'));
    for (const Modelo& x : modelos) {
        const ModeloFuente m = modelo(QString::fromLatin1(x.impreso));
        for (const QString& periodo : periodos) {
            SCOPED_TRACE(std::string(x.impreso) + " " + periodo.toStdString());
            const QString nombre = NombreDisenoPdf(QString::fromLatin1(x.fichero), periodo);
            ASSERT_FALSE(nombre.isEmpty());
            const DisenoCargado d = cargar(kPrograma + QStringLiteral("2024/") + nombre);
            ASSERT_EQ(d.registros.size(), std::size_t(x.registros));
            const QString disposicion = disposicionDe(m, periodo);
            std::set<std::pair<int, int>> puestas;
            std::vector<std::tuple<QString, int, int>> bloques;  // record, first and last position
            for (std::size_t n = 0; n < d.registros.size(); ++n) {
                const RegistroDisenoPdf& r = d.registros[n];
                for (int i = 0; i <= d.tabla.filas() && d.tabla(i, int(n) + 1).Marca != 0; ++i) {
                    const CampoDiseno& c = d.tabla(i, int(n) + 1);
                    const int inicio = c.Inicio - r.adelanto;
                    if (c.CodigoOrigen == QLatin1String("131D")) bloques.emplace_back(r.registro, inicio, inicio + c.Longitud - 1);
                    if (c.Reservado6.isEmpty()) continue;  // a source's own field
                    const int hoja = c.HojaOrigen.toInt();
                    const fuente::CeldaFuente* celda = celdaDe(m, disposicion, hoja, c.Casilla);
                    ASSERT_NE(celda, nullptr) << "page " << hoja << " box " << c.Casilla;
                    EXPECT_EQ(celda->registro, r.registro) << "page " << hoja << " box " << c.Casilla;
                    EXPECT_EQ(inicio, celda->posicion) << "page " << hoja << " box " << c.Casilla;
                    EXPECT_EQ(c.Longitud, celda->longitud) << "page " << hoja << " box " << c.Casilla;
                    EXPECT_TRUE(puestas.insert({hoja, c.Casilla}).second) << "page " << hoja << " box " << c.Casilla << " twice";
                }
            }
            for (const auto* h : m.hojasDe(disposicion))
                for (const auto& c : h->celdas) {
                    if (!c.ligada() || puestas.count({h->numero, c.casilla})) continue;
                    const bool enBloque = std::any_of(bloques.begin(), bloques.end(), [&](const auto& b) {
                        return std::get<0>(b) == c.registro && std::get<1>(b) <= c.posicion &&
                               c.posicion + c.longitud - 1 <= std::get<2>(b);
                    });
                    EXPECT_TRUE(enBloque) << "page " << h->numero << " box " << c.casilla << " is not placed";
                }
        }
    }
}

// What the writers set besides the fields, as each record's identity says: the
// indicator at 12 and the declaration letter at 13 on the first records, "C" on the
// second record 02 of 303 and on 131's second to fourth activities, nothing at 12 where
// the design has a field there (303's 03 and DID, 131's DID), and 131's direct debit
// kept two positions later for the placement's rule.
TEST(DisenosPeriodicos, TheRecordsIdentitiesTellTheWriterItsMarks) {
    struct Caso {
        const char* fichero;
        int registro;
        const char* etiqueta;
        int longitud;
        int hoja;
        bool siempre;
        const char* indicador;
        int letra;
        int adelanto;
    };
    const Caso casos[] = {
        {"111_Pdf", 1, "<T11101000>", 1000, 1, true, "blanco", 13, 0},
        {"115_Pdf", 1, "<T11501000>", 500, 1, true, "blanco", 13, 0},
        {"130_Pdf", 1, "<T13001000>", 600, 1, true, "blanco", 13, 0},
        {"131_Pdf", 1, "<T13101000>", 831, 1, true, "blanco", 13, 0},
        {"131_Pdf", 2, "<T131DPA00>", 598, 1, false, "blanco", 0, 0},
        {"131_Pdf", 5, "<T131DPA00>", 598, 1, false, "C", 0, 0},
        {"131_Pdf", 6, "<T131DID00>", 257, 1, true, "", 0, 2},
        {"303_Pdf", 1, "<T30301000>", 1581, 1, true, "blanco", 13, 0},
        {"303_Pdf", 2, "<T30302000>", 1706, 2, false, "blanco", 0, 0},
        {"303_Pdf", 3, "<T30302000>", 1706, 3, false, "C", 0, 0},
        {"303_Pdf", 4, "<T30303000>", 1017, 4, true, "", 0, 0},
        {"303H_Pdf", 5, "<T30304000>", 998, 5, false, "blanco", 0, 0},
        {"303H_Pdf", 6, "<T30305000>", 1523, 6, false, "blanco", 0, 0},
        {"303H_Pdf", 7, "<T303DID00>", 823, 7, true, "", 0, 0},
        {"308_Pdf", 1, "<T30801000>", 1500, 1, true, "blanco", 13, 0},
        {"309_Pdf", 1, "<T30901000>", 1500, 1, true, "blanco", 13, 0},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.fichero) + " " + std::to_string(c.registro));
        const DisenoCargado d = cargar(kPrograma + QStringLiteral("2024/") + QString::fromLatin1(c.fichero));
        ASSERT_GE(int(d.registros.size()), c.registro);
        const RegistroDisenoPdf& r = d.registros[std::size_t(c.registro) - 1];
        EXPECT_EQ(r.etiqueta, QString::fromLatin1(c.etiqueta));
        EXPECT_EQ(r.longitud, c.longitud);
        EXPECT_EQ(r.hoja, c.hoja);
        EXPECT_EQ(r.siempre, c.siempre);
        EXPECT_EQ(r.indicador, QString::fromLatin1(c.indicador));
        EXPECT_EQ(r.letra, c.letra);
        EXPECT_EQ(r.adelanto, c.adelanto);
    }
    // 131's direct debit account: design position 12, kept at 14.
    const DisenoCargado d131 = cargar(kPrograma + QStringLiteral("2024/131_Pdf"));
    ASSERT_EQ(d131.registros.size(), 6u);
    EXPECT_EQ(d131.tabla(0, 6).Casilla, 16);
    EXPECT_EQ(d131.tabla(0, 6).Inicio, 14);
}

// The fields the forms do not hold come from the sources the writers' placement knows:
// the periods of 130 and 131 as "1T".."4T" from their quarter boxes, the SEPA mark of
// 303 from the refund, 309's two coded situations from their groups of marks, 131's
// activities from the business activities table.
TEST(DisenosPeriodicos, TheSourceLinesSitOnTheirDesignFields) {
    struct Caso {
        const char* fichero;
        int registro;
        const char* codigo;
        int casilla;  // the box the source reads (0: none)
        const char* hoja;
        int inicio;
        int longitud;
        const char* clase;
    };
    const Caso casos[] = {
        {"130_Pdf", 1, "C202", 44, "1", 107, 2, "A"},
        {"131_Pdf", 1, "C202", 74, "1", 107, 2, "A"},
        {"131_Pdf", 3, "131D", 58, "1", 13, 374, "D"},
        {"131_Pdf", 3, "0000", 0, "", 388, 10, "N"},
        {"303_Pdf", 7, "303A", 36, "7", 194, 1, "D"},
        {"303H_Pdf", 7, "303A", 36, "7", 194, 1, "D"},
        {"309_Pdf", 1, "309A", 50, "1", 200, 1, "D"},
        {"309_Pdf", 1, "309A", 55, "1", 201, 1, "D"},
        {"309_Pdf", 1, "A004", 84, "1", 1016, 1, "A"},
        {"309_Pdf", 1, "C001", 4, "1", 107, 1, "N"},
        {"111_Pdf", 1, "C001", 1, "1", 109, 8, "N"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.fichero) + " " + c.codigo + " " + std::to_string(c.inicio));
        const DisenoCargado d = cargar(kPrograma + QStringLiteral("2024/") + QString::fromLatin1(c.fichero));
        ASSERT_GE(int(d.registros.size()), c.registro);
        const CampoDiseno* hallado = nullptr;
        for (int i = 0; i <= d.tabla.filas() && d.tabla(i, c.registro).Marca != 0; ++i)
            if (d.tabla(i, c.registro).Inicio == c.inicio) hallado = &d.tabla(i, c.registro);
        ASSERT_NE(hallado, nullptr);
        EXPECT_EQ(hallado->CodigoOrigen, QString::fromLatin1(c.codigo));
        EXPECT_EQ(hallado->Casilla, c.casilla);
        EXPECT_EQ(hallado->HojaOrigen, QString::fromLatin1(c.hoja));
        EXPECT_EQ(hallado->Longitud, c.longitud);
        EXPECT_EQ(hallado->ClaseValor, QString::fromLatin1(c.clase));
    }
}

fuente::CeldaFuente& celdaMutable(ModeloFuente& m, const QString& periodo, int hoja, int casilla) {
    for (auto& h : m.hojas)
        if (h.numero == hoja && h.en(periodo))
            for (auto& c : h.celdas)
                if (c.casilla == casilla) return c;
    throw std::runtime_error("no such cell");
}

// A wrong tie planted in a form fails the layout built from it: the tool refuses it,
// or the check against the agency's design does; the forms as shipped pass.
TEST(DisenosPeriodicos, APlantedWrongTieFailsTheLayout) {
    struct Caso {
        const char* fuente;
        const char* impreso;
        const char* periodo;
        int hoja;
        int casilla;
        std::function<void(fuente::CeldaFuente&)> cambio;
    };
    const Caso casos[] = {
        {"115.txt", "115", "1", 1, 3, [](fuente::CeldaFuente& c) { c.posicion += 1; }},
        {"111.txt", "110", "1", 1, 24, [](fuente::CeldaFuente& c) { c.registro = QStringLiteral("-"); }},
        {"130.txt", "130", "1", 1, 15, [](fuente::CeldaFuente& c) { c.registro = QStringLiteral("DR 13000"); }},
        {"131.txt", "131", "1", 1, 16, [](fuente::CeldaFuente& c) { c.posicion += 1; }},
        {"303.txt", "303", "3", 4, 10, [](fuente::CeldaFuente& c) { c.longitud = 4; }},
        {"303H.txt", "303", "1", 1, 46, [](fuente::CeldaFuente& c) { c.tipoDiseno = QStringLiteral("Num"); }},
        {"308.txt", "308", "1", 1, 81, [](fuente::CeldaFuente& c) { c.longitud = 10; }},
        {"309.txt", "309", "1", 1, 69, [](fuente::CeldaFuente& c) { c.tipoDiseno = QStringLiteral("N"); }},
    };
    const auto enviados = disenosEnviados();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.fuente);
        const auto e = std::find_if(enviados.begin(), enviados.end(),
                                    [&](const Enviado& x) { return x.fuente == QLatin1String(c.fuente); });
        ASSERT_NE(e, enviados.end());
        ModeloFuente m = modelo(QString::fromLatin1(c.impreso));
        EXPECT_TRUE(comprobarDiseno(construir(c.fuente, m, dir), e->diseno).isEmpty()) << "as shipped";
        c.cambio(celdaMutable(m, QString::fromLatin1(c.periodo), c.hoja, c.casilla));
        try {
            EXPECT_FALSE(comprobarDiseno(construir(c.fuente, m, dir), e->diseno).isEmpty()) << "accepted";
        } catch (const fuente::ErrorFuente&) {
        }
    }
}

}  // namespace
}  // namespace tesmira::pruebas
