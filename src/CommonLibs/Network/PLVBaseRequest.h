#pragma once

#include "CommonLibs/Network/HttpExchange.h"
#include "CommonLibs/Network/RequestTypes.h"
#include "Platform/System/Result.h"

#include <QJsonObject>
#include <QPointer>

#include <functional>
#include <memory>
#include <optional>

namespace pelio {

// A request to a server. Make one with std::make_shared; while it runs, the agent keeps it alive. Main thread only.
// The app's own requests derive from PLVCustomRequest, whose header has an example.
class PLVBaseRequest : public std::enable_shared_from_this<PLVBaseRequest> {
public:
    using Handler = std::function<void(PLVBaseRequest&)>;
    using Completion = std::function<void(const Result<QJsonObject>&)>;

    virtual ~PLVBaseRequest() = default;

    // Exactly one handler runs, on a later turn of the main loop: `success` for a status from 200 to 299, `failure`
    // once every host has failed. Neither runs after stop() or when the owner is gone (the request is still sent).
    // Either may be empty. Starting a running request again abandons the earlier start.
    void startWithCompletionBlockWithSuccess(const QObject* owner, Handler success, Handler failure);
    // The same for callers that only want responseBusinessObject(); a reply without one is an error too.
    void start(const QObject* owner, Completion completion);
    void stop();
    bool isExecuting() const { return m_isExecuting; }

    // A path, optionally with a query, or a whole address, which ignores baseUrl().
    virtual QString requestUrl() const { return {}; }
    // When empty, the base address of PLVNetworkConfig serves.
    virtual QString baseUrl() const { return {}; }
    virtual PLVRequestMethod requestMethod() const { return PLVRequestMethod::Get; }
    // Asked anew for every attempt. Sent as the query of a GET, HEAD or DELETE, otherwise as a form.
    virtual RequestParams requestArgument() const { return {}; }
    // What is really sent. Nothing makes the attempt fail.
    virtual std::optional<RequestParams> requestArgumentForEncrypt() const { return requestArgument(); }
    // How long an attempt may take, to the last byte of its reply.
    virtual Duration requestTimeoutInterval() const { return 30s; }

    // Keeps the common parameters off the address.
    void setShouldIgnoreFilters(bool ignore) { m_shouldIgnoreFilters = ignore; }
    bool shouldIgnoreFilters() const { return m_shouldIgnoreFilters; }

    // The last attempt's reply as it arrived.
    const HttpReply& response() const { return m_response; }
    // That reply as a JSON object, before any unscrambling.
    std::optional<QJsonObject> responseJSONObject() const;
    // The reply as text, unscrambled if the request asked for that; empty when there is none.
    virtual QString responseString() const;
    // responseString() as a JSON object. Subclasses pick their member out of it, or read XML instead.
    virtual std::optional<QJsonObject> responseBusinessObject() const;

protected:
    // Called at every start; gives the number of attempts that may be made.
    virtual int prepareAttempts() { return 1; }
    // The attempt under way, counted from 0.
    int attemptIndex() const { return m_attemptIndex; }
    // Run once a start has ended, just before its success or failure handler is queued.
    virtual void requestCompleteFilter() {}
    virtual void requestFailedFilter() {}

private:
    friend class PLVNetworkAgent;

    void attemptDidFinish(HttpReply reply);

    QPointer<const QObject> m_owner;
    Handler m_success;
    Handler m_failure;
    HttpReply m_response;
    int m_attemptCount = 1;
    int m_attemptIndex = 0;
    bool m_isExecuting = false;
    bool m_shouldIgnoreFilters = false;
};

} // namespace pelio
