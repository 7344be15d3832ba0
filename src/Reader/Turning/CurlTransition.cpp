#include "Reader/Turning/CurlTransition.h"

#include "Reader/Turning/CurlView.h"
#include "Reader/Turning/TurnablePage.h"

#include <cmath>
#include <numbers>

namespace pelio {
namespace {

constexpr Duration kShortestSettling = 160ms;
constexpr Duration kWholeWay = 480ms;
// A drag may start anywhere; the sheet catches up with the finger over this distance.
constexpr double kCatchUpDistance = 70;
// A finger that comes down within this share of the height from the top or the bottom takes the corner.
constexpr double kCornerShare = 0.3;
// The sheet tilts no further than this much up or down for each point that it is pulled aside.
constexpr double kSteepestTilt = 0.7;
// How high the corner swings in a turn that no finger leads.
constexpr double kUnledLift = 110;
// A turn that no finger leads starts this far along its way, with the corner already lifted into a fold that shows at
// once: from the flat sheet it would take a tenth of a second to be seen to move.
constexpr double kUnledHeadStart = 0.18;

QPointF between(QPointF from, QPointF to, double share) {
    return from + (to - from) * share;
}

} // namespace

CurlTransition::CurlTransition(TurnDirection direction, View& container, TurnablePage& front, TurnablePage& back,
                               std::optional<PagePicture> frontPicture)
    : m_forward(direction == TurnDirection::Forward), m_sheet(container.size()), m_frontView(front.view()),
      m_backHolder(container.add<View>(container.bounds())), m_curlView(container.add<CurlView>(container.bounds())),
      m_grip(m_sheet.width(), m_sheet.height()), m_settleLift(kUnledLift) {
    // The back's view mirrors itself, but a picture of a view leaves out the view's own transform: taken as it is, the
    // picture already reads the way the turned-over sheet shows it, and drawing it costs no mirrored copy.
    m_backHolder->setHidden(true);
    m_backHolder->addSubview(back.view());

    // Each side is painted from its page as far as the sheet shows it, so the turn starts without waiting for
    // pictures of whole pages; the back is out of sight until the sheet lifts.
    CurlView* curlView = m_curlView;
    curlView->setFront(frontPicture ? std::move(*frontPicture) : PagePicture(m_frontView));
    curlView->setBack(back.view());
    QObject::connect(&front, &TurnablePage::lookChanged, curlView, [curlView] { curlView->frontChanged(); });
    QObject::connect(&back, &TurnablePage::lookChanged, curlView, [curlView] { curlView->backChanged(); });

    moveTip(restingTip(!m_forward));
}

CurlTransition::~CurlTransition() {
    if (m_frontView)
        m_frontView->setHidden(false);
    if (m_curlView)
        m_curlView->discard();
    if (m_backHolder)
        m_backHolder->discard();
}

QPointF CurlTransition::restingTip(bool turnedOver) const {
    return {turnedOver ? -m_sheet.width() : m_sheet.width(), m_grip.y()};
}

void CurlTransition::follow(QPointF start, QPointF position) {
    const double width = m_sheet.width();
    const double height = m_sheet.height();
    m_settleLift = 0;

    m_grip.setY(start.y());
    if (m_forward && start.y() < height * kCornerShare)
        m_grip.setY(0);
    else if (m_forward && start.y() > height * (1 - kCornerShare))
        m_grip.setY(height);

    // Going forward the finger holds the sheet's edge. Going back it pushes the roll, half-way between that edge and
    // its resting place.
    const QPointF underFinger(m_forward ? position.x() : 2 * position.x() - width, position.y());
    const double pulled = (position.x() - start.x()) * (m_forward ? -1 : 1);
    QPointF tip = between(restingTip(!m_forward), underFinger, std::clamp(pulled / kCatchUpDistance, 0.0, 1.0));

    const double tilt = std::max(0.0, width - tip.x()) * kSteepestTilt;
    tip.setY(std::clamp(tip.y(), m_grip.y() - tilt, m_grip.y() + tilt));
    moveTip(tip);
}

Duration CurlTransition::beginSettling(bool completes) {
    m_settleHeadStart = m_settleLift > 0 ? kUnledHeadStart : 0;
    m_settleFrom = m_tip;
    m_settleTo = restingTip(completes == m_forward);
    const double share = std::abs(m_settleTo.x() - m_settleFrom.x()) / (2 * m_sheet.width());
    return fromSeconds(std::lerp(toSeconds(kShortestSettling), toSeconds(kWholeWay), share));
}

void CurlTransition::settle(double progress) {
    const double along = std::lerp(m_settleHeadStart, 1.0, progress);
    const QPointF lift(0, -m_settleLift * std::sin(along * std::numbers::pi));
    moveTip(between(m_settleFrom, m_settleTo, along) + lift);
}

void CurlTransition::moveTip(QPointF tip) {
    m_tip = tip;
    if (!m_curlView)
        return;
    m_curlView->setCurl(m_grip, tip);

    // Going forward the sheet is the page on top, so while it lies flat the page itself can be shown: it is on screen
    // already and costs nothing to draw. Going back the sheet's page lies below the one it covers.
    const bool showsPageItself = m_forward && m_curlView->curl().isFlat();
    m_curlView->setHidden(showsPageItself);
    if (m_frontView)
        m_frontView->setHidden(!showsPageItself);
}

} // namespace pelio
