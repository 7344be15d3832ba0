#pragma once

#include "Reader/Pages/EKOReadPageViewController.h"

namespace pelio {

class Label;

// The page after the end of an online book: a heading that says so, above the store's page about the book.
class NVKLastPageViewController : public EKOReadPageViewController {
public:
    NVKLastPageViewController(EKOThemeManager& theme, ChapterItemPtr chapter);

    PageType pageType() const override { return PageType::Last; }

protected:
    void refreshViewForThemeChange() override;

private:
    void setThemeColors();

    Label* m_titleLabel;
};

} // namespace pelio
