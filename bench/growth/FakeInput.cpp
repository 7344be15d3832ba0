/*
 * Finds another process's window on an X display and plays pointer and key events into the server
 * through XTest. A caller opens the display, finds the window by process id and then taps, drags
 * or types; all pointer gestures are built from moveTo and button, with sleeps in between that
 * block the calling thread. Positions are turned from window to screen coordinates at every move,
 * so a window that has moved is still hit.
 */
#include "FakeInput.h"

#include <QThread>

#include <utility>

// Last: Xlib's macros would otherwise clash with Qt's names.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

namespace {

// Gives 0 when the window carries no usable process id.
qint64 pidOf(Display* display, Window window) {
    // True means that the atom is looked up but not created; if no client has ever used the name,
    // no window can have the property.
    const Atom property = XInternAtom(display, "_NET_WM_PID", True);
    if (property == None)
        return 0;
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long left = 0;
    unsigned char* data = nullptr;
    qint64 pid = 0;
    // Xlib returns 32-bit properties as an array of unsigned long, even where a long has 64 bits,
    // hence the cast below.
    if (XGetWindowProperty(display, window, property, 0, 1, False, XA_CARDINAL, &type, &format, &count, &left, &data) ==
            Success &&
        data && count == 1 && format == 32)
        pid = static_cast<qint64>(*reinterpret_cast<unsigned long*>(data));
    if (data)
        XFree(data);
    return pid;
}

bool isViewable(Display* display, Window window) {
    XWindowAttributes attributes{};
    return XGetWindowAttributes(display, window, &attributes) && attributes.map_state == IsViewable;
}

// Ignores the errors of windows that go while they are looked at.
int ignoreErrors(Display*, XErrorEvent*) {
    return 0;
}

} // namespace

std::optional<FakeInput> FakeInput::open(const QString& displayName) {
    Display* display = XOpenDisplay(displayName.toLocal8Bit().constData());
    if (!display)
        return std::nullopt;
    int event = 0;
    int error = 0;
    int major = 0;
    int minor = 0;
    if (!XTestQueryExtension(display, &event, &error, &major, &minor)) {
        XCloseDisplay(display);
        return std::nullopt;
    }
    // Xlib's default handler ends the process on an error such as a window that has just closed.
    // The handler holds for the whole process, not only for this display.
    XSetErrorHandler(ignoreErrors);
    return FakeInput(display);
}

// Clearing the other pointer leaves one owner, so the connection is closed once.
FakeInput::FakeInput(FakeInput&& other) noexcept
    : m_display(std::exchange(other.m_display, nullptr)), m_window(other.m_window) {}

FakeInput::~FakeInput() {
    if (m_display)
        XCloseDisplay(m_display);
}

// Looks at the direct children of the root window and stops at the first match. The old window is
// forgotten first, so a failed search leaves none.
bool FakeInput::findWindowOf(qint64 pid) {
    Window root = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    m_window = 0;
    if (!XQueryTree(m_display, DefaultRootWindow(m_display), &root, &parent, &children, &count))
        return false;
    for (unsigned int index = 0; index < count && !m_window; ++index) {
        if (pidOf(m_display, children[index]) == pid && isViewable(m_display, children[index]))
            m_window = children[index];
    }
    if (children)
        XFree(children);
    return m_window != 0;
}

QRect FakeInput::windowFrame() const {
    XWindowAttributes attributes{};
    if (!m_window || !XGetWindowAttributes(m_display, m_window, &attributes))
        return {};
    int x = 0;
    int y = 0;
    Window child = 0;
    // The attributes give a position relative to the parent window, so the window's own corner is
    // translated to the root to get its place on the screen.
    XTranslateCoordinates(m_display, m_window, DefaultRootWindow(m_display), 0, 0, &x, &y, &child);
    return {x, y, attributes.width, attributes.height};
}

// With the window at (100, 50), the point (20, 30) becomes (120, 80) on the screen.
void FakeInput::moveTo(QPoint at) {
    const QRect frame = windowFrame();
    XTestFakeMotionEvent(m_display, DefaultScreen(m_display), frame.x() + at.x(), frame.y() + at.y(), CurrentTime);
    XFlush(m_display);
}

void FakeInput::button(bool down) {
    XTestFakeButtonEvent(m_display, 1, down ? True : False, CurrentTime);
    // Xlib buffers requests; without the flush, a press could wait out the sleep that follows and
    // reach the server together with its release.
    XFlush(m_display);
}

void FakeInput::tap(QPoint at) {
    press(at, 60);
}

void FakeInput::press(QPoint at, int holdMs) {
    moveTo(at);
    button(true);
    QThread::msleep(holdMs);
    button(false);
}

void FakeInput::drag(QPoint from, QPoint to, int steps, int stepMs) {
    moveTo(from);
    button(true);
    for (int step = 1; step <= steps; ++step) {
        QThread::msleep(stepMs);
        // Counted from the start each time, so rounding does not add up and the last step lands
        // exactly on the end: 0 to 100 in four steps gives 25, 50, 75, 100.
        moveTo(from + (to - from) * step / steps);
    }
    button(false);
}

void FakeInput::key(const char* name) {
    const KeySym symbol = XStringToKeysym(name);
    // A name that X does not know, or a symbol that is not on the keyboard, gives code 0, and
    // nothing is sent.
    const KeyCode code = symbol == NoSymbol ? 0 : XKeysymToKeycode(m_display, symbol);
    if (!code)
        return;
    XTestFakeKeyEvent(m_display, code, True, CurrentTime);
    XTestFakeKeyEvent(m_display, code, False, CurrentTime);
    XFlush(m_display);
}

void FakeInput::type(const QString& latinText) {
    for (const QChar letter : latinText) {
        // Each character serves as its own X key name, which holds for letters and digits; key
        // passes over the ones it cannot find.
        const QByteArray name = QString(letter).toLatin1();
        key(name.constData());
        QThread::msleep(30);
    }
}
