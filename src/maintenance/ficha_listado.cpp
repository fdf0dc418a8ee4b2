/*
 * Lays out, fills and prints the report of a record-card section. The layouts are written as short
 * text lines in a small notation; disenos() holds them, and ponerLinea turns them into labels and
 * fields while a Cursor keeps the vertical position. PrepararSubFicha joins the steps in a fixed
 * order: build the controls, complete and sort the rows, take from the fields the columns the data
 * source needs, then set captions and colours by control name. ListarSubFicha runs that and then
 * previews or prints the result.
 */
#include "maintenance/ficha_listado.h"

#include <algorithm>

#include <QHash>
#include <QPrinter>
#include <QRegularExpression>

#include "maintenance/listas.h"
#include "platform/report/report.h"
#include "platform/ui/twips.h"
#include "shell/ajustes.h"
#include "shell/errores.h"
#include "shell/temas.h"

namespace tesmira::mnt {

namespace {

using report::Alignment;
using report::BackStyle;
using report::BorderStyle;
using report::Report;
using report::Section;

// Widths and positions are in twips, 1440 to the inch. Fields are 250 high, so a line step of 270
// leaves 20 between lines.
constexpr int kColumnaEtiqueta = 2200;  // the first label of a line; fields start after it
constexpr int kAltoLinea = 270;
constexpr int kHueco = 60;

// Detail of a section, one line per text: 'caption' is a label ('caption':width
// for a fixed width), a bare name is a field bound to that column (Name:width;
// suffix $ an amount "#,##0.00", ~ a number, ! a date, * the rest of the line and
// growing), @x moves to x twips. A line #'caption' is a heading band (Tit1, Tit2 ...).
struct Diseno {
    // The key that disenoDe searches by; informe becomes the report's tag and titulo its printed
    // heading.
    int seccion;
    const char* informe;
    const char* titulo;
    QStringList lineas;
};

// Builds a grid with a heading line and one line per pair of row label and column stem, the
// quarter number being appended to the stem. {"Cuota", "CuotaTrimestre"} gives the fields
// CuotaTrimestre1$ to CuotaTrimestre4$. Stems starting with "Dias" are plain numbers, the rest
// amounts.
QStringList cuadroTrimestres(const QList<std::pair<QString, QString>>& filas) {
    QStringList v;
    // The empty label draws nothing and only moves x to 2200, above the first quarter's field.
    QString cab = QStringLiteral("@0 '':%1").arg(kColumnaEtiqueta);
    for (int q = 1; q <= 4; ++q)
        cab += QStringLiteral(" 'Trimestre %1 ':1300").arg(q);
    v << cab;
    for (const auto& [rotulo, columna] : filas) {
        QString l = QStringLiteral("@0 '%1':%2").arg(rotulo).arg(kColumnaEtiqueta);
        const QString sufijo = columna.startsWith(QLatin1String("Dias")) ? QStringLiteral("~") : QStringLiteral("$");
        // A field of 1240 plus the gap of 60 takes up 1300, the width of a heading label, which
        // has no gap after it. Both therefore start at 2200, 3500, 4800 and 6100; change one width
        // and the other has to follow.
        for (int q = 1; q <= 4; ++q)
            l += QStringLiteral(" %1%2%3:1240").arg(columna).arg(q).arg(sufijo);
        v << l;
    }
    return v;
}

// The grid of the seven modules, with `alLado` lines printed beside its rows.
QStringList cuadroModulos(const QStringList& alLado = {}) {
    QStringList v;
    QString cab = QStringLiteral("@0 'Definición':2600 'Unidades':1100 'Rdto. Unidad':1200 'Rdto. Módulo':1200");
    if (!alLado.isEmpty())
        cab += QStringLiteral(" @6600 ") + alLado.first();
    v << cab;
    for (int i = 1; i <= 7; ++i) {
        // As in the quarterly grid, a field is 60 narrower than its heading (2540 under 2600) to
        // make up for the gap. The four columns end at 6100, which leaves room before the side
        // column at 6600.
        QString l = QStringLiteral("@0 Definicion%1:2540 Unidad%1$:1040 Precio%1$:1140 Rendimiento%1$:1140").arg(i);
        if (i < alLado.size())
            l += QStringLiteral(" @6600 ") + alLado[i];
        v << l;
    }
    return v;
}

// Prints 20 concepts in two blocks over 13 rows: 1 to 13 on the left, 14 to 20 on the right. lado
// is the middle part of the column names, so "Gasto" and 3 give DescripcionGasto3, RentaGasto3,
// IvaGasto3 and 347Gasto3.
QStringList cuadroConceptos(const QString& lado) {
    QStringList v;
    const QString cab = QStringLiteral("'Descripción':3000 'Renta':600 'IVA':600 '347':500");
    v << QStringLiteral("@0 %1 @5400 %1").arg(cab);
    for (int r = 1; r <= 13; ++r) {
        auto col = [&](int i) {
            return QStringLiteral("Descripcion%1%2:2940 Renta%1%2:540 Iva%1%2:540 347%1%2:440").arg(lado).arg(i);
        };
        QString l = QStringLiteral("@0 ") + col(r);
        // Row 7 is the last with a right-hand block, concept 20; row 8 would need concept 21.
        if (r + 13 <= 20)
            l += QStringLiteral(" @5400 ") + col(r + 13);
        v << l;
    }
    return v;
}

const QString kDomicilio =
    QStringLiteral("'Domicilio' Siglas:400 Domicilio:3400 Numero:500 Escalera:400 Piso:400 Puerta:400");

// The field names must match columns of the section's table, apart from those starting with "v",
// which completar adds to the rows. A name that matches nothing raises no error here: its field
// just stays empty.
QList<Diseno> disenos() {
    QList<Diseno> d;
    // PrepararSubFicha colours the headings Tit1 to Tit4 of this card and Tit1 to Tit3 of the
    // partners' card by number, so a heading added to either also needs its count raised there.
    d.append({0, "FContribuyentes", "Contribuyente", {
        "'  N.I.F.' Nif:1300",
        "#' Datos Identificativos'",
        "'Primer Apellido / R. Social' Apellido1:5000",
        "'Segundo Apellido' Apellido2:2500 'Nombre' Nombre:2500",
        "'Fecha de validez del NIF' FechaValidezNIF:1300",
        kDomicilio,
        "CodigoPostal:700 Poblacion:4000",
        "Provincia:3000 'Código Población' CodigoPoblacion:800",
        "'Teléfono' Telefono:1400 'Móvil' Movil:1400 'Fax' Fax:1400",
        "'E-mail' Email:5000",
        "#' Datos Administrativos'",
        "'Administración' CodigoAdministracion:700 AdministracionHacienda:2500 'Cód. Adm. IGIC' "
        "CodigoAdministracionIGIC:700",
        "'Delegación' DelegacionHacienda:2000 'Mensual' IVAMensual:500",
        "'Banco' BancoIBAN:600 BancoEntidad:600 BancoOficina:600 BancoDC:400 BancoCuenta:1200 "
        "'Préstamo vivienda' PagoHipoteca:900",
        "#' Otros Datos'",
        "'Iva 4ºTrimestre' vIvaTrimestre4:1500 'Sociedad Civil' SociedadCivil:500 'Domicilia Pago' DomiciliaPago:500",
        "'Persona Contacto' PersonaContacto:4000 'Teléfono' TelefonoContacto:1200",
        "'Letras Etiqueta' LetrasEtiqueta:700 'Cuenta Corriente Tributaria' CuentaCorrienteTributaria:500",
        "'Observaciones' Observaciones*",
        "#' Notas'",
        "Notas*"}});
    d.append({1, "FSocios", "Socios", {
        "'  N.I.F.' Nif:1300 vNom:6000",
        "#' Datos Identificativos'",
        kDomicilio,
        "CodigoPostal:700 Poblacion:3200 Provincia:2800",
        "'Teléfono' Telefono:1400 'Fax' Fax:1400 'Código Población' CodigoPoblacion:800",
        "'Email' Email:5000",
        "#' Porcentaje de Participación'",
        "'1r Trimestre' PorcentajeParticipacion1T$:800 '2º Trimestre' PorcentajeParticipacion2T$:800 "
        "'3º Trimestre' PorcentajeParticipacion3T$:800 '4º Trimestre' PorcentajeParticipacion4T$:800",
        "#' Datos Administrativos'",
        "'Administración' CodigoAdministracion:700 AdministracionHacienda:2500 'Letras Etiqueta' LetrasEtiqueta:700",
        "'Delegación' DelegacionHacienda:2000",
        "'Préstamo vivienda' PagoHipoteca:900",
        "'Banco' BancoIBAN:600 BancoEntidad:600 BancoOficina:600 BancoDC:400 BancoCuenta:1200"}});
    {
        QStringList l{
            "'Epígrafe' Epigrafe:900 Descripcion:6000",
            "#' Datos Identificativos'",
            "'Domicilio' Domicilio:5000",
            "'Código Postal' CodigoPostal:700 'Población' Poblacion:3000 'Provincia' Provincia:2200"};
        // The side labels have a fixed width of 2300, so their fields line up at 6600 + 2300 =
        // 8900 whatever the length of the text.
        l << cuadroModulos({"'Indices Correctores'", "'Especial':2300 IndiceEspecial$:900",
                            "'Días temp. anterior':2300 DiasTemporada~:900", "'Por exceso':2300 Exceso$:900",
                            "'Pequeña dimensión':2300 IndicePequeñaDimension$:900",
                            "'Temporada':2300 IndiceTemporada$:900",
                            "'Inicio actividad':2300 IndiceInicioActividad$:900"});
        l << "'Rdto. Neto Previo' RendimientoPrevio$:1300"
          << "#' Rendimiento Neto Minorado'"
          << "'Empleados año anterior' PersonasEjercicioAnterior$:900 'Empleo' IncentivosEmpleo$:1200 "
             "'Inversión' IncentivosInversion$:1200";
        l << cuadroTrimestres({{"Días", "DiasTrimestre"}, {"Rdto. neto", "NetoTrimestre"},
                               {"Cuota", "CuotaTrimestre"}});
        d.append({2, "FModEmp", "Módulos Empresariales", l});
    }
    {
        QStringList l{
            "'Epígrafe' Epigrafe:900 Descripcion:6000",
            "#' Datos Identificativos'",
            "'Domicilio' Domicilio:5000",
            "'Código Postal' CodigoPostal:700 'Población' Poblacion:3000 'Provincia' Provincia:2200",
            "'Rdto. Neto ejercicio anterior' NetoAnterior$:1300 'Jóvenes' IndiceJovenes$:900",
            "#' Actividad Agrícola'"};
        l << cuadroTrimestres({{"Ingresos", "IngresosTrimestre"}, {"Tipo 2%", "Tipo2Trimestre"},
                               {"Red. jóvenes", "ReduccionJoven"}, {"Retención", "RetencionTrimestre"},
                               {"Cuota", "CuotaTrimestre"}});
        d.append({3, "FModAgr", "Módulos Agrarios", l});
    }
    {
        QStringList l{
            "'Tipo de Actividad' vTipoActividad:3000",
            "#'Datos Identificativos'",
            "'Epígrafe' Epigrafe:900 Descripcion:6000",
            "'Domicilio' Domicilio:5000",
            "'Código Postal' CodigoPostal:700 'Población' Poblacion:3000",
            "'Provincia' Provincia:3000",
            "'Régimen' vRegimen:3000 '% Gastos' CoeficienteGastos$:900",
            "#'Actividad en Empresarial o Profesional'"};
        l << cuadroTrimestres({{"Ingresos", "IngresoTrimestre"}, {"Gastos", "GastosTrimestre"},
                               {"Coef. Gastos", "ImpCoefGasTrim"}, {"Diferencia", "DifereEmpreTrim"},
                               {"Importe", "ImporteTrimestre"}, {"Retención", "RetencionTrimestre"},
                               {"Cuota", "CuotaTrimestre"}});
        l << "#'Actividad Agrícola, Ganadera, Forestal o Pesquera'";
        l << cuadroTrimestres({{"Ingresos", "AgrariasIngresoTrimestre"}, {"Importe", "AgrariasImporteTrimestre"},
                               {"Retención", "AgrariasRetencionTrimestre"}, {"Cuota", "AgrariasCuotaTrimestre"}});
        d.append({4, "FActDir", "Actividades Directas", l});
    }
    {
        QStringList l{
            "'Tipo de Actividad' vTipoActividad:3000",
            "'Epígrafe' Epigrafe:900 Descripcion:6000",
            "'Domicilio' Domicilio:5000",
            "'Código Postal' CodigoPostal:700 'Población' Poblacion:3000 'Provincia' Provincia:2200",
            "'Régimen' vRegimen:2600 '% Mínimo' PorcentajeMinimo$:700 '% Trimestre' PorcentajeTrimestre$:700 "
            "'Act. principal' ActividadPrincipal:500",
            "'Indice act. agrícola' IndiceAgricola$:900 'Ind. temporada' IndiceTemporada$:900 "
            "'Días temporada' DiasTemporada~:700"};
        l << cuadroModulos();
        l << "'Rdto. Neto Previo' RendimientoPrevio$:1300";
        l << cuadroTrimestres({{"Loterías", "LoteriaTrimestre"}, {"Ingresos", "IngresosTrimestre"},
                               {"Días", "DiasTrimestre"}, {"Cuota", "CuotaTrimestre"}});
        // Sections 5 and 10 share the same lines; a change to this block alters both cards.
        d.append({5, "FIva", "I.V.A.", l});
        d.append({10, "FIGIC", "I.G.I.C.", l});
    }
    d.append({6, "FCliPro", "Clientes - Proveedores", {
        "'  N.I.F.' Nif:1300 Nombre:5000",
        "#' Datos Identificativos'",
        "'Domicilio' Siglas:400 Domicilio:2600 Numero:500 Escalera:400 Piso:400 Puerta:400 'Teléfono' Telefono:1100 "
        "'Fax' Fax:1100",
        "CodigoPostal:700 Poblacion:2800 Provincia:2200 'Email' Email:2200",
        "'Nif representante' NifRepresentante:1300 'Código País' CodigoPais:500",
        "'Vol. Compras' VolumenCompras$:1200 'Vol. Ventas' VolumenVentas$:1200 'P. Mediante' PagosMediante:500 "
        "'% IVA' PorcentajeIVA$:600 'Mod.347' Baja:500",
        "'Imp. metálico' ImporteMetalico$:1200 'T.inmuebles' ImporteInmueble$:1200 '%Rcgo.Eq.' PorcentajeRecargo$:600",
        "#' Arrendamiento Local'",
        "'Situación' CodigoSituacion:500",
        "'Domicilio' ArrendadoSiglas:400 ArrendadoDomicilio:2800 TipoNumero:500 ArrendadoNumero:500 Calificacion:500 "
        "Bloque:500 Portal:500 ArrendadoEscalera:400 ArrendadoPiso:400 ArrendadoPuerta:400",
        "ArrendadoCodigoPostal:700 ArrendadoPoblacion:2800 ArrendadoProvincia:2200 CodigoMunicipio:700",
        "ComplementoDom:6000",
        "'Ref. Catastral' ReferenciaCatastral:2500",
        "'Ingresos' ArrendadoIngresos$:1200 'Retención' ArrendadoRetencion$:1200",
        "'Gastos' ArrendadoGastos$:1200 'Alquiler' ArrendadoAlquiler$:1200"}});
    {
        QStringList l{"#' Ventas o Ingresos'"};
        l << cuadroConceptos(QStringLiteral("Ingreso"));
        l << "#' Compras o Gastos'";
        l << cuadroConceptos(QStringLiteral("Gasto"));
        d.append({7, "FConceptos", "Conceptos", l});
    }
    {
        // Twelve lines for the left half, set beside thirteen on the right: a heading and the
        // twelve months.
        const QStringList izquierda{
            "'Nº de anotación' NumeroAnotacion:900 'Valor de compra' ValorCompra$:1200",
            "'Base imponible' BaseImponible$:1200 '%IVA' IVA$:500 'Cuota Iva' CuotaIva$:1100",
            "'Fecha de compra' FechaCompra!:1000 'Serie' SerieFacturaCompra:400 'Nº factura' NumeroFacturaCompra:900",
            "'Tipo' TipoAmortizacion:400 'Fecha fin amort.' FechaFinAmortizacion!:1000 'Fecha utili.' "
            "FechaUtilizacion!:1000",
            "'Método' Metodo:1500",
            "'% Amortización' PorcentajeAmortizacion$:800 'Años' Años~:500",
            "'Valor residual' ValorResidual$:1200 'Amort. años anteriores' AmortizacionAntes$:1200",
            "'Amort. ejercicio' AmortizacionAnual$:1200 'Valor actual' AmortizacionTotal$:1200",
            "'Amort. máxima' AmortizacionFiscal$:1200 'Amortización mínima' AmortizacionMinima$:1200",
            "'Fecha de baja' FechaBaja!:1000 'Causa' CausaBaja:1500",
            "'Motivo' MotivoBaja:4000",
            "'Fecha de venta' FechaVenta!:1000 'Serie' SerieFacturaVenta:400 'Nº factura' NumeroFacturaVenta:900"};
        // The first text is the printed label, the second the end of the column name, so the
        // second must follow the table's spelling: "Enero" binds ImporteEnero.
        const char* meses[][2] = {{"Enero", "Enero"},       {"Febreo", "Febrero"},      {"Marzo", "Marzo"},
                                  {"Abril", "Abril"},       {"Mayo", "Mayo"},           {"Junio", "Junio"},
                                  {"Julio", "Julio"},       {"Agosto", "Agosto"},       {"Setiembre", "Setiembre"},
                                  {"Octubre", "Octubre"},   {"Noviembre", "Noviembre"}, {"Diciembre", "Diciembre"}};
        QStringList l{
            "'Clase' TipoInmovilizado:2000",
            "'Descripción' Descripcion:6000",
            "'Identificador' Observaciones:6000",
            "'NIF Proveedor' NifProveedor:1300 NombreProveedor:5000",
            "'Tipo bien' TipoBien:1500",
            "'Tipo actividad' vTipoActividad:2400 'Epígrafe' Epigrafe:800 'País' CodigoPais:400 'Tipo Id.' "
            "TipoIdentificacion:400"};
        // Row 0 carries the heading of the right half and row i the month i - 1 of the array. Row
        // 12 has no left text, but its @8100 still puts December in the right column.
        for (int i = 0; i <= 12; ++i) {
            QString linea = i < izquierda.size() ? izquierda[i] : QString();
            linea += QStringLiteral(" @8100 ");
            linea += i == 0 ? QStringLiteral("'Desglose Amortización':2600")
                            : QStringLiteral("'%1':1200 Importe%2$:1300").arg(meses[i - 1][0], meses[i - 1][1]);
            l << linea;
        }
        d.append({8, "FBienes", "Bienes de Inversión", l});
    }
    d.append({11, "FRepresentantes", "Representantes", {
        "'  N.I.F.' Nif:1300 vNom:6000",
        kDomicilio,
        "CodigoPostal:700 Poblacion:3000 Provincia:2400 'Cód. Población' CodigoPoblacion:700",
        "'Teléfono' Telefono:1300 'Fax' Fax:1300 'Fecha Poder' FechaPoder!:1000",
        "'Clase' vClase:2500 'Notaría' Notaria:4000",
        "'Email' Email:5000"}});
    return d;
}

// The layouts are built on the first call and never changed afterwards, so the returned pointer
// stays valid for the rest of the run. Null means the section has no report, as with 9.
const Diseno* disenoDe(int seccion) {
    static const QList<Diseno> todos = disenos();
    for (const Diseno& d : todos)
        if (d.seccion == seccion)
            return &d;
    return nullptr;
}

// State carried from line to line within one detail: the usable width, the top of the next line,
// and the counters that give headings (Tit1, Tit2) and labels (Lb1, Lb2) distinct names.
struct Cursor {
    int ancho = 0;
    int y = 60;
    int titulos = 0;
    int etiquetas = 0;
};

// Estimates the width from the number of characters, not from font metrics: "Nombre" gives 6 * 95
// + 120 = 690.
int anchoEtiqueta(const QString& texto) { return static_cast<int>(texto.size()) * 95 + 120; }

// Places one layout line from left to right and moves c.y below it. For 'Segundo Apellido'
// Apellido2:2500 'Nombre' Nombre:2500 the label takes 0 to 2200, the field starts at 2200, the
// second label at 2200 + 2500 + 60 = 4760 and its field at 4760 + 690 = 5450.
void ponerLinea(Section& det, Cursor& c, const QString& texto) {
    // Groups: 1 the label text, 2 its width, 3 a position, 4 a field. The bare-word branch has to
    // stay last, or it would swallow the quoted labels and the @ marks; a quoted label may contain
    // spaces.
    static const QRegularExpression kPieza(QStringLiteral(R"('([^']*)'(?::(\d+))?|@(\d+)|(\S+))"));
    const QString t = texto.trimmed();
    if (t.startsWith(QLatin1String("#'"))) {
        // Takes what lies between the opening quote and the last one, a leading space included.
        const QString rotulo = t.mid(2, t.lastIndexOf(u'\'') - 2);
        det.addLabel(QStringLiteral("Tit%1").arg(++c.titulos), rotulo, {0, c.y + 40, c.ancho, 250}).setBold(true);
        c.y += 350;
        return;
    }
    // A negative x means that nothing has set a position yet, which differs from an explicit @0.
    int x = -1;
    bool primera = true;
    for (auto it = kPieza.globalMatch(t); it.hasNext();) {
        const auto m = it.next();
        if (m.capturedLength(3) > 0) {
            x = m.captured(3).toInt();
            continue;
        }
        // Tests where the group starts rather than its length, because the empty label '' has
        // length 0 and must still count as a label.
        if (m.capturedStart(1) >= 0 && m.captured(0).startsWith(u'\'')) {
            const QString rotulo = m.captured(1);
            int w = m.capturedLength(2) > 0 ? m.captured(2).toInt() : anchoEtiqueta(rotulo);
            if (x < 0) {
                x = 0;
                // Only a line's opening label without its own width is widened to the label
                // column, so short ones such as 'Fax' still leave the fields aligned at 2200.
                // After @0 the x is already set and this does not apply.
                if (primera && m.capturedLength(2) == 0)
                    w = std::max(w, kColumnaEtiqueta);
            }
            if (!rotulo.isEmpty())
                det.addLabel(QStringLiteral("Lb%1").arg(++c.etiquetas), rotulo, {x, c.y, w, 250})
                    .setForeColor(QColor(64, 64, 64));
            x += w;
            primera = false;
            continue;
        }
        QString campo = m.captured(4);
        int w = 1400;
        // The width is cut off before the suffix is looked for, since the suffix stands in front
        // of the colon: "IVA$:500" becomes width 500 and "IVA$", then "IVA" and $. A field without
        // a width gets 1400.
        if (const int dos = static_cast<int>(campo.lastIndexOf(u':')); dos > 0) {
            w = campo.mid(dos + 1).toInt();
            campo.truncate(dos);
        }
        QChar sufijo;
        if (campo.endsWith(u'$') || campo.endsWith(u'~') || campo.endsWith(u'!') || campo.endsWith(u'*')) {
            sufijo = campo.back();
            campo.chop(1);
        }
        // A line that opens with a field, such as "CodigoPostal:700 Poblacion:4000", starts in the
        // field column, under the fields of the lines above.
        if (x < 0)
            x = kColumnaEtiqueta;
        // Replaces whatever width was read, so the field reaches the right edge; nothing can
        // follow it on the line.
        if (sufijo == u'*')
            w = c.ancho - x;
        QString nombre = campo;
        // Control names must differ within the section, so a column used a second time becomes
        // Name_2, then Name_3. The binding keeps the plain column name.
        for (int n = 2; det.findControl(nombre); ++n)
            nombre = QStringLiteral("%1_%2").arg(campo).arg(n);
        // A ~ field gets no format; it is only aligned to the right, like an amount.
        const QString formato = sufijo == u'$' ? QStringLiteral("#,##0.00")
                                : sufijo == u'!' ? QStringLiteral("dd-mm-yyyy")
                                                 : QString();
        auto& f = det.addField(nombre, campo, {x, c.y, w, 250}, formato);
        if (sufijo == u'$' || sufijo == u'~')
            f.setAlignment(Alignment::Right);
        if (sufijo == u'*')
            f.setCanGrow(true);
        x += w + kHueco;
        primera = false;
    }
    c.y += kAltoLinea;
}

// Builds the empty report: page header, detail and common footer. The captions of LbEjer, LbCodigo
// and LbEmpresa are filled in by PrepararSubFicha, which finds them by name, and FormatearInforme
// colours by name as well, so renaming a control here means changing both.
std::unique_ptr<Report> crearInforme(const Diseno& d) {
    auto r = std::make_unique<Report>();
    const int ancho = r->paperTwips().width() - r->margins().left() - r->margins().right();

    Section& cab = r->pageHeader();
    cab.setHeight(1100);
    cab.addBox(QStringLiteral("Shape1"), {0, 0, ancho, 950});
    cab.addLabel(QStringLiteral("LbTitulo"), QString::fromUtf8(d.titulo), {120, 90, 4800, 400})
        .setFont({QStringLiteral("Arial"), 14, true});
    cab.addLabel(d.seccion == 7 ? QStringLiteral("Etiqueta122") : QStringLiteral("Etiqueta4"),
                 QStringLiteral("Listado Ficha Contribuyentes - QOR"), {ancho - 4200, 90, 4080, 250})
        .setAlignment(Alignment::Right)
        .setFontSize(7);
    cab.addLabel(QStringLiteral("LbEjer"), QStringLiteral("Ejercicio 200X"), {ancho - 4200, 380, 4080, 300})
        .setAlignment(Alignment::Right)
        .setBold(true);
    cab.addLabel(QStringLiteral("LbCodigo"), QString(), {120, 580, 8000, 300}).setBold(true);

    Section& det = r->detail();
    if (d.seccion == 7)
        det.setName(QStringLiteral("Detalles"));
    Cursor c;
    c.ancho = ancho;
    for (const QString& l : d.lineas)
        ponerLinea(det, c, l);
    // Closes the record with a rule 60 below the last line. The height can only be set now, once
    // c.y has passed over the layout lines; the 180 leaves 120 between the rule and the next
    // record.
    det.addLine(QStringLiteral("Linea1"), {0, c.y + 60, ancho, 0}).setBorderColor(Qt::gray);
    det.setHeight(c.y + 180);

    PonerPieComun(*r);
    return r;
}

// Column of a row by name, without regard to case (as the databases name them).
QVariant columna(const QVariantMap& fila, const QString& nombre) {
    // An exact match is tried first, which is quick and also wins when two names differ only in
    // case. Only after that are the keys compared one by one. A missing column gives an invalid
    // QVariant, which callers read as empty text.
    auto it = fila.constFind(nombre);
    if (it != fila.cend())
        return *it;
    for (auto i = fila.cbegin(); i != fila.cend(); ++i)
        if (i.key().compare(nombre, Qt::CaseInsensitive) == 0)
            return i.value();
    return {};
}

// Gives "Apellido1 Apellido2, Nombre". The space and the comma are put in even when a part is
// empty, so a row without the second surname reads "X , Y".
QString nombreCompleto(const QVariantMap& f) {
    return columna(f, "Apellido1").toString().trimmed() + u' ' + columna(f, "Apellido2").toString().trimmed() +
           QStringLiteral(", ") + columna(f, "Nombre").toString().trimmed();
}

// The display texts and the order the section's query gives its rows.
FilasFicha completar(int seccion, FilasFicha filas) {
    auto lista = [](QVariantMap& f, const char* col, const char* nombreLista) {
        f.insert(QStringLiteral("v") + QString::fromLatin1(col),
                 SelectValToLista(QString::fromLatin1(nombreLista), columna(f, QString::fromLatin1(col))));
    };
    for (QVariantMap& f : filas) {
        switch (seccion) {
        case 0: lista(f, "IvaTrimestre4", "IVA4TRI"); break;
        // Section 4 and sections 5 and 10 all have a Regimen column but look it up in different
        // lists, REGIMEN here and REGIVA below.
        case 4: lista(f, "TipoActividad", "TIPOACTI"); lista(f, "Regimen", "REGIMEN"); break;
        case 5: case 10: lista(f, "TipoActividad", "TIPOACTI"); lista(f, "Regimen", "REGIVA"); break;
        case 8: lista(f, "TipoActividad", "TIPOACTI"); break;
        case 11: lista(f, "Clase", "CLASEREPRE"); f.insert(QStringLiteral("vNom"), nombreCompleto(f)); break;
        case 1:
            // A vNom that came with the rows is kept; the name is put together only when there is
            // none.
            if (!columna(f, "vNom").isValid())
                f.insert(QStringLiteral("vNom"), nombreCompleto(f));
            break;
        default: break;
        }
    }
    // Sections not named here keep the order in which their rows arrived.
    const char* orden = seccion == 4 || seccion == 5 || seccion == 10 ? "TipoActividad"
                        : seccion == 8                              ? "TipoInmovilizado"
                        : seccion == 11                             ? "Nif"
                                                                    : nullptr;
    // The sort is stable, so rows with the same key keep their incoming order. Keys compare as
    // text without regard to case: "10" comes before "2", and a row lacking the column comes
    // first. The key is the code, not the display text added above.
    if (orden)
        std::stable_sort(filas.begin(), filas.end(), [orden](const QVariantMap& a, const QVariantMap& b) {
            return columna(a, orden).toString().compare(columna(b, orden).toString(), Qt::CaseInsensitive) < 0;
        });
    return filas;
}

// Builds the data source from the fields in the detail, so it has to run after the controls exist
// and on rows that completar has already been through; otherwise the "v" fields would print empty.
// A column shown in two fields is listed once.
std::shared_ptr<report::RowList> origenDe(const Report& r, const FilasFicha& filas) {
    QStringList columnas;
    for (const auto& c : r.detail().controls())
        if (c->kind() == report::ControlKind::Field && !columnas.contains(c->dataField()))
            columnas << c->dataField();
    auto datos = std::make_shared<report::RowList>(columnas);
    for (const QVariantMap& f : filas) {
        QVariantList valores;
        // A column the row lacks still adds an empty value, which keeps the values in step with
        // the column list.
        for (const QString& col : columnas)
            valores << columna(f, col);
        datos->add(valores);
    }
    return datos;
}

// Each helper below skips, one by one, the sections and controls a report lacks.
report::Control* control(Report& r, const QString& seccion, const QString& nombre) {
    Section* s = r.findSection(seccion);
    return s ? s->findControl(nombre) : nullptr;
}

// The names are literals in UTF-8. A name without a control is passed over, so one list can serve
// reports with different layouts.
template <typename F>
void aplicar(Report& r, const QString& seccion, std::initializer_list<const char*> nombres, F&& f) {
    for (const char* n : nombres)
        if (report::Control* c = control(r, seccion, QString::fromUtf8(n)))
            f(*c);
}

}  // namespace

bool SeccionConInforme(int seccion) { return disenoDe(seccion) != nullptr; }

// The firm's name is left blank here; whoever prepares the report sets the caption of LbEmpresa
// afterwards. The box and the label both keep to the printable width: 2400 + ancho - 2520 ends 120
// short of the right edge.
void PonerPieComun(Report& r) {
    const int ancho = r.paperTwips().width() - r.margins().left() - r.margins().right();
    Section& pie = r.pageFooter();
    pie.setHeight(420);
    pie.addBox(QStringLiteral("Forma1"), {0, 60, ancho, 320});
    pie.addLabel(QStringLiteral("Etiqueta7"), QStringLiteral("%D"), {120, 100, 1800, 250});
    pie.addLabel(QStringLiteral("LbEmpresa"), QString(), {2400, 100, ancho - 2520, 250})
        .setAlignment(Alignment::Right)
        .setBold(true);
}

// Gives the theme colours by control name. Of the names listed, crearInforme lays out only the
// title, Etiqueta4 or Etiqueta122, the year, the code, Shape1 and the footer controls; the rest
// are skipped for its reports. Some spellings differ in case from those used at creation
// ("lbtitulo" for LbTitulo), so the styling depends on a lookup that ignores case.
void FormatearInforme(Report& r) {
    using namespace tesmira::shell;
    const QString pagina = QStringLiteral("pagina");
    aplicar(r, pagina, {"lbtitulo"}, [](report::Control& c) {
        c.setBorderStyle(BorderStyle::None).setBackStyle(BackStyle::Opaque).setBackColor(ColorResalte)
            .setForeColor(ColorTexto3).setAlignment(Alignment::Center);
    });
    aplicar(r, pagina, {"Etiqueta4", "Etiqueta122", "Etiqueta5"},
            [](report::Control& c) { c.setForeColor(ColorResalte); });
    aplicar(r, pagina, {"lbEjer"},
            [](report::Control& c) { c.setBorderStyle(BorderStyle::None).setForeColor(ColorFondo4); });
    aplicar(r, pagina, {"lbcodigo", "LbNombre", "LbNif"}, [](report::Control& c) {
        c.setBackStyle(BackStyle::Opaque).setBackColor(ColorFondo2).setForeColor(ColorTexto2);
    });
    aplicar(r, pagina, {"Shape1"},
            [](report::Control& c) { c.setBackStyle(BackStyle::Opaque).setBackColor(ColorFondo2); });
    aplicar(r, pagina, {"Forma5"}, [](report::Control& c) { c.setBorderColor(ColorResalte); });
    aplicar(r, pagina, {"Label1", "Label2", "Label3", "Label4", "Label5", "Label6", "Label7", "Label8"},
            [](report::Control& c) {
                c.setBackStyle(BackStyle::Opaque).setBackColor(ColorFondo3).setForeColor(ColorTexto2)
                    .setBorderColor(ColorFondo);
            });
    aplicar(r, pagina, {"Etiqueta13", "lbAct"}, [](report::Control& c) {
        c.setBorderStyle(BorderStyle::Solid).setBorderColor(ColorFondo3).setBackStyle(BackStyle::Opaque)
            .setBackColor(ColorFondo3).setForeColor(ColorTexto2);
    });
    aplicar(r, QStringLiteral("detalle"), {"Forma2", "Forma3", "Forma4", "Forma5", "Forma6", "Forma7", "Forma8"},
            [](report::Control& c) { c.setBorderColor(ColorResalte); });
    aplicar(r, QStringLiteral("piepagina"), {"frame1", "forma1"}, [](report::Control& c) {
        c.setBackStyle(BackStyle::Opaque).setBackColor(ColorFondo4).setBorderStyle(BorderStyle::None);
    });
    aplicar(r, QStringLiteral("piepagina"), {"lbEmpresa", "Etiqueta9", "Etiqueta7", "Etiqueta8", "Etiqueta10"},
            [](report::Control& c) { c.setForeColor(ColorTexto3); });
    aplicar(r, QStringLiteral("sección3"), {"forma1"},
            [](report::Control& c) { c.setBackStyle(BackStyle::Opaque).setBackColor(ColorFondo4); });
}

// Sets the preview's size and, on a screen higher than 8000 twips, centres it and then shifts it
// by the offsets. On a screen of 28800 by 16200 with ancho false and no offsets: height 15400,
// width 13000, left (28800 - 13000) / 2 = 7900, top 400.
void AjustarVentanaInforme(Report& r, int offsetArriba, int offsetIzquierda, bool ancho) {
    const QSize pantalla = ui::tamanoPantallaTwips();
    report::PreviewPlacement& p = r.previewPlacement();
    p.maximized = false;
    p.height = pantalla.height() - 800;
    p.width = ancho ? 18000 : 13000;
    // On a low screen the window keeps its place; only its size changes.
    if (pantalla.height() > 8000) {
        p.left = (pantalla.width() - p.width) / 2 + offsetIzquierda;
        p.top = (pantalla.height() - p.height) / 2 + offsetArriba;
    }
}

// Only the preview path in ListarSubFicha calls this; a direct printout goes without export
// formats.
void AgregarFormatosExportacion(Report& r) {
    r.addExportFormat({QStringLiteral("RptXls"), QStringLiteral("Documento Excel (*.xlsx)"), QStringLiteral("*.xlsx"),
                       report::ExportKind::Spreadsheet});
    r.addExportFormat({QStringLiteral("RptDoc"), QStringLiteral("Documento Word (*.doc)"), QStringLiteral("*.DOC"),
                       report::ExportKind::Text});
}

// Returns null for a section without a layout, and otherwise a finished report that the caller
// owns. An empty filas still gives a report, with a data source that has no rows.
std::unique_ptr<Report> PrepararSubFicha(int seccion, const QString& codigo, const QString& titulo,
                                         const FilasFicha& filas, const QString& nombreEmpresa) {
    const Diseno* d = disenoDe(seccion);
    if (!d)
        return nullptr;
    auto r = crearInforme(*d);
    r->setTag(QString::fromLatin1(d->informe));
    // The order matters: origenDe reads the fields crearInforme has just placed, and completar
    // must have added the "v" columns by then.
    r->setDataSource(origenDe(*r, completar(seccion, filas)));

    Section& cab = r->pageHeader();
    // control() is used without a null check, since crearInforme and PonerPieComun have put these
    // three names in place for the layouts here.
    cab.control(QStringLiteral("LbEjer")).setCaption(QStringLiteral("Ejercicio  %1").arg(shell::kEjercicio));
    // The taxpayer's own card shows just the code, because the name is among its fields. The other
    // sections show titulo, which Ficha passes as code, dash and name.
    cab.control(QStringLiteral("LbCodigo"))
        .setCaption(seccion == 0 ? QStringLiteral("  Código  ") + codigo : QStringLiteral("Código  ") + titulo);
    r->pageFooter().control(QStringLiteral("LbEmpresa")).setCaption(nombreEmpresa);
    // Takes the text from the heading already placed, so the two cannot differ: section 1 gives
    // "Ficha - Socios".
    r->setTitle(QStringLiteral("Ficha - ") + cab.control(QStringLiteral("LbTitulo")).caption());

    // Runs before the headings below are coloured, so their colours are set last.
    FormatearInforme(*r);
    // The group headings of the taxpayer and partner cards stand out.
    const int titulos = seccion == 0 ? 4 : seccion == 1 ? 3 : 0;
    for (int i = 1; i <= titulos; ++i)
        if (report::Control* t = r->detail().findControl(QStringLiteral("Tit%1").arg(i)))
            t->setBackStyle(BackStyle::Opaque).setBackColor(shell::ColorFondo3).setBorderStyle(BorderStyle::Solid)
                .setBorderColor(shell::ColorFondo3).setForeColor(shell::ColorTexto2);
    return r;
}

// Prepares one section's report and then previews or prints it. A section without a report returns
// at once and without a message. The filas come from the caller; no database is read here.
void ListarSubFicha(int seccion, const QString& codigo, const QString& titulo, bool dialogoImpresora,
                    bool vistaPrevia, const FilasFicha& filas, const QString& nombreEmpresa, QPrinter* impresora,
                    QWidget* padre) {
    if (!SeccionConInforme(seccion))
        return;
    const QString modulo = QStringLiteral("Rutinas Impreso");
    const QString rutina = QStringLiteral("ListarSubFicha()");
    std::unique_ptr<Report> r;
    // Building and output are two separate steps, so the printing step works on the report already
    // built and does not prepare it again. A result other than kHecho ends here, which also
    // guarantees that r is set when the second step uses it.
    if (shell::Reintentando(modulo, rutina, std::nullopt, [&] {
            r = PrepararSubFicha(seccion, codigo, titulo, filas, nombreEmpresa);
        }) != shell::kHecho)
        return;
    shell::Reintentando(modulo, rutina, std::nullopt, [&] {
        // The preview takes precedence: dialogoImpresora and impresora are then ignored. Export
        // formats and window placement are set before show(). Without a preview, a null impresora
        // selects the printOut that takes no printer.
        if (vistaPrevia) {
            AgregarFormatosExportacion(*r);
            AjustarVentanaInforme(*r, 0, 0, false);
            r->show(padre);
        } else if (impresora) {
            r->printOut(*impresora, dialogoImpresora, padre);
        } else {
            r->printOut(dialogoImpresora, padre);
        }
    });
}

}  // namespace tesmira::mnt
