/*
 * Resolves the entry points of libmicrohttpd at run time and hands them out as one table of
 * function pointers. The first call of `httpLibrary` loads the library, looks up the names and
 * keeps the table if it is whole. Later calls give the address of that same table, or null again.
 */
#include "Handlers/WifiTransportManager/HttpLibrary.h"

#include "Platform/System/LateLibrary.h"

#include <optional>

namespace pelio {

const HttpLibrary* httpLibrary() {
    static LateLibrary library("libmicrohttpd.so.12");
    // Initialised once, even when several threads make the first call together. A failure is kept
    // as well: after it the lambda does not run again.
    static const std::optional<HttpLibrary> functions = []() -> std::optional<HttpLibrary> {
        if (!library.load())
            return std::nullopt;
        // The compiler checks each pointer's type against its member, but not the quoted name,
        // which must be that of the function inside the `decltype` beside it.
        const HttpLibrary found{
            .startDaemon = library.function<decltype(&MHD_start_daemon)>("MHD_start_daemon"),
            .stopDaemon = library.function<decltype(&MHD_stop_daemon)>("MHD_stop_daemon"),
            .connectionInfo = library.function<decltype(&MHD_get_connection_info)>("MHD_get_connection_info"),
            .lookupValue = library.function<decltype(&MHD_lookup_connection_value)>("MHD_lookup_connection_value"),
            .suspend = library.function<decltype(&MHD_suspend_connection)>("MHD_suspend_connection"),
            .resume = library.function<decltype(&MHD_resume_connection)>("MHD_resume_connection"),
            .createResponse =
                library.function<decltype(&MHD_create_response_from_buffer)>("MHD_create_response_from_buffer"),
            .addHeader = library.function<decltype(&MHD_add_response_header)>("MHD_add_response_header"),
            .queueResponse = library.function<decltype(&MHD_queue_response)>("MHD_queue_response"),
            .destroyResponse = library.function<decltype(&MHD_destroy_response)>("MHD_destroy_response"),
            .createPostProcessor = library.function<decltype(&MHD_create_post_processor)>("MHD_create_post_processor"),
            .postProcess = library.function<decltype(&MHD_post_process)>("MHD_post_process"),
            .destroyPostProcessor =
                library.function<decltype(&MHD_destroy_post_processor)>("MHD_destroy_post_processor"),
        };
        // One missing function counts as no library at all, so callers test one pointer and not
        // thirteen. A member added to the table belongs in this test too.
        const bool isComplete = found.startDaemon && found.stopDaemon && found.connectionInfo && found.lookupValue &&
                                found.suspend && found.resume && found.createResponse && found.addHeader &&
                                found.queueResponse && found.destroyResponse && found.createPostProcessor &&
                                found.postProcess && found.destroyPostProcessor;
        return isComplete ? std::optional(found) : std::nullopt;
    }();
    return functions ? &*functions : nullptr;
}

} // namespace pelio
