#pragma once
#include "platform/report/document.h"
#include "platform/report/document_output.h"
#include <QWidget>
#include <functional>

class QComboBox;
class QLabel;
class QScrollArea;
class QSpinBox;
class QToolButton;

namespace report {

// Shows the pages of a document: page navigation, zoom, print and save as PDF. A plain widget, meant to be
// embedded in a viewer window (which may hide the built-in tool bar and drive the slots itself).
class PreviewWidget : public QWidget {
    Q_OBJECT
public:
    enum class ZoomMode { PageWidth, WholePage, Percent };

    explicit PreviewWidget(QWidget* parent = nullptr);
    ~PreviewWidget() override;

    void setDocument(const Document& doc);
    const Document& document() const { return doc_; }
    int pageCount() const { return doc_.pageCount(); }
    int currentPage() const { return page_; } // 1-based; 0 without pages

    ZoomMode zoomMode() const { return zoomMode_; }
    int zoomPercent() const { return percent_; }
    // Screen pixels per millimetre of the page as shown now.
    double pixelsPerMm() const;
    QString statusText() const;

    void setToolBarVisible(bool on);
    // The built-in controls (for a window that lays them out itself).
    QComboBox* zoomCombo() const { return zoomCombo_; }
    QSpinBox* pageEdit() const { return pageEdit_; }
    QScrollArea* scrollArea() const { return scroll_; }

    // Prints without a dialog; false (and the error in lastError) when printing fails.
    bool printTo(const DocumentOutput::PrintOptions& options);
    bool savePdfTo(const QString& fileName);
    QString lastError() const { return lastError_; }

public slots:
    void setPage(int page);
    void firstPage();
    void priorPage();
    void nextPage();
    void lastPage();
    void setZoomMode(report::PreviewWidget::ZoomMode mode);
    void setZoomPercent(int percent);
    // The tool bar's buttons: a printer dialog, a file dialog.
    void printWithDialog();
    void saveAsPdf();

signals:
    void pageChanged(int page);
    void zoomChanged();
    void statusChanged(const QString& text);

protected:
    void resizeEvent(QResizeEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    void refresh();
    void updateControls();
    void applyZoomEntry(int index);
    bool attempt(const std::function<void()>& output);

    Document doc_;
    int page_ = 0;
    ZoomMode zoomMode_ = ZoomMode::PageWidth;
    int percent_ = 100;
    QString lastError_;

    QWidget* toolBar_ = nullptr;
    QToolButton* first_ = nullptr;
    QToolButton* prior_ = nullptr;
    QToolButton* next_ = nullptr;
    QToolButton* last_ = nullptr;
    QToolButton* print_ = nullptr;
    QToolButton* save_ = nullptr;
    QSpinBox* pageEdit_ = nullptr;
    QComboBox* zoomCombo_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    QLabel* pageView_ = nullptr;
    QLabel* status_ = nullptr;
};

} // namespace report
