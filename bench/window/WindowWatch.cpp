/*
 * Finds the window of another process on an X display, sends it synthetic keys, taps and drags,
 * and times how soon its pixels change in answer. A search fills one state object with the
 * connection, the window's place and size, and the image it is read back into; the input and
 * capture methods then work on that state. Captures overwrite the same pixels where shared memory
 * is in use, so a picture that has to outlive the next one is copied. Timings come from one
 * monotonic clock: an input method returns its moment, and the watching loop counts from it. A
 * drag is begun before it is ended, since the finger's place is carried between the two calls.
 */
#include "bench/window/WindowWatch.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <X11/extensions/XTest.h>

#include <sys/ipc.h>
#include <sys/shm.h>

#include <cstdlib>
#include <ctime>
#include <thread>

namespace pelio::bench {
namespace {

// A colour that moves by no more than this is a shade that nobody sees change.
constexpr int kFaintestVisibleStep = 12;
constexpr auto kLookAgain = 10ms;
constexpr auto kPoll = 1ms;
constexpr double kGiveUpMs = 1000;
constexpr auto kHold = 40ms; // a finger on the glass, for a tap

// The largest move of the three channels, not their sum: from (100, 100, 100) to (110, 113, 100)
// it is 13, just past the faint limit of 12. Alpha is left out.
int visibleStep(QRgb before, QRgb after) {
    return std::max({std::abs(qRed(before) - qRed(after)), std::abs(qGreen(before) - qGreen(after)),
                     std::abs(qBlue(before) - qBlue(after))});
}

// An X request that fails would end the process by default. A window of another process can go, or change, at any
// time, so a failure here only means that the picture is not there.
thread_local bool requestFailed = false;

// Xlib ignores the value returned here. The handler runs in the thread that reads the error from
// the connection, so the thread-local flag reaches the caller that waits for the reply.
int noteFailure(::Display*, XErrorEvent*) {
    requestFailed = true;
    return 0;
}

std::optional<pid_t> processOf(::Display* display, ::Window window) {
    // True asks only for an atom that exists already. If no client has ever named it, no window
    // can carry the property.
    const Atom pidAtom = XInternAtom(display, "_NET_WM_PID", True);
    if (pidAtom == None)
        return std::nullopt;
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long left = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display, window, pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &count, &left, &data) !=
            Success ||
        !data)
        return std::nullopt;
    // Xlib hands over 32-bit properties as an array of longs, even where a long has 64 bits, so
    // the value is read as an unsigned long and then narrowed.
    const std::optional<pid_t> process =
        count == 1 && format == 32 ? std::optional(static_cast<pid_t>(*reinterpret_cast<unsigned long*>(data)))
                                   : std::nullopt;
    XFree(data);
    return process;
}

} // namespace

double monotonicMilliseconds() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

// Counts pixels, not the strength of their change: 100 visibly changed pixels in a 100 by 50
// picture give 0.02. A null `before` gives 1, which also keeps the division from meeting zero.
// Both pictures need 32 bits a pixel, as the rows are read as QRgb.
double changedShare(const QImage& before, const QImage& after) {
    if (before.size() != after.size() || before.isNull())
        return 1;
    qint64 changed = 0;
    for (int y = 0; y < before.height(); ++y) {
        const auto* from = reinterpret_cast<const QRgb*>(before.constScanLine(y));
        const auto* to = reinterpret_cast<const QRgb*>(after.constScanLine(y));
        for (int x = 0; x < before.width(); ++x)
            changed += from[x] != to[x] && visibleStep(from[x], to[x]) > kFaintestVisibleStep;
    }
    return static_cast<double>(changed) / (static_cast<double>(before.width()) * before.height());
}

// Owns the connection, the image and the shared segment. `shared` tells which way a capture goes,
// and whether there is a segment to detach.
struct WindowWatch::Display {
    ::Display* display = nullptr;
    ::Window window = 0;
    QPoint origin; // of the window on the screen
    QSize size;
    XImage* image = nullptr;
    XShmSegmentInfo segment{};
    bool shared = false;

    ~Display() {
        replaceImage(nullptr);
        if (display)
            XCloseDisplay(display);
    }

    // Takes ownership of `replacement`. The segment is let go first, while `segment` still
    // describes it, and the connection must still be open, so the destructor calls this before it
    // closes the display.
    void replaceImage(XImage* replacement) {
        if (shared) {
            XShmDetach(display, &segment);
            shmdt(segment.shmaddr);
            shared = false;
        }
        if (image)
            XDestroyImage(image);
        image = replacement;
    }

