#pragma once

#include "CommonLibs/Partner/PLVMiguUtil.h"
#include "Modules/Purchase/PurchasePanels.h"
#include "Modules/WebPage/PLVWebViewController.h"

#include <functional>

namespace pelio {

class NavigationController;
class PLVNoticeView;

// Takes the screen out of its navigation stack, wherever it lies there, and nothing else.
void removeFromNavigation(ViewController& screen, bool animated);

// The partner platform's recharge pages inside the app: the amounts page, signed in with the user's partner session,
// then a pay page for the phone bill, Tolvex or WeChat, then a result page. The page watches every address the pages
// go to: it hands WeChat and Tolvex addresses to their programs, writes the text message of a China Telecom payment,
// notices the result pages, signs in again when the partner session has run out, goes back to the amounts page after
// an error page, and tells its delegate whether a recharge finished and by which way.
//
// Pushed on a navigation stack through `autoCheckTokenAndShowOnNavVC`, or held by the reader's recharge panel in the
// reader form (`setIsReadMoudle`), which never leaves by itself and always reports a finish.
class PLVMiguRechargeViewController : public PLVWebViewController {
public:
    using PayType = PLVMiguUtil::PayType;

    static constexpr Duration kFinishDelay = 500ms;
    static constexpr Duration kRefusalDelay = 1500ms;
    static constexpr double kReaderTitleHeight = 44;
    static constexpr double kReaderTitleLineHeight = 0.5;

    // Checks the network, the login, the server's consent and the partner token, then pushes a new page onto
    // `navigation`. `opened` runs once: with the page, or with null when it was not opened (the user has been told
    // why).
    static void autoCheckTokenAndShowOnNavVC(NavigationController* navigation,
                                             WeakDelegate<MiguRechargeDelegate> delegate,
                                             std::function<void(PLVMiguRechargeViewController*)> opened = {});

    PLVMiguRechargeViewController();
    ~PLVMiguRechargeViewController() override;

    void setDelegate(WeakDelegate<MiguRechargeDelegate> delegate) { m_delegate = delegate; }
    void setIsReadMoudle(bool reader) { m_isReadMoudle = reader; }
    bool isReadMoudle() const { return m_isReadMoudle; }
    PayType pay() const { return m_pay; }
    bool rechargeFinished() const { return m_rechargeFinished; }

    // Loads the amounts page, signed in anew.
    void reloadWebview();
    // The content height of the reader's panel: the screen less 175 points, at least 400.
    static double getMinHeight();
    // The reader form's layout: the web page under the panel's 44-point title bar.
    void matchReadModuleTitleHeight();
    void configViewWithTitle(const QString& title);
    // The on-screen keyboard's height (0 once it has gone). In the reader form, while the Tolvex page takes its
    // details, the panel rises above the keyboard and comes back down after it.
    void keyboardHeightChanged(double height);

    // Leaves (the pushed form), forgets the partner cookies and reports.
    void exit() { popViewController(); }
    void popViewController() override;

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    bool webViewShouldStartLoad(const WebView::Navigation& navigation) override;
    void webViewDidFinishLoad() override;
    void webViewDidFailLoad(const Error& error) override;
    QString addressForRetry() const override;

private:
    void signInAgain();
    void resetRechargeHome();
    void recharegeFinish();
    bool checkWechatInstall();
    bool checkRechargeActionFinished(const QUrl& url) const;
    bool checkIsErrorJumpAction(const QUrl& url) const;
    void showMessageView(const QString& address);
    void countPayType(PayType type);
    void initRechargePublication();
    void userCloseLoginView();
    void showTip(const QString& messageKey);

    WeakDelegate<MiguRechargeDelegate> m_delegate;
    PLVNoticeView* m_noticeView = nullptr;
    PayType m_pay = PayType::None;
    bool m_isReadMoudle = false;
    bool m_hasKQClick = false;
    bool m_rechargeFinished = false;
    // Set by a sign-in that went well, until a page has loaded: a sign-in page right then counts as a failed one.
    bool m_justSignedIn = false;
    bool m_signingIn = false;
    bool m_keyboardObserved = false;
    // Where the panel stood before the keyboard first moved it; below 0 until then.
    double m_oriY = -1;
    Timer m_reset;
    Timer m_finish;
    Timer m_refusal;
};

} // namespace pelio
