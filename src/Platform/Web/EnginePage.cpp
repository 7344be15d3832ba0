/*
 * Runs one web engine item for a WebView and passes its reports on to that view. The constructor
 * builds the item from the shipped QML and hands it this object as "host"; the item's calls then
 * come in through the invokable methods, and load results end in the view's endLoad(). Once
 * retire() has cleared m_view, those reports come to nothing. m_navigation and m_refusedLink, set
 * in allowNavigation(), later decide whether a stopped or failed load is worth reporting.
 */
#include "Platform/Web/EnginePage.h"

#include "Platform/System/Resources.h"
#include "Platform/Ui/AlertView.h"
#include "Platform/Ui/QmlItem.h"
#include "Platform/Web/WebView.h"

#include <QLoggingCategory>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QUuid>

#include <unistd.h>

namespace pelio {
namespace {

constexpr int kEngineAborted = -3;
// The engine's report on a link that was meant for another program and refused.
constexpr int kEngineRefusedLink = 420;

QByteArray shipped(const QString& name) {
    QFile file(resourcePath("web/" + name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The engine reads its environment once, when it starts.
void prepareEngine() {
    // It would list its whole configuration on the console.
    QLoggingCategory::setFilterRules("qt.webenginecontext=false");
    // Its sandbox refuses to run as root.
    if (geteuid() == 0)
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    // Flags already set in the environment win over these.
    if (!qEnvironmentVariableIsSet("QTWEBENGINE_CHROMIUM_FLAGS"))
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-pinch --log-level=3");
}

// A JSON document holds an array or an object, not a bare value, so the value travels in an array
// and the brackets are cut off: true becomes [true], then true again. Undefined is caught first,
// because an array would store it as null.
QString toScriptValue(const QJsonValue& value) {
    if (value.isUndefined())
        return {};
    const QByteArray wrapped = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(wrapped.sliced(1, wrapped.size() - 2));
}

} // namespace

EnginePage::EnginePage(WebView& view) : QObject(&view), m_view(&view), m_token(QUuid::createUuid().toString()) {
    // The comma operator runs prepareEngine() before the file is read, and the static limits both
    // to the first page. This has to come before createQmlItem(), since the engine no longer looks
    // at the environment once it has started.
    static const QByteArray source = (prepareEngine(), shipped("Page.qml"));
    static const QString touchScript = QString::fromUtf8(shipped("touch.js"));

    QQmlEngine::setObjectOwnership(this, QQmlEngine::CppOwnership);
    m_item = createQmlItem(source, {{"host", QVariant::fromValue(this)},
                                    {"bridgeScript", bridgeScript()},
                                    {"touchScript", touchScript},
                                    {"privateCookies", view.hasPrivateCookies()},
                                    {"language", language() == Language::Chinese ? "zh-CN" : "en"}});
}

// The shipped script is used as a function expression: its text is followed by the setup object in
// parentheses, which calls it. The result is empty when the view has no bridge.
QString EnginePage::bridgeScript() const {
    static const QString installer = QString::fromUtf8(shipped("bridge.js"));
    if (!m_view->m_bridge)
        return {};

    const QJsonObject setup{{"token", m_token},
                            {"name", m_view->m_bridge->objectName},
                            {"methods", QJsonArray::fromStringList(m_view->m_bridge->methods)}};
    return installer + u'(' + toScriptValue(setup) + ");";
}

void EnginePage::retire() {
    // Cleared first, so that whatever the item still reports finds no view. Pending completions
    // are dropped without being called, and the item is hidden at once because its deletion waits
    // for the event loop.
    m_view = nullptr;
    m_scriptCompletions.clear();
    if (m_item) {
        m_item->setVisible(false);
        m_item->deleteLater();
    }
    deleteLater();
}

void EnginePage::evaluate(const QString& script, std::function<void(const QVariant&)> completion) {
    // Ids count up from 1 and pair a script with its completion, which scriptEnded() looks up
    // under the same id.
    const int id = ++m_scriptCount;
    if (completion)
        m_scriptCompletions.insert(id, std::move(completion));
    QMetaObject::invokeMethod(m_item, "evaluate", Q_ARG(QVariant, id), Q_ARG(QVariant, script));
}

void EnginePage::scriptEnded(int id, const QVariant& result) {
    // Taking the entry out before the call means a completion runs at most once.
    complete(m_scriptCompletions.take(id), result);
}

bool EnginePage::allowNavigation(const QUrl& url, bool isMainFrame) {
    if (!m_view || !m_view->allowNavigation(url, isMainFrame)) {
        // A refused main frame address stays on record until the next allowed one; a refusal in
        // another frame leaves the record as it was.
        m_refusedLink = m_refusedLink || isMainFrame;
        return false;
    }
    if (isMainFrame) {
        m_navigation = url;
        m_refusedLink = false;
    }
    return true;
}

void EnginePage::loadSucceeded() {
    if (m_view)
        m_view->endLoad({});
}

void EnginePage::loadFailed(const QUrl& url, int code, const QString& message) {
    if (code == kEngineAborted)
        return loadStopped(url);
    // After a refused main frame link, code 420 is only the echo of that refusal and the load goes
    // on. Without one, the same code is reported as a failure.
    if (m_view && !(code == kEngineRefusedLink && m_refusedLink))
        m_view->endLoad(Error{code, message});
}

void EnginePage::loadStopped(const QUrl& url) {
    // A page that follows an app link while it loads has its own load cut short, but is there all the same.
    if (m_refusedLink)
        return loadSucceeded();
    // Any other address belongs to a load that a newer one has replaced.
    if (m_view && url == m_navigation)
        m_view->endLoad(Error{WebView::kFrameLoadInterrupted, "the load was interrupted"});
}

void EnginePage::processEnded() {
    if (!m_view)
        return;
    WebView* view = m_view;
    // Stopping first clears the loading state, so endLoad() would now drop the failure; the signal
    // is therefore emitted directly. That also lets it follow a load that had already finished.
    view->stopLoading();
    emit view->loadFailed({WebView::kPageProcessEnded, "the page's process has ended"});
}

void EnginePage::scrolled(QPointF pixels) {
    // Turns device pixels into points: 300 pixels at a ratio of 2 are reported as 150.
    if (m_view && m_item && m_item->window())
        emit m_view->scrolled(pixels / m_item->window()->effectiveDevicePixelRatio());
}

bool EnginePage::isBridgeMessage(const QString& message) const {
    return message.startsWith(m_token);
}

// The token is followed by "?" (may this document have the bridge?), "+" (a piece of an argument) or a method's name.
QString EnginePage::answerBridge(const QUrl& origin, const QString& message, const QString& text) {
    if (!m_view || !m_view->m_bridge)
        return {};
    const ScriptBridge bridge = *m_view->m_bridge; // a copy: the call may replace it
    if (!bridge.accepts(origin))
        return {};

    const QString request = message.mid(m_token.size());
    m_argument += text;
    if (request == "+")
        return {};

    // Pieces "ab" and "cd" sent with "+", then "ef" sent with a method's name, give the argument
    // "abcdef". The buffer is emptied before the method runs, so the next call starts from
    // nothing.
    const QString argument = std::exchange(m_argument, {});
    if (request == "?")
        return toScriptValue(true);
    return bridge.methods.contains(request) ? toScriptValue(bridge.answer(request, argument)) : QString();
}

void EnginePage::showDialog(const QString& message, bool canCancel) {
    const auto answer = [this](bool accepted) {
        QMetaObject::invokeMethod(m_item, "answerDialog", Q_ARG(QVariant, accepted));
    };
    // With no window to show an alert in, the dialog is answered as declined at once.
    if (!m_view || !m_view->isInWindow())
        return answer(false);

    const QString confirm = localized("StringConfirm");
    auto* alert = canCancel ? new AlertView({}, message, localized("StringCommonCancel"), {confirm})
                            : new AlertView({}, message, confirm);
    // With two buttons, only index 1, the confirm button, accepts. With one button, any click
    // does.
    alert->onClicked(this, [answer, canCancel](int index) { answer(!canCancel || index == 1); });
    alert->show();
}

} // namespace pelio
