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
// writer's tags (1-11 and the last 12) and the design's blank spans; every special line
// on a design field of its start, length and kind. Empty when sound.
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
        if (reg.longitud != longitud) faltas << donde + QStringLiteral("length %1, design %2").arg(reg.longitud).arg(longitud);
        if (reg.etiqueta.size() != 11) faltas << donde + QStringLiteral("tag %1 is not 11 characters").arg(reg.etiqueta);
        const bool cierre = std::any_of(campos.begin(), campos.end(), [&](const auto& c) {
            return c.second.posicion == longitud - 11 && c.second.longitud == 12;
        });
        const bool apertura = std::any_of(campos.begin(), campos.end(), [](const auto& c) { return c.second.fin() == 11; });
        if (!cierre || !apertura) faltas << donde + QStringLiteral("the design has no tags at 1-11 and in the last 12");
        std::vector<std::tuple<int, int, QString>> tramos = {{1, 11, QStringLiteral("tag")},
                                                             {longitud - 11, longitud, QStringLiteral("closing tag")}};
        for (const auto& [numero, c] : campos)
            if (enBlanco(c) && c.posicion > 11 && c.fin() < longitud - 11)
                tramos.emplace_back(c.posicion, c.fin(), QStringLiteral("blank Nº %1").arg(numero));
        for (int i = 0; i <= d.tabla.filas(); ++i) {
            const CampoDiseno& c = d.tabla(i, int(n) + 1);
            if (c.Marca == 0) break;
            if (c.Inicio == 0 || c.Omitir != 0) continue;
            const QString linea = QStringLiteral("line %1").arg(i + 1);
            tramos.emplace_back(c.Inicio, c.Inicio + c.Longitud - 1, linea);
            if (c.CodigoOrigen.isEmpty()) continue;
            const bool sobreCampo = std::any_of(campos.begin(), campos.end(), [&](const auto& x) {
                return x.second.posicion == c.Inicio && x.second.longitud == c.Longitud &&
                       esTexto(x.second.tipo) == claseDeTexto(c.ClaseValor);
            });
            if (!sobreCampo)
                faltas << donde + linea + QStringLiteral(" (%1) at %2+%3 is no design field of its kind")
                                              .arg(c.CodigoOrigen).arg(c.Inicio).arg(c.Longitud);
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

}  // namespace
}  // namespace tesmira::pruebas
