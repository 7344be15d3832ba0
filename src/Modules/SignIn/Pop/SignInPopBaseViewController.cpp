/*
 * Provides the card that the sign-in pop-ups share: its views, the building blocks for its
 * content, and the way it comes and goes. loadView() makes cover and card and then calls
 * initContentInMainView(), where a subclass can place its pieces and fit the height. Showing
 * attaches the controller to a parent and starts the animation. Buttons with an action pass
 * through actAndDismiss(), the close button goes directly to dismissPopUp(), and both ways lead to
 * removeAndNotify() after the closing animation. The flag m_dismissing keeps a second tap from
 * repeating this.
 */
#include "Modules/SignIn/Pop/SignInPopBaseViewController.h"

#include "Platform/Ui/Animation.h"
#include "Platform/Ui/Button.h"
#include "Platform/Ui/Colors.h"
#include "Platform/Ui/ImageView.h"
#include "Platform/Ui/Label.h"
#include "Platform/Ui/Pictures.h"
#include "Platform/Ui/Screen.h"
#include "Shared/Navigator.h"

#include <algorithm>

namespace pelio {
namespace {

constexpr const char* kScaleKey = "alertViewScale";
constexpr Duration kShowFade = 320ms;
constexpr Duration kDismissDuration = 200ms;
constexpr double kCoverAlpha = 0.7;
constexpr QSizeF kTopBackgroundSize(108, 104);
constexpr double kTopIconSide = 65;
constexpr double kTopIconCentreY = 24;
constexpr QSizeF kButtonSize(180, 37);
constexpr QSizeF kSmallButtonSize(105, 37);
constexpr double kButtonGap = 21;
constexpr double kCloseSide = 40;
// From the card's right edge to a little left of the close icon, which sits in the middle of its button.
constexpr double kCloseIconClearance = 36;

QFont titleFont() {
    return namedFont("FZMiaoWuS-R-GB", 20);
}

// Turns character ranges into coloured runs. In a text of 9 characters, a range from 8 with length
// 2 gets start 8 and end 9, so one character is coloured; a range wholly outside ends up empty and
// is dropped.
QList<TextRun> highlightRuns(const QString& text, const QList<TextRange>& ranges) {
    QList<TextRun> runs;
    for (const TextRange& range : ranges) {
        // A range beyond the text is cut to it.
        const qsizetype start = std::clamp<qsizetype>(range.location, 0, text.size());
        const qsizetype end = std::clamp<qsizetype>(range.location + range.length, start, text.size());
        if (end > start)
            runs.append(
                {.start = start, .length = end - start, .color = SignInPopBaseViewController::highLightColor()});
    }
    return runs;
}

} // namespace

// The screen size is taken once, here; the layout and both centring methods go on using it.
SignInPopBaseViewController::SignInPopBaseViewController()
    : m_screenWidth(screenBounds().width()), m_screenHeight(screenBounds().height()) {}

QColor SignInPopBaseViewController::titleColor() {
    return colorWithHex(0x472e1e);
}

QColor SignInPopBaseViewController::textColor() {
    return colorWithHex(0x726056);
}

QColor SignInPopBaseViewController::highLightColor() {
    return colorWithHex(0x95b332);
}

void SignInPopBaseViewController::loadView() {
    auto* root = new View(QRectF(0, 0, m_screenWidth, m_screenHeight));
    root->setName("signIn.pop");
    setView(root);

    m_coverView = root->add<View>(QRectF(0, 0, m_screenWidth, m_screenHeight));
    m_coverView->setBackgroundColor(colorWithHex(0x000000, 0));
    // The cover catches taps, which do nothing.
    m_coverView->setUserInteractionEnabled(true);

    // Leaves at least 15 on each side: on a screen 320 wide the card is at most 290.
    const double width = kCardWidth < m_screenWidth - 30 ? kCardWidth : m_screenWidth - 30;
    m_mainWindow =
        root->add<View>(QRectF((m_screenWidth - width) / 2, (m_screenHeight - kCardHeight) / 2, width, kCardHeight));
    m_mainWindow->setName("signIn.pop.card");
    m_mainWindow->setBackgroundColor(colorWithHex(0x6d6461));
    m_mainWindow->setCornerRadius(6);
    m_contentView = m_mainWindow->add<View>(
        QRectF(kHoriPadding, kHoriPadding, width - 2 * kHoriPadding, kCardHeight - 2 * kHoriPadding));
    m_contentView->setBackgroundColor(colorWithHex(0xeadfd8));
    m_contentView->setCornerRadius(3);
    m_mainWindow->add<ImageView>(QRectF(0, 0, 60, 38), picture("calendar_prize_popup_leaf"));

    // Called last, because the content methods use the views made above.
    initContentInMainView();
}

// Call this before initTitle(), which looks for the button to decide whether the title must be
// narrower.
void SignInPopBaseViewController::initCloseButton() {
    m_closeButton = m_contentView->add<Button>(QRectF(m_contentView->width() - kCloseSide, 0, kCloseSide, kCloseSide));
    m_closeButton->setName("signIn.pop.close");
    m_closeButton->setImage(picture("calendar_prize_popup_close"));
    m_closeButton->onClick([this] { dismissPopUp(); });
}

// Hands back a view that the caller has to add. Centred at y = 24 and 104 high, it begins at 24 -
// 52 = -28 and so rises above the card's top edge.
ImageView* SignInPopBaseViewController::addTopBGImage(const QImage& image) const {
    auto* background = new ImageView(QRectF(QPointF(), kTopBackgroundSize), image);
    background->setCenter(QPointF(m_mainWindow->width() / 2, kTopIconCentreY));
    return background;
}

void SignInPopBaseViewController::initTopIcon(const QImage& image, const QString& url) {
    // The views are built on the first call only; a later call just changes the picture. A url, if
    // given, wins over the image.
    if (!m_topIcon) {
        ImageView* background = addTopBGImage(picture("calendar_prize_popup_prize_backgroundimage"));
        m_mainWindow->addSubview(background);
        m_topIcon = background->add<ImageView>(QRectF((kTopBackgroundSize.width() - kTopIconSide) / 2,
                                                      (kTopBackgroundSize.height() - kTopIconSide) / 2, kTopIconSide,
                                                      kTopIconSide));
        m_topIcon->setName("signIn.pop.icon");
        m_topIcon->setContentMode(ContentMode::AspectFit);
    }
    if (!url.isEmpty())
        m_topIcon->setImageUrl(url);
    else
        m_topIcon->setImage(image);
}

// Measures the title, shrinks the label to the text and centres it, so that callers can place the
// next piece by titleLabel()->bottom().
void SignInPopBaseViewController::initTitle(double top, const QString& title, const QList<TextRange>& ranges) {
    const auto fitted = [this](double margin) { return m_contentView->width() - 2 * margin; };
    m_titleLabel =
        m_contentView->add<Label>(QRectF(kTextMargin, top, fitted(kTextMargin), m_contentView->height() - top));
    m_titleLabel->setName("signIn.pop.title");
    m_titleLabel->setFont(titleFont());
    m_titleLabel->setTextColor(titleColor());
    m_titleLabel->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_titleLabel->setNumberOfLines(0);
    m_titleLabel->setText(title, highlightRuns(title, ranges));
    double width = fitted(kTextMargin);
    QSizeF size = m_titleLabel->sizeThatFits(QSizeF(width, kUnbounded));
    // A centred title wide enough to run under the close icon is fitted narrower, on both sides alike.
    if (m_closeButton && m_closeButton->bottom() > top && size.width() > fitted(kCloseIconClearance)) {
        // A title at 24 starts above the button's bottom at 40, so the check can apply; in a
        // content 250 wide it then gets 250 - 72 = 178. A title that begins at 40 or lower keeps
        // the full width.
        width = fitted(kCloseIconClearance);
        size = m_titleLabel->sizeThatFits(QSizeF(width, kUnbounded));
    }
    m_titleLabel->setSize(QSizeF(std::min(size.width(), width), size.height()));
    m_titleLabel->setCenterX(m_contentView->width() / 2);
}

// Makes and sizes the label but neither adds nor registers it, so a card can hold several; the
// caller adds it and takes its bottom for what follows.
Label* SignInPopBaseViewController::initMessage(const QString& text, double top, const QColor& color,
                                                SignInPopMsgAlign align, const QList<TextRange>& ranges) {
    const double width = m_contentView->width() - 2 * kTextMargin;
    auto* label = new Label(QRectF(kTextMargin, top, width, m_contentView->height() - top));
    label->setFont(appFont(14));
    label->setTextColor(color);
    label->setAlignment((align == SignInPopMsgAlign::Center ? Qt::AlignHCenter : Qt::AlignLeft) | Qt::AlignTop);
    label->setNumberOfLines(0);
    label->setText(text, highlightRuns(text, ranges));
    const QSizeF size = label->sizeThatFits(QSizeF(width, kUnbounded));
    label->setSize(QSizeF(std::min(size.width(), width), size.height()));
    // A Left text keeps its x at the margin, so several of them line up; otherwise the shrunken
    // label is centred.
    if (align != SignInPopMsgAlign::Left)
        label->setCenterX(m_contentView->width() / 2);
    return label;
}

// Makes a button without adding it. With an action, a tap runs it and then dismisses the card;
// primary picks the yellow background and the grass in the lower right corner.
Button* SignInPopBaseViewController::makeActionButton(const QRectF& frame, const QString& title,
                                                      std::function<void()> action, bool primary, const QImage& mark) {
    auto* button = new Button(frame);
    button->setBackgroundImage(
        picture(primary ? "calendar_prize_popup_actionbuttion_yellow" : "calendar_prize_popup_actionbuttion_gray"));
    // The title keeps the button's own colour; both backgrounds are drawn dark enough for it.
    button->setTitle(title);
    button->setFont(appFont(14));
    // Without an action the caller decides what a tap does.
    if (action)
        button->onClick([this, action = std::move(action)] { actAndDismiss(action); });
    if (primary)
        button->add<ImageView>(QRectF(frame.width() - 24, frame.height() - 20, 24, 20),
                               picture("calendar_prize_popup_grass"));
    if (!mark.isNull())
        button->add<ImageView>(QRectF(10, (frame.height() - 14) / 2, 14, 14), mark);
    return button;
}

void SignInPopBaseViewController::initActionButton(double top, const QString& title, std::function<void()> action,
                                                   const QImage& mark) {
    const QRectF frame((m_contentView->width() - kButtonSize.width()) / 2, top, kButtonSize.width(),
                       kButtonSize.height());
    // Callers place the next piece by this button's bottom, so it is kept as a member.
    m_actionButton = makeActionButton(frame, title, std::move(action), true, mark);
    m_actionButton->setName("signIn.pop.action");
    m_contentView->addSubview(m_actionButton);
}

void SignInPopBaseViewController::initTwoActionButtons(double top, const QString& title, std::function<void()> action,
                                                       const QString& title2, std::function<void()> action2) {
    // The pair takes 2 * 105 + 21 = 231, so a content width of 251 leaves 10 on each side. The
    // right button is the primary one.
    const double left = (m_contentView->width() - 2 * kSmallButtonSize.width() - kButtonGap) / 2;
    m_actionButton = makeActionButton(QRectF(QPointF(left, top), kSmallButtonSize), title, std::move(action), false);
    m_actionButton->setName("signIn.pop.action");
    m_actionButton2 =
        makeActionButton(QRectF(QPointF(left + kSmallButtonSize.width() + kButtonGap, top), kSmallButtonSize), title2,
                         std::move(action2), true);
    m_actionButton2->setName("signIn.pop.action2");
    m_contentView->addSubview(m_actionButton);
    m_contentView->addSubview(m_actionButton2);
}

// The card is resized before the content is centred in it, since that centre comes from the card's
// new height. The card also goes back to the middle of the screen, so a shift of its own must come
// afterwards.
void SignInPopBaseViewController::updateContentHeight(double height) {
    m_contentView->setHeight(height);
    m_mainWindow->setHeight(height + 2 * kHoriPadding);
    m_mainWindow->setCenterY(m_screenHeight / 2);
    m_contentView->setCenterY(m_mainWindow->height() / 2);
}

// Pieces already placed aren't laid out again here, so the width has to be set before anything is
// measured by it.
void SignInPopBaseViewController::updateContentWidth(double width) {
    m_contentView->setWidth(width);
    m_mainWindow->setWidth(width + 2 * kHoriPadding);
    m_mainWindow->setCenterX(m_screenWidth / 2);
    m_contentView->setCenterX(m_mainWindow->width() / 2);
}

void SignInPopBaseViewController::showPopUp() {
    // Without a root controller nothing is shown, and no block is told.
    if (ViewController* root = port<Navigator>().rootViewController())
        showPopUpOnViewController(root);
}

void SignInPopBaseViewController::showPopUpOnViewController(ViewController* parent) {
    parent->addChild(this);
    // The view has to be loaded by the time showAnimation() runs, which relies on the card that
    // loadView() makes.
    parent->view()->addSubview(view());
    view()->arriveUnasked();
    showAnimation();
}

void SignInPopBaseViewController::showAnimation() {
    m_mainWindow->setHidden(false);
    m_mainWindow->removeAllAnimations();
    // The starting velocity makes a card already at scale 1 swing out before it settles there.
    m_mainWindow->addAnimation(
        kScaleKey,
        {.property = Property::Scale, .to = 1, .spring = Spring::withFeel({.bounciness = 18}), .velocity = 3});
    view()->setBackgroundColor(Qt::transparent);
    if (m_coverView)
        animate(
            kShowFade, [this] { m_coverView->setBackgroundColor(colorWithHex(0x000000, kCoverAlpha)); }, this);
}

// The action runs before the dismissal and so before closeBlock. If it closes the card itself, the
// call at the end finds m_dismissing set and returns.
void SignInPopBaseViewController::actAndDismiss(const std::function<void()>& action) {
    if (m_dismissing)
        return;
    if (action)
        action();
    dismissPopUp();
}

void SignInPopBaseViewController::dismissPopUp() {
    if (m_dismissing)
        return;
    // Set before closeBlock runs, so a block that calls dismissPopUp() again comes back at once.
    m_dismissing = true;
    // A card that was never loaded isn't made to build its view just for closing.
    if (isViewLoaded())
        view()->setUserInteractionEnabled(false);
    if (closeBlock)
        closeBlock();
    dismissAnimation([this] { removeAndNotify(); });
}

// A subclass may replace the motion but must still run the completion, which is what takes the
// card off its parent.
void SignInPopBaseViewController::dismissAnimation(std::function<void()> completion) {
    if (!m_mainWindow)
        return;
    // Ends a show spring that is still running, so that it doesn't pull against the shrinking.
    m_mainWindow->removeAllAnimations();
    m_mainWindow->addAnimation(kScaleKey,
                               {.property = Property::Scale, .from = 1, .to = 0.9, .duration = kDismissDuration});
    if (m_coverView)
        animate(
            kDismissDuration, [this] { m_coverView->setBackgroundColor(colorWithHex(0x000000, 0)); }, this);
    after(kDismissDuration, this, std::move(completion));
}

void SignInPopBaseViewController::removeAndNotify() {
    // The controller is deleted on a later turn, after the notification.
    removeFromParent();
    // Posted after the removal, so a listener finds the card already off its parent.
    kSignInPopShareWindowNotification.post();
}

} // namespace pelio
