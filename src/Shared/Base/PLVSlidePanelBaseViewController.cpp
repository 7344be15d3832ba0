/*
 * Slides a panel up from the bottom of a host's view and down again, or swaps one panel for
 * another sideways. The panel's view fills the screen as a backdrop, and its content is a strip on
 * the bottom edge. Each transition sets its starting positions, lays an optional mask over the
 * host and hands the end positions to slide(), which removes the mask afterwards. A panel on its
 * way out carries m_leaving, which keeps a second departure from starting, until finishLeaving()
 * clears it and takes the panel off the host.
 */
#include "Shared/Base/PLVSlidePanelBaseViewController.h"

#include "Platform/System/Queues.h"
#include "Platform/Ui/Animation.h"
#include "Platform/Ui/Colors.h"
#include "Platform/Ui/Gesture.h"

namespace pelio {

namespace {

constexpr double kShadowSize = 10;
constexpr double kBackImageInset = 11;
constexpr Duration kScrollShadowFade{160};
constexpr Timing kSlide{.duration = PLVSlidePanelBaseViewController::kAnimateTime, .curve = Curve::EaseOut};

// The dimmed background. The host's gestures and wheel stop here, as the panel is modal.
class Backdrop : public PLVUIView {
public:
    explicit Backdrop(std::function<void()> touched) : PLVUIView(screenBounds()), m_touched(std::move(touched)) {}

protected:
    void touchBegan(const Touch& touch) override {
        // A touch that began on the content names another view, so it does not count as one on the
        // empty space; nor does a second finger.
        if (touch.view == this && !touch.secondFinger)
            m_touched();
    }
    void touchMoved(const Touch&) override {}
    void touchEnded(const Touch&) override {}
    void touchCancelled(const Touch&) override {}
    bool allowsGesture(const Gesture& gesture) const override { return gesture.view()->isDescendantOf(this); }
    bool wheelScrolled(QPointF) override { return true; }

private:
    std::function<void()> m_touched;
};

QColor black(double alpha) {
    return withAlpha(Qt::black, alpha);
}

QColor dimming(bool hasBGMask) {
    // Both results are black and differ only in alpha, so animating between them is a plain fade.
    return black(hasBGMask ? PLVSlidePanelBaseViewController::kBackgroundMaskAlpha : 0);
}

// A strip as wide as the screen that stands on its bottom edge.
QRectF bottomStrip(double x, double height) {
    return {x, screenHeight() - height, screenWidth(), height};
}

// Called once the panels are in the host's view, so that the mask lies above them during the
// slide. Without a mask or a host it does nothing, and the transition runs unmasked.
void layMask(PLVSlidePanelTransView* mask, ViewController* host, bool withSubViews) {
    if (!mask || !host)
        return;
    mask->setFrame(screenBounds());
    mask->show(true, withSubViews);
    host->view()->addSubview(mask);
}

// Dims what lies left of the upper panel, whose left edge is at `edge`, and casts that panel's shadow on it.
void placeMask(PLVSlidePanelTransView* mask, double edge, double height, double alpha) {
    if (!mask)
        return;
    // The dimming strip ends at `edge`. On a screen 400 wide, an edge of 400 covers the whole
    // width and an edge of 0 puts the strip at -400, out of sight. The shadow takes the last 10
    // points before the edge.
    mask->slideMaskView()->setFrame(bottomStrip(edge - screenWidth(), height));
    mask->slideMaskView()->setBackgroundColor(black(alpha));
    mask->shadowLine()->setFrame(edge - kShadowSize, screenHeight() - height, kShadowSize, height);
}

// Animates the changes, runs `done` unless the panel has gone, and takes the mask away whatever became of the panel:
// left lying, it would block the host for good.
void slide(const Timing& timing, QObject* panel, PLVSlidePanelTransView* mask, const std::function<void()>& changes,
           std::function<void()> done = {}) {
    // The animation belongs to the process and not to the panel, so the end handler still runs
    // when the panel is destroyed midway; the guarded pointers tell it what is left. `done` can
    // run after the caller has returned, so it must capture by value.
    animate(timing, changes, processOwner(),
            [panel = QPointer(panel), mask = QPointer(mask), done = std::move(done)](bool) {
                if (mask)
                    mask->removeFromSuperview();
                if (panel && done)
                    done();
            });
}

} // namespace

// --- Building ---

void PLVSlidePanelBaseViewController::loadView() {
    setView(new Backdrop([this] { spaceSingleTouchAction(); }));
}

void PLVSlidePanelBaseViewController::viewDidLoad() {
    PLVUIViewController::viewDidLoad();
    m_initRet = true;
    // The dictionaries must be filled before initContentView(), which reads its colours from them.
    // The title bar is raised last, so whatever the content view holds by then lies beneath it.
    initBaseDisplayDics();
    initBaseVars();
    initContentView();
    keepTitleBarTop();
}

// Both dictionaries hold the same keys, and the look-ups in this class use them literally.
// Renaming one means changing both dictionaries and the look-up.
void PLVSlidePanelBaseViewController::initBaseDisplayDics() {
    m_baseDisplayMode.displayDictionaryDay = {
        {"backgroundColor", "#f9f9fb"},
        {"titleColor", "#323232"},
        {"titleBarBackgroundColor", "#ffffff"},
        {"seperatorLineColor", "#e2e2e2"},
        {"backButtonImage", "titlebar_icon_back"},
    };
    m_baseDisplayMode.displayDictionaryNight = {
        {"backgroundColor", "#262626"},
        {"titleColor", "#b3b3b3"},
        {"titleBarBackgroundColor", "#323232"},
        {"seperatorLineColor", "#444444"},
        {"backButtonImage", "titlebar_icon_white_back"},
    };
}

void PLVSlidePanelBaseViewController::initContentView() {
    m_contentView = view()->add<View>(bottomStrip(0, m_contentHeight));
    m_contentView->setBackgroundColor(m_baseDisplayMode.getColor("backgroundColor", 1));
    initTitleBar();
}

void PLVSlidePanelBaseViewController::initTitleBar() {
    const double width = screenWidth();
    const double lineTop = kTitleBarHeight - hairline();

    const QImage shadow = picture("tabbar_shadow");
    // This shadow stands above the content's top edge, at y = -10, so clipping the content view
    // would cut it off.
    m_contentView->add<ImageView>(QRectF(0, -kShadowSize, width, kShadowSize), shadow);
    m_contentScollShadow = m_contentView->add<ImageView>(QRectF(0, lineTop, width, kShadowSize), shadow);
    // Flipped upside down, the same picture falls downwards from the title bar onto the content.
    m_contentScollShadow->setScale(1, -1);
    m_contentScollShadow->setHidden(true);

    m_titleBar = m_contentView->add<Toolbar>(QRectF(0, 0, width, kTitleBarHeight));
    m_titleBar->setClipsToBounds(true);
    m_titleBar->setTranslucent(false);
    m_titleLabel = m_titleBar->add<Label>(m_titleBar->bounds(), QString(), appFont(16), Qt::black, Qt::AlignCenter);

    m_backButton = m_titleBar->add<Button>(QRectF(0, 0, kTitleBarHeight, kTitleBarHeight));
    m_backButton->setName("panelBack");
    m_backButton->setImageInsets({kBackImageInset, kBackImageInset, kBackImageInset, kBackImageInset});
    m_backButton->onClick([this] { backButtonClickAction(); });

    m_bottomSeperatorLine = m_titleBar->add<View>(QRectF(0, lineTop, width, hairline()));
    updateTitleBarDisplayMode();
}

void PLVSlidePanelBaseViewController::keepTitleBarTop() {
    if (m_titleBar)
        m_contentView->bringSubviewToFront(m_titleBar);
}

// --- Look ---

void PLVSlidePanelBaseViewController::updateTitleBarDisplayMode() {
    // Nothing is lost when there is no bar yet: the title and the mode are stored, and
    // initTitleBar() ends with this call.
    if (!m_titleBar)
        return;

    // Without a picture name the button keeps the picture it has.
    if (const auto name = m_baseDisplayMode.getImageName("backButtonImage")) {
        m_backButton->setImage(picture(*name));
        m_backButton->setImage(picture(*name), ControlState::Highlighted);
    }
    m_titleBar->setBarTintColor(m_baseDisplayMode.getColor("titleBarBackgroundColor", 1));
    m_titleLabel->setTextColor(m_baseDisplayMode.getColor("titleColor", 1));
    m_titleLabel->setText(m_curTitle);
    m_bottomSeperatorLine->setBackgroundColor(m_baseDisplayMode.getColor("seperatorLineColor", 1));
    m_bottomSeperatorLine->setHidden(m_baseDisplayMode.isNight());
}

void PLVSlidePanelBaseViewController::configCurTitle(const QString& title) {
    m_curTitle = title;
    if (m_titleLabel)
        m_titleLabel->setText(title);
}

void PLVSlidePanelBaseViewController::configDisplayMode(bool night) {
    m_baseDisplayMode.setNight(night);
    if (!m_contentView)
        return;
    m_contentView->setBackgroundColor(m_baseDisplayMode.getColor("backgroundColor", 1));
    updateTitleBarDisplayMode();
}

void PLVSlidePanelBaseViewController::autoShowContentScollShadow(bool show, bool animated) {
    onMain(this, [this, show, animated] {
        // Checked inside the queued step, since that is where the shadow is used.
        if (!m_contentScollShadow)
            return;
        const double alpha = show ? 1 : 0;
        m_contentScollShadow->setHidden(false);
        // An animated change starts from the opposite state: showing goes from 0 to 1, hiding from
        // 1 to 0. A hidden shadow is thus merely transparent, as setHidden(false) stays in force.
        m_contentScollShadow->setAlpha(animated ? 1 - alpha : alpha);
        if (animated)
            animate(kScrollShadowFade, [&] { m_contentScollShadow->setAlpha(alpha); });
    });
}

void PLVSlidePanelBaseViewController::updateContentScollShadow(double listOffset) {
    const bool scrolledDown = listOffset > kScrolledBeyond;
    // The two flags are equal only when the threshold has just been crossed. At the top
    // m_contentAtTop is true; the first offset beyond the limit makes scrolledDown true as well
    // and starts the fade. Further scrolling down finds true against false and returns, so the
    // fade does not restart at every step.
    if (scrolledDown != m_contentAtTop)
        return;
    m_contentAtTop = !scrolledDown;
    // Switched after the scroll step that brought it, not inside it.
    onMain(this, [this, scrolledDown] { autoShowContentScollShadow(scrolledDown, true); });
}

void PLVSlidePanelBaseViewController::dimBackground(bool dimmed) {
    view()->setBackgroundColor(dimming(dimmed));
}

// Puts the panel at rest without animation. Departures begin with it, so they start from x = 0 and
// the current height even if an earlier slide was still under way.
void PLVSlidePanelBaseViewController::displayContentHeight() {
    view()->setFrame(screenBounds());
    placeContent(0, m_contentHeight);
}

void PLVSlidePanelBaseViewController::placeContent(double x, double height) {
    m_contentView->setFrame(bottomStrip(x, height));
}

bool PLVSlidePanelBaseViewController::keyPressed(Qt::Key key) {
    if (key == Qt::Key_Escape && !m_leaving)
        spaceSingleTouchAction();
    return true;
}

// --- Coming and going ---

bool PLVSlidePanelBaseViewController::isShown() const {
    // Goes through m_contentView, which is null until the view is built, so asking a panel that
    // was never shown gives false and builds nothing.
    return m_contentView && m_contentView->superview()->superview();
}

void PLVSlidePanelBaseViewController::slideIntoViewController(ViewController* host, PLVSlidePanelTransView* maskView,
                                                              bool hasBGMask) {
    // A panel that already stands in some view is left alone. Asking for view() also builds it on
    // first use, which m_contentView below relies on.
    if (!host || view()->superview())
        return;

    view()->setFrame(screenBounds());
    view()->setBackgroundColor(dimming(false));
    // The content waits just below the screen, at its full height, and only its y changes on the
    // way up.
    m_contentView->setFrame(0, screenHeight(), screenWidth(), m_contentHeight);
    host->addChild(this);
    host->view()->addSubview(view());
    layMask(maskView, host, false);

    slide({.duration = slideInAnimateTime(), .curve = Curve::EaseOut}, this, maskView, [&] {
        placeContent(0, m_contentHeight);
        view()->setBackgroundColor(dimming(hasBGMask));
    });
}

void PLVSlidePanelBaseViewController::slideOutFromViewController(ViewController* host, PLVSlidePanelTransView* maskView,
                                                                 bool hasBGMask) {
    // `host` serves only the mask here; the panel takes itself off its parent in finishLeaving(),
    // so it can leave without a host too.
    if (!isShown() || m_leaving)
        return;

    m_leaving = true;
    displayContentHeight();
    view()->setBackgroundColor(dimming(hasBGMask));
    layMask(maskView, host, false);

    slide(
        kSlide, this, maskView,
        [&] {
            m_contentView->setY(screenHeight());
            view()->setBackgroundColor(dimming(false));
        },
        [this] { finishLeaving(); });
}

void PLVSlidePanelBaseViewController::pushIntoViewController(ViewController* host,
                                                             PLVSlidePanelBaseViewController* shownPanel,
                                                             PLVSlidePanelTransView* maskView, bool hasBGMask) {
    if (!prepareToReplace(host, shownPanel))
        return;

    const double width = screenWidth();
    const double startHeight = shownPanel->contentHeight();
    // The new panel starts beyond the right edge at the old one's height, and both then change to
    // the new height, so their top edges stay level. With a width of 400 the new content goes from
    // 400 to 0, while the old one goes from 0 to -200, at half the speed.
    placeContent(width, startHeight);
    host->view()->addSubview(view());
    layMask(maskView, host, true);
    placeMask(maskView, width, startHeight, 0);
    // Both backdrops cover the screen, so only one may be dimmed or the two would add up. The old
    // panel keeps the dimming during the slide, and the new one takes it over when the old has
    // gone.
    shownPanel->view()->setBackgroundColor(dimming(hasBGMask));
    view()->setBackgroundColor(dimming(false));

    // Tied to the old panel, which has to be taken away even if the new one is destroyed
    // meanwhile; the new one is therefore checked separately. If it is already leaving, its
    // background belongs to that later slide.
    slide(
        kSlide, shownPanel, maskView,
        [&] {
            placeContent(0, m_contentHeight);
            shownPanel->placeContent(-width / 2, m_contentHeight);
            placeMask(maskView, 0, m_contentHeight, kSlideMaskAlpha);
        },
        [self = QPointer(this), shownPanel, hasBGMask] {
            shownPanel->finishLeaving();
            if (self && !self->m_leaving)
                self->view()->setBackgroundColor(dimming(hasBGMask));
        });
}

void PLVSlidePanelBaseViewController::showInViewController(ViewController* host,
                                                           PLVSlidePanelBaseViewController* topPanel,
                                                           PLVSlidePanelTransView* maskView, bool hasBGMask) {
    if (!prepareToReplace(host, topPanel))
        return;

    const double width = screenWidth();
    const double startHeight = topPanel->contentHeight();
    // The reverse of a push: this panel lies beneath and comes in from half a width to the left,
    // while the upper one moves out to the right and the mask's dimming fades with it.
    placeContent(-width / 2, startHeight);
    host->view()->insertSubviewBelow(view(), topPanel->view());
    layMask(maskView, host, true);
    placeMask(maskView, 0, startHeight, kSlideMaskAlpha);
    topPanel->view()->setBackgroundColor(dimming(false));
    // This panel stays, so it carries the dimming from the start and needs no handover at the end.
    view()->setBackgroundColor(dimming(hasBGMask));

    slide(
        kSlide, topPanel, maskView,
        [&] {
            placeContent(0, m_contentHeight);
            topPanel->placeContent(width, m_contentHeight);
            placeMask(maskView, width, m_contentHeight, 0);
        },
        [topPanel] { topPanel->finishLeaving(); });
}

bool PLVSlidePanelBaseViewController::prepareToReplace(ViewController* host, PLVSlidePanelBaseViewController* other) {
    // The checks come before any change, so on false neither panel has moved or been marked as
    // leaving.
    if (!host || view()->superview() || !other || !other->isShown() || other->m_leaving)
        return false;

    // Stays set until finishLeaving() at the end of the slide, so the old panel can neither slide
    // out nor be replaced a second time.
    other->m_leaving = true;
    other->displayContentHeight();
    view()->setFrame(screenBounds());
    host->addChild(this);
    return true;
}

void PLVSlidePanelBaseViewController::finishLeaving() {
    // The hook runs while the panel is still in the host's view. Clearing m_leaving lets the same
    // panel be shown and dismissed again, and the parent is left last, after the panel's own
    // members have been used.
    beforeHideViewController();
    m_leaving = false;
    view()->removeFromSuperview();
    removeFromParent();
}

} // namespace pelio
