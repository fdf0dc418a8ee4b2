#include "activities/dialogo_unidades.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "activities/modulos_calculo.h"
#include "activities/regula_per_asa.h"
#include "maintenance/teclas_mnt.h"
#include "maintenance/ventana_mnt.h"
#include "platform/text/formato.h"
#include "platform/ui/twips.h"
#include "shell/temas.h"
#include "shell/teclas.h"

namespace tesmira::act {

namespace {

constexpr long long kHorasAno = 1800;

Moneda leido(const QString& t) { return texto::valorMoneda(QStringLiteral("0") + t.trimmed()); }
long long entero(const QString& t) { return texto::valorEntero(QStringLiteral("0") + t.trimmed()); }
Moneda truncada(Moneda v) { return Moneda::desdeDiezmilesimas(v.diezmilesimas() / 100 * 100); }

struct Diseno {
    const char* titulo;
    const char* cabecera;
    const char* unidades;
    QList<int> campos;
};

Diseno disenoDe(ClaseUnidades c) {
    switch (c) {
    case ClaseUnidades::PerAsa:
        return {"Personal empleado", "  Mayores 19 años   Menores 19 años     Discapacitados", "Unidades del módulo ",
                {0, 1, 2, 6}};
    case ClaseUnidades::PerNoAsa:
        return {"Personal no asalariado", "         Ttítular                 Cónyuge               Hijos menores ",
                "Unidades del módulo ", {3, 4, 5}};
    case ClaseUnidades::Mesas:
        return {"MESAS", "       Capacidad        Número de mesas ", "Unidades", {0, 1, 2, 3}};
    }
    return {};
}

}  // namespace

Moneda RegularizacionPerNoAsa(const QString& titular, const QString& conyuge, const QString& hijos, Moneda asalariados,
                              long long discapacidad) {
    const Moneda jornada = Moneda::desdeEntero(kHorasAno);
    // One person counts one at most.
    Moneda t = std::min(leido(titular), jornada);
    Moneda c = std::min(leido(conyuge), jornada);
    Moneda h = leido(hijos);
    if (t == jornada && asalariados < Moneda::desdeDiezmilesimas(10100)) {
        c = c.por(0.5);
        h = h.por(0.5);
    }
    if (discapacidad > 32) t = t.por(0.75);
    return truncada((t + c + h) / jornada);
}

Moneda CalculaUni(const QString& c1, const QString& n1, const QString& c2, const QString& n2) {
    const Moneda cuatro = Moneda::desdeEntero(4);
    return (Moneda::desdeEntero(entero(c1)) / cuatro) * Moneda::desdeEntero(entero(n1)) +
           (Moneda::desdeEntero(entero(c2)) / cuatro) * Moneda::desdeEntero(entero(n2));
}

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
            const int campo = destino.toInt(&ok);
            return RutaUnidades{{96, 97, 98}, ok ? campo : -1, true};
        }
        if (tag == QLatin1String("1")) return RutaUnidades{{81, 82, 83}, 7, false};
        if (tag == QLatin1String("2")) return RutaUnidades{{81, 82, 83}, 8, false};
        // Any other tag reads the year's hours and writes nothing.
        return RutaUnidades{{81, 82, 83}, -1, false};
    case ClaseUnidades::Mesas:
        if (tag == QLatin1String("2")) return RutaUnidades{{99, 100, 101, 102}, 16, true};
        return RutaUnidades{{84, 85, 86, 87}, 9, false};
    }
    return std::nullopt;
}

