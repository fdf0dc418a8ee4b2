/*
 * Turns hours of staff, or tables by capacity, into the units of a module and writes both back to
 * the opener. The class picks a fixed layout, from which the constructor builds the boxes; the tag
 * and the target field, set afterwards but before the first show, pick the route that says which
 * fields are read and written. The first show loads the kept values, a later change of a box
 * recomputes the units label, and accepting writes that label's text and the boxes. Layout and
 * route must keep the same order, since values are paired by position.
 */
#include "activities/dialogo_unidades.h"

#include <algorithm>
#include <array>

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "activities/modulos_calculo.h"
#include "activities/regula_per_asa.h"
#include "activities/regula_per_asa_iva.h"
#include "maintenance/teclas_mnt.h"
#include "maintenance/ventana_mnt.h"
#include "platform/text/formato.h"
#include "platform/ui/twips.h"
#include "shell/temas.h"
#include "shell/teclas.h"

namespace tesmira::act {

namespace {

constexpr long long kHorasAno = 1800;

// The leading zero gives an empty box something to parse ("" becomes "0") and leaves a typed 12
// worth 12, as "012".
Moneda leido(const QString& t) { return texto::valorMoneda(QStringLiteral("0") + t.trimmed()); }
long long entero(const QString& t) { return texto::valorEntero(QStringLiteral("0") + t.trimmed()); }
// The taxpayer's disability degree, field 38 of the taxpayer window.
long long discapacidad() {
    // With no taxpayer window open the degree is 0, so the disability rule does not apply.
    const mnt::VentanaMnt* e = mnt::EntradaDatos();
    return e ? texto::valorEntero(e->texto(38)) : 0;
}

// A field of a dialog: its index, place (twips) and maximum length.
struct CampoDiseno {
    int indice;
    int x, y;
    int largo;
};

// The fixed layout of one dialog. The order of its fields is also the order in which values are
// loaded and written, so a field moved here must move in RutaDeUnidades as well.
struct Diseno {
    const char* nombre;
    const char* titulo;
    const char* cabecera;
    const char* cabecera2;  // a second header row, or nullptr
    const char* unidades;
    QList<CampoDiseno> campos;
    int yUnidades;  // the units row; the buttons and the height follow it
};

constexpr const char* kTituloPerAsa = "                      PERSONAL ASALARIADO";
// Column titles of the staff dialogs, one over each field of its group.
using Columnas = std::array<const char*, 3>;
constexpr Columnas kColumnasPerAsa = {"Mayores 19 años", "Menores 19 años", "Discapacitados"};
constexpr Columnas kColumnasPerNoAsa = {"Ttítular", "Cónyuge", "Hijos menores"};
constexpr Columnas kNumeroHoras = {"Número de  horas", "Número de horas", "Número de horas"};
constexpr const char* kCabeceraPerNoAsa = "         Ttítular                 Cónyuge               Hijos menores ";
constexpr int kAnchoCampo = 1200;  // twips; the agreement hours' field is narrower
constexpr int kAnchoConvenio = 900;
constexpr const char* kCabeceraMesas = "       Capacidad        Número de mesas ";

// One row of boxes from x 300 on: three fields with a step of 2000 stand at 300, 2300 and 4300.
QList<CampoDiseno> fila(QList<int> indices, int y, int paso, int largo) {
    QList<CampoDiseno> c;
    for (int k = 0; k < indices.size(); ++k) c.push_back({indices[k], 300 + k * paso, y, largo});
    return c;
}

Diseno disenoDe(ClaseUnidades c) {
    switch (c) {
    case ClaseUnidades::PerAsa:
        return {"RegulaPerAsa", "Personal empleado", kTituloPerAsa, nullptr, "Unidades del módulo ",
                fila({0, 1, 2}, 960, 2000, 6) << CampoDiseno{6, 2200, 1350, 4}, 1880};
    case ClaseUnidades::PerNoAsa:
        return {"RegulaPerNoAsa", "Personal no asalariado", kCabeceraPerNoAsa, nullptr, "Unidades del módulo ",
                fila({3, 4, 5}, 480, 2000, 6), 1400};
    case ClaseUnidades::Mesas:
        return {"RegulaMesas", "MESAS", kCabeceraMesas, nullptr, "Unidades", fila({0, 1, 2, 3}, 480, 1500, 6), 1400};
    case ClaseUnidades::PerAsaIva:
        // The + binds before the <<, so the fields come out as 0 to 6 and position equals index,
        // which the loops over the seven hours in Activar and Aceptar count on.
        return {"RegulaPerAsaIva", "Personal empleado", kTituloPerAsa, "                      PERSONAL NO ASALARIADO",
                "Unidades del módulo ",
                fila({0, 1, 2}, 960, 2000, 6) + fila({3, 4, 5}, 2220, 2000, 6) << CampoDiseno{6, 2200, 2670, 4},
                3180};
    case ClaseUnidades::MesasIva:
        return {"RegulaMesasIva", "MESAS", kCabeceraMesas, nullptr, "Unidades", fila({0, 1, 2, 3}, 480, 1500, 6),
                1400};
    case ClaseUnidades::Mesas4T: {
        QList<CampoDiseno> c;
        // Two rows of three: k = 4 falls in the second column of the second row, at x 2000 and y
        // 870. The days column takes three digits, the others four.
        for (int k = 0; k < 6; ++k) c.push_back({k, 300 + (k % 3) * 1700, 480 + (k / 3) * 390, k % 3 == 2 ? 3 : 4});
        return {"RegulaMesas4T", "Mesas 4 trimestre", "       Capacidad        Número de mesas      Días", nullptr,
                "Unidades", c, 1400};
    }
    }
    return {};
}

bool esMesas(ClaseUnidades c) {
    return c == ClaseUnidades::Mesas || c == ClaseUnidades::MesasIva || c == ClaseUnidades::Mesas4T;
}

}  // namespace

// Worked example: holder 1800, spouse 900, no children and no salaried units. The spouse is halved
// to 450, and 2250 / 1800 gives 1.25 units. With a disability of 33 the holder drops to 1350, and
// 1800 / 1800 gives 1.00.
Moneda RegularizacionPerNoAsa(const QString& titular, const QString& conyuge, const QString& hijos, Moneda asalariados,
                              long long discapacidad) {
    const Moneda jornada = Moneda::desdeEntero(kHorasAno);
    // One person counts one at most.
    Moneda t = std::min(leido(titular), jornada);
    Moneda c = std::min(leido(conyuge), jornada);
    // The children share one field, so it has no cap of one person: 3600 hours go in whole.
    Moneda h = leido(hijos);
    // The holder must be tested before the disability reduction below; once multiplied by 0.75 a
    // full holder would no longer equal 1800 and the halving would be lost. The limit is 1.01 in
    // ten-thousandths.
    if (t == jornada && asalariados < Moneda::desdeDiezmilesimas(10100)) {
        c = c.por(0.5);
        h = h.por(0.5);
    }
    if (discapacidad > 32) t = t.por(0.75);
    return UnidadesDeHoras(t + c + h, kHorasAno);
}

// Capacities and numbers are read as whole numbers. Three tables for 6 and two for 4 give 1.5 × 3
// + 1 × 2 = 6.5 units.
Moneda CalculaUni(const QString& c1, const QString& n1, const QString& c2, const QString& n2) {
    const Moneda cuatro = Moneda::desdeEntero(4);
    return (Moneda::desdeEntero(entero(c1)) / cuatro) * Moneda::desdeEntero(entero(n1)) +
           (Moneda::desdeEntero(entero(c2)) / cuatro) * Moneda::desdeEntero(entero(n2));
}

Moneda CalculaUni4T(const QString& c1, const QString& n1, const QString& d1, const QString& c2, const QString& n2,
                    const QString& d2) {
    auto fila = [](const QString& c, const QString& n, const QString& d) {
        const Moneda u = CalculaUni(c, n, QString(), QString());
        const long long dias = entero(d);
        if (dias <= 0 || dias == 365) return u;
        // Each kind is truncated on its own before the sum. One table for 4 used 200 days gives
        // 0.5479, cut to 0.54; two such kinds add up to 1.08, where truncating the sum would give
        // 1.09.
        return TruncarCociente(u * Moneda::desdeEntero(dias), Moneda::desdeEntero(365));
    };
    return fila(c1, n1, d1) + fila(c2, n2, d2);
}

// An empty result means the tag has no route: Activar then loads no values and Aceptar closes
// without writing. A route with units at -1 still has its kept fields written, only the units are
// left out.
std::optional<RutaUnidades> RutaDeUnidades(ClaseUnidades clase, const QString& tag, const QString& destino) {
    switch (clase) {
    case ClaseUnidades::PerAsa: {
        const std::optional<GrupoPerAsa> g = GrupoDePerAsa(tag);
        if (!g) return std::nullopt;
        return RutaUnidades{{g->horas[0], g->horas[1], g->horas[2], g->horas[3]}, g->unidades, g->enRegularizacion};
    }
    case ClaseUnidades::PerNoAsa:
        if (tag == QLatin1String("3") || tag == QLatin1String("5")) {
            bool ok = false;
            // Tags 3 and 5 take the units field from the opener's text. A text that is not a
            // number gives -1, so no units are written.
            const int campo = destino.toInt(&ok);
            return RutaUnidades{{96, 97, 98}, ok ? campo : -1, true};
        }
        // Tags 1 and 2 share the kept hours 81 to 83 and differ only in the units field.
        if (tag == QLatin1String("1")) return RutaUnidades{{81, 82, 83}, 7, false};
        if (tag == QLatin1String("2")) return RutaUnidades{{81, 82, 83}, 8, false};
        // Any other tag reads the year's hours and writes nothing.
        return RutaUnidades{{81, 82, 83}, -1, false};
    case ClaseUnidades::Mesas:
        if (tag == QLatin1String("2")) return RutaUnidades{{99, 100, 101, 102}, 16, true};
        return RutaUnidades{{84, 85, 86, 87}, 9, false};
    case ClaseUnidades::PerAsaIva: {
        const std::optional<GrupoPerAsaIva> g = GrupoDePerAsaIva(tag);
        if (!g) return std::nullopt;
        return RutaUnidades{QList<int>(g->campos.begin(), g->campos.end()), g->unidades, g->enRegularizacion};
    }
    case ClaseUnidades::MesasIva:
        // Any other tag computes and writes nothing.
        if (tag == QLatin1String("1")) return RutaUnidades{{88, 89, 90, 91}, 14, false};
        return std::nullopt;
    case ClaseUnidades::Mesas4T:
        // The tag plays no part here. The six kept fields belong to the activity window, while the
        // units go to the regularisation window.
        return RutaUnidades{{100, 101, 102, 103, 104, 105}, 15, true};
    }
    return std::nullopt;
}

DialogoUnidades::DialogoUnidades(ClaseUnidades clase, DestinoCampos& modulo, DestinoCampos* regularizacion,
                                 QWidget* padre)
    : QDialog(padre), clase_(clase), modulo_(modulo), regula_(regularizacion) {
    const Diseno d = disenoDe(clase);
    setObjectName(QString::fromLatin1(d.nombre));
    setWindowTitle(QString::fromUtf8(d.titulo));
    setModal(true);
    setFont(QFont(QStringLiteral("Arial"), 8));
    // The buttons start 850 twips under the units row and are 420 high, so the 1500 leave 230
    // below them.
    ui::fijarTamanoTwips(*this, 6600, d.yUnidades + 1500);
    auto cabecera = [this](const char* texto, int y) {
        auto* l = new QLabel(QString::fromUtf8(texto), this);
        l->setAutoFillBackground(true);
        QPalette pc = l->palette();
        pc.setColor(QPalette::Window, shell::ColorFondo4);
        pc.setColor(QPalette::WindowText, shell::ColorTexto3);
        l->setPalette(pc);
        ui::fijarGeometriaTwips(*l, 120, y, 6360, 285);
        return l;
    };
    LbCabecera = cabecera(d.cabecera, 120);
    LbCabecera->setObjectName(QStringLiteral("LbCabecera"));
    // Hours of staff: each group under its title, and over each field its
    // column's caption and "Número de horas", as wide as the field.
    auto columnas = [this, &d](const Columnas& titulos, int y, int primero) {
        for (int k = 0; k < 3; ++k) {
            const int i = primero + k;
            const auto c = std::find_if(d.campos.cbegin(), d.campos.cend(),
                                        [i](const CampoDiseno& x) { return x.indice == i; });
            if (c == d.campos.cend()) continue;
            auto fila = [&](const char* texto, int arriba, const QString& nombre) {
                auto* l = new QLabel(QString::fromUtf8(texto), this);
                l->setObjectName(nombre.arg(i));
                l->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
                ui::fijarGeometriaTwips(*l, c->x, arriba, kAnchoCampo, 255);
            };
            fila(titulos[std::size_t(k)], y, QStringLiteral("LbColumna_%1"));
            fila(kNumeroHoras[std::size_t(k)], y + 260, QStringLiteral("LbHoras_%1"));
        }
    };
    // The two caption rows end at 935, just above the boxes at 960; those of the second group end
    // at 2195, above 2220. If a row of boxes moves, its captions have to move with it.
    if (clase == ClaseUnidades::PerAsa || clase == ClaseUnidades::PerAsaIva) columnas(kColumnasPerAsa, 420, 0);
    if (d.cabecera2) {
        LbCabecera2 = cabecera(d.cabecera2, 1380);
        LbCabecera2->setObjectName(QStringLiteral("LbCabecera2"));
        columnas(kColumnasPerNoAsa, 1680, 3);
    }
    for (const CampoDiseno& c : d.campos) {
        const int i = c.indice;
        auto* e = new QLineEdit(this);
        e->setObjectName(QStringLiteral("Cmp_%1").arg(i));
        e->setMaxLength(c.largo);
        // These starting values stay in the boxes when the tag has no route.
        e->setText(i == 6 && !esMesas(clase) ? QStringLiteral("1800") : QStringLiteral("0"));
        QPalette p = e->palette();
        p.setColor(QPalette::Base, shell::ColorFondo3);
        p.setColor(QPalette::Text, shell::ColorTexto2);
        e->setPalette(p);
        e->installEventFilter(this);
        // Connected after the first setText on purpose: Calcular reads the other boxes and the
        // units label, which are still null while this loop runs.
        connect(e, &QLineEdit::textChanged, this, [this] {
            if (!cargando_) Calcular();
        });
        Cmp[std::size_t(i)] = e;
        ui::fijarGeometriaTwips(*e, c.x, c.y, i == 6 ? kAnchoConvenio : kAnchoCampo, 300);
        if (i == 6 && !esMesas(clase)) {
            auto* l = new QLabel(QStringLiteral("Horas según convenio"), this);
            ui::fijarGeometriaTwips(*l, 120, c.y + 30, 2000, 285);
        }
    }
    const int yU = d.yUnidades;
    auto* lu = new QLabel(QString::fromUtf8(d.unidades), this);
    ui::fijarGeometriaTwips(*lu, 120, yU + 20, 2000, 285);
    LbIncen = new QLabel(QStringLiteral("0,00"), this);
    LbIncen->setObjectName(QStringLiteral("LbIncen"));
    LbIncen->setAutoFillBackground(true);
    LbIncen->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    QPalette pl = LbIncen->palette();
    pl.setColor(QPalette::Window, shell::ColorFondo3);
    pl.setColor(QPalette::WindowText, shell::ColorTexto2);
    LbIncen->setPalette(pl);
    ui::fijarGeometriaTwips(*LbIncen, 2200, yU, 1200, 300);
    CmOp[1] = new QPushButton(QStringLiteral("&Aceptar"), this);
    CmOp[0] = new QPushButton(QStringLiteral("&Cancelar"), this);
    ui::fijarGeometriaTwips(*CmOp[1], 3700, yU + 850, 1300, 420);
    ui::fijarGeometriaTwips(*CmOp[0], 5150, yU + 850, 1300, 420);
    // Push buttons in a dialog are auto-default unless told otherwise, and Enter in a box could
    // then press one and close the dialog.
    for (QPushButton* b : CmOp) b->setAutoDefault(false);
    connect(CmOp[0], &QPushButton::clicked, this, &QDialog::reject);
    connect(CmOp[1], &QPushButton::clicked, this, &DialogoUnidades::Aceptar);
}

DialogoUnidades::~DialogoUnidades() = default;

// The indices in layout order, not a plain count: PerAsa gives 0, 1, 2, 6, so its fourth value
// lives in box 6, and PerNoAsa starts at box 3.
QList<int> DialogoUnidades::campos() const {
    QList<int> c;
    for (const CampoDiseno& d : disenoDe(clase_).campos) c << d.indice;
    return c;
}

void DialogoUnidades::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    // Loads once only. Hiding and showing the dialog again must not replace what was typed with
    // the kept values.
    if (activada_) return;
    activada_ = true;
    Activar();
    if (QLineEdit* primero = Cmp[std::size_t(campos().first())]) primero->setFocus();
}

