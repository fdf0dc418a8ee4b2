/*
 * Shows a laid-out report in a modal dialog, and gives Report its members for previewing and
 * printing. Report::show() lays the report out once and hands the pages to the window, which
 * paints, prints and exports from that same result without reading the data again. Page changes
 * and zoom changes both end in refresh(), which redraws the current page as an image and updates
 * the label and buttons. Report::printOut() does without the window: it lays out the report and
 * sends it to a printer, asking the user first if told to.
 */
#include "platform/report/preview.h"

#include <algorithm>

#include <QComboBox>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPixmap>
#include <QPrinter>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "platform/report/export.h"
#include "platform/report/render.h"
#include "platform/ui/dialogos.h"
#include "platform/ui/twips.h"

namespace tesmira::report {

namespace {

constexpr double kTwipsPorPixel = ui::kTwipsPorPixel;

void avisar(const QString& texto) {
    ui::Mensaje m;
    m.titulo = QStringLiteral("Información");
    m.texto = texto;
    m.icono = ui::Icono::Exclamacion;
    ui::dialogos().mensaje(m);
}

QToolButton* boton(const QString& nombre, const QString& texto, const QString& ayuda, QWidget* padre) {
    auto* b = new QToolButton(padre);
    b->setObjectName(nombre);
    b->setText(texto);
    b->setToolTip(ayuda);
    b->setAutoRaise(true);
    return b;
}

// "Documento Excel (*.xlsx)" as it stands, or the caption with its filter added.
QString filtroDe(const ExportFormat& f) {
    // An opening parenthesis anywhere in the caption counts as a filter already present; otherwise
    // "Texto" with "*.txt" becomes "Texto (*.txt)".
    return f.caption.contains(u'(') ? f.caption : QStringLiteral("%1 (%2)").arg(f.caption, f.filter);
}

}  // namespace

PreviewWindow::PreviewWindow(const Report& report, Document doc, QWidget* parent)
    : QDialog(parent), report_(report), doc_(std::move(doc)) {
    setObjectName(QStringLiteral("VistaPrevia"));
    setWindowTitle(!report.caption().isEmpty() ? report.caption()
                   : !report.title().isEmpty() ? report.title()
                                               : QStringLiteral("Vista previa"));
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    first_ = boton(QStringLiteral("Primera"), QStringLiteral("|<"), QStringLiteral("Primera página"), this);
    prev_ = boton(QStringLiteral("Anterior"), QStringLiteral("<"), QStringLiteral("Página anterior"), this);
    next_ = boton(QStringLiteral("Siguiente"), QStringLiteral(">"), QStringLiteral("Página siguiente"), this);
    last_ = boton(QStringLiteral("Ultima"), QStringLiteral(">|"), QStringLiteral("Última página"), this);
    pageLabel_ = new QLabel(this);
    pageLabel_->setObjectName(QStringLiteral("Pagina"));
    zoomBox_ = new QComboBox(this);
    zoomBox_->setObjectName(QStringLiteral("Zoom"));
    // The order must match the Zoom enumerators, because the index is cast to Zoom when the user
    // picks an entry and back again in setZoom().
    zoomBox_->addItems({QStringLiteral("Página completa"), QStringLiteral("Ancho de página"), QStringLiteral("50%"),
                        QStringLiteral("75%"), QStringLiteral("100%"), QStringLiteral("150%"),
                        QStringLiteral("200%")});
    auto* imprimir = new QPushButton(QStringLiteral("Imprimir"), this);
    imprimir->setObjectName(QStringLiteral("Imprimir"));
    auto* exportar = new QPushButton(QStringLiteral("Exportar"), this);
    exportar->setObjectName(QStringLiteral("Exportar"));
    auto* cerrar = new QPushButton(QStringLiteral("Cerrar"), this);
    cerrar->setObjectName(QStringLiteral("Cerrar"));
    // Push buttons in a QDialog are auto-default unless told otherwise, so Enter could set off a
    // print or an export.
    for (QPushButton* b : {imprimir, exportar, cerrar})
        b->setAutoDefault(false);

    auto* barra = new QHBoxLayout;
    barra->addWidget(first_);
    barra->addWidget(prev_);
    barra->addWidget(pageLabel_);
    barra->addWidget(next_);
    barra->addWidget(last_);
    barra->addSpacing(12);
    barra->addWidget(zoomBox_);
    barra->addStretch(1);
    barra->addWidget(imprimir);
    barra->addWidget(exportar);
    barra->addWidget(cerrar);

    // Created without a parent because setWidget() below makes the scroll area its owner.
    view_ = new QLabel;
    view_->setAlignment(Qt::AlignCenter);
    scroll_ = new QScrollArea(this);
    scroll_->setObjectName(QStringLiteral("Hoja"));
    scroll_->setWidget(view_);
    scroll_->setWidgetResizable(true);
    scroll_->setAlignment(Qt::AlignCenter);
    scroll_->setBackgroundRole(QPalette::Dark);

    auto* todo = new QVBoxLayout(this);
    todo->addLayout(barra);
    todo->addWidget(scroll_, 1);

    connect(first_, &QToolButton::clicked, this, [this] { goToPage(0); });
    connect(prev_, &QToolButton::clicked, this, [this] { goToPage(page_ - 1); });
    connect(next_, &QToolButton::clicked, this, [this] { goToPage(page_ + 1); });
    connect(last_, &QToolButton::clicked, this, [this] { goToPage(pageCount() - 1); });
    // Connected only after addItems(), which moves the index from -1 to 0: an earlier connection
    // would run refresh() before view_ and scroll_ exist.
    connect(zoomBox_, &QComboBox::currentIndexChanged, this, [this](int i) { setZoom(static_cast<Zoom>(i)); });
    connect(imprimir, &QPushButton::clicked, this, &PreviewWindow::printDocument);
    connect(exportar, &QPushButton::clicked, this, &PreviewWindow::exportDocument);
    connect(cerrar, &QPushButton::clicked, this, &QDialog::accept);

    // Size and place asked by the caller, in twips; otherwise maximised.
    const PreviewPlacement& pp = report.previewPlacement();
    const QScreen* pantalla = QGuiApplication::primaryScreen();
    const QRect zona = pantalla ? pantalla->availableGeometry() : QRect(0, 0, 1024, 768);
    if (pp.maximized || pp.width <= 0 || pp.height <= 0) {
        // This is the size the window returns to when the user leaves the maximised state.
        resize(zona.size() * 0.9);
        setWindowState(Qt::WindowMaximized);
    } else {
        resize(ui::aPixeles(QSize(pp.width, pp.height)));
        // Tests whether both values were given, not whether they are nonzero, so a position of 0
        // is honoured; with just one of them the window is not moved.
        if (pp.left && pp.top)
            move(ui::aPixeles(*pp.left), ui::aPixeles(*pp.top));
    }
    // The layout has not yet given the viewport its final size here; for the fitted zooms
    // resizeEvent() draws the page again once it has.
    refresh();
}

void PreviewWindow::goToPage(int page) {
    // Callers may pass page_ - 1 or pageCount() unchecked: with 3 pages, 3 becomes 2 and -1
    // becomes 0. The inner max keeps the upper bound from falling below 0 in an empty document,
    // since std::clamp needs low <= high.
    page_ = std::clamp(page, 0, std::max(0, pageCount() - 1));
    refresh();
}

void PreviewWindow::setZoom(Zoom z) {
    zoom_ = z;
    if (zoomBox_->currentIndex() != static_cast<int>(z)) {
        // Without the blocker the index change would call setZoom() again through the connection
        // and draw the page twice.
        const QSignalBlocker b(zoomBox_);
        zoomBox_->setCurrentIndex(static_cast<int>(z));
    }
    refresh();
}

// Gives logical pixels per twip. For the whole page the tighter direction wins: a viewport of 808
// x 608 leaves 800 x 600 after the margin, and on paper of 11906 x 16838 twips the ratios are
// 0.067 and 0.036, so 0.036 is used.
double PreviewWindow::scale() const {
    const double base = 1.0 / kTwipsPorPixel;
    const QSize sitio = scroll_->viewport()->size() - QSize(8, 8);
    switch (zoom_) {
    case Zoom::WholePage:
        return std::min(sitio.width() / double(doc_.paper.width()), sitio.height() / double(doc_.paper.height()));
    case Zoom::PageWidth:
        // Room for the vertical bar is set aside in advance, because a page fitted to the width is
        // often taller than the viewport, and the bar would then cover part of it.
        return (sitio.width() - scroll_->verticalScrollBar()->sizeHint().width()) / double(doc_.paper.width());
    case Zoom::P50: return base * 0.5;
    case Zoom::P75: return base * 0.75;
    case Zoom::P100: return base;
    case Zoom::P150: return base * 1.5;
    case Zoom::P200: return base * 2;
    }
    return base;
}

void PreviewWindow::refresh() {
    const int n = pageCount();
    pageLabel_->setText(n == 0 ? QStringLiteral("Sin páginas")
                               : QStringLiteral("Página %1 de %2").arg(page_ + 1).arg(n));
    first_->setEnabled(page_ > 0);
    prev_->setEnabled(page_ > 0);
    // With no pages, page_ is 0 and n is 0, so this test and the one above disable all four
    // buttons.
    next_->setEnabled(page_ + 1 < n);
    last_->setEnabled(page_ + 1 < n);
    const double ratio = devicePixelRatioF();
    // A very small viewport can make the fitted scale zero or negative once the margin is taken
    // off; the floor keeps the image size positive.
    const double escala = std::max(0.005, scale());
    // Pixels per twip times twips per inch gives logical dots per inch, and the ratio turns them
    // into device dots: 0.05 x 1440 is 72, or 144 on a screen with ratio 2.
    QImage img = renderPage(doc_, page_, escala * kTwipsPorPulgada * ratio);
    // Makes the label show the denser image at its logical size; otherwise a ratio of 2 would
    // double the page.
    img.setDevicePixelRatio(ratio);
    view_->setPixmap(QPixmap::fromImage(img));
}

void PreviewWindow::printDocument() {
    // Qt does not support exceptions leaving a slot, so a ReportError ends here as a message.
    try {
        QPrinter printer(QPrinter::HighResolution);
        preparePrinter(doc_, printer);
        // Printer pages count from 1, and an empty document still gets the valid range 1 to 1.
        printer.setFromTo(1, std::max(1, pageCount()));
        if (!ui::dialogos().impresora(printer, this))
            return;
        // Qualified because the member of the same name hides the free function.
        report::printDocument(doc_, printer);
    } catch (const ReportError& e) {
        avisar(QString::fromStdString(e.what()));
    }
}

void PreviewWindow::exportDocument() {
    // PDF must stay first: it is the fallback below when the extension matches no format.
    std::vector<ExportFormat> formatos{{QStringLiteral("PDF"), QStringLiteral("Documento PDF (*.pdf)"),
                                        QStringLiteral("*.pdf"), ExportKind::Pdf}};
    for (const ExportFormat& f : report_.exportFormats())
        formatos.push_back(f);
    QStringList filtros;
    for (const ExportFormat& f : formatos)
        filtros << filtroDe(f);
    const QString inicial = (report_.caption().isEmpty() ? QStringLiteral("Informe") : report_.caption()) +
                            QStringLiteral(".pdf");
    const auto elegido = ui::dialogos().ficheroGuardar(QStringLiteral("Exportar"), inicial, filtros.join(";;"));
    if (!elegido || elegido->isEmpty())
        return;
    QString ruta = *elegido;
    // The save dialog answers only the path: its extension says the format.
    const QString ext = QFileInfo(ruta).suffix();
    const ExportFormat* formato = nullptr;
    for (const ExportFormat& f : formatos)
        if (!ext.isEmpty() && f.filter.section(u'.', -1).compare(ext, Qt::CaseInsensitive) == 0) {
            formato = &f;
            break;
        }
    if (!formato) {
        formato = &formatos.front();
        // The whole name is kept and the extension added, so "ventas.norte" becomes
        // "ventas.norte.pdf".
        ruta += QStringLiteral(".pdf");
    }
    try {
        switch (formato->kind) {
        case ExportKind::Pdf: writePdf(doc_, ruta); break;
        case ExportKind::Spreadsheet: writeSpreadsheet(doc_, ruta); break;
        case ExportKind::Text: writeText(doc_, ruta); break;
        }
    } catch (const ReportError& e) {
        avisar(QString::fromStdString(e.what()));
    }
}

void PreviewWindow::keyPressEvent(QKeyEvent* e) {
    switch (e->key()) {
    case Qt::Key_PageDown: goToPage(page_ + 1); return;
    case Qt::Key_PageUp: goToPage(page_ - 1); return;
    case Qt::Key_Home: if (e->modifiers() & Qt::ControlModifier) { goToPage(0); return; } break;
    case Qt::Key_End: if (e->modifiers() & Qt::ControlModifier) { goToPage(pageCount() - 1); return; } break;
    default: break;
    }
    // Home and End without Ctrl, and other keys, go to the base class, which among other things
    // closes the dialog on Escape.
    QDialog::keyPressEvent(e);
}

void PreviewWindow::resizeEvent(QResizeEvent* e) {
    QDialog::resizeEvent(e);
    // The scroll area takes its new size only after this event: fit the page then.
    if (zoom_ == Zoom::WholePage || zoom_ == Zoom::PageWidth)
        QTimer::singleShot(0, this, [this] { refresh(); });
}

// ---------------------------------------------------------------- report members

void Report::show(QWidget* parent) {
    // The window lives on the stack, which is enough because exec() returns only when it is
    // closed.
    PreviewWindow w(*this, layOut(*this), parent);
    w.exec();
}

bool Report::printOut(bool showPrinterDialog, QWidget* parent) {
    QPrinter printer(QPrinter::HighResolution);
    return printOut(printer, showPrinterDialog, parent);
}

// Returns false only when the user declines the printer dialog. Nothing is caught here, so a
// ReportError reaches the caller, unlike in the preview window.
bool Report::printOut(QPrinter& printer, bool showPrinterDialog, QWidget* parent) {
    const Document doc = layOut(*this);
    preparePrinter(doc, printer);
    if (showPrinterDialog) {
        // The page range is preset just for the dialog; without one, this function leaves the
        // caller's range alone.
        printer.setFromTo(1, std::max(1, static_cast<int>(doc.pages.size())));
        if (!ui::dialogos().impresora(printer, parent))
            return false;
    }
    report::printDocument(doc, printer);
    return true;
}

}  // namespace tesmira::report
