/*
 * Shows one page of a document at a time, with a tool bar for paging, zooming, printing and
 * saving. The widget keeps its own document, the current page number (1-based, 0 when there is
 * none) and the zoom. Changes to these go through refresh, which renders the page to a bitmap,
 * sizes the label in the scroll area and brings the buttons, page box and status text up to date.
 * Signals for page and zoom follow after refresh, so a receiver sees the new state. Output goes
 * through attempt, which turns exceptions into a result and a stored error text.
 */
#include "platform/report/preview_widget.h"
#include "platform/report/page_painter.h"
#include <QComboBox>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace report {

namespace {

struct ZoomEntry {
    const char* text;
    PreviewWidget::ZoomMode mode;
    int percent;
};
// The combo box is filled in this order and applyZoomEntry uses its index to look up the entry, so
// the two must stay aligned. The percent of 0 in the fitting modes is not used.
const ZoomEntry kZoomEntries[] = {
    {"Largura da Página", PreviewWidget::ZoomMode::PageWidth, 0},
    {"Página Inteira", PreviewWidget::ZoomMode::WholePage, 0},
    {"Tamanho Normal", PreviewWidget::ZoomMode::Percent, 100},
    {"10%", PreviewWidget::ZoomMode::Percent, 10},
    {"25%", PreviewWidget::ZoomMode::Percent, 25},
    {"50%", PreviewWidget::ZoomMode::Percent, 50},
    {"75%", PreviewWidget::ZoomMode::Percent, 75},
    {"100%", PreviewWidget::ZoomMode::Percent, 100},
    {"150%", PreviewWidget::ZoomMode::Percent, 150},
};
// Taken off the viewport before a page is fitted and added again to the label's size, so a fitted
// page and its border fill the view.
constexpr int kDeadSpace = 30; // pixels around the page

QToolButton* makeButton(QWidget* parent, const QString& name, QStyle::StandardPixmap icon, const QString& hint)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(name);
    b->setIcon(parent->style()->standardIcon(icon));
    b->setToolTip(hint);
    b->setAutoRaise(true);
    return b;
}

} // namespace

