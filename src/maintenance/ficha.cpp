/*
 * Runs the dialog that prints a taxpayer's record card and builds the card's cover page. One table
 * ties the section numbers to their check box captions and to the database tables that hold their
 * rows. Tag and TextoPublico have to be set before the dialog is shown, because the first show
 * copies the code into the heading. Printing asks for the printer once, then sends the cover and
 * the ticked sections as separate reports, reading a section's rows just before handing them to
 * ListarSubFicha. Closing goes through done(), which releases the layouts.
 */
#include "maintenance/ficha.h"

#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

#include "maintenance/ciclo_registro.h"
#include "maintenance/consultas.h"
#include "platform/report/report.h"
#include "platform/ui/cursor_espera.h"
#include "platform/ui/dialogos.h"
#include "platform/ui/twips.h"
#include "shell/ajustes.h"
#include "shell/bases_datos.h"
#include "shell/principal.h"
#include "shell/temas.h"
#include "shell/utilidades.h"

namespace tesmira::mnt {

namespace {

struct SeccionFicha {
    int seccion;
    const char* caption;
    const char* tabla;
};

// The numbers skip 9, so a row's position is not its section number: I.G.I.C. sits at position 9
// but is section 10. A number added here must stay below 12, the size of ChOp, and must also go
// into Ficha::kSecciones, or its box would be shown but never printed.
const SeccionFicha kSeccionesFicha[] = {
    {0, "Contribuyentes", "Contribuyentes"},
    {1, "Socios", "Socios"},
    {2, "Módulos Empresariales", "Modulos Empresariales"},
    {3, "Módulos Agrarios", "Modulos Agrarios"},
    {4, "Actividades Directas", "Actividades Directas"},
    {5, "I.V.A.", "Iva"},
    {6, "Clientes - Proveedores", "ClientesProveedores"},
    {7, "Conceptos", "Conceptos"},
    {8, "Bienes de Inversión", "Bienes Inversion"},
    {10, "I.G.I.C.", "IGIC"},
    {11, "Representantes", "Representantes"},
};

const SeccionFicha* seccionFicha(int seccion) {
    for (const SeccionFicha& s : kSeccionesFicha)
        if (s.seccion == seccion) return &s;
    return nullptr;
}

// Sets both text roles, since a widget's style may draw its text with either one.
void colorTexto(QWidget* w, const QColor& c) {
    QPalette pal = w->palette();
    pal.setColor(QPalette::WindowText, c);
    pal.setColor(QPalette::ButtonText, c);
    w->setPalette(pal);
}

}  // namespace

QString TablaDeSeccion(int seccion) {
    const SeccionFicha* s = seccionFicha(seccion);
    return s ? QString::fromUtf8(s->tabla) : QString();
}

FilasFicha FilasDeSeccion(int seccion, const QString& codigo) {
    const QString tabla = TablaDeSeccion(seccion);
    db::Database* bd = seccion == 0 ? basesDatosMnt().gen : basesDatosMnt().apl;
    // A section without a table or a null database gives no rows instead of an error; a failure
    // while reading passes on to the caller.
    if (tabla.isEmpty() || !bd) return {};
    return FilasDeTabla(*bd, tabla, codigo);
}

std::unique_ptr<report::Report> PrepararPortada(const QString& codigo, const QString& nombre, const QString& empresa,
                                                const QString& aplicacion) {
    using report::BackStyle;
    auto r = std::make_unique<report::Report>();
    r->setTag(QStringLiteral("FPortada"));
    r->setTitle(QStringLiteral("Ficha - Portada"));
    const int ancho = r->paperTwips().width() - r->margins().left() - r->margins().right();
    // One row: the taxpayer's, so that the report prints once.
    auto datos = std::make_shared<report::RowList>(QStringList{QStringLiteral("Codigo")});
    datos->add({codigo});
    r->setDataSource(datos);

    report::Section& inf = r->reportHeader();
    inf.setHeight(9000);
    // The frames nest, in twips: this one spans 600 to 8400 of the 9000 high section, the inner
    // one 1200 to 7800 and 600 in from either side. The labels start another 300 in, at 900, which
    // is why their width is ancho - 1800.
    inf.addBox(QStringLiteral("Forma2"), {0, 600, ancho, 7800})
        .setBackStyle(BackStyle::Opaque)
        .setBackColor(shell::ColorFondo4);
    inf.addBox(QStringLiteral("Forma1"), {600, 1200, ancho - 1200, 6600})
        .setBackStyle(BackStyle::Opaque)
        .setBackColor(shell::ColorFondo3);
    inf.addLabel(QStringLiteral("LbApli"), aplicacion, {900, 1500, ancho - 1800, 400})
        .setFont({QStringLiteral("Arial"), 12, true})
        .setForeColor(shell::ColorResalte);
    inf.addLabel(QStringLiteral("Etiqueta5"), QStringLiteral("FICHA del CONTRIBUYENTE "), {900, 2600, ancho - 1800, 600})
        .setFont({QStringLiteral("Arial"), 20, true})
        .setAlignment(report::Alignment::Center)
        .setForeColor(shell::ColorTexto3);
    inf.addLabel(QStringLiteral("LbCodigo"), QStringLiteral("Código  ") + codigo, {900, 4000, ancho - 1800, 400})
        .setFont({QStringLiteral("Arial"), 14, true})
        .setForeColor(shell::ColorResalte);
    inf.addLabel(QStringLiteral("LbNombre"), nombre, {900, 4600, ancho - 1800, 400})
        .setFont({QStringLiteral("Arial"), 14, true})
        .setForeColor(shell::ColorResalte);
    inf.addLabel(QStringLiteral("LbEmpresa"), empresa, {900, 6600, ancho - 1800, 400})
        .setFont({QStringLiteral("Arial"), 12, true})
        .setAlignment(report::Alignment::Center)
        .setBackStyle(BackStyle::Opaque)
        .setBackColor(shell::ColorResalte)
        .setForeColor(shell::ColorTexto3);
    // The single row still passes through the detail, so a zero height keeps it from adding space
    // after the cover.
    r->detail().setHeight(0);
    r->pageFooter().setHeight(350);
    r->pageFooter().addLabel(QStringLiteral("Etiqueta7"), QStringLiteral("%D"), {0, 60, 2000, 250});
    return r;
}

// Leaves the heading LbCod without text, because the tag is set only after construction;
// Form_Activate fills it in.
Ficha::Ficha(QWidget* padre) : QDialog(padre), espera_(&shell::Esperar) {
    setObjectName(QStringLiteral("Ficha"));
    setWindowTitle(QStringLiteral("Listado de la Ficha"));
    setModal(true);

    LbCod = new QLabel(this);
    LbCod->setObjectName(QStringLiteral("LbCod"));
    ui::fijarGeometriaTwips(*LbCod, 0, 0, 6000, 400);
    auto* titulo = new QLabel(QStringLiteral("Selección de apartados :"), this);
    titulo->setObjectName(QStringLiteral("Lb0"));
    ui::fijarGeometriaTwips(*titulo, 300, 550, 3000, 285);
    int n = 0;
    for (const SeccionFicha& s : kSeccionesFicha) {
        auto* ch = new QCheckBox(QString::fromUtf8(s.caption), this);
        ch->setObjectName(QStringLiteral("ChOp%1").arg(s.seccion));
        ch->setChecked(true);
        // Boxes run down in columns of six, placed by the running count n and not by section, so
        // the missing 9 leaves no hole. Section 10 is the tenth box, n = 9: x = 500 + 1 * 2800 =
        // 3300, y = 950 + 3 * 330 = 1940.
        ui::fijarGeometriaTwips(*ch, 500 + (n / 6) * 2800, 950 + (n % 6) * 330, 2700, 300);
        ChOp[std::size_t(s.seccion)] = ch;
        ++n;
    }
    OpPortada = new QCheckBox(QStringLiteral("&Portada de Presentación"), this);
    OpPortada->setObjectName(QStringLiteral("OpPortada"));
    ui::fijarGeometriaTwips(*OpPortada, 500, 3050, 3500, 300);
    CmOp[1] = new QPushButton(QStringLiteral("&Imprimir"), this);
    CmOp[1]->setObjectName(QStringLiteral("CmOp1"));
    ui::fijarGeometriaTwips(*CmOp[1], 1500, 3550, 1300, 400);
    CmOp[0] = new QPushButton(QStringLiteral("&Salir"), this);
    CmOp[0]->setObjectName(QStringLiteral("CmOp0"));
    ui::fijarGeometriaTwips(*CmOp[0], 3000, 3550, 1300, 400);
    // Without this, Enter in the dialog could press one of the buttons and start a printout.
    for (QPushButton* b : CmOp) b->setAutoDefault(false);
    ui::fijarTamanoTwips(*this, 6000, 4200);

    // Runs before the colours below, so that those have the last word on the heading and the
    // boxes.
    shell::FormatoFormulario(this, 0, 0, true, true);
    QFont f(QStringLiteral("Arial"), 11);
    LbCod->setFont(f);
    QPalette pal = LbCod->palette();
    pal.setColor(QPalette::WindowText, shell::ColorTexto3);
    pal.setColor(QPalette::Window, shell::ColorFondo4);
    LbCod->setAutoFillBackground(true);
    LbCod->setPalette(pal);
    // Slot 9 of ChOp is null, hence the test.
    for (QCheckBox* ch : ChOp)
        if (ch) colorTexto(ch, shell::ColorTexto);
    colorTexto(OpPortada, shell::ColorTexto);

    connect(CmOp[1], &QPushButton::clicked, this, &Ficha::OpImprimir);
    connect(CmOp[0], &QPushButton::clicked, this, &QDialog::reject);
}

// A dialog can be shown more than once; the flag limits the activation to the first time, so a tag
// changed later does not reach the heading.
void Ficha::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    if (!activada_) Form_Activate();
}

