/*
 * Takes a request from its start to its handler, through as many attempts as prepareAttempts()
 * allows. Each attempt is handed to the agent, and attemptDidFinish() takes its reply and either
 * sends the next one or ends the start. The handlers and the executing flag belong to one start
 * and are cleared when it ends or is stopped; the last reply stays readable until the next start.
 */
#include "CommonLibs/Network/PLVBaseRequest.h"

#include "CommonLibs/Network/PLVNetworkAgent.h"
#include "CommonLibs/Utilities/Json.h"
#include "Platform/System/Log.h"

namespace pelio {

void PLVBaseRequest::startWithCompletionBlockWithSuccess(const QObject* owner, Handler success, Handler failure) {
    // Keeps the request alive through stop(), whose dropped handlers may have held the last
    // reference.
    const auto self = shared_from_this();
    stop();

    m_owner = owner ? owner : processOwner();
    m_success = std::move(success);
    m_failure = std::move(failure);
    m_response = {};
    m_attemptCount = prepareAttempts();
    m_attemptIndex = 0;
    m_isExecuting = true;
    PLVNetworkAgent::sharedInstance().addRequest(self);
}

void PLVBaseRequest::start(const QObject* owner, Completion completion) {
    // Serves as both handlers, since the reply itself tells the cases apart. A status of 200 with
    // a body that gives no object still ends as an error.
    const auto answer = [completion = std::move(completion)](PLVBaseRequest& request) {
        const HttpReply& reply = request.response();
        if (!reply.isSuccess())
            complete(completion, Error{reply.status, reply.error});
        else if (auto object = request.responseBusinessObject())
            complete(completion, *std::move(object));
        else
            complete(completion, Error{reply.status, "unreadable reply"});
    };
    startWithCompletionBlockWithSuccess(owner, answer, answer);
}

void PLVBaseRequest::stop() {
    if (!m_isExecuting)
        return;

    // The agent or a handler may hold the last reference.
    const auto self = shared_from_this();
    // Cleared before the handlers, whose destruction may call stop() again; that call then returns
    // at once.
    m_isExecuting = false;
    m_success = {};
    m_failure = {};
    PLVNetworkAgent::sharedInstance().cancelRequest(*this);
}

void PLVBaseRequest::attemptDidFinish(HttpReply reply) {
    m_response = std::move(reply);
    const bool succeeded = m_response.isSuccess();
    if (!succeeded) {
        Log::info("Network", QString("%1 failed: %2 (status %3)")
                                 .arg(requestUrl().section(u'?', 0, 0), m_response.error)
                                 .arg(m_response.status));
        // With three attempts, failures at index 0 and 1 move on and the one at index 2 ends the
        // start.
        if (m_attemptIndex + 1 < m_attemptCount) {
            ++m_attemptIndex;
            PLVNetworkAgent::sharedInstance().addRequest(shared_from_this());
            return;
        }
    }

    // The handlers are taken first: one of them may start this request again.
    m_isExecuting = false;
    const Handler success = std::exchange(m_success, {});
    const Handler failure = std::exchange(m_failure, {});
    if (succeeded)
        requestCompleteFilter();
    else
        requestFailedFilter();
    if (m_owner)
        complete(succeeded ? success : failure, *this);
}

std::optional<QJsonObject> PLVBaseRequest::responseJSONObject() const {
    return parseJsonObject(m_response.body);
}

QString PLVBaseRequest::responseString() const {
    return QString::fromUtf8(m_response.body);
}

std::optional<QJsonObject> PLVBaseRequest::responseBusinessObject() const {
    // Goes through the virtual responseString(), so a subclass that unscrambles there has its
    // clear text parsed here, while responseJSONObject() reads the raw body.
    return parseJsonObject(responseString().toUtf8());
}

} // namespace pelio
