/*
 * Places two screens, a shade and an edge shadow from a single number, the coverage. setCoverage()
 * can follow a finger step by step, while runTo() animates to a coverage and then calls finish(),
 * which clears up and must be the last call.
 */
#include "Platform/Ui/Internal/NavigationSlide.h"

#include "Platform/Ui/Animation.h"
#include "Platform/Ui/Colors.h"
#include "Platform/Ui/GradientView.h"

namespace pelio {
namespace {

constexpr Timing kSlide{.duration = 400ms, .springDamping = 1, .springVelocity = 3};
constexpr double kBackScreenTravel = 0.3; // of the width
constexpr double kShadeAlpha = 0.1;
constexpr double kEdgeWidth = 12;

} // namespace

NavigationSlide::NavigationSlide(View* container, View* back, View* front)
    : QObject(container), m_back(back), m_front(front), m_shade(new View(container->bounds())) {
    m_shade->setBackgroundColor(Qt::black);
    container->insertSubviewBelow(m_shade, front);

    auto* edge =
        new GradientView({0, 0, kEdgeWidth, container->height()}, {Qt::transparent, withAlpha(Qt::black, 0.14)});
    edge->setDirection({0, 0}, {1, 0});
    m_edge = edge;
    container->insertSubviewBelow(m_edge, front);
}

void NavigationSlide::setCoverage(double coverage) {
    // At a width of 400 and a coverage of 0.75, the front screen lies at 100 and the back one at
    // -90.
    const double left = m_shade->width() * (1 - coverage);
    if (m_front)
        m_front->setX(left);
    if (m_back)
        m_back->setX(-m_shade->width() * kBackScreenTravel * coverage);
    m_shade->setAlpha(kShadeAlpha * coverage);
    m_edge->setRight(left);
    m_edge->setAlpha(coverage);
}

void NavigationSlide::runTo(double coverage) {
    animate(
        kSlide, [&] { setCoverage(coverage); }, this, [this](bool) { finish(); });
}

void NavigationSlide::finish() {
    // Both a direct call and the end of the animation may arrive here; only the first does the
    // work.
    if (std::exchange(m_finished, true))
        return;

    withoutAnimation([this] {
        for (const QPointer<View>& screen : {m_back, m_front}) {
            if (!screen)
                continue;
            // Going there by way of another place ends the slide even for a screen that was headed there.
            screen->setX(1);
            screen->setX(0);
        }
    });
    m_shade->discard();
    m_edge->discard();
    // Deletion waits for the event loop, so `m_ending` can still be read and run below.
    deleteLater();
    if (m_ending)
        m_ending();
}

} // namespace pelio
