/*
 * Builds the form of questions, fills it from the stored answers and from the opener's fields, and
 * turns accepted answers into field changes. The constructor creates the widgets without data; the
 * first showEvent runs AsignarValores, which takes the heading from field 0 and keeps it in
 * epigrafe_ for the check in Aceptar. Aceptar gives the answers, the opener's field model and a
 * copy of DatosPrevios to GuardarValores, puts the copy back and runs the opener's change handler
 * for the fields reported. The event filter handles focus, Esc and digit entry on the way.
 */
#include "activities/modulos_empre_indices.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>

#include "activities/indices_modulos.h"
#include "activities/modulos_calculo.h"
#include "maintenance/teclas_mnt.h"
#include "maintenance/ventana_mnt.h"
#include "platform/text/formato.h"
#include "platform/ui/cursor_espera.h"
#include "platform/ui/dialogos.h"
#include "platform/ui/twips.h"
#include "shell/ajustes.h"
#include "shell/temas.h"
#include "shell/teclas.h"
#include "shell/utilidades.h"

namespace tesmira::act {

namespace {

// The position is the answer: text k labels OpNumV[k], and AsignarValores checks that button when
// DatosPrevios holds k in element 4. Reordering the texts would change the meaning of answers
// already stored.
const char* const kVehiculos[] = {"No dispone de vehículos", "Un solo vehículo",
                                  "Tractocamiones y el titular carece de semi-remolques",
                                  "Un solo tractocamión y sin semi-remolques", "Dos o más vehículos"};
// Ordered by answer number like the vehicles, here for element 7 of DatosPrevios. The constructor
// and AsignarValores count on eight entries.
const char* const kBateas[] = {"Ninguno",
                               "Una batea y ningún barco auxiliar",
                               "Una batea y un barco auxiliar de menos de 15 TRB",
                               "Una batea y un barco auxiliar de 15 a 30 TRB",
                               "Una batea y un barco auxiliar de más de 30 TRB",
                               "Dos bateas y ningún barco auxiliar",
                               "Dos bateas y un barco auxiliar de menos de 15 TRB",
                               "Otros: número de bateas, barcos auxiliares o TRB (distinto de los anteriores)"};

QLabel* etiqueta(QWidget* padre, const QString& texto, int x, int y, int ancho) {
    auto* l = new QLabel(texto, padre);
    ui::fijarGeometriaTwips(*l, x, y, ancho, 270);
    return l;
}

// Whatever is not "Sí" counts as no, the empty text and "Si" without the accent included; case and
// outer blanks do not matter.
bool esSi(const QString& s) { return s.trimmed().compare(QStringLiteral("Sí"), Qt::CaseInsensitive) == 0; }

// Checks option `item` when it is a number from 0 to n-1. Empty, non-numeric or out-of-range text,
// such as "5" for the five vehicle options, leaves the group as it is.
void elegir(QRadioButton* const* opciones, int n, const QString& item) {
    bool ok = false;
    const int k = item.trimmed().toInt(&ok);
    if (ok && k >= 0 && k < n) opciones[k]->setChecked(true);
}

// Index of the checked button, or nullopt when none is checked, so that "no answer" stays distinct
// from answer 0.
template <std::size_t N>
std::optional<int> elegida(const std::array<QRadioButton*, N>& opciones) {
    for (std::size_t k = 0; k < N; ++k)
        if (opciones[k]->isChecked()) return int(k);
    return std::nullopt;
}

}  // namespace

// The widgets get the dialog as parent, which deletes them with it. Without `padre` the opener is
// the parent as well as the window worked on.
ModulosEmpreIndices::ModulosEmpreIndices(mnt::VentanaMnt& modulo, QWidget* padre)
    : QDialog(padre ? padre : &modulo), modulo_(modulo) {
    setObjectName(QStringLiteral("ModulosEmpreIndices"));
    setWindowTitle(QStringLiteral("Datos previos ..."));
    setModal(true);
    setFont(QFont(QStringLiteral("Arial"), 8));
    ui::fijarTamanoTwips(*this, 11400, 9600);

    etiqueta(this, QStringLiteral(".- Año de inicio de la actividad  "), 120, 150, 3200);
    Cmp[0] = new QLineEdit(this);
    ui::fijarGeometriaTwips(*Cmp[0], 3400, 120, 700, 300);
    Text1 = new QPlainTextEdit(this);
    Text1->setReadOnly(true);
    // The @ marks where the year goes; replace changes each occurrence, so the wording cannot use
    // the character for anything else.
    Text1->setPlainText(QStringLiteral("Si cumple los siguientes apartados:\n"
                                       "a) Que sea nueva actividad iniciada a partir del 1 de enero de @\n"
                                       "b) Que no sea actividad de temporada\n"
                                       "c) Que no se haya ejercido anteriormente bajo otra titularidad\n"
                                       "d) Que se realice en local dedicado exclusivamente a dicha actividad")
                            .replace(QLatin1Char('@'), QString::number(shell::kEjercicioAnterior)));
    ui::fijarGeometriaTwips(*Text1, 4300, 120, 6900, 1300);
    // The rest of the dialog sits below the four conditions.
    constexpr int dy = 700;
    etiqueta(this, QStringLiteral(".- Número de personas asalariadas informadas"), 120, 1050 + dy, 3200);
    Cmp[1] = new QLineEdit(this);
    ui::fijarGeometriaTwips(*Cmp[1], 3400, 1020 + dy, 700, 300);
    Text2 = new QPlainTextEdit(this);
    Text2->setReadOnly(true);
    Text2->setPlainText(QStringLiteral("Que estén a 1 de enero de @ o a fecha de inicio de la actividad ")
                            .replace(QLatin1Char('@'), QString::number(shell::kEjercicio)));
    ui::fijarGeometriaTwips(*Text2, 4300, 960 + dy, 6900, 450);

    const char* const checks[] = {".- Actividad en Ceuta o Melilla ..........................................  ",
                                  ".- Ejerce actividad en un solo local o sin él ...................",
                                  ".- La capacidad de carga es mayor de 1000 kg ..........."};
    const int yChecks[] = {1550, 1850, 3700};
    for (int k = 0; k < 3; ++k) {
        ChOp[k] = new QCheckBox(QString::fromUtf8(checks[k]), this);
        ChOp[k]->setLayoutDirection(Qt::RightToLeft);
        ui::fijarGeometriaTwips(*ChOp[k], 120, yChecks[k] + dy, 4600, 285);
    }
    etiqueta(this, QStringLiteral(".- Número de vehículos afectos:"), 120, 2200 + dy, 4000);
    // Each question needs its own group: radio buttons under one parent exclude one another by
    // default, so without groups the 19 buttons would allow a single answer between them.
    auto* gv = new QButtonGroup(this);
    for (int k = 0; k < 5; ++k) {
        OpNumV[k] = new QRadioButton(QString::fromUtf8(kVehiculos[k]), this);
        ui::fijarGeometriaTwips(*OpNumV[k], 400, 2470 + dy + k * 240, 5000, 240);
        gv->addButton(OpNumV[k], k);
    }
    etiqueta(this, QStringLiteral(".- Número de habitantes del municipio:"), 5800, 1550 + dy, 5000);
    auto* gh = new QButtonGroup(this);
    for (int k = 0; k < 6; ++k) {
        // Created without text, because the wording and the number of options shown depend on the
        // heading; AsignarValores sets both.
        OpNumH[k] = new QRadioButton(this);
        ui::fijarGeometriaTwips(*OpNumH[k], 6100, 1820 + dy + k * 270, 5100, 255);
        gh->addButton(OpNumH[k], k);
    }
    LbBateas = etiqueta(this, QStringLiteral(".- Número de bateas, barcos auxiliares y TRB:"), 120, 4100 + dy, 5000);
    auto* gb = new QButtonGroup(this);
    for (int k = 0; k < 8; ++k) {
        OpNumB[k] = new QRadioButton(QString::fromUtf8(kBateas[k]), this);
        ui::fijarGeometriaTwips(*OpNumB[k], 400, 4380 + dy + k * 270, 7500, 255);
        gb->addButton(OpNumB[k], k);
    }
    CmOp[1] = new QPushButton(QStringLiteral("&Aceptar"), this);
    CmOp[0] = new QPushButton(QStringLiteral("&Cancelar"), this);
    ui::fijarGeometriaTwips(*CmOp[1], 8400, 8800, 1300, 420);
    ui::fijarGeometriaTwips(*CmOp[0], 9850, 8800, 1300, 420);
    // Push buttons in a dialog are auto-default unless told otherwise, and Enter in a field would
    // then press one of them instead of serving as a movement key.
    CmOp[1]->setAutoDefault(false);
    CmOp[0]->setAutoDefault(false);
    connect(CmOp[0], &QPushButton::clicked, this, &QDialog::reject);
    connect(CmOp[1], &QPushButton::clicked, this, &ModulosEmpreIndices::Aceptar);

    // Colours of the theme.
    QList<QWidget*> textos{Text1, Text2};
    for (QCheckBox* c : ChOp) textos << c;
    for (QRadioButton* r : OpNumV) textos << r;
    for (QRadioButton* r : OpNumH) textos << r;
    for (QRadioButton* r : OpNumB) textos << r;
    for (QWidget* w : textos) {
        QPalette p = w->palette();
        p.setColor(QPalette::WindowText, shell::ColorTexto);
        p.setColor(QPalette::Text, shell::ColorTexto);
        w->setPalette(p);
        // The filter sits on every control that takes answers, not on the dialog, because key
        // presses reach the focused widget first.
        w->installEventFilter(this);
    }
    for (QLineEdit* c : Cmp) {
        QPalette p = c->palette();
        p.setColor(QPalette::Base, shell::ColorFondo3);
        p.setColor(QPalette::Text, shell::ColorTexto2);
        c->setPalette(p);
        c->installEventFilter(this);
    }
    setTabOrder(Cmp[0], Cmp[1]);
}

void ModulosEmpreIndices::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    // A window can be shown again, for instance after being minimised. Filling the form a second
    // time would overwrite answers not yet accepted.
    if (activada_) return;
    activada_ = true;
    AsignarValores();
    ui::cursorNormal();
    Cmp[0]->setFocus();
}