void DialogoUnidades::Activar() {
    if (clase_ == ClaseUnidades::PerAsa)
        if (const std::optional<QString> t = TituloPerAsa(tag_, campoDestino_)) LbCabecera->setText(*t);
    const std::optional<RutaUnidades> r = RutaDeUnidades(clase_, tag_, campoDestino_);
    // The boxes are filled one at a time; without this flag each setText would compute from a mix
    // of old and new values. The single Calcular at the end covers them all.
    cargando_ = true;
    if (clase_ == ClaseUnidades::PerAsa) {
        const std::array<QString, 4> h = HorasPerAsa(tag_, modulo_);
        const QList<int> cs = campos();
        if (r)
            for (int k = 0; k < 4; ++k) Cmp[std::size_t(cs[k])]->setText(h[std::size_t(k)]);
    } else if (clase_ == ClaseUnidades::PerAsaIva) {
        if (r) {
            const HorasPerAsaIva h = AbrirPerAsaIva(tag_, modulo_);
            for (int k = 0; k < 7; ++k) Cmp[std::size_t(k)]->setText(h[std::size_t(k)]);
        }
    } else if (r) {
        const QList<int> cs = campos();
        for (int k = 0; k < cs.size(); ++k) {
            // Position k joins box cs[k] to kept field guardados[k]: in PerNoAsa with tag 1, box 3
            // reads field 81 and box 5 reads field 83.
            const QString t = modulo_.texto(r->guardados[k]);
            // Hours as amounts, tables as whole numbers.
            Cmp[std::size_t(cs[k])]->setText(esMesas(clase_) ? QString::number(entero(t)) : TextoNumero(leido(t)));
        }
    }
    cargando_ = false;
    Calcular();
}

