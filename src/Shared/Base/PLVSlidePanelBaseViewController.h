#pragma once

#include "Platform/Ui/Button.h"
#include "Platform/Ui/Toolbar.h"
#include "Shared/Base/PLVSlidePanelTransView.h"
#include "Shared/Base/PLVUIViewController.h"
#include "Shared/Theme/PLVBaseDisplayMode.h"

namespace pelio {

// The base of panels that slide up from the bottom edge over a host screen. The controller's view is the dimmed
// background; all of the panel lives in `contentView`, under a title bar.
//
// A subclass sets its height in `initBaseVars`, adds its rows in `initContentView` after calling the base, and closes
// itself in `spaceSingleTouchAction`. A panel without a QObject parent is deleted when it has left its host; give it
// one to show it again, as a panel that is pushed over and later popped back to needs.
class PLVSlidePanelBaseViewController : public PLVUIViewController {
public:
    static constexpr Duration kAnimateTime{320};
    static constexpr double kTitleBarHeight = 44;
    // The dimming of the host behind a panel, and of a panel that another slides over.
    static constexpr double kBackgroundMaskAlpha = 0.37;
    static constexpr double kSlideMaskAlpha = 0.2;

    // These exist once the view is loaded.
    View* contentView() const { return m_contentView; }
    Toolbar* titleBar() const { return m_titleBar; }
    Button* backButton() const { return m_backButton; }
    Label* titleLabel() const { return m_titleLabel; }
    View* bottomSeperatorLine() const { return m_bottomSeperatorLine; }
    ImageView* contentScollShadow() const { return m_contentScollShadow; }
    bool initRet() const { return m_initRet; } // from the start of loading on

    double titleBarHeight() const { return kTitleBarHeight; }
    double contentHeight() const { return m_contentHeight; }
    void setContentHeight(double height) { m_contentHeight = height; }
    // Gives the content view its place after the height has changed.
    virtual void displayContentHeight();

    // Both only store their value until the view is loaded.
    QString curTitle() const { return m_curTitle; }
    virtual void configCurTitle(const QString& title);
    PLVBaseDisplayMode& baseDisplayMode() { return m_baseDisplayMode; }
    const PLVBaseDisplayMode& baseDisplayMode() const { return m_baseDisplayMode; }
    virtual void configDisplayMode(bool night);

    // The shadow under the title bar, for content that is scrolled.
    void autoShowContentScollShadow(bool show, bool animated);
    // Follows a list under the title bar: the shadow shows once the list's offset (as the list counts it, from the top
    // of its content) is past kScrolledBeyond, and is switched only when that changes. From the list's scroll signal.
    void updateContentScollShadow(double listOffset);
    static constexpr double kScrolledBeyond = 8;
    // Dims what lies behind the panel, or lifts that; inside an animation it fades. For a host that places the panel
    // itself.
    void dimBackground(bool dimmed);

    // --- Coming and going. The mask view may be null; `hasBGMask` dims the host. A call that does not fit the state
    // of the panels, or a showing without a host, does nothing. ---

    bool isShown() const; // until the end of its way out
    virtual void slideIntoViewController(ViewController* host, PLVSlidePanelTransView* maskView, bool hasBGMask);
    virtual void slideOutFromViewController(ViewController* host, PLVSlidePanelTransView* maskView, bool hasBGMask);
    // This panel comes in from the right over the shown one, which is then removed.
    virtual void pushIntoViewController(ViewController* host, PLVSlidePanelBaseViewController* shownPanel,
                                        PLVSlidePanelTransView* maskView, bool hasBGMask);
    // This panel comes back from the left while the top one leaves to the right and is removed.
    virtual void showInViewController(ViewController* host, PLVSlidePanelBaseViewController* topPanel,
                                      PLVSlidePanelTransView* maskView, bool hasBGMask);

protected:
    // Loading runs these three in this order, and then `keepTitleBarTop`.
    virtual void initBaseDisplayDics();
    virtual void initBaseVars() {}
    virtual void initContentView();

    virtual void initTitleBar();
    virtual void updateTitleBarDisplayMode();
    void keepTitleBarTop();

    virtual void backButtonClickAction() {}
    // A finger has come down on the dimmed background, or Escape was pressed.
    virtual void spaceSingleTouchAction() {}
    // The panel has gone out of sight and is about to be removed.
    virtual void beforeHideViewController() {}
    // A panel may come in at a pace of its own. The other three tell the pace of the other ways, which all panels
    // share: sliding out, pushing and popping always take kAnimateTime.
    virtual Duration slideInAnimateTime() const { return kAnimateTime; }
    virtual Duration slideOutAnimateTime() const { return kAnimateTime; }
    virtual Duration pushInAnimateTime() const { return kAnimateTime; }
    virtual Duration popOutAnimateTime() const { return kAnimateTime; }

    void loadView() override;
    void viewDidLoad() override;
    bool keyPressed(Qt::Key key) override;

private:
    bool prepareToReplace(ViewController* host, PLVSlidePanelBaseViewController* other);
    void placeContent(double x, double height);
    void finishLeaving();

    View* m_contentView = nullptr;
    Toolbar* m_titleBar = nullptr;
    Button* m_backButton = nullptr;
    Label* m_titleLabel = nullptr;
    View* m_bottomSeperatorLine = nullptr;
    ImageView* m_contentScollShadow = nullptr;
    PLVBaseDisplayMode m_baseDisplayMode;
    QString m_curTitle;
    double m_contentHeight = 0;
    bool m_initRet = false;
    bool m_leaving = false;
    // Whether the list was last seen at its top; stale at first, so that the first scroll settles the shadow.
    bool m_contentAtTop = false;
};

} // namespace pelio
