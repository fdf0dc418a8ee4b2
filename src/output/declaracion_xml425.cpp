#include "output/declaracion_xml425.h"

#include <QFile>
#include <QRegularExpression>

#include "maintenance/consultas.h"
#include "output/declaracion_xml.h"
#include "output/escritores.h"
#include "output/fichero_telematico.h"
#include "platform/ui/dialogos.h"
#include "shell/ajustes.h"

namespace tesmira::output {

namespace {

const QString kModelo = QStringLiteral("425");

bool lleno(const QString& t) { return !t.isEmpty(); }
QString siNo(const QString& t) { return lleno(t) ? QStringLiteral("S") : QStringLiteral("N"); }

void pagina1(QStringList& v, const QString& municipio) {
    v[1].remove(QLatin1Char(' '));
    v[16] = municipio;
    v[15] = lleno(v[17]) ? v[17].left(2) : QString();
    for (int c : {53, 94, 3, 2}) v[c] = siNo(v[c]);
    if (lleno(v[0])) v[0] = QStringLiteral("S");
    if (lleno(v[56])) v[68] = QStringLiteral("PF");
    if (lleno(v[72])) {
        v[68] = QStringLiteral("PJ");
        v[78] = QStringLiteral("RP");
        v[56] = v[73];
        v[57] = v[72];
        v[75] = FechaXml(v[75], v[76], v[77], QStringLiteral("/"));
    }
    v[65] = lleno(v[67]) ? v[67].left(2) : QString();
}

// Page 2's rate codes, in this order; `cero` also becomes "000" when empty, and a
// base of the cash-criterion lines marks page 1 box 70.
struct Tipo425 {
    int base;
    int codigo;
    const char* valor;
    int cero;
    bool criterioCaja;
};
constexpr Tipo425 kTipos425[] = {
    {1, 56, "000", 2, false},     {3, 57, "300", 0, false},    {5, 58, "700", 0, false},    {7, 59, "950", 0, false},
    {9, 60, "1500", 0, false},    {11, 61, "2000", 0, false},  {97, 98, "500", 0, false},   {15, 63, "000", 16, false},
    {17, 64, "300", 0, false},    {19, 65, "700", 0, false},   {21, 66, "950", 0, false},   {23, 67, "1500", 0, false},
    {25, 68, "000", 26, false},   {27, 69, "300", 0, false},   {29, 70, "700", 0, false},   {31, 71, "950", 0, false},
    {33, 72, "1500", 0, false},   {82, 88, "2000", 0, true},   {100, 101, "500", 0, true},  {80, 87, "1500", 0, true},
    {78, 86, "950", 0, true},     {76, 85, "700", 0, true},    {74, 84, "300", 0, true},    {13, 62, "000", 14, false},
    {35, 73, "700", 0, false},
};

void pagina2(QStringList& v, QStringList& v1) {
    v1[70] = QStringLiteral("N");
    for (const Tipo425& t : kTipos425) {
        v[t.codigo].clear();
        if (!lleno(v[t.base])) continue;
        v[t.codigo] = QString::fromLatin1(t.valor);
        if (t.cero && v[t.cero].isEmpty()) v[t.cero] = QStringLiteral("000");
        if (t.criterioCaja) v1[70] = QStringLiteral("S");
    }
}

// A simplified activity of page 3: heading 2 + 9k, units 3 + 9k to 9 + 9k, A at
// 10 + 9k and B to G at 66 + 7k to 71 + 7k. The schema wants A to F of every activity
// it gets, index C included, so one with any box filled goes out with its empty boxes
// as "000" (a zero their types take); one with none goes out not at all.
void pagina3(QStringList& v, const QStringList& v2) {
    for (int k = 0; k < 7; ++k) {
        const int primera = 2 + 9 * k, resto = 65 + 7 * k;
        bool presente = false;
        for (int c = primera; c <= primera + 8; ++c) presente = presente || lleno(v[c]);
        for (int c = resto; c <= resto + 6; ++c) presente = presente || lleno(v[c]);
        if (!presente) continue;
        for (int c = primera + 1; c <= primera + 8; ++c)
            if (v[c].isEmpty()) v[c] = QStringLiteral("000");
        for (int c = resto; c <= resto + 6; ++c)
            if (v[c].isEmpty()) v[c] = QStringLiteral("000");
    }
    if ((lleno(v2[43]) || lleno(v2[52])) && v2[53] == QLatin1String("000")) {
        for (int c : {122, 124})
            if (v[c].isEmpty()) v[c] = QStringLiteral("000");
    }
}

// The empty shells the template leaves once its attributes are gone.
const QStringList& conchas() {
    static const QStringList c = {QStringLiteral("<ACT       />"),
                                  QStringLiteral("<RGO    />"),
                                  QStringLiteral("<RBU    />"),
                                  QStringLiteral("<ROA    />"),
                                  QStringLiteral("<MOD                />"),
                                  QStringLiteral("CCCCC"),
                                  QStringLiteral("<REP   > <OTP > <PER     /> <DIR          />  </OTP>  </REP>"),
                                  // A legal representative has no address on the form; the
                                  // schema takes no address rather than an empty one.
                                  QStringLiteral("<DIR          />")};
    return c;
}

}  // namespace

std::array<QStringList, 4> ValoresXml425(const forms::ImpresoAbierto& impreso, const QString& municipio) {
    static const std::set<int> porCien1 = {22, 23, 29, 30, 36, 37, 43, 44, 50, 51};
    std::array<QStringList, 4> v;
    for (int h = 1; h <= 4; ++h) {
        const bool primera = h == 1;
        v[h - 1] = ValoresHojaXml(impreso, h, kUltimaCasilla425[h - 1],
                                  [&](int c) { return !primera || porCien1.count(c) > 0; }, !primera);
    }
    pagina1(v[0], municipio);
    pagina2(v[1], v[0]);
    pagina3(v[2], v[1]);
    return v;
}

void GenerarXML425(int modo, EstadoImprimir& estado) {
    const QString temporal = shell::DirectorioTemporal() + kModelo + QStringLiteral(".LAS");
    // The print module that follows works on this file: never on an older one.
    QFile::remove(temporal);

    if (!PasoXml(kModelo, QStringLiteral("No hay ningún impreso cargado."), [&] { return estado.impreso != nullptr; }))
        return;
    forms::FilaDatos contribuyente;
    const mnt::BasesDatosMnt bases = mnt::basesDatosMnt();
    if (bases.rsContribuyentes) contribuyente = forms::FilaDatos::desde(*bases.rsContribuyentes);
    else if (estado.contexto) contribuyente = estado.contexto->Contribuyente;
    const std::array<QStringList, 4> valores = ValoresXml425(*estado.impreso, MunicipioXml(contribuyente));

    std::optional<QString> plantilla;
    bool vacia = false;
    if (!PasoXml(kModelo, QStringLiteral("No se encuentra la plantilla ") + NombrePlantillaXml(kModelo) + QLatin1Char('.'), [&] {
            plantilla = LeerPlantillaXml(kModelo, &vacia);
            return plantilla.has_value() || vacia;
        }))
        return;
    if (vacia) {
        ui::informar(QStringLiteral("El modulo de impresión todavia no ha sido facilitada por la Agencia Tributaria "
                                    "Canaria.\r\rAvisaremos una vez este disponible."),
                     QStringLiteral("Información"));
        return;
    }

    QString documento = *plantilla;
    for (int h = 1; h <= 4; ++h) documento = RellenarMarcadoresXml(documento, valores[h - 1], h);
    documento = QuitarAtributosVacios(documento);
    // The schema wants one activity of page 1 at least: when none has a value, the
    // first goes out bare rather than not at all.
    static const QRegularExpression conValor(QStringLiteral("<ACT\\s+[^/\\s]"));
    const qsizetype sinNada = documento.indexOf(conchas().front());
    if (sinNada >= 0 && !documento.contains(conValor))
        documento.replace(sinNada, conchas().front().size(), QStringLiteral("<ACT />"));
    documento = QuitarTextos(documento, conchas());

    if (modo == 4) {
        if (estado.Tag.size() < 2) return;
        if (!GrabarXml(kModelo, CarpetaSalida() + estado.codigo() + QLatin1Char('.') + kModelo, documento)) return;
    }
    GrabarXml(kModelo, temporal, documento);
}

void ConectarXML425() {
    ConectarEscritor(QString::fromLatin1(escritor::GenerarXML425), {kModelo},
                     [](const LlamadaEscritor& l, EstadoImprimir& e) { GenerarXML425(l.modo, e); });
}

}  // namespace tesmira::output
