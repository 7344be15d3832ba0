#pragma once

#include <QJsonObject>
#include <QProcess>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QUrl>

#include <memory>
#include <optional>

// A real browser, without a window, on a page of its own, worked through the browser's debugging protocol.
namespace pelio::test {

class HeadlessBrowser {
public:
    // Null where no such browser is installed.
    static std::unique_ptr<HeadlessBrowser> open(const QUrl& page, QSize window);
    ~HeadlessBrowser();

    // The script's value, after any promise it gives has settled; null when the script fails.
    QJsonValue evaluate(const QString& script);
    // Until the script's value is true.
    [[nodiscard]] bool waitUntil(const QString& script);
    // Saves what the page shows, beside the app's screenshots.
    void screenshot(const QString& name);

private:
    HeadlessBrowser() = default;
    bool start(const QString& program, const QUrl& page, QSize window);
    bool attach(quint16 port);
    void sendText(const QByteArray& text);
    std::optional<QByteArray> takeMessage();
    QJsonObject call(const QString& method, const QJsonObject& parameters);

    QTemporaryDir m_profile;
    QProcess m_process;
    QTcpSocket m_socket;
    QByteArray m_received;
    int m_lastId = 0;
};

} // namespace pelio::test
