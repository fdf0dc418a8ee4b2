/*
 * Lets the user tick data-entry windows and sends them to the printer as blank sheets, in 1 to 99
 * copies. The constructor lays out the check boxes and prepares the shared printer; OpImprimir
 * then checks the choices, asks for a printer, and builds, prints and destroys one window at a
 * time. A box's position ties everything together: it picks the caption, the window name and the
 * number of drawings. RegistrarLista and AnchoColumnaLista are stateless helpers for the lists and
 * the width of their legend columns.
 */
#include "forms/toma_datos.h"

#include <memory>

#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>

#include "maintenance/carpetas_mnt.h"
#include "maintenance/entrada_datos.h"
#include "platform/ui/cursor_espera.h"
#include "platform/ui/dialogos.h"
#include "platform/ui/twips.h"
#include "shell/ajustes.h"
#include "shell/errores.h"
#include "shell/teclas.h"
#include "shell/temas.h"

namespace tesmira::forms {

namespace {

// The order is shared with SelecFrm, whose table starts at the second caption: box i opens window
// name i - 1. Inserting a caption means shifting that table, ChOp and kSinVentana together.
const char* const kApartados[kApartadosToma] = {
    "Contribuyentes", "Socios", "Módulos Empresariales", "Módulos Agrarios", "Actividades Directas",
    "I.V.A.", "Clientes-Proveedores", "Conceptos", "Bienes de Inversión", "No Residentes 214",
    "I.G.I.C.", "Representantes", "Perceptores 190",
};
constexpr int kSinVentana = 9;  // the non-resident data has no window to print

}  // namespace

TomaDeDatos::TomaDeDatos(QWidget* padre) : QDialog(padre) {
    setObjectName(QStringLiteral("TomaDeDatos"));
    setWindowTitle(QStringLiteral("Toma Previa de Datos"));
    setModal(true);
    setFont(QFont(QStringLiteral("Arial"), 8));
    ui::fijarTamanoTwips(*this, 6600, 3900);

    auto* titulo = new QLabel(QStringLiteral("Pantallas a imprimir:"), this);
    titulo->setObjectName(QStringLiteral("Lb_0"));
    ui::fijarGeometriaTwips(*titulo, 240, 120, 4000, 285);
    for (int i = 0; i < kApartadosToma; ++i) {
        auto* ch = new QCheckBox(QString::fromUtf8(kApartados[i]), this);
        ch->setObjectName(QStringLiteral("ChOp_%1").arg(i));
        // The hidden box keeps its place in the numbering.
        const int orden = i < kSinVentana ? i : i - 1;
        // Columns of six boxes, filled downwards. Box 10 has orden 9, so it goes to column 1, row
        // 3: 3360 twips across and 1470 down.
        ui::fijarGeometriaTwips(*ch, 360 + (orden / 6) * 3000, 480 + (orden % 6) * 330, 2900, 300);
        // The hidden box starts unticked, so it does not count as a choice in OpImprimir.
        ch->setChecked(i != kSinVentana);
        if (i == kSinVentana) ch->hide();
        ChOp[std::size_t(i)] = ch;
    }
    auto* lbCopias = new QLabel(QStringLiteral("Nº de copias:"), this);
    lbCopias->setObjectName(QStringLiteral("Lb_1"));
    ui::fijarGeometriaTwips(*lbCopias, 360, 2640, 1200, 285);
    Cmp[0] = new QLineEdit(this);
    Cmp[0]->setObjectName(QStringLiteral("Cmp_0"));
    ui::fijarGeometriaTwips(*Cmp[0], 1600, 2610, 500, 315);
    Cmp[0]->setMaxLength(2);
    // Pasted text too: digits only.
    Cmp[0]->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,2}")), Cmp[0]));
    Cmp[0]->installEventFilter(this);

    CmImprimir = new QPushButton(QStringLiteral("&Imprimir"), this);
    CmImprimir->setObjectName(QStringLiteral("CmOp_0"));
    ui::fijarGeometriaTwips(*CmImprimir, 3360, 3240, 1500, 420);
    CmSalir = new QPushButton(QStringLiteral("&Salir"), this);
    CmSalir->setObjectName(QStringLiteral("CmOp_1"));
    ui::fijarGeometriaTwips(*CmSalir, 4980, 3240, 1500, 420);
    // Enter is handled in keyPressEvent according to the focus, so neither button may become the
    // dialog's automatic default.
    for (QPushButton* b : {CmImprimir, CmSalir}) b->setAutoDefault(false);
    connect(CmImprimir, &QPushButton::clicked, this, &TomaDeDatos::OpImprimir);
    connect(CmSalir, &QPushButton::clicked, this, &QDialog::reject);

    // The sheets are drawn in twips from the paper's corner, on A4.
    impresora().setFullPage(true);
    impresora().setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF()));

    // Load.
    shell::FormatoFormulario(this, 0, 0, true, true);
    Cmp[0]->setText(QStringLiteral("1"));
}

TomaDeDatos::~TomaDeDatos() = default;