DialogoUnidades::DialogoUnidades(ClaseUnidades clase, DestinoCampos& modulo, DestinoCampos* regularizacion,
                                 QWidget* padre)
    : QDialog(padre), clase_(clase), modulo_(modulo), regula_(regularizacion) {
    const Diseno d = disenoDe(clase);
    setObjectName(clase == ClaseUnidades::PerAsa     ? QStringLiteral("RegulaPerAsa")
                  : clase == ClaseUnidades::PerNoAsa ? QStringLiteral("RegulaPerNoAsa")
                                                     : QStringLiteral("RegulaMesas"));
    setWindowTitle(QString::fromUtf8(d.titulo));
    setModal(true);
    setFont(QFont(QStringLiteral("Arial"), 8));
    ui::fijarTamanoTwips(*this, 6600, 2900);
    LbCabecera = new QLabel(QString::fromUtf8(d.cabecera), this);
    LbCabecera->setObjectName(QStringLiteral("LbCabecera"));
    LbCabecera->setAutoFillBackground(true);
    QPalette pc = LbCabecera->palette();
    pc.setColor(QPalette::Window, shell::ColorFondo4);
    pc.setColor(QPalette::WindowText, shell::ColorTexto3);
    LbCabecera->setPalette(pc);
    ui::fijarGeometriaTwips(*LbCabecera, 120, 120, 6360, 285);
    const QList<int> cs = d.campos;
    int k = 0;
    for (int i : cs) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QStringLiteral("Cmp_%1").arg(i));
        e->setMaxLength(i == 6 ? 4 : 6);
        e->setText(i == 6 ? QStringLiteral("1800") : QStringLiteral("0"));
        QPalette p = e->palette();
        p.setColor(QPalette::Base, shell::ColorFondo3);
        p.setColor(QPalette::Text, shell::ColorTexto2);
        e->setPalette(p);
        e->installEventFilter(this);
        connect(e, &QLineEdit::textChanged, this, [this] {
            if (!cargando_) Calcular();
        });
        Cmp[std::size_t(i)] = e;
        if (i == 6) {
            auto* l = new QLabel(QStringLiteral("Horas según convenio"), this);
            ui::fijarGeometriaTwips(*l, 120, 900, 2000, 285);
            ui::fijarGeometriaTwips(*e, 2200, 870, 900, 300);
        } else {
            ui::fijarGeometriaTwips(*e, 300 + k * (clase == ClaseUnidades::Mesas ? 1500 : 2000), 480, 1200, 300);
            ++k;
        }
    }
    auto* lu = new QLabel(QString::fromUtf8(d.unidades), this);
    ui::fijarGeometriaTwips(*lu, 120, 1400, 2000, 285);
    LbIncen = new QLabel(QStringLiteral("0,00"), this);
    LbIncen->setObjectName(QStringLiteral("LbIncen"));
    LbIncen->setAutoFillBackground(true);
    LbIncen->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    QPalette pl = LbIncen->palette();
    pl.setColor(QPalette::Window, shell::ColorFondo3);
    pl.setColor(QPalette::WindowText, shell::ColorTexto2);
    LbIncen->setPalette(pl);
    ui::fijarGeometriaTwips(*LbIncen, 2200, 1380, 1200, 300);
    CmOp[1] = new QPushButton(QStringLiteral("&Aceptar"), this);
    CmOp[0] = new QPushButton(QStringLiteral("&Cancelar"), this);
    ui::fijarGeometriaTwips(*CmOp[1], 3700, 2250, 1300, 420);
    ui::fijarGeometriaTwips(*CmOp[0], 5150, 2250, 1300, 420);
    for (QPushButton* b : CmOp) b->setAutoDefault(false);
    connect(CmOp[0], &QPushButton::clicked, this, &QDialog::reject);
    connect(CmOp[1], &QPushButton::clicked, this, &DialogoUnidades::Aceptar);
}

DialogoUnidades::~DialogoUnidades() = default;

QList<int> DialogoUnidades::campos() const { return disenoDe(clase_).campos; }

void DialogoUnidades::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    if (activada_) return;
    activada_ = true;
    Activar();
    if (QLineEdit* primero = Cmp[std::size_t(campos().first())]) primero->setFocus();
}

