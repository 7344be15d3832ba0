/*
 * Plays the user: finds views by name or text, works out where a touch on them would land and
 * sends the input through Qt's window. Gestures on a view first let animations end and fail the
 * test, with a description of the screen, when the view cannot be touched; gestures on a point are
 * sent unchecked. Mouse gestures are built from press(), moveTo() and release(), which share one
 * finger position and have to be called in that order. Holding and moving advance the app's clock,
 * while a plain tap takes no time on it.
 */
#include "support/UiDriver.h"

#include "Platform/Ui/Internal/Animator.h"
#include "Platform/Ui/Internal/InputRouter.h"
#include "Platform/Ui/Internal/ViewMotion.h"
#include "Platform/Ui/Internal/ViewSurface.h"
#include "support/TestSupport.h"

#include <QGuiApplication>
#include <QQuickWindow>
#include <QStyleHints>
#include <QtTest/qtestkeyboard.h>
#include <QtTest/qtestmouse.h>
#include <QtTest/qtesttouch.h>

#include <cxxabi.h>

namespace pelio::ui {
namespace {

constexpr Duration kLongestSettling = 10s;
constexpr Duration kRestBeforeRelease = 150ms;
constexpr double kLeastVisibleAlpha = 0.01;

// Where the last mouse event went. moveTo() starts from here, and release() lets go here.
QPointF fingerPosition;

// The desktop window, shown and with the focus.
QQuickWindow& desktopWindow() {
    QQuickWindow& window = Screen::sharedInstance().quickWindow();
    if (!window.isVisible()) {
        Screen::sharedInstance().show();
        // Exposure comes from the platform and not from the app, so the app's clock stands still
        // for it.
        EXPECT_TRUE(test::waitWithoutTime([&] { return window.isExposed(); }));
        test::pump();
    }
    return window;
}

// Frames can be out of date until a pending layout is done, so searches and hit tests call this
// first.
void layOutAll() {
    for (Window* window : Screen::sharedInstance().windows())
        window->layoutIfNeeded();
}

// Stamped on the app's clock, as a window system stamps its events on its own, from the moment the event was made: now
// unless a test says otherwise. Qt is kept from pairing presses into double clicks, which the app finds for itself.
void sendMouse(QEvent::Type type, Qt::MouseButtons held, std::optional<Duration> madeAt = std::nullopt) {
    constexpr qint64 kStampBase = 1000000;
    // Clock and stamps share one base, so their difference is the age of the event. At an uptime
    // count of 250 both give 1000250.
    InputRouter::setEventClock([] { return kStampBase + Clock::uptime().count(); });
    QGuiApplication::styleHints()->setMouseDoubleClickInterval(0);
    QQuickWindow& window = desktopWindow();
    // `held` is the state after the event: the left button for a press or a move, none for a
    // release.
    qt_handleMouseEvent(&window, fingerPosition, window.mapToGlobal(fingerPosition), held,
                        type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, type, Qt::NoModifier,
                        static_cast<int>(kStampBase + madeAt.value_or(Clock::uptime()).count()));
    test::pump();
}

bool isSeen(const View* view) {
    return !view->isHidden() && view->alpha() >= kLeastVisibleAlpha;
}

void collect(View* view, const std::function<bool(View*)>& matches, QList<View*>& found) {
    // A view that is hidden or almost transparent takes its whole subtree with it.
    if (!isSeen(view))
        return;
    if (matches(view))
        found.prepend(view);
    for (View* subview : ViewSurface::of(view).subviewsInDrawingOrder())
        collect(subview, matches, found);
}

// What the screen and the clipping ancestors leave of a view.
QRectF shownPart(const View* view) {
    if (!view || !view->isInWindow())
        return {};
    QRectF part = view->screenFrame() & screenBounds();
    // Starts at the view itself, so its own hidden flag and alpha count as well. A view 100 high
    // whose clipping parent shows only its top 60 keeps 60. Views lying on top are not considered
    // here; isReachable() does that.
    for (const View* ancestor = view; ancestor; ancestor = ancestor->superview()) {
        if (!isSeen(ancestor))
            return {};
        if (ancestor->clipsToBounds())
            part &= ancestor->screenFrame();
    }
    return part;
}

// The view that takes the touches meant for this one: a button for its title, a cell for its label.
View* takerFor(View* view) {
    View* taker = view;
    for (View* ancestor = view; ancestor; ancestor = ancestor->superview()) {
        // The walk goes on to the top, so the outermost disabled ancestor decides. The result is
        // null when that one has no superview.
        if (!ancestor->isUserInteractionEnabled())
            taker = ancestor->superview();
    }
    return taker;
}

QString typeName(const View* view) {
    // The demangled name is allocated with malloc(), hence std::free as the deleter.
    const std::unique_ptr<char, void (*)(void*)> name(
        abi::__cxa_demangle(typeid(*view).name(), nullptr, nullptr, nullptr), std::free);
    return QString::fromLatin1(name.get()).remove("pelio::");
}

QString describe(const View* view) {
    if (!view)
        return QStringLiteral("nothing");
    const QRectF frame = view->screenFrame();
    QString text = typeName(view);
    if (!view->objectName().isEmpty())
        text += " #" + view->objectName();
    if (!view->visibleText().isEmpty())
        text += " \"" + view->visibleText().left(60) + '"';
    return text +
           QStringLiteral(" (%1, %2, %3 x %4)").arg(frame.x()).arg(frame.y()).arg(frame.width()).arg(frame.height());
}

void describeTree(const View* view, int depth, QString& text) {
    if (!isSeen(view))
        return;
    // A view with nothing to show is left out, but its subviews are still visited: without
    // clipping they can lie outside it and be on the screen.
    if (!shownPart(view).isEmpty())
        text += QString(2 * depth, u' ') + describe(view) + u'\n';
    for (const View* subview : view->subviews())
        describeTree(subview, depth + 1, text);
}

// Where to touch a view once the screen has come to rest; fails the test when there is no such place.
std::optional<QPointF> targetOf(const QPointer<View>& view) {
    // Handles events, which may delete the view. The QPointer then turns null, and the failure
    // below speaks of "nothing".
    settle();
    if (isReachable(view))
        return shownPart(view).center();

    const QRectF part = shownPart(view);
    const QString reason = part.isEmpty()
                               ? QStringLiteral("it is not on the screen")
                               : "the touch goes to " + describe(Screen::sharedInstance().hitTest(part.center()));
    ADD_FAILURE() << "Cannot touch " << describe(view).toStdString() << ": " << reason.toStdString() << "\n"
                  << describeScreen().toStdString();
    return std::nullopt;
}

View* require(const QString& nameOrText) {
    // Settles before the search, so that a view still on its way in or out is judged by where it
    // ends up.
    settle();
    View* view = find(nameOrText);
    if (!view)
        ADD_FAILURE() << "No view \"" << nameOrText.toStdString() << "\" in\n" << describeScreen().toStdString();
    return view;
}

View* best(const QList<View*>& candidates) {
    // The same text can be on several views, such as a page and the one below it. A view that can
    // be touched wins over one that only shows, and that over the first match; an empty list gives
    // null. The plus signs turn both lambdas into function pointers, so that they fit into one
    // list.
    for (const auto& isGood :
         {+[](View* view) { return isReachable(view); }, +[](View* view) { return isShown(view); }}) {
        if (const auto good = std::ranges::find_if(candidates, isGood); good != candidates.end())
            return *good;
    }
    return candidates.value(0);
}

} // namespace

Window* mainWindow() {
    desktopWindow();
    // A main window of another level is passed over, since show() would put its controller into
    // it.
    if (Window* window = Screen::sharedInstance().mainWindow(); window && window->level() == WindowLevel::Normal)
        return window;

    auto* window = new Window;
    window->setBackgroundColor(Qt::white);
    window->makeKeyAndVisible();
    return window;
}

void show(ViewController* root) {
    mainWindow()->setRootViewController(root);
    test::pump();
}

QList<View*> findAll(const std::function<bool(View*)>& matches, View* within) {
    layOutAll();
    QList<View*> found;
    if (within) {
        collect(within, matches, found);
    } else {
        // Views of later windows end up before those of earlier ones.
        for (Window* window : Screen::sharedInstance().windows())
            collect(window, matches, found);
    }
    return found;
}

View* find(const QString& nameOrText, View* within) {
    return best(findAll(
        [&](View* view) { return view->objectName() == nameOrText || view->visibleText() == nameOrText; }, within));
}

View* findContaining(const QString& partOfText, View* within) {
    return best(findAll([&](View* view) { return view->visibleText().contains(partOfText); }, within));
}

bool isShown(const View* view) {
    return !shownPart(view).isEmpty();
}

bool isShown(const QString& nameOrText) {
    return isShown(find(nameOrText));
}

bool isReachable(View* view) {
    layOutAll();
    const QRectF part = shownPart(view);
    // The same point that targetOf() gives out, so the touch goes where it was tested.
    const View* hit = part.isEmpty() ? nullptr : Screen::sharedInstance().hitTest(part.center());
    if (!hit || ViewMotion::of(hit).swallowsTouches())
        return false;

    View* taker = takerFor(view);
    // The view takes its own touches, so it is enough that the hit lies inside it.
    if (taker == view)
        return hit->isDescendantOf(view);
    // A clear button laid over a label stands for it; anything that paints over the label hides it.
    const auto hides = [taker](const View* cover) {
        // Climbs from the view that was hit to the taker, so a painted layer anywhere between them
        // counts as hiding.
        for (; cover != taker; cover = cover->superview()) {
            if (cover->backgroundColor().alpha() > 0 || ViewSurface::of(cover).look().drawsContent)
                return true;
        }
        return false;
    };
    // The descendant test has to come before hides(), whose climb ends only at the taker and would
    // otherwise run past the topmost view.
    return taker && hit->isDescendantOf(taker) && !hides(hit);
}

bool waitForView(const QString& nameOrText) {
    // Looks the view up afresh each round, so one that is created or replaced meanwhile is found.
    return test::waitFor([&] { return isShown(nameOrText); });
}

QStringList visibleTexts() {
    QStringList texts;
    for (const View* view : findAll([](View* view) { return !view->visibleText().isEmpty() && isShown(view); }))
        texts.prepend(view->visibleText());
    return texts;
}

QString describeScreen() {
    QString text;
    for (const Window* window : Screen::sharedInstance().windows())
        describeTree(window, 0, text);
    return text;
}

bool tap(const QString& nameOrText) {
    View* view = require(nameOrText);
    return view && tap(view);
}

bool tap(View* view) {
    const auto target = targetOf(view);
    if (target)
        tapAt(*target);
    // False means that targetOf() has already failed the test, so the caller need not report it
    // again.
    return target.has_value();
}

void tapAt(QPointF point) {
    press(point);
    release();
}

// For a touch that reaches the app late: both events carry `madeAt` while the clock already stands
// further on.
void tapAt(QPointF point, Duration madeAt) {
    fingerPosition = point;
    sendMouse(QEvent::MouseButtonPress, Qt::LeftButton, madeAt);
    sendMouse(QEvent::MouseButtonRelease, Qt::NoButton, madeAt);
}

void doubleTapAt(QPointF point) {
    tapAt(point);
    // The app pairs the taps by its own clock, so the gap is made on that clock.
    test::step(100ms);
    tapAt(point);
}

bool longPress(const QString& nameOrText, Duration hold) {
    View* view = require(nameOrText);
    return view && longPress(view, hold);
}

bool longPress(View* view, Duration hold) {
    const auto target = targetOf(view);
    if (target)
        longPressAt(*target, hold);
    return target.has_value();
}

void longPressAt(QPointF point, Duration hold) {
    press(point);
    test::step(hold);
    release();
}

void drag(QPointF from, QPointF to, Duration duration) {
    press(from);
    moveTo(to, duration);
    // The finger lies still before it lifts, so the drag does not end in motion. flick() leaves
    // this out and lets go right after its last move.
    test::step(kRestBeforeRelease);
    release();
}

void flick(QPointF from, QPointF to, Duration duration) {
    press(from);
    moveTo(to, duration);
    release();
}

bool swipe(View* view, Direction direction) {
    const auto center = targetOf(view);
    if (!center)
        return false;

    // The stroke covers 70% of what shows of the view, centred. On a part 200 wide, Left runs from
    // 70 right of the centre to 70 left of it.
    const QSizeF reach = shownPart(view).size() * 0.35;
    const double sign = direction == Direction::Left || direction == Direction::Up ? -1 : 1;
    const bool horizontal = direction == Direction::Left || direction == Direction::Right;
    const QPointF half = sign * (horizontal ? QPointF(reach.width(), 0) : QPointF(0, reach.height()));
    flick(*center - half, *center + half, 150ms);
    return true;
}

void swipeBack() {
    settle();
    // On a screen 400 wide the finger goes from 4 to 320, at half the height.
    drag({4, screenHeight() / 2}, {screenWidth() * 0.8, screenHeight() / 2});
}

void pinch(QPointF center, double scale) {
    constexpr int kSteps = 10;
    constexpr double kHalfSpan = 40;
    // Made once and kept, so that later pinches come from the same device.
    static QPointingDevice* const touchScreen = QTest::createTouchDevice();
    QWindow* window = &desktopWindow();
    const auto finger = [&](double side, int step) {
        // Both fingers start 40 from the centre and end at 40 times the scale. For a scale of 2
        // they are 60 away at step 5 and 80 at the end.
        return (center + QPointF(side * kHalfSpan * (1 + (scale - 1) * step / kSteps), 0)).toPoint();
    };

    // The temporary sends its event when it is destroyed at the end of the statement, so both
    // fingers travel in one event.
    QTest::touchEvent(window, touchScreen).press(0, finger(-1, 0)).press(1, finger(1, 0));
    for (int step = 1; step <= kSteps; ++step) {
        test::step(kFrameInterval);
        QTest::touchEvent(window, touchScreen).move(0, finger(-1, step)).move(1, finger(1, step));
    }
    QTest::touchEvent(window, touchScreen).release(0, finger(-1, kSteps)).release(1, finger(1, kSteps));
    test::pump();
}

void wheel(QPointF point, int notches) {
    QQuickWindow& window = desktopWindow();
    // Qt counts 120 to a notch of an ordinary wheel. The sign is turned, so positive notches
    // scroll down.
    QWheelEvent event(point, window.mapToGlobal(point), {}, {0, -120 * notches}, Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QGuiApplication::sendEvent(&window, &event);
    test::pump();
}

void press(QPointF point) {
    fingerPosition = point;
    sendMouse(QEvent::MouseButtonPress, Qt::LeftButton);
}

void moveTo(QPointF point, Duration duration) {
    const QPointF start = fingerPosition;
    // At least one step, so even a duration of zero sends a move to the end point.
    const int steps = std::max(1, static_cast<int>(duration / kFrameInterval));
    for (int step = 1; step <= steps; ++step) {
        // The difference of two running shares, so rounding does not add up. 100 ms in 6 steps
        // gives 16, 17, 17, 16, 17 and 17, where six equal steps of 16 would come to 96.
        test::step(duration * step / steps - duration * (step - 1) / steps);
        fingerPosition = start + (point - start) * step / steps;
        sendMouse(QEvent::MouseMove, Qt::LeftButton);
    }
}

void release() {
    sendMouse(QEvent::MouseButtonRelease, Qt::NoButton);
}

void type(const QString& text) {
    QQuickWindow& window = desktopWindow();
    // Goes by whole characters, so a surrogate pair is not sent as two halves.
    for (const char32_t character : text.toUcs4()) {
        // Asked again for each character, because handling the one before may have moved the
        // focus. The content item is the root of the window and takes no text.
        QQuickItem* focused = window.activeFocusItem();
        if (!focused || focused == window.contentItem()) {
            ADD_FAILURE() << "Cannot type \"" << text.toStdString() << "\": no text input has the focus";
            return;
        }

        if (character == U'\n') {
            QTest::keyClick(&window, Qt::Key_Return);
        } else if (character < 0x7f) {
            QTest::keyClick(&window, static_cast<char>(character));
        } else if (QChar::requiresSurrogates(character)) {
            // As an emoji keyboard sends it: a key without a code that carries the character.
            QTest::sendKeyEvent(QTest::Click, &window, Qt::Key_unknown, QString::fromUcs4(&character, 1),
                                Qt::NoModifier);
        } else {
            // Other characters, Chinese ones among them, arrive as committed text, the way an
            // input method delivers them.
            QInputMethodEvent event;
            event.setCommitString(QString::fromUcs4(&character, 1));
            QGuiApplication::sendEvent(focused, &event);
        }
        test::pump();
    }
}

void pressKey(Qt::Key key, Qt::KeyboardModifiers modifiers) {
    settle();
    QTest::keyClick(&desktopWindow(), key, modifiers);
    test::pump();
}

void settle() {
    test::pump();
    // Waits for animations by moving the clock, unlike test::settle(), which waits for workers
    // with the clock still. The limit is 10 s of the app's time, so an animation without end does
    // not hang the test.
    for (Duration waited = 0ms; Animator::sharedInstance().isBusy() && waited < kLongestSettling;
         waited += kFrameInterval)
        test::step(kFrameInterval);
}

namespace {

QImage currentFrame() {
    desktopWindow();
    // Events first, then layout, then the picture: handling events can change views, and the
    // layout has to take that in.
    test::pump();
    layOutAll();
    return Screen::sharedInstance().grab();
}

} // namespace

QImage screenshot(const QString& name) {
    const QImage frame = currentFrame();
    const QString path = QCoreApplication::applicationDirPath() + "/../screenshots/" + name + ".png";
    // Makes the folders on the way as well, so a name may contain slashes.
    QDir().mkpath(QFileInfo(path).path());
    EXPECT_TRUE(frame.save(path)) << path.toStdString();
    return frame;
}

QColor colorAt(QPointF point) {
    const QImage frame = currentFrame();
    // Points are logical and the picture is in device pixels. At a scale of 2, (10, 20) reads the
    // pixel at (20, 40).
    return frame.pixelColor((point * frame.devicePixelRatio()).toPoint());
}

} // namespace pelio::ui
