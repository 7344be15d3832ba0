#pragma once

#include "Platform/System/Clock.h"
#include "Platform/Ui/Gestures.h"
#include "Platform/Ui/Screen.h"
#include "Platform/Ui/ViewController.h"

// Works the app as a person does, through events sent to the real window. A view is named by its name (View::setName)
// or by its whole text. An action on a view that is missing, covered or off the screen fails the test and returns
// false. Actions first let running animations end, so `tap("a"); tap("b");` works across a transition; the ones that
// take a point act at once.
//
//     ui::show(new MyScreen);
//     ui::tap("login.phone");
//     ui::type("13800138000");
//     ui::tap(localized("StringLogin"));
//     EXPECT_TRUE(ui::waitForView("mine.nickname"));
//     ui::screenshot("mine");

namespace pelio::ui {

// --- Putting something on the screen without the whole app ---

Window* mainWindow(); // a white key window, made if there is none
void show(ViewController* root);

// --- Finding. Only views that are in a shown window and neither hidden nor transparent; frontmost first. ---

QList<View*> findAll(const std::function<bool(View*)>& matches, View* within = nullptr);
View* find(const QString& nameOrText, View* within = nullptr); // prefers one that can be reached; null if none
View* findContaining(const QString& partOfText, View* within = nullptr);

template <class T>
QList<T*> findAll(View* within = nullptr) {
    QList<T*> views;
    for (View* view : findAll([](View* candidate) { return dynamic_cast<T*>(candidate) != nullptr; }, within))
        views.append(static_cast<T*>(view));
    return views;
}

template <class T>
T* find(View* within = nullptr) {
    return findAll<T>(within).value(0);
}

template <class T>
T* find(const QString& nameOrText, View* within = nullptr) {
    return dynamic_cast<T*>(find(nameOrText, within));
}

// Some of it lies on the screen, inside every ancestor that clips.
bool isShown(const View* view);
bool isShown(const QString& nameOrText);
// A touch at its middle would go to it, to something inside it or, if it takes no touches, to what holds it.
bool isReachable(View* view);
bool waitForView(const QString& nameOrText); // as `waitFor`, until it is shown
QStringList visibleTexts();
QString describeScreen(); // the tree of shown views, for a failing test

// --- Acting ---

bool tap(const QString& nameOrText);
bool tap(View* view);
void tapAt(QPointF point);
// A tap made at that earlier moment of the app's clock that reaches the app only now, as one does while it is busy.
void tapAt(QPointF point, Duration madeAt);
void doubleTapAt(QPointF point);
bool longPress(const QString& nameOrText, Duration hold = Duration(800));
bool longPress(View* view, Duration hold = Duration(800));
void longPressAt(QPointF point, Duration hold = Duration(800));

// Moves at an even pace while the clock steps. A flick lets go in motion; a drag rests first, so nothing coasts.
void drag(QPointF from, QPointF to, Duration duration = Duration(300));
void flick(QPointF from, QPointF to, Duration duration = Duration(100));
bool swipe(View* view, Direction direction); // a flick across most of it
void swipeBack();                            // from the left edge
void pinch(QPointF center, double scale);    // with two fingers
void wheel(QPointF point, int notches);      // positive scrolls further down the content

// The parts of a touch, for looking at what happens in between.
void press(QPointF point);
void moveTo(QPointF point, Duration duration = Duration(0));
void release();

// To the text input that has the focus: ASCII as keys, a character beyond the Basic Multilingual Plane as a key that
// carries it (as an emoji keyboard sends it), anything else through the input method.
void type(const QString& text);
void pressKey(Qt::Key key, Qt::KeyboardModifiers modifiers = {});

// Steps the clock until every animation that has an end has reached it (for ten seconds at most).
void settle();

// --- Looking ---

// Saves build/screenshots/<name>.png as the screen is now.
QImage screenshot(const QString& name);
QColor colorAt(QPointF point);

} // namespace pelio::ui
