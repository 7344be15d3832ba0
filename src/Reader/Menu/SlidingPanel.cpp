/*
 * Moves a sheet between a resting place and a place just off one edge of the host, with a timer
 * that runs the completion when the move should be over. The order is `attach`, `slideIn`,
 * `slideOut`; the controller stays a child of the host afterwards, and only its view is removed.
 */
#include "Reader/Menu/SlidingPanel.h"

#include "Platform/System/Result.h"
#include "Platform/Ui/Animation.h"

#include <utility>

namespace pelio {

SlidingPanel::SlidingPanel(ViewController& host, Edge edge, Duration inDuration, Duration outDuration,
                           std::function<Content()> make)
    : m_host(host), m_edge(edge), m_inDuration(inDuration), m_outDuration(outDuration), m_make(std::move(make)) {}

const SlidingPanel::Content& SlidingPanel::content() {
    if (!m_content) {
        m_content = m_make();
        m_host.addChild(m_content->controller);
    }
    return *m_content;
}

void SlidingPanel::attach() {
    View* view = content().controller->view();
    // This comes before the flag is set because it clears the flag, and it cancels an exit whose
    // end would remove the view again.
    removeAtOnce();
    m_isPresented = true;
    place(false);
    m_host.view()->addSubview(view);
}

void SlidingPanel::slideIn(Completion completion) {
    if (!m_isPresented)
        return;
    animate({.duration = m_inDuration, .curve = Curve::EaseOut}, [this] { place(true); });
    m_moveEnd = after(m_inDuration, m_content->controller, std::move(completion));
}

void SlidingPanel::slideOut(Completion completion, std::optional<Duration> duration) {
    const Timing timing{.duration = duration.value_or(m_outDuration), .curve = Curve::EaseOut};
    // It leaves from where it rests, also when it is sent back on its way in, so that every exit looks alike. One
    // already on its way out goes on from where it is.
    if (std::exchange(m_isPresented, false))
        m_content->sheet->removeAllAnimations();
    animate(timing, [this] { place(false); });
    m_moveEnd = after(timing.duration, m_content->controller, [this, completion] {
        m_content->controller->view()->removeFromSuperview();
        complete(completion);
    });
}

void SlidingPanel::removeAtOnce() {
    m_moveEnd.cancel();
    m_isPresented = false;
    if (m_content)
        m_content->controller->view()->removeFromSuperview();
}

void SlidingPanel::place(bool onScreen) const {
    View* sheet = m_content->sheet;
    // With a host 800 high, a bottom sheet of 300 rests at y 500 and hides at 800. A left sheet
    // 280 wide rests at x 0 and hides at -280.
    if (m_edge == Edge::Left)
        sheet->setX(onScreen ? 0 : -sheet->width());
    else
        sheet->setY(m_host.view()->height() - (onScreen ? sheet->height() : 0));

    if (m_content->mask && !onScreen)
        m_content->mask->setAlpha(0);
}

} // namespace pelio
