// The coupon service: what waits for the reader at launch, and grabbing it. Plain JSON, signed in the clear.
//
// Nothing is handed out unless a delivery is put into the store ("couponDelivery", under a user id or "all").
#include "server/Coupons.h"
#include "server/Site.h"

#include "Platform/System/Clock.h"

namespace pelio::server {
namespace {

constexpr int kOk = 200;
constexpr int kBadSignature = 302;
constexpr int kIdentityRefused = 304;
constexpr int kNoBatches = 401;
constexpr int kClaimedBefore = 402;

// The order matters for a signature made over the values, so getTicket appends its extra name at
// the end instead of keeping a second list.
const QStringList kSigned{"user_id", "resEncryptType", "timestamp", "imei", "sn"};

// Gives the answer to send back when the request may not go on, or nullopt when it may. The
// signature is checked before the caller's identity, so a badly signed request gets 302 whoever
// sent it. Both handlers must return early on a value, before they touch the coupons.
std::optional<Response> refusal(Site& site, const Request& request, const QStringList& names) {
    if (!site.protocol().hasValueSignature(request, names, "signCouponDelivery"))
        return Response::json({{"state", kBadSignature}, {"message", "bad signature"}});
    if (!site.accounts().isCallerGenuine(request))
        return Response::json({{"state", kIdentityRefused}, {"message", "who are you"}});
    return std::nullopt;
}

Response remind(Site& site, const Request& request) {
    if (auto refused = refusal(site, request, kSigned))
        return *refused;
    return Response::json(
        {{"state", kOk}, {"message", ""}, {"data", Coupons(site.store()).deliveryFor(request.param("user_id"))}});
}

Response getTicket(Site& site, const Request& request) {
    // The batch ids join the signed names here, so the check covers the batches asked for as well
    // as the caller.
    if (auto refused = refusal(site, request, kSigned + QStringList{"batchIds"}))
        return *refused;
    QList<qint64> ids;
    // "12_15" gives 12 and 15, and so does "12__15_", because empty parts are dropped. A single
    // part that is not a whole number refuses the request before anything is grabbed.
    for (const QString& id : request.param("batchIds").split('_', Qt::SkipEmptyParts)) {
        bool ok = false;
        ids.append(id.toLongLong(&ok));
        if (!ok)
            return Response::json({{"state", kNoBatches}, {"message", "bad batch"}});
    }
    // Reached when the parameter is empty or holds nothing but underscores.
    if (ids.isEmpty())
        return Response::json({{"state", kNoBatches}, {"message", "no batch"}});
    const Coupons::Grab grab = Coupons(site.store()).grab(request.param("user_id"), ids, Clock::secondsSinceEpoch());
    if (grab.allClaimedBefore)
        return Response::json({{"state", kClaimedBefore}, {"message", "claimed before"}});
    // A grab that fails for some batches still answers 200; the app learns which ones from this
    // list, and failCount is its length.
    QJsonArray failed;
    for (const qint64 id : grab.failBatchIds)
        failed.append(id);
    return Response::json(
        {{"state", kOk},
         {"message", ""},
         {"data",
          QJsonObject{{"successCount", grab.successCount}, {"failCount", failed.size()}, {"failBatchIds", failed}}}});
}

} // namespace

void addCouponEndpoints(Site& site) {
    site.route("/iosapi/ticket/remind", remind);
    site.route("/iosapi/ticket/getticket", getTicket);
}

} // namespace pelio::server