void Ficha::Form_Activate() {
    if (activada_) return;
    activada_ = true;
    LbCod->setText(QStringLiteral("Código  ") + tag_ + QStringLiteral("  "));
    ui::cursorNormal();
}

// accept() and reject() both end here, so the layouts are released whichever way the dialog
// closes.
void Ficha::done(int r) {
    shell::LiberarInformesFicha();
    QDialog::done(r);
}

// Keys other than F1 go on to QDialog, which keeps Escape closing the dialog.
void Ficha::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_F1) {
        shell::MostrarAyuda();
        e->accept();
        return;
    }
    QDialog::keyPressEvent(e);
}

void Ficha::OpImprimir() {
    bool alguno = false;
    // Slot 9 is never touched, as kSecciones leaves it out. The cover box does not count: at least
    // one section must be ticked.
    for (int s : kSecciones) alguno = alguno || ChOp[std::size_t(s)]->isChecked();
    if (!alguno) {
        ui::informar(QStringLiteral("No hay seleccionado ningún apartado."));
        return;
    }
    if (!ui::dialogos().impresora(impresora(), this)) return;
    const QString codigo = tag_;
    const QString empresa =
        shell::LeerIni(shell::FicheroIni, QString::fromLatin1(shell::ini::kGeneral), QString::fromLatin1(shell::ini::kNombreEmpresa));
    {
        // The inner block ends the life of this object before the final message is shown.
        ui::CursorEspera espera;
        // Paints at once, because the loop below keeps control and does not return to the event
        // loop between reports.
        repaint();
        // From here on a failing report only drops out of the printing.
        if (OpPortada->isChecked()) {
            try {
                std::unique_ptr<report::Report> r =
                    PrepararPortada(codigo, nombre_, empresa, shell::Principal::tituloPrograma());
                r->printOut(impresora(), false, this);
            } catch (...) {
            }
            espera_(2);
        }
        for (int s : kSecciones) {
            if (!ChOp[std::size_t(s)]->isChecked()) continue;
            // The rows are read inside the try too, so a table that cannot be read skips its own
            // section and the loop goes on. The two false values mean no printer dialog and no
            // preview: the printer was already chosen above.
            try {
                ListarSubFicha(s, codigo, codigo + QStringLiteral(" - ") + nombre_, false, false,
                               FilasDeSeccion(s, codigo), empresa, &impresora(), this);
            } catch (...) {
            }
            espera_(2);
        }
    }
    ui::cursorNormal();
    ui::informar(QStringLiteral("Listado de la Ficha Contribuyentes enviado a la impresora.\rProceso finalizado."));
}

}  // namespace tesmira::mnt
