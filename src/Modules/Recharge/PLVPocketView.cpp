/*
 * Draws a strip of three tiles, each with a caption and a number, and moves the numbers to new
 * values in small steps. Each counter ties a label to a current value and a target. A change of
 * target appears when one of the switching methods runs: it either jumps there or fills a list of
 * steps that a single shared timer plays for all three. Taps go to the delegate. A retry row can
 * be added below the tiles, which makes the strip taller.
 */
#include "Modules/Recharge/PLVPocketView.h"

#include "Platform/System/Resources.h"
#include "Platform/Ui/Animation.h"
#include "Platform/Ui/Button.h"
#include "Platform/Ui/Fonts.h"
#include "Platform/Ui/Label.h"
#include "Platform/Ui/Screen.h"
#include "Platform/Ui/StyledText.h"
#include "Shared/Badges/PLVFloatNewMarkView.h"
#include "Shared/Views/PLVRetryView.h"

#include <cmath>

namespace pelio {

namespace {

constexpr double kSideMargin = 20;
constexpr double kCounterTop = 6;
constexpr double kCounterHeight = 40;
constexpr double kRetryWidth = 70;
constexpr double kRetryHeight = 16;
constexpr Duration kRetryFadeIn = 500ms;
constexpr Duration kRetryFadeOut = 300ms;

QString beansText(double value) {
    return QString::asprintf("%0.1f", value);
}

QString partnerText(double value) {
    return QString::asprintf("%0.2f", value);
}

// The fraction is cut off, not rounded, so the steps of a count-up show whole numbers: 2.9 appears
// as 2.
QString couponsText(double value) {
    return QString::number(static_cast<qint64>(value));
}

QFont counterFont() {
    return namedFont("Times", 20);
}

} // namespace

// The counters start without labels, because the labels can only be made once the tiles exist.
// They are filled in before layoutTiles and before any method that writes a number can run.
PLVPocketView::PLVPocketView()
    : m_beans{nullptr, &m_curBeanRemain, &m_cacheBeanRemain, beansText, {}},
      m_partner{nullptr, &m_curBookCoupons, &m_cacheBookCoupons, partnerText, {}}, m_coupons{nullptr,
                                                                                             &m_curCoupons,
                                                                                             &m_cacheCoupons,
                                                                                             couponsText,
                                                                                             {}} {
    m_backview = new View(QRectF(0, 0, screenWidth(), kHeight));
    m_backview->setName("pocket");
    m_backview->setBackgroundColor(Qt::white);
    m_beanRemainButton = makeTile("StringMoreTabBalance", "pocket.beans");
    m_miguCouponsButton = makeTile("StringMoreTabBookCoupon", "pocket.partner");
    m_couponsButton = makeTile("StringMoreTabBeanCoupon", "pocket.coupons");
    m_miguCouponsButton->setContentAlignment(Qt::AlignLeft);

    const auto counter = [](Button* tile, const QString& text) {
        auto* label = tile->add<Label>(QRectF(), text, counterFont(), QColor(0x33, 0x33, 0x33), Qt::AlignHCenter);
        // The label lies on top of its tile, so it must let taps through to the button.
        label->setUserInteractionEnabled(false);
        return label;
    };
    m_beanRemainLabel = counter(m_beanRemainButton, "0.0");
    m_beanRemainLabel->setName("pocket.beans.value");
    m_bookCouponsLabel = counter(m_miguCouponsButton, "0");
    m_bookCouponsLabel->setName("pocket.partner.value");
    m_couponsLabel = counter(m_couponsButton, "0");
    m_couponsLabel->setName("pocket.coupons.value");
    m_beans.label = m_beanRemainLabel;
    m_partner.label = m_bookCouponsLabel;
    m_coupons.label = m_couponsLabel;

    // The delegate is looked up at the moment of the tap, so a delegate set after construction is
    // found and a missing one is skipped.
    m_beanRemainButton->onClick([this] {
        if (PLVPocketViewDelegate* owner = delegate())
            owner->pocketViewBeanRemainClicked();
    });
    m_miguCouponsButton->onClick([this] {
        if (PLVPocketViewDelegate* owner = delegate())
            owner->pocketViewMiguCouponClicked();
    });
    m_couponsButton->onClick([this] {
        if (PLVPocketViewDelegate* owner = delegate())
            owner->pocketViewCouponsClicked();
    });
    layoutTiles();
}

PLVPocketView::~PLVPocketView() {
    // The strip may still sit in a cell of a table that outlives it.
    if (m_backview && !m_backview->superview())
        m_backview->deleteLater();
}

void PLVPocketView::setDelegate(QObject* owner, PLVPocketViewDelegate* delegate) {
    m_owner = owner;
    m_delegate = delegate;
}

// A third of the width between the margins, however many tiles are hidden: a screen 375 wide gives
// (375 - 40) / 3, about 111.7.
double PLVPocketView::buttonWidth() const {
    return (screenWidth() - 2 * kSideMargin) / 3;
}

Button* PLVPocketView::makeTile(const char* titleKey, const QString& name) {
    auto* tile = m_backview->add<Button>();
    tile->setName(name);
    tile->setBackgroundColor(Qt::white);
    tile->setTitle(localized(titleKey));
    tile->setTitleColor(QColor(0xb2, 0xb2, 0xb2));
    tile->setFont(appFont(10));
    tile->setTitleInsets({17, 48, 20, 20});
    return tile;
}

QList<PLVPocketView::Counter*> PLVPocketView::counters() {
    return {&m_beans, &m_partner, &m_coupons};
}

// Places the visible tiles side by side from the left. A hidden tile gets a frame too but takes up
// no room, so with the bean tile hidden the partner tile also starts at 20.
void PLVPocketView::layoutTiles() {
    const double width = buttonWidth();
    double x = kSideMargin;
    for (Button* tile : {m_beanRemainButton, m_miguCouponsButton, m_couponsButton}) {
        tile->setFrame(x, 0, width, kHeight); // the retry row, when shown, lies below
        if (!tile->isHidden())
            x += width;
    }
    m_beanRemainLabel->setFrame(0, kCounterTop, width, kCounterHeight);
    m_bookCouponsLabel->setFrame(0, kCounterTop, width, kCounterHeight);
    layoutCoupons();
}

// As wide as its number, so that the new-item mark sits at the number's end.
void PLVPocketView::layoutCoupons() {
    const double textWidth = textSize(m_couponsLabel->text(), m_couponsLabel->font()).width();
    // The frame follows the text, so this has to run again after each change of the coupon number;
    // the methods that write the labels end with it for that reason.
    m_couponsLabel->setFrame((buttonWidth() - textWidth) / 2, kCounterTop, textWidth, kCounterHeight);
}

// The first flag covers two tiles, beans and coupons; the second covers the partner tile alone.
void PLVPocketView::hiddenPelioPocketView(bool hideOwn, bool hidePartner) {
    m_beanRemainButton->setHidden(hideOwn);
    m_couponsButton->setHidden(hideOwn);
    m_miguCouponsButton->setHidden(hidePartner);
    layoutTiles();
}

void PLVPocketView::setShowNewGuide(bool show) {
    // The mark is placed from the label's width at this moment, 2 short of its right edge.
    if (show)
        showFloatNewMark(m_couponsLabel, FloatNewMark::Dot, {m_couponsLabel->width() - 2, 2});
    else
        hideFloatNewMark(m_couponsLabel);
}

// Acts only on counters whose known state changes. Such a counter drops its steps and goes
// straight to its target, so it does not count up from a value that was never known; the others
// carry on with a running count.
void PLVPocketView::setValuesKnown(bool beanRemain, bool bookCoupons, bool coupons) {
    const std::pair<Counter*, bool> known[] = {
        {&m_beans, beanRemain}, {&m_partner, bookCoupons}, {&m_coupons, coupons}};
    for (const auto& [counter, isKnown] : known) {
        if (counter->known == isKnown)
            continue;
        counter->known = isKnown;
        *counter->current = *counter->target;
        counter->steps.clear();
        counter->label->setText(counter->text(*counter->current));
    }
    layoutCoupons();
}

void PLVPocketView::showValuesAtOnce() {
    // The timer and the step go back to the start together, so that the next count-up begins with
    // its first step.
    m_timer.cancel();
    m_step = 0;
    for (Counter* counter : counters()) {
        *counter->current = *counter->target;
        counter->steps.clear();
        counter->label->setText(counter->text(*counter->current));
    }
    layoutCoupons();
}

// Counts upwards are left to the animation, but a value that fell or is unknown is shown at once:
// from 10 to 7 the label jumps to 7, from 7 to 10 it is left alone. The timer keeps running for
// the counters that still have steps.
void PLVPocketView::showFallenValuesAtOnce() {
    for (Counter* counter : counters()) {
        if (counter->known && *counter->target >= *counter->current)
            continue;
        *counter->current = *counter->target;
        counter->steps.clear();
        counter->label->setText(counter->text(*counter->current));
    }
    layoutCoupons();
}

// Gives kSteps values from begin to end, or none if the two are equal. With 4 steps from 0 to 8
// the list is 0, 2, 4, 8. The end is added by itself, so the last value is exact.
QList<double> PLVPocketView::generateNumberArrayBegin(double begin, double end) {
    if (begin == end)
        return {};
    QList<double> steps;
    for (int k = 0; k < kSteps - 1; ++k)
        steps << begin + k * (end - begin) / kSteps;
    steps << end;
    return steps;
}

// Starts a count-up for the known counters whose target differs from their current value. If
// nothing has changed, no timer is started.
void PLVPocketView::switchCacheValueToValueAnimation() {
    // A running count-up looks again when it ends.
    if (m_timer.isActive())
        return;
    const auto changed = [](const Counter* counter) { return counter->known && *counter->current != *counter->target; };
    const QList<Counter*> all = counters();
    if (std::ranges::none_of(all, changed))
        return;
    for (Counter* counter : all) {
        // The current value takes the target at once, and only the labels lag behind by way of the
        // steps. A target that changes during the count therefore differs from the current value
        // and is noticed when the count ends.
        counter->steps =
            counter->known ? generateNumberArrayBegin(*counter->current, *counter->target) : QList<double>();
        *counter->current = *counter->target;
        // A counter without steps gets no text from the timer, so its label is written here.
        if (counter->steps.isEmpty())
            counter->label->setText(counter->text(*counter->current));
    }
    layoutCoupons();
    m_step = 0;
    m_timer = every(kStepInterval, this, [this] { switchValueAnimation(); });
}

// One tick of the timer. The first entry is already on screen, so tick 0 shows entry 1. With 4
// steps, ticks 0 to 2 show entries 1 to 3, and the fourth tick ends the count.
void PLVPocketView::switchValueAnimation() {
    const int step = m_step++;
    if (step >= kSteps - 1) {
        // The timer must be cancelled before the call below, which returns at once while it is
        // active.
        m_timer.cancel();
        m_step = 0;
        for (Counter* counter : counters())
            counter->steps.clear();
        // Targets that changed meanwhile start a count-up of their own.
        return switchCacheValueToValueAnimation();
    }
    for (Counter* counter : counters()) {
        if (!counter->steps.isEmpty())
            counter->label->setText(counter->format(counter->steps.value(step + 1)));
    }
    layoutCoupons();
}

// Shows or hides the retry row and sets the strip's height to match. The row is made on the first
// call, even one that hides it, and then reused.
void PLVPocketView::showRetryButton(bool show, bool stopLoading) {
    if (!m_reTryView) {
        // In the strip's extra height, below the tiles' captions and clear of the row under the strip.
        const double top = kHeight + (kHeightWithRetry - kHeight - kRetryHeight) / 2;
        m_reTryView =
            new PLVRetryView(QRectF((m_backview->width() - kRetryWidth) * 0.5 + 7, top, kRetryWidth, kRetryHeight),
                             localized("StringMoreTabLoadFailed"));
        m_reTryView->setName("pocket.retry");
        QObject::connect(m_reTryView, &PLVRetryView::retryClick, this, [this] {
            if (PLVPocketViewDelegate* owner = delegate())
                owner->pocketViewRetryClicked();
        });
    }
    if (show) {
        m_backview->setHeight(kHeightWithRetry);
        // Only a row that is not yet in the strip is faded in, so that showing it again does not
        // make it flash.
        if (m_reTryView->superview() != m_backview) {
            m_reTryView->setAlpha(0);
            m_backview->addSubview(m_reTryView);
            animate(
                kRetryFadeIn, [this] { m_reTryView->setAlpha(1); }, this);
        }
    } else {
        m_backview->setHeight(kHeight);
        if (m_reTryView->superview() == m_backview) {
            // The loading animation is stopped before the row fades out, whatever stopLoading
            // says.
            m_reTryView->refreshBalanceAnimationEnd();
            // The fade ends after this call has returned, so the row is held weakly and checked
            // again before it is removed.
            QPointer<PLVRetryView> row = m_reTryView;
            animate(
                kRetryFadeOut, [row] { row->setAlpha(0); }, this,
                [this, row](bool) {
                    if (row && m_backview->height() == kHeight)
                        row->removeFromSuperview();
                });
        }
    }
    if (stopLoading)
        m_reTryView->refreshBalanceAnimationEnd();
}

bool PLVPocketView::autoCheckRetryButtonDoingRefresh() {
    // Called here only to make the row, so that the line below has one to ask.
    if (!m_reTryView)
        showRetryButton(false, false);
    // A row outside the strip counts as not refreshing and is not asked.
    return m_reTryView->superview() == m_backview && m_reTryView->autoCheckRefreshBalanceAnimating();
}

} // namespace pelio
