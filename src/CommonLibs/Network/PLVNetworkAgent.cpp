#include "CommonLibs/Network/PLVNetworkAgent.h"

#include "CommonLibs/Network/PLVNetworkConfig.h"
#include "CommonLibs/Network/Urls.h"
#include "Platform/System/Log.h"

namespace pelio {

namespace {

QByteArray methodName(PLVRequestMethod method) {
    static constexpr const char* kNames[] = {"GET", "POST", "HEAD", "PUT", "DELETE", "PATCH"};
    return kNames[static_cast<int>(method)];
}

bool sendsForm(PLVRequestMethod method) {
    return method == PLVRequestMethod::Post || method == PLVRequestMethod::Put || method == PLVRequestMethod::Patch;
}

QString addressOf(const PLVBaseRequest& request) {
    const QString path = request.requestUrl();
    if (path.startsWith("http://", Qt::CaseInsensitive) || path.startsWith("https://", Qt::CaseInsensitive))
        return path;

    QString base = request.baseUrl();
    if (base.isEmpty())
        base = PLVNetworkConfig::sharedInstance().baseUrl();
    if (base.endsWith(u'/') && path.startsWith(u'/'))
        base.chop(1);
    return base.isEmpty() ? QString() : withScheme(base) + path;
}

// A call without an address fails like any other.
HttpCall callFor(const PLVBaseRequest& request) {
    const std::optional<RequestParams> params = request.requestArgumentForEncrypt();
    if (!params) {
        Log::error("Network", "A request was not sent because its parameters could not be scrambled");
        return {};
    }

    HttpCall call{.method = methodName(request.requestMethod()), .timeout = request.requestTimeoutInterval()};
    if (sendsForm(request.requestMethod())) {
        call.url = PLVNetworkAgent::buildRequestUrl(request);
        call.form = encodedQuery(*params).toLatin1();
    } else {
        call.url = PLVNetworkAgent::buildRequestUrl(request, *params);
    }
    return call;
}

} // namespace

PLVNetworkAgent& PLVNetworkAgent::sharedInstance() {
    static auto* const instance = new PLVNetworkAgent;
    return *instance;
}

QString PLVNetworkAgent::buildRequestUrl(const PLVBaseRequest& request, const RequestParams& query) {
    QString url = appendingQuery(addressOf(request), encodedQuery(query));
    if (!request.shouldIgnoreFilters()) {
        for (const PLVUrlFilter* filter : PLVNetworkConfig::sharedInstance().urlFilters())
            url = filter->filterUrl(url);
    }
    return url;
}

void PLVNetworkAgent::addRequest(std::shared_ptr<PLVBaseRequest> request) {
    HttpCall call = callFor(*request);
    m_waiting.push_back({std::move(request), std::move(call)});
    sendWaitingAttempts();
}

void PLVNetworkAgent::cancelRequest(const PLVBaseRequest& request) {
    const auto isForRequest = [&](const Attempt& attempt) { return attempt.request.get() == &request; };
    std::erase_if(m_waiting, isForRequest);

    if (const auto running = std::ranges::find_if(m_running, isForRequest); running != m_running.end()) {
        HttpExchange* exchange = running->exchange;
        m_running.erase(running);
        delete exchange;
        sendWaitingAttempts();
    }
}

void PLVNetworkAgent::sendWaitingAttempts() {
    while (!m_waiting.empty() && m_running.size() < kMaxConcurrentRequests) {
        Attempt attempt = std::move(m_waiting.front());
        m_waiting.pop_front();

        attempt.exchange = new HttpExchange(
            attempt.call,
            [this, request = attempt.request](HttpReply reply) { attemptDidFinish(request, std::move(reply)); }, this);
        m_running.push_back(std::move(attempt));
    }
}

void PLVNetworkAgent::attemptDidFinish(const std::shared_ptr<PLVBaseRequest>& request, HttpReply reply) {
    std::erase_if(m_running, [&](const Attempt& attempt) { return attempt.request == request; });
    request->attemptDidFinish(std::move(reply));
    sendWaitingAttempts();
}

} // namespace pelio