PreviewWidget::PreviewWidget(QWidget* parent)
    : QWidget(parent)
{
    // Lets the widget take the focus by click or Tab, which keyPressEvent needs to receive keys.
    setFocusPolicy(Qt::StrongFocus);
    toolBar_ = new QWidget(this);
    auto* bar = new QHBoxLayout(toolBar_);
    bar->setContentsMargins(2, 2, 2, 2);
    print_ = makeButton(toolBar_, "print", QStyle::SP_DialogApplyButton, "Imprimir o relatório");
    print_->setText("&Imprime");
    print_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    save_ = makeButton(toolBar_, "savePdf", QStyle::SP_DialogSaveButton, "Salvar em PDF");
    save_->setText("&PDF");
    save_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    first_ = makeButton(toolBar_, "firstPage", QStyle::SP_MediaSkipBackward, "Primeira página");
    prior_ = makeButton(toolBar_, "priorPage", QStyle::SP_MediaSeekBackward, "Página anterior");
    next_ = makeButton(toolBar_, "nextPage", QStyle::SP_MediaSeekForward, "Próxima página");
    last_ = makeButton(toolBar_, "lastPage", QStyle::SP_MediaSkipForward, "Última página");
    pageEdit_ = new QSpinBox(toolBar_);
    pageEdit_->setObjectName("pageEdit");
    pageEdit_->setAlignment(Qt::AlignCenter);
    pageEdit_->setToolTip("Ir para a página ...");
    pageEdit_->setButtonSymbols(QAbstractSpinBox::NoButtons);
    // The value is reported when typing is finished, so entering 12 does not show page 1 on the
    // way.
    pageEdit_->setKeyboardTracking(false);
    pageEdit_->setMinimumWidth(50);
    zoomCombo_ = new QComboBox(toolBar_);
    zoomCombo_->setObjectName("zoomCombo");
    zoomCombo_->setToolTip("Zoom");
    for (const ZoomEntry& z : kZoomEntries)
        zoomCombo_->addItem(QString::fromUtf8(z.text));
    bar->addWidget(print_);
    bar->addWidget(save_);
    bar->addSpacing(12);
    bar->addWidget(first_);
    bar->addWidget(prior_);
    bar->addWidget(next_);
    bar->addWidget(last_);
    bar->addWidget(new QLabel("Paginação", toolBar_));
    bar->addWidget(pageEdit_);
    bar->addSpacing(12);
    bar->addWidget(new QLabel("Zoom", toolBar_));
    bar->addWidget(zoomCombo_);
    bar->addStretch();

    scroll_ = new QScrollArea(this);
    scroll_->setAlignment(Qt::AlignCenter);
    scroll_->setBackgroundRole(QPalette::Dark);
    pageView_ = new QLabel(scroll_);
    pageView_->setObjectName("pageView");
    pageView_->setAlignment(Qt::AlignCenter);
    scroll_->setWidget(pageView_);
    // refresh sizes the label itself. A resizable widget would be stretched by the scroll area.
    scroll_->setWidgetResizable(false);

    status_ = new QLabel(this);
    status_->setObjectName("status");

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(toolBar_);
    layout->addWidget(scroll_, 1);
    layout->addWidget(status_);

    connect(first_, &QToolButton::clicked, this, &PreviewWidget::firstPage);
    connect(prior_, &QToolButton::clicked, this, &PreviewWidget::priorPage);
    connect(next_, &QToolButton::clicked, this, &PreviewWidget::nextPage);
    connect(last_, &QToolButton::clicked, this, &PreviewWidget::lastPage);
    connect(print_, &QToolButton::clicked, this, &PreviewWidget::printWithDialog);
    connect(save_, &QToolButton::clicked, this, &PreviewWidget::saveAsPdf);
    // updateControls blocks this signal while it sets the box, so it arrives only for changes made
    // in the box.
    connect(pageEdit_, &QSpinBox::valueChanged, this, [this](int v) { setPage(v); });
    // activated is sent for a choice by the user, not when code changes the index.
    connect(zoomCombo_, &QComboBox::activated, this, &PreviewWidget::applyZoomEntry);
    // No document is set yet, so this disables the paging and output buttons.
    updateControls();
}

PreviewWidget::~PreviewWidget() = default;

void PreviewWidget::setDocument(const Document& doc)
{
    doc_ = doc;
    // Starts at the first page whatever page was shown before. pageChanged is sent even when the
    // number stays the same, since the page behind it is new.
    page_ = doc_.isEmpty() ? 0 : 1;
    refresh();
    emit pageChanged(page_);
}

// Gives logical pixels per millimetre. At 96 dpi and 100% that is about 3.78; for an A4 page in
// page-width mode and a viewport 870 pixels wide it is (870 - 30) / 210 = 4.
double PreviewWidget::pixelsPerMm() const
{
    const double screen = logicalDpiX() / kMmPerInch;
    // Without a page there is no size to fit, so the percentage serves in every mode.
    if (zoomMode_ == ZoomMode::Percent || page_ == 0)
        return screen * percent_ / 100.0;
    const QSizeF size = doc_.pages[page_ - 1].size;
    const QSize view = scroll_->viewport()->size();
    // The lower bound of 1 keeps the scale positive when the viewport is smaller than the border.
    const double byWidth = std::max(1, view.width() - kDeadSpace) / size.width();
    if (zoomMode_ == ZoomMode::PageWidth)
        return byWidth;
    // The tighter of the two directions decides, so the whole page is visible.
    return std::min(byWidth, std::max(1, view.height() - kDeadSpace) / size.height());
}

QString PreviewWidget::statusText() const
{
    if (page_ == 0)
        return QStringLiteral("Nenhuma página");
    return QString("Página %1 de %2").arg(page_).arg(doc_.pageCount());
}

void PreviewWidget::setToolBarVisible(bool on) { toolBar_->setVisible(on); }

