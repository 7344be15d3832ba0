#pragma once

#include "Platform/Ui/ViewController.h"

namespace pelio {

// The last word before leaving an account: log in as somebody else, go on as a visitor, or stay. The reader is still
// logged in here, and only the first two log out; the page's back button, Escape and the edge swipe all keep the
// account. Every way out leads to the root of its stack.
class PLVExitViewController : public ViewController {
public:
    ~PLVExitViewController() override;

protected:
    void viewDidLoad() override;
    void didMoveToParent(ViewController* parent) override;
    bool keyPressed(Qt::Key key) override;

private:
    void setupViews();
    void loginAction();
    void visitorLoginAction();
    void backAction();
    void backToRootVC();
    // Tells the user instead when that is not possible now.
    void logOut(std::function<void()> completion);

    bool m_isLoggingOut = false;
    // The page leaves once, however many ways tell it to.
    bool m_hasReturned = false;
};

} // namespace pelio
