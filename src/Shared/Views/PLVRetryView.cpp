/*
 * Centres a title and an icon as one group and lays a button over the whole view to take the taps.
 * The button's interaction flag doubles as the spinning state: a start switches it off, and the
 * timer set by refreshBalanceAnimationEnd switches it on again. A tap starts the spin before
 * retryClick is emitted, so a handler that ends it at once finds the start time set.
 */
#include "Shared/Views/PLVRetryView.h"

#include "Platform/Ui/Animation.h"
#include "Platform/Ui/Button.h"

namespace pelio {
namespace {

constexpr double kIconSize = 16;
constexpr Duration kDefaultSingleTime = 618ms;
constexpr Duration kStopBeforeTurnEnds = 50ms;
constexpr char kSpinKey[] = "rotationIcon";

} // namespace

PLVRetryView::PLVRetryView(const QRectF& frame, const QString& title)
    : View(frame), m_refreshSingleTime(kDefaultSingleTime) {
    const QFont font = appFont(10);
    const double titleWidth = textSize(title, font).width();
    // In a view 100 wide, a title of 44 starts at (100 - 44 - 16) / 2 = 20 and ends at 64, where
    // the icon begins.
    const QRectF titleFrame((width() - titleWidth - kIconSize) / 2, 0, titleWidth, height());
    add<Label>(titleFrame, title, font, QColor(Qt::red), Qt::AlignHCenter);
    m_refreshIcon = add<ImageView>(QRectF(titleFrame.right(), (height() - kIconSize) / 2, kIconSize, kIconSize),
                                   picture("more_wallet_retry"));

    m_refreshButton = add<Button>(bounds());
    m_refreshButton->onClick([this] {
        refreshBalanceAnimationStart();
        emit retryClick();
    });
}

bool PLVRetryView::isSpinning() const {
    return !m_refreshButton->isUserInteractionEnabled();
}

void PLVRetryView::refreshBalanceAnimationStart() {
    m_refreshIcon->addAnimation(kSpinKey, {.property = Property::Rotation,
                                           .from = 0,
                                           .to = 2 * M_PI,
                                           .duration = m_refreshSingleTime,
                                           .curve = Curve::Linear,
                                           .repeatCount = kRepeatForever});
    m_refreshIcon->setUserInteractionEnabled(false);
    m_refreshButton->setUserInteractionEnabled(false);
    m_refreshTime = Clock::uptime();
}

void PLVRetryView::refreshBalanceAnimationEnd() {
    // Without a start there is nothing to end, and a turn time of zero would make the remainder
    // below divide by zero.
    if (!m_refreshTime || m_refreshSingleTime <= 0ms)
        return;
    // The icon stops a moment before the end of the turn it is in, so that every retry shows at least one turn.
    const Duration intoTurn = (Clock::uptime() - *m_refreshTime) % m_refreshSingleTime;
    // An end 700 ms after the start is 82 ms into the second 618 ms turn, so it waits 618 - 82 -
    // 50 = 486 ms. At 600 ms into a turn the sum is -32, which becomes 0.
    m_pause = after(std::max(0ms, m_refreshSingleTime - intoTurn - kStopBeforeTurnEnds), this, [this] {
        m_refreshIcon->removeAnimation(kSpinKey); // it stays at the angle it has reached
        m_refreshIcon->setUserInteractionEnabled(true);
        m_refreshButton->setUserInteractionEnabled(true);
    });
}

bool PLVRetryView::autoCheckRefreshBalanceAnimating() {
    if (!isSpinning())
        return false;
    refreshBalanceAnimationStart();
    return true;
}

} // namespace pelio