// Recomputes the units from the texts in the boxes. The label it fills is more than display, as
// Aceptar writes that same text to the opener.
void DialogoUnidades::Calcular() {
    auto t = [this](int i) { return Cmp[std::size_t(i)]->text(); };
    std::optional<Moneda> u;
    switch (clase_) {
    case ClaseUnidades::PerAsa:
        u = RegularizacionPerAsa(t(0), t(1), t(2), t(6));
        break;
    case ClaseUnidades::PerNoAsa: {
        // The salaried staff of the same computation: the regularised one under
        // the regularisation window.
        const bool reg = tag_ == QLatin1String("3") || tag_ == QLatin1String("5");
        // This figure decides whether spouse and children are halved. If there is no
        // regularisation window, field 6 of the module serves for tags 3 and 5 too.
        const Moneda asalariados = reg && regula_ ? regula_->numero(13) : modulo_.numero(6);
        u = RegularizacionPerNoAsa(t(3), t(4), t(5), asalariados, discapacidad());
        break;
    }
    case ClaseUnidades::Mesas:
    case ClaseUnidades::MesasIva:
        u = CalculaUni(t(0), t(1), t(2), t(3));
        break;
    case ClaseUnidades::Mesas4T:
        u = CalculaUni4T(t(0), t(1), t(2), t(3), t(4), t(5));
        break;
    case ClaseUnidades::PerAsaIva: {
        HorasPerAsaIva h;
        for (int k = 0; k < 7; ++k) h[std::size_t(k)] = t(k);
        u = RegularizacionPerAsa(h, discapacidad());
        break;
    }
    }
    // When no value came out the label keeps its last text.
    if (u) LbIncen->setText(texto::formatearImporte(*u));
}

