#pragma once

#include "Platform/Ui/Animation.h"
#include "Platform/Ui/TableView.h"

#include <functional>

namespace pelio {

// What the history list and the start layer tell the search screen.
class PLVSearchTVCDelegate {
public:
    virtual ~PLVSearchTVCDelegate() = default;

    virtual void searchVCSearch(const QString& keyword) = 0;
    virtual void searchVCTouchSpace() = 0;
    virtual void searchVCScrollWordList() {}
    // Puts a word into the search bar for editing, with the keyboard up.
    virtual void searchVCEditWord(const QString& word) = 0;
};

// The feedback of a tapped button of the search screen: it springs back to its size from a little below it.
inline void playClickAnimation(View* view) {
    view->removeAllAnimations();
    view->addAnimation("scaleAnim", {.property = Property::Scale,
                                     .from = 0.94,
                                     .to = 1,
                                     .spring = Spring::withFeel({.bounciness = 10, .friction = 10})});
}

// A plain view that reports every touch that begins on it, before handling it as usual. The layers of the search
// screen use it so that a tap on empty space drops the keyboard.
class PLVSearchTagContainerView : public View {
public:
    using View::View;

    std::function<void()> touchedSpace;

protected:
    void touchBegan(const Touch& touch) override {
        if (touchedSpace)
            touchedSpace();
        View::touchBegan(touch);
    }
};

// The history's table, which reports touches the same way.
class PLVSearchHistoryTableView : public TableView {
public:
    using TableView::TableView;

    std::function<void()> touchedSpace;

protected:
    void touchBegan(const Touch& touch) override {
        if (touchedSpace)
            touchedSpace();
        TableView::touchBegan(touch);
    }
};

} // namespace pelio
