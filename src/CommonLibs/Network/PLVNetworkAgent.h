#pragma once

#include "CommonLibs/Network/PLVBaseRequest.h"

#include <QObject>

#include <deque>
#include <memory>
#include <vector>

namespace pelio {

// Sends the requests' attempts, a few at a time, in the order they were added.
class PLVNetworkAgent : public QObject {
public:
    static constexpr size_t kMaxConcurrentRequests = 4;

    static PLVNetworkAgent& sharedInstance();

    // Address and parameters are fixed now, so a request that has to wait still speaks for the user who made it.
    void addRequest(std::shared_ptr<PLVBaseRequest> request);
    void cancelRequest(const PLVBaseRequest& request);

    // Base address, path, query and, unless the request ignores them, what the filters add. Empty without a host.
    static QString buildRequestUrl(const PLVBaseRequest& request, const RequestParams& query = {});

private:
    struct Attempt {
        std::shared_ptr<PLVBaseRequest> request;
        HttpCall call;
        HttpExchange* exchange = nullptr;
    };

    PLVNetworkAgent() = default;

    void sendWaitingAttempts();
    void attemptDidFinish(const std::shared_ptr<PLVBaseRequest>& request, HttpReply reply);

    std::deque<Attempt> m_waiting;
    std::vector<Attempt> m_running;
};

} // namespace pelio
