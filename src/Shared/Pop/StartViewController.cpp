#include "Shared/Pop/StartViewController.h"

#include "Platform/Ui/Animation.h"
#include "Platform/Ui/ImageView.h"

#include <QRandomGenerator>

#include <array>

namespace pelio {
namespace {

struct Star {
    double x;
    double y;
    double scale; // the smallest peak of its twinkle
    bool yellow;
};

// Fixed offsets from the rectangle's corner: they ring a card of 250 x 375 points, whatever the rectangle's size.
constexpr std::array<Star, StartViewController::kStarCount> kStars{{
    {24, -30, 0.9, false},  {50, -50, 0.4, false},  {80, -60, 0.4, true},   {0, -50, 0.2, false},
    {75, -85, 0.4, false},  {260, -40, 0.9, true},  {240, -10, 0.4, false}, {255, 0, 0.4, false},
    {255, 0, 0.4, true},    {273, 109, 0.2, false}, {260, 130, 0.2, false}, {275, 167, 0.2, true},
    {260, 345, 0.9, false}, {270, 400, 0.4, false}, {220, 350, 0.2, false}, {167, 391, 0.4, false},
    {132, 373, 0.4, true},  {45, 354, 0.4, false},  {18, 344, 0.2, false},  {-8, 390, 0.9, true},
    {-15, 208, 0.9, false}, {-20, 250, 0.4, false},
}};

// A share of a hundredth step between 0 and 0.99, from a fresh draw.
double randomHundredths() {
    return static_cast<double>(QRandomGenerator::global()->generate() % 100) / 100;
}

} // namespace

void StartViewController::addStarAndShow(View* view, const QRectF& centerRect) const {
    if (!view || centerRect == QRectF(0, 0, 0, 0))
        return;
    for (const Star& star : kStars) {
        auto* image = view->add<ImageView>(picture(star.yellow ? "coupon_star_yellow" : "coupon_star_white"));
        image->setName("coupon.star");
        image->setOrigin(centerRect.topLeft() + QPointF(star.x, star.y));
        image->setScale(0); // unseen until it twinkles
        const double peak = star.scale + randomHundredths() * 0.1;
        const Duration duration = fromSeconds(randomHundredths() + 0.8);
        image->addAnimation("ScaleStar", {.property = Property::Scale,
                                          .to = peak,
                                          .duration = duration,
                                          .curve = Curve::EaseInOut,
                                          .repeatCount = kRepeatForever,
                                          .autoreverses = true,
                                          .keepsEndValue = false});
    }
}

} // namespace pelio
