#pragma once

#include "Platform/System/Clock.h"
#include "Platform/Ui/Animation.h"
#include "Reader/Turning/PagePicture.h"
#include "Reader/Turning/PageTransition.h"
#include "Reader/Turning/TurnablePage.h"

#include <memory>

namespace pelio {

class PageViewController;
class PanGesture;

// Supplies the pages of a PageViewController and hears about its turns. A page without a QObject parent is deleted
// once it is no longer shown.
class PageViewControllerDataSource : public QObject {
public:
    // Asked only when a turn starts. A curl asks twice: for the back of the sheet, and then for what follows that.
    // Null refuses the turn.
    virtual TurnablePage* viewControllerBefore(const PageViewController& turner, TurnablePage& page) = 0;
    virtual TurnablePage* viewControllerAfter(const PageViewController& turner, TurnablePage& page) = 0;

    // Every start is followed by exactly one end, also when the turner is given another page or loses its source.
    virtual void willTransition() = 0;
    virtual void didFinishAnimating(PageViewController& turner, bool finished, bool completed) = 0;

    // True keeps a tap from turning the page, because something on the page answers to it.
    virtual bool claimsTap(TurnablePage& page, QPointF point) = 0;
};

// Shows one page and turns to its neighbours under the finger. A curl also turns on a tap in an outer fifth.
class PageViewController : public ViewController {
public:
    enum class TransitionStyle { PageCurl, Scroll };

    explicit PageViewController(TransitionStyle style);
    ~PageViewController() override;

    // The turn that a tap at this point stands for; none in the middle of the screen.
    static std::optional<TurnDirection> tapZoneAt(QPointF point);

    TransitionStyle transitionStyle() const { return m_style; }
    void setDataSource(PageViewControllerDataSource* source);

    // During a turn, the page that is being left.
    TurnablePage* shownPage() const { return m_shown; }
    // Shows the page at once, giving up a turn that is under way.
    void setShownPage(TurnablePage* page);

    // Turns without a finger. A turn that is still settling ends first, so quick presses are not lost.
    void turnPage(TurnDirection direction);
    // Swipes and taps of the user; turnPage still works while they are off.
    void setUserTurnsEnabled(bool enabled);

private:
    void followPan(PanGesture& pan);
    bool turnsOnTap(const Touch& touch) const;

    TurnablePage* neighbourOf(TurnablePage& page, TurnDirection direction);
    void beginTurn(TurnDirection direction);
    void settleTurn(bool completes, Curve curve);
    void endSettlingNow();
    void endTurn(bool finished, bool completed);
    void paintShownPageAhead();
    std::optional<PagePicture> takeShownPagePicture();

    TransitionStyle m_style;
    QPointer<PageViewControllerDataSource> m_source;
    PanGesture* m_pan;
    QPointer<TurnablePage> m_shown;

    // The turn under way. Without a neighbour it is only a tug that springs back, of which the source hears nothing.
    std::unique_ptr<PageTransition> m_transition;
    TurnDirection m_direction = TurnDirection::Forward;
    QPointer<TurnablePage> m_neighbour;
    QPointer<TurnablePage> m_back;
    ValueAnimator m_settling;
    bool m_settlingCompletes = false;
    bool m_userTurns = true;

    // The shown page, painted while nothing happens so that a curl need not wait for it, and how it looked then (see
    // View::lookGeneration).
    struct PaintedAhead {
        QPointer<TurnablePage> page;
        quint64 look = 0;
        PagePicture picture;
    };
    PaintedAhead m_ahead;
    Timer m_paintingAhead;
};

} // namespace pelio
