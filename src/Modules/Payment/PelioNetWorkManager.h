#pragma once

#include "CommonLibs/Network/HttpExchange.h"
#include "CommonLibs/Network/RequestTypes.h"

#include <functional>

namespace pelio {

// The payment module's HTTP client. Each post is a form in UTF-8 with every reserved character escaped, sent to the
// host with the scheme it names (http when it names none), never cached, silent for at most 30 seconds.
namespace PelioNetWorkManager {

inline constexpr Duration kTimeout = 30s;

// The address of a path on a host, as posted to.
QString urlFor(const QString& host, const QString& apiPath);
QByteArray formBody(const RequestParams& params);

// The public parameters of a request (imei, sn and user_id, when `params` holds them) as query pieces, each led by
// "&", and the URL with them added to its query.
QString urlParametersStringFromParameters(const RequestParams& params);
QString appendingStaticParamsWithOriginUrl(const QString& url, const RequestParams& params);
// Percent-encodes all but letters, digits and "-._~".
QString urlEncode(const QString& text);

// Exactly one handler runs, on a later turn of the main loop: `success` with the raw body for a 2xx status, else
// `failure`. Callers decode the shape they expect. Both are dropped when the owner is gone.
void postWithHost(const QString& host, const QString& apiPath, const RequestParams& params, const QObject* owner,
                  std::function<void(const QByteArray& body)> success,
                  std::function<void(const HttpReply& reply)> failure);

} // namespace PelioNetWorkManager

} // namespace pelio
