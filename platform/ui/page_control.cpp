/*
 * Shows an ordered list of pages in a QTabWidget, where hidden pages have no tab. pages_ holds the
 * true order, and rebuild() recreates the tabs from it after a page is added, removed, moved,
 * shown or hidden. shown_ remembers the page last accepted, which lets a user's change be compared
 * with it and undone. A TabSheet enters and leaves the list from its own constructor and
 * destructor.
 */
#include "platform/ui/page_control.h"
#include "platform/ui/application.h"
#include "platform/ui/tab_sheet.h"
#include <QTabBar>
#include <QStyle>
#include <QTabWidget>

namespace ui {

PageControl::PageControl(Control* parent, const QString& name)
    : Control(parent, name)
    , tabs_(new QTabWidget(this))
{
    setInner(tabs_);
    tabs_->setFocusPolicy(Qt::TabFocus);
    QObject::connect(tabs_, &QTabWidget::currentChanged, this, [this](int) {
        if (rebuilding_ > 0 || codeChange_ > 0)
            return;
        auto* now = dynamic_cast<TabSheet*>(tabs_->currentWidget());
        if (now == shown_)
            return;
        // Qt has already switched tabs at this point, but shown_ is still the old page, so
        // onChanging sees that one as active. Refusing means switching back.
        bool allow = true;
        if (onChanging)
            Application::instance().dispatch([&] { onChanging(allow); });
        if (!allow && shown_) {
            // The guard keeps the switch back from being handled as another user change.
            CodeChange quiet(this);
            tabs_->setCurrentWidget(shown_);
            return;
        }
        // Updated before onChange runs, so that activePage() gives the handler the new page.
        shown_ = now;
        fire(onChange, true);
    });
}

PageControl::~PageControl()
{
    // Each page's destructor calls removePage, which changes pages_, so a copy is walked.
    const auto pages = pages_;
    for (TabSheet* p : pages)
        delete p;
}

QList<Control*> PageControl::controls() const
{
    QList<Control*> out;
    for (TabSheet* p : pages_)
        out.append(p);
    return out;
}

void PageControl::addPage(TabSheet* page)
{
    pages_.push_back(page);
    rebuild();
}

void PageControl::removePage(TabSheet* page)
{
    std::erase(pages_, page);
    // Forgotten before rebuild(), which would otherwise try to keep the departing page current.
    if (shown_ == page)
        shown_ = nullptr;
    rebuild();
}

void PageControl::movePage(TabSheet* page, int index)
{
    std::erase(pages_, page);
    // The limit is taken after the page is removed: with three pages, two remain, so index 9
    // becomes 2, the end.
    index = std::clamp(index, 0, int(pages_.size()));
    pages_.insert(pages_.begin() + index, page);
    rebuild();
}

void PageControl::rebuild()
{
    // Tabs in page order; hidden tabs are taken out (QTabWidget keeps their widgets otherwise visible).
    ++rebuilding_;
    // Taking tabs out and adding them changes the current tab; rebuilding_ silences those signals.
    // The old page is made current again if its tab is visible, otherwise Qt's choice becomes
    // shown_, or null when no tab is left.
    TabSheet* keep = shown_;
    while (tabs_->count() > 0)
        tabs_->removeTab(0);
    for (TabSheet* p : pages_) {
        if (p->tabVisible_)
            tabs_->addTab(p, p->caption());
        else {
            p->setParent(tabs_);
            p->hide();
        }
    }
    if (keep && keep->tabVisible_)
        tabs_->setCurrentWidget(keep);
    shown_ = dynamic_cast<TabSheet*>(tabs_->currentWidget());
    --rebuilding_;
}

TabSheet* PageControl::activePage() const { return shown_; }

void PageControl::setActivePage(TabSheet* page)
{
    if (!page || !page->tabVisible_)
        return;
    CodeChange quiet(this);
    tabs_->setCurrentWidget(page);
    // Set by hand, because the signal handler returns early for changes from code.
    shown_ = page;
}

int PageControl::activePageIndex() const
{
    // The index counts hidden pages too: with page 0 hidden and page 1 shown, this gives 1
    // although its tab is the first.
    for (std::size_t i = 0; i < pages_.size(); ++i) {
        if (pages_[i] == shown_)
            return int(i);
    }
    return -1;
}

void PageControl::setActivePageIndex(int index)
{
    if (index >= 0 && index < int(pages_.size()))
        setActivePage(pages_[std::size_t(index)]);
}

TabSheet::TabSheet(PageControl* pageControl, const QString& name, const QString& caption)
    : Container(pageControl, name)
    , pageControl_(pageControl)
{
    // The caption must be set before addPage, whose rebuild() reads it for the tab.
    Container::setCaption(caption);
    pageControl->addPage(this);
}

TabSheet::~TabSheet() { pageControl_->removePage(this); }

void TabSheet::setCaption(const QString& caption)
{
    Container::setCaption(caption);
    // A hidden page has no tab and gives -1; its stored caption is used when rebuild() adds the
    // tab.
    const int i = pageControl_->tabs_->indexOf(this);
    if (i >= 0)
        pageControl_->tabs_->setTabText(i, caption);
}

void TabSheet::setTabVisible(bool on)
{
    if (tabVisible_ == on)
        return;
    tabVisible_ = on;
    pageControl_->rebuild();
}

int TabSheet::pageIndex() const
{
    const auto& pages = pageControl_->pages_;
    for (std::size_t i = 0; i < pages.size(); ++i) {
        if (pages[i] == this)
            return int(i);
    }
    return -1;
}

void TabSheet::setPageIndex(int index) { pageControl_->movePage(this, index); }

} // namespace ui

namespace ui {

void PageControl::setTabsShown(bool on) { tabs_->tabBar()->setVisible(on); }

int PageControl::tabsWidth() const
{
    // The frame counts on both sides: a hint of 200 with a frame of 2 gives 200 + 4 + 8 = 212.
    return tabs_->tabBar()->sizeHint().width() + 2 * tabs_->style()->pixelMetric(QStyle::PM_DefaultFrameWidth) + 8;
}

} // namespace ui
