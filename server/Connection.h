#pragma once

#include "server/Messages.h"

#include <microhttpd.h>

namespace pelio::server {

class LocalServer;

// One request on its way through the HTTP library: collects it, has it answered, and sends the answer.
class Connection {
public:
    // The library's callbacks. `server` is the LocalServer.
    static MHD_Result handle(void* server, MHD_Connection* connection, const char* path, const char* method,
                             const char* version, const char* upload, size_t* uploadSize, void** state);
    static void completed(void* server, MHD_Connection* connection, void** state, MHD_RequestTerminationCode reason);

private:
    Connection(LocalServer& server, MHD_Connection* connection, const char* path, const char* method);
    ~Connection();
    Q_DISABLE_COPY_MOVE(Connection)

    // Counts `size` more bytes of body against what all connections may hold at once. False when that is spent.
    bool reserve(qsizetype size);

    MHD_Result answer();
    bool isAddressedToLoopback() const;
    bool decodeParams();

    LocalServer& m_server;
    MHD_Connection* m_connection;
    Request m_request;
    qsizetype m_reserved = 0;
};

} // namespace pelio::server