void DialogoUnidades::Aceptar() {
    // What is still being typed counts.
    Calcular();
    const std::optional<RutaUnidades> r = RutaDeUnidades(clase_, tag_, campoDestino_);
    // Without a route there is nowhere to write, yet the dialog still closes as accepted.
    if (!r) {
        accept();
        return;
    }
    const QList<int> cs = campos();
    QStringList valores;
    for (int i : cs) valores << Cmp[std::size_t(i)]->text();
    const QString unidades = LbIncen->text();
    // This can be null when the route points to the regularisation window and the dialog was
    // opened without one; the units are then skipped and the kept fields still written.
    DestinoCampos* destinoUnidades = r->enRegularizacion ? regula_ : &modulo_;
    // Worked out before any write, because afterwards the fields would equal the new values. Texts
    // are compared, not amounts: a table field kept empty and shown as 0 already counts as a
    // change.
    bool cambia = false;
    if (destinoUnidades && r->unidades >= 0) cambia = destinoUnidades->texto(r->unidades) != unidades;
    for (int k = 0; k < cs.size(); ++k) cambia = cambia || modulo_.texto(r->guardados[k]) != valores[k];

    if (clase_ == ClaseUnidades::PerAsa) {
        AceptarPerAsa(tag_, unidades, {valores[0], valores[1], valores[2], valores[3]}, modulo_, regula_);
    } else if (clase_ == ClaseUnidades::PerAsaIva) {
        HorasPerAsaIva h;
        for (int k = 0; k < 7; ++k) h[std::size_t(k)] = valores[k];
        AceptarPerAsaIva(tag_, unidades, h, modulo_, regula_);
    } else {
        if (destinoUnidades && r->unidades >= 0) {
            if (r->enRegularizacion) {
                destinoUnidades->escribir(r->unidades, unidades);
            } else {
                // The switch goes on first so that writing the units runs the module's change
                // handler and its results follow the new figure.
                modulo_.ponerRecalculo(true);
                modulo_.escribir(r->unidades, unidades);
            }
        }
        const bool antes = modulo_.recalculo();
        // The kept fields are the source of units already written, so they go in with the switch
        // off and do not set off the change handler one by one.
        modulo_.ponerRecalculo(false);
        for (int k = 0; k < cs.size(); ++k) modulo_.escribir(r->guardados[k], valores[k]);
        modulo_.ponerRecalculo(true);
        (void)antes;
        if (cambia) modulo_.marcarCambios();
    }
    accept();
}

