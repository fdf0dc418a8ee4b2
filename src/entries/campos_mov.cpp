/*
 * Describes the fields of a movement and gives the helpers that create, clear and enable them and
 * read their dates. Static tables hold each field's index, column, type and list; DefinicionesMov
 * turns them into definitions once, and ModeloMov builds a model from these. BaseLinea places the
 * five tax lines among the indexes, so code that needs a tax field adds an offset to its result.
 */
#include "entries/campos_mov.h"

#include "platform/ui/dialogos.h"

namespace tesmira::entries {

namespace {

// pares alternates shown text and stored code, split by "|": "Ingreso|I|Gasto|G" shows Ingreso and
// stores I.
struct ListaMov {
    const char* nombre;
    const char* pares;
};

const ListaMov kListas[] = {
    {"SINO", "No|No|Sí|Sí"},
    {"TIPOIG", "Ingreso|I|Gasto|G"},
    {"ACTIVIDAD", "Directa|D|Mod.Empre.|E|Mod.Agraria|A"},
    {"REGIMEN", "General|G|Simplificado|S|Agricultura y pesca|A|Recargo equivalencia|R|Exento|E"},
    {"IVADEDUCIBLE", "Sí|Sí|No|No|Ex|Ex"},
    {"MEDIOCRITERIOCAJA", " | |Cuenta|C|Cheque|T|Otros|O"},
    {"CLASEMOV",
     "Inversión|I|Suplidos|S|Provisión fondos|P|Alquileres|A|Amortización|M|Empleados|E|Resto Movimientos|+|"
     "Profesionales|F|Adq.intra. B.C.|B|Adq.intra. B.I.|C|Importaciones B.C.|D|Importaciones B.I.|G|"
     "Entregas intracomu.(Información adicional)|H|Inv. sujeto pasivo (Información adicional)|X|"
     "Exportaciones (Información adicional)|K|Operac. no sujeta (Información adicional)|L"},
};

// For a field with a list, filas is the number of pairs in that list as two digits, such as "02"
// for SINO. A pair added to a list changes this count in every row that uses it.
struct Fila {
    int indice;
    const char* columna;
    const char* tipo;
    const char* lista;  // nullptr: no list
    const char* filas;
};

// Fields outside the tax lines, in binding order (53 between 9 and 10).
const Fila kCabecera[] = {
    {0, "Codigo", "A09  ", nullptr, nullptr},
    {1, "", "A50  ", nullptr, nullptr},
    {2, "TipoActividad", "LA1  ", "ACTIVIDAD", "03"},
    {3, "FechaE", "F05  ", nullptr, nullptr},
    {4, "TipoIG", "LA1  ", "TIPOIG", "02"},
    {5, "RegimenIva", "LA1  ", "REGIMEN", "05"},
    {6, "Fecha", "F05  ", nullptr, nullptr},
    {7, "NumConcepto", "N02  ", nullptr, nullptr},
    {8, "Concepto", "A15  ", nullptr, nullptr},
    {9, "NifClienteProveedor", "A09  ", nullptr, nullptr},
    {53, "ContadorClienteProveedor", "N09  ", nullptr, nullptr},
    {10, "Nombre", "A50  ", nullptr, nullptr},
    {11, "Siglas", "A02  ", nullptr, nullptr},
    {12, "Domicilio", "A40  ", nullptr, nullptr},
    {13, "Numero", "A04  ", nullptr, nullptr},
    {14, "Escalera", "A02  ", nullptr, nullptr},
    {15, "Piso", "A02  ", nullptr, nullptr},
    {16, "Puerta", "A02  ", nullptr, nullptr},
    {17, "CPostal", "A05  ", nullptr, nullptr},
    {18, "Poblacion", "A40  ", nullptr, nullptr},
    {19, "Provincia", "A40  ", nullptr, nullptr},
    {20, "ImporteFactura", "D1302", nullptr, nullptr},
    {21, "Retencion", "D1302", nullptr, nullptr},
    {22, "ClaseMov", "LA1  ", "CLASEMOV", "16"},
    {23, "FechaFactura", "F10  ", nullptr, nullptr},
    {24, "SerieFactura", "A03  ", nullptr, nullptr},
    {25, "NumeroFactura", "A09  ", nullptr, nullptr},
    {26, "NumeroRegistro", "N09  ", nullptr, nullptr},
    {27, "Comentario", "A40  ", nullptr, nullptr},
};

// The eight fields of a tax line; the column gets the line's number.
const Fila kLinea[] = {
    {0, "PorcentajeIva", "D0202", nullptr, nullptr},
    {1, "BaseImponible", "D1302", nullptr, nullptr},
    {2, "CuotaIva", "D1302", nullptr, nullptr},
    {3, "PorcentajeEquiva", "D0202", nullptr, nullptr},
    {4, "CuotaEquivalencia", "D1302", nullptr, nullptr},
    {5, "IvaDeducible", "LA1  ", "IVADEDUCIBLE", "03"},
    {6, "IRPF", "LA1  ", "SINO", "02"},
    {7, "C347", "LA1  ", "SINO", "02"},
};

const Fila kCobro[] = {
    {52, "DesActividad", "A20  ", nullptr, nullptr},
    {54, "Metalico", "LA1  ", "SINO", "02"},
    {55, "FechaCobroCriterioCaja", "F05  ", nullptr, nullptr},
    {56, "ImporteCriterioCaja", "D1302", nullptr, nullptr},
    {57, "ClaveCriterioCaja", "A01  ", nullptr, nullptr},
    {58, "MedioCriterioCaja", "LA1  ", "MEDIOCRITERIOCAJA", "04"},
    {59, "CuentaCriterioCaja", "A32  ", nullptr, nullptr},
};

// A yes/no field gets "****02No|No|Sí|Sí": the marker, the count and the pairs in one text. A
// field without a list gets "@".
QString especDe(const Fila& f) {
    if (!f.lista) return QStringLiteral("@");
    return QStringLiteral("****") + QLatin1String(f.filas) + AsignaListaMov(QLatin1String(f.lista));
}

mnt::DefinicionCampo definir(int ayuda, int indice, const QString& columna, const Fila& f) {
    return mnt::DefineCampo(ayuda, indice, columna, QString::fromLatin1(f.tipo), especDe(f));
}

void lineas(QList<mnt::DefinicionCampo>& d, int desde, int hasta) {
    for (int n = desde; n <= hasta; ++n)
        for (const Fila& f : kLinea)
            d << definir(BaseLinea(1) + f.indice, BaseLinea(n) + f.indice,
                         QString::fromUtf8(f.columna) + QString::number(n), f);
}

}  // namespace

int BaseLinea(int n) {
    static constexpr std::array<int, 5> kBases = {28, 36, 44, 60, 68};
    return (n >= 1 && n <= 5) ? kBases[static_cast<std::size_t>(n - 1)] : -1;
}

QString AsignaListaMov(const QString& nombre) {
    // The search text is put in capitals but the table names are not, so a new list must have its
    // name in capitals to be found.
    const QString buscado = nombre.toUpper();
    for (const ListaMov& l : kListas)
        if (buscado == QString::fromUtf8(l.nombre)) return QString::fromUtf8(l.pares);
    ui::informar(QStringLiteral("Lista ") + nombre + QStringLiteral(" no encontrada."));
    return QString();
}

const QList<mnt::DefinicionCampo>& DefinicionesMov() {
    static const QList<mnt::DefinicionCampo> d = [] {
        QList<mnt::DefinicionCampo> r;
        // The order of this list is the binding order, not the index order. Field 53 gets help
        // number 0 instead of its own index.
        for (const Fila& f : kCabecera) r << definir(f.indice == 53 ? 0 : f.indice, f.indice, QString::fromUtf8(f.columna), f);
        lineas(r, 1, 3);
        for (const Fila& f : kCobro) r << definir(f.indice, f.indice, QString::fromUtf8(f.columna), f);
        lineas(r, 4, 5);
        return r;
    }();
    return d;
}

mnt::ModeloCampos ModeloMov() { return mnt::ModeloCampos(kVentanaMov, DefinicionesMov()); }

Variables340 Var340Inicializar() {
    Variables340 v;
    v.ClaveNif = QStringLiteral("1");
    v.TipoOperacion = QStringLiteral("A");
    v.ClaveDeclarado = QStringLiteral("D");
    return v;
}

// With a new code everything from field 2 on is cleared; without one, fields 2 to 6 keep their
// values for the next movement of the same activity. The tax id field is left alone in both cases,
// and the activity description goes only with a new code. The class gets its default only when the
// code stays.
void IniCmp(mnt::ModeloCampos& m, bool nouCodi, bool& totalFacturaTecleado) {
    for (int i = nouCodi ? 2 : 7; i < kCamposMov; ++i)
        if (i != cmp::Nif && i != cmp::DesActividad) m.ponerTexto(i, QString());
    m.ponerTexto(cmp::ContadorCli, QStringLiteral("0"));
    m.ponerTexto(cmp::Metalico, QStringLiteral("No"));
    // While this flag is set CalculaIva leaves the total alone, so a new entry has to start
    // without it.
    totalFacturaTecleado = false;
    if (nouCodi) m.ponerTexto(cmp::DesActividad, QString());
    else m.ponerTexto(cmp::Clase, QStringLiteral("Resto Movimientos"));
}

void IniCamposMov(HabilitadosMov& habilitados, bool estado, int primero, int ultimo) {
    // The range is cut to the existing fields, so a caller may pass limits beyond either end. The
    // two fields below end up disabled whatever estado and the range say.
    for (int i = std::max(0, primero); i <= std::min(kCamposMov - 1, ultimo); ++i) habilitados[static_cast<std::size_t>(i)] = estado;
    habilitados[cmp::Nombre] = false;
    habilitados[cmp::DesActividad] = false;
}

std::optional<QDate> FechaDiaMes(const QString& textoIn, int anio) {
    const QString t = textoIn.trimmed();
    int dia = 0, mes = 0;
    bool ok1 = false, ok2 = false;
    // Four characters without a separator are day and month, so "0503" is 5 March. "5/12" also has
    // four characters and must go to the split below; "503" has no second piece and is refused.
    if (t.size() == 4 && !t.contains(QLatin1Char('/')) && !t.contains(QLatin1Char('-'))) {
        dia = t.left(2).toInt(&ok1);
        mes = t.mid(2).toInt(&ok2);
    } else {
        const QStringList p = t.split(t.contains(QLatin1Char('/')) ? QLatin1Char('/') : QLatin1Char('-'));
        if (p.size() != 2 || p[0].isEmpty() || p[0].size() > 2 || p[1].isEmpty() || p[1].size() > 2) return std::nullopt;
        dia = p[0].toInt(&ok1);
        mes = p[1].toInt(&ok2);
    }
    if (!ok1 || !ok2) return std::nullopt;
    // The year decides about 29 February: "29/02" is a date only in a leap year.
    const QDate f(anio, mes, dia);
    if (!f.isValid()) return std::nullopt;
    return f;
}

QString TextoDiaMes(const QDate& fecha) {
    if (!fecha.isValid()) return QString();
    // Both parts are padded to two digits, so 5 March gives "05/03", which FechaDiaMes reads back.
    return QStringLiteral("%1/%2").arg(fecha.day(), 2, 10, QLatin1Char('0')).arg(fecha.month(), 2, 10, QLatin1Char('0'));
}

std::optional<QDate> FechaCompleta(const QString& textoIn) {
    const QString t = textoIn.trimmed();
    const QChar sep = t.contains(QLatin1Char('/')) ? QLatin1Char('/') : QLatin1Char('-');
    const QStringList p = t.split(sep);
    if (p.size() != 3) return std::nullopt;
    bool ok[3] = {};
    const int dia = p[0].toInt(&ok[0]), mes = p[1].toInt(&ok[1]);
    int anio = p[2].toInt(&ok[2]);
    if (!ok[0] || !ok[1] || !ok[2] || p[0].size() > 2 || p[1].size() > 2) return std::nullopt;
    // Two-digit years turn at 30: "05/03/29" is 2029 and "05/03/30" is 1930. Years of one, three
    // or more than four characters are refused.
    if (p[2].size() == 2) anio += anio < 30 ? 2000 : 1900;
    else if (p[2].size() != 4) return std::nullopt;
    const QDate f(anio, mes, dia);
    if (!f.isValid()) return std::nullopt;
    return f;
}

}  // namespace tesmira::entries
