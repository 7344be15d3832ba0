#pragma once

#include <QObject>

#include <functional>
#include <memory>

struct MHD_Daemon;

namespace pelio {

class BonjourService;

// The import server. It listens, on the one address that it reports, only while the device is on Wi-Fi, and starts
// afresh whenever the network changes.
class QDTTool : public QObject {
public:
    // The address to type into a browser; empty when the server is not offered.
    using Report = std::function<void(const QString& url)>;

    explicit QDTTool(Report report);
    ~QDTTool() override;

    // Reports before it returns.
    void start();

private:
    QString httpServerOpen();
    bool serve(int socket);
    // Drops every connection.
    void close();

    Report m_report;
    MHD_Daemon* m_httpServer = nullptr;
    std::unique_ptr<BonjourService> m_advertisement;
};

} // namespace pelio
