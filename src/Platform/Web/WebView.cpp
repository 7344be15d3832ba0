#include "Platform/Web/WebView.h"

#include "Platform/System/LifeCycle.h"
#include "Platform/System/Reachability.h"
#include "Platform/Ui/Gestures.h"
#include "Platform/Ui/Screen.h"
#include "Platform/Web/EnginePage.h"

#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QQuickItem>
#include <QRegularExpression>

namespace pelio {
namespace {

constexpr int kNoNetwork = -106; // the engine's own number for it

bool isWebAddress(const QUrl& url) {
    return url.scheme() == "http" || url.scheme() == "https";
}

// What a page may put into a frame without asking a server.
bool isInlineAddress(const QUrl& url) {
    return url.scheme() == "about" || url.scheme() == "data" || url.scheme() == "blob";
}

// Addresses of the payment and messaging programs, which the system opens in their own program when the page's
// main frame goes there and the app has let it.
bool isHandedOff(const QUrl& url) {
    return url.scheme() == "weixin" || url.scheme() == "tolvex" || url.scheme() == "sms";
}

} // namespace

QString addressText(const QUrl& url) {
    if (url.isValid() || url.scheme().isEmpty())
        return url.toString(QUrl::FullyEncoded);
    static const QRegularExpression kSource(QStringLiteral(R"re(source was "(.*)"; scheme = )re"));
    const QString source = kSource.match(url.errorString()).captured(1);
    if (source.startsWith(url.scheme() + u':'))
        return source;
    const QString query = url.query(QUrl::FullyEncoded);
    return url.scheme() + "://" + source + url.path(QUrl::FullyEncoded) + (query.isEmpty() ? QString() : '?' + query);
}

WebView::WebView(const QRectF& frame) : View(frame) {
    setClipsToBounds(true);
    // The page takes the pointer itself, so a drag is noticed on its way to the window.
    qApp->installEventFilter(this);
}

void WebView::setBottomInset(double inset) {
    m_bottomInset = std::max(0.0, inset);
    layoutSubviews();
}

void WebView::layoutSubviews() {
    if (m_page && m_page->item())
        m_page->item()->setSize(QSizeF(width(), std::max(0.0, height() - m_bottomInset)));
}

bool WebView::eventFilter(QObject* watched, QEvent* event) {
    const auto type = event->type();
    if (typeWholeCharacters(watched, event))
        return true;
    if ((type != QEvent::MouseButtonPress && type != QEvent::MouseMove && type != QEvent::MouseButtonRelease) ||
        !watched->isWindowType() || !isInWindow())
        return View::eventFilter(watched, event);
    const QPointF point = static_cast<QMouseEvent*>(event)->scenePosition();
    if (type == QEvent::MouseButtonPress) {
        // Only a finger that came down on the page itself: not on a view that lies over it, such as a panel.
        const View* hit = screenFrame().contains(point) ? Screen::sharedInstance().hitTest(point) : nullptr;
        m_pressedAt = hit && hit->isDescendantOf(this) ? std::optional(point) : std::nullopt;
    } else if (type == QEvent::MouseButtonRelease) {
        m_pressedAt.reset();
    } else if (m_pressedAt && QLineF(*m_pressedAt, point).length() > kTouchSlop) {
        m_pressedAt.reset();
        emit willBeginDragging();
    }
    return View::eventFilter(watched, event);
}

// The engine makes a key's text into a single 16-bit unit, which turns a character beyond the Basic Multilingual Plane
// (an emoji, say) into another one. Such a key's text reaches the page as the input method's text instead, whole.
bool WebView::typeWholeCharacters(QObject* watched, QEvent* event) {
    const auto type = event->type();
    if ((type != QEvent::KeyPress && type != QEvent::KeyRelease) || !m_page || !m_page->item())
        return false;
    auto* item = qobject_cast<QQuickItem*>(watched);
    if (!item || (item != m_page->item() && !m_page->item()->isAncestorOf(item)))
        return false;
    const QString text = static_cast<QKeyEvent*>(event)->text();
    if (std::ranges::none_of(text, [](QChar unit) { return unit.isSurrogate(); }))
        return false;

    if (type == QEvent::KeyPress) {
        QInputMethodEvent commit;
        commit.setCommitString(text);
        QCoreApplication::sendEvent(item, &commit);
    }
    return true;
}

WebView::~WebView() {
    // The item goes first, while the object that it reports to is still there.
    if (m_page) {
        m_page->retire();
        delete m_page->item();
    }
}

void WebView::load(const QString& address) {
    clear();
    m_requested = address;
    m_loading.emplace();
    onMain(this, [this, count = m_loadCount] {
        if (count == m_loadCount)
            openPage();
    });
}

void WebView::openPage() {
    const quint64 count = m_loadCount;
    const QUrl url(m_requested);
    if (!isWebAddress(url)) {
        if (shouldStartLoad && !shouldStartLoad({.url = url}))
            return m_loading.reset();
        if (isHandedOff(url)) {
            LifeCycle::openOutsideLink(addressText(url));
            return m_loading.reset();
        }
        return endLoad(Error{kUnsupportedScheme, "only http and https pages can be shown"});
    }

    emit loadStarted();
    if (count != m_loadCount)
        return;
    if (Reachability::current() == NetworkKind::None)
        return endLoad(Error{kNoNetwork, "there is no network"});

    m_page = new EnginePage(*this);
    if (!m_page->item()) {
        std::exchange(m_page, nullptr)->retire();
        return endLoad(Error{kPageProcessEnded, "the web engine could not be started"});
    }
    embedItem(m_page->item(), false);
    layoutSubviews();
    m_page->item()->setProperty("url", url);
}

void WebView::reload() {
    if (hasRequest())
        load(url().toString(QUrl::FullyEncoded));
}

void WebView::stopLoading() {
    ++m_loadCount;
    if (!std::exchange(m_loading, std::nullopt))
        return;
    if (m_page)
        QMetaObject::invokeMethod(m_page->item(), "stop");
}

void WebView::clear() {
    stopLoading();
    m_requested.clear();
    if (m_page)
        std::exchange(m_page, nullptr)->retire();
}

QUrl WebView::url() const {
    const QUrl shown = m_page ? m_page->item()->property("url").toUrl() : QUrl();
    return isWebAddress(shown) ? shown : QUrl(m_requested);
}

bool WebView::canGoBack() const {
    return m_page && m_page->item()->property("canGoBack").toBool();
}

void WebView::goBack() {
    if (m_page)
        QMetaObject::invokeMethod(m_page->item(), "goBack");
}

void WebView::evaluate(const QString& script, std::function<void(const QVariant&)> completion) {
    if (m_page)
        m_page->evaluate(script, std::move(completion));
}

// A tap belongs to the page, as it would to a button.
bool WebView::allowsGesture(const Gesture& gesture) const {
    return !dynamic_cast<const TapGesture*>(&gesture);
}

bool WebView::allowNavigation(const QUrl& url, bool isMainFrame) {
    if (shouldStartLoad && !shouldStartLoad({.url = url, .isMainFrame = isMainFrame, .fromPage = this->url()}))
        return false;
    if (!isWebAddress(url)) {
        // The page stays as it is, and tells of no failure.
        if (isMainFrame && isHandedOff(url))
            LifeCycle::openOutsideLink(addressText(url));
        return !isMainFrame && isInlineAddress(url);
    }

    if (isMainFrame)
        m_loading.emplace();
    if (m_loading)
        emit loadStarted();
    return true;
}

void WebView::endLoad(const std::optional<Error>& error) {
    if (!std::exchange(m_loading, std::nullopt))
        return;
    if (error)
        emit loadFailed(*error);
    else
        emit loadFinished();
}

} // namespace pelio
