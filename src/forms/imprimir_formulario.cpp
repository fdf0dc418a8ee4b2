// The blank sheet of one data-entry window, drawn on the printer in twips.
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QTextEdit>

#include "forms/toma_datos.h"
#include "platform/ui/cursor_espera.h"
#include "platform/ui/twips.h"
#include "shell/principal.h"
#include "shell/utilidades.h"

namespace tesmira::forms {

namespace {

// ImprimirFormulario scales the painter by resolution / 1440, so 600 dots per inch gives about
// 0.417 device dots per twip and the coordinates below hold on printers of other resolutions.
constexpr int kTwipsPorPulgada = 1440;
// A 14 point title becomes a face 280 twips high.
constexpr int kTwipsPorPunto = 20;
constexpr int kCorteTexto = 34;

QFont fuenteImpresora(const QString& nombre, int puntos, bool negrita = false, bool cursiva = false,
                      bool subrayado = false) {
    QFont f(nombre);
    // The painter works in twips, so the face is sized in twips too.
    f.setPixelSize(std::max(1, puntos * kTwipsPorPunto));
    f.setBold(negrita);
    f.setItalic(cursiva);
    f.setUnderline(subrayado);
    f.setKerning(false);
    return f;
}

// Text whose top left corner is at (x, y), as the printer's current point works.
int imprimir(QPainter& p, int x, int y, const QString& texto) {
    // drawText places the baseline, so the ascent is added to turn the given top into one. The
    // height goes back to the caller, which lets the legend stack its lines.
    const QFontMetrics m(p.font());
    p.drawText(QPointF(x, y + m.ascent()), texto);
    return m.height();
}

bool esCajaTexto(const QWidget* w) {
    if (!qobject_cast<const QLineEdit*>(w) && !qobject_cast<const QPlainTextEdit*>(w) &&
        !qobject_cast<const QTextEdit*>(w))
        return false;
    // The edit inside a combo or spin box is part of that control.
    for (const QWidget* p = w->parentWidget(); p; p = p->parentWidget())
        if (qobject_cast<const QComboBox*>(p) || qobject_cast<const QAbstractSpinBox*>(p)) return false;
    return true;
}

}  // namespace

// Draws `dibujos` copies of the window's boxes and labels one below another, then a legend of the
// value lists the boxes refer to by number. Nothing is printed without a window or when the
// printer can't be started.
void TomaDeDatos::ImprimirFormulario(QWidget* ventana, int dibujos) {
    if (!ventana) return;
    ui::CursorEspera espera;
    impresora().setFullPage(true);
    QPainter p;
    if (!p.begin(&impresora())) return;
    const double escala = impresora().resolution() / double(kTwipsPorPulgada);
    p.scale(escala, escala);
    // Width 0 is a cosmetic pen: lines stay one device dot thick whatever the scale.
    p.setPen(QPen(Qt::black, 0));
    p.setBrush(Qt::NoBrush);

    // Head.
    const QString arial = QStringLiteral("Arial");
    p.setFont(fuenteImpresora(arial, 14));
    imprimir(p, 500, 50, ventana->windowTitle());
    p.setFont(fuenteImpresora(arial, 9));
    imprimir(p, 8500, 80, shell::Principal::tituloPrograma());
    p.setFont(fuenteImpresora(arial, 7, false, true));
    imprimir(p, 8500, 330, QStringLiteral("Zeb Informática"));

    const bool contribuyentes = ventana->objectName() == QLatin1String("EntradaDatos");
    // Added to every control's top and raised by `paso` after each copy. A control at top 1000 is
    // drawn at 1000 and 8200 in "EntradaDatos", and at 820 and 7520 in other windows.
    int desplazamiento = contribuyentes ? 0 : -180;
    const int paso = contribuyentes ? 7200 : 6700;
    p.drawLine(200, 500, 11300, 500);

    TablaListas listas;
    TextosListas textos;
    const QList<QWidget*> controles = ventana->findChildren<QWidget*>();
    for (int d = 0; d < dibujos; ++d) {
        for (QWidget* w : controles) {
            const QLabel* etiqueta = qobject_cast<QLabel*>(w);
            const bool caja = esCajaTexto(w);
            if (!caja && !etiqueta) continue;
            // The sheet shows what the window shows, not the hidden labels behind it.
            if (!w->isVisibleTo(ventana)) continue;
            const QRect g = ui::aTwips(w->geometry());
            // Only the controls inside this band reach the sheet. The 1800 twips left out on the
            // left are then taken off x, so a box at 2300 prints at 500.
            if (g.top() <= 650 || g.top() >= 7000 || g.left() <= 1800) continue;
            const int x = g.left() - 1800;
            const int y = desplazamiento + g.top();
            if (etiqueta) {
                if (etiqueta->text().isEmpty()) continue;
                const QFont f = etiqueta->font();
                p.setFont(fuenteImpresora(f.family(), int(f.pointSizeF() + 0.5), f.bold(), f.italic(), f.underline()));
                imprimir(p, x, y, etiqueta->text());
                continue;
            }
            p.drawRect(x, y, g.width(), g.height());
            // The first five characters of the tag are skipped here and six more below, so the
            // list text starts at the twelfth. A box with nothing after the fifth, or just "@",
            // gets its frame and no number.
            const QString espec = w->property("Tag").toString().mid(5);
            if (espec.isEmpty() || espec == QLatin1String("@")) continue;
            const QString lista = espec.mid(6);
            int n = -1;
            // Counted before RegistrarLista is handed the table, because a list it answers false
            // for takes this count as its number: with two lists held, the next is 2.
            const int ocupadas = int(std::count_if(listas.begin(), listas.end() - 1,
                                                   [](const QString& s) { return !s.isEmpty(); }));
            if (!RegistrarLista(listas, lista, n)) {
                // A list beyond the seventh gets neither a number nor a legend.
                if (ocupadas >= kListasHoja) continue;
                n = ocupadas;
                QStringList piezas;
                shell::TrocearTexto(lista, QLatin1Char('|'), piezas);
                // Pieces go in pairs and only the first of each pair is kept: from four pieces,
                // the first and third are stored as texts 0 and 1.
                for (int k = 0, t = 0; k < piezas.size() && t < kTextosLista; k += 2, ++t) {
                    const QString texto = piezas[k].left(kCorteTexto);
                    textos[std::size_t(n)][std::size_t(t)] =
                        texto.trimmed().isEmpty() ? QStringLiteral("(en blanco)") : texto;
                }
            }
            if (n < 0 || n >= kListasHoja) continue;
            p.setFont(fuenteImpresora(arial, 5));
            imprimir(p, x + 20, y + g.height() - 110, QString::number(n) + QLatin1Char(')'));
        }
        // The closing line falls 500 below the next copy's offset, at 7700 after the first
        // "EntradaDatos" copy and at 7020 after the first of other windows.
        desplazamiento += paso;
        p.drawLine(200, desplazamiento + 500, 11300, desplazamiento + 500);
    }

    // Legend of the lists, a column each.
    p.setFont(fuenteImpresora(QStringLiteral("Courier New"), 6));
    int x = 200;
    for (int n = 0; n < kListasHoja; ++n) {
        // Each column starts again 100 twips under the last closing line. Blank values were stored
        // as "(en blanco)", so an empty entry here means there is no text and takes no line.
        int y = desplazamiento + 600;
        const auto& lista = textos[std::size_t(n)];
        if (!lista[0].isEmpty()) y += imprimir(p, x, y, QStringLiteral("(%1)").arg(n));
        for (int k = 0; k < kTextosLeyenda; ++k)
            if (!lista[std::size_t(k)].isEmpty()) y += imprimir(p, x, y, lista[std::size_t(k)]);
        x += AnchoColumnaLista(textos, n);
    }
    p.end();
}

}  // namespace tesmira::forms