void ModulosEmpreIndices::AsignarValores() {
    epigrafe_ = modulo_.texto(0).trimmed();
    const OpcionesIndices op = AsignarOpLiterales(epigrafe_);
    // Texts and visibility come together from the heading's options, so a heading with fewer
    // ranges hides the buttons it does not use.
    for (int k = 0; k < 6; ++k) {
        OpNumH[k]->setText(op.habitantes[k]);
        OpNumH[k]->setVisible(op.habitantesVisibles[k]);
    }
    LbBateas->setEnabled(op.bateas);
    for (QRadioButton* r : OpNumB) r->setEnabled(op.bateas);

    const std::array<QString, 8> d = mnt::DatosPrevios();
    // The number of persons comes from the opener's units, not from DatosPrevios, whose element 1
    // is not read here. Field 6 is enough except for the headings tested next.
    QString personas = modulo_.texto(6);
    if (EsEpigrafePanaderia(epigrafe_)) {
        // Both salaried groups; an empty second group becomes 0 and recomputes.
        if (modulo_.texto(7).trimmed().isEmpty()) modulo_.ponerTexto(7, QStringLiteral("0"));
        personas = texto::formatear(shell::RedondearImporte(modulo_.modelo().numero(6) + modulo_.modelo().numero(7)),
                                    QStringLiteral("0.00"));
    }
    Cmp[0]->setText(d[0]);
    Cmp[1]->setText(personas);
    ChOp[0]->setChecked(esSi(d[2]));
    ChOp[1]->setChecked(esSi(d[3]));
    ChOp[2]->setChecked(esSi(d[5]));
    elegir(OpNumV.data(), 5, d[4]);
    elegir(OpNumH.data(), 6, d[6]);
    elegir(OpNumB.data(), 8, d[7]);
}

