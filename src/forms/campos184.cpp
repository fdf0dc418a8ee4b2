/*
 * Describes the fields of a four-sheet form and works out where each one is drawn. Compact tables
 * give the field indexes with their type codes, the captions, the sections and the tab order of
 * sheet 1. On first use tablas() expands them in a fixed sequence: field records, then tab order,
 * then rectangles, which depend on both. The result lives in a function-local static that is not
 * changed afterwards, so the accessors can hand out references and pointers into it. Labels, sheet
 * sizes and titles come from separate fixed lists.
 */
#include "forms/campos184.h"

#include <map>

#include <QStringList>

namespace tesmira::forms {

namespace {

// Definition order: per sheet, a data field or prefix and its fields with their
// type codes ("063-067 D1102" stands for five fields).
struct Bloque {
    // Runs from 0 to 3 and indexes the four-element counter array in tablas(), so a further sheet
    // needs that array and the per-sheet lists extended.
    int hoja;
    // With a final "_" the three-digit index is appended to form the data name, "H1_A_" and 26
    // giving "H1_A_026". Without it the text is the whole name, which suits a row with a single
    // field.
    const char* prefijo;
    // Comma-separated entries, each an index or a range, one space and the type code. expandir
    // finds the code by that space.
    const char* campos;
};

// Row order counts: it sets the tab order on sheets 0, 2 and 3. Indexes must stay unique over all
// sheets, because Campo184De looks a field up by index alone.
const Bloque kBloques[] = {
    {0, "H0_Nif", "0 A09"},
    {0, "H0_Telefono", "1 A09"},
    {0, "H0_Nombre", "2 A40"},
    {0, "H0_Domicilio", "3 A40"},
    {0, "H0_Numero", "4 n04"},
    {0, "H0_Municipio", "5 A25"},
    {0, "H0_Provincia", "6 A20"},
    {0, "H0_CPostal", "7 n05"},
    {0, "H0_TipoEntidad", "8 A01"},
    {0, "H0_Actividad", "9 A01"},
    {0, "H0_TipoEntidadEx", "10 A01"},
    {0, "H0_Objeto", "11 A01"},
    {0, "H0_ClavePais", "12 A02"},
    {0, "H0_PorRentaAtribuible", "13 D0302"},
    {0, "H0_TributacionSoc", "14 A01"},
    {0, "H0_ImporteNeto", "15 D1102"},
    {0, "H0_Complementaria", "16 A01"},
    {0, "H0_Sustitutiva", "17 A01"},
    {0, "H0_NumDeclaAnterior", "18 A10"},
    {0, "H0_NumTotalReg", "160 n05"},
    {0, "H0_NifR", "19 A09"},
    {0, "H0_NombreR", "20 A40"},
    {0, "H0_DomicilioR", "21 A40"},
    {0, "H0_NumeroR", "22 n04"},
    {0, "H0_MunicipioR", "23 A25"},
    {0, "H0_ProvinciaR", "24 A20"},
    {0, "H0_CPostalR", "25 n05"},
    {0, "H0_FechaFirma", "167 A10"},
    {0, "H0_PersonaContacto", "168 A60"},
    {0, "H0_Cargo", "169 A50"},
    {1, "H1_A_", "026 D1102,027 D1102,161 D1102,028 A02,029 D1102,030 D1102,162 D1102,031 A02,032 D1102,"
                 "033 D1102,163 D1102,034 D0302,035 D1102"},
    {1, "H1_B_", "036 A09,037 A40,038 D1102,039 A02,040 A09,041 A40,042 D1102,043 A02"},
    {1, "H1_C_", "044 D1102,045 D1102,164 D1102,046 A02,047 D1102,048 D1102,165 D1102,049 A02,050 D1102,"
                 "051 D1102,166 D1102,052 D0302,053 D1102,054 D0302,055 D1102,056 D0302,057 D1102,058 A01,"
                 "059 A20,229 n03,230-239 D1102"},
    {1, "H1_D1_", "060 A01,061 A01,211 A01,062 n05,063-068 D1102,215-228 D1102,069 A02,070-073 D1102"},
    {1, "H1_E1_", "087 A09,088 A20,089 F10,090 D1102,091 D1102,092 D1102"},
    {1, "H1_E2_", "093 A09,094 A20,095 F10,096 D1102,097 D1102,098 D1102"},
    {1, "H1_E3_", "099 A09,100 A20,101 F10,102 D1102,103 D1102,104 D1102"},
    {2, "H2_F_", "105 D1102,106 D1102,107 A02,108 D1102,109 D1102,110 A02,111 D1102,112 D1102"},
    {2, "H2_G_", "113 D1102,114 D1102,115 A02,116 D1102,117 D1102,118 A02,119 D1102,120 D1102,121 D1102,"
                 "122 A02,123 D1102,124 A02,125 D1102,126 D1102,127 A02,128 D1102,129 A02,130 D1102"},
    {2, "H2_H_", "131-134 D1102"},
    {2, "H2_I_", "135-140 D1102"},
    {2, "H2_J_", "141-144 D1102"},
    {2, "H2_K_", "146-150 D1102"},
    {2, "H2_L_", "151 A01,152 A02,153 D1102,154 A01,155 A02,156 D1102,157 A01,158 A02,159 D1102"},
    {3, "H3_Id_", "170 A09,171 A09,172 A40,173 A40,174 A02,175 A02,176 A02,177 A01,178 n03,179 D0304"},
    {3, "H3_A01_", "180 D1102"},
    {3, "H3_A02_", "181 D1102,182 D1102"},
    {3, "H3_C_", "183 D1102,184 D1102,207 A01,206 A01,145 A20,208 A01,209 D0302,240 n03"},
    {3, "H3_D_", "185 D1102,186 D1102,210 D1102,241 D1102,242 D1102"},
    {3, "H3_E_", "187 D1102"},
    {3, "H3_F01_", "188 D1102"},
    {3, "H3_F02_", "189 D1102"},
    {3, "H3_G01_", "190 D1102"},
    {3, "H3_G02_", "191 D1102"},
    {3, "H3_IJ_", "192 A01,193-198 D1102"},
    {3, "H3_K_", "199-203 D1102"},
    {3, "H3_TotalClaves", "204 n05"},
};

// Captions, taken from the wording of the agency's record design.
const std::map<int, const char*>& rotulos() {
    // Keyed by field index and built once. An index without an entry, such as 38, gets the caption
    // "IMPORTE" in tablas().
    static const std::map<int, const char*> r = [] {
        std::map<int, const char*> m = {
            {0, "NIF DEL DECLARANTE"}, {1, "TELÉFONO"}, {2, "DENOMINACIÓN O RAZÓN SOCIAL"},
            {3, "DOMICILIO"}, {4, "NÚMERO"}, {5, "MUNICIPIO"}, {6, "PROVINCIA"}, {7, "CÓDIGO POSTAL"},
            {8, "TIPO DE ENTIDAD"}, {9, "ACTIVIDAD PRINCIPAL"}, {10, "TIPO DE ENTIDAD"}, {11, "OBJETO"},
            {12, "CLAVE PAÍS"}, {13, "PORCENTAJE DE RENTA ATRIBUIBLE"}, {14, "TRIBUTACIÓN"},
            {15, "IMPORTE NETO DE LA CIFRA DE NEGOCIOS"}, {16, "DECLARACIÓN COMPLEMENTARIA"},
            {17, "SUSTITUTIVA"}, {18, "NÚMERO IDENTIFICATIVO DE LA DECLARACIÓN ANTERIOR"},
            {160, "NÚMERO TOTAL DE REGISTROS"}, {19, "N.I.F. DEL REPRESENTANTE"},
            {20, "APELLIDOS Y NOMBRE O RAZÓN SOCIAL"}, {21, "DOMICILIO"}, {22, "NÚMERO"}, {23, "MUNICIPIO"},
            {24, "PROVINCIA"}, {25, "CÓDIGO POSTAL"}, {167, "FECHA"}, {168, "PERSONA CON QUIÉN RELACIONARSE"},
            {169, "CARGO"},
            {34, "PORCENTAJE DE REDUCCIÓN"}, {35, "RETENCIONES E INGRESOS A CUENTA"},
            {36, "NIF DE PERSONA O ENTIDAD CESIONARIA"}, {37, "DENOMINACIÓN O RAZÓN SOCIAL DEL CESIONARIO"},
            {40, "NIF DE PERSONA O ENTIDAD CESIONARIA"}, {41, "DENOMINACIÓN O RAZÓN SOCIAL DEL CESIONARIO"},
            {53, "RENTA ATRIBUIBLE CON DERECHO A REDUCCIÓN"}, {55, "RENTA ATRIBUIBLE CON DERECHO A REDUCCIÓN"},
            {57, "RENTA ATRIBUIBLE CON DERECHO A REDUCCIÓN"}, {58, "SITUACIÓN DEL INMUEBLE"},
            {59, "REFERENCIA CATASTRAL"}, {229, "NÚMERO DE DÍAS DE ARRENDAMIENTO"},
            {60, "RÉGIMEN DETERMINACIÓN RENDIMIENTOS"}, {61, "TIPO DE ACTIVIDAD"},
            {211, "CRITERIO DE COBROS Y PAGOS"}, {62, "GRUPO O EPÍGRAFE IAE"}, {63, "INGRESOS ÍNTEGROS"},
            {68, "RENDIMIENTO NETO"}, {134, "RENTA ATRIBUIBLE"},
            {170, "NIF DEL MIEMBRO"}, {171, "NIF DEL REPRESENTANTE FISCAL"},
            {172, "APELLIDOS Y NOMBRE, RAZÓN SOCIAL"}, {173, "DOMICILIO FISCAL"}, {174, "CÓDIGO PROVINCIA"},
            {176, "CLAVE TIPO DE PARTÍCIPE"}, {177, "MIEMBRO A 31 DICIEMBRE"}, {178, "NÚMERO DÍAS MIEMBRO"},
            {179, "PORCENTAJE DE PARTICIPACIÓN"}, {207, "NATURALEZA DEL INMUEBLE"},
            {206, "SITUACIÓN DEL INMUEBLE"}, {145, "REFERENCIA CATASTRAL"}, {208, "CLAVE DE DECLARADO"},
            {209, "PORCENTAJE DE TITULARIDAD DEL INMUEBLE"}, {240, "NÚMERO DE DÍAS DE ARRENDAMIENTO"},
            {185, "RENDIMIENTO NETO PREVIO DE ACTIVIDADES"}, {210, "PROVISIONES DEDUCIBLES"},
            {192, "CLAVE"}, {204, "NÚMERO TOTAL"},
        };
        // Pairs of income and expenses with their yield.
        for (int i : {26, 29, 32, 44, 47, 50}) {
            // The first pair is 26 and 27. Its yield is not 28, which holds a country code, but
            // 161, from the separate run filled in below.
            m[i] = "INGRESOS ÍNTEGROS";
            m[i + 1] = "GASTOS";
        }
        for (int i = 161; i <= 166; ++i) m[i] = "RENDIMIENTO NETO";
        for (int i : {28, 31, 39, 43, 46, 49, 69, 107, 110, 115, 118, 122, 124, 127, 129, 152, 155, 158, 175})
            m[i] = "CLAVE PAÍS";
        for (int i : {52, 54, 56}) m[i] = "PORCENTAJE DE REDUCCIÓN";
        for (int i = 64; i <= 67; ++i) m[i] = "GASTOS";
        for (int i = 215; i <= 228; ++i) m[i] = "GASTOS";
        // Three groups of six consecutive fields, one for each of the prefixes H1_E1_, H1_E2_ and
        // H1_E3_; the first runs from 87 to 92.
        for (int i : {87, 93, 99}) {
            m[i] = "NIF";
            m[i + 1] = "DENOMINACIÓN";
            m[i + 2] = "FECHA ADQUISICIÓN";
            m[i + 3] = "VALOR LIQUIDATIVO";
            m[i + 4] = "VALOR ADQUISICIÓN";
            m[i + 5] = "RENTA ATRIBUIBLE";
        }
        for (int i : {151, 154, 157}) m[i] = "CLAVE";
        for (int i = 135; i <= 144; ++i) m[i] = "BASE DE LA DEDUCCIÓN";
        for (int i = 193; i <= 198; ++i) m[i] = "BASE DE LA DEDUCCIÓN";
        for (int i = 146; i <= 150; ++i) m[i] = "RETENCIONES E INGRESOS A CUENTA";
        for (int i = 199; i <= 203; ++i) m[i] = "RETENCIONES E INGRESOS A CUENTA";
        for (int i = 230; i <= 239; ++i) m[i] = "DETALLE DE GASTOS";
        return m;
    }();
    return r;
}

// Sections of each sheet: letter, title and the column prefixes they hold.
struct DefSeccion {
    int hoja;
    const char* letra;
    const char* titulo;
    // A prefix with a final "_" takes the fields whose data name begins with it; any other must
    // equal the data name. A field that no section takes is given no rectangle.
    const char* prefijos;  // "|"-separated data-field prefixes
};
// The bands of a sheet are stacked downwards in the order of these rows.
const DefSeccion kSecciones[] = {
    {0, "", "Datos identificativos", "H0_Nif|H0_Telefono|H0_Nombre|H0_Domicilio|H0_Numero|H0_Municipio|"
                                     "H0_Provincia|H0_CPostal"},
    {0, "", "Entidades en régimen de atribución de rentas",
     "H0_TipoEntidad|H0_Actividad|H0_TipoEntidadEx|H0_Objeto|H0_ClavePais|H0_PorRentaAtribuible|"
     "H0_TributacionSoc|H0_ImporteNeto|H0_Complementaria|H0_Sustitutiva|H0_NumDeclaAnterior|H0_NumTotalReg"},
    {0, "", "Representante", "H0_NifR|H0_NombreR|H0_DomicilioR|H0_NumeroR|H0_MunicipioR|H0_ProvinciaR|H0_CPostalR"},
    {0, "", "Persona con quién relacionarse", "H0_FechaFirma|H0_PersonaContacto|H0_Cargo"},
    {1, "A", "Rendimientos del capital mobiliario.", "H1_A_"},
    {1, "B", "Identificación de la persona o entidad cesionaria", "H1_B_"},
    {1, "C", "Rendimientos del capital inmobiliario.", "H1_C_"},
    {1, "D", "Rendimientos de actividades económicas.", "H1_D1_"},
    {1, "E", "Rentas contabilizadas derivadas de la participación en Instituciones de Inversión Colectiva", "H1_E1_|H1_E2_|H1_E3_"},
    {2, "F", "Ganancias y pérdidas patrimoniales no derivadas de transmisiones", "H2_F_"},
    {2, "G", "Ganancias y pérdidas patrimoniales derivadas de transmisiones", "H2_G_"},
    {2, "H", "Entidades que determinan la renta atribuible", "H2_H_"},
    {2, "I", "Deducciones Ley Impuesto Renta Personas Físicas.", "H2_I_"},
    {2, "J", "Deducciones Ley Impuesto Sociedades.", "H2_J_"},
    {2, "K", "Retenciones e ingresos a cuenta", "H2_K_"},
    {2, "L", "Exceso de rentas negativas obtenidas en países", "H2_L_"},
    {3, "", "Socios, herederos, comuneros o partícipes", "H3_Id_"},
    {3, "A", "Rendimientos del capital mobiliario.", "H3_A01_|H3_A02_"},
    {3, "C", "Rendimientos del capital inmobiliario.", "H3_C_"},
    {3, "D", "Rendimientos de actividades económicas.", "H3_D_"},
    {3, "E", "Rentas contabilizadas derivadas de la participación en Instituciones de Inversión Colectiva", "H3_E_"},
    {3, "F", "Ganancias y pérdidas patrimoniales", "H3_F01_|H3_F02_|H3_G01_|H3_G02_"},
    {3, "I", "Deducciones", "H3_IJ_"},
    {3, "K", "Retenciones e ingresos a cuenta", "H3_K_|H3_TotalClaves"},
};

// Tab order of sheet 1 where it differs from the definition order.
const int kOrdenHoja1[] = {26,  27,  161, 28,  29,  30,  162, 31,  32,  33,  163, 34,  35,  36,  37,  38,  39,
                           40,  41,  42,  43,  44,  45,  164, 46,  47,  48,  165, 49,  50,  51,  166, 52,  53,
                           54,  55,  56,  57,  58,  229, 59,  60,  61,  211, 62,  63,  64,  65,  66,  67,  215,
                           216, 217, 218, 219, 220, 221, 222, 223, 224, 225, 226, 227, 228, 68,  69,  70,  71,
                           72,  73,  87,  88,  89,  90,  91,  92,  93,  94,  95,  96,  97,  98,  99,  100, 101,
                           102, 103, 104, 230, 231, 232, 233, 234, 235, 236, 237, 238, 239};

// Layout of the fields on the sheets: five columns, a caption over each frame.
constexpr int kIzquierda = 480;
// Measured between the left edges of both columns, so a field in the last one reaches further: 480
// + 8790 + 1600 = 10870. That is still inside the band, which ends at 480 + 10680 = 11160.
constexpr int kAnchoUtil = 8790;  // from the first column to the last
constexpr int kColumnas = 5;
constexpr int kAltoCampo = 260;
constexpr int kAltoRotulo = 220;
constexpr int kAltoBanda = 300;
constexpr int kAnchoBanda = 10680;

// Adding 2 before the division by 4 rounds to the nearest unit. Columns 0 to 4 start at 480, 2678,
// 4875, 7073 and 9270.
int columnaX(int k) { return kIzquierda + (k * kAnchoUtil + 2) / (kColumnas - 1); }

// The letter alone decides for D, n and F; the rest go by declared length, so A09 gives 1725, A20
// gives 3000 and A40 gives 3900.
int anchoTipo(const QString& tipo) {
    const QChar l = tipo[0];
    const int n = tipo.mid(1, 2).toInt();
    if (l == QLatin1Char('D')) return 1600;
    if (l == QLatin1Char('n')) return 900;
    if (l == QLatin1Char('F')) return 1400;
    if (n <= 2) return 450;
    if (n <= 10) return 1725;
    if (n <= 25) return 3000;
    return 3900;
}

// These fields go to the last column and end their row. The set differs from the locked one: 68 is
// here without being locked, while 160 and 204 are locked but placed like ordinary fields.
bool esResultado(int i) { return (i >= 161 && i <= 166) || i == 134 || i == 68; }

// Turns "063-067 D1102" into five entries, "63 D1102" to "67 D1102". The leading zeros go because
// toInt reads the index as a decimal number; a single index is treated as a range of one.
QStringList expandir(const QString& lista) {
    QStringList out;
    for (const QString& e : lista.split(QLatin1Char(','))) {
        const QStringList p = e.trimmed().split(QLatin1Char(' '));
        const QStringList r = p[0].split(QLatin1Char('-'));
        const int a = r[0].toInt();
        const int b = r.size() > 1 ? r[1].toInt() : a;
        for (int i = a; i <= b; ++i) out << QString::number(i) + QLatin1Char(' ') + p[1];
    }
    return out;
}

struct Tablas {
    std::vector<Campo184> campos;
    std::vector<Seccion184> secciones;
};

// The static is built on the first call, and C++ runs its initialiser once even if several threads
// arrive together. The vectors are not resized later, which keeps the pointers given out by
// Campo184De valid.
const Tablas& tablas() {
    static const Tablas t = [] {
        Tablas t;
        for (const Bloque& b : kBloques) {
            for (const QString& e : expandir(QString::fromLatin1(b.campos))) {
                Campo184 c;
                c.hoja = b.hoja;
                c.indice = e.section(QLatin1Char(' '), 0, 0).toInt();
                QString tipo = e.section(QLatin1Char(' '), 1, 1);
                // Padding to five characters gives short codes the same width as "D1102". The two
                // blanks after "A09" do no harm, as MaxLengthTipo trims them before reading the
                // decimals.
                c.tipo = tipo.leftJustified(5, QLatin1Char(' '));
                // Called here just for the data name; the other members of the result are dropped.
                const DefinicionCampo184 d =
                    DefinirCampoHoja(0, c.indice, QString::fromLatin1(b.prefijo), c.tipo);
                c.dato = d.dato;
                const QChar l = c.tipo[0];
                const int n = c.tipo.mid(1, 2).toInt();
                // Numbers align right and codes of one or two characters are centred; longer texts
                // and dates keep the default alignment of Campo184.
                if (l == QLatin1Char('D') || l == QLatin1Char('n') || c.indice == 160)
                    c.alineacion = Alineacion184::Derecha;
                else if (l == QLatin1Char('A') && n <= 2)
                    c.alineacion = Alineacion184::Centro;
                c.bloqueado = c.indice == 134 || (c.indice >= 160 && c.indice <= 166) || c.indice == 204;
                // Hidden fields stay in the list and still receive a rectangle and a tab position.
                c.oculto = c.indice >= 230 && c.indice <= 239;
                c.rotulo = QString::fromUtf8(rotulos().count(c.indice) ? rotulos().at(c.indice) : "IMPORTE");
                t.campos.push_back(c);
            }
        }
        // Tab order: the definition order, except on sheet 1.
        int orden[4] = {0, 0, 0, 0};
        // One counter per sheet, so the order starts at 0 on each. On sheet 0, field 160 is
        // defined after 18 and gets 19, and field 19 gets 20.
        for (Campo184& c : t.campos)
            if (c.hoja != 1) c.orden = orden[c.hoja]++;
        // On sheet 1 the order is the position in kOrdenHoja1. A field added to that sheet must be
        // listed there too, because no other step here sets its order.
        for (int k = 0; k < int(std::size(kOrdenHoja1)); ++k)
            for (Campo184& c : t.campos)
                if (c.hoja == 1 && c.indice == kOrdenHoja1[k]) c.orden = k;

        // Rectangles: each section's band, then its fields in tab order, five to a
        // row; a result closes its row in the last column.
        for (int h = 0; h < 4; ++h) {
            int y = h == 0 ? 1820 : 1840;
            for (const DefSeccion& s : kSecciones) {
                if (s.hoja != h) continue;
                const QStringList prefijos = QString::fromLatin1(s.prefijos).split(QLatin1Char('|'));
                // Pointers into t.campos hold because that vector has stopped growing by this
                // point.
                std::vector<Campo184*> suyos;
                // Asking for the whole name when there is no final "_" keeps "H0_Nif" from also
                // taking "H0_NifR", which belongs to another section.
                for (Campo184& c : t.campos)
                    if (c.hoja == h)
                        for (const QString& p : prefijos)
                            if (c.dato.startsWith(p) && (p.endsWith(QLatin1Char('_')) || c.dato == p))
                                suyos.push_back(&c);
                // The fields were gathered in definition order, which is not the tab order on
                // sheet 1: 229 is defined after 59 but visited before it.
                std::sort(suyos.begin(), suyos.end(), [](auto* a, auto* b) { return a->orden < b->orden; });
                t.secciones.push_back({h, QString::fromUtf8(s.letra), QString::fromUtf8(s.titulo),
                                       QRect(kIzquierda, y, kAnchoBanda, kAltoBanda)});
                // This is the upper edge of the frames, with room left for the captions above
                // them: a band at 1820 puts its first row at 1820 + 300 + 40 + 220 = 2380.
                int top = y + kAltoBanda + 40 + kAltoRotulo;
                int col = 0;
                bool ocultos = false;
                // Does nothing while the row is unused, so calls in succession add no blank row.
                // Each step down is 260 + 40 + 220 = 520.
                auto salto = [&] {
                    if (col == 0) return;
                    top += kAltoCampo + 40 + kAltoRotulo;
                    col = 0;
                };
                for (Campo184* c : suyos) {
                    // Hidden fields begin a row of their own. They come last in the tab order, so
                    // they leave no holes among the visible ones, but their ten rectangles still
                    // add two rows to the height of section C.
                    if (c->oculto && !ocultos) {
                        salto();
                        ocultos = true;
                    }
                    const int ancho = anchoTipo(c->tipo);
                    // Columns lie about 2198 apart, so a wider frame would run into its neighbour
                    // and takes two columns; the widest, 3900, fits in them.
                    const int span = ancho > 2100 ? 2 : 1;
                    // In section A, 26 and 27 fill columns 0 and 1, and 161 goes straight to
                    // column 4, leaving two empty.
                    if (esResultado(c->indice)) {
                        c->rect = QRect(columnaX(kColumnas - 1), top, 1600, kAltoCampo);
                        // Marks the row as used, since salto would otherwise not move down after a
                        // result that opens a row.
                        col = kColumnas;
                        salto();
                        continue;
                    }
                    // On sheet 0, fields 0 and 1 take one column each and field 2 takes two. Field
                    // 3 also needs two, 4 + 2 is over 5, and so it starts the next row.
                    if (col + span > kColumnas) salto();
                    c->rect = QRect(columnaX(col), top, ancho, kAltoCampo);
                    col += span;
                    if (col >= kColumnas) salto();
                }
                // Closes a row left partly filled; without it the next band would be drawn over
                // that row.
                salto();
                // Goes from the next frame's top back to where its caption would start, plus a gap
                // of 40. A one-row section with its band at 1820 ends with top at 2900, so the
                // next band starts at 2720.
                y = top - kAltoRotulo + 40;
            }
        }
        return t;
    }();
    return t;
}

}  // namespace

// A code is a letter, two digits of length and, for some types, two of decimals. "A09" gives 9,
// while "D1102" gives 11 + 2 + 1 = 14. M and L give 0; an empty code or an unknown letter gives
// -1.
int MaxLengthTipo(const QString& tipo) {
    if (tipo.isEmpty()) return -1;
    const QChar l = tipo[0];
    if (l == QLatin1Char('M') || l == QLatin1Char('L')) return 0;
    if (l == QLatin1Char('A') || l == QLatin1Char('N') || l == QLatin1Char('n') || l == QLatin1Char('F'))
        return tipo.mid(1, 2).trimmed().toInt();
    if (l == QLatin1Char('D') || l == QLatin1Char('S') || l == QLatin1Char('B'))
        return tipo.mid(1, 2).trimmed().toInt() + tipo.mid(3, 2).trimmed().toInt() + 1;
    return -1;
}

DefinicionCampo184 DefinirCampoHoja(int ayuda, int indice, const QString& dato, const QString& tipo,
                                    const QString& lista) {
    DefinicionCampo184 d;
    // Zero stands for no help number of its own, and the field index is used instead.
    d.ayuda = ayuda != 0 ? ayuda : indice;
    d.dato = dato.endsWith(QLatin1Char('_')) ? dato + QStringLiteral("%1").arg(indice, 3, 10, QLatin1Char('0')) : dato;
    // The type code comes first, so a code padded to five characters makes the list start at the
    // sixth.
    d.tag = tipo + lista;
    d.maxLength = MaxLengthTipo(tipo);
    return d;
}

const std::vector<Campo184>& Campos184() { return tablas().campos; }

const Campo184* Campo184De(int indice) {
    // Filled on the first call, which also builds the tables if nothing has yet. The indexes have
    // gaps, 74 for one, and those give nullptr, so callers must test the result.
    static const std::map<int, const Campo184*> porIndice = [] {
        std::map<int, const Campo184*> m;
        for (const Campo184& c : Campos184()) m[c.indice] = &c;
        return m;
    }();
    const auto it = porIndice.find(indice);
    return it == porIndice.end() ? nullptr : it->second;
}

int PrimerCampoHoja(int hoja) {
    // Written by hand to match the first field in each sheet's tab order, so a change to that
    // order must be repeated here. A sheet out of range gives 0, which is also the valid first
    // field of sheet 0.
    static const int primeros[] = {0, 26, 105, 170};
    return hoja >= 0 && hoja < 4 ? primeros[hoja] : 0;
}

QSize TamanoHoja184(int hoja) {
    // Even the narrowest sheet, 11625, holds the bands, which end at 11160. A sheet out of range
    // gets an invalid QSize.
    static const QSize tamanos[] = {{11640, 16440}, {11640, 17040}, {11655, 17355}, {11625, 16785}};
    return hoja >= 0 && hoja < 4 ? tamanos[hoja] : QSize();
}

// Sections come sheet by sheet, each with its band already placed.
const std::vector<Seccion184>& Secciones184() { return tablas().secciones; }

QString TituloHoja184(int hoja) {
    static const char* const titulos[] = {"Declaración informativa anual", "Rentas obtenidas por la entidad (I)",
                                          "Rentas obtenidas por la entidad (II)",
                                          "Socios, herederos, comuneros y partícipes"};
    return hoja >= 0 && hoja < 4 ? QString::fromUtf8(titulos[hoja]) : QString();
}

const std::vector<Etiqueta184>& Etiquetas184() {
    static const std::vector<Etiqueta184> e = [] {
        std::vector<Etiqueta184> v;
        // Names repeat from sheet to sheet, so a label is told apart by name and sheet together.
        // The lowest labels end at 1300 + 260 = 1560, above the first band at 1820.
        v.push_back({QStringLiteral("lbEjercicio"), 0, QRect(9270, 700, 900, 260), QStringLiteral("EJERCICIO")});
        v.push_back({QStringLiteral("lbModalidad"), 0, QRect(9270, 1300, 450, 260), QStringLiteral("MODALIDAD")});
        for (int h = 1; h <= 3; ++h) {
            v.push_back({QStringLiteral("lbNif"), h, QRect(480, 1300, 1725, 260), QStringLiteral("NIF DE LA ENTIDAD")});
            // 2678 and 9270 equal the second and last positions of columnaX but are written as
            // numbers, so changing the column constants does not move these labels.
            v.push_back({QStringLiteral("lbNom"), h, QRect(2678, 1300, 5800, 260),
                         QStringLiteral("DENOMINACIÓN O RAZÓN SOCIAL")});
            v.push_back({QStringLiteral("lbEjercicio"), h, QRect(9270, 700, 900, 260), QStringLiteral("EJERCICIO")});
            v.push_back({QStringLiteral("lbHoja"), h, QRect(9270, 1300, 1400, 260), QStringLiteral("HOJA")});
        }
        return v;
    }();
    return e;
}

}  // namespace tesmira::forms
