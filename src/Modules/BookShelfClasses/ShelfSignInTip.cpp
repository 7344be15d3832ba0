/*
 * Shows a badge on the shelf's menu button and a red dot in the menu when a sign-in is waiting,
 * and flies a seed picture into that button. attach() has to come first, since without a button
 * neither badge nor flight appears. showOptionMenuTipNotice() is where both marks are switched
 * together. An opening menu shrinks the badge and sets m_shrunk, and the next call that shows the
 * badge pops it back. The flight ends in the button's pulse, after which the badge is shown.
 */
#include "Modules/BookShelfClasses/ShelfSignInTip.h"

#include "CommonLibs/AppInfo/PLVAppInfoManager.h"
#include "CommonLibs/User/PLVUserManager.h"
#include "Modules/BookShelfClasses/BookShelfViews/PLVBookShelfMenuPopView.h"
#include "Platform/System/Clock.h"
#include "Platform/System/Port.h"
#include "Platform/Ui/Animation.h"
#include "Platform/Ui/ImageView.h"
#include "Platform/Ui/Pictures.h"
#include "Platform/Ui/Screen.h"
#include "Platform/Ui/ViewController.h"
#include "Shared/Pop/PLVPopSpringButton.h"

#include <QPainterPath>

#include <numbers>

namespace pelio {

namespace {

constexpr double kTipSide = 20;
constexpr Duration kPop{120};
constexpr Duration kWiggle{560};
// A twelfth of pi is 15 degrees to each side.
constexpr double kWiggleAngle = std::numbers::pi / 12;
constexpr Duration kFirstFlight{280};
constexpr Duration kSecondFlight{440};

// Used both ways: from 0 to 1 brings the badge in, from 1 to 0 shrinks it away.
Animation pop(double from, double to) {
    return {.property = Property::Scale, .from = from, .to = to, .duration = kPop, .curve = Curve::EaseIn};
}

// The delay counts from the end of the pop, so the badge has its full size before it turns. Six
// swings lead back to 0, which is why keeping the end value leaves it upright.
Animation wiggle(Duration delay, bool stays) {
    Animation wiggling{
        .property = Property::Rotation,
        .values = {-kWiggleAngle, kWiggleAngle, -kWiggleAngle, kWiggleAngle, -kWiggleAngle, kWiggleAngle, 0},
        .duration = kWiggle,
        .delay = kPop + delay,
        .curve = Curve::Linear};
    wiggling.keepsEndValue = stays;
    return wiggling;
}

} // namespace

// Created at the first call and owned by the process-wide parent given in the constructor.
ShelfSignInTip& ShelfSignInTip::sharedInstance() {
    static auto* tip = new ShelfSignInTip;
    return *tip;
}

ShelfSignInTip::ShelfSignInTip() : QObject(processOwner()) {}

void ShelfSignInTip::attach(PLVPopSpringButton* moreButton) {
    m_moreButton = moreButton;
}

// A menu opened later gets the dot from the stored state. The badge is merely scaled down, not
// removed, so it can come back without being built again.
void ShelfSignInTip::menuOpened(PLVBookShelfMenuPopView* menu) {
    m_menu = menu;
    menu->showSignInRedDot(m_showSignInRedDot);
    if (m_tip) {
        m_tip->addAnimation("scaleHiddenAnimation", pop(1, 0));
        m_shrunk = true;
    }
}

// Without sign-in support the marks are cleared here; otherwise the check behind the port decides
// about them.
void ShelfSignInTip::menuClosed() {
    if (!PLVAppInfoManager::sharedInstance().isSpportSignIn()) {
        showOptionMenuTipNotice(false);
        return;
    }
    port<SignInNotices>().checkSigninTipWithNoForceUpdate();
}

// The stored flag combines the wish with the support, so it can never be true on an app without
// sign-in.
void ShelfSignInTip::showMenuPopViewSignInRedNotice(bool show) {
    const bool supported = PLVAppInfoManager::sharedInstance().isSpportSignIn();
    m_showSignInRedDot = supported && show;
    if (supported && m_menu)
        m_menu->showSignInRedDot(show);
}

void ShelfSignInTip::showOptionMenuTipNotice(bool show) {
    showMenuPopViewSignInRedNotice(show);
    // Tests the stored flag rather than the argument: a request to show still hides the badge if
    // sign-in is not supported.
    if (m_showSignInRedDot)
        showSigninTipView();
    else
        hideSiginTipView();
}

// Safe to call repeatedly: an existing badge is kept, put back on the button if it has lost its
// parent view, and animated just when there is a reason.
void ShelfSignInTip::showSigninTipView() {
    if (!m_moreButton)
        return;
    if (!m_tip) {
        const QSizeF button = m_moreButton->size();
        // Starts at the button's middle and 21 above it: on a button of 44 by 44 the badge lies at
        // x 22, y 1.
        m_tip = new ImageView(QRectF(button.width() * 0.5, button.height() * 0.5 - 21, kTipSide, kTipSide),
                              picture("bookshelf_signin_tip"));
        m_tip->setName("shelf.signin.tip");
    }
    if (!m_tip->superview())
        m_moreButton->addSubview(m_tip);
    UserNotices& notices = PLVUserManager::sharedInstance().notices();
    if (notices.isShowSigninRotationAnimInOneDay()) {
        // Pops in, then wiggles one, two and three seconds later, once a day.
        m_tip->addAnimation("scaleAnimation", pop(0, 1));
        m_tip->addAnimation("rotation1Animation", wiggle(1s, false));
        m_tip->addAnimation("rotation2Animation", wiggle(2s, false));
        m_tip->addAnimation("rotationLast", wiggle(3s, true));
        m_shrunk = false;
        // The day is marked one wiggle's length after the start, not at once; until then another
        // call still finds the animation due.
        after(kWiggle, this,
              [] { PLVUserManager::sharedInstance().notices().udpateAndSaveUserData(UserNoticeKind::SignInWiggle); });
    } else if (std::exchange(m_shrunk, false)) {
        m_tip->removeAnimation("scaleHiddenAnimation");
        m_tip->addAnimation("scaleAnimation", pop(0, 1));
    }
}

void ShelfSignInTip::hideSiginTipView() {
    if (!m_tip)
        return;
    m_tip->removeAllAnimations();
    m_tip->discard();
    m_tip = nullptr;
    m_shrunk = false;
}

// Takes charge of the seed: it is discarded here if there is nowhere to fly to, and by the
// completion otherwise.
void ShelfSignInTip::seedAnimationStarting(View* seed) {
    if (!seed)
        return;
    if (!m_moreButton || !m_moreButton->isInWindow()) {
        seed->discard();
        return;
    }
    View* shelf = m_moreButton->viewController() ? m_moreButton->viewController()->view() : nullptr;
    if (!shelf) {
        seed->discard();
        return;
    }
    m_seed = seed;
    // Taken while the seed is still in its old view, because the conversion depends on that place.
    // Setting it as the centre afterwards keeps the seed where it was on the screen.
    const QPointF start = seed->convertTo(seed->bounds().center(), shelf);
    seed->removeFromSuperview();
    shelf->addSubview(seed);
    seed->setCenter(start);
    // Scales the horizontal points from a width of 320; heights stay fixed. At a width of 375 the
    // factor is 1.171875 and the bend lies at x 290.625.
    const double s = screenWidth() / 320;
    const QPointF end = shelf->convertFrom(windowPointForNaviRightButton(), nullptr);
    const QPointF bend(248 * s, 24);
    QPainterPath first(start);
    first.cubicTo(QPointF(162 * s, 180), QPointF(189 * s, 34), bend);
    // Begins where the first path ends, so the seed does not jump between the two flights.
    QPainterPath second(bend);
    second.cubicTo(QPointF(261 * s, 22), QPointF(275 * s, 21), end);
    // It curves up to the bar, shrinking and turning, then glides into the button.
    seed->addAnimation(
        "groupAnim", {.property = Property::Position, .path = first, .duration = kFirstFlight, .curve = Curve::EaseIn});
    seed->addAnimation(
        "groupAnimScale",
        {.property = Property::Scale, .from = 1, .to = 0.5, .duration = kFirstFlight, .curve = Curve::EaseIn});
    // Turns by a ninth of pi, 20 degrees, against the positive direction.
    seed->addAnimation("groupAnimRotation", {.property = Property::Rotation,
                                             .to = -std::numbers::pi / 9,
                                             .duration = kFirstFlight,
                                             .curve = Curve::EaseIn});
    // Delayed by exactly the first flight's length, as is the scaling from 0.5 below, which picks
    // up where the first one ends.
    Animation glide{.property = Property::Position,
                    .path = second,
                    .duration = kSecondFlight,
                    .delay = kFirstFlight,
                    .curve = Curve::EaseIn};
    glide.owner = this;
    glide.completion = [this](bool) {
        // The seed may be gone by the time the flight ends; then neither pulse nor badge follows.
        if (!m_seed)
            return;
        m_seed->removeAllAnimations();
        m_seed->discard();
        m_seed = nullptr;
        seedAnimaionFinish();
    };
    seed->addAnimation("groupAnim2", glide);
    seed->addAnimation("groupAnim2Scale", {.property = Property::Scale,
                                           .from = 0.5,
                                           .to = 0.3,
                                           .duration = kSecondFlight,
                                           .delay = kFirstFlight,
                                           .curve = Curve::EaseIn});
}

// Needs a button, which the caller has checked. The result is in window coordinates: a centre at
// (350, 42) gives (346, 34).
QPointF ShelfSignInTip::windowPointForNaviRightButton() const {
    // A little left of and above the button's centre, where the seedling on it stands.
    const QPointF centre = m_moreButton->convertTo(m_moreButton->bounds().center(), nullptr);
    return centre + QPointF(-4, -8);
}

void ShelfSignInTip::seedAnimaionFinish() {
    // Checked again, since the button can disappear during the flight.
    if (!m_moreButton)
        return;
    m_moreButton->bigTwinke([this](bool) { showSigninTipView(); });
}

} // namespace pelio
