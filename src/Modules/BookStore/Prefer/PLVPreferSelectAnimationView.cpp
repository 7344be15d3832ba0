/*
 * Plays a burst of picture shapes flying out from the middle of a view. The outer view shuffles
 * the pictures and creates one point view for each, giving it an index; startAnimating then finds
 * the points by tag and starts them together. Each point derives its direction from its index, and
 * draws its distance and largest size at random when it starts.
 */
#include "Modules/BookStore/Prefer/PLVPreferSelectAnimationView.h"

#include "Platform/Ui/Animation.h"
#include "Platform/Ui/ImageView.h"
#include "Platform/Ui/Pictures.h"

#include <QRandomGenerator>
#include <QtMath>

#include <cmath>
#include <numbers>

namespace pelio {
namespace {

// The timings fit together: growing and shrinking take 267 + 240 = 507 ms, lighting up and fading
// take 107 + 400 = 507 ms, and both equal the flight. Change one and the shape no longer vanishes
// just as it arrives.
constexpr Duration kGrow = 267ms;    // twenty seventy-fifths of a second
constexpr Duration kShrink = 240ms;  // to the last size
constexpr Duration kFlight = 507ms;  // thirty-eight seventy-fifths: the turn and the move
constexpr Duration kLightUp = 107ms; // eight seventy-fifths
constexpr Duration kFadeOut = 400ms;
constexpr double kStartScale = 0.1;
constexpr double kEndScale = 0.25;
constexpr double kStartAlpha = 0.2;
// Nine shapes at this step fill the circle, from 0 to 320 degrees.
constexpr double kDirectionStep = 40; // degrees between the shapes
constexpr int kShortestFlight = 45;
constexpr int kFlightRange = 73; // added to the shortest, at random
constexpr double kSpringDamping = 20;
constexpr double kSpringVelocity = 1.5;

// The bound itself is never returned, and it must be above zero.
int randomBelow(int bound) {
    return static_cast<int>(QRandomGenerator::global()->bounded(bound));
}

} // namespace

PLVPreferSelectAnimationView::PLVPreferSelectAnimationView(const QRectF& frame) : View(frame) {
    setUserInteractionEnabled(false);
    // Three of each shape, drawn out of the bag one by one.
    QStringList bag{"1", "1", "1", "2", "2", "2", "3", "3", "3"};
    // The bag shrinks from nine names to one as they are drawn, so the bound never reaches zero.
    // kShapeCount and the bag's length must change together.
    for (int index = 0; index < kShapeCount; ++index) {
        const QString drawn = bag.takeAt(randomBelow(static_cast<int>(bag.size())));
        m_imageGroupNames.append("dynaPreBookAnimShape_" + drawn);
    }
    for (int index = 0; index < kShapeCount; ++index) {
        auto* point = add<PLVPreferAnimationPointView>(m_imageGroupNames[index], index);
        // Tags run from 9999 to 10007, and startAnimating looks the points up by the same sum.
        point->setTag(kPointTag + index);
        point->setCenter(bounds().center());
    }
}

void PLVPreferSelectAnimationView::startAnimating() {
    for (int index = 0; index < kShapeCount; ++index) {
        if (auto* point = dynamic_cast<PLVPreferAnimationPointView*>(viewWithTag(kPointTag + index)))
            point->startPointAnimation();
    }
}

PLVPreferAnimationPointView::PLVPreferAnimationPointView(const QString& imageName, int index)
    : View(QRectF(0, 0, kSide, kSide)), m_imageName(imageName), m_imageIndex(index) {
    setUserInteractionEnabled(false);
    auto* image = add<ImageView>(bounds(), picture(imageName));
    image->setContentMode(ContentMode::ScaleToFill);
    setScale(kRestingScale);
}

void PLVPreferAnimationPointView::startPointAnimation() {
    // Gives a peak from 0.1 to 0.5 in tenths. A draw of 3 gives 0.4: the shape swells from 9
    // points to 36, then settles at 22.5.
    const double peak = (randomBelow(5) + 1) / 10.0;
    addAnimation(
        "scaleAnim1",
        {.property = Property::Scale, .from = kStartScale, .to = peak, .duration = kGrow, .curve = Curve::EaseOut});
    // Waits out the growth and starts from the same peak, so the size does not jump between the
    // two.
    addAnimation("scaleAnim2", {.property = Property::Scale,
                                .from = peak,
                                .to = kEndScale,
                                .duration = kShrink,
                                .delay = kGrow,
                                .curve = Curve::EaseOut});
    addAnimation("rotationAnim", {.property = Property::Rotation,
                                  .from = 0,
                                  .to = std::numbers::pi,
                                  .duration = kFlight,
                                  .curve = Curve::Linear});
    addAnimation(
        "alpha100Anim",
        {.property = Property::Alpha, .from = kStartAlpha, .to = 1, .duration = kLightUp, .curve = Curve::Linear});
    addAnimation("alpha0Anim", {.property = Property::Alpha,
                                .from = 1,
                                .to = 0,
                                .duration = kFadeOut,
                                .delay = kLightUp,
                                .curve = Curve::Linear});

    const double angle = qDegreesToRadians(m_imageIndex * kDirectionStep);
    // Between 45 and 117 points, as the random part runs from 0 to 72.
    const double distance = randomBelow(kFlightRange) + kShortestFlight;
    // The sine is negated because y grows downwards on screen. Index 1, at 40 degrees and a
    // distance of 100, moves about 77 to the right and 64 up. The move is measured from the centre
    // the view has at this moment, which the burst view set to its own middle.
    const QPointF end = center() + QPointF(std::cos(angle) * distance, -std::sin(angle) * distance);
    animate({.duration = kFlight,
             .curve = Curve::EaseOut,
             .springDamping = kSpringDamping,
             .springVelocity = kSpringVelocity,
             .allowsTouches = true},
            [&] { setCenter(end); });
}

} // namespace pelio
