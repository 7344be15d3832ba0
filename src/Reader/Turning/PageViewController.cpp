/*
 * Runs page turns from taps, drags and calls, one at a time. beginTurn fetches the neighbouring
 * pages from the source and makes a transition; a drag moves it through follow, and settleTurn
 * animates the rest. Every turn ends in endTurn, which removes the transition, decides which page
 * stays shown and tells the source. A new turn first ends one that is still settling, with the
 * outcome already chosen for it.
 */
#include "Reader/Turning/PageViewController.h"

#include "Platform/Ui/Gestures.h"
#include "Platform/Ui/Screen.h"
#include "Reader/Turning/CurlTransition.h"
#include "Reader/Turning/SlideTransition.h"

namespace pelio {
namespace {

constexpr double kTapZoneShare = 0.2;
// A finger that leaves faster than this (points a second) decides the turn by its direction, else by its distance.
constexpr double kFlickSpeed = 150;
constexpr double kDecidingShare = 0.2;
// The shown page is painted ahead once the screen has stayed the same for this long after a frame.
constexpr Duration kQuietBeforePainting = 50ms;

// The sign makes movement along the turn positive. On a screen 400 wide, a slow forward drag
// completes beyond 80 points to the left, while a flick to the right at 200 points a second gives
// the turn up however far the finger has gone.
bool completesTurn(const PanGesture& pan, TurnDirection direction) {
    const double sign = direction == TurnDirection::Forward ? -1 : 1;
    const double speed = pan.velocity().x() * sign;
    if (std::abs(speed) > kFlickSpeed)
        return speed > 0;
    return pan.translation().x() * sign > screenWidth() * kDecidingShare;
}

void letGo(TurnablePage* page) {
    if (page)
        page->removeFromParent();
}

} // namespace

PageViewController::PageViewController(TransitionStyle style) : m_style(style) {
    view()->setClipsToBounds(true);
    m_pan = view()->addGesture<PanGesture>([this](PanGesture& pan) { followPan(pan); }, Axis::Horizontal);

    if (style == TransitionStyle::PageCurl) {
        auto* tap = view()->addGesture<TapGesture>([this](TapGesture& tap) {
            if (const auto direction = tapZoneAt(tap.touch().startPosition))
                turnPage(*direction);
        });
        tap->shouldReceiveTouch = [this](const Touch& touch) { return turnsOnTap(touch); };

        Screen::sharedInstance().afterEachFrame(
            this, [this] { m_paintingAhead = after(kQuietBeforePainting, this, [this] { paintShownPageAhead(); }); });
    }
}

PageViewController::~PageViewController() {
    endTurn(false, false);
    letGo(m_shown);
}

// On a screen 400 wide, x up to 80 turns back and x from 320 turns forward; between them a tap
// turns nothing.
std::optional<TurnDirection> PageViewController::tapZoneAt(QPointF point) {
    if (point.x() >= screenWidth() * (1 - kTapZoneShare))
        return TurnDirection::Forward;
    if (point.x() <= screenWidth() * kTapZoneShare)
        return TurnDirection::Backward;
    return std::nullopt;
}

void PageViewController::setUserTurnsEnabled(bool enabled) {
    m_userTurns = enabled;
    m_pan->setEnabled(enabled);
}

bool PageViewController::turnsOnTap(const Touch& touch) const {
    if (!m_userTurns || !tapZoneAt(touch.position) || !m_source || !m_shown)
        return false;
    // During a turn a tap in a zone counts wherever it lands, and the source is not asked;
    // turnPage then finishes the running turn and starts the next.
    if (m_transition)
        return true;
    return touch.view == m_shown->view() && !m_source->claimsTap(*m_shown, touch.position);
}

void PageViewController::setDataSource(PageViewControllerDataSource* source) {
    // The turn ends before the source is replaced, so the source that heard it begin also hears it
    // finish.
    if (source != m_source)
        endTurn(false, false);
    m_source = source;
}

// The page must not be null. A running turn is given up even if the page is the one already shown.
void PageViewController::setShownPage(TurnablePage* page) {
    endTurn(false, false);
    if (page == m_shown)
        return;

    letGo(std::exchange(m_shown, page));
    addChild(page);
    view()->addSubview(page->view());
}

void PageViewController::turnPage(TurnDirection direction) {
    // The finger owns the turn while it drags.
    if (m_pan->isActive())
        return;

    endSettlingNow();
    beginTurn(direction);
    // With no page to turn to, the transition that beginTurn made is dropped at once, without any
    // animation.
    if (m_neighbour)
        settleTurn(true, Curve::EaseInOut);
    else
        endTurn(true, false);
}

void PageViewController::followPan(PanGesture& pan) {
    const TurnDirection direction = pan.translation().x() < 0 ? TurnDirection::Forward : TurnDirection::Backward;
    if (pan.state() == GestureState::Began) {
        endSettlingNow();
        beginTurn(direction);
    } else if (m_transition && direction != m_direction && std::abs(pan.translation().x()) > kTouchSlop) {
        // The finger has come back past where it started.
        endTurn(true, false);
        beginTurn(direction);
    }
    // beginTurn makes no transition when there is no source or no shown page.
    if (!m_transition)
        return;

    m_transition->follow(pan.touch().startPosition, pan.touch().position);
    if (!pan.isActive()) {
        const bool wasReleased = pan.state() == GestureState::Ended;
        // A cancelled gesture, or a drag with no page to turn to, settles back to where it began.
        settleTurn(wasReleased && m_neighbour && completesTurn(pan, m_direction), Curve::EaseOut);
    }
}

void PageViewController::paintShownPageAhead() {
    const bool isCurrent = m_shown && m_ahead.page == m_shown && m_ahead.look == m_shown->view()->lookGeneration();
    if (m_transition || !m_shown || isCurrent)
        return;
    m_ahead.page = m_shown;
    m_ahead.picture = PagePicture(m_shown->view());
    m_ahead.picture.whole();
    // Read after the painting, so that a change of look which the painting itself brings about
    // does not make the picture count as stale.
    m_ahead.look = m_shown->view()->lookGeneration();
}

// Only while nothing on the page has changed since.
std::optional<PagePicture> PageViewController::takeShownPagePicture() {
    // The stored picture is given up whether or not it can still be used, so each one serves at
    // most one turn.
    PaintedAhead ahead = std::exchange(m_ahead, PaintedAhead());
    if (!m_shown || ahead.page != m_shown || ahead.look != m_shown->view()->lookGeneration())
        return std::nullopt;
    return std::move(ahead.picture);
}

// Needs a source. A page that is found becomes a child here, and endTurn must let it go unless it
// becomes the shown page.
TurnablePage* PageViewController::neighbourOf(TurnablePage& page, TurnDirection direction) {
    TurnablePage* neighbour = direction == TurnDirection::Forward ? m_source->viewControllerAfter(*this, page)
                                                                  : m_source->viewControllerBefore(*this, page);
    if (neighbour)
        addChild(neighbour);
    return neighbour;
}

void PageViewController::beginTurn(TurnDirection direction) {
    if (!m_source || !m_shown)
        return;

    m_direction = direction;
    std::optional<PagePicture> shownPicture =
        m_style == TransitionStyle::PageCurl && direction == TurnDirection::Forward ? takeShownPagePicture()
                                                                                    : std::nullopt;
    if (m_style == TransitionStyle::Scroll) {
        m_neighbour = neighbourOf(*m_shown, direction);
    } else {
        // A curled sheet has two sides, so a turn moves two pages through the source: from page 1
        // forward, page 2 is the back and page 3 the neighbour.
        m_back = neighbourOf(*m_shown, direction);
        m_neighbour = m_back ? neighbourOf(*m_back, direction) : nullptr;
    }

    if (!m_neighbour) {
        // The shown page can still be dragged, with nothing beside it. The source gets no
        // willTransition, and endTurn sends no didFinishAnimating to match.
        m_transition = std::make_unique<SlideTransition>(direction, m_shown->view(), nullptr);
        return;
    }

    m_source->willTransition();
    view()->insertSubviewBelow(m_neighbour->view(), m_shown->view());
    if (m_style == TransitionStyle::Scroll) {
        m_transition = std::make_unique<SlideTransition>(direction, m_shown->view(), m_neighbour->view());
    } else {
        // Going forward the shown page is lifted; going back the earlier page is laid down over
        // it.
        TurnablePage& front = direction == TurnDirection::Forward ? *m_shown : *m_neighbour;
        m_transition = std::make_unique<CurlTransition>(direction, *view(), front, *m_back, std::move(shownPicture));
    }
}

void PageViewController::settleTurn(bool completes, Curve curve) {
    // Kept for endSettlingNow, which may have to finish the turn before the animation does.
    m_settlingCompletes = completes;
    m_settling.startAtOnce(
        {.duration = m_transition->beginSettling(completes), .curve = curve},
        [this](double progress) { m_transition->settle(progress); }, [this, completes] { endTurn(true, completes); });
}

void PageViewController::endSettlingNow() {
    if (m_settling.isRunning())
        endTurn(true, m_settlingCompletes);
}

void PageViewController::endTurn(bool finished, bool completed) {
    // Makes it harmless to call when no turn is running.
    if (!m_transition)
        return;

    // The animation's callbacks use the transition, so it stops before the transition goes.
    m_settling.stop();
    // The back goes first, because the curl's destructor discards the holder that its view sits
    // in.
    letGo(std::exchange(m_back, nullptr));
    m_transition.reset();

    TurnablePage* neighbour = std::exchange(m_neighbour, nullptr);
    if (!neighbour)
        return;
    // m_shown is already up to date when the source is told.
    letGo(completed ? std::exchange(m_shown, neighbour).data() : neighbour);
    if (m_source)
        m_source->didFinishAnimating(*this, finished, completed);
}

} // namespace pelio
