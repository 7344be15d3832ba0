#pragma once

#include "Shared/Base/PLVUIViewController.h"

#include <QPointer>

namespace pelio {

class PLVOpenBookAnimationView;

// The plain page that the book-opening demo opens: a long text with a button on top, to see that both still take
// touches after the animation.
class PLVOpenBookContentViewController : public PLVUIViewController {
protected:
    void viewDidLoad() override;
};

// A green stand-in for a cover that opens like a shelf book into the page above, and closes again four seconds
// later. Reached only through the developer switch.
class PLVOpenBookViewController : public PLVUIViewController {
public:
    static constexpr Duration kShownFor = std::chrono::seconds(4);

    PLVOpenBookContentViewController* bookContentVC() const { return m_bookContentVC; }

protected:
    void viewDidLoad() override;

private:
    void openBook();
    void closeBook();

    View* m_testView = nullptr;
    QPointer<PLVOpenBookContentViewController> m_bookContentVC;
    QPointer<PLVOpenBookAnimationView> m_animationView;
    Timer m_closing;
};

} // namespace pelio
