#pragma once

#include "Platform/Ui/View.h"

namespace pelio {

// OtherProgram is for stand-ins of other programs, which lie above everything of the app while they are in front.
enum class WindowLevel { Normal = 0, StatusBar = 1000, Alert = 2000, OtherProgram = 3000 };

// The root of a tree of views, as large as the screen. Windows lie by level, and a later one above an earlier one of
// its level. A shown window takes every touch, unless its user interaction is off or it lets them through.
// It belongs to its maker: give it a QObject parent, or `discard` it when it has served.
class Window : public View {
public:
    explicit Window(WindowLevel level = WindowLevel::Normal);
    ~Window() override;

    WindowLevel level() const { return m_level; }

    void makeKeyAndVisible();
    void show(); // without becoming key
    void hide(); // its views leave the screen, and their controllers are told so
    bool isKeyWindow() const;

    // The controller's view fills the window, under whatever else has been added. Adopts a controller without a
    // QObject parent, and deletes it when it is replaced.
    ViewController* rootViewController() const;
    void setRootViewController(ViewController* controller);

    // Touches that hit none of the window's subviews go to the windows below.
    void setLetsTouchesThrough(bool lets) { m_letsTouchesThrough = lets; }
    View* hitTest(QPointF point) override;

private:
    friend class Screen;

    void show(bool makeKey);

    WindowLevel m_level;
    QPointer<QObject> m_root;
    bool m_letsTouchesThrough = false;
};

} // namespace pelio