bool DialogoUnidades::eventFilter(QObject* objeto, QEvent* evento) {
    if (evento->type() == QEvent::FocusIn) {
        if (auto* e = qobject_cast<QLineEdit*>(objeto)) shell::SeleccionarTexto(e);
        // Returning false lets the box handle the focus itself.
        return false;
    }
    if (evento->type() != QEvent::KeyPress) return QDialog::eventFilter(objeto, evento);
    auto* k = static_cast<QKeyEvent*>(evento);
    // Alt and Ctrl combinations pass untouched, which keeps the buttons' accelerators and copy and
    // paste working.
    if (k->modifiers() & (Qt::AltModifier | Qt::ControlModifier)) return false;
    if (k->key() == Qt::Key_Escape) {
        reject();
        return true;
    }
    auto* e = qobject_cast<QLineEdit*>(objeto);
    const QString t = k->text();
    if (e && !t.isEmpty() && t.at(0).isPrint()) {
        // Only the agreement hours accept decimals. In dialogs without that field Cmp[6] is null
        // and never equals a real box, so their boxes take digits only.
        if (e == Cmp[6]) {
            const std::optional<QChar> c = shell::FiltrarTeclaDecimal(e->text(), t.at(0));
            if (!c) return true;
            // The filter may answer with another character than the one typed; that one is
            // inserted by hand and the original key is swallowed, or both would appear.
            if (*c != t.at(0)) {
                e->insert(QString(*c));
                return true;
            }
        } else if (!shell::FiltrarTeclaDigito(t.at(0))) {
            return true;
        }
    }
    int tecla = k->key();
    mnt::MoverSegunTecla(qobject_cast<QWidget*>(objeto), tecla, k->modifiers());
    // A key that is 0 after the move ends here. Any other goes on to the box, which is how the
    // digits that passed the filters get typed.
    return tecla == 0;
}

}  // namespace tesmira::act
