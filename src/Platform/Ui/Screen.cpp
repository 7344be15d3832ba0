/*
 * Owns the one desktop window and what is layered in it: the app's windows, the status strip, and
 * a black veil on top that stands in for brightness. Windows come and go through `windowShown` and
 * `windowHidden`, which keep one back-to-front list; hit testing, the key window and the choice of
 * the controller that rules the strip all read that list. Events of the desktop window pass
 * through the InputRouter, to which the input calls here are handed on.
 */
#include "Platform/Ui/Screen.h"

#include "Platform/System/Device.h"
#include "Platform/Ui/Animation.h"
#include "Platform/Ui/Internal/InputRouter.h"
#include "Platform/Ui/Internal/StatusBar.h"
#include "Platform/Ui/ViewController.h"

#include <QCoreApplication>
#include <QQuickWindow>

namespace pelio {
namespace {

constexpr double kStatusBarZ = static_cast<int>(WindowLevel::StatusBar) - 1;
constexpr double kVeilZ = 1e6;
constexpr double kDarkestVeil = 0.75; // the lowest brightness must leave the screen readable
constexpr Duration kStatusBarFade = 200ms;

} // namespace

QRectF screenBounds() {
    return {QPointF(), Device::profile().screenSize};
}

double screenWidth() {
    return screenBounds().width();
}

double screenHeight() {
    return screenBounds().height();
}

double screenScale() {
    return Device::profile().scale;
}

// At scale 2 this is exactly one pixel. At scale 1 half a point would be half a pixel, so the line
// stays a whole one.
double hairline() {
    return screenScale() > 1 ? 0.5 : 1;
}

Screen& Screen::sharedInstance() {
    // Never deleted, so no destructor runs at exit; the routine that the constructor registers
    // takes the desktop window down instead.
    static auto* screen = new Screen;
    return *screen;
}

Screen::Screen() : m_quickWindow(new QQuickWindow), m_statusBar(new StatusBar), m_veil(new View(screenBounds())) {
    const QSize size = Device::profile().screenSize;
    m_quickWindow->setColor(Qt::black);
    m_quickWindow->resize(size);
    // Equal limits pin the window to the size that `screenBounds` reports.
    m_quickWindow->setMinimumSize(size);
    m_quickWindow->setMaximumSize(size);
    m_quickWindow->installEventFilter(&InputRouter::sharedInstance());

    m_statusBar->setZPosition(kStatusBarZ);
    m_statusBar->setParentItem(m_quickWindow->contentItem());
    QObject::connect(
        m_quickWindow, &QQuickWindow::frameSwapped, this, [this] { m_hasShownFrame = true; }, Qt::SingleShotConnection);
    m_veil->setZPosition(kVeilZ);
    m_veil->setBackgroundColor(Qt::black);
    m_veil->setAlpha(0);
    m_veil->setParentItem(m_quickWindow->contentItem());

    // The views stay until the process ends, but the render thread must stop while the platform is still there.
    qAddPostRoutine([] {
        QQuickWindow& window = sharedInstance().quickWindow();
        // Both flags must be off before the window hides; otherwise Qt may keep the scene graph
        // and the graphics context for a later show.
        window.setPersistentSceneGraph(false);
        window.setPersistentGraphics(false);
        window.hide();
        window.releaseResources();
        window.destroy();
    });
}

void Screen::show() {
    m_quickWindow->show();
    m_quickWindow->requestActivate();
}

QList<Window*> Screen::windows() const {
    return m_windows;
}

Window* Screen::keyWindow() const {
    if (m_keyWindow)
        return m_keyWindow;
    const auto topmost = std::find_if(m_windows.rbegin(), m_windows.rend(), [](const Window* window) {
        return window->isUserInteractionEnabled() && !window->m_letsTouchesThrough;
    });
    return topmost == m_windows.rend() ? nullptr : *topmost;
}

Window* Screen::mainWindow() const {
    return m_windows.value(0);
}

void Screen::windowShown(Window* window, bool makeKey) {
    // Removing first turns a second show into a move instead of a duplicate.
    m_windows.removeOne(window);
    // Finds the place after the last window of the same or a lower level. With Normal, Normal and
    // StatusBar in the list, another Normal window goes in at index 2. The search needs a list
    // sorted by level, an order that this insertion keeps.
    const auto above = std::ranges::upper_bound(m_windows, window->level(), {}, &Window::level);
    const qsizetype index = above - m_windows.begin();
    m_windows.insert(index, window);
    window->setParentItem(m_quickWindow->contentItem());
    if (index > 0)
        window->stackAfter(m_windows[index - 1]);

    if (!makeKey)
        return;
    m_keyWindow = window;
    // `windows()` gives a copy, so the loop holds even if the end of an edit shows or hides a
    // window.
    for (Window* other : windows()) {
        if (other != window)
            other->endEditing();
    }
}

void Screen::windowHidden(Window* window) {
    m_windows.removeOne(window);
    window->setParentItem(nullptr);
    // From here on `keyWindow` chooses by itself again, and no pointer to a window that may soon
    // be gone stays behind.
    if (m_keyWindow == window)
        m_keyWindow = nullptr;
}

View* Screen::hitTest(QPointF point) const {
    // Front to back, so the first window with a hit keeps the touch from those behind it. A window
    // that answers null lets it fall through to the next.
    for (auto window = m_windows.rbegin(); window != m_windows.rend(); ++window) {
        if (View* hit = (*window)->hitTest((*window)->convertFrom(point, nullptr)))
            return hit;
    }
    return nullptr;
}

void Screen::beginIgnoringInput() {
    InputRouter::sharedInstance().beginIgnoring();
}

void Screen::endIgnoringInput() {
    InputRouter::sharedInstance().endIgnoring();
}

void Screen::cancelTouch() {
    InputRouter::sharedInstance().cancelTouch();
}

void Screen::updateStatusBar() {
    // Windows above the strip, such as those of alerts, leave it as it is.
    const auto deciding = std::find_if(m_windows.rbegin(), m_windows.rend(), [](const Window* window) {
        return window->level() == WindowLevel::Normal && window->rootViewController();
    });
    if (deciding == m_windows.rend())
        return;

    const ViewController* controller = (*deciding)->rootViewController();
    // A modal that neither fills the screen nor claims the strip is passed over, but the walk goes
    // on to what it presents: if the root presents a small A, and A a full-screen B, then B
    // decides.
    for (auto* modal = controller->presentedController(); modal; modal = modal->presentedController()) {
        if (modal->m_modalStyle == ModalStyle::FullScreen || modal->m_capturesStatusBar)
            controller = modal;
    }
    // Containers may pass the decision down; the last one without such a child answers.
    while (const ViewController* child = controller->childForStatusBar())
        controller = child;

    setStatusBarStyle(controller->preferredStatusBarStyle());
    setStatusBarHidden(controller->prefersStatusBarHidden(), true);
}

void Screen::setStatusBarStyle(StatusBarStyle style) {
    m_statusBar->setStyle(style);
}

// Before the first frame there is nothing to fade from. A strip that has gone is not drawn at all, which keeps the
// bold face of its time out of a first page that never shows it.
void Screen::setStatusBarHidden(bool hidden, bool animated) {
    if (hidden == isStatusBarHidden())
        return;
    // A hidden strip must be drawn again before a fade in can be seen.
    m_statusBar->setHidden(false);
    const auto change = [&] { m_statusBar->setAlpha(hidden ? 0 : 1); };
    // Asks for the state anew when the fade ends. A fade out that was overtaken by a fade in must
    // not remove the strip that has come back.
    const auto gone = [this](bool) { m_statusBar->setHidden(isStatusBarHidden()); };
    if (animated && m_hasShownFrame) {
        animate(kStatusBarFade, change, this, gone);
    } else {
        change();
        gone(true);
    }
}

StatusBarStyle Screen::statusBarStyle() const {
    return m_statusBar->style();
}

// The alpha decides and not the hidden flag, which is set only once a fade is over.
bool Screen::isStatusBarHidden() const {
    return m_statusBar->alpha() == 0;
}

void Screen::setBrightness(double brightness) {
    m_brightness = std::clamp(brightness, 0.0, 1.0);
    // At brightness 0.4 the veil's alpha is 0.6 * 0.75 = 0.45.
    m_veil->setAlpha((1 - m_brightness) * kDarkestVeil);
}

void Screen::afterEachFrame(const QObject* owner, std::function<void()> step) {
    // The signal may come from the render thread. With the owner as its context the step runs in
    // the owner's thread and is disconnected when the owner dies. Each call adds a further step.
    QObject::connect(m_quickWindow, &QQuickWindow::frameSwapped, owner, std::move(step));
}

QImage Screen::grab() {
    QImage frame = m_quickWindow->grabWindow();
    // The image is measured in pixels: 750 of them across a screen of 375 points give a ratio of
    // 2, so the frame has the screen's size in points.
    frame.setDevicePixelRatio(frame.width() / screenWidth());
    return frame;
}

} // namespace pelio
