#pragma once

#include <microhttpd.h>

namespace pelio {

// The functions of the HTTP server's library that the transfer uses. The library and what it brings (its TLS stack
// among them) are loaded when the first transfer starts, not with the app.
struct HttpLibrary {
    decltype(&MHD_start_daemon) startDaemon;
    decltype(&MHD_stop_daemon) stopDaemon;
    decltype(&MHD_get_connection_info) connectionInfo;
    decltype(&MHD_lookup_connection_value) lookupValue;
    decltype(&MHD_suspend_connection) suspend;
    decltype(&MHD_resume_connection) resume;
    decltype(&MHD_create_response_from_buffer) createResponse;
    decltype(&MHD_add_response_header) addHeader;
    decltype(&MHD_queue_response) queueResponse;
    decltype(&MHD_destroy_response) destroyResponse;
    decltype(&MHD_create_post_processor) createPostProcessor;
    decltype(&MHD_post_process) postProcess;
    decltype(&MHD_destroy_post_processor) destroyPostProcessor;
};

// Loads it the first time; null when it cannot be loaded. Once a server runs, it is there.
const HttpLibrary* httpLibrary();

// For the code that runs inside a server.
inline const HttpLibrary& http() {
    return *httpLibrary();
}

} // namespace pelio
