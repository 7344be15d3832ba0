#pragma once

#include "Platform/Ui/Screen.h"
#include "Platform/Ui/ViewController.h"

#include <functional>

namespace pelio {

class ImageView;
class PLVPopSpringButton;
class ScrollView;
class View;

// The guide of the first launch after an installation or an update: three full-screen pictures, swiped sideways, the
// last with the button that ends it. Nothing else ends it: no skip, no timer, no page dots.
class PLVGuideAnimationController : public ViewController {
public:
    using GuideCompletionBlock = std::function<void(bool shown)>;

    explicit PLVGuideAnimationController(QObject* parent = nullptr);

    void setCompletedfunc(GuideCompletionBlock completion) { m_completedfunc = std::move(completion); }

    // The button's action: reports back once, then fades the guide out, takes it off the screen and deletes it.
    void pressSure();

    static QString pictureName(int page, double screenHeight);

protected:
    void viewDidLoad() override;

private:
    void addPage(int page);

    GuideCompletionBlock m_completedfunc;
    ScrollView* m_scrollnode = nullptr;
    PLVPopSpringButton* m_node3_btn = nullptr;
    bool m_hasReported = false;
    StatusBarStyle m_statusBarStyleBelow = StatusBarStyle::Dark;
};

} // namespace pelio