    // Where the window is and how large, with an image of its size to read it back into. Shared memory spares the copy
    // through the display's connection, so that reading back costs the app little.
    bool measure() {
        XWindowAttributes attributes{};
        if (!XGetWindowAttributes(display, window, &attributes))
            return false;
        ::Window child = 0;
        XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, &origin.rx(), &origin.ry(), &child);
        size = QSize(attributes.width, attributes.height);
        // The old segment has to go before XShmCreateImage gets the same `segment` to fill. From
        // here until the end `shared` is false, so an early return leaves captures on the
        // XGetImage path.
        replaceImage(nullptr);
        if (!XShmQueryExtension(display))
            return true;
        image = XShmCreateImage(display, attributes.visual, attributes.depth, ZPixmap, nullptr, &segment, size.width(),
                                size.height());
        segment.shmid =
            image ? shmget(IPC_PRIVATE, static_cast<size_t>(image->bytes_per_line) * image->height, IPC_CREAT | 0600)
                  : -1;
        if (segment.shmid < 0) {
            replaceImage(nullptr); // each capture then asks for a copy
            return true;
        }
        segment.shmaddr = image->data = static_cast<char*>(shmat(segment.shmid, nullptr, 0));
        segment.readOnly = False;
        XShmAttach(display, &segment);
        // The attach request is only queued until now. The round trip lets the display attach
        // before the segment is marked for removal.
        XSync(display, False);
        shmctl(segment.shmid, IPC_RMID, nullptr); // gone once both sides have let go
        shared = true;
        return true;
    }

    void flush() const { XFlush(display); }
};

WindowWatch::WindowWatch(std::unique_ptr<Display> display) : m_display(std::move(display)) {}
// Defined here, where Display is complete, because the unique_ptr has to be able to delete it.
WindowWatch::~WindowWatch() = default;
WindowWatch::WindowWatch(WindowWatch&&) noexcept = default;
WindowWatch& WindowWatch::operator=(WindowWatch&&) noexcept = default;

// Looks again every 10 ms until the deadline, and only at direct children of the root. The first
// viewable one of the process that is at least 2 pixels wide wins. The deadline is tested before
// each look, so a timeout of zero finds nothing. The error handler set here holds for the whole
// process.
std::optional<WindowWatch> WindowWatch::find(pid_t process, std::chrono::milliseconds timeout,
                                             const QByteArray& display) {
    XSetErrorHandler(noteFailure);
    auto state = std::make_unique<Display>();
    state->display = XOpenDisplay(display.isEmpty() ? nullptr : display.constData());
    if (!state->display)
        return std::nullopt;
    ::Display* connection = state->display;
    const double giveUpAt = monotonicMilliseconds() + static_cast<double>(timeout.count());
    while (monotonicMilliseconds() < giveUpAt) {
        ::Window root = 0;
        ::Window parent = 0;
        ::Window* children = nullptr;
        unsigned int count = 0;
        XQueryTree(connection, DefaultRootWindow(connection), &root, &parent, &children, &count);
        for (unsigned int i = 0; i < count && !state->window; ++i) {
            XWindowAttributes attributes{};
            if (processOf(connection, children[i]) != process ||
                !XGetWindowAttributes(connection, children[i], &attributes) || attributes.map_state != IsViewable ||
                attributes.width < 2)
                continue;
            state->window = children[i];
            state->measure();
        }
        if (children)
            XFree(children);
        if (state->window) {
            XSetInputFocus(connection, state->window, RevertToParent, CurrentTime);
            // Waits until the display has handled the focus request, so that keys sent after the
            // return come later than it.
            XSync(connection, False);
            return WindowWatch(std::move(state));
        }
        std::this_thread::sleep_for(kLookAgain);
    }
    return std::nullopt;
}

QSize WindowWatch::size() const {
    return m_display->size;
}

// An empty picture means that the read failed or that pixels are not 32 bits wide. After a failed
// read the window is measured anew, so the next call works with its present size and a matching
// image.
QImage WindowWatch::capture() {
    Display& d = *m_display;
    requestFailed = false;
    if (d.shared)
        XShmGetImage(d.display, d.window, d.image, 0, 0, AllPlanes);
    else
        d.replaceImage(XGetImage(d.display, d.window, 0, 0, d.size.width(), d.size.height(), AllPlanes, ZPixmap));
    // A window that has just been shown may still change its size.
    if (requestFailed || !d.image) {
        d.measure();
        return {};
    }
    if (d.image->bits_per_pixel != 32)
        return {};
    // The QImage wraps the XImage's memory without owning it. It stays valid only until that image
    // is replaced or refilled.
    return {reinterpret_cast<const uchar*>(d.image->data), d.size.width(), d.size.height(), d.image->bytes_per_line,
            QImage::Format_RGB32};
}

