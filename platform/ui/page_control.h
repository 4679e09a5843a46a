#pragma once
#include "platform/ui/control.h"
#include <vector>

class QTabWidget;

namespace ui {

class TabSheet;

// Pages with tabs. Pages keep their order (pageIndex) whether their tabs are shown or not.
class PageControl : public Control {
public:
    PageControl(Control* parent, const QString& name);
    ~PageControl() override;
    ControlKind kind() const override { return ControlKind::PageControl; }

    QList<Control*> controls() const override;
    int pageCount() const { return int(pages_.size()); }
    TabSheet* page(int index) const { return pages_.at(std::size_t(index)); }
    TabSheet* activePage() const;
    // Shows a page (its tab must be visible); from code, no change events run.
    void setActivePage(TabSheet* page);
    int activePageIndex() const;
    void setActivePageIndex(int index);

    // A user's change of page: onChanging may refuse it, onChange follows it.
    // Without the tab row the pages are changed from code only (a notebook).
    void setTabsShown(bool on);
    // The width that shows every visible tab without scroll arrows.
    int tabsWidth() const;

    std::function<void(bool& allowChange)> onChanging;

private:
    friend class TabSheet;
    void addPage(TabSheet* page);
    void removePage(TabSheet* page);
    void movePage(TabSheet* page, int index);
    void rebuild();
    QTabWidget* tabs_;
    std::vector<TabSheet*> pages_;
    int rebuilding_ = 0;
    TabSheet* shown_ = nullptr;
};

} // namespace ui
