#include "activities/terceros.h"

#include <QFrame>
#include <QLabel>
#include <QLineEdit>

#include "activities/ventana_actividad.h"
#include "maintenance/carpetas_mnt.h"
#include "maintenance/consultas.h"
#include "platform/ui/cursor_espera.h"
#include "platform/ui/dialogos.h"
#include "platform/ui/twips.h"
#include "shell/correo.h"
#include "shell/errores.h"
#include "shell/temas.h"
#include "shell/utilidades.h"

namespace tesmira::act {

namespace {

// Positions are in twips. Row n starts at 1250 + n × 345, so row 14 is at 6080, and fields 300
// high leave 45 free between rows.
constexpr int kFila = 345;
constexpr int kY0 = 1250;
constexpr int kTitulo = 1700;  // caption width of the first column
int fila(int n) { return kY0 + n * kFila; }

void pintar(QLabel* l, const QColor& fondo, const QColor& texto) {
    // A label doesn't fill its own background by default, so without this the Window colour set
    // below would not show.
    l->setAutoFillBackground(true);
    QPalette p = l->palette();
    p.setColor(QPalette::Window, fondo);
    p.setColor(QPalette::WindowText, texto);
    l->setPalette(p);
}

}  // namespace

// ---- VentanaTercero

VentanaTercero::VentanaTercero(const QString& nombre, const RasgosTercero& rasgos, const mnt::DisenoMnt& diseno,
                               QWidget* padre)
    : VentanaMnt(nombre, padre, diseno), rasgos_(rasgos) {}

// Places a caption and its field as one unit. With x 120 and a caption column of 1700, the caption
// runs from 120 to 1760 and the field starts at 1820, which leaves a gap of 60. The caption sits
// 15 lower than the field to line up with its text.
void VentanaTercero::campo(int i, const QString& titulo, int x, int y, int anchoTitulo, int ancho) {
    // When the window has no control i, the caption is left out too, so no title stands alone.
    if (!Cmp(i)) return;
    if (!titulo.isEmpty()) etiqueta(this, QStringLiteral("LbTit_%1").arg(i), titulo, x, y + 15, anchoTitulo - 60);
    colocarCampo(i, x + anchoTitulo, y, ancho, 300);
}

// The seven address fields must have consecutive indexes starting at sigla: Socios passes 6 and
// takes 6 to 12, Perceptores passes 2 and takes 2 to 8. The first three go on the row at y1 and
// the other four on the row at y2.
void VentanaTercero::domicilio(int sigla, int y1, int y2) {
    campo(sigla, QStringLiteral("Sigla"), 120, y1, kTitulo, 500);
    campo(sigla + 1, QStringLiteral("Domicilio"), 2600, y1, 900, 5000);
    campo(sigla + 2, QStringLiteral("Número"), 8700, y1, 800, 700);
    campo(sigla + 3, QStringLiteral("Escalera"), 120, y2, kTitulo, 500);
    campo(sigla + 4, QStringLiteral("Piso"), 2600, y2, 500, 500);
    campo(sigla + 5, QStringLiteral("Puerta"), 3900, y2, 700, 500);
    campo(sigla + 6, QStringLiteral("Código postal"), 5400, y2, 1200, 800);
}

void VentanaTercero::Cmp_GotFocus(int i) {
    VentanaMnt::Cmp_GotFocus(i);
    // Remembers the NIF as it was on entering field 0, so that Cmp_KeyDown can tell a changed NIF
    // from one merely passed over with Enter.
    if (i == 0) nifEntrada_ = texto(0).trimmed();
}

// Handles Enter on NIF fields and F4 on the e-mail field before the base class sees the key.
// Setting tecla to 0 marks the key as used, and those paths return without calling the base.
void VentanaTercero::Cmp_KeyDown(int i, int& tecla, Qt::KeyboardModifiers mods) {
    // The keypad's Enter arrives with KeypadModifier, which says nothing about Shift, Ctrl or Alt,
    // so it is dropped before the modifiers are compared.
    const Qt::KeyboardModifiers m = mods & ~Qt::KeypadModifier;
    const bool intro = (tecla == Qt::Key_Return || tecla == Qt::Key_Enter) && !(m & Qt::ShiftModifier);
    // Other NIF fields named by esNifSinConsulta are validated as well, but only field 0 is
    // searched for duplicates.
    if (intro && (i == 0 || esNifSinConsulta(i))) {
        QString nif = texto(i);
        ponerTexto(i, shell::ValidarDNI(nif));
        // Read back from the field, so the comparison and the search use the validated text and
        // not what was typed.
        const QString n = texto(i).trimmed();
        if (i == 0 && !n.isEmpty() && n != nifEntrada_ && ExisteNifContribuyente(n)) {
            ui::informar(QString::fromUtf8(rasgos_.duplicado));
            // With rechaza, as in Socios and Representantes, Enter is swallowed and the base never
            // acts on it. Otherwise the message is only a warning and the key goes on to the base
            // below.
            if (rasgos_.rechaza) {
                tecla = 0;
                return;
            }
        }
    }
    // Perceptores sets campoCorreo to -1, which matches no field and turns this shortcut off.
    // Requiring no modifier leaves combinations such as Alt+F4 to the base.
    if (tecla == Qt::Key_F4 && i == rasgos_.campoCorreo && m == Qt::NoModifier) {
        tecla = 0;
        shell::AbrirMailto(texto(i).trimmed(), QString(), QString(), QString(), QString());
        return;
    }
    VentanaMnt::Cmp_KeyDown(i, tecla, mods);
}

// Answers for windows that reject duplicates; those that only warn get false at once, without a
// search.
bool VentanaTercero::NifRepetido(const QString& nif) const {
    if (!rasgos_.rechaza) return false;
    // The method is const, but rs() and ExisteNifContribuyente are called through a non-const
    // pointer.
    auto* yo = const_cast<VentanaTercero*>(this);
    // Compared with the row as stored, so that a stored duplicate stays editable.
    QString guardado;
    // Without a current row guardado stays empty, so a blank NIF compares equal to it and is not
    // searched, while any other text is.
    if (db::Recordset* r = yo->rs(); r && !r->eof() && !r->bof())
        guardado = r->value(QStringLiteral("Nif")).toString().trimmed();
    if (nif.trimmed() == guardado) return false;
    return yo->ExisteNifContribuyente(nif.trimmed());
}

// ---- TablaConsulta

bool TablaConsulta::abrir(mnt::VentanaMnt& v, const QString& tabla) {
    // Without the year's database the result is false, which makes the AbrirFicheros of the
    // calling window fail as well.
    db::Database* bd = v.baseEjercicio();
    if (!bd) return false;
    // The opening runs inside Reintentando, and only kHecho counts as success; with any other
    // outcome the caller gets false. The lambda assigns rs_ directly, so a successful attempt
    // leaves the table ready for existe.
    return shell::Reintentando(v.Name(), QStringLiteral("AbrirFicheros%()"), tabla, [&] {
               rs_ = bd->openTable(tabla, QStringLiteral("Principal"));
           }) == shell::kHecho;
}

// A table that isn't open and a search that throws both answer false, so to the caller they look
// the same as a NIF not found. The search works on rs_, apart from the window's own recordset.
bool TablaConsulta::existe(const QString& codigo, const QString& nif) {
    if (!rs_.isOpen()) return false;
    try {
        return mnt::ExisteNif(codigo, nif, rs_);
    } catch (...) {
        return false;
    }
}

// Swallows every exception because destructors call it, and one escaping from there would end the
// program. It runs from Form_Unload and once more from the destructor, so it has to accept a
// second call.
void TablaConsulta::cerrar() {
    try {
        rs_.close();
    } catch (...) {
    }
}

// ---- Socios

Socios::Socios(QWidget* padre)
    : VentanaTercero(QStringLiteral("Socios"), {"Ya existe un socio con este DNI.", true, 5},
                     mnt::DisenoMnt{.imBrw = true}, padre) {
    // The traits passed above make a repeated NIF block the entry and make field 5 the e-mail that
    // F4 opens. Field indexes don't follow the order on screen, so fields are moved by changing
    // coordinates, not numbers.
    setWindowTitle(QStringLiteral("Socios"));
    AjustarPieActividad(*this, 12600, 7400);
    campo(0, QStringLiteral("N I F"), 120, fila(0), kTitulo, 1400);
    campo(42, QStringLiteral("Fecha de validez del NIF"), 3500, fila(0), 2200, 1300);
    campo(27, QStringLiteral("Letras Etiqueta"), 7300, fila(0), 1500, 800);
    // Created without a picture; alCargar sets it from the theme when the window loads.
    Img0 = new QLabel(this);
    Img0->setObjectName(QStringLiteral("Img_0"));
    ui::fijarGeometriaTwips(*Img0, 9750, fila(0) - 15, 330, 330);
    etiqueta(this, QStringLiteral("LbSoporte"), QStringLiteral("Número de soporte si es un NIE"), 10150, fila(0) + 15, 2400);
    campo(1, QStringLiteral("Primer apellido / Razón Social"), 120, fila(1), 2600, 5000);
    campo(2, QStringLiteral("Segundo apellido"), 120, fila(2), kTitulo, 3000);
    campo(3, QStringLiteral("Nombre"), 5200, fila(2), 900, 2300);
    campo(4, QStringLiteral("Teléfono"), 120, fila(3), kTitulo, 1800);
    campo(25, QStringLiteral("Fax"), 4000, fila(3), 600, 1800);
    campo(5, QStringLiteral("E-mail"), 6700, fila(3), 700, 4000);
    domicilio(6, fila(4), fila(5));
    campo(26, QStringLiteral("Cód. población"), 120, fila(6), kTitulo, 800);
    campo(13, QStringLiteral("Población"), 3200, fila(6), 900, 3600);
    campo(14, QStringLiteral("Provincia"), 8100, fila(6), 900, 2600);
    campo(28, QStringLiteral("IBAN"), 120, fila(7), kTitulo, 700);
    campo(15, QStringLiteral("Nº Cuenta Corriente"), 3000, fila(7), 1700, 700);
    // The account number is split over fields 15, 22, 23 and 24 under one caption, so these three
    // are placed without a title of their own. Field 15 ends at 5400 and the next starts at 5450,
    // and the same gap of 50 is kept between the rest.
    colocarCampo(22, 5450, fila(7), 700, 300);
    colocarCampo(23, 6200, fila(7), 450, 300);
    colocarCampo(24, 6700, fila(7), 1600, 300);
    campo(16, QStringLiteral("Código Admin."), 120, fila(8), kTitulo, 800);
    campo(17, QStringLiteral("Administración"), 3200, fila(8), 1300, 3000);
    campo(18, QStringLiteral("Delegación"), 7800, fila(8), 1000, 2400);
    campo(20, QStringLiteral("Préstamo adquisición vivienda"), 120, fila(9), 2700, 700);
    etiqueta(this, QStringLiteral("LbPorcentaje"), QStringLiteral("Porcentaje de participación :"), 120, fila(10) + 15, 3000);
    // The ordinals hold a character outside ASCII, hence fromUtf8 below. Quarter k goes to field
    // 29 + k at 120 + k × 2700, so the fourth is field 32 at 8220.
    const char* const trimestres[] = {"1r Trimestre", "2º Trimestre", "3r Trimestre", "4º Trimestre"};
    for (int k = 0; k < 4; ++k)
        campo(29 + k, QString::fromUtf8(trimestres[k]), 120 + k * 2700, fila(11), 1200, 900);
}

void Socios::alCargar() {
    Img0->setPixmap(shell::MenuConIconos::instancia().imagen(shell::ImagenTema::ImInfo));
}

bool Socios::ExisteNifContribuyente(const QString& nif) {
    try {
        // Uses the shared partners recordset when there is one. Otherwise the table is opened just
        // for this search, in a local recordset that goes away on return. As in
        // TablaConsulta::existe, an exception counts as not found.
        if (db::Recordset* socios = mnt::basesDatosMnt().rsSocios)
            return mnt::ExisteNif(codigoContribuyente(), nif, *socios);
        db::Database* apl = baseEjercicio();
        if (!apl) return false;
        db::Recordset rs = apl->openTable(QStringLiteral("Socios"));
        return mnt::ExisteNif(codigoContribuyente(), nif, rs);
    } catch (...) {
        return false;
    }
}

void Socios::ImBrw_Click(int i) {
    if (i == 16) {
        ui::CursorEspera espera;
        mnt::MostrarVentanaModal(QStringLiteral("TipoADMON"), this, {.tag = QStringLiteral("S")});
    } else if (i == 26 || i == 13) {
        // The code (26) and the town name (13) lead to the same municipality picker, which is told
        // the field it was called from.
        PickerMunicipio(*this, i, QStringLiteral("SOC"));
    }
}

// ---- Representantes

Representantes::Representantes(QWidget* padre)
    : VentanaTercero(QStringLiteral("Representantes"), {"Ya existe un representante con este Nif.", true, 5},
                     mnt::DisenoMnt{.imBrw = true}, padre) {
    // Like Socios, this window rejects a repeated NIF and has its e-mail in field 5, but the
    // indexes after the address differ: here the town code is 15 and the fax 16, against 26 and 25
    // there. ImBrw_Click depends on these numbers.
    setWindowTitle(QStringLiteral("Representantes"));
    AjustarPieActividad(*this, 12600, 6100);
    campo(0, QStringLiteral("N I F"), 120, fila(0), kTitulo, 1400);
    campo(17, QStringLiteral("Clase"), 3500, fila(0), 700, 3800);
    campo(1, QStringLiteral("1r.Apellido"), 120, fila(1), kTitulo, 3000);
    campo(2, QStringLiteral("2º Apellido"), 5200, fila(1), 1000, 3000);
    campo(3, QStringLiteral("Nombre"), 120, fila(2), kTitulo, 3000);
    campo(4, QStringLiteral("Teléfono"), 120, fila(3), kTitulo, 1800);
    campo(16, QStringLiteral("Fax"), 4000, fila(3), 600, 1800);
    campo(5, QStringLiteral("E-mail"), 6700, fila(3), 700, 4000);
    campo(18, QStringLiteral("Fecha Poder"), 120, fila(4), kTitulo, 1300);
    campo(19, QStringLiteral("Notaría"), 3500, fila(4), 800, 2300);
    domicilio(6, fila(5), fila(6));
    campo(15, QStringLiteral("Código Población"), 120, fila(7), kTitulo, 800);
    campo(13, QStringLiteral("Población"), 3200, fila(7), 900, 3600);
    campo(14, QStringLiteral("Provincia"), 8100, fila(7), 900, 2600);
}

// Keeps no table open between calls: each search passes the year's database and the taxpayer's
// code to ExisteRepresentante. Without that database no duplicate is reported.
bool Representantes::ExisteNifContribuyente(const QString& nif) {
    db::Database* apl = baseEjercicio();
    if (!apl) return false;
    return mnt::ExisteRepresentante(*apl, codigoContribuyente(), nif);
}

void Representantes::ImBrw_Click(int i) {
    if (i == 15 || i == 13) PickerMunicipio(*this, i, QStringLiteral("REP"));
}

// ---- Perceptores

namespace {
// Both the design passed to the base and AjustarPieActividad take this size, and the frame and
// section headings on the right derive their widths from it.
constexpr int kAnchoPerceptores = 17800;
constexpr int kAltoPerceptores = 8400;
}  // namespace

Perceptores::Perceptores(QWidget* padre)
    : VentanaTercero(QStringLiteral("Perceptores"), {"Ya existe un perceptor con este DNI.", false, -1},
                     mnt::DisenoMnt{.imBrw = true, .ancho = kAnchoPerceptores, .alto = kAltoPerceptores}, padre) {
    // The traits make a repeated NIF a warning only, so the same NIF can be entered again, and
    // give the window no e-mail field.
    setWindowTitle(QStringLiteral("Perceptores 190"));
    AjustarPieActividad(*this, kAnchoPerceptores, kAltoPerceptores);
    // Identity, address, key and amounts on the left.
    campo(0, QStringLiteral("N I F"), 120, fila(0), kTitulo, 1400);
    campo(1, QStringLiteral("Apellidos y nombre / Deno."), 3500, fila(0), 2100, 3700);
    domicilio(2, fila(1), fila(2));
    campo(9, QStringLiteral("Población"), 120, fila(3), kTitulo, 3600);
    campo(10, QStringLiteral("Provincia"), 6000, fila(3), 900, 2500);
    campo(11, QStringLiteral("Clave"), 120, fila(4), kTitulo, 400);
    campo(12, QStringLiteral("Subclave"), 2600, fila(4), 800, 500);
    campo(13, QStringLiteral("Ejercicio devolución"), 4200, fila(4), 1700, 700);
    campo(14, QStringLiteral("Ceuta/Melilla"), 7000, fila(4), 1200, 700);

    QLabel* dinerarias = etiqueta(this, QStringLiteral("LbDinerarias"), QStringLiteral("DINERARIAS :"), 120, fila(5) + 30, 9000, 270);
    campo(15, QStringLiteral("Percepción íntegra"), 120, fila(6), kTitulo, 1500);
    campo(16, QStringLiteral("Retenciones"), 4000, fila(6), 1300, 1500);
    QLabel* especie = etiqueta(this, QStringLiteral("LbEspecie_0"), QStringLiteral("En  ESPECIE :"), 120, fila(7) + 30, 9000, 270);
    campo(17, QStringLiteral("Valoración"), 120, fila(8), kTitulo, 1500);
    campo(18, QStringLiteral("Ingreso a cuenta"), 4000, fila(8), 1300, 1500);
    campo(19, QStringLiteral("Ingreso a cuenta repercutido"), 120, fila(9), 2500, 1500);

    etiqueta(this, QStringLiteral("LbIncapacidad"),
             QStringLiteral("Percepciones derivadas de incapacidad laboral") + QStringLiteral(" (claves A, B 01)"), 120,
             fila(10) + 30, 9000);
    campo(55, QStringLiteral("Percepción íntegra"), 120, fila(11), kTitulo, 1500);
    campo(56, QStringLiteral("Retenciones"), 4000, fila(11), 1300, 1500);
    QLabel* especie2 = etiqueta(this, QStringLiteral("LbEspecie_1"), QStringLiteral("En  ESPECIE :"), 120, fila(12) + 30, 9000, 270);
    campo(58, QStringLiteral("Valoración"), 120, fila(13), kTitulo, 1500);
    campo(57, QStringLiteral("Ingreso a cuenta"), 4000, fila(13), 1300, 1500);
    campo(59, QStringLiteral("Ingreso a cuenta repercutido"), 120, fila(14), 2500, 1500);
    // The number chooses the pair of theme colours that alCargar applies, 2 here and 4 for the
    // section headings. Labels without the property read as 0 and keep their colours.
    for (QLabel* l : {dinerarias, especie, especie2}) l->setProperty("colores", 2);

    // Family data on the right, in its frame.
    const int x = 10400;
    Shape1_3 = new QFrame(this);
    Shape1_3->setObjectName(QStringLiteral("Shape1_3"));
    Shape1_3->setFrameShape(QFrame::Box);
    // The frame covers the area of the fields, and without this attribute it could take the clicks
    // meant for them.
    Shape1_3->setAttribute(Qt::WA_TransparentForMouseEvents);
    // The frame starts 60 above and to the left of the block. It runs from 1190 to 6080 in height,
    // just past the fields of row 13, which end at 6035, and from 10340 to 17680 in width, which
    // leaves 120 at the window's edge.
    ui::fijarGeometriaTwips(*Shape1_3, x - 60, fila(0) - 60, kAnchoPerceptores - x - 60, fila(14) - fila(0) + 60);
    campo(20, QStringLiteral("Año de nacimiento"), x, fila(0), 1900, 700);
    campo(21, QStringLiteral("Situación familiar"), x + 3000, fila(0), 1700, 400);
    campo(22, QStringLiteral("NIF cónyuge"), x, fila(1), 1900, 1400);
    campo(23, QStringLiteral("Discapacidad"), x + 3600, fila(1), 1300, 400);
    campo(25, QStringLiteral("Contrato o relación"), x, fila(2), 1900, 400);
    campo(29, QStringLiteral("Movilidad geográfica"), x + 2600, fila(2), 1900, 700);
    campo(24, QStringLiteral("Reducciones"), x, fila(3), 1900, 1500);
    campo(26, QStringLiteral("Gastos deducibles"), x + 3600, fila(3), 1600, 1500);
    campo(28, QStringLiteral("Pensiones compensatorias"), x, fila(4), 2300, 1500);
    campo(30, QStringLiteral("Anualidades por alimentos"), x, fila(5), 2300, 1500);
    campo(54, QStringLiteral("Vivienda habitual"), x + 4000, fila(5), 1500, 700);

    std::vector<QLabel*> secciones;
    // A section heading, then pairs of "how many" and "of them counted whole".
    struct Par {
        int i;
        const char* titulo;
    };
    // Puts the heading on row n and its pairs on row n + 1, so each section takes two rows and the
    // calls below advance n by 2. Headings are collected in secciones to be given their colour in
    // one go.
    auto seccion = [&](const char* nombre, const char* titulo, int n, std::initializer_list<Par> pares) {
        secciones.push_back(etiqueta(this, QString::fromLatin1(nombre), QString::fromUtf8(titulo), x, fila(n) + 30,
                                     kAnchoPerceptores - x - 180, 270));
        int k = 0;
        for (const Par& p : pares) {
            const int y = fila(n + 1);
            // Pairs are 2450 apart. For {33, ...}, the second pair, xp is 12850: field 33 goes at
            // 14350 and field 34 at 14800. Three pairs end at 17650, just inside the frame, so a
            // fourth would not fit.
            const int xp = x + k * 2450;
            campo(p.i, QString::fromUtf8(p.titulo), xp, y, 1500, 400);
            // The "counted whole" field must have the index right after its "how many" field,
            // since only the first is listed in the pair.
            colocarCampo(p.i + 1, xp + 1950, y, 400, 300);
            ++k;
        }
    };
    seccion("LbHijos", "Hijos y otros descendientes", 6, {{31, "<3años  P.entera"}, {33, "Resto  P.entera"}});
    etiqueta(this, QStringLiteral("LbComputo"), QStringLiteral("C1  C2  C3"), x + 4950, fila(7) + 15, 900);
    // Fields 51 to 53 and their caption use the room of a third pair on row 7, which is free
    // because the children's section has only two.
    for (int k = 0; k < 3; ++k) colocarCampo(51 + k, x + 5850 + k * 450, fila(7), 400, 300);
    seccion("LbHijosDisc", "Hijos y otros descendientes discapacitados", 8,
            {{35, "33-65%  P.entera"}, {37, "Mov.red.  P.entera"}, {39, ">=65%  P.entera"}});
    seccion("LbAscendientes", "Ascendientes", 10, {{41, "<75años  P.entera"}, {43, ">=75años  P.entera"}});
    seccion("LbAscendientesDisc", "Ascendientes discapacitados", 12,
            {{45, "33-65%  P.entera"}, {47, "Mov.red.  P.entera"}, {49, ">=65%  P.entera"}});
    for (QLabel* l : secciones) l->setProperty("colores", 4);

    Cmp27 = new QLineEdit(this);
    Cmp27->setObjectName(QStringLiteral("Cmp_27"));
    Cmp27->hide();
}

// Covers a window destroyed without passing through Form_Unload.
Perceptores::~Perceptores() { todos_.cerrar(); }

// The base opens the window's own files first. Only then is the table for duplicate searches
// opened, and failing either one makes the whole opening fail.
bool Perceptores::AbrirFicheros() {
    if (!VentanaMnt::AbrirFicheros()) return false;
    return todos_.abrir(*this, QStringLiteral("Perceptores190"));
}

// Colours are applied on loading, from the theme's values at that moment, to the labels the
// constructor marked with "colores".
void Perceptores::alCargar() {
    for (QLabel* l : findChildren<QLabel*>()) {
        const int c = l->property("colores").toInt();
        if (c == 4) pintar(l, shell::ColorFondo4, shell::ColorTexto3);
        if (c == 2) pintar(l, shell::ColorFondo2, shell::ColorTexto2);
    }
    QPalette p = Shape1_3->palette();
    // A plain box frame draws its line in the WindowText colour, so this sets the colour of the
    // border.
    p.setColor(QPalette::WindowText, shell::ColorFondo);
    Shape1_3->setPalette(p);
}

void Perceptores::Form_Unload() { todos_.cerrar(); }

bool Perceptores::ExisteNifContribuyente(const QString& nif) { return todos_.existe(codigoContribuyente(), nif); }

void Perceptores::ImBrw_Click(int i) {
    if (i == 9) PickerMunicipio(*this, 9, QStringLiteral("PER"));
}

// ---- CliPro

namespace {
constexpr int kAnchoCliPro = 17400;
constexpr int kAltoCliPro = 8400;
// Yearly totals that break down into quarters: their browse button opens the quarterly dialog, not
// a picker. Five totals by four quarters match the twenty hidden fields, 46 to 65, that the
// constructor places, so a new total needs fields of its own too.
constexpr int kTotalesDesglose[] = {15, 16, 19, 41, 42};
bool esTotalDesglose(int i) { return std::find(std::begin(kTotalesDesglose), std::end(kTotalesDesglose), i) != std::end(kTotalesDesglose); }
}  // namespace

CliPro::CliPro(QWidget* padre)
    : VentanaTercero(QStringLiteral("CliPro"), {"Ya existe un Cliente-Proveedor con este DNI.", false, 14},
                     mnt::DisenoMnt{.imBrw = true, .imOpActivos = false, .imMovActivos = false,
                                    .ancho = kAnchoCliPro, .alto = kAltoCliPro},
                     padre) {
    // As in Perceptores, a repeated NIF only warns; the e-mail that F4 opens is field 14.
    setWindowTitle(QStringLiteral("Clientes y Proveedores"));
    destino_ = std::make_unique<DestinoVentana>(*this);
    AjustarPieActividad(*this, kAnchoCliPro, kAltoCliPro);
    campo(0, QStringLiteral("N I F"), 120, fila(0), kTitulo, 1400);
    campo(44, QStringLiteral("NIF Representante"), 3500, fila(0), 1600, 1400);
    campo(20, QStringLiteral("347"), 6800, fila(0), 500, 700);
    campo(45, QStringLiteral("Metálico"), 8300, fila(0), 800, 700);
    campo(1, QStringLiteral("Apellidos y nombre / Razón Social"), 120, fila(1), 2800, 5000);
    domicilio(2, fila(2), fila(3));
    campo(9, QStringLiteral("Población"), 120, fila(4), kTitulo, 3300);
    campo(10, QStringLiteral("Provincia"), 5600, fila(4), 900, 2300);
    campo(11, QStringLiteral("País"), 8900, fila(4), 500, 400);
    campo(12, QStringLiteral("Teléfono"), 120, fila(5), kTitulo, 1800);
    campo(13, QStringLiteral("Fax"), 4000, fila(5), 600, 1800);
    campo(14, QStringLiteral("E-mail"), 6700, fila(5), 700, 2900);

    etiqueta(this, QStringLiteral("LbImportes"), QStringLiteral("Importes anuales"), 120, fila(6) + 30, 3000);
    campo(15, QStringLiteral("Compras"), 120, fila(7), kTitulo, 1500);
    campo(16, QStringLiteral("Ventas"), 3800, fila(7), 900, 1500);
    campo(19, QStringLiteral("T.inmuebles"), 6700, fila(7), 1100, 1500);
    campo(17, QStringLiteral("Pagos media."), 120, fila(8), kTitulo, 1500);
    campo(18, QStringLiteral("Importe metálico"), 3800, fila(8), 1500, 1500);
    campo(21, QStringLiteral("%I.V.A."), 120, fila(9), kTitulo, 700);
    campo(22, QStringLiteral("%Recargo equivalencia"), 3800, fila(9), 2000, 700);

    // The premises rented from the counterpart, on the right.
    const int x = 10600;
    // The premises have their own address fields, 23 to 38, apart from the counterpart's 2 to 10.
    // They are laid out one by one because their parts and order differ from those domicilio
    // expects.
    etiqueta(this, QStringLiteral("LbInmueble"), QStringLiteral("Inmueble arrendado"), x, fila(0) + 30, 3000);
    campo(23, QStringLiteral("Situación del inmueble"), x, fila(1), 1900, 4700);
    campo(24, QStringLiteral("Sigla"), x, fila(2), 1900, 800);
    campo(25, QStringLiteral("Domicilio"), x, fila(3), 1900, 4700);
    campo(26, QStringLiteral("Tipo numeración"), x, fila(4), 1900, 500);
    campo(27, QStringLiteral("Número"), x + 2700, fila(4), 800, 700);
    campo(28, QStringLiteral("Calificador"), x + 4400, fila(4), 1000, 500);
    campo(29, QStringLiteral("Bloque"), x, fila(5), 1900, 500);
    campo(30, QStringLiteral("Portal"), x + 2700, fila(5), 800, 500);
    campo(31, QStringLiteral("Escalera"), x + 4100, fila(5), 900, 400);
    campo(32, QStringLiteral("Piso"), x, fila(6), 1900, 400);
    campo(33, QStringLiteral("Puerta"), x + 2700, fila(6), 800, 400);
    campo(34, QStringLiteral("Cód. postal"), x + 4100, fila(6), 1000, 800);
    campo(37, QStringLiteral("Código población"), x, fila(7), 1900, 800);
    campo(35, QStringLiteral("Población"), x, fila(8), 1900, 4300);
    campo(36, QStringLiteral("Provincia"), x, fila(9), 1900, 4300);
    campo(38, QStringLiteral("Complemento municipio"), x, fila(10), 1900, 4700);
    campo(39, QStringLiteral("Referencia Catastral"), x, fila(11), 1900, 3300);
    campo(40, QStringLiteral("Alquiler"), x, fila(12), 1900, 1500);
    campo(43, QStringLiteral("Retención"), x + 3500, fila(12), 900, 1500);
    campo(41, QStringLiteral("Ingresos"), x, fila(13), 1900, 1500);
    campo(42, QStringLiteral("Gastos"), x, fila(14), 1900, 1500);

    // The quarters behind the yearly amounts are kept for the quarterly dialog.
    for (int i = 46; i <= 65; ++i)
        if (QWidget* w = Cmp(i)) colocarCampo(i, 0, 0, 300, 300), w->hide();
}

CliPro::~CliPro() { todos_.cerrar(); }

bool CliPro::AbrirFicheros() {
    if (!VentanaMnt::AbrirFicheros()) return false;
    return todos_.abrir(*this, QStringLiteral("ClientesProveedores"));
}

void CliPro::Form_Unload() { todos_.cerrar(); }

bool CliPro::ExisteNifContribuyente(const QString& nif) { return todos_.existe(codigoContribuyente(), nif); }

// Lists the fields that have a browse button. It must agree with the branches of ImBrw_Click, or a
// button would do nothing when pressed.
bool CliPro::ofrecePicker(int i) const {
    return i == 9 || i == 11 || i == 24 || i == 35 || i == 37 || esTotalDesglose(i);
}

// Leaves out the yearly totals, which are reached by their button and not by the shortcut.
bool CliPro::atajoPicker(int i) const { return ofrecePicker(i) && !esTotalDesglose(i); }

// Tells which total is being broken down, from the tag ImBrw_Click leaves on the button. It gives
// -1 without a button and 0 while the tag is unset, and neither is one of the totals.
int CliPro::campoDesglose() const { return ImBrw ? ImBrw->property("Tag").toString().toInt() : -1; }

void CliPro::ImBrw_Click(int i) {
    if (i == 24) {
        ui::CursorEspera espera;
        mnt::MostrarVentanaModal(QStringLiteral("TipoDeVia"), this, {.tag = QStringLiteral("D")});
    } else if (i == 11) {
        ui::CursorEspera espera;
        mnt::MostrarVentanaModal(QStringLiteral("TipoPAIS"), this, {.tag = QStringLiteral("C")});
    } else if (i == 9) {
        // The counterpart's own town passes "CLI2", while the town and code of the rented premises
        // pass "CLI" below, which keeps the two addresses apart in the picker.
        PickerMunicipio(*this, 9, QStringLiteral("CLI2"));
    } else if (i == 35 || i == 37) {
        PickerMunicipio(*this, i, QStringLiteral("CLI"));
    } else if (esTotalDesglose(i)) {
        // Has to be set before the modal window opens, because the call below doesn't return until
        // that window closes and campoDesglose would meanwhile give the previous total.
        if (ImBrw) ImBrw->setProperty("Tag", QString::number(i));
        ui::CursorEspera espera;
        mnt::MostrarVentanaModal(QStringLiteral("ImportesTrimestrales"), this);
    }
}

}  // namespace tesmira::act
