#pragma once

#include "Platform/Ui/Window.h"

#include <functional>

class QQuickWindow;

namespace pelio {

class StatusBar;

constexpr double kStatusBarHeight = 20;
enum class StatusBarStyle { Dark, Light }; // of its text

// The screen in points; fixed for the run.
QRectF screenBounds();
double screenWidth();
double screenHeight();
double screenScale(); // pixels a point
double hairline();    // the thinnest line: 0.5 on dense screens, else 1

// The one desktop window. It stacks the app's windows, lays the status strip over those of normal level and hands
// them the input.
class Screen : public QObject {
public:
    static Screen& sharedInstance();

    void show();
    QQuickWindow& quickWindow() const { return *m_quickWindow; }

    QList<Window*> windows() const; // the shown ones, back to front
    Window* keyWindow() const;      // the last one made key; when it goes, the topmost that takes touches
    Window* mainWindow() const;     // the backmost

    // The view that a touch at this point would go to.
    View* hitTest(QPointF point) const;
    // Touches and keys are dropped while there have been more begins than ends.
    void beginIgnoringInput();
    void endIgnoringInput();
    // Takes the finger that is down away from its view and its gestures.
    void cancelTouch();

    // Asks the frontmost controller again. Pushing, popping, presenting and dismissing do so by themselves.
    void updateStatusBar();
    // These hold until the next `updateStatusBar`.
    void setStatusBarStyle(StatusBarStyle style);
    void setStatusBarHidden(bool hidden, bool animated = false);
    StatusBarStyle statusBarStyle() const;
    bool isStatusBarHidden() const;

    // 0 to 1; below 1 a veil dims everything.
    double brightness() const { return m_brightness; }
    void setBrightness(double brightness);

    // Renders a frame and returns it, with embedded items such as web pages.
    QImage grab();
    // Runs `step` each time that a frame has been shown, for as long as `owner` lives.
    void afterEachFrame(const QObject* owner, std::function<void()> step);

private:
    friend class Window;

    Screen();
    void windowShown(Window* window, bool makeKey);
    void windowHidden(Window* window);

    QQuickWindow* m_quickWindow = nullptr;
    StatusBar* m_statusBar = nullptr;
    bool m_hasShownFrame = false;
    View* m_veil = nullptr;
    QList<Window*> m_windows;
    Window* m_keyWindow = nullptr;
    double m_brightness = 1;
};

} // namespace pelio
