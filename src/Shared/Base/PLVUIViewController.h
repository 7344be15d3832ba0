#pragma once

#include "Platform/System/Clock.h"
#include "Platform/Ui/ViewController.h"
#include "Shared/Base/PLVUIView.h"

namespace pelio {

class Dialog;

// The base of the app's screens: a white view as large as the screen. For later steps use `onMain` and `after` with
// the screen as their owner.
class PLVUIViewController : public ViewController {
public:
    // The tab whose root this screen is: 0 bookshelf, 1 bookstore, 2 mine. Other screens leave it 0.
    int viewIndex() const { return m_viewIndex; }
    void setViewIndex(int index) { m_viewIndex = index; }

    ViewController* presentedOrModaledVC() const { return presentedController(); }
    bool hasModalVC() const { return presentedOrModaledVC() != nullptr; }

    // Pops the top screen. The back swipe is off until the screen below has been shown.
    virtual void back(bool animated = true);

    // The screen remembers the last alert and the last sheet, so that it can close them: the alert with its first
    // button and at once, the sheet with its last button.
    void showAlertView(Dialog* alert);
    void dismissAlertView();
    void showActionSheet(Dialog* sheet);
    void dismissActionSheet(bool animated);

    // The view as a picture, without the status strip's 20 points while that shows.
    QImage screenShot();

protected:
    void loadView() override;

private:
    int m_viewIndex = 0;
    QPointer<QObject> m_alertView;
    QPointer<QObject> m_actionSheet;
};

} // namespace pelio