void ModulosEmpreIndices::Aceptar() {
    // The first inhabitants option counts as unanswered and keeps the dialog open, with nothing
    // stored yet. The heading "---" is exempt.
    if (OpNumH[0]->isChecked() && epigrafe_ != QLatin1String("---")) {
        ui::informar(QStringLiteral("Se ha de informar el número de habitantes del municipio."),
                     QStringLiteral("Validaciones"));
        OpNumH[0]->setFocus();
        return;
    }
    RespuestasIndices r;
    r.anoInicio = Cmp[0]->text();
    r.personas = Cmp[1]->text();
    r.ceutaMelilla = ChOp[0]->isChecked();
    r.local = ChOp[1]->isChecked();
    r.capacidadCarga = ChOp[2]->isChecked();
    // The three groups pass on the button index or nullopt; leaving that distinction out would
    // turn an unanswered group into answer 0.
    r.vehiculos = elegida(OpNumV);
    r.habitantes = elegida(OpNumH);
    r.bateas = elegida(OpNumB);
    const DatosContribuyente c = DatosContribuyenteIndices(modulo_.codigoContribuyente());
    // GuardarValores works on this local copy, which replaces the shared array as a whole
    // afterwards.
    std::array<QString, 8> d = mnt::DatosPrevios();
    const QList<int> cambiados = GuardarValores(r, modulo_.modelo(), d, c.sociedadCivil, c.discapacidad);
    mnt::DatosPrevios() = d;
    // The indices reach the boxes without computing; then each written field's
    // change runs once.
    const bool antes = modulo_.recalculo();
    // With the switch on, refreshing the boxes could start a computation while only some of them
    // show the new values. The earlier state is restored, not simply set to on.
    modulo_.ponerRecalculo(false);
    modulo_.refrescarCampos();
    modulo_.ponerRecalculo(antes);
    // A switch that was off on entry stays respected: the boxes show the new values but no change
    // handler runs.
    if (antes)
        for (int i : cambiados) modulo_.Cmp_Change(i);
    // The row is marked even when GuardarValores reports no changed field.
    modulo_.ponerMarcaCambios(true);
    accept();
}

