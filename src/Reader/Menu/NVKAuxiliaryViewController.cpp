/*
 * Lays out the reading menu's parts over a view of the screen's size and slides them in and out.
 * The parts sit in one list, each with its option bit and two resting places, and showing and
 * hiding walk that list; a set bit leaves its part out. Showing refreshes the panels from the
 * shared reading data, and its end leads to the listening tip. The caller has to put the view on
 * screen, as nothing here adds it to a superview.
 */
#include "Reader/Menu/NVKAuxiliaryViewController.h"

#include "Content/ReaderData/EKODataManager.h"
#include "Content/Records/ReadingRecords.h"
#include "Platform/System/Port.h"
#include "Platform/Ui/Animation.h"
#include "Reader/Controls/NVKCoverEventView.h"
#include "Reader/Controls/ZBDayNightSwitchButtonView.h"
#include "Reader/Menu/MenuPorts.h"
#include "Reader/Menu/NVKAuxiliaryBottomPanelView.h"
#include "Reader/Menu/NVKAuxiliaryProgressView.h"
#include "Reader/Menu/NVKAuxiliaryTopPanelView.h"
#include "Reader/Menu/NVKAuxiliaryViewControllerDelegate.h"

namespace pelio {
namespace {

constexpr double kTopPanelHeight = 65;
constexpr double kBottomPanelHeight = 108;
constexpr double kProgressPanelHeight = 49;

constexpr Duration kShowDuration = 280ms;
constexpr Duration kHideDuration = 200ms;
constexpr Duration kAudioTipDelay = 420ms;

} // namespace

NVKAuxiliaryViewController::NVKAuxiliaryViewController(EKOThemeManager& theme,
                                                       NVKAuxiliaryViewControllerDelegate& delegate)
    : m_delegate(delegate) {
    setView(new NVKCoverEventView(screenBounds()));
    view()->setClipsToBounds(true);
    view()->setAutoresizing(Flexible::Size);
    const double width = view()->width();
    const double height = view()->height();
    const double bottomTop = height - kBottomPanelHeight;

    auto* switchButton = new ZBDayNightSwitchButtonView({width - 55, bottomTop - 55, 40, 40}, theme);
    switchButton->setAutoresizing(Flexible::LeftMargin | Flexible::TopMargin);
    m_topView = new NVKAuxiliaryTopPanelView({0, 0, width, kTopPanelHeight}, theme, delegate);
    m_bottomView = new NVKAuxiliaryBottomPanelView({0, bottomTop, width, kBottomPanelHeight}, theme, delegate);
    m_progressView =
        new NVKAuxiliaryProgressView({10, bottomTop - 57, width - 20, kProgressPanelHeight}, theme, delegate);

    addPart(switchButton, kWithoutSwitch, height);
    addPart(m_topView, kWithoutTopPanel, -kTopPanelHeight);
    addPart(m_bottomView, kWithoutBottomPanel, height);
    // This part moves by its own height, not past the screen's edge: at a height of 667 it goes
    // between 502 and 551.
    addPart(m_progressView, kWithoutProgressPanel, m_progressView->bottom());
}

void NVKAuxiliaryViewController::addPart(View* part, unsigned option, double hiddenY) {
    view()->addSubview(part);
    const bool fromBottom = part != m_topView;
    // Bottom parts are stored relative to the view's bottom edge, so they stay right when its
    // height changes. At a height of 667 the bottom panel gets shownY 559 - 667 = -108 and hiddenY
    // 0; at 800, topOf() then gives 692 and 800.
    const double base = fromBottom ? view()->height() : 0;
    m_parts.append({part, option, fromBottom, part->y() - base, hiddenY - base});
}

double NVKAuxiliaryViewController::topOf(const Part& part, bool shown) {
    return (part.fromBottom ? view()->height() : 0) + (shown ? part.shownY : part.hiddenY);
}

bool NVKAuxiliaryViewController::isPresented() {
    // False from the start of a full hide, while the view is still sliding out.
    return view()->superview() && !m_isLeaving;
}

void NVKAuxiliaryViewController::showAnimated(unsigned options, Completion completion) {
    const EKODataManager& hub = EKODataManager::sharedInstance();
    m_topView->setBookTitle(hub.readingBook ? hub.readingBook->bookName : QString());
    m_bottomView->setProgressBarValue(hub.readingChapter ? hub.readingChapter->startProgress : 0);
    m_bottomView->setShowsSettingNewIcon(m_delegate.shouldShowSettingNewIcon());

    m_isLeaving = false;
    for (const Part& part : m_parts) {
        // The progress panel slides along hidden, so that it is in place when a chapter is given
        // to it.
        part.view->setHidden((options & part.option) || part.view == m_progressView);
        part.view->setY(topOf(part, false));
    }
    slide(true, options, [this, completion] {
        completion();
        showAudioTipView();
    });
}

void NVKAuxiliaryViewController::hideAnimated(unsigned options, Completion completion, ViewAfterHide after) {
    // With an option set some part stays behind, so the menu still counts as presented.
    m_isLeaving = options == 0;
    // A hide leaves from where the parts rest, even when it cuts a show short.
    for (const Part& part : m_parts) {
        if (!(options & part.option))
            part.view->setY(topOf(part, true));
    }
    slide(false, options, [this, options, completion, after] {
        for (const Part& part : m_parts) {
            if (!(options & part.option))
                part.view->setHidden(true);
        }
        // If it is not removed here, the view stays in its superview with its parts hidden, and
        // removeIfHidden() can take it away later.
        if (options == 0 && after == ViewAfterHide::Removed)
            view()->removeFromSuperview();
        completion();
    });
    port<MenuAudioBook>().hideTipView();
}

void NVKAuxiliaryViewController::removeAtOnce() {
    // A slide end still pending would otherwise run its completion after the view has gone.
    m_slideEnd.cancel();
    view()->removeFromSuperview();
}

void NVKAuxiliaryViewController::removeIfHidden() {
    if (!isPresented())
        view()->removeFromSuperview();
}

void NVKAuxiliaryViewController::slide(bool show, unsigned options, Completion completion) {
    const Duration duration = show ? kShowDuration : kHideDuration;
    animate({.duration = duration, .curve = Curve::EaseOut}, [&] {
        for (const Part& part : m_parts) {
            if (!(options & part.option))
                part.view->setY(topOf(part, show));
        }
    });
    m_slideEnd = after(duration, this, std::move(completion));
}

void NVKAuxiliaryViewController::showAudioTipView() {
    if (!isPortConnected<MenuAudioBook>() || ReadingRecords::hasEverClickedAudioBook())
        return;

    // The menu may be hidden during the wait, so these tests are made when it is over.
    after(kAudioTipDelay, this, [this] {
        if (!isPresented() || m_topView->isViewHiddenOrWillHide())
            return;
        // The same inset centres the listening button, so the arrow meets its middle: x is 300 at
        // a width of 375.
        const QPointF arrow(view()->width() - NVKAuxiliaryTopPanelView::kAudioButtonInset, 57);
        // The guarded pointer lets the bubble end after the panel has been destroyed.
        port<MenuAudioBook>().showTipView(*view(), arrow, [top = QPointer(m_topView)] {
            if (top)
                top->topViewAudioBookButtonTwinkeNew();
        });
    });
}

} // namespace pelio