QString TomaDeDatos::SelecFrm(int indice) {
    // The empty name keeps the place of box 9, so the names after it stay aligned: box 10 asks for
    // index 9 and gets "IGIC".
    static const char* const kVentanas[] = {"Socios", "ModulosEmpre", "Agrarias", "Directa", "IVA", "CliPro",
                                            "Conceptos", "BInversion", "", "IGIC", "Representantes", "Perceptores"};
    if (indice < 0 || indice >= int(std::size(kVentanas))) return {};
    return QString::fromLatin1(kVentanas[indice]);
}

// Slots fill from the front, so the first empty one proves the list is new and ends the search.
// With A and B stored, B answers true with index 1, while C goes into slot 2 and answers false. An
// empty text leaves its slot empty.
bool TomaDeDatos::RegistrarLista(TablaListas& listas, const QString& lista, int& indice) {
    // The last slot is never searched nor filled.
    for (int k = 0; k < kRanurasListas - 1; ++k) {
        QString& ranura = listas[std::size_t(k)];
        if (ranura.isEmpty()) {
            ranura = lista;
            return false;
        }
        if (ranura == lista) {
            indice = k;
            return true;
        }
    }
    return false;
}

// A longest text of 12 characters gives 12 × 80 + 100 = 1060 twips, and anything from 35
// characters up gives 2900. A list number out of range measures nothing and gives 100.
int TomaDeDatos::AnchoColumnaLista(const TextosListas& textos, int n) {
    int largo = 0;
    if (n >= 0 && n < kListasHoja)
        for (int k = 0; k < kTextosLeyenda; ++k) largo = std::max(largo, int(textos[std::size_t(n)][std::size_t(k)].size()));
    return std::min(largo, 35) * 80 + 100;
}

void TomaDeDatos::OpImprimir() {
    // An empty box or "0" converts to 0; it then counts as one copy, and the box is corrected to
    // show it.
    int copias = Cmp[0]->text().trimmed().toInt();
    if (copias <= 0) {
        copias = 1;
        Cmp[0]->setText(QStringLiteral("1"));
    }
    bool alguno = false;
    for (QCheckBox* ch : ChOp) alguno = alguno || ch->isChecked();
    if (!alguno) {
        ui::informar(QStringLiteral("No hay seleccionado ningún apartado."), QStringLiteral("Información"));
        return;
    }
    // Declining the printer choice leaves the dialog open with nothing printed.
    if (!ui::dialogos().impresora(impresora(), this)) return;
    {
        // The wait cursor lasts until this block closes, before the final message appears.
        ui::CursorEspera espera;
        try {
            for (int i = 0; i < kApartadosToma; ++i) {
                if (!ChOp[std::size_t(i)]->isChecked()) continue;
                // The windows are built but never loaded from their tables nor shown:
                // a sheet needs only their controls.
                std::unique_ptr<QWidget> ventana;
                if (i == 0)
                    ventana = std::make_unique<mnt::ventanas::EntradaDatos>();
                else if (const QString nombre = SelecFrm(i - 1); !nombre.isEmpty())
                    ventana = mnt::CrearVentana(nombre, nullptr);
                // A section without a window is skipped silently, and the rest still print.
                if (!ventana) continue;
                // The same window serves all its copies and is destroyed before the next section's
                // is built. The taxpayer window is drawn once on its page, the others twice.
                for (int c = 0; c < copias; ++c) ImprimirFormulario(ventana.get(), i == 0 ? 1 : 2);
            }
        } catch (...) {
            // One exception ends the whole run: the remaining sections are not printed and the
            // closing message is not shown.
            shell::TratarError(objectName(), QStringLiteral("OpImprimir()"), shell::errorDe(std::current_exception()));
            return;
        }
    }
    ui::informar(QStringLiteral("Pantallas para la 'Toma Previa de Datos'\renviadas a la impresora."),
                 QStringLiteral("Información"));
}

void TomaDeDatos::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_Escape) {
        // Going through the button makes Escape follow the same path as a click on it.
        CmSalir->click();
        return;
    }
    if (e->key() == Qt::Key_F1) {
        shell::MostrarAyuda();
        return;
    }
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        // Enter works the button it stands on, and moves on from any other control.
        if (auto* b = qobject_cast<QPushButton*>(focusWidget()))
            b->click();
        else
            focusNextChild();
        return;
    }
    QDialog::keyPressEvent(e);
}

bool TomaDeDatos::eventFilter(QObject* objeto, QEvent* evento) {
    if (objeto == Cmp[0] && evento->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(evento);
        // Keys without printable text, such as Backspace or the arrows, pass untouched. A
        // printable character that FiltrarTeclaDigito refuses is swallowed here, before the box
        // sees it.
        if (!k->text().isEmpty() && k->text().at(0).isPrint() && !shell::FiltrarTeclaDigito(k->text().at(0)))
            return true;
    }
    return QDialog::eventFilter(objeto, evento);
}

}  // namespace tesmira::forms
