/*
 * Turns text column lists into the four model 184 tables of a database. Each list is one constant,
 * and ColumnasTabla184 picks it by table name. CrearTabla rewrites the chosen list as schema
 * source, has it parsed into a table definition, then runs creation, indexing, refresh and the
 * zero-length setting in that order through a retrying helper. No state is kept between calls, so
 * editing a list affects only tables created afterwards.
 */
#include "forms/tablas184.h"

#include <QStringList>

#include "platform/db/fuente_esquema.h"
#include "shell/errores.h"
#include "shell/reformatear.h"

namespace tesmira::forms {

namespace {

// Jet's INTEGER in these statements means 16 bits.
const char* const kCaratula =
    "Codigo TEXT(9),Nif TEXT(9),Telefono TEXT(9),Nombre TEXT(40),Domicilio TEXT(40),Numero INTEGER,"
    "Municipio TEXT(25),Provincia TEXT(20),CPostal TEXT(5),TipoEntidad TEXT(1),Actividad TEXT(1),"
    "TipoEntidadEx TEXT(1),Objeto TEXT(1),ClavePais TEXT(2),PorRentaAtribuible CURRENCY,TributacionSoc TEXT(2),"
    "ImporteNeto CURRENCY,Complementaria TEXT(1),Sustitutiva TEXT(1),NumDeclaAnterior TEXT(10),NumTotalReg LONG,"
    "NifR TEXT(9),NombreR TEXT(40),DomicilioR TEXT(40),NumeroR INTEGER,MunicipioR TEXT(25),ProvinciaR TEXT(20),"
    "CPostalR TEXT(5),FechaFirma TEXT(10),PersonaContacto TEXT(60),Cargo TEXT(50)";

// Adjacent literals join with nothing between them, so a line that is not the last must end in a
// comma or two columns fuse into one. CrearTabla splits at every comma, so a type or a range must
// not contain one. A range such as C_{052..057} passes through here unexpanded and means six
// columns, C_052 to C_057.
const char* const kRentasI =
    "Codigo TEXT(9),Contador COUNTER,"
    "A_026 CURRENCY,A_027 CURRENCY,A_161 CURRENCY,A_028 TEXT(2),A_029 CURRENCY,A_030 CURRENCY,A_162 CURRENCY,"
    "A_031 TEXT(2),A_032 CURRENCY,A_033 CURRENCY,A_163 CURRENCY,A_034 CURRENCY,A_035 CURRENCY,"
    "B_036 TEXT(9),B_037 TEXT(40),B_038 CURRENCY,B_039 TEXT(2),B_040 TEXT(9),B_041 TEXT(40),B_042 CURRENCY,"
    "B_043 TEXT(2),"
    "C_044 CURRENCY,C_045 CURRENCY,C_164 CURRENCY,C_046 TEXT(2),C_047 CURRENCY,C_048 CURRENCY,C_165 CURRENCY,"
    "C_049 TEXT(2),C_050 CURRENCY,C_051 CURRENCY,C_166 CURRENCY,C_{052..057} CURRENCY,C_058 TEXT(1),"
    "C_059 TEXT(20),C_229 INTEGER,C_{230..239} CURRENCY,"
    "D1_060 TEXT(1),D1_061 TEXT(1),D1_211 TEXT(1),D1_062 LONG,D1_{063..068} CURRENCY,D1_069 TEXT(2),"
    "D1_{070..073} CURRENCY,"
    "D2_074 TEXT(1),D2_075 TEXT(1),D2_212 TEXT(1),D2_076 LONG,D2_{077..081} CURRENCY,D2_205 CURRENCY,"
    "D2_082 TEXT(2),D2_{083..086} CURRENCY,"
    "D1_{215..228} CURRENCY,"
    "E1_087 TEXT(9),E1_088 TEXT(20),E1_089 DATETIME,E1_{090..092} CURRENCY,"
    "E2_093 TEXT(9),E2_094 TEXT(20),E2_095 DATETIME,E2_{096..098} CURRENCY,"
    "E3_099 TEXT(9),E3_100 TEXT(20),E3_101 DATETIME,E3_{102..104} CURRENCY";

// A range gives one type to all its numbers, so a column of another type has to break it: G_122
// TEXT(2) stands between G_{119..121} and G_123, which are both CURRENCY.
const char* const kRentasII =
    "Codigo TEXT(9),Contador COUNTER,"
    "F_105 CURRENCY,F_106 CURRENCY,F_107 TEXT(2),F_108 CURRENCY,F_109 CURRENCY,F_110 TEXT(2),F_111 CURRENCY,"
    "F_112 CURRENCY,"
    "G_113 CURRENCY,G_114 CURRENCY,G_115 TEXT(2),G_116 CURRENCY,G_117 CURRENCY,G_118 TEXT(2),"
    "G_{119..121} CURRENCY,G_122 TEXT(2),G_123 CURRENCY,G_124 TEXT(2),G_125 CURRENCY,G_126 CURRENCY,"
    "G_127 TEXT(2),G_128 CURRENCY,G_129 TEXT(2),G_130 CURRENCY,"
    "H_{131..134} CURRENCY,I_{135..140} CURRENCY,J_{141..144} CURRENCY,K_{146..150} CURRENCY,"
    "L_151 TEXT(1),L_152 TEXT(2),L_153 CURRENCY,L_154 TEXT(1),L_155 TEXT(2),L_156 CURRENCY,L_157 TEXT(1),"
    "L_158 TEXT(2),L_159 CURRENCY";

// C_240, D_241 and D_242 follow TotalClaves: every reader of the partners needs them.
const char* const kSocios =
    "Codigo TEXT(9),Contador COUNTER,"
    "Id_170 TEXT(9),Id_171 TEXT(9),Id_172 TEXT(40),Id_173 TEXT(40),Id_174 TEXT(2),Id_175 TEXT(2),Id_176 TEXT(2),"
    "Id_177 TEXT(1),Id_178 INTEGER,Id_179 CURRENCY,"
    "A01_180 CURRENCY,A02_181 CURRENCY,A02_182 CURRENCY,"
    "C_183 CURRENCY,C_184 CURRENCY,C_207 TEXT(1),C_206 TEXT(1),C_145 TEXT(20),C_208 TEXT(1),C_209 CURRENCY,"
    "D_185 CURRENCY,D_186 CURRENCY,D_210 CURRENCY,"
    "E_187 CURRENCY,F01_188 CURRENCY,F02_189 CURRENCY,G01_190 CURRENCY,G02_191 CURRENCY,"
    "IJ_192 TEXT(1),IJ_{193..198} CURRENCY,K_{199..203} CURRENCY,TotalClaves LONG,"
    "C_240 INTEGER,D_241 CURRENCY,D_242 CURRENCY";

}  // namespace

// A table name missing from this chain leaves the pointer null and gives an empty string, which
// CrearTabla takes as a refusal. A new table needs a branch here as well as its entry in
// kTablas184.
QString ColumnasTabla184(const QString& tabla) {
    const char* c = nullptr;
    if (tabla.compare(QLatin1String("Caratula184"), Qt::CaseInsensitive) == 0) c = kCaratula;
    else if (tabla.compare(QLatin1String("RentasI184"), Qt::CaseInsensitive) == 0) c = kRentasI;
    else if (tabla.compare(QLatin1String("RentasII184"), Qt::CaseInsensitive) == 0) c = kRentasII;
    else if (tabla.compare(QLatin1String("Socios184"), Qt::CaseInsensitive) == 0) c = kSocios;
    return c ? QString::fromLatin1(c) : QString();
}

bool CrearTabla(db::Database& bd, const QString& tabla, const QString& modulo) {
    const QString columnas = ColumnasTabla184(tabla);
    if (columnas.isEmpty()) return false;
    // Caratula184 has no Contador column, so its index can name only Codigo. The other three lists
    // begin with both columns.
    const bool conContador = tabla.compare(QLatin1String("Caratula184"), Qt::CaseInsensitive) != 0;
    // The statement, read by the schema-source reader the templates are made with.
    QString fuente = QStringLiteral("table ") + tabla + QLatin1Char('\n');
    for (QString col : columnas.split(QLatin1Char(','))) {
        // The schema source is given SHORT for the 16-bit type: "C_229 INTEGER" becomes "C_229
        // SHORT". The leading space ties the match to the type word, and LONG and COUNTER pass
        // unchanged.
        col.replace(QStringLiteral(" INTEGER"), QStringLiteral(" SHORT"));
        fuente += QStringLiteral("    ") + col + QLatin1Char('\n');
    }
    // The source holds a single table, hence element 0. It is copied because the parsed result is
    // a temporary that ends with this statement.
    db::TableDef def = db::analizarFuenteEsquema(fuente, tabla).tablas.at(0);
    db::IndexDef principal(QStringLiteral("Principal"),
                           conContador ? std::initializer_list<QString>{QStringLiteral("Codigo"), QStringLiteral("Contador")}
                                       : std::initializer_list<QString>{QStringLiteral("Codigo")},
                           true);
    // The order matters: the index and the zero-length setting both need the table to exist. Each
    // step is its own function so that a retry repeats that step alone, without creating the table
    // again.
    const std::function<void()> pasos[] = {
        [&] { bd.createTable(def); },
        [&] { bd.createIndex(tabla, principal); },
        [&] { bd.refresh(); },
        [&] { shell::PermitirLongitudCero(bd, tabla); },
    };
    for (const auto& paso : pasos) {
        // Any answer but kHecho stops the sequence, so later steps never run on top of a failed
        // one.
        if (shell::Reintentando(modulo, QStringLiteral("CrearTabla()"), tabla, paso) != shell::kHecho) {
            // The collection is refreshed after a failure too. An exception from that refresh is
            // dropped, so the caller still gets false.
            try {
                bd.refresh();
            } catch (...) {
            }
            return false;
        }
    }
    return true;
}

}  // namespace tesmira::forms
