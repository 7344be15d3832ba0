#pragma once

#include "Platform/Ui/Button.h"
#include "Platform/Ui/Toolbar.h"
#include "Shared/Base/PLVUIView.h"

namespace pelio {

// One button of the top bar.
struct PLVCustomNavbarItem {
    QString itemImageName{};
    QString itemTitleName{}; // the right button needs one
    std::optional<QColor> itemTitleColor{};
    std::function<void()> itemAction{};

    // The usual left button: the back arrow.
    static PLVCustomNavbarItem back(std::function<void()> action);
};

// The bar that a screen lays over its top, status strip included. Its buttons are named "navbar.left" and
// "navbar.right".
//
//     view()->add<PLVCustomNavbarView>(title, PLVCustomNavbarItem::back([this] { backAction(); }));
class PLVCustomNavbarView : public PLVUIView {
public:
    using OptionalItem = std::optional<PLVCustomNavbarItem>;

    // As wide as the screen and 64 high.
    explicit PLVCustomNavbarView(const QString& title, const OptionalItem& leftItem = {},
                                 const OptionalItem& rightItem = {});
    // The bar's rows keep their places however large the frame is.
    PLVCustomNavbarView(const QRectF& frame, const QString& title, const OptionalItem& leftItem = {},
                        const OptionalItem& rightItem = {});

    Toolbar* titleView() const { return m_titleView; } // holds everything else
    void setTitleView(Toolbar* toolbar) { m_titleView = toolbar; }
    View* bottomLine() const { return m_bottomLine; }     // half a point, along the bar's foot
    Button* rightButton() const { return m_rightButton; } // null without a right item
    void setRightItemEnabled(bool enabled);

private:
    Button* addButton(double x, const PLVCustomNavbarItem& item, const QString& name);

    Toolbar* m_titleView;
    View* m_bottomLine;
    Button* m_rightButton = nullptr;
};

} // namespace pelio
