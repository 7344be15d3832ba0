#pragma once

#include <QObject>
#include <QUrl>
#include <QVariant>

#include <functional>

class QQuickItem;

namespace pelio {

class WebView;

// Private to WebView: one engine item (resources/web/Page.qml) and what it reports. Each requested load gets a new one,
// so that nothing an earlier load still has to say can be taken for the present one's.
class EnginePage : public QObject {
    Q_OBJECT

public:
    explicit EnginePage(WebView& view);

    QQuickItem* item() const { return m_item; } // null when the engine could not be started
    // Falls silent, and deletes itself and the item once the current event is over.
    void retire();
    void evaluate(const QString& script, std::function<void(const QVariant&)> completion);

    // For the item.
    Q_INVOKABLE bool allowNavigation(const QUrl& url, bool isMainFrame);
    Q_INVOKABLE void loadSucceeded();
    Q_INVOKABLE void loadFailed(const QUrl& url, int code, const QString& message);
    Q_INVOKABLE void loadStopped(const QUrl& url);
    Q_INVOKABLE void processEnded();
    Q_INVOKABLE void scrolled(QPointF pixels);
    Q_INVOKABLE void scriptEnded(int id, const QVariant& result);
    Q_INVOKABLE bool isBridgeMessage(const QString& message) const;
    Q_INVOKABLE QString answerBridge(const QUrl& origin, const QString& message, const QString& text);
    Q_INVOKABLE void showDialog(const QString& message, bool canCancel);

private:
    QString bridgeScript() const;

    WebView* m_view;
    QQuickItem* m_item = nullptr;
    // Known to the main frame's bridge object alone, which keeps other frames from speaking in its name.
    QString m_token;
    QString m_argument; // as far as it has arrived
    QUrl m_navigation;  // the main frame's latest
    bool m_refusedLink = false;
    QHash<int, std::function<void(const QVariant&)>> m_scriptCompletions;
    int m_scriptCount = 0;
};

} // namespace pelio