bool ModulosEmpreIndices::eventFilter(QObject* objeto, QEvent* evento) {
    if (evento->type() == QEvent::FocusIn) {
        // The read-only texts pass the focus on to the field they explain, so Tab or a click does
        // not leave the user in them.
        if (objeto == Text1) Cmp[0]->setFocus();
        if (objeto == Text2) Cmp[1]->setFocus();
        if (objeto == Cmp[0] || objeto == Cmp[1]) shell::SeleccionarTexto(static_cast<QLineEdit*>(objeto));
        // False lets the widget handle its own focus event as well, which it needs to show the
        // cursor.
        return false;
    }
    if (evento->type() != QEvent::KeyPress) return QDialog::eventFilter(objeto, evento);
    auto* k = static_cast<QKeyEvent*>(evento);
    if (k->key() == Qt::Key_Escape) {
        reject();
        return true;
    }
    // Combinations with Alt or Ctrl go through untouched, which keeps the button mnemonics and the
    // copy and paste keys working.
    if (k->modifiers() & (Qt::AltModifier | Qt::ControlModifier)) return false;
    if (objeto == Cmp[0] || objeto == Cmp[1]) {
        const QString t = k->text();
        // Only printable characters are tested. Backspace also carries a text, but not a printable
        // one, so it still reaches the field.
        if (!t.isEmpty() && t.at(0).isPrint() && !shell::FiltrarTeclaDigito(t.at(0))) return true;
    }
    int tecla = k->key();
    mnt::MoverSegunTecla(qobject_cast<QWidget*>(objeto), tecla, k->modifiers());
    // A key set to 0 by MoverSegunTecla has been used and stops here; otherwise the widget
    // receives it.
    return tecla == 0;
}

}  // namespace tesmira::act
