#pragma once
#include "platform/ui/container.h"

namespace ui {

class PageControl;

// A page of a page control. Its tab can be hidden and its position changed at run time.
class TabSheet : public Container {
public:
    TabSheet(PageControl* pageControl, const QString& name, const QString& caption = {});
    ~TabSheet() override;
    ControlKind kind() const override { return ControlKind::TabSheet; }

    PageControl* pageControl() const { return pageControl_; }
    QString caption() const override { return Container::caption(); }
    void setCaption(const QString& caption) override;
    bool tabVisible() const { return tabVisible_; }
    void setTabVisible(bool on);
    // Position among the pages (0-based, all pages counted).
    int pageIndex() const;
    void setPageIndex(int index);

private:
    friend class PageControl;
    PageControl* pageControl_;
    bool tabVisible_ = true;
};

} // namespace ui
