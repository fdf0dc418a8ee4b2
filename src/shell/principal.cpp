#include "shell/principal.h"

#include <QLabel>
#include <QLocale>
#include <QShowEvent>
#include <QTimer>

#include "platform/ui/dialogos.h"
#include "platform/ui/twips.h"
#include "shell/opciones.h"
#include "shell/temas.h"

namespace tesmira::shell {
namespace {

// The long date as Spanish regional settings write it ("lunes, 5 de febrero
// de 2024"), whatever locale the session runs under.
QString fechaLarga(const QDate& fecha) {
    return QLocale(QLocale::Spanish, QLocale::Spain)
        .toString(fecha, QStringLiteral("dddd, d 'de' MMMM 'de' yyyy"));
}

QLabel* etiqueta(QWidget* padre, const char* nombre, int izquierda, int arriba, int ancho,
                 int alto, Qt::Alignment alineacion = Qt::AlignLeft | Qt::AlignVCenter) {
    auto* lb = new QLabel(padre);
    lb->setObjectName(QString::fromLatin1(nombre));
    lb->setAlignment(alineacion);
    ui::fijarGeometriaTwips(*lb, izquierda, arriba, ancho, alto);
    return lb;
}

}  // namespace

QString Principal::tituloPrograma() {
    return QStringLiteral("Tesmira ") + QString::number(kEjercicio);
}

QString Principal::version() { return QStringLiteral("1.02"); }

Principal::Entorno Principal::Entorno::actual() {
    return {ui::tamanoPantallaTwips().height(), QDate::currentDate()};
}

Principal::Principal(QWidget* padre) : Principal(Entorno::actual(), padre) {}

Principal::Principal(const Entorno& entorno, QWidget* padre) : QWidget(padre) {
    setObjectName(QStringLiteral("Principal"));
    CierreSinPregunta = true;
    OpcionAlSalir = -1;

    // Theme colours and centring come with the shared window set-up.
    ui::fijarTamanoTwips(*this, kAnchoTwips, kAltoTwips);
    setWindowTitle(tituloPrograma());

    const Qt::Alignment derecha = Qt::AlignRight | Qt::AlignVCenter;
    LbEjercicio = etiqueta(this, "LbEjercicio", 13200, 480, 1500, 480, derecha);
    LbEjercicio->setText(QString::number(kEjercicio));
    LbFecha = etiqueta(this, "LbFecha", 8400, 1320, 6300, 255, derecha);
    LbFecha->setText(fechaLarga(entorno.hoy));
    LbVer = etiqueta(this, "LbVer", 8400, 1575, 6300, 255, derecha);
    LbVer->setText(QStringLiteral("Versión ") + version());
    LbPathDatos = etiqueta(this, "LbPathDatos", 1470, 9300, 9000, 255);

    // The theme of the exercise, the option panel (with its menus, keys and
    // hover effect) and the shared window set-up over all of it.
    IndiceColor = RetornaColorAPL();
    AsignaColorAPL(IndiceColor);
    new PanelOpciones(this, this);
    FormatoFormulario(this, 0, 0, true, true);
    AsignarRestoColores(this);

    if (entorno.altoPantallaTwips < kAltoMinimoPantallaTwips)
        ui::informar(QStringLiteral("Para trabajar con este programa la resolución ") +
                     QStringLiteral("de la pantalla de su monitor ha de ser de 800x600 píxeles. ") +
                     QStringLiteral("Utilice la opción de 'Configuración' del apartado ") +
                     QStringLiteral("'Propiedades de la Pantalla'."));
}

void Principal::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    if (mostrada_)
        return;
    mostrada_ = true;
    QTimer::singleShot(0, this, [this] { primeraActivacion(); });
}

}  // namespace tesmira::shell
