#pragma once

#include "Platform/System/Queues.h"
#include "Platform/System/Result.h"
#include "Platform/Ui/View.h"

#include <QUrl>

#include <optional>

namespace pelio {

class EnginePage;

// The text of an address as the page wrote it. Qt keeps no text for an address whose authority it cannot read as a
// host name, such as "sms://+8610086?body=..." with its country code; its scheme, path and query stay, and the
// authority is taken back from the reason Qt gives for refusing it.
QString addressText(const QUrl& url);

// A global object of the page whose methods are answered by the app, at once. Only a page's main frame has it.
struct ScriptBridge {
    QString objectName;
    QStringList methods;
    // Asked as each document is created, and again at every call.
    std::function<bool(const QUrl& origin)> accepts;
    // The argument is empty unless the page passed a text. An undefined or null answer reaches the page as such.
    std::function<QJsonValue(const QString& method, const QString& argument)> answer;
};

// Shows http and https pages as a phone does: no scroll bars, no context menu, and dragging scrolls. The web engine is
// started by the process's first load. Nothing that pages fetch is kept, in memory or on disk.
//
// Every start is followed by one finish or failure, unless the load is replaced or stopped.
class WebView : public View {
    Q_OBJECT

public:
    // Failure codes of our own. The others are HTTP statuses and, below zero, the engine's network errors.
    static constexpr int kUnsupportedScheme = 101;
    static constexpr int kFrameLoadInterrupted = 102;
    static constexpr int kPageProcessEnded = 103; // can also follow a finish

    explicit WebView(const QRectF& frame = {});
    ~WebView() override;

    // Always a fresh load with a fresh history, also when only the fragment differs.
    void load(const QString& address);
    void reload();
    void stopLoading();
    // Drops the page and shows nothing.
    void clear();

    bool isLoading() const { return m_loading.has_value(); }
    bool hasRequest() const { return !m_requested.isEmpty(); }
    QUrl url() const; // of the page, or of the request while there is no page yet
    bool canGoBack() const;
    void goBack();

    // Errors in the script are ignored. The completion is dropped with the page.
    void evaluate(const QString& script, std::function<void(const QVariant&)> completion = {});

    // Keeps the page's lower part this many points clear, say of a keyboard, so that its end can be scrolled into
    // sight.
    void setBottomInset(double inset);
    double bottomInset() const { return m_bottomInset; }

    // Holds from the next load on.
    void setScriptBridge(std::optional<ScriptBridge> bridge) { m_bridge = std::move(bridge); }
    // Holds from the next load on: each load starts without cookies, and those that its pages set go with it.
    void setPrivateCookies(bool isPrivate) { m_privateCookies = isPrivate; }
    bool hasPrivateCookies() const { return m_privateCookies; }
    // An address that the app or a frame wants to load.
    struct Navigation {
        QUrl url;
        bool isMainFrame = true;
        // The page shown when a page asked; none when the app itself loads the address.
        std::optional<QUrl> fromPage;
    };
    // Asked for every address that the app or a frame wants to load, whatever its scheme, redirects included. An
    // allowed "weixin", "tolvex" or "sms" address of the main frame goes to the system, and the page stays.
    std::function<bool(const Navigation& navigation)> shouldStartLoad;

signals:
    void loadStarted(); // again for each redirect and each frame of a page that is still loading
    void loadFinished();
    void loadFailed(const pelio::Error& error);
    void scrolled(QPointF offset);
    void willBeginDragging(); // a finger that came down on the page has moved

protected:
    bool allowsGesture(const Gesture& gesture) const override;
    void layoutSubviews() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool typeWholeCharacters(QObject* watched, QEvent* event);
    friend class EnginePage;

    void openPage();
    bool allowNavigation(const QUrl& url, bool isMainFrame);
    void endLoad(const std::optional<Error>& error);

    QString m_requested;
    std::optional<ScriptBridge> m_bridge;
    bool m_privateCookies = false;
    std::optional<Activity> m_loading;
    EnginePage* m_page = nullptr;
    quint64 m_loadCount = 0;
    double m_bottomInset = 0;
    std::optional<QPointF> m_pressedAt;
};

} // namespace pelio
