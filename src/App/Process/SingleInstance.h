#pragma once

#include <QLocalServer>

#include <functional>

namespace pelio {

// Lets one process at a time work on a data directory; a later one hands its argument to the first.
class SingleInstance {
public:
    explicit SingleInstance(const QString& dataDirectory);

    // False while another process has the directory. The claim ends with the process, however that ends.
    bool claim(std::function<void(const QString& argument)> receiver);
    bool handOver(const QString& argument);

private:
    QString m_lockPath;
    QString m_socketName;
    QLocalServer m_server;
};

} // namespace pelio