// Runs an output step and reports whether it succeeded. A failure leaves its message in lastError_
// and a success clears the previous one. Exceptions not derived from std::exception pass through.
bool PreviewWidget::attempt(const std::function<void()>& output)
{
    try {
        output();
        lastError_.clear();
        return true;
    } catch (const std::exception& e) {
        lastError_ = QString::fromUtf8(e.what());
        return false;
    }
}

bool PreviewWidget::printTo(const DocumentOutput::PrintOptions& options)
{
    return attempt([&] { DocumentOutput::print(doc_, options); });
}

bool PreviewWidget::savePdfTo(const QString& fileName)
{
    return attempt([&] { DocumentOutput::savePdf(doc_, fileName); });
}

void PreviewWidget::setPage(int page)
{
    if (doc_.isEmpty())
        return;
    // The clamp lets the paging methods pass page_ - 1 or page_ + 1 unchecked: on page 1 the
    // previous page becomes 1 again and the next test ends the call without a signal.
    page = std::clamp(page, 1, doc_.pageCount());
    if (page == page_)
        return;
    page_ = page;
    refresh();
    emit pageChanged(page_);
}

void PreviewWidget::firstPage() { setPage(1); }
void PreviewWidget::priorPage() { setPage(page_ - 1); }
void PreviewWidget::nextPage() { setPage(page_ + 1); }
void PreviewWidget::lastPage() { setPage(doc_.pageCount()); }

void PreviewWidget::setZoomMode(ZoomMode mode)
{
    // Choosing Percent here brings back the last percentage, which the fitting modes leave
    // untouched.
    zoomMode_ = mode;
    refresh();
    emit zoomChanged();
}

void PreviewWidget::setZoomPercent(int percent)
{
    zoomMode_ = ZoomMode::Percent;
    // Limits the bitmap that refresh has to create; 1000 becomes 800 and 0 becomes 5.
    percent_ = std::clamp(percent, 5, 800);
    refresh();
    emit zoomChanged();
}

void PreviewWidget::applyZoomEntry(int index)
{
    if (index < 0 || index >= int(std::size(kZoomEntries)))
        return;
    const ZoomEntry& z = kZoomEntries[index];
    if (z.mode == ZoomMode::Percent)
        setZoomPercent(z.percent);
    else
        setZoomMode(z.mode);
    // Takes the focus off the combo box, where arrow keys would go on to pick another zoom.
    pageEdit_->setFocus();
}

void PreviewWidget::printWithDialog()
{
    if (doc_.isEmpty())
        return;
    QPrinter printer(QPrinter::HighResolution);
    QPrintDialog dialog(&printer, this);
    // Limits the page range the user can enter to the pages of the document.
    dialog.setMinMax(1, doc_.pageCount());
    if (dialog.exec() != QDialog::Accepted)
        return;
    DocumentOutput::PrintOptions o;
    o.printerName = printer.printerName();
    o.copies = printer.copyCount();
    // For other choices both stay 0, which stands for the whole document.
    if (printer.printRange() == QPrinter::PageRange) {
        o.fromPage = printer.fromPage();
        o.toPage = printer.toPage();
    }
    // When the dialog's choice is a PDF file, its name goes along and print writes that file
    // instead of using a device.
    if (printer.outputFormat() == QPrinter::PdfFormat)
        o.outputFileName = printer.outputFileName();
    printTo(o);
}

void PreviewWidget::saveAsPdf()
{
    if (doc_.isEmpty())
        return;
    const QString name = QFileDialog::getSaveFileName(this, QString(), QString(), "PDF (*.pdf)");
    // A cancelled dialog returns an empty name. "slip" is saved as "slip.pdf", while "slip.PDF" is
    // kept.
    if (!name.isEmpty())
        savePdfTo(name.endsWith(".pdf", Qt::CaseInsensitive) ? name : name + ".pdf");
}

void PreviewWidget::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    // The fitting modes depend on the viewport's size; a percentage does not, so its bitmap can
    // stay.
    if (zoomMode_ != ZoomMode::Percent)
        refresh();
}

