#pragma once

#include <QImage>
#include <QPoint>

#include <chrono>
#include <memory>
#include <optional>

#include <sys/types.h>

namespace pelio::bench {

using namespace std::chrono_literals;

// Milliseconds of the monotonic clock, which every process on the machine shares.
double monotonicMilliseconds();

// A share of the pixels that differ visibly between two pictures of the same size: by more than a faint shade in one
// of their colours. 1 when the sizes differ.
double changedShare(const QImage& before, const QImage& after);

// The share of a window's pixels that have to change for a person to see that it answers.
constexpr double kVisibleShare = 0.02;

// The window of another process on the X display, read back from the display as it is shown there, and given input
// through the display as a keyboard and a mouse would give it.
class WindowWatch {
public:
    ~WindowWatch();
    WindowWatch(WindowWatch&&) noexcept;
    WindowWatch& operator=(WindowWatch&&) noexcept;

    // The shown window of that process, once it is there.

    QSize size() const;
    // What the window shows now. The picture shares its pixels with the next capture: copy it to keep it.
    QImage capture();
    // The one on the display that DISPLAY names when `display` is empty.
    static std::optional<WindowWatch> find(pid_t process, std::chrono::milliseconds timeout, const QByteArray& display);
    // Until two captures `quiet` apart show the same, and returns that picture; nothing if it never comes to rest.
    std::optional<QImage> waitForRest(std::chrono::milliseconds quiet, std::chrono::milliseconds timeout);

    // Each returns the moment at which the input left for the display.
    double pressKey(unsigned long keySymbol);
    double tap(QPoint point);
    // A finger comes down at `from` and moves to `to`; the moment is that of the move.
    double beginDrag(QPoint from, QPoint to);
    // It goes on to `to` in `steps` even moves over `duration`, and lifts.
    void endDrag(QPoint to, int steps, std::chrono::milliseconds duration);

    // What the window showed after input that left at `inputAt`, read back until `share` of it has changed from
    // `rest`, for a second at most.
    struct Answer {
        double firstChange = -1; // milliseconds after the input, to the first visible pixel; -1 for none
        double visible = -1;     // and to the first frame with the share
        QList<QImage> frames;    // with `keptFrames`: the page at rest, then each frame that was read back
    };
    Answer watchAnswer(const QImage& rest, double inputAt, int keptFrames = 0, double share = kVisibleShare);

private:
    struct Display;
    explicit WindowWatch(std::unique_ptr<Display> display);
    std::unique_ptr<Display> m_display;
    QPoint m_finger;
};

} // namespace pelio::bench
