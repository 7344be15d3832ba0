/*
 * Sizes a bubble to its text and anchors it at the tip of its arrow, so that it grows out of and
 * shrinks back into the place it points at. Each constructor settles text and direction by type
 * before laying out the parts, since the layout depends on both. showPopView starts the pop and
 * the optional timer; hidePopView, called by that timer or from outside, ends with the bubble
 * taking itself out of the scene.
 */
#include "Modules/SignIn/Game/PLVCocosSigninPopView.h"

#include "Modules/SignIn/Game/SignInFonts.h"
#include "Platform/System/Resources.h"
#include "Platform/Ui/Scene/Director.h"

#include <algorithm>

namespace pelio {

using namespace scene;

namespace {

constexpr double kPopSeconds = 1.2;
constexpr Duration kAutoHide = 5s;
const QColor kInk(0x42, 0x4d, 0x51);
const QColor kBeans(0xab, 0xc6, 0x50);
constexpr double kBeanLeft = 65;
constexpr double kBeanWidth = 50;
constexpr double kBeanRightMargin = 4;

// The node comes back without a parent; the caller has to add it.
TextNode* label(const QString& text, const QFont& font, QSizeF box, const QColor& color, Qt::Alignment alignment) {
    auto* node = new TextNode(text, font, box, alignment | Qt::AlignTop);
    node->setTextColor(color);
    return node;
}

} // namespace

// The tip is kept for the two tip types; the watering types put their own text in its place.
PLVCocosSigninPopView::PLVCocosSigninPopView(QPointF showPoint, int type, const QString& tip, bool autoHide)
    : m_offsetPoint(showPoint), m_contentText(tip), m_isAutoHide(autoHide), m_popType(type) {
    configWithType();
    configSubviews(m_popDir);
}

PLVCocosSigninPopView::PLVCocosSigninPopView(QPointF showPoint, int type, int wateringCount, int beanCount,
                                             bool autoHide)
    : m_offsetPoint(showPoint), m_wateringCount(wateringCount), m_beanCount(beanCount), m_isAutoHide(autoHide),
      m_popType(type) {
    configWithType();
    configSubviews(m_popDir);
}

PLVCocosSigninPopView::PLVCocosSigninPopView(QPointF showPoint, int type, int wateringCount, int beanCount,
                                             const QString& prizeName, bool autoHide)
    : m_offsetPoint(showPoint), m_priceName(prizeName), m_wateringCount(wateringCount), m_beanCount(beanCount),
      m_isAutoHide(autoHide), m_popType(type) {
    configWithType();
    configSubviews(m_popDir);
}

// For the watering types this text is never displayed: configSubviews only measures it to get the
// panel's height. An unknown type keeps the default direction.
void PLVCocosSigninPopView::configWithType() {
    switch (m_popType) {
    case WateringBeans:
        m_contentText = localized("StringSigninWateringGetBeans");
        m_popDir = Above;
        break;
    case WateringBeansPrize:
        m_contentText = localized("StringSigninWateringGetBeansPrice");
        m_popDir = Above;
        break;
    case TipAbove:
        m_popDir = Above;
        break;
    case TipBelow:
        m_popDir = Below;
        break;
    default:
        break;
    }
}

void PLVCocosSigninPopView::configSubviews(int direction) {
    const QFont font = signInDisplayFont(15);
    const double textHeight = std::min(300.0, std::ceil(TextNode::measuredHeight(m_contentText, font, kTextWidth)));
    m_panelHeight = textHeight + 30;
    // Puts the anchor on the arrow's tip. In a panel 60 points high it is 3 / 60 = 0.05 for a
    // bubble above its point and 0.95 for one below.
    const double anchorY = m_popDir == Above ? kArrowDistance / m_panelHeight : 1 - kArrowDistance / m_panelHeight;
    setContentSize({kPanelWidth, m_panelHeight});
    setAnchorPoint({m_arrowOffset / kPanelWidth, anchorY});
    // The point is measured down from the top, the scene up from the bottom: y 100 in a 568-point
    // window becomes 468.
    setPosition(m_offsetPoint.x(), Director::shared().winSize().height() - m_offsetPoint.y());

    const QString background = direction == Below ? "calendar_prize_popup_bubble_down" : "calendar_prize_popup_bubble";
    addPanel(background);

    const QSizeF box(kTextWidth, textHeight + 1);
    if (m_popType == WateringBeans || m_popType == WateringBeansPrize) {
        // Only a count of exactly 1 takes the singular text; 0 takes the plural.
        m_contentLabel =
            add(label(localized(m_wateringCount == 1 ? "StringSigninBubbleWateringsOne" : "StringSigninBubbleWaterings")
                          .arg(m_wateringCount),
                      font, box, kInk, Qt::AlignLeft),
                10);
        showBeanLabel(font);
    } else if (m_popType == TipAbove || m_popType == TipBelow) {
        m_contentLabel = add(label(m_contentText, font, box, kInk, Qt::AlignHCenter), 10);
    }
    if (m_contentLabel)
        m_contentLabel->setPosition(66.5, m_contentLabel->height() / 2 + 14);
    // The prize takes the lowest line at 21, which is why showBeanLabel moves the beans up to 37
    // for this type.
    if (m_popType == WateringBeansPrize) {
        auto* plus = add(label("+", font, {20, 15}, kInk, Qt::AlignLeft), 28);
        plus->setAnchorPoint({0, 0.5});
        plus->setPosition(22, 21);
        auto* prize = add(label(m_priceName, font, {kPanelWidth - 32, 20}, kBeans, Qt::AlignLeft), 29);
        prize->setAnchorPoint({0, 0.5});
        prize->setPosition(32, 21);
    }
}

// Also swaps the picture later on: at z 3 a new panel still lies behind the labels, which start at
// 10.
void PLVCocosSigninPopView::addPanel(const QString& background) {
    if (m_panel)
        m_panel->removeFromParent();
    m_panel = add(new NineSlice(TextureCache::shared().image(background), 0.3, 0.5, 0.25, 0.25), 3);
    m_panel->setAnchorPoint({0, 0});
    m_panel->setContentSize({kPanelWidth, m_panelHeight});
}

void PLVCocosSigninPopView::hangToTheRight() {
    if (m_popDir != Below || m_arrowOffset == kNearArrowOffset)
        return;
    // The position stays, so the tip does too; only the panel moves, by 96 - 45 = 51 points to the
    // right.
    m_arrowOffset = kNearArrowOffset;
    setAnchorPoint({m_arrowOffset / kPanelWidth, anchorPoint().y()});
    addPanel("calendar_prize_popup_bubble_down_near");
}

void PLVCocosSigninPopView::showBeanLabel(const QFont& font) {
    // The amount stays on one line: it may run on towards the panel's right edge, and only then shrinks.
    const QString amount = localized("StringSigninBubbleBeans").arg(m_beanCount);
    // With the present constants this gives 123 - 65 - 4 = 54 points.
    const double width = std::max(kBeanWidth, kPanelWidth - kBeanLeft - kBeanRightMargin);
    auto* beans = add(label(amount, font, {width, 20}, kBeans, Qt::AlignLeft), 20);
    beans->setAnchorPoint({0, 0.5});
    beans->setPosition(kBeanLeft, m_popType == WateringBeansPrize ? 37 : 21);
}

void PLVCocosSigninPopView::showPopView() {
    stopAllActions();
    setScale(0);
    runAction(elasticOut(scaleTo(kPopSeconds, 1)));
    // Showing the bubble again restarts the spring but not a countdown already running.
    if (m_isAutoHide && !m_timer.isActive())
        m_timer = every(kAutoHide, this, [this] {
            // The timer repeats, so it is cancelled on its first tick.
            m_timer.cancel();
            hidePopView();
        });
}

void PLVCocosSigninPopView::hidePopView() {
    m_timer.cancel();
    // The flag is never reset: further calls return here, and the shrinking and removal are
    // started once.
    if (std::exchange(m_hiding, true))
        return;
    stopAllActions();
    runAction(sequence(scaleTo(0.04, 0.01), call([this] { removeFromParent(); })));
}

} // namespace pelio
