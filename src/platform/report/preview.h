#pragma once
// The modal preview window of a report: page navigation, zoom, print and export.
#include <QDialog>

#include "platform/report/layout.h"

class QComboBox;
class QLabel;
class QScrollArea;
class QToolButton;

namespace tesmira::report {

class PreviewWindow : public QDialog {
    Q_OBJECT
public:
    // Zoom choices of the window, in the order of its zoom list.
    enum class Zoom { WholePage, PageWidth, P50, P75, P100, P150, P200 };

    PreviewWindow(const Report& report, Document doc, QWidget* parent = nullptr);

    int currentPage() const { return page_; }  // from 0
    int pageCount() const { return static_cast<int>(doc_.pages.size()); }
    void goToPage(int page);
    void setZoom(Zoom z);
    const Document& document() const { return doc_; }

    // The buttons' actions; failures are told to the user.
    void printDocument();
    void exportDocument();

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    void refresh();
    double scale() const;  // logical pixels per twip

    const Report& report_;
    Document doc_;
    int page_ = 0;
    Zoom zoom_ = Zoom::WholePage;
    QToolButton* first_;
    QToolButton* prev_;
    QToolButton* next_;
    QToolButton* last_;
    QLabel* pageLabel_;
    QComboBox* zoomBox_;
    QScrollArea* scroll_;
    QLabel* view_;
};

}  // namespace tesmira::report
