/*
 * Builds a popup card over a dimming layer and a blur layer, drops it onto the screen and lets it
 * fall off again. initController has to run first, since it creates the views that later calls lay
 * out. The composite layouts run small refreshUI steps from the top of the card downwards, as the
 * lower views take their place from the frames of the upper ones. A show makes fresh masks but
 * reuses the card; hide discards the masks after their fade and takes the card off its superview,
 * which is what isShow goes by. Stars are drawn on the blur layer.
 */
#include "Shared/Pop/PLVBeanShowBaseController.h"

#include "Platform/System/LifeCycle.h"
#include "Platform/System/Resources.h"
#include "Platform/Ui/Animation.h"
#include "Platform/Ui/Fonts.h"
#include "Platform/Ui/ImageView.h"
#include "Platform/Ui/NavigationController.h"
#include "Platform/Ui/Screen.h"
#include "Platform/Ui/Spinner.h"
#include "Shared/Navigator.h"
#include "Shared/Pop/PLVPopSpringButton.h"
#include "Shared/Pop/StartViewController.h"

#include <QFontMetricsF>

namespace pelio {
namespace {

// The picture ends 150 points into the panel. The two lines and the two buttons then run from 166
// to 306, so 19 points stay free at the bottom.
constexpr double kWhiteHeight = 325;
// Without the picture the same rows run from 16 to 156 and leave 14 points free.
constexpr double kWhiteHeightNoHead = 170;
constexpr double kBottomGap = 5;
constexpr double kHeadBottomBelowWhiteTop = 150;
constexpr double kLineHeight = 20;
constexpr double kButtonWidth = 200;
constexpr double kButtonHeight = 40;
constexpr double kCancelHeight = 35;
constexpr double kBlurRadius = 30;
constexpr double kCardTurn = 0.13962634015954636; // 8 degrees
constexpr double kRestAboveCentre = 20;
constexpr Duration kMaskFade = 300ms;
constexpr Duration kHideTime = 200ms;

// Where the card's views go: the main navigation's view, which lies over the tabs and every pushed screen.
View* hostView() {
    // The root view stands in while there is no main navigation. putOnScreen copes with a null
    // result.
    if (NavigationController* navigation = port<Navigator>().mainNavViewController())
        return navigation->view();
    return port<Navigator>().rootView();
}

// The card: Escape does what its cancel button does, while that button is there to be tapped.
class CardView : public View {
public:
    // `escape` tells whether it acted, and keyPressed returns that answer. Other keys do not call
    // it.
    explicit CardView(std::function<bool()> escape) : m_escape(std::move(escape)) {}

protected:
    bool keyPressed(Qt::Key key) override { return key == Qt::Key_Escape && m_escape(); }

private:
    std::function<bool()> m_escape;
};

} // namespace

PLVBeanShowBaseController::PLVBeanShowBaseController(QObject* parent) : QObject(parent) {}

// A card that still has a superview is not deleted here. If it is falling, the callback in hide
// finds its owner gone and discards it.
PLVBeanShowBaseController::~PLVBeanShowBaseController() {
    // A card that never showed belongs to nobody else.
    if (m_allBackView && !m_allBackView->superview())
        m_allBackView->deleteLater();
}

// Only the first call counts: a later one returns at once, and its isNight is ignored. The
// dictionaries and the views must both be there before refreshUIAll, which reads colours and sets
// frames.
void PLVBeanShowBaseController::initController(bool isNight) {
    if (std::exchange(m_isSetUp, true))
        return;
    initDisplayDics();
    displayMode.setNight(isNight);
    initDefaultValue();
    allocAll();
    addSubviewAll();
    addEventAll();
    refreshUIAll();
}

// Both dictionaries hold the same keys, so a layout step can ask for a colour without knowing the
// mode. A key added to one belongs in the other too.
void PLVBeanShowBaseController::initDisplayDics() {
    displayMode.displayDictionaryDay = {
        {"mainBackground", "#FFFFFF"},          {"maskViewTint", "#969684"},
        {"maskViewBackground", "#000000"},      {"whiteBackViewBorder", "#A6A69C"},
        {"whiteBackViewBackground", "#FFFFFF"}, {"mainText", "#333333"},
        {"highLightText", "#00c98c"},           {"funcButtonBackground", "#00c98c"},
        {"funcButtonText", "#ffffff"},          {"cancelButtonTitle", "#00c98c"},
    };
    displayMode.displayDictionaryNight = {
        {"mainBackground", "#333333"},          {"maskViewTint", "#969684"},
        {"maskViewBackground", "#000000"},      {"whiteBackViewBorder", "#A6A69C"},
        {"whiteBackViewBackground", "#333333"}, {"mainText", "#b3b3b3"},
        {"highLightText", "#197e60"},           {"funcButtonBackground", "#197e60"},
        {"funcButtonText", "#b3b3b3"},          {"cancelButtonTitle", "#197e60"},
    };
}

void PLVBeanShowBaseController::allocAll() {
    makeMasks();
    m_allBackView = new CardView([this] {
        if (!m_cancelButton || m_cancelButton->isHidden() || !m_cancelButton->isUserInteractionEnabled())
            return false;
        pressCancel();
        return true;
    });
    m_allBackView->setName("popup.card");
    m_whiteBackView = new View;
    m_iconImageView = new ImageView;
    m_firstLineLabel = new Label;
    m_firstLineLabel->setName("popup.firstLine");
    m_secondLineLabel = new Label;
    m_secondLineLabel->setName("popup.secondLine");
    m_secondLineSumLabel = new Label;
    m_grabButton = new PLVPopSpringButton;
    m_grabButton->setName("popup.grab");
    m_cancelButton = new Button;
    m_cancelButton->setName("popup.cancel");
    m_loading = new Spinner(Spinner::Style::White);
    m_gotoButton = new PLVPopSpringButton;
    m_gotoButton->setName("popup.goto");
}

// Replaces both masks together. One that still has a superview is left alone, because the fade
// started by hide discards it when it ends; one without a superview would have nobody else to
// delete it.
void PLVBeanShowBaseController::makeMasks() {
    // Masks that a hide has let go of are on their way out already; asking twice is harmless.
    for (View* old : std::initializer_list<View*>{m_maskViewBelowView, m_maskView}) {
        if (old && !old->superview())
            old->deleteLater();
    }
    m_maskViewBelowView = new View;
    m_maskViewBelowView->setName("popup.dim");
    m_maskView = new BlurView;
    m_maskView->setName("popup.blur");
}

// The order of the list is the stacking order: the panel comes first, so the picture, the text and
// the buttons lie over it.
void PLVBeanShowBaseController::addSubviewAll() {
    for (View* view :
         std::initializer_list<View*>{m_whiteBackView, m_iconImageView, m_firstLineLabel, m_secondLineLabel,
                                      m_secondLineSumLabel, m_grabButton, m_gotoButton, m_cancelButton})
        m_allBackView->addSubview(view);
    // As a child of the grab button, the spinner has its frame counted from the button's corner
    // and disappears along with the button.
    m_grabButton->addSubview(m_loading);
}

void PLVBeanShowBaseController::addEventAll() {
    m_grabButton->onClick([this] { pressGrab(); });
    m_cancelButton->onClick([this] { pressCancel(); });
    m_gotoButton->onClick([this] { pressGoto(); });
    LifeCycle::kDidBecomeActive.observe(this, [this] { enterForground(); });
}

// Does nothing for an empty action. Assigning to a std::function destroys the closure it held,
// even one that is just running, so the call goes through a copy.
void PLVBeanShowBaseController::run(const Action& action) {
    if (!action)
        return;
    const Action copy = action; // the action may set the next one
    copy();
}

// --- Composite layouts ---

void PLVBeanShowBaseController::refreshUIAll() {
    // The order matters. The panel is placed by the card's height, the picture by the panel, the
    // first line by the picture's bottom edge, the second line by the first, and the buttons by
    // the second. A step moved up would read a stale frame.
    refreshUI_laoding();
    refreshUI_maskView();
    refreshUI_allBackView();
    refreshUI_whiteBackView();
    refreshUI_iconImageView();
    refreshUI_firstLineLabel();
    refreshUI_secondLineLabel(beanSum);
    refreshUI_grabButton();
    refreshUI_cancelButton();
}

// Shows the goto button in place of the grab button. The sum stands in the first line here, so the
// second is a single centred text.
void PLVBeanShowBaseController::refreshUIGivenAll() {
    refreshUI_laoding();
    refreshUI_maskView();
    refreshUI_allBackView();
    refreshUI_whiteBackView();
    refreshUI_iconImageView();
    refreshUI_firstLineGivenLabel();
    refreshUI_secondLineGivenLabel();
    refreshUI_gotoButton();
    refreshUI_cancelButton();
}

// Differs from refreshUIGivenAll in two steps: the panel is shorter and the picture has no size.
// The text and buttons move along, since they hang from the picture's bottom edge.
void PLVBeanShowBaseController::refreshUINoImageAll() {
    refreshUI_laoding();
    refreshUI_maskView();
    refreshUI_allBackView();
    refreshUI_whiteBackViewNoHead();
    refreshUI_noIconImageView();
    refreshUI_firstLineGivenLabel();
    refreshUI_secondLineGivenLabel();
    refreshUI_gotoButton();
    refreshUI_cancelButton();
}

// Needs an earlier full layout. The button is placed before the labels and so reads the second
// line's old frame, which works because the label steps put that line back at the same height.
void PLVBeanShowBaseController::changeStateToNormal() {
    refreshUI_grabButton();
    refreshUI_firstLineLabel();
    refreshUI_secondLineLabel(beanSum);
}

void PLVBeanShowBaseController::changeStateToGrabing() {
    refreshUI_grabButtonLoading();
    refreshUI_firstLineLabel();
    refreshUI_secondLineLabel(beanSum);
}

// The cancel button only gets another title here and keeps its frame and colours;
// refreshUI_cancelButton brings the first title back.
void PLVBeanShowBaseController::changeStateToSuccess() {
    refreshUI_gotoButton();
    refreshUI_firstLineSuccessLabel();
    refreshUI_concelButtonClose();
    refreshUI_secondLineLabel(beanSum);
}

// --- Steps ---

void PLVBeanShowBaseController::refreshUI_laoding() {
    // Parks the spinner above and left of the grab button, whose clipping keeps it out of sight
    // until refreshUI_grabButtonLoading moves it in.
    m_loading->setFrame(-40, -40, 40, 40);
}

// Without blur the layer is made fully transparent rather than left out, because
// showStarsAroundCard needs it as the parent of the stars.
void PLVBeanShowBaseController::refreshUI_maskView() {
    // The blurred picture of the screen is taken once, when the mask arrives; nothing of it runs per frame.
    if (!m_maskView || !m_maskViewBelowView)
        makeMasks(); // the last hide took them away
    m_maskView->setFrame(screenBounds());
    m_maskView->setRefreshInterval(0ms);
    if (!openBlur) {
        // It stays as the layer the stars are drawn on, and lets the dimming below show through.
        m_maskView->setBlurRadius(0);
        m_maskView->setTintColor(Qt::transparent);
        m_maskView->setBackgroundColor(Qt::transparent);
        return;
    }
    m_maskView->setBlurRadius(kBlurRadius);
    m_maskView->setTintColor(color("maskViewTint", 0.6));
    m_maskView->setBackgroundColor(color("maskViewBackground", 1.0));
}

// Black at 0.3 in both modes, lying under the blur layer. When openBlur is off, this is the only
// thing that darkens the screen.
void PLVBeanShowBaseController::refreshUI_maskViewBelowView() {
    if (!m_maskView || !m_maskViewBelowView)
        makeMasks();
    m_maskViewBelowView->setFrame(screenBounds());
    m_maskViewBelowView->setBackgroundColor(color("maskViewBackground", 0.3));
}

// Centres the card on the screen. Both shows keep this x and this size but choose their own y,
// which at rest is 20 points higher.
void PLVBeanShowBaseController::refreshUI_allBackView() {
    m_allBackView->setFrame((screenWidth() - kCardWidth) / 2, (screenHeight() - kCardHeight) / 2, kCardWidth,
                            kCardHeight);
    m_allBackView->setBackgroundColor(Qt::transparent);
}

void PLVBeanShowBaseController::refreshUI_whiteBackView() {
    // The panel's bottom edge lies 5 points above the card's. The panel starts at x 0, so centring
    // the other views in its width also holds in the card's coordinates, in which their frames are
    // given.
    m_whiteBackView->setFrame(0, m_allBackView->height() - kWhiteHeight - kBottomGap, kCardWidth, kWhiteHeight);
    m_whiteBackView->setBackgroundColor(color("whiteBackViewBackground"));
    m_whiteBackView->setCornerRadius(5);
    m_whiteBackView->setClipsToBounds(true);
    m_whiteBackView->setBorder(1, color("whiteBackViewBorder", 0.2));
}

void PLVBeanShowBaseController::refreshUI_whiteBackViewNoHead() {
    // The panel begins 280 points above the card's bottom edge and is 170 high, which leaves 110
    // points empty below it.
    m_whiteBackView->setFrame(0, m_allBackView->height() - 275 - kBottomGap, kCardWidth, kWhiteHeightNoHead);
    m_whiteBackView->setBackgroundColor(color("whiteBackViewBackground"));
    m_whiteBackView->setCornerRadius(5);
    m_whiteBackView->setClipsToBounds(true);
    m_whiteBackView->setBorder(0, Qt::transparent);
}

void PLVBeanShowBaseController::refreshUI_iconImageView() {
    m_iconImageView->setImage(picture("coupon_bean_head"));
    const QSizeF size = pointSize(m_iconImageView->image());
    // A picture 200 high starts 50 points above the panel and ends 150 below the panel's top edge.
    // A taller one reaches further up, and the text stays where it is.
    m_iconImageView->setFrame((m_whiteBackView->width() - size.width()) / 2,
                              m_whiteBackView->y() - size.height() + kHeadBottomBelowWhiteTop, size.width(),
                              size.height());
}

void PLVBeanShowBaseController::refreshUI_noIconImageView() {
    // The empty frame still counts: its bottom edge is the panel's top edge, and the first line is
    // placed from there.
    m_iconImageView->setFrame(0, m_whiteBackView->y(), 0, 0);
}

void PLVBeanShowBaseController::refreshUI_firstLineLabel() {
    m_firstLineLabel->setFrame((m_whiteBackView->width() - kCardWidth) / 2, m_iconImageView->bottom() + 16, kCardWidth,
                               kLineHeight);
    m_firstLineLabel->setAlignment(Qt::AlignHCenter);
    m_firstLineLabel->setText(localized("StringCouponCardOffered").arg(beanNumbers));
    m_firstLineLabel->setFont(systemFont(16));
    m_firstLineLabel->setTextColor(color("mainText"));
}

void PLVBeanShowBaseController::refreshUI_firstLineSuccessLabel() {
    // Has to go first, as it sets a text of its own along with the frame, font and colour.
    refreshUI_firstLineLabel();
    m_firstLineLabel->setText(localized("StringCouponCardClaimed"));
}

void PLVBeanShowBaseController::refreshUI_firstLineGivenLabel() {
    refreshUI_firstLineLabel();
    m_firstLineLabel->setText(localized("StringCouponCardGiven").arg(beanSum));
}

void PLVBeanShowBaseController::refreshUI_secondLineGivenLabel() {
    m_secondLineLabel->setHidden(false);
    // One label across the whole card takes the place of the pair, so the sum must go;
    // refreshUI_secondLineLabel shows it again.
    m_secondLineSumLabel->setHidden(true);
    m_secondLineLabel->setFrame((m_whiteBackView->width() - kCardWidth) / 2, m_firstLineLabel->bottom() + 2, kCardWidth,
                                kLineHeight);
    m_secondLineLabel->setAlignment(Qt::AlignHCenter);
    m_secondLineLabel->setText(localized("StringCouponCardEnjoy"));
    m_secondLineLabel->setFont(systemFont(14));
    m_secondLineLabel->setTextColor(color("mainText"));
}

void PLVBeanShowBaseController::refreshUI_secondLineLabel(qint64 sum) {
    // The word for "worth" and the sum are centred together, the sum starting where the word ends.
    const QFontMetricsF metrics(systemFont(14));
    const QString word = localized("StringCouponCardWorth");
    const QString sumText = localized("StringCouponCardBeans").arg(sum);
    const double wordWidth = metrics.horizontalAdvance(word);
    const double gap = (m_whiteBackView->width() - (wordWidth + metrics.horizontalAdvance(sumText))) / 2;
    const double top = m_firstLineLabel->bottom() + 2;

    // In a panel 300 wide, a word of 40 and a sum of 60 give a gap of 100: the word's label runs
    // from 90 to 140, and the sum starts at 140. The 10 extra points lie on the left, and the
    // right alignment keeps the word next to the sum.
    m_secondLineLabel->setFrame(gap - 10, top, wordWidth + 10, kLineHeight);
    m_secondLineLabel->setAlignment(Qt::AlignRight);
    m_secondLineLabel->setText(word);
    m_secondLineLabel->setFont(systemFont(14));
    m_secondLineLabel->setTextColor(color("mainText"));

    m_secondLineSumLabel->setFrame(gap + wordWidth, top, 100, kLineHeight);
    m_secondLineSumLabel->setAlignment(Qt::AlignLeft);
    m_secondLineSumLabel->setText(sumText);
    m_secondLineSumLabel->setFont(systemFont(14));
    m_secondLineSumLabel->setTextColor(color("highLightText"));
    m_secondLineLabel->setHidden(false);
    m_secondLineSumLabel->setHidden(false);
}

// Both buttons get the same frame, so each caller has to show one and hide the other. The second
// line must have been placed before.
void PLVBeanShowBaseController::layOutButton(PLVPopSpringButton* button, const QString& title) {
    button->setFrame((m_whiteBackView->width() - kButtonWidth) / 2, m_secondLineLabel->bottom() + 18, kButtonWidth,
                     kButtonHeight);
    button->setBackgroundColor(color("funcButtonBackground"));
    button->setTitle(title);
    button->setTitleColor(color("funcButtonText"));
    button->setFont(systemFont(16));
    button->setCornerRadius(5);
    button->setClipsToBounds(true);
}

void PLVBeanShowBaseController::refreshUI_grabButton() {
    layOutButton(m_grabButton, localized("StringCouponCardClaim"));
    m_loading->setHidden(true);
    m_loading->stopAnimating();
    m_gotoButton->setHidden(true);
    m_grabButton->setHidden(false);
}

void PLVBeanShowBaseController::refreshUI_grabButtonLoading() {
    layOutButton(m_grabButton, localized("StringCouponCardClaiming"));
    // Flush with the button's right end: 200 - 40 = 160. The 40 points of height fill the button
    // from top to bottom.
    m_loading->setFrame(160, 0, 40, 40);
    m_loading->setHidden(false);
    m_loading->startAnimating();
    m_grabButton->setHidden(false);
    m_gotoButton->setHidden(true);
}

void PLVBeanShowBaseController::refreshUI_gotoButton() {
    layOutButton(m_gotoButton, localized("StringCouponCardUse"));
    m_loading->setHidden(true);
    m_loading->stopAnimating();
    m_grabButton->setHidden(true);
    m_gotoButton->setHidden(false);
}

// Leaves room for whichever button is shown above it: 18 + 40 + 5 = 63 points under the second
// line.
void PLVBeanShowBaseController::refreshUI_cancelButton() {
    m_cancelButton->setFrame((m_whiteBackView->width() - kButtonWidth) / 2,
                             m_secondLineLabel->bottom() + 18 + kButtonHeight + 5, kButtonWidth, kCancelHeight);
    m_cancelButton->setFont(systemFont(12));
    m_cancelButton->setBackgroundColor(Qt::transparent);
    m_cancelButton->setTitle(localized("StringCouponCardDecline"));
    m_cancelButton->setTitleColor(color("cancelButtonTitle"));
}

void PLVBeanShowBaseController::refreshUI_concelButtonClose() {
    m_cancelButton->setTitle(localized("StringCouponCardClose"));
}

// --- Showing and hiding ---

void PLVBeanShowBaseController::putOnScreen(View* host) {
    // Masks of an earlier hide may still be fading out and will be discarded after that, so each
    // show gets a pair of its own.
    makeMasks();
    refreshUI_maskView();
    refreshUI_maskViewBelowView();
    // A card that is not on the screen then stays without a superview, by which the callers notice
    // that there is nothing to animate.
    if (!host)
        return;
    // From the bottom up: the dimming, the blur layer, the card.
    for (View* layer : std::initializer_list<View*>{m_maskViewBelowView, m_maskView, m_allBackView}) {
        host->addSubview(layer);
        layer->arriveUnasked();
    }
    m_maskViewBelowView->setAlpha(0);
    m_maskView->setAlpha(0);
    animate(kMaskFade, [this] {
        m_maskViewBelowView->setAlpha(1);
        m_maskView->setAlpha(1);
    });
    // The card takes no part in the fade; it is opaque from the start and comes in by moving.
    m_allBackView->setAlpha(1);
}

void PLVBeanShowBaseController::animateDropDownShowNotice() {
    putOnScreen(hostView());
    if (!m_allBackView->superview())
        return;
    const double cardX = m_allBackView->x();
    const double cardHeight = m_allBackView->height();
    m_allBackView->removeAllAnimations();
    // With the anchor in the top-left corner, a position is where that corner lies, so it can be
    // worked out from the card's x and height.
    m_allBackView->setAnchorPoint({0, 0});
    m_allBackView->setPosition({cardX, -cardHeight});
    // On a screen 800 high, a card 400 high rests at (800 - 400) / 2 - 20 = 180.
    const double restY = (screenHeight() - cardHeight) / 2 - kRestAboveCentre;
    // The view itself already stands at its resting place, and the spring only plays the way there
    // from above the screen.
    m_allBackView->setPosition({cardX, restY});
    m_allBackView->addAnimation("AniMove", {.property = Property::Position,
                                            .from = QPointF(cardX, -cardHeight),
                                            .to = QPointF(cardX, restY),
                                            .spring = Spring::withFeel({.bounciness = 10, .speed = 12}),
                                            .owner = this,
                                            .completion = [this](bool) {
                                                if (!openStar)
                                                    return;
                                                showStarsAroundCard();
                                                m_allBackView->setAnchorPoint({0.5, 0.5});
                                            }});
}

// This way of showing lays the card over the key window, above every other screen.
void PLVBeanShowBaseController::animateDropDownShowNoticeEffectCAAnimation() {
    putOnScreen(Screen::sharedInstance().keyWindow());
    if (!m_allBackView->superview())
        return;
    const QRectF card = m_allBackView->frame();
    const double restY = (screenHeight() - card.height()) / 2 - kRestAboveCentre;
    m_allBackView->setFrame(card.x(), -card.height(), card.width(), card.height());
    // The callbacks below take copies of this and of restY, since both locals are gone by the time
    // they run.
    const auto moveTo = [this](double y) { m_allBackView->setY(y); };
    // After a delay of 200 ms the card falls for 200 to 30 points below its resting place, rises
    // for 100 to 20 above it and settles for 100, 600 ms in all. With a resting place of 180 it
    // passes 210 and 160. Each step starts in the callback of the one before.
    animate(
        {.duration = 200ms, .delay = 200ms, .curve = Curve::EaseOut}, [&] { moveTo(restY + 30); }, this,
        [this, moveTo, restY](bool) {
            animate(
                {.duration = 100ms, .curve = Curve::EaseOut}, [&] { moveTo(restY - 20); }, this,
                [this, moveTo, restY](bool) {
                    animate(
                        {.duration = 100ms, .curve = Curve::EaseOut}, [&] { moveTo(restY); }, this,
                        [this](bool) {
                            if (openStar)
                                showStarsAroundCard();
                        });
                });
        });
}

void PLVBeanShowBaseController::showStarsAroundCard() {
    // The mask may be gone already, as hide discards it and this is also called from animation
    // callbacks.
    if (!m_maskView)
        return;
    const QRectF card = m_allBackView->frame();
    // A card at (40, 180) of 300 by 400 gives the stars an area at (20, 230) of 300 by 350:
    // shifted 20 to the left, starting 50 lower and ending level with the card.
    StartViewController().addStarAndShow(m_maskView, {card.x() - 20, card.y() + 50, card.width(), card.height() - 50});
}

void PLVBeanShowBaseController::hide() {
    if (!isShow())
        return;
    // The callback works on these copies, not on the members: a new show may have put its own
    // masks into the members before the fade ends, and those must stay.
    QPointer<View> below = m_maskViewBelowView;
    QPointer<BlurView> blur = m_maskView;
    animate(
        kHideTime,
        [&] {
            below->setAlpha(0);
            blur->setAlpha(0);
        },
        below,
        [below, blur](bool) {
            if (below)
                below->discard();
            if (blur)
                blur->discard();
        });
    QPointer<View> card = m_allBackView;
    // A drop that is still running would go on driving the position against the fall.
    card->removeAllAnimations();
    // The card falls from where it is pinned: its centre after a show with stars, its top-left corner after one
    // without, about which it then turns.
    const double pinnedX = card->position().x();
    animate(
        {.duration = kHideTime, .curve = Curve::EaseIn},
        [&] {
            // On a screen 800 high, a card 400 high goes to y 1000. Pinned by its centre, it then
            // has its top edge at 800, just below the screen, not counting the turn.
            card->setPosition({pinnedX, screenHeight() + card->height() / 2});
            card->setRotation(kCardTurn);
        },
        card,
        [card, self = QPointer(this)](bool) {
            if (!card)
                return;
            // An owner that let the card go during its fall leaves nobody to show it again.
            if (!self)
                return card->discard();
            // The card is kept for the next show, so the turn has to come off again or it would
            // drop in askew.
            card->removeFromSuperview();
            card->setTransform({});
        });
}

// Stays true while the card falls, since it leaves its superview only when the fall has ended.
bool PLVBeanShowBaseController::isShow() const {
    return m_allBackView && m_allBackView->superview();
}

// Discards whatever lies on the blur layer, so nothing that has to last should be put there.
void PLVBeanShowBaseController::remove_star() {
    if (m_maskView)
        m_maskView->discardSubviews();
}

void PLVBeanShowBaseController::init_star() {
    if (m_maskView && m_allBackView)
        showStarsAroundCard();
}

// Clearing first keeps a second set of stars from piling up on the one already there.
void PLVBeanShowBaseController::enterForground() {
    remove_star();
    init_star();
}

} // namespace pelio
