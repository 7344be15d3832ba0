#pragma once

#include "server/Messages.h"
#include "server/Stage.h"

#include <microhttpd.h>

namespace pelio::server {

class LocalServer;

// One request on its way through the HTTP library: collects it, has a worker answer it while the connection rests, and
// sends the answer.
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

    // The request is whole: a worker makes the answer, and the connection rests until it is made.
    MHD_Result answerLater();
    MHD_Result sendAnswer();
    // On a worker.
    void makeAnswer();
    Response answer();
    bool isAddressedToLoopback() const;
    bool decodeParams();

    LocalServer& m_server;
    MHD_Connection* m_connection;
    Request m_request;
    qsizetype m_reserved = 0;
    bool m_isWhole = false;
    // What the stage asked for, and the answer that the worker made for the library to send.
    Script m_script;
    int m_status = 0;
    MHD_Response* m_reply = nullptr;
};

} // namespace pelio::server