std::optional<QImage> WindowWatch::waitForRest(std::chrono::milliseconds quiet, std::chrono::milliseconds timeout) {
    const double giveUpAt = monotonicMilliseconds() + static_cast<double>(timeout.count());
    // Without the copies both pictures could lie in the same shared memory and would compare equal
    // whatever the window did.
    QImage last = capture().copy();
    while (monotonicMilliseconds() < giveUpAt) {
        std::this_thread::sleep_for(quiet);
        QImage now = capture().copy();
        // Two failed captures are equal as well, both being null, and must not pass for a window
        // at rest.
        if (!now.isNull() && now == last)
            return now;
        last = std::move(now);
    }
    return std::nullopt;
}

// `rest` must have pixels of its own, since each capture may overwrite the shared ones. With
// `keptFrames` 3 the list ends at 4 pictures at most: the rest and three that each differ from the
// one kept before. The loop stops once the share is reached and the list is full, or a second
// after the input.
WindowWatch::Answer WindowWatch::watchAnswer(const QImage& rest, double inputAt, int keptFrames, double share) {
    Answer answer;
    QImage last = rest;
    if (keptFrames > 0)
        answer.frames.append(rest);
    while (monotonicMilliseconds() - inputAt < kGiveUpMs) {
        const QImage shown = capture();
        // Read after the capture, so the time includes reading the picture back.
        const double at = monotonicMilliseconds() - inputAt;
        if (keptFrames > 0 && shown != last && answer.frames.size() <= keptFrames)
            answer.frames.append(last = shown.copy());
        const double changed = changedShare(rest, shown);
        if (changed > 0 && answer.firstChange < 0)
            answer.firstChange = at;
        if (changed >= share && answer.visible < 0)
            answer.visible = at;
        if (answer.visible >= 0 && (keptFrames == 0 || answer.frames.size() > keptFrames))
            break;
        // Reading back takes the display's time too, which the app needs for its frames.
        std::this_thread::sleep_for(kPoll);
    }
    return answer;
}

double WindowWatch::pressKey(unsigned long keySymbol) {
    Display& d = *m_display;
    const KeyCode code = XKeysymToKeycode(d.display, keySymbol);
    XTestFakeKeyEvent(d.display, code, True, CurrentTime);
    // The press waits in Xlib's buffer until the flush, so the clock is read just before it
    // leaves. The release has its own flush and does not delay the press.
    const double pressedAt = monotonicMilliseconds();
    d.flush();
    XTestFakeKeyEvent(d.display, code, False, CurrentTime);
    d.flush();
    return pressedAt;
}

// The moment is that of the release, so the 40 ms hold is not counted in the answer. `point` is
// relative to the window, whose origin is the one last measured.
double WindowWatch::tap(QPoint point) {
    Display& d = *m_display;
    const QPoint at = d.origin + point;
    XTestFakeMotionEvent(d.display, -1, at.x(), at.y(), CurrentTime);
    XTestFakeButtonEvent(d.display, Button1, True, CurrentTime);
    d.flush();
    std::this_thread::sleep_for(kHold);
    XTestFakeButtonEvent(d.display, Button1, False, CurrentTime);
    const double releasedAt = monotonicMilliseconds();
    d.flush();
    return releasedAt;
}

double WindowWatch::beginDrag(QPoint from, QPoint to) {
    Display& d = *m_display;
    const QPoint start = d.origin + from;
    XTestFakeMotionEvent(d.display, -1, start.x(), start.y(), CurrentTime);
    XTestFakeButtonEvent(d.display, Button1, True, CurrentTime);
    d.flush();
    std::this_thread::sleep_for(kHold);
    // Kept in screen coordinates for endDrag, which starts from here with the button still down.
    m_finger = d.origin + to;
    XTestFakeMotionEvent(d.display, -1, m_finger.x(), m_finger.y(), CurrentTime);
    const double movedAt = monotonicMilliseconds();
    d.flush();
    return movedAt;
}

void WindowWatch::endDrag(QPoint to, int steps, std::chrono::milliseconds duration) {
    Display& d = *m_display;
    const QPoint from = m_finger;
    for (int step = 1; step <= steps; ++step) {
        // Multiplied before it is divided, so the last step lands exactly on the target. From y
        // 500 to 300 in 4 steps it passes 450, 400, 350 and 300. `from` is a copy because m_finger
        // moves along.
        m_finger = from + (d.origin + to - from) * step / steps;
        XTestFakeMotionEvent(d.display, -1, m_finger.x(), m_finger.y(), CurrentTime);
        d.flush();
        // Whole milliseconds: 300 ms in 7 steps waits 42 ms each time, 294 in all.
        std::this_thread::sleep_for(duration / steps);
    }
    XTestFakeButtonEvent(d.display, Button1, False, CurrentTime);
    d.flush();
}

} // namespace pelio::bench
