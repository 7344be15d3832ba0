/*
 * Moves two pages side by side by one distance, signed by the direction of the turn. Both the
 * finger and the settling end in moveTo, which keeps the distance reached, so a settling starts
 * from wherever the finger left the pages.
 */
#include "Reader/Turning/SlideTransition.h"

#include <cmath>

namespace pelio {
namespace {

constexpr Duration kShortestSettling = 120ms;
constexpr Duration kWholeWay = 300ms;
// The furthest that a page without a neighbour gives way.
constexpr double kResistedReach = 110;

} // namespace

SlideTransition::SlideTransition(TurnDirection direction, View* shown, View* neighbour)
    : m_sign(direction == TurnDirection::Forward ? -1 : 1), m_width(shown->width()), m_shown(shown),
      m_neighbour(neighbour) {
    moveTo(0);
}

SlideTransition::~SlideTransition() {
    for (View* view : {m_shown.data(), m_neighbour.data()}) {
        if (view)
            view->setX(0);
    }
}

void SlideTransition::follow(QPointF start, QPointF position) {
    const double pulled = std::clamp((position.x() - start.x()) * m_sign, 0.0, m_width);
    // Without a neighbour the pull nears 110 points but never gets there: a pull of 110 moves the
    // page 55, one of 330 moves it 82.5.
    moveTo(m_neighbour ? pulled : kResistedReach * pulled / (pulled + kResistedReach));
}

Duration SlideTransition::beginSettling(bool completes) {
    m_settleFrom = m_distance;
    m_settleTo = completes ? m_width : 0;
    // The time grows with the way left: going on from 75 of 300 points gives a share of 0.75 and
    // so 255 ms.
    const double share = std::abs(m_settleTo - m_settleFrom) / m_width;
    return fromSeconds(std::lerp(toSeconds(kShortestSettling), toSeconds(kWholeWay), share));
}

void SlideTransition::settle(double progress) {
    moveTo(std::lerp(m_settleFrom, m_settleTo, progress));
}

void SlideTransition::moveTo(double distance) {
    m_distance = distance;
    // On whole points the text stays sharp and no gap opens between the pages.
    const double x = std::round(distance) * m_sign;
    if (m_shown)
        m_shown->setX(x);
    if (m_neighbour)
        m_neighbour->setX(x - m_width * m_sign);
}

} // namespace pelio
