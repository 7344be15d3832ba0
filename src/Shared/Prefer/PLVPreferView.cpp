/*
 * Draws a round tile, a picture over a name, that a tap chooses or lets go. On a choice the tile
 * dips, a green disc (m_maskShowView) floods it, and a ring (m_maskHideView) then replaces the
 * disc and thins to the mark of a chosen tile while a ripple fades outside. Letting go thins and
 * whitens that ring until it is removed. m_isSelected changes and the delegate is called after the
 * first dip, not at the tap itself.
 */
#include "Shared/Prefer/PLVPreferView.h"

#include "Platform/Ui/Button.h"
#include "Platform/Ui/Colors.h"
#include "Platform/Ui/Fonts.h"
#include "Platform/Ui/ImageView.h"
#include "Platform/Ui/Label.h"
#include "Platform/Ui/Pictures.h"

#include <algorithm>
#include <cmath>

namespace pelio {
namespace {

constexpr double kSide = 100;
constexpr double kRingWidth = 4;
constexpr double kPictureToName = 6;
constexpr double kNameSize = 12;
constexpr double kSmallestNameSize = 9;
constexpr double kNameStep = 0.5;
constexpr double kNameToRing = 2;
constexpr Duration kDip = 80ms;
constexpr Duration kSwell = 160ms;
constexpr Duration kSettle = 133ms; // two fifteenths of a second
constexpr Duration kRipple = 320ms;
constexpr Duration kLetGo = 80ms;
// 80 + 160 + 133 = 373 ms, which puts the inner key times of the selection at 80 / 373 = 0.21 and
// 240 / 373 = 0.64.
constexpr Duration kSelection = kDip + kSwell + kSettle;

double share(Duration part, Duration whole) {
    return toSeconds(part) / toSeconds(whole);
}

const QColor kGreen = RGBColorFromHexString(u"#00c98d");
const QColor kWhite = RGBColorFromHexString(u"#ffffff");

// The tile's own animations never keep it from being tapped again: a tap restarts them.
Timing tileTiming(Duration duration, Duration delay = 0ms, Curve curve = Curve::EaseInOut) {
    return {.duration = duration, .delay = delay, .curve = curve, .allowsTouches = true};
}

QColor mixed(const QColor& from, const QColor& to, double progress) {
    const auto channel = [&](float a, float b) { return a + (b - a) * progress; };
    return QColor::fromRgbF(channel(from.redF(), to.redF()), channel(from.greenF(), to.greenF()),
                            channel(from.blueF(), to.blueF()), channel(from.alphaF(), to.alphaF()));
}

} // namespace

PLVPreferView::PLVPreferView(double scale, const QVariantMap& info)
    : PLVUIView(QRectF(0, 0, kSide * scale, kSide * scale)), m_collumId(info["cid"].toString()), m_vScale(scale),
      m_info(info) {
    configViews();
}

void PLVPreferView::configViews() {
    const double w = width();
    const double h = height();
    setCornerRadius(h / 2);
    setClipsToBounds(true);
    setBorder(2, RGBColorFromHexString(u"#ffffff", 0.1));

    m_contentButton = add<Button>(bounds());
    const QString imageName = m_info["imageName"].toString();
    m_contentButton->setImage(picture(imageName), ControlState::Normal);
    for (const ControlState state : {ControlState::Selected, ControlState::SelectedHighlighted}) {
        m_contentButton->setImage(picture(appendSelectedSuffix(imageName)), state);
        m_contentButton->setTitleColor(kGreen, state);
    }
    m_contentButton->setTitle(m_info["name"].toString());
    m_contentButton->setTitleColor(kWhite);
    m_contentButton->setDimsWhenHighlighted(false);
    m_contentButton->setFont(appFont(kNameSize));

    // The picture above the name, the pair centred in the tile. The name's lower corners lie where the circle is
    // narrower than at its middle: a long name shrinks until it clears the ring that a chosen tile wears.
    const QSizeF image = m_contentButton->image().deviceIndependentSize();
    // Gives the circle's width at the name's lower edge, less ring and gap on both sides. In a
    // tile 100 wide, a picture 30 high and a name 14 high reach (30 + 6 + 14) / 2 = 25 below the
    // middle; half the chord there is 43.3, which leaves 2 * (43.3 - 4 - 2) = 74.6. For a pair
    // taller than the tile, max keeps the root valid and the room comes out negative.
    const auto roomAt = [&](const QSizeF& name) {
        const double radius = w / 2;
        const double below = (image.height() + kPictureToName + name.height()) / 2;
        return 2 * (std::sqrt(std::max(0.0, radius * radius - below * below)) - kRingWidth - kNameToRing);
    };
    QSizeF title = m_contentButton->titleLabel()->sizeThatFits({w, h});
    // Tries 11.5 down to 9 in half points and measures again each time, as a smaller name is also
    // less high and gains room. At 9 it stops, even if the name is still too wide.
    for (double size = kNameSize - kNameStep; title.width() > roomAt(title) && size >= kSmallestNameSize;
         size -= kNameStep) {
        m_contentButton->setFont(appFont(size));
        title = m_contentButton->titleLabel()->sizeThatFits({w, h});
    }
    m_contentButton->setImageInsets(QMarginsF(0, -kPictureToName - title.height(), -title.width(), 0));
    m_contentButton->setTitleInsets(QMarginsF(-image.width(), 0, 0, -kPictureToName - image.height()));
    m_contentButton->onClick([this] { click(); });

    addSubview(makeMaskShowView());
}

View* PLVPreferView::makeMaskShowView() {
    if (!m_maskShowView) {
        m_maskShowView = new View(bounds());
        m_maskShowView->setBackgroundColor(kGreen);
        m_maskShowView->setCornerRadius(width() / 2);
        m_maskShowView->setClipsToBounds(true);
        m_maskShowView->setUserInteractionEnabled(false);
    }
    m_maskShowView->setScale(0.01);
    m_maskShowView->setCenter(bounds().center());
    return m_maskShowView;
}

View* PLVPreferView::makeRing(double borderWidth) {
    auto* ring = new View(bounds());
    ring->setBorder(borderWidth, kGreen);
    ring->setCornerRadius(width() / 2);
    ring->setClipsToBounds(true);
    ring->setUserInteractionEnabled(false);
    return ring;
}

// The flag flips 80 ms after a tap, so a second tap within that time takes the same branch as the
// first and restarts the sequence instead of reversing it.
void PLVPreferView::click() {
    if (m_isSelected)
        unSelectedMethod();
    else
        selectedMethond();
}

void PLVPreferView::selectedMethond() {
    // The disc leaves the tile at the end of a flood and may be deleted after a tile is let go; in
    // both cases a disc shrunk to a dot is put on top again.
    if (!m_maskShowView || !m_maskShowView->superview())
        addSubview(makeMaskShowView());
    // The tile dips, swells while the green floods it, and settles at its own size. Each step of an earlier
    // sequence still runs, as a restarted sequence would have it.
    removeAllAnimations();
    addAnimation("select", {.property = Property::Scale,
                            .values = {1, 0.94, 1.2, 1},
                            .keyTimes = {0, share(kDip, kSelection), share(kDip + kSwell, kSelection), 1},
                            .duration = kSelection,
                            .keyCurves = {Curve::EaseInOut, Curve::EaseOut, Curve::EaseOut}});
    // The picture changes just as the flood starts, after the same 80 ms; the ripple follows at
    // 240 ms, when the flood is due to end.
    after(kDip, this, [this] { delegateSelected(); });
    after(kDip + kSwell, this, [this] { rippleAnimation(); });
    m_maskShowView->addAnimation("flood", {.property = Property::Scale,
                                           .from = 0.01,
                                           .to = 1,
                                           .duration = kSwell,
                                           .delay = kDip,
                                           .curve = Curve::EaseOut,
                                           .owner = this,
                                           .completion = [this](bool finished) {
                                               if (finished)
                                                   hideMaskAnimation();
                                           }});
}

void PLVPreferView::rippleAnimation() {
    if (!m_rippleImageView) {
        m_rippleImageView = new ImageView(bounds(), picture("preferSelect_ ripple"));
        m_rippleImageView->setUserInteractionEnabled(false);
    }
    addSubview(m_rippleImageView);
    bringSubviewToFront(m_rippleImageView);
    // The flood ends at the same moment and leaves its ring above the ripple, whichever of the two came first.
    if (m_maskHideView && m_maskHideView->superview())
        bringSubviewToFront(m_maskHideView);
    setClipsToBounds(false); // the ripple spreads beyond the tile
    m_rippleImageView->setAlpha(1);
    m_rippleImageView->setScale(1);
    animate(tileTiming(kRipple), [this] { m_rippleImageView->setAlpha(0); });
    m_rippleImageView->addAnimation(
        "scale100To122",
        {.property = Property::Scale, .from = 1, .to = 1.22, .duration = kRipple, .curve = Curve::EaseOut});
}

// In a tile 100 wide the new ring starts with a border of 50, which fills it completely, so its
// exchange for the full-size disc does not show; the border then goes from 50 to 4.
void PLVPreferView::hideMaskAnimation() {
    if (m_maskShowView) {
        m_maskShowView->setScale(1);
        m_maskShowView->setCenter(bounds().center());
        m_maskShowView->removeFromSuperview();
    }
    dropRing();
    // A disc drawn by its border, which then thins to a ring around the picture.
    m_maskHideView = makeRing(width() / 2);
    addSubview(m_maskHideView);
    animateRingBorder(kRingWidth, kSettle, 0ms, {});
}

void PLVPreferView::unSelectedMethod() {
    removeAllAnimations();
    addAnimation("letGo", {.property = Property::Scale,
                           .values = {1, 0.94, 1},
                           .duration = kDip + kLetGo,
                           .keyCurves = {Curve::EaseInOut, Curve::EaseOut}});
    after(kDip, this, [this] { delegateUnSelectd(); });
    // The border goes from its present width to 1 between 80 and 160 ms, and the colour fades over
    // the same span. Whichever finishes first drops the ring and stops the other, so the disc may
    // or may not be deleted; selectedMethond copes with both.
    animateRingBorder(1, kLetGo, kDip, [this] { dropRing(); });
    unSelectedColorAnim();
}

void PLVPreferView::unSelectedColorAnim() {
    m_colorDelay = after(kLetGo, this, [this] {
        if (!m_maskHideView)
            return;
        const QColor from = m_maskHideView->borderColor();
        m_ringColor.start(
            tileTiming(kLetGo),
            [this, from](double progress) {
                if (m_maskHideView)
                    m_maskHideView->setBorderColor(mixed(from, kWhite, progress));
            },
            [this] {
                dropRing();
                delete m_maskShowView;
            });
    });
}

// Without a ring it returns at once and `completion` does not run. The starting width is read
// before the delay. Each step keeps the ring's current colour, so this can run beside m_ringColor,
// which leaves the width alone.
void PLVPreferView::animateRingBorder(double to, Duration duration, Duration delay, std::function<void()> completion) {
    if (!m_maskHideView)
        return;
    const double from = m_maskHideView->borderWidth();
    m_ringBorder.start(
        tileTiming(duration, delay, Curve::EaseOut),
        [this, from, to](double progress) {
            if (m_maskHideView)
                m_maskHideView->setBorder(from + (to - from) * progress, m_maskHideView->borderColor());
        },
        [this, to, completion = std::move(completion)] {
            if (m_maskHideView)
                m_maskHideView->setBorder(to, m_maskHideView->borderColor());
            if (completion)
                completion();
        });
}

// Stopping comes first, as both animators write to the ring. Other methods test m_maskHideView for
// null after the delete, so it has to be a pointer that clears itself.
void PLVPreferView::dropRing() {
    m_ringBorder.stop();
    m_ringColor.stop();
    delete m_maskHideView;
}

// Shows a tile as chosen without the sequence. It neither sets m_isSelected nor calls the
// delegate, so click() still goes by the flag as it was.
void PLVPreferView::lightSelectAnimation() {
    dropRing();
    m_maskHideView = makeRing(kRingWidth);
    m_maskHideView->setAlpha(0);
    addSubview(m_maskHideView);
    animate(tileTiming(kDip), [this] { m_maskHideView->setAlpha(1); });
    m_contentButton->setSelected(true);
}

// The delegate gets the same call for choosing and letting go, so the flag is set first: a
// delegate that looks at the tile finds the new state.
void PLVPreferView::delegateSelected() {
    m_isSelected = true;
    m_contentButton->setSelected(true);
    if (m_delegate)
        m_delegate->preferViewClicked(*this);
}

void PLVPreferView::delegateUnSelectd() {
    m_isSelected = false;
    m_contentButton->setSelected(false);
    if (m_delegate)
        m_delegate->preferViewClicked(*this);
}

} // namespace pelio
