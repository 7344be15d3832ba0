/*
 * Answers the calls meant for analytics, push, hotfix and store services with canned replies.
 * Routes are paired with addresses published under a name, so that a caller that takes its
 * addresses from the site ends up here. A route and its published path must therefore change
 * together.
 */
#include "server/Site.h"

namespace pelio::server {

// Sandboxes for the outside services that the shell talks to. They take what they are told and do nothing with it.
void addServiceEndpoints(Site& site) {
    const auto accept = [](Site&, const Request&) { return Response::json({{"accepted", true}}); };
    // Typing the loop variable as QString lets + join the pieces: "push" gives the name pushServer
    // and the path /sandbox/push.
    for (const QString service : {"analytics", "push", "hotfix"}) {
        site.route("/sandbox/" + service, accept);
        site.publishAddress(service + "Server", "/sandbox/" + service);
    }
    // The address published is the parent path, so the caller has to add ping/ and the rest
    // itself.
    site.route("/sandbox/tracking/ping/*", accept);
    site.publishAddress("analyticsTrackingServer", "/sandbox/tracking");

    site.route("/sandbox/store/lookup", [](Site& site, const Request& request) {
        const QJsonObject newest{{"version", "1.0.0"},
                                 {"releaseNotes", request.say("第一个版本。", "The first version.")},
                                 {"trackViewUrl", site.url("/sandbox/store/page")},
                                 {"currentVersionReleaseDate", "2026-01-01T00:00:00Z"}};
        // The record sits in an array under results, and its trackViewUrl leads to the page route
        // below.
        return Response::json({{"results", QJsonArray{newest}}});
    });
    site.publishAddress("storeLookupURL", "/sandbox/store/lookup");

    site.route("/sandbox/store/page", [](Site&, const Request&) {
        return Response::html("<!doctype html><meta charset=utf-8><title>Pelio</title>"
                              "<h1>Pelio</h1><p>This page stands in for the app's page in a store.");
    });
    site.publishAddress("storePageURL", "/sandbox/store/page");

    site.route("/sandbox/store/voices", [](Site&, const Request&) {
        return Response::html("<!doctype html><meta charset=utf-8><title>更多声音 · More voices</title>"
                              "<h1>更多声音 · More voices</h1><p>这个页面代替商店里语音应用的页面。"
                              "<p>This page stands in for the store's page of the app that brings more voices.");
    });
    site.publishAddress("audioBookVoiceDownload", "/sandbox/store/voices");
}

} // namespace pelio::server
