#pragma once

#include "Platform/System/Clock.h"
#include "Platform/Ui/ViewController.h"

namespace pelio {

// Moves one panel on and off its host's view. The panel is made on first use and then kept, with its state. Each
// move takes the place of the one under way, whose completion is dropped.
class SlidingPanel {
public:
    using Completion = std::function<void()>;

    enum class Edge { Bottom, Left };

    struct Content {
        ViewController* controller; // its view covers the screen
        View* sheet;                // what slides, inside that view
        View* mask = nullptr;       // fades as the sheet leaves
    };

    SlidingPanel(ViewController& host, Edge edge, Duration inDuration, Duration outDuration,
                 std::function<Content()> make);

    // Adds the panel to the host, with its sheet just off the screen.
    void attach();
    // Does nothing unless the panel is presented.
    void slideIn(Completion completion);
    // From its resting place, wherever it was; ends with the panel removed.
    void slideOut(Completion completion = {}, std::optional<Duration> duration = {});
    void removeAtOnce();

    // Attached, and not on its way out.
    bool isPresented() const { return m_isPresented; }

    const Content& content();

private:
    void place(bool onScreen) const;

    ViewController& m_host;
    Edge m_edge;
    Duration m_inDuration;
    Duration m_outDuration;
    std::function<Content()> m_make;
    std::optional<Content> m_content;
    Timer m_moveEnd;
    bool m_isPresented = false;
};

} // namespace pelio
