/*
 * Drives the web page in the view that ui::find gives, by running scripts in it and by tapping
 * through the window. Everything that asks the page something goes through evaluate, which turns
 * the engine's asynchronous answer into a return value. Two kinds of time are kept apart: step
 * moves the app's clock, while letEngineRun and the deadlines measure real time. tap first waits
 * for the element, then measures it, and repeats the tap until a listener planted in the page has
 * seen a click.
 */
#include "support/AppPages.h"

#include "CommonLibs/Utilities/Json.h"
#include "Modules/WebPage/Bridge/PageScripts.h"

#include <QDeadlineTimer>

namespace pelio::page {
namespace {

// Real time, which is the engine's.
constexpr auto kPatience = 40s;
constexpr auto kPaintingTime = 400ms;

void letEngineRun(Duration duration) {
    const QDeadlineTimer end(duration);
    std::ignore = test::waitWithoutTime([&] { return end.hasExpired(); });
}

QString element(const QString& selector) {
    return "document.querySelector(" + scriptString(selector) + ")";
}

} // namespace

WebView* current() {
    return ui::find<WebView>();
}

QVariant evaluate(const QString& script) {
    const QPointer<WebView> view = current();
    if (!view)
        return {};

    // A script is dropped without an answer when its page is replaced.
    const QDeadlineTimer end(5s);
    // Shared with the callback, since an answer may still come after the wait below has given up
    // and this function has returned.
    const auto result = std::make_shared<std::optional<QVariant>>();
    view->evaluate(script, [result](const QVariant& value) { *result = value; });
    std::ignore = test::waitWithoutTime([&] { return *result || !view || end.hasExpired(); });
    return result->value_or(QVariant());
}

bool waitUntil(const QString& script) {
    // Each round needs a loaded page again, because the script's own effects may have started
    // another load.
    for (const QDeadlineTimer end(kPatience); !end.hasExpired(); letEngineRun(20ms)) {
        if (!test::waitFor([] { return current() && current()->hasRequest() && !current()->isLoading(); }))
            return false;
        test::step(kFrameInterval);
        ui::settle();
        // Boolean() makes the answer a plain true or false: an element found by querySelector
        // counts as true, null as false.
        if (evaluate("Boolean(" + script + ")").toBool())
            return true;
    }
    return false;
}

bool waitFor(const QString& selector) {
    return waitUntil(element(selector));
}

bool tap(const QString& selector) {
    if (!waitFor(selector)) {
        ADD_FAILURE() << "the page has no " << selector.toStdString();
        return false;
    }
    // The engine drops input until a new page has been drawn.
    letEngineRun(kPaintingTime);
    const QVariantList middle = evaluate("(element => {"
                                         "    element.scrollIntoView({block: 'nearest', inline: 'nearest'});"
                                         "    const box = element.getBoundingClientRect();"
                                         "    return [box.x + box.width / 2, box.y + box.height / 2];"
                                         "})(" +
                                         element(selector) + ")")
                                    .toList();
    // Listens in the capture phase on window, so a handler in the page that stops the event
    // further down can't hide the click.
    evaluate("window.wasClicked = false; addEventListener('click', () => window.wasClicked = true, true)");

    const QPointer<WebView> view = current();
    const QPointF point = view->convertTo(QPointF(middle.value(0).toDouble(), middle.value(1).toDouble()), nullptr);
    // One tap may be lost, so it is repeated every 3 s until the patience runs out.
    for (const QDeadlineTimer end(kPatience); !end.hasExpired();) {
        ui::tapAt(point);
        for (const QDeadlineTimer retry(3s); !retry.hasExpired(); letEngineRun(20ms)) {
            // A tap that loads a new page counts too: there wasClicked is undefined, which is not
            // false.
            if (current() != view || evaluate("window.wasClicked !== false").toBool())
                return true;
        }
    }
    ADD_FAILURE() << "the tap did not reach " << selector.toStdString();
    return false;
}

QVariant call(const QString& method, const QJsonObject& argument) {
    // The object becomes JSON text and then a script string, so the method receives one string
    // argument.
    return evaluate("anPelioForPlWebJS." + method + "(" + scriptString(toJsonText(argument)) + ")");
}

QImage screenshot(const QString& name) {
    test::step(500ms);
    ui::settle();
    letEngineRun(kPaintingTime);
    // This grab's image is dropped; the engine gets another 400 ms before the picture that is
    // returned.
    Screen::sharedInstance().grab();
    letEngineRun(kPaintingTime);
    return ui::screenshot(name);
}

} // namespace pelio::page
