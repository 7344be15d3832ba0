#pragma once

#include "Platform/Ui/Screen.h"
#include "Platform/Ui/ViewController.h"

#include <functional>

namespace pelio {

class ImageView;
class PLVPopSpringButton;
class ScrollView;
class View;

// The guide of the first launch after an installation or an update: three pages, swiped sideways or turned with the
// button of each page, with a dot for each page under them. The last page's button ends it, and nothing else does: no
// skip, no timer.
class PLVGuideAnimationController : public ViewController {
public:
    using GuideCompletionBlock = std::function<void(bool shown)>;

    explicit PLVGuideAnimationController(QObject* parent = nullptr);

    void setCompletedfunc(GuideCompletionBlock completion) { m_completedfunc = std::move(completion); }

    // The button's action: reports back once, then fades the guide out, takes it off the screen and deletes it.
    void pressSure();

    static QString pictureName(int page, double screenHeight);
    // Counted from 0.
    int currentPage() const;

protected:
    void viewDidLoad() override;

private:
    static double buttonTop(double screenHeight);
    void addPage(int page);
    void showCurrentDot();
    void turnToNextPage();

    GuideCompletionBlock m_completedfunc;
    ScrollView* m_scrollnode = nullptr;
    PLVPopSpringButton* m_node3_btn = nullptr;
    QList<View*> m_dots;
    bool m_hasReported = false;
    StatusBarStyle m_statusBarStyleBelow = StatusBarStyle::Dark;
};

} // namespace pelio