void DialogoUnidades::Activar() {
    if (clase_ == ClaseUnidades::PerAsa)
        if (const std::optional<QString> t = TituloPerAsa(tag_, campoDestino_)) LbCabecera->setText(*t);
    const std::optional<RutaUnidades> r = RutaDeUnidades(clase_, tag_, campoDestino_);
    cargando_ = true;
    if (clase_ == ClaseUnidades::PerAsa) {
        const std::array<QString, 4> h = HorasPerAsa(tag_, modulo_);
        const QList<int> cs = campos();
        if (r)
            for (int k = 0; k < 4; ++k) Cmp[std::size_t(cs[k])]->setText(h[std::size_t(k)]);
    } else if (r) {
        const QList<int> cs = campos();
        for (int k = 0; k < cs.size(); ++k) {
            const QString t = modulo_.texto(r->guardados[k]);
            // Hours as amounts, tables as whole numbers.
            Cmp[std::size_t(cs[k])]->setText(clase_ == ClaseUnidades::Mesas ? QString::number(entero(t))
                                                                             : TextoNumero(leido(t)));
        }
    }
    cargando_ = false;
    Calcular();
}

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
        const Moneda asalariados = reg && regula_ ? regula_->numero(13) : modulo_.numero(6);
        const mnt::VentanaMnt* e = mnt::EntradaDatos();
        const long long discapacidad = e ? texto::valorEntero(e->texto(38)) : 0;
        u = RegularizacionPerNoAsa(t(3), t(4), t(5), asalariados, discapacidad);
        break;
    }
    case ClaseUnidades::Mesas:
        u = CalculaUni(t(0), t(1), t(2), t(3));
        break;
    }
    if (u) LbIncen->setText(texto::formatearImporte(*u));
}

void DialogoUnidades::Aceptar() {
    // What is still being typed counts.
    Calcular();
    const std::optional<RutaUnidades> r = RutaDeUnidades(clase_, tag_, campoDestino_);
    if (!r) {
        accept();
        return;
    }
    const QList<int> cs = campos();
    QStringList valores;
    for (int i : cs) valores << Cmp[std::size_t(i)]->text();
    const QString unidades = LbIncen->text();
    DestinoCampos* destinoUnidades = r->enRegularizacion ? regula_ : &modulo_;
    bool cambia = false;
    if (destinoUnidades && r->unidades >= 0) cambia = destinoUnidades->texto(r->unidades) != unidades;
    for (int k = 0; k < cs.size(); ++k) cambia = cambia || modulo_.texto(r->guardados[k]) != valores[k];

    if (clase_ == ClaseUnidades::PerAsa) {
        AceptarPerAsa(tag_, unidades, {valores[0], valores[1], valores[2], valores[3]}, modulo_, regula_);
    } else {
        if (destinoUnidades && r->unidades >= 0) {
            if (r->enRegularizacion) {
                destinoUnidades->escribir(r->unidades, unidades);
            } else {
                modulo_.ponerRecalculo(true);
                modulo_.escribir(r->unidades, unidades);
            }
        }
        const bool antes = modulo_.recalculo();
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
        return false;
    }
    if (evento->type() != QEvent::KeyPress) return QDialog::eventFilter(objeto, evento);
    auto* k = static_cast<QKeyEvent*>(evento);
    if (k->modifiers() & (Qt::AltModifier | Qt::ControlModifier)) return false;
    if (k->key() == Qt::Key_Escape) {
        reject();
        return true;
    }
    auto* e = qobject_cast<QLineEdit*>(objeto);
    const QString t = k->text();
    if (e && !t.isEmpty() && t.at(0).isPrint()) {
        if (e == Cmp[6]) {
            const std::optional<QChar> c = shell::FiltrarTeclaDecimal(e->text(), t.at(0));
            if (!c) return true;
            if (*c != t.at(0)) {
                e->insert(QString(*c));
                return true;
            }
        } else if (!shell::FiltrarTeclaDigito(t.at(0))) {
            return true;
        }
    }
    int tecla = k->key();
    mnt::MoverSegunTecla(tecla, k->modifiers());
    return tecla == 0;
}

}  // namespace tesmira::act
