#pragma once

#include <QPoint>
#include <QRect>
#include <QString>

#include <optional>

using Display = struct _XDisplay;

// A person's hands on a real window: pointer and keys sent through the X server's test extension, as if they came from
// the devices. Coordinates are the window's own.
class FakeInput {
public:
    // Null where there is no display or it lacks the test extension.
    static std::optional<FakeInput> open(const QString& displayName);
    FakeInput(FakeInput&& other) noexcept;
    FakeInput& operator=(FakeInput&&) = delete;
    FakeInput(const FakeInput&) = delete;
    FakeInput& operator=(const FakeInput&) = delete;
    ~FakeInput();

    // The top-level window that this process shows, found by the process id it carries.
    bool findWindowOf(qint64 pid);
    // Where the window is on the screen now; empty once it has gone.
    QRect windowFrame() const;

    void tap(QPoint at);
    // Presses for `holdMs`, then lets go where it pressed.
    void press(QPoint at, int holdMs);
    // From one point to the other in `steps` moves, `stepMs` apart.
    void drag(QPoint from, QPoint to, int steps, int stepMs);
    // A key by its X name ("Escape", "Right", "a", "Return").
    void key(const char* name);
    void type(const QString& latinText);

private:
    explicit FakeInput(Display* display) : m_display(display) {}
    void moveTo(QPoint at);
    void button(bool down);

    Display* m_display = nullptr;
    unsigned long m_window = 0;
};