void PreviewWidget::keyPressEvent(QKeyEvent* e)
{
    QScrollBar* v = scroll_->verticalScrollBar();
    QScrollBar* h = scroll_->horizontalScrollBar();
    const bool ctrl = e->modifiers() & Qt::ControlModifier;
    switch (e->key()) {
    case Qt::Key_PageUp:
        // Scrolls within the page first, and only at its top goes to the page before. A page that
        // fits the view has equal minimum and maximum, so the key turns the page at once.
        if (v->value() > v->minimum()) {
            v->setValue(v->value() - 10 * v->singleStep());
        } else if (page_ > 1) {
            priorPage();
            // Set after the page change, so that reading upwards continues at the bottom of the
            // previous page.
            v->setValue(v->maximum());
        }
        break;
    case Qt::Key_PageDown:
        if (v->value() < v->maximum()) {
            v->setValue(v->value() + 10 * v->singleStep());
        } else if (page_ < doc_.pageCount()) {
            nextPage();
            // The new page starts at its top, even if the scroll bar stood at the bottom of the
            // last one.
            v->setValue(v->minimum());
        }
        break;
    case Qt::Key_Home: ctrl ? firstPage() : v->setValue(v->minimum()); break;
    case Qt::Key_End: ctrl ? lastPage() : v->setValue(v->maximum()); break;
    case Qt::Key_Up: v->setValue(v->value() - v->singleStep()); break;
    case Qt::Key_Down: v->setValue(v->value() + v->singleStep()); break;
    case Qt::Key_Left: h->setValue(h->value() - h->singleStep()); break;
    case Qt::Key_Right: h->setValue(h->value() + h->singleStep()); break;
    // Returns before accept, so the base class decides about keys not handled here.
    default: QWidget::keyPressEvent(e); return;
    }
    e->accept();
}

// Renders the current page anew and updates what depends on it. Must run after a change of
// document, page or zoom, since nothing else redraws the label.
void PreviewWidget::refresh()
{
    if (page_ == 0) {
        pageView_->setPixmap(QPixmap());
        pageView_->resize(0, 0);
    } else {
        const Page& page = doc_.pages[page_ - 1];
        const double k = pixelsPerMm();
        const qreal dpr = devicePixelRatioF();
        // The bitmap has device pixels and the label logical ones. An A4 page at 4 pixels per
        // millimetre on a screen with ratio 2 gives 1680 x 2376 pixels, in a label of 870 x 1218.
        // At least one pixel is kept, as an empty image cannot be painted on.
        QImage img(qMax(1, qRound(page.size.width() * k * dpr)), qMax(1, qRound(page.size.height() * k * dpr)),
                   QImage::Format_RGB32);
        img.fill(Qt::white);
        {
            // The inner block ends the painter before the image is changed and converted.
            QPainter p(&img);
            PagePainter::paint(p, page, k * dpr);
        }
        // Set only after painting: the scale passed to paint already includes the ratio, and a
        // painter on an image that carries one would apply it again.
        img.setDevicePixelRatio(dpr);
        pageView_->setPixmap(QPixmap::fromImage(img));
        pageView_->resize(qRound(page.size.width() * k) + kDeadSpace, qRound(page.size.height() * k) + kDeadSpace);
    }
    updateControls();
    status_->setText(statusText());
    emit statusChanged(status_->text());
}

void PreviewWidget::updateControls()
{
    const int n = doc_.pageCount();
    first_->setEnabled(page_ > 1);
    prior_->setEnabled(page_ > 1);
    next_->setEnabled(page_ > 0 && page_ < n);
    last_->setEnabled(page_ > 0 && page_ < n);
    print_->setEnabled(n > 0);
    save_->setEnabled(n > 0);
    // Without this, a new range or value would call setPage from within refresh. The first
    // document, for example, moves the box from 0 to 1.
    const QSignalBlocker block(pageEdit_);
    // The range comes first because setValue clamps to it. An empty document gets 0 to 0, matching
    // page_ 0.
    pageEdit_->setRange(n > 0 ? 1 : 0, n);
    pageEdit_->setValue(page_);
}

} // namespace report
